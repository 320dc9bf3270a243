// The spatial cell index of a map: per detail level a tree of cells that
// splits the bounding rectangle at a latitude or a longitude until each leaf
// holds at most aMaxLeaf items, and names the leaf's items as one range of
// consecutive numbers. The index therefore decides the numbering: items are
// numbered level by level (level 0 first), and within a level leaf by leaf in
// walk order, so that the ranges of different levels never overlap.
//
// The node index uses it for the nodes of "cnode.dat"; the face index uses it
// for faces, with a class written into each leaf.
//
// Reach: a node's lines run away from it, and a line is found through the
// cells of its end nodes. Items may give the rectangle of everything they
// reach (a node: the shapes of all its lines); the index then ends every
// cell with its reach, the distance (1/100,000 degree) by which what the
// cell's items reach passes the cell's rectangle on any side, for a split
// cell the largest reach below it. A walk that widens each cell by its reach
// meets the cells of both ends of every line that passes its rectangle,
// however long the line. The reach takes the bits by which the cell size
// exceeds the cell's fields (the last bits of each cell); an index without
// reach has no such bits, and readers that do not know the reach read the
// fields as before and skip the rest of the cell.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"

namespace mapwriter {

constexpr int32_t KIndexLevels = 6;

// One item: its position, its detail level (0 to 5) and, for the face index
// only, its class.
struct TIndexItem {
    int32_t iX = 0, iY = 0;
    int32_t iLevel = 0;
    int32_t iClass = 0;
    // What the item reaches, inclusive (x1, y1, x2, y2); unset (x1 > x2):
    // the item's own point.
    int32_t iExtent[4] = {1, 1, 0, 0};
};

struct TCellIndex {
    std::vector<int32_t> iOrder;  // iOrder[k] = position in the input of the item numbered k
    int32_t iHeader[25] = {};     // header words 0..24 (bytes 0..99 of the 116-byte block; word 0 = cell data length)
    TBytes iCellData;             // the cell data that follow the header
    int32_t iCellCount = 0;       // cells written (all levels)
    int32_t iLeafCount = 0;
    int32_t iReachWidth = 0;      // bits of the reach at the end of each cell (0: no reach)
    int32_t iLargestReach = 0;
};

// aRect: x1, y1, x2, y2 (exclusive maxima); every item must lie inside.
// aClassWidth > 0 writes a class into each leaf (face index): leaves are
// split further while their items have different classes and can still be
// separated; a leaf's items are numbered by ascending class and the leaf's
// class is the lowest of them. Throws std::invalid_argument for a level
// outside 0..5, an item outside aRect, a class that does not fit the width
// and more than aMaxLeaf items (of one class, for the face index) at one point.
// The reach is written when some item has an extent that passes its leaf.
TCellIndex WriteCellIndex(const std::vector<TIndexItem>& aItems, const int32_t aRect[4], int32_t aClassWidth = 0,
                          int32_t aMaxLeaf = 100);

} // namespace mapwriter
