// The preference screens drawn on the started navigator at 480x272 and
// left as PNGs for a person to look at: each picture holds more than the
// body's own colour (the screen drew its parts).
#include <gtest/gtest.h>

#include <set>

#include "screens/preferences/RouteTypeScreens.h"
#include "screens/preferences/Setters.h"
#include "screens/preferences/StartScreen.h"
#include "tests/tasks/TaskHarness.h"
#include "tools/pngwriter/PngWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace screen_pictures_test {

using namespace tasktest;

namespace {

// Opens the preference screens in turn on one started navigator, saves each as a PNG and reads the
// file back to count its distinct 16-bit colours. An unreadable file counts as 0 colours, so a
// picture that was not written fails the same check as an empty one. Word 805 and the parameter
// records must be filled before the Open that uses them, and a key closes each screen before the
// next one opens.
int32_t ColourCount(const std::string& aPath) {
    std::vector<uint16_t> pixels;
    int32_t width = 0, height = 0;
    if (!ReadRgb565Png(aPath, pixels, width, height)) return 0;
    return int32_t(std::set<uint16_t>(pixels.begin(), pixels.end()).size());
}

TEST(ScreenPicturesTest, TheSettersTheRouteTypesAndTheDialogs) {
    THarnessOptions options;
    options.iIconPacks = true;
    THarness h(options);
    ASSERT_TRUE(h.Started());
    // Format 1 is the twelve-hour clock with its AM/PM spot; the word goes back to 0 once the
    // clock has been drawn.
    h.Word(805) = 1;
    TParamsClockSetter clock;
    clock.iMessageText = 4416;  // StrWhatTimeDepart
    clock.iCaption = "Friday 12 June";
    // Seconds after midnight: 34800, already on a five-minute step, so nothing is rounded, and
    // above the minimum of 28800.
    clock.iValue = 9 * 3600 + 40 * 60;
    clock.iMinuteStep = 5;
    clock.iBackButton = 1;
    clock.iMinimum = 8 * 3600;
    clock.iBlinkingColon = 0;
    h.Open(CClockSetter::KGadgetNumber, &clock, 1);
    EXPECT_GT(ColourCount(h.Picture("preferences-clock-setter")), 8);
    h.Key(KKeyBack);
    h.Word(805) = 0;
    TParamsDateSetter date;
    date.iMessageText = 4416;
    // Month and day count from zero, so 5 and 11 mean 12 June.
    date.iValue.Set(2026, 5, 11, 0, 0, 0);
    date.iCancelButton = 1;
    h.Open(CDateSetter::KGadgetNumber, &date, 1);
    EXPECT_GT(ColourCount(h.Picture("preferences-date-setter")), 8);
    h.Key(KKeyBack);
    TParamsSpinControl spin;
    spin.iMessageText = 2696;  // StrCamSpeedMenu
    spin.iMinimum = 10;
    spin.iMaximum = 200;
    spin.iStep = 5;
    spin.iValue = 50;
    h.Open(CSpinControlGadget::KGadgetNumber, &spin, 1);
    EXPECT_GT(ColourCount(h.Picture("preferences-spin-control")), 8);
    h.Key(KKeyBack);
    h.Open(CSetCurrentPlanning::KGadgetNumber, nullptr, 1);
    EXPECT_GT(ColourCount(h.Picture("preferences-route-type-icons")), 8);
    h.Key(KKeyBack);
    h.Open(CSetPlanningPreference::KGadgetNumber, nullptr, 1);
    EXPECT_GT(ColourCount(h.Picture("preferences-planning-preference")), 8);
    h.Key(KKeyBack);
    TParamsOSALActiveViewer wait;
    wait.Set(TParamsQueryGadget::KBusy, 1201, -1, "Weather", nullptr);
    h.Open(COSALActiveViewer::KGadgetNumber, &wait, 1);
    EXPECT_GT(ColourCount(h.Picture("preferences-wait-dialog")), 4);
    h.Key(KKeySelect);
    // The instance has to exist before its texts can be set; the Open below passes no record to
    // carry them.
    h.Controller().CreateGadget(CRuzevuErrorGadget::KGadgetNumber);
    h.Screen<CRuzevuErrorGadget>(CRuzevuErrorGadget::KGadgetNumber)
        .SetErrorTexts(CRuzevuErrorGadget::KTextServices, "The service is not available now.", "Error 27");
    h.Open(CRuzevuErrorGadget::KGadgetNumber, nullptr, 1);
    EXPECT_GT(ColourCount(h.Picture("preferences-error-box")), 4);
    h.Key(KKeySelect);
}

}  // namespace

}  // namespace screen_pictures_test
