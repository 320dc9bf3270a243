// The fixed-width decimal fields of XMsg messages: a number written at the
// left of its field and followed by blanks up to the field's width.
#pragma once
#include <cstdint>

#include "services/common/ByteBuffer.h"

// Reads the leading decimal number of a field of aWidth bytes (leading blanks
// and tabs skipped, an optional sign). A field that reads as 0 is valid only
// when its first character is a digit. Values beyond 32 bits are held at
// the nearest 32-bit limit. 1 when valid, 0 when malformed.
int32_t ReadDecimalField(const uint8_t* aField, int32_t aWidth, int32_t& aValue);
// Appends aValue left-aligned in aWidth columns: 1, 0 when memory ran out,
// -1 when the number does not fit the width.
int32_t AppendDecimalField(TByteBuffer& aOut, int64_t aValue, int32_t aWidth);
// Writes aValue into aField (aWidth bytes): 1, or 0 when it does not fit.
int32_t WriteDecimalField(uint8_t* aField, int64_t aValue, int32_t aWidth);
