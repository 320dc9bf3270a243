// The services the environment reaches through a small interface because
// their own subsystems provide them: the gadget controller (the screens),
// the settings store with its files, and the test-script engine. Until a
// subsystem installs its factory the environment holds null there and the
// callers do without (no screens are drawn, no settings are read or saved).
// The screen is a plain RGB565 buffer owned by the environment until the
// drawing canvas takes its place.
#pragma once
#include <cstdint>

#include "app/environment/GadgetRecord.h"
#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"

class CGameEnvironment;
class CSerialStream;
class IUIObserver;
class Tdes;

// The screen manager, as the bridge, the frame driver and the environment
// use it.
class CGadgetControllerInterface : public CBase {
public:
    // One user-interface frame (transition, one key, update, draw):
    // non-zero to keep running.
    virtual int32_t RunFrame() = 0;
    // Pointer events from the host (aFromHost 1), passed to the current screen.
    virtual void PointerDown(const TPoint& aPoint, int32_t aFromHost) = 0;
    virtual void PointerUp(const TPoint& aPoint, int32_t aFromHost) = 0;
    virtual void PointerMove(const TPoint& aPoint, int32_t aFromHost) = 0;
    virtual void CloseAll() = 0;
    // Opens screen aId with its parameter record (none: nullptr); a record
    // of another type than the screen reads is refused and the screen is
    // not opened.
    virtual void PushGadget(int32_t aId, TGadgetRecord aRecord, int32_t aResultCode, int32_t aReplaceable) = 0;
    virtual int32_t ShowAsRoot(int32_t aId) = 0;
    // Opens the main menu as the host's main-menu key does, with the main
    // menu's own record (kept for the run); nothing without a main menu.
    virtual void ShowMainMenu() {}
    virtual int32_t AddAlwaysAllocated(int32_t aId) = 0;  // its index in the list
    virtual void RelayoutCurrentIfLocked() = 0;
    virtual int32_t ShowOverlay(int32_t aMaskBit, int32_t aId, int32_t aParameter) = 0;
    virtual int32_t OverlayMask() = 0;
    // Ends the overlay of a mask bit (the screen beneath returns when none is left).
    virtual int32_t EndOverlay(int32_t /*aMaskBit*/) { return 0; }
    virtual int32_t CurrentGadgetId() = 0;    // -1 when no screen is current
    virtual int32_t CurrentGadgetPage() { return -1; }  // the current screen's page; -1 none
    virtual int32_t HasGadget(int32_t aId) = 0;  // the screen exists in the table
    virtual void ZoomMapBrowser(int32_t aStep) = 0;  // the map browser (gadget 26)
    // The current screen's observer and redraw, while the current index lies
    // inside the table; null / nothing otherwise.
    virtual IUIObserver* CurrentObserver() = 0;
    virtual void InvalidateCurrent() = 0;
    virtual void InvalidateMapViews() = 0;
    virtual void SetLastUserInputTime(int64_t aMs) = 0;
    virtual int32_t IsActive() = 0;  // the activity query
    // The class name of the screen that stack entry aDepth (0 the top) opened:
    // 1, or 0 below the bottom of the stack.
    virtual int32_t GadgetStackName(int32_t /*aDepth*/, Tdes& /*aOut*/) { return 0; }
    // The screen aId (the address search) forgets its search state.
    virtual void ResetSearchState(int32_t /*aId*/) {}
    // Hands a command to the current screen's command handling, as one of
    // its own buttons would: 1 when a screen took it.
    virtual int32_t PassCommandToCurrent(int32_t /*aCode*/) { return 0; }
};
using TGadgetControllerFactory = CGadgetControllerInterface* (*)(CGameEnvironment& aEnvironment);
// Installed by the screens' subsystem; start-up creates the controller with it.
void SetGadgetControllerFactory(TGadgetControllerFactory aFactory);
TGadgetControllerFactory GadgetControllerFactory();

// The settings store and the environment operations that read and write its
// files.
class CGameSettings;

class MSettingsService {
public:
    virtual ~MSettingsService() = default;
    virtual CGameSettings* Store() { return nullptr; }  // the settings words and records
    virtual int32_t Word(int32_t aIndex) = 0;
    virtual void SetWord(int32_t aIndex, int32_t aValue) = 0;
    virtual void LoadSettings() = 0;
    virtual void SetLanguage(int32_t aLanguage) = 0;  // reloads the texts
    // 0, or the error of the write (a negative code).
    virtual int32_t SaveSettings(int32_t aReport) = 0;
    virtual int32_t SaveMapSettings(int32_t aReport) = 0;
    virtual void LoadMapSettings(int32_t aReport) = 0;
    virtual void WriteDeviceInfo() = 0;
    virtual void ReadCompanionFile(int32_t aFirstPass) = 0;
    virtual void ApplySettingsIni(const Tdes& aPath) = 0;
    virtual void ResetToDefaults() = 0;
    virtual void CleanUpCountdown() = 0;
    // The fixed group of options test scripts start from.
    virtual void ResetOptionsForScript() {}
    // The stream every settings file is read and written through (the
    // base environment's); null: a stream of its own each time.
    virtual void UseSettingsStream(CSerialStream* /*aStream*/) {}
};
using TSettingsServiceFactory = MSettingsService* (*)(CGameEnvironment& aEnvironment);
// The factory in force; at first the environment's own settings store
// (NewEnvironmentSettings). Null: the environment runs without settings.
void SetSettingsServiceFactory(TSettingsServiceFactory aFactory);
TSettingsServiceFactory SettingsServiceFactory();

// A running test script, as the frame driver and the environment see it.
class MTestScriptEngine : public CBase {
public:
    virtual int32_t Step() = 0;       // one step per frame; 0 ends the script
    virtual void EndRun() = 0;        // before the engine is deleted
    virtual int32_t IsFinished() = 0;
    virtual int32_t IsHalted() = 0;   // a halted script takes no steps
    // The engine's text buffer.
    virtual int32_t AppendText(const char* aText) = 0;  // the position of the text
    virtual void AppendEntry(const char* aName, const char* aData, const char* aValue) = 0;
    virtual const char* TextAt(int32_t* aPosition) = 0;
    virtual void ClearText() = 0;
    // A value the environment reports to the script (planning statistics).
    virtual void DefineNumber(const char* /*aName*/, int32_t /*aValue*/) {}
    // 1 while the script only waits for the clock (a WAIT): the frames may
    // then let the scheduler idle, so that time (virtual time too) goes on.
    virtual int32_t IsWaiting() { return 0; }
};

// What a text test script that shows slides tells the picture screen: the
// picture's file, the caption, how the picture dissolves in, and the
// script's own moves (on at a label, back to where it was reading).
class MShowBitmapInfo {
public:
    virtual ~MShowBitmapInfo() = default;
    virtual const Tdes& PictureFile() = 0;  // at most 512 bytes
    virtual const Tdes& Caption() = 0;
    virtual int32_t Dissolve() = 0;
    virtual int32_t DissolveStep() = 0;
    virtual int32_t DissolveMs() = 0;
    virtual void JumpToLabel(const char* aLabel) = 0;
    virtual void Resume() = 0;
};

class CCanvas;
// Gives the screen canvas a new 16-bit surface of the size, all black:
// false when out of memory (the canvas then has no pixels).
bool CreateScreenCanvas(CCanvas& aCanvas, int32_t aWidth, int32_t aHeight);
