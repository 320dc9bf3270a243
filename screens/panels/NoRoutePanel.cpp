/*
 * Lays out and draws a titled panel with up to three centred texts, and reports the same texts to
 * scripts. Layout lets the base class place the title, stacks the texts below it and only then
 * derives vertical shifts from the height left over. Draw runs Layout first when the settings'
 * iChanged flag is raised, then applies the shifts to the stored rectangles, so the rectangles,
 * fonts, colours and shifts are the state handed from one to the other.
 */
#include "screens/panels/NoRoutePanel.h"

#include <algorithm>

#include "app/environment/InfoForScript.h"

// Gives null when iValues is null or of another type, so callers test the result before use.
const CNoRoutePossiblePanelValues* CNoRoutePossiblePanel::Values() const {
    return dynamic_cast<const CNoRoutePossiblePanelValues*>(iValues);
}

void CNoRoutePossiblePanel::Layout() {
    CTitledPanel::Layout();
    const TPanelStyle& style = Style();
    const CNoRoutePossiblePanelValues* values = Values();
    struct TText {
        int32_t iLines, iFont;
        TRgb iColour;
    };
    const TText texts[KTextCount] = {{2, style.iLineFont, style.iTextColour},
                                     {5, style.iSecondLineFont, style.iTextColour},
                                     {7, style.iTitleFont, style.iHighlightColour}};
    const Tdes* content[KTextCount] = {};
    if (values) {
        content[KAddress] = &values->iAddress;
        content[KCaption] = &values->iCaption;
        content[KReason] = &values->iReason;
    }
    for (int32_t i = 0; i < KTextCount; ++i) {
        iColours[i] = Colour(texts[i].iColour);
        if (!content[i] || content[i]->Length() == 0) {
            iRects[i] = TRect();
            continue;
        }
        iRects[i] = PlaceCentred(*content[i], texts[i].iLines, texts[i].iFont, iFonts[i]);
    }
    // Must come after the loop: PlaceCentred has lowered iContent.top past each text, so h is the
    // free height. With h = 100, mode 5 shifts the title by 52, the caption by 76 and the reason
    // by 88.
    const int32_t h = iContent.bottom - iContent.top;
    const CNoRoutePossiblePanelSettings* settings = dynamic_cast<const CNoRoutePossiblePanelSettings*>(iSettings);
    switch (settings ? settings->iMode : 0) {
        case 1:
            iDrawOffset = TPoint(0, 0);
            iOffsets[KCaption] = TPoint(0, 24);
            iOffsets[KReason] = TPoint(0, 36);
            break;
        case 5:
            iDrawOffset = TPoint(0, h - 48);
            iOffsets[KCaption] = TPoint(0, h - 24);
            iOffsets[KReason] = TPoint(0, h - 12);
            break;
        case 9: {
            const int32_t q = h / 4;
            iDrawOffset = TPoint(0, q);
            iOffsets[KAddress] = TPoint(0, q + 4);
            iOffsets[KCaption] = TPoint(0, 2 * q);
            // The reason moves 24 pixels less than a quarter below the
            // caption; on a panel with little room left it would climb over
            // the caption, so it never moves above the caption's shift.
            iOffsets[KReason] = TPoint(0, std::max(3 * q - 24, 2 * q));
            const bool onlyCaption = !values || (values->iAddress.Length() == 0 && values->iReason.Length() == 0);
            if (onlyCaption) {
                iDrawOffset.y += 20;
                iOffsets[KCaption].y -= 10;
            }
            break;
        }
        default: break;
    }
    if (iSettings) iSettings->iChanged = 0;
}

void CNoRoutePossiblePanel::Draw(CSprite* aTarget) {
    BeginDraw();
    // With several tabs the base Draw is skipped, and its check of iChanged with it, so the flag
    // is tested here as well.
    if (iSettings && iSettings->iChanged) Layout();
    if (!IsOneOfSeveralTabs()) CTitledPanel::Draw(aTarget);
    if (const CNoRoutePossiblePanelValues* values = Values()) {
        const Tdes* content[KTextCount] = {&values->iAddress, &values->iCaption, &values->iReason};
        for (int32_t i = 0; i < KTextCount; ++i) {
            DrawColouredText(*content[i], iRects[i], iFonts[i], 0x62, iColours[i], iOffsets[i]);
        }
    }
    EndDraw();
}

int32_t CNoRoutePossiblePanel::DescribeForScript(CInfoForScript& aWriter) {
    DescribeTitle(aWriter);
    const CNoRoutePossiblePanelValues* values = Values();
    // Stands in for absent values, so scripts find all three keys even then.
    const Tbuf<4> none;
    auto write = [&](const char* aName, const Tdes* aText) { WritePanelText(aWriter, aName, aText ? *aText : none); };
    write("no_route_possible_address", values ? &values->iAddress : nullptr);
    write("no_route_possible_caption", values ? &values->iCaption : nullptr);
    write("no_route_possible_reason", values ? &values->iReason : nullptr);
    return 1;
}
