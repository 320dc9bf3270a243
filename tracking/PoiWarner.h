// CPoiWarner: for every point-of-interest category whose warning the user
// switched on, which point of that category the driver approaches and how
// far away it is. Road-bound categories (safety cameras) take their
// candidates along the road ahead (CCamerasPOIWarner over the road
// look-ahead); route-mode categories are searched ahead along the planned
// route; the others around the vehicle within a cone of the heading. One
// record per category keeps the point chosen and whether it was warned.
// Update runs on every fix but works at most every 750 ms (2 s standing) and
// for about 75 ms a call, resuming its searches where they stopped.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"
#include "tracking/PoiServices.h"
#include "tracking/matcher/RoadAheadPolylines.h"

class CRouteBase;
class MRoadMatcher;

// Searches one category's points around a centre in the categories'
// warning source, nearest first, at most the limit. Along a route each
// result also gets the route's remaining metres at its nearest route node.
class CPoiWarningSearch {
public:
    static constexpr int32_t KMaxResults = 25;

    void SetSource(MPoiWarningSource* aSource, MPoiWarnerEnvironment* aEnvironment) {
        iSource = aSource;
        iEnvironment = aEnvironment;
        iCount = 0;
    }
    void SetRadius(int32_t aMetres, int32_t) { iRadius = aMetres; }
    void SetLimit(int32_t aCount) { iLimit = aCount < 1 ? 1 : aCount > KMaxResults ? KMaxResults : aCount; }
    void SetCategory(int32_t aIndex) { iCategory = aIndex; }
    // Along a route (aRoute null: around the centre).
    void SetContext(CRouteBase* aRoute) { iRoute = aRoute; }
    void SetCentre(int32_t aX, int32_t aY) { iCentre = TPoint(aX, aY); }
    // Reads the points at once: 0 (nothing left to do).
    int32_t Search(int32_t aStep);
    int32_t IsBusy() const { return 0; }
    int32_t ResultCount() const { return iCount; }
    int32_t GetResult(int32_t aIndex, TPoiSearchResult& aOut) const;  // 1, or 0 outside the results

private:
    MPoiWarningSource* iSource = nullptr;
    MPoiWarnerEnvironment* iEnvironment = nullptr;
    int32_t iRadius = 5000;
    int32_t iLimit = KMaxResults;
    int32_t iCategory = -1;
    CRouteBase* iRoute = nullptr;
    TPoint iCentre;
    TPoiSearchResult iResults[KMaxResults];
    int32_t iCount = 0;
};

class IPoiWarner {
public:
    virtual ~IPoiWarner() = default;
    virtual int32_t IsEnabled() = 0;
    // The records of the environment's categories whose warning is on:
    // their number; -1 without categories; -4 when memory runs out.
    virtual int32_t Load(MPoiWarnerEnvironment* aEnvironment) = 0;
};

// One record per category whose warning is on.
struct TPoiWarnRec {
    TPoiSearchResult iPoi;              // the current point
    int64_t iWarnedTime = 0;      // ms
    int32_t iWarned = 0;
    int32_t iSecondWarned = 0;    // sounded
    int32_t iCameraRecorded = 0;  // a camera's sound was given
    // -1 the point may be announced; on-route records: 1 still beyond the
    // warning distance, 2 waiting for the next point's search; road-bound
    // records: the along-road position at which the warning falls due.
    int32_t iStatus = -1;
    int32_t iResultIndex = -1;    // -1: no current point
    int32_t iCategoryIndex = -1;
    int32_t iCategoryId = 0;
    int32_t iRouteNode = -1;
    int32_t iRemainingAtPoi = -1;
    int32_t iRemainingAtNext = -1;
    int32_t iDistance = -1;       // metres to the point, -1 not measured
    int32_t iNextDistance = -1;   // to the next point of the category beyond it
    int32_t iBudget = -1;
    int32_t iAngle = -1;
    int32_t iOnRoute = 0;
    int32_t iRoadBound = 0;
    int32_t iWindowStart = -1;
    int32_t iWindowEnd = -1;
    TPoint iWindowCentre;
    TPoint iSearchCentre;
    int32_t iSearchRadius = 0;
    int32_t iSilenceRadius = 0;
    int32_t iEmptySearches = 0;
    int32_t IsCamera() const { return iRoadBound; }
};

// The safety-camera checks of road-bound categories: how far ahead a camera
// is warned at a speed, the search radius, and the cameras that lie on the
// road ahead (the road look-ahead tells which do and how far along).
class CCamerasPOIWarner {
public:
    static constexpr int32_t KMaxCandidates = 25;
    struct TCandidate {
        int32_t iResult = -1;
        int32_t iAlong = 0;  // metres along the road ahead from the vehicle
        TPoiSearchResult iPoi;
    };

    void Reset();
    void Setup(MPoiWarnerEnvironment* aEnvironment) { iEnvironment = aEnvironment; }
    void SetPosition(const TPoint& aPosition);
    // The position jumped (more than 500 m between two updates).
    int32_t HasJumped() const { return iJumped; }
    void Restart();
    // A search is wanted (after a restart).
    int32_t TakesRequest() const { return iTakeRequest; }
    void ClearRequest() { iTakeRequest = 0; }
    // Metres ahead at which a camera is warned at aSpeed km/h.
    int32_t WarningDistance(int32_t aSpeedKmh) const;
    int32_t Radius(int32_t aSpeedKmh, int32_t aSeconds) const;
    int32_t Horizon(int32_t aSpeedKmh) const { return Radius(aSpeedKmh, 10) + 200; }
    int32_t IsInCameraZone(const TPoint&) const { return 0; }
    int32_t IsBusy() const { return 0; }
    // A camera at R metres ahead is wanted while within the warning distance.
    int32_t ShouldWarn(int32_t aAhead, int32_t aSpeedKmh) const { return aAhead >= 0 && aAhead <= WarningDistance(aSpeedKmh); }
    // The cameras of the search that lie on the road ahead, nearest first.
    int32_t Collect(CRoadAheadPolylines& aRoad, const CPoiWarningSearch& aSource, int32_t aOnlyRoute, int32_t aRadius);
    int32_t Count() const { return iCount; }
    const TCandidate& Candidate(int32_t aIndex) const { return iCandidates[aIndex]; }

private:
    MPoiWarnerEnvironment* iEnvironment = nullptr;
    TPoint iPosition;
    int32_t iHasPosition = 0;
    int32_t iJumped = 0;
    int32_t iTakeRequest = 0;
    TCandidate iCandidates[KMaxCandidates];
    int32_t iCount = 0;
};

// What the warner reads of the route situation on each update.
struct TPoiWarnInput {
    TPoint iPosition;
    int32_t iSpeed = 0;       // km/h
    int32_t iHeading = 0;     // whole degrees
    int32_t iHalfAngle = 90;  // of the search cone
    CRouteBase* iRoute = nullptr;
    int32_t iRemaining = -1;  // route metres to the destination, -1 without a route
    int32_t iElement = -1;    // the route element
    const TLineRec* iLine = nullptr;  // the matched line, null off the road
    int32_t iSlowTravel = 0;
};

class CPoiWarner : public CBase, public IPoiWarner {
public:
    static constexpr int32_t KMaxResults = 25;
    static constexpr int32_t KSliceMs = 75;

    CPoiWarner();
    ~CPoiWarner() override;

    // The map the road look-ahead reads.
    void SetMap(MRoadMatcher* aMap);

    // ---- IPoiWarner
    int32_t IsEnabled() override { return iEnabled; }
    int32_t Load(MPoiWarnerEnvironment* aEnvironment) override;

    // 1 warning work left (continue on the next call), 0 nothing to do now,
    // -1 nothing loaded.
    int32_t Update(MPoiWarnerEnvironment* aEnvironment, const TPoiWarnInput& aInput);
    // The record to announce, or null.
    TPoiWarnRec* GetWarning(MPoiWarnerEnvironment* aEnvironment, int32_t aIndex);
    TPoiWarnRec* NearestWarning(MPoiWarnerEnvironment* aEnvironment, int32_t aRoadBoundOnly = 0);
    TPoiWarnRec* NearestRoadBoundWarning(MPoiWarnerEnvironment* aEnvironment) {
        return NearestWarning(aEnvironment, 1);
    }
    void MarkWarned(TPoiWarnRec& aRecord, int32_t aSecond);
    void ForgetPoiAt(const TPoint& aPosition);
    void ForgetCategory(int32_t aCategoryId);
    // The warnings of the road-bound (camera) categories on or off.
    void SetAllEnabled(int32_t aFlag);
    // The road-bound (camera) categories shown on the map while a camera's
    // place is chosen (1), then as they were (0).
    void SetCameraDisplay(int32_t aValue);
    void SetRoadBoundValue(int32_t aValue);
    void Reset();

    int32_t RecordCount() const { return iRecords.Count(); }
    const TPoiWarnRec& Record(int32_t aIndex) const { return iRecords[aIndex]; }
    int32_t State() const { return iState; }
    CRoadAheadPolylines& RoadAhead() { return iRoadAhead; }

    // ---- the distances (public for their tables)
    int32_t WarningDistance(int32_t aSpeedKmh, const TPoiWarnRec& aRecord, int32_t aSeconds, int32_t aLookAhead) const;
    int32_t SearchRadius(int32_t aSpeedKmh, const TPoiWarnRec& aRecord) const;
    // Whether a point counts inside the cone around the heading, with 10
    // degrees of hysteresis after it was seen just outside; the new angle.
    static bool InCone(int32_t aHalfAngle, int32_t aPreviousAngle, int32_t aHeading, const TPoint& aPosition,
                       const TPoint& aPoi, int32_t& aAngle);
    // The school rule: 1 when no new search is made for a school category now.
    int32_t SchoolRuleHolds(MPoiWarnerEnvironment* aEnvironment, const TPoiWarnRec& aRecord, const TLineRec* aLine);

private:
    enum EState { EIdle = 0, EChecking = 1, ERouteCollect = 2, ERouteChoose = 3, ERoadBound = 4, EAroundChoose = 5,
                  ERouteFollowUp = 6, EAroundFollowUp = 7, EReload = 8 };
    TPoiWarning* CategoryOf(TPoiWarnRec& aRecord);
    const TPoiWarning* CategoryAt(int32_t aIndex) const;
    void ResetRecord(TPoiWarnRec& aRecord, int32_t aGroups);
    bool SameSource(MPoiWarnerEnvironment* aEnvironment) const;
    bool FollowUpAllowed(const TPoiWarnRec& aRecord);
    bool IsSamePoint(const TPoiWarnRec& aRecord, int32_t aId) const;
    // One step of the machine for the current record: true when the record
    // (or the whole pass) is done for this call, false to go on at once.
    int32_t CheckRecord(MPoiWarnerEnvironment* aEnvironment, const TPoiWarnInput& aInput, int32_t aMoved);
    int32_t RunSearch(const TPoiWarnInput& aInput, TPoiWarnRec& aRecord, int32_t& aResults);
    void RouteCollect(const TPoiWarnInput& aInput, TPoiWarnRec& aRecord);
    void RoadBoundChoose(const TPoiWarnInput& aInput, TPoiWarnRec& aRecord);
    void AroundChoose(const TPoiWarnInput& aInput, TPoiWarnRec& aRecord);
    int32_t FollowUp(const TPoiWarnInput& aInput, TPoiWarnRec& aRecord);
    void UpdateRouteWindow(TPoiWarnRec& aRecord, int32_t aRemaining, const TPoint& aPosition, CRouteBase& aRoute);
    void NextRecord();

    CArrayFix<TPoiWarnRec> iRecords{8};
    CArrayFix<int32_t> iRoadBoundIndexes{8};
    int32_t iEnabled = 0;
    int32_t iState = EIdle;
    int32_t iCurrent = 0;
    int32_t iResume = 0;
    int64_t iLastUpdate = 0;
    int32_t iLastSpeed = 0;
    TPoint iLastPosition;
    // The categories' warnings as the last Load read them.
    MPoiWarningSource* iCategories = nullptr;
    std::vector<TPoiWarning> iWarnings;
    MPoiWarnerEnvironment* iEnvironment = nullptr;
    CPoiWarningSearch iSource;
    int32_t iSearching = 0;  // a search of the current record is running
    TPoiWarnRec iScratch;
    // The last warned point.
    int32_t iLastWarnedId = -1;
    int32_t iSamePoi = 0;
    int64_t iLastWarnedTime = 0;
    int32_t iRouteGeneration = -1;
    CCamerasPOIWarner iCameras;
    CRoadAheadPolylines iRoadAhead;
    MRoadMatcher* iMap = nullptr;
    // Route candidates of the collecting state.
    struct TRouteCandidate {
        int32_t iResult = -1;
        int32_t iAlong = 0;       // metres along the route from the vehicle
        int32_t iRemaining = 0;   // the route's remaining metres at the point
        int32_t iNode = -1;
    };
    TRouteCandidate iRouteCandidates[KMaxResults];
    int32_t iRouteCandidateCount = 0;
};
