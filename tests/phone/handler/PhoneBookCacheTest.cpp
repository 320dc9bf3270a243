// The phone-book cache: the call lists' ring of ten, a call taken twice in a
// row, the growth of "Contacts", the filter's order, the number look-up
// with and without the national prefix, the book files (broken quoting, a
// save of an unchanged book) and the capability table with its built-in
// fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/active/Errors.h"
#include "phone/book/PhoneBook.h"
#include "phone/caps/PhoneCaps.h"
#include "tests/phone/PhoneTestSupport.h"

using bluetooth_interface::CPhoneBook;
using bluetooth_interface::CPhoneCaps;
using bluetooth_interface::TPhoneMakerModel;

namespace {

int32_t Add(CPhoneBook& aBook, int32_t aKind, const char* aName, const char* aNumber, int32_t aAllow = 1) {
    Tptr name(aName), number(aNumber);
    return aBook.AddEntry(0, aKind, name, number, CPhoneBook::KTypeDefault, 0, aAllow);
}

std::vector<std::string> Names(CPhoneBook& aBook, const char* aFilter = "") {
    Tptr filter(aFilter);
    std::vector<std::string> names;
    const int32_t count = aBook.ApplyFilter(filter);
    for (int32_t i = 0; i < count; ++i) names.emplace_back(aBook.EntryAt(i).iName);
    aBook.EndRead();
    return names;
}

Tbuf<512> PathOf(const std::string& aPath) {
    Tbuf<512> path;
    path.CopyZ(aPath.c_str());
    return path;
}

TPhoneMakerModel Phone(const char* aMaker, const char* aModel) {
    TPhoneMakerModel phone = {};
    std::snprintf(phone.iMaker, sizeof(phone.iMaker), "%s", aMaker);
    std::snprintf(phone.iModel, sizeof(phone.iModel), "%s", aModel);
    return phone;
}

} // namespace

TEST(PhoneBookCache, CallListIsARingOfTheNewestTen) {
    CPhoneBook callers;
    ASSERT_EQ(callers.Init(10, 0, 0), KErrNone);
    for (int i = 1; i <= 11; ++i) {
        const std::string name = "Caller " + std::to_string(i), number = "06100000" + std::to_string(i);
        ASSERT_EQ(Add(callers, CPhoneBook::KReceived, name.c_str(), number.c_str()), KErrNone);
    }
    EXPECT_EQ(callers.Count(), 10);
    const std::vector<std::string> names = Names(callers);
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "Caller 11");  // newest first
    EXPECT_EQ(names.back(), "Caller 2");    // the first call was overwritten
    // A filter on a ring reads newest to oldest too.
    EXPECT_EQ(Names(callers, "Caller 1"), (std::vector<std::string>{"Caller 11", "Caller 10"}));
}

TEST(PhoneBookCache, TheSameCallTwiceInARowIsKeptOnce) {
    CPhoneBook callers;
    ASSERT_EQ(callers.Init(10, 0, 0), KErrNone);
    EXPECT_EQ(Add(callers, CPhoneBook::KReceived, "Alice", "0612345678"), KErrNone);
    EXPECT_EQ(Add(callers, CPhoneBook::KReceived, "alice", "0612345678"), KErrNone);
    EXPECT_EQ(callers.Count(), 1);
    EXPECT_EQ(Add(callers, CPhoneBook::KReceived, "Bob", "0699999999"), KErrNone);
    EXPECT_EQ(Add(callers, CPhoneBook::KReceived, "Alice", "0612345678"), KErrNone);
    EXPECT_EQ(callers.Count(), 3);
    // A missed call after a received one from the same number is another call.
    EXPECT_EQ(Add(callers, CPhoneBook::KMissed, "Alice", "0612345678"), KErrNone);
    EXPECT_EQ(callers.Count(), 4);
    // An empty number is refused; so is a contact that is there already.
    EXPECT_EQ(Add(callers, CPhoneBook::KReceived, "Nobody", ""), KErrArgument);
    CPhoneBook contacts;
    ASSERT_EQ(contacts.Init(200, 1, 1), KErrNone);
    EXPECT_EQ(Add(contacts, CPhoneBook::KContact, "Alice", "0612345678", 0), KErrNone);
    EXPECT_EQ(Add(contacts, CPhoneBook::KContact, "Alice", "0612345678", 0), KErrArgument);
}

TEST(PhoneBookCache, ContactsGrowByEight) {
    CPhoneBook contacts;
    ASSERT_EQ(contacts.Init(200, 1, 1), KErrNone);
    for (int i = 0; i < 200; ++i) {
        const std::string name = "Name " + std::to_string(i), number = "0700" + std::to_string(i);
        ASSERT_EQ(Add(contacts, CPhoneBook::KContact, name.c_str(), number.c_str(), 0), KErrNone);
    }
    EXPECT_EQ(contacts.Capacity(), 200);
    ASSERT_EQ(Add(contacts, CPhoneBook::KContact, "Name 200", "0700200", 0), KErrNone);
    EXPECT_EQ(contacts.Capacity(), 208);
    EXPECT_EQ(contacts.Count(), 201);
    EXPECT_EQ(contacts.StoredAt(0).iName, std::string("Name 0"));  // nothing lost in the move
}

TEST(PhoneBookCache, FilterPutsNamesThatBeginWithItFirst) {
    CPhoneBook contacts;
    ASSERT_EQ(contacts.Init(200, 1, 1), KErrNone);
    // \xC4 is the accented capital A of the system's 8-bit text.
    for (const char* name : {"Brian", "Anna", "Joanne", "andreas", "\xC4ndy", "Zoe", "Dan"}) {
        ASSERT_EQ(Add(contacts, CPhoneBook::KContact, name, "0611", 0), KErrNone);
    }
    // An empty filter sorts the book by name.
    const std::vector<std::string> all = Names(contacts);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all.back(), "Zoe");
    const std::vector<std::string> an = Names(contacts, "an");
    ASSERT_EQ(an.size(), 6u);
    // Those that begin with "an" (any case, any accent) come first, in the
    // book's order; then those that hold it later.
    const std::vector<std::string> first(an.begin(), an.begin() + 3);
    EXPECT_EQ(std::count(first.begin(), first.end(), "Anna"), 1);
    EXPECT_EQ(std::count(first.begin(), first.end(), "andreas"), 1);
    EXPECT_EQ(std::count(first.begin(), first.end(), "\xC4ndy"), 1);
    const std::vector<std::string> later(an.begin() + 3, an.end());
    EXPECT_EQ(std::count(later.begin(), later.end(), "Brian"), 1);
    EXPECT_EQ(std::count(later.begin(), later.end(), "Joanne"), 1);
    EXPECT_EQ(std::count(later.begin(), later.end(), "Dan"), 1);
    EXPECT_EQ(Names(contacts, "0611").size(), 7u);  // numbers match too
}

TEST(PhoneBookCache, NumberLookUpWithAndWithoutTheNationalPrefix) {
    CPhoneBook contacts;
    ASSERT_EQ(contacts.Init(200, 1, 1), KErrNone);
    Tptr name("Office"), number("030 12345678");
    ASSERT_EQ(contacts.AddEntry(0, CPhoneBook::KContact, name, number, CPhoneBook::KTypeWork, 0, 0), KErrNone);
    ASSERT_EQ(Add(contacts, CPhoneBook::KContact, "Mobile", "+491701234567", 0), KErrNone);
    struct TCase {
        const char* iNumber;
        const char* iName;
    } cases[] = {
        {"+49 3012345678", "Office"},   // 14 characters: the last 9 digits
        {"+493012345678", "Office"},    // 13: the last 8
        {"3012345678", "Office"},       // 10: the last 7
        {"0309912345670", ""},          // 13: the last 8 differ
        {"4567", ""},                   // fewer digits than compared
        {"01701234567", "Mobile"},      // national form of a number stored with its country code
        {"", ""},
    };
    for (const TCase& c : cases) {
        Tbuf<32> stored;
        EXPECT_STREQ(contacts.NameForNumber(c.iNumber, &stored), c.iName) << c.iNumber;
    }
    EXPECT_EQ(contacts.NumberTypeOf("+49 3012345678", nullptr), CPhoneBook::KTypeWork);
    EXPECT_EQ(contacts.NumberTypeOf("999", nullptr), CPhoneBook::KTypeDefault);
    EXPECT_STREQ(CPhoneBook::PreferPlusForm("+4930123", "4930123"), "+4930123");
    EXPECT_STREQ(CPhoneBook::PreferPlusForm("04930123", "4930123"), "4930123");
}

TEST(PhoneBookCache, FilesWithBrokenQuotingLoadWhatTheyHold) {
    phonetest::TScratchFolder folder;
    folder.Write("Callers",
                 "\"Alice\",\"0612345678\",\"CELL\"\r\n"
                 "\"Broken,0698765432,\"HOME\"\r\n"       // the name's quote never closes: no number
                 "\"Carol\"\r\n"                           // a name without a number
                 "Plain,0611111111,WORK\n"
                 "   \"Dave\",\"+33 6 12 34\",\"DEFAULT\"\n"
                 "\"Eve\",\"0622222222\",M,\"DEFAULT\"\r\n"
                 "\"\x01" "Fr\x02" "ank\",\"0633\"\r\n"
                 "\"" + std::string(300, 'x') + "\",\"0644\"\r\n"  // longer than a line is read
                 "\"Gil\",\"0655\",\"HOME\"");
    CPhoneBook callers;
    ASSERT_EQ(callers.Init(10, 0, 0), KErrNone);
    ASSERT_EQ(callers.Load(PathOf(folder.File("Callers")), CPhoneBook::KReceived), KErrNone);
    EXPECT_TRUE(callers.IsLoaded());
    EXPECT_FALSE(callers.IsModified());
    std::vector<std::string> lines;
    for (int32_t i = 0; i < callers.Count(); ++i) {
        const CPhoneBook::TEntry& e = callers.StoredAt(i);
        lines.push_back(std::string(e.iName) + "|" + e.iNumber + "|" + std::to_string(e.iType) + "|" +
                        std::to_string(e.iListKind));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Alice|0612345678|4|2", "Plain|0611111111|3|2",
                                               "Dave|+33 6 12 34|1|2", "Eve|0622222222|1|3", "Frank|0633|1|2",
                                               "Gil|0655|2|2"}));
    EXPECT_EQ(callers.Load(PathOf(folder.File("missing")), CPhoneBook::KReceived), KErrNotFound);
    EXPECT_FALSE(callers.IsLoaded());
}

TEST(PhoneBookCache, SaveWritesOnlyWhatChanged) {
    phonetest::TScratchFolder folder;
    folder.Write("in", "\"Alice\",\"0612\",\"CELL\"\r\n\"Eve\",\"0622\",M,\"DEFAULT\"\r\n");
    CPhoneBook callers;
    ASSERT_EQ(callers.Init(10, 0, 0), KErrNone);
    ASSERT_EQ(callers.Load(PathOf(folder.File("in")), CPhoneBook::KReceived), KErrNone);
    EXPECT_EQ(callers.Save(PathOf(folder.File("out"))), KErrNone);
    EXPECT_FALSE(std::filesystem::exists(folder.File("out")));  // unchanged since the load
    Tptr name("Say \"hi\""), number("0633");
    ASSERT_EQ(callers.AddEntry(0, CPhoneBook::KReceived, name, number, CPhoneBook::KTypeHome, 0, 1), KErrNone);
    EXPECT_EQ(callers.Save(PathOf(folder.File("out"))), KErrNone);
    EXPECT_EQ(phonetest::ReadWhole(folder.File("out")),
              "\"Alice\",\"0612\",\"CELL\"\r\n\"Eve\",\"0622\",M,\"DEFAULT\"\r\n\"Say 'hi'\",\"0633\",\"HOME\"\r\n");
    std::filesystem::remove(folder.File("out"));
    EXPECT_EQ(callers.Save(PathOf(folder.File("out"))), KErrNone);
    EXPECT_FALSE(std::filesystem::exists(folder.File("out")));  // saved already
    // What was saved loads back the same.
    ASSERT_EQ(callers.AddEntry(0, CPhoneBook::KReceived, Tptr("Zed"), Tptr("0644"), 1, 0, 1), KErrNone);
    ASSERT_EQ(callers.Save(PathOf(folder.File("out"))), KErrNone);
    CPhoneBook again;
    ASSERT_EQ(again.Init(10, 0, 0), KErrNone);
    ASSERT_EQ(again.Load(PathOf(folder.File("out")), CPhoneBook::KReceived), KErrNone);
    EXPECT_EQ(again.Count(), 4);
    EXPECT_EQ(again.StoredAt(1).iListKind, CPhoneBook::KMissed);
    EXPECT_STREQ(again.StoredAt(2).iName, "Say 'hi'");
}

// ---------------------------------------------------------------- capabilities

namespace {

std::string Scrambled(std::string aLine) {
    CPhoneCaps::Scramble(aLine.data(), int32_t(aLine.size()));
    return aLine;
}

} // namespace

TEST(PhoneCapabilities, BuiltInListWhenTheFileCannotBeUsed) {
    phonetest::TScratchFolder folder;
    struct TCase {
        const char* iWhat;
        const char* iText;  // null: no file
    } cases[] = {
        {"no file", nullptr},
        {"empty", ""},
        {"no header", "\"Nokia\",\"6600\",0\n"},
        {"header cut short", "PHNCPS0001\n\"Nokia\",\"6600\",0\n"},
        {"truncated in the header", "PHNC"},
    };
    for (const TCase& c : cases) {
        const std::string path = folder.File(std::string("caps-") + c.iWhat);
        if (c.iText) folder.Write(std::string("caps-") + c.iWhat, c.iText);
        CPhoneCaps caps;
        EXPECT_EQ(caps.Load(PathOf(path)), KErrNone) << c.iWhat;
        EXPECT_EQ(caps.RowCount(), 26) << c.iWhat;
        const TPhoneMakerModel k750 = Phone("Sony Ericsson", "K750i");
        EXPECT_EQ(caps.IsCapable(k750, 0x1), 0) << c.iWhat;
        EXPECT_EQ(caps.IsCapable(k750, 0x2), 1) << c.iWhat;
        EXPECT_EQ(caps.IsCapable(Phone("Nokia", "6600"), 0x4), 0) << c.iWhat;
        EXPECT_EQ(caps.IsCapable(Phone("Samsung", "*"), 0x80), 0) << c.iWhat;
        EXPECT_EQ(caps.IsCapable(Phone("Samsung", "SGH-E700"), 0x2), 1) << c.iWhat;  // "*" is only itself
    }
}

TEST(PhoneCapabilities, FileRowsTheMakerRulesAndTheCache) {
    phonetest::TScratchFolder folder;
    folder.Write("phncps.dat",
                 "PHNCPS000100020\n"
                 "; the phones of the test\n"
                 "\"Nokia\",\"6600\",4294967291\n"
                 "\t\"  Sony Ericsson\" ,  \"W800i\",  4294967295   \n"
                 "Acme,Model X\n"                        // no capability field: denies everything
                 ",\"Orphan\",7\n"                       // no maker: ignored
                 "\"Plain\",\"Row\",34\n");
    CPhoneCaps caps;
    ASSERT_EQ(caps.Load(PathOf(folder.File("phncps.dat"))), KErrNone);
    EXPECT_EQ(caps.RowCount(), 4);
    struct TCase {
        const char* iMaker;
        const char* iModel;
        int32_t iMask;
        int32_t iAllowed;
    } cases[] = {
        {"Nokia", "6600", 0x4, 0},          {"Nokia", "6600", 0x2, 1},  // the same phone, from the cache
        {"Nokia", "6600", 0x6, 1},          {"Sony Ericsson", "W800i", 0x2, 1},
        {"Sony Ericsson", "W800i", 0x1, 0}, // the maker rule beats the row
        {"BenQ Siemens", "EF81", 0x1, 0},   {"LG", "U8330", 0x80, 0},
        {"LG", "U8330", 0x2, 1},            {"Acme", "Model X", 0x2, 0},
        {"Acme", "Model X", 0x20, 0},       {"Unknown", "Phone", 0x7FFFFFFF, 1},
        {"Plain", "Row", 0x2, 1},           {"Plain", "Row", 0x4, 0},
        {"", "", 0x1, 1},                   {"Nokia", "6600", 0x4, 0},  // back after other phones
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(caps.IsCapable(Phone(c.iMaker, c.iModel), c.iMask), c.iAllowed)
            << c.iMaker << " " << c.iModel << " " << c.iMask;
    }
}

TEST(PhoneCapabilities, ScrambledRowsAndWronglyScrambledOnes) {
    phonetest::TScratchFolder folder;
    folder.Write("scrambled.dat", "PHNCPS000100021\n" + Scrambled("; a comment") + "\n" +
                                      Scrambled("\"Nokia\",\"6600\",4294967291") + "\n" +
                                      Scrambled("\"Acme\",\"One\",1") + "\n");
    CPhoneCaps caps;
    ASSERT_EQ(caps.Load(PathOf(folder.File("scrambled.dat"))), KErrNone);
    ASSERT_EQ(caps.RowCount(), 2);
    EXPECT_STREQ(caps.Row(0).iMaker, "Nokia");
    EXPECT_EQ(caps.IsCapable(Phone("Nokia", "6600"), 0x4), 0);
    EXPECT_EQ(caps.IsCapable(Phone("Acme", "One"), 0x2), 0);

    // Rows marked scrambled that are not: they read as garbage, match no
    // phone, and every phone is allowed; nothing crashes.
    folder.Write("wrong.dat", "PHNCPS000100021\n\"Nokia\",\"6600\",4294967291\n; comment\n");
    CPhoneCaps wrong;
    ASSERT_EQ(wrong.Load(PathOf(folder.File("wrong.dat"))), KErrNone);
    EXPECT_EQ(wrong.IsCapable(Phone("Nokia", "6600"), 0x4), 1);
    // A file cut in a row keeps the rows before it.
    folder.Write("cut.dat", "PHNCPS000100020\n\"Nokia\",\"6600\",4294967291\n\"Acme\",\"Tw");
    CPhoneCaps cut;
    ASSERT_EQ(cut.Load(PathOf(folder.File("cut.dat"))), KErrNone);
    EXPECT_EQ(cut.RowCount(), 2);
    EXPECT_EQ(cut.IsCapable(Phone("Nokia", "6600"), 0x4), 0);
    EXPECT_EQ(cut.IsCapable(Phone("Acme", "Tw"), 0x2), 0);
}
