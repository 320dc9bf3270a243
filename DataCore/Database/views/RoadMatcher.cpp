// CData as the road matcher's view of the map.
#include "DataCore/Database/Data.h"

// Adapts CData's general readers to the narrower questions of positioning, map matching and
// tracking. Most methods fix the read type, search radius or name style, call one or two readers
// and reduce their results to a count, a flag or a text length. Reads that fetch shapes hand the
// buffers back before returning, so callers receive plain copies. The text methods empty their
// output first, which leaves it empty when there is no name.
TPoint CData::MapCentre() const {
    const TRect& r = iInfo.iMapRect;
    // The sum is formed in 64 bits because two large coordinates can exceed 32: 1,500,000,000 and
    // 1,600,000,000 add up to 3,100,000,000, while their middle, 1,550,000,000, fits again.
    return TPoint(int32_t((int64_t(r.left) + r.right) / 2), int32_t((int64_t(r.top) + r.bottom) / 2));
}

void CData::RefreshTimeDependentSpeeds() { iLineSpeeds.RefreshFeatures(); }

// ---- the map matcher's and the position tracker's reads

#include <algorithm>
#include <memory>

#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/streets/Location.h"
#include "DataCore/Database/roads/LineShape.h"
#include "DataCore/Database/names/StreetNames.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"

int32_t CData::MatchReadLineAt(const TNodeRec& aNode, int32_t aIndex, TLineRec& aOut) {
    const int32_t r = ReadNodeLineAt(aNode, aIndex, &aOut, ELineReadPlain);
    // Non-negative results collapse to 0, unlike MatchReadLineTo, which passes the line's index
    // through.
    return r < 0 ? r : 0;
}

int32_t CData::MatchReadLineTo(const TNodeRec& aNode, int32_t aOtherNode, TLineRec& aOut) {
    return ReadLineToNode(&aOut, aNode, aOtherNode, ELineReadPlain);
}

int32_t CData::MatchLineShape(const TNodeRec& aFrom, const TNodeRec& aTo, TPoint* aOut, int32_t aCapacity) {
    TLineShape shape(*this);
    if (!shape.Read(aFrom, aTo)) return KErrMapRead;
    // A longer shape is cut at aCapacity without an error, so a result equal to aCapacity may stop
    // short of aTo.
    const int32_t n = std::min(shape.iCount, aCapacity);
    for (int32_t i = 0; i < n; ++i) aOut[i] = shape.iPoints[i];
    return n;
}

int32_t CData::IsLineUnderground(const TLineRec& aLine) {
    if (aLine.iFrom < 0 || aLine.iTo < 0) return 0;
    TNodeRec node;
    if (!ReadNode(aLine.iFrom, &node)) return 0;
    TLineRec line;
    if (ReadLineToNodeWithShape(&line, node, aLine.iTo, ELineReadShapesAndAttrs) < 0) return 0;
    int32_t result = 0;
    const int8_t* levels = line.iPointAttrs;
    const int32_t n = line.iCount + 2;  // both nodes and the shape points between them
    if (levels) {
        bool inner = false;
        // Indices 0 and n - 1 are the nodes, the rest shape points. With iCount 2, n is 4: levels
        // 0, -1, 0, 0 give 1 through the inner point, and -1, 0, 0, -1 give 1 through both ends,
        // but -1, 0, 0, 0 gives 0. A line without shape points depends on its ends alone.
        for (int32_t i = 1; i + 1 < n; ++i) inner = inner || levels[i] < 0;
        result = (inner || (levels[0] < 0 && levels[n - 1] < 0)) ? 1 : 0;
    }
    // Must follow the last use of levels, which points into the buffers released here.
    ReleaseLineBuffers(line);
    return result;
}

int32_t CData::HasLineMarkBits(const TLineRec& aLine) { return LineHasExtraBit01(aLine); }

int32_t CData::MatchLinesInArea(const TRect& aArea, TRoadID* aOut, int32_t aCapacity) {
    std::unique_ptr<CAreaResolver> resolver(NewAreaResolver());
    if (!resolver) return KErrNoMemory;
    // MaxNodeLevel is -1 for a map without road levels; the clamp keeps the range valid at 0 to 0.
    const int32_t begun = BeginAreaScan(aArea, 0, std::max(MaxNodeLevel(), 0), *resolver);
    if (begun != 0) return begun;
    int32_t count = 0;
    int32_t segment[4];
    // With the shapes, as a line is found where its shape passes the area.
    while (TLineRec* line = NextLineInArea(segment, *resolver, ELineReadShapes)) {
        // The resolver holds the reference of the latest line only, so it is copied before the
        // next step of the scan.
        const TRoadID road = resolver->iLastLineRef;
        ReleaseLineBuffers(*line);
        // Once the array is full the scan still runs to its end, releasing each line's buffers,
        // but further roads are dropped and the count stays at aCapacity.
        if (count < aCapacity) aOut[count++] = road;
    }
    return count;
}

int32_t CData::HasRoadNear(const TPoint& aPoint) {
    TLineRec line;
    // A failed search gives a result that is not positive and so reads as no road.
    return FindNearestLineAt(aPoint, &line, nullptr, nullptr, 500, 0) > 0 ? 1 : 0;
}

// No slow-road settings, no cap by the vehicle's top speed, and -1 for the present time.
int32_t CData::MatchLineSpeed(TLineRec& aLine) { return GetLineSpeed(aLine, nullptr, 0, -1); }

int32_t CData::MatchLineProfileValue(TLineRec& aLine) { return GetLineProfileSpeed(aLine); }

int32_t CData::MatchLineStreetName(TLineRec& aLine, Tdes& aOut) {
    aOut.SetLength(0);
    if (aLine.iFrom < 0) return 0;
    // Has to come before the iNameId test, since the name fields may not be filled in yet on a
    // line read plainly.
    if (CompleteNames(aLine) != 0) return KErrMapRead;
    if (aLine.iNameId < 0) return 0;
    const int32_t r = GetLineStreetName(aLine, aOut, ENameStyleStreet | KLineNameNoRoadNumber, nullptr, 0);
    return r < 0 ? r : aOut.Length();
}

int32_t CData::NodePlaceName(int32_t aNode, Tdes& aOut) {
    aOut.SetLength(0);
    TNodeRec node;
    if (!ReadNode(aNode, &node)) return KErrMapRead;
    int32_t name = -1, name2 = -1;
    // The call delivers two name ids; only the first is used for the place name.
    if (GetNodeNameIds(node, &name, &name2) < 0) return KErrMapRead;
    if (name < 0) return 0;
    const int32_t r = GetStreetName(name, aOut, ENameStyleStreet, nullptr);
    return r < 0 ? r : aOut.Length();
}

int32_t CData::NearestCityName(const TPoint& aPoint, Tdes& aOut) {
    aOut.SetLength(0);
    TNodeRec city;
    if (FindNearestCity(aPoint, nullptr, &city, 1) <= 0) return 0;
    const int32_t r = GetNodeDisplayName(city, aOut, 2, -1, nullptr);
    return r < 0 ? r : aOut.Length();
}

int32_t CData::SnapLocation(TLocation& aLocation, const TPoint& aPoint, int32_t aOrigin) {
    return SnapLocationToRoad(aLocation, aPoint, aOrigin, nullptr, 0, 0);
}
