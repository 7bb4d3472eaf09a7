#include "background_opener.h"

#include <future>
#include <system_error>
#include <thread>
#include <utility>

#include "process_platform.h"

namespace tallowick {
namespace {

// Shown by the system's process tools for the threads that wait for openers.
constexpr char kWaiterThreadName[] = "url-opener-wait";  // at most 15 characters
static_assert(sizeof(kWaiterThreadName) <= 16);

void deliver(const BackgroundOpener::Report& report, const OpenOutcome& outcome) noexcept {
    if (!report) return;
    try {
        report(outcome);
    } catch (...) {
        // The report is the end of the road for an outcome; nothing else would take it.
    }
}

}  // namespace

BackgroundOpener::BackgroundOpener(std::string opener, Report report)
    : opener_(std::move(opener)), report_(std::make_shared<const Report>(std::move(report))) {}

std::expected<pid_t, OpenError> BackgroundOpener::open(std::string_view address) const {
    // 1. The waiting thread first. It learns the child's process id, or that none was
    //    started (-1), through `started`.
    std::promise<pid_t> started;
    try {
        std::thread waiter(
            [child = started.get_future(), opener = opener_, report = report_]() mutable noexcept {
                try {
                    name_current_os_thread(kWaiterThreadName);
                    const pid_t pid = child.get();
                    if (pid > 0) deliver(*report, wait_for_opener(pid, opener));
                } catch (...) {
                    // Only a broken promise could land here, and `open` keeps every promise.
                }
            });
        waiter.detach();
    } catch (const std::system_error& error) {
        const OpenError failure{
            OpenError::Kind::start_failed,
            "could not make a thread to wait for " + opener_ + ": " + error.code().message()};
        deliver(*report_, std::unexpected(failure));
        return std::unexpected(failure);
    }

    // 2. The opener, on this thread: the address has been handed over when this returns.
    auto child = start_opener(address, opener_);
    started.set_value(child ? *child : -1);
    if (!child) deliver(*report_, std::unexpected(child.error()));
    return child;
}

}  // namespace tallowick
