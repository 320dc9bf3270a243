// Name helpers of the search that the map database calls while it reads and
// compares street names.
//
// Mode flags, shared by the functions below:
//   1  a trailing part in parentheses does not count ("Rue X (Nord)")
//   2  ordinal suffixes and the region's road-type words are normalised
//      ("1st" = "1", "Street" = "St" in English-speaking regions)
//   4  a trailing word of at most four letters and digits with a digit in it
//      does not count (a postcode district such as "SW1")
// Names are always compared ignoring case, accents and separators.
#pragma once
#include <cstdint>

class Tdes;
class CData;
struct TCountrySection;

// The number of leading characters of aName that count when it is compared.
// The language, map and section are accepted for the callers' sake; the
// rules above do not depend on them.
int32_t SignificantNameLength(int32_t aMode, const Tdes& aName, int32_t aLanguage, const CData* aMap,
                              const TCountrySection* aSection);
// 1 when the two road names are the same after normalisation, 0 when not, -4
// when memory runs out. aRegion is the region code of the place (1 British
// Isles, 2 United States, 3 Canada, 6 Australia, 7 New Zealand, 10 southern
// Africa use the English road-type words; every other region the general
// ones).
int32_t RoadNamesMatch(const Tdes& aNameA, const Tdes& aNameB, int32_t aRegion, int32_t aMode);
// For a text that starts with aLetter and a digit and holds "/" followed by
// another road number, moves that road number to the front ("E45/A7" gives
// "A7/E45"); other texts stay as they are.
void ReorderRoadNumbers(Tdes& aText, char aLetter);
