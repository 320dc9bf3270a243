/*
 * Fetches a service script by name, parses it and runs its statements one after another until an
 * action or an error ends the browser. Each stage opens a child under a step code, and ChildResult
 * picks the next stage from that code: request, then perhaps a resource pack, then statements. A
 * finished statement leaves an action text, which ExecuteAction turns into another statement, a
 * new request or the end. iManager owns the parsed scripts and the statement history, so the
 * current script is looked up there and not kept here.
 */
#include "tasks/script/MicroBrowser.h"

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "foundation/text/CharClass.h"
#include "services/xmsg/XMsgReply.h"
#include "tasks/script/ScriptCodes.h"

namespace {

// The first three are gadget numbers and must match those the screens register under; 167 is
// CDownloadGadget::KGadgetNumber. The rest are text numbers.
enum : int32_t {
    KRequestTask = 136,
    KQueryScreen = 24,
    KDownloadScreen = 167,
    KStrOk = 3,
    KStrContinue = 6,
    KStrCancel = 8,
    KStrBusyConnecting = 1201,
    KStrBusyDownloading = 1202,
    KStrCommErrorCancel = 1210,
    KStrCommErrorConnFailed = 1218,
    KStrServicesTitle = 2142,
    KStrMBErrorCaption = 2143,
    KStrMBErrorMessage = 2144,
};
constexpr int32_t KCacheFolderKind = 14;
constexpr int32_t KFlashImage = 496;
constexpr int32_t KFlashKind = 25;


}  // namespace

// The manager is given KStepStatement so that the results of screens it opens come back to
// ChildResult under that code.
CTask_MicroBrowser::CTask_MicroBrowser(CGameEnvironment* aEnvironment)
    : CProceduralGadget(aEnvironment), iManager(aEnvironment, KStepStatement) {
    iClassName = "CTask_MicroBrowser";
    iParser.iHost = &iManager;
    iParser.iRestricted = 0;
}

// The name passed in counts only for ENamed. A kind not listed gets one of the two initial scripts
// by a setting, and missing settings give "SInitialLess".
std::string CTask_MicroBrowser::ScriptNameFor(int32_t aEntryKind, const std::string& aName) {
    switch (aEntryKind) {
        case TParamsMicroBrowser::EInitCMapD: return "SInitCMapD";
        case TParamsMicroBrowser::EInitNUpd: return "SInitNUpd";
        case TParamsMicroBrowser::EInitVD: return "SInitVD";
        case TParamsMicroBrowser::EInitPD: return "SInitPD";
        case TParamsMicroBrowser::EGetData: return "SEEGetData";
        case TParamsMicroBrowser::EStartTrafficPull: return "SStartTrafficPull";
        case TParamsMicroBrowser::ENamed: return aName;
        default: break;
    }
    CGameSettings* settings = GetSettings();
    return settings && (*settings)[KWordMoreServices] != 0 ? "SInitialMore" : "SInitialLess";
}

void CTask_MicroBrowser::Start(void* aParameters) {
    BeginRun(aParameters);
    iAnsweredAtOnce = 0;
    iRecord = static_cast<TParamsMicroBrowser*>(aParameters);
    if (iRecord) {
        // The result starts as 1 and turns to 0 when the user goes back from the first statement,
        // so the opener can tell that exit from the others.
        iRecord->iResult = 1;
        iRecord->iPointer = 0;
    }
    const int32_t kind = iRecord ? iRecord->iEntryKind : 0;
    // The record is read only for ENamed; a null record gives kind 0 and never reaches iName
    // unless that kind is ENamed.
    iRequestedName = ScriptNameFor(kind, kind == TParamsMicroBrowser::ENamed ? iRecord->iName.CStr() : "");
    Step(KStepRequest);
}

void CTask_MicroBrowser::Step(int32_t aCode) {
    if (aCode == KStepRequest) {
        SendRequest();
        return;
    }
    // KStepRequest is the one step that can be entered from here, so another code ends the
    // browser.
    EndBrowser();
}

void CTask_MicroBrowser::Reset() {
    iScriptId.clear();
    iStatementId.clear();
    iManager.Reset(1);
}

void CTask_MicroBrowser::Close() {
    // A second call does nothing, so the cached files are deleted once per run.
    if (!IsRunning()) return;
    // What the pages brought to show goes with them.
    Tbuf<512> pattern;
    CFileManager::GetDirectoryPath(KCacheFolderKind, &pattern);
    // The wildcard is added to the cache folder's path so that its files match whatever their
    // names.
    pattern.Append(Tptr("*"));
    CFileManager::DeleteMatchingFiles(pattern);
    CProceduralGadget::Close();
}

// ---- the request ------------------------------------------------------------------------------------------

void CTask_MicroBrowser::SendRequest() {
    iRequestRecord.iRequest = &iRequest;
    iRequestRecord.Set(0, GetText(KStrServicesTitle), KStrBusyConnecting, 0);
    CGameEnvironment* environment = Environment();
    CEnvironmentOnline* online = environment ? environment->Online() : nullptr;
    if (online) {
        // The secure flag and URL kind are set for each request, so a plain script asked for after
        // a secure one does not stay secure.
        iCore.iSecure = iRequestKind == KRequestSecureScript ? 1 : 0;
        iCore.SetUrlKind(iCore.iSecure ? CRequest::EUrlSecureScript : CRequest::EUrlUnknown);
        iCore.SetupDynamicDownload(*online, &online->Connection(), Tptr(iRequestedName.c_str()));
    }
    OpenStep(KRequestTask, &iRequestRecord, KStepRequest);
}

// Returns the script to run, which the manager then owns, or null. On null, iErrorShown tells
// ChildResult whether a dialog is up that will decide what follows, or whether the browser should
// end now.
CScript* CTask_MicroBrowser::ParseReply() {
    iErrorShown = 0;
    if (iRequestedName.empty()) return nullptr;
    auto* reply = dynamic_cast<CXMsgReply*>(iRequestRecord.iReply);
    // A usable reply has at least two arguments: the script text and the check number computed
    // over it.
    if (!reply || reply->GetArgumentCount() < 2) {
        iErrorShown = 1;
        ShowErrorDialog(EErrorDialog::EReply);
        return nullptr;
    }
    const Tptr text = reply->GetArgument(0)->String();
    // Only the low 16 bits are compared, so a check sent as -1 matches a computed 65535.
    const int32_t check = reply->GetArgument(1)->GetInt();
    // A reply longer than any service page is refused before it is read.
    if (text.ByteLength() > KScriptMaxTextBytes ||
        ScriptReplyCheck(text.Ptr(), text.ByteLength()) != uint16_t(check & 0xFFFF)) {
        iErrorShown = 1;
        ShowErrorDialog(EErrorDialog::EReply);
        return nullptr;
    }
    // The parser works on this copy instead of the reply's own text. The zero added behind it is
    // not part of the length handed over.
    iReplyCopy.assign(reinterpret_cast<const char*>(text.Ptr()), size_t(text.ByteLength()));
    iReplyCopy.push_back(0);
    TScriptList elements;
    TScriptError error;
    if (!ParseScriptText(iParser, iReplyCopy.data(), text.ByteLength(), elements, error)) {
        // This shows a passing message and no dialog, so iErrorShown stays 0 and the caller ends
        // the browser.
        ShowScriptError(error);
        return nullptr;
    }
    // When the requested name begins with the default initial script's name, the reply's scripts
    // are accepted whatever their ids.
    const bool anyIsCandidate = CScriptManager::HasPrefix(iRequestedName, ScriptNameFor(0, "").c_str());
    std::unique_ptr<CScript> candidate;
    for (auto& element : elements) {
        auto* parsed = dynamic_cast<CScript*>(element.get());
        if (!parsed) continue;  // only scripts stand at the top of a reply
        // Ownership moves from the list to the script pointer below. Elements that are not scripts
        // stay in the list and are freed with it.
        element.release();
        std::unique_ptr<CScript> script(parsed);
        // The script's id must be a prefix of the requested name: a request for "News_2" accepts a
        // script with the id "News".
        if (anyIsCandidate || CScriptManager::HasPrefix(iRequestedName, script->iId.c_str())) {
            candidate = std::move(script);  // the last candidate wins; the earlier ones go
        } else {
            // Scripts that do not match are still kept, so later actions can refer to them by id.
            iManager.AddScript(std::move(script), 1);
        }
    }
    if (!candidate) return nullptr;
    // Taken before the move on the next line, which leaves candidate empty.
    CScript* result = candidate.get();
    iManager.AddScript(std::move(candidate), 1);
    return result;
}

// Fills the record for the download gadget, whose result arrives in ChildResult as KStepPack. The
// size is in KiB.
void CTask_MicroBrowser::DownloadPack(const std::string& aName, int32_t aSize) {
    iPackName = aName;
    iDownloadTitle = GetText(KStrServicesTitle);
    iDownload.Reset();
    iDownload.iSize = aSize;
    iDownload.iFlag = 0;
    CGameEnvironment* environment = Environment();
    CEnvironmentOnline* online = environment ? environment->Online() : nullptr;
    iDownload.iIdentity = online ? online->Identity() : nullptr;
    // Service 5 lies outside the content services 7 to 11, so the download gadget builds a plain
    // data download from the id, group and argument.
    iDownload.iServiceNumber = 5;
    iDownload.iServiceCommand = "dd";
    // This group makes the download gadget store the file in the script resource folder as the
    // pack's name plus ".chk".
    iDownload.iContentGroup = "SCommonRes";
    iDownload.iContentKind = "rda";
    iDownload.iContentId = aName;
    iDownload.iArgument.clear();
    iDownload.iTitle = iDownloadTitle;
    // Must stay empty, since the download gadget refuses a record with this text set.
    iDownload.iFurtherText.clear();
    iDownload.iErrorText = KStrCommErrorConnFailed;
    iDownload.iBusyText = KStrBusyDownloading;
    // RunTarget skips its resource check while the status is EStatusOther, so a new pack download
    // must not start with that value left over.
    iDownload.iStatus = TParamsDownloadGadget::EStatusStart;
    OpenStep(KDownloadScreen, &iDownload, KStepPack);
}

// ---- running the statements ---------------------------------------------------------------------------------

void CTask_MicroBrowser::RunFirstStatement() {
    CScript* script = iManager.CurrentScript();
    if (!script) {
        EndBrowser();
        return;
    }
    const std::string* first = script->FirstStatementId();
    // A script without a first statement passes an empty id, which leaves the decision to
    // RunStatement.
    RunTarget(1, first ? *first : std::string(), std::string());
}

// Runs a statement and acts on the manager's answer: 0 is answered already, 1 waits for a screen,
// 2 is an error, and another value ends the browser. aTruncate is 1 for "go:" and "back" and 0 for
// "push:".
void CTask_MicroBrowser::RunTarget(int32_t aTruncate, const std::string& aStatementId,
                                   const std::string& aScriptId) {
    // After a download that found no room, the script goes on without its pack, so missing
    // resources are not an error then.
    if (iDownload.iStatus != TParamsDownloadGadget::EStatusOther && !iManager.EnsureResources()) {
        ShowErrorDialog(EErrorDialog::EStatement);
        return;
    }
    switch (iManager.RunStatement(aTruncate, aStatementId, aScriptId)) {
        case 0:
            iScriptId = iManager.CurrentScriptId();
            iStatementId = iManager.CurrentStatementId();
            // An answer without a screen calls ChildResult from here, which may come back to
            // RunTarget. A script whose statements keep jumping to each other would recurse
            // without end, so the count stops it.
            if (++iAnsweredAtOnce > KMaxAnsweredAtOnce) {
                std::string ignored;
                // The pending answer is collected and dropped, so that it is not acted on after
                // the dialog.
                iManager.CollectAnswer(ignored);
                iAnsweredAtOnce = 0;
                ShowErrorDialog(EErrorDialog::EStatement);
                return;
            }
            ChildResult(KStepStatement);  // answered without a screen
            return;
        case 1:
            // A screen breaks the nested calls, so counting starts afresh.
            iAnsweredAtOnce = 0;
            iScriptId = iManager.CurrentScriptId();
            iStatementId = iManager.CurrentStatementId();
            return;
        case 2: ShowErrorDialog(EErrorDialog::EStatement); return;
        default: EndBrowser(); return;
    }
}

void CTask_MicroBrowser::StatementDone() {
    iScriptId.clear();
    iStatementId.clear();
    std::string action;
    // Only a return of 1 means an action was collected. Otherwise the user gets the statement
    // error dialog.
    if (iManager.IsRunning() && iManager.CollectAnswer(action) == 1) {
        ExecuteAction(action);
        return;
    }
    ShowErrorDialog(EErrorDialog::EStatement);
}

// Whole words are tested first, then prefixes. Returning without opening a step lets the browser
// end.
void CTask_MicroBrowser::ExecuteAction(const std::string& aAction) {
    if (aAction.empty() || CScriptManager::SameText(aAction, "stop")) return;  // ends at the next frame
    std::string script, statement;
    if (CScriptManager::SameText(aAction, "back")) {
        // A history of one holds just the statement on show, so there is nothing to go back to.
        if (iManager.HistoryCount() <= 1) {
            if (iRecord) iRecord->iResult = 0;
            return;
        }
        iManager.PreviousStatement(script, statement);
        RunTarget(1, statement, script);
        return;
    }
    if (CScriptManager::HasPrefix(aAction, "go:")) {
        // Cuts off the three characters of "go:" and splits the rest into script and statement
        // ids.
        CScriptManager::SplitTarget(aAction.substr(3), script, statement);
        RunTarget(1, statement, script);
        return;
    }
    if (CScriptManager::HasPrefix(aAction, "push:")) {
        CScriptManager::SplitTarget(aAction.substr(5), script, statement);
        RunTarget(0, statement, script);
        return;
    }
    const bool secure = CScriptManager::HasPrefix(aAction, "sscript:");
    if (secure || CScriptManager::HasPrefix(aAction, "script:")) {
        // "sscript:" has 8 characters and "script:" has 7, so "script:News" asks for "News".
        // Substitute runs on the rest before it becomes the requested name.
        iRequestedName = iManager.Substitute(aAction.substr(secure ? 8 : 7));
        iRequestKind = secure ? KRequestSecureScript : KRequestScript;
        Step(KStepRequest);
        return;
    }
    if (CGameEnvironment* environment = Environment()) {
        environment->ShowFlashMessage(Tptr("Invalid MicroBrowser Script action!"), 6000, KFlashImage, KFlashKind);
    }
    EndBrowser();
}

// ---- what the children left ---------------------------------------------------------------------------------

void CTask_MicroBrowser::ChildResult(int32_t aCode) {
    // A result that arrives after Close must not open another step.
    if (!IsRunning()) return;
    switch (aCode) {
        case KStepRequest: {
            const int32_t status = iRequestRecord.iStatus;
            // This status is the one on which the reply is read; the others are sorted out below.
            if (status == KRequestStatusRunning) {
                CScript* script = ParseReply();
                if (!script) {
                    if (iErrorShown) iErrorShown = 0;  // the dialog is up
                    else EndBrowser();
                    return;
                }
                // The script is already with the manager, so its first statement can wait until
                // the pack step has ended.
                if (iManager.Resources().IsPackMissing(script->iPackName)) {
                    DownloadPack(script->iPackName, script->iContentSize);
                    return;
                }
                RunFirstStatement();
                return;
            }
            if (status == 5 || status == 6 || status == 8 || status == 12) {
                Close();
                return;
            }
            // After another failed request the script already loaded starts again from its first
            // statement. With none loaded there is nothing to show.
            if (iManager.CurrentScript()) RunFirstStatement();
            else Close();
            return;
        }
        case KStepStatement: StatementDone(); return;
        case KStepPack:
            switch (iDownload.iStatus) {
                case TParamsDownloadGadget::EStatusOther:
                    // With no room for the pack the script still runs: iStartAt is set first, then
                    // the case shares the path of a completed download.
                    if (CScript* script = iManager.CurrentScript()) script->iStartAt = 1;
                    [[fallthrough]];
                case TParamsDownloadGadget::EStatusCompleted:
                    if (iManager.CurrentScript()) RunFirstStatement();
                    else EndBrowser();
                    return;
                case TParamsDownloadGadget::EStatusCancelled:
                    ShowFlashMessage(GetText(KStrCommErrorCancel), 1500);
                    Close();
                    return;
                default: ShowErrorDialog(EErrorDialog::EReply); return;
            }
        case KStepError:
            // Restarting is offered only by the dialog with two buttons. The reply error dialog
            // has no negative button, so its Continue ends the browser.
            if (iQuery.iAnswerAffirmative && !iQuery.iAnswerCancelled && iQuery.HasNegative()) {
                if (iManager.CurrentScript()) {
                    RunFirstStatement();
                    return;
                }
            }
            EndBrowser();
            return;
        default: EndBrowser(); return;
    }
}

void CTask_MicroBrowser::ShowErrorDialog(EErrorDialog aVariant) {
    // The record is reused, so it is reset to keep an earlier dialog's answer from being read as
    // this one's.
    iQuery = TParamsQueryGadget();
    if (aVariant == EErrorDialog::EReply) {
        iQuery.Set(TParamsQueryGadget::KError, KStrMBErrorCaption, -1, nullptr, nullptr);
        // A bad reply leaves nothing to retry, so this variant has a single button.
        iQuery.iAffirmativeText = KStrContinue;
        iQuery.iNegativeText = -1;
    } else {
        iQuery.Set(TParamsQueryGadget::KError, KStrMBErrorMessage, KStrMBErrorCaption, nullptr, nullptr);
        // OK restarts the current script through KStepError, and Cancel ends the browser.
        iQuery.iAffirmativeText = KStrOk;
        iQuery.iNegativeText = KStrCancel;
    }
    iQuery.iThirdText = -1;
    // Through the manager's opener, but with the dialog's own step code.
    OpenStep(KQueryScreen, &iQuery, KStepError);
}

// The message needs no answer and opens no step, so the caller has to end the browser itself.
void CTask_MicroBrowser::ShowScriptError(const TScriptError& aError) {
    if (CGameEnvironment* environment = Environment()) {
        environment->ShowFlashMessage(Tptr(aError.Describe().c_str()), 3000, KFlashImage, KFlashKind);
    }
}
