// The TMC location tables: "traffic.dat" and "tmccodes.dat" as the map
// compiler writes them, read back by the traffic side (pages, the entry
// conversions, the chain walk in both forms, keys from texts); the delay
// formulas' worked numbers; and the tables mapc wrote for the Monaco map
// from the project's location table, decoding an RDS-TMC incident onto the
// road the table names, plain and inverted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <set>

#include "DataCore/Database/records/Lines.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/traffic/TrafficTestSupport.h"
#include "tests/traffic/TrafficWorld.h"
#include "tools/mapc/TrafficTables.h"
#include "traffic/location/IncidentDelay.h"
#include "traffic/location/TmcMapManager.h"
#include "traffic/store/TrafficInformationManager.h"

namespace {

// A folder with both files: the table codes and the entries given.
class TTables {
public:
    TTables(const std::vector<mapc::TTmcEntry>& aEntries, bool aChainKeys,
            const std::vector<std::string>& aCodes = {"MC1", "AB2"}) {
        std::string error;
        EXPECT_TRUE(mapc::WriteTrafficDat(iRoot.Os("traffic.dat"), "Test", "drawn", aCodes, error)) << error;
        EXPECT_TRUE(mapc::WriteTmcCodes(iRoot.Os("tmccodes.dat"), aEntries, aChainKeys, error)) << error;
        EXPECT_EQ(iTables.LoadFrom(iRoot.Os() + "/", aChainKeys ? 1 : 0), 1);
    }
    CTMCMapManager& operator*() { return iTables; }
    CTMCMapManager* operator->() { return &iTables; }

private:
    test::TTempFolder iRoot;
    CTMCMapManager iTables{nullptr};
};

mapc::TTmcEntry Entry(uint32_t aKey, int32_t aPositive, int32_t aNegative, uint32_t aNextNegative = 0,
                      uint32_t aNextPositive = 0) {
    mapc::TTmcEntry e;
    e.iKey = aKey;
    e.iPositive = aPositive;
    e.iNegative = aNegative;
    e.iNextNegative = aNextNegative;
    e.iNextPositive = aNextPositive;
    return e;
}

TEST(TmcTables, LookupsAtPageBorders) {
    for (bool chainKeys : {false, true}) {
        // 600 locations, numbers 10, 12, 14, ...: three pages, the last partial.
        std::vector<mapc::TTmcEntry> entries;
        for (int32_t k = 0; k < 600; ++k) entries.push_back(Entry(uint32_t(10 + 2 * k), 1000 + k, 5000 + k));
        TTables tables(entries, chainKeys);
        EXPECT_EQ(tables->PageCount(), 3);
        EXPECT_EQ(tables->EntryWords(), chainKeys ? 5 : 3);
        const int32_t pageBytes = 256 * (chainKeys ? 20 : 12);
        struct TCase {
            int32_t iIndex;  // the entry looked up
            int32_t iPage;
        };
        for (const TCase& c : {TCase{0, 0}, TCase{255, 0}, TCase{256, 1}, TCase{511, 1}, TCase{512, 2},
                               TCase{599, 2}}) {
            const uint32_t key = uint32_t(10 + 2 * c.iIndex);
            EXPECT_EQ(tables->FindPage(key), c.iPage * pageBytes) << c.iIndex;
            TLocationCodeEntry found;
            ASSERT_EQ(tables->Lookup(key, found), 1) << c.iIndex;
            EXPECT_EQ(found.iKey, key);
            EXPECT_EQ(found.iPositive, 1000 + c.iIndex);
            EXPECT_EQ(found.iNegative, 5000 + c.iIndex);
        }
        TLocationCodeEntry none;
        EXPECT_EQ(tables->FindPage(9), -1);  // below the first key
        EXPECT_EQ(tables->Lookup(9, none), 0);
        EXPECT_EQ(tables->Lookup(11, none), 0);  // between two keys
        EXPECT_EQ(tables->FindPage(5000), 2 * pageBytes);  // above the last page's first key
        EXPECT_EQ(tables->Lookup(5000, none), 0);
    }
}

TEST(TmcTables, EntryConversions) {
    std::vector<mapc::TTmcEntry> entries = {
        Entry(1, -1, 1234),                             // the negative node stands in
        Entry(2 | KTmcChainEndPositive, -1, 77),        // ... carrying the positive end flag
        Entry(3, 55, -2),                               // no negative node
        Entry(4, -2, 66),                               // no positive node
        Entry(5 | KTmcChainEndNegative, 88, 99),        // the negative node ends a chain
        Entry(6, -1, -2),                               // neither
    };
    TTables tables(entries, false);
    struct TCase {
        uint32_t iKey;
        int32_t iPositive, iNegative;
    };
    const TCase KCases[] = {
        // The stand-in fills both; the negative node given replaces its own.
        {1, 1234 | int32_t(KTmcNodeStandIn), 1234},
        {2, 77 | int32_t(KTmcNodeChainEnd | KTmcNodeStandIn), 77},
        {3, 55, -1},
        {4, -1, 66},
        {5, 88, 99 | int32_t(KTmcNodeChainEnd)},
        {6, -1, -1},
    };
    for (const TCase& c : KCases) {
        TLocationCodeEntry found;
        ASSERT_EQ(tables->Lookup(c.iKey, found), 1) << c.iKey;
        EXPECT_EQ(found.iKey, c.iKey);
        EXPECT_EQ(found.iPositive, c.iPositive) << c.iKey;
        EXPECT_EQ(found.iNegative, c.iNegative) << c.iKey;
    }
    // Consumers keep the node id: 1234 in both directions.
    CTMCMapManager::TChainQuery query;
    query.iExtent = 0;
    query.iCount = 1;
    query.iStartLocation = 1;
    int32_t nodes[4];
    for (int8_t direction : {int8_t(1), int8_t(-1)}) {
        query.iDirection = direction;
        ASSERT_EQ(tables->WalkChain(query, 0, nodes, 4, nullptr), 1);
        EXPECT_EQ(nodes[0], 1234);
    }
}

TEST(TmcTables, ChainWalks) {
    // A chain 10 -> 11 -> 12 -> 13 (positive), each with nodes 100+n
    // (positive) and 200+n (negative); 13 ends the chain both ways; a
    // branch 20 -> 21 whose second location ends the chain at once.
    const auto chain = [](uint32_t n) {
        return Entry(n | (n == 13 ? KTmcKeyFlags : 0u), int32_t(100 + n), int32_t(200 + n), n == 10 ? 0 : n - 1,
                     n == 13 ? 0 : n + 1);
    };
    std::vector<mapc::TTmcEntry> entries = {chain(10), chain(11), chain(12), chain(13),
                                            Entry(20, 120, 220, 0, 21), Entry(21 | KTmcKeyFlags, 121, 221, 20, 0)};
    TTables five(entries, true);
    TTables three(entries, false);
    struct TCase {
        const char* iWhat;
        bool iFive;
        int8_t iExtent;
        uint32_t iStart;
        int8_t iDirection;
        int32_t iFarEnd;
        std::vector<int32_t> iNodes;
        uint32_t iLastKey;
    };
    const TCase KCases[] = {
        {"positive", true, 2, 10, 1, 0, {110, 111, 112}, 0},
        {"negative", true, 2, 12, -1, 0, {212, 211, 210}, 0},
        {"up to the chain end", true, 5, 11, 1, 0, {111, 112}, 0},
        {"the second location ends it", true, 3, 20, 1, 0, {120}, 0},
        {"far end: the walk goes on", true, 5, 10, 1, 1, {110, 111, 112}, 13},
        {"three words cannot advance", false, 3, 10, 1, 0, {110}, 0},
    };
    for (const TCase& c : KCases) {
        CTMCMapManager::TChainQuery query;
        query.iExtent = c.iExtent;
        query.iCount = c.iExtent + 1;
        query.iStartLocation = c.iStart;
        query.iDirection = c.iDirection;
        int32_t nodes[16];
        uint32_t last = 0;
        const int32_t n = (c.iFive ? *five : *three).WalkChain(query, c.iFarEnd, nodes, 16, &last);
        EXPECT_EQ(std::vector<int32_t>(nodes, nodes + n), c.iNodes) << c.iWhat;
        if (c.iLastKey) EXPECT_EQ(last, c.iLastKey) << c.iWhat;
    }
    // An explicit list of codes, one of them unknown.
    const uint32_t keys[] = {12, 99, 10};
    CTMCMapManager::TChainQuery query;
    query.iExtent = -1;
    query.iKeys = keys;
    query.iCount = 3;
    query.iDirection = 1;
    int32_t nodes[4];
    const int32_t n = five->WalkChain(query, 0, nodes, 4, nullptr);
    EXPECT_EQ(std::vector<int32_t>(nodes, nodes + n), (std::vector<int32_t>{112, 110}));
}

TEST(TmcTables, KeysFromTexts) {
    TTables tables({Entry(1, 1, 1)}, false, {"MC1", "AB2"});
    EXPECT_EQ(tables->LocationKeyFromText("AB277"), 0x0100004D);  // the second code, number 77
    EXPECT_EQ(tables->LocationKeyFromText("MC1077"), 77);
    EXPECT_EQ(tables->LocationKeyFromText("XY177"), -1);  // not listed
    EXPECT_EQ(tables->LocationKeyFromText("mc177"), -1);  // case counts
    // A number too large for the location field would run into the flags.
    EXPECT_EQ(tables->LocationKeyFromText("MC14194303"), 4194303);
    EXPECT_EQ(tables->LocationKeyFromText("MC14194304"), -1);
    EXPECT_EQ(tables->LocationKey("AB2", 77), 0x0100004D);
    EXPECT_EQ(tables->LocationKey("AB", 77), -1);
    EXPECT_STREQ(tables->TableCodes(), "MC1AB2");
}

TEST(TmcTables, MissingFilesAndLines) {
    test::TTempFolder root;
    CTMCMapManager tables(nullptr);
    EXPECT_EQ(tables.LoadFrom(root.Os() + "/", 0), 0);  // no traffic.dat
    test::WriteBytes(root.Os("traffic.dat"), "title\n\nMC1\n");
    EXPECT_EQ(tables.LoadFrom(root.Os() + "/", 0), 0);  // an empty second line
    test::WriteBytes(root.Os("traffic.dat"), "title\ndetails\nMC1\n");
    EXPECT_EQ(tables.LoadFrom(root.Os() + "/", 0), 1);  // no code table: loads, finds nothing
    TLocationCodeEntry found;
    EXPECT_EQ(tables.Lookup(1, found), 0);
}

// A map of the delay formulas' own: lines from the cache, all driven at 72
// km/h when free.
class TSpeedMap : public MTrafficMap {
public:
    explicit TSpeedMap(CData& aMap) : iMap(aMap) {}
    MRouteMap& Routes() override { return iMap; }
    std::string FolderPath() override { return ""; }
    int32_t HasTmcChainKeys() const override { return 0; }
    int32_t HasSpeedData() const override { return 0; }
    int32_t LineTravelSpeed(TLineRec&) override { return 72; }
    int32_t LineManoeuvres(const TLineRec&, uint32_t*, int32_t) override { return 0; }
    int32_t ExpandManoeuvre(const TLineRec&, uint32_t, int32_t*, int32_t) override { return 0; }

private:
    CData& iMap;
};

TEST(TmcTables, DelayFormulas) {
    // 600 s on 2,000 m at a free flow of 72 km/h: 2,000 x 360 / (100 + 600).
    test::TTrafficMonaco& monaco = test::TTrafficMonaco::Shared();
    ASSERT_TRUE(monaco.IsOpen());
    TSpeedMap map(monaco.Data());
    CTrafficIncidentLinesCache cache;
    TLineRec line;
    line.iFrom = 1;
    line.iTo = 2;
    line.iLength = 2000;
    cache.Append(line);
    int32_t nodes[] = {1, 2};
    CTrafficIncident incident;
    incident.iNodes = nodes;
    incident.iNodeCount = 2;
    incident.iTmcExtent = 0;
    incident.iSpeed = 100;  // percent of the free flow
    incident.iLength = 2000;
    incident.iDelay = 60000;
    CTrafficDelayManager::NormaliseSpeed(cache, incident, map);
    EXPECT_EQ(incident.iSpeed, 1028);
    EXPECT_EQ(incident.iDelay, 0);
    EXPECT_EQ(incident.iFreeFlowSpeed, 7200);
    EXPECT_EQ(incident.iAbsoluteSpeed, 1);
    // 3,000 m decoded for 2,000 m reported at 10 km/h, free flow 50 km/h.
    EXPECT_EQ(CTrafficDelayManager::BlendSpeedOverLength(1000, 3000, 2000, 5000), 1364);
    EXPECT_EQ(CTrafficDelayManager::BlendSpeedOverLength(0, 3000, 0, 5000), 100);  // nothing to divide by
}

// ---- Monaco ----------------------------------------------------------------------------------

class TmcMonaco : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iWorld.IsOpen()) << iWorld.Error();
        iWorld.StartTraffic();
        ASSERT_TRUE(iWorld.Manager().HasTmcTables());
    }
    // The names of the lines of a node path.
    std::set<std::string> Names(const int32_t* aNodes, int32_t aCount) {
        std::set<std::string> names;
        for (int32_t k = 0; k + 1 < aCount; ++k) {
            TLineRec line;
            if (!test::LineBetween(iWorld.Data(), aNodes[k], aNodes[k + 1], line)) {
                names.insert("(not joined)");
                continue;
            }
            std::string name;
            iWorld.Data().LineName(line, name);
            for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
            names.insert(name);
        }
        return names;
    }
    CTrafficEvent TmcEvent(uint32_t aId, uint16_t aLocation, int8_t aExtent, int8_t aDirection, int32_t aInverted) {
        CTrafficEvent e;
        e.iId = aId;
        e.iKind = 1;
        e.iSpeed = 20;
        e.iExtraLength = KNoExtraLength;
        e.iTmcExtent = aExtent;
        e.iTmcLocation = aLocation;
        e.iTmcTable = Tptr("MC1");
        e.iDirection = aDirection;
        e.iInverted = aInverted;
        return e;
    }
    test::TVirtualTrafficClock iClock;
    test::TTrafficWorld iWorld;
};

TEST_F(TmcMonaco, TheTablesMapcWroteNameTheRoadsOfTheLocationTable) {
    CTMCMapManager& tables = *iWorld.Manager().TmcTables();
    EXPECT_EQ(tables.EntryWords(), 5);
    EXPECT_STREQ(tables.TableCodes(), "MC1");
    // Boulevard des Moulins, numbered from 100 junction by junction.
    TLocationCodeEntry entry;
    std::vector<int32_t> nodes;
    for (uint32_t n = 100; tables.Lookup(n, entry) && n < 200; ++n) {
        ASSERT_NE(entry.iPositive, -1) << n;
        nodes.push_back(entry.iPositive & 0x0FFFFFFF);
        if (n > 100) EXPECT_EQ(entry.iNextNegative, n - 1);
    }
    ASSERT_GE(nodes.size(), 4u);
    // Consecutive locations lie along the boulevard: the shortest path
    // between them runs on it, but for short pieces of other road that the
    // compiler lets a stretch cross (100 m at most).
    int32_t total = 0, totalOff = 0;
    for (size_t k = 0; k + 1 < nodes.size(); ++k) {
        const std::vector<int32_t> path = test::ShortestPath(iWorld.Data(), nodes[k], nodes[k + 1]);
        ASSERT_GE(path.size(), 2u) << k;
        int32_t on = 0, off = 0;
        for (size_t m = 0; m + 1 < path.size(); ++m) {
            TLineRec line;
            ASSERT_TRUE(test::LineBetween(iWorld.Data(), path[m], path[m + 1], line));
            const bool boulevard = Names(&path[m], 2) == std::set<std::string>{"boulevard des moulins"};
            (boulevard ? on : off) += line.iLength;
        }
        EXPECT_LE(off, 100) << "locations " << 100 + k << " to " << 101 + k;
        total += on + off;
        totalOff += off;
    }
    EXPECT_LT(totalOff * 5, total);
    std::printf("%zu locations over %d m, %d m of them off the boulevard\n", nodes.size(), total, totalOff);
}

TEST_F(TmcMonaco, AnRdsIncidentDecodesOntoTheRoadPlainAndInverted) {
    CTMCMapManager& tables = *iWorld.Manager().TmcTables();
    std::vector<int32_t> locations;
    TLocationCodeEntry entry;
    for (uint32_t n = 100; n <= 103; ++n) {
        ASSERT_EQ(tables.Lookup(n, entry), 1);
        locations.push_back(entry.iPositive & 0x0FFFFFFF);
    }
    // From location 100, three further locations in the positive direction.
    iWorld.Deliver({TmcEvent(1, 100, 3, 1, 0), TmcEvent(2, 103, 3, -1, 1)});
    ASSERT_EQ(iWorld.Manager().IncidentCount(), 2);
    const CTrafficIncident& plain = *iWorld.Manager().IncidentAt(0);
    const CTrafficIncident& inverted = *iWorld.Manager().IncidentAt(1);
    for (const CTrafficIncident* n : {&plain, &inverted}) {
        ASSERT_GE(n->iNodeCount, 2);
        EXPECT_EQ(Names(n->iNodes, n->iNodeCount), (std::set<std::string>{"boulevard des moulins"}));
    }
    // Along the locations from the primary one, junction by junction.
    const std::vector<int32_t> path(plain.iNodes, plain.iNodes + plain.iNodeCount);
    EXPECT_EQ(path.front(), locations[0]);
    EXPECT_EQ(path.back(), locations[3]);
    for (int32_t node : locations) EXPECT_EQ(std::count(path.begin(), path.end(), node), 1) << node;
    // Inverted, from 103 against the chain: the walk goes to the far end of
    // the extent (100) and back the other way, so the same stretch.
    const std::vector<int32_t> back(inverted.iNodes, inverted.iNodes + inverted.iNodeCount);
    EXPECT_EQ(inverted.iStartLocation, 100u);
    EXPECT_EQ(back, path);
    std::printf("plain %zu nodes, inverted %zu nodes\n", path.size(), back.size());
}

TEST_F(TmcMonaco, AnIncidentGivenByAPositionTakesTheNearestNode) {
    CData& map = iWorld.Data();
    TNodeRec node;
    ASSERT_TRUE(map.ReadNode(400, &node));
    CTrafficEvent near;
    near.iId = 3;
    near.iKind = 1;
    near.iPoint = TPoint(node.iX + 30, node.iY - 40);  // 50 units off
    // Squared distance to the nearest road node, by a walk over every node.
    const auto nearestTo = [&](const TPoint& aPoint, int32_t& aNode) {
        int64_t best = INT64_MAX;
        for (uint32_t k = 0; k < map.NodeCount(); ++k) {
            TNodeRec other;
            if (!map.ReadNode(int32_t(k), &other) || other.iClass >= 4) continue;
            const int64_t dx = other.iX - aPoint.x, dy = other.iY - aPoint.y;
            if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, aNode = int32_t(k);
        }
        return best;
    };
    // A second position with no node within 100 units: no incident.
    CTrafficEvent far = near;
    far.iId = 4;
    int32_t unused = 0;
    for (int32_t south = 150; nearestTo(far.iPoint, unused) <= 10000 && south < 5000; south += 150)
        far.iPoint = TPoint(node.iX, node.iY - south);
    ASSERT_GT(nearestTo(far.iPoint, unused), 10000);
    iWorld.Deliver({near, far});
    ASSERT_EQ(iWorld.Manager().IncidentCount(), 1);
    const CTrafficIncident& n = *iWorld.Manager().IncidentAt(0);
    EXPECT_EQ(n.ExportedId(), 3u);
    ASSERT_EQ(n.iNodeCount, 1);
    int32_t nearest = -1;
    nearestTo(near.iPoint, nearest);
    EXPECT_EQ(n.iNodes[0], nearest);
}

}  // namespace
