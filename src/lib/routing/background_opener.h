#pragma once
// Hands addresses to the URL opener without ever waiting for it on the caller's thread:
// a system browser that an opener runs in the foreground must not freeze the window.

#include <sys/types.h>

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "open_externally.h"

namespace tallowick {

class BackgroundOpener {
public:
    // Receives the outcome of every hand-off exactly once. A failure to start arrives on
    // the thread that called `open`, before `open` returns; how a started opener ended
    // arrives later, on a thread of its own that waited for it. So it must be safe to
    // call from any thread. An exception it throws is dropped.
    using Report = std::function<void(const OpenOutcome&)>;

    // `opener` as start_opener takes it; no report: outcomes are dropped.
    explicit BackgroundOpener(std::string opener, Report report = {});

    // Starts the opener with `address` (start_opener) and returns its process id at once.
    // A thread made for this hand-off waits for the opener and reaps it, however long it
    // runs, then reports how it ended; the thread is made before the opener starts, so
    // no opener is ever left unreaped (a zombie). Thread-safe; copies share the report.
    [[nodiscard]] std::expected<pid_t, OpenError> open(std::string_view address) const;

private:
    std::string opener_;
    std::shared_ptr<const Report> report_;
};

}  // namespace tallowick
