// The custom screens of other applications: an application that drives the
// navigator through the external command interface sends service scripts
// (StartCustomUI); CTask_SdkUi (gadget 174) waits for each script, runs it
// in CSdkScriptHost with the restricted tag set (no "sdk", no "d"),
// follows the answers and writes the outcome into the command handler's run
// record, from which the application is answered.
//
// CSDKScriptPullHandler is the active object the task waits with: it ends
// when the record's status word becomes 1 (a script has arrived) or when
// its time-out has passed on the process clock.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/active/Active.h"
#include "screens/preferences/StartScreen.h"
#include "tasks/ProceduralGadget.h"
#include "tasks/script/ScriptManager.h"
#include "sdk/commands/SdkUiRecord.h"

class CSdkScriptHost {
public:
    CSdkScriptHost(CGameEnvironment* aEnvironment, int32_t aResultCode);

    void Begin();
    void End();
    void RegisterText(const std::string& aText, int32_t& aId);
    // 0 the first statement answered at once, 1 its screen is open, 2 an
    // error (ErrorText says which).
    int32_t RunScript(const char* aText, int32_t aLength);
    // The action of the statement whose screen closed; null when there is none.
    const std::string* CollectAction();
    void KeepAnswer() { iLastAnswer = iManager.Answer(); }
    static int32_t IsStop(const std::string* aAction);
    static int32_t IsScriptAction(const std::string& aAction, std::string& aName);
    // "back", "go:" and "push:": 1 when carried out.
    int32_t Navigate(const std::string& aAction);
    int32_t RunTarget(int32_t aTruncate, const std::string& aStatementId, const std::string& aScriptId);
    // What the last statement run gave: 0 answered at once, 1 a screen is open, 2 failed.
    int32_t LastRun() const { return iLastRun; }
    const std::string& ErrorText() const { return iErrorText; }
    const std::string& LastAnswer() const { return iLastAnswer; }
    const std::string& ScriptId() const { return iScriptId; }
    const std::string& StatementId() const { return iStatementId; }
    const std::string& ExpectedId() const { return iExpectedId; }
    CScriptManager& Manager() { return iManager; }

private:
    void TakeIds();
    void SetError(int32_t aCode, const char* aText, const std::string& aDetail);

    CScriptManager iManager;
    TScriptParser iParser;
    CGameEnvironment* iEnvironment;
    std::string iScriptId, iStatementId;
    std::string iLastAnswer;
    std::string iErrorText;
    std::string iExpectedId;
    std::string iAction;
    int32_t iLastRun = 2;
};

class CSDKScriptPullHandler : public COSALActive {
public:
    Tptr Name() const override { return Tptr("CSDKScriptPullHandler"); }
    void DoCancel() override {
        iCancelled = 1;
        iStatus = nullptr;
    }
    void RunL() override;
    bool RunsWhenRestricted() const override { return true; }
    void Start(CGameEnvironment* aEnvironment, int32_t* aStatus);
    void Stop(CGameEnvironment* aEnvironment);

    int32_t iTimeOut = TSdkUiRunRecord::KDefaultTimeOut;  // seconds
    int32_t iTimedOut = 1;
    int32_t iCancelled = 0;
    int64_t iStartTime = 0;

private:
    int32_t* iStatus = nullptr;
};

class CTask_SdkUi : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 174;
    enum : int32_t { KStepWait = 0x80000, KStepTimedOut = 0x80001, KStepRun = 0x80002, KStepStatement = 0x80003 };
    static constexpr int32_t KWaitScreen = 124;
    static constexpr int32_t KStrCommErrorCancel = 1210;
    static constexpr int32_t KStrContinue = 6;
    static constexpr int32_t KMaxAnsweredAtOnce = 64;

    explicit CTask_SdkUi(CGameEnvironment* aEnvironment);
    ~CTask_SdkUi() override;
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TSdkUiRunRecord); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;
    void Close() override;

    CSdkScriptHost& Host() { return iHost; }
    CSDKScriptPullHandler& PullHandler() { return iPull; }

private:
    void StatementDone();
    void StoreResult();

    CSdkScriptHost iHost;
    CSDKScriptPullHandler iPull;
    TParamsOSALActiveViewer iWait;
    TSdkUiRunRecord* iRecord = nullptr;
    int32_t iTextId = -1;
};
