/*
 * Converts distances and speeds to the user's unit, decides the speed warning and looks up sounds
 * and texts. Settings, model and speed are asked of the context at each call, so a change takes
 * effect at the next one. The conversions here work in 64-bit whole thousandths of a metre,
 * without floating point. Two things outlive a call: the speed-warning flag, which stands in for
 * the comparison while there is no valid fix, and the client text buffer, which the next request
 * overwrites.
 */
#include "app/environment/EnvironmentUnits.h"

#include <cstdio>

#include "app/voices/VoiceManager.h"
#include "device/units/UnitConversion.h"
#include "foundation/active/Errors.h"

namespace {

constexpr int64_t KMileMm = 1609344;  // thousandths of a metre
constexpr int64_t KKmMm = 1000000;

struct TSoundRow {
    const char* iName;
    int16_t iId;
    int16_t iIdOnModels20And9;
};

// A row's position is the sound's index on every model; the model only picks the id column. The
// two columns have no id in common.
const TSoundRow KSounds[CEnvironmentUnits::KSoundCount] = {
    {"Bell 1", -76, -102},    {"Bell 2", -77, -103},     {"Bell 3", -78, -126},    {"Beep 1", -71, -97},
    {"Beep 2", -72, -98},     {"Beep 3", -73, -99},      {"Beep 4", -74, -100},    {"Beep 5", -75, -101},
    {"Boing", -79, -105},     {"Bugle", -80, -106},      {"Cow", -81, -107},       {"Cuckoo", -82, -108},
    {"Polite 1", -83, -127},  {"Polite 2", -84, -110},   {"Polite 3", -85, -128},  {"Polite 4", -86, -112},
    {"Silence", -87, -113},   {"warn1", -88, -114},      {"warn2", -89, -115},     {"warn3", -90, -116},
    {"warn4", -91, -117},     {"warn5", -92, -118},      {"warn6", -93, -119},     {"warn7", -94, -120},
    {"attention1", -95, -121}, {"attention2", -96, -122},
};

} // namespace

int32_t CEnvironmentUnits::MetresToUserUnits(int32_t aMetres, int32_t aNearest) {
    const int64_t unit = iContext.IsMetric() ? KKmMm : KMileMm;
    // Half a unit added before the truncating division rounds to the nearest: 2,500 m in miles is
    // (2,500,000 + 804,672) / 1,609,344 = 2, but 1 without aNearest.
    const int64_t mm = int64_t(aMetres) * 1000 + (aNearest ? unit / 2 : 0);
    return int32_t(mm / unit);
}

int32_t CEnvironmentUnits::KilometresToUserUnits(int32_t aKm, int32_t aNearest) {
    // The metres of a large distance do not fit 32 bits: stay in 64.
    const int64_t unit = iContext.IsMetric() ? KKmMm : KMileMm;
    const int64_t mm = int64_t(aKm) * 1000000 + (aNearest ? unit / 2 : 0);
    return int32_t(mm / unit);
}

int32_t CEnvironmentUnits::UserThousandthsToMetres(int32_t aValue, int32_t aNearest) {
    // aValue counts thousandths of a kilometre or mile: 500 in miles gives 804,672 thousandths of
    // a metre, so 805 m to the nearest and 804 m truncated.
    const int64_t d = int64_t(aValue) * (iContext.IsMetric() ? KKmMm : KMileMm) / 1000;
    return int32_t(aNearest ? (d + 500) / 1000 : d / 1000);
}

int32_t CEnvironmentUnits::GetSpeedUnitTextId() { return SpeedUnitStringNumber(iContext.IsMetric()); }

int32_t CEnvironmentUnits::GetDistanceUnitMode() {
    // Voice 110 is tested first, so it gives 2 even when the metric flag is set.
    if (iContext.SelectedVoice() == 110) return 2;
    return iContext.IsMetric() ? 0 : 1;
}

int32_t CEnvironmentUnits::FormatDistance(Tdes& aOut, int32_t aMetres, int32_t aStyle, int32_t aCoarse, Tdes*,
                                          int32_t aSeparator) {
    CDistanceConversionSettings settings;
    settings.iUnitTextStyle = aStyle;
    settings.iCoarse = aCoarse;
    if (aSeparator > 32 && aSeparator < 127) settings.iDecimalSeparator = char(aSeparator);
    settings.iSmallImperial = GetDistanceUnitMode() == 2 ? 2 : 0;
    settings.iMetric = iContext.IsMetric() ? 1 : 0;
    const int32_t mode = iContext.CurrentRoutePlanningMode();
    // Planning modes 3 and 4 switch on the 25-step rounding; without a route the mode is -1 and it
    // stays off.
    settings.iTwentyFiveStep = mode == 3 || mode == 4 ? 1 : 0;
    return ::FormatDistance(aOut, aMetres, settings);
}

bool CEnvironmentUnits::IsAtWarningSpeed(int32_t aLimit) {
    // Without a valid fix there is no speed to compare, so the last remembered state is the
    // answer, whatever aLimit is.
    if (!iContext.HasValidFix()) return iSpeedWarning != 0;
    const bool metric = iContext.IsMetric() != 0;
    const int64_t unit = metric ? KKmMm : KMileMm;
    const int64_t word = iContext.SettingsWord(798);
    // The setting is in km/h and is rounded to the nearest user unit, while the speed below is
    // truncated. 100 km/h gives 62 mph for both. A non-zero aLimit is compared as it stands, in
    // user units.
    const int64_t t = (word * 1000000 + (metric ? 500000 : 804672)) / unit;
    const int64_t s = int64_t(iContext.GpsSpeedKmh()) * 1000000 / unit;
    const bool answer = aLimit ? s >= aLimit : s >= t;
    // A warning survives a drop of less than 5 % below the threshold.
    if (iSpeedWarning == 0 || answer || s * 100 < t * 95) iSpeedWarning = answer ? 1 : 0;
    // The caller gets the plain comparison; only the remembered flag has the margin. With the
    // setting and threshold at 100 km/h, a drop to 96 returns false but leaves the flag set, and
    // 94 clears it.
    return answer;
}

bool CEnvironmentUnits::IsMoving() { return iContext.HasGpsTracker() && iContext.GpsSpeedKmh() > 0; }

const char* CEnvironmentUnits::GetLanguageText(int32_t aId) {
    const char* text = iContext.LanguageText(aId);
    return text ? text : "";
}

const char* CEnvironmentUnits::GetFileErrorText(int32_t aResult) {
    // Every code not listed, 0 included, gets the general file error text, so ask only after a
    // failure.
    switch (aResult) {
    case -9001: return GetLanguageText(117);  // StrErrWriteProtect
    case -26: return GetLanguageText(3320);   // StrFileErrorNoSpace
    case KErrNoMemory: return GetLanguageText(118);     // StrErrNoMemory
    default: return GetLanguageText(3319);    // StrFileError
    }
}

bool CEnvironmentUnits::UsesSecondSoundColumn() {
    const int32_t model = iContext.ModelId();
    return model == 20 || model == 9;
}

int32_t CEnvironmentUnits::GetSoundId(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= KSoundCount) return 0;
    return UsesSecondSoundColumn() ? KSounds[aIndex].iIdOnModels20And9 : KSounds[aIndex].iId;
}

const char* CEnvironmentUnits::GetSoundName(int32_t aIndex) {
    return aIndex < 0 || aIndex >= KSoundCount ? "" : KSounds[aIndex].iName;
}

int32_t CEnvironmentUnits::FindSoundIndex(int32_t aId) {
    // Searches the current model's column only: -76 is index 0 on most models but gives -1 on
    // model 20. Id 0, the answer for a bad index, is in no row and also gives -1.
    for (int32_t i = 0; i < KSoundCount; ++i)
        if (GetSoundId(i) == aId) return i;
    return -1;
}

const Tdes& CEnvironmentUnits::GetClientIdText() {
    iClientId.SetLength(0);
    int32_t width = 0, height = 0;
    // The text ends with the canvas size, so without a current screen it stays empty. On a 480 x
    // 272 canvas with no device name it is ":9.510:480x272".
    if (!iContext.ScreenSize(width, height)) return iClientId;
    const int32_t model = iContext.ModelId();
    const bool modelRule = (model >= 3000 && model <= 3999) || model == 4001 || model == 4002;
    if (modelRule && iContext.ClientIdFeature()) iContext.DeviceName(iClientId);
    char tail[48];
    std::snprintf(tail, sizeof tail, ":%d.%d:%dx%d", 9, 510, width, height);
    Tptr text(tail);
    iClientId.Append(text);
    return iClientId;
}

// The voice manager reads the same codes from a voice's info file.
int32_t GetVoiceLanguageId(int32_t aCode) { return VoiceLanguageOfNumber(aCode); }

int32_t GetVoiceLocaleCode(int32_t aCode) { return VoiceFlagOfNumber(aCode); }
