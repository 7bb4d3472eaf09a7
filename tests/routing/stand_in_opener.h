#pragma once
// Stand-in URL openers for tests: small shell scripts in a temporary directory. The
// recording one writes down every invocation's arguments and what its standard streams,
// descriptors, working directory and environment were.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tallowick::testing_support {

class StandInDirectory {
public:
    StandInDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "routing-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~StandInDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    StandInDirectory(const StandInDirectory&) = delete;
    StandInDirectory& operator=(const StandInDirectory&) = delete;

    [[nodiscard]] std::string file(const std::string& name) const {
        return (path_ / name).string();
    }

    // Writes a /bin/sh script and gives it `mode`; returns its absolute path.
    std::string script(const std::string& name, const std::string& body, mode_t mode = 0755) const {
        const std::string path = file(name);
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), mode);
        return path;
    }

    // An opener that appends "<argc>\0<arg1>\0..." to the file "calls", records its
    // standard streams, open descriptors, blocked and ignored signals, working directory
    // and $ROUTING_TEST_MARK,
    // then exits with `status`.
    std::string recording_opener(int status = 0) const {
        return script("record-opener",
                      "printf '%s\\0' \"$#\" \"$@\" >> '" + file("calls") +
                          "'\n"
                          // Probed inside command substitutions: a redirection of a
                          // simple command may be applied in the shell itself.
                          "streams=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                          "descriptors=$(ls /proc/$$/fd)\n"
                          "printf '%s\\n' \"$streams\" > '" +
                          file("streams") +
                          "'\n"
                          "printf '%s\\n' \"$descriptors\" > '" +
                          file("descriptors") +
                          "'\n"
                          // Read by the shell itself: a command it starts could read
                          // the shell's status while the shell blocks every signal to
                          // start it.
                          "while read -r name value; do case $name in SigBlk:|SigIgn:) "
                          "echo \"$name $value\";; esac; done < /proc/$$/status > '" +
                          file("signals") +
                          "'\n"
                          "pwd > '" +
                          file("cwd") +
                          "'\n"
                          "printf '%s' \"$ROUTING_TEST_MARK\" > '" +
                          file("environment") +
                          "'\n"
                          "exit " +
                          std::to_string(status) + "\n");
    }

    // An opener that appends its arguments to "calls" like the recording one, then stays
    // until the file "release" exists (see release()) and exits 0; after a minute without
    // it, it gives up with status 9, so that nothing is left behind.
    std::string held_opener() const {
        return script("held-opener", "printf '%s\\0' \"$#\" \"$@\" >> '" + file("calls") +
                                         "'\n"
                                         "i=0\n"
                                         "while [ ! -e '" +
                                         file("release") +
                                         "' ] && [ $i -lt 1200 ]; do\n"
                                         "  sleep 0.05; i=$((i + 1))\n"
                                         "done\n"
                                         "[ -e '" +
                                         file("release") + "' ] || exit 9\n");
    }

    // Lets every held opener end.
    void release() const { std::ofstream(file("release")) << "go\n"; }

    // Each recorded invocation as its list of arguments.
    [[nodiscard]] std::vector<std::vector<std::string>> calls() const {
        std::vector<std::vector<std::string>> calls;
        std::ifstream in(file("calls"), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        std::vector<std::string> fields;
        for (std::size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos;
             start = end + 1) {
            fields.emplace_back(text, start, end - start);
        }
        for (std::size_t i = 0; i < fields.size();) {
            const std::size_t count = std::stoul(fields[i++]);
            if (count > fields.size() - i) throw std::runtime_error("truncated call record");
            calls.emplace_back(fields.begin() + i, fields.begin() + i + count);
            i += count;
        }
        return calls;
    }

    [[nodiscard]] std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    [[nodiscard]] bool exists(const std::string& name) const {
        return std::filesystem::exists(path_ / name);
    }

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Calls `done` until it is true or `timeout` has passed; returns its last answer. A bound
// for a wait, never a pause.
inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace tallowick::testing_support
