// The matcher's position step: the odometer prediction on every candidate,
// the score of each segment against the position and heading, the choice,
// the stand-still hold, the resumption after a gap in the fixes, the growth
// ahead on request and the map-match hint for the positioning engine.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "DataCore/Database/views/RoadMatcher.h"
#include "foundation/active/Active.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "positioning/GpsFix.h"
#include "tracking/matcher/MapMatcher.h"

namespace {

// The direction of a piece of road, whole degrees 0..359, computed without
// the whole-unit steps of the map's bearing: a piece of two or three map
// units would otherwise point up to twenty degrees off.
int32_t PieceBearing(const TPoint& aA, const TPoint& aB) {
    const double cosLat = CosMeanLatitude(aA.y, aB.y) / 4096.0;
    const double east = (double(aB.x) - aA.x) * cosLat, north = double(aB.y) - aA.y;
    if (east == 0 && north == 0) return 0;
    const int32_t d = int32_t(std::lround(std::atan2(east, north) * 180.0 / 3.14159265358979));
    return (d % 360 + 360) % 360;
}

// The lead (score points) a line the vehicle cannot have reached since the
// last fix needs over the way it was on: as much as a course 11 degrees off
// the road costs at speed, or a fix 30 m farther from it at 5 m of noise
// (85 m at 15 m, where the position counts for less). Less let the match
// follow a fix drifting onto a road beside the one driven; much more held
// it on a wrong branch after a fork.
constexpr int32_t KLeaveWayCost = 20;

// The fixes after a new start in which the match is still settling: leaving
// the way it was on costs no lead yet.
constexpr int32_t KSettledFixes = 3;

// The along estimate's variance (square metres) at most.
constexpr double KAlongVarianceLost = 400.0;

int32_t Interpolate(int32_t aA, int32_t aB, int64_t aNum, int64_t aDen) {
    if (aDen <= 0) return aA;
    return int32_t(aA + (int64_t(aB) - aA) * aNum / aDen);
}

} // namespace

// The course against a segment: against the bearing the segment itself has
// on the map, where it is long enough to have one, else the better of that
// and its heading over the road around it. The heading over 20 to 40 m of
// road describes a bend as a whole, but at the end of a line it still points
// the way the road came from, and where two roads part at a fork both read
// alike: the vehicle drives the piece it is on.
int32_t CMapMatcher::CourseDifference(TMatchSegment& aSegment) const {
    const int32_t a = AngleDifference(iHeading, aSegment.iHeading);
    if (aSegment.iBearing == KBearingUnknown) {
        // Worked out once per segment: 0..359 for a piece of 3 m or more,
        // 1000 more for a shorter one, none under a metre.
        const int32_t length = aSegment.iStart == aSegment.iEnd ? 0 : MapDistance(aSegment.iStart, aSegment.iEnd);
        const int32_t own = length < 1 ? KMatchNoHeading : PieceBearing(aSegment.iStart, aSegment.iEnd);
        aSegment.iBearing = int16_t(length < 1 ? KMatchNoHeading : length >= 3 ? own : own + 1000);
    }
    if (aSegment.iBearing == KMatchNoHeading) return a;
    if (aSegment.iBearing < 1000) return AngleDifference(iHeading, aSegment.iBearing);
    return std::min(a, AngleDifference(iHeading, aSegment.iBearing - 1000));
}

int32_t CMapMatcher::HeadingPart(TMatchSegment& aSegment, int32_t aHalf) {
    if (aSegment.iHeading == KMatchNoHeading || iHeading == KMatchNoHeading) return 0;
    int32_t a = CourseDifference(aSegment);
    if (!iMovingForward) {
        aSegment.iReversed = 0;
        if (a > 90) {
            aSegment.iReversed = 1;
            a = 180 - a;
        }
    }
    return aHalf ? (180 - a) * 1000 / 360 + 250 : (180 - a) * 1000 / 180;
}

int32_t CMapMatcher::ScoreSegment(TMatchSegment& aSegment) {
    const int32_t O = iOdometer, S = aSegment.iStartDistance, L = std::max<int32_t>(aSegment.iLength, 1);
    TPoint P;
    if (O < S) P = aSegment.iStart;
    else if (O > S + L) P = aSegment.iEnd;
    else
        P = TPoint(Interpolate(aSegment.iStart.x, aSegment.iEnd.x, O - S, L),
                   Interpolate(aSegment.iStart.y, aSegment.iEnd.y, O - S, L));
    TPoint Q;
    const TPoint seg[2] = {aSegment.iStart, aSegment.iEnd};
    PointToSegment(Q, seg, iPosition);
    const int32_t W = iPositionWeight;
    TPoint M(int32_t((int64_t(Q.x) * (W + 100) + int64_t(P.x) * (200 - W)) / 300),
             int32_t((int64_t(Q.y) * (W + 100) + int64_t(P.y) * (200 - W)) / 300));
    aSegment.iMatched = M;
    int32_t E = std::abs(O - MapDistance(M, aSegment.iStart) - S);
    if (Q == aSegment.iStart) E += 2 * std::abs(std::abs(S - O) - MapDistance(aSegment.iStart, iPosition));
    else if (Q == aSegment.iEnd) E += 2 * std::abs(std::abs(O - (S + L)) - MapDistance(aSegment.iEnd, iPosition));
    const int32_t C = MapDistance(M, iPosition);
    const int32_t R = iSearchRadius, G = iAlongLimit, A = iAccuracy;
    int32_t position = 0;
    if (A <= 15) {
        if (E < G && C < R) position = 1000 - ((W + 100) * C + (200 - W) * std::min(E, R)) * 10 / (3 * R);
    } else {
        const int32_t R2 = R + A - 15, G2 = G + A - 15;
        if (E < G2 && C < R2) {
            const int64_t X = (int64_t(W + 100) * C + int64_t(200 - W) * std::min(E, R2)) * 10 / (3 * R);
            position = X <= 5 * A ? int32_t(1000 - X * 75 / (5 * A)) : int32_t(5 * A - X + 925);
        }
    }
    aSegment.iPositionScore = int16_t(std::clamp(position, -32768, 32767));
    if (position <= 0) {
        aSegment.iScore = 0;
        return 0;
    }
    int32_t H = HeadingPart(aSegment, 0);
    if (iRouteLock && !(aSegment.iFlags & KMatchOnRoute)) H = 0;
    int32_t K = (aSegment.iFlags & KMatchClass3) ? 20 : 60;
    if (iCoarseFix) K = 3;
    const int32_t HW = iHeadingWeight;
    int32_t score = ((240 - HW) * position + K * H) / (K - HW + 240);
    if (!iRelaxed && !(iClosedHold && (aSegment.iFlags & KMatchClosed))) {
        if (aSegment.iFlags & KMatchHardOneWay) score /= 2;
        if (aSegment.iFlags & KMatchMildOneWay) score = score * 19 / 20;
    }
    if (iRouteBonus && (aSegment.iFlags & KMatchOnRoute)) score = score * 21 / 20;
    // Service roads, living streets and tracks beside a through road carry
    // little traffic: where both fit equally, the through road is the
    // likelier. Only a nudge: the fix's position counts by its accuracy, and
    // a penalty of a few per cent outweighs tens of metres of it, while
    // drives do use service roads (the route finder plans along them).
    if (aSegment.iFlags & KMatchMinorRoad) score = score * 199 / 200;
    aSegment.iScore = int16_t(std::clamp(score, 0, 32767));
    return aSegment.iScore;
}

void CMapMatcher::FillHint(const TPoint& aPoint, const TMatchSegment* aSegment, int32_t aMargin) {
    iHint.iTime = double(TickCountMs()) / 1000.0;
    const int32_t heading = aSegment && aSegment->iHeading != KMatchNoHeading ? aSegment->iHeading : 0;
    iHint.iHeading = heading * 3.14159265358979 / 180.0;
    iHint.iLongitude = DegE5ToNmea(aPoint.x);
    iHint.iLatitude = DegE5ToNmea(aPoint.y);
    if (aSegment) {
        iHint.iSegment.iStart = aSegment->iStart;
        iHint.iSegment.iEnd = aSegment->iEnd;
    }
    iHint.iMargin = aMargin;
    iHint.iReady = 1;
}

int32_t CMapMatcher::Margin() {
    const int32_t bestLine = FindLine(iBestRoad);
    bool ambiguous = false;
    if (bestLine >= 0) {
        const TMatchSegment* cur = Current();
        if (CountContinuations(bestLine) >= 2 && cur && DistanceToJunction(*cur, 50) < 50) {
            iAmbiguityRunning = 0;
            ambiguous = true;
        } else if (CountSiblings(bestLine) < 2) {
            iAmbiguityRunning = 0;
        } else if (!iAmbiguityRunning) {
            iAmbiguityRunning = 1;
            iAmbiguityStart = iOdometer;
        }
    }
    if (iOdometer - iAmbiguityStart < 150) ambiguous = true;
    return ambiguous ? iBestScore - iSecondScore : iBestScore;
}

void CMapMatcher::ComputeReverseAttribute() {
    iReverseAttribute = 0;
    const TMatchSegment* cur = Current();
    if (!cur || cur->iRoad == KNoRoad || !iMap) return;
    const int32_t li = FindLine(cur->iRoad);
    if (li < 0) return;
    TNodeRec far;
    if (!iMap->ReadNode(int32_t(iLines[li].iToNode), &far)) return;
    TLineRec back;
    if (iMap->MatchReadLineTo(far, RoadNode(cur->iRoad), back) < 0) return;
    iReverseAttribute = iMap->HasLineMarkBits(back) ? 1 : 0;
}

// The highest score of any segment other than the current one.
int32_t CMapMatcher::RunnerUpScore() const {
    int32_t best = 0;
    for (int32_t k = 0; k < SegmentCount(); ++k)
        if (k != iCurrent) best = std::max<int32_t>(best, iSegments[size_t(k)].iScore);
    return best;
}

void CMapMatcher::SaveCurrentKey(TRoadID& aRoad, int32_t& aOrder) const {
    if (iCurrent >= 0 && iCurrent < SegmentCount()) {
        aRoad = iSegments[iCurrent].iRoad;
        aOrder = iSegments[iCurrent].iOrder;
    } else {
        aRoad = KNoRoad;
        aOrder = 0;
    }
}

void CMapMatcher::RestoreCurrentKey(TRoadID aRoad, int32_t aOrder) {
    if (aRoad == KNoRoad) return;
    const int32_t s = FindSegmentByOrder(aRoad, aOrder);
    if (s >= 0 && iSegments[s].iRoad == aRoad && iSegments[s].iOrder == aOrder) iCurrent = s;
}

int32_t CMapMatcher::Update(TPoint& aPosition, int32_t aAccuracy, int32_t aHeading, int32_t aSpeedKmh,
                            int32_t aRelaxed, int32_t aRestart) {
    if (!iMap || !iMap->IsOpen()) {
        // The map went away under the match: nothing is held any more.
        if (!iLines.empty() || iMatched) Reset();
        return 0;
    }
    iRelaxed = aRelaxed ? 1 : 0;
    iRouteBonus = 1;
    if (iLines.empty()) iFixesSinceStart = 0;
    else if (iFixesSinceStart < KSettledFixes) ++iFixesSinceStart;
    if (iSensorMode && aRestart) {
        EmptyTables();
        iOdometer = 10000;
        iFreeMode = 0;
    }
    const int32_t v = aSpeedKmh * 1000 / 36;
    iSpeedCms = v;
    iPositionWeight = aAccuracy < 0 ? 75 : std::max(0, 100 - 5 * aAccuracy);
    iAccuracy = aAccuracy < 0 ? 15 : std::max(15, aAccuracy);
    int32_t limit = iRelaxed ? 75 : 150;
    iHeadingWeight = v < limit ? 0 : std::min(120, (v - 150) / 8);
    int32_t h = aHeading >= 360 ? aHeading % 360 : aHeading;
    if (h < 0) h = KMatchNoHeading;
    if (v >= limit) iHeading = h;
    if (iSensorMode) {
        const int32_t dx = aPosition.x - iPosition.x, dy = aPosition.y - iPosition.y;
        const int32_t s = int32_t(std::min<int64_t>(INT32_MAX, int64_t(std::sqrt(double(dx) * dx + double(dy) * dy))));
        FeedTurnDetector(h == KMatchNoHeading ? iSensorHeading : h, s);
    }
    iBestScore = iSecondScore = 0;
    iBestRoad = iSecondRoad = KNoRoad;
    bool chose = false;
    // The line matched at the last fix, before this fix moves anything.
    const TRoadID previousRoad =
        iMatched && !iFreeMode && iCurrent >= 0 && iCurrent < SegmentCount() ? iSegments[size_t(iCurrent)].iRoad : KNoRoad;
    // Whether the vehicle may have got onto line aLine since the last fix:
    // the line matched then, the line it was reached from, or a line on the
    // way ahead of it whose start the vehicle has reached. The other branch
    // of a fork passed, or a road beside the one driven reached only
    // through it, is not: the vehicle would have had to leave the way it
    // was on.
    // (aCameFrom: the line the previous one was reached from.)
    auto connected = [&](int32_t aLine, TRoadID aCameFrom) {
        if (previousRoad == KNoRoad || aLine < 0) return true;
        const TMatchLine& l = iLines[size_t(aLine)];
        if (l.iRoad == previousRoad || l.iRoad == aCameFrom) return true;
        // A line on the way ahead only once the odometer has reached its
        // start, give or take the spread of its place (and the metre it is
        // rounded to): until then a fix that lies nearer the next line, or
        // a side road leaving at the junction ahead, is the receiver's
        // error along the road, not the vehicle there.
        return (l.iFlags & KMatchOnWay) &&
               l.iEndDistance - l.iLength <= iOdometer + std::sqrt(std::max(iAlongVariance, 0.0)) + 1;
    };

    auto choose = [&]() {
        iBestScore = iSecondScore = 0;
        iBestRoad = iSecondRoad = KNoRoad;
        int32_t bestIndex = -1, bestKey = -1, lineDeficit = 0;
        TRoadID lineRoad = KNoRoad;
        const int32_t previousLine = previousRoad == KNoRoad ? -1 : FindLine(previousRoad);
        const TRoadID cameFrom = previousLine >= 0 ? iLines[size_t(previousLine)].iParentRoad : KNoRoad;
        for (int32_t i = 0; i < SegmentCount(); ++i) {
            const TMatchSegment& s = iSegments[i];
            // The way the vehicle came counts beside this fix: a road that
            // fitted the fixes before (or continues one that did) wins over
            // one that only fits now, so the match does not flicker between
            // roads that run side by side within the noise of the fixes.
            if (s.iRoad != lineRoad) {  // a line's segments lie together
                lineRoad = s.iRoad;
                const int32_t li = FindLine(s.iRoad);
                lineDeficit = li >= 0 ? iLines[size_t(li)].iDeficitIn : 0;
                // Leaving the way the vehicle was on costs a clear lead:
                // two roads forking the same way, or running side by side,
                // both fit a fix that drifts towards the one not driven,
                // and the match should cross only once the fixes keep
                // favouring the other road, not at the first that does.
                // (Not in the first fixes of a new match: the way is then
                // the choice of a fix or two, and held, it kept the match on
                // the wrong one of two roads side by side after a gap.)
                if (previousLine >= 0 && iFixesSinceStart >= KSettledFixes && !connected(li, cameFrom))
                    lineDeficit += KLeaveWayCost;
            }
            const int32_t key = s.iScore - lineDeficit;
            if (key > bestKey) {
                bestKey = key;
                bestIndex = i;
            }
            if (i == bestIndex) {
                if (iBestRoad != s.iRoad && iBestRoad != KNoRoad) {
                    iSecondScore = iBestScore;
                    iSecondRoad = iBestRoad;
                }
                iBestScore = s.iScore;
                iBestRoad = s.iRoad;
            } else if (s.iRoad != iBestRoad && s.iScore > iSecondScore) {
                iSecondScore = s.iScore;
                iSecondRoad = s.iRoad;
            }
        }
        iCurrent = bestIndex;
        return bestIndex;
    };

    if (iLines.empty()) {
        iHeading = h;
        LoseAlong();
        const int32_t r = AreaSearch(aPosition, h, v, 0);
        (void)r;
        // After a gap, the way the vehicle was on before it: where it goes on
        // among the roads around the fix, the others start a lead behind it.
        // Coming out of a tunnel beside a road that runs within metres of
        // the one the tunnel leads onto, only that way tells the two apart.
        if (!iWayBeforeGap.empty()) {
            auto before = [&](TRoadID aRoad) {
                return std::binary_search(iWayBeforeGap.begin(), iWayBeforeGap.end(), aRoad);
            };
            // The way goes on beyond where the graph before the gap reached:
            // up to three lines on from a line of it, as the vehicle may drive.
            std::vector<int32_t> depth(iLines.size(), -1);
            std::vector<int32_t> open;
            for (int32_t li = 0; li < LineCount(); ++li)
                if (before(iLines[size_t(li)].iRoad)) {
                    depth[size_t(li)] = 0;
                    open.push_back(li);
                }
            for (size_t k = 0; k < open.size(); ++k) {
                const int32_t li = open[k];
                if (depth[size_t(li)] >= 3 || Forbidden(iLines[size_t(li)])) continue;
                int32_t next[16];
                const int32_t n = std::min(SuccessorsOf(li, next, 16), 16);
                for (int32_t j = 0; j < n; ++j)
                    if (depth[size_t(next[j])] < 0) {
                        depth[size_t(next[j])] = depth[size_t(li)] + 1;
                        open.push_back(next[j]);
                    }
            }
            if (!open.empty())
                for (int32_t li = 0; li < LineCount(); ++li)
                    iLines[size_t(li)].iDeficit = depth[size_t(li)] >= 0 ? 0 : KLeaveWayCost;
            iWayBeforeGap.clear();
        }
        PropagateHistory();
        iPreviousPosition = iPosition = aPosition;
        // The new graph's candidates scored as at every later fix: the search's
        // own scores (position and course, each half-weighted) stay below a
        // strict accept threshold even for a fix on the road, so the first fix
        // of a drive, or the first after the graph was lost, went unmatched.
        if (!iSensorMode) {
            for (int32_t i = 0; i < SegmentCount(); ++i) {
                const int32_t sc = ScoreSegment(iSegments[size_t(i)]);
                const int32_t li = FindLine(iSegments[size_t(i)].iRoad);
                if (li >= 0) iLines[size_t(li)].iBestScore = std::max(iLines[size_t(li)].iBestScore, sc);
            }
        }
        if (choose() < 0) {
            iMatched = iOnRoute = iStanding = 0;
            iCurrent = 0;
            EmptyTables();
            return 0;
        }
        if (iSensorMode && aRestart && iBestScore > 700) iBestScore = std::max(iBestScore, iAcceptThreshold);
        if (!iRouteLock)
            iOnRoute = (iBestScore >= iAcceptThreshold && (iSegments[iCurrent].iFlags & KMatchOnRoute)) ? 1 : 0;
    } else {
        int32_t J = MapDistance(iPreviousPosition, aPosition) + 1;
        if (J > 500) {
            Reset();
            return 0;
        }
        // Stand-still: the match is held while the vehicle stays put.
        if (v <= 27 && iMatched) {
            if (!iStanding) iStandAnchor = iPreviousPosition;
            else J = MapDistance(iStandAnchor, aPosition);
            const TMatchSegment* cur = Current();
            const int32_t U = cur ? MapDistance(cur->iMatched, aPosition) : INT32_MAX;
            if (J < 25 && U < 50) {
                iPosition = iPreviousPosition = aPosition;
                iStanding = 1;
                if (iHintWanted) FillHint(aPosition, cur, 0);
                return 1;
            }
        }
        iStanding = 0;
        if (v > 0) AdvanceOdometer(J);
        iPreviousPosition = iPosition = aPosition;
        const TMatchSegment* cur = Current();
        if (v < 150 && cur && cur->iScore > iAcceptThreshold && J < 100) AddOppositeAtLowSpeed();
        for (TMatchLine& l : iLines) l.iBestScore = 0;
        for (int32_t i = 0; i < SegmentCount(); ++i) {
            const int32_t sc = ScoreSegment(iSegments[i]);
            const int32_t li = FindLine(iSegments[i].iRoad);
            if (li >= 0) iLines[li].iBestScore = std::max(iLines[li].iBestScore, sc);
        }
        Compact();
        Grow(0, std::max(150, iAccuracy + 50));
        PropagateHistory();
        for (int32_t pass = 0; pass < 2; ++pass) {
            if (pass == 1) PropagateHistory();
            if (iSegments.empty()) {
                EmptyTables();
                iCurrent = 0;
                iMatched = iOnRoute = iStanding = 0;
                iOdometer = 10000;
                return 0;
            }
            choose();
            if (pass == 0 && iBestScore < iAcceptThreshold) {
                ReanchorPass();
                LoseAlong();
                continue;
            }
            break;
        }
        chose = true;
        if (!iRouteLock)
            iOnRoute = (iBestScore >= iAcceptThreshold && iCurrent >= 0 &&
                        (iSegments[iCurrent].iFlags & KMatchOnRoute))
                           ? 1
                           : 0;
        if (iBestScore < iKeepThreshold || iCurrent < 0) {
            EmptyTables();
            iCurrent = 0;
            iMatched = iOnRoute = iStanding = 0;
            iOdometer = 10000;
            return 0;
        }
    }
    {
        int32_t top = 0;
        for (const TMatchLine& l : iLines) top = std::max(top, l.iBestScore);
        for (TMatchLine& l : iLines) l.iDeficit = std::min(l.iDeficitIn * 15 / 16 + (top - l.iBestScore), KDeficitLimit);
    }
    if (chose && iCurrent >= 0 && iCurrent < SegmentCount()) {
        const int32_t li = FindLine(iSegments[iCurrent].iRoad);
        if (li >= 0) {
            iLines[li].iFlags &= ~KMatchExpanded;
            // The odometer is corrected by its place along the chosen road
            // (weighed against the fix on a grid) rather than pulled towards
            // the matched point by a few metres each fix: a receiver's error
            // drifts over tens of seconds, and a pull that follows every fix
            // follows the error along the road, while the distance driven,
            // measured by the receiver's speed, stays within a metre or two
            // between bends. Where the odometer has run past the chosen line,
            // the match is the line it lies on along the way; then it is
            // moved towards the matched line, a few metres a fix.
            // After the estimate was given up, the fix's own place on the
            // chosen road is the best start: the odometer carried over from
            // before the gap can lie anywhere along it.
            if (iAlongFresh) {
                const TMatchSegment& g = iSegments[size_t(iCurrent)];
                TPoint q;
                const TPoint seg[2] = {g.iStart, g.iEnd};
                PointToSegment(q, seg, iPosition);
                const double length = MapDistanceF(g.iStart, g.iEnd);
                const double into = length > 0 ? MapDistanceF(g.iStart, q) / length * std::max<int32_t>(g.iLength, 1) : 0;
                iAlong = g.iStartDistance + into;
                iOdometer = int32_t(std::lround(iAlong));
            }
            iAlongFresh = 0;
            EstimateAlong(li);
            iOdometer = int32_t(std::lround(iAlong));
            FollowOdometer(li);
            const int32_t matchedLine = FindLine(iSegments[size_t(iCurrent)].iRoad);
            const TMatchLine& l = iLines[size_t(matchedLine >= 0 ? matchedLine : li)];
            // Where the odometer lies outside the matched line it is moved
            // towards it, but by no more than twice the correction the
            // match's lead allows a fix ((2 x best - runner-up) / 100
            // metres, 8 to 10 m): the choice between two lines meeting at a
            // junction is the part of the match the fix's error sways most,
            // and an odometer put at once at the start of a line chosen a
            // fix too early (or held at the end of one left a fix too late)
            // kept the error, 30 m ahead or behind, as if it were the
            // distance driven. The place along is then known no better than
            // the move made. (Once the correction itself, 4 to 5 m, held the
            // odometer too far from a line chosen rightly where the fixes
            // scatter afresh each second; the README gives the figures.)
            const int32_t end = l.iEndDistance, start = end - l.iLength;
            const int32_t held = std::clamp(iOdometer, std::min(start, end), end);
            if (held != iOdometer) {
                const int32_t limit = std::max(0, (2 * iBestScore - RunnerUpScore()) / 100);
                const int32_t move = std::clamp(iOdometer - held, -limit, limit);
                iOdometer -= move;
                iAlong = iOdometer;
                iAlongVariance = std::max(iAlongVariance, double(move) * move);
            }
        }
    }
    const TMatchSegment* match = Current();
    if (iBestScore < iAcceptThreshold || !match || match->iRoad == KNoRoad) {
        iMatched = 0;
    } else {
        iMatched = 1;
        aPosition = match->iMatched;
        if (iHintWanted) FillHint(match->iMatched, match, Margin());
    }
    if (iMatched) {
        ComputeReverseAttribute();
        iClosedHold = (match->iFlags & KMatchClosed) ? 1 : 0;
    } else {
        iClosedHold = 0;
    }
    return 1;
}

int32_t CMapMatcher::Resume(const TPoint& aPosition, int32_t aHeading, int32_t aSpeedKmh) {
    if (iLines.empty() || !iMap || !iMap->IsOpen()) {
        Reset();
        return 0;
    }
    const int32_t v = aSpeedKmh * 1000 / 36;
    const bool matchedBefore = iMatched && !iFreeMode;
    iHeadingWeight = std::clamp((v - 150) / 16, 0, 120);
    iHeading = aHeading >= 360 ? aHeading % 360 : aHeading;
    iPosition = aPosition;
    const int32_t J = MapDistance(iPreviousPosition, aPosition) + 1;
    if (J > 3000) {
        Reset();
        return 0;
    }
    iPreviousPosition = iPosition = aPosition;
    iOdometer += J;
    iPositionWeight = 150;
    iAccuracy = 15;
    // After a long gap the vehicle may come back beside the old candidates:
    // a road that runs the same way 200 m off fits by its heading. The match
    // carries on (and the route progress with it) only when one of the
    // graph's roads fits the fix by its position alone as well as a match is
    // kept; otherwise it starts again as from nothing.
    int32_t nearest = 0;
    for (int32_t i = 0; i < SegmentCount(); ++i) {
        ScoreSegment(iSegments[size_t(i)]);
        nearest = std::max<int32_t>(nearest, iSegments[size_t(i)].iPositionScore);
    }
    if (nearest < iKeepThreshold) {
        Reset();
        return 0;
    }
    // The match starts afresh around the fix: the next step searches the
    // roads around it and scores them as at every fix. The graph grew from
    // where the fixes stopped, along the way the dead reckoning took, and
    // nothing in it tells which of the roads around the fix the vehicle came
    // back on: kept and rescored, it held the match for tens of fixes on a
    // road 60 m off that the dead reckoning had reached (the graph grows
    // only ahead of its lines, so the road driven never joined it), on the
    // one direction of a road it held, or on a road beside the one driven
    // that had fallen less far behind before the gap. The odometer carries
    // on, by the distance between the two positions.
    // The way ahead of the match before the gap: every line of the graph the
    // vehicle can reach from the matched one, driving the way it is allowed.
    iWayBeforeGap.clear();
    {
        const int32_t start = matchedBefore ? LineOfSegment(iCurrent) : -1;
        std::vector<uint8_t> seen(iLines.size(), 0);
        std::vector<int32_t> open;
        if (start >= 0) {
            seen[size_t(start)] = 1;
            open.push_back(start);
        }
        while (!open.empty()) {
            const int32_t li = open.back();
            open.pop_back();
            iWayBeforeGap.push_back(iLines[size_t(li)].iRoad);
            if (Forbidden(iLines[size_t(li)])) continue;
            int32_t next[16];
            const int32_t n = std::min(SuccessorsOf(li, next, 16), 16);
            for (int32_t k = 0; k < n; ++k)
                if (!seen[size_t(next[k])]) {
                    seen[size_t(next[k])] = 1;
                    open.push_back(next[k]);
                }
        }
        std::sort(iWayBeforeGap.begin(), iWayBeforeGap.end());
    }
    EmptyTables();
    iCurrent = 0;
    iMatched = iOnRoute = iStanding = 0;
    LoseAlong();
    return 1;
}

void CMapMatcher::GrowAheadAt(const TPoint& aPoint, int32_t aHeading, int32_t aDistance) {
    if (iLines.empty()) return;
    TRoadID road;
    int32_t order;
    SaveCurrentKey(road, order);
    const int32_t heading = iHeading, accuracy = iAccuracy, W = iPositionWeight, HW = iHeadingWeight;
    const int32_t odometer = iOdometer;
    const TPoint position = iPosition;
    iOdometer += std::min(aDistance, 3000);
    iHeading = aHeading;
    iHeadingWeight = 0;
    iPositionWeight = 50;
    iAccuracy = 15;
    iPosition = aPoint;
    Grow(0, std::max(150, iAccuracy + 50));
    iHeading = heading;
    iAccuracy = accuracy;
    iPositionWeight = W;
    iHeadingWeight = HW;
    iOdometer = odometer;
    iPosition = position;
    RestoreCurrentKey(road, order);
}


// Each line's deficit seen through the way into it: the least deficit of the
// lines that lead to its start (not its own opposite direction), over a few
// lines, so that a road continuing the one the vehicle came along inherits
// its fit.
void CMapMatcher::PropagateHistory() {
    const size_t n = iLines.size();
    std::vector<std::pair<uint32_t, int32_t>> byEnd(n);
    for (size_t l = 0; l < n; ++l) {
        iLines[l].iDeficitIn = iLines[l].iDeficit;
        byEnd[l] = {iLines[l].iToNode, int32_t(l)};
    }
    std::sort(byEnd.begin(), byEnd.end());
    // The way in passes its history on only where the vehicle may have
    // come along it by now: from the line it was matched to at the last fix,
    // or from a line whose end the odometer has reached (give or take this
    // fix's distance driven and twice the spread of the odometer's place).
    // A road running beside the one driven, joined to it by a short link
    // ahead, would otherwise take over the driven road's history at once, as
    // if the vehicle had driven the link, and a fix that drifts towards it
    // would move the match across.
    const TRoadID own = iCurrent >= 0 && iCurrent < SegmentCount() ? iSegments[size_t(iCurrent)].iRoad : KNoRoad;
    const double reach = iOdometer + std::max(iStepCm, 0) / 100.0 + 2.0 * std::sqrt(std::max(iAlongVariance, 0.0));
    for (int32_t pass = 0; pass < 3; ++pass) {
        bool changed = false;
        for (size_t l = 0; l < n; ++l) {
            TMatchLine& line = iLines[l];
            const uint32_t from = uint32_t(RoadNode(line.iRoad));
            auto it = std::lower_bound(byEnd.begin(), byEnd.end(), std::make_pair(from, int32_t(-1)));
            for (; it != byEnd.end() && it->first == from; ++it) {
                const TMatchLine& p = iLines[size_t(it->second)];
                if (uint32_t(RoadNode(p.iRoad)) == line.iToNode && p.iToNode != line.iToNode) continue;
                if (p.iRoad != own && p.iEndDistance > reach) continue;
                // Nor through a line the vehicle may not drive: a one-way
                // link from a road beside the one driven onto it would
                // otherwise hand that road the driven road's history
                // backwards, and a fix drifting towards it draws the match
                // across.
                if (Forbidden(p)) continue;
                if (p.iDeficitIn < line.iDeficitIn) {
                    line.iDeficitIn = p.iDeficitIn;
                    changed = true;
                }
            }
        }
        if (!changed) break;
    }
}

// The place along the graph is the odometer's, no better known than the
// fix's position (after a new search around it, or a gap in the fixes).
void CMapMatcher::LoseAlong() {
    iAlong = iOdometer;
    iAlongFresh = 1;
    const double spread = iSpreadDm > 0 ? iSpreadDm / 10.0 : 5.0;
    iAlongVariance = std::clamp(spread * spread, 4.0, KAlongVarianceLost);
}

// The odometer moves by the distance driven since the previous fix: the
// receiver's speed over the time between the fixes where the fix has one,
// else the distance between the two positions (plus a metre, for the
// whole metres the distance is truncated to). Two positions a second apart
// each carry the receiver's error; the speed, measured from the carrier's
// Doppler shift, does not.
void CMapMatcher::AdvanceOdometer(int32_t aJ) {
    if (int32_t(std::lround(iAlong)) != iOdometer) iAlong = iOdometer;  // moved elsewhere
    iAlong += iStepCm >= 0 ? iStepCm / 100.0 : double(aJ);
    // Its uncertainty grows by the speed's error and the rounding of the
    // map's line lengths: about 0.4 m a fix.
    // Its uncertainty grows by the rounding of the map's line lengths and
    // by the speed's error, which (like the position's) grows with the
    // dilution of precision: about 0.2 m/s for each unit of it.
    const double dilution = iSpreadDm > 0 ? iSpreadDm / 40.0 : 1.25;
    iAlongVariance = std::min(iAlongVariance + 0.09 + 0.04 * dilution * dilution, KAlongVarianceLost);
    iOdometer = int32_t(std::lround(iAlong));
}

// The vehicle's place along the chosen line and the lines either side of it
// on its way (the line it came from, the best of those it leads to), weighed
// on a half-metre grid around the odometer: the odometer's own estimate, the
// distance of the fix from the road at each place, and how well the course
// fits the bearing of the road there. Position errors drift, so a fix counts
// as several times its spread; the course is measured anew at each fix, and
// wherever the road bends (at a junction or along a curve) it tells where on
// the road the vehicle is.
void CMapMatcher::EstimateAlong(int32_t aLine) {
    struct TPiece {
        double iFrom, iTo;
        TPoint iA, iB;
        int32_t iBearing;
    };
    std::vector<TPiece> pieces;
    pieces.reserve(64);
    auto addLine = [&](int32_t aL) {
        const TRoadID road = iLines[size_t(aL)].iRoad;
        for (int32_t k = FirstSegment(road); k >= 0 && k < SegmentCount() && iSegments[k].iRoad == road; ++k) {
            const TMatchSegment& sg = iSegments[size_t(k)];
            if (sg.iOrder & 0x8000) continue;  // the other way round a loop line
            TPiece p;
            p.iFrom = sg.iStartDistance;
            p.iTo = sg.iStartDistance + std::max<int32_t>(sg.iLength, 1);
            p.iA = sg.iStart;
            p.iB = sg.iEnd;
            p.iBearing = (!(sg.iStart == sg.iEnd) && MapDistance(sg.iStart, sg.iEnd) >= 1) ? PieceBearing(sg.iStart, sg.iEnd)
                                                                                              : sg.iHeading;
            pieces.push_back(p);
        }
    };
    const TMatchLine& line = iLines[size_t(aLine)];
    addLine(aLine);
    const int32_t parent = FindLine(line.iParentRoad);
    if (parent >= 0 && parent != aLine && int32_t(iLines[size_t(parent)].iToNode) == RoadNode(line.iRoad)) addLine(parent);
    {
        int32_t next[16];
        const int32_t n = std::min(SuccessorsOf(aLine, next, 16), 16);
        int32_t best = -1, bestScore = -1;
        for (int32_t k = 0; k < n; ++k)
            if (iLines[size_t(next[k])].iBestScore > bestScore) {
                bestScore = iLines[size_t(next[k])].iBestScore;
                best = next[k];
            }
        if (best >= 0) addLine(best);
    }
    if (pieces.empty()) return;
    // The fix's spread on each axis; without a figure, 5 m.
    const double spread = iSpreadDm > 0 ? iSpreadDm / 10.0 : 5.0;
    const double fixVariance = 16.0 * spread * spread;  // four spreads: a drifting error counts as one fix in many
    // The course's spread: a few degrees at speed, more when slow.
    // The course's spread: the velocity's error (0.2 m/s for each unit of
    // dilution) across the speed, and two degrees for the map's drawing.
    const double dilution = iSpreadDm > 0 ? iSpreadDm / 40.0 : 1.25;
    const double across = 0.2 * dilution / (std::max(1, iSpeedCms) / 100.0) * 57.2958;
    const double courseSpread = std::sqrt(4.0 + across * across);
    const bool useCourse = iHeadingWeight > 0 && iHeading != KMatchNoHeading;
    const double sd = std::sqrt(std::max(iAlongVariance, 0.25));
    const double reach = std::min(4 * sd, 40.0);
    const double cosLat = CosLatitude(iPosition.y) / 4096.0;
    std::vector<std::pair<double, double>> weights;
    weights.reserve(size_t(2 * reach / 0.5) + 2);
    double top = -1e300;
    for (double x = iAlong - reach; x <= iAlong + reach; x += 0.5) {
        const TPiece* piece = nullptr;
        for (const TPiece& p : pieces)
            if (x >= p.iFrom && x < p.iTo) {
                piece = &p;
                break;
            }
        if (!piece) continue;  // beyond the lines known along the way
        double w = -(x - iAlong) * (x - iAlong) / (2 * iAlongVariance);
        const double f = (x - piece->iFrom) / (piece->iTo - piece->iFrom);
        const double gx = piece->iA.x + (piece->iB.x - piece->iA.x) * f, gy = piece->iA.y + (piece->iB.y - piece->iA.y) * f;
        const double dx = (iPosition.x - gx) * cosLat * 10.0 / 9.0, dy = (iPosition.y - gy) * 10.0 / 9.0;
        w -= (dx * dx + dy * dy) / (2 * fixVariance);
        const int32_t bearing = piece->iBearing;
        if (useCourse && bearing != KMatchNoHeading) {
            const double a = AngleDifference(iHeading, bearing);
            // A floor for the course that fits no piece (a lane change, a
            // bend drawn coarsely).
            w += std::log(0.05 + std::exp(-a * a / (2 * courseSpread * courseSpread)));
        }
        weights.push_back({x, w});
        top = std::max(top, w);
    }
    double sum = 0, m1 = 0, m2 = 0;
    for (const auto& e : weights) {
        const double p = std::exp(e.second - top);
        sum += p;
        m1 += p * e.first;
        m2 += p * e.first * e.first;
    }
    if (sum <= 0) return;
    const double mean = m1 / sum;
    iAlong = mean;
    iAlongVariance = std::max(0.25, m2 / sum - mean * mean);
}

// Where the odometer lies beyond the chosen line, the match is the segment
// it lies on along the way: on the line the chosen one was reached from, or
// on the best-scoring of those it leads to. The score of a segment a few
// metres before or after a junction hardly differs, and the fix's own
// position there is off by its error along the road; the odometer is not.
void CMapMatcher::FollowOdometer(int32_t aLine) {
    const TMatchLine& line = iLines[size_t(aLine)];
    const int32_t end = line.iEndDistance, start = end - line.iLength;
    const int32_t O = iOdometer;
    auto segmentAt = [&](int32_t aL) {
        const TRoadID road = iLines[size_t(aL)].iRoad;
        for (int32_t k = FirstSegment(road); k >= 0 && k < SegmentCount() && iSegments[k].iRoad == road; ++k) {
            const TMatchSegment& sg = iSegments[size_t(k)];
            if (sg.iOrder & 0x8000) continue;
            if (O >= sg.iStartDistance && O <= sg.iStartDistance + sg.iLength) return k;
        }
        return -1;
    };
    int32_t pick = -1;
    if (O >= start && O <= end) {
        // On the chosen line: the segment the odometer lies on. Where two
        // pieces of one road meet, both fit the fix alike (the first of
        // equal scores would keep the match on the piece behind).
        pick = segmentAt(aLine);
        if (pick == iCurrent) return;
    } else if (O < start) {
        const int32_t parent = FindLine(line.iParentRoad);
        if (parent >= 0 && parent != aLine && int32_t(iLines[size_t(parent)].iToNode) == RoadNode(line.iRoad))
            pick = segmentAt(parent);
    } else {
        int32_t next[16];
        const int32_t n = std::min(SuccessorsOf(aLine, next, 16), 16);
        int32_t bestScore = -1;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t s = segmentAt(next[k]);
            if (s >= 0 && iSegments[size_t(s)].iScore > bestScore) {
                bestScore = iSegments[size_t(s)].iScore;
                pick = s;
            }
        }
    }
    // Only where the fix does not speak against it: the segment scores
    // within 50 points of the best.
    if (pick >= 0 && iSegments[size_t(pick)].iScore >= iBestScore - 50) iCurrent = pick;
}
