/*
 * Shows a description of the current place with its latitude and longitude below, and reports the
 * same texts to scripts. Layout stacks the rectangles tightly from the top of iContent and then
 * turns the height left over into offsets, which Draw adds to spread the parts down the panel. It
 * also stores each coordinate's number apart from its letter, so Draw depends on a layout made
 * after the values were last written.
 */
#include "screens/panels/WhereAmIPanel.h"

#include <algorithm>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"

namespace {

// The coordinate without its hemisphere letter, blanks trimmed.
void NumberOf(const Tdes& aCoordinate, Tdes& aOut) {
    Tptr rest;
    // Skips one character, or none when the text is empty. "N 43.73450" leaves " 43.73450", and
    // the trim below takes off the blank.
    aCoordinate.Mid(rest, std::min(1, aCoordinate.Length()));
    // Bounded by the output's capacity, because the number buffers are smaller than the coordinate
    // texts.
    aOut.Copy(rest, std::min(rest.ByteLength(), aOut.Capacity()));
    aOut.Trim();
}

}  // namespace

CWhereAmIPanelValues* CWhereAmIPanel::Values() const { return dynamic_cast<CWhereAmIPanelValues*>(iValues); }

int32_t CWhereAmIPanel::IsChinaMapOpen() const {
    // Without an environment or a map the answer is 0, so the coordinates are drawn.
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    return map && map->IsInChina(map->MapBounds().Center()) ? 1 : 0;
}

void CWhereAmIPanel::Layout() {
    CTitledPanel::Layout();
    const TPanelStyle& style = Style();
    iTextColour = Colour(style.iTextColour);
    iCoordinateColour = Colour(style.iHighlightColour);
    TRect& c = iContent;
    CWhereAmIPanelValues* values = Values();
    if (values) {
        iTextRect = PlaceCentred(values->iText, 7, style.iLineFont, iTextFont);
        iTextRect.bottom += 5;
        c.top += 5;
        // A text shorter than 2 cannot hold both a letter and a number. One bad coordinate
        // replaces both, and the placeholders go into the values themselves, so scripts read them
        // too.
        if (values->iLatitude.Length() < 2 || values->iLongitude.Length() < 2) {
            values->iLatitude.CopyZ("? ??????");
            values->iLongitude.CopyZ("? ??????");
        }
        NumberOf(values->iLatitude, iLatitudeNumber);
        NumberOf(values->iLongitude, iLongitudeNumber);
        const TPanelTextBox latitude = FitText(iLatitudeNumber, 1024, 1024, 1, style.iTextFont);
        const TPanelTextBox longitude = FitText(iLongitudeNumber, 1024, 1024, 1, style.iTextFont);
        iCoordinateFont = latitude.iFontSize;
        // Both rows take the wider number plus 25 pixels for the letter, so letters and numbers
        // line up. Widths of 90 and 100 give 125, and content from 0 to 325 then puts the left
        // edge at 100.
        const int32_t w = std::max(latitude.iWidth, longitude.iWidth) + 25;
        const int32_t left = c.left + ((c.right - c.left - w) >> 1);
        iLatitudeRow = TRect(left, c.top, left + w, c.top + latitude.iHeight);
        c.top += latitude.iHeight;
        iLongitudeRow = TRect(left, c.top, left + w, c.top + longitude.iHeight);
        c.top += longitude.iHeight;
    }
    // With 80 pixels free the text moves down by 20, the dotted line by 70 and the coordinates by
    // 74.
    const int32_t free = c.bottom - c.top;
    iTextOffset = TPoint(0, free / 4);
    iDottedOffset = TPoint(0, free - 10);
    iCoordinateOffset = TPoint(0, free - 6);
    if (iSettings) iSettings->iChanged = 0;
}

void CWhereAmIPanel::Draw(CSprite* aTarget) {
    BeginDraw();
    if (iSettings && iSettings->iChanged) Layout();
    if (!IsOneOfSeveralTabs()) CTitledPanel::Draw(aTarget);
    if (const CWhereAmIPanelValues* values = Values()) {
        DrawColouredText(values->iText, iTextRect, iTextFont, 0x62, iTextColour, iTextOffset);
        DrawDottedLine(iTextRect.bottom + iDottedOffset.y - 3, iContent.left + iDottedOffset.x,
                       iContent.right + iDottedOffset.x);
        // Asked at each draw rather than in the layout, so it follows the map's present bounds.
        if (!IsChinaMapOpen()) {
            // Letter and number share one row rectangle and differ in the alignment flag; the
            // letter is cut from the full text, the number comes from the copy made by Layout.
            auto row = [&](const Tdes& aCoordinate, const Tdes& aNumber, const TRect& aRow) {
                Tptr letter;
                aCoordinate.Left(letter, 1);
                DrawColouredText(letter, aRow, iCoordinateFont, 0, iCoordinateColour, iCoordinateOffset);
                DrawColouredText(aNumber, aRow, iCoordinateFont, 1, iCoordinateColour, iCoordinateOffset);
            };
            row(values->iLatitude, iLatitudeNumber, iLatitudeRow);
            row(values->iLongitude, iLongitudeNumber, iLongitudeRow);
        }
    }
    EndDraw();
}

// The coordinates are reported even where Draw leaves them out. Without values the three entries
// are still written, from the blank text.
int32_t CWhereAmIPanel::DescribeForScript(CInfoForScript& aWriter) {
    DescribeTitle(aWriter);
    const CWhereAmIPanelValues* values = Values();
    const Tbuf<4> none;
    auto write = [&](const char* aName, const Tdes* aText) { WritePanelText(aWriter, aName, aText ? *aText : none); };
    write("where_am_i_text", values ? &values->iText : nullptr);
    write("where_am_i_latitude", values ? &values->iLatitude : nullptr);
    write("where_am_i_longitude", values ? &values->iLongitude : nullptr);
    return 1;
}
