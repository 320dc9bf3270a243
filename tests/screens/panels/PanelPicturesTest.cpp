// Every panel drawn with fixed settings and values over a map-like screen of
// 320 x 240, each picture compared with the golden a person accepted after
// looking at it (NAV_ACCEPT_GOLDEN=1 rewrites them), and each panel's
// "PANEL_<id>" section of the test-script description compared with its
// golden text.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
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
#include "ui/framework/Gadget.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace panel_pictures_test {

namespace {

using paneltest::TPanelUi;

// Each test builds its panels over the iUi fixture, draws them and then compares what is on the
// screen with a named golden. Settings and values are plain locals handed over by address and
// declared before their panel, so they outlive it.
class PanelPictures : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no panel is built or drawn on a
        // screen that did not start.
        ASSERT_TRUE(iUi.iStarted);
        iUi.ClearScreen();
    }
    // Settings of a skinned panel at the top right, as the screens place them.
    template <class S> void TopRight(S& aSettings, int32_t aId, int32_t aStyle = 2) {
        aSettings.iId = aId;
        aSettings.iStyle = aStyle;
        aSettings.iPlacement = EPanelTopRight;
        // Both sizes come from the style, so the picture follows the style table. For style 2 on a
        // screen 240 high they are 162 and 191, and with margins of 11 and 5 the panel covers 147,
        // 5 to 309, 196.
        aSettings.iWidth = TPanelStyle::Of(aStyle).PanelWidth();
        aSettings.iHeight = TPanelStyle::Of(aStyle).GetPanelHeight(240);
    }
    const char* Text(int32_t aNumber) { return iUi.Screen().GetText(aNumber); }
    // The picture and the text against their goldens.
    void Check(IPanel& aPanel, int32_t aId, const std::string& aName) {
        // The caller must have drawn already, because the picture is taken from the screen as it
        // stands and aPanel serves only for the text. The expectations are not fatal, so the text
        // is still compared when the picture differs. One name serves both goldens.
        std::string path;
        EXPECT_EQ(iUi.CompareWithGolden(aName, path), 0) << path;
        const std::string text = paneltest::PanelText(aPanel, aId);
        EXPECT_TRUE(paneltest::MatchesGoldenText(aName, text)) << text;
    }

    // gtest constructs a new fixture for every test, so this object is built anew each time. It
    // also outlives the panels, which are locals of the test body and are given the address of its
    // environment.
    TPanelUi iUi;
};

TEST_F(PanelPictures, RouteSummary) {
    CRouteSummaryPanelSettings settings;
    TopRight(settings, KPanelRouteSummary);
    settings.iTitle.CopyZ(Text(3803));
    settings.iTitleIcon = {425, 29};
    settings.iTabIcon = {425, 46};
    CRouteSummaryPanelValues values;
    values.iStreet.CopyZ("4-6 Avenue Albert II");
    values.iCity.CopyZ("Monaco");
    values.iTravelTime.CopyZ("6:45 min");
    values.iDelay.CopyZ("+ 2 min");
    values.iDistance.CopyZ("2.4 km");
    values.iRouteType.CopyZ(Text(1268));
    values.iHistoricalSpeed.CopyZ("IQ routes|Average");
    CRouteSummaryPanel panel(&iUi.Environment());
    // The panel keeps the address and does not take a copy: a change to the settings shows at its
    // next layout. The object must therefore stay alive as long as the panel is used.
    panel.SetSettings(&settings);
    panel.SetValues(&values);
    panel.Draw(nullptr);
    Check(panel, KPanelRouteSummary, "route-summary");
}

TEST_F(PanelPictures, RouteSummaryWhilePlanning) {
    // Set before the panel is constructed, so the feature is already on for everything the panel
    // does in this test.
    iUi.Environment().Features().SetFeature(CRouteSummaryPanel::KFeatureInstructionsInBackground, 1);
    CRouteSummaryPanelSettings settings;
    // Style 3 takes the night images from the style table where style 2 takes the day ones, hence
    // the golden's name. Its height on this screen is the same 191.
    TopRight(settings, KPanelRouteSummary, 3);
    settings.iTitle.CopyZ(Text(3803));
    settings.iTitleIcon = {425, 29};
    CRouteSummaryPanelValues values;
    values.iStreet.CopyZ("Boulevard des Moulins");
    values.iCity.CopyZ("Monaco");
    // The travel time, delay and distance of the new route stay at their defaults. Only the
    // progress fields and the figures of the previous route are filled, unlike in the test above.
    values.iNotReady = 1;
    values.iProgressKind = 1;
    values.iProgressPercent = 40;
    values.iProgressCaption.CopyZ("Calculating route...");
    values.iRouteKind = 0;
    values.iPreviousText.CopyZ(Text(184));
    values.iPreviousTime.CopyZ("8:10 min");
    values.iPreviousDelay.CopyZ("3 min");
    values.iPreviousDistance.CopyZ("3.1 km");
    CRouteSummaryPanel panel(&iUi.Environment());
    panel.SetSettings(&settings);
    panel.SetValues(&values);
    panel.Draw(nullptr);
    Check(panel, KPanelRouteSummary, "route-summary-planning-night");
}

TEST_F(PanelPictures, MessagePanels) {
    CNoRoutePossiblePanelSettings settings;
    settings.iId = KPanelNoRoute;
    settings.iStyle = 2;
    settings.iPlacement = EPanelTopCentre;
    // The wide width for a 320 screen is 296, so centring leaves (320 - 296) / 2 = 12 columns on
    // each side and the panel covers 12, 5 to 308, 196.
    settings.iWidth = TPanelStyle::Of(2).WideWidth(320);
    settings.iHeight = TPanelStyle::Of(2).GetPanelHeight(240);
    settings.iTitle.CopyZ(Text(3803));
    settings.iTitleIcon = {425, 29};
    settings.iMode = 9;
    CNoRoutePossiblePanelValues values;
    values.iAddress.CopyZ("Stade Louis II, Monaco");
    values.iCaption.CopyZ(Text(103));
    // The reason is put together from two texts with a bar between them. CopyZ has to come first
    // because it sets the content, and the Append calls then add to it.
    values.iReason.CopyZ(Text(1294));
    values.iReason.Append(Tptr("|"));
    values.iReason.Append(Tptr(Text(1318)));
    CNoRoutePossiblePanel panel(&iUi.Environment());
    panel.SetSettings(&settings);
    panel.SetValues(&values);
    panel.Draw(nullptr);
    Check(panel, KPanelNoRoute, "no-route");

    // The next panel has the same rectangle and the whole picture is compared, so the first panel
    // must be gone before the second is drawn.
    iUi.ClearScreen();
    CNoRoutePossiblePanelSettings busy;
    busy.iId = KPanelBusy;
    busy.iStyle = 2;
    busy.iPlacement = EPanelTopCentre;
    busy.iWidth = settings.iWidth;
    busy.iHeight = settings.iHeight;
    // No title icon is given here, so the picture covers the other title layout: the row starts 3
    // rows below the inner top and the title takes the text colour, while the panel above has the
    // highlight colour and 14 extra rows under its title.
    busy.iTitle.CopyZ(Text(121));
    busy.iMode = 9;
    CNoRoutePossiblePanelValues waiting;
    waiting.iCaption.CopyZ(Text(87));
    CNoRoutePossiblePanel second(&iUi.Environment());
    second.SetSettings(&busy);
    second.SetValues(&waiting);
    second.Draw(nullptr);
    Check(second, KPanelBusy, "waiting-for-gps");
}

// The services panel with three sections, and its waiting view.
void FillServices(CQuoretPanelValues& aValues, TPanelUi& aUi) {
    // Only traffic, fuel and cameras are filled. The weather values keep their defaults, even for
    // the Services test, which switches that section on. The cameras are put in the waiting state,
    // so one section without results is covered as well.
    CAnyGadget& screen = aUi.Screen();
    aValues.iTraffic = {0, 0, Tbuf<100>(screen.GetText(138)), Tbuf<128>("Delay 4 min"), Tbuf<128>("2 incidents, 1.2 km")};
    aValues.iFuel = {0, 0, Tbuf<100>(screen.GetText(3811)), Tbuf<128>("1.689 - 0.4 km - Station du Port")};
    aValues.iCameras.iHidden = 0;
    aValues.iCameras.iWaiting = 1;
    aValues.iCameras.iUnavailable = 0;
    aValues.iCameras.iTitle.CopyZ(screen.GetText(4635));
}

TEST_F(PanelPictures, Services) {
    CQuoretPanelSettings settings;
    TopRight(settings, KPanelServices);
    settings.iTitle.CopyZ("QUORET");
    settings.iTitleIcon = {425, 47};
    settings.iWaitingForServices = 0;
    settings.iHasTraffic = settings.iHasFuel = settings.iHasCameras = settings.iHasWeather = 1;
    settings.iSectionHotspot[0] = 21;
    settings.iSectionHotspot[1] = 22;
    settings.iSectionHotspot[2] = 23;
    CQuoretPanelValues values;
    FillServices(values, iUi);
    CQuoretPanel panel(&iUi.Environment());
    panel.SetValues(&values);
    panel.SetSettings(&settings);
    panel.Draw(nullptr);
    std::string path;
    EXPECT_EQ(iUi.CompareWithGolden("services", path), 0) << path;
    // The text is built by hand instead of through Check because the golden also holds the
    // hotspots under a marker of their own. The whole string is compared, so the order of these
    // writes is part of the expected result.
    uitest::TScriptText text;
    WritePanelSection(text, panel, KPanelServices);
    text.WriteMarker("HOTSPOTS_PROPERTIES");
    panel.DescribeHotspotsForScript(text);
    text.NewLine();
    EXPECT_TRUE(paneltest::MatchesGoldenText("services", text.iText)) << text.iText;

    iUi.ClearScreen();
    // The same panel is reused with its sections still filled, so the waiting flag alone has to
    // change the view. Only the picture is compared for this state, not the text.
    settings.iWaitingForRoute = 1;
    values.iWaitingTitle.CopyZ(Text(4531));
    values.iWaitingText.CopyZ(Text(4642));
    panel.SetSettings(&settings);
    panel.Draw(nullptr);
    EXPECT_EQ(iUi.CompareWithGolden("services-waiting", path), 0) << path;
}

TEST_F(PanelPictures, Tabs) {
    CRouteSummaryPanelSettings summarySettings;
    // Inside the container a tab takes the container's rectangle and style, so the place set here
    // does not decide where it is drawn. The size still matters for the text: the current tab
    // reports the width from its own settings.
    TopRight(summarySettings, KPanelRouteSummary);
    summarySettings.iTitle.CopyZ(Text(3803));
    summarySettings.iTitleIcon = {425, 29};
    summarySettings.iTabIcon = {425, 46};
    CRouteSummaryPanelValues summary;
    summary.iStreet.CopyZ("Avenue Princesse Grace");
    summary.iCity.CopyZ("Monaco");
    summary.iTravelTime.CopyZ("3:25 min");
    summary.iDistance.CopyZ("1.9 km");
    summary.iRouteType.CopyZ(Text(1268));
    CQuoretPanelSettings servicesSettings;
    TopRight(servicesSettings, KPanelServices);
    servicesSettings.iTitle.CopyZ("QUORET");
    servicesSettings.iTitleIcon = servicesSettings.iTabIcon = {425, 47};
    servicesSettings.iWaitingForServices = 0;
    // The cameras and weather switches stay at their defaults, although FillServices gives the
    // cameras values too.
    servicesSettings.iHasTraffic = servicesSettings.iHasFuel = 1;
    CQuoretPanelValues services;
    FillServices(services, iUi);
    CRouteSummaryPanel summaryPanel(&iUi.Environment());
    CQuoretPanel servicesPanel(&iUi.Environment());
    summaryPanel.SetSettings(&summarySettings);
    servicesPanel.SetSettings(&servicesSettings);
    CTabbedPanelSettings tabsSettings;
    TopRight(tabsSettings, KPanelTabs);
    tabsSettings.iTabs[0] = &summaryPanel;
    tabsSettings.iTabs[1] = &servicesPanel;
    tabsSettings.iHotspot = 20;
    // Declared after the two panels whose addresses its settings hold, so it is destroyed before
    // them.
    CTabbedPanel tabs(&iUi.Environment());
    tabs.SetSettings(&tabsSettings);
    summaryPanel.SetValues(&summary);
    servicesPanel.SetValues(&services);
    // Only the container is drawn, and it draws the current tab. The first entry is current until
    // NextTab is called, so this picture shows the summary.
    tabs.Draw(nullptr);
    Check(tabs, KPanelTabs, "tabs-summary");
    // The container and the tab write separate sections under their own ids, so the tab's text
    // needs a golden of its own next to the one Check compares.
    EXPECT_TRUE(paneltest::MatchesGoldenText("tabs-summary-tab", paneltest::PanelText(summaryPanel, KPanelRouteSummary)));

    iUi.ClearScreen();
    // Moves from entry 0 to entry 1. The settings and values of both panels stay as they were, so
    // the switch alone makes the difference.
    tabs.NextTab();
    tabs.Draw(nullptr);
    Check(tabs, KPanelTabs, "tabs-services");
    EXPECT_TRUE(paneltest::MatchesGoldenText("tabs-services-tab", paneltest::PanelText(servicesPanel, KPanelServices)));
}

TEST_F(PanelPictures, WhereAmIAndPhoneForHelp) {
    CWhereAmIPanelSettings settings;
    TopRight(settings, KPanelWhereAmI);
    settings.iTitle.CopyZ(Text(3681));
    settings.iTitleIcon = {425, 0};
    CWhereAmIPanelValues values;
    values.iText.CopyZ("I am on Boulevard Albert 1er between Rue Grimaldi (40 m) and Avenue du Port (75 m).");
    values.iLatitude.CopyZ("N 43.73450");
    values.iLongitude.CopyZ("E 7.42144");
    CWhereAmIPanel panel(&iUi.Environment());
    panel.SetSettings(&settings);
    panel.SetValues(&values);
    panel.Draw(nullptr);

    CPhoneForHelpPanelSettings phoneSettings;
    phoneSettings.iId = KPanelPhoneForHelp;
    phoneSettings.iPlacement = EPanelAbsolute;
    phoneSettings.iX = 12;
    // Absolute placement uses the position as given, without the style's margins. The top is 3 *
    // 240 / 5 + 4 = 148 and the width 320 - 162 - 42 = 116, so the panel covers 12, 148 to 128,
    // 208 and ends left of the other panel, which starts at 147.
    phoneSettings.iY = 3 * 240 / 5 + 4;
    phoneSettings.iStyle = 2;
    phoneSettings.iWidth = 320 - TPanelStyle::Of(2).PanelWidth() - 42;
    phoneSettings.iHeight = 60;
    phoneSettings.iIcon = {425, 23};
    CPhoneForHelpPanelValues phone;
    phone.iDescription.CopyZ("Centre Hospitalier Princesse Grace - 850 m");
    phone.iNumber.CopyZ("+377 97 98 99 00");
    phone.iRelativeBearing = 4500;
    phone.iFix = 1;
    phone.iArrow = 1;
    CPhoneForHelpPanel phonePanel(&iUi.Environment());
    phonePanel.SetSettings(&phoneSettings);
    phonePanel.SetValues(&phone);
    phonePanel.Draw(nullptr);
    // Compared only after both panels are drawn, since this one picture holds them together. The
    // phone panel therefore needs just its text checked afterwards.
    Check(panel, KPanelWhereAmI, "where-am-i");
    EXPECT_TRUE(paneltest::MatchesGoldenText("phone-for-help", paneltest::PanelText(phonePanel, KPanelPhoneForHelp)));
}

TEST_F(PanelPictures, ZoomBar) {
    CZoomBarPanelSettings settings;
    settings.iId = KPanelZoomBar;
    settings.iStyle = 2;
    settings.iPlacement = EPanelTopLeft;
    // A narrow strip with a fixed width, while the height follows the style. With the margins it
    // covers 11, 5 to 31, 196.
    settings.iWidth = 20;
    settings.iHeight = TPanelStyle::Of(2).GetPanelHeight(240);
    CZoomBarPanelValues values;
    values.iKnobCentreY = 90;
    values.iPlusPressed = 1;
    CZoomBarPanel panel(&iUi.Environment());
    panel.SetSettings(&settings);
    panel.SetValues(&values);
    panel.Layout();
    panel.Draw(nullptr);
    Check(panel, KPanelZoomBar, "zoom-bar");
}

TEST_F(PanelPictures, TrafficIncident) {
    CTrafficIncidentPanelSettings settings;
    // The id given here and the one passed to Check must be the same number. Several tests use 0,
    // and their goldens are told apart by name only.
    TopRight(settings, 0);
    settings.iTitle.CopyZ(Text(4659));
    settings.iTitleIcon = {425, 33};
    settings.iRowGap = 15;
    CTrafficIncidentPanelValues values;
    values.iDelay.CopyZ("4 min");
    values.iIncidentCount.CopyZ("2 incidents");
    values.iHistoricDelay.CopyZ("5 min");
    values.iHistoricCaption.CopyZ(Text(893));
    values.iTotalLabel.CopyZ("Total");
    values.iTotal.CopyZ("9 min");
    CTrafficIncidentPanel panel(&iUi.Environment());
    panel.SetSettings(&settings);
    panel.SetValues(&values);
    panel.Draw(nullptr);
    Check(panel, 0, "traffic-summary");

    iUi.ClearScreen();
    // The summary values above stay filled, so the flag alone has to choose the detail view.
    values.iDetail = 1;
    values.iDetailTitle.CopyZ("1 of 2");
    values.iDetailPosition.CopyZ("Boulevard du Larvotto");
    values.iDetailLocation.CopyZ("between Avenue Princesse Grace and Avenue des Spelugues");
    values.iDetailHeading.CopyZ(Text(879));
    // This text ends with a bar, unlike the other texts joined with bars in these tests, so an
    // empty last part is covered too.
    values.iDetailText.CopyZ("4 min (1.2 km)|Queuing traffic|");
    panel.SetValues(&values);
    panel.Draw(nullptr);
    Check(panel, 0, "traffic-detail");
}

TEST_F(PanelPictures, Steppers) {
    CGenericStepperPanelSettings settings;
    TopRight(settings, 0);
    settings.iTitle.CopyZ("3/12");
    settings.iTitleIcon = {425, 0};
    // Image, label and command belong together by index: entry 0 is the Call button with command
    // 40, entry 1 the Info button with command 41.
    settings.iButtonImage[0] = {492, 5};
    settings.iButtonImage[1] = {492, 9};
    settings.iButtonLabel[0].CopyZ("Call");
    settings.iButtonLabel[1].CopyZ("Info");
    settings.iButtonCommand[0] = 40;
    settings.iButtonCommand[1] = 41;
    CGenericStepperPanelValues values;
    values.iFirstText.CopyZ("Musee Oceanographique");
    values.iSecondText.CopyZ("Avenue Saint-Martin, Monaco");
    // Presses Info only, so one picture shows a pressed button beside a normal one.
    values.iPressed[1] = 1;
    CGenericStepperPanel panel(&iUi.Environment());
    panel.SetSettings(&settings);
    panel.SetValues(&values);
    panel.Draw(nullptr);
    Check(panel, 0, "stepper");

    iUi.ClearScreen();
    CSearchResultsStepperPanelSettings resultSettings;
    TopRight(resultSettings, 0, 3);
    resultSettings.iTitle.CopyZ("1/4");
    resultSettings.iTitleIcon = {425, 0};
    // Only entry 0 is set up this time, and the other button entries keep their defaults.
    resultSettings.iButtonImage[0] = {492, 5};
    resultSettings.iButtonLabel[0].CopyZ("Call");
    resultSettings.iButtonCommand[0] = 40;
    CSearchResultsStepperPanelValues result;
    result.iFirstText.CopyZ("Cafe de Paris");
    result.iSecondText.CopyZ("Place du Casino");
    result.iRatingText.CopyZ("Rated 4 of 5");
    // Set apart from the rating text, so the two have to be kept in step by hand.
    result.iStarFrame = 4;
    // Dims the Call button, the only one given an image and a label here.
    result.iDimmed[0] = 1;
    CSearchResultsStepperPanel resultPanel(&iUi.Environment());
    resultPanel.SetSettings(&resultSettings);
    resultPanel.SetValues(&result);
    resultPanel.Draw(nullptr);
    Check(resultPanel, 0, "search-result-night");
}

}  // namespace

}  // namespace panel_pictures_test
