// Units, sound ids and texts that the environment offers every screen:
// metres to the user's unit and back, the distance and speed unit choice,
// the speed-warning test, the table of built-in sounds, the codes of
// recorded-voice descriptions, file error texts and the client
// identification text. The environment holds one CEnvironmentUnits and
// answers its questions through MEnvironmentUnitsContext.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class MEnvironmentUnitsContext {
public:
    virtual ~MEnvironmentUnitsContext() = default;
    virtual int32_t IsMetric() = 0;                    // the settings' metric flag
    virtual int32_t SettingsWord(int32_t aWord) = 0;   // 798: warning speed (km/h)
    virtual int32_t SelectedVoice() = 0;               // the voice manager's selected voice (word 674)
    virtual int32_t CurrentRoutePlanningMode() = 0;    // -1 without a route
    virtual int32_t HasGpsTracker() = 0;
    virtual int32_t HasValidFix() = 0;
    virtual int32_t GpsSpeedKmh() = 0;
    virtual int32_t ModelId() = 0;
    virtual const char* LanguageText(int32_t aId) = 0;  // "" when none
    virtual void DeviceName(Tdes& aOut) = 0;
    virtual int32_t ClientIdFeature() = 0;  // the feature query of the client-id model rule
    // false when no screen is current; else its canvas size
    virtual bool ScreenSize(int32_t& aWidth, int32_t& aHeight) = 0;
};

class CEnvironmentUnits {
public:
    static constexpr int32_t KSoundCount = 26;

    explicit CEnvironmentUnits(MEnvironmentUnitsContext& aContext) : iContext(aContext) {}

    int32_t MetresToUserUnits(int32_t aMetres, int32_t aNearest);
    int32_t KilometresToUserUnits(int32_t aKm, int32_t aNearest);
    int32_t UserThousandthsToMetres(int32_t aValue, int32_t aNearest);
    int32_t GetSpeedUnitTextId();
    // 0 metric, 1 miles with yards, 2 miles with feet (voice 110).
    int32_t GetDistanceUnitMode();
    // Through the shared distance formatter, in the order its callers pass
    // them: the unit-text style (1 long names, 2 short, else none), the
    // coarse rounding flag, a suffix that is not used and the decimal
    // separator as a character code ('.' is 46; anything unprintable keeps
    // '.'). Walking and bicycle routes take the finer 25-step rounding.
    int32_t FormatDistance(Tdes& aOut, int32_t aMetres, int32_t aStyle, int32_t aCoarse, Tdes* aSuffix,
                           int32_t aSeparator);
    bool IsAtWarningSpeed(int32_t aLimit);
    void ClearSpeedWarning() { iSpeedWarning = 0; }
    bool IsMoving();
    const char* GetLanguageText(int32_t aId);
    const char* GetFileErrorText(int32_t aResult);

    int32_t GetSoundCount() const { return KSoundCount; }
    int32_t GetSoundId(int32_t aIndex);       // 0 outside the table
    const char* GetSoundName(int32_t aIndex);  // "" outside the table
    int32_t FindSoundIndex(int32_t aId);

    // The client identification text (in the environment's 64-byte buffer).
    const Tdes& GetClientIdText();

    int32_t SpeedWarningMemory() const { return iSpeedWarning; }

private:
    bool UsesSecondSoundColumn();

    MEnvironmentUnitsContext& iContext;
    int32_t iSpeedWarning = 0;
    Tbuf<64> iClientId;
};

// Recorded-voice description codes: the language string id (-1 when not
// listed) and the locale code (group << 16 | number; 0 when not listed).
int32_t GetVoiceLanguageId(int32_t aCode);
int32_t GetVoiceLocaleCode(int32_t aCode);
