#include "screens/panels/PhoneForHelpPanel.h"

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "foundation/geometry/FixedMath.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/raster/RasterContext.h"

const CPhoneForHelpPanelValues* CPhoneForHelpPanel::Values() const {
    return dynamic_cast<const CPhoneForHelpPanelValues*>(iValues);
}

void CPhoneForHelpPanel::Layout() {
    CPanel::Layout();
    LayoutContent();
    if (iSettings) iSettings->iChanged = 0;
}

void CPhoneForHelpPanel::LayoutContent() {
    TRect& c = iContent;
    const TPanelStyle& style = Style();
    const CPhoneForHelpPanelValues* values = Values();
    iArrowRect = TRect();
    if (values && values->iArrow) {
        const CSprite* image = Image(KArrowImageSet, KArrowImageFrame);
        const TPoint size = image ? image->Size() : TPoint();
        const int32_t top = c.top + ((c.bottom - c.top - size.y) >> 1);
        iArrowRect = TRect(c.left, top, c.left + size.x, top + size.y);
        c.left = iArrowRect.right + size.x / 3;
    }
    Tbuf<4> empty;
    const Tdes& description = values ? static_cast<const Tdes&>(values->iDescription) : empty;
    const Tdes& number = values ? static_cast<const Tdes&>(values->iNumber) : empty;
    TPanelTextBox box = FitText(description, c.right - c.left, c.bottom - c.top, 2, style.iTitleFont);
    iDescriptionFont = box.iFontSize;
    iDescriptionRect = TRect(c.left, c.top, c.left + box.iWidth, c.top + box.iHeight);
    c.top += box.iHeight;
    box = FitText(number, c.right - c.left, c.bottom - c.top, 1, style.iLineFont);
    iNumberFont = box.iFontSize;
    iNumberRect = TRect(c.left, c.top, c.left + box.iWidth, c.top + box.iHeight);
    c.top += box.iHeight;
    const int32_t third = (c.bottom - c.top) / 3;
    iDescriptionOffset = TPoint(0, third);
    iNumberOffset = TPoint(0, 2 * third);
    iDescriptionColour = Colour(style.iTextColour);
    iNumberColour = Colour(style.iHighlightColour);
}

int32_t CPhoneForHelpPanel::ArrowAngle(int32_t aRelativeBearing) {
    const int32_t a = 360 - (aRelativeBearing + 50) / 100;
    int32_t angle = a * 100;
    if (angle < 0) angle += 36000;
    return angle % 36000;
}

void CPhoneForHelpPanel::ArrowPoints(int32_t aRelativeBearing, TPoint aOut[4]) {
    const uint32_t fixed = uint32_t(ArrowAngle(aRelativeBearing)) * 65535u / 36000u;
    const int32_t s = FixedSin(int32_t(fixed)) >> 3;
    const int32_t c = FixedCos(int32_t(fixed)) >> 3;
    auto scaled = [](int32_t aK, int32_t aValue) { return (aK * aValue + 2048) >> 12; };
    const int32_t s5 = scaled(5, s), s7 = scaled(7, s), s9 = scaled(9, s);
    const int32_t c5 = scaled(5, c), c7 = scaled(7, c), c9 = scaled(9, c);
    aOut[0] = TPoint(s9, -c9);
    aOut[1] = TPoint(c5 - s7, s5 + c7);
    aOut[2] = TPoint(-s5, c5);
    aOut[3] = TPoint(-(c5 + s7), c7 - s5);
}

void CPhoneForHelpPanel::DrawArrow(const TRect& aRect) {
    const CPhoneForHelpPanelValues* values = Values();
    CCanvas* canvas = Canvas();
    if (!values || !canvas) return;
    TPoint points[4];
    ArrowPoints(values->iRelativeBearing, points);
    const TPoint centre((aRect.left + aRect.right) / 2, (aRect.top + aRect.bottom) / 2);
    for (TPoint& p : points) {
        p.x += centre.x;
        p.y += centre.y;
    }
    CRasterContext raster;
    if (!raster.Begin(canvas, canvas->Width(), canvas->Height())) return;
    const int32_t colour = values->iFix ? NearestColourIndex(255, 255, 255) : NearestColourIndex(128, 128, 200);
    raster.SetPenWidth(1);
    raster.SetColour(colour);
    raster.FillPolygon(points, 4);
    raster.End();
}

void CPhoneForHelpPanel::Draw(CSprite* aTarget) {
    BeginDraw();
    if (iSettings && iSettings->iChanged) Layout();
    if (!IsOneOfSeveralTabs()) CPanel::Draw(aTarget);
    const CPhoneForHelpPanelValues* values = Values();
    CCanvas* canvas = Canvas();
    if (values && canvas) {
        if (values->iArrow) {
            canvas->DrawSprite(TPoint(iArrowRect.left, iArrowRect.top), Image(KArrowImageSet, KArrowImageFrame), KPanelImageKeyed);
            DrawArrow(iArrowRect);
        }
        DrawColouredText(values->iDescription, iDescriptionRect, iDescriptionFont, 0x60, iDescriptionColour,
                         iDescriptionOffset);
        DrawColouredText(values->iNumber, iNumberRect, iNumberFont, 0, iNumberColour, iNumberOffset);
    }
    EndDraw();
}

int32_t CPhoneForHelpPanel::DescribeForScript(CInfoForScript& aWriter) {
    const CPhoneForHelpPanelValues* values = Values();
    if (!values) return 0;
    CPanel::DescribeForScript(aWriter);
    WritePanelText(aWriter, "phone_for_help_description", values->iDescription);
    WritePanelText(aWriter, "phone_for_help_number", values->iNumber);
    return 1;
}
