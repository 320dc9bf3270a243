// Device features: the model rules over a set of models and marker files,
// the [Features] overrides, the listings, the run-time conditions and the
// observers; and the model predicates.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "device/Features.h"
#include "device/files/FileManager.h"
#include "foundation/text/HeapString.h"
#include "tests/device/DeviceTestSupport.h"

namespace test {
namespace {

using FeaturesTest = DeviceTest;

// The features the table shows, by number.
const std::vector<int32_t> KColumns = {181, 182, 183, 184, 0, 22, 229, 231, 246, 73, 74,
                                       42,  45,  67,  26,  54, 135, 137, 138, 63, 159, 148};

struct TModelCase {
    const char* iLabel;
    int32_t iModel;
    const char* iDeviceType;
    std::vector<std::string> iBaseFiles;  // marker files below the base folder
    bool iSingleDevice;                   // "singledevice.dat" in the working folder
    std::vector<int32_t> iExpected;       // by KColumns
};

const TModelCase KCases[] = {
    {"29", 29, "", {}, false, {1, 1, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0}},
    {"42 modem", 42, "PD01", {}, false, {1, 1, 0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}},
    {"42 no modem", 42, "KA01", {}, false, {0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0}},
    {"45", 45, "", {}, false, {0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0}},
    {"45 bfu", 45, "", {"allowbfu.dat"}, false, {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
    {"49", 49, "", {}, false, {0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0}},
    {"49 bfu", 49, "", {"allowbfu.dat"}, false, {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 1}},
    {"9 single", 9, "", {}, true, {0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"9 single stats", 9, "", {"allowstats.dat"}, true, {0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0}},
    {"29 skins single", 29, "", {"skins/allowskins.dat"}, true, {1, 1, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0}},
    {"25 demo", 25, "", {"photos/demo1.jpg"}, false, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}},
    {"71 demo", 71, "", {"photos/demo1.jpg"}, false, {0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"2500", 2500, "", {}, false, {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0}},
};

TEST_F(FeaturesTest, ModelRulesOverModelsAndMarkerFiles) {
    std::string table = "model            ";
    for (int32_t column : KColumns) table += std::to_string(column) + std::string(column < 10 ? 3 : column < 100 ? 2 : 1, ' ');
    table += "\n";
    int32_t index = 0;
    for (const TModelCase& row : KCases) {
        SCOPED_TRACE(row.iLabel);
        // Each case gets base and working folders of its own, as a fresh start.
        const std::string base = "case" + std::to_string(index++) + "/";
        std::filesystem::create_directories(iTmp.Os(base));
        iHost.iBase.CopyZ((iTmp.Os(base)).c_str());
        for (const std::string& file : row.iBaseFiles) WriteBytes(iTmp.Os(base + file), "");
        std::filesystem::remove(iTmp.Os("singledevice.dat"));
        if (row.iSingleDevice) WriteBytes(iTmp.Os("singledevice.dat"), "");
        CFileExistsCache::Instance().Forget(Tptr("singledevice.dat"));
        ForgetSingleDeviceMarker();
        UseModel(row.iModel, row.iDeviceType);

        CPNDFeatures features;
        features.Init(nullptr);
        char label[32];
        std::snprintf(label, sizeof(label), "%-17s", row.iLabel);
        table += label;
        for (size_t i = 0; i < KColumns.size(); ++i) {
            EXPECT_EQ(features.Value(KColumns[i]), row.iExpected[i]) << "feature " << KColumns[i];
            table += std::to_string(features.Value(KColumns[i])) + "   ";
        }
        table += "\n";
    }
    std::printf("%s", table.c_str());
}

TEST_F(FeaturesTest, EveryFeatureButFourHasARule) {
    for (int32_t model : {29, 45, 2500}) {
        UseModel(model);
        CPNDFeatures features;
        for (int32_t n = 0; n < KFeatureCount; ++n) features.SetFeature(n, 7777);
        features.Reload();
        for (int32_t n = 0; n < KFeatureCount; ++n) {
            const bool kept = n == 30 || n == 65 || n == 251 || n == 252;
            EXPECT_EQ(features.Value(n) == 7777, kept) << "model " << model << " feature " << n;
        }
    }
}

TEST_F(FeaturesTest, StartupPreferencesFollowTheScreenShape) {
    UseModel(29);
    EXPECT_EQ(CPNDFeatures().Value(78), 1);
    iHost.iWidth = 240;
    iHost.iHeight = 320;
    EXPECT_EQ(CPNDFeatures().Value(78), 0);
    UseModel(2901);
    EXPECT_EQ(CPNDFeatures().Value(78), 1);
}

// ---- overrides -------------------------------------------------------------------

TEST_F(FeaturesTest, FeaturesSectionOverridesByNameWithAndWithoutPrefix) {
    UseModel(29);
    const struct {
        const char* iLine;
        int32_t iFeature;
        int32_t iExpected;
    } cases[] = {
        {"-KFeatureSimpleMainMenu=true", 231, 1},
        {"SimpleMainMenu=yes", 231, 1},
        {"simplemainmenu=eTrue", 231, 1},
        {"DUN=1", 68, 1},                            // rules give 0 on model 29
        {"Bluetooth=no", 184, 0},                    // rules give 1
        {"InternalModem=", 181, 0},                  // an empty value is false
        {"KFeatureDUN=1", 68, 0},                    // neither form of the name
        {"-KFeatureBluetooth=0", 184, 1},            // a plain name has no prefixed form
        {"OfferMostRecentAfterClearedRoute=1", 241, 1},
        {"-KFeatureOfferMostRecentAfterClearedRoute=1", 241, 1},  // longer than a key: cut alike
        {"ShowOnlyDestinationDuringPlanning=0", 228, 0},
        {"Unrelated=1", 231, 0},
    };
    for (const auto& row : cases) {
        WriteDebugSettings(std::string("[Features]\n") + row.iLine + "\n");
        CPNDFeatures features;
        features.Init(nullptr);
        EXPECT_EQ(features.Value(row.iFeature), row.iExpected) << row.iLine;
    }
}

TEST_F(FeaturesTest, ReloadKeepsUnruledValuesAndInitClearsThem) {
    UseModel(29);
    CPNDFeatures features;
    features.SetFeature(65, 3);
    features.SetFeature(252, 4);
    features.SetFeature(231, 9);
    features.Reload();
    EXPECT_EQ(features.Value(65), 3);
    EXPECT_EQ(features.Value(252), 4);
    EXPECT_EQ(features.Value(231), 0);
    features.Init(nullptr);
    EXPECT_EQ(features.Value(65), 0);
    EXPECT_EQ(features.Value(252), 0);
}

// ---- names and listings ----------------------------------------------------------

std::string Text(const Tptr& aText) { return std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength())); }

TEST_F(FeaturesTest, NamesWithoutThePrefix) {
    EXPECT_EQ(Text(CPNDFeatures::FeatureName(0)), "RuzevuDownloadDynamic");
    EXPECT_EQ(Text(CPNDFeatures::FeatureName(68)), "DUN");
    EXPECT_EQ(Text(CPNDFeatures::TableName(68)), "-KFeatureDUN");
    EXPECT_EQ(Text(CPNDFeatures::FeatureName(117)), "3DCarModels");
    EXPECT_EQ(Text(CPNDFeatures::FeatureName(264)), "DangerZonesCamerasNoRoute");
    EXPECT_EQ(Text(CPNDFeatures::FeatureName(30)), "");
    EXPECT_EQ(Text(CPNDFeatures::FeatureName(265)), "");
    EXPECT_EQ(Text(CPNDFeatures::FeatureName(-1)), "");
}

TEST_F(FeaturesTest, ListingsShowOnlyPlainNames) {
    UseModel(29);
    CPNDFeatures features;
    features.Init(nullptr);
    CString on;
    CString off;
    features.ListFeatures(on, 1, 0);
    features.ListFeatures(off, 1, 1);
    const std::string enabled = on.Length() ? on.Ptr() : "";
    const std::string disabled = off.Length() ? off.Ptr() : "";
    EXPECT_EQ(enabled.find('-'), std::string::npos);
    EXPECT_EQ(disabled.find('-'), std::string::npos);
    EXPECT_EQ(enabled.find(",,"), std::string::npos);
    EXPECT_EQ(disabled.find(",,"), std::string::npos);
    EXPECT_NE(("," + enabled + ",").find(",InternalModem,"), std::string::npos);
    EXPECT_NE(("," + disabled + ",").find(",Games,"), std::string::npos);
    EXPECT_EQ(enabled.front(), 'R');  // no comma before the first name
    // Every plain name is in exactly one of the two lists.
    int32_t plain = 0;
    for (int32_t n = 0; n < KFeatureCount; ++n) {
        const std::string name = Text(CPNDFeatures::TableName(n));
        if (name.empty() || name[0] == '-') continue;
        ++plain;
        const bool inOn = ("," + enabled + ",").find("," + name + ",") != std::string::npos;
        const bool inOff = ("," + disabled + ",").find("," + name + ",") != std::string::npos;
        EXPECT_NE(inOn, inOff) << name;
    }
    EXPECT_GT(plain, 60);

    // With every value cleared, only what the online rules switch on is listed.
    UseModel(45);
    for (int32_t n = 0; n < KFeatureCount; ++n) features.SetFeature(n, 0);
    CString few;
    features.ListFeatures(few, 1, 0);
    EXPECT_STREQ(few.Ptr(), "RuzevuEphemeris,RuzevuSafetyCamerasStatic");
}

TEST_F(FeaturesTest, ProbeArgumentHidesAnExternalModem) {
    UseModel(23);  // no built-in modem and no Bluetooth: an external modem only
    CPNDFeatures features;
    features.Init(nullptr);
    EXPECT_EQ(features.Value(183), 1);
    EXPECT_EQ(features.Value(0), 1);  // computed with probe argument 0
    CString on;
    features.ListFeatures(on, 1, 0);
    EXPECT_EQ(std::string(on.Ptr()).find("RuzevuDownloadDynamic"), std::string::npos);
    features.ComputeOnlineFeatures(1);
    for (int32_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 13, 17}) EXPECT_EQ(features.Value(n), 0) << n;
    features.ComputeOnlineFeatures(0);
    for (int32_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 13, 17}) EXPECT_EQ(features.Value(n), 1) << n;
    EXPECT_EQ(features.Value(11), 0);  // model 23 is of group E: no online traffic
}

// ---- run-time conditions -----------------------------------------------------------

class TFakeEnvironment : public MFeatureEnvironment {
public:
    int32_t ServiceAvailability(EFeatureService aService, int32_t aNumber) override {
        auto found = iServices.find({int(aService), aNumber});
        return found == iServices.end() ? 0 : found->second;
    }
    int32_t SafetyCamerasDynamicAvailable() override { return iDynamicCameras; }
    int32_t SafetyCamerasStaticAnswer() override { return 0; }
    int32_t TrafficServiceAvailable() override { return 0; }
    int32_t ServicesManagerWord126() override { return 0; }
    int32_t IsTripRecorderRecording() override { return 0; }
    int32_t IsExternalGprsOpen() override { return iExternalGprs; }
    int32_t IsTmcReceiverAttached() override { return iTmc; }
    int32_t ConnectionStatusState() override { return iConnection; }
    void CurrentLanguageCode(Tdes& aOut) override { aOut.CopyZ(iLanguage.c_str()); }
    int32_t IsIpodConnected() override { return 0; }
    int32_t MapTakesCorrections() override { return 0; }
    int32_t SettingsWord(int32_t aWord) override { return aWord == 786 ? iWord786 : aWord == 867 ? iWord867 : 0; }
    int32_t IsPhoneConnectedWith(int32_t) override { return 0; }
    int32_t IsMapOpen() override { return 1; }
    int32_t IsChinaMap() override { return iChina; }
    int32_t FleetMode() override { return iFleet; }
    int32_t IsExternalRendererActive() override { return 0; }
    int32_t HasRouteSpeedData() override { return 1; }
    int32_t SpeedDataKind1Level() override { return iSpeedLevel; }
    int32_t HasSpeedDataKind2WithCompanion() override { return iKind2; }
    void CurrentCountryCode(Tdes& aOut) override { aOut.CopyZ(iCountry.c_str()); }
    void DangerZoneCountry(Tdes& aOut) override { aOut.CopyZ("FRA"); }

    std::map<std::pair<int, int32_t>, int32_t> iServices;
    int32_t iDynamicCameras = 0, iExternalGprs = 0, iTmc = 0, iConnection = 0, iWord786 = 0, iWord867 = 0;
    int32_t iChina = 0, iFleet = 0, iSpeedLevel = 0, iKind2 = 0;
    std::string iLanguage = "ENG";
    std::string iCountry;
};

TEST_F(FeaturesTest, ConditionsAreAskedOnlyForSwitchedOnFeatures) {
    UseModel(29);
    CPNDFeatures features;  // before Init: conditions that need the environment are false
    EXPECT_EQ(features.Value(0), 1);
    EXPECT_EQ(features.IsEnabled(0), 0);
    features.SetFeature(49, 2);
    EXPECT_EQ(features.IsEnabled(49), 2);  // no condition: the value itself
    EXPECT_EQ(features.IsEnabled(265), 0);

    TFakeEnvironment env;
    features.Init(&env);
    features.SetFeature(49, 2);
    EXPECT_EQ(features.IsEnabled(0), 0);
    env.iServices[{int(EFeatureService::ERegistryClass1), 5}] = 4;
    EXPECT_EQ(features.IsEnabled(0), 1);
    env.iServices[{int(EFeatureService::ERegistryClass1), 5}] = 3;  // exists, not usable
    EXPECT_EQ(features.IsEnabled(0), 0);
    env.iServices[{int(EFeatureService::ESafetyCameras), 21}] = 4;
    EXPECT_EQ(features.IsEnabled(16), 0);
    env.iDynamicCameras = 1;
    EXPECT_EQ(features.IsEnabled(16), 1);

    // Traffic through the receiver when the online traffic is not usable.
    EXPECT_EQ(features.IsEnabled(11), 0);
    EXPECT_EQ(features.IsEnabled(12), 0);
    env.iTmc = 1;
    EXPECT_EQ(features.IsEnabled(12), 1);

    // The modem's connection state.
    env.iConnection = 2;
    EXPECT_EQ(features.IsEnabled(33), 0);
    env.iConnection = 3;
    EXPECT_EQ(features.IsEnabled(33), 1);

    // Routing with historical speeds, unless settings word 786 is 3 or 4.
    env.iSpeedLevel = 2;
    EXPECT_EQ(features.IsEnabled(219), 1);
    EXPECT_EQ(features.IsEnabled(221), 1);
    EXPECT_EQ(features.IsZephRoutingOn(), 1);
    EXPECT_EQ(features.IsNolvexOn(), 0);
    env.iWord786 = 4;
    EXPECT_EQ(features.IsEnabled(219), 0);
    env.iWord786 = 0;
    env.iSpeedLevel = 1;
    EXPECT_EQ(features.IsEnabled(219), 0);
    env.iKind2 = 1;
    EXPECT_EQ(features.IsEnabled(220), 1);

    // Fleet modes; a stored 0 keeps a feature off whatever its condition.
    env.iFleet = 2;
    EXPECT_EQ(features.IsEnabled(202), 0);
    features.SetFeature(202, 1);
    features.SetFeature(198, 1);
    EXPECT_EQ(features.IsEnabled(202), 1);
    EXPECT_EQ(features.IsEnabled(198), 1);
    env.iFleet = 3;
    EXPECT_EQ(features.IsEnabled(202), 0);

    EXPECT_EQ(features.IsEnabled(61), 0);
    env.iWord867 = 1;
    EXPECT_EQ(features.IsEnabled(62), 0);  // stored 0
    EXPECT_EQ(features.IsEnabled(61), 1);
    EXPECT_EQ(features.IsEnabled(20), 0);
    EXPECT_EQ(features.IsEnabled(177), 0);
    env.iChina = 1;
    EXPECT_EQ(features.IsEnabled(177), 1);

    for (const auto& [country, expected] : std::vector<std::pair<std::string, int32_t>>{{"FRA", 1}, {"DEU", 0}, {"", 0}}) {
        env.iCountry = country;
        EXPECT_EQ(features.IsEnabled(263), expected) << country;
    }
}

TEST_F(FeaturesTest, SpeechRecognitionNeedsTheLanguagesFile) {
    UseModel(29);
    WriteBytes(iTmp.Os("base/maps/A/mapinfo.dat"), "");
    ASSERT_EQ(CFileManager::SetMapFolder(Tptr((Base() + "maps/A/").c_str())), 0);
    TFakeEnvironment env;
    CPNDFeatures features;
    features.Init(&env);
    features.SetFeature(35, 1);
    EXPECT_EQ(features.IsEnabled(35), 0);
    WriteBytes(iTmp.Os("base/maps/A/cspeech_DEU.dat"), "");
    env.iLanguage = "DEU";
    EXPECT_EQ(features.IsEnabled(35), 1);
    env.iLanguage = "DE";  // too short to name a file
    EXPECT_EQ(features.IsEnabled(35), 0);
    CFileManager::ClearMapFolder();
}

// ---- observers ---------------------------------------------------------------------

class TFeatureRecorder : public CFeatureObserver {
public:
    void OnFeatureChanged(int32_t aFeature, int32_t aValue) override {
        iSeen.push_back(std::to_string(aFeature) + "=" + std::to_string(aValue));
    }
    std::vector<std::string> iSeen;
};

TEST_F(FeaturesTest, ObserversHearEverySetInOrder) {
    UseModel(29);
    CPNDFeatures features;
    TFeatureRecorder first;
    TFeatureRecorder second;
    EXPECT_EQ(features.Attach(&first), 1);
    EXPECT_EQ(features.Attach(&first), 0);
    EXPECT_EQ(features.Attach(&second), 1);
    EXPECT_EQ(features.ObserverCount(), 2);
    features.SetFeature(184, features.Value(184));  // unchanged: still told
    features.SetFeature(12, 5);
    EXPECT_EQ(first.iSeen, (std::vector<std::string>{"184=1", "12=5"}));
    EXPECT_EQ(second.iSeen, first.iSeen);
    TFeatureRecorder stranger;
    features.Detach(&stranger);
    EXPECT_EQ(features.ObserverCount(), 2);
    features.Detach(&first);
    features.SetFeature(1, 0);
    EXPECT_EQ(first.iSeen.size(), 2u);
    EXPECT_EQ(second.iSeen.size(), 3u);
}

// ---- predicates ---------------------------------------------------------------------

TEST_F(FeaturesTest, ModelPredicatesAndDefaults) {
    const std::pair<int32_t, int32_t> backlight[] = {{9, 80}, {11, 100}, {12, 80}, {18, 100}, {38, 100},
                                                     {39, 80}, {45, 80}, {46, 100}, {70, 80}, {71, 100}};
    for (const auto& [model, level] : backlight) {
        UseModel(model);
        EXPECT_EQ(DefaultBacklightLevel(), level) << model;
    }
    const std::pair<int32_t, int32_t> shutdown[] = {{9, 1}, {10, 0}, {36, 1}, {37, 0}, {45, 0},
                                                    {46, 1}, {71, 1}, {2500, 0}, {5000, 0}};
    for (const auto& [model, expected] : shutdown) {
        UseModel(model);
        EXPECT_EQ(IsAutoShutdownModel(), expected) << model;
    }
    UseModel(29);
    EXPECT_EQ(IsModelGroupC(), 1);
    EXPECT_EQ(IsModelGroupE(), 0);
    EXPECT_EQ(IsModelId29WithModemKind2(), 0);  // the desktop modem is kind 3
    UseModel(14);
    EXPECT_EQ(IsModelGroupD(), 1);
    UseModel(44);
    EXPECT_EQ(IsModelGroupE(), 1);
    EXPECT_EQ(IsModelGroupA(), 0);

    const struct {
        int32_t iWidth, iHeight, iModel, iWide;
    } screens[] = {{480, 272, 29, 1}, {480, 240, 29, 0}, {320, 240, 29, 1}, {320, 320, 29, 1},
                   {320, 250, 29, 0}, {400, 240, 29, 0}, {448, 300, 29, 1}, {800, 480, 29, 1},
                   {272, 480, 29, 0}, {480, 200, 29, 0}, {480, 272, 16, 0}};
    for (const auto& row : screens) {
        UseModel(row.iModel);
        EXPECT_EQ(IsWideLandscapeScreen(row.iWidth, row.iHeight), row.iWide) << row.iWidth << "x" << row.iHeight;
    }

    // Handheld layouts: icon layout (0, 1), icon option, list option (0, 1),
    // title, map option, 3902, group, start option (fallback 7), handheld.
    const struct {
        int32_t iModel;
        int32_t iAnswers[11];
    } handhelds[] = {
        {2901, {1, 0, 7, 1, 1, 1, 1, 7, 1, 1, 1}}, {3100, {1, 0, 7, 0, 0, 0, 0, 7, 1, 0, 0}},
        {3902, {0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1}}, {4001, {1, 1, 1, 0, 0, 0, 0, 7, 1, 0, 1}},
        {4004, {2, 2, 0, 1, 1, 1, 1, 7, 1, 0, 1}}, {29, {1, 0, 7, 1, 0, 0, 7, 7, 7, 7, 0}},
    };
    for (const auto& row : handhelds) {
        UseModel(row.iModel);
        const int32_t answers[11] = {HandheldIconLayout(0), HandheldIconLayout(1), HandheldIconOption(7),
                                     HandheldListOption(0), HandheldListOption(1), HandheldTitleOption(),
                                     HandheldMapOption(7),  ProductIdIs3902Or(7),  ProductIdInGroup(7),
                                     HandheldStartOption(7), IsHandheldProduct()};
        for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(answers[i], row.iAnswers[i]) << row.iModel << " answer " << i;
    }
}

TEST_F(FeaturesTest, SingleDeviceMarkerIsAskedOnce) {
    EXPECT_EQ(HasSingleDeviceMarker(), 0);
    WriteBytes(iTmp.Os("singledevice.dat"), "");
    EXPECT_EQ(HasSingleDeviceMarker(), 0);
    ForgetSingleDeviceMarker();
    CFileExistsCache::Instance().Forget(Tptr("singledevice.dat"));
    EXPECT_EQ(HasSingleDeviceMarker(), 1);
}

} // namespace
} // namespace test
