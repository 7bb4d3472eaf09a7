#pragma once
// Placeholder: lets every navigation proceed until link routing exists.
#include "url.h"

namespace tallowick {

// The main web view's navigation hook: true lets the navigation proceed.
struct NavigationPolicy {
    [[nodiscard]] bool operator()(const url::Url& /*target*/) const { return true; }
};

}  // namespace tallowick
