// The panel framework: where the placement codes put a panel with the
// style's margins and the band kept free, what a text box fits and down to
// which font, the title row, the test-script position of a tab, and the
// style table's images.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "graphics/fonts/SpriteFont.h"
#include "screens/panels/NoRoutePanel.h"
#include "screens/panels/TabbedPanel.h"
#include "tests/screens/panels/PanelTestSupport.h"
#include "ui/framework/Gadget.h"

namespace {

using paneltest::TPanelUi;

class PanelFramework : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(iUi.iStarted); }
    TPanelUi iUi;
};

TEST_F(PanelFramework, PlacementCodesPutThePanelWhereTheScreenAsks) {
    struct TCase {
        int32_t iPlacement, iStyle, iBelowBand;
        TRect iOuter;
    };
    // 320 x 240, a panel of 162 x 100 (style 2: margins 11, 5; style 0 none).
    const TCase cases[] = {
        {EPanelTopCentre, 2, 0, TRect(79, 5, 241, 105)},
        {EPanelTopRight, 2, 0, TRect(147, 5, 309, 105)},
        {EPanelRightMiddle, 2, 0, TRect(147, 70, 309, 170)},
        {EPanelBottomRight, 2, 0, TRect(147, 135, 309, 235)},
        {EPanelBottomCentre, 2, 0, TRect(79, 135, 241, 235)},
        {EPanelBottomLeft, 2, 0, TRect(11, 135, 173, 235)},
        {EPanelLeftMiddle, 2, 0, TRect(11, 70, 173, 170)},  // right by the margin, not down
        {EPanelTopLeft, 2, 0, TRect(11, 5, 173, 105)},
        {EPanelFullScreen, 2, 0, TRect(0, 0, 320, 240)},
        {EPanelAbsolute, 2, 0, TRect(30, 40, 192, 140)},
        {EPanelTopRight, 0, 0, TRect(158, 0, 320, 100)},
        // The band: tops start 20 lower, bottoms end 20 higher, full screen stops above it.
        {EPanelTopRight, 2, 1, TRect(147, 25, 309, 125)},
        {EPanelBottomLeft, 2, 1, TRect(11, 115, 173, 215)},
        {EPanelRightMiddle, 2, 1, TRect(147, 60, 309, 160)},
        {EPanelFullScreen, 2, 1, TRect(0, 0, 320, 220)},
    };
    for (const TCase& c : cases) {
        CPanelSettings settings;
        settings.iPlacement = c.iPlacement;
        settings.iStyle = c.iStyle;
        settings.iBelowBand = c.iBelowBand;
        settings.iX = 30;
        settings.iY = 40;
        settings.iWidth = 162;
        settings.iHeight = 100;
        CPanel panel(&iUi.Environment());
        panel.SetSettings(&settings);
        panel.LayoutNow();
        EXPECT_EQ(panel.Outer(), c.iOuter) << "placement " << c.iPlacement << " band " << c.iBelowBand;
        EXPECT_EQ(settings.iChanged, 0);
    }
    // Placements 0 and 9 keep the rectangle the panel had.
    for (int32_t placement : {0, 9, 12}) {
        CPanelSettings settings;
        settings.iPlacement = EPanelTopRight;
        settings.iStyle = 2;
        settings.iWidth = 50;
        settings.iHeight = 50;
        CPanel panel(&iUi.Environment());
        panel.SetSettings(&settings);
        panel.LayoutNow();
        const TRect before = panel.Outer();
        settings.iPlacement = placement;
        panel.LayoutNow();
        EXPECT_EQ(panel.Outer(), before) << placement;
    }
}

TEST_F(PanelFramework, TheRouteSummaryPlaceOnTheSmallScreen) {
    // Style 2, placement 2, 162 wide and as high as the style says on 320 x 240.
    CPanelSettings settings;
    settings.iPlacement = EPanelTopRight;
    settings.iStyle = 2;
    settings.iWidth = TPanelStyle::Of(2).PanelWidth();
    settings.iHeight = TPanelStyle::Of(2).GetPanelHeight(240);
    CPanel panel(&iUi.Environment());
    panel.SetSettings(&settings);
    panel.LayoutNow();
    EXPECT_EQ(panel.Outer(), TRect(147, 5, 147 + 162, 5 + 191));
    EXPECT_EQ(panel.Inner(), TRect(151, 9, 305, 192));
    EXPECT_EQ(panel.Content(), panel.Inner());
    EXPECT_EQ(TPanelStyle::Of(3).GetPanelHeight(240), 191);
    EXPECT_EQ(TPanelStyle::Of(2).GetPanelHeight(272), 222);
    EXPECT_EQ(TPanelStyle::Of(0).GetPanelHeight(240), 222);
    EXPECT_EQ(TPanelStyle::Of(2).WideWidth(320), 296);
}

TEST_F(PanelFramework, TextBoxesShrinkDownToTheirMinimumFont) {
    struct TMinimum {
        int32_t iSize, iMinimum;
    };
    for (const TMinimum& m : {TMinimum{0, 0}, TMinimum{1, 1}, TMinimum{2, 1}, TMinimum{9, 1}, TMinimum{10, 10},
                              TMinimum{11, 10}, TMinimum{12, 10}, TMinimum{13, 1}, TMinimum{14, 10}, TMinimum{15, 1},
                              TMinimum{16, 16}}) {
        EXPECT_EQ(MinimumFontSize(m.iSize), m.iMinimum) << m.iSize;
    }
    CAnyGadget& screen = iUi.Screen();
    // A short text fits at the preferred size, one line.
    TPanelTextBox box;
    box.iWidth = 150;
    box.iHeight = 100;
    box.iLineLimit = 1;
    box.iFontSize = 2;
    EXPECT_EQ(box.Fit(Tbuf<32>("Monaco"), &screen), 1);
    EXPECT_EQ(box.iFontSize, 2);
    EXPECT_EQ(box.iLineLimit, 1);
    EXPECT_EQ(box.iHeight, screen.GetFont(2)->Height() + 1);
    EXPECT_EQ(box.iWidth, screen.GetFont(2)->TextWidth("Monaco"));
    // A text that would need three lines in a one-line title goes down to
    // font 1 (the minimum of font 2) and, still too wide, reports no fit.
    const Tbuf<128> longText("Centre Hospitalier Princesse Grace, Avenue Pasteur");
    TPanelTextBox title;
    title.iWidth = 150;
    title.iHeight = 100;
    title.iLineLimit = 1;
    title.iFontSize = 2;
    EXPECT_EQ(title.Fit(longText, &screen), 1);  // one line, cut, at the minimum size
    EXPECT_EQ(title.iFontSize, 1);
    // With a two-line limit it wraps and is found too long at the minimum.
    TPanelTextBox wrapped;
    wrapped.iWidth = 60;
    wrapped.iHeight = 100;
    wrapped.iLineLimit = 2;
    wrapped.iFontSize = 2;
    EXPECT_EQ(wrapped.Fit(longText, &screen), 0);
    EXPECT_EQ(wrapped.iFontSize, 1);
    EXPECT_EQ(wrapped.iLineLimit, 2);  // left as it was
    // Font 12 goes down to 10 and no further.
    TPanelTextBox large;
    large.iWidth = 80;
    large.iHeight = 300;
    large.iLineLimit = 2;
    large.iFontSize = 12;
    large.Fit(longText, &screen);
    EXPECT_EQ(large.iFontSize, 10);
    // An empty text: nothing when asked, else the height of one line.
    TPanelTextBox nothing;
    nothing.iWidth = 150;
    nothing.iHeight = 100;
    nothing.iFontSize = 2;
    nothing.iEmptyGivesNothing = 1;
    EXPECT_EQ(nothing.Fit(Tbuf<4>(), &screen), 1);
    EXPECT_EQ(nothing.Size(), TPoint(0, 0));
    EXPECT_EQ(nothing.iLineLimit, 0);
    TPanelTextBox oneLine;
    oneLine.iWidth = 150;
    oneLine.iHeight = 100;
    oneLine.iFontSize = 2;
    oneLine.iMinLines = 2;
    oneLine.Fit(Tbuf<4>(), &screen);
    EXPECT_EQ(oneLine.iHeight, 2 * (screen.GetFont(2)->Height() + 1));
}

TEST_F(PanelFramework, TitleRowAndItsIcon) {
    CNoRoutePossiblePanelSettings settings;
    settings.iPlacement = EPanelTopRight;
    settings.iStyle = 2;
    settings.iWidth = 162;
    settings.iHeight = 191;
    settings.iTitle.CopyZ("Close route summary");
    CNoRoutePossiblePanel panel(&iUi.Environment());
    panel.SetSettings(&settings);
    // Without an icon: the text colour, the row centred at the top + 3.
    panel.Layout();
    EXPECT_FALSE(panel.HasIcon());
    EXPECT_EQ(panel.TitleRowRect().top, panel.Inner().top + 3);
    EXPECT_EQ(panel.Content().top, panel.TitleRowRect().bottom);
    EXPECT_EQ(panel.TitleColour(), NearestColourIndex(0, 0, 0));
    // A 24-pixel icon: the highlight colour, the 3 rows given back, 14 more below.
    settings.iTitleIcon = {425, 29};
    panel.Layout();
    EXPECT_TRUE(panel.HasIcon());
    EXPECT_FALSE(panel.IconTooLarge());
    EXPECT_EQ(panel.IconRect().Size(), TPoint(30, 30));
    EXPECT_EQ(panel.TitleRowRect().top, panel.Inner().top);
    EXPECT_EQ(panel.Content().top, panel.TitleRowRect().bottom + 14);
    EXPECT_EQ(panel.TitleColour(), NearestColourIndex(0, 68, 135));
    EXPECT_EQ(panel.CTitledPanel::TextRect().left, panel.IconRect().right + 4);
    // A framed icon sits 6 rows lower.
    settings.iFramedIcon = 1;
    const TRect unframed = panel.IconRect();
    panel.Layout();
    EXPECT_EQ(panel.IconRect().top, unframed.top + 6);
    // An icon larger than the panel gets a 22 x 22 place.
    settings.iFramedIcon = 0;
    settings.iWidth = 28;
    settings.iPlacement = EPanelTopLeft;
    panel.Layout();
    EXPECT_TRUE(panel.IconTooLarge());
    // An empty title with no icon still takes one line of the title font.
    settings.iWidth = 162;
    settings.iTitleIcon = {-1, -1};
    settings.iTitle.SetLength(0);
    panel.Layout();
    EXPECT_EQ(panel.Content().top, panel.Inner().top + 3 + iUi.Screen().GetFont(2)->Height() + 1);
    EXPECT_EQ(panel.Name().Length(), int32_t(sizeof("Brasket_NoRoutePossiblePanel") - 1));
    EXPECT_EQ(panel.IsSupported(), 1);
    EXPECT_EQ(panel.IsEnabled(), 1);
}

TEST_F(PanelFramework, TabsTakeTheContainersPlaceAndScriptPosition) {
    CNoRoutePossiblePanelSettings firstSettings, secondSettings;
    firstSettings.iId = 12000;
    secondSettings.iId = 12007;
    for (CNoRoutePossiblePanelSettings* s : {&firstSettings, &secondSettings}) {
        s->iPlacement = EPanelBottomLeft;  // overruled by the container
        s->iStyle = 3;
        s->iWidth = 50;
        s->iHeight = 50;
        s->iTitle.CopyZ("Title");
        s->iTitleIcon = {425, 29};
    }
    CNoRoutePossiblePanel first(&iUi.Environment()), second(&iUi.Environment());
    first.SetSettings(&firstSettings);
    second.SetSettings(&secondSettings);
    CTabbedPanelSettings tabsSettings;
    tabsSettings.iId = 12006;
    tabsSettings.iPlacement = EPanelTopRight;
    tabsSettings.iStyle = 2;
    tabsSettings.iWidth = 162;
    tabsSettings.iHeight = 191;
    tabsSettings.iTabs[0] = &first;
    tabsSettings.iTabs[1] = &second;
    CTabbedPanel tabs(&iUi.Environment());
    tabs.SetSettings(&tabsSettings);
    tabs.Layout();
    first.Layout();
    EXPECT_EQ(first.Outer(), tabs.Outer());
    EXPECT_EQ(first.Style().iId, 2);  // the container's style
    // No title row: the content starts below the tab strip.
    EXPECT_EQ(first.Content().top, first.Inner().top + TPanelStyle::Of(2).TabStripHeight(&iUi.Screen()));
    // The current tab reports its settings' position, the other its tab.
    uitest::TScriptText current, other;
    first.DescribeForScript(current);
    second.Layout();
    second.DescribeForScript(other);
    EXPECT_NE(current.iText.find("id=I=12000\nis_tabbed=B=true\ncontainer=I=12006\nx=I=0\ny=I=0\nwidth=I=50\n"),
              std::string::npos) << current.iText;
    const TRect tab = tabs.TabTouchRect(&second);
    const std::string expected = "x=I=" + std::to_string(tab.left) + "\ny=I=" + std::to_string(tab.top) +
                                 "\nwidth=I=" + std::to_string(tab.right - tab.left) +
                                 "\nheight=I=" + std::to_string(tab.bottom - tab.top) + "\n";
    EXPECT_NE(other.iText.find(expected), std::string::npos) << other.iText;
    EXPECT_EQ(other.iText.find("title_icon_chunk"), std::string::npos);  // no title row laid out: no icon
}

TEST_F(PanelFramework, StyleTableImagesAndColours) {
    int32_t set = 0, a = 0, b = 0, c = 0, d = 0;
    EXPECT_TRUE(TPanelStyle::Of(2).ButtonImages(set, a, b, c));
    EXPECT_EQ((std::vector<int32_t>{set, a, b, c}), (std::vector<int32_t>{430, 0, 2, 4}));
    EXPECT_TRUE(TPanelStyle::Of(3).ButtonImages(set, a, b, c));
    EXPECT_EQ((std::vector<int32_t>{set, a, b, c}), (std::vector<int32_t>{430, 1, 3, 5}));
    EXPECT_FALSE(TPanelStyle::Of(1).ButtonImages(set, a, b, c));
    EXPECT_EQ((std::vector<int32_t>{set, a, b, c}), (std::vector<int32_t>{-1, -1, -1, -1}));
    struct TImage {
        bool (TPanelStyle::*iOperation)(int32_t&, int32_t&) const;
        int32_t iDay, iNight;
    };
    for (const TImage& image : {TImage{&TPanelStyle::NoTrafficImage, 15, 18}, TImage{&TPanelStyle::OnlineTrafficImage, 7, 10},
                                TImage{&TPanelStyle::TmcTrafficImage, 28, 27}, TImage{&TPanelStyle::DelayImage, 11, 14}}) {
        EXPECT_TRUE((TPanelStyle::Of(2).*image.iOperation)(set, a));
        EXPECT_EQ(set, 425);
        EXPECT_EQ(a, image.iDay);
        EXPECT_TRUE((TPanelStyle::Of(3).*image.iOperation)(set, a));
        EXPECT_EQ(a, image.iNight);
        EXPECT_FALSE((TPanelStyle::Of(0).*image.iOperation)(set, a));
        EXPECT_EQ(set, -1);
        EXPECT_EQ(a, -1);
    }
    EXPECT_TRUE(TPanelStyle::Of(2).TabImages(1, set, a, b, c, d));
    EXPECT_EQ((std::vector<int32_t>{set, a, b, c, d}), (std::vector<int32_t>{426, 32, 36, 40, 44}));
    EXPECT_TRUE(TPanelStyle::Of(3).TabImages(0, set, a, b, c, d));
    EXPECT_EQ((std::vector<int32_t>{a, b, c, d}), (std::vector<int32_t>{35, 39, 43, 45}));
    set = 7;
    EXPECT_FALSE(TPanelStyle::Of(0).TabImages(1, set, a, b, c, d));
    EXPECT_EQ(set, 7);  // untouched
    EXPECT_TRUE(TPanelStyle::Of(2).SectionImages(1, set, a, b));
    EXPECT_EQ((std::vector<int32_t>{a, b}), (std::vector<int32_t>{3, 7}));
    EXPECT_TRUE(TPanelStyle::Of(3).SectionImages(0, set, a, b));
    EXPECT_EQ((std::vector<int32_t>{a, b}), (std::vector<int32_t>{1, 5}));
    EXPECT_EQ(TPanelStyle::Of(2).AccentRgb().Value(), 0xF2C947u);
    EXPECT_EQ(TPanelStyle::Of(0).AccentRgb().Value(), 0xFF0000u);
    TRgb first, second;
    TPanelStyle::Of(3).BarColours(first, second);
    EXPECT_EQ(first.Value(), 0x6D5C40u);
    EXPECT_EQ(second.Value(), 0x968B77u);
    // The state images: the first set's frame by the three flags, the second by style.
    int32_t set1, frame1, set2, frame2;
    TPanelStyle::Of(2).StateImages(1, 0, 0, set1, frame1, set2, frame2);
    EXPECT_EQ((std::vector<int32_t>{set1, frame1, set2, frame2}), (std::vector<int32_t>{429, 3, 434, 1}));
    TPanelStyle::Of(3).StateImages(0, 1, 0, set1, frame1, set2, frame2);
    EXPECT_EQ((std::vector<int32_t>{frame1, frame2}), (std::vector<int32_t>{4, 5}));
    TPanelStyle::Of(3).StateImages(1, 1, 1, set1, frame1, set2, frame2);
    EXPECT_EQ((std::vector<int32_t>{frame1, frame2}), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(TPanelStyle::Of(2).TabStripHeight(&iUi.Screen()), 24);
}

TEST_F(PanelFramework, OutlinesOfTouchAreasWithTheHighlightFeature) {
    CNoRoutePossiblePanelSettings settings;
    settings.iPlacement = EPanelTopRight;
    settings.iStyle = 2;
    settings.iWidth = 162;
    settings.iHeight = 191;
    CTabbedPanelSettings tabsSettings = {};
    CNoRoutePossiblePanel panel(&iUi.Environment());
    panel.SetSettings(&settings);
    tabsSettings.iPlacement = EPanelTopRight;
    tabsSettings.iStyle = 2;
    tabsSettings.iWidth = 162;
    tabsSettings.iHeight = 191;
    tabsSettings.iTabs[0] = &panel;
    CTabbedPanel tabs(&iUi.Environment());
    tabs.SetSettings(&tabsSettings);
    iUi.ClearScreen();
    tabs.Draw(nullptr);
    const TRect touch = tabs.TabTouch(0);
    EXPECT_NE(iUi.Pixel(touch.left, touch.top + 10), KPanelOutline565);
    iUi.Environment().Features().SetFeature(KFeatureHighlightHotspots, 1);
    tabs.Draw(nullptr);
    EXPECT_EQ(iUi.Pixel(touch.left, touch.top + 10), KPanelOutline565);
    EXPECT_EQ(iUi.Pixel(touch.right - 1, touch.bottom - 1), KPanelOutline565);
}

}  // namespace
