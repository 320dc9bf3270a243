// CSdkGadget (gadget 166): the invisible screen through which a service
// script runs one command of the external command interface. It hands the
// command line to its local runner, which feeds a dispatcher of its own
// and keeps the reply. Opened with an empty command it only closes at its first update,
// so that statements without a screen of their own are answered the usual
// way. With the run-after-close flag the command runs only once the screen
// has closed, on a second instance opened with -916274, whose close then
// sends Back to the opener (the micro browser ends).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "tasks/ProceduralGadget.h"
#include "tasks/script/ScriptRecords.h"
#include "sdk/commands/MicroBrowserSdk.h"

class CSdkGadget : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 166;
    static constexpr int32_t KStepRun = 0x80200;

    explicit CSdkGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsSdkGadget); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t) override {}
    void Update() override { Close(); }  // closes at its first update
    void Close() override;

    CMicroBrowserSDKController& Controller() { return iSdk; }

private:
    CMicroBrowserSDKController iSdk;
    TParamsSdkGadget* iRecord = nullptr;
    TParamsSdkGadget iOwn;
    std::string iDeferred;
    int32_t iDeferredFlag = 0;
};
