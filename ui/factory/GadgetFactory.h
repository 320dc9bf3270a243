// The application's screen factory: every gadget number with its registered
// name, the classes the subsystems contribute for those numbers, and the
// application's controller that builds a screen from its number the first
// time it is needed. A number whose class no subsystem has contributed
// behaves as a number without a row: logged and refused, never a crash.
#pragma once
#include <cstdint>

#include "ui/framework/GadgetController.h"
#include "ui/generic/IconMenu.h"

using TGadgetId = int32_t;

struct TGadgetRow {
    TGadgetId iNumber;
    const char* iName;  // the registered name
};

constexpr int32_t KGadgetTableSize = 326;
constexpr int32_t KGadgetRowCount = 243;
constexpr int32_t KFeaturePanelLayout = 212;  // rows 1 and 84 build their panel variants

// The row of a number; null for a number without one (or outside 0..325).
const TGadgetRow* FindGadgetRow(TGadgetId aNumber);
// The rows in number order (KGadgetRowCount of them).
const TGadgetRow* GadgetRows();

// A subsystem's class for a number. aPanelsConstructor, when given, is built
// in place of aConstructor while the device's panel layout feature is on.
// Numbers without a row are not accepted (0 returned).
using TScreenConstructor = CGadgetController::TGadgetConstructor;
int32_t AddScreenClass(TGadgetId aNumber, TScreenConstructor aConstructor,
                       TScreenConstructor aPanelsConstructor = nullptr);
// Whether a class has been contributed for the number.
int32_t HasScreenClass(TGadgetId aNumber);
// Contributes the classes of the generic screens and the input screen (the
// factory does this itself before the first controller is made).
void AddUserInterfaceScreenClasses();

class CGameGadgetController;
// Something a subsystem does once the start-up screens are shown (a plan
// the desktop host asked for, say); run in the order added each time the
// start-up screens are shown. At most eight; a ninth is refused (0).
using TStartAction = void (*)(CGameGadgetController& aController, CGameEnvironment& aEnvironment);
int32_t AddStartAction(TStartAction aAction);

// The driving view's commands that start the chosen start-up screen.
constexpr int32_t KCommandMainMenu = 77;
constexpr int32_t KCommandMusicMenu = 80;
constexpr int32_t KCommandAskStartPosition = -1001;
constexpr int32_t KCommandNavigate = -1002;
constexpr int32_t KCommandMusic = -1003;
constexpr int32_t KCommandSlideShow = -1004;

class COSALActive;

// A screen that shows the map (the driving view, the map browser): the
// controller asks it to draw everything again, or to take over the current
// view settings and prepare its map again.
class MMapViewScreen {
public:
    virtual void SetFullRedraw() = 0;
    virtual void TakeOverViewSettings() = 0;

protected:
    ~MMapViewScreen() = default;
};

// The map browser as the host's wheel reaches it: one zoom step.
class MZoomableMapScreen {
public:
    virtual void ZoomStep(int32_t aDelta) = 0;

protected:
    ~MZoomableMapScreen() = default;
};

// A search screen whose list search runs in the background: the active
// object that runs it (null when it has none).
class MBackgroundSearchScreen {
public:
    virtual const COSALActive* BackgroundSearch() const = 0;

protected:
    ~MBackgroundSearchScreen() = default;
};

class CGameGadgetController : public CGadgetController {
public:
    explicit CGameGadgetController(CGameEnvironment* aEnvironment);
    // A class the controller was given directly (a test stand-in) comes
    // first; otherwise the factory's row and the contributed class.
    void CreateGadget(int32_t aNumber) override;
    // The screens that follow the switch-on screen; aStartMode is the user's
    // start-up choice (0 normal, 1 main menu, 2 navigate, 3 slide show, 4 music).
    void ShowStartScreens(int32_t aStartMode) override;
    // Capture mode from the "capture" file; the next screenshot's number
    // starts anywhere, so file names do not repeat across runs.
    void Init() override;
    // The screen as "dump<n>.bmp" in the "screen" folder (made when missing):
    // the folder's error code, else the confirmation sound's result.
    int32_t TakeScreenshot() override;
    int32_t ScreenshotCounter() const { return iScreenshotCounter; }
    // The driving view's and the map browser's full redraw, each only when
    // it exists.
    void InvalidateMapViews() override;
    // 1 when one of the search screens (cities, crossings, streets, places)
    // has its background search armed.
    int32_t IsBackgroundSearchRunning() override;
    // The map browser, when it is the shown screen, takes over the view
    // settings and prepares its map again.
    void RefreshMapBrowser() override;
    // The wheel's step to the map browser, when it is the shown screen.
    void ZoomMapBrowser(int32_t aStep) override;
    // Questions about the shown screen.
    int32_t IsSmsProgressCurrent() override { return iCurrentGadget == 103 ? 1 : 0; }
    int32_t IsDrivingViewCurrent() override { return iCurrentGadget == 0 ? 1 : 0; }
    int32_t IsPhoneMenuCurrent() override { return iCurrentGadget == 95 ? 1 : 0; }
    // Presses a hotspot of the shown screen (the widget bridge's way in).
    void TapHotspotOnCurrent(int32_t aIndex);
    // The main menu on page 8 with item 1 pending (word 9 of its record
    // keeps its value from the last opening).
    void ShowMainMenu() override;
    const TParamsMenuGadget& MainMenuRecord() const { return iMainMenuRecord; }

private:
    int32_t iScreenshotCounter = 0;
    TParamsMenuGadget iMainMenuRecord;
};

// The controller the library installs in the environment.
CGadgetControllerInterface* NewGameGadgetController(CGameEnvironment& aEnvironment);
