// The guidance tool on drawn maps: a route through letters, the tool's
// listing, and its instruction and road-information lines read back field
// by field.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/geometry/MapDistance.h"
#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "guidance/InstructionBuilder.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"
#include "search/NameFinder.h"
#include "tools/routeinfo/RouteInfo.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tools/guidance/GuidanceTool.h"
#include "tools/mapwriter/FixtureMap.h"

namespace test {

struct TGuidanceRun {
    int iExit = 0;
    std::string iOut, iErr;
    // "instruction N: key value key value ..." lines, by field.
    std::vector<std::map<std::string, std::string>> iInstructions;
    std::vector<std::string> iRoadInfos;  // "road information N: ..." lines
    std::vector<std::string> iSpeech;     // "speech N stage: ..." lines
    std::vector<std::string> iPlain;      // "plain N: ..." lines
    int32_t iSlices = 0;

    // A field of instruction aIndex as a number (-99999 when absent).
    int32_t Field(int32_t aIndex, const std::string& aKey) const {
        if (aIndex < 0 || aIndex >= int32_t(iInstructions.size())) return -99999;
        const auto it = iInstructions[size_t(aIndex)].find(aKey);
        if (it == iInstructions[size_t(aIndex)].end()) return -99999;
        return int32_t(std::stol(it->second, nullptr, 0));
    }
    // The manoeuvre codes of the list, blank-separated.
    std::string Types() const {
        std::string out;
        for (size_t i = 0; i < iInstructions.size(); ++i) out += (i ? " " : "") + iInstructions[i].at("type");
        return out;
    }
};

// A drawing from points given in metres east and north of an origin: each
// letter lands on the grid cell nearest its point (a column is as wide as
// the map's longitude step of the grid, a row 9/10 of the grid in latitude
// units).
struct TMetrePoint {
    char iLetter;
    double iEast, iNorth;
};
inline std::string MetreGrid(const std::vector<TMetrePoint>& aPoints, const mapwriter::TFixtureOptions& aOptions) {
    const double column = LongitudeToMetres(MetresToLongitude(aOptions.iGridMetres, aOptions.iOriginY) * 1000,
                                            aOptions.iOriginY) / 1000.0;
    const double row = aOptions.iGridMetres * 9 / 10 * 10.0 / 9.0;
    int32_t minColumn = 0x7FFFFFFF, maxRow = -0x7FFFFFFF;
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (const TMetrePoint& p : aPoints) {
        const int32_t c = int32_t(std::lround(p.iEast / column)), r = int32_t(std::lround(p.iNorth / row));
        cells.emplace_back(c, r);
        minColumn = std::min(minColumn, c);
        maxRow = std::max(maxRow, r);
    }
    std::vector<std::string> rows;
    for (size_t k = 0; k < aPoints.size(); ++k) {
        const size_t r = size_t(maxRow - cells[k].second), c = size_t(cells[k].first - minColumn);
        if (rows.size() <= r) rows.resize(r + 1);
        if (rows[r].size() <= c) rows[r].resize(c + 1, ' ');
        rows[r][c] = aPoints[k].iLetter;
    }
    std::string out = "\n";
    for (const std::string& r : rows) out += r + "\n";
    return out;
}

inline TGuidanceRun RunGuidance(const std::vector<std::string>& aArgs) {
    std::ostringstream out, err;
    TGuidanceRun r;
    r.iExit = guidancetool::Run(aArgs, out, err);
    r.iOut = out.str();
    r.iErr = err.str();
    std::istringstream lines(r.iOut);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("instruction ", 0) == 0 && line.find(':') != std::string::npos &&
            line.rfind("instructions ", 0) != 0) {
            std::istringstream fields(line.substr(line.find(':') + 1));
            std::map<std::string, std::string> record;
            std::string key, value;
            while (fields >> key >> value) record[key] = value;
            r.iInstructions.push_back(record);
        } else if (line.rfind("road information ", 0) == 0) {
            r.iRoadInfos.push_back(line);
        } else if (line.rfind("speech ", 0) == 0) {
            r.iSpeech.push_back(line);
        } else if (line.rfind("plain ", 0) == 0) {
            r.iPlain.push_back(line);
        } else if (line.rfind("build:", 0) == 0) {
            const size_t at = line.find("slices ");
            if (at != std::string::npos) r.iSlices = std::stoi(line.substr(at + 7));
        }
    }
    return r;
}

// The tool on a drawn map, along the letters' nodes, with more options.
inline TGuidanceRun RunGuidance(TFixtureMapData& aMap, const std::string& aLetters,
                                const std::vector<std::string>& aOptions = {}) {
    std::string nodes;
    for (char c : aLetters) nodes += (nodes.empty() ? "" : ",") + std::to_string(aMap.NodeId(c));
    std::vector<std::string> args{aMap.OsPath(), "--nodes", nodes};
    args.insert(args.end(), aOptions.begin(), aOptions.end());
    return RunGuidance(args);
}

// The demo map open, with the route settings of the device and routes
// planned on it by the route finder.
struct TDemoMap {
    TDemoMap() {
        InstallRoadNumberParser();
        EXPECT_EQ(iPool.Init(), 0);
        iOpen = iMap.Open(Tbuf<512>(NAV_DEMO_MAP_DIR), 300, 1, 1, Tbuf<8>("")) == 0;
        EXPECT_TRUE(iOpen);
    }
    ~TDemoMap() { iMap.CloseMap(); }
    // Plans from aFrom to aTo into aRoute (attached to the map): 0, or a code.
    int32_t Plan(const TPoint& aFrom, const TPoint& aTo, CRoute& aRoute) {
        aRoute.AttachMap(&iMap);
        std::ostringstream err;
        const int32_t r = PlanAndBuild(iMap, iPool, iSettings, aFrom, aTo, aRoute, err);
        EXPECT_EQ(r, 0) << err.str();
        return r;
    }
    CMemBlockPool iPool;
    CData iMap{nullptr, &iPool, nullptr, 0};
    CRouteSettings iSettings{&iMap};
    bool iOpen = false;
};

// Builds a route's instruction list as a planning run does (the builder
// stepped within the budget of 750 ms, again until complete) and moves it
// into aList.
inline void BuildInstructions(CRouteBase& aRoute, MGuidanceMap& aMap, CInstructions& aList) {
    CInstructionBuilder builder;
    TInstructionBuild build(builder);
    ASSERT_EQ(build.Start(aRoute, aMap, 0), 0);
    int32_t result;
    while ((result = build.Step(750, nullptr)) == 0) {
    }
    ASSERT_EQ(result, 1);
    aList.TakeFrom(builder, aRoute);
}

}  // namespace test
