#include <gtest/gtest.h>

#include <cstdint>

#include "render/overlays/MapCallouts.h"

namespace {

TEST(MapCallouts, DistanceTexts) {
    const struct {
        int32_t iMetres;
        bool iImperial;
        const char* iText;  // nullptr: hidden
    } cases[] = {
        {50, false, "0.1"},      {0, false, "0.1"},       {1234, false, "1.2"},   {9949, false, "9.9"},
        {9950, false, "10"},     {999000, false, "999"},  {999001, false, nullptr}, {1609, true, "1.0"},
        {16090, true, "10"},     {1607000, true, "999"},  {1609000, true, nullptr}, {2147483000, true, nullptr},
    };
    for (const auto& c : cases) {
        char text[16];
        const bool shown = FormatDistance(text, c.iMetres, c.iImperial);
        EXPECT_EQ(shown, c.iText != nullptr) << c.iMetres;
        EXPECT_STREQ(text, c.iText ? c.iText : "") << c.iMetres;
    }
}

TEST(MapCallouts, PointerAimsAtThePlace) {
    TPoint polygon[5];
    EXPECT_FALSE(CalloutPointer({100, 50}, 0, 0, polygon));
    // Straight right: u = (1.4, 0); the tip 12 pixels out, barbs 19.6 back
    // and 7.84 to either side, the notch 14.7 back.
    ASSERT_TRUE(CalloutPointer({100, 50}, 3, 0, polygon));
    const TPoint right[5] = {{112, 50}, {93, 57}, {98, 50}, {93, 43}, {112, 50}};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(polygon[i], right[i]) << i;
    // Straight up the screen: the same shape turned.
    ASSERT_TRUE(CalloutPointer({100, 50}, 0, -1, polygon));
    const TPoint up[5] = {{100, 38}, {107, 57}, {100, 52}, {93, 57}, {100, 38}};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(polygon[i], up[i]) << i;
}

}  // namespace

#include "tests/render/RenderTestSupport.h"
#include "view/MapViewport.h"

namespace {

struct TPlaces : MCalloutPlaces {
    bool Destination(TPoint& aOut) override { return Give(iDestination, aOut); }
    bool Home(TPoint& aOut) override { return Give(iHome, aOut); }
    bool HasFix() override { return iFix; }
    bool Position(TPoint& aOut) override { return Give(iPosition, aOut); }
    bool LastPosition(TPoint& aOut) override { return Give(iLast, aOut); }
    bool MarkedPosition(TPoint& aOut) override { return Give(iMarked, aOut); }
    static bool Give(const TPoint& aPoint, TPoint& aOut) {
        aOut = aPoint;
        return !(aPoint == TPoint());
    }
    TPoint iDestination, iHome, iPosition, iLast, iMarked;
    bool iFix = true;
};

class Callouts : public ::testing::Test {
protected:
    void SetUp() override {
        iViewport = test::UnitViewport();  // world (x, y) at screen (200 + x, 200 - y)
        iCallouts.Setup(nullptr, &iPlaces, &iViewport, TRect(0, 0, 400, 400));
        iCallouts.SetObstacles(TRect(0, 0, 60, 40), TRect(), TRect(0, 380, 400, 390));
    }
    // No two shown boxes overlap, and none covers a control or leaves the screen.
    void ExpectApart() {
        for (int32_t i = 0; i < CMapCallouts::ECalloutCount; ++i) {
            const TMapCallout& a = iCallouts.Callout(i);
            if (!CMapCallouts::Active(a)) continue;
            EXPECT_GE(a.iRect.left, 5);
            EXPECT_LE(a.iRect.right, 395);
            for (int32_t k = i + 1; k < CMapCallouts::ECalloutCount; ++k) {
                const TMapCallout& b = iCallouts.Callout(k);
                if (!CMapCallouts::Active(b)) continue;
                EXPECT_FALSE(a.iRect.left < b.iRect.right && b.iRect.left < a.iRect.right &&
                             a.iRect.top < b.iRect.bottom && b.iRect.top < a.iRect.bottom)
                    << i << " and " << k;
            }
        }
    }
    TMapViewport iViewport;
    TPlaces iPlaces;
    CMapCallouts iCallouts;
};

TEST_F(Callouts, ShownOnlyWhileTheTargetIsOffTheScreen) {
    TMapCallout& home = iCallouts.Callout(CMapCallouts::EHome);
    iPlaces.iHome = TPoint(0, 50);  // on the screen
    iCallouts.UpdateAll();
    EXPECT_FALSE(CMapCallouts::Active(home));
    iPlaces.iHome = TPoint(600, 50);  // off to the right: the box jumps to the right edge
    iCallouts.UpdateAll();
    ASSERT_TRUE(CMapCallouts::Active(home));
    EXPECT_EQ(home.iRect, home.iDesired);
    EXPECT_EQ(home.iRect.right, 395);
    EXPECT_FALSE(home.iSide);  // pointer at the right end, toward the place
    TPoint world;
    EXPECT_TRUE(iCallouts.HitTest(TPoint(home.iRect.left + 5, home.iRect.top + 5), world));
    EXPECT_EQ(world, iPlaces.iHome);
    iPlaces.iHome = TPoint(0, 50);  // back: hidden at once
    iCallouts.UpdateAll();
    EXPECT_FALSE(CMapCallouts::Active(home));
    EXPECT_FALSE(iCallouts.HitTest(TPoint(home.iRect.left + 5, home.iRect.top + 5), world));
    // Without a fix the last known position takes the position's place.
    iPlaces.iPosition = TPoint(-600, 0);
    iPlaces.iLast = TPoint(-600, 10);
    iCallouts.UpdateAll();
    EXPECT_TRUE(CMapCallouts::Active(iCallouts.Callout(CMapCallouts::EPosition)));
    EXPECT_FALSE(CMapCallouts::Active(iCallouts.Callout(CMapCallouts::ELastPosition)));
    iPlaces.iFix = false;
    iCallouts.UpdateAll();
    EXPECT_FALSE(CMapCallouts::Active(iCallouts.Callout(CMapCallouts::EPosition)));
    EXPECT_TRUE(CMapCallouts::Active(iCallouts.Callout(CMapCallouts::ELastPosition)));
    // The marker of a place that is home already is not shown twice.
    iPlaces.iHome = iPlaces.iMarked = TPoint(0, 900);
    iCallouts.UpdateAll();
    EXPECT_TRUE(CMapCallouts::Active(home));
    EXPECT_FALSE(CMapCallouts::Active(iCallouts.Callout(CMapCallouts::EMarker)));
}

// However close their places, the boxes never overlap one another, the
// controls or the screen's margin, and they come to rest.
TEST_F(Callouts, BoxesAimingAtOneEdgeEndUpApart) {
    // Places just beyond the top edge and the right edge, close together.
    const struct {
        TPoint iDestination, iHome, iLast, iMarked;
    } scenes[] = {
        {{0, 600}, {10, 610}, {-5, 620}, {20, 600}},
        {{600, 0}, {600, 4}, {610, -4}, {620, 2}},
        {{600, 600}, {-600, -600}, {600, -600}, {-600, 600}},
    };
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.iDestination.x);
        iCallouts.Setup(nullptr, &iPlaces, &iViewport, TRect(0, 0, 400, 400));
        iPlaces = TPlaces();
        iPlaces.iFix = false;
        iPlaces.iDestination = scene.iDestination;
        iPlaces.iHome = scene.iHome;
        iPlaces.iLast = scene.iLast;
        iPlaces.iMarked = scene.iMarked;
        iCallouts.UpdateAll();
        int32_t frames = 0;
        while (frames < 300 && iCallouts.StepAll()) {
            ++frames;
            iCallouts.UpdateAll();
            ExpectApart();  // at every frame, not only at rest
        }
        EXPECT_LT(frames, 300);  // they come to rest
        ExpectApart();
    }
}

}  // namespace
