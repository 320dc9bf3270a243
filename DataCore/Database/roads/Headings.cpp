// Headings of lines measured over their shapes, shapes continued over the
// following lines, and the side-by-side tests of two lines.
#include <algorithm>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/roads/LineShape.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"

namespace {

constexpr int32_t KSideBySideLength = 70;  // metres over which two lines are compared
// A continuation stops after this many lines even when lines of length 0
// never let it reach its minimum length.
constexpr int32_t KMaxContinuedLines = 64;

// Brings a difference of two headings into -180..180, so 340 becomes -20. Both limits are kept as
// they are.
int32_t Fold180(int32_t aDegrees) {
    while (aDegrees > 180) aDegrees -= 360;
    while (aDegrees < -180) aDegrees += 360;
    return aDegrees;
}

int32_t StartHeading(const TPoint* aPoints, int32_t aCount) {
    int16_t start, end;
    PolylineEndBearings(aPoints, aCount, start, end);
    return start;
}

int32_t EndHeading(const TPoint* aPoints, int32_t aCount) {
    int16_t start, end;
    PolylineEndBearings(aPoints, aCount, start, end);
    return end;
}

// The road class, form of way and direction bits of a line record.
int32_t RoadClass(const TLineRec& aLine) { return aLine.iClass & 0xF; }
// Class and form share one packed value: 0x53 gives road class 3 and form of way 5.
int32_t FormOfWay(const TLineRec& aLine) { return aLine.iClass >> 4; }

// One side of the side-by-side test: the current piece from point iStart
// to point iEnd of a shape, its length and heading, and the summed length.
struct TPieceWalk {
    // The points and the count must stay the first two fields, because CompareLineShapes fills
    // them by position.
    const TPoint* iPoints = nullptr;
    int32_t iCount = 0;
    int32_t iStart = 0;
    int32_t iEnd = 1;
    int32_t iLength = 0;
    int32_t iHeading = 0;
    int32_t iSum = 0;

    // Leaves iSum alone: Advance and the callers add the length of a new piece, while Merge covers
    // ground that is already counted. The two points need not be neighbours; length and heading
    // are then those of the straight line between them.
    void Take(int32_t aStart, int32_t aEnd) {
        iStart = aStart;
        iEnd = aEnd;
        iLength = MapDistance(iPoints[aStart], iPoints[aEnd]);
        iHeading = MapBearing(iPoints[aStart], iPoints[aEnd]);
    }
    bool Advance() {
        // The sum is tested before the step, so it can end above the limit: from 65 a piece of 20
        // is still taken, giving 85, and the next call refuses.
        if (iSum > KSideBySideLength || iEnd + 1 >= iCount) return false;
        Take(iEnd, iEnd + 1);
        iSum += iLength;
        return true;
    }
    // Joins a short current piece to the one before it when the two together
    // stay close to a straight run.
    bool Merge() {
        // Can succeed several times in a row, each time reaching one point further back. Pieces of
        // 6 and 7 in a straight run become one of 13, which is then long enough to stop.
        if (iStart <= 0 || iLength >= 10 || MapDistance(iPoints[iStart - 1], iPoints[iEnd]) > 15) return false;
        Take(iStart - 1, iEnd);
        return true;
    }
};

// A line's shape continued over the lines that follow it to 70 m, given
// back to the shape buffers at the end.
struct TContinuedShape {
    explicit TContinuedShape(CData& aData) : iData(aData) {}
    ~TContinuedShape() { iData.ReleaseShapeBuffer(iPoints); }
    // The destructor releases the buffer, so a copy would release it a second time.
    TContinuedShape(const TContinuedShape&) = delete;
    TContinuedShape& operator=(const TContinuedShape&) = delete;

    bool Read(const TLineRec& aLine) {
        TNodeRec a, b;
        if (!iData.ReadNode(aLine.iFrom, &a) || !iData.ReadNode(aLine.iTo, &b)) return false;
        // GetShapeAlongLines moves a and b on to the last line it appends, so the starting place
        // has to be saved before the call.
        iStart = TPoint(a.iX, a.iY);
        iCount = iData.GetShapeAlongLines(a, aLine, b, &iPoints, KSideBySideLength, &iTotal);
        return iCount >= 2;
    }
    bool IsPoint() const { return iCount == 2 && iPoints[0] == iPoints[1]; }

    CData& iData;
    TPoint* iPoints = nullptr;
    int32_t iCount = 0;
    int32_t iTotal = 0;
    TPoint iStart;  // the line's from-node
};

} // namespace

// Returns KNoRoad and leaves both angles unwritten when no line is found between the nodes, so
// callers set their own default first. When the line exists but its shape is unreadable or a
// single place, the reference is returned with KNoHeading.
TRoadID CData::GetLineEndAngles(const TNodeRec& aA, const TNodeRec& aB, int16_t* aAngleA, int16_t* aAngleB) {
    TLineShape shape(*this);
    const bool read = shape.Read(aA, aB);
    if (shape.iRef == KNoRoad) return KNoRoad;
    int16_t start = int16_t(KNoHeading), end = int16_t(KNoHeading);
    if (read && !shape.IsPoint()) PolylineEndBearings(shape.iPoints, shape.iCount, start, end);
    if (aAngleA) *aAngleA = start;
    if (aAngleB) *aAngleB = end;
    return shape.iRef;
}

// Walks the pieces from a until their sum reaches aDistance and takes the heading from the start
// of that piece. With pieces of 30, 40 and 50 and a distance of 60, the sum reaches 70 in the
// second piece, and the heading is that of the shape from there on.
TRoadID CData::GetHeadingAtDistance(const TNodeRec& aA, const TNodeRec& aB, int16_t* aHeading, int32_t aDistance) {
    TLineShape shape(*this);
    const bool read = shape.Read(aA, aB);
    if (shape.iRef == KNoRoad) return KNoRoad;
    int32_t heading = KNoHeading;
    if (read && !shape.IsPoint()) {
        const TPoint* p = shape.iPoints;
        const int32_t last = shape.iCount - 2;  // the last piece
        int32_t piece = 0;
        int32_t sum = 0;
        for (;; ++piece) {
            sum += MapDistance(p[piece], p[piece + 1]);
            if (sum >= aDistance || piece == last) break;
        }
        // A line much shorter than the distance asked for: when exactly one
        // line goes on from b, the heading is where that one starts.
        if (sum < aDistance && sum < aDistance / 2) {
            TLineRec lines[KMaxNodeLines];
            // A failed read gives a negative n, so the loop finds nothing and the heading of this
            // line itself is used.
            const int32_t n = ReadNodeLines(aB, ELineReadSkipSpeeds, lines, KMaxNodeLines);
            int32_t found = -1, count = 0;
            for (int32_t k = 0; k < n; ++k) {
                if (lines[k].iTo == aA.iId || (GetLineFlags(lines[k]) & KLineNoAwayFrom)) continue;
                found = k;
                ++count;
            }
            if (count == 1) {
                TNodeRec far;
                int16_t start = int16_t(KNoHeading);
                if (ReadNode(lines[found].iTo, &far)) GetLineEndAngles(aB, far, &start, nullptr);
                if (aHeading) *aHeading = start;
                // The reference returned is that of the onward line, counted from b, since the
                // heading belongs to it and not to the line from a to b.
                return MakeRoadID(aB.iId, found);
            }
        }
        int32_t remaining = 0;
        if (piece < last)
            for (int32_t k = piece; k <= last && remaining < 10; ++k) remaining += MapDistance(p[k], p[k + 1]);
        // With less than 10 m of shape left, or already in the last piece, the heading at the
        // line's end is used instead of one measured from so short a rest.
        if (piece == last || remaining < 10) heading = EndHeading(p, shape.iCount);
        else heading = StartHeading(p + piece, shape.iCount - piece);
    }
    if (aHeading) *aHeading = int16_t(heading);
    return shape.iRef;
}

// The heading is that of the longest piece, unless the line is too bent for one piece to stand for
// it; then it is the bearing straight from a to b. The bounds cover both nodes and the shape
// points, or just the nodes when the shape cannot be read.
TRoadID CData::GetLineHeadingAndBounds(const TNodeRec& aA, const TNodeRec& aB, int16_t* aHeading, TRect* aBounds) {
    TLineShape shape(*this);
    const bool read = shape.Read(aA, aB);
    if (shape.iRef == KNoRoad) return KNoRoad;
    TRect bounds(std::min(aA.iX, aB.iX), std::min(aA.iY, aB.iY), std::max(aA.iX, aB.iX), std::max(aA.iY, aB.iY));
    int32_t heading = KNoHeading;
    if (read) {
        const TPoint* p = shape.iPoints;
        for (int32_t k = 0; k < shape.iCount; ++k) {
            bounds.left = std::min(bounds.left, p[k].x);
            bounds.top = std::min(bounds.top, p[k].y);
            bounds.right = std::max(bounds.right, p[k].x);
            bounds.bottom = std::max(bounds.bottom, p[k].y);
        }
        if (!shape.IsPoint()) {
            // Starting at -1 lets even a piece of length 0 be chosen, so the index is valid
            // afterwards. Of equally long pieces the first wins.
            int32_t longest = -1, longestLength = -1;
            for (int32_t k = 0; k + 1 < shape.iCount; ++k) {
                const int32_t length = MapDistance(p[k], p[k + 1]);
                if (length > longestLength) {
                    longestLength = length;
                    longest = k;
                }
            }
            heading = MapBearing(p[longest], p[longest + 1]);
            const TPoint a(aA.iX, aA.iY), b(aB.iX, aB.iY);
            const int32_t chord = MapBearing(a, b);
            // Two signs of a bend: the longest piece lies more than 75 degrees off the chord, or
            // some piece runs more than 120 degrees away from the longest. With the longest at 90,
            // a returning piece at 260 differs by 170 and the chord is used.
            bool bent = AngleDifference(heading, chord) > 75;
            for (int32_t k = 0; k + 1 < shape.iCount && !bent; ++k)
                bent = AngleDifference(MapBearing(p[k], p[k + 1]), heading) > 120;
            if (bent) heading = chord;
        }
    }
    if (aHeading) *aHeading = int16_t(heading);
    if (aBounds) *aBounds = bounds;
    return shape.iRef;
}

// Gives the bearing from the line's start to the first shape point at least aLength along it,
// continuing over the following lines when the line is short. Small kinks near the node therefore
// weigh little.
int16_t CData::GetLineStartAngle(const TLineRec& aLine, int32_t aLength) {
    TNodeRec a, b;
    if (!ReadNode(aLine.iFrom, &a) || !ReadNode(aLine.iTo, &b)) return int16_t(KNoHeading);
    TPoint* points = nullptr;
    int32_t total = 0;
    const int32_t count = GetShapeAlongLines(a, aLine, b, &points, aLength, &total);
    int32_t heading = KNoHeading;
    if (count >= 2 && !(count == 2 && points[0] == points[1])) {
        // With pieces of 8, 9 and 20 and a length of 15, the sum goes from 8 to 17 and k ends at
        // 2, so the bearing runs from point 0 to point 2.
        int32_t k = 1;
        for (int32_t sum = MapDistance(points[0], points[1]); sum < aLength && k + 1 < count; ++k)
            sum += MapDistance(points[k], points[k + 1]);
        heading = MapBearing(points[0], points[k]);
    }
    ReleaseShapeBuffer(points);
    return int16_t(heading);
}

// Returns the number of points, or an error code with a null buffer and a total of 0. On success
// the caller owns the buffer and gives it back with ReleaseShapeBuffer; without aOutPoints it is
// released here. aA and aB are changed: they end as the nodes of the last line appended.
int32_t CData::GetShapeAlongLines(TNodeRec& aA, const TLineRec& aLine, TNodeRec& aB, TPoint** aOutPoints,
                                  int32_t aMinLength, int32_t* aTotalLength) {
    if (aOutPoints) *aOutPoints = nullptr;
    if (aTotalLength) *aTotalLength = 0;
    TLineShape shape(*this);
    if (!shape.Read(aA, aB)) return KErrMapRead;
    int32_t capacity = std::max(shape.iCount, 32);
    TPoint* points = AllocShapeBuffer(capacity);
    if (!points) return KErrNoMemory;
    int32_t count = shape.iCount;
    std::copy(shape.iPoints, shape.iPoints + count, points);
    int32_t total = aLine.iLength;
    TLineRec current = aLine;
    int32_t result = 0;

    // The total counts stored line lengths, not measured shapes. A total equal to the minimum
    // still continues: with 70 asked for, 40 + 30 takes one more line.
    for (int32_t step = 0; total <= aMinLength && step < KMaxContinuedLines; ++step) {
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeLines(aB, ELineReadSkipSpeeds, lines, KMaxNodeLines);
        if (n < 0) {
            result = KErrMapRead;
            break;
        }
        // Stays -1 at a dead end. A node with just two lines offers no choice, so the one not
        // leading back is taken without comparing name, class or angle.
        int32_t chosen = -1;
        if (n == 2) {
            for (int32_t k = 0; k < n; ++k)
                if (lines[k].iTo != aA.iId) chosen = k;
        } else if (n > 2) {
            // Where roads meet, only a line that carries on the same road in
            // nearly the same direction continues it; looser passes follow
            // when the strict one finds nothing.
            const int32_t arriving = EndHeading(points, count);
            const uint32_t direction = GetLineFlags(current) & 0x18;
            const int32_t name = GetLineNameId(current);
            int16_t leaving[KMaxNodeLines];
            // The leaving headings are measured once, ahead of the passes that share them. One
            // that cannot be measured stays KNoHeading, and its line is then not tested for its
            // angle.
            for (int32_t k = 0; k < n; ++k) {
                leaving[k] = int16_t(KNoHeading);
                TNodeRec far;
                if (lines[k].iTo == aA.iId) continue;
                if (!ReadNode(lines[k].iTo, &far)) {
                    result = KErrMapRead;
                    break;
                }
                GetLineEndAngles(aB, far, &leaving[k], nullptr);
            }
            // The break on a failed read only leaves the loop over the lines, so the error has to
            // be tested again here.
            if (result != 0) break;
            // Pass 0 asks for the same class, form of way and name, pass 1 drops the form and pass
            // 2 the name as well. Class, the 0x18 bits and the angle limit hold in all three.
            for (int32_t pass = 0; pass < 3 && chosen < 0; ++pass) {
                int32_t found = 0;
                for (int32_t k = 0; k < n; ++k) {
                    TLineRec& c = lines[k];
                    if (c.iTo == aA.iId || (GetLineFlags(c) & 0x18) != direction) continue;
                    if (RoadClass(c) != RoadClass(current)) continue;
                    if (pass == 0 && FormOfWay(c) != FormOfWay(current)) continue;
                    if (pass < 2 && GetLineNameId(c) != name) continue;
                    if (arriving != KNoHeading && leaving[k] != KNoHeading) {
                        // Arriving at 350 and leaving at 20 gives -330, folded to 30, which
                        // passes. A turn of 45 either way is refused.
                        const int32_t turn = Fold180(arriving - leaving[k]);
                        if (turn > 44 || turn < -44) continue;
                    }
                    chosen = k;
                    ++found;
                }
                // Two matches are ambiguous. A looser pass would accept the same lines again, so
                // the search ends here.
                if (found > 1) {
                    chosen = -1;
                    break;
                }
            }
        }
        // Finding no continuation is no error: the shape so far is returned, with a total that may
        // be below the minimum.
        if (chosen < 0) break;

        TNodeRec far;
        if (!ReadNode(lines[chosen].iTo, &far) || !shape.Read(aB, far)) {
            result = KErrMapRead;
            break;
        }
        if (!shape.IsPoint()) {
            // A first line that is a single place holds the same point twice. One is dropped, so
            // that the result does not begin with a piece of length 0.
            if (count == 2 && points[0] == points[1]) count = 1;
            // The new shape begins at the node where the old one ends, so its first point is left
            // out. With 30 points in a buffer of 32, a shape of 5 needs 34 and the buffer grows to
            // 64.
            if (count + shape.iCount - 1 > capacity) {
                const int32_t wanted = std::max(capacity * 2, count + shape.iCount);
                TPoint* grown = AllocShapeBuffer(wanted);
                if (!grown) {
                    // points still holds the old buffer here, and the error exit below the loop
                    // releases it.
                    result = KErrNoMemory;
                    break;
                }
                std::copy(points, points + count, grown);
                ReleaseShapeBuffer(points);
                points = grown;
                capacity = wanted;
            }
            std::copy(shape.iPoints + 1, shape.iPoints + shape.iCount, points + count);
            count += shape.iCount - 1;
        }
        total += lines[chosen].iLength;
        current = lines[chosen];
        // aA must take over aB before aB moves on. It is also how the next step recognises the
        // line leading back.
        aA = aB;
        aB = far;
    }
    if (result != 0) {
        ReleaseShapeBuffer(points);
        return result;
    }
    if (aTotalLength) *aTotalLength = total;
    if (aOutPoints) *aOutPoints = points;
    else ReleaseShapeBuffer(points);
    return count;
}

// Compares the lines over their continued shapes, so that short lines can be judged too. Returns 1
// or 0, or KErrMapRead when either shape cannot be had.
int32_t CData::AreLinesParallel(const TLineRec& aLineA, const TLineRec& aLineB, int32_t aMaxGap, int32_t* aHeading) {
    TContinuedShape shapeA(*this), shapeB(*this);
    if (!shapeA.Read(aLineA) || !shapeB.Read(aLineB)) return KErrMapRead;
    return CompareLineShapes(aLineA, shapeA.iPoints, shapeA.iCount, aLineB, shapeB.iPoints, shapeB.iCount, aMaxGap,
                             aHeading);
}

// Walks both shapes piece by piece, keeping the summed lengths close, until it meets a pair of
// pieces with nearly the same heading, then checks the gap there. Returns 0 when a walk runs out
// first. aHeading is written only when the result is 1.
int32_t CData::CompareLineShapes(const TLineRec& aLineA, const TPoint* aShapeA, int32_t aCountA,
                                 const TLineRec& aLineB, const TPoint* aShapeB, int32_t aCountB, int32_t aMaxGap,
                                 int32_t* aHeading) {
    const auto isPoint = [](const TPoint* aShape, int32_t aCount) {
        for (int32_t k = 1; k < aCount; ++k)
            if (aShape[k] != aShape[0]) return false;
        return true;
    };
    if (aCountA < 2 || aCountB < 2 || isPoint(aShapeA, aCountA) || isPoint(aShapeB, aCountB)) return 0;
    TPieceWalk A{aShapeA, aCountA}, B{aShapeB, aCountB};
    A.Take(0, 1);
    B.Take(0, 1);
    A.iSum = A.iLength;
    B.iSum = B.iLength;
    // Two lines from the same node part only after their first pieces.
    if (aLineA.iFrom == aLineB.iFrom) {
        for (TPieceWalk* side : {&A, &B}) {
            // A shape of two points has no second piece and keeps its first. Elsewhere the skipped
            // piece still counts in iSum.
            if (side->iCount <= 2) continue;
            side->Take(1, 2);
            side->iSum += side->iLength;
        }
    }
    // The side that advanced last. It is null until the first step, so only a piece just taken is
    // merged with the one before it.
    TPieceWalk* last = nullptr;
    for (;;) {
        const int32_t diff = AngleDifference(B.iHeading, A.iHeading);
        // The more the headings differ, the longer both pieces must be: 6 m at 0 degrees, 10 m at
        // 12 and 11 m at 15.
        if (diff <= 15 && A.iLength >= diff / 3 + 6 && B.iLength >= diff / 3 + 6) break;
        if (last && last->Merge()) continue;
        TPieceWalk& side = A.iSum < B.iSum ? A : B;
        // The side with the smaller sum steps, B when they are equal. If it cannot, the test fails
        // even though the other side has shape left.
        if (!side.Advance()) return 0;
        last = &side;
    }
    // Measure the gap where the shorter of the two walks ended.
    const bool fromB = B.iSum < A.iSum;
    const TPieceWalk& near = fromB ? B : A;
    const TPieceWalk& other = fromB ? A : B;
    const TPoint end = near.iPoints[near.iEnd];
    TPoint nearest;
    // The gap is measured to the whole other shape, not just to the piece the other walk stopped
    // at.
    NearestPointOnPolyline(other.iPoints, nearest, other.iCount, end, nullptr);
    if (MapDistance(end, nearest) > aMaxGap) return 0;
    if (aHeading) *aHeading = MeanAngle(A.iHeading, B.iHeading);
    return 1;
}

// Returns 1 when the two lines draw together and end up heading the same way. The order of the
// arguments matters, because the start headings are compared by sign: aLine has to leave
// counter-clockwise of aOther.
int32_t CData::RunsAlongside(const TLineRec& aLine, const TLineRec& aOther) {
    TContinuedShape line(*this), other(*this);
    if (!line.Read(aLine) || !other.Read(aOther)) return KErrMapRead;
    int16_t startL, endL, startO, endO;
    PolylineEndBearings(line.iPoints, line.iCount, startL, endL);
    PolylineEndBearings(other.iPoints, other.iCount, startO, endO);
    // The end of the shorter shape is compared with the other shape where it
    // lies beside it.
    const bool lineShorter = line.iTotal <= other.iTotal;
    const TContinuedShape& near = lineShorter ? line : other;
    const TContinuedShape& target = lineShorter ? other : line;
    const TPoint end = near.iPoints[near.iCount - 1];
    TPoint projected;
    int32_t piece = 0;
    NearestPointOnPolyline(target.iPoints, projected, target.iCount, end, &piece);
    const int32_t there = PolylineHeadingAt(piece, nullptr, target.iPoints, target.iCount, 15);
    const int32_t here = lineShorter ? endL : endO;
    const int32_t c = MapDistance(line.iStart, other.iStart);
    const int32_t g = MapDistance(end, projected);
    // The gap at the end must be under two thirds of the gap at the start, in whole metres: starts
    // 30 apart need less than 20. Starts 0 or 1 apart give a limit of 0, which no gap can pass.
    return g < 2 * c / 3 && SignedAngleDifference(startO, startL) > 0 && AngleDifference(here, there) < 30 ? 1 : 0;
}
