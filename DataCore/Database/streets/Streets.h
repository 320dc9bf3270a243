// Streets and crossings: the crossing ids a street walk meets, the crossing
// list of a street with its texts, and the two street-cache slots of the open
// map. The operations are members of CData (Data.h, Streets.cpp).
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"
#include "foundation/text/Tdes.h"

// A side street met along a walked street: the street node it leaves from
// (low 28 bits) with the kind bits 29 to 31, and the side street's name and
// road number. Lists are sorted by (name id, road-number id), unsigned.
struct TCrossingID {
    uint32_t iRef;
    int32_t iNameId;
    int32_t iRoadNumberId;
};

// Kind bits of a crossing reference.
constexpr uint32_t KCrossingNoOpenStreet = 0x20000000;   // no line of the street is open
constexpr uint32_t KCrossingStreetClosed = 0x40000000;   // every street line is closed both ways
constexpr uint32_t KCrossingAllClosed = 0x80000000;      // every line of the node is closed both ways

// One entry of a street's crossing list; the text is owned.
struct TCrossing {
    int32_t iNode;     // the street node, -1 for the header
    int32_t iNameId;
    int32_t iKind;     // 1 every line closed, 2 the street closed, else 0
    Tdes* iText;
};

class CCrossings : public CSimpleArray<TCrossing> {
public:
    CCrossings() : CSimpleArray<TCrossing>(16) {}
    ~CCrossings() { Clear(); }
    CCrossings(const CCrossings&) = delete;
    CCrossings& operator=(const CCrossings&) = delete;
    // Frees every entry's text and empties the list.
    void Clear();
};

// The two street-cache slots (slot = flags & 1): the roads and bounds of the
// street last collected with those flags, and what it was collected from.
struct TStreetSlot {
    bool iFilled = false;
    TLineRec iLine;
    int32_t iNameId = -1;
    int32_t iFlags = -1;
    TRect iBounds;
    CRoadNodes iRoads;
};

class CStreetCache : public CBase {
public:
    TStreetSlot iSlots[2];
    // The point and name StreetNameAtPoint answered last.
    bool iHaveNamePoint = false;
    TPoint iNamePoint;
    Tbuf<256> iName;
    // Street walks done (each slot fill is one), for tests of the cache.
    int32_t iWalks = 0;
};

// The part of a location's name before its " - " when that comes after the
// first character; the whole name otherwise.
void StreetPartOfName(const Tdes& aName, Tdes& aOut);

// A line record as a location keeps it: without the reader's buffers.
TLineRec WithoutBuffers(const TLineRec& aLine);
