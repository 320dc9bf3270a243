// CZoomBarPanel: the vertical zoom bar of the map browser: a zoom-out
// button at the top, a zoom-in button at the bottom, the track between them
// and the knob at the current zoom position. The screen puts its own touch
// areas over the parts the panel reports (GetPartRect), and sets the
// pressed states and the knob's place in the values.
#pragma once
#include <cstdint>

#include "screens/panels/Panel.h"

class CZoomBarPanelSettings : public CPanelSettings {};

class CZoomBarPanelValues : public CPanelValues {
public:
    CZoomBarPanelValues() { CZoomBarPanelValues::Reset(); }
    void Reset() override {
        iPlusPressed = 0;
        iMinusPressed = 0;
        iKnobCentreY = 100;
    }
    int32_t iPlusPressed = 0;
    int32_t iMinusPressed = 0;
    int32_t iKnobCentreY = 100;  // screen pixels
};

class CZoomBarPanel : public CPanel {
public:
    enum : int32_t { KPartPlus = 0, KPartMinus = 1, KPartTrack = 2 };
    // The image sets of the bar: 432 where the panel height is 191.
    static constexpr int32_t KImages = 431;
    static constexpr int32_t KImagesShort = 432;

    using CPanel::CPanel;
    const char* SkinName() const override { return "Brasket_ZoomBarPanel"; }
    void SetSettings(CPanelSettings* aSettings) override;
    void Draw(CSprite* aTarget) override;
    int32_t DescribeForScript(CInfoForScript& aWriter) override;
    void Layout() override;
    // The part's rectangle grown by 6 pixels on every side: 1, or 0 for an
    // unknown part.
    virtual int32_t GetPartRect(int32_t aPart, TRect& aOut) const;

    int32_t ImageSet() const { return iImageSet; }
    const TRect& PlusRect() const { return iPlus; }
    const TRect& MinusRect() const { return iMinus; }
    const TRect& TrackRect() const { return iTrack; }
    const TRect& SliderRect() const { return iSlider; }
    // Where the knob is drawn for the values' knob centre.
    TPoint KnobPosition() const;

private:
    const CZoomBarPanelValues* Values() const;
    int32_t IsNight() const;

    TRect iPlus, iMinus, iTrack, iSlider;
    int32_t iImageSet = KImages;
};
