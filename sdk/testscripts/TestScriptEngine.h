// CTestScriptEngine: one test run. A run starts with a text-script file
// and keeps a stack of scripts (a script can call a sub-script and continue
// after it); the environment asks for one step of the top script before
// every user-interface frame and deletes the engine when the run is over.
//
// Scripts share the defines: named text values, names compared without
// regard to case ("$name" names the same define), held in an area of 8192
// bytes. The engine fills some with facts about the system (LOGFILE,
// BUILDNR, WIDTH, HEIGHT, SMARTPHONE, ...).
//
// What the run does is written to the report "replay.html" (HTML pieces,
// no opening tag), which always ends with "\r\n<HR><H1>END/ABORT</H1></HTML>"
// however the run ends. The screen and input services the scripts use
// (keys, touches, screenshots, screen comparison, captured texts, the local
// runner of external-interface commands) are operations of the engine too
// (ScriptServices.cpp).
#pragma once
#include <cstdint>
#include <string>

#include "app/environment/Services.h"
#include "foundation/files/GameFile.h"
#include "sdk/testscripts/TestScript.h"

class CGameEnvironment;
class CGadgetController;
class MShowBitmapInfo;

class CLuaLibrary;

class CTestScriptEngine : public MTestScriptEngine {
public:
    static constexpr int32_t KDefinesBytes = 8192;
    static constexpr int32_t KPoolSize = 8;
    static constexpr int32_t KNameStoreStep = 1024;
    static constexpr int32_t KRenderTextMax = 2048;
    static constexpr int32_t KTrafficIconsMax = 512;
    static constexpr int32_t KReplyMax = 1023;
    static constexpr const char* KReportEnd = "\r\n<HR><H1>END/ABORT</H1></HTML>";

    // The record of one external-interface command a script runs.
    struct TExternalCommand {
        std::string iCommand;
        std::string iReply;  // at most 1023 bytes of it
        int32_t iStatus = -1;
    };

    explicit CTestScriptEngine(CGameEnvironment& aEnvironment);
    ~CTestScriptEngine() override;

    // ---- the run
    // Starts the run with the text-script file at aPath: non-zero when its
    // first script started.
    virtual int32_t Start(const Tdes& aPath);
    virtual int32_t StepRun();  // 1 while the run goes on, 0 when it is over
    virtual void End();
    int32_t CurrentUsesScaledCoordinates();
    CTestScript* Current() const { return iCurrent; }
    CGameEnvironment& Environment() { return iEnvironment; }
    int64_t RunStartMs() const { return iRunStart; }
    void SetSyncWithSystem(int32_t aFlag) { iSync = aFlag; }

    // MTestScriptEngine (the environment's view)
    int32_t Step() override { return StepRun(); }
    void EndRun() override { End(); }
    int32_t IsFinished() override { return iOver; }
    int32_t IsHalted() override { return 0; }
    int32_t AppendText(const char* aText) override { return StoreName(aText); }
    void AppendEntry(const char* aName, const char* aData, const char* aValue) override;
    const char* TextAt(int32_t* aPosition) override;
    void ClearText() override { ClearNameStore(); }
    void DefineNumber(const char* aName, int32_t aValue) override;
    int32_t IsWaiting() override;

    // ---- scripts
    CTestScript* TakePooledScript(int32_t aTag);
    void ReleaseScript(CTestScript*& aScript);  // into the pool, or deleted when it is full
    int32_t PooledCount() const;

    // ---- defines
    // aValue null: the text after the name on the same line. The value
    // loses leading and trailing blanks and ends before a control character.
    void Define(const char* aName, const char* aValue);
    void Undefine(const char* aName);
    // 1 when defined; with aReport a line about it goes to the report.
    int32_t FindDefine(const char* aName, int32_t aReport);
    std::string LookupDefine(const char* aName, int32_t aReport);
    void InitDefines();
    int32_t DefineCount() const { return iDefineCount; }
    int32_t DefinesUsed() const { return iDefinesUsed; }

    // ---- the report
    void WriteReport(const char* aText);
    void WriteReport(const std::string& aText) { WriteReport(aText.c_str()); }
    void OpenReport();
    void CloseReport();
    void FlushReport();
    void WriteDefinesTable();
    int32_t IsReportOpen() const { return iReport.IsOpen(); }
    // 0 none, 1 after every statement, 2 when the home command runs.
    int32_t FlushMode() const { return iFlushMode; }
    void SetFlushMode(int32_t aMode) { iFlushMode = aMode; }
    int32_t CaptureOnScreenshot() const { return iCaptureOnScreenshot; }
    void SetCaptureOnScreenshot(int32_t aOn) { iCaptureOnScreenshot = aOn; }

    // ---- the input file (READFILE / READ)
    void OpenInputFile(const char* aName);
    int32_t IsInputOpen() const { return iInput.IsOpen(); }
    int32_t ReadInputLine(char* aBuffer, int32_t aCapacity);  // the length, or -1

    // ---- the name store (names of hotspots while a run is active)
    int32_t StoreName(const char* aText);
    int32_t StoreNamePair(const char* aName, char aSeparator, const char* aText);
    const char* NameAt(int32_t aOffset) const;
    void ClearNameStore();

    // ---- screen and input services (ScriptServices.cpp)
    void SendKey(int32_t aCode);
    void SetInputMode(int32_t aMode);
    int32_t InputMode() const { return iInputMode; }
    int32_t PointerEvent(int32_t aKind, int32_t aX, int32_t aY);  // 0 when dropped
    int32_t SaveScreenshot(const Tdes& aPath);
    void CompareScreen(const char* aImage);
    void CaptureRenderedText();
    void CaptureTrafficIcons();
    void DefineFrameRate();
    void DefineMapRenderRate();
    void DefineStatistics();
    void ResetEnvironmentState();
    void SuppressTips();
    void AllowTips();
    void RunExternalCommand(TExternalCommand& aCommand);
    CGadgetController* GadgetController();
    void SetShowBitmapInfo(MShowBitmapInfo* aInfo);
    void ClearShowBitmapInfo(MShowBitmapInfo* aInfo);

    // ---- the Lua script library, made at the first Lua script of a run
    // and destroyed when the run ends (the library object first, then the
    // properties object): null when it cannot be made.
    CLuaLibrary* LuaLibrary();
    CBase* LuaProperties();
    void UnloadLuaLibrary();
    // The limit on a run's Lua or shell script, in seconds of the run's
    // clock (the define LUATIMELIMIT, else 600).
    int32_t ScriptTimeLimitSeconds();

private:
    // The define's name and value in the area, or -1.
    int32_t FindOffset(const char* aName, int32_t aLength) const;
    void RemoveAt(int32_t aOffset);
    void AppendCapture(const char* aDefine, const std::string& aText, int32_t aMax);
    static void RenderTextHook(void* aData, const Tdes& aText);

    CGameEnvironment& iEnvironment;
    CTestScript* iCurrent = nullptr;
    CTestScript* iPool[KPoolSize] = {};
    int32_t iSync = 1;
    char iDefines[KDefinesBytes] = {};
    int32_t iDefinesUsed = 0;
    int32_t iDefineCount = 0;
    RGameFile iInput;
    RGameFile iReport;
    int32_t iReportBytes = 0;
    int32_t iFlushMode = 0;
    int32_t iCaptureOnScreenshot = 0;
    int64_t iRunStart = 0;
    int32_t iInputMode = 0;
    char* iNames = nullptr;
    int32_t iNamesCapacity = 0;
    int32_t iNamesUsed = 0;
    int32_t iOver = 0;
    CLuaLibrary* iLuaLibrary = nullptr;
    CBase* iLuaProperties = nullptr;
    std::string iCapture;  // the define a capture hook adds to
    int32_t iCaptureMax = 0;
};

// The engine the start screen starts a run with (the library installs it):
// started with the script at aPath, or null when it could not start.
MTestScriptEngine* NewTestScriptEngine(CGameEnvironment& aEnvironment, const Tdes& aPath);
