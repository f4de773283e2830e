// Running the built programs from a test: with a standard output that is a
// closed pipe, a time limit, and what they said collected.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/start_program.h"

namespace edges {

using Bytes = std::vector<uint8_t>;

inline std::string program(const char* name) { return std::string(EDGES_BINARY_DIR) + "/" + name; }
inline std::string fixture(const char* name) { return std::string(EDGES_FIXTURES) + "/" + name; }

inline Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void writeText(const std::string& path, const std::string& text) {
    writeBytes(path, Bytes(text.begin(), text.end()));
}

struct Outcome {
    int status = -1;  // exit code, 128 + signal, or -1 when it had to be killed
    bool timedOut = false;
    std::string out, err;
};

struct RunOptions {
    bool closedStdout = false;  // standard output is a pipe nobody reads
    bool closedStderr = false;
    std::string directory;
    std::vector<std::string> environment;  // NAME=VALUE added
    double seconds = 20;
};

// Runs `args` (args[0] the program) without a shell.
inline Outcome run(const std::vector<std::string>& args, const RunOptions& options = {}) {
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        return {};
    }
    if (options.closedStdout) {
        ::close(outPipe[0]);
        outPipe[0] = -1;
    }
    if (options.closedStderr) {
        ::close(errPipe[0]);
        errPipe[0] = -1;
    }
    testsupport::ProgramSetup setup;
    setup.stdoutFd = outPipe[1];
    setup.stderrFd = errPipe[1];
    setup.directory = options.directory;
    // A sanitizer build's list of the leaks it was told to ignore is no
    // message of the program's.
    if (std::getenv("LSAN_OPTIONS") == nullptr) {
        setup.environment.push_back("LSAN_OPTIONS=print_suppressions=0");
    }
    setup.environment.insert(setup.environment.end(), options.environment.begin(),
                             options.environment.end());
    const pid_t child = testsupport::startProgram(args, setup);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    Outcome outcome;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(int64_t(options.seconds * 1000));
    int fds[2] = {outPipe[0], errPipe[0]};
    std::string* into[2] = {&outcome.out, &outcome.err};
    int status = 0;
    bool exited = false;
    while (!exited) {
        pollfd polls[2];
        int count = 0;
        int which[2];
        for (int i = 0; i < 2; ++i) {
            if (fds[i] >= 0) {
                polls[count] = {fds[i], POLLIN, 0};
                which[count++] = i;
            }
        }
        ::poll(polls, nfds_t(count), 20);
        for (int k = 0; k < count; ++k) {
            if (polls[k].revents != 0) {
                char buffer[4096];
                const ssize_t got = ::read(polls[k].fd, buffer, sizeof buffer);
                if (got > 0) {
                    into[which[k]]->append(buffer, size_t(got));
                } else {
                    ::close(fds[which[k]]);
                    fds[which[k]] = -1;
                }
            }
        }
        if (::waitpid(child, &status, WNOHANG) == child) {
            exited = true;
        } else if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            outcome.timedOut = true;
            exited = true;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (fds[i] >= 0) {
            char buffer[4096];
            ssize_t got;
            ::fcntl(fds[i], F_SETFL, O_NONBLOCK);
            while ((got = ::read(fds[i], buffer, sizeof buffer)) > 0) {
                into[i]->append(buffer, size_t(got));
            }
            ::close(fds[i]);
        }
    }
    if (!outcome.timedOut) {
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return outcome;
}

// A fresh folder, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "edges-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace edges
