// CPanelsTrafficInfoGadget: the traffic information screen (gadget 84) in
// its panel form, made instead of CTrafficInfoGadget on devices with the
// panel layout (feature 212). It keeps the base screen's incidents, map,
// texts, commands and keys and changes the presentation: no title bar, the
// texts in a traffic incident panel at the top right over the map, the map
// over the whole body and fitted to the part left of the panel, and, while
// incidents exist, a grey band of three or four buttons (previous, next,
// the first bottom button and the second one when the screen has it).
#pragma once
#include <cstdint>

#include "screens/panels/TrafficIncidentPanel.h"
#include "screens/traffic/TrafficInfoGadget.h"

class CPanelsTrafficInfoGadget : public CTrafficInfoGadget {
public:
    // The hotspots of the band.
    enum : int32_t { KBand = 13, KSecondButton = 14, KFirstButton = 17 };
    static constexpr int32_t KFeatureHistoricalDelays = 162;
    static constexpr int32_t KWordNightColours = 386;
    static constexpr int32_t KWordLeftHanded = 675;
    static constexpr int32_t KRowGap = 15;
    static constexpr int32_t KDetailCapacity = 80;

    explicit CPanelsTrafficInfoGadget(CGameEnvironment* aEnvironment);
    ~CPanelsTrafficInfoGadget() override;
    static CGadget* New(CGameEnvironment& aEnvironment) { return new CPanelsTrafficInfoGadget(&aEnvironment); }

    // ---- the base screen's slots
    void Layout() override;
    void DescribePanelsForScript(CInfoForScript& aWriter) override;
    void ShowIncidentTexts() override;
    void UpdateMessageText() override;
    void LayoutButtons(TRect& aBody) override;
    void LayoutTextArea(TRect& aBody, int32_t aSizeClass) override;
    void LayoutMapArea(TRect& aRect) override;
    void DrawScrollButtons() override {}
    void DrawPanels() override;
    void DrawButtonBand() override;
    TRect GetMapViewRect() override;

    // The shared settings of every instance: style, size, placement, title
    // by kind, row gap; handed to the panel.
    void ApplyIncidentPanelSettings();
    void LayoutButtonBand(TRect& aBody);
    // The detail text's first line: delay and distance.
    void FormatIncidentLine();

    CTrafficIncidentPanel& Panel() { return *iPanel; }
    CTrafficIncidentPanelValues& Values() { return *iValues; }
    // The settings that every instance shares (null before a first layout).
    static CTrafficIncidentPanelSettings* SharedSettings();

private:
    CTrafficIncidentPanel* iPanel;         // owned
    CTrafficIncidentPanelValues* iValues;  // owned
};

// Gadget 84: CTrafficInfoGadget, or CPanelsTrafficInfoGadget with the panel layout.
void AddPanelsTrafficScreenClasses();
