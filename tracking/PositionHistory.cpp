/*
 * Keeps the latest samples in a ring where iNewest is the slot written next. Equal indexes mean
 * either empty or full, and iEmpty tells which. Lookups walk back from the newest sample and rely
 * on clocks that rise in the order of adding.
 */
#include "tracking/PositionHistory.h"

CPositionHistory::CPositionHistory(int32_t aCapacity) : iItems(size_t(aCapacity > 0 ? aCapacity : 1)) { Clear(); }

void CPositionHistory::Clear() {
    iNewest = iOldest = 0;
    for (TPositionSample& s : iItems) {
        s.iClock = 0;
        s.iSeconds = 0;
        s.iValue = 0;
        s.iPosition = TPoint(-1, -1);
        s.iAltitude = -1;
    }
    iEmpty = 1;
}

void CPositionHistory::Add(const TPositionSample& aSample) {
    const int32_t n = int32_t(iItems.size());
    iItems[size_t(iNewest)] = aSample;
    // A full ring gives up its oldest sample: with 3 slots, the fourth Add overwrites slot 0 and
    // moves iOldest to 1.
    if (iOldest == iNewest && !iEmpty) iOldest = (iOldest + 1) % n;
    iNewest = (iNewest + 1) % n;
    iEmpty = 0;
}

int32_t CPositionHistory::FindFirstAfter(int64_t aTick, TPositionSample& aOut) const {
    if (iEmpty) return 0;
    const int32_t n = int32_t(iItems.size());
    int32_t i = (iNewest + n - 1) % n;
    if (iItems[size_t(i)].iClock <= aTick) return 0;
    for (;;) {
        if (i == iOldest) {
            aOut = iItems[size_t(i)];
            return 1;
        }
        const int32_t previous = (i + n - 1) % n;
        if (iItems[size_t(previous)].iClock <= aTick) {
            aOut = iItems[size_t(i)];
            return 1;
        }
        i = previous;
    }
}
