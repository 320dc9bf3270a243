// What the phone stack's tests share: a scratch folder, the stand-in phone
// (tools/phonepeer) started on a pseudo-terminal or a UNIX socket, an
// engine that records what reaches it, and passes of the link poller.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "phone/at/ATHandler.h"
#include "phone/at/BTPhoneComms.h"
#include "phone/bluetooth/BluetoothConfig.h"
#include "phone/bluetooth/BluetoothEnableDisable.h"
#include "tests/support/PeerProcess.h"

namespace phonetest {

// A folder of the test's own, removed with everything in it at the end.
class TScratchFolder {
public:
    TScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "navphone-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        iPath = mkdtemp(buffer.data()) ? buffer.data() : "";
    }
    ~TScratchFolder() {
        std::error_code ignored;
        if (!iPath.empty()) std::filesystem::remove_all(iPath, ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    const std::string& Path() const { return iPath; }
    std::string File(const std::string& aName) const { return iPath + "/" + aName; }
    void Write(const std::string& aName, const std::string& aText) const {
        std::ofstream out(File(aName), std::ios::binary);
        out << aText;
    }

private:
    std::string iPath;
};

inline std::string ReadWhole(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Bluetooth counts as on while the object lives: the marker lies in the
// scratch folder and reads "1"; the configured links are the test's.
class TBluetoothOn {
public:
    explicit TBluetoothOn(const TScratchFolder& aFolder, bool aOn = true) {
        const std::string marker = aFolder.File("bluetooth_enabled");
        bluetooth_interface::SetBluetoothMarkerPath(marker.c_str());
        if (aOn) aFolder.Write("bluetooth_enabled", "1");
        bluetooth_interface::ClearConfiguredLinks();
    }
    ~TBluetoothOn() {
        bluetooth_interface::SetBluetoothMarkerPath(nullptr);
        bluetooth_interface::ClearConfiguredLinks();
    }
};

// The stand-in phone as a process of its own: it prints its device first;
// its log (every line it got and sent) is a file of the scratch folder;
// commands go to its standard input.
class TPhonePeer {
public:
    TPhonePeer(const TScratchFolder& aFolder, const std::string& aScenario = "", bool aEcho = false,
               const std::string& aUnixSocket = "")
        : iLogPath(aFolder.File("phonepeer.log")), iProcess(Words(aFolder, aScenario, aEcho, aUnixSocket, iLogPath)) {}

    const std::string& Device() const { return iProcess.FirstLine(); }
    std::string Endpoint(const char* aKind = "pty") const { return std::string(aKind) + ":" + Device(); }
    void Command(const std::string& aLine) { iProcess.Command(aLine); }
    std::string Log() const { return ReadWhole(iLogPath); }
    // Sends a command and waits until the phone's log, beyond what it held
    // before, shows aNeedle: the phone has taken the command.
    bool CommandAndWait(const std::string& aLine, const std::string& aNeedle, int aMs = 5000) {
        const size_t before = Log().size();
        Command(aLine);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMs);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string log = Log();
            if (log.size() > before && log.find(aNeedle, before) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // The lines the phone received, in order (the log's "<< " lines).
    std::vector<std::string> Received() const {
        std::vector<std::string> lines;
        std::istringstream log(Log());
        for (std::string line; std::getline(log, line);) {
            if (line.rfind("<< ", 0) == 0) lines.push_back(line.substr(3));
        }
        return lines;
    }
    bool WaitForLog(const std::string& aNeedle, int aMs = 5000) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Log().find(aNeedle) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    static std::vector<std::string> Words(const TScratchFolder& aFolder, const std::string& aScenario, bool aEcho,
                                          const std::string& aUnixSocket, const std::string& aLogPath) {
        std::vector<std::string> words = {"python3", NAV_PHONEPEER, "--log", aLogPath};
        if (aUnixSocket.empty()) words.push_back("--pty");
        else words.insert(words.end(), {"--unix", aUnixSocket});
        if (!aScenario.empty()) {
            aFolder.Write("scenario.json", aScenario);
            words.insert(words.end(), {"--scenario", aFolder.File("scenario.json")});
        }
        if (aEcho) words.push_back("--echo");
        return words;
    }

    std::string iLogPath;
    test::TPeerProcess iProcess;
};

// An engine that records every line offered to it and answers like a
// simple command set: "OK" and errors end the command in flight.
class CRecordingHandler : public bluetooth_interface::CATHandler {
public:
    int32_t HandleUnsolicited(const char* aLine) override {
        iUnsolicited.emplace_back(aLine);
        return iTakeUnsolicited ? 1 : 0;
    }
    int32_t HandleResponse(const char* aLine) override {
        iResponses.emplace_back(aLine);
        return HandleFinalResult(aLine);
    }
    int32_t Poll() override {
        ++iPolls;
        if (iPollResult && iLink) {
            QueueCommand(iPollCommandId, "AT", 0, 0, 30);
            return SendHead();
        }
        return 0;
    }
    void OnTimeout() override { ++iTimeouts; }
    void OnDeferredEvent(int32_t aCode) override { iDeferred.push_back(aCode); }

    std::vector<std::string> iUnsolicited;
    std::vector<std::string> iResponses;
    std::vector<int32_t> iDeferred;
    int32_t iTakeUnsolicited = 0;
    int32_t iPolls = 0;
    int32_t iPollResult = 0;
    int32_t iPollCommandId = 0;
    int32_t iTimeouts = 0;
};

// Runs poller passes until aDone holds or aMs of real time have passed
// (the phone answers in real time); true when it held.
// The limit is generous: the stand-in is a process of its own, which a
// machine running the whole suite can keep waiting for seconds.
inline bool PassUntil(bluetooth_interface::CBTPhoneComms& aPoller, const std::function<bool()>& aDone,
                      int aMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMs);
    while (std::chrono::steady_clock::now() < deadline) {
        aPoller.RunL();
        if (aDone()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Passes for aMs of real time, whatever comes.
inline void PassFor(bluetooth_interface::CBTPhoneComms& aPoller, int aMs) {
    (void)PassUntil(aPoller, [] { return false; }, aMs);
}

} // namespace phonetest

#include "device/HostValues.h"

namespace phonetest {

// A host of one data folder and one device model, in force while it lives.
class THostOfModel : public MHostValues {
public:
    THostOfModel(const std::string& aFolder, int32_t aModel) : iModel(aModel) {
        iBase.CopyZ((aFolder + "/").c_str());
        SetHostValues(this);
    }
    ~THostOfModel() override { SetHostValues(nullptr); }
    const Tdes& BasePath() override { return iBase; }
    const Tdes& SecondPath() override { return iEmpty; }
    const Tdes& UserDataPath() override { return iBase; }
    int32_t DeviceModelNumber() override { return iModel; }
    int32_t DeviceTypeString(char* aOut, int32_t aSize) override {
        if (aSize > 0) aOut[0] = 0;
        return 0;
    }
    void ScreenSize(int32_t& aWidth, int32_t& aHeight) override { aWidth = aHeight = 0; }
    char* ReadCurrentMapFile() override { return nullptr; }
    int32_t WriteCurrentMapFile(const Tdes&) override { return 0; }
    int32_t iModel;

private:
    Tbuf<264> iBase;
    Tbuf<4> iEmpty;
};

} // namespace phonetest

namespace phonetest {

// A program of the test's own, started with its words; its first line of
// standard output is waited for (15 s at most) and kept; it is ended with
// the object.
class TChildProgram {
public:
    explicit TChildProgram(std::vector<std::string> aWords) {
        int fromChild[2];
        if (pipe(fromChild) != 0) return;
        iPid = fork();
        if (iPid == 0) {
            dup2(fromChild[1], 1);
            close(fromChild[0]);
            const int null = open("/dev/null", O_RDONLY);
            if (null >= 0) dup2(null, 0);
            std::vector<char*> argv;
            for (std::string& w : aWords) argv.push_back(w.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(fromChild[1]);
        FILE* out = fdopen(fromChild[0], "r");
        char line[1024] = {};
        if (out && std::fgets(line, sizeof(line), out)) {
            iFirstLine = line;
            while (!iFirstLine.empty() && (iFirstLine.back() == '\n' || iFirstLine.back() == '\r')) iFirstLine.pop_back();
        }
        if (out) std::fclose(out);
    }
    ~TChildProgram() {
        if (iPid > 0) {
            kill(iPid, SIGTERM);
            int status = 0;
            waitpid(iPid, &status, 0);
        }
    }
    TChildProgram(const TChildProgram&) = delete;
    TChildProgram& operator=(const TChildProgram&) = delete;
    const std::string& FirstLine() const { return iFirstLine; }

private:
    pid_t iPid = -1;
    std::string iFirstLine;
};

// A message bus of the test's own (a dbus-daemon listening in the scratch
// folder), and on it the stand-in of the system's Bluetooth service.
class TPrivateBluetoothBus {
public:
    TPrivateBluetoothBus(const TScratchFolder& aFolder, const std::string& aScenario) : iFolder(aFolder) {
        iAddress = "unix:path=" + aFolder.File("bus");
        aFolder.Write("bus.conf",
                      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                      "<busconfig><type>session</type><listen>" + iAddress + "</listen>\n"
                      "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>\n"
                      "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n");
        iDaemon = std::make_unique<TChildProgram>(std::vector<std::string>{
            "dbus-daemon", "--nofork", "--nopidfile", "--print-address=1", "--config-file=" + aFolder.File("bus.conf")});
        aFolder.Write("bluez.json", aScenario);
        iStub = std::make_unique<TChildProgram>(std::vector<std::string>{
            "python3", NAV_BLUEZSTUB, "--bus", iAddress, "--scenario", aFolder.File("bluez.json"), "--log",
            aFolder.File("bluez.log")});
    }
    bool IsReady() const { return !iDaemon->FirstLine().empty() && iStub->FirstLine() == "ready"; }
    const std::string& Address() const { return iAddress; }
    std::string Log() const { return ReadWhole(iFolder.File("bluez.log")); }

private:
    const TScratchFolder& iFolder;
    std::string iAddress;
    std::unique_ptr<TChildProgram> iDaemon;
    std::unique_ptr<TChildProgram> iStub;
};

} // namespace phonetest
