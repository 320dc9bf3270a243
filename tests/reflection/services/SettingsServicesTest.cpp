// The settings services' table: each setting's get and set, the refusals
// (wrong kind, out of range, a condition not met) answered with the current
// value, the unsupported numbers answered with no value, the save asked for
// after every set, and one change notice per registration after a reset.
// The services answer a peer's Male proxy; what they sent is decoded.
#include <gtest/gtest.h>

#include "ServicesFakes.h"
#include "reflection/services/SettingsServices.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace settings_services_test {

using namespace reflection;
using namespace reflection_test;

namespace {

struct TAnswer {
    uint64_t iType = 99;
    int64_t iValue = 0;
    std::string iText;
};

TAnswer Decode(TPeerMale& aPeer, uint8_t aRequest, uint32_t aSetting) {
    std::vector<TDelivery> answers = aPeer.Answers();
    TAnswer out;
    if (answers.size() != 1 || !answers[0].iMethod || std::string(answers[0].iMethod->iName) != "SettingValue") {
        ADD_FAILURE() << "not one SettingValue but " << answers.size() << " messages";
        return out;
    }
    const TArguments& a = answers[0].iArguments;
    EXPECT_EQ(a[0].iInt, aRequest);
    EXPECT_EQ(a[1].iInt, aSetting);
    out.iType = a[2].iInt;
    if (!a[2].iItems.empty()) {
        out.iValue = int32_t(uint32_t(a[2].iItems[0].iInt));
        out.iText = a[2].iItems[0].iBytes;
    }
    return out;
}

struct SettingsServices : testing::Test {
    TServicesHost iHost;
    CSettingsFemale iSettings{iHost};
    TPeerMale iPeer{40};

    TAnswer Set(uint32_t aSetting, int32_t aType, int32_t aValue, const std::string& aText = "") {
        TSettingsValue value;
        value.iType = aType;
        value.iValue = aValue;
        value.iText[0] = uint8_t(aText.size());
        std::memcpy(value.iText + 1, aText.data(), aText.size());
        EXPECT_EQ(iSettings.SetSetting(iPeer.As<ISettingsMale>(), 9, aSetting, &value), 0);
        return Decode(iPeer, 9, aSetting);
    }
    TAnswer Get(uint32_t aSetting) {
        EXPECT_EQ(iSettings.GetSetting(iPeer.As<ISettingsMale>(), 4, aSetting), 0);
        return Decode(iPeer, 4, aSetting);
    }
};

} // namespace

// One row per case: the set (or a get, type -1), the answer, and the word
// or state it leaves.
TEST_F(SettingsServices, Table) {
    iHost.iWords[876] = 0x01;  // Latin offered
    const struct {
        uint32_t iSetting;
        int32_t iType;   // -1: a get
        int32_t iValue;
        uint64_t iAnswerType;
        int64_t iAnswer;
        int32_t iWord;   // the word to check afterwards, 0 none
        int32_t iWordValue;
    } KCases[] = {
        {1, 2, 24, 2, 24, 0, 0},              // number 24 is language index 28
        {1, 2, 28, 2, 24, 0, 0},              // out of range: the current number
        {2, 1, 1, 2, 0, 38144, 0},            // a bool for the unit: refused, the stored unit as integer
        {2, 2, 1, 2, 1, 38144, 1},
        {2, -1, 0, 2, 1, 0, 0},
        {3, 2, 0, 2, 0, 812, 0},              // the on/off value (metric units of the screens)
        {3, 2, 2, 2, 0, 812, 0},
        {4, 2, 2, 2, 2, 805, 2},
        {4, 2, 3, 2, 2, 805, 2},
        {5, 2, 86400, 2, 3600, 0, 0},         // refused: the current time of day
        {5, 2, 0, 2, 0, 0, 0},                // midnight
        {6, 2, 181, 2, 0, 767, 0},
        {6, 2, -180, 2, -180, 767, -180},
        {7, 2, -18000000, 2, -18000000, 765, -18000000},
        {7, 2, 18000001, 2, -18000000, 765, -18000000},
        {8, 2, 9000001, 2, 0, 766, 0},
        {9, 1, 1, 1, 1, 658, 1},
        {9, 2, 1, 1, 1, 658, 1},              // an integer for a bool: refused
        {10, 2, 0, 2, 0, 0, 0},               // line out
        {10, 2, 4, 2, 0, 0, 0},
        {11, 2, 3, 2, 3, 0, 0},
        {13, 2, 2, 2, 2, 875, 2},
        {13, -1, 0, 2, 2, 0, 0},
        {14, 2, 1, 2, 1, 874, 1},
        {15, 1, 1, 1, 1, 675, 1},
        {15, 1, 0, 1, 0, 675, 0},
        {20, 2, 6, 2, 6, 876, 0x05},          // bit 1 decides: Russian added
        {20, 2, 0x10, 2, 0, 876, 0x05},       // no usable bit: refused, Latin answered
        {20, -1, 0, 2, 0, 0, 0},
        {21, 2, 1, 2, 1, 879, 1},
        {22, 2, 1, 2, 1, 880, 1},
        {23, 2, 2, 2, 0, 881, 0},
        {25, 2, 1, 2, 1, 659, 1},
        {25, -1, 0, 2, 1, 663, 0},
        {25, 2, 2, 2, 2, 659, 0},
        {27, 2, 2, 2, 0, 379, 0},             // no light sensor: refused
        {27, 2, 1, 2, 1, 378, 1},
        {28, 1, 1, 1, 0, 852, 0},             // the unit cannot switch off on power loss
        {29, 2, 2, 2, 2, 38145, 2},
        {29, 2, 3, 2, 2, 38145, 2},
        {30, 2, 1, 2, 1, 0, 0},               // answered as asked, started or not
        {30, -1, 0, 2, 0, 0, 0},              // Bluetooth still not usable
        {12, 2, 1, 0, 0, 0, 0},
        {16, -1, 0, 0, 0, 0, 0},
        {31, 2, 1, 0, 0, 0, 0},
        {0, -1, 0, 0, 0, 0, 0},
        {32, 3, 0, 0, 0, 0, 0},               // the car symbol is the Setting service's
    };
    iHost.iTime = 3600;
    for (const auto& c : KCases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.iSetting << " type " << c.iType << " value " << c.iValue);
        const TAnswer answer = c.iType < 0 ? Get(c.iSetting) : Set(c.iSetting, c.iType, c.iValue);
        EXPECT_EQ(answer.iType, c.iAnswerType);
        if (c.iAnswerType) EXPECT_EQ(answer.iValue, c.iAnswer);
        if (c.iWord) EXPECT_EQ(iHost.iWords[c.iWord], c.iWordValue);
    }
    EXPECT_EQ(iHost.iLanguage, 28);
    EXPECT_EQ(iHost.iMusic, 2);  // peer 0 is line out, choice 2
    EXPECT_EQ(iHost.iVoice, 3);
    EXPECT_EQ(iHost.iBluetoothModes, std::vector<int32_t>{1});
    EXPECT_EQ(iHost.iNightApplied, 2);  // headlights, and the source of 27
    // Every set asked for the save within 3 minutes; no get did.
    int32_t sets = 0;
    for (const auto& c : KCases) sets += c.iType >= 0;
    EXPECT_EQ(int32_t(iHost.iSaves.size()), sets);
    for (int32_t minutes : iHost.iSaves) EXPECT_EQ(minutes, 3);
}

TEST_F(SettingsServices, LanguagesVoiceAndTexts) {
    // Index 24 and 25 have no number; 26 to 29 map both ways.
    for (const auto& [index, number] : std::vector<std::pair<int32_t, int32_t>>{{24, 0}, {25, 0}, {26, 27}, {27, 26}, {28, 24}, {29, 25}, {5, 5}}) {
        iHost.iLanguage = index;
        EXPECT_EQ(Get(1).iValue, number) << index;
    }
    // Spoken guidance off: suspends a selected voice, restores it.
    EXPECT_EQ(Get(24).iValue, 0);
    EXPECT_EQ(Set(24, 1, 1).iValue, 1);
    EXPECT_EQ(Get(24).iValue, 1);
    EXPECT_EQ(Set(24, 1, 1).iValue, 1);  // nothing more to do
    EXPECT_EQ(Set(24, 1, 0).iValue, 0);
    EXPECT_EQ(iHost.iVoiceChanges, 2);
    // A 255-byte text is stored and read back whole, with its NUL bytes.
    std::string text(255, 'v');
    text[10] = 0;
    EXPECT_EQ(Set(17, 3, 0, text).iText, text);
    EXPECT_EQ(iHost.iTexts[0], text);
    EXPECT_EQ(Get(17).iText, text);
    EXPECT_EQ(Set(26, 2, 5).iType, 3u);  // an integer for a text: the stored text
}

TEST(SettingService, CarSymbolAndTextsByPointer) {
    TServicesHost host;
    CSettingFemale setting(host);
    TPeerMale peer(80);
    TSettingValue value;
    value.iType = 3;
    value.iText = "blue.bmp";
    EXPECT_EQ(setting.SetSetting(peer.As<ISettingMale>(), 1, 32, &value), 0);
    std::vector<TDelivery> answers = peer.Answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].iArguments[2].iItems[0].iBytes, "blue.bmp");
    // A symbol that cannot be loaded: still answered with the one in use.
    value.iText = "missing.bmp";
    EXPECT_EQ(setting.SetSetting(peer.As<ISettingMale>(), 2, 32, &value), 0);
    answers = peer.Answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].iArguments[2].iInt, 3u);
    EXPECT_EQ(answers[0].iArguments[2].iItems[0].iBytes, "blue.bmp");
    value.iText = "brand";
    EXPECT_EQ(setting.SetSetting(peer.As<ISettingMale>(), 3, 18, &value), 0);
    EXPECT_EQ(host.iTexts[1], "brand");
}

// After a reset every registration hears once: a Male registered twice
// twice; an unregistered one no more.
TEST(SettingsServicesReset, OneNoticePerRegistration) {
    TServicesHost host;
    CSettingsFemale settings(host);
    CSettingFemale setting(host);
    TPeerMale a(40), b(40), c(80);
    settings.RegisterPeer(a.As<ISettingsMale>());
    settings.RegisterPeer(a.As<ISettingsMale>());
    settings.RegisterPeer(b.As<ISettingsMale>());
    setting.RegisterPeer(c.As<ISettingMale>());
    host.Reset();
    EXPECT_EQ(a.Answers().size(), 2u);
    EXPECT_EQ(b.Answers().size(), 1u);
    const std::vector<TDelivery> notices = c.Answers();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_STREQ(notices[0].iMethod->iName, "SettingsChanged");
    EXPECT_EQ(settings.UnregisterPeer(b.As<ISettingsMale>()), 1);
    EXPECT_EQ(settings.UnregisterPeer(b.As<ISettingsMale>()), 0);
    host.Reset();
    EXPECT_EQ(b.Answers().size(), 0u);
    EXPECT_EQ(a.Answers().size(), 2u);
}

}  // namespace settings_services_test
