#include "tools/mapwriter/CellIndexWriter.h"

#include <algorithm>
#include <deque>
#include <stdexcept>

namespace mapwriter {

namespace {

// A cell of one level's tree while it is built. Children are indexes into
// the level's cell vector.
struct TBuildCell {
    bool iLeaf = true;
    int32_t iAxis = 0;         // split: 0 at a latitude (y), 1 at a longitude (x)
    int32_t iSplit = 0;
    int32_t iLower = -1, iUpper = -1;
    std::vector<int32_t> iItems;  // leaf: input positions
    int32_t iClass = 0;
    int32_t iNumber = -1;      // cell number in the index
    int32_t iChildNumber = -1; // split: the lower child's cell number (the upper one's is the next)
    int32_t iFirst = 0;        // leaf: first item number
    int64_t iRect[4] = {};     // x1, y1, x2, y2 (maxima exclusive), as a reader derives it
    int64_t iReach = 0;        // how far what the cell's items reach passes the rectangle
};

// An item while the tree is built: its point carried with it, so that the
// splits of a large index read their items in order instead of looking
// each one's point up at random among all of them.
struct TPlaced {
    int32_t iX = 0, iY = 0;
    int32_t iItem = 0;  // the input position
};

struct TLevelBuilder {
    const std::vector<TIndexItem>& iItems;
    int32_t iClassWidth;
    int32_t iMaxLeaf;
    std::vector<TBuildCell> iCells;
    int32_t iDepth = 0;
    // The level's items, each cell's a range of them, split in place.
    std::vector<TPlaced> iPlaced;

    using TIt = std::vector<TPlaced>::iterator;
    static int32_t Coord(const TPlaced& aItem, int32_t aAxis) { return aAxis ? aItem.iX : aItem.iY; }

    bool MixedClasses(TIt aBegin, TIt aEnd) const {
        if (iClassWidth <= 0 || aBegin == aEnd) return false;
        const int32_t first = iItems[size_t(aBegin->iItem)].iClass;
        for (TIt it = aBegin; it != aEnd; ++it)
            if (iItems[size_t(it->iItem)].iClass != first) return true;
        return false;
    }

    // The split position nearest the median where the coordinate changes
    // (in the order of the coordinate, then the item number; of two as
    // near, the lower): items below it go to the lower child. False when
    // all are equal. The nearest changes are where the median's run of
    // equal coordinates begins and ends, so a selection of the median and
    // one pass find it: no sort at every level of a large index. (Which
    // items lie below the split depends on their points alone, not on the
    // order the selection leaves them in.)
    bool ChooseSplit(TIt aBegin, TIt aEnd, int32_t aAxis, int32_t& aSplit, size_t& aDistance) const {
        const size_t count = size_t(aEnd - aBegin);
        if (count < 2) return false;
        const size_t half = count / 2;
        std::nth_element(aBegin, aBegin + std::ptrdiff_t(half), aEnd, [aAxis](const TPlaced& a, const TPlaced& b) {
            const int32_t ca = Coord(a, aAxis), cb = Coord(b, aAxis);
            return ca != cb ? ca < cb : a.iItem < b.iItem;
        });
        const int32_t median = Coord(aBegin[std::ptrdiff_t(half)], aAxis);
        size_t below = 0, upTo = 0;  // items below the median's coordinate, and up to it
        bool above = false;
        int32_t next = 0;  // the least coordinate above the median's
        for (TIt it = aBegin; it != aEnd; ++it) {
            const int32_t c = Coord(*it, aAxis);
            below += c < median;
            upTo += c <= median;
            if (c > median && (!above || c < next)) next = c, above = true;
        }
        const bool atStart = below > 0, atEnd = upTo < count;
        if (!atStart && !atEnd) return false;
        if (atStart && (!atEnd || half - below <= upTo - half)) {
            aSplit = median;
            aDistance = half - below;
        } else {
            aSplit = next;
            aDistance = upTo - half;
        }
        return true;
    }

    static int32_t Spread(TIt aBegin, TIt aEnd, int32_t aAxis) {
        int64_t lo = INT64_MAX, hi = INT64_MIN;
        for (TIt it = aBegin; it != aEnd; ++it) {
            lo = std::min<int64_t>(lo, Coord(*it, aAxis));
            hi = std::max<int64_t>(hi, Coord(*it, aAxis));
        }
        return int32_t(std::min<int64_t>(hi - lo, INT32_MAX));
    }

    // How far the item's extent passes the rectangle on any side.
    int64_t ReachOf(int32_t aItem, const int64_t aRect[4]) const {
        const TIndexItem& item = iItems[size_t(aItem)];
        if (item.iExtent[0] > item.iExtent[2] || item.iExtent[1] > item.iExtent[3]) return 0;
        return std::max({int64_t(0), aRect[0] - item.iExtent[0], aRect[1] - item.iExtent[1],
                         int64_t(item.iExtent[2]) + 1 - aRect[2], int64_t(item.iExtent[3]) + 1 - aRect[3]});
    }

    // The cell of the items in [aBegin, aEnd) of iPlaced.
    int32_t Build(size_t aBegin, size_t aEnd, int32_t aDepth, const int64_t aRect[4]) {
        iDepth = std::max(iDepth, aDepth);
        const int32_t index = int32_t(iCells.size());
        iCells.emplace_back();
        std::copy(aRect, aRect + 4, iCells[size_t(index)].iRect);
        const TIt begin = iPlaced.begin() + std::ptrdiff_t(aBegin), end = iPlaced.begin() + std::ptrdiff_t(aEnd);
        const bool wantSplit = int32_t(aEnd - aBegin) > iMaxLeaf || MixedClasses(begin, end);
        if (wantSplit) {
            // The axis of the larger spread first; the other when all items
            // share the first axis's coordinate.
            const int32_t first = Spread(begin, end, 1) >= Spread(begin, end, 0) ? 1 : 0;
            for (int32_t axis : {first, 1 - first}) {
                int32_t split = 0;
                size_t distance = 0;
                if (!ChooseSplit(begin, end, axis, split, distance)) continue;
                const TIt middle =
                    std::partition(begin, end, [axis, split](const TPlaced& aItem) { return Coord(aItem, axis) < split; });
                const size_t lowerEnd = aBegin + size_t(middle - begin);
                // The children's rectangles: the lower part below the split
                // (y when split at a latitude, x at a longitude).
                int64_t lowerRect[4], upperRect[4];
                std::copy(aRect, aRect + 4, lowerRect);
                std::copy(aRect, aRect + 4, upperRect);
                lowerRect[axis ? 2 : 3] = split;
                upperRect[axis ? 0 : 1] = split;
                const int32_t lowerCell = Build(aBegin, lowerEnd, aDepth + 1, lowerRect);
                const int32_t upperCell = Build(lowerEnd, aEnd, aDepth + 1, upperRect);
                TBuildCell& cell = iCells[index];
                cell.iLeaf = false;
                cell.iAxis = axis;
                cell.iSplit = split;
                cell.iLower = lowerCell;
                cell.iUpper = upperCell;
                cell.iReach = std::max(iCells[size_t(lowerCell)].iReach, iCells[size_t(upperCell)].iReach);
                return index;
            }
            if (int32_t(aEnd - aBegin) > iMaxLeaf)
                throw std::invalid_argument("more items at one point than a cell index leaf holds");
        }
        // A leaf: its items by ascending class (then input order).
        std::vector<int32_t> items;
        items.reserve(aEnd - aBegin);
        for (TIt it = begin; it != end; ++it) items.push_back(it->iItem);
        std::sort(items.begin(), items.end(), [&](int32_t a, int32_t b) {
            if (iClassWidth > 0 && iItems[a].iClass != iItems[b].iClass) return iItems[a].iClass < iItems[b].iClass;
            return a < b;
        });
        TBuildCell& cell = iCells[index];
        cell.iClass = items.empty() || iClassWidth <= 0 ? 0 : iItems[items[0]].iClass;
        for (int32_t i : items) cell.iReach = std::max(cell.iReach, ReachOf(i, aRect));
        cell.iItems = std::move(items);
        return index;
    }

    // Leaves in walk order (lower part first) get consecutive item numbers.
    void NumberItems(int32_t aCell, std::vector<int32_t>& aOrder) {
        TBuildCell& cell = iCells[aCell];
        if (!cell.iLeaf) {
            NumberItems(cell.iLower, aOrder);
            NumberItems(cell.iUpper, aOrder);
            return;
        }
        cell.iFirst = int32_t(aOrder.size());
        aOrder.insert(aOrder.end(), cell.iItems.begin(), cell.iItems.end());
    }
};

} // namespace

TCellIndex WriteCellIndex(const std::vector<TIndexItem>& aItems, const int32_t aRect[4], int32_t aClassWidth,
                          int32_t aMaxLeaf) {
    if (aMaxLeaf < 1) throw std::invalid_argument("a cell index leaf must hold an item");
    if (aClassWidth < 0 || aClassWidth > 32) throw std::invalid_argument("class width outside 0..32");
    if (aRect[0] >= aRect[2] || aRect[1] >= aRect[3]) throw std::invalid_argument("empty index rectangle");
    std::vector<TPlaced> byLevel[KIndexLevels];
    const int64_t bounds[4] = {aRect[0], aRect[1], aRect[2], aRect[3]};
    for (size_t i = 0; i < aItems.size(); ++i) {
        const TIndexItem& item = aItems[i];
        if (item.iLevel < 0 || item.iLevel >= KIndexLevels) throw std::invalid_argument("index level outside 0..5");
        if (item.iX < aRect[0] || item.iX >= aRect[2] || item.iY < aRect[1] || item.iY >= aRect[3])
            throw std::invalid_argument("index item outside the rectangle");
        if (aClassWidth > 0 && (item.iClass < 0 || (aClassWidth < 32 && (uint32_t(item.iClass) >> aClassWidth) != 0)))
            throw std::invalid_argument("class does not fit its width");
        byLevel[item.iLevel].push_back(TPlaced{item.iX, item.iY, int32_t(i)});
    }

    TCellIndex index;
    std::vector<TLevelBuilder> levels;
    levels.reserve(KIndexLevels);
    for (int32_t level = 0; level < KIndexLevels; ++level) {
        levels.push_back(TLevelBuilder{aItems, aClassWidth, aMaxLeaf, {}, 0, std::move(byLevel[level])});
        TLevelBuilder& builder = levels.back();
        if (builder.iPlaced.empty()) continue;
        builder.Build(0, builder.iPlaced.size(), 1, bounds);
        std::vector<TPlaced>().swap(builder.iPlaced);
        builder.NumberItems(0, index.iOrder);
    }

    // Cell numbers: each level's tree breadth first, so that the two
    // children of a split are consecutive and follow their parent.
    int32_t next = 0;
    int64_t splitMin = INT64_MAX, splitMax = INT64_MIN;
    int64_t firstMax = 0, countMin = INT64_MAX, countMax = 0;
    int32_t childMax = 0;
    int64_t reachMax = 0;
    for (int32_t level = 0; level < KIndexLevels; ++level) {
        TLevelBuilder& b = levels[level];
        if (!b.iCells.empty()) reachMax = std::max(reachMax, b.iCells[0].iReach);
        index.iHeader[1 + level] = 0;
        index.iHeader[7 + level] = -1;
        if (b.iCells.empty()) continue;
        index.iHeader[1 + level] = next;
        index.iHeader[7 + level] = b.iDepth;
        std::deque<int32_t> queue{0};
        b.iCells[0].iNumber = next++;
        while (!queue.empty()) {
            TBuildCell& cell = b.iCells[queue.front()];
            queue.pop_front();
            if (cell.iLeaf) {
                firstMax = std::max<int64_t>(firstMax, cell.iFirst);
                countMin = std::min<int64_t>(countMin, int64_t(cell.iItems.size()));
                countMax = std::max<int64_t>(countMax, int64_t(cell.iItems.size()));
                ++index.iLeafCount;
                continue;
            }
            cell.iChildNumber = next;
            b.iCells[cell.iLower].iNumber = next++;
            b.iCells[cell.iUpper].iNumber = next++;
            childMax = std::max(childMax, cell.iChildNumber);
            splitMin = std::min<int64_t>(splitMin, cell.iSplit);
            splitMax = std::max<int64_t>(splitMax, cell.iSplit);
            queue.push_back(cell.iLower);
            queue.push_back(cell.iUpper);
        }
    }
    index.iHeader[13] = -1;  // level 6 is never used
    index.iCellCount = next;
    if (splitMin == INT64_MAX) splitMin = splitMax = 0;
    if (countMin == INT64_MAX) countMin = countMax = 0;

    const int32_t splitWidth = BitsFor(uint64_t(splitMax - splitMin));
    const int32_t childWidth = BitsFor(uint64_t(childMax));
    const int32_t firstWidth = BitsFor(uint64_t(firstMax));
    const int32_t countWidth = BitsFor(uint64_t(countMax - countMin));
    // Extents and rectangles are 32-bit: a reach always fits in 32 bits.
    const int32_t reachWidth = BitsFor(uint64_t(reachMax));
    const int32_t fieldBits = std::max(2 + splitWidth + childWidth, 1 + firstWidth + countWidth + aClassWidth);
    const int32_t cellSize = fieldBits + reachWidth;
    index.iReachWidth = reachWidth;
    index.iLargestReach = int32_t(std::min<int64_t>(reachMax, INT32_MAX));
    for (int32_t i = 0; i < 4; ++i) index.iHeader[14 + i] = aRect[i];
    index.iHeader[18] = int32_t(countMin);
    index.iHeader[19] = int32_t(splitMin);
    index.iHeader[20] = splitWidth;
    index.iHeader[21] = childWidth;
    index.iHeader[22] = firstWidth;
    index.iHeader[23] = countWidth;
    index.iHeader[24] = cellSize;

    // The cells in number order, each padded to the cell size.
    std::vector<const TBuildCell*> byNumber(size_t(next), nullptr);
    for (const TLevelBuilder& b : levels)
        for (const TBuildCell& cell : b.iCells) byNumber[size_t(cell.iNumber)] = &cell;
    TBitBuffer bits;
    for (int32_t n = 0; n < next; ++n) {
        const TBuildCell& cell = *byNumber[size_t(n)];
        const uint64_t start = bits.BitCount();
        if (cell.iLeaf) {
            bits.WriteBit(false);
            bits.Write(uint32_t(cell.iFirst), firstWidth);
            bits.Write(uint32_t(int64_t(cell.iItems.size()) - countMin), countWidth);
            if (aClassWidth > 0) bits.Write(uint32_t(cell.iClass), aClassWidth);
        } else {
            bits.WriteBit(true);
            bits.WriteBit(cell.iAxis == 1);
            bits.Write(uint32_t(int64_t(cell.iSplit) - splitMin), splitWidth);
            bits.Write(uint32_t(cell.iChildNumber), childWidth);
        }
        const uint64_t used = bits.BitCount() - start;
        for (uint64_t pad = used; pad < uint64_t(fieldBits); pad += 32)
            bits.Write(0, int(std::min<uint64_t>(32, uint64_t(fieldBits) - pad)));
        bits.Write(uint32_t(cell.iReach), reachWidth);
    }
    bits.PadToWord();
    index.iCellData = bits.Bytes();
    index.iHeader[0] = int32_t(index.iCellData.size());
    return index;
}

} // namespace mapwriter
