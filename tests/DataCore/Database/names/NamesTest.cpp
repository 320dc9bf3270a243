/*
 * Writes small name files with the map writer and reads them back through the name reader. A list
 * of name descriptions gives the symbols, the symbols give the Huffman codes, and the codes serve
 * both to write the bytes and, compiled into tables, to decode them. Names may borrow a prefix
 * from an earlier name, and the numbers after the plain names are groups that list one plain name
 * for each language. The tests go through format versions, two-byte texts, the cache, cutting and
 * damaged data.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/names/MapLanguages.h"
#include "DataCore/Database/names/Names.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tools/mapwriter/MapAssembly.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace names_test {

namespace {

using mapwriter::TNameDesc;

int32_t Lang(const char* aCode) { return MapLanguageIndexOfCode(Tbuf<8>(aCode)); }

// Owns all that the reader points to: the tables, the group arrays, the file and the cache. The
// info holds raw pointers into these members, so they must live and stay in place as long as the
// reader is used.
class TNameFixture {
public:
    // Names numbered from aPlainCount on are groups: with 4 of 6 plain, these are 4 and 5. The
    // version is set before the symbols are collected, since the collecting is given the codes as
    // well.
    TNameFixture(std::vector<TNameDesc> aNames, int32_t aVersion, int32_t aPlainCount) {
        mapwriter::TNameCodes codes;
        codes.iVersion = aVersion;
        mapwriter::TNameSymbols symbols;
        mapwriter::CollectNameSymbols(aNames, codes, symbols);
        Make(iText, symbols.iText);
        Make(iRef, symbols.iReference);
        Make(iDist, symbols.iDistance);
        Make(iLang, symbols.iLanguage);
        Make(iGroup, symbols.iGroupCount);
        // The writer's codes are only pointed to, which is why the fixture keeps them beside the
        // compiled tables.
        codes.iText = &iText->iCode;
        codes.iReference = &iRef->iCode;
        codes.iDistance = &iDist->iCode;
        codes.iLanguage = &iLang->iCode;
        codes.iGroupCount = &iGroup->iCode;
        iWritten = mapwriter::WriteNameFile(aNames, codes);
        iInfo.iVersion = aVersion;
        iInfo.iNameIndexBits = iWritten.iIndexBits;
        iInfo.iNameGroupShift = codes.iGroupShift;
        // This points into the vector inside iWritten; assigning iWritten again would leave it
        // dangling until it is set anew.
        iInfo.iNameGroupBase = iWritten.iGroupBase.data();
        iInfo.iNameGroupSlope = iWritten.iGroupSlope.data();
        iInfo.iNameGroupCount = int32_t(iWritten.iGroupBase.size());
        iInfo.iNameDataStart = iWritten.iDataStart;
        iInfo.iPlainNameCount = aPlainCount;
        iInfo.iNameCount = int32_t(aNames.size());
        iInfo.iNameIdBits = codes.iNameIdBits;
        iInfo.iNameTextTable = iText->iTable.iTable;
        iInfo.iNameReferenceTable = iRef->iTable.iTable;
        iInfo.iNameDistanceTable = iDist->iTable.iTable;
        iInfo.iLanguageTable = iLang->iTable.iTable;
        iInfo.iNameGroupCountTable = iGroup->iTable.iTable;
        Open(iWritten.iBytes);
    }
    // Can be called again, with other bytes or after a change to iInfo: file and cache are made
    // new and the reader is initialised from the current iInfo. Opening is expected to succeed, so
    // damage inside the records has to show up when a name is read.
    void Open(const std::vector<uint8_t>& aBytes) {
        iFile = std::make_unique<test::TDataFile>(aBytes);
        iCache = std::make_unique<CGameFileCache>(100, 100, nullptr);
        EXPECT_EQ(iCache->Attach(iFile->File(), 10, 0, true, false), 1);
        EXPECT_EQ(iReader.Init(iCache.get(), iInfo), 0);
    }
    // A failure becomes a text such as "error -9000", so one comparison covers both the result
    // code and the name.
    std::string Text(int32_t aId, int32_t* aLanguage = nullptr, int32_t aWanted = -1) {
        Tbuf<512> out;
        const int32_t r = iReader.ReadNameText(aId, out, aLanguage, aWanted);
        return r == 0 ? std::string(out.PtrZ()) : "error " + std::to_string(r);
    }

    // Keeps the code in both forms: iCode for the writer and iTable, compiled from it, for the
    // reader.
    struct TCode {
        explicit TCode(const mapwriter::THuffmanCode& aCode) : iCode(aCode), iTable(test::CompileWritten(aCode)) {}
        mapwriter::THuffmanCode iCode;
        test::TTable iTable;
    };
    static void Make(std::unique_ptr<TCode>& aOut, const std::vector<uint32_t>& aSymbols) {
        aOut = std::make_unique<TCode>(mapwriter::CodeForSymbols(aSymbols));
    }

    // Members are destroyed from the last to the first, so the reader goes before the cache and
    // the cache before the file it is attached to.
    std::unique_ptr<TCode> iText, iRef, iDist, iLang, iGroup;
    mapwriter::TNameFile iWritten;
    TNameFileInfo iInfo;
    std::unique_ptr<test::TDataFile> iFile;
    std::unique_ptr<CGameFileCache> iCache;
    CNameReader iReader;
};

// The distance counts names backwards, and the prefix length counts into that name's own stored
// text, with the prefix of that name coming on top. Name 2 therefore reads "High " + "Ro" + "X",
// which is "High RoX".
std::vector<TNameDesc> SampleNames() {
    std::vector<TNameDesc> names(6);
    names[0].iText = "High Street";
    names[1].iText = "Road";
    names[1].iPrefix = 5;  // "High "
    names[1].iDistance = 1;
    names[1].iLanguage = "GER";
    names[2].iText = "X";
    names[2].iPrefix = 2;  // "Ro", then name 1's own prefix "High "
    names[2].iDistance = 1;
    names[3].iText = "Hauptstrasse";
    names[3].iLanguage = "GER";
    names[4].iMembers = {{0, "ENG"}, {3, "GER"}};
    // The same members as in group 4 in reverse order, so that the first member and the wanted
    // language can be told apart.
    names[5].iMembers = {{3, "GER"}, {0, "ENG"}};
    return names;
}

TEST(Names, PrefixChainsAndLanguagesAtEachVersion) {
    // 599 lies just below 600, from where on names carry a language; below it the reader reports
    // language 0.
    for (int32_t version : {599, 729, 730, 780}) {
        SCOPED_TRACE(version);
        TNameFixture f(SampleNames(), version, 4);
        const bool withLanguage = version >= 600;
        int32_t language = -1;
        EXPECT_EQ(f.Text(0, &language), "High Street");
        EXPECT_EQ(language, withLanguage ? Lang("ENG") : 0);
        EXPECT_EQ(f.Text(1, &language), "High Road");
        EXPECT_EQ(language, withLanguage ? Lang("GER") : 0);
        EXPECT_EQ(f.Text(2), "High RoX");
        EXPECT_EQ(f.Text(3), "Hauptstrasse");
        if (!withLanguage) continue;
        // Groups: the wanted language, else the first member.
        EXPECT_TRUE(f.iReader.IsNameGroup(4));
        EXPECT_FALSE(f.iReader.IsNameGroup(3));
        EXPECT_FALSE(f.iReader.IsNameGroup(KFirstCorrectionName));
        EXPECT_EQ(f.Text(4, nullptr, Lang("GER")), "Hauptstrasse");
        // No member is French, so the group falls back to its first member, name 0.
        EXPECT_EQ(f.Text(4, nullptr, Lang("FRE")), "High Street");
        // The first member here is name 3, so getting name 0 shows that the wanted language goes
        // before the order.
        EXPECT_EQ(f.Text(5, nullptr, Lang("ENG")), "High Street");
        TNameID members[4];
        ASSERT_EQ(f.iReader.ListNameGroup(5, members, 4), 2);
        EXPECT_EQ(members[1].iName, 0);
        EXPECT_EQ(members[1].iLanguage, Lang("ENG"));
        // Name 2 is a plain name, and listing it as a group is an error, not an empty list.
        EXPECT_EQ(f.iReader.ListNameGroup(2, members, 4), -6);
    }
}

// Characters in the stored two-byte form, without the marker.
std::string Pairs(const std::u32string& aText) {
    std::string out;
    for (char32_t c : aText) {
        const uint16_t code = EncodeWideChar(c);
        // The low byte is stored first.
        out.push_back(char(code & 0xFF));
        out.push_back(char(code >> 8));
    }
    return out;
}

using test::Utf8;

TEST(Names, OldChineseMapsShareTwoBytePrefixesByBytes) {
    std::vector<TNameDesc> names(6);
    names[0].iText = ">>" + Pairs(U"\u5317\u4EAC\u5E02");  // three characters
    names[0].iLanguage = "CHI";
    names[1].iText = Pairs(U"\u8DEF");                     // the marker and two characters in front
    // Counted in bytes: 2 for the marker and 2 for each of two characters.
    names[1].iPrefix = 6;
    names[1].iDistance = 1;
    names[1].iLanguage = "CHI";
    names[2].iText = Pairs(U"\u53E3");                     // name 1's one stored character, then its prefix
    names[2].iPrefix = 4;
    names[2].iDistance = 1;
    names[2].iLanguage = "CHI";
    names[3].iText = "abc";
    names[3].iLanguage = "CHI";
    names[4].iText = "x";                                   // 8-bit: a byte is a character
    names[4].iPrefix = 2;
    names[4].iDistance = 1;
    names[4].iLanguage = "CHI";
    names[5].iText = "x";                                   // not Chinese: characters
    names[5].iPrefix = 2;
    // Five names back from name 5 is name 0, whose first two characters are taken.
    names[5].iDistance = 5;
    names[5].iLanguage = "ENG";
    // 650 counts the prefix of a Chinese two-byte name in bytes, while 700 no longer does, so the
    // same file gives another text there.
    for (int32_t version : {650, 700}) {
        SCOPED_TRACE(version);
        TNameFixture f(names, version, 6);
        f.iInfo.iTwoByteTexts = true;
        // The constructor has already initialised the reader without the flag, so the file is
        // opened again to hand it over.
        f.Open(f.iWritten.iBytes);
        Tbuf<512> out;
        ASSERT_EQ(f.iReader.ReadNameText(1, out, nullptr), 0);
        if (version < 700) {
            EXPECT_EQ(Utf8(out), "\u5317\u4EAC\u8DEF");
        } else {
            EXPECT_NE(Utf8(out), "\u5317\u4EAC\u8DEF");
        }
        ASSERT_EQ(f.iReader.ReadNameText(2, out, nullptr), 0);
        if (version < 700) {
            EXPECT_EQ(Utf8(out), "\u5317\u4EAC\u8DEF\u53E3");
        }
        EXPECT_EQ(f.Text(4), "abx");
        ASSERT_EQ(f.iReader.ReadNameText(5, out, nullptr), 0);
        EXPECT_EQ(Utf8(out), "\u5317\u4EACx");
    }
}

TEST(Names, RepeatedNameIsAnsweredFromTheCache) {
    TNameFixture f(SampleNames(), 780, 4);
    EXPECT_EQ(f.Text(1), "High Road");
    // Taken after the first read, so an unchanged count means that the second one decoded nothing.
    const int32_t decodes = f.iReader.Decodes();
    EXPECT_EQ(f.Text(1), "High Road");
    EXPECT_EQ(f.iReader.Decodes(), decodes);
}

TEST(Names, LongTextIsCut) {
    std::vector<TNameDesc> names(1);
    names[0].iText = std::string(600, 'a');
    TNameFixture f(names, 780, 1);
    Tbuf<64> small;
    // 600 characters go into a buffer for 64: the text is cut to the full buffer and the call
    // still reports success.
    EXPECT_EQ(f.iReader.ReadNameText(0, small, nullptr), 0);
    EXPECT_EQ(small.Length(), small.MaxLength());
}

TEST(Names, CorruptReferencesAreRefused) {
    struct TCase {
        const char* iName;
        uint32_t iPrefix;
        uint32_t iDistance;
    };
    // Distance 0 makes name 2 its own source, and distance 5 leads to name -3. Either must end in
    // an error, not in an endless chain or a read in front of the index.
    const TCase cases[] = {{"distance 0", 3, 0}, {"before the first name", 3, 5}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        std::vector<TNameDesc> names = SampleNames();
        names[2].iPrefix = c.iPrefix;
        names[2].iDistance = c.iDistance;
        TNameFixture f(names, 780, 4);
        EXPECT_EQ(f.Text(2), "error -9000");
        // A bad record spoils only the names that use it; name 0 in the same file still reads.
        EXPECT_EQ(f.Text(0), "High Street");
    }
    TNameFixture f(SampleNames(), 780, 4);
    // The six names are numbered 0 to 5, so this is the first number past the end.
    EXPECT_EQ(f.Text(6), "error -9000");
    EXPECT_EQ(f.Text(-1), "error -9000");
    // The file cut inside the records.
    std::vector<uint8_t> cut(f.iWritten.iBytes.begin(), f.iWritten.iBytes.begin() + f.iWritten.iDataStart + 3);
    f.Open(cut);
    // Only three bytes of record data are left, so opening works and the error comes when name 3
    // is read.
    EXPECT_EQ(f.Text(3), "error -9000");
    // Bad header values.
    CNameReader reader;
    // Starts from a good copy each time, so that only the one changed value can be the reason for
    // the refusal.
    TNameFileInfo info = f.iInfo;
    info.iNameIndexBits = 0;
    EXPECT_EQ(reader.Init(f.iCache.get(), info), -9000);
    info = f.iInfo;
    info.iNameGroupCount = 0;
    EXPECT_EQ(reader.Init(f.iCache.get(), info), -9000);
}

} // namespace

}  // namespace names_test
