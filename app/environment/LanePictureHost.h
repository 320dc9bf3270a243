// What the junction picture and sign overlay reads of the environment: the
// open map, night mode, fonts, distance texts, the route's lines, the
// drive along the route and the map's junction-view files
// (LaneGuidanceHost.h).
#pragma once
#include <cstdint>

#include "render/overlays/LanePictureOverlay.h"

class CGameEnvironment;

class TEnvironmentLanePictureHost : public MLanePictureHost {
public:
    explicit TEnvironmentLanePictureHost(CGameEnvironment& aEnvironment);
    ~TEnvironmentLanePictureHost() override;

    bool IsMapOpen() override;
    bool IsNight() override;
    MJunctionTracker* Tracker() override;
    MJunctionViewReader* CreateReader(const TJunctionViewArgs& aArgs) override;
    bool RouteLineToNext(int32_t aRouteIndex, TLaneLine& aOut) override;
    int32_t DistanceAlongLine(const TLaneLine& aLine, const TPoint& aPoint) override;
    const CSpriteFont* Font(int32_t aSize) override;
    void FormatDistance(Tdes& aOut, int32_t aMetres) override;

private:
    CGameEnvironment& iEnvironment;
    MJunctionTracker* iTracker = nullptr;  // owned
};
