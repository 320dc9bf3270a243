#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/text/Tdes.h"
#include "render/renderer/MapLabels.h"

namespace {

TEST(MapLabels, PriorityAndStraightness) {
    EXPECT_EQ(LabelPriority(KLabelRoadNumber, 2, 1), 3 | 4 | (6 << 3));
    EXPECT_EQ(LabelPriority(KLabelMinorNoNumber, 0, 0), 62);  // the ramp label's byte
    EXPECT_EQ(LabelPriority(KLabelNoNumber, 4, 0), 1 | (7 << 3));
    EXPECT_EQ(LabelPriority(KLabelStreetName, 6, 9), 0);
    const struct {
        int32_t iSquared;
        bool iDriving;
        int32_t iTolerance;
    } cases[] = {{0, false, 10}, {348, false, 8}, {5476, false, 3}, {5624, false, 2}, {5625, false, 2}, {100, true, 2}};
    for (const auto& c : cases) EXPECT_EQ(StraightnessTolerance(c.iSquared, c.iDriving), c.iTolerance) << c.iSquared;
    EXPECT_DOUBLE_EQ(ScreenHeading({0, 0}, {0, 10}), 0);
    EXPECT_DOUBLE_EQ(ScreenHeading({0, 0}, {10, 0}), 90);
    EXPECT_DOUBLE_EQ(ScreenHeading({0, 0}, {-10, 0}), 270);
}

TEST(MapLabels, RunsJoinWithinTheToleranceOfTheirLength) {
    // Two pieces about 3 degrees apart (a drop of 1 pixel over 20) join
    // while the joined chord is at most 75 pixels long (tolerance 3) and
    // stay apart beyond (tolerance 2); a sharper bend never joins.
    const struct {
        TPoint iA, iB, iC;
        int32_t iRuns;
    } cases[] = {
        {{0, 0}, {50, 0}, {70, 1}, 1},
        {{0, 0}, {54, 0}, {74, 1}, 1},
        {{0, 0}, {56, 0}, {76, 1}, 2},
        {{0, 0}, {40, 0}, {70, 2}, 2},
        {{0, 0}, {60, 0}, {120, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iC.x << "," << c.iC.y);
        for (bool reversed : {false, true}) {
            CMapLabelTables tables;
            tables.Reset(20);
            // Runs arrive in either order and either direction.
            if (reversed) {
                tables.AddLabelRun(7, 40, c.iC, c.iB);
                tables.AddLabelRun(7, 48, c.iB, c.iA);
            } else {
                tables.AddLabelRun(7, 40, c.iA, c.iB);
                tables.AddLabelRun(7, 48, c.iB, c.iC);
            }
            ASSERT_EQ(tables.Runs().Count(), c.iRuns);
            if (c.iRuns == 1) {
                EXPECT_EQ(tables.Runs()[0].iStart.x, c.iA.x);
                EXPECT_EQ(tables.Runs()[0].iEnd.x, c.iC.x);
                EXPECT_EQ(tables.Runs()[0].iPriority, 48);
            }
        }
    }
    // A run bridging two others absorbs both into one; another name never joins.
    CMapLabelTables tables;
    tables.Reset(20);
    tables.AddLabelRun(7, 40, {0, 0}, {20, 0});
    tables.AddLabelRun(7, 40, {40, 0}, {60, 0});
    tables.AddLabelRun(8, 40, {60, 0}, {80, 0});
    tables.AddLabelRun(7, 40, {20, 0}, {40, 0});
    ASSERT_EQ(tables.Runs().Count(), 2);
    EXPECT_EQ(tables.Runs()[0].iName, 7);
    EXPECT_EQ(tables.Runs()[0].iEnd.x, 60);
}

TEST(MapLabels, FullSlotsEvictTheLowestName) {
    CMapLabelTables tables;
    tables.Reset(2);
    EXPECT_EQ(tables.Decide(10, 20), -1);
    tables.RecordPlacedName({10, 20}, -1);
    tables.AddLabelRun(10, 20, {0, 0}, {50, 0});
    EXPECT_EQ(tables.Decide(11, 30), -1);
    tables.RecordPlacedName({11, 30}, -1);
    EXPECT_EQ(tables.Decide(10, 20), 1);  // has runs
    EXPECT_EQ(tables.Decide(11, 30), 1);  // placed with that priority
    EXPECT_EQ(tables.Decide(12, 20), 0);  // no better than the lowest
    ASSERT_EQ(tables.Decide(12, 25), -2);
    tables.RecordPlacedName({12, 25}, -2);
    EXPECT_FALSE(tables.HasRuns(10));  // the evicted name's runs go with it
    ASSERT_EQ(tables.PlacedCount(), 2);
    EXPECT_EQ(tables.Placed(0).iName, 11);
    EXPECT_EQ(tables.Placed(1).iName, 12);
}

TEST(MapLabels, SelectionKeepsTheLongestRunOfEachName) {
    CMapLabelTables tables;
    tables.Reset(20);
    tables.AddLabelRun(5, 60, {0, 0}, {10, 10});     // too short to carry a label
    tables.AddLabelRun(5, 50, {0, 100}, {40, 100});  // kept, at its own priority
    tables.AddLabelRun(5, 50, {0, 200}, {0, 230});   // shorter: dropped
    tables.AddLabelRun(6, 55, {100, 0}, {100, 30});
    tables.SelectLabels();
    ASSERT_EQ(tables.Runs().Count(), 2);
    EXPECT_EQ(tables.Runs()[0].iName, 6);
    EXPECT_EQ(tables.Runs()[1].iName, 5);
    EXPECT_EQ(tables.Runs()[1].iEnd.x, 40);
}

}  // namespace

namespace {

TEST(MapLabels, DrivingViewTakesStrictlyAndKeepsLoosely) {
    // A new candidate (state bit 0 set) needs 1,000 square pixels within
    // 25 degrees of horizontal; a kept one 500 within 35 (perspective: 15
    // and 25).
    const TRect view(0, 0, 320, 240);
    const struct {
        TPoint iA, iB;
        uint8_t iPriority;
        bool iHeld, iTilted;
        int32_t iResult;
    } cases[] = {
        {{50, 120}, {150, 120}, 60, true, false, 1},
        {{50, 120}, {137, 170}, 60, true, false, 0},  // 30 degrees off
        {{50, 120}, {137, 170}, 60, false, false, 1},
        {{50, 120}, {75, 120}, 60, true, false, 0},   // 625 square pixels
        {{50, 120}, {75, 120}, 60, false, false, 1},
        {{50, 120}, {144, 154}, 60, true, true, 0},   // 20 degrees off in perspective
        {{50, 120}, {144, 154}, 60, false, true, 1},
        {{50, 50}, {50, 150}, 60, false, false, -1},  // reads down the screen
        {{50, 50}, {50, 150}, 2, false, false, 0},    // a minor name may, but is not horizontal
        {{100, 100}, {100, 100}, 59, true, false, 1}, // a point candidate (number)
        {{100, 300}, {100, 300}, 59, false, false, -1},
        {{50, 235}, {150, 235}, 60, false, false, 0}, // in the view, not in its inner margin
        {{400, 120}, {500, 120}, 60, false, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iB.x << "," << c.iB.y << " held " << c.iHeld);
        TLabelRun run;
        run.iPriority = c.iPriority;
        run.iState = c.iHeld ? 3 : 2;
        EXPECT_EQ(TestLabelFit(run, c.iA, c.iB, view, view, c.iTilted), c.iResult);
        EXPECT_EQ(run.iState & 1, c.iResult == 1 ? 0 : 1);
        EXPECT_EQ(run.iState & 2, 2);  // the collision bit is not this test's
    }
}

}  // namespace

namespace {

TEST(MapLabels, CandidatesOnePerNameAtMost32) {
    CMapLabelTables tables;
    tables.Reset(20);
    const auto run = [](int32_t aName, uint8_t aPriority, int32_t aLength, uint8_t aState) {
        TLabelRun r;
        r.iName = aName;
        r.iPriority = aPriority;
        r.iStart = {742000, 4373000};  // world units: 1/100,000 degree
        r.iEnd = {742000 + aLength, 4373000};
        r.iState = aState;
        return r;
    };
    EXPECT_FALSE(tables.AddLabelCandidate(run(1, 40, 5, 0)));  // a few metres: no direction
    EXPECT_TRUE(tables.AddLabelCandidate(run(1, 40, 0, 0)));   // a point is fine
    EXPECT_TRUE(tables.AddLabelCandidate(run(3, 40, 200, 0)));
    EXPECT_FALSE(tables.AddLabelCandidate(run(3, 40, 300, 0)));  // not better: the first stays
    EXPECT_TRUE(tables.AddLabelCandidate(run(3, 50, 300, 0)));   // better: replaced in place
    EXPECT_TRUE(tables.AddLabelCandidate(run(2, 30, 200, 0)));
    ASSERT_EQ(tables.Candidates().Count(), 3);
    EXPECT_EQ(tables.Candidates()[1].iName, 2);  // name order
    EXPECT_EQ(tables.Candidates()[2].iPriority, 50);
    EXPECT_EQ(tables.Candidates()[2].iState, 2);
    EXPECT_EQ(tables.Candidates()[2].iRenderB, 12);
    tables.SortCandidatesForDrawing();
    EXPECT_EQ(tables.Candidates()[0].iName, 3);
    for (int32_t name = 10; name < 40; ++name) tables.AddLabelCandidate(run(name, 20, 200, 0));
    EXPECT_EQ(tables.Candidates().Count(), 32);
}

}  // namespace

namespace {

// Texts by id; road numbers are looked up with the same ids in their own table.
struct TFakeTexts : MLabelTexts {
    int32_t LabelText(int32_t aNameId, bool aRoadNumber, Tdes& aOut) override {
        ++iReads;
        const char* text = aRoadNumber ? (aNameId == 9 ? "" : "401") : aNameId == 1 ? "Exit 23 Yonge Street" : "King Street";
        aOut.CopyZ(text);
        return 0;
    }
    int32_t iReads = 0;
};

TEST(MapLabels, LineChoosesItsNameAndKind) {
    // Class, form of way, street, number, European map, region -> label, name, kind.
    const struct {
        int32_t iClass, iForm, iStreet, iNumber;
        bool iEurope;
        TLabelRegion iRegion;
        int32_t iLabel, iName, iKind;
    } cases[] = {
        {0, 0, 2, 5, true, ELabelRegionOther, 1, 5 | KRoadNumberNameBit, KLabelRoadNumber},
        {3, 3, 2, 5, true, ELabelRegionOther, 1, 2, KLabelStreetName},       // a roundabout shows its name
        {3, 1, 2, -1, true, ELabelRegionOther, 1, 2, KLabelNoNumber},
        {0, 4, 2, -1, true, ELabelRegionOther, 1, 2, KLabelMinorNoNumber},
        {2, 1, 2, 9, false, ELabelRegionOther, 1, 2, KLabelNoNumber},         // a number without text
        {2, 1, -1, -1, true, ELabelRegionOther, 0, 0, 0},
        // Canadian ramps are labelled only by their exit names.
        {2, 4, 1, -1, false, ELabelRegionCanada, 1, 1, KLabelMinorNoNumber},
        {2, 4, 2, -1, false, ELabelRegionCanada, 0, 0, 0},
        {2, 6, 1, -1, false, ELabelRegionCanada, 1, 1, KLabelStreetName},
        {2, 5, 1, -1, false, ELabelRegionCanada, 0, 0, 0},
        {2, 4, 1, -1, false, ELabelRegionTaiwan, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.iClass << " form " << c.iForm << " region " << c.iRegion);
        CMapLabelTables tables;
        tables.Reset(20);
        TFakeTexts texts;
        TLineLabelFacts facts;
        facts.iRoadClass = c.iClass;
        facts.iFormOfWay = c.iForm;
        facts.iStreetName = c.iStreet;
        facts.iRoadNumber = c.iNumber;
        TPlacedName entry;
        int32_t decision = 0;
        ASSERT_EQ(tables.DecideLineLabel(facts, c.iEurope, false, c.iRegion, texts, entry, decision), c.iLabel);
        if (!c.iLabel) continue;
        EXPECT_EQ(entry.iName, c.iName);
        EXPECT_EQ(entry.iPriority & 3, c.iKind);
        EXPECT_EQ(decision, -1);
    }
    // A number whose text proved unusable is not read again.
    CMapLabelTables tables;
    tables.Reset(20);
    TFakeTexts texts;
    TLineLabelFacts facts;
    facts.iRoadClass = 2;
    facts.iFormOfWay = 1;
    facts.iStreetName = 2;
    facts.iRoadNumber = 9;
    TPlacedName entry;
    int32_t decision = 0;
    tables.DecideLineLabel(facts, false, false, ELabelRegionOther, texts, entry, decision);
    const int32_t reads = texts.iReads;
    tables.DecideLineLabel(facts, false, false, ELabelRegionOther, texts, entry, decision);
    EXPECT_EQ(texts.iReads, reads);
    // In the driving view ramps carry no labels.
    facts.iFormOfWay = 4;
    EXPECT_EQ(tables.DecideLineLabel(facts, true, true, ELabelRegionOther, texts, entry, decision), 0);
}

TEST(MapLabels, LinesSplitIntoStraightRunsInsideTheView) {
    const TRect view(0, 0, 400, 300);
    const TPlacedName entry{4, 40};
    // A straight road crossing the view, with the part in the 15-pixel
    // margin cut off; a right-angle bend makes two runs.
    const TPoint straight[] = {{-50, 100}, {100, 100}, {200, 101}, {450, 102}};
    const TPoint bent[] = {{50, 50}, {150, 50}, {150, 150}};
    CMapLabelTables tables;
    tables.Reset(20);
    EXPECT_TRUE(tables.SplitLineIntoRuns(entry, straight, nullptr, 4, view, false));
    ASSERT_EQ(tables.Runs().Count(), 1);
    EXPECT_EQ(tables.Runs()[0].iStart.x, 15);
    EXPECT_EQ(tables.Runs()[0].iEnd.x, 385);
    tables.Reset(20);
    EXPECT_TRUE(tables.SplitLineIntoRuns(entry, bent, nullptr, 3, view, false));
    EXPECT_EQ(tables.Runs().Count(), 2);
    // Nothing inside the view: no run.
    const TPoint outside[] = {{500, 10}, {600, 20}};
    tables.Reset(20);
    EXPECT_FALSE(tables.SplitLineIntoRuns(entry, outside, nullptr, 2, view, false));
}

}  // namespace
