// The script library of the Lua test scripts: Debian's Lua 5.4 linked in,
// behind the objects a test run uses: the library object (makes and
// destroys coroutines) and the coroutine (loads one script file and resumes
// it). Each script runs as a coroutine with the module "PX" of the calls
// back into the navigator (docs/formats/lua-test-scripts.md), all of which
// go through the script's handler (MLuaEventHandler).
//
// A script is outside input: it gets the base, string, table, math, utf8
// and coroutine libraries only (no io, os, package or debug, no load of
// code from files), and a resume that runs too long without yielding is
// ended with an error.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/active/Base.h"

struct lua_State;

// The handler the library calls for one script.
class MLuaEventHandler {
public:
    virtual ~MLuaEventHandler() = default;
    // A piece of text script to run before the script goes on: 1 taken.
    virtual int32_t SetNextTextScript(const char* aText) = 0;
    virtual void Log(const char* aText) = 0;
    virtual const char* GetDefine(const char* aName) = 0;
    // aKind 0..6 with aCount arguments, each a pointer to a 32-bit integer
    // or to a text: the answer text, or null.
    virtual const char* Request(const unsigned* aKind, const int* aCount, const void* const* aArguments) = 0;
};

class CLuaCoroutine : public CBase {
public:
    enum : int32_t { EYielded = 2, EEnded = 0, EFailed = -1 };
    static constexpr int32_t KResumeBudgetMs = 1000;  // wall time one resume may take

    CLuaCoroutine(MLuaEventHandler& aHandler, const std::string& aFolder, const std::string& aModule);
    ~CLuaCoroutine() override;
    // 0 when the file was read and compiled.
    int32_t Load(const std::string& aPath);
    // EYielded when the script yielded and wants to go on; otherwise it has
    // ended (EEnded) or failed (EFailed, the error logged through the handler).
    int32_t Resume();
    bool Ready() const { return iThread != nullptr; }

private:
    static int ModuleCall(lua_State* aState);
    void Fail(const char* aWhat);

    MLuaEventHandler& iHandler;
    lua_State* iState = nullptr;
    lua_State* iThread = nullptr;
    int iThreadRef = -1;
    std::string iModule;
    std::string iAnswer;  // the last answer handed to the script
};

class CLuaLibrary : public CBase {
public:
    CLuaCoroutine* MakeCoroutine(MLuaEventHandler& aHandler, const std::string& aFolder, const std::string& aModule);
    void DestroyCoroutine(CLuaCoroutine* aCoroutine);
};

// The library's four entry points.
extern "C" {
CLuaLibrary* create_lua_library();
void destroy_lua_library(CLuaLibrary* aLibrary);
CBase* CreateLuaProperties();
void DestroyLuaProperties(CBase* aProperties);
}

// What the run learns of the library's objects being made and destroyed,
// in order (for the run's end): "library+", "properties+", "library-",
// "properties-".
void SetLuaLifecycleLog(std::string* aLog);
