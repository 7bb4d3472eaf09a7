#pragma once
// Scratch files for a test program. The same tests run at once in other build trees (the
// sanitized and the libc++ ones), all with the same temporary folder, so a name is made
// this process's own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace tallowick::test_support {

// "/tmp/url_parse_out.txt" becomes "/tmp/1234_url_parse_out.txt" in process 1234.
[[nodiscard]] inline std::string temp_path(std::string_view name) {
    return testing::TempDir() + std::to_string(getpid()) + "_" + std::string(name);
}

}  // namespace tallowick::test_support
