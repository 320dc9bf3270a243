/*
 * Encodes the faces of one layer into the bytes of a data file and, on request, a second block
 * with the layer's values. WriteFaceLayer builds a cell index over the faces, lists its leaves and
 * writes the faces cell by cell, in the index's order, as Huffman symbols and raw bits. Face runs
 * twice over the faces: first to collect the symbols from which the codes are built, then to write
 * with those codes, so both runs have to emit the same symbols. Versions 760 and 810 change where
 * values are stored and how first points and signs are written.
 */
#include "tools/mapwriter/FaceWriter.h"

#include <algorithm>
#include <climits>
#include <map>
#include <stdexcept>

#include "DataCore/Database/records/Faces.h"
#include "tools/mapwriter/CellIndexWriter.h"
#include "tools/mapwriter/SymbolSink.h"

namespace mapwriter {

namespace {

// A delta symbol below 1023 is the size of a step; 1023 says that the size follows as raw bits, so
// a step of exactly 1023 is escaped too.
constexpr uint32_t KEscape = 1023;
// Stands before the first step of every ring after the first. It lies above the sizes and the
// escape, so a reader can tell it from both.
constexpr uint32_t KRingMarker = 1024;
// Counts the outline as well, which leaves room for 39 holes.
constexpr size_t KMaxRings = 40;
constexpr uint32_t KFaceExtra = KFeatureFaceExtra, KFaceKindTable = KFeatureFaceKindTable,
                   KSecondOrder = KFeatureSecondOrderDeltas, KFaceHoles = KFeatureFaceHoles;

// One list for each Huffman code, filled by the collecting pass. CodeOf uses only how often a
// symbol occurs, not its place in the list.
struct TFaceSymbols {
    std::vector<uint32_t> iKind, iCount, iDelta;
};
using TSink = TSymbolSink<TFaceSymbols>;

// The pointers stay null in the collecting pass, when no codes exist yet. They own nothing: the
// codes have to outlive the writing pass.
struct TFaceCodes {
    const THuffmanCode* iKind = nullptr;
    const THuffmanCode* iCount = nullptr;
    const THuffmanCode* iDelta = nullptr;
};

// Where a face's first point is measured from.
struct TOrigin {
    // A first point is stored as its distance from the base in iXBits and iYBits bits, so it may
    // not lie below or left of the base.
    int32_t iBaseX = 0, iBaseY = 0, iXBits = 0, iYBits = 0;
};

// The face class (kind index) and the width of classes in the face index.
struct TKindClasses {
    // Held by reference, so the descriptor has to outlive this object.
    const TFaceLayerDesc& iDesc;
    int32_t iWidth = 4;

    explicit TKindClasses(const TFaceLayerDesc& aDesc) : iDesc(aDesc) {
        if (aDesc.iFeatures & KFaceKindTable) {
            const size_t k = aDesc.iKindList.size();
            // Sized from the number of kinds, not from the last index, which leaves the highest
            // class free for unlisted kinds: three kinds take 2 bits, with classes 0 to 2 for them
            // and 3 for the rest.
            iWidth = k <= 1 ? 1 : BitsFor(k);
        }
    }
    bool Own() const { return (iDesc.iFeatures & KFaceKindTable) != 0; }
    // Listed kinds: their index; on a map with its own list an unlisted kind
    // takes the highest class, so that it comes last in its cell.
    int32_t ClassOf(int32_t aKind) const {
        if (Own()) {
            for (size_t i = 0; i < iDesc.iKindList.size(); ++i)
                if (iDesc.iKindList[i] == aKind) return int32_t(i);
            return int32_t((1u << iWidth) - 1);
        }
        // Without an own list the class is the kind's first position in the fixed row for the
        // map's kind, and a kind that is not in the row is refused instead of getting a catch-all
        // class.
        const uint8_t* row = FixedFaceKindRow(iDesc.iMapKind);
        for (int32_t i = 0; i < KFaceKindIndexes; ++i)
            if (row[i] == aKind) {
                // The width stays 4 on this path, so only positions 0 to 15 can be stored.
                if (i >= (1 << iWidth)) throw std::invalid_argument("face kind index does not fit the class width");
                return i;
            }
        throw std::invalid_argument("face kind outside the fixed kind table");
    }
    // WriteFaceLayer asks this so that an unlisted kind does not lower its cell's level. With the
    // fixed table the answer is true for any kind, as ClassOf has already refused the unknown
    // ones.
    bool Listed(int32_t aKind) const {
        return !Own() || std::find(iDesc.iKindList.begin(), iDesc.iKindList.end(), aKind) != iDesc.iKindList.end();
    }
};

// Writes one step as a size and a sign: -5 becomes symbol 5 and a sign bit of 1, and -2000 becomes
// the escape, 2000 in iEscapeBits bits and a sign bit of 1.
void Value(TSink& aSink, const TFaceCodes& aCodes, const TFaceLayerDesc& aDesc, int64_t aValue, bool aTwoPoints) {
    const uint64_t magnitude = uint64_t(aValue < 0 ? -aValue : aValue);
    if (magnitude >= KEscape) {
        if (aDesc.iEscapeBits < 32 && (magnitude >> aDesc.iEscapeBits) != 0)
            throw std::invalid_argument("face step beyond the escape width");
        aSink.Code(aCodes.iDelta, &TFaceSymbols::iDelta, KEscape);
        aSink.Bits(uint32_t(magnitude), aDesc.iEscapeBits);
    } else {
        aSink.Code(aCodes.iDelta, &TFaceSymbols::iDelta, uint32_t(magnitude));
    }
    // Before version 810 each value has a sign bit, even zero. From 810 on, zero has none and
    // neither has a step of a two-point face, so a negative step there could not be told from a
    // positive one and is refused.
    if (aDesc.iVersion < 810 || (magnitude != 0 && !aTwoPoints)) {
        aSink.Bits(aValue < 0 ? 1 : 0, 1);
    } else if (aValue < 0) {
        throw std::invalid_argument("a two-point face needs its second point above and right of its first");
    }
}

void Face(TSink& aSink, const TFaceDesc& aFace, const TFaceCodes& aCodes, const TFaceLayerDesc& aDesc,
          const TOrigin& aOrigin) {
    // The rings are joined into one run of points, and ringStarts remembers where each begins, so
    // that the steps can run on from one ring to the next.
    std::vector<TFacePoint> points;
    std::vector<size_t> ringStarts;
    for (const std::vector<TFacePoint>& ring : aFace.iRings) {
        if (ring.empty()) throw std::invalid_argument("a face ring without points");
        ringStarts.push_back(points.size());
        points.insert(points.end(), ring.begin(), ring.end());
    }
    const bool mapHoles = (aDesc.iFeatures & KFaceHoles) != 0;
    if (points.empty()) throw std::invalid_argument("a face without points");
    if (aFace.iRings.size() > KMaxRings) throw std::invalid_argument("more rings than a face holds");
    if (aFace.iRings.size() > 1 && !mapHoles) throw std::invalid_argument("holes on a map without them");

    aSink.Code(aCodes.iKind, &TFaceSymbols::iKind, uint32_t(aFace.iKind));
    if (aDesc.iFeatures & KFaceExtra) {
        // One bit tells whether an extra value follows; a negative iExtra means there is none.
        aSink.Bits(aFace.iExtra >= 0 ? 1 : 0, 1);
        if (aFace.iExtra >= 0) aSink.Bits(uint32_t(aFace.iExtra), aDesc.iExtraBits);
    }
    // The count covers the points of all rings together; the markers among the steps divide them.
    aSink.Code(aCodes.iCount, &TFaceSymbols::iCount, uint32_t(points.size()));
    // iHoleBit can set the bit on a face of a single ring, so a set bit does not prove that a
    // marker follows.
    const bool holes = mapHoles && (aFace.iRings.size() > 1 || aFace.iHoleBit);
    if (mapHoles) aSink.Bits(holes ? 1 : 0, 1);
    // Taken in 64 bits, since the distance between two 32-bit coordinates may not fit in 32. The
    // collecting pass uses a base of INT32_MIN and 32 bits, so this check refuses points only in
    // the writing pass.
    const int64_t ox = int64_t(points[0].x) - aOrigin.iBaseX, oy = int64_t(points[0].y) - aOrigin.iBaseY;
    if (ox < 0 || oy < 0 || (aOrigin.iXBits < 32 && (ox >> aOrigin.iXBits) != 0) ||
        (aOrigin.iYBits < 32 && (oy >> aOrigin.iYBits) != 0))
        throw std::invalid_argument("first point outside its base and widths");
    aSink.Bits(uint32_t(ox), aOrigin.iXBits);
    aSink.Bits(uint32_t(oy), aOrigin.iYBits);

    const bool twoPoints = points.size() == 2;
    int64_t lastX = 0, lastY = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        int64_t dx = int64_t(points[i].x) - points[i - 1].x, dy = int64_t(points[i].y) - points[i - 1].y;
        // Second-order steps store the change from the step before: x values 0, 10, 25 have steps
        // 10 and 15 and are stored as 10 and 5. The previous step starts at zero and is not reset
        // at a new ring, so a reader has to carry it across the marker too.
        if (aDesc.iFeatures & KSecondOrder) {
            const int64_t sx = dx - lastX, sy = dy - lastY;
            lastX = dx;
            lastY = dy;
            dx = sx;
            dy = sy;
        }
        // The marker goes before both values of the step that leads from the last point of one
        // ring to the first point of the next. The first ring's start is skipped, as it is
        // implied.
        if (std::find(ringStarts.begin() + 1, ringStarts.end(), i) != ringStarts.end())
            aSink.Code(aCodes.iDelta, &TFaceSymbols::iDelta, KRingMarker);
        Value(aSink, aCodes, aDesc, dx, twoPoints);
        Value(aSink, aCodes, aDesc, dy, twoPoints);
    }
}

// Bits of a written cell index.
uint32_t BitsAt(const TBytes& aBytes, uint64_t aBit, int32_t aCount) {
    // Bits are taken lowest first within each byte, and bits past the end read as zero.
    uint32_t value = 0;
    for (int32_t i = 0; i < aCount; ++i, ++aBit)
        if (aBit / 8 < aBytes.size() && ((aBytes[aBit / 8] >> (aBit % 8)) & 1)) value |= 1u << i;
    return value;
}

// The leaves of the written face index with their rectangles.
void ListLeaves(const TCellIndex& aIndex, int32_t aClassWidth, int32_t aCell, const int32_t aRect[4],
                int32_t aLevel, std::vector<TFaceCellInfo>& aOut) {
    const int32_t* h = aIndex.iHeader;
    // Cells have a fixed width of h[24] bits, so a cell's number gives its position directly. The
    // first bit tells a split cell from a leaf.
    uint64_t bit = uint64_t(aCell) * uint64_t(h[24]);
    if (BitsAt(aIndex.iCellData, bit++, 1)) {
        const int32_t axis = int32_t(BitsAt(aIndex.iCellData, bit++, 1));
        // The base is added in unsigned arithmetic, so a negative one works too: a base of -100
        // with a stored 30 gives -70.
        const int32_t split = int32_t(BitsAt(aIndex.iCellData, bit, h[20]) + uint32_t(h[19]));
        const int32_t child = int32_t(BitsAt(aIndex.iCellData, bit + uint64_t(h[20]), h[21]));
        int32_t lower[4] = {aRect[0], aRect[1], aRect[2], aRect[3]}, upper[4] = {aRect[0], aRect[1], aRect[2], aRect[3]};
        // Axis 1 splits x, axis 0 splits y. The lower part ends at the split and the upper part
        // starts there; the two children lie next to each other, at child and child + 1.
        lower[axis ? 2 : 3] = split;
        upper[axis ? 0 : 1] = split;
        ListLeaves(aIndex, aClassWidth, child, lower, aLevel, aOut);
        ListLeaves(aIndex, aClassWidth, child + 1, upper, aLevel, aOut);
        return;
    }
    TFaceCellInfo cell;
    cell.iFirst = int32_t(BitsAt(aIndex.iCellData, bit, h[22]));
    bit += uint64_t(h[22]);
    cell.iCount = int32_t(BitsAt(aIndex.iCellData, bit, h[23]) + uint32_t(h[18]));
    cell.iClass = int32_t(BitsAt(aIndex.iCellData, bit + uint64_t(h[23]), aClassWidth));
    cell.iIndexLevel = aLevel;
    std::copy(aRect, aRect + 4, cell.iRect);
    // Empty leaves are dropped, because WriteFaceLayer files each cell under its first face and an
    // empty one has none.
    if (cell.iCount > 0) aOut.push_back(cell);
}

TOrigin MapWideOrigin(const TFaceLayerDesc& aDesc) {
    TOrigin origin{aDesc.iBaseX, aDesc.iBaseY, aDesc.iXBits, aDesc.iYBits};
    // The descriptor's base and widths count only when both widths are given. If either is
    // negative, all four values are worked out from the faces' first points.
    if (aDesc.iXBits >= 0 && aDesc.iYBits >= 0) return origin;
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (const TFaceDesc& face : aDesc.iFaces)
        if (!face.iRings.empty() && !face.iRings[0].empty()) {
            minX = std::min<int64_t>(minX, face.iRings[0][0].x);
            minY = std::min<int64_t>(minY, face.iRings[0][0].y);
            maxX = std::max<int64_t>(maxX, face.iRings[0][0].x);
            maxY = std::max<int64_t>(maxY, face.iRings[0][0].y);
        }
    // No face has a point, so a one-bit origin at zero stands in and the subtraction below is
    // never made on the start values.
    if (minX == INT64_MAX) return TOrigin{0, 0, 1, 1};
    // At least one bit is kept even when all first points share a coordinate. First points with x
    // from 100 to 355 give base 100 and a span of 255, which takes 8 bits.
    return TOrigin{int32_t(minX), int32_t(minY), std::max(1, BitsFor(uint64_t(maxX - minX))),
                   std::max(1, BitsFor(uint64_t(maxY - minY)))};
}

// The base is the cell's lower corner, so first points need only the bits of the cell's own
// extent. The unsigned difference also holds for spans above INT32_MAX: -100 to 400 gives 500.
TOrigin CellOrigin(const TFaceCellInfo& aCell) {
    return TOrigin{aCell.iRect[0], aCell.iRect[1], BitsFor(uint32_t(aCell.iRect[2]) - uint32_t(aCell.iRect[0])),
                   BitsFor(uint32_t(aCell.iRect[3]) - uint32_t(aCell.iRect[1]))};
}

THuffmanCode CodeOf(const std::vector<uint32_t>& aSymbols) {
    std::map<uint32_t, uint64_t> counts;
    for (uint32_t s : aSymbols) ++counts[s];
    // A layer without faces has no symbols; symbol 0 is put in so that a code can still be built
    // and its table written.
    if (counts.empty()) counts[0] = 1;
    return THuffmanCode::FromCounts(counts);
}

void Append(TBytes& aOut, const TBytes& aMore) { aOut.insert(aOut.end(), aMore.begin(), aMore.end()); }

} // namespace

// Runs the collecting pass alone. Before version 760 the code in iShapeDelta is used for the
// steps, so it has to cover the symbols returned here for each layer written with it.
std::vector<uint32_t> FaceDeltaSymbols(const TFaceLayerDesc& aDesc) {
    TFaceSymbols symbols;
    TSink sink;
    sink.iSymbols = &symbols;
    // Origins do not change the symbols; the widest ones accept every point.
    const TOrigin any{INT32_MIN, INT32_MIN, 32, 32};
    for (const TFaceDesc& face : aDesc.iFaces) Face(sink, face, TFaceCodes(), aDesc, any);
    return symbols.iDelta;
}

TFaceLayerFiles WriteFaceLayer(const TFaceLayerDesc& aDesc) {
    const int32_t v = aDesc.iVersion;
    const uint32_t f = aDesc.iFeatures;
    const TKindClasses classes(aDesc);
    TFaceLayerFiles files;

    // The face index over the faces' index points: their first points, or
    // the corners of the squares that hold them, whose whole squares the
    // index's rectangle then covers.
    std::vector<TIndexItem> items;
    int32_t rect[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const TFaceDesc& face : aDesc.iFaces) {
        if (face.iRings.empty() || face.iRings[0].empty()) throw std::invalid_argument("a face without points");
        const TFacePoint p = face.iIndexCorner ? face.iIndexPoint : face.iRings[0][0];
        const int32_t extent = face.iIndexCorner ? std::max(face.iIndexSize, 1) : 1;
        // Items go in one for each face and in the same order, which lets iOrder lead from a place
        // in the index back to a face in iFaces.
        items.push_back(TIndexItem{p.x, p.y, face.iIndexLevel, classes.ClassOf(face.iKind)});
        rect[0] = std::min(rect[0], p.x);
        rect[1] = std::min(rect[1], p.y);
        // The upper edge lies beyond the point by the extent: a square of 512 at 1024 reaches
        // 1536, a plain first point at 7 reaches 8. The sum is held at INT32_MAX so that it does
        // not wrap.
        rect[2] = std::max(rect[2], int32_t(std::min<int64_t>(int64_t(p.x) + extent, INT32_MAX)));
        rect[3] = std::max(rect[3], int32_t(std::min<int64_t>(int64_t(p.y) + extent, INT32_MAX)));
    }
    // Without faces the start values would leave the rectangle inside out, so a unit square takes
    // their place.
    if (items.empty()) {
        rect[0] = rect[1] = 0;
        rect[2] = rect[3] = 1;
    }
    const TCellIndex index = WriteCellIndex(items, rect, classes.iWidth, aDesc.iMaxLeaf);
    files.iOrder = index.iOrder;
    // A header word of -1 marks a level without a tree; otherwise word 1 + level is the number of
    // its root cell.
    for (int32_t level = 0; level < KIndexLevels; ++level)
        if (index.iHeader[7 + level] != -1)
            ListLeaves(index, classes.iWidth, index.iHeader[1 + level], rect, level, files.iCells);
    // The offsets, groups and table below all walk the cells by rising first face. In any other
    // order the offsets would not rise with the face numbers and the subtractions from a group's
    // base could wrap.
    std::sort(files.iCells.begin(), files.iCells.end(),
              [](const TFaceCellInfo& a, const TFaceCellInfo& b) { return a.iFirst < b.iFirst; });

    // The codes, from a first pass over every face.
    const TOrigin wide = MapWideOrigin(aDesc);
    files.iBaseX = wide.iBaseX;
    files.iBaseY = wide.iBaseY;
    files.iXBits = wide.iXBits;
    files.iYBits = wide.iYBits;
    TFaceSymbols symbols;
    {
        TSink sink;
        sink.iSymbols = &symbols;
        const TOrigin any{INT32_MIN, INT32_MIN, 32, 32};
        for (const TFaceDesc& face : aDesc.iFaces) Face(sink, face, TFaceCodes(), aDesc, any);
    }
    const THuffmanCode kindCode = CodeOf(symbols.iKind);
    const THuffmanCode countCode = CodeOf(symbols.iCount);
    const THuffmanCode ownDelta = CodeOf(symbols.iDelta);
    if (v < 760 && !aDesc.iShapeDelta) throw std::invalid_argument("faces before version 760 need the shape delta code");
    // From version 760 the layer carries its own delta code; older versions use the shared one,
    // which is why the check above has to come first.
    const TFaceCodes codes{&kindCode, &countCode, v >= 760 ? &ownDelta : aDesc.iShapeDelta};

    // The cells' records, each cell's level the lowest of its kinds.
    TBytes faceData;
    std::vector<uint32_t> cellOffsets, cellLengths;
    uint32_t maxLevel = 0, maxLength = 0;
    for (TFaceCellInfo& cell : files.iCells) {
        // A cell that holds only unlisted kinds keeps level 6.
        cell.iLevel = 6;
        TBitBuffer bits;
        TSink sink;
        sink.iOut = &bits;
        // From version 810 first points are measured from the cell's corner, which depends on the
        // index, so the index has to exist before any face is written.
        const TOrigin origin = v >= 810 ? CellOrigin(cell) : wide;
        for (int32_t k = cell.iFirst; k < cell.iFirst + cell.iCount; ++k) {
            const TFaceDesc& face = aDesc.iFaces[size_t(files.iOrder[size_t(k)])];
            if (classes.Listed(face.iKind)) cell.iLevel = std::min(cell.iLevel, FaceKindLevel(face.iKind));
            Face(sink, face, codes, aDesc, origin);
        }
        // Padding makes each cell start on a whole byte, as the offsets and lengths are counted in
        // bytes.
        bits.PadToByte();
        cellOffsets.push_back(uint32_t(faceData.size()));
        cellLengths.push_back(uint32_t(bits.Bytes().size()));
        Append(faceData, bits.Bytes());
        maxLevel = std::max<uint32_t>(maxLevel, uint32_t(cell.iLevel));
        maxLength = std::max<uint32_t>(maxLength, uint32_t(bits.Bytes().size()));
    }
    faceData.resize(faceData.size() + 8, 0);  // slack for word reads at the end

    // Face groups: each cell's position predicted from its group's base and
    // slope, never above where it lies, so that the stored offset is the rest.
    const int32_t shift = aDesc.iGroupShift;
    const size_t faceCount = aDesc.iFaces.size();
    // Groups hold 1 << shift faces: with a shift of 3, 17 faces give (16 >> 3) + 1 = 3 groups.
    const size_t groups = faceCount == 0 ? 0 : ((faceCount - 1) >> shift) + 1;
    std::vector<uint32_t> base(groups, 0), slope(groups, 0);
    std::vector<bool> seen(groups, false);
    for (size_t c = 0; c < files.iCells.size(); ++c) {
        const size_t g = size_t(files.iCells[c].iFirst) >> shift;
        // The first cell that starts in a group has its lowest offset. A group in which no cell
        // starts keeps base 0 and slope 0.
        if (!seen[g]) base[g] = cellOffsets[c];
        seen[g] = true;
    }
    std::vector<uint64_t> bestSlope(groups, UINT32_MAX);
    for (size_t c = 0; c < files.iCells.size(); ++c) {
        const uint32_t first = uint32_t(files.iCells[c].iFirst);
        const size_t g = first >> shift;
        const uint64_t within = first & ((1u << shift) - 1);
        // The smallest slope wins, rounded down, so no prediction passes its cell. With shift 4
        // and base 100, cells at face 4 with offset 140 and at face 8 with offset 164 allow 160
        // and 128. Slope 128 predicts 132 and 164, which leaves 8 and 0 to store. If the group's
        // first cell starts after the group's first face, its distance is 0 and so is the slope.
        if (within) bestSlope[g] = std::min<uint64_t>(bestSlope[g], (uint64_t(cellOffsets[c] - base[g]) << shift) / within);
    }
    for (size_t g = 0; g < groups; ++g) slope[g] = bestSlope[g] == UINT32_MAX ? 0 : uint32_t(bestSlope[g]);
    std::vector<uint32_t> storedOffsets;
    uint32_t maxOffset = 0;
    for (size_t c = 0; c < files.iCells.size(); ++c) {
        const uint32_t first = uint32_t(files.iCells[c].iFirst);
        const size_t g = first >> shift;
        // This has to match the slope's calculation, with the same shift and rounding down, or the
        // unsigned difference below could wrap.
        const uint64_t predicted = base[g] + (((first & ((1u << shift) - 1)) * uint64_t(slope[g])) >> shift);
        storedOffsets.push_back(uint32_t(cellOffsets[c] - predicted));
        maxOffset = std::max(maxOffset, storedOffsets.back());
    }
    const int32_t levelBits = std::max(1, BitsFor(maxLevel));
    const int32_t offsetBits = std::max(1, BitsFor(maxOffset));
    const int32_t lengthBits = std::max(1, BitsFor(maxLength));
    const int32_t entryBits = levelBits + offsetBits + lengthBits;
    TBitBuffer table;
    // The table has one entry for each face in index order, so a face number finds its entry by
    // multiplication. Only a cell's first face has values: cells starting at 0 and 3 among five
    // faces fill entries 0 and 3 and leave 1, 2 and 4 zero.
    for (size_t c = 0, face = 0; face < faceCount; ++face) {
        if (c < files.iCells.size() && size_t(files.iCells[c].iFirst) == face) {
            table.Write(uint32_t(files.iCells[c].iLevel), levelBits);
            table.Write(storedOffsets[c], offsetBits);
            table.Write(cellLengths[c], lengthBits);
            ++c;
        } else {
            table.Write(0, entryBits);
        }
    }
    table.PadToWord();
    table.Write(0, 32);  // slack

    // The layout of the data file; the layer values are the same size
    // whatever positions they hold, so they are laid out twice.
    TBytes head;
    if (f & KFaceKindTable) {
        PutLe32(head, uint32_t(aDesc.iKindList.size()));
        for (int32_t kind : aDesc.iKindList) PutLe32(head, uint32_t(kind));
    }
    PutLe32(head, uint32_t(index.iCellData.size()));
    // Word 0 of the header is left out; words 1 to 24 follow the size of the cell data.
    for (int32_t w = 1; w < 25; ++w) PutLe32(head, uint32_t(index.iHeader[w]));
    for (int32_t value : rect) PutLe32(head, uint32_t(value));
    Append(head, index.iCellData);

    auto values = [&](uint32_t aDataStart, uint32_t aTableStart, uint32_t aOutlines) {
        TBytes out;
        PutLe32(out, aDataStart);
        PutLe32(out, aTableStart);
        if (v >= 760) PutLe32(out, aOutlines);
        Append(out, countCode.TableBytes());
        Append(out, kindCode.TableBytes());
        if (v >= 760) Append(out, ownDelta.TableBytes());
        PutLe32(out, uint32_t(aDesc.iEscapeBits));
        PutLe32(out, uint32_t(levelBits));
        if (f & KFaceExtra) PutLe32(out, uint32_t(aDesc.iExtraBits));
        PutLe32(out, uint32_t(offsetBits));
        PutLe32(out, uint32_t(lengthBits));
        if (v >= 760) {
            PutLe32(out, uint32_t(wide.iBaseX));
            PutLe32(out, uint32_t(wide.iBaseY));
            PutLe32(out, uint32_t(wide.iXBits));
            PutLe32(out, uint32_t(wide.iYBits));
        }
        PutLe32(out, uint32_t(shift));
        return out;
    };
    // Before version 760 the layer values stand in the data file between the head and the group
    // tables; from 760 on they go into iMet and take no room here.
    const bool valuesInData = v < 760;
    TBytes groupTables;
    PutLe32(groupTables, uint32_t(groups));
    for (size_t g = 0; g < groups; ++g) {
        PutLe32(groupTables, base[g]);
        PutLe32(groupTables, slope[g]);
    }
    // A trial run with zero positions gives the size, which is needed before the real positions
    // can be known.
    const size_t valuesSize = valuesInData ? values(0, 0, 0).size() : 0;
    // These sums have to follow the order in which the parts are appended below; a part moved or
    // added there shifts every position after it.
    const uint32_t tableStart = uint32_t(head.size() + valuesSize + groupTables.size());
    const uint32_t dataStart = tableStart + uint32_t(table.Bytes().size());
    const uint32_t outlineStart = dataStart + uint32_t(faceData.size());
    const TBytes layerValues = values(dataStart, tableStart, outlineStart);

    TBytes& data = files.iData;
    data = head;
    if (valuesInData) Append(data, layerValues);
    Append(data, groupTables);
    Append(data, table.Bytes());
    Append(data, faceData);
    if (v >= 760) {
        TBytes outlines = aDesc.iOutlineTables;
        // Without outline tables, 24 zero bytes stand in, so the outline position written in the
        // values still has data behind it.
        if (outlines.empty()) outlines.resize(24, 0);
        Append(data, outlines);
    }

    if (aDesc.iWriteMet) {
        TBytes& met = files.iMet;
        PutLe32(met, uint32_t(v));
        met.push_back(uint8_t(aDesc.iMapKind));
        // The name ends with a zero byte, which a reader needs to find the eight kept bytes after
        // it.
        met.insert(met.end(), aDesc.iName.begin(), aDesc.iName.end());
        met.push_back(0);
        met.insert(met.end(), aDesc.iKept, aDesc.iKept + 8);
        if (v >= 760) Append(met, layerValues);
    }
    return files;
}

} // namespace mapwriter
