// How distances, durations, clock times and compass directions are written
// for the user. The caller fills the two small settings records from the
// settings store for each call; unit names are language strings fetched by
// string number from the language handler set with SetUnitLanguage.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"

class TLanguageHandlerInterface;

// The language tables the unit names and compass letters come from (not
// owned; null gives empty names).
void SetUnitLanguage(TLanguageHandlerInterface* aLanguage);
TLanguageHandlerInterface* UnitLanguage();

class CDistanceConversionSettings : public CBase {
public:
    // String numbers, short (style 2) before long (style 1).
    enum { EMilesShort, EMilesLong, EYardsShort, EYardsLong, EFeetShort, EFeetLong,
           EKmShort, EKmLong, EMetresShort, EMetresLong, EUnitNameCount };

    int32_t iUnitTextStyle = 1;   // 1 long names, 2 short names, else none
    int32_t iCoarse = 1;          // 1 coarse steps (moving displays), 0 fine
    char iDecimalSeparator = '.';
    int32_t iTwentyFiveStep = 0;  // 1 moves fine 25-steps from 250..499 to 500..982
    int32_t iSmallImperial = 0;   // 2 or 4 feet, else yards
    int32_t iMetric = 1;          // 1 metres and kilometres, 0 miles
    int32_t iTrimUnitText = 0;
    int32_t iUnitNames[EUnitNameCount] = {51, 59, 47, 55, 48, 56, 52, 60, 49, 57};
    int32_t iLanguage = 2041;
};

class CTimeConversionSettings : public CBase {
public:
    int32_t iMode = 0;
    int32_t iSecondsName = 75;  // StrUnitSec
    int32_t iMinutesName = 72;  // StrUnitMin
    int32_t iHoursName = 71;    // StrUnitHours
};

// Writes the rounded distance into aOut, and the unit name behind it unless
// aUnitText is given (see the .cpp for the one exception). 1 when the small
// unit (metres, yards, feet) is used, 0 for kilometres or miles. *aRounded
// gets the rounded value (metres, feet or yards; thousandths of a mile/km
// for the large units).
int32_t FormatDistance(Tdes& aOut, int32_t aMetres, const CDistanceConversionSettings& aSettings,
                       int32_t* aRounded = nullptr, Tdes* aUnitText = nullptr);
void FormatDuration(Tdes& aOut, uint32_t aSeconds, const CTimeConversionSettings& aSettings,
                    Tdes* aUnitText = nullptr);
// Appends one or two compass letters for a heading of 0..359 degrees.
void CompassAbbreviation(Tdes& aOut, int32_t aDegrees, int32_t aLanguage);

// Clock texts. aBuffer must hold KTimeTextSize bytes; a suffix buffer, when
// given, KTimeSuffixSize bytes.
constexpr int32_t KTimeTextSize = 16;
constexpr int32_t KTimeSuffixSize = 4;
// Types 1 (12-hour with am/pm), 2 (12-hour), 12 (with seconds), 13 and 14
// (durations, hours not reduced to a day); any other type the 24-hour clock.
void TimeOfDayText(char* aBuffer, int32_t aSeconds, int32_t aType, char* aSuffix = nullptr);
// "\Nh " and the clock digits; aFormat is the clock-format setting 0..2.
void TimeOfDayMarkupText(char* aBuffer, int32_t aSeconds, int32_t aFormat);

int32_t SpeedUnitStringNumber(int32_t aMetric);     // 64 km/h, 65 mph
int32_t DistanceUnitStringNumber(int32_t aMetric);  // 52 km, 51 miles
