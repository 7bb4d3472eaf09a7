#pragma once
// Collects the outcomes a BackgroundOpener reports, from whatever thread reports them,
// and lets a test wait for them with a bound.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "background_opener.h"
#include "open_externally.h"

namespace tallowick::testing_support {

class OutcomeLog {
public:
    // A bound for waits, never a pause.
    static constexpr std::chrono::seconds kTimeout{30};

    // The report to give a BackgroundOpener or a NavigationPolicy; must not outlive
    // this log.
    [[nodiscard]] BackgroundOpener::Report report() {
        return [this](const OpenOutcome& outcome) {
            const std::lock_guard lock(mutex_);
            outcomes_.push_back(outcome);
            changed_.notify_all();
        };
    }

    // The outcomes once there are at least `count`; fewer if the bound ran out first.
    [[nodiscard]] std::vector<OpenOutcome> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kTimeout, [&] { return outcomes_.size() >= count; });
        return outcomes_;
    }

    [[nodiscard]] std::vector<OpenOutcome> outcomes() {
        const std::lock_guard lock(mutex_);
        return outcomes_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<OpenOutcome> outcomes_;
};

}  // namespace tallowick::testing_support
