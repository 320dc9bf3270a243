// Drawn fixture maps (docs/formats/fixture-maps.md): a grid of node letters
// and one line per way or place, compiled by the map builder into a map
// folder.
//
//   grid:  "a   b   c\n"        ways:  "abc primary oneway name=High Street\n"
//          "    d    \n"               "bd residential\n"
//                                      "c place=town name=Northtown\n"
//                                      "h housenumber=12a street=High Street\n"
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "tools/mapwriter/MapBuilder.h"

namespace mapwriter {

struct TFixtureOptions {
    int32_t iGridMetres = 100;        // distance between neighbouring columns and rows
    int32_t iOriginX = 741000;        // the grid's top-left corner, map units
    int32_t iOriginY = 4374000;
    std::string iLanguage = "ENG";    // language of the names
    std::string iCountry = "XXX";
    // The map version is iBuild.iVersion: 780 keeps house numbers as counted
    // ranges in the line records, 800 in "housenrs.dat" with lists and letters.
    TMapBuildOptions iBuild;
};

struct TFixtureMap {
    std::map<char, std::pair<int32_t, int32_t>> iPoints;  // letter -> map point
    std::map<char, int32_t> iNodes;                       // letter -> node number (-1: a shape point)
    TMapBuildStats iStats;
};

// Compiles the drawing into the map folder aFolder. false and a message
// (with the offending line) on a drawing the format does not allow.
bool CompileFixtureMap(const std::string& aGrid, const std::string& aWays, const std::string& aFolder,
                       TFixtureMap& aOut, std::string& aError, const TFixtureOptions& aOptions = TFixtureOptions());

} // namespace mapwriter
