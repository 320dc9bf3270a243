// Searches around a point: the nearest usable node, the nodes at a point,
// the nearest city, the nearest line with its piece, whether a drivable road
// is near, and the candidate lines for a departure. Each search runs its own
// area scans over boxes that start small and grow.
#include <algorithm>
#include <cmath>
#include <utility>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/CityTable.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/streets/Location.h"
#include "DataCore/Database/views/LineAvoidance.h"
#include "foundation/active/Errors.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"

namespace {

// A search makes its own resolver, opens a scan over a box and pulls nodes or lines until the scan
// returns null, holding the best so far. Where a search has several passes, it widens the box only
// while the result is missing or too far out for the box just read. Scanned lines own buffers that
// must be released after use, so results are kept as detached copies. Distances to line pieces are
// squares and need a root before they are compared with map units, while node distances are plain.
// A scan that cannot start is reported as nothing found.
constexpr int32_t KReadShapes = 7;
// Counts points, not pieces: the first point, up to 256 shape steps and the last point, which
// together make at most 257 pieces.
constexpr int32_t KMaxPieces = 258;

// A resolver that lives for one search. The searches come back to the same
// place again and again (a drive asks at every fix): what they decode is
// kept by node for the next.
struct TSearchResolver {
    // Callers test iResolver before use and give up when it is null.
    explicit TSearchResolver(CData* aData) : iResolver(new CAreaResolver(aData, 0)) {
        if (iResolver) iResolver->iKeepLines = 1;
    }
    ~TSearchResolver() { delete iResolver; }
    // The struct owns the resolver, so a copy would delete it twice.
    TSearchResolver(const TSearchResolver&) = delete;
    TSearchResolver& operator=(const TSearchResolver&) = delete;
    CAreaResolver* iResolver;
};

// The points of a scanned line: the segment's first point, the shape steps,
// the segment's second point.
int32_t LinePoints(const TLineRec& aLine, const int32_t* aSegment, TPoint* aOut) {
    // The result has at least two points, so even a line without shape yields one piece. The loop
    // stops at 257 points to keep a slot for the last one; steps beyond that are dropped and the
    // final piece runs straight to the segment's end. aOut must hold KMaxPieces points.
    int32_t n = 0;
    aOut[n++] = TPoint(aSegment[0], aSegment[1]);
    if (aLine.iData)
        for (int32_t i = 0; i < aLine.iCount && n < KMaxPieces - 1; ++i, ++n)
            aOut[n] = aOut[n - 1] + static_cast<const TPoint*>(aLine.iData)[i];
    aOut[n++] = TPoint(aSegment[2], aSegment[3]);
    return n;
}

// The rectangle of the point grown by aHalf units of latitude and the same
// distance in longitude.
TRect SquareBox(const TPoint& aPoint, int32_t aHalf) {
    // The cosine is scaled so that 4096 stands for 1. At 60 degrees it is about 2048, so a half
    // height of 450 gives a half width of about 900. The lower bound of 1 prevents a division by
    // zero at the poles, and the 64-bit product cannot overflow.
    const int32_t dx = int32_t(int64_t(aHalf) * 4096 / std::max(1, CosLatitude(aPoint.y)));
    return TRect(aPoint.x - dx, aPoint.y - aHalf, aPoint.x + dx, aPoint.y + aHalf);
}

// Orders the two node ids, so a line compares equal whichever end it was read from: 7 to 3 and 3
// to 7 both give {3, 7}.
std::pair<int32_t, int32_t> Key(const TLineRec& aLine) {
    return {std::min(aLine.iFrom, aLine.iTo), std::max(aLine.iFrom, aLine.iTo)};
}

// The copy outlives the scanned line, whose buffers are released. Clearing both pointers keeps it
// from pointing at freed data or releasing it a second time.
TLineRec Detached(const TLineRec& aLine) {
    TLineRec copy = aLine;
    copy.iData = nullptr;
    copy.iPointAttrs = nullptr;
    return copy;
}

// A radius of zero or less asks for the default, which depends on the kind of map.
int32_t DefaultRadius(const CData& aData, int32_t aRadius) {
    if (aRadius > 0) return aRadius;
    return aData.MapKind() == 3 ? 5000 : 1500;
}

} // namespace

// The table starts at class 4, so class 6 reads entry 2 and gives 12500. Classes outside 4 to 10
// get 2000.
int32_t CData::CityClassRadius(int32_t aClass) {
    static const int32_t radii[] = {20000, 15000, 12500, 10000, 7500, 5000, 3000};
    return aClass >= 4 && aClass <= 10 ? radii[aClass - 4] : 2000;
}

// A node counts only if at least one of its lines has a class other than 11, so a node without
// lines is passed over. aOut is overwritten at each improvement and stays untouched when the
// result is 0.
int32_t CData::FindNearestNode(const TPoint& aPoint, TNodeRec* aOut, int32_t aRadius) {
    TSearchResolver search(this);
    if (!search.iResolver) return 0;
    TRect box;
    BoundingBoxAround(box, aPoint, DefaultRadius(*this, aRadius));
    if (BeginNodeScan(box, 0, std::max(MaxNodeLevel(), 0), *search.iResolver) != 0) return 0;
    int32_t best = INT32_MAX;
    bool found = false;
    while (TNodeRec* node = NextNodeInArea(*search.iResolver)) {
        const int32_t d = MapDistance(aPoint, TPoint(node->iX, node->iY));
        // Tested before the lines are read, so that costly read is done only for nodes that could
        // win. On equal distance the first node stays.
        if (d >= best) continue;
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeLines(*node, ELineReadSkipSpeeds, lines, KMaxNodeLines);
        bool usable = false;
        for (int32_t k = 0; k < n && !usable; ++k) usable = (lines[k].iClass & 0xF) != 11;
        if (!usable) continue;
        best = d;
        found = true;
        if (aOut) *aOut = *node;
    }
    return found ? 1 : 0;
}

// The small box only narrows the scan; a node must match both coordinates exactly. Matches are
// appended to what aOut already holds, and the result counts just the new ones. After a failed
// append the nodes added earlier remain in the array.
int32_t CData::FindNodesAtPoint(const TPoint& aPoint, CSimpleArray<TNodeRec>& aOut) {
    TSearchResolver search(this);
    if (!search.iResolver) return KErrNoMemory;
    TRect box;
    BoundingBoxAround(box, aPoint, 10);
    if (BeginNodeScan(box, 0, std::max(MaxNodeLevel(), 0), *search.iResolver) != 0) return 0;
    int32_t count = 0;
    while (TNodeRec* node = NextNodeInArea(*search.iResolver)) {
        if (node->iX != aPoint.x || node->iY != aPoint.y) continue;
        if (aOut.Append(*node) < 0) {
            search.iResolver->Reset();
            return KErrNoMemory;
        }
        ++count;
    }
    return count;
}

int32_t CData::FindNearestCity(const TPoint& aPoint, const TRect* aBounds, TNodeRec* aOut, int32_t aBySize) {
    TSearchResolver search(this);
    if (!search.iResolver) return 0;
    CAreaResolver& resolver = *search.iResolver;
    // The radius goes 5000, 20000, 80000, or 20000, 80000 when size counts.
    for (int32_t r = aBySize ? 20000 : 5000; r <= 80000; r *= 4) {
        TRect box;
        BoundingBoxAround(box, aPoint, r);
        if (aBounds) box.Intersect(*aBounds);
        // Cities lie on level 0, so only its cells are read.
        resolver.SetArea(box, 0, 0, 0, 0);
        if (resolver.Begin(1, EAreaNodeCells) != 0) return 0;
        resolver.FillNextBlock(0);
        int32_t best = INT32_MAX;
        bool found = false;
        while (TNodeRec* node = NextNodeInArea(resolver)) {
            if (node->iClass < 4 || node->iClass > 12) continue;
            int32_t d = MapDistance(aPoint, TPoint(node->iX, node->iY));
            // Larger cities win from further away. A class 4 city at 15000 scores -5000 and beats
            // a class 10 city at 1000, which scores -2000.
            if (aBySize) d -= CityClassRadius(node->iClass);
            // The box reaches further at its corners than at its sides. A city in a corner beyond
            // r waits for the next box, since a nearer one may lie just outside this side.
            if (d > r || d >= best) continue;
            best = d;
            found = true;
            if (aOut) *aOut = *node;
        }
        if (found) return 1;
        if (aBounds && box == *aBounds) return 0;
    }
    return 0;
}

// Without a city id or a readable record the class alone decides, and that value is not clamped,
// so it can be 2000.
int32_t CData::GetCitySearchRadius(const TLocation& aLocation) {
    const int32_t cls = aLocation.iNode.iClass;
    const int32_t classRadius = cls >= 4 && cls <= 12 ? CityClassRadius(cls) : 2000;
    if (aLocation.iCityId < 0) return classRadius;
    int32_t record[ECityWords];
    if (CityTable().ReadCity(aLocation.iCityId, record) != 0) return classRadius;
    // The radius grows with the root of the size: 10000 gives 100 * 125 = 12500, and 1000000 gives
    // 125000, cut to 30000 below. A negative size counts as zero, which leaves the class radius in
    // force.
    int32_t r = int32_t(ISqrt32(uint32_t(std::max(record[ECitySize], 0)))) * 125;
    r = std::max(r, classRadius);
    return std::clamp(r, 3000, 30000);
}

int32_t CData::FindNearestLineAt(const TPoint& aPoint, TLineRec* aOut, TRect* aPiece, int32_t* aPieceIndex,
                                 int32_t aRadius, int32_t aNamedOnly) {
    TSearchResolver search(this);
    if (!search.iResolver) return 0;
    const int32_t radius = DefaultRadius(*this, aRadius);
    const int32_t cosInt = CosLatitude(aPoint.y);
    // A half turn is 18000000 units of latitude, so 100000 units make one degree.
    const double cosF = std::cos(Pi() * aPoint.y / 18000000.0);
    bool have = false;
    int64_t bestE = 0;
    TLineRec bestLine;
    TPoint bestPiece[2];
    int32_t bestIndex = 0;
    TPoint points[KMaxPieces];
    // The first pass reads a tenth of the radius, which is cheap and often enough. The best line
    // carries over into the second pass, which meets the same lines again; an equal distance does
    // not replace it.
    for (int32_t pass = 0; pass < 2; ++pass) {
        TRect box;
        BoundingBoxAround(box, aPoint, pass == 0 ? radius / 10 : radius);
        if (BeginAreaScan(box, 0, std::max(MaxNodeLevel(), 0), *search.iResolver) != 0) return 0;
        int32_t segment[4];
        while (TLineRec* line = NextLineInArea(segment, *search.iResolver, KReadShapes)) {
            if ((line->iClass & 0xF) > 10 || (aNamedOnly && GetLineNameId(*line) < 0)) {
                ReleaseLineBuffers(*line);
                continue;
            }
            const int32_t n = LinePoints(*line, segment, points);
            for (int32_t i = 0; i + 1 < n; ++i) {
                const int64_t e = DistanceToSegment(&points[i], aPoint, cosInt);
                bool wins = !have || e < bestE;
                // Closer than 10 units (square below 100) the whole-number distance is too coarse
                // to rank pieces, as where lines meet at the point. The floating-point comparison
                // then replaces the first verdict, even where e is not below bestE.
                if (have && e < 100)
                    wins = DistanceToSegmentF(aPoint, &points[i], cosF) < DistanceToSegmentF(aPoint, bestPiece, cosF);
                if (!wins) continue;
                have = true;
                bestE = e;
                bestLine = Detached(*line);
                bestPiece[0] = points[i];
                bestPiece[1] = points[i + 1];
                bestIndex = i;
            }
            ReleaseLineBuffers(*line);
        }
        // Accepts the small box only if the distance is within nine tenths of its half size, as a
        // nearer line could otherwise lie outside. With radius 1500 the box is 150: a distance of
        // 135 gives 150 and stops, 136 gives 151 and goes on.
        if (pass == 0 && have && int64_t(ISqrt64(bestE)) * 10 / 9 <= radius / 10) break;
    }
    if (!have) return 0;
    if (aOut) *aOut = bestLine;
    if (aPiece) *aPiece = TRect(bestPiece[0].x, bestPiece[0].y, bestPiece[1].x, bestPiece[1].y);
    if (aPieceIndex) *aPieceIndex = bestIndex;
    return 1;
}

// Returns -1 when no line is in reach, leaving aFirstFlagBit unset.
int32_t CData::RoadClassAtPoint(const TPoint& aPoint, int32_t* aFirstFlagBit, int32_t aRadius) {
    TLineRec line;
    if (!FindNearestLineAt(aPoint, &line, nullptr, nullptr, aRadius, 0)) return -1;
    if (aFirstFlagBit) *aFirstFlagBit = int32_t(line.iFlags & 1);
    return line.iClass & 0xF;
}

namespace {

// 1 when the line is avoided in either direction.
int32_t AvoidedEitherWay(CData& aData, const TLineRec& aLine) {
    // The cast also yields null when there is no list, so nothing is avoided then.
    MLineAvoidance* avoid = dynamic_cast<MLineAvoidance*>(aData.AvoidList());
    if (!avoid) return 0;
    return avoid->IsAvoided(aLine.iFrom, aLine.iTo, 0) || avoid->IsAvoided(aLine.iTo, aLine.iFrom, 0);
}

// The node a class-0 line is entered from: its to-node when it cannot be
// left from its from-node.
int32_t EntryNode(const TLineRec& aLine) { return (aLine.iFlags & KLineNoAwayFrom) ? aLine.iTo : aLine.iFrom; }

} // namespace

// Only asks whether the scan of a box delivers a suitable line; no distance is measured. Half
// heights double from 450 to 7200, so a road close by is found after little reading.
int32_t CData::IsNearDrivableRoad(const TPoint& aPoint, int32_t aAvoidListed) {
    TSearchResolver search(this);
    if (!search.iResolver) return 0;
    for (int32_t half = 450; half <= 7200; half *= 2) {
        if (BeginAreaScan(SquareBox(aPoint, half), 0, std::max(MaxNodeLevel(), 0), *search.iResolver) != 0) return 0;
        int32_t segment[4];
        while (TLineRec* line = NextLineInArea(segment, *search.iResolver, KReadShapes)) {
            // The tests below use only fields of the record itself, so the buffers can go first
            // and no exit has to release them.
            ReleaseLineBuffers(*line);
            const int32_t cls = line->iClass & 0xF;
            if (cls > 8 || IsLineClosed(line->iFlags)) continue;
            // A class 0 line counts only if its entry node has no more than one neighbour, so one
            // passing by with no way onto it does not.
            if (cls == 0) {
                TNodeRec entry;
                if (!ReadNode(EntryNode(*line), &entry) || ReadNodeNeighbours(entry, nullptr) > 1) continue;
            }
            if (aAvoidListed && AvoidedEitherWay(*this, *line)) continue;
            // The scan is left midway, so the resolver is reset first.
            search.iResolver->Reset();
            return 1;
        }
    }
    return 0;
}

// Unlike FindNearestNode, takes a node whatever its lines are.
int32_t CData::NearestNodePosition(const TPoint& aPoint, TPoint* aOut) {
    TSearchResolver search(this);
    if (!search.iResolver) return 0;
    int32_t best = INT32_MAX;
    TPoint position;
    for (int32_t pass = 0; pass < 5; ++pass) {
        if (BeginNodeScan(SquareBox(aPoint, 450 << pass), 0, std::max(MaxNodeLevel(), 0), *search.iResolver) != 0)
            return 0;
        while (TNodeRec* node = NextNodeInArea(*search.iResolver)) {
            const int32_t d = MapDistance(aPoint, TPoint(node->iX, node->iY));
            if (d < best) {
                best = d;
                position = TPoint(node->iX, node->iY);
            }
        }
        // A node at 600 in a corner of the first box fails the limit of 500, so the second box is
        // read and its limit of 1000 accepts the best. After the fifth pass any node found is
        // taken.
        if (best < (500 << pass)) break;
    }
    if (best == INT32_MAX) return 0;
    if (aOut) *aOut = position;
    return 1;
}

namespace {

// An entry of a four-place list kept in rising order of iE, the squared distance, with the empty
// entries at the end. Loops stop at the first negative iE and rely on that order.
struct TCandidate {
    int64_t iE = -1;  // -1: empty
    TLineRec iLine;
    TPoint iPoint;
    int32_t iPiece = 0;
    int32_t iHeading = 0;
    int32_t iNameId = -1;
};

// The fourth entry falls off the end.
void InsertCandidate(TCandidate* aList, int32_t aAt, const TCandidate& aEntry) {
    for (int32_t k = 3; k > aAt; --k) aList[k] = aList[k - 1];
    aList[aAt] = aEntry;
}

void RemoveCandidate(TCandidate* aList, int32_t aAt) {
    for (int32_t k = aAt; k < 3; ++k) aList[k] = aList[k + 1];
    aList[3] = TCandidate();
}

// Folding ignores which way a line was drawn: 170 degrees becomes 10. That suits two-way lines,
// where the order of points says nothing about travel.
int32_t HeadingDifference(int32_t aA, int32_t aB, bool aFoldTo90) {
    int32_t d = AngleDifference(aA, aB);
    if (aFoldTo90 && d > 90) d = 180 - d;
    return d;
}

} // namespace

// Fills up to four locations in aOut, nearest first, and returns their number. A pass gathers
// candidates with at most one per line and per like-named street of similar heading, then the
// survivors are thinned around the best.
int32_t CData::FindDepartureCandidates(TLocation aOut[4], const TPoint& aPoint, int32_t aAvoidListed,
                                       int32_t aAvoidUnpaved) {
    TSearchResolver search(this);
    if (!search.iResolver) return 0;
    const int32_t cosInt = CosLatitude(aPoint.y);
    TCandidate list[4];
    TPoint points[KMaxPieces];
    bool found = false;
    for (int32_t pass = 0; pass < 5 && !found; ++pass) {
        const int32_t limit = 500 << pass;
        // The wider box delivers the near lines again, so the list starts empty at every pass.
        for (TCandidate& c : list) c = TCandidate();
        if (BeginAreaScan(SquareBox(aPoint, 450 << pass), 0, std::max(MaxNodeLevel(), 0), *search.iResolver) != 0)
            return 0;
        int32_t segment[4];
        while (TLineRec* line = NextLineInArea(segment, *search.iResolver, KReadShapes)) {
            const int32_t cls = line->iClass & 0xF;
            if (cls > 8 || IsLineClosed(line->iFlags) || (aAvoidUnpaved && (line->iFlags & 0x80))) {
                ReleaseLineBuffers(*line);
                continue;
            }
            const int32_t n = LinePoints(*line, segment, points);
            if (cls == 0) {
                // A motorway only where it is entered from a dead end.
                TNodeRec entry;
                if (ReadNode(EntryNode(*line), &entry) && ReadNodeNeighbours(entry, nullptr) == 1) {
                    const TPoint at(entry.iX, entry.iY);
                    // A piece of zero length makes the distance run to the entry node itself, not
                    // to the nearest point of the line.
                    const TPoint piece[2] = {at, at};
                    TCandidate c;
                    c.iE = DistanceToSegment(piece, aPoint, cosInt);
                    c.iLine = Detached(*line);
                    c.iPoint = at;
                    int32_t j = 0;
                    while (j < 4 && list[j].iE >= 0 && list[j].iE <= c.iE) ++j;
                    if (j < 4) InsertCandidate(list, j, c);
                }
                ReleaseLineBuffers(*line);
                continue;
            }
            const int32_t nameId = GetLineNameId(*line);
            const bool directed = (line->iFlags & 0x18) != 0;
            for (int32_t i = 0; i + 1 < n; ++i) {
                const int64_t e = DistanceToSegment(&points[i], aPoint, cosInt);
                int32_t j = 0;
                while (j < 4 && list[j].iE >= 0 && list[j].iE <= e) ++j;
                // This piece is no nearer than four held entries, but a later piece of the same
                // line may be.
                if (j >= 4) continue;
                // Checked only once a piece would enter the list, which saves lookups. The answer
                // holds for the whole line, so its remaining pieces are skipped.
                if (aAvoidListed && AvoidedEitherWay(*this, *line)) break;
                // Takes the bearing in the direction the line can be travelled, so headings of
                // one-way lines compare properly.
                const int32_t heading = (line->iFlags & KLineNoAwayFrom) ? MapBearing(points[i + 1], points[i])
                                                                         : MapBearing(points[i], points[i + 1]);
                int32_t same = -1;
                for (int32_t k = 0; k < 4 && same < 0; ++k)
                    if (list[k].iE >= 0 && Key(list[k].iLine) == Key(*line)) same = k;
                // Pieces of one street are often separate lines. The same name, the same one-way
                // state and headings less than 30 degrees apart make them one candidate, while
                // opposite carriageways stay apart.
                if (same < 0 && nameId >= 0)
                    for (int32_t k = 0; k < 4 && same < 0; ++k) {
                        const TCandidate& c = list[k];
                        if (c.iE < 0 || c.iNameId != nameId || ((c.iLine.iFlags & 0x18) != 0) != directed) continue;
                        if (HeadingDifference(c.iHeading, heading, !directed) < 30) same = k;
                    }
                if (same >= 0 && same < j) continue;  // held already, and closer
                TCandidate c;
                c.iE = e;
                c.iLine = Detached(*line);
                PointToSegment(c.iPoint, &points[i], aPoint);
                c.iPiece = i;
                c.iHeading = heading;
                c.iNameId = nameId;
                // The nearer piece takes over the entry: with the old one at 2 and the new place
                // 1, entry 2 is removed before the new one goes in at 1.
                if (same >= 0) {
                    RemoveCandidate(list, same);
                    if (j > same) --j;
                }
                InsertCandidate(list, j, c);
            }
            ReleaseLineBuffers(*line);
        }
        int32_t count = 0;
        while (count < 4 && list[count].iE >= 0) ++count;
        if (count == 0) continue;
        // The worst candidate's distance is compared in map units.
        if (pass == 4 || int64_t(ISqrt64(list[count - 1].iE)) < limit - 100) found = true;
    }
    if (!found) return 0;
    int32_t count = 0;
    while (count < 4 && list[count].iE >= 0) ++count;
    // A two-way best line stands alone; otherwise keep the candidates near it.
    if ((list[0].iLine.iFlags & 0x18) == 0) {
        count = 1;
    } else {
        TCandidate kept[4];
        int32_t keptCount = 0;
        kept[keptCount++] = list[0];
        for (int32_t k = 1; k < count; ++k) {
            // A candidate stays within 50 units of the best point, or when a like-named one less
            // than 80 away from it does. At 70 units with the best line's name, the best itself is
            // that neighbour, so f becomes 0 and it stays; with another name it is dropped.
            int32_t f = MapDistance(list[k].iPoint, list[0].iPoint);
            if (list[k].iNameId >= 0)
                for (int32_t o = 0; o < count; ++o) {
                    if (o == k || list[o].iNameId != list[k].iNameId) continue;
                    if (MapDistance(list[o].iPoint, list[k].iPoint) >= 80) continue;
                    f = std::min(f, MapDistance(list[o].iPoint, list[0].iPoint));
                }
            if (f <= 50) kept[keptCount++] = list[k];
        }
        for (int32_t k = 0; k < keptCount; ++k) list[k] = kept[k];
        count = keptCount;
    }
    for (int32_t k = 0; k < count; ++k) {
        TLocation& loc = aOut[k];
        loc.Reset();
        loc.iKind = ELocationOnLine;
        loc.iOrigin = 7;
        loc.iEntered = aPoint;
        loc.iPoint = list[k].iPoint;
        loc.iSegment = list[k].iPiece;
        TLineRec line = list[k].iLine;
        // Locations are stored from the higher node id to the lower, so a line found from the
        // other end is read again from the high node. One failed read returns 0 for the whole
        // search, though earlier entries of aOut are already filled.
        const int32_t high = std::max(line.iFrom, line.iTo), low = std::min(line.iFrom, line.iTo);
        TNodeRec highNode, lowNode;
        if (!ReadNode(high, &highNode) || !ReadNode(low, &lowNode)) return 0;
        if (line.iFrom != high && ReadLineToNode(&line, highNode, low, ELineReadPlain) < 0) return 0;
        loc.iNode = highNode;
        loc.iSecondNode = lowNode;
        loc.iLine = Detached(line);
    }
    return count;
}
