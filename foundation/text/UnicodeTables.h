// The built-in Unicode tables of the text layer. The data is generated at
// build time from the Unicode Character Database (tools/gen_unicode); only the
// character-class, collation and case code reads these arrays directly.
//
// Every table is indexed by the 16-bit character code (see Tdes.h): 1,024 page
// slots of 64 codes. A page slot holds the index of the page's 64 entries in
// the matching data array, or KNoPage.
#pragma once
#include <cstdint>

namespace unicode_tables {

constexpr int32_t KPageSize = 64;
constexpr uint16_t KNoPage = 0xFFFF;

// Character information: bits 16-20 the general category; with bit 31 set,
// bits 0-15 index KCasePairs. 0xFFFFFFFF: no information.
extern const uint16_t KCharInfoPage[1024];
extern const uint32_t KCharInfoData[];
// Pairs of character codes (upper-case form, lower-case form; 0xFFFF: none).
extern const uint16_t KCasePairs[];
extern const int32_t KCasePairCount;

// Collation fold: the code of the base letter (a missing page is identity).
extern const uint16_t KFoldPage[1024];
extern const uint16_t KFoldData[];

// Collation elements (a missing page holds none elements), the expansion
// words (count, then the elements) and the contraction records.
extern const uint16_t KElementPage[1024];
extern const uint32_t KElementData[];
extern const uint32_t KExpansions[];
struct TContraction {
    uint32_t iElement;
    uint16_t iKeyLength;  // 1 to 3
    uint16_t iKey[3];
};
extern const TContraction KContractions[];
extern const int32_t KContractionCount;

// Total stroke counts of the ideographs U+4E00 to U+9FA5.
constexpr int32_t KStrokeCountSize = 0x9FA5 - 0x4E00 + 1;
extern const uint8_t KStrokeCounts[KStrokeCountSize];

// Pairs that compose into one character (AppendComposedUtf8), sorted by
// first, then second character.
struct TComposition {
    uint16_t iFirst;
    uint16_t iSecond;
    uint16_t iComposed;
};
extern const TComposition KCompositions[];
extern const int32_t KCompositionCount;

} // namespace unicode_tables
