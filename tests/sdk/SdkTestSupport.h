// What the tests of the external command interface and the test scripts
// share: the command idle object installed in the bridge for the life of a
// fixture, the host's reply object, the exchange folder's files as another
// application writes and reads them, and a test run of the script engine on
// the test screens.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "include/navigator/NavigatorBridge.h"
#include "sdk/testscripts/TestScriptEngine.h"
#include "tests/ui/UiTestSupport.h"

namespace sdktest {

// Installs the command idle object's factory (and the local runner's)
// while it lives; the bridge made in its lifetime has the idle object.
class TCommandInterface {
public:
    TCommandInterface();
    ~TCommandInterface();
};

// The host's reply object: every answer as "text/status/value".
class TReplies : public NavigatorCommandReply {
public:
    void OnReply(const char* aText, const char* aStatus, int32_t aValue) override;
    std::vector<std::string> iAnswers;
    std::vector<std::string> iTexts;
    std::string Take();  // the last answer's text, and forget them all
};

// The fields of a reply record: each ends with "|".
std::vector<std::string> Fields(const std::string& aRecord);

// Sends aCommand through the bridge's send-command operation and runs one
// frame: the reply record's text.
std::string SendThroughBridge(NavigatorBridgeInterface& aBridge, const std::string& aCommand);

// The exchange folder below a data folder, as another application sees it.
class TExchange {
public:
    explicit TExchange(const std::string& aDataFolder);
    std::string Folder() const { return iFolder; }
    // The request's bytes (a NUL is added) and then its marker.
    void WriteRequest(const std::string& aSender, const std::string& aReceiver, uint32_t aProcess,
                      uint32_t aSequence, const std::string& aRecord, bool aWithMessage = true);
    bool Exists(const std::string& aName) const;
    std::string Read(const std::string& aName) const;  // whole file, "" when missing
    std::vector<std::string> Names() const;            // sorted
    void Remove(const std::string& aName) const;

private:
    std::string iFolder;
};

// The script engine on the test screens: a script file in the data folder
// started as a run (attached to the environment), frames, and what the run
// wrote.
class TScriptRun {
public:
    explicit TScriptRun(int32_t aWidth = 480, int32_t aHeight = 272);
    ~TScriptRun();
    uitest::TUiBridge& Ui() { return iUi; }
    CGameEnvironment& Environment() { return iUi.Environment(); }
    std::string Folder() { return iUi.iBridge.iFolder.Os(); }
    void WriteFile(const std::string& aName, const std::string& aText);
    std::string ReadFile(const std::string& aName);
    // Starts the text as "test.script": false when the run did not start.
    bool Start(const std::string& aScript);
    CTestScriptEngine* Engine() { return iEngine; }
    bool Running() { return Environment().IsTestScriptActive(); }
    // Frames until the run is over (at most aMax): the frames run.
    int32_t RunToEnd(int32_t aMax = 2000);
    std::string Report() { return ReadFile("replay.html"); }
    std::string Log() { return ReadFile("report.txt"); }

private:
    TCommandInterface iInterface;
    uitest::TUiBridge iUi;
    CTestScriptEngine* iEngine = nullptr;  // owned by the environment once attached
};

// A screen (number KNumber) that records the keys and pointer points that
// reach it; registered in every TScriptRun.
class CRecordingScreen;
constexpr int32_t KRecordingScreen = 310;
struct TRecorded {
    std::vector<int32_t> iKeys;
    std::vector<TPoint> iDowns, iUps;
};
TRecorded& Recorded();
// Opens the recording screen over the root.
void OpenRecordingScreen(TScriptRun& aRun);

}  // namespace sdktest
