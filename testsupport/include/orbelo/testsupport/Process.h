#pragma once
// Running a program from the tests and benchmarks: posix_spawnp (found on PATH), with the
// environment as it is, stopped and reaped by its own process id.

#include <csignal>
#include <string>
#include <vector>

#include <sys/types.h>

namespace orbelo::testsupport {

// Where a child's standard output or error goes: the parent's (kInherit), nowhere (kDiscard),
// or a descriptor of the parent's (any number from 0 on).
inline constexpr int kInherit = -1;
inline constexpr int kDiscard = -2;

struct SpawnOptions {
    int out = kInherit;
    int err = kInherit;
};

class Child {
public:
    explicit Child(std::vector<std::string> args, SpawnOptions options = {});
    // A child still running is stopped with SIGTERM and reaped.
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0 || reaped_; }
    pid_t pid() const { return pid_; }
    // Waits for the end: the exit code, or -1 when the program did not start or a signal
    // ended it.
    int wait();
    // Sends `signal`, then waits as wait() does.
    int stop(int signal = SIGTERM);

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int code_ = -1;
};

// Runs a program to its end; as Child::wait().
int run(std::vector<std::string> args, SpawnOptions options = {});

} // namespace orbelo::testsupport
