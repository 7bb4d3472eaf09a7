/*
 * Draws the launch key's bytes from the operating system, turns them into Z85 text, and compares
 * two keys. A failure to get or to encode the bytes comes back as an error text, so the caller
 * gets a whole key or none.
 */
#include "launch_key.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

#if defined(__linux__)
#include <sys/random.h>
#else
#include <unistd.h>
#endif

#include "z85.h"

namespace tallowick::shell::bridge {
namespace {

// 0, or the errno value that explains why the system gave no random bytes.
int fill_random(std::uint8_t* out, std::size_t size) {
#if defined(__linux__)
    std::size_t filled = 0;
    while (filled < size) {
        // getrandom may deliver fewer bytes than asked for, or be interrupted by a signal, so the
        // loop asks again for the part still missing.
        const ssize_t got = ::getrandom(out + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        filled += static_cast<std::size_t>(got);
    }
    return 0;
#else
    return ::getentropy(out, size) == 0 ? 0 : errno;
#endif
}

}  // namespace

std::expected<std::string, std::string> make_launch_key() {
    std::uint8_t bytes[kLaunchKeyBytes];
    if (const int error = fill_random(bytes, sizeof bytes); error != 0) {
        return std::unexpected("the system gave no random bytes for the launch key: " +
                               std::generic_category().message(error));
    }
    auto text = z85::encode(bytes);
    std::memset(bytes, 0, sizeof bytes);
    if (!text)
        return std::unexpected("the launch key could not be encoded: " + text.error().message);
    return std::move(*text);
}

bool launch_keys_equal(std::string_view expected, std::string_view given) {
    if (expected.size() != given.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // OR keeps every difference found so far, so the loop needs no early exit; only unequal
        // lengths return at once.
        difference |= static_cast<unsigned char>(expected[i] ^ given[i]);
    }
    return difference == 0;
}

}  // namespace tallowick::shell::bridge
