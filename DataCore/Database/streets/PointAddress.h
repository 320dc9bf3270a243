// The address-point record of a location of kind 8: two texts, a value, the
// point, and a list of point entries read one after the other.
#pragma once
#include <cstdint>

#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

struct TPointAddressEntry {
    TPoint iPoint;
    int32_t iValue = 0;
};

class CPointAddress : public CBase {
public:
    CPointAddress() = default;
    // Copies both texts, the value and the point; the copy's list starts
    // empty (ResetList).
    CPointAddress(const CPointAddress& aOther);
    CPointAddress& operator=(const CPointAddress& aOther);
    ~CPointAddress() override = default;

    // Takes the value as the current value, empties the list and starts
    // reading it from its beginning.
    void ResetList();
    int32_t AddEntry(const TPointAddressEntry& aEntry);  // 0 or -4
    int32_t EntryCount() const { return iEntries.Count(); }
    // The next entry of the list, null after the last.
    const TPointAddressEntry* NextEntry();

    Tbuf<256> iText1;
    Tbuf<512> iText2;
    int32_t iValue = 0;
    TPoint iPoint;
    int32_t iCurrentValue = 0;

private:
    CSimpleArray<TPointAddressEntry> iEntries{8};
    int32_t iReadPos = 0;
};
