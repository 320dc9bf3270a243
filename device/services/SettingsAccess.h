// What the device layer and the environment's small services read and
// change in the settings store. The settings store implements it (or an
// adapter over it does); word n is the store's settings word n.
#pragma once
#include <cstdint>

class Tdes;

class MSettingsAccess {
public:
    virtual ~MSettingsAccess() = default;
    virtual int32_t Word(int32_t aWord) = 0;
    virtual void SetWord(int32_t aWord, int32_t aValue) = 0;
    // The text kept at aWord (file names and the like), cut to aOut's capacity.
    virtual void Text(int32_t aWord, Tdes& aOut) = 0;
    // Night colours on or off, with the backlight and the theme following.
    virtual void SetNightMode(int32_t aOn) = 0;
    virtual void ToggleNightMode() = 0;
    // Sends the backlight level the settings ask for to the backlight.
    virtual void ApplyBacklight() = 0;
    // The backlight level the settings ask for now (day, night or docked).
    virtual int32_t BacklightLevel() = 0;
};
