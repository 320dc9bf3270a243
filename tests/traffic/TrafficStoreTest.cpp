// The incident store and the traffic manager on the Monaco map, fed by a
// scripted source with incidents located by PXLR references over real
// streets: what a repeated batch, a changed speed and the replace classes
// do to the list and its decodings; number wrap; the update generation;
// the route-traffic messages on the virtual clock. And the small tables:
// minutes of a delay, the traffic bar, the memory pages' order.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "routing/Avoid.h"
#include "routing/route/Route.h"
#include "tests/traffic/TrafficTestSupport.h"
#include "tests/traffic/TrafficWorld.h"
#include "traffic/store/TrafficInformationManager.h"
#include "traffic/store/TrafficMemoryPage.h"
#include "traffic/store/TrafficOnRoute.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace traffic_store_test {

namespace {

const TPoint KFrom(741670, 4373110);
const TPoint KTo(742600, 4374000);

TEST(TrafficTables, MinutesOfADelay) {
    struct TCase {
        int32_t iSeconds, iMinutes;
    };
    const TCase KCases[] = {{-90, -1}, {-89, 0}, {-1, 0}, {0, 0},  {1, 1},    {29, 1},   {30, 1},
                            {89, 1},   {90, 2},  {149, 2}, {150, 3}, {3599, 60}, {3600, 60}};
    for (const TCase& c : KCases) EXPECT_EQ(RoundMinutes(c.iSeconds), c.iMinutes) << c.iSeconds;
}

TEST(TrafficTables, TheTrafficBarShowsByDelayAndDistance) {
    // For each whole minute of delay the farthest distance still shown.
    struct TCase {
        int32_t iFirstMinute, iLastMinute, iFarthest;
    };
    const TCase KCases[] = {{0, 0, 7000},     {1, 1, 15000},     {2, 2, 30000},     {3, 3, 45000},
                            {4, 4, 60000},    {5, 5, 75000},     {6, 10, 150000},   {11, 15, 200000},
                            {16, 20, 250000}, {21, 30, 300000}};
    for (const TCase& c : KCases)
        for (int32_t m = c.iFirstMinute; m <= c.iLastMinute; ++m) {
            // A delay of m minutes, at both ends of its rounding.
            for (int32_t seconds : {m * 60 - 30 + (m == 0 ? 30 : 0), m * 60 + 29}) {
                EXPECT_EQ(IsIncidentShownInTrafficBar(seconds, c.iFarthest, 1), 1) << m << " min";
                EXPECT_EQ(IsIncidentShownInTrafficBar(seconds, c.iFarthest + 1, 1), 0) << m << " min";
            }
        }
    EXPECT_EQ(IsIncidentShownInTrafficBar(31 * 60, 5000000, 1), 1);
    EXPECT_EQ(IsIncidentShownInTrafficBar(0, 5000000, 5), 1);  // a closure always
}

TEST(TrafficTables, MemoryPagesWalkFromTheNewestAcrossBlocks) {
    int32_t prototype = 7;
    CTrafficMemoryPage page(4, &prototype, int32_t(sizeof(int32_t)));
    EXPECT_EQ(page.First(), nullptr);
    page.Reset();  // never allocated: nothing to do
    std::vector<int32_t*> items;
    for (int32_t k = 0; k < 10; ++k) {
        items.push_back(page.AllocateAs<int32_t>());
        EXPECT_EQ(*items.back(), 7);  // a copy of the prototype
        *items.back() = k;
    }
    EXPECT_EQ(page.BlockCount(), 3);
    std::vector<int32_t> walked;
    for (void* p = page.First(); p; p = page.Next(p)) walked.push_back(*static_cast<int32_t*>(p));
    EXPECT_EQ(walked, (std::vector<int32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    // An array longer than a block has a block of its own; the next item
    // starts a new block of the normal size.
    int32_t* array = page.AllocateArrayOf<int32_t>(6);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(page.BlockCount(), 4);
    int32_t* next = page.AllocateAs<int32_t>();
    EXPECT_EQ(page.BlockCount(), 5);
    EXPECT_EQ(page.First(), next);
    EXPECT_EQ(page.AllocateArray(0), nullptr);
    // Only the last item is given back, made new again.
    *next = 99;
    page.FreeLast();
    EXPECT_NE(page.First(), next);
    // Reset keeps the first block and makes its items new.
    page.Reset();
    EXPECT_EQ(page.BlockCount(), 1);
    EXPECT_EQ(page.First(), nullptr);
    int32_t* again = page.AllocateAs<int32_t>();
    EXPECT_EQ(again, items[0]);
    EXPECT_EQ(*again, 7);
}

class TrafficStore : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iWorld.IsOpen()) << iWorld.Error();
        iWorld.StartTraffic();
        ASSERT_TRUE(iWorld.Provider());
        // Three references over Monaco streets.
        CData& map = iWorld.Data();
        const uint32_t nodes = map.NodeCount();
        for (uint32_t k = 1; iReferences.size() < 3 && k < 400; ++k) {
            const std::vector<int32_t> path =
                test::ShortestPath(map, int32_t(k * 7919 % nodes), int32_t(k * 104729 % nodes));
            if (path.size() < 4 || path.size() > 40) continue;
            const auto points = test::PxlrPointsForPath(map, path);
            if (points.empty()) continue;
            iPaths.push_back(path);
            iReferences.push_back(test::PxlrBytes(points));
        }
        ASSERT_EQ(iReferences.size(), 3u);
    }
    CTrafficInformationManager& Store() { return *iWorld.Manager().Store(); }
    std::vector<int32_t> Statuses() {
        std::vector<int32_t> out;
        for (const CTrafficIncident* n : Store().Current()) out.push_back(n->iStatus);
        return out;
    }
    std::vector<uint32_t> Ids() {
        std::vector<uint32_t> out;
        for (const CTrafficIncident* n : Store().Current()) out.push_back(n->ExportedId());
        return out;
    }
    // Class 0, 1 and 2 incidents on the three streets.
    std::vector<CTrafficEvent> Batch(uint16_t aSpeed = 40) {
        return {test::PxlrEvent(5, 1, iReferences[0], 0, aSpeed),
                test::PxlrEvent(KIncidentClass1 | 6, 1, iReferences[1], 0, 40),
                test::PxlrEvent(KIncidentClass2 | 7, 1, iReferences[2], 0, 40)};
    }
    test::TVirtualTrafficClock iClock;
    test::TTrafficWorld iWorld;
    std::vector<std::vector<int32_t>> iPaths;
    std::vector<std::vector<uint8_t>> iReferences;
};

TEST_F(TrafficStore, ABatchDeliveredAgainKeepsItsDecodings) {
    EXPECT_EQ(iWorld.Manager().UpdateGeneration(), 0);
    iWorld.Deliver(Batch());
    ASSERT_EQ(Ids(), (std::vector<uint32_t>{5, KIncidentClass2 | 7, KIncidentClass1 | 6}));
    EXPECT_EQ(Store().DecodeCount(), 3);
    EXPECT_EQ(Statuses(), (std::vector<int32_t>{EIncidentReplaced, EIncidentReplaced, EIncidentReplaced}));
    EXPECT_EQ(iWorld.Manager().UpdateGeneration(), 2);  // never 1
    for (const CTrafficIncident* n : Store().Current()) {
        const size_t street = n->ExportedId() == 5 ? 0 : IncidentClass(n->iId) == 1 ? 1 : 2;
        EXPECT_EQ(std::vector<int32_t>(n->iNodes, n->iNodes + n->iNodeCount), iPaths[street]);
    }
    iWorld.Deliver(Batch());
    EXPECT_EQ(Store().DecodeCount(), 3);
    EXPECT_EQ(Statuses(), (std::vector<int32_t>{EIncidentTakenOver, EIncidentTakenOver, EIncidentTakenOver}));
    EXPECT_EQ(iWorld.Manager().UpdateGeneration(), 3);
    for (const CTrafficIncident* n : Store().Current()) EXPECT_GT(n->iNodeCount, 1);
    // A stop starts the generations again.
    iWorld.Manager().Stop();
    EXPECT_EQ(iWorld.Manager().UpdateGeneration(), 0);
}

TEST_F(TrafficStore, ASpeedChangeDecodesAgainAndKeepsTheAvoidRequest) {
    iWorld.Deliver(Batch());
    iWorld.Manager().SetIncidentAvoided(5, 1);
    ASSERT_TRUE(Store().Current()[0]->iFlags & KIncidentAvoidRequested);
    iWorld.Deliver(Batch(20));
    EXPECT_EQ(Store().DecodeCount(), 4);
    const CTrafficIncident& changed = *Store().Current()[0];
    EXPECT_EQ(changed.ExportedId(), 5u);
    EXPECT_EQ(changed.iStatus, EIncidentReplaced);
    EXPECT_EQ(changed.iReportedSpeed, 20);
    EXPECT_TRUE(changed.iFlags & KIncidentAvoidRequested);
    EXPECT_EQ(std::vector<int32_t>(changed.iNodes, changed.iNodes + changed.iNodeCount), iPaths[0]);
    EXPECT_EQ(Store().Current()[1]->iStatus, EIncidentTakenOver);
}

TEST_F(TrafficStore, ReplaceClassesDecideWhatAnEmptyBatchDrops) {
    struct TCase {
        int32_t iReplace1, iReplace2;
        std::vector<uint32_t> iLeft;
    };
    const TCase KCases[] = {
        {0, 0, {KIncidentClass2 | 7, KIncidentClass1 | 6}},  // class 0 is never carried over
        {1, 0, {KIncidentClass2 | 7}},
        {0, 1, {KIncidentClass1 | 6}},
        {1, 1, {}},
    };
    for (const TCase& c : KCases) {
        iWorld.Deliver(Batch());
        iWorld.Deliver({}, c.iReplace1, c.iReplace2);
        EXPECT_EQ(Ids(), c.iLeft) << c.iReplace1 << c.iReplace2;
        for (const CTrafficIncident* n : Store().Current()) {
            EXPECT_EQ(n->iStatus, EIncidentKept);
            EXPECT_GT(n->iNodeCount, 1);  // carried with its decoding
        }
        iWorld.Deliver({}, 1, 1);
    }
}

TEST_F(TrafficStore, AnAvoidedIncidentTakesItsAvoidEntryAlongWhenItGoes) {
    iWorld.Deliver(Batch());
    CTrafficManager& m = iWorld.Manager();
    m.SetIncidentAvoided(5, 1);
    m.ApplyAvoidances(1);
    const std::vector<int32_t>& path = iPaths[0];
    CAvoid& avoid = *iWorld.AvoidList();
    ASSERT_TRUE(m.IncidentAt(m.FindIncident(5))->iFlags & KIncidentInAvoidList);
    EXPECT_TRUE(avoid.IsAvoided(path[0], path[1], 0));
    // Delivered again unchanged: the entry stays with it.
    iWorld.Deliver(Batch());
    EXPECT_TRUE(m.IncidentAt(m.FindIncident(5))->iFlags & KIncidentInAvoidList);
    EXPECT_TRUE(avoid.IsAvoided(path[0], path[1], 0));
    // Not delivered again: it goes, and so does its entry.
    iWorld.Deliver({}, 0, 0);
    EXPECT_LT(m.FindIncident(5), 0);
    EXPECT_FALSE(avoid.IsAvoided(path[0], path[1], 0));
}

// The test-script export of an incident.
class TScript : public MTrafficScriptWriter {
public:
    void WriteString(const char* aName, const char* aText) override { iValues[iPrefix + aName] = aText; }
    void WriteInt(const char* aName, int32_t aValue) override { iValues[iPrefix + aName] = std::to_string(aValue); }
    void WriteBool(const char* aName, int32_t aValue) override { iValues[iPrefix + aName] = aValue ? "true" : "false"; }
    void BeginSection(const char* aName) override { iPrefix = std::string(aName) + "."; }
    void EndSection() override { iPrefix.clear(); }
    std::map<std::string, std::string> iValues;
    std::string iPrefix;
};

TEST_F(TrafficStore, TheScriptExportOfAnIncident) {
    iWorld.Deliver(Batch());
    TScript out;
    Store().WriteIncident(out, 1);  // the class-2 incident
    EXPECT_EQ(out.iValues["incident_id"], std::to_string(KIncidentClass2 | 7));
    EXPECT_EQ(out.iValues["incident_server_id"], "7");
    EXPECT_EQ(out.iValues["status"], std::to_string(EIncidentReplaced));
    EXPECT_EQ(out.iValues["server_categ"], "1");
    EXPECT_EQ(out.iValues["RDSTMC.is_rdstmc"], "false");
    EXPECT_EQ(out.iValues["nr_tmc_codes"], "0");
    bool nodes = false;
    for (const auto& [name, value] : out.iValues)
        if (name.find("nr_nodes") != std::string::npos) nodes = value == std::to_string(iPaths[2].size());
    EXPECT_TRUE(nodes);
}

TEST_F(TrafficStore, IncidentNumbersWrap) {
    EXPECT_EQ(iWorld.Manager().NextIncidentNumber(1), 0);  // none
    iWorld.Deliver(Batch());
    CTrafficManager& m = iWorld.Manager();
    EXPECT_EQ(m.NextIncidentNumber(1), 2);
    EXPECT_EQ(m.NextIncidentNumber(3), 1);
    EXPECT_EQ(m.NextIncidentNumber(0), 2);
    EXPECT_EQ(m.PreviousIncidentNumber(1), 3);
    EXPECT_EQ(m.PreviousIncidentNumber(3), 2);
    EXPECT_EQ(m.PreviousIncidentNumber(9), 3);
    EXPECT_EQ(m.IncidentIdByNumber(1), 5u);
    EXPECT_EQ(m.FindIncident(KIncidentClass1 | 6), 2);
    EXPECT_LT(m.FindIncident(6), 0);
}

TEST_F(TrafficStore, RouteTrafficMessagesOnTheVirtualClock) {
    ASSERT_TRUE(iWorld.Plan(KFrom, KTo));
    // A jam on the route, so that traffic lies ahead.
    const CRouteBase& route = *iWorld.Route();
    std::vector<int32_t> stretch;
    for (int32_t k = route.NodeCount() / 2; k < route.NodeCount() && stretch.size() < 3; ++k)
        stretch.push_back(int32_t(route.Node(k).iNodeId));
    iWorld.Deliver({test::PxlrEvent(9, 1, test::PxlrBytes(test::PxlrPointsForPath(iWorld.Data(), stretch)), 0, 10)});
    ASSERT_EQ(iWorld.Manager().CountIncidentsOnRoute(), 1);
    iWorld.iMessages.clear();
    struct TStep {
        int64_t iAfterMs;
        int32_t iDelaySeconds;
        bool iMessage;
    };
    const TStep KSteps[] = {
        {0, 149, false},         // 2 minutes
        {1000, 151, true},       // 3 minutes: the first message
        {100000, 7 * 60, false}, // 7 minutes: not 5 more than told
        {1000, 8 * 60, true},    // 8 minutes, 102 s after the first
        {30000, 13 * 60, false}, // 5 more, but 30 s after the last
        {59000, 13 * 60, false}, // 89 s after
        {1000, 13 * 60, true},   // 90 s after
    };
    int32_t step = 0;
    for (const TStep& s : KSteps) {
        test::TVirtualTrafficClock::Advance(s.iAfterMs);
        iWorld.iFixedDelay = s.iDelaySeconds;
        const size_t before = iWorld.iMessages.size();
        iWorld.Manager().NotifyRouteTraffic(0);
        EXPECT_EQ(iWorld.iMessages.size() > before, s.iMessage) << "step " << step;
        ++step;
    }
    EXPECT_EQ(iWorld.iMessages.back(), "StrTrafficChanged");
    EXPECT_EQ(iWorld.iSounds.size(), 3u);
    // Without a route to follow, none.
    iWorld.iFollows = 0;
    test::TVirtualTrafficClock::Advance(200000);
    iWorld.iFixedDelay = 60 * 60;
    const size_t before = iWorld.iMessages.size();
    iWorld.Manager().NotifyRouteTraffic(0);
    EXPECT_EQ(iWorld.iMessages.size(), before);
}

}  // namespace

}  // namespace traffic_store_test
