/*
 * In test builds, writes a start mark with the wall-clock time to standard error, once for each
 * mark; in other builds it does nothing.
 */
#include "start_marks.h"

#include <glib.h>

#include <cstdio>

#include "test_certificate_setting.h"

namespace tallowick::shell::gtk {

void mark_start_in_test_builds(StartMark mark) {
#if TALLOWICK_HAS_TEST_CERTIFICATE
    // Indexed by the mark's enum value, so a further StartMark needs a larger array and a name
    // below.
    static bool written[2] = {false, false};
    const auto index = static_cast<int>(mark);
    if (written[index]) return;
    written[index] = true;
    const char* name = mark == StartMark::toolkit_ready ? "toolkit-ready" : "first-load";
    std::fprintf(stderr, "tallowick-test start: %s at_ms=%.1f\n", name,
                 static_cast<double>(g_get_real_time()) / 1000.0);
    std::fflush(stderr);
#else
    static_cast<void>(mark);
#endif
}

}  // namespace tallowick::shell::gtk
