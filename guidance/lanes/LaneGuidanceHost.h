// What lane guidance reads of the system around it: settings and device
// features, the open map, the route being followed with its instructions,
// the tracker's view of the drive, and what the panel and the pictured
// junction view draw with (fonts, images, distance texts, the image packs).
// The environment implements it over its own objects; tests over drawn
// maps and a tracker of their own.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class CInstructionBase;
class CPalette;
class CRouteBase;
class CSprite;
class CSpriteFont;
class MGuidanceMap;
class MResourceEnvironment;
class Tdes;

class MLaneGuidanceHost {
public:
    virtual ~MLaneGuidanceHost() = default;

    // ---- settings words and device features (stored values, 0 off)
    virtual int32_t SettingsWord(int32_t aWord) = 0;
    virtual void SetSettingsWord(int32_t aWord, int32_t aValue) = 0;
    virtual int32_t FeatureValue(int32_t aFeature) = 0;

    // ---- the open map, the route being followed and its instructions
    // Each null when there is none.
    virtual MGuidanceMap* Map() = 0;
    virtual CRouteBase* Route() = 0;
    virtual CInstructionBase* Instructions() = 0;
    // A route is planned and has its instructions.
    virtual int32_t HasUsableRoute() = 0;

    // ---- the tracker's view of the drive
    virtual int32_t IsMatchedToRoad() = 0;
    virtual int32_t IsFollowingRoute() = 0;
    // The instruction the vehicle approaches, -1 none.
    virtual int32_t CurrentInstructionIndex() = 0;
    // Metres to that instruction's manoeuvre.
    virtual int32_t DistanceToNextManoeuvre() = 0;
    virtual int32_t IsNearNextManoeuvre() = 0;
    virtual int32_t HasValidFix() = 0;
    // No valid fix but dead reckoning for more than 3 s, or a fix made from
    // sensor data: the position shown is not sure.
    virtual int32_t IsPositionUncertain() = 0;
    // Where the vehicle is, when the tracker's current location is near
    // enough to be named: 1 with the point, else 0.
    virtual int32_t CurrentPlace(TPoint& aOut) = 0;
    // The name of the tracker's current location (its street), empty none.
    virtual void CurrentPlaceName(Tdes& aOut) = 0;
    // The three-letter code of the country a point lies in (from the
    // reverse look-up of the point): 1 with the code, 0 when none is known.
    virtual int32_t CountryOfPoint(const TPoint& aPoint, Tdes& aOut) = 0;

    // ---- drawing
    virtual int32_t IsNightColours() = 0;
    virtual TPoint ScreenSize() = 0;
    virtual int64_t NowMs() = 0;
    // The font of a size index, null when there is none.
    virtual const CSpriteFont* Font(int32_t aSize) = 0;
    // A distance in the user's units as the driving view writes it
    // ("300 m", "0.2 mi").
    virtual void FormatDistance(Tdes& aOut, int32_t aMetres) = 0;
    // An image of the main resource pack (lane pictures are group 204,
    // road-number shields 185), null when missing.
    virtual const CSprite* MainImage(int32_t aGroup, int32_t aItem) = 0;
    virtual CPalette& Palette() = 0;
    // The packs' environment, through which the junction pictures' pack is
    // opened; null without one.
    virtual MResourceEnvironment* Resources() = 0;
    // A text of the user's language by number.
    virtual void Text(int32_t aId, Tdes& aOut) = 0;
};
