/*
 * Implements the helpers of the instruction records and the arrays that own them. Headings are
 * first normalised and then reduced to one of eight sectors. Arrays change hands by moving their
 * storage, and road texts are heap copies that belong to the record's array from a successful
 * append until FreeAll.
 */
#include "guidance/Instruction.h"

#include <cstring>

#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"

bool TInstruction::HasStage(int32_t aStage) const {
    switch (aStage) {
        case KStageFar: return iFarPhrase != KPhraseNone;
        case KStageNear: return iNearPhrase != KPhraseNone;
        case KStageFinal: return iType != KPhraseNone;
        default: return false;
    }
}

bool IsRoundaboutExit(const TInstruction& aInstruction) {
    return aInstruction.iType >= KPhraseRoundaboutExit && aInstruction.iType <= KPhraseRoundaboutExit + 6;
}

uint8_t SectorOfAngle(int32_t aAngle) { return uint8_t(((aAngle + 382) / 45) % 8); }

int32_t NormaliseAngle(int32_t aAngle) {
    while (aAngle > 180) aAngle -= 360;
    while (aAngle <= -180) aAngle += 360;
    return aAngle;
}

void CInstructionArray::TakeOver(CInstructionArray& aOther) {
    // Without this test an array taking over itself would reset its own items first.
    if (&aOther == this) return;
    DoReset();
    MoveFrom(aOther);
}

int32_t CInstructionArray::AppendFrom(const CInstructionArray& aSource, int32_t aFirst) {
    const int32_t added = aSource.Count() - aFirst;
    if (added <= 0) return KErrNone;
    // Reserving all the room before the first copy makes the call all or nothing.
    if (Count() + added > Capacity() && Reserve(Count() + added) != KErrNone) return KErrNoMemory;
    for (int32_t k = aFirst; k < aSource.Count(); ++k) Append(aSource[k]);  // room is reserved
    return KErrNone;
}

CRoadInfoArray::~CRoadInfoArray() { FreeAll(); }

void CRoadInfoArray::FreeAll() {
    for (TRoadInfo& r : *this) {
        // The texts go before DoReset, since the records hold the only pointers to them.
        SysFree(r.iText);
        r.iText = nullptr;
    }
    DoReset();
}

void CRoadInfoArray::TakeOver(CRoadInfoArray& aOther) {
    if (&aOther == this) return;
    FreeAll();
    MoveFrom(aOther);
}

char* CopyText(const char* aText) {
    if (!aText) return nullptr;
    const size_t length = std::strlen(aText);
    char* copy = static_cast<char*>(SysAlloc(length + 1));
    if (copy) std::memcpy(copy, aText, length + 1);
    return copy;
}

int32_t AppendRoadInfo(const TRoadInfo& aRecord, const char* aText, CRoadInfoArray& aArray) {
    TRoadInfo record = aRecord;
    // The caller's pointer is dropped so that the array never frees a text it did not allocate.
    record.iText = nullptr;
    if (aText && *aText) {
        record.iText = CopyText(aText);
        if (!record.iText) return KErrNoMemory;
    }
    if (aArray.Append(record) != KErrNone) {
        // The failed append left the copy without an owner.
        SysFree(record.iText);
        return KErrNoMemory;
    }
    return KErrNone;
}
