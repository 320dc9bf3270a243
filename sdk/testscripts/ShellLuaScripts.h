// The two other kinds of sub-script a text script can call (SHEX and
// SHELLEXECUTE, LUA):
//
// CShellTestScript runs one program of the script folder ("script" in the
// data folder), named by a plain file name: no path, no "..", no shell that
// would read its arguments as commands. It is started without waiting and
// looked at every frame, so drawing and the clock go on while it runs;
// SHEX holds drawing back only while the program runs. A program still
// running when the run's limit is reached, or when the run ends, is killed.
//
// CLuaTestScript runs a Lua script of the script folder as a coroutine of
// the run's Lua library (LuaLibrary.h): each frame it first sends a key
// the script asked for, else resumes the script, which yields to wait for
// the next frame and may hand over a piece of text script to run first.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>

#include "sdk/testscripts/LuaLibrary.h"
#include "sdk/testscripts/TestScript.h"

class CInfoForScript;

// When a Lua or shell script started, on the run's clock and on the wall.
struct TScriptClock {
    void Start();
    int64_t ElapsedMs() const;
    int64_t iClockMs = 0;
    std::chrono::steady_clock::time_point iWall;
};

class CShellTestScript : public CTestScript {
public:
    static constexpr int32_t KTypeTag = 0x5348454C;  // "SHEL"
    static constexpr int32_t KCommandBytes = 512;

    explicit CShellTestScript(CTestScriptEngine& aEngine) : CTestScript(aEngine) {}
    ~CShellTestScript() override;
    int32_t TypeTag() const override { return KTypeTag; }
    // The program's file name; aHoldDrawing: drawing waits while it runs.
    void SetCommand(const std::string& aCommand, int32_t aHoldDrawing);
    void Reset() override;
    int32_t Start() override;
    void Stop() override;
    CTestScriptResult& Step() override;
    pid_t Running() const { return iChild; }

private:
    void Finish(const std::string& aReport);
    void HoldDrawing(int32_t aOn);

    std::string iCommand;
    int32_t iArmed = 0;
    int32_t iHoldDrawing = 0;
    pid_t iChild = -1;
    TScriptClock iStarted;
};

class CLuaTestScript : public CTestScript, public MLuaEventHandler {
public:
    static constexpr int32_t KTypeTag = 0x4C554120;  // "LUA "
    static constexpr int32_t KInlineText = 128;
    static constexpr const char* KModule = "PX";

    explicit CLuaTestScript(CTestScriptEngine& aEngine) : CTestScript(aEngine) {}
    ~CLuaTestScript() override;
    int32_t TypeTag() const override { return KTypeTag; }
    int32_t UsesScaledCoordinates() override { return 0; }
    // The script file of the script folder: 1 when it is ready to run.
    int32_t Load(const std::string& aName);
    void Reset() override;
    int32_t Start() override;
    void Stop() override;
    CTestScriptResult& Step() override;
    // Where the pending text script is kept: the inline buffer or a heap block.
    bool PendingTextIsInline() const { return iPendingText == iInline; }
    const char* PendingText() const { return iPendingText; }

    // MLuaEventHandler
    int32_t SetNextTextScript(const char* aText) override;
    void Log(const char* aText) override;
    const char* GetDefine(const char* aName) override;
    const char* Request(const unsigned* aKind, const int* aCount, const void* const* aArguments) override;

private:
    void DropPendingText();
    void DestroyCoroutine();
    int32_t SuspendResumeTest(int32_t aSeconds);

    std::string iPath;
    char* iPendingText = nullptr;
    char iInline[KInlineText] = {};
    CLuaCoroutine* iCoroutine = nullptr;
    std::u32string iKeys;
    size_t iNextKey = 0;
    CInfoForScript* iWriter = nullptr;
    std::string iAnswer;
    TScriptClock iStarted;
    bool iClockStarted = false;
};
