// The position-message text, its reading back, the composer's length limit
// and the newest-first operations on a message box.
#include <gtest/gtest.h>

#include <string>

#include "foundation/text/TextUtil.h"
#include "screens/phone/menu/PhoneMessages.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace phone_messages_test {

using namespace phone_menu;

namespace {

std::string Str(const Tdes& aText) {
    Tbuf<2048> copy(aText);
    return std::string(reinterpret_cast<const char*>(copy.PtrZ()));
}

TLocation At(int32_t aLatitude, int32_t aLongitude, const char* aTitle) {
    TLocation location;
    location.iPoint = TPoint(aLongitude, aLatitude);
    if (aTitle) location.iTitle.CopyZ(aTitle);
    return location;
}

std::string Position(int32_t aLatitude, int32_t aLongitude, const char* aTitle, const char* aUser) {
    Tbuf<1024> out;
    const int32_t length = FormatPositionMessage(At(aLatitude, aLongitude, aTitle), Tptr(aUser), out);
    EXPECT_EQ(length, out.Length());
    return Str(out);
}

}  // namespace

TEST(PositionMessage, TheTextOfAPlaceWithTheUsersWordsAndItsTitle) {
    struct TCase {
        int32_t iLatitude, iLongitude;
        const char* iTitle;
        const char* iUser;
        const char* iExpected;
    };
    const TCase cases[] = {
        // The position part ends with a blank and the user text starts with one.
        {4885661, 235222, "Home", "hi", "PXPosition:48.85661 2.35222  hi (Home)"},
        // West of Greenwich and south of the equator: the sign before the whole degrees.
        {5150735, -12776, nullptr, "", "PXPosition:51.50735 -0.12776 "},
        {-3386882, -15120930, "", "", "PXPosition:-33.86882 -151.20930 "},
        // One map unit is 0.00001; the fraction always has five digits.
        {1, 1, nullptr, "", "PXPosition:0.00001 0.00001 "},
        {-1, 100000, nullptr, "", "PXPosition:-0.00001 1.00000 "},
        // A user text ending with a blank gets none more.
        {4373450, 742160, "Monaco", "meet ", "PXPosition:43.73450 7.42160  meet (Monaco)"},
        // Only the title.
        {4373450, 742160, "Port", "", "PXPosition:43.73450 7.42160 (Port)"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Position(c.iLatitude, c.iLongitude, c.iTitle, c.iUser), c.iExpected) << c.iExpected;
}

TEST(PositionMessage, PartsThatDoNotFitAreLeftOutAndTheRoomIsCounted) {
    const std::string longText(470, 'a');
    // The user text does not fit beside the position: left out; the title still fits.
    const std::string out = Position(4885661, 235222, "Home", longText.c_str());
    EXPECT_EQ(out, "PXPosition:48.85661 2.35222 (Home)");
    // A user text that fits exactly: 28 + 1 + 451 + 1 = 481 is too long, 450 fits.
    const std::string fits(450, 'b');
    const std::string full = Position(4885661, 235222, nullptr, fits.c_str());
    EXPECT_EQ(full.size(), 28u + 1 + 450 + 1);
    EXPECT_LE(full.size(), 480u);
    const std::string over(451, 'b');
    EXPECT_EQ(Position(4885661, 235222, nullptr, over.c_str()), "PXPosition:48.85661 2.35222 ");
    // The room the position part takes: the position, the title and 3.
    EXPECT_EQ(PositionMessageLength(At(4885661, 235222, "Home")), 28 + 4 + 3);
    EXPECT_EQ(PositionMessageLength(At(-1, -1, nullptr)), int32_t(std::string("PXPosition:-0.00001 -0.00001 ").size()) + 3);
}

TEST(PositionMessage, TwoByteUserTextMakesTheWholeTextTwoByte) {
    Tbuf<256> user;
    const uint16_t greek[] = {0x03B3, 0x03B5, 0x03B9, 0x03B1};  // "γεια"
    user.FromCodeArray(greek, 4);
    ASSERT_TRUE(user.IsWide());
    Tbuf<1024> out;
    FormatPositionMessage(At(4885661, 235222, "Home"), user, out);
    ASSERT_TRUE(out.IsWide());
    uint16_t codes[128];
    const int32_t count = out.ToCodeArray(codes, 128);
    std::u16string text;
    for (int32_t i = 0; i < count; ++i) text += char16_t(DecodeWideChar(codes[i]));
    EXPECT_EQ(text, u"PXPosition:48.85661 2.35222  \u03B3\u03B5\u03B9\u03B1 (Home)");
}

TEST(PositionMessage, ReadingBackAWrittenPositionAndRefusingMalformedOnes) {
    Tbuf<1024> text;
    FormatPositionMessage(At(4885661, -235222, "Home"), Tptr("see you"), text);
    TPoint point;
    Tbuf<512> title, rest;
    ASSERT_TRUE(ParsePositionText(text, point, title, rest));
    EXPECT_EQ(point, TPoint(-235222, 4885661));
    EXPECT_EQ(Str(rest), "see you (Home)");
    EXPECT_EQ(Str(title), "see you (Home)");
    // The title ends at a bar or a control character.
    ASSERT_TRUE(ParsePositionText(Tptr("PXPosition:1.5 2.25 Cafe|rest"), point, title, rest));
    EXPECT_EQ(point, TPoint(225000, 150000));
    EXPECT_EQ(Str(title), "Cafe");
    ASSERT_TRUE(ParsePositionText(Tptr("PXPosition:1.5 2.25 Bar\x01 more"), point, title, rest));
    EXPECT_EQ(Str(title), "Bar");
    // Malformed texts are no position.
    const std::string huge = "PXPosition:" + std::string(2000, '9');
    const char* bad[] = {"PXPosition:", "PXPosition:abc def", "PXPosition:91.0 2.0 ", "PXPosition:48.1 181.0",
                         "PXPosition:48.1", "PXPosition:48.1x 2.0", "PXposition:48.1 2.0", "hello",
                         huge.c_str(), "PXPosition:--1 2"};
    for (const char* b : bad) EXPECT_FALSE(ParsePositionText(Tptr(b), point, title, rest)) << b;
}

TEST(PositionMessage, KindsAndBrowserEntries) {
    EXPECT_EQ(MessageKind(Tptr("PXPosition:1.0 2.0 ")), KKindPosition);
    EXPECT_EQ(MessageKind(Tptr("PXMicrobrowserEntry:News:http://x")), KKindBrowserEntry);
    EXPECT_EQ(MessageKind(Tptr("PX")), KKindPlain);
    EXPECT_EQ(MessageKind(Tptr("")), KKindPlain);
    Tbuf<256> title, address;
    EXPECT_TRUE(ParseBrowserEntry(Tptr("PXMicrobrowserEntry:News:http://x/y"), title, address));
    EXPECT_EQ(Str(title), "News");
    EXPECT_EQ(Str(address), "http://x/y");
    EXPECT_FALSE(ParseBrowserEntry(Tptr("PXMicrobrowserEntry:News"), title, address));
    EXPECT_FALSE(ParseBrowserEntry(Tptr("PXMicrobrowserEntry::x"), title, address));
}

TEST(ComposerLimit, LatinOtherScriptsAndTheEscapedCharacters) {
    Tbuf<512> text;
    // Empty and Latin-1 texts may be 128 long; anything beyond Latin-1 70.
    EXPECT_EQ(MaxMessageLength(Tptr(""), 1), 128);
    EXPECT_EQ(MaxMessageLength(Tptr("caf\xe9"), 1), 128);
    EXPECT_EQ(MaxMessageLength(Tptr("hello"), 0), 70);
    const uint16_t cyrillic[] = {0x043F, 0x0440, 0x0438};
    text.FromCodeArray(cyrillic, 3);
    EXPECT_EQ(MaxMessageLength(text, 1), 70);
    // 128 plain characters are kept; one more is cut at once.
    text.Copy(Tptr(std::string(129, 'x').c_str()));
    CutToSeptets(text, MaxMessageLength(text, 1));
    EXPECT_EQ(text.Length(), 128);
    // 64 tildes fill 128: each counts twice.
    text.Copy(Tptr(std::string(65, '~').c_str()));
    CutToSeptets(text, 128);
    EXPECT_EQ(text.Length(), 64);
    EXPECT_EQ(Gsm7SeptetCount(text), 128);
    // A character beyond Latin-1 lowers the limit to 70 GSM units.
    std::u16string mixed(100, u'a');
    mixed += u'\u0416';
    text.FromCodeArray(reinterpret_cast<const uint16_t*>(mixed.data()), int32_t(mixed.size()));
    const int32_t limit = MaxMessageLength(text, 1);
    EXPECT_EQ(limit, 70);
    CutToSeptets(text, limit);
    EXPECT_EQ(text.Length(), 70);
}

TEST(MessageBoxView, NewestFirstUnreadStatesAndRemoval) {
    CMessageBox box;
    auto add = [&](int32_t aState, const char* aNumber, const char* aText) {
        ASSERT_EQ(AddMessage(box, 0, aState, Tptr(""), Tptr(aNumber), Tptr(aText), Tptr("t")), 0);
    };
    add(KStateRead, "+1", "oldest");
    add(KStateUnread, "+2", "PXPosition:1.0 2.0 here");
    add(KStateUnread, "+3", "plain unread");
    add(KStateRead, "+4", "newest");
    ASSERT_EQ(MessageCount(box), 4);
    TPhoneMessage m;
    ASSERT_TRUE(CopyMessage(box, 0, m));
    EXPECT_EQ(Str(m.iText), "newest");
    EXPECT_EQ(Str(m.iName), "");  // a number without a name stays so
    EXPECT_FALSE(CopyMessage(box, 4, m));
    EXPECT_FALSE(CopyMessage(box, -1, m));
    // The first unread newest first; preferring positions the position message.
    EXPECT_EQ(FindUnread(box, 0), 1);
    EXPECT_EQ(FindUnread(box, 1), 2);
    EXPECT_EQ(FirstUnreadKind(box), KKindPlain);
    const uint32_t stamp = BoxStamp(box);
    SetMessageState(box, 1, KStateRead);
    EXPECT_NE(BoxStamp(box), stamp);
    EXPECT_EQ(box.UnreadCount(), 1);
    EXPECT_EQ(FirstUnreadKind(box), KKindPosition);
    SetMessageState(box, 2, KStateRead);
    EXPECT_EQ(box.UnreadCount(), 0);
    EXPECT_EQ(FindUnread(box, 0), 0);
    EXPECT_EQ(FirstUnreadKind(box), 0);
    // Sent and failed records keep their state.
    add(KStateFailed, "+5", "failed");
    SetMessageState(box, 0, KStateRead);
    CopyMessage(box, 0, m);
    EXPECT_EQ(m.iState, KStateFailed);
    // Removing by record and by state.
    CopyMessage(box, 1, m);
    EXPECT_TRUE(RemoveMessage(box, m));
    EXPECT_FALSE(RemoveMessage(box, m));
    EXPECT_EQ(MessageCount(box), 4);
    RemoveByState(box, KStateRead);
    EXPECT_EQ(MessageCount(box), 1);
    CopyMessage(box, 0, m);
    EXPECT_EQ(Str(m.iText), "failed");
}

TEST(MessageBoxView, AMessageWithNeitherNameNorNumberNamesSomeone) {
    CMessageBox box;
    AddMessage(box, 0, KStateUnread, Tptr(""), Tptr(""), Tptr("x"), Tptr(""));
    TPhoneMessage m;
    ASSERT_TRUE(CopyMessage(box, 0, m));
    EXPECT_EQ(Str(m.iName), "???");
}

TEST(MessageText, DrawableTextHasNoControlCharactersAndIsBounded) {
    Tbuf<4096> shown;
    const std::string hostile = std::string("a\x01\x1b[31m\r\nb|c\x7f") + std::string(2000, 'z');
    MakeDrawable(Tptr(hostile.c_str()), shown, 480);
    EXPECT_EQ(shown.Length(), 480);
    EXPECT_EQ(Str(shown).substr(0, 12), "a  [31m  b c");
    for (int32_t i = 0; i < shown.Length(); ++i) EXPECT_GE(shown.CharAt(i), 0x20u);
}

}  // namespace phone_messages_test
