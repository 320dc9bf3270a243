// Character classes, case and folding.
//
// Characters are 16-bit character codes (see Tdes.h): a code below 256 is an
// 8-bit character and goes through the three 256-byte tables (fold, upper,
// lower); every other code through the built-in Unicode tables. Case mapping
// and folding results for 8-bit characters are raw bytes.
//
// The operations on a position or on a whole text treat "plain 8-bit text"
// (8-bit form without the Unicode flag) with the 8-bit tables and everything
// else with the Unicode tables.
#pragma once
#include <cstdint>

class Tdes;

// General categories of the character information (bits 16-20 of an entry).
enum ECharCategory : int32_t {
    ECatLu, ECatLl, ECatLt, ECatLm, ECatLo, ECatMn, ECatMc, ECatMe, ECatNd, ECatNl,
    ECatNo, ECatPc, ECatPd, ECatPs, ECatPe, ECatPi, ECatPf, ECatPo, ECatSm, ECatSc,
    ECatSk, ECatSo, ECatZs, ECatZl, ECatZp, ECatCc, ECatCf, ECatCs, ECatCo,
    ECatNone  // no information
};
constexpr uint32_t KNoCharInfo = 0xFFFFFFFFu;

// ---- single characters
uint32_t UnicodeCharInfo(uint32_t aCode);  // KNoCharInfo when none
int32_t CharCategory(uint32_t aCode);     // ECharCategory
int32_t IsDigitChar(uint32_t aCode);
int32_t IsLetterChar(uint32_t aCode);
int32_t IsLetterOrDigitChar(uint32_t aCode);
int32_t IsUpperChar(uint32_t aCode);
uint32_t ToUpperChar(uint32_t aCode);
uint32_t ToLowerChar(uint32_t aCode);
uint32_t UnicodeUpper(uint32_t aCode);
uint32_t UnicodeLower(uint32_t aCode);
uint32_t FoldChar(uint32_t aCode);         // 8-bit fold table below 256
uint32_t FoldCharUnicode(uint32_t aCode);  // the collation fold for every code
uint8_t FoldByte(uint8_t aByte);
uint8_t UpperByte(uint8_t aByte);
uint8_t LowerByte(uint8_t aByte);
// Ideographs U+4E00 to U+9FA5: code point + strokes x 65536, so that they
// order by stroke count; any other character: the code point of its fold.
uint32_t CjkStrokeKey(uint32_t aCode);
int32_t CjkStrokeCount(uint32_t aCodePoint);  // 0 outside U+4E00 to U+9FA5

// ---- one position of a text
uint32_t FoldAt(const Tdes& aText, int32_t aPos);
int32_t IsLetterAt(const Tdes& aText, int32_t aPos);
int32_t IsLetterOrDigitAt(const Tdes& aText, int32_t aPos);
int32_t IsDigitAt(const Tdes& aText, int32_t aPos);
void UpperCaseAt(Tdes& aText, int32_t aPos);
void LowerCaseAt(Tdes& aText, int32_t aPos);

// ---- whole texts
void UpperCase(Tdes& aText);
void LowerCase(Tdes& aText);
void Capitalise(Tdes& aText);
void Fold(Tdes& aText);
