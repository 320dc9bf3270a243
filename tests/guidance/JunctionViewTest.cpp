// The complex-junction view drawn from the demo data's junction pictures
// (data_li?.chk, view 0: three lanes, the right one onto an exit): the
// pack by screen size, the picture of ids 0 and 1023 (mirrored), the night
// sky, the lanes' anchors, the blinking arrows, the signpost board and the
// error states of packs that miss an image; the signpost colour table. The
// pictures are left as PNGs for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "guidance/lanes/ComplexJunctionRenderer.h"
#include "guidance/lanes/LaneInfoController.h"
#include "guidance/lanes/Signpost.h"
#include "tests/guidance/GeneratorTestSupport.h"
#include "tests/guidance/GuidanceTestSupport.h"
#include "tests/guidance/LaneTestSupport.h"
#include "tools/packwriter/PackWriter.h"

namespace {

using test::TLaneTestHost;

// The lanes view 0 is drawn for: straight, straight, straight or onto the
// exit (slight right) with the exit recommended; lane lines between them.
std::vector<TLaneInfo> ExitLanes(uint32_t aRecommendedLast = 2) {
    std::vector<TLaneInfo> table(3);
    const uint32_t arrows[3] = {1, 1, 1 | 2};
    for (int32_t i = 0; i < 3; ++i) {
        CLaneInfoController::ClearLane(table[size_t(i)]);
        table[size_t(i)].iDirection = 0;
        table[size_t(i)].iArrows = arrows[i];
        table[size_t(i)].iDivider = i < 2 ? 1 : -1;
    }
    table[2].iRecommended = aRecommendedLast;
    return table;
}

uint16_t Pixel(CCanvas& aCanvas, int32_t aX, int32_t aY) {
    return reinterpret_cast<const uint16_t*>(aCanvas.Pixels())[aY * (aCanvas.Stride() / 2) + aX];
}

// The view drawn into a 480 x 272 screen's right half.
struct TView {
    explicit TView(TLaneTestHost& aHost) : iRenderer(aHost), iCanvas(&aHost.iPalette) {
        iRenderer.Construct();
        EXPECT_TRUE(iCanvas.Create(TPoint(480, 272), 16));
        iCanvas.FillRectRgb(TRect(0, 0, 480, 272), 0x000000, 0);
    }
    void Draw(int32_t aId, const std::vector<TLaneInfo>& aLanes) {
        iRenderer.DrawView(aLanes.data(), int32_t(aLanes.size()), aId, iCanvas, KRect, 0);
        iRenderer.DrawLaneArrows(aLanes.data(), int32_t(aLanes.size()), aId, nullptr, 0, iCanvas, KRect, 0);
    }
    static constexpr TRect KRect{240, 0, 480, 136};
    CComplexJunctionRenderer iRenderer;
    CCanvas iCanvas;
};

TEST(JunctionView, ThePackOfTheScreenSize) {
    struct TCase {
        TPoint iScreen;
        const char* iName;
    } cases[] = {{{800, 480}, "data_lil.chk"}, {{480, 272}, "data_lim.chk"}, {{320, 240}, "data_lis.chk"},
                 {{480, 480}, "data_lil.chk"}, {{272, 480}, "data_lim.chk"}, {{480, 240}, "data_lis.chk"}};
    for (const TCase& c : cases) {
        Tbuf<64> name;
        CLaneInfoResource::PackName(c.iScreen, name);
        EXPECT_STREQ(name.PtrZ(), c.iName) << c.iScreen.x << "x" << c.iScreen.y;
    }
    TLaneTestHost host;
    CLaneInfoResource pack(host);
    ASSERT_TRUE(pack.Open());
    EXPECT_TRUE(pack.GetImage(7, 0));
    EXPECT_FALSE(pack.GetImage(7, 4)) << "past the group's images";
    EXPECT_FALSE(pack.GetImage(9, 0)) << "a view the pack does not hold";
    host.iPackFolder = "/nonexistent/";
    CLaneInfoResource missing(host);
    EXPECT_FALSE(missing.Open());
    EXPECT_FALSE(missing.GetImage(7, 0));
}

TEST(JunctionView, MirroredIdsShowTheSamePictureMirrored) {
    // No instruction: no landscape and no board, so that only the view and
    // its arrows are drawn.
    TLaneTestHost host;
    const std::vector<TLaneInfo> lanes = ExitLanes();
    TView plain(host), mirrored(host);
    plain.Draw(0, lanes);
    mirrored.Draw(1023, lanes);
    // Without an instruction there is no landscape: error 1 at that step.
    EXPECT_EQ(plain.iRenderer.ErrorState(), CComplexJunctionRenderer::EErrorNoView);
    // Up to the landscape the picture is built: the two halves mirror.
    ASSERT_TRUE(plain.iRenderer.Picture() && mirrored.iRenderer.Picture());
    const CSprite& a = *plain.iRenderer.Picture();
    const CSprite& b = *mirrored.iRenderer.Picture();
    ASSERT_EQ(a.Width(), b.Width());
    int32_t differences = 0;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x) differences += a.Pixel16(x, y) != b.Pixel16(a.Width() - 1 - x, y);
    EXPECT_EQ(differences, 0);
}

// A drive to the exit of view 0 on a drawn map (cells of 500 m): the
// route's instruction at the exit among houses, a city 6 km ahead, the
// vehicle before it.
struct TExitDrive {
    TExitDrive() : iMap(KGrid, KWays, Options()) {
        EXPECT_TRUE(iMap.IsOpen()) << iMap.Error();
        EXPECT_EQ(iMap.BuildRoute("scx"), 0);
        test::BuildInstructions(iMap.Route(), iMap.Map(), iList);
    }
    static mapwriter::TFixtureOptions Options() {
        mapwriter::TFixtureOptions options;
        options.iGridMetres = 500;
        options.iBuild.iFaceSquares = true;  // the houses found around the junction, not only at the area's corner
        return options;
    }
    void Attach(TLaneTestHost& aHost) {
        aHost.iMap = &iMap.Map();
        aHost.iRoute = &iMap.Route();
        aHost.iList = &iList;
        aHost.iInstruction = 1;
        aHost.iDistance = 150;
    }
    static constexpr const char* KGrid = R"(
     t












   a-----b
   | n x |
   | |/  |
   | c   |
   | |   |
   d-|---e
     |
     s
)";
    static constexpr const char* KWays =
        "sc primary oneway\ncn primary\ncx primary_link name=Exit Road\nabed landuse=residential\n"
        "t place=city name=Northam\n";
    test::TDrawnJunction iMap;
    CInstructions iList;
};

TEST(JunctionView, DayAndNightWithTheBoardForIds0And1023) {
    for (const int32_t id : {0, 1023}) {
        for (const int32_t night : {0, 1}) {
            TLaneTestHost host;
            TExitDrive drive;
            drive.Attach(host);
            host.iNight = night;
            // A blue board: the country's row of the colour table.
            TView view(host);
            view.iRenderer.Signpost().ParseColourTable("\"Testland\";\"TST\";\"BLUE\";\"WHITE\"\n");
            host.iPlaceNear = 1;
            host.iCountry = "TST";
            // The mirrored view's exit turns off to the left: its lane goes
            // straight on or slightly left.
            std::vector<TLaneInfo> lanes = ExitLanes();
            if (id == 1023) {
                lanes[2].iArrows = 1 | 32;
                lanes[2].iRecommended = 32;
            }
            view.Draw(id, lanes);
            ASSERT_EQ(view.iRenderer.ErrorState(), CComplexJunctionRenderer::EErrorNone) << id;
            EXPECT_STREQ(view.iRenderer.Signpost().Country(), "TST");
            const std::string name = "junction-view-" + std::to_string(id) + (night ? "-night" : "-day") + ".png";
            RecordProperty(name, test::WritePicture(view.iCanvas, name, 2));
            // The sky: blue by day, dark by night, at the view's top.
            const uint16_t sky = Pixel(view.iCanvas, 250, 20);
            const int32_t blue = (sky & 31) << 3, red = (sky >> 11) << 3;
            if (night) EXPECT_LT(blue, 96) << id;
            else EXPECT_GT(blue, 150) << id;
            EXPECT_LT(red, blue) << id;
            // The exit lane's anchor carries the board's pin: above the
            // right half of the road by day at id 0, the left at 1023.
            ASSERT_EQ(view.iRenderer.AnchorCount(), 3);
            const int32_t exitAnchor = view.iRenderer.Anchor(2).x;
            EXPECT_TRUE(id == 0 ? exitAnchor > 120 : exitAnchor < 120) << exitAnchor;
        }
    }
}

TEST(JunctionView, RoadNumbersOnTheirShieldsInNorthAmerica) {
    // The same junction in California, the exit an Interstate.
    InstallRoadNumberParser();
    mapwriter::TFixtureOptions options = TExitDrive::Options();
    options.iOriginX = -12190000;
    options.iOriginY = 3740000;
    test::TDrawnJunction map(TExitDrive::KGrid,
                             "sc primary oneway\ncn primary\ncx motorway_link ref=I-280 name=I-280 San Jose\n", options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    ASSERT_EQ(map.BuildRoute("scx"), 0);
    CInstructions list;
    test::BuildInstructions(map.Route(), map.Map(), list);
    ASSERT_EQ(map.Map().GetRegionOfPoint(list.GetInstructionPosition(1, 0)), 2);
    TLaneTestHost host;
    host.iMap = &map.Map();
    host.iRoute = &map.Route();
    host.iList = &list;
    host.iInstruction = 1;
    host.iDistance = 150;
    host.iPlaceNear = 1;
    host.iPlace = list.GetInstructionPosition(1, 0);
    TView view(host);
    view.Draw(0, ExitLanes());
    ASSERT_EQ(view.iRenderer.ErrorState(), CComplexJunctionRenderer::EErrorNone);
    EXPECT_STREQ(view.iRenderer.Signpost().Country(), "USA") << "region 2 takes the row of the United States";
    RecordProperty("shields", test::WritePicture(view.iCanvas, "junction-view-shields.png", 2));
}

TEST(JunctionView, ArrowsBlinkOnlyWithAUsableRoute) {
    TLaneTestHost host;
    TExitDrive drive;
    drive.Attach(host);
    const std::vector<TLaneInfo> lanes = ExitLanes();
    TView view(host);
    const uint16_t green = Rgb565(host.iPalette.NearestColour(0, 172, 0));
    auto greenPixels = [&]() {
        int32_t n = 0;
        for (int32_t y = 0; y < 136; ++y)
            for (int32_t x = 240; x < 480; ++x) n += Pixel(view.iCanvas, x, y) == green;
        return n;
    };
    host.iNow = 1000;
    view.Draw(0, lanes);
    ASSERT_EQ(view.iRenderer.ErrorState(), CComplexJunctionRenderer::EErrorNone);
    const int32_t first = greenPixels();
    host.iNow = 1200;  // 200 ms later: the same phase
    view.Draw(0, lanes);
    EXPECT_EQ(greenPixels(), first);
    host.iNow = 1500;  // 400 ms passed: the other phase
    view.Draw(0, lanes);
    const int32_t second = greenPixels();
    EXPECT_TRUE((first > 100) != (second > 100)) << first << " " << second;
    // Without a usable route: never green.
    host.iRoute = nullptr;
    host.iNow = 3000;
    view.Draw(0, lanes);
    EXPECT_LT(greenPixels(), 100);
}

// A copy of the demo junction pack without one image (it becomes an item
// of raw bytes), in a folder of its own.
std::string PackWithout(int32_t aGroup, int32_t aItem, const std::string& aFolder) {
    std::filesystem::create_directories(aFolder);
    Tbuf<512> path;
    path.CopyZ(test::DemoDataFile("data_lim.chk").c_str());
    CResourceHandler* source = nullptr;
    EXPECT_EQ(Trap([&] { source = CResourceHandler::NewL(path, 0, Tptr(""), nullptr); }), 0);
    if (!source) return aFolder;
    packwriter::TPackBuilder pack;
    for (int32_t g = 0; g < source->GroupCount(); ++g) {
        pack.AddGroup();
        const int32_t items = source->ItemCount(g);
        for (int32_t i = 0; i < items; ++i) {
            const uint8_t* item = source->GetItem(g, i);
            // An item reaches to the next one (its padding included).
            const int32_t span = source->ItemSpan(g, i) - (i + 1 < items ? source->ItemSpan(g, i + 1) : 0);
            if (g == aGroup && i == aItem) {
                pack.AddRaw(std::vector<uint8_t>{1, 2, 3});
                continue;
            }
            pack.AddItemBytes(std::vector<uint8_t>(item, item + span));
        }
    }
    delete source;
    pack.WriteFile(aFolder + "/data_lim.chk");
    return aFolder + "/";
}

TEST(JunctionView, ErrorStatesOfMissingImages) {
    struct TCase {
        int32_t iGroup, iItem, iError;
        const char* iWhat;
    } cases[] = {
        {1, 0, CComplexJunctionRenderer::EErrorSky, "the day sky"},
        {2, 3, CComplexJunctionRenderer::EErrorLandscape, "a horizon quarter"},
        {7, 2, CComplexJunctionRenderer::EErrorRoad, "a road quarter"},
        {8, 12 + 0, CComplexJunctionRenderer::EErrorDivider, "the divider of the first gap"},
        {8, 2 * 15, CComplexJunctionRenderer::EErrorArrow, "the arrow onto the exit"},
        {4, 0, CComplexJunctionRenderer::EErrorSignpost, "the board's pin"},
        {4, 1, CComplexJunctionRenderer::EErrorSignpost, "the board"},
    };
    const std::string base = std::string(NAV_SCREEN_PICTURES) + "/junction-packs/";
    for (const TCase& c : cases) {
        TLaneTestHost host;
        TExitDrive drive;
        drive.Attach(host);
        host.iPackFolder = PackWithout(c.iGroup, c.iItem, base + std::to_string(c.iGroup) + "-" + std::to_string(c.iItem));
        TView view(host);
        ASSERT_TRUE(view.iRenderer.IsPackOpen()) << c.iWhat;
        view.Draw(0, ExitLanes());
        EXPECT_EQ(view.iRenderer.ErrorState(), c.iError) << c.iWhat;
    }
    // Without the pack: error 1; and a view the pack lacks: error 4.
    TLaneTestHost host;
    host.iPackFolder = "/nonexistent/";
    TView none(host);
    none.Draw(0, ExitLanes());
    EXPECT_EQ(none.iRenderer.ErrorState(), CComplexJunctionRenderer::EErrorNoView);
    TLaneTestHost other;
    TView absent(other);
    absent.Draw(3, ExitLanes());
    EXPECT_EQ(absent.iRenderer.ErrorState(), CComplexJunctionRenderer::EErrorRoad);
    absent.iRenderer.ClearView();
    EXPECT_EQ(absent.iRenderer.ErrorState(), CComplexJunctionRenderer::EErrorNone);
    EXPECT_FALSE(absent.iRenderer.Picture());
}

TEST(Signpost, TheColourTable) {
    const CPalette palette;
    const int32_t green = palette.NearestColour(34, 144, 41), blue = palette.NearestColour(33, 100, 176);
    const int32_t red = palette.NearestColour(255, 0, 0);
    CSignpost signpost;
    signpost.ParseColourTable(
        "\"COUNTRY_NAME\";\"CODE\";\"BOARD\"\n"
        "; a comment\n"
        "// another\n"
        "\t \"United Kingdom\";\"GBR\";\"GREEN\";\"WHITE\";\"BLACK\";\"YELLOW\";\"BLACK\";\"WHITE\";\"GREEN\";"
        "\"WHITE\";\"WHITE\";\"1\";\"0\"\r\n"
        "\"Two letters\";\"DE\";\"BLUE\"\n"
        "\"Reds\";\"RRR\";\"255,0,0\";\"255,0\";\"GREEN \";\"\";\"grey\";\"orange\"\n"
        "xy\n"
        "\"Late\";\"LTE\";\"blue\";\"0\";\"a\";\"b\";\"c\";\"d\";\"e\";\"f\";\"g\";\"Yes\";\"BLACK\"\n");
    ASSERT_EQ(signpost.Table().size(), 3u) << "the header, comments, short lines and a two-letter code are skipped";
    EXPECT_EQ(signpost.SetCountry("gbr"), 1) << "codes compare without case";
    EXPECT_EQ(signpost.Colour(ESignBoard), green);
    EXPECT_EQ(signpost.Colour(ESignOutline), 0);
    EXPECT_EQ(signpost.Colour(ESignNationalText), 215) << "the third colour field is slot 4";
    EXPECT_EQ(signpost.Colour(ESignNationalBody), 120);
    EXPECT_EQ(signpost.Colour(ESignEuropeanBody), green);
    EXPECT_EQ(signpost.UpperCase(), 1);
    EXPECT_EQ(signpost.SetCountry("GBR"), 1) << "the current one";
    EXPECT_EQ(signpost.SetCountry("RRR"), 1);
    EXPECT_EQ(signpost.Colour(ESignBoard), red);
    EXPECT_EQ(signpost.Colour(ESignOutline), CSignpost::KDefaultColours[ESignOutline]) << "two numbers: the default";
    EXPECT_EQ(signpost.Colour(ESignNationalText), CSignpost::KDefaultColours[ESignNationalText])
        << "a trailing blank: the default";
    EXPECT_EQ(signpost.Colour(ESignNationalBody), CSignpost::KDefaultColours[ESignNationalBody]) << "empty";
    EXPECT_EQ(signpost.Colour(ESignNationalFrame), 220);
    EXPECT_EQ(signpost.Colour(ESignEuropeanText), 122);
    EXPECT_EQ(signpost.UpperCase(), 0);
    EXPECT_EQ(signpost.SetCountry("LTE"), 1);
    EXPECT_EQ(signpost.Colour(ESignBoard), blue);
    EXPECT_EQ(signpost.UpperCase(), 1) << "\"Yes\" starts with Y";
    EXPECT_EQ(signpost.Colour(ESignPins), 215);
    EXPECT_EQ(signpost.SetCountry("XXX"), 0) << "no row: the defaults";
    for (int32_t slot = 0; slot < ESignSlotCount; ++slot) EXPECT_EQ(signpost.Colour(slot), CSignpost::KDefaultColours[slot]);
    EXPECT_STREQ(signpost.Country(), "XXX");

    // A missing file leaves the table empty and the defaults.
    CSignpost none;
    EXPECT_EQ(none.LoadColourTable(Tbuf<64>("/nonexistent/signpost_li.txt")), -1);
    EXPECT_TRUE(none.Table().empty());
}

} // namespace
