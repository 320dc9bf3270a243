// What the renderer draws over and under the demo map besides roads and the
// route: raster images from ".sat" descriptions (coarsest first, finest on
// top; one covering the view replaces the area fills), the client's vector
// overlay with its pens, and the avoid list's roads and areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/images/ImageFiles.h"
#include "render/renderer/BorderLines.h"
#include "render/renderer/LocationHighlight.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/MapVectorOverlay.h"
#include "render/renderer/RouteSources.h"
#include "routing/Avoid.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "tests/render/renderer/RendererTestSupport.h"
#include "tools/maprender/NodeChainRoute.h"

namespace {

const TPoint KCentre(742400, 4373700);

using rendertest::TFolderAdder;

class MonacoOverlays : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(iSession.Open(NAV_DEMO_MAP_DIR, iError)) << iError; }
    void View(int32_t aScale = 16) {
        TMapViewRequest request;
        request.iCentre = KCentre;
        request.iScale = aScale;
        request.iWidth = 480;
        request.iHeight = 272;
        ASSERT_TRUE(iSession.SetView(request));
    }
    uint16_t At(int32_t aX, int32_t aY) const { return iSession.Pixels()[aY * iSession.Width() + aX]; }
    int32_t Count(uint16_t aColour) const {
        int32_t n = 0;
        for (int32_t i = 0; i < iSession.Width() * iSession.Height(); ++i) n += iSession.Pixels()[i] == aColour;
        return n;
    }
    // A solid image and its description (degrees west, north, east, south).
    void Image(test::TTempFolder& aFolder, const std::string& aName, uint16_t aColour, const char* aWest,
               const char* aNorth, const char* aEast, const char* aSouth, int32_t aHeight) {
        std::vector<uint16_t> pixels(size_t(64 * aHeight), aColour);
        ASSERT_EQ(SaveBmpFile(Tbuf<512>(aFolder.Sys(aName + ".bmp").c_str()), pixels.data(), 64, aHeight, 16), 0);
        test::WriteBytes(aFolder.Os(aName + ".sat"), std::string("-\n") + aWest + "\n" + aNorth + "\n" + aEast + "\n" +
                                                         aSouth + "\n0\n0\n64\n" + std::to_string(aHeight) + "\n");
    }

    CMapRenderSession iSession;
    std::string iError;
};

// Three nested images, none covering the view: the coarsest is drawn first
// and the finest ends on top; the area fills are still drawn.
TEST_F(MonacoOverlays, RasterImagesCoarsestFirst) {
    test::TTempFolder folder;
    const uint16_t red = 0xF800, green = 0x07E0, blue = 0x001F;
    // Latitude spans of 0.004, 0.002 and 0.001 degree: resolutions about
    // 1000, 200 and 50.
    Image(folder, "coarse", red, "7.420", "43.739", "7.428", "43.735", 44);
    Image(folder, "middle", green, "7.422", "43.738", "7.426", "43.736", 111);
    Image(folder, "fine", blue, "7.423", "43.7375", "7.425", "43.7365", 222);
    TFolderAdder adder(folder.Os());
    CMapRenderer::TMapOverlaySources sources;
    sources.iRasterFolders = &adder;
    iSession.Renderer().SetMapOverlays(sources);
    View();
    iSession.Options().iShowRasterImages = 1;
    iSession.Options().iFirstDetail = -1;  // no roads over the images
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    EXPECT_EQ(iSession.Renderer().OverlayCounts().iRasterImages, 3);
    EXPECT_EQ(iSession.Renderer().RasterOverlayCovers(), 0);
    // The view's centre lies in all three; a longitude unit is about 0.18
    // pixels here, so 25 pixels left lies in the middle one, 55 left in the
    // coarse one alone and 88 left in none.
    EXPECT_EQ(At(240, 136), blue);
    EXPECT_EQ(At(240 - 25, 136), green);
    EXPECT_EQ(At(240 - 55, 136), red);
    EXPECT_NE(At(240 - 88, 136), red);

    // Without the option, or with traffic shown, no image is drawn.
    View();
    iSession.Options().iShowRasterImages = 0;
    iSession.Options().iFirstDetail = -1;
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    EXPECT_EQ(iSession.Renderer().OverlayCounts().iRasterImages, 0);
    EXPECT_EQ(Count(blue), 0);
}

// An image covering the whole view is the only one drawn, and the area
// fills are left out.
TEST_F(MonacoOverlays, CoveringImageReplacesTheAreas) {
    test::TTempFolder folder;
    const uint16_t grey = 0x8410;
    Image(folder, "all", grey, "7.3", "43.8", "7.5", "43.7", 100);
    Image(folder, "coarser", 0xF800, "7.0", "44.0", "8.0", "43.0", 20);
    TFolderAdder adder(folder.Os());
    CMapRenderer::TMapOverlaySources sources;
    sources.iRasterFolders = &adder;
    iSession.Renderer().SetMapOverlays(sources);
    View();
    iSession.Options().iShowRasterImages = 1;
    iSession.Options().iFirstDetail = -1;
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    EXPECT_EQ(iSession.Renderer().RasterOverlayCovers(), 1);
    EXPECT_EQ(iSession.Renderer().OverlayCounts().iRasterImages, 1);
    EXPECT_EQ(Count(grey), iSession.Width() * iSession.Height());
}

// A vector-overlay line with style word 0x23 is drawn 9 pixels wide in the
// nearest colour; a polyline outside the view draws nothing.
TEST_F(MonacoOverlays, VectorOverlayPens) {
    std::vector<uint32_t> words;
    auto line = [&](uint32_t aKey, TRect aBox, uint32_t aStyle, uint32_t aColour) {
        const uint32_t values[] = {1u | (8u << 8), aKey, uint32_t(aBox.left), uint32_t(aBox.top), uint32_t(aBox.right),
                                   uint32_t(aBox.bottom), aStyle, aColour};
        words.insert(words.end(), std::begin(values), std::end(values));
    };
    // A horizontal line through the centre, plain and 9 pixels wide.
    line(1, TRect(KCentre.x - 300, KCentre.y, KCentre.x + 300, KCentre.y), 0x03, 0x0000FF);
    // Far away: not drawn.
    line(2, TRect(0, 0, 100, 100), 0x23, 0x0000FF);
    CPalette palette;
    CMapVectorOverlay overlay(&palette);
    ASSERT_EQ(overlay.Load(reinterpret_cast<const uint8_t*>(words.data()), int32_t(words.size() * 4)), 0);
    CMapRenderer::TMapOverlaySources sources;
    sources.iVectorOverlay = &overlay;
    iSession.Renderer().SetMapOverlays(sources);
    View();
    iSession.Options().iFirstDetail = -1;
    iSession.Options().iShowAreas = 0;
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    EXPECT_EQ(iSession.Renderer().OverlayCounts().iVectorLines, 1);
    const uint16_t blue = palette.Colour565(palette.NearestColourRgb(0x0000FF));
    int32_t column = 0;
    for (int32_t y = 0; y < iSession.Height(); ++y) column += At(240, y) == blue;
    EXPECT_NEAR(column, 9, 1);
    EXPECT_EQ(CMapVectorOverlay::PenStyle(0x23), 2);
    EXPECT_EQ(CMapVectorOverlay::PenWidth(0x23), 9);
}

// The avoid list: a road entry is drawn along its roads (each stored in both
// directions) unless its kind is 1; an area big on screen is shaded, one of 10 x 10 pixels is a cross.
TEST_F(MonacoOverlays, AvoidedRoadsAndAreas) {
    CDataShapeReader shapes(iSession.Map());
    CNodeChainRoute route(iSession.Map(), shapes);
    ASSERT_TRUE(route.PlanBetween(TPoint(741800, 4373300), TPoint(742900, 4374200)));
    const std::vector<int32_t>& chain = route.Chain();
    auto road = [&](size_t aIndex) {
        const int32_t index = iSession.Map().FindLineIndexAtNode(chain[aIndex], chain[aIndex + 1]);
        return TRoadID(uint32_t(chain[aIndex]) | (uint32_t(index) << 28));
    };
    CAvoid avoid;
    ASSERT_EQ(avoid.Init(&iSession.Map()), 0);
    const TRoadID drawn[] = {road(3), road(4)};
    const TRoadID kindOne[] = {road(8)};
    avoid.AddRoads(drawn, 2, 0, 0);
    avoid.AddRoads(kindOne, 1, 0, 1);
    avoid.AddRectangle(TRect(KCentre.x - 200, KCentre.y - 100, KCentre.x + 200, KCentre.y + 100));
    avoid.AddRectangle(TRect(KCentre.x + 400, KCentre.y, KCentre.x + 440, KCentre.y + 40));  // 10 x 10 pixels
    CMapRenderer::TMapOverlaySources sources;
    sources.iAvoid = &avoid;
    iSession.Renderer().SetMapOverlays(sources);
    CMapRenderer::TRouteSources routeSources;
    routeSources.iShapes = &shapes;
    iSession.Renderer().SetRouteSources(routeSources);
    struct TCase {
        int32_t iMask, iRoads, iAreas, iCrosses;
    };
    for (const TCase& c : {TCase{3, 4, 1, 1}, TCase{1, 4, 0, 0}, TCase{2, 0, 1, 1}, TCase{0, 0, 0, 0}}) {
        SCOPED_TRACE(c.iMask);
        View();
        iSession.Options().iAvoidDisplayMask = c.iMask;
        ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        const CMapRenderer::TOverlayCounts& counts = iSession.Renderer().OverlayCounts();
        EXPECT_EQ(counts.iAvoidedRoads, c.iRoads);
        EXPECT_EQ(counts.iAvoidedAreas, c.iAreas);
        EXPECT_EQ(counts.iAvoidedCrosses, c.iCrosses);
    }
}

}  // namespace

namespace {

// A location on the route's longest line, its road list and the sign's facts.
class MonacoLocation : public MonacoOverlays {
protected:
    void SetUp() override {
        MonacoOverlays::SetUp();
        iShapes = new CDataShapeReader(iSession.Map());
        iRoute = new CNodeChainRoute(iSession.Map(), *iShapes);
        ASSERT_TRUE(iRoute->PlanBetween(TPoint(741800, 4373300), TPoint(742900, 4374200)));
        CMapRenderer::TMapOverlaySources sources;
        sources.iSpeedSign = &iFacts;
        iSession.Renderer().SetMapOverlays(sources);
        CMapRenderer::TRouteSources routeSources;
        routeSources.iShapes = iShapes;
        iSession.Renderer().SetRouteSources(routeSources);
        // The location lies on the route's longest line.
        for (size_t i = 1; i + 2 < iRoute->Chain().size(); ++i) {
            if (MapDistance(NodePoint(i), NodePoint(i + 1)) > MapDistance(NodePoint(iAt), NodePoint(iAt + 1))) iAt = i;
        }
    }
    void TearDown() override {
        delete iRoute;
        delete iShapes;
    }
    TPoint NodePoint(size_t aIndex) {
        TPoint p;
        iShapes->NodePosition(iRoute->Chain()[aIndex], p);
        return p;
    }
    TRoadID Road(size_t aIndex) {
        const std::vector<int32_t>& chain = iRoute->Chain();
        const int32_t index = iSession.Map().FindLineIndexAtNode(chain[aIndex], chain[aIndex + 1]);
        return TRoadID(uint32_t(chain[aIndex]) | (uint32_t(index) << 28));
    }
    // The map's line from chain node aIndex to the next.
    TLineRec Line(size_t aIndex) {
        TNodeRec node;
        TLineRec line;
        EXPECT_NE(iSession.Map().ReadNode(iRoute->Chain()[aIndex], &node), nullptr);
        EXPECT_GE(iSession.Map().ReadLineToNode(&line, node, iRoute->Chain()[aIndex + 1], ELineReadPlain), 0);
        return line;
    }
    // The view centred on the location's node, the location on its line.
    void Locate(int32_t aFlags, TPoint aEntered, int32_t aScale = 8) {
        TMapViewRequest request;
        request.iCentre = NodePoint(iAt);
        request.iScale = aScale;
        request.iWidth = 480;
        request.iHeight = 272;
        ASSERT_TRUE(iSession.SetView(request));
        TLocation& location = iSession.Options().iLocation;
        location.iKind = 3;
        location.iPoint = NodePoint(iAt);
        location.iEntered = aEntered;
        location.iLine = Line(iAt);
        location.iBounds = TRect(location.iPoint.x - 50, location.iPoint.y - 50, location.iPoint.x + 50,
                                 location.iPoint.y + 50);
        iSession.Options().iHighlightFlags = aFlags;
    }
    int32_t Pixels(int32_t aPaletteIndex) const {
        CPalette palette;
        return Count(palette.Colour565(aPaletteIndex));
    }

    struct TFacts : MSpeedSignFacts {
        int32_t SpeedLimit(const TLineRec&) override { return iSpeed; }
        int32_t UsesMiles(const TPoint&) override { return iMiles; }
        int32_t RectangularSigns(const TPoint&) override { return iRectangular; }
        int32_t LeftHandTraffic(const TPoint&) override { return 0; }
        int32_t iSpeed = 50, iMiles = 0, iRectangular = 0;
    } iFacts;
    CDataShapeReader* iShapes = nullptr;
    CNodeChainRoute* iRoute = nullptr;
    size_t iAt = 1;
};

// The location's own road in the location-street colour; a road list with
// drawing types draws each type in its colours.
TEST_F(MonacoLocation, HighlightedStreetAndTypedRoads) {
    Locate(0, NodePoint(iAt));
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    const std::vector<uint16_t> plain = rendertest::Picture(iSession);
    auto plainPixels = [&](int32_t aIndex) {
        CPalette palette;
        return int32_t(std::count(plain.begin(), plain.end(), palette.Colour565(aIndex)));
    };
    // The whole street, or with 0x10 the location's own road alone.
    Locate(0x11, NodePoint(iAt));
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    EXPECT_EQ(iSession.Renderer().OverlayCounts().iHighlightedRoads, 1);
    const int32_t ownRoad = Pixels(iSession.Renderer().Scheme().iLineColours[6]);
    EXPECT_GT(ownRoad, plainPixels(iSession.Renderer().Scheme().iLineColours[6]) + 50);
    Locate(0x1, NodePoint(iAt));
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    CRoadNodes street;
    TLineRec line = Line(iAt);
    ASSERT_GE(iSession.Map().CollectStreet(line, nullptr, &street, nullptr, 0), 0);
    EXPECT_GT(street.Count(), 1);
    EXPECT_GT(iSession.Renderer().OverlayCounts().iHighlightedRoads, 1);
    EXPECT_LE(iSession.Renderer().OverlayCounts().iHighlightedRoads, street.Count());
    EXPECT_GT(Pixels(iSession.Renderer().Scheme().iLineColours[5]), plainPixels(iSession.Renderer().Scheme().iLineColours[5]) + 50);

    CPalette palette;
    const TMapColourScheme& scheme = iSession.Renderer().Scheme();
    struct TCase {
        int32_t iType, iColour;
    };
    const TCase cases[] = {
        {'x', scheme.iLineColours[5]},         {'z', scheme.iLineColours[6]},
        {'{', palette.NearestColour(16, 116, 248)}, {'|', palette.NearestColour(16, 116, 248)},
        {'}', scheme.iNamed[EColourRed]},      {-7, scheme.iNamed[EColourDarkRed]},
        {-8, scheme.iNamed[EColourOlive]},     {-6, scheme.iNamed[EColourDarkGrey]},
        {-4, scheme.iNamed[EColourNavy]},  // flags 2 on the group's last road
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iType);
        Locate(0x101, NodePoint(iAt));
        const int32_t before = plainPixels(c.iColour);
        CRoadNodes& roads = iSession.Options().iRoadList;
        roads.Reset();
        roads.Append(TRoadID(0xFFFFFFFFu));
        roads.Append(TRoadID(uint32_t(c.iType)));
        roads.Append(Road(iAt - 1));
        roads.Append(Road(iAt));
        ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        EXPECT_EQ(iSession.Renderer().OverlayCounts().iHighlightedRoads, 2);
        EXPECT_GT(Pixels(c.iColour), before + 40);
    }
}

// The speed-limit sign instead of the highlight: round and red in most
// places, rectangular and white where signs are, a bar without a direction;
// the marker of a location with a house number.
TEST_F(MonacoLocation, SpeedLimitSignAndMarker) {
    CPalette palette;
    const TMapColourScheme& scheme = iSession.Renderer().Scheme();
    const int32_t arrowBlue = palette.NearestColour(51, 102, 204);
    Locate(0, NodePoint(iAt));
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    const std::vector<uint16_t> plain = rendertest::Picture(iSession);
    auto plainPixels = [&](int32_t aIndex) {
        return int32_t(std::count(plain.begin(), plain.end(), palette.Colour565(aIndex)));
    };
    struct TCase {
        int32_t iRectangular, iDirected;
        int32_t iColour, iMinimum;
    };
    const TCase cases[] = {
        {0, 1, scheme.iNamed[EColourRed], 400},  // a ring of 20 around 14 pixels
        {1, 1, scheme.iNamed[EColourWhite], 900},
        {0, 0, scheme.iNamed[EColourRed], 800},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iRectangular * 10 + c.iDirected);
        Locate(0x801, c.iDirected ? NodePoint(iAt + 1) : NodePoint(iAt));
        iFacts.iRectangular = c.iRectangular;
        const int32_t before = plainPixels(c.iColour);
        ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        EXPECT_EQ(iSession.Renderer().OverlayCounts().iSpeedSigns, 1);
        EXPECT_EQ(iSession.Renderer().OverlayCounts().iHighlightedRoads, 0);
        EXPECT_GT(Pixels(c.iColour), before + c.iMinimum);
        EXPECT_EQ(Pixels(arrowBlue) > plainPixels(arrowBlue) + 100, c.iDirected == 1);
    }
    // Without the facts (the device shows no signs) the street is highlighted.
    CMapRenderer::TMapOverlaySources sources;
    iSession.Renderer().SetMapOverlays(sources);
    Locate(0x801, NodePoint(iAt + 1));
    THouseNumber number;
    number.iText = Tptr("12");
    iSession.Options().iLocation.SetHouseNumber(number);
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    EXPECT_EQ(iSession.Renderer().OverlayCounts().iSpeedSigns, 0);
    EXPECT_GT(iSession.Renderer().OverlayCounts().iHighlightedRoads, 0);
    EXPECT_EQ(iSession.Renderer().OverlayCounts().iMarkers, 1);
}

// The title balloon above the location's point (at the bottom of the view
// with 0x2, none with 0x400), kept free in the label mask; the map-browse
// redraw of the texts alone, moved, and only for the same location.
TEST_F(MonacoLocation, TitleBalloonAndItsRedraw) {
    ASSERT_TRUE(iSession.UseFonts(NAV_DEMO_DATA_DIR, iError)) << iError;
    struct TCase {
        int32_t iFlags, iShown, iAtBottom;
    };
    const TCase cases[] = {{0x1, 1, 0}, {0x3, 1, 1}, {0x401, 0, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iFlags);
        Locate(c.iFlags, NodePoint(iAt));
        iSession.Options().iLocation.iTitle.Copy(Tptr("Port Hercule"));
        ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        const TRect box = iSession.Renderer().LocationTitleBox();
        ASSERT_EQ(box.right > box.left, c.iShown == 1);
        if (!c.iShown) continue;
        if (c.iAtBottom) {
            EXPECT_EQ(box.bottom, 272 - 3);
        } else {
            EXPECT_LT(box.bottom, 136);
            EXPECT_LT(box.left, 240);
            EXPECT_GT(box.right, 240);
        }
        const TPoint middle((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        EXPECT_EQ(iSession.Renderer().TestTextBox(middle, 2, 2, 0, true), 1);
    }
    Locate(0x1, NodePoint(iAt));
    iSession.Options().iLocation.iTitle.Copy(Tptr("Port Hercule"));
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    const TRect box = iSession.Renderer().LocationTitleBox();
    canvastest::TSurface surface(480, 272, 16, 0);
    TLocation other;
    other.iKind = 3;
    other.iPoint = NodePoint(iAt + 1);
    other.iTitle.Copy(Tptr("Port Hercule"));
    EXPECT_EQ(iSession.Renderer().RedrawLocationTexts(other, TPoint(10, 20), surface.Canvas()), 0);
    EXPECT_EQ(surface.ChangedOutside(TRect(0, 0, 0, 0), 0), 0);
    ASSERT_EQ(iSession.Renderer().RedrawLocationTexts(iSession.Options().iLocation, TPoint(10, 20), surface.Canvas()), 1);
    // The balloon and its pointer down to the moved point, nothing else.
    TRect moved = box;
    moved.Move(10, 20);
    moved.Include(TPoint(240 + 10, 136 + 20));
    moved.Grow(2, 2);
    EXPECT_EQ(surface.ChangedOutside(moved, 0), 0);
    EXPECT_GT(surface.ChangedOutside(TRect(0, 0, 0, 0), 0), 200);
}

TEST(LocationHouseNumbers, RangesJoinedIntoTheTwoSidesTexts) {
    auto range = [](int32_t aSide, const char* aFirst, const char* aLast) {
        THouseNumberRangeText r;
        r.iSide = aSide;
        r.iFirst.CopyZ(aFirst);
        r.iLast.CopyZ(aLast);
        return r;
    };
    const struct {
        const char* iWhat;
        std::vector<THouseNumberRangeText> iRanges;
        const char *iLeft, *iRight;
        uint32_t iLeftFlags, iRightFlags;
    } cases[] = {
        {"one range a side", {range(0, "1", "9"), range(1, "2", "10")}, "1|9", "2|10", 0x1000, 0x1000},
        {"two ranges joined", {range(1, "2", "10"), range(1, "12a", "20")}, "", "2|10|12a|20", 0, 0x3000},
        {"a range of one number", {range(0, "", "7")}, "7|7", "", 0x1000, 0},
        {"an empty range", {range(0, "", "")}, "", "", 0, 0},
    };
    for (const auto& c : cases) {
        Tbuf<128> left, right;
        uint32_t leftFlags = 1, rightFlags = 1;
        JoinHouseNumberTexts(c.iRanges.data(), int32_t(c.iRanges.size()), left, right, leftFlags, rightFlags);
        EXPECT_EQ(test::Bytes(left), c.iLeft) << c.iWhat;
        EXPECT_EQ(test::Bytes(right), c.iRight) << c.iWhat;
        EXPECT_EQ(leftFlags, c.iLeftFlags) << c.iWhat;
        EXPECT_EQ(rightFlags, c.iRightFlags) << c.iWhat;
    }
}

// The location's house numbers beside it (or at its line's ends), kept
// apart and reserved in the label mask; none with 0x4 or far out.
TEST_F(MonacoLocation, HouseNumberTextsBesideTheLocation) {
    ASSERT_TRUE(iSession.UseFonts(NAV_DEMO_DATA_DIR, iError)) << iError;
    struct TNumbers : MLocationHouseNumbers {
        int32_t LineRanges(const TLineRec&, THouseNumberRangeText* aOut, int32_t aMax) override {
            if (aMax < 2) return 0;
            aOut[0].iSide = 0;
            aOut[0].iFirst.CopyZ("1");
            aOut[0].iLast.CopyZ("19");
            aOut[1].iSide = 1;
            aOut[1].iFirst.CopyZ("2");
            aOut[1].iLast.CopyZ("24");
            return 2;
        }
        int32_t LaysNumbersAlongLines() override { return iAlong; }
        int32_t iAlong = 0;
    } numbers;
    CMapRenderer::TMapOverlaySources sources;
    sources.iHouseNumbers = &numbers;
    iSession.Renderer().SetMapOverlays(sources);
    const struct {
        const char* iWhat;
        int32_t iFlags, iScale, iAlong;
        bool iShown;
    } cases[] = {
        {"beside the location", 0x1, 8, 0, true},
        {"at the line's ends", 0x1, 8, 1, true},
        {"not without the street flag", 0x400, 8, 0, false},
        {"not with 0x4", 0x5, 8, 0, false},
        {"not farther out than 64", 0x1, 128, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iWhat);
        numbers.iAlong = c.iAlong;
        Locate(c.iFlags, NodePoint(iAt), c.iScale);
        ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        const CMapRenderer& renderer = iSession.Renderer();
        if (!c.iShown) {
            EXPECT_EQ(renderer.HouseNumberText(0).Length() + renderer.HouseNumberText(1).Length(), 0);
            continue;
        }
        EXPECT_EQ(test::Bytes(renderer.HouseNumberText(0)), "1|19");
        EXPECT_EQ(test::Bytes(renderer.HouseNumberText(1)), "2|24");
        const TRect left = renderer.HouseNumberBox(0), right = renderer.HouseNumberBox(1);
        EXPECT_FALSE(left.Intersects(right));
        const std::vector<uint16_t> picture = rendertest::Picture(iSession);
        for (const TRect& box : {left, right}) {
            EXPECT_GT(box.right - box.left, 8);
            // The numbers are written in the box: ink beside the line between
            // the two columns.
            int32_t inked = 0;
            for (int32_t x = std::max(box.left, 0); x < std::min(box.right, 480); ++x) {
                int32_t column = 0;
                for (int32_t y = std::max(box.top, 0); y < std::min(box.bottom, 272); ++y) {
                    const uint16_t p = picture[size_t(y * 480 + x)];
                    column += ((p >> 11) << 3) + (((p >> 5) & 63) << 2) + ((p & 31) << 3) < 384;
                }
                if (column < box.bottom - box.top) inked += column;
            }
            EXPECT_GT(inked, 10);
            const TPoint middle((box.left + box.right) / 2, (box.top + box.bottom) / 2);
            EXPECT_EQ(iSession.Renderer().TestTextBox(middle, 2, 2, 0, true), 1);
        }
        if (!c.iAlong) {
            // Both started on the location's point, the view's centre.
            EXPECT_LE(std::abs((left.left + right.right) / 2 - 240), 30);
        } else {
            // One at each end of the line.
            std::vector<TPoint> shape;
            ASSERT_TRUE(iShapes->LineShape(iRoute->Chain()[iAt], iRoute->Chain()[iAt + 1], shape));
            EXPECT_GT(std::abs((left.left + left.right) / 2 - (right.left + right.right) / 2) +
                          std::abs((left.top + left.bottom) / 2 - (right.top + right.bottom) / 2),
                      40);
        }
    }
}

// With 0x80 the title goes to the location's road where its direction was
// drawn, beside the road and inside the view.
TEST_F(MonacoLocation, TitlePlacedAtTheLocationsRoad) {
    ASSERT_TRUE(iSession.UseFonts(NAV_DEMO_DATA_DIR, iError)) << iError;
    Locate(0x81, NodePoint(iAt));
    iSession.Options().iLocation.iTitle.Copy(Tptr("Port Hercule"));
    CRoadNodes& roads = iSession.Options().iRoadList;
    roads.Reset();
    roads.Append(Road(iAt));
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    const TRect box = iSession.Renderer().LocationTitleBox();
    ASSERT_GT(box.right - box.left, 20);
    // The middle of the road, on the screen (the view is flat, centred on
    // the location at 8 x 1/64 world units a pixel... as the viewport says).
    std::vector<TPoint> shape;
    ASSERT_TRUE(iShapes->LineShape(iRoute->Chain()[iAt], iRoute->Chain()[iAt + 1], shape));
    const TPoint a = shape[(shape.size() - 1) / 2], b = shape[shape.size() / 2];
    TPoint road;
    iSession.Viewport().WorldToScreen(TPoint((a.x + b.x) / 2, (a.y + b.y) / 2), road);
    const int32_t half = iSession.Renderer().PenWidths().iBase * 3 / 4 + 1;
    const TRect square(road.x - half, road.y - half, road.x + half, road.y + half);
    EXPECT_FALSE(box.Intersects(square));
    EXPECT_LE(std::min(std::abs(box.top - square.bottom), std::abs(square.top - box.bottom)), 1);
    EXPECT_GE(box.left, 3);
    EXPECT_LE(box.right, 480 - 3);
    EXPECT_GE(box.top, 3);
    EXPECT_LE(box.bottom, 272 - 3);
    roads.Reset();
}

// With the fonts attached the sign carries its number, and the rectangular
// sign its words.
TEST_F(MonacoLocation, SignNumberInTheAttachedFonts) {
    const int32_t black = iSession.Renderer().Scheme().iNamed[EColourBlack];
    iFacts.iRectangular = 1;
    Locate(0x801, NodePoint(iAt + 1));
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    const int32_t bare = Pixels(black);
    ASSERT_TRUE(iSession.UseFonts(NAV_DEMO_DATA_DIR, iError)) << iError;
    std::vector<uint16_t> pictures[2];
    for (int32_t i = 0; i < 2; ++i) {
        iFacts.iSpeed = i == 0 ? 50 : 100;
        Locate(0x801, NodePoint(iAt + 1));
        ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        EXPECT_GT(Pixels(black), bare + 40);
        pictures[i] = rendertest::Picture(iSession);
    }
    EXPECT_NE(pictures[0], pictures[1]);
}

// The roundabout a map correction changed, highlighted: its selected sprite
// centred on it at close scales, nothing far out.
TEST_F(MonacoOverlays, HighlightedPatchedRoundabout) {
    canvastest::TSpriteBlock plain = canvastest::Solid16(12, 12, 0xF800);
    canvastest::TSpriteBlock selected = canvastest::Solid16(12, 12, 0x07E0);
    for (const int32_t scale : {2, 1024}) {
        View(scale);
        SCOPED_TRACE(iSession.Viewport().ScaleY());
        ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        const int32_t before = Count(0x07E0);
        TMapViewOptions& options = iSession.Options();
        options.iRoundaboutSprites[0] = options.iRoundaboutSprites[1] = plain.Get();
        options.iRoundaboutSprites[2] = options.iRoundaboutSprites[3] = selected.Get();
        options.iHighlightedRoundabout.iPosition = KCentre;
        ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        EXPECT_EQ(Count(0x07E0) - before, scale == 2 ? 144 : 0);
        if (scale == 2) EXPECT_EQ(At(240, 136), 0x07E0);
        options.iHighlightedRoundabout.iPosition.x = TMapViewOptions::KNoRoundabout;
        for (CSprite*& sprite : options.iRoundaboutSprites) sprite = nullptr;
    }
}

// The current street's name centred at the bottom of the view, with the
// distance after it.
TEST_F(MonacoLocation, StreetNameAtTheBottom) {
    ASSERT_TRUE(iSession.UseFonts(NAV_DEMO_DATA_DIR, iError)) << iError;
    TLineRec line = Line(iAt);
    ASSERT_GE(iSession.Map().GetLineNameId(line), 0);
    Locate(0, NodePoint(iAt));
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    const std::vector<uint16_t> plain = rendertest::Picture(iSession);
    int32_t widest = 0;
    for (int32_t distance : {0, 1250}) {
        SCOPED_TRACE(distance);
        Locate(0, NodePoint(iAt));
        iSession.Options().iShowLineName = 1;
        iSession.Options().iCurrentLine = line;
        iSession.Options().iDistance = distance;
        ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        const std::vector<uint16_t> named = rendertest::Picture(iSession);
        TRect changed(480, 272, -1, -1);
        int32_t count = 0;
        for (int32_t y = 0; y < 272; ++y)
            for (int32_t x = 0; x < 480; ++x)
                if (named[size_t(y * 480 + x)] != plain[size_t(y * 480 + x)]) {
                    changed = TRect(std::min(changed.left, x), std::min(changed.top, y), std::max(changed.right, x),
                                    std::max(changed.bottom, y));
                    ++count;
                }
        EXPECT_GT(count, 50);
        EXPECT_GT(changed.top, 272 - 48);
        EXPECT_LT(std::abs((changed.left + changed.right) / 2 - 240), 4);
        EXPECT_GT(changed.right - changed.left, widest);  // the distance makes it wider
        widest = changed.right - changed.left;
    }
}

}  // namespace

namespace {

// Border records and their point data as a map stores them.
class TBorderWriter : public MMapBorderSource {
public:
    // A record of aKind around world point aAt whose data is one polyline
    // from aAt by the steps (world units, multiples of 4).
    void Add(int32_t aKind, TPoint aAt, const std::vector<TPoint>& aSteps, bool aTruncated = false) {
        std::vector<uint8_t> data;
        auto put32 = [&](uint32_t aValue) {
            for (int32_t i = 0; i < 4; ++i) data.push_back(uint8_t(aValue >> (8 * i)));
        };
        put32(uint32_t(aAt.x) >> 2);
        put32(uint32_t(aAt.y) >> 2);
        for (const TPoint& step : aSteps) {
            for (int32_t d : {step.x >> 2, step.y >> 2}) {
                if (d >= -126 && d <= 127) {
                    data.push_back(uint8_t(d + 127));
                } else {
                    data.push_back(255);
                    data.push_back(uint8_t(d & 0xFF));
                    data.push_back(uint8_t((d >> 8) & 0xFF));
                }
            }
        }
        data.push_back(0);
        data.push_back(127);
        const uint32_t x = uint32_t((aAt.x - 2000 + 36000000) / 40), y = uint32_t((aAt.y / 2 - 1000 + 18000000) / 20);
        const uint32_t w = 200, h = 200;  // 8000 units
        const uint32_t word = uint32_t(aKind) << 12 | uint32_t(data.size());
        const uint8_t record[12] = {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(y), uint8_t(y >> 8),
                                    uint8_t(y >> 16), uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
                                    uint8_t(word), uint8_t(word >> 8)};
        iRecords.insert(iRecords.end(), std::begin(record), std::end(record));
        if (aTruncated) data.resize(data.size() - 3);
        iData.insert(iData.end(), data.begin(), data.end());
    }
    int32_t BorderRecords(int32_t aSet, int32_t aLevel, const uint8_t*& aRecords) override {
        aRecords = iRecords.data();
        return aSet == iSet && aLevel == 0 ? int32_t(iRecords.size() / 12) : 0;
    }
    int32_t ReadBorderData(int32_t, int32_t, int32_t aOffset, uint8_t* aDest, int32_t aCount) override {
        if (aOffset < 0 || size_t(aOffset) + size_t(aCount) > iData.size()) return -9000;
        std::copy(iData.begin() + aOffset, iData.begin() + aOffset + aCount, aDest);
        return 0;
    }
    int32_t DeclaresBorderFlag() override { return iBorderFlag; }
    std::vector<uint8_t> iRecords, iData;
    int32_t iBorderFlag = 0;
    int32_t iSet = 2;  // the set that holds the records
};

TEST(BorderLines, PenWidthsAndDecoding) {
    const int32_t widths[][2] = {{4, 8},   {8, 7},   {16, 6},   {24, 5},   {48, 4},    {96, 3},   {97, 2},
                                 {128, 2}, {129, 1}, {767, 1},  {768, 3},  {2047, 3},  {2048, 2}, {4096, 1}};
    for (const auto& w : widths) EXPECT_EQ(BorderPenWidth(w[0]), w[1]) << w[0];
    // Byte deltas, a 16-bit delta, then the end pair; a second polyline cut short.
    const uint8_t data[] = {10, 0, 0, 0, 20, 0, 0, 0, 127 + 3, 127 - 2, 255, 0x2C, 0x01, 127, 0, 127,
                            1, 0, 0, 0, 1, 0, 0, 0, 130};
    std::vector<std::vector<TPoint>> lines;
    auto collect = [](void* aContext, const TPoint* aPoints, int32_t aCount) {
        static_cast<std::vector<std::vector<TPoint>>*>(aContext)->emplace_back(aPoints, aPoints + aCount);
    };
    EXPECT_TRUE(DecodeBorderPolylines(data, 16, 2, collect, &lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (std::vector<TPoint>{TPoint(40, 80), TPoint(52, 72), TPoint(1252, 72)}));
    lines.clear();
    EXPECT_FALSE(DecodeBorderPolylines(data, int32_t(sizeof(data)), 2, collect, &lines));
}

// Border lines over Monaco: kinds above the limit (3, or 2 on maps with the
// border flag at close and far scales) are passed over, and so are records
// away from the view; a record whose data cannot be read ends the set.
TEST_F(MonacoOverlays, BorderLinesByKindAndScale) {
    TBorderWriter borders;
    borders.Add(1, TPoint(742000, 4373500), {TPoint(800, 400)});
    borders.Add(5, TPoint(742000, 4373700), {TPoint(400, -200), TPoint(400, 0)});
    borders.Add(2, TPoint(700000, 4300000), {TPoint(400, 0)});
    borders.Add(3, TPoint(742100, 4373600), {TPoint(0, 400)});
    borders.Add(1, TPoint(742200, 4373600), {TPoint(0, 400)}, true);
    CMapRenderer::TMapOverlaySources sources;
    sources.iBorders = &borders;
    iSession.Renderer().SetMapOverlays(sources);
    struct TCase {
        int32_t iScale, iFlag, iDrawn;
    };
    for (const TCase& c : {TCase{16, 0, 2}, TCase{16, 1, 1}, TCase{100, 1, 2}}) {
        SCOPED_TRACE(c.iScale * 10 + c.iFlag);
        borders.iBorderFlag = c.iFlag;
        View(c.iScale);
        iSession.Options().iShowBorders = 1;
        ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        EXPECT_EQ(iSession.Renderer().OverlayCounts().iBorderRecords, c.iDrawn);
    }
    // The lines are on the picture.
    const std::vector<uint16_t> with = rendertest::Picture(iSession);
    View(100);
    iSession.Options().iShowBorders = 0;
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    EXPECT_NE(rendertest::Picture(iSession), with);
}

// Under the Chinese-law rules a map with several area layers draws its
// borders (set 0) once more, over the roads.
TEST_F(MonacoOverlays, ChineseLawBordersStandOverTheRoads) {
    TBorderWriter borders;
    borders.iSet = 0;
    borders.Add(1, TPoint(742000, 4373500), {TPoint(800, 400)});
    rendertest::TForwardingSource layered(iSession.MapSource());
    layered.iAreaLayers = 2;
    ASSERT_TRUE(iSession.UseSource(&layered, iError)) << iError;
    CMapRenderer::TMapOverlaySources sources;
    sources.iBorders = &borders;
    iSession.Renderer().SetMapOverlays(sources);
    for (int32_t law : {0, 1}) {
        SCOPED_TRACE(law);
        View(16);
        iSession.Options().iShowBorders = 1;
        iSession.Options().iChineseLawRules = law;
        ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        EXPECT_EQ(iSession.Renderer().OverlayCounts().iBorderRecords, law ? 2 : 1);
    }
}

}  // namespace
