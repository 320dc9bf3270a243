// The harness of the task-flow and preference-screen tests: the started
// navigator (the demo data's main pack for fonts and texts, the virtual
// clock) whose gadget controller builds the real task and preference
// screens, with an opener screen that records what reaches it (child
// results, layouts, closes) and stand-ins for chosen gadget numbers that
// record the record and result code they were opened with and let the test
// answer them: fill the record the screen was given, then close it.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "tests/support/ScreenClasses.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/framework/GadgetController.h"
#include "ui/framework/TitledGadget.h"

namespace tasktest {

// One start of a stand-in.
struct TOpened {
    int32_t iGadget;
    void* iRecord;
    int32_t iCode;  // the result code its opener waits for
};

// A screen that stands in for another: it records its start and is
// answered by the test.
class CStandIn : public CTitledGadget {
public:
    explicit CStandIn(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 16) {}
    // A stand-in takes whatever record its opener passes: the test reads it.
    int32_t TakesRecord(const TGadgetRecord&) const override { return 1; }
    void Start(void* aParameters) override;
    void Prepare() override {}
    void Layout() override {}
    void Draw() override {}
    int32_t HandleCommand(int32_t) override { return 0; }
};

// The screen that opens the one under test; it records what reaches it.
class COpener : public CTitledGadget, public MReattachKeyboard {
public:
    static constexpr int32_t KNumber = 306;
    explicit COpener(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 16) {}
    void Start(void*) override {}
    void Prepare() override {}
    void Layout() override;
    void Draw() override {}
    void ChildResult(int32_t aCode) override;
    void Close() override;
    void ReattachKeyboard() override { iEvents.push_back("keyboard"); }

    std::vector<std::string> iEvents;  // "result N", "layout", "close", "keyboard"
};

struct THarnessOptions {
    int32_t iWidth = 480;
    int32_t iHeight = 272;
    int32_t iModel = 29;
    std::set<int32_t> iStandIns;
    std::vector<std::pair<int32_t, int32_t>> iFeatures;
    bool iIconPacks = false;  // the demo data's icon packs in the folder (the screens' images)
    // Writes files into the data folder before the navigator starts.
    std::function<void(const std::string&)> iBeforeStart;
};

class THarness {
public:
    explicit THarness(const THarnessOptions& aOptions = THarnessOptions());
    bool Started() const { return iStarted; }

    CGameEnvironment& Environment() { return iUi.Environment(); }
    CGadgetController& Controller() { return iUi.Controller(); }
    CGameSettings& Settings() { return *Environment().GetSettings(); }
    int32_t& Word(int32_t aWord) { return Settings()[aWord]; }
    void Feature(int32_t aFeature, int32_t aOn) { Environment().Features().SetFeature(aFeature, aOn); }
    COpener& Opener();

    // The opener opens a screen (its events and the stand-ins' starts cleared first).
    void Open(int32_t aGadget, TGadgetRecord aRecord, int32_t aCode);
    int32_t Current() { return Controller().CurrentGadgetId(); }
    CGadget* CurrentGadget() { return Controller().CurrentGadget(); }
    template <class T> T& Screen(int32_t aNumber) { return *static_cast<T*>(Controller().GetGadget(aNumber)); }
    // The gadgets on the stack above the opener, oldest first.
    std::vector<int32_t> Stack();

    // The stand-ins' starts, oldest first; the last one.
    const std::vector<TOpened>& Opened() const;
    TOpened LastOpened() const;
    // The current screen (a stand-in) is answered: aFill gets its record,
    // then it closes with aResult.
    void Answer(const std::function<void(void*)>& aFill = nullptr, int32_t aResult = 0);
    // The opener's events, joined by ", ".
    std::string Events();
    // The flash message on screen ("" none); cleared.
    std::string TakeFlash();
    // The language text of a string name.
    std::string Text(const char* aName);

    void Key(int32_t aCode);  // straight to the current screen
    // Two frames, then the screen as a PNG beside the other screen pictures; its path.
    std::string Picture(const std::string& aName);
    void Frames(int32_t aCount) { iUi.Frames(aCount); }

    // The screen classes the harness adds go again with it, for the tests
    // after it (first: it looks before they are added, and goes last).
    test::TScopedScreenClasses iClasses;
    uitest::TUiBridge iUi;

private:
    bool iStarted = false;
};

}  // namespace tasktest
