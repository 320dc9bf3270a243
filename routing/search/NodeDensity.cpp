/*
 * Answers how many road nodes lie in a box from a raster built once over the map. Build scans the
 * levels, sizes the raster to the nodes found, sorts them by cell and then forms running sums per
 * level. Count takes the block of cells wholly inside the box from those sums and tests single
 * nodes only in the ring around it. Both sides must agree on origin and cell size, so these fields
 * change only together with the node list and the sums.
 */
#include "routing/search/NodeDensity.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "foundation/stream/MapRecords.h"

namespace {

// Nodes per raster cell aimed at: few enough that the cells along a box's
// edges are quickly looked through, many enough that the sums stay small.
constexpr int64_t KNodesPerCell = 8;
constexpr int32_t KMaxCellsPerSide = 4096;
// Beyond the map's bounds, so that a node on their edge is scanned too.
constexpr int32_t KBoundsMargin = 1000;

// Division that rounds down for negative values too, where plain division rounds towards zero: -1
// / 100 gives -1 here, so a point just left of the raster doesn't fall into column 0. The divisor
// must be positive.
int64_t FloorDiv(int64_t aA, int64_t aB) { return aA >= 0 ? aA / aB : -((-aA + aB - 1) / aB); }
int64_t CeilDiv(int64_t aA, int64_t aB) { return -FloorDiv(-aA, aB); }

}  // namespace

// With iBuilt false, Count answers -1 until the next successful Build.
void CNodeDensity::Clear() {
    iBuilt = false;
    iNodes = {};
    iCellStart = {};
    for (auto& s : iSums) s = {};
    iCols = iRows = 0;
}

int64_t CNodeDensity::Memory() const {
    // Capacity and not size, since that is what the vectors hold.
    int64_t bytes = int64_t(iNodes.capacity() * sizeof(TNode) + iCellStart.capacity() * sizeof(uint32_t));
    for (const auto& s : iSums) bytes += int64_t(s.capacity() * sizeof(uint32_t));
    return bytes;
}

bool CNodeDensity::Build(MRoadGraph& aMap) {
    Clear();
    std::unique_ptr<CAreaResolver> resolver(aMap.NewAreaResolver());
    if (!resolver) return false;
    TRect area = aMap.MapBounds();
    area.left -= KBoundsMargin;
    area.top -= KBoundsMargin;
    area.right += KBoundsMargin;
    area.bottom += KBoundsMargin;
    std::vector<TNode> nodes;
    // Levels index perLevel and iSums, so the scan stops at KLevels - 1 even if the map has more.
    const int32_t top = std::min(std::max(aMap.MaxNodeLevel(), 0), KLevels - 1);
    for (int32_t level = 0; level <= top; ++level) {
        // A level whose scan doesn't start adds no nodes; the others are still counted.
        if (aMap.BeginNodeScan(area, level, level, *resolver) != 0) continue;
        while (TNodeRec* node = aMap.NextNodeInArea(*resolver))
            if (level > 0 || node->iClass < 4) nodes.push_back(TNode{node->iX, node->iY, level});
    }
    if (nodes.empty()) {
        iBuilt = true;  // a map without roads: every box is empty
        return true;
    }
    int32_t minX = nodes[0].iX, maxX = minX, minY = nodes[0].iY, maxY = minY;
    for (const TNode& n : nodes) {
        minX = std::min(minX, n.iX);
        maxX = std::max(maxX, n.iX);
        minY = std::min(minY, n.iY);
        maxY = std::max(maxY, n.iY);
    }
    // Both edge nodes count, hence the + 1; it also keeps the height from being zero when all
    // nodes share one row.
    const int64_t width = int64_t(maxX) - minX + 1, height = int64_t(maxY) - minY + 1;
    const double cells = std::max<double>(1.0, double(nodes.size()) / KNodesPerCell);
    const double aspect = double(width) / double(height);
    // Columns follow the shape of the area so that cells come out roughly square. 800 nodes over
    // 2000 by 1000 units aim at 100 cells: sqrt(100 * 2) gives 14 columns, and 100 / 14 rounded up
    // gives 8 rows.
    iCols = std::clamp(int32_t(std::lround(std::sqrt(cells * aspect))), 1, KMaxCellsPerSide);
    iRows = std::clamp(int32_t(std::ceil(cells / iCols)), 1, KMaxCellsPerSide);
    // Rounded up so that the columns cover the full width: 2000 / 14 becomes 143, and 14 * 143 =
    // 2002.
    iCellWidth = int32_t(CeilDiv(width, iCols));
    iCellHeight = int32_t(CeilDiv(height, iRows));
    iLeft = minX;
    iTop = minY;
    const size_t cellCount = size_t(iCols) * size_t(iRows);
    // RowOf and ColOf read the origin, cell sizes and counts, so those must be set before this is
    // called.
    auto cellOf = [this](const TNode& aNode) {
        return size_t(RowOf(aNode.iY)) * size_t(iCols) + size_t(ColOf(aNode.iX));
    };
    iCellStart.assign(cellCount + 1, 0);
    // Counting sort: each cell's count goes one slot further on, so the running sum turns slot c
    // into the start of cell c and the last slot into the total.
    for (const TNode& n : nodes) ++iCellStart[cellOf(n) + 1];
    for (size_t c = 0; c < cellCount; ++c) iCellStart[c + 1] += iCellStart[c];
    iNodes.resize(nodes.size());
    std::vector<uint32_t> next(iCellStart.begin(), iCellStart.end() - 1);
    for (const TNode& n : nodes) iNodes[next[cellOf(n)]++] = n;
    const size_t stride = size_t(iCols) + 1;
    // Row 0 and column 0 of the sums stay zero, which spares the lookups below a special case at
    // the edges.
    for (int32_t k = 0; k < KLevels; ++k) iSums[k].assign(stride * (size_t(iRows) + 1), 0);
    for (int32_t r = 0; r < iRows; ++r)
        for (int32_t c = 0; c < iCols; ++c) {
            uint32_t perLevel[KLevels] = {};
            const size_t cell = size_t(r) * size_t(iCols) + size_t(c);
            for (uint32_t i = iCellStart[cell]; i < iCellStart[cell + 1]; ++i) ++perLevel[iNodes[i].iLevel];
            uint32_t upTo = 0;
            for (int32_t k = 0; k < KLevels; ++k) {
                upTo += perLevel[k];
                std::vector<uint32_t>& s = iSums[k];
                const size_t at = (size_t(r) + 1) * stride + size_t(c) + 1;
                // The cell itself plus the sums to its left and above, less the block that both of
                // these contain.
                s[at] = upTo + s[at - 1] + s[at - stride] - s[at - stride - 1];
            }
        }
    iBuilt = true;
    return true;
}

// Clamps to the raster, so it can't tell that a point lies outside; Count therefore works out its
// own columns and rows.
int32_t CNodeDensity::ColOf(int64_t aX) const {
    return int32_t(std::clamp<int64_t>(FloorDiv(aX - iLeft, iCellWidth), 0, iCols - 1));
}

int32_t CNodeDensity::RowOf(int64_t aY) const {
    return int32_t(std::clamp<int64_t>(FloorDiv(aY - iTop, iCellHeight), 0, iRows - 1));
}

// All four cell bounds are inclusive. The four corner reads take constant time whatever the size
// of the block.
int64_t CNodeDensity::CellSum(int32_t aLevel, int32_t aCol0, int32_t aRow0, int32_t aCol1, int32_t aRow1) const {
    const std::vector<uint32_t>& s = iSums[aLevel];
    const size_t stride = size_t(iCols) + 1;
    auto at = [&](int32_t aCol, int32_t aRow) { return int64_t(s[size_t(aRow) * stride + size_t(aCol)]); };
    return at(aCol1 + 1, aRow1 + 1) - at(aCol0, aRow1 + 1) - at(aCol1 + 1, aRow0) + at(aCol0, aRow0);
}

int32_t CNodeDensity::Count(const TRect& aArea, int32_t aLevel, int32_t aEnough) const {
    if (!iBuilt) return -1;
    if (iNodes.empty() || aArea.right <= aArea.left || aArea.bottom <= aArea.top) return 0;
    const int32_t level = std::clamp(aLevel, 0, KLevels - 1);
    // The cells the box touches.
    const int64_t colL = FloorDiv(int64_t(aArea.left) - iLeft, iCellWidth);
    // The right edge is exclusive, so the last column touched is that of right - 1. The 64-bit
    // step keeps the difference of two far coordinates from overflowing.
    const int64_t colR = FloorDiv(int64_t(aArea.right) - 1 - iLeft, iCellWidth);
    const int64_t rowT = FloorDiv(int64_t(aArea.top) - iTop, iCellHeight);
    const int64_t rowB = FloorDiv(int64_t(aArea.bottom) - 1 - iTop, iCellHeight);
    if (colR < 0 || rowB < 0 || colL >= iCols || rowT >= iRows) return 0;
    const int32_t c0 = int32_t(std::max<int64_t>(colL, 0)), c1 = int32_t(std::min<int64_t>(colR, iCols - 1));
    const int32_t r0 = int32_t(std::max<int64_t>(rowT, 0)), r1 = int32_t(std::min<int64_t>(rowB, iRows - 1));
    // The cells wholly inside it (the raster's outer cells hold no node
    // beyond the raster's edge).
    const int32_t i0 = int32_t(std::max<int64_t>(CeilDiv(int64_t(aArea.left) - iLeft, iCellWidth), 0));
    // With cells 100 wide from 0, a box from 150 to 430 touches columns 1 to 4, but only 2 and 3
    // lie wholly inside.
    const int32_t i1 = int32_t(std::min<int64_t>(FloorDiv(int64_t(aArea.right) - iLeft, iCellWidth) - 1, iCols - 1));
    const int32_t j0 = int32_t(std::max<int64_t>(CeilDiv(int64_t(aArea.top) - iTop, iCellHeight), 0));
    const int32_t j1 = int32_t(std::min<int64_t>(FloorDiv(int64_t(aArea.bottom) - iTop, iCellHeight) - 1, iRows - 1));
    const bool inner = i0 <= i1 && j0 <= j1;
    int64_t count = inner ? CellSum(level, i0, j0, i1, j1) : 0;
    // Enough is tested once per row, so the count may overshoot within a row; the return caps it.
    for (int32_t r = r0; r <= r1 && count < aEnough; ++r)
        for (int32_t c = c0; c <= c1; ++c) {
            if (inner && r >= j0 && r <= j1 && c >= i0 && c <= i1) {
                c = i1;  // past the inner block on this row
                continue;
            }
            const size_t cell = size_t(r) * size_t(iCols) + size_t(c);
            for (uint32_t i = iCellStart[cell]; i < iCellStart[cell + 1]; ++i) {
                const TNode& n = iNodes[i];
                if (n.iLevel <= level && aArea.Contains(TPoint(n.iX, n.iY))) ++count;
            }
        }
    return int32_t(std::min<int64_t>(count, aEnough));
}
