// Pick mode: what the openers ask the map browser for (a point, a street, a
// city, a point of interest), the taps that choose it, Done's checks and the
// record the browser writes back; the start modes that show a place.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "tests/screens/mapbrowse/MapBrowseTestSupport.h"

using browsetest::ScreenPointOf;
using browsetest::TBrowseOptions;
using browsetest::TMapBrowser;

namespace {

// The point has to lie on a road of the Monaco map: the tests centre on it or tap it and then
// expect a location that is on a line.
constexpr TPoint KPrincesseGrace(743224, 4374591);

// PtrZ points into the local buffer, so the return value has to be a std::string copy and not the
// pointer itself.
std::string FlashText(TMapBrowser& aBrowser) {
    Tbuf<256> text(aBrowser.Environment().FlashMessage().iText);
    return text.PtrZ();
}

std::string Text(TMapBrowser& aBrowser, int32_t aNumber) {
    return aBrowser.Screen().GetText(aNumber);
}

}  // namespace

// The record is filled before Open because the browser is pushed with its address; the fields
// checked after Done are read from that same object.
TEST(MapBrowsePick, APointOnTheRoadIsHandedBack) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    TParamsMapBrowseGadget& r = browser.Record();
    r.iPickMode = 1;
    r.iReturnLocation = 1;
    r.iPurpose = EPickPoint;
    r.iSnapToRoad = 1;
    r.iCentre = KPrincesseGrace;
    r.iScale = 6;
    browser.Open();
    CMapBrowseGadget& screen = browser.Screen();
    // 6 level units at zoom level 6: a viewport scale of 96.
    EXPECT_EQ(screen.LevelScale(), 6);
    // 96 / 6 gives 16 viewport units for one level unit at this zoom level.
    EXPECT_EQ(screen.Viewport().ScaleY(), 96);
    EXPECT_LE(std::abs(screen.Viewport().Centre().x - KPrincesseGrace.x), 1);
    // The start resolved the centre onto its road and highlighted it.
    EXPECT_TRUE(screen.Selection().IsOnLine());
    browser.WritePicture("pick-point");
    // Done: the record gets the place and the scale.
    browser.Key(13);
    // Key has already run one frame; two more let the browser close before the current gadget is
    // checked.
    browser.Frames(2);
    EXPECT_NE(browser.CurrentGadget(), CMapBrowseGadget::KGadgetNumber);
    EXPECT_TRUE(r.iResult.IsOnLine());
    EXPECT_EQ(r.iScale, 6);
    // The flag stays 1 after Done, while Back sets it to 0, so an opener can tell an accepted
    // place from an abandoned pick.
    EXPECT_EQ(r.iReturnLocation, 1);
}

TEST(MapBrowsePick, WithoutAScaleThePickStartsAtSixLevelUnits) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    TParamsMapBrowseGadget& r = browser.Record();
    r.iPickMode = 1;
    r.iPurpose = EPickPoint;
    // A scale of -1 asks for none. No centre is set either, and the start must still find
    // something to select.
    r.iScale = -1;
    browser.Open();
    EXPECT_EQ(browser.Screen().LevelScale(), 6);
    EXPECT_NE(browser.Screen().Selection().iKind, ELocationEmpty);
}

TEST(MapBrowsePick, TappingTheChosenRoadAgainInPurposeZeroTakesItAway) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    TParamsMapBrowseGadget& r = browser.Record();
    r.iPickMode = 1;
    r.iReturnLocation = 1;
    r.iPurpose = EPickPoint;
    r.iCentre = KPrincesseGrace;
    r.iScale = 10;
    browser.Open();
    CMapBrowseGadget& screen = browser.Screen();
    // The position is worked out once for both taps, which holds only while the first tap leaves
    // the view where it is.
    const TPoint at = ScreenPointOf(screen, KPrincesseGrace);
    browser.Tap(at);
    // The pass started by the first tap has to end before the second, so that the second one meets
    // a finished choice.
    browser.Settle();
    ASSERT_TRUE(screen.ViewOptions().iLocation.IsOnLine());
    browser.Tap(at);
    browser.Settle();
    EXPECT_EQ(screen.ViewOptions().iLocation.iKind, ELocationEmpty);
    EXPECT_EQ(screen.SegmentChosen(), 0);
    // The record's tap point is where the user tapped.
    EXPECT_EQ(r.iTapPoint.x == INT_MAX, false);
}

TEST(MapBrowsePick, AStreetIsCollectedWhole) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    TParamsMapBrowseGadget& r = browser.Record();
    r.iPickMode = 1;
    r.iReturnLocation = 1;
    r.iPurpose = EPickStreet;
    r.iSnapToRoad = 1;
    r.iPromptTextId = 3460;
    // The pick opens away from the street, so the roads collected later come from the tap and not
    // from the start's own centre.
    r.iCentre = TPoint(742000, 4373000);
    r.iScale = 30;
    browser.Open();
    CMapBrowseGadget& screen = browser.Screen();
    // SetCentreAndScale is given a viewport scale here, hence the conversion from 30 level units.
    // The tap position must be computed after this move, since it depends on the view.
    screen.SetCentreAndScale(KPrincesseGrace, screen.ToViewportScale(30));
    screen.StartDrawing(0);
    browser.Settle();
    browser.Tap(ScreenPointOf(screen, KPrincesseGrace));
    browser.Settle();
    // One tap touches a single segment; a count above 3 shows that the rest of the street was
    // gathered with it.
    EXPECT_GT(screen.Roads().Count(), 3);
    EXPECT_EQ(screen.SegmentChosen(), 1);
    // 33 is 32 + 1: exactly these two bits are set. MapBrowseSelection checks bit 1 on its own
    // after an ordinary tap.
    EXPECT_EQ(screen.ViewOptions().iHighlightFlags, 33);
    browser.WritePicture("pick-street");
    browser.Key(13);
    browser.Frames(2);
    ASSERT_NE(r.iRoads, nullptr);
    // The screen is read after it has closed, so this relies on the controller keeping the gadget
    // object.
    EXPECT_EQ(r.iRoads->Count(), screen.Roads().Count());
}

// Each row is one purpose with nothing chosen. iStays tells whether Done refuses and leaves the
// browser open; iText is read only in that case, so the 0 of the city row is never looked up.
TEST(MapBrowsePick, DoneChecksByPurpose) {
    struct TCase {
        int32_t iPurpose;
        int32_t iPrompt;
        bool iStays;
        int32_t iText;  // the text flashed, -1 the prompt
    };
    const TCase cases[] = {
        {EPickStreet, 3460, true, 3460},  // no street: StrMarkLocation9
        {EPickPoint, 3408, true, -1},     // no point: the prompt
        {EPickCity, -1, false, 0},        // no city: closes with an empty result
        {EPickPoi, 3427, true, -1},       // not a point of interest
    };
    // A new browser for each row keeps the flash message and the record of one case out of the
    // next.
    for (const TCase& c : cases) {
        TMapBrowser browser;
        ASSERT_TRUE(browser.Started());
        TParamsMapBrowseGadget& r = browser.Record();
        r.iPickMode = 1;
        r.iReturnLocation = 1;
        r.iPurpose = c.iPurpose;
        r.iPromptTextId = c.iPrompt;
        browser.Open();
        CMapBrowseGadget& screen = browser.Screen();
        // Nothing chosen.
        screen.Selection().Reset();
        // Opening a pick can select a place by itself, so both the selection and its highlight are
        // emptied before Done.
        screen.ClearHighlight();
        browser.Key(13);
        browser.Frames(2);
        EXPECT_EQ(browser.CurrentGadget() == CMapBrowseGadget::KGadgetNumber, c.iStays) << c.iPurpose;
        if (c.iStays) {
            // The street row expects text 3460 directly; the point row has -1 and falls back to
            // its own prompt, 3408.
            EXPECT_EQ(FlashText(browser), Text(browser, c.iText < 0 ? c.iPrompt : c.iText)) << c.iPurpose;
        } else {
            EXPECT_EQ(r.iResult.iKind, ELocationEmpty);
        }
    }
}

TEST(MapBrowsePick, BackLeavesWithoutAResult) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    TParamsMapBrowseGadget& r = browser.Record();
    r.iPickMode = 1;
    r.iReturnLocation = 1;
    r.iPurpose = EPickPoint;
    r.iCentre = KPrincesseGrace;
    r.iScale = 10;
    browser.Open();
    browser.Key(27);
    browser.Frames(2);
    EXPECT_NE(browser.CurrentGadget(), CMapBrowseGadget::KGadgetNumber);
    // The test set this to 1 before opening, so the 0 is the browser's own mark that no place
    // comes back.
    EXPECT_EQ(r.iReturnLocation, 0);
    EXPECT_EQ(FlashText(browser), Text(browser, 3352));  // StrMsgStreetNoChanges
}

TEST(MapBrowsePick, ShowPointModeResetsTheRecordAndABrowseKeepsTheView) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    TParamsMapBrowseGadget& r = browser.Record();
    r.iMode = EMapBrowseShowPoint;
    r.iCentre = KPrincesseGrace;
    r.iScale = 20;
    browser.Open();
    CMapBrowseGadget& screen = browser.Screen();
    EXPECT_EQ(screen.LevelScale(), 20);
    EXPECT_LE(std::abs(screen.Viewport().Centre().x - KPrincesseGrace.x), 2);
    // The record was reset after use: a second opening browses.
    EXPECT_EQ(r.iMode, EMapBrowseNormal);
    // With the centre back at its default, the next Open with this record asks for no place, and
    // the view has to come from the screen itself.
    EXPECT_EQ(r.iCentre, TPoint());
    browser.Key(27);
    browser.Frames(2);
    browser.Open();
    EXPECT_EQ(screen.LevelScale(), 20);
    EXPECT_LE(std::abs(screen.Viewport().Centre().x - KPrincesseGrace.x), 2);
    // A pick in between, then a browse: the view of the pick stays.
    browser.Key(27);
    browser.Frames(2);
    r.Reset();
    r.iPickMode = 1;
    r.iPurpose = EPickPoint;
    r.iCentre = TPoint(742380, 4373960);
    r.iScale = 8;
    browser.Open();
    // The centre is read from the viewport and not from the record, so the exact comparison
    // further down is not upset by rounding at the start.
    const TPoint pickCentre = screen.Viewport().Centre();
    const int32_t pickLevel = screen.LevelScale();
    browser.Key(27);
    browser.Frames(2);
    // A pick leaves values such as its scale in the record, unlike the show-point start, so the
    // test clears it by hand to get a plain browse.
    r.Reset();
    browser.Open();
    EXPECT_EQ(screen.Viewport().Centre(), pickCentre);
    EXPECT_EQ(screen.LevelScale(), pickLevel);
    EXPECT_EQ(screen.Viewport().ZoomLevel(), 2);
}

TEST(MapBrowsePick, ACityPickSelectsTheNearestCity) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    TParamsMapBrowseGadget& r = browser.Record();
    r.iPickMode = 1;
    r.iReturnLocation = 1;
    r.iPurpose = EPickCity;
    r.iCentre = TPoint(742380, 4373960);
    r.iScale = 30;
    browser.Open();
    CMapBrowseGadget& screen = browser.Screen();
    // There is no tap in this test: the start alone must turn the centre into a city, which Done
    // then hands over.
    EXPECT_TRUE(screen.Selection().IsSizedCity());
    browser.Key(13);
    browser.Frames(2);
    EXPECT_TRUE(r.iResult.IsSizedCity());
    Tbuf<256> title(r.iResult.iTitle);
    EXPECT_GT(title.Length(), 0);
}
