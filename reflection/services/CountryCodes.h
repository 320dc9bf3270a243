// The world's countries and territories with their two-letter, three-letter
// and numeric codes, and the look-ups by the three-letter code. Constant
// data: nothing is loaded, allocated or kept.
#pragma once
#include <cstdint>

namespace reflection {

struct TCountryCode {
    uint16_t iNumeric;  // 0 only in the end row
    char iAlpha2[3];
    char iAlpha3[4];
};

// 239 country rows, then the end row (0, "ZZ", "ZZZ"): the table ends at
// the first row whose numeric code is 0.
constexpr int32_t KCountryCodeRows = 240;
extern const TCountryCode KCountryCodes[KCountryCodeRows];

// 1 and the numeric code of the row whose alpha-3 code is the first three
// characters of aCode (compared byte for byte), else 0 and aNumeric as it
// was.
int32_t CountryNumericFromAlpha3(const char* aCode, uint16_t& aNumeric);
// 1 and the two letters of the row's alpha-2 code then NUL in aAlpha2 (room
// for 3), else 0 and aAlpha2 as it was.
int32_t CountryAlpha2FromAlpha3(const char* aCode, char* aAlpha2);

} // namespace reflection
