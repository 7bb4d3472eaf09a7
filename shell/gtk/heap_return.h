#pragma once
// Gives the heap's free memory back to the system once a burst of bridge calls is over.
// The C library's allocator keeps what a burst's peak left free in its arenas, so without
// this the UI process would stay at the size of its largest burst (10,000 calls at once:
// about 10 MB more) for as long as it runs.

namespace tallowick::shell::gtk {

// Called for each bridge call that arrives. After a burst (many calls, then a moment with
// none), the free memory is returned.
void note_bridge_call();

}  // namespace tallowick::shell::gtk
