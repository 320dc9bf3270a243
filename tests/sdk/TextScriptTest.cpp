// The text-script language on the started navigator's test screens: every
// directive true and false (and skipped blocks nested in skipped blocks),
// the timing of the statements (WAIT, PAUSE, INPUT, the statements that
// share a frame), the touch coordinates scaled to the screen, keys as
// device buttons, the report's wrappers, and the statements that keep
// defines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "foundation/active/Active.h"
#include "tests/sdk/SdkTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace text_script_test {

using namespace sdktest;

namespace {

TEST(TextScript, EveryDirectiveTrueAndFalse) {
    struct TCase {
        const char* iDirective;
        bool iHolds;
    };
    // The defines and files of the run: X is "abc 5", N is "7", E is empty;
    // "present.txt" lies in the data folder; the current screen is the
    // recording screen, in the state "Recording".
    const std::vector<TCase> cases = {
        {"#ifdef X", true},                  {"#ifdef Missing", false},
        {"#ifndef Missing", true},           {"#ifndef x", false},
        {"#ifequal X abc 5", true},          {"#ifequal X abc", false},
        {"#ifnequal X abc", true},           {"#ifnequal X abc 5", false},
        {"#ifempty E", true},                {"#ifempty X", false},
        {"#ifempty Missing", true},          {"#ifnempty X", true},
        {"#ifnempty E", false},              {"#ifcontains X bc", true},
        {"#ifcontains X zz", false},         {"#ifncontains X zz", true},
        {"#ifncontains X ab", false},        {"#iflarger N 6", true},
        {"#iflarger N 7", false},            {"#ifnlarger N 7", true},
        {"#ifnlarger N 6", false},           {"#ifsmaller N 8", true},
        {"#ifsmaller N 7", false},           {"#ifnsmaller N 7", true},
        {"#ifnsmaller N 8", false},          {"#ifexists present.txt", true},
        {"#ifexists absent.txt", false},     {"#ifnexists absent.txt", true},
        {"#ifnexists present.txt", false},   {"#ifgadget CRecordingScreen", true},
        {"#ifgadget crecordingscreen", true}, {"#ifgadget CTestScreen", false},
        {"#ifngadget CTestScreen", true},    {"#ifngadget CRecordingScreen", false},
        {"#ifstate recording", true},        {"#ifstate Other", false},
        {"#ifnstate Other", true},           {"#ifnstate Recording", false},
    };
    std::string script = "#define X abc 5\n#define N 7\n#define E\n";
    for (const TCase& c : cases) script += std::string(c.iDirective) + "\nLOG yes " + c.iDirective + "\n#endif\n";
    script += "END\n";
    TScriptRun run;
    run.WriteFile("present.txt", "here");
    OpenRecordingScreen(run);
    ASSERT_TRUE(run.Start(script));
    run.RunToEnd();
    const std::string log = run.Log();
    for (const TCase& c : cases) {
        EXPECT_EQ(log.find(std::string("yes ") + c.iDirective + "\r\n") != std::string::npos, c.iHolds) << c.iDirective;
    }
    const std::string report = run.Report();
    EXPECT_NE(report.find("<FONT COLOR=ORANGE>CRecordingScreen</FONT><BR>"), std::string::npos);
    EXPECT_NE(report.find("<FONT COLOR=RED>Recording</FONT><BR>"), std::string::npos);
}

TEST(TextScript, SkippedBlocksSkipTheBlocksInsideThemAndAScreenWithoutStateCounts) {
    TScriptRun run;
    ASSERT_TRUE(run.Start("#ifdef Missing\n"
                          "LOG 1\n"
                          "#ifndef Missing\n"
                          "LOG 2\n"
                          "#endif\n"
                          "LOG 3\n"
                          "#endif\n"
                          "LOG 4\n"
                          // The root test screen has no sub-state.
                          "#ifstate anything\n"
                          "LOG 5\n"
                          "#endif\n"
                          "#ifnstate anything\n"
                          "LOG 6\n"
                          "#endif\n"
                          "END\n"));
    run.RunToEnd();
    EXPECT_EQ(run.Log(), "4\r\n5\r\n");
    const std::string report = run.Report();
    // A skipped line is echoed in grey between rules.
    EXPECT_NE(report.find("<HR><FONT COLOR=#DDDDDD>LOG 1<BR>\r\n</FONT>"), std::string::npos);
    EXPECT_NE(report.find("<FONT COLOR=RED><no state></FONT><BR>"), std::string::npos);
}

// The frames until the recording screen has seen aKeys keys, and the
// virtual milliseconds they took.
struct TTiming {
    int32_t iFrames = 0;
    int64_t iMs = 0;
};
TTiming FramesUntilKeys(TScriptRun& aRun, size_t aKeys, int32_t aMax = 400) {
    const int64_t start = TickCountMs();
    TTiming t;
    while (Recorded().iKeys.size() < aKeys && t.iFrames < aMax) {
        aRun.Ui().Frames(1);
        ++t.iFrames;
    }
    t.iMs = TickCountMs() - start;
    return t;
}

TEST(TextScript, TheStatementsTakeTheirFramesAndTheirTime) {
    TScriptRun run;
    OpenRecordingScreen(run);
    ASSERT_TRUE(run.Start("KEYDOWN,65\nWAIT 2\nKEYDOWN,66\nPAUSE 0\nKEYDOWN,67\nPAUSE 4\nKEYDOWN,68\n"
                          "; a comment, a label and HOME take no frame of their own\n:label\nKEYDOWN,69\n"
                          "INPUT xyz\nKEYDOWN,70\nWAIT 0.5\nKEYDOWN,71\nEND\n"));
    ASSERT_EQ(FramesUntilKeys(run, 1).iFrames, 1);
    const TTiming wait = FramesUntilKeys(run, 2);
    EXPECT_GE(wait.iMs, 2000);
    EXPECT_LE(wait.iMs, 2100);
    EXPECT_GE(wait.iFrames, 5);
    EXPECT_EQ(FramesUntilKeys(run, 3).iFrames, 4);  // PAUSE 0: its frame, two frames, then the key's
    EXPECT_EQ(FramesUntilKeys(run, 4).iFrames, 6);
    EXPECT_EQ(FramesUntilKeys(run, 5).iFrames, 1);  // the comment and the label in the same frame
    // INPUT: the three letters on the three frames after it.
    EXPECT_EQ(FramesUntilKeys(run, 6).iFrames, 2);
    EXPECT_EQ(FramesUntilKeys(run, 7).iFrames, 1);
    EXPECT_EQ(FramesUntilKeys(run, 8).iFrames, 1);
    EXPECT_EQ(FramesUntilKeys(run, 9).iFrames, 1);
    EXPECT_EQ(std::vector<int32_t>(Recorded().iKeys.begin() + 5, Recorded().iKeys.end()),
              (std::vector<int32_t>{'x', 'y', 'z', 'F'}));
    const TTiming half = FramesUntilKeys(run, 10);
    EXPECT_GE(half.iMs, 500);
    EXPECT_LT(half.iMs, 600);
    run.RunToEnd();
    EXPECT_FALSE(run.Running());
}

TEST(TextScript, TouchesAreScaledToTheScreenAndOnlyTheReleaseTakesAFrame) {
    TScriptRun run;  // 480 x 272
    OpenRecordingScreen(run);
    ASSERT_TRUE(run.Start("MOUSEEVENT,0,160,120\nMOUSEEVENT,1,160,120\nMOUSEEVENT,2,160,120\nKEYDOWN,65\nEND\n"));
    run.Ui().Frames(1);
    // Down and move share the release's frame; the release waits a moment
    // in the screen manager before it reaches the screen.
    ASSERT_EQ(Recorded().iDowns.size(), 1u);
    EXPECT_EQ(Recorded().iDowns[0].x, 240);
    EXPECT_EQ(Recorded().iDowns[0].y, 136);
    EXPECT_TRUE(Recorded().iKeys.empty());
    run.RunToEnd();
    run.Ui().Frames(2);
    ASSERT_EQ(Recorded().iUps.size(), 1u);
    EXPECT_EQ(Recorded().iUps[0].x, 240);
    EXPECT_EQ(Recorded().iUps[0].y, 136);
    EXPECT_EQ(Recorded().iKeys, std::vector<int32_t>{65});
}

TEST(TextScript, InInputModeOneKeysReachTheScreenAsDeviceButtons) {
    TScriptRun run;
    OpenRecordingScreen(run);
    ASSERT_TRUE(run.Start("U1\nKEYDOWN,20\nKEYDOWN,8\nKEYDOWN,13\nKEYDOWN,21\nU0\nKEYDOWN,20\nEND\n"));
    run.RunToEnd();
    // The device buttons' keys, and the run went on after each.
    EXPECT_EQ(Recorded().iKeys, (std::vector<int32_t>{22, 27, 13, 23, 20}));
    EXPECT_NE(run.Report().find("END<BR>"), std::string::npos);
}

TEST(TextScript, TheReportEchoesEveryStatementInItsColour) {
    TScriptRun run;
    ASSERT_TRUE(run.Start("; a comment\nlog lower case words become upper case\n:a label\nwait 0\n"
                          "1 ends the script\nLOG never\n"));
    run.RunToEnd();
    const std::string report = run.Report();
    EXPECT_NE(report.find("<FONT COLOR=#007700>; a comment<BR>\r\n</FONT>"), std::string::npos);
    EXPECT_NE(report.find("<FONT COLOR=#000099>LOG <B> lower case words become upper case<BR>\r\n</B></FONT>"),
              std::string::npos);
    EXPECT_NE(report.find("<FONT COLOR=#DDDDDD>:a label<BR>\r\n</FONT>"), std::string::npos);
    EXPECT_NE(report.find("WAIT 0<BR>\r\n"), std::string::npos);
    EXPECT_EQ(run.Log(), "lower case words become upper case\r\n");
    EXPECT_EQ(report.find("never"), std::string::npos);
    EXPECT_EQ(report.find("<HR><FONT SIZE=7><B>"), 0u);
}

TEST(TextScript, TheStatementsThatKeepDefines) {
    TScriptRun run;
    run.WriteFile("input.txt", "first line  \r\nsecond\r\n");
    ASSERT_TRUE(run.Start("#define A 5\nADD A 3\nADD B 2\nAPPEND S Hello\nAPPEND S  world\n"
                          "APPEND L " + std::string(150, 'x') + "\nREADFILE input.txt\nREAD R1\nREAD R2\nREAD R3\n"
                          "SDK \"GetNavigatorVersionInfo|\" VERSION\nSDK Nope| UNKNOWN\nSDK \"Get SdkVersion, Info|\" Q\n"
                          "TIME X1\nJUMP there\nLOG skipped\n:there\nLOG $A\nLOG $B\nLOG $S\nLOG $R1\nLOG $R3\n"
                          "LOG $VERSION\n#define LOGFILE other.txt\nLOG elsewhere\nCLEAR\n#ifdef A\nLOG kept\n#endif\n"
                          "END\n"));
    run.RunToEnd();
    EXPECT_EQ(run.Log(), "$A=8\r\n$B=2\r\n$S=Helloworld\r\n$R1=first line\r\n$R3=\r\n$VERSION=9\r\n");
    EXPECT_EQ(run.ReadFile("other.txt"), "elsewhere\r\n");
    const std::string report = run.Report();
    EXPECT_NE(report.find("L=[" + std::string(127, 'x') + "]"), std::string::npos);  // held to 127 bytes
    EXPECT_EQ(report.find("UNKNOWN="), std::string::npos);  // a failed command defines nothing
    EXPECT_NE(report.find("X1=[0]"), std::string::npos);  // no time passed in the run
}

TEST(TextScript, AScriptFileWithoutTheLastLineEndAndUnknownWordsRuns) {
    TScriptRun run;
    ASSERT_TRUE(run.Start("EXTRA words do nothing\r\nTHINGS too\r\nLOG last"));
    run.RunToEnd();
    EXPECT_EQ(run.Log(), "last\r\n");
}

}  // namespace

}  // namespace text_script_test
