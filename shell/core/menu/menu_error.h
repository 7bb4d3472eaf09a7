#pragma once
// The error every menu operation hands back instead of throwing.

#include <string>

namespace tallowick::shell {

// Why a menu, item or installation step failed; `message` is for people.
struct MenuError {
    std::string message;
};

}  // namespace tallowick::shell
