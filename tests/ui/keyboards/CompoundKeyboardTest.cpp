// The Chinese syllable keyboards on the generated dictionary: PinYin and
// Zhuyin syllables, disabled keys, tone keys, candidates and picks; the
// dictionary reader on a hand-assembled file and on damaged ones; the
// generator's refusals; each keyboard written as a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/foundation/files/FileTestSupport.h"
#include "tests/ui/keyboards/KeyboardTestSupport.h"
#include "ui/keyboards/CompoundKeyboards.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace compound_keyboard_test {

using namespace kbtest;

namespace {

void Put16(std::vector<uint8_t>& aOut, uint32_t aValue) {
    aOut.push_back(uint8_t(aValue));
    aOut.push_back(uint8_t(aValue >> 8));
}
void Put32(std::vector<uint8_t>& aOut, uint32_t aValue) {
    Put16(aOut, aValue & 0xFFFF);
    Put16(aOut, aValue >> 16);
}

// One PinYin section assembled by hand: root -B-> node (tones 1 and 3) -A->
// node (tone 3).
std::vector<uint8_t> HandFile() {
    std::vector<uint8_t> section(4, 0);
    Put32(section, 0x80);  // root: key B (index 6, bit 7)
    Put16(section, 11), section.push_back(0);
    Put32(section, 0x40 | 0x5);  // B: key A, tones 0 and 2
    Put16(section, 26), section.push_back(0);
    section.push_back(2);
    section.push_back(1);
    Put16(section, EncodeWideChar(0x516B));
    Put16(section, EncodeWideChar(0x5DF4));
    Put16(section, EncodeWideChar(0x4E0D));
    Put32(section, 0x4);  // BA: tone 2
    section.push_back(1);
    Put16(section, EncodeWideChar(0x628A));
    std::vector<uint8_t> file;
    Put32(file, 257);
    file.push_back(1);
    Put32(file, uint32_t(section.size()));
    file.insert(file.end(), section.begin(), section.end());
    return file;
}

TEST(SyllableDictionaryTest, ReaderFollowsAHandAssembledFile) {
    const std::vector<uint8_t> file = HandFile();
    TSyllableSection section;
    ASSERT_TRUE(section.LoadBytes(file.data(), int32_t(file.size()), 0));
    EXPECT_FALSE(TSyllableSection().LoadBytes(file.data(), int32_t(file.size()), 1));  // no section 1
    TSyllableSection::TNode root, b, ba;
    ASSERT_TRUE(section.ReadNode(TSyllableSection::KRoot, 4, root));
    EXPECT_EQ(section.Child(root, 5), -1);  // no A at the root
    ASSERT_EQ(section.Child(root, 6), 11);
    ASSERT_TRUE(section.ReadNode(11, 4, b));
    std::vector<uint16_t> list;
    ASSERT_TRUE(section.Candidates(b, 0, list));
    EXPECT_EQ(list, (std::vector<uint16_t>{EncodeWideChar(0x516B), EncodeWideChar(0x5DF4)}));
    // The third tone's list lies after the first tone's two candidates.
    ASSERT_TRUE(section.Candidates(b, 2, list));
    EXPECT_EQ(list, (std::vector<uint16_t>{EncodeWideChar(0x4E0D)}));
    EXPECT_FALSE(section.Candidates(b, 1, list));
    ASSERT_TRUE(section.ReadNode(section.Child(b, 5), 4, ba));
    ASSERT_TRUE(section.Candidates(ba, 2, list));
    EXPECT_EQ(list, (std::vector<uint16_t>{EncodeWideChar(0x628A)}));
}

TEST(SyllableDictionaryTest, DamagedFilesGiveNoNodeAndNoRead) {
    const std::vector<uint8_t> good = HandFile();
    const int32_t base = 9;  // the section's first byte in the file
    struct TCase {
        const char* iName;
        int32_t iCut;                  // bytes cut from the end
        int32_t iAt, iValue;           // a byte changed (-1 none)
        int32_t iLoads, iChild, iList;  // loads; B's child found; BA's list read
    } cases[] = {
        {"truncated", 3, -1, 0, 0, 0, 0},
        {"bad magic", 0, 0, 0x02, 0, 0, 0},
        {"section count 0", 0, 4, 0, 0, 0, 0},
        {"child beyond the section", 0, base + 4 + 4 + 2, 0x7F, 1, 0, 0},
        {"count beyond the end", 0, base + 26 + 4, 0x7F, 1, 1, 0},
        {"two-byte count beyond the end", 0, base + 26 + 4, 0xFF, 1, 1, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        std::vector<uint8_t> file = good;
        file.resize(file.size() - size_t(c.iCut));
        if (c.iAt >= 0) file[size_t(c.iAt)] = uint8_t(c.iValue);
        TSyllableSection section;
        EXPECT_EQ(section.LoadBytes(file.data(), int32_t(file.size()), 0), c.iLoads);
        if (!c.iLoads) continue;
        TSyllableSection::TNode root, b, ba;
        ASSERT_TRUE(section.ReadNode(TSyllableSection::KRoot, 4, root));
        const bool child = section.ReadNode(section.Child(root, 6), 4, b);
        EXPECT_EQ(child, c.iChild != 0);
        if (!child) continue;
        std::vector<uint16_t> list;
        ASSERT_TRUE(section.ReadNode(section.Child(b, 5), 4, ba));
        EXPECT_EQ(section.Candidates(ba, 2, list), c.iList != 0);
    }
}

class ChineseKeyboardTest : public testing::Test {
protected:
    void Open(int32_t aBit, int32_t aWidth = 480, int32_t aHeight = 272) {
        iInput = std::make_unique<TInputScreen>(aWidth, aHeight);
        iInput->Keyboards(1 | aBit, aBit);
        iInput->Open();
    }
    CCompoundKeyboard& Compound() {
        return *static_cast<CCompoundKeyboard*>(iInput->Screen().KeyboardSet()->CurrentSlotKeyboard());
    }
    std::unique_ptr<TInputScreen> iInput;
};

TEST_F(ChineseKeyboardTest, PinyinSyllableToneAndPick) {
    Open(16);
    TInputScreen& input = *iInput;
    ASSERT_EQ(input.Keyboard()->Alphabet(), 4);
    EXPECT_STREQ(KeyboardNameForScript(4, 1), "Chinese keyboard");
    // Letters that begin no syllable are disabled: no syllable starts with I, U or V.
    EXPECT_FALSE(input.Keyboard()->IsKeyEnabled('I'));
    EXPECT_TRUE(input.Keyboard()->IsKeyEnabled('B'));
    input.WritePng("pinyin-480x272");
    ASSERT_TRUE(input.Tap('B'));
    EXPECT_FALSE(input.Keyboard()->IsKeyEnabled('X'));  // no "bx"
    input.Type('x');                                    // a hardware key is ignored
    input.Type('a');
    EXPECT_EQ(input.Text(), "BA");
    EXPECT_EQ(Compound().SyllableLength(), 2);
    ASSERT_TRUE(input.Tap(Code(0x02C7)));  // third tone
    EXPECT_EQ(input.Text(), "");           // the syllable left the text
    ASSERT_EQ(input.Keyboard(), &Compound().Words());
    EXPECT_EQ(input.Keyboard()->KeyAt(0), Code(0x628A));  // 把
    EXPECT_EQ(input.Keyboard()->KeyAt(1), Code(0x9776));  // 靶
    input.WritePng("pinyin-candidates-480x272");
    ASSERT_TRUE(input.Tap(Code(0x9776)));
    EXPECT_EQ(input.Text(), "靶");
    EXPECT_EQ(input.Keyboard(), &Compound());
    // A tone the syllable lacks does nothing; backspace takes one letter.
    input.TypeText("ma");
    ASSERT_TRUE(input.Tap(Code(0x02CA)));  // ma2: 麻
    ASSERT_TRUE(input.Tap(Code(0x9EBB)));
    input.TypeText("mai");
    EXPECT_FALSE(input.Keyboard()->IsKeyEnabled(Code(0x02C9)));  // no mai1
    input.Type(KLayoutBackspace);
    EXPECT_EQ(input.Text(), "靶麻MA");
    EXPECT_EQ(Compound().SyllableLength(), 2);
}

TEST_F(ChineseKeyboardTest, ZhuyinSyllableToneMarkAndBackspaceOnCandidates) {
    Open(8);
    TInputScreen& input = *iInput;
    ASSERT_EQ(input.Keyboard()->Alphabet(), 5);
    // An empty syllable: the tone key types its mark.
    ASSERT_TRUE(input.Tap(Code(0x02C7)));
    EXPECT_EQ(input.Text(), "ˇ");
    ASSERT_TRUE(input.Tap(Code(0x3105)));  // ㄅ
    ASSERT_TRUE(input.Tap(Code(0x311A)));  // ㄚ
    EXPECT_EQ(input.Text(), "ˇㄅㄚ");
    input.Type('3');  // the third tone by the standard arrangement
    EXPECT_EQ(input.Text(), "ˇ");
    CKeyboard* words = input.Keyboard();
    ASSERT_EQ(words, &Compound().Words());
    EXPECT_EQ(words->Columns(), 4);
    EXPECT_EQ(words->Rows(), 3);
    EXPECT_EQ(words->KeyAt(0), Code(0x628A));
    input.WritePng("zhuyin-candidates-480x272");
    // A backspace closes the candidates without removing a character.
    ASSERT_TRUE(input.Tap(KLayoutBackspace));
    EXPECT_EQ(input.Text(), "ˇ");
    EXPECT_EQ(input.Keyboard(), &Compound());
    input.WritePng("zhuyin-480x272");
    // ㄐ ㄧ ˋ (ji4) has eleven candidates: two pages.
    input.Type('r');
    input.Type('u');
    EXPECT_EQ(input.Text(), "ˇㄐー");
    input.Type('4');
    CWordsKeyboard& list = Compound().Words();
    EXPECT_EQ(list.CandidateCount(), 18);
    ASSERT_TRUE(input.Tap(KeyPageDownCode()));
    ASSERT_TRUE(input.Tap(Code(0x5242)));  // 剂, the eleventh
    EXPECT_EQ(input.Text(), "ˇ剂");
}

TEST_F(ChineseKeyboardTest, AMissingDictionaryDropsTheKeyboard) {
    TInputScreen input;
    std::filesystem::remove(input.iUi.iBridge.iFolder.Os() + "/pinyin_keyboard.dat");
    input.Keyboards(1 | 8 | 16, 16);
    input.Open();
    EXPECT_EQ(input.Word(KWordInstalledKeyboards), 1);
    EXPECT_EQ(input.Word(KWordCurrentKeyboard), 1);
    EXPECT_EQ(input.Keyboard()->Alphabet(), 1);
}

TEST(PinyinGeneratorTest, WritesWhatTheKeyboardReadsAndRefusesBadLists) {
    const test::TTempFolder temporary;
    const std::filesystem::path folder = temporary.Os();
    auto run = [&](const std::string& aList) {
        std::ofstream((folder / "list.txt").string()) << aList;
        const std::string command = "python3 '" + std::string(NAV_PINYINGEN) + "' '" + (folder / "list.txt").string() +
                                    "' '" + (folder / "out.dat").string() + "' 2>/dev/null";
        return std::system(command.c_str());
    };
    EXPECT_NE(run("ba 3 把\nba 3 靶\n"), 0);  // listed twice
    EXPECT_NE(run("ba 6 把\n"), 0);           // no sixth tone
    EXPECT_NE(run("qx 1 把\n"), 0);           // not a syllable
    ASSERT_EQ(run("# two\nzhi 1 之知\nlv 4 绿\n"), 0);
    std::ifstream in((folder / "out.dat").string(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Zhuyin: ㄓ alone (the vowel is not written), ㄌ ㄩ.
    TSyllableSection zhuyin;
    ASSERT_TRUE(zhuyin.LoadBytes(bytes.data(), int32_t(bytes.size()), 1));
    TSyllableSection::TNode root, zh, l, lv;
    ASSERT_TRUE(zhuyin.ReadNode(TSyllableSection::KRoot, 8, root));
    ASSERT_TRUE(zhuyin.ReadNode(zhuyin.Child(root, 5 + 0x3113 - 0x3105), 8, zh));
    std::vector<uint16_t> list;
    ASSERT_TRUE(zhuyin.Candidates(zh, 0, list));
    EXPECT_EQ(list, (std::vector<uint16_t>{EncodeWideChar(0x4E4B), EncodeWideChar(0x77E5)}));
    ASSERT_TRUE(zhuyin.ReadNode(zhuyin.Child(root, 5 + 0x310C - 0x3105), 8, l));
    ASSERT_TRUE(zhuyin.ReadNode(zhuyin.Child(l, 28), 8, lv));
    ASSERT_TRUE(zhuyin.Candidates(lv, 3, list));
    EXPECT_EQ(list, (std::vector<uint16_t>{EncodeWideChar(0x7EFF)}));
}

} // namespace

}  // namespace compound_keyboard_test
