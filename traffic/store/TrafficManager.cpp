/*
 * Runs live traffic over whichever data link is in use: the link's type picks a source type, a
 * registered factory builds the provider, store, strategy and generator for it, and this object
 * owns and deletes them. Link events lead to Start, Stop or a change of source, and neither a link
 * nor a command starts anything until the map's location tables are loaded. While started, RunL
 * gives the store its update steps; a finished update comes back through OnIncidentsUpdated, which
 * tells the observers, the strategy and the provider. The remaining methods answer questions about
 * the route ahead or forward to the current source, with a neutral result when there is none.
 */
#include "traffic/store/TrafficManager.h"


#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstring>

#include "routing/route/Route.h"
#include "services/connection/DataConnection.h"
#include "traffic/store/TrafficClock.h"
#include "traffic/location/TmcMapManager.h"
#include "traffic/receiver/RdsTmcTuner.h"
#include "traffic/store/TrafficServices.h"

namespace {

constexpr int32_t KFeatureContinuousPlanning = 145;
constexpr int32_t KFeatureInternalGprsOnline = 198;
constexpr int32_t KFeatureHighDetail = 21;
constexpr int32_t KWordContinuousPlanning = 32378;
constexpr int32_t KWordTrafficOverPhone = 72;
constexpr int32_t KWordRouteTrafficMessages = 816;
constexpr int32_t KWordExternalModemNotice = 38573;
constexpr int32_t KScreenMapBrowse = 26;
constexpr int32_t KScreenTrafficSettings = 83;
constexpr int32_t KScreenCountryList = 123;
constexpr int32_t KScreenTrafficMenu = 317;
constexpr int32_t KFlashImage = 496;
constexpr int32_t KFlashKind = 25;
constexpr int32_t KFlashMs = 1500;
constexpr int32_t KSoundTrafficAlert = 13;
constexpr int32_t KFirstMessageMinutes = 3;
constexpr int32_t KMoreMinutes = 5;
// 18 minutes. It applies just when no provider exists; a living provider judges its own age in
// IsDataStale.
constexpr int32_t KStaleSeconds = 1080;
constexpr int32_t KIconAvoided = 6;
constexpr int32_t KIconPlain = 8;
constexpr int32_t KReceiverKindCommand = 17;
constexpr int32_t KWordReceiverFrequency = 825;

// The row index is the source type. ForSourceType copies a row out and SourceType finds the type
// again by comparing the five words, so a changed row changes both directions.
constexpr int32_t KDescriptors[6][5] = {
    {0, 0, 0, 0, 0}, {0, 1, 1, 0, 0}, {0, 1, 1, 0, 1}, {0, 1, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 2, 2, 0}};
// The order the factory look-up tries the types in.
constexpr int32_t KLookupOrder[5] = {2, 1, 4, 3, 5};

// A function-local static is built on first use and lives to the end of the program, so the
// pointer given to the event pool stays valid. The object is const and the pool's parameter is
// not, hence the cast in the constructor; nothing may write through that pointer.
const CTrafficEvent& PrototypeEvent() {
    static const CTrafficEvent KEvent;
    return KEvent;
}

// Compares without regard to case. The casts matter because tolower is undefined for negative char
// values.
bool SameCommand(const char* aText, const char* aCommand) {
    for (; *aText && *aCommand; ++aText, ++aCommand)
        if (std::tolower(static_cast<unsigned char>(*aText)) != std::tolower(static_cast<unsigned char>(*aCommand)))
            return false;
    // Both texts must end together, otherwise a prefix would match: "Enabled" is not "Enable".
    return *aText == 0 && *aCommand == 0;
}

// Whole seconds, capped at one day. A tick of 0 means it never happened and counts as a full day,
// as does a tick a second or more in the future, so callers see an old event instead of a negative
// age. A tick 5999 ms ago gives 5.
int32_t SecondsSince(int64_t aTick) {
    if (aTick == 0) return 86400;
    const int64_t s = (TrafficTickMs() - aTick) / 1000;
    return s < 0 || s > 86400 ? 86400 : int32_t(s);
}

}  // namespace

bool TTrafficSourceDescriptor::operator==(const TTrafficSourceDescriptor& aOther) const {
    return std::equal(iWords, iWords + 5, aOther.iWords);
}

TTrafficSourceDescriptor TTrafficSourceDescriptor::ForSourceType(int32_t aType) {
    TTrafficSourceDescriptor d;
    // A type outside 1 to 5 leaves the descriptor as its constructor made it.
    if (aType >= 1 && aType <= 5) std::copy(KDescriptors[aType], KDescriptors[aType] + 5, d.iWords);
    return d;
}

// The first type in KLookupOrder whose five words agree wins, so the order decides between rows
// with equal words. The words 0, 1, 1, 0, 1 give type 2; words found in none of the tried rows
// give 0.
int32_t TTrafficSourceDescriptor::SourceType() const {
    for (int32_t type : KLookupOrder)
        if (std::equal(iWords, iWords + 5, KDescriptors[type])) return type;
    return 0;
}

// Maps a link type to a source type, 0 meaning no source. Link type 7 is the one that depends on
// the feature: 3 with it, 2 without. Link type 13 gives 0. Source types 1 and 4 never result from
// a link here.
int32_t SourceTypeForConnection(int32_t aConnectionType, int32_t aFeature198) {
    if (aConnectionType >= 1 && aConnectionType <= 5) return 5;
    if (aConnectionType == 6) return 3;
    if (aConnectionType == 7) return aFeature198 ? 3 : 2;
    if (aConnectionType >= 8 && aConnectionType <= 12) return 3;
    return 0;
}

CTrafficManager::CTrafficManager(MTrafficEnvironment& aEnvironment)
    : iEnvironment(aEnvironment),
      iEventPool(128, const_cast<CTrafficEvent*>(&PrototypeEvent()), int32_t(sizeof(CTrafficEvent))),
      iTextPool(512, nullptr, int32_t(sizeof(TLocationText))) {}

CTrafficManager::~CTrafficManager() {
    // Stop returns at once when nothing is started, so the source and the scheduler entry are
    // dealt with again below. DeleteSource may run twice because it nulls what it deletes.
    Stop();
    DeleteSource();
    if (iScheduler) iScheduler->Remove(this);
}

// ---- The active object ----------------------------------------------------------------------

void CTrafficManager::RunL() {
    // The provider can end the whole service by clearing its run flag. The return is needed: Stop
    // has deleted the store and set this object to idle, and booking another run would undo that.
    if (iProvider && iStarted && iProvider->iRunFlag == 0) {
        Stop();
        return;
    }
    if (iStore && !iStore->IsIdle()) {
        // The next run is booked before the step, so that if the step leads to Stop, the idle due
        // time set there is not overwritten afterwards.
        After(-1);
        iStore->Step();
    } else {
        After(KIdlePollMs);
    }
}

void CTrafficManager::DoCancel() {
    if (iStore) iStore->CancelUpdate();
}

// ---- Sources --------------------------------------------------------------------------------

void CTrafficManager::RegisterFactory(int32_t aSourceType, TFactoryMaker aMaker) {
    // The table is indexed directly by source type; other numbers are ignored. A second
    // registration for a type replaces the first.
    if (aSourceType >= 1 && aSourceType <= 5) iFactories[aSourceType] = std::move(aMaker);
}

// The provider is taken off the scheduler and cancelled before anything is deleted, so it cannot
// be run while its companions disappear, and it is itself deleted last. The nulled pointers are
// what the forwarding methods test. The incidents are not cleared here; Stop does that first
// through ClearAll.
void CTrafficManager::DeleteSource() {
    if (iProvider) {
        if (iProvider->iScheduler) iProvider->iScheduler->Remove(iProvider);
        iProvider->Cancel();
    }
    delete iStrategy;
    iStrategy = nullptr;
    delete iGenerator;
    iGenerator = nullptr;
    delete iStore;
    iStore = nullptr;
    delete iProvider;
    iProvider = nullptr;
}

void CTrafficManager::ChooseSource(int32_t aConnectionType) {
    const int32_t type = SourceTypeForConnection(aConnectionType, iEnvironment.IsFeatureEnabled(KFeatureInternalGprsOnline));
    iDescriptor = TTrafficSourceDescriptor::ForSourceType(type);
    // The old source goes before the factory runs, so two sources never exist side by side and the
    // shared pools have no user left when they are reset below.
    DeleteSource();
    // Type 0 bypasses the look-up, so "no source" cannot match a row by its words.
    const int32_t kind = type ? iDescriptor.SourceType() : 0;
    std::unique_ptr<CTrafficFactory> factory(kind && iFactories[kind] ? iFactories[kind]() : nullptr);
    TTrafficSourceObjects objects;
    // A provider and a store are required; the generator and the strategy may be null. After a
    // failure the factory's partial results still belong to this method, so they are deleted
    // before Stop winds down the rest.
    if (!factory || !factory->Create(iEnvironment, *this, objects) || !objects.iProvider || !objects.iStore) {
        delete objects.iProvider;
        delete objects.iStore;
        delete objects.iGenerator;
        delete objects.iStrategy;
        Stop();
        return;
    }
    iProvider = objects.iProvider;
    iStore = objects.iStore;
    iGenerator = objects.iGenerator;
    iStrategy = objects.iStrategy;
    if (COSALActiveScheduler* scheduler = iEnvironment.Scheduler()) scheduler->Add(iProvider);
    // Set to idle before the provider's Start, so that a due time booked by Start is kept. The
    // callers then ask for an immediate run with After(0).
    iProvider->iDueTime = KActiveIdle;
    iEventPool.Reset();
    iTextPool.Reset();
    // The pools belong to the manager and outlast each provider; a new provider starts with them
    // emptied.
    iProvider->SetPools(&iEventPool, &iTextPool);
    iProvider->Start();
}

// ---- The connection observer part -----------------------------------------------------------

int32_t CTrafficManager::ConnectionUsable(MDataLink* aLink) const {
    return aLink && aLink->State() == ELinkOpened ? 1 : 0;
}

// Rebuilds everything that depends on the map. Tables that fail to load are dropped again, which
// leaves iHasTables at 0 and makes Start refuse. The tuner exists only along with the tables, and
// traffic restarts only if a link is already in use.
void CTrafficManager::MarkChanged() {
    iChanged = 1;
    // The source reads the tables and the tuner: it goes before them.
    Stop();
    // Stop deletes the source only if the manager was started; this covers the other case.
    DeleteSource();
    iTables.reset();
    if (MTrafficMap* map = iEnvironment.Map()) {
        iTables.reset(new CTMCMapManager(map));
        if (!iTables->Load()) iTables.reset();
    }
    iHasTables = iTables ? 1 : 0;
    iTuner.reset();
    if (iHasTables) {
        iTuner.reset(new CRDSTMCTuner(iEnvironment));
        iTuner->ClearReceiverSettings();
        if (ConnectionInUse()) Start();
    }
}

// Takes down in the same order as MarkChanged but loads nothing, so Start does nothing until
// MarkChanged has loaded tables again.
void CTrafficManager::ClearChanged() {
    iChanged = 0;
    Stop();
    DeleteSource();
    iTuner.reset();
    iTables.reset();
    iHasTables = 0;
}

// The text is built in a larger buffer first so that its full length can be checked against iId;
// the copy is then cut to fit. The longest form, "CTrafficManager(dis)", needs 21 bytes with its
// terminator. The returned pointer refers to a member that the next call overwrites.
const char* CTrafficManager::Id() {
    char text[160];
    std::snprintf(text, sizeof text, "%s(%s)", "CTrafficManager", iStarted ? "en" : "dis");
    if (std::strlen(text) >= sizeof iId) std::fputs("CTrafficManager::Id buffer too small.\n", stderr);
    std::snprintf(iId, sizeof iId, "%s", text);
    return iId;
}

void CTrafficManager::OnConnectionAvailable(MDataLink* aLink) {
    if (!iHasTables) {
        Stop();
        return;
    }
    // The link in use is compared before and after the offer. A change needs a full restart,
    // because the source type follows from the link type.
    MDataLink* before = ConnectionInUse();
    if (aLink && !iActive && ConnectionUsable(aLink)) iActive = aLink;
    MDataLink* after = ConnectionInUse();
    if (after != before) {
        Stop();
        Start();
    } else if (aLink && aLink == after && ConnectionUsable(aLink)) {
        // Despite its name, OnConnectionClosed also handles an open link, so a repeated report of
        // the link in use goes through the same cases.
        OnConnectionClosed(aLink);
    }
}

// Handles a state change of a link, open or closed. The active link and the link in use are noted
// before either can change, since the cases below depend on what they were.
void CTrafficManager::OnConnectionClosed(MDataLink* aLink) {
    MDataLink* activeBefore = iActive;
    MDataLink* inUseBefore = ConnectionInUse();
    // The observer's own handling: a link that is open becomes the active
    // one; a closed or failed active link is let go.
    if (aLink) {
        if (ConnectionUsable(aLink)) {
            if (!iActive) iActive = aLink;
            if (iOpening == aLink) iOpening = nullptr;
        } else if (aLink == iActive) {
            iActive = nullptr;
        }
    }
    MDataLink* inUse = ConnectionInUse();
    // Reached for an active link that has just closed, or for a link that is not the active one.
    // Traffic stops only if no link is left in use.
    if (aLink != iActive) {
        if (!inUse) Stop();
        return;
    }
    if (!iStarted) {
        // The link was already active, so the source is right and running; only the map is
        // redrawn.
        Start();
    } else if (inUse == activeBefore) {
        RefreshMapBrowsing();
        // The link was in use before but has only now become the active one. Its source already
        // exists and just needs to run at once.
        return;
    } else if (inUse == inUseBefore) {
        if (iProvider) iProvider->After(0);
        RefreshMapBrowsing();
        return;
    } else {
        // A different link is now in use. The source is swapped without Stop, so iStarted and the
        // held resources carry over. If no source can be made, ChooseSource calls Stop and the
        // provider is null, hence the check.
        ChooseSource(inUse ? inUse->Type() : 0);
        if (iProvider) iProvider->After(0);
    }
    if (ConnectionUsable(aLink) && iEnvironment.CurrentScreen() == KScreenTrafficMenu)
        iEnvironment.RefreshScreen(KScreenTrafficMenu);
    RefreshMapBrowsing();
}

// Only losing the active link stops traffic; losing the opening link merely forgets it. Nothing is
// restarted here on another link.
void CTrafficManager::OnConnectionLost(MDataLink* aLink) {
    if (aLink && aLink == iActive && iStarted) Stop();
    if (aLink == iActive) iActive = nullptr;
    if (aLink == iOpening) iOpening = nullptr;
}

// Like OnConnectionLost, but it also closes a traffic screen that is showing and redraws the map.
// Both come after Stop, so the redraw no longer finds the store's incidents.
void CTrafficManager::ReleaseConnection(MDataLink* aLink) {
    if (aLink && aLink == iActive) {
        Stop();
        const int32_t screen = iEnvironment.CurrentScreen();
        if (screen == KScreenTrafficMenu || screen == KScreenTrafficSettings || screen == KScreenCountryList)
            iEnvironment.CloseCurrentScreen();
        RefreshMapBrowsing();
    }
    if (aLink == iActive) iActive = nullptr;
    if (aLink == iOpening) iOpening = nullptr;
}

void CTrafficManager::SetOpeningConnection(MDataLink* aLink) {
    iOpening = aLink;
    if (!aLink) return;
    const int32_t type = aLink->Type();
    if (type >= 8 && type <= 10 && iEnvironment.SettingsWord(KWordExternalModemNotice) == 0) {
        // The setting is written before the notice appears, so the notice is shown once and not
        // for later links of types 8 to 10.
        iEnvironment.SetSettingsWord(KWordExternalModemNotice, 1);
        iEnvironment.ShowExternalModemNotice();
    }
}

// A searching provider always wants a link. Otherwise one is wanted only if none is opening, the
// active one is absent or of type 7 to 10, and there is more than one candidate. An active link of
// type 5 gives 0; type 8 with two candidates gives 1.
int32_t CTrafficManager::WantsConnection() {
    if (iProvider && iProvider->IsSearching()) return 1;
    if (!iOpening && (!iActive || (iActive->Type() >= 7 && iActive->Type() <= 10)))
        return iEnvironment.CandidateConnectionCount() > 1 ? 1 : 0;
    return 0;
}

void CTrafficManager::RefreshMapBrowsing() {
    if (iEnvironment.CurrentScreen() == KScreenMapBrowse || iEnvironment.IsScreenOpen(KScreenMapBrowse))
        iEnvironment.RefreshScreen(KScreenMapBrowse);
}

// ---- Starting and stopping ------------------------------------------------------------------

int32_t CTrafficManager::IsConnectionType6() {
    MDataLink* link = ConnectionInUse();
    return link && link->Type() == ELinkBluetoothPhone ? 1 : 0;
}

// Does nothing without tables, without a link or when already started. A link to a Bluetooth phone
// also needs its setting to be non-zero.
void CTrafficManager::Start() {
    MDataLink* link = ConnectionInUse();
    if (!iHasTables || !link || iStarted) return;
    if (link->Type() == ELinkBluetoothPhone && iEnvironment.SettingsWord(KWordTrafficOverPhone) == 0) return;
    // Must be set before ChooseSource: when no source can be made, ChooseSource calls Stop, which
    // acts only if this flag is set and then releases the resources held on the next line.
    iStarted = 1;
    iEnvironment.HoldTrafficResources(1);
    if (COSALActiveScheduler* scheduler = iEnvironment.Scheduler()) {
        if (!iScheduler) scheduler->Add(this);
        After(0);
    }
    ChooseSource(link->Type());
    if (iProvider && ConnectionUsable(link)) iProvider->After(0);
}

// Undoes Start. The store clears its incidents while it still exists, which removes their
// avoid-list entries and lays the route's marks again without them; deleting the source first
// would skip that. The null checks matter because ChooseSource gets here after it has deleted the
// old source.
void CTrafficManager::Stop() {
    if (!iStarted) return;
    if (iProvider) iProvider->Stop();
    if (iStore) iStore->ClearAll(1);
    iEnvironment.HoldTrafficResources(0);
    iGeneration = 0;
    iStarted = 0;
    DeleteSource();
    if (iScheduler) iScheduler->Remove(this);
    iDueTime = KActiveIdle;
}

// Among the descriptor rows, the second word is 1 for types 1 to 3. The descriptor outlives its
// source, so the strategy is tested too.
int32_t CTrafficManager::IsSourceFlagSet() { return iStrategy && iDescriptor.iWords[1] == 1 ? 1 : 0; }

// Tests the provider's status and not an age: 1 exactly while a provider and a store exist and the
// status is receiving. IsDataStale is the test for age.
int32_t CTrafficManager::IsProviderDataOld() {
    return iProvider && iStore && iProvider->Status() == EProviderReceiving ? 1 : 0;
}

int32_t CTrafficManager::IsReceiving() { return iStarted && iStrategy && iStrategy->IsReceiving() ? 1 : 0; }

// ---- The route ------------------------------------------------------------------------------

int32_t CTrafficManager::IsRouteDelayed(int32_t aDelaySeconds, int32_t aHistoricalSeconds) {
    if (!IsReceiving() || !iEnvironment.Route()) return 0;
    // One second of current delay is enough, while the historical delay must round to at least 2
    // minutes.
    return aDelaySeconds >= 1 || RoundMinutes(aHistoricalSeconds) >= 2 ? 1 : 0;
}

int32_t CTrafficManager::GetRouteDelay(int32_t& aDelayMinutes, int32_t& aHistoricalMinutes) {
    aDelayMinutes = aHistoricalMinutes = 0;
    MTrafficVehicle* vehicle = iEnvironment.Vehicle();
    if (!iEnvironment.Route() || !vehicle) return 0;
    const int32_t t = vehicle->RemainingTrafficDelay();
    const int32_t h = vehicle->RemainingHistoricalDelay();
    if (IsRouteDelayed(t, h)) {
        aDelayMinutes = RoundMinutes(t);
        // The historical part is the rounded sum less the rounded current delay, so the two
        // figures add up to the rounded total. With 120 s and 180 s they are 2 and 5 - 2 = 3.
        aHistoricalMinutes = RoundMinutes(t + h) - aDelayMinutes;
    }
    return aDelayMinutes > 0 || aHistoricalMinutes > 0 ? 1 : 0;
}

// Serves as the test for the walk in IsRoadClosedAhead. A number without an incident counts as no
// closure.
int32_t CTrafficManager::IsClosureNumber(int32_t aNumber) {
    const CTrafficIncident* incident = IncidentByNumber(aNumber);
    return incident && incident->iKind == KKindClosure ? 1 : 0;
}

int32_t CTrafficManager::IsRoadClosedAhead() {
    CRouteBase* route = iEnvironment.Route();
    MTrafficVehicle* vehicle = iEnvironment.Vehicle();
    if (!route || !vehicle) return 0;
    CRouteForwardIterator it(*route, vehicle);
    CFindIncidentByCallback<CTrafficManager> find(&CTrafficManager::IsClosureNumber, *this);
    return WalkIncidentsAhead(*route, find, it) ? 1 : 0;
}

int32_t CTrafficManager::CountIncidentsOnRoute() {
    CRouteBase* route = iEnvironment.Route();
    return route && iStore ? CountIncidentsAhead(*route, iEnvironment.Vehicle()) : 0;
}

void CTrafficManager::ReplanResult(int32_t aDone) {
    if (aDone) NotifyRouteTraffic(1);
}

int32_t CTrafficManager::NextIncidentOnRoute(int32_t aNumber) {
    CRouteBase* route = iEnvironment.Route();
    MTrafficVehicle* vehicle = iEnvironment.Vehicle();
    return route && vehicle ? NextIncidentAhead(*route, vehicle, aNumber) : 0;
}

int32_t CTrafficManager::PreviousIncidentOnRoute(int32_t aNumber) {
    CRouteBase* route = iEnvironment.Route();
    MTrafficVehicle* vehicle = iEnvironment.Vehicle();
    return route && vehicle ? PreviousIncidentAhead(*route, vehicle, aNumber) : 0;
}

void CTrafficManager::NotifyRouteTraffic(int32_t aAfterReplan) {
    // Forgets the last reported delay even if a check below suppresses the message, so the next
    // delay is judged as a first one.
    if (aAfterReplan) iLastReportedDelay = -1;
    if (iEnvironment.IsFeatureEnabled(KFeatureContinuousPlanning) &&
        iEnvironment.SettingsWord(KWordContinuousPlanning) != 2)
        return;
    MTrafficVehicle* vehicle = iEnvironment.Vehicle();
    CRouteBase* route = iEnvironment.Route();
    if (!vehicle || !route || !vehicle->FollowsRoute()) return;
    // The minimum gap holds after a re-plan too.
    if (SecondsSince(iLastNotification) < KNotifyGapSeconds) return;
    int32_t delay = 0, historical = 0;
    const int32_t delayed = GetRouteDelay(delay, historical);
    const int32_t total = delay + historical;
    bool due = aAfterReplan != 0;
    if (!aAfterReplan) {
        if (!delayed || iEnvironment.SettingsWord(KWordRouteTrafficMessages) == 0 || !AnyIncidentAhead(*route, vehicle))
            return;
        // A first message needs 3 minutes in total, a later one 5 more than last reported: after a
        // message at 4 minutes the next is due at 9.
        due = (iLastReportedDelay < 0 && total >= KFirstMessageMinutes) ||
              (iLastReportedDelay >= 0 && total >= iLastReportedDelay + KMoreMinutes);
    }
    if (!due) return;
    // After a re-plan the remaining delay becomes the new base, possibly 0, and the next message
    // is then due at 5 minutes.
    iLastReportedDelay = total;
    iLastNotification = TrafficTickMs();
    std::string text;
    if (aAfterReplan) text = iEnvironment.Text("StrTraffic") + ": " + iEnvironment.Text("StrReplanForTraffic");
    else text = iEnvironment.Text("StrTrafficChanged");
    iEnvironment.ShowFlashMessage(text.c_str(), KFlashMs, KFlashImage, KFlashKind);
    if (iEnvironment.IsSoundOn()) iEnvironment.PlaySound(KSoundTrafficAlert);
}

// ---- Forwarding -----------------------------------------------------------------------------

void CTrafficManager::RequestUpdate(uint32_t aArgument) {
    // Needs the active link as well as a provider; a link still opening is not enough.
    if (iProvider && iActive) iProvider->RequestDetails(aArgument);
}

void CTrafficManager::ProviderCall7() {
    if (iProvider) iProvider->CancelDetails();
}

void CTrafficManager::ProviderCall8() {
    if (iProvider) iProvider->Cancel();
}

int32_t CTrafficManager::ProviderQuery12(int32_t aArgument) {
    return iProvider && iProvider->UpdateArea(0, 0, aArgument) ? 1 : 0;
}

// Observers are not owned. One too many is ignored without notice, and one added twice is called
// twice.
void CTrafficManager::AddIncidentObserver(MTrafficIncidentObserver* aObserver) {
    if (aObserver && iObserverCount < KMaxObservers) iObservers[iObserverCount++] = aObserver;
}

void CTrafficManager::RemoveIncidentObserver(MTrafficIncidentObserver* aObserver) {
    for (int32_t i = 0; i < iObserverCount; ++i) {
        if (iObservers[i] != aObserver) continue;
        // Closes the gap so that the others keep their calling order. Only the first match goes,
        // so an observer added twice must be removed twice.
        for (int32_t k = i; k + 1 < iObserverCount; ++k) iObservers[k] = iObservers[k + 1];
        iObservers[--iObserverCount] = nullptr;
        return;
    }
}

void CTrafficManager::SetArea(const TRect& aArea) {
    if (iStore) iStore->SetArea(aArea);
}

void CTrafficManager::SetIncidentAvoided(uint32_t aId, int32_t aOn) {
    // Without a store the request is dropped, not kept for the next source.
    if (iStore) iStore->SetIncidentAvoided(aId, aOn);
}

void CTrafficManager::ClearAvoidRequests() {
    if (iStore) iStore->ClearAvoidRequests();
}

int32_t CTrafficManager::HasAvoidedIncidents() { return iStore ? iStore->HasAvoidedIncidents() : 0; }

void CTrafficManager::ApplyAvoidances(int32_t aOn) {
    if (iStore) iStore->ApplyAvoidances(aOn);
}

void CTrafficManager::RemoveClosureAvoidances() {
    if (iStore) iStore->RemoveClosureAvoidances();
}

std::string CTrafficManager::StatusText() { return iStrategy ? iStrategy->StatusText() : std::string(); }
int32_t CTrafficManager::StrategyQuery3() { return iStrategy ? iStrategy->NeedsAttention() : 0; }
int32_t CTrafficManager::StatusIcon() { return iStrategy ? iStrategy->StatusIcon() : 0; }
int32_t CTrafficManager::StrategyQuery4() { return iStrategy ? iStrategy->StatusTint() : 0; }
int32_t CTrafficManager::StrategyQuery6() { return iStrategy && iStrategy->ShouldRequestUpdate() ? 1 : 0; }

// Returns 1 if traffic can be shown. Absent tables come first, then the strategy decides if there
// is one. aQuestion may be null and otherwise receives the name of a text, not its wording. The
// last two outcomes leave aMessageId untouched, so the caller should set it beforehand.
int32_t CTrafficManager::CheckCanShowTraffic(std::string* aQuestion, int32_t& aMessageId) {
    if (!iHasTables) {
        aMessageId = 0;
        if (aQuestion) *aQuestion = "StrTrafficInvalidParameter";
        return 0;
    }
    if (iStrategy) return iStrategy->CheckCanShow(aQuestion, &aMessageId);
    if (iEnvironment.IsFeatureEnabled(KFeatureHighDetail)) {
        if (aQuestion) *aQuestion = "StrServerConnecting";
        return 0;
    }
    return 1;
}

int32_t CTrafficManager::IncidentSeverityClass(const CTrafficIncident& aIncident) {
    return iStrategy ? iStrategy->SeverityClass(aIncident) : 0;
}

int32_t CTrafficManager::IncidentIcon(const CTrafficIncident& aIncident) {
    if (!iStrategy) return KIconPlain;
    // A request to avoid the incident overrides the icon of its kind.
    if (aIncident.iFlags & KIncidentAvoidRequested) return KIconAvoided;
    return TrafficIncidentIcon(aIncident);
}

int32_t CTrafficManager::IsDataStale() {
    if (iProvider) {
        // Saved so that the age can still be judged once the provider is deleted. If no update was
        // ever recorded the time is 0, which SecondsSince turns into a day, and the data counts as
        // stale.
        iLastProviderUpdate = iProvider->LastUpdateTime();
        return iProvider->IsOutdated();
    }
    return SecondsSince(iLastProviderUpdate) > KStaleSeconds ? 1 : 0;
}

void CTrafficManager::WriteStatistics(MTrafficScriptWriter& aOut) {
    aOut.WriteInt("status", iProvider ? iProvider->Status() : 0);
    aOut.BeginSection("TRAFFIC_INCIDENTS");
    aOut.WriteInt("nr_incidents", IncidentCount());
    aOut.WriteInt("length", iStore ? iStore->AffectedLengthSum() : 0);
    for (int32_t i = 0; i < IncidentCount(); ++i) {
        char name[32];
        // Sections are named by index from 0, so INCIDENT_0 is incident number 1.
        std::snprintf(name, sizeof name, "%s_%d", "INCIDENT", int(i));
        aOut.BeginSection(name);
        iStore->WriteIncident(aOut, i);
        aOut.EndSection();
    }
    aOut.EndSection();
}

// ---- The callback ---------------------------------------------------------------------------

void CTrafficManager::OnIncidentsUpdated() {
    for (int32_t i = 0; i < iObserverCount; ++i) iObservers[i]->OnTrafficIncidentsUpdated();
    // Stop resets the count to 0 and the value 1 is skipped, so the first update after a start
    // gives 2, the next 3.
    if (++iGeneration == 1) iGeneration = 2;
    if (iStrategy) iStrategy->ShowUpdateSummary();
    if (iProvider) {
        // Arms the provider's age check after the first update; a check already armed keeps its
        // time.
        if (iProvider->iNextAgeCheck == KAgeCheckNotArmed) iProvider->iNextAgeCheck = 0;
        iProvider->OnUpdateProcessed();
    }
}

int32_t CTrafficManager::UpdateIntervalSeconds() { return iStrategy ? iStrategy->UpdateIntervalSeconds() : 0; }

int32_t CTrafficManager::StrategyTimeLimit(int32_t aKind) { return iStrategy ? iStrategy->DataTimeLimit(aKind) : 0; }

int32_t CTrafficManager::TuneReceiver(int32_t aFrequency) {
    // The frequency is stored even without a tuner; the result is then 0.
    iEnvironment.SetSettingsWord(KWordReceiverFrequency, aFrequency);
    return iTuner ? iTuner->SetFrequency(aFrequency) : 0;
}

// The result tells whether the command was recognised, not whether it worked: "Enable" gives 1
// even when Start refuses for lack of a link.
int32_t CTrafficManager::HandleCommand(const char* aCommand) {
    if (!aCommand) return 0;
    // The receiver's connection is attached (kind 17) or detached; the
    // environment offers or takes back the receiver's link.
    if (SameCommand(aCommand, "ActivateRDSTMC")) {
        // The link is offered only after the tuner has been activated, whereas deactivating takes
        // it back even if there is no tuner.
        if (iTuner && iTuner->Activate(KReceiverKindCommand)) iEnvironment.AttachReceiverLink(1);
        return 1;
    }
    if (SameCommand(aCommand, "DeactivateRDSTMC")) {
        if (iTuner) iTuner->Deactivate();
        iEnvironment.AttachReceiverLink(0);
        return 1;
    }
    if (SameCommand(aCommand, "Enable")) {
        Start();
        return 1;
    }
    if (SameCommand(aCommand, "Disable")) {
        Stop();
        return 1;
    }
    return 0;
}

CTrafficManager& CTrafficComponent::Manager() {
    // Created on first use, so a component that is never asked builds no manager; later calls
    // return the same object.
    if (!iManager) iManager.reset(new CTrafficManager(iEnvironment));
    return *iManager;
}
