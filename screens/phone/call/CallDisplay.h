// The in-call bar over the driving view (CPhoneCallDisplay) and the
// phone-status box of the phone menu (CPhoneStatusDisplay). Neither is a
// screen: their host screens lay them out, draw them and pass them the
// pointer. Each attaches itself to the phone stack at its first layout, the
// bar as the call model's callback, the box as the phone object's status
// callback, and detaches in its destructor, so that an event raised while
// the stack shuts down never reaches a deleted overlay.
#pragma once
#include <cstdint>

#include "app/environment/PhoneOverlays.h"
#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"
#include "phone/bluetooth/BtPhoneManager.h"
#include "phone/handler/PhoneHandler.h"
#include "screens/phone/call/PhoneCallRecords.h"

class CGameEnvironment;

// A layout of the bar: sizes in pixels, a font size index and the text
// colour as 24-bit RGB.
class CPhoneCallDisplayScheme : public CBase {
public:
    CPhoneCallDisplayScheme(int32_t aWidth, int32_t aHeight, int32_t aMargin, int32_t aFontSize, uint32_t aRgb)
        : iWidth(aWidth), iHeight(aHeight), iMargin(aMargin), iFontSize(aFontSize), iTextRgb(aRgb) {}
    int32_t iWidth, iHeight, iMargin, iFontSize;
    uint32_t iTextRgb;
};

class CPhoneCallDisplaySchemeWide : public CPhoneCallDisplayScheme {
public:
    CPhoneCallDisplaySchemeWide() : CPhoneCallDisplayScheme(348, 50, 5, 8, 0xFFFFFF) {}
};

class CPhoneCallDisplaySchemeNarrow : public CPhoneCallDisplayScheme {
public:
    CPhoneCallDisplaySchemeNarrow() : CPhoneCallDisplayScheme(278, 50, 3, 7, 0xFFFFFF) {}
};

class CPhoneCallDisplay : public CBase,
                          public bluetooth_interface::IBtPhonecallCallback,
                          public MPhoneCallOverlay {
public:
    enum : int32_t { KNotAttached = 0, KIdle = 1, KRinging = 2, KDialling = 3, KActive = 4, KWaiting = 5 };
    static constexpr int32_t KCallerSize = 32;
    static constexpr int32_t KHighlightColour = 220;
    static constexpr int32_t KHighlightInset = 6;
    static constexpr int32_t KHighlightInsetWaiting = 3;
    static constexpr int32_t KFrameImages = 223;
    static constexpr int32_t KButtonImages = 492;
    static constexpr int32_t KPhoneMenu = 95;
    static constexpr int32_t KInCallPage = 33;
    static constexpr int32_t KPhoneMenuCode = 174210;
    static constexpr int32_t KTransitionFromPoint = 18;

    explicit CPhoneCallDisplay(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}
    ~CPhoneCallDisplay() override;

    // ---- IBtPhonecallCallback
    void OnCallEvent(int32_t aLine, int32_t aEvent, const char* const* aParty) override;

    // ---- MPhoneCallOverlay
    void Layout(const TRect& aClient) override;
    void Draw(CAnyGadget& aScreen) override;
    int32_t HitTest(const TPoint& aPoint) override;
    int32_t HandleTap(CAnyGadget& aScreen, const TPoint& aPoint) override;
    int32_t IsShown() override { return iShown; }
    int32_t IsRingingOrWaiting() override { return iState == KRinging || iState == KWaiting ? 1 : 0; }

    // Registers with a call object (the one of the environment's phone
    // manager at layout; a test's own).
    void Attach(bluetooth_interface::IBtPhonecall* aCall);

    // The caption the bar shows in its state (empty in states 0 and 1).
    void Caption(Tdes& aOut) const;
    // The button images of the state: left and right image of set 492.
    void ButtonImages(int32_t& aLeft, int32_t& aRight) const;
    // The pressed button's highlight rectangle (empty when none is pressed).
    TRect HighlightRect() const;

    int32_t State() const { return iState; }
    int32_t CurrentLine() const { return iCurrentLine; }
    int32_t OtherLine() const { return iOtherLine; }
    int32_t IsName() const { return iIsName; }
    const char* CallerText() const { return iCaller; }
    const TRect& Area() const { return iArea; }
    const TRect& LeftButton() const { return iLeft; }
    const TRect& RightButton() const { return iRight; }
    const TRect& CaptionArea() const { return iTitleTextId; }
    const TRect* Pressed() const { return iPressed; }
    int32_t TextColour() const { return iTextColour; }
    int32_t FontSize() const { return iFontSize; }
    // The phone menu's record of the last opening from the bar.
    const TParamsMenuGadget& MenuRecord() const { return iMenu; }

private:
    void TakeCaller(const char* const* aParty);
    const char* Text(const char* aName) const;

    CGameEnvironment* iEnvironment;
    CPhoneCallDisplaySchemeWide iWide;
    CPhoneCallDisplaySchemeNarrow iNarrow;
    int32_t iWidth = 0, iHeight = 0, iMargin = 0, iFontSize = 0;
    int32_t iTextColour = 0;
    int32_t iHighlight = KHighlightColour;
    int32_t iInset = KHighlightInset;
    int32_t iInsetWaiting = KHighlightInsetWaiting;
    TParamsMenuGadget iMenu;
    TRect iArea, iLeft, iRight, iTitleTextId;
    const TRect* iPressed = nullptr;
    TRect iClient;
    int32_t iState = KNotAttached;
    int32_t iIsName = 0;
    int32_t iShown = 0;
    int32_t iAttached = 0;
    int32_t iCurrentLine = -1;
    int32_t iOtherLine = -1;
    char iCaller[KCallerSize] = {};
    bluetooth_interface::IBtPhonecall* iCall = nullptr;  // not owned
};

class CPhoneStatusDisplay : public CBase,
                            public bluetooth_interface::IPhoneStatusCallback,
                            public MPhoneStatusOverlay {
public:
    static constexpr uint32_t KEventMask = 15;
    static constexpr int32_t KImages = 226;

    explicit CPhoneStatusDisplay(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}
    ~CPhoneStatusDisplay() override;

    // ---- IPhoneStatusCallback
    void OnPhoneStatus(int32_t aEvent, const void* aValue) override;

    // ---- MPhoneStatusOverlay
    void Layout(const TRect& aRect, int32_t aPosition, int32_t aLightText) override;
    void Draw(CAnyGadget& aScreen) override;
    int32_t IsDirty() override { return iDirty; }

    // Registers with a phone's status (the environment's phone object at
    // layout; a test's own).
    void Attach(bluetooth_interface::IPhoneStatus* aStatus);

    static int32_t BatteryIcon(int32_t aLevel);
    static int32_t SignalIcon(int32_t aLevel);

    const TRect& Box() const { return iBox; }
    const TRect& BatteryRect() const { return iBattery; }
    const TRect& SignalRect() const { return iSignal; }
    const TRect& NameLine() const { return iNameLine; }
    const TRect& SecondLine() const { return iSecondLine; }
    const Tdes& Name() const { return iName; }
    const Tdes& Operator() const { return iOperator; }
    int32_t BatteryLevel() const { return iBatteryLevel; }
    int32_t SignalLevel() const { return iSignalLevel; }
    int32_t IsConnected() const { return iConnected; }
    // What the last drawing showed: 0 nothing (not connected), 1 the name
    // line, 2 both lines.
    int32_t LinesDrawn() const { return iLinesDrawn; }

private:
    CGameEnvironment* iEnvironment;
    TRect iArea;
    int32_t iPosition = 0;
    int32_t iTextColour = 0;
    TRect iBox, iBattery, iNameLine, iSecondLine, iSignal;
    Tbuf<32> iName;
    Tbuf<32> iOperator;
    int32_t iBatteryLevel = -1;
    int32_t iSignalLevel = -1;
    int32_t iDirty = 1;
    int32_t iRegistered = 0;
    int32_t iConnected = 0;
    int32_t iLinesDrawn = 0;
    bluetooth_interface::IPhoneStatus* iStatus = nullptr;  // not owned
};

// The factory the environment makes both overlays with.
TPhoneOverlays NewPhoneOverlays(CGameEnvironment& aEnvironment);
