// The record the itinerary list (gadget 85) is opened with, apart from the
// screen, so that the main menu opens it without seeing the itinerary
// screens.
#pragma once
#include <cstdint>

// The opener's record (two words).
struct TParamsBrowseItinerary {
    int32_t iStartNavigation = 0;  // non-zero: navigation starts at once
    int32_t iPlanningKind = 0;     // the kind of the warning questions and of the route summary
};
