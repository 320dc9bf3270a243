// Comparison and search callbacks over texts, handed to SortItems and to the
// search code. Folding ignores case and accents.
#pragma once
#include <cstdint>

class Tdes;

// <0, 0, >0 ignoring case and accents: the usual comparison for text items.
int32_t CompareTdesFolded(const Tdes* aA, const Tdes* aB);
// Two 8-bit texts: folded comparison that skips the stand-alone accent marks
// (characters whose folded value is 170 to 175); otherwise CompareTdesFolded.
int32_t CompareFoldedSkipMarks(const Tdes& aA, const Tdes& aB);
// Index of the first occurrence of aNeedle in aText, characters compared
// after folding; -1 when absent. Two-byte or Unicode texts: FindFoldedChars.
int32_t FindFolded(const Tdes& aText, const Tdes& aNeedle);
// As FindFolded, but for two 8-bit texts the accent marks are skipped on both
// sides.
int32_t FindFoldedAlt(const Tdes& aText, const Tdes& aNeedle);
// Character-wise search with the collation fold; -1 for an empty needle.
int32_t FindFoldedChars(const Tdes& aText, const Tdes& aNeedle);
int32_t EqualsTdesFolded(const Tdes& aA, const Tdes& aB);  // 1 or 0
void FoldTdes(Tdes& aText);
