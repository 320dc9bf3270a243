/*
 * Turns an effective view scale into the amount of map to draw, by comparing it with fixed
 * thresholds. The road level starts from the map's default and is replaced step by step as the
 * scale passes rising thresholds, while area detail and node class come straight from ordered
 * comparisons. Which thresholds apply depends on the map's format and region and on the view
 * options; no state is kept here.
 */
#include "render/renderer/DetailSelection.h"

#include <algorithm>

#include "DataCore/Database/views/MapDrawSource.h"
#include "device/PDDevice.h"
#include "render/renderer/MapViewOptions.h"

namespace {

// Thresholds in rising order: the level from the first threshold the scale
// reaches (aInclusive: >=, else >), later ones winning.
struct TStep {
    int32_t iScale;
    int32_t iLevel;
};

// A scale below the first threshold leaves aLevel as passed in, which is how the map's default
// survives at close scales. With KFlatNear, scale 48 passes 24 and 48 and ends at 3.
int32_t Apply(int32_t aLevel, int32_t aScale, const TStep* aSteps, int32_t aCount, bool aInclusive) {
    for (int32_t i = 0; i < aCount; ++i)
        if (aInclusive ? aScale >= aSteps[i].iScale : aScale > aSteps[i].iScale) aLevel = aSteps[i].iLevel;
    return aLevel;
}

constexpr TStep KFlatNear[] = {{24, 4}, {48, 3}, {128, 2}};
constexpr TStep KFlatFarNewer[] = {{512, 1}, {2048, 0}, {4096, -1}};
constexpr TStep KFlatFarOlder[] = {{256, 1}, {512, 0}, {2048, -1}};
constexpr TStep KAreaParamNear[] = {{18, 4}, {24, 3}, {32, 2}};
constexpr TStep KAreaParamFarNewer[] = {{192, 1}, {384, 0}, {768, -1}};
constexpr TStep KAreaParamFarOlder[] = {{48, 1}, {96, 0}, {384, -1}};
constexpr TStep KDrivingNear[] = {{18, 4}, {20, 3}, {25, 2}};
constexpr TStep KDrivingFarNewer[] = {{128, 1}, {256, 0}, {512, -1}};
constexpr TStep KDrivingFarOlder[] = {{32, 1}, {64, 0}, {256, -1}};

template <int32_t N> int32_t Apply(int32_t aLevel, int32_t aScale, const TStep (&aSteps)[N], bool aInclusive) {
    return Apply(aLevel, aScale, aSteps, N, aInclusive);
}

}  // namespace

int32_t RoadDetailForScale(const MMapDrawSource& aMap, int32_t aScale, const TMapViewOptions& aOptions) {
    int32_t r = aMap.DefaultRoadDetail();
    const bool newer = aMap.IsNewerFormat() != 0;
    const bool fineThresholds = newer && aOptions.iCoarseRoadDetail == 0;
    int32_t s = aScale;
    if (!aOptions.iDrivingView) {
        // Maps outside Europe are judged at half the scale in the flat view: scale 48 gives level
        // 3 on a map of Europe, but 24 and so level 4 elsewhere. The driving view uses the scale
        // unhalved.
        if (!aMap.IsMapOfEurope()) s >>= 1;
        r = Apply(r, s, KFlatNear, true);
        // The far steps start above the near ones, so they must be applied second to override
        // them.
        return fineThresholds ? Apply(r, s, KFlatFarNewer, true) : Apply(r, s, KFlatFarOlder, true);
    }
    if (aOptions.iAreaDetailParameter) {
        r = Apply(r, s, KAreaParamNear, false);
        return fineThresholds ? Apply(r, s, KAreaParamFarNewer, false) : Apply(r, s, KAreaParamFarOlder, false);
    }
    // The driving view's own thresholds follow the map's format alone.
    r = Apply(r, s, KDrivingNear, false);
    return newer ? Apply(r, s, KDrivingFarNewer, false) : Apply(r, s, KDrivingFarOlder, false);
}

int32_t AreaDetailForScale(const MMapDrawSource&, int32_t aScale, int32_t aDrivingView) {
    if (aScale > 1024) return 0;
    if (aScale > 384) return 1;
    if (aScale > 192) return 2;
    if (aScale >= 73) return 3;
    if (aScale > 48) return 4;
    // This test has to come before the final return: scales 25 to 48 give 5 in either view, 19 to
    // 24 give 5 in the driving view and 255 in the flat one.
    if (aScale < (aDrivingView ? 19 : 25)) return 255;
    return 5;
}

int32_t NodeClassForScale(const MMapDrawSource& aMap, int32_t aScale, int32_t, int32_t, int32_t aChinaRenderRules) {
    int32_t result;
    if (aChinaRenderRules) {
        result = aScale < 701 ? 14 : aScale < 8401 ? 7 : aScale < 60001 ? 5 : 4;
    } else {
        // Scale 100 gives class 9 on a map of Europe, but is halved to 50 and gives 10 elsewhere.
        // The other branch uses the scale as it is.
        const int32_t s = aMap.IsMapOfEurope() ? aScale : aScale >> 1;
        result = s < 8 ? 15 : s < 48 ? 14 : s < 96 ? 10 : s < 128 ? 9 : s < 192 ? 8 : s < 256 ? 7 : 6;
    }
    return std::max(result, aMap.MinimumNodeClass());
}

int32_t IsLargeLabelModel(int32_t aModel) {
    switch (aModel) {
        case 12: case 13: case 22: case 29: case 30: case 42:
            return 1;
        default:
            return 0;
    }
}

int32_t IsLargeLabelDevice() { return IsLargeLabelModel(CPDDevice::Instance().ModelId()); }
