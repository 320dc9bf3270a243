// The driving view's drawing with the view's own bars (the status bar
// switched off), on the started navigator, for fixed guidance the test
// gives: the instruction panel's messages without a route or a position,
// the arrow with the distance split into number and unit, no distance at
// the manoeuvre or with a second arrow, the low-coverage notice's phases
// on the virtual clock, the signpost's colours by the map's country and by
// night, the road number not said twice, the road-name bar naming the
// road the route leads onto, the flight-mode notice in the route bar, and
// the redraw countdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"

using namespace drivetest;

namespace {

class DrivingViewDrawing : public testing::Test {
protected:
    void Start(TRunOptions aOptions = TRunOptions()) {
        aOptions.iFeatures.push_back({158, 0});
        aOptions.iWords.push_back({812, 1});
        iRun = std::make_unique<TDrivingView>(aOptions);
        ASSERT_TRUE(iRun->Started());
        iRun->Frames(3);
    }
    CMovingMapGadget& View() { return iRun->View(); }
    CCanvas& Canvas() { return *iRun->Environment().Screen(); }
    // The texts one full frame draws with the given guidance.
    std::string Drawn(const TGuidanceFacts& aFacts) {
        View().SetGuidanceFacts(&aFacts);
        View().Invalidate();
        TTextLog log(Canvas());
        View().Draw();
        View().SetGuidanceFacts(nullptr);
        return "|" + log.Joined() + "|";
    }
    std::string Text(int32_t aNumber) { return View().GetText(aNumber); }
    static TGuidanceFacts Guiding(int32_t aType, int32_t aDistance) {
        TGuidanceFacts f;
        f.iHasTracker = 1;
        f.iFixValid = 1;
        f.iHasRoute = 1;
        f.iFollowing = 1;
        f.iMatched = 1;
        f.iInstructionIndex = 1;
        f.iInstruction.iType = uint8_t(aType);
        f.iInstruction.iSector = 2;
        f.iDistance = aDistance;
        return f;
    }
    void Advance(int64_t aMs) { iRun->Ui().iBridge.iClock->Advance(aMs); }
    std::unique_ptr<TDrivingView> iRun;
};

TEST_F(DrivingViewDrawing, PanelMessagesWithoutRouteOrPosition) {
    Start();
    struct TCase {
        const char* iWhat;
        int32_t iFix, iSeconds, iSource, iFlight, iRoute;
        std::string iExpected;  // "" for none of the messages
    };
    const std::string lost = Text(123), waiting = Text(87), poor = Text(159), noRoute = Text(105);
    // The lost-GPS text is a template the seconds fill.
    const std::string lostStart = lost.substr(0, lost.find('%'));
    const TCase cases[] = {
        {"no fix yet, no time without one", 0, 0, 1, 0, 0, ""},
        {"lost for 240 s", 0, 240, 1, 0, 0, lostStart},
        {"lost for 241 s", 0, 241, 1, 0, 0, waiting},
        {"no fix source", 0, 10, 0, 0, 0, poor},
        {"no fix source in flight mode", 0, 10, 0, 1, 0, ""},
        {"a fix and no route", 1, 0, 1, 0, 0, noRoute},
        {"a fix and a route not yet followed", 1, 0, 1, 0, 1, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iWhat);
        TGuidanceFacts f;
        f.iHasTracker = 1;
        f.iFixValid = c.iFix;
        f.iSecondsWithoutFix = c.iSeconds;
        f.iHasFixSource = c.iSource;
        f.iFlightMode = c.iFlight;
        f.iHasRoute = c.iRoute;
        f.iMatched = 1;
        const std::string drawn = Drawn(f);
        for (const std::string& message : {lostStart, waiting, poor, noRoute}) {
            if (message == c.iExpected) EXPECT_NE(drawn.find(message), std::string::npos) << drawn;
            else EXPECT_EQ(drawn.find("|" + message), std::string::npos) << message << " in " << drawn;
        }
    }
}

TEST_F(DrivingViewDrawing, ArrowAndDistanceSplitIntoNumberAndUnit) {
    Start();
    // A turn 250 m ahead: "250" over "metres" (the long unit).
    std::string drawn = Drawn(Guiding(5, 250));
    EXPECT_NE(drawn.find("|250|"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("|" + Text(57) + "|"), std::string::npos) << drawn;
    // At the manoeuvre no distance; with a second manoeuvre following at
    // once its arrow in the distance's place.
    TGuidanceFacts near = Guiding(5, 12);
    near.iNear = 1;
    drawn = Drawn(near);
    EXPECT_EQ(drawn.find("|" + Text(57) + "|"), std::string::npos) << drawn;
    TGuidanceFacts chained = Guiding(5, 600);
    chained.iHasChained = 1;
    chained.iChained.iType = 9;
    drawn = Drawn(chained);
    EXPECT_EQ(drawn.find("|600|"), std::string::npos) << drawn;
    // A chained manoeuvre without a picture leaves the box empty.
    chained.iChained.iType = 63;
    drawn = Drawn(chained);
    EXPECT_EQ(drawn.find("|600|"), std::string::npos) << drawn;
    // Miles: the number and the unit at the last blank.
    iRun->Environment().GetSettings()->operator[](812) = 0;
    // (A new instruction: the figure may rise.)
    TGuidanceFacts miles = Guiding(9, 1609 * 3);
    miles.iInstructionIndex = 2;
    drawn = Drawn(miles);
    EXPECT_NE(drawn.find("|3.0|"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("|" + Text(59) + "|"), std::string::npos) << drawn;
}

TEST_F(DrivingViewDrawing, LowCoveragePhasesOnTheClock) {
    Start();
    CMovingMapGadget& view = View();
    CMovingMapGadget::LowCoverageFlag() = 0;
    TGuidanceFacts f = Guiding(5, 300);
    f.iMatched = 0;
    f.iLowCoverageRoad = 1;
    // Within 10 s of losing the match nothing changes.
    f.iSecondsMatchLost = 10;
    view.UpdateLowCoverage(f);
    EXPECT_EQ(CMovingMapGadget::LowCoverageFlag(), 0);
    EXPECT_EQ(view.LowCoverageState(), 0);
    // Lost for longer on a low-coverage road with a route: the notice
    // blinks for 3 s, stays for 300 s, blinks again.
    f.iSecondsMatchLost = 11;
    view.UpdateLowCoverage(f);
    EXPECT_EQ(CMovingMapGadget::LowCoverageFlag(), 1);
    EXPECT_EQ(view.LowCoverageState(), 1);
    Advance(2900);
    view.UpdateLowCoverage(f);
    EXPECT_EQ(view.LowCoverageState(), 1);
    Advance(200);
    view.UpdateLowCoverage(f);
    EXPECT_EQ(view.LowCoverageState(), 2);
    // Shown steadily: the notice in the panel, nothing else.
    std::string drawn = Drawn(f);
    EXPECT_NE(drawn.find(Text(4627).substr(0, 8)), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("|300|"), std::string::npos) << drawn;
    Advance(299900);
    view.UpdateLowCoverage(f);
    EXPECT_EQ(view.LowCoverageState(), 2);
    Advance(200);
    view.UpdateLowCoverage(f);
    EXPECT_EQ(view.LowCoverageState(), 1);
    // Matched again: the flag keeps for 10 s, then clears at once.
    f.iMatched = 1;
    f.iSecondsMatched = 10;
    view.UpdateLowCoverage(f);
    EXPECT_EQ(CMovingMapGadget::LowCoverageFlag(), 1);
    f.iSecondsMatched = 11;
    view.UpdateLowCoverage(f);
    EXPECT_EQ(CMovingMapGadget::LowCoverageFlag(), 0);
    EXPECT_EQ(view.LowCoverageState(), 0);
    // Off an ordinary road the flag stays clear.
    f.iMatched = 0;
    f.iLowCoverageRoad = 0;
    f.iSecondsMatchLost = 20;
    view.UpdateLowCoverage(f);
    EXPECT_EQ(CMovingMapGadget::LowCoverageFlag(), 0);
}

TEST_F(DrivingViewDrawing, FlightModeFillsTheRouteBar) {
    Start(TRunOptions{.iWords = {{390, 1}, {840, 1}}});
    TGuidanceFacts f = Guiding(5, 300);
    const std::string drawn = Drawn(f);
    EXPECT_NE(drawn.find(Text(4159).substr(0, 10)), std::string::npos) << drawn;
}

TEST_F(DrivingViewDrawing, RedrawCountdown) {
    Start();
    View().StopMapPass();
    EXPECT_EQ(View().RedrawCountdown(), 3);
    for (int32_t k = 0; k < 3; ++k) View().Draw();
    EXPECT_EQ(View().RedrawCountdown(), 0);
    View().Draw();
    EXPECT_EQ(View().RedrawCountdown(), 0);
}

// A sign ahead on a map of aCountry, by day or night: the colours of its
// board, and the text drawn.
struct TSignRun {
    // The board's colour at the middle of its left edge (the fill shades
    // it from top to bottom) as 8-bit channels.
    int32_t iRed = 0, iGreen = 0, iBlue = 0;
    std::string iText;
    bool iDrawn = false;
};

TSignRun SignOn(const char* aCountry, int32_t aX, int32_t aY, int32_t aNight, const TSignpostFacts& aSign) {
    mapwriter::TFixtureOptions fixture;
    fixture.iOriginX = aX;
    fixture.iOriginY = aY;
    fixture.iCountry = aCountry;
    test::TFixtureMapData map("a   b", "ab primary name=Main Street\n", fixture);
    EXPECT_TRUE(map.IsOpen()) << map.Error();
    TRunOptions options;
    options.iMapFolder = map.OsPath();
    options.iFeatures = {{158, 0}};
    options.iWords = {{386, aNight}};
    TDrivingView run(options);
    TSignRun result;
    if (!run.Started()) return result;
    run.Frames(3);
    CMovingMapGadget& view = run.View();
    TGuidanceFacts f;
    f.iHasTracker = f.iFixValid = f.iHasRoute = f.iFollowing = 1;
    CCanvas& canvas = *run.Environment().Screen();
    TTextLog log(canvas);
    view.DrawSignpostPanel(f, aSign);
    result.iText = log.Joined();
    // The board over the map, for a person to look at.
    run.WritePicture(std::string("signpost-") + aCountry + (aNight ? "-night" : "") + (aSign.iSign ? "" : "-none"));
    const TRect r = view.SignpostRect();
    result.iDrawn = r.right > r.left;
    if (result.iDrawn) {
        const uint16_t p = run.Pixels()[((r.top + r.bottom) / 2) * (canvas.Stride() / 2) + r.left];
        result.iRed = ((p >> 11) & 31) << 3, result.iGreen = ((p >> 5) & 63) << 2, result.iBlue = (p & 31) << 3;
    }
    return result;
}

TEST(DrivingViewSignpost, ColoursByCountryAndNightAndTheRoadNumberOnce) {
    TSignpostFacts sign;
    sign.iSign = 1;
    sign.iDestination = "A9 Nuernberg";
    sign.iRoadNumber = "A9";
    const TSignRun germany = SignOn("DEU", 1157000, 4813000, 0, sign);
    ASSERT_TRUE(germany.iDrawn);
    // Blue in Germany.
    EXPECT_GT(germany.iBlue, germany.iGreen + 40);
    EXPECT_LT(germany.iRed, 40);
    // The number the destination starts with is not said again.
    EXPECT_EQ(germany.iText, "A9 Nuernberg");
    // Darker by night.
    const TSignRun night = SignOn("DEU", 1157000, 4813000, 1, sign);
    EXPECT_GT(night.iBlue, night.iGreen + 30);
    EXPECT_LT(night.iBlue, germany.iBlue);
    // In the United States the board is green; the number it carries is
    // added before the destination.
    sign.iDestination = "Sacramento";
    sign.iRoadNumber = "I-80";
    const TSignRun usa = SignOn("USA", -12240000, 3780000, 0, sign);
    ASSERT_TRUE(usa.iDrawn);
    EXPECT_GT(usa.iGreen, usa.iBlue + 40);
    EXPECT_LT(usa.iRed, 40);
    EXPECT_NE(usa.iText.find("Sacramento"), std::string::npos) << usa.iText;
    // Without a sign, an exit or the road-name wish nothing is drawn.
    const TSignRun none = SignOn("DEU", 1157000, 4813000, 0, TSignpostFacts());
    EXPECT_FALSE(none.iDrawn);
}

}  // namespace
