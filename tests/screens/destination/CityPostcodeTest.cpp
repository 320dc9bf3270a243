// Full postcodes typed into the city list (with the full-postcodes feature
// and two maps installed, the current map's country decides): a Dutch map
// with its postcode file, where a text starting with a digit is a postcode
// and anything else a city; an Irish map, where a code one character short
// lists its completions; the postcode picked becomes a place of the map.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameEnvironment.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/address/CityBrowser.h"
#include "screens/destination/address/PostcodeText.h"
#include "screens/destination/selector/LocationSelector.h"
#include "search/LocationCodeConverter.h"
#include "tests/screens/destination/DestinationTestSupport.h"
#include "tools/mapwriter/PostcodeWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace city_postcode_test {

using namespace desttest;
using namespace destination;

namespace {

// A town of two streets on a grid of 100 m, with a second map installed.
TOptions TwoMaps(int32_t aX, int32_t aY, const char* aCountry, const char* aTown) {
    TOptions options;
    options.iDrawnGrid = "a   b   x\n|\nc       y\n";
    options.iDrawnWays = std::string("ab residential name=Main Street\nac residential name=Quay Road\n") +
                         "x place=town name=" + aTown + "\ny place=village name=Outskirts\n";
    options.iDrawnOptions.iOriginX = aX;
    options.iDrawnOptions.iOriginY = aY;
    options.iDrawnOptions.iCountry = aCountry;
    options.iOtherGrid = "a   b   x\n";
    options.iOtherWays = "ab residential name=Far Lane\nx place=town name=Elsewhere\n";
    options.iFeatures = {{KFeatureFullPostcodes, 1}};
    return options;
}

void InstallPostcodes(int32_t aFile, const std::vector<mapwriter::TPostcodeEntry>& aEntries) {
    const Tbuf<600> path(CFileManager::GetFilePath(aFile));
    std::string os = Tbuf<600>(path).PtrZ();
    for (char& c : os)
        if (c == '\\') c = '/';
    std::filesystem::create_directories(std::filesystem::path(os).parent_path());
    const mapwriter::TBytes bytes = mapwriter::WritePostcodeFile(aEntries);
    std::ofstream(os, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    CFileExistsCache::Instance().Forget(path);
}

std::string Rows(CGenericBrowserGadget* aList) {
    std::string out;
    for (int32_t i = 0; i < aList->ItemCount() && i < 6; ++i) out += std::string(i ? "|" : "") + aList->GetItemText(i);
    return out;
}

TEST(CityListPostcodes, DutchPostcodesBesideTheCities) {
    TDestinationUi ui(TwoMaps(489000, 5237500, "NLD", "Amsterdam"));
    ASSERT_TRUE(ui.Started()) << ui.Error();
    ASSERT_GE(InstalledMapCount(&ui.Environment()), 2);
    InstallPostcodes(PostcodeFileNumber(EPostcodeNetherlands),
                     {{"1012 AB", 489010, 5237490}, {"1012 AC", 489200, 5237490}, {"1013 AA", 489400, 5237500}});
    TParamsAddressPicker record;
    record.Reset(0);
    ui.Open(KGadgetAddressPicker, &record, 777);
    auto* cities = ui.Screen<CAddressBrowseCities>(KGadgetCities);
    ASSERT_EQ(ui.Current(), KGadgetCities);
    EXPECT_EQ(cities->PostcodeMode(), EPostcodeNetherlands);
    // Letters: a city; a digit first: a postcode.
    ui.Type("Am");
    EXPECT_EQ(cities->IsPostcodeText(), 0);
    EXPECT_EQ(Rows(cities), "Amsterdam");
    ui.Key(8);
    ui.Key(8);
    ui.Type("1012 ac");
    EXPECT_EQ(cities->IsPostcodeText(), 1);
    EXPECT_EQ(cities->ItemCount(), 3);
    EXPECT_EQ(Utf8(Tbuf<64>(cities->GetItemText(cities->FirstShown()))), "Amsterdam 1012 AC");
    ui.Picture("destination-city-postcode");
    ui.Key(13);
    // The postcode's point, as a plain position of origin 1; the picker
    // places it on the road and ends.
    EXPECT_EQ(ui.Current(), CTestScreen::KRoot);
    EXPECT_EQ(record.iDone, 1);
    EXPECT_EQ(record.iLocation.iKind, ELocationPosition);
    EXPECT_EQ(record.iLocation.iPoint, TPoint(489200, 5237490));
}

TEST(CityListPostcodes, IrishCodesOneCharacterShort) {
    TDestinationUi ui(TwoMaps(-626000, 5335000, "IRL", "Dublin"));
    ASSERT_TRUE(ui.Started()) << ui.Error();
    CLocationCodeConverter converter(KIrishCodeLength);
    ASSERT_EQ(converter.Initialise(Tbuf<8>("IRL"), KIrishCodeLength, KIrishParameters, KIrishParameterCount), 0);
    Tbuf<16> code;
    ASSERT_EQ(converter.CodeOfPoint(-6.2555, 53.3498, code), 0);
    const std::string whole = code.PtrZ();
    Tbuf<64> last;
    converter.AllowedCharacters(KIrishCodeLength, last);

    TParamsLocationSelector selector;
    selector.Reset();
    ui.Open(KGadgetSelector, &selector, 700004);
    ui.Key('3');
    ui.Key('2');
    auto* cities = ui.Screen<CAddressBrowseCities>(KGadgetCities);
    ASSERT_EQ(ui.Current(), KGadgetCities);
    EXPECT_EQ(cities->PostcodeMode(), EPostcodeIreland);
    ui.Type(whole.substr(0, 6).c_str());
    EXPECT_EQ(cities->IsPostcodeText(), 1);
    EXPECT_EQ(cities->CodeResolved(), 1);
    // One row per character the code may end in.
    ASSERT_EQ(cities->ItemCount(), last.Length());
    int32_t row = -1;
    for (int32_t i = 0; i < cities->ItemCount(); ++i)
        if (std::string(cities->GetItemText(i)) == whole) row = i;
    ASSERT_GE(row, 0);
    cities->SelectItem(row);
    ui.Settle();
    // The selector completes the code's point into a place of the map.
    EXPECT_EQ(ui.Current(), CTestScreen::KRoot);
    EXPECT_EQ(selector.iCancelled, 0);
    EXPECT_TRUE(selector.iLocation.HasNode());
    TPoint centre;
    ASSERT_TRUE(IrishCodePoint(converter, code, centre));
    EXPECT_LT(MetresTo(selector.iLocation.iPoint, centre.y / 100000.0, centre.x / 100000.0), 600.0);
}

}  // namespace

}  // namespace city_postcode_test
