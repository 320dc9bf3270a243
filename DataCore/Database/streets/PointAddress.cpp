#include "DataCore/Database/streets/PointAddress.h"

CPointAddress::CPointAddress(const CPointAddress& aOther) : CBase() { *this = aOther; }

CPointAddress& CPointAddress::operator=(const CPointAddress& aOther) {
    if (this == &aOther) return *this;
    iText1 = aOther.iText1;
    iText2 = aOther.iText2;
    iValue = aOther.iValue;
    iPoint = aOther.iPoint;
    ResetList();
    return *this;
}

void CPointAddress::ResetList() {
    iCurrentValue = iValue;
    iEntries.Reset();
    iReadPos = 0;
}

int32_t CPointAddress::AddEntry(const TPointAddressEntry& aEntry) { return iEntries.Append(aEntry); }

const TPointAddressEntry* CPointAddress::NextEntry() {
    if (iReadPos >= iEntries.Count()) return nullptr;
    return &iEntries[iReadPos++];
}
