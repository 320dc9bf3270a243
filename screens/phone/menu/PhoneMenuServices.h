// The place a received position message names, as the phone menu leaves it
// for the screen that opened it: when the menu closes with one of the place
// outcomes (navigate there, show it on the map, add it as a favourite,
// avoid the road there, travel via it) its opener acts on this place.
#pragma once
#include <cstdint>

class TLocation;

class MPhoneMenuPlace {
public:
    // The outcomes, in the word the menu's opener reads from its record.
    enum : int32_t { KNavigate = -101, KShowOnMap = -102, KAddFavourite = -103, KAvoid = -104, KTravelVia = -105 };
    // The place the last position message resolved to.
    virtual const TLocation& MessagePlace() const = 0;

protected:
    ~MPhoneMenuPlace() = default;
};
