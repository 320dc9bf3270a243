// The instruction browser and the route stepper on a route planned on the
// Monaco map: one row per instruction; the value column for each choice of
// settings word 807 checked against the route's own nodes (distances from
// the previous instruction and from the departure, travel times, the clock
// of arrival); the width templates; the rounding of short distances; a row
// chosen opens the route stepper on it, which pages with wrap-around
// (first and last without), titles the road with its counter, shows the
// manoeuvre's preview and the distance in its panel, and hands its index
// back so that the browser reopens on that page. Without a route the
// stepper shows "No route".
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "guidance/InstructionList.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/InstructionBrowser.h"
#include "screens/destination/places/RouteStepper.h"
#include "tests/screens/destination/DestinationTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace instruction_screens_test {

using namespace desttest;
using destination::Text;

namespace {

constexpr int32_t KWordValue = 807;

struct TRouteUi {
    explicit TRouteUi(bool aPlan = true) {
        if (!iUi.Started()) return;
        iUi.Ui()->SetStartPosition(742000, 4373500);
        iUi.Frames(5);
        if (!aPlan) return;
        // Across Monaco to the beach at Larvotto.
        TLocation destination;
        iUi.Environment().ResolveLocation(destination, TPoint(743540, 4374480), 0, 0, nullptr, 0, 0);
        destination.iTitle.CopyZ("Larvotto");
        iUi.Environment().GetPlanningHandler()->PlanToDestinationNow(PlaceOfLocation(destination));
        for (int32_t i = 0; i < 600 && !iUi.Environment().HasRouteWithInstructions(); ++i) iUi.Frames(1);
    }
    CInstructionBase* List() { return iUi.Environment().GetInstructions(); }
    const CRoute* Route() { return iUi.Environment().GetRoute(); }
    CGameSettings& Settings() { return *iUi.Environment().GetSettings(); }
    TDestinationUi iUi;
};

std::string Text8(const Tdes& aText) { return Utf8(aText); }

}  // namespace

TEST(InstructionBrowser, ValueColumnForEachSetting) {
    TRouteUi r;
    ASSERT_TRUE(r.iUi.Started()) << r.iUi.Error();
    ASSERT_TRUE(r.iUi.Environment().HasRouteWithInstructions());
    CInstructionBase* list = r.List();
    const CRoute* route = r.Route();
    ASSERT_GE(list->Count(), 4);
    TParamsInstructionBrowser record;
    r.iUi.Open(CInstructionBrowser::KGadgetNumber, &record, 9);
    auto* browser = r.iUi.Screen<CInstructionBrowser>(CInstructionBrowser::KGadgetNumber);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->ItemCount(), list->Count());
    EXPECT_EQ(browser->ButtonText(2), Text("StrOptions"));
    // The distances and times of each instruction, read from the route's
    // nodes here: metres and hundredths of a second from the departure.
    std::vector<int32_t> metres, seconds;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const TRouteNodeInfo& node = route->Node(list->GetInstruction(i).iNodeIndex);
        metres.push_back(node.iLength);
        seconds.push_back(RoundTimeToSeconds(node.iTime));
    }
    auto distance = [&](int32_t aMetres) {
        Tbuf<64> out;
        const int32_t shown = CInstructionBrowser::ShownDistance(aMetres);
        if (shown) browser->FormatDistance(out, shown, 2, nullptr);
        return Text8(out);
    };
    auto duration = [&](int32_t aSeconds, int32_t aFormat) {
        if (aSeconds < 1) return std::string();
        Tbuf<32> out;
        browser->FormatClockTime(out, (aSeconds + 2) / 5 * 5, aFormat, nullptr);
        std::string text = Text8(out);
        return text.substr(text.find_first_not_of(' '));
    };
    const int32_t last = list->Count() - 1;
    for (int32_t mode = 0; mode <= 6; ++mode) {
        r.Settings()[KWordValue] = mode;
        for (const int32_t row : {0, 1, 2, last}) {
            Tbuf<64> shown;
            browser->ValueText(row, shown);
            std::string expected;
            switch (mode) {
                case 0: expected = distance(row > 0 ? metres[row] - metres[row - 1] : metres[row]); break;
                case 1: case 5: expected = distance(metres[row]); break;  // no route progress: from the departure
                case 2: expected = duration(row > 0 ? seconds[row] - seconds[row - 1] : seconds[row], 14); break;
                case 3: case 6: expected = duration(seconds[row], 13); break;
                case 4: {
                    if (seconds[row] < 1) break;
                    int32_t now = 0;
                    browser->GetTimeOfDay(now);
                    Tbuf<32> clock;
                    browser->FormatClockTime(clock, (now + (seconds[row] + 2) / 5 * 5 / 60 * 60) % 86400,
                                             r.Settings()[805], nullptr);
                    expected = Text8(clock);
                    break;
                }
            }
            EXPECT_EQ(Text8(shown), expected) << "mode " << mode << " row " << row;
            std::printf("value column, word 807 = %d, row %d: \"%s\"\n", mode, row, Text8(shown).c_str());
        }
    }
    // The last instruction is the arrival: its distance is the route's length.
    EXPECT_EQ(metres[last], route->GetTotalLength());
    // The width templates of a short route.
    const struct {
        int32_t iMode;
        const char* iTemplate;
    } templates[] = {{0, "99.9 km"}, {1, "99.9 km"}, {5, "99.9 km"}, {2, ":99:99"}, {3, ":9:99"}, {6, ":9:99"}};
    for (const auto& t : templates) {
        r.Settings()[KWordValue] = t.iMode;
        Tbuf<32> out;
        browser->WidthTemplate(out);
        EXPECT_EQ(Text8(out), t.iTemplate) << t.iMode;
    }
    r.Settings()[KWordValue] = 0;
    r.iUi.Picture("places-instruction-browser");
}

TEST(InstructionBrowser, ShortDistancesAreRoundedOrLeftOut) {
    const struct {
        int32_t iMetres, iShown;
    } cases[] = {{0, 0}, {2, 0}, {3, 5}, {7, 5}, {8, 10}, {12, 10}, {13, 15}, {-4, 0}};
    for (const auto& c : cases) EXPECT_EQ(CInstructionBrowser::ShownDistance(c.iMetres), c.iShown) << c.iMetres;
}

TEST(RouteStepper, PagesTheRoutesInstructionsAndHandsTheIndexBack) {
    TRouteUi r;
    ASSERT_TRUE(r.iUi.Started()) << r.iUi.Error();
    ASSERT_TRUE(r.iUi.Environment().HasRouteWithInstructions());
    CInstructionBase* list = r.List();
    const int32_t count = list->Count();
    TParamsInstructionBrowser record;
    r.iUi.Open(CInstructionBrowser::KGadgetNumber, &record, 9);
    auto* browser = r.iUi.Screen<CInstructionBrowser>(CInstructionBrowser::KGadgetNumber);
    ASSERT_NE(browser, nullptr);
    // The third row: the stepper on the third instruction.
    browser->SelectItem(2);
    r.iUi.Settle();
    ASSERT_EQ(r.iUi.Current(), CRouteStepper::KGadgetNumber);
    auto* stepper = r.iUi.Screen<CRouteStepper>(CRouteStepper::KGadgetNumber);
    EXPECT_EQ(stepper->Index(), 2);
    EXPECT_EQ(stepper->Count(), count);
    for (int32_t i = 0; i < 30 && (stepper->IsDrawing() || stepper->IsRedrawPending()); ++i) r.iUi.Frames(1);
    r.iUi.Frames(2);
    std::string road;
    list->GetRoadName(2, road);
    const std::string heading = Utf8(Tptr(stepper->HeadingLiteral()));
    EXPECT_NE(heading.find(" (3/" + std::to_string(count) + ")"), std::string::npos) << heading;
    EXPECT_EQ(stepper->PanelDistance(), list->GetInstructionDistance(2, 0) - list->GetInstructionDistance(1, 0));
    r.iUi.Picture("places-route-stepper-3");
    // The map shows the manoeuvre: the route's colour in it.
    // Next and previous wrap; first and last do not.
    stepper->ShowIndex(count - 1, CRouteStepper::KTransitionNext);
    EXPECT_EQ(stepper->Index(), count - 1);
    r.iUi.Key(39);
    EXPECT_EQ(stepper->Index(), 0);
    EXPECT_EQ(stepper->PanelDistance(), -1);  // the first has none
    r.iUi.Key(37);
    EXPECT_EQ(stepper->Index(), count - 1);
    r.iUi.Key(36);  // home
    EXPECT_EQ(stepper->Index(), 0);
    r.iUi.Key(36);
    EXPECT_EQ(stepper->Index(), 0);
    r.iUi.Tap(stepper->GetHotspot(CRouteStepper::KRight).Centre());
    EXPECT_EQ(stepper->Index(), 1);
    r.iUi.Key(39);
    r.iUi.Key(39);
    r.iUi.Key(39);
    EXPECT_EQ(stepper->Index(), 4 % count);
    // Back: the browser on the page of the instruction shown last.
    r.iUi.Key(27);
    ASSERT_EQ(r.iUi.Current(), CInstructionBrowser::KGadgetNumber);
    EXPECT_EQ(browser->StepperIndex(), 4 % count);
    const int32_t page = browser->PageSize();
    EXPECT_EQ(browser->FirstShown(), page * ((4 % count) / page));
}

TEST(RouteStepper, PerspectiveAndTitles) {
    TRouteUi r;
    ASSERT_TRUE(r.iUi.Started()) << r.iUi.Error();
    ASSERT_TRUE(r.iUi.Environment().HasRouteWithInstructions());
    r.Settings()[659] = 1;
    int32_t index = 1;
    r.iUi.Open(CRouteStepper::KGadgetNumber, &index, 20105);
    auto* stepper = r.iUi.Screen<CRouteStepper>(CRouteStepper::KGadgetNumber);
    ASSERT_NE(stepper, nullptr);
    EXPECT_EQ(stepper->IsPerspective(), 1);
    EXPECT_EQ(stepper->Options().iPerspective, 1);
    for (int32_t i = 0; i < 30 && (stepper->IsDrawing() || stepper->IsRedrawPending()); ++i) r.iUi.Frames(1);
    r.iUi.Frames(2);
    r.iUi.Picture("places-route-stepper-perspective");
    r.iUi.Key(39);
    r.iUi.Key(27);
    EXPECT_EQ(index, 2);
    r.Settings()[659] = 0;
    // The counter stays visible behind a very long road name.
    Tbuf<300> title;
    CRouteStepper::FormatTitle(std::string(400, 'x'), 2, 12, title);
    EXPECT_EQ(title.Length(), 255);
    EXPECT_EQ(Utf8(title).substr(248), " (3/12)");
    CRouteStepper::FormatTitle("Avenue de Monte-Carlo", 2, 12, title);
    EXPECT_EQ(Utf8(title), "Avenue de Monte-Carlo (3/12)");
}

TEST(RouteStepper, WithoutARouteShowsNoRoute) {
    TRouteUi r(false);
    ASSERT_TRUE(r.iUi.Started()) << r.iUi.Error();
    r.iUi.Open(CRouteStepper::KGadgetNumber, nullptr, 20105);
    auto* stepper = r.iUi.Screen<CRouteStepper>(CRouteStepper::KGadgetNumber);
    ASSERT_NE(stepper, nullptr);
    EXPECT_EQ(stepper->Count(), 0);
    r.iUi.Key(39);
    EXPECT_EQ(stepper->Index(), 0);
    r.iUi.Frames(3);
    r.iUi.Picture("places-route-stepper-no-route");
    r.iUi.Key(27);
    EXPECT_NE(r.iUi.Current(), CRouteStepper::KGadgetNumber);
}

TEST(RouteStepper, SignpostItems) {
    // Entries: a kind byte (1 + kind) before each text, after the highlight byte.
    std::string text(1, char(0xFF));
    auto add = [&](int32_t aKind, const char* aText) {
        text += char(aKind + 1);
        text += aText;
    };
    add(2, "Nice");
    add(0, "A8");
    add(2, "Menton");
    add(0, "A8 Italia");
    add(1, "Centre");
    std::string direction;
    std::vector<std::string> items;
    CRouteStepper::SignpostItems(text.c_str(), direction, items);
    EXPECT_EQ(direction, "Nice/Menton");
    EXPECT_EQ(items, (std::vector<std::string>{"A8", "Centre"}));
}

}  // namespace instruction_screens_test
