// The fixed table of 251 three-letter country codes by which the map
// countries are numbered, and the position of a code in it.
#pragma once
#include <cstdint>

constexpr int32_t KCountryCodeCount = 251;

// The code at aIndex (0 to 250), null outside.
const char* CountryCodeAt(int32_t aIndex);
// The position of the three bytes at aCode (compared byte by byte, as they
// are); KCountryCodeCount when the table does not hold them or aCode is null.
int32_t CountryIndexOfCode(const char* aCode);
