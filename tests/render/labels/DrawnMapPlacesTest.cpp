// Places named in two languages, the map's city list, house numbers laid
// along their lines, the label rules of maps in China, Taiwan and South-East
// Asia, and the names along the vehicle's way ahead, on drawn maps (and the
// way ahead on the demo map too).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DataCore/Database/records/CityTable.h"
#include "DataCore/Database/Data.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/MapSourceViews.h"
#include "render/renderer/RouteSources.h"
#include "tools/maprender/NodeChainRoute.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/graphics/raster/RasterTestSupport.h"
#include "tests/render/renderer/RendererTestSupport.h"

namespace {

// A street of three parts with side streets, a street far off it, a
// neighbourhood and a town named in two languages, a village in one, and
// houses on the first part of the street (50 m a grid step).
const char* const KGrid = R"(
        p
        |
a-------b-------c-------d
   h    |       |
        q       r

    x       y       z

  f-------g
)";
const char* const KWays =
    "ab residential name=West Road\n"
    "bc residential name=Middle Road\n"
    "cd residential name=East Road\n"
    "pb residential name=North Lane\n"
    "bq residential name=South Lane\n"
    "cr residential name=River Lane\n"
    "fg residential name=Far Street\n"
    "x place=neighbourhood name=Old Quarter name:fr=Vieux Quartier\n"
    "y place=town name=Northtown name:fr=Villenord\n"
    "z place=village name=Southby\n"
    "h housenumber=2;4 street=West Road\n";

mapwriter::TFixtureOptions Options(int32_t aOriginX = 741000, int32_t aOriginY = 4374000, bool aAlong = false) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 50;
    options.iOriginX = aOriginX;
    options.iOriginY = aOriginY;
    options.iBuild.iHouseNumbersAlongLines = aAlong;
    return options;
}

// A 480 x 272 view with labels.
bool LabelledView(CMapRenderSession& aSession, int32_t aScale, TPoint aCentre, int32_t aDriving = 0) {
    TMapViewRequest request;
    request.iCentre = aCentre;
    request.iScale = aScale;
    request.iWidth = 480;
    request.iHeight = 272;
    request.iLabels = 1;
    request.iDrivingView = aDriving;
    return aSession.SetView(request);
}

// A compiled drawing and a render session on it with the demo data's fonts.
struct TDrawnSession {
    explicit TDrawnSession(const mapwriter::TFixtureOptions& aOptions = Options(), const char* aWays = KWays,
                           const char* aGrid = KGrid)
        : iMap(aGrid, aWays, aOptions) {
        if (!iMap.IsOpen()) {
            iError = iMap.Error();
            return;
        }
        iReady = iSession.Open(iMap.OsPath() + "/", iError) && iSession.UseFonts(NAV_DEMO_DATA_DIR, iError);
    }
    TPoint World(char aLetter) const {
        const auto& xy = iMap.Map().iPoints.at(aLetter);
        return TPoint(xy.first, xy.second);
    }
    bool View(int32_t aScale, TPoint aCentre, int32_t aDriving = 0) {
        return LabelledView(iSession, aScale, aCentre, aDriving);
    }
    std::vector<uint16_t> Render() {
        EXPECT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        return rendertest::Picture(iSession);
    }
    TPoint Screen(char aLetter) {
        TPoint p;
        iSession.Viewport().WorldToScreen(World(aLetter), p);
        return p;
    }
    int32_t NameOf(char aFrom, char aTo) {
        TLineRec line = iMap.Line(aFrom, aTo);
        return iMap.Data().GetLineNameId(line);
    }

    test::TFixtureMapData iMap;
    CMapRenderSession iSession;
    std::string iError;
    bool iReady = false;
};

// The first and last rows where two pictures differ inside a column band
// (-1 when they agree there).
std::pair<int32_t, int32_t> DifferingRows(const std::vector<uint16_t>& aA, const std::vector<uint16_t>& aB,
                                          int32_t aWidth, int32_t aLeft, int32_t aRight, int32_t aTop = 0,
                                          int32_t aBottom = 1 << 20) {
    int32_t first = -1, last = -1;
    for (size_t i = 0; i < aA.size(); ++i) {
        const int32_t x = int32_t(i) % aWidth, y = int32_t(i) / aWidth;
        if (x < aLeft || x > aRight || y < aTop || y > aBottom || aA[i] == aB[i]) continue;
        if (first < 0) first = y;
        last = y;
    }
    return {first, last};
}

// A neighbourhood named in two languages shows both names, the second on a
// line of its own; a town shows the one name in the display language.
TEST(DrawnMapPlaces, PlacesNamedInTwoLanguages) {
    TDrawnSession drawn;
    ASSERT_TRUE(drawn.iReady) << drawn.iError;
    MMapDrawSource& source = drawn.iSession.MapSource();
    const struct {
        char iPlace;
        int32_t iNames;
        const char* iFirst;
        const char* iSecond;
    } cases[] = {
        {'x', 2, "Old Quarter", "Vieux Quartier"},
        {'y', 2, "Northtown", "Villenord"},
        {'z', 1, "Southby", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iPlace);
        Tbuf<256> first, second;
        const int32_t id = source.NodeNameId(drawn.iMap.Node(c.iPlace));
        ASSERT_EQ(source.PlaceNames(id, first, second), c.iNames);
        EXPECT_EQ(test::Utf8(first), c.iFirst);
        EXPECT_EQ(test::Utf8(second), c.iSecond);
    }

    // The same views with every place named once: the neighbourhood's label
    // loses a line, the town's stays as it was.
    rendertest::TForwardingSource once(source);
    once.iOneName = true;
    for (const char place : {'x', 'y'}) {
        SCOPED_TRACE(place);
        std::vector<uint16_t> pictures[3];
        TPoint at;
        for (int32_t variant = 0; variant < 3; ++variant) {
            ASSERT_TRUE(drawn.iSession.UseSource(variant == 1 ? &once : &source, drawn.iError)) << drawn.iError;
            ASSERT_TRUE(drawn.View(4, drawn.World(place)));
            if (variant == 2) drawn.iSession.Options().iShowPoints = 0;
            pictures[variant] = drawn.Render();
            at = drawn.Screen(place);
        }
        const int32_t w = drawn.iSession.Width();
        const auto both = DifferingRows(pictures[0], pictures[2], w, at.x - 120, at.x + 120, 0, at.y + 2);
        const auto one = DifferingRows(pictures[1], pictures[2], w, at.x - 120, at.x + 120, 0, at.y + 2);
        ASSERT_GE(both.first, 0);
        ASSERT_GE(one.first, 0);
        if (place == 'y') {
            EXPECT_EQ(pictures[0], pictures[1]);
        } else {
            // The second line adds a line of the smaller font.
            EXPECT_GT(both.second - both.first, one.second - one.first + 6);
            EXPECT_GE(both.second, one.second - 2);
        }
    }

    // The demo map names two of its places in further languages.
    CMapRenderSession monaco;
    ASSERT_TRUE(monaco.Open(NAV_DEMO_MAP_DIR, drawn.iError)) << drawn.iError;
    CCityTable& cities = monaco.Map().CityTable();
    std::vector<std::string> named;
    for (int32_t c = 0; c < cities.CityCount(); ++c) {
        TNodeRec node;
        if (!monaco.Map().ReadNode(cities.ReadCityNode(c), &node)) continue;
        Tbuf<256> first, second;
        if (monaco.MapSource().PlaceNames(monaco.MapSource().NodeNameId(node), first, second) == 2)
            named.push_back(test::Utf8(first) + " / " + test::Utf8(second));
    }
    EXPECT_EQ(named.size(), 2u) << ::testing::PrintToString(named);
}

// The city list: the places of types 4 to 11 come from the map's list, the
// largest first; a map without one draws the same places from its nodes,
// and so does a list that stops below the smaller places.
TEST(DrawnMapPlaces, CityListDrawsThePlaces) {
    TDrawnSession drawn;
    ASSERT_TRUE(drawn.iReady) << drawn.iError;
    MMapDrawSource& source = drawn.iSession.MapSource();
    ASSERT_EQ(source.CityListCount(), 2);  // the neighbourhood stays a node symbol
    EXPECT_EQ(source.CityListHighestType(), 9);
    TNodeRec node;
    int32_t name = -1;
    ASSERT_EQ(source.CityListEntry(0, node, name), 1);
    EXPECT_EQ(node.iId, -1);
    EXPECT_EQ(node.iClass, 7);  // the town before the village
    EXPECT_EQ(node.iX, drawn.World('y').x);
    Tbuf<256> first, second;
    EXPECT_EQ(source.PlaceNames(name, first, second), 1);  // the list names the place once
    EXPECT_EQ(test::Utf8(first), "Northtown");

    struct TCountingSource : rendertest::TForwardingSource {
        using TForwardingSource::TForwardingSource;
        int32_t CityListHighestType() override { return iTop > 0 ? iTop : TForwardingSource::CityListHighestType(); }
        int32_t CityListEntry(int32_t aIndex, TNodeRec& aOut, int32_t& aName) override {
            ++iEntries;
            const int32_t read = TForwardingSource::CityListEntry(aIndex, aOut, aName);
            return read && (iTop == 0 || aOut.iClass <= iTop) ? 1 : 0;
        }
        int32_t iTop = 0, iEntries = 0;
    };
    const TPoint centre((drawn.World('y').x + drawn.World('z').x) / 2, drawn.World('y').y);
    std::vector<uint16_t> pictures[3];
    for (int32_t variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        TCountingSource view(source);
        view.iNoCityList = variant == 1;
        view.iTop = variant == 2 ? 7 : 0;  // the village then comes from the nodes
        ASSERT_TRUE(drawn.iSession.UseSource(&view, drawn.iError)) << drawn.iError;
        ASSERT_TRUE(drawn.View(8, centre));
        pictures[variant] = drawn.Render();
        EXPECT_EQ(view.iEntries > 0, variant != 1);
    }
    ASSERT_TRUE(drawn.iSession.UseSource(&source, drawn.iError)) << drawn.iError;
    ASSERT_TRUE(drawn.View(8, centre));
    drawn.iSession.Options().iShowPoints = 0;
    const std::vector<uint16_t> bare = drawn.Render();
    EXPECT_NE(pictures[0], bare);
    EXPECT_EQ(pictures[0], pictures[1]);
    EXPECT_EQ(pictures[0], pictures[2]);

    // The demo map has its list too, the largest places first.
    CMapRenderSession monaco;
    std::string error;
    ASSERT_TRUE(monaco.Open(NAV_DEMO_MAP_DIR, error)) << error;
    MMapDrawSource& demo = monaco.MapSource();
    ASSERT_GT(demo.CityListCount(), 0);
    const int32_t top = demo.CityListHighestType();
    EXPECT_GE(top, 4);
    EXPECT_LE(top, 11);
    int32_t previous = 4;
    for (int32_t i = 0; i < demo.CityListCount(); ++i) {
        ASSERT_EQ(demo.CityListEntry(i, node, name), 1);
        EXPECT_GE(node.iClass, previous);
        EXPECT_LE(node.iClass, top);
        EXPECT_GE(name, 0);
        previous = node.iClass;
    }
}

// House numbers on a map that lays them along their lines: each entry's side
// letter and the character after it are not shown; "L" entries form the left
// column, the rest the right, side by side 4 pixels apart. The picture of the
// drawn map with its places and the numbers of West Road is kept.
TEST(DrawnMapPlaces, HouseNumbersAlongTheirLines) {
    TDrawnSession drawn(Options(741000, 4374000, true));
    ASSERT_TRUE(drawn.iReady) << drawn.iError;
    EXPECT_EQ(drawn.iSession.MapSource().LaysHouseNumbersAlongLines(), 1);
    const TPoint centre(drawn.World('b').x, (drawn.World('a').y + drawn.World('x').y) / 2);
    ASSERT_TRUE(drawn.View(8, centre));
    drawn.Render();
    CMapRenderer& renderer = drawn.iSession.Renderer();
    const CSpriteFont& font = *drawn.iSession.Font(4);
    const int32_t black = KIndexBlack, white = KIndexWhite;
    const TPoint street((drawn.Screen('a').x + drawn.Screen('b').x) / 2, drawn.Screen('a').y);
    const auto width = [&](const char* aText) { return font.StringWidth(Tptr(aText)); };
    const struct {
        const char* iText;
        int32_t iWidth;
    } cases[] = {
        {"L 2|L 4|R 1|R 3", width("2") + 4 + width("4") + width("1") + 4 + width("3") + 6},
        {"R 1|L 12|R 3", width("12") + width("1") + 4 + width("3") + 6},
        {"L 2", width("2") + 10},  // one column empty
    };
    TRect box;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iText);
        ASSERT_EQ(renderer.DrawMapText(street, Tptr(c.iText), black, white, 4, 0x1000 | 0x200, &box), 1);
        EXPECT_EQ(box.right - box.left, c.iWidth);
    }
    ASSERT_EQ(renderer.DrawMapText(TPoint(street.x, street.y + 14), Tptr("L 2|L 4|R 1|R 3"), black, white, 4,
                                   0x1000 | 0xC, &box),
              1);
    canvastest::TSurface surface(drawn.iSession.Width(), drawn.iSession.Height(), 16);
    rendertest::CopyPicture(drawn.iSession, surface);
    EXPECT_TRUE(rastertest::MatchesGolden(surface, "render/drawn_places_house_numbers.png"));
}

// Text flags 0x100000 (the text laid out in lines at its "|" breaks) and
// 0x10000 (a call-out wrapped by the canvas where texts go in words), and
// the word form of the ellipsis on those maps.
TEST(DrawnMapPlaces, TextLinesCalloutsAndWordEllipsis) {
    TDrawnSession drawn;
    ASSERT_TRUE(drawn.iReady) << drawn.iError;
    rendertest::TForwardingSource words(drawn.iSession.MapSource());
    ASSERT_TRUE(drawn.View(4, drawn.World('b')));
    drawn.Render();
    CMapRenderer& renderer = drawn.iSession.Renderer();
    const CSpriteFont& font = *drawn.iSession.Font(5);
    const int32_t black = KIndexBlack, white = KIndexWhite;
    TRect line, lines;
    ASSERT_EQ(renderer.DrawMapText(TPoint(240, 136), Tptr("Upper|Lower"), black, white, 5, 0x200, &line), 1);
    ASSERT_EQ(renderer.DrawMapText(TPoint(240, 136), Tptr("Upper|Lower"), black, white, 5, 0x100000 | 0x200, &lines),
              1);
    EXPECT_EQ(line.bottom - line.top, font.Height() + 4);
    EXPECT_GE(lines.bottom - lines.top, 2 * font.Height() + 4);
    EXPECT_LE(lines.bottom - lines.top, 2 * font.Height() + 8);
    EXPECT_EQ(lines.right - lines.left, std::max(font.StringWidth(Tptr("Upper")), font.StringWidth(Tptr("Lower"))) + 4);
    // Drawn: ink on both lines.
    const std::vector<uint16_t> before = rendertest::Picture(drawn.iSession);
    ASSERT_EQ(renderer.DrawMapText(TPoint(240, 136), Tptr("Upper|Lower"), black, white, 5, 0x100000, nullptr), 1);
    const auto rows = DifferingRows(before, rendertest::Picture(drawn.iSession), 480, 0, 479);
    EXPECT_LE(rows.first, lines.top + font.Height() / 2);
    EXPECT_GE(rows.second, lines.bottom - font.Height() / 2 - 2);

    // A call-out on a map of words is laid out by its words (a "|" is no
    // break there), unless 0x10000 asks for the canvas's wrap.
    words.iWords = 1;
    ASSERT_TRUE(drawn.iSession.UseSource(&words, drawn.iError)) << drawn.iError;
    ASSERT_TRUE(drawn.View(4, drawn.World('b')));
    drawn.Render();
    CMapRenderer& wordRenderer = drawn.iSession.Renderer();
    TRect byWords, byCanvas;
    ASSERT_EQ(wordRenderer.DrawMapText(TPoint(240, 200), Tptr("Upper|Lower"), black, white, 4, 0x4000 | 0x200,
                                       &byWords),
              1);
    ASSERT_EQ(wordRenderer.DrawMapText(TPoint(240, 200), Tptr("Upper|Lower"), black, white, 4,
                                       0x4000 | 0x10000 | 0x200, &byCanvas),
              1);
    EXPECT_GT(byCanvas.bottom - byCanvas.top, byWords.bottom - byWords.top);
    EXPECT_GT(byWords.right - byWords.left, byCanvas.right - byCanvas.left);
    // A long one goes over several lines, and is drawn.
    const char* longText = "A long call-out text that certainly needs more than one line at this width";
    ASSERT_EQ(wordRenderer.DrawMapText(TPoint(240, 200), Tptr(longText), black, white, 4, 0x4000 | 0x200, &byWords), 1);
    EXPECT_LE(byWords.right - byWords.left, 480 * 3 / 4 + 4);
    EXPECT_GT(byWords.bottom - byWords.top, 2 * drawn.iSession.Font(4)->Height());
    EXPECT_EQ(wordRenderer.DrawMapText(TPoint(240, 200), Tptr(longText), black, white, 4, 0x4000, nullptr), 1);

    // The ellipsis keeps the last word whole behind "... ".
    Tbuf<256> out;
    const char* longName = "Boulevard de la Princesse Charlotte et de tous les princes de la Principaute A8";
    wordRenderer.FitTextWithEllipsis(out, Tptr(longName), 5);
    const std::string cut = out.PtrZ();
    ASSERT_GT(cut.size(), 6u);
    EXPECT_EQ(cut.substr(cut.size() - 6), "... A8");
    EXPECT_EQ(std::string(longName).compare(0, cut.size() - 6, cut, 0, cut.size() - 6), 0);
    EXPECT_LE(font.StringWidth(out), 480 - 8);
    wordRenderer.FitTextWithEllipsis(out, Tptr("Quai A8"), 5);
    EXPECT_STREQ(out.PtrZ(), "Quai A8");
}

// Maps of Taiwan write their labels two font sizes larger; maps there (or
// in South-East Asia) that carry house-number sides write a label on a road
// 3 degrees off the horizontal along the horizontal.
const char* const KSlantGrid = R"(
a-------------------------------------------b



s
   h

                                            t
)";

TEST(DrawnMapPlaces, RegionalLabelRules) {
    const TPoint taiwan(12150000, 2503000), bangkok(10050000, 1375000), europe(741000, 4374000);
    const struct {
        const char* iWhat;
        TPoint iOrigin;
        bool iHouses;
        int32_t iLarger, iSnaps;
    } cases[] = {
        {"Taiwan with house numbers", taiwan, true, 1, 1},
        {"Taiwan without", taiwan, false, 1, 0},
        {"South-East Asia", bangkok, true, 0, 1},
        {"Europe", europe, true, 0, 0},
    };
    int32_t inkHeight[2] = {0, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iWhat);
        std::string ways = "ab residential name=Harbour Road\nst residential name=Slant Street\n";
        if (c.iHouses) ways += "h housenumber=2 street=Slant Street\n";
        mapwriter::TFixtureOptions options = Options(c.iOrigin.x, c.iOrigin.y);
        if (c.iOrigin == taiwan) options.iCountry = "TWN";
        TDrawnSession drawn(options, ways.c_str(), KSlantGrid);
        ASSERT_TRUE(drawn.iReady) << drawn.iError;
        MMapDrawSource& source = drawn.iSession.MapSource();
        EXPECT_EQ(source.LargerLabelFont(), c.iLarger);
        EXPECT_EQ(source.SnapsLabels(), c.iSnaps);
        if (!c.iHouses || c.iSnaps != c.iLarger) continue;
        // Harbour Road's label: its ink is taller in the larger font.
        const TPoint centre((drawn.World('a').x + drawn.World('b').x) / 2, drawn.World('s').y);
        ASSERT_TRUE(drawn.View(8, centre));
        const std::vector<uint16_t> labelled = drawn.Render();
        const int32_t road = drawn.Screen('a').y;
        ASSERT_TRUE(drawn.View(8, centre));
        drawn.iSession.Options().iShowPoints = 0;
        const std::vector<uint16_t> bare = drawn.Render();
        const auto rows = DifferingRows(labelled, bare, 480, 0, 479, road - 40, road + 40);
        ASSERT_GE(rows.first, 0);
        inkHeight[c.iLarger] = rows.second - rows.first;
        if (!c.iSnaps) continue;
        // The same map without snapping writes Slant Street's label along
        // its slope: only that label changes.
        rendertest::TForwardingSource free(source);
        free.iSnaps = 0;
        ASSERT_TRUE(drawn.iSession.UseSource(&free, drawn.iError)) << drawn.iError;
        ASSERT_TRUE(drawn.View(8, centre));
        const std::vector<uint16_t> sloped = drawn.Render();
        EXPECT_NE(sloped, labelled);
        EXPECT_EQ(DifferingRows(sloped, labelled, 480, 0, 479, road - 40, road + 40).first, -1);
    }
    EXPECT_GT(inkHeight[1], inkHeight[0]);
}

// The device's feature for Chinese law: the names of the larger places skip
// the label-mask test at the closer classes, and a town's dot is drawn even
// where its name is only reserved.
TEST(DrawnMapPlaces, ChineseLawKeepsTheLargerPlaces) {
    TDrawnSession drawn;
    ASSERT_TRUE(drawn.iReady) << drawn.iError;
    const TNodeRec town = drawn.iMap.Node('y');
    for (const int32_t rules : {0, 1}) {
        SCOPED_TRACE(rules);
        ASSERT_TRUE(drawn.View(8, drawn.World('y')));
        drawn.iSession.Options().iShowPoints = 0;
        drawn.iSession.Options().iChineseLawRules = rules;
        drawn.iSession.Options().iMaxNodeClass = 7;
        drawn.Render();
        CMapRenderer& renderer = drawn.iSession.Renderer();
        // The town's place is taken: only the feature draws its name there.
        const TPoint at = drawn.Screen('y');
        renderer.DrawMapText(TPoint(at.x, at.y - 10), Tptr("WWWWWWWW"), KIndexBlack, KIndexWhite, 8, 0x400 | 0x200,
                             nullptr);
        EXPECT_EQ(renderer.DrawPlaceLabel(town, 0x800), rules);
        // Measured and reserved only: the dot is drawn under the feature.
        ASSERT_TRUE(drawn.View(8, drawn.World('y')));
        drawn.iSession.Options().iShowPoints = 0;
        drawn.iSession.Options().iChineseLawRules = rules;
        drawn.iSession.Options().iMaxNodeClass = 7;
        const std::vector<uint16_t> empty = drawn.Render();
        renderer.DrawPlaceLabel(town, 0x200);
        EXPECT_EQ(rendertest::Picture(drawn.iSession) != empty, rules == 1);
    }
}

// The names around the way ahead: from the vehicle's line straight on at
// every node, with the side streets there; a street off the way is left
// out, though an area scan (no vehicle) takes it.
class TFixedVehicle : public MMapVehicleSource {
public:
    int32_t HasValidFix() const override { return iFrom >= 0; }
    int32_t GetDisplayPosition(TPoint& aOut) const override {
        aOut = iPosition;
        return HasValidFix();
    }
    int32_t GetCurrentLine(int32_t& aFrom, int32_t& aTo) const override {
        aFrom = iFrom;
        aTo = iTo;
        return iFrom >= 0 ? 1 : 0;
    }
    int32_t iFrom = -1, iTo = -1;
    TPoint iPosition;
};

TEST(DrawnMapPlaces, NamesAlongTheWayAhead) {
    TDrawnSession drawn;
    ASSERT_TRUE(drawn.iReady) << drawn.iError;
    CDataShapeReader shapes(drawn.iSession.MapSource());
    TFixedVehicle vehicle;
    CMapRenderer::TRouteSources sources;
    sources.iShapes = &shapes;
    sources.iVehicle = &vehicle;
    drawn.iSession.Renderer().SetRouteSources(sources);
    const struct {
        const char* iLine;  // the vehicle's line, "" none
        const char* iIn;    // first letters of the lines whose names are collected
        const char* iOut;
    } cases[] = {
        {"ab", "ab bc cd pb bq cr", "fg"},
        {"ba", "ab bc pb bq", "cd cr fg"},
        {"", "ab cd fg", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iLine);
        const std::string line = c.iLine;
        vehicle.iFrom = line.empty() ? -1 : drawn.iMap.NodeId(line[0]);
        vehicle.iTo = line.empty() ? -1 : drawn.iMap.NodeId(line[1]);
        const TPoint centre((drawn.World('b').x + drawn.World('c').x) / 2, drawn.World('x').y);
        ASSERT_TRUE(drawn.View(16, centre, 1));
        drawn.Render();
        const CMapLabelTables& labels = drawn.iSession.Renderer().Labels();
        const auto check = [&](const std::string& aLines, bool aIn) {
            for (size_t i = 0; i + 1 < aLines.size(); i += 3) {
                const int32_t name = drawn.NameOf(aLines[i], aLines[i + 1]);
                ASSERT_GE(name, 0);
                EXPECT_EQ(labels.IsNearName(name), aIn) << aLines.substr(i, 2);
            }
        };
        check(c.iIn, true);
        check(c.iOut, false);
    }
}

// On the demo map: a vehicle on the first line of a route across Monaco
// collects that line's street and fewer names than the scan of the view.
TEST(DrawnMapPlaces, WayAheadOnTheDemoMap) {
    CMapRenderSession session;
    std::string error;
    ASSERT_TRUE(session.Open(NAV_DEMO_MAP_DIR, error)) << error;
    ASSERT_TRUE(session.UseFonts(NAV_DEMO_DATA_DIR, error)) << error;
    ASSERT_TRUE(session.PlanRoute(TPoint(741800, 4373300), TPoint(742900, 4374200), error)) << error;
    CNodeChainRoute& route = *session.Route();
    int32_t first = -1;
    TLineRec lines[16];
    // The route's first line that carries a street name.
    for (int32_t i = 0; i + 1 < route.NodeCount() && first < 0; ++i) {
        const int32_t n = session.MapSource().LinesAtNode(route.Node(i).iMapNode, lines, 16);
        for (int32_t k = 0; k < n; ++k) {
            int32_t street = -1, number = -1;
            session.MapSource().LineLabelIds(lines[k], street, number);
            if (lines[k].iTo == route.Node(i + 1).iMapNode && street >= 0) first = i;
        }
    }
    ASSERT_GE(first, 0);
    TFixedVehicle vehicle;
    vehicle.iFrom = route.Node(first).iMapNode;
    vehicle.iTo = route.Node(first + 1).iMapNode;
    TPoint at;
    ASSERT_TRUE(session.Shapes()->NodePosition(vehicle.iTo, at));
    int32_t counts[2] = {0, 0};
    for (const bool withVehicle : {false, true}) {
        CMapRenderer::TRouteSources sources;
        sources.iShapes = session.Shapes();
        sources.iVehicle = withVehicle ? &vehicle : nullptr;
        session.Renderer().SetRouteSources(sources);
        ASSERT_TRUE(LabelledView(session, 16, at, 1));
        EXPECT_EQ(session.Render(), CMapRenderer::KPhaseComplete);
        counts[withVehicle] = session.Renderer().Labels().NearNameCount();
        if (withVehicle) {
            const int32_t n = session.MapSource().LinesAtNode(vehicle.iFrom, lines, 16);
            for (int32_t k = 0; k < n; ++k) {
                if (lines[k].iTo != vehicle.iTo) continue;
                int32_t street = -1, number = -1;
                session.MapSource().LineLabelIds(lines[k], street, number);
                EXPECT_TRUE(session.Renderer().Labels().IsNearName(street));
            }
        }
    }
    EXPECT_GT(counts[1], 0);
    EXPECT_LT(counts[1], counts[0]);
}

}  // namespace
