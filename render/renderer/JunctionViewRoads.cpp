// The junction view's real-geometry picture: which nodes make up the
// junction, the scale and centre that fit them with the route arrow, the
// lines around it found best-first, and their drawing.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/JunctionView.h"

namespace {

// Finds a scale and centre at which the junction's nodes and the route arrow fit the picture, then
// gathers the lines around the manoeuvre and draws them with the arrow on top. RenderRoads runs
// the steps in a fixed order: FitJunction, CollectLines, DrawLines, then the arrow. The fit leaves
// its result in the viewport, iFittedScale, iJunctionNodes, iArrow and iHead, and the later steps
// read these, so none of them can run before it. GroupFollowing stands apart and only decides how
// many close manoeuvres share one picture. A larger scale shows a wider area throughout.
constexpr int32_t KShortLine = 70;       // metres: lines inside a junction
constexpr int32_t KOpenNodes = 32;       // depth-first and best-first queues
constexpr int32_t KMaxJunctionNodes = 99;
constexpr int32_t KLineBuffer = 100;
constexpr int32_t KDrawnLines = 16;
constexpr int32_t KClosedPenalty = 10000;

bool IsRoundabout(int32_t aKind) { return aKind >= 20 && aKind <= 26; }
int32_t FormOf(uint8_t aClass) { return aClass >> 4; }
int32_t ClassOf(uint8_t aClass) { return aClass & 15; }
// Both bits of 0x18 must be set; a line with only one of them does not count as closed.
bool IsClosed(uint32_t aFlags) { return (aFlags & 0x18) == 0x18; }
bool Has(const std::vector<int32_t>& aSet, int32_t aValue) {
    return std::find(aSet.begin(), aSet.end(), aValue) != aSet.end();
}

// Heading sector 0..7 (eighths of a turn) of the way from aA to aB.
int32_t Sector(const TPoint& aA, const TPoint& aB) {
    // The x difference goes first into atan2, so 0 degrees points along growing y and 90 along
    // growing x.
    const double angle = std::atan2(double(aB.x) - aA.x, double(aB.y) - aA.y) * 180.0 / M_PI;
    // Adding 360 keeps the rounded value positive before the mask: dx = -10, dy = 0 gives -90
    // degrees, 270 / 45 = 6. A half turn gives 540 / 45 = 12, and the mask makes it 4.
    return int32_t(std::lround((angle + 360.0) / 45.0)) & 7;
}

// The sector in which a line leaves its first point (aLeaving) or reaches
// its last one; -1 for a line without extent.
int32_t EndSector(const std::vector<TPoint>& aShape, bool aLeaving) {
    const size_t n = aShape.size();
    if (aLeaving) {
        // Points equal to the first one are passed over, since a zero step has no heading.
        for (size_t i = 1; i < n; ++i)
            if (aShape[i] != aShape[0]) return Sector(aShape[0], aShape[i]);
    } else {
        // Walks back from the last point but one; the decrement sits in the condition, so index 0
        // is still tested. The shape must hold at least one point.
        for (size_t i = n - 1; i-- > 0;)
            if (aShape[i] != aShape[n - 1]) return Sector(aShape[i], aShape[n - 1]);
    }
    return -1;
}

// Point at the fraction aT of the way from aA to aB, rounded to whole units. The differences are
// taken in double, so far apart coordinates do not overflow.
TPoint Between(const TPoint& aA, const TPoint& aB, double aT) {
    return TPoint(int32_t(std::lround(aA.x + (double(aB.x) - aA.x) * aT)),
                  int32_t(std::lround(aA.y + (double(aB.y) - aA.y) * aT)));
}

}  // namespace

// ---- the junction's nodes

int32_t CJunctionView::IsJunctionLink(MMapShapeReader& aMap, int32_t aFrom, int32_t aTo) {
    // Two buffers are needed: ramp refers into lines while the lines of its far node are read into
    // onward.
    std::vector<TMapLineEnd> lines, onward;
    if (aMap.NodeLines(aFrom, lines) <= 0) return 0;
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const TMapLineEnd& aL) { return aL.iTo == aTo; });
    // This is the last use of the iterator, because the loop below refills lines and invalidates
    // it.
    if (line == lines.end() || line->iLength >= KShortLine || FormOf(line->iClass) >= 3) return 0;
    // The ramp may start at either end, so the triangle end, ramp node, other end is looked for
    // from both. With ends A and B, a ramp A to X of 40 m and a road X to B of 50 m make the line
    // a link.
    for (int32_t end : {aFrom, aTo}) {
        const int32_t other = end == aFrom ? aTo : aFrom;
        if (aMap.NodeLines(end, lines) <= 0) continue;
        for (const TMapLineEnd& ramp : lines) {
            const int32_t form = FormOf(ramp.iClass);
            // A ramp straight to the other end is skipped, as it would be parallel to the line and
            // span no triangle.
            if (ramp.iLength >= KShortLine || (form != 4 && form != 6) || ramp.iTo == other) continue;
            if (aMap.NodeLines(ramp.iTo, onward) <= 0) continue;
            for (const TMapLineEnd& back : onward)
                if (back.iTo == other && back.iLength < KShortLine && FormOf(back.iClass) < 3) return 1;
        }
    }
    return 0;
}

void CJunctionView::CollectJunctionNodes(MMapShapeReader& aMap, int32_t aNode, int32_t aRoundabout,
                                         std::vector<int32_t>& aOut) {
    // The start node is in the result from the outset, so the output is never empty, even when its
    // lines cannot be read.
    aOut.assign(1, aNode);
    std::vector<int32_t> open{aNode};
    std::vector<TMapLineEnd> lines;
    while (!open.empty() && int32_t(aOut.size()) <= KMaxJunctionNodes) {
        // Taking the newest node makes the search depth-first, which matters for which nodes are
        // in when a limit stops it.
        const int32_t here = open.back();
        open.pop_back();
        if (aMap.NodeLines(here, lines) <= 0) continue;
        for (const TMapLineEnd& line : lines) {
            // The limit is tested again here because one node can add several others. The list can
            // reach 100 entries, and then nothing more is added.
            if (Has(aOut, line.iTo) || int32_t(aOut.size()) > KMaxJunctionNodes) continue;
            // Roundabout lines are followed at any length; the 70 m limit holds only for the other
            // junctions.
            const bool follow = aRoundabout ? FormOf(line.iClass) == 3
                                            : line.iLength < KShortLine && (aMap.IsConnectorLine(here, line.iTo) ||
                                                                            IsJunctionLink(aMap, here, line.iTo));
            if (!follow) continue;
            aOut.push_back(line.iTo);
            // With 32 nodes open the new one still belongs to the junction, but its own lines are
            // not followed from here.
            if (int32_t(open.size()) < KOpenNodes) open.push_back(line.iTo);
        }
    }
}

bool CJunctionView::FindRoundaboutCentre(MMapShapeReader& aMap, const std::vector<int32_t>& aNodes, TPoint& aOut) {
    TRect box;
    bool any = false;
    std::vector<TMapLineEnd> lines;
    std::vector<TPoint> shape;
    for (int32_t node : aNodes) {
        if (aMap.NodeLines(node, lines) <= 0) continue;
        for (const TMapLineEnd& line : lines) {
            // Both ends must be in the set, so a roundabout line leading elsewhere does not pull
            // the centre. A line met from both its ends changes nothing, since the box only takes
            // extremes.
            if (FormOf(line.iClass) != 3 || !Has(aNodes, line.iTo) || !aMap.LineShape(node, line.iTo, shape)) continue;
            for (const TPoint& p : shape) {
                // The box starts on the first shape point, so no default corner can widen it.
                if (!any) box = TRect(p.x, p.y, p.x, p.y);
                else box.Include(p);
                any = true;
            }
        }
    }
    // The middle of the bounding box is used and not the mean of the points, so densely drawn
    // curves do not weigh more. Without any roundabout line aOut stays as it was, and FitJunction
    // then keeps the node's own position.
    if (any) aOut = TPoint(box.left + (box.right - box.left) / 2, box.top + (box.bottom - box.top) / 2);
    return any;
}

// ---- grouping of close manoeuvres

int32_t CJunctionView::GroupFollowing(const MMapInstructionSource& aInstructions, const MMapRouteSource& aRoute,
                                      int32_t aIndex, int32_t aSingle, TMapInstruction& aOut) {
    if (!aInstructions.Instruction(aIndex, aOut)) return 0;
    // A roundabout is shown alone, and the loop below also stops in front of one.
    if (aSingle || IsRoundabout(aOut.iKind)) return 1;
    // The loop needs index + 1 to be at most count - 2, so the last instruction is never merged
    // into a group.
    const int32_t count = aInstructions.InstructionCount();
    const int32_t n = aRoute.NodeCount();
    TMapInstruction current = aOut, next;
    // The departure, -1, counts from 0, so the first candidate after it is instruction 1.
    int32_t index = aIndex < 0 ? 0 : aIndex, covered = 1;
    // An instruction merged into the one before it (the instruction builder
    // marks the later one) is shown with it.
    while (covered < 4 && index < count - 2 && aInstructions.Instruction(index + 1, next) &&
           (next.iFlags & TMapInstruction::KMergedWithPrevious) && !IsRoundabout(next.iKind)) {
        if (current.iFirstNode < 0 || current.iLastNode >= n || next.iLastNode >= n || next.iFirstNode < 0) break;
        // The class of the line into the manoeuvre is held by the node before it; at the route's
        // start the first node stands in.
        const int32_t before = ClassOf(aRoute.Node(std::max(current.iFirstNode - 1, 0)).iLineClass);
        const int32_t after = ClassOf(aRoute.Node(current.iLastNode).iLineClass);
        // The lower class number of the two sets the allowed gap. Classes 3 and 6 give 80 - 15 =
        // 65: the last nodes may be 65 m apart and the first nodes 130 m. The result stays
        // positive, as a class is at most 15.
        const int32_t d = 80 - 5 * std::min(before, after);
        const int32_t lastGap = aRoute.Node(next.iLastNode).iDistance - aRoute.Node(current.iLastNode).iDistance;
        const int32_t firstGap = aRoute.Node(next.iFirstNode).iDistance - aRoute.Node(current.iFirstNode).iDistance;
        if (lastGap > d || firstGap > 2 * d) break;
        // Only the end moves; kind, heading and first node remain those of the first instruction.
        // The gaps are measured from the instruction just added, so a whole group may be longer
        // than one limit.
        aOut.iLastNode = next.iLastNode;
        current = next;
        ++index;
        ++covered;
    }
    return covered;
}

// ---- view geometry

TPoint CJunctionView::PlaneOf(const TPoint& aWorld) const {
    TPoint out;
    iViewport.WorldToScreen(aWorld, out);
    return out;
}

// Inside the view shrunk by the margins (screen pixels; negative grows it):
// flat directly, in perspective the point projected.
bool CJunctionView::InView(const TPoint& aPlane, int32_t aMarginX, int32_t aMarginY) const {
    TPoint screen = aPlane;
    if (iPerspectiveMode) {
        // The visible part of the plane is tested before projecting. The margins do not apply to
        // this test, so a negative margin cannot admit a point outside that window.
        TRect window = iPerspective.PlaneWindow();
        if (aPlane.x < window.left || aPlane.x > window.right || aPlane.y < window.top || aPlane.y > window.bottom)
            return false;
        iPerspective.Project(screen, aPlane);
    }
    // The bounds are inclusive. A margin of 58 by 42 accepts x from 58 to 294 and y from 42 to
    // 214.
    return screen.x >= aMarginX && screen.x <= KWidth - aMarginX && screen.y >= aMarginY &&
           screen.y <= KHeight - aMarginY;
}

// ---- the fit

int32_t CJunctionView::FitJunction(const TMapInstruction& aInstruction, int32_t aLastNode, int32_t aStartScale,
                                   int32_t aArrow) {
    const bool roundabout = IsRoundabout(aInstruction.iKind);
    const bool keepCentre = roundabout || aInstruction.iKind == 50;
    const int32_t node = iRoute->Node(aInstruction.iFirstNode).iMapNode;
    // The rotation must be set before the first PlaneOf, because the fit is measured on the turned
    // picture.
    iViewport.SetRotation(aInstruction.iHeading * 100);
    std::vector<int32_t> nodes;
    CollectJunctionNodes(*iShapes, node, roundabout ? 1 : 0, nodes);
    // Copied before the route's nodes join the list, so that the roundabout's centre comes from
    // its own nodes alone.
    const std::vector<int32_t> ring = nodes;
    std::vector<int32_t> routeNodes;
    // A node the route passes twice is entered once. Every route node ends up in nodes as well, so
    // a smaller routeNodes later means that there are nodes to drop.
    for (int32_t k = aInstruction.iFirstNode; k <= aLastNode; ++k) {
        const int32_t m = iRoute->Node(k).iMapNode;
        if (!Has(routeNodes, m)) routeNodes.push_back(m);
        if (!Has(nodes, m)) nodes.push_back(m);
    }
    // CollectLines takes its junction area marks from this list.
    iJunctionNodes = nodes;
    TPoint centre;
    if (!iShapes->NodePosition(node, centre)) return KErrGeneral;
    if (roundabout) FindRoundaboutCentre(*iShapes, ring, centre);
    auto positionsOf = [&](const std::vector<int32_t>& aNodes) {
        std::vector<TPoint> out;
        TPoint p;
        for (int32_t m : aNodes)
            if (iShapes->NodePosition(m, p)) out.push_back(p);
        return out;
    };
    std::vector<TPoint> points = positionsOf(nodes);
    // The scale at which the fit stops simply growing and starts to give way. Four times this
    // value is the ceiling: 48 flat and 64 in perspective, or 256 and 340 for a roundabout.
    const int32_t lower = roundabout ? (iPerspectiveMode ? 85 : 64) : (iPerspectiveMode ? 16 : 12);
    const int32_t marginX = roundabout ? KWidth / 4 : KWidth / 6, marginY = roundabout ? KHeight / 4 : KHeight / 6;
    // The viewport draws nothing finer than its minimum scale.
    int32_t scale = std::max(aStartScale, iViewport.MinimumScale());
    bool recentred = false, reduced = false;
    // Cleared here and filled only when DrawRouteArrow returns 1, so a fit that gives up leaves an
    // empty arrow and RenderRoads draws none.
    iArrow.clear();
    iArrowCounts[0] = iArrowCounts[1] = 0;
    for (int32_t tries = 0; tries < 1000; ++tries) {
        // Each try starts again from centre, since the shifts below are worked out from this
        // position and would otherwise add up.
        iViewport.SetScale(scale, &centre);
        if (keepCentre && iPerspectiveMode) {
            // The view's centre lies far up the tilted plane: the centre is
            // put where the middle of the picture shows.
            TPoint target, shifted;
            iPerspective.ScreenToPlaneShifted(target, TPoint(KWidth / 2, KHeight / 2));
            const TPoint at = iViewport.ShiftedScreenCentre();
            // The centre now shows at at; making the mirrored point the new centre moves it to
            // target. With at y = 100 and target y = 300 the new centre is y = -100, and the old
            // one appears 200 lower.
            iViewport.ScreenToWorldPrecise(shifted, TPoint(2 * at.x - target.x, 2 * at.y - target.y));
            iViewport.SetScale(scale, &shifted);
        } else if (!keepCentre && !points.empty()) {
            // The nodes' box (limited to the visible plane in perspective)
            // moves to the middle, or a third down in perspective.
            TRect box(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
            for (const TPoint& p : points) {
                const TPoint s = PlaneOf(p);
                box = TRect(std::min(box.left, s.x), std::min(box.top, s.y), std::max(box.right, s.x),
                            std::max(box.bottom, s.y));
            }
            TPoint target(KWidth * Unit() / 2, KHeight * Unit() / 2);
            if (iPerspectiveMode) {
                const TRect window = iPerspective.PlaneWindow();
                box = TRect(std::max(box.left, window.left), std::max(box.top, window.top),
                            std::min(box.right, window.right), std::min(box.bottom, window.bottom));
                iPerspective.ScreenToPlaneShifted(target, TPoint(KWidth / 2, KHeight / 3));
            }
            // Summed in 64 bits, as two large corners could overflow 32.
            const TPoint middle(int32_t((int64_t(box.left) + box.right) / 2), int32_t((int64_t(box.top) + box.bottom) / 2));
            TPoint shifted;
            const TPoint at = iViewport.ShiftedScreenCentre();
            // Moves the view by middle minus target, which brings the box's middle onto target at
            // the same scale.
            iViewport.ScreenToWorldPrecise(shifted, TPoint(at.x + middle.x - target.x, at.y + middle.y - target.y));
            iViewport.SetScale(scale, &shifted);
        }
        // The index of the first point outside, not just a flag: the last branch below cuts the
        // list there. The points are in order of importance, the junction's nodes first and the
        // rest of the route's after them.
        int32_t firstOut = -1;
        for (size_t i = 0; i < points.size() && firstOut < 0; ++i)
            if (!InView(PlaneOf(points[i]), marginX, marginY)) firstOut = int32_t(i);
        if (firstOut < 0) {
            if (!aArrow) return scale;
            const int32_t arrow = DrawRouteArrow(aInstruction, aLastNode, scale, lower);
            // KErrGeneral has to differ from the arrow's own -1 and -2, which mean grow and give
            // up.
            if (arrow == KErrGeneral) return arrow;
            if (arrow == 1 || arrow == -2) return scale;
            // Grows by about a sixteenth and by at least 1, so small scales advance too: 12
            // becomes 13 and 48 becomes 52.
            scale += scale / 16 + 1;
            continue;
        }
        if (scale < lower) {
            // Capped so that the lower limit itself is tried: flat from 4 the steps are 5, 6 and
            // so on up to 12.
            scale = std::min(scale + scale / 16 + 1, lower);
        } else if (roundabout) {
            // At the ceiling the roundabout is accepted with nodes still outside, and it then has
            // no arrow.
            if (scale >= 4 * lower) return scale;
            scale += scale / 16 + 1;
        } else if (!recentred) {
            // Centred on the nodes' middle instead of the manoeuvre node.
            recentred = true;
            // A point was found outside, so the list is not empty and the divisor is at least 1.
            // The scale stays the same for the next try.
            int64_t x = 0, y = 0;
            for (const TPoint& p : points) x += p.x, y += p.y;
            centre = TPoint(int32_t(x / int64_t(points.size())), int32_t(y / int64_t(points.size())));
        } else if (!reduced) {
            reduced = true;
            // Happens once: the side nodes are given up and only the route's nodes still have to
            // fit, at the same scale first.
            if (routeNodes.size() < nodes.size()) points = positionsOf(routeNodes);
        } else if (scale < lower * 3 / 2) {
            // Fine steps up to one and a half times the lower limit, 12 to 18 flat, before any
            // further point is dropped.
            ++scale;
        } else {
            // Drops the first point outside and all after it. Should it be the very first, the
            // list is empty and the next try goes straight to the arrow.
            points.resize(size_t(firstOut));
            if (scale >= 4 * lower) return scale;
            scale += scale / 16 + 1;
        }
    }
    return scale;
}

// The route around the manoeuvre as an arrow: 1 when it fits, -1 when the
// view must grow, -2 when the scale has reached four times the lower limit.
int32_t CJunctionView::DrawRouteArrow(const TMapInstruction& aInstruction, int32_t aLastNode, int32_t aScale,
                                      int32_t aLower) {
    const bool roundabout = IsRoundabout(aInstruction.iKind);
    const int32_t n = iRoute->NodeCount();
    const int32_t first = aInstruction.iFirstNode;
    // The arrow's length before and after the manoeuvre grows with the scale: scale 12 gives 63 m,
    // scale 16 gives 79 m.
    const int32_t reach = aScale * 4 + 15;
    const int32_t startDistance = iRoute->Node(first).iDistance - reach;
    auto nodeInView = [&](int32_t aIndex) {
        TPoint p;
        return iShapes->NodePosition(iRoute->Node(aIndex).iMapNode, p) && InView(PlaneOf(p), 0, 0);
    };
    // Back from the manoeuvre node while the nodes are in view and within
    // reach, and on to the end of the manoeuvre and as far again.
    int32_t from = first;
    while (from > 0 && (roundabout || iRoute->Node(from - 1).iDistance >= startDistance) && nodeInView(from - 1))
        --from;
    // The line into it too: the part before the start distance is cut off,
    // the part outside the view below.
    const bool partial = from > 0;
    if (partial) --from;
    // Only a line that begins before the start distance is shortened; a roundabout keeps its whole
    // approach.
    const bool cut = partial && !roundabout && iRoute->Node(from).iDistance < startDistance;
    int32_t to = aLastNode;
    const int32_t endDistance = iRoute->Node(aLastNode).iDistance + reach;
    while (to + 1 < n && iRoute->Node(to).iDistance < endDistance && nodeInView(to)) ++to;
    std::vector<TPoint> world, shape;
    int32_t manoeuvre = 0;
    for (int32_t k = from; k < to; ++k) {
        // The shape must run in travel direction, since the next line's first point is taken to be
        // this one's last.
        if (!iShapes->LineShape(iRoute->Node(k).iMapNode, iRoute->Node(k + 1).iMapNode, shape)) return KErrGeneral;
        if (k == from && cut) {
            // The piece before the start distance is cut at the exact point.
            int32_t keep = iRoute->Node(k + 1).iDistance - startDistance;
            std::vector<TPoint> kept{shape.back()};
            // Works back from the line's end. With 40 m to keep, a last piece of 25 m stays whole
            // and leaves 15; a next piece of 60 m is then cut at 15 / 60, a quarter of the way
            // back.
            for (size_t i = shape.size() - 1; i > 0 && keep > 0; --i) {
                const int32_t metres = MapDistance(shape[i - 1], shape[i]);
                if (metres >= keep) {
                    kept.push_back(Between(shape[i], shape[i - 1], double(keep) / std::max(metres, 1)));
                    keep = 0;
                } else {
                    kept.push_back(shape[i - 1]);
                    keep -= metres;
                }
            }
            // The kept points were gathered backwards and are turned into travel order again.
            shape.assign(kept.rbegin(), kept.rend());
        }
        // Taken before this line's points are added, when the last point in world is the
        // manoeuvre's last node.
        if (k == aLastNode) manoeuvre = world.empty() ? 0 : int32_t(world.size()) - 1;
        // From the second line on the first point is skipped, as it repeats the end of the line
        // before.
        for (size_t i = world.empty() ? 0 : 1; i < shape.size(); ++i) world.push_back(shape[i]);
    }
    // When the route was not carried past the last node, the loop never meets it as a start, so
    // the final point is the manoeuvre.
    if (to == aLastNode) manoeuvre = std::max(int32_t(world.size()) - 1, 0);
    // Screen points from the first one inside the view.
    std::vector<TPoint> points;
    int32_t manoeuvrePoint = -1;
    for (size_t i = 0; i < world.size(); ++i) {
        const TPoint p = PlaneOf(world[i]);
        if (points.empty() && !InView(p, 0, 0)) continue;
        if (points.empty() && i > 0) {
            // The arrow enters at the edge of the view.
            TPoint outside = PlaneOf(world[i - 1]), inside = p;
            // Halves the gap 16 times, with inside in view and outside not. The earlier point is
            // known to be outside, because no point was accepted before this one.
            for (int32_t step = 0; step < 16; ++step) {
                const TPoint middle = Between(inside, outside, 0.5);
                if (InView(middle, 0, 0)) inside = middle;
                else outside = middle;
            }
            points.push_back(inside);
        }
        // The index the next point will get. If the manoeuvre point itself is not in view, the
        // first visible point after it counts instead.
        if (int32_t(i) >= manoeuvre && manoeuvrePoint < 0) manoeuvrePoint = int32_t(points.size());
        if (points.empty() || points.back() != p) points.push_back(p);
    }
    // With no such point the value lies past the end, so the test below refuses the arrow.
    if (manoeuvrePoint < 0) manoeuvrePoint = int32_t(points.size());
    const int32_t u = Unit();
    const double headLength = iPerspectiveMode ? 25.0 * u : 50.0;
    for (int32_t retry = 0; retry < 6; ++retry) {
        // Each retry pulls the tip 10 pixels further in, so that the corners of the head get room.
        const int32_t mx = (iPerspectiveMode ? 10 : 20) + 10 * retry, my = 20 + 10 * retry;
        // The arrow ends where the route last leaves the shrunk view.
        int32_t last = int32_t(points.size()) - 1;
        while (last >= 0 && !InView(points[size_t(last)], mx, my)) --last;
        // A head before the manoeuvre point would not show it.
        if (last < 0 || last < manoeuvrePoint || points.size() < 2) return aScale >= 4 * aLower ? -2 : -1;
        TPoint tip = points[size_t(last)];
        // The route goes on beyond the shrunk view, so the tip is moved out from the last point to
        // the margin's edge by halving.
        if (last + 1 < int32_t(points.size())) {
            TPoint inside = tip, outside = points[size_t(last + 1)];
            for (int32_t step = 0; step < 16; ++step) {
                const TPoint middle = Between(inside, outside, 0.5);
                if (InView(middle, mx, my)) inside = middle;
                else outside = middle;
            }
            tip = inside;
        }
        // The head needs a straight piece of its length: earlier points
        // are taken until it fits.
        int32_t base = last;
        while (base > 0 && PlainDistance(points[size_t(base)], tip) < headLength) --base;
        // Without a distance between base and tip the head has no direction.
        if (points[size_t(base)] == tip) return aScale >= 4 * aLower ? -2 : -1;
        ArrowHead(points[size_t(base)], tip, iHead);
        bool headInside = true;
        for (const TPoint& corner : iHead) headInside = headInside && InView(corner, 0, 0);
        // The sixth attempt is accepted even if a corner of the head sticks out.
        if (!headInside && retry < 5) continue;
        // The points between base and tip are left out, and the shaft ends midway between the
        // head's corners 0 and 2, so it does not reach the tip.
        iArrow.assign(points.begin(), points.begin() + base + 1);
        iArrow.push_back(TPoint((iHead[0].x + iHead[2].x) / 2, (iHead[0].y + iHead[2].y) / 2));
        // Limited because the manoeuvre point may be among the points just left out.
        iArrowCounts[0] = std::min(manoeuvrePoint, int32_t(iArrow.size()));
        iArrowCounts[1] = int32_t(iArrow.size());
        return 1;
    }
    return -1;
}

// ---- the lines around the junction

int32_t CJunctionView::CollectLines(const TMapInstruction& aInstruction) {
    iLines.clear();
    const bool roundabout = IsRoundabout(aInstruction.iKind);
    const int32_t first = aInstruction.iFirstNode;
    const bool straightOn = iShapes->JunctionViewKeepsStraightOn() != 0;
    struct TOpen {
        int32_t iNode, iLength, iRecord;
    };
    std::vector<TOpen> open;
    // A line is the same in both directions, so one met again from its far end is not recorded
    // twice.
    auto known = [&](int32_t aA, int32_t aB) {
        for (const TJunctionLine& line : iLines)
            if ((line.iFrom == aA && line.iTo == aB) || (line.iFrom == aB && line.iTo == aA)) return true;
        return false;
    };
    auto marks = [&](int32_t aA, int32_t aB) {
        uint8_t out = 0;
        if (Has(iJunctionNodes, aA) && Has(iJunctionNodes, aB)) out |= TJunctionLine::KJunctionArea;
        // The route may use the line against the direction asked for, so both are looked up before
        // it counts as off the route.
        int32_t position = iRoute->RoutePositionOfLine(aA, aB);
        if (position < 0) position = iRoute->RoutePositionOfLine(aB, aA);
        if (position >= 0) out |= TJunctionLine::KRouteLine | (position < first ? TJunctionLine::KBeforeManoeuvre : 0);
        return out;
    };
    // Lines are followed up to 15 pixels beyond the picture, so roads reach its edge.
    auto farEndInView = [&](int32_t aNode) {
        TPoint p;
        return iShapes->NodePosition(aNode, p) && InView(PlaneOf(p), -15, -15);
    };
    if (first > 0) {
        // The route's line before the manoeuvre node starts the search.
        const int32_t a = iRoute->Node(first - 1).iMapNode, b = iRoute->Node(first).iMapNode;
        std::vector<TMapLineEnd> at;
        if (iShapes->NodeLines(a, at) < 0) return KErrGeneral;
        for (const TMapLineEnd& line : at) {
            if (line.iTo != b) continue;
            TJunctionLine record;
            record.iFrom = a;
            record.iTo = b;
            record.iClass = line.iClass;
            record.iClosed = IsClosed(line.iFlags) ? 1 : 0;
            record.iLength = line.iLength;
            record.iMarks = marks(a, b);
            record.iExpanded = 1;
            iLines.push_back(record);
            // Lengths count from the manoeuvre node.
            open.push_back({b, 0, 0});
            break;
        }
    }
    // At the departure, or when the line before was not found, the search starts from the node
    // with no record behind it.
    if (open.empty()) open.push_back({iRoute->Node(first).iMapNode, 0, -1});
    std::vector<TMapLineEnd> found;
    std::vector<TPoint> shape;
    while (!open.empty() && int32_t(iLines.size()) < KLineBuffer) {
        // The nearest open node comes first. This order decides the picture, since DrawLines takes
        // only the first 16 records.
        const auto best = std::min_element(open.begin(), open.end(),
                                           [](const TOpen& aA, const TOpen& aB) { return aA.iLength < aB.iLength; });
        // Copied before the erase, which invalidates the iterator.
        const TOpen here = *best;
        open.erase(best);
        if (iShapes->NodeLines(here.iNode, found) < 0) return KErrGeneral;
        // Away from the junction only the straightest line goes on.
        int32_t straight = -1;
        const TJunctionLine* incoming = here.iRecord >= 0 ? &iLines[size_t(here.iRecord)] : nullptr;
        // Applies only beyond 30 m from the manoeuvre and once the incoming line has left the
        // roundabout or the junction area, so the junction itself keeps its side roads.
        if (straightOn && incoming && here.iLength > 30 &&
            (roundabout ? FormOf(incoming->iClass) != 3 : !(incoming->iMarks & TJunctionLine::KJunctionArea)) &&
            iShapes->LineShape(incoming->iFrom, incoming->iTo, shape)) {
            const int32_t in = EndSector(shape, false);
            int32_t bestChange = 1000;
            for (size_t k = 0; k < found.size(); ++k) {
                const TMapLineEnd& line = found[k];
                if (ClassOf(line.iClass) >= 11 || line.iTo == incoming->iFrom) continue;
                if (!iShapes->LineShape(here.iNode, line.iTo, shape)) continue;
                const int32_t out = EndSector(shape, true);
                int32_t change = in < 0 || out < 0 ? 4 : (out - in) & 7;
                // Turns are counted the short way round: in 7 and out 1 give 2, a right angle. A
                // closed line gets 8 more, above the largest turn of 4, so it wins only when no
                // open line is there.
                change = std::min(change, 8 - change) + (IsClosed(line.iFlags) ? 8 : 0);
                if (change < bestChange) bestChange = change, straight = int32_t(k);
            }
        }
        for (size_t k = 0; k < found.size() && int32_t(iLines.size()) < KLineBuffer; ++k) {
            const TMapLineEnd& line = found[k];
            if (ClassOf(line.iClass) >= 11 || known(here.iNode, line.iTo)) continue;
            TJunctionLine record;
            record.iFrom = here.iNode;
            record.iTo = line.iTo;
            record.iClass = line.iClass;
            record.iClosed = IsClosed(line.iFlags) ? 1 : 0;
            record.iLength = line.iLength;
            record.iReachedFrom = int16_t(here.iRecord);
            record.iMarks = marks(here.iNode, line.iTo);
            bool goesOn = true;
            if (straight >= 0) {
                if (int32_t(k) == straight) {
                    // The road goes on as the road it came in on.
                    record.iClass = uint8_t((line.iClass & 0xF0) | ClassOf(incoming->iClass));
                    record.iClosed = incoming->iClosed;
                } else if (!(record.iMarks & TJunctionLine::KRouteLine) && FormOf(line.iClass) != 3) {
                    goesOn = false;  // cut at its far node
                }
            }
            // A closed line puts its far node behind the open ones within 10 km, so the search
            // goes there last.
            const int32_t length = here.iLength + line.iLength + (record.iClosed ? KClosedPenalty : 0);
            record.iExpanded = goesOn && farEndInView(line.iTo) ? 1 : 0;
            // With the queue full the line is still recorded, but nothing is looked for behind it.
            if (record.iExpanded && int32_t(open.size()) >= KOpenNodes) record.iExpanded = 0;
            iLines.push_back(record);
            if (record.iExpanded) open.push_back({line.iTo, length, int32_t(iLines.size()) - 1});
        }
    }
    return 0;
}

void CJunctionView::DrawLines() {
    std::vector<TPoint> shape, plane;
    // Lines skipped below still use up one of the 16 places.
    for (size_t i = 0; i < iLines.size() && int32_t(i) < KDrawnLines; ++i) {
        const TJunctionLine& line = iLines[i];
        const int32_t cls = ClassOf(line.iClass);
        // Classes 9 and 10 are followed in the search but not drawn.
        if (cls == 9 || cls == 10) continue;
        if (!iShapes->LineShape(line.iFrom, line.iTo, shape)) continue;
        plane.resize(shape.size());
        for (size_t k = 0; k < shape.size(); ++k) plane[k] = PlaneOf(shape[k]);
        int32_t width = RoadWidth(cls, iFittedScale);
        // In perspective no road is wider than one of class 8 at this scale.
        if (iPerspectiveMode) width = std::min(width, RoadWidth(8, iFittedScale));
        width = std::min(width, 31);
        if (line.iClosed) {
            AddPolyline(0, plane.data(), int32_t(plane.size()), width - 8, iColours[EDarkGrey]);
        } else {
            // A width of 40 is cut to 31, and from class 5 on 23 remains; a closed line loses the
            // same 8 in its own branch.
            if (cls >= 5) width -= 8;
            AddPolyline(1, plane.data(), int32_t(plane.size()), width, iColours[ELightGrey]);
        }
    }
    // Closed lines go out first, so open roads cover them where they cross.
    FlushList(0);
    FlushList(1);
}

int32_t CJunctionView::RenderRoads(int32_t aInstruction) {
    if (!iRoute || !iShapes) return KErrGeneral;
    const int32_t n = iRoute->NodeCount();
    // Reads iRendered and iLastNode, so both must be set before the call.
    if (n < 2 || iRendered.iFirstNode < 0 || iRendered.iFirstNode >= n) return KErrGeneral;
    TMapInstruction one = iRendered;
    // The end is limited on a copy, leaving iRendered as the record of what was asked for.
    one.iLastNode = std::clamp(iLastNode, one.iFirstNode, n - 1);
    int32_t start = 4;
    TMapInstruction previous;
    if (one.iKind == 50 && aInstruction > 0 && iInstructions->Instruction(aInstruction - 1, previous) &&
        previous.iFirstNode >= 0 && previous.iLastNode < n) {
        // A manoeuvre right after another starts from half the scale that
        // shows the one before.
        const int32_t scale = FitJunction(previous, previous.iLastNode, 4, 0);
        if (scale < 0) return scale;
        // A trial scale of 30 starts the fit at 15, one of 6 at the minimum of 4.
        start = std::max(scale / 2, 4);
    }
    iFittedScale = FitJunction(one, one.iLastNode, start, 1);
    if (iFittedScale < 0) return iFittedScale;
    const int32_t lines = CollectLines(one);
    if (lines < 0) return lines;
    DrawLines();
    if (!iArrow.empty()) {
        // The same points twice: 28 wide in dark red, then 20 wide in white, which leaves a border
        // of 4 on each side.
        AddPolyline(2, iArrow.data(), int32_t(iArrow.size()), 28, iColours[EDarkRed]);
        AddPolyline(3, iArrow.data(), int32_t(iArrow.size()), 20, iColours[EWhite]);
        // Set before FlushArrow, with the corners that the fit left in iHead.
        iHasHead = 1;
        FlushArrow();
    } else {
        // Cleared so that a head from an earlier picture does not count for this one.
        iHasHead = 0;
        FlushList(2);
        FlushList(3);
    }
    return 0;
}
