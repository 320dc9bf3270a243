// CTabbedPanel: up to four panels shown in one place, one at a time, under
// a strip of tabs. The tab panels take the tabbed panel's rectangle (their
// placement comes from its settings), show no title row of their own when
// there are several, and get their icon drawn on their tab; a tap on the
// strip moves on to the next tab.
#pragma once
#include <cstdint>

#include "screens/panels/Panel.h"

class CTabbedPanelSettings : public CPanelSettings {
public:
    static constexpr int32_t KMaxTabs = 4;
    CTabbedPanelSettings() { iHotspot = -1; }
    // The base reset, no tabs and no hotspot number; the initial tab stays.
    void Reset() override;

    CPanel* iTabs[KMaxTabs] = {};  // not owned; the list ends at the first null
    int32_t iInitialTab = 0;
    int32_t iHotspot = -1;         // the owner's touch area of the strip (test scripts)
};

class CTabbedPanel : public CPanel {
public:
    using CPanel::CPanel;
    const char* SkinName() const override { return "Brasket_CTabbedPanel"; }

    void SetSettings(CPanelSettings* aSettings) override;
    void Draw(CSprite* aTarget) override;
    int32_t DescribeForScript(CInfoForScript& aWriter) override;
    int32_t HandlePointerDown(const TPoint& aPoint) override;
    int32_t HandlePointerUp(const TPoint& aPoint) override;
    int32_t HandlePointerMove(const TPoint& aPoint) override;
    void DrawHotspotOutlines() override;
    void Layout() override;
    virtual CPanelValues* GetTabbedValues() const { return iValues; }
    virtual void DescribeHotspotsForScript(CInfoForScript& aWriter);

    // The next tab becomes current (after the last, the first).
    void NextTab();
    // The touch rectangle of a tab panel's tab; empty for another panel.
    TRect TabTouchRect(const CPanel* aPanel) const;

    int32_t TabCount() const { return iTabCount; }
    int32_t CurrentTab() const { return iCurrentTab; }
    CPanel* CurrentTabPanel() const;
    int32_t TabWidth() const { return iTabWidth; }
    const TRect& StripRect() const { return iStrip; }
    const TRect& TabRect(int32_t aIndex) const { return iTabRects[aIndex]; }
    const TRect& TabTouch(int32_t aIndex) const { return iTabTouch[aIndex]; }

private:
    const CTabbedPanelSettings* TabbedSettings() const;
    void DrawTab(const TRect& aRect, int32_t aSelected);
    void DrawTabIcon(const CPanel* aPanel, const TRect& aRect);

    int32_t iTabCount = 0;
    int32_t iCurrentTab = 0;
    int32_t iTabWidth = 0;
    TRect iStrip;
    TRect iTabRects[CTabbedPanelSettings::KMaxTabs];
    TRect iTabTouch[CTabbedPanelSettings::KMaxTabs];
    int32_t iImageSet = -1, iLeftCap = -1, iMiddle = -1, iRightCap = -1, iSeparator = -1;
};
