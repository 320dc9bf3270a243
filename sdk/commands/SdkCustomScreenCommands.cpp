// The custom screens of other applications: StartCustomUI puts the
// application's script on the custom screen (gadget 174) when no screen of
// the user's is stacked, SendCallToCustomUI hands it the next script,
// GetResultFromCustomUI collects what the screen answered (once) and
// StopCustomUI closes it. SDKExtension passes a call text to the traffic
// manager.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameEnvironment.h"
#include "device/sound/SoundManager.h"
#include "traffic/store/TrafficManager.h"
#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"
#include "sdk/commands/SdkRequestHandler.h"
#include "sdk/commands/SdkUiRecord.h"
#include "ui/framework/GadgetController.h"

namespace {
constexpr int32_t KCustomScreenTask = 174;
constexpr int32_t KBackToOpener = -916274;
constexpr int32_t KBusyMessageMs = 1500;
constexpr int32_t KBusyPrompt = -110;
// Put in front of every error text that doesn't already begin with it.
constexpr const char* KErrorPrefix = "~PelmarError:";

bool IsBlank(char aChar) { return aChar == ' ' || aChar == '\t'; }

// The result is a view into the caller's text and is valid only as long as that text.
std::string_view Trimmed(std::string_view aText) {
    while (!aText.empty() && IsBlank(aText.front())) aText.remove_prefix(1);
    while (!aText.empty() && IsBlank(aText.back())) aText.remove_suffix(1);
    return aText;
}
}  // namespace

int32_t CSDKRequestHandler::StartCustomUI() {
    if (!IsNumberArgument(0)) return ReplyResult(KSdkBadArguments);
    TSdkUiRunRecord& record = CustomUiRecord();
    if (record.iRunning) return ReplyResult(KSdkBusy);
    CGadgetControllerInterface* controller = iEnvironment ? iEnvironment->GetGadgetController() : nullptr;
    auto* stack = dynamic_cast<CGadgetController*>(controller);
    // Without a controller the answer is busy too. A controller that is not a CGadgetController
    // has no depth to ask for and passes this test.
    if (!controller || (stack && stack->StackDepth() > 0)) {
        // A screen of the user's is open: the dialogue is not put over it.
        if (iEnvironment) {
            iEnvironment->ShowFlashMessage(Tptr(Argument(1)), KBusyMessageMs, 496, 25);
            if (Audio::ISoundPromptPlayer* player = iEnvironment->GetSoundPlayer())
                player->PlayPrompts(KBusyPrompt, 0, 1, 0, 0);
        }
        return ReplyResult(KSdkBusy);
    }
    // Cleared before the new values go in, and all of them are in place before the screen is
    // opened with the record. A time-out of zero or less leaves the value that the record holds
    // after Reset.
    record.Reset();
    const int32_t timeOut = NumberArgument(0);
    if (timeOut > 0) record.iTimeOut = timeOut;
    record.iText = Argument(1);
    record.DeliverScript(Argument(2));
    // The screen marks the record running while it runs the script.
    OpenSdkScreen(KCustomScreenTask, &record, KBackToOpener);
    ReplyResult(KSdkDone);
    // From here on SendCallToCustomUI accepts scripts, until StopCustomUI clears the mark.
    record.iOpened = 1;
    return 1;
}

int32_t CSDKRequestHandler::SendCallToCustomUI() {
    if (!IsNumberArgument(0)) return ReplyResult(KSdkBadArguments);
    TSdkUiRunRecord& record = CustomUiRecord();
    if (!record.iOpened) return ReplyResult(KSdkNoCustomScreen);
    if (record.IsCancelled()) return ReplyResult(KSdkCustomScreenCancelled);
    // A script is refused while the previous one still waits, so it can't overwrite it.
    if (record.IsCallPending()) return ReplyResult(KSdkBusy);
    // The copy is limited to the field the request holds.
    const std::string data(Argument(1));
    const int32_t length = NumberArgument(0);
    // For 12 bytes of data, a length of 5 passes on 5 bytes and a length of 50 all 12. A negative
    // length is caught before the conversion to size_t, which would turn it into a huge number.
    record.DeliverScript(data.substr(0, length < 0 ? 0 : std::min(size_t(length), data.size())));
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::GetResultFromCustomUI() {
    TSdkUiRunRecord& record = CustomUiRecord();
    if (!record.iDone) return ReplyResult(KSdkNoResultYet);
    // Clearing the mark makes the result collectable once; the next call answers KSdkNoResultYet
    // until the mark is set again.
    record.iDone = 0;
    SendResult(KSdkDone);
    if (record.iError) {
        // The leading text matches the number of texts after it: "1" before the error text, "3"
        // before the result and the two ids.
        AppendText("1");
        std::string text = record.IsCancelled() ? std::string("Cancelled") : record.iResultText;
        // "Cancelled" goes out as "~PelmarError:Cancelled", while a text that has the prefix
        // already is not given a second one.
        if (text.compare(0, std::strlen(KErrorPrefix), KErrorPrefix) != 0) text = KErrorPrefix + text;
        AppendText(text.c_str());
    } else {
        AppendText("3");
        AppendText(record.iResultText.c_str());
        AppendText(record.iLastStatementId.c_str());
        AppendText(record.iLastScriptId.c_str());
    }
    return Send();
}

int32_t CSDKRequestHandler::StopCustomUI() {
    // Cleared even without a controller, so later calls to the screen are refused in either case.
    CustomUiRecord().iOpened = 0;
    if (CGadgetControllerInterface* controller = iEnvironment ? iEnvironment->GetGadgetController() : nullptr)
        controller->CloseAll();
    return ReplyResult(KSdkDone);
}

// Splits "Show( a , b)" into the name "Show" and the arguments "a" and "b". Every comma separates,
// even inside quotes or inner brackets. The views point into aText, which must outlive them, and
// aName may be set even when the result is false.
bool ParseCallText(std::string_view aText, std::string_view& aName, std::vector<std::string_view>& aArguments) {
    aArguments.clear();
    const size_t open = aText.find('(');
    if (open == std::string_view::npos || open == 0) return false;
    aName = aText.substr(0, open);
    std::string_view rest = aText.substr(open + 1);
    for (;;) {
        const size_t comma = rest.find(',');
        if (comma != std::string_view::npos) {
            aArguments.push_back(Trimmed(rest.substr(0, comma)));
            rest = rest.substr(comma + 1);
            continue;
        }
        // The bracket must be the very last character; "f(a) " with a blank behind it is refused.
        if (rest.empty() || rest.back() != ')') {
            aArguments.clear();
            return false;
        }
        aArguments.push_back(Trimmed(rest.substr(0, rest.size() - 1)));
        break;
    }
    // "f()" yields one empty piece and means no arguments, whereas "f(,)" keeps its two empty
    // ones.
    if (aArguments.size() == 1 && aArguments[0].empty()) aArguments.clear();
    return true;
}

int32_t CSDKRequestHandler::SDKExtension() {
    const char* extension = Argument(0);
    if (!*extension) return ReplyResult(KSdkBadArguments);
    if (!SameCommandName(extension, "TRAFFIC")) return 0;  // declined
    CTrafficManager* traffic = iEnvironment ? iEnvironment->GetTrafficManager() : nullptr;
    if (!traffic) return 0;
    std::string_view name;
    std::vector<std::string_view> arguments;
    int32_t ran = 0;
    const int32_t status = 1;
    // The traffic manager's commands are known by name; their arguments
    // are not read.
    if (ParseCallText(Argument(1), name, arguments))
        ran = traffic->HandleCommand(std::string(name).c_str());
    // A text that can't be parsed never reaches the traffic manager; ran is then still 0 and gives
    // the same code as a command it didn't run.
    SendResult(ran ? KSdkDone : KSdkBadArguments);
    AppendNumber(status);
    return Send();
}
