// The test programs' main. Without flags of its own it runs the program as
// the framework's stock main does (--gtest_filter, --gtest_list_tests, a
// whole program in one process, a test that runs its own program again).
//
// With --nav_each it runs every test the filter selects alone, each in a
// process of its own that has run no other test: a child forked from this
// process, which has only started (the program's static initialisers and the
// framework's flags, nothing of any test). A sanitized test program's start
// (the loader's relocations of some 85 libraries, the address sanitizer
// reading its maps) costs more than most of its tests; forked, it is paid
// once for the lot. The parent keeps each child's output, prints a line a
// test and the whole output of every test that failed, crashed, was killed
// or ran over its time, names those at the end and exits non-zero if there
// are any.
//
//   --nav_each                  one forked child a selected test
//   --nav_each_timeout=SECONDS  a child's time limit (600); killed past it
//
// The parent exits 0 when every test passed, 1 when any did not, and
// kEveryTestSkipped when each test it ran skipped itself, so that the
// caller can tell a run that checked nothing from one that passed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define NAV_LEAK_CHECK 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define NAV_LEAK_CHECK 1
#endif
#ifdef NAV_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kEveryTestSkipped = 77;

struct EachOptions {
    bool each = false;
    int timeoutSeconds = 600;
};

// Takes this main's own flags out of argv before the framework sees it: the
// framework keeps argv for the death tests that start the program again,
// which must run their one test, not fork children.
bool TakeOwnFlags(int& argc, char** argv, EachOptions& options) {
    int kept = 1;
    bool good = true;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        constexpr std::string_view kTimeout = "--nav_each_timeout=";
        if (arg == "--nav_each") {
            options.each = true;
        } else if (arg.substr(0, kTimeout.size()) == kTimeout) {
            std::string value(arg.substr(kTimeout.size()));
            char* end = nullptr;
            long seconds = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || seconds <= 0 || seconds > INT_MAX / 1000) {
                std::fprintf(stderr, "%s: not a time limit in seconds\n", argv[i]);
                good = false;
            } else {
                options.timeoutSeconds = static_cast<int>(seconds);
            }
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return good;
}

// Writes all of aText to aFd, through interruptions and short writes.
bool WriteAll(int aFd, const std::string& aText) {
    size_t done = 0;
    while (done < aText.size()) {
        ssize_t n = write(aFd, aText.data() + done, aText.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Appends what aFd holds to aOut; false at its end or on an error, true when
// it would block (a non-blocking descriptor) or after one read.
bool ReadSome(int aFd, std::string& aOut) {
    char buffer[65536];
    for (;;) {
        ssize_t n = read(aFd, buffer, sizeof buffer);
        if (n > 0) {
            aOut.append(buffer, static_cast<size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// The full names of the tests the flags select, in the order the framework
// runs them: the framework's own filter, applied in a child (a listing run
// of the framework), so that the parent itself never runs the framework.
bool SelectedTests(std::vector<std::string>& aNames) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        std::perror("pipe");
        return false;
    }
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        // The listing itself is not wanted, nor a listing file.
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        GTEST_FLAG_SET(list_tests, true);
        GTEST_FLAG_SET(output, "");
        (void)RUN_ALL_TESTS();
        std::fflush(nullptr);
        std::string names;
        const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
        for (int s = 0; s < unit.total_test_suite_count(); ++s) {
            const testing::TestSuite& suite = *unit.GetTestSuite(s);
            for (int t = 0; t < suite.total_test_count(); ++t) {
                const testing::TestInfo& info = *suite.GetTestInfo(t);
                if (info.should_run())
                    names += std::string(info.test_suite_name()) + "." + info.name() + "\n";
            }
        }
        // Nothing of a test ran here: no destructors, no leak check.
        _exit(WriteAll(fds[1], names) ? 0 : 1);
    }
    close(fds[1]);
    std::string names;
    while (ReadSome(fds[0], names)) {
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "listing the tests failed\n");
        return false;
    }
    size_t start = 0;
    for (size_t end; (end = names.find('\n', start)) != std::string::npos; start = end + 1)
        aNames.push_back(names.substr(start, end - start));
    return true;
}

struct Outcome {
    enum Kind { kPassed, kSkipped, kFailed, kNoResult, kKilled, kTimedOut } kind = kFailed;
    int code = 0;  // the exit code, or the signal
    std::string output;
    long long ms = 0;
};

// Runs aName alone in a forked child that writes its output to a pipe; waits
// for the child's end or the time limit.
Outcome RunAlone(const std::string& aName, const EachOptions& aOptions) {
    Outcome outcome;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        outcome.output = std::string("pipe: ") + std::strerror(errno) + "\n";
        return outcome;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t parent = getpid();
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        outcome.output = std::string("fork: ") + std::strerror(errno) + "\n";
        close(fds[0]);
        close(fds[1]);
        return outcome;
    }
    if (pid == 0) {
        // A group of its own, so that what the test starts ends with it when
        // its time is up; and gone with the parent.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        // The one test, as a program run with its name as the filter.
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
        unsetenv("GTEST_SHARD_STATUS_FILE");
        GTEST_FLAG_SET(filter, aName);
        std::exit(RUN_ALL_TESTS());
    }
    setpgid(pid, pid);  // either side may come first
    close(fds[1]);
    int out = fds[0];
    int done = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    const auto deadline = start + std::chrono::seconds(aOptions.timeoutSeconds);
    bool exited = false;
    bool timedOut = false;
    while (!exited) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        // Without a process descriptor (an old kernel) the child's end is
        // looked for ten times a second.
        const int wait = static_cast<int>(std::min<long long>(left, done >= 0 ? INT_MAX : 100));
        if (out < 0 && done < 0) {
            poll(nullptr, 0, wait);
        } else {
            pollfd fds2[2] = {{out, POLLIN, 0}, {done, POLLIN, 0}};
            int n = poll(fds2, 2, wait);
            if (n < 0 && errno != EINTR)
                break;
            if (n > 0 && (fds2[0].revents & (POLLIN | POLLHUP | POLLERR))) {
                if (!ReadSome(out, outcome.output)) {
                    close(out);
                    out = -1;
                }
            }
            if (n > 0 && (fds2[1].revents & POLLIN))
                exited = true;
        }
        if (done < 0) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG | WNOWAIT) == pid)
                exited = true;
        }
    }
    // What the test left running in its group goes with it (the child, not
    // yet waited for, still holds the group's number); what it wrote is all
    // in the pipe by now.
    kill(-pid, SIGKILL);
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (out >= 0) {
        fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);
        for (;;) {
            const size_t had = outcome.output.size();
            if (!ReadSome(out, outcome.output) || outcome.output.size() == had)
                break;
        }
        close(out);
    }
    if (done >= 0)
        close(done);
    outcome.ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (timedOut) {
        outcome.kind = Outcome::kTimedOut;
    } else if (WIFSIGNALED(status)) {
        outcome.kind = Outcome::kKilled;
        outcome.code = WTERMSIG(status);
    } else if (WEXITSTATUS(status) != 0) {
        outcome.kind = Outcome::kFailed;
        outcome.code = WEXITSTATUS(status);
    } else if (outcome.output.find("[  SKIPPED ] " + aName + " (") != std::string::npos) {
        outcome.kind = Outcome::kSkipped;
    } else if (outcome.output.find("[       OK ] " + aName + " (") != std::string::npos) {
        outcome.kind = Outcome::kPassed;
    } else {
        // Exit code 0 but no result: the test ended its process (or did
        // not run).
        outcome.kind = Outcome::kNoResult;
    }
    return outcome;
}

std::string Describe(const Outcome& aOutcome, const EachOptions& aOptions) {
    switch (aOutcome.kind) {
    case Outcome::kPassed:
    case Outcome::kSkipped:
        return "";
    case Outcome::kFailed:
        return "exit code " + std::to_string(aOutcome.code);
    case Outcome::kNoResult:
        return "exit code 0 without the test's result";
    case Outcome::kKilled:
        return std::string("killed by signal ") + std::to_string(aOutcome.code) + " (" + strsignal(aOutcome.code) + ")";
    case Outcome::kTimedOut:
        return "over its time limit of " + std::to_string(aOptions.timeoutSeconds) + " s, killed";
    }
    return "";
}

int RunEachAlone(const EachOptions& aOptions) {
#ifdef NAV_LEAK_CHECK
    // The leak sanitizer checks a process once, at its end or at the first
    // call made for it. Made here, before any child is forked, it leaves the
    // children without their check at exit (a scan of every library's data
    // and the heap, a third of what a forked child costs beyond its test):
    // they end as a test run alone does, destructors and exit handlers and
    // all, and the program's whole run checks every test's leaks at its end.
    // A leak of the program's start fails here.
    __lsan_do_leak_check();
#endif
    std::vector<std::string> names;
    if (!SelectedTests(names))
        return 1;
    const auto start = std::chrono::steady_clock::now();
    std::printf("[==========] %zu test%s, each in a process of its own\n", names.size(), names.size() == 1 ? "" : "s");
    std::fflush(stdout);
    std::vector<std::string> failures;
    size_t skipped = 0;
    for (const std::string& name : names) {
        Outcome outcome = RunAlone(name, aOptions);
        if (outcome.kind == Outcome::kPassed) {
            std::printf("[       OK ] %s (%lld ms)\n", name.c_str(), outcome.ms);
        } else if (outcome.kind == Outcome::kSkipped) {
            ++skipped;
            std::printf("[  SKIPPED ] %s (%lld ms)\n", name.c_str(), outcome.ms);
        } else {
            std::string why = Describe(outcome, aOptions);
            std::printf("[  FAILED  ] %s: %s (%lld ms); its output:\n", name.c_str(), why.c_str(), outcome.ms);
            std::fwrite(outcome.output.data(), 1, outcome.output.size(), stdout);
            if (!outcome.output.empty() && outcome.output.back() != '\n')
                std::fputc('\n', stdout);
            std::printf("[  FAILED  ] %s: end of its output\n", name.c_str());
            failures.push_back(name + ": " + why);
        }
        std::fflush(stdout);
    }
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("[==========] %zu test%s ran (%lld ms total)\n", names.size(), names.size() == 1 ? "" : "s", ms);
    std::printf("[  PASSED  ] %zu, skipped %zu, failed %zu\n", names.size() - skipped - failures.size(), skipped,
                failures.size());
    for (const std::string& failure : failures)
        std::printf("[  FAILED  ] %s\n", failure.c_str());
    std::fflush(stdout);
    if (!failures.empty())
        return 1;
    return !names.empty() && skipped == names.size() ? kEveryTestSkipped : 0;
}

}  // namespace

int main(int argc, char** argv) {
    EachOptions options;
    if (!TakeOwnFlags(argc, argv, options))
        return 1;
    testing::InitGoogleTest(&argc, argv);
    if (options.each && !GTEST_FLAG_GET(list_tests))
        return RunEachAlone(options);
    return RUN_ALL_TESTS();
}
