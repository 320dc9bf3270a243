// The device's render delegate and its point-of-interest callback, on a
// small fixed set of points and on the compiled demo map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "device/HostValues.h"
#include "device/files/FileManager.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "render/overlays/NostraveMapRenderDelegate.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/MapViewOptions.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/renderer/RendererTestSupport.h"

namespace {

struct TPoint3 {
    int32_t iCategory, iX, iY;
    const char* iName;
    int32_t iValue;
};

// A fixed set of points handed over in one scan step; category 2 keeps one
// point per name. The icon is solid green: a new sprite's pixels are not
// cleared, and what the heap leaves in them differs from build to build.
struct TFakePoiSets : MPoiSets {
    TFakePoiSets() : iIcon(CSprite::New(TPoint(16, 16), 1, 16)) {
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) iIcon->SetPixel16(x, y, 0x07E0);
    }
    ~TFakePoiSets() override { CSprite::Free(iIcon); }
    void StartRenderScan(CPOICallback& aCallback, int32_t) override {
        iCallback = &aCallback;
        iNext = 0;
        ++iScans;
    }
    int32_t ContinueRenderScan(int32_t) override {
        while (iCallback && iNext < int32_t(iPoints.size())) {
            const TPoint3& p = iPoints[size_t(iNext++)];
            if (!iCallback->OnPoi(p.iCategory, p.iX, p.iY, Tptr(p.iName), p.iValue, 0)) break;
        }
        return 0;
    }
    bool UniqueNames(int32_t aCategory) const override { return aCategory == 2; }
    const CSprite* Icon(int32_t, int32_t) const override { return iIcon; }
    CSprite* iIcon;
    CPOICallback* iCallback = nullptr;
    std::vector<TPoint3> iPoints;
    int32_t iNext = 0;
    int32_t iScans = 0;
};

class PoiCallback : public ::testing::Test {
protected:
    void SetUp() override {
        iViewport = test::UnitViewport();  // world (x, y) at screen (200 + x, 200 - y)
        iOptions.iPoiGrid = 1;
        iOptions.iLabelSlots = 10;
        iCallback.Prepare(&iViewport, &iOptions, nullptr, nullptr, &iSets, false);
        iCallback.SetArea(TRect(-200, -200, 200, 200));
        iCallback.StartCollection();
    }
    int32_t Offer(int32_t aCategory, int32_t aX, int32_t aY, const char* aName = "a", int32_t aValue = 0) {
        return iCallback.OnPoi(aCategory, aX, aY, Tptr(aName), aValue, 0);
    }
    TMapViewport iViewport;
    TMapViewOptions iOptions;
    TFakePoiSets iSets;
    CRenderPoiCallback iCallback;
};

TEST_F(PoiCallback, AreaEdgesAndUniqueNames) {
    EXPECT_EQ(Offer(1, 199, 0), 1);
    EXPECT_EQ(Offer(1, 200, 0), 1);   // on the right edge: passed over
    EXPECT_EQ(Offer(1, 0, 200), 1);   // on the bottom edge
    EXPECT_EQ(Offer(1, -199, 199), 1);
    EXPECT_EQ(iCallback.Count(), 2);
    // The same name again in a unique category: kept out, unless its value
    // is negative, when it replaces the first.
    Offer(2, 10, 10, "fuel");
    Offer(2, 100, 100, "fuel", 5);
    ASSERT_EQ(iCallback.Count(), 3);
    Offer(2, 150, -150, "fuel", -1);
    ASSERT_EQ(iCallback.Count(), 3);
    EXPECT_EQ(iCallback.Entry(2).iWorld, TPoint(150, -150));
    EXPECT_EQ(iCallback.Entry(2).iName.CharAt(0), uint32_t('F'));  // first letter upper-cased
}

TEST_F(PoiCallback, FullGridHalvesAtMostTwiceThenStops) {
    // A 400 x 400 screen and 10 slots: a 16 x 16 grid of 25-unit cells.
    ASSERT_EQ(iCallback.Columns(), 16);
    int32_t offered = 0, result = 1;
    for (int32_t i = 0; i < 256 && result; ++i, ++offered)
        result = Offer(1, -200 + (i % 16) * 25 + 3, -200 + (i / 16) * 25 + 3);
    EXPECT_EQ(result, 0);  // the scan stops
    EXPECT_EQ(iCallback.HalvingsLeft(), 0);
    EXPECT_EQ(iCallback.Columns(), 4);
    EXPECT_LE(iCallback.Count(), 10);
    EXPECT_LT(offered, 256);
    // Points in cells reserved by the points kept are passed over at once.
    const int32_t kept = iCallback.Count();
    EXPECT_EQ(Offer(1, iCallback.Entry(0).iWorld.x, iCallback.Entry(0).iWorld.y), 1);
    EXPECT_EQ(iCallback.Count(), kept);
}

TEST_F(PoiCallback, WithoutTheGridTheListEndsTheScan) {
    iOptions.iPoiGrid = 0;
    iOptions.iLabelSlots = 99;  // never more than the list's 40
    iCallback.StartCollection();
    int32_t result = 1, i = 0;
    for (; i < 100 && result; ++i) result = Offer(1, -190 + i * 3, 0);
    EXPECT_EQ(iCallback.Count(), CRenderPoiCallback::KMaxEntries);
    EXPECT_EQ(i, CRenderPoiCallback::KMaxEntries);
}

TEST_F(PoiCallback, DrawnBoxesAreHitByTaps) {
    CPalette palette;
    CCanvas canvas(&palette);
    ASSERT_TRUE(canvas.Create(TPoint(400, 400), 16));
    iCallback.Prepare(&iViewport, &iOptions, nullptr, &canvas, &iSets, false);
    Offer(1, 0, 0, "first");
    Offer(1, 100, 0, "second");
    iCallback.DrawCollected();
    // The box stands above the point: 22 x 31 for a 16-pixel icon.
    EXPECT_EQ(iCallback.HitTest(TPoint(200, 190), false, false, Tptr("")), 0);
    EXPECT_EQ(iCallback.HitTest(TPoint(300, 180), false, false, Tptr("")), 1);
    EXPECT_EQ(iCallback.HitTest(TPoint(200, 190), false, true, Tptr("First")), -1);
    EXPECT_EQ(iCallback.HitTest(TPoint(200, 200), false, false, Tptr("")), -1);
    EXPECT_EQ(iCallback.HitTest(TPoint(200, 200), true, false, Tptr("")), 0);
}

// The point sets' memory of the file range that covers an area: a later
// scan of an area inside it reads only that range, any other area resets it
// to the whole world for the range it is given.
TEST_F(PoiCallback, SetsRememberTheRangeOfAnArea) {
    TPoiSetMemory set;
    int32_t start = 0, end = 5000;
    iCallback.OnSetBegin(&set, start, end);  // nothing remembered: reset, range untouched
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5000);
    EXPECT_EQ(set.iArea, TRect(-999999999, -999999999, 999999999, 999999999));
    // Parts of the file: only one whose rectangle holds the whole area counts.
    EXPECT_EQ(iCallback.OnSetArea(&set, TRect(-100, -100, 300, 300), 10, 20), 0);
    EXPECT_EQ(iCallback.OnSetArea(&set, TRect(-300, -300, 300, 300), 1200, 1900), 1);
    EXPECT_EQ(set.iArea, TRect(-300, -300, 300, 300));
    start = 0, end = 5000;
    iCallback.OnSetBegin(&set, start, end);
    EXPECT_EQ(start, 1200);
    EXPECT_EQ(end, 1900);
    // A set without memory is left alone.
    start = 0, end = 5000;
    iCallback.OnSetBegin(nullptr, start, end);
    EXPECT_EQ(iCallback.OnSetArea(nullptr, TRect(-300, -300, 300, 300), 1, 2), 0);
    EXPECT_EQ(end, 5000);
    // The view moves out of the remembered rectangle: everything again.
    iCallback.SetArea(TRect(200, 200, 600, 600));
    start = 7, end = 4000;
    iCallback.OnSetBegin(&set, start, end);
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 4000);
    EXPECT_EQ(set.iArea, TRect(-999999999, -999999999, 999999999, 999999999));
}

// The demo map at the port, 480 x 272.
void OpenPortView(CMapRenderSession& aSession) {
    std::string error;
    ASSERT_TRUE(aSession.Open(NAV_DEMO_MAP_DIR, error)) << error;
    TMapViewRequest request;
    request.iCentre = TPoint(742400, 4373700);
    request.iWidth = 480;
    request.iHeight = 272;
    ASSERT_TRUE(aSession.SetView(request));
}

// A solid 16-bit sprite.
CSprite* Solid(int32_t aWidth, int32_t aHeight, uint16_t aColour) {
    CSprite* sprite = CSprite::New(TPoint(aWidth, aHeight), 1, 16);
    for (int32_t y = 0; y < aHeight; ++y)
        for (int32_t x = 0; x < aWidth; ++x) sprite->SetPixel16(x, y, aColour);
    return sprite;
}

// Traffic incidents and the warner's points drawn by steps 6 and 7 from
// fixed sources on the demo map, each only when its conditions hold.
TEST(MapRenderDelegate, IncidentsAndWarnedPoints) {
    CMapRenderSession session;
    ASSERT_NO_FATAL_FAILURE(OpenPortView(session));
    constexpr uint16_t KRed = 0xF810, KBlue = 0x001F;  // pure red is the sprites' key
    struct TTraffic : MTrafficIncidents {
        bool ShowsIncidents() const override { return true; }
        int32_t IncidentCount() const override { return int32_t(iAt.size()); }
        TPoint IncidentPosition(int32_t aIndex) const override { return iAt[size_t(aIndex)]; }
        int32_t IncidentIcon(int32_t) const override { return 5; }
        std::vector<TPoint> iAt;
    } traffic;
    struct TWarner : MPoiWarner {
        bool Active() const override { return iActive; }
        bool HasValidFix() const override { return true; }
        bool WarningPending() const override { return false; }
        int32_t WarnedCount() const override { return int32_t(iPoints.size()); }
        TWarnedPoint Warned(int32_t aIndex) const override { return iPoints[size_t(aIndex)]; }
        bool Excluded(const TWarnedPoint& aPoint) const override { return aPoint.iCategory == 9; }
        bool iActive = false;
        std::vector<TWarnedPoint> iPoints;
    } warner;
    struct TPlaces : MMapOverlayPlaces {
        const MPoiSets* PoiSets() override { return &iSets; }
        const CSprite* Sprite(int32_t aGroup, int32_t aItem) override {
            if (aGroup == CNostraveMapRenderDelegate::KTrafficIconGroup && aItem == 5) return iIncident;
            if (aGroup == CNostraveMapRenderDelegate::KWarnerFrameGroup && aItem == 0) return iFrame;
            return nullptr;
        }
        MTrafficIncidents* Traffic() override { return iTraffic; }
        MPoiWarner* Warner() override { return iWarner; }
        bool FlashMessageShown() override { return iFlash; }
        TFakePoiSets iSets;
        CSprite* iIncident = Solid(10, 10, KRed);
        CSprite* iFrame = Solid(20, 6, KBlue);
        MTrafficIncidents* iTraffic = nullptr;
        MPoiWarner* iWarner = nullptr;
        bool iFlash = false;
        ~TPlaces() override {
            CSprite::Free(iIncident);
            CSprite::Free(iFrame);
        }
    } places;
    places.iTraffic = &traffic;
    places.iWarner = &warner;
    CNostraveMapRenderDelegate delegate;
    delegate.SetPlaces(&places);
    TMapViewOptions& options = session.Options();
    options.iShowPois = 0;
    options.iShowTraffic = 1;
    const TPoint incident(742450, 4373750), warned(742300, 4373650);
    traffic.iAt = {incident, TPoint(990000, 4373700)};  // the second far off the view
    warner.iPoints = {{warned, 1, 0, false}, {TPoint(742500, 4373600), 9, 0, true}};
    TPoint incidentAt, warnedAt, excludedAt;
    session.Viewport().WorldToScreen(incident, incidentAt);
    session.Viewport().WorldToScreen(warned, warnedAt);
    session.Viewport().WorldToScreen(warner.iPoints[1].iWorld, excludedAt);
    auto pass = [&]() {
        EXPECT_EQ(session.Renderer().BeginDraw(options, session.Viewport(), session.Target(), nullptr, &delegate, 0), 0);
        while (session.Renderer().Draw(nullptr, nullptr, 0)) {
        }
        return rendertest::Picture(session);
    };
    auto pixel = [&](const std::vector<uint16_t>& aPicture, const TPoint& aAt) {
        return aPicture[size_t(aAt.y) * size_t(session.Width()) + size_t(aAt.x)];
    };
    // Outside the driving view no incidents; in it, each incident's icon
    // centred on its point (flat: raised by half its height).
    options.iDrivingView = 0;
    const std::vector<uint16_t> plain = pass();
    EXPECT_NE(pixel(plain, incidentAt), KRed);
    options.iDrivingView = 1;
    std::vector<uint16_t> picture = pass();
    EXPECT_EQ(pixel(picture, incidentAt), KRed);
    EXPECT_EQ(pixel(picture, TPoint(incidentAt.x - 5, incidentAt.y - 5)), KRed);
    EXPECT_NE(pixel(picture, TPoint(incidentAt.x, incidentAt.y + 6)), KRed);
    options.iShowTraffic = 0;
    EXPECT_NE(pixel(pass(), incidentAt), KRed);
    // The warner: nothing while inactive; active, its points as boxes above
    // them (not the excluded camera), and with the flash message a frame
    // 32 pixels above a 16-pixel icon's point.
    const std::vector<uint16_t> quiet = pass();
    warner.iActive = true;
    picture = pass();
    const TPoint inBox(warnedAt.x, warnedAt.y - 20), inExcluded(excludedAt.x, excludedAt.y - 20);
    EXPECT_NE(pixel(picture, inBox), pixel(quiet, inBox));
    EXPECT_EQ(pixel(picture, inExcluded), pixel(quiet, inExcluded));
    EXPECT_NE(pixel(picture, TPoint(warnedAt.x - 9, warnedAt.y - 32)), KBlue);
    places.iFlash = true;
    picture = pass();
    // The frame's top row; the point's 31-pixel box covers the rest of it.
    EXPECT_EQ(pixel(picture, TPoint(warnedAt.x - 9, warnedAt.y - 32)), KBlue);
    // Without the driving view an active warner with a fix shows nothing.
    options.iDrivingView = 0;
    EXPECT_EQ(pixel(pass(), inBox), pixel(plain, inBox));
}

// The user's own home and favourite images: only with UserSkin, and a
// favourite's image name never leaves the images' folder.
TEST(MapRenderDelegate, SkinIconsNeedUserSkinAndStayInTheirFolder) {
    struct TPlaces : MMapOverlayPlaces {
        bool UserSkin() override { return iSkin; }
        bool iSkin = false;
    } places;
    CNostraveMapRenderDelegate delegate;
    delegate.SetPlaces(&places);
    EXPECT_EQ(delegate.LoadSkinIcon(CNostraveMapRenderDelegate::KHomeSkinFile), nullptr);
    places.iSkin = true;
    // The user's images in the skin folder of a host of our own.
    char folder[] = "/tmp/skinXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    TFolderHostValues host((std::string(folder) + "/").c_str());
    MHostValues* previous = &HostValues();
    SetHostValues(&host);
    Tbuf<512> home(CFileManager::GetFilePath(CNostraveMapRenderDelegate::KHomeSkinFile));
    std::string homePath = home.PtrZ();
    for (char& c : homePath) c = c == '\\' ? '/' : c;  // the system's separator on the host
    std::filesystem::create_directories(std::filesystem::path(homePath).parent_path());
    std::vector<uint16_t> pixels(32 * 32, 0x07E0);
    ASSERT_EQ(SaveBmpFile(home, pixels.data(), 32, 32, 16), 0) << homePath;
    Tbuf<512> own(home);
    own.SetLength(own.Length() - int32_t(std::strlen("althome.bmp")));
    own.Append(Tptr("mine.bmp"));
    ASSERT_EQ(SaveBmpFile(own, pixels.data(), 32, 32, 16), 0);
    CSprite* skin = delegate.LoadSkinIcon(CNostraveMapRenderDelegate::KHomeSkinFile);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->Size(), TPoint(32, 32));
    CSprite::Free(skin);
    Tbuf<16> mine("mine");
    skin = delegate.LoadSkinIcon(CNostraveMapRenderDelegate::KFavouriteSkinFile, &mine);
    EXPECT_NE(skin, nullptr);
    CSprite::Free(skin);
    SetHostValues(previous);
    std::filesystem::remove_all(folder);
    for (const char* name : {"../secret", "a/b", "..", ""}) {
        Tbuf<32> text(name);
        EXPECT_EQ(delegate.LoadSkinIcon(CNostraveMapRenderDelegate::KFavouriteSkinFile, &text), nullptr) << name;
    }
}

// The delegate on the demo map: its steps and their progress, points drawn
// from the fixed set, and a second pass over the same view without a scan.
TEST(MapRenderDelegate, StepsProgressAndTheKeptPoints) {
    CMapRenderSession session;
    ASSERT_NO_FATAL_FAILURE(OpenPortView(session));
    struct TPlaces : MMapOverlayPlaces {
        const MPoiSets* PoiSets() override { return iSets; }
        const MPoiSets* iSets = nullptr;
    } places;
    TFakePoiSets sets;
    sets.iPoints = {{1, 742400, 4373700, "port", 0}, {1, 742600, 4373800, "quay", 0}, {1, 900000, 4373700, "far", 0}};
    CNostraveMapRenderDelegate delegate;
    delegate.SetPlaces(&places);
    CMapRenderer& renderer = session.Renderer();
    auto pass = [&](std::vector<int32_t>* aProgress) {
        ASSERT_EQ(renderer.BeginDraw(session.Options(), session.Viewport(), session.Target(), nullptr, &delegate, 0), 0);
        // Every clock read ends the slice: one delegate step per call.
        rendertest::TSteppingClock clock(200);
        int32_t phase = 0, progress = 0;
        while (renderer.Draw(&phase, &progress, 0))
            if (aProgress && phase == 205) aProgress->push_back(progress);
    };
    // Points off: the first step goes straight to the favourites.
    session.Options().iShowPois = 0;
    std::vector<int32_t> progress;
    pass(&progress);
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress[1], 22);  // after the phase's own entry
    EXPECT_EQ(delegate.Step(), CNostraveMapRenderDelegate::KStepDone);
    const std::vector<uint16_t> plain = rendertest::Picture(session);
    // Points on: one scan, two points in view, drawn over the map.
    places.iSets = &sets;
    session.Options().iShowPois = 1;
    progress.clear();
    pass(&progress);
    EXPECT_EQ(sets.iScans, 1);
    EXPECT_EQ(delegate.PoiCallback().Count(), 2);
    EXPECT_EQ(progress, (std::vector<int32_t>{100, 22, 33, 44, 66, 77, 88, 55}));
    const std::vector<uint16_t> withPoints = rendertest::Picture(session);
    EXPECT_NE(withPoints, plain);
    // The same view again: the kept points, no scan.
    pass(nullptr);
    EXPECT_EQ(sets.iScans, 1);
    EXPECT_EQ(rendertest::Picture(session), withPoints);
}

}  // namespace

// The destination's flag where the route reaches the road, or, with the
// renderer's exact-destination option, at the point the destination was
// entered at; the departure's flag stays where it is either way.
TEST(MapRenderDelegate, TheDestinationFlagAtTheExactPointWithTheRenderersOption) {
    CMapRenderSession session;
    ASSERT_NO_FATAL_FAILURE(OpenPortView(session));
    constexpr uint16_t KGreen = 0x07E0, KBlue = 0x001F;
    struct TPlaces : MMapOverlayPlaces {
        const MPoiSets* PoiSets() override { return &iSets; }
        const CSprite* Sprite(int32_t aGroup, int32_t aItem) override {
            if (aGroup != CNostraveMapRenderDelegate::KFlagGroup) return nullptr;
            if (aItem == CNostraveMapRenderDelegate::KDestinationSprite) return iFlag;
            if (aItem == CNostraveMapRenderDelegate::KDepartureSprite) return iStart;
            return nullptr;
        }
        bool RouteMarkers(int32_t, TPoint& aDeparture, bool& aHasDeparture, const TPoint*& aVias, int32_t& aViaCount,
                          int32_t& aPassed, TPoint& aDestination, bool& aHasDestination) override {
            aDeparture = iDeparture;
            aDestination = iOnRoad;
            aHasDeparture = aHasDestination = true;
            aVias = nullptr;
            aViaCount = aPassed = 0;
            return true;
        }
        bool ExactDestination(TPoint& aOut) override {
            aOut = iExact;
            return iHasExact;
        }
        TFakePoiSets iSets;
        CSprite* iFlag = Solid(8, 12, KGreen);
        CSprite* iStart = Solid(8, 12, KBlue);
        TPoint iDeparture{742300, 4373600}, iOnRoad{742400, 4373700}, iExact{742520, 4373780};
        bool iHasExact = true;
        ~TPlaces() override {
            CSprite::Free(iFlag);
            CSprite::Free(iStart);
        }
    } places;
    CNostraveMapRenderDelegate delegate;
    delegate.SetPlaces(&places);
    TMapViewOptions& options = session.Options();
    options.iShowPois = 0;
    options.iRouteMarkerMode = 1;
    TPoint roadAt, exactAt, departureAt;
    session.Viewport().WorldToScreen(places.iOnRoad, roadAt);
    session.Viewport().WorldToScreen(places.iExact, exactAt);
    session.Viewport().WorldToScreen(places.iDeparture, departureAt);
    ASSERT_GT(std::abs(roadAt.x - exactAt.x) + std::abs(roadAt.y - exactAt.y), 30);
    auto pass = [&]() {
        EXPECT_EQ(session.Renderer().BeginDraw(options, session.Viewport(), session.Target(), nullptr, &delegate, 0), 0);
        while (session.Renderer().Draw(nullptr, nullptr, 0)) {
        }
        return rendertest::Picture(session);
    };
    // The flag (flat: raised by half its height) over its point.
    auto flagOver = [&](const std::vector<uint16_t>& aPicture, const TPoint& aAt) {
        return aPicture[size_t(aAt.y - 3) * size_t(session.Width()) + size_t(aAt.x)] == KGreen;
    };
    auto startOver = [&](const std::vector<uint16_t>& aPicture) {
        return aPicture[size_t(departureAt.y - 6) * size_t(session.Width()) + size_t(departureAt.x + 3)] == KBlue;
    };
    struct TCase {
        bool iOption, iHasExact, iAtRoad, iAtExact;
    };
    const TCase cases[] = {
        {false, true, true, false},  // the option off: on the road
        {true, true, false, true},   // on: at the exact point
        {true, false, true, false},  // on, but no entered point: on the road
    };
    for (const TCase& c : cases) {
        session.Renderer().SetShowExactDestination(c.iOption);
        places.iHasExact = c.iHasExact;
        const std::vector<uint16_t> picture = pass();
        EXPECT_EQ(flagOver(picture, roadAt), c.iAtRoad) << c.iOption << c.iHasExact;
        EXPECT_EQ(flagOver(picture, exactAt), c.iAtExact) << c.iOption << c.iHasExact;
        EXPECT_TRUE(startOver(picture)) << c.iOption << c.iHasExact;
    }
}
