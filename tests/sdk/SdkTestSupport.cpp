/*
 * Connects the SDK tests to the real bridge, exchange folder and script engine. TCommandInterface
 * sets global factories that have to be in place before the bridge is made, and TScriptRun keeps
 * that order through its members. A run writes its script to the data folder, starts an engine on
 * it and hands the engine to the environment; frames then drive it until it ends, and the results
 * are read back from files. Keys and pointer points that reach the recording screen go into one
 * global record, which each new TScriptRun empties.
 */
#include "tests/sdk/SdkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Bridge.h"
#include "app/GameEnvironment.h"
#include "sdk/commands/MicroBrowserSdk.h"
#include "sdk/commands/SdkIdler.h"
#include "ui/framework/TitledGadget.h"

namespace sdktest {

namespace {

void DeleteRunner(CMicroBrowserSDKController* aController) { delete aController; }

// Global because the controller creates the screen through a factory, so a test has no pointer to
// it and reads the input through Recorded().
TRecorded gRecorded;

}  // namespace

class CRecordingScreen : public CTitledGadget {
public:
    explicit CRecordingScreen(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 4) {
        iClassName = "CRecordingScreen";
    }
    void Start(void*) override {}
    void Prepare() override {}
    void Layout() override {
        CTitledGadget::Layout();
        // The hotspot covers the whole canvas, so that a touch at any point lands on one. Without
        // a canvas there is no size to cover and none is added.
        if (iCanvas) AddHotspot(0, TRect(0, 0, iCanvas->Width(), iCanvas->Height()), KHotspotTouchable);
    }
    void Draw() override { CTitledGadget::Draw(); }
    // Every key, before the framework's own use of some (the arrows move
    // the highlight, Enter taps).
    int32_t FilterKey(int32_t aKey) override {
        gRecorded.iKeys.push_back(aKey);
        // A result of 1 claims the key, so the framework does not go on to use it.
        return 1;
    }
    void PointerDown(const TPoint& aPoint) override { gRecorded.iDowns.push_back(aPoint); }
    int32_t PointerUp(const TPoint& aPoint) override {
        gRecorded.iUps.push_back(aPoint);
        return 0;
    }
    const char* GetSubStateName() override { return "Recording"; }
};

TRecorded& Recorded() { return gRecorded; }

TCommandInterface::TCommandInterface() {
    // TScriptRun declares its TCommandInterface before the bridge: the factories are set before
    // the bridge is made and cleared only after it is destroyed.
    SetCommandIdlerFactory(&NewSdkIdler);
    SetMicroBrowserControllerFactory(&NewMicroBrowserController, &DeleteRunner);
}

TCommandInterface::~TCommandInterface() {
    SetCommandIdlerFactory(nullptr);
    SetMicroBrowserControllerFactory(nullptr, nullptr);
}

void TReplies::OnReply(const char* aText, const char* aStatus, int32_t aValue) {
    // A std::string cannot be made from a null pointer, so null is written out as a word: the text
    // "A|" with a null status and the value 3 is kept as "A|/(null)/3".
    iTexts.push_back(aText ? aText : "(null)");
    iAnswers.push_back(std::string(aText ? aText : "(null)") + "/" + (aStatus ? aStatus : "(null)") + "/" +
                       std::to_string(aValue));
}

std::string TReplies::Take() {
    // Copied before the lists are cleared; with no answer so far the result is an empty text.
    const std::string last = iTexts.empty() ? std::string() : iTexts.back();
    iAnswers.clear();
    iTexts.clear();
    return last;
}

std::string SendThroughBridge(NavigatorBridgeInterface& aBridge, const std::string& aCommand) {
    // The reply object lives only for this call, so the answer has to come within the one frame
    // run below. Any count other than one fails the test and names the command.
    TReplies replies;
    aBridge.SendCommand(aCommand.c_str(), &replies, 0);
    aBridge.RunFrame();
    EXPECT_EQ(replies.iAnswers.size(), 1u) << aCommand;
    return replies.Take();
}

// ---- the exchange folder ------------------------------------------------------------------------------------

TExchange::TExchange(const std::string& aDataFolder) : iFolder(aDataFolder + "/SDKFileCalls") {
    std::filesystem::create_directories(iFolder);
}

void TExchange::WriteRequest(const std::string& aSender, const std::string& aReceiver, uint32_t aProcess,
                             uint32_t aSequence, const std::string& aRecord, bool aWithMessage) {
    const std::string stem = iFolder + "/" + aSender + "." + aReceiver + "." + std::to_string(aProcess) + "." +
                             std::to_string(aSequence);
    if (aWithMessage) {
        // The inner block closes the message file before the marker is created, so whoever waits
        // for the marker finds the message complete.
        std::ofstream message(stem + ".message", std::ios::binary);
        message << aRecord;
        message.put('\0');
    }
    std::ofstream marker(stem + ".finished", std::ios::binary);
    // The length is given because the NUL belongs to the marker: six letters, the line end and the
    // NUL make 8 bytes, and writing it as a C string would stop before the NUL.
    marker.write("finish\n\0", 8);
}

bool TExchange::Exists(const std::string& aName) const { return std::filesystem::exists(iFolder + "/" + aName); }

std::string TExchange::Read(const std::string& aName) const {
    std::ifstream file(iFolder + "/" + aName, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> TExchange::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(iFolder)) names.push_back(entry.path().filename());
    // A directory is listed in no fixed order; sorting lets tests compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
}

void TExchange::Remove(const std::string& aName) const { std::filesystem::remove_all(iFolder + "/" + aName); }

// ---- a test run ---------------------------------------------------------------------------------------------

TScriptRun::TScriptRun(int32_t aWidth, int32_t aHeight) : iUi(aWidth, aHeight) {
    gRecorded = TRecorded();
    // Set before Start() below, so that the recording screen's registration is ready when the
    // interface comes up.
    uitest::gExtraScreens = [](CGadgetController& aController) {
        aController.RegisterGadgetClass(
            KRecordingScreen, [](CGameEnvironment& aEnvironment) -> CGadget* { return new CRecordingScreen(&aEnvironment); },
            "CRecordingScreen");
    };
    EXPECT_TRUE(iUi.Start());
}

TScriptRun::~TScriptRun() {
    // The run ends before the bridge goes (the report gets its end).
    if (iUi.iBridge.Environment()) Environment().StopTestScript();
}

void TScriptRun::WriteFile(const std::string& aName, const std::string& aText) {
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // engine opens it.
    std::ofstream(Folder() + "/" + aName, std::ios::binary) << aText;
}

std::string TScriptRun::ReadFile(const std::string& aName) {
    std::ifstream file(Folder() + "/" + aName, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool TScriptRun::Start(const std::string& aScript) {
    WriteFile("test.script", aScript);
    auto* engine = new CTestScriptEngine(Environment());
    Tbuf<512> path;
    path.CopyZ((Folder() + "/test.script").c_str());
    if (!engine->Start(path)) {
        // Until it is attached the engine belongs to this function, so a failed start deletes it
        // here. Afterwards the environment owns it and iEngine only points to it.
        delete engine;
        return false;
    }
    Environment().AttachTestScript(engine);
    iEngine = engine;
    return true;
}

int32_t TScriptRun::RunToEnd(int32_t aMax) {
    int32_t frames = 0;
    while (frames < aMax && Running()) {
        iUi.Frames(1);
        ++frames;
    }
    // The engine may be gone once the run is over, so the pointer is dropped. If aMax frames pass
    // first, the run is still active and the pointer stays.
    if (!Running()) iEngine = nullptr;
    return frames;
}

void OpenRecordingScreen(TScriptRun& aRun) {
    aRun.Ui().Controller().PushGadget(KRecordingScreen, nullptr, 1, 0);
    aRun.Ui().Frames(1);
}

std::vector<std::string> Fields(const std::string& aRecord) {
    std::vector<std::string> fields;
    size_t start = 0;
    // Only text closed by a bar becomes a field: "A||B|rest" has bars at 1, 2 and 4 and gives "A",
    // "" and "B", while "rest" is dropped.
    for (size_t bar = aRecord.find('|'); bar != std::string::npos; bar = aRecord.find('|', start)) {
        fields.push_back(aRecord.substr(start, bar - start));
        start = bar + 1;
    }
    return fields;
}

}  // namespace sdktest
