// The custom screens of other applications: StartCustomUI puts the
// application's script on the custom screen (gadget 174) when no screen of
// the user's is stacked.
#include "app/GameEnvironment.h"
#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"
#include "sdk/commands/SdkRequestHandler.h"
#include "sdk/commands/SdkUiRecord.h"
#include "ui/framework/GadgetController.h"

namespace {
constexpr int32_t KCustomScreenTask = 174;
constexpr int32_t KBackToOpener = -916274;
constexpr int32_t KBusyMessageMs = 1500;
}  // namespace

int32_t CSDKRequestHandler::StartCustomUI() {
    if (!IsNumberArgument(0)) return ReplyResult(KSdkBadArguments);
    TSdkUiRunRecord& record = CustomUiRecord();
    if (record.iRunning) return ReplyResult(KSdkBusy);
    CGadgetControllerInterface* controller = iEnvironment ? iEnvironment->GetGadgetController() : nullptr;
    auto* stack = dynamic_cast<CGadgetController*>(controller);
    if (!controller || (stack && stack->StackDepth() > 0)) {
        // A screen of the user's is open: the dialogue is not put over it.
        if (iEnvironment) iEnvironment->ShowFlashMessage(Tptr(Argument(1)), KBusyMessageMs, 496, 25);
        return ReplyResult(KSdkBusy);
    }
    record.Reset();
    const int32_t timeOut = NumberArgument(0);
    if (timeOut > 0) record.iTimeOut = timeOut;
    record.iText = Argument(1);
    record.DeliverScript(Argument(2));
    // The screen marks the record running while it runs the script.
    OpenSdkScreen(KCustomScreenTask, &record, KBackToOpener);
    return ReplyResult(KSdkDone);
}
