// The small rules the map-correction flows share, kept apart from the
// screens so that they can be checked on their own: how a typed street name
// is tidied before it is stored, which speed the entry offers, the flags
// word handed to the correction store, and whether a map point takes
// imperial units.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/text/Tdes.h"

namespace corrections {

// The bits of the flags word a correction is stored with.
constexpr int32_t KFlagTemporary = 0x1000;
constexpr int32_t KFlagCars = 0x1;
constexpr int32_t KFlagTrucks = 0x2;
// The vehicle answers of the flows.
constexpr int32_t KVehicleNone = 0, KVehicleCar = 1, KVehicleTruck = 3;

// Every " - " becomes "-", and every ",", "(" and ")" is dropped:
// "A - B (x), C" becomes "A-B x C".
void CleanStreetName(const Tdes& aTyped, Tdes& aOut);

// The speed the entry offers for a speed in km/h already converted to the
// user's units: rounded to a multiple of 5 ((v + 2) / 5 * 5); 0 when none.
int32_t OfferedSpeed(int32_t aUserUnits);
// A typed speed back in km/h: the typed value (in miles an hour when
// aImperial) converted, rounded, and put on a multiple of 5.
int32_t StoredSpeed(int32_t aTyped, int32_t aImperial);
// km/h in the user's units, rounded up.
int32_t KilometresToUserUnits(int32_t aKmh, int32_t aImperial);

// The flags word the store gets: the temporary bit kept, plus 1 for cars
// and vans, 2 for trucks.
int32_t StoreFlags(int32_t aTemporary, int32_t aVehicleAnswer);
// The vehicle answer of a vehicle class (1 car, 2 van, 3 truck, 0 none).
int32_t VehicleAnswer(int32_t aVehicleClass);

}  // namespace corrections

class TCalDateTime;

namespace corrections {

// ---- the time-dependent correction's dates and windows

// The until date first offered: the last day of this month at 00:00, or of
// the next month when today is the last day; never before tomorrow.
void OfferedUntilDate(const TCalDateTime& aNow, TCalDateTime& aOut);
// Whether a second window is offered after a first ending at aEnd seconds
// of the day: an end above 0 and at most 22:00.
int32_t OffersSecondWindow(int32_t aEndSeconds);
// The end setter of a window starting at aStart seconds of the day with
// the end aEnd (0 none): value, minimum and maximum in seconds of the day.
struct TWindowEnd {
    int32_t iValue, iMinimum, iMaximum;
};
TWindowEnd WindowEndSetter(int32_t aStart, int32_t aEnd);

// ---- the map error report's rules

// The three-letter language code of an alternative city name by the text
// of the language chosen ("GER" for German, ..., "ENG" for any other).
const char* LanguageCodeOfText(int32_t aTextId);
// Whether the postal codes of a country (ISO 3166 alpha-3, any case) hold
// letters.
int32_t HasLetterPostcodes(const char* aCountry);
// A label of the summary page: the page's end tidied after the label's
// text (trailing blanks and tabs, then "...", removed; "?" not after ":"
// becomes ":"; ":" appended when missing).
void TidyLabelEnd(std::string& aPage);
// The colour name of a palette index on the summary page.
const char* SummaryColourName(int32_t aIndex);

}  // namespace corrections
