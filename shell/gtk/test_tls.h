#pragma once
// Test builds only: the local test server's certificate, trusted for the trading host.

#include <webkit/webkit.h>

#include <string_view>

namespace tallowick::shell::gtk {

// Trusts the certificate built into this test build for `host` only, in `session`.
void trust_test_certificate(WebKitNetworkSession* session, std::string_view host);

}  // namespace tallowick::shell::gtk
