// The map as guidance reads it (GuidanceMap.h), on the open map's readers.
#include <algorithm>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/NameMatching.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/roads/Connectors.h"
#include "DataCore/Database/roads/LineShape.h"
#include "DataCore/Database/spatial/Regions.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Tdes.h"

// Answers guidance's questions about the open map by calling the map readers in CData and turning
// their results into the small set of codes guidance expects. Reader failures mostly collapse to
// KErrMapRead, while "no such line" (-1), "no memory" and "no heading" stay distinct where a
// caller must tell them apart. Line-shape queries first resolve a line's two node ids to node
// records, then read the shape between them; text queries leave an empty string on failure.
// Buffers handed out through a TPoint** belong to the caller, whereas line and lane buffers are
// released before the method returns.
int32_t CData::ReadLinesAtNode(const TNodeRec& aNode, TLineRec* aOut, int32_t aCapacity) {
    const int32_t n = ReadNodeLines(aNode, ELineReadPlain | ELineReadSkipSpeeds, aOut, aCapacity);
    return n < 0 ? KErrMapRead : n;
}

int32_t CData::ReadRestrictionEntries(const TNodeRec& aNode, int32_t aOtherNode, uint32_t* aOut, int32_t aCapacity) {
    TLineRec line;
    const int32_t index = ReadLineToNode(&line, aNode, aOtherNode, ELineReadTurnCodes);
    // The -1 test has to precede the general negative test, or a missing line would be reported as
    // a read failure.
    if (index == -1) return -1;
    if (index < 0) return KErrMapRead;
    // The codes live in the reader's scratch words until its next read.
    if (!line.iData || !(line.iFlags & KLineHasTurnCodes)) return 0;
    // Entries beyond aCapacity are dropped silently, so a result equal to aCapacity may mean the
    // list was cut.
    const int32_t count = std::min<int32_t>(line.iCount, aCapacity);
    const uint32_t* codes = static_cast<const uint32_t*>(line.iData);
    std::copy(codes, codes + count, aOut);
    return count;
}

// The correction store keeps no line attributes (only restriction codes,
// which the line readers already rebuild): a record read from the map is
// up to date.
int32_t CData::ApplyLinePatch(TLineRec& /*aLine*/) { return 0; }

int32_t CData::IsShortLinkRoad(const TLineRec& aLine) { return IsShortBranch(aLine); }

// The leading :: selects the free function; without it the member would call itself without end.
int32_t CData::RoadClassLimit(int32_t aRoadClass) const { return ::RoadClassLimit(aRoadClass); }

TRoadID CData::GetLineHeadingAhead(const TNodeRec& aA, const TNodeRec& aB, int16_t* aHeading, int32_t aLength) {
    return GetHeadingAtDistance(aA, aB, aHeading, aLength);
}

// Narrows the six-argument overload to a plain count. The caller owns *aOut only when the result
// is positive; on every failure *aOut stays null.
int32_t CData::ReadLineShape(const TNodeRec& aA, const TNodeRec& aB, TPoint** aOut) {
    *aOut = nullptr;
    TRoadID ref = KNoRoad;
    TPoint* points = nullptr;
    int32_t count = 0;
    const int32_t n = ReadLineShape(&ref, aA, aB, &points, &count, nullptr);
    if (n == KErrNoMemory) return KErrNoMemory;
    // A shape needs a road id, a buffer and at least two points to count as a line. Whatever was
    // allocated is given back here, because the caller sees only the error code.
    if (ref == KNoRoad || !points || count < 2) {
        ReleaseShapeBuffer(points);
        return KErrMapRead;
    }
    *aOut = points;
    return count;
}

// Walks from the record's iFrom towards its iTo, so the shape starts at the line's first node. The
// length covered goes into total and is dropped; callers that need it measure the points again, as
// ShapeOver does.
int32_t CData::GetShapeAlongLines(const TLineRec& aLine, int32_t aMinLength, TPoint** aOut) {
    *aOut = nullptr;
    TNodeRec a, b;
    if (!ReadNode(aLine.iFrom, &a) || !ReadNode(aLine.iTo, &b)) return KErrMapRead;
    int32_t total = 0;
    return GetShapeAlongLines(a, aLine, b, aOut, aMinLength, &total);
}

// Despite the name, the result is the parallel test's answer and not an angle; the shared heading
// comes back through aHeading.
int32_t CData::GetAngleBetweenLines(const TLineRec& aA, const TLineRec& aB, int32_t aLimit, int32_t* aHeading) {
    return AreLinesParallel(aA, aB, aLimit, aHeading);
}

// Measures to the shape's points, not to the segments between them; ProjectOnLineByIds gives the
// distance to the line itself.
int32_t CData::NearestShapePoint(const TLineRec& aLine, const TPoint& aPoint, TPoint* aOut) {
    TNodeRec a, b;
    if (!ReadNode(aLine.iFrom, &a) || !ReadNode(aLine.iTo, &b)) return KErrMapRead;
    TLineShape shape(*this);
    if (!shape.Read(a, b)) return KErrMapRead;
    int32_t best = MapDistance(aPoint, shape.iPoints[0]);
    int32_t k = 1;
    for (; k < shape.iCount; ++k) {
        const int32_t d = MapDistance(aPoint, shape.iPoints[k]);
        // The walk ends at the first point that is no nearer, even if a later one would be. With
        // distances 50, 30, 35, 10 it stops at 35 and answers 30.
        if (d >= best) break;
        best = d;
    }
    // Whether the loop broke off or ran out, k is one past the best point, so k - 1 is the match.
    if (aOut) *aOut = shape.iPoints[k - 1];
    return best;
}

int32_t CData::ProjectOnLineByIds(const TPoint& aPoint, int32_t aNodeA, int32_t aNodeB, TPoint* aOut,
                                  int32_t* aSegment) {
    TPoint nearest;
    int32_t segment = 0;
    // The projection goes into locals first, so the caller's outputs, either of which may be null,
    // stay untouched on failure.
    const int32_t d = ProjectOnLine(aPoint, aNodeA, aNodeB, &nearest, &segment, nullptr, nullptr);
    if (d < 0) return KErrMapRead;
    if (aOut) *aOut = nearest;
    if (aSegment) *aSegment = segment;
    return d;
}

int32_t CData::HasSignposts() const { return iInfo.iHasJunctionBlock ? 1 : 0; }

// ---- What the instruction generator reads beside the junction arms

int32_t CityPlaceRadius(int32_t aCityClass) { return CData::CityClassRadius(aCityClass); }

int32_t CData::IsPointInUsa(const TPoint& aPoint) const { return ::IsInUsa(aPoint); }
int32_t CData::IsPointInCanada(const TPoint& aPoint) const { return ::IsInCanada(aPoint); }

// Only whether a correction record exists matters here; its contents are read into a scratch array
// and discarded.
int32_t CData::IsPatchedNode(int32_t aNodeId) {
    if (!iCorrectedNodes) return 0;
    uint32_t record[4] = {};
    return iCorrectedNodes->GetPatchedNode(aNodeId, record) ? 1 : 0;
}

// The number comes first: "A1" and "High Street" give "A1 High Street", and a missing part leaves
// no stray blank. aOut is filled only after both reads succeed.
int32_t CData::GetLineStreetName(TLineRec& aLine, std::string& aOut) {
    aOut.clear();
    std::string name, number;
    if (LineName(aLine, name) < 0) return KErrMapRead;
    if (HasRoadNumbers() && LineRoadNumber(aLine, number) < 0) return KErrMapRead;
    aOut = number;
    if (!name.empty()) aOut += (aOut.empty() ? "" : " ") + name;
    return 0;
}

// A null text is compared as an empty one.
int32_t CData::RoadTextsMatch(const char* aA, const char* aB, int32_t aRegion, int32_t aMode) {
    Tbuf<512> a, b;
    Tptr view;
    a.CopyFromUtf8(view, aA ? aA : "");
    b.CopyFromUtf8(view, aB ? aB : "");
    return ::RoadNamesMatch(a, b, aRegion, aMode);
}

namespace {

// The first points of a line's shape over at most aLength metres (the last
// one cut to that length), with the length they cover.
int32_t ShapeOver(CData& aMap, const TLineRec& aLine, int32_t aLength, std::vector<TPoint>& aOut) {
    aOut.clear();
    TPoint* points = nullptr;
    const int32_t n = aMap.GetShapeAlongLines(aLine, aLength, &points);
    if (n < 0) return n;
    int32_t covered = 0;
    for (int32_t k = 0; k < n; ++k) {
        if (k == 0) {
            aOut.push_back(points[0]);
            continue;
        }
        const int32_t step = MapDistance(points[k - 1], points[k]);
        // Cuts the segment that reaches aLength by linear interpolation. With aLength 70, 50 m
        // covered and a 40 m step, want is 20 and the added point lies halfway. The 64-bit product
        // keeps long coordinate differences from overflowing.
        if (covered + step >= aLength && step > 0) {
            const int32_t want = aLength - covered;
            const TPoint& p = points[k - 1];
            const TPoint& q = points[k];
            aOut.push_back(TPoint(p.x + int32_t(int64_t(q.x - p.x) * want / step),
                                  p.y + int32_t(int64_t(q.y - p.y) * want / step)));
            covered = aLength;
            break;
        }
        covered += step;
        aOut.push_back(points[k]);
    }
    aMap.ReleaseShapeBuffer(points);
    // Less than aLength when the shape ends early; LinesSideBySide uses this to find the shorter
    // line.
    return covered;
}

// Metres from a point to a polyline (its nearest segment).
int32_t DistanceToPolyline(const TPoint& aPoint, const std::vector<TPoint>& aLine) {
    int32_t best = aLine.empty() ? 0 : MapDistance(aPoint, aLine[0]);
    for (size_t k = 1; k < aLine.size(); ++k) {
        const TPoint& a = aLine[k - 1];
        const TPoint& b = aLine[k];
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        const double len = dx * dx + dy * dy;
        // t is the foot's position along the segment in map coordinates. Clamping holds it between
        // the ends, so from (0,0) to (100,0) the point (130,40) gives 1.3, cut to 1, and is
        // measured to (100,0). A segment of no length uses its first point.
        double t = len > 0 ? ((double(aPoint.x) - a.x) * dx + (double(aPoint.y) - a.y) * dy) / len : 0;
        t = std::clamp(t, 0.0, 1.0);
        const TPoint foot(a.x + int32_t(t * dx), a.y + int32_t(t * dy));
        best = std::min(best, MapDistance(aPoint, foot));
    }
    return best;
}

} // namespace

int32_t CData::LinesSideBySide(const TLineRec& aA, const TLineRec& aB) {
    constexpr int32_t KLength = 70;
    std::vector<TPoint> a, b;
    const int32_t lenA = ShapeOver(*this, aA, KLength, a);
    const int32_t lenB = ShapeOver(*this, aB, KLength, b);
    if (lenA < 0 || lenB < 0) return KErrMapRead;
    if (a.empty() || b.empty()) return 0;
    const int32_t starts = MapDistance(a.front(), b.front());
    const bool aShorter = lenA <= lenB;
    // Measures from the end of the shorter line, since the longer one's end would lie beyond
    // anything it could be compared with.
    const int32_t gap = aShorter ? DistanceToPolyline(a.back(), b) : DistanceToPolyline(b.back(), a);
    // Integer form of gap >= 2/3 of starts. With starts 30, a gap of 20 fails (60 >= 60) and 19
    // passes. Lines starting at the same point give 0 >= 0 and never count as side by side.
    if (gap * 3 >= starts * 2) return 0;
    const int32_t ha = GetLineStartAngle(aA, KLength), hb = GetLineStartAngle(aB, KLength);
    if (ha == KGuidanceNoHeading || hb == KGuidanceNoHeading) return 0;
    return AngleDifference(ha, hb) < 30 ? 1 : 0;
}

// *aCount is both input and output: new points go after those already held, so the caller must set
// it before the first call.
int32_t CData::CollectShapePoints(const TLineRec& aLine, int32_t aLimit, TPoint* aPoints, int32_t* aCount) {
    constexpr int32_t KMaxPoints = 256;
    TNodeRec a, b;
    if (!ReadNode(aLine.iFrom, &a) || !ReadNode(aLine.iTo, &b)) return KErrMapRead;
    TLineShape shape(*this);
    if (!shape.Read(a, b)) return KErrMapRead;
    int32_t collected = 0;
    // Starting at 1 skips the line's first point, which would repeat the last one when consecutive
    // lines are appended. The limit is tested before each point and nothing is cut: steps of 40 m
    // with a limit of 70 add two points and return 80.
    for (int32_t k = 1; k < shape.iCount && *aCount < KMaxPoints && collected < aLimit; ++k) {
        collected += MapDistance(shape.iPoints[k - 1], shape.iPoints[k]);
        aPoints[(*aCount)++] = shape.iPoints[k];
    }
    return collected;
}

int32_t CData::FollowPathAttribute(const TNodeRec& aNode, int32_t aOtherNode) {
    constexpr int32_t KPathKind = 3;
    TLineRec line;
    // Here a missing line also counts as a read failure, unlike in ReadRestrictionEntries.
    if (ReadLineToNode(&line, aNode, aOtherNode, ELineReadJunctions) < 0) return KErrMapRead;
    const int32_t groups = line.iData ? line.iCount : 0;
    int32_t group = -1;
    for (int32_t g = 0; g < groups && group < 0; ++g) {
        const TJunctionGroup* header = JunctionGroupAt(line, g);
        if (header && header->iKind == KPathKind && header->iValueCount > 0) group = g;
    }
    if (group < 0) {
        ReleaseLineBuffers(line);
        return KGuidanceNoHeading;
    }
    const int32_t values = JunctionGroupAt(line, group)->iValueCount;
    // The values are copied out because the group data belongs to the line's buffers, which are
    // released before the path is followed.
    std::vector<uint32_t> path;
    for (int32_t s = 0; s < values; ++s) path.push_back(JunctionGroupValue(line, group, s));
    ReleaseLineBuffers(line);
    // The path names, at each node from the line's far end on, the index of
    // the next line there.
    TNodeRec from = aNode, at;
    if (!ReadNode(aOtherNode, &at)) return KErrMapRead;
    for (uint32_t index : path) {
        // A road id holds the line index from bit 28 up and the node id below: index 2 at node
        // 0x123 gives 0x20000123.
        const TRoadID road = (index << 28) | (uint32_t(at.iId) & 0x0FFFFFFFu);
        const int32_t next = GetRoadEndNode(&road);
        // KErrMapRead is itself negative, so it is tested first; any other negative result just
        // ends the path, and the heading is taken from the last line reached.
        if (next == KErrMapRead) return KErrMapRead;
        if (next < 0) break;
        from = at;
        if (!ReadNode(next, &at)) return KErrMapRead;
    }
    int16_t atFrom = 0, atTo = 0;
    if (GetLineEndAngles(from, at, &atFrom, &atTo) == KNoRoad) return KGuidanceNoHeading;
    return atTo;
}

// An empty name, or one that cannot be converted, still returns 0 with aOut empty, so callers must
// check the text as well as the result.
int32_t CData::GetRoadDisplayName(const TNodeRec& aNode, std::string& aOut) {
    aOut.clear();
    Tbuf<256> text;
    if (GetNodeDisplayName(aNode, text, 0, -1, nullptr) < 0) return KErrMapRead;
    if (text.Length() == 0) return 0;
    char buffer[1024];
    if (text.ToUtf8(buffer, int32_t(sizeof buffer))) aOut = buffer;
    return 0;
}

int32_t CData::ReadLaneInfo(const TNodeRec& aNode, int32_t aOtherNode, TLineRec& aOut, TLaneInfo* aTable) {
    // The record is large; it is read into the heap rather than the stack.
    auto* lanes = static_cast<TJunctionLanes*>(SysAlloc(sizeof(TJunctionLanes)));
    if (!lanes) return KErrNoMemory;
    const int32_t n = ReadJunctionLanes(aNode, aOtherNode, aOut, *lanes);
    if (n < 0) {
        SysFree(lanes);
        // Keeps "no such line stored at this node" apart from a failed read, after freeing the
        // record.
        return n == -1 ? -1 : KErrMapRead;
    }
    const int32_t count = std::min(n, KMaxLanes);
    for (int32_t i = 0; i < count; ++i) {
        const TJunctionLaneEntry& entry = lanes->iEntries[i];
        TLaneInfo& lane = aTable[i];
        // Clears the whole entry, so iRecommended starts at zero and iArrows can be built up by OR
        // from the connections below.
        lane = TLaneInfo();
        lane.iDirection = entry.iFrom;
        lane.iDivider = i + 1 < count ? entry.iTo : -1;
        lane.iJunctionView[0] = lane.iJunctionView[1] = -1;
        // Clamped to the size of iConnections, which the loop below fills up to this count.
        lane.iConnectionCount = uint8_t(std::min(entry.iItemCount, KMaxLaneConnections));
        for (int32_t c = 0; c < lane.iConnectionCount; ++c) {
            const TJunctionLaneItem& item = entry.iItems[c];
            TLaneConnection& connection = lane.iConnections[c];
            connection.iArrows = item.iValue;
            connection.iDirection = item.iBit;
            connection.iPathLength = uint8_t(std::min<int32_t>(item.iLaneCount, KMaxLanePath));
            // A line index no node can have names no line: it stays
            // unmatched (255) rather than wrapping onto a real one.
            for (int32_t s = 0; s < connection.iPathLength; ++s)
                connection.iPath[s] = uint8_t(std::min<uint32_t>(item.iLanes[s], 255));
            lane.iArrows |= connection.iArrows;
        }
    }
    if (count > 0) {
        // Ids the 16-bit slots cannot hold name no view.
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t id = lanes->iExtra[k];
            // An id of 40000 would turn negative in 16 bits, so it is stored as -1 instead.
            aTable[0].iJunctionView[k] = int16_t(id >= -1 && id <= 0x7FFF ? id : -1);
        }
    }
    SysFree(lanes);
    return count;
}
