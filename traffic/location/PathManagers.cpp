/*
 * Turns an incident's location into a list of driven nodes, trims that list to the stretch the
 * incident covers and fills in the incident's geometry. A caller sets the node buffer, calls Start
 * and then Step; the TMC manager finishes in one Step, while the PXLR manager may need several.
 * Both put the untrimmed path in the shared node buffer, and TrimPathToIncident copies the kept
 * nodes to the page and fills the line cache and the two offsets. SetEndPoints reads that cache
 * and those offsets, so it runs after trimming and before FinishIncident, which uses the start
 * point.
 */
#include "traffic/location/PathManagers.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "DataCore/Database/blocks/FastFlags.h"
#include "DataCore/Database/records/Lines.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/FixedMath.h"
#include "traffic/store/InterestArea.h"
#include "traffic/store/TrafficMemoryPage.h"

namespace {

constexpr int32_t KFirstPlaceClass = 4;  // road nodes are class 0; places 4 to 12
constexpr int32_t KMinWidth = 400, KMinHeight = 300;
constexpr int32_t KShapeCapacity = 2048;
// One less than KIncidentNodeCapacity: FindNodePath writes no index above 8190, so BuildNodePath
// still has slot 8191 for the closing node.
constexpr int32_t KPathLimit = 8191;

// A node that can't be read gives a default point, which the caller can't tell from a real
// position.
TPoint NodePoint(MTrafficMap& aMap, int32_t aNode) {
    TNodeRec node;
    return aMap.Graph().ReadNode(aNode, &node) ? TPoint(node.iX, node.iY) : TPoint();
}

// The line between two path nodes and its length: 0, or negative.
int32_t LineLength(MTrafficMap& aMap, int32_t aFrom, int32_t aTo, int32_t& aLength, TLineRec* aOut = nullptr) {
    TLineRec line;
    // No cache is passed, so the line comes from the map. On failure aLength and aOut keep their
    // old values.
    const int32_t result = PathLine(aMap, nullptr, aFrom, aTo, 0, line);
    if (result != 0) return result;
    aLength = line.iLength;
    if (aOut) *aOut = line;
    return 0;
}

// Null means either an empty list or a page with no room; callers turn both into a node count of
// 0.
int32_t* CopyToPage(ITrafficMemoryPage& aPage, const int32_t* aNodes, int32_t aCount) {
    if (aCount <= 0) return nullptr;
    auto* out = static_cast<int32_t*>(aPage.AllocateArray(aCount));
    if (out) std::copy(aNodes, aNodes + aCount, out);
    return out;
}

// The metres of each shape segment: the line's length shared out by the
// segments' coordinate lengths.
std::vector<int32_t> SegmentMetres(const TPoint* aShape, int32_t aCount, int32_t aLength) {
    // The result has one entry per segment, one fewer than the points. Coordinate lengths 30 and
    // 10 on a line of 100 metres give 75 and 25. Each entry is rounded by itself, so their sum can
    // differ slightly from aLength.
    std::vector<int64_t> raw;
    int64_t total = 0;
    for (int32_t k = 0; k + 1 < aCount; ++k) {
        const int64_t dx = int64_t(aShape[k + 1].x) - aShape[k].x, dy = int64_t(aShape[k + 1].y) - aShape[k].y;
        raw.push_back(ISqrt64(dx * dx + dy * dy));
        total += raw.back();
    }
    std::vector<int32_t> metres(raw.size(), 0);
    // A shape whose points all coincide has no length to share out; leaving here with zeros also
    // avoids a division by zero.
    if (total <= 0) return metres;
    for (size_t k = 0; k < raw.size(); ++k) metres[k] = int32_t((raw[k] * aLength * 100 / total + 50) / 100);
    return metres;
}

// Passes half of what is lacking to Grow: a width of 100 gives (400 - 100) / 2 = 150. Sides that
// are already large enough are left as they are.
void WidenRect(TRect& aRect) {
    const int32_t width = aRect.right - aRect.left, height = aRect.bottom - aRect.top;
    if (width < KMinWidth) aRect.Grow((KMinWidth - width) / 2, 0);
    if (height < KMinHeight) aRect.Grow(0, (KMinHeight - height) / 2);
}

}  // namespace

// ---- Shared operations ----------------------------------------------------------------------

TPoint& InterpolatePoint(TPoint& aOut, int32_t aLength, int32_t aFromStart, int32_t aX0, int32_t aY0, int32_t aX1,
                         int32_t aY1) {
    // Without a length there is nothing to divide by, so the first point is the answer.
    if (aLength <= 0) {
        aOut = TPoint(aX0, aY0);
        return aOut;
    }
    // 64-bit products keep coordinate times metres from overflowing. The division is done in
    // hundredths to round: from 10 to 20 over 4 metres, 1 metre in, x is 50, 50 * 100 / 4 = 1250,
    // and (1250 + 50) / 100 = 13.
    const int64_t d = aLength, a = aFromStart;
    const int64_t x = int64_t(aX0) * (d - a) + int64_t(aX1) * a;
    const int64_t y = int64_t(aY0) * (d - a) + int64_t(aY1) * a;
    aOut = TPoint(int32_t((x * 100 / d + 50) / 100), int32_t((y * 100 / d + 50) / 100));
    return aOut;
}

TPoint PointAlongLine(int32_t aFrom, CTrafficIncidentLinesCache& aCache, MTrafficMap& aMap, int32_t aTo,
                      int32_t aDistance) {
    // The fallback result: whenever the line, a node or the shape can't be read, the point is the
    // node itself.
    const TPoint from = NodePoint(aMap, aFrom);
    // Cached lines are stored in driving order. The start point asks from the first node, whose
    // line was appended last; the end point asks against the driving direction, so its line is
    // found under aTo. The check below accepts either orientation and otherwise reads the map.
    const TLineRec* held =
        aCache.LastFromNode() == aFrom ? aCache.FindByFromNodeBackwards(aFrom, 0) : aCache.FindByFromNode(aTo);
    int32_t length = 0;
    if (held && ((held->iFrom == aFrom && held->iTo == aTo) || (held->iFrom == aTo && held->iTo == aFrom))) {
        length = held->iLength;
    } else if (LineLength(aMap, aFrom, aTo, length) != 0) {
        return from;
    }
    TNodeRec a, b;
    if (!aMap.Graph().ReadNode(aFrom, &a) || !aMap.Graph().ReadNode(aTo, &b)) return from;
    std::vector<TPoint> shape(KShapeCapacity);
    const int32_t count = aMap.Routes().ReadShape(a, b, shape.data(), KShapeCapacity);
    if (count < 2) return from;
    const std::vector<int32_t> metres = SegmentMetres(shape.data(), count, length);
    int32_t d = aDistance;
    for (int32_t k = 0; k + 1 < count; ++k) {
        const int32_t segment = metres[size_t(k)];
        const bool last = k + 2 == count;
        // Whole segments are used up until the distance falls inside one. With segments of 75 and
        // 25 metres, a distance of 80 leaves 5 metres into the second.
        if (!last && d >= segment) {
            d -= segment;
            continue;
        }
        // The last segment takes whatever is left, held 1 metre short of its end, so a distance
        // beyond the line still gives a point on it. With a last segment of 25, a remainder of 125
        // becomes 24.
        if (last) d = std::min(d, std::max(segment - 1, 0));
        TPoint out = shape[size_t(k)];
        if (d > 0 && d < segment)
            InterpolatePoint(out, segment, d, shape[size_t(k)].x, shape[size_t(k)].y, shape[size_t(k + 1)].x,
                             shape[size_t(k + 1)].y);
        return out;
    }
    return from;
}

int32_t TrimPathToIncident(ITrafficMemoryPage& aPage, int32_t aOffset, MTrafficMap& aMap,
                           CTrafficIncidentLinesCache& aCache, const int32_t* aNodes, int32_t*& aOut,
                           int32_t& aCount, int32_t aLength, int32_t aExtra, uint16_t& aStartOffset,
                           uint16_t& aEndOffset, int32_t aExtentFlag) {
    const int32_t d = aCount;
    aOut = nullptr;
    // A single node has no line to trim and is copied as it is; an empty path gives 0. The offsets
    // are not touched.
    if (d <= 1) {
        aOut = CopyToPage(aPage, aNodes, d);
        aCount = aOut ? d : 0;
        return aCount > 0 ? 1 : 0;
    }
    // A location with an extent and no offset keeps its whole path, whatever its length. One
    // without an extent is trimmed as soon as it has a length.
    const bool trim = aLength > 0 && (!aExtentFlag || aOffset > 0);
    if (!trim) {
        // Lines go into the cache from the end of the path to its start, the same order as when
        // trimming. PointAlongLine relies on the first line being the last one appended.
        for (int32_t i = d - 2; i >= 0; --i) {
            TLineRec line;
            if (PathLine(aMap, nullptr, aNodes[i], aNodes[i + 1], 0, line) == 0) aCache.Append(line);
        }
        aOut = CopyToPage(aPage, aNodes, d);
        aCount = aOut ? d : 0;
        return aCount > 0 ? 1 : 0;
    }
    // From the end: the offset runs back into the path up to the cut line.
    int32_t k = aOffset, cut = -1, cutLength = 0;
    // Example for both loops: lines of 300, 200 and 100 metres, offset 150, length 200. The last
    // line uses up 100 of the offset and the middle one is cut with end offset 50. The length
    // becomes 250, the middle line leaves 50, and the first leaves -250, so the start offset is
    // 250 and all but the last node are kept.
    int64_t length = aLength;
    for (int32_t i = d - 2; i >= 0; --i) {
        TLineRec line;
        if (PathLine(aMap, nullptr, aNodes[i], aNodes[i + 1], 0, line) != 0) break;
        // An offset equal to the line's length moves on to the line before, so the end offset
        // stays below the length of the cut line.
        if (k - int32_t(line.iLength) < 0) {
            cut = i;
            cutLength = line.iLength;
            aCache.Append(line);
            aEndOffset = uint16_t(ClampToU16Distance(k));
            // The second loop measures from the end of the cut line, not from the end of the
            // incident, so the part behind the incident is added to the length.
            length += k;
            break;
        }
        k -= line.iLength;
    }
    if (cut < 0) {
        // The offset passes the whole path: only its first node is left.
        aOut = CopyToPage(aPage, aNodes, 1);
        aCount = aOut ? 1 : 0;
        return aCount;
    }
    // The extra length is in hundreds of metres and counts only for a location with an extent.
    if (aExtentFlag && aExtra != KNoExtraLength) length += int64_t(aExtra) * 100;
    int32_t retained = 0;
    for (int32_t i = cut; i >= 0; --i) {
        int32_t lineLength = cutLength;
        if (i != cut) {
            TLineRec line;
            if (PathLine(aMap, nullptr, aNodes[i], aNodes[i + 1], 0, line) != 0) break;
            aCache.Append(line);
            lineLength = line.iLength;
        }
        length -= lineLength;
        ++retained;
        if (length <= 0) {
            // What the last line has beyond the length needed lies before the incident. If the
            // path runs out first, this is not reached and aStartOffset keeps the caller's value.
            aStartOffset = uint16_t(ClampToU16Distance(int32_t(std::min<int64_t>(-length, 0xFFFF))));
            break;
        }
    }
    // The kept lines run from first to cut, and n lines need n + 1 nodes.
    const int32_t first = cut - retained + 1;
    aOut = CopyToPage(aPage, aNodes + first, retained + 1);
    aCount = aOut ? retained + 1 : 0;
    return aCount > 0 ? 1 : 0;
}

void IncidentShapeRange(MTrafficMap& aMap, const CTrafficIncident& aIncident, const TPoint* aShape, int32_t aCount,
                        int32_t aNodeA, int32_t aNodeB, int32_t& aFirst, int32_t& aLast) {
    // The whole shape is the default, and stays the result for lines that touch neither end of the
    // path and for lines that can't be measured. aNodeA and aNodeB are positions in the incident's
    // node list, not node ids.
    aFirst = 0;
    aLast = aCount - 1;
    const int32_t n = aIncident.iNodeCount;
    const auto end = [n](int32_t aNode) { return aNode == 0 || aNode == n - 1; };
    if ((!end(aNodeA) && !end(aNodeB)) || aCount < 2 || !aIncident.iNodes) return;
    if (aNodeA < 0 || aNodeA >= n || aNodeB < 0 || aNodeB >= n) return;
    int32_t length = 0;
    if (LineLength(aMap, aIncident.iNodes[aNodeA], aIncident.iNodes[aNodeB], length) != 0) return;
    const std::vector<int32_t> metres = SegmentMetres(aShape, aCount, length);
    int64_t raw = 0;
    for (int32_t k = 0; k + 1 < aCount; ++k) raw += std::abs(aShape[k + 1].x - aShape[k].x) + std::abs(aShape[k + 1].y - aShape[k].y);
    if (raw == 0) return;
    const int32_t segments = aCount - 1;
    if (aNodeA == n - 1 || aNodeA == 0) {
        // The shape may run with or against the driving direction, so the node it begins at
        // decides which offset applies.
        int32_t offset = aNodeA == n - 1 ? aIncident.iEndOffset : aIncident.iStartOffset;
        int32_t taken = 0;
        while (taken < aCount - 2 && offset >= metres[size_t(taken)]) offset -= metres[size_t(taken++)];
        // The first shape point past the offset. With segments of 40, 30 and 30 metres and an
        // offset of 50, one segment is passed and point 2, at 70 metres, is first. Even with
        // offset 0 the node's own point is left out.
        aFirst = taken + 1;
    }
    if (aNodeB == 0 || aNodeB == n - 1) {
        int32_t offset = aNodeB == 0 ? aIncident.iStartOffset : aIncident.iEndOffset;
        int32_t taken = 0;
        while (taken < segments && offset >= metres[size_t(segments - 1 - taken)])
            offset -= metres[size_t(segments - 1 - taken++)];
        // The same from the other end: 50 metres back passes one segment of 30 and gives point 1,
        // at 40 metres. When both ends fall within one segment, aLast comes out below aFirst,
        // which means no shape point lies between them.
        aLast = aCount - 2 - taken;
    }
}

// ---- The base -------------------------------------------------------------------------------

CTrafficPathManagerBase::CTrafficPathManagerBase(MTrafficMap& aMap)
    : iMap(aMap), iDelay(new CTrafficDelayManager) {}

// Both distances are measured inwards from the outer nodes, so the end point is looked up from the
// last node back towards the one before it.
void CTrafficPathManagerBase::SetEndPoints() {
    CTrafficIncident& inc = *iIncident;
    if (inc.iNodeCount < 2) return;
    inc.iStartPoint = PointAlongLine(inc.iNodes[0], iLines, iMap, inc.iNodes[1], inc.iStartOffset);
    inc.iEndPoint = PointAlongLine(inc.iNodes[inc.iNodeCount - 1], iLines, iMap, inc.iNodes[inc.iNodeCount - 2],
                                   inc.iEndOffset);
}

// A path of one node gets only an anchor and bounds; the start point, direction and delay need a
// line. aPxlr decides whether the bounds are computed before the rectangle is widened or after it.
int32_t CTrafficPathManagerBase::FinishIncident(bool aPxlr) {
    CTrafficIncident& inc = *iIncident;
    if (!aPxlr) ComputeIncidentBounds(inc, iMap);
    if (inc.iNodeCount >= 1 && inc.iNodes) {
        inc.iAnchor = NodePoint(iMap, inc.iNodes[0]);
        if (inc.iBounds.IsEmpty()) inc.iBounds = TRect(inc.iAnchor.x, inc.iAnchor.y, inc.iAnchor.x, inc.iAnchor.y);
        if (inc.iNodeCount > 1) {
            inc.iAnchor = inc.iStartPoint;
            inc.iBounds.Include(inc.iStartPoint);
            // v points from the second node back to the first, with y flipped. w is perpendicular
            // to it, twice as long, and on the side where its y is not positive. For nodes (0,0)
            // and (10,0), v is (-10,0), w is (0,-20) and w - v is (10,-20): forward along the road
            // and to one side.
            TPoint v = NodePoint(iMap, inc.iNodes[0]) - NodePoint(iMap, inc.iNodes[1]);
            v.y = -v.y;
            const TPoint w = v.x >= 0 ? TPoint(2 * v.y, -2 * v.x) : TPoint(-2 * v.y, 2 * v.x);
            inc.iDirectionVector = w - v;
            NormaliseVector(inc.iDirectionVector);
            iDelay->UpdateIncident(inc, iMap, iLines);
        }
    }
    WidenRect(inc.iBounds);
    if (aPxlr && inc.iNodeCount >= 1) ComputeIncidentBounds(inc, iMap);
    return inc.iNodeCount >= 1 ? 0 : KErrNotFound;
}

// ---- The TMC path manager -------------------------------------------------------------------

CTrafficTMCPathManager::CTrafficTMCPathManager(MTrafficMap& aMap, CTMCMapManager* aTables)
    : CTrafficPathManagerBase(aMap), iTables(aTables) {
    // FindNodePath gives up once the list holds this many items, so it never has to grow during a
    // search.
    iItems.reserve(KSearchItems);
}

// The incident is kept by pointer and must outlive the decoding. The state stays EIdle, as Step
// here needs only the incident and doesn't check the state.
int32_t CTrafficTMCPathManager::Start(CTrafficIncident& aIncident) {
    iLines.Clear();
    iIncident = &aIncident;
    iState = EIdle;
    return 0;
}

void CTrafficTMCPathManager::Reset() {
    iState = EIdle;
    iIncident = nullptr;
}

// A shortest-path search over one list sorted by distance: items up to i are settled, those after
// it still wait. Parents are positions in this list.
int32_t CTrafficTMCPathManager::FindNodePath(int32_t aFrom, int32_t aTo, int32_t aPosition) {
    MRoadGraph& graph = iMap.Graph();
    CFastFlags visited;
    if (!iNodeBuffer || visited.Init(graph.NodeCount(), nullptr, nullptr, 0) != 0) return -1;
    // Nodes already on the path are closed, so a later leg can't run back over an earlier one.
    for (int32_t k = 0; k < aPosition; ++k) visited.Set(uint32_t(iNodeBuffer[k]));
    iItems.clear();
    iItems.push_back(TSearchItem{aFrom, -1, 0});
    int32_t target = -1;
    for (size_t i = 0; target < 0; ++i) {
        if (i >= iItems.size()) return -1;
        const TSearchItem item = iItems[i];
        if (item.iNode == aTo) {
            target = int32_t(i);
            break;
        }
        visited.Set(uint32_t(item.iNode));
        TNodeRec node;
        if (!graph.ReadNode(item.iNode, &node)) continue;
        TLineRec lines[KMaxNodeLines];
        const int32_t count = graph.ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
        for (int32_t k = 0; k < count; ++k) {
            TLineRec& line = lines[k];
            // The record as the map holds it: no correction applies.
            line.iFlags |= KLinePatchChecked;
            if ((line.iFlags & 0x18) == KLineNoAwayFrom) continue;
            if (visited.IsSet(uint32_t(line.iTo))) continue;
            TNodeRec to;
            // Only road nodes are entered, so a path can't lead through a place. This holds for
            // the target too, unless it is also the start.
            if (!graph.ReadNode(line.iTo, &to) || to.iClass >= KFirstPlaceClass) continue;
            const int32_t distance = item.iDistance + line.iLength;
            if (distance > iItems.back().iDistance) {
                iItems.push_back(TSearchItem{line.iTo, int32_t(i), distance});
            } else {
                // Inserting after i leaves all parent positions valid, because only items up to i
                // have been used as parents. With distances 0, 100 and 250 and i at 0, a new 180
                // goes between 100 and 250. A node may be listed twice, but its nearer entry comes
                // first.
                size_t at = i + 1;
                while (at < iItems.size() && iItems[at].iNode != line.iTo && iItems[at].iDistance < distance) ++at;
                if (at < iItems.size() && iItems[at].iNode == line.iTo) {
                    if (iItems[at].iDistance > distance) {
                        iItems[at].iParent = int32_t(i);
                        iItems[at].iDistance = distance;
                    }
                } else {
                    iItems.insert(iItems.begin() + ptrdiff_t(at), TSearchItem{line.iTo, int32_t(i), distance});
                }
            }
            if (int32_t(iItems.size()) >= KSearchItems) return -1;
        }
    }
    // Counts the nodes strictly between start and target, then writes them from back to front. For
    // aFrom, A, B, aTo at position 5, chain is 2: aFrom goes to 5, B to 7, A to 6, and 3 is
    // returned. The target is left out because the next leg starts with it, or BuildNodePath adds
    // it.
    int32_t chain = 0;
    for (int32_t q = iItems[size_t(target)].iParent; q > 0; q = iItems[size_t(q)].iParent) ++chain;
    if (aPosition + chain >= KPathLimit) return -1;
    iNodeBuffer[aPosition] = aFrom;
    int32_t at = aPosition + chain;
    for (int32_t q = iItems[size_t(target)].iParent; q > 0; q = iItems[size_t(q)].iParent) iNodeBuffer[at--] = iItems[size_t(q)].iNode;
    return chain + 1;
}

int32_t CTrafficTMCPathManager::BuildNodePath(const int32_t* aLocations, int32_t aCount, ITrafficMemoryPage& aPage) {
    CTrafficIncident& inc = *iIncident;
    // Trimming sets an offset only where it cuts a line, so both must start at zero.
    inc.iStartOffset = inc.iEndOffset = 0;
    if (!iNodeBuffer) return 0;
    int32_t p = 0;
    bool complete = true;
    int32_t failedAt = -1;
    // The legs run from the last location to the first: {C, B, A} gives A to B, then B to C. If
    // the second leg fails the path ends at B; if the first fails only C is left. Equal neighbours
    // are skipped, as such a leg would write its node twice.
    for (int32_t b = aCount - 1; b >= 1; --b) {
        if (aLocations[b] == aLocations[b - 1]) continue;
        const int32_t written = FindNodePath(aLocations[b], aLocations[b - 1], p);
        if (written < 0) {
            complete = false;
            failedAt = b;
            break;
        }
        p += written;
    }
    // A path cut short ends at the last location it reached (none reached:
    // the first location alone).
    if (p >= KIncidentNodeCapacity) return 0;
    const int32_t lastNode = complete || p == 0 ? aLocations[0] : aLocations[failedAt];
    iNodeBuffer[p++] = lastNode;
    int32_t* nodes = nullptr;
    int32_t count = p;
    TrimPathToIncident(aPage, inc.iOffset, iMap, iLines, iNodeBuffer, nodes, count, inc.iLength, inc.iExtraLength,
                       inc.iStartOffset, inc.iEndOffset, inc.iTmcExtent != KNoTmcExtent);
    inc.iNodes = nodes;
    inc.iNodeCount = nodes ? count : 0;
    return inc.iNodeCount;
}

int32_t CTrafficTMCPathManager::Step(int32_t* aScratch, ITrafficMemoryPage& aPage) {
    if (!iIncident || !aScratch) {
        iState = EFailed;
        return KErrNotFound;
    }
    CTrafficIncident& inc = *iIncident;
    // Cleared first, so that a location that can't be resolved ends as EFailed instead of keeping
    // an earlier path.
    inc.iNodes = nullptr;
    inc.iNodeCount = 0;
    int32_t n = 0;
    if (inc.iCodeCount > 0 && iTables) {
        CTMCMapManager::TChainQuery query;
        query.iExtent = inc.iTmcExtent;
        query.iKeys = inc.iCodes;
        query.iCount = inc.iCodeCount;
        query.iStartLocation = inc.iStartLocation;
        query.iDirection = inc.iDirection;
        // The first walk is made only to find the far end; the second starts there in the opposite
        // direction and overwrites the nodes in aScratch. far is preset to the start location in
        // case the walk leaves it unset.
        if (inc.iInverted) {
            uint32_t far = inc.iStartLocation;
            iTables->WalkChain(query, 1, aScratch, KIncidentNodeCapacity, &far);
            inc.iStartLocation = far;
            query.iStartLocation = far;
            query.iDirection = int8_t(query.iDirection <= 0 ? 1 : -1);
        }
        n = iTables->WalkChain(query, 0, aScratch, KIncidentNodeCapacity, nullptr);
    } else if (inc.iLocationPoint.x != 0 || inc.iLocationPoint.y != 0) {
        int64_t squared = 0;
        int32_t node = -1;
        // The nearest node counts only within 100 raw units, compared as squares to save the root.
        if (iTables && iTables->FindNearestNode(inc.iLocationPoint, squared, node) && squared <= KSquaredDistanceLimit) {
            aScratch[0] = node;
            n = 1;
        }
    }
    // BuildNodePath drives from the last entry to the first, so turning the list round makes the
    // path of a location with an extent follow the order of the walk.
    if (inc.iTmcExtent != KNoTmcExtent) std::reverse(aScratch, aScratch + n);
    if (n > 1) {
        BuildNodePath(aScratch, n, aPage);
        SetEndPoints();
    } else if (n == 1) {
        inc.iNodes = CopyToPage(aPage, aScratch, 1);
        inc.iNodeCount = inc.iNodes ? 1 : 0;
    }
    const int32_t result = Finish();
    iState = inc.iNodeCount >= 1 ? EDecoded : EFailed;
    return result;
}

// ---- The PXLR path manager ------------------------------------------------------------------

CTrafficPXLRPathManager::CTrafficPXLRPathManager(MTrafficMap& aMap, int32_t aDeviceModel)
    : CTrafficPathManagerBase(aMap), iDecoder(aMap, aDeviceModel) {}

// The decoder writes straight into the node buffer, so that must be set before this call; without
// one the capacity is 0. If the output can't be allocated the state stays EIdle and Step does
// nothing.
int32_t CTrafficPXLRPathManager::Start(CTrafficIncident& aIncident) {
    iLines.Clear();
    iState = EIdle;
    iIncident = &aIncident;
    iOutput.reset(new (std::nothrow) TPxlrOutput);
    if (!iOutput) {
        aIncident.iNodeCount = 0;
        return KErrBadInput;
    }
    iOutput->iNodes = iNodeBuffer;
    iOutput->iCapacity = iNodeBuffer ? KIncidentNodeCapacity : 0;
    iDecoder.Reset();
    iDecoder.SetData(iOutput.get(), aIncident.iPxlr, aIncident.iPxlrLength, CPXLRDecoder::EBytes);
    iState = EStarted;
    return 0;
}

void CTrafficPXLRPathManager::Reset() {
    // The decoder holds a raw pointer to the output, so it is reset before the output is freed.
    iDecoder.Reset();
    iOutput.reset();
    iState = EIdle;
    iIncident = nullptr;
}

int32_t CTrafficPXLRPathManager::ApplyDecodedPath(ITrafficMemoryPage& aPage) {
    CTrafficIncident& inc = *iIncident;
    int32_t count = iOutput ? iOutput->iCount : 0;
    int32_t* nodes = nullptr;
    // The extent flag is 0, so the path is trimmed whenever the incident has a length, even with
    // no offset, and the extra length has no effect.
    TrimPathToIncident(aPage, inc.iOffset, iMap, iLines, iNodeBuffer, nodes, count, inc.iLength, inc.iExtraLength,
                       inc.iStartOffset, inc.iEndOffset, 0);
    inc.iNodes = nodes;
    inc.iNodeCount = nodes ? count : 0;
    if (inc.iNodeCount > 1) SetEndPoints();
    Finish();
    return 0;
}

int32_t CTrafficPXLRPathManager::Step(int32_t* /*aScratch*/, ITrafficMemoryPage& aPage) {
    if (iState == EStarted) iState = EDecoding;
    if (iState != EDecoding || !iIncident) return 0;
    // Each pass either runs the decoder or acts on its final state. A path completed within the
    // budget is applied in this call; otherwise the state stays EDecoding and the next Step goes
    // on.
    do {
        iDecoder.SetBudget(KDecoderBudget);
        switch (iDecoder.State()) {
        case CPXLRDecoder::EIdle: iState = EIdle; return 0;
        case CPXLRDecoder::EDone:
            ApplyDecodedPath(aPage);
            iState = iIncident->iNodeCount >= 1 ? EDecoded : EFailed;
            break;
        case CPXLRDecoder::EFailed: iState = EFailed; break;
        default: iDecoder.Run(); break;
        }
    } while (iDecoder.Elapsed() < KDecoderBudget && iState == EDecoding);
    return 0;
}
