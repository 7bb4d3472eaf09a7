#include "app.h"

namespace tallowick::shell {

bool App::has_window(std::string_view label) const { return window_labels_.contains(label); }

bool App::add_window_label(std::string label) {
    return window_labels_.insert(std::move(label)).second;
}

void App::remove_window_label(std::string_view label) {
    if (auto found = window_labels_.find(label); found != window_labels_.end()) {
        window_labels_.erase(found);
    }
}

}  // namespace tallowick::shell
