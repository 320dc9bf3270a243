// The offer to switch maps: when a fix lies outside the open map, look for an
// installed map that covers the position and show the map-switch screen.
// Once a fix inside the open map has been seen, the check stops for good.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

// The installed maps as the environment's map lister lists them.
class MMapLister {
public:
    virtual ~MMapLister() = default;
    virtual int32_t MapCount() = 0;
    virtual TRect MapRect(int32_t aIndex) = 0;  // the area the map covers
    virtual int32_t IsUsable(int32_t aIndex) = 0;
    virtual void MapFolder(int32_t aIndex, Tdes& aOut) = 0;
    virtual void MapDisplayName(int32_t aIndex, Tdes& aOut) = 0;
};

// What the check reads of the environment, its tracker and its screens.
class MMapSwitchEnvironment {
public:
    virtual ~MMapSwitchEnvironment() = default;
    virtual int32_t HasTracker() = 0;
    virtual int32_t HasValidFix() = 0;
    virtual int32_t IsDeadReckoning() = 0;
    // A log replay or a route demonstration drives the position.
    virtual int32_t IsReplayActive() = 0;
    virtual int32_t OverlayMask() = 0;
    virtual TPoint DisplayPosition() = 0;
    virtual TRect OpenMapRect() = 0;  // empty without an open map
    virtual void ReleaseMapLister() = 0;
    virtual MMapLister* GetMapLister() = 0;  // null when it cannot be made
    virtual void ShowOverlay(int32_t aGadget, int32_t aMaskBit, int32_t aParameter) = 0;
    virtual void RelayoutCurrentIfLocked() = 0;
};

class CAutoMapSwitchCheck {
public:
    enum EState : int32_t { EOneMap = 0, ESeveralMaps = 2 };
    static constexpr int32_t KGadget = 247;
    static constexpr int32_t KOverlayBit = 0x10000;

    explicit CAutoMapSwitchCheck(MMapSwitchEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}

    void Check();  // on every fix
    static int32_t IsInOpenMap(const TPoint& aPosition, const TRect& aMapRect) { return aMapRect.Contains(aPosition); }
    // 0 none, 1 (with aIndex) exactly one, 2 several installed maps cover aPosition.
    int32_t FindCoveringMap(const TPoint& aPosition, int32_t& aIndex);
    void OfferMap(int32_t aIndex);
    void OfferChoice();

    int32_t IsEnabled() const { return iEnabled; }
    int32_t State() const { return iState; }
    const Tdes& Folder() const { return iFolder; }
    const Tdes& DisplayName() const { return iName; }

private:
    void ShowScreen();

    MMapSwitchEnvironment* iEnvironment;
    int32_t iEnabled = 1;
    int32_t iState = EOneMap;
    Tbuf<256> iFolder;
    Tbuf<80> iName;
};
