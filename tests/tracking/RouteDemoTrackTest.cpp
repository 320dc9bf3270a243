// The route demonstration's compact track: the capacity, the clamped
// differences caught up by later points, and the order in which the points
// read back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tracking/DemoTrack.h"
#include "tracking/RouteDemoTrack.h"

namespace {

struct TRead {
    int32_t iResult, iX, iY, iStep, iHeading, iIndex;
};

TRead Next(CRouteDemoTrack& aTrack) {
    TRead r{};
    r.iResult = aTrack.Next(r.iX, r.iY, r.iStep, r.iHeading, r.iIndex);
    return r;
}

TEST(RouteDemoTrack, CapacityJumpsAndReadOrder) {
    auto track = std::make_unique<CRouteDemoTrack>();
    // Empty: the end at once.
    EXPECT_EQ(Next(*track).iResult, -1);

    // 5,000 appends keep the first 4,096.
    for (int32_t i = 0; i < 5000; ++i) track->Append(743000 + i, 4374000, 10, 9000);
    EXPECT_EQ(track->Count(), 4096);
    EXPECT_EQ(track->Running().iX, 743000 + 4095);

    // A jump of 300 units is stored as +126; the running x trails by 174
    // until the next points catch up.
    track->Reset();
    track->Append(743000, 4374000, 10, 0);
    track->Append(743300, 4374000, 10, 9000);
    EXPECT_EQ(track->Running().iX, 743126);
    track->Append(743300, 4374000, 10, 9000);
    EXPECT_EQ(track->Running().iX, 743252);
    track->Append(743300, 4374000, 10, 9000);
    EXPECT_EQ(track->Running().iX, 743300);

    // Three points: p0 with index 0, p0 with index 1, p1 with index 2, then the end.
    track->Reset();
    track->Append(743000, 4374000, 12, 100);
    track->Append(743010, 4374020, 14, 200);
    track->Append(743020, 4374050, 9, 300);
    const TRead expected[] = {{0, 743000, 4374000, 12, 100, 0},
                              {0, 743000, 4374000, 12, 100, 1},
                              {0, 743010, 4374020, 14, 200, 2},
                              {-1, 743020, 4374050, 9, 300, 3}};
    for (const TRead& e : expected) {
        const TRead r = Next(*track);
        EXPECT_EQ(r.iResult, e.iResult) << e.iIndex;
        EXPECT_EQ(r.iX, e.iX) << e.iIndex;
        EXPECT_EQ(r.iY, e.iY) << e.iIndex;
        EXPECT_EQ(r.iStep, e.iStep) << e.iIndex;
        EXPECT_EQ(r.iHeading, e.iHeading) << e.iIndex;
        EXPECT_EQ(r.iIndex, e.iIndex);
    }
    // Rewind starts over from the first point.
    track->Rewind();
    EXPECT_EQ(Next(*track).iIndex, 0);
    EXPECT_EQ(Next(*track).iIndex, 1);
}

// The demonstration plays the compact track: the player gets every point
// once, in order, numbered from 0, as the track holds it (a jump caught up
// over the points after it); a rewind plays it again; the speed of the
// point played last is the step stored with it.
TEST(RouteDemoTrack, TheDemonstrationPlaysEachPointOnce) {
    struct TCase {
        std::vector<TDemoSample> iSamples;
        std::vector<TDemoSample> iPlayed;
    };
    const TCase cases[] = {
        {{}, {}},
        {{{743000, 4374000, 0, 100}}, {{743000, 4374000, 0, 100}}},
        {{{743000, 4374000, 5, 100}, {743010, 4374020, 6, 200}, {743020, 4374050, 7, 300}},
         {{743000, 4374000, 5, 100}, {743010, 4374020, 6, 200}, {743020, 4374050, 7, 300}}},
        // 300 units east at once: stored as +126, then caught up.
        {{{743000, 4374000, 10, 9000}, {743300, 4374000, 10, 9000}, {743300, 4374000, 10, 9000},
          {743300, 4374000, 10, 9000}},
         {{743000, 4374000, 10, 9000}, {743126, 4374000, 10, 9000}, {743252, 4374000, 10, 9000},
          {743300, 4374000, 10, 9000}}},
    };
    auto track = std::make_unique<CDemoTrack>();
    for (const TCase& c : cases) {
        track->Clear();
        for (const TDemoSample& sample : c.iSamples) ASSERT_EQ(track->Append(sample), 0);
        ASSERT_EQ(track->Count(), int32_t(c.iSamples.size()));
        for (int32_t pass = 0; pass < 2; ++pass) {
            track->Rewind();
            TTrackPoint point{};
            int32_t played = 0;
            while (track->NextPoint(point)) {
                ASSERT_LT(played, int32_t(c.iPlayed.size()));
                const TDemoSample& e = c.iPlayed[size_t(played)];
                EXPECT_EQ(point.iNumber, played);
                EXPECT_EQ(point.iLongitude, e.iX) << played;
                EXPECT_EQ(point.iLatitude, e.iY) << played;
                EXPECT_EQ(point.iSpeed, e.iSpeed) << played;
                EXPECT_EQ(point.iHeading, e.iHeading) << played;
                EXPECT_EQ(track->SpeedAt(played), e.iSpeed);
                EXPECT_EQ(track->At(played).iX, e.iX);
                ++played;
            }
            EXPECT_EQ(played, int32_t(c.iPlayed.size()));
        }
    }
    // Full at 4096 points: the next one is refused.
    track->Clear();
    for (int32_t i = 0; i < CDemoTrack::KCapacity; ++i) ASSERT_EQ(track->Append({743000 + i % 50, 4374000, 1, 0}), 0);
    EXPECT_EQ(track->Append({743000, 4374000, 1, 0}), -1);
    EXPECT_EQ(track->Count(), 4096);
}

}  // namespace
