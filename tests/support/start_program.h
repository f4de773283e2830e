// The one way the tests start another program: fork, its standard files,
// folder and environment set in the child, exec without a shell. Waiting for
// it, reading its output and ending it are the caller's.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramSetup {
    int stdinFd = -1;   // the child's standard input; -1 for /dev/null
    int stdoutFd = -1;  // its standard output; -1 for the test's own
    int stderrFd = -1;
    std::string directory;  // the folder it starts in; "" for the test's own
    // "NAME=VALUE" sets NAME in the child, "NAME" alone removes it.
    std::vector<std::string> environment;
};

// Starts `argv` (argv[0] the program's path): the child's pid, -1 when it
// could not fork. A child that cannot enter its folder ends with 126, one
// that cannot exec with 127. SIGPIPE has its default action in the child.
inline pid_t startProgram(const std::vector<std::string>& argv, const ProgramSetup& setup = {}) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    std::fflush(nullptr);  // nothing of the test's own buffered output twice
    const pid_t child = ::fork();
    if (child != 0) {
        return child;
    }
    ::signal(SIGPIPE, SIG_DFL);
    const int in = setup.stdinFd >= 0 ? setup.stdinFd : ::open("/dev/null", O_RDONLY);
    if (in >= 0) {
        ::dup2(in, 0);
    }
    if (setup.stdoutFd >= 0) {
        ::dup2(setup.stdoutFd, 1);
    }
    if (setup.stderrFd >= 0) {
        ::dup2(setup.stderrFd, 2);
    }
    if (!setup.directory.empty() && ::chdir(setup.directory.c_str()) != 0) {
        ::_exit(126);
    }
    for (const std::string& variable : setup.environment) {
        const size_t equals = variable.find('=');
        if (equals == std::string::npos) {
            ::unsetenv(variable.c_str());
        } else {
            ::setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1);
        }
    }
    ::execv(args[0], args.data());
    ::_exit(127);
}

}  // namespace testsupport
