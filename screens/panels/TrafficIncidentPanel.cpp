/*
 * Lays out and draws either a traffic summary or the detail of one incident, chosen by iDetail in
 * the values. Layout uses up iContent from the top: each LayoutLine call fits a block at its top
 * edge and usually moves that edge down, so the order of the calls is the order on the screen. The
 * rectangles, font sizes and colours it finds stay in members, and Draw only reads them, running
 * Layout again first when the settings are marked as changed.
 */
#include "screens/panels/TrafficIncidentPanel.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "device/HardwareMonitor.h"
#include "graphics/canvas/Canvas.h"

// Empties each text through the list below, so a text member added later must join the list or it
// keeps its old content. Clearing iDetail brings back the summary view.
void CTrafficIncidentPanelValues::Reset() {
    Tdes* texts[] = {&iDelay, &iIncidentCount, &iHistoricDelay, &iHistoricCaption, &iTotalLabel, &iTotal, &iNote,
                     &iSpare, &iDetailTitle, &iDetailPosition, &iDetailLocation, &iDetailHeading, &iDetailText};
    for (Tdes* text : texts) text->SetLength(0);
    iDetail = 0;
}

// Null when no values are set or when they are of another class; Layout and Draw both test for it
// and then place and draw no texts.
const CTrafficIncidentPanelValues* CTrafficIncidentPanel::Values() const {
    return dynamic_cast<const CTrafficIncidentPanelValues*>(iValues);
}

// The online feature wins over an attached receiver. Without an environment there is no monitor to
// ask, so the choice is between online and none. Layout and Draw start both outputs at -1 and look
// at the set before fetching an image.
void CTrafficIncidentPanel::TrafficSourceImage(int32_t& aSet, int32_t& aFrame) const {
    const TPanelStyle& style = Style();
    CHardwareMonitor* monitor = iEnvironment ? iEnvironment->GetHardwareMonitor() : nullptr;
    if (IsFeatureOn(KFeatureOnlineTraffic)) {
        style.OnlineTrafficImage(aSet, aFrame);
    } else if (monitor && monitor->IsTmcReceiverAttached()) {
        style.TmcTrafficImage(aSet, aFrame);
    } else {
        style.NoTrafficImage(aSet, aFrame);
    }
}

TRect CTrafficIncidentPanel::LayoutLine(const Tdes& aText, int32_t aWidth, int32_t aLines, int32_t aFont,
                                        int32_t aAlignment, int32_t aAdvance, int32_t& aFontOut) {
    // A reference, so that moving c.top at the end shifts iContent itself and the next block
    // starts below this one.
    TRect& c = iContent;
    const TPanelTextBox box = FitText(aText, aWidth, c.bottom - c.top, aLines, aFont);
    aFontOut = box.iFontSize;
    // With content from 0 to 300 and a fitted width of 100, the left edge is 10 for alignment 1,
    // 190 for alignment 2 and 100 for centred text.
    const int32_t left = aAlignment == 1   ? c.left + 10
                         : aAlignment == 2 ? c.right - box.iWidth - 10
                                           : c.left + (c.right - c.left - box.iWidth) / 2;
    const TRect r(left, c.top, left + box.iWidth, c.top + box.iHeight);
    // Without aAdvance the next block lands on the same row, which is how the total's label and
    // its number come to stand side by side.
    if (aAdvance) c.top += box.iHeight;
    return r;
}

// Centres an icon vertically on the span of two text rows, at a fixed 10 pixels from the panel's
// outer left edge. Rows from 40 to 60 and 60 to 80 with an icon 50 high give y = 60 - 25 = 35 and
// a bottom of 85, so the content top moves down another 5.
void CTrafficIncidentPanel::PlaceIcon(TRect& aIcon, const CSprite* aImage, const TRect& aFirstRow,
                                      const TRect& aSecondRow, bool aMayDrop) {
    // Cleared before the early returns, because Draw takes an empty rectangle to mean that there
    // is no icon.
    aIcon = TRect();
    TRect& c = iContent;
    if (!aImage) return;
    const TPoint size = aImage->Size();
    // Only an icon that may be dropped is checked against the space left; the other one is placed
    // whatever its size.
    if (aMayDrop && (size.x > c.right - c.left || size.y > c.bottom - c.top)) return;
    // Both rows empty: nothing to stand beside (it would sit above the panel).
    if (aFirstRow.IsEmpty() && aSecondRow.IsEmpty()) return;
    // A top of 0 stands for a row without text. With tops 0 and 60 the maximum picks 60, the real
    // row; with both set the minimum picks the upper one.
    const int32_t top = aFirstRow.top && aSecondRow.top ? std::min(aFirstRow.top, aSecondRow.top)
                                                        : std::max(aFirstRow.top, aSecondRow.top);
    const int32_t bottom = std::max(aFirstRow.bottom, aSecondRow.bottom);
    const int32_t y = (top + bottom) / 2 - size.y / 2;
    aIcon = TRect(iOuter.left + 10, y, iOuter.left + 10 + size.x, y + size.y);
    // An icon reaching below its rows pushes the following content down, so that the next block
    // does not run into it.
    if (aIcon.bottom > bottom) c.top += aIcon.bottom - bottom;
}

void CTrafficIncidentPanel::Layout() {
    // Must come first: the code below eats into iContent from the top and relies on the base
    // layout for a fresh rectangle each time.
    CTitledPanel::Layout();
    const TPanelStyle& style = Style();
    int32_t set = -1, frame = -1;
    style.OnlineTrafficImage(set, frame);
    const CSprite* online = set >= 0 ? Image(set, frame) : nullptr;
    // Measured on the online image whichever source is active, so the text rows keep the same
    // width when the source changes.
    const int32_t iconColumn = (online ? online->Width() : 0) + 16;
    const CTrafficIncidentPanelSettings* settings = dynamic_cast<const CTrafficIncidentPanelSettings*>(iSettings);
    const int32_t gap = settings ? settings->iRowGap : 0;
    const CTrafficIncidentPanelValues* values = Values();
    TRect& c = iContent;
    // Blocks with empty text are skipped below, so without this they would keep rectangles from an
    // earlier layout or from the other view.
    for (TRect& r : iRects) r = TRect();
    iFirstIcon = iSecondIcon = TRect();
    const int32_t width = c.right - c.left;
    if (values && values->iDetail) {
        // Worked out before the top moves. With content from 0 to 300 and a gap of 10 it is 10 +
        // 30 + 150 = 190, a little below the middle.
        const int32_t lower = gap + (c.bottom - c.top) / 10 + (c.top + c.bottom) / 2;
        c.top += gap;
        iRects[KDetailTitle] = LayoutLine(values->iDetailTitle, width, 3, style.iTitleFont, 0, 1, iDetailFonts[0]);
        c.top += gap;
        if (values->iDetailPosition.Length()) {
            iRects[KDetailPosition] =
                LayoutLine(values->iDetailPosition, width, 1, style.iTitleFont, 0, 1, iDetailFonts[1]);
        }
        if (values->iDetailLocation.Length()) {
            iRects[KDetailLocation] =
                LayoutLine(values->iDetailLocation, width, 3, style.iTitleFont, 0, 1, iDetailFonts[2]);
        }
        // The heading starts at the lower mark, or further down when a long title and location
        // already reach past it.
        c.top = std::max(c.top + 2 * gap, lower);
        if (values->iDetailHeading.Length()) {
            iRects[KDetailHeading] =
                LayoutLine(values->iDetailHeading, width, 1, style.iTitleFont, 0, 1, iDetailFonts[3]);
            // Shifts only the finished rectangle, not the content top. The text block below gets
            // the same shift, so the distance between the two is kept.
            iRects[KDetailHeading].Move(0, -15);
        }
        if (values->iDetailText.Length()) {
            iRects[KDetailText] = LayoutLine(values->iDetailText, width, 4, style.iTitleFont, 0, 1, iDetailFonts[4]);
            iRects[KDetailText].Move(0, -15);
        }
    } else if (values) {
        c.top += 2 * gap;
        // One size serves all the summary rows: each LayoutLine call overwrites it, and the
        // caption, laid out last even when empty, has the final say.
        int32_t font = iSummaryFont;
        const int32_t rowWidth = width - iconColumn;
        if (values->iDelay.Length()) {
            iRects[KDelay] = LayoutLine(values->iDelay, rowWidth, 3, style.iTitleFont, 2, 1, font);
        }
        if (values->iIncidentCount.Length()) {
            iRects[KCount] = LayoutLine(values->iIncidentCount, rowWidth, 1, style.iTitleFont, 2, 1, font);
        }
        int32_t sourceSet = -1, sourceFrame = -1;
        TrafficSourceImage(sourceSet, sourceFrame);
        CHardwareMonitor* monitor = iEnvironment ? iEnvironment->GetHardwareMonitor() : nullptr;
        const bool noSource = !IsFeatureOn(KFeatureOnlineTraffic) && !(monitor && monitor->IsTmcReceiverAttached());
        const CSprite* first = noSource ? online : (sourceSet >= 0 ? Image(sourceSet, sourceFrame) : nullptr);
        // Needs the rectangles of both rows, so it follows them, and it comes before the gap
        // because it may still move the content top.
        PlaceIcon(iFirstIcon, first, iRects[KDelay], iRects[KCount], true);
        c.top += gap / 2;
        if (values->iHistoricDelay.Length()) {
            iRects[KHistoric] = LayoutLine(values->iHistoricDelay, rowWidth, 3, style.iTitleFont, 2, 1, font);
        }
        iRects[KHistoricCaption] = LayoutLine(values->iHistoricCaption, rowWidth, 3, style.iTitleFont, 2, 1, font);
        iSummaryFont = font;
        PlaceIcon(iSecondIcon, GetDelaySprite(), iRects[KHistoric], iRects[KHistoricCaption], false);
        c.top += gap / 2;
        // The line sits in the middle of one gap: with a gap of 10 it is 5 below the delay rows
        // and 5 above the total.
        iSeparatorY = c.top;
        c.top += gap / 2;
        int32_t labelFont = 1;
        // Each half of the row goes to one text. The label does not advance, so the total shares
        // its top. The label's own size is not kept, as Draw uses iTotalFont for both.
        iRects[KTotalLabel] = LayoutLine(values->iTotalLabel, width / 2, 1, style.iTextFont, 1, 0, labelFont);
        iRects[KTotal] = LayoutLine(values->iTotal, width / 2, 1, style.iTextFont, 2, 1, iTotalFont);
        c.top += gap;
        if (values->iNote.Length()) {
            iRects[KNote] = LayoutLine(values->iNote, width, 3, style.iTitleFont, 0, 1, iNoteFont);
        }
    }
    iTextColour = Colour(style.iTextColour);
    iHighlightColour = Colour(style.iHighlightColour);
    // Lowers the flag that Draw tests, so the layout is not repeated on each frame.
    if (iSettings) iSettings->iChanged = 0;
}

void CTrafficIncidentPanel::Draw(CSprite* aTarget) {
    BeginDraw();
    if (iSettings && iSettings->iChanged) Layout();
    // Among several tabs the title row is left out, so the base drawing is skipped.
    if (!IsOneOfSeveralTabs()) CTitledPanel::Draw(aTarget);
    const CTrafficIncidentPanelValues* values = Values();
    CCanvas* canvas = Canvas();
    if (values && canvas) {
        if (values->iDetail) {
            DrawColouredText(values->iDetailTitle, iRects[KDetailTitle], iDetailFonts[0], 0x62, iTextColour);
            DrawColouredText(values->iDetailLocation, iRects[KDetailLocation], iDetailFonts[2], 0x62, iTextColour);
            DrawColouredText(values->iDetailText, iRects[KDetailText], iDetailFonts[4], 0x62, iTextColour);
            DrawColouredText(values->iDetailPosition, iRects[KDetailPosition], iDetailFonts[1], 0x02,
                             iHighlightColour);
            DrawColouredText(values->iDetailHeading, iRects[KDetailHeading], iDetailFonts[3], 0x02,
                             iHighlightColour);
        } else {
            DrawColouredText(values->iDelay, iRects[KDelay], iSummaryFont, 0x61, iTextColour);
            DrawColouredText(values->iHistoricDelay, iRects[KHistoric], iSummaryFont, 0x61, iTextColour);
            DrawColouredText(values->iTotalLabel, iRects[KTotalLabel], iTotalFont, 0x01, iTextColour);
            DrawColouredText(values->iTotal, iRects[KTotal], iTotalFont, 0x01, iTextColour);
            DrawColouredText(values->iIncidentCount, iRects[KCount], iSummaryFont, 0x01, iHighlightColour);
            DrawColouredText(values->iHistoricCaption, iRects[KHistoricCaption], iSummaryFont, 0x61,
                             iHighlightColour);
            DrawColouredText(values->iNote, iRects[KNote], iNoteFont, 0x62, iHighlightColour);
            int32_t set = -1, frame = -1;
            TrafficSourceImage(set, frame);
            // The set is -1 when there is no image to fetch, and the rectangle is empty when
            // PlaceIcon dropped the icon or had no row to put it beside.
            if (set >= 0 && !iFirstIcon.IsEmpty()) {
                canvas->DrawSprite(TPoint(iFirstIcon.left, iFirstIcon.top), Image(set, frame), 1);
            }
            if (const CSprite* delay = GetDelaySprite(); delay && !iSecondIcon.IsEmpty()) {
                canvas->DrawSprite(TPoint(iSecondIcon.left, iSecondIcon.top), delay, 1);
            }
            // Starts at the same 10 pixels from the outer edge as the icons, so the line and the
            // icons share a left margin.
            canvas->DrawLine(TPoint(iOuter.left + 10, iSeparatorY), TPoint(iOuter.right - 10, iSeparatorY),
                             iTextColour, 2);
        }
    }
    EndDraw();
}

// Scripts get the title only; the delays and incident texts are not reported.
int32_t CTrafficIncidentPanel::DescribeForScript(CInfoForScript& aWriter) {
    DescribeTitle(aWriter);
    return 1;
}
