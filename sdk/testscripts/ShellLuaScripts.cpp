/*
 * Runs programs and Lua scripts as steps of a test run without ever waiting for them to end. A
 * shell script is armed by Start, launched by the first Step and polled by the later ones until it
 * exits or passes the time limit. A Lua script is loaded into a coroutine, and its steps send
 * queued keys, resume it, or hand a text script to the engine. Calls from the script come back
 * through the handler methods, which fill the key queue, the pending text and the answer buffer
 * that the next Step or the script then reads. Both kinds take their files through the same name
 * check and measure their time with the same clock.
 */
#include "sdk/testscripts/ShellLuaScripts.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/GameEnvironment.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/active/Active.h"
#include "foundation/files/OsPath.h"
#include "app/environment/InfoForScript.h"
#include "foundation/text/Tdes.h"
#include "search/NameKey.h"
#include "sdk/testscripts/TestScriptEngine.h"
#include "sdk/testscripts/TextTestScript.h"
#include "ui/framework/Gadget.h"
#include "ui/framework/GadgetController.h"

// Handed to posix_spawn so that the program inherits this process's environment.
extern char** environ;

namespace {

constexpr int32_t KScriptFolder = 28;
constexpr int32_t KWakeupFolder = 36;
constexpr const char* KWakeupFile = "wakeup.dat";
constexpr const char* KTextScriptEnd = "\nENDSCRIPT\n";

// The script folder as the system names it, ending in a separator.
std::string ScriptFolder() {
    Tbuf<512> folder;
    CFileManager::GetDirectoryPath(KScriptFolder, &folder);
    const TOsPath path(folder);
    std::string text = path.Get();
    if (!text.empty() && text.back() != '/') text += '/';
    return text;
}

// A file of the script folder named by a plain name: false for a name that
// holds a folder, "..", a control character, or starts with a dot or "-".
bool ScriptFile(const std::string& aName, std::string& aOut) {
    // The length limit matches the cut made by SetCommand, which keeps at most 511 bytes.
    if (aName.empty() || aName.size() >= size_t(CShellTestScript::KCommandBytes) || aName[0] == '.' ||
        aName[0] == '-')
        return false;
    for (char c : aName)
        if (c == '/' || c == '\\' || uint8_t(c) < 32) return false;
    if (aName.find("..") != std::string::npos) return false;
    aOut = ScriptFolder() + aName;
    return true;
}

std::u32string CharactersOf(const char* aUtf8) {
    std::u32string out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(aUtf8);
    size_t left = std::strlen(aUtf8);
    while (left > 0) {
        uint32_t code = 0;
        int32_t length = namekey::Utf8SequenceLength(bytes, left, &code);
        if (length <= 0) {
            // Taking one byte also guarantees progress: a length of 0 would repeat this loop for
            // ever, and a negative one would corrupt the count of bytes left.
            code = *bytes;  // a byte that is no UTF-8 is taken as it is
            length = 1;
        }
        out.push_back(char32_t(code));
        bytes += length;
        left -= size_t(length);
    }
    return out;
}

// Ends a program of the script folder and everything it started: its
// process group, then the program itself is reaped.
void KillProgram(pid_t aChild) {
    // A negative id addresses a process group. Step starts the child as leader of its own group,
    // so the group has the child's id. Callers pass only an id above 0 that has not been reaped
    // yet. The final wait blocks, which is short after SIGKILL, and keeps a zombie from staying
    // behind.
    kill(-aChild, SIGKILL);
    kill(aChild, SIGKILL);
    waitpid(aChild, nullptr, 0);
}

}  // namespace

void TScriptClock::Start() {
    iClockMs = TickCountMs();
    iWall = std::chrono::steady_clock::now();
}

int64_t TScriptClock::ElapsedMs() const {
    // The run's clock stands still while nothing waits for it in a test run;
    // the time that really passed bounds a script too.
    const int64_t wall =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - iWall).count();
    // The larger of the two counts: with 200 ms on the run's clock and 5000 ms on the wall the
    // script has used 5000 ms. The steady clock does not jump when the system time is set.
    return std::max(TickCountMs() - iClockMs, wall);
}

// ---- shell scripts ------------------------------------------------------------------------------------

CShellTestScript::~CShellTestScript() { Reset(); }

void CShellTestScript::SetCommand(const std::string& aCommand, int32_t aHoldDrawing) {
    iCommand = aCommand.substr(0, size_t(KCommandBytes - 1));
    iHoldDrawing = aHoldDrawing;
}

void CShellTestScript::HoldDrawing(int32_t aOn) {
    // Does nothing without a gadget controller.
    if (CGadgetController* controller = iEngine.GadgetController()) controller->UiState().iDrawingOff = aOn;
}

void CShellTestScript::Reset() {
    // iChild is above 0 only between a successful launch and the reaping of the program, so this
    // kills nothing that has already ended. Drawing is released here because Finish is not called
    // on this path.
    if (iChild > 0) {
        KillProgram(iChild);
        iChild = -1;
        if (iHoldDrawing) HoldDrawing(0);
    }
    iCommand.clear();
    iArmed = 0;
}

int32_t CShellTestScript::Start() {
    iEngine.Define("CURRENTSCRIPTNAME", iCommand.c_str());
    // Only marks the launch as due; the program is started by the next Step. Stop takes the mark
    // back but leaves a program that is already running to Reset.
    iArmed = 1;
    return 1;
}

void CShellTestScript::Stop() {
    iArmed = 0;
    iEngine.Undefine("CURRENTSCRIPTNAME");
}

void CShellTestScript::Finish(const std::string& aReport) {
    iEngine.WriteReport("&nbsp; " + aReport + "<BR>");
    if (iHoldDrawing) HoldDrawing(0);
}

CTestScript::CTestScriptResult& CShellTestScript::Step() {
    if (iArmed) {
        // Cleared before anything can fail, so that a refused or failed launch is reported once
        // and not tried again on the next step.
        iArmed = 0;
        std::string path;
        struct stat info = {};
        if (!ScriptFile(iCommand, path)) {
            Finish("shell script refused: \"" + iCommand + "\" is not a file name of the script folder");
            return Result(EFinished);
        }
        if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0) {
            Finish("shell script not run: " + iCommand + " is no program of the script folder");
            return Result(EFinished);
        }
        // The program itself, with its name as the only argument: nothing
        // of the command is read by a shell. It runs in the script folder.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, ScriptFolder().c_str());
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        // In a process group of its own, so that what it starts in turn ends
        // with it (a shell script's sleep, a program it left running).
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 means a new group with the child's own id, which KillProgram relies on.
        posix_spawnattr_setpgroup(&attributes, 0);
        pid_t child = -1;
        // posix_spawn returns the error number itself, hence strerror on the result and not on
        // errno. The attributes and actions are needed only for the call and are released on both
        // outcomes.
        const int error = posix_spawn(&child, path.c_str(), &actions, &attributes, argv, environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            Finish("shell script not run: " + iCommand + ": " + std::strerror(error));
            return Result(EFinished);
        }
        iChild = child;
        iStarted.Start();
        if (iHoldDrawing) HoldDrawing(1);
        return Result(EContinue);
    }
    if (iChild <= 0) return Result(EFinished);
    int status = 0;
    // WNOHANG makes this a poll: 0 means still running, the child's id means it has ended and is
    // now reaped, and -1 is reported as "lost" below.
    const pid_t done = waitpid(iChild, &status, WNOHANG);
    if (done == 0) {
        // With a limit of 30 seconds the program goes on up to and including 30000 ms and is
        // killed at the first step after that.
        if (iStarted.ElapsedMs() <= int64_t(iEngine.ScriptTimeLimitSeconds()) * 1000) return Result(EContinue);
        KillProgram(iChild);
        iChild = -1;
        Finish("shell script " + iCommand + " ended: it ran past the time limit");
        return Result(EFinished);
    }
    // Forgotten as soon as it is reaped, since the system may give the id to another process and a
    // later Reset would then kill that one.
    iChild = -1;
    char text[64];
    if (done > 0 && WIFEXITED(status)) std::snprintf(text, sizeof text, "exit status %d", WEXITSTATUS(status));
    else if (done > 0 && WIFSIGNALED(status)) std::snprintf(text, sizeof text, "signal %d", WTERMSIG(status));
    else std::snprintf(text, sizeof text, "lost");
    Finish("shell script " + iCommand + " ended: " + text);
    return Result(EFinished);
}

// ---- Lua scripts --------------------------------------------------------------------------------------

CLuaTestScript::~CLuaTestScript() {
    Reset();
    delete iWriter;
}

void CLuaTestScript::DropPendingText() {
    // Only a heap block is freed; iInline is part of this object.
    if (iPendingText && iPendingText != iInline) delete[] iPendingText;
    iPendingText = nullptr;
}

void CLuaTestScript::DestroyCoroutine() {
    if (!iCoroutine) return;
    // The coroutine goes back to the library that made it while the engine still has one, and is
    // deleted directly otherwise.
    if (CLuaLibrary* library = iEngine.LuaLibrary()) library->DestroyCoroutine(iCoroutine);
    else delete iCoroutine;
    iCoroutine = nullptr;
}

int32_t CLuaTestScript::Load(const std::string& aName) {
    iPath = aName;
    iKeys.clear();
    iNextKey = 0;
    // Makes the next Start begin a new time allowance for the newly loaded script.
    iClockStarted = false;
    DestroyCoroutine();
    std::string path;
    if (!ScriptFile(aName, path)) {
        Log(("error: \"" + aName + "\" is not a file name of the script folder").c_str());
        return 0;
    }
    int32_t loaded = 0;
    if (CLuaLibrary* library = iEngine.LuaLibrary()) {
        iCoroutine = library->MakeCoroutine(*this, ScriptFolder(), KModule);
        if (iCoroutine) loaded = iCoroutine->Load(path) == 0 ? 1 : 0;
    }
    CBase* properties = iEngine.LuaProperties();
    if (properties) {
        delete iWriter;
        // The writer is built anew on the engine's current properties at each load; Request needs
        // it for kinds 1 and 3.
        iWriter = new CInfoForScript(static_cast<const CLuaProperties*>(properties));
    }
    if (!loaded) DestroyCoroutine();
    // Ready needs both a compiled script and the properties.
    return loaded && properties ? 1 : 0;
}

void CLuaTestScript::Reset() {
    iPath.clear();
    iKeys.clear();
    iNextKey = 0;
    DropPendingText();
    DestroyCoroutine();
    iClockStarted = false;
}

int32_t CLuaTestScript::Start() {
    iEngine.Define("CURRENTSCRIPTNAME", iPath.c_str());
    DropPendingText();
    // A second Start without a Load or Reset between keeps the first start time, so the limit
    // covers the script as a whole.
    if (!iClockStarted) iStarted.Start();
    iClockStarted = true;
    return 1;
}

void CLuaTestScript::Stop() { iEngine.Undefine("CURRENTSCRIPTNAME"); }

CTestScript::CTestScriptResult& CLuaTestScript::Step() {
    // One key goes out per step and the script is not resumed until the queue is empty: after a
    // request for "ab", two steps send the keys and the third resumes the script.
    if (iNextKey < iKeys.size()) {
        iEngine.SendKey(int32_t(iKeys[iNextKey++]));
        return Result(EContinue);
    }
    iKeys.clear();
    iNextKey = 0;
    if (!iCoroutine) return Result(EFinished);
    if (iStarted.ElapsedMs() > int64_t(iEngine.ScriptTimeLimitSeconds()) * 1000) {
        Log("error: the script ran past the time limit");
        DestroyCoroutine();
        return Result(EFinished);
    }
    // Anything but a yield finishes the script, and a piece of text it handed over during this
    // last resume is not run.
    if (iCoroutine->Resume() != CLuaCoroutine::EYielded) {
        DestroyCoroutine();
        return Result(EFinished);
    }
    if (iPendingText) {
        // A pooled script object is reused where the engine has one; only a new one gets its
        // scaling set here. The text stays pending after the call is answered, until Start, Reset
        // or another SetNextTextScript drops it.
        auto* text = static_cast<CTextTestScript*>(iEngine.TakePooledScript(CTextTestScript::KTypeTag));
        if (!text) {
            text = new CTextTestScript(iEngine);
            text->SetScaled(0);
        }
        text->SetText(iPendingText);
        return Result(ECall, text);
    }
    return Result(EContinue);
}

int32_t CLuaTestScript::SetNextTextScript(const char* aText) {
    if (!aText || !*aText) return 0;
    DropPendingText();
    const size_t length = std::strlen(aText);
    // The end marker takes 11 characters and the terminator 1, so 27 leaves room to spare. A text
    // of 101 characters needs 128 bytes and fits the inline buffer; one of 102 goes to the heap.
    const size_t size = length + 27;
    char* block = size <= size_t(KInlineText) ? iInline : new char[size];
    std::snprintf(block, size, "%s%s", aText, KTextScriptEnd);
    iPendingText = block;
    return 1;
}

void CLuaTestScript::Log(const char* aText) { iEngine.WriteReport(std::string("LUA: ") + (aText ? aText : "") + "\n"); }

const char* CLuaTestScript::GetDefine(const char* aName) {
    // The text lives in iAnswer, so the pointer holds only until the next call that changes it. An
    // unknown or null name gives an empty text, not null.
    iAnswer = aName && iEngine.FindDefine(aName, 0) ? iEngine.LookupDefine(aName, 0) : std::string();
    return iAnswer.c_str();
}

int32_t CLuaTestScript::SuspendResumeTest(int32_t aSeconds) {
    Tbuf<512> folder;
    CFileManager::GetDirectoryPath(KWakeupFolder, &folder);
    const TOsPath path(folder);
    const std::string file = std::string(path.Get()) + KWakeupFile;
    std::remove(file.c_str());
    std::FILE* out = std::fopen(file.c_str(), "wb");
    // Output is buffered, so a full disk may show only at the flush; checking it here keeps the
    // device from being suspended without a complete wake-up file.
    if (!out || std::fprintf(out, "%d", int(aSeconds)) < 0 || std::fflush(out) != 0) {
        if (out) std::fclose(out);
        std::fputs("SuspendResume failed!\r\n", stdout);
        return 0;
    }
    std::fclose(out);
    // The file must be closed with its number of seconds before the device suspends, and is
    // removed once Suspend returns.
    CPDDevice::Instance().Suspend();
    std::remove(file.c_str());
    return 1;
}

const char* CLuaTestScript::Request(const unsigned* aKind, const int* aCount, const void* const* aArguments) {
    // A null kind becomes a number no case uses and so ends in the default answer, null.
    const unsigned kind = aKind ? *aKind : ~0u;
    const int count = aCount ? *aCount : 0;
    const void* first = count >= 1 && aArguments ? aArguments[0] : nullptr;
    CGadgetController* controller = iEngine.GadgetController();
    switch (kind) {
        case 0: {
            const char* name = controller ? controller->GetGadgetName(controller->CurrentGadgetId()) : nullptr;
            iAnswer = name ? name : "";
            // Null means there is no controller; a current gadget without a name gives an empty
            // text.
            return controller ? iAnswer.c_str() : nullptr;
        }
        case 1: {
            CGadget* current = controller ? controller->CurrentGadget() : nullptr;
            if (!iWriter || !current) return nullptr;
            // Clear, describe, Terminate, in this order for kinds 1 and 3 alike. Both share the
            // one writer, so the text of one request is gone once the next begins.
            iWriter->Clear();
            current->DescribeForScript(*iWriter);
            iWriter->Terminate();
            return iWriter->Text();
        }
        case 2:
            iAnswer = iEngine.FindDefine("RENDERTEXT", 0) ? iEngine.LookupDefine("RENDERTEXT", 0) : std::string();
            return iAnswer.c_str();
        case 3:
            if (count != 1 || !first || !iWriter) return nullptr;
            iWriter->Clear();
            iEngine.Environment().DescribeForScript(iWriter, *static_cast<const int*>(first));
            iWriter->Terminate();
            return iWriter->Text();
        case 4:
            if (count == 1 && first) iEngine.SetSyncWithSystem(*static_cast<const int*>(first));
            return nullptr;
        case 5:
            // One second when the argument is missing or there is more than one. The result of the
            // test goes no further, as the script gets null either way.
            SuspendResumeTest(count == 1 && first ? *static_cast<const int*>(first) : 1);
            return nullptr;
        case 6:
            if (count == 1 && first) {
                // Replaces any keys still queued. Nothing is sent during the request itself; Step
                // sends the characters after the script has yielded.
                iKeys = CharactersOf(static_cast<const char*>(first));
                iNextKey = 0;
            }
            return nullptr;
        default: return nullptr;
    }
}
