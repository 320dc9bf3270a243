/*
 * Provides what the panels share: a table of styles, text fitting, placement on the screen,
 * drawing of frame and title, and output for scripts. Settings and values are held by pointer, and
 * setting either raises iChanged in the settings; the next Draw then runs the virtual Layout,
 * which computes the outer, inner and content rectangles. Layout code consumes iContent from the
 * top, so each title or text placed leaves the remainder for the next. When a panel sits in a
 * container with settings, placement and style come from the container. Drawing goes through the
 * current screen, which may be absent, so the helpers test for null.
 */
#include "screens/panels/Panel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "screens/panels/TabbedPanel.h"
#include "ui/framework/Gadget.h"
#include "ui/framework/GadgetController.h"

// ---- the style table -----------------------------------------------------------------------------

namespace {

// TPanelStyle::Of indexes this table directly, and the first number of each row equals its index.
// Code below compares iId with 2 and 3 to choose images, so the rows can't be reordered on their
// own.
constexpr TPanelStyle KStyles[4] = {
    {0, 0, 0, 10, 10, 2, 5, 4, 6, 1,
     {255, 255, 255}, {255, 255, 128}, {51, 51, 51}, {255, 0, 0}, {0, 255, 255}, {128, 128, 128}},
    {1, 0, 0, 8, 8, 2, 5, 4, 6, 1,
     {255, 255, 255}, {255, 255, 128}, {51, 51, 51}, {255, 0, 0}, {0, 255, 255}, {128, 128, 128}},
    {2, 11, 5, 4, 4, 2, 5, 4, 6, 1,
     {0, 0, 0}, {0, 68, 135}, {51, 51, 51}, {255, 0, 0}, {28, 115, 202}, {153, 153, 153}},
    {3, 11, 5, 4, 4, 2, 5, 4, 6, 1,
     {255, 255, 255}, {94, 147, 194}, {51, 51, 51}, {255, 0, 0}, {94, 147, 194}, {170, 170, 170}},
};

// The image sets of the skinned styles.
constexpr int32_t KTrafficIcons = 425;
constexpr int32_t KPanelSkin = 426;
constexpr int32_t KBarImages = 430;
constexpr int32_t KMarkerImage = 137;

// Lets the image getters mark both outputs as unusable and report failure in a single return
// statement.
bool NoImage(int32_t& aSet, int32_t& aFrame) {
    aSet = aFrame = -1;
    return false;
}

}  // namespace

// An index outside 0 to 3 falls back to row 2. Freshly reset settings depend on this, since they
// hold style 4.
const TPanelStyle& TPanelStyle::Of(int32_t aStyle) {
    return KStyles[aStyle >= 0 && aStyle <= 3 ? aStyle : 2];
}

int32_t TPanelStyle::GetPanelHeight(int32_t aScreenHeight) const {
    return IsSkinned() && aScreenHeight == 240 ? 191 : 222;
}

// The strip is as high as its left end image, frames 32 and 33, which TabImages also hands out for
// a selected tab. Without a screen or that image the fixed height is used, so layout still gets a
// usable number.
int32_t TPanelStyle::TabStripHeight(CAnyGadget* aScreen) const {
    if (!IsSkinned() || !aScreen) return KPanelTabStripHeight;
    const CSprite* cap = aScreen->GetImage(KPanelSkin, iId == 2 ? 32 : 33);
    return cap ? cap->Height() : KPanelTabStripHeight;
}

bool TPanelStyle::ButtonImages(int32_t& aSet, int32_t& aLeft, int32_t& aMiddle, int32_t& aRight) const {
    if (!IsSkinned()) {
        aSet = aLeft = aMiddle = aRight = -1;
        return false;
    }
    const int32_t night = iId == 3 ? 1 : 0;
    aSet = KBarImages;
    aLeft = 0 + night;
    aMiddle = 2 + night;
    aRight = 4 + night;
    return true;
}

bool TPanelStyle::NoTrafficImage(int32_t& aSet, int32_t& aFrame) const {
    if (!IsSkinned()) return NoImage(aSet, aFrame);
    aSet = KTrafficIcons;
    aFrame = iId == 2 ? 15 : 18;
    return true;
}

bool TPanelStyle::OnlineTrafficImage(int32_t& aSet, int32_t& aFrame) const {
    if (!IsSkinned()) return NoImage(aSet, aFrame);
    aSet = KTrafficIcons;
    aFrame = iId == 2 ? 7 : 10;
    return true;
}

bool TPanelStyle::TmcTrafficImage(int32_t& aSet, int32_t& aFrame) const {
    if (!IsSkinned()) return NoImage(aSet, aFrame);
    aSet = KTrafficIcons;
    aFrame = iId == 2 ? 28 : 27;
    return true;
}

bool TPanelStyle::DelayImage(int32_t& aSet, int32_t& aFrame) const {
    if (!IsSkinned()) return NoImage(aSet, aFrame);
    aSet = KTrafficIcons;
    aFrame = iId == 2 ? 11 : 14;
    return true;
}

// The frame is a base plus 1 for style 3 plus 2 for an unselected tab: style 3 unselected gives
// 35, 39 and 43, with separator 45. On false the outputs are left untouched, unlike in
// ButtonImages, so callers must test the result before reading them.
bool TPanelStyle::TabImages(int32_t aSelected, int32_t& aSet, int32_t& aLeft, int32_t& aMiddle, int32_t& aRight,
                            int32_t& aSeparator) const {
    if (!IsSkinned()) return false;
    const int32_t night = iId == 3 ? 1 : 0;
    const int32_t unselected = aSelected ? 0 : 2;
    aSet = KPanelSkin;
    aLeft = 32 + night + unselected;
    aMiddle = 36 + night + unselected;
    aRight = 40 + night + unselected;
    aSeparator = 44 + night;
    return true;
}

// As with TabImages, nothing is written when the result is false.
bool TPanelStyle::SectionImages(int32_t aPressed, int32_t& aSet, int32_t& aTwoLine, int32_t& aThreeLine) const {
    if (!IsSkinned()) return false;
    aSet = KPanelSkin;
    if (iId == 2) {
        aTwoLine = aPressed ? 3 : 0;
        aThreeLine = aPressed ? 7 : 4;
    } else {
        aTwoLine = aPressed ? 2 : 1;
        aThreeLine = aPressed ? 6 : 5;
    }
    return true;
}

TRgb TPanelStyle::AccentRgb() const { return IsSkinned() ? TRgb{242, 201, 71} : TRgb{255, 0, 0}; }

void TPanelStyle::BarColours(TRgb& aFirst, TRgb& aSecond) const {
    if (iId == 2) {
        aFirst = {199, 194, 175};
        aSecond = {218, 215, 208};
    } else if (iId == 3) {
        aFirst = {109, 92, 64};
        aSecond = {150, 139, 119};
    } else {
        aFirst = {255, 0, 0};
        aSecond = {0, 0, 255};
    }
}

// aC outranks aB in both choices, and aA affects only the first frame, while the style affects
// only the second. With aA and aB set and aC clear, the first frame is 5 and the second is 5 in
// style 3 or 2 otherwise.
void TPanelStyle::StateImages(int32_t aA, int32_t aB, int32_t aC, int32_t& aSet1, int32_t& aFrame1, int32_t& aSet2,
                              int32_t& aFrame2) const {
    aSet1 = 429;
    aSet2 = 434;
    aFrame1 = aA ? (aC ? 1 : aB ? 5 : 3) : (aC ? 0 : aB ? 4 : 2);
    aFrame2 = iId == 3 ? (aC ? 3 : aB ? 5 : 4) : (aC ? 0 : aB ? 2 : 1);
}

// Packs five bits of red, six of green and five of blue by dropping the low bits. A colour of {0,
// 68, 135} gives 68 << 3 | 135 >> 3, which is 544 | 16 = 560.
int32_t TPanelStyle::Accent565() const {
    return (iAccentColour.iRed & 0xF8) << 8 | (iAccentColour.iGreen & 0xFC) << 3 | iAccentColour.iBlue >> 3;
}

// ---- text boxes ------------------------------------------------------------------------------------

int32_t MinimumFontSize(int32_t aFontSize) {
    // Sizes 10, 11, 12 and 14 may shrink to 10 at the lowest, while 0 and 16 don't shrink at all.
    // Sizes not listed, 13 and 15 among them, may go down to 1.
    switch (aFontSize) {
        case 0: return 0;
        case 10: case 11: case 12: case 14: return 10;
        case 16: return 16;
        default: return 1;
    }
}

// Searches for the largest font, from iFontSize downwards, in which the text fits the box. The
// members are both input and output: width, height, line limit and font size go in as limits and
// come out as the measured result. Returns 1 on a fit and 0 otherwise, so a caller needing the
// original limits must keep its own copy.
int32_t TPanelTextBox::Fit(const Tdes& aText, CAnyGadget* aScreen) {
    if (iEmptyGivesNothing && aText.Length() == 0) {
        iWidth = iHeight = iLineLimit = 0;
        return 1;
    }
    // -1 asks for the default lower bound of the starting size, so this must run before the loop
    // lowers iFontSize.
    if (iMinFontSize == -1) iMinFontSize = MinimumFontSize(iFontSize);
    CCanvas* canvas = aScreen ? aScreen->Canvas() : nullptr;
    const CSpriteFont* preferred = aScreen ? aScreen->GetFont(iFontSize) : nullptr;
    if (!canvas || !preferred) {
        iWidth = iHeight = 0;
        return 0;
    }
    const int32_t flags = iLineLimit > 1 ? KTextMeasureOnly | KTextWrap | KTextStopAtHeight : KTextMeasureOnly;
    // Taken from the starting font, not the one finally chosen, so a text that shrinks still keeps
    // the row height of its intended size.
    const int32_t minHeight = (preferred->Height() + 1) * iMinLines;
    // Copied before the loop because the results overwrite iWidth and iHeight; each pass measures
    // against the same limits.
    const TRect box(0, 0, iWidth, iHeight);
    for (;;) {
        const CSpriteFont* font = aScreen->GetFont(iFontSize);
        // A missing next smaller font also counts as the minimum. The search therefore ends at the
        // first gap in the available sizes instead of stepping across it.
        const bool atMinimum = iFontSize <= iMinFontSize || iFontSize <= 0 || !aScreen->GetFont(iFontSize - 1);
        TTextExtent extent;
        if (font) canvas->DrawTextInRect(extent, flags, aText, box, font);
        const bool cut = extent.iOverflow || extent.iTruncated;
        const int32_t width = std::max(extent.iWidest, extent.iRight);
        // At the smallest size a cut text is accepted as long as its line count is within the
        // limit; at larger sizes a cut means trying one size less.
        if (font && extent.iLineCount <= iLineLimit && (!cut || atMinimum)) {
            iLineLimit = extent.iLineCount;
            iWidth = width;
            iHeight = std::max(extent.iHeight, minHeight);
            return 1;
        }
        if (atMinimum) {
            const int32_t lineHeight = font ? font->Height() : preferred->Height();
            // Nothing fitted, so the height is capped at the permitted lines, each one pixel
            // higher than the font, but not below the minimum. Three lines of a font 12 high give
            // a cap of 39.
            iHeight = std::max(std::min(extent.iTop, iLineLimit * (lineHeight + 1)), minHeight);
            iWidth = width;
            return 0;
        }
        --iFontSize;
    }
}

void WritePanelHotspot(CInfoForScript& aWriter, int32_t aNumber, const char* aId, const char* aStringId,
                       const char* aText, int32_t aHighlighted, const TRect& aRect) {
    char name[32];
    std::snprintf(name, sizeof(name), "HOTSPOT_%d", aNumber);
    aWriter.WriteMarker(name);
    aWriter.WriteString("id", aId);
    // A null string leaves its key out altogether, whereas an empty one is still written.
    if (aStringId) aWriter.WriteString("str_id", aStringId);
    if (aText) aWriter.WriteString("text", aText);
    aWriter.WriteInt("type", 0);
    aWriter.WriteBool("is_enabled", 1);
    aWriter.WriteBool("is_highlighted", aHighlighted ? 1 : 0);
    aWriter.WriteBool("is_autorepeated", 0);
    aWriter.WriteInt("x", aRect.left);
    aWriter.WriteInt("y", aRect.top);
    aWriter.WriteInt("width", aRect.right - aRect.left);
    aWriter.WriteInt("height", aRect.bottom - aRect.top);
    aWriter.NewLine();
}

void WritePanelText(CInfoForScript& aWriter, const char* aName, const Tdes& aText) {
    // UTF-8 needs at most three bytes for a 16-bit unit, and one more holds the terminator: a
    // length of 10 reserves 31 bytes. An empty text still gets one byte, so c_str() yields an
    // empty string.
    std::string utf8(size_t(aText.Length()) * 3 + 1, '\0');
    aText.ToUtf8(utf8.data(), int32_t(utf8.size()));
    aWriter.WriteString(aName, utf8.c_str());
}

void WritePanelSection(CInfoForScript& aWriter, IPanel& aPanel, int32_t aId) {
    char name[32];
    std::snprintf(name, sizeof(name), "%s%d", "PANEL_", aId);
    aWriter.WriteMarker(name);
    aPanel.DescribeForScript(aWriter);
    aWriter.NewLine();
}

// ---- companions ------------------------------------------------------------------------------------

CPanelSettings::CPanelSettings() { CPanelSettings::Reset(); }

// Raising iChanged makes the next Draw lay the panel out again. Position and size aren't touched
// here; Place supplies the size.
void CPanelSettings::Reset() {
    iId = 0;
    iPlacement = 0;
    iStyle = 4;
    iChanged = 1;
    iBelowBand = 0;
}

void CPanelSettings::Place(int32_t aStyle, int32_t aPlacement, int32_t aWidth, int32_t aScreenHeight) {
    iStyle = aStyle;
    iPlacement = aPlacement;
    iWidth = aWidth;
    iHeight = TPanelStyle::Of(aStyle).GetPanelHeight(aScreenHeight);
}

CTitledPanelSettings::CTitledPanelSettings() {
    iTitle.SetLength(0);
    CTitledPanelSettings::Reset();
}

void CTitledPanelSettings::Reset() {
    CPanelSettings::Reset();
    iTitleIcon = TPanelImage();
    iTitlePoiType = -1;
    iTabIcon = TPanelImage();
    iTwoLineTitle = 1;
    iFramedIcon = 0;
    iTitle.SetLength(0);
}

// ---- CPanel ------------------------------------------------------------------------------------------

CPanel::CPanel(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}

// Only the pointer is kept, so the object must stay alive while the panel uses it. Raising the
// flag forces a new layout even if these settings were already laid out elsewhere.
void CPanel::SetSettings(CPanelSettings* aSettings) {
    iSettings = aSettings;
    if (iSettings) iSettings->iChanged = 1;
}

// The flag lives in the settings, yet new values need it too, because text rectangles depend on
// the contents. Without settings there is no flag to raise.
void CPanel::SetValues(CPanelValues* aValues) {
    iValues = aValues;
    if (iSettings) iSettings->iChanged = 1;
}

TRect& CPanel::GetRect(TRect& aOut) const {
    aOut = iOuter;
    return aOut;
}

int32_t CPanel::HandlePointerDown(const TPoint&) { return 0; }
int32_t CPanel::HandlePointerUp(const TPoint&) { return 0; }
int32_t CPanel::HandlePointerMove(const TPoint&) { return 0; }

TRect CPanel::GetBounds() const {
    TRect r;
    return GetRect(r);
}

// The container's settings win over the panel's own, so tabs in the same container share placement
// and style. The result is null when neither exists.
const CPanelSettings* CPanel::PlacementSettings() const {
    if (iContainer && iContainer->GetSettings()) return iContainer->GetSettings();
    return iSettings;
}

const TPanelStyle& CPanel::Style() const {
    const CPanelSettings* settings = PlacementSettings();
    return TPanelStyle::Of(settings ? settings->iStyle : 2);
}

// A container with a single tab counts as no tabs, so its panel still draws its own frame and
// title.
bool CPanel::IsOneOfSeveralTabs() const { return iContainer && iContainer->TabCount() > 1; }

// Computes the three nested rectangles from the screen size and the placement settings. It leaves
// iChanged alone; the callers and overrides clear it. Overrides call this first, since it resets
// iContent to the whole inner area that they then use up.
void CPanel::Layout() {
    if (!iSettings) return;
    CCanvas* screen = iEnvironment ? iEnvironment->Screen() : nullptr;
    const int32_t W = screen ? screen->Width() : 0;
    const int32_t H = screen ? screen->Height() : 0;
    const int32_t T = iSettings->iBelowBand ? KPanelBandHeight : 0;
    const int32_t Hb = H - T;
    const CPanelSettings& p = *PlacementSettings();
    const TPanelStyle& style = TPanelStyle::Of(p.iStyle);
    const int32_t w = p.iWidth, h = p.iHeight;
    int32_t sx = 0, sy = 0;
    TRect r = iOuter;
    auto at = [&](int32_t aX, int32_t aY, int32_t aW, int32_t aH, int32_t aSx, int32_t aSy) {
        r = TRect(aX, aY, aX + aW, aY + aH);
        sx = aSx;
        sy = aSy;
    };
    // The last two arguments tell which way the margin pushes the panel: 1 right or down, -1 left
    // or up, 0 not at all. On a screen 320 wide, a panel 200 wide at the top right with a margin
    // of 11 spans 109 to 309. An unknown placement keeps the previous rectangle and gets no
    // margin.
    switch (p.iPlacement) {
        case EPanelTopCentre: at((W - w) >> 1, T, w, h, 0, 1); break;
        case EPanelTopRight: at(W - w, T, w, h, -1, 1); break;
        case EPanelRightMiddle: at(W - w, (Hb - h) >> 1, w, h, -1, 0); break;
        case EPanelBottomRight: at(W - w, Hb - h, w, h, -1, -1); break;
        case EPanelBottomCentre: at((W - w) >> 1, Hb - h, w, h, 0, -1); break;
        case EPanelBottomLeft: at(0, Hb - h, w, h, 1, -1); break;
        case EPanelLeftMiddle: at(0, (Hb - h) >> 1, w, h, 1, 0); break;
        case EPanelTopLeft: at(0, T, w, h, 1, 1); break;
        case EPanelFullScreen: at(0, 0, W, Hb, 0, 0); break;
        case EPanelAbsolute: at(p.iX, p.iY, w, h, 0, 0); break;
        default: break;
    }
    r.left += style.iMarginX * sx;
    r.right += style.iMarginX * sx;
    r.top += style.iMarginY * sy;
    r.bottom += style.iMarginY * sy;
    iOuter = r;
    iInner = r;
    iInner.Shrink(style.iInsetX, style.iInsetY);
    iContent = iInner;
}

// The qualified call bypasses overrides, so only the base rectangles are updated. With the flag
// cleared, a later Draw won't run a derived Layout until iChanged is raised again.
void CPanel::LayoutNow() {
    CPanel::Layout();
    if (iSettings) iSettings->iChanged = 0;
}

// A panel that has just appeared has nothing on the screen to build on, so a pending partial
// redraw is dropped in favour of a full one.
void CPanel::BeginDraw() {
    if (iJustShown) iPartialRedraw = 0;
}

// Clears the one-time flags only after drawing has used them. The outlines come last so that they
// lie on top of the panel.
void CPanel::EndDraw() {
    iPartialRedraw = 0;
    iJustShown = 0;
    if (IsFeatureOn(KFeatureHighlightHotspots)) DrawHotspotOutlines();
}

void CPanel::Draw(CSprite* aTarget) {
    if (iSettings && iSettings->iChanged) {
        // This is a virtual call, so a derived class's full layout runs here. The flag is cleared
        // afterwards because CPanel::Layout doesn't do it.
        Layout();
        iSettings->iChanged = 0;
    }
    CCanvas* canvas = Canvas();
    // Skipped when the canvas is already redirected, so an outer redirection stays in force.
    if (aTarget && canvas && !canvas->IsRedirected()) canvas->BeginDrawToSprite(aTarget);
    if (CAnyGadget* screen = Screen()) {
        const TPanelStyle& style = Style();
        // CAnyGadget::TPanelStyle is a separate type from the TPanelStyle used elsewhere here; it
        // carries just the strip height and the horizontal inset.
        const CAnyGadget::TPanelStyle frame{style.TabStripHeight(screen), style.iInsetX};
        screen->DrawPanelFrame(iOuter, style.iId, 0, frame);
    }
}

int32_t CPanel::DescribeForScript(CInfoForScript& aWriter) {
    const int32_t id = iSettings ? iSettings->iId : 0;
    aWriter.WriteInt("id", id);
    aWriter.WriteBool("is_tabbed", iContainer ? 1 : 0);
    TRect r;
    bool fromTab = false;
    if (iContainer) {
        const CPanelSettings* own = iContainer->GetSettings();
        aWriter.WriteInt("container", own ? own->iId : 0);
        const CPanel* current = iContainer->CurrentTabPanel();
        const int32_t currentId = current && current->GetSettings() ? current->GetSettings()->iId : -1;
        // A panel hidden behind another tab reports the touch rectangle of its tab, the part a
        // script can press. If panel 7 is current, panel 5 reports its tab, while panel 7 reports
        // the position and size from its own settings.
        if (currentId != id) {
            r = iContainer->TabTouchRect(this);
            fromTab = true;
        }
    }
    if (fromTab) {
        aWriter.WriteInt("x", r.left);
        aWriter.WriteInt("y", r.top);
        aWriter.WriteInt("width", r.right - r.left);
        aWriter.WriteInt("height", r.bottom - r.top);
    } else {
        aWriter.WriteInt("x", iSettings ? iSettings->iX : 0);
        aWriter.WriteInt("y", iSettings ? iSettings->iY : 0);
        aWriter.WriteInt("width", iSettings ? iSettings->iWidth : 0);
        aWriter.WriteInt("height", iSettings ? iSettings->iHeight : 0);
    }
    return 1;
}

// ---- what panels use of the current screen -------------------------------------------------------

CAnyGadget* CPanel::Screen() const {
    // Looked up on each call, so the panel follows whichever gadget is current. Null results when
    // the environment, the controller or a gadget of the right type is missing.
    if (!iEnvironment) return nullptr;
    auto* controller = dynamic_cast<CGadgetController*>(iEnvironment->GetGadgetController());
    return controller ? dynamic_cast<CAnyGadget*>(controller->CurrentGadget()) : nullptr;
}

// Falls back to the environment's screen when the current gadget has no canvas, so the result can
// be non-null although Screen() is null.
CCanvas* CPanel::Canvas() const {
    CAnyGadget* screen = Screen();
    if (screen && screen->Canvas()) return screen->Canvas();
    return iEnvironment ? iEnvironment->Screen() : nullptr;
}

const CSprite* CPanel::Image(int32_t aSet, int32_t aFrame) const {
    CAnyGadget* screen = Screen();
    return screen ? screen->GetImage(aSet, aFrame) : nullptr;
}

CSpriteFont* CPanel::Font(int32_t aSize) const {
    CAnyGadget* screen = Screen();
    return screen ? screen->GetFont(aSize) : nullptr;
}

int32_t CPanel::Colour(const TRgb& aRgb) const { return NearestColourIndex(aRgb.iRed, aRgb.iGreen, aRgb.iBlue); }

int32_t CPanel::IsFeatureOn(int32_t aFeature) const {
    return iEnvironment && iEnvironment->Features().IsEnabled(aFeature) ? 1 : 0;
}

int32_t CPanel::SettingsWord(int32_t aWord) const { return iEnvironment ? iEnvironment->SettingsWord(aWord) : 0; }

void CPanel::DrawColouredText(const Tdes& aText, const TRect& aRect, int32_t aFontSize, int32_t aFlags,
                              int32_t aColour, const TPoint& aOffset) {
    CCanvas* canvas = Canvas();
    CSpriteFont* font = Font(aFontSize);
    // Leaves before the colour mapping is set, so no early exit can skip the ClearColourMap below.
    if (!canvas || !font || aText.Length() == 0) return;
    // Moves a copy, so the stored rectangle stays as laid out and the offset doesn't add up over
    // repeated draws.
    TRect r = aRect;
    r.MoveBy(aOffset);
    canvas->SetColourise(215, aColour);
    TTextExtent extent;
    canvas->DrawTextInRect(extent, aFlags, aText, r, font);
    // The mapping belongs to the canvas, not to this text; left in place it would carry over to
    // whatever is drawn next.
    canvas->ClearColourMap();
}

void CPanel::DrawDottedLine(int32_t aY, int32_t aFrom, int32_t aTo) {
    CAnyGadget* screen = Screen();
    if (!screen || aTo < aFrom) return;
    screen->DrawDottedHLine16(aY, aFrom, aTo, Style().Accent565());
}

void CPanel::DrawOutline(const TRect& aRect) {
    if (CAnyGadget* screen = Screen()) screen->DrawRectOutline16(aRect, KPanelOutline565);
}

// Between 10 and 110, a width of 30 starts at 10 + 35 = 45. A width of 120 starts at 0 and
// overhangs both sides equally, as nothing is clipped here.
TRect CPanel::CentredAt(const TRect& aWithin, int32_t aTop, const TPoint& aSize) {
    const int32_t left = aWithin.left + ((aWithin.right - aWithin.left - aSize.x) >> 1);
    return TRect(left, aTop, left + aSize.x, aTop + aSize.y);
}

// Fit's success flag isn't passed on; callers judge by the returned size, and must draw with the
// box's iFontSize since it may be smaller than aFont.
TPanelTextBox CPanel::FitText(const Tdes& aText, int32_t aWidth, int32_t aHeight, int32_t aLineLimit, int32_t aFont,
                              int32_t aMinFont, int32_t aEmptyGivesNothing) {
    TPanelTextBox box;
    box.iWidth = aWidth;
    box.iHeight = aHeight;
    box.iLineLimit = aLineLimit;
    box.iFontSize = aFont;
    box.iMinFontSize = aMinFont;
    box.iMinLines = 1;
    box.iEmptyGivesNothing = aEmptyGivesNothing;
    box.Fit(aText, Screen());
    return box;
}

// Takes the text's height off the top of iContent, so the order of calls is the order on the
// panel. If the top is 40 and the box is 15 high, the next text starts at 55.
TRect CPanel::PlaceCentred(const Tdes& aText, int32_t aLineLimit, int32_t aFont, int32_t& aFontOut) {
    TRect& c = iContent;
    const TPanelTextBox box = FitText(aText, c.right - c.left, c.bottom - c.top, aLineLimit, aFont);
    aFontOut = box.iFontSize;
    const TRect r = CentredAt(c, c.top, box.Size());
    c.top += box.iHeight;
    return r;
}

// ---- CTitledPanel --------------------------------------------------------------------------------------

const CTitledPanelSettings* CTitledPanel::TitledSettings() const {
    return dynamic_cast<const CTitledPanelSettings*>(iSettings);
}

const CSprite* CTitledPanel::TitleIcon() const {
    const CTitledPanelSettings* settings = TitledSettings();
    // A set of -1 switches the icon off even when a POI type is given. Otherwise the POI icon is
    // preferred, with the plain image as fallback.
    if (!settings || settings->iTitleIcon.iSet == -1) return nullptr;
    if (settings->iTitlePoiType != -1 && iEnvironment) {
        if (const CSprite* icon = iEnvironment->GetPoiIcon(settings->iTitlePoiType, 0, 0, 0)) return icon;
    }
    return Image(settings->iTitleIcon.iSet, settings->iTitleIcon.iFrame);
}

void CTitledPanel::Layout() {
    CPanel::Layout();
    if (IsOneOfSeveralTabs()) {
        // Among several tabs the strip takes the place of the title, so its height is reserved
        // instead.
        iContent.top += Style().TabStripHeight(Screen());
    } else {
        LayoutTitle();
    }
    // Clears any shift from an earlier layout. A derived Layout must therefore set iDrawOffset
    // after calling this one.
    iDrawOffset = TPoint();
    if (iSettings) iSettings->iChanged = 0;
}

void CTitledPanel::LayoutTitle() {
    const CTitledPanelSettings* settings = TitledSettings();
    if (!settings) return;
    TRect& c = iContent;
    const TPanelStyle& style = Style();
    c.top += 3;
    const bool withIcon = settings->iTitleIcon.iSet != -1;
    iTitleColour = Colour(withIcon ? style.iHighlightColour : style.iTextColour);
    iHasIcon = 0;
    iIconTooLarge = 0;
    TPoint icon(0, 0);
    int32_t spriteHeight = 0;
    if (withIcon) {
        iHasIcon = 1;
        const CSprite* sprite = TitleIcon();
        if (sprite) {
            // The six extra pixels leave room for the frame and marker that DrawIconFrame adds
            // around the sprite.
            icon = TPoint(sprite->Width() + 6, sprite->Height() + 6);
            spriteHeight = sprite->Height();
        }
        if (icon.x > c.right - c.left || icon.y > c.bottom - c.top) {
            // An icon that doesn't fit gets a fixed slot, and the flag tells Draw to fetch a
            // different frame for it.
            icon = TPoint(22, 22);
            iIconTooLarge = 1;
        } else if (spriteHeight >= 24) {
            // Tall icons take back the three pixels added above.
            c.top -= 3;
        }
    }
    const TPanelTextBox box = FitText(settings->iTitle, (c.right - c.left) - (iHasIcon ? icon.x + 4 : 0),
                                      c.bottom - c.top, settings->iTwoLineTitle ? 2 : 1, style.iTitleFont);
    iTitleFontSize = box.iFontSize;
    const int32_t rowWidth = (iHasIcon ? icon.x + 4 : 0) + box.iWidth;
    const int32_t rowHeight = std::max(icon.y, box.iHeight);
    if (rowWidth > c.right - c.left || rowHeight > c.bottom - c.top) return;
    // Centres icon, gap and text as one row, two pixels to the right. In a width of 200, an icon
    // slot of 22 and a text of 74 make a row of 100: the icon starts at 52 and the text at 78.
    int32_t left = ((c.right - c.left - rowWidth) >> 1) + 2;
    if (iHasIcon) {
        const int32_t top = c.top + ((rowHeight - icon.y) >> 1) + (settings->iFramedIcon ? 6 : 0);
        iIconRect = TRect(c.left + left, top, c.left + left + icon.x, top + icon.y);
        left += icon.x + 4;
    }
    const int32_t textTop = c.top + ((rowHeight - box.iHeight) >> 1);
    iTextRect = TRect(c.left + left, textTop, c.left + left + box.iWidth, textTop + box.iHeight);
    iTitleRowRect = TRect(c.left, c.top, c.right, c.top + rowHeight);
    c.top += rowHeight + (iHasIcon && spriteHeight >= 24 ? 14 : 0);
}

void CTitledPanel::DrawIconFrame(const TPoint& aPoint) {
    CCanvas* canvas = Canvas();
    if (!canvas) return;
    const int32_t w = iIconRect.right - iIconRect.left, h = iIconRect.bottom - iIconRect.top;
    // The second fill is inset by two pixels on each side, leaving a border that thick. For a 16
    // pixel sprite w is 22, so the outer box runs from x - 3 to x + 19 and the inner one from x -
    // 1 to x + 17, one pixel beyond the sprite.
    canvas->FillRect(TRect(aPoint.x - 3, aPoint.y - 3, aPoint.x - 3 + w, aPoint.y - 3 + h), 215, 0);
    canvas->FillRect(TRect(aPoint.x - 1, aPoint.y - 1, aPoint.x - 1 + w - 4, aPoint.y - 1 + h - 4), 0, 0);
    canvas->DrawSprite(TPoint(aPoint.x + (w >> 1) - 8, aPoint.y + h - 6), Image(KMarkerImage, 0), 1);
}

void CTitledPanel::Draw(CSprite* aTarget) {
    if (iSettings && iSettings->iChanged) Layout();
    if (!IsOneOfSeveralTabs()) CPanel::Draw(aTarget);
    const CTitledPanelSettings* settings = TitledSettings();
    CCanvas* canvas = Canvas();
    if (!settings || !canvas) return;
    if (iHasIcon) {
        const TPoint at(iIconRect.left + iDrawOffset.x, iIconRect.top + iDrawOffset.y);
        if (settings->iFramedIcon) DrawIconFrame(at);
        const CSprite* sprite = iIconTooLarge ? Image(settings->iTitleIcon.iSet, -1) : TitleIcon();
        if (sprite) canvas->DrawSprite(at, sprite, 1);
    }
    // iTwoLineTitle also set the line limit in LayoutTitle, so the drawing flags must follow the
    // same setting for the text to match its measured box.
    DrawColouredText(settings->iTitle, iTextRect, iTitleFontSize, settings->iTwoLineTitle ? 0x62 : 0x02,
                     iTitleColour, iDrawOffset);
    iPartialRedraw = 0;
}

void CTitledPanel::DescribeTitle(CInfoForScript& aWriter) {
    // The qualified call writes the general fields without entering a derived DescribeForScript,
    // which may itself call this method and would recurse.
    CPanel::DescribeForScript(aWriter);
    const CTitledPanelSettings* settings = TitledSettings();
    if (!settings) return;
    if (iHasIcon) {
        aWriter.WriteInt("title_icon_chunk", settings->iTitleIcon.iSet);
        aWriter.WriteInt("title_icon_item", settings->iTitleIcon.iFrame);
    }
    WritePanelText(aWriter, "title_text", settings->iTitle);
}

// Null can mean that the style has no such image or that no current screen can supply it, so
// callers need a test.
const CSprite* CTitledPanel::GetNoTrafficSprite() const {
    int32_t set, frame;
    if (!Style().NoTrafficImage(set, frame)) return nullptr;
    return Image(set, frame);
}

const CSprite* CTitledPanel::GetDelaySprite() const {
    int32_t set, frame;
    if (!Style().DelayImage(set, frame)) return nullptr;
    return Image(set, frame);
}
