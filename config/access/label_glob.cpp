#include "label_glob.h"

#include <fnmatch.h>

#include <string>

namespace tallowick {

bool label_matches(std::string_view pattern, std::string_view label) {
    if (pattern.contains('\0') || label.contains('\0')) return false;
    // fnmatch() needs NUL-terminated strings; labels are short, so copies are cheap.
    const std::string pattern_z(pattern), label_z(label);
    return ::fnmatch(pattern_z.c_str(), label_z.c_str(), FNM_NOESCAPE) == 0;
}

}  // namespace tallowick
