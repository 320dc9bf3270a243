// The records of the instruction list: one TInstruction per manoeuvre
// (departure, turns, exits, roundabouts, ferries, arrival) and one TRoadInfo
// per road stretch or place the route passes, with the arrays that hold them.
//
// Positions, distances, times and road data of an instruction are not kept
// in it: it stores route node indexes, and the list reads the route's nodes
// there (InstructionList.h).
#pragma once
#include <cstdint>

#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"

// Announcement stages, the same bits everywhere (instruction flags, the
// tracker, the voice output).
constexpr uint8_t KStageFar = 0x01;
constexpr uint8_t KStageNear = 0x02;
constexpr uint8_t KStageFinal = 0x04;

// Instruction flags beside the three stages.
constexpr uint8_t KInstructionJoined = 0x10;     // announced and shown with the next one
constexpr uint8_t KInstructionFixedNear = 0x20;  // near stage at iNearDistance, not scaled by speed
constexpr uint8_t KInstructionRoadEnd = 0x40;    // said as the end of the road
constexpr uint8_t KInstructionOnFoot = 0x80;     // made while the route is walked

// Phrase codes the list itself sets or tests (the full table is the voice
// output's). 255: no phrase, the stage does not exist.
constexpr uint8_t KPhraseNone = 255;
constexpr uint8_t KPhraseDepart = 0;
constexpr uint8_t KPhraseArrive = 1;
constexpr uint8_t KPhraseStraight = 2;
constexpr uint8_t KPhraseExit = 14;         // 14..16 motorway exits, 17..19 with a number
constexpr uint8_t KPhraseRoundaboutExit = 20;  // 20 + exit number, to 26
constexpr uint8_t KPhraseExitAhead = 33;
constexpr uint8_t KPhraseExitRightAhead = 34;
constexpr uint8_t KPhraseExitLeftAhead = 35;
constexpr uint8_t KPhraseTryUTurn = 47;
constexpr uint8_t KPhraseArriveRight = 51;
constexpr uint8_t KPhraseArriveLeft = 52;

struct TInstruction {
    TRect iArea;                   // map rectangle of the manoeuvre's nodes
    int32_t iNodeIndex = 0;        // route node where the manoeuvre starts
    int32_t iEndNodeIndex = 0;     // route node where it ends, not below iNodeIndex
    int32_t iRoadNodeIndex = 0;    // route node whose road the instruction leads onto
    int32_t iFarDistance = 0;      // metres before the junction
    int32_t iFinalDistance = 0;
    int32_t iNearDistance = 0;     // 0: the near stage is folded into the one before
    uint8_t iFarPhrase = KPhraseNone;
    uint8_t iNearPhrase = KPhraseNone;
    uint8_t iType = KPhraseNone;   // the manoeuvre, also the final stage's phrase
    uint8_t iThenPhrase = KPhraseNone;
    uint8_t iSector = 0;           // eighths of a turn clockwise, 0 straight on
    uint8_t iFlags = 0;

    // The stage (1 far, 2 near, 4 final) has a phrase.
    bool HasStage(int32_t aStage) const;
    // Every bit of aBits is set in iFlags.
    bool WasAnnounced(uint8_t aBits) const { return (iFlags & aBits) == aBits; }
    void CopyFrom(const TInstruction& aOther) { *this = aOther; }
};

bool IsRoundaboutExit(const TInstruction& aInstruction);

// The sector of a turn angle (-179 .. 180 degrees, right positive): sector 0
// covers -22 .. 22.
uint8_t SectorOfAngle(int32_t aAngle);
// A difference of headings brought into -179 .. 180 (-180 becomes 180).
int32_t NormaliseAngle(int32_t aAngle);

// A road stretch of the route (kind 1) or a place it passes (kind 0): six
// 32-bit words; the text a word stands for is held beside them and owned by
// the list that holds the record.
struct TRoadInfo {
    enum { EPlace = 0, EStretch = 1, ENone = -1 };
    int32_t iKind = ENone;
    int32_t iWord2 = 0;   // stretch: its first route node; place: the city's map reference
    int32_t iWord3 = 0;   // stretch: the route node where it ends; place: x (map units)
    int32_t iWord4 = 0;   // place: y (a stretch's road name is iText)
    int32_t iWord5 = 0;   // stretch: region code (a place's name is iText)
    int32_t iWord6 = 0;   // stretch: class summary | number mark << 8 | line-flag bit << 16; place: radius (m)
    char* iText = nullptr;

    int32_t FirstNode() const { return iWord2; }
    int32_t EndNode() const { return iWord3; }
    // The bytes of a stretch's word 6.
    int32_t ClassSummary() const { return iWord6 & 0xFF; }
    int32_t NumberMark() const { return (iWord6 >> 8) & 0xFF; }
    int32_t LineFlagBit() const { return (iWord6 >> 16) & 0xFF; }
    static int32_t StretchWord6(int32_t aClassSummary, int32_t aNumberMark, int32_t aLineFlagBit) {
        return (aClassSummary & 0xFF) | (aNumberMark & 0xFF) << 8 | (aLineFlagBit & 0xFF) << 16;
    }
};

// An array whose items, count and capacity another array of its kind can
// take over (TakeOver), leaving it empty.
template <class T> class CMovableArray : public CSimpleArray<T> {
public:
    explicit CMovableArray(int32_t aGranularity) : CSimpleArray<T>(aGranularity) {}

protected:
    void MoveFrom(CMovableArray& aOther) {
        this->iItems = aOther.iItems;
        this->iCount = aOther.iCount;
        this->iCapacity = aOther.iCapacity;
        aOther.iItems = nullptr;
        aOther.iCount = 0;
        aOther.iCapacity = 0;
    }
};

// The instruction and road-information arrays (granularity 8 in the lists,
// 16 where kept across a re-plan).
class CInstructionArray : public CMovableArray<TInstruction> {
public:
    explicit CInstructionArray(int32_t aGranularity = 8) : CMovableArray<TInstruction>(aGranularity) {}
    void TakeOver(CInstructionArray& aOther);
    void Remove(int32_t aIndex) { DeleteRange(aIndex, 1); }
    // Appends copies of aSource's items from aFirst on: 0, or -4 (nothing appended).
    int32_t AppendFrom(const CInstructionArray& aSource, int32_t aFirst);
};

// Road-information records; FreeAll and the destructor free every record's text.
class CRoadInfoArray : public CMovableArray<TRoadInfo> {
public:
    explicit CRoadInfoArray(int32_t aGranularity = 8) : CMovableArray<TRoadInfo>(aGranularity) {}
    ~CRoadInfoArray() override;
    CRoadInfoArray(const CRoadInfoArray&) = delete;
    CRoadInfoArray& operator=(const CRoadInfoArray&) = delete;
    void TakeOver(CRoadInfoArray& aOther);
    void FreeAll();
};

// Stores a heap copy of aText in the record (none for an empty text) and
// appends it: 0, or -4 (nothing appended, nothing kept).
int32_t AppendRoadInfo(const TRoadInfo& aRecord, const char* aText, CRoadInfoArray& aArray);

// A heap copy of a text (SysAlloc), null for null or when memory runs out.
char* CopyText(const char* aText);
