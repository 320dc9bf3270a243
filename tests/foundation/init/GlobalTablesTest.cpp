/*
 * Pins the values of global tables, pools, text buffers and constants, and checks the country
 * lookup and the global mutex. Apart from locking the mutex, the tests just read the globals, so
 * they rely on no earlier test in the same process having changed them. The pool checks, for
 * example, would fail once something had filled the first record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "foundation/init/GlobalTables.h"
#include "foundation/init/PositioningConstants.h"

namespace {

// Takes the length from the descriptor, so the bytes need no terminating NUL.
std::string Text(const Tdes& aText) { return std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength())); }

} // namespace

TEST(GlobalTables, LeftHandTrafficCountriesAreSortedAndFound) {
    std::string previous;
    for (int32_t i = 0; i < KLeftHandTrafficCountryCount; ++i) {
        const std::string code = Text(KLeftHandTrafficCountries[i]);
        EXPECT_EQ(code.size(), 3u);
        // An empty string sorts before any code, so the first round passes. Strict less-than also
        // rejects duplicates.
        EXPECT_LT(previous, code) << i;
        previous = code;
        EXPECT_EQ(FindLeftHandTrafficCountry(Tbuf<8>(code.c_str())), i) << code;
    }
    EXPECT_EQ(Text(KLeftHandTrafficCountries[0]), "AIA");
    EXPECT_EQ(Text(KLeftHandTrafficCountries[61]), "ZWE");
    for (const char* in : {"GBR", "JPN", "ZAF", "IRL", "AUS"}) EXPECT_GE(FindLeftHandTrafficCountry(Tbuf<8>(in)), 0) << in;
    // The misses cover both ends and near matches: AAA sorts before the first entry AIA, ZZZ after
    // the last entry ZWE, GB is a prefix of a listed code and GBRX extends one.
    for (const char* out : {"USA", "DEU", "FRA", "AAA", "ZZZ", "GB", "GBRX", ""}) {
        EXPECT_EQ(FindLeftHandTrafficCountry(Tbuf<8>(out)), -1) << out;
    }
}

TEST(GlobalTables, PoolsAndBuffersStartEmpty) {
    // The last record is checked as well as the first, because an initialiser reaching just the
    // first element would leave 0 instead of -1 in the rest.
    for (const TLineRec* line : {&gRoadFinderLines[0], &gRoadFinderLines[KRoadFinderLineCount - 1]}) {
        EXPECT_EQ(line->iFrom, -1);
        EXPECT_EQ(line->iTo, -1);
        EXPECT_EQ(line->iNameId, -1);
        EXPECT_EQ(line->iRoadNumberId, -1);
        EXPECT_EQ(line->iLength, 0);
        EXPECT_EQ(line->iFlags, 0u);
        EXPECT_EQ(line->iData, nullptr);
    }
    EXPECT_EQ(sizeof gRoadFinderLines / sizeof gRoadFinderLines[0], 4096u);
    EXPECT_EQ(sizeof gRoadFinderPoints / sizeof gRoadFinderPoints[0], 8192u);
    EXPECT_EQ(sizeof gRoadFinderEntries / sizeof gRoadFinderEntries[0], 2048u);
    EXPECT_EQ(gRoadFinderPoints[8191], TPoint(0, 0));
    EXPECT_EQ(gRoadFinderEntries[2047].iPointer1, nullptr);
    EXPECT_EQ(gRoadFinderEntries[2047].iPointer2, nullptr);

    EXPECT_EQ(gMapBrowseRect, TRect(443, 35, 480, 197));
    EXPECT_EQ(gBridgeOptionWord, 1);
    EXPECT_EQ(gPreferencesVoiceText.ByteLength(), 0);
    EXPECT_EQ(gPreferencesVoiceText.Capacity(), 512);
    EXPECT_EQ(gStaticText512A.Capacity(), 512);
    EXPECT_EQ(gStaticText512B.Capacity(), 512);
    EXPECT_EQ(gQuickMenuText.Capacity(), 200);
    EXPECT_EQ(gServiceCallText.Capacity(), 500);
    EXPECT_EQ(gQuickMenuText.ByteLength() + gServiceCallText.ByteLength() + gStaticText512A.ByteLength(), 0);
}

TEST(GlobalTables, PositioningConstants) {
    using namespace positioning;
    EXPECT_EQ(KAdcVoltsPerCount, 0.0008056640625);
    EXPECT_EQ(KAccZeroGVolts, 1.65);
    EXPECT_EQ(KAccScale, -14.867266067266069);
    EXPECT_EQ(KAccOffset, 24.530989010989014);
    EXPECT_EQ(KReferenceLatitude, 0.8980588175478338);
    EXPECT_EQ(KReferenceLongitude, 0.09418390055707102);
    EXPECT_EQ(KTurnLimit, 2.0943951023932);
    // Speeds are in metres per second: 10 / 3.6 = 2.77..., 360 / 3.6 = 100 and 200 / 3.6 / 5 =
    // 11.11...
    EXPECT_EQ(KSpeed10Kmh, 2.7777777777777777);
    EXPECT_EQ(KSpeed1Kmh, 0.2777777777777778);
    EXPECT_EQ(KSpeed360Kmh, 100.0);
    EXPECT_EQ(KSpeed200KmhFifth, 11.111111111111112);
    // The comparison is exact, so the literal's digits matter: 15 * pi / 180 at full double
    // precision would not equal this shortened value.
    EXPECT_EQ(KAngle15, 0.26179938779915);
    EXPECT_EQ(KJumpSpeed360Kmh, 100.0);
    EXPECT_EQ(KJumpAngle95, 1.6580627893946167);
}

TEST(GlobalTables, PanelColours) {
    // Both indexes count from zero: record 2, colour 1.
    const TPanelColour& night = KDefaultPanelColours[2][1];
    EXPECT_EQ(night.iRed, 0);
    EXPECT_EQ(night.iGreen, 68);
    EXPECT_EQ(night.iBlue, 135);
    EXPECT_EQ(KDefaultPanelColours[3][4].iBlue, 194);
    EXPECT_EQ(KDefaultPanelColours[3][5].iRed, 170);
    EXPECT_EQ(std::memcmp(KDefaultPanelColours[0], KDefaultPanelColours[1], sizeof KDefaultPanelColours[0]), 0);
    for (const auto& record : KDefaultPanelColours) {
        EXPECT_EQ(record[2].iRed, 51);   // colour 3 and colour 4 are the same in every record
        EXPECT_EQ(record[3].iRed, 255);
        EXPECT_EQ(record[3].iGreen, 0);
    }
}

TEST(GlobalTables, CriticalSectionExcludesOtherThreads) {
    int32_t counter = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) {
            // The increment is a read, an add and a write. Without the lock the two threads could
            // overwrite each other's result and the total could end below 20000.
            std::lock_guard<std::mutex> lock(GlobalCriticalSection());
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 20000);
    // Each call has to return the same mutex; a fresh one per call would exclude nobody.
    EXPECT_EQ(&GlobalCriticalSection(), &GlobalCriticalSection());
}
