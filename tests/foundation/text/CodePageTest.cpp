#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/text/CodePage.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace code_page_test {

namespace {

namespace fs = std::filesystem;

const Tbuf<512> KData(NAV_DATA_DIR);  // the generated "cp" folder lies below

std::vector<uint32_t> CodePoints(const Tdes& aText) {
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < aText.Length(); ++i) out.push_back(DecodeWideChar(aText.CharAt(i)));
    return out;
}

std::string Bytes(const Tdes& aText) { return std::string(reinterpret_cast<const char*>(aText.Ptr()), aText.ByteLength()); }

// A data folder of its own with one hand-made table file.
struct TTempFolder {
    fs::path iPath;
    TTempFolder() {
        iPath = fs::temp_directory_path() / ("nav_cp_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(iPath);
        fs::create_directories(iPath / "cp");
    }
    ~TTempFolder() { fs::remove_all(iPath); }
    void Write(const char* aName, const std::vector<uint8_t>& aBytes) {
        std::ofstream f(iPath / "cp" / aName, std::ios::binary);
        f.write(reinterpret_cast<const char*>(aBytes.data()), std::streamsize(aBytes.size()));
    }
    Tbuf<512> Folder() const { return Tbuf<512>((iPath.string() + "/").c_str()); }
};

TEST(CodePage, EveryTableConvertsBothWays) {
    struct Case { int32_t kind; std::vector<uint32_t> text; std::string bytes; };
    const Case cases[] = {
        {2, {0x4E2D, 0x6587}, "\xA4\xA4\xA4\xE5"},
        {3, {0x4E2D, 0x6587}, "\xD6\xD0\xCE\xC4"},
        {4, {0x391, 0x3A9, 0x3AC, 0x3CE}, "\xC1\xD9\xDC\xFE"},
        {5, {0x391, 0x3A9, 0x3AC, 0x3CE}, "\x80\x97\xE1\xE9"},
        {6, {0x391, 0x3A9, 0x3AC, 0x3CE}, "\xA4\xD5\x9B\xFD"},
        {7, {0x391, 0x3A9, 0x3AC, 0x3CE}, "\xC1\xD9\xDC\xFE"},
        {8, {0x410, 0x42F, 0x451, 0x404}, "\xC0\xDF\xB8\xAA"},
        {9, {0x410, 0x42F, 0x451, 0x404}, "\xE1\xF1\xA3\xB4"},
        {10, {0x410, 0x42F, 0x451, 0x416}, "\xE1\xF1\xA3\xF6"},
        {11, {0x410, 0x42F, 0x451, 0x404}, "\xB0\xCF\xF1\xA4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CCodePage* cp = new CCodePage;
        ASSERT_EQ(cp->SetActive(KData, c.kind), 1);
        TCodePageSlot& slot = *cp->Active();
        // Bytes to text, with ASCII passing through on both sides.
        std::string input = "x" + c.bytes + "1";
        Tbuf<64> out;
        ASSERT_EQ(cp->ToTdes(slot, out, reinterpret_cast<const uint8_t*>(input.data()), int32_t(input.size())), 1);
        std::vector<uint32_t> expected = {'x'};
        expected.insert(expected.end(), c.text.begin(), c.text.end());
        expected.push_back('1');
        EXPECT_EQ(CodePoints(out), expected);
        EXPECT_EQ(out.Ptr()[out.ByteLength()], 0);
        // Text to bytes, character by character.
        std::string back;
        for (uint32_t u : expected) {
            uint8_t b[4];
            int32_t n = cp->FromUnicode(slot, b, u);
            back.append(reinterpret_cast<const char*>(b), size_t(n));
        }
        EXPECT_EQ(back, input);
        // A character the code page lacks: "?", or its own byte below 256.
        uint8_t b[4];
        ASSERT_EQ(cp->FromUnicode(slot, b, 0x0E01), 1);
        EXPECT_EQ(b[0], '?');
        delete cp;
    }
}

TEST(CodePage, BuiltInKinds) {
    CCodePage* cp = new CCodePage;
    Tbuf<64> out;
    ASSERT_EQ(cp->SetActive(KData, ECodePage8Bit), 1);
    EXPECT_EQ(cp->ToTdes(*cp->Active(), out, reinterpret_cast<const uint8_t*>("A\xE9"), 2), 1);
    EXPECT_EQ(Bytes(out), "A\xE9");
    EXPECT_FALSE(out.IsWide());

    ASSERT_EQ(cp->SetActive(KData, ECodePageUtf16), 1);
    EXPECT_EQ(cp->ToTdes(*cp->Active(), out, reinterpret_cast<const uint8_t*>("A\0\x10\x04"), 4), 1);
    EXPECT_EQ(CodePoints(out), (std::vector<uint32_t>{'A', 0x410}));
    uint8_t b[4];
    EXPECT_EQ(cp->FromUnicode(*cp->Active(), b, 0x410), 2);
    EXPECT_EQ(b[0], 0x10);
    EXPECT_EQ(b[1], 0x04);
    // An odd last byte is no character: it passes through.
    EXPECT_EQ(cp->ToTdes(*cp->Active(), out, reinterpret_cast<const uint8_t*>("A\0B"), 3), 1);
    EXPECT_EQ(CodePoints(out), (std::vector<uint32_t>{'A', 'B'}));

    TCodePageSlot* utf8 = cp->Get(KData, ECodePageUtf8);
    ASSERT_NE(utf8, nullptr);
    EXPECT_EQ(cp->Active()->iKind, ECodePageUtf16);  // Get leaves the active slot alone
    EXPECT_EQ(cp->ToTdes(*utf8, out, reinterpret_cast<const uint8_t*>("\xC3\xA9\xE2\x82\xAC\x80"), 0), 1);
    EXPECT_EQ(CodePoints(out), (std::vector<uint32_t>{0xE9, 0x20AC, 0x20AC}));  // a lone 0x80 is the 8-bit euro
    EXPECT_EQ(cp->FromUnicode(*utf8, b, 0x20AC), 3);

    // A kind without a file is accepted and passes bytes through, also in a
    // slot that held a table before.
    TCodePageSlot* greek = cp->Get(KData, ECodePageGreek);
    uint32_t code;
    ASSERT_EQ(cp->ToUnicode(*greek, code, reinterpret_cast<const uint8_t*>("\xC1"), 1), 1);
    ASSERT_EQ(cp->Load(*greek, KData, 99), 1);
    EXPECT_EQ(cp->ToUnicode(*greek, code, reinterpret_cast<const uint8_t*>("\xC1"), 1), 0);
    EXPECT_EQ(cp->FromUnicode(*greek, b, 0x391), 1);
    EXPECT_EQ(b[0], '?');
    ASSERT_EQ(cp->SetActive(KData, 99), 1);
    EXPECT_EQ(cp->ToTdes(*cp->Active(), out, reinterpret_cast<const uint8_t*>("\xC0z"), 2), 1);
    EXPECT_EQ(Bytes(out), "\xC0z");
    EXPECT_EQ(cp->FromUnicode(*cp->Active(), b, 0x410), 1);
    EXPECT_EQ(b[0], '?');
    EXPECT_EQ(cp->SetActive(KData, -1), 0);
    EXPECT_EQ(cp->Get(KData, -1), nullptr);
    EXPECT_EQ(cp->ToTdes(*cp->Active(), out, reinterpret_cast<const uint8_t*>(""), 0), 0);
    EXPECT_EQ(out.ByteLength(), 0);
    delete cp;
}

TEST(CodePage, SlotsAreReusedAndReplaced) {
    CCodePage* cp = new CCodePage;
    EXPECT_EQ(cp->Active(), nullptr);
    ASSERT_EQ(cp->SetActive(KData, ECodePageCyrillic), 1);
    TCodePageSlot* cyrillic = cp->Active();
    uint32_t code;
    ASSERT_EQ(cp->ToUnicode(*cyrillic, code, reinterpret_cast<const uint8_t*>("\xC0"), 1), 1);  // loads the table
    const uint16_t* table = cyrillic->iTable;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(cp->SetActive(KData, ECodePageCyrillic), 1);  // no second load
    EXPECT_EQ(cp->Active(), cyrillic);
    EXPECT_EQ(cyrillic->iTable, table);

    ASSERT_EQ(cp->SetActive(KData, ECodePageGreek), 1);
    TCodePageSlot* greek = cp->Active();
    EXPECT_NE(greek, cyrillic);
    ASSERT_EQ(cp->SetActive(KData, ECodePageCyrillic), 1);
    ASSERT_EQ(cp->SetActive(KData, ECodePageKoi8R), 1);  // replaces the slot that is not active
    EXPECT_EQ(cp->Active(), greek);
    EXPECT_EQ(greek->iKind, ECodePageKoi8R);
    EXPECT_EQ(cyrillic->iKind, ECodePageCyrillic);

    // A loaded buffer large enough is reused at once.
    ASSERT_EQ(cp->ToUnicode(*greek, code, reinterpret_cast<const uint8_t*>("\xE1"), 1), 1);
    EXPECT_EQ(code, 0x410u);
    ASSERT_EQ(cp->Load(*greek, KData, ECodePageKoi8U), 1);
    EXPECT_NE(greek->iTable, nullptr);
    ASSERT_EQ(cp->ToUnicode(*greek, code, reinterpret_cast<const uint8_t*>("\xB4"), 1), 1);
    EXPECT_EQ(code, 0x404u);
    delete cp;
}

TEST(CodePage, ByteOrderComparisons) {
    CCodePage* cp = new CCodePage;
    TCodePageSlot* koi8 = cp->Get(KData, ECodePageKoi8R);
    ASSERT_NE(koi8, nullptr);
    // KOI8-R puts the small letters before the capitals.
    EXPECT_EQ(cp->CompareCodes(*koi8, 0x410, 0x430), 1);
    EXPECT_EQ(cp->CompareCodes(*koi8, 0x430, 0x410), -1);
    EXPECT_EQ(cp->CompareCodes(*koi8, 0x410, 0x410), 0);
    Tbuf<32> a, b;
    a.AppendChar(EncodeWideChar(0x430));
    b.AppendChar(EncodeWideChar(0x410));
    EXPECT_EQ(cp->CompareTexts(*koi8, a, b), -1);
    b.SetLength(0);
    b.AppendChar(EncodeWideChar(0x430));
    b.AppendChar('x');
    EXPECT_EQ(cp->CompareTexts(*koi8, a, b), -1);  // a proper prefix is smaller
    TCodePageSlot* big5 = cp->Get(KData, ECodePageBig5);
    EXPECT_EQ(cp->CompareCodes(*big5, 'A', 0x4E2D), -1);  // one byte before two
    delete cp;
}

TEST(CodePage, DoubleByteDetails) {
    CCodePage* cp = new CCodePage;
    ASSERT_EQ(cp->SetActive(KData, ECodePageGbk), 1);
    TCodePageSlot& gbk = *cp->Active();
    uint32_t code = 0;
    // A lead byte at the end of the input is no character.
    EXPECT_EQ(cp->ToUnicode(gbk, code, reinterpret_cast<const uint8_t*>("\xD6"), 1), 0);
    EXPECT_EQ(code, 0xD6u);
    EXPECT_EQ(cp->ToUnicode(gbk, code, reinterpret_cast<const uint8_t*>("\xD6\xD0"), 2), 2);
    EXPECT_EQ(code, 0x4E2Du);
    uint8_t b[4];
    EXPECT_EQ(cp->FromUnicode(gbk, b, 0x20AC), 1);  // not in this table
    EXPECT_EQ(b[0], '?');
    EXPECT_EQ(cp->FromUnicode(gbk, b, 'A'), 1);
    EXPECT_EQ(b[0], 'A');

    // Conversion in place, cut at a character boundary when out is full.
    Tbuf<8> out;
    out.CopyBytes("\xD6\xD0\xCE\xC4\xD6\xD0", 6);
    ASSERT_EQ(cp->ToTdes(gbk, out, out.Ptr(), out.ByteLength()), 1);
    EXPECT_EQ(CodePoints(out), (std::vector<uint32_t>{0x4E2D, 0x6587}));
    EXPECT_EQ(out.ByteLength(), 6);
    out.CopyBytes("\xD6\xD0" "ab", 4);
    ASSERT_EQ(cp->ToTdes(gbk, out, out.Ptr(), 4), 1);
    // Three characters fill all 8 bytes: the last one gives way to the NUL.
    EXPECT_EQ(CodePoints(out), (std::vector<uint32_t>{0x4E2D, 'a'}));
    EXPECT_EQ(out.ByteLength(), 6);

    Tbuf<64> big;
    big.CopyBytes("\xD6\xD0" "ab", 4);
    {
        test::ScopedAllocFailure fail(1);  // the conversion buffer cannot be had
        TCodePageSlot* fresh = cp->Get(KData, ECodePageBig5);
        EXPECT_EQ(cp->ToTdes(*fresh, big, big.Ptr(), big.ByteLength()), 0);
    }
    delete cp;
}

TEST(CodePage, HandMadeDoubleByteTable) {
    // Codes 0x8140 (U+4E00) and 0x8141 (unmapped, sharing its slot with the
    // reverse entry of U+20AB); the reverse table maps U+20AC to the single
    // byte 0x80.
    TTempFolder folder;
    folder.Write("cp950.bin", {1, 0, 2, 0x40, 0x81, 0xAB, 0x20, 0x41, 0x81, 0xAC, 0x20,
                               0x00, 0x4E, 0xFF, 0xFF, 0x80, 0x00});
    CCodePage* cp = new CCodePage;
    ASSERT_EQ(cp->SetActive(folder.Folder(), ECodePageBig5), 1);
    TCodePageSlot& slot = *cp->Active();
    uint32_t code;
    EXPECT_EQ(cp->ToUnicode(slot, code, reinterpret_cast<const uint8_t*>("\x81\x40"), 2), 2);
    EXPECT_EQ(code, 0x4E00u);
    EXPECT_EQ(cp->ToUnicode(slot, code, reinterpret_cast<const uint8_t*>("\x81\x41"), 2), 0);
    uint8_t b[4];
    EXPECT_EQ(cp->FromUnicode(slot, b, 0x20AC), 1);
    EXPECT_EQ(b[0], 0x80);
    EXPECT_EQ(cp->FromUnicode(slot, b, 0x20AB), 1);  // unmapped
    EXPECT_EQ(b[0], '?');
    EXPECT_EQ(cp->FromUnicode(slot, b, 0x4E00), 1);  // outside the reverse range
    EXPECT_EQ(b[0], '?');
    delete cp;
}

TEST(CodePage, MalformedTablesAreRefused) {
    TTempFolder folder;
    Tbuf<512> path = folder.Folder();
    std::vector<uint8_t> good = {1, 0, 1, 0xC0, 0, 0, 0, 0xC1, 0, 0, 0, 0x10, 0x04, 0x11, 0x04};
    struct Case { const char* what; std::vector<uint8_t> bytes; int32_t result; };
    std::vector<uint8_t> eleven(good.begin(), good.begin() + 11);
    std::vector<uint8_t> width3 = good;
    width3[2] = 3;
    std::vector<uint8_t> format2 = good;
    format2[0] = 2;
    std::vector<uint8_t> shortTable = good;  // announces codes 0xC0 to 0xC2
    shortTable[7] = 0xC2;
    std::vector<uint8_t> reversed = good;
    reversed[3] = 0xC5;
    const Case cases[] = {
        {"good", good, 1},           {"11 bytes", eleven, 0},   {"width 3", width3, 0},
        {"format 2", format2, 0},    {"short table", shortTable, 0}, {"last before first", reversed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("cp1251.bin", c.bytes);
        CCodePage* cp = new CCodePage;
        EXPECT_EQ(cp->SetActive(path, ECodePageCyrillic), c.result);
        Tbuf<32> out;
        cp->ToTdes(*cp->Active(), out, reinterpret_cast<const uint8_t*>("\xC0\xC1z"), 3);
        if (c.result) {
            EXPECT_EQ(CodePoints(out), (std::vector<uint32_t>{0x410, 0x411, 'z'}));
        } else {
            EXPECT_EQ(Bytes(out), "\xC0\xC1z");  // bytes pass through
        }
        delete cp;
    }
    // A missing file, and a failed load that must not leave the old table in use.
    CCodePage* cp = new CCodePage;
    folder.Write("cp1251.bin", good);
    TCodePageSlot* slot = cp->Get(path, ECodePageCyrillic);
    uint32_t code;
    ASSERT_EQ(cp->ToUnicode(*slot, code, reinterpret_cast<const uint8_t*>("\xC0"), 1), 1);
    EXPECT_EQ(cp->Load(*slot, path, ECodePageGreek), 0);  // no cp1253.bin here
    EXPECT_EQ(cp->ToUnicode(*slot, code, reinterpret_cast<const uint8_t*>("\xC0"), 1), 0);
    EXPECT_EQ(cp->SetActive(path, ECodePageGreek), 0);
    delete cp;
}

} // namespace

}  // namespace code_page_test
