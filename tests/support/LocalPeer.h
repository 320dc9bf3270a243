// A stand-in program of ours (a Python script in tools/) started for one
// test on a free loopback port: it writes the port it listens on into a
// file, which this waits for (15 s at most); the process is stopped when
// the object goes.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace test {

class TLocalPeer {
public:
    // aWords: the command (run through the PATH), its port file among them.
    TLocalPeer(std::vector<std::string> aWords, const std::string& aPortFile, bool aQuiet) {
        iPid = fork();
        if (iPid == 0) {
            std::vector<char*> argv;
            for (std::string& w : aWords) argv.push_back(w.data());
            argv.push_back(nullptr);
            // Its greeting is not the test's output.
            if (aQuiet) freopen("/dev/null", "w", stdout);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(aPortFile);
            if (in >> iPort) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~TLocalPeer() {
        if (iPid > 0) {
            kill(iPid, SIGTERM);
            int status = 0;
            waitpid(iPid, &status, 0);
        }
    }
    TLocalPeer(const TLocalPeer&) = delete;
    TLocalPeer& operator=(const TLocalPeer&) = delete;
    int32_t Port() const { return iPort; }

private:
    pid_t iPid = -1;
    int32_t iPort = 0;
};

}  // namespace test
