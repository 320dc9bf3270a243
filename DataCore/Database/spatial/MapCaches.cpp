/*
 * Rasterises the kinds of the map's face index into tiles of 256 by 256 cells, codes the rows as
 * runs, and reads rectangles with kinds back from that stream; it also collects a bounded list of
 * nodes sorted by class. Both builders work the same way: Begin clears the object and allocates,
 * then Step is called with a time budget until it returns 0, its place kept in iState between
 * calls. A 0 means finished or given up, and iComplete tells which. The reader walks tiles, row
 * bands and runs in turn, and gives nothing until the cache is complete.
 */
#include "DataCore/Database/spatial/MapCaches.h"

#include <algorithm>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/BitStream.h"
#include "DataCore/Database/records/CityTable.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/FixedMath.h"

namespace {

constexpr int32_t KTileCells = 256;
constexpr int32_t KStreamStart = 262144;
constexpr int32_t KStreamStep = 131072;
// Marks a raster cell without a face. It cannot clash with a painted kind, because Step drops
// kinds above 152.
constexpr uint8_t KNoFace = 255;
// Inverse of FaceKindCode, indexed by code. Kinds that share a code come back as one: 2 and 3
// return as 1, and 152 returns as 106.
constexpr int32_t KCodeKinds[12] = {-1, 1, 12, 10, 40, 20, 70, 71, 0, 60, 50, 106};

// Rounds towards minus infinity where plain division rounds towards zero: -1 by 10 gives -1, not
// 0. Otherwise a face that ends just left of or above a tile would be painted into its first
// column or row.
int32_t FloorDiv(int64_t aValue, int32_t aDivisor) {
    int64_t q = aValue / aDivisor;
    if ((aValue % aDivisor) != 0 && ((aValue < 0) != (aDivisor < 0))) --q;
    return int32_t(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

// The leaves of the map's face index, all levels, with their kinds.
class TFaceIndexCells : public MFaceCellRects {
public:
    explicit TFaceIndexCells(CData* aMap) : iMap(aMap) {}
    ~TFaceIndexCells() override { delete iTree; }
    // Starts one above the highest level because the walk decrements before it opens a level. The
    // tree object is kept from one tile to the next.
    void BeginFaceCells(const TRect& aRect) override {
        iRect = aRect;
        iLevel = KIndexLevels;
        iOpen = false;
    }
    // Walks the levels from the highest number down to 0 and returns -1 after the last. The order
    // matters to Step, where a face given later paints over an earlier one.
    int32_t NextFaceCellRect(TRect& aOut, int32_t aDetail) override {
        MFaceCellIndex* faces = iMap ? iMap->FaceCellIndex() : nullptr;
        if (!faces || !faces->FaceIndexHeader()) return -1;
        if (!iTree) iTree = new CQuadTree();
        if (!iTree) return -1;
        for (;;) {
            if (!iOpen) {
                if (--iLevel < 0) return -1;
                const int32_t* header = faces->FaceIndexHeader();
                // A level without a tree, or one that fails to open, is passed over; iOpen stays
                // false, so the loop moves on to the level below.
                if (header[7 + iLevel] == -1) continue;
                if (iTree->Open(header, faces->FaceClassWidth(), iLevel, faces->FaceIndexCache(),
                                faces->FaceIndexCellBase()) != 0)
                    continue;
                iTree->SetQuery(iRect);
                iTree->PushRoot();
                iOpen = true;
            }
            TIndexCell cell;
            if (!iTree->NextLeaf(cell, 1)) {
                iOpen = false;
                continue;
            }
            if (cell.iCount == 0) continue;
            const int32_t kind = faces->FaceIndexKind(cell.iSplitOrClass);
            if (kind == 100 || !faces->IsFaceKindVisible(kind, aDetail)) continue;
            aOut = cell.iRect;
            return kind;
        }
    }

private:
    CData* iMap;
    CQuadTree* iTree = nullptr;
    TRect iRect;
    int32_t iLevel = 0;
    bool iOpen = false;
};

} // namespace

// Codes must stay within 0 to 11: they are stored in four bits, and EncodeRow uses 12 to 15 to
// announce counted runs. Code 0 means no face, which is why kind 0 has a code of its own, 8.
int32_t FaceKindCode(int32_t aKind) {
    switch (aKind) {
    case 1: case 2: case 3: return 1;
    case 12: return 2;
    case 10: return 3;
    case 40: return 4;
    case 20: return 5;
    case 70: return 6;
    case 71: return 7;
    case 0: return 8;
    case 60: return 9;
    case 50: return 10;
    case 106: case 152: return 11;
    default: return 0;
    }
}

int32_t FaceCodeKind(int32_t aCode) { return aCode >= 1 && aCode <= 11 ? KCodeKinds[aCode] : -1; }

CFaceKindCache::~CFaceKindCache() { Release(); }

// Also the way out when a step fails: with iTiles null and iState 0, a later Step returns 0 at
// once. A source passed in by the caller is only forgotten, while iOwnSource is deleted.
void CFaceKindCache::Release() {
    SysFree(iTiles);
    SysFree(iStream);
    SysFree(iRaster);
    delete iOwnSource;
    iTiles = nullptr;
    iStream = nullptr;
    iRaster = nullptr;
    iOwnSource = nullptr;
    iSource = nullptr;
    iStreamSize = iStreamUsed = 0;
    iColumns = iRows = 0;
    iComplete = false;
    iState = 0;
}

// A given aSource is borrowed and must live until the steps are done. With null, the first Step
// makes a walk over the map's own face index.
int32_t CFaceKindCache::Begin(CData* aMap, int32_t aCellHeight, MFaceCellRects* aSource) {
    Release();
    if (!aMap || aCellHeight <= 0) return KErrMapRead;
    iMap = aMap;
    iSource = aSource;
    const int32_t* words = aMap->Info().iNodeIndexHeader;
    const TRect map(words[25], words[26], words[27], words[28]);
    // An empty or inverted map rectangle is refused here, so the extents divided below are
    // positive.
    if (map.right <= map.left || map.bottom <= map.top) return KErrMapRead;
    // Cells about square at the latitude nearer the equator.
    const int32_t latitude = std::abs(map.top) < std::abs(map.bottom) ? map.top : map.bottom;
    iCellHeight = aCellHeight;
    // The width grows as the cosine shrinks: a height of 100 with a cosine value of 2048 gives
    // 200. The inner maximum prevents a division by zero, the outer one keeps the width usable as
    // a divisor.
    iCellWidth = int32_t(std::max<int64_t>(1, int64_t(aCellHeight) * 4096 / std::max(1, CosLatitude(latitude))));
    iOrigin = TPoint(map.left, map.top);
    // Rounds up with room for two cells more than the truncated quotient: 254 cells give one
    // column, 255 already give two.
    iColumns = int32_t((int64_t(map.right - map.left) / iCellWidth + 257) / 256);
    iRows = int32_t((int64_t(map.bottom - map.top) / iCellHeight + 257) / 256);
    iTiles = static_cast<TTile*>(SysAlloc(sizeof(TTile) * size_t(iColumns) * size_t(iRows)));
    if (!iTiles) {
        iColumns = iRows = 0;
        return KErrNoMemory;
    }
    const int64_t tileW = int64_t(KTileCells) * iCellWidth, tileH = int64_t(KTileCells) * iCellHeight;
    for (int32_t i = 0; i < iRows; ++i)
        for (int32_t k = 0; k < iColumns; ++k) {
            TTile& tile = iTiles[i * iColumns + k];
            tile.iRect = TRect(int32_t(iOrigin.x + k * tileW), int32_t(iOrigin.y + i * tileH),
                               int32_t(iOrigin.x + (k + 1) * tileW), int32_t(iOrigin.y + (i + 1) * tileH));
            tile.iOffset = -1;
            // A kind of -2 means the tile has no faces, -1 that its rows are in the stream at
            // iOffset, and 0 or more that this one kind fills the whole tile.
            tile.iKind = -2;
        }
    iState = 0;
    return 0;
}

// Grows by one fixed step, which is ample for the 132 bytes a row asks for. The stream may move,
// so pointers into it must be taken after this call.
bool CFaceKindCache::MakeRoom(int32_t aBytes) {
    if (iStreamSize - iStreamUsed >= aBytes) return true;
    auto* grown = static_cast<uint8_t*>(SysRealloc(iStream, size_t(iStreamSize) + KStreamStep));
    if (!grown) return false;
    iStream = grown;
    iStreamSize += KStreamStep;
    return true;
}

void CFaceKindCache::NextTile() {
    ++iTile;
    iState = 1;
}

// Appends one row as a length byte followed by its packed runs, or merges it into the previous
// record when both are equal. The worst row costs four bits a cell, so 128 bytes, and its length
// fits the byte. A row has at least one run, so the length is never 0, which leaves 0 free to mark
// a repeat header.
bool CFaceKindCache::EncodeRow(const uint8_t* aCells) {
    if (!MakeRoom(132)) return false;
    const int32_t start = iStreamUsed;
    TBitWriter writer;
    writer.Init(iStream + start + 1, iStreamSize - start - 1);
    // The unused bits of a row's last byte have to be the same in equal rows, or the memcmp below
    // would not match them.
    std::memset(iStream + start + 1, 0, 129);
    int32_t runs = 0;
    int32_t firstCode = -1;
    for (int32_t c = 0; c < KTileCells;) {
        const uint8_t value = aCells[c];
        int32_t n = 1;
        while (c + n < KTileCells && aCells[c + n] == value) ++n;
        const int32_t code = value == KNoFace ? 0 : FaceKindCode(value);
        if (runs == 0) firstCode = code;
        ++runs;
        // One or two cells are cheaper as bare codes, at most 8 bits, than as the shortest counted
        // run of 10 bits.
        if (n <= 2) {
            for (int32_t i = 0; i < n; ++i) writer.WriteBits(uint32_t(code), 4);
        } else if (n <= 6) {
            // Each counted form stores the length less the smallest one it serves, so the ranges
            // join without overlap: 3 to 6, 7 to 22, 23 to 86. A run of 30 becomes 14, the code,
            // and 7 in six bits. NextBand and Next depend on these same widths and bases.
            writer.WriteBits(12, 4), writer.WriteBits(uint32_t(code), 4), writer.WriteBits(uint32_t(n - 3), 2);
        } else if (n <= 22) {
            writer.WriteBits(13, 4), writer.WriteBits(uint32_t(code), 4), writer.WriteBits(uint32_t(n - 7), 4);
        } else if (n <= 86) {
            writer.WriteBits(14, 4), writer.WriteBits(uint32_t(code), 4), writer.WriteBits(uint32_t(n - 23), 6);
        } else {
            // The longest form stores the length itself; a full row of 256 does not fit eight bits
            // and is written as 0.
            writer.WriteBits(15, 4), writer.WriteBits(uint32_t(code), 4), writer.WriteBits(uint32_t(n & 255), 8);
        }
        c += n;
    }
    const int32_t length = int32_t((writer.BitPosition() + 7) / 8);
    iStream[start] = uint8_t(length);
    (void)firstCode;
    // Stays true only while each row is a single run of the tile's first cell, which lets Step
    // drop the rows altogether.
    if (runs != 1 || aCells[0] != iRaster[0]) iUniform = false;
    // A row equal to the previous one only counts in its repeat header.
    if (iPreviousRow >= 0) {
        // iPreviousRow points either at a plain record or at a two-byte header, 0 and then the
        // repeat count, with the record behind it. A count of 256 is stored as 0, and a further
        // equal row starts a new record.
        const bool headed = iStream[iPreviousRow] == 0;
        const int32_t record = headed ? iPreviousRow + 2 : iPreviousRow;
        const int32_t repeats = headed ? (iStream[iPreviousRow + 1] == 0 ? 256 : iStream[iPreviousRow + 1]) : 1;
        if (iStream[record] == length && std::memcmp(iStream + record + 1, iStream + start + 1, size_t(length)) == 0 &&
            repeats < 256) {
            // The second equal row moves the record up two bytes to make room for the header, over
            // the new row that has just been compared. With a length of 2 at 100, the header takes
            // 100 and 101, the record 102 to 104, and the stream ends at 105.
            if (!headed) {
                std::memmove(iStream + iPreviousRow + 2, iStream + iPreviousRow, size_t(1 + length));
                iStream[iPreviousRow] = 0;
                iStream[iPreviousRow + 1] = 2;
                iStreamUsed = iPreviousRow + 3 + length;
            } else {
                iStream[iPreviousRow + 1] = uint8_t((repeats + 1) & 255);
                iStreamUsed = start;
            }
            return true;
        }
    }
    iPreviousRow = start;
    iStreamUsed = start + 1 + length;
    return true;
}

// Returns 1 only when the time is up and work remains. The clock is read between units of work, so
// a call can overrun its budget.
int32_t CFaceKindCache::Step(int32_t aBudgetMs) {
    const int64_t deadline = TickCountMs() + aBudgetMs;
    auto late = [&] { return TickCountMs() >= deadline; };
    for (;;) {
        switch (iState) {
        case 0: {
            if (!iTiles) return 0;
            if (!iSource) {
                iOwnSource = new TFaceIndexCells(iMap);
                iSource = iOwnSource;
            }
            iRaster = static_cast<uint8_t*>(SysAlloc(KTileCells * KTileCells));
            iStream = static_cast<uint8_t*>(SysAlloc(KStreamStart));
            if (!iSource || !iRaster || !iStream) {
                Release();
                return 0;
            }
            iStreamSize = KStreamStart;
            iStreamUsed = 0;
            iTile = 0;
            iState = 1;
            break;
        }
        case 1: {
            if (iTile >= iColumns * iRows) {
                iState = 4;
                break;
            }
            std::memset(iRaster, KNoFace, KTileCells * KTileCells);
            iSource->BeginFaceCells(iTiles[iTile].iRect);
            iTileEmpty = true;
            // The state moves on before the clock is read, so a pause here resumes with the scan
            // and does not begin the tile again.
            iState = 2;
            if (late()) return 1;
            break;
        }
        // A pause in this state loses nothing: the source keeps its place in the scan and the
        // raster keeps what is painted.
        case 2: {
            TTile& tile = iTiles[iTile];
            TRect r;
            int32_t faces = 0;
            for (;;) {
                const int32_t kind = iSource->NextFaceCellRect(r, 3);
                if (kind < 0) break;
                // Kind 3 is left out although it has a code. The upper limit also keeps the value
                // within the byte that the raster stores.
                if (kind == 3 || kind > 152 || FaceKindCode(kind) == 0) continue;
                const int32_t x1 = FloorDiv(int64_t(r.left) - tile.iRect.left, iCellWidth);
                // Right and bottom edges are exclusive, hence the 1 taken off: with cells 10 wide,
                // a face from 20 to 40 covers columns 2 and 3, not 4.
                const int32_t x2 = FloorDiv(int64_t(r.right) - 1 - tile.iRect.left, iCellWidth);
                const int32_t y1 = FloorDiv(int64_t(r.top) - tile.iRect.top, iCellHeight);
                const int32_t y2 = FloorDiv(int64_t(r.bottom) - 1 - tile.iRect.top, iCellHeight);
                if (x2 < 0 || y2 < 0 || x1 > 255 || y1 > 255) continue;
                // A face over the whole tile decides it alone, whatever was painted before, and
                // the rest of the scan is not read. The break leaves only the inner loop, so the
                // state that NextTile sets is tested after it.
                if (x1 <= 0 && y1 <= 0 && x2 > 254 && y2 > 254) {
                    tile.iKind = kind;
                    tile.iOffset = -1;
                    NextTile();
                    break;
                }
                // Clipping to 0 and 255 keeps the writes inside the raster when a face reaches
                // beyond the tile.
                for (int32_t y = std::max(y1, 0); y <= std::min(y2, 255); ++y)
                    std::memset(iRaster + y * KTileCells + std::max(x1, 0), kind,
                                size_t(std::min(x2, 255) - std::max(x1, 0) + 1));
                iTileEmpty = false;
                if (++faces % 8 == 0 && late()) return 1;
            }
            if (iState != 2) break;  // the tile was filled by one face
            if (iTileEmpty) {
                tile.iKind = -2;
                NextTile();
                break;
            }
            tile.iKind = -1;
            tile.iOffset = iStreamUsed;
            iRow = 0;
            iUniform = true;
            // Repeats must not join rows of two tiles, since the reader enters the stream at each
            // tile's own offset.
            iPreviousRow = -1;
            iState = 3;
            break;
        }
        case 3: {
            TTile& tile = iTiles[iTile];
            while (iRow < KTileCells) {
                if (!EncodeRow(iRaster + iRow * KTileCells)) {
                    Release();
                    return 0;
                }
                ++iRow;
                // After the last row there is no pause, so the tile is closed in the same call.
                if (iRow < KTileCells && late()) return 1;
            }
            if (iUniform) {
                // Every row one run of the first cell's kind: no rows needed.
                iStreamUsed = tile.iOffset;
                tile.iOffset = -1;
                tile.iKind = iRaster[0] == KNoFace ? -2 : iRaster[0];
            }
            NextTile();
            break;
        }
        case 4: {
            SysFree(iRaster);
            iRaster = nullptr;
            delete iOwnSource;
            iOwnSource = nullptr;
            iSource = nullptr;
            // The stream is cut to its used size, rounded up to a multiple of four and at least 4:
            // 10 bytes become 12. If that fails, the larger block is simply kept.
            const int32_t size = std::max(4, (iStreamUsed + 3) & ~3);
            if (auto* shrunk = static_cast<uint8_t*>(SysRealloc(iStream, size_t(size)))) {
                iStream = shrunk;
                iStreamSize = size;
            }
            // Set last, because the reader takes this flag as leave to read the tiles and the
            // stream.
            iComplete = true;
            iState = 5;
            return 0;
        }
        default:
            return 0;
        }
    }
}

void CFaceKindReader::Begin(const TRect& aRect) {
    iQuery = aRect;
    // Next increments before it looks, so the first tile tried is 0.
    iTile = -1;
    iInBand = false;
}

namespace {

// Reads aCount bits at aBit and advances it, so the caller's position is the only state between
// reads.
uint32_t StreamBits(const uint8_t* aStream, int32_t aSize, int32_t& aBit, int32_t aCount) {
    TBitReader reader(aStream, uint32_t(aSize), uint32_t(aBit));
    const uint32_t value = ReadBits(reader, aCount);
    aBit += aCount;
    return value;
}

// Edges are exclusive: rectangles that merely touch, one ending at 10 where the other starts, do
// not meet.
bool Meets(const TRect& aA, const TRect& aB) {
    return aA.left < aB.right && aB.left < aA.right && aA.top < aB.bottom && aB.top < aA.bottom;
}

} // namespace

// Moves to the next row band of the current tile that reaches the query.
bool CFaceKindReader::NextBand() {
    const CFaceKindCache& c = iCache;
    const CFaceKindCache::TTile& tile = c.iTiles[iTile];
    while (iRow < KTileCells && iPos < c.iStreamUsed) {
        int32_t repeats = 1;
        // A first byte of 0 is a repeat header, and the record's own length byte follows its
        // count. Equal rows are thus handled as one band: three rows of height 10 give a band 30
        // high.
        if (c.iStream[iPos] == 0) {
            if (iPos + 2 >= c.iStreamUsed) return false;
            repeats = c.iStream[iPos + 1] == 0 ? 256 : c.iStream[iPos + 1];
            iPos += 2;
        }
        const int32_t length = c.iStream[iPos];
        const int32_t top = tile.iRect.top + iRow * c.iCellHeight;
        const int32_t bottom = top + repeats * c.iCellHeight;
        const int32_t items = iPos + 1;
        // Position and row move past the band before it is tested, so both a skipped band and a
        // used one leave the reader at the next record.
        iPos = items + length;
        iRow += repeats;
        if (top >= iQuery.bottom) {
            iRow = KTileCells;  // the band starts below the query: the tile is done
            return false;
        }
        if (bottom <= iQuery.top) continue;
        iBandTop = top;
        iBandBottom = bottom;
        iItemPos = items * 8;
        iItemEnd = std::min(iPos, c.iStreamUsed) * 8;
        iCell = 0;
        iInBand = true;
        return true;
    }
    return false;
}

// Returns the kind of the next run or whole tile that meets the query, or -1 at the end. The place
// is kept in the reader, so each call goes on behind the last result.
int32_t CFaceKindReader::Next(TRect& aOut) {
    const CFaceKindCache& c = iCache;
    if (!c.iComplete || !c.iTiles) return -1;
    for (;;) {
        if (iInBand) {
            const CFaceKindCache::TTile& tile = c.iTiles[iTile];
            // The cell count ends the row before the padding bits of its last byte could be taken
            // for codes.
            while (iCell < KTileCells && iItemPos + 4 <= iItemEnd) {
                const uint32_t first = StreamBits(c.iStream, c.iStreamUsed, iItemPos, 4);
                uint32_t code = first;
                int32_t cells = 1;
                if (first >= 12) {
                    code = StreamBits(c.iStream, c.iStreamUsed, iItemPos, 4);
                    static const int32_t widths[4] = {2, 4, 6, 8};
                    static const int32_t bases[4] = {3, 7, 23, 0};
                    const uint32_t n = StreamBits(c.iStream, c.iStreamUsed, iItemPos, widths[first - 12]);
                    // Undoes the forms of EncodeRow: 14 with a stored 7 is 7 + 23 = 30 cells, and
                    // 15 with a stored 0 is a full row.
                    cells = first == 15 ? (n == 0 ? 256 : int32_t(n)) : int32_t(n) + bases[first - 12];
                }
                const int32_t left = tile.iRect.left + iCell * c.iCellWidth;
                iCell += cells;
                const int32_t right = tile.iRect.left + iCell * c.iCellWidth;
                // Runs without a face give no rectangle, but they have already moved iCell, which
                // places the runs after them.
                if (code == 0 || code > 11) continue;
                const TRect run(left, iBandTop, right, iBandBottom);
                if (!Meets(run, iQuery)) continue;
                aOut = TRect(left, iBandTop, right - c.iCellWidth, iBandBottom - c.iCellHeight);
                return FaceCodeKind(int32_t(code));
            }
            iInBand = false;
            if (NextBand()) continue;
        }
        // The next tile that meets the query.
        bool found = false;
        while (!found && ++iTile < c.iColumns * c.iRows) {
            const CFaceKindCache::TTile& tile = c.iTiles[iTile];
            if (!Meets(tile.iRect, iQuery) || tile.iKind == -2) continue;
            // A tile of one kind returns that kind as it was scanned, without the merging that
            // codes bring: a full tile of kind 2 gives 2, a run of it gives 1.
            if (tile.iKind >= 0) {
                aOut = tile.iRect;
                return tile.iKind;
            }
            if (tile.iOffset < 0) continue;
            iPos = tile.iOffset;
            iRow = 0;
            found = NextBand();
        }
        if (!found) return -1;
    }
}

CMajorPlaces::~CMajorPlaces() { Release(); }

void CMajorPlaces::Release() {
    SysFree(iEntries);
    iEntries = nullptr;
    delete iResolver;
    iResolver = nullptr;
    iCount = 0;
    iComplete = false;
    iState = 0;
}

int32_t CMajorPlaces::Begin(CData* aMap) {
    Release();
    iMap = aMap;
    // Room for the full list is taken at once, so Insert never has to allocate.
    iEntries = static_cast<TEntry*>(SysAlloc(sizeof(TEntry) * KMaxEntries));
    return iEntries ? 0 : KErrNoMemory;
}

// Keeps the list sorted by the low four bits of the class, lowest first. For classes 4, 5, 5, 7 a
// new 5 goes to index 3, so equal classes stay in the order of arrival.
void CMajorPlaces::Insert(const TNodeRec& aNode) {
    const int32_t cls = aNode.iClass & 0xF;
    // A full list takes only a node of a lower class than its last entry, and that entry is then
    // dropped to make room.
    if (iCount >= KMaxEntries && cls >= (iEntries[iCount - 1].iClass & 0xF)) return;
    // After the entries of the same class or better.
    int32_t low = 0, high = iCount;
    while (low < high) {
        const int32_t mid = (low + high) / 2;
        if ((iEntries[mid].iClass & 0xF) <= cls) low = mid + 1;
        else high = mid;
    }
    if (iCount >= KMaxEntries) --iCount;
    std::memmove(iEntries + low + 1, iEntries + low, sizeof(TEntry) * size_t(iCount - low));
    iEntries[low] = TEntry{cls, aNode.iX, aNode.iY, aNode.iId};
    ++iCount;
    iFirstClass = iEntries[0].iClass & 0xF;
    iLastClass = iEntries[iCount - 1].iClass & 0xF;
}

// Scans the whole map for candidates first and looks up their names and cities afterwards. It
// returns 1 while there is more to do.
int32_t CMajorPlaces::Step(int32_t aBudgetMs) {
    const int64_t start = TickCountMs();
    auto late = [&] { return HasTimeElapsed(start, aBudgetMs); };
    if (!iEntries || !iMap) return 0;
    switch (iState) {
    case 0: {
        iResolver = new CAreaResolver(iMap, 0);
        if (!iResolver) {
            Release();
            return 0;
        }
        const TRect all = iMap->Info().iMapRect;
        iMap->BeginNodeScan(all, 0, std::max(iMap->MaxNodeLevel(), 0), *iResolver);
        iState = 1;
        [[fallthrough]];
    }
    case 1: {
        int32_t seen = 0;
        while (TNodeRec* node = iMap->NextNodeInArea(*iResolver)) {
            if (node->iClass >= 4 && node->iClass <= 11) Insert(*node);
            // Nodes of other classes count too, so a long stretch without candidates still gets to
            // look at the clock.
            if (++seen % 32 == 0 && late()) return 1;
        }
        delete iResolver;
        iResolver = nullptr;
        // A map without candidates is released and never becomes complete.
        if (iCount == 0) {
            Release();
            return 0;
        }
        // A full list may miss places of its last class: drop that class.
        if (iCount == KMaxEntries) {
            // If a full list ends in class 9, all its entries of class 9 go and iLastClass becomes
            // 8, the highest class that is held in full.
            const int32_t last = iEntries[iCount - 1].iClass & 0xF;
            while (iCount > 0 && (iEntries[iCount - 1].iClass & 0xF) == last) --iCount;
            iLastClass = last - 1;
        }
        iResolve = 0;
        iState = 2;
        return 1;
    }
    case 2: {
        for (; iResolve < iCount; ++iResolve) {
            TEntry& entry = iEntries[iResolve];
            TNodeRec node;
            int32_t name = -1, city = -1;
            // A single node that cannot be read or named discards the whole list.
            if (!iMap->ReadNode(entry.iNode, &node) || iMap->GetNodeNameIds(node, &name, &city) != 0) {
                Release();
                return 0;
            }
            // The city's section goes above the four class bits: class 5 in section 3 becomes 5 +
            // 48 = 53. Comparisons of classes therefore mask with 0xF.
            if (city != -1) entry.iClass = (entry.iClass & 0xF) | (iMap->CityTable().FindSectionOfId(city) << 4);
            if (iResolve % 2 == 1 && late()) {
                // The return skips the loop's own increment; without this one the same entry would
                // be resolved again.
                ++iResolve;
                return 1;
            }
        }
        iComplete = true;
        iState = 3;
        return 0;
    }
    default:
        return 0;
    }
}
