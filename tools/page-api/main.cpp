// page-api: writes the page API's reference from the operation tables, or checks that the
// committed copies are what the tables give.
//
//   page-api --write <source folder>   # README.md's generated sections, data/shell-bridge.d.ts
//   page-api --check <source folder>   # fails, naming each file that differs
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "reference.h"

namespace {

using namespace tallowick::page_api;

// Only printed as advice when a check fails. reference.cpp has its own constant with the same text
// for the generated files, so a renamed target has to be changed in both.
constexpr std::string_view kRegenerate = "cmake --build build --target update-page-api";

// Read as binary, so the comparison in --check is byte for byte. No value means the file could not
// be opened, which differs from an empty file.
std::optional<std::string> read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool write(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

// Returns the exit status: 0 for success, 1 when --check finds a difference, 2 when a file or
// marker needed for the work is missing or cannot be written.
int run(std::string_view mode, const std::string& source) {
    const std::string readme_path = source + "/README.md";
    const std::string declarations_path = source + "/data/shell-bridge.d.ts";
    const auto readme = read(readme_path);
    if (!readme) {
        std::cerr << "page-api: cannot read " << readme_path << "\n";
        return 2;
    }
    std::string missing;
    // Both modes build the new text in memory first, so a README without its markers stops --write
    // before either file is touched. Text outside the markers is carried over.
    const auto generated_readme = with_sections(*readme, readme_sections(), missing);
    if (!generated_readme) {
        std::cerr << "page-api: " << readme_path << " lacks the markers of the section \""
                  << missing << "\": " << begin_marker(missing) << "... " << end_marker(missing);
        return 2;
    }
    const std::string declarations = type_declarations(page_api_groups());

    if (mode == "--write") {
        if (!write(readme_path, *generated_readme) || !write(declarations_path, declarations)) {
            std::cerr << "page-api: cannot write " << readme_path << " or " << declarations_path
                      << "\n";
            return 2;
        }
        return 0;
    }
    int status = 0;
    if (*generated_readme != *readme) {
        std::cerr << "README.md: the page API's tables differ from what the operation tables "
                     "give\n";
        status = 1;
    }
    // A missing declarations file reads as no value, which is unequal to any text and so counts as
    // a difference.
    if (read(declarations_path) != declarations) {
        std::cerr << "data/shell-bridge.d.ts differs from what the operation tables give\n";
        status = 1;
    }
    if (status != 0) std::cerr << "Regenerate them with: " << kRegenerate << "\n";
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // The count is tested first because argv[1] is read right after it.
    if (argc != 3 ||
        (std::string_view(argv[1]) != "--write" && std::string_view(argv[1]) != "--check")) {
        std::cerr << "usage: page-api --write|--check <source folder>\n";
        return 2;
    }
    return run(argv[1], argv[2]);
}
