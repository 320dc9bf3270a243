// The matcher's sensor step: on units whose fixes carry travelled distance
// and gyro heading, the vehicle is kept on an anchor line and moved along it
// by the distance; turns are measured from the heading history, and after a
// turn the road that fits the turn's angle and the distance driven becomes
// the anchor. When no road can be held the position moves by distance and
// heading alone (free mode).
#include <algorithm>
#include <cstdlib>

#include "DataCore/Database/views/RoadMatcher.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/route/Route.h"
#include "tracking/matcher/MapMatcher.h"

namespace {

// The % of a negative number keeps its sign in C++, so -30 stays -30 after the first step and
// needs the added 360 to become 330. The result lies in 0..359.
int32_t Fold360(int32_t aAngle) {
    aAngle %= 360;
    return aAngle < 0 ? aAngle + 360 : aAngle;
}

// Interpolates between the segment's ends by metres driven into it. With start x 1000, end x 1400,
// length 200 and 50 metres in, x is 1000 + 400 * 50 / 200 = 1100. Metres outside the segment are
// clamped to its ends, and a segment without length yields its end, so nothing is divided by zero.
// The product is formed in 64 bits because coordinate differences times metres can exceed 32.
TPoint AlongSegment(const TMatchSegment& aSegment, int32_t aInto) {
    const int32_t len = std::max<int32_t>(aSegment.iLength, 1);
    if (aSegment.iLength <= 0) return aSegment.iEnd;
    const int32_t into = std::clamp(aInto, 0, len);
    return TPoint(int32_t(aSegment.iStart.x + (int64_t(aSegment.iEnd.x) - aSegment.iStart.x) * into / len),
                  int32_t(aSegment.iStart.y + (int64_t(aSegment.iEnd.y) - aSegment.iStart.y) * into / len));
}

} // namespace

// ---- turn detector

void CMapMatcher::EndTurn(int32_t aByStanding) {
    // Each ignore flag swallows one finished turn and is then used up. The turn's state below is
    // still reset, so the next turn is measured afresh.
    if (iIgnoreFirstTurn) {
        iIgnoreFirstTurn = 0;
    } else if (iIgnoreNextTurn) {
        iIgnoreNextTurn = 0;
    } else {
        // iSum3 is the sum of the last three headings, so a third of it is their mean. The angle
        // is kept in 0..359: a mean of 10 before and 280 after differ by -90, which is stored as
        // 270.
        const int32_t angle = Fold360(SignedAngleDifference(Fold360(iSum3 / 3), iHeadingBefore));
        // A turn ended by standing still counts only when the heading moved by more than 25
        // degrees; a smaller change leaves the values of the previous turn in place.
        if (!aByStanding || std::abs(SignedAngleDifference(iSum3 / 3, iHeadingBefore)) > 25) {
            // The flag that makes SensorStep choose a new road is raised only in sensor phase 1.
            // The angle and distance are stored in either phase.
            if (iSensorPhase == 1) iTurnDetected = 1;
            iTurnAngle = angle;
            iMeasuredTurnDistance = iTurnDistance;
            iEndedByStanding = aByStanding;
        }
    }
    iTurning = 0;
    iDistanceSinceTurn = 0;
    iTurnDistance = 0;
    iChanging = iStable = 0;
    iTurnExpected = 0;
    iExpectedPhase = 0;
    // Lets SensorStep try ContinuationRule again; the start of the turn had switched it off.
    iStraightWatch = 1;
}

// Takes one heading in whole degrees and the centimetres driven with it. The last three headings
// are kept as a running sum, and a turn is told from a straight by how fast that sum changes.
// Samples without distance are not stored, since they say nothing about the road; three in a row
// end a running turn and empty the window.
void CMapMatcher::FeedTurnDetector(int32_t aHeading, int32_t aDistance) {
    if (aDistance > 0) {
        iStandingSamples = 0;
        iTurnHeadings[iTurnWrite] = aHeading;
        if (!iTurnPrimed) {
            // The window needs three stored headings before a sum exists, so the first two moving
            // samples after a start or a stop detect nothing.
            if (iTurnWrite >= 2) {
                iSum3 = 0;
                for (int32_t k = 0; k < 3; ++k) iSum3 += iTurnHeadings[(iTurnWrite - k + 20) % 20];
                iSum3 %= 1080;
                iTurnPrimed = 1;
            }
        } else {
            const int32_t newest = iTurnHeadings[iTurnWrite];
            const int32_t back3 = iTurnHeadings[(iTurnWrite + 17) % 20];
            // The heading three samples back is the one that drops out of the window, so this
            // difference both updates the sum and measures the change over three steps.
            const int32_t diff = SignedAngleDifference(newest, back3);
            // Mean change per sample, rounded down. A difference of 9 to 11 degrees gives 3, which
            // is enough to begin a change below but not enough to keep a running turn going; that
            // takes 12 or more.
            const int32_t e = std::abs(diff) / 3;
            if (iTurning) {
                iSum3 += diff;
                if (e > 3) {
                    iTurnDistance += aDistance;
                    iStable = 0;
                } else {
                    ++iStable;
                    if (iStable < 2) iTurnDistance += aDistance;
                    // Two quiet samples in a row end the turn. The sum already contains the newest
                    // heading here, so EndTurn sees the direction after the turn.
                    if (iStable >= 2) EndTurn(0);
                }
            } else {
                iDistanceSinceTurn += aDistance;
                if (e < 3) {
                    if (iChanging > 0) {
                        ++iStable;
                        // One quiet sample does not cancel a change that has begun; two in a row
                        // do. A turn that was being waited for is then given up as passed.
                        if (iStable >= 2) {
                            iChanging = iStable = 0;
                            iTurnDistance = 0;
                            iStraightWatch = 1;
                            if (iTurnExpected) {
                                iTurnExpected = 0;
                                iExpectedPassed = 1;
                            }
                        }
                    }
                } else {
                    if (iChanging == 0) {
                        // Taken before the newest difference is added to the sum, so it is the
                        // mean direction from before the change began.
                        iHeadingBefore = Fold360(iSum3 / 3);
                        // A copy and not an index, because the position of a segment in the list
                        // can change while the turn lasts. SensorStep later compares its road with
                        // the current one.
                        if (const TMatchSegment* cur = Current()) iTurnStartSegment = *cur;
                        iTurnStartOdometer = iOdometer;
                    }
                    iStable = 0;
                    iTurnDistance += aDistance;
                    // Three changing samples make a turn. The distance since the last turn
                    // restarts, a resync of the current segment is requested, and the straight
                    // rule is held back until the turn is over.
                    if (++iChanging >= 3) {
                        iTurning = 1;
                        iDistanceSinceTurn = 0;
                        iResyncWanted = 1;
                        iStraightWatch = 0;
                        if (iTurnExpected) {
                            iTurnExpected = 0;
                            iExpectedPassed = 1;
                        }
                    }
                }
                iSum3 += diff;
            }
            while (iSum3 < 0) iSum3 += 1080;
            while (iSum3 >= 1080) iSum3 -= 1080;
        }
        iTurnWrite = (iTurnWrite + 1) % 20;
    } else if (iTurnPrimed) {
        // A standing vehicle gives no useful heading changes. After three such samples the window
        // is dropped, and it takes three moving samples to fill it again.
        if (++iStandingSamples >= 3) {
            if (iTurning) EndTurn(1);
            iTurning = 0;
            iTurnPrimed = 0;
            iTurnWrite = 0;
            iStandingSamples = 0;
        }
    }
}

// Gives the reach for Grow in metres. It is 120 right after anchoring, rises to 150 at 30 metres,
// stays there up to 120, then gains one metre for every four driven: at 400 metres it is 220. The
// steps join without a jump. While ExpectedTurnRule has yet to look for bends, 750 is used, as
// that search walks up to 649 metres out.
int32_t CMapMatcher::SensorHorizon() const {
    if (iTurnExpected && iExpectedPhase == 0) return 750;
    if (iSinceAnchor < 30) return 120 + iSinceAnchor;
    if (iSinceAnchor < 120) return 150;
    return 120 + iSinceAnchor / 4;
}

// ---- anchor handling

void CMapMatcher::ResyncCurrent() {
    // iCurrent is an index into the segment list and goes stale when the list changes. It is
    // rebuilt from the anchor line's first segment plus the offset kept in the line. Without an
    // anchor line that has a score, iCurrent stays as it was.
    for (int32_t li = 0; li < LineCount(); ++li) {
        if (!(iLines[li].iFlags & KMatchAnchor) || iLines[li].iBestScore == 0) continue;
        const int32_t first = FirstSegment(iLines[li].iRoad);
        if (first >= 0) iCurrent = std::min(first + iLines[li].iCurrentOffset, SegmentCount() - 1);
        return;
    }
}

// Makes the road of this segment the one anchor: the other lines lose their anchor flag and their
// score. The segment is also copied as the anchor in slot 0 and as the saved match that free mode
// falls back on. An index out of range changes nothing.
void CMapMatcher::MakeAnchor(int32_t aSegment) {
    if (aSegment < 0 || aSegment >= SegmentCount()) return;
    const TRoadID road = iSegments[aSegment].iRoad;
    for (TMatchLine& l : iLines) {
        if (l.iRoad == road) {
            l.iFlags |= KMatchAnchor;
            l.iFlags &= ~KMatchExpanded;
            // ResyncCurrent and ContinuationRule skip anchor lines with score 0, so a line without
            // a score must be given one or the new anchor would not be found.
            if (l.iBestScore == 0) l.iBestScore = 1000;
            l.iAnchorSlot = 0;
            l.iCurrentOffset = aSegment - FirstSegment(road);
        } else {
            l.iBestScore = 0;
            l.iFlags &= ~KMatchAnchor;
        }
    }
    iAnchors[0] = iSegments[aSegment];
    iCurrent = aSegment;
    iSavedMatch = iSegments[aSegment];
}

// Takes position and heading from the last saved match. A saved match without a heading leaves the
// present heading alone.
void CMapMatcher::EnterFreeMode() {
    iPreviousPosition = iSavedMatch.iMatched;
    if (iSavedMatch.iHeading != KMatchNoHeading) iHeading = iSavedMatch.iHeading;
    iFreeMode = 1;
    iMatched = 0;
    iOnRoute = 0;
}

// Turns the current match into the anchor for the sensor steps and starts the distances since the
// anchor at zero. Returns 0 and changes nothing when there is no line or no valid current segment.
int32_t CMapMatcher::AnchorSensorMatch() {
    if (iLines.empty() || iCurrent < 0 || iCurrent >= SegmentCount()) return 0;
    const int32_t li = LineOfSegment(iCurrent);
    if (li < 0) return 0;
    // The distance driven already lies beyond the line, so the end of the current segment is kept
    // as the point for AdvanceSensorPosition to show.
    if (iLines[li].iEndDistance < iOdometer) {
        iDisplayCopy = iSegments[iCurrent];
        iDisplayCopy.iMatched = iDisplayCopy.iEnd;
        iHasDisplayCopy = 1;
    }
    MakeAnchor(iCurrent);
    iOdometerCm = iOdometer * 100;
    iLineStart = iAnchorStart = iOdometer - (iSegments[iCurrent].iStartDistance -
                                             (iLines[li].iEndDistance - iLines[li].iLength));
    iLineStart = iLines[li].iEndDistance - iLines[li].iLength;
    iAnchorStart = iOdometer;
    iSinceAnchorCm = 0;
    iSinceAnchor = 0;
    const TMatchSegment& c = iSegments[iCurrent];
    iDistanceSinceTurn = PlainDistance(c.iStart, c.iMatched);
    // Road and order are read before Compact because c refers into the segment list, and neither
    // the reference nor iCurrent can be relied on once the list is packed. The pair finds the same
    // segment again afterwards.
    const TRoadID road = c.iRoad;
    const int32_t order = c.iOrder;
    Compact();
    iCurrent = FindSegmentByOrder(road, order);
    const int32_t nl = FindLine(road);
    if (nl >= 0 && iCurrent >= 0) iLines[nl].iCurrentOffset = iCurrent - FirstSegment(road);
    return 1;
}

// Returns the start distance of the first segment that turns more than 30 degrees from the one
// before it, or -1 if there is none within the limit. Each segment is compared with its neighbour
// and not with the reference, so a curve made of 20 degree steps is no bend.
int32_t CMapMatcher::FirstBendAlong(int32_t aLine, int32_t aReferenceHeading, int32_t aLimitMetres) {
    int32_t li = aLine;
    int32_t previous = aReferenceHeading;
    int32_t walked = 0;
    for (int32_t guard = 0; guard < 16 && li >= 0; ++guard) {
        const TRoadID road = iLines[li].iRoad;
        for (int32_t k = FirstSegment(road); k >= 0 && k < SegmentCount() && iSegments[k].iRoad == road; ++k) {
            const TMatchSegment& s = iSegments[k];
            if (previous != KMatchNoHeading && s.iHeading != KMatchNoHeading &&
                AngleDifference(previous, s.iHeading) > 30)
                return s.iStartDistance;
            if (s.iHeading != KMatchNoHeading) previous = s.iHeading;
            walked += s.iLength;
            if (walked > aLimitMetres) return -1;
        }
        int32_t next[8];
        // The count is clipped to the array's size so that the loop cannot read past it. Of the
        // successors the straightest is followed, provided it deviates by less than 15 degrees;
        // otherwise the walk ends.
        const int32_t n = std::min(SuccessorsOf(li, next, 8), 8);
        int32_t best = -1, bestDiff = 15;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t f = FirstSegment(iLines[next[k]].iRoad);
            if (f < 0 || iSegments[f].iHeading == KMatchNoHeading || previous == KMatchNoHeading) continue;
            const int32_t d = AngleDifference(iSegments[f].iHeading, previous);
            if (d < bestDiff) {
                bestDiff = d;
                best = next[k];
            }
        }
        li = best;
    }
    return -1;
}

// ---- the straight continuation rule

int32_t CMapMatcher::ContinuationRule() {
    int32_t anchor = -1;
    for (int32_t li = 0; li < LineCount(); ++li)
        if ((iLines[li].iFlags & KMatchAnchor) && iLines[li].iBestScore > 0) anchor = li;
    if (anchor < 0) return 0;
    const TMatchLine a = iLines[anchor];
    const int32_t speedCms = iLastStepCm;  // per step of one second
    int32_t allowance;
    if (a.iEndDistance < iLineStart) allowance = 15000;
    else allowance = (a.iEndDistance - iLineStart) * 100 + std::min(speedCms * 24000 / 3200, 24000);
    if (iDistanceSinceTurn < allowance) return 0;
    int32_t last = FirstSegment(a.iRoad);
    while (last >= 0 && last + 1 < SegmentCount() && iSegments[last + 1].iRoad == a.iRoad) ++last;
    if (last < 0) return 0;
    const TMatchSegment& lastSeg = iSegments[last];
    int32_t succ[16];
    const int32_t n = std::min(SuccessorsOf(anchor, succ, 16), 16);
    int32_t chosen = -1;
    bool ambiguous = false;
    // A single successor is taken whatever its heading, as there is no other way to go.
    if (n == 1) {
        chosen = succ[0];
    } else if (n > 1) {
        // The first look accepts successors within 25 degrees. Only if none fits does the second
        // allow up to 30, and then just where one of the two segments is shorter than 17 metres.
        // Exactly one fit decides; two or more leave the fork open.
        for (int32_t look = 0; look < 2 && chosen < 0 && !ambiguous; ++look) {
            int32_t fits = 0, fit = -1;
            for (int32_t k = 0; k < n; ++k) {
                const int32_t f = FirstSegment(iLines[succ[k]].iRoad);
                if (f < 0 || iSegments[f].iHeading == KMatchNoHeading || lastSeg.iHeading == KMatchNoHeading) continue;
                const int32_t d = AngleDifference(iSegments[f].iHeading, lastSeg.iHeading);
                const bool ok = look == 0 ? d < 25 : (d < 30 && (lastSeg.iLength < 17 || iSegments[f].iLength < 17));
                if (ok) {
                    ++fits;
                    fit = succ[k];
                }
            }
            if (fits == 1) chosen = fit;
            else if (fits > 1) ambiguous = true;
        }
    }
    if (ambiguous) {
        // The watch for the turn starts once: begun again at every step, it
        // would never look past its first phase and the anchor would stay
        // at the fork for good.
        if (!iTurnExpected) {
            iTurnExpected = 1;
            iExpectedPhase = 0;
            iHeadingBefore = Fold360(iSum3 / 3);
        }
        // The anchor stays at the fork. SensorStep reads iTurnExpected right after this rule
        // returns 0, so ExpectedTurnRule already runs in the same step.
        return 0;
    }
    if (chosen < 0) return 0;
    for (int32_t guard = 0; guard < 8; ++guard) {
        const int32_t f = FirstSegment(iLines[chosen].iRoad);
        if (f < 0) return 0;
        // Rebases the distance since the turn to the start of the new line. With the old line
        // starting at 1000 metres, the new one at 1200 and 27500 cm driven, 7500 cm remain.
        iDistanceSinceTurn += (iLineStart - iSegments[f].iStartDistance) * 100;
        iLineStart = iSegments[f].iStartDistance;
        // If the remaining distance also exceeds this line by 50 metres, the line has been passed
        // too. With 7500 cm left, a line of 20 metres (2000 + 5000) is skipped for its only
        // successor, while one of 30 metres is kept. A fork or a dead end stops the walk.
        if (iDistanceSinceTurn < iLines[chosen].iLength * 100 + 5000) break;
        int32_t more[4];
        if (SuccessorsOf(chosen, more, 4) != 1) break;
        chosen = more[0];
    }
    const TRoadID road = iLines[chosen].iRoad;
    // Of the road's segments, the last one that starts at or before the odometer is taken; if even
    // the first starts later, that one is used.
    int32_t pick = FirstSegment(road);
    while (pick >= 0 && pick + 1 < SegmentCount() && iSegments[pick + 1].iRoad == road &&
           iSegments[pick + 1].iStartDistance <= iOdometer)
        ++pick;
    if (pick < 0) return 0;
    iPosition = iSegments[pick].iStart;
    MakeAnchor(pick);
    iLastMoveByRule = 0;
    return 1;
}

// Settles a fork where several roads go on almost straight. The first call sets how far to watch,
// the following ones record the largest deviation of the heading and where it occurred, and once
// the watch distance is driven the road whose course matches best becomes the anchor.
int32_t CMapMatcher::ExpectedTurnRule() {
    const TMatchSegment* cur = Current();
    if (!cur) return 0;
    const int32_t li = FindLine(cur->iRoad);
    if (li < 0) return 0;
    const int32_t first = FirstSegment(cur->iRoad);
    // The road's first segment gives the direction for selecting successors, with the current
    // segment as fallback. The same 15 degree test is used in both phases, so the roads watched
    // are also the ones compared.
    const int32_t reference = first >= 0 ? iSegments[first].iHeading : cur->iHeading;
    int32_t succ[16];
    const int32_t n = std::min(SuccessorsOf(li, succ, 16), 16);
    if (iExpectedPhase == 0) {
        int32_t farthest = -1;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t f = FirstSegment(iLines[succ[k]].iRoad);
            if (f < 0 || reference == KMatchNoHeading || iSegments[f].iHeading == KMatchNoHeading ||
                AngleDifference(iSegments[f].iHeading, reference) >= 15)
                continue;
            farthest = std::max(farthest, FirstBendAlong(succ[k], iSegments[f].iHeading, 649));
        }
        iExpectedPhase = 2;
        // The watch runs 100 metres beyond the farthest bend on the roads in question. With the
        // current segment starting at 1000, the bend at 1300 and 20000 cm since the turn, it ends
        // at (300 + 100) * 100 + 20000 = 60000 cm. Without a bend it covers the current segment's
        // length plus 100 metres.
        iWatchDistance = farthest >= 0 ? (farthest - cur->iStartDistance + 100) * 100 + iDistanceSinceTurn
                                       : cur->iLength * 100 + 10000 + iDistanceSinceTurn;
        iLargestDeviation = 0;
        return 0;
    }
    if (iDistanceSinceTurn < iWatchDistance) {
        const int32_t deviation = SignedAngleDifference(iSum3 / 3, iHeadingBefore);
        // The sign is kept with the value, and the odometer is stored with it so that the roads
        // can be compared up to the same distance.
        if (std::abs(deviation) > std::abs(iLargestDeviation)) {
            iLargestDeviation = deviation;
            iLargestDeviationAt = iOdometer;
        }
        return 0;
    }
    int32_t best = -1, bestDiff = 1000, bestSeg = -1;
    for (int32_t k = 0; k < n; ++k) {
        int32_t line = succ[k];
        const int32_t f = FirstSegment(iLines[line].iRoad);
        if (f < 0 || reference == KMatchNoHeading || iSegments[f].iHeading == KMatchNoHeading ||
            AngleDifference(iSegments[f].iHeading, reference) >= 15)
            continue;
        int32_t largest = 0, reached = f;
        // Follows this successor and its straightest continuations until the distance at which the
        // largest deviation was measured. The segment reached there becomes the new anchor if this
        // way wins.
        for (int32_t guard = 0; guard < 16 && line >= 0; ++guard) {
            const TRoadID road = iLines[line].iRoad;
            bool done = false;
            for (int32_t s = FirstSegment(road); s >= 0 && s < SegmentCount() && iSegments[s].iRoad == road; ++s) {
                if (iSegments[s].iHeading != KMatchNoHeading && cur->iHeading != KMatchNoHeading)
                    largest = std::max(largest, AngleDifference(iSegments[s].iHeading, cur->iHeading));
                reached = s;
                if (iSegments[s].iStartDistance + iSegments[s].iLength >= iLargestDeviationAt) {
                    done = true;
                    break;
                }
            }
            if (done) break;
            int32_t next[8];
            const int32_t m = std::min(SuccessorsOf(line, next, 8), 8);
            int32_t pick = -1, pickDiff = 15;
            for (int32_t j = 0; j < m; ++j) {
                const int32_t nf = FirstSegment(iLines[next[j]].iRoad);
                if (nf < 0 || iSegments[nf].iHeading == KMatchNoHeading ||
                    iSegments[reached].iHeading == KMatchNoHeading)
                    continue;
                const int32_t d = AngleDifference(iSegments[nf].iHeading, iSegments[reached].iHeading);
                if (d < pickDiff) {
                    pickDiff = d;
                    pick = next[j];
                }
            }
            line = pick;
        }
        const int32_t diff = std::abs(SignedAngleDifference(Fold360(iLargestDeviation), largest));
        if (diff < bestDiff) {
            bestDiff = diff;
            best = succ[k];
            bestSeg = reached;
        }
    }
    // The watch ends here whether or not a road was found, and ContinuationRule may start a new
    // one.
    iTurnExpected = 0;
    iExpectedPhase = 0;
    iStraightWatch = 1;
    if (best < 0 || bestSeg < 0) return 0;
    iDistanceSinceTurn += (iLineStart - iSegments[bestSeg].iStartDistance) * 100;
    iLineStart = iSegments[bestSeg].iStartDistance;
    iPosition = iSegments[bestSeg].iStart;
    MakeAnchor(bestSeg);
    iLastMoveByRule = 1;
    return 1;
}

// ---- the choice after a turn

void CMapMatcher::SensorScore(TMatchSegment& aSegment, const TMatchSegment& aAnchor) {
    const int32_t D = iSinceAnchor;
    const int32_t O = iOdometer, S = aSegment.iStartDistance, L = std::max<int32_t>(aSegment.iLength, 1);
    int32_t outside = 0, part = 0;
    // More than 500 metres off in distance gives no position score, and with that no score at all.
    if (O < S - 500 || O > S + L + 500) {
        aSegment.iMatched = O < S ? aSegment.iStart : aSegment.iEnd;
        aSegment.iAlongOffset = O < S ? S - O : O - S - L;
        part = 0;
    } else if (O < S || O > S + L) {
        outside = O < S ? S - O : O - S - L;
        aSegment.iMatched = O < S ? aSegment.iStart : aSegment.iEnd;
        aSegment.iAlongOffset = outside;
        // The tolerance grows with the distance driven: 100 metres off after 400 gives 300 * 700 /
        // 400 = 525, while after 100 metres it gives 0.
        part = (D > 0 && outside < D) ? (D - outside) * 700 / D : 0;
    } else {
        aSegment.iMatched = AlongSegment(aSegment, O - S);
        aSegment.iAlongOffset = 0;
        const int32_t remaining = S + L - O, done = O - S;
        // Up to 100 extra points towards the middle of the segment, where the match is least in
        // doubt. Below 100 metres the bonus shrinks with the length: the middle of a 50 metre
        // segment gets 50.
        int32_t inside = std::min(remaining, done) * 200 / L;
        if (L < 100) inside = inside * L / 100;
        part = 700 + inside;
    }
    // Position counts for less the farther the vehicle has driven, falling from 100 percent at 0
    // to 25 percent at 1000 metres. After 400 metres it is 45 + 25 = 70 percent, so 525 becomes
    // 367.
    int32_t position = D < 1000 ? part * ((75000 - 75 * D) / 1000 + 25) / 100 : part / 4;
    aSegment.iPositionScore = int16_t(std::clamp(position, 0, 32767));
    int32_t change = 0;
    if (aSegment.iHeading != KMatchNoHeading && aAnchor.iHeading != KMatchNoHeading)
        change = Fold360(aSegment.iHeading - aAnchor.iHeading);
    // Compares the turn driven with the change of direction from the anchor to this segment. For a
    // turn of 90 and a change of 60 the deviation is 30, and the score is 150 * 1000 / 180 = 833.
    // If either heading is unknown, the change counts as 0.
    aSegment.iHeadingDeviation = std::abs(SignedAngleDifference(iTurnAngle, change));
    aSegment.iHeadingScore = int16_t((180 - aSegment.iHeadingDeviation) * 1000 / 180);
    const int32_t K = ((aSegment.iFlags & KMatchClass3) && aSegment.iLength <= 16 && iTurnBeforeLineEnd) ? 8 : 12;
    // Weighted mean in which heading outweighs position. Position 367 and heading 833 with K = 12
    // give (1835 + 9996) / 17 = 695. A segment without a position score gets 0 however well its
    // heading fits.
    int32_t score = position <= 0 ? 0 : (5 * position + K * aSegment.iHeadingScore) / (K + 5);
    // One-way flags lower the score by half or by a twentieth, unless iClosedHold is set. Being on
    // the route adds a twentieth when iRouteBonus is set.
    if (!iClosedHold) {
        if (aSegment.iFlags & KMatchHardOneWay) score /= 2;
        if (aSegment.iFlags & KMatchMildOneWay) score = score * 19 / 20;
    }
    if (iRouteBonus && (aSegment.iFlags & KMatchOnRoute)) score = score * 21 / 20;
    aSegment.iScore = int16_t(std::clamp(score, 0, 32767));
}

// The segment before aSegment on the way to it: the one before on its road,
// or the last of the line its line was reached from; -1 none.
int32_t CMapMatcher::PredecessorOf(int32_t aSegment) const {
    const TMatchSegment& s = iSegments[aSegment];
    // The segments of one road lie next to each other in the list, so the neighbour before is on
    // the same road or the road begins here.
    if (aSegment > 0 && iSegments[aSegment - 1].iRoad == s.iRoad) return aSegment - 1;
    const int32_t li = FindLine(s.iRoad);
    if (li < 0) return -1;
    const TRoadID parent = iLines[li].iParentRoad;
    if (parent == KNoRoad || parent == s.iRoad) return -1;
    int32_t last = FirstSegment(parent);
    if (last < 0) return -1;
    while (last + 1 < SegmentCount() && iSegments[last + 1].iRoad == parent) ++last;
    return last;
}

// A junction link (road class 3) that goes on from another candidate
// within 15 degrees is the same way as that one: it holds no turn of its
// own, nor do the rest of its road's segments.
void CMapMatcher::DropContinuedTurnScores(int32_t aThreshold) {
    for (int32_t k = 0; k < SegmentCount(); ++k) {
        const TMatchSegment& s = iSegments[k];
        if (s.iScore < aThreshold || s.iTurnScore == 0 || s.iHeading == KMatchNoHeading) continue;
        const int32_t p = PredecessorOf(k);
        if (p < 0) continue;
        const TMatchSegment& q = iSegments[p];
        // Both segments must reach the threshold; a weak predecessor does not take the turn away
        // from its successor.
        if (q.iScore < aThreshold || q.iHeading == KMatchNoHeading || AngleDifference(q.iHeading, s.iHeading) >= 15 ||
            !((q.iFlags | s.iFlags) & KMatchClass3))
            continue;
        for (int32_t j = k; j < SegmentCount() && iSegments[j].iRoad == s.iRoad; ++j) iSegments[j].iTurnScore = 0;
    }
}

// Two candidates off the anchor's road that fit the turn equally well: the
// farther one only counts when the way to it passes no junction where
// another road goes on the same way (within 25 degrees); otherwise the one
// whose position fits worse gives way.
void CMapMatcher::DropFartherTurnScores(int32_t aThreshold) {
    const TRoadID anchorRoad = iAnchors[0].iRoad;
    auto candidate = [&](int32_t aK) {
        const TMatchSegment& s = iSegments[aK];
        return s.iScore >= aThreshold && s.iTurnScore > 0 && s.iRoad != anchorRoad;
    };
    auto firstHeading = [&](int32_t aLine) {
        const int32_t f = FirstSegment(iLines[aLine].iRoad);
        return f >= 0 ? int32_t(iSegments[f].iHeading) : KMatchNoHeading;
    };
    for (int32_t i = 0; i < SegmentCount(); ++i) {
        // Candidate i is tested again on every round, because the loop itself may have just
        // cleared its turn score.
        for (int32_t j = i + 1; j < SegmentCount() && candidate(i); ++j) {
            if (!candidate(j) || iSegments[j].iTurnScore != iSegments[i].iTurnScore) continue;
            TMatchSegment& a = iSegments[i];
            TMatchSegment& b = iSegments[j];
            TMatchSegment& worse = a.iPositionScore < b.iPositionScore ? a : b;
            // At equal distance neither is the farther one, so the position score decides; on a
            // tie the later one in the list gives way.
            if (a.iStartDistance == b.iStartDistance) {
                worse.iTurnScore = 0;
                continue;
            }
            TMatchSegment& farther = a.iStartDistance > b.iStartDistance ? a : b;
            const TMatchSegment& nearer = &farther == &a ? b : a;
            const int32_t ownLine = FindLine(farther.iRoad);
            bool alternative = false;
            // Goes from the farther candidate's line back over its parents until the nearer one's
            // road or a line without a parent. The count of 16 also ends the walk if parents
            // should form a circle.
            for (int32_t l = ownLine, guard = 0; l >= 0 && guard < 16 && !alternative; ++guard) {
                if (iLines[l].iRoad == nearer.iRoad) break;
                const int32_t junction = RoadNode(iLines[l].iRoad);
                const int32_t heading = firstHeading(l);
                // Lines that start at the same node lie together, so the scan begins at the first
                // of them and stops at the first line with another node.
                for (int32_t m = FindLineFromNode(junction);
                     heading != KMatchNoHeading && m >= 0 && m < LineCount() && RoadNode(iLines[m].iRoad) == junction;
                     ++m) {
                    if (m == l || m == ownLine) continue;
                    const int32_t other = firstHeading(m);
                    if (other != KMatchNoHeading && AngleDifference(other, heading) <= 25) alternative = true;
                }
                const TRoadID parent = iLines[l].iParentRoad;
                if (parent == KNoRoad || parent == iLines[l].iRoad) break;
                l = FindLine(parent);
            }
            (alternative ? farther : worse).iTurnScore = 0;
        }
    }
}

// Scores the segments of all lines against the measured turn, makes the best fitting one the
// anchor and sets position and odometer onto it. Returns 0, without moving the anchor, when no
// segment was found or the best is already the current one.
int32_t CMapMatcher::ChooseAfterTurn() {
    int32_t best = -1, bestScore = -1;
    for (int32_t li = 0; li < LineCount(); ++li) {
        TMatchLine& l = iLines[li];
        const TMatchSegment& anchor = iAnchors[std::clamp(l.iAnchorSlot, 0, 31)];
        l.iBestScore = 0;
        const int32_t first = FirstSegment(l.iRoad);
        for (int32_t k = first; k >= 0 && k < SegmentCount() && iSegments[k].iRoad == l.iRoad; ++k) {
            SensorScore(iSegments[k], anchor);
            if (iSegments[k].iScore > l.iBestScore) {
                l.iBestScore = iSegments[k].iScore;
                l.iCurrentOffset = k - first;
            }
        }
    }
    for (int32_t k = 0; k < SegmentCount(); ++k)
        if (iSegments[k].iScore > bestScore) {
            bestScore = iSegments[k].iScore;
            best = k;
        }
    if (best < 0 || best == iCurrent) return 0;
    const int32_t D = iSinceAnchor;
    // Candidates must come close to the best score. The margin is 12 percent right after anchoring
    // and narrows to 6 at 1000 metres: with 700 points and 500 metres it is 9 percent, giving 637.
    // Beyond 1000 metres the limit is 88 percent.
    int32_t T = D <= 1000 ? bestScore + bestScore * ((6 * D - 12000) / 1000) / 100 : bestScore * 88 / 100;
    T = std::max(T, 0);
    int32_t chosen = best;
    // When the turn ended before the line did, this check is skipped and the highest score
    // decides.
    if (!iTurnBeforeLineEnd) {
        // Turn plausibility: where the candidate's way bends compared with
        // where the turn began.
        for (int32_t k = 0; k < SegmentCount(); ++k) {
            TMatchSegment& s = iSegments[k];
            s.iTurnScore = 0;
            if (s.iScore < T) continue;
            const int32_t li = FindLine(s.iRoad);
            int32_t bendAt = s.iStartDistance;
            int32_t bends = 0, accumulated = 0, run = 0, previous = KMatchNoHeading;
            // Walk back along the parents to the anchor's road.
            std::vector<int32_t> chain;
            for (int32_t l = li, guard = 0; l >= 0 && guard < 16; ++guard) {
                chain.push_back(l);
                if (iLines[l].iFlags & KMatchAnchor) break;
                const TRoadID parent = iLines[l].iParentRoad;
                if (parent == iLines[l].iRoad || parent == KNoRoad) break;
                l = FindLine(parent);
            }
            // The chain was collected from the candidate back to the anchor; reversed, it gives
            // the course in driving order, which the signed changes below depend on.
            std::reverse(chain.begin(), chain.end());
            for (int32_t l : chain) {
                for (int32_t j = FirstSegment(iLines[l].iRoad);
                     j >= 0 && j < SegmentCount() && iSegments[j].iRoad == iLines[l].iRoad; ++j) {
                    const int32_t h = iSegments[j].iHeading;
                    if (previous != KMatchNoHeading && h != KMatchNoHeading) {
                        const int32_t c = SignedAngleDifference(h, previous);
                        // A bend is a change above 30 degrees, or one of at least 16 against a run
                        // of more than 15 the other way. After a run of 20 to the right, 18 to the
                        // left counts; after a straight it does not.
                        if (std::abs(c) > 30 || (std::abs(c) >= 16 && run != 0 && (c > 0) != (run > 0) &&
                                                 std::abs(run) > 15)) {
                            ++bends;
                            bendAt = iSegments[j].iStartDistance;
                        }
                        // Changes in the same direction form one run; a change of sign closes it,
                        // and runs of up to 15 degrees are dropped as noise. The changes 20, 15,
                        // -5, 60 give runs of 35, -5 and 60, and so a total of 95.
                        if (run == 0 || (c > 0) == (run > 0)) run += c;
                        else {
                            if (std::abs(run) > 15) accumulated += std::abs(run);
                            run = c;
                        }
                    }
                    if (h != KMatchNoHeading) previous = h;
                    // The candidate's line is the last in the chain, so leaving this loop ends the
                    // walk at the candidate itself.
                    if (j == k) break;
                }
            }
            if (std::abs(run) > 15) accumulated += std::abs(run);
            const int32_t difference = std::abs(bendAt - iTurnStartOdometer);
            if (difference <= 800) {
                // Full 700 points when the bend lies where the turn began, falling evenly to 0 at
                // 800 metres: 400 metres apart gives 350.
                int32_t ts = (800 - difference) * 700 / 800;
                if ((s.iFlags & KMatchClass3) && iTurnAngle < 60) ts = ts * 5 / 4;
                s.iTurnScore = int16_t(ts);
            }
            if (!iExpectedPassed) {
                // Brings the angle into 0..180, as the accumulated runs carry no direction: 270
                // becomes 90.
                int32_t size = iTurnAngle > 180 ? 360 - iTurnAngle : iTurnAngle;
                // One measured turn cannot account for a way with two bends. A turn cut off by
                // standing may not have reached its full angle yet, so its size is not compared.
                if (bends > 1 || (!iEndedByStanding && (std::abs(accumulated - size) > 40 || s.iHeadingDeviation > 40)))
                    s.iTurnScore = 0;
            }
        }
        // Continued links go first, so that they no longer compete as separate candidates in the
        // comparison of equal scores that follows.
        DropContinuedTurnScores(T);
        DropFartherTurnScores(T);
        int32_t top = -1, topScore = 0;
        for (int32_t k = 0; k < SegmentCount(); ++k)
            if (iSegments[k].iScore >= T && iSegments[k].iTurnScore > topScore) {
                topScore = iSegments[k].iTurnScore;
                top = k;
            }
        // If no candidate kept a turn score, the one with the best overall score stays chosen.
        if (top >= 0) chosen = top;
    }
    iCurrent = chosen;
    MakeAnchor(chosen);
    TMatchSegment& c = iSegments[chosen];
    // The turn's distance in centimetres is partly driven on the new road already, so four fifths
    // of it are placed there: 3000 cm puts the vehicle 24 metres in. The limit of length minus one
    // keeps the point short of the segment's end.
    const int32_t into = std::min(iMeasuredTurnDistance * 4 / 5 / 100, std::max(0, c.iLength - 1));
    c.iMatched = AlongSegment(c, into);
    iPosition = iPreviousPosition = c.iMatched;
    // The odometer is set to the new road's own distance scale, which removes the error gathered
    // so far. The marks for anchor and line start must follow it, since the rules compare them.
    iOdometerCm = c.iStartDistance * 100 + into * 100;
    iOdometer = iOdometerCm / 100;
    iAnchorStart = iLineStart = iOdometer;
    iSinceAnchorCm = iSinceAnchor = 0;
    return 1;
}

// ---- the step

int32_t CMapMatcher::SensorStep(int32_t aHeading, int32_t aSpeedKmh, int32_t aDistanceCm, int32_t aIntervalMs) {
    int32_t heading = Fold360(aHeading / 100);
    iSensorHeading = heading;
    if (iSensorPhase == 0) {
        iSensorPhase = 1;
        // A turn that began on another road (one measured before the
        // sensor took over) is not this road's turn.
        if (iTurning && iTurnStartSegment.iRoad != KNoRoad && Current() &&
            Current()->iRoad != iTurnStartSegment.iRoad)
            iIgnoreNextTurn = 1;
    }
    iHeading = heading;
    FeedTurnDetector(heading, aDistanceCm);
    if (iResyncWanted) {
        ResyncCurrent();
        iResyncWanted = 0;
    }
    if (aIntervalMs < 1) aIntervalMs = 1000;
    // Seven centimetres per millisecond are 70 metres per second. A larger distance, more than
    // 7000 cm in one second, is taken as a bad reading and the last accepted step is used in its
    // place.
    if (aDistanceCm <= aIntervalMs * 7) {
        iSinceAnchorCm += aDistanceCm;
        iOdometerCm += aDistanceCm;
        iLastStepCm = aDistanceCm;
    } else {
        iSinceAnchorCm += iLastStepCm + 300;
        iOdometerCm += iLastStepCm;
    }
    // The metres are derived from the centimetre counters at each step, so remainders are not
    // lost: two steps of 70 cm make 1 metre, where adding rounded metres would stay at 0.
    iSinceAnchor = iSinceAnchorCm / 100;
    iOdometer = iOdometerCm / 100;
    if (iFreeMode) return 0;
    // The lead that MoveAlongAnchor gave the position is used up by the distance actually driven.
    iDistanceBudgetCm = std::max(0, iDistanceBudgetCm - aDistanceCm);
    if (iLines.empty()) {
        const int32_t d = aDistanceCm / 100;
        const int32_t angle = heading * 65536 / 360;
        // The cosine is scaled to 4096 and must not be 0, as it divides the x step below. The x
        // step grows with latitude: at a cosine of 2048, a move of 18 units to the east becomes
        // 36.
        const int32_t cosLat = std::max(CosLatitude(iPosition.y), 1);
        iPosition.x += int32_t(int64_t(d) * FixedSin(angle) / 32767 * 9 / 10 * 4096 / cosLat);
        iPosition.y += int32_t(int64_t(d) * FixedCos(angle) / 32767 * 9 / 10);
        iMatched = 0;
        if (iMap && iMap->IsOpen()) AreaSearch(iPosition, heading, aSpeedKmh * 1000 / 36, 1);
        // Starting from 0 means that a segment without a score is not picked; the search then
        // counts as failed and free mode begins.
        int32_t best = -1, bestScore = 0;
        for (int32_t k = 0; k < SegmentCount(); ++k)
            if (iSegments[k].iScore > bestScore) {
                bestScore = iSegments[k].iScore;
                best = k;
            }
        if (best >= 0) {
            iCurrent = best;
            iOnRoute = (iSegments[best].iFlags & KMatchOnRoute) ? 1 : 0;
            iSavedMatch = iSegments[best];
            iLastMoveByRule = 2;
        } else {
            iFreeMode = 1;
            iPreviousPosition = iSavedMatch.iMatched;
            iOnRoute = 0;
        }
        return 0;
    }
    iStanding = 0;
    ResyncCurrent();
    if (const TMatchSegment* cur = Current()) iOnRoute = (cur->iFlags & KMatchOnRoute) ? 1 : 0;
    bool moved = false;
    if (iTurnDetected) {
        // The lines are extended before the choice so that the roads behind the junction are among
        // the candidates, and iCurrent is then rebuilt for the changed list.
        Grow(1, SensorHorizon());
        ResyncCurrent();
        const int32_t li = LineOfSegment(iCurrent);
        if (li >= 0 && iOdometer < iLines[li].iEndDistance) {
            iSinceAnchorCm += 600;
            iSinceAnchor = iSinceAnchorCm / 100;
            // Has to be set before ChooseAfterTurn, which then skips the turn check, and before
            // SensorScore, which weights the heading less on short class 3 segments.
            iTurnBeforeLineEnd = 1;
        }
        int32_t overshoot = 0;
        // The turn began after the line had ended by the odometer, so the odometer runs ahead of
        // the map. With the line's end at 1500 and the turn's start at 1530, 30 metres are taken
        // off before the candidates are scored. This applies only if the last move was not one by
        // ExpectedTurnRule or by the area search.
        if (li >= 0 && iLastMoveByRule == 0 && iTurnStartOdometer > iLines[li].iEndDistance) {
            overshoot = iTurnStartOdometer - iLines[li].iEndDistance;
            iOdometer -= overshoot;
            iOdometerCm -= overshoot * 100;
            iAnchorStart -= overshoot;
            iLineStart -= overshoot;
        }
        if (ChooseAfterTurn()) {
            Compact();
            iSinceAnchorCm = iSinceAnchor = 0;
            moved = true;
        } else if (overshoot) {
            iOdometer += overshoot;
            iOdometerCm += overshoot * 100;
            iAnchorStart += overshoot;
            iLineStart += overshoot;
        }
        // Both flags describe the turn just handled and must not influence the next one.
        iEndedByStanding = 0;
        iTurnBeforeLineEnd = 0;
        if (!iFreeMode) {
            ResyncCurrent();
            if (const TMatchSegment* cur = Current()) iOnRoute = (cur->iFlags & KMatchOnRoute) ? 1 : 0;
        }
        iTurnDetected = 0;
        return 1;
    }
    Grow(1, SensorHorizon());
    ResyncCurrent();
    // The straight rule comes first because it may start the watch that the second branch tests.
    if (iStraightWatch && ContinuationRule()) {
        Compact();
        if (iFreeMode) return 1;
        ResyncCurrent();
        moved = true;
    } else if (iTurnExpected && ExpectedTurnRule()) {
        Compact();
        ResyncCurrent();
        moved = true;
    }
    if (!moved) {
        iPreviousPosition = iPosition;
        return 0;
    }
    if (const TMatchSegment* cur = Current()) iOnRoute = (cur->iFlags & KMatchOnRoute) ? 1 : 0;
    MoveAlongAnchor(0);
    iPreviousPosition = iPosition;
    return 1;
}

// Puts the position on the anchor line at the odometer plus an extra distance in centimetres. At
// or beyond the line's end the position is left where it is; heading and route state are still
// taken from the current segment.
void CMapMatcher::MoveAlongAnchor(int32_t aExtraCm) {
    if (iFreeMode) return;
    const int32_t li = LineOfSegment(iCurrent);
    if (li < 0) return;
    const int32_t target = iOdometerCm + aExtraCm;
    // The budget is how far ahead of the odometer an earlier call has already put the position.
    // After an extra of 500 cm and 300 cm driven, 200 remain, and an extra of 200 or less would
    // not bring the position forward, so it is not moved.
    if (target / 100 < iLines[li].iEndDistance && aExtraCm > iDistanceBudgetCm) {
        const TRoadID road = iLines[li].iRoad;
        const int32_t first = FirstSegment(road);
        for (int32_t k = first; k >= 0 && k < SegmentCount() && iSegments[k].iRoad == road; ++k) {
            TMatchSegment& s = iSegments[k];
            const bool last = k + 1 >= SegmentCount() || iSegments[k + 1].iRoad != road;
            // The first segment that ends beyond the target is taken. The last one serves as
            // catch-all, where the point is limited to the segment's length.
            if (target / 100 < s.iStartDistance + s.iLength || last) {
                const int32_t into = std::min(target / 100 - s.iStartDistance, int32_t(s.iLength));
                s.iMatched = s.iLength == 0 ? s.iEnd : AlongSegment(s, into);
                iCurrent = k;
                iLines[li].iCurrentOffset = k - first;
                iPosition = s.iMatched;
                iDistanceBudgetCm = aExtraCm;
                break;
            }
        }
    }
    if (const TMatchSegment* cur = Current()) {
        if (cur->iHeading != KMatchNoHeading) iHeading = cur->iHeading;
        iOnRoute = (cur->iFlags & KMatchOnRoute) ? 1 : 0;
    }
    iPreviousPosition = iPosition;
}

// Works out the point to show for a distance ahead of the odometer, without moving the position or
// the anchor; just the display copy is updated. In free mode it gives the saved match and returns
// 0.
int32_t CMapMatcher::AdvanceSensorPosition(TMatchSegment& aOut, int32_t aDistanceCm) {
    if (iFreeMode) {
        aOut = iSavedMatch;
        return 0;
    }
    const int32_t li = LineOfSegment(iCurrent);
    if (li < 0) {
        if (iHasDisplayCopy) aOut = iDisplayCopy;
        return iHasDisplayCopy;
    }
    const int32_t g = (iOdometerCm + aDistanceCm) / 100;
    // Finds the point at distance g on a road and remembers it as the display copy. If g lies past
    // the road, the last segment's end is used; a road without segments leaves aOut untouched.
    auto pointIn = [&](TRoadID aRoad) {
        int32_t pick = -1;
        for (int32_t k = FirstSegment(aRoad); k >= 0 && k < SegmentCount() && iSegments[k].iRoad == aRoad; ++k) {
            pick = k;
            if (g < iSegments[k].iStartDistance + iSegments[k].iLength) break;
        }
        if (pick < 0) return false;
        aOut = iSegments[pick];
        aOut.iMatched = AlongSegment(aOut, g - aOut.iStartDistance);
        iDisplayCopy = aOut;
        iHasDisplayCopy = 1;
        return true;
    };
    if (g < iLines[li].iEndDistance && aDistanceCm > iDistanceBudgetCm) {
        if (pointIn(iLines[li].iRoad)) return 1;
    }
    // Past the line's end the route tells which road follows, so its roads are tried in order up
    // to the first that reaches g.
    if (aDistanceCm > iDistanceBudgetCm && iRoute && iOnRoute) {
        int32_t ri = iRouteIndex;
        for (int32_t guard = 0; guard < 64; ++guard) {
            TRoadID road;
            int32_t to;
            if (!RouteLineRoad(ri, road, to)) break;
            const int32_t rl = FindLine(road);
            // The route's next road has no line, so the point stays at the present position until
            // there is one.
            if (rl < 0) {
                aOut = *Current();
                aOut.iMatched = iPosition;
                return 1;
            }
            if (iLines[rl].iEndDistance >= g) {
                if (pointIn(road)) return 1;
                break;
            }
            ++ri;
        }
    } else if (aDistanceCm > iDistanceBudgetCm) {
        int32_t succ[4];
        // Without a route the point moves on only if there is exactly one way to go and it carries
        // no one-way flag; at a fork any pick would be a guess.
        if (SuccessorsOf(li, succ, 4) == 1 &&
            !(iLines[succ[0]].iFlags & (KMatchMildOneWay | KMatchHardOneWay)) && pointIn(iLines[succ[0]].iRoad))
            return 1;
    }
    // The last point shown is repeated when no better one was found, so the display waits where it
    // is and does not jump back to the matched position.
    if (iHasDisplayCopy) {
        aOut = iDisplayCopy;
    } else {
        aOut = *Current();
        aOut.iMatched = iPosition;
    }
    return 1;
}
