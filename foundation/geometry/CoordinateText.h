// Reading a coordinate typed or stored as text.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

// Reads one coordinate in 1/100,000 degree from 8-bit text or from the
// characters of two-byte text (recognised when the byte after the first
// character is "!"; aCursor then points past the ">>" marker). Accepts an
// optional sign or hemisphere letter (N, S, E, W), degrees with "." or ","
// decimals, then minutes after a degree mark ("O", "o", 0xB0 or 0xBA) and
// seconds after an apostrophe. Absent fields count 0; a text without digits
// gives 0. aCursor is left on the first character not read.
int32_t ParseCoordinate(const char*& aCursor);

// A map point "X,Y" (also "X;Y" or "X Y"), longitude first: in map units
// (1/100,000 degree), or in degrees when a number has a decimal point. A
// number ends at the separator or at the end of the text. 1 with the point;
// 0 and aOut untouched for anything else (a missing number, other
// characters, map units beyond +-1e9, degrees beyond +-360).
int32_t ParseMapPoint(const char* aText, TPoint& aOut);
