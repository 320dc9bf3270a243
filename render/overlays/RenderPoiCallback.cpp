/*
 * Collects points of interest from a scan, thins them out and draws them with boxes that can be
 * hit-tested. Prepare lends the context and SetArea sets the world rectangle, both before
 * StartCollection sizes the grid and the scan calls OnPoi for its points. OnPoi answers 1 to go on
 * and 0 to stop. The entry list is shared by all steps: OnPoi fills it, DrawCollected adds the
 * drawn boxes and HitTest reads them. OnSetBegin and OnSetArea let later scans of the same region
 * read a shorter record range.
 */
#include "render/overlays/RenderPoiCallback.h"

#include <algorithm>
#include <iterator>

#include "foundation/text/CharClass.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "render/renderer/MapViewOptions.h"
#include "render/renderer/PoiGrid.h"
#include "view/MapViewport.h"
#include "view/TiltedProjection.h"

namespace {
// Exact comparison, so case matters; OnPoi therefore passes a name through StoredName before
// comparing it with the stored ones.
bool SameText(const Tdes& aA, const Tdes& aB) {
    if (aA.Length() != aB.Length()) return false;
    for (int32_t i = 0; i < aA.Length(); ++i)
        if (aA.CharAt(i) != aB.CharAt(i)) return false;
    return true;
}
// A name as an entry keeps it: cut to the entry's room, the first letter
// upper-cased.
void StoredName(Tdes& aOut, const Tdes& aName) {
    aOut.Copy(aName, std::min(aName.ByteLength(), aOut.Capacity()));
    if (aOut.Length() > 0) UpperCaseAt(aOut, 0);
}
}  // namespace

void CRenderPoiCallback::Prepare(const TMapViewport* aViewport, const TMapViewOptions* aOptions, CPerspective* aTilted,
                                 CCanvas* aCanvas, const MPoiSets* aSets, bool aDeletedFilter) {
    iViewport = aViewport;
    iOptions = aOptions;
    iTilted = aTilted;
    iCanvas = aCanvas;
    iSets = aSets;
    iDeletedFilter = aDeletedFilter;
    // The sort anchor lasts until the next Prepare: StartCollection empties the sort list but
    // leaves the anchor category as it is.
    iSortAnchor = -1;
    iSortCount = 0;
}

// Only the borrowed pointers go. The entries and their boxes stay, so HitTest still answers
// afterwards, while DrawPoi finds no icon without the sets and returns false.
void CRenderPoiCallback::ReleaseContext() {
    iViewport = nullptr;
    iOptions = nullptr;
    iTilted = nullptr;
    iCanvas = nullptr;
    iSets = nullptr;
}

int32_t CRenderPoiCallback::SetArea(const TRect& aArea) {
    if (aArea == iArea) return 0;
    iArea = aArea;
    return 1;
}

// At least 1 and at most the size of the entry array, whatever the options say: 0 slots give 1,
// 100 give 40. Without options it is 20.
int32_t CRenderPoiCallback::Limit() const {
    const int32_t slots = iOptions ? iOptions->iLabelSlots : 20;
    return std::clamp(slots, 1, KMaxEntries);
}

bool CRenderPoiCallback::GridOn() const { return !iOptions || iOptions->iPoiGrid; }

void CRenderPoiCallback::StartCollection() {
    iCount = 0;
    std::fill(std::begin(iOccupied), std::end(iOccupied), 0);
    std::fill(std::begin(iReservedMask), std::end(iReservedMask), 0);
    iReserved = 0;
    // MakeRoom may coarsen the grid twice per collection, for instance from 16 x 16 cells to 8 x 8
    // and then 4 x 4.
    iHalvingsLeft = 2;
    iSortCount = 0;
    int32_t width = 480, height = 272;
    // In tilted only the rows between the projection's top and bottom show the map, so the grid is
    // shaped for that band; the floor of 1 keeps its height positive.
    if (iOptions && iOptions->iPerspective && iTilted) {
        width = iTilted->Width();
        height = std::max(iTilted->BottomRow() - iTilted->TopRow(), 1);
    } else if (iViewport) {
        width = iViewport->ScreenRect().right - iViewport->ScreenRect().left;
        height = iViewport->ScreenRect().bottom - iViewport->ScreenRect().top;
    }
    PoiGridSize(width, height, Limit(), iColumns, iRows);
    // Framed icons are switched off for each new collection, so SetFramedIcons has to be called
    // after this method to have an effect.
    iFramedIcons = false;
}

// The tested box includes its right and bottom edges, the area does not include its own. With an
// area from 100 to 200, a box ending at 100 is still read and one starting at 200 is skipped.
bool CRenderPoiCallback::SkipArea(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) {
    return aRight < iArea.left || aLeft >= iArea.right || aBottom < iArea.top || aTop >= iArea.bottom;
}

// Scales the offset within the area to a cell, in 64 bits because the product can exceed 32. With
// 16 columns and an area from 1000 to 2000, x = 1999 gives 16 * 999 / 1000 = 15. Division
// truncates towards zero, so a point just left of the area would also land in column 0; OnPoi
// rejects such points beforehand. An empty area has no cells.
bool CRenderPoiCallback::CellOf(const TPoint& aWorld, int32_t& aColumn, int32_t& aRow) const {
    const int64_t w = int64_t(iArea.right) - iArea.left, h = int64_t(iArea.bottom) - iArea.top;
    if (w <= 0 || h <= 0) return false;
    aColumn = int32_t(iColumns * (int64_t(aWorld.x) - iArea.left) / w);
    aRow = int32_t(iRows * (int64_t(aWorld.y) - iArea.top) / h);
    return aColumn >= 0 && aRow >= 0 && aColumn < iColumns && aRow < iRows;
}

bool CRenderPoiCallback::ToScreen(const TPoint& aWorld, TPoint& aScreen) const {
    if (!iViewport) return false;
    iViewport->WorldToScreen(aWorld, aScreen);
    if (iOptions && iOptions->iPerspective && iTilted) {
        // The plane window is tested before projecting, and the projected point is then tested
        // again against the visible rows, the bottom row included.
        if (!iTilted->PlaneWindow().Contains(aScreen)) return false;
        const TPoint plane = aScreen;
        iTilted->Project(aScreen, plane);
        return aScreen.x >= 0 && aScreen.x < iTilted->Width() && aScreen.y >= iTilted->TopRow() &&
               aScreen.y <= iTilted->BottomRow();
    }
    return iViewport->ScreenRect().Contains(aScreen) != 0;
}

// Closes the gap and keeps the order of the other entries. Indices above aIndex drop by one, so a
// loop that removes must look at the same index again.
void CRenderPoiCallback::Remove(int32_t aIndex) {
    for (int32_t i = aIndex; i + 1 < iCount; ++i) iEntries[i] = iEntries[i + 1];
    --iCount;
    // The sort list names entries by index.
    for (int32_t i = 0; i < iSortCount;) {
        if (iSort[i].iIndex == aIndex) {
            std::copy(iSort + i + 1, iSort + iSortCount, iSort + i);
            --iSortCount;
            continue;
        }
        if (iSort[i].iIndex > aIndex) --iSort[i].iIndex;
        ++i;
    }
}

// The first iReserved entries each hold a cell of their own. The scan extends that prefix until an
// entry falls into a cell already held, and that entry is removed: with cells 1, 2, 1 the third
// goes. If no two entries share a cell, the grid is halved, both masks are rebuilt and the search
// starts over, until the halvings run out.
bool CRenderPoiCallback::MakeRoom() {
    for (;;) {
        int32_t i = iReserved;
        for (; i < iCount; ++i) {
            int32_t column, row;
            if (!CellOf(iEntries[i].iRecord.iWorld, column, row) || Test(iReservedMask, column, row)) break;
            Set(iReservedMask, column, row);
            ++iReserved;
        }
        if (iReserved < Limit() && iReserved < iCount) break;
        // Every point holds a cell of its own: coarser cells, fewer points.
        if (iHalvingsLeft <= 0) return false;
        --iHalvingsLeft;
        iColumns = std::max(iColumns / 2, 1);
        iRows = std::max(iRows / 2, 1);
        std::fill(std::begin(iOccupied), std::end(iOccupied), 0);
        std::fill(std::begin(iReservedMask), std::end(iReservedMask), 0);
        iReserved = 0;
        // The occupied bits belong to the old cell size, so they are set again from the entries
        // kept.
        for (int32_t k = 0; k < iCount; ++k) {
            int32_t column, row;
            if (CellOf(iEntries[k].iRecord.iWorld, column, row)) Set(iOccupied, column, row);
        }
    }
    Remove(iReserved);
    return true;
}

int32_t CRenderPoiCallback::OnPoi(int32_t aCategory, int32_t aX, int32_t aY, const Tdes& aName, int32_t aValue,
                                  int32_t aSecondValue) {
    const TPoint world(aX, aY);
    if (aX < iArea.left || aX >= iArea.right || aY < iArea.top || aY >= iArea.bottom) return 1;
    // One point per name in categories of unique names; a negative value
    // makes the newer point win.
    if (iSets && iSets->UniqueNames(aCategory)) {
        // Names are kept with their first letter upper-cased.
        Tbuf<256> name;
        StoredName(name, aName);
        for (int32_t i = 0; i < iCount;) {
            if (iEntries[i].iRecord.iCategory == aCategory && SameText(iEntries[i].iRecord.iName, name)) {
                // The stored point wins unless the new value is negative. After a removal the next
                // entry has moved to index i, hence no increment.
                if (aValue >= 0) return 1;
                Remove(i);
                continue;
            }
            ++i;
        }
    }
    const int32_t limit = Limit();
    if (GridOn()) {
        int32_t column, row;
        // A reserved cell takes no further point. An occupied one does while the list is below the
        // limit; once it is full, only points in empty cells get through, which spreads the points
        // over the view.
        if (!CellOf(world, column, row) || Test(iReservedMask, column, row) ||
            (Test(iOccupied, column, row) && iCount >= limit))
            return 1;
        Set(iOccupied, column, row);
    }
    TPoint screen;
    if (!ToScreen(world, screen)) return 1;
    const bool tilted = iOptions && iOptions->iPerspective;
    // Full list in tilted without the grid: a new point must be nearer than the farthest listed
    // anchor point to replace it. In the driving view a point of another category ends the scan
    // instead.
    if (tilted && iCount >= limit && iSortAnchor >= 0 && !GridOn()) {
        if (iOptions->iDrivingView && aCategory != iSortAnchor) return 0;
        const TRect& rect = iViewport->ScreenRect();
        // Squared distance from the middle of the bottom edge, for a screen starting at 0. On 480
        // x 272 the point (300, 172) gives 60 * 60 + 100 * 100 = 13600. The viewport is set here,
        // since ToScreen fails without one.
        const int64_t dx = screen.x - rect.right / 2, dy = screen.y - rect.bottom;
        const int64_t distance = dx * dx + dy * dy;
        if (iSortCount == 0 || distance >= iSort[iSortCount - 1].iDistance) return 1;
        // Tested before the removal, so that a deleted point cannot push out a stored one.
        if (iDeletedFilter && iSets && iSets->IsDeleted(aCategory, world, aName)) return 1;
        // The farthest listed point makes way for this one.
        const int32_t farthest = iSort[iSortCount - 1].iIndex;
        Remove(farthest);
    }
    if (iDeletedFilter && iSets && iSets->IsDeleted(aCategory, world, aName)) return 1;
    if (iCount >= limit && GridOn() && !MakeRoom()) return 0;
    // Without the grid the limit alone does not block a further call after a 0, so this keeps the
    // write inside the array.
    if (iCount >= KMaxEntries) return 0;
    TEntry& entry = iEntries[iCount];
    entry.iScreen = screen;
    entry.iRecord.iWorld = world;
    entry.iRecord.iCategory = aCategory;
    StoredName(entry.iRecord.iName, aName);
    entry.iRecord.iValue = aValue;
    entry.iRecord.iSecondValue = aSecondValue;
    entry.iBox = TRect();
    const int32_t stored = iCount++;
    // Keeps the list ascending, so its last item is the one to replace. Equal distances go behind
    // the existing ones: a new 9 in 4, 9, 9, 16 lands at index 3.
    if (tilted && iSortAnchor >= 0 && aCategory == iSortAnchor && !GridOn()) {
        const TRect& rect = iViewport->ScreenRect();
        const int64_t dx = screen.x - rect.right / 2, dy = screen.y - rect.bottom;
        const TSortEntry sorted{dx * dx + dy * dy, stored};
        const int32_t at = int32_t(std::upper_bound(iSort, iSort + iSortCount, sorted,
                                                    [](const TSortEntry& a, const TSortEntry& b) {
                                                        return a.iDistance < b.iDistance;
                                                    }) -
                                   iSort);
        std::copy_backward(iSort + at, iSort + iSortCount, iSort + iSortCount + 1);
        iSort[at] = sorted;
        ++iSortCount;
    }
    if (iCount >= limit) {
        if (!GridOn()) {
            // A flat view stops at the limit. Tilted goes on, because a later point may be nearer
            // than those stored.
            if (!tilted) return 0;
            if (iSortAnchor < 0) {
                // The first time: this category becomes the sort anchor.
                iSortAnchor = aCategory;
                iSortCount = 0;
                for (int32_t i = 0; i < iCount; ++i) {
                    if (iEntries[i].iRecord.iCategory != aCategory) continue;
                    const TRect& rect = iViewport->ScreenRect();
                    const int64_t dx = iEntries[i].iScreen.x - rect.right / 2, dy = iEntries[i].iScreen.y - rect.bottom;
                    iSort[iSortCount++] = TSortEntry{dx * dx + dy * dy, i};
                }
                std::stable_sort(iSort, iSort + iSortCount, [this](const TSortEntry& a, const TSortEntry& b) {
                    if (a.iDistance != b.iDistance) return a.iDistance < b.iDistance;
                    const int32_t la = iSets ? iSets->DisplayLevel(iEntries[a.iIndex].iRecord.iCategory) : 0;
                    const int32_t lb = iSets ? iSets->DisplayLevel(iEntries[b.iIndex].iRecord.iCategory) : 0;
                    return la < lb;
                });
            }
        } else if (iReserved >= iCount) {
            return 0;
        }
    }
    return 1;
}

// aPoint is the bottom centre of the box. A small icon at (100, 100) gets the box from (89, 69) to
// (111, 100). aProjected tells that the point has already gone through the perspective, which must
// not be applied twice.
bool CRenderPoiCallback::DrawPoi(const TPoint& aPoint, const TPoiRecord& aRecord, TRect* aOut, bool aProjected) {
    const CSprite* icon = iSets ? iSets->Icon(aRecord.iCategory, aRecord.iSecondValue & 0xFF) : nullptr;
    if (!icon || !iCanvas) return false;
    const bool large = icon->Width() >= 24 && icon->Height() >= 24;
    const int32_t boxWidth = large ? 30 : 22, boxHeight = large ? 39 : 31;
    TPoint point = aPoint;
    if (iOptions && iOptions->iPerspective && iTilted && !aProjected) {
        if (!iTilted->PlaneWindow().Contains(point)) return false;
        const TPoint plane = point;
        iTilted->Project(point, plane);
        if (point.x < 0 || point.x >= iTilted->Width() || point.y < iTilted->TopRow() ||
            point.y > iTilted->BottomRow())
            return false;
    }
    const TPoint topLeft(point.x - boxWidth / 2, point.y - boxHeight);
    if (iFramedIcons && icon->Width() == 16 && icon->Height() == 16) {
        iCanvas->FillRect(TRect(topLeft.x + 2, topLeft.y + 2, topLeft.x + 22, topLeft.y + 22), KIndexBlack, KFlatFill);
        iCanvas->DrawSprite(topLeft, icon, 1);
    } else {
        int32_t side = large ? 29 : 22;
        if (iCanvas->Height() <= 176) --side;
        // The sets exist here: without them there would have been no icon above.
        const int32_t colour = iSets->Colour(aRecord.iCategory);
        TRect square(topLeft.x, topLeft.y, topLeft.x + side, topLeft.y + side);
        TRect inner = square;
        inner.Shrink(2, 2);
        const TRect clip = iCanvas->Clip();
        // The icon goes into its frame only where the frame lies inside the
        // clip; a frame cut off by the clip (a point at the horizon of the
        // 3D view, whose box reaches into the sky) would stay an empty
        // coloured box, so such a point is not drawn at all.
        if (inner.left < clip.left || inner.top < clip.top || inner.right > clip.right || inner.bottom > clip.bottom)
            return false;
        iCanvas->FillRect(square, colour >= 0 ? colour : KIndexBlack, KFlatFill);
        iCanvas->FillRect(inner, KIndexBlack, KFlatFill);
        inner.Shrink(1, 1);
        const bool natural = (icon->Width() == 16 && icon->Height() == 16) || (icon->Width() == 24 && icon->Height() == 24);
        if (natural) iCanvas->DrawSprite(TPoint(inner.left, inner.top), icon, 0);
        else iCanvas->DrawSpriteStretched(inner, icon, 0, 1);
    }
    // Written only when the point is drawn; after the early returns the caller's rectangle keeps
    // what it held.
    if (aOut) *aOut = TRect(topLeft.x, topLeft.y, topLeft.x + boxWidth, topLeft.y + boxHeight);
    if (iPin) iCanvas->DrawSprite(TPoint(point.x - 5, point.y - 12), iPin, 1);
    return true;
}

void CRenderPoiCallback::DrawCollected() {
    if (iOptions && iOptions->iPerspective) {
        // Far points first: by screen row, then by the category's level.
        int32_t order[KMaxEntries];
        for (int32_t i = 0; i < iCount; ++i) order[i] = i;
        std::stable_sort(order, order + iCount, [this](int32_t a, int32_t b) {
            if (iEntries[a].iScreen.y != iEntries[b].iScreen.y) return iEntries[a].iScreen.y < iEntries[b].iScreen.y;
            const int32_t la = iSets ? iSets->DisplayLevel(iEntries[a].iRecord.iCategory) : 0;
            const int32_t lb = iSets ? iSets->DisplayLevel(iEntries[b].iRecord.iCategory) : 0;
            return la < lb;
        });
        for (int32_t i = 0; i < iCount; ++i) {
            TEntry& entry = iEntries[order[i]];
            DrawPoi(entry.iScreen, entry.iRecord, &entry.iBox, true);
        }
        return;
    }
    // The flat view computes screen points afresh from the world positions; an entry with a
    // negative category keeps the one it has.
    for (int32_t i = 0; i < iCount; ++i)
        if (iEntries[i].iRecord.iCategory >= 0 && iViewport)
            iViewport->WorldToScreen(iEntries[i].iRecord.iWorld, iEntries[i].iScreen);
    // This reorders the entries themselves, so an index obtained earlier may name another point
    // afterwards.
    if (iCount > 2)
        std::stable_sort(iEntries + 1, iEntries + iCount, [](const TEntry& a, const TEntry& b) {
            return a.iScreen.x != b.iScreen.x ? a.iScreen.x < b.iScreen.x : a.iScreen.y < b.iScreen.y;
        });
    // Entry 0 last: the point nearest the scan's start stays on top.
    for (int32_t i = iCount - 1; i >= 0; --i) DrawPoi(iEntries[i].iScreen, iEntries[i].iRecord, &iEntries[i].iBox, true);
}

// The lowest index wins. In the flat view, which draws from the last entry down to the first, that
// is the box on top where several overlap.
int32_t CRenderPoiCallback::HitTest(const TPoint& aPoint, bool aGrow, bool aSkipName, const Tdes& aName) const {
    for (int32_t i = 0; i < iCount; ++i) {
        TRect box = iEntries[i].iBox;
        if (aGrow) ++box.bottom;
        if (!box.Contains(aPoint)) continue;
        if (aSkipName && SameText(iEntries[i].iRecord.iName, aName)) continue;
        return i;
    }
    return -1;
}

// Does not change the count; SetCount does that separately. The screen point and box are cleared
// because they belonged to the previous record.
void CRenderPoiCallback::SetEntry(int32_t aIndex, const TPoiRecord& aRecord) {
    if (aIndex < 0 || aIndex >= KMaxEntries) return;
    iEntries[aIndex].iRecord.iWorld = aRecord.iWorld;
    iEntries[aIndex].iRecord.iCategory = aRecord.iCategory;
    iEntries[aIndex].iRecord.iName.Copy(aRecord.iName);
    iEntries[aIndex].iRecord.iValue = aRecord.iValue;
    iEntries[aIndex].iRecord.iSecondValue = aRecord.iSecondValue;
    iEntries[aIndex].iScreen = TPoint();
    iEntries[aIndex].iBox = TRect();
}

void CRenderPoiCallback::ResetToOne() {
    iCount = 1;
    // The negative category keeps DrawCollected from recomputing this entry's screen point in the
    // flat view.
    iEntries[0].iRecord.iCategory = -1;
    iEntries[0].iRecord.iName.SetLength(0);
    iEntries[0].iScreen = TPoint();
    iEntries[0].iBox = TRect();
}

namespace {
constexpr int32_t KWholeWorld = 999999999;

bool Covers(const TRect& aOuter, const TRect& aInner) {
    return aInner.left >= aOuter.left && aInner.top >= aOuter.top && aInner.right <= aOuter.right &&
           aInner.bottom <= aOuter.bottom;
}
}  // namespace

// aStart and aEnd arrive as the range to read and are narrowed if the remembered area covers the
// current one. Otherwise the incoming range is stored as valid for the whole world, until
// OnSetArea finds a smaller area that fits.
void CRenderPoiCallback::OnSetBegin(TPoiSetMemory* aSet, int32_t& aStart, int32_t& aEnd) {
    if (!aSet) return;
    if (Covers(aSet->iArea, iArea)) {
        aStart = aSet->iStart;
        aEnd = aSet->iEnd;
        return;
    }
    aSet->iArea = TRect(-KWholeWorld, -KWholeWorld, KWholeWorld, KWholeWorld);
    aSet->iStart = aStart;
    aSet->iEnd = aEnd;
}

// Returns 1 only when the range was stored; an area that covers just part of the current one would
// lose points, so it is refused.
int32_t CRenderPoiCallback::OnSetArea(TPoiSetMemory* aSet, const TRect& aArea, int32_t aRecord, int32_t aPosition) {
    if (!aSet || !Covers(aArea, iArea)) return 0;
    aSet->iArea = aArea;
    aSet->iStart = aRecord;
    aSet->iEnd = aPosition;
    return 1;
}
