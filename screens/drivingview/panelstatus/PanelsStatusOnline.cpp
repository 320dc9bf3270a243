// The online services on the panel status screen: whether they can be used
// now, which sections the services panel gets, the work behind each section
// (the fuel-price request and the search for the cheapest station, the
// cameras along the route, the weather at the destination), the texts put
// into the panel and what a tap on a section opens.
#include <algorithm>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "device/PDDevice.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "poi/FuelPrices.h"
#include "poi/PoiCategories.h"
#include "poi/PoiText.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "screens/drivingview/panelstatus/PanelsStatusGadget.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KFeatureInternalModem = 181;
constexpr int32_t KFeatureWeather = 13;
constexpr int32_t KFeatureServiceTexts = 229;
constexpr int32_t KWordTemperatureUnit = 38144;  // 1 Fahrenheit
constexpr int32_t KMainMenu = 29;
constexpr int32_t KWeatherGadget = 64, KWeatherDetailGadget = 65;
constexpr int32_t KFlashMs = 1500;
// Largest distance off the route at which a station still counts as on it, the limit included:
// 5000 shows price and distance, 5001 changes the title and the text.
constexpr int32_t KNearRouteMetres = 5000;
constexpr int32_t KRouteCamerasMetres = 300000;
// A repeat request for the same route needs both this much time since the last one and a remaining
// distance shorter by KRouteCamerasFallen.
constexpr int32_t KRouteCamerasMs = 120000;
constexpr int32_t KRouteCamerasFallen = 100000;
constexpr int32_t KWeatherIcons = 425;
constexpr uint8_t KDegreeMark = 186;
// Texts.
constexpr int32_t KTextPleaseWait = 4531, KTextRetrieving = 4661, KTextAfterRoute = 4642;
constexpr int32_t KTextNoServicesMapA = 1090, KTextNoServicesMapB = 1091;
constexpr int32_t KTextCannotConnectA = 1088, KTextCannotConnectB = 1089;
constexpr int32_t KTextTraffic = 138, KTextNotAvailable = 4634, KTextNoTraffic = 4638, KTextNoIncidents = 929;
constexpr int32_t KTextDelayFormat = 4652, KTextIncidentsFormat = 4653;
constexpr int32_t KTextIncidents0 = 4654, KTextIncidents1 = 4655, KTextIncidentsN = 4656;
constexpr int32_t KTextCheapestOnRoute = 3811, KTextCheapestNearRoute = 4639, KTextNotOnRoute = 4372;
constexpr int32_t KTextCameras = 4635, KTextFixedCameras = 4648, KTextMobileCameras = 4649;
constexpr int32_t KTextWeather = 4637;
constexpr int32_t KTextStillLoading = 4643;

}  // namespace

// ---- can the services be used ------------------------------------------------------------------------

int32_t CPanelsStatusGadget::AreServicesUsable() {
    // The checks run from the device's feature to the connection's status, and the first that
    // fails answers 0. A missing connection object therefore has to be ruled out before its states
    // are read.
    if (!IsFeatureEnabled(KFeatureInternalModem)) return 0;
    MServiceConnection* connection = PresentPanelServices().iConnection;
    if (!connection) return 0;
    const int32_t modem = connection->ModemState();
    // Modem state 3 counts against the services only while the link state is 0; state 0 does so
    // whatever the link says.
    if (modem == 0 || (modem == 3 && connection->LinkState() == 0)) return 0;
    const int32_t status = connection->ConnectionStatus();
    if (status == 5) return 0;
    const int32_t model = CPDDevice::Instance().ModelId();
    // Status 1 rules the services out on these four models alone; on other models it passes as
    // usable.
    if (status == 1 && (model == 25 || model == 29 || model == 41 || model == 42)) return 0;
    return 1;
}

// Decides which sections the services panel has and returns 1, or returns 0 while the connection's
// prerequisites are still being waited for. The settings are handed to the panel on both ways out,
// so the panel follows each decision.
int32_t CPanelsStatusGadget::CheckServicesState() {
    iServicesCheckTime = Now();
    CQuoretPanelSettings& s = iServicesSettings;
    // The decision starts from waiting with no sections, so an early return leaves no section from
    // an earlier check in the settings.
    s.iWaitingForServices = 1;
    s.iHasTraffic = s.iHasFuel = s.iHasCameras = s.iHasWeather = 0;
    const TPanelStatusServices services = PresentPanelServices();
    MServiceConnection* connection = services.iConnection;
    // Waiting needs all of these at once. With no connection object, or no candidate connection,
    // the check goes on and decides from the managers alone.
    if (connection && connection->HasPrerequisites() && connection->PrerequisitesState() != 2 &&
        connection->PrerequisitesServiceState() != 5 && connection->HasCandidateConnection()) {
        iServicesPanel.SetSettings(&s);
        return 0;
    }
    s.iWaitingForServices = 0;
    CQuoretPanelValues& v = iServicesValues;
    // present counts the sections and unavailable those among them whose manager is not available;
    // the two are compared at the end.
    int32_t present = 0, unavailable = 0;
    // One service present: its section, marked unavailable as its manager says.
    auto add = [&](int32_t& aHas, int32_t& aUnavailable, int32_t aAvailable) {
        aHas = 1;
        aUnavailable = aAvailable ? 0 : 1;
        ++present;
        unavailable += aUnavailable;
    };
    // The weather by the feature's stored value: its run-time condition is
    // the services' own availability, which the manager's flag gives here.
    if (iEnvironment->Features().Value(KFeatureWeather) && services.iWeather) {
        // The call sets the section's flag in the settings and its unavailable mark in the values,
        // so the two records have to be kept in step when a service is added.
        add(s.iHasWeather, v.iWeather.iUnavailable, services.iWeather->IsAvailable());
    }
    if (services.iFuelPrices) add(s.iHasFuel, v.iFuel.iUnavailable, services.iFuelPrices->IsAvailable());
    // The traffic component counts while it offers traffic information.
    if (services.iTraffic && services.iTraffic->Status())
        add(s.iHasTraffic, v.iTraffic.iUnavailable, services.iTraffic->IsAvailable());
    if (services.iCameras) add(s.iHasCameras, v.iCameras.iUnavailable, services.iCameras->IsAvailable());
    if (present == 4) {
        // At most three sections: the weather goes.
        s.iHasWeather = 0;
        // The weather's share leaves both counts, so the comparison below covers the three
        // sections that stay. With the weather available and the other three not, unavailable
        // stays 3 while present falls from 4 to 3, and the panel counts as wholly unavailable.
        unavailable -= v.iWeather.iUnavailable;
        --present;
    }
    // With no service present 0 equals 0 and this member becomes 1, while the panel's own flag
    // below also asks for at least one section and stays 0.
    iAllUnavailable = unavailable == present ? 1 : 0;
    s.iAllUnavailable = iAllUnavailable && present > 0 ? 1 : 0;
    iServicesPanel.SetSettings(&s);
    return 1;
}

// Starts a new round for all services. The sections are decided first, because the requests below
// depend on the flags CheckServicesState sets.
void CPanelsStatusGadget::RefreshServices() {
    iRefreshPoint = CurrentPosition();
    iRefreshTime = Now();
    iServicesState = CheckServicesState();
    iServicesDecided = 1;
    // When the services cannot be used, the fuel state and the incident count stay as they were;
    // the section fillers make their own check and show the sections as not available.
    if (!AreServicesUsable()) return;
    // Back at the start state, the fuel section asks for prices itself on the next build if the
    // conditions below do not allow a request now.
    iFuelState = KFuelStart;
    if (iServicesSettings.iHasFuel && iPlanningMode == 0 && !IsClosing() && PreferredFuelCategory() >= 0 && HasRoute())
        RequestFuelPrices();
    if (iServicesSettings.iHasWeather && HasRoute()) RequestWeatherAtDestination();
    iIncidentCount = 0;
    if (HasRoute()) {
        UpdateRouteCameras();
        StartCameraFinder();
    }
}

void CPanelsStatusGadget::ClearFoundPlaces() {
    // The fuel state is left alone. If it is KFuelReady, the next build finds no station and
    // starts a new search.
    iStationFound = 0;
    iStation = TCheapestStation();
}

// ---- the values of the services panel ----------------------------------------------------------------

CQuoretPanelValues& CPanelsStatusGadget::BuildServicesValues() {
    // Building the values also drives the work: the fuel and camera fillers start requests and
    // searches and move their states on, so a call here is more than a read.
    CQuoretPanelValues& v = iServicesValues;
    const CQuoretPanelSettings& s = iServicesSettings;
    if (s.iAllUnavailable) {
        // Without map data the place counts as outside China, and the text about a failed
        // connection is taken.
        CData* map = iEnvironment->GetMapData();
        const bool china = map && map->IsInChina(map->MapBounds().Center());
        const bool named = IsFeatureEnabled(KFeatureServiceTexts) != 0;
        v.iWaitingText.CopyZ(GetText(china ? (named ? KTextNoServicesMapA : KTextNoServicesMapB)
                                           : (named ? KTextCannotConnectA : KTextCannotConnectB)));
    }
    // While waiting, the sections are not filled at all. The text set for the case above is
    // overwritten here, and waiting for the services takes precedence over waiting for the route.
    if (s.iWaitingForRoute || s.iWaitingForServices) {
        v.iWaitingTitle.CopyZ(GetText(KTextPleaseWait));
        v.iWaitingText.CopyZ(GetText(s.iWaitingForServices ? KTextRetrieving : KTextAfterRoute));
        return v;
    }
    const int32_t usable = AreServicesUsable();
    MPanelTrafficManager* traffic = PresentPanelServices().iTraffic;
    // The same status test decides in CheckServicesState whether the traffic section exists, so a
    // component that offers no traffic information is not filled.
    if (traffic && traffic->Status()) FillTrafficSection(v, usable);
    FillFuelSection(v, usable);
    // The camera section stays hidden where cameras may not be warned of:
    // a route that starts and ends in a danger-zone country.
    v.iCameras.iHidden = 1;
    // Kept apart from the panel's values for readers of the screen's state; it has to change
    // together with iHidden.
    iCamerasHidden = 1;
    if (CRoute* route = Route(); route && HasRoute()) {
        const bool startZone = iEnvironment->IsInZoneCountry(route->Departure().iPoint, 1);
        const bool endZone = iEnvironment->IsInZoneCountry(route->Destination().iPoint, 1);
        // One end outside the zone countries is enough to show the section. Without a route
        // neither end can be checked and it stays hidden.
        if (!(startZone && endZone)) {
            v.iCameras.iHidden = 0;
            iCamerasHidden = 0;
            FillCamerasSection(v, usable);
        }
    }
    FillWeatherSection(v, usable);
    return v;
}

void CPanelsStatusGadget::FormatTrafficTexts(int32_t aCount, int32_t aDistance, int32_t aDelaySeconds, Tdes& aLine1,
                                             Tdes& aLine2) {
    Tbuf<32> time, distance;
    Tbuf<64> count;
    FormatSpan(time, aDelaySeconds);
    FormatDistance(distance, aDistance, 2, nullptr);
    if (aCount == 0) count.CopyZ(GetText(KTextIncidents0));
    else if (aCount == 1) count.CopyZ(GetText(KTextIncidents1));
    else FillText(Tptr(GetText(KTextIncidentsN)), {aCount}, count);
    aLine1.SetLength(0);
    aLine2.SetLength(0);
    // With a delay or a distance the first line gets the delay and the second the incidents with
    // the distance. With both 0 the count alone goes on the first line and the second stays empty.
    if (aDelaySeconds != 0 || aDistance != 0) {
        FillText(Tptr(GetText(KTextDelayFormat)), time, aLine1);
        FillText(Tptr(GetText(KTextIncidentsFormat)), {count, distance}, aLine2);
    } else {
        aLine1.Copy(count);
    }
}

void CPanelsStatusGadget::FillTrafficSection(CQuoretPanelValues& aValues, int32_t aUsable) {
    auto& t = aValues.iTraffic;
    t.iTitle.CopyZ(GetText(KTextTraffic));
    MPanelTrafficManager* traffic = PresentPanelServices().iTraffic;
    // Live figures need usable services, a route and a manager that is receiving; if one is
    // missing, the lower part decides between waiting and not available.
    if (aUsable && HasRoute() && traffic && traffic->IsReceiving()) {
        t.iWaiting = t.iUnavailable = 0;
        const int32_t count = traffic->CountIncidentsAhead();
        iIncidentCount = count;
        int32_t trafficDelay = 0, historic = 0;
        traffic->GetRouteDelay(trafficDelay, historic);
        // Both delays are in minutes and are added: 5 of traffic and 2 historic give 7, passed on
        // as 420 seconds.
        const int32_t delay = trafficDelay + historic;
        int32_t time = 0, distance = 0, unused = 0;
        RouteFigures(time, distance, unused);
        if (count > 0 || delay > 0) {
            FormatTrafficTexts(count, distance, delay * 60, t.iLine1, t.iLine2);
            // A delay without incidents keeps its first line, but the second would pair a count of
            // zero with the distance, so it is replaced.
            if (count == 0) t.iLine2.CopyZ(GetText(KTextNoIncidents));
        } else {
            t.iLine1.CopyZ(GetText(KTextNoTraffic));
            t.iLine2.SetLength(0);
        }
        return;
    }
    t.iLine1.CopyZ(GetText(KTextNotAvailable));
    t.iLine2.SetLength(0);
    // Old provider data means waiting, anything else means unavailable, so exactly one of the two
    // marks is set. The line reads the same in both cases.
    const bool old = traffic && traffic->IsProviderDataOld();
    t.iWaiting = old ? 1 : 0;
    t.iUnavailable = old ? 0 : 1;
}

// ---- fuel --------------------------------------------------------------------------------------------

int32_t CPanelsStatusGadget::PreferredFuelCategory() {
    // -2 means not looked up yet. The lookup's answer is kept even when it is -1 for no category,
    // so it runs once per screen.
    if (iFuelCategory != -2) return iFuelCategory;
    CPoiCategories* categories = iEnvironment->GetPoiCategories();
    // The environment names its fuel-price category by id; the panel keeps
    // the category's place in the list. Without one, the map's first
    // category that carries prices.
    const int32_t id = iEnvironment->FuelPriceCategory();
    iFuelCategory = id >= 0 && categories ? categories->FindById(id) : -1;
    if (iFuelCategory < 0 && categories) {
        for (int32_t i = 0; i < categories->Count(); ++i) {
            if (categories->HasFuelPrices(i)) {
                iFuelCategory = i;
                break;
            }
        }
    }
    return iFuelCategory;
}

// Asks for prices and returns the resulting fuel state, which FillFuelSection uses to decide
// whether to search at once.
int32_t CPanelsStatusGadget::RequestFuelPrices() {
    MFuelPriceManager* manager = PresentPanelServices().iFuelPrices;
    const int32_t category = PreferredFuelCategory();
    // Nothing has been tried at this point, so the state is returned unchanged and a later build
    // can try again.
    if (!IsRouteReady() || IsClosing() || category < 0 || !manager) return iFuelState;
    // Set in advance, so the failures below, and any answer from the manager other than 1 or 3,
    // end as no fuel data.
    iFuelState = KFuelNone;
    // The fuel product the category's prices are of.
    CPoiCategories* categories = iEnvironment->GetPoiCategories();
    CPoiFuelPrices* prices = categories ? categories->GetFuelPrices(category) : nullptr;
    const int32_t product = prices ? prices->Product() : -1;
    if (product <= 0) return iFuelState;
    CGpsTracker* tracker = Tracker();
    TPoint position;
    if (tracker) {
        if (tracker->HasValidFix()) tracker->GetPosition(position);
        else position = tracker->GetLastKnownPosition();
    }
    int32_t result = 0;
    // A default point stands for no known position. The request then goes out for the area around
    // the route instead of for a point.
    if (position != TPoint()) {
        result = manager->RequestPrices(&position, nullptr, product, this);
    } else {
        TRect area;
        GetRouteBounds(area);
        result = manager->RequestPrices(nullptr, &area, product, this);
    }
    // After 1 the search waits for OnFuelPricesDone. After 3 no notification is waited for: the
    // state is ready without a station, which makes FillFuelSection start the search.
    if (result == 1) iFuelState = KFuelRequested;
    else if (result == 3) iFuelState = KFuelReady;
    return iFuelState;
}

// Both arguments are ignored, so a request that failed still leads to a search among the prices
// already held.
void CPanelsStatusGadget::OnFuelPricesDone(int32_t, bool) { SearchCheapestFuel(); }

// Sets up a price-sorted source for the preferred category and hands it to the finder. Each
// missing part ends in KFuelNone, so the section does not wait for an answer that cannot come.
void CPanelsStatusGadget::SearchCheapestFuel() {
    CPoiCategories* categories = iEnvironment->GetPoiCategories();
    CPoiSets* sets = iEnvironment->GetPoiSets();
    const int32_t category = PreferredFuelCategory();
    if (!categories || !sets || category < 0 || !iFuelFinder) {
        iFuelState = KFuelNone;
        return;
    }
    CPOIDataSource* source = CreatePOIDataSource(0, category, *categories, *sets, nullptr);
    if (!source) {
        iFuelState = KFuelNone;
        return;
    }
    source->SetSortMode(CPOIDataSource::EPrice);
    source->SetStepPercentage(1);
    CGpsTracker* tracker = Tracker();
    // The last known position is the fallback; with a route it gives way to the valid fix, or
    // without a fix to the route's first node.
    TPoint centre = tracker ? tracker->GetLastKnownPosition() : TPoint();
    CRoute* route = Route();
    if (route && HasRoute()) {
        const bool fix = tracker && tracker->HasValidFix();
        if (fix) tracker->GetPosition(centre);
        else if (route->NodeCount() >= 2) centre = TPoint(route->Node(0).iX, route->Node(0).iY);
        source->SetCentre(centre.x, centre.y);
        source->SetRadius(10000000, 0);
        // With a fix the search follows the route from the vehicle's position; without one it
        // takes the route as a whole, centred on its start.
        source->SetContext(route, iEnvironment->GetMapData(), 0, 0, fix ? CPOIDataSource::EAlongRouteFromCentre
                                                                      : CPOIDataSource::EAlongRoute);
    } else {
        source->SetCentre(centre.x, centre.y);
        source->SetRadius(10000000, 0);
    }
    iFuelFinder->StartSearch(source, centre);
    // From here FillFuelSection shows waiting and starts no second search, until
    // OnCheapestFuelFound changes the state.
    iFuelState = KFuelSearching;
}

void CPanelsStatusGadget::OnCheapestFuelFound(const TCheapestStation* aStation) {
    if (aStation) {
        // The station is copied into the screen, so later builds do not depend on the object
        // behind the pointer.
        iStation = *aStation;
        iStationFound = 1;
        iFuelState = KFuelReady;
    } else {
        iFuelState = KFuelNone;
    }
    // The flag is set before the redraw is asked for. The base class's Invalidate is named
    // explicitly, so this class's own override is not run.
    iForceRefresh = 1;
    CStatusGadget::Invalidate();
}

void CPanelsStatusGadget::FormatCheapestFuelText(Tdes& aOut) {
    aOut.SetLength(0);
    // The name is cut in a local copy, which leaves iStation as the search delivered it.
    Tbuf<256> name(iStation.iName);
    CutPoiTextAtSeparator(name);
    if (iStation.iOffRoute <= KNearRouteMetres) {
        char price[32] = "--";
        // The price is in hundredths and the second part is padded to two digits: 159 gives 1.59
        // and 105 gives 1.05. A price of 0 or less keeps the two dashes.
        if (iStation.iPrice > 0) std::snprintf(price, sizeof price, "%d.%02d", int(iStation.iPrice / 100), int(iStation.iPrice % 100));
        Tbuf<32> distance;
        FormatDistance(distance, iStation.iDistance, 2, nullptr);
        aOut.CopyZ(price);
        aOut.Append(Tptr(" - "));
        aOut.Append(distance);
        aOut.Append(Tptr(" - "));
        aOut.Append(name);
    } else {
        aOut.Copy(name);
        aOut.Append(Tptr(": "));
        aOut.Append(Tptr(GetText(KTextNotOnRoute)));
    }
    aOut.TrimRight();
}

// Advances the fuel work by one step per build, according to iFuelState, and sets the section's
// marks to match.
void CPanelsStatusGadget::FillFuelSection(CQuoretPanelValues& aValues, int32_t aUsable) {
    auto& f = aValues.iFuel;
    f.iTitle.CopyZ(GetText(KTextCheapestOnRoute));
    f.iLine1.SetLength(0);
    if (!aUsable) {
        f.iWaiting = 0;
        f.iUnavailable = 1;
        f.iLine1.CopyZ(GetText(KTextNotAvailable));
        return;
    }
    switch (iFuelState) {
        case KFuelStart:
            // Without a price category no request could succeed, so the state goes to KFuelNone
            // and the following builds do not try again.
            if (PreferredFuelCategory() < 0) {
                f.iWaiting = 0;
                f.iUnavailable = 1;
                f.iLine1.CopyZ(GetText(KTextNotAvailable));
                iFuelState = KFuelNone;
                break;
            }
            f.iWaiting = 1;
            if (IsRouteReady() && !IsClosing()) {
                // If no request is under way, because the prices are ready or could not be asked
                // for, the search runs at once on what the map holds.
                if (RequestFuelPrices() != KFuelRequested) SearchCheapestFuel();
            }
            break;
        case KFuelReady:
            f.iWaiting = f.iUnavailable = 0;
            if (iStationFound) {
                if (iStation.iOffRoute > KNearRouteMetres) f.iTitle.CopyZ(GetText(KTextCheapestNearRoute));
                FormatCheapestFuelText(f.iLine1);
            } else {
                // Prices valid from earlier, no station looked for yet.
                f.iWaiting = 1;
                // The search moves the state away from KFuelReady, so the next build does not
                // start another one.
                SearchCheapestFuel();
            }
            break;
        case KFuelNone:
            f.iWaiting = 0;
            f.iUnavailable = 1;
            f.iLine1.CopyZ(GetText(KTextNotAvailable));
            break;
        // Requested and searching both wait here for a notification to change the state.
        default: f.iWaiting = 1; break;
    }
}

// ---- cameras -----------------------------------------------------------------------------------------

void CPanelsStatusGadget::UpdateRouteCameras() {
    MSafetyCameraService* cameras = PresentPanelServices().iCameras;
    CRoute* route = Route();
    // Leaves the record of the last request untouched, so the first call with a route and a
    // supporting service compares against the older values.
    if (!cameras || !cameras->SupportsRouteCameras() || !route || !HasRoute()) return;
    const int32_t generation = route->GetGeneration();
    int32_t time = 0, remaining = 0, unused = 0;
    RouteFigures(time, remaining, unused);
    // A new route generation asks at once. On the same route, a request made with 450000 metres
    // left is repeated when 120000 ms have passed and 350000 metres or less remain; a vehicle
    // standing still does not repeat it.
    const bool again = generation != iCameraRouteGeneration ||
                       (Now() - iCameraRequestTime >= KRouteCamerasMs && iCameraRemaining - remaining >= KRouteCamerasFallen);
    if (!again) return;
    cameras->RequestRouteCameras(*route, KRouteCamerasMetres);
    // These three values describe the request just made and are what the next call compares with,
    // so they change together.
    iCameraRouteGeneration = generation;
    iCameraRemaining = remaining;
    iCameraRequestTime = Now();
}

void CPanelsStatusGadget::StartCameraFinder() {
    if (!iCameraFinder) {
        iCameraFinder = new CRouteCameraCounter(*iEnvironment);
    } else {
        // The one finder is reused for each count; a count still running is cancelled before the
        // new one starts.
        iCameraFinder->Cancel();
    }
    if (COSALActiveScheduler* scheduler = ActiveScheduler(); scheduler && !iCameraFinder->iScheduler)
        scheduler->Add(iCameraFinder);
    iCameraFinder->Start();
}

void CPanelsStatusGadget::FillCamerasSection(CQuoretPanelValues& aValues, int32_t aUsable) {
    auto& c = aValues.iCameras;
    c.iTitle.CopyZ(GetText(KTextCameras));
    c.iLine2.SetLength(0);
    if (!aUsable) {
        c.iWaiting = 0;
        c.iUnavailable = 1;
        c.iLine1.CopyZ(GetText(KTextNotAvailable));
        return;
    }
    // A notification from the camera service sets iCamerasChanged, which makes a finished count
    // start again; clearing it here keeps one change from restarting the count on every build.
    if (iCameraState == KCamerasIdle || iCamerasChanged) {
        iCamerasChanged = 0;
        c.iWaiting = 1;
        if (IsRouteReady() && !IsClosing()) {
            StartCameraFinder();
            iCameraState = KCamerasSearching;
        }
        return;
    }
    if (iCameraState == KCamerasSearching) {
        c.iWaiting = 1;
        // The finder's end is noticed by asking it during a build. When it has finished, the code
        // runs on below, so the same build already shows the result.
        if (iCameraFinder && iCameraFinder->IsFinished()) iCameraState = iCameraFinder->HasFailed() ? KCamerasFailed : KCamerasReady;
        if (iCameraState == KCamerasSearching) return;
    }
    if (iCameraState == KCamerasReady) {
        c.iWaiting = c.iUnavailable = 0;
        FillText(Tptr(GetText(KTextFixedCameras)), {iCameraFinder ? iCameraFinder->FixedCount() : 0}, c.iLine1);
        const int32_t mobile = iCameraFinder ? iCameraFinder->MobileCount() : 0;
        // The second line was emptied above and stays so when there are no mobile cameras, while
        // the fixed count is shown even at 0.
        if (mobile > 0) FillText(Tptr(GetText(KTextMobileCameras)), {mobile}, c.iLine2);
        return;
    }
    // Only a failed count gets this far, since the other states have returned.
    c.iWaiting = 0;
    c.iUnavailable = 1;
    c.iLine1.CopyZ(GetText(KTextNotAvailable));
}

// ---- weather -----------------------------------------------------------------------------------------

void CPanelsStatusGadget::RequestWeatherAtDestination() {
    MWeatherManager* weather = PresentPanelServices().iWeather;
    if (!weather || !HasRoute() || !Planner()) return;
    const TLocation* destination = DestinationLocation();
    TLocation place;
    if (destination) place = *destination;
    // The destination is kept and the request marked as pending. Until that mark is cleared, the
    // section shows waiting and a tap on it gets the still-loading text.
    if (!weather->IsReady()) {
        iWeatherDestination = place;
        iWeatherPending = 1;
        return;
    }
    iWeatherAvailable = 0;
    // An empty place is not sent to the service; the weather then stays marked as not available.
    if (place.iKind != ELocationEmpty) {
        const int32_t result = weather->RequestWeather(place);
        iWeatherAvailable = result == 1 || result == 3 ? 1 : 0;
    }
    iWeatherPending = 0;
}

void CPanelsStatusGadget::FormatWeatherResult() {
    // Writes to the screen's own values and takes no parameter. FillWeatherSection reaches the
    // same object through its argument when BuildServicesValues calls it.
    auto& w = iServicesValues.iWeather;
    w.iWaiting = w.iUnavailable = 0;
    w.iLine1.SetLength(0);
    w.iLine2.SetLength(0);
    // The icon for a record without a description; a described one picks its own below. The ranges
    // do not overlap: 2850 gives frame 42, and 2830, which no case names, gives 40.
    int32_t frame = 39;
    if (iWeather.iFlags & TWeatherRecord::KDescribed) {
        w.iLine2.Copy(iWeather.iDescription);
        const int32_t c = iWeather.iCondition;
        frame = c == 2826 || c == 2832                          ? 44
                : c == 2829 || c == 2834 || c == 2835           ? 39
                : c >= 2845 && c <= 2860                        ? 42
                : c >= 2861 && c <= 2874                        ? 43
                : c >= 2875 && c <= 2880                        ? 41
                                                                : 40;
    }
    w.iImage = {KWeatherIcons, frame};
    // Both ends of the range must be known; otherwise the first line stays empty and the icon and
    // description stand alone.
    if (iWeather.iMinimum != TWeatherRecord::KUnknown && iWeather.iMaximum != TWeatherRecord::KUnknown) {
        const bool fahrenheit = SettingsWord(KWordTemperatureUnit) == 1;
        // Whole-number arithmetic drops the fraction: 21 Celsius gives 189 / 5 = 37, plus 32 = 69.
        // Multiplying before dividing keeps that loss below one degree.
        auto convert = [&](int32_t aCelsius) { return fahrenheit ? aCelsius * 9 / 5 + 32 : aCelsius; };
        char text[64];
        std::snprintf(text, sizeof text, "%d%c - %d%c %c", int(convert(iWeather.iMinimum)), char(KDegreeMark),
                      int(convert(iWeather.iMaximum)), char(KDegreeMark), fahrenheit ? 'F' : 'C');
        w.iLine1.CopyZ(text);
    }
}

void CPanelsStatusGadget::FillWeatherSection(CQuoretPanelValues& aValues, int32_t aUsable) {
    auto& w = aValues.iWeather;
    w.iTitle.CopyZ(GetText(KTextWeather));
    // Tested before the manager is asked, because while the request is pending any result it holds
    // would not be for this destination.
    if (iWeatherPending) {
        w.iWaiting = 1;
        w.iLine1.SetLength(0);
        return;
    }
    MWeatherManager* weather = PresentPanelServices().iWeather;
    if (aUsable && weather) {
        // The answer also fills iWeather, which FormatWeatherResult and a later tap on the section
        // read. 1 and 2 mean still waiting, 3 a result to show, and other values fall through to
        // not available.
        const int32_t result = weather->GetResult(iWeather);
        if (result == 1 || result == 2) {
            w.iWaiting = 1;
            w.iLine1.SetLength(0);
            w.iLine2.SetLength(0);
            return;
        }
        if (result == 3) {
            FormatWeatherResult();
            return;
        }
    }
    w.iWaiting = 0;
    w.iUnavailable = 1;
    w.iLine1.CopyZ(GetText(KTextNotAvailable));
    w.iLine2.SetLength(0);
}

// ---- taps on the sections ----------------------------------------------------------------------------

void CPanelsStatusGadget::ShowStillLoading() { FlashTextById(KTextStillLoading, KFlashMs); }

void CPanelsStatusGadget::OpenMainMenuPage(int32_t aPage, int32_t aCategory, int32_t aCode, int32_t aCloseStack) {
    AbortMapDraw();
    // The traffic tap asks for the open screens to be closed first; the fuel and camera taps leave
    // them open.
    if (aCloseStack && iController) iController->CloseAll();
    // The record is a member used again for each page, so it is reset to keep values of the
    // previous page out. It is passed by pointer and stays in place after this call returns.
    iMenuRecord.Reset();
    iMenuRecord.iPage = aPage;
    // The page's category (the fuel prices' page lists that category).
    iMenuRecord.iWord4 = aCategory;
    OpenGadget(KMainMenu, &iMenuRecord, aCode);
}

void CPanelsStatusGadget::TapSection(int32_t aKind) {
    // Decisions rest on the values of the last build, so a tap is answered by what the panel was
    // showing.
    const CQuoretPanelValues& v = iServicesValues;
    switch (aKind) {
        case EServiceTraffic:
            if (v.iTraffic.iWaiting) ShowStillLoading();
            else OpenMainMenuPage(4, -1, KCodeTraffic, 1);
            break;
        case EServiceFuel:
            if (v.iFuel.iWaiting) ShowStillLoading();
            else OpenMainMenuPage(3, PreferredFuelCategory(), KCodeFuel, 0);
            break;
        case EServiceCameras:
            // A hidden camera section must not react, not even with the still-loading text.
            if (v.iCameras.iHidden) break;
            if (v.iCameras.iWaiting) ShowStillLoading();
            else OpenMainMenuPage(6, -1, KCodeCameras, 0);
            break;
        case EServiceWeather:
            if (iWeatherPending || v.iWeather.iWaiting) {
                ShowStillLoading();
                break;
            }
            // The weather screens show the service's whole forecast.
            if (!iWeather.iResult) break;
            AbortMapDraw();
            if (iWeather.iDetail) {
                // Stored in a member because the screen receives a pointer to it; a local record
                // would be gone when this method returns.
                iWeatherForecast = TParamsWeatherForecast{iWeather.iResult, 0};
                OpenGadget(KWeatherDetailGadget, &iWeatherForecast, KCodeWeather);
            } else if (iWeather.iDescription.Length() > 0 && iWeather.iValid) {
                // The plain weather screen takes the service's result itself and needs a
                // description and a valid record. The cast is there because OpenGadget takes a
                // pointer to non-const data.
                OpenGadget(KWeatherGadget, const_cast<TWeatherResult*>(iWeather.iResult), KCodeWeather);
            }
            break;
        default: break;
    }
}
