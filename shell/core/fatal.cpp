#include "fatal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>

namespace tallowick::shell {
namespace {

thread_local std::string thread_name = "<unnamed>";

// The source tree's root, so that reports show "src/lib/run.cpp" rather than the path
// of whoever built the program.
constexpr std::string_view kSourceRoot = TALLOWICK_SOURCE_ROOT;

constexpr std::string_view kBacktraceHint =
    "note: for a back-trace, run the program under gdb with a breakpoint where fatal errors "
    "are raised: gdb -ex 'break tallowick::shell::fatal' -ex run -ex bt <program>; or allow "
    "core dumps (ulimit -c unlimited) and open the core file with gdb";

// One write per report, so that reports from two threads never interleave mid-line.
void write_to_stderr(std::string_view text) noexcept {
    while (!text.empty()) {
        ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Relative to the source tree. A build that compiles from a build directory inside the
// tree with relative paths (as compiler caches do) names files "../<path>".
[[nodiscard]] std::string_view shown_file_name(std::string_view file) {
    if (!kSourceRoot.empty() && file.starts_with(kSourceRoot))
        file.remove_prefix(kSourceRoot.size());
    while (file.starts_with("../")) file.remove_prefix(3);
    return file;
}

}  // namespace

void set_current_thread_name(std::string_view name) { thread_name.assign(name); }

const std::string& current_thread_name() { return thread_name; }

std::string format_fatal_report(std::string_view thread, const std::source_location& where,
                                std::string_view message) {
    std::string report = "thread '";
    report += thread;
    report += "' failed at ";
    report += shown_file_name(where.file_name());
    report += ':';
    report += std::to_string(where.line());
    report += ':';
    report += std::to_string(where.column());
    report += ":\n";
    report += message;
    report += '\n';
    report += kBacktraceHint;
    report += '\n';
    return report;
}

void fatal(std::string_view message, std::source_location where) {
    write_to_stderr(format_fatal_report(thread_name, where, message));
    throw FatalUnwind{};
}

void abort_in_callback(std::string_view callback_name, std::source_location where) {
    std::string message = "the fatal error above was raised inside the system callback \"";
    message += callback_name;
    message += "\" and cannot be passed up through it; aborting";
    write_to_stderr(format_fatal_report(thread_name, where, message));
    std::abort();
}

void report_uncaught_exception(std::source_location where) noexcept {
    try {
        std::string message = "uncaught exception";
        try {
            throw;
        } catch (const std::exception& error) {
            message += ": ";
            message += error.what();
        } catch (...) {
        }
        write_to_stderr(format_fatal_report(thread_name, where, message));
    } catch (...) {
        write_to_stderr("uncaught exception; its report could not be written\n");
    }
}

}  // namespace tallowick::shell
