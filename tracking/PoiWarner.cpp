/*
 * Watches the points of interest around a moving vehicle and decides which of them is due for a
 * warning. Load makes one record for each category whose warning is on, and Update visits the
 * records in turn. CheckRecord keeps a record's point while it still lies ahead, otherwise it
 * searches through the shared iSource and lets RoadBoundChoose, RouteCollect or AroundChoose pick
 * a new one. iState, iSearching and iCurrent carry unfinished work over to the next Update. The
 * caller fetches due points with GetWarning or NearestWarning and reports an announcement with
 * MarkWarned, which keeps the same point from counting as new.
 */
#include "tracking/PoiWarner.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "DataCore/Database/views/RoadMatcher.h"
#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/route/Route.h"

namespace {

constexpr int32_t KSchoolCategories[] = {7339, 7372, 7377};
constexpr int32_t KSameWarningMs = 10000;
constexpr int32_t KFollowUpRadius = 250000;
constexpr int32_t KEmptyPhaseRadius = 50000;
constexpr int32_t KSearchStep = 50;
constexpr int32_t KRouteShapeCapacity = 4096;

// The record groups ResetRecord clears.
enum : int32_t {
    EGroupCategory = 0x01,
    EGroupWindow = 0x02,
    EGroupPoi = 0x04,
    EGroupWarning = 0x08,
    EGroupSilence = 0x10,
    EGroupAll = 0x1F,
};

// A category's warning distance: its own, else 5,000 m road-bound and
// 2,500 m for others.
int32_t WarningReach(const TPoiWarning& aWarning) {
    if (aWarning.iDistance > 0) return aWarning.iDistance;
    return aWarning.iRoadBound ? 5000 : 2500;
}

}  // namespace

// The first warning with the category's id supplies the settings, and its text becomes the sound
// file. Without a source or a match the defaults stay in aOut and the result is 0.
int32_t MPoiWarnerEnvironment::CategorySettings(int32_t aCategoryId, TPoiCategorySettings& aOut) {
    aOut = TPoiCategorySettings();
    MPoiWarningSource* source = PoiWarnings();
    const int32_t count = source ? source->WarningCategoryCount() : 0;
    TPoiWarning w;
    for (int32_t i = 0; i < count; ++i) {
        if (!source->GetWarning(i, w) || w.iCategoryId != aCategoryId) continue;
        aOut.iWarnEnabled = w.iOn;
        aOut.iSoundKind = w.iKind;
        aOut.iSoundId = w.iSound;
        w.iText.ToUtf8(aOut.iSoundFile, int32_t(sizeof aOut.iSoundFile));
        return 1;
    }
    return 0;
}

// ---- CPoiWarningSearch

int32_t CPoiWarningSearch::Search(int32_t) {
    // The whole search runs in this one call, so it returns 0 and the step argument is not used.
    // The count is cleared first, so a missing source or category leaves no old results.
    iCount = 0;
    if (!iSource || iCategory < 0) return 0;
    TPoiWarningPoint points[KMaxResults];
    // The source may count more points than it was asked for; the loop must stay within the limit.
    const int32_t found = std::min(iSource->PointsNear(iCategory, iCentre, iRadius, points, iLimit), iLimit);
    const int32_t nodes = iRoute ? iRoute->NodeCount() : 0;
    TPoiWarning warning;
    for (int32_t i = 0; i < found; ++i) {
        const TPoiWarningPoint& p = points[i];
        TPoiSearchResult& r = iResults[iCount++];
        r = TPoiSearchResult();
        r.iKind = 1;
        r.iX = p.iPosition.x;
        r.iY = p.iPosition.y;
        p.iName.ToUtf8(r.iName, int32_t(sizeof r.iName));
        // The mask keeps the identifier from being negative, because a negative one means no point
        // in IsSamePoint.
        r.iId = int32_t(p.iPlace & 0x7FFFFFFF);
        r.iType = iSource->GetWarning(iCategory, warning) ? warning.iCategoryId : -1;
        r.iCameraType = iEnvironment ? iEnvironment->CameraTypeOf(p) : 0;
        r.iSpeedLimit = p.iClass;
        if (nodes > 1) {
            // The point is placed at the route node nearest to it in a straight line, so its route
            // distance is only as fine as the node spacing. On a route of 12,000 m, a nearest node
            // at 9,500 m gives 2,500 m remaining.
            int32_t best = -1, node = 0;
            for (int32_t k = 0; k < nodes; ++k) {
                const TRouteNodeInfo& n = iRoute->Node(k);
                const int32_t d = MapDistance(TPoint(n.iX, n.iY), p.iPosition);
                if (best < 0 || d < best) best = d, node = k;
            }
            r.iRouteDistance = std::max(0, iRoute->GetTotalLength() - iRoute->Node(node).iLength);
        }
    }
    return 0;
}

int32_t CPoiWarningSearch::GetResult(int32_t aIndex, TPoiSearchResult& aOut) const {
    if (aIndex < 0 || aIndex >= iCount) return 0;
    aOut = iResults[aIndex];
    return 1;
}

// ---- CCamerasPOIWarner

void CCamerasPOIWarner::Reset() {
    iHasPosition = 0;
    iJumped = 0;
    iTakeRequest = 0;
    iCount = 0;
}

void CCamerasPOIWarner::SetPosition(const TPoint& aPosition) {
    // The mark stays set over later positions until Restart or Reset clears it. The first position
    // after a Reset has nothing to be compared with and is no jump.
    if (iHasPosition && MapDistance(iPosition, aPosition) > 500) iJumped = 1;
    iPosition = aPosition;
    iHasPosition = 1;
}

void CCamerasPOIWarner::Restart() {
    iJumped = 0;
    iCount = 0;
    iTakeRequest = 1;
}

// Twelve seconds of driving, at least 200 m: time to slow down before the
// camera at any speed.
int32_t CCamerasPOIWarner::WarningDistance(int32_t aSpeedKmh) const {
    // At 100 km/h this gives 333 m; at 50 km/h the 166 m are raised to 200. A negative speed
    // counts as 0.
    const int32_t metres = std::max(aSpeedKmh, 0) * 12 * 1000 / 3600;
    return std::max(metres, 200);
}

// Adds aSeconds of driving to the warning distance, so that a camera is found before it is due: at
// 100 km/h with 2 s, 333 + 55 = 388 m.
int32_t CCamerasPOIWarner::Radius(int32_t aSpeedKmh, int32_t aSeconds) const {
    return WarningDistance(aSpeedKmh) + std::max(aSpeedKmh, 0) * aSeconds * 1000 / 3600;
}

// Keeps the results that lie on the road ahead within aRadius, sorted by distance, so that
// candidate 0 is the nearest. Once the list is full the remaining results are not looked at.
int32_t CCamerasPOIWarner::Collect(CRoadAheadPolylines& aRoad, const CPoiWarningSearch& aSource, int32_t aOnlyRoute,
                                   int32_t aRadius) {
    iCount = 0;
    const int32_t results = std::min(aSource.ResultCount(), CPoiWarner::KMaxResults);
    for (int32_t i = 0; i < results && iCount < KMaxCandidates; ++i) {
        TPoiSearchResult poi;
        if (!aSource.GetResult(i, poi)) continue;
        int32_t along = -1;
        // A camera stands beside the road: up to 30 m off, on either side.
        if (aRoad.DistanceAheadOnRoad(TPoint(poi.iX, poi.iY), &along, 30, aOnlyRoute, ERoadAheadSide6) < 0) continue;
        // Distances on the polyline count from its start, not from the vehicle. A negative
        // difference is a camera already passed.
        const int32_t ahead = along - aRoad.Position();
        if (ahead < 0 || ahead > aRadius) continue;
        TCandidate c;
        c.iResult = i;
        c.iAlong = ahead;
        c.iPoi = poi;
        int32_t k = iCount++;
        // Sorts the new candidate in from the end; equal distances keep the order of the search.
        while (k > 0 && iCandidates[k - 1].iAlong > ahead) {
            iCandidates[k] = iCandidates[k - 1];
            --k;
        }
        iCandidates[k] = c;
    }
    return iCount;
}

// ---- CPoiWarner

CPoiWarner::CPoiWarner() { iLastUpdate = TickCountMs(); }

CPoiWarner::~CPoiWarner() = default;

// The road ahead was built from the old map, so it is set up again and emptied. The records are
// not touched.
void CPoiWarner::SetMap(MRoadMatcher* aMap) {
    iMap = aMap;
    iRoadAhead.Init(aMap);
    iRoadAhead.Clear();
}

// Leaves the warner idle, and Update then returns -1 until a Load succeeds. The environment and
// the map stay set, so SetAllEnabled and SetCameraDisplay can still load again afterwards.
void CPoiWarner::Reset() {
    iRecords.Reset();
    iRoadBoundIndexes.Reset();
    iSource.SetSource(nullptr, nullptr);
    iSearching = 0;
    iEnabled = 0;
    iState = EIdle;
    iCurrent = 0;
    iResume = 0;
    iScratch = TPoiWarnRec();
    iLastUpdate = TickCountMs();
    iLastSpeed = 0;
    iCategories = nullptr;
    iWarnings.clear();
    iLastWarnedId = -1;
    iSamePoi = 0;
    iRouteCandidateCount = 0;
    iCameras.Reset();
}

// Clears only the chosen groups, so that a record can lose its point and still remember what it
// warned of or where it searched in vain. For most of the numbers -1 means none, since 0 is a
// valid index or distance.
void CPoiWarner::ResetRecord(TPoiWarnRec& aRecord, int32_t aGroups) {
    if (aGroups & EGroupCategory) {
        aRecord.iCategoryIndex = -1;
        aRecord.iCategoryId = 0;
        aRecord.iRoadBound = 0;
    }
    if (aGroups & EGroupWindow) {
        aRecord.iWindowStart = aRecord.iWindowEnd = -1;
        aRecord.iWindowCentre = TPoint();
    }
    if (aGroups & EGroupPoi) {
        aRecord.iPoi = TPoiSearchResult();
        // The status depends on the kind of record. Road-bound, it is the position on the road
        // ahead from which the warning is due; on a route, 1 is a point still too far off and 2
        // one whose follow-up search is running. With -1 nothing holds the warning back.
        aRecord.iStatus = -1;
        aRecord.iResultIndex = -1;
        aRecord.iRouteNode = -1;
        aRecord.iRemainingAtPoi = aRecord.iRemainingAtNext = -1;
        aRecord.iDistance = aRecord.iNextDistance = -1;
        aRecord.iBudget = aRecord.iAngle = -1;
        aRecord.iOnRoute = 0;
    }
    if (aGroups & EGroupWarning) {
        aRecord.iWarnedTime = 0;
        aRecord.iWarned = aRecord.iSecondWarned = aRecord.iCameraRecorded = 0;
    }
    if (aGroups & EGroupSilence) {
        aRecord.iSearchCentre = TPoint();
        aRecord.iSearchRadius = 0;
        aRecord.iSilenceRadius = 0;
        aRecord.iEmptySearches = 0;
    }
}

// Builds the records anew and returns their number, or a negative code. All earlier points,
// warning states and record pointers are lost. The settings are copied into iWarnings, so a later
// change at the source is seen only after another Load.
int32_t CPoiWarner::Load(MPoiWarnerEnvironment* aEnvironment) {
    Reset();
    if (!aEnvironment) return -1;
    MPoiWarningSource* categories = aEnvironment->PoiWarnings();
    if (!categories) return -1;
    iCategories = categories;
    iEnvironment = aEnvironment;
    iCameras.Setup(aEnvironment);
    const int32_t count = categories->WarningCategoryCount();
    try {
        iWarnings.resize(size_t(std::max(count, 0)));
    } catch (const std::bad_alloc&) {
        Reset();
        return KErrNoMemory;
    }
    for (int32_t i = 0; i < count; ++i) {
        TPoiWarning& w = iWarnings[size_t(i)];
        if (!categories->GetWarning(i, w)) w = TPoiWarning();
        // The categories learn which of them the warner watches.
        categories->SetWatched(i, w.iOn ? 1 : 0);
        if (!w.iOn) continue;
        TPoiWarnRec record;
        ResetRecord(record, EGroupAll);
        record.iCategoryIndex = i;
        record.iCategoryId = w.iCategoryId;
        record.iRoadBound = w.iRoadBound ? 1 : 0;
        if (iRecords.Append(record) != KErrNone) {
            Reset();
            return KErrNoMemory;
        }
        if (record.iRoadBound) iRoadBoundIndexes.Append(iRecords.Count() - 1);
    }
    // With no category switched on the state stays idle, and Update does nothing but return -1.
    if (iRecords.Count() > 0) {
        iSource.SetSource(categories, aEnvironment);
        iSource.SetLimit(KMaxResults);
        iEnabled = 1;
        iState = EChecking;
    }
    return iRecords.Count();
}

// Compares the source pointer with the one loaded, so an environment that offers another source
// makes the callers load again. A null environment does not match.
bool CPoiWarner::SameSource(MPoiWarnerEnvironment* aEnvironment) const {
    return aEnvironment && aEnvironment->PoiWarnings() == iCategories;
}

const TPoiWarning* CPoiWarner::CategoryAt(int32_t aIndex) const {
    return aIndex >= 0 && aIndex < int32_t(iWarnings.size()) ? &iWarnings[size_t(aIndex)] : nullptr;
}

// The stored index is trusted only while the id there still agrees. Otherwise the id is looked up
// and the index corrected. Null means the category is gone, and callers then ask for a reload.
TPoiWarning* CPoiWarner::CategoryOf(TPoiWarnRec& aRecord) {
    const int32_t count = int32_t(iWarnings.size());
    if (aRecord.iCategoryIndex >= 0 && aRecord.iCategoryIndex < count &&
        iWarnings[size_t(aRecord.iCategoryIndex)].iCategoryId == aRecord.iCategoryId)
        return &iWarnings[size_t(aRecord.iCategoryIndex)];
    for (int32_t i = 0; i < count; ++i) {
        if (iWarnings[size_t(i)].iCategoryId != aRecord.iCategoryId) continue;
        aRecord.iCategoryIndex = i;
        return &iWarnings[size_t(i)];
    }
    return nullptr;
}

// The distance driven in aSeconds, rounded to the nearest metre, plus a tenth of the category's
// reach. At 100 km/h for 2 s with a reach of 2,500 m that is 56 + 250 = 306 m. When a follow-up
// search may be needed, aLookAhead adds ten seconds and counts the speed as at least 20 km/h.
int32_t CPoiWarner::WarningDistance(int32_t aSpeedKmh, const TPoiWarnRec& aRecord, int32_t aSeconds,
                                    int32_t aLookAhead) const {
    TPoiWarning category;
    if (const TPoiWarning* known = CategoryAt(aRecord.iCategoryIndex))
        category = *known;
    else
        category.iRoadBound = aRecord.iRoadBound;
    int32_t v = aSpeedKmh, t = aSeconds;
    if (aLookAhead && category.iRouteMode && !category.iRoadBound && iEnvironment &&
        iEnvironment->IsComputerVoiceSelected() && iEnvironment->FollowUpSearchSetting() && !category.iNoFollowUp) {
        v = std::max(v, 20);
        t += 10;
    }
    int64_t d = (int64_t(v) * t * 1000 + 1800) / 3600;
    // A driven part that is negative or reaches 1,048,576 m is taken as 0, which leaves the
    // category's share alone.
    if (d < 0 || (d & (1 << 20)) || d > (1 << 20)) d = 0;
    return int32_t(d) + WarningReach(category) / 10;
}

// Searches with two seconds of driving where the choice later uses one, so a point is known a
// little before it comes within reach. Route mode adds 1,000 m.
int32_t CPoiWarner::SearchRadius(int32_t aSpeedKmh, const TPoiWarnRec& aRecord) const {
    if (aRecord.iRoadBound) return iCameras.Radius(aSpeedKmh, 2);
    bool routeMode = false;
    if (const TPoiWarning* category = CategoryAt(aRecord.iCategoryIndex)) routeMode = category->iRouteMode != 0;
    return WarningDistance(aSpeedKmh, aRecord, 2, 1) + (routeMode ? 1000 : 0);
}

// Tells whether the point lies within aHalfAngle of the heading. The angle is handed back even
// when the answer is no, and a half angle of 180 or more accepts every direction.
bool CPoiWarner::InCone(int32_t aHalfAngle, int32_t aPreviousAngle, int32_t aHeading, const TPoint& aPosition,
                        const TPoint& aPoi, int32_t& aAngle) {
    const int32_t bearing = MapBearing(aPosition, aPoi);
    const int32_t e = AngleDifference(bearing, aHeading);
    aAngle = e;
    if (aHalfAngle >= 180) return true;
    if (e > aHalfAngle) return false;
    // A point that was just outside the cone has to come clearly inside before it counts again, so
    // it does not flicker at the edge. With a half angle of 45 and a previous angle of 50, 40 is
    // refused and 35 accepted.
    if (aPreviousAngle > aHalfAngle && aPreviousAngle < aHalfAngle + 10) return e <= aHalfAngle - 10 || e == aHalfAngle;
    return true;
}

// Gives 1 when a school category is not to be searched now. Without an environment, without a line
// or with the rule switched off it does not hold, and the category is treated like any other.
int32_t CPoiWarner::SchoolRuleHolds(MPoiWarnerEnvironment* aEnvironment, const TPoiWarnRec& aRecord,
                                    const TLineRec* aLine) {
    if (!aEnvironment || !aEnvironment->IsSchoolZoneOn() || !aLine) return 0;
    bool school = std::find(std::begin(KSchoolCategories), std::end(KSchoolCategories), aRecord.iCategoryId) !=
                  std::end(KSchoolCategories);
    int32_t userSchool = -1;
    if (!school && aEnvironment->UserCategoryForFile("school", userSchool))
        school = userSchool == aRecord.iCategoryId;
    if (!school) return 0;
    int32_t seconds = 0;
    const int32_t clock = aEnvironment->TimeOfDay(seconds);
    // Schools are searched between 21,600 and 72,000 s, that is from 6:00 to 20:00, with a valid
    // clock and on a line whose low class bits are not 0.
    const bool searchable =
        (aLine->iClass & 0xF) != 0 && (clock == 5 || clock == 6) && seconds >= 21600 && seconds <= 72000;
    return searchable ? 0 : 1;
}

// CategoryOf may correct the record's index, hence the cast; the record is otherwise left as it
// was.
bool CPoiWarner::FollowUpAllowed(const TPoiWarnRec& aRecord) {
    if (!iEnvironment || !iEnvironment->IsComputerVoiceSelected() || !iEnvironment->FollowUpSearchSetting())
        return false;
    const TPoiWarning* c = CategoryOf(const_cast<TPoiWarnRec&>(aRecord));
    return c && !c->iNoFollowUp;
}

// Ends all work on the current record and wraps round after the last: with three records, index 2
// is followed by 0. Follow-up states must pass through here, or the next record would be taken for
// theirs.
void CPoiWarner::NextRecord() {
    iState = EChecking;
    iSearching = 0;
    iResume = 0;
    iCurrent = iRecords.Count() > 0 ? (iCurrent + 1) % iRecords.Count() : 0;
}

int32_t CPoiWarner::Update(MPoiWarnerEnvironment* aEnvironment, const TPoiWarnInput& aInput) {
    if (iState == EIdle) return -1;
    const int64_t now = TickCountMs();
    if (iLastUpdate > now) iLastUpdate = now;
    const int64_t elapsed = now - iLastUpdate;
    // The pacing below applies only to the start of a pass. A search or follow-up that is under
    // way continues at the next call without waiting.
    const bool midWork = iState != EChecking || iSearching;
    if (!midWork) {
        if (elapsed < 750) return 0;
        iLastUpdate = now;
        if (iLastSpeed == 0 && aInput.iSpeed == 0 && elapsed <= 1999) return 0;
        iLastSpeed = aInput.iSpeed;
        if (aInput.iPosition == iLastPosition && elapsed <= 1999) return 0;
    }
    // Has to be taken before the last position is overwritten. It uses up the budget of points
    // held by the heading cone, and is 0 while another state is at work or no position is known
    // yet.
    const int32_t moved = iState == EChecking && iLastPosition != TPoint() ? MapDistance(iLastPosition, aInput.iPosition) : 0;
    iLastPosition = aInput.iPosition;
    if (!SameSource(aEnvironment)) {
        Load(aEnvironment);
        return 0;
    }
    if (!iCategories) {
        Reset();
        return 0;
    }
    if (iState == EReload) {
        Load(aEnvironment);
        return 0;
    }
    iCameras.SetPosition(aInput.iPosition);
    // CheckRecord compares the route's generation with the one of the previous call to notice a
    // new route. The new value is therefore stored only on leaving, after the records have been
    // checked.
    const int32_t generation = aInput.iRoute ? aInput.iRoute->GetGeneration() : -1;
    const int64_t start = TickCountMs();
    int32_t done = 0;
    const int32_t count = iRecords.Count();
    while (done < count) {
        const int32_t r = CheckRecord(aEnvironment, aInput, moved);
        if (r == 1) {  // a search runs on, or the machine stopped for now
            iRouteGeneration = generation;
            return 1;
        }
        if (r == 2) break;
        ++done;
        // A pass that uses up its time returns 1 with records left over. iCurrent remembers where
        // to continue, so every record gets its turn.
        if (TickCountMs() - start >= KSliceMs && done < count) {
            iRouteGeneration = generation;
            return 1;
        }
    }
    iRouteGeneration = generation;
    return 0;
}

// A search for the record from the centre set up before: 1 while it runs,
// 0 when it finished, with the result count.
int32_t CPoiWarner::RunSearch(const TPoiWarnInput&, TPoiWarnRec&, int32_t& aResults) {
    aResults = 0;
    if (!iCategories) return 0;
    if (iSource.Search(KSearchStep)) {
        iSearching = 1;
        return 1;
    }
    iSearching = 0;
    aResults = std::min(iSource.ResultCount(), KMaxResults);
    return 0;
}

// 0 the record is done (the next one follows), 1 work waits for the next
// call, 2 the pass stops here.
int32_t CPoiWarner::CheckRecord(MPoiWarnerEnvironment* aEnvironment, const TPoiWarnInput& aInput, int32_t aMoved) {
    if (iCurrent >= iRecords.Count()) iCurrent = 0;
    TPoiWarnRec& rec = iRecords[iCurrent];
    const TPoint& pos = aInput.iPosition;
    const int32_t speed = aInput.iSpeed;
    const bool routeUnchanged = aInput.iRoute && aInput.iRoute->GetGeneration() == iRouteGeneration;

    // The states that carry a record over several calls.
    if (iState == ERouteFollowUp || iState == EAroundFollowUp) {
        // iCurrent has not moved since the follow-up began, so rec is still the record it belongs
        // to.
        if (FollowUp(aInput, rec)) return 1;
        NextRecord();
        return 0;
    }

    if (!iSearching) {
        // The pass stops without moving on, so the same record is checked first when warnings are
        // allowed again.
        if (iCategories->WarningsSuspended()) return 2;
        // While one road-bound record holds a result, the others without a point do not search.
        if (rec.iRoadBound && rec.iResultIndex < 0 && rec.iStatus < 0) {
            for (int32_t k = 0; k < iRoadBoundIndexes.Count(); ++k) {
                const TPoiWarnRec& other = iRecords[iRoadBoundIndexes[k]];
                if (&other != &rec && other.iResultIndex >= 0) {
                    NextRecord();
                    return 0;
                }
            }
        }
        // After a jump the distances along the old road mean nothing, so every road-bound record
        // drops its point. Restart also leaves a request that lets a search run even where keep is
        // set.
        if (rec.iRoadBound && iCameras.HasJumped()) {
            iCameras.Restart();
            for (int32_t k = 0; k < iRoadBoundIndexes.Count(); ++k) ResetRecord(iRecords[iRoadBoundIndexes[k]], EGroupPoi);
        }
    }
    TPoiWarning* category = CategoryOf(rec);
    if (!category) {
        iState = EReload;
        return 2;
    }
    const bool routeMode = category->iRouteMode != 0;
    bool keep = false;
    if (!iSearching) {
        // From here on keep means that this record needs no search now. Set this early, it also
        // leaves a held point as it is, without checking it.
        if (rec.iRoadBound && aInput.iSlowTravel) keep = true;
        if (SchoolRuleHolds(aEnvironment, rec, aInput.iLine)) keep = true;
        const bool hasPoi = rec.iResultIndex >= 0 || rec.iStatus >= 0 || (rec.iOnRoute && rec.iStatus > 0);
        if (!keep && hasPoi) {
            const TPoint poi(rec.iPoi.iX, rec.iPoi.iY);
            if (rec.iRoadBound) {
                // The point was chosen with a route and there is none now, or the other way round,
                // so it no longer fits. Without a line the vehicle cannot be placed on a road, and
                // no search is started either.
                if ((rec.iOnRoute != 0) != (aInput.iRoute != nullptr) || !aInput.iLine) {
                    ResetRecord(rec, EGroupPoi);
                    if (!aInput.iLine) keep = true;
                } else {
                    const int32_t noBranch = iRoadAhead.Reposition(*aInput.iLine, pos, aInput.iRoute);
                    if (rec.iStatus >= 0 && iRoadAhead.Position() < rec.iStatus) {
                        // Not yet due: nothing to announce, and no search either.
                        rec.iResultIndex = -1;
                        keep = true;
                    } else {
                        // The vehicle has reached the position where the warning is due. The
                        // result index was set to -1 while waiting and must be at least 0 again,
                        // because GetWarning hides records without one.
                        if (rec.iStatus >= 0) {
                            rec.iStatus = -1;
                            rec.iResultIndex = std::max(rec.iResultIndex, 0);
                        }
                        int32_t along = iRoadAhead.DistanceAlong(poi, 20, routeMode && routeUnchanged ? 1 : 0);
                        const int32_t R = along < 0 ? -1 : along - iRoadAhead.Position();
                        const int32_t W = iCameras.WarningDistance(speed);
                        if (R >= 0 && (R <= W || rec.iWarned)) {
                            keep = true;
                            // The distance follows the vehicle downwards and tolerates changes
                            // below 3 m. A larger increase is ignored, so the announced distance
                            // does not jump back up.
                            if (R < rec.iDistance || std::abs(R - rec.iDistance) < 3 || rec.iDistance < 0)
                                rec.iDistance = R;
                        } else if (R > W && noBranch) {
                            keep = true;
                        } else {
                            // The camera is passed or no longer on the road ahead. Dropping it
                            // with keep unset allows a new search in this same call.
                            ResetRecord(rec, EGroupPoi);
                        }
                    }
                }
            } else if (rec.iOnRoute) {
                // The remaining metres stored with the point belong to the route it was found on
                // and are worthless on a new one.
                if (!routeUnchanged || aInput.iRemaining < 0) {
                    ResetRecord(rec, EGroupPoi);
                } else if (rec.iStatus == 2) {
                    keep = true;
                } else {
                    // Both values count down to the destination, so their difference is the way to
                    // the point: 5,000 m left at the vehicle and 4,200 m at the point make 800 m.
                    const int32_t d = std::max(0, aInput.iRemaining - rec.iRemainingAtPoi);
                    const int32_t reach = WarningDistance(speed, rec, 1, 1);
                    if (rec.iStatus == 1) {
                        // A waiting point that comes within reach is dropped, not announced from
                        // here. The search that can follow finds it again and stores it with a
                        // valid result index.
                        if (d <= reach) {
                            rec.iStatus = -1;
                            ResetRecord(rec, EGroupPoi);
                        } else {
                            rec.iDistance = d;
                            rec.iResultIndex = -1;
                            keep = true;
                        }
                    } else if (aInput.iRemaining - rec.iRemainingAtPoi >= 0 && d <= reach &&
                               (d < rec.iDistance || std::abs(d - rec.iDistance) < 3)) {
                        rec.iDistance = d;
                        keep = true;
                    } else {
                        ResetRecord(rec, EGroupPoi);
                    }
                }
            } else {
                int32_t angle = -1;
                if (!InCone(aInput.iHalfAngle, rec.iAngle, aInput.iHeading, pos, poi, angle)) {
                    ResetRecord(rec, EGroupPoi);
                } else {
                    const int32_t d = MapDistance(pos, poi);
                    bool exhausted = false;
                    // The budget is the way the vehicle may go before another point could be the
                    // nearer one. Moving away costs extra: with 300 left, 100 m driven and a
                    // distance grown by 20, 180 remain. At 0 or below the choice is made again.
                    if (aMoved > 0 && rec.iBudget >= 0) {
                        rec.iBudget -= aMoved + std::max(0, d - rec.iDistance);
                        exhausted = rec.iBudget <= 0;
                    }
                    if (exhausted) {
                        ResetRecord(rec, EGroupPoi);
                    } else if (d < rec.iDistance || std::abs(d - rec.iDistance) < 3) {
                        rec.iDistance = d;
                        rec.iAngle = angle;
                        keep = true;
                    }
                }
            }
        }
        // Silence: after empty searches the record waits until the vehicle
        // leaves the circle it searched.
        if (!keep && rec.iSilenceRadius > 0) {
            // The silence radius was chosen so that a search from inside the circle could bring
            // nothing new. Outside it the count of empty searches starts over as well.
            if (MapDistance(pos, rec.iSearchCentre) <= rec.iSilenceRadius) {
                keep = true;
            } else {
                rec.iSilenceRadius = 0;
                rec.iEmptySearches = 0;
            }
        }
        if (!keep && rec.iEmptySearches > 0) {
            const int32_t base = SearchRadius(speed, rec);
            const int32_t radius = base + (KEmptyPhaseRadius - base) * std::min(rec.iEmptySearches, 5) / 5;
            for (int32_t k = 0; k < iCurrent; ++k) {
                const TPoiWarnRec& earlier = iRecords[k];
                // An earlier record's empty-phase circle contains this one when the offset of the
                // centres plus this radius fits into it. With 10,800 m here, 5,000 m offset and
                // 20,600 m there, 15,800 fits and this record waits.
                if (earlier.iEmptySearches > 0 && radius <= earlier.iSearchRadius &&
                    MapDistance(pos, earlier.iSearchCentre) + radius <= earlier.iSearchRadius) {
                    keep = true;
                    break;
                }
            }
        }
        if (keep && !(rec.iRoadBound && iCameras.TakesRequest())) {
            NextRecord();
            return 0;
        }
        // A new search.
        int32_t radius = SearchRadius(speed, rec);
        // Each empty search widens the next by a fifth of the way to 50,000 m. From 1,000 m the
        // first step gives 10,800 m, and after five the full radius is used.
        if (rec.iEmptySearches > 0)
            radius += (KEmptyPhaseRadius - radius) * std::min(rec.iEmptySearches, 5) / 5;
        TPoint centre = pos;
        if (routeMode && aInput.iRoute && aInput.iRemaining >= 0) {
            // The window is measured in remaining route metres, which fall while driving: it holds
            // from 50 m above its start down to just above its end. Inside it the search uses the
            // centre further along the route, outside it goes back to the vehicle.
            if (rec.iWindowStart >= 0 && aInput.iRemaining <= rec.iWindowStart + 50 && aInput.iRemaining > rec.iWindowEnd)
                centre = rec.iWindowCentre;
            else
                ResetRecord(rec, EGroupWindow);
        }
        if (rec.iRoadBound && iCameras.IsInCameraZone(pos)) {
            NextRecord();
            return 0;
        }
        iCameras.ClearRequest();
        iSource.SetRadius(radius, 0);
        iSource.SetCategory(rec.iCategoryIndex);
        iSource.SetContext(routeMode ? aInput.iRoute : nullptr);
        if (!iSource.IsBusy()) {
            rec.iSearchCentre = centre;
            rec.iSearchRadius = radius;
            // After empty searches one result is enough to learn that something is there again.
            // The full number is fetched by the search that follows.
            iSource.SetLimit(rec.iEmptySearches > 0 ? 1 : KMaxResults);
            iSource.SetCentre(centre.x, centre.y);
        }
        iScratch = rec;
    }
    int32_t results = 0;
    if (RunSearch(aInput, rec, results)) return 1;
    // Only a search around the vehicle itself says anything about empty surroundings; one centred
    // on the route window is not counted.
    const bool atPosition = rec.iSearchCentre == pos;
    if (atPosition) {
        TPoiWarnRec probe = rec;
        probe.iRoadBound = rec.iRoadBound;
        const int32_t fastRadius = SearchRadius(200, probe);
        if (results == 0) {
            rec.iEmptySearches = std::min(rec.iEmptySearches + 1, 5);
            // The radius for 200 km/h is taken off so that even a fast vehicle does not leave the
            // searched area unnoticed. For a 2,500 m category without route mode it is 361 m,
            // which leaves 49,639 of 50,000 m.
            if (rec.iEmptySearches >= 5) rec.iSilenceRadius = std::max(0, rec.iSearchRadius - fastRadius);
        } else {
            TPoiSearchResult first;
            iSource.GetResult(0, first);
            const int32_t nearest = MapDistance(pos, TPoint(first.iX, first.iY));
            if (nearest > fastRadius) {
                rec.iSilenceRadius = nearest - fastRadius;
            } else if (rec.iEmptySearches > 0) {
                // Found again after empty searches: searched once more with
                // the full number of results on the next pass.
                rec.iEmptySearches = 0;
                rec.iSilenceRadius = 0;
                NextRecord();
                return 0;
            }
        }
    }
    if (results > 0) {
        iScratch = rec;
        const TPoiWarnRec kept = rec;
        ResetRecord(rec, EGroupPoi);
        // The warning state stays with the record: the choice below tells
        // whether the same point is chosen again.
        rec.iWarned = kept.iWarned;
        rec.iSecondWarned = kept.iSecondWarned;
        rec.iCameraRecorded = kept.iCameraRecorded;
        rec.iWarnedTime = kept.iWarnedTime;
        // The reset cleared the identifier, and without it IsSamePoint could not recognise the
        // point this record held before.
        rec.iPoi.iId = kept.iPoi.iId;
        if (rec.iRoadBound) {
            RoadBoundChoose(aInput, rec);
        } else if (routeMode && aInput.iRoute) {
            RouteCollect(aInput, rec);
            // Returning without NextRecord keeps this record current for the follow-up search.
            if (iState == ERouteFollowUp) return 1;
        } else {
            AroundChoose(aInput, rec);
            if (iState == EAroundFollowUp) return 1;
        }
    } else {
        const int64_t now = TickCountMs();
        const int32_t id = rec.iPoi.iId;
        // A point warned less than ten seconds ago may be missing from one search and come back in
        // the next. Its identifier and warning state are kept for that time so that it is not
        // announced again.
        const bool recent = rec.iWarned && now - rec.iWarnedTime < KSameWarningMs;
        ResetRecord(rec, EGroupPoi);
        if (recent) rec.iPoi.iId = id;
        else ResetRecord(rec, EGroupWarning);
    }
    NextRecord();
    return 0;
}

// The candidate is the point the record holds, or the point warned last and
// that less than 10 s ago: its warning stands (it is not announced twice).
bool CPoiWarner::IsSamePoint(const TPoiWarnRec& aRecord, int32_t aId) const {
    if (aId < 0) return false;
    if (aId == aRecord.iPoi.iId) return true;
    return aId == iLastWarnedId && TickCountMs() - iLastWarnedTime < KSameWarningMs;
}

// Rebuilds the road ahead and takes the nearest camera on it. The polyline stays in iRoadAhead,
// and later passes measure the held point against it.
void CPoiWarner::RoadBoundChoose(const TPoiWarnInput& aInput, TPoiWarnRec& aRecord) {
    const int32_t speed = aInput.iSpeed;
    if (!aInput.iLine || !iMap) {
        ResetRecord(aRecord, EGroupPoi | EGroupWarning);
        return;
    }
    iRoadAhead.Build(*aInput.iLine, aInput.iPosition, aInput.iRoute, aInput.iElement, iCameras.Horizon(speed));
    TPoiWarning* category = CategoryOf(aRecord);
    const bool routeMode = category && category->iRouteMode;
    const bool routeUnchanged = aInput.iRoute && aInput.iRoute->GetGeneration() == iRouteGeneration;
    TPoiWarnRec probe = aRecord;
    const int32_t n = iCameras.Collect(iRoadAhead, iSource, routeMode && routeUnchanged ? 1 : 0, SearchRadius(200, probe));
    if (n == 0) {
        ResetRecord(aRecord, EGroupPoi | EGroupWarning);
        return;
    }
    const CCamerasPOIWarner::TCandidate& c = iCameras.Candidate(0);
    const int32_t W = iCameras.WarningDistance(speed);
    const bool same = IsSamePoint(aRecord, c.iPoi.iId);
    const bool sameWarned = same && aRecord.iWarned;
    if (!same) ResetRecord(aRecord, EGroupWarning);
    // Still too far off: the point is stored with the road position where its warning falls due.
    // With the vehicle at 100, the camera 900 m ahead and a warning distance of 333 m, that is
    // 667. A point already warned skips the waiting.
    if (W < c.iAlong && !sameWarned) {
        aRecord.iPoi = c.iPoi;
        aRecord.iResultIndex = c.iResult;
        aRecord.iOnRoute = aInput.iRoute ? 1 : 0;
        aRecord.iDistance = c.iAlong;
        aRecord.iStatus = iRoadAhead.Position() + (c.iAlong - W);
        return;
    }
    // One camera can belong to several categories. If another record has already warned of it,
    // this one stays without a result.
    for (int32_t k = 0; k < iRoadBoundIndexes.Count(); ++k) {
        const TPoiWarnRec& other = iRecords[iRoadBoundIndexes[k]];
        if (&other != &aRecord && other.iWarned && other.iPoi.iId == c.iPoi.iId) return;
    }
    aRecord.iPoi = c.iPoi;
    aRecord.iResultIndex = c.iResult;
    aRecord.iOnRoute = aInput.iRoute ? 1 : 0;
    aRecord.iDistance = c.iAlong;
    aRecord.iStatus = -1;
}

// Projects the results onto the shape of the route ahead and stores the nearest one that lies
// beyond the vehicle. Straight-line distance would also pick points on roads the route does not
// use.
void CPoiWarner::RouteCollect(const TPoiWarnInput& aInput, TPoiWarnRec& aRecord) {
    CRouteBase& route = *aInput.iRoute;
    const int32_t speed = aInput.iSpeed;
    const int32_t reach = WarningDistance(speed, aRecord, 1, 1);
    iRouteCandidateCount = 0;
    const int32_t nodes = route.NodeCount();
    const int32_t element = std::clamp(aInput.iElement, 0, std::max(nodes - 2, 0));
    if (nodes < 2 || !iMap) return;
    // The route's shape from the vehicle's line up to reach (and a little
    // more) ahead, each point with the route metres at it.
    std::vector<TPoint> shape;
    std::vector<int32_t> at;
    const int32_t limit = route.Node(element).iLength + reach + 1000;
    TPoint shapeBuffer[512];
    for (int32_t k = element; k + 1 < nodes && route.Node(k).iLength <= limit; ++k) {
        TNodeRec a, b;
        if (!route.ReadNodeRecord(a, k) || !route.ReadNodeRecord(b, k + 1)) break;
        const int32_t count = iMap->MatchLineShape(a, b, shapeBuffer, 512);
        if (count < 2) break;
        int32_t along = route.Node(k).iLength;
        for (int32_t p = 0; p < count; ++p) {
            if (p > 0) along += MapDistance(shapeBuffer[p - 1], shapeBuffer[p]);
            // Consecutive lines share a node, so the first shape point of each later line is
            // already in the list.
            if (p == 0 && !shape.empty()) continue;
            shape.push_back(shapeBuffer[p]);
            // The summed distances can exceed the length the route gives for the line. Capping
            // them keeps the metres from running past the next node.
            at.push_back(std::min(along, route.Node(k + 1).iLength));
        }
        if (int32_t(shape.size()) > KRouteShapeCapacity) break;
    }
    if (shape.size() < 2) return;
    // Returns how far a point lies off the shape, with the route metres at its projection and the
    // node of that line, or -1 when no segment is found.
    const auto project = [&](const TPoint& aPoint, int32_t& aAlong, int32_t& aNode) {
        int32_t segment = -1;
        const int32_t d = DistanceToPolyline(shape.data(), int32_t(shape.size()), aPoint, &segment);
        if (segment < 0) return -1;
        TPoint projection;
        PointToSegment(projection, &shape[size_t(segment)], aPoint);
        aAlong = at[size_t(segment)] + MapDistance(shape[size_t(segment)], projection);
        aNode = element;
        while (aNode + 1 < nodes && route.Node(aNode + 1).iLength <= aAlong) ++aNode;
        return d;
    };
    int32_t vehicleAlong = 0, vehicleNode = element;
    project(aInput.iPosition, vehicleAlong, vehicleNode);
    const int32_t results = std::min(iSource.ResultCount(), KMaxResults);
    const int32_t total = route.GetTotalLength();
    for (int32_t i = 0; i < results; ++i) {
        TPoiSearchResult poi;
        if (!iSource.GetResult(i, poi)) continue;
        const TPoint p(poi.iX, poi.iY);
        if (MapDistance(aInput.iPosition, p) > reach + 1000) continue;
        int32_t along = 0, node = element;
        const int32_t off = project(p, along, node);
        // Points more than 500 m beside the route, and those level with or behind the vehicle, are
        // left out.
        if (off < 0 || off > 500 || along <= vehicleAlong) continue;
        TRouteCandidate c;
        c.iResult = i;
        // The way off the route counts too: a point 600 m further along and 80 m beside it is 680
        // m away.
        c.iAlong = along - vehicleAlong + off;
        c.iRemaining = std::max(0, total - along);
        c.iNode = node;
        int32_t k = iRouteCandidateCount++;
        while (k > 0 && iRouteCandidates[k - 1].iAlong > c.iAlong) {
            iRouteCandidates[k] = iRouteCandidates[k - 1];
            --k;
        }
        iRouteCandidates[k] = c;
    }
    if (iRouteCandidateCount == 0) {
        // A full list without a usable point may hide others further on, because the limit cut it
        // short. The window moves the next search along the route.
        if (results >= KMaxResults) UpdateRouteWindow(aRecord, aInput.iRemaining, aInput.iPosition, route);
        return;
    }
    // Choosing: the nearest along the route becomes the record's point.
    const TRouteCandidate& nearest = iRouteCandidates[0];
    TPoiSearchResult poi;
    iSource.GetResult(nearest.iResult, poi);
    if (poi.iId != iLastWarnedId) iSamePoi = 0;
    // A different point starts with a clean warning state, while the same one keeps its marks and
    // is not announced anew.
    if (!IsSamePoint(aRecord, poi.iId)) ResetRecord(aRecord, EGroupWarning);
    aRecord.iPoi = poi;
    aRecord.iResultIndex = nearest.iResult;
    aRecord.iDistance = nearest.iAlong;
    aRecord.iOnRoute = 1;
    aRecord.iRouteNode = nearest.iNode;
    aRecord.iRemainingAtPoi = nearest.iRemaining;
    aRecord.iStatus = nearest.iAlong > WarningDistance(speed, aRecord, 1, 1) ? 1 : -1;
    if (iRouteCandidateCount > 1) {
        aRecord.iNextDistance = iRouteCandidates[1].iAlong;
        aRecord.iRemainingAtNext = iRouteCandidates[1].iRemaining;
    } else if (FollowUpAllowed(aRecord)) {
        aRecord.iStatus = 2;
        // Only one point is known, so the next one is looked for in a much larger circle. Two
        // results are asked for because the held point can be one of them. Status 2 keeps the
        // record from being announced meanwhile.
        iSource.SetRadius(KFollowUpRadius, 0);
        iSource.SetLimit(2);
        iSource.SetContext(aInput.iRoute);
        iSource.SetCentre(aInput.iPosition.x, aInput.iPosition.y);
        iState = ERouteFollowUp;
        iSearching = 0;
    }
}

// Picks the nearest point within reach and inside the heading cone, for records that follow no
// route. Without one the record loses its point and keeps its warning state.
void CPoiWarner::AroundChoose(const TPoiWarnInput& aInput, TPoiWarnRec& aRecord) {
    const int32_t speed = aInput.iSpeed;
    const int32_t reach = WarningDistance(speed, aRecord, 1, 1);
    const int32_t results = std::min(iSource.ResultCount(), KMaxResults);
    int32_t nearest = -1, nearestDistance = 0, nearestAngle = -1;
    int32_t second = -1;
    int32_t distances[KMaxResults];
    bool inCone[KMaxResults];
    for (int32_t i = 0; i < results; ++i) {
        TPoiSearchResult poi;
        distances[i] = -1;
        inCone[i] = false;
        if (!iSource.GetResult(i, poi)) continue;
        const TPoint p(poi.iX, poi.iY);
        int32_t angle = -1;
        const bool cone = InCone(aInput.iHalfAngle, -1, aInput.iHeading, aInput.iPosition, p, angle);
        const int32_t d = MapDistance(aInput.iPosition, p);
        distances[i] = d;
        inCone[i] = cone;
        if (!cone) continue;
        if (d < reach && (nearest < 0 || d < nearestDistance)) {
            nearest = i;
            nearestDistance = d;
            nearestAngle = angle;
        }
    }
    if (nearest < 0) {
        ResetRecord(aRecord, EGroupPoi);
        return;
    }
    int32_t budget = reach;
    for (int32_t i = 0; i < results; ++i) {
        if (i == nearest || distances[i] < 0 || !inCone[i]) continue;
        // The budget is the gap to the next nearest point in the cone, at most the reach. With the
        // chosen point at 400 m and others at 550 and 900 m it is 150 m.
        budget = std::min(budget, std::max(0, distances[i] - nearestDistance));
        // Only points at or beyond the reach count as the next one here.
        if (distances[i] >= reach && (second < 0 || distances[i] < second)) second = distances[i];
    }
    TPoiSearchResult poi;
    iSource.GetResult(nearest, poi);
    const int64_t now = TickCountMs();
    if (!(poi.iId == iLastWarnedId || now - iLastWarnedTime < KSameWarningMs)) iSamePoi = 0;
    if (!IsSamePoint(aRecord, poi.iId)) ResetRecord(aRecord, EGroupWarning);
    aRecord.iPoi = poi;
    aRecord.iResultIndex = nearest;
    aRecord.iDistance = nearestDistance;
    aRecord.iAngle = nearestAngle;
    aRecord.iBudget = std::max(budget, 1);
    aRecord.iNextDistance = second;
    aRecord.iStatus = -1;
    if (second < 0 && FollowUpAllowed(aRecord)) {
        iSource.SetRadius(KFollowUpRadius, 0);
        iSource.SetLimit(KMaxResults);
        iSource.SetContext(nullptr);
        iSource.SetCentre(aInput.iPosition.x, aInput.iPosition.y);
        iState = EAroundFollowUp;
        iSearching = 0;
    }
}

// Looks for the point after the held one and stores its distance, taking the first result that
// fits. Returns 1 while the search still runs; the record stays current until then.
int32_t CPoiWarner::FollowUp(const TPoiWarnInput& aInput, TPoiWarnRec& aRecord) {
    int32_t results = 0;
    if (RunSearch(aInput, aRecord, results)) return 1;
    for (int32_t i = 0; i < results; ++i) {
        TPoiSearchResult poi;
        if (!iSource.GetResult(i, poi) || poi.iId == aRecord.iPoi.iId) continue;
        if (iState == ERouteFollowUp) {
            // The next point must have fewer metres left to the destination than the held one.
            // With 4,000 m at the held point, a result at 2,500 m fits; from a vehicle at 5,000 m
            // it is 2,500 m away.
            if (poi.iRouteDistance < 0 || poi.iRouteDistance >= aRecord.iRemainingAtPoi) continue;
            const int32_t beyond = aRecord.iRemainingAtPoi - poi.iRouteDistance;
            const int32_t d = std::max(0, aInput.iRemaining - poi.iRouteDistance);
            if (aRecord.iNextDistance < 0 || d < aRecord.iNextDistance) {
                aRecord.iNextDistance = d;
                aRecord.iRemainingAtNext = poi.iRouteDistance;
                (void)beyond;
                break;
            }
        } else {
            int32_t angle = -1;
            const TPoint p(poi.iX, poi.iY);
            const int32_t d = MapDistance(aInput.iPosition, p);
            // A result no farther away than the held point, or outside the cone, cannot be the
            // next one.
            if (d <= aRecord.iDistance || !InCone(aInput.iHalfAngle, -1, aInput.iHeading, aInput.iPosition, p, angle))
                continue;
            if (aRecord.iNextDistance < 0 || d < aRecord.iNextDistance) {
                aRecord.iNextDistance = d;
                break;
            }
        }
    }
    if (iState == ERouteFollowUp && aInput.iRemaining >= 0) {
        // The vehicle may have moved on during the search, so the distance is taken anew. This
        // also ends status 2, and the point is either due or waits as too far off.
        aRecord.iDistance = std::max(0, aInput.iRemaining - aRecord.iRemainingAtPoi);
        aRecord.iStatus = aRecord.iDistance > WarningDistance(aInput.iSpeed, aRecord, 1, 1) ? 1 : -1;
    }
    return 0;
}

// Moves the centre of the next search along the route when the last one was full of points that
// did not fit. Positions are remaining route metres, so further ahead means a smaller number.
void CPoiWarner::UpdateRouteWindow(TPoiWarnRec& aRecord, int32_t aRemaining, const TPoint& aPosition,
                                   CRouteBase& aRoute) {
    TPoint centre = aPosition;
    int32_t end = aRemaining;
    // While the vehicle is still inside the window, the step starts from its present centre and
    // end. Otherwise it starts at the vehicle.
    if (!(aRecord.iWindowStart < 0 || aRemaining > aRecord.iWindowStart + 50 || aRemaining <= aRecord.iWindowEnd)) {
        centre = aRecord.iWindowCentre;
        end = aRecord.iWindowEnd;
    }
    int32_t farthest = 0;
    const int32_t results = std::min(iSource.ResultCount(), KMaxResults);
    for (int32_t i = 0; i < results; ++i) {
        TPoiSearchResult poi;
        if (iSource.GetResult(i, poi)) farthest = std::max(farthest, MapDistance(centre, TPoint(poi.iX, poi.iY)));
    }
    const TPoiWarning* category = CategoryOf(aRecord);
    const int32_t tenth = category ? WarningReach(*category) / 10 : 0;
    // The end moves on by the distance of the farthest result, but no more than a tenth of the
    // reach ahead of the vehicle. With 20,000 m left, a farthest result at 3,000 m and a tenth of
    // 250 m it becomes 19,750.
    end = std::max({end - farthest, 0, aRemaining - tenth});
    TPoint next;
    // If the route has no such point, the record keeps its old window unchanged.
    if (aRoute.PointBeforeEnd(next, end) != KErrNone) return;
    aRecord.iWindowEnd = end;
    aRecord.iWindowCentre = next;
    aRecord.iWindowStart = aRecord.iWindowStart < 0 ? aRemaining : std::min(aRecord.iWindowStart, aRemaining);
}

// Returns the record only when its point is due, and null while it waits or has none. A changed
// source is loaded on the spot, which also gives null. The pointer leads into iRecords and must
// not be kept across a Load.
TPoiWarnRec* CPoiWarner::GetWarning(MPoiWarnerEnvironment* aEnvironment, int32_t aIndex) {
    if (!SameSource(aEnvironment)) {
        if (aEnvironment) Load(aEnvironment);
        return nullptr;
    }
    if (aIndex < 0 || aIndex >= iRecords.Count()) return nullptr;
    TPoiWarnRec& rec = iRecords[aIndex];
    if (rec.iResultIndex < 0) return nullptr;
    if (rec.iOnRoute && !rec.iRoadBound && rec.iStatus >= 0) return nullptr;
    if (rec.iRoadBound && rec.iStatus >= 0) return nullptr;
    if (!CategoryOf(rec)) {
        iState = EReload;
        return nullptr;
    }
    return &rec;
}

// A record with a negative distance is passed over, and of two equally near the earlier one wins.
TPoiWarnRec* CPoiWarner::NearestWarning(MPoiWarnerEnvironment* aEnvironment, int32_t aRoadBoundOnly) {
    TPoiWarnRec* best = nullptr;
    for (int32_t i = 0; i < iRecords.Count(); ++i) {
        if (aRoadBoundOnly && !iRecords[i].iRoadBound) continue;
        TPoiWarnRec* rec = GetWarning(aEnvironment, i);
        if (rec && rec->iDistance >= 0 && (!best || rec->iDistance < best->iDistance)) best = rec;
    }
    return best;
}

// To be called once the point has been announced; a record without a result is ignored. The
// identifier and time are stored for the warner as well, so another record that finds the same
// point within ten seconds treats it as known.
void CPoiWarner::MarkWarned(TPoiWarnRec& aRecord, int32_t aSecond) {
    if (aRecord.iResultIndex < 0) return;
    aRecord.iWarned = 1;
    aRecord.iWarnedTime = TickCountMs();
    if (aSecond) {
        aRecord.iSecondWarned = 1;
        if (aRecord.iRoadBound) aRecord.iCameraRecorded = 1;
    }
    iLastWarnedId = aRecord.iPoi.iId;
    iLastWarnedTime = aRecord.iWarnedTime;
    iSamePoi = 1;
}

// Affects only road-bound records that have warned, and only when both coordinates match exactly.
// Clearing the silence lets them search again at once.
void CPoiWarner::ForgetPoiAt(const TPoint& aPosition) {
    for (int32_t k = 0; k < iRoadBoundIndexes.Count(); ++k) {
        TPoiWarnRec& rec = iRecords[iRoadBoundIndexes[k]];
        if (rec.iWarned && rec.iPoi.iX == aPosition.x && rec.iPoi.iY == aPosition.y)
            ResetRecord(rec, EGroupPoi | EGroupWarning | EGroupSilence);
    }
}

// The record itself stays and the category is still watched; only its point, warning marks and
// silence are cleared.
void CPoiWarner::ForgetCategory(int32_t aCategoryId) {
    if (!iEnabled) return;
    for (TPoiWarnRec& rec : iRecords)
        if (rec.iCategoryId == aCategoryId) ResetRecord(rec, EGroupPoi | EGroupWarning | EGroupSilence);
}

void CPoiWarner::SetAllEnabled(int32_t aFlag) {
    if (!iEnvironment) return;
    iEnvironment->SetRoadBoundWarnings(aFlag);
    // The records reflect the settings at the time of loading, so a changed switch takes effect
    // only through a new Load.
    Load(iEnvironment);
}

void CPoiWarner::SetCameraDisplay(int32_t aValue) {
    if (!iEnvironment) return;
    iEnvironment->SetRoadBoundDisplay(aValue);
    Load(iEnvironment);
}

// Changes the loaded copies only; the next Load reads the values from the source again. The
// records and their points are kept.
void CPoiWarner::SetRoadBoundValue(int32_t aValue) {
    for (TPoiWarning& w : iWarnings)
        if (w.iRoadBound) w.iRoadBoundValue = aValue;
    iSource.SetSource(iCategories, iEnvironment);
    iSource.SetLimit(KMaxResults);
}
