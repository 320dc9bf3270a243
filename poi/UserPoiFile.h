// The user's point files (docs/formats/user-poi-files.md): reading one
// file into points, with the refused lines counted and described, and the
// writing of a point line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

struct TUserPoi {
    TPoint iPosition;
    std::string iText;   // UTF-8 "name" or "name>phone" in the stored form
    int32_t iLine = 0;   // its line in the file, from 1
};

struct TUserPoiFileReport {
    int32_t iLines = 0;        // lines read, skipped ones included
    int32_t iRefused = 0;
    std::string iFirstErrors;  // the first few refused lines: "line 3: no name\n"...
};

constexpr int32_t KUserPoiMaxLine = 1024;
constexpr int32_t KUserPoiMaxPoints = 65536;
constexpr int32_t KUserPoiMapMargin = 9000;  // map units beyond the map's rectangle (about 10 km)

// Reads the file's points: 0, -1 when it cannot be opened. aMapArea: the
// open map's rectangle; a point outside it grown by the margin is refused
// (a rectangle whose right lies left of its left refuses none for being
// off the map).
int32_t ReadUserPoiFile(const Tdes& aPath, const TRect& aMapArea, std::vector<TUserPoi>& aOut,
                        TUserPoiFileReport& aReport);
// The same for a file's bytes.
void ParseUserPoiBytes(const uint8_t* aBytes, int64_t aCount, const TRect& aMapArea, std::vector<TUserPoi>& aOut,
                       TUserPoiFileReport& aReport);
// The line of a point: "lon,lat,"name",phone" (no line end).
std::string UserPoiLine(const TPoint& aPosition, const std::string& aNameUtf8, const std::string& aPhoneUtf8);
