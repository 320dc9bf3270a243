// CNodeDensity: how many road nodes of the map lie in a rectangle, by detail
// level, without reading the map again. The level radii of every leg ask
// that question a few dozen times around both ends of the leg, with boxes
// growing until enough nodes lie in them; scanning the map's node cells for
// each box cost more than the search of a short route itself. The counts are
// those of a scan of the map's node cells: level 0 counts only the nodes of
// classes below 4 (places stand there too and say nothing of the roads), the
// levels above it every node they hold.
//
// Built once per map from one scan of each level: the nodes sorted into a
// raster of cells of about eight nodes each, with running sums per level over
// the raster, so that a box adds the cells wholly inside it from the sums and
// looks at the nodes of the cells along its edges only.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/geometry/Geometry.h"

class MRoadGraph;

class CNodeDensity {
public:
    static constexpr int32_t KLevels = 6;

    // Reads the map's nodes; false when no area resolver can be made (Count
    // then answers -1).
    bool Build(MRoadGraph& aMap);
    bool IsBuilt() const { return iBuilt; }
    // Nodes inside aArea (right and bottom edges exclusive) on level 0 (of
    // classes below 4) and on levels 1 to aLevel; at most aEnough.
    int32_t Count(const TRect& aArea, int32_t aLevel, int32_t aEnough) const;
    void Clear();
    // Bytes held.
    int64_t Memory() const;

private:
    struct TNode {
        int32_t iX, iY;
        int32_t iLevel;
    };
    int64_t CellSum(int32_t aLevel, int32_t aCol0, int32_t aRow0, int32_t aCol1, int32_t aRow1) const;
    int32_t ColOf(int64_t aX) const;
    int32_t RowOf(int64_t aY) const;

    bool iBuilt = false;
    int32_t iLeft = 0, iTop = 0;
    int32_t iCellWidth = 1, iCellHeight = 1;
    int32_t iCols = 0, iRows = 0;
    std::vector<TNode> iNodes;        // by cell, row after row
    std::vector<uint32_t> iCellStart;  // iCols * iRows + 1
    // Per level k: nodes of levels up to k in the cells above and left of
    // (col, row), (iCols + 1) * (iRows + 1) entries each.
    std::vector<uint32_t> iSums[KLevels];
};
