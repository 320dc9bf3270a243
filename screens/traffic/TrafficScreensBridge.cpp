/*
 * Answers the traffic questions of several screens from one traffic manager. Each adapter works
 * through the shared reader, which fetches the route and the vehicle from the manager's
 * environment at each call, so the adapters hold no traffic data of their own. An incident is
 * named in three ways: by its place in a list (from 0), by its number in the store (from 1) and by
 * its exported id; much of the code converts between them. The free function at the end finds the
 * manager through the installed adapters.
 */
#include "screens/traffic/TrafficScreensBridge.h"

#include <algorithm>
#include <string>

#include "routing/route/Route.h"
#include "screens/traffic/TrafficScreensInstall.h"
#include "services/connection/DataConnection.h"
#include "traffic/sources/TrafficSource.h"
#include "traffic/store/TrafficIncident.h"
#include "traffic/store/TrafficManager.h"
#include "traffic/store/TrafficOnRoute.h"
#include "traffic/store/TrafficServices.h"

namespace {

constexpr int32_t KModeStore = 1;
constexpr int32_t KModeRoute = 2;
// Also the size of the local number arrays below, so a longer list has to be cut to it.
constexpr int32_t KMaxAhead = 32;
constexpr int32_t KDepartureReason = 1;

void CopyUtf8(Tdes& aOut, const std::string& aText) {
    Tptr unused;
    aOut.CopyFromUtf8(unused, aText.c_str());
}

}  // namespace

// ---- CTrafficScreenReader -------------------------------------------------------------------

CRouteBase* CTrafficScreenReader::Route() const { return iManager.Environment().Route(); }
MTrafficVehicle* CTrafficScreenReader::Vehicle() const { return iManager.Environment().Vehicle(); }

// Gives 0 without a route, a store or room in aOut. A request for 100 numbers is cut to 32, one
// for 10 stays 10.
int32_t CTrafficScreenReader::NumbersAhead(int32_t* aOut, int32_t aMax) const {
    CRouteBase* route = Route();
    if (!route || !aOut || aMax <= 0 || !iManager.Store()) return 0;
    return ListIncidentsAhead(*route, Vehicle(), aOut, std::min(aMax, KMaxAhead));
}

int32_t CTrafficScreenReader::RouteDelay(int32_t& aTraffic, int32_t& aHistoric) const {
    return iManager.GetRouteDelay(aTraffic, aHistoric);
}

// ---- The traffic information screen ---------------------------------------------------------

int32_t CTrafficInfoSourceBridge::IsStarted() { return iReader.Manager().IsStarted(); }
int32_t CTrafficInfoSourceBridge::IsReceiving() { return iReader.Manager().IsReceiving(); }
int32_t CTrafficInfoSourceBridge::IsProviderDataOld() { return iReader.Manager().IsProviderDataOld(); }

int32_t CTrafficInfoSourceBridge::IncidentCount(int32_t aMode) {
    if (aMode == KModeRoute) {
        int32_t numbers[KMaxAhead];
        return iReader.NumbersAhead(numbers, KMaxAhead);
    }
    // A mode other than these two counts as an empty list.
    return aMode == KModeStore ? iReader.Manager().IncidentCount() : 0;
}

// Turns a place into a store number, then into the incident. In store mode place 0 is number 1,
// and place -1 gives number 0 and so null. An unknown mode also ends at number 0. aNumber is left
// unwritten when a route place is out of range, so a caller must test the result first.
CTrafficIncident* CTrafficInfoSourceBridge::IncidentAt(int32_t aMode, int32_t aIndex, int32_t* aNumber) {
    CTrafficManager& manager = iReader.Manager();
    int32_t number = 0;
    if (aMode == KModeStore) {
        number = aIndex + 1;
    } else if (aMode == KModeRoute) {
        int32_t numbers[KMaxAhead];
        // The list is built anew on each call and depends on the vehicle, so a place found earlier
        // may name another incident once the vehicle has moved on.
        const int32_t count = iReader.NumbersAhead(numbers, KMaxAhead);
        if (aIndex < 0 || aIndex >= count) return nullptr;
        number = numbers[aIndex];
    }
    if (aNumber) *aNumber = number;
    return number > 0 ? manager.IncidentByNumber(number) : nullptr;
}

// Fills the record in layers: the incident's own values first, then in route mode those measured
// on the route, then names and texts. When there is no such incident it returns 0 before aOut is
// touched.
int32_t CTrafficInfoSourceBridge::Incident(int32_t aMode, int32_t aIndex, TTrafficIncidentInfo& aOut) {
    int32_t number = 0;
    const CTrafficIncident* n = IncidentAt(aMode, aIndex, &number);
    if (!n) return 0;
    CTrafficManager& manager = iReader.Manager();
    MTrafficEnvironment& environment = manager.Environment();
    aOut = TTrafficIncidentInfo();
    aOut.iId = int32_t(n->ExportedId());
    // iAffectedLength counts stretches of 100 m: 25 gives 2500. Zero means it is not known here,
    // and iLength is taken as it stands.
    aOut.iLength = n->iAffectedLength ? n->iAffectedLength * 100 : n->iLength;
    // At most 72 s for every 100 m of the stretch.
    aOut.iDelay = n->iDelay / 100;
    // iDelay is stored in hundredths of a second. With 90000 and an affected length of 5, the 900
    // s are cut to 72 * 5 = 360 s. Without an affected length there is no cap, as it would force
    // the delay to 0.
    if (n->iAffectedLength > 0) aOut.iDelay = std::min(aOut.iDelay, 72 * int32_t(n->iAffectedLength));
    aOut.iPoint = n->iAnchor;
    aOut.iArea = n->iBounds;
    // The route's figures replace the delay and length set above, so the cap does not apply to
    // them. The distance is set in this mode only; otherwise it keeps the record's default.
    if (aMode == KModeRoute) {
        if (CRouteBase* route = iReader.Route()) {
            TIncidentOnRouteInfo info;
            GetIncidentOnRouteInfo(*route, iReader.Vehicle(), number, info);
            aOut.iDistance = info.iDistance;
            aOut.iDelay = info.iDelay / 100;
            aOut.iLength = info.iJamLength;
        }
    }
    if (MTrafficMap* map = environment.Map()) {
        std::string text;
        IncidentRoadName(text, *n, *map);
        CopyUtf8(aOut.iRoadName, text);
        IncidentRoadNumber(text, *n, *map);
        CopyUtf8(aOut.iRoadNumber, text);
    }
    // An incident without texts of its own is described by its category's text alone; reason, from
    // and to keep their defaults and iHasTextPage is not set.
    if (n->iTexts) {
        aOut.iDescription.Copy(n->iTexts->iDescription);
        aOut.iReason.Copy(n->iTexts->iReason);
        aOut.iFrom.Copy(n->iTexts->iFrom);
        aOut.iTo.Copy(n->iTexts->iTo);
        aOut.iHasTextPage = 1;
    } else {
        CopyUtf8(aOut.iDescription, environment.Text(IncidentCategoryTextId(n->iKind)));
    }
    aOut.iAvoided = (n->iFlags & KIncidentAvoidRequested) ? 1 : 0;
    return 1;
}

// Gives the place of an id in the list, or -1. Id 0 stands for no incident. Route mode walks the
// places, and since each step builds the list ahead again, the cost grows with the square of its
// length.
int32_t CTrafficInfoSourceBridge::FindIncident(int32_t aMode, int32_t aId) {
    if (aId == 0) return -1;
    if (aMode == KModeStore) {
        const int32_t index = iReader.Manager().FindIncident(uint32_t(aId));
        return index >= 0 ? index : -1;
    }
    const int32_t count = IncidentCount(aMode);
    for (int32_t k = 0; k < count; ++k) {
        const CTrafficIncident* n = IncidentAt(aMode, k);
        // Compared unsigned, because Incident hands the id out cast to a signed value and large
        // ids come back negative.
        if (n && n->ExportedId() == uint32_t(aId)) return k;
    }
    return -1;
}

void CTrafficInfoSourceBridge::SetIncidentAvoided(int32_t aId, int32_t aAvoided) {
    iReader.Manager().SetIncidentAvoided(uint32_t(aId), aAvoided);
}

void CTrafficInfoSourceBridge::StatusText(Tdes& aOut) { CopyUtf8(aOut, iReader.Manager().StatusText()); }

// ---- The driving view ----------------------------------------------------------------------

int32_t CDrivingViewTrafficBridge::IsActive() {
    CTrafficManager& manager = iReader.Manager();
    MDataLink* link = manager.ConnectionInUse();
    // A phone's Bluetooth link carries no traffic for the bar.
    return manager.IsActive() && link && link->Type() != ELinkBluetoothPhone ? 1 : 0;
}

const void* CDrivingViewTrafficBridge::Connection() { return iReader.Manager().ConnectionInUse(); }
int32_t CDrivingViewTrafficBridge::IsSourceFlagSet() { return iReader.Manager().IsSourceFlagSet(); }
int32_t CDrivingViewTrafficBridge::HasData() { return iReader.Manager().IncidentCount() > 0 ? 1 : 0; }
int32_t CDrivingViewTrafficBridge::IsReceiving() { return iReader.Manager().IsReceiving(); }

int32_t CDrivingViewTrafficBridge::CountIncidentsAhead() {
    CRouteBase* route = iReader.Route();
    // The leading :: is needed: the member of the same name would otherwise hide the free
    // function.
    return route && iReader.Manager().Store() ? ::CountIncidentsAhead(*route, iReader.Vehicle()) : 0;
}

// Both outputs are cleared first, so they read 0 on failure. The delay is passed on in hundredths
// of a second, unlike in the traffic information record: 30000 here is 300 there.
int32_t CDrivingViewTrafficBridge::IncidentByNumber(int32_t aNumber, int32_t& aDelay, int32_t& aDistance) {
    aDelay = aDistance = 0;
    CRouteBase* route = iReader.Route();
    if (!route || !iReader.Manager().IncidentByNumber(aNumber)) return 0;
    TIncidentOnRouteInfo info;
    GetIncidentOnRouteInfo(*route, iReader.Vehicle(), aNumber, info);
    aDelay = info.iDelay;
    aDistance = info.iDistance;
    return 1;
}

int32_t CDrivingViewTrafficBridge::IncidentIcon(int32_t aNumber) {
    const CTrafficIncident* n = iReader.Manager().IncidentByNumber(aNumber);
    return n ? iReader.Manager().IncidentIcon(*n) : 0;
}

int32_t CDrivingViewTrafficBridge::IncidentSeverityClass(int32_t aNumber) {
    const CTrafficIncident* n = iReader.Manager().IncidentByNumber(aNumber);
    return n ? iReader.Manager().IncidentSeverityClass(*n) : 0;
}

int32_t CDrivingViewTrafficBridge::StrategyQuery3() { return iReader.Manager().StrategyQuery3(); }
int32_t CDrivingViewTrafficBridge::StrategyQuery4() { return iReader.Manager().StrategyQuery4(); }

// ---- The route status screen ----------------------------------------------------------------

int32_t CRouteStatusTrafficBridge::IsActive() { return iReader.Manager().IsActive(); }
int32_t CRouteStatusTrafficBridge::IsReceiving() { return iReader.Manager().IsReceiving(); }
int32_t CRouteStatusTrafficBridge::CountIncidentsOnRoute() { return iReader.Manager().CountIncidentsOnRoute(); }

// Only the answer whether there is a delay is used; the two amounts are dropped.
int32_t CRouteStatusTrafficBridge::IsRouteDelayed() {
    int32_t traffic = 0, historic = 0;
    return iReader.RouteDelay(traffic, historic);
}

// Marks the incidents first and applies once at the end, so that the single call sees all the new
// requests. With aAll 0 at most 32 incidents are marked. ApplyAvoidances runs even if none was
// found.
void CRouteStatusTrafficBridge::ApplyAvoidances(int32_t aAll) {
    CTrafficManager& manager = iReader.Manager();
    if (aAll) {
        for (int32_t k = 0; k < manager.IncidentCount(); ++k)
            if (const CTrafficIncident* n = manager.IncidentAt(k)) manager.SetIncidentAvoided(n->ExportedId(), 1);
    } else {
        int32_t numbers[KMaxAhead];
        const int32_t count = iReader.NumbersAhead(numbers, KMaxAhead);
        for (int32_t k = 0; k < count; ++k)
            if (const CTrafficIncident* n = manager.IncidentByNumber(numbers[k]))
                manager.SetIncidentAvoided(n->ExportedId(), 1);
    }
    manager.ApplyAvoidances(1);
}

void CRouteStatusTrafficBridge::NotifyDeparture(const TPoint& aPoint) {
    if (CTrafficProvider* provider = iReader.Manager().Provider())
        provider->UpdateArea(aPoint.x, aPoint.y, KDepartureReason);
}

// ---- The status panels ----------------------------------------------------------------------

int32_t CPanelTrafficBridge::IsAvailable() { return iReader.Manager().HasTmcTables(); }
// The manager's plain state, without the driving view's exception for a phone's Bluetooth link.
int32_t CPanelTrafficBridge::Status() { return iReader.Manager().IsActive(); }
int32_t CPanelTrafficBridge::IsReceiving() { return iReader.Manager().IsReceiving(); }
int32_t CPanelTrafficBridge::IsProviderDataOld() { return iReader.Manager().IsProviderDataOld(); }

int32_t CPanelTrafficBridge::CountIncidentsAhead() {
    CRouteBase* route = iReader.Route();
    return route && iReader.Manager().Store() ? ::CountIncidentsAhead(*route, iReader.Vehicle()) : 0;
}

// ---- Installing -----------------------------------------------------------------------------

CTrafficManager* GetTrafficManager() {
    // The result is null again once the adapters are taken back, so ask each time instead of
    // keeping the pointer.
    CTrafficScreensBridge* screens = InstalledTrafficScreens();
    return screens ? &screens->Manager() : nullptr;
}

void CTrafficScreensBridge::Install() {
    SetTrafficInfoSource(&iInfo);
    iInstalled = true;
}

void CTrafficScreensBridge::Uninstall() {
    // Takes the source back only if it is still this object's; one named by somebody else since
    // then stays. A second call does nothing, which lets the destructor call it after an explicit
    // Uninstall.
    if (iInstalled && TrafficInfoSource() == &iInfo) SetTrafficInfoSource(nullptr);
    iInstalled = false;
}
