// The icon menu: the grid and icon sizes by screen and item count, short
// rows centred, keys with their wrap and page commands, back targets, the
// pending selection replayed once, digits and letters, taps, overrides and
// the red cross of the alternative state.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include <vector>
#include "tests/ui/generic/GenericTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace icon_menu_test {

using namespace generictest;

namespace {

constexpr int32_t KIcon = (496 << 16) | 25;

TMenuPage Page(int32_t aItems, int32_t aStrip = 0) {
    TMenuPage page;
    page.iStrip = aStrip;
    for (int32_t i = 0; i < aItems; ++i) page.iItems.push_back({100 + i, KIcon, 4 + i % 3});
    return page;
}

class IconMenuTest : public testing::Test {
protected:
    CGadgetController& Controller() { return iUi->iUi.Controller(); }
    CTestIconMenu& Open(int32_t aWidth = 480, int32_t aHeight = 272) {
        if (!iUi || aWidth != iWidth || aHeight != iHeight) {
            iUi.reset();
            iUi = std::make_unique<TGenericUi>(aWidth, aHeight);
            iWidth = aWidth;
            iHeight = aHeight;
        }
        EXPECT_TRUE(iUi->iStarted);
        Controller().PushGadget(KTestIconMenu, &iSetup, 5, 0);
        return *static_cast<CTestIconMenu*>(Controller().GetGadget(KTestIconMenu));
    }

    std::unique_ptr<TGenericUi> iUi;
    int32_t iWidth = 0, iHeight = 0;
    TMenuSetup iSetup;
};

TEST_F(IconMenuTest, GridAndIconSizeFollowScreenAndItemCount) {
    struct TCase {
        int32_t iWidth, iHeight, iItems, iStrip;
        int32_t iColumns, iRows;
        TPoint iIcon;
    };
    const TCase cases[] = {
        {480, 272, 6, 0, 3, 2, {90, 60}},
        {480, 272, 5, 0, 3, 2, {90, 60}},
        {480, 272, 4, 0, 2, 2, {90, 60}},
        {480, 272, 2, 0, 2, 1, {90, 60}},
        {480, 272, 8, 6, 2, 1, {144, 96}},  // two in the grid, six in the strip
        {320, 240, 6, 0, 3, 2, {72, 48}},
        {240, 320, 6, 0, 2, 3, {72, 48}},
        {480, 200, 6, 0, 3, 2, {63, 42}},   // steps down until two rows fit
        {800, 480, 6, 0, 3, 2, {90, 60}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.iWidth) + "x" + std::to_string(c.iHeight) + " " + std::to_string(c.iItems));
        iSetup.iPages[0] = Page(c.iItems, c.iStrip);
        CTestIconMenu& menu = Open(c.iWidth, c.iHeight);
        EXPECT_EQ(menu.ItemCount(), c.iItems);
        EXPECT_EQ(menu.Columns(), c.iColumns);
        EXPECT_EQ(menu.Rows(), c.iRows);
        EXPECT_EQ(menu.IconSize(), c.iIcon);
        EXPECT_EQ(menu.IsHotspotPresent(CGenericIconMenuGadget::KStrip), c.iStrip > 0);
        menu.HandleCommand(KKeyBack);
        Controller().PopGadget();
    }
}

TEST_F(IconMenuTest, FiveItemsCentreTheirShortRowAndTooManyAreRefused) {
    iSetup.iPages[0] = Page(5);
    CTestIconMenu& menu = Open();
    const TRect first = menu.GetHotspot(CGenericIconMenuGadget::KFirstCell).Rect();
    const int32_t cell = first.right - first.left;
    // The second row starts half a cell in, so its two icons sit under the middle.
    EXPECT_EQ(menu.GetHotspot(CGenericIconMenuGadget::KFirstCell + 3).iLeft, first.left + cell / 2);
    EXPECT_EQ(menu.GetHotspot(CGenericIconMenuGadget::KFirstCell + 4).iLeft, first.left + cell + cell / 2);
    EXPECT_FALSE(menu.IsHotspotPresent(CGenericIconMenuGadget::KFirstCell + 5));
    // The icon sits above its text, both inside the cell.
    const TRect icon = menu.GetHotspot(CGenericIconMenuGadget::KFirstIcon).Rect();
    const TRect text = menu.GetHotspot(CGenericIconMenuGadget::KFirstText).Rect();
    EXPECT_EQ(icon.Size(), TPoint(90, 60));
    EXPECT_EQ(text.top, icon.bottom);
    EXPECT_GE(icon.left, first.left);
    EXPECT_LE(icon.right, first.right);
    // No more than six items without a strip.
    const int32_t texts[5] = {4, -1, -1, -1, -1};
    EXPECT_EQ(menu.AddItem(200, KIcon, texts), 1);
    EXPECT_EQ(menu.AddItem(201, KIcon, texts), 0);
}

TEST_F(IconMenuTest, KeysMoveTheFocusAndWrap) {
    iSetup.iPages[0] = Page(6);
    iSetup.iPages[0].iNext = 1;
    iSetup.iPages[1] = Page(2);
    CTestIconMenu& menu = Open();
    iUi->iUi.Frames(1);  // the update focuses the first item
    EXPECT_EQ(menu.FocusedItem(), 0);
    struct TStep {
        int32_t iKey, iFocus;
    };
    const TStep steps[] = {{KKeyRight, 1}, {KKeyDown, 4}, {KKeyDown, 4}, {KKeyUp, 1}, {KKeyEnd, 5},
                           {KKeyRight, 0},  // the last item wraps to the first
                           {KKeyLeft, 5},   // the first to the last
                           {KKeyHome, 0},   {KKeyPageDown, 3}};
    for (const TStep& s : steps) {
        menu.HandleCommand(s.iKey);
        EXPECT_EQ(menu.FocusedItem(), s.iFocus) << s.iKey;
    }
    menu.HandleCommand(KKeySelect);
    EXPECT_EQ(menu.iActivated, std::vector<int32_t>{103});
    EXPECT_EQ(iSetup.iState.iLastActivated, 3);
    // Digits activate by number; '7' turns to the next page.
    menu.HandleCommand('2');
    EXPECT_EQ(menu.iActivated.back(), 101);
    menu.HandleCommand('7');
    EXPECT_EQ(menu.CurrentPage(), 1);
    EXPECT_EQ(iSetup.iState.iPage, 1);
    EXPECT_EQ(menu.ItemCount(), 2);
    menu.HandleCommand('5');  // beyond the items: nothing
    EXPECT_EQ(menu.iActivated.size(), 2u);
}

TEST_F(IconMenuTest, BackTargetsAndLettersAndDisabledItems) {
    iSetup.iPages[0] = Page(3);
    iSetup.iPages[0].iBack = 2;
    iSetup.iPages[2] = Page(4);
    iSetup.iPages[2].iBack = 150;
    iSetup.iPages[3] = Page(1);
    iSetup.iStates[101] = CGenericIconMenuGadget::KItemDisabled;
    CTestIconMenu& menu = Open();
    menu.HandleCommand('2');  // disabled: only focused
    EXPECT_TRUE(menu.iActivated.empty());
    EXPECT_EQ(menu.FocusedItem(), 1);
    menu.HandleCommand(KKeySelect);
    EXPECT_TRUE(menu.iActivated.empty());
    // A letter activates the first enabled item whose text starts with it.
    const char initial = menu.GetText(6)[0];
    menu.HandleCommand(initial | 0x20);
    EXPECT_EQ(menu.iActivated, std::vector<int32_t>{102});
    menu.HandleCommand(KKeyBack);
    EXPECT_EQ(menu.CurrentPage(), 2);
    menu.HandleCommand(KKeyBack);
    EXPECT_EQ(menu.iActivated.back(), 150);
    iSetup.iPages[2].iBack = -1;
    menu.SetPage(2);
    menu.HandleCommand(KKeyBack);
    EXPECT_EQ(menu.iBacks, 1);
}

TEST_F(IconMenuTest, PendingSelectionIsReplayedOnce) {
    iSetup.iPages[0] = Page(4);
    iSetup.iState.iPendingSelection = 2;
    CTestIconMenu& menu = Open();
    EXPECT_EQ(menu.iActivated, std::vector<int32_t>{102});
    EXPECT_EQ(iSetup.iState.iPendingSelection, -1);
    EXPECT_EQ(iSetup.iState.iReplayed, 1);
    menu.Prepare();
    EXPECT_EQ(menu.iActivated.size(), 1u);
    // -10 replays key 15 (back), -11 key 14 (select).
    iSetup.iState.Reset();
    iSetup.iState.iPendingSelection = -10;
    menu.Prepare();
    EXPECT_EQ(menu.iBacks, 1);
}

TEST_F(IconMenuTest, TapsOverridesAndTheRedCross) {
    iSetup.iPages[0] = Page(3);
    CTestIconMenu& menu = Open();
    iUi->iUi.Frames(1);
    const TPoint cell = menu.GetHotspot(CGenericIconMenuGadget::KFirstCell + 2).Centre();
    Controller().PointerDown(cell, 1);
    Controller().PointerUp(cell, 1);
    EXPECT_EQ(menu.iActivated, std::vector<int32_t>{102});
    const TPoint back = menu.GetHotspot(CTitledGadget::KButton1).Centre();
    Controller().PointerDown(back, 1);
    Controller().PointerUp(back, 1);
    EXPECT_EQ(menu.iBacks, 1);

    menu.OverrideItemText(101, "Outside");
    menu.OverrideItemIcon(101, (496 << 16) | 30);
    EXPECT_STREQ(menu.Item(1).iLiteral, "Outside");
    EXPECT_EQ(menu.Item(1).iImage, (496 << 16) | 30);
    EXPECT_EQ(menu.Item(1).iTexts[0], 0);
    menu.RemoveOverride(101);
    EXPECT_EQ(menu.FindOverride(101), nullptr);
    EXPECT_EQ(menu.Item(1).iLiteral, nullptr);
    EXPECT_EQ(menu.Item(1).iTexts[0], 5);

    // The alternative state without an alternative icon keeps the icon and
    // shows the red cross over it.
    iUi->iUi.Environment().Features().SetFeature(207, 1);
    iSetup.iPages[0].iWithAlternatives = true;
    iSetup.iStates[100] = CGenericIconMenuGadget::KStateAlternative;
    menu.SetPage(0);
    EXPECT_EQ(menu.Item(0).iImage, KIcon);
    EXPECT_EQ(menu.Item(0).iOverlay, (497 << 16) | 3);
    EXPECT_EQ(menu.Item(1).iOverlay, -1);
}

TEST_F(IconMenuTest, NextPageSlidesTheOldPageOutToTheLeft) {
    iSetup.iPages[0] = Page(6);
    iSetup.iPages[0].iNext = 1;
    iSetup.iPages[1] = Page(2);
    iSetup.iPages[1].iPrevious = 0;
    Open();
    iUi->iUi.Environment().Features().SetFeature(206, 1);
    CTestIconMenu& menu = *static_cast<CTestIconMenu*>(Controller().CurrentGadget());
    iUi->iUi.Frames(1);
    CCanvas& canvas = *iUi->iUi.Environment().Screen();
    const TRect area = menu.GetHotspot(CGenericIconMenuGadget::KIconArea).Rect();
    const int32_t y = menu.GetHotspot(CGenericIconMenuGadget::KFirstIcon).Centre().y;
    auto row = [&] {
        std::vector<uint16_t> pixels;
        const uint16_t* line = reinterpret_cast<const uint16_t*>(canvas.Pixels()) + y * canvas.Width();
        pixels.assign(line + area.left, line + area.right);
        return pixels;
    };
    const std::vector<uint16_t> before = row();
    menu.HandleCommand('7');
    EXPECT_EQ(menu.CurrentPage(), 1);
    EXPECT_EQ(menu.AnimationState(), 3);
    iUi->iUi.Frames(1);
    EXPECT_EQ(menu.AnimationState(), 1);
    iUi->iUi.Advance(120);
    iUi->iUi.Frames(1);
    ASSERT_EQ(menu.AnimationState(), 1);
    // Part way: the old page, moved left by some offset, fills the left part.
    const std::vector<uint16_t> during = row();
    const int32_t width = int32_t(before.size());
    int32_t shift = -1;
    for (int32_t o = 1; o < width / 2 && shift < 0; ++o) {
        bool same = true;
        for (int32_t x = 0; x + o < width && same; ++x) same = during[size_t(x)] == before[size_t(x + o)] || x >= width - o;
        if (same) shift = o;
    }
    EXPECT_GT(shift, 0);
    iUi->iUi.Advance(400);
    iUi->iUi.Frames(2);
    EXPECT_EQ(menu.AnimationState(), 0);
    EXPECT_NE(row(), before);
}

TEST_F(IconMenuTest, FramedSmallSpriteIsScaledByFourInATallCell) {
    iSetup.iPages[0] = Page(3);
    const uint16_t red = 0xF810;  // pure red is the transparent key
    iSetup.iAfterBuild = [red](CGenericIconMenuGadget& aMenu) {
        // An owned 16 x 16 sprite on the last item, freed with the items.
        CSprite* sprite = CSprite::New(TPoint(16, 16), 1, 16);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) sprite->SetPixel16(x, y, red);
        aMenu.SetItemImage(sprite, 1, 1, 0);
    };
    CTestIconMenu& menu = Open();
    iUi->iUi.Frames(1);
    const TRect cell = menu.GetHotspot(CGenericIconMenuGadget::KFirstCell + 2).Rect();
    ASSERT_GE(cell.bottom - cell.top, 64);
    CCanvas& canvas = *iUi->iUi.Environment().Screen();
    const uint16_t* pixels = reinterpret_cast<const uint16_t*>(canvas.Pixels());
    int32_t reds = 0;
    for (int32_t y = cell.top; y < cell.bottom; ++y)
        for (int32_t x = cell.left; x < cell.right; ++x) reds += pixels[y * canvas.Width() + x] == red;
    EXPECT_GT(reds, 56 * 56);
    EXPECT_LE(reds, 64 * 64);
}

TEST_F(IconMenuTest, SwipesTurnPagesWithTheGesturesFeature) {
    iSetup.iPages[0] = Page(6);
    iSetup.iPages[0].iNext = 1;
    iSetup.iPages[1] = Page(2);
    iSetup.iPages[1].iPrevious = 0;
    iUi = std::make_unique<TGenericUi>(480, 272);
    iWidth = 480;
    iHeight = 272;
    iUi->iUi.Environment().Features().SetFeature(208, 1);  // before the menu is made
    CTestIconMenu& menu = Open();
    iUi->iUi.Frames(1);
    const int32_t y = menu.GetHotspot(CGenericIconMenuGadget::KIconArea).Centre().y;
    auto swipe = [&](int32_t aFrom, int32_t aTo) {
        Controller().PointerDown(TPoint(aFrom, y), 1);
        for (int32_t x = aFrom; aFrom < aTo ? x <= aTo : x >= aTo; x += aFrom < aTo ? 20 : -20)
            Controller().PointerMove(TPoint(x, y), 1);
        Controller().PointerUp(TPoint(aTo, y), 1);
    };
    swipe(100, 400);  // the first gesture: the next page
    EXPECT_EQ(menu.CurrentPage(), 1);
    EXPECT_TRUE(menu.iActivated.empty());
    swipe(400, 100);  // the second: the previous page
    EXPECT_EQ(menu.CurrentPage(), 0);
    swipe(400, 100);  // no previous page here: nothing
    EXPECT_EQ(menu.CurrentPage(), 0);
    EXPECT_TRUE(menu.iActivated.empty());
}

} // namespace

}  // namespace icon_menu_test
