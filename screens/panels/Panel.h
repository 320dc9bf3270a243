// Panels: the small rectangular information boxes that screens draw over
// their own content (the summary boxes of the panel status screen, the
// result box of the stepper screens, the where-am-I box, the map browser's
// zoom bar, the services and traffic boxes). A panel is not a screen: the
// screen that owns it creates it, says where and how it appears through a
// settings companion, hands it what it shows through a values companion,
// lays it out, draws it, forwards pointer events and lets it describe
// itself to test scripts. The owner keeps the companions; a panel never
// deletes them.
//
// This header holds the base classes (IPanel, CPanel, CTitledPanel), their
// companions, the table of the four panel styles with the images and
// colours each style draws with, the placement codes and TPanelTextBox, the
// request that fits a text into a box by trying smaller fonts.
//
// A panel draws with the current screen of the environment's controller:
// its fonts, its images and its panel frame. Coordinates are screen pixels.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/active/Manager.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

class CAnyGadget;
class CCanvas;
class CGameEnvironment;
class CInfoForScript;
class CSprite;
class CSpriteFont;
class CTabbedPanel;
class IPanel;

// Panel numbers reported to test scripts.
enum : int32_t {
    KPanelRouteSummary = 12000,
    KPanelNoRoute = 12001,
    KPanelBusy = 12002,
    KPanelWhereAmI = 12003,
    KPanelPhoneForHelp = 12004,
    KPanelTabs = 12006,
    KPanelServices = 12007,
    KPanelZoomBar = 12008,
};

// Where a panel sits (W, H the screen; T 20 below the band, else 0; H' the
// height less that band): the top-left corner, and the direction in which
// the style's margin moves it.
enum TPanelPlacement : int32_t {
    EPanelKeep = 0,          // the outer rectangle stays as it is (also 9 and unknown codes)
    EPanelTopCentre = 1,     // ((W - w) / 2, T)
    EPanelTopRight = 2,      // (W - w, T)
    EPanelRightMiddle = 3,   // (W - w, (H' - h) / 2)
    EPanelBottomRight = 4,   // (W - w, H' - h)
    EPanelBottomCentre = 5,  // ((W - w) / 2, H' - h)
    EPanelBottomLeft = 6,    // (0, H' - h)
    EPanelLeftMiddle = 7,    // (0, (H' - h) / 2)
    EPanelTopLeft = 8,       // (0, T)
    EPanelFullScreen = 10,   // (0, 0) W x H'
    EPanelAbsolute = 11,     // (x, y)
};

// How a panel draws its icons and buttons: with their transparent key
// honoured. The image packs give icons a transparent background; an opaque
// image draws the same either way.
constexpr int32_t KPanelImageKeyed = 1;

// Rows kept free at the top of the screen by panels with the below-band flag.
constexpr int32_t KPanelBandHeight = 20;
// The outline colour of touch areas (feature 139), RGB565.
constexpr int32_t KPanelOutline565 = 0xF800;
// Device feature: outline every panel's touch areas after drawing.
constexpr int32_t KFeatureHighlightHotspots = 139;

struct TRgb {
    int32_t iRed, iGreen, iBlue;
    uint32_t Value() const { return uint32_t(iRed) << 16 | uint32_t(iGreen) << 8 | uint32_t(iBlue); }
};

// An image of the resource packs by set and frame; -1 none.
struct TPanelImage {
    int32_t iSet = -1;
    int32_t iFrame = -1;
};

// One entry of the constant panel style table: 0 and 1 plain frames, 2 the
// skinned day look, 3 the skinned night look (owners choose 3 when the
// night colours are on). The operations that give images answer true for
// the skinned styles and, for the others, set every output to -1 and
// answer false (or leave the outputs alone where said).
struct TPanelStyle {
    int32_t iId;
    int32_t iMarginX, iMarginY;
    int32_t iInsetX, iInsetY;
    int32_t iTitleFont, iTextFont, iLineFont, iSecondLineFont, iHeaderFont;
    TRgb iTextColour, iHighlightColour, iDarkColour, iAlertColour, iAccentColour, iDimColour;

    // The style of a settings' style number (0 to 3; anything else, the
    // "not yet chosen" value among them, draws as the day look).
    static const TPanelStyle& Of(int32_t aStyle);
    bool IsSkinned() const { return iId == 2 || iId == 3; }

    // 191 on a 240-pixel-high screen for the skinned styles, else 222.
    int32_t GetPanelHeight(int32_t aScreenHeight) const;
    int32_t PanelWidth(int32_t /*aIgnored*/ = 0) const { return 162; }
    int32_t WideWidth(int32_t aScreenWidth) const { return aScreenWidth - 24; }
    // The height of the left cap of the tab images; the plain styles have
    // no tab images and take the strip height the panel screens use.
    int32_t TabStripHeight(CAnyGadget* aScreen) const;
    bool ButtonImages(int32_t& aSet, int32_t& aLeft, int32_t& aMiddle, int32_t& aRight) const;
    bool NoTrafficImage(int32_t& aSet, int32_t& aFrame) const;
    bool OnlineTrafficImage(int32_t& aSet, int32_t& aFrame) const;
    bool TmcTrafficImage(int32_t& aSet, int32_t& aFrame) const;
    bool DelayImage(int32_t& aSet, int32_t& aFrame) const;
    // Tab images; the plain styles leave the outputs untouched.
    bool TabImages(int32_t aSelected, int32_t& aSet, int32_t& aLeft, int32_t& aMiddle, int32_t& aRight,
                   int32_t& aSeparator) const;
    // Section backgrounds of the services panel (two-line and three-line).
    bool SectionImages(int32_t aPressed, int32_t& aSet, int32_t& aTwoLine, int32_t& aThreeLine) const;
    TRgb AccentRgb() const;
    void BarColours(TRgb& aFirst, TRgb& aSecond) const;
    void StateImages(int32_t aA, int32_t aB, int32_t aC, int32_t& aSet1, int32_t& aFrame1, int32_t& aSet2,
                     int32_t& aFrame2) const;
    // The accent colour as RGB565 (the dotted lines).
    int32_t Accent565() const;
};

// The height of the tab strip of the panel screens (their tabbed panels'
// settings); also the strip of a plain style, which has no tab images.
constexpr int32_t KPanelTabStripHeight = 24;

// The smallest font a text box goes down to from a font size.
int32_t MinimumFontSize(int32_t aFontSize);

// A request to fit a text into a box and, after fitting, its result.
struct TPanelTextBox {
    int32_t iWidth = 0;        // in: available; out: used
    int32_t iHeight = 0;       // in: available; out: used
    int32_t iLineLimit = 1;    // in: most lines; out: lines used when it fitted
    int32_t iFontSize = 0;     // in: preferred; out: chosen
    int32_t iMinFontSize = -1; // -1: MinimumFontSize of the font size
    int32_t iMinLines = 1;     // the result is never lower than this many lines
    int32_t iEmptyGivesNothing = 0;

    // 1 when the text fitted, 0 when it did not even at the minimum size
    // (the box then holds the best result). Measures with the screen's
    // canvas and fonts; without a screen nothing fits and the box is empty.
    int32_t Fit(const Tdes& aText, CAnyGadget* aScreen);
    TPoint Size() const { return TPoint(iWidth, iHeight); }
};

// One touch area of a panel for test scripts: a "HOTSPOT_<n>" group with
// its name, the language string name and text drawn in it (each left out
// when null), its type 0, enabled, highlighted as given, not repeating, its
// rectangle, and the end of the group.
void WritePanelHotspot(CInfoForScript& aWriter, int32_t aNumber, const char* aId, const char* aStringId,
                       const char* aText, int32_t aHighlighted, const TRect& aRect);

// A text of a panel for test scripts, in UTF-8 (map names may be wide).
void WritePanelText(CInfoForScript& aWriter, const char* aName, const Tdes& aText);

// A panel's section of a screen's test-script description: "PANEL_<id>",
// the panel's properties, the end of the section.
void WritePanelSection(CInfoForScript& aWriter, IPanel& aPanel, int32_t aId);

// ---- companions --------------------------------------------------------------------------------

// Where and how a panel appears.
class CPanelSettings : public CBase {
public:
    CPanelSettings();
    ~CPanelSettings() override = default;
    // Id 0, placement 0, style 4 (not yet chosen), changed 1, below-band 0;
    // the position and size stay.
    virtual void Reset();
    // Style, placement and width, with the style's panel height for the
    // screen's height.
    void Place(int32_t aStyle, int32_t aPlacement, int32_t aWidth, int32_t aScreenHeight);

    int32_t iId = 0;
    int32_t iPlacement = 0;
    int32_t iX = 0, iY = 0;  // top-left corner of placement 11
    int32_t iStyle = 4;
    int32_t iWidth = 0, iHeight = 0;
    int32_t iBelowBand = 0;  // the top 20 rows of the screen stay free
    int32_t iChanged = 1;    // laid out again before the next drawing
};

// What a panel shows; each panel's values class empties its texts and zeroes
// its numbers in Reset.
class CPanelValues : public CBase {
public:
    ~CPanelValues() override = default;
    virtual void Reset() {}
};

class CTitledPanelSettings : public CPanelSettings {
public:
    CTitledPanelSettings();
    // The base reset, then the five image fields -1, two-line title on,
    // framed icon off and no title.
    void Reset() override;

    TPanelImage iTitleIcon;       // set -1: no icon
    int32_t iTitlePoiType = -1;   // a point-of-interest type whose icon is the title icon
    TPanelImage iTabIcon;         // -1: the title icon, when the panel is a tab
    Tbuf<128> iTitle;
    int32_t iTwoLineTitle = 1;
    int32_t iFramedIcon = 0;      // the icon on a white framed square with a marker below
};

class CTitledPanelValues : public CPanelValues {};

// ---- the panels --------------------------------------------------------------------------------

class IPanel : public CManager {
public:
    // Every panel is supported and enabled, version "1.0", named by its skin.
    int32_t IsSupported() override { return 1; }
    int32_t IsEnabled() override { return 1; }
    Tptr Version() override { return Tptr("1.0"); }
    Tptr Name() override { return Tptr(SkinName()); }
    // "Brasket_" and the class name.
    virtual const char* SkinName() const = 0;

    // Stores the settings and marks them changed.
    virtual void SetSettings(CPanelSettings* aSettings) = 0;
    // Stores the values and, with settings present, marks them changed.
    virtual void SetValues(CPanelValues* aValues) = 0;
    virtual TRect& GetRect(TRect& aOut) const = 0;
    // Draws the panel; a target sprite takes the drawing (screen
    // coordinates; the canvas stays redirected when Draw returns).
    virtual void Draw(CSprite* aTarget) = 0;
    // The panel's properties for test scripts: 1 when something was written.
    virtual int32_t DescribeForScript(CInfoForScript& aWriter) = 0;
};

class CPanel : public IPanel {
public:
    explicit CPanel(CGameEnvironment* aEnvironment);
    ~CPanel() override = default;
    const char* SkinName() const override { return "Brasket_CPanel"; }

    void SetSettings(CPanelSettings* aSettings) override;
    void SetValues(CPanelValues* aValues) override;
    TRect& GetRect(TRect& aOut) const override;
    void Draw(CSprite* aTarget) override;
    int32_t DescribeForScript(CInfoForScript& aWriter) override;

    // Pointer events: non-zero when the panel took the event.
    virtual int32_t HandlePointerDown(const TPoint& aPoint);
    virtual int32_t HandlePointerUp(const TPoint& aPoint);
    virtual int32_t HandlePointerMove(const TPoint& aPoint);
    virtual CPanelSettings* GetSettings() const { return iSettings; }
    virtual CPanelSettings* EditSettings() { return iSettings; }
    virtual CPanelValues* GetValues() const { return iValues; }
    virtual CPanelValues* EditValues() { return iValues; }
    // The rectangle a container clips to when it redraws only this panel.
    virtual TRect GetBounds() const;
    // Outlines every touch area in RGB565 red.
    virtual void DrawHotspotOutlines() {}
    virtual void Layout();
    // CPanel's own layout (the outer, inner and content rectangles), then
    // the changed flag cleared.
    virtual void LayoutNow();
    virtual void BeginDraw();
    // Clears the partial-redraw and just-shown flags; with feature 139 the
    // touch areas are outlined.
    virtual void EndDraw();

    // The rectangles of the last layout.
    const TRect& Outer() const { return iOuter; }
    const TRect& Inner() const { return iInner; }
    const TRect& Content() const { return iContent; }
    CTabbedPanel* Container() const { return iContainer; }
    void SetContainer(CTabbedPanel* aContainer) { iContainer = aContainer; }
    int32_t IsPartialRedraw() const { return iPartialRedraw; }
    void SetPartialRedraw(int32_t aOn) { iPartialRedraw = aOn; }
    int32_t IsJustShown() const { return iJustShown; }
    void SetJustShown(int32_t aOn) { iJustShown = aOn; }
    // The settings that decide the panel's place and look: the container's
    // for a tab, else its own.
    const CPanelSettings* PlacementSettings() const;
    const TPanelStyle& Style() const;
    // The panel is one tab of a container that holds more than one.
    bool IsOneOfSeveralTabs() const;
    CGameEnvironment* Environment() const { return iEnvironment; }

    // The current screen, through which a panel measures and draws (null
    // when there is none).
    CAnyGadget* Screen() const;
    CCanvas* Canvas() const;
    const CSprite* Image(int32_t aSet, int32_t aFrame) const;
    CSpriteFont* Font(int32_t aSize) const;
    int32_t Colour(const TRgb& aRgb) const;
    int32_t IsFeatureOn(int32_t aFeature) const;
    int32_t SettingsWord(int32_t aWord) const;
    // A text in a rectangle, coloured (from palette index 215) in aColour.
    void DrawColouredText(const Tdes& aText, const TRect& aRect, int32_t aFontSize, int32_t aFlags,
                          int32_t aColour, const TPoint& aOffset = TPoint());
    // Every second pixel of a row from aFrom to aTo in the style's accent.
    void DrawDottedLine(int32_t aY, int32_t aFrom, int32_t aTo);
    void DrawOutline(const TRect& aRect);
    // A rectangle of a fitted size with its top at aTop, centred in aWithin.
    static TRect CentredAt(const TRect& aWithin, int32_t aTop, const TPoint& aSize);
    // A text fitted into a box (minimum font derived unless given, at least
    // one line).
    TPanelTextBox FitText(const Tdes& aText, int32_t aWidth, int32_t aHeight, int32_t aLineLimit, int32_t aFont,
                          int32_t aMinFont = -1, int32_t aEmptyGivesNothing = 0);
    // A text fitted to the content rectangle's width and what is left of
    // its height, placed centred at its top, the top moved below it: the
    // rectangle, with the fitted font size in aFontOut.
    TRect PlaceCentred(const Tdes& aText, int32_t aLineLimit, int32_t aFont, int32_t& aFontOut);

protected:
    TRect iOuter;
    TRect iInner;
    TRect iContent;
    int32_t iPartialRedraw = 0;
    int32_t iJustShown = 0;
    CPanelSettings* iSettings = nullptr;  // not owned
    CPanelValues* iValues = nullptr;      // not owned
    CTabbedPanel* iContainer = nullptr;   // not owned
    CGameEnvironment* iEnvironment;       // not owned
};

class CTitledPanel : public CPanel {
public:
    using CPanel::CPanel;
    const char* SkinName() const override { return "Brasket_CTitledPanel"; }
    void Draw(CSprite* aTarget) override;
    void Layout() override;
    virtual CPanelValues* GetTitledValues() const { return iValues; }

    // The base properties, the title icon (when there is one) and the title.
    void DescribeTitle(CInfoForScript& aWriter);
    // The traffic images of the panel's style (nothing without images).
    const CSprite* GetNoTrafficSprite() const;
    const CSprite* GetDelaySprite() const;
    const CTitledPanelSettings* TitledSettings() const;

    const TRect& IconRect() const { return iIconRect; }
    const TRect& TextRect() const { return iTextRect; }
    const TRect& TitleRowRect() const { return iTitleRowRect; }
    int32_t HasIcon() const { return iHasIcon; }
    int32_t IconTooLarge() const { return iIconTooLarge; }
    int32_t TitleFontSize() const { return iTitleFontSize; }
    int32_t TitleColour() const { return iTitleColour; }

protected:
    // The title row on the content rectangle.
    void LayoutTitle();
    // The title icon: the point-of-interest icon of its type, else the
    // image; null without one.
    const CSprite* TitleIcon() const;
    void DrawIconFrame(const TPoint& aPoint);

    int32_t iIconTooLarge = 0;
    int32_t iHasIcon = 0;
    TRect iIconRect, iTextRect, iTitleRowRect;
    TPoint iDrawOffset;
    int32_t iTitleColour = 0;
    int32_t iTitleFontSize = 0;
};
