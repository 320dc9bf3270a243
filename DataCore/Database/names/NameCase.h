// Capitalisation of map names (stored in lower case, or as written) and the joining
// of a street name with its road number.
#pragma once
#include <cstdint>

class Tdes;

// Where the open map lies, as the two-letter code rules need it.
enum ENameRegion : int32_t {
    ENameRegionOther,
    ENameRegionNorthAmerica,
    ENameRegionSouthAmerica,
    ENameRegionEurope,
    ENameRegionSouthernAfrica,
};

// In place. aStyle 0-4 (4: word starts only); aLanguage the name's map
// language index. A text that holds a capital letter is taken as written:
// only a "#" among its first five characters becomes a blank.
void CapitaliseName(Tdes& aText, int32_t aStyle, int32_t aLanguage, ENameRegion aRegion);
// Whether a text holds a letter in upper case.
bool HasCapitals(const Tdes& aText);

// Joins a road number to a street name: an empty name becomes the number;
// with aNumberFirst "number name" (the name cut to fit); otherwise " number"
// is appended unless the name already holds the number as a whole number or
// it does not fit.
void AppendRoadNumberText(const Tdes& aNumber, Tdes& aText, bool aNumberFirst);
