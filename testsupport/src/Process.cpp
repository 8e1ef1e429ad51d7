/*
 * Starts a program with posix_spawnp and holds its process id until wait() reaps it. Its standard
 * output and error go to the parent's, to /dev/null, or to a given descriptor. stop() signals
 * before waiting, the destructor stops a child still running, and run() spawns and waits at once.
 */
#include "orbelo/testsupport/Process.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace orbelo::testsupport {

namespace {

void redirect(posix_spawn_file_actions_t& actions, int stream, int to) {
    if (to == kDiscard)
        posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", O_WRONLY, 0);
    else if (to >= 0)
        posix_spawn_file_actions_adddup2(&actions, to, stream);
}

} // namespace

Child::Child(std::vector<std::string> args, SpawnOptions options) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    redirect(actions, 1, options.out);
    redirect(actions, 2, options.err);
    pid_t pid = 0;
    // When the spawn fails or args is empty, pid_ stays -1, so started() is false and wait()
    // returns -1.
    if (!args.empty() && posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

Child::~Child() {
    if (pid_ > 0)
        stop(SIGTERM);
}

int Child::wait() {
    if (pid_ <= 0)
        return code_;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Cleared so a later wait() or stop() returns the stored code and sends no signal to that
    // process id again.
    pid_ = -1;
    reaped_ = true;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return code_;
}

int Child::stop(int signal) {
    if (pid_ > 0)
        ::kill(pid_, signal);
    return wait();
}

int run(std::vector<std::string> args, SpawnOptions options) {
    return Child(std::move(args), options).wait();
}

} // namespace orbelo::testsupport
