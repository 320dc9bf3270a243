/*
 * Pins down, with costs worked out by hand, how the search prices a line, which time of day it
 * asks a speed for, how it weights the estimate of the remaining way and how it translates the
 * map's line flags. A stub map hands the calculator just what the test's own line record holds, so
 * each expected cost follows from the record, the settings and the search mode. Settings and mode
 * are put in place before a line is priced. The heuristic and flag tests need no map.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DataCore/Database/records/LineSpeeds.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "routing/search/LineFlags.h"
#include "routing/search/TravelTime.h"

namespace {

// The cost tests store flags as the map does, since GetLineFlags returns them untranslated. Toll
// and unpaved swap bits on the way to the search, so a row built with the search's toll bit would
// be priced as unpaved. Car-pool and one-way bits are the same on both sides, which is why those
// rows can use the search's names.
constexpr uint32_t KMapToll = 0x04;  // the map's toll bit

// A map that knows nothing but the line records it is handed: the line's
// flag word as stored and its first speed byte as the map's speed.
class TLineOnlyMap : public MRoadGraph {
public:
    bool IsOpen() const override { return true; }
    uint32_t NodeCount() const override { return 0; }
    int32_t MaxNodeLevel() const override { return -1; }
    int32_t MapKind() const override { return 1; }
    int32_t IsEuropeMap() const override { return 1; }
    int32_t IsNorthAmericanMap() const override { return 0; }
    int32_t IsTaiwanMap() const override { return 0; }
    int32_t MapVersion() const override { return 780; }
    TRect MapBounds() const override { return TRect(); }
    int32_t IsLeftHandTraffic(const TPoint&) const override { return 0; }
    TNodeRec* ReadNode(int32_t, TNodeRec*) override { return nullptr; }
    int32_t ReadNodeLines(const TNodeRec&, uint32_t, TLineRec*, int32_t) override { return 0; }
    int32_t FindLineIndexAtNode(int32_t, int32_t) override { return -1; }
    int32_t GetRoadEndNode(const TRoadID*) override { return -1; }
    uint32_t GetLineFlags(TLineRec& aLine) override { return aLine.iFlags; }
    void ReleaseLineBuffers(TLineRec&) override {}
    int32_t AlongLineDistance(const TPoint&, int32_t, int32_t, int32_t) override { return -1; }
    // Ignores settings and time when choosing the speed, but keeps the time so that a test can
    // check what the calculator passed.
    uint8_t GetLineSpeed(TLineRec& aLine, const MRouteSpeedSettings*, int32_t, int32_t aTime) override {
        lastTime = aTime;
        return aLine.iSpeed[0];
    }
    // Marks the record before returning, so the caller learns from the same line whether the speed
    // is its own or its class's. Going through GetLineSpeed keeps lastTime up to date on this path
    // too.
    uint8_t GetLineBaseSpeed(TLineRec& aLine, int32_t aTime) override {
        aLine.iSpeedFromProfile = ownSpeeds;
        return GetLineSpeed(aLine, nullptr, 0, aTime);
    }
    int32_t GetLineTravelTime(int32_t, const MRouteSpeedSettings*, TLineRec&) override { return 0; }
    CLineSpeedSettings& LineSpeedSettings() override { return speeds; }
    CAreaResolver* NewAreaResolver() override { return nullptr; }
    int32_t BeginAreaScan(const TRect&, int32_t, int32_t, CAreaResolver&) override { return 0; }
    int32_t BeginNodeScan(const TRect&, int32_t, int32_t, CAreaResolver&) override { return 0; }
    TNodeRec* NextNodeInArea(CAreaResolver&) override { return nullptr; }
    TLineRec* NextLineInArea(int32_t*, CAreaResolver&, int32_t) override { return nullptr; }
    CMemBlockPool* BlockPool() const override { return nullptr; }
    void ShrinkCaches() override {}
    int32_t IsConnectorLine(const TLineRec&) override { return 0; }
    int32_t lastTime = 0;
    uint32_t ownSpeeds = 0;  // the speed byte is the line's own, not its class's
    CLineSpeedSettings speeds;
};

// The end nodes are fixed, as the stub map has no nodes to look up. The length is in metres and 16
// bits wide, so 65,535 is the longest line a case can have.
TLineRec Line(uint16_t aLength, uint8_t aSpeed, uint8_t aClass, uint32_t aFlags) {
    TLineRec l;
    l.iFrom = 1;
    l.iTo = 2;
    l.iLength = aLength;
    l.iSpeed[0] = aSpeed;
    l.iClass = aClass;
    l.iFlags = aFlags;
    return l;
}

TEST(TravelTime, LineCostsByModeAndAttributes) {
    struct TCase {
        const char* iWhat;
        int32_t iRouteType, iToll, iCarPool, iUnpaved, iShortest, iForward;
        TLineRec iLine;
        uint32_t iCost;
    };
    const std::vector<TCase> cases = {
        // 1 km at 100 km/h: 36 s plus 3.75 s of extra time per km.
        {"plain", 0, 0, 0, 0, 0, 0, Line(1000, 100, 0x01, 0), 3600 + 375},
        {"toll avoided: 1 km/h", 0, 1, 0, 0, 0, 0, Line(1000, 100, 0x01, KMapToll), 360000 + 375},
        {"toll allowed", 0, 0, 0, 0, 0, 0, Line(1000, 100, 0x01, KMapToll), 3600 + 375},
        {"car-pool barred: 3 km/h", 0, 0, 2, 0, 0, 0, Line(300, 100, 0x01, KSearchLineCarPool), 36000 + 112},
        {"car-pool favoured: x1.1", 0, 0, 3, 0, 0, 0, Line(1000, 100, 0x01, KSearchLineCarPool), 3272 + 375},
        // Backward search: 0x08 closes the line against the search.
        {"against a one-way", 0, 0, 0, 0, 0, 0, Line(100, 100, 0x01, KSearchLineNoBackward), 7200 + 37},
        {"with a one-way", 0, 0, 0, 0, 0, 0, Line(100, 100, 0x01, KSearchLineNoForward), 360 + 37},
        {"against, forward", 0, 0, 0, 0, 0, 1, Line(100, 100, 0x01, KSearchLineNoForward), 7200 + 37},
        {"closed ferry keeps its speed", 0, 0, 0, 0, 0, 0, Line(100, 20, 0x09, KSearchLineNoBackward), 1800 + 37},
        {"unpaved avoided: a quarter", 0, 0, 0, 1, 0, 0, Line(100, 40, 0x02, KLineUnpaved), 3600 + 37},
        {"never below 5 km/h", 0, 0, 0, 1, 0, 0, Line(100, 8, 0x02, KLineUnpaved), 7200 + 37},
        {"slow vehicle on class 0: half", 2, 0, 0, 0, 0, 0, Line(1000, 100, 0x00, 0), 7200 + 375},
        {"fixed speed of type 5", 5, 0, 0, 0, 0, 0, Line(800, 130, 0x00, 0), 3600 + 300},
        {"shortest", 1, 0, 0, 0, 1, 0, Line(100, 100, 0x01, 0), 100},
        {"shortest toll x10", 1, 1, 0, 0, 1, 0, Line(100, 100, 0x01, KMapToll), 1000},
        {"shortest car-pool x5", 1, 0, 2, 0, 1, 0, Line(100, 100, 0x01, KSearchLineCarPool), 500},
        {"shortest one-way x2", 1, 0, 0, 0, 1, 0, Line(100, 100, 0x01, KSearchLineNoBackward), 200},
        {"shortest car-pool lane 95%", 1, 0, 3, 0, 1, 0, Line(100, 100, 0x01, KSearchLineCarPool), 95},
    };
    for (const TCase& c : cases) {
        // Map, settings and calculator are new for each row, so no row depends on the one before
        // it.
        TLineOnlyMap map;
        TRouteSearchSettings settings;
        settings.iRouteType = c.iRouteType;
        settings.iAvoidToll = c.iToll;
        settings.iCarPool = c.iCarPool;
        settings.iAvoidUnpaved = c.iUnpaved;
        settings.iProfileMaxSpeed = 130;
        CTravelTimeCalculator calc(map, settings);
        TSearchMode mode;
        mode.iShortest = c.iShortest;
        mode.iForward = c.iForward;
        // Derived from the route type, so it has to come after iRouteType is set; the row with
        // type 2 relies on it to halve 100 km/h to 50.
        mode.iSlowVehicle = settings.IsLowSpeedProfile();
        calc.SetMode(mode);
        // The row is const, while pricing takes a record that the map may write to, so a copy is
        // handed over.
        TLineRec line = c.iLine;
        EXPECT_EQ(calc.LineCost(line, 0), c.iCost) << c.iWhat;
    }
}

TEST(TravelTime, TruckEnergyExtraAndTimeOfDay) {
    TLineOnlyMap map;
    TRouteSearchSettings settings;
    settings.iProfileMaxSpeed = 130;
    CTravelTimeCalculator calc(map, settings);
    TSearchMode mode;
    mode.iTruckEnergy = 1;
    mode.iTimeDependent = 1;
    calc.SetMode(mode);
    // The second term is the extra time per km, which grows as the line gets slower: 375 at 90
    // km/h, twice that at 60, three times at 40 and four times at 20.
    const struct {
        uint8_t iSpeed;
        uint32_t iCost;
    } speeds[] = {{20, 18000 + 1500}, {40, 9000 + 1125}, {60, 6000 + 750}, {90, 4000 + 375}};
    for (const auto& s : speeds) {
        TLineRec line = Line(1000, s.iSpeed, 0x01, 0);
        EXPECT_EQ(calc.LineCost(line, 0), s.iCost) << int(s.iSpeed);
    }
    // The mode is already time dependent here, so -1 comes from the departure time not being set
    // yet.
    EXPECT_EQ(calc.TimeOfDay(12345), -1);
    calc.SetDepartureTime(1000);
    // The cost so far is in hundredths of a second and the time of day in whole seconds: 1000 +
    // 12399 / 100 gives 1123, rounded down.
    EXPECT_EQ(calc.TimeOfDay(12399), 1123);
    TLineRec line = Line(10, 50, 0x01, 0);
    calc.LineSpeed(line, 500);
    EXPECT_EQ(map.lastTime, 1005);
    // Near the goal the line is priced at the average reduced speed.
    calc.SetAverageReducedSpeed(36);
    // With the truck extra off, 10 m at 36 km/h takes 1 s, or 100, plus 3.75 cut to 3. The line's
    // own 50 km/h would have given 72 + 3.
    mode.iTruckEnergy = 0;
    calc.SetMode(mode);
    EXPECT_EQ(calc.LineCost(line, 0, true), 100u + 3u);
    // A truck drives a line's own speed at its speed factor (90 percent);
    // a class speed stays as it is, below the truck's top speed of 117.
    settings.iTruckMode = 1;
    TLineRec fast = Line(1000, 100, 0x01, 0);
    EXPECT_EQ(calc.LineSpeed(fast, 0), 100);
    // Only the origin of the speed changes; the record still says 100.
    map.ownSpeeds = 1;
    EXPECT_EQ(calc.LineSpeed(fast, 0), 90);
}

// The updates run on one object and build on each other, so their order matters.
TEST(TravelTime, HeuristicWeight) {
    THeuristic h;
    h.Update(100, false, 100);
    EXPECT_EQ(h.iMultiplier, 57u);  // 16 x 360 / 100
    // The multiplier counts in sixteenths, hence the shift by 4: 160 x 57 / 16 = 570, for a key of
    // 1570. With the last argument true the key is the bare cost.
    EXPECT_EQ(h.Key(1000, 160, false), 1000u + ((160u * 57u) >> 4));
    EXPECT_EQ(h.Key(1000, 160, true), 1000u);
    EXPECT_EQ(h.iPruning, 100);
    h.Update(81, false, 100);
    EXPECT_EQ(h.iBase, 35);  // the largest inflation: 35/16
    EXPECT_EQ(h.iPruning, 5);
    h.Update(101, false, 10);  // above 100 changes nothing
    EXPECT_EQ(h.iBase, 35);
    h.Update(81, true, 100);
    EXPECT_EQ(h.iShift, 7);
    EXPECT_EQ(h.iMultiplier, 147u);
    EXPECT_EQ(h.iPruning, 5);
}


// The map's line bits as the search reads them: toll and unpaved change
// places, the access-only mark moves to the search's bit, a closed road is
// closed both ways, the rest keep their bits.
TEST(SearchLineFlags, MapBitsBecomeSearchBits) {
    // The whole result word is compared, so a stray extra bit fails a row just as a missing one
    // does.
    struct TCase {
        uint32_t iMap, iSearch;
    };
    const TCase cases[] = {
        {0, 0},
        {KMapToll, KSearchLineToll},
        {KLineUnpaved, KSearchLineUnpaved},
        {KLineAccessOnly, KSearchLineAccessOnly},
        {KLineClosedOld, KSearchLineNoBackward | KSearchLineNoForward},
        {KLineNoTowardsFrom, KSearchLineNoBackward},
        {KLineNoAwayFrom, KSearchLineNoForward},
        {0x200 | 0x400 | KLineSecondColumn, KSearchLineJunctionLink | KSearchLineCarPool | KSearchLineReducedSpeed},
        {KLineHasTurnCodes | KLineHasShape | KLineHasRestrictions | KLineNamesComplete, 0},
        {KMapToll | KLineUnpaved | KLineNoAwayFrom, KSearchLineToll | KSearchLineUnpaved | KSearchLineNoForward},
    };
    for (const TCase& c : cases) EXPECT_EQ(SearchLineFlags(c.iMap), c.iSearch) << std::hex << c.iMap;
    // No other map bit reads as access-only.
    EXPECT_EQ(SearchLineFlags(~KLineAccessOnly) & KSearchLineAccessOnly, 0u);
}

}  // namespace
