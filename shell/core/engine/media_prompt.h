#pragma once
// The question the shell asks before a page may use the camera or the microphone.

#include <string>
#include <string_view>

namespace tallowick::shell::engine {

struct MediaDevices {
    bool camera = false;
    bool microphone = false;
};

struct MediaPrompt {
    std::string title;     // the dialog window's title
    std::string question;  // names the site and the devices
    std::string detail;
};

// `page_address` is the asking page's address; the site is named by its host (and port,
// when it has one), or by the whole address when it has no host.
[[nodiscard]] MediaPrompt media_prompt(std::string_view page_address, MediaDevices devices);

// "host[:port]" of an absolute address ("scheme://[user@]host[:port]/..."), or the address
// itself when it has no authority.
[[nodiscard]] std::string site_name(std::string_view page_address);

}  // namespace tallowick::shell::engine
