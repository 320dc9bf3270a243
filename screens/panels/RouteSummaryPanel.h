// CRouteSummaryPanel: the panel in which the panel status screen shows the
// route it summarises: the destination's address, the travel time still to
// go, the traffic delay and the distance, or, while the route is still
// being built, a progress caption with a bar or an animation; below them
// the figures of the route before a re-plan, or the route's type and its
// historical-speed note. It stands alone or as the first tab of the
// screen's tabbed panel. While a route is built only the new part of the
// bar is filled each frame (a partial redraw).
#pragma once
#include <cstdint>

#include "screens/panels/Panel.h"

class CRouteSummaryPanelSettings : public CTitledPanelSettings {};

class CRouteSummaryPanelValues : public CTitledPanelValues {
public:
    CRouteSummaryPanelValues() { CRouteSummaryPanelValues::Reset(); }
    // Texts empty, no percentage, ready, everything to be drawn, the
    // route-type block, no alert (the progress kind stays).
    void Reset() override;

    Tbuf<80> iCity;
    Tbuf<128> iStreet;
    Tbuf<32> iTravelTime;
    Tbuf<32> iDelay;
    Tbuf<16> iDistance;
    Tbuf<128> iProgressCaption;
    int32_t iProgressPercent = -1;
    int32_t iProgressKind = 0;  // 0 caption, 1 caption and bar, 2 caption and animation
    int32_t iNotReady = 0;      // the route is still being built
    int32_t iRedraw = 1;        // everything must be drawn again
    Tbuf<80> iPreviousText;
    Tbuf<32> iPreviousTime;
    Tbuf<32> iPreviousDelay;
    Tbuf<16> iPreviousDistance;
    Tbuf<80> iRouteType;
    Tbuf<80> iHistoricalSpeed;
    int32_t iRouteKind = 1;  // 0 the previous route's figures, 1 the route type
    int32_t iAlert = 0;      // the historical-speed note in the alert colour
};

class CRouteSummaryPanel : public CTitledPanel {
public:
    // Device feature: instructions built in the background (the progress block).
    static constexpr int32_t KFeatureInstructionsInBackground = 223;
    static constexpr int32_t KTextIncluded = 4650;  // StrShortIncluded
    static constexpr int32_t KAnimationImages = 196;

    explicit CRouteSummaryPanel(CGameEnvironment* aEnvironment);
    const char* SkinName() const override { return "Brasket_CRouteSummaryPanel"; }
    void SetValues(CPanelValues* aValues) override;
    void Draw(CSprite* aTarget) override;
    int32_t DescribeForScript(CInfoForScript& aWriter) override;
    int32_t HandlePointerUp(const TPoint& aPoint) override;
    int32_t HandlePointerMove(const TPoint& aPoint) override;
    TRect GetBounds() const override;
    void DrawHotspotOutlines() override;
    void Layout() override;
    virtual void DescribeHotspotsForScript(CInfoForScript&) {}

    const Tdes& JoinedAddress() const { return iAddress; }
    const TRect& AddressRect() const { return iAddressRect; }
    const TRect& TravelTimeRect() const { return iTimeRect; }
    const TRect& DistanceRect() const { return iDistanceRect; }
    const TRect& IncludedRect() const { return iIncludedRect; }
    const TRect& DelayRect() const { return iDelayRect; }
    const TRect& DelayImageRect() const { return iDelayImageRect; }
    int32_t IncludedDropped() const { return iIncludedDropped; }
    int32_t IncludedFont() const { return iIncludedFont; }
    int32_t DelayFont() const { return iDelayFont; }
    const TRect& BarRect() const { return iBarRect; }
    int32_t DrawnBarWidth() const { return iDrawnWidth; }
    const TRect& RouteTypeRect() const { return iRouteTypeRect; }
    const TRect& DescriptionRect() const { return iDescriptionRect; }
    const TPoint& BottomOffset() const { return iBottomOffset; }
    const TPoint& ProgressOffset() const { return iProgressOffset; }
    int32_t FreeHeight() const { return iFreeHeight; }
    int32_t FirstSeparator() const { return iSeparator[0]; }
    int32_t SecondSeparator() const { return iSeparator[1]; }

private:
    const CRouteSummaryPanelValues* Values() const;
    void LayoutAddress();
    void LayoutFigures();
    void LayoutDelayLine();
    void LayoutProgress();
    void LayoutPreviousRoute();
    void LayoutRouteType();
    void DrawProgress(bool aFull);
    bool IsFullDraw() const;

    Tbuf<212> iAddress;
    int32_t iAddressFont = 0;
    TRect iAddressRect;
    int32_t iTimeFont = 0;
    TRect iTimeRect;
    int32_t iDistanceFont = 0;
    TRect iDistanceRect;
    int32_t iMiddleBottom = 0;
    int32_t iIncludedFont = 0;
    TRect iIncludedRect;
    int32_t iDelayFont = 0;
    TRect iDelayRect;
    TRect iDelayImageRect;
    int32_t iIncludedDropped = 0;
    int32_t iCaptionFont = 0;
    TRect iCaptionRect;
    int32_t iCaptionColour = 0;
    TRect iAnimationRect;
    TRect iBarRect, iBarFrameRect;
    int32_t iBarWidth = 0, iBarHeight = 0;
    int32_t iBarSet = -1, iBarLeft = -1, iBarMiddle = -1, iBarRight = -1;
    TPoint iBarImageSize;
    int32_t iDrawnWidth = 0;
    int32_t iDrawnPercent = -1;
    int32_t iDrawnAsProgress = 0;
    int32_t iPreviousFont = 0;
    TRect iPreviousTextRect, iPreviousTimeRect, iPreviousImageRect, iPreviousDelayRect, iPreviousDistanceRect;
    int32_t iRouteTypeFont = 0;
    TRect iRouteTypeRect;
    TRect iDescriptionRect;
    int32_t iDescriptionColour = 0;
    TPoint iAddressOffset, iFirstSeparatorOffset, iMiddleOffset, iSecondSeparatorOffset, iBottomOffset,
        iProgressOffset;
    int32_t iSeparator[2] = {-1, -1};
    int32_t iPreviousSeparator[2] = {-1, -1};
    int32_t iFreeHeight = 0;
    int32_t iTextColour = 0, iHighlightColour = 0;
};
