// The route test log of the map browser (key "E", behind the debug setting
// [MapBrowse] RouteTestLog): every pair of points of "nodelist.txt" planned
// once for every five-minute departure of one week (4 to 10 February 2008)
// with the open map's route search, one line of planning figures per route
// appended to "logYYYYMMDD-hhmmss.log" in the working folder. It runs to the
// end at once, showing nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry/Geometry.h"

class CGameEnvironment;

struct TRoutePair {
    TPoint iFrom;
    TPoint iTo;
};

// The pairs of the input text: one line "x1 y1 x2 y2" each (integers, 1/100,000
// degree); a line that does not start with four integers is skipped whole.
std::vector<TRoutePair> ParseRoutePairs(const char* aText, size_t aLength);

// The header line of the log, exactly as it is written.
extern const char KRouteTestLogHeader[];

struct TRouteTestOptions {
    // Where the input is looked for: the working folder's "nodelist.txt",
    // else the card's.
    const char* iInput = "nodelist.txt";
    const char* iCardInput = "/mnt/sdcard/nodelist.txt";
    // Routes per pair (one week in five-minute steps).
    int32_t iRepetitions = 2016;
    // The log's name; empty: from the local clock at the start.
    std::string iLogName;
};

struct TRouteTestResult {
    int32_t iRows = 0;        // rows written
    int32_t iPairs = 0;       // pairs whose points lay on roads
    std::string iLogName;     // empty when no log was written
};

// -1 when there is no input or no open map; else 0 with the result.
int32_t RunRouteTestLog(CGameEnvironment& aEnvironment, const TRouteTestOptions& aOptions, TRouteTestResult& aOut);
// The log's name for a clock reading (year, month 1-12, day 1-31, hour,
// minute, second).
std::string RouteTestLogName(int32_t aYear, int32_t aMonth, int32_t aDay, int32_t aHour, int32_t aMinute,
                             int32_t aSecond);
// The travel time column: 1 for 0 < T < 50 hundredths, else (T + 50) / 100.
int32_t RouteTestSeconds(int32_t aHundredths);
