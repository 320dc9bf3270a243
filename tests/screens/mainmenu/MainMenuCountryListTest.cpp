// The country list on a written map of six countries (a plain list) whose cities lie
// apart, with a GPS fix standing in Monaco-Ville beside the Italian city:
// the list starts on Italy, and takes it as the current country while the
// country follows the position; each row shows its flag from the packs
// (framed) or, for a code without one, the code in a green frame (the
// picture is written for a person to look at).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/GameEnvironment.h"
#include "app/MapTypes.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "screens/mainmenu/MapLists.h"
#include "tests/DataCore/Database/MapInfoFixture.h"
#include "tests/app/OnlineTestSupport.h"
#include "tests/screens/mainmenu/MainMenuTestSupport.h"
#include "tools/pngwriter/PngWriter.h"
#include "tracking/GpsTracker.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace main_menu_country_list_test {

using namespace menutest;

namespace {

constexpr int32_t KWordCountry = 931, KWordCountryByGps = 932;

// Six countries, each with one city 0.2 degree east of the one before;
// Italy's at the fix, and "XKX", a code with no flag of its own.
mapwriter::TMapInfoDesc SpreadCountries() {
    mapwriter::TMapInfoDesc desc = test::SmallMapDesc(780);
    desc.iTables.iCountries.clear();
    static const char* const KCodes[] = {"AUT", "BEL", "CHE", "XKX", "FRA", "ITA"};
    for (int32_t i = 0; i < 6; ++i) {
        mapwriter::TCountryEntry entry{KCodes[i], -1, -1, {}};
        const int32_t x = std::string(KCodes[i]) == "ITA" ? 742460 : 700000 - i * 20000;
        entry.iCities.push_back(mapwriter::TCityEntry{i + 1, x, 4373840, 400, -1, 1});
        desc.iTables.iCountries.push_back(entry);
    }
    return desc;
}

}  // namespace

TEST(MainMenuCountryList, TheListStartsOnTheCountryOfThePositionAndShowsTheFlags) {
    std::string trace;
    TMenuOptions options;
    options.iReal = {CBrowseMapCountries::KGadgetNumber};
    options.iBeforeStart = [&trace](const std::string& aFolder) {
        trace = aFolder + "/standing.nmea";
        std::ofstream(trace, std::ios::binary) << onlinetest::StandingFix();
        setenv("NAV_GPS_SOURCE", trace.c_str(), 1);
    };
    TMenu menu(options);
    unsetenv("NAV_GPS_SOURCE");
    ASSERT_TRUE(menu.Started());
    test::TMapFolder folder(menu.iUi.iBridge.iFolder, "maps/Countries");
    folder.Write(SpreadCountries(), "Countries");
    CGameEnvironment& env = menu.Environment();
    env.ReleaseMapLister();
    ASSERT_EQ(env.LoadMap(folder.Path(), -1), 0);
    ASSERT_EQ(env.CountryCount(), 6);
    // The fix arrives.
    TPoint position;
    for (int32_t i = 0; i < 200 && !(env.GetGpsTracker() && env.GetGpsTracker()->GetPosition(position)); ++i) {
        menu.Frames(1);
        menu.iUi.Advance(250);
    }
    ASSERT_TRUE(env.GetGpsTracker()->GetPosition(position));

    CMainMenuGadget& m = *menu.Open(20);
    // Following the position: Italy becomes the current country.
    menu.Settings()[KWordCountry] = -1;
    menu.Settings()[KWordCountryByGps] = 1;
    m.OpenGadget(CBrowseMapCountries::KGadgetNumber, nullptr, KResultRelayout);
    ASSERT_EQ(menu.Current(), CBrowseMapCountries::KGadgetNumber);
    auto& countries = *static_cast<CBrowseMapCountries*>(menu.Controller().CurrentGadget());
    int32_t italy = -1;
    for (int32_t i = 0; i < countries.ListedCount(); ++i)
        if (std::string(env.Country(countries.Listed(i)).iCode) == "ITA") italy = i;
    ASSERT_GE(italy, 0);
    EXPECT_EQ(countries.StartEntry(), italy);
    EXPECT_EQ(menu.Settings()[KWordCountry], env.Country(countries.Listed(italy)).iRegionIndex);
    menu.Controller().CurrentGadget()->CloseWithResult(0);

    // Chosen by hand: the position shows the country first but does not choose it.
    menu.Settings()[KWordCountry] = -1;
    menu.Settings()[KWordCountryByGps] = 0;
    m.OpenGadget(CBrowseMapCountries::KGadgetNumber, nullptr, KResultRelayout);
    EXPECT_EQ(menu.Settings()[KWordCountry], -1);
    EXPECT_EQ(static_cast<CBrowseMapCountries*>(menu.Controller().CurrentGadget())->StartEntry(), italy);
    menu.Frames(2);

    // The rows: a flag from the packs for each known code, the code itself
    // for the one without.
    int32_t unknown = 0;
    for (int32_t i = 0; i < env.CountryCount(); ++i) unknown += env.Country(i).iImage == KUnknownCountryImage;
    EXPECT_EQ(unknown, 1);
    CCanvas* screen = env.Screen();
    const std::string pictures = std::string(NAV_SCREEN_PICTURES);
    std::filesystem::create_directories(pictures);
    WriteRgb565Png(pictures + "/mainmenu-country-list.png", reinterpret_cast<const uint16_t*>(screen->Pixels()),
                   screen->Stride() / 2, screen->Width(), screen->Height(), 1);
}

}  // namespace main_menu_country_list_test
