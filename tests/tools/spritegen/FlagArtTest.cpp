// The country flags spritegen draws: hand-worked pixels of a table of
// flags at the packs' 48 x 32, every catalogue flag drawn and no two alike,
// an unknown code refused, and the flag images the voices point to (the
// voice table and the info files' flag numbers) their languages' countries.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/voices/VoiceManager.h"
#include "foundation/text/Tdes.h"
#include "tools/spritegen/Catalogue.h"
#include "tools/spritegen/SpriteArt.h"

using namespace spritegen;

namespace {

constexpr int32_t KW = 48, KH = 32;

const TCatalogue& Catalogue() {
    static const TCatalogue catalogue = TCatalogue::Read(NAV_IMAGE_CATALOGUE);
    return catalogue;
}

TCatalogueItem FlagItem(const std::string& aCode) {
    TCatalogueItem item{};
    item.iPack = EPack::EMain;
    item.iGroup = 165;
    item.iKind = EKind::ESprite;
    item.iWidth = KW;
    item.iHeight = KH;
    item.iDepth = 16;
    item.iLook = ELook::EOpaque;
    item.iMotif = "flag";
    item.iArgument = aCode;
    item.iPurpose = "country flag " + aCode;
    return item;
}

std::vector<uint16_t> Flag(const std::string& aCode) { return DrawPicture(FlagItem(aCode), KW, KH); }

// A pixel's colour by name: black, white, grey, red, orange, yellow, green,
// blue (any shade of it), or "other".
std::string ColourName(uint16_t aPixel) {
    const int32_t r5 = aPixel >> 11, g6 = (aPixel >> 5) & 63, b5 = aPixel & 31;
    const int32_t r = r5 << 3 | r5 >> 2, g = g6 << 2 | g6 >> 4, b = b5 << 3 | b5 >> 2;
    const int32_t high = std::max({r, g, b}), low = std::min({r, g, b}), span = high - low;
    if (high < 70) return "black";
    if (span < 40) return low > 190 ? "white" : "grey";
    double hue = high == r ? 60.0 * (g - b) / span : high == g ? 120 + 60.0 * (b - r) / span : 240 + 60.0 * (r - g) / span;
    if (hue < 0) hue += 360;
    if (hue < 12 || hue >= 330) return "red";
    if (hue < 38) return "orange";
    if (hue < 70) return "yellow";
    if (hue < 170) return "green";
    if (hue < 260) return "blue";
    return "other";
}

// The codes of the catalogue's flags, each once, and the codes of the images
// that stand for no country.
bool IsSpare(const std::string& aCode) { return aCode == "NONE" || (aCode.size() == 3 && aCode[0] == 'X'); }

std::vector<const TCatalogueItem*> CatalogueFlags() {
    std::vector<const TCatalogueItem*> flags;
    for (const TCatalogueItem& entry : Catalogue().Items()) {
        if (entry.iMotif == "flag") flags.push_back(&entry);
    }
    return flags;
}

// The catalogue's code of a packed flag image (group << 16 | item), "" when
// the catalogue has no flag there.
std::string CodeOfImage(int32_t aImage) {
    const TCatalogueItem* entry = Catalogue().Find(EPack::EMain, aImage >> 16, aImage & 0xFFFF);
    return entry && entry->iMotif == "flag" ? entry->iArgument : "";
}

class TNoHost : public MVoiceManagerHost {
public:
    int32_t SettingsWord(int32_t) override { return 0; }
    void SetSettingsWord(int32_t, int32_t) override {}
    void SettingsText(int32_t, Tdes& aOut) override { aOut.SetLength(0); }
    int32_t IsFeatureEnabled(int32_t) override { return 0; }
    CResourceHandler* LoadedVoicePack() override { return nullptr; }
    void SetLoadedVoicePack(CResourceHandler*) override {}
};

}  // namespace

// Points worked out by hand from each flag's proportions on 48 x 32 (the
// outermost pixels are the frame): bands, crosses, the Union's parts and
// its counterchanged saltire, discs and stars.
TEST(FlagArt, HandWorkedPixels) {
    struct TPoint3 {
        int32_t iX, iY;
        const char* iColour;
    };
    const std::map<std::string, std::vector<TPoint3>> cases = {
        // vertical thirds of 16 pixels: hoist, centre, fly
        {"FRA", {{8, 16, "blue"}, {24, 16, "white"}, {40, 16, "red"}}},
        {"ITA", {{8, 16, "green"}, {24, 16, "white"}, {40, 16, "red"}}},
        {"IRL", {{8, 16, "green"}, {24, 16, "white"}, {40, 16, "orange"}}},
        {"BEL", {{8, 16, "black"}, {24, 16, "yellow"}, {40, 16, "red"}}},
        {"ROU", {{8, 16, "blue"}, {24, 16, "yellow"}, {40, 16, "red"}}},
        // horizontal bands: top, middle, bottom
        {"DEU", {{24, 5, "black"}, {24, 16, "red"}, {24, 27, "yellow"}}},
        {"NLD", {{24, 5, "red"}, {24, 16, "white"}, {24, 27, "blue"}}},
        {"RUS", {{24, 5, "white"}, {24, 16, "blue"}, {24, 27, "red"}}},
        {"BGR", {{24, 5, "white"}, {24, 16, "green"}, {24, 27, "red"}}},
        {"HUN", {{24, 5, "red"}, {24, 16, "white"}, {24, 27, "green"}}},
        {"LTU", {{24, 5, "yellow"}, {24, 16, "green"}, {24, 27, "red"}}},
        {"EST", {{24, 5, "blue"}, {24, 16, "black"}, {24, 27, "white"}}},
        {"AUT", {{24, 5, "red"}, {24, 16, "white"}, {24, 27, "red"}}},
        {"LUX", {{24, 5, "red"}, {24, 16, "white"}, {24, 27, "blue"}}},
        {"POL", {{24, 8, "white"}, {24, 24, "red"}}},
        {"UKR", {{24, 8, "blue"}, {24, 24, "yellow"}}},
        {"MCO", {{24, 8, "red"}, {24, 24, "white"}}},
        {"IDN", {{24, 8, "red"}, {24, 24, "white"}}},
        // the Union: the red cross of 6/30 of the height (columns 21-26, rows
        // 13-18) bordered white, blue in the four corners; the red saltire
        // below its diagonal at the upper hoist and above it at the upper fly
        {"GBR", {{24, 16, "red"}, {24, 4, "red"}, {4, 16, "red"}, {19, 5, "white"}, {4, 9, "blue"}, {44, 9, "blue"},
                 {4, 23, "blue"}, {44, 23, "blue"}, {4, 4, "red"}, {9, 4, "white"}, {38, 4, "red"}, {44, 4, "white"}}},
        // a disc three fifths of the height across (radius 9.6 pixels) in the centre
        {"JPN", {{24, 16, "red"}, {16, 16, "red"}, {24, 9, "red"}, {4, 4, "white"}, {12, 16, "white"}, {24, 3, "white"},
                 {44, 28, "white"}}},
        // Nordic crosses, their upright toward the hoist
        {"SWE", {{18, 16, "yellow"}, {18, 4, "yellow"}, {40, 16, "yellow"}, {8, 6, "blue"}, {36, 26, "blue"}}},
        {"DNK", {{18, 4, "white"}, {40, 16, "white"}, {8, 6, "red"}, {36, 26, "red"}}},
        {"FIN", {{17, 4, "blue"}, {40, 16, "blue"}, {6, 6, "white"}, {36, 26, "white"}}},
        {"NOR", {{17, 4, "blue"}, {40, 16, "blue"}, {14, 4, "white"}, {6, 6, "red"}, {36, 26, "red"}}},
        // the Swiss cross: arms 10 pixels from the centre, 6 broad
        {"CHE", {{24, 16, "white"}, {24, 8, "white"}, {16, 16, "white"}, {24, 4, "red"}, {12, 16, "red"}, {4, 4, "red"}}},
        {"CZE", {{4, 16, "blue"}, {40, 8, "white"}, {40, 24, "red"}}},
        // nine stripes of 3.6 pixels; the canton five stripes square with its white cross
        {"GRC", {{3, 3, "blue"}, {8, 4, "white"}, {30, 1, "blue"}, {30, 5, "white"}, {30, 30, "blue"}}},
        // red quarters at hoist and fly, the maple leaf in the white square
        {"CAN", {{6, 16, "red"}, {42, 16, "red"}, {16, 4, "white"}, {24, 16, "red"}, {16, 28, "white"}}},
        // thirteen stripes of 2.46 pixels, red first and last; the canton over
        // seven of them, the eighth (white) and the ninth (red) below it
        {"USA", {{40, 1, "red"}, {40, 3, "white"}, {24, 30, "red"}, {10, 18, "white"}, {10, 20, "red"}}},
        // the Union in the upper hoist quarter, the large star below it, the blue field
        {"AUS", {{12, 8, "red"}, {12, 24, "white"}, {20, 28, "blue"}, {4, 24, "blue"}}},
        {"CHN", {{8, 8, "yellow"}, {36, 24, "red"}, {4, 28, "red"}}},
        // the green pentagram's level stroke (rows 13-14), its red heart
        {"MAR", {{20, 13, "green"}, {24, 17, "red"}, {4, 4, "red"}, {40, 24, "red"}}},
    };
    for (const auto& [code, points] : cases) {
        SCOPED_TRACE(code);
        const std::vector<uint16_t> pixels = Flag(code);
        ASSERT_EQ(pixels.size(), size_t(KW * KH));
        for (const TPoint3& p : points) {
            EXPECT_EQ(ColourName(pixels[p.iY * KW + p.iX]), p.iColour) << "at " << p.iX << "," << p.iY;
        }
    }
}

// Every flag of the catalogue is a drawing of its own: a country's is never
// one plain colour nor the same picture as another country's; the images no
// table points to are one plain grey; an unknown code is refused, not drawn.
TEST(FlagArt, EveryCatalogueFlagIsDrawnAndNoTwoAlike) {
    const auto flags = CatalogueFlags();
    ASSERT_GE(flags.size(), 90u);
    std::map<std::vector<uint16_t>, std::string> seen;
    std::set<std::string> codes;
    for (const TCatalogueItem* entry : flags) {
        SCOPED_TRACE("catalogue line " + std::to_string(entry->iLine) + " flag:" + entry->iArgument);
        std::string why;
        ASSERT_TRUE(CanDraw(*entry, why)) << why;
        const std::vector<uint16_t> pixels = DrawPicture(*entry, entry->iWidth, entry->iHeight);
        std::set<uint16_t> inside;
        for (int32_t y = 1; y + 1 < entry->iHeight; ++y) {
            for (int32_t x = 1; x + 1 < entry->iWidth; ++x) inside.insert(pixels[y * entry->iWidth + x]);
        }
        if (IsSpare(entry->iArgument)) {
            EXPECT_EQ(inside.size(), 1u);
            EXPECT_EQ(ColourName(*inside.begin()), "grey");
            continue;
        }
        EXPECT_GE(inside.size(), 2u) << "one plain colour";
        if (!codes.insert(entry->iArgument).second) continue;  // a country's flag in a second slot
        const auto [at, added] = seen.emplace(pixels, entry->iArgument);
        EXPECT_TRUE(added) << "the same picture as " << at->second;
    }
    EXPECT_GE(codes.size(), 78u);

    std::string why;
    EXPECT_FALSE(CanDraw(FlagItem("QQQ"), why));
    EXPECT_NE(why.find("flag:QQQ"), std::string::npos) << why;
    EXPECT_THROW(Flag("QQQ"), std::runtime_error);
}

// The flag each voice of the table shows is a country of its language (the
// Mandarin voices China's or Taiwan's), and every flag number of the info
// files names a country's flag: no voice shows a spare image or none.
TEST(FlagArt, TheVoicesFlagsAreTheirLanguagesCountries) {
    const std::map<int32_t, std::set<std::string>> countries = {
        {2041, {"GBR"}}, {2042, {"DEU"}}, {2043, {"USA"}}, {2044, {"FRA"}}, {2045, {"ESP"}}, {2046, {"ITA"}},
        {2047, {"NLD"}}, {2048, {"BEL"}}, {2049, {"DNK"}}, {2050, {"SWE"}}, {2051, {"FIN"}}, {2052, {"PRT"}},
        {2053, {"NOR"}}, {2054, {"POL"}}, {2055, {"CZE"}}, {2056, {"TUR"}}, {2057, {"HUN"}}, {2058, {"EST"}},
        {2059, {"LVA"}}, {2060, {"LTU"}}, {2061, {"CAT"}}, {2062, {"SVK"}}, {2063, {"BRA"}}, {2064, {"ZAF"}},
        {2065, {"MYS"}}, {2066, {"MEX", "ARG"}}, {2067, {"RUS"}}, {2068, {"GRC"}}, {2072, {"CAN"}}, {2073, {"MEX"}},
        {2074, {"AUS"}}, {2075, {"NZL"}}, {2076, {"ROU"}}, {2077, {"SRB"}}, {2078, {"HRV"}}, {2079, {"ARG"}},
        {2080, {"CHL"}}, {2081, {"MAR"}}, {2082, {"BGR"}}, {2083, {"CHN", "TWN"}}, {2085, {"JPN"}}, {2086, {"THA"}},
        {2091, {"IRL"}},
    };
    TNoHost host;
    CVoiceManager voices(host);
    for (int32_t index = 0; index < 143; ++index) {
        const TVoiceInfo info = voices.GetVoiceInfo(index);
        SCOPED_TRACE("voice " + std::to_string(info.iNumber) + " " + info.iName);
        const auto it = countries.find(info.iLanguage);
        ASSERT_NE(it, countries.end()) << "language " << info.iLanguage;
        EXPECT_EQ(it->second.count(CodeOfImage(info.iFlag)), 1u) << "flag " << std::hex << info.iFlag << " is "
                                                                 << CodeOfImage(info.iFlag);
    }
    // The simplified- and the traditional-Chinese voice that a language
    // looks for by its flag.
    EXPECT_EQ(CodeOfImage(0xAC0004), "CHN");
    EXPECT_EQ(CodeOfImage(0xAC0005), "TWN");

    int32_t named = 0;
    for (int32_t number = 0; number < 1000; ++number) {
        const int32_t flag = VoiceFlagOfNumber(number);
        if (flag == 0 || flag == 0xAC0000) continue;  // no flag
        ++named;
        const std::string code = CodeOfImage(flag);
        EXPECT_TRUE(!code.empty() && !IsSpare(code)) << "flag number " << number << ": " << code;
    }
    EXPECT_EQ(named, 52);
    const std::pair<int32_t, const char*> some[] = {{211, "CAN"}, {113, "FRA"}, {102, "DEU"}, {215, "JPN"}, {110, "GBR"}};
    for (const auto& [number, code] : some) EXPECT_EQ(CodeOfImage(VoiceFlagOfNumber(number)), code) << number;
}
