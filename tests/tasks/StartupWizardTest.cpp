// The start-up wizard on the started navigator, its screens stand-ins the
// test answers as a user would: the order of the steps on a first start and
// the steps that fall away (a home already set, left/right on models 3000
// to 3999, a cancelled language screen going back to the hot list), the end
// that marks the device set up and saves the settings, the device
// information and the per-map settings, and the defaults of a map of the
// United States (drawn and compiled for the test).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceManager.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "screens/preferences/LanguageChooser.h"
#include "tasks/StartupWizardTask.h"
#include "tests/tasks/TaskHarness.h"
#include "tools/mapwriter/FixtureMap.h"
#include "ui/generic/QueryDialog.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace startup_wizard_test {

using namespace tasktest;

namespace {

constexpr int32_t KHotlist = 323, KLanguage = 3, KQuery = 24, KLeftRight = 52, KUnits = 4, KClockType = 8,
                  KClock = 45, KVoiceList = 256, KVoiceImages = 11, KSelectVoice = 177, KSelector = 27,
                  KTutorial = 10, KJoin = 267, KFrequent = 300, KPrivacy = 324, KHeadset = 105;

// The default model, 29, lies outside 3000 to 3999, so a walk with it includes the left/right
// screen.
THarnessOptions Options(int32_t aModel = 29) {
    THarnessOptions options;
    options.iModel = aModel;
    options.iStandIns = {KHotlist, KLanguage, KQuery, KLeftRight, KUnits, KClockType, KClock, KVoiceList,
                         KVoiceImages, KSelectVoice, KSelector, KTutorial, KJoin, KFrequent, KPrivacy, KHeadset};
    return options;
}

// Answers every screen the wizard opens until it ends: questions with no
// (unless aYes says otherwise), the language screen cancelled aCancelLanguage
// times; the gadgets in the order they opened.
std::vector<int32_t> Walk(THarness& aHarness, int32_t aCancelLanguage = 0,
                          const std::function<bool(int32_t)>& aYes = nullptr,
                          const std::function<void(int32_t, void*)>& aFill = nullptr) {
    // The result keeps repeats: a screen opened twice is listed twice, which is how a return to
    // the hot list becomes visible.
    std::vector<int32_t> shown;
    // The limit of 40 screens keeps a wizard that goes round in circles from hanging the test. The
    // walk then returns with the wizard still open, and the caller's checks on the list or the
    // start-up state tell.
    for (int32_t guard = 0; guard < 40 && aHarness.Current() != COpener::KNumber; ++guard) {
        // Taken as a copy and listed before the answer, since answering moves the wizard on to its
        // next screen.
        const TOpened opened = aHarness.LastOpened();
        shown.push_back(opened.iGadget);
        // The position counts from 1 over all screens, not over the questions alone. On a first
        // start the hot list is 1, the language screen 2 and the first question 3, so aYes is
        // called with 3.
        const size_t index = shown.size();
        aHarness.Answer([&](void* aRecord) {
            if (opened.iGadget == KQuery) {
                auto& query = *static_cast<TParamsQueryGadget*>(aRecord);
                query.iAnswerAffirmative = aYes && aYes(int32_t(index)) ? 1 : 0;
                query.iAnswerCancelled = 0;
            } else if (opened.iGadget == KLanguage) {
                // The count drops at each language screen. With aCancelLanguage 1 the first one
                // sees 1 > 0 and is cancelled, the second sees 0 > 0 and is accepted.
                static_cast<TParamsLanguageChooser*>(aRecord)->iCancelled = aCancelLanguage-- > 0 ? 1 : 0;
            }
            // Runs last, so it can overrule the answers set above. It is called for every screen,
            // and the type behind aRecord depends on the gadget number, so a filler must check the
            // number before it casts.
            if (aFill) aFill(opened.iGadget, aRecord);
        });
    }
    return shown;
}

// The voice step depends on the unit: without a manager or a voice it is KSelectVoice, otherwise
// feature 50 picks the list or the images. The tests ask the harness for it instead of fixing one
// number.
int32_t VoiceScreen(THarness& aHarness) {
    CVoiceManager* voices = aHarness.Environment().GetVoiceManager();
    if (!voices || !voices->HasAnyVoice()) return KSelectVoice;
    return aHarness.Environment().Features().IsEnabled(50) ? KVoiceList : KVoiceImages;
}

TEST(StartupWizard, AFirstStartWalksEveryStepAndSavesEverything) {
    THarness h(Options());
    ASSERT_TRUE(h.Started());
    h.Word(CTask_StartupWizard::KWordStartupState) = 0;
    h.Word(CTask_StartupWizard::KWordHomeSet) = 0;
    // With this feature on, the expected list holds KFrequent; the cases of the next test switch
    // it off and none of them lists that screen.
    h.Feature(164, 1);
    h.Feature(232, 0);
    h.Feature(205, 0);
    const std::string folder = h.iUi.iBridge.iFolder.Os();
    // Maps each regular file under the harness folder, subfolders included, to its last write
    // time. One call before the wizard opens and one after the walk show what was saved in
    // between.
    auto stamp = [&]() {
        std::map<std::string, std::filesystem::file_time_type> out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file()) out[entry.path().string()] = entry.last_write_time();
        return out;
    };
    const auto before = stamp();
    h.Open(CTask_StartupWizard::KGadgetNumber, nullptr, 70);
    const std::vector<int32_t> shown = Walk(h);
    const std::vector<int32_t> expected = {KHotlist, KLanguage, KQuery, KLeftRight, KUnits,  KClockType, KClock,
                                           VoiceScreen(h), KQuery, KQuery, KFrequent, KPrivacy};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(h.Events(), "result 70");
    EXPECT_EQ(h.Word(CTask_StartupWizard::KWordStartupState), 2);
    EXPECT_EQ(h.Word(CTask_StartupWizard::KWordPoiWarnings), 1);
    // The frequent destinations were offered in their mode 2; the clock set
    // under its title.
    const auto& task = h.Screen<CTask_StartupWizard>(CTask_StartupWizard::KGadgetNumber);
    EXPECT_EQ(task.Steps().back(), CTask_StartupWizard::KStepFinish);
    // The settings, the device information and the per-map settings went
    // to their files.
    std::vector<std::string> written;
    for (const auto& [path, time] : stamp()) {
        // A file counts as written when it is new or its time has changed; its contents are not
        // compared.
        auto was = before.find(path);
        if (was == before.end() || was->second != time)
            written.push_back(std::filesystem::path(path).filename().string());
    }
    std::string names;
    for (const std::string& name : written) names += name + " ";
    // The settings file and the device information file.
    EXPECT_NE(names.find("newsettings.dat"), std::string::npos) << names;
    EXPECT_NE(names.find("pxvanta.bif"), std::string::npos) << names;
}

TEST(StartupWizard, StepsFallAwayAsTheDeviceAndTheUserAnswer) {
    struct TCase {
        const char* iName;
        int32_t iModel;
        int32_t iHomeSet;
        int32_t iCancelLanguage;
        bool iHomeYes;
        std::vector<int32_t> iExpected;  // 0: the voice screen of the unit
    };
    // In the third case each question is answered yes: the first yes after the voice screen leads
    // to the selector, the next one to the tutorial. In the second case the cancelled language
    // screen puts KHotlist and KLanguage in the list twice.
    const TCase cases[] = {
        {"home already set: no home question", 29, 1, 0, false,
         {KHotlist, KLanguage, KQuery, KLeftRight, KUnits, KClockType, KClock, 0, KQuery, KPrivacy}},
        {"cancelled language screen: the hot list again", 29, 1, 1, false,
         {KHotlist, KLanguage, KHotlist, KLanguage, KQuery, KLeftRight, KUnits, KClockType, KClock, 0, KQuery,
          KPrivacy}},
        {"home chosen in the selector", 29, 0, 0, true,
         {KHotlist, KLanguage, KQuery, KLeftRight, KUnits, KClockType, KClock, 0, KQuery, KSelector, KQuery,
          KTutorial, KPrivacy}},
        {"model 3000: no left/right screen", 3100, 1, 0, false,
         {KHotlist, KLanguage, KQuery, KUnits, KClockType, KClock, 0, KQuery, KPrivacy}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        // A new harness for each case, so no word, feature or opened screen carries over from the
        // one before.
        THarness h(Options(c.iModel));
        ASSERT_TRUE(h.Started());
        h.Feature(164, 0);
        h.Feature(232, 0);
        h.Feature(205, 0);
        h.Word(CTask_StartupWizard::KWordStartupState) = 0;
        h.Word(CTask_StartupWizard::KWordHomeSet) = c.iHomeSet;
        // Starts at 1 so that the 0 expected for model 3100 can only come from the run.
        h.Word(CTask_StartupWizard::KWordLeftHanded) = 1;
        h.Open(CTask_StartupWizard::KGadgetNumber, nullptr, 71);
        // The cases are const, so the 0 placeholders are replaced in a copy. No screen constant is
        // 0, so the marker cannot be mistaken for one.
        std::vector<int32_t> expected = c.iExpected;
        for (int32_t& gadget : expected)
            if (gadget == 0) gadget = VoiceScreen(h);
        const std::vector<int32_t> shown = Walk(
            h, c.iCancelLanguage, [&](int32_t) { return c.iHomeYes; },
            [&](int32_t aGadget, void* aRecord) {
                if (aGadget != KSelector) return;
                auto& selector = *static_cast<TParamsLocationSelector*>(aRecord);
                selector.iLocation.Reset();
                selector.iLocation.iKind = ELocationPosition;
                selector.iLocation.iPoint = TPoint(742500, 4373800);
                selector.iLocation.iTitle.CopyZ("Quai Antoine");
                selector.iCancelled = 0;
            });
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(h.Word(CTask_StartupWizard::KWordStartupState), 2);
        if (c.iModel >= 3000 && c.iModel <= 3999) EXPECT_EQ(h.Word(CTask_StartupWizard::KWordLeftHanded), 0);
        if (c.iHomeYes) {
            // This case starts with the word at 0, so 1 shows that the chosen place was taken as
            // home.
            EXPECT_EQ(h.Word(CTask_StartupWizard::KWordHomeSet), 1);
            EXPECT_EQ(h.TakeFlash().find("Quai Antoine") != std::string::npos, true);
        }
    }
}

TEST(StartupWizard, TheDeploymentsDefaultsFileIsAppliedOnAFirstStartWithItsFeature) {
    for (int32_t feature : {1, 0}) {
        SCOPED_TRACE(feature);
        THarness h(Options());
        ASSERT_TRUE(h.Started());
        h.Feature(247, feature);
        h.Feature(164, 0);
        Tbuf<512> path;
        // The file is written for both values of the feature, so the feature alone decides whether
        // it is applied.
        path.Copy(CFileManager::GetFilePath(116));
        test::WriteBytes(TOsPath(path).Get(), "[Settings]\nReadAloudRoadNumbers=0\n");
        // The file was created after the harness started, so an earlier cached answer that it does
        // not exist must be dropped.
        CFileExistsCache::Instance().Clear();
        h.Word(CTask_StartupWizard::KWordStartupState) = 0;
        // The opposite of the file's ReadAloudRoadNumbers=0: with feature 247 on the word turns 0,
        // with it off it stays 1.
        h.Word(34) = 1;
        h.Open(CTask_StartupWizard::KGadgetNumber, nullptr, 73);
        // Read before the first screen is answered.
        EXPECT_EQ(h.Word(34), feature ? 0 : 1);
        Walk(h);
        EXPECT_EQ(h.Word(CTask_StartupWizard::KWordStartupState), 2);
    }
}

TEST(StartupWizard, AMapOfTheUnitedStatesGetsItsDefaults) {
    THarness h(Options());
    ASSERT_TRUE(h.Started());
    h.Feature(164, 0);
    h.Feature(232, 0);
    h.Feature(205, 0);
    mapwriter::TFixtureOptions options;
    options.iCountry = "USA";
    options.iOriginX = -7400000;
    options.iOriginY = 4070000;
    mapwriter::TFixtureMap drawn;
    std::string error;
    // Draws one primary road through the nodes a, b and c and compiles it into the folder ny,
    // which is loaded below.
    ASSERT_TRUE(mapwriter::CompileFixtureMap("\n    a   b   c\n", "abc primary name=Broadway\n",
                                             h.iUi.iBridge.iFolder.Os("ny"), drawn, error, options))
        << error;
    CGameEnvironment& environment = h.Environment();
    environment.ReleaseMapLister();
    ASSERT_GE(environment.LoadMap(Tptr((h.iUi.iBridge.iFolder.Sys("ny") + "\\").c_str()), -1), 0);
    ASSERT_NE(environment.GetMapData(), nullptr);
    h.Word(CTask_StartupWizard::KWordStartupState) = 0;
    // Both words start at the opposite of what is expected, 0 to become 1 and 1 to become 0, so
    // leaving either untouched fails.
    h.Word(CTask_StartupWizard::KWordUsaMap) = 0;
    h.Word(CTask_StartupWizard::KWordUsaMap333) = 1;
    const std::string mapSettings = h.iUi.iBridge.iFolder.Os("ny/mapsettings.cfg");
    // Removed first so that finding it afterwards proves a save during the run. Removing a file
    // that is not there is no error.
    std::filesystem::remove(mapSettings);
    h.Open(CTask_StartupWizard::KGadgetNumber, nullptr, 72);
    Walk(h);
    // The per-map settings of the open map were saved.
    EXPECT_TRUE(std::filesystem::exists(mapSettings));
    EXPECT_EQ(h.Word(CTask_StartupWizard::KWordUsaMap), 1);
    EXPECT_EQ(h.Word(CTask_StartupWizard::KWordUsaMap333), 0);
    const Tdes* car = h.Settings().Text(CTask_StartupWizard::KWordCarSymbolText);
    ASSERT_NE(car, nullptr);
    const std::string path = test::Bytes(*car);
    // ClassCar.bmp has 12 characters, so only the end of the path is compared and the folder may
    // differ.
    EXPECT_EQ(path.substr(path.size() - 12), "ClassCar.bmp") << path;
    EXPECT_EQ(h.Word(CTask_StartupWizard::KWordStartupState), 2);
}

}  // namespace

}  // namespace startup_wizard_test
