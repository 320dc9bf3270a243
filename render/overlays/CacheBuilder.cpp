/*
 * Carries the map's cache preparation forward in timed slices: Init or RequestArea sets the step,
 * and RunL works on it with a budget of KSliceMs. RunStep hands the work to the map object; a step
 * that is not done keeps its number, and iResumePosition, iStage or iCurrentRouteNode says where
 * the next run goes on. The first two serve several steps, so they go back to zero before another
 * step uses them. RunL returns whether a further run is wanted.
 */
#include "render/overlays/CacheBuilder.h"

#include <algorithm>

#include "DataCore/Database/views/MapDrawSource.h"
#include "foundation/active/Active.h"
#include "foundation/geometry/FixedMath.h"

namespace {

// Index levels by scale and the shift of their coordinates.
constexpr int32_t KLevelShift[3] = {2, 7, 10};
// The corridor along a route: about 0.09 degree beyond the window.
constexpr int64_t KCorridorX = 36864000;
// KCorridorX is 4096 times this value: divided by a cosine of 4096 it gives 9000 as well, by 2048
// it gives 18000.
constexpr int32_t KCorridorY = 9000;

}  // namespace

CCacheBuildSteps::~CCacheBuildSteps() = default;

void CCacheBuildSteps::Init(MMapCachePreparation* aMap, MCacheBuildHost* aHost, int32_t aHold) {
    iMap = aMap;
    iHost = aHost;
    iHold = aHold;
    iRoute = nullptr;
    iResumePosition = 0;
    iResumeCount = aMap ? aMap->ResumeCount() : 0;
    iStep = aHost && aHost->CorrectionsPending() ? 1 : 2;
    iArmed = 1;
}

void CCacheBuildSteps::RequestArea(const TRect& aArea, int32_t aItemCount, int32_t aIndexScan, int32_t aScale,
                                   const MCacheBuildRoute* aRoute, int32_t aResultCount) {
    iArea = aArea;
    iItemCount = aItemCount;
    iIndexScan = aIndexScan;
    iScale = aScale;
    // The pointer is kept and read again in later runs, so the route must live until the request
    // has finished.
    iRoute = aRoute;
    iResultCount = aResultCount;
    iResumePosition = 0;
    iFirstRouteNode = iCurrentRouteNode = 0;
    // The request takes the place of whatever step was current.
    iStep = 10;
    iArmed = 1;
}

bool CCacheBuildSteps::SliceOver() const { return TickCountMs() >= iSliceEnd; }

// An overrun slice gives 0, not a negative budget.
int32_t CCacheBuildSteps::RemainingMs() const { return int32_t(std::max<int64_t>(iSliceEnd - TickCountMs(), 0)); }

int32_t CCacheBuildSteps::RunL() {
    iSliceEnd = TickCountMs() + KSliceMs;
    if (!iMap) {
        iStep = KStepFinished;
        iArmed = 0;
        return 0;
    }
    if (iHost && iHost->CorrectionsPending()) {
        // While corrections remain, no step runs and the steps stay armed; once they are applied,
        // the current step gets what is left of the slice.
        if (iHost->ApplyCorrections(KSliceMs)) {
            iArmed = 1;
            return 1;
        }
    }
    if (iStep == 1) iStep = 2;
    // The hold stops the index builds and area requests but not the read-ahead of steps 2 to 5.
    // Staying armed lets the work go on by itself once the hold is lifted.
    if (iHold && iStep >= 6 && iStep <= 17) {
        iArmed = 1;
        return 1;
    }
    RunStep();
    iArmed = iStep != KStepFinished && iStep != 1 ? 1 : 0;
    return iArmed;
}

void CCacheBuildSteps::RunStep() {
    MMapCachePreparation& map = *iMap;
    for (;;) {
        switch (iStep) {
            case 1:
                return;
            case 2:
            case 3:
            case 4:
            case 5: {
                static constexpr MMapCachePreparation::TPreload KCaches[4] = {
                    MMapCachePreparation::ENameTable, MMapCachePreparation::ENameIndex,
                    MMapCachePreparation::ENodeData, MMapCachePreparation::ELineData};
                // A nonzero result means the cache is not read to its end, so the step stays for
                // the next run.
                if (map.Preload(KCaches[iStep - 2], iResumePosition, iResumeCount, RemainingMs())) return;
                iResumePosition = 0;
                // Tested before the step moves on: step 5 starts with the map's resume count,
                // steps 3 and 4 with 0. Step 2 got its count from Init.
                iResumeCount = iStep == 4 ? map.ResumeCount() : 0;
                ++iStep;
                return;
            }
            case 6:
                // Out of memory leaves the road index out; the area tree follows.
                iStep = map.InitRoadIndex() == 0 ? 7 : 8;
                // Goes round the loop, so the next step starts in this same slice; a return would
                // leave it to the next run.
                continue;
            case 7:
                if (map.BuildRoadIndex(RemainingMs())) return;
                iStep = map.FurtherBuildWanted() ? 8 : KStepFinished;
                return;
            case 8:
                if (!map.HasAreaData() || map.BeginAreaTree(KAreaTreeItems)) {
                    map.MarkAreaDataReady();
                    iStep = KStepFinished;
                } else {
                    iStep = 9;
                }
                return;
            case 9:
                if (map.BuildAreaTree(RemainingMs())) return;
                map.MarkAreaDataReady();
                iStep = KStepFinished;
                return;
            case 10:
                // 2047 items are still warmed; from 2048 on the request goes straight to the index
                // scan.
                if (iItemCount > KMaxRequestItems) {
                    iStep = 12;
                    return;
                }
                iStage = 0;
                iStep = 11;
                if (SliceOver()) return;
                continue;
            case 11:
                if (map.WarmArea(iArea, iStage, RemainingMs())) return;
                iStep = 12;
                return;
            case 12:
                if (iIndexScan && !ScanIndexForArea()) return;
                iResumePosition = 0;
                iStep = 13;
                return;
            case 13:
                // Step 11 has used iStage too, so step 14 needs it back at zero. A route of one
                // node has no line to warm and skips to the report.
                iStage = 0;
                iStep = iRoute && iRoute->NodeCount() > 1 ? 14 : 16;
                return;
            case 14: {
                TRect bounds(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
                // Worked out again in each run; only iStage is carried over.
                for (int32_t i = 0; i < iRoute->NodeCount(); ++i) bounds.Include(iRoute->NodePosition(i));
                if (map.WarmArea(bounds, iStage, RemainingMs())) return;
                iStep = 15;
                return;
            }
            case 15:
                if (!RouteCorridor()) return;
                iStep = 16;
                return;
            case 16:
                // A count of 0 is reported once in a row, other counts every time: 0, 0, 3, 3, 0
                // gives reports of 0, 3, 3, 0. The initial -1 lets a first 0 through.
                if (iResultCount != 0 || iResultCount != iReportedCount) {
                    if (iHost) iHost->AreaPrepared(iArea, iItemCount, iResultCount);
                    iReportedCount = iResultCount;
                }
                iStep = KStepFinished;
                return;
            default:
                iStep = KStepFinished;
                return;
        }
    }
}

bool CCacheBuildSteps::RouteCorridor() {
    const MCacheBuildRoute* route = iRoute;
    const int32_t count = route ? route->NodeCount() : 0;
    if (count <= 1) return true;
    iCurrentRouteNode = std::clamp(iCurrentRouteNode, 1, count - 1);
    iFirstRouteNode = std::max(iFirstRouteNode, iCurrentRouteNode);
    // The window lies around the node this call starts from, so it moves along the route with each
    // resumed call.
    const TPoint first = route->NodePosition(std::min(iFirstRouteNode, count - 1));
    TRect window(first.x, first.y, first.x, first.y);
    const TPoint size = iArea.Size();
    window.Grow(std::max(size.x, 0), std::max(size.y, 0));
    // At least 1, as it is the divisor in the next line.
    const int32_t cosine = std::max(CosLatitude(window.Center().y), 1);
    window.Grow(int32_t(KCorridorX / cosine), KCorridorY);
    for (int32_t i = iCurrentRouteNode; i < count; ++i) {
        if (i < iFirstRouteNode) continue;
        TRect box(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
        box.Include(route->NodePosition(i - 1));
        box.Include(route->NodePosition(i));
        // A line due north or due east gives a box without width or height; this gives it some
        // extent.
        box.Grow(1, 1);
        if (box.Intersects(window)) iMap->WarmLineShape(route->NodeId(i - 1), route->NodeId(i));
        iCurrentRouteNode = i + 1;
        if (i + 1 < count && SliceOver()) return false;
    }
    return true;
}

TRect CCacheBuildSteps::AreaIndexEntryRect(const TAreaIndexEntry& aEntry, int32_t aLevel) {
    const int64_t scale = int64_t(1) << KLevelShift[std::clamp(aLevel, 0, 2)];
    // Both axes follow (value - 3600000) * 10 * scale, where scale is 4, 128 or 1024. At level 0 a
    // stored 3600100 becomes 4000. At level 2 the products can pass 32 bits, hence the 64-bit sums
    // and the clamp.
    const int64_t x = (int64_t(aEntry.iX & 0xFFFFFF) - 3600000) * scale * 10;
    const int64_t y = (int64_t(aEntry.iY & 0xFFFFFF) * 5 - 18000000) * 2 * scale;
    const int64_t w = int64_t(aEntry.iWidth) * scale * 10, h = int64_t(aEntry.iHeight) * scale * 10;
    auto clamp = [](int64_t aValue) { return int32_t(std::clamp<int64_t>(aValue, INT32_MIN, INT32_MAX)); };
    return TRect(clamp(x), clamp(y), clamp(x + w), clamp(y + h));
}

bool CCacheBuildSteps::ScanIndexForArea() {
    const int32_t level = iScale < 512 ? 0 : iScale < 3072 ? 1 : 2;
    const bool areas = iMap->HasAreaData() != 0;
    // Kinds 1 and 2 count only with area data present and at scales up to 72 or above 16383;
    // otherwise kind 0 alone is loaded.
    const int32_t highestKind = areas && (iScale <= 72 || iScale > 16383) ? 2 : 0;
    for (TAreaIndexEntry entry; iMap->AreaIndexEntry(level, iResumePosition, entry);) {
        // The low 12 bits hold the count, the bits above them the kind: 0x2005 is kind 2 with 5
        // items. Entries with a count of 0 are passed over.
        const int32_t kind = entry.iKindAndCount >> 12;
        if (kind <= highestKind && (entry.iKindAndCount & 0xFFF) > 0 &&
            AreaIndexEntryRect(entry, level).Intersects(iArea))
            iMap->LoadAreaItems(level, iResumePosition);
        // Moved on before the time check, so a resumed scan starts at the next entry. If the slice
        // ends on the last entry, the next run finds no more and returns true.
        ++iResumePosition;
        if (SliceOver()) return false;
    }
    return true;
}
