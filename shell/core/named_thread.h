#pragma once
// Running one piece of work on a thread of its own, with a chosen name and stack size,
// and waiting for it.

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace tallowick::shell {

struct ThreadOptions {
    std::string name;  // shown in the thread's fatal-error reports
    std::size_t stack_bytes;
};

// Why the thread could not be created: the system's error number and its description.
struct ThreadError {
    int code = 0;
    std::string description;
};

enum class ThreadEnd {
    finished,  // the body returned
    failed,    // the body ended in a fatal error (its report is already written)
};

// Starts `body` on a new thread made as `options` says, and waits for it to end. A fatal
// error (or any uncaught exception, which is reported like one) ends only that thread.
[[nodiscard]] std::expected<ThreadEnd, ThreadError> run_thread_and_join(
    const ThreadOptions& options, std::function<void()> body);

// The same for a body that produces a value: the value when the body returned, nothing
// when it ended in a fatal error.
template <class Body>
[[nodiscard]] auto run_on_thread(const ThreadOptions& options, Body&& body)
    -> std::expected<std::optional<std::invoke_result_t<Body&>>, ThreadError> {
    std::optional<std::invoke_result_t<Body&>> result;
    auto end = run_thread_and_join(options, [&] { result.emplace(body()); });
    if (!end) return std::unexpected(std::move(end.error()));
    return result;
}

}  // namespace tallowick::shell
