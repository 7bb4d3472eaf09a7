#pragma once
// Fatal errors: one report on standard error, then the raising thread unwinds to its top,
// where the process ends (status 101) or, inside a system callback, aborts.

#include <source_location>
#include <string>
#include <string_view>

namespace tallowick::shell {

// Thrown by `fatal` after the report is written; caught only at the top of a thread or
// of a system callback. Deliberately not a std::exception, so ordinary handlers let it by.
struct FatalUnwind {};

// The exit status of a process that ended in a fatal error.
inline constexpr int kFatalExitStatus = 101;

// Names the calling thread in fatal-error reports. (The main thread's name in the
// operating system is the process's name, so it is left alone; threads started by
// `run_thread_and_join` carry their name there too.)
void set_current_thread_name(std::string_view name);
[[nodiscard]] const std::string& current_thread_name();  // "<unnamed>" until set

// The report, as written to standard error:
//   thread '<name>' failed at <file>:<line>:<column>:
//   <message>
//   note: <how to get a back-trace>
// `file` is shown relative to the source tree when it lies inside it.
[[nodiscard]] std::string format_fatal_report(std::string_view thread_name,
                                              const std::source_location& where,
                                              std::string_view message);

// Writes the report for the calling thread, then throws FatalUnwind.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

// For the top of a system callback, which cannot pass a fatal error up: writes a second
// report saying so, then aborts the process.
[[noreturn]] void abort_in_callback(std::string_view callback_name, std::source_location where);

// Runs `body` as the body of the system callback `callback_name` (a GLib signal handler,
// for instance). A fatal error or any other exception ends in `abort_in_callback`; nothing
// escapes into the caller's C code.
template <class Body>
void guard_system_callback(std::string_view callback_name, Body&& body,
                           std::source_location where = std::source_location::current()) noexcept;

// Writes the report for an exception that was not raised with `fatal` and reached the
// top of a thread or callback. Call it only inside a catch handler; it does not throw.
void report_uncaught_exception(std::source_location where) noexcept;

template <class Body>
void guard_system_callback(std::string_view callback_name, Body&& body,
                           std::source_location where) noexcept {
    try {
        body();
    } catch (const FatalUnwind&) {
        abort_in_callback(callback_name, where);
    } catch (...) {
        report_uncaught_exception(where);
        abort_in_callback(callback_name, where);
    }
}

}  // namespace tallowick::shell
