// CRoadFinder: walks the road network outward from a start node and collects
// the lines of one street: lines of the street's name (directly, through a
// name group or by a normalised comparison of the texts), short connector
// lines, and the continuations of unnamed roads. It gives the street's road
// list and bounding rectangle, or, walking for crossings, every side street
// that leaves it.
//
// A finder is initialised once for a map, an output list and a rectangle,
// used for one walk and destroyed; the output and the rectangle belong to
// the caller.
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/FastFlags.h"
#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"
#include "foundation/text/Tdes.h"

class CData;
class CRoadNodes;
struct TCrossingID;

// Walk flags.
constexpr int32_t KWalkMatchNames = 0x1;   // compare the texts of other names with the street's
constexpr int32_t KWalkConnectors = 0x2;   // short connector lines (form of way 3) belong
constexpr int32_t KWalkLineMode = 0x4;     // the output lists lines, not the references that reached nodes

class CRoadFinder : public CBase {
public:
    CRoadFinder();
    ~CRoadFinder() override;

    // 0; -4 when the line buffer, the visited set or the stack cannot be had
    // or aOutput is null. aRect receives the bounds of the visited nodes.
    int32_t Init(CData* aMap, TRect* aRect, CRoadNodes* aOutput);
    // Follows the roads through a line without a name. 0, or -9000 when a
    // start node cannot be read. aSecondNode may be -1.
    int32_t CollectFromLine(int32_t aFirstNode, int32_t aSecondNode, int32_t aFlags);
    // Follows the lines of street name aNameId from aStartNode. 0 or -9000.
    int32_t CollectByName(int32_t aStartNode, int32_t aNameId, int32_t aFlags);
    // Walks the street as CollectByName in line mode and hands every other
    // line that leaves it to the crossing list. 0, -9000, or -4.
    int32_t CollectCrossings(int32_t aNameId, int32_t aStartNode, CSimpleArray<TCrossingID>& aCrossings);

    // The start node's position (set by every entry point).
    const TPoint& StartPoint() const { return iStartPoint; }

    // The name cache: 1 a match, -1 no match, 0 not judged yet.
    int32_t CacheLookup(uint32_t aNameId) const;
    int32_t CacheInsert(uint32_t aNameId, bool aMatch);  // 0 or -4

    // Largest number of stacked entries seen in the last walk (for tests).
    int32_t StackPeak() const { return iStackPeak; }

private:
    struct TEntry {
        int32_t iNode;
        uint32_t iRef;  // the line reference that led here, KNoRoad for none
    };
    int32_t Start(int32_t aFirst, int32_t aSecond, int32_t aNameId, int32_t aFlags, bool aByName);
    void Push(int32_t aNode, uint32_t aRef);
    bool ReadAndPush(int32_t aNode, uint32_t aRef);
    bool PassesClass(const TLineRec& aLine) const;
    bool Belongs(TLineRec* aLines, int32_t aCount, int32_t aIndex, bool aCompareTexts);
    bool NameMatches(int32_t aNameId, bool aCompareTexts);
    void PushLinkNode(TLineRec& aLine);
    void WalkStreet();
    int32_t WalkCrossings(CSimpleArray<TCrossingID>& aCrossings);
    void Finish();
    bool IsVisited(int32_t aNode) const;
    void MarkVisited(int32_t aNode);

    CData* iMap = nullptr;
    int32_t iNameId = -1;
    int32_t iClassFilter = -1;
    TEntry* iStack = nullptr;
    int32_t iStackCapacity = 0;
    int32_t iStackCount = 0;
    int32_t iStackPeak = 0;
    CRoadNodes* iOutput = nullptr;
    CFastFlags iVisited;
    uint32_t iNodeCount = 0;
    TNodeRec iNode;
    TRect* iRect = nullptr;
    TPoint iStartPoint;
    bool iByName = false;
    bool iMatchNames = false;
    bool iLineMode = false;
    bool iConnectors = true;
    CSimpleArray<uint32_t> iCache;
    Tbuf<256> iName;
    int32_t iRegion = 0;
    TLineRec* iLines = nullptr;  // the lines of one node
};
