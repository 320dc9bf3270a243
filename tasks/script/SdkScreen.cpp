#include "tasks/script/SdkScreen.h"

#include <cstdlib>
#include <cstring>

#include "app/GameEnvironment.h"
#include "foundation/text/CharClass.h"
#include "ui/framework/GadgetController.h"

namespace {
constexpr int32_t KCustomScreenTask = 174;
constexpr int32_t KBackToOpener = -916274;

bool SameName(const std::string& aA, const std::string& aB) {
    if (aA.size() != aB.size()) return false;
    for (size_t i = 0; i < aA.size(); ++i) {
        if (FoldByte(uint8_t(aA[i])) != FoldByte(uint8_t(aB[i]))) return false;
    }
    return true;
}
}  // namespace

// ---- the dispatcher --------------------------------------------------------------------------------

CSDKRequestHandler::CSDKRequestHandler(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {
    auto start = [](CSDKRequestHandler& aDispatcher, const std::vector<std::string>& aArguments, TReply& aReply) {
        aDispatcher.StartCustomUi(aArguments, aReply);
    };
    AddCommand("StartCustomUI", 3, start);
    AddCommand("StartCustomUIV01", 3, start);
}

TSdkUiRunRecord& CSDKRequestHandler::CustomUiRecord() {
    static TSdkUiRunRecord record;
    return record;
}

void CSDKRequestHandler::AddCommand(const std::string& aName, int32_t aArgumentCount, THandler aHandler) {
    for (TCommand& command : iCommands) {
        if (SameName(command.iName, aName) && command.iArgumentCount == aArgumentCount) {
            command.iHandler = std::move(aHandler);
            return;
        }
    }
    iCommands.push_back({aName, aArgumentCount, std::move(aHandler)});
}

void CSDKRequestHandler::HandleCommand(MPelmarCommunicationLayerInterface& aChannel, MPelmarSession* aSession) {
    MArguments& arguments = aChannel.Arguments();
    const int32_t count = arguments.FieldCount();
    TReply reply;
    const char* name = count > 0 ? arguments.Field(0) : nullptr;
    bool named = false;
    const TCommand* found = nullptr;
    for (const TCommand& command : iCommands) {
        if (!name || !SameName(command.iName, name)) continue;
        named = true;
        if (command.iArgumentCount + 1 == count) found = &command;
    }
    if (found) {
        std::vector<std::string> fields;
        for (int32_t i = 1; i < count; ++i) fields.emplace_back(arguments.Field(i) ? arguments.Field(i) : "");
        found->iHandler(*this, fields, reply);
    }
    if (reply.empty()) reply.push_back(std::to_string(found ? KSdkDone : named ? KSdkBadArguments : KSdkNoSuchCommand));
    aChannel.BeginReply(aSession);
    for (const std::string& field : reply) aChannel.AppendReplyField(field.c_str());
    aChannel.FinishReply();
}

void CSDKRequestHandler::StartCustomUi(const std::vector<std::string>& aArguments, TReply& aReply) {
    TSdkUiRunRecord& record = CustomUiRecord();
    if (record.iRunning) {
        aReply.push_back(std::to_string(KSdkBusy));
        return;
    }
    CGadgetControllerInterface* controller = iEnvironment ? iEnvironment->GetGadgetController() : nullptr;
    auto* stack = dynamic_cast<CGadgetController*>(controller);
    if (!controller || (stack && stack->StackDepth() > 0)) {
        // A screen of the user's is open: the dialogue is not put over it.
        if (iEnvironment) iEnvironment->ShowFlashMessage(Tptr(aArguments[1].c_str()), 3000, 496, 25);
        aReply.push_back(std::to_string(KSdkBusy));
        return;
    }
    record.Reset();
    const int32_t timeOut = std::atoi(aArguments[0].c_str());
    if (timeOut > 0) record.iTimeOut = timeOut;
    record.iText = aArguments[1];
    record.DeliverScript(aArguments[2]);
    controller->PushGadget(KCustomScreenTask, &record, KBackToOpener, 1);
    aReply.push_back(std::to_string(KSdkDone));
}

// ---- the local channel -------------------------------------------------------------------------------------

void CMicroBrowserArguments::Set(const char* aLine) {
    iCount = 0;
    iLine = aLine;
    iCopy = aLine ? aLine : "";
    for (char& c : iCopy) {
        if (c != '|') continue;
        c = 0;
        ++iCount;
    }
}

const char* CMicroBrowserArguments::Field(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= iCount) return nullptr;
    const char* field = iCopy.c_str();
    for (int32_t i = 0; i < aIndex; ++i) field += std::strlen(field) + 1;
    return field;
}

void CMicroBrowserLocalLayer::AppendReplyField(const char* aText) {
    if (iExpectResult) {
        iExpectResult = 0;
        iResult = std::atoi(aText ? aText : "");
        return;
    }
    iReply += aText ? aText : "";
    iReply += '|';
}

int32_t CMicroBrowserSDKController::Run(const char* aLine, const char*& aReply) {
    iLayer.ClearArguments();
    iLayer.CommandArguments().Set(aLine);
    iLayer.ResetResult();
    iDispatcher.HandleCommand(iLayer, &iSession);
    aReply = iLayer.Reply().c_str();
    return iLayer.Result();
}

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
