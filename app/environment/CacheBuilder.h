// The background warming of the caches after a map has opened, one slice
// per scheduler pass, and the point-of-interest scan its last step runs.
// The steps themselves belong to the map renderer, which installs them;
// the environment relies only on the step values: 1 or 2 at the start, 8
// and 9 busy for a suspend, 18 finished.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "foundation/geometry/Geometry.h"

class CData;
class CGameEnvironment;
class CCacheBuilder;

// The renderer's cache-building steps: one slice (at most 50 ms) of the
// builder's current step; returns the step to run next (18 when done).
class MCacheBuildSteps {
public:
    virtual ~MCacheBuildSteps() = default;
    virtual int32_t RunSlice(CCacheBuilder& aBuilder) = 0;
};
void SetCacheBuildSteps(MCacheBuildSteps* aSteps);  // null: nothing to build

class CCacheBuilder : public COSALActive {
public:
    static constexpr int32_t KStepFinished = 18;

    ~CCacheBuilder() override;
    Tptr Name() const override { return Tptr("CCacheBuilder"); }
    void DoCancel() override {}
    void RunL() override;

    // Keeps the map, the environment and the flag, resets the resume
    // position, sets step 1 when the environment finds the map compatible
    // (else 2) and arms the builder for the next pass.
    void Start(CData* aMap, CGameEnvironment* aEnvironment, int32_t aFlag);

    int32_t Step() const { return iStep; }
    void SetStep(int32_t aStep) { iStep = aStep; }
    CData* Map() const { return iMap; }
    CGameEnvironment* Environment() const { return iEnvironment; }
    int32_t Flag() const { return iFlag; }
    TRect iRects[4];  // among them the map area the last step reads and the area around the position
    void* iResumePointer = nullptr;
    int32_t iResumeValue = 0;
    CBase* iWork = nullptr;  // owned work object of the later steps

private:
    CData* iMap = nullptr;
    CGameEnvironment* iEnvironment = nullptr;
    int32_t iFlag = 0;
    int32_t iStep = 0;
};

// The visitor of the point-of-interest scan: accepts every point and keeps
// nothing; skips the areas of the file that miss its scan rectangle.
class CPoiScanCallBack : public CBase {
public:
    virtual int32_t OnPoi() { return 1; }
    // 1 when the area and the scan rectangle do not overlap; touching edges overlap.
    virtual int32_t SkipArea(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) const;
    TRect iScanRect;
};

// The point-of-interest categories as the scan reads them (the
// point-of-interest subsystem provides them with the map).
class MPoiScanCategories {
public:
    virtual ~MPoiScanCategories() = default;
    virtual int32_t Count() = 0;
    virtual int32_t IsEnabled(int32_t aIndex) = 0;
    virtual int32_t WarningFlag(int32_t aIndex) = 0;      // the entry's last word
    virtual int32_t WarningDistance(int32_t aIndex) = 0;  // metres
    // One reading step of category aIndex through aVisitor: above 0 while
    // more follows, 0 at the end, negative for a cut record.
    virtual int32_t ReadStep(CPoiScanCallBack& aVisitor, int32_t aIndex) = 0;
};

// Reads the selected categories once: those switched on over aArea (with
// aUseArea) and those the warner watches around aCentre (with aUseRadius).
void ScanPoiCategories(MPoiScanCategories& aCategories, const TRect& aArea, int32_t aUseArea, const TRect& aCentre,
                       int32_t aUseRadius);
// The rectangle a watched category is read over: aCentre grown by
// dy = 9 * (w / 10 + 1000) / 10 and dx = dy * 4096 / CosLatitude(centre y).
TRect PoiWarningRect(const TRect& aCentre, int32_t aWarningMetres);
