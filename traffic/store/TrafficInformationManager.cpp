#include "traffic/store/TrafficInformationManager.h"


#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/TrafficMap.h"
#include "foundation/active/Active.h"
#include "foundation/time/StopWatch.h"
#include "routing/Avoid.h"
#include "routing/route/Route.h"
#include "routing/route/SlowRoads.h"
#include "traffic/store/TrafficClock.h"
#include "traffic/location/IncidentDelay.h"
#include "traffic/location/PathManagers.h"
#include "traffic/location/TmcMapManager.h"
#include "traffic/store/TrafficCallbacks.h"
#include "traffic/store/TrafficServices.h"

namespace {

constexpr int32_t KDaySeconds = 86400;
constexpr int32_t KFeatureContinuousPlanning = 145;
constexpr int32_t KWordContinuousPlanning = 32378;
constexpr int32_t KWordTrafficReplan = 813;
constexpr int32_t KAvoidFlag = 1;
constexpr int32_t KAvoidKindTraffic = 4;
constexpr int32_t KMaxRdsExtent = 31;
constexpr int32_t KIncidentsPerBlock = 128;

int32_t SecondsSince(int64_t aTick) {
    if (aTick == 0) return KDaySeconds;
    const int64_t seconds = (TrafficTickMs() - aTick) / 1000;
    return seconds < 0 || seconds > KDaySeconds ? KDaySeconds : int32_t(seconds);
}

uint32_t Ordered(uint32_t aId) { return aId & KIncidentIdMask; }

// A copy of an incident's array in a page of the list it goes to; none
// when the page has no room.
template <class T, class N>
void CopyArray(CTrafficMemoryPage& aPage, const T* aFrom, int32_t aCount, T*& aTo, N& aToCount) {
    aTo = nullptr;
    aToCount = 0;
    if (aCount <= 0 || !aFrom) return;
    auto* copy = static_cast<T*>(aPage.AllocateArray(aCount));
    if (!copy) return;
    std::copy(aFrom, aFrom + aCount, copy);
    aTo = copy;
    aToCount = N(aCount);
}

}  // namespace

CTrafficInformationManager::TPages::TPages()
    : iIncidents(KIncidentsPerBlock, nullptr, int32_t(sizeof(CTrafficIncident))),
      iNodes(1024, nullptr, 4),
      iApproach(512, nullptr, int32_t(sizeof(TApproachLine))),
      iCodes(512, nullptr, 4) {}

void CTrafficInformationManager::TPages::Reset() {
    iIncidents.Reset();
    iNodes.Reset();
    iApproach.Reset();
    iCodes.Reset();
}

CTrafficInformationManager::CTrafficInformationManager(MTrafficEnvironment& aEnvironment,
                                                       ITrafficManagerCallback* aCallback, CTMCMapManager* aTables,
                                                       ITrafficIncidentGenerator* aGenerator)
    : iEnvironment(aEnvironment), iCallback(aCallback), iTables(aTables), iGenerator(aGenerator),
      iCurrentPages(new TPages), iPreviousPages(new TPages),
      iWorkBuffer(KIncidentNodeCapacity, 0), iNodeBuffer(KIncidentNodeCapacity, 0) {
    iCurrent.reserve(KIncidentsPerBlock);
    iPrevious.reserve(KIncidentsPerBlock);
    if (MTrafficMap* map = iEnvironment.Map()) {
        iTmcDecoder.reset(new CTrafficTMCPathManager(*map, aTables));
        iPxlrDecoder.reset(new CTrafficPXLRPathManager(*map, iEnvironment.DeviceModel()));
    }
    // A route planned before traffic started carries no marks of it.
    Reannotate();
}

CTrafficInformationManager::~CTrafficInformationManager() {
    if (iState != EIdle) ClearPrevious();
    ForgetDecoding();
    ClearList(iCurrent, *iCurrentPages, 1);
}

// ---- Lists ----------------------------------------------------------------------------------

int32_t CTrafficInformationManager::Find(const std::vector<CTrafficIncident*>& aList, uint32_t aId) {
    if (aId == 0 || aList.empty()) return -1;
    const uint32_t key = Ordered(aId);
    int32_t low = 0, high = int32_t(aList.size()) - 1;
    while (low <= high) {
        const int32_t mid = (low + high) / 2;
        const uint32_t k = Ordered(aList[size_t(mid)]->iId);
        if (k == key) return mid;
        if (k < key) low = mid + 1;
        else high = mid - 1;
    }
    return ~low;
}

void CTrafficInformationManager::Insert(CTrafficIncident* aIncident) {
    const int32_t at = Find(iCurrent, aIncident->iId);
    if (at >= 0) return;  // a second incident of the same identifier in one update
    try {
        iCurrent.insert(iCurrent.begin() + (at == -1 ? 0 : ~at), aIncident);
    } catch (const std::bad_alloc&) {
        // Out of memory: the incident is lost.
    }
}

CTrafficIncident* CTrafficInformationManager::IncidentAt(int32_t aIndex) const {
    const auto& list = Reading();
    return aIndex >= 0 && aIndex < int32_t(list.size()) ? list[size_t(aIndex)] : nullptr;
}

uint32_t CTrafficInformationManager::IncidentIdByNumber(int32_t aNumber) const {
    const CTrafficIncident* incident = aNumber > 0 ? IncidentByNumber(aNumber) : nullptr;
    return incident ? incident->ExportedId() : 0;
}

int32_t CTrafficInformationManager::NextIncidentNumber(int32_t aNumber) const {
    const int32_t count = IncidentCount();
    if (count == 0) return 0;
    const int32_t n = std::max(aNumber, 1);
    return n >= count ? 1 : n + 1;
}

int32_t CTrafficInformationManager::PreviousIncidentNumber(int32_t aNumber) const {
    const int32_t count = IncidentCount();
    if (count == 0) return 0;
    return aNumber >= 2 ? std::min(aNumber - 1, count) : count;
}

int32_t CTrafficInformationManager::SecondsSinceUpdate() { return SecondsSince(iLastUpdate); }

int32_t CTrafficInformationManager::GetSlowedLengthTotals(int32_t& aCount, int32_t& aLength) {
    aCount = aLength = 0;
    const auto& list = Reading();
    for (const CTrafficIncident* n : list) {
        const bool freeFlow = n->iAbsoluteSpeed ? n->iSpeed == n->iFreeFlowSpeed : n->iSpeed == 100;
        if (n->iAffectedLength == 0 || RoundedSpeed(*n) == 0 || freeFlow) continue;
        ++aCount;
        aLength += n->iAffectedLength;
    }
    return int32_t(list.size());
}

int32_t CTrafficInformationManager::AffectedLengthSum() const {
    int32_t sum = 0;
    for (const CTrafficIncident* n : Reading()) sum += n->iAffectedLength;
    return sum;
}

void CTrafficInformationManager::RequestIncidentText(const TTrafficIncidentDetails& aDetails) {
    const int32_t index = FindIncidentIndex(aDetails.iId);
    if (index < 0 || !iGenerator) return;
    iGenerator->GenerateText(*Reading()[size_t(index)], aDetails);
}

void CTrafficInformationManager::WriteIncident(MTrafficScriptWriter& aOut, int32_t aIndex) const {
    if (const CTrafficIncident* incident = IncidentAt(aIndex)) ::WriteIncident(aOut, *incident);
}

// ---- Clearing -------------------------------------------------------------------------------

void CTrafficInformationManager::ClearList(std::vector<CTrafficIncident*>& aList, TPages& aPages,
                                           int32_t aRemoveAvoid) {
    for (CTrafficIncident* n : aList) {
        if (aRemoveAvoid) RemoveFromAvoidList(*n);
        n->iNodes = nullptr;
        n->iNodeCount = 0;
        delete n->iTexts;
        n->iTexts = nullptr;
    }
    aList.clear();
    aPages.Reset();
}

void CTrafficInformationManager::ForgetDecoding() {
    if (iRunning) iRunning->Reset();
    iRunning = nullptr;
    if (iDecoding && iDecoding->iTexts) {
        delete iDecoding->iTexts;
        iDecoding->iTexts = nullptr;
    }
    iDecoding = iReplacing = nullptr;
}

void CTrafficInformationManager::ClearPrevious() {
    // An entry of the avoid list stays only with an incident that still
    // holds it; a replaced or dropped incident's entry goes with it.
    CAvoid* avoid = iEnvironment.AvoidList();
    for (CTrafficIncident* old : iPrevious) {
        if (!(old->iFlags & KIncidentInAvoidList)) continue;
        const bool kept = std::any_of(iCurrent.begin(), iCurrent.end(), [old](const CTrafficIncident* n) {
            return (n->iFlags & KIncidentInAvoidList) && n->iAvoidId == old->iAvoidId;
        });
        if (!kept && avoid) avoid->Remove(old->iAvoidId);
        old->iFlags &= uint16_t(~KIncidentInAvoidList);
    }
    ClearList(iPrevious, *iPreviousPages, 0);
    iEvents = nullptr;
    iEvent = nullptr;
}

void CTrafficInformationManager::ClearAll(int32_t aReannotate) {
    ForgetDecoding();
    if (iState != EIdle) ClearPrevious();
    iState = EIdle;
    ClearList(iCurrent, *iCurrentPages, 1);
    if (CAvoid* avoid = iEnvironment.AvoidList()) avoid->EtaSlowRoads().Clear();
    if (aReannotate) Reannotate();
    iReplaceClass1 = iReplaceClass2 = 1;
}

void CTrafficInformationManager::CancelUpdate() {
    ForgetDecoding();
    if (iState != EIdle) ClearPrevious();
    iState = EIdle;
}

// ---- Updates --------------------------------------------------------------------------------

void CTrafficInformationManager::StartUpdate(int32_t aReplaceClass1, int32_t aReplaceClass2,
                                             ITrafficMemoryPage* aEvents) {
    iReplaceClass1 |= aReplaceClass1 ? 1 : 0;
    iReplaceClass2 |= aReplaceClass2 ? 1 : 0;
    iEvents = aEvents;
    if (iReplaceClass1 && iReplaceClass2) ClearAll(1);
    // A decoding still running belongs to the list that is now replaced.
    ForgetDecoding();
    // The incidents delivered last become the previous list.
    std::swap(iCurrentPages, iPreviousPages);
    std::swap(iCurrent, iPrevious);
    ClearList(iCurrent, *iCurrentPages, 0);
    for (CTrafficIncident* n : iPrevious) {
        switch (IncidentClass(n->iId)) {
        case 1: n->iStatus = iReplaceClass1 ? EIncidentDropped : EIncidentKept; break;
        case 2: n->iStatus = iReplaceClass2 ? EIncidentDropped : EIncidentKept; break;
        default: n->iStatus = EIncidentDropped; break;
        }
    }
    iReplaceClass1 = iReplaceClass2 = 0;
    iEvent = iEvents ? static_cast<const CTrafficEvent*>(iEvents->First()) : nullptr;
    iCarryIndex = 0;
    iState = EMerging;
}

int32_t CTrafficInformationManager::HasLocation(const CTrafficEvent& aEvent) const {
    if (aEvent.IsRdsTmc()) return aEvent.iLocationTextCount != 0 || aEvent.iTmcLocation != 0;
    return aEvent.iLocationTextCount != 0 || aEvent.iPoint.x != 0 || aEvent.iPoint.y != 0 || aEvent.iPxlrLength > 0;
}

void CTrafficInformationManager::BuildIncident(CTrafficIncident& aIncident, const CTrafficEvent& aEvent,
                                               uint32_t* aCodes) {
    CTrafficIncident& n = aIncident;
    n.iId = aEvent.iId;
    n.iLocationPoint = aEvent.iPoint;
    n.iDirection = aEvent.iDirection;
    n.iKind = aEvent.iKind;
    n.iAbsoluteSpeed = aEvent.iAbsoluteSpeed;
    n.iSpeed = aEvent.iSpeed;
    n.iExtraLength = aEvent.iExtraLength;
    n.iDelay = aEvent.iDelay;
    n.iReportedDelay = aEvent.iDelay;
    n.iReportedAbsolute = aEvent.iAbsoluteSpeed;
    n.iReportedSpeed = aEvent.iSpeed;
    n.iReportedExtra = aEvent.iExtraLength;
    n.iOffset = uint16_t(std::min(int32_t(aEvent.iOffset) * 10, 0xFFFF));
    n.iLength = aEvent.iLength > INT32_MAX / 10 ? INT32_MAX : aEvent.iLength * 10;
    n.iReportedLength = n.iLength;
    std::copy(aEvent.iEntries, aEvent.iEntries + 4, n.iEntries);
    n.iCodes = aCodes;
    n.iCodeCount = 0;
    if (aEvent.IsRdsTmc()) {
        n.iTmcExtent = aEvent.iTmcExtent;
        n.iInverted = aEvent.iInverted;
        Tbuf<5> table(aEvent.iTmcTable);
        const int32_t key = iTables ? iTables->LocationKey(table.PtrZ(), aEvent.iTmcLocation) : -1;
        n.iStartLocation = uint32_t(key);
        if (aCodes) {
            aCodes[0] = n.iStartLocation;
            n.iCodeCount = uint16_t(aEvent.iTmcExtent + 1);
        }
    } else {
        n.iTmcExtent = KNoTmcExtent;
        n.iStartLocation = 0;
        for (int32_t i = 0; aCodes && i < aEvent.iLocationTextCount && aEvent.iLocationTexts; ++i) {
            char text[9];
            std::memcpy(text, aEvent.iLocationTexts[i].iText, 9);
            text[8] = 0;
            const int32_t key = iTables ? iTables->LocationKeyFromText(text) : -1;
            if (key != -1) aCodes[n.iCodeCount++] = uint32_t(key);
        }
    }
    // The source's length byte is trusted only within the record's room.
    if (aEvent.iPxlrLength > 0 && aEvent.iPxlrLength <= KMaxPxlrBytes) {
        n.iPxlrLength = aEvent.iPxlrLength;
        std::memcpy(n.iPxlr, aEvent.iPxlr, size_t(aEvent.iPxlrLength));
    } else {
        n.iPxlrLength = 0;
    }
}

int32_t CTrafficInformationManager::Differ(const CTrafficIncident& aA, const CTrafficIncident& aB) {
    if (aA.iTmcExtent != aB.iTmcExtent || aA.iId != aB.iId) return 1;
    if (aA.iPxlrLength != aB.iPxlrLength ||
        (aA.iPxlrLength > 0 && std::memcmp(aA.iPxlr, aB.iPxlr, size_t(aA.iPxlrLength)) != 0))
        return 1;
    if (aA.iCodeCount != aB.iCodeCount) return 1;
    for (int32_t i = 0; i < aA.iCodeCount; ++i)
        if (aA.iCodes[i] != aB.iCodes[i]) return 1;
    // The source's own speed and length: a decoded record holds what the
    // decoding measured in its speed and length fields.
    return aA.iDirection != aB.iDirection || aA.iKind != aB.iKind ||
                   aA.iReportedAbsolute != aB.iReportedAbsolute || aA.iReportedSpeed != aB.iReportedSpeed ||
                   aA.iOffset != aB.iOffset || aA.iReportedExtra != aB.iReportedExtra ||
                   aA.iReportedLength != aB.iReportedLength || aA.iLocationPoint != aB.iLocationPoint ||
                   aA.iReportedDelay != aB.iReportedDelay
               ? 1
               : 0;
}

void CTrafficInformationManager::CopyDecodedData(const CTrafficIncident& aFrom, CTrafficIncident& aTo,
                                                 TPages& aPages) {
    CopyArray(aPages.iNodes, aFrom.iNodes, aFrom.iNodeCount, aTo.iNodes, aTo.iNodeCount);
    CopyArray(aPages.iApproach, aFrom.iApproachLines, aFrom.iApproachCount, aTo.iApproachLines, aTo.iApproachCount);
    aTo.iStartOffset = aFrom.iStartOffset;
    aTo.iEndOffset = aFrom.iEndOffset;
    aTo.iBounds = aFrom.iBounds;
    aTo.iAnchor = aFrom.iAnchor;
    aTo.iDirectionVector = aFrom.iDirectionVector;
    aTo.iStartPoint = aFrom.iStartPoint;
    aTo.iEndPoint = aFrom.iEndPoint;
    if (aFrom.iTexts) {
        if (!aTo.iTexts) aTo.iTexts = new (std::nothrow) TTrafficIncidentTexts;
        if (aTo.iTexts) *aTo.iTexts = *aFrom.iTexts;
    } else {
        delete aTo.iTexts;
        aTo.iTexts = nullptr;
    }
    aTo.iScreen = aFrom.iScreen;
    aTo.iVisible = aFrom.iVisible;
    aTo.iDisplayed = aFrom.iDisplayed;
    aTo.iStatus = aFrom.iStatus;
    aTo.iFlags = aFrom.iFlags;
    aTo.iAvoidId = aFrom.iAvoidId;
    aTo.iAbsoluteSpeed = aFrom.iAbsoluteSpeed;
    aTo.iSpeed = aFrom.iSpeed;
    aTo.iOffset = aFrom.iOffset;
    aTo.iLength = aFrom.iLength;
    aTo.iFreeFlowSpeed = aFrom.iFreeFlowSpeed;
    aTo.iAffectedLength = aFrom.iAffectedLength;
    aTo.iDelay = aFrom.iDelay;
}

void CTrafficInformationManager::StartDecoding(CTrafficIncident& aIncident, int32_t aUsedMs) {
    CTrafficPathManagerBase* decoder = nullptr;
    if (aIncident.HasPxlr()) decoder = iPxlrDecoder.get();
    else decoder = iTmcDecoder.get();
    if (iTmcDecoder) iTmcDecoder->SetNodeBuffer(nullptr);
    if (iPxlrDecoder) iPxlrDecoder->SetNodeBuffer(nullptr);
    iDecoding = &aIncident;
    if (!decoder) {
        iRunning = nullptr;
        return;
    }
    decoder->SetNodeBuffer(iNodeBuffer.data());
    iRunning = decoder;
    ++iDecodeCount;
    decoder->Start(aIncident);
    decoder->SetBudget(std::max(KStepMs - aUsedMs, 0));
    decoder->Step(iWorkBuffer.data(), iCurrentPages->iNodes);
    iPatience = KPatience;
}

int32_t CTrafficInformationManager::Merge() {
    if (!iEvent && !iRunning) {
        iCarryIndex = 0;
        return 1;
    }
    --iPatience;
    TStopWatch watch;
    watch.Start();
    do {
        // 1. The running decoding.
        if (iRunning) {
            const int32_t state = iRunning->State();
            if (state == CTrafficPathManagerBase::EStarted) return 0;
            if (state == CTrafficPathManagerBase::EIdle) {
                // It has nothing to do: the incident is abandoned.
                iRunning->Reset();
                iRunning = nullptr;
                iDecoding = iReplacing = nullptr;
            } else if (state == CTrafficPathManagerBase::EDecoding) {
                if (iPatience <= 0) {
                    iRunning->SetState(CTrafficPathManagerBase::EFailed);
                    continue;
                }
                iRunning->SetBudget(std::max(KStepMs - int32_t(watch.ElapsedMs()), 0));
                iRunning->Step(iWorkBuffer.data(), iCurrentPages->iNodes);
                if (iRunning->State() == CTrafficPathManagerBase::EDecoding) {
                    if (int32_t(watch.ElapsedMs()) >= KStepMs) break;
                    continue;
                }
                continue;
            } else if (state == CTrafficPathManagerBase::EDecoded) {
                CTrafficIncident& n = *iDecoding;
                if (n.iNodeCount >= 1) {
                    n.iStatus = EIncidentReplaced;
                    if (iReplacing) iReplacing->iStatus = EIncidentReplaced;
                    if (MTrafficMap* map = iEnvironment.Map())
                        CollectApproachLines(n, *map, RoundedSpeed(n), iCurrentPages->iApproach);
                    Insert(&n);
                }
                iRunning->Reset();
                iRunning = nullptr;
                iDecoding = iReplacing = nullptr;
            } else if (state == CTrafficPathManagerBase::EFailed) {
                if (iDecoding) {
                    delete iDecoding->iTexts;
                    iDecoding->iTexts = nullptr;
                    if (iCurrentPages->iIncidents.First() == iDecoding) iCurrentPages->iIncidents.FreeLast();
                }
                if (iReplacing) iReplacing->iStatus = EIncidentDropped;
                iRunning->Reset();
                iRunning = nullptr;
                iDecoding = iReplacing = nullptr;
            }
        }
        // 2. The next event.
        if (!iRunning && iEvent) {
            const CTrafficEvent& event = *iEvent;
            const int32_t index = Find(iPrevious, event.iId);
            CTrafficIncident* previous = index >= 0 ? iPrevious[size_t(index)] : nullptr;
            // An extent below -1 (255) names no location of the chain.
            const bool badExtent = event.IsRdsTmc() && (event.iTmcExtent < 0 || event.iTmcExtent > KMaxRdsExtent);
            if (!HasLocation(event) || badExtent) {
                if (previous) previous->iStatus = EIncidentDropped;
            } else {
                const int32_t codes = event.IsRdsTmc() ? event.iTmcExtent + 1 : event.iLocationTextCount;
                auto* codeArray = static_cast<uint32_t*>(iCurrentPages->iCodes.AllocateArray(codes));
                auto* n = static_cast<CTrafficIncident*>(iCurrentPages->iIncidents.Allocate());
                if (n) {
                    *n = CTrafficIncident();
                    BuildIncident(*n, event, codeArray);
                    if (!previous) {
                        n->iStatus = EIncidentNew;
                        StartDecoding(*n, int32_t(watch.ElapsedMs()));
                    } else if (Differ(*previous, *n)) {
                        n->iFlags |= uint16_t(previous->iFlags & KIncidentAvoidRequested);
                        iReplacing = previous;
                        StartDecoding(*n, int32_t(watch.ElapsedMs()));
                    } else {
                        previous->iStatus = EIncidentTakenOver;
                        CopyDecodedData(*previous, *n, *iCurrentPages);
                    }
                    if (!iRunning && !iDecoding) Insert(n);
                    else if (!iRunning) iDecoding = iReplacing = nullptr;  // no decoder: dropped
                }
            }
            iEvent = iEvents ? static_cast<const CTrafficEvent*>(iEvents->Next(const_cast<CTrafficEvent*>(iEvent)))
                             : nullptr;
        }
    } while (int32_t(watch.ElapsedMs()) < KStepMs && (iEvent || iRunning));
    if (!iEvent && !iRunning) {
        iCarryIndex = 0;
        return 1;
    }
    return 0;
}

int32_t CTrafficInformationManager::CarryOver() {
    TStopWatch watch;
    watch.Start();
    while (iCarryIndex < int32_t(iPrevious.size())) {
        CTrafficIncident& old = *iPrevious[size_t(iCarryIndex++)];
        if (old.iStatus != EIncidentKept) continue;
        old.iStatus = EIncidentTakenOver;
        auto* n = static_cast<CTrafficIncident*>(iCurrentPages->iIncidents.Allocate());
        if (n) {
            *n = CTrafficIncident();
            n->iId = old.iId;
            n->iTmcExtent = old.iTmcExtent;
            CopyArray(iCurrentPages->iCodes, old.iCodes, int32_t(old.iCodeCount), n->iCodes, n->iCodeCount);
            std::memcpy(n->iPxlr, old.iPxlr, sizeof n->iPxlr);
            n->iPxlrLength = old.iPxlrLength;
            n->iExtraLength = old.iExtraLength;
            n->iDirection = old.iDirection;
            n->iKind = old.iKind;
            n->iLocationPoint = old.iLocationPoint;
            n->iStartLocation = old.iStartLocation;
            n->iInverted = old.iInverted;
            n->iReportedDelay = old.iReportedDelay;
            n->iReportedAbsolute = old.iReportedAbsolute;
            n->iReportedSpeed = old.iReportedSpeed;
            n->iReportedExtra = old.iReportedExtra;
            n->iReportedLength = old.iReportedLength;
            std::copy(old.iEntries, old.iEntries + 4, n->iEntries);
            CopyDecodedData(old, *n, *iCurrentPages);
            n->iStatus = EIncidentKept;
            Insert(n);
        }
        if (int32_t(watch.ElapsedMs()) >= KStepMs) return 0;
    }
    iCarryIndex = 0;
    iEvent = nullptr;
    return 1;
}

void CTrafficInformationManager::FillSlowRoads(const std::vector<CTrafficIncident*>& aList, CSlowRoadsData& aTable,
                                               const ISlowRoadFilterBase& aFilter) {
    aTable.Clear();
    const auto& list = aList;
    for (size_t i = 0; i < list.size(); ++i) {
        const CTrafficIncident& n = *list[i];
        if (!aFilter.AcceptsArea(n.iBounds)) continue;
        AddSlowRoadRecords(RoundedSpeed(n), aFilter, n.iApproachLines, n.iApproachCount, aTable, n.iNodes,
                           n.iNodeCount, n.iStartOffset, n.iEndOffset, int32_t(i + 1));
    }
    aTable.Sort();
}

void CTrafficInformationManager::Reannotate() {
    CAvoid* avoid = iEnvironment.AvoidList();
    CRouteBase* route = iEnvironment.Route();
    if (!avoid || !route) return;
    int32_t node = 0, offset = 0;
    if (MTrafficVehicle* vehicle = iEnvironment.Vehicle()) vehicle->RoutePosition(node, offset);
    route->ApplySlowRoads(avoid, avoid->EtaSlowRoads(), node, offset);
    iEnvironment.RouteTrafficChanged();
}

void CTrafficInformationManager::CheckReplan() {
    const int32_t since = SecondsSince(iLastReplanCheck);
    const int32_t continuous = iEnvironment.IsFeatureEnabled(KFeatureContinuousPlanning) ? 1 : 0;
    const bool allowed = continuous ? iEnvironment.SettingsWord(KWordContinuousPlanning) != 2
                                    : iEnvironment.SettingsWord(KWordTrafficReplan) != 0;
    MTrafficVehicle* vehicle = iEnvironment.Vehicle();
    CRouteBase* route = iEnvironment.Route();
    CAvoid* avoid = iEnvironment.AvoidList();
    bool due = allowed && vehicle && route && avoid && vehicle->FollowsRoute() && since >= KReplanSeconds &&
               iEnvironment.CanReplanForTraffic();
    if (due) {
        const int32_t block = std::max(vehicle->RouteIndex(), 0) / KRouteBlockNodes;
        const auto meets = [&](const CTrafficIncident* n) {
            TRect r = n->iBounds;
            r.Grow(KReplanMargin, KReplanMargin);
            return avoid->EtaFilter().AcceptsAreaFrom(block, r) != 0;
        };
        due = std::any_of(iCurrent.begin(), iCurrent.end(), meets) ||
              std::any_of(iPrevious.begin(), iPrevious.end(),
                          [&](const CTrafficIncident* n) { return n->iStatus == EIncidentDropped && meets(n); });
    }
    if (due) {
        iLastReplanCheck = TrafficTickMs();
        iEnvironment.ReplanForTraffic(continuous);
    } else if (since > KReplanSeconds - 1 && iCallback) {
        iCallback->NotifyRouteTraffic(0);
    }
}

void CTrafficInformationManager::Finish() {
    if (CAvoid* avoid = iEnvironment.AvoidList()) {
        // The arrival-time filter looks along the route ahead: its blocks.
        CRouteBase* route = iEnvironment.Route();
        if (route && route->BlockCount() > 0) avoid->EtaFilter().SetAreas(route->BlockCount(), route->BlockRects());
        else avoid->EtaFilter().Clear();
        // The first table is filled from the list just built.
        FillSlowRoads(iCurrent, avoid->EtaSlowRoads(), avoid->EtaFilter());
    }
    Reannotate();
    CheckReplan();
    iLastUpdate = TrafficTickMs();
    ClearPrevious();
    iState = EIdle;
    if (iCallback) iCallback->OnIncidentsUpdated();
}

void CTrafficInformationManager::Step() {
    switch (iState) {
    case EMerging:
        if (Merge()) iState = ECarrying;
        break;
    case ECarrying:
        if (CarryOver()) iState = EFinishing;
        break;
    case EFinishing: Finish(); break;
    default: break;
    }
}

// ---- Avoidances -----------------------------------------------------------------------------

int32_t CTrafficInformationManager::AddToAvoidList(CTrafficIncident& aIncident) {
    CAvoid* avoid = iEnvironment.AvoidList();
    MTrafficMap* map = iEnvironment.Map();
    if (!avoid || !map || aIncident.iNodeCount <= 0 || !aIncident.iNodes) return 0;
    int32_t id = -1;
    if (aIncident.iNodeCount == 1) {
        TNodeRec node;
        if (!map->Graph().ReadNode(aIncident.iNodes[0], &node)) return 0;
        TLineRec lines[KMaxNodeLines];
        const int32_t count = map->Graph().ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
        TRoadID roads[KMaxNodeLines];
        for (int32_t k = 0; k < count; ++k) roads[k] = MakeRoadID(node.iId, k);
        if (count <= 0) return 0;
        const uint16_t entry = avoid->AddRoads(roads, count, KAvoidFlag, KAvoidKindTraffic);
        if (entry != 0xFFFF) id = entry;
    } else {
        id = avoid->AddNodePath(aIncident.iNodes, aIncident.iNodeCount, KAvoidFlag, KAvoidKindTraffic, 1);
    }
    if (id < 0) return 0;
    aIncident.iAvoidId = uint16_t(id);
    aIncident.iFlags |= KIncidentInAvoidList;
    return 1;
}

void CTrafficInformationManager::RemoveFromAvoidList(CTrafficIncident& aIncident) {
    if (!(aIncident.iFlags & KIncidentInAvoidList)) return;
    if (CAvoid* avoid = iEnvironment.AvoidList()) avoid->Remove(aIncident.iAvoidId);
    aIncident.iFlags &= uint16_t(~KIncidentInAvoidList);
    aIncident.iAvoidId = 0;
}

template <class F> void CTrafficInformationManager::ForEachUpdating(F&& aDo) {
    for (CTrafficIncident* n : iCurrent) aDo(*n);
    if (iState != EIdle)
        for (CTrafficIncident* n : iPrevious) aDo(*n);
}

void CTrafficInformationManager::SetIncidentAvoided(uint32_t aId, int32_t aOn) {
    const auto set = [&](std::vector<CTrafficIncident*>& aList) {
        const int32_t index = Find(aList, aId);
        if (index < 0) return;
        CTrafficIncident& n = *aList[size_t(index)];
        if (aOn) n.iFlags |= KIncidentAvoidRequested;
        else n.iFlags &= uint16_t(~KIncidentAvoidRequested);
    };
    set(iCurrent);
    if (iState != EIdle) set(iPrevious);
}

void CTrafficInformationManager::ClearAvoidRequests() {
    ForEachUpdating([](CTrafficIncident& n) { n.iFlags &= uint16_t(~KIncidentAvoidRequested); });
}

int32_t CTrafficInformationManager::HasAvoidedIncidents() const {
    for (const CTrafficIncident* n : Reading())
        if (n->iFlags & KIncidentInAvoidList) return 1;
    return 0;
}

void CTrafficInformationManager::ApplyAvoidances(int32_t aOn) {
    const auto& list = Reading();
    for (CTrafficIncident* n : list) {
        const bool requested = (n->iFlags & KIncidentAvoidRequested) != 0;
        if (aOn && requested) {
            if (!(n->iFlags & KIncidentInAvoidList)) AddToAvoidList(*n);
        } else {
            RemoveFromAvoidList(*n);
        }
    }
}

void CTrafficInformationManager::AddClosuresInArea() {
    CAvoid* avoid = iEnvironment.AvoidList();
    if (!avoid) return;
    for (CTrafficIncident* n : Reading()) {
        if (n->iKind != KKindClosure || (n->iFlags & KIncidentInAvoidList)) continue;
        if (avoid->RouteFilter().AcceptsArea(n->iBounds)) AddToAvoidList(*n);
    }
}

void CTrafficInformationManager::RemoveClosureAvoidances() {
    if (CAvoid* avoid = iEnvironment.AvoidList()) avoid->RouteSlowRoads().Clear();
    ForEachUpdating([this](CTrafficIncident& n) {
        if (n.iKind == KKindClosure) RemoveFromAvoidList(n);
    });
}

void CTrafficInformationManager::SetArea(const TRect& aArea) {
    CAvoid* avoid = iEnvironment.AvoidList();
    if (!avoid) return;
    avoid->RouteFilter().SetRect(aArea);
    FillSlowRoads(Reading(), avoid->RouteSlowRoads(), avoid->RouteFilter());
    AddClosuresInArea();
}
