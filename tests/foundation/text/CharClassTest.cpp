#include <gtest/gtest.h>

#include <string>

#include "foundation/text/CharClass.h"
#include "foundation/text/Collation.h"
#include "foundation/text/Tdes.h"

namespace {

uint32_t W(uint32_t aCodePoint) { return EncodeWideChar(aCodePoint); }

// Two-byte text of the given code points.
template <int N> void MakeWide(Tbuf<N>& aOut, std::initializer_list<uint32_t> aCodePoints) {
    aOut.SetLength(0);
    aOut.ToWide();
    for (uint32_t u : aCodePoints) aOut.AppendChar(u < 256 ? u : W(u));
}

// 8-bit text that carries the Unicode flag.
template <int N> void MakeUnicode8(Tbuf<N>& aOut, const char* aBytes) {
    Tptr src;
    src.SetRaw(aBytes, int32_t(strlen(aBytes)), int32_t(strlen(aBytes)), Tdes::KUnicode);
    aOut.Copy(src);
}

std::string Bytes(const Tdes& aText) { return std::string(reinterpret_cast<const char*>(aText.Ptr()), aText.ByteLength()); }

TEST(CharClass, EightBitClassesAndCase) {
    struct Case { uint32_t code; int letter, letterOrDigit, digit, upper; uint32_t toUpper, toLower, fold; };
    const Case cases[] = {
        {'a', 1, 1, 0, 0, 'A', 'a', 'A'},
        {'Q', 1, 1, 0, 1, 'Q', 'q', 'Q'},
        {'7', 0, 1, 1, 0, '7', '7', '7'},
        {'-', 0, 0, 0, 0, '-', '-', ' '},
        {0xE9, 1, 1, 0, 0, 0xC9, 0xE9, 'E'},
        {0xC9, 1, 1, 0, 0, 0xC9, 0xE9, 'E'},  // only A to Z count as upper below 256
        {0xD7, 0, 0, 0, 0, 0xD7, 0xF7, 0xD7},
        {0xF7, 0, 0, 0, 0, 0xD7, 0xF7, 0xF7},
        {0xAA, 0, 0, 0, 0, 0xAA, 0xAA, 0xAA},
        {0xFF, 1, 1, 0, 0, 0xFF, 0xFF, 'Y'},
        {0xDF, 1, 1, 0, 0, 0xDF, 0xDF, 'S'},
        {0xA7, 1, 1, 0, 0, 'I', 0xA7, 'I'},   // dotless i
        {0xBE, 1, 1, 0, 0, 0xBD, 0xBE, 'L'},  // l with stroke
        {0xBD, 1, 1, 0, 0, 0xBD, 0xBE, 'L'},
        {0x9C, 0, 0, 0, 0, 0x9C, 0x9C, 0x8C},
        {0x82, 0, 0, 0, 0, 0x82, 0x82, ','},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(IsLetterChar(c.code), c.letter);
        EXPECT_EQ(IsLetterOrDigitChar(c.code), c.letterOrDigit);
        EXPECT_EQ(IsDigitChar(c.code), c.digit);
        EXPECT_EQ(IsUpperChar(c.code), c.upper);
        EXPECT_EQ(ToUpperChar(c.code), c.toUpper);
        EXPECT_EQ(ToLowerChar(c.code), c.toLower);
        EXPECT_EQ(FoldChar(c.code), c.fold);
        EXPECT_EQ(FoldByte(uint8_t(c.code)), c.fold);
    }
}

TEST(CharClass, CollationFoldOfEightBitCharacters) {
    // The collation fold reads raw bytes as Latin-1: it agrees with the 8-bit
    // fold table except for these.
    const uint32_t stay[] = {'-', 0x82, 0x8A, 0x9A, 0x9C, 0x9F, 0xA7, 0xBD, 0xBE, 0xC6, 0xD8, 0xDF};
    for (uint32_t b : stay) EXPECT_EQ(CCollator::FoldChar(b), b) << b;
    EXPECT_EQ(CCollator::FoldChar(0xE6), 0xC6u);
    EXPECT_EQ(CCollator::FoldChar(0xF8), 0xD8u);
    EXPECT_EQ(CCollator::FoldChar(0xB5), W(0x39C));  // micro sign: Greek capital mu
    for (uint32_t b = 0; b < 256; ++b) {
        bool special = b == 0xE6 || b == 0xF8 || b == 0xB5;
        for (uint32_t s : stay) special = special || s == b;
        if (!special) {
            EXPECT_EQ(CCollator::FoldChar(b), FoldByte(uint8_t(b))) << b;
        }
    }
    // The 0x2100 + byte forms fold like the bytes, to raw bytes.
    EXPECT_EQ(CCollator::FoldChar(0x2161), 0x41u);
    EXPECT_EQ(CCollator::FoldChar(0x21E4), 0x41u);
    EXPECT_EQ(FoldChar(0xE4), 'A');
    EXPECT_EQ(CCollator::FoldChar(0xE4), 'A');
}

TEST(CharClass, UnicodeCharacters) {
    struct Case { uint32_t codePoint; int32_t category; uint32_t upper, lower, fold; };
    const Case cases[] = {
        {0x0100, ECatLu, 0x0100, 0x0101, 'A'},
        {0x0101, ECatLl, 0x0100, 0x0101, 'A'},
        {0x0131, ECatLl, 'I', 0x0131, 'I'},        // dotless i: upper I, no base letter of its own
        {0x0130, ECatLu, 0x0130, 'i', 'I'},
        {0x0178, ECatLu, 0x0178, 0xFF, 'Y'},
        {0x01C5, ECatLt, 0x01C4, 0x01C6, 0x01C4},  // title case Dz with caron
        {0x03AC, ECatLl, 0x0386, 0x03AC, 0x0391},  // alpha with tonos
        {0x03C2, ECatLl, 0x03A3, 0x03C2, 0x03A3},  // final sigma
        {0x0410, ECatLu, 0x0410, 0x0430, 0x0410},
        {0x0419, ECatLu, 0x0419, 0x0439, 0x0418},  // short i: its breve is a mark
        {0x0664, ECatNd, 0x0664, 0x0664, 0x0664},  // Arabic-Indic digit four
        {0x0301, ECatMn, 0x0301, 0x0301, 0x0301},
        {0x20AC, ECatSc, 0x20AC, 0x20AC, 0x20AC},
        {0x2161, ECatNl, 0x2161, 0x2171, 0x2161},  // Roman numeral two
        {0x1E00, ECatLu, 0x1E00, 0x1E01, 'A'},
        {0x1E9E, ECatNone, 0x1E9E, 0x1E9E, 0x1E9E},  // capital sharp s came in 5.1
        {0x0250, ECatLl, 0x0250, 0x0250, 0x0250},  // its capital came after 5.0
        {0x0526, ECatNone, 0x0526, 0x0526, 0x0526},  // assigned after 5.0
        {0x4E00, ECatLo, 0x4E00, 0x4E00, 0x4E00},
        {0x6F22, ECatLo, 0x6F22, 0x6F22, 0x6F22},  // shares the entry of U+4E00
        {0x9FBB, ECatLo, 0x9FBB, 0x9FBB, 0x9FBB},
        {0x9FBC, ECatNone, 0x9FBC, 0x9FBC, 0x9FBC},
        {0x0E01, ECatNone, 0x0E01, 0x0E01, 0x0E01},  // outside the covered pages
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePoint);
        uint32_t code = W(c.codePoint);
        auto raw = [](uint32_t u) { return u < 256 ? u : W(u); };
        EXPECT_EQ(CharCategory(code), c.category);
        EXPECT_EQ(UnicodeUpper(code), raw(c.upper));
        EXPECT_EQ(UnicodeLower(code), raw(c.lower));
        EXPECT_EQ(CCollator::FoldChar(code), raw(c.fold));
        EXPECT_EQ(FoldChar(code), raw(c.fold));
        EXPECT_EQ(IsLetterChar(code), c.category <= ECatLo ? 1 : 0);
        EXPECT_EQ(IsUpperChar(code), c.lower != c.codePoint ? 1 : 0);
    }
    EXPECT_EQ(UnicodeCharInfo(W(0x9FBC)), KNoCharInfo);
    EXPECT_EQ(UnicodeCharInfo(W(0x6F22)), UnicodeCharInfo(W(0x4E00)));
    EXPECT_EQ(UnicodeUpper(0xFF), W(0x178));
    EXPECT_EQ(ToUpperChar(0xFF), 0xFFu);  // the 8-bit table has no room for it
    EXPECT_EQ(IsDigitChar(W(0x664)), 1);
}

TEST(CharClass, StrokeKeys) {
    EXPECT_EQ(CjkStrokeCount(0x4E00), 1);  // one
    EXPECT_EQ(CjkStrokeCount(0x4E8C), 2);  // two
    EXPECT_EQ(CjkStrokeCount(0x4E09), 3);  // three
    EXPECT_EQ(CjkStrokeCount(0x9FA6), 0);
    EXPECT_EQ(CjkStrokeKey(W(0x4E8C)), 0x4E8Cu + 2 * 65536);
    EXPECT_LT(CjkStrokeKey(W(0x4E8C)), CjkStrokeKey(W(0x4E09)));
    EXPECT_EQ(CjkStrokeKey(W(0x0101)), 'A');  // other characters: their base letter
    EXPECT_EQ(CjkStrokeKey(0xE9), 'E');
}

TEST(CharClass, PositionsFollowTheTextKind) {
    Tbuf<16> plain("a1\xE9-");
    EXPECT_EQ(FoldAt(plain, 0), 'A');
    EXPECT_EQ(FoldAt(plain, 3), ' ');
    EXPECT_EQ(IsLetterAt(plain, 2), 1);
    EXPECT_EQ(IsDigitAt(plain, 1), 1);
    EXPECT_EQ(IsLetterOrDigitAt(plain, 3), 0);

    Tbuf<16> flagged;
    MakeUnicode8(flagged, "a-\xAA");
    EXPECT_EQ(FoldAt(flagged, 1), '-');      // collation fold: "-" stays
    EXPECT_EQ(IsLetterAt(flagged, 2), 1);    // feminine ordinal is a letter (Lo) by category

    Tbuf<32> wide;
    MakeWide(wide, {'x', 0x3B1, 0x664});
    EXPECT_EQ(IsLetterAt(wide, 1), 1);
    EXPECT_EQ(IsDigitAt(wide, 2), 1);
    EXPECT_EQ(IsLetterOrDigitAt(wide, 2), 1);
    UpperCaseAt(wide, 1);
    EXPECT_EQ(wide.CharAt(1), W(0x391));
    LowerCaseAt(wide, 1);
    EXPECT_EQ(wide.CharAt(1), W(0x3B1));

    // 8-bit text with the Unicode flag becomes two-byte when a result needs it.
    Tbuf<16> grows;
    MakeUnicode8(grows, "a\xFF");
    UpperCaseAt(grows, 1);
    EXPECT_TRUE(grows.IsWide());
    EXPECT_EQ(grows.CharAt(0), 'a');
    EXPECT_EQ(grows.CharAt(1), W(0x178));
}

TEST(CharClass, WholeTextCase) {
    Tbuf<16> strasse("stra\xDF" "e");
    UpperCase(strasse);
    EXPECT_EQ(Bytes(strasse), "STRA\xDF" "E");
    LowerCase(strasse);
    EXPECT_EQ(Bytes(strasse), "stra\xDF" "e");

    Tbuf<32> greek;
    MakeWide(greek, {0x3AC, 0x3B2, 0x3AD});
    UpperCase(greek);  // capitals without accents
    EXPECT_EQ(greek.CharAt(0), W(0x391));
    EXPECT_EQ(greek.CharAt(1), W(0x392));
    EXPECT_EQ(greek.CharAt(2), W(0x395));
    LowerCase(greek);
    EXPECT_EQ(greek.CharAt(0), W(0x3B1));

    Tbuf<32> mixed;
    MakeWide(mixed, {'a', 0xE9, 0x430});
    UpperCase(mixed);
    EXPECT_EQ(mixed.CharAt(0), 'A');
    EXPECT_EQ(mixed.CharAt(1), 0xC9u);
    EXPECT_EQ(mixed.CharAt(2), W(0x410));

    Tbuf<16> flagged;
    MakeUnicode8(flagged, "\xFFz");
    UpperCase(flagged);
    ASSERT_TRUE(flagged.IsWide());
    EXPECT_EQ(flagged.CharAt(0), W(0x178));
    EXPECT_EQ(flagged.CharAt(1), 'Z');
}

TEST(CharClass, CapitaliseAndFold) {
    Tbuf<16> plain("hELLO wORLD");
    Capitalise(plain);
    EXPECT_EQ(Bytes(plain), "Hello world");

    Tbuf<32> wide;
    MakeWide(wide, {0xE9, 'T', 0x42F});
    Capitalise(wide);
    EXPECT_EQ(wide.CharAt(0), 0xC9u);
    EXPECT_EQ(wide.CharAt(1), 't');
    EXPECT_EQ(wide.CharAt(2), W(0x44F));
    EXPECT_EQ(wide.Ptr()[0], '>');

    Tbuf<32> cyrillic;  // a first character outside the 8-bit set stays
    MakeWide(cyrillic, {0x430, 'B'});
    Capitalise(cyrillic);
    EXPECT_EQ(cyrillic.CharAt(0), W(0x430));
    EXPECT_EQ(cyrillic.CharAt(1), 'b');

    Tbuf<16> hyphen("a-b\xE9");
    Fold(hyphen);
    EXPECT_EQ(Bytes(hyphen), "A BE");

    Tbuf<32> wideFold;
    MakeWide(wideFold, {'a', '-', 0x3AC, 0x1E09});
    Fold(wideFold);
    EXPECT_EQ(wideFold.CharAt(0), 'A');
    EXPECT_EQ(wideFold.CharAt(1), '-');
    EXPECT_EQ(wideFold.CharAt(2), W(0x391));
    EXPECT_EQ(wideFold.CharAt(3), 'C');  // c with cedilla and acute

    Tbuf<16> micro;  // 8-bit text with the Unicode flag whose fold needs two bytes
    MakeUnicode8(micro, "\xB5m");
    Fold(micro);
    ASSERT_TRUE(micro.IsWide());
    EXPECT_EQ(micro.CharAt(0), W(0x39C));
    EXPECT_EQ(micro.CharAt(1), 'M');
}

} // namespace
