// maprender's command line: a picture of the demo map, and clear messages
// for what it cannot do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/graphics/raster/RasterTestSupport.h"
#include "tools/maprender/MapRenderSession.h"

namespace {

int32_t RunTool(std::vector<std::string> aArgs, std::string& aOut, std::string& aErr) {
    aArgs.insert(aArgs.begin(), "maprender");
    std::vector<const char*> argv;
    for (const std::string& a : aArgs) argv.push_back(a.c_str());
    return MapRenderMain(int32_t(argv.size()), argv.data(), aOut, aErr);
}

TEST(MapRenderTool, WritesThePictureOfAView) {
    std::string out, err;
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
    request.iCentre = TPoint(742400, 4373700);
    request.iScale = 32;
    request.iRotation = 1500;
    request.iWidth = 160;
    request.iHeight = 100;
    ASSERT_TRUE(session.SetView(request));
    session.Render();
    EXPECT_EQ(pixels, std::vector<uint16_t>(session.Pixels(), session.Pixels() + 160 * 100));
}

TEST(MapRenderTool, RefusesWhatItCannotDo) {
    const struct {
        std::vector<std::string> iArgs;
        const char* iMessage;
    } cases[] = {
        {{}, "usage"},
        {{NAV_DEMO_MAP_DIR}, "usage"},
        {{NAV_DEMO_MAP_DIR, "--out"}, "bad argument --out"},
        {{NAV_DEMO_MAP_DIR, "--scale", "0", "--out", "x.png"}, "bad argument --scale"},
        {{NAV_DEMO_MAP_DIR, "--size", "4000x10", "--out", "x.png"}, "bad argument --size"},
        {{NAV_DEMO_MAP_DIR, "--center", "12", "--out", "x.png"}, "bad argument --center"},
        {{NAV_DEMO_MAP_DIR, "--wobble", "--out", "x.png"}, "bad argument --wobble"},
        {{"/nonexistent/map", "--out", "x.png"}, "cannot open the map in /nonexistent/map"},
        {{NAV_DEMO_MAP_DIR, "--size", "20x20", "--out", "/nonexistent/folder/x.png"}, "cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iMessage);
        std::string out, err;
        EXPECT_EQ(RunTool(c.iArgs, out, err), 1);
        EXPECT_NE(err.find(c.iMessage), std::string::npos) << err;
    }
}

}  // namespace
