// The concrete panels' layouts and behaviour: tab widths and taps, the
// stepper's button gaps, the services panel's sections and pointer
// tracking, the phone-for-help arrow, the zoom bar's knob and touch parts,
// the where-am-I coordinates, the message panel's arrangements, the traffic
// incident rows and the route summary's address, delay line, blocks and
// progress bar.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "foundation/active/Active.h"
#include "graphics/fonts/SpriteFont.h"
#include "screens/panels/NoRoutePanel.h"
#include "screens/panels/PhoneForHelpPanel.h"
#include "screens/panels/RouteSummaryPanel.h"
#include "screens/panels/ServicesPanel.h"
#include "screens/panels/StepperPanels.h"
#include "screens/panels/TabbedPanel.h"
#include "screens/panels/TrafficIncidentPanel.h"
#include "screens/panels/WhereAmIPanel.h"
#include "screens/panels/ZoomBarPanel.h"
#include "tests/screens/panels/PanelTestSupport.h"
#include "tests/support/Harness.h"
#include "ui/framework/Gadget.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace panels_test {

namespace {

using paneltest::TPanelUi;

class Panels : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(iUi.iStarted); }
    template <class S> void TopRight(S& aSettings, int32_t aStyle = 2) {
        aSettings.iStyle = aStyle;
        aSettings.iPlacement = EPanelTopRight;
        aSettings.iWidth = 162;
        aSettings.iHeight = 191;
    }
    TPanelUi iUi;
};

// ---- tabs ---------------------------------------------------------------------------------------

TEST_F(Panels, TabsShareTheStripAndAdvanceOnAnyTap) {
    CPanelSettings tabSettings[3];
    CPanel first(&iUi.Environment()), second(&iUi.Environment()), third(&iUi.Environment());
    CPanel* tabPanels[3] = {&first, &second, &third};
    CTabbedPanelSettings settings;
    settings.iStyle = 2;
    settings.iPlacement = EPanelAbsolute;
    // A strip of 300 pixels: the outer rectangle grown by inset 4 + 2 each side.
    settings.iX = 10;
    settings.iY = 30;
    settings.iWidth = 300 - 12;
    settings.iHeight = 150;
    for (int32_t i = 0; i < 3; ++i) {
        tabSettings[i].iId = 100 + i;
        tabPanels[i]->SetSettings(&tabSettings[i]);
        settings.iTabs[i] = tabPanels[i];
    }
    CTabbedPanel tabs(&iUi.Environment());
    tabs.SetSettings(&settings);
    tabs.Layout();
    EXPECT_EQ(tabs.TabCount(), 3);
    EXPECT_EQ(tabs.StripRect(), TRect(4, 30, 304, 54));
    EXPECT_EQ(tabs.TabWidth(), 98);  // (300 - 2 x 2) / 3
    EXPECT_EQ(tabs.TabRect(0), TRect(4, 30, 102, 54));
    EXPECT_EQ(tabs.TabRect(1), TRect(104, 30, 202, 54));
    EXPECT_EQ(tabs.TabRect(2).left, 204);
    EXPECT_EQ(tabs.TabRect(2).right, 304);  // the remainder of the division
    EXPECT_EQ(tabs.TabTouch(0), TRect(0, 26, 106, 58));
    for (CPanel* tab : tabPanels) EXPECT_EQ(tab->Container(), &tabs);
    // Tapping the current tab, or any other, moves on; the new tab is marked shown.
    EXPECT_EQ(tabs.CurrentTab(), 0);
    EXPECT_EQ(tabs.HandlePointerUp(TPoint(50, 40)), 1);
    EXPECT_EQ(tabs.CurrentTab(), 1);
    EXPECT_TRUE(second.IsJustShown());
    EXPECT_EQ(settings.iChanged, 1);
    EXPECT_EQ(tabs.HandlePointerUp(TPoint(250, 40)), 1);
    EXPECT_EQ(tabs.CurrentTab(), 2);
    EXPECT_EQ(tabs.HandlePointerUp(TPoint(250, 40)), 1);
    EXPECT_EQ(tabs.CurrentTab(), 0);
    // Below the strip the release is not the container's.
    EXPECT_EQ(tabs.HandlePointerUp(TPoint(150, 120)), 0);
    // Presses inside the panel are taken, outside not.
    EXPECT_EQ(tabs.HandlePointerDown(TPoint(150, 120)), 1);
    EXPECT_EQ(tabs.HandlePointerMove(TPoint(5, 200)), 0);
    // Touch rectangles at the screen's right edge end one pixel inside it.
    settings.iX = 320 - 288;
    tabs.Layout();
    EXPECT_EQ(tabs.TabTouch(2).right, 319);
    // One tab: a tap on the strip gives the same tab again.
    CTabbedPanelSettings single;
    single.iStyle = 2;
    single.iPlacement = EPanelTopRight;
    single.iWidth = 162;
    single.iHeight = 191;
    single.iTabs[0] = &first;
    CTabbedPanel one(&iUi.Environment());
    one.SetSettings(&single);
    one.Layout();
    EXPECT_EQ(one.HandlePointerUp(one.StripRect().Center()), 1);
    EXPECT_EQ(one.CurrentTab(), 0);
    uitest::TScriptText text;
    one.DescribeHotspotsForScript(text);
    EXPECT_NE(text.iText.find("HOTSPOT_-1=T=\nid=S=TAB_ADVANCE\ntype=I=0\nis_enabled=B=true\n"), std::string::npos)
        << text.iText;
}

// ---- steppers -------------------------------------------------------------------------------------

TEST_F(Panels, StepperButtonsSpreadOverTheRow) {
    CGenericStepperPanelSettings settings;
    TopRight(settings);
    settings.iTitle.CopyZ("1/3");
    const CSprite* image = iUi.Screen().GetImage(492, 5);
    const int32_t w = image->Width();
    CGenericStepperPanelValues values;
    values.iFirstText.CopyZ("Casino");
    CGenericStepperPanel panel(&iUi.Environment());
    panel.SetValues(&values);
    for (int32_t count = 1; count <= 3; ++count) {
        settings.Reset();
        TopRight(settings);
        for (int32_t i = 0; i < count; ++i) {
            settings.iButtonImage[i] = {492, 5};
            settings.iButtonLabel[i].CopyZ("Call");
            settings.iButtonCommand[i] = 40 + i;
        }
        panel.SetSettings(&settings);
        panel.Layout();
        ASSERT_EQ(panel.ButtonCount(), count);
        const TRect row = panel.ButtonRowRect();
        const int32_t total = count * (w - 4);
        const int32_t gap = count == 3 ? (row.right - row.left - total) / 2 : (row.right - row.left - total) / (count + 1);
        EXPECT_EQ(panel.Gap(), gap) << count;
        if (count < 3) {
            // Equal gaps at both ends and between the buttons.
            const int32_t leftGap = panel.ButtonImageRect(0).left + 2 - row.left;
            EXPECT_EQ(leftGap, gap) << count;
            if (count == 2) {
                EXPECT_EQ(panel.ButtonImageRect(1).left - panel.ButtonImageRect(0).left, gap + (w - 4)) << count;
            }
        } else {
            // No outer gaps: the first button starts 2 pixels left of the row.
            EXPECT_EQ(panel.ButtonImageRect(0).left, row.left - 2);
            EXPECT_EQ(panel.ButtonImageRect(2).left, row.left + 2 * gap + 2 * (w - 4) - 2);
        }
        TRect touch;
        ASSERT_EQ(panel.GetButtonRect(40 + count - 1, touch), 1);
        TRect expected = panel.ButtonImageRect(count - 1);
        expected.Union(panel.ButtonLabelRect(count - 1));
        expected.Grow(3, 3);
        expected.MoveBy(panel.ButtonOffset());
        EXPECT_EQ(touch, expected);
        EXPECT_EQ(panel.GetButtonRect(99, touch), 0);
    }
    // An image set of -1 ends the list: a later button is not shown.
    settings.Reset();
    TopRight(settings);
    settings.iButtonImage[0] = {492, 5};
    settings.iButtonImage[2] = {492, 9};
    settings.iButtonCommand[2] = 42;
    panel.SetSettings(&settings);
    panel.Layout();
    EXPECT_EQ(panel.ButtonCount(), 1);
    TRect touch;
    EXPECT_EQ(panel.GetButtonRect(42, touch), 0);
    // A row wider than the panel shows no buttons.
    settings.iWidth = 40;
    panel.Layout();
    EXPECT_EQ(panel.ButtonCount(), 0);
    // The texts sit in the middle of the free height, the buttons at the bottom.
    settings.iWidth = 162;
    panel.Layout();
    const int32_t free = panel.Content().bottom - panel.Content().top - panel.Gap();
    EXPECT_EQ(panel.TextOffset(), TPoint(0, free / 2));
    EXPECT_EQ(panel.ButtonOffset(), TPoint(0, free - 2));
    // A search result without a rating keeps the rating's room.
    CSearchResultsStepperPanelSettings resultSettings;
    TopRight(resultSettings);
    CSearchResultsStepperPanelValues result;
    result.iFirstText.CopyZ("Cafe");
    CSearchResultsStepperPanel resultPanel(&iUi.Environment());
    resultPanel.SetSettings(&resultSettings);
    resultPanel.SetValues(&result);
    resultPanel.Layout();
    EXPECT_EQ(resultPanel.RatingRect().bottom - resultPanel.RatingRect().top, iUi.Screen().GetFont(2)->Height() + 1);
    EXPECT_EQ(resultPanel.StarRect().Size(), iUi.Screen().GetImage(216, 0)->Size());
    const int32_t resultFree = resultPanel.Content().bottom - resultPanel.Content().top;
    EXPECT_EQ(resultPanel.RatingOffset(), TPoint(0, 2 * (resultFree / 4)));
    uitest::TScriptText text;
    resultPanel.DescribeForScript(text);
    EXPECT_NE(text.iText.find("panel_main_caption=S=Cafe\npanel_sub_caption=S=\npanel_rating_text=S=\npanel_num_stars=I=-1\n"),
              std::string::npos) << text.iText;
}

// ---- services ---------------------------------------------------------------------------------------

class ServicesPanel : public Panels {
protected:
    void SetUp() override {
        Panels::SetUp();
        TopRight(iSettings);
        iSettings.iTitle.CopyZ("QUORET");
        iSettings.iWaitingForServices = 0;
        iValues.iTraffic.iWaiting = iValues.iFuel.iWaiting = iValues.iCameras.iWaiting = iValues.iWeather.iWaiting = 0;
        iValues.iTraffic.iTitle.CopyZ("Traffic on your route");
        iValues.iTraffic.iLine1.CopyZ("Delay 4 min");
        iValues.iFuel.iTitle.CopyZ("Cheapest along route");
        iValues.iFuel.iLine1.CopyZ("1.689");
        iValues.iCameras.iTitle.CopyZ("Safety cameras");
        iValues.iWeather.iTitle.CopyZ("Weather at destination");
        iPanel.SetValues(&iValues);
    }
    std::vector<int32_t> Kinds() {
        std::vector<int32_t> kinds;
        for (int32_t i = 0; i < iPanel.SectionCount(); ++i) kinds.push_back(iPanel.SectionKind(i));
        return kinds;
    }
    CQuoretPanelSettings iSettings;
    CQuoretPanelValues iValues;
    CQuoretPanel iPanel{&iUi.Environment()};
};

TEST_F(ServicesPanel, AtMostThreeSectionsInTheirOrder) {
    struct TCase {
        int32_t iTraffic, iFuel, iCameras, iWeather, iHidden;
        std::vector<int32_t> iKinds;
    };
    const TCase cases[] = {
        {1, 1, 1, 1, 0, {EServiceTraffic, EServiceFuel, EServiceCameras}},  // four offered give three
        {1, 1, 1, 1, 1, {EServiceTraffic, EServiceFuel, EServiceWeather}},  // the hidden cameras make room
        {0, 1, 0, 1, 0, {EServiceFuel, EServiceWeather}},
        {0, 0, 1, 0, 1, {}},
        {1, 0, 0, 0, 0, {EServiceTraffic}},
    };
    for (const TCase& c : cases) {
        iSettings.iHasTraffic = c.iTraffic;
        iSettings.iHasFuel = c.iFuel;
        iSettings.iHasCameras = c.iCameras;
        iSettings.iHasWeather = c.iWeather;
        iValues.iCameras.iHidden = c.iHidden;
        iPanel.SetSettings(&iSettings);
        EXPECT_EQ(Kinds(), c.iKinds);
        for (int32_t i = 0; i < iPanel.SectionCount(); ++i) {
            EXPECT_EQ(iPanel.SectionLines(i), iPanel.SectionKind(i) == EServiceFuel ? 2 : 3);
        }
    }
    // While waiting for the route or the services there are no sections.
    iSettings.iWaitingForRoute = 1;
    iPanel.SetSettings(&iSettings);
    EXPECT_EQ(iPanel.SectionCount(), 0);
    EXPECT_STREQ(iPanel.SectionTitle(0), "InvalidTitle");
}

TEST_F(ServicesPanel, ThreeSectionsSpreadOneOrTwoStandAtTheTop) {
    // As the first tab of several, the content starts below the strip.
    CPanel other(&iUi.Environment());
    CPanelSettings otherSettings;
    other.SetSettings(&otherSettings);
    CTabbedPanelSettings tabsSettings;
    TopRight(tabsSettings);
    tabsSettings.iTabs[0] = &iPanel;
    tabsSettings.iTabs[1] = &other;
    CTabbedPanel tabs(&iUi.Environment());
    tabs.SetSettings(&tabsSettings);
    iSettings.iHasTraffic = iSettings.iHasFuel = iSettings.iHasCameras = 1;
    iPanel.SetSettings(&iSettings);
    iPanel.Layout();
    ASSERT_EQ(iPanel.SectionCount(), 3);
    const int32_t top = iPanel.Inner().top + 24;
    int32_t sum = 0;
    for (int32_t i = 0; i < 3; ++i) sum += iPanel.SectionRect(i).bottom - iPanel.SectionRect(i).top;
    const int32_t spacing = (iPanel.Inner().bottom - top - sum) / 4;
    EXPECT_EQ(iPanel.SectionRect(0).top, top + spacing);
    EXPECT_EQ(iPanel.SectionRect(1).top, iPanel.SectionRect(0).bottom + spacing);
    EXPECT_EQ(iPanel.SectionRect(2).top, iPanel.SectionRect(1).bottom + spacing);
    EXPECT_EQ(iPanel.SectionRect(1).bottom - iPanel.SectionRect(1).top, iUi.Screen().GetImage(426, 0)->Height());
    EXPECT_EQ(iPanel.SectionRect(0).bottom - iPanel.SectionRect(0).top, iUi.Screen().GetImage(426, 4)->Height());
    iSettings.iHasCameras = 0;
    iPanel.SetSettings(&iSettings);
    iPanel.Layout();
    ASSERT_EQ(iPanel.SectionCount(), 2);
    EXPECT_EQ(iPanel.SectionRect(0).top, top);
    EXPECT_EQ(iPanel.SectionRect(1).top, iPanel.SectionRect(0).bottom + 4);
}

TEST_F(ServicesPanel, PressesFollowThePointerAndTapsTellTheKind) {
    test::ScopedVirtualClock clock(0);
    iSettings.iHasFuel = iSettings.iHasWeather = 1;
    iPanel.SetSettings(&iSettings);
    iPanel.Layout();
    ASSERT_EQ(iPanel.SectionCount(), 2);
    const TPoint onWeather = iPanel.SectionRect(1).Center();
    // The kind, not the position: the weather section is the second.
    EXPECT_EQ(iPanel.ItemAt(onWeather), EServiceWeather);
    EXPECT_EQ(iPanel.ItemAt(iPanel.SectionRect(0).Center()), EServiceFuel);
    EXPECT_EQ(iPanel.ItemAt(TPoint(5, 5)), -1);
    // Without a usable route presses are swallowed and nothing is pressed.
    EXPECT_EQ(iPanel.HandlePointerDown(onWeather), 1);
    EXPECT_EQ(iPanel.SectionPressed(1), 0);
    EXPECT_EQ(iPanel.HandlePointerUp(onWeather), 0);
    // The waiting view: no kind, a tap inside moves a container on.
    iSettings.iWaitingForServices = 1;
    iPanel.SetSettings(&iSettings);
    iPanel.Layout();
    EXPECT_EQ(iPanel.ItemAt(onWeather), -1);
    EXPECT_EQ(iPanel.HandlePointerMove(onWeather), 1);
    CPanel other(&iUi.Environment());
    CPanelSettings otherSettings;
    other.SetSettings(&otherSettings);
    CTabbedPanelSettings tabsSettings;
    TopRight(tabsSettings);
    tabsSettings.iTabs[0] = &iPanel;
    tabsSettings.iTabs[1] = &other;
    CTabbedPanel tabs(&iUi.Environment());
    tabs.SetSettings(&tabsSettings);
    tabs.Layout();
    EXPECT_EQ(iPanel.HandlePointerUp(iPanel.Outer().Center()), 1);
    EXPECT_EQ(tabs.CurrentTab(), 1);
    // The spinner steps one frame every 333 ms through frames 6 to 17.
    clock->Set(0);
    EXPECT_EQ(CQuoretPanel::SpinnerFrame(), 6);
    clock->Set(332);
    EXPECT_EQ(CQuoretPanel::SpinnerFrame(), 6);
    clock->Set(333);
    EXPECT_EQ(CQuoretPanel::SpinnerFrame(), 7);
    clock->Set(333 * 11);
    EXPECT_EQ(CQuoretPanel::SpinnerFrame(), 17);
    clock->Set(333 * 12);
    EXPECT_EQ(CQuoretPanel::SpinnerFrame(), 6);
}

TEST_F(ServicesPanel, WaitingViewAndUnavailableServices) {
    iSettings.iWaitingForServices = 1;
    iValues.iWaitingTitle.CopyZ("Please wait...");
    iValues.iWaitingText.CopyZ("Getting live information...");
    iPanel.SetSettings(&iSettings);
    iPanel.Layout();
    const int32_t free = iPanel.Content().bottom - iPanel.Content().top;
    EXPECT_EQ(iPanel.SpinnerOffset(), TPoint(0, 2 * (free / 4)));
    EXPECT_EQ(iPanel.WaitingTextOffset(), TPoint(0, 3 * (free / 4)));
    EXPECT_EQ(iPanel.SpinnerRect().Size(), iUi.Screen().GetImage(196, 6)->Size());
    // Every service unavailable: only the text, centred in the free height.
    iSettings.iWaitingForServices = 0;
    iSettings.iAllUnavailable = 1;
    iPanel.SetSettings(&iSettings);
    iPanel.Layout();
    const int32_t allFree = iPanel.Content().bottom - iPanel.Content().top;
    EXPECT_EQ(iPanel.WaitingTextOffset(), TPoint(0, allFree / 2));
    // An unavailable weather section shows the unavailable icon as its picture.
    iSettings.iAllUnavailable = 0;
    iSettings.iHasWeather = 1;
    iValues.iWeather.iUnavailable = 1;
    iPanel.SetSettings(&iSettings);
    iPanel.Layout();
    EXPECT_EQ(iValues.iWeather.iImage.iSet, 425);
    EXPECT_EQ(iValues.iWeather.iImage.iFrame, 38);
    uitest::TScriptText text;
    iPanel.DescribeForScript(text);
    EXPECT_NE(text.iText.find("quoretpanel_WeatherUnavailable=B=true\nquoretpanel_WeatherTitle=S=Weather at destination\n"
                              "quoretpanel_WeatherChunkId=I=425\nquoretpanel_WeatherItemId=I=38\n"),
              std::string::npos) << text.iText;
}

// ---- phone for help ------------------------------------------------------------------------------------

TEST_F(Panels, PhoneForHelpArrowPointsTowardsThePlace) {
    struct TCase {
        int32_t iBearing, iAngle;
        TPoint iTip;  // the first point, around (0, 0)
    };
    const TCase cases[] = {
        {9000, 27000, TPoint(-9, 0)},  // 90 degrees to the left: pointing left
        {27000, 9000, TPoint(9, 0)},   // pointing right
        {0, 0, TPoint(0, -9)},         // straight ahead: up
        {36000, 0, TPoint(0, -9)},
        {-1, 0, TPoint(0, -9)},        // after Reset
        {4449, 31600, TPoint(-6, -6)},  // rounds to 44 degrees
        {4450, 31500, TPoint(-6, -6)},  // and to 45
        {18000, 18000, TPoint(0, 9)},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(CPhoneForHelpPanel::ArrowAngle(c.iBearing), c.iAngle) << c.iBearing;
        TPoint points[4];
        CPhoneForHelpPanel::ArrowPoints(c.iBearing, points);
        EXPECT_EQ(points[0], c.iTip) << c.iBearing;
    }
    // Up: the outline (0, -9), (5, 7), (0, 5), (-5, 7).
    TPoint up[4];
    CPhoneForHelpPanel::ArrowPoints(0, up);
    EXPECT_EQ(up[1], TPoint(5, 7));
    EXPECT_EQ(up[2], TPoint(0, 5));
    EXPECT_EQ(up[3], TPoint(-5, 7));

    CPhoneForHelpPanelSettings settings;
    settings.iPlacement = EPanelAbsolute;
    settings.iStyle = 2;
    settings.iX = 12;
    settings.iY = 148;
    settings.iWidth = 200;
    settings.iHeight = 60;
    EXPECT_EQ(settings.iIcon.iSet, -1);
    CPhoneForHelpPanelValues values;
    values.iDescription.CopyZ("Hospital");
    values.iNumber.CopyZ("112");
    CPhoneForHelpPanel panel(&iUi.Environment());
    panel.SetSettings(&settings);
    // Without values nothing is described.
    uitest::TScriptText none;
    EXPECT_EQ(panel.DescribeForScript(none), 0);
    EXPECT_TRUE(none.iText.empty());
    panel.SetValues(&values);
    panel.Layout();
    // No arrow: the texts start at the content's left edge; the free height
    // is spread in thirds.
    EXPECT_EQ(panel.DescriptionRect().left, panel.Inner().left);
    const int32_t free = panel.Content().bottom - panel.Content().top;
    EXPECT_EQ(panel.DescriptionOffset(), TPoint(0, free / 3));
    EXPECT_EQ(panel.NumberOffset(), TPoint(0, 2 * (free / 3)));
    values.iArrow = 1;
    panel.Layout();
    const CSprite* image = iUi.Screen().GetImage(143, 2);
    EXPECT_EQ(panel.ArrowRect().Size(), image->Size());
    EXPECT_EQ(panel.DescriptionRect().left, panel.ArrowRect().right + image->Width() / 3);
    // The arrow is white with a fix, bluish grey without.
    values.iRelativeBearing = 0;
    values.iFix = 1;
    iUi.ClearScreen();
    panel.Draw(nullptr);
    const TPoint centre = panel.ArrowRect().Center();
    EXPECT_EQ(iUi.Pixel(centre.x, centre.y - 4), 0xFFFF);
    values.iFix = 0;
    panel.Draw(nullptr);
    EXPECT_EQ(iUi.Pixel(centre.x, centre.y - 4), Rgb565(NearestColourIndex(128, 128, 200)));
    uitest::TScriptText text;
    EXPECT_EQ(panel.DescribeForScript(text), 1);
    EXPECT_NE(text.iText.find("phone_for_help_description=S=Hospital\nphone_for_help_number=S=112\n"), std::string::npos);
}

// ---- zoom bar ------------------------------------------------------------------------------------------

TEST_F(Panels, ZoomBarKnobStaysOnTheSlider) {
    CZoomBarPanelSettings settings;
    settings.iStyle = 2;
    settings.iPlacement = EPanelTopLeft;
    settings.iWidth = 20;
    settings.iHeight = 191;
    CZoomBarPanelValues values;
    CZoomBarPanel panel(&iUi.Environment());
    panel.SetSettings(&settings);
    panel.SetValues(&values);
    EXPECT_EQ(panel.ImageSet(), 432);  // a 191-high panel on the 240-high screen
    panel.Layout();
    const TRect slider = panel.SliderRect();
    const int32_t k = iUi.Screen().GetImage(432, 13)->Height();
    struct TCase {
        int32_t iCentre, iTop;
    };
    const TCase cases[] = {
        {-50, slider.top + 6},                  // above: at the top + 6
        {slider.top + 6 + k / 2, slider.top + 6},
        {100, 100 - k / 2},                     // inside: centred on the value
        {slider.bottom - 6 - k / 2, slider.bottom - 6 - k},
        {1000, slider.bottom - 6 - k},          // far below: its bottom at the bottom - 6
    };
    for (const TCase& c : cases) {
        values.iKnobCentreY = c.iCentre;
        EXPECT_EQ(panel.KnobPosition(), TPoint(slider.left - 8, c.iTop)) << c.iCentre;
    }
    // The touch parts are 6 pixels larger than the buttons on every side.
    TRect part;
    ASSERT_EQ(panel.GetPartRect(CZoomBarPanel::KPartPlus, part), 1);
    TRect plus = panel.PlusRect();
    plus.Grow(6, 6);
    EXPECT_EQ(part, plus);
    ASSERT_EQ(panel.GetPartRect(CZoomBarPanel::KPartMinus, part), 1);
    EXPECT_EQ(part.top, panel.MinusRect().top - 6);
    ASSERT_EQ(panel.GetPartRect(CZoomBarPanel::KPartTrack, part), 1);
    EXPECT_EQ(panel.GetPartRect(3, part), 0);
    // The minus button at the top, plus at the bottom, the track between them.
    EXPECT_LE(panel.MinusRect().bottom, panel.TrackRect().top);
    EXPECT_LE(panel.TrackRect().bottom, panel.PlusRect().top);
    EXPECT_EQ(panel.TrackRect().Size(), iUi.Screen().GetImage(432, 8)->Size());
    // A 222-high panel takes the taller images.
    TPanelUi large(480, 272);
    CZoomBarPanel tall(&large.Environment());
    tall.SetSettings(&settings);
    EXPECT_EQ(tall.ImageSet(), 431);
    uitest::TScriptText text;
    panel.DescribeForScript(text);
    EXPECT_NE(text.iText.find("zoombar_plus_botton_width=I=" + std::to_string(panel.PlusRect().right - panel.PlusRect().left)),
              std::string::npos) << text.iText;
    EXPECT_NE(text.iText.find("zoombar_slider_height=I=" + std::to_string(slider.bottom - slider.top)), std::string::npos);
}

// ---- where am I -----------------------------------------------------------------------------------------

TEST_F(Panels, WhereAmICoordinateRows) {
    CWhereAmIPanelSettings settings;
    TopRight(settings);
    settings.iTitle.CopyZ("Where am I?");
    CWhereAmIPanelValues values;
    values.iText.CopyZ("Avenue de la Costa");
    values.iLatitude.CopyZ("N 43.73950");
    values.iLongitude.CopyZ("E 7.4");
    CWhereAmIPanel panel(&iUi.Environment());
    panel.SetSettings(&settings);
    panel.SetValues(&values);
    panel.Layout();
    EXPECT_EQ(panel.LatitudeNumber().Length(), 8);  // "43.73950"
    // Both rows as wide as the wider number + 25, at the same left edge.
    EXPECT_EQ(panel.LatitudeRow().left, panel.LongitudeRow().left);
    EXPECT_EQ(panel.LatitudeRow().right, panel.LongitudeRow().right);
    EXPECT_EQ(panel.LatitudeRow().bottom, panel.LongitudeRow().top);
    EXPECT_EQ(panel.LatitudeRow().right - panel.LatitudeRow().left,
              iUi.Screen().GetFont(5)->TextWidth("43.73950") + 25);
    // A coordinate of fewer than two characters makes both "? ??????".
    values.iLongitude.CopyZ("E");
    panel.Layout();
    Tbuf<64> latitude(values.iLatitude), longitude(values.iLongitude);
    EXPECT_STREQ(latitude.PtrZ(), "? ??????");
    EXPECT_STREQ(longitude.PtrZ(), "? ??????");
    Tbuf<16> number(panel.LatitudeNumber());
    EXPECT_STREQ(number.PtrZ(), "??????");
    EXPECT_FALSE(panel.IsChinaMapOpen());  // no map open
}

// ---- message panels ------------------------------------------------------------------------------------

TEST_F(Panels, MessagePanelArrangements) {
    CNoRoutePossiblePanelSettings settings;
    settings.iPlacement = EPanelTopCentre;
    settings.iStyle = 2;
    settings.iWidth = 296;
    settings.iHeight = 222;
    settings.iTitle.CopyZ("Close route summary");
    CNoRoutePossiblePanelValues values;
    values.iAddress.CopyZ("Stade Louis II");
    values.iCaption.CopyZ("No route is possible");
    values.iReason.CopyZ("Your destination can only be reached by ferry.");
    CNoRoutePossiblePanel panel(&iUi.Environment());
    panel.SetSettings(&settings);
    panel.SetValues(&values);
    auto free = [&]() { return panel.Content().bottom - panel.Content().top; };
    settings.iMode = 1;
    panel.Layout();
    EXPECT_EQ(panel.TitleOffset(), TPoint(0, 0));
    EXPECT_EQ(panel.TextOffset(CNoRoutePossiblePanel::KAddress), TPoint(0, 0));
    EXPECT_EQ(panel.TextOffset(CNoRoutePossiblePanel::KCaption), TPoint(0, 24));
    EXPECT_EQ(panel.TextOffset(CNoRoutePossiblePanel::KReason), TPoint(0, 36));
    // The texts one below the other, centred.
    const TRect address = panel.TextRect(CNoRoutePossiblePanel::KAddress);
    EXPECT_EQ(panel.TextRect(CNoRoutePossiblePanel::KCaption).top, address.bottom);
    EXPECT_EQ(address.left, panel.Inner().left + ((panel.Inner().right - panel.Inner().left - (address.right - address.left)) >> 1));
    settings.iMode = 5;
    panel.Layout();
    const int32_t h = free();
    EXPECT_EQ(panel.TitleOffset(), TPoint(0, h - 48));
    EXPECT_EQ(panel.TextOffset(CNoRoutePossiblePanel::KCaption), TPoint(0, h - 24));
    EXPECT_EQ(panel.TextOffset(CNoRoutePossiblePanel::KReason), TPoint(0, h - 12));
    settings.iMode = 9;
    panel.Layout();
    const int32_t q = free() / 4;
    EXPECT_EQ(panel.TitleOffset(), TPoint(0, q));
    EXPECT_EQ(panel.TextOffset(CNoRoutePossiblePanel::KAddress), TPoint(0, q + 4));
    EXPECT_EQ(panel.TextOffset(CNoRoutePossiblePanel::KCaption), TPoint(0, 2 * q));
    EXPECT_EQ(panel.TextOffset(CNoRoutePossiblePanel::KReason), TPoint(0, std::max(3 * q - 24, 2 * q)));
    // Only a caption: the title Q + 20 down, the caption 2Q - 10.
    values.iAddress.SetLength(0);
    values.iReason.SetLength(0);
    panel.Layout();
    const int32_t onlyQ = free() / 4;
    EXPECT_EQ(panel.TitleOffset(), TPoint(0, onlyQ + 20));
    EXPECT_EQ(panel.TextOffset(CNoRoutePossiblePanel::KCaption), TPoint(0, 2 * onlyQ - 10));
    EXPECT_TRUE(panel.TextRect(CNoRoutePossiblePanel::KAddress).IsEmpty());
    uitest::TScriptText text;
    panel.DescribeForScript(text);
    EXPECT_NE(text.iText.find("no_route_possible_address=S=\nno_route_possible_caption=S=No route is possible\n"
                              "no_route_possible_reason=S=\n"),
              std::string::npos) << text.iText;
}

// ---- traffic incident ---------------------------------------------------------------------------------

TEST_F(Panels, TrafficIncidentRowsAndIcons) {
    CTrafficIncidentPanelSettings settings;
    TopRight(settings);
    settings.iTitle.CopyZ("Delay on route");
    settings.iTitleIcon = {425, 33};
    settings.iRowGap = 15;
    CTrafficIncidentPanelValues values;
    values.iIncidentCount.CopyZ("2 incidents");
    values.iHistoricDelay.CopyZ("5 min");
    values.iHistoricCaption.CopyZ("Usual delay");
    values.iTotalLabel.CopyZ("Total");
    values.iTotal.CopyZ("5 min");
    CTrafficIncidentPanel panel(&iUi.Environment());
    panel.SetSettings(&settings);
    panel.SetValues(&values);
    panel.Layout();
    // An empty delay row takes no room; the icon centres on the count row.
    EXPECT_TRUE(panel.Rect(CTrafficIncidentPanel::KDelay).IsEmpty());
    const TRect count = panel.Rect(CTrafficIncidentPanel::KCount);
    const TRect icon = panel.FirstIconRect();
    EXPECT_EQ(icon.left, panel.Outer().left + 10);
    EXPECT_EQ(icon.top, (count.top + count.bottom) / 2 - (icon.bottom - icon.top) / 2);
    // Right-aligned rows end 10 pixels inside the content.
    EXPECT_EQ(count.right, panel.Inner().right - 10);
    EXPECT_EQ(panel.Rect(CTrafficIncidentPanel::KTotalLabel).left, panel.Inner().left + 10);
    // The second icon, taller than its rows, pushes the total row down.
    const TRect historic = panel.Rect(CTrafficIncidentPanel::KHistoric);
    const TRect caption = panel.Rect(CTrafficIncidentPanel::KHistoricCaption);
    const TRect second = panel.SecondIconRect();
    const int32_t pushed = std::max(0, second.bottom - caption.bottom);
    EXPECT_EQ(panel.SeparatorY(), caption.bottom + pushed + 15 / 2);
    EXPECT_GE(historic.top, std::max(icon.bottom, count.bottom) + 7);
    // With both rows beside it empty the first icon is not placed (it
    // would stand above the panel).
    values.iIncidentCount.SetLength(0);
    panel.Layout();
    EXPECT_TRUE(panel.FirstIconRect().IsEmpty());
    EXPECT_FALSE(panel.SecondIconRect().IsEmpty());
    values.iIncidentCount.CopyZ("2 incidents");
    // The detail view: the heading no higher than gap + a tenth of the content below its centre, less 15.
    values.iDetail = 1;
    values.iDetailTitle.CopyZ("1 of 2");
    values.iDetailHeading.CopyZ("Delays");
    values.iDetailText.CopyZ("4 min|");
    panel.Layout();
    CTitledPanel reference(&iUi.Environment());
    reference.SetSettings(&settings);
    reference.Layout();
    const TRect content = reference.Content();
    const int32_t lower = 15 + (content.bottom - content.top) / 10 + (content.top + content.bottom) / 2;
    EXPECT_GE(panel.Rect(CTrafficIncidentPanel::KDetailHeading).top, lower - 15);
    EXPECT_EQ(panel.Rect(CTrafficIncidentPanel::KDetailText).top, panel.Rect(CTrafficIncidentPanel::KDetailHeading).bottom);
}

// ---- route summary --------------------------------------------------------------------------------------

class RouteSummary : public Panels {
protected:
    void SetUp() override {
        Panels::SetUp();
        TopRight(iSettings);
        iSettings.iTitle.CopyZ("Close route summary");
        iValues.iStreet.CopyZ("Avenue Princesse Grace");
        iValues.iCity.CopyZ("Monaco");
        iValues.iTravelTime.CopyZ("3:25 min");
        iValues.iDistance.CopyZ("1.9 km");
        iValues.iRouteType.CopyZ("Best route");
        iPanel.SetSettings(&iSettings);
    }
    CRouteSummaryPanelSettings iSettings;
    CRouteSummaryPanelValues iValues;
    CRouteSummaryPanel iPanel{&iUi.Environment()};
};

TEST_F(RouteSummary, AddressOnTwoLinesOrJoinedByAComma) {
    iPanel.SetValues(&iValues);
    Tbuf<212> joined(iPanel.JoinedAddress());
    EXPECT_STREQ(joined.PtrZ(), "Avenue Princesse Grace|Monaco");
    // Street and city needing more than three lines are joined by ", ".
    iValues.iStreet.CopyZ("Boulevard de Suisse et de la Princesse Charlotte, Monte-Carlo");
    iValues.iCity.CopyZ("Monaco-Ville, Principality of Monaco");
    iPanel.SetValues(&iValues);
    joined.Copy(iPanel.JoinedAddress());
    EXPECT_STREQ(joined.PtrZ(),
                 "Boulevard de Suisse et de la Princesse Charlotte, Monte-Carlo, Monaco-Ville, Principality of Monaco");
}

TEST_F(RouteSummary, DelayLineShrinksThenDropsIncluded) {
    iValues.iDelay.CopyZ("+ 2 min");
    iPanel.SetValues(&iValues);
    EXPECT_FALSE(iPanel.IncludedDropped());
    EXPECT_EQ(iPanel.IncludedFont(), 2);
    // Left to right: "incl.", 4 pixels, the image, 4 pixels, the delay.
    EXPECT_EQ(iPanel.DelayImageRect().left, iPanel.IncludedRect().right + 4);
    EXPECT_EQ(iPanel.DelayRect().left, iPanel.DelayImageRect().right + 4);
    // A longer delay goes down to font 1, then loses "incl.", then is taken as it is.
    iValues.iDelay.CopyZ("+ 1 hour 25 minutes and more");
    iPanel.SetValues(&iValues);
    EXPECT_EQ(iPanel.DelayFont(), 1);
    EXPECT_TRUE(iPanel.IncludedDropped());
    EXPECT_EQ(iPanel.IncludedRect().Size(), TPoint(0, 0));
    // No delay: a 5-row gap and no image.
    iValues.iDelay.SetLength(0);
    iPanel.SetValues(&iValues);
    EXPECT_TRUE(iPanel.DelayImageRect().IsEmpty());
    EXPECT_EQ(iPanel.DistanceRect().top, iPanel.TravelTimeRect().bottom + 5);
}

TEST_F(RouteSummary, BottomBlockPlaceByRouteKind) {
    iPanel.SetValues(&iValues);
    // Route kind 1: the route-type block 5 pixels above the bottom of the free space.
    EXPECT_EQ(iPanel.BottomOffset(), TPoint(0, iPanel.FreeHeight() - 5));
    const int32_t u = iPanel.FreeHeight() / 6;
    EXPECT_EQ(iPanel.FirstSeparator(), iPanel.AddressRect().bottom + 2 * u - 3);
    // Route kind 0: at five sixths.
    iValues.iRouteKind = 0;
    iValues.iPreviousText.CopyZ("Original route");
    iValues.iPreviousTime.CopyZ("5:10 min");
    iPanel.SetValues(&iValues);
    EXPECT_EQ(iPanel.BottomOffset(), TPoint(0, 5 * (iPanel.FreeHeight() / 6)));
    uitest::TScriptText text;
    iPanel.DescribeForScript(text);
    EXPECT_NE(text.iText.find("summary_travel_time=S=3:25 min\nsummary_delay_time=S=\nsummary_distance=S=1.9 km\n"
                              "summary_original_travel_text=S=Original route\n"),
              std::string::npos) << text.iText;
    // Alone, a tap is not taken; as a tab it flips to the next tab.
    EXPECT_EQ(iPanel.HandlePointerUp(iPanel.Outer().Center()), 0);
    EXPECT_EQ(iPanel.HandlePointerMove(iPanel.Outer().Center()), 0);
}

TEST_F(RouteSummary, ProgressBarFillsOnlyItsNewPart) {
    iUi.Environment().Features().SetFeature(CRouteSummaryPanel::KFeatureInstructionsInBackground, 1);
    iValues.iNotReady = 1;
    iValues.iProgressKind = 1;
    iValues.iProgressCaption.CopyZ("Calculating route...");
    iValues.iProgressPercent = 20;
    iUi.ClearScreen();
    iPanel.SetValues(&iValues);
    iPanel.Draw(nullptr);
    TRect bar = iPanel.BarRect();
    bar.MoveBy(iPanel.ProgressOffset());
    ASSERT_FALSE(bar.IsEmpty());
    const int32_t width = bar.right - bar.left;
    const uint16_t accent = Rgb565(NearestColourIndex(242, 201, 71));
    EXPECT_EQ(iPanel.DrawnBarWidth(), 20 * width / 100);
    // A later progress update is a partial redraw: only the new part.
    iValues.iRedraw = 0;
    iValues.iProgressPercent = 60;
    iPanel.SetValues(&iValues);
    EXPECT_TRUE(iPanel.IsPartialRedraw());
    iPanel.Draw(nullptr);
    EXPECT_EQ(iPanel.DrawnBarWidth(), 60 * width / 100);
    const int32_t y = bar.top + 1;
    EXPECT_EQ(iUi.Pixel(bar.left + 60 * width / 100 - 1, y + 0), accent);
    // A percentage that goes down starts the bar again from its start.
    iValues.iProgressPercent = 10;
    iPanel.SetValues(&iValues);
    iPanel.Draw(nullptr);
    EXPECT_EQ(iPanel.DrawnBarWidth(), 10 * width / 100);
    EXPECT_NE(iUi.Pixel(bar.left + 60 * width / 100 - 1, y), accent);
    uitest::TScriptText text;
    iPanel.DescribeForScript(text);
    EXPECT_NE(text.iText.find("summary_progress_percentage=I=10\nsummary_progress_caption=S=Calculating route...\n"),
              std::string::npos) << text.iText;
}

}  // namespace

}  // namespace panels_test
