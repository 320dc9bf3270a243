// The steps of the cache builder: after a map opens, the map's file caches
// are read ahead and its indexes built, one step at a time, never working
// longer than 50 ms in one run, so that the first drawing passes and
// searches do not stall. The environment's active object runs one slice per
// scheduler pass and asks for the next pass while the steps are armed;
// screens that show map-loading progress read the step number.
//
// Steps: 1 waiting for the map corrections; 2 to 5 the name table, its
// block index and two more file caches read ahead; 6 and 7 the road index;
// 8 and 9 the area tree, after which the area data is marked ready; 18
// finished. Steps 10 to 16 warm an area (and a route through it) that a
// request names.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"

class MMapCachePreparation;
struct TAreaIndexEntry;

// What the steps need of the environment.
class MCacheBuildHost {
public:
    virtual ~MCacheBuildHost() = default;
    // Map corrections still to be applied to the open map.
    virtual int32_t CorrectionsPending() = 0;
    // Works on them for at most aBudgetMs: 1 while still busy.
    virtual int32_t ApplyCorrections(int32_t aBudgetMs) = 0;
    // An area request is done: the area and its item and result counts.
    virtual void AreaPrepared(const TRect& aArea, int32_t aItemCount, int32_t aResultCount) = 0;
};

// The route of an area request: its nodes in order (map node numbers and
// world positions).
class MCacheBuildRoute {
public:
    virtual ~MCacheBuildRoute() = default;
    virtual int32_t NodeCount() const = 0;
    virtual int32_t NodeId(int32_t aIndex) const = 0;
    virtual TPoint NodePosition(int32_t aIndex) const = 0;
};

class CCacheBuildSteps : public CBase {
public:
    static constexpr int32_t KSliceMs = 50;
    static constexpr int32_t KStepFinished = 18;
    static constexpr int32_t KAreaTreeItems = 2048;
    static constexpr int32_t KMaxRequestItems = 2047;

    CCacheBuildSteps() = default;
    ~CCacheBuildSteps() override;

    // Step 1 when the host has map corrections to apply, else 2; armed.
    void Init(MMapCachePreparation* aMap, MCacheBuildHost* aHost, int32_t aHold);
    // One run: at most 50 ms of the current step. Returns whether the steps
    // are armed for another run.
    int32_t RunL();
    // An area to warm (the steps then run 10 to 16): the area, the items
    // (their count decides whether they are read one by one), whether the
    // map's area index is to be scanned at aScale, the route or none and the
    // result count to report.
    void RequestArea(const TRect& aArea, int32_t aItemCount, int32_t aIndexScan, int32_t aScale,
                     const MCacheBuildRoute* aRoute, int32_t aResultCount);
    // The area index entries of the request's scale that meet its area:
    // their items loaded, from the resume position on. True when every
    // entry has been visited (false when the slice ended first).
    bool ScanIndexForArea();
    // An entry's world rectangle at index level aLevel (0, 1 or 2).
    static TRect AreaIndexEntryRect(const TAreaIndexEntry& aEntry, int32_t aLevel);

    int32_t Step() const { return iStep; }
    int32_t IsArmed() const { return iArmed; }
    void SetHold(int32_t aHold) { iHold = aHold; }

private:
    bool SliceOver() const;
    int32_t RemainingMs() const;
    void RunStep();
    bool RouteCorridor();

    MMapCachePreparation* iMap = nullptr;
    MCacheBuildHost* iHost = nullptr;
    int32_t iStep = 0;
    int32_t iArmed = 0;
    int32_t iHold = 0;
    int64_t iSliceEnd = 0;
    int32_t iResumePosition = 0;
    int32_t iResumeCount = 0;
    // the area request
    TRect iArea;
    int32_t iItemCount = 0;
    int32_t iIndexScan = 0;
    int32_t iScale = 0;
    int32_t iIndexLevel = 0;
    int32_t iStage = 0;
    int32_t iFirstRouteNode = 0;
    int32_t iCurrentRouteNode = 0;
    int32_t iResultCount = 0;
    int32_t iReportedCount = -1;
    const MCacheBuildRoute* iRoute = nullptr;
};
