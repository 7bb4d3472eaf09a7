#include "named_thread.h"

#include <pthread.h>

#include <memory>
#include <system_error>

#include "fatal.h"

namespace tallowick::shell {
namespace {

struct ThreadStart {
    std::string name;
    std::function<void()> body;
    ThreadEnd end = ThreadEnd::failed;
};

// The name as debuggers and `ps -L` show it; the kernel keeps at most 15 bytes.
void set_os_thread_name(const std::string& name) {
    const std::string cut = name.substr(0, 15);
#if defined(__APPLE__)
    pthread_setname_np(cut.c_str());
#else
    pthread_setname_np(pthread_self(), cut.c_str());
#endif
}

void* thread_main(void* argument) noexcept {
    auto& start = *static_cast<ThreadStart*>(argument);
    try {
        set_current_thread_name(start.name);
        set_os_thread_name(start.name);
        start.body();
        start.end = ThreadEnd::finished;
    } catch (const FatalUnwind&) {
        start.end = ThreadEnd::failed;
    } catch (...) {
        report_uncaught_exception(std::source_location::current());
        start.end = ThreadEnd::failed;
    }
    return nullptr;
}

[[nodiscard]] ThreadError thread_error(int code) {
    return ThreadError{code, std::generic_category().message(code)};
}

}  // namespace

std::expected<ThreadEnd, ThreadError> run_thread_and_join(const ThreadOptions& options,
                                                          std::function<void()> body) {
    pthread_attr_t attributes;
    if (int code = pthread_attr_init(&attributes); code != 0) {
        return std::unexpected(thread_error(code));
    }
    auto destroy = [](pthread_attr_t* owned) { pthread_attr_destroy(owned); };
    std::unique_ptr<pthread_attr_t, decltype(destroy)> attributes_guard(&attributes, destroy);
    if (int code = pthread_attr_setstacksize(&attributes, options.stack_bytes); code != 0) {
        return std::unexpected(thread_error(code));
    }

    ThreadStart start{options.name, std::move(body)};
    pthread_t thread;
    if (int code = pthread_create(&thread, &attributes, &thread_main, &start); code != 0) {
        return std::unexpected(thread_error(code));
    }
    if (int code = pthread_join(thread, nullptr); code != 0) {
        // Joining a thread we just created cannot fail; if it ever did, `start` might
        // still be in use, so there is no safe way on.
        fatal("cannot wait for thread '" + options.name + "': " + thread_error(code).description);
    }
    return start.end;
}

}  // namespace tallowick::shell
