// The POI menu's warning for a category asks the warner's flag on the
// switch screen (62) before it stores the warning: the switch gets the
// category's flag with a reset request, and the flag it leaves is stored.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "poi/PoiCategories.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/poi/PoiCategoryList.h"
#include "screens/destination/poi/PoiMenu.h"
#include "tests/screens/destination/DestinationTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/framework/GadgetController.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace poi_warner_switch_test {

using namespace desttest;
using namespace destpoi;

namespace {

// The switch as a stand-in: it keeps the record it was started with.
TParamsPoiWarnerFlags* gSwitchRecord = nullptr;
class CSwitchStandIn : public CTitledGadget {
public:
    explicit CSwitchStandIn(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 8) {}
    const std::type_info& RecordType() const override { return typeid(TParamsPoiWarnerFlags); }
    void Start(void* aParameters) override { gSwitchRecord = static_cast<TParamsPoiWarnerFlags*>(aParameters); }
    void Prepare() override {}
    void Layout() override {}
    void Draw() override {}
};
CGadget* NewSwitch(CGameEnvironment& aEnvironment) { return new CSwitchStandIn(&aEnvironment); }

TEST(PoiWarnerSwitch, TheFlagLeftOnTheSwitchIsStoredWithTheWarning) {
    uitest::gExtraScreens = [](CGadgetController& aController) {
        aController.RegisterGadgetClass(62, &NewSwitch, "CSetPoiwarnerFlags");
    };
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    CPoiCategories* table = ui.Environment().GetPoiCategories();
    ASSERT_TRUE(table);
    (*ui.Environment().GetSettings())[812] = 1;
    TParamsPoiMenu record;
    ui.Open(CMenuPoiGadget::KGadgetNumber, &record, 1);
    CMenuPoiGadget* menu = ui.Screen<CMenuPoiGadget>(CMenuPoiGadget::KGadgetNumber);
    ASSERT_TRUE(menu);
    menu->OnItemActivated(CMenuPoiGadget::KWarning);
    ASSERT_EQ(ui.Current(), CBrowsePoiCat::KGadgetNumber);
    CBrowsePoiCat* list = ui.Screen<CBrowsePoiCat>(CBrowsePoiCat::KGadgetNumber);
    int32_t fuelRow = -1;
    for (int32_t row = 0; row < list->RowCount(); ++row)
        if (list->Adapter()->CategoryId(list->RowAt(row)) == 7311) fuelRow = row;
    ASSERT_GE(fuelRow, 0);
    const int32_t fuel = table->FindById(7311);
    const int32_t flagBefore = table->Entry(fuel).iWarnFlag;
    list->SelectItem(fuelRow);
    ui.Frames(2);
    ASSERT_EQ(ui.Current(), destination::KGadgetInput);
    for (int32_t i = 0; i < 64; ++i) ui.Key(8);
    ui.Type("150");
    ui.Key(13);
    ui.Frames(2);
    // The switch, with the category's flag and a reset request; nothing stored yet.
    ASSERT_EQ(ui.Current(), 62);
    ASSERT_TRUE(gSwitchRecord && gSwitchRecord->iFlag);
    EXPECT_EQ(*gSwitchRecord->iFlag, flagBefore);
    EXPECT_EQ(gSwitchRecord->iReset, 1);
    EXPECT_FALSE(table->Entry(fuel).iWarnOn);
    // Switched off on the switch: the warning is stored with flag 0.
    *gSwitchRecord->iFlag = 0;
    ui.Controller().CurrentGadget()->Close();
    ui.Frames(2);
    EXPECT_TRUE(table->Entry(fuel).iWarnOn);
    EXPECT_EQ(table->Entry(fuel).iWarnFlag, 0);
    EXPECT_EQ(PoiWarningDistance(table->Entry(fuel), 0), 1500);
    gSwitchRecord = nullptr;
}

}  // namespace

}  // namespace poi_warner_switch_test
