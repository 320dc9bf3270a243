// Shell and Lua sub-scripts of a test run on the started navigator's test
// screens: a program of the script folder run without a shell and its
// marker file, names that leave the folder refused, drawing held back only
// while a SHEX program runs; Lua scripts that log, read defines, send keys
// one a frame, hand over text script, fail, loop without yielding or wait
// past the run's limit; and the run's end destroying the library's objects
// in order.
#include <gtest/gtest.h>

#include <cstdio>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>

#include "foundation/active/Active.h"
#include "sdk/testscripts/LuaLibrary.h"
#include "sdk/testscripts/ShellLuaScripts.h"
#include "tests/sdk/SdkTestSupport.h"
#include "ui/framework/GadgetController.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace shell_lua_script_test {

using namespace sdktest;

namespace {

void WriteProgram(TScriptRun& aRun, const std::string& aName, const std::string& aBody) {
    std::filesystem::create_directories(aRun.Folder() + "/script");
    const std::string path = aRun.Folder() + "/script/" + aName;
    std::ofstream(path) << "#!/bin/sh\n" << aBody;
    chmod(path.c_str(), 0755);
}

void WriteLua(TScriptRun& aRun, const std::string& aName, const std::string& aText) {
    std::filesystem::create_directories(aRun.Folder() + "/script");
    std::ofstream(aRun.Folder() + "/script/" + aName) << aText;
}

bool Contains(const std::string& aText, const std::string& aPart) { return aText.find(aPart) != std::string::npos; }

// Frames until the run is over or aSeconds of wall time have passed: the
// programs and the limits these runs meet take real time.
void RunUntilOver(TScriptRun& aRun, int32_t aSeconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(aSeconds);
    while (aRun.Running() && std::chrono::steady_clock::now() < end) aRun.RunToEnd(50);
}

TEST(ShellScript, AProgramOfTheScriptFolderRunsAndTheRunGoesOnAfterIt) {
    TScriptRun run;
    // The program runs in the script folder: its marker lands there.
    WriteProgram(run, "touch_marker", "echo made > marker.txt\n");
    ASSERT_TRUE(run.Start("SHELLEXECUTE touch_marker\nLOG after\nEND\n"));
    run.RunToEnd();
    EXPECT_EQ(run.ReadFile("script/marker.txt"), "made\n");
    const std::string report = run.Report();
    EXPECT_TRUE(Contains(report, "shell script touch_marker ended: exit status 0")) << report;
    EXPECT_TRUE(Contains(run.Log(), "after"));
}

TEST(ShellScript, NamesThatLeaveTheScriptFolderAreRefusedAndNothingRuns) {
    TScriptRun run;
    // A program beside the script folder, which no name may reach.
    std::ofstream(run.Folder() + "/outside") << "#!/bin/sh\necho ran > " << run.Folder() << "/ran.txt\n";
    chmod((run.Folder() + "/outside").c_str(), 0755);
    WriteProgram(run, "ok", "exit 3\n");
    const char* refused[] = {"../outside", "/bin/sh", "sub/../../outside", ".hidden", "-rf", "ok;touch x"};
    std::string script;
    for (const char* name : refused) script += std::string("SHEX ") + name + "\n";
    script += "SHEX ok\nSHEX missing_program\nEND\n";
    ASSERT_TRUE(run.Start(script));
    run.RunToEnd();
    EXPECT_FALSE(std::filesystem::exists(run.Folder() + "/ran.txt"));
    const std::string report = run.Report();
    for (const char* name : {"../outside", "/bin/sh", "sub/../../outside", ".hidden", "-rf"})
        EXPECT_TRUE(Contains(report, std::string("shell script refused: \"") + name + "\"")) << name;
    // The command is one word: "ok;touch x" is the word "ok;touch", no program.
    EXPECT_TRUE(Contains(report, "ok;touch is no program of the script folder")) << report;
    EXPECT_TRUE(Contains(report, "shell script ok ended: exit status 3"));
    EXPECT_TRUE(Contains(report, "missing_program is no program of the script folder"));
}

TEST(ShellScript, ShexHoldsDrawingOnlyWhileItsProgramRunsAndDoesNotBlockTheFrame) {
    TScriptRun run;
    WriteProgram(run, "slow", "sleep 1\n");
    ASSERT_TRUE(run.Start("SHEX slow\nLOG done\nEND\n"));
    CGadgetController& controller = run.Ui().Controller();
    int32_t framesWhileRunning = 0;
    bool heldBack = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (run.Running() && std::chrono::steady_clock::now() < end) {
        run.Ui().Frames(1);
        if (controller.UiState().iDrawingOff) {
            heldBack = true;
            ++framesWhileRunning;
        }
    }
    // The frames went on while the program slept (it did not block them).
    EXPECT_TRUE(heldBack);
    EXPECT_GT(framesWhileRunning, 1);
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(controller.UiState().iDrawingOff, 0);  // drawing back after the program
}

// A process that is gone or only waits to be reaped.
bool Gone(pid_t aPid) {
    std::ifstream stat("/proc/" + std::to_string(aPid) + "/stat");
    std::string pid, name, state;
    return !(stat >> pid >> name >> state) || state == "Z" || state == "X";
}

// Killed with what it started: the program's own sleep goes too (it went
// on for its 30 s, writing later what it was killed before writing).
TEST(ShellScript, AProgramStillRunningWhenTheRunEndsIsKilled) {
    TScriptRun run;
    WriteProgram(run, "forever", "sleep 30 &\necho $! > sleeper.pid\nwait\necho late > late.txt\n");
    ASSERT_TRUE(run.Start("#define LUATIMELIMIT 1\nSHEX forever\nEND\n"));
    RunUntilOver(run);
    EXPECT_FALSE(run.Running());
    EXPECT_TRUE(Contains(run.Report(), "shell script forever ended: it ran past the time limit")) << run.Report();
    EXPECT_EQ(run.Ui().Controller().UiState().iDrawingOff, 0);
    EXPECT_FALSE(std::filesystem::exists(run.Folder() + "/script/late.txt"));
    pid_t sleeper = 0;
    std::ifstream(run.Folder() + "/script/sleeper.pid") >> sleeper;
    ASSERT_GT(sleeper, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Gone(sleeper) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(Gone(sleeper)) << "the program's sleep " << sleeper << " outlived it";
}

TEST(LuaScript, LogsReadsADefineAndSendsTwoKeysOnTwoFrames) {
    TScriptRun run;
    OpenRecordingScreen(run);
    WriteLua(run, "keys.lua",
             "PX.log('started ' .. PX.define('GREETING'))\n"
             "PX.log('screen ' .. PX.screen())\n"
             "PX.log('missing [' .. PX.define('NOPE') .. ']')\n"
             "PX.keys('ab')\n"
             "PX.frame()\n"
             "PX.log('after the keys')\n");
    ASSERT_TRUE(run.Start("#define GREETING hello\nLUA keys.lua\nLOG back in the text script\nEND\n"));
    // The load, then one frame the script runs to its yield, then a key a frame.
    std::vector<int32_t> framesAtKey;
    for (int32_t frame = 1; frame <= 40 && Recorded().iKeys.size() < 2; ++frame) {
        const size_t before = Recorded().iKeys.size();
        run.Ui().Frames(1);
        if (Recorded().iKeys.size() > before) framesAtKey.push_back(frame);
    }
    ASSERT_EQ(Recorded().iKeys, (std::vector<int32_t>{'a', 'b'}));
    ASSERT_EQ(framesAtKey.size(), 2u);
    EXPECT_EQ(framesAtKey[1], framesAtKey[0] + 1);
    run.RunToEnd();
    const std::string report = run.Report();
    EXPECT_TRUE(Contains(report, "LUA: started hello\n")) << report;
    EXPECT_TRUE(Contains(report, "LUA: screen CRecordingScreen\n")) << report;
    EXPECT_TRUE(Contains(report, "LUA: missing []\n"));
    EXPECT_TRUE(Contains(report, "LUA: after the keys\n"));
    EXPECT_LT(report.find("LUA: after the keys"), report.size());
    EXPECT_TRUE(Contains(run.Log(), "back in the text script"));
}

TEST(LuaScript, HandsOverTextScriptAndComesBackAfterIt) {
    TScriptRun run;
    WriteLua(run, "text.lua",
             "PX.textscript('LOG from lua\\n#define SEEN yes')\n"
             "PX.frame()\n"
             "PX.log('seen ' .. PX.define('SEEN'))\n");
    ASSERT_TRUE(run.Start("LUA text.lua\nEND\n"));
    run.RunToEnd();
    EXPECT_TRUE(Contains(run.Log(), "from lua"));
    EXPECT_TRUE(Contains(run.Report(), "LUA: seen yes\n")) << run.Report();
}

TEST(LuaScript, TheHandedOverTextIsInlineUpToItsBufferAndOnTheHeapBeyond) {
    TScriptRun run;
    ASSERT_TRUE(run.Start("WAIT 10\nEND\n"));
    ASSERT_NE(run.Engine(), nullptr);
    CLuaTestScript script(*run.Engine());
    // 101 characters and the ending fit 128 bytes; 102 do not.
    EXPECT_EQ(script.SetNextTextScript(std::string(101, 'a').c_str()), 1);
    EXPECT_TRUE(script.PendingTextIsInline());
    EXPECT_EQ(std::string(script.PendingText()), std::string(101, 'a') + "\nENDSCRIPT\n");
    EXPECT_EQ(script.SetNextTextScript(std::string(102, 'a').c_str()), 1);
    EXPECT_FALSE(script.PendingTextIsInline());
    EXPECT_EQ(std::string(script.PendingText()), std::string(102, 'a') + "\nENDSCRIPT\n");
    EXPECT_EQ(script.SetNextTextScript(""), 0);
    EXPECT_EQ(script.SetNextTextScript(nullptr), 0);
}

TEST(LuaScript, ScriptsThatFailLoopOrWaitTooLongEndAndTheRunGoesOn) {
    TScriptRun run;
    WriteLua(run, "error.lua", "PX.log('before')\nerror('broken on purpose')\nPX.log('never')\n");
    WriteLua(run, "syntax.lua", "this is not lua\n");
    WriteLua(run, "loop.lua", "while true do end\n");
    WriteLua(run, "waits.lua", "while true do PX.frame() end\n");
    WriteLua(run, "escape.lua", "PX.log(tostring(io) .. ' ' .. tostring(os) .. ' ' .. tostring(load))\n"
                                "dofile('/etc/passwd')\n");
    ASSERT_TRUE(run.Start("#define LUATIMELIMIT 2\nLUA error.lua\nLUA syntax.lua\nLUA loop.lua\nLUA waits.lua\n"
                          "LUA escape.lua\nLUA ../error.lua\nLUA missing.lua\nLOG the run went on\nEND\n"));
    RunUntilOver(run);
    EXPECT_FALSE(run.Running());
    const std::string report = run.Report();
    EXPECT_TRUE(Contains(report, "LUA: before\n"));
    EXPECT_TRUE(Contains(report, "broken on purpose")) << report;
    EXPECT_FALSE(Contains(report, "LUA: never"));
    EXPECT_TRUE(Contains(report, "syntax.lua")) << report;  // the compiler's message names the file
    EXPECT_TRUE(Contains(report, "ms without yielding")) << report;
    EXPECT_TRUE(Contains(report, "LUA: error: the script ran past the time limit")) << report;
    // The script reaches no files or code: those libraries are not there.
    EXPECT_TRUE(Contains(report, "LUA: nil nil nil\n")) << report;
    EXPECT_TRUE(Contains(report, "\"../error.lua\" is not a file name of the script folder"));
    EXPECT_TRUE(Contains(report, "cannot open")) << report;
    EXPECT_TRUE(Contains(run.Log(), "the run went on"));
}

TEST(LuaScript, TheRunsEndDestroysTheLibraryObjectThenThePropertiesObject) {
    std::string lifecycle;
    SetLuaLifecycleLog(&lifecycle);
    {
        TScriptRun run;
        WriteLua(run, "one.lua", "PX.log(PX.state() ~= nil and 'state' or 'no state')\n");
        WriteLua(run, "two.lua", "PX.log('two')\n");
        ASSERT_TRUE(run.Start("LUA one.lua\nLUA two.lua\nEND\n"));
        run.RunToEnd();
        EXPECT_TRUE(Contains(run.Report(), "LUA: two\n"));
    }
    SetLuaLifecycleLog(nullptr);
    // Made once for the run, at its first Lua script; destroyed at its end.
    EXPECT_EQ(lifecycle, "library+ properties+ library- properties-");
}

}  // namespace

}  // namespace shell_lua_script_test
