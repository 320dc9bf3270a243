// The weather screens on the started navigator with weather results of the
// test's own (the weather client's records): what the one-day screen leaves
// out for unknown values, the units the settings choose, the forecast's
// grid as rows on a wide screen and as columns on a tall one, the detail
// beside the grid or on the whole screen, and a tap choosing the day.
#include <gtest/gtest.h>

#include <string>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "screens/info/InfoScreens.h"
#include "screens/info/WeatherScreens.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "ui/framework/GadgetController.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace weather_screens_test {

using namespace drivetest;

namespace {

TWeatherResult Forecast() {
    TWeatherResult result;
    result.iPlace.CopyZ("Monaco");
    result.iPoint = TPoint(742460, 4373840);
    result.iSecond.CopyZ("Forecast of the stand-in");
    result.iDate.Set(2024, 6, 14, 9, 0, 0);  // Monday 15 July 2024 (months and days from 0)
    for (int32_t d = 0; d < TWeatherResult::KDays; ++d) {
        TWeatherDay& day = result.iDays[d];
        day.iFlags = TWeatherDay::KHumidity | TWeatherDay::KPressure | TWeatherDay::KSecondTemperature |
                     TWeatherDay::KWindDirection | TWeatherDay::KVisibility;
        ApplyConditionCode(Tbuf<8>("so____"), day);
        day.iFlags |= TWeatherDay::KCondition;
        day.iTemperature = 25 + d;
        day.iSecondTemperature = -5 + 10 * d;
        day.iWindSpeed = 50;
        day.iWindDirection = day.iWindDirection2 = 90;
        day.iHumidity = 60;
        day.iVisibility = 12;
        day.iPressure = 1013;
    }
    result.iDayCount = 5;
    return result;
}

bool Has(const TTextLog& aLog, const std::string& aText) { return aLog.Joined().find(aText) != std::string::npos; }

}  // namespace

TEST(WeatherScreens, TheOneDayScreenLeavesOutWhatIsUnknownAndUsesTheUnits) {
    AddInformationScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CGadgetController& controller = run.Ui().Controller();
    CGameSettings& settings = *run.Environment().GetSettings();
    TWeatherResult result = Forecast();
    settings[38145] = 2;  // millimetres of mercury
    controller.PushGadget(CWeatherGadget::KGadgetNumber, &result, 706657, 0);
    auto& screen = *static_cast<CWeatherGadget*>(controller.GetGadget(CWeatherGadget::KGadgetNumber));
    {
        TTextLog log(*run.Environment().Screen());
        screen.Draw();
        EXPECT_TRUE(Has(log, "Sunny")) << log.Joined();
        EXPECT_TRUE(Has(log, "760 mmHg")) << log.Joined();  // 1013 hPa
        EXPECT_TRUE(Has(log, "25 C / 77 F")) << log.Joined();
        EXPECT_TRUE(Has(log, "Wind force 7 (13")) << log.Joined();  // 50 km/h
    }
    EXPECT_EQ(screen.ArrowAngle(), 270) << "the arrow points where the wind blows";
    run.WritePicture("info-weather-day-units");
    screen.HandleCommand(KKeyBack);
    run.Frames(1);

    // No maximum temperature, no wind direction: no temperature area and
    // no arrow, but the wind speed still.
    result.iDays[0].iTemperature = -999;
    result.iDays[0].iWindDirection = result.iDays[0].iWindDirection2 = -1;
    controller.PushGadget(CWeatherGadget::KGadgetNumber, &result, 706657, 0);
    {
        TTextLog log(*run.Environment().Screen());
        screen.Draw();
        EXPECT_FALSE(Has(log, " C / ")) << log.Joined();
        EXPECT_TRUE(Has(log, "Wind force 7")) << log.Joined();
    }
    EXPECT_EQ(screen.ArrowAngle(), -1);
    screen.HandleCommand(KKeyBack);
}

TEST(WeatherScreens, TheForecastGridByScreenShapeAndItsDetail) {
    AddInformationScreenClasses();
    struct TShape {
        int32_t iWidth, iHeight;
        int32_t iRows;
    };
    for (const TShape& shape : {TShape{480, 272, 1}, TShape{272, 480, 0}, TShape{320, 240, 1}}) {
        TRunOptions options;
        options.iMonaco = true;
        options.iWidth = shape.iWidth;
        options.iHeight = shape.iHeight;
        TDrivingView run(options);
        ASSERT_TRUE(run.Started());
        CGadgetController& controller = run.Ui().Controller();
        CGameSettings& settings = *run.Environment().GetSettings();
        settings[38144] = 1;  // Fahrenheit
        settings[38146] = 0;  // Beaufort
        TWeatherResult result = Forecast();
        TParamsWeatherForecast params{&result, 0};
        controller.PushGadget(CWeatherRuzevuGadget::KGadgetNumber, &params, 706657, 0);
        run.Frames(1);
        auto& screen = *static_cast<CWeatherRuzevuGadget*>(controller.GetGadget(CWeatherRuzevuGadget::KGadgetNumber));
        EXPECT_EQ(screen.Rows(), shape.iRows) << shape.iWidth << "x" << shape.iHeight;
        EXPECT_NE(test::Bytes(screen.MessageLine()).find("Mon, 15-7-2024"), std::string::npos)
            << test::Bytes(screen.MessageLine());
        {
            TTextLog log(*run.Environment().Screen());
            screen.Draw();
            EXPECT_TRUE(Has(log, "23 F")) << "-5 C in Fahrenheit: " << log.Joined();
            if (screen.HasDetailPanel()) EXPECT_TRUE(Has(log, "Wind 7 Bft")) << log.Joined();
        }
        const std::string name = "info-weather-forecast-" + std::to_string(shape.iWidth) + "x" + std::to_string(shape.iHeight);
        run.WritePicture(name);
        // A tap on the fourth fifth of the grid chooses Thursday.
        const TRect grid = screen.GetHotspot(CWeatherRuzevuGadget::KGrid).Rect();
        const TPoint at = shape.iRows ? TPoint(grid.left + 10, grid.top + (grid.bottom - grid.top) * 7 / 10)
                                      : TPoint(grid.left + (grid.right - grid.left) * 7 / 10, grid.top + 10);
        screen.PointerDown(at);
        screen.PointerUp(at);
        run.Frames(1);
        EXPECT_EQ(screen.SelectedDay(), 3);
        EXPECT_NE(test::Bytes(screen.MessageLine()).find("Thu, 18-7-2024"), std::string::npos)
            << test::Bytes(screen.MessageLine());
        EXPECT_EQ(screen.FullScreenDetail(), screen.HasDetailPanel() ? 0 : 1);
        if (screen.FullScreenDetail()) {
            TTextLog log(*run.Environment().Screen());
            screen.Draw();
            // Both temperatures with their signs: 25 and 28 C in Fahrenheit.
            EXPECT_TRUE(Has(log, "+77 F to +82 F")) << log.Joined();
            run.WritePicture(name + "-detail");
        }
        screen.HandleCommand(KKeyRight);
        EXPECT_EQ(screen.SelectedDay(), 4);
        screen.HandleCommand(KKeyDown);
        EXPECT_EQ(screen.SelectedDay(), 0) << "after the fifth day the first";
    }
}

TEST(WeatherScreens, DescriptionsAndTheirTwoLines) {
    struct TCase {
        const char* iText;
        const char* iFirst;
        const char* iSecond;
    };
    const TCase cases[] = {
        {"Cloudy, possible rain", "Cloudy", "Possible rain"},
        {"Light showers in the late afternoon", "Light showers", "in the late afternoon"},
        {"Sunny", "Sunny", ""},
        {"Fog,", "Fog,", ""},
    };
    for (const TCase& c : cases) {
        Tbuf<64> text(c.iText), first, second;
        weathertext::SplitDescription(text, first, second);
        EXPECT_EQ(test::Bytes(first), c.iFirst) << c.iText;
        EXPECT_EQ(test::Bytes(second), c.iSecond) << c.iText;
    }
    // The compass arrow: pointing east (90 degrees) its shaft runs along x.
    const weathertext::TArrow arrow = weathertext::CompassArrow(TPoint(100, 100), 90);
    EXPECT_EQ(arrow.iShaft[0].y, 100);
    EXPECT_EQ(arrow.iShaft[11].y, 100);
    EXPECT_NE(arrow.iShaft[0].x, arrow.iShaft[11].x);
}

}  // namespace weather_screens_test
