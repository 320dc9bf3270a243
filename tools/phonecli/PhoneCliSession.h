// A phone object on the stand-in phone, driven by command lines: phonecli
// reads them from its input, the phone object's tests give them one by one.
//
//   connect                     start the link and open the command sets
//   wait TEXT                   run until a printed line holds TEXT (20 s at most)
//   wait-ms MS TEXT             the same, MS milliseconds at most
//   run MS                      run for MS milliseconds
//   state                       the phone state, calls and flags
//   status [MASK]               register for status events (default 31)
//   dial NUMBER [NAME]  answer  hangup  reject  hold MODE  dtmf C
//   pb-download  books  sms-send NUMBER TEXT  sms-list  inbox
//   disconnect  remove
//   peer COMMAND                a command to the stand-in phone phonecli started
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "tools/phonecli/PhoneCliHost.h"

namespace phonecli {

class TPhoneCliSession {
public:
    // aDataFolder: the unit's data folder (phone folders, the capability
    // file, the ring tone). aEndpoint: "pty:/dev/pts/N" of a stand-in
    // started by the user; empty when aPeerScript starts one (its log to
    // aPeerLog, or KDefaultPeerLog in aDataFolder when none is given; its
    // scenario aScenario; on the UNIX socket aUnixSocket
    // instead of a pseudo-terminal when given: a socket's connection can be
    // dropped, which makes a lost link).
    TPhoneCliSession(const std::string& aDataFolder, const std::string& aEndpoint, const std::string& aPeerScript = "",
                     const std::string& aScenario = "", const std::string& aPeerLog = "",
                     const std::string& aUnixSocket = "");
    ~TPhoneCliSession();
    TPhoneCliSession(const TPhoneCliSession&) = delete;
    TPhoneCliSession& operator=(const TPhoneCliSession&) = delete;

    static constexpr const char* KDefaultPeerLog = "phonepeer.log";

    bool IsReady() const { return iReady; }
    const std::string& PeerLogPath() const { return iPeerLog; }
    // 0 done; 1 a wait timed out or the command was not understood.
    int32_t Execute(const std::string& aLine);
    // One pass of the link poller.
    void Pass();
    // Runs passes until a line printed after aFrom holds aText.
    bool WaitFor(const std::string& aText, int32_t aMs, size_t aFrom);
    void RunFor(int32_t aMs);
    // The stand-in's lines as it logged them.
    std::string PeerLog() const;
    void PeerCommand(const std::string& aCommand);

    TPhoneCliHost iHost;
    bluetooth_interface::CPhoneHandler iPhone;

private:
    std::string iData;
    std::string iPeerLog;
    pid_t iPeerPid = -1;
    int iPeerInput = -1;
    bool iReady = false;
    size_t iMark = 0;  // lines printed before the last command
};

} // namespace phonecli
