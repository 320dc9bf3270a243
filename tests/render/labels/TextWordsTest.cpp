#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/Tdes.h"
#include "render/renderer/TextWords.h"

namespace {

// Every character 6 pixels wide, font 10 high; "A1" and "E45" have shields
// 20 x 14, nothing else.
class TFixedMetrics : public MTextWordMetrics {
public:
    int32_t CharWidth(uint32_t) const override { return 6; }
    int32_t FontHeight() const override { return 10; }
    int32_t ShieldFor(int32_t, const Tdes& aNumber, const Tdes&, int32_t& aWidth, int32_t& aHeight) const override {
        const bool a1 = aNumber.Find(Tbuf<8>("A1")) == 0 && aNumber.Length() == 2;
        const bool e45 = aNumber.Find(Tbuf<8>("E45")) == 0 && aNumber.Length() == 3;
        if (!a1 && !e45) return -1;
        aWidth = 20;
        aHeight = 14;
        return a1 ? 3 : 4;
    }
};

void Split(const std::u32string& aText, CArrayFix<TTextRenderWord>& aWords) {
    SplitIntoWords(reinterpret_cast<const uint32_t*>(aText.data()), static_cast<int32_t>(aText.size()), aWords,
                   TFixedMetrics());
}

std::u32string WordText(const std::u32string& aText, const TTextRenderWord& aWord) {
    return aText.substr(aWord.iTokenStart, aWord.iTokenLength);
}

TEST(TextWords, SplittingGivesPlainRunsAndShields) {
    const struct {
        std::u32string iText;
        std::vector<std::u32string> iWords;  // shields marked by a leading '#'
    } cases[] = {
        {U"Rue Grimaldi", {U"Rue ", U"Grimaldi"}},
        {U"St. Devote-Place", {U"St. ", U"Devote-", U"Place"}},
        {U"A1, Nice", {U"#A1", U", ", U"Nice"}},  // the comma stays out of the shield
        {U"A1 Nice", {U"#A1", U"Nice"}},          // the space goes with the shield
        {U"B7 Nice", {U"B7 ", U"Nice"}},          // no sprite: plain text
        {U"to E45", {U"to ", U"#E45"}},
    };
    for (const auto& c : cases) {
        CArrayFix<TTextRenderWord> words;
        Split(c.iText, words);
        ASSERT_EQ(words.Count(), static_cast<int32_t>(c.iWords.size()));
        for (int32_t i = 0; i < words.Count(); ++i) {
            const std::u32string& want = c.iWords[i];
            const bool shield = want[0] == U'#';
            EXPECT_EQ(words[i].iSprite >= 0, shield) << i;
            EXPECT_EQ(WordText(c.iText, words[i]), shield ? want.substr(1) : want) << i;
        }
    }
    CArrayFix<TTextRenderWord> words;
    Split(U"A1 Nice", words);
    EXPECT_EQ(words[0].iWidth, 26);  // shield and the space after it
    EXPECT_EQ(words[0].iHeight, 14);
    EXPECT_EQ(words[0].iNextPosition, 2);
    EXPECT_EQ(words[1].iWidth, 24);
    EXPECT_EQ(words[1].iHeight, 11);
}

TEST(TextWords, LinesBreakGreedilyAndBalance) {
    // Word widths 30 30 30 30 54 (height 11): in 160 pixels the greedy
    // breaking gives 120 | 54; the balanced one 90 | 84.
    CArrayFix<TTextRenderWord> words;
    Split(U"aaaa bbbb cccc dddd eeeeeeeee", words);
    TTextLayoutSize size;
    CArrayFix<int32_t> heights;
    EXPECT_EQ(LayoutLines(words, 160, size, &heights), 2);
    EXPECT_EQ(size.iWidth, 120);
    EXPECT_EQ(size.iHeight, 22);
    const TTextLayoutSize balanced = BalancedExtent(words, 160, &heights);
    EXPECT_EQ(balanced.iWidth, 90);  // 3 x 30 | 30 + 54
    EXPECT_EQ(balanced.iHeight, 22);
    EXPECT_EQ(heights.Count(), 2);
    // A single word wider than the box still takes a line of its own.
    EXPECT_EQ(LayoutLines(words, 10, size, nullptr), 5);
    EXPECT_EQ(size.iWidth, 54);
    // Odd extents round up to even numbers.
    Split(U"abc", words);
    const TTextLayoutSize odd = BalancedExtent(words, 100, nullptr);
    EXPECT_EQ(odd.iWidth, 18);
    EXPECT_EQ(odd.iHeight, 12);
}

// Drawing follows the balanced layout: words from the box's left + 2, a
// new line where the next word would pass the box's width less 4.
TEST(TextWords, PlacedAlongTheBalancedLines) {
    CArrayFix<TTextRenderWord> words;
    Split(U"Rue A1 Grimaldi", words);  // "Rue " 24, shield "A1 " 26, "Grimaldi" 48
    CArrayFix<int32_t> heights;
    const TTextLayoutSize extent = BalancedExtent(words, 200, &heights);
    ASSERT_EQ(heights.Count(), 1);
    CArrayFix<TPlacedWord> placed;
    const TRect box(10, 20, 10 + extent.iWidth + 4, 20 + extent.iHeight);
    ASSERT_EQ(PlaceWords(words, box, heights, placed), 3);
    EXPECT_EQ(placed[0].iTopLeft, TPoint(12, 20));
    EXPECT_EQ(placed[1].iTopLeft, TPoint(12 + 24, 20));
    EXPECT_EQ(placed[2].iTopLeft, TPoint(12 + 50, 20));
    EXPECT_EQ(placed[2].iLineHeight, 14);  // the shield's height
    // A narrower box: two balanced lines, the second under the first.
    const TTextLayoutSize narrow = BalancedExtent(words, 60, &heights);
    ASSERT_EQ(heights.Count(), 2);
    ASSERT_EQ(PlaceWords(words, TRect(0, 0, narrow.iWidth + 4, narrow.iHeight), heights, placed), 3);
    EXPECT_EQ(placed[2].iTopLeft, TPoint(2, heights[0]));
}

}  // namespace
