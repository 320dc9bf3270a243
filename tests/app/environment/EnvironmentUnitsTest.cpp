/*
 * Checks unit conversion, distance texts, the speed warning, the sound table, voice code lookups,
 * file error texts and the client id. A fake context supplies the settings, and tests change its
 * public fields while keeping the same units object, so they also show that the object asks again
 * on each call. The speed warning keeps memory between calls, so the steps of its test depend on
 * their order. The voice code lookups are free functions and need no context.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/environment/EnvironmentUnits.h"

namespace {

// The defaults describe a metric device of model 7 with a tracker, a valid fix and no route mode;
// a test changes only what it's about.
class TFakeUnitsContext : public MEnvironmentUnitsContext {
public:
    int32_t IsMetric() override { return iMetric; }
    int32_t SettingsWord(int32_t aWord) override { return iWords[aWord]; }
    int32_t SelectedVoice() override { return iVoice; }
    int32_t CurrentRoutePlanningMode() override { return iRouteMode; }
    int32_t HasGpsTracker() override { return iTracker; }
    int32_t HasValidFix() override { return iFix; }
    int32_t GpsSpeedKmh() override { return iSpeed; }
    int32_t ModelId() override { return iModel; }
    const char* LanguageText(int32_t aId) override {
        // Looks the id up without inserting it. The returned pointer belongs to the map's string,
        // so it holds only while that entry is left unchanged.
        auto it = iTexts.find(aId);
        return it == iTexts.end() ? "" : it->second.c_str();
    }
    void DeviceName(Tdes& aOut) override { aOut.CopyZ("UNIT7"); }
    int32_t ClientIdFeature() override { return iClientFeature; }
    bool ScreenSize(int32_t& aWidth, int32_t& aHeight) override {
        // The size is written even when the result is false, so a caller that ignored the result
        // would still see 480x272.
        aWidth = 480;
        aHeight = 272;
        return iScreen;
    }

    int32_t iMetric = 1, iVoice = 0, iRouteMode = -1, iTracker = 1, iFix = 1, iSpeed = 0, iModel = 7;
    int32_t iClientFeature = 1;
    bool iScreen = true;
    std::map<int32_t, int32_t> iWords;
    std::map<int32_t, std::string> iTexts = {{117, "write protected"}, {118, "no memory"},
                                             {3319, "file error"},     {3320, "disk full"},
                                             {49, "m"}, {57, "metres"}, {48, "ft"}, {56, "feet"}, {59, "miles"}};
};

TEST(EnvironmentUnits, ConversionsToAndFromTheUserUnit) {
    TFakeUnitsContext context;
    CEnvironmentUnits units(context);
    // With iNearest 0 the result is cut down, otherwise rounded. 1500 m is 0.93 mile, so it gives
    // 1 or 0. 804 and 805 m lie on either side of half a mile. The last row is near the top of 32
    // bits, where a careless intermediate step would overflow.
    struct {
        int32_t iMetric, iMetres, iNearest, iResult;
    } cases[] = {
        {1, 1500, 1, 2}, {0, 1500, 1, 1}, {1, 1500, 0, 1}, {0, 1500, 0, 0},
        {0, 804, 1, 0},  {0, 805, 1, 1},  {1, 2000000000, 0, 2000000},
    };
    for (const auto& c : cases) {
        context.iMetric = c.iMetric;
        EXPECT_EQ(units.MetresToUserUnits(c.iMetres, c.iNearest), c.iResult) << c.iMetres;
    }
    context.iMetric = 1;
    EXPECT_EQ(units.UserThousandthsToMetres(1000, 1), 1000);
    EXPECT_EQ(units.KilometresToUserUnits(3, 0), 3);
    // Beyond 2,147,483 km the metres leave 32 bits.
    EXPECT_EQ(units.KilometresToUserUnits(3000000, 0), 3000000);
    // The largest input with rounding on: adding the half must not wrap either.
    EXPECT_EQ(units.KilometresToUserUnits(2147483647, 1), 2147483647);
    EXPECT_EQ(units.GetSpeedUnitTextId(), 64);
    context.iMetric = 0;
    EXPECT_EQ(units.UserThousandthsToMetres(1000, 1), 1609);
    // A mile and a half: 1.5 * 1609.344 = 2414.016, given as 2414.
    EXPECT_EQ(units.UserThousandthsToMetres(1500, 0), 2414);
    EXPECT_EQ(units.GetSpeedUnitTextId(), 65);
}

TEST(EnvironmentUnits, DistanceUnitModeAndFormatting) {
    TFakeUnitsContext context;
    CEnvironmentUnits units(context);
    EXPECT_EQ(units.GetDistanceUnitMode(), 0);
    context.iMetric = 0;
    EXPECT_EQ(units.GetDistanceUnitMode(), 1);
    // Voice 110 gives mode 2 whichever unit system is set, as the next two checks show.
    context.iVoice = 110;
    EXPECT_EQ(units.GetDistanceUnitMode(), 2);
    context.iMetric = 1;
    EXPECT_EQ(units.GetDistanceUnitMode(), 2);
    // Voice 110 with miles: short distances in feet.
    context.iMetric = 0;
    Tbuf<64> out;
    // 30 m is 98.4 feet, which is rounded to 100 for display.
    EXPECT_EQ(units.FormatDistance(out, 30, 1, 0, nullptr, '.'), 1);
    // Without the language tables installed for the formatter the unit name is empty.
    EXPECT_EQ(std::string(out.PtrZ()).substr(0, 3), "100");
    // A walking route takes the finer rounding: 490 m stays 490.
    context.iMetric = 1;
    context.iVoice = 0;
    context.iRouteMode = 3;
    units.FormatDistance(out, 490, 0, 0, nullptr, '.');
    EXPECT_STREQ(out.PtrZ(), "490");
    // The same 490 m in another route mode falls to the coarser rounding and becomes 500.
    context.iRouteMode = 1;
    units.FormatDistance(out, 490, 0, 0, nullptr, '.');
    EXPECT_STREQ(out.PtrZ(), "500");
}

TEST(EnvironmentUnits, SpeedWarningRemembersAcrossSmallDrops) {
    TFakeUnitsContext context;
    // Word 798 is the limit used when the argument is 0. Reaching it is enough: 99 doesn't warn,
    // 100 does.
    context.iWords[798] = 100;
    CEnvironmentUnits units(context);
    context.iSpeed = 99;
    EXPECT_FALSE(units.IsAtWarningSpeed(0));
    context.iSpeed = 100;
    EXPECT_TRUE(units.IsAtWarningSpeed(0));
    context.iSpeed = 96;
    EXPECT_FALSE(units.IsAtWarningSpeed(0));
    // Without a fix the answer comes from memory, not from the current speed.
    context.iFix = 0;
    EXPECT_TRUE(units.IsAtWarningSpeed(0));  // remembered: a drop of less than 5 %
    context.iFix = 1;
    // 94 is below 95 % of the limit, so the memory is cleared and the later call without a fix no
    // longer warns.
    context.iSpeed = 94;
    EXPECT_FALSE(units.IsAtWarningSpeed(0));
    context.iFix = 0;
    EXPECT_FALSE(units.IsAtWarningSpeed(0));
    // An explicit limit in the user's unit; miles per hour.
    context.iFix = 1;
    context.iMetric = 0;
    context.iSpeed = 81;  // 50.3 mph
    EXPECT_TRUE(units.IsAtWarningSpeed(50));
    EXPECT_FALSE(units.IsAtWarningSpeed(51));
    units.ClearSpeedWarning();
    EXPECT_EQ(units.SpeedWarningMemory(), 0);
    EXPECT_TRUE(units.IsMoving());
    // Speed and fix are unchanged; losing the tracker alone ends "moving".
    context.iTracker = 0;
    EXPECT_FALSE(units.IsMoving());
}

TEST(EnvironmentUnits, SoundTableByModel) {
    TFakeUnitsContext context;
    CEnvironmentUnits units(context);
    EXPECT_EQ(units.GetSoundCount(), 26);
    EXPECT_EQ(units.FindSoundIndex(-87), 16);
    EXPECT_STREQ(units.GetSoundName(16), "Silence");
    EXPECT_EQ(units.GetSoundId(0), -76);
    EXPECT_EQ(units.GetSoundId(25), -96);
    // This id belongs to the other models' column, so it isn't found here, though it is entry 0
    // for models 20 and 9 below.
    EXPECT_EQ(units.FindSoundIndex(-102), -1);
    // Indexes run from 0 to 25; one past the end gives an empty name instead of reading beyond the
    // table.
    EXPECT_STREQ(units.GetSoundName(26), "");
    for (int32_t model : {20, 9}) {
        context.iModel = model;
        EXPECT_EQ(units.GetSoundId(0), -102);
        EXPECT_EQ(units.GetSoundId(14), -128);
        EXPECT_EQ(units.FindSoundIndex(-87), -1);
        // Entry 16 has id -87 on model 7 and -113 here: the position stays and the id changes.
        EXPECT_EQ(units.FindSoundIndex(-113), 16);
    }
}

TEST(EnvironmentUnits, VoiceCodeTables) {
    // Codes 0 and 21 both map to the code plus 2041, but 22 jumps to 2069, so a single offset
    // won't do. Codes in the gaps give -1.
    const std::pair<int32_t, int32_t> languages[] = {{0, 2041}, {21, 2062}, {22, 2069}, {23, 2070}, {101, 2072},
                                                     {120, 2091}, {174, 2075}, {24, -1}, {100, -1}, {-1, -1}};
    for (const auto& [code, id] : languages) EXPECT_EQ(GetVoiceLanguageId(code), id) << code;
    // Several codes may share one value, as 118 and 213 do. An unknown code gives 0 here, not -1
    // as above.
    const std::pair<int32_t, int32_t> locales[] = {{100, 0xA50000}, {118, 0xAC0004}, {213, 0xAC0004},
                                                   {228, 0xAA0000}, {124, 0},        {99, 0}};
    for (const auto& [code, value] : locales) EXPECT_EQ(GetVoiceLocaleCode(code), value) << code;
}

TEST(EnvironmentUnits, FileErrorsAndClientId) {
    TFakeUnitsContext context;
    CEnvironmentUnits units(context);
    EXPECT_STREQ(units.GetFileErrorText(-9001), "write protected");
    EXPECT_STREQ(units.GetFileErrorText(-26), "disk full");
    EXPECT_STREQ(units.GetFileErrorText(-4), "no memory");
    // A code without a text of its own falls back to the general file error.
    EXPECT_STREQ(units.GetFileErrorText(-1), "file error");
    Tbuf<64> id(units.GetClientIdText());
    // The device name comes first and is empty on model 7, but its colon stays. It appears only
    // with model 3500 and the client id feature both present.
    EXPECT_STREQ(id.PtrZ(), ":9.510:480x272");
    context.iModel = 3500;
    id = units.GetClientIdText();
    EXPECT_STREQ(id.PtrZ(), "UNIT7:9.510:480x272");
    context.iClientFeature = 0;
    id = units.GetClientIdText();
    EXPECT_STREQ(id.PtrZ(), ":9.510:480x272");
    context.iScreen = false;
    // Without a screen size the whole text is empty, not just its last part.
    EXPECT_EQ(units.GetClientIdText().Length(), 0);
}

} // namespace
