// The correction preferences on the started navigator with the Monaco map:
// the trust slider's levels through the keys, each applied to the settings
// and to the map's correction store at once, Back restoring the mask it
// started with in both; the slider disabled while the user is not
// subscribed, still showing the level of the kept trust; the source page;
// the wrong-fields dialog of a point of interest.
#include <gtest/gtest.h>

#include "app/settings/GameSettings.h"
#include "poi/corrections/MapCorrections.h"
#include "screens/preferences/CorrectionPreferences.h"
#include "tests/screens/mapbrowse/MapBrowseTestSupport.h"
#include "ui/framework/Gadget.h"
#include "ui/framework/GadgetController.h"
#include "tests/support/ScreenClasses.h"

namespace {

struct TPreferenceWorld {
    TPreferenceWorld() {
        AddCorrectionPreferenceClasses();
        iBrowser = std::make_unique<browsetest::TMapBrowser>();
    }
    // Taken away again with the world, for the tests after it.
    test::TScopedScreenClasses iClasses;
    bool Started() const { return iBrowser->Started(); }
    CGameEnvironment& Environment() { return iBrowser->Environment(); }
    CGameSettings& Settings() { return *Environment().GetSettings(); }
    CMapCorrections& Store() { return *Environment().MapCorrections(); }
    CGadgetController& Controller() { return iBrowser->Ui().Controller(); }
    void Open(int32_t aGadget, TGadgetRecord aRecord = nullptr) {
        Controller().PushGadget(aGadget, aRecord, 4242, 0);
        iBrowser->Frames(2);
    }
    CGadget* Current() { return Controller().CurrentGadget(); }
    std::unique_ptr<browsetest::TMapBrowser> iBrowser;
};

TEST(TrustSlider, KeysApplyEachLevelAndBackRestoresTheMask) {
    TPreferenceWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    world.Settings()[38939] = 0x02;  // subscribed
    world.Settings().SetMapCorrectionMask(0xC1);
    world.Open(CTrustSliderGadget::KGadgetNumber);
    ASSERT_EQ(world.Controller().CurrentGadgetId(), CTrustSliderGadget::KGadgetNumber);
    auto& slider = *static_cast<CTrustSliderGadget*>(world.Current());
    EXPECT_EQ(slider.Level(), 0);
    EXPECT_TRUE(slider.Row(0).iEnabled);
    struct TStep {
        int32_t iKey, iLevel, iMask;
    };
    bool pictured = false;
    // The table from the mask 0xC1: 0xC1, 0xC3, 0xC7, 0xDF; and down again.
    for (const TStep& s : {TStep{KKeyRight, 1, 0xC3}, TStep{KKeyRight, 2, 0xC7}, TStep{KKeyRight, 3, 0xDF},
                           TStep{KKeyRight, 3, 0xDF}, TStep{KKeyLeft, 2, 0xC7}, TStep{KKeyLeft, 1, 0xC3},
                           TStep{KKeyLeft, 0, 0xC1}, TStep{KKeyRight, 1, 0xC3}, TStep{KKeyRight, 2, 0xC7},
                           TStep{KKeyRight, 3, 0xDF}}) {
        slider.HandleCommand(s.iKey);
        EXPECT_EQ(slider.Level(), s.iLevel);
        EXPECT_EQ(world.Settings().GetMapCorrectionMask(), s.iMask);
        EXPECT_EQ(world.Store().TrustMask(), s.iMask) << "the store applies each level at once";
        if (s.iLevel == 1 && !pictured) {
            world.iBrowser->Frames(2);
            std::cout << "picture: " << world.iBrowser->WritePicture("trust-slider-level1") << "\n";
            pictured = true;
        }
    }
    world.iBrowser->Frames(2);
    std::cout << "picture: " << world.iBrowser->WritePicture("trust-slider") << "\n";
    slider.HandleCommand(KKeyBack);
    EXPECT_NE(world.Controller().CurrentGadgetId(), CTrustSliderGadget::KGadgetNumber);
    EXPECT_EQ(world.Settings().GetMapCorrectionMask(), 0xC1) << "Back restores the mask";
    EXPECT_EQ(world.Store().TrustMask(), 0xC1);

    // Next keeps the level chosen.
    world.Open(CTrustSliderGadget::KGadgetNumber);
    auto& again = *static_cast<CTrustSliderGadget*>(world.Current());
    again.HandleCommand(KKeyRight);
    again.HandleCommand(6);
    EXPECT_NE(world.Controller().CurrentGadgetId(), CTrustSliderGadget::KGadgetNumber);
    EXPECT_EQ(world.Settings().GetMapCorrectionMask(), 0xC3);
}

TEST(TrustSlider, NotSubscribedItIsDisabledAndShowsTheKeptTrust) {
    TPreferenceWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    world.Settings().SetMapCorrectionMask(0x81);
    // Unsubscribed, with the trust of the last subscription kept: reported by many.
    world.Settings()[38939] = 0x01 | (0x07 << 16);
    world.Open(CTrustSliderGadget::KGadgetNumber);
    auto& slider = *static_cast<CTrustSliderGadget*>(world.Current());
    EXPECT_FALSE(slider.Row(0).iEnabled);
    EXPECT_EQ(slider.Level(), 2);
    slider.HandleCommand(KKeyRight);
    EXPECT_EQ(slider.Level(), 2) << "a disabled slider does not move";
    EXPECT_EQ(world.Settings().GetMapCorrectionMask(), 0x81);
    slider.HandleCommand(KKeyBack);
}

TEST(CorrectionPrefs, RowsBySourceAndTheOwnCorrectionsSwitch) {
    TPreferenceWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    world.Settings()[38939] = 0;
    world.Settings().SetMapCorrectionMask(0xC1);
    world.Store().ApplyTrustMask(0xC1);
    world.Open(CMapCorrectionPrefs::KGadgetNumber);
    auto& page = *static_cast<CMapCorrectionPrefs*>(world.Current());
    ASSERT_EQ(page.RowCount(), 6);
    const int32_t ticked[] = {1, 1, 1, 0, 0, 0};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(page.IsRowTicked(i), ticked[i]) << i;
        EXPECT_EQ(page.Row(i).iEnabled, i == 0 ? 1 : 0) << "only the own row while not subscribed";
    }
    // The user's own corrections switched off: the store no longer applies them.
    page.HandleCommand(page.KFirstRow);
    page.Toggle(0);
    page.HandleCommand(6);
    EXPECT_EQ(world.Settings().GetMapCorrectionMask(), 0x41);
    EXPECT_EQ(world.Store().TrustMask(), 0x41);
}

TEST(FixPoiFields, DeleteExcludesTheOthersAndNothingChosenStays) {
    TPreferenceWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    TParamsFixPoiFields record;
    record.iName.Copy(Tbuf<32>("Café de Paris"));
    record.iFields = TParamsFixPoiFields::KDelete;
    world.Open(CFixPoiFields::KGadgetNumber, &record);
    auto& page = *static_cast<CFixPoiFields*>(world.Current());
    EXPECT_STREQ(page.PromptShown(), "Café de Paris");
    EXPECT_EQ(page.IsRowTicked(0), 1);
    // Rename after delete: only rename.
    page.Toggle(1);
    page.OnValueChanged(1, page.Row(1).iValue);
    EXPECT_EQ(page.IsRowTicked(0), 0);
    EXPECT_EQ(page.IsRowTicked(1), 1);
    // Delete again: the others go.
    page.Toggle(3);
    page.OnValueChanged(3, page.Row(3).iValue);
    page.Toggle(0);
    page.OnValueChanged(0, page.Row(0).iValue);
    for (int32_t i = 1; i < 5; ++i) EXPECT_EQ(page.IsRowTicked(i), 0) << i;
    page.Toggle(0);
    page.OnValueChanged(0, page.Row(0).iValue);
    page.HandleCommand(6);
    EXPECT_EQ(world.Controller().CurrentGadgetId(), CFixPoiFields::KGadgetNumber) << "nothing chosen: the page stays";
    page.Toggle(4);
    page.Toggle(2);
    page.HandleCommand(6);
    EXPECT_EQ(record.iFields, TParamsFixPoiFields::KPhone | TParamsFixPoiFields::KMove);
}

}  // namespace
