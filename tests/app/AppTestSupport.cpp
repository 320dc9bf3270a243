/*
 * Builds the data folders, host answers and screen controller that the bridge tests run against.
 * Two writers fill a folder with packs, one with plain filler groups and one with language images.
 * A fixture resets the two shared globals, selects the factories and makes a bridge, which starts
 * only when its Init is called, so a test writes the packs in between. The bridge then asks the
 * host callback for texts and drives the test controller, and both leave their traces in the
 * globals for the test to read.
 */
#include "tests/app/AppTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/EnvironmentSettings.h"
#include "device/language/StringNames.h"
#include "tools/langgen/LanguageImage.h"
#include "tools/packwriter/PackWriter.h"

namespace apptest {

// Every started environment has a sound manager: the app tests play through
// the real-time sink, never a sound card (unless NAV_AUDIO says otherwise).
const int gAudioSinkSelected = setenv("NAV_AUDIO", "sink", 0);

THostAnswers gAnswers;
// Kept outside the controller so that a test can read the calls and set the answers without
// holding a controller. The fixture's constructor replaces it, so set answers only after the
// fixture exists.
TControllerLog gController;

void WritePacks(const std::string& aFolder, bool aWithoutMainPack) {
    struct TPack {
        const char* iName;
        int32_t iGroups;
    };
    for (const TPack& pack : {TPack{"data.chk", 3}, TPack{"data_ra.chk", 4}, TPack{"data_ts.chk", 2},
                              TPack{"data_sp.chk", 3}}) {
        // Wrapped in std::string because == on two char pointers would compare addresses, not
        // text.
        if (aWithoutMainPack && std::string(pack.iName) == "data.chk") continue;
        packwriter::TPackBuilder builder;
        for (int32_t g = 0; g < pack.iGroups; ++g) {
            builder.AddGroup();
            const std::string text = "group" + std::to_string(g);
            builder.AddRaw(text.data(), text.size());
        }
        builder.WriteFile(aFolder + "/" + pack.iName);
    }
}

// The highest language sets how many groups are written, and gaps get filler. With languages 0 and
// 2 the main pack has groups 0 to 43: images at 41 and 43, the text "group42" at 42.
void WriteLanguagePacks(const std::string& aFolder, const std::map<std::string, std::string>& aTexts,
                        const std::vector<int32_t>& aLanguages) {
    // Starting from 0 means an empty list still writes groups 0 to 41, all of them filler.
    int32_t last = 0;
    for (int32_t language : aLanguages) last = std::max(last, language);
    auto language = [&](int32_t aLanguage) {
        std::vector<std::string> texts(KStringNameCount);
        for (int32_t i = 0; i < KStringNameCount; ++i) {
            const char* name = StringName(i);
            // A number without a name keeps an empty text, so the strings after it stay at their
            // own index.
            if (!name) continue;
            const auto given = aTexts.find(name);
            // A given text counts for language 0 only; language 2 still gets the name followed by
            // ".2".
            if (aLanguage == 0 && given != aTexts.end()) texts[size_t(i)] = given->second;
            else texts[size_t(i)] = aLanguage == 0 ? name : std::string(name) + "." + std::to_string(aLanguage);
        }
        return langgen::BuildImage(texts);
    };
    packwriter::TPackBuilder main;
    for (int32_t g = 0; g <= 41 + last; ++g) {
        main.AddGroup();
        const int32_t shown = g - 41;
        if (std::find(aLanguages.begin(), aLanguages.end(), shown) != aLanguages.end()) {
            main.AddRaw(language(shown));
        } else {
            const std::string text = "group" + std::to_string(g);
            main.AddRaw(text.data(), text.size());
        }
    }
    main.WriteFile(aFolder + "/data.chk");
    struct TExtra {
        const char* iName;
        const char* iText;
        int32_t iOffset;
    };
    for (const TExtra& extra : {TExtra{"data_ts.chk", "traffic", 1}, TExtra{"data_sp.chk", "search", 2},
                                TExtra{"data_ra.chk", "further", 3}}) {
        packwriter::TPackBuilder pack;
        // Unlike the main pack, these hold a table for every language from 0 to the highest,
        // listed or not. With highest 2 and offset 1, group 0 is "none" and group 3 is "traffic
        // 2".
        for (int32_t g = 0; g <= last + extra.iOffset; ++g) {
            pack.AddGroup();
            if (g >= extra.iOffset) {
                pack.AddRaw(langgen::BuildImage({std::string(extra.iText) + " " + std::to_string(g - extra.iOffset)}));
            } else {
                pack.AddRaw("none", 4);
            }
        }
        pack.WriteFile(aFolder + "/" + extra.iName);
    }
}

void HostCallback(int32_t aCode, void* aData) {
    // The range check keeps the index inside the three counters.
    if (aCode >= 0 && aCode <= 2) ++gAnswers.iAsked[aCode];
    // The caller's buffer must hold 264 bytes here and 32 for the device type; a longer text is
    // cut to leave room for the terminating null.
    if (aCode == 1) std::snprintf(static_cast<char*>(aData), 264, "%s", gAnswers.iUserDataPath.c_str());
    if (aCode == 2) std::snprintf(static_cast<char*>(aData), 32, "%s", gAnswers.iDeviceType.c_str());
}

namespace {

class CTestController : public CGadgetControllerInterface {
public:
    void Log(const std::string& aCall) { gController.iCalls.push_back(aCall); }
    std::string Point(const char* aName, const TPoint& aPoint, int32_t aFromHost) {
        return std::string(aName) + " " + std::to_string(aPoint.x) + "," + std::to_string(aPoint.y) + " " +
               std::to_string(aFromHost);
    }
    int32_t RunFrame() override {
        Log("RunFrame");
        if (int32_t code = gController.iLeaveInFrame) {
            // Cleared before leaving, because Leave does not come back here; otherwise each later
            // frame would leave too.
            gController.iLeaveInFrame = 0;
            Leave(code);
        }
        return gController.iFrameResult;
    }
    void PointerDown(const TPoint& aPoint, int32_t aFromHost) override {
        Log(Point("PointerDown", aPoint, aFromHost));
        if (int32_t code = gController.iLeaveInPointer) {
            gController.iLeaveInPointer = 0;
            Leave(code);
        }
    }
    void PointerUp(const TPoint& aPoint, int32_t aFromHost) override { Log(Point("PointerUp", aPoint, aFromHost)); }
    void PointerMove(const TPoint& aPoint, int32_t aFromHost) override { Log(Point("PointerMove", aPoint, aFromHost)); }
    void CloseAll() override { Log("CloseAll"); }
    void PushGadget(int32_t aId, TGadgetRecord, int32_t aResult, int32_t aReplaceable) override {
        Log("PushGadget " + std::to_string(aId) + " " + std::to_string(aResult) + " " + std::to_string(aReplaceable));
    }
    void ShowMainMenu() override { Log("ShowMainMenu"); }
    int32_t ShowAsRoot(int32_t aId) override {
        Log("ShowAsRoot " + std::to_string(aId));
        return 0;
    }
    int32_t AddAlwaysAllocated(int32_t aId) override {
        Log("AddAlwaysAllocated " + std::to_string(aId));
        return 0;
    }
    void RelayoutCurrentIfLocked() override { Log("RelayoutCurrentIfLocked"); }
    int32_t ShowOverlay(int32_t aMask, int32_t aId, int32_t aParameter) override {
        // Bits add up and no method here clears them: masks 1 and then 4 make OverlayMask answer
        // 5.
        gController.iOverlay |= aMask;
        Log("ShowOverlay " + std::to_string(aMask) + " " + std::to_string(aId) + " " + std::to_string(aParameter));
        return 0;
    }
    int32_t OverlayMask() override { return gController.iOverlay; }
    int32_t CurrentGadgetId() override { return gController.iCurrent; }
    int32_t HasGadget(int32_t aId) override {
        for (int32_t id : gController.iExisting)
            if (id == aId) return 1;
        return 0;
    }
    void ZoomMapBrowser(int32_t aStep) override { Log("ZoomMapBrowser " + std::to_string(aStep)); }
    IUIObserver* CurrentObserver() override { return gController.iObserver; }
    void InvalidateCurrent() override { Log("InvalidateCurrent"); }
    void InvalidateMapViews() override { Log("InvalidateMapViews"); }
    void SetLastUserInputTime(int64_t) override { Log("SetLastUserInputTime"); }
    int32_t IsActive() override { return 0; }
    void ResetSearchState(int32_t aId) override { Log("ResetSearchState " + std::to_string(aId)); }
};

} // namespace

CGadgetControllerInterface* NewTestController(CGameEnvironment&) { return new CTestController; }

TBridgeFixture::TBridgeFixture(bool aWithController, int32_t aWidth, int32_t aHeight)
    : iWidth(aWidth), iHeight(aHeight) {
    // Both globals start afresh for each fixture, so nothing recorded by an earlier test is
    // counted in this one.
    gController = TControllerLog();
    gAnswers = THostAnswers();
    gAnswers.iUserDataPath = iFolder.Os() + "/";
    // With a null factory the environment has no gadget controller, and frames run without one.
    SetGadgetControllerFactory(aWithController ? &NewTestController : nullptr);
    SetSettingsServiceFactory(&NewEnvironmentSettings);
    iBridge = NewNavigatorBridge();
}

TBridgeFixture::~TBridgeFixture() {
    // Null when the test has already released the bridge itself. Releasing in the body comes
    // before the members go, so the folder and clock still exist while the bridge shuts down.
    if (iBridge) iBridge->Release();
    SetGadgetControllerFactory(nullptr);
    SetSettingsServiceFactory(&NewEnvironmentSettings);
}

bool TBridgeFixture::Init(const std::string& aPaths) {
    // A named local, so the text behind iPaths stays valid throughout the bridge's Init.
    const std::string paths = aPaths.empty() ? iFolder.Os() : aPaths;
    TNavigatorInitRecord record = {};
    // Size and model are read at each call, so a test can change them between two starts.
    record.iWidth = iWidth;
    record.iHeight = iHeight;
    record.iCallback = &HostCallback;
    record.iPaths = paths.c_str();
    record.iDeviceModel = iModel;
    return iBridge->Init(&record);
}

std::vector<int32_t> TBridgeFixture::DrainKeys() {
    std::vector<int32_t> keys;
    // Without a started environment there is no queue, and the result is empty.
    if (!Environment()) return keys;
    while (int32_t key = Environment()->KeyQueue().Pop()) keys.push_back(key);
    return keys;
}

} // namespace apptest
