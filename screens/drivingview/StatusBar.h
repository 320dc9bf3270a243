// CStatusBar: the band along the bottom (or the column at the right) of the
// driving view that shows the trip figures (speed, limit, clock, Wendil
// minutes, heading, arrival, time and distance to go), the next turn with
// its distance, progress messages, GPS texts and a picture the view hands
// over (the lane panel). The driving view configures it with
// CStatusBarSettings, feeds it CStatusBarValues every frame, asks for its
// rectangles, hit-tests taps on it and lets it draw.
//
// Layout numbers come from one of two dimension schemes (narrow screens up
// to 320 pixels wide, wide screens beyond); the bar's sections are the left
// (speed and clock fields), an optional speed-sign area reaching over the
// map, the centre (turn, progress, GPS state, the handed-over picture), the
// right (route figures) and up to two extra panels beside the traffic bar.
//
// Files: StatusBar.cpp (records, layout, hit tests, the speeding check),
// StatusBarDrawing.cpp (sections, fields, the sign, the centre).
#pragma once
#include <cstdint>
#include <string>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"

class CCanvas;
class CGameEnvironment;
class CGpsTracker;
class CSprite;
class CSpriteFont;
class CTitledGadget;

// What the bar shows and where: 34 words in this order. The two records and
// the schemes are values, copied word for word.
class CStatusBarSettings {
public:
    CStatusBarSettings() = default;
    CStatusBarSettings(const CStatusBarSettings&) = default;
    CStatusBarSettings& operator=(const CStatusBarSettings&) = default;

    int32_t iLogoVariant = 0;       // image variant (0 or 1) of the centre picture
    int32_t iPanelShown = 0;        // an extra panel column is laid out and framed
    int32_t iSecondPanelShown = 0;  // a second extra panel above the first
    int32_t iUnread = 1;            // a word the bar does not read
    int32_t iBottomBar = 0;         // 1 band along the bottom, 0 column at the right
    TRect iArea;                    // the screen area the bar belongs to
    int32_t iPanelWidth = 0;
    int32_t iPanelTop = 0;
    int32_t iSecondPanelWidth = 0;
    int32_t iDistanceStyle = 1;     // handed to distance formatting
    int32_t iLanguageId = 2043;
    int32_t iClockFormat = 1;
    int32_t iDistanceUnits = 0;
    int32_t iLeftKinds[4] = {1, 1, 1, 1};   // written by the layout
    int32_t iShowClock = 1;
    int32_t iShowSpeed = 1;
    int32_t iShowSpeedLimit = 1;
    int32_t iShowWendil = 1;
    int32_t iShowHeading = 1;
    int32_t iHasCentreSprite = 0;   // written by the layout
    int32_t iLeftNarrowed = 0;      // written by the layout (bottom bar)
    int32_t iRightKinds[4] = {1, 1, 1, 1};  // written by the layout
    int32_t iShowArrival = 1;
    int32_t iShowTimeToGo = 1;
    int32_t iShowDistanceToGo = 1;
};

// The current values; 33 words in this order.
class CStatusBarValues {
public:
    CStatusBarValues() = default;
    CStatusBarValues(const CStatusBarValues&) = default;
    CStatusBarValues& operator=(const CStatusBarValues&) = default;

    // Everything 0 but the re-planning percentage (-1); the centre sprite is
    // forgotten, not freed.
    void Reset() { *this = CStatusBarValues(); }
    void ClearIcons() { iTurnIconShown = iThenIconShown = 0; }
    void SetTurnIcon(int32_t aGroup, int32_t aIndex);
    void SetThenIcon(int32_t aGroup, int32_t aIndex);
    // Ownership passes to the bar with SetValues.
    void SetCentreSprite(CSprite* aSprite) { iCentreSprite = aSprite; }

    int32_t iTurnIconShown = 0;
    int32_t iTurnIconGroup = 0;
    int32_t iTurnIconIndex = 0;
    int32_t iThenIconShown = 0;
    int32_t iThenIconGroup = 0;
    int32_t iThenIconIndex = 0;
    CSprite* iCentreSprite = nullptr;
    int32_t iPositionKnown = 0;
    int32_t iSlowRoute = 0;          // the route's travel mode is 3 or 4
    int32_t iRouteActive = 0;
    int32_t iSpeeding = 0;
    int32_t iSpeed = 0;              // km/h
    int32_t iCameraSpeed = 0;        // km/h
    int32_t iCameraSpeedShown = 0;
    int32_t iReplanPercent = -1;     // 1..100 while a route is re-planned
    int32_t iCameraLimit = 0;        // the limit shown is a safety camera's
    int32_t iNorthAmericanSign = 0;
    int32_t iWritePercent = 0;       // 1..100 while instructions are written
    int32_t iSpeedLimit = 0;         // km/h, 0 none
    int32_t iDistanceToGo = 0;       // metres
    int32_t iArrivalTime = 0;        // seconds since midnight
    int32_t iTimeOfDay = 0;          // seconds since midnight
    int32_t iWendilMinutes = 0;      // signed minutes
    int32_t iTimeToGo = 0;           // seconds
    int32_t iSecondsWithoutFix = 0;
    int32_t iHeading = 0;            // whole degrees
    int32_t iCameraAnimation = 0;
    int32_t iTurnDistance = 0;       // metres
    int32_t iPositionUncertain = 0;
    int32_t iViewCovered = 0;
    int32_t iCoverageState = 0;      // 0, 1 or 2
    int64_t iStamp = 0;              // the driving view's; copied, never read
};

// The layout numbers of one screen class: 45 signed numbers, pixels unless
// said otherwise, addressed from 1 as listed below.
class CSBDimensionScheme {
public:
    static constexpr int32_t KCount = 45;
    enum : int32_t {
        KLeftWidthWide = 1, KRightWidth = 2, KLeftWidthNarrow = 3, KRightWidthNarrowed = 4, KBarHeight = 5,
        KSideRightHeight = 6, KSideLeftHeight = 7, KSideWidth = 8, KSideSpriteWidth = 10,
        KProgressInsetX = 11, KProgressInsetY = 12, KProgressCorner = 13, KProgressFillInset = 14,
        KMessageInset = 16, KMargin = 17, KSectionInsetX = 18, KSectionInsetY = 19, KUnitWidth = 20,
        KUnitWidthRightWide = 21, KUnitWidthClock = 22, KSecondUnitWidthRightWide = 23, KUnitWidthThirdSide = 24,
        KUnitInset = 25, KValueGap = 26, KUnitOffsetY = 27, KIconColumn = 28, KSpeedingInset = 30,
        KRightIconOffset = 31, KLeftIconWidth = 32, KLeftIconHeight = 33, KRightIconWidth = 34,
        KRightIconHeight = 35, KTurnTextInset = 36, KTurnColumn = 37, KFollowingGrowth = 38,
        KCentreMaxWidth = 39, KTurnBandHeight = 40, KWendilThreshold = 41, KUnitFontMax = 42,
        KValueFontMax = 43, KMessageFontMax = 44, KValueFontMaxStyle2 = 45,
    };
    explicit CSBDimensionScheme(const int32_t (&aNumbers)[KCount]);
    CSBDimensionScheme(const CSBDimensionScheme&) = default;
    CSBDimensionScheme& operator=(const CSBDimensionScheme&) = default;
    int32_t N(int32_t aNumber) const { return aNumber >= 1 && aNumber <= KCount ? iNumbers[aNumber - 1] : 0; }

private:
    int32_t iNumbers[KCount];
};
// Screens at most 320 pixels wide, and wider screens.
const CSBDimensionScheme& CSBDimensionSchemeNarrow();
const CSBDimensionScheme& CSBDimensionSchemeWide();

// The confirmation of a speed limit: over the threshold for 5,000 ms.
struct TSpeedingCheck {
    static constexpr int32_t KConfirmMs = 5000;
    int32_t iState = 0;      // 0 idle, 1 over since iSince, 2 confirmed
    int64_t iSince = 0;

    void Reset() { iState = 0, iSince = 0; }
    // The tracker's speed (0 without a tracker) against the threshold (km/h;
    // 0 or less: no limit): 1 once the speed has been at or over it for
    // 5,000 ms without a break.
    int32_t Update(CGpsTracker* aTracker, int32_t aThreshold);
    int32_t Update(int32_t aSpeed, int32_t aThreshold, int64_t aNow);
};
// The two program-wide checks (0 the speed alarms, 1 the speed field and the
// status bar); both are reset the first time either user asks.
TSpeedingCheck& SpeedingCheck(int32_t aWhich);

// The bar's interface: the manager operations, then the bar's own.
class IStatusBar {
public:
    virtual ~IStatusBar() = default;
    // ---- manager
    virtual int32_t IsReady() = 0;
    virtual int32_t IsRunning() = 0;
    virtual const char* Version() = 0;
    virtual const char* Name() = 0;
    virtual void Notify() = 0;
    virtual void NotifyWith(int32_t aValue) = 0;
    // ---- the bar
    virtual void SetValues(const CStatusBarValues& aValues) = 0;
    virtual int32_t SetSettings(const CStatusBarSettings& aSettings) = 0;
    virtual void GetRect(TRect& aOut) = 0;
    virtual int32_t GetBarHeight() = 0;
    virtual int32_t GetBarWidth() = 0;
    virtual void GetContentSize(TPoint& aOut) = 0;
    virtual int32_t GetMargin() = 0;
    virtual int32_t GetBackgroundColour() = 0;
    virtual uint32_t GetBackgroundRgb() = 0;
    virtual int32_t GetItemRect(int32_t aItem, TRect& aOut) = 0;
    virtual int32_t HitTest(const TPoint& aPoint) = 0;
    virtual void Draw(CSprite* aTarget) = 0;
};

class CStatusBar : public CBase, public IStatusBar {
public:
    // Items of hit tests and rectangles.
    enum : int32_t { KLeft = 1, KSign = 2, KCentre = 3, KRight = 4, KPanel = 5, KSecondPanel = 6, KLastHit = 7 };
    // Left field kinds and right field kinds.
    enum : int32_t { KEmpty = 1, KEmptyEnd = 2, KClock = 3, KSpeed = 4, KSpeedLimit = 5, KSpeedWithLimit = 6,
                     KWendil = 7, KHeading = 8 };
    enum : int32_t { KArrival = 3, KDistanceToGo = 4, KTimeToGo = 5 };

    explicit CStatusBar(CGameEnvironment* aEnvironment);
    ~CStatusBar() override;  // the cached sprites and an undrawn centre sprite

    // The screen whose images, fonts, colours and formatters the bar uses
    // (the one that draws it); borrowed.
    void SetScreen(CTitledGadget* aScreen) { iScreen = aScreen; }
    // With tracing on, what the centre shows of the next turn (its distance
    // as the figure and unit drawn, the pair of turns, or neither) goes to
    // the standard error stream whenever it changes.
    void SetTrace(int32_t aOn) { iTrace = aOn; }

    // ---- IStatusBar
    int32_t IsReady() override { return 1; }
    int32_t IsRunning() override { return 1; }
    const char* Version() override { return "1.0"; }
    const char* Name() override { return "Pallumb"; }
    void Notify() override {}
    void NotifyWith(int32_t) override {}
    // An undrawn centre sprite of the values before is freed.
    void SetValues(const CStatusBarValues& aValues) override;
    int32_t SetSettings(const CStatusBarSettings& aSettings) override;
    void GetRect(TRect& aOut) override { aOut = iBarRect; }
    int32_t GetBarHeight() override { return iScheme.N(CSBDimensionScheme::KBarHeight); }
    int32_t GetBarWidth() override { return iScheme.N(CSBDimensionScheme::KSideWidth); }
    void GetContentSize(TPoint& aOut) override;
    int32_t GetMargin() override { return iScheme.N(CSBDimensionScheme::KMargin); }
    int32_t GetBackgroundColour() override;
    uint32_t GetBackgroundRgb() override;
    int32_t GetItemRect(int32_t aItem, TRect& aOut) override;
    int32_t HitTest(const TPoint& aPoint) override;
    void Draw(CSprite* aTarget) override;

    // The layout of the current settings and values: ChooseLeftFields' result.
    int32_t Layout();
    // The left kinds for variant aVariant: 1 when more than three fields
    // asked for a place.
    int32_t ChooseLeftFields(int32_t aVariant);
    // Clock, Wendil and arrival-margin fields off, the speed-limit field on
    // and the device's camera-sign feature set.
    int32_t CanShowSpeedSign();

    // ---- drawing steps also used by the driving view's own panels
    void DrawFrame(const TRect& aRect);
    void DrawBand(const TRect& aRect);
    void DrawProgressBar(const TRect& aRect, int32_t aPercent);
    void DrawProgress(int32_t aTextId, int32_t aPercent);

    // ---- state
    const CSBDimensionScheme& Scheme() const { return iScheme; }
    int32_t Variant() const { return iVariant; }
    const CStatusBarSettings& Settings() const { return iSettings; }
    const CStatusBarValues& Values() const { return iValues; }
    const TRect& LeftRect() const { return iLeftRect; }
    const TRect& SignRect() const { return iSignRect; }
    const TRect& CentreRect() const { return iCentreRect; }
    const TRect& RightRect() const { return iRightRect; }
    const TRect& PanelRect() const { return iPanelRect; }
    const TRect& SecondPanelRect() const { return iSecondPanelRect; }
    int32_t LeftOn() const { return iLeftOn; }
    int32_t SignOn() const { return iSignOn; }
    int32_t RightOn() const { return iRightOn; }
    int32_t RightNarrowed() const { return iRightNarrowed; }
    int32_t LastHit() const { return iLastHit; }

private:
    // ---- drawing (StatusBarDrawing.cpp)
    void FillGaps();
    void DrawSectionBackground(const TRect& aRect, int32_t aSection);
    const CSprite* FramePiece(int32_t aPiece);
    const CSprite* Image(int32_t aSet, int32_t aFrame);
    int32_t Colour(int32_t aNumber);
    CSpriteFont* Font(int32_t aSize);
    // The largest font from aLargest down to aSmallest whose text fits aWidth.
    CSpriteFont* FitFont(const char* aText, int32_t aLargest, int32_t aSmallest, int32_t aWidth, int32_t& aSize);
    void DrawText(const char* aText, const TRect& aRect, int32_t aFlags, CSpriteFont* aFont, int32_t aColour);
    void DrawTextItem(const TRect& aValue, const TRect& aUnit, int32_t aStyle, int32_t aNoValue, int32_t aUnderline);
    void DrawSpeedingBackground();
    void DrawLeftSection();
    void DrawLeftField(int32_t aIndex, TRect aValue, TRect aUnit);
    void DrawLeftBottomNarrow(TRect aSection);
    void DrawLeftBottomSign(TRect aSection);
    void DrawLeftBottomWide(TRect aSection);
    void DrawLeftSidePanels(TRect aSection);
    void DrawLeftSideSign(TRect aSection);
    void DrawLeftSidePlain(TRect aSection);
    void DrawSpeedSign(const TRect& aArea, int32_t aSide);
    void DrawRightSection();
    void DrawRightField(int32_t aIndex, const TRect& aValue, const TRect& aUnit);
    void DrawRightBottomWide(TRect aSection);
    void DrawRightBottomNarrow(TRect aSection);
    void DrawRightSidePanels(TRect aSection);
    void DrawRightSidePlain(TRect aSection);
    void DrawNoRoute();
    void DrawCentreSection();
    void DrawGpsState();
    void DrawCentreLogo();
    void DrawTurn();
    void DrawTurnPair();
    void DrawIcon(const TRect& aRect, const CSprite* aIcon, int32_t aFlat);
    void DrawMessage(int32_t aTextId, const TRect& aRect);
    TRect Inset(const TRect& aSection) const;  // the section inset by schemes 18 and 19
    TRect TurnArea() const;
    void DrawPieces(const TRect& aRect, int32_t aColumns);
    // The value and unit texts of a distance in the bar's units.
    void FormatDistanceTexts(int32_t aMetres, int32_t aSlowRoute);
    const CSprite* SectionIcon(int32_t aIcon);  // icon 1 (left) or 2 (right)

    CGameEnvironment* iEnvironment;  // borrowed
    CTitledGadget* iScreen = nullptr;
    CCanvas* iCanvas = nullptr;      // the canvas of the Draw running
    CSBDimensionScheme iWide;
    CSBDimensionScheme iNarrow;
    int32_t iHadCentreSprite = 0;
    TRect iBarRect, iLeftRect, iSignRect, iCentreRect, iRightRect, iPanelRect, iSecondPanelRect;
    int32_t iAnimation = 0;
    struct TBackground {
        CSprite* iColour = nullptr;
        CSprite* iAlpha = nullptr;
    };
    TBackground iBackgrounds[3];  // right, left, centre
    // The icons drawn at every frame (the turn and the one after, the
    // sections' own), expanded and scaled once for their size.
    static constexpr int32_t KKeptIcons = 6;
    CKeptStretch iKeptIcons[KKeptIcons];
    int32_t iNextKeptIcon = 0;
    CSBDimensionScheme iScheme;
    int32_t iVariant = 0;
    TPoint iLeftIconSize, iRightIconSize;
    CStatusBarValues iValues;
    CStatusBarSettings iSettings;
    int32_t iBarWidth = 0, iBarHeight = 0;
    int32_t iLeftOn = 0, iSignOn = 0, iRightOn = 0, iLeftNarrowedFlag = 0, iRightNarrowed = 0;
    int32_t iLastHit = 0;
    Tbuf<96> iValueText;
    Tbuf<100> iUnitText;
    int32_t iTrace = 0;
    std::string iTracedTurn;
    void TraceTurn(const std::string& aShown);
};

// The environment's holder of the bar: made on first use, released with it.
class CStatusBarComponent : public CBase {
public:
    explicit CStatusBarComponent(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}
    ~CStatusBarComponent() override { Release(); }
    // A new bar in place of the one held (null when memory runs out).
    CStatusBar* Create();
    CStatusBar* Get() { return iBar ? iBar : Create(); }
    void Release();
    int32_t IsActive() const { return iBar != nullptr; }

    // The environment's component, made when first asked for (null without
    // an environment).
    static CStatusBarComponent* Of(CGameEnvironment* aEnvironment);

private:
    CGameEnvironment* iEnvironment;
    CStatusBar* iBar = nullptr;
};
