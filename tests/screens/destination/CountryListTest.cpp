// The country list: entries from a service reply's table (at most 80),
// the filter that puts the entries beginning with the typed text before
// those that hold it later, hidden prefixes, the chosen entry and the
// look-up of another column of its row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/destination/DestinationCommon.h"
#include "screens/destination/address/CountryList.h"
#include "tests/screens/destination/DestinationTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace country_list_test {

using namespace desttest;
using namespace destination;

namespace {

// A reply whose first argument is a table of text cells.
class TReply : public MReplyTable {
public:
    explicit TReply(std::vector<std::vector<std::string>> aRows, int32_t aType = KArgumentTable)
        : iRows(std::move(aRows)), iType(aType) {
        for (const auto& row : iRows) {
            iCells.emplace_back();
            for (const auto& cell : row) iCells.back().push_back(std::make_unique<Tbuf<64>>(cell.c_str()));
        }
    }
    int32_t FirstArgumentType() const override { return iType; }
    int32_t RowCount() const override { return int32_t(iRows.size()); }
    int32_t ColumnCount() const override { return iRows.empty() ? 0 : int32_t(iRows[0].size()); }
    const Tdes* Cell(int32_t aRow, int32_t aColumn) const override {
        if (aRow < 0 || aRow >= RowCount() || aColumn < 0 || aColumn >= ColumnCount()) return nullptr;
        return iCells[size_t(aRow)][size_t(aColumn)].get();
    }

private:
    std::vector<std::vector<std::string>> iRows;
    std::vector<std::vector<std::unique_ptr<Tbuf<64>>>> iCells;
    int32_t iType;
};

std::string Shown(CBrowseCountryList& aList) {
    std::string out;
    for (int32_t i = 0; i < aList.ItemCount(); ++i) out += std::string(i ? "|" : "") + aList.GetItemText(i);
    return out;
}

TEST(CountryList, LoadAndLookUp) {
    TParamsBrowseCountryList record;
    const TReply reply({{"AT", "Austria", "43"}, {"IS", "Iceland", "354"}, {"AD", "Andorra", "376"}});
    ASSERT_EQ(record.Load(1, reply), 1);
    EXPECT_EQ(record.iCount, 3);
    EXPECT_EQ(std::string(Tbuf<64>(record.iEntries[2]).PtrZ()), "Andorra");
    record.iChosenText.CopyZ("Iceland");
    Tbuf<64> code;
    record.Lookup(code, 2, 1, reply);
    EXPECT_EQ(std::string(code.PtrZ()), "354");
    record.Lookup(code, 5, 1, reply);  // no such column
    EXPECT_EQ(code.Length(), 0);
    record.iChosenText.CopyZ("iceland");  // the key compares exactly
    record.Lookup(code, 2, 1, reply);
    EXPECT_EQ(code.Length(), 0);
    // No table, or too few columns: nothing loaded.
    EXPECT_EQ(record.Load(1, TReply({{"AT", "Austria"}}, 2)), 0);
    EXPECT_EQ(record.iCount, 0);
    EXPECT_EQ(record.Load(3, reply), 0);
    EXPECT_EQ(record.Load(0, TReply({})), 0);
    // More than 80 rows: the first 80.
    std::vector<std::vector<std::string>> many;
    for (int32_t i = 0; i < 95; ++i) many.push_back({"Region " + std::to_string(i)});
    const TReply big(many);
    ASSERT_EQ(record.Load(0, big), 1);
    EXPECT_EQ(record.iCount, TParamsBrowseCountryList::KMaxEntries);
    EXPECT_EQ(std::string(Tbuf<64>(record.iEntries[79]).PtrZ()), "Region 79");
}

TEST(CountryList, TheFilterAndTheChoice) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    TParamsBrowseCountryList record;
    const TReply reply({{"Iceland"}, {"Andorra"}, {"Austria"}, {"7|Saint Lucia"}, {"Sri Lanka"}, {"\xC5land"}});  // Latin-1, as the texts are
    ASSERT_EQ(record.Load(0, reply), 1);
    ui.Open(KGadgetCountryList, &record, 4711);
    auto* list = ui.Screen<CBrowseCountryList>(KGadgetCountryList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Shown(*list), "Iceland|Andorra|Austria|Saint Lucia|Sri Lanka|\xC5land");
    // "and": Andorra begins with it, Iceland and Aland (its accent not
    // counted) hold it later on.
    ui.Type("and");
    EXPECT_EQ(Shown(*list), "Andorra|Iceland|\xC5land");
    ui.Picture("destination-country-list");
    // The hidden prefix is neither shown nor searched.
    for (int32_t i = 0; i < 3; ++i) ui.Key(8);
    ui.Type("7");
    EXPECT_EQ(list->ItemCount(), 0);
    ui.Key(8);
    ui.Type("lucia");
    ASSERT_EQ(Shown(*list), "Saint Lucia");
    ui.Key(13);
    // The whole entry is handed back, with its row in the filtered list.
    EXPECT_EQ(std::string(record.iChosenText.PtrZ()), "7|Saint Lucia");
    EXPECT_EQ(record.iChosenRow, 0);
    EXPECT_EQ(ui.Current(), CTestScreen::KRoot);
    // Back: nothing chosen.
    ui.Open(KGadgetCountryList, &record, 4711);
    ui.Key(27);
    EXPECT_EQ(record.iChosenText.Length(), 0);
}

}  // namespace

}  // namespace country_list_test
