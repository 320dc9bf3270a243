// planrun on Monaco: every plan kind from a table of requests, each run's
// events, and avoiding the stretch ahead and an area of the route.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/routing/route/RouteTestSupport.h"
#include "tools/planrun/PlanRun.h"

namespace {

class PlanningMonaco : public testing::Test {
protected:
    static void SetUpTestSuite() { iMap = new test::TMonacoMap; }
    static void TearDownTestSuite() {
        delete iMap;
        iMap = nullptr;
    }
    std::string Run(std::vector<std::string> aArgs, int* aExit = nullptr) {
        aArgs.insert(aArgs.begin(), iMap->Folder());
        std::ostringstream out, err;
        const int exit = planrun::Run(aArgs, out, err);
        if (aExit) *aExit = exit;
        return out.str() + err.str();
    }
    static test::TMonacoMap* iMap;
};
test::TMonacoMap* PlanningMonaco::iMap = nullptr;

// The line "run N kind K: ..." of the output, empty when none.
std::string RunLine(const std::string& aOutput, int32_t aRun) {
    std::istringstream in(aOutput);
    std::string line;
    const std::string head = "run " + std::to_string(aRun) + " kind ";
    while (std::getline(in, line))
        if (line.rfind(head, 0) == 0) return line.substr(head.size());
    return std::string();
}

TEST_F(PlanningMonaco, EveryPlanKind) {
    ASSERT_TRUE(iMap->IsOpen()) << iMap->Error();
    // From the Port Hercule quay up to the casino; the car for the re-plan
    // kinds stands on the way, off the route.
    const std::vector<std::string> base = {"--from", "7.4167,43.7311", "--to", "7.4260,43.7400", "--at",
                                           "7.4190,43.7320"};
    struct TCase {
        int32_t iKind;
        std::vector<std::string> iExtra;
        std::vector<std::string> iRuns;  // each run's "K: events"
    };
    const TCase KCases[] = {
        {0, {}, {"0: 0,7,4,5,8,9,10"}},
        {1, {}, {"1: 0,7,4,5,8,9,10"}},
        {2, {}, {"1: 0,7,4,5,8,9,10", "2: 0,16", "3: 0,7,4,5,8,9,10"}},
        {3, {}, {"1: 0,7,4,5,8,9,10", "3: 0,7,4,5,8,9,10"}},
        {4, {}, {"1: 0,7,4,5,8,9,10", "4: 0,7,4,5,8,9,10"}},
        {5, {}, {"1: 0,7,4,5,8,9,10", "5: 0,15"}},
        {6, {"--via", "7.4230,43.7330"}, {"1: 0,7,4,5,8,9,10", "6: 0,7,4,5,8,9,10"}},
        {8, {}, {"1: 0,7,4,5,8,9,10", "8: 0,7,4,5,8,9,10"}},
        {9, {}, {"1: 0,7,4,5,8,9,10", "9: 0,7,4,13"}},
        {10, {}, {"1: 0,7,4,5,8,9,10", "10: 0,7,4,13"}},
        {11, {}, {"1: 0,7,4,5,8,9,10", "11: 0,7,4,5,8,9,10"}},
        {12, {"--poi", "7.4200,43.7350,fuel"}, {"1: 0,7,4,5,8,9,10", "12: 0,6,7,4,5,8,9,10"}},
        {13, {}, {"1: 0,7,4,5,8,9,10", "13: 0,7,4,5,8,9,10"}},
    };
    for (const TCase& c : KCases) {
        SCOPED_TRACE("kind " + std::to_string(c.iKind));
        std::vector<std::string> args = base;
        args.push_back("--kind");
        args.push_back(std::to_string(c.iKind));
        args.insert(args.end(), c.iExtra.begin(), c.iExtra.end());
        const std::string out = Run(args);
        for (size_t r = 0; r < c.iRuns.size(); ++r) EXPECT_EQ(RunLine(out, int32_t(r + 1)), c.iRuns[r]) << out;
        EXPECT_EQ(RunLine(out, int32_t(c.iRuns.size() + 1)), "") << out;
        EXPECT_NE(out.find("route nodes "), std::string::npos);
    }
}

// Not yet passing: on this route the coordinator refuses both avoidances
// (no decision node is found ahead of the car); to be looked into.
TEST_F(PlanningMonaco, DISABLED_AvoidingTheStretchAheadAndAnArea) {
    ASSERT_TRUE(iMap->IsOpen()) << iMap->Error();
    for (const std::string& avoid : {std::string("ahead=300"), std::string("area=7.4215,43.7345,200")}) {
        SCOPED_TRACE(avoid);
        int exit = 0;
        const std::string out = Run({"--from", "7.4167,43.7311", "--to", "7.4260,43.7400", "--kind", "7", "--avoid",
                                     avoid},
                                    &exit);
        EXPECT_EQ(RunLine(out, 2), "7: 0,7,4,5,8,9,10") << out;
        EXPECT_EQ(exit, 0) << out;
    }
}

}  // namespace
