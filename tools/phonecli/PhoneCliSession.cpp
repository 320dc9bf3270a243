#include "tools/phonecli/PhoneCliSession.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "device/HostValues.h"
#include "phone/bluetooth/BluetoothConfig.h"
#include "phone/bluetooth/BluetoothEnableDisable.h"

namespace phonecli {

namespace {

// The unit's folder as the file catalogue's root while a session lives.
// Model 2 has the hands-free audio the phone's calls need.
class TSessionFolder : public TFolderHostValues {
public:
    explicit TSessionFolder(const std::string& aFolder) : TFolderHostValues((aFolder + "/").c_str()) {}
    int32_t DeviceModelNumber() override { return KModel; }
    static constexpr int32_t KModel = 2;
};

// One object for the whole process: a second session would replace the folder the first one still
// uses, so sessions must follow one another and not overlap.
std::unique_ptr<TSessionFolder> gFolder;

// Takes what is left of the command line after the words already read. Only leading spaces go;
// inner and trailing ones stay part of the text. With nothing left the result is an empty string.
std::string Rest(std::istringstream& aIn) {
    std::string rest;
    std::getline(aIn, rest);
    const size_t start = rest.find_first_not_of(' ');
    return start == std::string::npos ? "" : rest.substr(start);
}

} // namespace

TPhoneCliSession::TPhoneCliSession(const std::string& aDataFolder, const std::string& aEndpoint,
                                   const std::string& aPeerScript, const std::string& aScenario,
                                   const std::string& aPeerLog, const std::string& aUnixSocket)
    : iData(aDataFolder), iPeerLog(aPeerLog.empty() && !aPeerScript.empty() ? aDataFolder + "/" + KDefaultPeerLog : aPeerLog) {
    gFolder = std::make_unique<TSessionFolder>(aDataFolder);
    SetHostValues(gFolder.get());
    const std::string marker = aDataFolder + "/bluetooth_enabled";
    // The temporary stream closes at the end of this statement, so the marker is written before
    // its path is handed over.
    std::ofstream(marker) << "1";
    bluetooth_interface::SetBluetoothMarkerPath(marker.c_str());
    bluetooth_interface::ClearConfiguredLinks();

    std::string endpoint = aEndpoint;
    if (endpoint.empty() && !aPeerScript.empty()) {
        // toPeer feeds the child's standard input and fromPeer takes its standard output. In each
        // pair, index 0 is the reading end and 1 the writing end.
        int toPeer[2], fromPeer[2];
        if (pipe(toPeer) == 0 && pipe(fromPeer) == 0) {
            iPeerPid = fork();
            if (iPeerPid == 0) {
                dup2(toPeer[0], 0);
                dup2(fromPeer[1], 1);
                close(toPeer[1]);
                close(fromPeer[0]);
                std::vector<std::string> words = {"python3", aPeerScript};
                if (aUnixSocket.empty()) words.push_back("--pty");
                else words.insert(words.end(), {"--unix", aUnixSocket});
                // The pipe carries only the device path: it is closed once that
                // is read, so the stand-in's log always goes to a file.
                words.insert(words.end(), {"--log", iPeerLog});
                if (!aScenario.empty()) words.insert(words.end(), {"--scenario", aScenario});
                std::vector<char*> argv;
                // argv points into the strings held by words, so words must be complete before
                // this loop: a later insertion could move them.
                for (std::string& w : words) argv.push_back(w.data());
                argv.push_back(nullptr);
                execvp(argv[0], argv.data());
                // Reached only when execvp fails. The child's end of the pipe then closes, the
                // parent's fgets gets no line, the endpoint stays empty and IsReady gives false.
                _exit(127);
            }
            // The parent drops its copies of the child's ends. If it kept the writing end of
            // fromPeer, fgets would never see the end of the stream when the child dies without
            // printing.
            close(toPeer[0]);
            close(fromPeer[1]);
            iPeerInput = toPeer[1];
            FILE* out = fdopen(fromPeer[0], "r");
            char line[512] = {};
            if (out && std::fgets(line, sizeof(line), out)) {
                std::string device = line;
                while (!device.empty() && (device.back() == '\n' || device.back() == '\r')) device.pop_back();
                endpoint = (aUnixSocket.empty() ? "pty:" : "unix:") + device;
            }
            if (out) std::fclose(out);
        }
    }
    iHost.iModel = TSessionFolder::KModel;
    iHost.UseStandIn();
    iHost.iPhone = &iPhone;
    // Ready means that an endpoint is known, not that the link is up: that takes a connect
    // command.
    if (!endpoint.empty()) {
        bluetooth_interface::SetConfiguredLinkEndpoint(KStandInAddress, -1, endpoint.c_str());
        iReady = true;
    }
    (void)iPhone.SetEnvironment(&iHost);
}

TPhoneCliSession::~TPhoneCliSession() {
    // The callback goes first, so that the disconnect below no longer reports through it.
    iPhone.ClearStatusCallback();
    iPhone.Disconnect();
    if (iPeerPid > 0) {
        if (iPeerInput >= 0) close(iPeerInput);
        // waitpid blocks until the child has ended and collects it, so that no zombie process
        // stays behind.
        kill(iPeerPid, SIGTERM);
        int status = 0;
        waitpid(iPeerPid, &status, 0);
    }
    bluetooth_interface::ClearConfiguredLinks();
    bluetooth_interface::SetBluetoothMarkerPath(nullptr);
    // The host values must let go of the folder object before it is freed on the next line.
    SetHostValues(nullptr);
    gFolder.reset();
}

void TPhoneCliSession::Pass() {
    if (bluetooth_interface::CBTPhoneComms* comms = iPhone.Comms()) comms->RunL();
}

void TPhoneCliSession::RunFor(int32_t aMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMs);
    while (std::chrono::steady_clock::now() < end) {
        Pass();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool TPhoneCliSession::WaitFor(const std::string& aText, int32_t aMs, size_t aFrom) {
    // The lines are searched before the clock is checked, so 0 ms still looks at what is already
    // there, and what the last pass printed is searched before a timeout is reported. An empty
    // aText matches any line from aFrom on.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMs);
    for (;;) {
        for (size_t i = aFrom; i < iHost.iLines.size(); ++i) {
            if (iHost.iLines[i].find(aText) != std::string::npos) return true;
        }
        if (std::chrono::steady_clock::now() >= end) return false;
        Pass();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string TPhoneCliSession::PeerLog() const {
    // A log that cannot be opened gives an empty string.
    std::ifstream in(iPeerLog, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void TPhoneCliSession::PeerCommand(const std::string& aCommand) {
    if (iPeerInput < 0) return;
    const std::string line = aCommand + "\n";
    (void)!write(iPeerInput, line.data(), line.size());
}

int32_t TPhoneCliSession::Execute(const std::string& aLine) {
    std::istringstream in(aLine);
    std::string verb;
    in >> verb;
    // Blank lines and # comments return before iMark moves, so they may stand between a command
    // and its wait.
    if (verb.empty() || verb[0] == '#') return 0;
    // A wait looks at everything printed since the last command that was
    // not a wait, so that several waits can follow one command.
    if (verb != "wait" && verb != "wait-ms") iMark = iHost.iLines.size();
    // With 10 lines printed when dial is given, mark is 10, and the waits that follow search from
    // iLines[10], dial's own result line included.
    const size_t mark = iMark;
    bluetooth_interface::CPhoneHandler& phone = iPhone;
    if (verb == "connect") {
        const int32_t result = phone.StartLink();
        iHost.Note("connect: " + std::to_string(result));
        // A connect result other than 0 counts as a failure. The results of dial and sms-send are
        // only printed, and the command still returns 0.
        return result == 0 ? 0 : 1;
    }
    if (verb == "wait" || verb == "wait-ms") {
        int32_t ms = 20000;
        if (verb == "wait-ms") in >> ms;
        const std::string text = Rest(in);
        if (WaitFor(text, ms, mark)) return 0;
        iHost.Note("timeout waiting for: " + text);
        return 1;
    }
    if (verb == "run") {
        int32_t ms = 0;
        in >> ms;
        RunFor(ms);
        return 0;
    }
    if (verb == "state") {
        iHost.Note("state " + std::to_string(phone.PhoneState()) + " calls " + std::to_string(phone.CallCount()) +
                   " link " + std::to_string(phone.IsLinkUp()) + " hands-free " + std::to_string(phone.HasHandsFree()));
        return 0;
    }
    if (verb == "status") {
        // With nothing after the verb the read leaves mask at 31; a word that is not a number sets
        // it to 0.
        uint32_t mask = 31;
        in >> mask;
        phone.SetStatusCallback(&iHost, mask);
        return 0;
    }
    if (verb == "dial") {
        // The number ends at the first space and the rest is the name: "dial 123 Ann Lee" gives
        // "123" and "Ann Lee".
        std::string number;
        in >> number;
        Tbuf<128> numberText, nameText;
        numberText.CopyZ(number.c_str());
        nameText.CopyZ(Rest(in).c_str());
        iHost.Note("dial: " + std::to_string(phone.Dial(numberText, nameText)));
        return 0;
    }
    if (verb == "answer") return phone.Answer(), 0;
    if (verb == "hangup") return phone.HangUp(0), 0;
    if (verb == "reject") return phone.HangUp(1), 0;
    if (verb == "hold") {
        int32_t mode = 0;
        in >> mode;
        phone.CallHold(mode);
        return 0;
    }
    if (verb == "dtmf") {
        std::string c;
        in >> c;
        // Only the first character is sent: "dtmf 12" sends 1, and a bare "dtmf" sends 0.
        return phone.SendDtmf(c.empty() ? '0' : c[0]), 0;
    }
    if (verb == "pb-download") return phone.DownloadPhoneBook(), 0;
    if (verb == "books") {
        static const char* const KNames[] = {"Contacts", "Callers", "Callees"};
        for (int32_t b = 0; b < 3; ++b) {
            bluetooth_interface::CPhoneBook& book = iHost.PhoneBook(b);
            Tbuf<4> none;
            const int32_t count = book.ApplyFilter(none);
            for (int32_t i = 0; i < count; ++i) {
                // e is a reference, so its fields are copied into the printed line before EndRead
                // closes the reading of this book.
                const auto& e = book.EntryAt(i);
                iHost.Note(std::string("book ") + KNames[b] + " " + std::to_string(e.iListKind) + " \"" + e.iName +
                           "\" " + e.iNumber);
            }
            book.EndRead();
        }
        return 0;
    }
    if (verb == "sms-send") {
        std::string number;
        in >> number;
        iHost.Note("sms-send: " + std::to_string(phone.SendMessage(number.c_str(), Rest(in).c_str())));
        return 0;
    }
    if (verb == "sms-list") return phone.ListMessages(), 0;
    if (verb == "send-state") {
        bluetooth_interface::CPhoneGSM0705Delegate* delegate = phone.MessageDelegate();
        // -1 is printed when the phone has no message delegate.
        iHost.Note("send state " + std::to_string(delegate ? delegate->iSendState : -1));
        return 0;
    }
    if (verb == "disconnect") return phone.Disconnect(), 0;
    if (verb == "remove") return phone.RemovePhone(0), 0;
    if (verb == "peer") {
        PeerCommand(Rest(in));
        return 0;
    }
    iHost.Note("unknown command: " + verb);
    return 1;
}

} // namespace phonecli
