// The character knowledge the containers and files need: folding, upper
// case, hashes and caseless comparison of texts.
//
// These forward to the text theme's character tables once they are part of
// the build; until then they cover 8-bit characters (the 8-bit fold and upper
// tables) and leave every other character as it is.
#pragma once
#include <cstdint>

class Tdes;

namespace textfold {

uint8_t FoldByte(uint8_t aByte);    // the 8-bit fold table
uint8_t UpperByte(uint8_t aByte);   // the 8-bit upper-case table
uint32_t FoldChar(uint32_t aCode);  // the collation fold of a character code

uint64_t Hash64(const Tdes& aText);  // over the stored bytes
uint32_t Hash32(const Tdes& aText);

void UpperCase(Tdes& aText);
void Fold(Tdes& aText);
int32_t CompareFolded(const Tdes& aA, const Tdes& aB);
int32_t EqualsFolded(const Tdes& aA, const Tdes& aB);
// Two 8-bit C strings compared through the upper-case table.
int32_t CompareCaselessZ(const char* aA, const char* aB);

} // namespace textfold
