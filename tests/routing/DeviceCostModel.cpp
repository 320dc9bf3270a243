// Every fixture map the route search's tests open is priced as on the
// device: the application attaches its route settings to each map it opens
// (their speed percentages by form of way and the vehicle's top speed go
// into the map's speed profile). A test that wants other settings makes its
// own.
#include "routing/route/RouteSettings.h"
#include "tests/DataCore/FixtureMapSupport.h"

namespace {

const bool KAttached = [] {
    test::FixtureMapOpened() = [](CData& aMap) { CRouteSettings attached(&aMap); };
    return true;
}();

}  // namespace
