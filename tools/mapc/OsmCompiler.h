// The map compiler: an OpenStreetMap file (PBF or XML, through libosmium)
// compiled by the map builder into a map folder. The tag table is
// docs/formats/osm-mapping.md.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapc/TrafficTables.h"
#include "tools/mapwriter/MapBuilder.h"

namespace mapc {

struct TCompileOptions {
    // With the house-number file; streets cut where houses meet them.
    TCompileOptions() {
        iBuild.iVersion = 800;
        iBuild.iHouseAnchors = true;
        // The extract's large areas (the sea, woods) found through any part.
        iBuild.iFaceSquares = true;
        // A large extract's tables go to scratch files beyond this, so that
        // the compile's memory stays near it however large the extract.
        iBuild.iWorkingSet = size_t(256) << 20;
    }
    std::string iInput;               // .osm.pbf, .osm, .osm.bz2, .osm.gz
    std::string iOutput;              // the map folder to write (replaced when it exists)
    std::string iName = "Map";        // map name: "<name>.meta", "<name>.pna"
    std::string iLanguage = "ENG";    // language of untranslated names
    std::string iCountry = "XXX";     // country code of the city table
    // The project's TMC location table (docs/formats/tmc-locations.md):
    // "traffic.dat" and "tmccodes.dat" are written beside the map when set.
    std::string iTmcTable;
    // A progress line on the standard error stream while a long compile
    // lasts (mapc asks for it when that stream is a terminal).
    bool iProgress = false;
    mapwriter::TMapBuildOptions iBuild;
};

struct TCompileReport {
    int64_t iOsmNodes = 0;
    int64_t iOsmWays = 0;
    int64_t iRoadWays = 0;            // roads that became lines
    int64_t iFerryWays = 0;           // ferries and car trains that became lines
    int64_t iCountries = 0;           // country boundaries assembled or cut (beyond --country)
    int64_t iCutCountries = 0;        // of those, boundaries cut by the extract's border
    int64_t iOpenCountries = 0;       // boundaries cut and left open inside the extract: no country
    // Municipalities (admin_level=8 boundaries): assembled or cut, and those
    // left open at the extract's border (the places in them find no town).
    int64_t iMunicipalities = 0;
    int64_t iOpenMunicipalities = 0;
    int64_t iPlaces = 0;
    int64_t iHouseNumbers = 0;
    int64_t iPois = 0;                // points of interest given to the builder (nodes and closed ways)        // houses given to the builder (one per number of an address)
    int64_t iAreas = 0;               // faces given to the builder (closed ways, outer rings, border areas, sea)
    int64_t iCutAreas = 0;            // areas cut by the extract's border that became faces
    int64_t iSeaFaces = 0;            // faces of the sea, built from the coastline
    int64_t iOpenChains = 0;          // area, coastline and country chains ending inside the extract: left out
    int64_t iLaneWays = 0;            // roads whose lane tags became lanes
    int64_t iLaneTagsLeftOut = 0;     // roads whose lane tags could not be used (the lanes left out)
    // Turn restrictions (type=restriction relations for cars): one for each
    // from-way of a relation. Those whose members are not all roads of the
    // map (a way that is no road or lies outside the extract, a via node no
    // road passes) are left out here; the map builder counts the others as
    // kept or left out in iMap.
    int64_t iRestrictionRelations = 0;   // type=restriction relations read
    int64_t iRestrictionsOther = 0;      // of those, for other vehicles only, or of no kind kept (no_*, only_*)
    int64_t iRestrictionsMissing = 0;    // restrictions with a member that is not in the map
    std::vector<int64_t> iRestrictionIds;  // the relation of each restriction given to the builder, in order
    // What became of each of them, in the same order (the nodes of each kept one).
    std::vector<mapwriter::TRestrictionResult> iRestrictionResults;
    int64_t iMilliseconds = 0;
    TTmcReport iTmc;
    mapwriter::TMapBuildStats iMap;
};

// The attribution the data's licence asks for wherever the map is shown.
extern const char KOsmAttribution[];

// false and a message on bad input (unreadable, truncated or empty file, a
// way whose nodes are missing, a map the format cannot hold); nothing is
// written then.
bool CompileOsm(const TCompileOptions& aOptions, TCompileReport& aReport, std::string& aError);

// The summary line of the turn restrictions: how many the map kept and how
// many were left out, and why. Empty when the source held none.
std::string RestrictionSummary(const TCompileReport& aReport);

} // namespace mapc
