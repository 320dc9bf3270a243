// The map corrections on a copy of the compiled demo map: a street closed by
// the user is driven round by the route search and stays closed after a
// restart; a renamed street carries its new name; the index answers the
// map's correction check; marked locations, reports and points; damaged
// stores refused without being written over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/records/MapPatchIndex.h"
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
