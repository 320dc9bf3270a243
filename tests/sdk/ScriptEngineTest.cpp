// The test-script engine on the started navigator's test screens: the
// defines and their report lines, the script stack with sub-scripts and the
// pool, the report's end however the run ends, the name store.
#include <gtest/gtest.h>

#include <string>

#include "app/GameEnvironment.h"
#include "sdk/testscripts/TextTestScript.h"
#include "tests/sdk/SdkTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace script_engine_test {

using namespace sdktest;

namespace {

// The size test comes first because the subtraction is unsigned: with an ending longer than the
// text it would wrap round to a huge position, and compare would throw. An empty report thus gives
// a plain false.
bool EndsWith(const std::string& aText, const std::string& aEnd) {
    return aText.size() >= aEnd.size() && aText.compare(aText.size() - aEnd.size(), aEnd.size(), aEnd) == 0;
}

TEST(ScriptEngine, DefinesAreNamedWithoutRegardToCaseAndReportedWhenLookedUp) {
    TScriptRun run;
    ASSERT_TRUE(run.Start("WAIT 100\n"));
    CTestScriptEngine& engine = *run.Engine();
    // The defines every run starts with.
    EXPECT_EQ(engine.LookupDefine("SPACE", 0), " ");
    // TScriptRun::Log() reads the file of this name, so the LOG texts of the other tests are found
    // through it.
    EXPECT_EQ(engine.LookupDefine("LOGFILE", 0), "report.txt");
    EXPECT_EQ(engine.LookupDefine("BUILDNR", 0), "1234792");
    // Width and height match the default arguments of TScriptRun's constructor, 480 by 272.
    EXPECT_EQ(engine.LookupDefine("WIDTH", 0), "480");
    EXPECT_EQ(engine.LookupDefine("HEIGHT", 0), "272");
    EXPECT_EQ(engine.FindDefine("SMARTPHONE", 0), 0);  // model 29 is no smartphone
    // Names ignore case and a leading "$"; values lose their blanks.
    engine.Define("Speed", "  30 km/h \t");
    EXPECT_EQ(engine.LookupDefine("$SPEED", 0), "30 km/h");
    engine.Define("speed", "40");
    EXPECT_EQ(engine.LookupDefine("Speed", 0), "40");
    const int32_t count = engine.DefineCount();
    // With a null value the first argument is split at its first blank: "Speed" is the name and
    // "ends at the blank" the value. The count stays the same because the new definition replaces
    // the one made as "speed".
    engine.Define("Speed ends at the blank", nullptr);  // the value after the name
    EXPECT_EQ(engine.LookupDefine("speed", 0), "ends at the blank");
    EXPECT_EQ(engine.DefineCount(), count);
    // The literal is in two pieces because "\x01b" would be read as the single character 0x1B. The
    // value ends at the control character, which leaves "a".
    engine.Define("Control", "a\x01" "b");
    EXPECT_EQ(engine.LookupDefine("Control", 0), "a");
    engine.Define("Empty", "\x02");
    // A value that starts with a control character is cut to nothing, yet the name stays defined;
    // FindDefine answers 1 for it until Undefine takes it away.
    EXPECT_EQ(engine.FindDefine("Empty", 0), 1);
    EXPECT_EQ(engine.LookupDefine("Empty", 0), "");
    engine.Undefine("$empty");
    EXPECT_EQ(engine.FindDefine("Empty", 0), 0);
    // Looked up with a report line.
    engine.FindDefine("speed", 1);
    // The 1 asks for the report line, also for a name that is not defined. The line expected below
    // for the lookup of "speed" shows the definition's own spelling, "Speed".
    engine.FindDefine("Missing", 1);
    engine.DefineNumber("Negative", -12);
    EXPECT_EQ(engine.LookupDefine("Negative", 0), "-12");
    // The stop writes the report's end, so the report is read only after it. The environment owns
    // the engine, and the reference to it is not used past this point.
    run.Environment().StopTestScript();
    const std::string report = run.Report();
    EXPECT_NE(report.find("<FONT COLOR=#660000><B>Speed=[ends at the blank]</B></FONT><BR>\r\n"), std::string::npos);
    EXPECT_NE(report.find("<FONT COLOR=#660000><B>Missing</B>=<I>undefined</I></FONT><BR>\r\n"), std::string::npos);
    EXPECT_TRUE(EndsWith(report, "\r\n<HR><H1>END/ABORT</H1></HTML>"));
}

TEST(ScriptEngine, AFullDefinesAreaKeepsTheOldValueAndSaysSo) {
    TScriptRun run;
    ASSERT_TRUE(run.Start("WAIT 100\n"));
    CTestScriptEngine& engine = *run.Engine();
    engine.Define("Kept", "old");
    const std::string value(200, 'v');
    int32_t made = 0;
    // The loop ends with at most 220 bytes free. The 300-byte value below then finds no room, even
    // if the few bytes of the old "Kept" were counted as free.
    while (engine.DefinesUsed() + 220 < CTestScriptEngine::KDefinesBytes) {
        engine.Define(("Filler" + std::to_string(made++)).c_str(), value.c_str());
    }
    const int32_t used = engine.DefinesUsed();
    // The room test comes before the old definition is taken away.
    engine.Define("Kept", std::string(300, 'n').c_str());
    // A refused definition changes nothing: the old value is still found and the used size is the
    // same as before.
    EXPECT_EQ(engine.LookupDefine("Kept", 0), "old");
    EXPECT_EQ(engine.DefinesUsed(), used);
    EXPECT_LE(used, CTestScriptEngine::KDefinesBytes);
    run.Environment().StopTestScript();
    EXPECT_NE(run.Report().find("<FONT COLOR=#FF0000><B>ERROR: No more room for defines (namespace full) while adding "
                                "\"Kept\"</B></FONT>\r\n"),
              std::string::npos);
}

TEST(ScriptEngine, ASubScriptRunsAndTheCallerGoesOnAtItsNextLine) {
    TScriptRun run;
    run.WriteFile("sub.script", "LOG in the sub-script\nEND\n");
    // START comes back to the caller's next line, and a missing file only leaves a note in the
    // report. SWITCH does not come back, so the sub-script's text is logged twice and "never" is
    // not logged.
    ASSERT_TRUE(run.Start("LOG before\nSTART sub.script\nLOG after\nSTART missing.script\nLOG still\n"
                          "SWITCH sub.script\nLOG never\n"));
    run.RunToEnd();
    EXPECT_EQ(run.Log(), "before\r\nin the sub-script\r\nafter\r\nstill\r\nin the sub-script\r\n");
    const std::string report = run.Report();
    EXPECT_NE(report.find("</B>continue <B>"), std::string::npos);  // the caller started again
    EXPECT_NE(report.find("&nbsp; The file missing.script was not found<BR>"), std::string::npos);
    EXPECT_TRUE(EndsWith(report, "\r\n<HR><H1>END/ABORT</H1></HTML>"));
}

TEST(ScriptEngine, TheRunEndsWithTheReportsEndAlsoWhenEndedFromOutside) {
    {
        // Each run has a block of its own: the bridge's factories are global, and the destructor
        // of one run clears them, which would take them from a second run still alive.
        TScriptRun run;
        ASSERT_TRUE(run.Start("WAIT 100\n"));
        run.Ui().Frames(3);
        // A key of the user's ends the run.
        run.Ui().Key('A');
        EXPECT_FALSE(run.Running());
        EXPECT_TRUE(EndsWith(run.Report(), "\r\n<HR><H1>END/ABORT</H1></HTML>"));
    }
    {
        TScriptRun run;
        ASSERT_TRUE(run.Start("GRACEFUL 1\nLOG never\n"));
        run.RunToEnd();
        // Log() also gives an empty text when the log file was never made, so this holds whether
        // or not the run created one.
        EXPECT_EQ(run.Log(), "");
        EXPECT_TRUE(EndsWith(run.Report(), "\r\n<HR><H1>END/ABORT</H1></HTML>"));
    }
    {
        // A script file that cannot be read starts nothing.
        TScriptRun run;
        // This engine is not attached to the environment, so the block owns it. Being declared
        // after the run, it is destroyed before the environment it was made with.
        CTestScriptEngine engine(run.Environment());
        Tbuf<512> path;
        path.CopyZ((run.Folder() + "/none.script").c_str());
        EXPECT_EQ(engine.Start(path), 0);
    }
}

TEST(ScriptEngine, ThePoolKeepsEightIdleScriptsAndDeletesTheNinth) {
    TScriptRun run;
    ASSERT_TRUE(run.Start("WAIT 100\n"));
    CTestScriptEngine& engine = *run.Engine();
    for (int32_t i = 0; i < 9; ++i) {
        CTestScript* script = new CFileTestScript(engine);
        // ReleaseScript takes over the script and sets the caller's pointer to null, whether the
        // script goes into the pool or is deleted.
        engine.ReleaseScript(script);
        EXPECT_EQ(script, nullptr);
    }
    EXPECT_EQ(engine.PooledCount(), 8);
    // Scripts are taken by their type tag. The pool holds file scripts only, so the request for a
    // text script below gives null and leaves the count at 7.
    CTestScript* taken = engine.TakePooledScript(CFileTestScript::KTypeTag);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(engine.TakePooledScript(CTextTestScript::KTypeTag), nullptr);
    EXPECT_EQ(engine.PooledCount(), 7);
    // A script taken out belongs to the caller, who has to release or delete it.
    delete taken;
}

TEST(ScriptEngine, TheNameStoreKeepsNamesAtTheirOffsetsAsItGrows) {
    TScriptRun run;
    CTestScriptEngine engine(run.Environment());
    // The store hands out offsets, which stay good when the 200 names added below make it grow; a
    // pointer from NameAt could not be relied on in the same way.
    const int32_t first = engine.StoreName("BOT_1");
    const int32_t pair = engine.StoreNamePair("HOT", ':', "Back");
    int32_t last = 0;
    for (int32_t i = 0; i < 200; ++i) last = engine.StoreName(("Name" + std::to_string(i)).c_str());
    EXPECT_EQ(std::string(engine.NameAt(first)), "BOT_1");
    EXPECT_EQ(std::string(engine.NameAt(pair)), "HOT:Back");
    EXPECT_EQ(std::string(engine.NameAt(last)), "Name199");
    engine.ClearNameStore();
    // An offset from before the clearing reads as an empty name, not as the old text.
    EXPECT_EQ(std::string(engine.NameAt(first)), "");
}

}  // namespace

}  // namespace script_engine_test
