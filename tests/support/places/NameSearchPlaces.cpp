// Maps opened by the tests find places by name through the name search, as
// they do in the application: the map's place lookup comes from above it,
// and so do the road-number services.
#include "search/NameFinder.h"

namespace {

struct TInstall {
    TInstall() {
        InstallNameSearchPlaces();
        InstallRoadNumberParser();
    }
} gInstall;

} // namespace
