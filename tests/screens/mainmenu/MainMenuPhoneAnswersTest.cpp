// The main menu's side of the phone menu's place outcomes, on the Monaco
// map with the real phone menu and message screen: a received position
// message is read from the main menu's newest-position item, its Options
// offer the place, and the action chosen there (navigate, show on the map,
// add as favourite, travel via) reaches the screen that performs it with
// the message's place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "routing/PlanningHandler.h"
#include "screens/destination/PlanRouteRecord.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "screens/mapbrowse/MapBrowseGadget.h"
#include "screens/phone/menu/MenuPhones.h"
#include "screens/phone/menu/MessageScreens.h"
#include "screens/phone/menu/PhoneMessages.h"
#include "tests/screens/mainmenu/MainMenuTestSupport.h"
#include "tests/support/ScreenClasses.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace main_menu_phone_answers_test {

namespace {

using menutest::TMenu;
using menutest::TMenuOptions;

// The message's place: 43.73600 N, 7.42000 E, in map units.
const TPoint KMessagePoint(742000, 4373600);

bool NearMessagePoint(const TLocation& aPlace) {
    const TPoint p = aPlace.iEntered != TPoint() ? aPlace.iEntered : aPlace.iPoint;
    return std::abs(p.x - KMessagePoint.x) < 300 && std::abs(p.y - KMessagePoint.y) < 300;
}

struct TAnswerCase {
    const char* iName;
    int32_t iItem;       // the phone menu's position action
    bool iRoute;         // a route is planned first
    int32_t iGadget;     // the screen the main menu opens for it
    int32_t iCode;       // with this resume code
};

}  // namespace

TEST(MainMenuPhoneAnswers, TheMessagesPlaceReachesTheScreenThatActsOnIt) {
    const TAnswerCase cases[] = {
        {"navigate there: the route is planned to it", 27701, false, 315, 777771},
        {"show on the map: the map browser centred on it", 27702, false, 26, 700000},
        {"add as favourite: the favourite adder with it", 27703, false, 131, 700023},
        {"travel via: planned as a via of the route", 27705, true, 315, 700114},
        // The route summary, in its panel form on this unit.
        {"avoid: the road there blocked while the route summary follows", 27704, true, 2, 20219},
    };
    for (const TAnswerCase& c : cases) {
        SCOPED_TRACE(c.iName);
        // The phone menu's screens go with the case: the tests after it
        // meet the main menu without them.
        test::TScopedScreenClasses classes;
        AddPhoneMenuScreenClasses();
        TMenuOptions options;
        options.iMonaco = true;
        options.iReal = {CMenuPhones::KGadgetNumber, CMessageShower::KGadgetNumber};
        options.iFeatures = {{CMenuPhones::KFeaturePhoneFeatures, 1}};
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        if (c.iRoute) ASSERT_TRUE(menu.PlanRoute());
        CMessageBox& inbox = menu.Environment().Phone()->Link().Box(0);
        phone_menu::AddMessage(inbox, 1, phone_menu::KStateUnread, Tptr("Ann"), Tptr("+4917011111"),
                               Tptr("PXPosition:43.73600 7.42000 Meet me at the port"), Tptr("t"));
        CMainMenuGadget& m = *menu.Open(30);
        // The newest position message, from the main menu.
        m.Dispatch(23207);
        menu.Frames(2);
        ASSERT_EQ(menu.Current(), CMessageShower::KGadgetNumber);
        // Options: what to do with the place.
        menu.Controller().CurrentGadget()->HandleCommand(14);
        menu.Frames(2);
        ASSERT_EQ(menu.Current(), CMenuPhones::KGadgetNumber);
        auto* phone = static_cast<CMenuPhones*>(menu.Controller().GetGadget(CMenuPhones::KGadgetNumber));
        ASSERT_EQ(phone->CurrentPage(), 45);
        ASSERT_TRUE(NearMessagePoint(phone->MessagePlace()));
        menu.ClearOpened();
        phone->Dispatch(c.iItem);
        menu.Frames(2);
        const menutest::TOpened opened = menu.LastOpened();
        ASSERT_EQ(opened.iGadget, c.iGadget);
        EXPECT_EQ(opened.iCode, c.iCode);
        ASSERT_NE(opened.iRecord, nullptr);
        switch (c.iGadget) {
            case 315: {
                const auto& plan = *static_cast<TParamsPlanRoute*>(opened.iRecord);
                EXPECT_EQ(plan.iKind, c.iRoute ? TParamsPlanRoute::KToLocation : TParamsPlanRoute::KFromSelector);
                ASSERT_NE(plan.iLocation, nullptr);
                EXPECT_TRUE(NearMessagePoint(*plan.iLocation));
                break;
            }
            case 26: {
                const auto& browse = *static_cast<TParamsMapBrowseGadget*>(opened.iRecord);
                EXPECT_EQ(browse.iMode, EMapBrowseShowPoint);
                EXPECT_EQ(browse.iScale, 6);
                EXPECT_EQ(browse.iCentre, phone->MessagePlace().iPoint);
                break;
            }
            case 131: {
                const auto& adder = *static_cast<TParamsFavAdder*>(opened.iRecord);
                EXPECT_TRUE(NearMessagePoint(adder.iLocation));
                break;
            }
            default: {
                // The road there is blocked and the route planned again, or
                // the user is told why it cannot be.
                const std::string flash = menu.TakeFlash();
                CPlanningHandler* planning = menu.Environment().GetPlanningHandler();
                ASSERT_NE(planning, nullptr);
                EXPECT_TRUE(planning->AvoidanceId() == CPlanningHandler::KAreaAvoidance ||
                            flash == menutest::Text(m, "StrErrCantSetRoadblock"))
                    << flash;
                break;
            }
        }
    }
}

// The phone menu left without a place outcome closes the main menu too;
// asked to keep it (after a phone search that found none), it stays.
TEST(MainMenuPhoneAnswers, OtherAnswersCloseTheMenuOrKeepIt) {
    for (const int32_t answer : {-1, 260288}) {
        SCOPED_TRACE(answer);
        TMenuOptions options;
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        CMainMenuGadget& m = *menu.Open(30);
        m.Dispatch(23199);
        menu.Frames(1);
        const menutest::TOpened opened = menu.LastOpened();
        ASSERT_EQ(opened.iGadget, CMenuPhones::KGadgetNumber);
        static_cast<TParamsMenuGadget*>(opened.iRecord)->iLastActivated = answer;
        menu.CloseCurrent();
        menu.Frames(2);
        EXPECT_EQ(menu.IsMenuOpen(), answer == 260288 ? 1 : 0);
    }
}

// The map menu's Call item opens the phone menu's quick page on its third
// item: the place chosen on the map, named and numbered by its title (or
// the number the map menu kept), becomes the one the phone menu calls.
TEST(PhoneMenuMapPlace, TheCallItemTakesThePlaceChosenOnTheMap) {
    struct TCase {
        const char* iTitle;
        const char* iKept;  // the number the map menu kept, "" none
        const char* iName;
        const char* iNumber;
    } const cases[] = {
        {"Cafe de Paris (+377 98-06.76 23)", "", "Cafe de Paris", "+37798067623"},
        {"Stade Louis II", "+37792057473", "Stade Louis II", "+37792057473"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iTitle);
        test::TScopedScreenClasses classes;
        AddPhoneMenuScreenClasses();
        TMenuOptions options;
        options.iReal = {CMenuPhones::KGadgetNumber, CMapBrowseGadget::KGadgetNumber};
        options.iFeatures = {{CMenuPhones::KFeaturePhoneFeatures, 1}};
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        CGadgetController& controller = menu.Controller();
        if (!controller.GetGadget(CMapBrowseGadget::KGadgetNumber)) controller.CreateGadget(CMapBrowseGadget::KGadgetNumber);
        auto* map = dynamic_cast<CMapBrowseGadget*>(controller.GetGadget(CMapBrowseGadget::KGadgetNumber));
        ASSERT_NE(map, nullptr);
        map->MapMenuParams().iLocation.iTitle.Copy(Tptr(c.iTitle));
        map->MapMenuParams().iPhone.Copy(Tptr(c.iKept));
        TParamsMenuGadget record;
        record.Reset();
        record.iPage = 46;
        controller.PushGadget(CMenuPhones::KGadgetNumber, &record, 7, 0);
        menu.Frames(2);
        auto* phone = static_cast<CMenuPhones*>(controller.GetGadget(CMenuPhones::KGadgetNumber));
        ASSERT_NE(phone, nullptr);
        phone->Dispatch(23999);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(Tbuf<64>(phone->RecipientName()).PtrZ())), c.iName);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(Tbuf<64>(phone->RecipientNumber()).PtrZ())), c.iNumber);
    }
}

}  // namespace main_menu_phone_answers_test
