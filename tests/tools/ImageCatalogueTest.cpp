// The image catalogue against what the build generated from it, the code's
// pack asks against the catalogue, the sprite codings against the canvas
// that draws them, and packdump.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tools/packwriter/PackWriter.h"
#include "tools/spritegen/Catalogue.h"
#include "tools/spritegen/Generator.h"
#include "tools/spritegen/SoundArt.h"
#include "tools/spritegen/SpriteArt.h"
#include "tools/spritegen/SpriteEncode.h"

using namespace spritegen;

namespace {

std::unique_ptr<CResourceHandler> OpenPack(const std::string& aPath) {
    CResourceHandler* pack = nullptr;
    EXPECT_EQ(Trap([&] { pack = CResourceHandler::NewL(Tptr(aPath.c_str()), 0, Tptr(""), nullptr); }), 0) << aPath;
    return std::unique_ptr<CResourceHandler>(pack);
}

std::string Output(const std::string& aCommand, int* aStatus = nullptr) {
    std::string out;
    FILE* pipe = popen(aCommand.c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe)) out += buffer;
    const int status = pclose(pipe);
    if (aStatus) *aStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

const TCatalogue& Catalogue() {
    static const TCatalogue catalogue = TCatalogue::Read(NAV_IMAGE_CATALOGUE);
    return catalogue;
}

// Checks one pack item against its entry at the size the pack is made for.
void ExpectItem(CResourceHandler& aPack, int32_t aGroup, const TCatalogueItem& aEntry, int32_t aWidth,
                int32_t aHeight, const std::string& aWhere) {
    SCOPED_TRACE(aWhere + " group " + std::to_string(aEntry.iGroup) + " item " + std::to_string(aEntry.iItem) +
                 " (catalogue line " + std::to_string(aEntry.iLine) + ")");
    const uint8_t* item = aPack.GetItem(aGroup, aEntry.iItem);
    ASSERT_NE(item, nullptr);
    if (aEntry.iKind == EKind::ERaw) {
        int32_t size = -1;
        ASSERT_NE(aPack.GetRawItem(aGroup, aEntry.iItem, size), nullptr);
        EXPECT_EQ(size, aEntry.iWidth);
        return;
    }
    if (aEntry.iKind == EKind::ESound) {
        // A mono 16-bit WAV of the catalogued length (to the sample).
        int32_t size = -1;
        const uint8_t* wav = aPack.GetRawItem(aGroup, aEntry.iItem, size);
        ASSERT_NE(wav, nullptr);
        ASSERT_GT(size, 44);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(wav), 4), "RIFF");
        const int32_t samples = (size - 44) / 2;
        EXPECT_EQ(samples, int32_t(int64_t(aEntry.iWidth) * KSoundRate / 1000));
        return;
    }
    ASSERT_EQ(item[0], KSpriteKind);
    ASSERT_EQ(CSprite::Check(item, aPack.ItemSpan(aGroup, aEntry.iItem)), 0);
    const CSprite* sprite = CSprite::FromBytes(item);
    EXPECT_EQ(sprite->Width(), aWidth);
    EXPECT_EQ(sprite->Height(), aHeight);
    EXPECT_EQ(sprite->BitsPerPixel(), aEntry.iDepth);
    EXPECT_EQ(sprite->IsRunLength() != 0, aEntry.iLook == ELook::ERle);
}

TEST(ImageCatalogue, RefusesMalformedEntries) {
    const struct {
        const char* iText;
        const char* iMessage;
    } cases[] = {
        {"main 185 0 sprite 24x16", "needs pack, group"},
        {"main 185 0 sprite 24x16 16 rle shield:blue", "needs a purpose"},
        {"main 185 0 sprite 24x16 16 rle shield:blue road shield\nmain 185 0 sprite 24x16 16 rle shield:blue again",
         "is listed on line 1 too"},
        {"main 185 1 sprite 24x16 16 rle shield:blue a shield", "lacks item 0"},
        {"icons 445 0 sprite 24x16 16 key icon:home home", "icon groups are 446 to 503"},
        {"main 446 0 sprite 24x16 16 key icon:home home", "main-pack groups end before 446"},
        {"main 185 0 sprite 300x16 16 rle shield:blue wide", "sides up to 255"},
        {"main 185 0 sprite 24x16 12 key shield:blue odd depth", "depth is 8 or 16"},
        {"main 1 0 raw 480 16 - scheme:day a scheme", "depth - and look -"},
        {"disk 1 0 raw 480 - - scheme:day a scheme", "unknown pack disk"},
        {"main 185 3-1 sprite 24x16 16 rle shield:blue backwards", "runs backwards"},
        {"elsewhere main 2-18", "elsewhere needs"},
        {"main 76 0 sound 0 - - sound:bell-1 a bell", "duration out of range"},
        {"main 76 0 sound 900 16 - sound:bell-1 a bell", "a sound has depth - and look -"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iText);
        try {
            TCatalogue::Parse(c.iText);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& aError) {
            EXPECT_NE(std::string(aError.what()).find(c.iMessage), std::string::npos) << aError.what();
        }
    }
}

// Every entry can be drawn, and every entry is in the packs the build wrote
// into the demo data, as the system's pack reader reads them, at every
// screen size the packs are made for.
TEST(ImageCatalogue, EveryEntryIsInTheGeneratedPacks) {
    const TCatalogue& catalogue = Catalogue();
    ASSERT_GT(catalogue.Items().size(), 1000u);
    for (const TCatalogueItem& entry : catalogue.Items()) {
        std::string why;
        EXPECT_TRUE(CanDraw(entry, why)) << "line " << entry.iLine << ": " << why;
    }

    const std::string data = NAV_DEMO_DATA_DIR;
    auto main = OpenPack(data + "/data.chk");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->GroupCount(), KMainPackGroups);
    for (const TCatalogueItem* entry : catalogue.GroupItems(EPack::EMain, 1)) ExpectItem(*main, 1, *entry, 0, 0, "data.chk");
    for (int32_t group : catalogue.Groups(EPack::EMain)) {
        const auto items = catalogue.GroupItems(EPack::EMain, group);
        EXPECT_EQ(main->ItemCount(group), int32_t(items.size())) << "data.chk group " << group;
        for (const TCatalogueItem* entry : items) ExpectItem(*main, group, *entry, entry->iWidth, entry->iHeight, "data.chk");
        main->ReleaseGroup(group);
    }

    for (EPack kind : {EPack::EIcons, EPack::ELi}) {
        for (int32_t sizeClass = 1; sizeClass <= 3; ++sizeClass) {
            for (int32_t variant = 1; variant <= (kind == EPack::EIcons ? 2 : 1); ++variant) {
                const std::string name =
                    SizedPackName(kind == EPack::EIcons ? "data_i.chk" : "data_li.chk", sizeClass, kind == EPack::EIcons ? variant : 0);
                auto pack = OpenPack(data + "/" + name);
                ASSERT_TRUE(pack) << name;
                // the information item that opening an icon pack asks for
                const uint8_t* info = pack->GetItem(0, 0);
                ASSERT_NE(info, nullptr) << name;
                EXPECT_EQ(info[0], 3);
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(info + 4), 4), "1.00");
                for (int32_t group : catalogue.Groups(kind)) {
                    const int32_t packGroup = kind == EPack::EIcons ? group - KIconGroupShift : group;
                    const auto items = catalogue.GroupItems(kind, group);
                    EXPECT_EQ(pack->ItemCount(packGroup), int32_t(items.size())) << name << " group " << group;
                    for (const TCatalogueItem* entry : items) {
                        ExpectItem(*pack, packGroup, *entry, ScaleIconSide(entry->iWidth, sizeClass, variant),
                                   ScaleIconSide(entry->iHeight, sizeClass, variant), name);
                    }
                    pack->ReleaseGroup(packGroup);
                }
            }
        }
    }
    // The sizes the icon packs are made for, worked out by hand.
    EXPECT_EQ(ScaleIconSide(48, 1, 1), 36);
    EXPECT_EQ(ScaleIconSide(48, 2, 2), 60);
    EXPECT_EQ(ScaleIconSide(48, 3, 2), 90);

    // The contact sheet of every sprite is a PNG.
    std::ifstream sheet(NAV_CONTACT_SHEET, std::ios::binary);
    char signature[8] = {};
    sheet.read(signature, 8);
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

// Every group number that the system's code asks a pack for is catalogued
// (or named as filled by another generator). The asks are found in the
// shapes the code writes them: a literal group in a pack call, a flash
// message's image, a named image or group constant, the groups kept at start.
TEST(ImageCatalogue, EveryGroupTheCodeAsksForIsCatalogued) {
    const TCatalogue& catalogue = Catalogue();
    auto catalogued = [&](int32_t aGroup) {
        return !catalogue.GroupItems(EPack::EMain, aGroup).empty() || !catalogue.GroupItems(EPack::EIcons, aGroup).empty() ||
               catalogue.IsElsewhere(EPack::EMain, aGroup);
    };
    // (a theme's own image, Theme()->GetImage, is the theme's, not a group)
    const std::regex call(R"((?:^|[^>])\b(?:LoadGroup|KeepGroup|GetSprite|GetImage|GetRawItem|keep)\(\s*(\d+)\s*[,)])");
    // (text, duration, image, kind 23 or 25 [, extra])
    const std::regex flash(R"(ShowFlashMessage\(.*\b(\d+),\s*(?:23|25)\s*(?:,\s*\d+\s*)?\))");
    // (names of texts and of sizes are no images)
    const std::regex constant(R"(\bK(?!Text)\w*(?:Image|PaletteGroup|ImageSet)(?!s|Side|Size)\w*\s*=\s*(\d+)(\s*\*\s*65536)?\s*;)");
    const std::regex keptList(R"(\bKListed\[\]\s*=\s*\{([^}]*)\})");
    const std::regex keptRange(R"(for \(int32_t g = (\d+); g <= (\d+); \+\+g\) keep\(g\))");
    const std::regex number(R"(\d+)");
    std::set<int32_t> asked;
    int files = 0;
    // Every folder of the system's code, those that draw above all.
    for (const char* folder : {"app", "device", "graphics", "render", "ui", "screens", "DataCore", "positioning", "routing",
                               "search", "tracking", "guidance", "host"}) {
        const std::filesystem::path root = std::filesystem::path(NAV_SOURCE_DIR) / folder;
        if (!std::filesystem::exists(root)) continue;
        for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
            const std::string ext = file.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            ++files;
            std::ifstream in(file.path());
            std::string source;
            // Line by line, and only lines that can hold an ask: the regexes are slow.
            while (std::getline(in, source)) {
                if (source.find("Group") == std::string::npos && source.find("Flash") == std::string::npos &&
                    source.find("Image") == std::string::npos && source.find("Sprite") == std::string::npos &&
                    source.find("keep(") == std::string::npos && source.find("KListed") == std::string::npos) {
                    continue;
                }
                // Each rule only on the lines that hold its own words: a rule
                // cannot match without them, and each try costs.
                auto has = [&](const char* aWord) { return source.find(aWord) != std::string::npos; };
                const bool mayCall = has("LoadGroup(") || has("KeepGroup(") || has("GetSprite(") || has("GetImage(") ||
                                     has("GetRawItem(") || has("keep(");
                const bool mayFlash = has("ShowFlashMessage(");
                const bool mayConstant = has("=") && (has("Image") || has("PaletteGroup"));
                for (const auto& [rule, may] : {std::pair{&call, mayCall}, {&flash, mayFlash}, {&constant, mayConstant}}) {
                    if (!may) continue;
                    for (std::sregex_iterator it(source.begin(), source.end(), *rule), end; it != end; ++it) {
                        const int32_t value = std::stoi((*it)[1]);
                        if (value > 0) asked.insert(value);
                    }
                }
                std::smatch match;
                if (has("KListed") && std::regex_search(source, match, keptList)) {
                    const std::string list = match[1];
                    for (std::sregex_iterator n(list.begin(), list.end(), number), end; n != end; ++n) {
                        asked.insert(std::stoi(n->str()));
                    }
                }
                if (has("keep(g)") && std::regex_search(source, match, keptRange)) {
                    for (int32_t g = std::stoi(match[1]); g <= std::stoi(match[2]); ++g) asked.insert(g);
                }
            }
        }
    }
    EXPECT_GT(files, 100);
    // What the start-up asks for today, found by the rules above.
    for (int32_t group : {1, 134, 185, 186, 195, 352, 496}) EXPECT_EQ(asked.count(group), 1u) << group;
    for (int32_t group : asked) EXPECT_TRUE(catalogued(group)) << "the code asks for group " << group;
}

// The codings the generator writes draw back, through the canvas's own
// blits, to the picture it was given: transparent where the key was.
TEST(ImageCatalogue, SpriteCodingsDrawBackAsPainted) {
    constexpr int32_t w = 13, h = 9;
    std::vector<uint16_t> picture(w * h, KKey565);
    for (int32_t y = 1; y < 8; ++y) {
        for (int32_t x = 2; x < 11; ++x) {
            if ((x + y) % 5 == 0) continue;  // holes inside the box
            picture[y * w + x] = Rgb565((x * 7 + y * 3) % 216);  // palette colours survive 8 bits
        }
    }
    picture[8 * w + 12] = Rgb565(215);  // a lone pixel stretches the box to the corner
    for (int32_t depth : {8, 16}) {
        for (bool runs : {false, true}) {
            SCOPED_TRACE(std::to_string(depth) + (runs ? "-bit runs" : "-bit plain"));
            const TSpriteBlock block = runs ? RunLengthSprite(picture, w, h, depth) : PlainSprite(picture, w, h, depth);
            const std::vector<uint8_t> bytes = SpriteBytes(block);
            ASSERT_EQ(CSprite::Check(bytes.data(), int32_t(bytes.size())), 0);
            const CSprite* sprite = CSprite::FromBytes(bytes.data());
            ASSERT_EQ(sprite->Width(), w);
            ASSERT_EQ(sprite->Height(), h);
            CPalette palette;
            CCanvas canvas(&palette);
            ASSERT_TRUE(canvas.Create(TPoint(w, h), 16));
            canvas.FillRectRgb(TRect(0, 0, w, h), 0x0000FF, 0);
            if (runs) canvas.DrawRle(TPoint(0, 0), sprite);
            else canvas.DrawSprite(TPoint(0, 0), sprite, 1);
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    uint16_t got;
                    std::memcpy(&got, canvas.Pixels() + y * canvas.Stride() + 2 * x, 2);
                    const uint16_t want = picture[y * w + x] == KKey565 ? PackRgb565(0, 0, 255) : picture[y * w + x];
                    EXPECT_EQ(got, want) << x << "," << y;
                }
            }
        }
    }
}

TEST(PackDump, ListsGroupsAndItems) {
    packwriter::TPackBuilder pack;
    pack.AddGroup();
    pack.AddInfo("1.00", {});
    pack.AddGroup();
    pack.AddRaw("abc", 3);
    std::vector<uint16_t> picture(24 * 16, Rgb565(215));
    picture[0] = KKey565;
    const TSpriteBlock plain = PlainSprite(picture, 24, 16, 16);
    pack.AddSprite(plain.iFlags, 24, 16, plain.iData);
    const TSpriteBlock runs = RunLengthSprite(picture, 20, 16, 8);
    pack.AddSprite(runs.iFlags, 20, 16, runs.iData);
    // A folder of its own: test runs of other build trees may run at the same time.
    const test::TTempFolder folder;
    const std::string path = folder.Os("packdump_test.chk");
    pack.WriteFile(path);
    int status = -1;
    const std::string listing = Output(std::string(NAV_PACKDUMP) + " " + path, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(listing, "pack " + path + "\n"
                       "groups 2\n"
                       "group 0 items 1 bytes 20\n"
                       "  item 0 information version \"1.00\" entries 0\n"
                       // count and offsets 16, raw 8, plain 4 + 768, runs 4 + 4 + 353 rounded up to 364
                       "group 1 items 3 bytes 1160\n"
                       "  item 0 raw 3 bytes\n"
                       "  item 1 sprite 24x16 16-bit plain\n"
                       "  item 2 sprite 20x16 8-bit run-length box 20x16+0+0\n");
    // Not a pack: a clear message and exit code 1.
    const std::string junk = folder.Os("packdump_junk.chk");
    std::ofstream(junk) << "this is no pack";
    Output(std::string(NAV_PACKDUMP) + " " + junk + " 2>&1", &status);
    EXPECT_EQ(status, 1);
}

} // namespace
