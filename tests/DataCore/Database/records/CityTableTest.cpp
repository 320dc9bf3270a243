/*
 * Checks that cities and country sections produced by the map writer read back unchanged through
 * CCityTable, and that damaged input is refused with fixed error codes. TTablesFile puts the
 * writer's output into one byte image with filler around it and keeps the offsets that the loads
 * need. In each test the cities are loaded first and the sections second, because the sections are
 * checked against the number of cities. The tests for corrupt input overwrite single words of a
 * good image, and the last test repeats the loading while allocations fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DataCore/Database/records/CityTable.h"
#include "foundation/active/Errors.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/support/Harness.h"
#include "tools/mapwriter/CityTableWriter.h"

namespace {

using mapwriter::TCityEntry;
using mapwriter::TCountryEntry;

// Cities are numbered through all countries: 0 and 1 in GBR, 2 in NY, 3 and 4 in FRA. A parent is
// such a running number, so city 4 names 3 and not 0. The last value of a city is the flag that
// FindMarkedCity looks for, and -1 stands for no parent, language or name.
std::vector<TCountryEntry> Countries() {
    TCountryEntry gbr{"GBR", 15, 100, {}};
    gbr.iCities.push_back(TCityEntry{7, -12000, 5150000, 400, -1, 1});       // city 0
    gbr.iCities.push_back(TCityEntry{8, -13000, 5149000, 16, 0, 0});         // city 1, a district of 0
    TCountryEntry ny{"NY", -1, -1, {}};
    ny.iCities.push_back(TCityEntry{9, -7400000, 4070000, 900, -1, 1});     // city 2
    TCountryEntry fra{"FRA", 18, 101, {}};
    fra.iCities.push_back(TCityEntry{10, 235000, 4885000, 2500, -1, 1});    // city 3
    fra.iCities.push_back(TCityEntry{11, 240000, 4880000, 100, 3, 1});      // city 4
    return {gbr, ny, fra};
}

// A "tables.dat" with some bytes in front, the sections at P, then the word
// L3 and the city table, then some bytes behind.
struct TTablesFile {
    // Offsets are taken while the image grows, so the order of the inserts matters. The city blob
    // begins with its own 4-byte length word; iCitiesAt points behind that word and iCitiesLength
    // leaves it out.
    explicit TTablesFile(const std::vector<TCountryEntry>& aCountries) : iBlobs(mapwriter::WriteCityTable(aCountries)) {
        // Filler in front makes the offsets differ from 0, so a reader that ignores them meets
        // 0xCC bytes instead of the table.
        std::vector<uint8_t> bytes(20, 0xCC);
        iSectionsAt = int32_t(bytes.size());
        bytes.insert(bytes.end(), iBlobs.iSections.begin(), iBlobs.iSections.end());
        iCitiesAt = int32_t(bytes.size()) + 4;
        iCitiesLength = int32_t(iBlobs.iCities.size()) - 4;
        bytes.insert(bytes.end(), iBlobs.iCities.begin(), iBlobs.iCities.end());
        bytes.resize(bytes.size() + 16, 0xDD);
        iBytes = bytes;
        iLayout = TCountrySectionLayout{iBlobs.iBitsA, iBlobs.iBitsB, iBlobs.iBitsC, iBlobs.iBitsD};
        std::vector<uint8_t> table = iBlobs.iCountryCodeTable;
        table.resize(table.size() + 4);
        TBitReader scratch;
        iCodeTable = CompileAndFreeHuffmanTree(LoadHuffmanTableFromMemory(table.data(), int32_t(table.size()), nullptr, scratch));
    }
    // The code table belongs to this object. LoadSections is only lent the pointer, so the object
    // has to stay alive during the call.
    ~TTablesFile() { FreeHuffmanTable(iCodeTable); }
    mapwriter::TCityTableBlobs iBlobs;
    std::vector<uint8_t> iBytes;
    int32_t iSectionsAt, iCitiesAt, iCitiesLength;
    TCountrySectionLayout iLayout;
    THuffmanTable* iCodeTable = nullptr;
};

TEST(CityTable, WrittenCitiesAndSectionsReadBack) {
    TTablesFile tables(Countries());
    test::TDataFile file(tables.iBytes);
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    CCityTable cities(&pool);
    // Any position other than the start would do; it is there to show that Load puts the position
    // back.
    ASSERT_EQ(file.File().Seek(5), 0);
    ASSERT_EQ(cities.Load(file.File(), tables.iCitiesAt, tables.iCitiesLength), 0);
    EXPECT_EQ(file.File().Tell(), 5);  // the reader's position is left alone
    ASSERT_EQ(cities.LoadSections(tables.iLayout, file.File(), tables.iCodeTable, tables.iSectionsAt), 0);
    EXPECT_EQ(cities.CityCount(), 5);
    ASSERT_EQ(cities.SectionCount(), 3);

    // Columns are name, x, y, a fourth value, section, parent and flag. The section is not part of
    // the writer's entry: cities 3 and 4 get 2 because they stand in the third country.
    const int32_t expected[5][7] = {
        {7, -12000, 5150000, 400, 0, -1, 1},
        {8, -13000, 5149000, 16, 0, 0, 0},
        {9, -7400000, 4070000, 900, 1, -1, 1},
        {10, 235000, 4885000, 2500, 2, -1, 1},
        {11, 240000, 4880000, 100, 2, 3, 1},
    };
    for (int32_t city = 0; city < 5; ++city) {
        int32_t record[ECityWords] = {};
        ASSERT_EQ(cities.ReadCity(city, record), 0);
        for (int32_t w = 0; w < ECityWords; ++w) EXPECT_EQ(record[w], expected[city][w]) << city << " " << w;
    }
    int32_t record[ECityWords];
    // A number out of range gives -1, on both sides. This differs from the -18 of a table that is
    // not loaded, checked after Release.
    EXPECT_EQ(cities.ReadCity(-1, record), -1);
    EXPECT_EQ(cities.ReadCity(5, record), -1);

    const TCountrySection* gbr = cities.Section(0);
    EXPECT_STREQ(gbr->iCode, "GBR");
    EXPECT_EQ(gbr->iFirstCity, 0);
    EXPECT_EQ(gbr->iCityCount, 2);
    EXPECT_EQ(gbr->iLanguage, 15);
    EXPECT_EQ(gbr->iName, 100);
    EXPECT_STREQ(cities.Section(1)->iCode, "NY");
    EXPECT_EQ(cities.Section(1)->iLanguage, -1);
    EXPECT_EQ(cities.Section(1)->iName, -1);

    const int32_t sectionOf[] = {0, 0, 1, 2, 2};
    for (int32_t city = 0; city < 5; ++city) EXPECT_EQ(cities.FindSectionOfId(city), sectionOf[city]);
    // An unknown city falls back to section 0 and is not reported, whereas an unknown code gives
    // null. Codes match regardless of case.
    EXPECT_EQ(cities.FindSectionOfId(99), 0);
    EXPECT_EQ(cities.FindSectionByCode(Tbuf<8>("gbr")), cities.Section(0));
    EXPECT_EQ(cities.FindSectionByCode(Tbuf<8>("ny")), cities.Section(1));
    EXPECT_EQ(cities.FindSectionByCode(Tbuf<8>("USA")), nullptr);
    EXPECT_EQ(cities.CurrentSection(), cities.Section(0));
    cities.SetCurrentSection(2);
    EXPECT_STREQ(cities.CurrentSection()->iCode, "FRA");
    // There are three sections, so 3 is one too many; the call is ignored and section 2 stays
    // current.
    cities.SetCurrentSection(3);
    EXPECT_EQ(cities.CurrentSectionIndex(), 2);

    // Both searches climb the parents. The marked search stops at the first city with the flag,
    // the starting one included; the root search goes on until there is no parent. City 4 is
    // marked itself but has parent 3, so the results are 4 and 3.
    EXPECT_EQ(cities.FindMarkedCity(1), 0);
    EXPECT_EQ(cities.FindRootCity(1), 0);
    EXPECT_EQ(cities.FindMarkedCity(4), 4);
    EXPECT_EQ(cities.FindRootCity(4), 3);
    EXPECT_GE(cities.WantedUnits(), 2);
    EXPECT_EQ(cities.Cache().ConfiguredCount(), 64);

    cities.Release();
    EXPECT_EQ(cities.ReadCity(0, record), -18);
    EXPECT_EQ(cities.SectionCount(), 0);
    EXPECT_EQ(cities.CurrentSection(), nullptr);
}

TEST(CityTable, OneSectionOrNone) {
    std::vector<TCountryEntry> one = Countries();
    one.resize(1);
    TTablesFile tables(one);
    test::TDataFile file(tables.iBytes);
    CCityTable cities(nullptr);
    ASSERT_EQ(cities.Load(file.File(), tables.iCitiesAt, tables.iCitiesLength), 0);
    ASSERT_EQ(cities.LoadSections(tables.iLayout, file.File(), tables.iCodeTable, tables.iSectionsAt), 0);
    EXPECT_EQ(cities.FindSectionOfId(1), 0);

    TTablesFile empty({});
    // The same table object is loaded a second time, so the new, empty data has to replace the old
    // cities and sections completely.
    test::TDataFile emptyFile(empty.iBytes);
    EXPECT_EQ(empty.iCitiesLength, 0);
    ASSERT_EQ(cities.Load(emptyFile.File(), empty.iCitiesAt, 0), 0);
    // With no sections there are no codes to decode, so a null code table is accepted here.
    // CorruptSectionsAreRejected shows that it is refused as soon as sections exist.
    ASSERT_EQ(cities.LoadSections(empty.iLayout, emptyFile.File(), nullptr, empty.iSectionsAt), 0);
    int32_t record[ECityWords];
    EXPECT_EQ(cities.CityCount(), 0);
    EXPECT_EQ(cities.ReadCity(0, record), -1);
    EXPECT_EQ(cities.CurrentSection(), nullptr);
}

// Overwrites four bytes in place, lowest byte first: 0x10000000 becomes 00 00 00 10. The vector is
// not enlarged, so the bytes must already exist.
void PutLe32(std::vector<uint8_t>& aBytes, size_t aAt, uint32_t aValue) {
    for (int i = 0; i < 4; ++i) aBytes[aAt + size_t(i)] = uint8_t(aValue >> (8 * i));
}

// The city list: the typed cities, the largest first and in table order
// within a type; cities without a type stay out. Tables of 32-byte records
// (older maps) carry no types and no list, and read as before.
TEST(CityTable, CityListInTypeOrder) {
    std::vector<TCountryEntry> countries = Countries();
    const int32_t types[5] = {9, 0, 5, 9, 7};  // city 1 is outside the list
    // The inner index runs on across the countries, so types[i] belongs to the city with running
    // number i.
    for (int32_t c = 0, i = 0; c < int32_t(countries.size()); ++c)
        for (TCityEntry& city : countries[size_t(c)].iCities) city.iType = types[i++];
    TTablesFile tables(countries);
    test::TDataFile file(tables.iBytes);
    CCityTable cities(nullptr);
    ASSERT_EQ(cities.Load(file.File(), tables.iCitiesAt, tables.iCitiesLength), 0);
    EXPECT_TRUE(cities.HasCityTypes());
    for (int32_t c = 0; c < 5; ++c) EXPECT_EQ(cities.ReadCityType(c), types[c]) << c;
    ASSERT_EQ(cities.CityListCount(), 4);
    // Types 5, 7, 9, 9 belong to cities 2, 4, 0, 3. A smaller type number comes first, and 0
    // stands before 3 because it comes first in the table.
    const int32_t order[4] = {2, 4, 0, 3};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(cities.CityListCity(i), order[i]) << i;
    EXPECT_EQ(cities.CityListCity(4), -1);
    EXPECT_EQ(cities.CityListHighestType(), 9);

    // The same table with its records cut to 32 bytes.
    std::vector<uint8_t> older(tables.iBytes.begin(), tables.iBytes.begin() + tables.iCitiesAt - 4);
    const size_t header = size_t(tables.iCitiesAt) + 8;
    std::vector<uint8_t> records;
    // Records are 36 bytes long here; only the first 32 are copied, which drops the last word.
    // Five records give 160 bytes and, with the 8 bytes for count and record size, a length of
    // 168.
    for (size_t at = header; at + 36 <= header + 5 * 36; at += 36)
        records.insert(records.end(), tables.iBytes.begin() + long(at), tables.iBytes.begin() + long(at) + 32);
    const size_t length = 8 + records.size();
    older.resize(older.size() + 4 + 8);
    PutLe32(older, older.size() - 12, uint32_t(length));
    PutLe32(older, older.size() - 8, 5);
    PutLe32(older, older.size() - 4, 32);
    older.insert(older.end(), records.begin(), records.end());
    test::TDataFile olderFile(older);
    CCityTable old(nullptr);
    ASSERT_EQ(old.Load(olderFile.File(), tables.iCitiesAt, int32_t(length)), 0);
    EXPECT_FALSE(old.HasCityTypes());
    EXPECT_EQ(old.ReadCityType(0), -1);
    EXPECT_EQ(old.CityListCount(), 0);
    EXPECT_EQ(old.CityListHighestType(), 0);
    int32_t record[ECityWords];
    ASSERT_EQ(old.ReadCity(4, record), 0);
    EXPECT_EQ(record[ECityName], 11);
    EXPECT_EQ(record[ECityParent], 3);
}

TEST(CityTable, CorruptTablesAreRejected) {
    const TTablesFile tables(Countries());
    // The table begins with the number of cities, followed by the record size in the next word.
    const size_t count = size_t(tables.iCitiesAt), size = count + 4;
    const struct {
        const char* iWhat;
        size_t iAt;
        uint32_t iValue;
        int32_t iLengthChange;
    } cases[] = {
        {"record size below 28", size, 20, 0},
        {"record size not a multiple of 4", size, 30, 0},
        {"record size above 256", size, 260, 0},
        {"more cities than the length holds", count, 6, 0},
        {"a count that wraps", count, 0x10000000, 0},
        {"a length shorter than the header", 0, 0, -(int32_t(tables.iCitiesLength) - 7)},
        {"a length past the file", 0, 0, 1000},
    };
    // An offset of 0 means that nothing is overwritten and only the length is changed. The
    // shortened length comes to 7, one byte less than the header, and the lengthened one runs past
    // the 16 filler bytes. After a refused load the table counts as not loaded.
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = tables.iBytes;
        if (c.iAt) PutLe32(bytes, c.iAt, c.iValue);
        test::TDataFile file(bytes);
        CCityTable cities(nullptr);
        EXPECT_EQ(cities.Load(file.File(), tables.iCitiesAt, tables.iCitiesLength + c.iLengthChange), -20) << c.iWhat;
        int32_t record[ECityWords];
        EXPECT_EQ(cities.ReadCity(0, record), -18) << c.iWhat;
    }
}

TEST(CityTable, CorruptSectionsAreRejected) {
    const TTablesFile tables(Countries());
    // The section stream begins with its length, followed by the number of sections at + 4.
    const size_t at = size_t(tables.iSectionsAt);
    const struct {
        const char* iWhat;
        size_t iAt;
        uint32_t iValue;
        // The good sections cover exactly five cities. With 6 loaded one city has no section, and
        // with 4 the last section reaches past the end.
        int32_t iCities;  // cities loaded before the sections
        bool iTable;
        TCountrySectionLayout iLayout;
    } cases[] = {
        {"more sections than the stream holds", at + 4, 4, 5, true, tables.iLayout},
        {"more than 4096 sections", at + 4, 4097, 5, true, tables.iLayout},
        {"a length past the file", at, 100000, 5, true, tables.iLayout},
        {"a length without the count", at, 3, 5, true, tables.iLayout},
        {"sections that miss a city", 0, 0, 6, true, tables.iLayout},
        {"sections beyond the cities", 0, 0, 4, true, tables.iLayout},
        {"no country code table", 0, 0, 5, false, tables.iLayout},
        {"a width above 32", 0, 0, 5, true, {33, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = tables.iBytes;
        if (c.iAt) PutLe32(bytes, c.iAt, c.iValue);
        // A city table with the number of cities the case asks for.
        std::vector<uint8_t> cityTable = {0, 0, 0, 0, 28, 0, 0, 0};
        // A header with count and record size 28, followed by zeroed records: 8 + 28 * 5 = 148
        // bytes for five cities. It has no length word in front, so cityAt points straight at the
        // count.
        PutLe32(cityTable, 0, uint32_t(c.iCities));
        cityTable.resize(8 + 28 * size_t(c.iCities));
        const int32_t cityAt = int32_t(bytes.size());
        bytes.insert(bytes.end(), cityTable.begin(), cityTable.end());
        test::TDataFile file(bytes);
        CCityTable cities(nullptr);
        ASSERT_EQ(cities.Load(file.File(), cityAt, int32_t(cityTable.size())), 0);
        EXPECT_EQ(cities.LoadSections(c.iLayout, file.File(), c.iTable ? tables.iCodeTable : nullptr, int32_t(at)),
                  -9000)
            << c.iWhat;
        // A refused call must leave no section behind, even if some were read before the error was
        // found.
        EXPECT_EQ(cities.SectionCount(), 0) << c.iWhat;
    }
}

TEST(CityTable, ParentChainsEndAndMemoryRunsOut) {
    std::vector<TCountryEntry> loop = Countries();
    // With the flag removed as well, neither city is marked and neither is a root. Both searches
    // would go round for ever without a limit, and have to give up with -1.
    loop[0].iCities[0].iParent = 1;  // 0 and 1 name each other
    loop[0].iCities[0].iFlags = 0;
    TTablesFile tables(loop);
    test::TDataFile file(tables.iBytes);
    CCityTable cities(nullptr);
    ASSERT_EQ(cities.Load(file.File(), tables.iCitiesAt, tables.iCitiesLength), 0);
    EXPECT_EQ(cities.FindMarkedCity(1), -1);
    EXPECT_EQ(cities.FindRootCity(0), -1);

    // The body is run repeatedly with allocations failing, so each run builds a new table and no
    // state carries over. A run may succeed or report one of two errors, but must not return wrong
    // data, which is why the name is checked only after a successful read.
    const int32_t runs = test::ForEachAllocationFailure([&] {
        CCityTable table(nullptr);
        int32_t result = table.Load(file.File(), tables.iCitiesAt, tables.iCitiesLength);
        if (result == 0) result = table.LoadSections(tables.iLayout, file.File(), tables.iCodeTable, tables.iSectionsAt);
        if (result == 0) {
            int32_t record[ECityWords];
            result = table.ReadCity(4, record);
            if (result == 0) {
                EXPECT_EQ(record[ECityName], 11);
            }
        }
        EXPECT_TRUE(result == 0 || result == KErrNoMemory || result == KErrNotReady) << ErrorName(result);
        // Tells the harness whether this run was stopped by an error.
        return result != 0;
    });
    EXPECT_GT(runs, 3);
}

} // namespace
