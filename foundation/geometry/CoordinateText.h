// Reading a coordinate typed or stored as text.
#pragma once
#include <cstdint>

// Reads one coordinate in 1/100,000 degree from 8-bit text or from the
// characters of two-byte text (recognised when the byte after the first
// character is "!"; aCursor then points past the ">>" marker). Accepts an
// optional sign or hemisphere letter (N, S, E, W), degrees with "." or ","
// decimals, then minutes after a degree mark ("O", "o", 0xB0 or 0xBA) and
// seconds after an apostrophe. Absent fields count 0; a text without digits
// gives 0. aCursor is left on the first character not read.
int32_t ParseCoordinate(const char*& aCursor);
