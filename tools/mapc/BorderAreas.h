// Areas that the extract's border cuts, and the sea, as point rings in map
// units (x east, y north).
//
// An extract holds what lies in its box: a closed way that crosses the border
// keeps only its nodes inside (the others are missing, or dropped from its
// node list), a multipolygon keeps only some of its member ways, and the
// coastline stops at the border. The parts present are joined into chains,
// clipped to the box, carried to its edge and closed along it into rings
// whose inside is the area's inside (the sea: the right of the coastline).
// The rules are docs/formats/osm-mapping.md, "Areas at the extract's border".
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "tools/mapwriter/MapBuilder.h"

namespace mapc {

using TXY = std::pair<int32_t, int32_t>;
using TRing = std::vector<TXY>;  // a ring's closing point is implied

// The extract's box, both corners inside it.
struct TBox {
    int32_t iX1 = 0, iY1 = 0, iX2 = 0, iY2 = 0;
};

// Consecutive nodes of a way, or several such runs joined end to end.
struct TChain {
    std::vector<int64_t> iNodes;  // node ids, one per point
    TRing iPoints;
    bool iCutStart = false;       // the node before the first point is missing from the extract
    bool iCutEnd = false;         // the node after the last point is missing
};

struct TBorderRules {
    int32_t iReach = 500;          // an open end this close to the box's edge was cut by it
    int32_t iMaxRings = 40;        // rings of one face (the outline and its holes)
    int32_t iMaxPoints = 65535;    // points of one face (where ring starts are still recorded)
    int32_t iMaxTile = 0;          // the largest side of the tile a face fills; 0 unbounded
};

// The sea is cut into tiles of at most this side (map units, about 4 km):
// the face index finds a face by its first point, so a face should not
// reach far from it.
constexpr int32_t KSeaTile = 4096;

// Twice the signed area: positive counter-clockwise.
double Area2(const TRing& aRing);

// The runs of present nodes of a way (aPresent[i] false: node i is missing).
std::vector<TChain> RunsOfWay(const std::vector<int64_t>& aNodes, const TRing& aPoints,
                              const std::vector<bool>& aPresent);
// Chains that share an end node joined into longer chains (never at a cut
// end); with aKeepDirection only an end to a start, else reversing chains
// where needed. A chain that comes back to its first node is closed.
std::vector<TChain> JoinChains(std::vector<TChain> aChains, bool aKeepDirection);
bool IsClosed(const TChain& aChain);

// The parts of an open chain inside the box. An end inside the box is
// carried straight to the nearest edge when the extract cut it (a missing
// node) or when it lies within aReach of that edge; otherwise the chain is
// left open: no parts, and false.
bool ClipChain(const TChain& aChain, const TBox& aBox, int32_t aReach, std::vector<TRing>& aParts);
// Parts whose ends lie on the box's edge, each with the inside on its right,
// joined clockwise along the edge into closed rings.
std::vector<TRing> CloseAlongBox(const std::vector<TRing>& aParts, const TBox& aBox);

struct TBorderFaces {
    std::vector<mapwriter::TAreaDesc> iFaces;
    int32_t iOpenChains = 0;  // chains left open (ending inside the box, away from its edge): left out
};

// An area cut by the border, from the chains of its outline (a cut closed
// way, the outer members of a multipolygon) and of its holes (inner members).
// aInside: points known to lie in the area (a country's capital), which
// decide its side where no complete ring does.
TBorderFaces CutArea(const std::vector<TChain>& aOuter, const std::vector<TChain>& aInner, int32_t aKind,
                     const TBox& aBox, const TBorderRules& aRules, const std::vector<TXY>& aInside = {});
// The sea (face kind 1) from the joined coastline: the sea on its right,
// closed coastline rings are islands. No coastline, no sea; a coastline
// chain left open leaves the whole sea out (its side cannot be told).
TBorderFaces Sea(const std::vector<TChain>& aCoast, const TBox& aBox, const TBorderRules& aRules);

// What the two above need, gathered while a file is read: the multipolygons
// with an area kind (first pass), the ways of their members, the coastline
// and the area ways that are open or miss nodes.
class CBorderAreas {
public:
    CBorderAreas();
    ~CBorderAreas();
    CBorderAreas(const CBorderAreas&) = delete;
    CBorderAreas& operator=(const CBorderAreas&) = delete;
    CBorderAreas& operator=(CBorderAreas&&) noexcept;

    // aMembers: way id, true for the inner role.
    void AddRelation(int64_t aId, int32_t aKind, const std::vector<std::pair<int64_t, bool>>& aMembers);
    // A country boundary: built like a multipolygon, but its area is no
    // face. aInsideNodes: its admin centre and label nodes.
    void AddCountry(int64_t aId, const std::vector<std::pair<int64_t, bool>>& aMembers,
                    const std::vector<int64_t>& aInsideNodes);
    bool IsMember(int64_t aWay) const;
    // The relation (or country) was assembled whole elsewhere: nothing left
    // to do for it.
    void Assembled(int64_t aRelation);
    // Whether AddWay keeps a way: a relation member, a coastline, an area way
    // (aKind >= 0) that is open or misses a node.
    bool Wants(int64_t aWay, int32_t aKind, bool aCoastline, bool aClosed, bool aComplete) const;
    void AddWay(int64_t aWay, int32_t aKind, bool aCoastline, const std::vector<int64_t>& aNodes,
                const TRing& aPoints, const std::vector<bool>& aPresent);

    struct TResult {
        TBorderFaces iAreas;   // the cut areas' faces
        int32_t iCutAreas = 0; // ways and relations that gave faces
        TBorderFaces iSea;
    };
    // aSeaRules: the rules of the sea's faces (tiles bounded by iMaxTile).
    TResult Build(const TBox& aBox, const TBorderRules& aRules, const TBorderRules& aSeaRules) const;

    // The area of each country that the border cut, in the order added:
    // its rings (even-odd), none when a chain of its boundary was left open
    // (iOpenChains > 0). aNodeAt: a node's point, false when the file lacks it.
    struct TCountryArea {
        int64_t iId = 0;
        std::vector<TRing> iRings;
        int32_t iOpenChains = 0;
    };
    std::vector<TCountryArea> Countries(const TBox& aBox, const TBorderRules& aRules,
                                        const std::function<bool(int64_t, TXY&)>& aNodeAt) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> iImpl;
};

} // namespace mapc
