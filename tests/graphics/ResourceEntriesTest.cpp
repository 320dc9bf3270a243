/*
 * Checks how entries listed in packs are found by id and turned into items, strings and expanded
 * text, and how a pack with an information item is opened as resource data. The first tests build
 * packs with EntryPack, open them under a TFakeEnvironment and query its manager, with which the
 * packs register on opening. The string tests also load text tables into the environment's
 * language handler. The later tests open packs through CResourceData and CIconResourceData and
 * look at version, group shift, sprites and file names. The environment has to exist before a pack
 * is opened and has to outlive it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/active/Memory.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceData.h"
#include "tests/graphics/PackTestSupport.h"

using namespace packtest;
using packwriter::TPackBuilder;
using packwriter::TResourceEntry;

namespace {

TBytes Bytes(const char* aText) { return TBytes(aText, aText + std::strlen(aText)); }

// A pack whose information item lists the given entries; group 1 holds
// three raw items "g1i0".., group 2 one.
std::string EntryPack(const std::vector<TResourceEntry>& aEntries, const std::string& aTag, const char* aMark = "") {
    // The information item goes in first and so becomes item 0 of group 0. The mark is added to
    // the raw texts, so that a result shows which of several packs it came from.
    TPackBuilder builder;
    builder.AddGroup();
    builder.AddInfo("1.00", aEntries);
    builder.AddGroup();
    for (int i = 0; i < 3; ++i) builder.AddRaw(Bytes((std::string("g1i") + char('0' + i) + aMark).c_str()));
    builder.AddGroup(2);
    builder.AddRaw(Bytes((std::string("g2i0") + aMark).c_str()));
    return WritePack(builder.Build(), aTag);
}

// A raw item starts with four bytes, kind 0 first and the size in the last ones. Only the lowest
// size byte is read, which is enough for texts of up to 255 bytes.
std::string RawText(const uint8_t* aItem) {
    if (!aItem || aItem[0] != 0) return "(none)";
    return std::string(reinterpret_cast<const char*>(aItem + 4), size_t(aItem[3]));
}

// The manager hands over a buffer that the caller has to release with SysFree, so the text is
// copied out before the buffer goes. A null result shows up as "(null)".
std::string Expand(CUniqueResourceManager& aManager, const char* aText) {
    char* out = aManager.ExpandText(aText);
    std::string text = out ? out : "(null)";
    SysFree(out);
    return text;
}

TEST(UniqueResources, PacksRegisterWhenOpenedAndLeaveWhenDestroyed) {
    // Declared before the packs so that it is destroyed after them: a pack takes its entries out
    // of this environment's manager when it is destroyed.
    TFakeEnvironment environment;
    std::unique_ptr<CResourceHandler> first(Open(EntryPack({{7, 1, 0}, {8, 2, 0}}, "first", "a")));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->ListsEntries(), 1);
    EXPECT_EQ(environment.iManager.EntryCount(), 2);
    std::unique_ptr<CResourceHandler> second(Open(EntryPack({{7, 1, 2}}, "second", "b")));
    ASSERT_TRUE(second);
    // Id 7 is now listed twice and counts twice, 2 + 1 = 3; a later entry hides an earlier one but
    // does not replace it.
    EXPECT_EQ(environment.iManager.EntryCount(), 3);

    // The pack registered last answers for an id both list.
    EXPECT_EQ(RawText(environment.iManager.FindItem(7)), "g1i2b");
    EXPECT_EQ(RawText(environment.iManager.FindItem(8)), "g2i0a");
    EXPECT_EQ(environment.iManager.FindItem(9), nullptr);
    second.reset();
    EXPECT_EQ(environment.iManager.EntryCount(), 2);
    // With the second pack gone, the first pack's entry for id 7 shows again, and it points to
    // item 0 instead of 2.
    EXPECT_EQ(RawText(environment.iManager.FindItem(7)), "g1i0a");
    first.reset();
    EXPECT_EQ(environment.iManager.EntryCount(), 0);
}

TEST(UniqueResources, MissingItemsGiveNullWithoutDiagnostics) {
    TFakeEnvironment environment;
    std::unique_ptr<CResourceHandler> pack(Open(EntryPack({{1, 1, 3}, {2, 9, 0}, {3, 1, -1}}, "pack")));
    ASSERT_TRUE(pack);
    // CResourceHandler::GetItem prints two lines for an item past the end. A lookup by id must
    // stay silent, so the output is captured and has to be empty.
    testing::internal::CaptureStdout();
    EXPECT_EQ(environment.iManager.FindItem(1), nullptr);  // item = the group's item count
    EXPECT_EQ(environment.iManager.FindItem(2), nullptr);  // no such group
    EXPECT_EQ(environment.iManager.FindItem(3), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(UniqueResources, RegistrationOfPacksWithoutAUsableList) {
    TFakeEnvironment environment;
    // The information item claims more entries than it holds.
    TPackBuilder lying;
    lying.AddGroup();
    // An information item with a four-character version text, then a big-endian entry count of
    // 1000 with only 16 bytes behind it. The pack still opens, but none of its entries are
    // registered.
    TBytes info{3, 0, 0, 4, '1', '.', '0', '0'};
    PutBe32(info, 1000);
    for (int i = 0; i < 16; ++i) info.push_back(0);
    lying.AddItemBytes(info);
    std::unique_ptr<CResourceHandler> bad(Open(WritePack(lying.Build(), "lying")));
    ASSERT_TRUE(bad);
    EXPECT_EQ(environment.iManager.EntryCount(), 0);
    // No information item: nothing to register, and unregistering changes nothing.
    TPackBuilder plain;
    plain.AddGroup();
    plain.AddRaw(Bytes("long enough to pass the size test"));
    std::unique_ptr<CResourceHandler> none(Open(WritePack(plain.Build(), "plain")));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->ListsEntries(), 0);
    std::unique_ptr<CResourceHandler> good(Open(EntryPack({{5, 1, 1}}, "good")));
    EXPECT_EQ(environment.iManager.EntryCount(), 1);
    // Neither a pack that never registered nor a null pointer may disturb the one entry of the
    // good pack.
    environment.iManager.UnregisterPack(none.get());
    environment.iManager.UnregisterPack(nullptr);
    environment.iManager.RegisterPack(nullptr);
    EXPECT_EQ(environment.iManager.EntryCount(), 1);
}

TEST(UniqueResources, StringsComeFromTheTableOfTheEntrysPack) {
    TFakeEnvironment environment;
    // For strings the entry names group 0, and its item number is the index of the text in the
    // table: id 10 is text 1, "m1".
    std::unique_ptr<CResourceHandler> main(Open(EntryPack({{10, 0, 1}, {20, 0, 5}}, "main")));
    std::unique_ptr<CResourceHandler> traffic(Open(EntryPack({{11, 0, 0}, {20, 0, 0}}, "traffic")));
    std::unique_ptr<CResourceHandler> further(Open(EntryPack({{13, 0, 1}}, "further")));
    std::unique_ptr<CResourceHandler> other(Open(EntryPack({{14, 0, 0}}, "other")));
    environment.iPacks = {{KFileMainPack, main.get()}, {KFileTrafficPack, traffic.get()}, {KFileFurtherPack, further.get()}};
    // The fourth byte counts the texts, which follow one after another, each ended by a zero.
    const TBytes mainImage{2, 0, 0, 2, 'm', '0', 0, 'm', '1', 0};
    const TBytes extraImage{2, 0, 0, 2, 'x', '0', 0, 'x', '1', 0};
    environment.iLanguage.Load(nullptr, mainImage.data(), int32_t(mainImage.size()));
    environment.iLanguage.LoadExtra0(traffic.get(), extraImage.data(), int32_t(extraImage.size()));
    environment.iLanguage.LoadExtra3(further.get(), extraImage.data(), int32_t(extraImage.size()));

    EXPECT_STREQ(environment.iManager.GetString(10), "m1");
    EXPECT_STREQ(environment.iManager.GetString(11), "x0");
    EXPECT_STREQ(environment.iManager.GetString(13), "x1");
    EXPECT_EQ(environment.iManager.GetString(14), nullptr);  // a pack without a table
    EXPECT_EQ(environment.iManager.GetString(15), nullptr);
    // Both main and traffic list id 20. Main's entry asks for text 5 of a table that has two,
    // while traffic's asks for text 0, which exists.
    EXPECT_STREQ(environment.iManager.GetString(20), "x0");  // the last one found

    // The digits after the escape are a decimal id, so this one means id 10.
    EXPECT_EQ(Expand(environment.iManager, "before \\x10 after"), "before m1 after");
    EXPECT_EQ(Expand(environment.iManager, "one \\x12 two"), "one STRING_NOT_FOUND two");
    EXPECT_EQ(Expand(environment.iManager, "plain text, a \\ and an x"), "plain text, a \\ and an x");
    EXPECT_EQ(Expand(environment.iManager, "\\x13\\x11"), "x1x0");
    // A number too large for an id still has its digits consumed up to the "!", and it ends as a
    // string that was not found.
    EXPECT_EQ(Expand(environment.iManager, "\\x99999999999999999999!"), "STRING_NOT_FOUND!");
    // The environment holds plain pointers to packs that are destroyed before it, so the list is
    // emptied first.
    environment.iPacks.clear();
}

TEST(UniqueResources, ExpandTextUsesIdZeroForAnEscapeWithoutDigits) {
    TFakeEnvironment environment;
    std::unique_ptr<CResourceHandler> main(Open(EntryPack({{0, 0, 0}}, "main")));
    environment.iPacks = {{KFileMainPack, main.get()}};
    const TBytes image{2, 0, 0, 1, 'z', 'e', 'r', 'o', 0};
    environment.iLanguage.Load(nullptr, image.data(), int32_t(image.size()));
    // Without digits the id stays 0, and since this pack lists id 0, the escape gives a real text
    // and not the replacement.
    EXPECT_EQ(Expand(environment.iManager, "ends with \\x"), "ends with zero");
    environment.iPacks.clear();
}

TEST(UniqueResources, ExpandTextStaysInItsBuffer) {
    TFakeEnvironment environment;
    std::string longText(3000, 'a');
    std::string expanded = Expand(environment.iManager, longText.c_str());
    // One byte of the buffer is kept for the closing zero.
    EXPECT_EQ(expanded.size(), size_t(CUniqueResourceManager::KExpandCapacity - 1));
    std::string escapes;
    // The input is only 400 characters, but each escape and its space grow from 4 to 17, 1,700 in
    // total. The limit therefore has to hold for the output and not just for the input.
    for (int i = 0; i < 100; ++i) escapes += "\\x1 ";
    expanded = Expand(environment.iManager, escapes.c_str());
    EXPECT_EQ(expanded.size(), size_t(CUniqueResourceManager::KExpandCapacity - 1));
    EXPECT_EQ(expanded.substr(0, 17), "STRING_NOT_FOUND ");
}

// A pack whose table is extra table 2 (the Focus pack's texts) answers from
// it; a two-byte text (">>" and the characters' byte pairs, an 8-bit
// character's high byte '!') is expanded as two-byte text, the strings
// widened, and cut between characters.
TEST(UniqueResources, TheFocusTableAndTwoByteTextsExpand) {
    TFakeEnvironment environment;
    std::unique_ptr<CResourceHandler> main(Open(EntryPack({{10, 0, 0}}, "main")));
    std::unique_ptr<CResourceHandler> focus(Open(EntryPack({{1000, 0, 1}, {1001, 0, 0}}, "focus")));
    environment.iPacks = {{KFileMainPack, main.get()}};
    const TBytes mainImage{2, 0, 0, 1, 'm', 0};
    // Text 0 is a two-byte text holding one character, "A"; text 1 is an 8-bit text with a
    // character above 127, which must come through unchanged.
    const TBytes focusImage{2, 0, 0, 2, '>', '>', 'A', '!', 0, 'F', 0xE9, 't', 'e', 0};
    environment.iLanguage.Load(nullptr, mainImage.data(), int32_t(mainImage.size()));
    EXPECT_EQ(environment.iManager.GetString(1001), nullptr);  // no table yet
    environment.iLanguage.LoadExtra2(focus.get(), focusImage.data(), int32_t(focusImage.size()));
    EXPECT_STREQ(environment.iManager.GetString(1001), ">>A!");
    EXPECT_STREQ(environment.iManager.GetString(1000), "F\xE9te");
    EXPECT_EQ(Expand(environment.iManager, "8-bit \\x1000"), "8-bit F\xE9te");

    // Builds the two-byte form of an 8-bit text: "ab" becomes ">>a!b!". The marker stands once at
    // the front and is not a character.
    auto wide = [](const std::string& aNarrow) {
        std::string out = ">>";
        for (char c : aNarrow) out += std::string{c, '!'};
        return out;
    };
    struct TCase {
        std::string iIn, iOut;
    };
    // In the second case the marker of text 1001 is dropped when it goes in, and the 8-bit "m" is
    // widened, so the result is ">>A!m!". In the last case the pair '1', 'D' has a high byte other
    // than '!', so the escape ends before it with no digits and the pair is kept.
    const TCase cases[] = {
        {wide("a \\x1000 b"), wide("a F\xE9te b")},
        {wide("\\x1001\\x10"), wide("Am")},                         // a two-byte string goes in as it is
        {wide("\\x12 x"), wide("STRING_NOT_FOUND x")},
        {wide("\\y \\"), wide("\\y \\")},                         // no escape
        {wide("end \\x"), wide("end STRING_NOT_FOUND")},             // no digits: id 0, not listed
        {wide("\\x") + "1D", wide("STRING_NOT_FOUND") + "1D"},  // a two-byte character is no digit
    };
    for (const TCase& c : cases) EXPECT_EQ(Expand(environment.iManager, c.iIn.c_str()), c.iOut) << c.iIn;
    // Cut between characters: the marker and at most 510 characters.
    std::string many;
    // Each escape gives four characters, so 200 of them would need 2 + 1,600 bytes.
    for (int i = 0; i < 200; ++i) many += "\\x1000";
    const std::string expanded = Expand(environment.iManager, wide(many).c_str());
    // One byte less than in the 8-bit case: behind the two-byte marker an even number of bytes
    // must follow, or the last character would be split.
    EXPECT_EQ(expanded.size(), size_t(CUniqueResourceManager::KExpandCapacity - 2));
    EXPECT_EQ(expanded.substr(0, 10), wide("F\xE9te"));
    environment.iPacks.clear();
}

// ---- packs with an information item

TEST(ResourceData, VersionShiftAndSprites) {
    TFakeEnvironment environment;
    TPackBuilder builder;
    builder.AddGroup();
    builder.AddInfo("12.7", {});
    builder.AddGroup();
    builder.AddSprite(0, 8, 8, TBytes(64, 5));
    builder.AddRaw(Bytes("not a sprite"));
    const std::string path = WritePack(builder.Build(), "icons");
    CResourceData data(&environment);
    // The last argument is the number by which callers know pack group 1. With the shift 1 - 446,
    // group 446 becomes 1 and 447 becomes 2, which this pack does not have.
    ASSERT_EQ(data.Open(5, Tptr(path.c_str()), 446), 1);
    EXPECT_EQ(environment.iLastDirectoryKind, 5);
    EXPECT_EQ(data.MajorVersion(), 12);
    EXPECT_EQ(data.MinorVersion(), 7);
    EXPECT_EQ(data.GroupShift(), 1 - 446);
    EXPECT_EQ(data.Handler()->IsGroupLoaded(0), 0);  // released after reading the version

    const CSprite* sprite = data.GetSprite(446, 0);  // pack group 1
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Size(), TPoint(8, 8));
    // Four header bytes and 8 x 8 pixels of one byte; the span may be larger because groups are
    // padded to whole units.
    EXPECT_GE(data.SpriteSpan(446, 0), 4 + 64);
    EXPECT_EQ(data.GetSprite(446, 1), nullptr);  // raw
    EXPECT_EQ(data.GetSprite(446, 2), nullptr);  // missing, without diagnostics
    EXPECT_EQ(data.GetSprite(447, 0), nullptr);
    data.ReleaseCache();
    EXPECT_EQ(data.Handler()->IsGroupLoaded(1), 0);
    data.Close();
    EXPECT_EQ(data.IsOpen(), 0);
    EXPECT_EQ(data.GetSprite(446, 0), nullptr);
    EXPECT_EQ(data.MajorVersion(), 0);
}

TEST(ResourceData, OpenFailsWithoutAnInformationItem) {
    TFakeEnvironment environment;
    TPackBuilder builder;
    builder.AddGroup();
    builder.AddRaw(Bytes("raw"));
    const std::string path = WritePack(builder.Build(), "plain");
    CResourceData data(&environment);
    // The pack itself is well formed, but without an information item there is no version to read,
    // and the open fails.
    EXPECT_EQ(data.Open(1, Tptr(path.c_str()), 0), 0);
    EXPECT_EQ(data.IsOpen(), 0);
    EXPECT_EQ(data.Open(1, Tptr("missing_pack.chk"), 0), 0);
    // The count word is 0x3000, or 12,288 groups, which the handler refuses as corrupt. The
    // failure comes back as 0 and does not leave.
    const std::string corrupt = WritePack(TBytes{0, 0, 0x30, 0x00}, "corrupt");
    EXPECT_EQ(data.Open(1, Tptr(corrupt.c_str()), 0), 0);
    EXPECT_EQ(data.IsOpen(), 0);
}

TEST(ResourceData, VersionTexts) {
    struct TCase {
        const char* iVersion;
        int32_t iMajor, iMinor;
    };
    // Reading stops at the first character that is not a digit. "v1.2" has no leading number, so
    // its minor part is not read either. The major number keeps its low eight bits: 300 - 256 =
    // 44.
    const TCase cases[] = {{"3.14", 3, 14}, {"2", 2, 0}, {"v1.2", 0, 0}, {"7.x", 7, 0}, {"300.1", 44, 1}};
    TFakeEnvironment environment;
    for (const TCase& c : cases) {
        TPackBuilder builder;
        builder.AddGroup();
        builder.AddInfo(c.iVersion, {}, false);
        const std::string path = WritePack(builder.Build(), "v");
        CResourceData data(&environment);
        ASSERT_EQ(data.Open(1, Tptr(path.c_str()), 0), 1) << c.iVersion;
        EXPECT_EQ(data.MajorVersion(), c.iMajor) << c.iVersion;
        EXPECT_EQ(data.MinorVersion(), c.iMinor) << c.iVersion;
    }
}

TEST(ResourceData, SizedPackNames) {
    TFakeEnvironment environment;
    struct TCase {
        int32_t iClass, iVariant;
        const char* iName;
    };
    // The size class picks the letter, 1 for s, 2 for m and 3 for l, and the variant follows as a
    // digit before the extension.
    const TCase names[] = {{2, 1, "data_im1.chk"}, {3, 2, "data_il2.chk"}, {1, 1, "data_is1.chk"}};
    for (const TCase& c : names) {
        Tbuf<64> name;
        MakeSizedPackName(name, KFileIconPack, c.iClass, c.iVariant);
        EXPECT_STREQ(name.PtrZ(), c.iName);
    }
    struct TSize {
        int32_t iWidth, iHeight, iClass;
    };
    // Turning the screen does not change its class. 480 x 272 is the smallest size here that
    // reaches class 2; one line less falls back to class 1.
    const TSize sizes[] = {{480, 272, 2}, {272, 480, 2}, {320, 240, 1}, {800, 480, 3}, {480, 271, 1}};
    for (const TSize& s : sizes) EXPECT_EQ(GetScreenSizeClass(s.iWidth, s.iHeight), s.iClass) << s.iWidth << "x" << s.iHeight;

    TPackBuilder builder;
    builder.AddGroup();
    builder.AddInfo("1.00", {});
    // The loader makes the file name itself, so the pack is written under that exact name and not
    // through WritePack. That is why the cached existence answer has to be dropped by hand.
    packwriter::WriteFileBytes("data_im2.chk", builder.Build());
    CFileExistsCache::Instance().Forget(Tptr("data_im2.chk"));
    CIconResourceData icons(&environment);
    // Size class 2 gives the letter m, and the argument 1 leads to the file whose name carries a
    // 2.
    EXPECT_EQ(icons.LoadForScreen(480, 272, 1, 446), 1);
    EXPECT_EQ(environment.iLastDirectoryKind, 5);
    EXPECT_EQ(icons.LoadForScreen(800, 480, 1, 446), 0);  // no data_il2.chk
}

} // namespace
