// A data folder with the four resource packs a start opens, the host
// callback the tests answer, and stand-ins for the screens and the test
// script whose calls the tests watch.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/Bridge.h"
#include "app/GameEnvironment.h"
#include "app/environment/Services.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/support/Harness.h"

namespace apptest {

// Writes data.chk, data_ra.chk, data_ts.chk and data_sp.chk (unless
// aWithoutMainPack leaves out data.chk) into aFolder.
void WritePacks(const std::string& aFolder, bool aWithoutMainPack = false);

// The four packs with language tables: the main pack holds the language
// image of each of aLanguages (group 41 + language) whose text of each
// string is its name (language 0) or its name, "." and the language number,
// unless aTexts gives language 0's text of a name; the traffic, local-search
// and further packs hold one-string tables "traffic N", "search N" and
// "further N" at the items of language N (N + 1, N + 2, N + 3).
void WriteLanguagePacks(const std::string& aFolder, const std::map<std::string, std::string>& aTexts = {},
                        const std::vector<int32_t>& aLanguages = {0});

// The callback: user data path and device-type text, counting the asks.
struct THostAnswers {
    std::string iUserDataPath;
    std::string iDeviceType = "DESKTOP";
    int32_t iAsked[3] = {};
};
extern THostAnswers gAnswers;
void HostCallback(int32_t aCode, void* aData);

// What a gadget controller stand-in records and answers.
struct TControllerLog {
    std::vector<std::string> iCalls;
    int32_t iFrameResult = 1;
    int32_t iLeaveInFrame = 0;     // a code RunFrame leaves with once
    int32_t iLeaveInPointer = 0;   // a code PointerDown leaves with once
    int32_t iCurrent = 9;
    std::vector<int32_t> iExisting{9, 26};
    int32_t iOverlay = 0;
    IUIObserver* iObserver = nullptr;
};
extern TControllerLog gController;
CGadgetControllerInterface* NewTestController(CGameEnvironment& aEnvironment);

// A screen's observer that records what reaches it.
class TRecordingObserver : public IUIObserver {
public:
    void OnDeviceEvent(int32_t aCode, int32_t aValue) override { iEvents.push_back({aCode, aValue}); }
    void SetLockMode(int32_t aMode) override { iModes.push_back(aMode); }
    std::vector<std::pair<int32_t, int32_t>> iEvents;
    std::vector<int32_t> iModes;
};

// A test script whose steps return the listed results in turn.
class CScriptedEngine : public MTestScriptEngine {
public:
    explicit CScriptedEngine(std::vector<int32_t> aSteps, int32_t* aDeleted = nullptr)
        : iSteps(std::move(aSteps)), iDeleted(aDeleted) {}
    ~CScriptedEngine() override {
        if (iDeleted) ++*iDeleted;
    }
    int32_t Step() override {
        const int32_t r = iNext < iSteps.size() ? iSteps[iNext] : 1;
        ++iNext;
        return r;
    }
    void EndRun() override { ++iEnded; }
    int32_t IsFinished() override { return 0; }
    int32_t IsHalted() override { return 0; }
    int32_t AppendText(const char*) override { return 0; }
    void AppendEntry(const char*, const char*, const char*) override {}
    const char* TextAt(int32_t*) override { return ""; }
    void ClearText() override {}

    std::vector<int32_t> iSteps;
    size_t iNext = 0;
    int32_t iEnded = 0;
    int32_t* iDeleted;
};

// A started bridge on a fresh data folder, released at the end.
class TBridgeFixture {
public:
    explicit TBridgeFixture(bool aWithController = true, int32_t aWidth = 48, int32_t aHeight = 32);
    ~TBridgeFixture();
    bool Init(const std::string& aPaths = "");
    int32_t iModel = 29;
    NavigatorBridgeInterface* operator->() { return iBridge; }
    CGameEnvironment* Environment() { return BridgeEnvironment(); }
    // The key codes waiting in the environment's queue, taken out.
    std::vector<int32_t> DrainKeys();

    test::ScopedVirtualClock iClock;
    test::TTempFolder iFolder;
    NavigatorBridgeInterface* iBridge = nullptr;
    int32_t iWidth;
    int32_t iHeight;
};

} // namespace apptest
