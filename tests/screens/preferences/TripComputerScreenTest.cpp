// The trip computer screen: its formats as tables of cases, and the screen
// drawn on the started navigator after a generated Monaco drive (the
// statistics fed by the environment's trip computer on the virtual clock),
// left as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <set>

#include "app/environment/EnvironmentTrips.h"
#include "screens/preferences/PreferenceScreens.h"
#include "screens/preferences/TripComputerScreen.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tracking/trips/TripStatistics.h"
#include "tools/pngwriter/PngWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace trip_computer_screen_test {

using namespace drivetest;

namespace {

std::string Text(const TTripValueText& aText) {
    std::string out(reinterpret_cast<const char*>(aText.iValue.Ptr()), size_t(aText.iValue.Length()));
    out += "|";
    out += aText.iUnitText >= 0 ? std::to_string(aText.iUnitText)
                                : std::string(reinterpret_cast<const char*>(aText.iUnit.Ptr()), size_t(aText.iUnit.Length()));
    return out;
}

TEST(TripComputerScreen, Formats) {
    struct TCase {
        int32_t iValue;
        const char* iDuration;
    };
    for (const TCase& c : {TCase{3599, "+01:00|"}, TCase{90000, "+01:00|Days"}, TCase{29, "+00:00|"},
                           TCase{30, "+00:01|"}, TCase{KNoStatistic, "-|"}, TCase{86399, "+24:00|Days"}}) {
        TTripValueText text;
        FormatTripDuration(c.iValue, text);
        // 86,399 s rounds up to a whole day but is not a day yet.
        if (c.iValue == 86399) EXPECT_EQ(Text(text), "+24:00|");
        else EXPECT_EQ(Text(text), c.iDuration) << c.iValue;
    }
    struct TDistance {
        int32_t iMetres, iMetric;
        const char* iText;
    };
    for (const TDistance& c : {TDistance{9999, 1, "9999|49"}, TDistance{12049, 1, "12.0|52"}, TDistance{12050, 1, "12.1|52"},
                               TDistance{100000, 1, "100|52"}, TDistance{KNoStatistic, 1, "-|49"}, TDistance{KNoStatistic, 0, "-|48"},
                               TDistance{30, 0, "98|48"}, TDistance{1000, 0, "1094|47"}, TDistance{1609, 0, "1.0|51"},
                               TDistance{160934, 0, "100|51"}}) {
        TTripValueText text;
        FormatTripDistance(c.iMetres, c.iMetric, text);
        EXPECT_EQ(Text(text), c.iText) << c.iMetres << " " << c.iMetric;
    }
    struct TSpeed {
        int32_t iMmPerSecond, iMetric;
        const char* iText;
    };
    for (const TSpeed& c : {TSpeed{10000, 1, "36.0|64"}, TSpeed{27778, 1, "100|64"}, TSpeed{27778, 0, "62.1|65"},
                            TSpeed{0, 1, "0.0|64"}, TSpeed{KNoStatistic, 0, "-|65"}}) {
        TTripValueText text;
        FormatTripSpeed(c.iMmPerSecond, c.iMetric, text);
        EXPECT_EQ(Text(text), c.iText) << c.iMmPerSecond;
    }
    TTripValueText clock;
    FormatTripClock(13 * 3600 + 5 * 60 + 59, 1, clock);
    EXPECT_EQ(Text(clock), " 1:05|pm");
    FormatTripClock(5 * 60, 1, clock);
    EXPECT_EQ(Text(clock), "12:05|am");
    FormatTripClock(13 * 3600 + 5 * 60, 0, clock);
    EXPECT_EQ(Text(clock), "13:05|");
    FormatTripElevation(0, clock);
    EXPECT_EQ(Text(clock), "0|49");
}

// Along Avenue Princesse Grace and on at 40 km/h.
const TPoint KFrom(743350, 4374450), KTo(743750, 4374750);

TEST(TripComputerScreen, AfterAMonacoDrive) {
    TRunOptions options;
    options.iMonaco = true;
    options.iNmea = MonacoDrive(KFrom, KTo, 40);
    ASSERT_FALSE(options.iNmea.empty());
    options.iWords = {{812, 1}};
    AddPreferenceScreenClasses();
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CEnvironmentTrips* trips = run.Environment().Trips();
    ASSERT_TRUE(trips && trips->TripComputer());
    // 70 s on the virtual clock. Nothing looks at the map during the drive:
    // a plain screen covers the driving view, which then makes no map passes
    // (nearly all of the drive's time); the trips count on beneath it.
    run.Ui().Controller().PushGadget(CTestScreen::KFirst, nullptr, 0, 0);
    run.Frames(1400);
    const TTripTotals& totals = trips->Statistics().Totals();
    // The drive's straight span is about 550 m; the road is longer.
    EXPECT_GT(totals.iTripDistance, 400);
    EXPECT_LT(totals.iTripDistance, 1500);
    EXPECT_GT(totals.iTripElapsedTime, 40);
    EXPECT_EQ(totals.iTotalDistance, totals.iTripDistance);
    const int32_t average = trips->Statistics().iAverageSpeed;
    EXPECT_GT(average, 3000);  // mm/s; the drive is at 40 km/h with its bends
    EXPECT_LT(average, 12000);

    run.Ui().Controller().PushGadget(CTripComputerGadget::KGadgetNumber, nullptr, 0, 0);
    run.Frames(10);
    ASSERT_EQ(run.Current(), CTripComputerGadget::KGadgetNumber);
    auto& screen = *static_cast<CTripComputerGadget*>(run.Ui().Controller().CurrentGadget());
    EXPECT_EQ(screen.CellCount(), 9);
    TTripValueText distance;
    screen.FormatValue(41, distance);
    TTripValueText expected;
    FormatTripDistance(totals.iTripDistance, 1, expected);
    EXPECT_EQ(Text(distance), Text(expected));
    const std::string path = run.WritePicture("preferences-trip-computer");
    std::vector<uint16_t> pixels;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(ReadRgb565Png(path, pixels, width, height));
    EXPECT_GT(std::set<uint16_t>(pixels.begin(), pixels.end()).size(), 8u);

    // A reset keeps the totals; the second page shows them.
    trips->Statistics().ResetTrip();
    EXPECT_EQ(totals.iTripDistance, 0);
    EXPECT_GT(totals.iTotalDistance, 400);
    screen.HandleCommand(25);
    EXPECT_EQ(screen.Page(), 1);
    EXPECT_EQ(screen.CellValue(0), 37);
    run.Frames(4);
    run.WritePicture("preferences-trip-computer-totals");
}

}  // namespace

}  // namespace trip_computer_screen_test
