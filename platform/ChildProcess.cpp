/*
 * Starts, polls and ends child programs by process id; the id is the sole state, and the caller
 * carries it from SpawnProcess to the other two. Once PollProcess has returned 1 or EndProcess has
 * returned, the id should be dropped, because the system may give a reaped id to another process.
 */
#include "platform/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

int32_t SpawnProcess(const char* aPath, const char* const* aArgs, int32_t aStdin, int32_t aStdout) {
    if (!aPath || !aPath[0]) return -1;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(aPath));
    for (const char* const* p = aArgs; p && *p; ++p) argv.push_back(const_cast<char*>(*p));
    // posix_spawn finds the end of the list by this null, so it has to be pushed last.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (aStdin >= 0) posix_spawn_file_actions_adddup2(&actions, aStdin, STDIN_FILENO);
    if (aStdout >= 0) posix_spawn_file_actions_adddup2(&actions, aStdout, STDOUT_FILENO);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, aPath, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? int32_t(pid) : -1;
}

int32_t PollProcess(int32_t aPid, int32_t& aExitCode) {
    if (aPid <= 0) return -1;
    int status = 0;
    const pid_t done = waitpid(pid_t(aPid), &status, WNOHANG);
    if (done == 0) return 0;
    if (done < 0) return -1;
    // A program that exits with 3 gives 3; one ended by SIGKILL (9) gives 128 + 9 = 137.
    if (WIFEXITED(status)) aExitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) aExitCode = 128 + WTERMSIG(status);
    else aExitCode = -1;
    return 1;
}

void EndProcess(int32_t aPid, int32_t aGraceMs) {
    if (aPid <= 0) return;
    if (kill(pid_t(aPid), SIGTERM) != 0 && errno == ESRCH) {
        int status = 0;
        (void)waitpid(pid_t(aPid), &status, WNOHANG);
        return;
    }
    // Real milliseconds: the program runs in real time, whatever clock the
    // caller's scheduler uses.
    for (int32_t waited = 0; waited < aGraceMs; waited += 5) {
        int status = 0;
        // Nonzero means the child was reaped just now or is no child to wait for; either way no
        // signal may follow.
        if (waitpid(pid_t(aPid), &status, WNOHANG) != 0) return;
        const timespec pause{0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    // SIGKILL cannot be caught or ignored, so the wait below can afford to block.
    kill(pid_t(aPid), SIGKILL);
    int status = 0;
    (void)waitpid(pid_t(aPid), &status, 0);
}

} // namespace platform
