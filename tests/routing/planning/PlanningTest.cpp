// Planning runs through the coordinator on the scheduler: every plan kind on
// a drawn map and on Monaco with its builder events, the chained repairs of
// failed runs, bad input, the saved route, the better-route decisions and
// avoiding parts of the route.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/stream/SerialStream.h"
#include "platform/Clock.h"
#include "routing/PlanPlaces.h"
#include "routing/RouteStream.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/routing/planning/PlanningTestSupport.h"
#include "tools/planrun/PlanRun.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace planning_test {

namespace {

using planrun::CPlanRunEnvironment;

// 100 m grid: a block of streets, a one-way back street, and k-l that no
// road joins to the rest.
const char* const KGrid = R"(
a---b---c---d
|   |   |   |
e---f---g---h
        |
        i       k---l
        |
        j
)";
const char* const KWays =
    "abcd residential name=North Street\n"
    "efgh residential name=Middle Street\n"
    "ae residential\nbf residential\ncg residential\ndh residential\n"
    "gi residential name=Dead End\nij residential name=Dead End\n"
    "kl residential name=Island Road\n";

class Planning : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iMap.IsOpen()) << iMap.Error();
        std::string error;
        ASSERT_EQ(iEnv.Open(iMap.OsPath(), error), 0) << error;
    }
    TRoutePlace At(char aLetter) { return planningtest::NodePlace(iMap, aLetter); }
    TPoint Point(char aLetter) { return planningtest::LetterPoint(iMap, aLetter); }
    // Plans kind 1 from aFrom to aTo and puts the car at aCar.
    void FirstRoute(char aFrom, char aTo, char aCar) {
        iEnv.PutVehicleAt(Point(aFrom));
        iEnv.Handler().PlanToDestination(At(aTo));
        iEnv.RunUntilIdle();
        ASSERT_GE(iEnv.Route()->NodeCount(), 2);
        iEnv.PutVehicleAt(Point(aCar));
    }
    std::string Letters() {
        std::string out;
        for (int32_t k = 0; k < iEnv.Route()->NodeCount(); ++k)
            for (const auto& [letter, id] : iMap.Map().iNodes)
                if (uint32_t(id) == iEnv.Route()->Node(k).iNodeId) out += letter;
        return out;
    }
    int32_t LastEvent() { return iEnv.Events().iEvents.empty() ? -1 : iEnv.Events().iEvents.back().iEvent; }

    test::TFixtureMapData iMap{KGrid, KWays};
    CPlanRunEnvironment iEnv;
};

// Each kind from a table of requests, with its runs and its events.
TEST_F(Planning, EveryPlanKindOnADrawnMap) {
    struct TCase {
        int32_t iKind;
        const char* iRuns;      // the kinds of the runs, in order
        const char* iSequence;  // the last run's events (progress folded)
        const char* iRoute;     // the route's nodes afterwards
    };
    const TCase KCases[] = {
        {0, "0", "0,7,4,5,8,9,10", "abcd"},
        {1, "1", "0,7,4,5,8,9,10", "abcd"},
        {2, "1,2,3", "0,7,4,5,8,9,10", "fbcd"},
        {3, "1,3", "0,7,4,5,8,9,10", "fbcd"},
        {4, "1,4", "0,7,4,5,8,9,10", "abcd"},  // not following: from the route's departure
        {5, "1,5", "0,15", "abcd"},  // too short a route to avoid its middle
        // The route's departure at a lies on a itself: it sets off south,
        // a turn fewer than along a-b.
        {6, "1,6", "0,7,4,5,8,9,10", "aefghd"},
        {7, "1,7", "0,7,4,5,8,9,10", "aefgij"},  // round the avoided b-c
        {8, "1,8", "0,7,4,5,8,9,10", "bcd"},
        {9, "1,9", "0,7,4,13", "abcd"},
        {10, "1,10", "0,7,4,13", "abcd"},
        {11, "1,11", "0,7,4,5,8,9,10", "abcd"},
        {12, "1,12", "0,6,7,4,5,8,9,10", "bcgi"},  // from the car at b, on none of its lines
        {13, "1,13", "0,7,4,13", "abcd"},
    };
    for (const TCase& c : KCases) {
        SCOPED_TRACE("kind " + std::to_string(c.iKind));
        CPlanRunEnvironment env;
        std::string error;
        ASSERT_EQ(env.Open(iMap.OsPath(), error), 0) << error;
        env.Pois().Add(0, Point('i'), "fuel");
        CPlanningHandler& h = env.Handler();
        auto at = [&](char aLetter) { return At(aLetter); };
        if (c.iKind == 0) {
            h.PlanRoute(at('a'), at('d'), 0, 0, 1);
        } else {
            env.PutVehicleAt(Point('a'));
            // Avoiding the stretch ahead needs ways off the route after it.
            h.PlanToDestination(at(c.iKind == 7 ? 'j' : 'd'));
            if (c.iKind != 1) {
                env.RunUntilIdle();
                ASSERT_GE(env.Route()->NodeCount(), 4);
                CStandingTracker& car = env.Vehicle();
                switch (c.iKind) {
                case 2:
                case 3:
                    env.PutVehicleAt(Point('f'));
                    car.iOnRoute = 0;
                    car.iLeftNode = c.iKind == 2 ? 0 : -1;
                    car.iOldRoads = const_cast<CRouteRoads*>(env.Route()->Roads());
                    car.iEndIndex = 3;
                    h.OnOffRoute();
                    break;
                case 4: env.PutVehicleAt(Point('f')); h.Recalculate(0); break;
                case 5: h.AvoidFromInstruction(-1, 0); break;
                case 6: {
                    env.PutVehicleAt(Point('f'));
                    TRoutePlace via = at('g');
                    h.PlanVia(via, 0);
                    break;
                }
                case 7:
                    car.iOnRoute = 1, car.iRouteIndex = 0, car.iEndIndex = env.Route()->NodeCount() - 1;
                    ASSERT_EQ(h.AvoidPartOfRoute(100, 0), 1);
                    break;
                case 8: h.ReplanFromTracker(1); break;
                case 9:
                case 10:
                case 13:
                    car.iOnRoute = 1;
                    car.iMatched.iFrom = iMap.NodeId('a'), car.iMatched.iTo = iMap.NodeId('b');
                    h.StartBackgroundReplan(c.iKind == 9, c.iKind == 13, 0);
                    break;
                case 11: h.ReplanAfterSettingsChange(); break;
                case 12: env.PutVehicleAt(Point('b')); h.PlanToNearestPoi(0); break;
                default: break;
                }
            }
        }
        env.RunUntilIdle();
        // A waiting better-route check with nothing better is rejected.
        if (env.Builder().StepNumber() == 16) {
            env.Builder().SetDecision(CRouteBuilder::EDecisionRejected);
            env.RunUntilIdle();
        }
        std::string runs;
        for (int32_t k : env.Events().RunKinds()) runs += (runs.empty() ? "" : ",") + std::to_string(k);
        EXPECT_EQ(runs, c.iRuns);
        const int32_t last = int32_t(env.Events().RunKinds().size());
        EXPECT_EQ(env.Events().Milestones(last), c.iSequence);
        std::string letters;
        for (int32_t k = 0; k < env.Route()->NodeCount(); ++k)
            for (const auto& [letter, id] : iMap.Map().iNodes)
                if (uint32_t(id) == env.Route()->Node(k).iNodeId) letters += letter;
        EXPECT_EQ(letters, c.iRoute);
        EXPECT_FALSE(env.Handler().IsPlanning());
    }
}

// The route of aFrom saved into a buffer: the bytes used; and a saved route
// read back for the map of aFresh.
int32_t SaveRoute(CPlanRunEnvironment& aFrom, uint8_t* aBuffer, int32_t aSize) {
    CRouteStream saved;
    saved.iRoute = aFrom.Route();
    CSerialStream out;
    out.OpenMemory(true, aBuffer, aSize);
    saved.Serialize(out, &aFrom.Data(), 7, 0, 1, 1234, 0);
    return out.Close();
}

void ReadRoute(CPlanRunEnvironment& aFresh, const uint8_t* aBuffer, int32_t aUsed, CRouteStream& aRecord) {
    CSerialStream in;
    in.OpenMemory(false, const_cast<uint8_t*>(aBuffer), aUsed);
    aRecord.Serialize(in, &aFresh.Data(), 7, 0, 0, 0, 0);
    EXPECT_EQ(in.Error(), 0);
}

// What the start and the destination are called travels with them into the
// route: a place's own title, the road a point is put on, the road a bare
// position starts on, the name of a point of interest planned to.
TEST_F(Planning, PlacesKeepTheirTitlesIntoTheRoute) {
    const auto between = [&](char aA, char aB) {
        const TPoint a = Point(aA), b = Point(aB);
        return TPoint((a.x + b.x) / 2, (a.y + b.y) / 2 + 5);
    };
    TRoutePlace onNorth, onBack;
    ASSERT_EQ(PlaceOnNearestRoad(iMap.Data(), between('c', 'd'), 100, onNorth), 0);
    EXPECT_EQ(onNorth.iTitle, "North Street");
    ASSERT_EQ(PlaceOnNearestRoad(iMap.Data(), between('a', 'e'), 100, onBack), 0);
    EXPECT_EQ(onBack.iTitle, "undefined");  // unnamed: the map's text for it (no language here)
    // Into a search point and back.
    TSearchPoint point;
    ASSERT_EQ(SearchPointOfPlace(iMap.Data(), onNorth, point), 0);
    EXPECT_EQ(point.iTitle, "North Street");
    EXPECT_EQ(PlaceOfSearchPoint(point).iTitle, "North Street");

    TRoutePlace home = At('a');
    home.iTitle = "Home";
    iEnv.Handler().PlanRoute(home, onNorth, 0, 0, 1);
    iEnv.RunUntilIdle();
    ASSERT_GE(iEnv.Route()->NodeCount(), 2);
    EXPECT_EQ(iEnv.Route()->Departure().iTitle, "Home");
    EXPECT_EQ(iEnv.Route()->Destination().iTitle, "North Street");

    TRoutePlace bare;
    bare.iKind = TRoutePlace::EPosition;
    bare.iPoint = bare.iEntered = between('f', 'g');
    iEnv.Handler().PlanRoute(bare, At('d'), 0, 0, 1);
    iEnv.RunUntilIdle();
    ASSERT_GE(iEnv.Route()->NodeCount(), 2);
    EXPECT_EQ(iEnv.Route()->Departure().iTitle, "Middle Street");

    // A restored route's ends on a road are called by it again (the saved
    // route keeps no titles); a node place stays untitled.
    iEnv.Handler().PlanRoute(At('a'), onNorth, 0, 0, 1);
    iEnv.RunUntilIdle();
    static uint8_t buffer[40000];
    const int32_t used = SaveRoute(iEnv, buffer, sizeof buffer);
    ASSERT_GT(used, 0);
    CPlanRunEnvironment fresh;
    std::string error;
    ASSERT_EQ(fresh.Open(iMap.OsPath(), error), 0);
    CRouteStream record;
    ReadRoute(fresh, buffer, used, record);
    EXPECT_EQ(record.Destination().iTitle, "");
    CStreamedRouteBuilderDelegate delegate(&fresh, &fresh.Handler(), &fresh.Builder(), nullptr);
    TPlanRequest request;
    ASSERT_EQ(fresh.Builder().StartFromStream(fresh, &delegate, record, request, 80), 1);
    fresh.RunUntilIdle();
    ASSERT_GE(fresh.Route()->NodeCount(), 2);
    EXPECT_EQ(fresh.Route()->Destination().iTitle, "North Street");
    EXPECT_EQ(fresh.Route()->Departure().iTitle, "");

    iEnv.Pois().Add(0, Point('i'), "fuel");
    iEnv.PutVehicleAt(Point('b'));
    iEnv.Handler().PlanToNearestPoi(0);
    iEnv.RunUntilIdle();
    ASSERT_GE(iEnv.Route()->NodeCount(), 2);
    EXPECT_EQ(iEnv.Route()->Destination().iTitle, "fuel");
}

// A traffic manager whose closure blocks the back street until traffic is
// set aside.
class TClosingTraffic : public MPlanningTraffic {
public:
    TClosingTraffic(CAvoid& aAvoid, int32_t aFrom, int32_t aTo) : iAvoid(aAvoid) {
        const int32_t nodes[2] = {aFrom, aTo};
        iId = iAvoid.AddNodePath(nodes, 2, 0, 3, 0);
    }
    int32_t IsActive() override { return 1; }
    void SetArea(const TRect&) override {}
    int32_t CountIncidentsOnRoute() override { return 0; }
    void RemoveClosureAvoidances() override {}
    void ClearAvoidRequests() override {
        if (iId >= 0) iAvoid.Remove(uint16_t(iId));
        iId = -1;
        ++iCleared;
    }
    void ApplyAvoidances(int32_t) override {}
    void ReplanResult(int32_t) override {}
    void ResetAvoidanceState() override {}
    CAvoid& iAvoid;
    int32_t iId;
    int32_t iCleared = 0;
};

TEST_F(Planning, FailedRunsAreRepairedAsChainedRuns) {
    // Kind 2 that cannot rejoin becomes a fresh kind 3.
    FirstRoute('a', 'd', 'h');
    CStandingTracker& car = iEnv.Vehicle();
    car.iOnRoute = 0;
    car.iLeftNode = 2;
    car.iOldRoads = const_cast<CRouteRoads*>(iEnv.Route()->Roads());
    car.iEndIndex = 3;
    iEnv.Handler().OnOffRoute();
    iEnv.RunUntilIdle();
    EXPECT_EQ(iEnv.Events().RunKinds(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(iEnv.Events().Milestones(2), "0,16");
    EXPECT_EQ(LastEvent(), EBuilderFinished);
    EXPECT_EQ(Letters(), "hd");
}

TEST_F(Planning, AFailedFreshPlanIsRetriedOnceWithTrafficSetAside) {
    FirstRoute('a', 'j', 'a');
    // The closure is on the only way to j.
    TClosingTraffic traffic(*iEnv.Avoid(), iMap.NodeId('g'), iMap.NodeId('i'));
    iEnv.SetTraffic(&traffic);
    iEnv.Vehicle().iLeftNode = -1;
    iEnv.PutVehicleAt(Point('b'));
    iEnv.Handler().OnOffRoute();
    iEnv.RunUntilIdle();
    const std::vector<int32_t> kinds = iEnv.Events().RunKinds();
    EXPECT_EQ(kinds, (std::vector<int32_t>{1, 3, 3}));
    EXPECT_EQ(iEnv.Events().Milestones(2), "0,12");
    EXPECT_EQ(iEnv.Events().Milestones(3), "0,7,4,5,8,9,10");
    EXPECT_EQ(traffic.iCleared, 1);
    EXPECT_EQ(iEnv.Handler().TrafficRetries(), 1);
}

TEST_F(Planning, BadInput) {
    // Unreachable: nothing joins k to the rest; the run ends, nothing is
    // chained and the coordinator is idle.
    iEnv.PutVehicleAt(Point('a'));
    iEnv.Handler().PlanToDestination(At('k'));
    iEnv.RunUntilIdle();
    EXPECT_TRUE(LastEvent() == EBuilderNoRoute || LastEvent() == EBuilderUnreachable) << LastEvent();
    EXPECT_EQ(iEnv.Route()->NodeCount(), 0);
    EXPECT_FALSE(iEnv.Handler().IsPlanning());
    // The destination is the departure: the route is there already, a
    // stretch of no length on the car's line, and replaces the one planned
    // before.
    iEnv.Handler().PlanToDestination(At('d'));
    iEnv.RunUntilIdle();
    ASSERT_EQ(LastEvent(), EBuilderFinished);
    const int32_t generation = iEnv.Route()->GetGeneration();
    const int32_t runs = int32_t(iEnv.Events().RunKinds().size());
    iEnv.Handler().PlanToDestination(iEnv.Vehicle().iPosition);
    iEnv.RunUntilIdle();
    EXPECT_EQ(int32_t(iEnv.Events().RunKinds().size()), runs + 1);
    EXPECT_EQ(iEnv.Events().Milestones(runs + 1), "0,7,4,5,8,9,10");
    EXPECT_GT(iEnv.Route()->GetGeneration(), generation);
    EXPECT_EQ(iEnv.Route()->NodeCount(), 2);
    EXPECT_EQ(iEnv.Route()->GetTotalLength(), 0);
    EXPECT_FALSE(iEnv.Handler().IsPlanning());
    // The node a itself (the car stands on a-b at a): a place of another
    // kind, so the two stay; the route is the direct goal, the car's line
    // to a, of no length.
    iEnv.Handler().PlanToDestination(At('a'));
    iEnv.RunUntilIdle();
    EXPECT_EQ(iEnv.Events().Milestones(runs + 2), "0,7,4,5,8,9,10");
    EXPECT_EQ(iEnv.Route()->NodeCount(), 2);
    EXPECT_EQ(iEnv.Route()->GetTotalLength(), 0);
    // An empty destination cannot be used.
    iEnv.Handler().PlanToDestination(TRoutePlace());
    iEnv.RunUntilIdle();
    EXPECT_EQ(LastEvent(), EBuilderUnreachable);
}

TEST_F(Planning, ACancelInEveryStepEndsTheRunWithEvent17) {
    std::set<int32_t> seen;
    for (int32_t target = 1; target <= 19; ++target) {
        CPlanRunEnvironment env;
        std::string error;
        ASSERT_EQ(env.Open(iMap.OsPath(), error), 0);
        env.PutVehicleAt(Point('a'));
        env.Handler().PlanToDestination(At('d'));
        bool reached = false;
        for (int32_t pass = 0; pass < 1000 && env.Handler().IsPlanning(); ++pass) {
            if (env.Builder().StepNumber() == target) {
                reached = true;
                env.Handler().CancelPlanning();
                break;
            }
            env.Scheduler().RunPass();
        }
        if (!reached) continue;
        seen.insert(target);
        env.RunUntilIdle();
        EXPECT_EQ(env.Events().iEvents.back().iEvent, EBuilderCancelled) << "step " << target;
        EXPECT_FALSE(env.Handler().IsPlanning());
        // A cancelled plan to a destination leaves the destination empty.
        EXPECT_EQ(env.Handler().GetDestination(), nullptr);
    }
    // The run passed its start, search, route object, times and instruction steps.
    EXPECT_TRUE(seen.count(1) && seen.count(2) && seen.count(8) && seen.count(12) && seen.count(15) && seen.count(17))
        << seen.size();
}

TEST_F(Planning, TheMapClosedMidPlanEndsTheRun) {
    iEnv.PutVehicleAt(Point('a'));
    iEnv.Handler().PlanToDestination(At('d'));
    iEnv.Scheduler().RunPass();
    iEnv.Scheduler().RunPass();
    iEnv.Data().CloseMap();
    iEnv.RunUntilIdle();
    EXPECT_TRUE(IsFinalBuilderEvent(LastEvent()));
    EXPECT_NE(LastEvent(), EBuilderFinished);
}

// ---- the saved route

// A route with the node ids it is given (nothing else is read).
class TIdRoute : public CRoute {
public:
    TIdRoute(const std::vector<uint32_t>& aIds) : CRoute(nullptr) {
        iNodes = new TRouteNodeInfo[aIds.size()];
        iNodeCount = int32_t(aIds.size());
        for (size_t i = 0; i < aIds.size(); ++i) iNodes[i].iNodeId = aIds[i];
    }
};

std::vector<int32_t> WrittenInts(CRouteStream& aStream, int32_t aCount, int32_t* aUsed = nullptr) {
    static uint8_t buffer[40000];
    CSerialStream out;
    out.OpenMemory(true, buffer, sizeof buffer);
    aStream.Serialize(out, nullptr, 7, 0, 1, 0, 0);
    const int32_t used = out.Close();
    if (aUsed) *aUsed = used;
    CSerialStream in;
    in.OpenMemory(false, buffer, used);
    std::vector<int32_t> values;
    for (int32_t i = 0; i < aCount; ++i) {
        int32_t v = 0;
        in.Int(v);
        if (in.Error()) break;
        values.push_back(v);
    }
    return values;
}

TEST(RouteStreamFormat, NodeIdsAsDifferencesAndTheSizeLimit) {
    TIdRoute route({1000, 1003, 990});
    CRouteStream stream;
    stream.iRoute = &route;
    EXPECT_EQ(WrittenInts(stream, 5), (std::vector<int32_t>{897682, 3, 1000, 67, 51}));
    TIdRoute one({42});
    stream.iRoute = &one;
    EXPECT_EQ(WrittenInts(stream, 3), (std::vector<int32_t>{897681, 1, 42}));
    // 9,000 nodes would take the stream past 35,999 bytes: count 0 and
    // nothing more.
    std::vector<uint32_t> many(9000);
    for (size_t i = 0; i < many.size(); ++i) many[i] = uint32_t(i);
    TIdRoute big(many);
    stream.iRoute = &big;
    int32_t used = 0;
    EXPECT_EQ(WrittenInts(stream, 4, &used), (std::vector<int32_t>{897682, 0}));
    EXPECT_LT(used, 64);
}

TEST_F(Planning, TheSavedRouteIsRestoredToTheSameRoadList) {
    FirstRoute('a', 'h', 'a');
    const std::string before = Letters();
    static uint8_t buffer[40000];
    const int32_t used = SaveRoute(iEnv, buffer, sizeof buffer);
    ASSERT_GT(used, 0);

    CPlanRunEnvironment fresh;
    std::string error;
    ASSERT_EQ(fresh.Open(iMap.OsPath(), error), 0);
    CRouteStream record;
    ReadRoute(fresh, buffer, used, record);
    ASSERT_EQ(record.NodeCount(), iEnv.Route()->NodeCount());
    EXPECT_EQ(record.ClockTime(), 1234);
    EXPECT_EQ(record.PlanKind(), 1);
    // Written again before it became a route (no route yet), the record
    // kept is written as it was read, byte for byte; not kept, no route.
    for (int32_t keep : {1, 0}) {
        SCOPED_TRACE(keep);
        static uint8_t again[40000];
        record.iRoute = nullptr;
        record.iKeepRecord = keep;
        CSerialStream out;
        out.OpenMemory(true, again, sizeof again);
        record.Serialize(out, &fresh.Data(), 7, 3, 5, 99, 1);
        const int32_t written = out.Close();
        if (keep) EXPECT_EQ(std::vector<uint8_t>(again, again + written), std::vector<uint8_t>(buffer, buffer + used));
        CRouteStream back;
        ReadRoute(fresh, again, written, back);
        EXPECT_EQ(back.NodeCount(), keep ? record.NodeCount() : 0);
    }
    record.iKeepRecord = 0;
    CStreamedRouteBuilderDelegate delegate(&fresh, &fresh.Handler(), &fresh.Builder(), nullptr);
    TPlanRequest request;
    ASSERT_EQ(fresh.Builder().StartFromStream(fresh, &delegate, record, request, 80), 1);
    fresh.RunUntilIdle();
    EXPECT_EQ(fresh.Builder().LastEvent(), EBuilderFinished);
    ASSERT_EQ(fresh.Route()->NodeCount(), iEnv.Route()->NodeCount());
    for (int32_t k = 0; k < fresh.Route()->NodeCount(); ++k)
        EXPECT_EQ(fresh.Route()->Node(k).iNodeId, iEnv.Route()->Node(k).iNodeId);
    EXPECT_EQ(fresh.Route()->GetTotalLength(), iEnv.Route()->GetTotalLength());

    // The current route stays whatever a later record holds.
    const int32_t routeNodes = fresh.Route()->NodeCount();
    for (int32_t cut : {1, 3, 9}) {
        std::vector<uint8_t> damaged(buffer, buffer + used);
        damaged[size_t(used - cut)] ^= 0x5A;
        CRouteStream bad;
        CSerialStream again;
        again.OpenMemory(false, damaged.data(), used);
        bad.Serialize(again, &fresh.Data(), 7, 0, 0, 0, 0);
        EXPECT_EQ(bad.NodeCount(), 0) << cut;
        EXPECT_EQ(fresh.Builder().StartFromStream(fresh, &delegate, bad, request, 80), 0);
        EXPECT_EQ(fresh.Route()->NodeCount(), routeNodes);
    }
}

// A record written field by field (the layout of the saved route, as the
// format gives it), with one field changed at a time, and an Int after it.
struct TRecordFields {
    int32_t iFormat = CRouteStream::KFormatDelta;
    std::vector<uint32_t> iIds;
    uint32_t iDamageId = 0;  // replaces the last id when not 0
    int32_t iDepartureNode = -1, iDestinationNode = -1;  // node places
    int32_t iViaCount = 0;
    int32_t iRouteType = 2;
    int32_t iPlanKind = 1;
    int32_t iEnd = CRouteStream::KFormatSingle;
};

int32_t WriteRecord(const TRecordFields& aFields, uint8_t* aBuffer, int32_t aSize, int32_t aAfter) {
    CSerialStream out;
    out.OpenMemory(true, aBuffer, aSize);
    int32_t v = aFields.iFormat;
    out.Int(v);
    int32_t n = int32_t(aFields.iIds.size());
    out.Int(n);
    std::vector<uint32_t> ids = aFields.iIds;
    if (aFields.iDamageId) ids.back() = aFields.iDamageId;
    for (int32_t k = 0; k < n; ++k) {
        v = k == 0 ? int32_t(ids[0]) : int32_t(ids[size_t(k)]) - int32_t(ids[size_t(k - 1)]) + 64;
        out.Int(v);
    }
    for (int32_t node : {aFields.iDepartureNode, aFields.iDestinationNode}) {
        // kind, map id, entered x, y, point x, y, node, second node, shape
        // index, city radius, house number, side
        const int32_t place[12] = {TRoutePlace::ENode, 7, 0, 0, 0, 0, node, -1, -1, 0, -1, 0x80};
        for (int32_t w : place) {
            v = w;
            out.Int(v);
        }
    }
    if (out.Version() >= CRouteStream::KViaVersion) {
        v = aFields.iViaCount;
        out.Int(v);
    }
    v = aFields.iRouteType;
    out.Int(v);
    out.Marker(CRouteStream::KClockTag);
    v = 1234;
    out.Int(v);
    int32_t on = 1, off = 0;
    out.Bool(on);
    out.Bool(off);
    out.Marker(CRouteStream::KKindTag);
    v = aFields.iPlanKind;
    out.Int(v);
    v = aFields.iEnd;
    out.Int(v);
    v = aAfter;
    out.Int(v);
    return out.Close();
}

TEST_F(Planning, ADamagedSavedRouteIsRefusedAndTheStreamReadsOnWhenItCan) {
    const std::vector<uint32_t> ids = {uint32_t(iMap.NodeId('a')), uint32_t(iMap.NodeId('b')),
                                       uint32_t(iMap.NodeId('c'))};
    const uint32_t beyond = uint32_t(iEnv.Data().NodeCount()) + 5;
    struct TCase {
        const char* iWhat;
        TRecordFields iFields;
        int32_t iNodes;      // nodes of the record read
        int32_t iError;      // the stream's error
        int32_t iRefused;
        bool iReadsOn;       // the Int after the record is read
    };
    auto fields = [&](auto aChange) {
        TRecordFields f;
        f.iIds = ids;
        f.iDepartureNode = iMap.NodeId('a');
        f.iDestinationNode = iMap.NodeId('c');
        aChange(f);
        return f;
    };
    const int32_t range = CSerialStream::KErrRange, dropped = CRouteStream::KErrBadRoute;
    const TCase KCases[] = {
        {"intact", fields([](TRecordFields&) {}), 3, 0, 0, true},
        // Not on this map: dropped, the settings after it read on.
        {"an id beyond the map", fields([&](TRecordFields& f) { f.iDamageId = beyond; }), 0, 0, dropped, true},
        {"a departure beyond the map", fields([&](TRecordFields& f) { f.iDepartureNode = int32_t(beyond); }), 0, 0,
         dropped, true},
        {"nodes that do not end at the destination",
         fields([&](TRecordFields& f) { f.iDestinationNode = iMap.NodeId('h'); }), 0, 0, dropped, true},
        // Framing: error 5, nothing more read.
        {"a route type out of its range", fields([](TRecordFields& f) { f.iRouteType = 9; }), 0, range, range, false},
        {"a plan kind out of its range", fields([](TRecordFields& f) { f.iPlanKind = 20; }), 0, range, range, false},
        {"a wrong end mark", fields([](TRecordFields& f) { f.iEnd = 12345; }), 0, range, range, false},
        {"an unknown format", fields([](TRecordFields& f) { f.iFormat = 5; }), 0, range, range, false},
        {"a via count beyond any route", fields([](TRecordFields& f) { f.iViaCount = 100000; }), 0, range, range,
         false},
    };
    for (const TCase& c : KCases) {
        SCOPED_TRACE(c.iWhat);
        static uint8_t buffer[4096];
        const int32_t used = WriteRecord(c.iFields, buffer, sizeof buffer, 4242);
        ASSERT_GT(used, 0);
        CSerialStream in;
        in.OpenMemory(false, buffer, used);
        if (std::string(c.iWhat) == "a via count beyond any route" && in.Version() < CRouteStream::KViaVersion)
            continue;  // a stream without vias has no count to damage
        CRouteStream record;
        record.Serialize(in, &iEnv.Data(), 7, 0, 0, 0, 0);
        EXPECT_EQ(record.NodeCount(), c.iNodes);
        EXPECT_EQ(in.Error(), c.iError);
        EXPECT_EQ(record.RefusedWith(), c.iRefused);
        int32_t after = 0;
        in.Int(after);
        EXPECT_EQ(after == 4242 && !in.Error(), c.iReadsOn);
        if (c.iNodes) {
            EXPECT_EQ(record.RouteType(), 2);
            EXPECT_EQ(record.PlanKind(), 1);
            EXPECT_EQ(record.ClockTime(), 1234);
        }
    }
}

// ---- the better-route decisions

using planningtest::TQuestion;

TEST(BetterRoute, DecisionTable) {
    platform::TVirtualClock clock(1000000);
    platform::SetClock(&clock);
    struct TCase {
        int32_t iPreference;
        int32_t iSaving;
        int32_t iAnswer;    // -1 none, 0 keep, 1 take
        int32_t iDecision;  // 3 apply, 2 keep
        int32_t iAsked;
    };
    const TCase KCases[] = {
        {0, 121, -1, 3, 0},  // automatic: 120 s or more is applied at once
        {0, 119, -1, 2, 0},
        {1, 121, -1, 2, 0},  // asking starts at 240 s
        {1, 239, -1, 2, 0},
        {1, 240, 1, 3, 1},   // asked, the driver takes it
        {1, 240, 0, 2, 1},   // asked, the driver keeps the route
        {1, 240, -1, 2, 1},  // asked, no answer: the route stays
    };
    for (const TCase& c : KCases) {
        SCOPED_TRACE(std::to_string(c.iPreference) + "/" + std::to_string(c.iSaving));
        MPlanningEnvironment* none = nullptr;
        CBetterRouteFoundWarner warner(none);
        TQuestion question;
        warner.SetQuestion(&question);
        warner.ResetThresholds(0);
        const int32_t flags = warner.Compare(c.iPreference == 0, 0, 0, c.iSaving, 0, 0);
        int32_t decision = (flags & CBetterRouteFoundWarner::KFlagB) ? 3 : 2;
        int32_t asked = 0;
        if (c.iPreference != 0) {
            decision = 2;
            if (warner.Warn(0, 0, 0, c.iSaving, 0, 0, 0, 600)) {
                asked = 1;
                int32_t r = 1;
                for (int32_t i = 0; i < 100 && r == 1; ++i) {
                    if (c.iAnswer >= 0 && warner.StepNumber() == 3) warner.Answer(c.iAnswer);
                    r = warner.Step(0);
                    clock.Advance(1000);
                }
                decision = r == 2 ? 3 : 2;
            }
        }
        EXPECT_EQ(decision, c.iDecision);
        EXPECT_EQ(asked, c.iAsked);
        EXPECT_EQ(question.iQuestions, c.iAsked);
        if (asked) EXPECT_NE(question.iShown.find("StrContinuousReplanQuickMessageNewRoute 4"), std::string::npos);
        if (asked && c.iAnswer < 0) EXPECT_EQ(question.iClosed, 1);
    }
    platform::SetClock(nullptr);
}

TEST(BetterRoute, ThresholdsAdvanceAndTheArrivalCheck) {
    platform::TVirtualClock clock(1000000);
    platform::SetClock(&clock);
    CBetterRouteFoundWarner warner(nullptr);
    warner.ResetThresholds(0);
    EXPECT_EQ(warner.SavingThreshold(), 240);
    EXPECT_EQ(warner.ArrivalThreshold(), 300);
    // An asked saving of 300 s raises the next threshold.
    warner.Compare(0, 0, 0, 300, 0, 1);
    EXPECT_EQ(warner.SavingThreshold(), 600);
    // A delay of 400 s: flag A and C (without the arrival feature A sets C).
    EXPECT_EQ(warner.Compare(0, 0, 400, 0, 0, 0), CBetterRouteFoundWarner::KFlagA | CBetterRouteFoundWarner::KFlagC);
    EXPECT_EQ(warner.Compare(0, 0, 0, 0, 1, 0), CBetterRouteFoundWarner::KClosed);
    platform::SetClock(nullptr);
}

}  // namespace

}  // namespace planning_test
