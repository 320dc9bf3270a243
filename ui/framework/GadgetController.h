// The screen manager: one instance of every screen class by gadget number,
// the current screen, the stack of opened screens with the result code each
// opener waits for, overlays shown without stacking, the screens kept for
// the whole run, pointer and key dispatch, and one user-interface frame per
// host frame. The environment owns it and reaches it through
// CGadgetControllerInterface; screens reach it through CAnyGadget's
// OpenGadget, Close and CloseWithResult.
//
// Screens come from the constructors registered by number (the
// application's factory); a number without one is refused with the
// factory's line "request for gadget with id %d failed".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/environment/Services.h"
#include "graphics/transitions/TransitionManager.h"
#include "ui/framework/UIManager.h"

class CGadget;
class MGadgetTheme;

// Result codes with which the opener reacts itself when the screen it
// opened closes.
constexpr int32_t KResultReattachKeyboard = 444444;
constexpr int32_t KResultCloseToo = -916275;
constexpr int32_t KResultBack = -916274;
constexpr int32_t KResultRelayout = -916273;

// The registry of names and texts that screens register for a running test
// script: identifiers from 0, -1 none.
class CScriptNames {
public:
    void Clear() { iNames.clear(); }
    int32_t Add(const char* aText);
    const char* Get(int32_t aId) const;  // null for an unknown identifier
    // A new name of the one with identifier aId, aSeparator and aText.
    int32_t Join(int32_t aId, const char* aSeparator, const char* aText);
    int32_t Count() const { return int32_t(iNames.size()); }

private:
    std::vector<std::string> iNames;
};

// What the screens read of the environment's user-interface state.
struct TGadgetUiState {
    int32_t iUiRunning = 1;           // keys are processed and screens drawn only while set
    int32_t iFixedDisplay = 0;        // fixed clock, no blinking (screenshots for documentation)
    int32_t iReleaseHoldBackOff = 0;  // pointer releases go to the screen at once
    int32_t iDrawingOff = 0;          // the test-script engine's drawing switch
    int32_t iNextClockRedraw = -1;    // second of the day the titled screens redraw their clock
    MGadgetTheme* iTheme = nullptr;   // not owned; none: plain fallbacks
    CScriptNames iScriptNames;
};

// A list screen with on-screen keyboards: reattaches its keyboard when the
// keyboard preferences it opened with result code 444444 close.
class MReattachKeyboard {
public:
    virtual void ReattachKeyboard() = 0;

protected:
    ~MReattachKeyboard() = default;
};

struct TGadgetStackEntry {
    int32_t iResultCode;      // what the opener's ChildResult receives
    int32_t iPreviousGadget;  // current before the push; current again after the pop
    int32_t iOpenedGadget;
};

class CGadgetController : public CGadgetControllerInterface, public MTransitionHost {
public:
    static constexpr int32_t KMaxStackDepth = 12;
    static constexpr int32_t KMaxAlwaysAllocated = 10;
    static constexpr int32_t KUserActiveMs = 5000;
    static constexpr int32_t KReleaseHoldBackMs = 10;

    // Makes the screen of a number: a new instance (the controller registers
    // it), or null when memory runs out.
    using TGadgetConstructor = CGadget* (*)(CGameEnvironment& aEnvironment);

    // The application passes (326, 29, 24). Leaves with -4 when the table
    // cannot be made.
    CGadgetController(CGameEnvironment* aEnvironment, int32_t aTableSize, int32_t aMainMenuGadget,
                      int32_t aQueryGadget);
    void ConstructL();
    ~CGadgetController() override;

    // ---- the factory
    void RegisterGadgetClass(int32_t aNumber, TGadgetConstructor aConstructor, const char* aClassName);
    // Builds the screen of a number and registers it with AddGadget; logs
    // the factory's failure line when no class is registered for it.
    virtual void CreateGadget(int32_t aNumber);
    // The application's queries; nothing here.
    virtual int32_t IsBackgroundSearchRunning() { return 0; }
    virtual void RefreshMapBrowser() {}
    virtual int32_t IsSmsProgressCurrent() { return 0; }
    virtual int32_t IsDrivingViewCurrent() { return 0; }
    virtual int32_t IsPhoneMenuCurrent() { return 0; }
    virtual int32_t GetScriptOverlayGadget() { return 161; }
    virtual void ShowStartScreens(int32_t /*aStartMode*/) {}
    virtual void Init();  // capture mode off
    virtual int32_t TakeScreenshot() { return 0; }

    // ---- screens and the stack
    CGadget* AddGadget(CGadget* aInstance, const char* aClassName, int32_t aNumber);
    CGadget* GetGadget(int32_t aNumber) const;  // null outside the table
    CGadget* CurrentGadget() const { return GetGadget(iCurrentGadget); }
    const char* GetGadgetName(int32_t aNumber) const;
    int32_t GadgetCount() const { return iGadgetCount; }
    // Refused, with a line on the standard error stream, when the record is
    // not of the type the screen reads: nothing is opened then.
    void PushGadget(int32_t aNumber, TGadgetRecord aRecord, int32_t aResultCode, int32_t aReplaceable) override;
    // Whether screen aNumber (built if needed) may be opened with aRecord;
    // logs the refusal.
    int32_t CheckRecord(int32_t aNumber, CGadget& aGadget, const TGadgetRecord& aRecord) const;
    // Openings refused for a record of the wrong type since start-up.
    int32_t RefusedRecordCount() const { return iRefusedRecords; }
    void PopGadget();
    int32_t ShowOverlay(int32_t aMaskBit, int32_t aNumber, int32_t aParameter) override;
    int32_t EndOverlay(int32_t aMaskBit) override;
    int32_t ShowAsRoot(int32_t aNumber) override;
    void CloseAll() override;
    int32_t PassCommandToCurrent(int32_t aCode) override;
    int32_t AddAlwaysAllocated(int32_t aNumber) override;
    int32_t IsInHistory(int32_t aNumber) const;
    void SetFirstEntryCode(int32_t aCode);
    int32_t StackDepth() const { return iStackDepth; }
    const TGadgetStackEntry& StackEntry(int32_t aIndex) const { return iStack[aIndex]; }  // 0 the oldest
    int32_t AlwaysAllocatedCount() const { return iAlwaysAllocatedCount; }
    int32_t GetResult() const { return iResult; }
    void SetResult(int32_t aValue) { iResult = aValue; }

    // ---- the frame
    int32_t RunFrame() override;
    int32_t UpdateCurrent();  // whether the current screen changed
    void DrawCurrent();
    void DescribeCurrent(CGadget& aCurrent);
    int32_t RelayoutCurrent();
    int32_t WasUserActiveRecently() const;

    // ---- pointer (aFromHost 1 from the host's touch input, 0 from scripts)
    void PointerDown(const TPoint& aPoint, int32_t aFromHost) override;
    void PointerUp(const TPoint& aPoint, int32_t aFromHost) override;
    void PointerMove(const TPoint& aPoint, int32_t aFromHost) override;
    int32_t IsPointerHeldIn(const TRect& aRect) const;
    void SetCaptureMode(int32_t aOn) { iCaptureMode = aOn; }
    int32_t ReleasePending() const { return iReleasePending; }

    // ---- the environment's view (CGadgetControllerInterface)
    void RelayoutCurrentIfLocked() override { RelayoutCurrent(); }
    int32_t OverlayMask() override { return iOverlayMask; }
    int32_t CurrentGadgetId() override { return iCurrentGadget; }
    int32_t CurrentGadgetPage() override;
    int32_t HasGadget(int32_t aNumber) override { return GetGadget(aNumber) ? 1 : 0; }
    void ZoomMapBrowser(int32_t) override {}  // the map browser's subsystem zooms
    IUIObserver* CurrentObserver() override;
    void InvalidateCurrent() override;
    void InvalidateMapViews() override {}
    void SetLastUserInputTime(int64_t aMs) override { iLastActivity = aMs; }
    int32_t IsActive() override { return WasUserActiveRecently(); }
    int32_t GadgetStackName(int32_t aDepth, Tdes& aOut) override;

    // ---- screen transitions (none on a device without animated transitions)
    CTransitionManager2D* TransitionManager() const { return iTransitionManager; }
    // Replaces the manager (null: screens change without animation); the
    // controller owns it.
    void SetTransitionManager(CTransitionManager2D* aManager);
    // Starts a transition of a kind for a change a screen makes itself
    // (a keyboard shown or hidden, a page turned); nothing without a manager.
    void StartTransition(int32_t aKind);
    int32_t TransitionFlag() const { return iTransitionFlag; }
    // MTransitionHost
    CCanvas* ScreenCanvas() override;
    int32_t IsTestScriptRunning() override;
    int32_t IsUIManagerActive() override { return iUIManager.IsActive(); }
    void SetTransitionFlag(int32_t aOn) override { iTransitionFlag = aOn; }

    CGameEnvironment* Environment() const { return iEnvironment; }
    TGadgetUiState& UiState() { return iUiState; }
    CUIManager& UIManager() { return iUIManager; }
    int32_t TableSize() const { return iTableSize; }
    int32_t FrameDrawn() const { return iFrameDrawn; }
    // The shown screen's test-script description written on the standard
    // error stream whenever it changes after a drawing (the debug settings'
    // [UserInterface] DescribeScreens): what a test script would read,
    // for host runs that check a screen's state beside its picture.
    void SetDescribeScreens(int32_t aOn) { iDescribeScreens = aOn; }

protected:
    // User activity reaches the power manager: the display wakes when it
    // was dimmed, else the next idle check moves at least 5 s ahead.
    void NoteUserActivity(int32_t aWakeDimmed);
    void MakeCurrent(int32_t aNumber);  // current, caches released
    void ReleaseWidgetsIfUnbridged();
    void LeaveTouchNavigation(int32_t aFromHost);
    TPoint AdjustedPoint(const TPoint& aPoint);  // through the current screen's adjustment

    CGameEnvironment* iEnvironment;  // not owned
    TPoint iLastPointer{-1, -1};
    TPoint iPressPoint;
    int64_t iPointerPressTime = -1;
    int32_t iTableSize;
    int32_t iMainMenuGadget;
    int32_t iQueryGadget;
    TRect iCaptureSquare{0, 0, 40, 40};
    int32_t iTransitionGadget = -1;
    CTransitionManager2D* iTransitionManager = nullptr;  // owned
    int32_t iTransitionFlag = 0;
    int32_t iCaptureMode = 0;
    int32_t iCaptureTaken = 0;
    int64_t iLastActivity = 0;
    CGadget** iGadgets = nullptr;  // owned, one slot per number
    TGadgetConstructor* iConstructors = nullptr;
    const char** iClassNames = nullptr;  // of the registered constructors
    int32_t iGadgetCount = 0;
    int32_t iCurrentGadget = -1;
    int32_t iReleasePending = 0;
    int64_t iReleaseDue = 0;
    TPoint iHeldRelease;
    int32_t iOverlayPrevious = -1;
    int32_t iOverlaySavedDepth = 0;
    int32_t iOverlayMask = 0;
    int32_t iOverlayParameter = 0;  // the record an overlay is started with
    int32_t iFrameDrawn = 0;
    int32_t iDescribeScreens = 0;
    std::string iLastDescription;
    int32_t iReplaceableTop = 0;
    TGadgetStackEntry iStack[KMaxStackDepth] = {};
    int32_t iStackDepth = 0;
    int32_t iResult = 0;
    mutable int32_t iRefusedRecords = 0;
    int32_t iAlwaysAllocated[KMaxAlwaysAllocated] = {};
    int32_t iAlwaysAllocatedCount = 0;
    CUIManager iUIManager;
    TGadgetUiState iUiState;
};

// The controller the environment creates at start-up (the factory the
// library installs): the application's table size, main menu and query
// gadget; test screens when the debug settings ask for them.
CGadgetControllerInterface* NewGadgetController(CGameEnvironment& aEnvironment);
// The second phase of a new controller: the controller, or null (deleted)
// when it cannot be made; test screens added when the debug settings ask.
CGadgetControllerInterface* ConstructGadgetController(CGadgetController* aController);
