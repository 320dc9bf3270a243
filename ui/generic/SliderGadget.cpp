/*
 * Keeps a table of slider and checkbox rows, lays them out under a title bar, draws them and turns
 * keys and pointer moves into value changes. After a reset the rows are added first, because
 * Prepare and Layout place hotspots from the row count; each row then owns one hotspot for itself,
 * its label and its value, and a slider one more for its track. Key and pointer handling share
 * iFocus, which holds a row's hotspot index or -1, and iEditState. Value changes reach derived
 * classes through OnValueChanged, button presses through OnSliderButton. Drawing reads back the
 * rectangles that Layout stored.
 */
#include "ui/generic/SliderGadget.h"

#include <algorithm>
#include <cstdio>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "device/PDDevice.h"
#include "device/language/LanguageHandler.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "ui/framework/GadgetTheme.h"
#include "ui/generic/HotspotDescription.h"

namespace {

int32_t ModelId() { return CPDDevice::Instance().ModelId(); }
// A font that could not be had counts as zero high and, below, zero wide, so measuring goes on
// without a null check at each use.
int32_t FontHeight(const CSpriteFont* aFont) { return aFont ? aFont->Height() : 0; }
int32_t TextWidth(const CSpriteFont* aFont, const char* aText) { return aFont ? aFont->TextWidth(aText) : 0; }

} // namespace

CGenericSliderGadget::CGenericSliderGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 43) {
    iClassName = "CGenericSliderGadget";
}

// ---- rows ---------------------------------------------------------------------------------------

void CGenericSliderGadget::Reset(int32_t aMessageTextId) {
    // Dropping the count is enough to discard the rows, since each later Add call overwrites its
    // slot whole. iDragging, iReservedBelow and iButton1Text are not touched here.
    iRowCount = 0;
    iMessageText = aMessageTextId;
    SetMessageTextId(aMessageTextId);
    iFocus = -1;
    iEditState = 0;
    // A negative id means no footnote; Draw tests for zero or more.
    iFootnoteText = -1;
    iFootnoteStyle = 34;
    iFootnoteColourChoice = 0;
    iDragMode = 0;
    iSpreadRows = 0;
    iCentreCheckboxes = 0;
}

// Rounds to the nearest step counted from the minimum, then clamps. With 0 to 100 in steps of 10,
// 47 gives (5 + 47) / 10 = 5 steps, so 50. A maximum that is no whole number of steps can still be
// reached: with 0 to 25 in tens, 25 rounds to 30 and is clamped to 25.
int32_t CGenericSliderGadget::Snap(const TSliderRow& aRow, int32_t aValue) {
    // A step of zero or less would divide by zero below, so it counts as 1.
    const int32_t step = aRow.iStep > 0 ? aRow.iStep : 1;
    const int32_t value = aRow.iMinimum + step * ((step / 2 + aValue - aRow.iMinimum) / step);
    // The inner max keeps the upper bound from falling under the lower one, which std::clamp does
    // not allow.
    return std::clamp(value, aRow.iMinimum, std::max(aRow.iMinimum, aRow.iMaximum));
}

// A row beyond KMaxRows is dropped without notice, so the row numbers already given stay valid.
// The percent flag is set by a maximum of exactly 100 even when aPercent is 0.
void CGenericSliderGadget::AddSlider(int32_t aMinimum, int32_t aMaximum, int32_t aStep, int32_t aLabelTextId,
                                     int32_t aPercent, const int32_t* aDisplayTable) {
    if (iRowCount >= KMaxRows) return;
    TSliderRow& row = iRows[iRowCount++];
    row = TSliderRow{aMinimum, aMaximum, aStep, 0, (aMaximum == 100 || aPercent) ? 1 : 0, aLabelTextId,
                     aDisplayTable, 1, 4, 0, 0, 1, 0};
    // The row starts at the middle of its range, moved to a step: 0 to 5 in ones starts at 2. The
    // row must be filled before this, because Snap reads its limits and step.
    row.iValue = Snap(row, (aMinimum + aMaximum) / 2);
}

// A checkbox is a row with just two values, 0 and 100, and a step of 100; it starts at 100. Snap
// therefore sends 49 to 0 and 50 to 100.
void CGenericSliderGadget::AddCheckbox(int32_t aLabelTextId, int32_t aEnabled) {
    if (iRowCount >= KMaxRows) return;
    iRows[iRowCount++] = TSliderRow{0, 100, 100, 100, 1, aLabelTextId, nullptr, aEnabled, 4, 0, 0, 1, 0};
}

// Changes the value silently: no OnValueChanged and no redraw, which are left to the caller.
// Disabled rows keep their value.
void CGenericSliderGadget::SetValue(int32_t aRow, int32_t aValue) {
    if (aRow < 0 || aRow >= iRowCount || !iRows[aRow].iEnabled) return;
    iRows[aRow].iValue = Snap(iRows[aRow], aValue);
}

// Silent like SetValue. Callers that want the change reported and shown follow it with SetRowValue
// on the same row, passing the new value.
void CGenericSliderGadget::Toggle(int32_t aRow) {
    if (aRow < 0 || aRow >= iRowCount || !iRows[aRow].iEnabled) return;
    TSliderRow& row = iRows[aRow];
    row.iValue = row.iValue == row.iMinimum ? row.iMaximum : row.iMinimum;
}

// Finds rows by label, so two checkboxes with the same label change together. The value is kept,
// and nothing is laid out or redrawn here; the touchable flag that Layout gave the hotspot stays
// as it was.
void CGenericSliderGadget::SetCheckboxEnabled(int32_t aLabelTextId, int32_t aEnabled) {
    for (int32_t i = 0; i < iRowCount; ++i) {
        if (iRows[i].IsCheckbox() && iRows[i].iLabelText == aLabelTextId) iRows[i].iEnabled = aEnabled;
    }
}

// The delta only matters for sliders; a checkbox flips whatever its sign.
void CGenericSliderGadget::StepValue(TSliderRow& aRow, int32_t aDelta) {
    if (aRow.iEnabled) {
        if (aRow.IsCheckbox()) aRow.iValue = aRow.iValue == aRow.iMinimum ? aRow.iMaximum : aRow.iMinimum;
        else aRow.iValue = Snap(aRow, aRow.iValue + aDelta);
    }
    // The report is for the focused row, not for aRow, so callers pass the focused row. It is sent
    // even when the value did not move, for example at the end of the range or on a disabled row.
    const int32_t focused = FocusedRow();
    if (focused >= 0) OnValueChanged(focused, iRows[focused].iValue);
    Invalidate();
}

// Clamps but does not snap, so the caller rounds to the step if it needs to. A disabled row keeps
// its value yet is still reported and redrawn.
void CGenericSliderGadget::SetRowValue(int32_t aRow, int32_t aValue, bool aReport) {
    if (aRow < 0 || aRow >= iRowCount) return;
    TSliderRow& row = iRows[aRow];
    if (row.iEnabled) row.iValue = std::clamp(aValue, row.iMinimum, std::max(row.iMinimum, row.iMaximum));
    if (aReport) OnValueChanged(aRow, row.iValue);
    HighlightHotspot(KFirstRow + aRow);
    iDirty = 1;
}

void CGenericSliderGadget::FormatValue(const TSliderRow& aRow, Tdes& aOut) const {
    aOut.SetLength(0);
    // The display table is indexed by the raw value, so it needs a valid entry for each value the
    // row can take, up to and including the maximum.
    int32_t value = aRow.iDisplayTable ? aRow.iDisplayTable[aRow.iValue] : aRow.iValue;
    if (aRow.iPercent) {
        const int32_t range = aRow.iMaximum - aRow.iMinimum;
        // A percent row whose maximum is under 100 is scaled by its range and rounded to the
        // nearest 5: value 3 of 0 to 7 gives 42, then (42 + 2) / 5 * 5 = 40. Other percent rows
        // print the number as it is.
        if (aRow.iMaximum < 100 && range > 0) value = (value * 100 / range + 2) / 5 * 5;
        aOut.Format("%d%%", value);
    } else if (value < 0) {
        // A negative number stands for a text: -12 shows the text with id 12. This is how a
        // display table can mix words with numbers.
        aOut.CopyZ(GetText(-value));
    } else {
        aOut.Format("%d", value);
    }
}

// ---- focus ------------------------------------------------------------------------------------------

void CGenericSliderGadget::FocusRow(int32_t aRow) {
    // An index outside the rows is the way to clear the focus; HandleCommand passes -1 for that
    // when a button takes over.
    if (aRow < 0 || aRow >= iRowCount) {
        iFocus = -1;
        iEditState = 0;
        Invalidate();
        return;
    }
    iFocus = KFirstRow + aRow;
    // Edit state 0 means nothing to adjust, 1 a slider that has the focus, 2 a slider whose value
    // the left and right keys change under hardware navigation.
    iEditState = iRows[aRow].IsCheckbox() ? 0 : 1;
    // Taking the focus reports the row's unchanged value, so an OnValueChanged override has to
    // accept calls without a real change.
    OnValueChanged(aRow, iRows[aRow].iValue);
    Invalidate();
}

// The argument is ignored: any call just ends value editing and leaves the slider focused.
void CGenericSliderGadget::SetLockMode(int32_t) {
    if (iEditState == 2) iEditState = 1;
}

void CGenericSliderGadget::Prepare() {
    SetTitleColourScheme(0);
    SetMessageTextId(iMessageText);
    iButtonText[0] = iButton1Text;
    Layout();
    iEditState = 0;
    // With no rows there is no row hotspot the focus could point at.
    if (iRowCount == 0) {
        iFocus = -1;
        return;
    }
    iFocus = KFirstRow;
    if (HardwareNavigation() && IsUsableInLockMode() && !iRows[0].IsCheckbox()) iEditState = 1;
}

// ---- layout -------------------------------------------------------------------------------------------

void CGenericSliderGadget::Layout() {
    // The base layout runs first and the rest is built on it. Without a canvas there are no sizes
    // to work from, so no row hotspots are placed.
    CTitledGadget::Layout();
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const bool large = (w >= 480 && h >= 480) || (w == 640 && h == 320);
    // These defaults hold until a screen size below replaces them: 320 by 240 with two rows keeps
    // 7 and 5, while 176 by 220 ends with 0 and 1. The order of the tests matters, as a small
    // screen meets several of them.
    iValueFont = iRowCount > 3 ? 6 : 7;
    iLabelFont = iRowCount > 3 ? 4 : 5;
    if (large) {
        iValueFont = iLabelFont = 9;
    } else if (w >= 440 || h >= 440) {
        iValueFont = 8;
        iLabelFont = 6;
    } else if (w == 320 && h <= 160) {
        iValueFont = 4;
        iLabelFont = 2;
    } else if (w < 240) {
        const bool tiny = w <= 176 || h <= 160;
        iValueFont = tiny ? 0 : 4;
        iLabelFont = tiny ? 1 : 2;
    } else if (w < 320) {
        iValueFont = iLabelFont = 4;
    }
    iTrackBorder = large ? 4 : w <= 160 ? 1 : 2;
    if (large) {
        iKnobWidth = 80;
        iKnobHeight = 44;
    } else if (w <= 176 || h <= 160) {
        iKnobWidth = 24;
        iKnobHeight = 18;
    } else if (w <= 208) {
        iKnobWidth = 32;
        iKnobHeight = 22;
    } else if (w >= 440) {
        iKnobWidth = 59;
        iKnobHeight = 32;
    } else if (w >= 320 && h >= 320) {
        iKnobWidth = 44;
        iKnobHeight = 32;
    } else {
        iKnobWidth = 38;
        iKnobHeight = 26;
    }

    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    iArrows = 1;
    body.Shrink(8, 8);
    body.left -= 2;
    body.right += 2;
    body.Move(0, 4);
    if (iHeaderHeight > 0) {
        AddHotspot(KHeader, TRect(body.left, body.top, body.right, body.top + iHeaderHeight), 0);
        body.top += iHeaderHeight;
    }
    if (iRowCount == 0) return;

    // The label font shrinks until the widest label fits its line.
    bool allLarge = true;
    // The fitting is skipped only when every row is a checkbox with a large label; one other row
    // is enough to turn it on.
    for (int32_t i = 0; i < iRowCount; ++i) allLarge = allLarge && iRows[i].IsCheckbox() && iRows[i].iLargeLabel;
    if (!allLarge) {
        const int32_t smallest = w <= 176 ? 1 : 2;
        auto widest = [&](int32_t aSize) {
            int32_t most = 0;
            for (int32_t i = 0; i < iRowCount; ++i) {
                // Rows with a negative label id have no text and do not count.
                if (iRows[i].iLabelText >= 0) most = std::max(most, TextWidth(GetFont(aSize), GetText(iRows[i].iLabelText)));
            }
            return most;
        };
        while (iLabelFont > smallest && widest(iLabelFont) > body.right - body.left) --iLabelFont;
    }

    int32_t checkboxes = 0;
    for (int32_t i = 0; i < iRowCount; ++i) checkboxes += iRows[i].IsCheckbox() ? 1 : 0;
    const int32_t free = body.bottom - body.top - iReservedBelow;
    // Each checkbox adds 8 pixels to the height shared out among all rows: 200 free pixels, four
    // rows and two checkboxes give 216 / 4 = 54 each.
    int32_t rowHeight = (free + 8 * checkboxes) / iRowCount;
    int32_t gap = 0;
    if (iSpreadRows && checkboxes == iRowCount) {
        // Spread rows take only the height they need and the rest goes into gaps. With 200 free
        // pixels, two rows and 38 needed, the gap is (200 - 76) / 2 = 62; the first row starts 31
        // down, which leaves 31 under the last.
        const int32_t needed = std::min(rowHeight, std::max(FontHeight(GetFont(iLabelFont)), w > 176 ? 38 : 22));
        gap = (free - needed * iRowCount) / iRowCount;
        rowHeight = needed;
    }
    const int32_t labelHeight = FontHeight(GetFont(iLabelFont));
    // DrawRow works out the box side again from the same size limits; change both together or the
    // box no longer fits its value area.
    const int32_t box = (w > 176 && h > 160) ? 32 : 16;
    int32_t top = body.top + gap / 2;
    for (int32_t i = 0; i < iRowCount; ++i) {
        const TSliderRow& row = iRows[i];
        const TRect rect(body.left, top, body.right, top + rowHeight);
        top += rowHeight + gap;
        AddHotspot(KFirstRow + i, rect, row.iEnabled ? KHotspotTouchable : 0, nullptr, row.IsCheckbox() ? 11 : 9);
        AddHotspot(KFirstLabel + i, TRect(rect.left, rect.top, rect.right, rect.top + labelHeight), 0);
        int32_t valueWidth;
        if (row.IsCheckbox()) {
            valueWidth = box + 6;
        } else if (row.iPercent) {
            valueWidth = TextWidth(GetFont(iValueFont), "100%") + 1;
        } else {
            // The width is measured on a copy of the row set to its maximum, so the real value is
            // untouched and the track does not change length as the value moves.
            TSliderRow widest = row;
            widest.iValue = row.iMaximum;
            Tbuf<64> text;
            FormatValue(widest, text);
            valueWidth = TextWidth(GetFont(iValueFont), text.PtrZ()) + 1;
        }
        const TRect lower(rect.left, rect.top + labelHeight, rect.right, rect.bottom);
        TRect value(lower.right - valueWidth, lower.top, lower.right, lower.bottom);
        TRect track(lower.left, lower.top, value.left - 4, lower.bottom);
        if (row.IsCheckbox() && iCentreCheckboxes) {
            // Labels and boxes move right by half the free width.
            const int32_t shift = (value.left - rect.left - TextWidth(GetFont(iLabelFont), GetText(row.iLabelText))) / 2;
            MoveHotspot(KFirstLabel + i, std::max(0, shift), 0);
            value.Move(-std::max(0, shift), 0);
        }
        AddHotspot(KFirstValue + i, value, 0);
        if (!row.IsCheckbox()) {
            // The track is a band of the knob's height in the middle of its area.
            const int32_t middle = (track.top + track.bottom) / 2;
            // Centred by halves and then given the exact knob height, so an odd height loses no
            // pixel.
            track.top = middle - iKnobHeight / 2;
            track.bottom = track.top + iKnobHeight;
            AddHotspot(KFirstTrack + i, track, 0);
        }
    }
    Invalidate();
}

// Needs the track hotspot, so it is for slider rows only. With a track from 0 to 200, border 2 and
// knob 38 the travel is 158, and value 25 of 0 to 100 puts the knob at 2 + 39 = 41.
int32_t CGenericSliderGadget::KnobX(int32_t aRow) const {
    const TSliderRow& row = iRows[aRow];
    const TRect track = GetHotspot(KFirstTrack + aRow).Rect();
    const int32_t travel = track.right - track.left - 2 * iTrackBorder - iKnobWidth;
    // During a drag the knob follows the pointer, held inside the track, while the value itself
    // jumps from step to step.
    if (iDragging && iFocus == KFirstRow + aRow) {
        return std::clamp(iLastX - iGrabOffset, track.left + iTrackBorder, track.left + iTrackBorder + std::max(0, travel));
    }
    const int32_t range = row.iMaximum - row.iMinimum;
    return track.left + iTrackBorder + (range > 0 ? travel * (row.iValue - row.iMinimum) / range : 0);
}

// ---- drawing --------------------------------------------------------------------------------------------

void CGenericSliderGadget::Draw() {
    if (!iCanvas) return;
    iArrows = iRowCount > 1 ? 1 : 0;
    if (HotspotHasFlags(KBody, KHotspotPresent | KHotspotRedraw)) {
        DrawThemedBox(GetHotspot(KBody).Rect(), 3);
        ResetTextStyle();
        // The body box has just painted over the rows, so each one is highlighted again for the
        // loop below to draw.
        for (int32_t i = 0; i < iRowCount; ++i) HighlightHotspot(KFirstRow + i);
        if (iFootnoteText >= 0 && iRowCount > 0) {
            const TRect last = GetHotspot(KFirstRow + iRowCount - 1).Rect();
            const TRect area(last.left, last.bottom, last.right, GetHotspot(KBody).iBottom);
            int32_t size = iCanvas->Width() <= 320 ? 2 : iSmallFontSize;
            TTextExtent extent;
            const char* text = GetText(iFootnoteText);
            // The footnote gets the space between the last row and the body's bottom; its font
            // shrinks until the measured height fits.
            while (size > 0) {
                iCanvas->MeasureTextInBox(extent, text, area.right - area.left, area.bottom - area.top, GetFont(size));
                if (extent.iHeight <= area.bottom - area.top) break;
                --size;
            }
            const int32_t colour = iFootnoteColourChoice ? GetThemeColour(2) : GetThemeColour(1);
            // The text's background colour is read from the canvas, so the box behind it must be
            // painted before this.
            SetTextColours(colour, iCanvas->ReadPixelColour(area.Center()));
            DrawTextBox(extent, KTextCentre, Tptr(text), area, GetFont(size));
            ResetTextStyle();
        }
    }
    for (int32_t i = 0; i < iRowCount; ++i) {
        if (HotspotHasFlags(KFirstRow + i, KHotspotPresent | KHotspotRedraw)) DrawRow(i);
    }
    CTitledGadget::Draw();
}

void CGenericSliderGadget::DrawRow(int32_t aRow) {
    const TSliderRow& row = iRows[aRow];
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const bool deep = iCanvas->BitsPerPixel() == 16;
    // Theme colours are used only on a 16-bit canvas and when the theme has them; otherwise a
    // plain grey stands in.
    auto themed = [&](int32_t aNumber, int32_t aGrey) {
        return deep && HasThemeColour(aNumber) ? GetThemeColour(aNumber) : MakeColour(aGrey, aGrey, aGrey);
    };
    const TRect rect = GetHotspot(KFirstRow + aRow).Rect();
    // The row's ground is the body's themed box again, so that a knob that
    // moved leaves nothing behind.
    iCanvas->PushClip();
    // The clip keeps the full body box from painting over the neighbouring rows, while its pattern
    // still lines up with the rest of the body.
    iCanvas->SetClip(rect);
    DrawThemedBox(GetHotspot(KBody).Rect(), 3);
    iCanvas->PopClip();
    ResetTextStyle();
    const bool focused = iFocus == KFirstRow + aRow;
    const int32_t textColour = row.iEnabled ? themed(59, 0) : themed(60, 150);

    // The label.
    if (row.iLabelText >= 0) {
        const TRect line = GetHotspot(KFirstLabel + aRow).Rect();
        int32_t size = iLabelFont;
        TRect where = line;
        // The bigger font is for a lone row only, and only if a size three higher is still at most
        // 9.
        if (iRowCount == 1 && row.iLargeLabel && iLabelFont + 3 <= 9) {
            size = iLabelFont + 3;
            where.Move(0, -25);
        }
        SetTextColours(textColour, iCanvas->ReadPixelColour(line.Center()));
        TTextExtent extent;
        DrawTextLine(extent, KTextMiddle, Tptr(GetText(row.iLabelText)), where, GetFont(size));
        ResetTextStyle();
    }
    const TRect value = GetHotspot(KFirstValue + aRow).Rect();
    if (row.IsCheckbox()) {
        const int32_t side = (w < 177 || h <= 160) ? 16 : 32;
        const TRect box(value.right - side, (value.top + value.bottom - side) / 2, value.right,
                        (value.top + value.bottom + side) / 2);
        if (focused && HardwareNavigation()) iCanvas->FillRect(rect, 215, KFlatFill);
        const TToggleImage toggle{box, row.iEnabled ? 0 : 1, row.IsTicked() ? 1 : 0};
        // Without a theme image for this box size the box and its tick are drawn by hand.
        if (Theme() && Theme()->GetImage(19, box.Size(), 0)) {
            DrawToggleImage(toggle);
        } else {
            iCanvas->FillRect(box, row.iEnabled ? KIndexWhite : MakeColour(204, 204, 204), KFlatFill);
            iCanvas->DrawRect(box, row.iEnabled ? KIndexBlack : MakeColour(150, 150, 150), 0);
            if (row.IsTicked()) {
                const int32_t tick = row.iEnabled ? KIndexBlack : MakeColour(150, 150, 150);
                const int32_t s = side;
                // The tick is placed in fifths of the side: for 32 it runs from 6 right and 16
                // down to 12 right and 6 above the bottom, then up to 6 from the top right corner.
                iCanvas->DrawLine(TPoint(box.left + s / 5, box.top + s / 2), TPoint(box.left + s * 2 / 5, box.bottom - s / 5),
                                  tick, s >= 32 ? 3 : 2);
                iCanvas->DrawLine(TPoint(box.left + s * 2 / 5, box.bottom - s / 5), TPoint(box.right - s / 5, box.top + s / 5),
                                  tick, s >= 32 ? 3 : 2);
            }
        }
        // Checkboxes leave here because Layout gives them no track hotspot.
        return;
    }
    // The track in two parts: filled up to the knob, empty after it.
    const TRect track = GetHotspot(KFirstTrack + aRow).Rect();
    const int32_t knobX = KnobX(aRow);
    const int32_t frame = themed(61, 160);
    iCanvas->FillRect(track, frame, KFlatFill);
    TRect inner = track;
    inner.Shrink(iTrackBorder, iTrackBorder);
    const int32_t middle = knobX + iKnobWidth / 2;
    // The fill changes colour under the knob's centre; min and max keep both parts inside the
    // border.
    iCanvas->FillRect(TRect(inner.left, inner.top, std::min(middle, inner.right), inner.bottom),
                      deep && HasThemeColour(63) ? GetThemeColour(63) : MakeColour(102, 153, 204), KFlatFill);
    iCanvas->FillRect(TRect(std::max(middle, inner.left), inner.top, inner.right, inner.bottom), themed(64, 240),
                      KFlatFill);
    // The knob: a frame in colour 215 outlined in two shades, filled only when focused.
    const TRect knob(knobX, track.top, knobX + iKnobWidth, track.top + iKnobHeight);
    const int32_t light = deep ? MakeColour(204, 255, 255) : MakeColour(238, 238, 238);
    const int32_t dark = deep ? MakeColour(153, 204, 255) : MakeColour(204, 204, 204);
    if (focused) iCanvas->FillRect(knob, row.iEnabled ? light : MakeColour(204, 204, 204), KFlatFill);
    iCanvas->DrawRect(knob, 215, 0);
    TRect outline = knob;
    outline.Shrink(1, 1);
    iCanvas->DrawRect(outline, dark, 0);
    const int32_t pitch = iTrackBorder + 3;
    // Grip lines across the knob: a border of 2 gives a pitch of 5, so a knob 38 wide gets seven,
    // at 5 to 35.
    for (int32_t x = knob.left + pitch; x < knob.right - 2; x += pitch) {
        iCanvas->DrawVLine(x, knob.top + 4, iKnobHeight - 8, 215);
    }
    // The value text.
    if (row.iShowValue) {
        Tbuf<128> text;
        FormatValue(row, text);
        SetTextColours(textColour, iCanvas->ReadPixelColour(value.Center()));
        TTextExtent extent;
        DrawTextLine(extent, KTextAlignRight | KTextMiddle, text, value, GetFont(iValueFont));
        ResetTextStyle();
    }
}

// ---- commands -------------------------------------------------------------------------------------------

int32_t CGenericSliderGadget::HandleCommand(int32_t aCode) {
    int32_t code = aCode;
    AdjustKeyForHandedness(code);
    const int32_t model = ModelId();
    // On these models select acts as the space key, so it ticks the focused checkbox and never
    // reaches the select case below.
    if (model >= 3000 && model <= 3999 && code == KKeySelect) code = ' ';
    const int32_t focused = FocusedRow();
    TSliderRow* row = focused >= 0 ? &iRows[focused] : nullptr;
    switch (code) {
        case 6:
        case 8:
        case 15: OnSliderButton(iAlternateButton ? 7 : 6); return 0;
        case 14: OnSliderButton(7); return 0;
        case KKeyBack: Close(); return 0;
        case KKeyEnd:
        case KKeyHome:
            if (row) SetRowValue(focused, code == KKeyEnd ? row->iMaximum : row->iMinimum, true);
            return 0;
        case KKeySelect:
            // A pressed title or bottom button comes before the rows. Otherwise hardware
            // navigation flips a checkbox or switches a slider between states 1 and 2, and without
            // it select counts as button 6.
            if (iPressedHotspot >= KExtraButton && iPressedHotspot <= KButton3) {
                OnSliderButton(iPressedHotspot);
            } else if (HardwareNavigation()) {
                if (row && row->iEnabled) {
                    if (row->IsCheckbox()) {
                        Toggle(focused);
                        SetRowValue(focused, row->iValue, true);
                    } else {
                        iEditState = iEditState == 2 ? 1 : 2;
                        Invalidate();
                    }
                }
            } else {
                OnSliderButton(6);
            }
            return 0;
        case KKeyUp:
        case KKeyPageUp:
            if (focused > 0) FocusRow(focused - 1);
            return 0;
        case KKeyDown:
        case KKeyPageDown:
            if (focused >= 0 && focused + 1 < iRowCount) FocusRow(focused + 1);
            return 0;
        case KKeyLeft:
        case KKeyRight: {
            const bool right = code == KKeyRight;
            if (!HardwareNavigation()) {
                if (row) StepValue(*row, right ? row->iStep : -row->iStep);
            } else if (iEditState == 2 && row) {
                // Under hardware navigation the keys change a value only in edit state 2, with
                // signs opposite to the branch above; in other states they move the focus.
                StepValue(*row, right ? -row->iStep : row->iStep);
            } else {
                // With no row focused the result is -1, which leads to the button branch, so the
                // next press carries on among the buttons.
                const int32_t next = focused < 0 ? -1 : focused + (right ? 1 : -1);
                if (next >= 0 && next < iRowCount) {
                    FocusRow(next);
                } else {
                    MoveTitleFocusDefault(right ? 0 : 1);
                    // If a button took the focus the rows give theirs up. If none did, the focus
                    // comes back to the rows from the other end: right goes to the first row, left
                    // to the last.
                    if (iPressedHotspot >= KExtraButton && iPressedHotspot <= KButton3) FocusRow(-1);
                    else FocusRow(right ? 0 : iRowCount - 1);
                }
            }
            return 0;
        }
        case ' ':
            if (row && row->IsCheckbox() && row->iEnabled) {
                Toggle(focused);
                SetRowValue(focused, row->iValue, true);
            }
            return 0;
        default: break;
    }
    if (code >= '0' && code <= '9' && row) {
        const int32_t digit = code - '0';
        const int32_t step = row->iStep > 0 ? row->iStep : 1;
        if (row->IsCheckbox()) {
            Toggle(focused);
        } else if (row->iPercent) {
            // The digit means tenths of the maximum, rounded to a step: with maximum 100 and step
            // 5, key 7 gives (2 + 70) / 5 * 5 = 70. Key 9 reaches 90 percent; the full value needs
            // another key.
            SetRowValue(focused, (step / 2 + digit * row->iMaximum * 10 / 100) / step * step, false);
        } else if (row->iMinimum >= 0 && row->iMaximum <= 9) {
            // Only a range within 0 to 9 takes the digit as the value itself; SetRowValue clamps a
            // digit that is too high.
            SetRowValue(focused, (step / 2 + digit) / step * step, false);
        }
        // The calls above pass false, so this one sends the single report for the key. It also
        // comes when the digit had no effect on the row.
        SetRowValue(focused, row->iValue, true);
        return 0;
    }
    return CTitledGadget::HandleCommand(code);
}

// ---- pointer ----------------------------------------------------------------------------------------------

int32_t CGenericSliderGadget::RowAt(const TPoint& aPoint) const {
    // Gives -1 for a touchable hotspot that is not a row, such as a button.
    const int32_t index = FindHotspotAt(aPoint, KHotspotTouchable);
    return index >= KFirstRow && index < KFirstRow + iRowCount ? index - KFirstRow : -1;
}

void CGenericSliderGadget::PointerDown(const TPoint& aPoint) {
    CTitledGadget::PointerDown(aPoint);
    const int32_t row = iRowsReact ? RowAt(aPoint) : -1;
    if (row >= 0) {
        // The focus is set before PointerMove is called at the end, which then works on this row.
        iFocus = KFirstRow + row;
        iEditState = 1;
        if (iDragMode && !iRows[row].IsCheckbox()) {
            const int32_t knob = KnobX(row);
            // Pressing on the knob remembers where it was gripped, so it does not jump; pressing
            // beside it centres it under the pointer. For a knob at 41, 38 wide, x 50 gives offset
            // 9 and x 120 gives 19.
            iGrabOffset = aPoint.x >= knob && aPoint.x < knob + iKnobWidth ? aPoint.x - knob : iKnobWidth / 2;
            // Set only after KnobX was asked, since during a drag KnobX answers from iLastX, which
            // still holds an older position.
            iDragging = 1;
        }
        Invalidate();
    } else if (iFocus >= 0) {
        iFocus = -1;
        iEditState = 0;
        Invalidate();
    }
    PointerMove(aPoint);
}

void CGenericSliderGadget::PointerMove(const TPoint& aPoint) {
    CTitledGadget::PointerMove(aPoint);
    int32_t row = FocusedRow();
    // A focused row keeps the pointer even when it leaves the row. With none focused, a pointer
    // that slides onto a row picks that row up.
    if (row < 0) row = iRowsReact ? RowAt(aPoint) : -1;
    if (row < 0) return;
    iFocus = KFirstRow + row;
    iLastX = aPoint.x;
    const TSliderRow& r = iRows[row];
    if (!r.IsCheckbox() && ModelId() != 4001 && IsHotspotPresent(KFirstTrack + row)) {
        const TRect track = GetHotspot(KFirstTrack + row).Rect();
        const int32_t range = r.iMaximum - r.iMinimum;
        if (iDragging) {
            const int32_t travel = std::max(1, track.right - track.left - 2 * iTrackBorder - iKnobWidth);
            const int32_t offset = aPoint.x - iGrabOffset - track.left - iTrackBorder;
            // The knob's offset is measured against its travel: with travel 158 and a range of
            // 100, offset 79 gives 50. SetValue snaps and clamps, so positions past either end are
            // fine.
            SetValue(row, r.iMinimum + offset * range / travel);
        } else {
            const int32_t width = std::max(1, track.right - track.left);
            // Without a drag the pointer's place along the whole track counts, with no allowance
            // for the knob's width.
            SetValue(row, r.iMinimum + (aPoint.x - track.left) * range / width);
        }
    }
    // Sent on each move, also when the value stayed the same or the row is disabled.
    OnValueChanged(row, iRows[row].iValue);
    HighlightHotspot(KFirstRow + row);
    iDirty = 1;
}

int32_t CGenericSliderGadget::PointerUp(const TPoint& aPoint) {
    if (iDragging) {
        // The last position is applied while the drag is still on; once iDragging is cleared,
        // KnobX puts the knob at the place of the snapped value.
        PointerMove(aPoint);
        iDragging = 0;
    }
    CGadget::PointerUp(aPoint);
    ReleasePressedHotspot();
    iEditState = 0;
    const int32_t index = FindHotspotAt(aPoint, KHotspotTouchable);
    if (index < 0) return -1;
    if (index >= KFirstRow && index < KFirstRow + iRowCount) {
        const int32_t row = index - KFirstRow;
        // The row under the pointer at release is the one that flips, and only on release.
        // OnValueChanged comes first, then OnCheckboxTapped; sliders need nothing more here.
        if (iRowsReact && iRows[row].IsCheckbox() && iRows[row].iEnabled) {
            Toggle(row);
            SetRowValue(row, iRows[row].iValue, true);
            OnCheckboxTapped(iRows[row]);
        }
        return index;
    }
    // Any touchable hotspot that is not a row is passed on as a button, by its hotspot index.
    OnSliderButton(index);
    return index;
}

int32_t CGenericSliderGadget::IsHotspotTouchable(const int32_t* aIndex) {
    // Rows answer from their current iEnabled, so a change made after Layout counts at once.
    if (aIndex && *aIndex >= KFirstRow && *aIndex < KFirstRow + iRowCount) return iRows[*aIndex - KFirstRow].iEnabled;
    return CTitledGadget::IsHotspotTouchable(aIndex);
}

void CGenericSliderGadget::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot,
                                                    const int32_t* aIndex) {
    if (!aIndex || *aIndex < KFirstRow || *aIndex >= KFirstRow + iRowCount) {
        CTitledGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
        return;
    }
    const int32_t row = *aIndex - KFirstRow;
    const TSliderRow& r = iRows[row];
    char id[32];
    if (r.IsCheckbox()) {
        // The number is the row's place among all rows, so a checkbox after one slider is
        // CHECKBOX_1, not CHECKBOX_0.
        std::snprintf(id, sizeof id, "CHECKBOX_%d", int(row));
        aWriter.WriteString("id", id);
        aWriter.WriteBool("is_selected", r.IsTicked());
    } else {
        std::snprintf(id, sizeof id, "SLIDER_%d", int(row));
        aWriter.WriteString("id", id);
        aWriter.WriteInt("min", r.iMinimum);
        aWriter.WriteInt("max", r.iMaximum);
        aWriter.WriteInt("value", r.iValue);
        // The knob's place and width let a script find the point to drag from.
        aWriter.WriteInt("btn_x", KnobX(row));
        aWriter.WriteInt("btn_width", iKnobWidth);
    }
    if (r.iLabelText >= 0) {
        const char* text = GetText(r.iLabelText);
        aWriter.WriteString("text", text);
        // The string's name is looked up from the displayed text; with no language handler or no
        // match it is written empty.
        const char* name = iEnvironment && iEnvironment->LanguageHandler() ? iEnvironment->LanguageHandler()->FindStringName(text) : nullptr;
        aWriter.WriteString("str_id", name ? name : "");
    } else {
        aWriter.WriteString("text", "unTitleSlider");
        aWriter.WriteString("str_id", "");
    }
    WriteHotspotPlace(aWriter, aHotspot, r.IsCheckbox() ? 11 : 9, r.iEnabled, iPressedHotspot == *aIndex);
}
