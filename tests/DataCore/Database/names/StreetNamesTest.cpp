// Street names, name languages, display names and spoken names of maps
// written by the map writer, read through the open map object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/MapLanguages.h"
#include "DataCore/Database/names/Names.h"
#include "DataCore/Database/names/Phonemes.h"
#include "DataCore/Database/names/StreetNames.h"
#include "foundation/containers/Array.h"
#include "foundation/text/CharClass.h"
#include "tests/DataCore/Database/NamedMapFixture.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace street_names_test {

namespace {

using mapwriter::TLineDesc;
using mapwriter::TNameDesc;

// The names of the test map, by number: plain names, then the groups.
enum : int32_t {
    // Numbers run from 0 without gaps, so KPlainNames is 20 and the groups are 20, 21 and 22. A
    // name added at the end of the plain ones moves the groups up; one added in the middle also
    // shifts the names behind it, which SpokenNameMap follows because it indexes by these
    // constants.
    KHighStreet, KRueDeLaGare, KHauptstrasse, KNorthAvenue, KONeil, KParisLyon, KHashName, KMoscowCyrillic,
    KMoscowLatin, KERoads, KWien, KCondamine, KGareStation, KHarbour, KMonaco, KMonacoVecchia, KLongName,
    KSpringfield, KFortySecond, KTwelveA,
    KPlainNames,
    KStreetGroup = KPlainNames,  // high street / rue de la gare / hauptstrasse
    KMoscowGroup,                // Cyrillic and its Latin transliteration
    KMonacoGroup,                // French and Italian
};

// Road numbers.
enum : int32_t { KRoadA1, KRoadEuropean, KRoad1 };

// Two kinds of index are in use. Lang gives the map language index that names and preferences
// carry; Locale gives the locale index that SetPreferredLanguage and SetVoiceLanguage take.
// IsOtherLanguage is passed one of each, so the two must not be mixed up.
int32_t Lang(const char* aCode) { return MapLanguageIndexOfCode(Tbuf<8>(aCode)); }
int32_t Locale(int32_t aLanguageId) { return LocaleIndexOfLanguageId(aLanguageId); }
// Language ids as Locale takes them; they are not indexes themselves and pass through Locale
// before they reach the map.
constexpr int32_t KEnglish = 2041, KGerman = 2042, KFrench = 2044, KItalian = 2046, KRussian = 2067, KTurkish = 2056;

using test::Utf8;

// The position in the vector is the name's number. With KMonacoGroup being 22, the vector has 23
// entries: 20 texts, then three groups that have members and no text of their own.
std::vector<TNameDesc> Names() {
    std::vector<TNameDesc> n(KMonacoGroup + 1);
    auto set = [&](int32_t aId, const std::string& aText, const char* aLanguage) {
        // Writing by number makes the order of the calls below irrelevant. Texts are given in
        // small letters, so the capitals the tests expect are made when a name is read.
        n[size_t(aId)].iText = aText;
        n[size_t(aId)].iLanguage = aLanguage;
    };
    set(KHighStreet, "high street", "ENG");
    set(KRueDeLaGare, "rue de la gare", "FRE");
    set(KHauptstrasse, "hauptstrasse", "GER");
    set(KNorthAvenue, "\x01 avenue", "ENG");
    set(KONeil, "o'neil street (east)", "ENG");
    set(KParisLyon, "paris - lyon", "FRE");
    set(KHashName, "b#ru\xE9", "FRE");
    set(KMoscowCyrillic, test::StoredNameText(U"\u043C\u043E\u0441\u043A\u0432\u0430"), "RUS");
    set(KMoscowLatin, "moskva", "RUL");
    set(KERoads, "e45/a7", "ENG");
    set(KWien, "wien at", "GER");
    set(KCondamine, "la condamine (port)", "FRE");
    set(KGareStation, "gare station", "FRE");
    set(KHarbour, "harbour", "ENG");
    set(KMonaco, "monaco", "FRE");
    set(KMonacoVecchia, "monaco vecchia", "ITA");
    set(KLongName, std::string(300, 'a'), "ENG");
    set(KSpringfield, "springfield ca", "ENG");
    set(KFortySecond, "42nd street", "ENG");
    set(KTwelveA, "12a road", "ENG");
    // Member order counts: the first member answers when no language fits, as for Turkish, and
    // ListNameGroup returns the members in this order.
    n[KStreetGroup].iMembers = {{KHighStreet, "ENG"}, {KRueDeLaGare, "FRE"}, {KHauptstrasse, "GER"}};
    n[KMoscowGroup].iMembers = {{KMoscowCyrillic, "RUS"}, {KMoscowLatin, "RUL"}};
    n[KMonacoGroup].iMembers = {{KMonaco, "FRE"}, {KMonacoVecchia, "ITA"}};
    return n;
}

// Seven nodes:
//   0 city (own name KCondamine)      1 junction of four lines
//   2 station (own name KGareStation) 3 crossing class 1
//   4 junction                        5 ferry port (own name KHarbour)
//   6 city (own name: the Monaco group)
// Lines: 0-1 street group + A1 (class 3); 1-2 and 1-4 Hauptstrasse; 1-3
// unnamed; 3-6 Hauptstrasse; 2-5 the Moscow group; 4-6 unnamed ferry;
// 5-6 Paris - Lyon with road number 1.
test::TNetworkDesc Network() {
    test::TNetworkDesc desc;
    desc.iFeatures = 0x100;
    desc.iExtraFlags = 0;
    desc.iLayout.iClassBits = 4;
    // Raw values 8 and 9 come back as classes 13 and 14, those for which NodeKindText gives
    // "station" and "(ferry)".
    const uint32_t rawClasses[7] = {4, 0, 8, 1, 0, 9, 4};  // classes 4, 0, 13, 1, 0, 14, 4
    for (int32_t n = 0; n < 7; ++n) {
        mapwriter::TNodeDesc node;
        node.iX = 741000 + 100 * n;
        node.iY = 4373000 + 50 * n;
        node.iRawClass = rawClasses[n];
        desc.iNodes.push_back(node);
    }
    // A name or road number of -1 means none. Each call below names the higher-numbered node
    // first, so a read from the lower one, as from 0 to 1, covers the other direction.
    auto line = [&](int32_t aA, int32_t aB, uint8_t aClass, int32_t aName, int32_t aNumber) {
        TLineDesc l;
        l.iClass = aClass;
        l.iLength = 100;
        l.iNameId = aName;
        l.iRoadNumberId = aNumber;
        test::AddLine(desc, aA, aB, l);
    };
    // The line to node 0 is added first but has class 3, while the two Hauptstrasse lines have
    // class 2. That is how node 1 shows that names are ordered by road class and not by the order
    // of the lines.
    line(1, 0, 3, KStreetGroup, KRoadA1);
    line(2, 1, 2, KHauptstrasse, -1);
    line(3, 1, 4, -1, -1);
    line(4, 1, 2, KHauptstrasse, -1);
    line(6, 3, 2, KHauptstrasse, -1);
    line(5, 2, 5, KMoscowGroup, -1);
    line(6, 4, 9, -1, -1);
    // 0x34 is 3 * 16 + 4: the form of way sits above the low four bits, which hold 4.
    line(6, 5, 0x34, KParisLyon, KRoad1);  // form of way 3
    // Each node gets a tail, but only four get a name. Nodes 1, 3 and 4 stay nameless, which the
    // cases for names taken from lines and for the kind fallback depend on.
    desc.iTails.resize(7);
    for (mapwriter::TNodeTail& t : desc.iTails) t.iWrite = true;
    desc.iTails[0].iName = KCondamine;
    desc.iTails[2].iName = KGareStation;
    desc.iTails[5].iName = KHarbour;
    desc.iTails[6].iName = KMonacoGroup;
    return desc;
}

// A correction store with one corrected name.
class TCorrections : public MCorrectionNames {
public:
    // Answers 1 with the text and its language for the one known number, and 0 for others, which
    // the map reports as -9000. The text is in small letters so that capitals and the cut of the
    // postcode are seen to come from the map.
    int32_t GetNameText(int32_t aNameId, Tdes& aOut, int32_t* aLanguage) override {
        // Counted before the number is checked, so that requests for unknown names count too.
        // CorrectionNames compares the counter to see whether the store was asked again.
        ++iAsked;
        if (aNameId != KFirstCorrectionName) return 0;
        aOut.Copy(Tptr("kings road sw3"));
        *aLanguage = Lang("ENG");
        return 1;
    }
    // The known name belongs to city 0 alone; other numbers give -1 and leave the output as it
    // was.
    int32_t GetNameCities(int32_t aNameId, CSimpleArray<int32_t>& aOut) override {
        if (aNameId != KFirstCorrectionName) return -1;
        aOut.Append(0);
        return 1;
    }
    int32_t iAsked = 0;
};

// The name search's place lookup: every place is node 6.
class TPlaces : public MPlaceFinder {
public:
    // Keeps the name, language and city it was asked for, so that a test can check the request as
    // well as the result. Node 6 carries the Monaco group, so one answer can lead to a French or
    // an Italian name.
    int32_t FindPlace(CData&, const Tdes& aName, int32_t aLanguage, int32_t, int32_t aCity, int32_t* aOutNode) override {
        iName = Utf8(aName);
        iLanguage = aLanguage;
        iCity = aCity;
        *aOutNode = 6;
        return 1;
    }
    std::string iName;
    int32_t iLanguage = -1, iCity = -1;
};

// Shared setup for the tests below. SetUp readies the pool, OpenMap writes a map and opens it, and
// the small helpers turn a result or an error code into one string, so that a table of cases needs
// a single comparison.
class StreetNames : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(iPool.Init(), 0); }

    // Writes and opens a map; aWide: two-byte map texts.
    void OpenMap(CData& aData, const char* aFolder, bool aWide = true, const std::string& aCountry = "MCO",
                 const int32_t* aRect = nullptr) {
        // The order matters: the map is written, the extra files are put beside it, and only then
        // is it opened, because opening also picks up the phoneme file. The language and the core
        // texts are set on the open map.
        test::TMapFolder folder(iRoot, aFolder);
        test::TNamedMapDesc desc;
        desc.iNames = Names();
        desc.iRoadNumbers = {"A1", "E45/A7", "1"};
        desc.iMapTexts = {"north"};
        desc.iCountry = aCountry;
        if (aWide) desc.iFeatures = 0x100000;
        // Four values replace the default rectangle; null leaves it as it is.
        if (aRect) std::copy(aRect, aRect + 4, desc.iMapRect);
        test::WriteNamedMap(folder, iNet, desc);
        for (const auto& [name, bytes] : iExtraFiles) folder.Put(name, bytes);
        ASSERT_EQ(aData.Open(folder.Path(), 300, 1, 1, Tbuf<8>("")), 0);
        // Tests start in English and change the language themselves where they need another.
        aData.SetPreferredLanguage(Locale(KEnglish));
        // The position is the number of the text: 1 "crossing", 2 "junction", 5 "place", 7
        // "(ferry)", 8 "station", 9 the format around a kind word, 10 and 11 the words for lines
        // without a name. Empty entries are skipped and never set.
        const char* texts[12] = {"", "crossing", "junction", "", "", "place", "", "(ferry)", "station", "%s node",
                                 "Unnamed road", "Ferry"};
        for (int32_t i = 0; i < 12; ++i) {
            if (*texts[i]) {
                ASSERT_EQ(aData.SetCoreText(i, Tptr(texts[i])), 0);
            }
        }
    }

    // Reads from iData only; tests with a second map call GetStreetName on it directly. aLanguage
    // works both ways: the wanted language goes in and that of the chosen name comes out.
    std::string Name(int32_t aId, int32_t aStyle, int32_t* aLanguage = nullptr) {
        Tbuf<512> out;
        const int32_t r = iData.GetStreetName(aId, out, aStyle, aLanguage);
        return r == 0 ? Utf8(out) : "error " + std::to_string(r);
    }
    // A line is reached through its node, so the node record is read first and then searched for
    // the line leading to aTo. The two nodes must be neighbours in Network().
    TLineRec Line(int32_t aFrom, int32_t aTo) {
        TNodeRec node;
        TLineRec line;
        EXPECT_NE(iData.ReadNode(aFrom, &node), nullptr);
        EXPECT_GE(iData.ReadLineToNode(&line, node, aTo, ELineReadPlain), 0);
        return line;
    }
    std::string LineName(int32_t aFrom, int32_t aTo, uint32_t aFlags, int32_t aChoice = 0) {
        TLineRec line = Line(aFrom, aTo);
        Tbuf<512> out;
        const int32_t r = iData.GetLineStreetName(line, out, aFlags, nullptr, aChoice);
        // A result of 0 or more must equal the length of the text. For a negative result the check
        // compares r with itself, and the code goes into the returned string.
        EXPECT_EQ(r < 0 ? r : out.Length(), r);
        return r < 0 ? "error " + std::to_string(r) : Utf8(out);
    }
    // An aNameId of -1 asks for the node's own display name. A street's number asks instead for
    // the other streets that meet there.
    std::string NodeName(int32_t aNode, uint32_t aFlags, int32_t aNameId = -1) {
        TNodeRec node;
        EXPECT_NE(iData.ReadNode(aNode, &node), nullptr);
        Tbuf<512> out;
        const int32_t r = iData.GetNodeDisplayName(node, out, aFlags, aNameId, nullptr);
        return r < 0 ? "error " + std::to_string(r) : Utf8(out);
    }

    // Members are built in this order and destroyed in reverse. iData takes the address of iPool,
    // so the pool has to stand before it; the folder likewise outlives the map opened in it.
    test::ScopedFreeMemory iFree{64 << 20};
    test::TTempFolder iRoot;
    test::TRoadNetwork iNet{Network()};
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
    // File names and contents for the map folder. They have to be filled in before OpenMap, which
    // writes them just before opening.
    std::vector<std::pair<std::string, mapwriter::TBytes>> iExtraFiles;
};

TEST_F(StreetNames, EveryStyle) {
    OpenMap(iData, "styles");
    struct TCase {
        int32_t iName;
        int32_t iStyle;
        const char* iText;
    };
    // The \x01 in "\x01 avenue" stands for the first map text, "north", and is expanded before
    // capitals are set. A number of -1 means no name and gives an empty text without an error,
    // while 5000 lies beyond the 23 names and gives -9000.
    const TCase cases[] = {
        {KHighStreet, ENameStyleStreet, "High Street"},
        {KNorthAvenue, ENameStyleStreet, "North Avenue"},        // map text 1 expanded
        {KNorthAvenue, ENameStyleWordStarts, "North Avenue"},
        {KONeil, ENameStyleStreet, "O'neil Street (East)"},
        {KONeil, ENameStyleUpper, "O'NEIL STREET"},             // trailing "(...)" and its space cut
        {KONeil, ENameStyleWordStarts, "O'neil Street (East)"},
        {KParisLyon, ENameStyleJoined, "Paris-Lyon"},
        {KParisLyon, ENameStyleStreet, "Paris - Lyon"},
        {KWien, ENameStylePlace, "Wien AT"},                     // a European country code
        {KERoads, ENameStyleStreet, "E45/A7"},
        {KMoscowCyrillic, ENameStyleStreet, "\u041C\u043E\u0441\u043A\u0432\u0430"},
        {KHashName, ENameStylePrintable, "b#ru\u00E9"},
        {KTwelveA, ENameStyleStreet, "12a Road"},                // first word off North America
        {-1, ENameStyleStreet, ""},
        {5000, ENameStyleStreet, "error -9000"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.iName) + " style " + std::to_string(c.iStyle));
        EXPECT_EQ(Name(c.iName, c.iStyle), c.iText);
    }
    // Two-byte map texts: every name comes back in the two-byte form.
    Tbuf<64> out;
    ASSERT_EQ(iData.GetStreetName(KHighStreet, out, ENameStyleStreet, nullptr), 0);
    EXPECT_TRUE(out.IsWide());
    // Style 5 ends with a character 0; style 6 folds and drops an early "#".
    ASSERT_EQ(iData.GetStreetName(KNorthAvenue, out, ENameStylePrintable, nullptr), 0);
    // "North Avenue" has 12 characters, at 0 to 11; the closing 0 is at 12 and is counted in the
    // length.
    EXPECT_EQ(out.Length(), 13);
    EXPECT_EQ(out.CharAt(12), 0u);
    ASSERT_EQ(iData.GetStreetName(KHashName, out, ENameStyleFolded, nullptr), 0);
    // The expected text has a space where the stored name has "#". It is widened before folding
    // because this map returns two-byte names, and the large letters do not matter since folding
    // evens out case.
    Tbuf<64> folded("B RU\xC9");
    folded.ToWide();
    Fold(folded);
    EXPECT_EQ(Utf8(out), Utf8(folded));
    // Names longer than the output are cut without failure.
    Tbuf<32> small;
    // The stored name is 300 letters long and the buffer takes 32, so it must come back full and
    // with result 0.
    EXPECT_EQ(iData.GetStreetName(KLongName, small, ENameStyleStreet, nullptr), 0);
    EXPECT_EQ(small.Length(), small.MaxLength());
    // The European road number first, when asked for.
    iData.SetEuropeanRoadNumbersFirst(true);
    // The setting acts on the street style only: "e45/a7" changes places there, while the place
    // style keeps the stored order.
    EXPECT_EQ(Name(KERoads, ENameStyleStreet), "A7/E45");
    EXPECT_EQ(Name(KERoads, ENameStylePlace), "E45/A7");
}

TEST_F(StreetNames, CapitalisationByRegion) {
    // This map differs from the European one in its rectangle, its country code and its one-byte
    // texts. The names are the same, so a different result for the same name and style comes from
    // the map and not from the text.
    const int32_t usa[4] = {-9000000, 4000000, -8990000, 4010000};
    CData us(nullptr, &iPool, nullptr, 0);
    OpenMap(us, "usa", false, "USA", usa);
    struct TCase {
        CData* iMap;
        int32_t iName;
        int32_t iStyle;
        const char* iText;
    };
    // "ca" becomes "CA" only in the place style and only on the American map, whereas "at" becomes
    // "AT" there too. "12a" gets its large letter only on the American map, and "42nd" keeps its
    // small ones even there.
    const TCase cases[] = {
        {&us, KSpringfield, ENameStylePlace, "Springfield CA"},
        {&us, KSpringfield, ENameStyleStreet, "Springfield Ca"},
        {&us, KFortySecond, ENameStyleStreet, "42nd Street"},
        {&us, KTwelveA, ENameStyleStreet, "12A Road"},
        {&us, KWien, ENameStylePlace, "Wien AT"},
        {&iData, KSpringfield, ENameStylePlace, "Springfield Ca"},
        {&iData, KTwelveA, ENameStyleStreet, "12a Road"},
    };
    // The cases hold the address of iData, not its contents, so it can be opened after the table
    // is built.
    OpenMap(iData, "europe");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        Tbuf<256> out;
        ASSERT_EQ(c.iMap->GetStreetName(c.iName, out, c.iStyle, nullptr), 0);
        EXPECT_EQ(Utf8(out), c.iText);
    }
}

TEST_F(StreetNames, GroupInThreeLanguagesByPreference) {
    OpenMap(iData, "groups");
    struct TCase {
        int32_t iLanguageId;
        int32_t iGroup;
        const char* iText;
    };
    // Each case goes by the preferred language alone, as Name is given no wanted language. English
    // gets "Moskva" although the group has no English member.
    const TCase cases[] = {
        {KEnglish, KStreetGroup, "High Street"},
        {KFrench, KStreetGroup, "Rue De La Gare"},
        {KGerman, KStreetGroup, "Hauptstrasse"},
        {KTurkish, KStreetGroup, "High Street"},  // no member in Turkish: the first
        {KEnglish, KMoscowGroup, "Moskva"},       // the Latin transliteration of the same country
        {KRussian, KMoscowGroup, "\u041C\u043E\u0441\u043A\u0432\u0430"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.iLanguageId) + " " + std::to_string(c.iGroup));
        iData.SetPreferredLanguage(Locale(c.iLanguageId));
        EXPECT_EQ(Name(c.iGroup, ENameStyleStreet), c.iText);
    }
    // A wanted language picks the member; its language comes back.
    iData.SetPreferredLanguage(Locale(KEnglish));
    int32_t language = Lang("GER");
    EXPECT_EQ(Name(KStreetGroup, ENameStyleStreet, &language), "Hauptstrasse");
    EXPECT_EQ(language, Lang("GER"));
    // Italian is not in the group, so the choice falls back to the preferred language, and the
    // variable is overwritten with English. A caller that repeats a request has to set the wanted
    // language again.
    language = Lang("ITA");
    EXPECT_EQ(Name(KStreetGroup, ENameStyleStreet, &language), "High Street");
    EXPECT_EQ(language, Lang("ENG"));

    // Group numbers run up to 0x3FFFFFFF; above are correction names.
    EXPECT_TRUE(iData.IsNameGroup(KStreetGroup));
    EXPECT_TRUE(iData.IsNameGroup(0x3FFFFFFF));
    EXPECT_FALSE(iData.IsNameGroup(0x40000000));
    // The group numbers begin right after the plain names, at 20 in this map; Hauptstrasse is 2.
    EXPECT_FALSE(iData.IsNameGroup(KHauptstrasse));

    // Display and voice language.
    iData.SetVoiceLanguage(Locale(KGerman));
    // The first argument picks the language: 0 for display, 1 for voice. A plain name is not
    // resolved and gives 0, which is also the number of KHighStreet; IsNameGroup tells the two
    // cases apart.
    EXPECT_EQ(iData.ResolveNameGroupPreferred(0, KStreetGroup), KHighStreet);
    EXPECT_EQ(iData.ResolveNameGroupPreferred(1, KStreetGroup), KHauptstrasse);
    EXPECT_EQ(iData.ResolveNameGroupPreferred(1, KHauptstrasse), 0);
    // -1 means no voice language of its own, so the display language, English here, decides again.
    iData.SetVoiceLanguage(-1);
    EXPECT_EQ(iData.ResolveNameGroupPreferred(1, KStreetGroup), KHighStreet);

    // The member whose text matches.
    EXPECT_EQ(iData.FindNameGroupMember(KStreetGroup, Tptr("HAUPTSTRASSE"), 0), KHauptstrasse);
    EXPECT_EQ(iData.FindNameGroupMember(KStreetGroup, Tptr("Rue de la Gare"), 0), KRueDeLaGare);
    EXPECT_EQ(iData.FindNameGroupMember(KStreetGroup, Tptr("Elm Road"), 0), KStreetGroup);
    EXPECT_EQ(iData.FindNameGroupMember(KHighStreet, Tptr("High Street"), 0), KHighStreet);

    EXPECT_EQ(iData.IsOtherLanguage(Locale(KEnglish), Lang("ENG")), 0);
    EXPECT_EQ(iData.IsOtherLanguage(Locale(KEnglish), Lang("GER")), 1);

    CSimpleArray<TNameID> list;
    // A plain name has no members to list and gives -6. The same list is then filled from the
    // group, and the count of 3 shows that nothing was left over from the failed call.
    EXPECT_EQ(iData.ListNameGroup(KHighStreet, list), -6);
    EXPECT_EQ(iData.ListNameGroup(KStreetGroup, list), 0);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[2].iName, KHauptstrasse);
    EXPECT_EQ(list[2].iLanguage, Lang("GER"));
}

TEST_F(StreetNames, ChooseNameByLanguage) {
    OpenMap(iData, "choose");
    CSimpleArray<TNameID> street, moscow;
    ASSERT_EQ(iData.ListNameGroup(KStreetGroup, street), 0);
    ASSERT_EQ(iData.ListNameGroup(KMoscowGroup, moscow), 0);
    struct TCase {
        const CSimpleArray<TNameID>* iList;
        const char* iDisplay;
        const char* iSecond;
        int32_t iIndex;
        int32_t iKind;
    };
    // The index alone does not say how a name was found, so the kind comes with it: 1 display
    // language, 2 second language, 3 transliteration, 0 nothing. With nothing found the index
    // equals the count, 3 or 2 here, and is no valid position in the list.
    const TCase cases[] = {
        {&street, "FRE", nullptr, 1, 1},  // the display language
        {&street, "ITA", "GER", 2, 2},    // the second language
        {&moscow, "ENG", "FRE", 1, 3},    // a transliteration into the display script
        {&street, "RUS", nullptr, 3, 0},  // none: the count
        {&moscow, "GRE", nullptr, 2, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iDisplay);
        TNamePreference preference;
        preference.iDisplay = Lang(c.iDisplay);
        preference.iSecond = c.iSecond ? Lang(c.iSecond) : -1;
        // Starts at a value that no case expects, so a call that left the kind unset would fail
        // the check.
        int32_t kind = -1;
        EXPECT_EQ(iData.ChooseNameByLanguage(*c.iList, preference, &kind), c.iIndex);
        EXPECT_EQ(kind, c.iKind);
    }
    // The preference of a display language: its own, then the next in its order.
    TNamePreference preference;
    iData.SetPreferredLanguage(Locale(KFrench));
    iData.GetNamePreference(0, preference);
    EXPECT_EQ(preference.iDisplay, Lang("FRE"));
    EXPECT_EQ(preference.iSecond, Lang("ENG"));
    iData.SetPreferredLanguage(Locale(KTurkish));
    // The same object still holds English as second language from the French call, so -1 shows
    // that the field is rewritten when there is no second language.
    iData.GetNamePreference(0, preference);
    EXPECT_EQ(preference.iSecond, -1);
}

TEST_F(StreetNames, CorrectionNames) {
    OpenMap(iData, "corrections");
    EXPECT_EQ(Name(KFirstCorrectionName, ENameStyleStreet), "error -9000");  // no correction store
    TCorrections store;
    iData.SetCorrectionNames(&store);
    EXPECT_EQ(Name(KFirstCorrectionName, ENameStyleStreet), "Kings Road SW3");
    // The counter is read after the first successful request. The next one asks for the same name
    // in another style and must leave the counter alone; a different number goes to the store
    // again and fails.
    const int32_t asked = store.iAsked;
    EXPECT_EQ(Name(KFirstCorrectionName, ENameStylePlace), "Kings Road SW3");
    EXPECT_EQ(store.iAsked, asked);  // the last name is kept
    EXPECT_EQ(Name(KFirstCorrectionName + 1, ENameStyleStreet), "error -9000");
    // The store is local to this test while iData belongs to the fixture, so it is taken out
    // before it is destroyed. The second map below is declared after the store and is destroyed
    // before it.
    iData.SetCorrectionNames(nullptr);

    // In Great Britain a corrected street name loses its postcode district.
    CData gb(nullptr, &iPool, nullptr, 0);
    OpenMap(gb, "gb", true, "GBR");
    gb.SetCorrectionNames(&store);
    Tbuf<64> out;
    // Only the street style cuts "SW3"; the place style keeps it. The first map, which is not
    // British, keeps it in both styles.
    ASSERT_EQ(gb.GetStreetName(KFirstCorrectionName, out, ENameStyleStreet, nullptr), 0);
    EXPECT_EQ(Utf8(out), "Kings Road");
    ASSERT_EQ(gb.GetStreetName(KFirstCorrectionName, out, ENameStylePlace, nullptr), 0);
    EXPECT_EQ(Utf8(out), "Kings Road SW3");
}

TEST_F(StreetNames, RoadNumbers) {
    OpenMap(iData, "numbers");
    struct TCase {
        const char* iText;
        int32_t iNumber;
        bool iNumberFirst;
        bool iEuropeFirst;
        const char* iOut;
    };
    // The number is joined with one space, in front or behind, and without a space if the text is
    // empty. It is left out when the text already holds it as a whole number: "Route 1" holds 1,
    // but in "Route 12" the 1 is only part of 12.
    const TCase cases[] = {
        {"Route 12", KRoad1, false, false, "Route 12 1"},  // 1 is not contained in 12
        {"Route 1", KRoad1, false, false, "Route 1"},
        {"", KRoadA1, false, false, "A1"},
        {"High Street", KRoadA1, true, false, "A1 High Street"},
        {"Lyon Road", KRoadEuropean, false, false, "Lyon Road E45/A7"},
        {"Lyon Road", KRoadEuropean, false, true, "Lyon Road A7/E45"},
        {"Lyon Road", KRoadEuropean, true, true, "A7/E45 Lyon Road"},
        {"Lyon Road", -1, true, true, "Lyon Road"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iOut);
        // Both settings are written for each case, so that none is inherited from the case before.
        iData.SetRoadNumberFirst(c.iNumberFirst);
        iData.SetEuropeanRoadNumbersFirst(c.iEuropeFirst);
        Tbuf<64> text(c.iText);
        EXPECT_EQ(iData.AppendRoadNumber(c.iNumber, text), 0);
        EXPECT_EQ(Utf8(text), c.iOut);
    }
    Tbuf<64> text;
    // The map has three road numbers; 1 << 20 is 1048576 and lies far beyond them.
    EXPECT_EQ(iData.AppendRoadNumber(1 << 20, text), -9000);
}

TEST_F(StreetNames, LineStreetNames) {
    OpenMap(iData, "lines");
    struct TCase {
        int32_t iLanguageId;
        int32_t iFrom, iTo;
        uint32_t iFlags;
        int32_t iChoice;
        const char* iText;
    };
    // The style shares one word with the flags, so ENameStyleUpper can stand alone or be combined
    // with them. If neither a name nor a number is left, core text 10 stands in, or text 11 for a
    // ferry line; in the printable style the result stays empty instead.
    const TCase cases[] = {
        {KEnglish, 1, 0, 0, 0, "High Street A1"},
        {KEnglish, 0, 1, 0, 0, "High Street A1"},  // read at the lower end: completed first
        {KFrench, 1, 0, 0, 0, "Rue De La Gare A1"},
        {KEnglish, 1, 0, ENameStyleUpper, 0, "HIGH STREET A1"},
        {KEnglish, 1, 0, KLineNameNoRoadNumber, 0, "High Street"},
        {KEnglish, 1, 0, KLineNameNoStreetName, 0, "A1"},
        {KEnglish, 1, 0, KLineNameNoStreetName | KLineNameNoRoadNumber, 0, "Unnamed road"},
        {KEnglish, 1, 0, KLineNameNoStreetName | KLineNameNoRoadNumber | ENameStylePrintable, 0, ""},
        {KEnglish, 3, 1, 0, 0, "Unnamed road"},
        {KEnglish, 6, 4, 0, 0, "Ferry"},                // road class 9
        {KEnglish, 6, 5, 0, 0, "Paris - Lyon 1"},
        // A group in another script: resolved, or with the language choice
        // the first member unless it is written like the display language.
        {KEnglish, 5, 2, 0, 0, "Moskva"},
        {KEnglish, 5, 2, 0, 1, "\u041C\u043E\u0441\u043A\u0432\u0430"},
        {KGerman, 1, 0, 0, 1, "Hauptstrasse A1"},
        {KRussian, 1, 0, 0, 1, "High Street A1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.iFrom) + "-" + std::to_string(c.iTo) + " " + c.iText);
        iData.SetPreferredLanguage(Locale(c.iLanguageId));
        EXPECT_EQ(LineName(c.iFrom, c.iTo, c.iFlags, c.iChoice), c.iText);
    }
    // A record that was never read from the map gives 0, and the old "x" in the output is cleared,
    // not kept.
    TLineRec empty;
    Tbuf<64> out("x");
    EXPECT_EQ(iData.GetLineStreetName(empty, out, 0, nullptr, 0), 0);
    EXPECT_EQ(out.Length(), 0);
}

TEST_F(StreetNames, NodeDisplayNames) {
    OpenMap(iData, "nodes");
    struct TCase {
        int32_t iNode;
        uint32_t iFlags;
        int32_t iNameId;
        const char* iText;
    };
    // Node 1 meets Hauptstrasse twice, the street group once and one unnamed line, so its name
    // from lines has two parts. For its kind, class 0 gives "crossing", the format "%s node" makes
    // "crossing node", and capitals and brackets are added. At node 4 both flags are set, and a
    // name found on a line wins over the kind.
    const TCase cases[] = {
        {0, 0, -1, "La Condamine (Port)"},                     // a city: style 2
        {0, KNodeNamePlain, -1, "LA CONDAMINE"},              // style 1
        {2, 0, -1, "Gare Station"},
        {2, KNodeNameAddKind, -1, "Gare Station"},           // the kind word is already there
        {5, KNodeNameAddKind, -1, "Harbour (ferry)"},
        {5, 0, -1, "Harbour"},
        {1, 0, -1, ""},
        {1, KNodeNameFromLines, -1, "Hauptstrasse - High Street A1"},  // main roads first, each once
        {1, KNodeNameKindFallback, -1, "(Crossing node)"},
        {3, KNodeNameKindFallback, -1, "(Junction node)"},
        {4, KNodeNameFromLines | KNodeNameKindFallback, -1, "Hauptstrasse"},  // the ferry has no name
        {1, 0, KHauptstrasse, "High Street A1"},           // the other streets at the node
        {1, 0, KStreetGroup, "Hauptstrasse"},
        {3, 0, KHauptstrasse, "Hauptstrasse"},              // nothing else: the street itself
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.iNode) + " " + c.iText);
        EXPECT_EQ(NodeName(c.iNode, c.iFlags, c.iNameId), c.iText);
    }
    // The texts of the resource: 0 to 11.
    EXPECT_EQ(iData.SetCoreText(12, Tptr("x")), -6);
    EXPECT_EQ(iData.SetCoreText(-1, Tptr("x")), -6);
    {
        // The failure is confined to this block, so that the NodeName call after it can allocate
        // again. The old text survives only if the new memory is obtained before the old text is
        // given up.
        test::ScopedAllocFailure failure(1);
        EXPECT_EQ(iData.SetCoreText(9, Tptr("%s!")), -4);
    }
    EXPECT_EQ(NodeName(3, KNodeNameKindFallback), "(Junction node)");  // the old text stays
    // Only "%s" of the format text is replaced.
    ASSERT_EQ(iData.SetCoreText(9, Tptr("%d %s %x")), 0);
    // "%d" and "%x" stay as plain characters, so the text must not be handed to a printf-like
    // function, which would look for arguments that are not there. "junction" no longer stands
    // first and keeps its small letter.
    EXPECT_EQ(NodeName(3, KNodeNameKindFallback), "(%d junction %x)");

    // The kind words of the node classes.
    const struct {
        int32_t iClass;
        const char* iText;
    } kinds[] = {{1, "junction"}, {13, "station"}, {14, "(ferry)"}, {15, "(ferry)"}, {6, "place"}, {0, "crossing"}, {3, "undefined"}};
    // Classes 14 and 15 share one word. Class 3 has none and gives "undefined", which is not among
    // the core texts that OpenMap sets.
    for (const auto& k : kinds) {
        Tbuf<64> out;
        iData.NodeKindText(out, k.iClass);
        EXPECT_STREQ(out.PtrZ(), k.iText);
    }

    // The street names at a node: each once, in order.
    Tbuf<256> out;
    // Unlike the display name from lines, this list leaves out the road number: "High Street" and
    // not "High Street A1".
    ASSERT_EQ(iData.GetNodeStreetNames(1, out), 0);
    EXPECT_EQ(Utf8(out), "Hauptstrasse - High Street");
    iData.SetPreferredLanguage(Locale(KGerman));
    // In German the street group also reads "Hauptstrasse". Only one remains, so duplicates are
    // judged by the resolved name and not by the name number, which differs.
    ASSERT_EQ(iData.GetNodeStreetNames(1, out), 0);
    EXPECT_EQ(Utf8(out), "Hauptstrasse");
    EXPECT_EQ(iData.GetNodeStreetNames(99, out), -9000);
}

TEST_F(StreetNames, CityNameInLanguage) {
    OpenMap(iData, "cities");
    // The words follow the city record of the city table: name, x, y, a fourth value, section,
    // parent and flag. The name is the plain French KMonaco, so the Italian form can only come
    // from the node.
    const int32_t city[ECityWords] = {KMonaco, 742000, 4374000, 400, 0, -1, 1};
    Tbuf<64> out;
    // Without the name search the city keeps its own name.
    ASSERT_EQ(iData.GetCityNameInLanguage(city, 3, out), 0);
    EXPECT_EQ(Utf8(out), "Monaco");
    // With it, the city node's name group answers in the display language.
    TPlaces places;
    iData.SetPlaceFinder(&places);
    iData.SetPreferredLanguage(Locale(KItalian));
    // The finder is asked with the city's own name and that name's language, French, although
    // Italian is wanted. It answers node 6, whose group then supplies the Italian member. The 3 is
    // the city number and is passed on unchanged.
    ASSERT_EQ(iData.GetCityNameInLanguage(city, 3, out), 0);
    EXPECT_EQ(Utf8(out), "Monaco Vecchia");
    EXPECT_EQ(places.iName, "Monaco");
    EXPECT_EQ(places.iLanguage, Lang("FRE"));
    EXPECT_EQ(places.iCity, 3);
    iData.SetPreferredLanguage(Locale(KFrench));
    ASSERT_EQ(iData.GetCityNameInLanguage(city, 3, out), 0);
    EXPECT_EQ(Utf8(out), "Monaco");
}

// Spoken names: "cphoneme.dat" and "cphonmlh.dat" with different texts.
std::vector<mapwriter::TPhonemeDesc> Spoken(const std::string& aTag) {
    // Entries 0 to 2 are texts and entry 3 is a group of two of them. The tag in front of each
    // text shows which of two phoneme files an answer came from.
    std::vector<mapwriter::TPhonemeDesc> r(4);
    r[0].iText = aTag + "hai strit";
    // \x01 stands for the first of the short texts given to AssemblePhonemeFile, "@", so this
    // reads "ry d@ la gar".
    r[1].iText = aTag + "ry d\x01 la gar";
    r[1].iLanguage = "FRE";
    r[2].iText = aTag + "pari ljon";
    r[2].iLanguage = "FRE";
    // French stands before English here, so an English answer shows that members are ranked by
    // language and not taken in order.
    r[3].iMembers = {{1, "FRE"}, {0, "ENG"}};
    return r;
}

std::vector<int32_t> SpokenNameMap() {
    // Indexed by name number, with the phoneme number as value and -1 for none. It covers the
    // plain names only; a name group is resolved to a member first, as when the street group leads
    // to entry 0.
    std::vector<int32_t> map(KPlainNames, -1);
    map[KHighStreet] = 0;
    map[KRueDeLaGare] = 1;
    map[KParisLyon] = 2;
    map[KNorthAvenue] = 3;  // a group of phonemes
    return map;
}

TEST_F(StreetNames, SpokenNames) {
    iExtraFiles = {{"cphoneme.dat", mapwriter::AssemblePhonemeFile(Spoken(""), 3, SpokenNameMap(), {"@"})}};
    OpenMap(iData, "spoken", false);
    // OpenMap found and opened the file by itself; no separate call is needed.
    ASSERT_TRUE(iData.PhonemesOpen());
    struct TCase {
        int32_t iDisplay, iVoice;
        bool iAnyLanguage;
        int32_t iFrom, iTo;
        const char* iText;
    };
    // A voice of -1 follows the display language. The Paris - Lyon phonemes are French, so an
    // English voice gets nothing unless any language is allowed. Having nothing to say counts as
    // length 0 and not as an error.
    const TCase cases[] = {
        {KEnglish, -1, false, 1, 0, "hai strit"},      // the street group for the voice language
        {KEnglish, KFrench, false, 1, 0, "ry d@ la gar"},
        {KEnglish, -1, false, 6, 5, ""},               // French phonemes, English voice
        {KEnglish, -1, true, 6, 5, "pari ljon"},
        {KFrench, -1, false, 6, 5, "pari ljon"},
        {KEnglish, -1, false, 2, 1, ""},               // no phonemes for the name
        {KEnglish, -1, false, 3, 1, ""},               // no name
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iText);
        iData.SetPreferredLanguage(Locale(c.iDisplay));
        iData.SetVoiceLanguage(c.iVoice >= 0 ? Locale(c.iVoice) : -1);
        iData.SetPhonemesInAnyLanguage(c.iAnyLanguage);
        TLineRec line = Line(c.iFrom, c.iTo);
        Tbuf<128> out;
        EXPECT_EQ(iData.GetLinePhonemes(out, line), int32_t(std::string(c.iText).size()));
        EXPECT_EQ(Utf8(out), c.iText);
    }
    // The last case leaves its own settings behind; the checks below rely on an English display
    // language and no separate voice.
    iData.SetPreferredLanguage(Locale(KEnglish));
    iData.SetVoiceLanguage(-1);
    iData.SetPhonemesInAnyLanguage(false);
    // Phoneme groups: the member ranked best for the voice language.
    Tbuf<128> out;
    EXPECT_EQ(iData.GetNamePhonemes(KNorthAvenue, out), 0);
    EXPECT_EQ(Utf8(out), "hai strit");
    iData.SetVoiceLanguage(Locale(KItalian));  // French ranks before English for Italian
    EXPECT_EQ(iData.GetNamePhonemes(KNorthAvenue, out), 0);
    EXPECT_EQ(Utf8(out), "ry d@ la gar");
    iData.SetVoiceLanguage(-1);
    int32_t id = 0;
    // The group is resolved for the voice language first: English picks High Street, whose phoneme
    // number is 0. Names without phonemes, and correction names, give -1.
    EXPECT_EQ(iData.GetNamePhonemeId(KStreetGroup, &id), 0);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(iData.GetNamePhonemeId(KHauptstrasse, &id), -1);
    EXPECT_EQ(iData.GetNamePhonemeId(KFirstCorrectionName, &id), -1);
    EXPECT_EQ(iData.GetNamePhonemes(KHauptstrasse, out), -1);
    // With KPhonemeIdGiven the 2 is a phoneme number. As a name number it would mean Hauptstrasse,
    // which has no phonemes.
    EXPECT_EQ(iData.GetNamePhonemes(2, out, KPhonemeIdGiven), 0);
    EXPECT_EQ(Utf8(out), "pari ljon");
    // The text is French and the voice English, so the language check empties the output, yet the
    // call still returns 0. Callers have to look at the length.
    EXPECT_EQ(iData.GetNamePhonemes(2, out, KPhonemeIdGiven | KPhonemeSameLanguage), 0);
    EXPECT_EQ(out.Length(), 0);
}

TEST_F(StreetNames, PhonemeFileForLanguage) {
    iExtraFiles = {{"cphoneme.dat", mapwriter::AssemblePhonemeFile(Spoken("1:"), 3, SpokenNameMap(), {"@"})},
                   {"cphonmlh.dat", mapwriter::AssemblePhonemeFile(Spoken("0:"), 3, SpokenNameMap(), {"@"})}};
    // Names the same folder that OpenMap writes to, so that a file can be removed later while the
    // map is open.
    test::TMapFolder folder(iRoot, "choice");
    OpenMap(iData, "choice", false);
    // The result code is ignored on purpose of the comparison: a failed call leaves the local
    // buffer empty, and an empty string matches none of the tagged texts.
    auto spoken = [&] {
        Tbuf<128> out;
        iData.GetNamePhonemes(KHighStreet, out);
        return Utf8(out);
    };
    // A freshly opened map starts with "cphoneme.dat", which is choice 1; choice 0 is
    // "cphonmlh.dat".
    EXPECT_EQ(spoken(), "1:hai strit");
    EXPECT_EQ(iData.OpenPhonemesForLanguage(0), 1);
    EXPECT_EQ(spoken(), "0:hai strit");
    EXPECT_EQ(iData.OpenPhonemesForLanguage(1), 1);
    EXPECT_EQ(spoken(), "1:hai strit");
    // The same choice again opens nothing: it works with the file gone.
    folder.Remove("cphoneme.dat");
    EXPECT_EQ(iData.OpenPhonemesForLanguage(1), 1);
    EXPECT_EQ(spoken(), "1:hai strit");
    // Changing to choice 0 gives up the open file of choice 1, so the next call has to open it
    // anew. When that fails no phonemes are open at all; choice 0 is not kept as a substitute.
    EXPECT_EQ(iData.OpenPhonemesForLanguage(0), 1);
    EXPECT_EQ(iData.OpenPhonemesForLanguage(1), 0);  // now it must be opened, and is missing
    EXPECT_FALSE(iData.PhonemesOpen());
    TLineRec line = Line(1, 0);
    Tbuf<64> out;
    EXPECT_EQ(iData.GetLinePhonemes(out, line), 0);
    // The file for choice 0 is still in the folder, so the 0 below comes from the closed map.
    iData.CloseMap();
    EXPECT_EQ(iData.OpenPhonemesForLanguage(0), 0);
}

} // namespace

}  // namespace street_names_test
