// CTask_MicroBrowser (gadget 162): the task flow that runs the pages of the
// online services. It asks the services for a script by name (through the
// server request task), checks and parses the reply, fetches the script's
// resource pack when it is missing, and runs the statements one after
// another, carrying out the action each answer yields: "go:" or "push:" a
// statement, "back", "stop", or "script:" / "sscript:" another script.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/text/Tdes.h"
#include "screens/mapbrowse/records/MicroBrowserRecord.h"
#include "services/request/Request.h"
#include "tasks/HandleRequestTask.h"
#include "tasks/OnlineRequests.h"
#include "tasks/ProceduralGadget.h"
#include "tasks/script/ScriptManager.h"

// The opener's record. The main menu hands the same four fields as three
// words and a text of its own (its menu records), so the layout is theirs:
// three 32-bit words, then the name.
class CTask_MicroBrowser : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 162;
    enum : int32_t { KStepRequest = 0x80000, KStepStatement = 0x80001, KStepPack = 0x80002, KStepError = 0x80003 };
    enum : int32_t { KRequestScript = 2, KRequestSecureScript = 3 };
    enum class EErrorDialog { EReply, EStatement };
    static constexpr int32_t KWordMoreServices = 686;
    // Statements answered one after another without a screen: a script that
    // keeps going to such statements is stopped after this many.
    static constexpr int32_t KMaxAnsweredAtOnce = 64;

    explicit CTask_MicroBrowser(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsMicroBrowser); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;
    void Close() override;
    // A browser current without a child has nothing to show: it ends.
    void Prepare() override { EndBrowser(); }
    void Layout() override { EndBrowser(); }
    void Update() override { EndBrowser(); }
    void Draw() override { EndBrowser(); }
    int32_t HandleCommand(int32_t) override {
        EndBrowser();
        return 0;
    }
    void Reset();

    // What the tests and the statements look at.
    const std::string& RequestedName() const { return iRequestedName; }
    int32_t RequestKind() const { return iRequestKind; }
    CScriptManager& Manager() { return iManager; }
    TParamsTaskHandleRequest& RequestRecord() { return iRequestRecord; }
    TParamsDownloadGadget& DownloadRecord() { return iDownload; }
    TParamsQueryGadget& ErrorRecord() { return iQuery; }
    const std::string& CurrentScriptId() const { return iScriptId; }
    const std::string& CurrentStatementId() const { return iStatementId; }

    // The script name an entry kind asks for.
    std::string ScriptNameFor(int32_t aEntryKind, const std::string& aName);

private:
    void EndBrowser() {
        if (!IsRunning()) return;
        Reset();
        Close();
    }
    void SendRequest();
    CScript* ParseReply();
    void DownloadPack(const std::string& aName, int32_t aSize);
    void RunTarget(int32_t aTruncate, const std::string& aStatementId, const std::string& aScriptId);
    void ExecuteAction(const std::string& aAction);
    void ShowErrorDialog(EErrorDialog aVariant);
    void ShowScriptError(const TScriptError& aError);
    void StatementDone();
    void RunFirstStatement();

    TParamsQueryGadget iQuery;
    CScriptManager iManager;
    TScriptParser iParser;
    std::string iRequestedName;
    std::string iScriptId, iStatementId;
    TParamsTaskHandleRequest iRequestRecord;
    CRequest iCore;
    TOnlineRequest iRequest{iCore};
    std::string iReplyCopy;
    TParamsDownloadGadget iDownload;
    std::string iPackName, iDownloadTitle;
    int32_t iErrorShown = 0;
    int32_t iAnsweredAtOnce = 0;
    int32_t iRequestKind = KRequestScript;
    TParamsMicroBrowser* iRecord = nullptr;
};
