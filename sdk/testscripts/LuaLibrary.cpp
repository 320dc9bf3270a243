/*
 * Runs a test script as a Lua coroutine that the host resumes again and again. CLuaCoroutine
 * builds a Lua state with a few libraries and one global module table; Load compiles the file into
 * a thread, and each Resume runs it until it yields, ends or fails. Calls to the module's
 * functions all arrive in ModuleCall, which passes them to the event handler. Load must succeed
 * before Resume can do anything, and after an end or an error Resume only returns EFailed. The C
 * functions at the end create and destroy the library objects and can note this in a shared log.
 */
#include "sdk/testscripts/LuaLibrary.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "app/environment/InfoForScript.h"

namespace {

// A smaller number stops a runaway script sooner but reads the clock more often.
constexpr int KHookEvery = 10000;  // instructions between looks at the clock
constexpr size_t KMaxScriptBytes = 1 << 20;
std::string* gLifecycle = nullptr;

// Adds one word to the log, with a space before it unless the log is empty, as in "library+
// library-". Does nothing when no log is set.
void Note(const char* aWhat) {
    if (gLifecycle) *gLifecycle += std::string(gLifecycle->empty() ? "" : " ") + aWhat;
}

// The kinds of the module's requests.
enum : unsigned { EScreen = 0, EScreenState = 1, ERenderText = 2, EEnvironment = 3, ESync = 4, ESuspend = 5, EKeys = 6 };

struct TFunction {
    const char* iName;
    int iId;
};
// These numbers travel with each Lua closure and select the case in ModuleCall. A new function
// needs a number here, an entry in KFunctions and a case there.
enum : int { FLog = 1, FDefine, FTextScript, FScreen, FState, FRenderText, FEnvironment, FSync, FSuspend, FKeys };
constexpr TFunction KFunctions[] = {
    {"log", FLog}, {"define", FDefine}, {"textscript", FTextScript}, {"screen", FScreen}, {"state", FState},
    {"rendertext", FRenderText}, {"environment", FEnvironment}, {"sync", FSync}, {"suspend", FSuspend},
    {"keys", FKeys},
};

// The resume's deadline, looked at by the count hook.
struct TBudget {
    std::chrono::steady_clock::time_point iDeadline;
};

// Called by Lua while the script runs. It finds the deadline through the thread's extra space,
// where Resume has put a pointer to it, and raises a Lua error once the time is past.
void BudgetHook(lua_State* aState, lua_Debug*) {
    auto* budget = static_cast<TBudget*>(*static_cast<void**>(lua_getextraspace(aState)));
    if (budget && std::chrono::steady_clock::now() > budget->iDeadline)
        luaL_error(aState, "the script ran for more than %d ms without yielding", CLuaCoroutine::KResumeBudgetMs);
}

}  // namespace

// The string stays the caller's and must outlive its use here; null turns the log off.
void SetLuaLifecycleLog(std::string* aLog) { gLifecycle = aLog; }

CLuaCoroutine::CLuaCoroutine(MLuaEventHandler& aHandler, const std::string& aFolder, const std::string& aModule)
    : iHandler(aHandler), iModule(aModule) {
    (void)aFolder;  // scripts reach no files: the folder is not offered to them
    iState = luaL_newstate();
    // Without a state the object still exists, but Load returns -1 and Resume returns EFailed.
    if (!iState) return;
    // Only the libraries that reach nothing outside the script.
    const luaL_Reg libraries[] = {{LUA_GNAME, luaopen_base},        {LUA_COLIBNAME, luaopen_coroutine},
                                  {LUA_TABLIBNAME, luaopen_table},   {LUA_STRLIBNAME, luaopen_string},
                                  {LUA_MATHLIBNAME, luaopen_math},   {LUA_UTF8LIBNAME, luaopen_utf8}};
    for (const luaL_Reg& library : libraries) {
        // The 1 makes the library a global as well. The call also leaves the library on the stack,
        // hence the pop.
        luaL_requiref(iState, library.name, library.func, 1);
        lua_pop(iState, 1);
    }
    // Runs after the base library is open, since that is what defines most of these names. Without
    // load a script cannot compile further code, so the text-only rule of Load also holds for what
    // the script builds itself.
    for (const char* unsafe : {"dofile", "loadfile", "load", "require", "collectgarbage"}) {
        lua_pushnil(iState);
        lua_setglobal(iState, unsafe);
    }
    lua_newtable(iState);
    for (const TFunction& f : KFunctions) {
        // Each function carries two upvalues, this object and its number. The object must
        // therefore stay at its address for as long as the state lives.
        lua_pushlightuserdata(iState, this);
        lua_pushinteger(iState, f.iId);
        lua_pushcclosure(iState, &ModuleCall, 2);
        lua_setfield(iState, -2, f.iName);
    }
    // The frame: the script waits for the next one.
    lua_getglobal(iState, LUA_COLIBNAME);
    // The coroutine library's own yield is stored as the module's frame function. The stack then
    // holds the module table, the library and yield, so the table is at -3.
    lua_getfield(iState, -1, "yield");
    lua_setfield(iState, -3, "frame");
    lua_pop(iState, 1);
    // Takes the finished table off the stack and makes it a global under the module's name.
    lua_setglobal(iState, iModule.c_str());
}

CLuaCoroutine::~CLuaCoroutine() {
    // Closing the state also frees the script's thread, so iThread needs no release of its own.
    if (iState) lua_close(iState);
}

void CLuaCoroutine::Fail(const char* aWhat) {
    std::string text = "error: ";
    text += aWhat ? aWhat : "unknown";
    iHandler.Log(text.c_str());
}

// Returns 0 when the script is ready to be resumed and -1 otherwise. A file that cannot be opened,
// is too large or does not compile is also reported to the handler's log. Nothing of the script
// runs yet.
int32_t CLuaCoroutine::Load(const std::string& aPath) {
    if (!iState) return -1;
    std::ifstream in(aPath, std::ios::binary);
    if (!in) {
        Fail(("cannot open " + aPath).c_str());
        return -1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string code = text.str();
    // 1 << 20 is 1048576 bytes; a script of exactly that size is still accepted.
    if (code.size() > KMaxScriptBytes) {
        Fail("the script is larger than 1 MB");
        return -1;
    }
    iThread = lua_newthread(iState);
    // The reference keeps Lua's garbage collector from freeing the thread, and takes it off the
    // main stack.
    iThreadRef = luaL_ref(iState, LUA_REGISTRYINDEX);
    // Text only: a precompiled chunk is refused.
    if (luaL_loadbufferx(iThread, code.data(), code.size(), aPath.c_str(), "t") != LUA_OK) {
        // The message lies on the thread's stack, so it is logged before the pointer is dropped.
        // Clearing iThread makes a later Resume fail at once.
        Fail(lua_tostring(iThread, -1));
        iThread = nullptr;
        return -1;
    }
    return 0;
}

int32_t CLuaCoroutine::Resume() {
    if (!iThread) return EFailed;
    // Each resume gets a new time budget. It lives on this call's stack, so the pointer to it is
    // cleared again as soon as lua_resume returns.
    TBudget budget{std::chrono::steady_clock::now() + std::chrono::milliseconds(KResumeBudgetMs)};
    *static_cast<void**>(lua_getextraspace(iThread)) = &budget;
    lua_sethook(iThread, &BudgetHook, LUA_MASKCOUNT, KHookEvery);
    int results = 0;
    const int status = lua_resume(iThread, nullptr, 0, &results);
    lua_sethook(iThread, nullptr, 0, 0);
    *static_cast<void**>(lua_getextraspace(iThread)) = nullptr;
    if (status == LUA_YIELD) {
        // Values given to yield are not used. They are removed so that the next resume starts with
        // no arguments.
        lua_pop(iThread, results);
        return EYielded;
    }
    if (status == LUA_OK) {
        iThread = nullptr;
        return EEnded;
    }
    Fail(lua_tostring(iThread, -1));
    iThread = nullptr;
    return EFailed;
}

// The single entry point for the module's functions. The upvalues tell which object and which
// function is meant; the return value is the number of results left on the Lua stack. A wrong
// argument type raises a Lua error inside the luaL_check calls, before the handler is called.
int CLuaCoroutine::ModuleCall(lua_State* aState) {
    auto* self = static_cast<CLuaCoroutine*>(lua_touserdata(aState, lua_upvalueindex(1)));
    const int id = int(lua_tointeger(aState, lua_upvalueindex(2)));
    MLuaEventHandler& handler = self->iHandler;
    auto answer = [&](const char* aText) {
        if (!aText) {
            lua_pushnil(aState);
            return 1;
        }
        // The text is copied into the object and not into a local string, because a Lua memory
        // error in the push would leave this function without running destructors.
        self->iAnswer = aText;
        lua_pushlstring(aState, self->iAnswer.data(), self->iAnswer.size());
        return 1;
    };
    // Hands the handler one kind with no argument or one. With a count of 0 the argument array is
    // null.
    auto request = [&](unsigned aKind, int aCount, const void* aArgument) {
        const void* arguments[1] = {aArgument};
        return handler.Request(&aKind, &aCount, aCount ? arguments : nullptr);
    };
    switch (id) {
        case FLog: handler.Log(luaL_checkstring(aState, 1)); return 0;
        case FDefine: return answer(handler.GetDefine(luaL_checkstring(aState, 1)));
        case FTextScript:
            lua_pushboolean(aState, handler.SetNextTextScript(luaL_checkstring(aState, 1)));
            return 1;
        case FScreen: return answer(request(EScreen, 0, nullptr));
        case FState: return answer(request(EScreenState, 0, nullptr));
        case FRenderText: return answer(request(ERenderText, 0, nullptr));
        case FEnvironment: {
            const int topic = int(luaL_checkinteger(aState, 1));
            return answer(request(EEnvironment, 1, &topic));
        }
        case FSync: {
            const int flag = lua_toboolean(aState, 1) ? 1 : 0;
            request(ESync, 1, &flag);
            return 0;
        }
        case FSuspend: {
            // Without an argument the script is suspended for 1 second.
            const int seconds = int(luaL_optinteger(aState, 1, 1));
            request(ESuspend, 1, &seconds);
            return 0;
        }
        case FKeys: {
            const char* text = luaL_checkstring(aState, 1);
            request(EKeys, 1, text);
            return 0;
        }
        default: return 0;
    }
}

// The caller owns the result and gives it back through DestroyCoroutine.
CLuaCoroutine* CLuaLibrary::MakeCoroutine(MLuaEventHandler& aHandler, const std::string& aFolder,
                                          const std::string& aModule) {
    auto* coroutine = new CLuaCoroutine(aHandler, aFolder, aModule);
    if (!coroutine) return nullptr;
    return coroutine;
}

void CLuaLibrary::DestroyCoroutine(CLuaCoroutine* aCoroutine) { delete aCoroutine; }

extern "C" {

CLuaLibrary* create_lua_library() {
    Note("library+");
    return new CLuaLibrary();
}

void destroy_lua_library(CLuaLibrary* aLibrary) {
    // Destroying null is allowed and leaves no note, so the plus and minus entries in the log
    // match the objects really made and freed.
    if (aLibrary) Note("library-");
    delete aLibrary;
}

CBase* CreateLuaProperties() {
    Note("properties+");
    return new CLuaProperties();
}

void DestroyLuaProperties(CBase* aProperties) {
    if (aProperties) Note("properties-");
    delete aProperties;
}

}  // extern "C"
