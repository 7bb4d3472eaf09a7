#pragma once
// Errors the shell hands back as values.

#include <functional>
#include <string>

namespace tallowick::shell {

// Why the shell could not do what it was asked: a text for people.
struct ShellError {
    std::string message;
};

// The error a start-up hook returns: a text for people.
struct SetupError {
    std::string message;
};

}  // namespace tallowick::shell
