#include "tasks/script/SdkScreen.h"

#include <cstdlib>
#include <cstring>

#include "app/GameEnvironment.h"
#include "foundation/text/CharClass.h"
#include "ui/framework/GadgetController.h"

namespace {
constexpr int32_t KBackToOpener = -916274;
}  // namespace

// ---- the screen ------------------------------------------------------------------------------------------

CSdkGadget::CSdkGadget(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment), iSdk(aEnvironment) {
    iClassName = "CSdkGadget";
}

void CSdkGadget::Start(void* aParameters) {
    BeginRun(aParameters);
    iRecord = static_cast<TParamsSdkGadget*>(aParameters);
    Step(KStepRun);
}

void CSdkGadget::Step(int32_t aCode) {
    if (aCode != KStepRun) return;
    iDeferredFlag = 0;
    if (!iRecord) return;
    const char* command = iRecord->iCommand;
    if (iRecord->iRunAfterClose) {
        iDeferred = command ? command : "";
        iDeferredFlag = 1;
        return;
    }
    if (!command || !*command) return;
    const char* reply = nullptr;
    const int32_t result = iSdk.Run(command, reply);
    iRecord->iResult = uint8_t(result & 0xFF);
    std::strncpy(iRecord->iReply, reply ? reply : "", TParamsSdkGadget::KReplySize - 1);
    iRecord->iReply[TParamsSdkGadget::KReplySize - 1] = 0;
}

void CSdkGadget::Close() {
    if (!IsRunning()) return;
    CProceduralGadget::Close();
    if (!iDeferredFlag || !iController) return;
    // The deferred command runs on a second opening of this screen, whose
    // close sends Back to the screen below.
    iDeferredFlag = 0;
    iOwn.Clear();
    iOwn.iCommand = iDeferred.c_str();
    iController->PushGadget(KGadgetNumber, &iOwn, KBackToOpener, 0);
}
