// The user's colour scheme, read from the main pack at start and on a
// change, reaches the map colours the renderer draws with.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/canvas/Palette.h"
#include "tests/app/AppTestSupport.h"
#include "tools/packwriter/PackWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace map_colours_wiring_test {

using namespace apptest;

namespace {

// Scheme table n: its background (255, 0, 16 n), the rest grey.
std::vector<uint8_t> SchemeTable(int32_t aItem) {
    std::vector<uint8_t> table(160 * 3, 128);
    table[0] = 255;
    table[1] = 0;
    table[2] = uint8_t(16 * aItem);
    return table;
}

TEST(MapColoursWiring, TheUsersSchemeReachesTheMapColours) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    packwriter::TPackBuilder main;
    for (int32_t g = 0; g < 3; ++g) {
        main.AddGroup();
        if (g == 1) {
            for (int32_t item = 0; item < 16; ++item) main.AddRaw(SchemeTable(item));
        } else {
            main.AddRaw("group", 5);
        }
    }
    main.WriteFile(bridge.iFolder.Os() + "/data.chk");
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment& environment = *bridge.Environment();

    const auto background = [](int32_t aScheme) {
        return NearestColourIndex(255, 0, 16 * CColourSchemes::PaletteItemOfScheme(aScheme));
    };
    const int32_t night = environment.SettingsWord(386);
    const int32_t started = environment.SettingsWord(night ? 396 : 395);
    EXPECT_EQ(environment.MapColours().iBackground, background(started));
    environment.ColourSchemes().ApplyColourScheme(0, 10, 2);
    EXPECT_EQ(environment.MapColours().iBackground, background(10));
    EXPECT_EQ(environment.MapColours().iAreaColours[30], environment.MapColours().iBackground565);
    environment.ColourSchemes().ApplyColourScheme(1, 10, 2);
    EXPECT_EQ(environment.MapColours().iBackground, background(2));
}

}  // namespace

}  // namespace map_colours_wiring_test
