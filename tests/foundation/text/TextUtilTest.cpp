#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/text/TextUtil.h"
#include "foundation/text/Tdes.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace text_util_test {

namespace {

std::string Bytes(const Tdes& aText) { return std::string(reinterpret_cast<const char*>(aText.Ptr()), aText.ByteLength()); }

template <int N> void MakeWide(Tbuf<N>& aOut, std::initializer_list<uint32_t> aCodePoints) {
    aOut.SetLength(0);
    aOut.ToWide();
    for (uint32_t u : aCodePoints) aOut.AppendChar(u < 256 ? u : EncodeWideChar(u));
}

TEST(TextUtil, NamesAndWords) {
    struct Paren { const char* text; int32_t start; };
    const Paren parens[] = {
        {"Rue de Paris (Nord)", 12}, {"Main St (East) Annex", 7}, {"Main Street", 11},
        {"(Centre)", 8}, {"  (Centre)", 10}, {"A (b (c)) d", 1}, {"A b)", 4}, {")", 1}, {"", 0},
    };
    for (const Paren& p : parens) {
        Tbuf<64> t(p.text);
        EXPECT_EQ(TrailingParenthesisStart(t), p.start) << p.text;
    }
    Tbuf<64> paris("Rue de Paris (Nord)");
    StripTrailingParenthesis(paris);
    EXPECT_EQ(Bytes(paris), "Rue de Paris");

    struct Word { const char* word; const char* text; int32_t whole; };
    const Word words[] = {
        {"Paris", "Rue de Paris", 1}, {"Paris", "Parisstrasse", 0}, {"Paris", "Paris", 1},
        {"Paris", "Rue de Paris-Nord", 1}, {"Paris", "(Paris)", 1}, {"Paris", "Parisstrasse/Paris", 0},
        {"Lyon", "Rue de Paris", 0}, {"Ave", "Av\\Ave.", 1},
    };
    for (const Word& w : words) {
        Tbuf<64> word(w.word), text(w.text);
        EXPECT_EQ(IsWholeWordIn(word, text), w.whole) << w.word << " in " << w.text;
    }
    struct Share { const char* a; const char* b; int32_t shared; };
    const Share shares[] = {
        {"A1/E15", "E15/A1", 1}, {"A1/E15", "E15 A1", 0}, {"A1", "A1/E15", 0}, {"Main St", "Main St", 1}, {"A1/", "A1", 0},
    };
    for (const Share& s : shares) {
        Tbuf<64> a(s.a), b(s.b);
        EXPECT_EQ(NamesShareWords(a, b), s.shared) << s.a << " / " << s.b;
    }
    EXPECT_EQ(IsNameSeparatorChar('/'), 1);
    EXPECT_EQ(IsNameSeparatorChar(0x82), 1);
    EXPECT_EQ(IsNameSeparatorChar('.'), 0);
    EXPECT_EQ(IsNameSeparatorChar(0), 0);
}

TEST(TextUtil, CompassWords) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"N Main St", "Main St"}, {"Main St N", "Main St N"}, {"Main North St", "Main St"},
        {"E W St", "W St"}, {"Northern Rd", "Northern Rd"}, {"Elm NE St", "Elm St"},
    };
    for (const Case& c : cases) {
        Tbuf<64> t(c.in);
        NormalizeCompassWords(t);
        EXPECT_EQ(Bytes(t), c.out) << c.in;
    }
}

// Road-type recognisers of region 6 as the name search provides them.
int32_t MatchPrefix(const Tdes& aText, int32_t aRegion, int32_t& aLength) {
    aLength = 0;
    Tbuf<64> prefix("STATE ROUTE ");
    if (aRegion != 6 || aText.Length() < prefix.Length()) return 0;
    for (int32_t i = 0; i < prefix.Length(); ++i)
        if (aText.CharAt(i) != prefix.CharAt(i)) return 0;
    aLength = prefix.Length();
    return 3;
}
int32_t MatchSuffix(const Tdes& aText, int32_t aRegion, int32_t& aLength) {
    aLength = 0;
    Tbuf<64> form("(METROAD)");
    if (aRegion != 6 || aText.Length() < form.Length()) return 0;
    for (int32_t i = 0; i < form.Length(); ++i)
        if (aText.CharAt(i) != form.CharAt(i)) return 0;
    aLength = form.Length();
    return 4;
}
int32_t gRegion = 0, gFlags = 0;
int32_t Normalise(const Tdes& aIn, Tdes* aOut, Tdes* aExtra, int32_t aRegion, int32_t aFlags) {
    gRegion = aRegion;
    gFlags = aFlags;
    Tdes* target = aOut ? aOut : aExtra;
    Tbuf<64> result("N:");
    result.Append(aIn);
    target->Copy(result);
    return 1;
}

TEST(TextUtil, RoadNames) {
    Tbuf<64> text("STATE ROUTE 5");
    EXPECT_EQ(StripRoadTypeWords(text), 0);  // nothing registered yet
    EXPECT_EQ(NormaliseRoadNumberInPlace(text, 6, 3), 0);
    EXPECT_EQ(Bytes(text), "STATE ROUTE 5");

    const TRoadNumberServices services = {Normalise, MatchPrefix, MatchSuffix, nullptr,
                                          nullptr,   nullptr,     nullptr,     nullptr};
    SetRoadNumberServices(&services);
    struct Case { const char* in; int32_t removed; const char* out; };
    const Case cases[] = {
        {"STATE ROUTE 5", 1, "5"},
        {"STATE ROUTE X", 0, "STATE ROUTE X"},
        {"Pacific Hwy (METROAD) 1", 1, "Pacific Hwy 1"},
        {"Hwy(METROAD)", 1, "Hwy"},
        {"A (STATE ROUTE 7)", 1, "A (7)"},
    };
    for (const Case& c : cases) {
        Tbuf<64> t(c.in);
        EXPECT_EQ(StripRoadTypeWords(t), c.removed) << c.in;
        EXPECT_EQ(Bytes(t), c.out) << c.in;
    }
    Tbuf<64> road("M1");
    EXPECT_EQ(NormaliseRoadNumberInPlace(road, 2, 4), 0);
    EXPECT_EQ(Bytes(road), "N:M1");
    EXPECT_EQ(gRegion, 2);
    EXPECT_EQ(gFlags, 4);
    EXPECT_EQ(NormaliseRoadNumberCopy(road, 9), 0);
    EXPECT_EQ(Bytes(road), "N:N:M1");
    EXPECT_EQ(gFlags, 0);
    {
        test::ScopedAllocFailure fail(1);
        EXPECT_EQ(NormaliseRoadNumberInPlace(road, 2, 0), -4);
    }
    SetRoadNumberServices(nullptr);
}

TEST(TextUtil, SortKeys) {
    auto key = [](const char* aText) {
        Tbuf<64> t(aText);
        return NameSortKey(t);
    };
    const int32_t r = 'R' - 48;
    EXPECT_EQ(key("Robert"), (r << 25) + (1 << 20) + (6 << 15) + (3 << 10));
    EXPECT_EQ(key("Robert"), key("Rupert"));
    EXPECT_EQ(key("Tymczak"), key("TYMCZAK"));
    EXPECT_EQ(key("\xC9" "cole"), key("Ecole"));
    EXPECT_EQ(key("Pfister"), (('P' - 48) << 25) + (2 << 20) + (3 << 15) + (6 << 10));  // f repeats P's code
    EXPECT_EQ(key("A11"), (('A' - 48) << 25) + (11 << 20) + (11 << 15));  // digits always count
    EXPECT_EQ(key(""), int32_t(uint32_t(-48) << 25));
    EXPECT_NE(key("Robert"), key("Rubin"));

    struct Letter { std::vector<uint32_t> text; uint32_t letter; };
    const Letter letters[] = {
        {{0x416, 'a'}, 'Z'}, {{0x44F}, 'A'}, {{0x3A8}, 'S'}, {{0x3AE}, 'E'}, {{0x389}, 'I'},
        {{0x3CD}, 'I'}, {{0x387}, '?'}, {{0xC6}, '['}, {{0xFE}, '\\'}, {{0xDF}, ']'}, {{0x153}, '^'},
        {{0x111}, 'D'}, {{0x142}, 'L'}, {{0x101}, 'A'}, {{0x4E00}, 0}, {{0xD8, 0x100}, 'O'},
    };
    for (const Letter& l : letters) {
        Tbuf<64> t;
        t.ToWide();
        for (uint32_t u : l.text) t.AppendChar(u < 256 ? u : EncodeWideChar(u));
        EXPECT_EQ(NameSortLetter(t), l.letter) << l.text[0];
    }
    // Cyrillic and Latin spellings file together.
    Tbuf<64> ivan;
    MakeWide(ivan, {0x418, 0x432, 0x430, 0x43D});
    EXPECT_EQ(NameSortKey(ivan), key("Ivan"));
    Tbuf<16> ideograph;
    MakeWide(ideograph, {0x4E00});
    EXPECT_EQ(NameSortKey(ideograph), int32_t(uint32_t(-48) << 25));  // letter 0
    Tbuf<16> thai;
    MakeWide(thai, {0x0E01});
    EXPECT_EQ(NameSortKey(thai), 0);  // a letter of 128 or more gives key 0
}

// Each letter followed by the Latin letter it files under, written out from
// the transliteration table; the code points of the ranges not named here
// (unassigned ones and punctuation) file under "?".
TEST(TextUtil, GreekAndCyrillicFileUnderTheirTransliteration) {
    const char32_t greek[] =
        U"ΆAΈEΉIΊIΌOΎUΏOΐI"
        U"ΑAΒVΓGΔDΕEΖZΗIΘTΙIΚKΛLΜMΝNΞXΟOΠPΡRΣSΤTΥIΦFΧHΨSΩOΪIΫI"
        U"άAέEήEίIΰI"
        U"αAβVγGδDεEζZηIθTιIκKλLμMνNξXοOπPρRςSσSτTυIφFχHψSωO"
        U"ϊIϋIόOύIώO";
    const char32_t cyrillic[] =
        U"ЀIЁOЂZЃGЄEЅZІIЇJЈJЉLЊNЋSЌKЍIЎUЏZ"
        U"АAБBВVГGДDЕEЖZЗZИIЙJКKЛLМMНNОOПP"
        U"РRСSТTУUФFХHЦCЧCШSЩSЪ'ЫYЬ\"ЭEЮUЯA";
    std::map<uint32_t, uint32_t> expected;
    for (uint32_t u = 0x386; u <= 0x3CE; ++u) expected[u] = '?';
    for (size_t i = 0; greek[i]; i += 2) expected[greek[i]] = greek[i + 1];
    for (size_t i = 0; cyrillic[i]; i += 2) {
        expected[cyrillic[i]] = cyrillic[i + 1];
        // small letters file as their capitals
        expected[cyrillic[i] + (cyrillic[i] < 0x410 ? 0x50 : 0x20)] = cyrillic[i + 1];
    }
    ASSERT_EQ(expected.size(), size_t(0x3CF - 0x386 + 0x60));
    for (const auto& [u, letter] : expected) {
        EXPECT_EQ(LatinBaseLetter(u, EncodeWideChar(u)), letter) << std::hex << "U+" << u;
        Tbuf<8> t;
        MakeWide(t, {u});
        EXPECT_EQ(NameSortLetter(t), letter) << std::hex << "U+" << u;
    }
}

TEST(TextUtil, WordSortKeys) {
    Tbuf<64> text("12 Rue Robert-Houdin");
    text.AppendChar(0);
    Tptr word;
    EXPECT_EQ(WordSortKey(text, 0, &word), NameSortKey(Tbuf<8>("Rue")));
    EXPECT_EQ(Bytes(word), "Rue");
    EXPECT_EQ(WordSortKey(text, 1, &word), NameSortKey(Tbuf<8>("Robert")));
    EXPECT_EQ(Bytes(word), "Robert");
    EXPECT_EQ(WordSortKey(text, 2, nullptr), NameSortKey(Tbuf<8>("Houdin")));
    EXPECT_EQ(WordSortKey(text, 3, nullptr), 0);
    Tbuf<32> open("Rue Robert");  // the last word is not followed by anything
    EXPECT_EQ(WordSortKey(open, 1, nullptr), 0);
    EXPECT_EQ(WordSortKey(open, 0, nullptr), NameSortKey(Tbuf<8>("Rue")));
}

TEST(TextUtil, FilesAddressesNumbers) {
    Tbuf<64> file("My Route: 2nd.itn");
    SanitizeFileName(file);
    EXPECT_EQ(Bytes(file), "My_Route__2nd_itn");
    Tbuf<64> wide;
    MakeWide(wide, {0x416, '/', 0x9, 'a'});
    SanitizeFileName(wide);
    EXPECT_EQ(wide.CharAt(0), EncodeWideChar(0x416));
    EXPECT_EQ(wide.CharAt(1), '_');
    EXPECT_EQ(wide.CharAt(2), '_');

    struct Mail { const char* text; int32_t valid; };
    const Mail mails[] = {
        {"a@b.c", 1}, {"a@.bc", 0}, {"a.@bc", 0}, {"a@b..c", 0}, {"@b.c", 0}, {"a@bc", 0},
        {"a@b@c.d", 0}, {"a b@c.d", 0}, {"a@b.c@", 0}, {".a@b.c", 0}, {"a@b.c.", 1}, {"a(b)@c.d", 0}, {"", 0},
    };
    for (const Mail& m : mails) {
        Tbuf<64> t(m.text);
        EXPECT_EQ(IsValidEmailAddress(t), m.valid) << m.text;
    }
    Tbuf<300> longest;
    for (int i = 0; i < 253; ++i) longest.AppendChar('a');
    longest.Insert(1, Tbuf<8>("@b."));
    ASSERT_EQ(longest.Length(), 256);
    EXPECT_EQ(IsValidEmailAddress(longest), 1);
    longest.AppendChar('a');
    EXPECT_EQ(IsValidEmailAddress(longest), 0);

    struct Numbers { const char* text; int32_t count; int32_t values[4]; };
    const Numbers numbers[] = {
        {"12-14", 2, {12, 14, 0, 0}}, {"7", 1, {7, 0, 0, 0}}, {"5.0.3", 2, {5, 3, 0, 0}},
        {"1/2/3/4/5", 4, {1, 2, 3, 4}}, {"", 0, {0, 0, 0, 0}}, {"--", 0, {0, 0, 0, 0}}, {"12a", 1, {12, 0, 0, 0}},
    };
    for (const Numbers& n : numbers) {
        Tbuf<64> t(n.text);
        int32_t out[4] = {0, 0, 0, 0};
        EXPECT_EQ(ParseNumberParts(out, t), n.count) << n.text;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], n.values[i]) << n.text;
    }
    EXPECT_EQ(Gsm7SeptetCount(Tbuf<32>("Hi [you]~")), 12);
    EXPECT_EQ(Gsm7SeptetCount(Tbuf<32>("")), 0);
}

} // namespace

TEST(FillTextTest, ConversionsTakeTheValuesInOrderAndNothingMore) {
    struct Case { const char* iTemplate; const char* iValue; const char* iExpected; } cases[] = {
        {"Frequency %s MHz", "87.6", "Frequency 87.6 MHz"},
        {"%s and %s", "a", "a and %s"},   // a conversion beyond the values stays text
        {"100%d %s", "x", "100x %s"},     // a mismatched conversion takes the text as it stands
        {"%n%p%*d%s", "x", "%n%p%*dx"},   // conversions that take no value here are text
        {"50%% of %s", "it", "50% of it"},
        {"%-4s|%5s|", "ab", "ab  |%5s|"},
        {"no marker", "x", "no marker"},
        {"%s", "", ""},
        {"ends in %", "x", "ends in %"},
        {"%08.3ls", "x", "       x"},  // a text is padded with blanks, never zeros
    };
    for (const auto& c : cases) {
        Tbuf<64> out;
        FillText(Tptr(c.iTemplate), Tptr(c.iValue), out);
        EXPECT_STREQ(out.CStr(), c.iExpected) << c.iTemplate;
    }
    // Numbers: the conversion's width and zero fill; in decimal for "%s".
    Tbuf<64> out;
    FillText(Tptr("%02d:%02d (%s) %x %5d|%-3d|%c"), {7, -5, 12, 255, 42, 1, 'A'}, out);
    EXPECT_STREQ(out.CStr(), "07:-5 (12) ff    42|1  |A");
    // The template may be the output itself.
    Tbuf<64> same("a %s c");
    FillText(same, {Tptr("b")}, same);
    EXPECT_STREQ(same.CStr(), "a b c");
}

}  // namespace text_util_test
