// The high-level map writer: a road network described as points and ways
// (with names, road numbers, places, house numbers and faces) written as a
// complete map folder that the map database opens.
//
// Points are in map units (1/100,000 degree, x = longitude, y = latitude).
// Ways run along points; Write turns the points where ways meet or end into
// map nodes, the others into shape points, splits what the format cannot
// carry in one line (too long, too many shape points, a second line between
// the same two nodes, a loop back to its own node), numbers the nodes in
// spatial order and writes every file into a temporary folder that is
// renamed to the map folder at the end. On failure nothing is left behind.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/mapwriter/PoiWriter.h"

namespace mapwriter {

class CScratchSpace;

struct TNameText {
    std::string iText;              // UTF-8
    std::string iLanguage = "ENG";  // three-letter map language code
};

// Direction of travel allowed on a way, seen along its point order.
constexpr uint32_t KWayUnpaved = 0x80;
constexpr uint32_t KWayAccessOnly = 0x4000;

enum class EOneWay : int32_t { EBoth = 0, EForward = 1, EBackward = 2, EClosed = 3 };

struct TWayDesc {
    std::vector<int32_t> iPoints;   // point numbers from AddPoint, at least two
    int32_t iClass = 6;             // road class 0 (motorway) to 15
    int32_t iForm = 0;              // form of way 0 to 15 (3 roundabout, 4-6 ramps and links)
    EOneWay iOneWay = EOneWay::EBoth;
    int32_t iSpeed = 0;             // km/h, 0 = none stored
    int32_t iDuration = 0;          // seconds to travel the whole way (ferries), 0 none; else the speed is length / duration
    // The speed the source gives for the way (a signed limit, a ferry's
    // timetable), km/h, 0 none: the line's profile speed, which the route
    // search blends with the speed of its class and form. A map with a way
    // that has one carries a profile speed per line.
    int32_t iProfileSpeed = 0;
    int32_t iLevel = -1;            // detail level 0 (coarsest) to 5, -1 = from the class
    // Height above the ground: 0 ground, 1 to 16 bridges (1 the lowest), -1
    // tunnels. A map with a way off the ground carries one level byte per
    // point of its lines: a way's own points its level; where ways of
    // different levels meet, the point takes the level farthest from the
    // ground, so the road that leads onto a bridge or into a tunnel changes
    // level at its last point and is drawn with a ramp there.
    int32_t iVerticalLevel = 0;
    // 0x04 toll, 0x80 unpaved (KWayUnpaved), 0x4000 access-only
    // (KWayAccessOnly: open only to traffic with business on the way),
    // 0x200 a connector line: one way that has it makes the map mark its
    // connectors itself, and the map database then takes only those as
    // connectors where it asks with its length rule. 0x80 and above need
    // the map's own flag table, which a map gets when a way has one of
    // them. Other bits are the builder's.
    uint32_t iFlags = 0;
    std::vector<TNameText> iNames;  // first = the main name; more make a name group
    std::string iRoadNumber;        // "A8", empty none
    int64_t iSourceId = 0;          // the source's way id, for messages
    // Lanes, for each direction of travel (0 along the point order, 1
    // against it): one entry a lane, left to right as the driver sees them,
    // each the arrow bits of its markings (Lanes.h; 0: no markings given).
    // No entries: no lanes that way. Every line of the way carries them;
    // at the way's end in a direction the arrows become connections to the
    // roads that leave there.
    std::vector<uint32_t> iLanes[2];
    // What became of the source's lane tags: 0 none, 1 read, -1 left out
    // (unknown values, counts that disagree, more than 64 lanes).
    int32_t iLaneTags = 0;
    // The junction-view ids its lines carry for lane guidance's pictured
    // junction view (-1 none; drawn maps only, OpenStreetMap has none).
    int32_t iJunctionViews[2] = {-1, -1};
};

// A place node (city, town, district): a node of class 4 (largest) to 12.
struct TPlaceDesc {
    int32_t iX = 0, iY = 0;
    int32_t iClass = 8;
    TNameText iName;
    // The place's name in further languages: the node's name becomes a name
    // group of all of them (the city table keeps the main name).
    std::vector<TNameText> iTranslations;
    int32_t iSize = 16;        // city-table size: search radius = isqrt(size) x 125 m
    bool iDistrict = false;    // part of the nearest place that is not a district
};

// A house: it goes to the nearest line that carries its street's name (any
// name of the line's name group), on the side it lies on.
struct THouseNumberDesc {
    int32_t iX = 0, iY = 0;
    std::string iNumber;       // "12a"
    std::string iStreet;       // street name it belongs to
};

// An area polygon: outer ring first, then holes. A face holds at most 40
// rings; the holes beyond are dropped (and counted in the statistics).
struct TAreaDesc {
    int32_t iKind = 0;         // 0 built-up, 1 water, 12 park, 20 forest, 40 sand, 60 industrial, 70 moor, 71 marsh
    std::vector<std::vector<std::pair<int32_t, int32_t>>> iRings;
    TNameText iName;
};

// A country: one section of the city table. Its area holds the places that
// belong to it: outer rings and holes in map units, a point inside when an
// odd number of rings surround it.
struct TCountryDesc {
    std::string iCode = "XXX";   // two or three letters
    int32_t iLanguageIndex = -1; // map language index (0-59), -1 none
    TNameText iName;             // the country's own name, empty none
    std::vector<std::vector<std::pair<int32_t, int32_t>>> iArea;
};

// A municipality (a town and the land it governs, whatever places lie in
// it): its streets and houses belong to the places inside its area.
struct TMunicipalityDesc {
    TNameText iName;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> iArea;  // rings, even-odd
};

// A turn restriction as OpenStreetMap draws it: from a way over a node, or
// over one or more ways, to a way. The from-way and each via way must end
// where the next member starts (in either direction). "No" bars the turn
// onto each to-way; "only" bars every other way out of the last via node.
// The map keeps it as path codes in the line records (docs/formats/osm-mapping.md,
// turn restrictions).
struct TTurnRestrictionDesc {
    int32_t iFromWay = -1;          // way numbers as AddWay returns them
    int32_t iViaPoint = -1;         // the via node's point; -1 when via ways are given
    std::vector<int32_t> iViaWays;  // in order from the from-way to the to-ways
    std::vector<int32_t> iToWays;   // one, or (for "only") every way allowed
    bool iOnly = false;
    int64_t iSourceId = 0;          // the source's relation id, for messages
};

// A signpost at a junction: seen on the line from the first point to the
// second (the junction), it points along the way through the following
// points; its entries are (kind, text): 1 a road number, 2 an exit number,
// 3 a destination.
struct TSignDesc {
    std::vector<int32_t> iPoints;  // point numbers as AddPoint returns them, at least three
    std::vector<std::pair<int32_t, std::string>> iEntries;
};

// What became of a turn restriction.
enum class ERestrictionOutcome : int32_t { EKept, ENotJoined, ETooLong, ENodeFull };
struct TRestrictionResult {
    ERestrictionOutcome iOutcome = ERestrictionOutcome::ENotJoined;
    std::vector<int32_t> iPath;    // kept: the nodes from the from-way's line up to the last via node
    std::vector<int32_t> iBarred;  // kept: the far nodes of the lines barred there
};

struct TMapBuildOptions {
    // 780: house numbers as counted ranges in the line records; 790 and
    // above: in "housenrs.dat", with explicit lists and lettered numbers.
    int32_t iVersion = 780;
    int32_t iMapNumber = 1;
    int32_t iBuild = 1;
    int32_t iMaxLineLength = 65535;   // metres; longer roads are split (ferries only beyond 65,535 m)
    int32_t iMaxShapePoints = 255;
    // Cut the streets 10 m either side of where a house meets them, so that
    // its number is placed beside the house rather than at the middle of a
    // long line (the address data of a source; drawn maps keep their lines).
    bool iHouseAnchors = false;
    // Mark the map as one whose house-number texts are laid along their
    // lines, an entry per side (a flag of the map information; the map's
    // data are the same).
    bool iHouseNumbersAlongLines = false;
    // Mark the map as one whose TMC code table ("tmccodes.dat", written
    // beside it by the map compiler) holds each location's neighbours.
    bool iTmcChainKeys = false;
    // Give the one-way ways that are one half of a divided road the form of
    // a carriageway (DividedRoads.h): a source that draws both halves as
    // one-way ways of one name.
    bool iDividedRoads = false;
    // Cut the faces along a grid of squares and index each piece by its
    // square (FaceSquares.h), so that a query over any part of a large area
    // finds it; otherwise a face is indexed by its first point alone.
    bool iFaceSquares = false;
    // Write the smart name index ("smart_address.dat") of the cities and
    // streets, with which the address screens offer a predictive keyboard.
    bool iSmartIndex = false;
    std::string iAttribution;         // written to "attribution.txt" when not empty
    // Write the point-of-interest database "poi.dat" with the standard
    // categories, also when no point was added (a map with points always
    // has it).
    bool iPoiDatabase = false;
    // End every cell of the node index with its reach (CellIndexWriter.h):
    // how far its nodes' lines run past it, so that a scan of any area meets
    // both ends of every line that passes it. Off: the index of a map built
    // before, whose line scans look only a fixed margin beyond the area.
    bool iCellReach = true;
    // Working-set budget in bytes: once the builder's large arrays (the
    // ways, the lines, the records by node) hold more than this together,
    // those that grow further go to scratch files (ScratchSpace.h) in a
    // folder of their own made in iScratchFolder (empty: $TMPDIR, else
    // /tmp) and removed at the end. 0 keeps everything in memory.
    size_t iWorkingSet = 0;
    std::string iScratchFolder;
};

// What Write produced.
struct TMapBuildStats {
    int32_t iNodes = 0;
    int32_t iLines = 0;         // each counted once
    int32_t iNames = 0;
    int32_t iRoadNumbers = 0;
    int32_t iPlaces = 0;
    int32_t iFaces = 0;         // area polygons written (each a face, or pieces of it)
    int32_t iPois = 0;          // points of interest in "poi.dat"
    int32_t iPoisMerged = 0;    // given twice for one place (MergeDuplicatePois), left out
    int32_t iFacePieces = 0;    // face records written
    int32_t iDroppedHoles = 0;  // inner rings beyond what a face holds
    int32_t iSplits = 0;        // nodes added by splitting
    int32_t iLargestReach = 0;  // the node index's largest cell reach (1/100,000 degree; 0 without reach)
    int32_t iDividedCarriageways = 0;  // one-way ways found to be one half of a divided road
    int32_t iRect[4] = {};      // map rectangle x1, y1, x2, y2 as stored (all inclusive)
    // House numbers (HouseRanges.h): every house given is counted once in
    // placed, no street, too far, no number or not carried.
    int32_t iHouses = 0;
    int32_t iHousesPlaced = 0;      // carried by a range of a line of its street
    int32_t iHousesNoStreet = 0;    // no line of the map carries its street's name
    int32_t iHousesTooFar = 0;      // further than KHouseMaxDistance from every line of its street
    int32_t iHousesNoNumber = 0;    // no usable number (no digit, too long, characters the map cannot hold)
    int32_t iHousesNotCarried = 0;  // lettered or unordered numbers on a map that keeps only counted ranges
    int32_t iHouseRanges = 0;
    // Turn restrictions: every one given is counted once in kept or in one
    // of the reasons it was left out.
    int32_t iRestrictions = 0;
    int32_t iRestrictionsKept = 0;
    int32_t iRestrictionsNotJoined = 0;  // the members do not meet end to end at nodes of the map
    int32_t iRestrictionsTooLong = 0;    // the path needs more than 8 steps, or a line index a code cannot name
    int32_t iRestrictionsNodeFull = 0;   // a line list would carry more codes than a reader keeps
    // Lanes (Lanes.h): line records that carry a lane table, and the
    // connections of their lanes to the roads beyond.
    int32_t iLaneLines = 0;
    int32_t iLaneConnections = 0;
    // Arrays that went to scratch files (iWorkingSet); how many depends on
    // the order in which the writer's threads grow theirs.
    int32_t iScratchArrays = 0;
    int64_t iBytes = 0;         // size of all files written
};

class CMapBuilder {
public:
    explicit CMapBuilder(const TMapBuildOptions& aOptions = TMapBuildOptions());
    ~CMapBuilder();
    CMapBuilder(const CMapBuilder&) = delete;
    CMapBuilder& operator=(const CMapBuilder&) = delete;

    // The default country: it takes every place that no other country's
    // area holds (its own area is not used). A map of one country needs
    // only this.
    void SetCountry(const TCountryDesc& aCountry);
    // A further country. A place goes to the first country added whose area
    // holds it; countries of the same code share one section. Cities are
    // numbered country by country: the default country first, then the
    // others in the order added; the default country's section is left out
    // when it holds no city and another country exists.
    void AddCountry(const TCountryDesc& aCountry);
    int32_t AddPoint(int32_t aX, int32_t aY);  // returns the point number
    int32_t AddWay(const TWayDesc& aWay);      // returns the way number
    void AddTurnRestriction(const TTurnRestrictionDesc& aRestriction);
    // A signpost (the map then carries junction blocks with their names).
    void AddSign(const TSignDesc& aSign);
    void AddPlace(const TPlaceDesc& aPlace);
    // A municipality: a street, a house or a district that lies in its area
    // belongs to a place that lies in it too, when one does (the first
    // municipality added whose area holds a point is the point's).
    void AddMunicipality(const TMunicipalityDesc& aMunicipality);
    void AddHouseNumber(const THouseNumberDesc& aHouse);
    void AddFace(const TAreaDesc& aFace);
    // A point of interest of "poi.dat" (PoiWriter.h).
    void AddPoi(const TPoiDesc& aPoi);

    // Writes the map folder aFolder (its parent must exist; an existing folder
    // of that name is replaced) with the map name aName ("<aName>.meta",
    // "<aName>.pna"). false and a message in aError on failure.
    bool Write(const std::string& aFolder, const std::string& aName, std::string& aError);

    const TMapBuildStats& Stats() const;
    // After Write: the node number a point became, -1 when it is a shape point
    // (or unused).
    int32_t NodeOfPoint(int32_t aPoint) const;
    // After Write: the node number of a place (in the order added).
    int32_t NodeOfPlace(int32_t aPlace) const;
    // After Write: the name number of a text (-1 when absent).
    int32_t NameNumber(const std::string& aText) const;
    // After Write: each turn restriction's result, in the order added.
    const std::vector<TRestrictionResult>& RestrictionResults() const;
    // The builder's scratch space (TMapBuildOptions::iWorkingSet), for a
    // caller's own large tables; it lives as long as the builder.
    CScratchSpace& Scratch();

private:
    struct TImpl;
    std::unique_ptr<TImpl> iImpl;
};

// A name as the map stores it: as the source writes it, capitals kept
// ("Quai Antoine 1er", "Cap-d'Ail"), so that readers show it so; in the
// system's 8-bit or two-byte text form (characters it cannot store become
// "?"). With aLower the letters are lower case (the form names are matched
// in, MapNameKey).
std::string MapNameText(const std::string& aUtf8, bool aLower = false);
// The form in which names are compared while the map is built (a house's
// street with the names of the lines): MapNameText in lower case.
std::string MapNameKey(const std::string& aUtf8);
// The stored name as UTF-8: what a reader of the map gets back.
std::string MapNameUtf8(const std::string& aUtf8);

// The detail level a class gets when a way gives none: 0 for the main roads
// (classes 0-2), which the coarsest views show, 1 for classes 3-4, 2 for the
// rest.
int32_t DefaultLevelOfClass(int32_t aClass);

} // namespace mapwriter
