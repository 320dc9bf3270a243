/*
 * Turns typed or chosen values into what a map correction or an error report holds, and stored
 * values into what the entry screens offer. The functions keep no state and open no screens. The
 * speed rules form a chain: a stored km/h value goes through KilometresToUserUnits and
 * OfferedSpeed to the entry, and the typed number comes back through StoredSpeed. Dates count days
 * and months from 0, and times of day are in seconds.
 */
#include "tasks/corrections/CorrectionRules.h"

#include <algorithm>

namespace corrections {

// aOut is emptied before aTyped is read, so the two must be different buffers. The blank after a
// dash is consumed with it and cannot begin the next match: "A - - B" gives "A-- B".
void CleanStreetName(const Tdes& aTyped, Tdes& aOut) {
    aOut.SetLength(0);
    const int32_t n = aTyped.Length();
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t c = aTyped.CharAt(i);
        if (c == ' ' && i + 2 < n && aTyped.CharAt(i + 1) == '-' && aTyped.CharAt(i + 2) == ' ') {
            aOut.AppendChar('-');
            i += 2;
            continue;
        }
        if (c == ',' || c == '(' || c == ')') continue;
        aOut.AppendChar(c);
    }
}

// 1 and 2 also come out as 0; 32 gives 30 and 33 gives 35.
int32_t OfferedSpeed(int32_t aUserUnits) { return aUserUnits <= 0 ? 0 : (aUserUnits + 2) / 5 * 5; }

// 50 km/h is 31.07 miles an hour and comes out as 32.
int32_t KilometresToUserUnits(int32_t aKmh, int32_t aImperial) {
    if (!aImperial) return aKmh;
    // Rounded up: a limit shown never reads below the one stored.
    return int32_t((int64_t(aKmh) * 1000 + 1608) / 1609);
}

// 30 miles an hour is 48.27 km/h, rounded to 48 and then put on 50.
int32_t StoredSpeed(int32_t aTyped, int32_t aImperial) {
    int32_t kmh = aTyped;
    if (aImperial) kmh = int32_t((int64_t(aTyped) * 1609 + 500) / 1000);
    return (kmh + 2) / 5 * 5;
}

int32_t StoreFlags(int32_t aTemporary, int32_t aVehicleAnswer) {
    int32_t flags = aTemporary ? KFlagTemporary : 0;
    if (aVehicleAnswer == KVehicleCar) flags |= KFlagCars;
    else if (aVehicleAnswer == KVehicleTruck) flags |= KFlagTrucks;
    return flags;
}

int32_t VehicleAnswer(int32_t aVehicleClass) {
    if (aVehicleClass == 1 || aVehicleClass == 2) return KVehicleCar;
    if (aVehicleClass == 3) return KVehicleTruck;
    return KVehicleNone;
}

}  // namespace corrections

#include <strings.h>

#include "foundation/time/DateTime.h"

namespace corrections {

void OfferedUntilDate(const TCalDateTime& aNow, TCalDateTime& aOut) {
    TCalDateTime end;
    int32_t year = aNow.iYear, month = aNow.iMonth;
    // iDay counts from 0: on 31 January it is 30, and 30 + 1 reaches the month's 31 days.
    if (aNow.iDay + 1 >= DaysInMonth(year, month)) {
        // Today is the month's last day: the end of the next month.
        if (++month > 11) {
            month = 0;
            ++year;
        }
    }
    end.Set(year, month, DaysInMonth(year, month) - 1, 0, 0, 0);
    // Tomorrow keeps the present time of day, so on 30 January at 10:00 it lies after 31 January
    // 00:00 and is the date offered.
    TCalDateTime tomorrow = aNow;
    tomorrow.AddDays(1);
    aOut = TCalDateTime::IsBefore(tomorrow, end) ? end : tomorrow;
}

int32_t OffersSecondWindow(int32_t aEndSeconds) { return aEndSeconds > 0 && aEndSeconds <= 79200 ? 1 : 0; }

// The end lies at least an hour after the start: 08:00 without an end gives 09:00 as value and
// minimum. Where the end reaches midnight, as for a start at 23:00, all three are 0.
TWindowEnd WindowEndSetter(int32_t aStart, int32_t aEnd) {
    const int32_t earliest = std::min(aStart + 3600, 86400);
    const int32_t end = std::max(aEnd, earliest);
    if (end >= 86400) return {0, 0, 0};
    return {end, earliest, 86400};
}

const char* LanguageCodeOfText(int32_t aTextId) {
    switch (aTextId) {
        case 2042: return "GER";
        case 2044: return "FRE";
        case 2045:
        case 2066: return "SPA";
        case 2046: return "ITA";
        case 2047:
        case 2048: return "DUT";
        case 2049: return "DAN";
        case 2050: return "SWE";
        case 2051: return "FIN";
        case 2052: return "POR";
        case 2053: return "NOR";
        case 2054: return "POL";
        case 2055: return "CZE";
        case 2056: return "TUR";
        case 2057: return "HUN";
        case 2058: return "EST";
        case 2059: return "LAT";
        case 2060: return "LIT";
        case 2061: return "CAT";
        case 2062: return "SLO";
        case 2064: return "AFR";
        case 2065: return "MAY";
        case 2067: return "RUS";
        case 2068: return "GRE";
        case 2069: return "CHN";
        case 2070: return "TWN";
        default: return "ENG";
    }
}

int32_t HasLetterPostcodes(const char* aCountry) {
    static constexpr const char* KLetters[] = {"NLD", "CAN", "GBR", "AND", "IRL", "MLT", "VEN",
                                               "ARG", "BRN", "JAM", "BRA", "DNK", "LVA", "PRT"};
    if (!aCountry) return 0;
    for (const char* code : KLetters)
        if (strcasecmp(code, aCountry) == 0) return 1;
    return 0;
}

// Blanks go before the dots are looked for, so "Name... " becomes "Name:". An empty page becomes
// ":".
void TidyLabelEnd(std::string& aPage) {
    while (!aPage.empty() && (aPage.back() == ' ' || aPage.back() == '\t')) aPage.pop_back();
    if (aPage.size() >= 3 && aPage.compare(aPage.size() - 3, 3, "...") == 0) aPage.resize(aPage.size() - 3);
    if (!aPage.empty() && aPage.back() == '?' && !(aPage.size() >= 2 && aPage[aPage.size() - 2] == ':'))
        aPage.back() = ':';
    if (aPage.empty() || aPage.back() != ':') aPage.push_back(':');
}

const char* SummaryColourName(int32_t aIndex) {
    switch (aIndex) {
        case 0: return "WHITE";
        case 95: return "BLUE";
        case 120: return "YELLOW";
        case 122: return "ORANGE";
        case 125: return "RED";
        case 210: return "GREEN";
        case 220: return "GREY";
        default: return "BLACK";
    }
}

}  // namespace corrections
