// A stand-in peer (a program of tools/) run as a process of its own for a
// test: its standard input takes commands, the first line it prints names
// its device or address, and it is stopped when the object goes.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace test {

class TPeerProcess {
public:
    explicit TPeerProcess(std::vector<std::string> aWords) {
        int toPeer[2], fromPeer[2];
        if (pipe(toPeer) != 0) return;
        if (pipe(fromPeer) != 0) {
            close(toPeer[0]);
            close(toPeer[1]);
            return;
        }
        iPid = fork();
        if (iPid == 0) {
            dup2(toPeer[0], 0);
            dup2(fromPeer[1], 1);
            close(toPeer[1]);
            close(fromPeer[0]);
            std::vector<char*> argv;
            for (std::string& w : aWords) argv.push_back(w.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(toPeer[0]);
        close(fromPeer[1]);
        iInput = toPeer[1];
        FILE* out = fdopen(fromPeer[0], "r");
        char line[512] = {};
        if (out && std::fgets(line, sizeof(line), out)) {
            iFirstLine = line;
            while (!iFirstLine.empty() && (iFirstLine.back() == '\n' || iFirstLine.back() == '\r')) iFirstLine.pop_back();
        }
        if (out) std::fclose(out);
        else close(fromPeer[0]);
    }
    ~TPeerProcess() {
        if (iInput >= 0) close(iInput);
        if (iPid > 0) {
            kill(iPid, SIGTERM);
            int status = 0;
            waitpid(iPid, &status, 0);
        }
    }
    TPeerProcess(const TPeerProcess&) = delete;
    TPeerProcess& operator=(const TPeerProcess&) = delete;

    const std::string& FirstLine() const { return iFirstLine; }
    void Command(const std::string& aLine) {
        const std::string text = aLine + "\n";
        if (iInput >= 0) (void)!write(iInput, text.data(), text.size());
    }

private:
    std::string iFirstLine;
    pid_t iPid = -1;
    int iInput = -1;
};

}  // namespace test
