// CLaneInfoRenderer: the lane panel. One arrow picture per lane (a lane of
// several arrows drawn from arrow parts over a base picture), the dividers
// between the lanes and the distance to the manoeuvre beside them, drawn
// into the driving view or into a sprite for the status bar. Every picture
// is an image of group 204 of the main resource pack.
#pragma once
#include <cstdint>

#include "DataCore/Database/views/GuidanceMap.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

class CCanvas;
class CSprite;
class MLaneGuidanceHost;

constexpr int32_t KLaneImageGroup = 204;

// One cell of the panel: the lane (or group of lanes) it stands for.
class CLaneRenderer {
public:
    virtual ~CLaneRenderer() = default;
    static constexpr uint32_t KConvertedToComposite = 0x800;

    uint32_t iArrows = 0;
    uint32_t iRecommended = 0;
    int32_t iDivider = -1;
    int32_t iComposite = 0;
    int8_t iLeftMargin = 0;   // how far the base picture reaches left of the cell
    int8_t iRightMargin = 0;
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    int32_t iDividerWidth = 0;
    int32_t iDividerHeight = 0;
    uint8_t iGroupCount = 1;
};

class CLaneInfoRenderer {
public:
    static constexpr int32_t KDividerHeight = 52;

    explicit CLaneInfoRenderer(MLaneGuidanceHost& aHost) : iHost(aHost) {}
    virtual ~CLaneInfoRenderer() = default;
    CLaneInfoRenderer(const CLaneInfoRenderer&) = delete;
    CLaneInfoRenderer& operator=(const CLaneInfoRenderer&) = delete;

    // Draws the panel into aPreferred when it fits there (over what is
    // drawn), else into the second or third rectangle filled with the
    // background colour (*aBackground, a palette index); nothing when even
    // the third is too narrow. aStyle 0 rounds the filled target's corners
    // on screens from 480 pixels on.
    void DrawLanePanel(const TLaneInfo* aTable, int32_t aCount, CCanvas& aCanvas, const TRect& aPreferred,
                       const TRect& aSecond, const TRect& aThird, uint8_t* aBackground, int32_t aDistance,
                       int32_t aStyle);
    // A new sprite of the panel on a background of 0xRRGGBB, scaled down to
    // fit aLargest; null when it cannot be made. The caller owns it.
    CSprite* CreateLanePanelSprite(const TLaneInfo* aTable, int32_t aCount, CCanvas& aCanvas, const TPoint& aLargest,
                                   uint32_t aBackgroundRgb, int32_t aDistance, int32_t aUnused);

    // ---- the layout (what both entry points draw)
    // Sets the cells up for a table (aGrouping: a cell for each run of
    // lanes with the same arrows and no divider between them) and the
    // distance text: the panel's size, its width a multiple of 8.
    TPoint SetUp(const TLaneInfo* aTable, int32_t aCount, int32_t aDistance, int32_t aGrouping);
    int32_t CellCount() const { return iCellCount; }
    const CLaneRenderer& Cell(int32_t aIndex) const { return iCells[aIndex]; }
    int32_t HasText() const { return iHasText; }
    const Tdes& ValueText() const { return iValue; }
    const Tdes& UnitText() const { return iUnit; }
    // The size the panel is drawn at in a target of aTarget's height and
    // width: grown to the target's height (by at least 15 pixels, or not at
    // all), narrowed to its width, proportions kept.
    static TPoint ScaledSize(const TPoint& aPanel, const TRect& aTarget);

private:
    const CSprite* Image(int32_t aItem) const;
    const CSprite* SinglePicture(uint32_t aArrows, bool aRecommended) const;
    void SetUpCell(CLaneRenderer& aCell);
    void MakeComposite(CLaneRenderer& aCell);
    // Cells, dividers and text into a canvas (redirected into the panel's
    // sprite) of aSize, on background index aBackground (filled with aRgb
    // exactly when given; text edges blend into the index's colour).
    void DrawPanel(CCanvas& aCanvas, const TPoint& aSize, int32_t aBackground, const uint32_t* aRgb);
    void DrawText(CCanvas& aCanvas, int32_t aX, const TPoint& aSize, int32_t aBackground);
    int32_t ScreenWidth() const;

    MLaneGuidanceHost& iHost;
    CLaneRenderer iCells[KMaxLanes];
    uint8_t iCellCount = 0;
    int32_t iHasText = 0;
    int32_t iTextWidth = 0;
    Tbuf<32> iValue;
    Tbuf<32> iUnit;
};
