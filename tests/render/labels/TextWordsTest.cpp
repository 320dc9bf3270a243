#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/renderer/TextWords.h"

namespace {

// Every character 6 pixels wide, font 10 high; "A1" and "E45" have shields
// 20 x 14, nothing else.
class TFixedMetrics : public MTextWordMetrics {
public:
    int32_t CharWidth(uint32_t) const override { return 6; }
    int32_t FontHeight() const override { return 10; }
    int32_t ShieldFor(const uint32_t* aToken, int32_t aLength, int32_t& aWidth, int32_t& aHeight) const override {
        const std::u32string token(aToken, aToken + aLength);
        if (token != U"A1" && token != U"E45") return -1;
        aWidth = 20;
        aHeight = 14;
        return token == U"A1" ? 3 : 4;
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

}  // namespace
