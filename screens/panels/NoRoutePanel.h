// CNoRoutePossiblePanel: the panel status screen's message panel when there
// is no route to show: the destination's address, a caption and the
// reason, each centred, in one of three vertical arrangements.
#pragma once
#include <cstdint>

#include "screens/panels/Panel.h"

class CNoRoutePossiblePanelSettings : public CTitledPanelSettings {
public:
    CNoRoutePossiblePanelSettings() { iMode = 0; }
    void Reset() override {
        CTitledPanelSettings::Reset();
        iMode = 0;
    }
    // 1 title at the top, texts lower; 5 everything at the bottom; 9 spread
    // over the free height; any other value keeps the laid-out places.
    int32_t iMode = 0;
};

class CNoRoutePossiblePanelValues : public CTitledPanelValues {
public:
    CNoRoutePossiblePanelValues() { CNoRoutePossiblePanelValues::Reset(); }
    void Reset() override {
        iAddress.SetLength(0);
        iCaption.SetLength(0);
        iReason.SetLength(0);
    }
    Tbuf<512> iAddress;
    Tbuf<512> iCaption;
    Tbuf<512> iReason;  // "|" breaks the line
};

class CNoRoutePossiblePanel : public CTitledPanel {
public:
    enum : int32_t { KAddress = 0, KCaption = 1, KReason = 2, KTextCount = 3 };
    using CTitledPanel::CTitledPanel;
    const char* SkinName() const override { return "Brasket_NoRoutePossiblePanel"; }
    void Draw(CSprite* aTarget) override;
    int32_t DescribeForScript(CInfoForScript& aWriter) override;
    void Layout() override;

    const TRect& TextRect(int32_t aText) const { return iRects[aText]; }
    const TPoint& TextOffset(int32_t aText) const { return iOffsets[aText]; }
    const TPoint& TitleOffset() const { return iDrawOffset; }

private:
    const CNoRoutePossiblePanelValues* Values() const;
    TRect iRects[KTextCount];
    TPoint iOffsets[KTextCount];
    int32_t iFonts[KTextCount] = {};
    int32_t iColours[KTextCount] = {};
};
