// CTrafficIncidentPanel: the traffic screen's panel. The summary view shows
// the current delay on the route with the number of incidents beside the
// traffic-source icon, the usual (historic) delay beside the delay icon, a
// separator line, the total and an optional note; the detail view shows one
// incident in up to five centred blocks. The owning screen writes every
// text; the panel fits, places and draws them.
#pragma once
#include <cstdint>

#include "screens/panels/Panel.h"

class CTrafficIncidentPanelSettings : public CTitledPanelSettings {
public:
    CTrafficIncidentPanelSettings() { iRowGap = 0; }
    void Reset() override {
        CTitledPanelSettings::Reset();
        iRowGap = 0;
    }
    int32_t iRowGap = 0;  // pixels
};

class CTrafficIncidentPanelValues : public CTitledPanelValues {
public:
    CTrafficIncidentPanelValues() { CTrafficIncidentPanelValues::Reset(); }
    void Reset() override;

    Tbuf<40> iDelay;           // current delay, right-aligned
    Tbuf<40> iIncidentCount;
    Tbuf<40> iHistoricDelay;
    Tbuf<40> iHistoricCaption;
    Tbuf<40> iTotalLabel;      // "Total", left
    Tbuf<40> iTotal;           // right
    Tbuf<80> iNote;            // centred below the total
    Tbuf<80> iSpare;           // kept, not shown
    Tbuf<256> iDetailTitle;
    Tbuf<40> iDetailPosition;
    Tbuf<80> iDetailLocation;
    Tbuf<80> iDetailHeading;
    Tbuf<80> iDetailText;
    int32_t iDetail = 0;       // the detail view
};

class CTrafficIncidentPanel : public CTitledPanel {
public:
    // The rectangles of the texts.
    enum : int32_t {
        KDelay, KCount, KHistoric, KHistoricCaption, KTotalLabel, KTotal, KNote,
        KDetailTitle, KDetailPosition, KDetailLocation, KDetailHeading, KDetailText, KTextCount
    };
    // Device feature: online traffic.
    static constexpr int32_t KFeatureOnlineTraffic = 21;

    explicit CTrafficIncidentPanel(CGameEnvironment* aEnvironment) : CTitledPanel(aEnvironment) {}
    const char* SkinName() const override { return "Brasket_CTrafficIncidentPanel"; }
    void Draw(CSprite* aTarget) override;
    int32_t DescribeForScript(CInfoForScript& aWriter) override;
    void Layout() override;

    const TRect& Rect(int32_t aText) const { return iRects[aText]; }
    const TRect& FirstIconRect() const { return iFirstIcon; }
    const TRect& SecondIconRect() const { return iSecondIcon; }
    int32_t SeparatorY() const { return iSeparatorY; }
    int32_t SummaryFont() const { return iSummaryFont; }
    // The traffic-source icon: online, a receiver attached, or none.
    void TrafficSourceImage(int32_t& aSet, int32_t& aFrame) const;

private:
    const CTrafficIncidentPanelValues* Values() const;
    // One block fitted to aWidth at the content's top: alignment 0 centred,
    // 1 left, 2 right (10 pixels in); the top moves below it with aAdvance.
    TRect LayoutLine(const Tdes& aText, int32_t aWidth, int32_t aLines, int32_t aFont, int32_t aAlignment,
                     int32_t aAdvance, int32_t& aFontOut);
    void PlaceIcon(TRect& aIcon, const CSprite* aImage, const TRect& aFirstRow, const TRect& aSecondRow,
                   bool aMayDrop);

    TRect iFirstIcon, iSecondIcon;
    int32_t iSeparatorY = 0;
    TRect iRects[KTextCount];
    int32_t iSummaryFont = 1;
    int32_t iTotalFont = 1;
    int32_t iNoteFont = 1;
    int32_t iDetailFonts[5] = {};
    int32_t iTextColour = 0, iHighlightColour = 0;
};
