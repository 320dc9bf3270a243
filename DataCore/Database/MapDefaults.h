// The rules behind the map-wide queries of CData (MapDefaults.cpp): which
// maps a device model may use, and where a map starts by the display
// language.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

// The version rule: 0 the map can be used, 2 the map is too old for its
// kind, 1 the kind is not handled.
int32_t MapVersionRule(int32_t aVersion, int32_t aMapKind, int32_t aBuildNumber, int32_t aMapNumber);
// 1 when a map of this version and kind with this information block (word 0
// the build number, word 5 the map number) can be used on the device model.
int32_t IsMapCompatibleOnModel(int32_t aModelId, int32_t aVersion, int32_t aMapKind, const int32_t aInfo[8]);
// The start point of a map by its display language id (any other id, or -1,
// gives the common point).
TPoint DefaultPositionForLanguage(int32_t aLanguageId);
