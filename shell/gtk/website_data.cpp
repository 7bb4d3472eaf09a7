#include "website_data.h"

#include <unistd.h>

#include <string>

#include "private_storage.h"
#include "test_certificate_setting.h"
#if TALLOWICK_HAS_TEST_CERTIFICATE
#include "test_tls.h"
#endif

namespace tallowick::shell::gtk {
namespace {

constexpr char kCookieFile[] = "cookies.sqlite";

// "<base>/<identifier>". The identifier has been checked to be a valid application
// identifier, so it is one path component.
[[nodiscard]] GCharPtr application_directory(const char* base, const std::string& identifier) {
    return GCharPtr(g_build_filename(base, identifier.c_str(), nullptr));
}

// Entries that stay as they were still lie behind the private directory; say so and go on.
void report_problems(const PrivateDirectory& made) {
    for (const std::string& problem : made.problems) {
        const std::string line = "could not make website data private: " + problem + "\n";
        static_cast<void>(::write(STDERR_FILENO, line.data(), line.size()));
    }
}

}  // namespace

std::expected<WebKitNetworkSession*, ShellError> application_network_session(
    WebViews& web_views, const ProductConfig& config) {
    if (web_views.network_session) return web_views.network_session.get();

    // The directories first: the engine's processes write into them with their own umask.
    GCharPtr data_directory = application_directory(g_get_user_data_dir(), config.identifier);
    GCharPtr cache_directory = application_directory(g_get_user_cache_dir(), config.identifier);
    for (const char* directory : {data_directory.get(), cache_directory.get()}) {
        auto made = make_private_directory(directory);
        if (!made) {
            return std::unexpected(
                ShellError{"the website data cannot be kept private: " + made.error().message});
        }
        report_problems(*made);
    }
    // The cookie database, made before the engine opens it, so that it and its journals
    // are private even where new entries do not become private by themselves.
    if (auto made = make_private_file(data_directory.get(), kCookieFile); !made) {
        return std::unexpected(
            ShellError{"the website data cannot be kept private: " + made.error().message});
    }

    web_views.network_session.reset(
        webkit_network_session_new(data_directory.get(), cache_directory.get()));
    WebKitNetworkSession* session = web_views.network_session.get();

    // The session keeps local storage and IndexedDB on its own, but cookies only in memory
    // unless told where to store them; set before the first load.
    GCharPtr cookie_file(g_build_filename(data_directory.get(), kCookieFile, nullptr));
    webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(session),
                                                 cookie_file.get(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
#if TALLOWICK_HAS_TEST_CERTIFICATE
    trust_test_certificate(session, config.front_end_address.hostname());
#endif
    return session;
}

void start_network_session(WebViews& web_views, const ProductConfig& config) {
    auto session = application_network_session(web_views, config);
    if (!session) return;
    const std::string host(config.front_end_address.hostname());
    if (!host.empty()) webkit_network_session_prefetch_dns(*session, host.c_str());
}

}  // namespace tallowick::shell::gtk
