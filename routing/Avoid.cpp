/*
 * Keeps the roads and areas a route should avoid and answers whether a line or node falls under
 * them. All road ids sit in one buffer, in which each entry and each area with listed roads owns a
 * run given by a start and a count. Inserting or removing ids shifts the runs behind, so their
 * starts are corrected at once or laid out again by RecomputeStarts. Entry runs are sorted in
 * descending order for binary search, area runs are unsorted and searched in full. Init must
 * succeed before entries can be added.
 */
#include "routing/Avoid.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/geometry/ShapeTests.h"

namespace {

constexpr uint16_t KNoRoads = 0xFFFF;
constexpr uint32_t KFirstSpecialRoad = 0xF0000000u;

// The node a road leaves from fills the low 28 bits, its line index at that node the top 4: node 5
// with index 2 gives 0x20000005. The same line seen from its far node has a different id.
TRoadID MakeRoad(int32_t aNode, int32_t aIndex) { return TRoadID(uint32_t(aNode) | uint32_t(aIndex) << 28); }
int32_t RoadNode(TRoadID aRoad) { return int32_t(uint32_t(aRoad) & 0x0FFFFFFF); }

} // namespace

int32_t CAvoid::RoadEndNode(TRoadID aRoad) const {
    MRoadGraph* graph = Graph();
    if (!graph) return -1;
    const int32_t node = graph->GetRoadEndNode(&aRoad);
    return node < 0 ? -1 : node;
}

int32_t CAvoid::LineIndexAtNode(int32_t aNode, int32_t aFarNode) const {
    MRoadGraph* graph = Graph();
    if (!graph) return -1;
    const int32_t index = graph->FindLineIndexAtNode(aNode, aFarNode);
    return index < 0 ? -1 : index;
}

int32_t CAvoid::NodePosition(int32_t aNode, TPoint& aOut) const {
    TNodeRec node;
    MRoadGraph* graph = Graph();
    if (!graph || !graph->ReadNode(aNode, &node)) return KErrMapRead;
    aOut = TPoint(node.iX, node.iY);
    return 0;
}

CAvoid::~CAvoid() {
    // The areas go first: removing their runs still moves ids inside the buffer that FreeBuffers
    // releases.
    RemoveAreas(nullptr);
    FreeBuffers();
}

void CAvoid::FreeBuffers() {
    SysFree(iRoads);
    SysFree(iEntries);
    iRoads = nullptr;
    iEntries = nullptr;
    iRoadCount = iEntryCount = iRoadCapacity = iEntryCapacity = 0;
}

int32_t CAvoid::Init(MRoadGraph* aMap) {
    RemoveAreas(nullptr);
    FreeBuffers();
    iMap = aMap;
    iRouteSlowRoads.SetMap(aMap);
    iEntries = static_cast<TEntry*>(SysAllocZ(sizeof(TEntry) * KEntryStep));
    iRoads = static_cast<TRoadID*>(SysAllocZ(sizeof(TRoadID) * KRoadStep));
    if (!iEntries || !iRoads) {
        FreeBuffers();
        return KErrNoMemory;
    }
    iEntryCapacity = KEntryStep;
    iRoadCapacity = KRoadStep;
    iNextId = 0;
    return 0;
}

int32_t CAvoid::GrowRoads() {
    // Runs start at 16-bit positions, so the buffer stops short of 65,535 ids.
    if (iRoadCapacity + KRoadStep > 0xFFFF) return KErrNoMemory;
    auto* grown = static_cast<TRoadID*>(SysRealloc(iRoads, sizeof(TRoadID) * size_t(iRoadCapacity + KRoadStep)));
    if (!grown) return KErrNoMemory;
    iRoads = grown;
    iRoadCapacity += KRoadStep;
    return 0;
}

// Gives memory back step by step but leaves up to one step of slack, so small changes do not
// reallocate each time. With three steps of capacity and half a step in use, two steps are
// released.
void CAvoid::ShrinkRoads() {
    while (iRoadCapacity > KRoadStep && iRoadCapacity - iRoadCount > KRoadStep) {
        auto* smaller = static_cast<TRoadID*>(SysRealloc(iRoads, sizeof(TRoadID) * size_t(iRoadCapacity - KRoadStep)));
        if (!smaller) return;
        iRoads = smaller;
        iRoadCapacity -= KRoadStep;
    }
}

// Returns 1 with the road's position, or 0 with the position where it has to be inserted.
// Searching 5 in a run 9, 7, 4 starting at 0 compares 7, then 4, and ends with position 2. An
// empty run skips the loop and yields its start.
int32_t CAvoid::FindRoadInEntry(TRoadID aRoad, int32_t aEntryIndex, int32_t* aPosition) const {
    const TEntry& entry = iEntries[aEntryIndex];
    int32_t low = entry.iStart, high = entry.iStart + entry.iCount - 1;
    if (aRoad == KNoRoad) {
        if (aPosition) *aPosition = low;
        return 0;
    }
    const uint32_t key = uint32_t(aRoad);
    while (low <= high) {
        const int32_t mid = (low + high) / 2;
        const uint32_t value = uint32_t(iRoads[mid]);
        if (value == key) {
            if (aPosition) *aPosition = mid;
            return 1;
        }
        if (value > key) low = mid + 1;  // descending order
        else high = mid - 1;
    }
    if (aPosition) *aPosition = low;
    return 0;
}

int32_t CAvoid::InsertRoad(TRoadID aRoad, int32_t aEntryIndex) {
    if (aRoad == KNoRoad) return -1;
    int32_t position;
    if (FindRoadInEntry(aRoad, aEntryIndex, &position)) return 0;
    // Growing comes before the move, which needs one free slot. Only an index is held across it,
    // because the buffer may change its address.
    if (iRoadCount >= iRoadCapacity && GrowRoads() != 0) return KErrNoMemory;
    std::memmove(iRoads + position + 1, iRoads + position, sizeof(TRoadID) * size_t(iRoadCount - position));
    iRoads[position] = aRoad;
    ++iRoadCount;
    // Every other run at or behind the insertion point moves up by one.
    for (int32_t i = 0; i < iEntryCount; ++i)
        if (i != aEntryIndex && iEntries[i].iStart >= position) ++iEntries[i].iStart;
    for (int32_t a = 0; a < iAreaCount; ++a)
        if (iAreas[a].iStart != KNoRoads && iAreas[a].iStart >= position) ++iAreas[a].iStart;
    // The entry's own start stays even when the id goes in at its front; only the count grows.
    ++iEntries[aEntryIndex].iCount;
    return 0;
}

// Appends an entry with an empty run at the end of the buffer. Ids rise with the index, which the
// binary search in FindEntry relies on. The id is spent even if the caller drops the entry again.
int32_t CAvoid::NewEntry(int32_t aFlag, int32_t aKind) {
    if (!iEntries) return -1;
    if (iEntryCount >= iEntryCapacity) {
        auto* grown = static_cast<TEntry*>(SysRealloc(iEntries, sizeof(TEntry) * size_t(iEntryCapacity + KEntryStep)));
        if (!grown) return -1;
        iEntries = grown;
        iEntryCapacity += KEntryStep;
    }
    TEntry& entry = iEntries[iEntryCount];
    entry.iId = iNextId++;
    entry.iFlag = aFlag != 0 ? 1 : 0;
    entry.iKind = uint8_t(aKind);
    entry.iStart = uint16_t(iRoadCount);
    entry.iCount = 0;
    return iEntryCount++;
}

uint16_t CAvoid::AddRoads(const TRoadID* aRoads, int32_t aCount, int32_t aFlag, int32_t aKind) {
    const int32_t index = NewEntry(aFlag, aKind);
    if (index < 0) return 0xFFFF;
    for (int32_t i = 0; i < aCount; ++i) {
        const TRoadID road = aRoads[i];
        if (uint32_t(road) >= KFirstSpecialRoad) continue;
        InsertRoad(road, index);
        // The opposite direction is listed too. Road 0x20000005 ending at node 9, where the line
        // back to node 5 has index 1, also adds 0x10000009.
        const int32_t farNode = RoadEndNode(road);
        if (farNode < 0) continue;
        const int32_t back = LineIndexAtNode(farNode, RoadNode(road));
        if (back >= 0) InsertRoad(MakeRoad(farNode, back), index);
    }
    if (iEntries[index].iCount > 0) return iEntries[index].iId;
    --iEntryCount;
    return 0xFFFF;
}

// Each pair of neighbouring nodes gives a road: 4, 8, 3 adds 4 to 8 and 8 to 3, and unless aOneWay
// is positive also 8 to 4 and 3 to 8. Pairs with no line between them are left out.
int32_t CAvoid::AddNodePath(const int32_t* aNodes, int32_t aCount, int32_t aFlag, int32_t aKind, int32_t aOneWay) {
    const int32_t index = NewEntry(aFlag, aKind);
    if (index < 0) return -1;
    for (int32_t k = 0; Graph() && k + 1 < aCount; ++k) {
        const int32_t a = aNodes[k], b = aNodes[k + 1];
        const int32_t there = LineIndexAtNode(a, b);
        if (there >= 0) InsertRoad(MakeRoad(a, there), index);
        if (aOneWay <= 0) {
            const int32_t back = LineIndexAtNode(b, a);
            if (back >= 0) InsertRoad(MakeRoad(b, back), index);
        }
    }
    if (iEntries[index].iCount > 0) return iEntries[index].iId;
    --iEntryCount;
    return -1;
}

// Copies the eight points into memory the area owns and derives their bounding rectangle.
// Rectangle, points and point count have to be set before CollectAreaRoads, which reads all three
// and fills in the run.
int32_t CAvoid::AddArea(const TPoint aPoints[8]) {
    if (iAreaCount >= KMaxAreas) return 0;
    auto* points = static_cast<TPoint*>(SysAlloc(sizeof(TPoint) * 8));
    if (!points) return 0;
    TRect rect(aPoints[0].x, aPoints[0].y, aPoints[0].x, aPoints[0].y);
    for (int32_t i = 0; i < 8; ++i) {
        points[i] = aPoints[i];
        rect.left = std::min(rect.left, aPoints[i].x);
        rect.top = std::min(rect.top, aPoints[i].y);
        rect.right = std::max(rect.right, aPoints[i].x);
        rect.bottom = std::max(rect.bottom, aPoints[i].y);
    }
    TArea& area = iAreas[iAreaCount++];
    area.iRect = rect;
    area.iCount = 0;
    area.iStart = KNoRoads;
    area.iPointCount = 8;
    area.iPoints = points;
    CollectAreaRoads(area);
    return 1;
}

// A rectangle has neither points nor a road list, so it works through the position test alone. Its
// point count of 0 tells it apart from an octagon.
int32_t CAvoid::AddRectangle(const TRect& aRect) {
    if (iAreaCount >= KMaxAreas) return 0;
    TArea& area = iAreas[iAreaCount++];
    area = TArea{aRect, 0, KNoRoads, 0, nullptr};
    return 1;
}

int32_t CAvoid::FindEntry(uint16_t aId) const {
    int32_t low = 0, high = iEntryCount - 1;
    while (low <= high) {
        const int32_t mid = (low + high) / 2;
        if (iEntries[mid].iId == aId) return mid;
        if (iEntries[mid].iId < aId) low = mid + 1;
        else high = mid - 1;
    }
    return -1;
}

// Closes the gap left by a run. Starts behind it drop by its length: removing 3 ids at 4 moves a
// start of 7 to 4. With aCorrectStarts false the starts stay stale and the caller must finish with
// RecomputeStarts.
void CAvoid::RemoveRun(int32_t aStart, int32_t aCount, bool aCorrectStarts) {
    if (aCount <= 0) return;
    std::memmove(iRoads + aStart, iRoads + aStart + aCount, sizeof(TRoadID) * size_t(iRoadCount - aStart - aCount));
    iRoadCount -= aCount;
    if (!aCorrectStarts) return;
    for (int32_t i = 0; i < iEntryCount; ++i)
        if (iEntries[i].iStart > aStart) iEntries[i].iStart = uint16_t(iEntries[i].iStart - aCount);
    for (int32_t a = 0; a < iAreaCount; ++a)
        if (iAreas[a].iStart != KNoRoads && iAreas[a].iStart > aStart)
            iAreas[a].iStart = uint16_t(iAreas[a].iStart - aCount);
}

void CAvoid::RemoveEntryAt(int32_t aIndex) {
    // Copied because the move below overwrites the slot while the run's place is still needed.
    const TEntry entry = iEntries[aIndex];
    std::memmove(iEntries + aIndex, iEntries + aIndex + 1, sizeof(TEntry) * size_t(iEntryCount - aIndex - 1));
    --iEntryCount;
    RemoveRun(entry.iStart, entry.iCount, true);
    ShrinkRoads();
}

int32_t CAvoid::Remove(uint16_t aId) {
    const int32_t index = FindEntry(aId);
    if (index < 0) return 0;
    RemoveEntryAt(index);
    return 1;
}

// Removes, from the entry with aId to the last, those with flag 0 and kind 1; the named entry goes
// only if it matches too. Going backwards keeps the lower indexes valid. The result is 1 once aId
// is found, even if nothing matched.
int32_t CAvoid::RemoveFrom(uint16_t aId) {
    const int32_t from = FindEntry(aId);
    if (from < 0) return 0;
    for (int32_t i = iEntryCount - 1; i >= from; --i)
        if (iEntries[i].iFlag == 0 && iEntries[i].iKind == 1) RemoveEntryAt(i);
    return 1;
}

void CAvoid::RecomputeStarts() {
    // The runs keep their order in the buffer; lay them out again from 0 in
    // the order of their current starts (empty runs before full ones).
    struct TOwner {
        int32_t iKey;
        uint16_t* iStart;
        uint16_t iCount;
    };
    std::vector<TOwner> owners;
    // Doubling the start leaves the lowest bit for empty or full: at start 4 an empty run gets key
    // 8 and a full one 9. Two runs of 4 and 2 ids with stale starts 0 and 7 come out at 0 and 4.
    for (int32_t i = 0; i < iEntryCount; ++i)
        owners.push_back({iEntries[i].iStart * 2 + (iEntries[i].iCount ? 1 : 0), &iEntries[i].iStart, iEntries[i].iCount});
    for (int32_t a = 0; a < iAreaCount; ++a)
        if (iAreas[a].iStart != KNoRoads)
            owners.push_back({iAreas[a].iStart * 2 + (iAreas[a].iCount ? 1 : 0), &iAreas[a].iStart, iAreas[a].iCount});
    std::stable_sort(owners.begin(), owners.end(), [](const TOwner& x, const TOwner& y) { return x.iKey < y.iKey; });
    int32_t next = 0;
    for (TOwner& owner : owners) {
        *owner.iStart = uint16_t(next);
        next += owner.iCount;
    }
}

// A value of -1 matches every flag or every kind, so passing it for both removes all entries.
int32_t CAvoid::RemoveByKind(int32_t aFlag, int32_t aKind) {
    int32_t removed = 0;
    // Remove the runs from the last entry to the first without touching the
    // other starts, then drop the emptied entries and lay the runs out again.
    TEntry* keep = iEntries;
    for (int32_t i = iEntryCount - 1; i >= 0; --i) {
        TEntry& entry = keep[i];
        if ((aFlag == -1 || entry.iFlag == aFlag) && (aKind == -1 || entry.iKind == aKind)) {
            RemoveRun(entry.iStart, entry.iCount, true);
            entry.iCount = 0;
            entry.iKind = 0xFF;  // marked for dropping
            ++removed;
        }
    }
    // Entries are closed up in place in their old order, so ids still rise with the index as
    // FindEntry needs.
    int32_t out = 0;
    for (int32_t i = 0; i < iEntryCount; ++i)
        if (!(keep[i].iCount == 0 && keep[i].iKind == 0xFF)) keep[out++] = keep[i];
    iEntryCount = out;
    ShrinkRoads();
    if (removed && iRoadCount) RecomputeStarts();
    return removed;
}

// Only the first rectangle with exactly these edges is removed; octagons are passed over even if
// their bounds are equal.
void CAvoid::RemoveArea(const TRect& aRect) {
    for (int32_t a = 0; a < iAreaCount; ++a) {
        TArea& area = iAreas[a];
        if (area.iPointCount != 0 || area.iRect.left != aRect.left || area.iRect.top != aRect.top ||
            area.iRect.right != aRect.right || area.iRect.bottom != aRect.bottom)
            continue;
        if (area.iStart != KNoRoads) RemoveRun(area.iStart, area.iCount, true);
        SysFree(area.iPoints);
        std::memmove(iAreas + a, iAreas + a + 1, sizeof(TArea) * size_t(iAreaCount - a - 1));
        --iAreaCount;
        // The slots behind were moved down, so the one left over is cleared and keeps no second
        // copy of a points pointer.
        iAreas[iAreaCount] = TArea{};
        return;
    }
}

// Removes all areas whatever aRect is; the rectangle only decides the result, 1 if it overlaps one
// of them. Touching edges do not count.
int32_t CAvoid::RemoveAreas(const TRect* aRect) {
    int32_t met = 0;
    for (int32_t a = 0; a < iAreaCount; ++a) {
        TArea& area = iAreas[a];
        if (aRect && aRect->left < area.iRect.right && area.iRect.left < aRect->right &&
            aRect->top < area.iRect.bottom && area.iRect.top < aRect->bottom)
            met = 1;
    }
    // Areas are appended in order, so going from last to first each run removed lies behind those
    // still to go, and their starts stay valid without correction. RecomputeStarts puts the
    // entries right afterwards.
    for (int32_t a = iAreaCount - 1; a >= 0; --a) {
        TArea& area = iAreas[a];
        if (area.iStart != KNoRoads) RemoveRun(area.iStart, area.iCount, false);
        SysFree(area.iPoints);
        area = TArea{};
    }
    iAreaCount = 0;
    if (iRoadCount) RecomputeStarts();
    return met;
}

int32_t CAvoid::IsRoadInBuffer(TRoadID aRoad) const {
    for (int32_t i = 0; i < iRoadCount; ++i)
        if (iRoads[i] == aRoad) return 1;
    return 0;
}

// Tests only the direction from aNodeA to aNodeB. The road buffer, which holds the runs of entries
// and areas alike, comes first; after that one end inside an area is enough. Lines or nodes that
// cannot be read count as not avoided.
int32_t CAvoid::IsAvoided(int32_t aNodeA, int32_t aNodeB, int32_t /*aAlsoSlow*/) {
    // The slow roads hold no records until traffic feeds them.
    if (!Graph()) return 0;
    const int32_t index = LineIndexAtNode(aNodeA, aNodeB);
    if (index < 0) return 0;
    if (IsRoadInBuffer(MakeRoad(aNodeA, index))) return 1;
    if (iAreaCount == 0) return 0;
    TPoint a, b;
    if (NodePosition(aNodeA, a) != 0 || NodePosition(aNodeB, b) != 0) return 0;
    for (int32_t k = 0; k < iAreaCount; ++k) {
        const TArea& area = iAreas[k];
        for (const TPoint* p : {&a, &b}) {
            const bool inRect = p->x >= area.iRect.left && p->x < area.iRect.right && p->y >= area.iRect.top &&
                                p->y < area.iRect.bottom;
            if (!inRect) continue;
            if (area.iPointCount == 0 || PointInPolygon(area.iPoints, area.iPointCount, *p)) return 1;
        }
    }
    return 0;
}


int32_t CAvoid::GetLineSpeed(int32_t aFromNode, const MRouteSpeedSettings* aSettings, int32_t aToNode) {
    if (!aSettings || aFromNode < 0 || aToNode < 0) return 255;
    return SlowRoadSpeed(aFromNode, aToNode);
}

// The returned pointer leads into the shared buffer and holds only until roads are next added or
// removed.
const TRoadID* CAvoid::GetEntry(int32_t aIndex, uint16_t* aId, uint8_t* aFlag, uint8_t* aKind, uint16_t* aCount) const {
    if (aIndex < 0 || aIndex >= iEntryCount) return nullptr;
    const TEntry& entry = iEntries[aIndex];
    if (aId) *aId = entry.iId;
    if (aFlag) *aFlag = entry.iFlag;
    if (aKind) *aKind = entry.iKind;
    if (aCount) *aCount = entry.iCount;
    return iRoads + entry.iStart;
}

// Null can also mean a rectangle, which has no points. In that case aRect and aPointCount are
// filled, while a bad index leaves them untouched.
const TPoint* CAvoid::GetArea(int32_t aIndex, TRect* aRect, int32_t* aPointCount) const {
    if (aIndex < 0 || aIndex >= iAreaCount) return nullptr;
    if (aRect) *aRect = iAreas[aIndex].iRect;
    if (aPointCount) *aPointCount = iAreas[aIndex].iPointCount;
    return iAreas[aIndex].iPoints;
}

const TRoadID* CAvoid::GetAreaRoads(int32_t aIndex, uint16_t* aCount) const {
    if (aCount) *aCount = 0;
    if (aIndex < 0 || aIndex >= iAreaCount || iAreas[aIndex].iStart == KNoRoads) return nullptr;
    if (aCount) *aCount = iAreas[aIndex].iCount;
    return iRoads + iAreas[aIndex].iStart;
}

// The area scans' part of the list: the roads that cross an area, and the
// tests of lines and nodes against areas and entries.

bool CAvoid::PointInArea(const TArea& aArea, const TPoint& aPoint) const {
    const bool inRect = aPoint.x >= aArea.iRect.left && aPoint.x < aArea.iRect.right &&
                        aPoint.y >= aArea.iRect.top && aPoint.y < aArea.iRect.bottom;
    return inRect && (aArea.iPointCount == 0 || PointInPolygon(aArea.iPoints, aArea.iPointCount, aPoint));
}

// Lists the lines that cross an octagon although neither end lies in it, which a test of node
// positions would miss. Their ids are appended at the end of the buffer, so no other run has to
// move.
void CAvoid::CollectAreaRoads(TArea& aArea) {
    MRoadGraph* map = Graph();
    if (!map || !map->IsOpen() || aArea.iPointCount != 8) return;
    const TRect& rect = aArea.iRect;
    // Large areas keep no road list and rely on the node test.
    const int32_t size = MapDistance(rect.left, rect.top, rect.right, rect.bottom);
    if (size > 10000) return;
    CAreaResolver* resolver = map->NewAreaResolver();
    if (!resolver) return;
    const int32_t top = std::max(map->MaxNodeLevel(), 0);
    // With more than 2000 between the corners the nodes are counted first, and an area with 100 or
    // more keeps no list either. The count stops at the hundredth.
    if (size > 2000) {
        int32_t nodes = 0;
        if (map->BeginNodeScan(rect, 0, top, *resolver) == 0)
            while (nodes < 100 && map->NextNodeInArea(*resolver)) ++nodes;
        resolver->Reset();
        if (nodes >= 100) {
            delete resolver;
            return;
        }
    }
    const TPoint* octagon = aArea.iPoints;
    auto inBoth = [&](const TPoint& aPoint) {
        return aPoint.x >= rect.left && aPoint.x <= rect.right && aPoint.y >= rect.top && aPoint.y <= rect.bottom &&
               PointInPolygon(octagon, 8, aPoint);
    };
    aArea.iStart = uint16_t(iRoadCount);
    int32_t segment[4];
    if (map->BeginAreaScan(rect, 0, top, *resolver) == 0) {
        while (TLineRec* line = map->NextLineInArea(segment, *resolver, 7)) {
            const TRoadID road = resolver->iLastLineRef;
            const TPoint a(segment[0], segment[1]), b(segment[2], segment[3]);
            // Lines with an end inside are caught by the node test.
            bool crosses = false;
            if (!inBoth(a) && !inBoth(b)) {
                TPoint p = a;
                const auto* steps = static_cast<const TPoint*>(line->iData);
                for (int32_t i = 0; i <= line->iCount && !crosses; ++i) {
                    // iData holds offsets from point to point, and the last piece runs to the far
                    // end b. Two offsets give three pieces; without offsets there is one straight
                    // piece from a to b.
                    const TPoint q = (steps && i < line->iCount) ? p + steps[i] : b;
                    const TPoint piece[2] = {p, q};
                    crosses = inBoth(q) || (SegmentCrossesRect(p, q, rect) && SegmentCrossesOctagon(piece, octagon));
                    p = q;
                    if (!steps) break;
                }
            }
            // Released for each line, crossing or not, before the continue below can skip the
            // rest.
            map->ReleaseLineBuffers(*line);
            if (!crosses) continue;
            const int32_t from = int32_t(road & 0x0FFFFFFF), to = from == line->iFrom ? line->iTo : line->iFrom;
            const int32_t back = map->FindLineIndexAtNode(to, from);
            for (TRoadID id : {road, back >= 0 ? MakeRoad(to, back) : TRoadID(0xFFFFFFFFu)}) {
                if (id == 0xFFFFFFFFu) continue;
                if (iRoadCount >= iRoadCapacity && GrowRoads() != 0) continue;
                iRoads[iRoadCount++] = id;
                ++aArea.iCount;
            }
        }
    }
    if (aArea.iCount == 0) aArea.iStart = KNoRoads;
    delete resolver;
}

// A direction of 0 tests both ways, a positive one only iFrom to iTo, a negative one only the
// reverse.
int32_t CAvoid::IsLineAvoided(int32_t aDirection, const TLineRec& aLine, int32_t aAlsoSlow) {
    if (aDirection <= 0 && IsAvoided(aLine.iTo, aLine.iFrom, aAlsoSlow)) return 1;
    if (aDirection >= 0 && IsAvoided(aLine.iFrom, aLine.iTo, aAlsoSlow)) return 1;
    return 0;
}

int32_t CAvoid::IsNodeInArea(int32_t aAreaIndex, const TNodeRec& aNode) {
    if (aAreaIndex < 0 || aAreaIndex >= iAreaCount) return 0;
    const TArea& area = iAreas[aAreaIndex];
    if (PointInArea(area, TPoint(aNode.iX, aNode.iY))) return 1;
    if (area.iStart == KNoRoads) return 0;
    // Both directions of a road are listed, so its nodes are the node parts.
    for (int32_t i = 0; i < area.iCount; ++i)
        if (RoadNode(iRoads[area.iStart + i]) == aNode.iId) return 1;
    return 0;
}

// The ends are tested by position first; the list is needed only for lines that pass through with
// both ends outside.
int32_t CAvoid::IsLineInArea(const TLineRec& aLine, int32_t aAreaIndex) {
    if (aAreaIndex < 0 || aAreaIndex >= iAreaCount || !Graph()) return 0;
    const TArea& area = iAreas[aAreaIndex];
    for (int32_t node : {aLine.iFrom, aLine.iTo}) {
        TPoint p;
        if (NodePosition(node, p) == 0 && PointInArea(area, p)) return 1;
    }
    if (area.iStart == KNoRoads) return 0;
    const int32_t index = LineIndexAtNode(aLine.iFrom, aLine.iTo);
    if (index < 0) return 0;
    const TRoadID road = MakeRoad(aLine.iFrom, index);
    for (int32_t i = 0; i < area.iCount; ++i)
        if (iRoads[area.iStart + i] == road) return 1;
    return 0;
}

// A value of 0 leaves that direction out. With 2, the first road found in the entry settles the
// result as 1; with 1 and the other direction at 0, the first road missing from it settles the
// result as 0.
int32_t CAvoid::AreNodeLinesInEntry(const TNodeRec& aNode, int32_t aEntryIndex, int32_t aArriving, int32_t aLeaving) {
    MRoadGraph* map = Graph();
    if (!map || aEntryIndex < 0 || aEntryIndex >= iEntryCount) return 0;
    TLineRec lines[KMaxNodeLines];
    const int32_t n = map->ReadNodeLines(aNode, ELineReadPlain, lines, KMaxNodeLines);
    int32_t result = 0;
    int32_t position = 0;
    for (int32_t k = 0; k < n; ++k) {
        const TLineRec& line = lines[k];
        if (line.iClass <= 11) continue;
        if (aArriving && !(line.iFlags & KLineNoAwayFrom)) {
            // An arriving road's id belongs to the far node, so its index has to be looked up
            // there. For a leaving road the position k among the lines read serves as the index.
            const int32_t back = map->FindLineIndexAtNode(line.iTo, aNode.iId);
            if (back >= 0 && FindRoadInEntry(MakeRoad(line.iTo, back), aEntryIndex, &position)) {
                result = 1;
                if (aArriving == 2) return result;
            } else {
                result = 0;
                if (aArriving == 1 && aLeaving == 0) return result;
                aArriving = 0;
            }
        }
        if (aLeaving && !(line.iFlags & KLineNoTowardsFrom)) {
            if (FindRoadInEntry(MakeRoad(aNode.iId, k), aEntryIndex, &position)) {
                result = 1;
                if (aLeaving == 2) return result;
            } else {
                result = 0;
                if (aLeaving == 1 && aArriving == 0) return result;
                aLeaving = 0;
            }
        }
    }
    return result;
}
