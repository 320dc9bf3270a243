// CTrafficInformationManager, the incident store: it turns each delivery of
// raw events into a sorted list of decoded incidents, one 100 ms step at a
// time, while the list delivered before stays readable. Unchanged incidents
// keep their decoding; the rest are decoded onto the map by the TMC or the
// PXLR path manager. After each update it feeds route planning's slow-road
// tables, lays the route's traffic marks and decides whether the traffic
// ahead warrants a re-plan; it keeps the avoid-list entries of the incidents
// the user or a closure asks to avoid.
//
// Incident numbers are 1-based positions in the list being read (the
// previous list while an update runs, else the current one).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geometry/Geometry.h"
#include "traffic/store/TrafficIncident.h"
#include "traffic/store/TrafficMemoryPage.h"

class CTMCMapManager;
class CTrafficPathManagerBase;
class CTrafficPXLRPathManager;
class CTrafficTMCPathManager;
class ITrafficIncidentGenerator;
class ITrafficManagerCallback;
class MTrafficEnvironment;
class MTrafficScriptWriter;
class CSlowRoadsData;
class ISlowRoadFilterBase;

class ITrafficInformationManager {
public:
    virtual ~ITrafficInformationManager() = default;
    // Begins an update with the events aEvents holds (walked from its First,
    // null: none), dropping class-1 and class-2 incidents not delivered again
    // when told to.
    virtual void StartUpdate(int32_t aReplaceClass1, int32_t aReplaceClass2, ITrafficMemoryPage* aEvents) = 0;
    virtual void RequestIncidentText(const TTrafficIncidentDetails& aDetails) = 0;
    // Incidents with an affected length that slow traffic: the count and
    // their lengths (100 m units); returns the number examined.
    virtual int32_t GetSlowedLengthTotals(int32_t& aCount, int32_t& aLength) = 0;
    virtual int32_t SecondsSinceUpdate() = 0;
    virtual void SetUpdateTime(int64_t aTick) = 0;
    virtual int32_t IsIdle() = 0;
};

class CTrafficInformationManager : public CBase, public ITrafficInformationManager {
public:
    enum TState : int32_t { EIdle = 0, EMerging = 1, ECarrying = 2, EFinishing = 3 };
    static constexpr int32_t KStepMs = 100;
    static constexpr int32_t KPatience = 10;
    static constexpr int32_t KReplanSeconds = 90;
    static constexpr int32_t KReplanMargin = 80000;

    CTrafficInformationManager(MTrafficEnvironment& aEnvironment, ITrafficManagerCallback* aCallback,
                               CTMCMapManager* aTables, ITrafficIncidentGenerator* aGenerator);
    ~CTrafficInformationManager() override;

    // ---- ITrafficInformationManager
    void StartUpdate(int32_t aReplaceClass1, int32_t aReplaceClass2, ITrafficMemoryPage* aEvents) override;
    void RequestIncidentText(const TTrafficIncidentDetails& aDetails) override;
    int32_t GetSlowedLengthTotals(int32_t& aCount, int32_t& aLength) override;
    int32_t SecondsSinceUpdate() override;
    void SetUpdateTime(int64_t aTick) override { iLastUpdate = aTick; }
    int32_t IsIdle() override { return iState == EIdle; }

    // ---- What the traffic manager asks
    int32_t IncidentCount() const { return int32_t(Reading().size()); }
    CTrafficIncident* IncidentAt(int32_t aIndex) const;
    CTrafficIncident* IncidentByNumber(int32_t aNumber) const { return IncidentAt(aNumber - 1); }
    uint32_t IncidentIdByNumber(int32_t aNumber) const;
    // The index of an identifier in the list being read; -1 for 0 or an
    // empty list; a miss gives the one's complement of the insertion point.
    int32_t FindIncidentIndex(uint32_t aId) const { return Find(Reading(), aId); }
    int32_t NextIncidentNumber(int32_t aNumber) const;
    int32_t PreviousIncidentNumber(int32_t aNumber) const;
    void SetIncidentAvoided(uint32_t aId, int32_t aOn);
    void ClearAvoidRequests();
    int32_t HasAvoidedIncidents() const;
    void ApplyAvoidances(int32_t aOn);
    void RemoveClosureAvoidances();
    void SetArea(const TRect& aArea);
    // One step of the running update (at most 100 ms).
    void Step();
    // Drops every incident and their avoid-list entries; the route's marks
    // are laid again when told.
    void ClearAll(int32_t aReannotate);
    // Ends a running update without its finishing steps.
    void CancelUpdate();
    int32_t State() const { return iState; }
    void WriteIncident(MTrafficScriptWriter& aOut, int32_t aIndex) const;
    // The sum of the affected lengths of the list being read (100 m units).
    int32_t AffectedLengthSum() const;
    // The time of the last re-plan check (tests move it).
    void SetLastReplanCheck(int64_t aTick) { iLastReplanCheck = aTick; }
    int32_t ReplaceClass1() const { return iReplaceClass1; }
    int32_t ReplaceClass2() const { return iReplaceClass2; }

    // The incidents of a list, as records of a list or pointers for tests.
    const std::vector<CTrafficIncident*>& Reading() const { return iState == EIdle ? iCurrent : iPrevious; }
    const std::vector<CTrafficIncident*>& Current() const { return iCurrent; }
    const std::vector<CTrafficIncident*>& Previous() const { return iPrevious; }
    CTrafficTMCPathManager& TmcDecoder() { return *iTmcDecoder; }
    CTrafficPXLRPathManager& PxlrDecoder() { return *iPxlrDecoder; }
    int32_t DecodeCount() const { return iDecodeCount; }

    // Two incidents are the same for the update when these fields agree.
    static int32_t Differ(const CTrafficIncident& aA, const CTrafficIncident& aB);
    static int32_t Find(const std::vector<CTrafficIncident*>& aList, uint32_t aId);

private:
    struct TPages {
        TPages();
        CTrafficMemoryPage iIncidents, iNodes, iApproach, iCodes;
        void Reset();
    };
    int32_t Merge();  // 1 done
    int32_t CarryOver();  // 1 done
    void Finish();
    void Insert(CTrafficIncident* aIncident);
    int32_t HasLocation(const CTrafficEvent& aEvent) const;
    void BuildIncident(CTrafficIncident& aIncident, const CTrafficEvent& aEvent, uint32_t* aCodes);
    void StartDecoding(CTrafficIncident& aIncident, int32_t aUsedMs);
    void CopyDecodedData(const CTrafficIncident& aFrom, CTrafficIncident& aTo, TPages& aPages);
    void ClearList(std::vector<CTrafficIncident*>& aList, TPages& aPages, int32_t aRemoveAvoid);
    void ClearPrevious();
    void ForgetDecoding();
    void Reannotate();
    void FillSlowRoads(const std::vector<CTrafficIncident*>& aList, CSlowRoadsData& aTable,
                       const ISlowRoadFilterBase& aFilter);
    void CheckReplan();
    int32_t AddToAvoidList(CTrafficIncident& aIncident);
    void RemoveFromAvoidList(CTrafficIncident& aIncident);
    void AddClosuresInArea();
    template <class F> void ForEachUpdating(F&& aDo);

    MTrafficEnvironment& iEnvironment;
    ITrafficManagerCallback* iCallback;
    CTMCMapManager* iTables;
    ITrafficIncidentGenerator* iGenerator;
    std::vector<CTrafficIncident*> iCurrent, iPrevious;
    int32_t iReplaceClass1 = 1, iReplaceClass2 = 1;
    std::unique_ptr<TPages> iCurrentPages, iPreviousPages;
    ITrafficMemoryPage* iEvents = nullptr;
    const CTrafficEvent* iEvent = nullptr;
    CTrafficIncident* iDecoding = nullptr;
    CTrafficIncident* iReplacing = nullptr;
    int32_t iPatience = KPatience;
    int32_t iState = EIdle;
    int32_t iCarryIndex = 0;
    std::vector<int32_t> iWorkBuffer, iNodeBuffer;
    std::unique_ptr<CTrafficTMCPathManager> iTmcDecoder;
    std::unique_ptr<CTrafficPXLRPathManager> iPxlrDecoder;
    CTrafficPathManagerBase* iRunning = nullptr;
    int64_t iLastUpdate = 0;
    int64_t iLastReplanCheck = 0;
    int32_t iDecodeCount = 0;
};
