// The map corrections on a copy of the compiled demo map: a street closed by
// the user is driven round by the route search and stays closed after a
// restart; a renamed street carries its new name; the index answers the
// map's correction check; marked locations, reports and points; damaged
// stores refused without being written over.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/records/MapPatchIndex.h"
#include "DataCore/Database/names/StreetNames.h"
#include "DataCore/Database/streets/RoadFinder.h"
#include "DataCore/Database/streets/Streets.h"
#include "poi/corrections/MapCorrections.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"
#include "tests/poi/PoiTestSupport.h"
#include "tools/poifind/PoiFind.h"

namespace {

#if defined(NAV_DEMO_MAP_DIR)
const std::string KMap = NAV_DEMO_MAP_DIR;
#else
const std::string KMap;
#endif

const TPoint KFrom(741650, 4373250), KTo(742800, 4374400);

int32_t NodeOf(uint32_t aRoad) { return int32_t(aRoad & 0x0FFFFFFFu); }

// The open copy of the map with its corrections.
struct TOpenMap {
    explicit TOpenMap(const std::string& aFolder) : iFolder(aFolder) {
        EXPECT_EQ(iPool.Init(), 0);
        iData = std::make_unique<CData>(nullptr, &iPool, nullptr, 0);
        EXPECT_EQ(iData->Open(Tbuf<512>(aFolder.c_str()), 300, 1, 1, Tbuf<8>("")), 0);
        iInit = iCorrections.Init(Tbuf<512>(aFolder.c_str()), *iData);
    }
    ~TOpenMap() {
        iData->CloseMap();
        iData.reset();
        iCorrections.DetachMap();
    }
    // The route's lines as (from, to) node pairs.
    std::vector<std::pair<int32_t, int32_t>> Route(std::vector<uint32_t>* aRoads = nullptr, int32_t* aLength = nullptr) {
        CRouteSettings settings(iData.get());
        CRoute route(&settings);
        route.AttachMap(iData.get());
        std::vector<uint32_t> roads;
        EXPECT_EQ(poifind::PlanRoute(*iData, iPool, KFrom, KTo, route, &roads), 0);
        if (aRoads) *aRoads = roads;
        if (aLength) *aLength = route.GetTotalLength();
        std::vector<std::pair<int32_t, int32_t>> lines;
        for (size_t i = 0; i + 1 < roads.size(); ++i) lines.emplace_back(NodeOf(roads[i]), NodeOf(roads[i + 1]));
        return lines;
    }
    // The road reference of the line from aA to aB.
    uint32_t Road(int32_t aA, int32_t aB) {
        const TLineRec line = Line(aA, aB);
        uint32_t road = 0;
        iData->MakeRoadIdFromLine(&road, line);
        return road;
    }
    // The line from aA to aB as the map reads it.
    TLineRec Line(int32_t aA, int32_t aB) {
        TNodeRec node;
        TLineRec line;
        EXPECT_NE(iData->ReadNode(aA, &node), nullptr);
        iData->ReadLineToNode(&line, node, aB, ELineReadPlain);
        return line;
    }
    std::string iFolder;
    CMemBlockPool iPool;
    std::unique_ptr<CData> iData;
    CMapCorrections iCorrections;
    int32_t iInit = -1;
};

bool Uses(const std::vector<std::pair<int32_t, int32_t>>& aRoute, int32_t aA, int32_t aB) {
    return std::any_of(aRoute.begin(), aRoute.end(), [&](const auto& l) {
        return (l.first == aA && l.second == aB) || (l.first == aB && l.second == aA);
    });
}

class MapCorrections : public ::testing::Test {
protected:
    void SetUp() override {
        if (KMap.empty() || !std::filesystem::exists(KMap + "mapinfo.dat")) GTEST_SKIP() << "no demo map";
        iFolder = iScratch.Folder("Monaco");
        for (const auto& entry : std::filesystem::directory_iterator(KMap))
            if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), iFolder + entry.path().filename().string());
    }
    poitest::TScratch iScratch;
    std::string iFolder;
};

TEST_F(MapCorrections, AClosedStreetIsDrivenRoundAndStaysClosed) {
    int32_t closedA = -1, closedB = -1, before = 0;
    {
        TOpenMap map(iFolder);
        ASSERT_EQ(map.iInit, 0);
        std::vector<uint32_t> roads;
        const auto route = map.Route(&roads, &before);
        ASSERT_GE(route.size(), 6u);
        // A street in the middle of the route.
        const size_t k = route.size() / 2;
        closedA = route[k].first;
        closedB = route[k].second;
        const uint32_t road = map.Road(closedA, closedB);
        EXPECT_NE(map.Line(closedA, closedB).iFlags & 0x18, 0x18u) << "the street is open as compiled";
        EXPECT_EQ(map.iCorrections.AddLineCorrection(0x18, EShareNever, 0, nullptr, &road, 1), 0);
        // The map's check: the line is closed whichever end reads it; a
        // line of a corrected node with nothing for it is marked so.
        TLineRec line = map.Line(closedA, closedB);
        EXPECT_EQ(map.iData->GetLineFlags(line) & 0x18, 0x18u);
        EXPECT_TRUE(line.iFlags & KLinePatchChecked);
        TLineRec back = map.Line(closedB, closedA);
        EXPECT_EQ(map.iData->GetLineFlags(back) & 0x18, 0x18u);
        TLineRec other = map.Line(route[k - 1].first, route[k - 1].second);
        map.iData->GetLineFlags(other);
        EXPECT_EQ(other.iFlags & 0x18, 0u);
        ASSERT_NE(map.iData->PatchIndex(), nullptr);
        EXPECT_EQ(map.iData->PatchIndex()->IsPatched(uint32_t(closedA)), 1);

        int32_t after = 0;
        const auto round = map.Route(nullptr, &after);
        EXPECT_FALSE(Uses(round, closedA, closedB));
        EXPECT_GT(after, before);
        std::cout << "closed " << closedA << "-" << closedB << ": route " << before << " m, then " << after << " m\n";
    }
    {
        // A restart: the store is read again.
        TOpenMap map(iFolder);
        ASSERT_EQ(map.iInit, 0);
        EXPECT_EQ(map.iCorrections.CorrectionCount(), 1);
        EXPECT_FALSE(Uses(map.Route(), closedA, closedB));
        // Without line corrections among the trusted types the street is open.
        map.iCorrections.SetEnabledCorrectionTypes(CMapCorrections::KAllTypes & ~(1 << EPatchLine));
        EXPECT_TRUE(Uses(map.Route(), closedA, closedB));
        map.iCorrections.SetEnabledCorrectionTypes(CMapCorrections::KAllTypes);
        EXPECT_FALSE(Uses(map.Route(), closedA, closedB));
        // Taken back: the route is the first one again.
        EXPECT_EQ(map.iCorrections.DeleteRecord(1, 0), 0);
        int32_t length = 0;
        EXPECT_TRUE(Uses(map.Route(nullptr, &length), closedA, closedB));
        EXPECT_EQ(length, before);
    }
}

TEST_F(MapCorrections, ARenamedStreetAndOtherRecords) {
    TOpenMap map(iFolder);
    std::vector<uint32_t> roads;
    const auto route = map.Route(&roads);
    ASSERT_GE(route.size(), 4u);
    const uint32_t road = map.Road(route[1].first, route[1].second);
    const int32_t cities[] = {1};
    ASSERT_GE(map.iCorrections.AddStreetNameCorrection(cities, 1, Tbuf<32>("Rue Neuve"), 0x465245, EShareIfAllowed, 0,
                                                       &road, 1),
              0);
    TLineRec line = map.Line(route[1].first, route[1].second);
    const int32_t id = map.iData->GetLineNameId(line);
    EXPECT_GE(id, KFirstPatchNameId);
    Tbuf<256> name;
    int32_t language = 0;
    EXPECT_EQ(map.iData->ReadNameText(id, name, &language), 0);
    EXPECT_EQ(PoiUtf8(name), "Rue Neuve");
    int32_t ids[4], found[4];
    EXPECT_EQ(map.iData->PatchIndex()->GetLineNames(line, ids, 4), 1);
    EXPECT_EQ(map.iData->PatchIndex()->GetNameCities(id, found, 4), 1);
    EXPECT_EQ(found[0], 1);
    int32_t resolved = id;
    EXPECT_EQ(map.iData->PatchIndex()->ResolveStreetNameId(resolved, line, 77, Tbuf<32>("rue neuve")), 1);
    EXPECT_EQ(resolved, id);
    EXPECT_EQ(map.iData->PatchIndex()->ResolveStreetNameId(resolved, line, 77, Tbuf<32>("Rue Vieille")), 0);
    EXPECT_EQ(resolved, 77);

    // A speed, a roundabout, a point deleted, a report, a marked location.
    EXPECT_GE(map.iCorrections.AddSpeedCorrection(30, EShareNever, 0, nullptr, &road, 1), 0);
    line = map.Line(route[1].first, route[1].second);
    EXPECT_EQ(map.iData->GetLineProfileSpeed(line), 30);
    TNodeRec crossing;
    ASSERT_NE(map.iData->ReadNode(route[2].first, &crossing), nullptr);
    const uint32_t next = map.Road(route[2].first, route[2].second);
    EXPECT_GE(map.iCorrections.AddRoundaboutCorrection(crossing, 1, EShareNever, 0, &next, 1), 0);
    uint32_t record[4];
    EXPECT_EQ(map.iData->PatchIndex()->GetPatchedNode(crossing.iId, record), 1);
    EXPECT_EQ(int32_t(record[0]), crossing.iX);
    EXPECT_EQ(map.iCorrections.DeletePoi(TPoint(741901, 4375313), Tbuf<32>("Station Avia"), 7311, EShareToSend, 0) >= 0, true);
    EXPECT_TRUE(map.iCorrections.IsPoiDeleted(7311, TPoint(741905, 4375310), Tbuf<32>("Station Avia")));
    EXPECT_FALSE(map.iCorrections.IsPoiDeleted(7311, TPoint(742100, 4375310), Tbuf<32>("Station Avia")));
    EXPECT_EQ(map.iCorrections.UnsentCount(), 1);
    TLocation place;
    place.SetPosition(TPoint(742000, 4373500), 0, nullptr);
    place.iTitle.CopyZ("Here");
    EXPECT_EQ(map.iCorrections.BeginErrorReport(3, place), 1);
    EXPECT_EQ(map.iCorrections.AddReportText(EFieldComment, Tbuf<4>()), 0);  // an empty text fails
    EXPECT_EQ(map.iCorrections.AddReportText(EFieldComment, Tbuf<32>("no such shop")), 1);
    EXPECT_EQ(map.iCorrections.AddReportValue(EFieldLanes, 2), 1);
    EXPECT_GE(map.iCorrections.FinishErrorReport(1), 0);
    EXPECT_EQ(map.iCorrections.FinishErrorReport(1), -1);
    EXPECT_GE(map.iCorrections.AddMarkedLocation(place), 0);
    EXPECT_EQ(map.iCorrections.MarkedLocationCount(), 1);
    EXPECT_EQ(map.iCorrections.SetSharingAllowed(1), 1);
    EXPECT_EQ(map.iCorrections.UnsentCount(), 2);  // the name became one to send
    {
        TOpenMap again(iFolder);
        TLocation loaded;
        ASSERT_EQ(again.iCorrections.LoadMarkedLocation(0, loaded), 1);
        EXPECT_EQ(loaded.iPoint, TPoint(742000, 4373500));
        EXPECT_EQ(PoiUtf8(loaded.iTitle), "Here");
        EXPECT_EQ(again.iCorrections.UserStore().CountOfType(EPatchReport), 1);
        EXPECT_EQ(again.iCorrections.RemoveMarkedLocation(0), 0);
        EXPECT_EQ(again.iCorrections.MarkedLocationCount(), 0);
        EXPECT_EQ(again.iCorrections.LoadMarkedLocation(0, loaded), 0);
        TLineRec renamed = again.Line(route[1].first, route[1].second);
        Tbuf<256> text;
        again.iData->ReadNameText(again.iData->GetLineNameId(renamed), text, &language);
        EXPECT_EQ(PoiUtf8(text), "Rue Neuve");
        // The oldest correction (the name) goes.
        EXPECT_EQ(again.iCorrections.DeleteOldestCorrection(0), 0);
        renamed = again.Line(route[1].first, route[1].second);
        EXPECT_LT(again.iData->GetLineNameId(renamed), KFirstPatchNameId);
    }
}

// The turns of a route as node triples (from, crossing, to).
std::vector<std::array<int32_t, 3>> Turns(const std::vector<std::pair<int32_t, int32_t>>& aRoute) {
    std::vector<std::array<int32_t, 3>> turns;
    for (size_t i = 0; i + 1 < aRoute.size(); ++i)
        if (aRoute[i].second == aRoute[i + 1].first)
            turns.push_back({aRoute[i].first, aRoute[i].second, aRoute[i + 1].second});
    return turns;
}

bool Takes(const std::vector<std::pair<int32_t, int32_t>>& aRoute, const std::array<int32_t, 3>& aTurn) {
    const auto turns = Turns(aRoute);
    return std::find(turns.begin(), turns.end(), aTurn) != turns.end();
}

// The place of the line to aTo in aNode's list, found by reading the list.
int32_t ListPlace(CData& aData, int32_t aNode, int32_t aTo) {
    TNodeRec node;
    if (!aData.ReadNode(aNode, &node)) return -1;
    TLineRec lines[16];
    const int32_t n = aData.ReadNodeLines(node, ELineReadPlain, lines, 16);
    for (int32_t i = 0; i < n; ++i)
        if (lines[i].iTo == aTo) return i;
    return -1;
}

// The turn-restriction codes of the line from aA to aB, read as the route
// search reads them (group 0 against the traffic, group 1 along it).
std::vector<uint32_t> Codes(CData& aData, int32_t aA, int32_t aB, uint32_t aReadType) {
    TNodeRec node;
    TLineRec line;
    if (!aData.ReadNode(aA, &node) || aData.ReadLineToNode(&line, node, aB, aReadType) < 0) return {};
    if (!line.iData || !(line.iFlags & KLineHasTurnCodes)) return {};
    const uint32_t* words = static_cast<const uint32_t*>(line.iData);
    return std::vector<uint32_t>(words, words + line.iCount);
}

bool Has(const std::vector<uint32_t>& aCodes, uint32_t aCode) {
    return std::find(aCodes.begin(), aCodes.end(), aCode) != aCodes.end();
}

TEST_F(MapCorrections, AForbiddenTurnIsDrivenRoundAndAllowedAgain) {
    std::array<int32_t, 3> turn{};
    int32_t before = 0;
    uint32_t against = 0, along = 0;
    {
        TOpenMap map(iFolder);
        ASSERT_EQ(map.iInit, 0);
        const auto route = map.Route(nullptr, &before);
        const auto turns = Turns(route);
        ASSERT_GE(turns.size(), 4u);
        // A turn in the middle of the route, at a crossing of three lines or more.
        for (size_t k = turns.size() / 2; k < turns.size() && turn[1] == 0; ++k) {
            TNodeRec node;
            TLineRec lines[16];
            ASSERT_NE(map.iData->ReadNode(turns[k][1], &node), nullptr);
            if (map.iData->ReadNodeLines(node, ELineReadPlain, lines, 16) >= 3) turn = turns[k];
        }
        ASSERT_NE(turn[1], 0) << "a crossing on the route";
        // The codes by hand: against the traffic the exit line, read from its
        // far end, names the line back to the start by its place at the
        // crossing (plus one); along it the first line names the exit.
        against = uint32_t(ListPlace(*map.iData, turn[1], turn[0]) + 1);
        along = uint32_t(ListPlace(*map.iData, turn[1], turn[2]) + 1);
        EXPECT_FALSE(Has(Codes(*map.iData, turn[2], turn[1], ELineReadTurnCodes), against));

        const uint32_t roads[] = {map.Road(turn[0], turn[1]), map.Road(turn[1], turn[2])};
        ASSERT_GE(map.iCorrections.AddTurnRestriction(TPoint(0, 0), roads, 2, EShareNever, 0, nullptr), 0);
        EXPECT_TRUE(Has(Codes(*map.iData, turn[2], turn[1], ELineReadTurnCodes), against));
        EXPECT_TRUE(Has(Codes(*map.iData, turn[0], turn[1], ELineReadSecondTurnCodes), along));
        // As the map stores it, the line is as compiled.
        EXPECT_FALSE(Has(Codes(*map.iData, turn[2], turn[1], ELineReadStoredTurnCodes), against));
        int32_t after = 0;
        const auto round = map.Route(nullptr, &after);
        EXPECT_FALSE(Takes(round, turn));
        EXPECT_GT(after, before);
        std::cout << "turn " << turn[0] << ">" << turn[1] << ">" << turn[2] << " forbidden: route " << before
                  << " m, then " << after << " m\n";
    }
    {
        // After a restart the turn is still forbidden; allowed again by a
        // later correction, the route is the first one.
        TOpenMap map(iFolder);
        ASSERT_EQ(map.iInit, 0);
        EXPECT_FALSE(Takes(map.Route(), turn));
        // The roads referred to from their other ends: the same turn.
        const uint32_t roads[] = {map.Road(turn[1], turn[0]), map.Road(turn[2], turn[1])};
        ASSERT_GE(map.iCorrections.AddTurnRestriction(TPoint(0, 0), roads, 2, EShareNever, 0, nullptr, 1), 0);
        EXPECT_FALSE(Has(Codes(*map.iData, turn[2], turn[1], ELineReadTurnCodes), against));
        int32_t length = 0;
        EXPECT_TRUE(Takes(map.Route(nullptr, &length), turn));
        EXPECT_EQ(length, before);
        // Roads that do not meet are no turn.
        const uint32_t apart[] = {map.Road(turn[0], turn[1]), map.Road(turn[0], turn[1])};
        EXPECT_GE(map.iCorrections.AddTurnRestriction(TPoint(0, 0), apart, 2, EShareNever, 0, nullptr), 0);
        EXPECT_TRUE(Takes(map.Route(), turn));
    }
}

TEST_F(MapCorrections, ATurnTheMapForbidsIsAllowedByTheUser) {
    TOpenMap map(iFolder);
    ASSERT_EQ(map.iInit, 0);
    // The first line of the map that carries a code of one value: the turn
    // from the line named (at the carrier's far end) into the carrier.
    int32_t carrier = -1, via = -1, from = -1;
    uint32_t code = 0;
    for (int32_t n = 0; n < int32_t(map.iData->NodeCount()) && carrier < 0; ++n) {
        TNodeRec node;
        if (!map.iData->ReadNode(n, &node)) continue;
        TLineRec lines[16];
        const int32_t count = map.iData->ReadNodeLines(node, ELineReadStoredTurnCodes, lines, 16);
        for (int32_t i = 0; i < count && carrier < 0; ++i) {
            if (!lines[i].iData || !(lines[i].iFlags & KLineHasTurnCodes)) continue;
            const uint32_t* words = static_cast<const uint32_t*>(lines[i].iData);
            for (int32_t c = 0; c < lines[i].iCount; ++c)
                if (words[c] != 0 && words[c] <= 13) {
                    TNodeRec far;
                    TLineRec farLines[16];
                    if (!map.iData->ReadNode(lines[i].iTo, &far)) continue;
                    const int32_t farCount = map.iData->ReadNodeLines(far, ELineReadPlain, farLines, 16);
                    if (int32_t(words[c]) > farCount) continue;
                    carrier = n;
                    via = lines[i].iTo;
                    from = farLines[words[c] - 1].iTo;
                    code = words[c];
                    break;
                }
        }
    }
    ASSERT_GE(carrier, 0) << "the demo map keeps turn restrictions";
    ASSERT_TRUE(Has(Codes(*map.iData, carrier, via, ELineReadTurnCodes), code));
    const uint32_t roads[] = {map.Road(from, via), map.Road(via, carrier)};
    ASSERT_GE(map.iCorrections.AddTurnRestriction(TPoint(0, 0), roads, 2, EShareNever, 0, nullptr, 1), 0);
    EXPECT_FALSE(Has(Codes(*map.iData, carrier, via, ELineReadTurnCodes), code));
    EXPECT_TRUE(Has(Codes(*map.iData, carrier, via, ELineReadStoredTurnCodes), code));
    // Without turn restrictions among the trusted corrections, the map's stands.
    map.iCorrections.SetEnabledCorrectionTypes(CMapCorrections::KAllTypes & ~(1 << EPatchTurnRestriction));
    EXPECT_TRUE(Has(Codes(*map.iData, carrier, via, ELineReadTurnCodes), code));
}

TEST_F(MapCorrections, ARenamedLineIsAStreetOfItsOwnWithItsCrossings) {
    TOpenMap map(iFolder);
    ASSERT_EQ(map.iInit, 0);
    const auto route = map.Route();
    // A line of the route whose street goes on along the next line.
    size_t k = 0;
    int32_t oldName = -1;
    for (size_t i = 1; i + 1 < route.size() && oldName == -1; ++i) {
        TLineRec a = map.Line(route[i].first, route[i].second), b = map.Line(route[i + 1].first, route[i + 1].second);
        const int32_t name = map.iData->GetLineNameId(a);
        if (name != -1 && name == map.iData->GetLineNameId(b) && route[i].second == route[i + 1].first) {
            k = i;
            oldName = name;
        }
    }
    ASSERT_NE(oldName, -1) << "a street of two lines on the route";
    Tbuf<256> oldText;
    ASSERT_EQ(map.iData->GetStreetName(oldName, oldText, ENameStyleJoined, nullptr), 0);
    const uint32_t road = map.Road(route[k].first, route[k].second);
    const int32_t cities[] = {1};
    ASSERT_GE(map.iCorrections.AddStreetNameCorrection(cities, 1, Tbuf<32>("Rue Neuve"), 0x465245, EShareNever, 0,
                                                       &road, 1),
              0);
    TLineRec line = map.Line(route[k].first, route[k].second);
    CRoadNodes roads;
    TRect bounds;
    ASSERT_EQ(map.iData->CollectStreet(line, nullptr, &roads, &bounds, KWalkLineMode), 0);
    // The lines of the street (the walk also lists the nodes it ends at).
    std::vector<uint32_t> lines;
    for (int32_t i = 0; i < roads.Count(); ++i)
        if ((roads[i] >> 28) != 15) lines.push_back(roads[i]);
    ASSERT_EQ(lines.size(), 1u) << "the renamed line alone";
    EXPECT_EQ(lines[0], roads[0]) << "the line leads the list";
    EXPECT_EQ(map.iData->GetRoadEndNode(&roads[0]) + NodeOf(roads[0]), route[k].first + route[k].second);
    // The old street, from the next line, no longer holds it.
    TLineRec next = map.Line(route[k + 1].first, route[k + 1].second);
    CRoadNodes old;
    ASSERT_EQ(map.iData->CollectStreet(next, nullptr, &old, nullptr, KWalkLineMode), 0);
    for (int32_t i = 0; i < old.Count(); ++i) {
        const int32_t a = NodeOf(old[i]), b = map.iData->GetRoadEndNode(&old[i]);
        EXPECT_FALSE((a == route[k].first && b == route[k].second) || (a == route[k].second && b == route[k].first));
    }
    // Its crossings: the old street meets it at an end.
    TLocation street;
    street.iKind = ELocationStreet;
    street.iLine = line;
    street.iName.CopyZ("Rue Neuve");
    CCrossings crossings;
    ASSERT_GE(map.iData->GetStreetCrossings(street, crossings), 2);
    bool met = false;
    for (int32_t i = 1; i < crossings.Count(); ++i)
        if (PoiUtf8(*crossings[i].iText) == PoiUtf8(oldText))
            met = crossings[i].iNode == route[k].first || crossings[i].iNode == route[k].second;
    EXPECT_TRUE(met) << PoiUtf8(oldText) << " at one end of the renamed line";
}

TEST_F(MapCorrections, DamagedStoresAreRefusedAndKept) {
    const std::string junk = "NPCH\x01\0\0\0 not a store at all";
    poitest::WriteBytes(iFolder + "userpatch.dat", std::vector<uint8_t>(junk.begin(), junk.end()));
    {
        TOpenMap map(iFolder);
        ASSERT_EQ(map.iInit, 0);
        EXPECT_NE(map.iCorrections.Error().find("userpatch.dat: refused: shorter than its header"), std::string::npos)
            << map.iCorrections.Error();
        const auto route = map.Route();
        ASSERT_FALSE(route.empty());
        const uint32_t road = map.Road(route[0].first, route[0].second);
        EXPECT_EQ(map.iCorrections.AddLineCorrection(0x18, 0, 0, nullptr, &road, 1), KErrCorrupt);
        const uint32_t bad = 0x0FFFFFF0u;
        EXPECT_EQ(map.iCorrections.AddLineCorrection(0x18, 0, 0, nullptr, &bad, 1), KErrBadInput);
    }
    EXPECT_EQ(iScratch.Read("Monaco/userpatch.dat"), junk);
    // Cut stores: each refused with its reason.
    CMapPatchStore store{Tbuf<8>("")};
    TPatchRecord record;
    record.AddText(EFieldName, "x");
    store.Records().push_back(record);
    const std::vector<uint8_t> good = store.Serialise();
    ASSERT_EQ(store.Parse(good.data(), int64_t(good.size())), 0);
    for (size_t cut = 1; cut < good.size(); ++cut)
        EXPECT_EQ(store.Parse(good.data(), int64_t(good.size() - cut)), KErrCorrupt) << cut;
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_EQ(store.Parse(longer.data(), int64_t(longer.size())), KErrCorrupt);
    EXPECT_EQ(store.Error(), "bytes after the last record");
}

}  // namespace
