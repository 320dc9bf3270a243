#include "screens/panels/StepperPanels.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "graphics/canvas/Canvas.h"

// ---- companions ----------------------------------------------------------------------------------

void CGenericStepperPanelSettings::Reset() {
    CTitledPanelSettings::Reset();
    for (int32_t i = 0; i < KMaxButtons; ++i) {
        iButtonImage[i] = TPanelImage();
        iButtonCommand[i] = -1;
        iButtonLabel[i].SetLength(0);
    }
}

void CGenericStepperPanelValues::Reset() {
    iFirstText.SetLength(0);
    iSecondText.SetLength(0);
    for (int32_t i = 0; i < CGenericStepperPanelSettings::KMaxButtons; ++i) iPressed[i] = iDimmed[i] = 0;
}

void CSearchResultsStepperPanelValues::Reset() {
    CGenericStepperPanelValues::Reset();
    iRatingText.SetLength(0);
    iStarFrame = -1;
}

// ---- the stepper panel ----------------------------------------------------------------------------

const CGenericStepperPanelSettings* CGenericStepperPanel::StepperSettings() const {
    return dynamic_cast<const CGenericStepperPanelSettings*>(iSettings);
}

const CGenericStepperPanelValues* CGenericStepperPanel::StepperValues() const {
    return dynamic_cast<const CGenericStepperPanelValues*>(iValues);
}

void CGenericStepperPanel::LayoutTexts() {
    const TPanelStyle& style = Style();
    iFirstColour = Colour(style.iTextColour);
    iSecondColour = Colour(style.iHighlightColour);
    const CGenericStepperPanelValues* values = StepperValues();
    Tbuf<4> empty;
    iFirstRect = PlaceCentred(values ? static_cast<const Tdes&>(values->iFirstText) : empty, 3, style.iTextFont,
                              iFirstFont);
    iContent.top += 1;
    iSecondRect = TRect();
    if (values && values->iSecondText.Length() > 0) {
        iSecondRect = PlaceCentred(values->iSecondText, 4, style.iTitleFont, iSecondFont);
    }
}

void CGenericStepperPanel::LayoutButtons() {
    iButtonCount = 0;
    const CGenericStepperPanelSettings* settings = StepperSettings();
    if (!settings) return;
    TRect& c = iContent;
    TPoint sizes[KMaxButtons];
    int32_t total = 0, imageHeight = 0, count = 0;
    for (int32_t i = 0; i < KMaxButtons; ++i) {
        if (settings->iButtonImage[i].iSet == -1) break;
        const CSprite* image = Image(settings->iButtonImage[i].iSet, settings->iButtonImage[i].iFrame);
        sizes[i] = image ? image->Size() : TPoint();
        total += sizes[i].x - 4;
        imageHeight = std::max(imageHeight, sizes[i].y);
        ++count;
    }
    const int32_t rowHeight = imageHeight + 1;
    const int32_t width = c.right - c.left;
    if (count == 0 || total > width || rowHeight > c.bottom - c.top) return;
    iButtonCount = count;
    iButtonRow = TRect(c.left, c.top, c.right, c.top + rowHeight);
    c.top += rowHeight;
    iGap = count == 3 ? (width - total) / 2 : (width - total) / (count + 1);
    const int32_t average = total / count;
    int32_t gaps = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = iButtonRow.left + gaps + (count == 3 ? 0 : iGap) + i * average - 2;
        iButtonImageRect[i] = TRect(x, iButtonRow.top, x + sizes[i].x, iButtonRow.top + sizes[i].y);
        gaps += iGap;
    }
    const TPanelStyle& style = Style();
    iLabelColour = Colour(style.iTextColour);
    const int32_t labelWidth = average + iGap - 4;
    int32_t labelHeight = 0;
    for (int32_t i = 0; i < count; ++i) {
        const TPanelTextBox box = FitText(settings->iButtonLabel[i], labelWidth, c.bottom - c.top, 4, style.iTitleFont);
        if (i == 0) iLabelFont = box.iFontSize;
        labelHeight = std::max(labelHeight, box.iHeight);
    }
    for (int32_t i = 0; i < count; ++i) {
        const TRect& image = iButtonImageRect[i];
        const int32_t left = image.left - ((labelWidth - (image.right - image.left)) >> 1);
        const int32_t top = image.top + rowHeight;
        iButtonLabelRect[i] = TRect(left, top, left + labelWidth, top + labelHeight);
        TRect touch = image;
        touch.Union(iButtonLabelRect[i]);
        touch.Grow(3, 3);
        iButtonTouch[i] = touch;
    }
    c.top += labelHeight;
}

void CGenericStepperPanel::Layout() {
    CTitledPanel::Layout();
    iGap = 2;
    LayoutTexts();
    LayoutButtons();
    const int32_t free = iContent.bottom - iContent.top - iGap;
    iTextOffset = TPoint(0, free / 2);
    iButtonOffset = TPoint(0, free - 2);
    if (iSettings) iSettings->iChanged = 0;
}

int32_t CGenericStepperPanel::GetButtonRect(int32_t aCommand, TRect& aOut) const {
    const CGenericStepperPanelSettings* settings = StepperSettings();
    if (!settings) return 0;
    for (int32_t i = 0; i < iButtonCount; ++i) {
        if (settings->iButtonCommand[i] != aCommand) continue;
        aOut = iButtonTouch[i];
        aOut.MoveBy(iButtonOffset);
        return 1;
    }
    return 0;
}

void CGenericStepperPanel::DrawStepper(CSprite* aTarget) {
    if (!IsOneOfSeveralTabs()) CTitledPanel::Draw(aTarget);
    const CGenericStepperPanelSettings* settings = StepperSettings();
    const CGenericStepperPanelValues* values = StepperValues();
    CCanvas* canvas = Canvas();
    if (!settings || !canvas) return;
    if (values) {
        DrawColouredText(values->iFirstText, iFirstRect, iFirstFont, 0x62, iFirstColour, iTextOffset);
        DrawColouredText(values->iSecondText, iSecondRect, iSecondFont, 0x62, iSecondColour, iTextOffset);
    }
    TRgb first, second;
    Style().BarColours(first, second);
    for (int32_t i = 0; i < iButtonCount; ++i) {
        if (values && values->iPressed[i]) {
            TRect touch = iButtonTouch[i];
            touch.MoveBy(iButtonOffset);
            canvas->FillRectGradient(touch, first.Value(), 4, int32_t(second.Value()));
        }
        const CSprite* image = Image(settings->iButtonImage[i].iSet, settings->iButtonImage[i].iFrame);
        if (!image) continue;
        const TPoint at(iButtonImageRect[i].left + iButtonOffset.x, iButtonImageRect[i].top + iButtonOffset.y);
        if (values && values->iDimmed[i]) {
            canvas->Palette()->SetAdjust(39, 45);
            canvas->DrawSpriteAdjusted(TRect(at.x, at.y, at.x + image->Width(), at.y + image->Height()), image);
        } else {
            canvas->DrawSprite(at, image, KPanelImageKeyed);
        }
    }
    for (int32_t i = 0; i < iButtonCount; ++i) {
        DrawColouredText(settings->iButtonLabel[i], iButtonLabelRect[i], iLabelFont, 0x62, iLabelColour,
                         iButtonOffset);
    }
    canvas->ClearColourMap();
}

void CGenericStepperPanel::Draw(CSprite* aTarget) {
    BeginDraw();
    if (iSettings && iSettings->iChanged) Layout();
    DrawStepper(aTarget);
    EndDraw();
}

int32_t CGenericStepperPanel::DescribeForScript(CInfoForScript& aWriter) {
    DescribeTitle(aWriter);
    const CGenericStepperPanelValues* values = StepperValues();
    const Tbuf<4> none;
    WritePanelText(aWriter, "panel_main_caption", values ? static_cast<const Tdes&>(values->iFirstText) : none);
    WritePanelText(aWriter, "panel_sub_caption", values ? static_cast<const Tdes&>(values->iSecondText) : none);
    return 1;
}

// ---- the search-results panel --------------------------------------------------------------------

const CSearchResultsStepperPanelValues* CSearchResultsStepperPanel::ResultValues() const {
    return dynamic_cast<const CSearchResultsStepperPanelValues*>(iValues);
}

void CSearchResultsStepperPanel::LayoutRating() {
    const TPanelStyle& style = Style();
    iRatingColour = Colour(style.iTextColour);
    TRect& c = iContent;
    const CSearchResultsStepperPanelValues* values = ResultValues();
    Tbuf<4> empty;
    const TPanelTextBox box = FitText(values ? static_cast<const Tdes&>(values->iRatingText) : empty,
                                      c.right - c.left, c.bottom - c.top, 2, style.iTitleFont);
    iRatingRect = TRect(c.left, c.top, c.right, c.top + box.iHeight);
    iRatingFont = box.iFontSize;
    c.top += box.iHeight;
    const CSprite* star = Image(KStarImages, 0);
    iStarRect = CentredAt(c, c.top, star ? star->Size() : TPoint());
    c.top += iStarRect.bottom - iStarRect.top;
}

void CSearchResultsStepperPanel::Layout() {
    CTitledPanel::Layout();
    iIconRect.Move(0, -2);
    iGap = 2;
    LayoutTexts();
    LayoutRating();
    LayoutButtons();
    const int32_t free = iContent.bottom - iContent.top;
    iTextOffset = TPoint(0, free / 4);
    iRatingOffset = TPoint(0, 2 * (free / 4));
    iButtonOffset = TPoint(0, free - 5);
    if (iSettings) iSettings->iChanged = 0;
}

void CSearchResultsStepperPanel::Draw(CSprite* aTarget) {
    BeginDraw();
    if (iSettings && iSettings->iChanged) Layout();
    DrawStepper(aTarget);
    const CSearchResultsStepperPanelValues* values = ResultValues();
    CCanvas* canvas = Canvas();
    if (values && canvas && values->iStarFrame >= 0) {
        DrawColouredText(values->iRatingText, iRatingRect, iRatingFont, 0x62, iRatingColour, iRatingOffset);
        canvas->DrawSprite(TPoint(iStarRect.left + iRatingOffset.x, iStarRect.top + iRatingOffset.y),
                           Image(KStarImages, values->iStarFrame), 1);
    }
    EndDraw();
}

int32_t CSearchResultsStepperPanel::DescribeForScript(CInfoForScript& aWriter) {
    CGenericStepperPanel::DescribeForScript(aWriter);
    const CSearchResultsStepperPanelValues* values = ResultValues();
    const Tbuf<4> none;
    WritePanelText(aWriter, "panel_rating_text", values ? static_cast<const Tdes&>(values->iRatingText) : none);
    aWriter.WriteInt("panel_num_stars", values ? values->iStarFrame : -1);
    return 1;
}
