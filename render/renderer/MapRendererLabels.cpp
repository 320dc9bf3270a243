// The renderer's labels: road names and numbers chosen while the roads are
// drawn and written along them afterwards, single map texts (place names and
// the like) tested against the label mask, and the place names and node
// symbols of the label phases.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "DataCore/Database/views/MapDrawSource.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/text/CharClass.h"
#include "foundation/text/Tdes.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/PlaceLabels.h"
#include "render/renderer/RoadShields.h"
#include "render/renderer/RoutePolylines.h"
#include "render/renderer/RouteSources.h"
#include "render/renderer/TextWords.h"
#include "view/MapViewport.h"
#include "view/TiltedProjection.h"

namespace {

// The canvas that one road label's text is written on before it is rotated onto the target.
// DrawLabel centres the text on (128, 24), and map() turns about that same point. Text wider than
// 256 or higher than 48 pixels is cut to this size.
constexpr int32_t KWorkWidth = 256, KWorkHeight = 48;
// The grey ramp's levels run from 0 to 15. CreateLabelCanvas turns palette indices into these
// levels, and DrawLabel subtracts them from 15 to get ink steps, so both must agree on 16.
constexpr int32_t KShadeLevels = 16;

// The label texts read through the map's draw source.
class TSourceTexts : public MLabelTexts {
public:
    explicit TSourceTexts(MMapDrawSource& aMap) : iMap(aMap) {}
    int32_t LabelText(int32_t aNameId, bool aRoadNumber, Tdes& aOut) override {
        return iMap.ReadLabelText(aNameId, aRoadNumber ? 1 : 0, aOut);
    }

private:
    MMapDrawSource& iMap;
};

// Compares byte by byte, so case matters. A text shorter than the prefix fails before any
// character is read.
bool BeginsWith(const Tdes& aText, const char* aPrefix) {
    const int32_t n = int32_t(std::strlen(aPrefix));
    if (aText.Length() < n) return false;
    for (int32_t i = 0; i < n; ++i)
        if (aText.CharAt(i) != uint8_t(aPrefix[i])) return false;
    return true;
}

}  // namespace

// ---- road labels: choice while the roads are drawn

// The driving view's test of a run kept in world units against the screen.
class CMapRenderer::TCandidateFit : public MLabelFit {
public:
    explicit TCandidateFit(CMapRenderer& aRenderer) : iRenderer(aRenderer) {}
    // The squared length, which orders runs the same way without taking a root: ends at (0, 0) and
    // (30, 40) give 2500. A run off the picture counts as 0, the same as a run of one point.
    int64_t ScreenLength(const TLabelRun& aRun) override {
        TPoint a, b;
        if (!iRenderer.RunOnScreen(aRun, a, b)) return 0;
        const int64_t dx = b.x - a.x, dy = b.y - a.y;
        return dx * dx + dy * dy;
    }
    // Projects the run afresh for the current view and leaves the verdict to TestLabelFit.
    // CollectNamesAlong takes 1 as fitting. A run off the picture gets state bit 1, which
    // PhaseLabels reads as "skip", and the answer -1.
    int32_t Fit(TLabelRun& aRun) override {
        TPoint a, b;
        if (!iRenderer.RunOnScreen(aRun, a, b)) {
            aRun.iState |= 1;
            return -1;
        }
        const TRect screen(0, 0, iRenderer.iTarget->Width(), iRenderer.iTarget->Height());
        return TestLabelFit(aRun, a, b, iRenderer.iViewRect, screen, iRenderer.iOptions.iPerspective != 0);
    }

private:
    CMapRenderer& iRenderer;
};

// Gives a world run's two ends on the screen. In perspective the plane points are clipped first
// and projected second, so the ends returned may be cut points rather than the road's own. On
// false the outputs hold unprojected plane points and must not be used.
bool CMapRenderer::RunOnScreen(const TLabelRun& aRun, TPoint& aA, TPoint& aB) const {
    iViewport->WorldToScreen(aRun.iStart, aA);
    iViewport->WorldToScreen(aRun.iEnd, aB);
    if (!iOptions.iPerspective || !iPerspective) return true;
    // In perspective both ends are clipped to the tilted picture and projected.
    TPoint a = aA, b = aB;
    int32_t clippedA = 0, clippedB = 0;
    // A run of one point, as CollectNamesAlong makes for exit ramps, has no line to clip, so it is
    // tested as a point.
    if (aA == aB) {
        if (!iPerspective->PlaneWindow().Contains(aA)) return false;
    } else if (!ClipLineToRect(iPerspective->PlaneWindow(), a, b, clippedA, clippedB)) {
        return false;
    }
    // Project writes its first argument from its second. The clipped copies a and b are the input
    // here, and the unclipped values in aA and aB are overwritten.
    iPerspective->Project(aA, a);
    iPerspective->Project(aB, b);
    return true;
}

// Prepares the label state before roads are collected. Near names are gathered anew, and
// candidates of the driving view survive but are tested again, since the view may have moved under
// them. Resetting iLabelIndex makes PhaseLabels start from the first run.
void CMapRenderer::ResetLabels() {
    iLabels.Reset(iOptions.iLabelSlots);
    iLabels.ResetNearNames();
    iLabelIndex = 0;
    // Without road detail, or with node classes below 8, LabelsWanted is false as well. Candidates
    // kept from before are therefore dropped here, so none is left for PhaseLabels to draw.
    if (iRoadDetail < 0 || iOptions.iMaxNodeClass < 8) {
        iLabels.ResetCandidates();
        return;
    }
    // Outside the driving view the near names stay empty, and CollectLineLabel then judges a road
    // by its class alone.
    if (!iOptions.iDrivingView || !iOptions.iShowPoints) return;
    TCandidateFit fit(*this);
    iLabels.RevalidateCandidates(fit);
    if (!CollectRouteNames() && !CollectNamesAhead()) CollectNearbyNames();
}

// The first choice for near names: the nodes of the route from the current progress onward. False
// means there is no usable route, and ResetLabels then tries the vehicle's line. True means the
// route was used, even if it yielded no name.
bool CMapRenderer::CollectRouteNames() {
    MMapRouteSource* route = iRouteSources.iRoute;
    if (!route || !iRouteSources.iShapes || !route->IsValid()) return false;
    const int32_t n = route->NodeCount();
    const int32_t progress = std::max(iOptions.iRouteProgressIndex, 0);
    // A route of another generation would make the progress index point at the wrong node. At
    // least one node must follow the current one, or there is no line ahead to name.
    if (n < 2 || route->Generation() != iOptions.iRouteGeneration || progress >= n - 1) return false;
    constexpr int32_t KRouteNodes = 32;
    // One slot more than the 32 nodes CollectNamesAlong handles. With progress 40 of 100 nodes the
    // array takes nodes 40 to 72, and node 72 serves as the successor of node 71.
    int32_t nodes[KRouteNodes + 1];
    int32_t count = 0;
    // One node past the last so that the last one knows its way on.
    for (int32_t i = progress; i < n && count <= KRouteNodes; ++i) nodes[count++] = route->Node(i).iMapNode;
    CollectNamesAlong(nodes, count);
    return true;
}

// The second choice, when no route can be used: it guesses the way on from the line the vehicle is
// on. It needs both ends of that line, because the order from, to gives the direction of the walk.
// False sends ResetLabels on to the roads in view.
bool CMapRenderer::CollectNamesAhead() {
    MMapVehicleSource* vehicle = iRouteSources.iVehicle;
    int32_t from = -1, to = -1;
    if (!vehicle || !iRouteSources.iShapes || !vehicle->GetCurrentLine(from, to) || from < 0 || to < 0) return false;
    // Straight on at every node: the line whose heading sector is closest
    // to the way in (ties: the lower road class), for at most 31 nodes.
    constexpr int32_t KWalk = 31, KMaxLines = 32;
    int32_t nodes[KWalk + 1];
    int32_t count = 0;
    nodes[count++] = from;
    nodes[count++] = to;
    TLineRec lines[KMaxLines];
    // The walk starts with two nodes and stops at 32, the size of the array. It also ends early at
    // a dead end, at a node whose way back is not found, and when it would close a loop.
    while (count <= KWalk) {
        const int32_t at = nodes[count - 1], back = nodes[count - 2];
        const int32_t n = iMap->LinesAtNode(at, lines, KMaxLines);
        // The sector in which the line back leaves this node. Without it there is no "straight on"
        // to measure from, so -1 ends the walk.
        int32_t inSector = -1;
        for (int32_t k = 0; k < n; ++k)
            if (lines[k].iTo == back) inSector = lines[k].iSector & 7;
        if (inSector < 0) break;
        // Sectors divide the circle into eight, so the opposite direction is four on: a way back
        // in sector 6 gives (6 + 4) & 7 = 2 as straight ahead.
        const int32_t ahead = (inSector + 4) & 7;
        int32_t best = -1, bestTurn = 0, bestClass = 0;
        for (int32_t k = 0; k < n; ++k) {
            const TLineRec& line = lines[k];
            const int32_t roadClass = line.iClass & 15;
            // Leaves out lines without a far node, the way just come, and road classes from 11 up,
            // which the other collecting steps leave out too.
            if (line.iTo < 0 || line.iTo == back || roadClass >= 11) continue;
            // The shorter way round the circle of eight. Sector 7 against ahead 1 gives 6 one way
            // and 2 the other, so the turn is 2; without the masks it would count as 6.
            const int32_t turn = std::min((line.iSector - ahead) & 7, (ahead - line.iSector) & 7);
            if (best < 0 || turn < bestTurn || (turn == bestTurn && roadClass < bestClass)) {
                best = line.iTo;
                bestTurn = turn;
                bestClass = roadClass;
            }
        }
        // A node already in the list means the walk has come round in a circle. Going on would
        // repeat the same nodes until the array was full.
        if (best < 0 || std::find(nodes, nodes + count, best) != nodes + count) break;
        nodes[count++] = best;
    }
    CollectNamesAlong(nodes, count);
    return true;
}

// Collects near names in two stages. It first follows the given nodes, taking the names at each
// and putting exit ramps forward as label candidates. It then spreads into side roads from a
// queue, each entry carrying the metres it may still go. CollectLineLabel later lets only these
// names through in the driving view. aNodes may hold one node beyond the last one handled.
void CMapRenderer::CollectNamesAlong(const int32_t* aNodes, int32_t aCount) {
    constexpr int32_t KMaxNamedNodes = 32;
    MMapShapeReader* shapes = iRouteSources.iShapes;
    const TRect inner(iViewRect.left + 15, iViewRect.top + 30, iViewRect.right - 15, iViewRect.bottom - 30);
    const TRect rampView(iViewRect.left + 15, iViewRect.top + 15, iViewRect.right - 15, iViewRect.bottom - 15);
    // Outside perspective the point is scaled down by iShift bits before the comparison, while a
    // projected point is compared as it is. A place that cannot be shown at all counts as outside.
    auto inView = [&](const TPoint& aWorld, const TRect& aRect) {
        TPoint p;
        if (!PlaceOnScreen(aWorld, p)) return false;
        if (!(iOptions.iPerspective && iPerspective)) p = TPoint(p.x >> iShift, p.y >> iShift);
        return aRect.Contains(p) != 0;
    };
    // Lines are visited once (by their two nodes); the spread goes out from
    // the route for a budget of metres.
    std::vector<std::pair<int32_t, int32_t>> visited;
    // True the first time a line is seen. Ordering the two nodes makes the line from 7 to 3 and
    // the line from 3 to 7 the same key, so it is not walked again from its far end. Two separate
    // lines between the same nodes also count as one.
    auto visit = [&](int32_t aA, int32_t aB) {
        const std::pair<int32_t, int32_t> key(std::min(aA, aB), std::max(aA, aB));
        if (std::find(visited.begin(), visited.end(), key) != visited.end()) return false;
        visited.push_back(key);
        return true;
    };
    std::vector<TPoint> shape;
    // Reads the line into the shared shape buffer, overwriting the shape read before. A line whose
    // shape cannot be read has length 0 and so costs the spread nothing.
    auto lengthOf = [&](int32_t aFrom, int32_t aTo) {
        return shapes->LineShape(aFrom, aTo, shape) ? ShapeMetres(shape) : 0;
    };
    struct TQueued {
        int32_t iFrom, iNode, iBudget;
    };
    std::vector<TQueued> queue;
    constexpr int32_t KMaxLines = 32, KBudget = 100, KMaxQueued = 256;
    // Both stages share this array. Its entries are valid until the next LinesAtNode call, so
    // whatever a later step needs goes into the queue.
    TLineRec lines[KMaxLines];
    auto nameOf = [&](TLineRec& aLine) {
        int32_t street = -1, number = -1;
        iMap->LineLabelIds(aLine, street, number);
        return street;
    };
    // Name and class of the line the route starts on, taken at the first node. All ramps along the
    // way are judged against them, and -1 means no ramp qualifies.
    int32_t routeName = -1, routeClass = -1;
    for (int32_t i = 0; i < aCount && i < KMaxNamedNodes; ++i) {
        const int32_t node = aNodes[i];
        TPoint at;
        // Stops at the first node outside the inner view rather than skipping it, so names beyond
        // a gap are not collected even if the way returns to the view.
        if (!shapes->NodePosition(node, at) || !inView(at, inner)) break;
        const int32_t next = i + 1 < aCount ? aNodes[i + 1] : -1;
        const int32_t count = iMap->LinesAtNode(node, lines, KMaxLines);
        if (i == 0) {
            for (int32_t k = 0; k < count; ++k)
                if (lines[k].iTo == next) {
                    routeName = nameOf(lines[k]);
                    routeClass = lines[k].iClass;
                }
        }
        for (int32_t k = 0; k < count; ++k) {
            TLineRec& line = lines[k];
            // The low four bits of iClass are the road class and the next four the form of way:
            // 0x42 is class 2, form 4.
            if ((line.iClass & 15) >= 11) continue;
            const int32_t form = (line.iClass >> 4) & 15, name = nameOf(line);
            // Added before the visited test, so a name counts at each node it touches, including
            // the name of the route's own line.
            if (form <= 3) iLabels.AddNearName(name);
            // The order matters: visit() runs before the comparison with the next node, so the
            // route's own line is entered as visited. The spread below then cannot run back along
            // it.
            if (line.iTo < 0 || !visit(node, line.iTo) || line.iTo == next) continue;
            const int32_t length = lengthOf(node, line.iTo);
            // Form 4 passes on the full 100 metres, whatever its length. Other lines pay for
            // theirs: one of 60 metres leaves 40 for the roads behind it, and one of more than 100
            // is not followed.
            if (form == 4) queue.push_back({node, line.iTo, KBudget});
            else if (length <= KBudget) queue.push_back({node, line.iTo, KBudget - length});
            // Exit ramps off the route are labelled near their start.
            const bool ramp = routeClass >= 0 && (((routeClass & 15) == 0 && (form == 4 || form == 5)) ||
                                                  (((routeClass >> 4) & 15) == 0 && (form == 4 || form == 6)));
            // On a route of road class 0, forms 4 and 5 count as ramps; on a route of form 0,
            // forms 4 and 6 do. The ramp must have a name other than the route's own and must not
            // carry flag 0x10. The shape is read again here because the point is taken from it.
            if (ramp && name >= 0 && name != routeName && !(iMap->LineFlags(line) & 0x10) &&
                shapes->LineShape(node, line.iTo, shape) && shape.size() >= 2) {
                int32_t piece = 0;
                // The label stands 100 metres into the ramp, or at the middle of one up to 200: a
                // ramp of 150 metres gets it at 75, one of 500 at 100.
                const TPoint point = PointAlongShape(shape, length <= 200 ? length / 2 : 100, piece);
                TLabelRun run;
                // Both ends on the same point. RunOnScreen and PhaseLabels have a branch for such
                // a run, because a line of no length cannot be clipped.
                run.iStart = run.iEnd = point;
                run.iName = name;
                // 62 packs kind 2 in the low two bits, the bit 4 and level 7 (62 >> 3).
                // PhaseLabels asks for a level of at least 7 - iRoadDetail, so level 7 passes at
                // any road detail from 0 up.
                run.iPriority = 62;
                TCandidateFit fit(*this);
                if (inView(point, rampView) && fit.Fit(run) == 1) iLabels.AddLabelCandidate(run);
            }
        }
    }
    // The spread from the side lines, the last queued first.
    while (!queue.empty() && int32_t(visited.size()) < KMaxQueued) {
        const TQueued from = queue.back();
        queue.pop_back();
        const int32_t count = iMap->LinesAtNode(from.iNode, lines, KMaxLines);
        TPoint at;
        // A node out of view gives no names, but the spread still passes through it and may reach
        // nodes in view again.
        const bool nodeInView = shapes->NodePosition(from.iNode, at) && inView(at, inner);
        for (int32_t k = 0; k < count; ++k) {
            TLineRec& line = lines[k];
            if ((line.iClass & 15) >= 11 || line.iTo < 0 || !visit(from.iNode, line.iTo)) continue;
            const int32_t form = (line.iClass >> 4) & 15;
            if (form <= 3 && nodeInView) iLabels.AddNearName(nameOf(line));
            // Form 4 is free here too, so the budget goes to the roads such a line leads to. A
            // line that uses up the budget exactly is still queued, with 0 metres left.
            const int32_t length = form == 4 ? 0 : lengthOf(from.iNode, line.iTo);
            if (length <= from.iBudget) queue.push_back({from.iNode, line.iTo, from.iBudget - length});
        }
    }
}

// The last choice, without a route or a vehicle line: it takes street names straight from the
// lines in view. A line counts when at least one of its ends lies inside, so a road that merely
// crosses the view is passed over.
void CMapRenderer::CollectNearbyNames() {
    // The names of the roads with an end well inside the view.
    TRect worldView;
    iViewport->ScreenRectToMapRect(worldView, iViewRect);
    const TRect inner(iViewRect.left + 15, iViewRect.top + 15, iViewRect.right - 15, iViewRect.bottom - 15);
    constexpr int32_t KLineQuery = 39;
    if (iQuery->BeginLines(worldView, std::max(iOptions.iFirstDetail, 0), iEffectiveScale, KLineQuery) != 0) return;
    TDrawLine line;
    // The count is tested first, so no further line is read once 32 names are held.
    while (iLabels.NearNameCount() < 32 && iQuery->NextLine(line)) {
        TPoint a, b;
        iViewport->WorldToScreen(line.iStart, a);
        iViewport->WorldToScreen(line.iEnd, b);
        if (iOptions.iPerspective && iPerspective) {
            // The view of the tilted picture: its plane window.
            const TRect window = iPerspective->PlaneWindow();
            if (!window.Contains(a) && !window.Contains(b)) continue;
        } else if (!inner.Contains(a) && !inner.Contains(b)) {
            continue;
        }
        int32_t street = -1, number = -1;
        iMap->LineLabelIds(*line.iLine, street, number);
        if ((line.iLine->iClass & 15) < 11) iLabels.AddNearName(street);
    }
    // Reached both when the lines run out and when the names are full, so an opened query is
    // closed either way. The early return above comes before any query was opened.
    iQuery->EndLines();
}

// The common condition for collecting, buffering and selecting road labels. All three must use the
// same one, or labels would be gathered that are not selected.
bool CMapRenderer::LabelsWanted() const {
    return iOptions.iShowPoints && iOptions.iMaxNodeClass >= 8 && iRoadDetail >= 0;
}

// Room for a line's world points, which the driving view needs because its runs outlive the screen
// positions. Null means either that no world points are wanted or that memory ran out;
// CollectLineLabel gives up the label in the driving view then. The buffer stays owned by the
// renderer and is reused by the next call.
TPoint* CMapRenderer::LabelWorldBuffer(int32_t aCount) {
    if (!iOptions.iDrivingView || !LabelsWanted()) return nullptr;
    // The buffer only grows, and the old content is lost when it does. After a failed allocation
    // the size is 0, so the next call with points to store tries again.
    if (iLabelWorldSize < aCount) {
        SysFree(iLabelWorld);
        iLabelWorld = static_cast<TPoint*>(SysAlloc(sizeof(TPoint) * size_t(aCount)));
        iLabelWorldSize = iLabelWorld ? aCount : 0;
    }
    return iLabelWorld;
}

// Turns one drawn road into label runs: it reads the name ids, filters by class and near names,
// lets DecideLineLabel choose the text, and cuts the road's screen shape into runs. aInner holds
// the aCount points between the two ends. aWorld, where given, holds the world points of all
// aCount + 2 in the same order.
void CMapRenderer::CollectLineLabel(TLineRec& aLine, const TPoint& aStart, const TPoint& aEnd, const TPoint* aInner,
                                    int32_t aCount, const TPoint* aWorld) {
    if (!LabelsWanted()) return;
    const bool driving = iOptions.iDrivingView != 0;
    if (driving && !aWorld) return;
    TLineLabelFacts facts;
    facts.iRoadClass = aLine.iClass & 15;
    facts.iFormOfWay = (aLine.iClass >> 4) & 15;
    iMap->LineLabelIds(aLine, facts.iStreetName, facts.iRoadNumber);
    if (facts.iStreetName < 0 && facts.iRoadNumber < 0) return;
    // Beyond the road detail only the names along the way ahead; in the
    // driving view nothing else at all.
    const bool near = iLabels.IsNearName(facts.iStreetName);
    // In the driving view the name must be near, whatever the road class. Elsewhere a near name
    // lets a road through that lies beyond the detail: with iRoadDetail 4, a class 6 road is
    // labelled only if its name is near.
    if ((facts.iRoadClass > iRoadDetail || driving) && !near) return;
    TSourceTexts texts(*iMap);
    TPlacedName entry;
    int32_t decision = 0;
    const int32_t region = iMap->LabelRegion();
    const TLabelRegion labelRegion = region == 1 ? ELabelRegionCanada : region == 2 ? ELabelRegionTaiwan : ELabelRegionOther;
    if (!iLabels.DecideLineLabel(facts, iMap->IsMapOfEurope() != 0, driving, labelRegion, texts, entry, decision))
        return;
    // The shape on the screen; in perspective each stretch is clipped to
    // the tilted picture and projected, and a clipped stretch ends a chain.
    const int32_t total = aCount + 2;
    // One buffer for two lists of equal length, screen points first and the chain's world points
    // behind them. A chain holds at most one point more than it has stretches, so neither half can
    // run over.
    if (iLabelShapeSize < 2 * total) {
        SysFree(iLabelShape);
        iLabelShape = static_cast<TPoint*>(SysAlloc(sizeof(TPoint) * size_t(2 * total)));
        iLabelShapeSize = iLabelShape ? 2 * total : 0;
        if (!iLabelShape) return;
    }
    TPoint* shape = iLabelShape;
    TPoint* world = driving ? iLabelShape + total : nullptr;  // the chain's world points
    bool added = false;
    // Treats start, inner points and end as one list: index 0 is aStart, index total - 1 is aEnd,
    // and index 1 is aInner[0].
    auto point = [&](int32_t aIndex) { return aIndex == 0 ? aStart : aIndex == total - 1 ? aEnd : aInner[aIndex - 1]; };
    if (!iOptions.iPerspective || !iPerspective) {
        for (int32_t i = 0; i < total; ++i) shape[i] = point(i);
        added = iLabels.SplitLineIntoRuns(entry, shape, aWorld, total, iViewRect, driving);
    } else {
        const TRect window = iPerspective->PlaneWindow();
        int32_t n = 0;
        // Hands over the chain built so far and starts an empty one. A chain of fewer than two
        // points makes no line and is dropped. The results are joined with |=, so one accepted
        // chain is enough for the road to count.
        auto split = [&]() {
            if (n > 1) added |= iLabels.SplitLineIntoRuns(entry, shape, world, n, iViewRect, driving);
            n = 0;
        };
        for (int32_t i = 0; i + 1 < total; ++i) {
            TPoint a = point(i), b = point(i + 1);
            int32_t clippedA = 0, clippedB = 0;
            if (!ClipLineToRect(window, a, b, clippedA, clippedB)) continue;
            // A chain starts at the first visible stretch, or anew where a stretch enters the
            // window through its edge. If the road leaves in stretch 1 and returns in stretch 3,
            // two chains result and no label is laid across the gap.
            if (n == 0 || clippedA) {
                split();
                // The world point is the road's own point, even if the screen point beside it was
                // cut at the window's edge. RunOnScreen clips again for each later view, so the
                // kept run must not be shortened by this one.
                if (world) world[n] = aWorld[i];
                iPerspective->Project(shape[n++], a);
            }
            if (world) world[n] = aWorld[i + 1];
            iPerspective->Project(shape[n++], b);
            if (clippedB) split();
        }
        split();
    }
    // Recorded only once at least one run was accepted. A road whose shape gave no run does not
    // count as a placed name.
    if (added) iLabels.RecordPlacedName(entry, decision);
}

// Comes after the roads have been collected. The normal view chooses among this pass's runs; the
// driving view chooses among world candidates, whose screen lengths and fit must be asked for
// through TCandidateFit.
void CMapRenderer::SelectRoadLabels() {
    if (!LabelsWanted()) return;
    if (!iOptions.iDrivingView) {
        iLabels.SelectLabels();
        return;
    }
    TCandidateFit fit(*this);
    iLabels.SelectCandidates(fit);
}

bool CMapRenderer::HasLabels() const {
    return iOptions.iDrivingView ? iLabels.Candidates().Count() > 0 : iLabels.Runs().Count() > 0;
}

// ---- the label work canvas

int32_t CMapRenderer::CreateLabelCanvas() {
    // Repeated calls keep the existing pair, which PhaseLabels relies on between its pauses. If
    // just one of the two exists, both are freed and built again, and a failure frees both, so
    // DrawLabel finds either a complete pair or an incomplete one it refuses.
    if (iLabelCanvas && iShadeTable) return 0;
    FreeLabelCanvas();
    iLabelCanvas = new CCanvas(iPalette);
    iShadeTable = static_cast<uint8_t*>(SysAlloc(256));
    if (!iLabelCanvas || !iShadeTable || !iLabelCanvas->Create(TPoint(KWorkWidth, KWorkHeight), 8)) {
        FreeLabelCanvas();
        return KErrNoMemory;
    }
    // An index that is not on the grey ramp keeps level 0, the dark end. As ink it then counts 15
    // - 0 = 15 steps.
    std::memset(iShadeTable, 0, 256);
    for (int32_t i = 0; i < KShadeLevels; ++i) iShadeTable[iScheme.iGreyRamp[i] & 0xFF] = uint8_t(i);
    return 0;
}

// May be called repeatedly, since both pointers are cleared. CreateLabelCanvas takes the nulls as
// the sign to build the pair again.
void CMapRenderer::FreeLabelCanvas() {
    delete iLabelCanvas;
    iLabelCanvas = nullptr;
    SysFree(iShadeTable);
    iShadeTable = nullptr;
}

// ---- drawing a road label

namespace {

// A target pixel's shade steps on the grey ramp: the level of an 8-bit
// pixel from the shade table, of a 16-bit one from its top 4 bits.
struct TShadeTarget {
    CCanvas& iCanvas;
    const TMapColourScheme& iScheme;
    const uint8_t* iShade;
    bool iNight;
    // The canvas's size and pixels, taken once: a label's halo puts 18
    // pixels for each pixel of its text.
    const int32_t iWidth = iCanvas.Width(), iHeight = iCanvas.Height();
    // The members from iWidth on are initialised from iCanvas, so they must stay declared after
    // it. The pixel pointer holds as long as the canvas keeps its pixel memory, here for the
    // drawing of one label.
    uint8_t* const iPixels = iCanvas.Pixels();
    const int64_t iStride = iCanvas.Stride();
    const bool iWide = iCanvas.BitsPerPixel() == 16;

    [[gnu::always_inline]] bool Inside(int32_t aX, int32_t aY) const {
        return aX >= 0 && aY >= 0 && aX < iWidth && aY < iHeight;
    }
    // Writes one pixel outright, as a 565 value on a 16-bit canvas and as a palette index
    // otherwise. The caller passes both forms so that no conversion is needed per pixel. Positions
    // off the canvas are ignored.
    [[gnu::always_inline]] void Put(int32_t aX, int32_t aY, int32_t aIndex, uint16_t a565) {
        if (!Inside(aX, aY)) return;
        uint8_t* row = iPixels + int64_t(aY) * iStride;
        if (iWide) reinterpret_cast<uint16_t*>(row)[aX] = a565;
        else row[aX] = uint8_t(aIndex);
    }
    // Moves a pixel aSteps levels darker by day or lighter by night, starting from what is there.
    // By day level 12 with 5 steps becomes level 7, while level 4 with 5 steps becomes black; at
    // night 12 + 5 passes 14 and becomes white. Because the pixel is read back, several small
    // steps on it add up, which DrawLabel relies on for rotated text.
    void Step(int32_t aX, int32_t aY, int32_t aSteps) {
        if (aSteps <= 0 || !Inside(aX, aY)) return;
        uint8_t* row = iPixels + int64_t(aY) * iStride;
        const bool wide = iWide;
        const int32_t level = wide ? reinterpret_cast<uint16_t*>(row)[aX] >> 12 : iShade[row[aX]];
        int32_t index;
        uint16_t colour;
        if (!iNight) {
            index = level > aSteps ? iScheme.iGreyRamp[level - aSteps] : iScheme.iNamed[EColourBlack];
            colour = level > aSteps ? iScheme.iGreyRamp565[level - aSteps] : iCanvas.Palette()->Colour565(index);
        } else {
            index = level + aSteps < 15 ? iScheme.iGreyRamp[level + aSteps] : iScheme.iNamed[EColourWhite];
            colour = level + aSteps < 15 ? iScheme.iGreyRamp565[level + aSteps] : iCanvas.Palette()->Colour565(index);
        }
        if (wide) reinterpret_cast<uint16_t*>(row)[aX] = colour;
        else row[aX] = uint8_t(index);
    }
};

}  // namespace

namespace {

// A region code as RegionOfPoint gives it. LabelRegion, read in CollectLineLabel, numbers its
// regions differently: there Taiwan is 2.
constexpr int32_t KRegionTaiwan = 9;

// The written form of the road numbers of a text; a text without any stays
// as it is.
void NormaliseRoadNumberText(Tdes& aText, int32_t aRegion) {
    Tbuf<256> numbers(aText);
    NormaliseRoadNumberInPlace(numbers, aRegion, 0);
    if (numbers.Length() > 0) aText.Copy(numbers);
}

}  // namespace

// Tries to draw a road number as a shield. 1 means drawn, 0 means the place is taken, and -1 means
// that no shield can be made of it. DrawLabel goes on to a plain box only for -1, so a number that
// found no room is not tried a second way.
int32_t CMapRenderer::DrawShieldLabel(const TPoint& aCentre, const Tdes& aText, int32_t aRegion) {
    // Taiwan's numbers are split as the map writes them.
    Tbuf<256> text(aText);
    if (aRegion != KRegionTaiwan) NormaliseRoadNumberText(text, aRegion);
    int32_t kind = 0;
    Tbuf<64> number, following;
    SplitRoadNumber(text, kind, number, following, aRegion, 0);
    if (kind <= 0 || !iLabelFont) return -1;
    const int32_t sprite = ShieldSprite(kind, number, following, 0);
    const CSprite* image = ShieldSpriteImage(sprite);
    if (!image) return -1;
    const TRect box(aCentre.x - image->Width() / 2, aCentre.y - image->Height() / 2,
                    aCentre.x - image->Width() / 2 + image->Width(), aCentre.y - image->Height() / 2 + image->Height());
    // Tested with 1, the form that also takes the place when it is free, and before anything is
    // drawn. A shield without room leaves no pixels behind.
    if (iLabelMask.TestRect(box, 1)) return 0;
    DrawShield(aCentre, sprite, kind, number, *iLabelFont);
    return 1;
}

// Draws the sprite first and the number over it. It does no collision test: DrawShieldLabel tests
// before, and LayoutWords calls it for a text whose whole box was already dealt with.
void CMapRenderer::DrawShield(const TPoint& aCentre, int32_t aSprite, int32_t aKind, const Tdes& aNumber,
                              const CSpriteFont& aFont) {
    const CSprite* image = ShieldSpriteImage(aSprite);
    if (!image || !iTarget) return;
    const TPoint topLeft(aCentre.x - image->Width() / 2, aCentre.y - image->Height() / 2);
    iTarget->DrawSprite(topLeft, image, 1);
    // The number centred in the sprite's rectangle, moved by the shield's
    // offset and 5 pixels in from either side, in the colour of its kind.
    TPoint offset;
    ShieldTextOffset(aSprite, aNumber, offset);
    const TRect inside(topLeft.x + offset.x + 5, topLeft.y + offset.y, topLeft.x + offset.x + image->Width() - 5,
                       topLeft.y + offset.y + image->Height());
    // Black unless the kind's shield has a colour of its own below. A kind added to the shields
    // without a case here gets black numbers.
    int32_t colour = iScheme.iNamed[EColourBlack];
    switch (aKind) {
        case 1: case 9: case 13: case 14: colour = iScheme.iNamed[EColourWhite]; break;
        case 5: colour = iPalette->NearestColour(48, 48, 248); break;
        case 6: case 7: colour = iPalette->NearestColour(248, 248, 0); break;
        case 10: colour = iPalette->NearestColour(0, 102, 0); break;
        default: break;
    }
    const int32_t width = aFont.StringWidth(aNumber);
    // With 30 pixels inside and a number 20 wide, the text starts 5 in. A number wider than the
    // room gives a negative remainder and sticks out on both sides about equally.
    const int32_t x = inside.left + ((inside.right - inside.left) - width) / 2;
    const int32_t y = inside.top + ((inside.bottom - inside.top) - aFont.Height()) / 2;
    DrawTextInColour(aNumber, x, y, &aFont, colour);
}

// Writes one label about the middle of its run: choose the text and its form (shield, box or
// halo), render it once flat into the work canvas, fix the direction, test the mask, then carry
// the pixels over rotated. It returns 1 if something was drawn and 0 if not. It needs
// CreateLabelCanvas to have succeeded. iState and iRenderA of the run are updated, and PhaseLabels
// keeps them for the next pass.
int32_t CMapRenderer::DrawLabel(TLabelRun& aRun) {
    if (!iLabelCanvas || !iShadeTable || !iMap) return 0;
    TPoint p1 = aRun.iStart, p2 = aRun.iEnd;
    // All that follows is placed relative to this point. p1 and p2 serve only for the direction
    // from here on, so they may be replaced freely below.
    const TPoint m((p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
    const bool night = iOptions.iNight != 0;
    const int32_t textColour = iScheme.iNamed[night ? EColourWhite : EColourBlack];
    const int32_t haloColour = iScheme.iNamed[night ? EColourBlack : EColourWhite];
    const int32_t kind = aRun.iPriority & 3;
    // The region at the label's middle: its numbers' written form, and
    // whether they stand on shields there.
    TPoint world;
    if (iOptions.iPerspective && iPerspective) {
        // The way back from a tilted picture has two steps, screen to plane and plane to world.
        // Taking the screen point as a plane point would look up the region of some other place.
        TPoint plane;
        iPerspective->ScreenToPlane(plane, m);
        iViewport->ScreenToWorld(world, plane);
    } else {
        iViewport->ScreenToWorld(world, m);
    }
    int32_t shieldRegion = 0;
    const int32_t region = iMap->RegionOfPoint(world, shieldRegion);
    Tbuf<256> text;
    bool box = false;
    const bool driving = iOptions.iDrivingView != 0;
    if (kind == KLabelRoadNumber) {
        // The id of a road number carries a marker bit that is not part of the map's own id, so it
        // is masked off before the text is read.
        if (iMap->ReadLabelText(aRun.iName & ~KRoadNumberNameBit, 1, text) != 0 || text.Length() == 0) return 0;
        box = true;
        if (driving) {
            // Any two points level with the middle make the text horizontal; the distance of 100
            // has no other effect.
            p1 = TPoint(m.x - 50, m.y);
            p2 = TPoint(m.x + 50, m.y);
        }
    } else {
        if (iMap->ReadLabelText(aRun.iName, 0, text) != 0 || text.Length() == 0) return 0;
        // Kinds other than a plain street name may carry a number as their text. Names starting
        // with "Exit " are kept as names even if they contain one.
        if (kind != KLabelStreetName && !driving && !BeginsWith(text, "Exit ") && IsRoadNumberText(text, region)) {
            // A name that is a road number is drawn as one.
            box = true;
        } else if (kind == KLabelMinorNoNumber) {
            p1 = TPoint(m.x - 50, m.y);
            p2 = TPoint(m.x + 50, m.y);
        }
    }
    if (box) {
        // A shield needs a region that uses them, priority bit 4 and a level of at least 3.
        // Priority 28 has the bit and level 28 >> 3 = 3 and qualifies; priority 20 has the bit but
        // level 2 and does not.
        if (shieldRegion && (aRun.iPriority & 4) && (aRun.iPriority >> 3 & 7) >= 3) {
            const int32_t drawn = DrawShieldLabel(m, text, region);
            if (drawn >= 0) return drawn;
        }
        NormaliseRoadNumberText(text, region);
    }
    // In perspective a number is written with a halo along the road instead. This must come before
    // the font is chosen, since the box decides that as well.
    if (iOptions.iPerspective) box = false;
    // Where numbers stand on shields, only those led by a letter and a digit
    // keep their box.
    if (box && shieldRegion && !(text.Length() >= 2 && IsDigitAt(text, 1))) box = false;
    const CSpriteFont* font = nullptr;
    const int32_t fontIndex = iOptions.iFontIndex + (iLargerLabelFont ? 2 : 0);
    // The larger label font lies two places further on. The clamp makes an index beyond the loaded
    // fonts fall back to the last one.
    if (iFontCount > 0 && iFonts) font = iFonts[std::clamp(fontIndex, 0, iFontCount - 1)];
    if (box && iLabelFont) font = iLabelFont;
    if (!font) return 0;
    if (box && shieldRegion) {
        p1 = TPoint(m.x - 50, m.y);
        p2 = TPoint(m.x + 50, m.y);
    } else if (box) {
        // A boxed number is written across the road, at its middle.
        const TPoint r(p1.y - m.y, m.x - p1.x);
        // r is half the run turned by 90 degrees. With p1 = (0, 0) and m = (50, 0) it is (0, 50),
        // so the new ends are (50, -50) and (50, 50) and the text crosses the road.
        p1 = TPoint(m.x - r.x, m.y - r.y);
        p2 = TPoint(m.x + r.x, m.y + r.y);
    }
    // The text, once, black on white in the work canvas.
    const int32_t width = std::min(font->StringWidth(text) + 1, KWorkWidth);
    const int32_t height = std::min(font->Height(), KWorkHeight);
    // The canvas is shared by all labels, so it is wiped to white each time. White then means "no
    // ink" for the collision test, the halo and the ink loop alike.
    CCanvas& work = *iLabelCanvas;
    work.ResetClip();
    work.FillRect(TRect(0, 0, KWorkWidth, KWorkHeight), KIndexWhite, KFlatFill);
    const int32_t left = (KWorkWidth - width) / 2, top = (KWorkHeight - height) / 2;
    work.DrawTextLine(text, left, top, font, 0);
    // Orientation: a road close enough to an axis is written along it.
    // The driving view keeps a label that lies close to an axis on it, with
    // a little more room once it was snapped, so that it does not flicker.
    double h = ScreenHeading(p1, p2);
    bool snapped = false;
    const double within90 = std::fmod(h, 90.0);
    // The tolerance in degrees. In the driving view without iSnapLabels, a heading of 3 leaves a
    // new label rotated (3 > 2) but holds one that was snapped before (3 < 4). Elsewhere it is 5
    // or 0, and at 0 only a heading exactly on an axis snaps. The old iRenderA must be read here,
    // before the next line clears it.
    const int32_t snap = driving ? (aRun.iRenderA ? 4 : 2) + (iSnapLabels ? 2 : 0) : (iSnapLabels ? 5 : 0);
    aRun.iRenderA = 0;
    if (p1 == p2 || !(within90 > snap && within90 < 90 - snap)) {
        snapped = true;
        const double within180 = std::fmod(h, 180.0);
        // Headings near 0 or 180 are vertical, those near 90 horizontal: 178 becomes a vertical
        // label, 92 a horizontal one. iRenderA remembers this as 2 or 1 for the next pass.
        if (within180 < 46 || within180 > 134) {
            p1 = TPoint(m.x, m.y - 50);
            p2 = TPoint(m.x, m.y + 50);
            aRun.iRenderA = 2;
        } else {
            p1 = TPoint(m.x - 50, m.y);
            p2 = TPoint(m.x + 50, m.y);
            aRun.iRenderA = 1;
        }
    }
    // From the left point to the right one: text never reads upside down.
    if (p2.x < p1.x || (p2.x == p1.x && p2.y < p1.y)) std::swap(p1, p2);
    const double dx0 = p2.x - p1.x, dy0 = p2.y - p1.y;
    const double length = std::sqrt(dx0 * dx0 + dy0 * dy0);
    // A run of no length was snapped above and so has a direction by now. The test keeps the
    // division below from ever meeting zero.
    if (length <= 0) return 0;
    // 18-bit fixed point direction and its normal.
    const int32_t ux = int32_t(std::lround(dx0 / length * 0x40000)), uy = int32_t(std::lround(dy0 / length * 0x40000));
    // Two columns and rows more than the text, cut at the canvas, so that ink just past the
    // measured size is still carried over.
    const int32_t textRight = std::min(left + width + 2, KWorkWidth), textBottom = std::min(top + height + 2, KWorkHeight);
    // The distance from the canvas's centre is counted in half pixels, rotated, halved and rounded
    // to the nearest pixel. For a horizontal label u = 130 gives du = 4 and lands at m.x + 2; with
    // a half step on, du = 5 gives 2.5 and rounds to m.x + 3. The sums are 64-bit because du and
    // dv are multiplied by 18-bit factors.
    auto map = [&](int32_t aU, int32_t aV, int32_t aHalfU, int32_t aHalfV) {
        // Work pixel (aU, aV), moved by half steps, onto the target about m.
        const int64_t du = int64_t(aU - KWorkWidth / 2) * 2 + aHalfU, dv = int64_t(aV - KWorkHeight / 2) * 2 + aHalfV;
        const int64_t x = (du * ux - dv * uy) / 2, y = (du * uy + dv * ux) / 2;
        return TPoint(m.x + int32_t((x + (x >= 0 ? 0x20000 : -0x20000)) / 0x40000),
                      m.y + int32_t((y + (y >= 0 ? 0x20000 : -0x20000)) / 0x40000));
    };
    const uint8_t white = uint8_t(KIndexWhite);
    // The work canvas's pixels taken once: the collision test, the halo and
    // the ink read them for every pixel of the text, and each call into the
    // canvas costs a type check of its own under the sanitizers.
    const uint8_t* const workPixels = work.Pixels();
    const int64_t workStride = work.Stride();
    auto ink = [&](int32_t aU, int32_t aV) { return workPixels[int64_t(aV) * workStride + aU] != white; };
    // The collision test: any ink cell already taken gives the label up; in
    // the driving view a label gives way only to more than 31 hits and comes
    // back only when none is left.
    if (aRun.iRenderB & 4) {
        // The whole test runs before the first pixel is written, so a label that is given up
        // leaves nothing on the map.
        int32_t hits = 0;
        for (int32_t v = top; v < textBottom; ++v)
            for (int32_t u = left; u < textRight; ++u) {
                if (!ink(u, v)) continue;
                const TPoint t = map(u, v, 0, 0);
                if (t.x < 0 || t.y < 0) continue;
                // A mask cell covers 4 x 4 pixels, so pixel (22, 9) asks for cell (5, 2). Several
                // ink pixels in one cell each count as a hit.
                if (iLabelMask.IsSet(t.x / 4, t.y / 4)) {
                    if (!driving) return 0;
                    ++hits;
                }
            }
        if (driving) {
            // State bit 2 marks a label that is held back. 40 hits set it, 10 hits in the next
            // pass leave it set, and 0 hits clear it; a label not held back stands up to 31.
            // Without the gap between the limits it would blink as the map moves.
            if (aRun.iState & 2) {
                if (hits == 0) aRun.iState &= ~2;
            } else if (hits > 31) {
                aRun.iState |= 2;
            }
            // Any state bit stops the drawing, not just the collision bit handled above.
            if (aRun.iState) return 0;
        }
    }
    // Bit 8 asks for the label's place to be marked, independently of bit 4, which asks for the
    // test.
    const bool mark = aRun.iRenderB & 8;
    TShadeTarget target{*iTarget, iScheme, iShadeTable, night};
    const uint16_t halo565 = iPalette->Colour565(haloColour);
    auto markCell = [&](const TPoint& aAt) {
        if (mark && aAt.x >= 0 && aAt.y >= 0 && aAt.x / 4 < iLabelMask.Columns() && aAt.y / 4 < iLabelMask.Rows())
            iLabelMask.MarkCell(aAt.x / 4, aAt.y / 4, 0);
    };
    if (box) {
        // A rotated box around the text, in the halo colour with a frame.
        const double hl = width / 2.0 + 2, hh = height / 2.0 + 2;
        // The direction back in floating point, for the box's geometry. The box reaches 2 pixels
        // beyond the text on each side.
        const double fx = ux / double(0x40000), fy = uy / double(0x40000);
        TPoint corners[4];
        const double cu[4] = {-hl, hl, hl, -hl}, cv[4] = {-hh, -hh, hh, hh};
        TRect bounds(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
        for (int32_t i = 0; i < 4; ++i) {
            corners[i] = TPoint(m.x + int32_t(std::lround(cu[i] * fx - cv[i] * fy)),
                                m.y + int32_t(std::lround(cu[i] * fy + cv[i] * fx)));
            bounds.left = std::min(bounds.left, corners[i].x);
            bounds.top = std::min(bounds.top, corners[i].y);
            bounds.right = std::max(bounds.right, corners[i].x);
            bounds.bottom = std::max(bounds.bottom, corners[i].y);
        }
        // Goes over the upright rectangle around the box and turns each pixel back into the text's
        // own axes. Working from the target's side fills every pixel inside, so no halo-style
        // doubling is needed.
        for (int32_t y = bounds.top; y <= bounds.bottom; ++y)
            for (int32_t x = bounds.left; x <= bounds.right; ++x) {
                const double rx = x - m.x, ry = y - m.y;
                const double u = rx * fx + ry * fy, v = -rx * fy + ry * fx;
                if (std::fabs(u) <= hl && std::fabs(v) <= hh) {
                    target.Put(x, y, haloColour, halo565);
                    markCell(TPoint(x, y));
                }
            }
        for (int32_t i = 0; i < 4; ++i) iTarget->DrawLine(corners[i], corners[(i + 1) % 4], textColour, 1);
    } else {
        // The halo: a 3 x 3 block under every ink pixel, also half a step on,
        // so that no gaps open under rotation.
        for (int32_t v = top; v < textBottom; ++v)
            for (int32_t u = left; u < textRight; ++u) {
                if (!ink(u, v)) continue;
                for (int32_t half = 0; half < 2; ++half) {
                    const TPoint t = map(u, v, half, half);
                    for (int32_t by = -1; by <= 1; ++by)
                        for (int32_t bx = -1; bx <= 1; ++bx) target.Put(t.x + bx, t.y + by, haloColour, halo565);
                    // Only the ink's own position is marked, not the block around it, so another
                    // label may come close enough for the halos to touch.
                    markCell(t);
                }
            }
    }
    // The ink: 15 - level shade steps per work pixel, spread over the rotated
    // grid's half steps unless the label lies along an axis.
    for (int32_t v = top; v < textBottom; ++v)
        for (int32_t u = left; u < textRight; ++u) {
            const uint8_t index = workPixels[int64_t(v) * workStride + u];
            if (index == white) continue;
            // Black ink at level 0 gives 15 steps, while a smoothed edge pixel at level 12 gives
            // 3. A level of 15 adds nothing.
            const int32_t n = 15 - iShadeTable[index];
            if (n <= 0) continue;
            // Along an axis each work pixel falls on one target pixel, so it gets all its steps at
            // once and the text stays crisp.
            if (snapped) {
                const TPoint t = map(u, v, 0, 0);
                target.Step(t.x, t.y, n);
                continue;
            }
            // Splits n into four nearly equal parts without losing any to rounding: 15 becomes 3,
            // 4, 4 and 4, and 1 becomes 0, 0, 0 and 1. Where two of the half steps fall on the
            // same pixel, their parts add up there.
            int32_t rest = n;
            const int32_t first = n >> 2;
            rest -= first;
            const int32_t second = rest / 3;
            rest -= second;
            const int32_t third = rest / 2;
            rest -= third;
            const TPoint a = map(u, v, 0, 0), b = map(u, v, 1, 0), c = map(u, v, 0, 1), d = map(u, v, 1, 1);
            target.Step(a.x, a.y, first);
            target.Step(b.x, b.y, second);
            target.Step(c.x, c.y, third);
            target.Step(d.x, d.y, rest);
        }
    return 1;
}

// Draws the chosen labels in portions. It returns 1 when CountItem asks for a pause and 0 when all
// are done. iLabelIndex and the work canvas carry over between calls, so the caller goes on by
// calling again.
int32_t CMapRenderer::PhaseLabels(int32_t* aPhase, int32_t* aProgress) {
    const bool driving = iOptions.iDrivingView != 0;
    const CArrayFix<TLabelRun>& runs = driving ? iLabels.Candidates() : iLabels.Runs();
    // The lowest level drawn: road detail 4 gives 3, and from 7 up everything is drawn.
    // iMaxNodeClass 15 lifts the limit altogether.
    const int32_t least = std::max(7 - iRoadDetail, 0);
    const TRect inner(iViewRect.left + 10, iViewRect.top + 10, iViewRect.right - 10, iViewRect.bottom - 10);
    while (iLabelIndex < runs.Count()) {
        // Moved on before drawing, so a pause after this label continues with the next one.
        const int32_t index = iLabelIndex++;
        TLabelRun run = runs[index];
        if (driving) {
            // A candidate that fitted: its run on the screen now, inside the
            // view less 10 pixels.
            TLabelRun& kept = iLabels.CandidatesForDrawing()[index];
            // The kept candidate is in world points, while run is a copy that takes the screen
            // ends of this pass. DrawLabel gets the copy, and the world points stay as they were.
            if (kept.iState & 1) continue;
            TPoint a, b;
            int32_t clippedA = 0, clippedB = 0;
            if (!RunOnScreen(kept, a, b) || (!(a == b) && !ClipLineToRect(inner, a, b, clippedA, clippedB)) ||
                (a == b && !inner.Contains(a))) {
                // Bit 1 takes the candidate out of drawing, here and in later calls, for as long
                // as it is set.
                kept.iState |= 1;
                continue;
            }
            run.iStart = a;
            run.iEnd = b;
            if (iOptions.iMaxNodeClass == 15 || (run.iPriority >> 3) >= least) DrawLabel(run);
            // What the drawing learnt (collisions, orientation) stays with it.
            kept.iState = run.iState;
            // iRenderA has to go back into the candidate, or the wider tolerance for a label
            // already snapped would not apply in the next pass.
            kept.iRenderA = run.iRenderA;
        } else if (iOptions.iMaxNodeClass == 15 || (run.iPriority >> 3) >= least) {
            DrawLabel(run);
        }
        if (CountItem()) {
            if (aPhase) *aPhase = iPhase;
            if (aProgress) *aProgress = iLabelIndex * 100 / std::max(runs.Count(), 1);
            return 1;
        }
    }
    // Freed once all runs are through, not at a pause.
    FreeLabelCanvas();
    return 0;
}

// ---- single map texts

namespace {

// The "|"-separated parts of a house-number text, in two columns. Maps
// that keep house numbers on a side of their lines begin every part with a
// side letter and one more character, not shown: "L" parts go left, the rest
// right, each column's parts side by side 4 pixels apart. Elsewhere even
// parts go left and odd ones right.
struct THouseColumns {
    // Only this many parts per column are stored one by one. iCount goes on counting beyond it, so
    // drawing must limit itself to KParts.
    static constexpr int32_t KParts = 24;
    static constexpr int32_t KGap = 4;
    Tbuf<256> iColumn[2];
    int32_t iWidest[2] = {0, 0};
    int32_t iCount[2] = {0, 0};
    bool iAlongLines = false;
    Tbuf<32> iPart[2][KParts];
    int32_t iRowWidth[2] = {0, 0};  // along lines: the parts and their gaps

    // The width the box gives a column.
    int32_t Width(int32_t aSide) const { return iAlongLines ? iRowWidth[aSide] : iWidest[aSide]; }
};

// Splits the text at each "|" and files the parts left or right. Along lines, "L 12|R 7|L 14"
// gives 12 and 14 on the left and 7 on the right. Elsewhere "12|7|14" gives the same by position
// alone.
void SplitHouseNumbers(const Tdes& aText, const CSpriteFont& aFont, bool aAlongLines, THouseColumns& aOut) {
    aOut.iAlongLines = aAlongLines;
    Tbuf<256> part;
    int32_t index = 0;
    auto take = [&]() {
        int32_t side = index & 1;
        int32_t skip = 0;
        if (aAlongLines) {
            side = part.Length() > 0 && part.CharAt(0) == 'L' ? 0 : 1;
            // At most two characters, so a part of just one is skipped whole and shown empty.
            skip = std::min(part.Length(), 2);
        }
        Tbuf<256> shown;
        for (int32_t i = skip; i < part.Length(); ++i) shown.AppendChar(part.CharAt(i));
        const int32_t width = aFont.StringWidth(shown);
        if (aOut.iCount[side] > 0) aOut.iColumn[side].AppendChar(' ');
        aOut.iColumn[side].Append(shown);
        // The row width grows only with parts that are stored, since only those are drawn. Two
        // parts of 10 and 12 pixels give 10 + 4 + 12 = 26.
        if (aAlongLines && aOut.iCount[side] < THouseColumns::KParts) {
            Tbuf<32>& stored = aOut.iPart[side][aOut.iCount[side]];
            for (int32_t i = 0; i < shown.Length() && stored.Length() < stored.MaxLength(); ++i)
                stored.AppendChar(shown.CharAt(i));
            aOut.iRowWidth[side] += (aOut.iCount[side] > 0 ? THouseColumns::KGap : 0) + width;
        }
        ++aOut.iCount[side];
        aOut.iWidest[side] = std::max(aOut.iWidest[side], width);
        part.SetLength(0);
        ++index;
    };
    for (int32_t i = 0; i < aText.Length(); ++i) {
        const uint32_t c = aText.CharAt(i);
        if (c == '|') take();
        else if (part.Length() < part.MaxLength()) part.AppendChar(c);
    }
    // The last part has no "|" behind it. A text without any "|", even an empty one, therefore
    // still makes one part.
    take();
}

// The font's measures for splitting a text into words, with the shields
// the renderer has loaded for the region of the view's centre.
class TFontWordMetrics : public MTextWordMetrics {
public:
    TFontWordMetrics(const CSpriteFont& aFont, const CMapRenderer& aRenderer, int32_t aRegion)
        : iFont(aFont), iRenderer(aRenderer), iRegion(aRegion) {}
    int32_t CharWidth(uint32_t aCode) const override { return iFont.CharWidth(aCode); }
    int32_t FontHeight() const override { return iFont.Height(); }
    // Tells the word splitter whether a number can be shown as a shield, and how large. Without a
    // loaded image the answer is -1 and the size stays untouched.
    int32_t ShieldFor(int32_t aKind, const Tdes& aNumber, const Tdes& aExtra, int32_t& aWidth,
                      int32_t& aHeight) const override {
        const int32_t sprite = ShieldSprite(aKind, aNumber, aExtra, 0);
        const CSprite* image = iRenderer.ShieldSpriteImage(sprite);
        if (!image) return -1;
        aWidth = image->Width();
        aHeight = image->Height();
        return sprite;
    }
    int32_t Region() const override { return iRegion; }

private:
    const CSpriteFont& iFont;
    const CMapRenderer& iRenderer;
    int32_t iRegion;
};

}  // namespace

// The region of the view's centre reads the texts' road numbers.
int32_t CMapRenderer::ViewCentreRegion() const {
    // 0 stands for no region when there is nothing to ask. The shield flag that RegionOfPoint also
    // returns is not needed here.
    if (!iMap || !iViewport) return 0;
    TPoint centre;
    iViewport->ScreenToWorld(centre, TPoint((iViewRect.left + iViewRect.right) / 2, (iViewRect.top + iViewRect.bottom) / 2));
    int32_t shields = 0;
    return iMap->RegionOfPoint(centre, shields);
}

// Lays a text out in words, some of them shields, and draws it if aDraw is set. Callers measure
// with aDraw false first, passing 0 for the colours, and then draw into a box of that size. Both
// ways run the same split and extent, so the lines break alike as long as the width is alike.
// Texts are read up to 256 characters.
TTextLayoutSize CMapRenderer::LayoutWords(const Tdes& aText, const TRect& aBox, const CSpriteFont& aFont, bool aDraw,
                                          int32_t aTextColour, int32_t aHaloColour) {
    const int32_t length = std::min(aText.Length(), 256);
    uint32_t codes[256];
    for (int32_t i = 0; i < length; ++i) codes[i] = aText.CharAt(i);
    const int32_t region = ViewCentreRegion();
    CArrayFix<TTextRenderWord> words(8);
    SplitIntoWords(codes, length, words, TFontWordMetrics(aFont, *this, region));
    // The line heights come out of BalancedExtent and go into PlaceWords, so the two calls must
    // follow each other on the same words and width.
    CArrayFix<int32_t> heights(4);
    const TTextLayoutSize extent = BalancedExtent(words, aBox.right - aBox.left, &heights);
    if (!aDraw || !iTarget) return extent;
    CArrayFix<TPlacedWord> placed(8);
    PlaceWords(words, aBox, heights, placed);
    auto drawText = [&](const Tdes& aText, int32_t aX, int32_t aY, int32_t aWidth, int32_t aHeight) {
        // Equal colours are the callers' way of asking for text without a halo, for use on a
        // filled box.
        if (aTextColour != aHaloColour) {
            DrawOutlinedText(TRect(aX, aY, aX + aWidth, aY + aHeight), aText, &aFont, aTextColour, aHaloColour);
            return;
        }
        DrawTextInColour(aText, aX, aY, &aFont, aTextColour);
    };
    for (const TPlacedWord& at : placed) {
        const TTextRenderWord& word = words[at.iIndex];
        Tbuf<256> text;
        for (int32_t i = 0; i < word.iTokenLength; ++i) text.AppendChar(codes[word.iTokenStart + i]);
        const CSprite* image = word.iSprite >= 0 ? ShieldSpriteImage(word.iSprite) : nullptr;
        if (!image) {
            drawText(text, at.iTopLeft.x, at.iTopLeft.y, word.iWidth, word.iHeight);
            continue;
        }
        // The shield centred on its line with its number, then the extra
        // text half a space on, then the character after the number.
        int32_t start = 0, tokenLength = 0;
        Tbuf<64> number;
        // The word list does not hold the number itself, so it is taken from the word's text again
        // with the same region that split it.
        FindRoadNumberToken(text, region, start, tokenLength, number);
        const int32_t middle = at.iTopLeft.y + at.iLineHeight / 2;
        DrawShield(TPoint(at.iTopLeft.x + image->Width() / 2, middle), word.iSprite, word.iShieldType, number, aFont);
        int32_t x = at.iTopLeft.x + image->Width();
        const int32_t textTop = middle - aFont.Height() / 2;
        // The position just behind what has been drawn. It moves on past the extra text if there
        // is any, so that the character picked up below is the right one.
        int32_t after = word.iTokenStart + word.iTokenLength;
        if (word.iExtraStart >= 0) {
            Tbuf<128> extra;
            for (int32_t i = 0; i < word.iExtraLength; ++i) extra.AppendChar(codes[word.iExtraStart + i]);
            x += aFont.CharWidth(' ') / 2;
            drawText(extra, x, textTop, aFont.StringWidth(extra), aFont.Height());
            x += aFont.StringWidth(extra);
            after = word.iExtraStart + word.iExtraLength;
        }
        // A character written straight after the number, such as a closing bracket, would be lost
        // otherwise. Space, slash and comma are left out.
        if (after < length && codes[after] != ' ' && codes[after] != '/' && codes[after] != ',') {
            Tbuf<4> next;
            next.AppendChar(codes[after]);
            drawText(next, x, textTop, aFont.StringWidth(next), aFont.Height());
        }
    }
    return extent;
}

// Places and draws one text: measure it, form its box, test or mark the mask, then paint in one of
// four ways. 1 means the text fits or was drawn, 0 that it was not. Flags: 0x800 tests the mask,
// 0x400 marks without testing, 0x200 stops before painting, 0x80 takes the box from aOutRect. 0x4
// fills the box, 0x20 and 0x40 move it up or down, 0x1000 means house numbers and 0x4000 a
// call-out.
int32_t CMapRenderer::DrawMapText(const TPoint& aPoint, const Tdes& aText, int32_t aTextColour, int32_t aHaloColour,
                                  int32_t aFont, uint32_t aFlags, TRect* aOutRect) {
    if (!iFonts || iFontCount <= 0 || !iTarget) return 0;
    const bool callout = aFlags & 0x4000;
    int32_t fontIndex = aFont;
    if (callout && aText.IsWide()) fontIndex += 2;  // two-byte texts need the larger glyphs
    const CSpriteFont* font = iFonts[std::clamp(fontIndex, 0, iFontCount - 1)];
    if (!font) return 0;
    const int32_t drawWidth = iViewRect.right - iViewRect.left;
    // Maps of the regions that write road numbers as shields lay texts out
    // in words.
    const bool words = (aFlags & 0x80000) && iMap && iMap->LaysTextInWords() && !(aFlags & 0x1000);
    int32_t width = font->StringWidth(aText), height = font->Height();
    if (words) {
        // A width this large keeps the words from wrapping, so the result is the size of the text
        // on one line.
        const TTextLayoutSize extent = LayoutWords(aText, TRect(0, 0, INT32_MAX / 2, 0), *font, false, 0, 0);
        width = extent.iWidth;
        height = extent.iHeight;
    }
    // Maps that write texts in words wrap every call-out, by words unless the
    // caller asks for the canvas's wrap.
    const bool calloutWrapped = callout && iMap && iMap->LaysTextInWords();
    const bool calloutWords = calloutWrapped && !(aFlags & 0x10000);
    // Style 40 lays the text out in lines at its "|" breaks.
    const bool lines = (aFlags & 0x100000) && !callout && !(aFlags & 0x1000) && !words;
    THouseColumns columns;
    Tbuf<KTextBufferSize> plain;  // the zero-terminated text for wrapped layout
    if (lines) {
        // Two bytes are kept free for the terminating zero that PtrZ needs; a longer text is cut.
        plain.Copy(aText, std::min(aText.ByteLength(), plain.Capacity() - 2));
        TTextExtent extent;
        iTarget->DrawText(extent, KTextWrap | KTextMeasureOnly, plain.PtrZ(), TRect(0, 0, drawWidth, 4096), font);
        width = extent.iWidest;
        height = extent.iHeight;
    }
    TRect box;
    // House numbers are split into their columns also when drawn into a
    // box measured before.
    if (aFlags & 0x1000) SplitHouseNumbers(aText, *font, iHouseNumbersAlongLines, columns);
    // The given box is used as it is, without margins, shifts or the view limits below. width and
    // height still come from the measuring above and centre the text in it.
    if ((aFlags & 0x80) && aOutRect) {
        box = *aOutRect;
    } else if (aFlags & 0x1000) {
        // Six pixels lie around the separator, and four more if a column is empty. Columns of 20
        // and 14 give 40; a column of 20 beside an empty one gives 30.
        width = columns.Width(0) + columns.Width(1) + 6 + (columns.iCount[0] == 0 || columns.iCount[1] == 0 ? 4 : 0);
        height = (aFlags & 0x40000) ? 2 * height : height;
        box = TRect(aPoint.x - width / 2, aPoint.y - height / 2, aPoint.x - width / 2 + width,
                    aPoint.y - height / 2 + height);
    } else if (callout) {
        // Wrapped at three quarters of the drawing width, in a balloon above
        // (or below) the point.
        plain.Copy(aText, std::min(aText.ByteLength(), plain.Capacity() - 2));
        if (calloutWords) {
            const TTextLayoutSize extent = LayoutWords(aText, TRect(0, 0, drawWidth * 3 / 4, 0), *font, false, 0, 0);
            width = extent.iWidth;
            height = extent.iHeight;
        } else if (width > drawWidth * 3 / 4 || calloutWrapped) {
            TTextExtent extent;
            iTarget->MeasureTextBalanced(extent, plain.PtrZ(), drawWidth * 3 / 4, font);
            width = extent.iWidest;
            height = extent.iHeight;
        }
        // g is the gap between the point and the text, where the balloon's pointer goes. Flag
        // 0x8000 takes it away.
        const int32_t g = (aFlags & 0x8000) ? 0 : 15, h = height / 2;
        int32_t centreY;
        if (aFlags & 0x200000) {
            // Below the point, unless fewer than 35 pixels are left to the view's bottom. With
            // height 20 and g 15 the centre lies 25 below the point, or 44 above it.
            centreY = iViewRect.bottom - aPoint.y < 35 ? aPoint.y - (h + g + 19) : aPoint.y + h + g;
        } else if (aFlags & 0x8000) {
            centreY = aPoint.y - h;
        } else {
            // Above the point by default. For height 20 the centre is 25 above, and it changes to
            // 25 below when the point is less than 55 pixels from the view's top.
            centreY = aPoint.y - iViewRect.top < height + 35 ? aPoint.y + h + 15 : aPoint.y - (h + 15);
        }
        box = TRect(aPoint.x - width / 2, centreY - h, aPoint.x - width / 2 + width, centreY - h + height);
        box.Grow(2, 2);
        // At least 2 pixels from the left edge, 3 from the right and bottom.
        if (box.right > iViewRect.right - 3) box.Move(iViewRect.right - 3 - box.right, 0);
        // After the right edge on purpose: a box wider than the view ends up aligned at its left,
        // where the text begins.
        if (box.left < iViewRect.left + 2) box.Move(iViewRect.left + 2 - box.left, 0);
        if (box.bottom > iViewRect.bottom - 3) box.Move(0, iViewRect.bottom - 3 - box.bottom);
    } else {
        box = TRect(aPoint.x - width / 2, aPoint.y - height / 2, aPoint.x - width / 2 + width,
                    aPoint.y - height / 2 + height);
        box.Grow(2, 2);
        // Taken before the two shifts, so that 0x20 puts the box's bottom at the point and 0x40
        // its top. The extra margin of flag 0x8 comes afterwards and does not change the shift.
        const int32_t half = (box.bottom - box.top) / 2;
        if (aFlags & 0x20) box.Move(0, -half);
        if (aFlags & 0x40) box.Move(0, half);
        if (aFlags & 0x8) box.Grow(2, 1);
    }
    // Handed out before the tests, so a caller that measures gets the box even when the answer is
    // 0.
    if (aOutRect) *aOutRect = box;
    if (!box.Intersects(iViewRect)) return 0;
    if (aFlags & 0x800) {
        TRect tested = box;
        // Asks for 8 pixels of free room all round. Only the tested rectangle grows, not the box
        // that is drawn.
        if (aFlags & 0x20000) tested.Grow(8, 8);
        if (iLabelMask.TestRect(tested, (aFlags & 0x200) ? 0 : 1)) return 0;
    }
    if (aFlags & 0x400) iLabelMask.MarkRect(box);
    // The end of a measuring call. The mask was tested with 0 above, so asking does not take the
    // place.
    if (aFlags & 0x200) return 1;
    uint8_t colours[256];
    for (int32_t i = 0; i < 256; ++i) colours[i] = uint8_t(i);
    // Glyphs are drawn in black, so sending the black index to another colour colours the text.
    // ClearColourMap has to follow, or whatever is drawn next in black would change colour too.
    auto ink = [&](int32_t aColour) {
        colours[KIndexBlack] = uint8_t(aColour);
        iTarget->SetColourMap(colours);
    };
    if (callout) {
        // The balloon: the box with a pointer 10 pixels wide toward the
        // point, kept 12 pixels inside the box's ends, blended 60 % over the
        // map and outlined in black.
        const bool below = box.top > aPoint.y;
        const int32_t edge = below ? box.top : box.bottom;
        // The inner max keeps the clamp's upper limit from falling below its lower one in a narrow
        // box. For a box from 100 to 200 and a point at 120, the base is 115 and the pointer spans
        // 115 to 125.
        int32_t base = std::clamp(aPoint.x - 5, box.left + 12, std::max(box.left + 12, box.right - 22));
        // The base stays within 15 pixels left and 5 right of the point, which limits the
        // pointer's slant. This wins over the 12-pixel margin: a point at 105 before the same box
        // moves the base from 112 back to 110.
        base = std::clamp(base, aPoint.x - 15, aPoint.x + 5);
        const TPoint balloon[7] = {TPoint(box.left, box.top),         TPoint(box.right, box.top),
                                   TPoint(box.right, box.bottom),     TPoint(box.left, box.bottom),
                                   TPoint(base, edge),                aPoint,
                                   TPoint(base + 10, edge)};
        const uint16_t fill = iPalette->Colour565(aHaloColour);
        const struct {
            int32_t iR, iG, iB;
        } rgb = {(fill >> 11) * 255 / 31, ((fill >> 5) & 63) * 255 / 63, (fill & 31) * 255 / 31};
        // The rows cover the box and the stretch out to the point, on whichever side it lies.
        for (int32_t y = std::min(box.top, aPoint.y); y <= std::max(box.bottom, aPoint.y); ++y)
            for (int32_t x = box.left; x <= box.right; ++x) {
                const bool inBox = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                bool inPointer = false;
                const TPoint tri[3] = {balloon[4], balloon[5], balloon[6]};
                // Counts the triangle's edges that cross the row to the right of x; an odd number
                // means inside. The first condition passes only edges with ends on different sides
                // of the row, so the division cannot meet zero.
                for (int32_t i = 0, j = 2; i < 3; j = i++)
                    if ((tri[i].y > y) != (tri[j].y > y) &&
                        x < (tri[j].x - tri[i].x) * (y - tri[i].y) / double(tri[j].y - tri[i].y) + tri[i].x)
                        inPointer = !inPointer;
                // One blend per pixel, whether it is in the box, the pointer or both. Two passes
                // would darken or lighten the overlap twice. 153 of 255 is the 60 %.
                if (inBox || inPointer) iTarget->BlendPixel(x, y, rgb.iR, rgb.iG, rgb.iB, 153);
            }
        const int32_t black = iScheme.iNamed[EColourBlack];
        const TPoint outline[5] = {TPoint(box.left, box.top),      TPoint(box.right, box.top),
                                   TPoint(box.right, box.bottom),  TPoint(box.left, box.bottom),
                                   TPoint(box.left, box.top)};
        for (int32_t i = 0; i < 4; ++i) iTarget->DrawLine(outline[i], outline[i + 1], black, 1);
        iTarget->DrawLine(balloon[4], balloon[5], black, 1);
        iTarget->DrawLine(balloon[5], balloon[6], black, 1);
        if (calloutWords) {
            LayoutWords(aText, TRect(box.left, box.top + 2, box.right, box.bottom - 2), *font, true, aTextColour,
                        aTextColour);
            return 1;
        }
        ink(aTextColour);
        // A box measured before (flag 0x80) skipped the copy above: the
        // text must still be laid out from its own characters.
        plain.Copy(aText, std::min(aText.ByteLength(), plain.Capacity() - 2));
        TTextExtent extent;
        // Takes off the 2 pixels the box was grown by, so the wrap width matches the one measured.
        TRect inner = box;
        inner.Shrink(2, 2);
        iTarget->DrawText(extent, KTextWrap | KTextCentre, plain.PtrZ(), inner, font);
        iTarget->ClearColourMap();
        return 1;
    }
    if (aFlags & 0x1000) {
        // Two columns on white stripes, the separator a line between them.
        const int32_t middle = box.left + columns.Width(0) + 3;
        const int32_t white = iScheme.iNamed[EColourWhite], black = iScheme.iNamed[EColourBlack];
        if (aFlags & 0x4) iTarget->FillRect(box, aHaloColour, KFlatFill);
        iTarget->FillRect(TRect(box.left, box.top, middle - 1, box.bottom), white, KFlatFill);
        iTarget->FillRect(TRect(middle + 1, box.top, box.right, box.bottom), white, KFlatFill);
        iTarget->DrawLine(TPoint(middle, box.top), TPoint(middle, box.bottom - 1), black, 1);
        ink(black);
        if (columns.iAlongLines) {
            for (int32_t side = 0; side < 2; ++side) {
                int32_t x = side == 0 ? box.left + 1 : middle + 2;
                // iCount also counts parts beyond the 24 stored ones, hence the limit.
                for (int32_t i = 0; i < std::min(columns.iCount[side], int32_t(THouseColumns::KParts)); ++i) {
                    iTarget->DrawTextLine(columns.iPart[side][i], x, box.top, font, 0);
                    x += font->StringWidth(columns.iPart[side][i]) + THouseColumns::KGap;
                }
            }
        } else {
            iTarget->DrawTextLine(columns.iColumn[0], box.left + 1, box.top, font, 0);
            iTarget->DrawTextLine(columns.iColumn[1], middle + 2, box.top, font, 0);
        }
        iTarget->ClearColourMap();
        return 1;
    }
    // Centred by the text's own size, so the margins and any box given from outside share out the
    // rest evenly.
    const int32_t textTop = box.top + ((box.bottom - box.top) - height) / 2;
    const int32_t textLeft = box.left + ((box.right - box.left) - width) / 2;
    if (words) {
        if (aFlags & 0x4) iTarget->FillRect(box, aHaloColour, KFlatFill);
        // With a filled box the text colour goes in twice, which LayoutWords takes as "no halo".
        LayoutWords(aText, TRect(textLeft - 2, textTop, textLeft + width + 2, textTop + height), *font, true,
                    aTextColour, (aFlags & 0x4) ? aTextColour : aHaloColour);
        return 1;
    }
    // A text in lines: in the text colour on its box, or with the halo.
    auto drawLines = [&](int32_t aColour, int32_t aDx, int32_t aDy) {
        // Sets and clears the colour map itself, so the halo and text passes can follow one
        // another in any colour.
        ink(aColour);
        TTextExtent extent;
        iTarget->DrawText(extent, KTextMiddle | KTextWrap, plain.PtrZ(),
                          TRect(textLeft + aDx, textTop + aDy, textLeft + width + aDx, textTop + height + aDy), font);
        iTarget->ClearColourMap();
    };
    if (aFlags & 0x4) {
        iTarget->FillRect(box, aHaloColour, KFlatFill);
        // Flag 0x8 gives a double frame, white on the box and black one pixel outside it. Flag
        // 0x10 leaves the frame off, and otherwise there is one in the text colour.
        if (aFlags & 0x8) {
            iTarget->DrawRect(box, iScheme.iNamed[EColourWhite], 0);
            TRect outer = box;
            outer.Grow(1, 1);
            iTarget->DrawRect(outer, iScheme.iNamed[EColourBlack], 0);
        } else if (!(aFlags & 0x10)) {
            iTarget->DrawRect(box, aTextColour, 0);
        }
        if (lines) {
            drawLines(aTextColour, 0, 0);
            return 1;
        }
        ink(aTextColour);
        iTarget->DrawTextLine(aText, textLeft, textTop, font, 0);
        iTarget->ClearColourMap();
    } else if (lines) {
        // Four copies shifted diagonally by one pixel make the halo. The text must come last, or
        // the copies would cover it.
        static const int32_t KHalo[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& offset : KHalo) drawLines(aHaloColour, offset[0], offset[1]);
        drawLines(aTextColour, 0, 0);
    } else {
        DrawOutlinedText(TRect(textLeft, textTop, textLeft + width, textTop + height), aText, font, aTextColour,
                         aHaloColour);
    }
    return 1;
}

// The colour map is the identity except for black, so the black glyphs come out in aColour. It is
// cleared again before returning, and any map set before the call is lost.
void CMapRenderer::DrawTextInColour(const Tdes& aText, int32_t aX, int32_t aY, const CSpriteFont* aFont,
                                    int32_t aColour) {
    if (!aFont || !iTarget) return;
    uint8_t colours[256];
    for (int32_t i = 0; i < 256; ++i) colours[i] = uint8_t(i);
    colours[KIndexBlack] = uint8_t(aColour);
    iTarget->SetColourMap(colours);
    iTarget->DrawTextLine(aText, aX, aY, aFont, 0);
    iTarget->ClearColourMap();
}

// Works like the halo above for a single line: four shifted copies in the halo colour, then the
// text on top. Only the rectangle's left top corner matters, and nothing is clipped to its size.
void CMapRenderer::DrawOutlinedText(const TRect& aRect, const Tdes& aText, const CSpriteFont* aFont,
                                    int32_t aTextColour, int32_t aHaloColour) {
    if (!aFont || !iTarget) return;
    uint8_t colours[256];
    for (int32_t i = 0; i < 256; ++i) colours[i] = uint8_t(i);
    static const int32_t KHalo[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    colours[KIndexBlack] = uint8_t(aHaloColour);
    iTarget->SetColourMap(colours);
    for (const auto& offset : KHalo) iTarget->DrawTextLine(aText, aRect.left + offset[0], aRect.top + offset[1], aFont, 0);
    colours[KIndexBlack] = uint8_t(aTextColour);
    iTarget->SetColourMap(colours);
    iTarget->DrawTextLine(aText, aRect.left, aRect.top, aFont, 0);
    iTarget->ClearColourMap();
}

// Shortens a text to the view's width less 8 pixels. The full text is copied first, so every early
// return leaves a usable result, cut only where aOut is too small.
void CMapRenderer::FitTextWithEllipsis(Tdes& aOut, const Tdes& aText, int32_t aFont) const {
    aOut.Copy(aText, std::min(aText.ByteLength(), aOut.Capacity()));
    if (!iFonts || iFontCount <= 0) return;
    const CSpriteFont* font = iFonts[std::clamp(aFont, 0, iFontCount - 1)];
    const int32_t room = (iViewRect.right - iViewRect.left) - 8;
    if (!font || font->StringWidth(aOut) <= room) return;
    // Maps that write texts in words keep the last word whole (a road
    // number, mostly) and shorten what comes before it.
    int32_t tail = -1;
    if (iMap && iMap->LaysTextInWords()) {
        const int32_t length = std::min(aText.Length(), 256);
        uint32_t codes[256];
        for (int32_t i = 0; i < length; ++i) codes[i] = aText.CharAt(i);
        CArrayFix<TTextRenderWord> words(8);
        SplitIntoWords(codes, length, words, TFontWordMetrics(*font, *this, ViewCentreRegion()));
        // A single word has no last word to keep apart, so tail stays -1 and the text is cut at
        // its end.
        if (words.Count() > 1) tail = words[words.Count() - 1].iTokenStart;
    }
    // Keeps the end: "Long Street A12" may become "Long S... A12". The front is cut character by
    // character until it fits beside the dots and the last word.
    if (tail > 0) {
        Tbuf<256> rest;
        rest.Copy(Tptr("... "));
        for (int32_t i = tail; i < aText.Length() && rest.Length() < rest.MaxLength(); ++i)
            rest.AppendChar(aText.CharAt(i));
        const int32_t restWidth = font->StringWidth(rest);
        int32_t keep = tail;
        aOut.SetLength(0);
        for (int32_t i = 0; i < keep; ++i) aOut.AppendChar(aText.CharAt(i));
        while (aOut.Length() > 0 && font->StringWidth(aOut) + restWidth > room) aOut.SetLength(aOut.Length() - 1);
        // An empty front means the last word alone already takes the room. The result is then
        // rebuilt from the full text and cut at the end instead.
        if (aOut.Length() > 0) {
            for (int32_t i = 0; i < rest.Length() && aOut.Length() < aOut.MaxLength(); ++i)
                aOut.AppendChar(rest.CharAt(i));
            return;
        }
        // Not even one character fits before the last word: cut at the end.
        aOut.Copy(aText, std::min(aText.ByteLength(), aOut.Capacity()));
    }
    // The dots' width is reserved while cutting, so they still fit when added.
    const int32_t dots = font->StringWidth(Tptr("..."));
    while (aOut.Length() > 0 && font->StringWidth(aOut) + dots > room) aOut.SetLength(aOut.Length() - 1);
    for (int32_t i = 0; i < 3 && aOut.Length() < aOut.MaxLength(); ++i) aOut.AppendChar('.');
}

int32_t CMapRenderer::DrawNodeDot(const TPoint& aPoint, int32_t aType) {
    if (aType < 13 || aType > 15 || iEffectiveScale >= 64) return 0;
    // The dot shrinks with the scale: 8 pixels at scale 0, 4 at 32, 1 at 63. From 64 on it would
    // reach 0, which the test above keeps out.
    const int32_t r = 8 - iEffectiveScale / 8;
    const int32_t middle = aType == 13 ? EColourWhite : aType == 14 ? EColourGrey : EColourDarkGrey;
    DrawTwoToneDot(aPoint, r, iPalette->Colour565(iScheme.iNamed[EColourBlack]),
                   iPalette->Colour565(iScheme.iNamed[middle]), 0);
    return r;
}

// Builds the same box as DrawMapText does for a plain text and must be kept in step with it, or a
// place tested here would not be the one the text takes. The answer is the mask's: nonzero means
// taken.
int32_t CMapRenderer::TestTextBox(const TPoint& aCentre, int32_t aWidth, int32_t aHeight, uint32_t aFlags,
                                  bool aTestOnly) {
    TRect box(aCentre.x - aWidth / 2, aCentre.y - aHeight / 2, aCentre.x - aWidth / 2 + aWidth,
              aCentre.y - aHeight / 2 + aHeight);
    box.Grow(2, 2);
    const int32_t half = (box.bottom - box.top) / 2;
    if (aFlags & 0x20) box.Move(0, -half);
    if (aFlags & 0x40) box.Move(0, half);
    if (aFlags & 0x8) box.Grow(2, 1);
    return iLabelMask.TestRect(box, aTestOnly ? 0 : 1);
}

// Draws a round dot, with a second one 2 pixels smaller on top if the colours differ. Flag 0x200
// draws nothing, so a measuring call can pass its flags straight on.
void CMapRenderer::DrawTwoToneDot(const TPoint& aPoint, int32_t aWidth, uint16_t aColourA, uint16_t aColourB,
                                  uint32_t aFlags) {
    if (aWidth <= 0 || (aFlags & 0x200) || !iTarget) return;
    auto dot = [&](int32_t aSize, uint16_t aColour) {
        const int32_t r0 = aSize / 2;
        for (int32_t y = 0; y < aSize; ++y)
            for (int32_t x = 0; x < aSize; ++x) {
                // Doubled coordinates put the centre between pixels for even sizes. At size 4 the
                // corner is at (-3, -3), 18 > 16, and left out; its neighbour at (-1, -3) gives 10
                // and is filled.
                const int32_t dx = 2 * x + 1 - aSize, dy = 2 * y + 1 - aSize;
                if (dx * dx + dy * dy > aSize * aSize) continue;
                const int32_t px = aPoint.x - r0 + x, py = aPoint.y - r0 + y;
                if (px < 0 || py < 0 || px >= iTarget->Width() || py >= iTarget->Height()) continue;
                uint8_t* row = iTarget->Pixels() + int64_t(py) * iTarget->Stride();
                if (iTarget->BitsPerPixel() == 16) reinterpret_cast<uint16_t*>(row)[px] = aColour;
                else row[px] = uint8_t(NearestColourIndex((aColour >> 8) & 0xF8, (aColour >> 3) & 0xFC, (aColour << 3) & 0xF8));
            }
    };
    dot(aWidth, aColourA);
    // A dot of 3 pixels or less has no room for an inner one and stays in the first colour.
    if (aColourB != aColourA && aWidth > 3) dot(aWidth - 2, aColourB);
}

// ---- places

bool CMapRenderer::PlaceOnScreen(const TPoint& aWorld, TPoint& aScreen) const {
    // Gives the place's screen point. In perspective it must lie in the plane window and, once
    // projected, below the picture's top row; on false aScreen is not a point to draw at.
    iViewport->WorldToScreen(aWorld, aScreen);
    if (iOptions.iPerspective && iPerspective) {
        if (!iPerspective->PlaneWindow().Contains(aScreen)) return false;
        const TPoint plane = aScreen;
        iPerspective->Project(aScreen, plane);
        return aScreen.y > iPerspective->TopRow();
    }
    return true;
}

// Draws a place's name with its dot, or a symbol with its name. The name decides: if it finds no
// room, the dot is left out as well and 0 comes back. aListName is the name of a city-list record,
// which is recognised by its negative id.
int32_t CMapRenderer::DrawPlaceLabel(const TNodeRec& aNode, uint32_t aFlags, int32_t aListName) {
    TPoint point;
    if (!PlaceOnScreen(TPoint(aNode.iX, aNode.iY), point)) return 0;
    const int32_t type = aNode.iClass;
    const bool chinese = iOptions.iChineseLawRules != 0;
    const TPlaceLabelStyle style =
        PlaceLabelStyle(type, iScaleHalvings, iOptions.iFontIndex, iEffectiveScale, iFontCount, chinese);
    const bool night = iOptions.iNight != 0;
    const int32_t textColour = iScheme.iNamed[night ? EColourWhite : EColourBlack];
    const int32_t haloColour = iScheme.iNamed[night ? EColourBlack : EColourWhite];
    uint32_t flags = aFlags | uint32_t(style.iTextFlags);
    // Under Chinese law the larger places are named whatever lies there.
    if (chinese && type <= 7 && iOptions.iMaxNodeClass <= 7) flags &= ~0x800u;
    const TPoint dotPoint = point;
    int32_t c = style.iDotSize;
    if (type > 12) {
        // A symbol's name stands above its dot.
        c = std::max(8 - iEffectiveScale / 8, 1);
    }
    // Lifts the text's anchor to the top of the dot. dotPoint keeps the place itself for the
    // drawing of the dot.
    point.y -= c / 2;
    if (flags & 0x800) {
        if (!DrawMapText(point, Tptr("www"), textColour, haloColour, style.iFont, flags | 0x200, nullptr)) return 0;
    }
    Tbuf<256> name, second;
    const int32_t nameId = type <= 3 ? -1 : aNode.iId < 0 ? aListName : iMap->NodeNameId(aNode);
    const int32_t names = nameId >= 0 ? iMap->PlaceNames(nameId, name, second) : 0;
    // Types 4 to 11 are nothing without a name and end here. A symbol above 12 goes on and still
    // gets its dot.
    if (names == 0) {
        point.y += c / 2;
        if (type >= 4 && type <= 11) return 0;
    } else if (names == 2 && type == 12 && DrawTwoLinePlaceName(point, name, second, style, flags)) {
        // both lines drawn
    } else if (!DrawMapText(point, name, textColour, haloColour, style.iFont, flags, nullptr)) {
        return 0;
    }
    if (type > 12) DrawNodeDot(dotPoint, type);
    if (type >= 4 && type <= 11) {
        const uint16_t halo565 = iPalette->Colour565(haloColour), text565 = iPalette->Colour565(textColour);
        // Without 0x200 the dot of a type 7 place is drawn even in a measuring call.
        const uint32_t dotFlags = chinese && type == 7 ? flags & ~0x200u : flags;
        if (chinese && type <= 6) c = std::max(c, 4);
        // Makes a ring around the dot. For c = 6 there are 8 pixels in the text colour, 6 in the
        // halo colour and 4 in the text colour again, from the outside in.
        if (style.iRing) DrawTwoToneDot(dotPoint, c + 2, text565, halo565, dotFlags);
        DrawTwoToneDot(dotPoint, c, halo565, text565, dotFlags);
    }
    return 1;
}

// Measures both lines before drawing either. On false nothing has been drawn, and DrawPlaceLabel
// falls back to the first name alone.
bool CMapRenderer::DrawTwoLinePlaceName(const TPoint& aPoint, const Tdes& aFirst, const Tdes& aSecond,
                                        const TPlaceLabelStyle& aStyle, uint32_t aFlags) {
    const bool night = iOptions.iNight != 0;
    const int32_t textColour = iScheme.iNamed[night ? EColourWhite : EColourBlack];
    const int32_t haloColour = iScheme.iNamed[night ? EColourBlack : EColourWhite];
    // The second name in the smaller font right above the point, the first
    // above it; both only when both fit.
    TRect lower;
    const uint32_t measure = aFlags | 0x200;
    if (!DrawMapText(aPoint, aSecond, textColour, haloColour, aStyle.iSecondFont, measure, &lower)) return false;
    // The first name's point goes up by the full height of the second one's box, so the two boxes
    // meet without overlapping.
    const TPoint upper(aPoint.x, aPoint.y - (lower.bottom - lower.top));
    if (!DrawMapText(upper, aFirst, textColour, haloColour, aStyle.iFont, measure, nullptr)) return false;
    // Both fit: drawn without testing again (the two boxes touch), their
    // boxes marked as a tested text's would be.
    const uint32_t draw = (aFlags & ~0x800u) | ((aFlags & 0x800) ? 0x400u : 0u);
    DrawMapText(upper, aFirst, textColour, haloColour, aStyle.iFont, draw, nullptr);
    DrawMapText(aPoint, aSecond, textColour, haloColour, aStyle.iSecondFont, draw, nullptr);
    return true;
}

// In the driving view this remembers each place it draws, so that names stay put from pass to pass
// instead of competing anew. The list is sorted, and a place already in it returns 0 here because
// RefreshKeptPlaceLabels has dealt with it. That call therefore has to come first in a pass.
int32_t CMapRenderer::DrawPlaceKept(const TNodeRec& aNode, int32_t aListName) {
    if (!iOptions.iDrivingView) return DrawPlaceLabel(aNode, 0x800, aListName);
    // Sorted by type, then city-list records after nodes, then identifier
    // (a city-list record's name).
    const bool listed = aNode.iId < 0;
    const int32_t id = listed ? aListName : aNode.iId;
    auto before = [&](const TKeptPlace& aKept) {
        const bool keptListed = aKept.iNode.iId < 0;
        const int32_t keptId = keptListed ? aKept.iListName : aKept.iNode.iId;
        if (aKept.iNode.iClass != aNode.iClass) return aKept.iNode.iClass < aNode.iClass;
        if (keptListed != listed) return !keptListed;
        return keptId < id;
    };
    // Finds the first entry that does not sort before this place. That is the place itself if it
    // is kept, and otherwise the spot where it belongs.
    int32_t low = 0, high = iKeptPlaceCount;
    while (low < high) {
        const int32_t mid = (low + high) / 2;
        if (before(iKeptPlaces[mid])) low = mid + 1;
        else high = mid;
    }
    if (low < iKeptPlaceCount && !before(iKeptPlaces[low]) && iKeptPlaces[low].iNode.iClass == aNode.iClass &&
        (iKeptPlaces[low].iNode.iId < 0) == listed &&
        (listed ? iKeptPlaces[low].iListName : iKeptPlaces[low].iNode.iId) == id)
        return 0;  // kept: drawn at the start of the pass
    // 0x20000 on top of the test asks for 8 pixels of free room, so a new name does not crowd the
    // ones already kept.
    const int32_t drawn = DrawPlaceLabel(aNode, 0x20800, aListName);
    // Only a drawn place is kept. With the list full it is still drawn, but not remembered, and
    // has to find its room again in the next pass.
    if (drawn && iKeptPlaceCount < KKeptPlaces) {
        // Moves the entries up from the end, so that none is overwritten before it has been
        // copied.
        for (int32_t i = iKeptPlaceCount; i > low; --i) iKeptPlaces[i] = iKeptPlaces[i - 1];
        iKeptPlaces[low].iNode = aNode;
        iKeptPlaces[low].iListName = listed ? aListName : -1;
        iKeptPlaces[low].iDrawn = true;
        ++iKeptPlaceCount;
    }
    return drawn;
}

// Draws the kept places ahead of all new ones, so they get their room first. Entries still in view
// are moved down over dropped ones in their old order, which keeps the list sorted for
// DrawPlaceKept's search.
void CMapRenderer::RefreshKeptPlaceLabels() {
    int32_t kept = 0;
    for (int32_t i = 0; i < iKeptPlaceCount; ++i) {
        TKeptPlace place = iKeptPlaces[i];
        const int32_t type = place.iNode.iClass;
        if (!iDrawRect.Contains(TPoint(place.iNode.iX, place.iNode.iY))) continue;  // left the view: dropped
        // A place whose type is too small for the current setting is not drawn, but it stays in
        // the list with its old iDrawn.
        if (iOptions.iMaxNodeClass > 11 || iOptions.iMaxNodeClass >= type) {
            // Drawn before: it keeps its place unless something took it;
            // held back before: it comes back only with room around it.
            const uint32_t flags = place.iDrawn ? 0x800 : 0x20800;
            // A kept place that fails is not removed; it is held back and tried again in the next
            // pass.
            place.iDrawn = DrawPlaceLabel(place.iNode, flags, place.iListName) != 0;
        }
        iKeptPlaces[kept++] = place;
    }
    iKeptPlaceCount = kept;
}

// Resets all counters of the place phases and returns the phase to begin with, 191 for the city
// list or 192 for the map's nodes. The node query is opened here only in the second case, because
// PhaseCityList opens it itself when it is needed.
int32_t CMapRenderer::StartPlaces() {
    iPlaceTable.Reset();
    iPlaceIndex = 0;
    iPlaceSweep = 0;
    iPlacesCounted = 0;
    iCityListIndex = 0;
    // 0 means no list. OfferNode skips types up to this value, so at 0 it holds nothing back.
    iCityListTop = iMap->CityListCount() > 0 ? iMap->CityListHighestType() : 0;
    if (iCityListTop > 0) return 191;
    iQuery->BeginNodes(iDrawRect);
    return 192;
}

int32_t CMapRenderer::PhaseCityList(int32_t* aPhase, int32_t* aProgress) {
    const int32_t count = iMap->CityListCount();
    while (iCityListIndex < count) {
        TNodeRec node;
        int32_t name = -1;
        // The index moves on with the reading, so a pause below resumes at the next entry, and an
        // entry that cannot be read is passed over.
        const int32_t read = iMap->CityListEntry(iCityListIndex++, node, name);
        if (read && node.iClass <= iOptions.iMaxNodeClass && iDrawRect.Contains(TPoint(node.iX, node.iY))) {
            // Counted whether its name fits or not.
            DrawPlaceKept(node, name);
            ++iPlacesCounted;
        }
        if (CountItem()) {
            if (aPhase) *aPhase = iPhase;
            if (aProgress) *aProgress = 0;
            return 1;
        }
    }
    // Few places from the list and smaller ones wanted: the nodes follow.
    if (iPlacesCounted < 32 && iCityListTop < iOptions.iMaxNodeClass) {
        // Goes on to the nodes with the count starting afresh. A list that gave 32 places or more,
        // or that already reaches the wanted type, skips them and goes to phase 200.
        iPlacesCounted = 0;
        iQuery->BeginNodes(iDrawRect);
        iPhase = 192;
    } else {
        iPhase = 200;
    }
    return 0;
}

// Takes one node from the query. With aPlaces false it draws symbols at once; with aPlaces true it
// gathers places of types 4 to 11 in the table, so that they can be drawn in the table's order
// rather than the order read.
void CMapRenderer::OfferNode(const TNodeRec& aNode, bool aPlaces) {
    const int32_t type = aNode.iClass;
    if (!aPlaces) {
        // Types 13 and 14 are drawn at any setting, 12 and 15 only when node classes above 12 are
        // wanted.
        if (type == 13 || type == 14 || ((type == 12 || type == 15) && iOptions.iMaxNodeClass > 12))
            DrawPlaceKept(aNode);
        return;
    }
    // The city list drew the places up to its highest type.
    if (type <= 3 || type > 11 || type <= iCityListTop || type > iOptions.iMaxNodeClass ||
        !iDrawRect.Contains(TPoint(aNode.iX, aNode.iY)))
        return;
    TNodeRec out;
    if (iPlaceSweep == 0) {
        // In the first sweep whatever the table hands back is left aside. If the table was full,
        // PhasePlaceTable has all nodes read once more to pick those up.
        iPlaceTable.Insert(aNode, out);
    } else if (iPlaceTable.Insert(aNode, out) && out.iClass <= iOptions.iMaxNodeClass) {
        // Only what the full table hands back is drawn at once.
        DrawPlaceKept(out);
    }
}

// Feeds nodes to OfferNode until the query ends or a pause is due. The query keeps the position,
// so the next call goes on behind the last node. It does not change iPhase itself; 0 merely says
// that the nodes are through.
int32_t CMapRenderer::PhaseNodes(int32_t* aPhase, int32_t* aProgress, bool aPlaces) {
    while (const TNodeRec* node = iQuery->NextNode()) {
        OfferNode(*node, aPlaces);
        if (CountItem()) {
            if (aPhase) *aPhase = iPhase;
            if (aProgress) *aProgress = iQuery->Progress();
            return 1;
        }
    }
    return 0;
}

// Follows the reading of the nodes. After the first sweep it draws the table, then either sends
// the renderer back to phase 192 for a second reading or ends the places with phase 200. After the
// second sweep it goes straight to 200, so the nodes are not read a third time.
int32_t CMapRenderer::PhasePlaceTable(int32_t* aPhase, int32_t* aProgress) {
    if (iPlaceSweep == 0) {
        while (iPlaceIndex < iPlaceTable.Count()) {
            DrawPlaceKept(iPlaceTable.At(iPlaceIndex++));
            // Asked after drawing, so each call gets at least one place done even if the time is
            // already up.
            if (ClockExpired()) {
                if (aPhase) *aPhase = iPhase;
                if (aProgress) *aProgress = iQuery->Progress();
                return 1;
            }
        }
        // A table that is not full held every place offered, so a second reading would bring
        // nothing new.
        if (iPlaceTable.Full() && iOptions.iMaxNodeClass > 6) {
            // The largest places are placed; the rest follow where there is room.
            iPlaceSweep = 1;
            // The query starts again from the beginning. iPlaceSweep must be 1 by then, so that
            // OfferNode draws what the full table hands back instead of leaving it aside.
            iQuery->BeginNodes(iDrawRect);
            iPhase = 192;
            return 0;
        }
    }
    iPhase = 200;
    return 0;
}
