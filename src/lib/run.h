#pragma once

namespace tallowick {

// Builds the configuration on a thread of its own, creates the shell with the program's
// start-up hook and hands the main thread to the shell's event loop. Does not return:
// the process ends in the loop (status 0) or in a fatal error (status 101).
[[noreturn]] void run();

}  // namespace tallowick
