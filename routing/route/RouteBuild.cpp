/*
 * Turns a chain of map nodes, or a ready road list, into a finished route in one blocking call.
 * Nodes are packed into road ids, the list and its two end places go into a CRouteInfoBuilder, and
 * BuildStep is repeated until it returns something other than 0. The output route is assigned only
 * after a complete build, so a failed one leaves it untouched.
 */
#include "routing/route/RouteBuild.h"

#include <vector>

#include "DataCore/Database/views/RouteMap.h"
#include "foundation/active/Errors.h"
#include "routing/search/TravelTime.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"

CRouteRoads* RoadsFromNodes(MRouteMap& aMap, const int32_t* aNodes, int32_t aCount) {
    std::vector<TRoadID> roads;
    for (int32_t i = 0; i < aCount; ++i) {
        int32_t index = 15;
        if (i + 1 < aCount) {
            const int32_t found = aMap.Graph().FindLineIndexAtNode(aNodes[i], aNodes[i + 1]);
            if (found >= 0 && found < 15) index = found;
        }
        roads.push_back((uint32_t(index) << 28) | (uint32_t(aNodes[i]) & 0x0FFFFFFFu));
    }
    return CRouteRoads::New(roads.data(), int32_t(roads.size()));
}

int32_t BuildRouteFromRoads(MRouteMap& aMap, CRouteSettings& aSettings, CRouteRoads* aRoads, CRoute& aOut,
                            const char* aDestinationName, const TRoutePlace* aDeparture,
                            const TRoutePlace* aDestination) {
    CRouteInfoBuilder builder(&aSettings);
    builder.Begin(&aMap);
    builder.SetDestinationName(aDestinationName);
    TRoutePlace departure, destination;
    departure.iKind = destination.iKind = TRoutePlace::ENode;
    if (aRoads && aRoads->Count() > 0) {
        departure.iNode = int32_t(aRoads->At(0) & 0x0FFFFFFFu);
        destination.iNode = int32_t(aRoads->At(aRoads->Count() - 1) & 0x0FFFFFFFu);
    }
    if (aDeparture) departure = *aDeparture;
    if (aDestination) destination = *aDestination;
    int32_t r = builder.InitFromRoads(departure, nullptr, 0, destination, aRoads, 0, 0, nullptr, 0);
    if (r != 0) return r;
    TRouteSearchSettings search;
    aSettings.FillSearchSettings(search);
    CTravelTimeCalculator calculator(aMap.Graph(), search);
    int32_t progress = 0;
    // 0 means a slice is done and more remain, 1 means complete, and other values are errors.
    do {
        r = builder.BuildStep(progress, &calculator);
    } while (r == 0);
    if (r != 1) return r;
    aOut.Assign(builder, &aMap);
    return 0;
}

int32_t BuildRouteFromNodes(MRouteMap& aMap, CRouteSettings& aSettings, const int32_t* aNodes, int32_t aCount,
                            CRoute& aOut, const char* aDestinationName) {
    CRouteRoads* roads = RoadsFromNodes(aMap, aNodes, aCount);
    if (!roads) return KErrNoMemory;
    const int32_t r = BuildRouteFromRoads(aMap, aSettings, roads, aOut, aDestinationName);
    // Gives up this function's own reference; the builder retained one for itself.
    roads->Release();
    return r;
}

// Meant for failures: 0 and unlisted codes get the default sentence.
const char* RouteBuildError(int32_t aCode) {
    switch (aCode) {
    case -1: return "a route needs at least two nodes";
    case KErrNoMemory: return "out of memory";
    case KErrMapRead: return "the map has no line between two of the nodes, or cannot be read";
    default: return "the route could not be built";
    }
}
