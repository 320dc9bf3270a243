/*
 * Screen-space figures are built once per view, then drawn for each frame with only the arrow
 * phases and the icon order changing. A rebuild walks the incidents, appending line fragments to
 * one shared list that each flow line addresses by first index and count, and linking nearby icons
 * into rings of indexes; road-condition areas follow. The first draw after a rebuild fixes the
 * line sizes and shifts the lines sideways, exactly once. Lines are therefore in unshifted
 * positions between a rebuild and that draw, and scale-dependent sizes stay as they were at that
 * draw.
 */
#include "render/traffic/TrafficAnimation.h"

#include <algorithm>
#include <cstdlib>

#include "DataCore/Database/views/TrafficMap.h"
#include "foundation/geometry/FixedMath.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/MapViewOptions.h"
#include "traffic/location/PathManagers.h"
#include "traffic/roadconditions/RoadConditions.h"
#include "traffic/store/TrafficManager.h"
#include "view/MapViewport.h"
#include "view/TiltedProjection.h"

namespace {

// The unit of a direction vector, 1 << 15. The shifts by 15 and the rounding term 16384 further
// down depend on this value.
constexpr int32_t KUnit = 32768;
constexpr int32_t KMaxShapePoints = 512;
constexpr int32_t KIncidentScaleLimit = 2048;
// Compared inclusively, unlike the incident limit above it, so icons are still grouped at 1999 and
// no longer at 2000.
constexpr int32_t KGroupingScaleLimit = 1999;
constexpr int32_t KShapeScaleLimit = 512;
// Trimmed from each side of the view before condition blocks are laid out; it equals half an icon
// square.
constexpr int32_t KAreaViewInset = 12;

// The rounded integer square root.
int32_t RoundedRoot(int64_t aValue) {
    // From the floor root r, the value rounds up when it exceeds r * r + r, the integer form of (r
    // + 0.5) squared. 6 leaves a remainder of 2 with r = 2 and stays 2; 7 leaves 3 and becomes 3.
    // Zero and negative input give 0.
    if (aValue <= 0) return 0;
    int64_t r = ISqrt64(aValue);
    if (aValue - r * r > r) ++r;
    return int32_t(r);
}

int32_t Distance(const TPoint& aA, const TPoint& aB) {
    // Widened before subtracting and squaring: a difference of 50,000 pixels already squares to
    // 2.5 billion, beyond 32 bits.
    const int64_t dx = int64_t(aB.x) - aA.x, dy = int64_t(aB.y) - aA.y;
    return RoundedRoot(dx * dx + dy * dy);
}

// Start aFrom, direction towards aTo (scaled to 32,768), length.
CTrafficAnimationFragment MakeFragment(const TPoint& aFrom, const TPoint& aTo) {
    CTrafficAnimationFragment f;
    f.iStartX = aFrom.x;
    f.iStartY = aFrom.y;
    const int64_t dx = int64_t(aTo.x) - aFrom.x, dy = int64_t(aTo.y) - aFrom.y;
    const int32_t length = RoundedRoot(dx * dx + dy * dy);
    f.iLength = length;
    // Two equal points have no direction, so one along x is chosen to avoid dividing by zero.
    // Otherwise (0, 0) to (3, 4) gives length 5 and direction (19660, 26214).
    if (length == 0) {
        f.iDirX = KUnit;
        f.iDirY = 0;
    } else {
        f.iDirX = int32_t(dx * KUnit / length);
        f.iDirY = int32_t(dy * KUnit / length);
    }
    return f;
}

// aDistance pixels across the direction: to the right of it for side 1.
TPoint Across(const TPoint& aPoint, int32_t aDirX, int32_t aDirY, int32_t aSide, int32_t aDistance) {
    // With y counted downwards, direction (32768, 0), side 1 and distance 5 move a point by (0,
    // -5), up the screen. Flow lines are stored from the stretch's end back to its start, so this
    // is the right-hand side of a driver travelling the other way.
    const int64_t ax = aSide ? aDirY : -aDirY, ay = aSide ? -aDirX : aDirX;
    return TPoint(aPoint.x + int32_t((ax * aDistance + 16384) >> 15), aPoint.y + int32_t((ay * aDistance + 16384) >> 15));
}

TRect ScreenRect(const TMapViewport& aViewport, const TRect& aWorld) {
    TRect r;
    aViewport.WorldRectToScreen(r, aWorld);
    // The conversion may leave opposite edges swapped; the emptiness and overlap tests that
    // callers make need them in order.
    r.Normalize();
    return r;
}

// The view: the screen rectangle grown by the pan offset on each axis.
TRect ViewRect(const TMapViewport& aViewport) {
    TRect view = aViewport.ScreenRect();
    // The pan offset can have either sign, and a negative growth would shrink the view.
    view.Grow(std::abs(aViewport.PanOffset().x), std::abs(aViewport.PanOffset().y));
    return view;
}

int64_t AreaOf(const TRect& aRect) { return int64_t(aRect.right - aRect.left) * (aRect.bottom - aRect.top); }

}  // namespace

// ---- the shared rules ---------------------------------------------------------------------------

uint32_t TrafficSeverityColour(int32_t aClass) {
    switch (aClass) {
        case 1: return 0xF8E300;
        case 2: return 0xFF8A00;
        case 3: return 0xE90000;
        default: return 0x8A8A8A;
    }
}

uint32_t TrafficSeverityPaleColour(int32_t aClass) {
    switch (aClass) {
        case 1: return 0xF8F4CC;
        case 2: return 0xFFCD91;
        case 3: return 0xFFA3A3;
        default: return 0xE6E6E6;
    }
}

int32_t IsIncidentShownAtScale(int32_t aIcon, int32_t aScale, int32_t aStrict) {
    if (aIcon == 6) return 1;
    if (aIcon == 8 || aIcon == 11 || aStrict) return aScale < 200 ? 1 : 0;
    return aScale < 2000 ? 1 : 0;
}

int32_t RoadConditionIconIndex(int32_t aType) {
    static const int32_t KIndex[6] = {0, 4, 3, 5, 1, 2};
    // A type outside 0 to 5 falls back to image 0, the same as type 0. Type 3, for example, gives
    // image 5.
    return aType >= 0 && aType <= 5 ? KIndex[aType] : 0;
}

// ---- the manager --------------------------------------------------------------------------------

CTrafficAnimationManager::CTrafficAnimationManager() {
    iAnimations.reserve(50);
    iFragments.reserve(250);
    iIcons.reserve(50);
    iHeads.reserve(16);
    iAreas.reserve(50);
    // Sized rather than reserved, because road shapes are written straight through its data
    // pointer. It must keep this size, and Clear leaves it alone.
    iShape.resize(KMaxShapePoints);
}

// The strict flag is reset here, so a value set before a rebuild does not survive it. Phases,
// ticks and the draw count are kept, which lets the arrows continue from their position when the
// view is rebuilt.
void CTrafficAnimationManager::Clear() {
    iAnimations.clear();
    iFragments.clear();
    iIcons.clear();
    iHeads.clear();
    iAreas.clear();
    iOpen = 0;
    iSetUp = 0;
    iSingleIncident = 0;
    iStrictScale = 0;
}

void CTrafficAnimationManager::RebuildTrafficAnimations(MTrafficMap& aMap, const TTrafficImageSource& aImages,
                                                        CTrafficManager* aTraffic,
                                                        const CRoadConditionsManager* aConditions,
                                                        const TMapViewport& aViewport, const CPalette& aPalette,
                                                        uint32_t aSelected) {
    Clear();
    // Without a receiving traffic manager no incident is visited, but condition areas can still be
    // built.
    const int32_t n = aTraffic && aTraffic->IsReceiving() ? aTraffic->IncidentCount() : 0;
    // Two scales are in use: the detail-level one decides on flow lines, road shapes and grouping,
    // the raw one decides how large an icon's margin is.
    const int32_t scale = ScaleByDetailLevel(aViewport);
    const int32_t raw = aViewport.ScaleY();
    // Must be settled before the first AddIcon call. The larger side of the first incident's image
    // serves for every icon; zero, left when the scale is too high or no image exists, turns
    // grouping off.
    iGroupingDistance = 0;
    if (n >= 1 && scale <= KGroupingScaleLimit) {
        if (const CTrafficIncident* first = aTraffic->IncidentAt(0)) {
            const CSprite* image = aImages ? aImages(KTrafficIconSet, aTraffic->IncidentIcon(*first)) : nullptr;
            if (image) iGroupingDistance = std::max(image->Width(), image->Height());
        }
    }
    const TRect view = iHasView ? iView : ViewRect(aViewport);
    const uint32_t selected = aSelected & KIncidentIdMask;
    // The selected incident's line is held back until the loop ends, so that it is appended after
    // the others and drawn over them, unless its class sends it to the front of the list.
    const CTrafficIncident* remembered = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        const CTrafficIncident* incident = aTraffic->IncidentAt(i);
        if (!incident) continue;
        const int32_t isSelected = selected != 0 && incident->ExportedId() == selected ? 1 : 0;
        // Selection lifts the scale limit for the flow line, but the incident must still touch the
        // view.
        if (scale < KIncidentScaleLimit || isSelected) {
            const TRect bounds = ScreenRect(aViewport, incident->iBounds);
            if (!bounds.IsEmpty() && bounds.Intersects(view)) {
                if (isSelected) {
                    remembered = incident;
                } else {
                    const int32_t cls = aTraffic->IncidentSeverityClass(*incident);
                    BuildAnimation(aMap, *incident, aViewport, view, scale,
                                   aPalette.NearestColourRgb(TrafficSeverityColour(cls)), cls, 0);
                }
            }
        }
        // Called even when no line was built: the icon has its own view test, and its anchor can
        // be visible when the scale rules out the line.
        AddIcon(incident->iAnchor, aTraffic->IncidentIcon(*incident), isSelected, raw, aViewport, view, aImages);
    }
    if (remembered) {
        const int32_t cls = aTraffic->IncidentSeverityClass(*remembered);
        BuildAnimation(aMap, *remembered, aViewport, view, scale,
                       aPalette.NearestColourRgb(TrafficSeverityColour(cls)), cls, 1);
    }
    if (aConditions) BuildRoadConditionAreas(*aConditions, aViewport);
    // Set by the identifier alone, even if no incident matched it. Drawing then reduces unselected
    // icons to small markers.
    iSingleIncident = selected != 0 ? 1 : 0;
}

// Fragments of one flow line must lie next to each other in the shared list, which holds because
// only one line is open at a time.
void CTrafficAnimationManager::AddFragment(const TPoint& aFrom, const TPoint& aTo) {
    iFragments.push_back(MakeFragment(aFrom, aTo));
    ++iCurrent.iFragmentCount;
}

// The open line is copied into the list, so its side and colour must be set before this call.
// Inserting at the front is harmless to the other lines, since their indexes refer to fragments
// and not to this list.
void CTrafficAnimationManager::CloseAnimation(const TPoint& aEnd) {
    iCurrent.iEnd = aEnd;
    iOpen = 0;
    // Closures and free-flowing stretches go first, beneath the others.
    if (iCurrent.iClass == 4 || iCurrent.iClass == 5) iAnimations.insert(iAnimations.begin(), iCurrent);
    else iAnimations.push_back(iCurrent);
}

// Walks the incident's nodes backwards and opens a flow line at the first segment near the view,
// closing it at the first one outside. An incident that leaves the view and returns yields several
// lines.
void CTrafficAnimationManager::BuildAnimation(MTrafficMap& aMap, const CTrafficIncident& aIncident,
                                              const TMapViewport& aViewport, const TRect& aView, int32_t aScale,
                                              int32_t aColour, int32_t aClass, int32_t aSelected) {
    const int32_t n = aIncident.iNodeCount;
    if (n < 2 || !aIncident.iNodes) return;
    MRoadGraph& graph = aMap.Graph();
    TNodeRec last;
    // The driving side is taken at the last node, or at the incident's end point when that node
    // cannot be read.
    const int32_t left = graph.ReadNode(aIncident.iNodes[n - 1], &last)
                             ? graph.IsLeftHandTraffic(TPoint(last.iX, last.iY))
                             : graph.IsLeftHandTraffic(aIncident.iEndPoint);
    const int32_t side = left ? 0 : 1;
    // The points from the stretch's end back to its start, with the index
    // of the incident node each stands for.
    auto pointAt = [&](int32_t aK, TPoint& aOut) {
        TPoint world;
        // The two outermost positions use the incident's exact points, which need not coincide
        // with nodes. With 4 nodes, 0 is the end point, 1 is node 2, 2 is node 1 and 3 is the
        // start point.
        if (aK == 0) {
            world = aIncident.iEndPoint;
        } else if (aK == n - 1) {
            world = aIncident.iStartPoint;
        } else {
            TNodeRec node;
            if (!graph.ReadNode(aIncident.iNodes[n - 1 - aK], &node)) return false;
            world = TPoint(node.iX, node.iY);
        }
        aViewport.WorldToScreen(world, aOut);
        return true;
    };
    iOpen = 0;
    TPoint p;
    if (!pointAt(0, p)) return;
    int32_t pNode = n - 1;
    for (int32_t k = 1; k < n; ++k) {
        TPoint q;
        // An unreadable node is passed over while p stays, so the next segment bridges the gap
        // with a straight line.
        if (!pointAt(k, q)) continue;
        const int32_t qNode = n - 1 - k;
        // p also stays when the step is too short, so small steps add up until they span at least
        // 5 pixels.
        if (Distance(p, q) < KMinPointGap) continue;
        TRect box(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y));
        // The box covers only the straight connection; the margin leaves room for a road that
        // bends outside it and for line ends beyond the view's edge.
        box.Grow(KSegmentMargin, KSegmentMargin);
        if (box.Intersects(aView)) {
            if (!iOpen) {
                iOpen = 1;
                iCurrent = CTrafficAnimation();
                iCurrent.iFirstFragment = int32_t(iFragments.size());
                iCurrent.iColour = aColour;
                iCurrent.iClass = aClass;
                iCurrent.iSelected = aSelected;
                iCurrent.iSide = 1;
            }
            int32_t count = 0;
            TNodeRec a, b;
            // A shape exists between neighbouring nodes only, so it is not asked for after a node
            // was skipped. The nodes are passed in walking order, from p towards q.
            if (aScale <= KShapeScaleLimit && qNode == pNode - 1 && graph.ReadNode(aIncident.iNodes[pNode], &a) &&
                graph.ReadNode(aIncident.iNodes[qNode], &b)) {
                count = aMap.Routes().ReadShape(a, b, iShape.data(), KMaxShapePoints);
            }
            if (count <= 0) {
                AddFragment(p, q);
            } else {
                int32_t first = 0, lastIndex = count - 1;
                // Narrows the shape to the part the incident covers. It needs world coordinates,
                // so it must run before the next loop overwrites the points with screen
                // coordinates in place.
                IncidentShapeRange(aMap, aIncident, iShape.data(), count, pNode, qNode, first, lastIndex);
                for (int32_t s = first; s <= lastIndex; ++s) aViewport.WorldToScreen(iShape[size_t(s)], iShape[size_t(s)]);
                while (first <= lastIndex && Distance(iShape[size_t(first)], p) < KMinPointGap) ++first;
                while (lastIndex >= first && Distance(iShape[size_t(lastIndex)], q) < KMinPointGap) --lastIndex;
                // Shape points closer than 5 pixels to p or q have been trimmed from both ends. If
                // none remain, the result is the single fragment from p to q.
                TPoint from = p;
                for (int32_t s = first; s <= lastIndex; ++s) {
                    const TPoint& point = iShape[size_t(s)];
                    // The first point was already measured against p by the trimming; later ones
                    // are thinned against the last point kept.
                    if (s != first && Distance(point, from) < KMinPointGap) continue;
                    AddFragment(from, point);
                    from = point;
                }
                // Always ends exactly on q, so that the next segment's first fragment joins
                // without a gap.
                AddFragment(from, q);
            }
        } else if (iOpen) {
            // The real side replaces the provisional one just before the line is copied; p is
            // where its last fragment ended.
            iCurrent.iSide = side;
            CloseAnimation(p);
        }
        // Advances for segments outside the view too, so a line that re-enters starts at the right
        // place.
        p = q;
        pNode = qNode;
    }
    if (iOpen) {
        iCurrent.iSide = side;
        CloseAnimation(p);
    }
}

void CTrafficAnimationManager::AddIcon(const TPoint& aAnchor, int32_t aIcon, int32_t aSelected, int32_t aRawScale,
                                       const TMapViewport& aViewport, const TRect& aView,
                                       const TTrafficImageSource& aImages) {
    TPoint anchor;
    aViewport.WorldToScreen(aAnchor, anchor);
    const CSprite* image = aImages ? aImages(KTrafficIconSet, aIcon) : nullptr;
    // Without an image the icon is treated as a 24-pixel square for its margin and offset.
    const TPoint size = image ? image->Size() : TPoint(KIconSquare, KIconSquare);
    TPoint margin(2, 2);
    // An icon drawn as an image must fit in the view entirely, hence half its size as margin; a
    // marker needs only 2 pixels. The strict flag is not considered here.
    if (aSelected || IsIncidentShownAtScale(aIcon, aRawScale, 0)) margin = TPoint(size.x / 2, size.y / 2);
    TRect inner = aView;
    inner.Shrink(margin.x, margin.y);
    if (!inner.Contains(anchor)) return;
    CTrafficAnimationIcon icon;
    icon.iAnchor = anchor;
    icon.iOffset = TPoint(-size.x / 2, -size.y / 2);
    // The inverse makes an index negative, which marks icon 0 as selected too: 0 becomes -1 and 5
    // becomes -6.
    icon.iIcon = aSelected ? ~aIcon : aIcon;
    const int32_t index = int32_t(iIcons.size());
    // A new icon is a ring of one, pointing at itself. Walks over a group rely on each ring
    // leading back to its head.
    icon.iNext = index;
    iIcons.push_back(icon);
    int32_t joined = -1;
    if (iGroupingDistance > 0) {
        for (size_t h = 0; h < iHeads.size();) {
            const int32_t head = iHeads[h];
            bool near = false;
            int32_t member = head;
            do {
                // Any member can attract the newcomer, so groups grow as chains. With a distance
                // of 30, icons at x = 0, 25 and 50 form one group although the outer two are 50
                // apart.
                near = Distance(iIcons[size_t(member)].iAnchor, anchor) < iGroupingDistance;
                member = iIcons[size_t(member)].iNext;
            } while (!near && member != head);
            if (!near) {
                ++h;
                continue;
            }
            if (joined < 0) {
                // Into the first group's ring, right after its head.
                iIcons[size_t(index)].iNext = iIcons[size_t(head)].iNext;
                iIcons[size_t(head)].iNext = index;
                joined = head;
                ++h;
            } else {
                // A further group: its ring is spliced into the same ring and
                // it stops being a head of its own.
                std::swap(iIcons[size_t(head)].iNext, iIcons[size_t(index)].iNext);
                // Swapping one link in each of two separate rings merges them: 1-2-1 and 0-4-0
                // with new icon 4 become 1-0-4-2-1. The position h is not advanced, because the
                // next head slides into the erased place.
                iHeads.erase(iHeads.begin() + int64_t(h));
            }
        }
    }
    if (joined < 0) iHeads.push_back(index);
}

// Lays square blocks over the view and lets the grid cells beneath each one vote for the condition
// it shows.
void CTrafficAnimationManager::BuildRoadConditionAreas(const CRoadConditionsManager& aConditions,
                                                       const TMapViewport& aViewport) {
    const TRoadConditionGrid* grid = aConditions.Grid();
    if (aConditions.Alerts().empty() || !grid || grid->iCells.empty()) return;
    const TRoadConditionGrid& aGrid = *grid;
    const TRect world = aGrid.WorldRect();
    if (world.IsEmpty() && world.left == world.right) return;
    const TRect g = ScreenRect(aViewport, world);
    TRect view = ViewRect(aViewport);
    view.Shrink(KAreaViewInset, KAreaViewInset);
    if (g.IsEmpty() || !g.Intersects(view)) return;
    TRect v = g;
    v.Intersect(view);
    const int32_t raw = aViewport.ScaleY();
    // Blocks shrink from 216 to 48 pixels as the scale value rises.
    const int32_t block = raw < 16 ? 216 : raw < 64 ? 168 : raw < 256 ? 120 : raw < 1024 ? 72 : 48;
    const int32_t viewW = view.right - view.left, viewH = view.bottom - view.top;
    // Blocks start at the grid's own edge when its visible part spans less than half the view,
    // otherwise at the view's edge. In a view from 0 to 800, a grid visible from 100 to 400 starts
    // at 100, one from 100 to 600 at 0. The rows follow the same rule.
    const int32_t x0 = (v.right - v.left) * 2 < viewW ? v.left : view.left;
    const int32_t x1 = (v.right - v.left) * 2 < viewW ? v.right : view.right;
    const int32_t y0 = (v.bottom - v.top) * 2 < viewH ? v.top : view.top;
    const int32_t y1 = (v.bottom - v.top) * 2 < viewH ? v.bottom : view.bottom;
    // Columns run east along the second count and rows south along the
    // first, as the alerts place their cells.
    const int32_t columns = aGrid.iSecondCount, rows = aGrid.iFirstCount;
    // At least 1, since both are divisors below.
    const int32_t gw = std::max(1, g.right - g.left), gh = std::max(1, g.bottom - g.top);
    for (int32_t x = x0; x < x1; x += block) {
        for (int32_t y = y0; y < y1; y += block) {
            const TRect b(x, y, x + block, y + block);
            TRect inside = b;
            inside.Intersect(v);
            // On both axes at least half the block's side must lie on the visible grid: 36 pixels
            // for a block of 72.
            if (inside.IsEmpty() || (inside.right - inside.left) * 2 < block || (inside.bottom - inside.top) * 2 < block)
                continue;
            // The start rounds down and the end rounds up, so partly covered cells count. With 10
            // columns over 300 pixels, a block from 72 to 144 takes columns 2 to 4. Edges beyond
            // the grid are clamped to its first or last cell.
            const int32_t c0 = b.left < g.left ? 0 : int32_t(int64_t(b.left - g.left) * columns / gw);
            const int32_t c1 = b.right > g.right ? columns : std::min<int32_t>(columns, int32_t((int64_t(b.right - g.left) * columns + gw - 1) / gw));
            const int32_t r0 = b.top < g.top ? 0 : int32_t(int64_t(b.top - g.top) * rows / gh);
            const int32_t r1 = b.bottom > g.bottom ? rows : std::min<int32_t>(rows, int32_t((int64_t(b.bottom - g.top) * rows + gh - 1) / gh));
            int32_t counts[6] = {};
            for (int32_t c = c0; c < c1; ++c) {
                for (int32_t r = r0; r < r1; ++r) {
                    const size_t at = size_t(r) * size_t(columns) + size_t(c);
                    // A cell beyond the stored array counts as having no condition.
                    const uint8_t cell = at < aGrid.iCells.size() ? aGrid.iCells[at] : 0;
                    if ((cell & 0x1F) == 0) ++counts[0];
                    // Condition t is bit t - 1, and a cell can vote more than once: 0x05 counts
                    // for types 1 and 3. The counts can therefore add up to more than the number
                    // of cells.
                    for (int32_t t = 1; t <= 5; ++t)
                        if (cell & (1 << (t - 1))) ++counts[t];
                }
            }
            // Type 0, no condition, leads at first. A type must have strictly more cells to take
            // over, so the lower number wins a tie.
            int32_t leader = 0, runner = -1;
            for (int32_t t = 1; t <= 5; ++t) {
                if (counts[t] > counts[leader]) {
                    runner = leader;
                    leader = t;
                } else if (counts[t] > 0 && (runner < 0 || counts[t] > counts[runner])) {
                    runner = t;
                }
            }
            // Where cells without a condition lead, the strongest condition still shows if it
            // reaches a third of the block's cells: of 20 cells, 6 are enough and 5 are not.
            if (leader == 0 && runner > 0 && counts[runner] < (c1 - c0) * (r1 - r0) / 3) runner = -1;
            const int32_t type = leader != 0 ? leader : runner;
            if (type <= 0) continue;
            CRCAnimationArea area;
            area.iVisible = inside;
            area.iBlock = b;
            // Centred on the visible part, not on the whole block, so the icon moves inwards at
            // the grid's edge.
            const TPoint centre = inside.Center();
            area.iIconSquare = TRect(centre.x - KIconSquare / 2, centre.y - KIconSquare / 2, centre.x + KIconSquare / 2,
                                     centre.y + KIconSquare / 2);
            area.iIcon = RoadConditionIconIndex(type);
            // A linear congruential step whose unsigned overflow is intended. The higher bits are
            // taken because the low ones repeat quickly, giving 0 to 32767.
            iRandom = iRandom * 1103515245u + 12345u;
            area.iRandom = int32_t((iRandom >> 16) & 0x7FFF);
            bool dropped = false;
            for (const CRCAnimationArea& other : iAreas) {
                // Blocks of one build share a size, so an icon that overlaps an earlier one is
                // dropped and the first placed stays.
                if (area.iIconSquare.Intersects(other.iIconSquare) && AreaOf(area.iBlock) <= 2 * AreaOf(other.iBlock)) {
                    dropped = true;
                    break;
                }
            }
            if (!dropped) iAreas.push_back(area);
        }
    }
}

// ---- drawing ------------------------------------------------------------------------------------

void CTrafficAnimationManager::OffsetAnimation(CTrafficAnimation& aAnimation, int32_t aDistance) {
    if (aAnimation.iFragmentCount <= 0) return;
    CTrafficAnimationFragment* f = &iFragments[size_t(aAnimation.iFirstFragment)];
    const int32_t count = aAnimation.iFragmentCount;
    const CTrafficAnimationFragment& lastFragment = f[count - 1];
    // The end moves first, while the last fragment still has its original direction.
    aAnimation.iEnd = Across(aAnimation.iEnd, lastFragment.iDirX, lastFragment.iDirY, aAnimation.iSide, aDistance);
    for (int32_t i = 0; i < count; ++i) {
        const TPoint moved =
            Across(TPoint(f[i].iStartX, f[i].iStartY), f[i].iDirX, f[i].iDirY, aAnimation.iSide, aDistance);
        f[i].iStartX = moved.x;
        f[i].iStartY = moved.y;
    }
    // A separate pass, because each fragment needs its successor's moved start. Directions and
    // lengths are recomputed here, so the line stays connected at bends.
    for (int32_t i = 0; i < count; ++i) {
        const TPoint next = i + 1 < count ? TPoint(f[i + 1].iStartX, f[i + 1].iStartY) : aAnimation.iEnd;
        f[i] = MakeFragment(TPoint(f[i].iStartX, f[i].iStartY), next);
    }
}

// Runs at the first draw after a rebuild; running it twice on the same figures would shift the
// lines twice.
void CTrafficAnimationManager::SetUp(int32_t aScale, CCanvas& aCanvas) {
    if (aScale > 256) {
        iSpacingA = 7, iSpacingB = 7, iLineWidth = 5, iWingP = 1, iWingQ = 2, iArrowPen = 2;
    } else if (aScale > 16 || iCompact) {
        iSpacingA = 9, iSpacingB = 8, iLineWidth = 7, iWingP = 1, iWingQ = 3, iArrowPen = 3;
    } else {
        iSpacingA = 13, iSpacingB = 10, iLineWidth = 10, iWingP = 2, iWingQ = 4, iArrowPen = 5;
    }
    const CPalette* palette = aCanvas.Palette();
    iBlack = palette ? palette->NearestColourRgb(0x000000) : 0;
    iWhite = palette ? palette->NearestColourRgb(0xFFFFFF) : 255;
    iRed = palette ? palette->NearestColourRgb(0xFF0000) : 0;
    const int32_t d = aScale > 512 ? 2 : aScale > 256 ? 3 : aScale > 128 ? 4 : 5;
    // Icons at the start of a line move sideways with it.
    for (const CTrafficAnimation& animation : iAnimations) {
        if (animation.iFragmentCount <= 0) continue;
        const CTrafficAnimationFragment& last = iFragments[size_t(animation.iFirstFragment + animation.iFragmentCount - 1)];
        for (int32_t head : iHeads) {
            CTrafficAnimationIcon& icon = iIcons[size_t(head)];
            // Must precede the shifting below: the match compares with the unshifted end and uses
            // the original direction. Only the current head of a group is moved.
            if (icon.iAnchor == animation.iEnd)
                icon.iAnchor = Across(icon.iAnchor, last.iDirX, last.iDirY, animation.iSide, d);
        }
    }
    for (CTrafficAnimation& animation : iAnimations) OffsetAnimation(animation, d);
    iSetUp = 1;
    iAnchor = TPoint(0, 0);
}

void CTrafficAnimationManager::DrawAnimation(CTrafficAnimation& aAnimation, CRasterContext& aRaster) {
    const int32_t count = aAnimation.iFragmentCount;
    if (count <= 0) return;
    const CTrafficAnimationFragment* f = &iFragments[size_t(aAnimation.iFirstFragment)];
    auto pointAt = [&](int32_t aIndex) {
        return Plane(aIndex < count ? TPoint(f[aIndex].iStartX, f[aIndex].iStartY) : aAnimation.iEnd);
    };
    aRaster.SetThickLineMode(0);
    aRaster.SetPenStyle(0);
    // Two pixels wider than the fill, leaving a black edge of one pixel on each side. The whole
    // casing is drawn before the fill, or a later piece's casing would cut across the fill at the
    // joints.
    aRaster.SetPenWidth(iLineWidth + 2);
    aRaster.SetColour(iBlack);
    for (int32_t i = 0; i < count; ++i) aRaster.DrawLine(pointAt(i), pointAt(i + 1));
    aRaster.SetPenWidth(iLineWidth);
    aRaster.SetColour(iPale[std::clamp(aAnimation.iClass, 0, 5)]);
    for (int32_t i = 0; i < count; ++i) aRaster.DrawStyledLine(pointAt(i), pointAt(i + 1));
    // The arrow heads.
    int32_t offset = 0, spacing = iSpacingA;
    switch (aAnimation.iClass) {
        // Class 3 follows its own phase and spacing; classes outside 1 to 4 keep still arrows.
        case 3: offset = iPhaseB, spacing = iSpacingB; break;
        case 1: case 2: case 4: offset = iPhaseA; break;
        default: offset = 0; break;
    }
    // A zero spacing would keep the arrow loop from ending.
    spacing = std::max(1, spacing);
    aRaster.SetPenWidth(iArrowPen);
    aRaster.SetColour(aAnimation.iColour);
    const int32_t p = iWingP, q = iWingQ;
    int64_t o = offset;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t e = f[i].iDirX, g = f[i].iDirY;
        // The wings lie q further along the fragment and p to either side, so the tip points back
        // towards the fragment's start, the driving direction. For direction (32768, 0), p = 1 and
        // q = 2 they are (2, -1) and (2, 1).
        const TPoint w1(int32_t((g * p + e * q) >> 15), int32_t((g * q - e * p) >> 15));
        const TPoint w2(int32_t((e * q - g * p) >> 15), int32_t((e * p + g * q) >> 15));
        const TPoint s(f[i].iStartX, f[i].iStartY);
        if (aAnimation.iSelected && i == count / 2) iAnchor = s;
        // The distance carries over from fragment to fragment, keeping the arrows evenly spaced
        // through bends. With spacing 7, offset 3 and length 20, arrows stand at 3, 10 and 17, and
        // the next fragment starts at 4.
        while (o < f[i].iLength) {
            const TPoint t(s.x + int32_t((e * o + 16384) >> 15), s.y + int32_t((g * o + 16384) >> 15));
            const TPoint a(t.x + w1.x, t.y + w1.y), b(t.x + w2.x, t.y + w2.y);
            aRaster.DrawLine(Plane(a), Plane(t));
            aRaster.DrawLine(Plane(t), Plane(b));
            aRaster.DrawLine(Plane(b), Plane(a));
            o += spacing;
        }
        o -= f[i].iLength;
        if (o > 65536) o %= spacing;
    }
}

void CTrafficAnimationManager::DrawArea(const CRCAnimationArea& aArea, CCanvas& aCanvas,
                                        const TTrafficImageSource& aImages) {
    if (aArea.iIconSquare.IsEmpty()) return;
    // An icon that would stick out sideways from the visible part of its block is left out.
    if (aArea.iIconSquare.left < aArea.iVisible.left || aArea.iIconSquare.right > aArea.iVisible.right) return;
    const CSprite* image = aImages ? aImages(KRoadConditionIconSet, aArea.iIcon) : nullptr;
    if (image) aCanvas.DrawSpriteInRect(aArea.iIconSquare, image, iWhite, 0);
}

void CTrafficAnimationManager::DrawIcon(const CTrafficAnimationIcon& aIcon, int32_t aScale, CCanvas& aCanvas,
                                        CRasterContext& aRaster, const TTrafficImageSource& aImages) {
    // Through a perspective the image stands upright at the projected
    // anchor; an anchor off the visible plane has none.
    TPoint anchor = aIcon.iAnchor;
    if (iPerspective) {
        const TPoint plane = Plane(anchor);
        if (!iPerspective->PlaneWindow().Contains(plane)) return;
        iPerspective->Project(anchor, plane);
    }
    const TPoint corner(anchor.x + aIcon.iOffset.x, anchor.y + aIcon.iOffset.y);
    // The selected incident shows its image at any scale.
    if (aIcon.iIcon < 0) {
        const CSprite* image = aImages ? aImages(KTrafficIconSet, ~aIcon.iIcon) : nullptr;
        if (image) aCanvas.DrawSprite(corner, image, 1);
        return;
    }
    if (iSingleIncident || !IsIncidentShownAtScale(aIcon.iIcon, aScale, iStrictScale)) {
        // The small marker: a white square in a red ring, on the plane.
        const int32_t m = aScale <= 4096 ? 4 : 2;
        // Takes the built anchor, since the local one may already be projected and the raster
        // context expects plane points.
        const TPoint c = aIcon.iAnchor;
        aRaster.SetColour(iWhite);
        const TPoint from = Plane(TPoint(c.x - m / 2, c.y - m / 2)), to = Plane(TPoint(c.x - m / 2 + m - 1, c.y - m / 2 + m - 1));
        aRaster.FillRect(TRect(from.x, from.y, to.x, to.y));
        aRaster.SetPenWidth(std::max(1, m / 2));
        aRaster.SetColour(iRed);
        // The radius is shifted like the centre, so that both are in the plane's sub-pixel units.
        aRaster.DrawCircle(Plane(c), m << iPlaneShift);
        return;
    }
    const CSprite* image = aImages ? aImages(KTrafficIconSet, aIcon.iIcon) : nullptr;
    if (image) aCanvas.DrawSprite(corner, image, 1);
}

void CTrafficAnimationManager::DrawAllIcons(int32_t aScale, CCanvas& aCanvas, CRasterContext& aRaster,
                                            const TTrafficImageSource& aImages, int32_t aRotate) {
    for (int32_t& head : iHeads) {
        const int32_t old = head;
        // Changes only where the next draw begins; this one still starts at the old head. The last
        // icon drawn lies on top: ring 0-2-1-0 draws 0, 2, 1 now and 2, 1, 0 next, bringing 0 to
        // the front.
        if (aRotate) head = iIcons[size_t(head)].iNext;
        int32_t member = old;
        do {
            DrawIcon(iIcons[size_t(member)], aScale, aCanvas, aRaster, aImages);
            member = iIcons[size_t(member)].iNext;
        } while (member != old);
    }
}

void CTrafficAnimationManager::Update(int32_t aScale, CCanvas& aCanvas, CRasterContext& aRaster,
                                      const TTrafficImageSource& aImages, const CPerspective* aPerspective) {
    // A context the caller has already bound is used as it is and left bound; otherwise it is
    // opened and closed here. If opening fails, the ticks are kept for the next call.
    const int32_t bound = aRaster.IsBound();
    if (!bound && !aRaster.Begin(&aCanvas)) return;
    iPerspective = aPerspective;
    iPlaneShift = aPerspective ? aPerspective->SubpixelShift() : 0;
    // Comes before the phases are moved, because they wrap to the spacings chosen there.
    if (!iSetUp) SetUp(aScale, aCanvas);
    const CPalette* palette = aCanvas.Palette();
    for (int32_t c = 0; c <= 5; ++c) iPale[c] = palette ? palette->NearestColourRgb(TrafficSeverityPaleColour(c)) : 0;
    const int32_t step = iTicks * (aScale <= 16 ? 3 : aScale <= 256 ? 2 : 1);
    // Falling phases shift the arrows towards the fragments' starts, which is forwards for the
    // driver. At phase 2 with spacing 7, a step of 3 gives -1 and wraps to 7.
    iPhaseA -= step;
    if (iPhaseA < 0) iPhaseA = iSpacingA;
    // Class 3 traffic moves at about half speed, but by at least 1 per call even when no tick was
    // counted.
    iPhaseB -= std::max(1, step / 2);
    if (iPhaseB < 0) iPhaseB = iSpacingB;
    iTicks = 0;
    for (CTrafficAnimation& animation : iAnimations) DrawAnimation(animation, aRaster);
    for (const CRCAnimationArea& area : iAreas) DrawArea(area, aCanvas, aImages);
    // Groups change their top icon on every second call.
    DrawAllIcons(aScale, aCanvas, aRaster, aImages, iDrawCount & 1);
    ++iDrawCount;
    // The perspective is borrowed for this call only; clearing it also makes a later DrawIcons
    // draw flat.
    iPerspective = nullptr;
    iPlaneShift = 0;
    if (!bound) aRaster.End();
}

void CTrafficAnimationManager::DrawIcons(int32_t aScale, CCanvas& aCanvas, CRasterContext& aRaster,
                                         const TTrafficImageSource& aImages) {
    const int32_t bound = aRaster.IsBound();
    if (!bound && !aRaster.Begin(&aCanvas)) return;
    // This may be the first draw after a rebuild, and the icons must be shifted together with
    // their lines.
    if (!iSetUp) SetUp(aScale, aCanvas);
    DrawAllIcons(aScale, aCanvas, aRaster, aImages, 0);
    if (!bound) aRaster.End();
}
