/*
 * Writes phoneme files and reads them back through the class under test. A name number goes
 * through a map to a phoneme number, and that record's text, put together with its borrowed
 * prefix, has its code bytes replaced by texts from the file header. A group record lists members
 * by language, and the display locale picks one by its preference ranks. The tests also cover
 * files with two-byte header texts and files with damaged headers or records.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/names/MapLanguages.h"
#include "DataCore/Database/names/Phonemes.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tools/mapwriter/MapAssembly.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace phonemes_test {

namespace {

using mapwriter::TPhonemeDesc;

int32_t Lang(const char* aCode) { return MapLanguageIndexOfCode(Tbuf<8>(aCode)); }

struct TPhonemeFixture {
    // The map says that name 0 has phoneme 0, name 1 has none, name 2 has phoneme 1 and name 3 has
    // the group, phoneme 3. In a record's text byte 1 stands for "EH" and byte 2 for "OW".
    TPhonemeFixture(const std::vector<TPhonemeDesc>& aRecords, int32_t aPlain, bool aNegative, int32_t aVersion = 780) {
        mapwriter::TPhonemeCodes codes;
        codes.iVersion = aVersion;
        codes.iNegativePlainCount = aNegative;
        iBytes = mapwriter::AssemblePhonemeFile(aRecords, aPlain, {0, -1, 1, 3}, {"EH", "OW"}, codes);
        Open(iBytes, aVersion);
    }
    TPhonemeFixture(const std::vector<std::string>& aTwoByteTexts) {
        mapwriter::TPhonemeCodes codes;
        codes.iTwoByteTexts = true;
        iBytes = mapwriter::AssemblePhonemeFile(Records(), 3, {0, -1, 1, 3}, aTwoByteTexts, codes);
        Open(iBytes, 780, true);
    }
    // Hands back the result of the open, so that tests can expect a refusal. The constructors drop
    // it, which is why tests look at IsOpen() first.
    int32_t Open(const std::vector<uint8_t>& aBytes, int32_t aVersion = 780, bool aTwoByte = false) {
        iFile = std::make_unique<test::TDataFile>(aBytes);
        iCache = std::make_unique<CGameFileCache>(100, 100, nullptr);
        // An ASSERT would not compile here, as it needs a function that returns nothing.
        EXPECT_EQ(iCache->Attach(iFile->File(), 10, 0, true, false), 1);
        return iPhonemes.Open(iCache.get(), aVersion, aTwoByte);
    }
    static std::vector<TPhonemeDesc> Records();
    std::vector<uint8_t> iBytes;
    std::unique_ptr<test::TDataFile> iFile;
    std::unique_ptr<CGameFileCache> iCache;
    CPhonemeFile iPhonemes;
};

// Record 1 borrows two characters from record 0, "h" and the code byte 1, and adds "p"; expanded,
// this reads "hEHp". The group puts German first, so that a fallback to the first member differs
// from a choice of English.
std::vector<TPhonemeDesc> TPhonemeFixture::Records() {
    std::vector<TPhonemeDesc> r(4);
    r[0].iText = "h\x01lo";
    r[1].iText = "p";
    r[1].iPrefix = 2;
    r[1].iDistance = 1;
    r[2].iText = "b\x02rlin";
    r[2].iLanguage = "GER";
    r[3].iMembers = {{2, "GER"}, {0, "ENG"}};
    return r;
}

TEST(Phonemes, NamesMapToExpandedPhonemeTexts) {
    for (int32_t version : {729, 780}) {
        SCOPED_TRACE(version);
        TPhonemeFixture f(TPhonemeFixture::Records(), 3, false, version);
        ASSERT_TRUE(f.iPhonemes.IsOpen());
        EXPECT_STREQ(f.iPhonemes.iTexts[0].PtrZ(), "EH");
        Tbuf<256> out;
        EXPECT_EQ(f.iPhonemes.GetNamePhonemes(0, out), 0);
        EXPECT_STREQ(out.PtrZ(), "hEHlo");
        // A name without phonemes gives -1 and also empties the text, so nothing from the call
        // before is left in it.
        EXPECT_EQ(f.iPhonemes.GetNamePhonemes(1, out), -1);  // map entry all ones
        EXPECT_EQ(out.Length(), 0);
        EXPECT_EQ(f.iPhonemes.GetNamePhonemes(2, out), 0);
        EXPECT_STREQ(out.PtrZ(), "hEHp");
        // A group: the member whose language the display locale ranks best,
        // the first member on ties.
        struct TGroupCase {
            int32_t iLanguageId;
            const char* iText;
        };
        for (const TGroupCase& c : {TGroupCase{2041, "hEHlo"},     // English: its own language
                                    TGroupCase{2042, "bOWrlin"},   // German: its own language
                                    TGroupCase{2044, "hEHlo"},     // French: English ranks 12, German 13
                                    TGroupCase{2056, "bOWrlin"},   // Turkish: no order, the first member
                                    TGroupCase{-1, "bOWrlin"}}) {  // no locale
            SCOPED_TRACE(c.iLanguageId);
            const int32_t locale = c.iLanguageId < 0 ? -1 : LocaleIndexOfLanguageId(c.iLanguageId);
            EXPECT_EQ(f.iPhonemes.GetNamePhonemes(3, out, 0, locale), 0);
            EXPECT_STREQ(out.PtrZ(), c.iText);
        }
        // Only phonemes in the locale's own language.
        const int32_t english = LocaleIndexOfLanguageId(2041);
        // Record 1 was written without a language of its own and still counts as English here.
        EXPECT_EQ(f.iPhonemes.GetNamePhonemes(2, out, KPhonemeSameLanguage, english), 0);
        EXPECT_STREQ(out.PtrZ(), "hEHp");
        // Neither member is Turkish, so with this flag the group gives an empty text and success,
        // not its first member.
        EXPECT_EQ(f.iPhonemes.GetNamePhonemes(3, out, KPhonemeSameLanguage, LocaleIndexOfLanguageId(2056)), 0);
        EXPECT_EQ(out.Length(), 0);
        // A phoneme number given directly.
        EXPECT_EQ(f.iPhonemes.GetNamePhonemes(1, out, KPhonemeIdGiven), 0);
        EXPECT_STREQ(out.PtrZ(), "hEHp");
        int32_t language = -1;
        EXPECT_EQ(f.iPhonemes.ReadPhonemeText(2, out, &language), 0);
        EXPECT_EQ(language, Lang("GER"));
        // The last record is kept: asking again decodes nothing.
        const int32_t decodes = f.iPhonemes.Decodes();
        // Reset so that the check below shows that the kept record also brings back its language.
        language = -1;
        EXPECT_EQ(f.iPhonemes.ReadPhonemeText(2, out, &language), 0);
        // This call returns the record as stored, with code byte 2 not yet replaced by "OW".
        EXPECT_STREQ(out.PtrZ(), "b\x02rlin");
        EXPECT_EQ(language, Lang("GER"));
        EXPECT_EQ(f.iPhonemes.Decodes(), decodes);
        int32_t id = 0;
        // A number far beyond the four map entries counts as a name without phonemes, and the id
        // is overwritten with -1.
        EXPECT_EQ(f.iPhonemes.GetNamePhonemeId(0x40000000, &id), -1);
        EXPECT_EQ(id, -1);
    }
}

TEST(Phonemes, NegativePlainCountTakesTheComputedCount) {
    std::vector<TPhonemeDesc> plain = TPhonemeFixture::Records();
    plain.pop_back();
    // The group is gone, so all three records are plain and the plain count must equal the full
    // count.
    TPhonemeFixture f(plain, 3, true);
    ASSERT_TRUE(f.iPhonemes.IsOpen());
    EXPECT_EQ(f.iPhonemes.iCount, 3);
    EXPECT_EQ(f.iPhonemes.iPlainCount, 3);
}

TEST(Phonemes, TwoByteHeaderTextsAreCharacters) {
    // UTF-16 units become characters ("ə" and "h"), a text already in the
    // two-byte form is kept.
    TPhonemeFixture f({std::string("\x59\x02h\0", 4), ">>E!"});
    ASSERT_TRUE(f.iPhonemes.IsOpen());
    EXPECT_EQ(test::Utf8(f.iPhonemes.iTexts[0]), "\xC9\x99h");
    EXPECT_EQ(test::Utf8(f.iPhonemes.iTexts[1]), "E");
    Tbuf<256> out;
    EXPECT_EQ(f.iPhonemes.GetNamePhonemes(0, out), 0);
    EXPECT_EQ(test::Utf8(out), "h\xC9\x99hlo");
}

TEST(Phonemes, BadFilesAreRefused) {
    TPhonemeFixture f(TPhonemeFixture::Records(), 3, false);
    std::vector<uint8_t> bad = f.iBytes;
    bad[0] = 'X';
    // A wrong first byte has its own result, -20, apart from the -9000 for bad values further in.
    EXPECT_EQ(f.Open(bad), -20);
    EXPECT_FALSE(f.iPhonemes.IsOpen());
    Tbuf<64> out;
    // After a refused open, reads answer -5 and don't go on with the file opened before.
    EXPECT_EQ(f.iPhonemes.ReadPhonemeText(0, out, nullptr), -5);
    bad = f.iBytes;
    bad[44] = 0;  // index width 0 would divide by zero
    EXPECT_EQ(f.Open(bad), -9000);
    EXPECT_EQ(f.Open(std::vector<uint8_t>(f.iBytes.begin(), f.iBytes.begin() + 70)), -9000);
    // A prefix reference of distance 0.
    std::vector<TPhonemeDesc> loop = TPhonemeFixture::Records();
    loop[1].iDistance = 0;
    TPhonemeFixture g(loop, 3, false);
    // Name 2 maps to record 1, which at distance 0 would take its prefix from itself.
    EXPECT_EQ(g.iPhonemes.GetNamePhonemes(2, out), -9000);
}

} // namespace

}  // namespace phonemes_test
