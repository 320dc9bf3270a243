// CLocationNameLookup: the background look-up of a short text for where the
// vehicle is (the street and the place around it), run in slices from the
// per-fix update so that no single fix pays for the whole search.
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "foundation/text/Tdes.h"

class MRoadMatcher;

class CLocationNameLookup {
public:
    // Starts over with a copy of the location; the result is cleared.
    void Restart(const TLocation& aLocation);
    // Drops the running look-up.
    void Abandon() { iState = EIdle; }
    int32_t IsRunning() const { return iState != EIdle && iState != EDone; }
    // One slice: 1 to continue, 0 done with a result, a negative code when
    // it failed. aBudget bounds the map reads of the slice.
    int32_t Step(MRoadMatcher& aMap, int32_t aBudget);
    const Tdes* Result() const { return iResult.Length() > 0 ? &iResult : nullptr; }

private:
    enum EState { EIdle, EStreet, ECity, EDone };
    TLocation iLocation;
    Tbuf<256> iStreet;
    Tbuf<256> iCity;
    Tbuf<256> iResult;
    EState iState = EIdle;
};
