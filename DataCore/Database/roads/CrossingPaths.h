// The ways through a crossing from one approach line: the crossing paths,
// with their blocking flags, turn angle and the turn restrictions that cover
// them (from the map and from map corrections).
#pragma once
#include <cstdint>

#include "DataCore/Database/records/RoadId.h"

class CData;
template <class T> class CSimpleArray;

constexpr int32_t KMaxPathLines = 9;
constexpr int32_t KMaxPathRestrictions = 8;

// Path flags.
constexpr uint32_t KPathConnectorOneWay = 0x01;    // a connector inside cannot be travelled in the path's direction
constexpr uint32_t KPathConnectorClosed = 0x02;    // a connector inside is closed
constexpr uint32_t KPathExitOneWay = 0x04;         // the exit cannot be travelled away from the crossing
constexpr uint32_t KPathExitClosed = 0x08;
constexpr uint32_t KPathRestricted = 0x10;         // a turn restriction applies
constexpr uint32_t KPathTurnBack = 0x20;           // onto the opposite carriageway of the approach street
constexpr uint32_t KPathOtherTurnsBack = 0x40;     // another path turns back onto this path's approach street
constexpr uint32_t KPathBlocked = 0x80;            // set with any of 0x01 to 0x10
constexpr uint32_t KPathBlockingFlags = 0x1F;
constexpr uint32_t KPathDirectionFlags = 0x0F;

// One turn restriction covering a path.
struct TCrossingRestriction {
    TRoadID iLine = KNoRoad;  // the carrying line, counted from its far end (the path's backward reference)
    uint32_t iCode = 0xFFFFFFFFu;  // path code: each value the index + 1 of the previous path line where the path leaves it
    uint8_t iState = 0;     // where it comes from (CData::ClassifyPathRestrictions)
    uint8_t iChanges = 0;   // correction bits; 0x80 marks an entry added as the mirror of another
    uint8_t iPosition = 0;  // index in the path of the carrying line, or 255
    uint8_t iSpan = 0;      // path lines the code covers, plus one

    void Copy(const TCrossingRestriction& aOther) { *this = aOther; }
};
static_assert(sizeof(TCrossingRestriction) == 12, "a restriction entry is 12 bytes");

struct TCrossingPath {
    int32_t iLineCount = 0;
    TRoadID iForward[KMaxPathLines];   // each line counted from the node where the path enters it
    TRoadID iBackward[KMaxPathLines];  // the same counted from where the path leaves it
    uint32_t iFlags = 0;
    int32_t iRestrictionCount = 0;
    TCrossingRestriction iRestrictions[KMaxPathRestrictions];
    int16_t iAngle = 0;     // degrees, -179..180
    uint16_t iLength = 0;   // metres of connectors passed

    TCrossingPath();
    void Copy(const TCrossingPath& aOther) { *this = aOther; }
    // Same lines (forward references) as another path.
    bool HasSameLines(const TCrossingPath& aOther) const;
    // The index of an entry with this line and code, -1 when none.
    int32_t FindRestriction(TRoadID aLine, uint32_t aCode) const;
};
static_assert(sizeof(TCrossingPath) == 184, "a crossing path is 184 bytes");

// Sets in aTarget the entry that describes aPath (its last line and the code
// of its other lines) to aValue: 1 or 2 for a restriction the user adds, other
// values for one the user lifts.
void SetPathRestrictionEntry(const TCrossingPath& aPath, TCrossingPath& aTarget, int32_t aValue);
