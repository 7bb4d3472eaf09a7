#pragma once
// What every fuzz target shares: splitting the input into fields, and checks that stop
// the run with a message when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace tallowick::fuzz {

// The input's bytes as text, cut at "\n" into at most `max_fields` fields (the last one
// keeps any further "\n").
inline std::vector<std::string_view> split_fields(const std::uint8_t* data, std::size_t size,
                                                  std::size_t max_fields) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> fields;
    while (fields.size() + 1 < max_fields) {
        const std::size_t newline = rest.find('\n');
        if (newline == std::string_view::npos) break;
        fields.push_back(rest.substr(0, newline));
        rest.remove_prefix(newline + 1);
    }
    fields.push_back(rest);
    return fields;
}

// Aborts, so that libFuzzer keeps the input, when an invariant does not hold.
#define TALLOWICK_FUZZ_CHECK(condition, ...)                            \
    do {                                                                \
        if (!(condition)) {                                             \
            std::fprintf(stderr, "invariant broken: %s\n", #condition); \
            std::fprintf(stderr, __VA_ARGS__);                          \
            std::fprintf(stderr, "\n");                                 \
            std::abort();                                               \
        }                                                               \
    } while (false)

}  // namespace tallowick::fuzz
