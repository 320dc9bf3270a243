// Points on lines: the nearest point of a line to a free point, the point a
// distance along a line (optionally beside it), distances to lines and the
// side of the road a point lies on.
#include <algorithm>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/roads/LineShape.h"
#include "DataCore/Database/streets/Location.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"

namespace {


// Reads the shape between two node numbers.
bool ReadShapeByIds(CData& aData, TLineShape& aShape, int32_t aNodeA, int32_t aNodeB, TNodeRec* aA = nullptr) {
    TNodeRec a, b;
    if (!aData.ReadNode(aNodeA, &a) || !aData.ReadNode(aNodeB, &b)) return false;
    if (aA) *aA = a;
    return aShape.Read(a, b);
}

bool ReadShapeOfLine(CData& aData, TLineShape& aShape, const TLineRec& aLine) {
    return ReadShapeByIds(aData, aShape, aLine.iFrom, aLine.iTo);
}

int32_t PieceLength(const TPoint* aPoints, int32_t aPiece) { return MapDistance(aPoints[aPiece], aPoints[aPiece + 1]); }

} // namespace

int32_t CData::ProjectOnLine(const TPoint& aPoint, int32_t aNodeA, int32_t aNodeB, TPoint* aNearest,
                             int32_t* aPieceIndex, int32_t* aFromA, int32_t* aToB) {
    TLineShape shape(*this);
    if (!ReadShapeByIds(*this, shape, aNodeA, aNodeB)) return KErrMapRead;
    // Shapes always have two points at least, so nearest and the piece are written.
    const int32_t d = NearestPointOnPolylineWithOffsets(aPoint, shape.iPoints, shape.iCount, aNearest, aPieceIndex,
                                                        aFromA, aToB);
    return d;
}

int32_t CData::PointAlongLine(TPoint* aPoint, const TNodeRec& aA, const TNodeRec& aB, int32_t aDistance,
                              TPoint* aPieceStart, TPoint* aPieceEnd, int32_t aSide) {
    TLineShape shape(*this);
    if (!shape.Read(aA, aB)) return KErrMapRead;
    if (aDistance < 0) {
        // The middle of the line by its stored length.
        TLineRec line;
        if (ReadLineToNode(&line, aA, aB.iId, ELineReadSkipSpeeds) < 0) return KErrMapRead;
        aDistance = line.iLength / 2;
    }
    // Side 1 is the left of the line's stored direction, which runs from its
    // higher-numbered node to the lower one, whichever way it is walked.
    if (aSide >= 0 && aA.iId < aB.iId) aSide = aSide == 0 ? 1 : 0;
    TPoint point;
    const int32_t piece =
        PointAlongPolyline(point, shape.iPoints, shape.iCount, aDistance, aSide, aPieceStart, aPieceEnd);
    if (aPoint) *aPoint = point;
    return piece;
}

int32_t CData::PointAlongLineById(TPoint* aPoint, int32_t aNodeA, int32_t aNodeB, int32_t aDistance) {
    TNodeRec a, b;
    if (!ReadNode(aNodeA, &a)) return KErrMapRead;
    if (aDistance <= 0) {
        if (aPoint) *aPoint = TPoint(a.iX, a.iY);
        return 0;
    }
    if (!ReadNode(aNodeB, &b)) return KErrMapRead;
    return PointAlongLine(aPoint, a, b, aDistance, nullptr, nullptr, -1);
}

int32_t CData::DistanceToLineSide(const TPoint& aPoint, const TLineRec& aLine, int32_t* aSide, TPoint* aOffsetPoint) {
    TLineShape shape(*this);
    if (!ReadShapeOfLine(*this, shape, aLine)) return KErrMapRead;
    TPoint nearest;
    int32_t piece = 0;
    const int32_t d = NearestPointOnPolylineWithOffsets(aPoint, shape.iPoints, shape.iCount, &nearest, &piece,
                                                        nullptr, nullptr);
    const TPoint& start = shape.iPoints[piece];
    const TPoint& end = shape.iPoints[piece + 1];
    // Left of the direction from -> to when p's bearing from the nearest
    // point lies counter-clockwise of the piece (a point on the line has
    // bearing 0).
    const int32_t side = SignedAngleDifference(MapBearing(start, end), MapBearing(nearest, aPoint)) > 0 ? 1 : 0;
    if (aSide) *aSide = side;
    if (aOffsetPoint) {
        *aOffsetPoint = nearest;
        OffsetBesideSegment(*aOffsetPoint, start, end, side);
    }
    return d;
}

int32_t CData::DistanceToLine(const TPoint& aPoint, const TLineRec& aLine) {
    TLineShape shape(*this);
    if (!ReadShapeOfLine(*this, shape, aLine)) return KErrMapRead;
    return DistanceToPolyline(shape.iPoints, shape.iCount, aPoint, nullptr);
}

int32_t CData::GetDistancesAlongLine(const TPoint& aPoint, const TNodeRec& aA, const TNodeRec& aB, int32_t* aFromA,
                                     int32_t* aToB) {
    if (aFromA) *aFromA = 0;
    if (aToB) *aToB = 0;
    TLineShape shape(*this);
    if (!shape.Read(aA, aB)) return KErrMapRead;
    int32_t piece = 0;
    DistanceToPolyline(shape.iPoints, shape.iCount, aPoint, &piece);
    // The point itself, not its projection, is measured to the piece's ends.
    int32_t before = MapDistance(shape.iPoints[piece], aPoint);
    for (int32_t k = 0; k < piece; ++k) before += PieceLength(shape.iPoints, k);
    int32_t after = MapDistance(aPoint, shape.iPoints[piece + 1]);
    for (int32_t k = piece + 1; k + 1 < shape.iCount; ++k) after += PieceLength(shape.iPoints, k);
    if (aFromA) *aFromA = before;
    if (aToB) *aToB = after;
    return 0;
}

int32_t CData::GetLocationEndDistances(int32_t* aToSecond, const TLocation& aLocation, int32_t* aFromFirst) {
    if (aToSecond) *aToSecond = 0;
    if (aFromFirst) *aFromFirst = 0;
    TNodeRec first, second;
    if (!ReadNode(aLocation.iNode.iId, &first) || !ReadNode(aLocation.iSecondNode.iId, &second))
        return KErrMapRead;
    TLineRec line;
    if (ReadLineToNode(&line, first, second.iId, ELineReadSkipSpeeds) < 0) return KErrMapRead;
    TLineShape shape(*this);
    if (!shape.Read(first, second)) return KErrMapRead;
    const int32_t pieces = shape.iCount - 1;
    const int32_t piece = std::clamp(aLocation.iSegment, 0, pieces - 1);
    int32_t before = MapDistance(shape.iPoints[piece], aLocation.iPoint);
    for (int32_t k = 0; k < piece; ++k) before += PieceLength(shape.iPoints, k);
    int32_t after = MapDistance(aLocation.iPoint, shape.iPoints[piece + 1]);
    for (int32_t k = piece + 1; k < pieces; ++k) after += PieceLength(shape.iPoints, k);
    if (aFromFirst) *aFromFirst = std::min<int32_t>(before, line.iLength);
    if (aToSecond) *aToSecond = std::min<int32_t>(after, line.iLength);
    return 0;
}

int32_t CData::DistanceAlongShapeToPoint(const TNodeRec& aA, const TLineRec& aLine, const TNodeRec& aB,
                                         const TPoint& aTarget, int32_t aPieceIndex) {
    (void)aLine;  // the shape is read afresh from a to b, so any read type of the record serves
    TLineShape shape(*this);
    if (aPieceIndex < 0 || !shape.Read(aA, aB) || aPieceIndex >= shape.iCount - 1) return 0;
    int32_t sum = MapDistance(shape.iPoints[aPieceIndex], aTarget);
    for (int32_t k = 0; k < aPieceIndex; ++k) sum += PieceLength(shape.iPoints, k);
    return sum;
}

int32_t CData::ProjectFromNode(const TPoint& aPoint, int32_t aNodeA, int32_t aNodeB, TPoint* aNearest) {
    TLineShape shape(*this);
    TNodeRec a;
    if (!ReadShapeByIds(*this, shape, aNodeA, aNodeB, &a)) return KErrMapRead;
    // Walking from a, the first local minimum of the distance.
    TPoint best(a.iX, a.iY);
    int32_t bestDistance = MapDistance(best, aPoint);
    for (int32_t k = 0; k + 1 < shape.iCount; ++k) {
        TPoint q;
        PointToSegment(q, &shape.iPoints[k], aPoint);
        const int32_t d = MapDistance(q, aPoint);
        if (d > bestDistance) break;
        bestDistance = d;
        best = q;
    }
    if (aNearest) *aNearest = best;
    return bestDistance;
}

int32_t CData::AppendShapePoints(const TNodeRec& aA, int32_t aMaxLength, TPoint* aPoints, const TNodeRec& aB,
                                 int32_t* aCount) {
    TLineShape shape(*this);
    if (!shape.Read(aA, aB)) return KErrMapRead;
    constexpr int32_t KLastIndex = 255;
    if (*aCount < 0) return 0;  // not a place in the array
    int32_t appended = 0;
    TPoint previous = *aCount > 0 ? aPoints[*aCount - 1] : shape.iPoints[0];
    for (int32_t k = 1; k < shape.iCount && *aCount <= KLastIndex && appended < aMaxLength; ++k) {
        aPoints[(*aCount)++] = shape.iPoints[k];
        appended += MapDistance(previous, shape.iPoints[k]);
        previous = shape.iPoints[k];
    }
    return appended;
}
