/*
 * Words the camera and microphone question, cutting the page's address down to the host and port.
 */
#include "media_prompt.h"

namespace tallowick::shell::engine {

std::string site_name(std::string_view page_address) {
    const std::size_t scheme_end = page_address.find("://");
    if (scheme_end == std::string_view::npos) return std::string(page_address);
    std::string_view rest = page_address.substr(scheme_end + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        rest = rest.substr(at + 1);  // never show user information
    }
    return rest.empty() ? std::string(page_address) : std::string(rest);
}

MediaPrompt media_prompt(std::string_view page_address, MediaDevices devices) {
    const char* what = devices.camera && devices.microphone ? "your camera and microphone"
                       : devices.camera                     ? "your camera"
                                                            : "your microphone";
    const std::string site = site_name(page_address);
    return MediaPrompt{
        .title = "Camera and Microphone",
        .question = site + " wants to use " + what,
        .detail = std::string("Allow gives this page ") + what +
                  " until it stops using them. You are asked again next time.",
    };
}

}  // namespace tallowick::shell::engine
