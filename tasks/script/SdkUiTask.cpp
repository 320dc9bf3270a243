#include "tasks/script/SdkUiTask.h"

#include <cstdio>

#include "app/GameEnvironment.h"
#include "foundation/text/CharClass.h"

namespace {
constexpr int32_t KFlashDuration = 3000;
constexpr int32_t KFlashImage = 496;
constexpr int32_t KFlashKind = 25;
constexpr int32_t KHostResultCode = 0x80003;

}  // namespace

// ---- the host -------------------------------------------------------------------------------------------

CSdkScriptHost::CSdkScriptHost(CGameEnvironment* aEnvironment, int32_t aResultCode)
    : iManager(aEnvironment, aResultCode), iEnvironment(aEnvironment) {
    iParser.iHost = &iManager;
    iParser.iRestricted = 1;
}

void CSdkScriptHost::Begin() {
    iLastAnswer.clear();
    iScriptId.clear();
    iStatementId.clear();
    iExpectedId.clear();
    iManager.Reset(1);
}

void CSdkScriptHost::End() {
    iScriptId.clear();
    iStatementId.clear();
    iManager.Reset(1);
}

void CSdkScriptHost::RegisterText(const std::string& aText, int32_t& aId) { aId = iManager.RegisterText(aText); }

void CSdkScriptHost::SetError(int32_t aCode, const char* aText, const std::string& aDetail) {
    char text[256];
    std::snprintf(text, sizeof text, "%d %s %s", int(aCode), aText, aDetail.c_str());
    iErrorText = text;
}

void CSdkScriptHost::TakeIds() {
    iScriptId = iManager.CurrentScriptId();
    iStatementId = iManager.CurrentStatementId();
}

int32_t CSdkScriptHost::RunScript(const char* aText, int32_t aLength) {
    iScriptId.clear();
    iStatementId.clear();
    std::string buffer(aText ? aText : "", aText ? size_t(aLength) : 0);
    buffer.push_back(0);
    TScriptList elements;
    TScriptError error;
    CScript* script = nullptr;
    if (!ParseScriptText(iParser, aText ? buffer.data() : nullptr, aLength, elements, error)) {
        if (iEnvironment) {
            iEnvironment->ShowFlashMessage(Tptr(error.Describe().c_str()), KFlashDuration, KFlashImage, KFlashKind);
        }
    } else {
        for (auto& element : elements) {
            auto* parsed = dynamic_cast<CScript*>(element.get());
            if (!parsed) continue;
            element.release();
            if (!script) script = parsed;
            iManager.AddScript(std::unique_ptr<CScript>(parsed), 1);
        }
    }
    if (!script) {
        SetError(-2, "NULL script buffer, you might want to check your script syntax", "");
        return 2;
    }
    if (!iExpectedId.empty() && !CScriptManager::SameText(iExpectedId, script->iId)) {
        SetError(-3, "The following script ID is wrong: ", iExpectedId);
        return 2;
    }
    if (!iManager.Resources().IsPackMissing(script->iPackName) && iManager.EnsureResources()) {
        const std::string* first = script->FirstStatementId();
        return RunTarget(1, first ? *first : std::string(), std::string());
    }
    SetError(-1, "Missing resource (.chk) file, Resource ID ", script->iPackName);
    return 2;
}

int32_t CSdkScriptHost::RunTarget(int32_t aTruncate, const std::string& aStatementId, const std::string& aScriptId) {
    const int32_t result = iManager.RunStatement(aTruncate, aStatementId, aScriptId);
    iLastRun = result;
    if (result == 2) return 2;
    if (result == 0 || result == 1) {
        TakeIds();
        return result;
    }
    return 0;
}

const std::string* CSdkScriptHost::CollectAction() {
    if (!iManager.IsRunning() || iManager.CollectAnswer(iAction) != 1) return nullptr;
    std::string name;
    if (IsScriptAction(iAction, name)) iExpectedId = name;
    return &iAction;
}

int32_t CSdkScriptHost::IsStop(const std::string* aAction) {
    return !aAction || aAction->empty() || CScriptManager::SameText(*aAction, "stop") ? 1 : 0;
}

int32_t CSdkScriptHost::IsScriptAction(const std::string& aAction, std::string& aName) {
    if (!CScriptManager::HasPrefix(aAction, "script:")) return 0;
    aName = aAction.substr(7);
    return 1;
}

int32_t CSdkScriptHost::Navigate(const std::string& aAction) {
    std::string script, statement;
    if (CScriptManager::SameText(aAction, "back")) {
        if (iManager.HistoryCount() <= 1 || !iManager.PreviousStatement(script, statement)) return 0;
        return RunTarget(1, statement, script) == 2 ? 0 : 1;
    }
    const bool go = CScriptManager::HasPrefix(aAction, "go:");
    const bool push = !go && CScriptManager::HasPrefix(aAction, "push:");
    if (!go && !push) return 0;
    CScriptManager::SplitTarget(aAction.substr(go ? 3 : 5), script, statement);
    return RunTarget(go ? 1 : 0, statement, script) == 2 ? 0 : 1;
}

// ---- the pull waiter ---------------------------------------------------------------------------------

void CSDKScriptPullHandler::Start(CGameEnvironment* aEnvironment, int32_t* aStatus) {
    iStartTime = TickCountMs();
    iStatus = aStatus;
    iCancelled = 0;
    iTimedOut = 1;
    After(0);
    if (aEnvironment && aEnvironment->GetScheduler() && iScheduler != aEnvironment->GetScheduler()) {
        aEnvironment->GetScheduler()->Add(this);
    }
}

void CSDKScriptPullHandler::Stop(CGameEnvironment* aEnvironment) {
    if (aEnvironment && aEnvironment->GetScheduler() && iScheduler) aEnvironment->GetScheduler()->Remove(this);
    iDueTime = KActiveIdle;
    iStatus = nullptr;
}

void CSDKScriptPullHandler::RunL() {
    if (iCancelled) return;
    if (iStatus && *iStatus == 1) {
        iTimedOut = 0;
        return;
    }
    if (TickCountMs() > iStartTime + int64_t(iTimeOut) * 1000) return;  // timed out: not armed again
    After(0);
}

// ---- the task -------------------------------------------------------------------------------------------

CTask_SdkUi::CTask_SdkUi(CGameEnvironment* aEnvironment)
    : CProceduralGadget(aEnvironment), iHost(aEnvironment, KHostResultCode) {
    iClassName = "CTask_SdkUi";
}

CTask_SdkUi::~CTask_SdkUi() { iPull.Stop(Environment()); }

void CTask_SdkUi::Start(void* aParameters) {
    BeginRun(aParameters);
    iRecord = static_cast<TSdkUiRunRecord*>(aParameters);
    if (!iRecord) {
        CProceduralGadget::Close();
        return;
    }
    iHost.Begin();
    iHost.RegisterText(iRecord->iText.empty() ? std::string(" ") : iRecord->iText, iTextId);
    iPull.iTimeOut = iRecord->iTimeOut;
    if (iRecord->iRunning) {
        // The command handler answers -6 before this happens; nothing is opened.
        iRecord->iError = 1;
        iRecord->iResultText = "~PelmarError:Already Running";
        iRecord = nullptr;
        CProceduralGadget::Close();
        return;
    }
    iRecord->iRunning = 1;
    Step(KStepWait);
}

void CTask_SdkUi::Step(int32_t aCode) {
    if (!iRecord) return;
    switch (aCode) {
        case KStepWait:
            // A script that came with the request counts as arrived.
            iRecord->iStatus = iRecord->iHasScript ? 1 : 0;
            iPull.Start(Environment(), &iRecord->iStatus);
            iWait = TParamsOSALActiveViewer();
            iWait.Set(TParamsQueryGadget::KBusy, iTextId, -1, nullptr, nullptr);
            iWait.iActive = &iPull;
            OpenStep(KWaitScreen, &iWait, KStepWait);
            return;
        case KStepTimedOut:
            iPull.iDueTime = KActiveIdle;
            iWait = TParamsOSALActiveViewer();
            iWait.Set(TParamsQueryGadget::KError, KStrCommErrorCancel, -1, nullptr, nullptr);
            iWait.iAffirmativeText = KStrContinue;
            iWait.iNegativeText = -1;
            OpenStep(KWaitScreen, &iWait, KStepTimedOut);
            return;
        case KStepRun: {
            const int32_t result = iHost.RunScript(iRecord->iScript.c_str(), int32_t(iRecord->iScript.size()));
            if (result == 0) {
                StatementDone();
            } else if (result == 2) {
                iRecord->iError = 1;
                iRecord->iDone = 1;
                iRecord->iResultText = iHost.ErrorText();
                Close();
            }
            return;
        }
        default: return;
    }
}

void CTask_SdkUi::ChildResult(int32_t aCode) {
    if (!iRecord) return;
    switch (aCode) {
        case KStepWait: {
            const int32_t timedOut = iPull.iTimedOut;
            iPull.Stop(Environment());
            iPull.iTimedOut = timedOut;
            Step(timedOut ? KStepTimedOut : KStepRun);
            return;
        }
        case KStepTimedOut: Close(); return;
        case KStepStatement: StatementDone(); return;
        default: return;
    }
}

void CTask_SdkUi::StatementDone() {
    // Statements that answer without a screen are followed at once; a
    // script that keeps going to such statements is ended.
    for (int32_t answered = 0;; ++answered) {
        if (answered > KMaxAnsweredAtOnce) {
            std::string ignored;
            iHost.Manager().CollectAnswer(ignored);
            Close();
            return;
        }
        const std::string* action = iHost.CollectAction();
        iHost.KeepAnswer();
        std::string name;
        if (CSdkScriptHost::IsStop(action)) {
            StoreResult();
            iRecord->iLastStatementId = iRecord->iLastScriptId = "stop";
            iHost.End();
            Close();
            return;
        }
        if (CSdkScriptHost::IsScriptAction(*action, name)) {
            // The dialogue goes on with the application's next script.
            StoreResult();
            iHost.End();
            iRecord->FreeScript();
            Step(KStepWait);
            return;
        }
        const std::string next = *action;
        if (!iHost.Navigate(next)) {
            Close();
            return;
        }
        if (iHost.LastRun() != 0) return;  // its screen is open
    }
}

void CTask_SdkUi::StoreResult() {
    iRecord->iResult = 0;
    iRecord->iError = 0;
    iRecord->iDone = 1;
    iRecord->iResultText = iHost.LastAnswer();
    iRecord->iLastStatementId = iHost.StatementId();
    iRecord->iLastScriptId = iHost.ScriptId();
}

void CTask_SdkUi::Close() {
    if (!IsRunning()) return;
    TSdkUiRunRecord* record = iRecord;
    if (record) {
        record->FreeScript();
        if (!record->iError) {
            if (iPull.iTimedOut) {
                record->iResult = 1;
                record->iError = 1;
                record->iDone = 1;
                record->iResultText.clear();
            } else if (!record->iDone) {
                StoreResult();
            }
        }
    }
    iPull.Stop(Environment());
    iHost.End();
    CProceduralGadget::Close();
    if (record) record->iRunning = 0;
    iRecord = nullptr;
}
