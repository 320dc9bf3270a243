// The global settings file: round trip, older versions, the kept tail, the
// time-zone and voice encodings, and a clamped value that must not stop the
// rest of the file from loading.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/settings/GameSettings.h"
#include "app/settings/SettingsStreamFields.h"
#include "foundation/time/WallClock.h"
#include "tests/app/settings/SettingsTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace global_settings_file_test {

namespace {

using test::TFakeSettingsHost;

// Writes global settings to disk or memory streams, reads them back into a fresh object and
// compares numbered words, texts and dates. SaveTo and LoadFrom both go through LoadOrSaveGlobal,
// which saves or loads depending on how the stream was opened. Round-trip tests use two objects on
// one fake host, so whatever the second one holds beyond its defaults came from the file or from
// the static volume and time-zone values. Those statics belong to no single object, so they are
// reset before each test. CompactBase and OldBase build files of chosen versions by hand, for
// layouts the current writer no longer produces.
std::string S(const Tdes& aText) { return test::Bytes(aText); }

// Returns the error of opening, or else that of closing. The result of LoadOrSaveGlobal is not
// passed on here, unlike in LoadFrom, so a zero means the stream was opened and closed without
// error.
int32_t SaveTo(CGameSettings& aSettings, const std::string& aPath) {
    std::unique_ptr<CSerialStream> stream(new CSerialStream);
    const int32_t error = stream->Open(true, Tptr(aPath.c_str()));
    if (error) return error;
    aSettings.LoadOrSaveGlobal(*stream);
    return stream->Close();
}

// Hands back the error of LoadOrSaveGlobal and ignores that of Close, so callers can tell a
// refused file (KErrVersion) from one that loaded.
int32_t LoadFrom(CGameSettings& aSettings, const std::string& aPath) {
    std::unique_ptr<CSerialStream> stream(new CSerialStream);
    int32_t error = stream->Open(false, Tptr(aPath.c_str()));
    if (error) return error;
    error = aSettings.LoadOrSaveGlobal(*stream);
    stream->Close();
    return error;
}

class GlobalSettingsTest : public testing::Test {
protected:
    // The volume and the time-zone offset outlive each settings object. Without the reset, the 42
    // that the round-trip test stores would still be there for the next test. Feature 53 is what
    // lets a volume of 0 stand; one test removes it to get the clamp.
    void SetUp() override {
        CGameSettings::StoredVolume() = 0;
        CGameSettings::StoredTimeZoneOffset() = 0;
        iHost.iFeatures = {51, 52, 53};
    }
    std::unique_ptr<CGameSettings> New() { return std::make_unique<CGameSettings>(iHost); }
    std::string Path(const char* aName = "newsettings.dat") { return iTmp.Os(aName); }

    // Members are built in the order of declaration and the host takes its root from the folder,
    // so the folder has to stay declared first.
    test::TTempFolder iTmp;
    TFakeSettingsHost iHost{iTmp.Os()};
};

// Checks the constructor alone; no file is read here. Other tests lean on these values when they
// expect a word that is absent from a file to keep its default.
TEST_F(GlobalSettingsTest, ConstructionGivesTheDefaults) {
    auto s = New();
    CGameSettings& w = *s;
    EXPECT_EQ(w[3], CGameSettings::KSentinel);
    EXPECT_EQ(w[809], CGameSettings::KSentinel);
    // Warning categories lie one after another from word 40148, 136 words each. The sound of
    // category 7 is therefore at 40148 + 952 + 3 = 41103, and the on flag is at offset 134 of each
    // record.
    const struct { int32_t word, value; } cases[] = {
        {2, 0}, {52, 20}, {356, 29}, {360, 4000}, {377, 70}, {395, 11}, {396, 10}, {674, 4}, {688, -1},
        {790, 80}, {793, 920}, {797, 1070}, {800, 70}, {801, 80}, {802, 15}, {825, 8800}, {869, 86401},
        {888, 4800}, {919, 7311}, {924, 3}, {931, -1}, {32343, -86400}, {38157, 1024}, {38289, 1016},
        {38422, 1025}, {38934, 193}, {41918, -1}, {41952, -1}, {39602, -1}, {39610, -1}, {38991, 0},
        {38992, -1}, {375, 1}, {663, 0}, {672, 1}, {665, 1},
        // warning-category records: value, distance, kind, sound and the on flag
        {40148 + 136 * 6, 12}, {40148 + 136 * 0 + 1, 5000}, {40148 + 136 * 7 + 3, 1019},
        {40148 + 136 * 8 + 3, 1021}, {40148 + 136 * 0 + 3, 1017}, {40148 + 136 * 3 + 134, 0},
        {40148 + 136 * 2 + 134, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(w[c.word], c.value) << "word " << c.word;
    // Indexes 7 and -1 are outside the display settings and give -1 rather than reading a
    // neighbouring word.
    EXPECT_EQ(s->GetDisplaySetting(7), -1);
    EXPECT_EQ(s->GetDisplaySetting(-1), -1);
    EXPECT_EQ(s->GetDisplaySetting(1), 15);
    // The setter writes through to word 812, one of the words that the files store.
    s->SetMetricUnits(1);
    EXPECT_EQ(w[812], 1);
}

// The host's model is consulted at construction, so changing iModel between two calls of New is
// enough to get other defaults. Model 43 turns words 663, 665 and 672 to the opposite of what the
// previous test expects, and model 20 does so for word 375.
TEST_F(GlobalSettingsTest, DeviceDependentDefaults) {
    iHost.iModel = 43;
    auto s = New();
    EXPECT_EQ((*s)[663], 1);
    EXPECT_EQ((*s)[667], 1);
    EXPECT_EQ((*s)[672], 0);
    EXPECT_EQ((*s)[665], 0);
    EXPECT_EQ((*s)[839], 1);
    iHost.iModel = 20;
    auto t = New();
    EXPECT_EQ((*t)[375], 0);
}

// Every stored word of every block, set away from its default.
void MutateAll(CGameSettings& s, const std::string& aRoot) {
    // A word that is stored but missing from this table may keep its default in both objects, and
    // the round trip would then pass even if it were never written. A new stored word therefore
    // needs a row here, with a value that the reader accepts unchanged.
    const struct { int32_t word, value; } words[] = {
        {2, 1}, {4, 1}, {675, 1}, {812, 1}, {805, 2}, {872, 1}, {801, 55}, {802, 33}, {384, 1}, {385, 1},
        {386, 1}, {395, 3}, {396, 5}, {657, 1}, {659, 1}, {665, 0}, {798, -5}, {799, 2}, {807, 5}, {874, 0},
        {883, 0}, {884, 0}, {885, 0}, {886, 12345}, {887, 5}, {888, 38400}, {804, 0}, {8, 1}, {674, 3},
        {5, 0}, {676, 1}, {373, 1}, {374, 0}, {667, 1}, {16, 1}, {663, 1}, {17, 1}, {18, 77}, {677, 9},
        {668, 1}, {669, 0}, {671, 0}, {375, 1}, {378, 1}, {6, 1}, {351, 0x55}, {354, 0}, {769, 0}, {770, 1},
        {355, 0}, {788, 4}, {790, 150}, {789, 1}, {7, 1}, {875, 2}, {835, 0x10002}, {836, 1}, {837, 0},
        {839, 1}, {840, 1}, {844, 1}, {785, 1}, {358, 2}, {359, 1}, {360, 5000}, {9, 1}, {49, 3}, {686, 0},
        {52, 0x48}, {331, 7}, {32, 1}, {34, 0}, {38, 0}, {39, 1}, {41, 1}, {43, 1}, {48, 1}, {50, 1},
        {51, 1}, {867, 1}, {869, 123}, {871, 4}, {870, 5}, {12, 1}, {389, 0}, {391, 1}, {379, 1}, {381, 1},
        {376, 1}, {361, 1}, {362, 2}, {363, 3}, {673, 1}, {42, 0}, {678, 4}, {681, 5}, {679, 6}, {680, 3},
        {38144, 1}, {38145, 2}, {38146, 3}, {38143, 9}, {15, 0}, {13, 1}, {670, 1}, {672, 0}, {32343, -5},
        {32348, 0}, {823, 4}, {332, 0}, {334, 1}, {333, 0}, {33, 1}, {10, 1}, {658, 1}, {11, 1}, {825, 7},
        {38989, 0}, {826, 5}, {824, 6}, {683, 1}, {685, 1}, {793, 950}, {794, 1}, {795, 1}, {846, 1},
        {847, 1}, {848, 0}, {850, 0}, {851, 0}, {852, 1}, {38147, 0}, {38148, 0}, {38149, 8}, {827, 9},
        {687, 2}, {792, 1}, {38937, 1}, {38938, 0}, {38936, 1}, {38934, 0x41}, {38935, 2}, {38939, 3},
        {833, 7}, {828, 1}, {829, 2}, {830, 3}, {831, 4}, {832, 5}, {882, 0}, {843, 1}, {868, 1},
        {38151, 1}, {38152, 1}, {38153, 1}, {39005, 0}, {38991, 2}, {38992, 10}, {38993, 20}, {796, 900},
        {797, 1000}, {38154, 3}, {821, 1}, {822, 2}, {38933, 0}, {38155, 1}, {38156, 2}, {41952, 2},
        {41953, 1}, {684, 1}, {38157, 1005}, {38289, -1}, {38422, 1003}, {38288, 0}, {38420, 1},
        {38421, 5}, {38553, 0}, {38150, 1}, {38554, 2}, {390, 1}, {38574, 0}, {38575, 3}, {38576, 4},
        {853, 0}, {38998, 1}, {38999, 30}, {854, 5}, {834, 1}, {39880, 0}, {38976, 1}, {38977, 2},
        {38958, 0}, {38957, 0}, {38985, 0}, {38986, 1}, {38987, 1}, {45077, 1}, {38988, 3}, {38959, 0},
        {876, 2}, {767, 3}, {660, 1}, {38849, 1}, {38852, 1}, {777, 0}, {778, 1}, {775, 0}, {776, 1},
        {38956, 2}, {781, 0}, {782, 1}, {682, 3}, {32378, 2}, {45477, 1}, {39006, 2}, {67, 0}, {849, 0},
        {39007, 3}, {666, 1}, {39602, 100}, {39606, 104}, {39610, 108}, {39622, 1}, {41916, 0}, {768, 5},
        {661, 0}, {38990, 2}, {73, 3}, {877, 2}, {878, 3}, {930, 2}, {357, 3}, {664, 2}, {377, 55}, {382, 1},
        {41917, 1}, {41918, 3}, {388, 1}, {41946, 9},
    };
    for (const auto& w : words) s[w.word] = w.value;
    s.iText19.CopyZ("nineteen");
    s.iHomePhone.CopyZ("+4912345");
    s.iText890.CopyZ("eight-ninety");
    s.iCode915.CopyZ("ABCDEFG");
    // Numbered texts make each element of an array different, so two elements swapped or read
    // twice show up in the comparison.
    for (int32_t i = 0; i < 4; ++i) s.iOwnerTexts[i].CopyZ(("owner " + std::to_string(i)).c_str());
    s.iText38013.CopyZ("text 38013");
    for (int32_t i = 0; i < 3; ++i) s.iWarningSoundTexts[i].CopyZ(("sound " + std::to_string(i)).c_str());
    s.iText38555.CopyZ("text 38555");
    s.iCarSymbolFile.CopyZ("car.bmp");
    for (int32_t i = 0; i < 4; ++i) s.iVehicleTexts[i].CopyZ(("vehicle " + std::to_string(i)).c_str());
    s.iText38978.CopyZ("t38978");
    for (int32_t i = 0; i < 9; ++i) s.iFrequentNames[i].CopyZ(("place " + std::to_string(i)).c_str());
    for (int32_t i = 0; i < 3; ++i) s.iSkinTexts[i].CopyZ(("skin " + std::to_string(i)).c_str());
    s.iText41919.CopyZ("t41919");
    s.iText32336.CopyZ("t32336");
    s.iText32344.CopyZ("abcd");
    s.iDayCustomScheme.CopyZ((aRoot + "/k7/day.col").c_str());
    s.iNightCustomScheme.CopyZ((aRoot + "/k7/night.col").c_str());
    // Dates 2 to 9 each get their own day, for example 1300000000 + 2 * 86400 = 1300172800 for the
    // first. Date 0 is left out because it travels in the per-map file.
    for (int32_t i = 2; i < 10; ++i) s.iDates[i].SetSeconds(1300000000u + uint32_t(i) * 86400u);
}

// Any difference between the writing and the reading order shifts the values that follow, so one
// misplaced field tends to fail at the first word after it. The ASSERT in the loop stops there and
// names that word.
TEST_F(GlobalSettingsTest, SaveThenLoadReproducesEveryWord) {
    auto a = New();
    MutateAll(*a, iTmp.Os());
    CGameSettings::StoredVolume() = 42;
    ASSERT_EQ(SaveTo(*a, Path()), 0);
    // Both objects share the stored volume, so it is cleared between saving and loading; otherwise
    // the 42 expected below would prove nothing about the file.
    CGameSettings::StoredVolume() = 0;
    auto b = New();
    ASSERT_EQ(LoadFrom(*b, Path()), 0);
    EXPECT_EQ(CGameSettings::StoredVolume(), 42);
    EXPECT_EQ((*b)[800], 100);  // the volume reads 100 after every load
    // Words 0 and 1 stay out of the comparison, as does word 800, which loading sets to 100
    // whatever was saved.
    for (int32_t word = 2; word < CGameSettings::KWordCount; ++word) {
        if (word == 800) continue;
        ASSERT_EQ((*a)[word], (*b)[word]) << "word " << word;
    }
    // Text takes the word number at which a text begins and gives the text there, so these are
    // compared as strings up to their length and not only as raw words.
    for (int32_t word : {19, 364, 397, 527, 689, 708, 727, 746, 890, 915, 32336, 32344, 38013, 38158, 38290,
                         38423, 38555, 38577, 38643, 38709, 38775, 38978, 39885, 41919, 45087, 45217, 45347}) {
        EXPECT_EQ(S(*a->Text(word)), S(*b->Text(word))) << "text " << word;
    }
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(S(a->iFrequentNames[i]), S(b->iFrequentNames[i]));
    for (int32_t word : {38841, 38940, 38948, 38960, 38968, 41930, 41938, 45078}) {
        EXPECT_EQ(a->Date(word)->Seconds(), b->Date(word)->Seconds()) << "date " << word;
    }
    // a second save writes the same bytes
    const std::string first = test::ReadBytes(Path());
    // Saving the loaded object again catches values that read back plausibly but are encoded
    // differently the second time. The stored volume is 42 again by now, so it matches too.
    ASSERT_EQ(SaveTo(*b, Path("again.dat")), 0);
    EXPECT_EQ(test::ReadBytes(Path("again.dat")), first);
}

// ---- hand-made files

// The base part with the compact encoding, written by the stream writer; the
// versions in both headers are then set to aVersion.
std::string CompactBase(int32_t aVersion, int32_t aTimeZone, int32_t aVolume) {
    // The buffer is far larger than the base part; Close later reports how many bytes were used,
    // and only those go into the result.
    std::vector<uint8_t> buffer(4096);
    CSerialStream stream;
    stream.OpenMemory(true, buffer.data(), int32_t(buffer.size()));
    settings_fields::SettingsHeader(stream);
    int32_t v;
    // The stream's calls take a variable they can also read into, so a constant has to be copied
    // into v first.
    auto Int = [&](int32_t aValue) { v = aValue; stream.Int(v); };
    auto Bool = [&](int32_t aValue) { v = aValue; stream.Bool(v); };
    // From here on the order and the kind of each call are the file format itself. OldBase lists
    // the same values in the same order, so a change to one usually belongs in the other as well.
    Int(1);                 // language
    uint8_t setup = 3;      // set-up state 1
    stream.Byte(setup);
    Bool(1); Bool(1);       // 675, 812
    Int(2); Bool(1); Bool(1);
    // The time zone goes in still encoded, as 100000 plus the offset, so callers can also pass
    // values outside the valid range.
    Int(aVolume); Int(60); Int(20); Int(aTimeZone);
    Bool(0); Bool(0); Bool(1);
    Int(3); Int(4);
    Bool(1); Bool(0); Bool(1);
    Int(7); Int(3); Bool(1); Bool(1); Bool(0); Bool(1); Bool(0);
    int32_t sized = 9;
    // This value is written as a block of four bytes with its size, not as a compact number; it
    // comes back as word 886.
    stream.Block(&sized, 4);
    Int(3);
    // Later versions appended fields, so each one is written only above the version that lacked
    // it. Version 4060 gets the two flags but no voice, while 4061 gets all three.
    if (aVersion > 4000) Bool(0);
    if (aVersion > 4001) Bool(1);
    if (aVersion > 4060) Int(2000 + 9);
    const int32_t used = stream.Close();
    std::string bytes(reinterpret_cast<char*>(buffer.data()), size_t(used));
    // both headers carry the version right after the bytes 4 and 0
    size_t at = 0;
    // The writer stamps its own version, 4061 (0x0FDD, low byte first), into both headers. Each
    // pass finds one of them, overwrites the four version bytes and moves six bytes on, so that
    // the second pass reaches the second header.
    for (int i = 0; i < 2; ++i) {
        at = bytes.find(std::string("\x04\x00\xDD\x0F\x00\x00", 6), at);
        std::memcpy(&bytes[at + 2], &aVersion, 4);
        at += 6;
    }
    return bytes;
}

// The base part of a file older than the compact encoding: every number is a
// 16-bit length 4 and four bytes; no writer marker.
std::string OldBase(int32_t aVersion) {
    std::string bytes;
    auto raw = [&](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
    auto header = [&] {
        bytes += std::string("\x04\x00", 2);
        raw(&aVersion, 4);
    };
    // Each number takes six bytes: Int(1) gives 04 00 01 00 00 00 on a little-endian machine.
    // Flags and the set-up state are written this way too, where the compact form uses Bool and
    // Byte.
    auto Int = [&](int32_t aValue) {
        bytes += std::string("\x04\x00", 2);
        raw(&aValue, 4);
    };
    header();
    header();
    Int(1);      // language
    Int(3);      // set-up state: 3 reads as 1
    Int(1); Int(1); Int(2); Int(1); Int(1);
    // The last value sets bit 24 on top of 100060. The low bits give the offset 60, and the bit
    // makes IsOffsetDerived return 0, as OlderVersionsRead expects.
    Int(50); Int(60); Int(20); Int(0x1000000 | (100000 + 60));
    Int(0); Int(0); Int(1); Int(3); Int(4); Int(1); Int(0); Int(1);
    Int(7); Int(3); Int(1); Int(1); Int(0); Int(1); Int(0); Int(9); Int(3);
    return bytes;
}

// Ending right after the base part is legal: words that the file lacks keep their defaults and the
// error stays 0. The colour schemes are the exception, since loading replaces the constructed 11
// and 10 with 0 and 7.
TEST_F(GlobalSettingsTest, AFileEndingAfterTheBasePartLoadsWithoutError) {
    for (int32_t version : {4010, 4040, 4060, 4061}) {
        test::WriteBytes(Path(), CompactBase(version, 100000 + 60, 50));
        auto s = New();
        EXPECT_EQ(LoadFrom(*s, Path()), 0) << version;
        CGameSettings& w = *s;
        EXPECT_EQ(w[2], 1);
        EXPECT_EQ(w[4], 1);
        EXPECT_EQ(w[801], 60);
        EXPECT_EQ(w[887], 3);
        // CompactBase writes no 9600, and the constructor's value is 4800, so word 888 is worked
        // out while loading instead of being read.
        EXPECT_EQ(w[888], 9600);
        EXPECT_EQ(w[886], 9);
        EXPECT_EQ(w[674], version > 4060 ? 4 : 4);  // voice number 9 is entry 4; without it the default 4
        EXPECT_EQ(w[8], version > 4001 ? 1 : 0);
        EXPECT_EQ(w[360], 4000);           // not in the file: default
        // Word 41954 counts the unknown bytes kept from the end of a file; nothing follows the
        // base part here.
        EXPECT_EQ(w[41954], 0);
        // no block 7590: the schemes come from the map defaults
        EXPECT_EQ(w[395], 0);
        EXPECT_EQ(w[396], 7);
    }
}

// Version 3818 is still read and 3817 is refused. Both files hold the same values and differ only
// in the version in their headers, so the refusal rests on that number alone.
TEST_F(GlobalSettingsTest, OlderVersionsRead) {
    test::WriteBytes(Path(), OldBase(3818));
    auto s = New();
    EXPECT_EQ(LoadFrom(*s, Path()), 0);
    EXPECT_EQ((*s)[2], 1);
    EXPECT_EQ((*s)[4], 1);
    EXPECT_EQ((*s)[801], 60);
    EXPECT_EQ((*s)[804], 1);  // version 3818 has no clock switch: the default stays
    EXPECT_EQ(CGameSettings::StoredTimeZoneOffset(), 60);
    EXPECT_EQ(IsOffsetDerived(), 0);

    test::WriteBytes(Path(), OldBase(3817));
    auto t = New();
    EXPECT_EQ(LoadFrom(*t, Path()), CSerialStream::KErrVersion);
}

// The offset is the low bits minus 100000 and is valid from -719 to 720; outside that range -1500
// is stored instead. So 99281 gives -719, while 99280 would be -720 and becomes -1500. At the
// upper end 100720 gives 720 and 100721 gives -1500.
TEST_F(GlobalSettingsTest, TimeZoneEncodings) {
    const struct { int32_t stored, offset; } cases[] = {
        {100000 - 720, -1500}, {100000 + 720, 720}, {100000 - 719, -719}, {100000 + 721, -1500},
        {100000 + 60, 60}, {90000, 12345},  // low bits not above 90000: the stored offset is kept
    };
    for (const auto& c : cases) {
        // A value that no valid encoding produces is put in before each load, so the row with
        // 90000 can show that the old offset was left alone.
        CGameSettings::StoredTimeZoneOffset() = 12345;
        test::WriteBytes(Path(), CompactBase(4061, c.stored, 50));
        auto s = New();
        EXPECT_EQ(LoadFrom(*s, Path()), 0);
        EXPECT_EQ(CGameSettings::StoredTimeZoneOffset(), c.offset) << c.stored;
        EXPECT_EQ(IsOffsetDerived(), 1);  // bit 24 clear
    }
}

// A file refers to a voice by number and the settings hold an index into the host's list. From
// 2000 up the number is looked up: 2007 is voice 7, found at entry 2, while 2055 is not found and
// falls back to 0. Plain small values such as 3 and 6 are taken from the old numbering, and -1 and
// -2 pass through unchanged.
TEST_F(GlobalSettingsTest, VoiceReferences) {
    const struct { int32_t stored, index; } cases[] = {
        {2000 + 7, 2}, {2000 + 55, 0}, {1109, -1}, {-1, -1}, {-2, -2}, {1000 + 22, 6}, {3, 3}, {6, 6},
        {19, 0},  // old 19 is voice 91, which no entry has
    };
    for (const auto& c : cases) {
        uint8_t buffer[64];
        CSerialStream out;
        out.OpenMemory(true, buffer, sizeof buffer);
        int32_t v = c.stored;
        out.Int(v);
        const int32_t used = out.Close();
        CSerialStream in;
        ASSERT_EQ(in.OpenMemory(false, buffer, used), 0);
        // No row expects 99, so a reader that leaves the index untouched fails in each case.
        int32_t index = 99;
        settings_fields::Voice(in, iHost, index);
        EXPECT_EQ(index, c.index) << c.stored;
    }
}

// Bytes after the last known block are held in memory and written back at the end, so settings
// that this reader does not know survive a load and a save.
TEST_F(GlobalSettingsTest, UnknownTailBytesSurviveLoadAndSave) {
    auto a = New();
    ASSERT_EQ(SaveTo(*a, Path()), 0);
    std::string tail(4000, '\0');
    // The pattern repeats only every 256 bytes, so a tail that is shifted by a few bytes does not
    // match by accident.
    for (size_t i = 0; i < tail.size(); ++i) tail[i] = char(i * 7 + 3);
    test::WriteBytes(Path(), test::ReadBytes(Path()) + tail);
    auto b = New();
    ASSERT_EQ(LoadFrom(*b, Path()), 0);
    EXPECT_EQ((*b)[41954], 4000);
    ASSERT_EQ(SaveTo(*b, Path("out.dat")), 0);
    const std::string out = test::ReadBytes(Path("out.dat"));
    // The sizes are unsigned; a file shorter than the tail would make the subtraction below wrap
    // around, so the test has to stop here first.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);

    // more than 4000 bytes: none are kept
    test::WriteBytes(Path(), test::ReadBytes(Path()) + "x");
    auto c = New();
    EXPECT_EQ(LoadFrom(*c, Path()), 0);
    EXPECT_EQ((*c)[41954], 0);
}

TEST_F(GlobalSettingsTest, AClampedValueDoesNotStopTheRest) {
    // A unit that allows a volume of 0 writes one; a unit that does not reads it.
    auto a = New();
    a->iText41919.CopyZ("late block");
    (*a)[41946] = 77;
    (*a)[790] = 150;
    // With feature 53 present the writer stores this 0 as it is. Removing the feature before
    // loading makes the same file come back with a volume of 10.
    CGameSettings::StoredVolume() = 0;
    ASSERT_EQ(SaveTo(*a, Path()), 0);
    iHost.iFeatures.erase(53);
    auto b = New();
    EXPECT_EQ(LoadFrom(*b, Path()), 0);
    EXPECT_EQ(CGameSettings::StoredVolume(), 10);
    // This value and the two below are read after the volume, so they arrive only if the
    // correction is not treated as a read error.
    EXPECT_EQ((*b)[790], 150);
    EXPECT_EQ((*b)[41946], 77);
    EXPECT_EQ(S(b->iText41919), "late block");
}

// A list is a count followed by six entries, which is why the two lists begin seven words apart
// (38991 and 38998). A count of 7 cannot fit: loading returns KErrVersion and leaves the list
// empty, with a count of 0 and -1 in the first entry, as after construction.
TEST_F(GlobalSettingsTest, QuickMenuCountOfSevenEmptiesTheList) {
    for (int32_t first : {38991, 38998}) {
        auto a = New();
        (*a)[first] = 7;
        for (int32_t i = 1; i <= 6; ++i) (*a)[first + i] = 10 * i;
        ASSERT_EQ(SaveTo(*a, Path()), 0);
        auto b = New();
        EXPECT_EQ(LoadFrom(*b, Path()), CSerialStream::KErrVersion);
        EXPECT_EQ((*b)[first], 0);
        EXPECT_EQ((*b)[first + 1], -1);
    }
}

// The round-trip test stores 3 in word 38939 and gets it back, while 4 is rejected. The related
// words are then reset together, with 38934 ending at 129 and not at its constructed 193, but the
// load itself still succeeds.
TEST_F(GlobalSettingsTest, BrokenBlockMapCorrectionIsReset) {
    auto a = New();
    (*a)[38939] = 0x4;  // a trust bit outside the allowed set
    (*a)[38937] = 1;
    ASSERT_EQ(SaveTo(*a, Path()), 0);
    auto b = New();
    EXPECT_EQ(LoadFrom(*b, Path()), 0);
    EXPECT_EQ((*b)[38939], 0);
    EXPECT_EQ((*b)[38937], 0);
    EXPECT_EQ((*b)[38934], 129);
}

}  // namespace

namespace {

// A services record in an older layout (two values fewer): the first run
// misreads the blocks after it, the driver's retry with the older layout
// reads the file.
TEST_F(GlobalSettingsTest, TheDriverRetriesWithAnOlderServicesLayout) {
    auto a = New();
    (*a)[796] = 900;
    (*a)[41946] = 77;
    ASSERT_EQ(SaveTo(*a, Path()), 0);
    std::string bytes = test::ReadBytes(Path());
    // block 7013 (tag 8, two bytes) and six values of 0 (one byte each, 27)
    const std::string record = std::string("\x08\x65\x1B", 3) + std::string(6, '\x1B');
    // The search depends on the six services values being 0 in a fresh object; a different default
    // would change the record and stop the test at the next line.
    const size_t at = bytes.find(record);
    ASSERT_NE(at, std::string::npos);
    // Skips the three bytes of the block number and the first four values, then removes the last
    // two, which leaves the shorter record.
    bytes.erase(at + 3 + 4, 2);
    test::WriteBytes(Path(), bytes);
    auto b = New();
    EXPECT_EQ(LoadFrom(*b, Path()), 0);
    // Both words must come through undamaged, so values misread by the first run may not remain
    // after the second.
    EXPECT_EQ((*b)[796], 900);
    EXPECT_EQ((*b)[41946], 77);
}

}  // namespace

// The client parameters' flags go into block 7491 only while the back end's
// services run (feature 22); a file is read by what it holds, as the next
// start reads it before the back end is known again.
TEST_F(GlobalSettingsTest, TheClientParameterFlagsAreReadByWhatTheFileHolds) {
    // Turns the flags into one string, with four characters and a blank per record, so a failed
    // comparison prints which flag of which record differs.
    const auto flagsOf = [](CGameSettings& aSettings) {
        std::string out;
        for (const TClientParameterFlags& f : aSettings.iServices.iParameterFlags)
            out += std::string(f.iPresent ? "P" : "-") + (f.iRequested ? "R" : "-") + (f.iChanged ? "C" : "-") +
                   (f.iPending ? "W" : "-") + " ";
        return out;
    };
    auto a = New();
    a->iServices.iParameterFlags[3] = {true, true, false, true};
    a->iServices.iParameterFlags[6] = {true, false, true, false};
    const std::string kept = flagsOf(*a);
    struct TCase {
        bool iWriteWith, iReadWith;
    };
    // All four combinations are needed. The mixed ones show that the feature decides only what is
    // written: reading has to find the flags without it, and must not expect them when it is
    // present but the file lacks them.
    for (const TCase c : {TCase{true, false}, TCase{true, true}, TCase{false, true}, TCase{false, false}}) {
        SCOPED_TRACE(std::string("written ") + (c.iWriteWith ? "with" : "without") + ", read " +
                     (c.iReadWith ? "with" : "without"));
        if (c.iWriteWith) iHost.iFeatures.insert(22);
        else iHost.iFeatures.erase(22);
        ASSERT_EQ(SaveTo(*a, Path()), 0);
        if (c.iReadWith) iHost.iFeatures.insert(22);
        else iHost.iFeatures.erase(22);
        auto b = New();
        ASSERT_EQ(LoadFrom(*b, Path()), 0);
        // Whatever follows the block is read in its place.
        for (int32_t word = 2; word < CGameSettings::KWordCount; ++word) {
            // Comparing the remaining words detects a flag record that was skipped or read by
            // mistake, because everything stored after it would be out of step.
            if (word == 800) continue;
            ASSERT_EQ((*a)[word], (*b)[word]) << "word " << word;
        }
        // If the flags were written they come back in either reading mode; if not, they must equal
        // those of a newly constructed object.
        EXPECT_EQ(flagsOf(*b), c.iWriteWith ? kept : flagsOf(*New()));
    }
}

}  // namespace global_settings_file_test
