// The phone object's messages, status figures, capabilities, auto-answer,
// volume steps and refusals; and a phone that drops the link in each step
// of the set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "foundation/files/OsPath.h"
#include "foundation/active/Errors.h"
#include "phone/book/PhoneBook.h"
#include "phone/book/PhoneBookDownloadManager.h"
#include "tests/phone/PhoneTestSupport.h"
#include "tests/phone/handler/PhoneOnStandIn.h"
#include "tools/phonecli/PhoneCliSession.h"

using TPhoneUse = phonetest::TPhoneOnStandIn;

TEST(PhoneUse, SendAndReceiveMessages) {
    TPhoneUse phone;
    Tptr name("Bea"), number("+4915550001");
    ASSERT_EQ(phone.Host().PhoneBook(0).AddEntry(0, 0, name, number, 1, 0, 0), KErrNone);
    ASSERT_TRUE(phone.Connect());
    ASSERT_TRUE(phone.Run("sms-send +4917012345 Hello from the car"));
    EXPECT_TRUE(phone.Printed("sms-send: 0"));
    // A result of 0 from sms-send means only that the message was accepted. The delegate holds -1
    // while the outcome is open, so this must be read before the wait below, after which it holds
    // 1.
    EXPECT_EQ(phone.Phone().MessageDelegate()->iSendState, -1);
    ASSERT_TRUE(phone.Run("wait message result: sent"));
    EXPECT_EQ(phone.Phone().MessageDelegate()->iSendState, 1);
    EXPECT_TRUE(phone.WaitSent("AT+CMGS="));
    // A message arrives: read, put in the inbox with the sender's name from
    // "Contacts", saved at once, announced with the message sound.
    const size_t before = phone.iSession->iHost.iLines.size();
    phone.iSession->PeerCommand("sms +4915550001 Running late");
    ASSERT_TRUE(phone.Run("wait message received"));
    EXPECT_TRUE(phone.WaitSent("AT+CMGR="));
    // The size is asserted because the next line takes a reference to the first message, which an
    // empty box does not have.
    ASSERT_EQ(phone.Host().iBoxes[0].size(), 1u);
    const phonecli::TMessage& message = phone.Host().iBoxes[0][0];
    EXPECT_EQ(message.iText, "Running late");
    EXPECT_EQ(message.iName, "Bea");
    EXPECT_EQ(message.iNumber, "+4915550001");
    // The search starts at the count of lines taken before the message came, so a save printed
    // earlier cannot satisfy it.
    EXPECT_TRUE(phone.Printed("save 0", before));
    // State 1 is an unread message. A message in another state ends the test here without asking
    // for the notice or the sound.
    if (message.iState == 1) {
        EXPECT_TRUE(phone.Printed("new message notice", before));
        EXPECT_TRUE(phone.Printed("sound play prompt -83", before));  // no message sound file
    }
}

TEST(PhoneUse, ListingFillsBothBoxesAndTellsItsOwnOutcome) {
    // The stat figure decides the box: 0 and 1 are received messages and go to box 0, 3 is a sent
    // one and goes to box 1.
    TPhoneUse phone(R"({"state": {"messages": [
        {"index": 1, "stat": 0, "from": "+4917011111", "text": "unread one"},
        {"index": 2, "stat": 1, "from": "+4917022222", "text": "read one"},
        {"index": 3, "stat": 3, "from": "+4917033333", "text": "sent one"}]}})");
    ASSERT_TRUE(phone.Connect());
    ASSERT_TRUE(phone.Run("sms-list"));
    // The command returns while the listing is still running, so the busy flag is 1 here and falls
    // to 0 only by the time "save 5" is printed.
    EXPECT_EQ(phone.Phone().IsMessageListBusy(), 1);
    EXPECT_EQ(phone.Phone().PhoneState(), 2);  // a phone of class 0 reads as ready
    ASSERT_TRUE(phone.Run("wait-ms 30000 save 5"));
    EXPECT_EQ(phone.Phone().IsMessageListBusy(), 0);
    // The outcome is the listing's, not the phone book's (which was never read).
    EXPECT_TRUE(phone.Printed("flash StrPhoneBookCompleted 5002"));
    // The listing flashes the same string as a phone-book download but with 5002 where the
    // download gives 5000, which is how the two outcomes can be told apart.
    EXPECT_FALSE(phone.Printed("StrPhoneBookFailed"));
    std::vector<std::string> inbox, sent;
    for (const auto& m : phone.Host().iBoxes[0]) inbox.push_back(m.iText);
    for (const auto& m : phone.Host().iBoxes[1]) sent.push_back(m.iText);
    // Sorting makes the check independent of the order in which the two messages were filed. The
    // single sent message needs none.
    std::sort(inbox.begin(), inbox.end());
    EXPECT_EQ(inbox, (std::vector<std::string>{"read one", "unread one"}));
    EXPECT_EQ(sent, (std::vector<std::string>{"sent one"}));
}

TEST(PhoneUse, StatusFiguresAreDeliveredOnceEachAndByTheMask) {
    TPhoneUse phone;
    // The mask is set before connecting so that the figures reported during the set-up already
    // pass through it. 7 is 1 + 2 + 4.
    ASSERT_TRUE(phone.Run("status 7"));  // signal, battery, roaming; no operator
    ASSERT_TRUE(phone.Connect());
    phone.iSession->RunFor(300);
    const size_t signals = phone.Count("status signal");
    EXPECT_EQ(signals, 1u);
    // The first figure of +CIEV is the indicator's position in the phone's own list and the second
    // its value: here 5 is signal, 6 roaming and 4 battery, so "5,2" must come out as "status
    // signal 2".
    phone.iSession->PeerCommand("send +CIEV: 5,2");
    ASSERT_TRUE(phone.Run("wait status signal 2"));
    phone.iSession->PeerCommand("send +CIEV: 5,2");  // the same level again
    phone.iSession->PeerCommand("send +CIEV: 6,1");
    ASSERT_TRUE(phone.Run("wait status roaming 1"));
    // The repeated level was sent before the roaming change, so once roaming has been reported the
    // repeat has had its chance to print a second line. Counting earlier would prove nothing.
    EXPECT_EQ(phone.Count("status signal 2"), 1u);
    phone.iSession->PeerCommand("send +CIEV: 4,1");
    ASSERT_TRUE(phone.Run("wait status battery 1"));
    EXPECT_EQ(phone.Count("status operator"), 0u);
    EXPECT_EQ(phone.Phone().LastSignal(), 2);
    // The phone-book set's periodic figure is ignored once the hands-free
    // set reported one.
    phone.Phone().ReportSignal(4, 0);
    EXPECT_EQ(phone.Phone().LastSignal(), 2);
    // The second argument tells who reports. With 0 the level 4 was dropped and 2 stayed; the same
    // 4 given with 1, as from the hands-free set, is taken.
    phone.Phone().ReportSignal(4, 1);
    EXPECT_EQ(phone.Phone().LastSignal(), 4);
    ASSERT_TRUE(phone.Run("disconnect"));
    EXPECT_TRUE(phone.Printed("status link 0"));
}

TEST(PhoneUse, CapabilityRowOfTheKnownPhoneClearsTheMessageBits) {
    TPhoneUse phone;
    // The phone's maker and model, as the last connection stored them; its
    // row denies reading messages.
    bluetooth_interface::CDeviceInfo& record = phone.Host().CurrentPhone();
    // Maker and model together are the key to the capability row, so they must match the quoted
    // texts written to the file below.
    std::snprintf(record.MakerModel().iMaker, 64, "%s", "Examplephone");
    std::snprintf(record.MakerModel().iModel, 64, "%s", "Model One");
    Tbuf<512> path;
    path.Copy(CFileManager::GetFilePath(34));
    Tbuf<512> folder;
    (void)CFileManager::CreateDirectoryOfKind(CFileManager::DirectoryKindOfFile(34), folder);
    {
        // The inner block closes the stream, so the row is completely written before
        // SetEnvironment is called after it.
        std::ofstream out(TOsPath(path).Get());
        // 4294967291 is 0xFFFFFFFB, every bit but 0x4. That one missing bit takes away the three
        // bits of 0x1C000000 in the message set, while 0x20 stays allowed.
        out << "PHNCPS000100020\n\"Examplephone\",\"Model One\",4294967291\n";
    }
    (void)phone.Phone().SetEnvironment(&phone.Host());
    ASSERT_TRUE(phone.Run("connect"));
    ASSERT_TRUE(phone.Run("wait message set on channel"));
    ASSERT_NE(phone.Phone().MessageSet(), nullptr);
    EXPECT_EQ(phone.Phone().MessageSet()->Capabilities() & 0x1C000000u, 0u);
    EXPECT_NE(phone.Phone().MessageSet()->Capabilities() & 0x2000000u, 0u);  // sending stays
    // The same bits must also be gone from the stored profile. The value is signed there, hence
    // the cast before masking.
    EXPECT_EQ(uint32_t(record.Profile(0).iExtraValue) & 0x1C000000u, 0u);
    EXPECT_EQ(phone.Phone().PhoneCaps().IsCapable(record.MakerModel(), 0x20), 1);
    // A listing is refused without the capability; nothing is asked.
    ASSERT_TRUE(phone.Run("wait phone-book set ready"));
    phone.iSession->RunFor(500);
    // The command itself succeeds even though the listing is refused; the refusal shows only in
    // the absence of AT+CMGL among the commands the phone received.
    ASSERT_TRUE(phone.Run("sms-list"));
    phone.iSession->RunFor(300);
    for (const std::string& s : phone.Sent()) EXPECT_NE(s.rfind("AT+CMGL", 0), 0u) << s;
}

TEST(PhoneUse, AutoAnswerOnTheNextRing) {
    TPhoneUse phone;
    // Word 49 of the host's settings turns automatic answering on. No answer command is run in
    // this test, so the ATA and the call count below come from the phone object alone.
    phone.Host().iWords[49] = 1;
    ASSERT_TRUE(phone.Connect());
    phone.iSession->PeerCommand("ring 0611223344");
    ASSERT_TRUE(phone.Run("wait ring tone on"));
    // The first ring shows no incoming-call screen: the next answers.
    EXPECT_FALSE(phone.Printed("overlay 8 shows"));
    phone.iSession->PeerCommand("send RING");
    ASSERT_TRUE(phone.Run("wait flash StrPhoneMsgFmtAutoAnswer 5000"));
    EXPECT_TRUE(phone.WaitSent("ATA"));
    EXPECT_EQ(phone.Phone().CallCount(), 1);
}

// Each step gets a phone and a scenario of its own, so a drop in one set-up cannot affect the
// next. The steps run from the first hands-free command to the message set's last.
TEST(PhoneUse, DroppedInEveryStepOfTheSetUpTheSetUpRecovers) {
    for (const char* step : {"AT+BRSF*", "AT+CIND?", "AT+CLIP*", "AT+CSCS=?", "AT+CNMI*"}) {
        SCOPED_TRACE(step);
        TPhoneUse phone(std::string(R"({"drop_on": [")") + step + R"("]})", true);
        ASSERT_TRUE(phone.Run("connect"));
        ASSERT_TRUE(phone.Run("wait-ms 20000 link down"));
        // The pairing stays; the channel comes back and the set-up finishes.
        EXPECT_TRUE(phone.Phone().CurrentPhone().HasAddress());
        EXPECT_EQ(phone.Host().PairedPhones().Count(), 1);
        // The wait comes after "link down" has been seen, so it is met by the set-up that follows
        // the drop. It is given twice as long because the link has to return first.
        ASSERT_TRUE(phone.Run("wait-ms 40000 message set ready"));
        phone.iSession->RunFor(300);
        EXPECT_EQ(phone.Phone().PhoneState(), 2);
        EXPECT_EQ(phone.Phone().CallCount(), 0);
    }
}

// ---------------------------------------------------------------- without a link

namespace {

// A unit of model 2, which has hands-free audio.
struct TBarePhone {
    // Phone and host need each other: SetEnvironment gives the phone its host, and the host's
    // pointer leads back to the phone.
    TBarePhone() : iModel(iFolder.Path(), 2) {
        iPhone.SetEnvironment(&iHost);
        iHost.iPhone = &iPhone;
    }
    // Disconnecting here, before any member is destroyed, lets the phone still use its host while
    // it closes down.
    ~TBarePhone() { iPhone.Disconnect(); }
    // The order of these members matters. The model is built from the folder's path, and the phone
    // comes last so that it is destroyed before the host it refers to.
    phonetest::TScratchFolder iFolder;
    phonetest::THostOfModel iModel;
    phonecli::TPhoneCliHost iHost;
    bluetooth_interface::CPhoneHandler iPhone;
};

} // namespace

TEST(PhoneUse, QueriesWithoutAPhone) {
    TBarePhone bare;
    bluetooth_interface::CPhoneHandler& phone = bare.iPhone;
    EXPECT_EQ(phone.HasHandsFree(), 0);
    EXPECT_EQ(phone.HandsFreeProfileIndex(), -1);
    EXPECT_EQ(phone.PhoneState(), 0);
    EXPECT_EQ(phone.IsProfileBusy(7), 0);
    // Not every query answers no without a phone: dial-up is reported as present even for an
    // arbitrary argument.
    EXPECT_EQ(phone.HasDialUp(12345), 1);
    EXPECT_EQ(phone.AlwaysTrue(-1), 1);
    EXPECT_EQ(phone.QueryLinkProperty(99), 0);
    EXPECT_EQ(phone.StartLink(), bluetooth_interface::IBtPhone::KErrNoPhone);
    int32_t reason = 0;
    // The refusal is told twice: as a string number through the pointer and as a flash message on
    // the host.
    EXPECT_EQ(phone.CanUseProfile(0, 1, 1, &reason), 0);
    EXPECT_EQ(reason, StringNumberOfName("StrNoPhoneDiscovered"));
    EXPECT_EQ(bare.iHost.iLines.back(), "flash StrNoPhoneDiscovered 5000");
    // A null status callback keeps the mask and reports nothing.
    const size_t lines = bare.iHost.iLines.size();
    // 31 sets the five lowest mask bits, so the unchanged line count is due to the null callback
    // and not to an empty mask.
    phone.SetStatusCallback(nullptr, 31);
    EXPECT_EQ(bare.iHost.iLines.size(), lines);
}

TEST(PhoneUse, CanUseProfileReasons) {
    TBarePhone bare;
    bare.iHost.UseStandIn();
    bluetooth_interface::CPhoneHandler& phone = bare.iPhone;
    struct TCase {
        const char* iWhat;
        // The case names tell the profile numbers: 0 is hands-free, 1 the spare set, 3 the phone
        // book, 4 messages and 6 dial-up.
        int32_t iFlight, iBluetooth, iHandsFreeOn, iProfile;
        int32_t iUsable;
        const char* iReason;  // null: -1
    } cases[] = {
        {"dial-up with the link down", 0, 1, 1, 6, 1, nullptr},
        {"flight mode", 1, 1, 1, 0, 0, "StrFlightModeFeatureDisabled"},
        {"flight mode, messages", 1, 1, 1, 4, 0, "StrFlightModeFeatureDisabled"},
        {"Bluetooth off", 0, 0, 1, 2, 0, "StrBTDisabled"},
        {"hands-free off", 0, 1, 0, 0, 0, "StrBTHFDisabled"},
        {"no hands-free set", 0, 1, 1, 0, 0, "StrFeatureNotSupported"},
        {"phone book, link down", 0, 1, 1, 3, 0, "StrFeatureNotSupported"},
        {"spare set", 0, 1, 1, 1, 0, "StrFeatureNotSupported"},
        {"messages without the set", 0, 1, 1, 4, 0, "StrFeatureNotSupported"},
    };
    // The switches are judged before the sets. Profile 0 has no set in any of these cases, yet it
    // gives StrFeatureNotSupported only with flight mode off and Bluetooth and hands-free on;
    // otherwise the switch is named.
    for (const TCase& c : cases) {
        // All three words are written for every case, so none inherits a setting from the case
        // before.
        bare.iHost.iWords[390] = c.iFlight;
        bare.iHost.iWords[388] = c.iBluetooth;
        bare.iHost.iWords[391] = c.iHandsFreeOn;
        // Starting from 0 shows that the -1 of a usable profile is written by the call and not
        // left over.
        int32_t reason = 0;
        EXPECT_EQ(phone.CanUseProfile(c.iProfile, 1, 1, &reason), c.iUsable) << c.iWhat;
        EXPECT_EQ(reason, c.iReason ? StringNumberOfName(c.iReason) : -1) << c.iWhat;
    }
}

TEST(PhoneUse, VolumeStepsAndTheCallVolume) {
    TBarePhone bare;
    struct TCase {
        // A step goes to the next multiple of 5 in its direction and stays within 10 to 100. So 63
        // goes up to 65 and 67 down to 65, but 65, already a multiple, goes down a full step to
        // 60; 10 and 100 stay put at their ends.
        int32_t iFrom, iUp, iTo;
    } cases[] = {{63, 1, 65}, {65, 0, 60}, {12, 0, 10}, {10, 0, 10}, {98, 1, 100}, {100, 1, 100}, {67, 0, 65}};
    for (const TCase& c : cases) {
        // Word 800 holds the volume the step starts from. The result must reach the audio, the
        // call volume and the flash message alike.
        bare.iHost.iWords[800] = c.iFrom;
        bare.iPhone.StepVolume(c.iUp);
        EXPECT_EQ(bare.iHost.iAudio.iVolume, c.iTo) << c.iFrom << (c.iUp ? " up" : " down");
        EXPECT_EQ(bare.iHost.iCallVolume, c.iTo);
        EXPECT_EQ(bare.iHost.iLines.back(), "flash StrSliderSoundVolume " + std::to_string(c.iTo) + "% 1500");
    }
    // Only during a call does the call volume follow, within 10..100.
    EXPECT_EQ(bare.iPhone.SetCallVolume(5), 0);
    // The call count alone decides: the same request for 5 returned 0 without a call and returns 1
    // with one.
    bare.iPhone.SetCallCount(1);
    EXPECT_EQ(bare.iPhone.SetCallVolume(5), 1);
    // The last step above left the call volume at 65, so 10 can only come from this request,
    // raised from 5 to the lower limit.
    EXPECT_EQ(bare.iHost.iCallVolume, 10);
}

// ---------------------------------------------------------------- vCards

TEST(PhoneUse, VCardsGiveEveryNumberOfEveryCard) {
    // The two files are joined into one text, so the reader must also carry on correctly from the
    // last card of one to the first of the other.
    const std::string text = phonetest::ReadWhole(std::string(NAV_SOURCE_DIR) + "/tests/phone/handler/vcards/01-phone.vcf") +
                             phonetest::ReadWhole(std::string(NAV_SOURCE_DIR) + "/tests/phone/handler/vcards/02-sim.vcf");
    std::vector<bluetooth_interface::TImportedEntry> entries;
    // The result counts entries, one for each number, so Alice Example with two numbers counts
    // twice.
    EXPECT_EQ(bluetooth_interface::ReadVCards(text.data(), int32_t(text.size()), entries), 4);
    std::vector<std::string> got;
    for (const auto& e : entries) got.push_back(e.iName + "|" + e.iNumber + "|" + e.iType);
    EXPECT_EQ(got, (std::vector<std::string>{"Alice Example|+49 170 1234567|CELL", "Alice Example|030 1234567|HOME",
                                             "Bob Builder|0301112223|WORK", "Carol , the Second|0612345678|DEFAULT"}));
    // A card without an end gives nothing; neither does text that holds no card.
    entries.clear();
    // The text has a number and an END:VCARD but no BEGIN:VCARD, so the number belongs to no card.
    // 19 is its length without the closing zero.
    EXPECT_EQ(bluetooth_interface::ReadVCards("TEL:0612\nEND:VCARD\n", 19, entries), 0);
}

TEST(PhoneUse, PhoneBookImportedFromTheVCardsThePhoneHandsOver) {
    TPhoneUse phone;
    // With this feature the books are kept per phone, which is why the imported contacts are later
    // found in a folder named after the phone's address.
    phone.Host().iFeatures.insert(71);
    bluetooth_interface::CPhoneBookDownloadManager::SetFolder(
        (std::string(NAV_SOURCE_DIR) + "/tests/phone/handler/vcards").c_str());
    bluetooth_interface::CPhoneBookDownloadManager::SetObexBus("none");  // the folder, whatever the session bus has
    // A phone whose phone book is not read with AT commands (its row denies
    // it) but that offers the phone-book import service.
    bluetooth_interface::CDeviceInfo& record = phone.Host().CurrentPhone();
    std::snprintf(record.MakerModel().iMaker, 64, "%s", "Examplephone");
    std::snprintf(record.MakerModel().iModel, 64, "%s", "Model One");
    bluetooth_interface::TPhoneProfileInfo import;
    import.Reset();
    import.iServiceClass = 2;
    import.iChannel = 0;
    // The service must be in the record before connecting; together with the row that denies 0x20
    // it leads to method 3 below.
    record.AddProfile(import);
    Tbuf<512> path;
    path.Copy(CFileManager::GetFilePath(34));
    Tbuf<512> folder;
    (void)CFileManager::CreateDirectoryOfKind(CFileManager::DirectoryKindOfFile(34), folder);
    {
        std::ofstream out(TOsPath(path).Get());
        out << "PHNCPS000100020\n\"Examplephone\",\"Model One\",4294967263\n";  // all but 0x20
    }
    (void)phone.Phone().SetEnvironment(&phone.Host());
    ASSERT_TRUE(phone.Connect());
    EXPECT_EQ(phone.Phone().PhoneBookMethod(), 3);
    EXPECT_EQ(phone.Phone().HasObexPhoneBook(), 1);
    ASSERT_TRUE(phone.Run("pb-download"));
    ASSERT_TRUE(phone.Run("wait phone-book download finished"));
    EXPECT_TRUE(phone.Printed("flash StrPhoneBookCompleted 5000"));
    EXPECT_EQ(phone.Phone().IsPhoneBookBusy(), 0);
    // These are the same four entries that ReadVCards finds in the two files, now stored in
    // "Contacts".
    EXPECT_EQ(phone.Host().PhoneBook(0).Count(), 4);
    for (const std::string& s : phone.Sent()) EXPECT_NE(s.rfind("AT+CPBR=", 0), 0u) << s;  // nothing read with AT
    // Each entry is one line ending in CR LF with name, number and type in quotes, so the comma in
    // the last name does not split it.
    EXPECT_EQ(phonetest::ReadWhole(phone.iFolder.File("contacts/001A2B3C4D5E/Contacts")),
              "\"Alice Example\",\"+49 170 1234567\",\"CELL\"\r\n\"Alice Example\",\"030 1234567\",\"HOME\"\r\n"
              "\"Bob Builder\",\"0301112223\",\"WORK\"\r\n\"Carol , the Second\",\"0612345678\",\"DEFAULT\"\r\n");
    // An import that cannot start (no vCards to read) says so and ends.
    bluetooth_interface::CPhoneBookDownloadManager::SetFolder(phone.iFolder.File("none").c_str());
    // The command succeeds even when the import cannot start; the failure is told by the flash,
    // and the busy flag must not stay set.
    ASSERT_TRUE(phone.Run("pb-download"));
    EXPECT_TRUE(phone.Printed("flash StrPhoneBookFailed 1502"));
    EXPECT_EQ(phone.Phone().IsPhoneBookBusy(), 0);
    // Folder and bus are set on the class and not on one phone, so they would carry over to later
    // tests in the same process.
    bluetooth_interface::CPhoneBookDownloadManager::SetFolder(nullptr);
    bluetooth_interface::CPhoneBookDownloadManager::SetObexBus(nullptr);
}

// ---------------------------------------------------------------- dial-up and voice

namespace {

// The data connection through the phone: what it was told, in order.
struct TNotedDataLink : public bluetooth_interface::MPhoneDataLink {
    // The two queries answer from fields a test can set, while the other methods only add their
    // name to the list, so both the calls and their order can be compared.
    int32_t IsAttached() override { return iAttached; }
    int32_t State() override { return iState; }
    void Detach() override { iCalls.push_back("detach"); }
    void OnPhoneLinkUp() override { iCalls.push_back("link up"); }
    void ResumeDataLink() override { iCalls.push_back("resume"); }
    void StartRetryTimer() override { iCalls.push_back("retry timer"); }
    void ClearRetryTimer() override { iCalls.push_back("clear retry timer"); }
    void YieldToPhone() override { iCalls.push_back("yield"); }
    // The test below leaves these two as they are, so its table holds for a data link that is not
    // attached and in state 2.
    int32_t iAttached = 0, iState = 2;
    std::vector<std::string> iCalls;
};

} // namespace

TEST(PhoneUse, VoiceAndDataShareThePhoneByItsClass) {
    TBarePhone bare;
    bare.iHost.UseStandIn();
    TNotedDataLink data;
    bare.iHost.iDataLink = &data;
    bluetooth_interface::CPhoneHandler& phone = bare.iPhone;
    // Phone mode is switched on once, before the table, and applies to every case in it.
    phone.SetPhoneModeActive(1);
    struct TCase {
        int32_t iClass, iReason;
        std::vector<std::string> iCalls;
    } cases[] = {
        {0, 0, {}},  {0, 3, {}},                                            // a phone for voice only
        {1, 3, {}},  {1, 0, {"resume"}},   {1, 1, {"retry timer"}},  {1, 2, {"yield"}},
        {2, 3, {"resume"}}, {2, 0, {"resume"}}, {2, 1, {}}, {2, 2, {"retry timer"}},
    };
    for (const TCase& c : cases) {
        phone.CurrentPhone().SetPhoneOption1(&c.iClass);
        // The list grows with each call, so it is emptied to hold only what this case causes.
        data.iCalls.clear();
        // The result is 1 even where the data link is told nothing, so only the list of calls
        // tells the cases apart.
        EXPECT_EQ(phone.UpdateDataConnection(c.iReason), 1) << c.iClass << " " << c.iReason;
        EXPECT_EQ(data.iCalls, c.iCalls) << c.iClass << " " << c.iReason;
    }
    // Class 1 with hands-free off counts as class 2.
    bare.iHost.iWords[391] = 0;
    // In the table class 1 with reason 3 causes no call. With word 391 at 0 the same pair resumes
    // the data link, which is the answer of the class 2 row.
    const int32_t one = 1;
    phone.CurrentPhone().SetPhoneOption1(&one);
    data.iCalls.clear();
    (void)phone.UpdateDataConnection(3);
    EXPECT_EQ(data.iCalls, (std::vector<std::string>{"resume"}));
    // Link flags by class, with the headset carrying the sound.
    const int32_t zero = 0;
    phone.CurrentPhone().SetPhoneOption1(&zero);
    EXPECT_EQ(phone.LinkFlags(), 0x7);
    // Word 391 is still 0 here. Class 0 gives the three lowest flags, 0x7, and class 2 keeps only
    // 0x1 of them.
    const int32_t two = 2;
    phone.CurrentPhone().SetPhoneOption1(&two);
    EXPECT_EQ(phone.LinkFlags(), 0x1);
    // No dial-up service: the phone's other sets are closed and -8 given.
    EXPECT_EQ(phone.InitDUNHandler(nullptr, 1), bluetooth_interface::IBtPhone::KErrSetCreation);
    // After the failed start there is no channel, and a command given anyway returns 0.
    EXPECT_EQ(phone.DialUpChannel(), -1);
    EXPECT_EQ(phone.SendDialUpCommand("ATD*99#"), 0);
}

TEST(PhoneUse, ClearStoredDataDeletesTheFilesAndEmptiesTheBooks) {
    TBarePhone bare;
    bare.iHost.UseStandIn();
    bare.iHost.iFeatures.insert(71);
    bluetooth_interface::CPhoneHandler& phone = bare.iPhone;
    // The folder has to exist first, since opening a file for writing does not create the
    // directories on its path.
    ASSERT_EQ(bluetooth_interface::CPhoneBook::MakePhoneFolder(phone.CurrentPhone()), KErrNone);
    for (int32_t list = 0; list < 3; ++list) {
        Tbuf<512> path;
        bluetooth_interface::CPhoneBook::FilePath(path, list, phone.CurrentPhone());
        // The unnamed stream is closed at the end of this statement, so the load that follows
        // reads the finished file.
        std::ofstream(TOsPath(path).Get()) << "\"A\",\"0612\",\"DEFAULT\"\r\n";
        // List numbers and the kinds given to Load differ: list 0 loads as 0, list 1 as 2 and list
        // 2 as 1.
        ASSERT_EQ(bare.iHost.PhoneBook(list).Load(path, list == 0 ? 0 : list == 1 ? 2 : 1), KErrNone);
    }
    Tptr name("Bea"), number("0611"), text("hi"), time("now");
    bare.iHost.AddMessage(0, 1, 0, name, number, text, time);
    bare.iHost.AddMessage(0, 2, 1, name, number, text, time);
    // The bit for the callers is left out, so list 1 and its file must survive and show that only
    // the chosen data is deleted.
    EXPECT_EQ(phone.ClearStoredData(1 | 4 | 0x10), 1);  // contacts, callees, the read messages
    EXPECT_EQ(bare.iHost.PhoneBook(0).Count(), 0);
    EXPECT_EQ(bare.iHost.PhoneBook(1).Count(), 1);
    EXPECT_EQ(bare.iHost.PhoneBook(2).Count(), 0);
    // The folder's name is the phone's address without its colons.
    const std::string folder = bare.iFolder.File("contacts/001A2B3C4D5E/");
    EXPECT_FALSE(std::filesystem::exists(folder + "Contacts"));
    EXPECT_TRUE(std::filesystem::exists(folder + "Callers"));
    EXPECT_FALSE(std::filesystem::exists(folder + "Callees"));
    ASSERT_EQ(bare.iHost.iBoxes[0].size(), 1u);
    EXPECT_EQ(bare.iHost.iBoxes[0][0].iState, 1);  // the unread one stays
}
