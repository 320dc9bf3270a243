// What map drawing reads of the open map. The renderer, its view options and
// its detail rules see the map only through this view, never through CData
// itself, so that they can be run on a compiled map or on a small fake alike.
//
// The view answers the map's properties itself and hands out a draw query
// (MMapDrawQuery): the renderer's own enumerator of lines, area polygons and
// area cells, which keeps the state of the enumeration running and the
// buffers of the record handed out last.
#pragma once
#include <cstdint>

#include "foundation/active/Errors.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"
#include "foundation/text/Tdes.h"

class CRoadNodes;

// One line of a line query: the record (class byte, flags, length, shape
// steps in iData with iCount points, per-point level bytes in iPointAttrs),
// its two ends in world units and its reference (the hit-test object id).
// The record and its buffers belong to the query until the next call.
struct TDrawLine {
    TLineRec* iLine = nullptr;
    TPoint iStart;
    TPoint iEnd;
    uint32_t iReference = 0;
};

// One area polygon of an area query: the kind, the area group it was read
// from with that group's world rectangle, and its points in world units (two
// points: a rectangle). A polygon with holes lists its rings one after the
// other; iRingStarts gives the first point of the rings after the first.
struct TDrawArea {
    static constexpr int32_t KMaxRings = 40;
    int32_t iKind = -1;
    int32_t iGroup = -1;
    TRect iGroupRect;
    TPoint* iPoints = nullptr;
    int32_t iCount = 0;
    const uint16_t* iRingStarts = nullptr;
    int32_t iRingCount = 0;
};

// The renderer's enumerator (its area resolver). One enumeration runs at a
// time; beginning another ends the one before.
class MMapDrawQuery {
public:
    virtual ~MMapDrawQuery() = default;

    // ---- lines: the levels from aDetail down to 0, one at a time.
    // aMode 39 reads the lines, 40 the lines from the map's cached layers.
    // 0, or a negative error (the enumeration is then empty).
    virtual int32_t BeginLines(const TRect& aArea, int32_t aDetail, int32_t aScale, int32_t aMode) = 0;
    // 1 with the next line of the current level, 0 at its end.
    virtual int32_t NextLine(TDrawLine& aOut) = 0;
    // 1 when the query moved on to the next lower level, 0 when none is left.
    virtual int32_t NextLineLevel() = 0;
    // Ends the line enumeration and returns its buffers.
    virtual void EndLines() = 0;

    // ---- area polygons of the current area layer
    virtual void SelectAreaLayer(int32_t aLayer) = 0;
    virtual int32_t BeginAreas(const TRect& aArea, int32_t aDetail, int32_t aScale) = 0;
    // The next polygon's kind, or -1 at the end. The points stay valid
    // until ReleaseArea or the next call.
    virtual int32_t NextArea(TDrawArea& aOut) = 0;
    virtual void ReleaseArea(TDrawArea& aArea) = 0;
    // ---- area cells: rectangles of one kind from the map's area index
    virtual void BeginAreaCells(const TRect& aArea) = 0;
    // The next cell's kind (its rectangle in aOut) among the kinds shown at
    // aMinLevel, or -1 at the end.
    virtual int32_t NextAreaCell(TRect& aOut, int32_t aMinLevel) = 0;
    // The cells of a level in a rectangle, counted up to aLimit.
    virtual int32_t CountAreaCells(const TRect& aArea, int32_t aLevel, int32_t aLimit) = 0;
    // ---- the overview area records (maps that have them)
    virtual void BeginOverviewAreas(const TRect& aArea) = 0;
    virtual int32_t NextOverviewArea(TRect& aOut) = 0;  // kind, -1 at the end

    // 0 to 100: the share of the current enumeration's cells done (100 when
    // it has none).
    virtual int32_t Progress() const = 0;

    // ---- nodes (places and symbols) in a world rectangle, after the lines
    virtual void BeginNodes(const TRect& /*aArea*/) {}
    // The next node (valid until the next call), or null at the end.
    virtual const TNodeRec* NextNode() { return nullptr; }
};

// One entry of the map's area index, as stored: the kind in the top 4 bits
// of a 16-bit word and the item count in its low 12 bits, the corner as two
// 24-bit values and the size as two 16-bit values.
struct TAreaIndexEntry {
    uint16_t iKindAndCount = 0;
    uint32_t iX = 0, iY = 0;
    uint16_t iWidth = 0, iHeight = 0;
};

// The caches of an open map that are warmed in the background after it
// opens, step by step: each call works for at most aBudgetMs milliseconds
// and returns 1 while work remains, 0 when done.
class MMapCachePreparation {
public:
    enum TPreload { ENameTable, ENameIndex, ENodeData, ELineData };
    virtual ~MMapCachePreparation() = default;
    // Reads one of the map's file caches ahead; aPosition and aDone carry
    // the work across calls (both 0 at the start).
    virtual int32_t Preload(TPreload aCache, int32_t& aPosition, int32_t& aDone, int32_t aBudgetMs) = 0;
    // The resume count a preload starts from (the map's own).
    virtual int32_t ResumeCount() = 0;
    // The road index: 0, or -4 when it cannot be set up.
    virtual int32_t InitRoadIndex() = 0;
    virtual int32_t BuildRoadIndex(int32_t aBudgetMs) = 0;
    // 0 when the map needs nothing built after the road index.
    virtual int32_t FurtherBuildWanted() = 0;
    virtual int32_t HasAreaData() = 0;
    // The area tree: its first stage of up to aItems items (1 when that
    // already completed it), then the rest in steps.
    virtual int32_t BeginAreaTree(int32_t aItems) = 0;
    virtual int32_t BuildAreaTree(int32_t aBudgetMs) = 0;
    virtual void MarkAreaDataReady() = 0;
    virtual int32_t AreaDataReady() = 0;
    // The area index entries of a level (0 past the last) and the loading
    // of an entry's items.
    virtual int32_t AreaIndexEntry(int32_t aLevel, int32_t aIndex, TAreaIndexEntry& aOut) = 0;
    virtual void LoadAreaItems(int32_t aLevel, int32_t aIndex) = 0;
    // Reads the records of an area into the caches: aStage 0 starts, the
    // calls go on until 0 is returned.
    virtual int32_t WarmArea(const TRect& aArea, int32_t& aStage, int32_t aBudgetMs) = 0;
    // Decodes the shape of the line joining two nodes and lets it go again,
    // which leaves its blocks in the caches.
    virtual void WarmLineShape(int32_t aNodeA, int32_t aNodeB) = 0;
    // Frees what the preparation holds.
    virtual void ReleasePreparation() = 0;
};

class MMapDrawSource {
public:
    virtual ~MMapDrawSource() = default;
    // The map's rectangle in world units (x longitude, y latitude, 1/100,000
    // degree); top is the southern edge, right and bottom are exclusive.
    virtual TRect MapBounds() const = 0;
    // 1 for maps of the newer format, whose road levels reach further out.
    virtual int32_t IsNewerFormat() const = 0;
    // 1 when the map is a map of Europe (other maps halve the scale before
    // their detail thresholds).
    virtual int32_t IsMapOfEurope() const = 0;
    // The road detail used at the closest scales: the finest road level the
    // map carries, -1 when it has none.
    virtual int32_t DefaultRoadDetail() const = 0;
    // The lowest place class worth drawing on this map (a larger number is a
    // smaller place); the maximum node class of a view never goes below it.
    virtual int32_t MinimumNodeClass() const = 0;

    // ---- what the drawing pass reads (a map without drawing data answers
    // with the defaults: nothing to draw)
    // A new enumerator for the renderer (owned by the caller), or null.
    virtual MMapDrawQuery* NewDrawQuery() { return nullptr; }
    virtual int32_t HasAreaData() const { return 0; }
    // 1, or 3 for maps whose areas come in an overview, a city and a detail layer.
    virtual int32_t AreaLayerCount() const { return 1; }
    virtual int32_t HasOverviewAreas() const { return 0; }
    // The map carries pre-built road layers (drawn through the cached layers).
    virtual int32_t HasPrebuiltCaches() const { return 0; }
    // The map names the area kinds it uses in a table of its own.
    virtual int32_t HasAreaKindTable() const { return 0; }
    // A line's flag word after the map corrections.
    virtual uint32_t LineFlags(TLineRec& aLine) const { return aLine.iFlags; }
    // The position of a node that a map correction changed: 1 and the
    // position and the correction's two bytes, or 0.
    virtual int32_t HasPatchedNodes() const { return 0; }
    virtual int32_t GetPatchedNode(int32_t /*aNode*/, TPoint& /*aPosition*/, uint8_t /*aBytes*/[2]) { return 0; }
    // ---- the roads around a node, for drawing that follows a road past the
    // end of its own line (the ramps of bridges and tunnels)
    // The lines at a node (far node, class, flags as stored), at most
    // aCapacity of them: their number, 0 when the node cannot be read.
    virtual int32_t LinesAtNode(int32_t /*aNode*/, TLineRec* /*aOut*/, int32_t /*aCapacity*/) { return 0; }
    // The line from node aFrom to node aTo as world points from aFrom's
    // position to aTo's, and its level bytes in the same order (null when it
    // has none); both stay valid until ReleaseLineShape. The point count, 0
    // when the two nodes are not joined or cannot be read.
    virtual int32_t LineShape(int32_t /*aFrom*/, int32_t /*aTo*/, TPoint*& aPoints, int8_t*& aLevels) {
        aPoints = nullptr;
        aLevels = nullptr;
        return 0;
    }
    virtual void ReleaseLineShape(TPoint* /*aPoints*/, int8_t* /*aLevels*/) {}
    // The drawing pass's markers: it begins (before its line query), it
    // completed the road query, it was abandoned.
    virtual void DrawingPassBegins() {}
    virtual void DrawingPassCompleted() {}
    virtual void DrawingPassAbandoned() {}
    // The map's caches to warm in the background (null: none).
    virtual MMapCachePreparation* CachePreparation() { return nullptr; }

    // ---- names for labels
    // The street name and road number of a line of a line query (-1 none).
    virtual void LineLabelIds(TLineRec& aLine, int32_t& aStreetName, int32_t& aRoadNumber) {
        aStreetName = aLine.iNameId;
        aRoadNumber = aLine.iRoadNumberId;
    }
    // The text of a street name (aRoadNumber 0, in the display language) or
    // of a road number: 0, or a negative error (aOut then empty).
    virtual int32_t ReadLabelText(int32_t /*aNameId*/, int32_t /*aRoadNumber*/, Tdes& /*aOut*/) { return -1; }
    // The name of a place node, -1 when it has none.
    virtual int32_t NodeNameId(const TNodeRec& /*aNode*/) { return -1; }
    // The names of a place (aNameId: its node's name, or a city-list
    // record's): the name in the display language in aFirst and, when the
    // map names the place in another language too, that name in aSecond
    // (else empty). The number of names read: 0, 1 or 2.
    virtual int32_t PlaceNames(int32_t aNameId, Tdes& aFirst, Tdes& aSecond) {
        aSecond.SetLength(0);
        if (aNameId < 0 || ReadLabelText(aNameId, 0, aFirst) != 0) aFirst.SetLength(0);
        return aFirst.Length() > 0 ? 1 : 0;
    }
    // ---- the map's city list: its larger places, the largest first
    // The list's highest place type, 0 when the map has no city list.
    virtual int32_t CityListHighestType() { return 0; }
    virtual int32_t CityListCount() { return 0; }
    // Entry aIndex: 1 with a node record made from it (identifier -1, the
    // place type as its class, its position) and its name; 0 when it cannot
    // be read.
    virtual int32_t CityListEntry(int32_t /*aIndex*/, TNodeRec& /*aOut*/, int32_t& aName) {
        aName = -1;
        return 0;
    }
    // ---- what the route, location and border drawing read
    // A node's position (world): false when it cannot be read.
    virtual bool NodePosition(int32_t /*aNode*/, TPoint& /*aOut*/) { return false; }
    // Traffic keeps to the left at aPoint.
    virtual int32_t LeftHandTrafficAt(const TPoint& /*aPoint*/) { return 0; }
    // 1 when the line is a connector by the map's own rule (with its length
    // rule); 0 when not or unknown.
    virtual int32_t IsConnector(TLineRec& /*aLine*/) { return 0; }
    // The border-line records of a set (0 and 1 the layer sets, 2 the
    // overview set) at a level: their count and aRecords, 0 when none; and
    // a set's point data from aOffset (0, or a negative error).
    virtual int32_t BorderRecords(int32_t /*aSet*/, int32_t /*aLevel*/, const uint8_t*& aRecords) {
        aRecords = nullptr;
        return 0;
    }
    virtual int32_t ReadBorderData(int32_t /*aSet*/, int32_t /*aLevel*/, int32_t /*aOffset*/, uint8_t* /*aDest*/,
                                   int32_t /*aCount*/) {
        return KErrMapRead;
    }
    // The roads of the whole street of aLine (its connected lines of the
    // same name) appended to aOut: 0, or a negative error when the street
    // cannot be collected.
    virtual int32_t CollectStreetRoads(TLineRec& /*aLine*/, CRoadNodes& /*aOut*/) { return -1; }
    // Where the map's centre lies, for the rules of its labels: 0 elsewhere,
    // 1 Canada, 2 Taiwan; and whether its texts are laid out in words with
    // road-number shields (North America, Australia, Taiwan).
    virtual int32_t LabelRegion() const { return 0; }
    virtual int32_t LaysTextInWords() const { return 0; }
    // The region code of a world point (0 Europe, 1 British Isles, 2 USA,
    // 3 Canada, 6 Australia, 9 Taiwan, ...) and whether road numbers there
    // are drawn on shields (North America, Australia, Taiwan).
    virtual int32_t RegionOfPoint(const TPoint& /*aWorld*/, int32_t& aShieldRegion) const {
        aShieldRegion = 0;
        return 0;
    }
    // Maps of China or Taiwan whose centre lies in that country write their
    // labels two font sizes larger.
    virtual int32_t LargerLabelFont() const { return 0; }
    // The map asks for labels close to an axis to be written along it (the
    // map carries house-number sides and its centre lies in Taiwan or in
    // South-East Asia).
    virtual int32_t SnapsLabels() const { return 0; }
    // The map lays house numbers along their lines, an entry per side: their
    // texts carry a side letter per entry (a flag of the map information).
    virtual int32_t LaysHouseNumbersAlongLines() const { return 0; }
};
