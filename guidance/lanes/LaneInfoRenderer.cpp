/*
 * Lays out and draws the lane panel in two passes that must advance by the same widths: SetUp
 * fills the cells and the distance text and returns the panel size, then DrawPanel walks those
 * cells and paints them. Both entry points run SetUp first, allocate a sprite of that size and
 * have DrawPanel fill it. The driving view gets the sprite with its background keyed out,
 * stretched if need be; the other caller is handed a sprite that keeps its background. Cells and
 * text live in the object between the passes, so each SetUp replaces the previous layout.
 */
#include "guidance/lanes/LaneInfoRenderer.h"

#include <algorithm>

#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "guidance/lanes/LaneGuidanceHost.h"
#include "guidance/lanes/SpriteCanvas.h"

namespace {

// Images of group 204.
constexpr int32_t KBaseRecommended = 18;
constexpr int32_t KBasePlain = 19;

// One arrow bit with its two image numbers. KSingle is searched for an equal bit, while KParts is
// tested bit by bit, so several of its rows can apply to one cell.
struct TArrowPictures {
    uint32_t iBit;
    int32_t iPlain, iRecommended;
};
// The whole-lane pictures of one arrow (bit 1 also for a lane without arrows).
constexpr TArrowPictures KSingle[] = {{1, 39, 38},   {2, 34, 33},   {4, 35, 30},   {8, 32, 31},  {16, 37, 36},
                                      {32, 26, 25},  {64, 27, 22},  {128, 24, 23}, {256, 29, 28}};
// The parts of a composite cell, in the order they are drawn.
constexpr TArrowPictures KParts[] = {{2, 16, 15}, {4, 17, 12}, {8, 14, 13},  {32, 10, 9},
                                     {64, 11, 6}, {128, 8, 7}, {1, 21, 20}};

// The divider picture of a kind, -1 none.
int32_t DividerImage(int32_t aKind) {
    // The image numbers do not follow the order of the kinds (kind 2 is image 5). Kinds 0 and -1
    // reach the default, and the layout then leaves a plain gap of 5 pixels.
    switch (aKind) {
        case 1: return 1;
        case 2: return 5;
        case 3: return 3;
        case 4: return 4;
        case 5: return 2;
        default: return -1;
    }
}

// Also true for 0, so a lane without arrows gets a whole picture. For example 4 & 3 is 0, a single
// arrow, but 5 & 4 is 4, which makes a composite cell.
bool SingleArrow(uint32_t aArrows) { return (aArrows & (aArrows - 1)) == 0; }

// 16 and 256 (the U-turns) stay pictures of their own.
bool KeepsOwnPicture(uint32_t aArrows) { return aArrows == 16 || aArrows == 256; }

int32_t RectWidth(const TRect& aRect) { return aRect.right - aRect.left; }
int32_t RectHeight(const TRect& aRect) { return aRect.bottom - aRect.top; }

// 121 becomes 128, while 120 and 0 stay as they are.
int32_t RoundUp8(int32_t aValue) { return (aValue + 7) & ~7; }

// Pixels of exactly the key colour become transparent.
void KeyOut(CSprite& aSprite, int32_t aKey) {
    // The pixels are walked as one run of width times height, which counts on rows that follow
    // each other without padding.
    const int32_t n = aSprite.Width() * aSprite.Height();
    if (aSprite.Is16Bit()) {
        // aKey is a palette index, so it has to be turned into a 16-bit colour before it can be
        // compared with pixels. 0xF800 here and index 125 below are the transparent values
        // written.
        const uint16_t key = Rgb565(aKey);
        auto* pixels = reinterpret_cast<uint16_t*>(aSprite.Pixels());
        for (int32_t i = 0; i < n; ++i)
            if (pixels[i] == key) pixels[i] = 0xF800;
    } else {
        uint8_t* pixels = aSprite.Pixels();
        for (int32_t i = 0; i < n; ++i)
            if (pixels[i] == aKey) pixels[i] = 125;
    }
}

// A copy of the sprite stretched to aSize; the old one freed. Null (and
// the old one freed) when memory runs out.
CSprite* Rescaled(CPalette& aPalette, CSprite* aSprite, const TPoint& aSize) {
    // Proportional scaling can round a side down to 0; each side is kept at 1 pixel or more.
    CSprite* scaled = CSprite::New(TPoint(std::max(1, aSize.x), std::max(1, aSize.y)), 1, aSprite->BitsPerPixel());
    if (scaled) {
        TSpriteCanvas target(aPalette, *scaled);
        if (target.IsReady())
            target.Canvas().DrawSpriteStretched(TRect(0, 0, scaled->Width(), scaled->Height()), aSprite, 0, 0);
    }
    // Freed only after the stretched drawing has read it, and on the failure path too, so the
    // caller must drop its old pointer in either case.
    CSprite::Free(aSprite);
    return scaled;
}

} // namespace

// The picture belongs to the host and is not freed here. Users of the result check for null and
// then count the picture as 0 wide or leave it out.
const CSprite* CLaneInfoRenderer::Image(int32_t aItem) const { return iHost.MainImage(KLaneImageGroup, aItem); }

const CSprite* CLaneInfoRenderer::SinglePicture(uint32_t aArrows, bool aRecommended) const {
    // The conversion mark 0x800 is no arrow and would keep the lookup from matching any row.
    const uint32_t bit = aArrows & ~CLaneRenderer::KConvertedToComposite;
    for (const TArrowPictures& p : KSingle)
        if (p.iBit == bit || (bit == 0 && p.iBit == 1)) return Image(aRecommended ? p.iRecommended : p.iPlain);
    return nullptr;
}

int32_t CLaneInfoRenderer::ScreenWidth() const { return iHost.ScreenSize().x; }

// Gives the cell the base picture's size less the margins that its arrows leave empty. A side with
// a wide arrow is trimmed little, a side without one much: arrows 1 and 4 together trim 22 on the
// left and 7 on the right, so the cell is 29 pixels narrower than the base.
void CLaneInfoRenderer::MakeComposite(CLaneRenderer& aCell) {
    aCell.iComposite = 1;
    const CSprite* base = Image(KBaseRecommended);
    const int32_t width = base ? base->Width() : 0;
    aCell.iHeight = base ? base->Height() : 0;
    const uint32_t a = aCell.iArrows;
    aCell.iLeftMargin = int8_t((a & 64) ? 7 : (a & (32 | 128)) ? 10 : (a & 1) ? 22 : 27);
    aCell.iRightMargin = int8_t((a & 4) ? 7 : (a & (2 | 8)) ? 10 : (a & 1) ? 22 : 27);
    aCell.iWidth = std::max(0, width - aCell.iLeftMargin - aCell.iRightMargin);
}

// Needs the cell's arrows, recommended arrows and divider to be final, since sizes are derived
// from them. A single arrow takes the size of its own picture, two or more go through
// MakeComposite.
void CLaneInfoRenderer::SetUpCell(CLaneRenderer& aCell) {
    if (SingleArrow(aCell.iArrows)) {
        const CSprite* picture = SinglePicture(aCell.iArrows, (aCell.iArrows & aCell.iRecommended) != 0);
        aCell.iWidth = picture ? picture->Width() : 0;
        aCell.iHeight = picture ? picture->Height() : 0;
    } else {
        MakeComposite(aCell);
    }
    const CSprite* divider = Image(DividerImage(aCell.iDivider));
    aCell.iDividerHeight = KDividerHeight;
    // The 13 is the 6 pixels before and 7 after the divider picture in DrawPanel, and the 5 is its
    // gap without a picture; change them together.
    aCell.iDividerWidth = DividerImage(aCell.iDivider) >= 0 && divider ? divider->Width() + 13 : 5;
}

TPoint CLaneInfoRenderer::SetUp(const TLaneInfo* aTable, int32_t aCount, int32_t aDistance, int32_t aGrouping) {
    iCellCount = 0;
    bool composite = false;
    for (int32_t i = 0; i < std::min(aCount, KMaxLanes);) {
        CLaneRenderer& cell = iCells[iCellCount++];
        cell = CLaneRenderer();
        cell.iArrows = aTable[i].iArrows;
        cell.iRecommended = aTable[i].iRecommended;
        // A U-turn beside other arrows: alone when it is the way to go,
        // else left out.
        for (const uint32_t uTurn : {256u, 16u}) {
            if (!(cell.iArrows & uTurn) || cell.iArrows == uTurn) continue;
            // With arrows 257, recommended 256 leaves the U-turn alone, and recommended 1 leaves
            // just arrow 1. No composite cell therefore holds a U-turn, for which KParts has no
            // picture.
            if (cell.iRecommended & uTurn) cell.iArrows = cell.iRecommended = uTurn;
            else cell.iArrows &= ~uTurn;
        }
        int32_t group = 1;
        // A run continues over lanes with equal arrows and ends with the first lane that has a
        // real divider. Equal arrows with dividers 0, 0, 2 make one cell of three lanes. Both
        // entry points pass 0, which gives each lane its own cell.
        if (aGrouping && aTable[i].iDivider == 0) {
            while (i + group < aCount && aTable[i + group].iArrows == aTable[i].iArrows) {
                const int32_t divider = aTable[i + group].iDivider;
                ++group;
                if (divider != 0 && divider != -1) break;
            }
        }
        cell.iGroupCount = uint8_t(group);
        // The divider to the right of the cell is that of the last lane in its group.
        cell.iDivider = aTable[i + group - 1].iDivider;
        SetUpCell(cell);
        composite |= cell.iComposite != 0;
        i += group;
    }
    // One composite cell makes the whole panel composite, but for U-turns.
    if (composite) {
        // Converted cells change width, so this has to come before the widths are added up below.
        // The mark is set so that SinglePicture and DrawPanel can strip it from the arrows again.
        for (int32_t c = 0; c < iCellCount; ++c) {
            CLaneRenderer& cell = iCells[c];
            if (cell.iComposite || KeepsOwnPicture(cell.iArrows)) continue;
            MakeComposite(cell);
            cell.iArrows |= CLaneRenderer::KConvertedToComposite;
        }
    }
    TPoint size(0, 0);
    bool dividerPicture = false;
    for (int32_t c = 0; c < iCellCount; ++c) {
        size.x += iCells[c].iWidth;
        // No divider is counted after the last cell, just as DrawPanel stops before drawing one
        // there.
        if (c + 1 < iCellCount) {
            size.x += iCells[c].iDividerWidth;
            dividerPicture |= DividerImage(iCells[c].iDivider) >= 0;
        }
        size.y = std::max(size.y, iCells[c].iHeight);
    }
    if (dividerPicture) size.y = std::max(size.y, KDividerHeight);

    // The distance, in the user's units, split into its value and unit.
    iHasText = 0;
    iTextWidth = 0;
    iValue.SetLength(0);
    iUnit.SetLength(0);
    if (!iHost.IsNearNextManoeuvre() && aDistance >= 15) {
        Tbuf<64> text;
        iHost.FormatDistance(text, std::max(aDistance, 10));
        // Splits at the last space, so "1 200 m" gives "1 200" and "m". Without a space the unit
        // starts at the first character above 0xFF, and if there is none the whole text is the
        // value and the unit stays empty.
        int32_t split = text.LocateReverse(' ');
        int32_t skip = 1;
        if (split < 0) {
            skip = 0;
            for (split = 0; split < text.Length() && text.CharAt(split) <= 0xFF; ++split) {}
        }
        Tptr part;
        iValue.Copy(text.Left(part, split));
        iUnit.Copy(text.Mid(part, std::min(text.Length(), split + skip)));
        // DrawText picks its fonts by the same screen widths; the text width measured here is
        // right only while both choices match.
        const CSpriteFont* value = iHost.Font(ScreenWidth() > 320 ? 14 : ScreenWidth() > 216 ? 13 : ScreenWidth() > 176 ? 12 : 10);
        const CSpriteFont* unit = iHost.Font(ScreenWidth() > 320 ? 1 : 3);
        if (value && unit) {
            iHasText = 1;
            iTextWidth = std::max(value->StringWidth(iValue), unit->StringWidth(iUnit));
            // The 20 pixels are the gap that DrawText leaves between the last cell and the text.
            size.x += iTextWidth + 20;
        }
    }
    // Padding ends up at the right edge. A table without lanes can still have a width from its
    // text, but its height is 0, so callers test both sides.
    size.x = RoundUp8(size.x);
    return size;
}

// Draws what the last SetUp laid out, with x as the running left edge of the next cell.
void CLaneInfoRenderer::DrawPanel(CCanvas& aCanvas, const TPoint& aSize, int32_t aBackground, const uint32_t* aRgb) {
    if (aRgb) aCanvas.FillRectRgb(TRect(0, 0, aSize.x, aSize.y), *aRgb, 0);
    else aCanvas.FillRect(TRect(0, 0, aSize.x, aSize.y), aBackground, KFlatFill);
    int32_t x = 0;
    auto centred = [&](const CSprite* aPicture, int32_t aX) {
        if (aPicture) aCanvas.DrawSprite(TPoint(aX, (aSize.y - aPicture->Height()) / 2), aPicture, 1);
    };
    for (int32_t c = 0; c < iCellCount; ++c) {
        const CLaneRenderer& cell = iCells[c];
        if (!cell.iComposite) {
            const CSprite* picture = SinglePicture(cell.iArrows, (cell.iArrows & cell.iRecommended) != 0);
            centred(picture, x);
            x += picture ? picture->Width() : 0;
        } else {
            // The base picture is wider than its cell, so it starts left of x and overlaps the
            // neighbouring space by the margin. Adding its width less the right margin below
            // brings x to the cell's right edge.
            x -= cell.iLeftMargin;
            const uint32_t arrows = cell.iArrows & ~CLaneRenderer::KConvertedToComposite;
            const uint32_t recommended = arrows & cell.iRecommended;
            // Recommended parts must lie on top, so plain ones are drawn first. With arrows 5 and
            // recommended 4, image 21 comes first, then base 18, then image 12. The plain base is
            // used only when nothing is recommended.
            if (!recommended) centred(Image(KBasePlain), x);
            for (const TArrowPictures& part : KParts)
                if ((arrows & part.iBit) && !(recommended & part.iBit)) centred(Image(part.iPlain), x);
            if (recommended) centred(Image(KBaseRecommended), x);
            for (const TArrowPictures& part : KParts)
                if (recommended & part.iBit) centred(Image(part.iRecommended), x);
            const CSprite* base = Image(KBaseRecommended);
            x += (base ? base->Width() : 0) - cell.iRightMargin;
        }
        if (c + 1 == iCellCount) break;
        const int32_t item = DividerImage(cell.iDivider);
        const CSprite* divider = item >= 0 ? Image(item) : nullptr;
        if (divider) {
            x += 6;
            centred(divider, x);
            x += divider->Width() + 7;
        } else {
            x += 5;
        }
    }
    if (iHasText) DrawText(aCanvas, x, aSize, aBackground);
}

void CLaneInfoRenderer::DrawText(CCanvas& aCanvas, int32_t aX, const TPoint& aSize, int32_t aBackground) {
    const int32_t w = ScreenWidth();
    const CSpriteFont* value = iHost.Font(w > 320 ? 14 : w > 216 ? 13 : w > 176 ? 12 : 10);
    const CSpriteFont* unit = iHost.Font(w > 320 ? 1 : 3);
    if (!value || !unit) return;
    const int32_t left = aX + 20;
    // Centres the two lines of text, value above unit, as one block in the panel's height.
    const int32_t top = (aSize.y - unit->Height() - value->Height()) / 2 + 1;
    CPalette& palette = iHost.Palette();
    // Glyph edges blend into the background.
    const int32_t valueColour = iHost.IsPositionUncertain() ? palette.NearestColour(128, 128, 200) : 0;
    TTextExtent extent;
    aCanvas.SetColourise(aBackground, valueColour);
    aCanvas.DrawTextInRect(extent, KTextCentre, iValue, TRect(left, top, left + iTextWidth, top + value->Height() + 1),
                           value);
    aCanvas.SetColourise(aBackground, palette.NearestColour(204, 204, 255));
    const int32_t unitTop = top + value->Height() + 1;
    aCanvas.DrawTextInRect(extent, KTextCentre, iUnit, TRect(left, unitTop, left + iTextWidth, unitTop + unit->Height() + 1),
                           unit);
    // The colours set above stay on the canvas until cleared and would tint later drawing.
    aCanvas.ClearColourMap();
}

// Works on the height difference and derives the width from it. A 120 by 60 panel in a 200 by 100
// target grows by 40 to 200 by 100; in a target 48 high it shrinks to 96 by 48.
TPoint CLaneInfoRenderer::ScaledSize(const TPoint& aPanel, const TRect& aTarget) {
    if (aPanel.y <= 0) return aPanel;
    int32_t extra = (aTarget.bottom - aTarget.top) - aPanel.y;
    if (extra >= 0 && extra <= 14) extra = 0;
    auto size = [&](int32_t aExtra) { return TPoint(aPanel.x + aPanel.x * aExtra / aPanel.y, aPanel.y + aExtra); };
    TPoint scaled = size(extra);
    const int32_t excess = scaled.x - (aTarget.right - aTarget.left);
    if (excess > 0) {
        // The overshoot in width is taken off the height: in a target 160 by 100 the panel would
        // be 200 wide, 40 too many, so the growth of 40 drops to 0 and it stays 120 by 60.
        extra -= excess;
        scaled = size(extra);
    }
    return scaled;
}

void CLaneInfoRenderer::DrawLanePanel(const TLaneInfo* aTable, int32_t aCount, CCanvas& aCanvas, const TRect& aPreferred,
                                      const TRect& aSecond, const TRect& aThird, uint8_t* aBackground, int32_t aDistance,
                                      int32_t aStyle) {
    const TPoint size = SetUp(aTable, aCount, aDistance, 0);
    // Checked before the other rectangles, so the third one's width limits the panel in every
    // case.
    if (RectWidth(aThird) < size.x || size.x <= 0 || size.y <= 0) return;
    const int32_t background = aBackground ? *aBackground : 215;
    const int32_t screen = ScreenWidth();
    const int32_t corner = screen < 480 ? 0 : aStyle == 0 ? 2 : 0;
    TRect target = aPreferred;
    // Rounded corners cost 6 pixels of width: a panel 128 wide then needs 134 in aPreferred. Only
    // the fallback rectangles are filled; aPreferred keeps what is already drawn there.
    if (RectWidth(aPreferred) - 3 * corner < size.x) {
        target = RectWidth(aSecond) < size.x ? aThird : aSecond;
        aCanvas.FillRect(target, background, 2 * corner | KFlatFill);
        if (RectWidth(target) < screen)
            aCanvas.DrawVLine(target.right - 1, target.top, RectHeight(target), iHost.IsNightColours() ? 82 : 63);
    }
    CSprite* panel = CSprite::New(size, 1, aCanvas.BitsPerPixel());
    if (!panel) {
        aCanvas.FillRect(aPreferred, 220, KFlatFill);
        return;
    }
    {
        // This target hides the rectangle of the same name, which is needed again after the block.
        // The sprite's canvas is gone by the time KeyOut changes the pixels.
        TSpriteCanvas target(iHost.Palette(), *panel);
        if (target.IsReady()) DrawPanel(target.Canvas(), size, background, nullptr);
    }
    // Must use the index DrawPanel filled with, or the panel would cover the view with a solid
    // box.
    KeyOut(*panel, background);
    const TPoint scaled = ScaledSize(size, target);
    const TPoint at(target.left + (RectWidth(target) - scaled.x) / 2, target.top + (RectHeight(target) - scaled.y) / 2);
    if (scaled.x == size.x && scaled.y == size.y) aCanvas.DrawSprite(at, panel, 1);
    else aCanvas.DrawSpriteStretched(TRect(at.x, at.y, at.x + scaled.x, at.y + scaled.y), panel, 1, 0);
    CSprite::Free(panel);
}

CSprite* CLaneInfoRenderer::CreateLanePanelSprite(const TLaneInfo* aTable, int32_t aCount, CCanvas& aCanvas,
                                                  const TPoint& aLargest, uint32_t aBackgroundRgb, int32_t aDistance,
                                                  int32_t /*aUnused*/) {
    const TPoint size = SetUp(aTable, aCount, aDistance, 0);
    if (size.x <= 0 || size.y <= 0) return nullptr;
    CSprite* sprite = CSprite::New(size, 1, aCanvas.BitsPerPixel());
    if (!sprite) return nullptr;
    // The index nearest to the wanted colour serves the text edges, while the fill itself uses the
    // exact RGB value.
    const int32_t background = iHost.Palette().NearestColourRgb(aBackgroundRgb);
    {
        TSpriteCanvas target(iHost.Palette(), *sprite);
        if (target.IsReady()) DrawPanel(target.Canvas(), size, background, &aBackgroundRgb);
    }
    const int32_t overX = size.x - aLargest.x, overY = size.y - aLargest.y;
    if (overX > 0 || overY > 0) {
        const TPoint fitted = overY >= overX ? TPoint(size.x * aLargest.y / size.y, aLargest.y)
                                             : TPoint(aLargest.x, size.y * aLargest.x / size.x);
        // Rescaled has freed the full-size sprite, so its result replaces the pointer, and may be
        // null.
        sprite = Rescaled(iHost.Palette(), sprite, fitted);
    }
    return sprite;
}
