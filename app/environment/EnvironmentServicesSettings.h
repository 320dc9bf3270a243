// The settings store as the device layer's monitors and the environment's
// small services reach it: words by number, texts by their start word, and
// the night-colour and backlight operations, with or without the
// environment in place.
#pragma once
#include <cstdint>

#include "device/services/SettingsAccess.h"

class CGameSettings;

class CGameSettingsAccess : public MSettingsAccess {
public:
    explicit CGameSettingsAccess(CGameSettings& aSettings, int32_t aWithEnvironment = 1)
        : iSettings(aSettings), iWithEnvironment(aWithEnvironment) {}

    // Words outside the store read 0 and are not written.
    int32_t Word(int32_t aWord) override;
    void SetWord(int32_t aWord, int32_t aValue) override;
    void Text(int32_t aWord, Tdes& aOut) override;  // empty for a word that starts no text
    void SetNightMode(int32_t aOn) override;
    void ToggleNightMode() override;
    void ApplyBacklight() override;
    int32_t BacklightLevel() override;

private:
    CGameSettings& iSettings;
    int32_t iWithEnvironment;
};
