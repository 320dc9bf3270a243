#include "DataCore/Database/streets/RoadFinder.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/NameMatching.h"
#include "DataCore/Database/names/Names.h"
#include "DataCore/Database/names/StreetNames.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/records/MapPatchIndex.h"
#include "DataCore/Database/streets/Location.h"
#include "DataCore/Database/streets/Streets.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/text/TextUtil.h"

namespace {

constexpr int32_t KStackStart = 512;
constexpr int32_t KStackGrowth = 128;
constexpr int32_t KLineRoom = 256;
constexpr int32_t KTextComparisonLimit = 1024;  // output entries after which no texts are compared
constexpr uint32_t KMatchBit = 0x80000000u;
constexpr int32_t KConnectorForm = 3;
constexpr int32_t KMaxCrossingClass = 10;

int32_t RoadClass(const TLineRec& aLine) { return aLine.iClass & 0xF; }
int32_t FormOfWay(const TLineRec& aLine) { return aLine.iClass >> 4; }
uint32_t LinkNode(const TLineRec& aLine) { return uint32_t(reinterpret_cast<uintptr_t>(aLine.iData)); }
bool ClosedBothWays(const TLineRec& aLine) { return (aLine.iFlags & 0x18) == 0x18; }
int32_t CameFrom(uint32_t aRef) { return aRef == KNoRoad ? -1 : int32_t(aRef & 0x0FFFFFFFu); }

} // namespace

CRoadFinder::CRoadFinder() : iCache(16) {}

CRoadFinder::~CRoadFinder() {
    SysFree(iStack);
    SysFree(iLines);
}

int32_t CRoadFinder::Init(CData* aMap, TRect* aRect, CRoadNodes* aOutput) {
    if (!aMap) return KErrNoMemory;
    if (!iLines) iLines = static_cast<TLineRec*>(SysAlloc(sizeof(TLineRec) * KLineRoom));
    if (!iLines) return KErrNoMemory;
    iMap = aMap;
    iRect = aRect;
    iOutput = aOutput;
    if (iRect) *iRect = TRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    iLineMode = false;
    iConnectors = true;
    iClassFilter = -1;
    iNodeCount = aMap->NodeCount();
    if (iVisited.Init(iNodeCount > 0 ? iNodeCount : 1, aMap->BlockPool(), nullptr, 0) != 0) return KErrNoMemory;
    SysFree(iStack);
    iStack = static_cast<TEntry*>(SysAlloc(sizeof(TEntry) * KStackStart));
    iStackCapacity = iStack ? KStackStart : 0;
    iStackCount = 0;
    iStackPeak = 0;
    if (!iStack || !iOutput) return KErrNoMemory;
    return 0;
}

// ---- the name cache --------------------------------------------------------------

int32_t CRoadFinder::CacheLookup(uint32_t aNameId) const {
    const uint32_t key = aNameId & ~KMatchBit;
    int32_t low = 0, high = iCache.Count();
    while (low < high) {
        const int32_t mid = (low + high) / 2;
        const uint32_t k = iCache[mid] & ~KMatchBit;
        if (k == key) return (iCache[mid] & KMatchBit) ? 1 : -1;
        if (k < key) low = mid + 1;
        else high = mid;
    }
    return 0;
}

int32_t CRoadFinder::CacheInsert(uint32_t aNameId, bool aMatch) {
    const uint32_t key = aNameId & ~KMatchBit;
    const uint32_t value = key | (aMatch ? KMatchBit : 0);
    int32_t low = 0, high = iCache.Count();
    while (low < high) {
        const int32_t mid = (low + high) / 2;
        const uint32_t k = iCache[mid] & ~KMatchBit;
        if (k == key) {
            iCache[mid] = value;
            return 0;
        }
        if (k < key) low = mid + 1;
        else high = mid;
    }
    return iCache.InsertAt(low, value) == 0 ? 0 : KErrNoMemory;
}

// ---- the stack and the visited set ----------------------------------------------

bool CRoadFinder::IsVisited(int32_t aNode) const {
    // A number the map does not have counts as seen: it is never walked to.
    return aNode < 0 || uint32_t(aNode) >= iNodeCount || iVisited.IsSet(uint32_t(aNode));
}

void CRoadFinder::MarkVisited(int32_t aNode) {
    if (aNode >= 0 && uint32_t(aNode) < iNodeCount) iVisited.Set(uint32_t(aNode));
}

void CRoadFinder::Push(int32_t aNode, uint32_t aRef) {
    if (iLineMode) MarkVisited(aNode);
    if (iStackCount == iStackCapacity) {
        auto* grown = static_cast<TEntry*>(SysRealloc(iStack, sizeof(TEntry) * size_t(iStackCapacity + KStackGrowth)));
        if (!grown) return;  // dropped: the walk ends with what it has
        iStack = grown;
        iStackCapacity += KStackGrowth;
    }
    iStack[iStackCount++] = TEntry{aNode, aRef};
    if (iStackCount > iStackPeak) iStackPeak = iStackCount;
    if (iRect) {
        iRect->left = std::min(iRect->left, iNode.iX);
        iRect->top = std::min(iRect->top, iNode.iY);
        iRect->right = std::max(iRect->right, iNode.iX);
        iRect->bottom = std::max(iRect->bottom, iNode.iY);
    }
}

bool CRoadFinder::ReadAndPush(int32_t aNode, uint32_t aRef) {
    if (!iMap->ReadNode(aNode, &iNode)) return false;
    Push(aNode, aRef);
    return true;
}

// ---- which lines belong to the street --------------------------------------------

bool CRoadFinder::PassesClass(const TLineRec& aLine) const {
    return iClassFilter < 0 || RoadClass(aLine) == iClassFilter;
}

bool CRoadFinder::NameMatches(int32_t aNameId, bool aCompareTexts) {
    TNameID members[KMaxGroupMembers];
    int32_t count = 1;
    members[0].iName = aNameId;
    if (iMap->IsNameGroup(aNameId)) {
        count = iMap->ListNameGroup(aNameId, members, KMaxGroupMembers);
        if (count < 0) return false;
        if (count > KMaxGroupMembers) count = KMaxGroupMembers;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t member = members[i].iName;
        if (member == iNameId) return true;
        const int32_t known = CacheLookup(uint32_t(member));
        if (known == 1) return true;
        if (known == -1 || !aCompareTexts || !iMatchNames || iOutput->Count() > KTextComparisonLimit) continue;
        Tbuf<256> text;
        if (iMap->GetStreetName(member, text, ENameStyleStreet, nullptr) != 0) continue;
        NormalizeCompassWords(text);
        const int32_t match = RoadNamesMatch(text, iName, iRegion, 3);
        if (match < 0) continue;  // out of memory: judged another time
        CacheInsert(uint32_t(member), match == 1);
        if (match == 1) return true;
    }
    return false;
}

bool CRoadFinder::Belongs(TLineRec* aLines, int32_t aCount, int32_t aIndex, bool aCompareTexts) {
    const TLineRec& line = aLines[aIndex];
    // A line a correction renamed belongs to the street of its new name only.
    if (CMapPatchIndex* index = iMap->PatchIndex()) {
        const int32_t corrected = index->CorrectedNameOf(line);
        if (corrected != -1) return corrected == iNameId;
    }
    if (line.iNameId == iNameId) return true;
    if (FormOfWay(line) == KConnectorForm && iConnectors) return true;
    if (aCount == 2 && RoadClass(aLines[0]) > 8 && RoadClass(aLines[0]) == RoadClass(aLines[1])) return true;
    return line.iNameId != -1 && NameMatches(line.iNameId, aCompareTexts);
}

void CRoadFinder::PushLinkNode(TLineRec& aLine) {
    const uint32_t link = LinkNode(aLine);
    aLine.iData = nullptr;
    if (!iByName || link == 0 || IsVisited(int32_t(link))) return;
    const int32_t node = int32_t(link);
    TNodeRec rec;
    if (!iMap->ReadNode(node, &rec)) return;
    const int32_t name = aLine.iNameId;
    bool push = name == -1 || (!iMap->IsNameGroup(name) && FormOfWay(aLine) != KConnectorForm);
    if (!push) {
        TLineRec lines[KMaxNodeLines];
        const int32_t n = iMap->ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
        for (int32_t k = 0; k < n && !push; ++k) {
            const int32_t other = iMap->GetLineNameId(lines[k]);
            if (other == iNameId) push = true;
            else if (other != -1 && iMap->IsNameGroup(other)) push = NameMatches(other, false);
        }
    }
    if (!push) return;
    iNode = rec;
    Push(node, KNoRoad);
}

// ---- the walks ---------------------------------------------------------------------

void CRoadFinder::WalkStreet() {
    while (iStackCount > 0) {
        const TEntry current = iStack[--iStackCount];
        const int32_t node = current.iNode;
        if (!iLineMode) {
            const bool seen = IsVisited(node);
            MarkVisited(node);
            if (current.iRef != KNoRoad) iOutput->Append(current.iRef);
            // Reached again by another line: the line is kept, the node is
            // expanded once.
            if (seen) continue;
        }
        TNodeRec rec;
        if (!iMap->ReadNode(node, &rec)) continue;
        const int32_t n = iMap->ReadNodeLines(rec, ELineReadLinkNodes, iLines, KLineRoom);
        if (n < 0) continue;
        const int32_t cameFrom = CameFrom(current.iRef);
        for (int32_t i = 0; i < n; ++i) iMap->CompleteLineFromReverse(iLines[i]);
        int32_t p = 0;
        if (!iByName)
            for (int32_t i = 0; i < n; ++i)
                if (PassesClass(iLines[i]) && (iLines[i].iTo == cameFrom || iLines[i].iNameId == iNameId)) ++p;
        bool belongs[KLineRoom];
        bool appended = false, other = false;
        for (int32_t i = 0; i < n; ++i) {
            TLineRec& line = iLines[i];
            belongs[i] = Belongs(iLines, n, i, true);
            if (belongs[i] && line.iFrom >= line.iTo) {
                if (!(p >= 3 && !IsVisited(line.iTo))) {
                    if (iLineMode && PassesClass(line)) {
                        iOutput->Append(MakeRoadID(node, i));
                        appended = true;
                    }
                    PushLinkNode(line);
                }
            } else if (PassesClass(line)) {
                other = true;
            }
            line.iData = nullptr;
        }
        if (iLineMode && !appended && other) iOutput->Append(MakeRoadID(node, 15));
        if (p >= 3) continue;
        for (int32_t i = 0; i < n; ++i) {
            const TLineRec& line = iLines[i];
            if (!belongs[i] || line.iTo == cameFrom || IsVisited(line.iTo)) continue;
            if (!PassesClass(line) && !iByName) continue;
            ReadAndPush(line.iTo, MakeRoadID(node, i));
        }
    }
}

int32_t CRoadFinder::WalkCrossings(CSimpleArray<TCrossingID>& aCrossings) {
    int32_t result = 0;
    while (iStackCount > 0) {
        const TEntry current = iStack[--iStackCount];
        const int32_t node = current.iNode;
        TNodeRec rec;
        if (!iMap->ReadNode(node, &rec)) continue;
        const int32_t n = iMap->ReadNodeLines(rec, ELineReadLinkNodes, iLines, KLineRoom);
        if (n < 0) continue;
        const int32_t cameFrom = CameFrom(current.iRef);
        for (int32_t i = 0; i < n; ++i) iMap->CompleteLineFromReverse(iLines[i]);
        bool belongs[KLineRoom] = {};
        bool allClosed = true, streetAllClosed = true, streetOpen = false, appended = false;
        for (int32_t i = 0; i < n; ++i) {
            TLineRec& line = iLines[i];
            if (RoadClass(line) > KMaxCrossingClass) continue;
            belongs[i] = Belongs(iLines, n, i, false);
            const bool closed = ClosedBothWays(line);
            if (!closed) allClosed = false;
            if (belongs[i] || line.iTo == cameFrom) {
                if (!closed) {
                    streetAllClosed = false;
                    streetOpen = true;
                }
            }
            if (belongs[i] && line.iFrom >= line.iTo) {
                iOutput->Append(MakeRoadID(node, i));
                appended = true;
                PushLinkNode(line);
            }
            line.iData = nullptr;
        }
        if (!appended) iOutput->Append(MakeRoadID(node, 15));
        uint32_t mask = 0;
        if (!streetOpen) mask |= KCrossingNoOpenStreet;
        if (streetAllClosed) mask |= KCrossingStreetClosed;
        if (allClosed) mask |= KCrossingAllClosed;
        for (int32_t i = 0; i < n; ++i) {
            TLineRec& line = iLines[i];
            if (line.iTo == cameFrom) continue;
            if (belongs[i]) {
                if (!IsVisited(line.iTo)) ReadAndPush(line.iTo, MakeRoadID(node, i));
            } else if (iMap->AddLineNamesToCrossings(line, aCrossings, iStartPoint, mask) == KErrNoMemory) {
                result = KErrNoMemory;
            }
        }
    }
    return result;
}

// ---- the entry points ------------------------------------------------------------

int32_t CRoadFinder::Start(int32_t aFirst, int32_t aSecond, int32_t aNameId, int32_t aFlags, bool aByName) {
    iNameId = aNameId;
    iClassFilter = -1;
    iByName = aByName;
    iMatchNames = aByName && (aFlags & KWalkMatchNames) != 0;
    iConnectors = (aFlags & KWalkConnectors) != 0;
    iLineMode = (aFlags & KWalkLineMode) != 0;
    iCache.Reset();
    iStackCount = 0;
    if (!iMap || !iStack || !iOutput) return KErrNoMemory;
    if (!iMap->ReadNode(aFirst, &iNode)) return KErrGeneral;
    iStartPoint = TPoint(iNode.iX, iNode.iY);
    if (aByName && iMatchNames && aNameId != -1) {
        if (iMap->GetStreetName(aNameId, iName, ENameStyleStreet, nullptr) != 0) iName.SetLength(0);
        NormalizeCompassWords(iName);
        iRegion = iMap->GetRegionOfPoint(iStartPoint);
    }
    if (aByName && aNameId != -1 && iMap->IsNameGroup(aNameId)) {
        TNameID members[KMaxGroupMembers];
        const int32_t n = iMap->ListNameGroup(aNameId, members, KMaxGroupMembers);
        for (int32_t i = 0; i < n && i < KMaxGroupMembers; ++i) CacheInsert(uint32_t(members[i].iName), true);
    }
    Push(aFirst, KNoRoad);
    if (aSecond != -1) {
        if (!iMap->ReadNode(aSecond, &iNode)) return KErrGeneral;
        Push(aSecond, KNoRoad);
    }
    return 0;
}

void CRoadFinder::Finish() {
    iStackCount = 0;
    if (iRect) {
        if (iRect->left > iRect->right) *iRect = TRect(iStartPoint.x, iStartPoint.y, iStartPoint.x, iStartPoint.y);
        if (iRect->right == iRect->left) ++iRect->right;
        if (iRect->bottom == iRect->top) ++iRect->bottom;
    }
    iCache.Reset();
    iOutput = nullptr;
}

int32_t CRoadFinder::CollectFromLine(int32_t aFirstNode, int32_t aSecondNode, int32_t aFlags) {
    const int32_t started = Start(aFirstNode, aSecondNode, -1, aFlags, false);
    if (started != 0) {
        Finish();
        return started;
    }
    WalkStreet();
    if (!iLineMode && iOutput->Count() == 0) {
        const int32_t index = iMap->FindLineIndexAtNode(aFirstNode, aSecondNode);
        if (index >= 0) iOutput->Append(MakeRoadID(aFirstNode, index));
    }
    Finish();
    return 0;
}

int32_t CRoadFinder::CollectByName(int32_t aStartNode, int32_t aNameId, int32_t aFlags) {
    const int32_t started = Start(aStartNode, -1, aNameId, aFlags, true);
    if (started != 0) {
        Finish();
        return started;
    }
    WalkStreet();
    Finish();
    return 0;
}

int32_t CRoadFinder::CollectCrossings(int32_t aNameId, int32_t aStartNode, CSimpleArray<TCrossingID>& aCrossings) {
    const int32_t started = Start(aStartNode, -1, aNameId, KWalkLineMode | KWalkConnectors, true);
    if (started != 0) {
        Finish();
        return started;
    }
    const int32_t result = WalkCrossings(aCrossings);
    Finish();
    return result;
}
