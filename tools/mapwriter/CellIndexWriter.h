// The spatial cell index of a map: per detail level a tree of cells that
// splits the bounding rectangle at a latitude or a longitude until each leaf
// holds at most aMaxLeaf items, and names the leaf's items as one range of
// consecutive numbers. The index therefore decides the numbering: items are
// numbered level by level (level 0 first), and within a level leaf by leaf in
// walk order, so that the ranges of different levels never overlap.
//
// The node index uses it for the nodes of "cnode.dat"; the face index uses it
// for faces, with a class written into each leaf.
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
};

struct TCellIndex {
    std::vector<int32_t> iOrder;  // iOrder[k] = position in the input of the item numbered k
    int32_t iHeader[25] = {};     // header words 0..24 (bytes 0..99 of the 116-byte block; word 0 = cell data length)
    TBytes iCellData;             // the cell data that follow the header
    int32_t iCellCount = 0;       // cells written (all levels)
    int32_t iLeafCount = 0;
};

// aRect: x1, y1, x2, y2 (exclusive maxima); every item must lie inside.
// aClassWidth > 0 writes a class into each leaf (face index): leaves are
// split further while their items have different classes and can still be
// separated; a leaf's items are numbered by ascending class and the leaf's
// class is the lowest of them. Throws std::invalid_argument for a level
// outside 0..5, an item outside aRect, a class that does not fit the width
// and more than aMaxLeaf items (of one class, for the face index) at one point.
TCellIndex WriteCellIndex(const std::vector<TIndexItem>& aItems, const int32_t aRect[4], int32_t aClassWidth = 0,
                          int32_t aMaxLeaf = 100);

} // namespace mapwriter
