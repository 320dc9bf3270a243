// What the junction picture and sign overlay reads of the environment: the
// open map, night mode, fonts, distance texts and the route's lines. The
// tracker and the junction-view file reader come from their subsystems;
// until those exist there is neither, and the overlay has nothing to show.
#pragma once
#include <cstdint>

#include "render/overlays/LanePictureOverlay.h"

class CGameEnvironment;

class TEnvironmentLanePictureHost : public MLanePictureHost {
public:
    explicit TEnvironmentLanePictureHost(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}

    bool IsMapOpen() override;
    bool IsNight() override;
    MJunctionTracker* Tracker() override { return nullptr; }
    MJunctionViewReader* CreateReader(const TJunctionViewArgs&) override { return nullptr; }
    bool RouteLineToNext(int32_t aRouteIndex, TLaneLine& aOut) override;
    int32_t DistanceAlongLine(const TLaneLine& aLine, const TPoint& aPoint) override;
    const CSpriteFont* Font(int32_t aSize) override;
    void FormatDistance(Tdes& aOut, int32_t aMetres) override;

private:
    CGameEnvironment& iEnvironment;
};
