/*
 * Runs the cache warming as a chain of scheduler passes and reads the point-of-interest categories
 * around an area or a position. Start sets the first step and arms the object; RunL hands itself
 * to the installed steps and re-arms until they return the finished step. The scan works apart
 * from that chain, with one visitor whose rectangle is set anew for each category.
 */
#include "app/environment/CacheBuilder.h"

#include "app/GameEnvironment.h"
#include "foundation/geometry/FixedMath.h"

namespace {
MCacheBuildSteps* gSteps = nullptr;
}

void SetCacheBuildSteps(MCacheBuildSteps* aSteps) { gSteps = aSteps; }

CCacheBuilder::~CCacheBuilder() {
    delete iWork;
    iWork = nullptr;
}

void CCacheBuilder::Start(CData* aMap, CGameEnvironment* aEnvironment, int32_t aFlag) {
    iMap = aMap;
    iEnvironment = aEnvironment;
    iFlag = aFlag;
    iResumePointer = nullptr;
    iResumeValue = 0;
    // A restart drops the work object of an earlier run, since the resume position it belonged
    // with is reset too.
    delete iWork;
    iWork = nullptr;
    iStep = (aEnvironment && aEnvironment->IsMapCompatible()) ? 1 : 2;
    After(0);
}

void CCacheBuilder::RunL() {
    if (iStep <= 0 || iStep >= KStepFinished) return;
    // Without the renderer's steps there is no cache to warm: the builder is done.
    iStep = gSteps ? gSteps->RunSlice(*this) : KStepFinished;
    if (iStep < KStepFinished) After(0);
}

int32_t CPoiScanCallBack::SkipArea(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) const {
    const TRect& s = iScanRect;
    return (s.left > aRight || s.right < aLeft || s.top > aBottom || s.bottom < aTop) ? 1 : 0;
}

// With a warning distance of 500, dy is 9 * 1050 / 10 = 945; where CosLatitude gives 2048, dx
// doubles to 1890.
TRect PoiWarningRect(const TRect& aCentre, int32_t aWarningMetres) {
    const int32_t dy = 9 * (aWarningMetres / 10 + 1000) / 10;
    int32_t cosine = CosLatitude(aCentre.Center().y);
    if (cosine <= 0) cosine = 1;  // at the poles a degree of longitude is no width at all
    const int32_t dx = int32_t(int64_t(dy) * 4096 / cosine);
    TRect rect = aCentre;
    rect.Grow(dx, dy);
    return rect;
}

void ScanPoiCategories(MPoiScanCategories& aCategories, const TRect& aArea, int32_t aUseArea, const TRect& aCentre,
                       int32_t aUseRadius) {
    auto* visitor = new CPoiScanCallBack;
    if (!visitor) return;
    const int32_t count = aCategories.Count();
    for (int32_t i = 0; i < count; ++i) {
        const bool byArea = aUseArea && aCategories.IsEnabled(i);
        const bool byRadius = aUseRadius && aCategories.WarningFlag(i) != 0;
        if (!byArea && !byRadius) continue;
        TRect s;
        if (byArea) s = aArea;
        if (byRadius) {
            s = PoiWarningRect(aCentre, aCategories.WarningDistance(i));
            // A category wanted both ways is read once, over the rectangle that encloses both
            // areas.
            if (byArea) {
                if (aArea.left < s.left) s.left = aArea.left;
                if (aArea.top < s.top) s.top = aArea.top;
                if (aArea.right > s.right) s.right = aArea.right;
                if (aArea.bottom > s.bottom) s.bottom = aArea.bottom;
            }
        }
        visitor->iScanRect = s;
        // Zero and negative results both end this category, so a cut record does not stop the
        // categories after it.
        while (aCategories.ReadStep(*visitor, i) > 0) {
        }
    }
    delete visitor;
}
