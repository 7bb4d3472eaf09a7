// Compiled only into test builds (TALLOWICK_TEST_CERTIFICATE set when configuring): the
// certificate is built in, so the program still reads no file.
#include "test_tls.h"

#include <string>

#include "embedded/test_certificate_pem.h"
#include "fatal.h"
#include "gobject_ptr.h"

namespace tallowick::shell::gtk {

void trust_test_certificate(WebKitNetworkSession* session, std::string_view host) {
    GErrorPtr error;
    GObjectPtr<GTlsCertificate> certificate(g_tls_certificate_new_from_pem(
        TestCertificatePem.data(), static_cast<gssize>(TestCertificatePem.size()),
        GErrorOut(error)));
    if (!certificate) {
        fatal(std::string("the built-in test certificate cannot be read: ") + error->message);
    }
    webkit_network_session_allow_tls_certificate_for_host(session, certificate.get(),
                                                          std::string(host).c_str());
}

}  // namespace tallowick::shell::gtk
