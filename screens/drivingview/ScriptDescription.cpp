// Two small duties of the driving view: the what's-new page that the first
// touch on the map shows while its marker file exists, and the view's
// state as a test script reads it (the traffic bar and its incidents as
// the bar draws them, the status indicators, the main-menu button).
#include <cstdio>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "graphics/canvas/Canvas.h"
#include "screens/drivingview/MovingMapGadget.h"

namespace {

constexpr int32_t KHtmlBrowser = 178;
constexpr int32_t KResultWhatsNew = 350700;
constexpr int32_t KTextTitle = 1125;  // StrWhatsNewTitle
constexpr int32_t KTextItem1 = 1126;  // StrWhatsNewItem1
constexpr int32_t KTextItem2 = 1128;  // StrWhatsNewItem2
constexpr int32_t KTextItem3 = 1130;  // StrWhatsNewItem3
constexpr int32_t KTextItem4 = 1132;  // StrWhatsNewItem4
constexpr int32_t KTextItem5 = 1133;  // StrWhatsNewItem5

std::string HtmlColour(int32_t aRgb) {
    Tbuf<16> text;
    CAnyGadget::AppendHtmlColour(aRgb, text);
    return text.PtrZ();
}

}  // namespace

// ---- the what's-new page ---------------------------------------------------------------------------

void CMovingMapGadget::BuildWhatsNewPage(std::string& aOut) {
    const bool plain = CPDDevice::Instance().ModelId() == 22;
    const bool narrow = iCanvas && iCanvas->Width() <= 320;
    std::string text;
    if (!plain) {
        // The text colour: theme colour 68 as RGB.
        text = HtmlColour(ThemeColourRgb(68));
    }
    std::string page;
    if (plain) page = "<BODY><LEFT>";
    else page = "<BODY BGCOLOR=" + HtmlColour(ThemeColourRgb(71)) + "><FONT COLOR=" + text + "><LEFT>";
    page += narrow ? "<FONT SIZE=4>" : "<FONT SIZE=5>";
    page += "<BR>";
    page += "<FONT ";
    if (!plain) page += "COLOR=" + text;
    page += narrow ? " SIZE=5><B>" : " SIZE=8><B>";
    page += GetText(KTextTitle);
    page += "</B></FONT> <BR>";
    // Two of the items speak of what a map of China does not have.
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    const bool china = map && map->IsInChina(map->MapCentre());
    auto item = [&](int32_t aText) {
        page += "<BR>- ";
        page += GetText(aText);
    };
    if (!china) item(KTextItem1);
    item(KTextItem2);
    if (!china) item(KTextItem3);
    item(KTextItem4);
    item(KTextItem5);
    page += "</BODY>";
    aOut = page;
}

void CMovingMapGadget::ShowWhatsNew() {
    BuildWhatsNewPage(iWhatsNewText);
    iWhatsNewPage = TParamsHtmlBrowserGadget();
    iWhatsNewPage.SetText(Tptr(iWhatsNewText.c_str()), 0);
    // No viewer, cancel or back buttons; page buttons, the title colours
    // and the find button as the browser's defaults; the starting zoom by
    // the screen's width.
    iWhatsNewPage.iAlwaysShowButtons = iWhatsNewPage.iViewerButtons = 0;
    iWhatsNewPage.iCancelButton = iWhatsNewPage.iBackButton = 0;
    iWhatsNewPage.iButtonLayout = 3;
    iWhatsNewPage.iTitleScheme = 4;
    iWhatsNewPage.iFindButton = 1;
    iWhatsNewPage.iZoom = iCanvas && iCanvas->Width() <= 320 ? 3 : 5;
    OpenGadget(KHtmlBrowser, &iWhatsNewPage, KResultWhatsNew);
}

// ---- the state for a test script -----------------------------------------------------------------------

void CMovingMapGadget::DescribeStateForScript(CInfoForScript& aWriter) {
    CTitledGadget::DescribeStateForScript(aWriter);
    iScriptWriter = &aWriter;
    aWriter.WriteMarker("TRAFFIC_BAR");
    // Drawn once more, so that the traffic bar reports what it draws.
    Invalidate();
    Draw();
    aWriter.NewLine();
    iScriptWriter = nullptr;
}

void CMovingMapGadget::DescribeDelayLabel(const char* aText) {
    if (iScriptWriter) iScriptWriter->WriteString("traffic_delay_on_route", aText ? aText : "");
}

void CMovingMapGadget::DescribeFirstIncident(int32_t aIncident, const char* aKey, const char* aText) {
    if (!iScriptWriter) return;
    iScriptWriter->WriteMarker("FIRST_INCIDENT");
    iScriptWriter->WriteInt("incident_id", aIncident & ~(1 << 26));
    iScriptWriter->WriteString(aKey, aText ? aText : "");
    iScriptWriter->NewLine();
}

void CMovingMapGadget::DescribeBarIncident(int32_t aIncident, int32_t aDistance, int32_t aDelay) {
    if (!iScriptWriter) return;
    char section[48];
    std::snprintf(section, sizeof section, "%s_%d", "TRAFFIC_BAR_INCIDENT", int(aIncident));
    iScriptWriter->WriteMarker(section);
    iScriptWriter->WriteInt("incident_id", aIncident & ~(1 << 26));
    // The bar measures every distance from the vehicle's place on the route.
    iScriptWriter->WriteInt("gps_distance", aDistance);
    iScriptWriter->WriteInt("current_distance_to_incident", aDistance);
    iScriptWriter->WriteInt("distance_to_incident", aDistance);
    iScriptWriter->WriteInt("incident_total_delay", aDelay);
    if (MDrivingViewTraffic* traffic = DrivingViewServices().iTraffic) {
        iScriptWriter->WriteInt("incident_icon", traffic->IncidentIcon(aIncident));
        iScriptWriter->WriteInt("incident_severity", traffic->IncidentSeverityClass(aIncident));
    }
    iScriptWriter->NewLine();
}

void CMovingMapGadget::DescribeStatusIcons(CInfoForScript& aWriter) {
    aWriter.WriteMarker("STATUS_ICONS");
    const int32_t flags = ComputeIndicatorFlags();
    for (int32_t bit : {1, 2, 4, 8, 16}) {
        char key[8];
        std::snprintf(key, sizeof key, "%d", int(bit));
        aWriter.WriteInt(key, (flags & bit) ? 1 : 0);
    }
    aWriter.NewLine();
}

void CMovingMapGadget::DescribeMenuButton(CInfoForScript& aWriter) {
    CGameSettings* settings = GetSettings();
    const int32_t item = !settings || settings->HasSeveralQuickMenuItems() ? -1 : settings->FirstQuickMenuItem();
    aWriter.WriteInt("menu_item_id", item);
}
