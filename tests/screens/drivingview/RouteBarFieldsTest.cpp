// The route bar's fields on the started navigator: the texts each field
// draws for fixed tracker figures (read back through the canvas's text
// hook), the speeding box, the field numbering by the switched-on fields,
// the arrival margin's sign, text and colour, the one-second hold of the
// distance to go, and the planning progress with its bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "screens/drivingview/Rects.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"

using namespace drivetest;

namespace {

constexpr int32_t KFieldWords[] = {840, 841, 839, 838, 842, 846, 845};

class RouteBarFields : public testing::Test {
protected:
    void Start(std::vector<std::pair<int32_t, int32_t>> aWords, std::vector<std::pair<int32_t, int32_t>> aFeatures = {}) {
        TRunOptions options;
        options.iWords = std::move(aWords);
        options.iWords.push_back({812, 1});  // metric units
        options.iFeatures = std::move(aFeatures);
        // Every field off unless asked for.
        for (int32_t w : KFieldWords) {
            bool asked = false;
            for (auto& p : options.iWords) asked |= p.first == w;
            if (!asked) options.iWords.push_back({w, 0});
        }
        iRun = std::make_unique<TDrivingView>(options);
        ASSERT_TRUE(iRun->Started());
        iRun->Frames(2);
        View().SetBarColours(0, 220);
    }
    CMovingMapGadget& View() { return iRun->View(); }
    CCanvas& Canvas() { return *iRun->Environment().Screen(); }
    // The texts field aField draws into aRect with aFacts.
    std::string Field(int32_t aField, const TRect& aRect, const TBarFieldFacts& aFacts) {
        Canvas().FillRect(aRect, 215, 0);
        TTextLog log(Canvas());
        View().DrawBarField(aField, aRect, aFacts);
        return log.Joined();
    }
    static uint16_t Colour(int32_t aIndex) { return Rgb565(aIndex); }
    uint16_t Pixel(int32_t aX, int32_t aY) {
        return reinterpret_cast<const uint16_t*>(Canvas().Pixels())[aY * Canvas().Stride() / 2 + aX];
    }
    // Whether a colour of the palette shows anywhere in the rectangle.
    bool Shows(const TRect& aRect, int32_t aIndex) {
        const uint16_t c = Rgb565(aIndex);
        for (int32_t y = aRect.top; y < aRect.bottom; ++y)
            for (int32_t x = aRect.left; x < aRect.right; ++x)
                if (Pixel(x, y) == c) return true;
        return false;
    }
    static TBarFieldFacts Fixed() {
        TBarFieldFacts f;
        f.iHasTracker = 1;
        f.iFixValid = 1;
        f.iSpeed = 57;
        f.iRoadLimit = 50;
        f.iHeading = 9049;
        f.iAltitude = 52;
        f.iRouteFields = 1;
        f.iUsableRoute = 1;
        f.iDistanceToGo = 12300;
        f.iTimeToGo = 4500;
        return f;
    }
    std::unique_ptr<TDrivingView> iRun;
};

TEST_F(RouteBarFields, SpeedAgainstTheRoadLimitAndTheSpeedingBox) {
    Start({{842, 1}, {851, 1}});
    const TBarFieldFacts facts = Fixed();
    // The speed takes field 0 when it is the only field on; the unit goes
    // after both numbers when it fits, and is dropped when it does not.
    const TRect wide(10, 40, 230, 70), narrow(10, 80, 70, 110);
    EXPECT_EQ(Field(0, wide, facts), "57/50 km/h");
    EXPECT_EQ(Field(0, narrow, facts), "57/50");
    // The speeding check confirms after 5 s over 55: then the box of colour 125.
    iRun->Ui().Advance(5100);
    Field(0, wide, facts);
    EXPECT_EQ(Pixel(wide.left + 1, wide.top + 2), Colour(125)) << "the speeding box";
    EXPECT_NE(Pixel(wide.left + 1, wide.top), Colour(125)) << "the box starts one row down";
    // Back within the limit the box goes.
    TBarFieldFacts slower = facts;
    slower.iSpeed = 48;
    EXPECT_EQ(Field(0, wide, slower), "48/50 km/h");
    EXPECT_NE(Pixel(wide.left + 1, wide.top + 2), Colour(125));
    // A demonstration over the limit shows the limit, never the speed.
    TBarFieldFacts demo = facts;
    demo.iReplay = 1;
    EXPECT_EQ(Field(0, wide, demo), "50/50 km/h");
    // Without a limit on the road, and without the limit display, the speed alone.
    TBarFieldFacts free = facts;
    free.iRoadLimit = 0;
    EXPECT_EQ(Field(0, wide, free), "57 km/h");
    // The limit in steps of 5: 33 km/h shows as 35.
    TBarFieldFacts odd = facts;
    odd.iRoadLimit = 33;
    odd.iSpeed = 20;
    EXPECT_EQ(Field(0, wide, odd), "20/35 km/h");
}

TEST_F(RouteBarFields, FieldNumbersFollowTheSwitchedOnFields) {
    // Clock, speed and heading on: field 0 the clock, 1 the speed, 2 the heading.
    Start({{840, 1}, {842, 1}, {846, 1}, {805, 0}, {851, 0}});
    const TBarFieldFacts facts = Fixed();
    const TRect r(10, 40, 230, 70);
    const std::string clock = Field(0, r, facts);
    EXPECT_EQ(clock.size(), 5u) << clock;
    EXPECT_EQ(clock[2], ':') << clock;
    EXPECT_EQ(Field(1, r, facts), "57 km/h");
    EXPECT_EQ(Field(2, r, facts), "90\xBA E");
    EXPECT_EQ(Field(3, r, facts), "") << "no fourth field";
    // Without a fix the speed and the heading stay empty; the clock is still drawn.
    TBarFieldFacts lost = facts;
    lost.iFixValid = 0;
    EXPECT_EQ(Field(1, r, lost), "");
    EXPECT_EQ(Field(2, r, lost), "");
    EXPECT_EQ(Field(0, r, lost).size(), 5u);
    // Dead reckoning hides the speed but not the heading.
    TBarFieldFacts dead = facts;
    dead.iDeadReckoning = 1;
    EXPECT_EQ(Field(1, r, dead), "");
}

TEST_F(RouteBarFields, RouteFieldsAltitudeAndTheDistanceHold) {
    Start({{841, 1}, {839, 1}, {838, 1}, {845, 1}, {805, 0}});
    TBarFieldFacts facts = Fixed();
    const TRect r(10, 40, 230, 70);
    // Field 0 arrival (a clock time), 1 distance, 2 time to go, 3 altitude.
    EXPECT_EQ(Field(0, r, facts).size(), 5u);
    EXPECT_EQ(Field(1, r, facts), "12.3 km");
    EXPECT_EQ(Field(2, r, facts), "1:15 h");
    EXPECT_EQ(Field(3, r, facts), "+52m");
    facts.iAltitude = -3;
    EXPECT_EQ(Field(3, r, facts), "-3m");
    // The route fields need a followed or pending route.
    TBarFieldFacts none = facts;
    none.iRouteFields = 0;
    EXPECT_EQ(Field(1, r, none), "");
    EXPECT_EQ(Field(2, r, none), "");
    // The distance does not rise within a second of a fall: 12.3 stays.
    facts.iDistanceToGo = 12350;
    EXPECT_EQ(Field(1, r, facts), "12.3 km");
    facts.iDistanceToGo = 12400;
    EXPECT_EQ(Field(1, r, facts), "12.3 km") << "held";
    iRun->Ui().Advance(1100);
    EXPECT_EQ(Field(1, r, facts), "12.4 km") << "a second later it may rise";
    facts.iDistanceToGo = 950;
    EXPECT_EQ(Field(1, r, facts), "950 m");
    facts.iTimeToGo = 110;
    EXPECT_EQ(Field(2, r, facts), "1:50 min");
    facts.iTimeToGo = 15;
    EXPECT_EQ(Field(2, r, facts), "15 s");
}

TEST_F(RouteBarFields, ArrivalMarginSignTextAndColour) {
    Start({{867, 1}}, {{61, 1}});
    TBarFieldFacts facts = Fixed();
    facts.iTimeToGo = 600;
    facts.iClockSeconds = 36000;
    facts.iClockState = 5;
    const TRect r(10, 40, 230, 70);
    const int32_t now = facts.iClockSeconds;
    CGameSettings& settings = *iRun->Environment().GetSettings();
    struct TCase {
        int32_t iMargin;  // seconds the arrival is ahead of the wanted time
        const char* iText;
        int32_t iR, iG, iB;
    };
    const TCase cases[] = {
        {0, " 0 min", 255, 255, 0},       {-75 * 60, "-1:15 h", 255, 102, 102}, {3 * 60, "+3 min", 255, 255, 0},
        {20 * 60, "+20 min", 102, 255, 102}, {-40 * 60 + 20, "-40 min", 255, 102, 102},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iText);
        // The wanted time is now + time to go + the margin (the clock does
        // not move while the case draws).
        settings[869] = (now + facts.iTimeToGo + c.iMargin + 86400) % 86400;
        // With every field off, field 0 is the margin (the field after the last).
        EXPECT_EQ(Field(0, r, facts), c.iText);
        EXPECT_TRUE(Shows(r, View().MakeColour(c.iR, c.iG, c.iB))) << "the margin's colour";
    }
    // No wanted time (above a day): no margin.
    settings[869] = 86401;
    EXPECT_EQ(Field(0, r, facts), "");
    // Without a fix the margin is drawn in the outline colour.
    settings[869] = (now + facts.iTimeToGo) % 86400;
    facts.iFixValid = 0;
    EXPECT_EQ(Field(0, r, facts), " 0 min");
    EXPECT_FALSE(Shows(r, View().MakeColour(255, 255, 0)));
}

TEST_F(RouteBarFields, PlanningProgressEventsTextsAndBar) {
    Start({}, {{223, 0}});
    CMovingMapGadget& view = View();
    struct TEvent {
        int32_t iEvent, iA, iB, iC;
        int32_t iPercent, iAux, iShown;
    };
    const TEvent events[] = {
        {1, 30, 120, 4500, 30, 0, 1}, {7, 0, 200, 9000, 101, 0, 1}, {2, 60, 200, 9000, 102, 20, 1},
        {3, 40, 210, 9100, 102, 80, 1}, {4, 0, 0, 0, 102, 80, 0},
    };
    for (const TEvent& e : events) {
        SCOPED_TRACE(e.iEvent);
        view.OnBuilderProgress(e.iEvent, e.iA, e.iB, e.iC);
        EXPECT_EQ(view.ProgressPercent(), e.iPercent);
        EXPECT_EQ(view.ProgressAux(), e.iAux);
        EXPECT_EQ(view.PlanningShown(), e.iShown);
    }
    EXPECT_EQ(view.ProgressWriting(), 40);
    // Event 3 with 40: the bar fills 81/102 of its inner width.
    view.OnBuilderProgress(3, 40, 210, 9100);
    EXPECT_EQ(view.GetProgressValue(), 80);
    const TRect bar(20, 100, 20 + 204 + 2, 112);
    Canvas().FillRect(TRect(0, 90, 480, 120), 0, 0);
    view.DrawProgressBar(bar);
    const uint16_t fill = Colour(122);
    int32_t filled = 0;
    for (int32_t x = bar.left; x < bar.right; ++x) filled += Pixel(x, 105) == fill;
    EXPECT_EQ(filled, 204 * 81 / 102);
    EXPECT_EQ(Pixel(bar.left, 105), Colour(215)) << "the frame";
    Tbuf<96> text;
    view.FormatProgressText(text);
    EXPECT_STREQ(text.PtrZ(), "Writing instructions 80%");
    view.OnBuilderProgress(1, 30, 120, 4500);
    view.FormatProgressText(text);
    EXPECT_STREQ(text.PtrZ(), "120 roads analysed, 4 km");
    // With the instructions written in the background (feature 223) the
    // bar shows the writing and the panel one line.
    iRun->Environment().Features().SetFeature(223, 1);
    view.OnBuilderProgress(3, 40, 210, 9100);
    EXPECT_EQ(view.GetProgressValue(), 40);
    view.FormatProgressText(text);
    EXPECT_STREQ(text.PtrZ(), view.GetText(130));
    // A run that ends without a route (event 14): the no-route notice; the
    // planning panel goes.
    view.OnBuilderProgress(14, 0, 0, 0);
    EXPECT_EQ(view.PlanningShown(), 0);
    EXPECT_STREQ(iRun->Environment().FlashMessage().iText.PtrZ(), view.GetText(103));
}

}  // namespace
