// The map database's node and line records, as far as the serial stream
// stores them (a saved location holds two nodes and one line).
#pragma once
#include <cstdint>

// A map node: six 32-bit words.
struct TNodeRec {
    int32_t iId = 0;            // node number
    int32_t iX = 0;             // longitude, 1/100,000 degree
    int32_t iY = 0;             // latitude, 1/100,000 degree
    uint32_t iLineOffset = 0;   // correction term of the position of the node's line list
    int32_t iClass = 0;         // node class (4 to 12: city nodes, 4 the largest)
    int32_t iRegionMark = 0;    // 1 when the line list carries a region index
};

// One line leaving a node. Constructed empty: the four identifiers -1,
// everything else 0.
struct TLineRec {
    int32_t iFrom = -1;             // node whose list holds this record
    int32_t iTo = -1;               // node at the other end
    int32_t iNameId = -1;           // street-name number, -1 none
    int32_t iRoadNumberId = -1;     // road-number id (second name), -1 none
    uint16_t iLength = 0;           // metres
    uint8_t iSpeed[2] = {0, 0};     // km/h: weekdays, weekend
    uint8_t iProfileSpeed = 0;      // km/h, 0 none
    uint8_t iClass = 0;             // low nibble road class, high nibble form of way
    uint8_t iLevel = 0;             // display level 0-7
    uint8_t iSector = 0;            // 3-bit turn tie-break value
    uint8_t iCount = 0;             // restriction codes, junction groups or shape points
    uint32_t iFlags = 0;            // direction field 0x18, correction bits, ...
    void* iData = nullptr;          // by read type: codes, link node, shape points (never stored)
    int8_t* iPointAttrs = nullptr;  // per-point attribute bytes (never stored)
    uint8_t iExtra = 0;             // line extra byte
    uint8_t iTimeSpeedBase = 0;     // base of the time-dependent speeds
    uint16_t iDayProfiles[7] = {};  // speed profile per weekday, Sunday first
    uint32_t iSpeedFromProfile = 0; // 1 when the speed came from the line's own speed data
};
