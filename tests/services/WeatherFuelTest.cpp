// The weather and fuel-price clients against the stand-in on loopback, and
// their rules without it: the forecast's fields from the stand-in's canned
// table (its values written out here by hand), an empty forecast, a
// refused row, the kept result and when it is asked again; the fuel-price
// command by feature, the update handed to the store, the repeat rule.
#include <gtest/gtest.h>

#include "device/language/StringNames.h"
#include "foundation/geometry/MapDistance.h"
#include "services/clients/FuelPriceManager.h"
#include "services/clients/WeatherManager.h"
#include "tests/services/OnlineFixture.h"
#include "tests/services/ServicesTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace weather_fuel_test {

using namespace services_test;

namespace {

constexpr int32_t KFeatureWeather = 13;
constexpr int32_t KFeatureDatedFuel = 20;

int32_t Str(const char* aName) { return StringNumberOfName(aName); }

TWeatherLocation Casino(int32_t aX = 742000, int32_t aY = 4373500) {
    TWeatherLocation location;
    location.iPoint = TPoint(aX, aY);
    location.iTitle.CopyZ("Casino");
    return location;
}

class WeatherFuelTest : public OnlineServicesTest {
protected:
    void Ready(std::initializer_list<int32_t> aFeatures) {
        StartServices(aFeatures);
        AttachLink(true);
        ASSERT_TRUE(RunUntilReady());
        iStub->Reset();
    }
    CWeatherManager& Weather() { return *iServices.Weather(); }
    CFuelPriceManager& Fuel() { return *iServices.FuelPrices(); }
    int32_t Collect(TWeatherResult& aOut) {
        int32_t result = CWeatherManager::EStillRunning;
        RunUntil([&] { return (result = Weather().GetResult(aOut)) != CWeatherManager::EStillRunning; });
        return result;
    }
};

TEST_F(WeatherFuelTest, TheWeatherOfAPlaceComesWithItsFiveDaysAndIsKeptForHalfAnHour) {
    iWorld.iHost.iCity = "Monaco";
    Ready({KFeatureWeather});
    const int64_t asked = iWorld.iClock->NowMs();
    ASSERT_EQ(Weather().RequestWeather(Casino()), CWeatherManager::ESent);
    EXPECT_EQ(Weather().RequestWeather(Casino()), CWeatherManager::ERunning);
    TWeatherResult result;
    ASSERT_EQ(Collect(result), CWeatherManager::ECopied);
    const std::vector<std::string> sent = LogOf("gwl");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(JsonField(sent[0], "summary"), "w2/gwl 742000x4373500");

    // The stand-in's canned rows: day i has 18+i and 9+i degrees, wind 12+i
    // km/h from 270, columns 7 to 10 of 20+i, 3, 40+i and 5, humidity 65+i,
    // visibility 10000, pressure 1013+i; the codes so____, mbr2__, wbs1__,
    // bwsn1_, nbr3__; the first row's time 1700000000.
    EXPECT_EQ(Text(result.iPlace), "Casino, Monaco");
    EXPECT_EQ(result.iPoint, TPoint(742000, 4373500));
    EXPECT_EQ(result.iDayCount, 5);
    EXPECT_EQ(result.iDate.iYear, 2023);
    EXPECT_EQ(result.iDate.iMonth, 10);  // November, counted from 0
    EXPECT_EQ(result.iDate.iDay, 13);    // the 14th
    EXPECT_EQ(result.iDate.iHour, 22);
    const TWeatherDay& first = result.iDays[0];
    EXPECT_EQ(first.iTemperature, 18);
    EXPECT_EQ(first.iSecondTemperature, 9);
    EXPECT_EQ(Text(first.iCondition), "so____");
    EXPECT_EQ(first.iWindSpeed, 12);
    EXPECT_EQ(WindSpeedToBeaufort(uint32_t(first.iWindSpeed)), 3);
    EXPECT_EQ(first.iWindDirection, 270);
    EXPECT_EQ(first.iWindDirection2, 270);
    EXPECT_EQ(first.iColumn7, 20);
    EXPECT_EQ(first.iColumn8, 3);
    EXPECT_EQ(first.iColumn9, 40);
    EXPECT_EQ(first.iColumn10, 5);
    EXPECT_EQ(first.iHumidity, 65);
    EXPECT_EQ(first.iVisibility, 10000);
    EXPECT_EQ(first.iPressure, 1013);
    EXPECT_EQ(first.iSkyImage, 0);
    EXPECT_EQ(first.iSkyText, Str("StrWeatherDayClear"));
    EXPECT_EQ(first.iPrecipitationImage, -1);
    const int32_t all = TWeatherDay::KSky | TWeatherDay::KWindDirection | TWeatherDay::KHumidity |
                        TWeatherDay::KPressure | TWeatherDay::KSecondTemperature | TWeatherDay::KColumn8 |
                        TWeatherDay::KVisibility | TWeatherDay::KColumn10 | TWeatherDay::KColumn7 |
                        TWeatherDay::KColumn9 | TWeatherDay::KCondition;
    EXPECT_EQ(first.iFlags, all);
    const TWeatherDay& second = result.iDays[1];
    EXPECT_EQ(second.iTemperature, 19);
    EXPECT_EQ(second.iSkyText, Str("StrWeatherNightSomeClouds"));
    EXPECT_EQ(second.iPrecipitationImage, 13);
    EXPECT_EQ(second.iPrecipitationText, Str("StrWeatherMaybeRain"));
    EXPECT_EQ(result.iDays[4].iSkyText, Str("StrWeatherFog"));
    EXPECT_EQ(result.iDays[4].iPrecipitationText, Str("StrWeatherHeavyRain"));
    EXPECT_EQ(result.iDays[4].iPressure, 1017);

    // Near and recent: the kept result.
    EXPECT_EQ(Weather().RequestWeather(Casino(742000 + 3000, 4373500 + 4000)), CWeatherManager::EKept);
    iWorld.iClock->Set(asked + CWeatherManager::KValidMs);
    EXPECT_EQ(Weather().RequestWeather(Casino()), CWeatherManager::EKept);
    EXPECT_EQ(LogOf("gwl").size(), 1u);
    // Half an hour and a second later it is asked again.
    iWorld.iClock->Advance(1000);
    ASSERT_EQ(Weather().RequestWeather(Casino()), CWeatherManager::ESent);
    ASSERT_EQ(Collect(result), CWeatherManager::ECopied);
    // 6,000 units away: at once.
    ASSERT_EQ(Weather().RequestWeather(Casino(748000)), CWeatherManager::ESent);
    ASSERT_EQ(Collect(result), CWeatherManager::ECopied);
    EXPECT_EQ(LogOf("gwl").size(), 3u);
    EXPECT_EQ(Weather().RequestWeather(TWeatherLocation{TPoint(), {}, TWeatherLocation::KEmpty, 0}),
              CWeatherManager::EFailed);
}

TEST_F(WeatherFuelTest, AnEmptyForecastGivesFiveEmptyDaysAndATemperatureOf300IsRefused) {
    Ready({KFeatureWeather});
    iStub->Answers(R"([{"m": "gwl", "xmsg": {"status": 204, "args": []}}])");
    ASSERT_EQ(Weather().RequestWeather(Casino()), CWeatherManager::ESent);
    TWeatherResult result;
    ASSERT_EQ(Collect(result), CWeatherManager::ECopied);
    EXPECT_EQ(result.iDayCount, 0);
    for (const TWeatherDay& day : result.iDays) {
        EXPECT_EQ(day.iFlags, 0);
        EXPECT_EQ(day.iTemperature, -999);
        EXPECT_EQ(day.iHumidity, 255);
        EXPECT_EQ(day.iSkyText, -1);
    }

    // A first row of 300 degrees: the reply is refused, nothing is kept.
    std::string row = R"(["1700000000", "300", "9", "so____", "12", "270", "0", "20", "3", "40", "5", "65", "0", "10000", "1013"])";
    iStub->Answers(R"([{"m": "gwl", "xmsg": {"status": 200, "args": [{"t": "location", "x": 742000, "y": 4373500},
                       {"t": "int", "v": 1}, {"t": "table", "v": [)" + row + "]}]}}]");
    ASSERT_EQ(Weather().RequestWeather(Casino(760000)), CWeatherManager::ESent);
    ASSERT_EQ(Collect(result), CWeatherManager::ENothing);
    EXPECT_FALSE(Weather().HasResult());
    // The next request is sent again.
    ASSERT_EQ(Weather().RequestWeather(Casino(760000)), CWeatherManager::ESent);
    ASSERT_EQ(Collect(result), CWeatherManager::ECopied);
}

TEST(WeatherRules, TheVerifierChecksTheFirstRowsRanges) {
    struct TCase {
        const char* iWhat;
        int32_t iColumn;
        const char* iValue;
        bool iAccepted;
    };
    const TCase cases[] = {
        {"temperature 300", 1, "300", false},   {"temperature -999", 1, "-999", true},
        {"temperature -274", 1, "-274", false}, {"second temperature 255", 2, "255", true},
        {"humidity 101", 11, "101", false},     {"humidity -1", 11, "-1", true},
        {"direction 361", 5, "361", false},     {"direction 360", 5, "360", true},
        {"column 8 17", 8, "17", false},        {"wind -2", 4, "-2", false},
        {"pressure -1", 14, "-1", true},        {"column 7 100", 7, "100", true},
    };
    CWeatherReplyFormatVerifier verifier;
    for (const TCase& c : cases) {
        const char* cells[15] = {"1700000000", "18", "9", "so____", "12", "270", "0", "20",
                                 "3",          "40", "5", "65",     "0",  "10000", "1013"};
        cells[c.iColumn] = c.iValue;
        CXMsgReply reply;
        reply.SetStatus(200);
        TXMsgArgument location, count, table;
        location.SetLocation(1, 2);
        count.SetInt(1);
        table.BeginTable('\t', '\n');
        for (const char* cell : cells) table.AppendCell(cell);
        table.EndRow();
        reply.AddArgumentCopy(location);
        reply.AddArgumentCopy(count);
        reply.AddArgumentCopy(table);
        EXPECT_EQ(verifier.Verify(reply), c.iAccepted) << c.iWhat;
    }
    CXMsgReply empty;
    empty.SetStatus(204);
    EXPECT_TRUE(verifier.Verify(empty));
    empty.SetStatus(500);
    EXPECT_FALSE(verifier.Verify(empty));
}

TEST(WeatherRules, ConditionCodesTextsAndTheBeaufortScale) {
    struct TCode {
        const char* iCode;
        const char* iSky;
        const char* iRain;  // null: none
        int32_t iRainImage;
    };
    const TCode codes[] = {
        {"mbr2__", "StrWeatherNightSomeClouds", "StrWeatherMaybeRain", 13},
        {"sor2__", "StrWeatherDayClear", "StrWeatherRain", 12},
        {"so____", "StrWeatherDayClear", nullptr, -1},
        {"MWsns3", "StrWeatherNightCloudy", "StrWeatherMaybeHeavySnowShower", 35},
        {"bdsrs2", "StrWeatherDayOvercast", "StrWeatherSleetShowers", 40},
        {"mwsr1_", "StrWeatherNightCloudy", "StrWeatherLightSleet", 36},
        {"soxyz_", "StrWeatherDayClear", nullptr, -1},
    };
    for (const TCode& c : codes) {
        TWeatherDay day;
        ASSERT_TRUE(ApplyConditionCode(Tptr(c.iCode), day)) << c.iCode;
        EXPECT_EQ(day.iSkyText, Str(c.iSky)) << c.iCode;
        EXPECT_EQ(day.iPrecipitationText, c.iRain ? Str(c.iRain) : -1) << c.iCode;
        EXPECT_EQ(day.iPrecipitationImage, c.iRainImage) << c.iCode;
        EXPECT_TRUE(day.iFlags & TWeatherDay::KSky);
    }
    TWeatherDay unknown;
    EXPECT_FALSE(ApplyConditionCode(Tptr("zzr2__"), unknown));
    EXPECT_EQ(unknown.iSkyText, -1);

    TOnlineWorld world;  // its language: a string's text is its name
    TWeatherDay day;
    ApplyConditionCode(Tptr("nsr1__"), day);
    Tbuf<256> text;
    WeatherShortText(text, day, world.iHost);
    EXPECT_EQ(Text(text), "StrWeatherDayClear");  // misty is shown as clear
    WeatherLongText(text, day, world.iHost);
    EXPECT_EQ(Text(text), "StrWeatherDayMisty, StrWeatherLightRain");
    day.iRemark.CopyZ("windy");
    WeatherLongText(text, day, world.iHost);
    EXPECT_EQ(Text(text), "StrWeatherDayMisty, StrWeatherLightRain; windy");

    const std::pair<uint32_t, int32_t> beaufort[] = {{0, 0},  {1, 1},   {5, 1},    {6, 2},  {11, 2},
                                                     {12, 3}, {117, 11}, {118, 12}, {900, 12}};
    for (const auto& [kmh, force] : beaufort) EXPECT_EQ(WindSpeedToBeaufort(kmh), force) << kmh;
}

// Receives the fuel-price outcome.
struct TFuelReceiver : CFuelPriceManagerCallbackReceiver {
    void OnFuelPricesDone(int32_t aStatus, bool aStored) override {
        iStatus = aStatus;
        iStored = aStored;
        ++iCalls;
    }
    int32_t iStatus = 0;
    bool iStored = false;
    int32_t iCalls = 0;
};

uint32_t Le32(const std::string& aBytes, size_t aAt) {
    return uint32_t(uint8_t(aBytes[aAt])) | uint32_t(uint8_t(aBytes[aAt + 1])) << 8 |
           uint32_t(uint8_t(aBytes[aAt + 2])) << 16 | uint32_t(uint8_t(aBytes[aAt + 3])) << 24;
}

TEST_F(WeatherFuelTest, FuelPricesGoToTheStoreByTheDatedCommandAndARepeatInsideTheAreaIsAnswered) {
    Ready({KFeatureDatedFuel});
    TFuelReceiver receiver;
    const TPoint monaco(742000, 4373500);
    ASSERT_EQ(Fuel().RequestFuelPrices(monaco, 1, CFuelPriceManager::EAround, false, &receiver, false),
              CFuelPriceManager::ESent);
    EXPECT_EQ(Fuel().RequestFuelPrices(monaco, 1, CFuelPriceManager::EAround, false, &receiver, false),
              CFuelPriceManager::ERunning);
    ASSERT_TRUE(RunUntil([&] { return receiver.iCalls == 1; }));
    EXPECT_EQ(receiver.iStatus, ERequestRunning);
    EXPECT_TRUE(receiver.iStored);
    const std::vector<std::string> asked = LogOf("gfld");
    ASSERT_EQ(asked.size(), 1u);
    // The area as sent: the 60 km box grown by 10,000 units; then fuel type
    // and category.
    const TRect sent = Fuel().LastAnswered().iArea;
    char expected[128];
    std::snprintf(expected, sizeof expected, "fp/gfld %dx%dx%dx%d 1 7311", int(sent.left - 10000),
                  int(sent.top - 10000), int(sent.right + 10000), int(sent.bottom + 10000));
    EXPECT_EQ(JsonField(asked[0], "summary"), expected);
    // The update the store was handed: a dated file of three prices.
    ASSERT_EQ(iWorld.iHost.iFuelUpdates.size(), 1u);
    const std::string& update = iWorld.iHost.iFuelUpdates[0];
    EXPECT_EQ(update.substr(0, 4), "FPF1");
    EXPECT_EQ(Le32(update, 4), 1u);
    EXPECT_EQ(Le32(update, 36), 3u);
    EXPECT_EQ(update.size(), 40u + 3u * 3u);
    EXPECT_EQ(uint8_t(update[40]) | uint8_t(update[41]) << 8, 159);
    EXPECT_EQ(iWorld.iHost.iFuelArgs[0][0], 1);   // fuel type
    EXPECT_EQ(iWorld.iHost.iFuelArgs[0][1], 0);   // around a position
    EXPECT_EQ(iWorld.iHost.iFuelArgs[0][6], 1);   // over a GPRS link

    // Inside the grown area, within 15 minutes: answered already.
    EXPECT_EQ(Fuel().RequestFuelPricesForArea(TRect(sent.left - 10000, sent.top, sent.right + 10000, sent.bottom), 1,
                                              CFuelPriceManager::EAround, false, nullptr, false),
              CFuelPriceManager::EAnswered);
    // 5,000 units beyond it: sent.
    ASSERT_EQ(Fuel().RequestFuelPricesForArea(TRect(sent.left - 15000, sent.top, sent.right, sent.bottom), 1,
                                              CFuelPriceManager::EAround, true, nullptr, false),
              CFuelPriceManager::ESent);
    int32_t status = 0, replyStatus = 0;
    bool stored = false;
    ASSERT_TRUE(RunUntil([&] { return Fuel().IsFinished(); }));
    Fuel().CollectResult(status, replyStatus, stored);
    EXPECT_EQ(status, ERequestRunning);
    EXPECT_EQ(replyStatus, 0);
    EXPECT_TRUE(stored);
    // Another fuel type is always new; fuel type 15 is no query at all.
    EXPECT_EQ(Fuel().RequestFuelPrices(monaco, 15, CFuelPriceManager::EAround, false, nullptr, false),
              CFuelPriceManager::EInvalid);
    EXPECT_EQ(LogOf("gfld").size(), 2u);
}

TEST_F(WeatherFuelTest, WithoutTheDatedFeatureTheCommandIsGfl2AndARefusedUpdateStoresNothing) {
    Ready({});
    iWorld.iHost.iFuelStoreResult = KErrArgument;
    TFuelReceiver receiver;
    ASSERT_EQ(Fuel().RequestFuelPrices(TPoint(742000, 4373500), 3, CFuelPriceManager::EWholeMap, false, &receiver,
                                       false),
              CFuelPriceManager::ESent);
    ASSERT_TRUE(RunUntil([&] { return receiver.iCalls == 1; }));
    EXPECT_EQ(receiver.iStatus, ERequestRunning);
    EXPECT_FALSE(receiver.iStored);
    EXPECT_EQ(LogOf("gfld").size(), 0u);
    const std::vector<std::string> asked = LogOf("gfl2");
    ASSERT_EQ(asked.size(), 1u);
    // The open map's area, grown by 10,000 units.
    EXPECT_EQ(JsonField(asked[0], "summary"), "fp/gfl2 731000x4363000x753000x4386000 3 7311");
    ASSERT_EQ(iWorld.iHost.iFuelUpdates.size(), 1u);
    EXPECT_EQ(iWorld.iHost.iFuelUpdates[0].substr(0, 4), "FPF0");
    // Nothing was answered: the same query goes again.
    ASSERT_EQ(Fuel().RequestFuelPrices(TPoint(742000, 4373500), 3, CFuelPriceManager::EWholeMap, false, &receiver,
                                       false),
              CFuelPriceManager::ESent);
    ASSERT_TRUE(RunUntil([&] { return receiver.iCalls == 2; }));
}

TEST(FuelRules, TheRouteAreaFollowsTheRouteNearThePositionOrFallsBackToItsWholeCourse) {
    TOnlineWorld world;
    CFuelPriceManager fuel(nullptr, world.iHost);
    world.iHost.iRouteBoxes = {TRect(700000, 4300000, 720000, 4320000), TRect(720000, 4320000, 760000, 4380000),
                               TRect(760000, 4380000, 800000, 4400000), TRect(5000000, 5000000, 5100000, 5100000),
                               TRect(800000, 4400000, 820000, 4420000)};
    world.iHost.iRouteWhole = TRect(700000, 4300000, 5100000, 5100000);
    // The first box lies within 60,000 units of the position on both axes
    // (742,000 - 60,000 < 720,000; 4,373,500 - 60,000 < 4,320,000): the walk
    // starts there, takes the next two (inside the 1,100 km box) and stops
    // at the far one; grown by 60,000 units.
    TRect area = fuel.RouteArea(TPoint(742000, 4373500));
    EXPECT_EQ(area, TRect(700000 - 60000, 4300000 - 60000, 800000 + 60000, 4400000 + 60000));
    // Farther from the first box, the walk starts at the second and again
    // stops at the far one: the last box, beyond it, is not taken.
    area = fuel.RouteArea(TPoint(790000, 4385000));
    EXPECT_EQ(area, TRect(720000 - 60000, 4320000 - 60000, 800000 + 60000, 4400000 + 60000));
    // Far from every box: the whole course, grown and clipped to the box
    // of 1,100 km around the position.
    TRect limit;
    BoundingBoxAround(limit, TPoint(3000000, 3000000), CFuelPriceManager::KRouteBoxMetres);
    area = fuel.RouteArea(TPoint(3000000, 3000000));
    const TRect grown(700000 - 60000, 4300000 - 60000, 5100000 + 60000, 5100000 + 60000);
    EXPECT_EQ(area.left, std::max(grown.left, limit.left));
    EXPECT_EQ(area.top, std::max(grown.top, limit.top));
    EXPECT_EQ(area.right, std::min(grown.right, limit.right));
    EXPECT_EQ(area.bottom, std::min(grown.bottom, limit.bottom));
    // Invalid queries never reach anyone.
    EXPECT_EQ(fuel.RequestFuelPricesForArea(TRect(), 1, 0, false, nullptr, false), CFuelPriceManager::EInvalid);
    EXPECT_EQ(fuel.RequestFuelPricesForArea(TRect(0, 0, 10, 10), 0, 0, false, nullptr, false),
              CFuelPriceManager::EInvalid);
    EXPECT_EQ(fuel.RequestFuelPricesForArea(TRect(0, 0, 10, 10), 1, 3, false, nullptr, false),
              CFuelPriceManager::EInvalid);
    // A valid one without a link.
    EXPECT_EQ(fuel.RequestFuelPricesForArea(TRect(0, 0, 10, 10), 1, 0, false, nullptr, false),
              CFuelPriceManager::ENoConnection);
}

} // namespace

}  // namespace weather_fuel_test
