// phonecli: the phone object on the stand-in phone (see README.md, "The
// phone"). Commands come one a line on standard input; every event and
// state the phone object reports is printed.
//
//   phonecli --data DIR --pty /dev/pts/N          a stand-in started by hand
//   phonecli --data DIR --stand-in tools/phonepeer/phonepeer.py [--scenario F] [--peer-log F] [--unix S]
//                                      (the stand-in's log: F, or DIR/phonepeer.log)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/phonecli/PhoneCliSession.h"

int main(int argc, char** argv) {
    std::string data, pty, standIn, scenario, peerLog, unixSocket;
    std::vector<int32_t> features;
    std::vector<std::pair<int32_t, int32_t>> words;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--data") data = next();
        else if (a == "--pty") pty = "pty:" + next();
        else if (a == "--stand-in") standIn = next();
        else if (a == "--scenario") scenario = next();
        else if (a == "--peer-log") peerLog = next();
        else if (a == "--unix") unixSocket = next();
        else if (a == "--feature") features.push_back(std::stoi(next()));
        else if (a == "--word") {
            const std::string w = next();
            const size_t eq = w.find('=');
            if (eq != std::string::npos) words.emplace_back(std::stoi(w.substr(0, eq)), std::stoi(w.substr(eq + 1)));
        } else {
            std::fprintf(stderr,
                         "usage: phonecli --data DIR (--pty DEVICE | --stand-in PHONEPEER [--scenario FILE] "
                         "[--peer-log FILE] [--unix SOCKET]) [--feature N] [--word W=V]\n");
            return 2;
        }
    }
    if (data.empty() || (pty.empty() && standIn.empty())) {
        std::fprintf(stderr, "phonecli: --data and --pty or --stand-in are needed\n");
        return 2;
    }
    // The unit's folder takes the Bluetooth marker and the stand-in's log:
    // a new one is made, as a fresh unit starts with none.
    std::error_code made;
    std::filesystem::create_directories(data, made);
    if (made || !std::filesystem::is_directory(data)) {
        std::fprintf(stderr, "phonecli: %s is not a folder that can be used: %s\n", data.c_str(),
                     made ? made.message().c_str() : "not a folder");
        return 2;
    }
    phonecli::TPhoneCliSession session(data, pty, standIn, scenario, peerLog, unixSocket);
    session.iHost.iPrint = [](const std::string& aLine) { std::printf("%s\n", aLine.c_str()); std::fflush(stdout); };
    for (int32_t f : features) session.iHost.iFeatures.insert(f);
    for (auto& w : words) session.iHost.iWords[w.first] = w.second;
    if (!session.IsReady()) {
        std::fprintf(stderr, "phonecli: the stand-in phone did not start\n");
        return 1;
    }
    if (!standIn.empty() && peerLog.empty())
        std::fprintf(stderr, "phonecli: the stand-in phone logs to %s\n", session.PeerLogPath().c_str());
    int failures = 0;
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "quit") break;
        std::printf("> %s\n", line.c_str());
        failures += session.Execute(line);
    }
    return failures ? 1 : 0;
}
