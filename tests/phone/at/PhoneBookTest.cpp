// The phone-book and status set against the stand-in phone: the set-up, the
// choice of a character set for names (the best offered, none for an
// iPhone's UTF-8, the refusals down to ASCII, a phone with 8859-1 only),
// batched readings, a phone without "DC", names that look like results, a
// phone book of 10,000 entries and over-long names, signal, battery and
// their polling, key tones, and a phone that never answers.
#include <gtest/gtest.h>

#include "foundation/active/Errors.h"
#include "phone/at/GSM0707Handler.h"
#include "phone/bluetooth/DeviceInfo.h"
#include "tests/phone/at/CommandSetLink.h"
#include "tests/support/Harness.h"

using bluetooth_interface::CGSM0707Delegate;
using bluetooth_interface::CGSM0707Handler;
using phonetest::TCommandSetLink;

namespace {

std::string Utf8(const Tdes& aText) {
    std::string out;
    for (int32_t i = 0; i < aText.Length(); ++i) {
        uint32_t c = DecodeWideChar(aText.CharAt(i));
        if (c < 0x80) out += char(c);
        else if (c < 0x800) out += {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
        else out += {char(0xE0 | c >> 12), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    }
    return out;
}

struct TEntry {
    int32_t iIndex, iKind;
    std::string iName, iNumber;
    int32_t iStorage;
    bool operator==(const TEntry& a) const {
        return iIndex == a.iIndex && iKind == a.iKind && iName == a.iName && iNumber == a.iNumber &&
               iStorage == a.iStorage;
    }
};
std::ostream& operator<<(std::ostream& aOut, const TEntry& a) {
    return aOut << a.iIndex << "/" << a.iKind << " [" << a.iName << "][" << a.iNumber << "] " << a.iStorage;
}

class CRecordingBook : public CGSM0707Delegate {
public:
    void StoreProfileFlags(uint32_t aMask, int32_t aOn) override {
        if (aOn) iFlags |= aMask;
        else iFlags &= ~aMask;
    }
    void OnSetupDone(int32_t aOk) override { iSetupDone.push_back(aOk); }
    void OnSignalLevel(int32_t aLevel) override { iSignal.push_back(aLevel); }
    void OnBatteryLevel(int32_t aLevel) override { iBattery.push_back(aLevel); }
    void OnPhoneBookEntry(int32_t aIndex, int32_t aKind, const Tdes& aName, const Tdes& aNumber, const char* aType,
                          int32_t aSecond) override {
        EXPECT_STREQ(aType, "DEFAULT");
        iEntries.push_back({aIndex, aKind, Utf8(aName), Utf8(aNumber), aSecond});
    }
    void OnCommandResult(int32_t aCode) override { iResults.push_back(aCode); }
    void OnPhoneBookDone(int32_t aKind, int32_t aOk, int32_t aImport, int32_t) override {
        EXPECT_EQ(aImport, 0);
        iDone.push_back({aKind, aOk});
    }
    void SetCharacterSet(uint32_t aMask) override { iCharsets.push_back(aMask); }

    uint32_t iFlags = 0;
    std::vector<int32_t> iSetupDone, iSignal, iBattery, iResults;
    std::vector<TEntry> iEntries;
    std::vector<std::pair<int32_t, int32_t>> iDone;
    std::vector<uint32_t> iCharsets;
};

struct TBookLink : TCommandSetLink {
    explicit TBookLink(const std::string& aScenario = "", const char* aMaker = nullptr, const char* aModel = nullptr)
        : TCommandSetLink(aScenario) {
        if (aMaker) {
            std::snprintf(iDevice.MakerModel().iMaker, 64, "%s", aMaker);
            std::snprintf(iDevice.MakerModel().iModel, 64, "%s", aModel);
        }
        iSet.SetDelegate(&iDelegate);
        iSet.SetDeviceInfo(&iDevice);
        Register({&iSet});
    }
    bool SetUp(int32_t aFull = 1) {
        iSet.StartSetup(aFull);
        return Until([&] { return !iDelegate.iSetupDone.empty(); }, 15000) && UntilQuiet({&iSet});
    }
    // Reads one list and waits until it is done and the set is quiet again.
    bool Read(int32_t aKind, size_t aDone = 1, int aMs = 15000) {
        iDelegate.iDone.clear();
        iDelegate.iEntries.clear();
        if (iSet.RequestPhoneBook(aKind) != KErrNone) return false;
        return Until([&] { return iDelegate.iDone.size() >= aDone; }, aMs) && UntilQuiet({&iSet});
    }
    std::vector<std::string> Matching(size_t aFrom, const char* aPrefix) const {
        std::vector<std::string> out;
        for (const std::string& line : SentFrom(aFrom)) {
            if (line.rfind(aPrefix, 0) == 0) out.push_back(line);
        }
        return out;
    }
    bluetooth_interface::CDeviceInfo iDevice;
    CGSM0707Handler iSet;
    CRecordingBook iDelegate;
};

} // namespace

TEST(PhoneBook, SetUpFindsStoragesTonesAndStatus) {
    TBookLink link(R"({"state": {"signal": 15, "battery": 85}})");
    ASSERT_TRUE(link.SetUp());
    EXPECT_EQ(link.Sent(), (std::vector<std::string>{"AT+CBC", "AT+CSQ", "AT+CPBS=?", "AT+VTS=?", "AT+CSCS=?",
                                                     "AT+CSCS=\"GSM\""}));
    EXPECT_EQ(link.iDelegate.iSetupDone, (std::vector<int32_t>{1}));
    EXPECT_EQ(link.iDelegate.iSignal, (std::vector<int32_t>{3}));
    EXPECT_EQ(link.iDelegate.iBattery, (std::vector<int32_t>{4}));
    const uint32_t storages = CGSM0707Handler::KCapPhoneBook | CGSM0707Handler::KCapSM | CGSM0707Handler::KCapME |
                              CGSM0707Handler::KCapDC | CGSM0707Handler::KCapRC | CGSM0707Handler::KCapMC |
                              CGSM0707Handler::KCapTones;
    EXPECT_EQ(link.iSet.Capabilities(), storages);
    EXPECT_EQ(link.iDelegate.iFlags, storages);
    EXPECT_EQ(link.iSet.OfferedCharsets(),
              CGSM0707Handler::KCharsetGsm | CGSM0707Handler::KCharsetUcs2 | CGSM0707Handler::KCharsetUtf8);
    EXPECT_EQ(link.iDelegate.iCharsets, (std::vector<uint32_t>{0, CGSM0707Handler::KCharsetGsm}));

    // Key tones: the one asked for, and what is no key is refused unsent.
    const size_t from = link.Sent().size();
    link.iSet.SendDtmf('5');
    link.iSet.SendDtmf('\r');
    ASSERT_TRUE(link.UntilQuiet({&link.iSet}));
    EXPECT_EQ(link.SentFrom(from), (std::vector<std::string>{"AT+VTS=5"}));
    EXPECT_EQ(link.iDelegate.iResults, (std::vector<int32_t>{1, 0}));
    EXPECT_TRUE(link.iPeer.WaitForLog("-- tone 5"));
}

TEST(PhoneBook, KeyTonesNeedEveryKey) {
    const struct { const char* iList; bool iUsable; } cases[] = {
        {"+VTS: (0-9,#,*,A-D)", true},
        {"+VTS: (0-9,*,#),(1-255)", true},
        {"+VTS: (0-9)", false},
        {"+VTS: (0-8,#,*)", false},
    };
    for (const auto& c : cases) {
        TBookLink link(std::string(R"({"replies": {"AT+VTS=?": [")") + c.iList + R"(", "OK"]}})");
        ASSERT_TRUE(link.SetUp()) << c.iList;
        EXPECT_EQ(link.iSet.HasCapability(CGSM0707Handler::KCapTones), c.iUsable ? 1 : 0) << c.iList;
        EXPECT_EQ(link.iDelegate.iSetupDone, (std::vector<int32_t>{1})) << c.iList;
    }
}

TEST(PhoneBook, TheCharacterSetForNamesIsTheBestThePhoneTakes) {
    // Names as the phone keeps them; each set's reading must give them back.
    const std::string books =
        R"("phonebooks": {"SM": [[1, "+4912345678", 145, "Zo\u00eb"], [2, "0301234567", 129, "\u0416\u0435\u043d\u044f"]]})";
    const std::string zoe = "Zo\xC3\xAB", zhenya = "\xD0\x96\xD0\xB5\xD0\xBD\xD1\x8F";
    const struct {
        std::string iScenario;
        const char* iMaker;
        const char* iModel;
        std::vector<std::string> iRequests;  // the character-set commands of the reading
        std::string iFirst, iSecond;         // the names read
        std::string iSaid;                   // the diagnostic line of the first request
    } cases[] = {
        {R"("charsets": ["GSM", "UCS2", "UTF-8"])", nullptr, nullptr, {"AT+CSCS=\"UTF-8\"", "AT+CSCS=\"GSM\""}, zoe, zhenya,
         "Requesting phone to use UTF-8 (UTF-8).\n"},
        {R"("charsets": ["GSM", "UCS2", "UTF-8"])", " \"Apple Inc.\"", "\"iPhone 4\"",
         {"AT+CSCS=\"UCS2\"", "AT+CSCS=\"GSM\""}, zoe, zhenya, "Requesting phone to use unicode (UCS2).\n"},
        {R"("charsets": ["GSM", "UCS2", "UTF8"])", nullptr, nullptr, {"AT+CSCS=\"UTF8\"", "AT+CSCS=\"GSM\""}, zoe, zhenya,
         "Requesting phone to use UTF-8 (UTF8).\n"},
        {R"("charsets": ["GSM"])", nullptr, nullptr, {"AT+CSCS=\"GSM\"", "AT+CSCS=\"GSM\""}, "Zo?", "????",
         "Requesting phone to use GSM character set.\n"},
    };
    for (const auto& c : cases) {
        TBookLink link(R"({"state": {)" + c.iScenario + ", " + books + "}}", c.iMaker, c.iModel);
        ASSERT_TRUE(link.SetUp()) << c.iScenario;
        const size_t from = link.Sent().size();
        testing::internal::CaptureStderr();
        const bool read = link.Read(CGSM0707Handler::KListContacts);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(read) << c.iScenario;
        EXPECT_EQ(said.rfind(c.iSaid, 0), 0u) << said;
        EXPECT_NE(said.find("Requesting phone to use GSM character set.\n"), std::string::npos) << said;
        EXPECT_EQ(link.Matching(from, "AT+CSCS"), c.iRequests) << c.iScenario;
        EXPECT_EQ(link.Matching(from, "AT+CPBS="), (std::vector<std::string>{"AT+CPBS=\"SM\""}));
        EXPECT_EQ(link.iDelegate.iEntries, (std::vector<TEntry>{{1, 0, c.iFirst, "+4912345678", 2},
                                                                {2, 0, c.iSecond, "0301234567", 2}}))
            << c.iScenario;
        EXPECT_EQ(link.iDelegate.iDone, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
        EXPECT_EQ(link.iSet.CurrentCharset(), CGSM0707Handler::KCharsetGsm) << c.iScenario;
    }
}

TEST(PhoneBook, RefusedCharacterSetsFallBackToAsciiAndEightBitOnlyPhonesFinish) {
    const std::string offered = R"("charsets": ["UTF-8", "UCS2", "GSM", "ASCII"])";
    const std::string book = R"("phonebooks": {"SM": [[1, "+4912345678", 145, "Alice"]]})";
    const struct {
        std::string iScenario;
        std::vector<std::string> iRequests;
    } cases[] = {
        {R"({"errors": ["AT+CSCS=\"UTF-8\"", "AT+CSCS=\"UCS2\"", "AT+CSCS=\"GSM\""], "state": {)" + offered + ", " + book + "}}",
         {"AT+CSCS=\"UTF-8\"", "AT+CSCS=\"UCS2\"", "AT+CSCS=\"GSM\"", "AT+CSCS=\"ASCII\"", "AT+CSCS=\"GSM\"",
          "AT+CSCS=\"ASCII\""}},
        {R"({"errors": ["AT+CSCS=\"UTF-8\"", "AT+CSCS=\"UCS2\"", "AT+CSCS=\"GSM\"", "AT+CSCS=\"ASCII\""], "state": {)" + offered + ", " + book + "}}",
         {"AT+CSCS=\"UTF-8\"", "AT+CSCS=\"UCS2\"", "AT+CSCS=\"GSM\"", "AT+CSCS=\"ASCII\"", "AT+CSCS=\"GSM\"",
          "AT+CSCS=\"ASCII\""}},
        // Only 8859-1: nothing to send for it; the set-up and the reading end.
        {R"({"state": {"charsets": ["8859-1"], )" + book + "}}",
         {"AT+CSCS=\"GSM\""}},
        // No list at all: 8859-1 too.
        {R"({"errors": ["AT+CSCS=?"], "state": {)" + book + "}}", {"AT+CSCS=\"GSM\""}},
    };
    for (const auto& c : cases) {
        TBookLink link(c.iScenario);
        link.iSet.StartSetup(1);
        ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iSetupDone.empty(); }, 15000)) << c.iScenario;
        ASSERT_TRUE(link.UntilQuiet({&link.iSet}));
        const size_t from = link.Sent().size();
        ASSERT_TRUE(link.Read(CGSM0707Handler::KListContacts)) << c.iScenario;
        EXPECT_EQ(link.Matching(from, "AT+CSCS"), c.iRequests) << c.iScenario;
        ASSERT_EQ(link.iDelegate.iEntries.size(), 1u) << c.iScenario;
        EXPECT_EQ(link.iDelegate.iEntries[0].iName, "Alice");
    }
}

TEST(PhoneBook, ReadingInBatchesAndThePhoneWithoutDialledCalls) {
    TBookLink link(R"({"state": {"generated_books": {"SM": 45}, "phonebooks": {"LD": [[1, "112", 129, "ERROR"],
                        [2, "+3312345", 145, "+CME ERROR: 3"], [3, "0800", 129, "OK"]], "RC": []}}})");
    ASSERT_TRUE(link.SetUp());
    const size_t from = link.Sent().size();
    ASSERT_TRUE(link.Read(CGSM0707Handler::KListContacts));
    std::vector<std::string> batches;
    for (int32_t first = 1; first <= 45; first += 4)
        batches.push_back("AT+CPBR=" + std::to_string(first) + "," + std::to_string(std::min(first + 3, 45)));
    EXPECT_EQ(link.Matching(from, "AT+CPBR="), [&] {
        std::vector<std::string> all{"AT+CPBR=?"};
        all.insert(all.end(), batches.begin(), batches.end());
        return all;
    }());
    EXPECT_EQ(batches.size(), 12u);
    ASSERT_EQ(link.iDelegate.iEntries.size(), 45u);
    EXPECT_EQ(link.iDelegate.iEntries[44], (TEntry{45, 0, "Contact 45", "+491700000045", 2}));
    EXPECT_EQ(link.iDelegate.iDone, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));

    // No "DC", but "LD": the dialled calls come from there, and names that
    // read like results are names.
    const size_t dialled = link.Sent().size();
    ASSERT_TRUE(link.Read(CGSM0707Handler::KListDialled));
    EXPECT_EQ(link.Matching(dialled, "AT+CPBS="), (std::vector<std::string>{"AT+CPBS=\"LD\""}));
    EXPECT_EQ(link.iDelegate.iEntries, (std::vector<TEntry>{{1, 1, "ERROR", "112", 1},
                                                            {2, 1, "+CME ERROR: 3", "+3312345", 1},
                                                            {3, 1, "OK", "0800", 1}}));
    EXPECT_EQ(link.iDelegate.iDone, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));
    // A list the phone does not keep is refused and reported done, not ok.
    link.iDelegate.iDone.clear();
    EXPECT_EQ(link.iSet.StartPhoneBook(CGSM0707Handler::KListMissed), KErrNotSupported);
    EXPECT_EQ(link.iDelegate.iDone, (std::vector<std::pair<int32_t, int32_t>>{{3, 0}}));
    EXPECT_EQ(link.iSet.StartPhoneBook(7), KErrArgument);
}

TEST(PhoneBook, TenThousandEntriesAndOverLongNames) {
    TBookLink link(R"({"state": {"generated_books": {"SM": 10000}, "book_size": 10000,
                                 "phonebooks": {"ME": [[1, "+491", 145, "First"],
                                    [2, "+492", 145, "LONGNAME"], [3, "+493", 145, "ANAME"],
                                    [4, "+49123456789012345678901234", 145, "Last"]]}}})");
    ASSERT_TRUE(link.SetUp());
    link.iSet.SetReadBatch(32);
    ASSERT_TRUE(link.Read(CGSM0707Handler::KListContacts, 2, 120000));
    EXPECT_EQ(link.iDelegate.iDone, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 1}}));
    ASSERT_EQ(link.iDelegate.iEntries.size(), 10004u);
    for (int32_t i = 0; i < 10000; ++i) {
        ASSERT_EQ(link.iDelegate.iEntries[i].iIndex, i + 1);
        ASSERT_EQ(link.iDelegate.iEntries[i].iName, "Contact " + std::to_string(i + 1));
    }
    EXPECT_EQ(link.iDelegate.iEntries.back().iNumber, "+4912345678901234567");  // cut to 20
}

TEST(PhoneBook, NamesOfAThousandBytes) {
    // 1,000 bytes do not fit a line: that entry is lost alone. Names that
    // fit a line are cut to what a name holds.
    const std::string thousand(1000, 'x');
    const std::string long200(200, 'y');
    TBookLink link(R"({"state": {"charsets": ["GSM"], "phonebooks": {"SM": [[1, "+491", 145, "First"],
                        [2, "+492", 145, ")" + thousand + R"("], [3, "+493", 145, ")" + long200 + R"("],
                        [4, "+494", 145, "Last"]]}}})");
    ASSERT_TRUE(link.SetUp());
    ASSERT_TRUE(link.Read(CGSM0707Handler::KListContacts));
    ASSERT_EQ(link.iDelegate.iEntries.size(), 3u);
    EXPECT_EQ(link.iDelegate.iEntries[0].iName, "First");
    EXPECT_EQ(link.iDelegate.iEntries[1].iName, std::string(161, 'y'));
    EXPECT_EQ(link.iDelegate.iEntries[2].iName, "Last");
    EXPECT_EQ(link.iDelegate.iDone, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
}

TEST(PhoneBook, SignalAndBatteryFiguresAndTheirPolling) {
    const struct { const char* iSignal; const char* iBattery; int32_t iLevel; int32_t iCharge; } cases[] = {
        {"+CSQ: 15,99", "+CBC: 0,85", 3, 4},
        {"+CSQ: 0,99", "+CBC: 1,100", 0, 5},
        {"+CSQ: 5,0", "+CBC: 0,19", 1, 0},
        {"+CSQ: 31,99", "+CBC: 0,250", 5, 5},
        {"+CSQ: 99,99", "+CBC: 0", -1, -1},
    };
    for (const auto& c : cases) {
        test::ScopedVirtualClock clock;
        TBookLink link(std::string(R"({"replies": {"AT+CSQ": [")") + c.iSignal + R"(", "OK"], "AT+CBC": [")" +
                       c.iBattery + R"(", "OK"]}})");
        ASSERT_TRUE(link.SetUp());
        EXPECT_EQ(link.iSet.SignalLevel(), c.iLevel) << c.iSignal;
        EXPECT_EQ(link.iSet.BatteryLevel(), c.iCharge) << c.iBattery;
        link.iSet.SetStatusPolling(1);
        ASSERT_TRUE(link.UntilQuiet({&link.iSet}));
        const size_t from = link.Sent().size();
        clock->Advance(60002);
        ASSERT_TRUE(link.UntilQuiet({&link.iSet}));
        phonetest::PassFor(link.iPoller, 100);
        // Polled again a minute later: only what answered with a figure.
        std::vector<std::string> expected;
        if (c.iLevel >= 0) expected.push_back("AT+CSQ");
        if (c.iCharge >= 0) expected.push_back("AT+CBC");
        EXPECT_EQ(link.SentFrom(from), expected) << c.iSignal;
    }
}

TEST(PhoneBook, APhoneThatNeverAnswers) {
    test::ScopedVirtualClock clock;
    TBookLink link(R"({"silent": ["*"]})");
    link.iSet.StartSetup(1);
    for (int32_t i = 0; i < 12 && link.iDelegate.iSetupDone.empty(); ++i) {
        ASSERT_TRUE(link.Until([&] { return link.iSet.IsWaiting() == 1; }));
        clock->Advance(30000);
        link.iPoller.RunL();
    }
    EXPECT_EQ(link.iDelegate.iSetupDone, (std::vector<int32_t>{0}));
    EXPECT_FALSE(link.iDelegate.iResults.empty());
    EXPECT_EQ(link.iDelegate.iResults[0], CGSM0707Delegate::KTimedOut);
}
