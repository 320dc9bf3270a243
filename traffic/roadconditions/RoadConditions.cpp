/*
 * Turns a run-length coded grid of condition bytes into alerts and writes their types onto route
 * nodes. ParseReply() and ParseBackendMessage() pull the same six numbers and one buffer out of
 * different containers and hand them to BuildGrid(), which checks them, decodes the cells and
 * makes one alert per flagged cell. MarkRoute() then compares the alerts with a route and needs a
 * valid grid. A failed parse or build leaves neither grid nor alerts, and the generation goes up
 * either way.
 */
#include "traffic/roadconditions/RoadConditions.h"

#include <algorithm>

#include "routing/route/Route.h"
#include "services/tagged/OstragArg.h"
#include "services/xmsg/ByteSource.h"
#include "services/xmsg/RunLength.h"
#include "services/xmsg/XMsgArgument.h"
#include "services/xmsg/XMsgReply.h"

namespace {

// Bounds the memory a message can claim and keeps the product of the two counts within 32 bits.
constexpr int32_t KMaxCells = 1 << 20;

// Touching edges count here, unlike in Holds(): a route that runs straight along one axis has a
// box without width or height, which must still meet the cells it crosses.
bool Intersects(const TRect& aA, const TRect& aB) {
    return aA.left <= aB.right && aB.left <= aA.right && aA.top <= aB.bottom && aB.top <= aA.bottom;
}

// Map coordinates a grid may cover: twice the earth's longitudes and more,
// with room for a sum of two.
constexpr int64_t KCoordinateLimit = int64_t(1) << 30;

// Right and bottom edges excluded.
bool Holds(const TRect& aRect, int32_t aX, int32_t aY) {
    return aX >= aRect.left && aX < aRect.right && aY >= aRect.top && aY < aRect.bottom;
}

}  // namespace

// With origin (1000, 2000), cells of 100 x 50 and a second count of 4, index 6 is column 2, row 1:
// x from 1200 to 1300, y from 1900 to 1950. The rectangle's top is the smaller y, its southern
// edge.
TRect TRoadConditionGrid::CellRect(int32_t aIndex) const {
    const int32_t column = iSecondCount > 0 ? aIndex % iSecondCount : 0;
    const int32_t row = iSecondCount > 0 ? aIndex / iSecondCount : 0;
    const int32_t left = iOriginX + column * iCellWidth;
    // Rows run southwards from the north-west corner: y falls with the row.
    return TRect(left, iOriginY - (row + 1) * iCellHeight, left + iCellWidth, iOriginY - row * iCellHeight);
}

TRect TRoadConditionGrid::WorldRect() const {
    if (iCells.empty()) return TRect();
    // The first and last cells are opposite corners of the grid. Cell 0 has the largest y, hence
    // the minimum and maximum over both.
    TRect a = CellRect(0), b = CellRect(int32_t(iCells.size()) - 1);
    return TRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

bool DecodeRoadConditionCells(const uint8_t* aData, int32_t aLength, int32_t aSize, std::vector<uint8_t>& aOut) {
    aOut.clear();
    if (aSize <= 0 || aSize > KMaxCells || !aData || aLength <= 0) return false;
    CBufSource source(aData, aLength);
    CRLEDecompressor runs(source);
    // One byte more than the grid, so that a stream that is too long ends with got at aSize + 1
    // instead of passing as complete.
    aOut.resize(size_t(aSize) + 1);
    int32_t got = 0;
    while (got < aSize + 1) {
        // One read may give fewer bytes than asked for; the loop goes on until the buffer is full
        // or nothing more comes.
        const int32_t n = runs.Read(aOut.data() + got, aSize + 1 - got);
        if (n <= 0) break;
        got += n;
    }
    // Exactly the grid: a run cut short, or more or fewer bytes, is no grid.
    if (runs.Failed() || got != aSize) {
        aOut.clear();
        return false;
    }
    aOut.resize(size_t(aSize));
    return true;
}

int32_t CRoadConditionsManager::BuildGrid(int32_t aX, int32_t aY, int32_t aWidth, int32_t aHeight, int32_t aFirst,
                                          int32_t aSecond, const uint8_t* aData, int32_t aLength) {
    // The old grid goes before the new values are checked, so each early return leaves the manager
    // without one.
    ++iGeneration;
    iValid = 0;
    iGrid = TRoadConditionGrid();
    iAlerts.clear();
    if (aFirst <= 0 || aSecond <= 0 || aWidth <= 0 || aHeight <= 0 || int64_t(aFirst) * aSecond > KMaxCells)
        return 0;
    // The whole grid within the map's coordinates (columns eastwards, rows
    // southwards from the origin), so that no cell's corner or centre
    // leaves 32 bits.
    const int64_t right = int64_t(aX) + int64_t(aSecond) * aWidth, bottom = int64_t(aY) - int64_t(aFirst) * aHeight;
    // Origin (1000, 2000) with 2 rows and 4 columns of 100 x 50 cells gives right 1400 and bottom
    // 1900. Both sums are made in 64 bits, so the limits are tested on the true values.
    if (aX < -KCoordinateLimit || right > KCoordinateLimit || bottom < -KCoordinateLimit || aY > KCoordinateLimit)
        return 0;
    std::vector<uint8_t> cells;
    if (!DecodeRoadConditionCells(aData, aLength, aFirst * aSecond, cells)) return 0;
    iGrid.iOriginX = aX;
    iGrid.iOriginY = aY;
    iGrid.iCellWidth = aWidth;
    iGrid.iCellHeight = aHeight;
    iGrid.iFirstCount = aFirst;
    iGrid.iSecondCount = aSecond;
    iGrid.iCells = std::move(cells);
    iValid = 1;
    int32_t id = 1;
    for (int32_t i = 0; i < int32_t(iGrid.iCells.size()); ++i) {
        // Bits above the fifth are ignored. When several conditions are set the lowest wins: 0x14
        // has bits 2 and 4 set and becomes type 3.
        const uint8_t bits = iGrid.iCells[size_t(i)] & 0x1F;
        if (!bits) continue;
        int32_t type = 1;
        while (!(bits & (1 << (type - 1)))) ++type;
        CRoadConditionAlert alert;
        alert.iType = type;
        alert.iRect = iGrid.CellRect(i);
        alert.iCentre = TPoint((alert.iRect.left + alert.iRect.right) / 2, (alert.iRect.top + alert.iRect.bottom) / 2);
        // Ids count the flagged cells from 1, so they are not cell indices.
        alert.iId = id++;
        iAlerts.push_back(alert);
    }
    return 1;
}

int32_t CRoadConditionsManager::ParseReply(const CXMsgReply* aReply) {
    if (!aReply || aReply->GetStatus() == 404 || aReply->GetArgumentCount() < 4) {
        Reset();
        return 0;
    }
    int32_t values[6] = {};
    for (int32_t k = 0; k < 3; ++k) {
        const TXMsgArgument* pair = aReply->GetArgument(k);
        if (!pair || pair->GetType() != TXMsgArgument::ELocation) {
            Reset();
            return 0;
        }
        // Pair 0 is the origin, pair 1 the cell width and height, pair 2 the first and second
        // counts, in the order BuildGrid() takes them.
        pair->GetLocation(values[2 * k], values[2 * k + 1]);
    }
    const TXMsgArgument* data = aReply->GetArgument(3);
    if (!data || data->GetType() != TXMsgArgument::EBuffer) {
        Reset();
        return 0;
    }
    return BuildGrid(values[0], values[1], values[2], values[3], values[4], values[5], data->Content(),
                     data->ContentLength());
}

int32_t CRoadConditionsManager::ParseBackendMessage(const COstragArg& aMessage) {
    const COstragArg* table = &aMessage;
    if (aMessage.Type() == COstragArg::ETable)
        if (const COstragArg* inner = aMessage.FindByKey(16)) table = inner;
    int32_t values[6] = {};
    // data also serves as the loop's flag: a missing or non-integer item sets it to null, which
    // ends the loop and leads to the reset below.
    const COstragArg* data = table->Type() == COstragArg::ETable && table->Count() >= 7 ? table->FindByKey(7) : nullptr;
    for (int32_t k = 0; data && k < 6; ++k) {
        const COstragArg* item = table->FindByKey(uint8_t(k + 1));
        if (!item || !item->IsInteger()) data = nullptr;
        else values[k] = item->IntValue();
    }
    if (!data || data->Type() != COstragArg::EBuffer) {
        Reset();
        return 0;
    }
    return BuildGrid(values[0], values[1], values[2], values[3], values[4], values[5], data->Data(), data->Count());
}

int32_t CRoadConditionsManager::MarkRoute(CRouteBase& aRoute) {
    if (!iValid || iAlerts.empty() || aRoute.NodeCount() < 2) return 0;
    const int32_t nodes = aRoute.NodeCount();
    // The route's 16-node blocks; without them the whole route is one block.
    std::vector<TRect> blocks;
    if (const CRoute* route = dynamic_cast<const CRoute*>(&aRoute); route && route->BlockRects())
        blocks.assign(route->BlockRects(), route->BlockRects() + route->BlockCount());
    if (blocks.empty()) {
        // The box starts at the first node; an empty rectangle would pull the point (0, 0) into
        // it.
        TRect all(aRoute.Node(0).iX, aRoute.Node(0).iY, aRoute.Node(0).iX, aRoute.Node(0).iY);
        for (int32_t i = 1; i < nodes; ++i) all.Include(TPoint(aRoute.Node(i).iX, aRoute.Node(i).iY));
        blocks.push_back(all);
    }
    // A single block spans the whole route, however many nodes it has.
    const int32_t blockNodes = blocks.size() == 1 ? nodes : KRouteBlockNodes;
    int32_t touched = 0;
    for (CRoadConditionAlert& alert : iAlerts) {
        for (size_t b = 0; b < blocks.size(); ++b) {
            if (!Intersects(alert.iRect, blocks[b])) continue;
            // Set as soon as the cell meets a block's box, even if no node lies in the cell. The
            // returned count adds up these flags.
            alert.iOnRoute = 1;
            const int32_t first = int32_t(b) * blockNodes;
            // Runs one node past the block: with 16-node blocks, block 1 covers nodes 16 to 32. A
            // node shared by two blocks gets the same mark twice, which does no harm.
            for (int32_t i = first; i < nodes && i < first + blockNodes + 1; ++i) {
                const TRouteNodeInfo& node = aRoute.Node(i);
                if (!Holds(alert.iRect, node.iX, node.iY)) continue;
                // The route owns its nodes; the condition shares their last
                // word with the slow-road marks (bits 0 to 27 kept).
                TRouteNodeInfo& marked = const_cast<TRouteNodeInfo&>(node);
                // Type 3 turns 0x10000005 into 0x30000005. The old type has to be masked out
                // first, or the two would mix.
                marked.iSlowInfo = (marked.iSlowInfo & ~KConditionMask) | (uint32_t(alert.iType) << 28);
            }
        }
        touched += alert.iOnRoute;
    }
    return touched;
}

void CRoadConditionsManager::Reset() {
    ++iGeneration;
    iValid = 0;
    iGrid = TRoadConditionGrid();
    iAlerts.clear();
}
