#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/containers/Sort.h"
#include "foundation/containers/TextCompare.h"
#include "foundation/text/Tdes.h"

namespace {

int32_t Sign(int32_t aValue) { return aValue < 0 ? -1 : (aValue > 0 ? 1 : 0); }

TEST(TextCompare, FoldedComparisonsOfEightBitText) {
    struct TCase {
        const char* a;
        const char* b;
        int32_t folded;     // sign of CompareTdesFolded
        int32_t skipMarks;  // sign of CompareFoldedSkipMarks
    } cases[] = {
        {"Muller", "M\xDCLLER", 0, 0},
        {"abc", "ABD", -1, -1},
        {"ab", "abc", -1, -1},
        {"abc", "ab", 1, 1},
        {"a\xABz", "az", 1, 0},  // 0xAB folds to 171: an accent mark
        {"\xAF", "", 1, 0},
        {"", "", 0, 0},
    };
    for (const TCase& c : cases) {
        Tbuf<32> a(c.a), b(c.b);
        EXPECT_EQ(Sign(CompareTdesFolded(&a, &b)), c.folded) << c.a << " / " << c.b;
        EXPECT_EQ(Sign(CompareFoldedSkipMarks(a, b)), c.skipMarks) << c.a << " / " << c.b;
        EXPECT_EQ(EqualsTdesFolded(a, b), c.folded == 0 ? 1 : 0) << c.a << " / " << c.b;
    }
    Tbuf<32> text("M\xFCller-Stra\xDF" "e");
    FoldTdes(text);
    // 0xDF (sharp s) folds to a single "S"; "-" folds to a space.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.Ptr()), size_t(text.ByteLength())), "MULLER STRASE");
}

TEST(TextCompare, FoldedSearches) {
    struct TCase {
        const char* text;
        const char* needle;
        int32_t found, alt, chars;
    } cases[] = {
        {"Hello World", "WORLD", 6, 6, 6},
        {"ab", "abc", -1, -1, -1},       // a needle longer than the text
        {"ca\xAB" "fe", "cafe", -1, 0, -1},  // the mark is skipped by the alternative only
        {"x caf\xE9", "CAFE", 2, 2, 2},
        {"abc", "", 0, 0, -1},           // an empty needle: -1 character-wise
    };
    for (const TCase& c : cases) {
        Tbuf<32> text(c.text), needle(c.needle);
        EXPECT_EQ(FindFolded(text, needle), c.found) << c.text << " / " << c.needle;
        EXPECT_EQ(FindFoldedAlt(text, needle), c.alt) << c.text << " / " << c.needle;
        EXPECT_EQ(FindFoldedChars(text, needle), c.chars) << c.text << " / " << c.needle;
    }
    // Two-byte text goes character by character.
    Tbuf<64> wide("xx ");
    wide.AppendChar(EncodeWideChar(0x0416));
    wide.AppendChar('a');
    ASSERT_EQ(wide.IsWide(), 1);
    Tbuf<16> needle;
    needle.AppendChar(EncodeWideChar(0x0416));
    needle.AppendChar('A');
    EXPECT_EQ(FindFolded(wide, needle), 3);
}

int32_t CompareTextPointers(const void* aA, const void* aB) {
    return CompareTdesFolded(*static_cast<const Tdes* const*>(aA), *static_cast<const Tdes* const*>(aB));
}

TEST(TextCompare, SortsTextItems) {
    Tbuf<16> a("\xC9" "cole"), b("apple"), c("Zebra"), d("ECOLE"), e("banana"), f("\xE0" "bc");
    std::vector<const Tdes*> items{&a, &b, &c, &d, &e, &f};
    SortItems(items.data(), int32_t(items.size()), int32_t(sizeof(Tdes*)), CompareTextPointers);
    std::vector<std::string> sorted;
    for (const Tdes* t : items) sorted.emplace_back(reinterpret_cast<const char*>(t->Ptr()), size_t(t->ByteLength()));
    ASSERT_EQ(sorted.size(), 6u);
    EXPECT_EQ(sorted[0], "\xE0" "bc");
    EXPECT_EQ(sorted[1], "apple");
    EXPECT_EQ(sorted[2], "banana");
    EXPECT_EQ(sorted[5], "Zebra");
}

} // namespace
