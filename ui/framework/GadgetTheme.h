// What the screens take from the UI theme: colours and sized images by
// theme number. The environment's theme answers through this view; without
// a theme every screen draws its plain fallbacks.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class CSprite;

class MGadgetTheme {
public:
    virtual int32_t HasColour(int32_t aId) = 0;
    virtual int32_t GetColour(int32_t aId) = 0;      // palette index
    virtual uint32_t GetColourRgb(int32_t aId) = 0;  // 0xRRGGBB
    // A theme value by number (the raw entry of a colour slot).
    virtual int32_t Value(int32_t aId) = 0;
    // The pair of list and menu text colours; unchanged when the theme has none.
    virtual void GetColourPair(int32_t& aFirst, int32_t& aSecond) = 0;
    // Theme image aImage picked for aSize in state aState (0 normal, 1 set,
    // 2 pressed): null when the theme has none. The sprite stays the theme's.
    virtual const CSprite* GetImage(int32_t aImage, const TPoint& aSize, int32_t aState) = 0;

protected:
    ~MGadgetTheme() = default;
};
