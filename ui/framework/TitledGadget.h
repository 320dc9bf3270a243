// CTitledGadget: the base of nearly every visible screen. A title band at
// the top (heading, optional icon, clock), a bottom bar with up to three
// buttons "BOT_1" to "BOT_3" and a bottom title in the space they leave,
// laid out by the screen's size class, and a body between them that the
// screen class fills. Screens set texts and buttons in Start, call Layout
// (which invalidates the screen) and LayoutTitleBar and LayoutBottomButtons
// on their body rectangle, then place their own hotspots in what is left.
//
// Hotspots 0 to 8 have fixed roles: 0 title band, 1 heading text, 2 clock,
// 3 bottom bar, 4 bottom title area, 5 extra button, 6 to 8 the buttons.
#pragma once
#include <cstdint>

#include "ui/framework/Gadget.h"

class TLocation;
struct TPhoneTitleStatus;

// A place text to draw: road numbers as shields, then the rest.
struct TPlaceText {
    const char* iText = "";
    TRect iRect;
    int32_t iTextColour = 0;
    int32_t iBackgroundColour = 0;
    int32_t iFontSize = 4;
    int32_t iSmallestSize = 1;
    int32_t iRegion = 0;  // map region code
    int32_t iFlags = 0;   // as DrawTextWithRoadShields
};

class CTitledGadget : public CAnyGadget {
public:
    enum : int32_t {
        KTitleBand = 0,
        KHeading = 1,
        KClock = 2,
        KBottomBar = 3,
        KBottomTitle = 4,
        KExtraButton = 5,
        KButton1 = 6,
        KButton2 = 7,
        KButton3 = 8,
    };
    // Layout flags.
    static constexpr int32_t KNoTitleBand = 1;
    static constexpr int32_t KNoBottomBar = 2;
    static constexpr int32_t KNoClock = 4;
    static constexpr int32_t KTextCancel = 8;  // "StrCancel"

    // The capacity must cover hotspots 0 to 8.
    CTitledGadget(CGameEnvironment* aEnvironment, int32_t aHotspotCapacity);
    ~CTitledGadget() override;

    // Overridden base slots.
    void PostDraw() override {}
    void Layout() override;
    void Update() override;
    void Draw() override;
    void PointerDown(const TPoint& aPoint) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void PointerMove(const TPoint& aPoint) override;
    void AdjustPointerPoint(TPoint& aPoint) override;
    void PublishWidgetData() override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;

    // Slots added by this class, in order.
    virtual void SetSideButtons(int32_t aLeft, int32_t aValue, int32_t aRight, int32_t aMirrorable);
    virtual void DrawTitleBar(const TRect& aRect);
    virtual void FitTitleText(const Tdes& aText, const TRect& aRect, int32_t& aFontSize, int32_t& aFlags);
    virtual void ColourHook(int32_t /*aNumber*/, int32_t& /*aColour*/) {}  // nothing calls it
    virtual int32_t GetTitleButtonCount() { return 3; }
    virtual void TextHook(Tdes& /*aText*/) {}  // nothing calls it
    virtual void MoveTitleFocus(int32_t aDirection, int32_t aMirrored);
    virtual void MoveTitleFocusDefault(int32_t aDirection) { MoveTitleFocus(aDirection, 0); }

    // The title band (hotspots 0, 1 and 2) cut from the top of aBody.
    void LayoutTitleBar(TRect& aBody, int32_t aWithClock);
    // The bottom bar (hotspots 3 to 8) cut from the bottom of aBody.
    void LayoutBottomButtons(TRect& aBody);

    void SetMessageTextId(int32_t aNumber);
    void SetMessageText(const char* aText);
    void SetPlaceMessage(const char* aText, int32_t aRegion);
    void SetTitle(int32_t aBottomTitle, int32_t aButton1Text, int32_t aGrouped);
    void SetTitleText(const char* aText);
    void SetTitleTextTwoLines(const char* aText);
    void SetPlaceTitle(const char* aText, int32_t aRegion);
    void SetExtraButtons(int32_t aButton2Text, int32_t aButton3Text);
    void SetButton2Images(const CSprite* aImage, const CSprite* aPressed);
    void SetTitleIcon(const CSprite* aIcon) { iTitleIcon = aIcon; }
    void SetSingleButtonSwap(int32_t aFlag) { iSingleButtonSwap = aFlag; }
    void SetTitleColourScheme(int32_t aScheme);
    // Outside the phone builds, with the left-handed setting on, keys 14
    // and 15 change places: 1 when the key changed.
    int32_t AdjustKeyForHandedness(int32_t& aKey) const;
    int32_t GetSmallFontSize() const { return iSmallFontSize; }

    // ---- place texts and status elements (PlaceText.cpp)
    // Flags of the place texts.
    static constexpr int32_t KPlaceRight = 1;
    static constexpr int32_t KPlaceCentre = 2;
    static constexpr int32_t KPlaceWrap = 0x20;
    static constexpr int32_t KPlaceWholeText = 0x10000;
    static constexpr int32_t KPlaceKeepColours = 0x20000;
    static constexpr int32_t KMaxShields = 5;
    // Road numbers as shields (at most five), then the plain text; the width used.
    int32_t DrawTextWithRoadShields(const char* aText, const TRect& aRect, int32_t aMinimumLeft, int32_t aFontSize,
                                    int32_t aSmallestSize, int32_t aRegion, int32_t aFlags);
    // As above; a trailing parenthesised part follows when there is room.
    int32_t DrawPlaceText(const TPlaceText& aPlace);
    // The bottom text from a location: its address or title, a place text
    // in North America, Australia and Taiwan.
    void SetTitleFromLocation(TLocation& aLocation);
    // The traffic service's status icon around aCentre (nothing for -1).
    void DrawLevelIndicator(const TPoint& aCentre, int32_t aKeyColour);
    // The volume as a flash message, then "no voice" or the current
    // instruction again.
    void ShowVolume(int32_t aWithFlash);
    Tdes& FormatDistance(Tdes& aOut, int32_t aDistance, int32_t aFlags, Tdes* aSuffix);
    void FormatTimeValue(Tdes& aOut, int32_t aValue, int32_t aStyle);
    // From aLargest down, the first font whose text is at most aWidth wide
    // (the smallest when none fits); the width through aOutWidth.
    CSpriteFont* FitFont(int32_t aLargest, int32_t aSmallest, int32_t aWidth, const char* aText, int32_t& aOutWidth);
    // The traffic component names the source of its status icon (null: none).
    using TStatusIconSource = int32_t (*)(CGameEnvironment& aEnvironment);
    static void SetTrafficStatusIconSource(TStatusIconSource aSource);
    // The current phone's status strip: its status icon (image set 498, 32
    // pixels wide on screens at least 320 wide) at the rectangle's left
    // edge, at its right edge in left-handed mode, and with text beside it
    // the phone's network over its unread messages, or that no phone is
    // connected or found.
    void DrawPhoneStatus(const TRect& aRect, int32_t aWithText);
    // The title bar of the phone's own pages: with the status icons, the
    // phone's status strip; without, the ordinary title bar.
    void DrawPhoneTitleBar(const TRect& aRect, int32_t aWithIcons);
    // What the last status strip showed: the icon's frame (-1 none) and its
    // rectangle, the text lines' rectangles.
    int32_t LastPhoneIcon() const { return iLastPhoneIcon; }
    const TRect& LastPhoneIconRect() const { return iLastPhoneIconRect; }
    const TRect& LastPhoneTextRect() const { return iLastPhoneTextRect; }
    int32_t LastShieldCount() const { return iLastShieldCount; }
    int32_t LastPlaceFontSize() const { return iLastPlaceFont; }

    int32_t SizeClass() const { return iSizeClass; }
    int32_t TitleFontSize() const { return iTitleFontSize; }
    int32_t ButtonFontSize() const { return iButtonFontSize; }
    int32_t ClockFontSize() const { return iClockFontSize; }
    int32_t TitleBandHeight() const { return iTitleBandHeight; }
    int32_t BottomBarHeight() const { return iBottomBarHeight; }
    int32_t Margin() const { return iMargin; }
    int32_t TitleColour() const { return iTitleColour; }
    int32_t ButtonColour(int32_t aButton) const;  // 1 to 3
    const char* HeadingLiteral() const { return iHeading ? iHeading : ""; }
    const char* BottomTitleLiteral() const { return iBottomTitle ? iBottomTitle : ""; }
    int32_t ButtonText(int32_t aButton) const { return iButtonText[aButton - 1]; }  // 1 to 3
    int32_t LayoutFlags() const { return iLayoutFlags; }
    void SetLayoutFlags(int32_t aFlags) { iLayoutFlags = aFlags; }
    // The side buttons: left target, value, right target.
    int32_t SideLeft() const { return iSideLeft; }
    int32_t SideValue() const { return iSideValue; }
    int32_t SideRight() const { return iSideRight; }

protected:
    // The run's phone as the status strip shows it (the environment's).
    virtual bool ReadPhoneStatus(TPhoneTitleStatus& aStatus);
    int32_t ButtonHasContent(int32_t aButton) const;  // a text or an image
    void DrawBottomBar();
    void DrawButton(int32_t aButton);
    void DrawHeading(const TRect& aBand);
    void DrawBadge();
    void DrawDiagnosticLines(const TRect& aBody);

    int32_t iTitleMayWiden = 0;
    int32_t iTitleMaySmallest = 0;
    int32_t iLayoutFlags = 0;
    int32_t iHeadingPlace = 0;
    int32_t iBottomPlace = 0;
    int32_t iTwoLines = 0;
    int32_t iGroupedButtons = 1;
    int32_t iHeadingRegion = 0;
    int32_t iBottomRegion = 0;
    int32_t iTitleBackgroundStyle = 0;
    int32_t iBottomBackgroundStyle = 0;
    int32_t iHeadingText = -1;
    int32_t iColourScheme = 13;
    int32_t iTitleBandHeight = 0;
    int32_t iBottomBarHeight = 0;
    int32_t iButtonFontSize = 0;
    int32_t iSizeClass = 0;
    int32_t iButton1Colour = 0;
    int32_t iButtonTextColour = 0;
    int32_t iArrows = 0;
    char* iHeading = nullptr;      // owned 256-byte buffer
    char* iBottomTitle = nullptr;  // owned 256-byte buffer
    int32_t iMargin = 0;
    int32_t iSmallFontSize = 0;
    int32_t iTitleFontSize = 0;
    int32_t iClockFontSize = 0;
    int32_t iTitleColour = 0;
    int32_t iButton2Colour = 0;
    int32_t iButton3Colour = 0;
    int32_t iBottomTitleText = -1;
    int32_t iHasBottomImage = 0;
    int32_t iBottomImageFrame = 29;
    int32_t iButtonText[3] = {KTextCancel, -1, -1};
    const CSprite* iButtonImage[3] = {};
    const CSprite* iButtonPressedImage[3] = {};
    const CSprite* iTitleIcon = nullptr;
    int32_t iSingleButtonSwap = 0;
    int32_t iBadge = 0;
    int32_t iSecondBadge = 0;
    int32_t iKeyNumbers = 0;
    int32_t iBadgeDrawn = 0;
    int32_t iBadgeSelector = 0;
    int32_t iHasExtraButton = 0;
    int32_t iSideLeft = 0;
    int32_t iSideValue = 0;
    int32_t iSideRight = 0;
    int32_t iIsListBrowser = 0;  // set by list browsers: grouped buttons sit side by side
    int32_t iLastShieldCount = 0;
    int32_t iLastPlaceFont = 0;
    int32_t iLastPhoneIcon = -1;
    TRect iLastPhoneIconRect;
    TRect iLastPhoneTextRect;
};
