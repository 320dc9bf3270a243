// The Bluetooth screens in the started navigator: the names of found
// devices, the file receive screen against a second transfer end in the
// same folder (the peer's side), the preferences menu and the phone use
// preference on the settings, and the first steps of the phone pairing
// flow on the scriptable discovery back-end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentBluetooth.h"
#include "app/environment/EnvironmentHeadUnit.h"
#include "app/settings/GameSettings.h"
#include "device/Features.h"
#include "device/desktop/DesktopFolders.h"
#include "device/desktop/FileTransfer.h"
#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/files/FileHelpers.h"
#include "screens/phone/bluetooth/BluetoothScreens.h"
#include "phone/bluetooth/ScriptedDiscovery.h"
#include "screens/phone/bluetooth/ReceivedFileInstaller.h"
#include "screens/phone/call/ContactLists.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/framework/GadgetController.h"
#include "ui/generic/OptionsGadget.h"

namespace {

using bluetooth_interface::CWindowsFileTransfer;
using bluetooth_interface::TPhoneDiscoveryRec;

// Turns a string's symbolic name into the text the running navigator shows, so expected texts
// follow the language in use. It needs a started environment. A null from the language handler
// becomes an empty string, because building a std::string from a null pointer is undefined.
std::string TextOf(const char* aName, CGameEnvironment& aEnvironment) {
    const char* text = aEnvironment.GetLanguageHandler()->String(StringNumberOfName(aName));
    return text ? text : "";
}

// ---- the names of found devices --------------------------------------------------------------

TEST(BluetoothNames, TheFoundNamesAreMadeDistinct) {
    // Both lengths lie just past the point where a suffix fits: " (1)" has 4 characters, so 60 + 4
    // = 64 and 59 + 4 = 63, both over 62. The longest name that can still take a one-digit suffix
    // has 58.
    const std::string long60(60, 'x');
    const std::string long59(59, 'y');
    // The rows show that names clash without regard to case, that numbers follow the order of the
    // records, and that each name keeps its own spelling. An empty name first becomes the fallback
    // and then takes part in the numbering, so two of them give "Unnamed (1)" and "Unnamed (2)",
    // while a single one stays plain.
    struct TCase {
        std::vector<std::string> iIn;
        std::vector<std::string> iOut;
    } cases[] = {
        {{"Alice", "alice", ""}, {"Alice (1)", "alice (2)", "Unnamed"}},
        {{"Bob", "Carol", "BOB", "bob"}, {"Bob (1)", "Carol", "BOB (2)", "bob (3)"}},
        {{"", ""}, {"Unnamed (1)", "Unnamed (2)"}},
        // A suffix that would pass 62 characters is left off and does not
        // use up its number; the first still gets " (1)" when another got one.
        {{"Al", long60, "Al"}, {"Al (1)", long60, "Al (2)"}},
        {{long59, long59, long59}, {long59, long59, long59}},
        {{"Single"}, {"Single"}},
    };
    for (const TCase& c : cases) {
        // The records are cleared as raw bytes and only the name is filled in, so the result can
        // depend on nothing but the names. snprintf cuts a name that is too long for the field and
        // terminates it.
        std::vector<TPhoneDiscoveryRec> records(c.iIn.size());
        for (size_t i = 0; i < records.size(); ++i) {
            std::memset(&records[i], 0, sizeof records[i]);
            std::snprintf(records[i].iName, sizeof records[i].iName, "%s", c.iIn[i].c_str());
        }
        // The names are rewritten in place, so the loop below reads the same records that were
        // passed in.
        TidyResultNames(records.data(), int32_t(records.size()), "Unnamed");
        for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].iName, c.iOut[i]) << c.iIn[0] << " #" << i;
    }
}

// ---- the installer of received files ---------------------------------------------------------

TEST(ReceivedFiles, OnlyTheBaseNameOfAKnownKindIsTaken) {
    // The name starts after the last slash or backslash, whichever system the sender used, and
    // shell characters become underscores: "a;b|c$d`e.jpg" gives "a_b_c_d_e.jpg". The extension is
    // matched without regard to case ("song.MP3" is taken). A refused kind still yields its base
    // name, while ".." and "dir/" leave nothing to name a file with.
    struct TCase {
        const char* iIn;
        const char* iName;
        bool iTaken;
    } cases[] = {
        {"../../etc/cron.d/notes.txt", "notes.txt", true},
        {"..\\..\\Windows\\song.MP3", "song.MP3", true},
        {"C:\\x\\y\\map.wrp", "map.wrp", true},
        {"a;b|c$d`e.jpg", "a_b_c_d_e.jpg", true},
        {"..", "", false},
        {"dir/", "", false},
        {"tool.exe", "tool.exe", false},
        {"noextension", "noextension", false},
        {"settings.xml", "settings.xml", false},  // a type without a download folder
    };
    // Both functions get the raw input, so AcceptedType has to cope with folders in the name by
    // itself. It returns a type number, and zero means that the file is refused.
    for (const TCase& c : cases) {
        Tbuf<512> name;
        CReceivedFileInstaller::SafeName(Tbuf<512>(c.iIn), name);
        EXPECT_STREQ(name.PtrZ(), c.iName) << c.iIn;
        EXPECT_EQ(CReceivedFileInstaller::AcceptedType(Tbuf<512>(c.iIn)) != 0, c.iTaken) << c.iIn;
    }
}

// ---- the file receive screen -----------------------------------------------------------------

struct TReceiving {
    // The folder comes from iUi's own test folder, so iUi has to exist first. Members are built
    // before this body runs, which means that the transfer folder is set after iSender is
    // constructed but before its first StartSend. The screen and iSender then meet in the same
    // folder.
    TReceiving() : iUi(480, 272, 29) {
        desktop::SetTransferFolder(iUi.iBridge.iFolder.Sys("BTFileTransfer").c_str());
        AddBluetoothScreenClasses();
    }
    // The free space override and the transfer folder are static state that would outlive the
    // fixture, so both are put back for the next test in the process.
    ~TReceiving() {
        CBTReceiveFile::SetFreeSpaceOverride(-1);
        desktop::SetTransferFolder(nullptr);
    }
    // Opens the receive screen on iRecord. The screen gets the record's address, so a test can
    // change the record afterwards and read its results from it. True means that the screen is on
    // top after two frames. A test that needs a free space override sets it before calling this.
    bool Start() {
        if (!iUi.Start()) return false;
        iUi.Controller().PushGadget(CBTReceiveFile::KGadgetNumber, &iRecord, 1, 0);
        iUi.Frames(2);
        return Current() == CBTReceiveFile::KGadgetNumber;
    }
    int32_t Current() { return iUi.Controller().CurrentGadgetId(); }
    // Gives null when the controller has no such gadget or it is of another type, which
    // QuestionText checks before using it.
    CGenericQueryGadget* Query() {
        return dynamic_cast<CGenericQueryGadget*>(iUi.Controller().GetGadget(CGenericQueryGadget::KGadgetNumber));
    }
    // The question on top: its text, or "" when none is.
    std::string QuestionText() {
        // The number on top is compared first, because a gadget can still be fetched by its number
        // while it is not the current one. A question that is no longer showing therefore counts
        // as none.
        if (Current() != CGenericQueryGadget::KGadgetNumber || !Query()) return "";
        Tbuf<1250> text;
        Query()->FormatQuestionText(text);
        return text.PtrZ();
    }
    // Plays the peer's first step: announces a name and a size, then runs frames until the screen
    // has noticed the offer and put its question on top. The limit of 20 frames turns a missed
    // offer into a false result instead of an endless loop.
    bool Announce(const std::string& aName, int32_t aSize) {
        Tbuf<512> name(aName.c_str());
        if (iSender.StartSend(0, 0, name, aSize) != 0) return false;
        for (int32_t i = 0; i < 20 && Current() != CGenericQueryGadget::KGadgetNumber; ++i) iUi.Frames(1);
        return Current() == CGenericQueryGadget::KGadgetNumber;
    }
    // Returns what the transfer reports: the number of bytes taken, or an error such as
    // KErrTransferCancelled once the receiver has given up.
    int32_t Send(const std::string& aBytes) {
        return iSender.SendData(reinterpret_cast<const uint8_t*>(aBytes.data()), int32_t(aBytes.size()));
    }
    // Where a received file of the kind's folder lies.
    static std::string StoredPath(int32_t aType, const char* aName) {
        // The type picks the folder through its directory kind, and the name is added without a
        // separator, so the folder path has to end in one. The callers ask for the path after
        // Start.
        Tbuf<512> path;
        CFileManager::GetDirectoryPath(CFileManager::DirectoryKindOfType(aType), &path);
        path.Append(Tptr(aName));
        return path.PtrZ();
    }

    uitest::TUiBridge iUi;
    // Members are destroyed in reverse order, so this record goes before iUi does. A screen still
    // held by the navigator then has a pointer to a dead record, which is why it must not touch
    // the record while the navigator ends. TheScreenOutlivesItsOpenersRecord covers that rule.
    TParamsBTReceiveFile iRecord;
    CWindowsFileTransfer iSender;
};

// The file type of text files, used to work out the folder where a received .txt file should lie.
constexpr int32_t KTypeText = 27;

// 1000 bytes are less than one kilobyte, yet the question says 1 KB and not 0. The announced name
// carries folders, and the question shows just its last part.
TEST(FileReceive, TheOfferNamesTheFileAndItsSizeInKilobytes) {
    TReceiving r;
    ASSERT_TRUE(r.Start());
    // The screen already holds the record's address, so filling in the question here is early
    // enough: the record is used for the offer that Announce brings.
    PrepareReceiveFileQuestion(r.iRecord);
    ASSERT_TRUE(r.Announce("../../up/there/notes.txt", 1000));
    const std::string text = r.QuestionText();
    EXPECT_NE(text.find("Accept the file notes.txt?"), std::string::npos) << text;
    EXPECT_NE(text.find("Size: 1 KB"), std::string::npos) << text;
    // No: declined, the offer is taken and the screen closes.
    r.Query()->AnswerNegative();
    // The question and the receive screen close one after the other, so frames have to run before
    // the screen on top is looked at.
    r.iUi.Frames(2);
    EXPECT_NE(r.Current(), CBTReceiveFile::KGadgetNumber);
    EXPECT_EQ(r.iRecord.iDeclined, 1);
}

TEST(FileReceive, AFileAsLargeAsTheFreeSpaceIsRefused) {
    // The override counts in kilobytes and the file has exactly 5 of them. With 5 free it is
    // refused and with 6 it is offered, so the free space must be larger than the file, not equal
    // to it. Each round builds its own fixture, whose destructor takes the override back.
    for (const int64_t free : {5, 6}) {
        TReceiving r;
        CBTReceiveFile::SetFreeSpaceOverride(free);
        ASSERT_TRUE(r.Start());
        ASSERT_TRUE(r.Announce("five.txt", 5 * 1024));
        const std::string text = r.QuestionText();
        const bool refused = text.find(TextOf("StrNoSpaceLeft", r.iUi.Environment())) != std::string::npos;
        EXPECT_EQ(refused, free == 5) << free << ": " << text;
        EXPECT_EQ(text.find("Accept the file") != std::string::npos, free == 6) << text;
    }
}

// Follows one whole reception: offer, Yes, data in two pieces, Finish, and the question whether
// another file should come. The announced size of 11 is the sum of the pieces, 6 for "hello " and
// 5 for "world".
TEST(FileReceive, AFileIsStoredByItsBaseNameAndAnotherIsAwaited) {
    TReceiving r;
    ASSERT_TRUE(r.Start());
    const std::string stored = TReceiving::StoredPath(KTypeText, "report.txt");
    ASSERT_TRUE(r.Announce("..\\..\\..\\report.txt", 11));
    r.Query()->AnswerAffirmative();
    r.iUi.Frames(2);
    ASSERT_EQ(r.Current(), CBTReceiveFile::KGadgetNumber);
    EXPECT_EQ(r.Send("hello "), 6);
    EXPECT_EQ(r.Send("world"), 5);
    EXPECT_EQ(r.iSender.Finish(), 0);
    // The screen notices the end of the transfer while frames run. The loop stops as soon as
    // something else is on top, which should be the question about another file.
    for (int32_t i = 0; i < 20 && r.Current() == CBTReceiveFile::KGadgetNumber; ++i) r.iUi.Frames(1);
    EXPECT_NE(r.QuestionText().find(TextOf("StrAnotherFile", r.iUi.Environment())), std::string::npos);
    EXPECT_EQ(PathExists(Tbuf<512>(stored.c_str())), 1) << stored;
    // Data is collected under the final name plus ".part". After a complete transfer the final
    // name must exist and the partial one must be gone.
    Tbuf<520> part(stored.c_str());
    part.Append(Tptr(".part"));
    EXPECT_EQ(PathExists(part), 0);
    RGameFile file;
    ASSERT_EQ(file.Open(Tbuf<512>(stored.c_str())), 0);
    // The zeroed buffer has 32 bytes and at most 31 are read, so the text stays terminated for the
    // comparison. Asking for 31 and getting 11 also shows that nothing was added to the file.
    char bytes[32] = {};
    EXPECT_EQ(file.Read(bytes, 31), 11);
    file.Close();
    EXPECT_STREQ(bytes, "hello world");
    // Yes: waiting again, with the unit's Bluetooth name in the message.
    r.Query()->AnswerAffirmative();
    r.iUi.Frames(2);
    EXPECT_EQ(r.Current(), CBTReceiveFile::KGadgetNumber);
    Tbuf<64> device;
    static_cast<CAnyGadget*>(r.iUi.Controller().GetGadget(CBTReceiveFile::KGadgetNumber))->GetDeviceName(device);
    EXPECT_NE(std::string(r.iRecord.iWaitingText.PtrZ()).find(device.PtrZ()), std::string::npos);
    // And the next file comes in the same way.
    CWindowsFileTransfer second;
    // A new transfer object offers the second file, so the question can come up only if the screen
    // went back to listening in the folder after the first file.
    EXPECT_EQ(second.StartSend(0, 0, Tbuf<32>("second.txt"), 1), 0);
    for (int32_t i = 0; i < 20 && r.Current() != CGenericQueryGadget::KGadgetNumber; ++i) r.iUi.Frames(1);
    EXPECT_NE(r.QuestionText().find("second.txt"), std::string::npos);
}

// Sends 40000 of the 100000 announced bytes and then closes the screen, so the reception is cut
// off with 60000 still to come. Neither the partial file nor the final one may remain.
TEST(FileReceive, LeavingDuringAReceptionDeletesThePartialFile) {
    TReceiving r;
    ASSERT_TRUE(r.Start());
    const std::string stored = TReceiving::StoredPath(KTypeText, "half.txt");
    ASSERT_TRUE(r.Announce("half.txt", 100000));
    r.Query()->AnswerAffirmative();
    r.iUi.Frames(2);
    EXPECT_EQ(r.Send(std::string(40000, 'a')), 40000);
    // The sender has already handed its bytes over. The screen stores them as frames run, so the
    // partial file is looked for only after a few of them.
    r.iUi.Frames(3);
    Tbuf<520> part(stored.c_str());
    part.Append(Tptr(".part"));
    EXPECT_EQ(PathExists(part), 1);
    ASSERT_EQ(r.Current(), CBTReceiveFile::KGadgetNumber);
    r.iUi.Controller().GetGadget(CBTReceiveFile::KGadgetNumber)->Close();
    r.iUi.Frames(1);
    EXPECT_EQ(PathExists(part), 0);
    EXPECT_EQ(PathExists(Tbuf<512>(stored.c_str())), 0);
    // The sender learns that the receiver gave up.
    EXPECT_EQ(r.Send("more"), KErrTransferCancelled);
}

TEST(FileReceive, TheScreenOutlivesItsOpenersRecord) {
    // The screens go when the navigator ends, in their table's order: the
    // opener (the main menu, whose member the record is) may go first.
    TReceiving r;
    // The fixture's own Start is not used, because it would open the screen on iRecord. This test
    // needs a record that it can free while the navigator is still running.
    ASSERT_TRUE(r.iUi.Start());
    auto record = std::make_unique<TParamsBTReceiveFile>();
    r.iUi.Controller().PushGadget(CBTReceiveFile::KGadgetNumber, record.get(), 1, 0);
    r.iUi.Frames(2);
    ASSERT_EQ(r.Current(), CBTReceiveFile::KGadgetNumber);
    r.iUi.Controller().GetGadget(CBTReceiveFile::KGadgetNumber)->Close();
    r.iUi.Frames(2);
    // The screen is closed but still belongs to the controller. Freeing the record here puts the
    // opener's end before the screen's, the order the test is about.
    record.reset();
    // The navigator ends with the fixture: the address checker sees any
    // read of the record the screen makes then.
}

TEST(FileReceive, UnknownKindsAndLyingSizesAreRefused) {
    {
        TReceiving r;
        ASSERT_TRUE(r.Start());
        // The question comes up even for a kind that cannot be stored. The refusal follows after
        // Yes, as a second question, and nothing is written.
        ASSERT_TRUE(r.Announce("setup.exe", 10));
        r.Query()->AnswerAffirmative();
        r.iUi.Frames(2);
        EXPECT_NE(r.QuestionText().find(TextOf("StrUnrecognizedType", r.iUi.Environment())), std::string::npos);
        EXPECT_EQ(PathExists(Tbuf<512>(TReceiving::StoredPath(KTypeText, "setup.exe").c_str())), 0);
    }
    {
        // A size that was not announced counts as 4 TB: never accepted.
        TReceiving r;
        // 1000000 kilobytes are about 1 GB. 4 TB are 2^32 kilobytes, roughly 4.3 billion, so the
        // offer is refused even with this much room.
        CBTReceiveFile::SetFreeSpaceOverride(1000000);
        ASSERT_TRUE(r.Start());
        Tbuf<512> info;
        // The peer's files are written by hand here, because StartSend takes a size as a parameter
        // and this offer must lack one. The first line is the name and the size line is empty: 10
        // characters and two line ends make the 12 bytes.
        desktop::TransferFilePath(info, "transfer.info");
        RGameFile file;
        ASSERT_EQ(file.OpenWrite(info), 0);
        file.Write("nosize.txt\n\n", 12);
        file.Close();
        // The empty transfer.started is made after transfer.info has been closed, so a receiver
        // that reacts to the marker finds the whole info file.
        Tbuf<512> started;
        desktop::TransferFilePath(started, "transfer.started");
        ASSERT_EQ(file.OpenWrite(started), 0);
        file.Close();
        for (int32_t i = 0; i < 20 && r.Current() != CGenericQueryGadget::KGadgetNumber; ++i) r.iUi.Frames(1);
        EXPECT_NE(r.QuestionText().find(TextOf("StrNoSpaceLeft", r.iUi.Environment())), std::string::npos);
    }
}

// ---- the Bluetooth preferences and the phone use preference -------------------------------------

struct TPreferences {
    TPreferences() : iUi(480, 272, 29) { AddBluetoothScreenClasses(); }
    bool Start() {
        if (!iUi.Start()) return false;
        // Bluetooth on (388), flight mode off (390), data on (389), hands-free on (391). The words
        // are written after the navigator has started and before the menu is pushed, so its first
        // build already sees them.
        Settings()[388] = 1;
        Settings()[390] = 0;
        Settings()[389] = 1;
        Settings()[391] = 1;
        // The menu is opened without a record. The cast gives the null pointer the record's type.
        iUi.Controller().PushGadget(CBluetoothPrefs::KGadgetNumber, static_cast<TParamsMenuGadget*>(nullptr), 1, 0);
        iUi.Frames(2);
        return Current() == CBluetoothPrefs::KGadgetNumber;
    }
    CGameSettings& Settings() { return *iUi.Environment().GetSettings(); }
    int32_t Current() { return iUi.Controller().CurrentGadgetId(); }
    // Hands out a reference without a null check, so it may be used only after Start has returned
    // true.
    CBluetoothPrefs& Prefs() {
        return *static_cast<CBluetoothPrefs*>(iUi.Controller().GetGadget(CBluetoothPrefs::KGadgetNumber));
    }
    CPhoneClassPreference* PhoneClass() {
        return static_cast<CPhoneClassPreference*>(iUi.Controller().GetGadget(CPhoneClassPreference::KGadgetNumber));
    }
    // The commands in the order in which the menu shows them, so a comparison covers both which
    // items there are and their order.
    std::vector<int32_t> Commands() {
        std::vector<int32_t> commands;
        for (int32_t i = 0; i < Prefs().ItemCount(); ++i) commands.push_back(Prefs().Item(i).iCommand);
        return commands;
    }
    uitest::TUiBridge iUi;
};

TEST(BluetoothPrefs, TheItemsFollowTheSettings) {
    TPreferences p;
    ASSERT_TRUE(p.Start());
    const std::vector<int32_t> expected = {CBluetoothPrefs::KBluetooth, CBluetoothPrefs::KConnect,
                                           CBluetoothPrefs::KHandsFree, CBluetoothPrefs::KData};
    EXPECT_EQ(p.Commands(), expected);
    // The first four numbers are setting words, the last four the expected item states: 0 is off,
    // 1 is on and 2 is disabled. In the third row hands-free and data are still set to 1, but
    // Bluetooth is off, so both show 2 and not 1. The connect item has no on state and shows 0
    // when it can be used.
    struct TCase {
        int32_t iOn, iFlight, iHandsFree, iData;
        int32_t iBluetooth, iHandsFreeState, iDataState, iConnect;
    } cases[] = {
        {1, 0, 1, 1, 1, 1, 1, 0},
        {1, 0, 0, 0, 1, 0, 0, 0},
        // Bluetooth off: what needs it is disabled.
        {0, 0, 1, 1, 0, 2, 2, 2},
        // Flight mode counts as not usable.
        {1, 1, 1, 1, 0, 2, 2, 2},
    };
    for (const TCase& c : cases) {
        p.Settings()[388] = c.iOn;
        p.Settings()[390] = c.iFlight;
        p.Settings()[391] = c.iHandsFree;
        p.Settings()[389] = c.iData;
        // Item states are worked out when the menu is built, so it is laid out again after each
        // change of the words.
        p.Prefs().Layout();
        EXPECT_EQ(p.Prefs().ItemState(CBluetoothPrefs::KBluetooth), c.iBluetooth) << c.iOn << c.iFlight;
        EXPECT_EQ(p.Prefs().ItemState(CBluetoothPrefs::KHandsFree), c.iHandsFreeState) << c.iOn << c.iFlight;
        EXPECT_EQ(p.Prefs().ItemState(CBluetoothPrefs::KData), c.iDataState) << c.iOn << c.iFlight;
        EXPECT_EQ(p.Prefs().ItemState(CBluetoothPrefs::KConnect), c.iConnect) << c.iOn << c.iFlight;
    }
    // Switched on while the menu shows: disabled until the next build.
    p.Settings()[388] = 0;
    p.Settings()[390] = 0;
    p.Prefs().Layout();
    p.Settings()[388] = 1;
    EXPECT_EQ(p.Prefs().ItemState(CBluetoothPrefs::KBluetooth), 2);
    p.Prefs().Layout();
    EXPECT_EQ(p.Prefs().ItemState(CBluetoothPrefs::KBluetooth), 1);
}

// Hands-free lives in two places, setting word 391 and feature 66, and activating the item has to
// move both together. It is activated twice to check both directions.
TEST(BluetoothPrefs, HandsFreeFlipsItsWordAndItsFeature) {
    TPreferences p;
    ASSERT_TRUE(p.Start());
    CPNDFeatures& features = p.iUi.Environment().Features();
    p.Prefs().OnItemActivated(CBluetoothPrefs::KHandsFree);
    EXPECT_EQ(p.Settings()[391], 0);
    EXPECT_EQ(features.Value(66), 0);
    p.Prefs().OnItemActivated(CBluetoothPrefs::KHandsFree);
    EXPECT_EQ(p.Settings()[391], 1);
    EXPECT_EQ(features.Value(66), 1);
    p.Prefs().OnItemActivated(CBluetoothPrefs::KData);
    EXPECT_EQ(p.Settings()[389], 0);
    // The connect item opens the pairing flow.
    p.Prefs().OnItemActivated(CBluetoothPrefs::KConnect);
    p.iUi.Frames(1);
    // Looks the flow up by its number instead of asking what is on top, because the flow may
    // already have put another screen over itself.
    EXPECT_NE(p.iUi.Controller().GetGadget(CPhoneDiscoveryGadget::KGadgetNumber), nullptr);
}

TEST(BluetoothPrefs, ThePhoneUsePreferenceAndTheDualPhoneNote) {
    // The second option picks the wording of the first row: 0 gives the text ending in "1R", 1 the
    // other. A stored first option of 2 marks row 1 when the second option is 1, but row 0 when it
    // is 0. Confirming stores the chosen row, and confirming row 1 also brings the note. Back
    // stores nothing and shows no note.
    struct TCase {
        int32_t iOption2;    // the phone's second option
        int32_t iStored;     // its first option before
        int32_t iChoose;     // the row chosen
        bool iBack;          // left with Back
        const char* iFirstRow;
        int32_t iMarked;
        int32_t iAfter;      // the first option after
        bool iNote;
    } cases[] = {
        {0, 2, 1, false, "StrPhoneCapsOption1R", 0, 1, true},
        {1, 0, 1, false, "StrPhoneCapsOption1", 0, 1, true},
        {1, 2, 0, false, "StrPhoneCapsOption1", 1, 0, false},
        {0, 0, 1, true, "StrPhoneCapsOption1R", 0, 0, false},
    };
    for (const TCase& c : cases) {
        TPreferences p;
        ASSERT_TRUE(p.Start());
        bluetooth_interface::CDeviceInfo& phone = p.Settings().iPhoneDevice;
        std::snprintf(phone.DiscoveryRecord().iAddress, 64, "00:11:22:33:44:55");
        phone.SetPhoneOption2(&c.iOption2);
        phone.SetPhoneOption1(&c.iStored);
        const int32_t before391 = p.Settings()[391];
        // The menu's item list has no entry for this command, so the test hands it to the menu
        // directly instead of activating an item.
        p.Prefs().HandleCommand(CBluetoothPrefs::KAdvanced);
        p.iUi.Frames(1);
        ASSERT_EQ(p.Current(), CPhoneClassPreference::KGadgetNumber);
        CPhoneClassPreference& screen = *p.PhoneClass();
        EXPECT_EQ(screen.RowCount(), 2);
        EXPECT_STREQ(screen.GetOptionText(0), TextOf(c.iFirstRow, p.iUi.Environment()).c_str());
        EXPECT_EQ(screen.Selected(), c.iMarked);
        screen.SelectOption(c.iChoose);
        // Button 1 confirms the marked row and button 2 is Back. Selecting a row alone does not
        // store it, as the last case shows: row 1 is selected, Back is pressed and the option
        // stays 0.
        screen.ConfirmWithCode(c.iBack ? CTitledGadget::KButton2 : CTitledGadget::KButton1);
        p.iUi.Frames(1);
        EXPECT_EQ(phone.iPhoneOption1, c.iBack ? c.iStored : c.iAfter);
        if (c.iBack) EXPECT_EQ(p.Settings()[391], before391);
        EXPECT_EQ(p.Current() == CGenericQueryGadget::KGadgetNumber, c.iNote) << c.iFirstRow << c.iChoose;
    }
}

TEST(PhoneClass, ThePairingModeOffersThreeUsesAndTheThirdTurnsHandsFreeOff) {
    TPreferences p;
    ASSERT_TRUE(p.Start());
    // The same screen as from the preferences menu, opened with a record in pairing mode, which
    // makes it offer three rows instead of two. The record points at the phone in the settings, so
    // the choice is written straight to it: row 2 is stored as option 2 and clears the hands-free
    // word.
    TParamsPhoneClass record;
    record.iDevice = &p.Settings().iPhoneDevice;
    record.iPairingMode = 1;
    p.iUi.Controller().PushGadget(CPhoneClassPreference::KGadgetNumber, &record, 5, 0);
    p.iUi.Frames(1);
    CPhoneClassPreference& screen = *p.PhoneClass();
    ASSERT_EQ(screen.RowCount(), 3);
    EXPECT_STREQ(screen.GetOptionText(0), TextOf("StrPhoneCapsOption1R", p.iUi.Environment()).c_str());
    // Model 29 is none of the models with their own data-use wording.
    EXPECT_STREQ(screen.GetOptionText(2), TextOf("StrPhoneCapsOption3M", p.iUi.Environment()).c_str());
    screen.SelectOption(2);
    screen.ConfirmWithCode(CTitledGadget::KButton1);
    EXPECT_EQ(p.Settings().iPhoneDevice.iPhoneOption1, 2);
    EXPECT_EQ(p.Settings()[391], 0);
}

// ---- the phone pairing flow on the scriptable back-end --------------------------------------------

struct TPairing {
    // Prepares a navigator whose device search reads aScript. The script and the debug settings
    // naming it are written first, then the test folder becomes the current directory so that
    // DebugSettings.ini is found there. Unload comes last: it drops settings read earlier, so the
    // next reader loads the new file. aMoreSettings is added at the end and may begin a section of
    // its own.
    explicit TPairing(const std::string& aScript, const std::string& aMoreSettings = "") : iUi(480, 272, 29) {
        AddBluetoothScreenClasses();
        AddPhoneCallScreenClasses();  // the found-device list
        test::WriteBytes(iUi.iBridge.iFolder.Os("discovery.txt"), aScript);
        test::WriteDebugSettingsFile(iUi.iBridge.iFolder.Os("DebugSettings.ini"),
                                     "[Bluetooth]\nDiscoveryScript=\"" + iUi.iBridge.iFolder.Os("discovery.txt") +
                                         "\"\nBusAddress=none\n" + aMoreSettings);
        std::filesystem::current_path(iUi.iBridge.iFolder.Os());
        CDebugSettings::Unload();
    }
    // Runs before iUi is destroyed, so the process has left the test folder by the time its owner
    // goes. The debug settings are dropped as well, or the next test would go on with this one's.
    ~TPairing() {
        std::filesystem::current_path(iWas);
        CDebugSettings::Unload();
    }
    // Bluetooth is switched on (word 388) before the flow is pushed. The flow gets the address of
    // iStart, a member, so the value is still there after this function returns.
    bool Start() {
        if (!iUi.Start()) return false;
        iUi.Environment().GetSettings()->operator[](388) = 1;
        iUi.Controller().PushGadget(CPhoneDiscoveryGadget::KGadgetNumber, &iStart, 1, 0);
        iUi.Frames(1);
        return Flow() != nullptr;
    }
    // The flow can be fetched by its number even when a question or the list covers it, and after
    // it has closed. The tests rely on this to read State and Result.
    CPhoneDiscoveryGadget* Flow() {
        return static_cast<CPhoneDiscoveryGadget*>(iUi.Controller().GetGadget(CPhoneDiscoveryGadget::KGadgetNumber));
    }
    int32_t Current() { return iUi.Controller().CurrentGadgetId(); }
    // Runs one frame at a time until the gadget is on top, and none if it already is. The limit
    // makes a flow that goes elsewhere fail the test instead of hanging it.
    bool FramesUntil(int32_t aGadget, int32_t aMax = 400) {
        for (int32_t i = 0; i < aMax && Current() != aGadget; ++i) iUi.Frames(1);
        return Current() == aGadget;
    }
    CBrowsePhones* List() {
        return static_cast<CBrowsePhones*>(iUi.Controller().GetGadget(CBrowsePhones::KGadgetNumber));
    }
    // The found-device list's rows as it shows them.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        // Without a list the loop does not run and the result is empty.
        for (int32_t i = 0; List() && i < List()->ItemCount(); ++i) rows.emplace_back(List()->GetItemText(i));
        return rows;
    }
    // Finds a row by its exact text, with -1 when there is none. Callers check for that before
    // they select the row, or compare all rows first.
    int32_t RowOf(const std::string& aText) {
        const std::vector<std::string> rows = Rows();
        const auto at = std::find(rows.begin(), rows.end(), aText);
        return at == rows.end() ? -1 : int32_t(at - rows.begin());
    }
    // Filled in while the members are built, before the constructor's body changes the current
    // directory, so it holds the directory to return to.
    std::filesystem::path iWas = std::filesystem::current_path();
    uitest::TUiBridge iUi;
    int32_t iStart = 0;
};

// A single result is not worth a list: the flow asks at once whether to connect to it. The
// question still belongs to the device search state, and a service search would begin only after
// the choice.
TEST(PhoneDiscovery, OneDeviceFoundAsksToConnectToIt) {
    TPairing p("device 00:1A:2B:3C:4D:5E 0x5a020c Alice's phone\nsearchtime 300\n");
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.FramesUntil(CGenericQueryGadget::KGadgetNumber));
    auto* query = static_cast<CGenericQueryGadget*>(p.iUi.Controller().GetGadget(CGenericQueryGadget::KGadgetNumber));
    Tbuf<1250> text;
    query->FormatQuestionText(text);
    EXPECT_STREQ(text.PtrZ(), "Connect to Alice's phone?");
    EXPECT_EQ(p.Flow()->State(), CPhoneDiscoveryGadget::EDeviceSearch);
    // No: the flow ends without a phone.
    query->AnswerNegative();
    p.iUi.Frames(2);
    EXPECT_NE(p.Current(), CPhoneDiscoveryGadget::KGadgetNumber);
    // Closing without a phone is reported as -2, and the settings keep no address. Leaving the
    // list gives the same result.
    EXPECT_EQ(p.Flow()->Result(), -2);
    EXPECT_FALSE(p.iUi.Environment().GetSettings()->iPhoneDevice.HasAddress());
}

TEST(PhoneDiscovery, SeveralDevicesAreListedWithDistinctNames) {
    // Two names differ only in case and the third device has none. The clash is resolved by
    // suffixes, while the one nameless device gets the fallback text without a number. Only the
    // second device has a service, so the flow can get to its set-up only if the right device was
    // searched.
    TPairing p("device 00:00:00:00:00:01 0x5a020c Alice\n"
               "device 00:00:00:00:00:02 0x5a020c ALICE\n"
               "device 00:00:00:00:00:03 0x5a020c\n"
               "service 00:00:00:00:00:02 0x111f 3 Hands-free gateway\n"
               "searchtime 300\nservicetime 400\n");
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.FramesUntil(CBrowsePhones::KGadgetNumber));
    // The found-device list of a search with no kind: the phones' caption.
    EXPECT_STREQ(CBrowsePhones::CaptionName(*p.Flow()->Discovery()), "StrSelectPhone");
    const std::string unnamed = TextOf("StrUnnamedPhone", p.iUi.Environment());
    // Both sides are sorted, because this check is about the texts and not about the order in
    // which the list shows them.
    std::vector<std::string> rows = p.Rows();
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> expected = {"ALICE (2)", "Alice (1)", unnamed};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    // The second one chosen: the list hands back its row, and the service
    // search of that device starts (the list sorted the results, the row is
    // the flow's index).
    const int32_t row = p.RowOf("ALICE (2)");
    ASSERT_GE(row, 0);
    p.List()->SelectItem(row);
    p.iUi.Frames(2);
    EXPECT_EQ(p.Flow()->State(), CPhoneDiscoveryGadget::EServiceSearch);
    // The service search runs once for its time (it is not started again
    // at every poll) and its phone becomes the current one for the set-up.
    for (int32_t i = 0; i < 40 && p.Flow()->State() == CPhoneDiscoveryGadget::EServiceSearch; ++i) p.iUi.Frames(1);
    EXPECT_EQ(p.Flow()->State(), CPhoneDiscoveryGadget::ESetUp);
    EXPECT_STREQ(p.iUi.Environment().GetSettings()->iPhoneDevice.Address(), "00:00:00:00:00:02");
}

TEST(PhoneDiscovery, LeavingTheListEndsTheFlowWithoutAPhone) {
    // Two devices are needed here, since with a single one the flow would ask its question instead
    // of showing the list.
    TPairing p("device 00:00:00:00:00:01 0x5a020c One\ndevice 00:00:00:00:00:02 0x5a020c Two\nsearchtime 200\n");
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.FramesUntil(CBrowsePhones::KGadgetNumber));
    p.List()->OnCancel();
    p.iUi.Frames(2);
    EXPECT_NE(p.Current(), CPhoneDiscoveryGadget::KGadgetNumber);
    EXPECT_EQ(p.Flow()->Result(), -2);
    EXPECT_FALSE(p.iUi.Environment().GetSettings()->iPhoneDevice.HasAddress());
}

TEST(PhoneDiscovery, TwoHundredDevicesWithLongNamesAreBounded) {
    // Builds far more devices, with far longer names, than the flow keeps. The longest line takes
    // 338 characters: 34 before the name, 300 letters, 3 digits and the line end, so it fits the
    // buffer of 400. The index goes into the last two bytes of the address, which keeps the
    // addresses distinct: device 199 ends in 00:C7.
    std::string script;
    for (int32_t i = 0; i < 200; ++i) {
        char line[400];
        std::snprintf(line, sizeof line, "device 00:00:00:00:%02X:%02X 0x5a020c %s%d\n", i / 256, i % 256,
                      std::string(300, 'N').c_str(), i);
        script += line;
    }
    script += "searchtime 100\n";
    TPairing p(script);
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.FramesUntil(CBrowsePhones::KGadgetNumber, 2000));
    // How many devices remain is left open between 1 and the back-end's own limit. What matters is
    // that the list shows as many rows as there are results and that no row is longer than 63
    // characters.
    const int32_t kept = p.Flow()->Discovery()->ResultCount();
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, bluetooth_interface::CScriptedDeviceDiscovery::KMaxDevices);
    const std::vector<std::string> rows = p.Rows();
    EXPECT_EQ(int32_t(rows.size()), kept);
    for (const std::string& row : rows) EXPECT_LE(row.size(), 63u);
    // The last row is reachable and chosen like any other.
    p.List()->SelectItem(kept - 1);
    p.iUi.Frames(2);
    EXPECT_EQ(p.Flow()->State(), CPhoneDiscoveryGadget::EServiceSearch);
}

TEST(PhoneDiscovery, NoDeviceFoundEndsWithTheNoPhonesNote) {
    TPairing p("searchtime 100\n");
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.FramesUntil(CGenericQueryGadget::KGadgetNumber));
    auto* query = static_cast<CGenericQueryGadget*>(p.iUi.Controller().GetGadget(CGenericQueryGadget::KGadgetNumber));
    // Compares the number of the message and not its text, so the check does not depend on the
    // language.
    EXPECT_EQ(query->Params()->iMessageText, StringNumberOfName("StrNoPhonesFound"));
    query->AnswerAffirmative();
    p.iUi.Frames(2);
    EXPECT_NE(p.Current(), CPhoneDiscoveryGadget::KGadgetNumber);
}

}  // namespace

// ---- the headset and hi-fi unit pairing flow -------------------------------------------------------

namespace {

// Takes over the script, the settings and the frame helpers of TPairing and adds the headset flow,
// which is another gadget with its own start value.
struct THeadsetPairing : TPairing {
    using TPairing::TPairing;
    bool StartFlow(int32_t aMode) {
        if (!iUi.Start()) return false;
        iUi.Environment().GetSettings()->operator[](388) = 1;
        // The gadget receives a pointer to the mode, so the value is kept in a member and not in
        // the parameter, which ends with this call.
        iMode = aMode;
        iUi.Controller().PushGadget(CHeadSetDiscoveryGadget::KGadgetNumber, &iMode, 1, 0);
        iUi.Frames(1);
        return Headset() != nullptr;
    }
    CHeadSetDiscoveryGadget* Headset() {
        return static_cast<CHeadSetDiscoveryGadget*>(iUi.Controller().GetGadget(CHeadSetDiscoveryGadget::KGadgetNumber));
    }
    CGenericQueryGadget* Query() {
        return static_cast<CGenericQueryGadget*>(iUi.Controller().GetGadget(CGenericQueryGadget::KGadgetNumber));
    }
    std::string QuestionText() {
        if (Current() != CGenericQueryGadget::KGadgetNumber) return "";
        Tbuf<1250> text;
        Query()->FormatQuestionText(text);
        return text.PtrZ();
    }
    // Writes a PIN file where the flow looks for it.
    void PinFile(const char* aName, const std::string& aText) {
        // Needs a started navigator. The assertion makes this a void function, and a failed one
        // leaves only this helper, not the test that called it. The cache of existing files is
        // cleared at the end, so that an earlier answer for this path cannot hide the new file.
        Tbuf<512> path;
        CFileManager::ResolveFile(CHeadSetDiscoveryGadget::KPinFileKind, Tptr(aName), &path);
        RGameFile file;
        ASSERT_EQ(file.OpenWrite(path), 0) << path.PtrZ();
        file.Write(aText.data(), int32_t(aText.size()));
        file.Close();
        CFileExistsCache::Instance().Clear();
    }
    // Through the introduction to the end of the service search.
    bool PastTheServiceSearch() {
        // Answers the introduction and runs frames until the flow connects or is finished. The
        // state is looked at before the gadget on top, because a flow that has got this far may
        // already show its closing question, which must count as success. A different screen
        // before that point means that the flow stopped, and callers then print its question.
        if (!FramesUntil(CGenericQueryGadget::KGadgetNumber)) return false;
        Query()->AnswerAffirmative();
        for (int32_t i = 0; i < 400; ++i) {
            iUi.Frames(1);
            const int32_t state = Headset()->State();
            if (state == CHeadSetDiscoveryGadget::EConnection || state == CHeadSetDiscoveryGadget::EFinished) return true;
            if (Current() != CHeadSetDiscoveryGadget::KGadgetNumber) return false;
        }
        return false;
    }
    // The tests find a paired headset in record 2 and a hi-fi unit in record 3.
    bluetooth_interface::CDeviceInfo& Record(int32_t aIndex) { return iUi.Environment().GetSettings()->iDevices[aIndex]; }
    int32_t iMode = 0;
};

}  // namespace

TEST(HeadsetPairing, TheMakersHeadsetIsPairedWithItsOwnPinWithoutAPinFile) {
    THeadsetPairing p("device 00:0A:0B:0C:0D:0E 0x240404 HVX-407\n"
                      "service 00:0A:0B:0C:0D:0E 0x1108 1 Headset\n"
                      "pin 00:0A:0B:0C:0D:0E 7295\nsearchtime 100\nservicetime 400\n");
    ASSERT_TRUE(p.StartFlow(CHeadSetDiscoveryGadget::EHeadset));
    // No PIN file is written, so the flow has to know the PIN from the device's name. It must
    // match the script's pin line for this address.
    ASSERT_TRUE(p.PastTheServiceSearch()) << p.QuestionText();
    EXPECT_STREQ(p.Headset()->Pin(), "7295");
    // Built from the pointer and the byte length, so the display name needs no terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.Headset()->DisplayName().Ptr()), size_t(p.Headset()->DisplayName().ByteLength())), "Pelmar Headset (HVX-407)");
    bluetooth_interface::CDeviceInfo& headset = p.Record(2);
    EXPECT_STREQ(headset.Address(), "00:0A:0B:0C:0D:0E");
    EXPECT_STREQ(headset.Pin(), "7295");
    EXPECT_STREQ(headset.Name(), "Pelmar Headset (HVX-407)");
    EXPECT_EQ(headset.HasProfile(0x1108), 1);
}

TEST(HeadsetPairing, APinFileGivesThePinAndTheFirstModelName) {
    THeadsetPairing p("device 00:0A:0B:0C:0D:0F 0x240404 Roadster\n"
                      "service 00:0A:0B:0C:0D:0F 0x1108 1 Headset\n"
                      "pin 00:0A:0B:0C:0D:0F 1234\nsearchtime 100\n");
    ASSERT_TRUE(p.StartFlow(CHeadSetDiscoveryGadget::EHeadset));
    // Written after the flow has started, but before the introduction is answered. The blanks and
    // the carriage return after the PIN have to be cut off, the second line becomes the first
    // model name and the third line is not used.
    p.PinFile(CHeadSetDiscoveryGadget::KHeadsetPinFile, "1234  \r\nRoadster\nignored\n");
    ASSERT_TRUE(p.PastTheServiceSearch()) << p.QuestionText();
    EXPECT_STREQ(p.Record(2).Pin(), "1234");
    EXPECT_STREQ(p.Headset()->ModelName(0), "Roadster");
    // One line sets only the PIN; a file of a megabyte is read for its first
    // two lines, each cut to 127 characters, the PIN to its 31.
    struct TCase {
        std::string iText;
        std::string iPin;
        std::string iFirstModel;
    } cases[] = {
        {"4321\n", "4321", "HVX407"},
        {std::string(1 << 20, '7'), std::string(31, '7'), "HVX407"},
        {"99\n" + std::string(300, 'M') + "\n" + std::string(1 << 20, 'x'), "99", std::string(127, 'M')},
    };
    for (const TCase& c : cases) {
        p.PinFile(CHeadSetDiscoveryGadget::KHeadsetPinFile, c.iText);
        // Reads the file again without running the flow. A file with a single line must bring the
        // built-in first model back, so the first case also shows that "Roadster" from the earlier
        // file does not stay behind.
        p.Headset()->ComputePin();
        EXPECT_EQ(p.Headset()->Pin(), c.iPin);
        EXPECT_EQ(p.Headset()->ModelName(0), c.iFirstModel);
    }
}

TEST(HeadsetPairing, AUnitWithHeadsetAndSerialPortFillsTheHiFiRecordAndStartsTheCarStereo) {
    THeadsetPairing p("device 00:0A:0B:0C:0D:10 0x240404 CarKit\n"
                      "service 00:0A:0B:0C:0D:10 0x1108 1 Headset\n"
                      "service 00:0A:0B:0C:0D:10 0x1101 2 Serial port\n"
                      "searchtime 100\n");
    ASSERT_TRUE(p.StartFlow(CHeadSetDiscoveryGadget::EHeadset));
    ASSERT_TRUE(p.PastTheServiceSearch()) << p.QuestionText();
    // A unit that offers both services is stored twice: as the hi-fi unit for its serial port in
    // record 3 and as a headset in record 2.
    bluetooth_interface::CDeviceInfo& hifi = p.Record(3);
    EXPECT_STREQ(hifi.Address(), "00:0A:0B:0C:0D:10");
    EXPECT_STREQ(hifi.Pin(), "5836");
    EXPECT_EQ(hifi.HasProfile(0x1101), 1);
    EXPECT_EQ(p.Record(2).HasProfile(0x1108), 1);
    ASSERT_NE(p.iUi.Environment().HeadUnit(), nullptr);
    EXPECT_EQ(p.iUi.Environment().HeadUnit()->IsRunning(), 1);
    // The success question names the unit.
    EXPECT_NE(p.QuestionText().find(TextOf("StrHeadsetGranted", p.iUi.Environment())), std::string::npos)
        << p.QuestionText();
    p.Query()->AnswerAffirmative();
    p.iUi.Frames(2);
    EXPECT_NE(p.Current(), CHeadSetDiscoveryGadget::KGadgetNumber);
    // Pairing started the head unit's connection, so the test stops it itself before the fixture
    // is taken down.
    p.iUi.Environment().HeadUnit()->Stop();
}

TEST(HeadsetPairing, WithTheBrowserFileSeveralHeadsetsAreListedByNameAndAddress) {
    // Two of the maker's headsets of one name: the list tells them apart by
    // their addresses, and the one chosen keeps its own name, by which the
    // flow knows the maker's PIN.
    THeadsetPairing p("device 00:0A:0B:0C:0D:0E 0x240404 HVX-407\n"
                      "device 00:0A:0B:0C:0D:0F 0x240404 HVX-407\n"
                      "service 00:0A:0B:0C:0D:0F 0x1108 1 Headset\n"
                      "pin 00:0A:0B:0C:0D:0F 7295\nsearchtime 200\nservicetime 300\n");
    ASSERT_TRUE(p.iUi.Start());
    // The file has to be there before the flow is opened, so the navigator is started and the
    // gadget pushed by hand instead of through StartFlow. The file is empty: its presence alone
    // makes the flow offer a list.
    p.PinFile(CHeadSetDiscoveryGadget::KBrowserFile, "");
    p.iUi.Environment().GetSettings()->operator[](388) = 1;
    p.iUi.Controller().PushGadget(CHeadSetDiscoveryGadget::KGadgetNumber, &p.iMode, 1, 0);
    p.iUi.Frames(1);
    ASSERT_TRUE(p.FramesUntil(CGenericQueryGadget::KGadgetNumber));
    p.Query()->AnswerAffirmative();
    ASSERT_TRUE(p.FramesUntil(CBrowsePhones::KGadgetNumber)) << p.QuestionText();
    EXPECT_STREQ(CBrowsePhones::CaptionName(*p.Headset()->Discovery()), "StrSelectHeadset");
    EXPECT_EQ(p.Rows(), (std::vector<std::string>{"HVX-407", "HVX-407"}));
    int32_t second = -1;
    // The rows read the same, so the device is looked for by its address among the search results.
    // The index found there serves as the row, since the list and the results share their order.
    for (int32_t i = 0; i < p.Headset()->Discovery()->ResultCount(); ++i)
        if (std::strcmp(p.Headset()->Discovery()->Result(i).iAddress, "00:0A:0B:0C:0D:0F") == 0) second = i;
    ASSERT_GE(second, 0);
    p.List()->SelectItem(second);
    // PastTheServiceSearch cannot be used here, because it begins by answering the introduction,
    // which is already done. The loop waits for the same two end states.
    for (int32_t i = 0; i < 400 && p.Headset()->State() != CHeadSetDiscoveryGadget::EConnection &&
                        p.Headset()->State() != CHeadSetDiscoveryGadget::EFinished;
         ++i)
        p.iUi.Frames(1);
    EXPECT_STREQ(p.Headset()->Pin(), "7295");
    EXPECT_STREQ(p.Record(2).Address(), "00:0A:0B:0C:0D:0F");
    EXPECT_STREQ(p.Record(2).Name(), "Pelmar Headset (HVX-407)");
}

// ---- the Bluetooth pairing screen on the phone manager ----------------------------------------------

namespace {

// The pairing screen as the driver reaches it: the Bluetooth device list
// (gadget 98) searches through the Bluetooth manager, and the device chosen
// there is handed to the pairing screen.
struct TPairingScreen : TPairing {
    using TPairing::TPairing;
    CBluetoothPairingGadget* Screen() {
        return static_cast<CBluetoothPairingGadget*>(iUi.Controller().GetGadget(CBluetoothPairingGadget::KGadgetNumber));
    }
    CBluetoothDiscoveryGadget* DeviceList() {
        return static_cast<CBluetoothDiscoveryGadget*>(iUi.Controller().GetGadget(CBluetoothDiscoveryGadget::KGadgetNumber));
    }
    // The device list for phones, until it lists aDevices devices.
    bool Search(int32_t aDevices = 1) {
        // The list gadget may be missing during the first frames, so every count is taken only
        // after a null check. Waiting for aDevices devices matters to tests that choose by name or
        // check an index, since results arrive one after another.
        if (!iUi.Start()) return false;
        iUi.Environment().GetSettings()->operator[](388) = 1;
        iUi.Controller().PushGadget(CBluetoothDiscoveryGadget::KGadgetNumber, &iListRecord, 1, 0);
        for (int32_t i = 0; i < 600 && (!DeviceList() || DeviceList()->DeviceCount() < aDevices); ++i) iUi.Frames(1);
        return DeviceList() && DeviceList()->DeviceCount() >= aDevices;
    }
    // Chooses the device of that name in the list.
    bool Choose(const char* aName) {
        // Takes the first row whose name matches exactly. True means that the pairing screen was
        // on top one frame after the choice. False also covers a name that is not in the list.
        for (int32_t i = 0; i < DeviceList()->DeviceCount(); ++i) {
            Tbuf<128> text;
            int32_t type = 0;
            DeviceList()->RowContent(i, text, type);
            if (std::strcmp(text.PtrZ(), aName) != 0) continue;
            DeviceList()->SelectItem(i);
            iUi.Frames(1);
            return Current() == CBluetoothPairingGadget::KGadgetNumber;
        }
        return false;
    }
    TParamsBluetoothDiscovery iListRecord;  // phones; out, the chosen index
};

// Added behind the [Bluetooth] section of the debug settings. With these features the environment
// has a Bluetooth manager. Without them Bluetooth() is null, which
// WithoutAPhoneManagerTheConnectionFails uses.
constexpr const char* KManagerFeatures =
    "[Features]\nBluetooth=true\nHandsfree=true\nPhoneFeatures=true\nZozizovaraBTManagement=true\n";

}  // namespace

TEST(BluetoothPairingScreen, ThePhoneChosenInTheDeviceListIsConnectedThroughThePhoneManager) {
    TPairingScreen p("device 00:1A:2B:3C:4D:61 0x5a020c Other phone\n"
                     "device 00:1A:2B:3C:4D:60 0x5a020c Modem phone\n"
                     "service 00:1A:2B:3C:4D:60 0x1103 2 Dial-up networking\n"
                     "searchtime 300\n", KManagerFeatures);
    ASSERT_TRUE(p.Search(2));
    ASSERT_NE(p.iUi.Environment().Bluetooth(), nullptr) << "no Bluetooth manager";
    ASSERT_TRUE(p.Choose("Modem phone"));
    // The index counts from zero in the order of the script: "Other phone" is 0 and "Modem phone"
    // is 1. Had the index been mixed up, the other name would turn up in the outcome below.
    EXPECT_EQ(p.iListRecord.iResult, 1);
    // The phone manager pairs the device behind the row: it offers only
    // dial-up, so the outcome names it as without hands-free.
    ASSERT_TRUE(p.FramesUntil(CGenericQueryGadget::KGadgetNumber, 600));
    auto* query = static_cast<CGenericQueryGadget*>(p.iUi.Controller().GetGadget(CGenericQueryGadget::KGadgetNumber));
    Tbuf<1250> text;
    query->FormatQuestionText(text);
    EXPECT_STREQ(text.PtrZ(), "Modem phone does not support hands-free calls");
    EXPECT_STREQ(query->Params()->iText[1], "Modem phone");
    // Any answer closes the pairing screen, and with it the device list.
    query->AnswerAffirmative();
    // The question, the pairing screen and the device list close in turn, so a few frames pass
    // before the three checks.
    p.iUi.Frames(3);
    EXPECT_NE(p.Current(), CBluetoothPairingGadget::KGadgetNumber);
    EXPECT_NE(p.Current(), CGenericQueryGadget::KGadgetNumber);
    EXPECT_NE(p.Current(), CBluetoothDiscoveryGadget::KGadgetNumber);
}

TEST(BluetoothPairingScreen, LeavingTheWaitCancelsTheConnectionAndTheListSearchesAgain) {
    // The service search takes far longer than the three frames run after the choice, so the
    // cancel below arrives while the connection is still being made.
    TPairingScreen p("device 00:1A:2B:3C:4D:60 0x5a020c Slow phone\n"
                     "service 00:1A:2B:3C:4D:60 0x111f 3 Hands-free gateway\nservicetime 5000\nsearchtime 300\n",
                     KManagerFeatures);
    ASSERT_TRUE(p.Search());
    ASSERT_NE(p.iUi.Environment().Bluetooth(), nullptr);
    auto& manager = *p.iUi.Environment().Bluetooth()->Manager().PhoneManager();
    ASSERT_TRUE(p.Choose("Slow phone"));
    p.iUi.Frames(3);
    EXPECT_NE(manager.State(), bluetooth_interface::CBtPhoneManager::KStateIdle);
    // The waiting dialog's only button (Cancel).
    auto* screen = p.Screen();
    screen->AnswerAffirmative();
    // Long enough for the manager to become idle and for the list to search once more. One device
    // at the end shows that the list started afresh instead of adding to its old result.
    p.iUi.Frames(200);
    EXPECT_EQ(manager.State(), bluetooth_interface::CBtPhoneManager::KStateIdle);
    EXPECT_EQ(p.Current(), CBluetoothDiscoveryGadget::KGadgetNumber);
    EXPECT_EQ(p.DeviceList()->DeviceCount(), 1);
}

TEST(BluetoothPairingScreen, WithoutAPhoneManagerTheConnectionFails) {
    // Without the manager the device list searches the device layer's own
    // discovery, which finds nothing; a pairing screen given a device that
    // no search found fails at once.
    TPairingScreen p("device 00:1A:2B:3C:4D:60 0x5a020c Modem phone\nsearchtime 100\n");
    ASSERT_TRUE(p.iUi.Start());
    EXPECT_EQ(p.iUi.Environment().Bluetooth(), nullptr);
    // Has a name but comes from no search. The name is still needed, because the failure message
    // puts it into its text.
    TBtDevice stranger;
    std::snprintf(stranger.iName, sizeof stranger.iName, "%s", "Stranger");
    TParamsBluetoothPairingGadget record;
    record.Set(TParamsQueryGadget::KBusy, StringNumberOfName("StrPhoneConnecting"), -1, nullptr, nullptr);
    record.iDevice = &stranger;
    p.iUi.Controller().PushGadget(CBluetoothPairingGadget::KGadgetNumber, &record, 1, 0);
    // A single frame has to be enough: without a manager there is nothing to wait for, so the busy
    // dialog gives way to the failure question at once.
    p.iUi.Frames(1);
    ASSERT_EQ(p.Current(), CGenericQueryGadget::KGadgetNumber);
    auto* query = static_cast<CGenericQueryGadget*>(p.iUi.Controller().GetGadget(CGenericQueryGadget::KGadgetNumber));
    EXPECT_EQ(query->Params()->iMessageText, StringNumberOfName("StrPhoneMsgConnectFailed"));
    EXPECT_STREQ(query->Params()->iText[1], "Stranger");
}

// ---- the file send screen ---------------------------------------------------------------------------

TEST(FileSend, CompanionPicturesOfAnItem) {
    // A companion is the item's name, an underscore, at least one digit, an optional "_X2" and
    // ".bmp", all without regard to case. So "B_2_X2.bmp" belongs to B, while "B_.bmp" has no
    // digit, "B_1a.bmp" has a letter after it and "B_1_X3.bmp" has another ending.
    struct TCase {
        const char* iName;
        bool iCompanion;
    } cases[] = {
        {"B_1.bmp", true}, {"B_2_X2.bmp", true}, {"b.BMP", true}, {"B_x2.Bmp", true}, {"B_123.bmp", true},
        {"BX.bmp", false}, {"B_.bmp", false}, {"B_1a.bmp", false}, {"B_1_X3.bmp", false}, {"B_1.jpg", false},
        {"C_1.bmp", false}, {"B", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CBTSendFile::IsCompanionImageName(Tbuf<64>(c.iName), Tbuf<8>("B")) != 0, c.iCompanion) << c.iName;
}

namespace {

// Runs the send screen against a receiving end in the same process. Both use the transfer folder
// inside the test folder, and Send moves them forward in turn.
struct TSending {
    TSending() : iUi(480, 272, 29) {
        desktop::SetTransferFolder(iUi.iBridge.iFolder.Sys("BTFileTransfer").c_str());
        AddBluetoothScreenClasses();
    }
    ~TSending() { desktop::SetTransferFolder(nullptr); }
    // Makes the folders on the way first, so a test can name a file in a folder that does not
    // exist yet.
    void File(const std::string& aName, const std::string& aBytes) {
        std::filesystem::create_directories(std::filesystem::path(iUi.iBridge.iFolder.Os(aName)).parent_path());
        test::WriteBytes(iUi.iBridge.iFolder.Os(aName), aBytes);
    }
    // Sends aPath (an item of aKind) to a device chosen before; the chunk
    // sizes in the order the other side received them, and the bytes.
    bool Send(const std::string& aPath, int32_t aKind) {
        // iDeviceChosen lets the screen skip its device search and send at once. The receiver is
        // enabled before the screen is opened, so it is already listening when the offer comes.
        if (!iUi.Start()) return false;
        iRecord.iPath.CopyZ(iUi.iBridge.iFolder.Sys(aPath).c_str());
        iRecord.iFileKind = aKind;
        iRecord.iDeviceChosen = 1;
        if (iReceiver.EnableReceive() != 0) return false;
        iUi.Controller().PushGadget(CBTSendFile::KGadgetNumber, &iRecord, 1, 0);
        // Each round gives the screen one frame and then lets the receiver answer: first it
        // accepts the offer, later it takes the pieces. It is all one thread, so running the
        // frames without the receiver's turn would leave the screen waiting for an answer.
        for (int32_t frame = 0; frame < 400; ++frame) {
            iUi.Frames(1);
            if (iReceiver.State() == CWindowsFileTransfer::EReady && iReceiver.PollIncoming()) {
                Tbuf<512> name;
                int32_t size = 0;
                if (iReceiver.GetIncomingInfo(name, size) != 0) return false;
                iName = name.PtrZ();
                iSize = size;
                iReceiver.AcceptIncoming();
            }
            if (iReceiver.State() == CWindowsFileTransfer::EReceiving) {
                // The number of pieces seen so far is also the number in the next piece's file
                // name, so after two pieces "transfer.2" is expected.
                const std::string chunk = iUi.iBridge.iFolder.Os("BTFileTransfer/transfer." + std::to_string(iChunks.size()));
                if (std::filesystem::exists(chunk)) {
                    // The size is noted before ReceiveData is called, because the file goes away
                    // once it has been read.
                    iChunks.push_back(int32_t(std::filesystem::file_size(chunk)));
                    // Reads until this piece is used up, which shows in its file being gone, or
                    // until nothing more comes. The buffer of 70000 bytes is larger than a full
                    // piece of 64512.
                    for (;;) {
                        std::vector<uint8_t> buffer(70000);
                        const int32_t got = iReceiver.ReceiveData(buffer.data(), int32_t(buffer.size()));
                        if (got > 0) iBytes.append(reinterpret_cast<char*>(buffer.data()), size_t(got));
                        if (got <= 0 || !std::filesystem::exists(chunk)) break;
                    }
                }
            }
            // Checked after the receiver's turn, so a piece written in the screen's last frame is
            // still collected before the function returns.
            if (iUi.Controller().CurrentGadgetId() != CBTSendFile::KGadgetNumber) return true;
        }
        return false;
    }
    uitest::TUiBridge iUi;
    TParamsBTSendFile iRecord;
    CWindowsFileTransfer iReceiver;
    std::string iName;
    int32_t iSize = -1;
    std::vector<int32_t> iChunks;
    std::string iBytes;
};

// Reads four bytes with the lowest first, beginning at the highest: 03 00 00 40 becomes
// 0x40000003. The cast to uint8_t keeps a byte above 127 from being extended with its sign. aAt +
// 3 has to lie inside the string.
uint32_t Le32(const std::string& aBytes, size_t aAt) {
    uint32_t value = 0;
    for (int32_t i = 3; i >= 0; --i) value = value << 8 | uint8_t(aBytes[aAt + size_t(i)]);
    return value;
}

}  // namespace

TEST(FileSend, APlainFileGoesAsOneByteThenFullPieces) {
    TSending s;
    std::string bytes(100000, '\0');
    // Neighbouring bytes differ throughout this pattern, so a byte lost or doubled between two
    // pieces shows up in the comparison.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + 3);
    s.File("music/tune.mp3", bytes);
    ASSERT_TRUE(s.Send("music/tune.mp3", 0x40000001));
    EXPECT_EQ(s.iName, "tune.mp3");  // the name, not the unit's folders
    EXPECT_EQ(s.iSize, 100000);
    // One byte goes first, then up to 64512 at a time, and the rest is 35487. The three add up to
    // the announced 100000.
    EXPECT_EQ(s.iChunks, (std::vector<int32_t>{1, 64512, 100000 - 1 - 64512}));
    // Compared as a plain condition, so a failure does not print 100000 bytes twice.
    EXPECT_TRUE(s.iBytes == bytes);
    EXPECT_EQ(s.iRecord.iFailed, 0);
    EXPECT_EQ(s.iRecord.iResultText, StringNumberOfName("StrSendSucceeded"));
}

TEST(FileSend, ARouteGoesPackedWithItsCompanionFiles) {
    TSending s;
    s.File("routes/B.itn", "route");
    s.File("routes/B.inf", "info");
    s.File("routes/B_1.bmp", "one");
    s.File("routes/B_2_X2.bmp", "two");
    s.File("routes/BX.bmp", "not this");
    s.File("routes/B.rpf", "rpf");
    s.File("routes/B_images/map.png", "png");
    s.File("routes/Other.itn", "other");
    Tbuf<512> item(s.iUi.iBridge.iFolder.Sys("routes/B.itn").c_str());
    // Six of the eight files belong to the route: B.itn itself, B.inf, the two numbered pictures,
    // B.rpf and the picture in B_images. BX.bmp lacks the underscore and Other.itn is another
    // route.
    EXPECT_EQ(CBTSendFile::CountPackageFiles(item, 0x40000003), 6);
    ASSERT_TRUE(s.Send("routes/B.itn", 0x40000003));
    EXPECT_EQ(s.iName, "B.wrp");
    // The header takes 12 bytes: the mark "WRP1", the item's kind and the number of files, the
    // last two with four bytes each.
    ASSERT_GE(s.iBytes.size(), 12u);
    EXPECT_EQ(s.iBytes.substr(0, 4), "WRP1");
    EXPECT_EQ(Le32(s.iBytes, 4), 0x40000003u);
    const uint32_t count = Le32(s.iBytes, 8);
    std::vector<std::string> names;
    size_t at = 12;
    // Each entry is a name length of two bytes, the name, a data length of four bytes and the
    // data. For the first one, B.itn with "route" in it, the position goes from 12 to 19 past the
    // name and then by 4 + 5 to 28.
    for (uint32_t i = 0; i < count && at + 2 <= s.iBytes.size(); ++i) {
        const size_t length = uint8_t(s.iBytes[at]) | size_t(uint8_t(s.iBytes[at + 1])) << 8;
        names.push_back(s.iBytes.substr(at + 2, length));
        at += 2 + length;
        at += 4 + Le32(s.iBytes, at);
    }
    // The walk must end exactly at the last byte, which shows that the lengths are right and that
    // nothing follows the last entry.
    EXPECT_EQ(at, s.iBytes.size());
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[0], "B.itn");
    EXPECT_EQ(names[1], "B.inf");
    // The two pictures may come in either order, so they are sorted before they are compared. The
    // other entries have fixed places.
    std::vector<std::string> pictures = {names[2], names[3]};
    std::sort(pictures.begin(), pictures.end());
    EXPECT_EQ(pictures, (std::vector<std::string>{"B_1.bmp", "B_2_X2.bmp"}));
    EXPECT_EQ(names[4], "B.rpf");
    EXPECT_EQ(names[5], "B_images\\map.png");
    // The package is not kept.
    EXPECT_FALSE(std::filesystem::exists(s.iUi.iBridge.iFolder.Os("routes/B.wrp")));
    EXPECT_EQ(s.iRecord.iFailed, 0);
}

TEST(FileSend, TheFirstOpeningSearchesAndKeepsTheChosenDevice) {
    TPairing p("device 00:00:00:00:00:01 0x5a020c Car\n"
               "device 00:00:00:00:00:02 0x5a020c car\n"
               "searchtime 200\n");
    ASSERT_TRUE(p.iUi.Start());
    // A fresh record has no device chosen, so the first opening only searches and lists. It closes
    // with the choice noted in the record, and the same record is then used for the sending.
    TParamsBTSendFile record;
    p.iUi.Controller().PushGadget(CBTSendFile::KGadgetNumber, &record, 1, 0);
    ASSERT_TRUE(p.FramesUntil(CBrowsePhones::KGadgetNumber));
    auto* screen = static_cast<CBTSendFile*>(p.iUi.Controller().GetGadget(CBTSendFile::KGadgetNumber));
    // The send screen searches for any kind of device.
    EXPECT_STREQ(CBrowsePhones::CaptionName(*screen->Discovery()), "StrSelectDevice");
    std::vector<std::string> rows = p.Rows();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"Car (1)", "car (2)"}));
    p.List()->SelectItem(p.RowOf("car (2)"));
    p.iUi.Frames(2);
    EXPECT_NE(p.Current(), CBTSendFile::KGadgetNumber);
    EXPECT_EQ(record.iDeviceChosen, 1);
    EXPECT_EQ(record.iAnswerAffirmative, 1);
    // The second opening sends to the device chosen in the list.
    test::WriteBytes(p.iUi.iBridge.iFolder.Os("note.txt"), "hello");
    // TPairing sets no transfer folder, so the test does it before the second opening and clears
    // it again at the end.
    desktop::SetTransferFolder(p.iUi.iBridge.iFolder.Sys("BTFileTransfer").c_str());
    record.iPath.CopyZ(p.iUi.iBridge.iFolder.Sys("note.txt").c_str());
    record.iFileKind = 0x40000001;
    p.iUi.Environment().Features().SetFeature(67, 1);  // the target's address goes with the file
    p.iUi.Controller().PushGadget(CBTSendFile::KGadgetNumber, &record, 1, 0);
    p.iUi.Frames(1);
    EXPECT_EQ(std::string(record.iTarget.PtrZ()), "00:00:00:00:00:02");
    // The pointer from the first opening still serves, since the controller keeps the same screen
    // for both. It is closed before the transfer folder is taken away.
    screen->Close();
    desktop::SetTransferFolder(nullptr);
}

TEST(FileSend, NoDeviceFoundClosesWithoutADevice) {
    TPairing p("searchtime 100\n");
    ASSERT_TRUE(p.iUi.Start());
    TParamsBTSendFile record;
    p.iUi.Controller().PushGadget(CBTSendFile::KGadgetNumber, &record, 1, 0);
    ASSERT_TRUE(p.FramesUntil(CGenericQueryGadget::KGadgetNumber));
    auto* query = static_cast<CGenericQueryGadget*>(p.iUi.Controller().GetGadget(CGenericQueryGadget::KGadgetNumber));
    EXPECT_EQ(query->Params()->iMessageText, StringNumberOfName("StrDeviceReady"));
    query->AnswerAffirmative();
    p.iUi.Frames(2);
    // The screen is fetched after it has closed, and its close code can still be read.
    // iDeviceChosen stays 0, the value with which an opening searches for a device.
    auto* screen = static_cast<CBTSendFile*>(p.iUi.Controller().GetGadget(CBTSendFile::KGadgetNumber));
    EXPECT_NE(p.Current(), CBTSendFile::KGadgetNumber);
    EXPECT_EQ(screen->CloseCode(), -2);
    EXPECT_EQ(record.iDeviceChosen, 0);
}
