/*
 * Turns distances, durations, clock times and headings into display text with integer arithmetic.
 * FormatDistance lets the metric or imperial formatter round the value, write the number and
 * choose the unit, then places the unit name; steps grow with the distance, and the limits between
 * ranges are set so that a rounded value moves to the next unit cleanly. The two clock functions
 * share ClockDigits and add their own suffix, prefix and blanking. Unit names and compass letters
 * come from the shared gLanguage pointer, which has to be set first or they come out empty.
 */
#include "device/units/UnitConversion.h"

#include <cstring>

#include "device/language/LanguageHandler.h"

namespace {

TLanguageHandlerInterface* gLanguage = nullptr;

const char* LanguageText(int32_t aId) {
    if (!gLanguage) return "";
    const char* text = gLanguage->String(aId);
    return text ? text : "";
}

// (value + N div 2) div N × N
int64_t RoundTo(int64_t aValue, int64_t aStep) { return (aValue + aStep / 2) / aStep * aStep; }

enum class EUnit { EMetres, EKm, EFeet, EYards, EMiles };

// Relies on each long name standing right after its short one in the enum: kilometres in style 1
// go from index 6 to 7, which by default holds string 60.
int32_t UnitNameId(const CDistanceConversionSettings& aSettings, EUnit aUnit) {
    int32_t index = 0;
    switch (aUnit) {
    case EUnit::EMetres: index = CDistanceConversionSettings::EMetresShort; break;
    case EUnit::EKm: index = CDistanceConversionSettings::EKmShort; break;
    case EUnit::EFeet: index = CDistanceConversionSettings::EFeetShort; break;
    case EUnit::EYards: index = CDistanceConversionSettings::EYardsShort; break;
    case EUnit::EMiles: index = CDistanceConversionSettings::EMilesShort; break;
    }
    if (aSettings.iUnitTextStyle == 1) ++index;
    return aSettings.iUnitNames[index];
}

void AppendSpaceAndName(Tdes& aOut, const char* aName) {
    aOut.AppendChar(' ');
    Tptr name(aName);
    aOut.Append(name);
}

// With a style other than 1 or 2 neither buffer is touched, so a caller's aUnitText keeps its old
// content.
void WriteUnit(Tdes& aOut, Tdes* aUnitText, const CDistanceConversionSettings& aSettings, EUnit aUnit,
               bool aSmall) {
    const int32_t style = aSettings.iUnitTextStyle;
    if (style != 1 && style != 2) return;
    const char* name = LanguageText(UnitNameId(aSettings, aUnit));
    if (!aUnitText) {
        AppendSpaceAndName(aOut, name);
        return;
    }
    if (aSmall && style == 2) {
        // A short small-unit name stays with the number unless the caller
        // asked for it trimmed into its own buffer.
        if (!aSettings.iTrimUnitText) {
            // aUnitText is not written on this path either; the name went into aOut.
            AppendSpaceAndName(aOut, name);
            return;
        }
        if (name[0] == ' ') ++name;
    }
    aUnitText->CopyZ(name);
}

// The 25-step band of fine rounding above 250 (also used for yards).
int64_t FineBandRounding(int64_t aValue, int32_t aTwentyFiveStep) {
    // With the flag set, 330 stays 330 and 580 becomes 575; without it they become 325 and 600.
    if (aTwentyFiveStep == 1) return aValue < 500 ? RoundTo(aValue, 10) : RoundTo(aValue, 25);
    return aValue < 500 ? RoundTo(aValue, 25) : RoundTo(aValue, 50);
}

void WriteTenths(Tdes& aOut, int64_t aTenths, char aSeparator) {
    aOut.Format("%d%c%d", int32_t(aTenths / 10), aSeparator, int32_t(aTenths % 10));
}

int32_t FormatMetric(Tdes& aOut, int64_t a, const CDistanceConversionSettings& aSettings, int64_t& aRounded,
                     EUnit& aUnit) {
    const char sep = aSettings.iDecimalSeparator;
    if (!aSettings.iCoarse) {
        // Metres end before rounding could show 1000: in steps of 50, 974 still gives 950 but 975
        // would give 1000, so it is written as 1.0 km instead.
        const int64_t smallLimit = aSettings.iTwentyFiveStep == 1 ? 982 : 974;
        if (a <= smallLimit) {
            int64_t v;
            if (a < 100) v = RoundTo(a, 5);
            else if (a < 250) v = RoundTo(a, 10);
            else v = FineBandRounding(a, aSettings.iTwentyFiveStep);
            aOut.Num(int32_t(v));
            aRounded = v;
            aUnit = EUnit::EMetres;
            return 1;
        }
        aUnit = EUnit::EKm;
        // 99,949 rounds to 99.9, while 99,950 would become 100.0, so from there whole kilometres
        // are written.
        if (a < 99950) {
            const int64_t v = RoundTo(a, 100);
            WriteTenths(aOut, v / 100, sep);
            aRounded = v;
        } else {
            const int64_t v = RoundTo(a, 1000);
            aOut.Num(int32_t(v / 1000));
            aRounded = v;
        }
        return 0;
    }
    if (a < 950) {
        const int64_t v = a < 100 ? RoundTo(a, 10) : a < 300 ? RoundTo(a, 50) : RoundTo(a, 100);
        aOut.Num(int32_t(v));
        aRounded = v;
        aUnit = EUnit::EMetres;
        return 1;
    }
    aUnit = EUnit::EKm;
    const int64_t v = a < 10000 ? RoundTo(a, 100) : RoundTo(a, 1000);
    // Coarse text drops a zero decimal: 2030 m gives 2, 2060 m gives 2.1.
    if (v % 1000 == 0) aOut.Num(int32_t(v / 1000));
    else WriteTenths(aOut, v / 100, sep);
    aRounded = v;
    return 0;
}

int32_t FormatImperial(Tdes& aOut, int64_t a, const CDistanceConversionSettings& aSettings, int64_t& aRounded,
                       EUnit& aUnit) {
    const char sep = aSettings.iDecimalSeparator;
    const bool coarse = aSettings.iCoarse != 0;
    const bool feet = aSettings.iSmallImperial == 2 || aSettings.iSmallImperial == 4;
    // A mile is 1609.344 m, so the scaled tests compare exactly without fractions: whole miles
    // start at 100 miles, or at 10 when coarse. The divisions take 4828 / 3 m as a mile, and
    // adding 2414, half the divisor, rounds to nearest. The products need the 64-bit type of a.
    if (10 * a >= 1609344 || (coarse && 100 * a >= 1609344)) {
        const int64_t miles = (3 * a + 2414) / 4828;
        aOut.Num(int32_t(miles));
        aRounded = miles * 1000;
        aUnit = EUnit::EMiles;
        return 0;
    }
    if (1000 * a >= 1609344) {
        // Tenths of a mile: 2500 m gives (75000 + 2414) / 4828 = 16, written 1.6 with 1600 as the
        // rounded value. Just under 100 miles t reaches 1000 and is written as 100, matching the
        // range above.
        const int64_t t = (30 * a + 2414) / 4828;
        if ((coarse && t % 10 == 0) || t == 1000) aOut.Num(int32_t(t / 10));
        else WriteTenths(aOut, t, sep);
        aRounded = t * 100;
        aUnit = EUnit::EMiles;
        return 0;
    }
    // Feet are used below 161 m and yards below 378 m; from there up to a mile the text is a
    // fraction of a mile.
    if (a < 378 && (!feet || a < 161)) {
        int64_t v;
        if (feet) {
            // A foot is 0.3048 m: 40 m gives 131 feet, shown as 130 when fine and 150 when coarse.
            const int64_t f = (30000 * a + 4572) / 9144;
            if (!coarse && f < 150) v = RoundTo(f, 10);
            else if (f < 275) v = RoundTo(f, 50);
            else v = RoundTo(f, 100);
            aUnit = EUnit::EFeet;
        } else {
            const int64_t y = (10000 * a + 4572) / 9144;
            if (!coarse) {
                if (y < 100) v = RoundTo(y, 5);
                else if (y < 250) v = RoundTo(y, 10);
                else if (aSettings.iTwentyFiveStep == 1 && y > 982) v = RoundTo(y, 50);
                else v = FineBandRounding(y, aSettings.iTwentyFiveStep);
            } else {
                v = y < 100 ? RoundTo(y, 10) : y < 300 ? RoundTo(y, 50) : RoundTo(y, 100);
            }
            aUnit = EUnit::EYards;
        }
        aOut.Num(int32_t(v));
        aRounded = v;
        return 1;
    }
    // Fractions of a mile in twentieths.
    const int64_t t = (60 * a + 2414) / 4828;
    // Hundredths of a mile in steps of 5: 1000 m gives t = 12 and h = 60, written 0.60 when fine
    // and 0.6 when coarse, with 600 as the rounded value.
    const int64_t h = 5 * t;
    if (coarse) {
        if (h == 0 || h == 100) aOut.Num(int32_t(h / 100));
        else aOut.Format("%d%c%d", int32_t(h / 100), sep, int32_t((h % 100) / 10));
    } else if (h == 100) {
        aOut.Format("%d%c%d", 1, sep, 0);
    } else {
        aOut.Format("%d%c%02d", int32_t(h / 100), sep, int32_t(h % 100));
    }
    aRounded = t * 50;
    aUnit = EUnit::EMiles;
    return 0;
}

void PutTwoDigits(char* aAt, int32_t aValue) {
    aAt[0] = char('0' + (aValue / 10) % 10);
    aAt[1] = char('0' + aValue % 10);
}

// Steps 1 to 3 of the clock text: the digits "hh:mm" (with a hundreds digit
// from 100 hours); returns the length written (no NUL).
int32_t ClockDigits(char* aOut, int32_t aSeconds, int32_t aType, int32_t& aHours24, int32_t& aMinutes) {
    // Whole minutes towards zero: -59 s is still minute 0, -60 s minute -1
    // (23:59 on the clock).
    int64_t minutes = int64_t(aSeconds) / 60;
    // Clock types wrap into one day, also for negative times: -1 becomes 14399, then 1439, which
    // is 23:59. Types 13 and 14 keep their full hours.
    if (aType != 13 && aType != 14) minutes = ((minutes + 14400) % 1440 + 1440) % 1440;
    if (minutes < 0) minutes = 0;  // a negative duration has no digits to show
    int64_t hours = minutes / 60;
    // Taken before the 12-hour change below, because the caller chooses am or pm from it.
    aHours24 = int32_t(hours);
    aMinutes = int32_t(minutes % 60);
    if (aType == 1 || aType == 2) {
        if (hours > 12) hours -= 12;
        else if (hours == 0) hours = 12;
    }
    int32_t n = 0;
    // The length tells the caller the range: 5 characters below 100 hours, 6 from there, as in
    // 123:04.
    if (hours >= 100) aOut[n++] = char('0' + (hours / 100) % 10);
    PutTwoDigits(aOut + n, int32_t(hours % 100));
    n += 2;
    aOut[n++] = ':';
    PutTwoDigits(aOut + n, aMinutes);
    return n + 2;
}

} // namespace

void SetUnitLanguage(TLanguageHandlerInterface* aLanguage) { gLanguage = aLanguage; }
TLanguageHandlerInterface* UnitLanguage() { return gLanguage; }

int32_t FormatDistance(Tdes& aOut, int32_t aMetres, const CDistanceConversionSettings& aSettings,
                       int32_t* aRounded, Tdes* aUnitText) {
    int64_t rounded = 0;
    EUnit unit = EUnit::EMetres;
    const int32_t small = aSettings.iMetric ? FormatMetric(aOut, aMetres, aSettings, rounded, unit)
                                            : FormatImperial(aOut, aMetres, aSettings, rounded, unit);
    if (aRounded) *aRounded = int32_t(rounded);
    WriteUnit(aOut, aUnitText, aSettings, unit, small != 0);
    return small;
}

void FormatDuration(Tdes& aOut, uint32_t aSeconds, const CTimeConversionSettings& aSettings, Tdes* aUnitText) {
    int64_t s = aSeconds;
    int32_t mode = aSettings.iMode;
    int32_t unitName = -1;
    // Mode 2 picks the layout from the length, testing again after rounding: 57 s gives 55
    // seconds, but 58 s rounds to 60 and is written 1:00. From 598 s, which would round to 600,
    // the text is hours and minutes, starting at 0:10.
    if (mode == 2) {
        if (s <= 5) {
            mode = 0;
        } else if (s <= 597) {
            s = RoundTo(s, 5);
            mode = s < 60 ? 0 : 3;
        } else {
            if (s < 600) s = 600;
            mode = 5;
        }
    }
    switch (mode) {
    case 0:
        aOut.Format("%d", int32_t(s));
        unitName = aSettings.iSecondsName;
        break;
    case 1:
        // Tenths of a minute, truncated.
        aOut.Format("%d.%d", int32_t(s / 60), int32_t((s % 60) * 10 / 60));
        unitName = aSettings.iMinutesName;
        break;
    case 3:
        aOut.Format("%d:%02d", int32_t(s / 60), int32_t(s % 60));
        unitName = aSettings.iMinutesName;
        break;
    case 4:
    case 5: {
        int64_t minutes = (s % 3600) / 60 + ((s % 60) + 30) / 60;
        int64_t hours = s / 3600;
        // Rounding the seconds can fill the hour: 3599 s gives 59 + 1 minutes, carried over to
        // 1:00.
        if (minutes == 60) {
            minutes = 0;
            ++hours;
        }
        // From 99 hours mode 5 writes whole hours, rounded up from 30 minutes: 99:30 gives 100.
        if (mode == 5 && hours >= 99) aOut.Format("%d", int32_t(hours + minutes / 30));
        else aOut.Format("%d:%02d", int32_t(hours), int32_t(minutes));
        if (mode == 5) unitName = aSettings.iHoursName;
        break;
    }
    case 6: {
        // Rounded to the nearest minute but at least 1, so 10 s still reads as one minute. The
        // name goes into aOut even when aUnitText is given.
        int64_t m = (s + 30) / 60;
        if (m < 1) m = 1;
        aOut.Format("%d ", int32_t(m));
        Tptr name(LanguageText(aSettings.iMinutesName));
        aOut.Append(name);
        return;
    }
    default:
        return;
    }
    // Mode 4 ends here: it has the digits of mode 5 below 99 hours but no name.
    if (unitName < 0) return;
    const char* name = LanguageText(unitName);
    if (aUnitText) aUnitText->CopyZ(name);
    else AppendSpaceAndName(aOut, name);
}

void CompassAbbreviation(Tdes& aOut, int32_t aDegrees, int32_t aLanguage) {
    // Rows are octants clockwise from north; the entries index the four letters in the order of
    // KPlain, and -1 ends a one-letter row. Heading 22 still falls in row 0, 23 in row 1, and 338
    // wraps back to row 0.
    static const int8_t KLetters[8][2] = {{0, -1}, {0, 2}, {2, -1}, {1, 2}, {1, -1}, {1, 3}, {3, -1}, {0, 3}};
    static const int8_t KEastWestFirst[8][2] = {{0, -1}, {2, 0}, {2, -1}, {2, 1}, {1, -1}, {3, 1}, {3, -1}, {3, 0}};
    // Headings outside 0..359 are not passed; they still pick a valid octant.
    const int32_t octant = ((((aDegrees + 22) / 45) % 8) + 8) % 8;
    Tptr letters(LanguageText(46));
    if (letters.Length() < 4) return;  // a language without the four letters
    bool eastWestFirst = false;
    // One letter that differs from KPlain is enough to switch to the second table, where row 1
    // puts east before north.
    if (letters.IsWide() && (aLanguage == 2069 || aLanguage == 2070)) {
        static const char KPlain[] = "NSEW";
        for (int32_t i = 0; i < 4; ++i)
            if (DecodeWideChar(letters.CharAt(i)) != uint32_t(KPlain[i])) eastWestFirst = true;
    }
    const int8_t* pick = eastWestFirst ? KEastWestFirst[octant] : KLetters[octant];
    for (int32_t i = 0; i < 2 && pick[i] >= 0; ++i) aOut.AppendChar(letters.CharAt(pick[i]));
}

void TimeOfDayText(char* aBuffer, int32_t aSeconds, int32_t aType, char* aSuffix) {
    int32_t hours24 = 0, minutes = 0;
    int32_t n = ClockDigits(aBuffer, aSeconds, aType, hours24, minutes);
    const int32_t digits = n;
    char suffix[KTimeSuffixSize] = {};
    if (aType == 1) {
        std::memcpy(suffix, hours24 < 12 ? "am" : "pm", 3);
    } else if (aType == 12 || aType == 14) {
        const int32_t secs = ((aSeconds % 60) + 60) % 60;
        suffix[0] = ':';
        PutTwoDigits(suffix + 1, secs);
        suffix[3] = 0;
    }
    if (aSuffix) {
        // With a suffix buffer the digits end at this NUL, and the suffix is stored both behind it
        // and in aSuffix; without one it follows the digits directly.
        aBuffer[n++] = 0;
        std::strcpy(aSuffix, suffix);
    }
    std::strcpy(aBuffer + n, suffix);
    if (aType == 13 || aType == 14) {
        // Durations: blank the leading zero hour digit (and, with no hours at
        // all in type 14, the whole hour part and a leading minute zero).
        if (digits == 5 && aBuffer[0] == '0') aBuffer[0] = ' ';
        // Blanks replace the characters, so the width stays: 65 s turns from 00:01:05 into four
        // blanks and 1:05.
        if (aType == 14 && hours24 == 0 && digits == 5) {
            aBuffer[1] = ' ';
            aBuffer[2] = ' ';
            if (minutes < 10) aBuffer[3] = ' ';
        }
    }
    if (aBuffer[0] == '0') aBuffer[0] = ' ';
}

void TimeOfDayMarkupText(char* aBuffer, int32_t aSeconds, int32_t aFormat) {
    // Copies the four characters without a NUL; the one after the digits closes the whole text.
    // Format 1 gives 12-hour digits here without am or pm.
    std::memcpy(aBuffer, "\\Nh ", 4);
    int32_t hours24 = 0, minutes = 0;
    char* digits = aBuffer + 4;
    const int32_t n = ClockDigits(digits, aSeconds, aFormat, hours24, minutes);
    digits[n] = 0;
    if (digits[0] == '0') digits[0] = ' ';
}

int32_t SpeedUnitStringNumber(int32_t aMetric) { return aMetric ? 64 : 65; }
int32_t DistanceUnitStringNumber(int32_t aMetric) { return aMetric ? 52 : 51; }
