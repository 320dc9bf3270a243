// One raw incident as a traffic source delivers it (CTrafficEvent), and one
// resolved incident of the store (CTrafficIncident): its location decoded
// onto map nodes, the stretch it covers, its speed, length and delay, its
// texts and the marks the map drawing and the avoid list set.
//
// Both live in memory pages (CTrafficMemoryPage) and are made new by
// copying a prototype's bytes, so they are plain records: no virtual
// operations, no owned members but the text page, which the store deletes.
//
// Incident identifier: bits 0-23 the source's number; bit 24 class 2, bit
// 25 (bit 24 clear) class 1, neither class 0 (the classes expire
// differently); bit 26 a flag that takes no part in ordering, look-up or
// the exported identifier.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

class MTrafficEnvironment;
class MTrafficMap;
class MTrafficScriptWriter;

constexpr uint32_t KIncidentClass2 = 0x01000000;
constexpr uint32_t KIncidentClass1 = 0x02000000;
constexpr uint32_t KIncidentFlag26 = 0x04000000;
constexpr uint32_t KIncidentIdMask = ~KIncidentFlag26;
constexpr int32_t KMaxPxlrBytes = 59;
constexpr int32_t KNoExtraLength = 15;
constexpr int32_t KKindClosure = 8;
constexpr int8_t KNoTmcExtent = -1;  // 255: not an RDS-TMC event, or an explicit list of codes

// The class (0, 1 or 2) of an incident identifier.
inline int32_t IncidentClass(uint32_t aId) {
    if (aId & KIncidentClass2) return 2;
    return (aId & KIncidentClass1) ? 1 : 0;
}

// One of the four 10-byte entries a source fills from its sub-records; the
// store only copies them.
#pragma pack(push, 1)
struct TTrafficEventEntry {
    uint16_t iA = 0;
    uint16_t iB = 0;
    uint8_t iC = 255;
    uint8_t iD = 0;
    uint16_t iE = 0;
    uint16_t iF = 0;
};
#pragma pack(pop)
static_assert(sizeof(TTrafficEventEntry) == 10);

// A location code as a text of at most 8 characters and its terminator.
struct TLocationText {
    char iText[9];
};

class CTrafficEvent {
public:
    int8_t iDirection = 0;        // negative: against the TMC location chain
    int32_t iKind = 0;            // the source's category; 8 a road closure
    int32_t iAbsoluteSpeed = 0;   // speed is absolute, not a percentage
    uint16_t iSpeed = 0;
    uint16_t iOffset = 0;
    uint8_t iExtraLength = 0;
    int32_t iLength = 0;
    int32_t iDelay = 0;           // 1/100 s
    TPoint iPoint;                // the reported location point
    int8_t iTmcExtent = KNoTmcExtent;
    uint16_t iTmcLocation = 0;    // the primary location code
    Tbuf<5> iTmcTable;            // its table code
    TTrafficEventEntry iEntries[4];
    int32_t iInverted = 0;
    int32_t iUnused = 0;
    uint32_t iId = 0;
    int32_t iLocationTextCount = 0;
    const TLocationText* iLocationTexts = nullptr;
    uint8_t iPxlr[KMaxPxlrBytes] = {};
    int8_t iPxlrLength = 0;       // 0 none

    int32_t IsRdsTmc() const { return iTmcExtent != KNoTmcExtent; }
};

// A line that leads into the incident from behind, with the speed it is
// driven at while the jam lasts.
struct TApproachLine {
    int32_t iFar = 0;
    int32_t iNear = 0;   // the node on the incident's side
    uint8_t iSpeed = 0;  // km/h, at least 5
};
static_assert(sizeof(TApproachLine) == 12);

struct TTrafficIncidentTexts {
    Tbuf<160> iDescription;
    Tbuf<64> iReason;
    Tbuf<256> iFrom;
    Tbuf<256> iTo;
};

// The texts a provider keeps of one incident (its details record).
struct TTrafficIncidentDetails {
    uint32_t iId = 0;
    Tbuf<160> iDescription;
    Tbuf<64> iReason;
    Tbuf<256> iFrom;
    Tbuf<256> iTo;
};

// Status within an update.
enum TIncidentStatus : int32_t {
    EIncidentNew = 1,       // being decoded
    EIncidentReplaced = 2,  // decoded anew (old and new record)
    EIncidentTakenOver = 3, // the old decoding reused, or carried over
    EIncidentDropped = 4,   // not delivered again, or its decoding failed
    EIncidentKept = 5       // to be carried over unchanged
};

// Flags.
constexpr uint16_t KIncidentInAvoidList = 0x2;
constexpr uint16_t KIncidentAvoidRequested = 0x8;

class CTrafficIncident {
public:
    uint32_t iId = 0;
    uint32_t* iCodes = nullptr;  // location keys of the TMC tables
    uint16_t iCodeCount = 0;
    int32_t* iNodes = nullptr;   // the decoded location: map nodes in driving order
    int32_t iNodeCount = 0;
    TRect iBounds;
    TApproachLine* iApproachLines = nullptr;
    int32_t iApproachCount = 0;
    TPoint iAnchor;           // where the icon is drawn: the start of the location
    TPoint iDirectionVector;  // across the first line, length 32,768
    TPoint iLocationPoint;    // as reported, used when there are no codes
    int32_t iAbsoluteSpeed = 0;
    uint16_t iSpeed = 0;      // 1/100 km/h when absolute, else % of the free flow
    uint16_t iOffset = 0;     // metres from the end of the decoded path to the incident's end
    uint8_t iExtraLength = 0; // 100 m units, 15 none
    int32_t iLength = 0;      // reported length, metres
    uint16_t iStartOffset = 0, iEndOffset = 0;  // metres, set by the decoding
    TPoint iStartPoint, iEndPoint;
    uint16_t iFreeFlowSpeed = 0;   // 1/100 km/h
    uint16_t iAffectedLength = 0;  // 100 m units
    int32_t iDelay = 0;            // 1/100 s
    int32_t iReportedDelay = 0;    // as the source gave it (1/100 s): a new one is decoded anew
    // The speed and length fields as the source gave them: the decoding
    // replaces the ones above with what it measured on the map, and an
    // update compares the source's own values.
    int32_t iReportedAbsolute = 0;
    uint16_t iReportedSpeed = 0;
    uint8_t iReportedExtra = 0;
    int32_t iReportedLength = 0;
    int8_t iDirection = 0;
    int32_t iKind = 0;
    int8_t iTmcExtent = KNoTmcExtent;
    uint32_t iStartLocation = 0;   // the primary location's key
    int32_t iInverted = 0;
    TTrafficEventEntry iEntries[4];
    TTrafficIncidentTexts* iTexts = nullptr;
    TPoint iScreen;
    int32_t iVisible = 0;
    int32_t iDisplayed = 0;
    int32_t iStatus = 0;
    uint16_t iFlags = 0;
    uint16_t iAvoidId = 0;         // valid while KIncidentInAvoidList is set
    uint8_t iPxlr[KMaxPxlrBytes] = {};
    int8_t iPxlrLength = 0;        // 0: located by TMC codes

    int32_t IsRdsTmc() const { return iTmcExtent != KNoTmcExtent; }
    int32_t HasPxlr() const { return iPxlrLength > 0; }
    uint32_t ExportedId() const { return iId & KIncidentIdMask; }
};

// The language text of a source's category: StrTTIServerCategory01 to 10 for
// kinds 1 to 10, StrTTIServerCategory00 for any other.
const char* IncidentCategoryTextId(int32_t aKind);
// Fills the incident's texts from a source's (trimmed; an empty description,
// or "no data", takes the category text). 0, or KErrNoMemory.
int32_t FillIncidentText(const TTrafficIncidentDetails& aSource, CTrafficIncident& aIncident,
                         MTrafficEnvironment& aTexts);
// The road number (or else the street name) of the first line of the
// location that has one; empty when the incident has fewer than two nodes.
void IncidentRoadNumber(std::string& aOut, const CTrafficIncident& aIncident, MTrafficMap& aMap);
void IncidentRoadName(std::string& aOut, const CTrafficIncident& aIncident, MTrafficMap& aMap);
// The union of the node positions grown by 200 units: 1, or 0 without nodes.
int32_t ComputeIncidentBounds(CTrafficIncident& aIncident, MTrafficMap& aMap);
// The incident's speed in whole km/h.
int32_t RoundedSpeed(const CTrafficIncident& aIncident);
// Writes the incident's test-script export.
void WriteIncident(MTrafficScriptWriter& aOut, const CTrafficIncident& aIncident);
