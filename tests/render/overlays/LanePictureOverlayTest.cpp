// The junction picture and the sign box over the driving view: when a
// picture shows, its frames decoded by the image decoder from JPEG layers
// and composited, day and night layers, and the sign box's rows, drawn with
// the main pack's fonts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "graphics/canvas/Sprite.h"
#include "render/overlays/LanePictureOverlay.h"
#include "tests/device/DeviceTestSupport.h"
#include "tests/graphics/raster/RasterTestSupport.h"
#include "tools/maprender/MapRenderSession.h"

namespace {

using canvastest::TSurface;

// A host that gave only a device model number.
struct TModelHost : test::TFakeHost {
    // Registers this object as the source of host values for as long as it lives, so it must exist
    // before an overlay that is to see its model is opened.
    explicit TModelHost(int32_t aModel) {
        iModel = aModel;
        SetHostValues(this);
    }
    // Clears the registration instead of putting an earlier one back: once a second host inside a
    // test is gone, the fixture's own model is no longer registered either.
    ~TModelHost() override { SetHostValues(nullptr); }
};

// Keys into the reader's image map. An id outside this set, such as the 7 used further down,
// stands for a layer whose image is missing.
constexpr uint8_t KDayBase = 1, KDayArrow = 2, KNightBase = 3, KNightArrow = 4, KBroken = 5, KEmpty = 6;

// The junction-view files as the reader hands them out: JPEG layers by
// image id and the sign of one node.
struct TFixedReader : MJunctionViewReader {
    std::map<uint8_t, std::vector<uint8_t>> iImages;
    int32_t iPictures = 1, iSigns = 1;
    // Has to equal the iNextNode of the host's line for a sign to be found; the fixture sets both
    // to 77.
    int32_t iSignNode = 77;
    TJunctionSign iSign;
    // One bit for each sign row: 7 gives three rows, 2 gives one and 0 gives none.
    int32_t iMask = 7;
    // Stays at -1 until RowMask is called, so a test can tell "never asked" from any real
    // distance.
    int32_t iAskedDistance = -1;
    TJunctionSignEntry iEntries[3];

    int32_t HasPictures() override { return iPictures; }
    int32_t HasSignData() override { return iSigns; }
    // The bytes stay in the reader's own map, so the pointer is good only while the reader lives
    // and that map entry is unchanged.
    const uint8_t* LayerImage(const TImageLayer& aLayer, int32_t& aLength) override {
        auto found = iImages.find(aLayer.iImageId);
        if (found == iImages.end()) return nullptr;
        aLength = int32_t(found->second.size());
        return found->second.data();
    }
    bool SignForNode(int32_t aNode, TJunctionSign& aOut) override {
        if (aNode != iSignNode) return false;
        aOut = iSign;
        return true;
    }
    // The distance is only recorded. The answer is the preset mask, which lets a test choose rows
    // and distance independently.
    int32_t RowMask(const TJunctionSign&, int32_t aDistance) override {
        iAskedDistance = aDistance;
        return iMask;
    }
    void SignEntries(TJunctionSignEntry (&aOut)[3]) override {
        for (int32_t i = 0; i < 3; ++i) aOut[i] = iEntries[i];
    }
    uint16_t Version() override { return 0x0203; }
    // Multiplied by ten so that a result of 40 for 4 proves the argument was passed through and
    // not just some constant returned.
    int32_t Query(int32_t aNumber) override { return aNumber * 10; }
};

struct TTracker : MJunctionTracker {
    // Following state 2 is the one in which pictures and signs appear; with 1 the overlay shows
    // neither. The instruction index runs one ahead of the picture record it belongs to, see
    // ShownAt.
    int32_t iFollowing = 2, iInstruction = 2, iDistance = 500, iRouteIndex = 4;
    bool HasRoute() override { return true; }
    int32_t FollowingState() override { return iFollowing; }
    bool HasGuidanceData() override { return true; }
    int32_t SecondState() override { return 0; }
    int32_t CurrentInstructionIndex() override { return iInstruction; }
    int32_t DistanceToNextManoeuvre() override { return iDistance; }
    TPoint DisplayPosition() override { return TPoint(742400, 4373700); }
    int32_t RouteIndex() override { return iRouteIndex; }
};

struct THost : MLanePictureHost {
    // Copied into a new reader at each CreateReader call. Changes made here after an overlay was
    // opened do not reach its reader, so tests set the template first and call Build afterwards.
    TFixedReader iTemplate;
    bool iReaderMade = true;
    TFixedReader* iReader = nullptr;  // the overlay's
    TTracker iTracker;
    bool iNight = false;
    TLaneLine iLine;
    int32_t iAlong = 120;
    // Null unless a test fills it. The sign row test draws its box with null fonts and still
    // expects changed pixels.
    const CSpriteFont* iFonts[10] = {};

    bool IsMapOpen() override { return true; }
    bool IsNight() override { return iNight; }
    MJunctionTracker* Tracker() override { return &iTracker; }
    // Returns null when iReaderMade is off, the case of a map without junction-view files.
    // Otherwise iReader follows the newest reader, and tests may look through it only while the
    // overlay that requested it is alive.
    MJunctionViewReader* CreateReader(const TJunctionViewArgs&) override {
        iReader = iReaderMade ? new TFixedReader(iTemplate) : nullptr;
        return iReader;
    }
    // The line is filled in either way; only the result says whether the overlay asked with the
    // tracker's current route index.
    bool RouteLineToNext(int32_t aRouteIndex, TLaneLine& aOut) override {
        aOut = iLine;
        return aRouteIndex == iTracker.iRouteIndex;
    }
    int32_t DistanceAlongLine(const TLaneLine&, const TPoint&) override { return iAlong; }
    const CSpriteFont* Font(int32_t aSize) override { return iFonts[aSize]; }
    void FormatDistance(Tdes& aOut, int32_t aMetres) override {
        char text[32];
        std::snprintf(text, sizeof(text), "%d m", aMetres);
        aOut.CopyZ(text);
    }
};

std::vector<uint8_t> Solid(int32_t aWidth, int32_t aHeight, uint32_t aRgb) {
    return canvastest::MakeJpeg(aWidth, aHeight, 3, [aRgb](int32_t, int32_t) { return aRgb; });
}

// A road picture: sky above, grey road below with a white edge.
std::vector<uint8_t> RoadPicture(uint32_t aSky, uint32_t aRoad) {
    // The road widens downwards: at y = 20 half is 6, so x = 27 to 37 is road and 26 and 38 are
    // the white edge. By y = 47 half is 33 and the road fills the full width. The point (32, 32),
    // where the arrow goes, is therefore road.
    return canvastest::MakeJpeg(64, 48, 3, [=](int32_t x, int32_t y) {
        if (y < 20) return aSky;
        const int32_t half = (y - 20) + 6;
        return std::abs(x - 32) < half ? aRoad : (std::abs(x - 32) == half ? 0xFFFFFFu : 0x408040u);
    });
}

TImageLayer Layer(uint8_t aImage, int32_t aX = 0, int32_t aY = 0) {
    TImageLayer layer;
    layer.iImageId = aImage;
    layer.iX = aX;
    layer.iY = aY;
    return layer;
}

class LanePicture : public ::testing::Test {
protected:
    void SetUp() override {
        // Day and night versions differ in every colour that the tests sample, so a picture left
        // over from the other mode cannot pass.
        iHost.iTemplate.iImages[KDayBase] = RoadPicture(0x60A0E0, 0x808080);
        iHost.iTemplate.iImages[KDayArrow] = Solid(16, 16, 0xFFFF00);
        iHost.iTemplate.iImages[KNightBase] = RoadPicture(0x101830, 0x303030);
        iHost.iTemplate.iImages[KNightArrow] = Solid(16, 16, 0x806000);
        iHost.iTemplate.iImages[KBroken] = {0xFF, 0xD8, 0xFF, 0x00, 0x01};
        // A perfectly decodable image. It becomes a layer of no size only through ZeroSizeOverlay,
        // which recognises it by its byte length.
        iHost.iTemplate.iImages[KEmpty] = Solid(8, 8, 0);
        iHost.iLine.iLine = 12;
        iHost.iLine.iNextNode = 77;
        iHost.iLine.iPlain = true;
    }
    // Seven instructions with pictures of the day and night base and arrow;
    // instruction 3 has a trigger distance of 250 m, instruction 4 no picture.
    void Build(CLanePictureOverlay& aOverlay, std::vector<TImageLayer> aLayers = {}) {
        // The first half of the list is the day picture and the second half the night picture, so
        // the list needs an even length. Add is given the size of one half: these four layers make
        // two per picture, hence two frames.
        if (aLayers.empty()) aLayers = {Layer(KDayBase), Layer(KDayArrow, 24, 24), Layer(KNightBase), Layer(KNightArrow, 24, 24)};
        // Creates the reader from the template, which must be complete by now.
        aOverlay.Open(TJunctionViewArgs());
        CImageInstructionBuilder& builder = aOverlay.Builder();
        builder.Reset();
        for (int32_t i = 0; i < 7; ++i)
            ASSERT_EQ(builder.Add(i, i != 4, i == 3 ? 250 : 0, aLayers.data(), int32_t(aLayers.size() / 2)), 0);
        // Comes after the last Add, as the records are then finished and ready for Update.
        builder.MarkBuilt();
    }
    // Shows the picture of instruction aIndex at aDistance.
    bool ShownAt(CLanePictureOverlay& aOverlay, int32_t aIndex, int32_t aDistance) {
        // Record n belongs to the manoeuvre ahead when the tracker stands at instruction n + 1:
        // asking for record 3 sets instruction 4.
        iHost.iTracker.iInstruction = aIndex + 1;
        iHost.iTracker.iDistance = aDistance;
        // Update keeps state between calls, so successive calls on one overlay act out a drive,
        // and their order matters for a held picture.
        aOverlay.Update();
        return aOverlay.IsPictureShown();
    }
    // Model 29 is one on which pictures are enabled. Declared before iHost, it is registered first
    // and removed last.
    TModelHost iModel{29};
    THost iHost;
};

TEST_F(LanePicture, ShownWithinTheTriggerDistanceAndHeldForAManoeuvreCloseBehind) {
    struct TStep {
        int32_t iIndex, iDistance;
        bool iShown;
    };
    // The trigger reaches 20 m past the given distance: 250 gives 270. In the third case record 2
    // at 280 m is beyond the usual 170 m and shows only because picture 1 was up just before. At
    // 301 m it disappears, yet the held index remains 2.
    const struct {
        const char* iWhat;
        std::vector<TStep> iSteps;
        int32_t iHeld;
    } cases[] = {
        {"no trigger distance: shown from 170 m", {{1, 171, false}, {1, 170, true}}, -1},
        {"trigger 250 m: shown from 270 m", {{3, 271, false}, {3, 270, true}}, -1},
        {"the next manoeuvre within 300 m is held", {{1, 150, true}, {2, 280, true}, {2, 295, true}, {2, 301, false}}, 2},
        {"the next one farther than 300 m is not", {{1, 150, true}, {2, 310, false}}, -1},
        {"an instruction without a picture", {{4, 10, false}}, -1},
        // A record stands for each instruction between the departure and
        // the arrival: the last one shows, none follows it.
        {"the last record shows, nothing after it", {{6, 10, true}, {7, 10, false}}, -1},
    };
    for (const auto& c : cases) {
        // A fresh overlay for each case, since a held picture would otherwise leak into the next
        // one.
        CLanePictureOverlay overlay(iHost);
        Build(overlay);
        EXPECT_EQ(overlay.IsEnabled(), 1);
        for (const TStep& step : c.iSteps) {
            EXPECT_EQ(ShownAt(overlay, step.iIndex, step.iDistance), step.iShown) << c.iWhat << " at " << step.iDistance;
            if (step.iShown) {
                EXPECT_EQ(overlay.ShownIndex(), step.iIndex) << c.iWhat;
            }
        }
        EXPECT_EQ(overlay.HeldIndex(), c.iHeld) << c.iWhat;
        // The distance is kept even when nothing was shown, such as the 310 m of the fourth case.
        // It is -1 when the last step has no picture (record 4) or no record at all (7).
        EXPECT_EQ(overlay.LastDistance(), c.iSteps.back().iIndex < 5 && c.iSteps.back().iIndex != 4
                                              ? c.iSteps.back().iDistance : -1) << c.iWhat;
    }
}

TEST_F(LanePicture, NothingWithoutARouteBeingFollowedOrOnOtherModels) {
    // Puts a sign within reach, 300 m less the 120 m along the line, so its absence in the first
    // block is due to the following state alone.
    iHost.iTemplate.iSign.iDistance = 30;
    {
        CLanePictureOverlay overlay(iHost);
        Build(overlay);
        iHost.iTracker.iFollowing = 1;
        EXPECT_FALSE(ShownAt(overlay, 1, 10));
        EXPECT_FALSE(overlay.IsSignShown());
        EXPECT_EQ(iHost.iReader->iAskedDistance, -1);
    }
    iHost.iTracker.iFollowing = 2;
    for (const int32_t model : {12, 13, 21, 25, 38, 1}) {
        // Takes over from the fixture's model for this round, and has to precede the overlay.
        const TModelHost other(model);
        CLanePictureOverlay overlay(iHost);
        Build(overlay);
        EXPECT_EQ(overlay.IsEnabled(), 0) << model;
        EXPECT_FALSE(ShownAt(overlay, 1, 10)) << model;
        EXPECT_TRUE(overlay.IsSignShown()) << model << ": the sign box takes the picture's place";
    }
}

TEST_F(LanePicture, ReaderFlagsAndPassThroughs) {
    CLanePictureOverlay overlay(iHost);
    EXPECT_EQ(overlay.HasContent(), 0);
    overlay.Open(TJunctionViewArgs());
    EXPECT_EQ(overlay.HasContent(), 1);
    EXPECT_EQ(overlay.ReaderVersion(), 0x0203);
    EXPECT_EQ(overlay.ReaderQuery(4), 40);
    iHost.iTemplate.iPictures = 0;
    // The changed template takes effect only through this second Open, which makes a new reader.
    overlay.Open(TJunctionViewArgs());
    EXPECT_EQ(overlay.IsEnabled(), 0);
    EXPECT_EQ(overlay.HasContent(), 1) << "sign data alone";
    iHost.iReaderMade = false;  // a map without junction-view files
    overlay.Open(TJunctionViewArgs());
    EXPECT_EQ(overlay.HasContent(), 0);
    EXPECT_EQ(overlay.ReaderVersion(), 0);
    EXPECT_EQ(overlay.ReaderQuery(4), 0);
    // Update also has to cope with no reader and no built records, and shows nothing.
    EXPECT_FALSE(ShownAt(overlay, 1, 10));
}

::testing::AssertionResult Near(uint16_t aPixel, uint32_t aRgb) {
    // Shifting a 565 pixel back up leaves its low bits zero, so a full red of 255 returns as 248.
    // The tolerance of 16 covers that and the loss of JPEG compression.
    const int32_t r = (aPixel >> 11) << 3, g = ((aPixel >> 5) & 63) << 2, b = (aPixel & 31) << 3;
    const int32_t er = int32_t(aRgb >> 16), eg = int32_t((aRgb >> 8) & 255), eb = int32_t(aRgb & 255);
    if (std::abs(r - er) <= 16 && std::abs(g - eg) <= 16 && std::abs(b - eb) <= 16) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << r << "," << g << "," << b << " not near " << er << "," << eg
                                         << "," << eb;
}

TEST_F(LanePicture, FramesCompositedAtTheirOffsetsStretchedAndRebuiltAtNight) {
    CLanePictureOverlay overlay(iHost);
    Build(overlay);
    ASSERT_TRUE(ShownAt(overlay, 1, 100));
    TSurface surface(128, 96, 16);
    const TRect all(0, 0, 128, 96);
    // The arrow lies at (24, 24) to (40, 40) of the 64 x 48 picture: twice
    // that on the surface. Sky above, road below, the arrow on the second
    // frame only; the animation wraps after two frames.
    const struct {
        bool iNight;
        uint32_t iSky, iAtArrow;
    } frames[] = {{false, 0x60A0E0, 0x808080}, {false, 0x60A0E0, 0xFFFF00}, {false, 0x60A0E0, 0x808080},
                  {true, 0x101830, 0x303030},  {true, 0x101830, 0x806000}};
    for (const auto& frame : frames) {
        // After base, arrow, base the next day frame would be the arrow again. The night row
        // expects the base, so switching must rebuild the frames and restart the animation.
        iHost.iNight = frame.iNight;
        // Each call draws one frame and moves on to the next; the loop relies on exactly one call
        // per row.
        overlay.DrawPicture(surface.Canvas(), all);
        EXPECT_EQ(overlay.FrameCount(), 2);
        // Surface point (10, 10) is picture point (5, 5), above the horizon at row 20; (64, 64) is
        // (32, 32), inside the arrow.
        EXPECT_TRUE(Near(surface.At(10, 10), frame.iSky));
        EXPECT_TRUE(Near(surface.At(64, 64), frame.iAtArrow));
    }
}

// Layers whose image does not decode are left out; a layer of no size ends
// the picture.
class ZeroSizeOverlay : public CLanePictureOverlay {
public:
    ZeroSizeOverlay(MLanePictureHost& aHost, size_t aEmptyLength) : CLanePictureOverlay(aHost), iEmpty(aEmptyLength) {}

protected:
    CSprite* DecodeLayer(const uint8_t* aBytes, int32_t aLength) override {
        // Only the encoded length identifies the image, so no other image used in the test may
        // have the same length.
        if (size_t(aLength) == iEmpty) return CSprite::New(TPoint(0, 8), 1, 16);
        return CLanePictureOverlay::DecodeLayer(aBytes, aLength);
    }

private:
    size_t iEmpty;
};

TEST_F(LanePicture, LayersThatDoNotDecode) {
    const size_t empty = iHost.iTemplate.iImages[KEmpty].size();
    // In the first case each half holds three layers, and the broken one costs a frame: two
    // remain. The night layers are mere filler that keeps the halves equal.
    const struct {
        const char* iWhat;
        std::vector<TImageLayer> iLayers;
        int32_t iFrames;
    } cases[] = {
        {"a broken layer is skipped", {Layer(KDayBase), Layer(KBroken), Layer(KDayArrow, 24, 24), Layer(KNightBase),
                                       Layer(KNightBase), Layer(KNightBase)}, 2},
        {"a missing first layer makes the next one the base", {Layer(7), Layer(KDayArrow), Layer(KNightBase), Layer(KNightBase)}, 1},
        {"a layer of no size ends with nothing", {Layer(KDayBase), Layer(KEmpty), Layer(KNightBase), Layer(KNightBase)}, 0},
    };
    for (const auto& c : cases) {
        ZeroSizeOverlay overlay(iHost, empty);
        Build(overlay, c.iLayers);
        // Whether a picture counts as shown does not depend on its layers decoding: this holds
        // even for the case that ends with no frames.
        ASSERT_TRUE(ShownAt(overlay, 1, 100)) << c.iWhat;
        TSurface surface(64, 48, 16, 0x1234);
        overlay.DrawPicture(surface.Canvas(), TRect(0, 0, 64, 48));
        EXPECT_EQ(overlay.FrameCount(), c.iFrames) << c.iWhat;
        // With an empty rectangle every changed pixel counts, so this says that the surface stays
        // untouched exactly when there are no frames.
        EXPECT_EQ(surface.ChangedOutside(TRect(0, 0, 0, 0), 0x1234) == 0, c.iFrames == 0) << c.iWhat;
    }
}

TEST_F(LanePicture, SignRowsFromTheDistanceAlongTheLine) {
    iHost.iTemplate.iSign.iDistance = 30;  // 300 m
    // An iAsked of -1 means the row mask was never requested: 300 - 400 is negative, so the sign
    // lies behind. With mask 0 the question is asked at 180 m, but no row results and the box
    // stays hidden.
    const struct {
        const char* iWhat;
        int32_t iDirection, iAlong, iMask;
        bool iPlain;
        int32_t iNode, iAsked, iRows;
    } cases[] = {
        {"counting down: 300 - 120", 0, 120, 7, true, 77, 180, 3},
        {"counting up: 300 + 120", 1, 120, 7, true, 77, 420, 3},
        {"past the sign", 0, 400, 7, true, 77, -1, 0},
        {"one row", 0, 120, 2, true, 77, 180, 1},
        {"no rows at that distance", 0, 120, 0, true, 77, 180, 0},
        {"not a plain line", 0, 120, 7, false, 77, -1, 0},
        {"no sign at the next node", 0, 120, 7, true, 78, -1, 0},
    };
    for (const auto& c : cases) {
        iHost.iTemplate.iSign.iDirection = c.iDirection;
        iHost.iTemplate.iMask = c.iMask;
        iHost.iAlong = c.iAlong;
        iHost.iLine.iPlain = c.iPlain;
        iHost.iLine.iNextNode = c.iNode;
        CLanePictureOverlay overlay(iHost);
        Build(overlay);
        // Record 0 at 5000 m is far outside its trigger distance, which keeps the picture away and
        // leaves room for the sign.
        ShownAt(overlay, 0, 5000);
        EXPECT_FALSE(overlay.IsPictureShown()) << c.iWhat;
        EXPECT_EQ(iHost.iReader->iAskedDistance, c.iAsked) << c.iWhat;
        EXPECT_EQ(overlay.IsSignShown(), c.iRows > 0) << c.iWhat;
        EXPECT_EQ(overlay.SignDistance(), c.iAsked) << c.iWhat;
        if (c.iRows != 1) continue;
        // One row: the box is one row tall.
        TSurface surface(240, 90, 16, 0x1234);
        overlay.DrawSignBox(surface.Canvas(), TRect(0, 0, 240, 90));
        // A third of the 90 pixel box is 30. Mask 2 selects the middle row, yet it must be drawn
        // in the top 30 pixels, with nothing below them.
        EXPECT_GT(surface.ChangedOutside(TRect(0, 30, 240, 90), 0x1234), 0) << c.iWhat;
        EXPECT_EQ(surface.ChangedOutside(TRect(0, 0, 240, 30), 0x1234), 0) << c.iWhat;
    }
}

// The picture's second frame and a three-row sign box below it, by day and
// at night, in the main pack's fonts, for a person to look at.
TEST_F(LanePicture, PictureAndSignBoxMatchTheirGoldenImage) {
    // Owns the fonts that iFonts points to, so it has to outlive the drawing.
    CMapRenderSession session;
    std::string error;
    ASSERT_TRUE(session.UseFonts(NAV_DEMO_DATA_DIR, error)) << error;
    for (int32_t i = 0; i < 9; ++i) iHost.iFonts[i] = session.Font(i);
    iHost.iTemplate.iSign.iDistance = 30;
    const char* names[] = {"A 8 Nice", "Monaco", "Port Hercule"};
    const int32_t distances[] = {1200, 300, 50};
    for (int32_t i = 0; i < 3; ++i) {
        iHost.iTemplate.iEntries[i].iName.CopyZ(names[i]);
        iHost.iTemplate.iEntries[i].iDistance = distances[i];
    }
    TSurface surface(480, 270, 16, 0x0000);
    for (const bool night : {false, true}) {
        iHost.iNight = night;
        CLanePictureOverlay overlay(iHost);
        Build(overlay);
        const int32_t left = night ? 240 : 0;
        ASSERT_TRUE(ShownAt(overlay, 1, 100));
        overlay.DrawPicture(surface.Canvas(), TRect(left, 0, left + 240, 180));
        // Drawn twice on purpose: the first call gives the bare road, the second the frame with
        // the arrow.
        overlay.DrawPicture(surface.Canvas(), TRect(left, 0, left + 240, 180));
        // Moves far from any manoeuvre so that the sign replaces the picture in the overlay's
        // state; the pixels already drawn remain on the surface.
        ShownAt(overlay, 0, 5000);
        ASSERT_TRUE(overlay.IsSignShown());
        overlay.DrawSignBox(surface.Canvas(), TRect(left, 180, left + 240, 270));
    }
    EXPECT_TRUE(rastertest::MatchesGolden(surface, "render/lane_picture_and_sign.png"));
}

}  // namespace
