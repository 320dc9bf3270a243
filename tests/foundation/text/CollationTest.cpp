/*
 * Pins the sort weights of single characters and the results of the comparisons and searches on
 * text, with inputs made from 8-bit strings or code point lists. The collator is tested from the
 * bottom up: first the element of a character, then whole comparisons, then the weights drawn one
 * by one and the stored key. The plain comparison functions then run side by side over the same
 * pairs, so that their differences show. Folded searches come last and take raw buffers with
 * explicit lengths.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/text/CharClass.h"
#include "foundation/text/Collation.h"
#include "foundation/text/Tdes.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace collation_test {

namespace {

// Text from code points: 8-bit while every character is, else two-byte.
struct TText {
    Tbuf<64> iBuf;
    // Values below 256 go in unencoded, so {0x80} stays the raw byte 0x80. In {'a', 0x0410} the
    // second character turns the text, begun as 8-bit, into two-byte form.
    TText(std::initializer_list<uint32_t> aCodePoints) {
        for (uint32_t u : aCodePoints) iBuf.AppendChar(u < 256 ? u : EncodeWideChar(u));
    }
    explicit TText(const char* a8Bit) : iBuf(a8Bit) {}
    operator const Tdes&() const { return iBuf; }
};

// The comparisons return weight, byte or length differences, so the tables state only the sign.
int Sign(int32_t aValue) { return aValue < 0 ? -1 : (aValue > 0 ? 1 : 0); }

TEST(Collation, PinnedWeights) {
    // The upper 16 bits of an element are the weight that goes into keys: key[0] of "abc" below is
    // this same 0x0FD0 of 'A'.
    EXPECT_EQ(CCollator::Element(' ') >> 16, 0x0209u);
    EXPECT_EQ(CCollator::Element('0') >> 16, 0x0FC6u);
    EXPECT_EQ(CCollator::Element('A') >> 16, 0x0FD0u);
    EXPECT_EQ(CCollator::Element('B') >> 16, 0x0FE6u);
    EXPECT_EQ(CCollator::Element('Z') >> 16, 0x1243u);
    // 0x2123 and 0x212D are '#' and '-' in two-byte form. Both forms must share one element, or
    // equal texts would sort apart by storage. The upper half, 0x0209, is the weight of the space.
    for (uint32_t c : {uint32_t('#'), uint32_t('-'), 0x2123u, 0x212Du}) EXPECT_EQ(CCollator::Element(c), 0x02091102u);
    // Digits one to nine lie between "0" and "A", in order.
    for (uint32_t d = '1'; d <= '9'; ++d) EXPECT_EQ(CCollator::Element(d) >> 16, 0x0FC6u + (d - '0'));
    // Ideographs have no element of their own; NextWeight computes their weights from the code
    // point and stroke count.
    EXPECT_EQ(CCollator::Element(EncodeWideChar(0x4E00)), CCollator::KNoneElement);
}

TEST(Collation, CollatorCompare) {
    struct Case { TText a, b; int sign; };
    const Case cases[] = {
        {TText("a-b"), TText("a b"), 0},            // hyphen weighs as space
        {TText("a#b"), TText("a b"), 0},
        {TText("abc"), TText("ABC"), 0},
        {TText("\xC4pfel"), TText("APFEL"), 0},      // accents and case are ignored
        {TText("\xE9t\xE9"), TText("ete"), 0},
        {TText("abc"), TText({'a', 'b', 0x0E01, 'c'}), 0},  // Thai takes no part
        {TText("abc"), TText({'a', 'b', 'c', 0x0E01}), 0},
        {TText("\xC6"), TText("AE"), 0},            // expansion
        {TText("\xDF"), TText("ss"), 0},
        {TText("stra\xDF" "e"), TText("strasse"), 0},
        {TText("9"), TText("A"), -1},
        {TText("Z"), TText("a"), 1},
        {TText("K"), TText("L"), -1},               // L begins contractions
        {TText("L"), TText("M"), -1},
        {TText("ab"), TText("abc"), -1},
        {TText("abc"), TText("ab"), 1},
        {TText("\xE9"), TText("f"), -1},
        {TText({'a', 0x0410}), TText("az"), 1},      // Cyrillic after Latin
        {TText({0x4E8C}), TText({0x4E09}), -1},      // two strokes before three
        {TText({0x4E09, 'x'}), TText({0x4E8C, 'y'}), 1},
        {TText({0x4E00}), TText({0x4E8C}), -1},
        {TText(""), TText(""), 0},
        {TText(""), TText("a"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        CCollator collator(1, 1, 1, 1);
        EXPECT_EQ(Sign(collator.Compare(c.a, c.b)), c.sign);
        // Swapping the arguments must flip the sign, or a sort using Compare would have no
        // consistent order.
        EXPECT_EQ(Sign(collator.Compare(c.b, c.a)), -c.sign);
    }
}

TEST(Collation, WeightsOfIdeographsAndKeys) {
    CCollator collator(1, 1, 1, 1);
    TText two({0x4E8C});  // two strokes: 0x4E8C + 2 * 65536
    int32_t pos = 0;
    uint32_t element = 0, pending = 0;
    // u is 0x24E8C, so the weights are 0xFB40 + 4 = 0xFB44 and 0x4E8C | 0x8000 = 0xCE8C. With
    // three strokes U+4E09 starts with 0xFB46 and so sorts later, despite its smaller code point.
    uint32_t u = 0x4E8C + 2 * 65536;
    EXPECT_EQ(collator.NextWeight(two, pos, element, pending), 0xFB40u + (u >> 15));
    // The position stays on the ideograph until its second weight has been handed out, so the
    // caller must keep pos, element and pending between calls.
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(collator.NextWeight(two, pos, element, pending), (u & 0x7FFF) | 0x8000);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(pending, 0u);

    std::vector<uint16_t> key;
    TText abc("abc");
    collator.MakeKey(abc, key);
    ASSERT_EQ(key.size(), 3u);
    EXPECT_EQ(key[0], 0x0FD0);
    EXPECT_EQ(collator.CompareKey(TText("ABC"), key), 0);
    // When the text ends first, the result is minus the key's next weight; when the key ends
    // first, it is plus the text's next weight.
    EXPECT_EQ(collator.CompareKey(TText("ab"), key), -int32_t(key[2]));
    EXPECT_EQ(collator.CompareKey(TText("abcd"), key), int32_t(CCollator::Element('D') >> 16));
    EXPECT_EQ(collator.CompareKey(TText("abd"), key),
              int32_t(CCollator::Element('D') >> 16) - int32_t(CCollator::Element('C') >> 16));
    // The key held three weights before, so a size of two also shows that MakeKey replaces the old
    // content.
    collator.MakeKey(TText("\xC6"), key);  // an expansion gives two weights
    EXPECT_EQ(key.size(), 2u);
}

TEST(Collation, TextComparisons) {
    // The rows separate the functions: "abc" and "ABC" differ for Compare but not for
    // CompareCaseless, while "Muller" against its umlaut spelling and "a-b" against "a b" are
    // equal only when folded.
    struct Case { TText a, b; int compare, codePoints, caseless, folded, equalsFolded; };
    const Case cases[] = {
        {TText("AB"), TText("ABC"), -1, -1, -1, -1, 0},
        {TText("ABC"), TText("AB"), 1, 1, 1, 1, 0},
        {TText("ABC"), TText("ABC"), 0, 0, 0, 0, 1},
        {TText("abc"), TText("ABC"), 1, 1, 0, 0, 1},
        {TText("Muller"), TText("M\xDCLLER"), -1, -1, -1, 0, 1},
        {TText("a-b"), TText("a b"), 1, 1, 1, 0, 1},
        {TText({'a', 0x3B1}), TText({'a', 0x391}), 1, 1, 0, 0, 1},
        {TText({0x4E8C}), TText({0x4E09}), -1, 1, -1, -1, 0},  // strokes first
        {TText({0x80}), TText({0x100}), -1, 1, -1, -1, 0},  // raw 0x80 collates as U+0080
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(Sign(Compare(c.a, c.b)), c.compare);
        EXPECT_EQ(Sign(CompareCodePoints(c.a, c.b)), c.codePoints);
        EXPECT_EQ(Sign(CompareCaseless(c.a, c.b)), c.caseless);
        EXPECT_EQ(Sign(CompareFolded(c.a, c.b)), c.folded);
        EXPECT_EQ(EqualsFolded(c.a, c.b), c.equalsFolded);
    }
    // Plain 8-bit texts: the difference of the first differing bytes.
    EXPECT_EQ(Compare(TText("ab"), TText("aB")), 'b' - 'B');
    EXPECT_EQ(CompareFolded(TText("ab"), TText("ac")), 'B' - 'C');
    // The shorter text is a prefix here, so the result is the length difference, 2 - 4.
    EXPECT_EQ(CompareFolded(TText("ab"), TText("abcd")), -2);
}

TEST(Collation, FoldedSearchInRawBuffers) {
    auto find = [](const char* aText, const char* aNeedle) {
        return FindFoldedBytes(reinterpret_cast<const uint8_t*>(aText), int32_t(strlen(aText)),
                               reinterpret_cast<const uint8_t*>(aNeedle), int32_t(strlen(aNeedle)));
    };
    EXPECT_EQ(find("Hello World", "WORLD"), 6);
    EXPECT_EQ(find("Caf\xE9 Noir", "cafe"), 0);
    EXPECT_EQ(find("Wo\xADrld", "world"), 0);      // a soft hyphen is passed over
    EXPECT_EQ(find("xx world", "wo\xADrld"), 3);
    // An empty needle is found at 0, whereas Tdes::Find returns -1 for one.
    EXPECT_EQ(find("abc", ""), 0);
    EXPECT_EQ(find("abc", "abcd"), -1);
    EXPECT_EQ(find("", "a"), -1);

    auto cmp = [](const char* aA, const char* aB) {
        return CompareFoldedBytes(reinterpret_cast<const uint8_t*>(aA), int32_t(strlen(aA)),
                                  reinterpret_cast<const uint8_t*>(aB), int32_t(strlen(aB)));
    };
    EXPECT_EQ(cmp("abc", "ABC"), 0);
    EXPECT_EQ(cmp("abc", "ABD"), 'C' - 'D');
    // Equal up to the shorter end, so the lengths decide: 2 - 3.
    EXPECT_EQ(cmp("ab", "ABC"), -1);
    EXPECT_EQ(cmp("a\xADz", "AZ"), 1);  // equal up to the end of b; then the lengths
    // Soft hyphens are skipped in matching but still count in the length: 2 - 1 = 1.
    EXPECT_EQ(cmp("\xAD\xAD", "a"), 1);

    Tbuf<32> wide;
    wide.AppendChar(EncodeWideChar(0x410));
    for (char c : std::string("xCafe")) wide.AppendChar(uint8_t(c));
    // The result counts characters, not bytes: "C" is character 2, although its pair starts at
    // byte 6 behind the two-byte marker.
    EXPECT_EQ(FindFoldedInBuffer(wide.Ptr(), wide.ByteLength(), reinterpret_cast<const uint8_t*>("CAF\xC9"), 4), 2);
    EXPECT_EQ(FindFoldedInBuffer(wide.Ptr(), wide.ByteLength(), reinterpret_cast<const uint8_t*>("cafes"), 5), -1);
    EXPECT_EQ(FindFoldedInBuffer(wide.Ptr(), wide.ByteLength(), wide.Ptr(), 0), 0);
}

} // namespace

}  // namespace collation_test
