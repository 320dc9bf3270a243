// Where a position lies, in a form that can be read out to somebody on the
// phone: the street and the nearest crossing streets on either side with
// their distances ("I am on X between Y (40 m) and Z (75 m)."), and the
// latitude and longitude in the user's coordinate format. The where-am-I
// screen's panel shows it; the screen refreshes it as the vehicle moves.
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "foundation/text/Tdes.h"

class CAnyGadget;
class CGameEnvironment;
class CWhereAmIPanelValues;

class CWhereAmIDescription {
public:
    // Crossings weighed at most.
    static constexpr int32_t KMaxCrossings = 256;
    // A crossing this near counts as the corner the position stands at.
    static constexpr int32_t KCornerMetres = 5;

    // One side of the position along the street: the nearest crossing there.
    struct TSide {
        int32_t iIndex = -1;     // in the crossing list, -1 none
        int32_t iMetres = -1;
        Tbuf<256> iName;
    };

    // Places the position on the open map (with aLive the tracker's matched
    // place is taken), names its street and finds the nearest crossing
    // ahead (side A, along the street's direction) and behind (side B):
    // 1 when it lies on the map, 0 when nothing is near (or no map is open).
    int32_t Update(CGameEnvironment& aEnvironment, const TPoint& aPosition, int32_t aLive, int32_t aSecondsWithoutFix);
    // The sentence, in the screen's language; "???" without a place.
    void BuildDescription(CAnyGadget& aScreen, Tdes& aOut);
    // The position's latitude and longitude in the coordinate format of
    // settings word 810.
    void FormatCoordinates(CGameEnvironment& aEnvironment, Tdes& aLatitude, Tdes& aLongitude) const;
    // The panel's three texts.
    void Fill(CAnyGadget& aScreen, CGameEnvironment& aEnvironment, CWhereAmIPanelValues& aValues);

    // Distances as they are spoken: whole metres below 8, then tens, then
    // steps of 25 below 300, then of 50.
    static int32_t RoundDistance(int32_t aMetres);

    const TLocation& Current() const { return iCurrent; }
    const TSide& Ahead() const { return iAhead; }
    const TSide& Behind() const { return iBehind; }
    const Tdes& Street() const { return iStreet; }
    int32_t StreetBearing() const { return iStreetBearing; }

private:
    TLocation iSnapped;
    TLocation iCurrent;
    TPoint iPosition;
    int32_t iSecondsWithoutFix = 0;
    Tbuf<128> iStreet;
    int32_t iStreetBearing = 0;
    TSide iAhead, iBehind;
};
