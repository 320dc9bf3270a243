// The files of the search that no map record defines: postcode files and
// the smart name index, written by the project's writers and read back; and
// the Irish location-code converter.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "search/LocationCodeConverter.h"
#include "search/NameKey.h"
#include "search/PostcodeFile.h"
#include "search/SmartIndex.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tools/mapwriter/AddressIndexWriter.h"
#include "tools/mapwriter/PostcodeWriter.h"
#include "tools/postcodes/Postcodes.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace search_files_test {

namespace {

// Gives the engine's text as a UTF-8 std::string, so that an expectation can compare it with a
// literal and print it when it fails.
std::string S(const Tdes& aText) { return namekey::Utf8Of(aText); }

// The iterator pair copies by length, so zero bytes inside a binary file do not end it early.
void Put(const std::string& aPath, const mapwriter::TBytes& aBytes) {
    test::WriteBytes(aPath, std::string(aBytes.begin(), aBytes.end()));
}

TEST(PostcodeFile, WrittenCodesAreReadBackSortedAndFoundByBisection) {
    test::TTempFolder folder;
    // Given out of order and in mixed case, so the order read back comes from sorting. With case
    // and blanks dropped the keys are EC1A1BB, M11AE, SW1A1AA, SW1A2AA and W1A0AX, while each text
    // keeps the form it was given in.
    const std::vector<mapwriter::TPostcodeEntry> entries = {
        {"SW1A 2AA", 100, 200}, {"EC1A 1BB", 300, 400}, {"sw1a 1aa", 500, 600}, {"W1A 0AX", 700, 800}, {"M1 1AE", 9, 9}};
    Put(folder.Os("great_britain.postal"), mapwriter::WritePostcodeFile(entries));
    CPostcodeFile file;
    // The search length is 0 until a file is open and 3 afterwards.
    EXPECT_EQ(file.MinSearchLength(), 0);
    ASSERT_EQ(file.Open(Tbuf<512>(folder.Sys("great_britain.postal").c_str())), 0);
    EXPECT_EQ(file.MinSearchLength(), 3);
    EXPECT_EQ(file.FirstKeyboardLength(), 0);
    EXPECT_EQ(file.SecondKeyboardLength(), 1);  // the British file: letters first
    ASSERT_EQ(file.EntryCount(), 5);
    std::string order;
    for (int32_t i = 0; i < file.EntryCount(); ++i) order += S(file.ReadEntry(i, nullptr)) + ";";
    EXPECT_EQ(order, "EC1A 1BB;M1 1AE;sw1a 1aa;SW1A 2AA;W1A 0AX;");
    TPoint point;
    // The first entry given is now at index 3, and its point must have moved with its text.
    EXPECT_EQ(S(file.ReadEntry(3, &point)), "SW1A 2AA");
    EXPECT_EQ(point, TPoint(100, 200));
    // Index 5 is one past the last entry. It reads as empty and also resets the point, which still
    // held (100, 200) from the read before.
    EXPECT_EQ(S(file.ReadEntry(5, &point)), "");
    EXPECT_EQ(point, TPoint());
    // Bisection ignores case and blanks; the prefix selects a part.
    EXPECT_EQ(file.FindFirst(Tbuf<16>("sw1a2")), 3);
    // A key behind the whole list gives the entry count, so a caller must compare the result with
    // EntryCount() before using it as an index.
    EXPECT_EQ(file.FindFirst(Tbuf<16>("ZZ")), 5);
    // SelectPart returns the size of the part, and ReadEntry then counts from the part's start:
    // index 1 here is the entry that was index 3 in the full list. An empty prefix selects all
    // five again.
    EXPECT_EQ(file.SelectPart(Tbuf<16>("SW1A")), 2);
    EXPECT_EQ(S(file.ReadEntry(1, nullptr)), "SW1A 2AA");
    EXPECT_EQ(file.SelectPart(Tbuf<16>("")), 5);
    file.SetSearchPrefix(Tbuf<16>("M1"));
    EXPECT_EQ(S(file.SearchPrefix()), "M1");

    // A cut file lists only its first entries; the Dutch file's name gives
    // four digits first.
    Put(folder.Os("nederland.postal"), mapwriter::WritePostcodeFile({{"1012 AB", 1, 2}, {"1012 AC", 3, 4}, {"9999 ZZ", 5, 6}}, 2));
    CPostcodeFile dutch;
    ASSERT_EQ(dutch.Open(Tbuf<512>(folder.Sys("nederland.postal").c_str())), 0);
    EXPECT_EQ(dutch.EntryCount(), 2);
    EXPECT_EQ(dutch.FirstKeyboardLength(), 4);
    EXPECT_EQ(dutch.SecondKeyboardLength(), 0);

    // The writer refuses what a reader could not list.
    EXPECT_THROW(mapwriter::WritePostcodeFile({{"", 0, 0}}), std::invalid_argument);
    EXPECT_THROW(mapwriter::WritePostcodeFile({{"0123456789ABCDEF", 0, 0}}), std::invalid_argument);
    // Both texts reduce to the key AB1 once case and blanks are ignored, so they count as
    // duplicates although they are written differently.
    EXPECT_THROW(mapwriter::WritePostcodeFile({{"AB 1", 0, 0}, {"ab1", 1, 1}}), std::invalid_argument);
}

// Each case takes one valid file of two entries and spoils a single thing in it. The cases rely on
// the file's layout: the mark in bytes 0 to 7, the flag at 8, the entry count at 12 and the cut
// count at 16. If the writer's layout changes, these offsets must change with it.
TEST(PostcodeFile, DamagedFilesAreRefused) {
    test::TTempFolder folder;
    const mapwriter::TBytes good = mapwriter::WritePostcodeFile({{"98000", 742000, 4373000}, {"06240", 1, 2}});
    std::string bytes(good.begin(), good.end());
    struct TCase {
        const char* iWhat;
        std::string iBytes;
    };
    std::string wrongCount = bytes;
    wrongCount[12] = 9;
    std::string cutPastAll = bytes;
    cutPastAll[16] = 7;
    std::string unknownFlag = bytes;
    unknownFlag[8] = 2;
    const TCase cases[] = {
        {"empty", ""},
        {"another mark", "NAVPOSTX" + bytes.substr(8)},
        {"cut short", bytes.substr(0, bytes.size() - 1)},
        {"a longer tail", bytes + "x"},
        {"a count past the file", wrongCount},
        {"a cut count past the entries", cutPastAll},
        {"an unknown flag", unknownFlag},
    };
    for (const TCase& c : cases) {
        test::WriteBytes(folder.Os("bad.postal"), c.iBytes);
        CPostcodeFile file;
        EXPECT_EQ(file.Open(Tbuf<512>(folder.Sys("bad.postal").c_str())), KErrGeneral) << c.iWhat;
        // A refused file must leave no entries behind, besides returning the error.
        EXPECT_EQ(file.EntryCount(), 0) << c.iWhat;
    }
    CPostcodeFile none;
    // A missing file has its own error, apart from the KErrGeneral of a damaged one.
    EXPECT_EQ(none.Open(Tbuf<512>(folder.Sys("none.postal").c_str())), KErrNotFound);
    // An entry whose text runs past the texts reads as empty.
    std::string badText = bytes;
    // Byte 32 belongs to the first entry in sorted order, 06240. Open still succeeds, as the fault
    // shows up only when that entry is read.
    badText[32] = char(200);
    test::WriteBytes(folder.Os("text.postal"), badText);
    CPostcodeFile text;
    ASSERT_EQ(text.Open(Tbuf<512>(folder.Sys("text.postal").c_str())), 0);
    // Starts away from zero, so that the check below can tell a reset point from an untouched one.
    TPoint point(1, 1);
    EXPECT_EQ(S(text.ReadEntry(0, &point)), "");
    EXPECT_EQ(point, TPoint());
}

TEST(PostcodeFile, MonacoPostcodesFromTheExtract) {
    test::TTempFolder folder;
    std::ostringstream out, err;
    ASSERT_EQ(MakePostcodes({NAV_DEMO_OSM, folder.Os("monaco.postal")}, out, err), 0) << err.str();
    CPostcodeFile file;
    ASSERT_EQ(file.Open(Tbuf<512>(folder.Sys("monaco.postal").c_str())), 0);
    ASSERT_GE(file.EntryCount(), 1) << out.str();
    // Monaco's own code lies in the principality (and is found by its
    // beginning).
    const int32_t at = file.FindFirst(Tbuf<8>("980"));
    // FindFirst gives the entry count when the key lies behind the list, so this must hold before
    // the index is used.
    ASSERT_LT(at, file.EntryCount());
    TPoint point;
    EXPECT_EQ(S(file.ReadEntry(at, &point)), "98000");
    // The bounds are hundred-thousandths of a degree: 7.40 to 7.45 east and 43.72 to 43.755 north.
    EXPECT_GT(point.x, 740000);
    EXPECT_LT(point.x, 745000);
    EXPECT_GT(point.y, 4372000);
    EXPECT_LT(point.y, 4375500);
    std::ostringstream usage;
    // A missing output argument and an unreadable input both return 1, against 0 for the run
    // above.
    EXPECT_EQ(MakePostcodes({NAV_DEMO_OSM}, out, usage), 1);
    EXPECT_EQ(MakePostcodes({folder.Os("none.pbf"), folder.Os("x.postal")}, out, usage), 1);
}

// Turns the character codes that CSmartIndex works on back into UTF-8 for comparing.
std::string Text(const CSimpleArray<uint16_t>& aChars) {
    Tbuf<256> text;
    text.FromCodeArray(aChars.Items(), aChars.Count());
    return S(text);
}

// Replaces the content of aOut with the codes of aUtf8. The reset matters because the same array
// is filled again after Match has rewritten it.
void Typed(const std::string& aUtf8, CSimpleArray<uint16_t>& aOut) {
    Tbuf<256> text;
    namekey::SetFromUtf8(text, aUtf8);
    aOut.Reset();
    uint16_t codes[256];
    const int32_t n = text.ToCodeArray(codes, 256);
    for (int32_t i = 0; i < n; ++i) aOut.Append(codes[i]);
}

TEST(SmartIndex, TheMapsNamesOfferTheNextKeysAndFillInWhatTheyShare) {
    mapwriter::TFixtureOptions options;
    // The map is written with a smart index only when this is set; the next test builds one
    // without it.
    options.iBuild.iSmartIndex = true;
    test::TFixtureMapData map(R"(
        a   b   c   d
        e   f   g   h       x   y
    )", "ab residential name=Avenue de la Costa\n"
        "bc residential name=Avenue des Citronniers\n"
        "cd residential name=Rue Grimaldi\n"
        "ef residential name=Boulevard Princesse Charlotte\n"
        "gh residential name=Rue Émile de Loth\n"
        "x place=town name=Monaco\n"
        "y place=village name=Menton\n", options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    EXPECT_TRUE(map.Data().HasSmartIndex());

    CSmartIndex index;
    index.SetFolder(map.Path());
    ASSERT_EQ(index.Restart(-1), 1);
    EXPECT_EQ(index.LayerSize(CSmartIndex::KCityLayer), 2);
    EXPECT_EQ(index.LayerSize(CSmartIndex::KStreetLayer), 5);
    EXPECT_FALSE(index.HasMatchState());

    // iWhole 1 matches the typed text with the beginning of a name, 0 with the first letters of
    // its words. iNext is compared only for iWhole 1.
    struct TCase {
        int32_t iLayer;
        const char* iTyped;
        int32_t iWhole;
        int32_t iMatches;
        const char* iAfter;  // the typed text after the match
        const char* iNext;   // the keys that continue it
    };
    // Traced for "r": Rue Grimaldi and Rue Émile de Loth match and share "RUE ", blank included,
    // so the text grows to that, and the next keys are E and G in sorted order. "mo" leaves Monaco
    // alone, which is filled in whole. Without a match, as for "x", the typed text stays as it
    // was.
    const TCase cases[] = {
        {1, "av", 1, 1, "AVENUE DE", " S"},       // both avenues share "AVENUE DE"
        {1, "AVENUE DES", 1, 1, "AVENUE DES CITRONNIERS", ""},
        {1, "rue e", 1, 1, "RUE EMILE DE LOTH", ""},  // accents ignored
        {1, "r", 1, 1, "RUE ", "EG"},
        {1, "x", 1, 0, "x", ""},
        {1, "RG", 0, 1, "RG", ""},                // first letters: Rue Grimaldi
        {1, "BPC", 0, 1, "BPC", ""},
        {0, "m", 1, 1, "m", "EO"},                // nothing shared: as typed
        {0, "mo", 1, 1, "MONACO", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iLayer << " " << c.iTyped);
        CSimpleArray<uint16_t> typed(16);
        Typed(c.iTyped, typed);
        // Restarted for each case, so that none depends on the match before it.
        index.Restart(c.iLayer);
        // Match takes the typed text and writes the completed text into the same array, which is
        // why it is compared afterwards.
        EXPECT_EQ(index.Match(c.iLayer, typed, c.iWhole), c.iMatches);
        EXPECT_EQ(Text(typed), c.iAfter);
        EXPECT_EQ(index.HasMatchState(), c.iMatches == 1);
        if (!c.iWhole) continue;
        CSimpleArray<uint16_t> next(16);
        index.NextCharacters(next, 0);
        EXPECT_EQ(Text(next), c.iNext);
    }
    // After "R", "U" continues and "X" does not; a typed key looks ahead.
    CSimpleArray<uint16_t> typed(16);
    Typed("R", typed);
    index.Match(1, typed, 1);
    // Match has already filled "R" up to "RUE ", so what may follow is the E of EMILE or the G of
    // GRIMALDI.
    EXPECT_EQ(index.CanContinue('E'), 1);
    EXPECT_EQ(index.CanContinue('x'), 0);
    CSimpleArray<uint16_t> next(16);
    // With a key given, the list holds what would follow that key: after "RUE G" only the R of
    // GRIMALDI. With 0, as above, it holds what follows the text itself.
    EXPECT_EQ(index.NextCharacters(next, 'G'), 1);
    EXPECT_EQ(Text(next), "R");
    // A chosen city keeps its own streets only.
    index.SetCity(9);
    Typed("R", typed);
    // The same "R" matched before the city was set; none of the matching streets belongs to city
    // 9.
    EXPECT_EQ(index.Match(1, typed, 1), 0);
    for (uint32_t key : {uint32_t('-'), uint32_t('7'), uint32_t('q'), uint32_t(0xE9), uint32_t(0x3105)})
        EXPECT_EQ(CSmartIndex::KeyAccepted(key), 1) << key;
    // A blank is refused as a key even though completed texts such as "RUE " contain one.
    for (uint32_t key : {uint32_t(' '), uint32_t('.'), uint32_t('/')}) EXPECT_EQ(CSmartIndex::KeyAccepted(key), 0) << key;
}

TEST(SmartIndex, AMapWithoutOneOrADamagedOneIsRefused) {
    test::TFixtureMapData map("a   b", "ab residential name=High Street\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    EXPECT_FALSE(map.Data().HasSmartIndex());
    CSmartIndex index;
    index.SetFolder(map.Path());
    EXPECT_EQ(index.Restart(-1), 0);
    const mapwriter::TBytes good = mapwriter::WriteSmartIndex({{"MONACO", 0}}, {{"RUE A", 0}, {"RUE B", 0}});
    EXPECT_EQ(index.ReadBytes(std::vector<uint8_t>(good.begin(), good.end())), 1);
    std::vector<uint8_t> cut(good.begin(), good.end() - 1), count(good.begin(), good.end()), order(good.begin(), good.end());
    count[12] = 9;
    // After the 24-byte header come 8-byte entries, the one city first, so the two streets begin
    // at 32 and 40. Swapping one byte of each is enough to break their order.
    std::swap(order[24 + 8], order[24 + 16]);  // the street keys out of order
    for (auto* bytes : {&cut, &count, &order}) EXPECT_EQ(index.ReadBytes(std::move(*bytes)), 0);
    // The valid index read earlier is gone too: a failed ReadBytes leaves the layers empty instead
    // of keeping the old ones.
    EXPECT_EQ(index.LayerSize(1), 0);
}

TEST(LocationCodeConverter, InitialisesOnlyForIrelandWithTenParameters) {
    const int32_t parameters[10] = {0, 1, 1, 2, 1, 2, 0, 2, 1, 3};
    CLocationCodeConverter converter(7);
    EXPECT_EQ(converter.Initialise(Tbuf<4>("GBR"), 7, parameters, 10), CLocationCodeConverter::KErrCountry);
    EXPECT_EQ(converter.Initialise(Tbuf<4>("IRL"), 7, parameters, 9), CLocationCodeConverter::KErrParameters);
    EXPECT_EQ(converter.Initialise(Tbuf<4>("IRL"), 7, nullptr, 10), CLocationCodeConverter::KErrParameters);
    // Failed calls leave the converter uninitialised, and a later valid call still succeeds, with
    // the country code in lower case as well.
    EXPECT_FALSE(converter.IsInitialised());
    EXPECT_EQ(converter.Initialise(Tbuf<4>("irl"), 7, parameters, 10), 0);
    Tbuf<64> allowed;
    converter.AllowedCharacters(1, allowed);
    // Positions count from 1. The letters B, I, O, S, U and Z are left out, the same ones that
    // Repair replaces in the next test. Position 8 lies past the seven characters of a code and
    // allows nothing.
    EXPECT_EQ(S(allowed), "ACDEFGHJKLMNPQRTVWXY");
    converter.AllowedCharacters(2, allowed);
    EXPECT_EQ(S(allowed), "0123456789");
    converter.AllowedCharacters(4, allowed);
    EXPECT_EQ(S(allowed), "0123456789ACDEFGHJKLMNPQRTVWXY");
    converter.AllowedCharacters(8, allowed);
    EXPECT_EQ(S(allowed), "");
}

TEST(LocationCodeConverter, CodesNameCellsOfIrelandAndTypedSlipsAreRepaired) {
    const int32_t parameters[10] = {0, 1, 1, 2, 1, 2, 0, 2, 1, 3};
    CLocationCodeConverter converter;
    ASSERT_EQ(converter.Initialise(Tbuf<4>("IRL"), 7, parameters, 10), 0);
    Tbuf<16> repaired("obizsuk");
    CLocationCodeConverter::Repair(repaired);
    EXPECT_EQ(S(repaired), "08125VK");

    // Dublin, Cork, Galway and the corners of the grid: each point's code
    // converts to a cell that holds it, about 180 by 50 m.
    const double points[][2] = {{-6.2603, 53.3498}, {-8.4863, 51.8985}, {-9.0568, 53.2707}, {-10.69, 51.36}, {-5.31, 55.44}};
    for (const auto& p : points) {
        Tbuf<16> code;
        ASSERT_EQ(converter.CodeOfPoint(p[0], p[1], code), 0);
        EXPECT_EQ(code.Length(), 7);
        EXPECT_EQ(converter.TestCode(code), 1) << S(code);
        TDegreeRect cell;
        ASSERT_EQ(converter.ConvertCode(code, cell), 0);
        // A cell includes its left and bottom edges but not its right and top ones, so a point on
        // a shared edge belongs to one cell.
        EXPECT_LE(cell.iLeft, p[0]);
        EXPECT_GT(cell.iRight, p[0]);
        EXPECT_LE(cell.iBottom, p[1]);
        EXPECT_GT(cell.iTop, p[1]);
        // A degree of longitude shrinks with the cosine of the latitude: at Dublin's 53.35 it is
        // about 66,450 m, so 180 m is roughly 0.0027 degrees. The tolerance of 60 m leaves room
        // for the change in width from south to north.
        EXPECT_NEAR((cell.iRight - cell.iLeft) * 111320 * std::cos(p[1] * M_PI / 180), 180, 60);
        EXPECT_NEAR((cell.iTop - cell.iBottom) * 111320, 50, 10);
        // Lower case and the repairs give the same cell; a changed character
        // no longer converts (the check character).
        Tbuf<16> lower(code);
        for (int32_t i = 0; i < lower.Length(); ++i)
            if (lower.CharAt(i) >= 'A' && lower.CharAt(i) <= 'Z') lower.SetCharAt(i, lower.CharAt(i) + 32);
        EXPECT_EQ(converter.TestCode(lower), 1);
        Tbuf<16> slipped(code);
        // The second position takes digits only, so the replacement is a digit too and the code
        // stays well formed.
        slipped.SetCharAt(1, slipped.CharAt(1) == '0' ? '1' : '0');
        TDegreeRect other;
        const bool converts = converter.ConvertCode(slipped, other) == 0;
        // A changed code may still convert here, provided that its cell has a different bottom
        // edge.
        if (converts) EXPECT_NE(other.iBottom, cell.iBottom);
    }
    // Typed with the letters the codes never use: repaired to the digits.
    Tbuf<16> code;
    ASSERT_EQ(converter.CodeOfPoint(-6.2603, 53.3498, code), 0);
    Tbuf<16> typed(code);
    // Undoes part of what Repair does, so TestCode has to repair the text before it checks it.
    for (int32_t i = 0; i < typed.Length(); ++i) {
        if (typed.CharAt(i) == '0') typed.SetCharAt(i, 'O');
        else if (typed.CharAt(i) == '1') typed.SetCharAt(i, 'I');
        else if (typed.CharAt(i) == '8') typed.SetCharAt(i, 'B');
    }
    EXPECT_EQ(converter.TestCode(typed), 1) << S(typed);
    Tbuf<16> paris;
    // Paris lies outside the grid, so there is no code for it.
    EXPECT_EQ(converter.CodeOfPoint(2.35, 48.85, paris), -1);
    EXPECT_EQ(converter.TestCode(Tbuf<16>("A12")), 0);
    // Long enough, but # is not allowed at any position.
    EXPECT_EQ(converter.TestCode(Tbuf<16>("A12#456")), 0);
    // Exactly one seventh character completes six typed ones.
    Tbuf<16> six(code);
    // Drops the seventh character, the one that checks the other six.
    six.SetLength(6);
    Tbuf<64> last;
    converter.AllowedCharacters(7, last);
    int32_t completions = 0;
    for (int32_t i = 0; i < last.Length(); ++i) {
        Tbuf<16> candidate(six);
        candidate.AppendChar(last.CharAt(i));
        // TestCode returns 1 or 0, so the sum counts the candidates that are valid.
        completions += converter.TestCode(candidate);
    }
    EXPECT_EQ(completions, 1);
}

}  // namespace

}  // namespace search_files_test
