// The map as guidance reads it (GuidanceMap.h), on the open map's readers.
#include <algorithm>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/roads/Connectors.h"
#include "DataCore/Database/roads/LineShape.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"

int32_t CData::ReadLinesAtNode(const TNodeRec& aNode, TLineRec* aOut, int32_t aCapacity) {
    const int32_t n = ReadNodeLines(aNode, ELineReadPlain | ELineReadSkipSpeeds, aOut, aCapacity);
    return n < 0 ? KErrMapRead : n;
}

int32_t CData::ReadRestrictionEntries(const TNodeRec& aNode, int32_t aOtherNode, uint32_t* aOut, int32_t aCapacity) {
    TLineRec line;
    const int32_t index = ReadLineToNode(&line, aNode, aOtherNode, ELineReadTurnCodes);
    if (index == -1) return -1;
    if (index < 0) return KErrMapRead;
    // The codes live in the reader's scratch words until its next read.
    if (!line.iData || !(line.iFlags & KLineHasTurnCodes)) return 0;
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

int32_t CData::RoadClassLimit(int32_t aRoadClass) const { return ::RoadClassLimit(aRoadClass); }

TRoadID CData::GetLineHeadingAhead(const TNodeRec& aA, const TNodeRec& aB, int16_t* aHeading, int32_t aLength) {
    return GetHeadingAtDistance(aA, aB, aHeading, aLength);
}

int32_t CData::ReadLineShape(const TNodeRec& aA, const TNodeRec& aB, TPoint** aOut) {
    *aOut = nullptr;
    TRoadID ref = KNoRoad;
    TPoint* points = nullptr;
    int32_t count = 0;
    ReadLineShape(&ref, aA, aB, &points, &count, nullptr);
    if (ref == KNoRoad || !points || count < 2) {
        ReleaseShapeBuffer(points);
        return KErrMapRead;
    }
    *aOut = points;
    return count;
}

int32_t CData::GetShapeAlongLines(const TLineRec& aLine, int32_t aMinLength, TPoint** aOut) {
    *aOut = nullptr;
    TNodeRec a, b;
    if (!ReadNode(aLine.iFrom, &a) || !ReadNode(aLine.iTo, &b)) return KErrMapRead;
    int32_t total = 0;
    return GetShapeAlongLines(a, aLine, b, aOut, aMinLength, &total);
}

int32_t CData::GetAngleBetweenLines(const TLineRec& aA, const TLineRec& aB, int32_t aLimit, int32_t* aHeading) {
    return AreLinesParallel(aA, aB, aLimit, aHeading);
}

int32_t CData::NearestShapePoint(const TLineRec& aLine, const TPoint& aPoint, TPoint* aOut) {
    TNodeRec a, b;
    if (!ReadNode(aLine.iFrom, &a) || !ReadNode(aLine.iTo, &b)) return KErrMapRead;
    TLineShape shape(*this);
    if (!shape.Read(a, b)) return KErrMapRead;
    int32_t best = MapDistance(aPoint, shape.iPoints[0]);
    int32_t k = 1;
    for (; k < shape.iCount; ++k) {
        const int32_t d = MapDistance(aPoint, shape.iPoints[k]);
        if (d >= best) break;
        best = d;
    }
    if (aOut) *aOut = shape.iPoints[k - 1];
    return best;
}

int32_t CData::ProjectOnLineByIds(const TPoint& aPoint, int32_t aNodeA, int32_t aNodeB, TPoint* aOut,
                                  int32_t* aSegment) {
    TPoint nearest;
    int32_t segment = 0;
    const int32_t d = ProjectOnLine(aPoint, aNodeA, aNodeB, &nearest, &segment, nullptr, nullptr);
    if (d < 0) return KErrMapRead;
    if (aOut) *aOut = nearest;
    if (aSegment) *aSegment = segment;
    return d;
}

int32_t CData::HasSignposts() const { return iInfo.iHasJunctionBlock ? 1 : 0; }
