// The record the traffic information screen (gadget 84) is opened with,
// apart from the screen, so that the map browser opens it for a tapped
// incident without seeing the traffic screens. The screen writes into
// iResult whether an avoidance changed or a new plan was asked.
#pragma once
#include <cstdint>

struct TParamsTrafficInfo {
    int32_t iMode = 2;      // 1 an incident of the map, 2 the traffic on the route
    int32_t iIncident = 0;  // mode 1: the incident's identifier
    int32_t iResult = 0;    // written: 1 an avoidance changed, 2 re-plan asked
    int32_t iWord4 = -2;
};
