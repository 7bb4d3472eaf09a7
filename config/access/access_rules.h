#pragma once
// Placeholder until the access rules exist: the configuration holds an empty set.
#include "url.h"

namespace tallowick {

struct AccessRules {};

[[nodiscard]] inline AccessRules make_access_rules(const url::Url& /*front_end_address*/) {
    return {};
}

}  // namespace tallowick
