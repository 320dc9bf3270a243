// The map matcher on drawn maps: thresholds, resets, the stand-still hold,
// the candidate graph (loops, one-way roads, parallel streets), travel along
// the match, the display catching up, the cursor and the sensor step's turn
// detector.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "DataCore/Database/Data.h"
#include "foundation/geometry/MapDistance.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/tracking/TrackingTestSupport.h"

using tracktest::Offset;

// The matcher's per-step settings and sensor-step state, as the tests read them.
class CMapMatcherTestAccess {
public:
    static int32_t HeadingWeight(const CMapMatcher& aM) { return aM.iHeadingWeight; }
    static int32_t Heading(const CMapMatcher& aM) { return aM.iHeading; }
    static int32_t PositionWeight(const CMapMatcher& aM) { return aM.iPositionWeight; }
    static int32_t Accuracy(const CMapMatcher& aM) { return aM.iAccuracy; }
    static int32_t BestScore(const CMapMatcher& aM) { return aM.iBestScore; }
    static int32_t TurnDetected(const CMapMatcher& aM) { return aM.iTurnDetected; }
    static int32_t TurnAngle(const CMapMatcher& aM) { return aM.iTurnAngle; }
    static int32_t Turning(const CMapMatcher& aM) { return aM.iTurning; }
    static int32_t SinceAnchorCm(const CMapMatcher& aM) { return aM.iSinceAnchorCm; }
    static int32_t OdometerCm(const CMapMatcher& aM) { return aM.iOdometerCm; }
    static int32_t TurnExpected(const CMapMatcher& aM) { return aM.iTurnExpected; }
    // A turn of aAngle measured over aDistanceCm, begun at the odometer reading now.
    static void SetMeasuredTurn(CMapMatcher& aM, int32_t aAngle, int32_t aDistanceCm) {
        aM.iTurnAngle = aAngle;
        aM.iMeasuredTurnDistance = aDistanceCm;
        aM.iTurnStartOdometer = aM.iOdometer;
    }
    static int32_t ChooseAfterTurn(CMapMatcher& aM) { return aM.ChooseAfterTurn(); }
    static void SetOdometer(CMapMatcher& aM, int32_t aMetres) {
        aM.iOdometer = aMetres;
        aM.iOdometerCm = aMetres * 100;
    }
    static void Feed(CMapMatcher& aM, int32_t aHeading, int32_t aDistance) { aM.FeedTurnDetector(aHeading, aDistance); }
    static void ArmTurns(CMapMatcher& aM) {
        aM.iIgnoreFirstTurn = aM.iIgnoreNextTurn = 0;
        aM.iTurning = 0;
        aM.iSensorPhase = 1;
    }
};
using Access = CMapMatcherTestAccess;

// The file's own names, kept apart from those of the files it is compiled with.
namespace matcher_test {

namespace {

TPoint PointOf(test::TFixtureMapData& aMap, char aLetter) {
    const auto& p = aMap.Map().iPoints.at(aLetter);
    return TPoint(p.first, p.second);
}

const char* const KGrid = R"(
a         b         c
          |
          d
)";
const char* const KWays = "abc residential name=Long Street\nbd residential name=Short Street\n";

class MatcherOnStreets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iMap.IsOpen()) << iMap.Error();
        ASSERT_EQ(iMatcher.Init(0), 0);
        iA = PointOf(iMap, 'a');
    }
    // Positions every second east along the street at aSpeed from aFrom metres.
    void DriveEast(int32_t aFromMetres, int32_t aCount, int32_t aSpeed = 40) {
        for (int32_t i = 0; i < aCount; ++i) {
            iLast = Offset(iA, aFromMetres + i * aSpeed / 3.6, 0);
            TPoint p = iLast;
            iMatcher.Update(p, 1, 90, aSpeed, 0, 0);
            iMatched = p;
        }
    }

    test::TFixtureMapData iMap{KGrid, KWays};
    test::ScopedVirtualClock iClock;
    CMapMatcher iMatcher{&iMap.Data()};
    TPoint iA, iLast, iMatched;
};

TEST(MatcherSettings, TheMapKindChoosesTheThresholds) {
    struct TCase {
        int32_t iLoose, iRadius, iAccept, iKeep;
    } const cases[] = {{1, 250, 600, 400}, {0, 200, 850, 600}};
    for (const TCase& c : cases) {
        CMapMatcher matcher(nullptr);
        ASSERT_EQ(matcher.Init(c.iLoose), 0);
        EXPECT_EQ(matcher.SearchRadius(), c.iRadius);
        EXPECT_EQ(matcher.AcceptThreshold(), c.iAccept);
        EXPECT_EQ(matcher.KeepThreshold(), c.iKeep);
        EXPECT_EQ(matcher.Odometer(), 10000);
        // A coarse fix takes 750 while it lasts.
        matcher.SetFixFlags(1, 0, 0, 1);
        EXPECT_EQ(matcher.AcceptThreshold(), 750);
        matcher.SetFixFlags(0, 0, 0, 1);
        EXPECT_EQ(matcher.AcceptThreshold(), c.iAccept);
        TLineRec line;
        EXPECT_EQ(matcher.GetMatchedLine(&line), -1);
    }
}

TEST_F(MatcherOnStreets, FollowsTheStreetAndResetsOnAJumpOverFiveHundredMetres) {
    DriveEast(100, 6);
    ASSERT_TRUE(iMatcher.IsMatched());
    EXPECT_NEAR(iMatched.y, iA.y, 1) << "the position is put on the street";
    TLineRec line;
    ASSERT_EQ(iMatcher.GetMatchedLine(&line), 0);
    EXPECT_TRUE((line.iFrom == iMap.NodeId('a') && line.iTo == iMap.NodeId('b')) ||
                (line.iFrom == iMap.NodeId('b') && line.iTo == iMap.NodeId('a')));
    const int32_t odometer = iMatcher.Odometer();
    EXPECT_GT(odometer, 10000 + 40);

    TPoint far = Offset(iLast, 0, 520);
    EXPECT_EQ(iMatcher.Update(far, 1, 90, 40, 0, 0), 0);
    EXPECT_EQ(iMatcher.LineCount(), 0);
    EXPECT_EQ(iMatcher.Odometer(), 10000);
    EXPECT_FALSE(iMatcher.IsMatched());
    EXPECT_EQ(iMatcher.GetMatchedLine(&line), -1);
}

TEST_F(MatcherOnStreets, TheSpeedAndAccuracyOfAFixSetTheWeights) {
    DriveEast(100, 6);
    ASSERT_TRUE(iMatcher.IsMatched());
    // Each case after a match heading east (90): a fix 2 m on, heading 180.
    struct TCase {
        int32_t iSpeed, iRelaxed, iAccuracy;
        int32_t iHeadingWeight;  // (v - 150) / 8 from v = speed x 1000 / 36
        int32_t iHeading;        // kept only from the speed that weights it
        int32_t iPositionWeight, iAccuracyUsed;
    } const cases[] = {
        {5, 0, 1, 0, 90, 95, 15},     // v = 138: no heading weight, heading not taken
        {6, 0, 1, 2, 180, 95, 15},    // v = 166
        {3, 1, 1, -8, 180, 95, 15},   // relaxed: v = 83 already takes the heading
        {2, 1, 1, 0, 90, 95, 15},     // relaxed, v = 55
        {40, 0, 4, 120, 180, 80, 15}, // v = 1111: capped at 120
        {40, 0, 20, 120, 180, 0, 20}, // W = 100 - 5 x 20 = 0
        {40, 0, -1, 120, 180, 75, 15},  // no accuracy figure
    };
    TPoint at = iLast;
    for (const TCase& c : cases) {
        // The heading a case expects to stay is the one before it: east.
        TPoint east = Offset(iLast, 11, 0);
        iMatcher.Update(east, 1, 90, 40, 0, 0);
        at = Offset(east, 2, 0);
        iLast = at;
        TPoint p = at;
        iMatcher.Update(p, c.iAccuracy, 180, c.iSpeed, c.iRelaxed, 0);
        EXPECT_EQ(Access::HeadingWeight(iMatcher), c.iHeadingWeight) << c.iSpeed << " km/h";
        EXPECT_EQ(Access::Heading(iMatcher), c.iHeading) << c.iSpeed << " km/h";
        EXPECT_EQ(Access::PositionWeight(iMatcher), c.iPositionWeight) << c.iAccuracy;
        EXPECT_EQ(Access::Accuracy(iMatcher), c.iAccuracyUsed) << c.iAccuracy;
    }
}

TEST_F(MatcherOnStreets, AScoreBetweenKeepAndAcceptKeepsTheGraphWithoutAMatch) {
    DriveEast(100, 8);
    ASSERT_TRUE(iMatcher.IsMatched());
    // 40 m beside the street, heading 60 degrees off it: the street still
    // fits, but not well enough to be taken (keep 600, accept 850).
    TPoint p = Offset(iLast, 11, 40);
    const TPoint raw = p;
    EXPECT_EQ(iMatcher.Update(p, 1, 150, 40, 0, 0), 1);
    const int32_t best = Access::BestScore(iMatcher);
    EXPECT_GE(best, iMatcher.KeepThreshold());
    EXPECT_LT(best, iMatcher.AcceptThreshold());
    EXPECT_FALSE(iMatcher.IsMatched());
    EXPECT_EQ(p, raw) << "the position is left as it came";
    EXPECT_GT(iMatcher.LineCount(), 0);
    // Back on the street: matched again from the graph kept.
    TPoint back = Offset(iLast, 22, 0);
    iMatcher.Update(back, 1, 90, 40, 0, 0);
    EXPECT_TRUE(iMatcher.IsMatched());
}

TEST_F(MatcherOnStreets, HoldsTheMatchWhileStanding) {
    DriveEast(100, 6);
    ASSERT_TRUE(iMatcher.IsMatched());
    const int32_t odometer = iMatcher.Odometer();
    const TPoint held = iMatcher.Current()->iMatched;
    struct TCase {
        double iEast, iNorth;
        int32_t iSpeed;
        bool iHeld;
    } const cases[] = {
        {3, 8, 0, true},    // drift near where it stopped
        {-6, 12, 1, true},
        {10, 15, 0, true},
        {30, 0, 0, false},  // 30 m on: more than 25 m from where it stopped
    };
    for (const TCase& c : cases) {
        TPoint p = Offset(iLast, c.iEast, c.iNorth);
        const TPoint raw = p;
        EXPECT_EQ(iMatcher.Update(p, 1, 270, c.iSpeed, 0, 0), 1);
        EXPECT_EQ(iMatcher.IsStanding() != 0, c.iHeld) << c.iEast << "," << c.iNorth;
        if (c.iHeld) {
            EXPECT_EQ(p, raw) << "the position is left raw";
            EXPECT_EQ(iMatcher.Odometer(), odometer);
            EXPECT_EQ(iMatcher.Current()->iMatched, held);
        }
    }
}

TEST_F(MatcherOnStreets, TravelInsideTheSegmentAndPastTheJunction) {
    // Near b: the graph holds the roads beyond it (the growth reaches 150 m ahead).
    DriveEast(850, 6);
    ASSERT_TRUE(iMatcher.IsMatched());
    TMatchSegment out;
    const TPoint start = iMatcher.Current()->iMatched;
    // 30 m: still on the segment; no junction passed.
    EXPECT_EQ(iMatcher.TravelAlong(out, 3000, nullptr, -1, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_NEAR(MapDistance(start, out.iMatched), 30, 1);
    EXPECT_NEAR(out.iMatched.y, iA.y, 1);
    const int32_t toB = MapDistance(start, PointOf(iMap, 'b'));
    double lon = 0, lat = 0;
    int32_t heading = 0;
    // Past b, straight on: the side street at a right angle is no choice,
    // so the travel passed no junction it could not tell.
    EXPECT_EQ(iMatcher.TravelAlong(out, (toB + 40) * 100, nullptr, -1, &lon, &lat, 0, &heading), 0);
    EXPECT_NEAR(MapDistance(PointOf(iMap, 'b'), out.iMatched), 40, 2);
    EXPECT_GT(out.iMatched.x, PointOf(iMap, 'b').x);
    EXPECT_NEAR(lon * 100000, out.iMatched.x, 1);
    EXPECT_NEAR(heading, 9000, 100);
}

TEST_F(MatcherOnStreets, TheDisplayCatchesUpWithTheMatch) {
    DriveEast(100, 12);
    ASSERT_TRUE(iMatcher.IsMatched());
    const TMatchSegment matched = *iMatcher.Current();
    struct TCase {
        int32_t iBehind;  // metres the display lags (negative: runs ahead)
        int32_t iStepCm;
        int32_t iMoved;
    } const cases[] = {{100, 2000, 40}, {100, 0, 5}, {-10, 400, 1}, {3, 2000, 0}};
    for (const TCase& c : cases) {
        TMatchSegment display = matched;
        TMatchSegment ignore;
        // The display point c.iBehind metres behind the matched point.
        iMatcher.TravelAlong(ignore, 0, nullptr, -1, nullptr, nullptr, 0, nullptr);
        display.iMatched = Offset(matched.iMatched, -c.iBehind, 0);
        const TPoint before = display.iMatched;
        const int32_t moved = iMatcher.CatchUpDisplay(display, matched, c.iStepCm);
        EXPECT_EQ(moved != 0, c.iMoved != 0) << c.iBehind << " " << c.iStepCm;
        EXPECT_NEAR(MapDistance(before, display.iMatched), c.iMoved, 2) << c.iBehind << " " << c.iStepCm;
    }
}

TEST_F(MatcherOnStreets, TheCursorStopsWhereTheWayForks) {
    DriveEast(100, 6);
    ASSERT_TRUE(iMatcher.IsMatched());
    iMatcher.StartCursor();
    TPoint p;
    int16_t heading = 0;
    EXPECT_EQ(iMatcher.AdvanceCursor(50, &p, &heading), 1);
    EXPECT_NEAR(p.y, iA.y, 1);
    EXPECT_NEAR(heading, 90, 2);
    // On to b and beyond: b has two successors in the graph (on east, and the side street).
    const int32_t toB = MapDistance(p, PointOf(iMap, 'b'));
    EXPECT_EQ(iMatcher.AdvanceCursor(toB + 20, &p, &heading), 0);
}

TEST_F(MatcherOnStreets, ARouteFlagsItsLinesAndAnAbsentRouteClearsThem) {
    DriveEast(100, 6);
    ASSERT_TRUE(iMatcher.IsMatched());
    EXPECT_EQ(iMatcher.SetRoute(nullptr), 0);
    EXPECT_EQ(iMatcher.IsOnRoute(), 0);
    for (const TMatchSegment& s : iMatcher.Segments()) EXPECT_EQ(s.iFlags & KMatchOnRoute, 0u);
}

// ---- the candidate graph

// The receiver's error drifts: positions that run steadily ahead of (or
// behind) the vehicle along the road, and a speed that tells the distance
// driven. With the distance given, the match stays with the vehicle; from
// the positions alone (no speed) it follows the error.
TEST_F(MatcherOnStreets, TheDistanceDrivenKeepsTheMatchWithTheVehicleWhileThePositionsDrift) {
    struct TCase {
        double iDriftPerFix;  // metres the error grows along the road each fix, after ten without
        bool iStepKnown;
        double iMost, iLeast;  // bounds of the matched point's distance from the truth after 12 fixes of drift
    } const cases[] = {
        // 12 m of error ahead: the match stays within about half of it (the
        // matched point takes a third of the fix's projection, by the
        // accuracy figure, beside the odometer's place)
        {1.0, true, 6.5, 0},
        {-1.0, true, 6.5, 0},  // ... behind
        {1.0, false, 99, 12},  // without a speed, the match runs ahead with the positions
    };
    for (const TCase& c : cases) {
        CMapMatcher matcher(&iMap.Data());
        ASSERT_EQ(matcher.Init(0), 0);
        const double speed = 40 / 3.6;
        double truth = 100, error = 0;
        for (int32_t i = 0; i < 22; ++i) {
            truth = 100 + i * speed;
            if (i >= 10) error += c.iDriftPerFix;
            TPoint p = Offset(iA, truth + error, 0);
            matcher.SetFixMotion(c.iStepKnown && i > 0 ? int32_t(std::lround(speed * 100)) : -1, 52);
            matcher.Update(p, 19, 90, 40, 0, 0);
            iMatched = p;
        }
        ASSERT_TRUE(matcher.IsMatched()) << c.iDriftPerFix;
        const double off = MapDistance(iMatched, Offset(iA, truth, 0));
        EXPECT_LE(off, c.iMost) << c.iDriftPerFix << (c.iStepKnown ? " with" : " without") << " the distance";
        EXPECT_GE(off, c.iLeast) << c.iDriftPerFix << (c.iStepKnown ? " with" : " without") << " the distance";
    }
}

// The tracker hands the matcher the fix's likely error in metres (three
// spreads of a receiver's range error, 4 m, times the dilution of
// precision), not the dilution itself, and the distance driven.
TEST(MatcherFromTheTracker, TheAccuracyFigureIsTheFixsLikelyErrorInMetres) {
    struct TCase {
        double iHdop;
        int32_t iPositionWeight, iAccuracy;
    } const cases[] = {
        {1.0, 25, 15},  // 15 m: the projection weighs 125 against the odometer's 175 in the matched point
        {1.3, 5, 19},   // 19 m
        {2.0, 0, 30},   // 30 m: the matched point is the odometer's, weighted 2:1 against the projection
        {0.0, 75, 15},  // no dilution given
    };
    for (const TCase& c : cases) {
        test::TFixtureMapData map(KGrid, KWays);
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        tracktest::TTrackerRig rig(&map.Data());
        ASSERT_EQ(rig.iInit, 0);
        const TPoint a = PointOf(map, 'a');
        const CMapMatcher& m = *rig.iTracker.Matcher();
        int32_t odometer = 0;
        for (int32_t i = 0; i < 9; ++i) {
            if (i == 5) odometer = m.Odometer();
            rig.Feed(Offset(a, 100 + i * 11.1, 0), 40, 90, c.iHdop);
        }
        EXPECT_TRUE(m.IsMatched()) << c.iHdop;
        EXPECT_EQ(Access::PositionWeight(m), c.iPositionWeight) << c.iHdop;
        EXPECT_EQ(Access::Accuracy(m), c.iAccuracy) << c.iHdop;
        // The odometer moved by the distance driven: 4 seconds at 40 km/h.
        EXPECT_NEAR(m.Odometer() - odometer, 44, 2) << c.iHdop;
    }
}

// Around a junction the fix's error along the road decides nothing: at a
// turn the course tells on which side of the junction the vehicle is, and
// where the road goes straight on, the distance driven does. The vehicle
// drives east along a-b, then (turning at b) south along b-d, or straight on
// along b-c; the positions drift until they lie 8 m ahead of (or behind)
// the true point along its way as it reaches b.
TEST_F(MatcherOnStreets, OnEitherSideOfAJunctionTheMatchIsOnTheLineDriven) {
    const TPoint b = PointOf(iMap, 'b');
    const double toB = MapDistance(iA, b);
    struct TCase {
        bool iTurn;     // south at b, else straight on
        double iError;  // metres along the way
    } const cases[] = {{true, 8}, {true, -8}, {false, 8}, {false, -8}};
    for (const TCase& c : cases) {
        CMapMatcher matcher(&iMap.Data());
        ASSERT_EQ(matcher.Init(0), 0);
        const double speed = 36 / 3.6;  // 10 m a second
        auto pointAt = [&](double aAlong, int32_t& aHeading) {
            if (aAlong <= toB) {
                aHeading = 90;
                return Offset(iA, aAlong, 0);
            }
            aHeading = c.iTurn ? 180 : 90;
            return c.iTurn ? Offset(b, 0, -(aAlong - toB)) : Offset(b, aAlong - toB, 0);
        };
        int32_t wrong = 0, judged = 0;
        for (int32_t i = 0; i < 30; ++i) {
            // From 195 m before b to 100 m after it: fixes 5 m either side of b.
            const double along = toB - 195 + i * speed;
            int32_t heading = 0, ignored = 0;
            pointAt(along, heading);
            // The receiver's error grows from nothing to its full size over
            // the 200 m before the junction (it drifts), then stays.
            const double error = c.iError * std::min(1.0, i / 19.0);
            TPoint p = pointAt(along + error, ignored);
            matcher.SetFixMotion(i > 0 ? int32_t(speed * 100) : -1, 52);
            matcher.Update(p, 19, heading, 36, 0, 0);
            TLineRec line;
            if (i < 10 || matcher.GetMatchedLine(&line) != 0) continue;
            ++judged;
            const int32_t far = along <= toB ? iMap.NodeId('a') : iMap.NodeId(c.iTurn ? 'd' : 'c');
            const bool onTruth = (line.iFrom == far || line.iTo == far) &&
                                 (line.iFrom == iMap.NodeId('b') || line.iTo == iMap.NodeId('b'));
            if (!onTruth) ++wrong;
        }
        EXPECT_EQ(judged, 20) << (c.iTurn ? "turn" : "straight") << ", " << c.iError << " m";
        EXPECT_EQ(wrong, 0) << (c.iTurn ? "turn" : "straight") << ", " << c.iError << " m";
    }
}

// A fix far ahead at a junction can make the line after it the best for a
// moment; the odometer is then moved towards that line by a few metres only,
// and the match is back on the line driven with the next good fix. (The
// odometer put at once at the start of the line ahead stayed that far ahead
// while the fixes were good again, and took the match past the junction too
// early.) The vehicle drives east along a-b at 10 m/s towards b; at 30 m
// before b the fix lies 5 m past b, on b-c.
TEST_F(MatcherOnStreets, AFixFarAheadAtAJunctionMovesTheOdometerOnlyAFewMetres) {
    const TPoint b = PointOf(iMap, 'b');
    const double toB = MapDistance(iA, b);
    CMapMatcher matcher(&iMap.Data());
    ASSERT_EQ(matcher.Init(0), 0);
    const double speed = 10;
    int32_t aheadOfB = 0, judged = 0, wrong = 0;
    double worstError = 0;
    for (int32_t i = 0; i < 17; ++i) {
        const double along = toB - 150 + i * speed;  // b at i = 15
        const bool far = i == 12;
        TPoint p = far ? Offset(b, 5, 0) : Offset(iA, along, 0);
        matcher.SetFixMotion(i > 0 ? int32_t(speed * 100) : -1, 52);
        matcher.Update(p, 19, 90, 36, 0, 0);
        TLineRec line;
        if (matcher.GetMatchedLine(&line) != 0) continue;
        const bool onAB = (line.iFrom == iMap.NodeId('a') || line.iTo == iMap.NodeId('a'));
        if (far) {
            aheadOfB += onAB ? 0 : 1;
            continue;
        }
        if (i < 5 || along >= toB - 5) continue;
        ++judged;
        if (!onAB) ++wrong;
        // The odometer against the true point's place along a-b.
        for (const TMatchLine& l : matcher.Lines()) {
            if (RoadNode(l.iRoad) != iMap.NodeId('a') || int32_t(l.iToNode) != iMap.NodeId('b')) continue;
            const double place = l.iEndDistance - l.iLength + along;
            worstError = std::max(worstError, std::abs(matcher.Odometer() - place));
        }
    }
    EXPECT_EQ(aheadOfB, 1) << "the fix past b draws the match onto b-c for a moment";
    EXPECT_EQ(judged, 9);
    EXPECT_EQ(wrong, 0) << "before b the match is on a-b";
    EXPECT_LE(worstError, 10.0) << "metres the odometer lies off the distance driven";
}

// The lines straight ahead of the match follow on one another along the
// odometer: each starts where the one before it ends, although c is also
// reached round the block b-e-f-c, 40 m further, and the fixes drift 30 m
// behind the vehicle (where the place the way round gives fits them better).
TEST(MatcherGraph, TheLinesAheadTakeTheirPlaceFromTheShortestWayThere) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 20;
    test::TFixtureMapData map(R"(
a     b c           x
      e f
)", "abcx secondary name=Main Street\nbe residential\nef residential\nfc residential\n", options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    test::ScopedVirtualClock clock;
    CMapMatcher matcher(&map.Data());
    ASSERT_EQ(matcher.Init(0), 0);
    const TPoint a = PointOf(map, 'a');
    auto lineOf = [&](char aFrom, char aTo) -> const TMatchLine* {
        for (const TMatchLine& l : matcher.Lines())
            if (RoadNode(l.iRoad) == map.NodeId(aFrom) && int32_t(l.iToNode) == map.NodeId(aTo)) return &l;
        return nullptr;
    };
    const std::string way = "abcx";
    int32_t checked = 0;
    for (int32_t i = 0; i < 36; ++i) {
        const double along = 10 + i * 10.0;  // b at 120 m, c at 160 m, x at 400 m
        const double error = -std::min(30.0, std::max(0.0, (along - 100) * 0.5));
        TPoint p = Offset(a, along + error, 0);
        matcher.SetFixMotion(i > 0 ? 1000 : -1, 52);
        matcher.Update(p, 19, 90, 36, 0, 0);
        TLineRec line;
        if (matcher.GetMatchedLine(&line) != 0) continue;
        for (size_t k = 0; k + 2 < way.size(); ++k) {
            if (line.iFrom != map.NodeId(way[k]) && line.iTo != map.NodeId(way[k])) continue;
            if (line.iFrom != map.NodeId(way[k + 1]) && line.iTo != map.NodeId(way[k + 1])) continue;
            const TMatchLine* current = lineOf(way[k], way[k + 1]);
            const TMatchLine* ahead = lineOf(way[k + 1], way[k + 2]);
            if (!current || !ahead) continue;
            ++checked;
            EXPECT_EQ(ahead->iEndDistance - ahead->iLength, current->iEndDistance)
                << "fix " << i << ": the line after " << way.substr(k, 2) << " starts where it ends";
        }
    }
    EXPECT_GE(checked, 10);
}

TEST(MatcherGraph, BothDirectionsEnterWithTheOneWayPenaltyOnTheForbiddenOne) {
    test::TFixtureMapData map(R"(
e       f
)", "ef primary oneway name=One Way\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    test::ScopedVirtualClock clock;
    CMapMatcher matcher(&map.Data());
    ASSERT_EQ(matcher.Init(0), 0);
    TPoint p = Offset(PointOf(map, 'e'), 300, 5);
    matcher.Update(p, 1, 90, 30, 0, 0);
    struct TCase {
        char iFrom, iTo;
        uint32_t iFlag;
    } const cases[] = {{'e', 'f', 0}, {'f', 'e', KMatchHardOneWay}};
    for (const TCase& c : cases) {
        int32_t found = 0;
        for (const TMatchLine& l : matcher.Lines()) {
            if (RoadNode(l.iRoad) != map.NodeId(c.iFrom) || int32_t(l.iToNode) != map.NodeId(c.iTo)) continue;
            ++found;
            EXPECT_EQ(l.iFlags & (KMatchHardOneWay | KMatchMildOneWay), c.iFlag) << c.iFrom << c.iTo;
            for (const TMatchSegment& s : matcher.Segments())
                if (s.iRoad == l.iRoad) EXPECT_EQ(s.iFlags & KMatchHardOneWay, c.iFlag);
        }
        EXPECT_EQ(found, 1) << c.iFrom << c.iTo;
    }
    TLineRec line;
    ASSERT_EQ(matcher.GetMatchedLine(&line), 0);
    EXPECT_EQ(line.iFrom, map.NodeId('e')) << "driving east: with the one-way road";
    // Heading west against it: the forbidden direction scores half.
    TPoint q = Offset(PointOf(map, 'e'), 400, 5);
    CMapMatcher wrongWay(&map.Data());
    ASSERT_EQ(wrongWay.Init(0), 0);
    wrongWay.Update(q, 1, 270, 30, 0, 0);
    int32_t forbidden = 0, allowed = 0;
    for (const TMatchSegment& s : wrongWay.Segments()) {
        int32_t& best = (s.iFlags & KMatchHardOneWay) ? forbidden : allowed;
        best = std::max<int32_t>(best, s.iScore);
    }
    EXPECT_GT(forbidden, 0);
    EXPECT_LT(forbidden, 600) << "halved";
}

TEST(MatcherGraph, AStreetBesideAnotherKeepsTheWayItCameBy) {
    // Two streets 18 m apart for 400 m, joined at the west by a; the vehicle
    // comes along the northern one.
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 18;
    test::TFixtureMapData map(R"(
x   a                       b
      c                       d
)", "xab secondary name=North Street\nacd secondary name=South Street\n", options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    test::ScopedVirtualClock clock;
    CMapMatcher matcher(&map.Data());
    ASSERT_EQ(matcher.Init(0), 0);
    const TPoint x = PointOf(map, 'x');
    int32_t onNorth = 0, fixes = 0;
    for (int32_t i = 0; i < 40; ++i) {
        // Positions pulled 7 m south of the northern street: nearer the middle.
        TPoint p = Offset(x, 20 + i * 11, -7);
        matcher.Update(p, 1, 90, 40, 0, 0);
        TLineRec line;
        if (i < 8 || matcher.GetMatchedLine(&line) != 0) continue;
        ++fixes;
        if (line.iFrom == map.NodeId('a') || line.iFrom == map.NodeId('b') || line.iTo == map.NodeId('b')) ++onNorth;
    }
    EXPECT_EQ(onNorth, fixes);
}

// One fix of a drive at 40 km/h, a fix a second, with 15 m of noise on each
// axis (a dilution of precision of 3.8): the accuracy figure the tracker
// gives the matcher, and the distance driven from the receiver's speed.
void NoisyFix(CMapMatcher& aMatcher, TPoint aPoint, int32_t aCourse, bool aFirst) {
    aMatcher.SetFixMotion(aFirst ? -1 : int32_t(std::lround(40 / 3.6 * 100)), 150);
    aMatcher.Update(aPoint, 57, aCourse, 40, 0, 0);
}

// Two roads part at b and run on side by side, 20 m apart; ahead, a one-way
// link leads from the southern one onto the northern one, the road driven
// (as a slip road joins a through road). The vehicle cannot drive the link
// backwards, so the southern road must not take over the driven road's
// history through it: it keeps its own, built while the fixes lay on the
// road driven since b. When it took the driven road's, the two stood level
// past the link, and fixes drifting onto the southern road for a few
// seconds decided between them on their own.
TEST(MatcherGraph, NoHistoryPassesAgainstAOneWayLink) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 10;
    test::TFixtureMapData map(R"(
a    b          c                        d
                |
        q       r                        s
)", "abcd secondary name=Harbour Road\nbqrs secondary name=Gate Road\nrc secondary oneway\n", options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    test::ScopedVirtualClock clock;
    CMapMatcher matcher(&map.Data());
    ASSERT_EQ(matcher.Init(0), 0);
    const TPoint a = PointOf(map, 'a');
    const double speed = 40 / 3.6;
    auto line = [&](char aFrom, char aTo) -> const TMatchLine* {
        for (const TMatchLine& l : matcher.Lines())
            if (RoadNode(l.iRoad) == map.NodeId(aFrom) && int32_t(l.iToNode) == map.NodeId(aTo)) return &l;
        return nullptr;
    };
    int32_t onHarbour = 0, fixes = 0, compared = 0;
    for (int32_t i = 0; i < 30; ++i) {
        const double along = 5 + i * speed;  // c at 160 m
        // Six fixes past c lie on Gate Road (15 m of noise drifting).
        const double south = along >= 160 && along < 160 + 6 * speed ? 20 : 0;
        TPoint p = Offset(a, along, -south);
        NoisyFix(matcher, p, 90, i == 0);
        TLineRec matched;
        if (i < 6 || matcher.GetMatchedLine(&matched) != 0) continue;
        ++fixes;
        const int32_t north[] = {map.NodeId('a'), map.NodeId('b'), map.NodeId('c'), map.NodeId('d')};
        if (std::count(std::begin(north), std::end(north), matched.iFrom) &&
            std::count(std::begin(north), std::end(north), matched.iTo))
            ++onHarbour;
        const TMatchLine* driven = line('c', 'd');
        const TMatchLine* beside = line('r', 's');
        if (along < 160 || !driven || !beside) continue;
        ++compared;
        EXPECT_GE(beside->iDeficitIn - driven->iDeficitIn, 40)
            << "at " << along << " m: Gate Road past the link keeps its own history";
    }
    EXPECT_EQ(fixes, 24);
    EXPECT_EQ(onHarbour, fixes);
    EXPECT_GE(compared, 8);
}

// Two roads fork from one node, one bearing left and one right, and run on
// side by side 20 m apart; the fixes carry 15 m of noise, so each fix tells
// the two apart by only a few score points. Past the fork the branch not
// taken is off the way the vehicle is on: a few fixes on it (a receiver's
// error drifting across) must not move the match there, while fixes that
// keep lying on it do.
TEST(MatcherGraph, LeavingTheWayDrivenNeedsAClearLead) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 10;
    test::TFixtureMapData map(R"(
            c                           d
a          b
            e                           f
)", "abcd secondary name=North Fork\nbef secondary name=South Fork\n", options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    struct TCase {
        int32_t iFrom, iCount;  // fixes (counted from the fork) that lie on South Fork
        bool iStaysNorth;
    } const cases[] = {
        {3, 3, true},    // three fixes across, then back on North Fork
        {3, 99, false},  // from the third fix on: the vehicle is on South Fork
    };
    for (const TCase& c : cases) {
        test::ScopedVirtualClock clock;
        CMapMatcher matcher(&map.Data());
        ASSERT_EQ(matcher.Init(0), 0);
        const TPoint a = PointOf(map, 'a');
        const double speed = 40 / 3.6;
        int32_t onSouth = 0, fixes = 0;
        for (int32_t i = 0; i < 26; ++i) {
            const double along = 5 + i * speed;  // the fork b at 110 m, the branches 20 m apart from 120 m
            const int32_t past = int32_t(std::floor((along - 110) / speed));
            const double north = std::clamp(along - 110, 0.0, 10.0);
            const bool across = past >= c.iFrom && past < c.iFrom + c.iCount;
            TPoint p = Offset(a, along, across ? -north : north);
            NoisyFix(matcher, p, 90, i == 0);
            TLineRec line;
            if (past < 0 || matcher.GetMatchedLine(&line) != 0) continue;
            ++fixes;
            if (line.iFrom == map.NodeId('e') || line.iTo == map.NodeId('e') || line.iTo == map.NodeId('f') ||
                line.iFrom == map.NodeId('f'))
                ++onSouth;
        }
        EXPECT_GE(fixes, 14);
        if (c.iStaysNorth) EXPECT_EQ(onSouth, 0) << c.iCount << " fixes across";
        else EXPECT_GE(onSouth, fixes / 2) << c.iCount << " fixes across: " << onSouth << " of " << fixes;
    }
}

// A lane joins the road driven at b and a side road leaves it at c, 10 m
// further on; the turn at g has told the matcher where along the road the
// vehicle is. While the vehicle is still 12 m short of b, a fix 20 or 25 m
// ahead of it, past b (a receiver's error along the road), must not take
// the match onto the line beyond b: the vehicle cannot have got there yet.
// (It did, a fix early.) Once the vehicle is past b, the match follows.
TEST(MatcherGraph, ALineAheadCountsOnceTheVehicleCanHaveReachedIt) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 10;
    test::TFixtureMapData map(R"(
a
           n


g          b c                          d
              f                         e
)", "agbcd secondary name=Main Road\nbn residential name=North Lane\ncfe secondary name=Side Road\n", options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const double cases[] = {0, 20, 25};  // metres the fix just before b lies ahead of the vehicle
    const TPoint a = PointOf(map, 'a'), g = PointOf(map, 'g');
    for (const double ahead : cases) {
        test::ScopedVirtualClock clock;
        CMapMatcher matcher(&map.Data());
        ASSERT_EQ(matcher.Init(0), 0);
        const double speed = 40 / 3.6;
        int32_t fixesAhead = 0, fixesPast = 0;
        for (int32_t i = 0; i < 20; ++i) {
            // South from a for 40 m to g, then east: b at 150 m, c at 160 m.
            const double along = 5 + i * speed;
            // The fixes 5 m or more before b that lie past it (the turn at
            // g has left the odometer's place known to a metre or two).
            const bool early = along < 145 && along + ahead > 150;
            const double x = early ? along + ahead : along;
            TPoint p = x < 40 ? Offset(a, 0, -x) : Offset(g, x - 40, 0);
            NoisyFix(matcher, p, x < 40 ? 180 : 90, i == 0);
            TLineRec line;
            if (i < 4 || matcher.GetMatchedLine(&line) != 0) continue;
            const bool beforeB = line.iFrom == map.NodeId('a') || line.iTo == map.NodeId('a');
            if (early) {
                ++fixesAhead;
                EXPECT_TRUE(beforeB) << ahead << " m ahead, at " << along << " m: still on the way to b";
            } else if (along > 155) {
                ++fixesPast;
                EXPECT_FALSE(beforeB) << ahead << " m ahead, at " << along << " m: past b";
            }
        }
        EXPECT_EQ(fixesAhead > 0, ahead > 0) << ahead;
        EXPECT_GE(fixesPast, 5) << ahead;
    }
}

TEST(MatcherResume, AfterAGapTheGraphIsKeptOnlyWhereItStillHoldsTheVehicle) {
    // Two streets running east, 200 m apart and not joined: after a gap the
    // fixes come back either further along the street driven (the graph
    // carries on) or on the other street, where the old candidates fit by
    // their heading alone (they must not hold the match).
    test::TFixtureMapData map(R"(
a               b

c               d
)", "ab residential name=North Street\ncd residential name=South Street\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    struct TCase {
        char iStreet;
        int32_t iKept;
        const char* iName;
    } const cases[] = {{'a', 1, "North Street"}, {'c', 0, "South Street"}};
    for (const TCase& c : cases) {
        test::ScopedVirtualClock clock;
        CMapMatcher matcher(&map.Data());
        ASSERT_EQ(matcher.Init(1), 0);
        const TPoint a = PointOf(map, 'a');
        for (int32_t i = 0; i < 6; ++i) {
            TPoint p = Offset(a, 100 + i * 11, 0);
            matcher.Update(p, 1, 90, 40, 0, 0);
        }
        ASSERT_TRUE(matcher.IsMatched());
        // 40 s later, 440 m further east.
        const TPoint back = Offset(PointOf(map, c.iStreet), 600, 0);
        EXPECT_EQ(matcher.Resume(back, 90, 40), c.iKept) << c.iName;
        std::string name;
        for (int32_t i = 0; i < 2; ++i) {
            TPoint p = Offset(back, i * 11, 0);
            matcher.Update(p, 1, 90, 40, 0, 0);
            TLocation location;
            name = matcher.GetMatchedLocation(location) == 0 ? tracktest::Utf8(location.iName) : std::string();
        }
        EXPECT_EQ(name, c.iName);
    }
}

// ---- the sensor step's turn detector

// GPS fixes a second apart east along the street from 100 m past aStart,
// then the fixes carry sensor data.
void SensorTakesOverEastOf(CMapMatcher& aMatcher, const TPoint& aStart) {
    for (int32_t i = 0; i < 6; ++i) {
        TPoint p = Offset(aStart, 100 + i * 11, 0);
        aMatcher.Update(p, 1, 90, 40, 0, 0);
    }
    aMatcher.SetFixFlags(0, 0, 1, 1);
}

// A matcher on a drawn map whose sensor takes over on the street east of a.
struct TSensorRig {
    TSensorRig(const char* aGrid, const char* aWays) : iMap(aGrid, aWays) {}
    // True when the sensor's anchor was taken.
    bool Start() {
        if (!iMap.IsOpen() || iMatcher.Init(0) != 0) return false;
        SensorTakesOverEastOf(iMatcher, PointOf(iMap, 'a'));
        return iMatcher.AnchorSensorMatch() == 1;
    }
    int32_t MetresTo(char aPoint) { return MapDistance(iMatcher.Position(), PointOf(iMap, aPoint)); }
    // Sensor steps east, 11 m a second, until aMetres are driven.
    void DriveEast(int32_t aMetres) {
        for (int32_t driven = 0; driven < aMetres; driven += 11) iMatcher.SensorStep(9000, 40, 1100, 1000);
    }

    test::TFixtureMapData iMap;
    test::ScopedVirtualClock iClock;
    CMapMatcher iMatcher{&iMap.Data()};
};

const char* const KCornerGrid = R"(
a         b         d
          |
          |
          c
)";

TEST(MatcherSensorStep, ATurnMovesTheAnchorToTheRoadTaken) {
    TSensorRig rig(KCornerGrid, "abc residential name=Corner Street\nbd residential name=Straight On\n");
    ASSERT_TRUE(rig.Start()) << rig.iMap.Error();
    test::TFixtureMapData& map = rig.iMap;
    CMapMatcher& matcher = rig.iMatcher;
    // 11 m a second east to b, then south.
    rig.DriveEast(rig.MetresTo('b'));
    // A right turn measured by the gyro: the road south is taken, not the one on east.
    for (int32_t h : {12000, 15000, 18000, 18000, 18000, 18000, 18000, 18000}) matcher.SensorStep(h, 40, 1100, 1000);
    TLineRec line;
    ASSERT_EQ(matcher.GetMatchedLine(&line), 0);
    EXPECT_TRUE((line.iFrom == map.NodeId('b') && line.iTo == map.NodeId('c')) ||
                (line.iFrom == map.NodeId('c') && line.iTo == map.NodeId('b')));
}

TEST(MatcherSensorStep, StandingEndsATurnAndReportsItOnlyWhenItWasLarge) {
    // Headings a second apart while moving 11 m each, then three standing
    // samples: the turn is measured from the mean of the last three
    // headings against the heading before it began.
    struct TCase {
        std::vector<int32_t> iHeadings;
        int32_t iReported, iAngle;
    } const cases[] = {
        {{90, 90, 90, 100, 110, 120}, 0, 0},        // 20 degrees when it stops
        {{90, 90, 90, 100, 110, 120, 130}, 1, 30},  // 30 degrees: reported
        {{90, 90, 90, 80, 70, 60, 50}, 1, 330},     // to the left
    };
    for (const TCase& c : cases) {
        CMapMatcher matcher(nullptr);
        ASSERT_EQ(matcher.Init(0), 0);
        Access::ArmTurns(matcher);
        for (int32_t h : c.iHeadings) Access::Feed(matcher, h, 1100);
        ASSERT_EQ(Access::Turning(matcher), 1) << c.iHeadings.size();
        for (int32_t i = 0; i < 3; ++i) Access::Feed(matcher, c.iHeadings.back(), 0);
        EXPECT_EQ(Access::Turning(matcher), 0);
        EXPECT_EQ(Access::TurnDetected(matcher), c.iReported) << c.iHeadings.size();
        if (c.iReported) EXPECT_EQ(Access::TurnAngle(matcher), c.iAngle);
    }
}

TEST(MatcherSensorStep, AnImplausibleStepCountsAsTheLastOnePlusThreeMetres) {
    TSensorRig rig(KCornerGrid, "abc residential name=Corner Street\nbd residential name=Straight On\n");
    ASSERT_TRUE(rig.Start()) << rig.iMap.Error();
    CMapMatcher& matcher = rig.iMatcher;
    struct TCase {
        int32_t iDistanceCm, iIntervalMs;
        int32_t iSinceAnchorGain, iOdometerGain;
    } const cases[] = {
        {1100, 1000, 1100, 1100},
        {7000, 1000, 7000, 7000},  // 70 m/s: still plausible
        {7001, 1000, 7300, 7000},  // the last plausible step and 3 m
        {900, 100, 7300, 7000},    // 9 cm a millisecond
        {600, 0, 600, 600},        // no interval: taken as 1000 ms
    };
    for (const TCase& c : cases) {
        const int32_t since = Access::SinceAnchorCm(matcher), odometer = Access::OdometerCm(matcher);
        matcher.SensorStep(9000, 40, c.iDistanceCm, c.iIntervalMs);
        EXPECT_EQ(Access::SinceAnchorCm(matcher) - since, c.iSinceAnchorGain) << c.iDistanceCm;
        EXPECT_EQ(Access::OdometerCm(matcher) - odometer, c.iOdometerGain) << c.iDistanceCm;
        EXPECT_EQ(matcher.Odometer(), Access::OdometerCm(matcher) / 100);
    }
}

TEST(MatcherSensorStep, DrivingOnPastAJunctionTakesTheOnlyStraightWayOrWatchesForTheTurn) {
    // Straight on at b (d), beside a right angle (c): d is the way on. Two
    // ways within 25 degrees (d, and e 11 degrees off it) cannot be told at
    // once: a turn is expected and watched for, and when none comes over
    // the watch the way whose bends fit the heading kept (straight on, d)
    // is taken.
    struct TCase {
        const char* iGrid;
        const char* iWays;
        int32_t iHeldPastB;  // metres past b still on a-b with a turn expected (0: none)
    } const cases[] = {
        {KCornerGrid, "abc residential name=Corner Street\nbd residential name=Straight On\n", 0},
        {R"(
a         b         d

                    e
)", "ab residential name=Main Street\nbd residential name=Straight On\nbe residential name=Fork Road\n", 300},
    };
    for (const TCase& c : cases) {
        TSensorRig rig(c.iGrid, c.iWays);
        ASSERT_TRUE(rig.Start()) << rig.iMap.Error();
        test::TFixtureMapData& map = rig.iMap;
        CMapMatcher& matcher = rig.iMatcher;
        auto anchorLine = [&]() -> const TMatchLine* {
            const TMatchSegment* cur = matcher.Current();
            const int32_t line = cur ? matcher.FindLine(cur->iRoad) : -1;
            return line >= 0 ? &matcher.Lines()[size_t(line)] : nullptr;
        };
        // Heading east, 11 m a second. The way on is taken once the anchor
        // line should have ended: its length and 82.5 m (7.5 s at 11 m/s)
        // past where the anchor was taken.
        const int32_t toB = rig.MetresTo('b');
        int32_t driven = 0;
        if (c.iHeldPastB) {
            for (; driven < toB + c.iHeldPastB; driven += 11) matcher.SensorStep(9000, 40, 1100, 1000);
            ASSERT_NE(anchorLine(), nullptr);
            EXPECT_EQ(int32_t(anchorLine()->iToNode), map.NodeId('b')) << "held before the fork";
            EXPECT_EQ(Access::TurnExpected(matcher), 1);
        }
        for (; driven < toB + 1500; driven += 11) matcher.SensorStep(9000, 40, 1100, 1000);
        const TMatchLine* l = anchorLine();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(RoadNode(l->iRoad), map.NodeId('b')) << c.iHeldPastB;
        EXPECT_EQ(int32_t(l->iToNode), map.NodeId('d')) << c.iHeldPastB;
        EXPECT_EQ(Access::TurnExpected(matcher), 0);
    }
}

TEST(MatcherSensorStep, AfterATurnTheOdometerLiesFourFifthsOfTheTurnIntoTheRoadTaken) {
    TSensorRig rig(KCornerGrid, "abc residential name=Corner Street\nbd residential name=Straight On\n");
    ASSERT_TRUE(rig.Start()) << rig.iMap.Error();
    test::TFixtureMapData& map = rig.iMap;
    CMapMatcher& matcher = rig.iMatcher;
    rig.DriveEast(rig.MetresTo('b') - 11);
    // A right turn of 90 degrees over 50 m, ended at b.
    Access::SetMeasuredTurn(matcher, 90, 5000);
    ASSERT_EQ(Access::ChooseAfterTurn(matcher), 1);
    const TMatchSegment* cur = matcher.Current();
    ASSERT_NE(cur, nullptr);
    const int32_t line = matcher.FindLine(cur->iRoad);
    ASSERT_GE(line, 0);
    EXPECT_EQ(int32_t(matcher.Lines()[size_t(line)].iToNode), map.NodeId('c')) << "the road south";
    EXPECT_EQ(matcher.Odometer() - cur->iStartDistance, std::min(40, cur->iLength - 1));
    EXPECT_NEAR(MapDistance(cur->iStart, cur->iMatched), std::min(40, cur->iLength - 1), 1);
}

TEST(MatcherSensorStep, AfterATurnTheRoadBeforeAForkWinsOverEitherBranch) {
    // A left turn at x onto the road north to c, where it forks 18 degrees
    // apart (e straight on, f to the left). The turn fits x-c and both
    // branches alike; the odometer already lies 30 m past c. Neither branch
    // can be told from the other, so the road before the fork is taken (c's
    // lines come first in the graph's tables: a tie is not what decides).
    TSensorRig rig(R"(
        f e





          c

a         x
)", "ce residential name=North Road\ncf residential name=Fork Road\nxc residential name=North Road\n"
    "ax residential name=Main Street\n");
    ASSERT_TRUE(rig.Start()) << rig.iMap.Error();
    test::TFixtureMapData& map = rig.iMap;
    CMapMatcher& matcher = rig.iMatcher;
    rig.DriveEast(rig.MetresTo('x') - 11);
    // The lines north of x are in the graph, c's branches too.
    ASSERT_LT(map.NodeId('c'), map.NodeId('x'));
    const int32_t bc = matcher.FindLineBetween(map.NodeId('x'), map.NodeId('c'));
    ASSERT_GE(bc, 0);
    ASSERT_GE(matcher.FindLineBetween(map.NodeId('c'), map.NodeId('e')), 0);
    ASSERT_GE(matcher.FindLineBetween(map.NodeId('c'), map.NodeId('f')), 0);
    Access::SetMeasuredTurn(matcher, 270, 3000);
    Access::SetOdometer(matcher, matcher.Lines()[size_t(bc)].iEndDistance + 30);
    ASSERT_EQ(Access::ChooseAfterTurn(matcher), 1);
    const TMatchSegment* cur = matcher.Current();
    ASSERT_NE(cur, nullptr);
    EXPECT_EQ(RoadNode(cur->iRoad), map.NodeId('x'));
    EXPECT_EQ(int32_t(matcher.Lines()[size_t(matcher.FindLine(cur->iRoad))].iToNode), map.NodeId('c'));
}

TEST(MatcherSensorStep, AHeadingAcrossNorthIsNoTurn) {
    test::TFixtureMapData map(R"(
a

b
)", "ab residential name=North Road\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    test::ScopedVirtualClock clock;
    CMapMatcher matcher(&map.Data());
    ASSERT_EQ(matcher.Init(0), 0);
    const TPoint b = PointOf(map, 'b');
    for (int32_t i = 0; i < 5; ++i) {
        TPoint p = Offset(b, 0, 20 + i * 11);
        matcher.Update(p, 1, 0, 40, 0, 0);
    }
    matcher.SetFixFlags(0, 0, 1, 1);
    ASSERT_EQ(matcher.AnchorSensorMatch(), 1);
    const TRoadID road = matcher.Current()->iRoad;
    for (int32_t h : {35900, 200, 500, 35800, 100, 35950, 300}) matcher.SensorStep(h, 40, 1100, 1000);
    EXPECT_EQ(matcher.Current()->iRoad, road) << "still on the same road, going north";
    EXPECT_FALSE(matcher.IsFreeMode());
}

}  // namespace

}  // namespace matcher_test
