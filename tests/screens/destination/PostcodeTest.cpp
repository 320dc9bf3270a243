// Full postcodes: which typed texts are postcodes of each country, how a
// code is cleaned before the search, the Irish code candidates (counts,
// paging, the time budget), where the postcode entry goes (the table of
// the countries' test points and rectangles), the postcode browser on a
// postcode file made from the Monaco extract and installed as the Dutch
// one, and the Irish codes on a drawn Irish map.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/address/CityBrowser.h"
#include "screens/destination/address/PostcodeBrowser.h"
#include "screens/destination/address/PostcodeText.h"
#include "screens/destination/selector/LocationSelector.h"
#include "search/LocationCodeConverter.h"
#include "tests/screens/destination/DestinationTestSupport.h"
#include "tools/postcodes/Postcodes.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace postcode_test {

using namespace desttest;
using namespace destination;

namespace {

CLocationCodeConverter IrishConverter() {
    CLocationCodeConverter converter(KIrishCodeLength);
    converter.Initialise(Tbuf<8>("IRL"), KIrishCodeLength, KIrishParameters, KIrishParameterCount);
    return converter;
}

// A valid Irish code of a point (degrees).
std::string IrishCode(double aLongitude, double aLatitude) {
    const CLocationCodeConverter converter = IrishConverter();
    Tbuf<16> code;
    converter.CodeOfPoint(aLongitude, aLatitude, code);
    return code.PtrZ();
}

TEST(PostcodeText, PostcodeLikeTextPerCountry) {
    const CLocationCodeConverter irish = IrishConverter();
    const std::string dublin = IrishCode(-6.26, 53.35);
    struct TCase {
        int32_t iMode;
        std::string iText;
        int32_t iLike;
    } cases[] = {
        {EPostcodeNetherlands, "1012", 1},
        {EPostcodeNetherlands, "1", 1},
        {EPostcodeNetherlands, "Amst", 0},
        {EPostcodeNetherlands, "", 0},
        {EPostcodeBritain, "S1", 1},       // a digit second
        {EPostcodeBritain, "SW1A", 1},     // third
        {EPostcodeBritain, "EC1A 1BB", 1},
        {EPostcodeBritain, "ABC1", 1},     // else the fourth
        {EPostcodeBritain, "York", 0},     // four letters: a city
        {EPostcodeBritain, "1", 0},
        {EPostcodeSingapore, "018", 1},
        {EPostcodeSingapore, "01", 0},     // fewer than three
        {EPostcodeSingapore, "018956", 1},
        {EPostcodeSingapore, "0189561", 1},  // a seventh character is not looked at
        {EPostcodeSingapore, "01A", 0},
        {EPostcodeIreland, dublin, 1},
        {EPostcodeIreland, dublin.substr(0, 6), 1},
        {EPostcodeIreland, dublin.substr(0, 3) + " " + dublin.substr(3), 1},  // blanks and dashes do not count
        {EPostcodeIreland, dublin.substr(0, 5), 0},
        {EPostcodeIreland, "Dublin", 0},
        {EPostcodeNone, "1012", 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IsPostcodeLike(c.iMode, Tbuf<64>(c.iText.c_str()), &irish), c.iLike)
            << "mode " << c.iMode << " \"" << c.iText << "\"";
    // Without a converter nothing is an Irish code.
    EXPECT_EQ(IsPostcodeLike(EPostcodeIreland, Tbuf<64>(dublin.c_str()), nullptr), 0);
}

TEST(PostcodeText, TypedCodesAreCleaned) {
    struct TCase {
        const char* iTyped;
        int32_t iBlankIsZero;
        const char* iClean;
    } cases[] = {{"sw1a 1aa", 0, "SW1A1AA"}, {"1012 ab", 0, "1012AB"}, {"1012 ab", 1, "10120AB"},
                 {"A-65.F4", 0, "A65F4"},     {"", 0, ""}};
    for (const TCase& c : cases) {
        Tbuf<64> out;
        NormalisePostcodeText(Tbuf<64>(c.iTyped), c.iBlankIsZero, out);
        EXPECT_EQ(std::string(out.PtrZ()), c.iClean) << c.iTyped;
    }
    Tbuf<64> irish;
    CompactIrishCode(Tbuf<64>("a6s-f4o 1"), irish);  // repairs: S to 5, O to 0
    EXPECT_EQ(std::string(irish.PtrZ()), "A65F401");
}

TEST(PostcodeText, IrishCandidates) {
    const CLocationCodeConverter converter = IrishConverter();
    Tbuf<64> allowed;
    converter.AllowedCodeCharacters(allowed);
    TIrishCandidates candidates;
    candidates.SetAlphabet(allowed);
    const std::string dublin = IrishCode(-6.26, 53.35);
    // A whole code asks for one candidate: the code itself when it converts.
    candidates.Generate(converter, dublin, CBrowsePostcodes::KWantedWhole, 1);
    ASSERT_EQ(candidates.Count(), 1);
    EXPECT_EQ(candidates.Shown()[0], dublin);
    // A code with a wrong last character: at most one, another ending.
    std::string wrong = dublin;
    wrong.back() = wrong.back() == 'A' ? 'C' : 'A';
    candidates.Generate(converter, wrong, CBrowsePostcodes::KWantedWhole, 1);
    EXPECT_LE(candidates.Count(), 1);
    // Fewer characters: up to twelve codes that convert, the first one the
    // code of the start and the others in odometer order after it.
    candidates.Generate(converter, dublin.substr(0, 6), CBrowsePostcodes::KWantedPartial, 1);
    ASSERT_EQ(candidates.Count(), 12);
    EXPECT_EQ(candidates.Shown()[0], dublin);
    for (const std::string& code : candidates.Shown())
        EXPECT_TRUE(converter.TestCode(Tbuf<16>(code.c_str()))) << code;
    for (size_t i = 1; i < candidates.Shown().size(); ++i) EXPECT_LT(candidates.Shown()[i - 1], candidates.Shown()[i]);
    // Paging on adds six more after the last.
    candidates.GenerateMore(converter, CBrowsePostcodes::KMorePerPage);
    EXPECT_EQ(candidates.Count(), 18);
    // The time budget: a clock that runs 50 ms a test stops the run after
    // 130 ms with what it found.
    int64_t now = 0;
    candidates.SetClock([&now] { return now += 50; });
    candidates.Generate(converter, dublin.substr(0, 3), CBrowsePostcodes::KWantedPartial, 1);
    EXPECT_TRUE(candidates.OutOfTime());
    EXPECT_LT(candidates.Accepted().size() + candidates.Others().size(), 6u);
    // A start with a character no code has: nothing.
    candidates.SetClock(nullptr);
}

TEST(PostcodeChoice, WhereThePostcodeEntryGoes) {
    using C = CLocationSelectorGadget;
    auto choice = [](int32_t aMaps, const char* aCountry, std::initializer_list<int32_t> aFiles, int32_t aDutch,
                     int32_t aBritish, int32_t aSingapore, TPoint aHere) {
        TPostcodeChoice c;
        c.iInstalledMaps = aMaps;
        std::snprintf(c.iCountry, sizeof c.iCountry, "%s", aCountry);
        int32_t i = 0;
        for (int32_t f : aFiles) c.iFiles[i++] = f;
        c.iHasDutchPoint = aDutch;
        c.iHasBritishPoint = aBritish;
        c.iHasSingaporePoint = aSingapore;
        c.iPosition = aHere;
        return ChoosePostcodeEntry(c);
    };
    const TPoint none(0, 0), london(-12000, 5150000), amsterdam(489000, 5237000), paris(235000, 4885000),
        singapore(10385000, 129000);
    struct TCase {
        int32_t iExpected;
        int32_t iMaps;
        const char* iCountry;
        std::initializer_list<int32_t> iFiles;
        int32_t iDutch, iBritish, iSingapore;
        TPoint iHere;
        const char* iWhat;
    } cases[] = {
        {C::KPagePostcodeCountry, 1, "", {1, 1, 0}, 1, 1, 0, none, "both countries, no position: the three countries"},
        {C::KCommandBritain, 1, "", {1, 1, 0}, 1, 1, 0, london, "in the British rectangle"},
        {C::KCommandNetherlands, 1, "", {1, 1, 0}, 1, 1, 0, amsterdam, "in the Dutch rectangle"},
        {C::KPagePostcodeCountry, 1, "", {1, 1, 0}, 1, 1, 0, paris, "in neither"},
        {C::KCommandSingapore, 1, "", {1, 1, 1}, 1, 1, 0, singapore, "in the Singapore rectangle"},
        {C::KCommandNetherlands, 1, "", {1, 0, 0}, 1, 1, 0, none, "only the Dutch file"},
        {C::KCommandBritain, 1, "", {0, 1, 0}, 0, 1, 0, none, "a British map"},
        {C::KCommandSingapore, 1, "", {0, 0, 1}, 0, 0, 1, none, "a Singapore map"},
        {C::KCommandPostcodeAddress, 1, "", {0, 0, 0}, 1, 1, 1, none, "no files"},
        {C::KCommandPostcodeAddress, 1, "MCO", {1, 1, 1}, 0, 0, 0, none, "a map without the test points"},
        {C::KCommandNetherlands, 2, "NLD", {1, 0, 0}, 0, 0, 0, none, "two maps, the Dutch one open"},
        {C::KCommandPostcodeAddress, 2, "NLD", {0, 1, 1}, 1, 0, 0, none, "two maps, Dutch without its file"},
        {C::KCommandBritain, 2, "GBR", {0, 1, 0}, 0, 0, 0, none, "two maps, the British one"},
        {C::KCommandSingapore, 2, "SGP", {0, 0, 1}, 0, 0, 0, none, "two maps, Singapore"},
        {C::KCommandIreland, 2, "IRL", {0, 0, 0}, 0, 0, 0, none, "two maps, Ireland (no file)"},
        {C::KCommandPostcodeAddress, 2, "MCO", {1, 1, 1}, 0, 0, 0, none, "two maps, another country"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(choice(c.iMaps, c.iCountry, c.iFiles, c.iDutch, c.iBritish, c.iSingapore, c.iHere), c.iExpected)
            << c.iWhat;
    // The rectangles hold their left and top edges, not the right and bottom.
    EXPECT_EQ(choice(1, "", {1, 1, 0}, 1, 1, 0, TPoint(-999999, 4993529)), C::KCommandBritain);
    EXPECT_EQ(choice(1, "", {1, 1, 0}, 1, 1, 0, TPoint(187371, 5000000)), C::KPagePostcodeCountry);
}

// The Monaco extract's postcodes, installed as the Dutch postcode file.
std::string InstallExtractPostcodes() {
    const std::string path = Tbuf<600>(CFileManager::GetFilePath(PostcodeFileNumber(EPostcodeNetherlands))).PtrZ();
    std::string os = path;
    for (char& c : os)
        if (c == '\\') c = '/';
    std::filesystem::create_directories(std::filesystem::path(os).parent_path());
    std::ostringstream out, err;
    if (MakePostcodes({NAV_DEMO_OSM, os}, out, err) != 0) return "";
    // A file that arrives is news to the file-existence cache.
    CFileExistsCache::Instance().Forget(Tbuf<600>(path.c_str()));
    return path;
}

TEST(PostcodeBrowser, TheExtractsPostcodesAsTheDutchFile) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    ASSERT_FALSE(InstallExtractPostcodes().empty());
    ASSERT_TRUE(WellKnownFileExists(PostcodeFileNumber(EPostcodeNetherlands)));
    // The selector's Dutch entry opens the browser on the file.
    TParamsLocationSelector record;
    record.Reset();
    ui.Open(KGadgetSelector, &record, 700004);
    auto* selector = ui.Screen<CLocationSelectorGadget>(KGadgetSelector);
    ASSERT_NE(selector, nullptr);
    selector->Dispatch(CLocationSelectorGadget::KCommandNetherlands);
    ui.Settle();
    ASSERT_EQ(ui.Current(), KGadgetPostcodes);
    auto* browser = ui.Screen<CBrowsePostcodes>(KGadgetPostcodes);
    ASSERT_NE(browser, nullptr);
    EXPECT_GT(browser->ItemCount(), 0);
    // The Dutch keyboard offers digits for the first four characters.
    EXPECT_TRUE(browser->Flags() & KBrowseDigitsOnly);
    ui.Type("980");
    const int32_t first = browser->FirstFound();
    const std::string row = Utf8(Tbuf<256>(browser->GetItemText(first)));
    EXPECT_NE(row.find("98000"), std::string::npos) << row;
    ui.Picture("destination-postcodes");
    ui.Key(13);
    // 98000 lies at the mean point of the extract's addresses of that code.
    const TPoint chosen = selector->Postcodes().iChosen;
    double lat = 0, lon = 0;
    const auto points = ExtractPostcodePoints("98000");
    ASSERT_FALSE(points.empty());
    for (const auto& p : points) lat += p.first, lon += p.second;
    EXPECT_LT(MetresTo(chosen, lat / double(points.size()), lon / double(points.size())), 2.0);
    // The selector places it on the road and completes it (house number or
    // not): it ends with a named place of the map.
    for (int32_t i = 0; i < 3 && ui.Current() != CTestScreen::KRoot; ++i) ui.Key(13);
    EXPECT_EQ(ui.Current(), CTestScreen::KRoot);
    EXPECT_EQ(record.iCancelled, 0);
    EXPECT_TRUE(record.iLocation.HasNode());
    EXPECT_LT(MetresTo(record.iLocation.iPoint, lat / double(points.size()), lon / double(points.size())), 300.0);
}

TEST(PostcodeBrowser, WithoutPostcodeFilesTheAddressPickerAsksForThePostcode) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    TParamsLocationSelector record;
    record.Reset();
    ui.Open(KGadgetSelector, &record, 700004);
    ui.Key('3');
    ui.Key('3');  // the address page's postcode entry
    ASSERT_EQ(ui.Current(), KGadgetCities);
    auto* cities = ui.Screen<CAddressBrowseCities>(KGadgetCities);
    EXPECT_EQ(cities->Record()->iKind, EAddressPostcode);
    // Monaco's postcodes are digits: the keyboard starts with digits only.
    EXPECT_EQ(cities->Flags(), 0x20001Fu);
}

TEST(PostcodeBrowser, IrishCodesOnAnIrishMap) {
    TOptions options;
    options.iDrawnGrid = R"(
        a   b
        |
        c
)";
    options.iDrawnWays = "ab residential name=Main Street\nac residential name=Quay Road\nx place=town name=Dublin\n";
    options.iDrawnGrid = "a   b x\n|\nc\n";
    options.iDrawnOptions.iOriginX = -626000;
    options.iDrawnOptions.iOriginY = 5335000;
    options.iDrawnOptions.iCountry = "IRL";
    TDestinationUi ui(options);
    ASSERT_TRUE(ui.Started()) << ui.Error();
    TParamsBrowsePostcodes record;
    record.Reset();
    record.iCountryText = TParamsBrowsePostcodes::KIrelandText;
    ui.Open(KGadgetPostcodes, &record, 230025);
    auto* browser = ui.Screen<CBrowsePostcodes>(KGadgetPostcodes);
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(ui.Current(), KGadgetPostcodes);
    const std::string code = IrishCode(-6.2580, 53.3497);
    ui.Type(code.substr(0, 6).c_str());
    ASSERT_EQ(browser->ItemCount(), 12);
    EXPECT_NE(Utf8(Tbuf<256>(browser->GetItemText(0))).find(code), std::string::npos);
    ui.Picture("destination-irish-codes");
    // Paging to the end adds six more.
    const int32_t before = browser->ItemCount();
    for (int32_t i = 0; i < 4; ++i) browser->PageDown();
    EXPECT_GE(browser->ItemCount(), before + 6);
    // Seven characters: the one code.
    ui.Type(code.substr(6).c_str());
    ASSERT_EQ(browser->ItemCount(), 1);
    browser->SelectItem(0);
    ui.Settle();
    EXPECT_EQ(ui.Current(), CTestScreen::KRoot);
    TPoint centre;
    ASSERT_TRUE(IrishCodePoint(IrishConverter(), Tbuf<16>(code.c_str()), centre));
    EXPECT_EQ(record.iChosen, centre);
}

}  // namespace

}  // namespace postcode_test
