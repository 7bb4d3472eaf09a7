#pragma once
// Test builds: the moments of the start that only the program itself sees, written to
// standard error as `tallowick-test start: <moment> at_ms=<milliseconds since the epoch>`
// for the start-up benchmark to line up with its own clock. Shipped builds: nothing.

namespace tallowick::shell::gtk {

enum class StartMark {
    toolkit_ready,  // gtk_init has returned
    first_load,     // the first web view's first load is handed to the engine
};

// Writes the mark once per process (later calls with the same mark write nothing).
void mark_start_in_test_builds(StartMark mark);

}  // namespace tallowick::shell::gtk
