/*
 * Draws two kinds of screen: a status page with icon, signal gauge and label-value lines, and a
 * chooser of four colour schemes. The status base leaves its texts, level and second button to
 * overridable methods, measures the labels in Prepare, places everything in Layout and fetches the
 * values again on each Draw. The chooser writes the day or night settings word as soon as a tile
 * is picked, so leaving without a choice has to put the starting value back. In both, Update
 * redraws on a change of the blink phase, and touches are turned into the key codes that
 * HandleCommand handles.
 */
#include "screens/preferences/StatusScreens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "ui/framework/GadgetTheme.h"
#include "ui/generic/HotspotDescription.h"

namespace {

constexpr int32_t KTextFinished = 9;   // StrFinished
constexpr int32_t KTextBack = 10;      // StrBack

constexpr int32_t KTextSelect = 34;    // StrSelect
constexpr int32_t KTextAdvanced = 375; // StrAdvanced
constexpr int32_t KTextStatus = 26;    // StrStatus
constexpr int32_t KTextDayPrompt = 603;
constexpr int32_t KTextNightPrompt = 604;
constexpr int32_t KStatusIcons = 139;

int32_t FontHeight(const CSpriteFont* aFont) { return aFont ? aFont->Height() : 0; }

}  // namespace

// Without an environment the phase stays 0, so a screen comparing phases sees no change and does
// not redraw for it.
int32_t EnvironmentBlinkPhase(CGameEnvironment* aEnvironment) {
    return aEnvironment ? aEnvironment->FlashMessage().iBlinkPhase : 0;
}

// ---- the status base ---------------------------------------------------------------------------------------

CBaseStatusGadget::CBaseStatusGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 21) {
    iClassName = "CBaseStatusGadget";
}

int32_t CBaseStatusGadget::LineFont() const { return iCanvas && iCanvas->Width() >= 480 ? 5 : 3; }

// FillLabels has to come first, since the count and labels it leaves decide the column width, and
// Layout last, since it uses both.
void CBaseStatusGadget::Prepare() {
    SetTitleColourScheme(4);
    SetMessageTextId(GetMessageTextId());
    FillLabels();
    // Keeps the loops over iLabels and iValues within KMaxLines, whatever count a derived page
    // sets.
    iLineCount = std::min<uint8_t>(iLineCount, KMaxLines);
    // The label column: the label with the most characters, plus 4.
    int32_t longest = -1;
    size_t most = 0;
    for (int32_t i = 0; i < iLineCount; ++i) {
        const char* text = GetText(iLabels[i]);
        const size_t length = text ? std::strlen(text) : 0;
        if (longest < 0 || length > most) {
            longest = i;
            most = length;
        }
    }
    const CSpriteFont* font = GetFont(LineFont());
    // With no lines or no font the width is 0, and Layout falls back on a third of the body.
    iLabelWidth = longest >= 0 && font ? font->TextWidth(GetText(iLabels[longest])) + 4 : 0;
    Layout();
}

void CBaseStatusGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    iButtonText[0] = KTextFinished;
    // Remembered so that Update can tell when the button's text has changed.
    iSecondButton = GetSecondButtonTextId();
    SetExtraButtons(iSecondButton, -1);
    TRect body(0, 0, iCanvas->Width(), iCanvas->Height());
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    const int32_t w = body.right - body.left, h = body.bottom - body.top;
    // The top quarter: a band, the caption and the status sentence.
    const int32_t quarter = body.top + h / 4;
    AddHotspot(KCaption, TRect(body.left, body.top + 20, body.right, body.top + 36), 0);
    // At least one pixel high even on a low body: at top 0 and height 100 the quarter is 25, so
    // the area runs from 36 to 37; at height 200 it runs from 36 to 50.
    AddHotspot(KStatus, TRect(body.left, body.top + 36, body.right, std::max(quarter, body.top + 37)), 0);
    // The left 40 % below: the icon and the gauge.
    const TRect left(body.left, quarter, body.left + w * 40 / 100, body.bottom);
    AddHotspot(KIcon, TRect(left.left, left.top, left.left + (left.right - left.left) / 3, left.bottom), 0);
    const int32_t gaugeWidth = (left.right - left.left) * 3 / 4;
    AddHotspot(KGauge, CentreRect(left, TPoint(gaugeWidth, 55)), 0);
    const int32_t lineHeight = FontHeight(GetFont(LineFont())) + 4;
    const int32_t height = iLineCount * lineHeight;
    // On a body 480 wide the left part ends at 192 and the labels take at least 160, so the values
    // start at 352 or further right. The limits to body.right below stop a long label from pushing
    // them past the edge.
    const int32_t labelWidth = std::max(iLabelWidth, w / 3);
    // Centres the block of lines below the quarter: with the quarter at 50, the bottom at 200 and
    // a block 80 high, it starts at 85.
    const int32_t top = quarter + ((body.bottom - quarter) - height) / 2;
    AddHotspot(KLabels, TRect(left.right, top, std::min(body.right, left.right + labelWidth), top + height), 0);
    AddHotspot(KValues, TRect(std::min(body.right, left.right + labelWidth), top, body.right, top + height), 0);
    Invalidate();
}

// Five columns of equal width share a bottom edge and rise by a sixth of the height each. For a
// rectangle from (0, 0) to (102, 62) the trimmed size is 100 by 60: bar 0 spans x 0 to 19 from y
// 42, bar 4 spans x 80 to 99 from y 2. The 1 taken from the right edge leaves the gap between
// bars.
TRect CBaseStatusGadget::SignalBarRect(const TRect& aRect, int32_t aIndex) {
    TRect r = aRect;
    r.top += 2;
    r.right -= 2;
    const int32_t width = r.right - r.left, height = r.bottom - r.top;
    return TRect(r.left + width * aIndex / 5, r.top + (4 - aIndex) * height / 6, r.left + width * (aIndex + 1) / 5 - 1,
                 r.bottom);
}

void CBaseStatusGadget::DrawSignalBars(int32_t aLevel, const TRect& aRect) {
    if (!iCanvas) return;
    // Levels outside 0 to 5 are drawn as the nearest end. Level 3 fills bars 0, 1 and 2 and leaves
    // 3 and 4 as outlines.
    const int32_t filled = std::clamp(aLevel, 0, 5);
    for (int32_t i = 0; i < 5; ++i) {
        const TRect bar = SignalBarRect(aRect, i);
        TRect shadow = bar;
        shadow.Move(1, 1);
        // The shadow goes first, so the bar covers it and only the offset edge shows.
        iCanvas->DrawRect(shadow, GetThemeColour(77), 0);
        if (i < filled) iCanvas->FillRect(bar, GetThemeColour(76), KFlatFill);
        else iCanvas->DrawRect(bar, GetThemeColour(76), 0);
    }
}

void CBaseStatusGadget::Draw() {
    if (!iCanvas) return;
    // The box has to be painted before any text, because the caption, status and label colours
    // take their background from the canvas pixel at the centre of their areas.
    DrawThemedBox(GetHotspot(KBody).Rect(), 5);
    const TRect icon = GetHotspot(KIcon).Rect();
    if (const CSprite* sprite = GetImage(KStatusIcons, IsIconOff() ? 0 : 1)) DrawSpriteCentred(icon, sprite);
    DrawSignalBars(SignalLevel(), GetHotspot(KGauge).Rect());
    TTextExtent extent;
    const TRect caption = GetHotspot(KCaption).Rect();
    Tbuf<128> text(GetText(KTextStatus));
    text.AppendChar(':');
    SetTextColours(GetThemeColour(74), iCanvas->ReadPixelColour(caption.Center()));
    DrawTextLine(extent, KTextCentre | KTextMiddle, text, caption, GetFont(LineFont()));
    Tbuf<256> status;
    GetStatusText(status);
    const TRect statusArea = GetHotspot(KStatus).Rect();
    SetTextColours(GetThemeColour(75), iCanvas->ReadPixelColour(statusArea.Center()));
    DrawTextBox(extent, KTextCentre, status, statusArea, GetFont(LineFont()));
    const int32_t lineHeight = FontHeight(GetFont(LineFont())) + 4;
    const TRect labels = GetHotspot(KLabels).Rect();
    SetTextColours(GetThemeColour(78), iCanvas->ReadPixelColour(labels.Center()));
    for (int32_t i = 0; i < iLineCount; ++i) {
        const TRect line(labels.left, labels.top + i * lineHeight, labels.right, labels.top + (i + 1) * lineHeight);
        DrawTextLine(extent, KTextMiddle, Tptr(GetText(iLabels[i])), line, GetFont(LineFont()));
    }
    // Asked on every drawing, which together with the redraw in Update keeps the values current.
    FillValues();
    const TRect values = GetHotspot(KValues).Rect();
    SetTextColours(GetThemeColour(79), GetThemeColour(80));
    for (int32_t i = 0; i < iLineCount; ++i) {
        const TRect line(values.left, values.top + i * lineHeight, values.right, values.top + (i + 1) * lineHeight);
        DrawTextLine(extent, KTextMiddle, iValues[i], line, GetFont(LineFont()));
    }
    ResetTextStyle();
    CTitledGadget::Draw();
}

void CBaseStatusGadget::Update() {
    CTitledGadget::Update();
    const int32_t second = GetSecondButtonTextId();
    if (second != iSecondButton) {
        const bool addedOrRemoved = (second < 0) != (iSecondButton < 0);
        // Layout also stores the new text number in iSecondButton, so this branch runs once per
        // change.
        Layout();
        if (addedOrRemoved) Invalidate();
    }
    // The values stay current: the screen is drawn again every blink.
    const int32_t phase = EnvironmentBlinkPhase(iEnvironment);
    if (phase != iBlink) {
        iBlink = phase;
        Invalidate();
    }
}

int32_t CBaseStatusGadget::HandleCommand(int32_t aCode) {
    switch (aCode) {
        case 13:
        case 15:
        case 27: Close(); return 0;
        case 14:
            OnSecondButton();
            // The action may have changed which second button applies, so the buttons are laid out
            // again at once.
            Layout();
            return 0;
        default: return CTitledGadget::HandleCommand(aCode);
    }
}

int32_t CBaseStatusGadget::PointerUp(const TPoint& aPoint) {
    const int32_t index = FindHotspotAt(aPoint, KHotspotTouchable);
    CTitledGadget::PointerUp(aPoint);
    // The buttons go through the key codes, so a derived page that overrides HandleCommand sees
    // touches and keys alike.
    if (index == KButton1) HandleCommand(27);
    else if (index == KButton2) HandleCommand(14);
    return index;
}

// ---- 17 colour scheme ----------------------------------------------------------------------------------------------

namespace {
constexpr int32_t KDayTiles[4] = {11, 0, 2, 4};
constexpr int32_t KNightTiles[4] = {10, 7, 8, 9};
}  // namespace

CColorSchemeGadget::CColorSchemeGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 16) {
    iClassName = "CColorSchemeGadget";
}

// The numbering is not straight throughout: 0 to 9 map to 150 to 159, but 10 and 11 map to 162 and
// 163 while 12 and 13 map to 160 and 161. Any other scheme shares 164.
int32_t CColorSchemeGadget::PreviewImage(int32_t aScheme) {
    if (aScheme >= 0 && aScheme <= 9) return 150 + aScheme;
    switch (aScheme) {
        case 10: return 162;
        case 11: return 163;
        case 12: return 160;
        case 13: return 161;
        default: return 164;
    }
}

// Returns a reference to the live settings word, 396 for night and 395 for day, so assigning to it
// changes the setting itself. Without settings the value is kept in iScratch, and picking still
// works within the screen.
int32_t& CColorSchemeGadget::Edited() {
    if (CGameSettings* settings = GetSettings()) return (*settings)[iNight ? 396 : 395];
    return iScratch;
}

int32_t CColorSchemeGadget::Current() const { return const_cast<CColorSchemeGadget*>(this)->Edited(); }

// The parameter points to a word of flags: 1 night, 2 the advanced button, 4 the back button, 8 a
// first button that says finished instead of select, 16 a back button that says back instead of
// cancel. A null parameter means no flags.
void CColorSchemeGadget::Start(void* aParameters) {
    iFlags = aParameters ? *static_cast<int32_t*>(aParameters) : 0;
    iNight = iFlags & 1;
    const int32_t* tiles = iNight ? KNightTiles : KDayTiles;
    std::copy(tiles, tiles + 4, iTiles);
    // Read after iNight is set, since Edited picks its word by it, and before any pick, since
    // Restore returns to this value.
    iStartValue = Edited();
    // A scheme that is not among the four takes the last tile, so the current choice is always on
    // view at the start: a day value of 7 gives the tiles 11, 0, 2 and 7.
    if (std::find(iTiles, iTiles + 4, iStartValue) == iTiles + 4) iTiles[3] = iStartValue;
    Prepare();
}

void CColorSchemeGadget::Prepare() {
    SetTitleColourScheme(0);
    SetMessageTextId(iNight ? KTextNightPrompt : KTextDayPrompt);
    iButtonText[0] = (iFlags & 8) ? KTextFinished : KTextSelect;
    const int32_t back = (iFlags & 16) ? KTextBack : KTextCancel;
    const bool advanced = iFlags & 2, withBack = iFlags & 4;
    iAdvancedButton = iBackButton = -1;
    // With both asked for, advanced takes the second button and back the third, which feature 246
    // leaves out. Either one alone takes the second button.
    if (advanced && withBack) {
        iAdvancedButton = KButton2;
        iBackButton = IsFeatureEnabled(246) ? -1 : KButton3;
    } else if (withBack) {
        iBackButton = KButton2;
    } else if (advanced) {
        iAdvancedButton = KButton2;
    }
    SetExtraButtons(iAdvancedButton == KButton2 ? KTextAdvanced : iBackButton == KButton2 ? back : -1,
                    iBackButton == KButton3 ? back : -1);
    Layout();
}

void CColorSchemeGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    TRect body(0, 0, iCanvas->Width(), iCanvas->Height());
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    // Halving before doubling makes the side even, so the four tiles fill the square without a
    // spare pixel: a body of 480 by 221 gives a side of 220 and tiles of 110.
    const int32_t side = 2 * std::min((body.right - body.left) / 2, (body.bottom - body.top) / 2);
    const TRect square = CentreRect(body, TPoint(side, side));
    const int32_t half = side / 2;
    for (int32_t i = 0; i < 4; ++i) {
        // Tiles run row by row: 0 and 1 on top, 2 and 3 below. The key steps in HandleCommand rely
        // on this order.
        const int32_t x = square.left + (i % 2) * half, y = square.top + (i / 2) * half;
        AddHotspot(KFirstTile + i, TRect(x, y, x + half, y + half), KHotspotTouchable);
    }
    Invalidate();
}

void CColorSchemeGadget::Draw() {
    if (!iCanvas) return;
    const TRect body = GetHotspot(KBody).Rect();
    iCanvas->FillRect(body, iNight ? MakeColour(0, 0, 100) : 0, KFlatFill);
    DrawThemedBox(body, 3);
    const int32_t current = Current();
    for (int32_t i = 0; i < 4; ++i) {
        TRect tile = GetHotspot(KFirstTile + i).Rect();
        tile.Shrink(2, 2);
        // Filled before the second shrink, so four pixels of it remain around the preview as the
        // selection frame.
        if (iTiles[i] == current) iCanvas->FillRect(tile, 95, KFlatFill);
        tile.Shrink(4, 4);
        // Each scheme's preview is a picture of the main pack by its number.
        const CSprite* preview = GetImage(PreviewImage(iTiles[i]), 0);
        if (preview && preview != PlaceholderSprite()) {
            iCanvas->DrawSpriteStretched(tile, preview, 0, 0);
        } else {
            // No preview picture in the pack: the tile names its scheme.
            iCanvas->FillRect(tile, KIndexWhite, KFlatFill);
            char number[16];
            std::snprintf(number, sizeof number, "%d", int(iTiles[i]));
            SetTextColours(KIndexBlack, KIndexWhite);
            TTextExtent extent;
            DrawTextLine(extent, KTextCentre | KTextMiddle, Tptr(number), tile, GetFont(7));
            ResetTextStyle();
        }
        iCanvas->DrawRect(tile, 215, 0);
    }
    CTitledGadget::Draw();
}

void CColorSchemeGadget::Update() {
    CTitledGadget::Update();
    const int32_t phase = EnvironmentBlinkPhase(iEnvironment);
    if (phase != iBlink) {
        iBlink = phase;
        Invalidate();
    }
}

int32_t CColorSchemeGadget::TileOfCurrent() const {
    const int32_t current = Current();
    for (int32_t i = 0; i < 4; ++i) {
        if (iTiles[i] == current) return i;
    }
    return -1;
}

// Only selects: the setting changes at once and the screen stays open, unlike Choose, which also
// finishes or goes on to the file browser.
void CColorSchemeGadget::Pick(int32_t aTile) {
    if (aTile < 0 || aTile > 3) return;
    Edited() = iTiles[aTile];
    Invalidate();
}

void CColorSchemeGadget::Choose(int32_t aTile) {
    if (aTile < 0 || aTile > 3) return;
    Pick(aTile);
    // The custom scheme needs a file as well, so the screen stays open beneath the browser and
    // ChildResult ends it.
    if (iTiles[aTile] == KCustomScheme) OpenBrowser();
    else Close();
}

void CColorSchemeGadget::Restore() {
    Edited() = iStartValue;
    // The result -1 tells the opener that nothing was chosen.
    CloseWithResult(-1);
}

void CColorSchemeGadget::OpenBrowser() {
    // The record is a member because ChildResult reads the chosen path from it after the browser
    // has closed. It is reset first, so a path from an earlier visit is not taken for a new
    // choice.
    iBrowse.Reset();
    iBrowse.iCaption = iNight ? KTextNightPrompt : KTextDayPrompt;
    iBrowse.iDirectoryKind = 4;
    iBrowse.iFileType = 7;
    iBrowse.iIcon = 0x1F00015;
    CGameSettings* settings = GetSettings();
    iBrowse.iCurrentFile = settings ? (iNight ? &settings->iNightCustomScheme : &settings->iDayCustomScheme) : nullptr;
    OpenGadget(13, &iBrowse, KCodeBrowse);
}

void CColorSchemeGadget::OpenAdvanced() {
    // The choosers take their flags as the parameter itself.
    OpenGadget(iNight ? 16 : 15, TGadgetRecord::Value((iFlags >> 3) & 3), KCodeAdvanced);
}

int32_t CColorSchemeGadget::HandleCommand(int32_t aCode) {
    Invalidate();
    // If the setting matches no tile, the keys step as if from tile 0.
    const int32_t tile = std::max(0, TileOfCurrent());
    static constexpr int32_t KLeft[4] = {3, 0, 1, 2};
    static constexpr int32_t KRight[4] = {1, 2, 3, 0};
    switch (aCode) {
        case KKeyEnd: Pick(3); return 0;
        case KKeyHome: Pick(0); return 0;
        case 20:
        case 24:
            // Up and down stop at the edge rows, while left and right run through all four tiles
            // in order and wrap round.
            if (tile >= 2) Pick(tile - 2);
            return 0;
        case 21:
        case 25:
            if (tile <= 1) Pick(tile + 2);
            return 0;
        case 22: Pick(KLeft[tile]); return 0;
        case 23: Pick(KRight[tile]); return 0;
        case 13:
            if (Current() == KCustomScheme) OpenBrowser();
            else Close();
            return 0;
        case 26:
        case 27: Restore(); return 0;
        case 'a':
            if (iFlags & 2) OpenAdvanced();
            return 0;
        default: break;
    }
    if (aCode >= '1' && aCode <= '4') {
        // Digits choose at once, as a tap on a tile does: '3' takes tile 2.
        Choose(aCode - '1');
        return 0;
    }
    return CTitledGadget::HandleCommand(aCode);
}

void CColorSchemeGadget::PointerMove(const TPoint& aPoint) {
    CTitledGadget::PointerMove(aPoint);
    const int32_t index = FindHotspotAt(aPoint, KHotspotTouchable);
    // Dragging across the tiles moves the selection along. The comparison with the current scheme
    // avoids writing and redrawing while the pointer stays on one tile.
    if (index >= KFirstTile && index < KFirstTile + 4 && iTiles[index - KFirstTile] != Current()) Pick(index - KFirstTile);
}

int32_t CColorSchemeGadget::PointerUp(const TPoint& aPoint) {
    const int32_t index = FindHotspotAt(aPoint, KHotspotTouchable);
    CGadget::PointerUp(aPoint);
    ReleasePressedHotspot();
    if (index >= KFirstTile && index < KFirstTile + 4) HandleCommand('1' + index - KFirstTile);
    else if (index == KButton1) HandleCommand(13);
    else if (index == iAdvancedButton) HandleCommand('a');
    else if (index == iBackButton) HandleCommand(27);
    return index;
}

// Picks up after the advanced chooser or the file browser; each path ends by closing, opening the
// browser, restoring or, with feature 246, staying open.
void CColorSchemeGadget::ChildResult(int32_t aCode) {
    if (aCode == KCodeAdvanced) {
        if (GetLastResult() != 0) {
            // Left without a choice.
            if (!IsFeatureEnabled(246)) Restore();
            return;
        }
        // The scheme is read from the setting again, as the advanced chooser may have changed it;
        // a custom one still needs its file.
        if (Current() == KCustomScheme) OpenBrowser();
        else Close();
        return;
    }
    if (aCode == KCodeBrowse) {
        // An empty path means no file was chosen, so the scheme picked before the browser opened
        // is undone as well.
        if (iBrowse.iChosenPath.ByteLength() == 0) {
            Restore();
            return;
        }
        if (CGameSettings* settings = GetSettings()) {
            (iNight ? settings->iNightCustomScheme : settings->iDayCustomScheme).Copy(iBrowse.iChosenPath);
        }
        // The custom colours are read again.
        if (iEnvironment) iEnvironment->ColourSchemes().ForgetApplied();
        Close();
    }
}

// Scripts find a tile by position and read its scheme separately: the first night tile reports the
// id SCHEME_0 and the scheme_id 10. Other hotspots, and calls without an index, take the base
// description.
void CColorSchemeGadget::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot,
                                                  const int32_t* aIndex) {
    if (!aIndex || *aIndex < KFirstTile || *aIndex >= KFirstTile + 4) {
        CTitledGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
        return;
    }
    const int32_t tile = *aIndex - KFirstTile;
    char id[16];
    std::snprintf(id, sizeof id, "SCHEME_%d", int(tile));
    aWriter.WriteString("id", id);
    aWriter.WriteInt("scheme_id", iTiles[tile]);
    aWriter.WriteBool("is_selected", iTiles[tile] == Current());
    WriteHotspotPlace(aWriter, aHotspot, 0, 1, iPressedHotspot == *aIndex);
}
