// The map-switch offer on fixture maps the map writer draws: with one
// covering map the affirmative answer loads it; with several the user picks
// one in the single choice, which the offer then loads; any negative key
// ends the overlay and keeps the open map.
#include <gtest/gtest.h>

#include <string>

#include "app/GameEnvironment.h"
#include "device/files/FileManager.h"
#include "device/services/AutoMapSwitchCheck.h"
#include "tests/DataCore/Database/MapInfoFixture.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/ui/generic/GenericTestSupport.h"
#include "ui/generic/QueryDialog.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace map_switch_test {

using namespace generictest;

namespace {

class MapSwitchTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iUi.iStarted);
        iMonaco.Write(test::SmallMapDesc(780), "Monaco");
        iNice.Write(test::SmallMapDesc(780), "Nice");
        Environment().ReleaseMapLister();  // sees the maps written after start-up
        // The last known position lies inside both maps.
        Environment().SettingsService()->SetWord(361, 742000);
        Environment().SettingsService()->SetWord(362, 4374000);
    }
    CGameEnvironment& Environment() { return iUi.iUi.Environment(); }
    CGadgetController& Controller() { return iUi.iUi.Controller(); }
    CAutoMapSwitchGadget& Offer() {
        EXPECT_EQ(Controller().CurrentGadgetId(), CAutoMapSwitchGadget::KGadgetNumber);
        return *static_cast<CAutoMapSwitchGadget*>(Controller().GetGadget(CAutoMapSwitchGadget::KGadgetNumber));
    }
    std::string MapFolder() { return test::Bytes(CFileManager::MapFolder()); }
    int32_t IndexOf(const std::string& aName) {
        MMapLister* lister = Environment().Services().GetMapLister();
        for (int32_t i = 0; lister && i < lister->MapCount(); ++i) {
            Tbuf<256> name;
            lister->MapDisplayName(i, name);
            if (test::Bytes(name) == aName) return i;
        }
        return -1;
    }

    test::ScopedFreeMemory iFree{64 << 20};
    TGenericUi iUi;
    test::TMapFolder iMonaco{iUi.iUi.iBridge.iFolder, "monaco"};
    test::TMapFolder iNice{iUi.iUi.iBridge.iFolder, "nice"};
};

TEST_F(MapSwitchTest, OneCoveringMapIsNamedAndLoaded) {
    const int32_t nice = IndexOf("Nice");
    ASSERT_GE(nice, 0);
    Environment().MapSwitchCheck().OfferMap(nice);
    CAutoMapSwitchGadget& offer = Offer();
    Tbuf<KTextBufferSize> text;
    offer.FormatQuestionText(text);
    EXPECT_NE(std::string(text.PtrZ()).find("Nice"), std::string::npos) << text.PtrZ();
    offer.HandleCommand('N');
    EXPECT_EQ(Controller().CurrentGadgetId(), KOpener);
    EXPECT_EQ(Controller().OverlayMask(), 0);
    EXPECT_EQ(MapFolder().find("nice"), std::string::npos);

    Environment().MapSwitchCheck().OfferMap(nice);
    Offer().HandleCommand('Y');
    EXPECT_EQ(Controller().CurrentGadgetId(), KOpener);
    EXPECT_EQ(MapFolder(), iNice.Sys());
}

TEST_F(MapSwitchTest, SeveralCoveringMapsAreOfferedInTheSingleChoice) {
    Environment().MapSwitchCheck().OfferChoice();
    Offer().HandleCommand(KKeySelect);
    ASSERT_EQ(Controller().CurrentGadgetId(), CGenericSingleChoiceCore::KGadgetNumber);
    auto& choice = *static_cast<CGenericSingleChoiceCore*>(Controller().CurrentGadget());
    ASSERT_EQ(choice.RowCount(), 2);
    const int32_t monaco = std::string(choice.GetOptionText(0)) == "Monaco" ? 0 : 1;
    EXPECT_STREQ(choice.GetOptionText(1 - monaco), "Nice");
    choice.SelectOption(monaco);
    choice.HandleCommand(KKeySelect);
    EXPECT_EQ(Controller().CurrentGadgetId(), KOpener);
    EXPECT_EQ(Controller().OverlayMask(), 0);
    EXPECT_EQ(MapFolder(), iMonaco.Sys());
}

} // namespace

}  // namespace map_switch_test
