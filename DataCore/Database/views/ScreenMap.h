// MScreenMap: what the screens' framework reads of the open map: where the
// map lies (a North American, Taiwanese, Chinese or Australian map; whether
// a point lies in Taiwan, the region of a point, the map's centre) and the
// languages of its names (the map language names are preferred in, the
// language of the current country). The screens lay out place texts, pick
// keyboards and strip road-type words by them. Implemented by CData
// (ScreenMap.cpp).
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class MScreenMap {
public:
    virtual ~MScreenMap() = default;
    virtual int32_t IsNorthAmericanMap() const = 0;
    virtual int32_t IsTaiwanMap() const = 0;
    virtual int32_t IsChinaMap() const = 0;
    virtual int32_t IsAustraliaMap() const = 0;
    virtual int32_t IsInTaiwan(const TPoint& aPoint) const = 0;
    virtual int32_t GetRegionOfPoint(const TPoint& aPoint) const = 0;
    virtual TPoint MapCentre() const = 0;
    // The map language of the display (0) or voice (1) language, -1 none.
    virtual int32_t PreferredMapLanguage(int32_t aWhich) const = 0;
    // The map language of the current country's section of the city
    // table, -1 when there is none.
    virtual int32_t CountryLanguage() const = 0;
};
