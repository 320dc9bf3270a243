// CSDKIdler: the idle object of the external command interface. Once a
// second, unless the environment is busy (a map image being drawn, the
// route builder running, the screen manager active), it lists the exchange
// folder and answers every request marker addressed to the navigator
// ("<sender>.PelmarNavigationServer.<process>.<sequence>.finished", the
// receiver compared without regard to case, the numbers plain decimal):
// the request is read and deleted, then dispatched, and the reply written
// beside it. Markers of any other form or receiver stay untouched. It also
// carries the host's commands (CPelmarInternalLayer) to the same dispatcher.
#pragma once
#include <cstdint>
#include <string>

#include "app/Bridge.h"
#include "sdk/commands/PelmarInternalLayer.h"
#include "sdk/commands/SdkRequestHandler.h"

class CGameEnvironment;

class CSDKIdler : public CBridgeCommandIdler {
public:
    static constexpr int32_t KPassIntervalMs = 1000;

    explicit CSDKIdler(CGameEnvironment& aEnvironment);
    ~CSDKIdler() override;

    Tptr Name() const override { return Tptr("CSDKIdler"); }
    void DoCancel() override {}
    void Suspend() override {}
    void Resume() override {}
    void RunL() override;

    void QueueHostCommand(const char* aText, NavigatorCommandReply* aReply, int32_t aValue) override;
    void DeliverHostCommand() override;

    // One look at the folder now (what RunL does after re-arming): the
    // number of requests answered.
    int32_t ScanFolder();
    // What a marker name tells: false when it names no request for the
    // navigator (wrong form, other receiver, numbers not plain decimal).
    struct TMarker {
        std::string iSender, iReceiver;
        uint32_t iProcess = 0, iSequence = 0;
    };
    static bool ParseMarkerName(const char* aName, TMarker& aOut);

    CSDKRequestHandler& Dispatcher() { return iDispatcher; }
    CPelmarInternalLayer& HostChannel() { return iHostChannel; }
    int32_t PassesSkippedWhileBusy() const { return iSkipped; }

private:
    void Answer(const TMarker& aMarker);

    CGameEnvironment& iEnvironment;
    CSDKRequestHandler iDispatcher;
    CPelmarInternalLayer iHostChannel;
    int32_t iSkipped = 0;
};

// The factory the library installs in the bridge.
CBridgeCommandIdler* NewSdkIdler(CGameEnvironment& aEnvironment);
