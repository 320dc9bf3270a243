// How much of the map a view draws at an effective scale s (ScaleByDetailLevel):
// the road level of the road query, the detail of the area query and the
// highest place class drawn.
#pragma once
#include <cstdint>

class MMapDrawSource;
class TMapViewOptions;

// Road level 5 (every road) down to -1 (no roads).
int32_t RoadDetailForScale(const MMapDrawSource& aMap, int32_t aScale, const TMapViewOptions& aOptions);
// 0 (coarsest) to 5, or 255 (finest, with the second area sweep).
int32_t AreaDetailForScale(const MMapDrawSource& aMap, int32_t aScale, int32_t aDrivingView);
// The highest node class drawn, never below the map's minimum;
// aChinaRenderRules is the device feature of that name.
int32_t NodeClassForScale(const MMapDrawSource& aMap, int32_t aScale, int32_t aDrivingView,
                          int32_t aAreaDetailParameter, int32_t aChinaRenderRules = 0);
// Devices with room for 40 labels instead of 20.
int32_t IsLargeLabelModel(int32_t aModel);
int32_t IsLargeLabelDevice();
