#pragma once
// Build-time settings, fixed by CMake's cache variables when the program is configured.
// The program reads nothing at run time: a test build sets other values. The values are
// defined in the generated build_settings.cpp, so that a build with other values compiles
// only that file again (and the few that ask whether a test certificate is built in, see
// test_certificate_setting.h).

#include <string_view>

namespace tallowick {

// The HTTPS origin of the trading web application, without a trailing slash.
extern const std::string_view kTradingOriginText;
// The same origin followed by "/".
extern const std::string_view kTradingOriginWithSlashText;
// Its host, derived from the origin when the build was configured.
extern const std::string_view kTradingHostText;
// The application version text, parsed as a semantic version when the configuration is
// built.
extern const std::string_view kVersionText;
// The program that opens outside addresses in the system browser.
extern const std::string_view kUrlOpener;

}  // namespace tallowick
