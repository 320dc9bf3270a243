// The receiver stand-in (tools/tmcpeer) on a free loopback port for one
// test: started with an incidents file, stopped at the end; its log (one
// JSON object a line) tells what it received.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/foundation/files/FileTestSupport.h"

namespace test {

class TTmcPeer {
public:
    // aIncidents: the JSON text of the incidents file.
    explicit TTmcPeer(const std::string& aIncidents, const std::vector<std::string>& aMore = {}) {
        iIncidentsFile = iFolder.Os("incidents.json");
        SetIncidents(aIncidents);
        const std::string portFile = iFolder.Os("port");
        iLogFile = iFolder.Os("log.jsonl");
        std::vector<std::string> words = {"python3", std::string(NAV_SOURCE_DIR) + "/tools/tmcpeer/tmcpeer.py",
                                          "--port", "0", "--port-file", portFile, "--log", iLogFile,
                                          "--incidents", iIncidentsFile};
        words.insert(words.end(), aMore.begin(), aMore.end());
        iPid = fork();
        if (iPid == 0) {
            std::vector<char*> argv;
            for (std::string& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            execvp("python3", argv.data());
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(portFile);
            if (in >> iPort) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~TTmcPeer() {
        if (iPid > 0) {
            kill(iPid, SIGTERM);
            int status = 0;
            waitpid(iPid, &status, 0);
        }
    }
    TTmcPeer(const TTmcPeer&) = delete;
    TTmcPeer& operator=(const TTmcPeer&) = delete;

    int32_t Port() const { return iPort; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(iPort); }
    void SetIncidents(const std::string& aJson) {
        std::ofstream(iIncidentsFile + ".tmp") << aJson;
        std::rename((iIncidentsFile + ".tmp").c_str(), iIncidentsFile.c_str());
    }
    std::vector<std::string> Log() const {
        std::vector<std::string> lines;
        std::ifstream in(iLogFile);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The log lines holding aText.
    int32_t Count(const std::string& aText) const {
        int32_t n = 0;
        for (const std::string& line : Log()) n += line.find(aText) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    TTempFolder iFolder;
    std::string iIncidentsFile, iLogFile;
    pid_t iPid = -1;
    int32_t iPort = 0;
};

}  // namespace test
