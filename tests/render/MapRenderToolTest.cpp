// maprender's command line: a picture of the demo map, and clear messages
// for what it cannot do.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Palette.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "tests/graphics/raster/RasterTestSupport.h"
#include "tools/maprender/MapRenderSession.h"

namespace {

// The name goes in first, since argv[0] is the program's own name and an insert after the pointers
// were taken would leave them dangling. The pointers refer to the strings in aArgs, a copy of the
// caller's list that lives until the call returns. The result is the tool's exit code: the tests
// here expect 0 for a written picture and 1 for a refusal.
int32_t RunTool(std::vector<std::string> aArgs, std::string& aOut, std::string& aErr) {
    aArgs.insert(aArgs.begin(), "maprender");
    std::vector<const char*> argv;
    for (const std::string& a : aArgs) argv.push_back(a.c_str());
    return MapRenderMain(int32_t(argv.size()), argv.data(), aOut, aErr);
}

TEST(MapRenderTool, WritesThePictureOfAView) {
    std::string out, err;
    // The picture lands in the working directory and is read back below, so a failed run ends the
    // test here.
    ASSERT_EQ(RunTool({NAV_DEMO_MAP_DIR, "--center", "742400,4373700", "--scale", "32", "--rotation", "1500",
                   "--size", "160x100", "--out", "maprender_tool.png"},
                  out, err),
              0)
        << err;
    EXPECT_NE(out.find("wrote maprender_tool.png (160x100)"), std::string::npos);
    EXPECT_NE(out.find("OpenStreetMap"), std::string::npos);  // the attribution goes with the picture
    std::vector<uint16_t> pixels;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(rastertest::ReadPng("maprender_tool.png", pixels, w, h));
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 100);
    // The same view through a session gives the same pixels.
    CMapRenderSession session;
    std::string error;
    ASSERT_TRUE(session.Open(NAV_DEMO_MAP_DIR, error)) << error;
    TMapViewRequest request;
    // These values must stay equal to the command line above, or the pixel comparison fails for
    // the wrong reason.
    request.iCentre = TPoint(742400, 4373700);
    request.iScale = 32;
    request.iRotation = 1500;
    request.iWidth = 160;
    request.iHeight = 100;
    ASSERT_TRUE(session.SetView(request));
    session.Render();
    // The session's pixels are read as 100 rows of 160 with no gap between rows, 16000 values in
    // all.
    EXPECT_EQ(pixels, std::vector<uint16_t>(session.Pixels(), session.Pixels() + 160 * 100));
}

// --night draws with the night scheme of the main pack beside the map
// folder: a dark map whose sea is the table's water colour (looked at in
// the golden picture), where the night flag alone would keep the day's.
TEST(MapRenderTool, NightDrawsWithTheMainPacksNightScheme) {
    std::vector<uint16_t> day, night;
    // Both runs share every argument but the flag and the output file, so a difference between the
    // pictures comes from --night alone.
    for (const bool atNight : {false, true}) {
        std::string out, err;
        std::vector<std::string> args = {NAV_DEMO_MAP_DIR, "--center", "742400,4373700", "--scale", "32",
                                         "--size", "480x272", "--out", atNight ? "maprender_night.png" : "maprender_day.png"};
        if (atNight) args.push_back("--night");
        ASSERT_EQ(RunTool(args, out, err), 0) << err;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(rastertest::ReadPng(atNight ? "maprender_night.png" : "maprender_day.png", atNight ? night : day, w, h));
    }
    // The mean brightness of a picture on a scale of 0 to 255: the three weights add up to 1, so
    // an all-white picture gives 255.
    auto luminance = [](const std::vector<uint16_t>& aPixels) {
        double sum = 0;
        for (uint16_t p : aPixels) sum += 0.3 * Red8(p) + 0.59 * Green8(p) + 0.11 * Blue8(p);
        return sum / double(aPixels.size());
    };
    EXPECT_LT(luminance(night), 0.4 * luminance(day)) << luminance(night) << " against " << luminance(day);
    // The open sea at the right edge: area kind 1 of the night table.
    std::string folder = NAV_DEMO_MAP_DIR;
    // The search starts before the last character, so a trailing slash does not count:
    // "/maps/demo/" and "/maps/demo" both give "/maps/". With no slash left, npos + 1 wraps to 0
    // and the folder is empty, which means the working directory.
    folder = folder.substr(0, folder.find_last_of('/', folder.size() - 2) + 1);
    Tbuf<512> path((folder + "data.chk").c_str());
    std::unique_ptr<CResourceHandler> pack(CResourceHandler::NewL(path, 0, Tptr(""), nullptr));
    ASSERT_TRUE(pack);
    ASSERT_EQ(pack->LoadGroup(1), 0);
    int32_t size = 0;
    const uint8_t* table = pack->GetRawItem(1, CMapRenderSession::KNightSchemeItem, size);
    ASSERT_NE(table, nullptr);
    // The size is checked before the table is indexed below.
    ASSERT_EQ(size, 480);
    // Three bytes, red, green and blue, packed to 16 bits so that they compare directly with a
    // picture's pixel.
    const uint16_t water = PackRgb565(table[6], table[7], table[8]);
    // Row 136 is the middle of 272 and column 478 is one short of the last, so the index is 65758.
    EXPECT_EQ(night[136 * 480 + 478], water);
    EXPECT_EQ(day[136 * 480 + 478], 0xAD5F);
    canvastest::TSurface surface(480, 272, 16);
    for (int32_t y = 0; y < 272; ++y)
        for (int32_t x = 0; x < 480; ++x) surface.Set(x, y, night[size_t(y * 480 + x)]);
    EXPECT_TRUE(rastertest::MatchesGolden(surface, "render/maprender_night.png"));

    // A map folder without a main pack beside it: a clear message.
    test::TFixtureMapData fixture("\n  a   b\n", "ab primary name=High Street\n");
    ASSERT_TRUE(fixture.IsOpen()) << fixture.Error();
    std::string out, err;
    EXPECT_EQ(RunTool({fixture.OsPath(), "--night", "--size", "20x20", "--out", "x.png"}, out, err), 1);
    EXPECT_NE(err.find("--night: cannot read the main pack"), std::string::npos) << err;
}

TEST(MapRenderTool, RefusesWhatItCannotDo) {
    // Each row holds the arguments after the program name and a part of the message expected. The
    // last row's map and size are valid, so that only the writing can fail.
    const struct {
        std::vector<std::string> iArgs;
        const char* iMessage;
    } cases[] = {
        {{}, "usage"},
        {{NAV_DEMO_MAP_DIR}, "usage"},
        {{NAV_DEMO_MAP_DIR, "--out"}, "--out needs a value"},
        {{NAV_DEMO_MAP_DIR, "--scale", "0", "--out", "x.png"}, "bad value \"0\" for --scale"},
        {{NAV_DEMO_MAP_DIR, "--size", "4000x10", "--out", "x.png"}, "bad value \"4000x10\" for --size"},
        {{NAV_DEMO_MAP_DIR, "--center", "12", "--out", "x.png"}, "bad value \"12\" for --center"},
        {{NAV_DEMO_MAP_DIR, "--wobble", "--out", "x.png"}, "unknown option --wobble"},
        {{"/nonexistent/map", "--out", "x.png"}, "cannot open the map in /nonexistent/map"},
        {{NAV_DEMO_MAP_DIR, "--size", "20x20", "--out", "/nonexistent/folder/x.png"}, "cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iMessage);
        std::string out, err;
        // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
        EXPECT_EQ(RunTool(c.iArgs, out, err), 1);
        EXPECT_NE(err.find(c.iMessage), std::string::npos) << err;
    }
}

}  // namespace
