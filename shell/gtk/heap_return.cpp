#include "heap_return.h"

#include <glib.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tallowick::shell::gtk {
namespace {

// A burst: this many calls since the memory was last returned. Fewer leave too little free
// to be worth a walk over the heap.
constexpr unsigned kBurstCalls = 1000;
// The burst is over when no call has come for this long.
constexpr guint kQuietMs = 500;

struct Burst {
    unsigned calls = 0;
    gint64 last_call_us = 0;
    guint timer = 0;
};

Burst& burst() {
    static Burst state;
    return state;
}

gboolean check_quiet(gpointer) noexcept {
    Burst& state = burst();
    if (g_get_monotonic_time() - state.last_call_us < gint64{kQuietMs} * 1000) {
        return G_SOURCE_CONTINUE;
    }
    state.timer = 0;
    state.calls = 0;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    return G_SOURCE_REMOVE;
}

}  // namespace

void note_bridge_call() {
    Burst& state = burst();
    state.last_call_us = g_get_monotonic_time();
    if (++state.calls >= kBurstCalls && state.timer == 0) {
        state.timer = g_timeout_add(kQuietMs, &check_quiet, nullptr);
    }
}

}  // namespace tallowick::shell::gtk
