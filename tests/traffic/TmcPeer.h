// The receiver stand-in (tools/tmcpeer) on a free loopback port for one
// test: started with an incidents file, stopped at the end; its log (one
// JSON object a line) tells what it received.
#pragma once
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/foundation/files/FileTestSupport.h"
#include "tests/support/LocalPeer.h"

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
        iPeer = std::make_unique<TLocalPeer>(words, portFile, false);
    }
    TTmcPeer(const TTmcPeer&) = delete;
    TTmcPeer& operator=(const TTmcPeer&) = delete;

    int32_t Port() const { return iPeer->Port(); }
    std::string Address() const { return "127.0.0.1:" + std::to_string(Port()); }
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
    std::unique_ptr<TLocalPeer> iPeer;
};

}  // namespace test
