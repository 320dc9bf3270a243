#include "app/environment/EnvironmentServicesSettings.h"

#include "app/settings/GameSettings.h"
#include "foundation/text/Tdes.h"

namespace {
bool IsWord(int32_t aWord) { return aWord >= 0 && aWord < CGameSettings::KWordCount; }
} // namespace

int32_t CGameSettingsAccess::Word(int32_t aWord) { return IsWord(aWord) ? iSettings[aWord] : 0; }

void CGameSettingsAccess::SetWord(int32_t aWord, int32_t aValue) {
    if (IsWord(aWord)) iSettings[aWord] = aValue;
}

void CGameSettingsAccess::Text(int32_t aWord, Tdes& aOut) {
    const Tdes* text = iSettings.Text(aWord);
    if (text)
        aOut.Copy(*text);
    else
        aOut.SetLength(0);
}

void CGameSettingsAccess::SetNightMode(int32_t aOn) { iSettings.SetNightMode(iWithEnvironment, aOn); }

void CGameSettingsAccess::ToggleNightMode() { iSettings.ToggleNightMode(iWithEnvironment); }

void CGameSettingsAccess::ApplyBacklight() { iSettings.ApplyBacklight(iWithEnvironment); }

int32_t CGameSettingsAccess::BacklightLevel() { return iSettings.GetBacklightLevel(); }
