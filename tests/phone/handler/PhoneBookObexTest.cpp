// The phone-book import through the system's object-exchange service: the
// phone object on the stand-in phone asks for its phone book, which the
// stand-in service (tools/obexstub) on a private message bus pulls from
// "the phone" into a file; the vCards land in the contacts book and its
// per-phone file. A transfer that fails half-way, a phone book too large to
// be one, a pull the phone refuses and vCards with broken lines each give a
// clear outcome and leave the cached phone book as it was; without the
// service the folder of vCards is read instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "device/files/FileManager.h"
#include "foundation/files/OsPath.h"
#include "phone/book/PhoneBook.h"
#include "phone/book/PhoneBookDownloadManager.h"
#include "tests/phone/PhoneTestSupport.h"
#include "tests/phone/handler/PhoneOnStandIn.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace phone_book_obex_test {

namespace {

using phonetest::ReadWhole;
using phonetest::TChildProgram;
using phonetest::TScratchFolder;

const std::string KFixture = std::string(NAV_SOURCE_DIR) + "/tests/phone/handler/vcards";
const char* const KCached = "\"Alice Example\",\"+49 170 1234567\",\"CELL\"\r\n\"Alice Example\",\"030 1234567\",\"HOME\"\r\n"
                            "\"Bob Builder\",\"0301112223\",\"WORK\"\r\n\"Carol , the Second\",\"0612345678\",\"DEFAULT\"\r\n";

// A private bus with the stand-in object-exchange service on it.
class TObexBus {
public:
    TObexBus(const TScratchFolder& aFolder, const std::string& aVCards, std::vector<std::string> aOptions = {})
        : iFolder(aFolder) {
        iAddress = "unix:path=" + aFolder.File("obexbus");
        aFolder.Write("obexbus.conf",
                      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                      "<busconfig><type>session</type><listen>" + iAddress + "</listen>\n"
                      "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>\n"
                      "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n");
        iDaemon = std::make_unique<TChildProgram>(std::vector<std::string>{
            "dbus-daemon", "--nofork", "--nopidfile", "--print-address=1", "--config-file=" + aFolder.File("obexbus.conf")});
        std::vector<std::string> words{"python3", NAV_OBEXSTUB, "--bus", iAddress, "--vcards", aVCards,
                                       "--phone", "00:1A:2B:3C:4D:5E", "--log", aFolder.File("obex.log")};
        words.insert(words.end(), aOptions.begin(), aOptions.end());
        iStub = std::make_unique<TChildProgram>(words);
    }
    bool IsReady() const { return !iDaemon->FirstLine().empty() && iStub->FirstLine() == "ready"; }
    const std::string& Address() const { return iAddress; }
    std::string Log() const { return ReadWhole(iFolder.File("obex.log")); }
    // The file the service was asked to write.
    std::string Target() const {
        const std::string log = Log();
        const size_t at = log.find("PullAll ") != std::string::npos ? log.find("PullAll ") + 8
                          : log.find("GetPhonebook ") != std::string::npos ? log.find("GetPhonebook ") + 13
                                                                           : std::string::npos;
        return at == std::string::npos ? "" : log.substr(at, log.find('\n', at) - at);
    }

private:
    const TScratchFolder& iFolder;
    std::string iAddress;
    std::unique_ptr<TChildProgram> iDaemon;
    std::unique_ptr<TChildProgram> iStub;
};

// The phone object on the stand-in phone, whose phone book is not read
// with AT commands (its row in the capability file denies it) but that
// offers aService for the import; the phone-management feature keeps the
// books in per-phone files.
struct TImportingPhone : phonetest::TPhoneOnStandIn {
    explicit TImportingPhone(int32_t aService) {
        Host().iFeatures.insert(71);
        bluetooth_interface::CDeviceInfo& record = Host().CurrentPhone();
        std::snprintf(record.MakerModel().iMaker, 64, "%s", "Examplephone");
        std::snprintf(record.MakerModel().iModel, 64, "%s", "Model One");
        bluetooth_interface::TPhoneProfileInfo import;
        import.Reset();
        import.iServiceClass = aService;
        import.iChannel = 0;
        record.AddProfile(import);
        Tbuf<512> folder;
        (void)CFileManager::CreateDirectoryOfKind(CFileManager::DirectoryKindOfFile(34), folder);
        Tbuf<512> path;
        path.Copy(CFileManager::GetFilePath(34));
        std::ofstream out(TOsPath(path).Get());
        out << "PHNCPS000100020\n\"Examplephone\",\"Model One\",4294967263\n";  // all but 0x20
    }
    ~TImportingPhone() {
        bluetooth_interface::CPhoneBookDownloadManager::SetObexBus(nullptr);
        bluetooth_interface::CPhoneBookDownloadManager::SetFolder(nullptr);
    }
    std::string ContactsFile() const { return ReadWhole(iFolder.File("contacts/001A2B3C4D5E/Contacts")); }
    // Starts the download and runs until it has ended, one way or the other.
    bool Download() {
        const size_t from = Lines().size();
        if (!Run("pb-download")) return false;
        for (int i = 0; i < 400 && Phone().IsPhoneBookBusy(); ++i) Run("run 25");
        return !Phone().IsPhoneBookBusy() && Lines().size() > from;
    }
};

} // namespace

// The phone book pulled through the bus: a session to the phone with the
// phone-book access target (or the synchronisation target for IrMC), the
// phone's contacts selected and pulled whole into a file of ours, which is
// read and then removed; the session is removed. Nothing is read with AT
// commands and the fixture folder is not looked at.
TEST(PhoneBookObex, DownloadedThroughTheObjectExchangeService) {
    struct TCase {
        int32_t iService;
        int32_t iMethod;
        const char* iSession;
        const char* iPull;
    };
    const TCase cases[] = {{2, 3, "CreateSession 00:1A:2B:3C:4D:5E pbap", "Select int pb"},
                           {0x1104, 2, "CreateSession 00:1A:2B:3C:4D:5E sync", "SetLocation int"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iService);
        TImportingPhone phone(c.iService);
        TObexBus bus(phone.iFolder, KFixture);
        ASSERT_TRUE(bus.IsReady()) << bus.Log();
        bluetooth_interface::CPhoneBookDownloadManager::SetObexBus(bus.Address().c_str());
        bluetooth_interface::CPhoneBookDownloadManager::SetFolder(phone.iFolder.File("nothing here").c_str());
        (void)phone.Phone().SetEnvironment(&phone.Host());
        ASSERT_TRUE(phone.Connect());
        EXPECT_EQ(phone.Phone().PhoneBookMethod(), c.iMethod);
        ASSERT_TRUE(phone.Download()) << bus.Log();
        EXPECT_TRUE(phone.Printed("phone-book download finished"));
        EXPECT_TRUE(phone.Printed("flash StrPhoneBookCompleted 5000"));
        EXPECT_EQ(phone.Host().PhoneBook(0).Count(), 4);
        EXPECT_EQ(phone.ContactsFile(), KCached);
        const std::string log = bus.Log();
        EXPECT_NE(log.find(c.iSession), std::string::npos) << log;
        EXPECT_NE(log.find(c.iPull), std::string::npos) << log;
        EXPECT_NE(log.find("Transfer complete"), std::string::npos) << log;
        EXPECT_NE(log.find("RemoveSession /org/bluez/obex/client/session0"), std::string::npos) << log;
        ASSERT_FALSE(bus.Target().empty()) << log;
        EXPECT_FALSE(std::filesystem::exists(bus.Target())) << "the downloaded file is left behind";
        for (const std::string& s : phone.Sent()) EXPECT_NE(s.rfind("AT+CPBR=", 0), 0u) << s;
    }
}

// What goes wrong on the way: each ends the download with nothing taken
// from the failed pull, and the cached phone book (in memory and in its
// file) stays as the first, good download left it.
TEST(PhoneBookObex, AFailedPullLeavesTheCachedPhoneBook) {
    TScratchFolder big;
    {
        // A phone book of 10 MB: one card, with a note that long.
        std::ofstream out(big.File("big.vcf"), std::ios::binary);
        out << "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Huge\r\nTEL;CELL:0611111111\r\nNOTE:";
        const std::string line(1000, 'x');
        for (int i = 0; i < 10 * 1024; ++i) out << line << "\r\n ";
        out << "\r\nEND:VCARD\r\n";
    }
    struct TCase {
        const char* iWhat;
        std::string iVCards;
        std::vector<std::string> iOptions;
        const char* iLog;
    };
    const TCase cases[] = {
        {"fails half-way", KFixture, {"--fail-after", "150", "--chunk", "50"}, "Transfer failed after 150 bytes"},
        {"10 MB", big.Path(), {"--chunk", "2000000"}, "Transfer complete 10"},
        {"refused", KFixture, {"--refuse"}, "PullAll"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iWhat);
        TImportingPhone phone(2);
        bluetooth_interface::CPhoneBookDownloadManager::SetFolder(KFixture.c_str());
        bluetooth_interface::CPhoneBookDownloadManager::SetObexBus("none");
        (void)phone.Phone().SetEnvironment(&phone.Host());
        ASSERT_TRUE(phone.Connect());
        ASSERT_TRUE(phone.Download());
        ASSERT_EQ(phone.ContactsFile(), KCached);

        TObexBus bus(phone.iFolder, c.iVCards, c.iOptions);
        ASSERT_TRUE(bus.IsReady()) << bus.Log();
        bluetooth_interface::CPhoneBookDownloadManager::SetObexBus(bus.Address().c_str());
        const size_t from = phone.Lines().size();
        ASSERT_TRUE(phone.Download()) << bus.Log();
        EXPECT_NE(bus.Log().find(c.iLog), std::string::npos) << bus.Log();
        EXPECT_TRUE(phone.Printed("phone-book download failed", from));
        EXPECT_FALSE(phone.Printed("StrPhoneBookCompleted", from));
        EXPECT_EQ(phone.Phone().IsPhoneBookBusy(), 0);
        EXPECT_EQ(phone.Host().PhoneBook(0).Count(), 4);
        EXPECT_EQ(phone.ContactsFile(), KCached);
        // The phone object tried again once (its retry), then gave up.
        size_t imports = 0;
        for (size_t i = from; i < phone.Lines().size(); ++i) imports += phone.Lines()[i].find("phone-book import") != std::string::npos;
        EXPECT_EQ(imports, 3u);
        if (!bus.Target().empty()) EXPECT_FALSE(std::filesystem::exists(bus.Target()));
    }
}

// vCards with broken lines: lines without a property, a card without its
// end, a number folded over two lines, control characters. The cards that
// stand whole are taken; the rest are not, and nothing else is.
TEST(PhoneBookObex, BrokenLinesTakeTheWholeCardsOnly) {
    TScratchFolder cards;
    cards.Write("broken.vcf",
                "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Dora\r\nthis line has no property\r\nTEL;TYPE=CELL:0612\r\n 345678\r\n"
                "END:VCARD\r\n"
                "BEGIN:VCARD\r\nFN:Eve \x01\x02 Odd\r\nTEL;TYPE=HOME:0698765432\r\nEND:VCARD\r\n"
                "BEGIN:VCARD\r\nFN:Never Ended\r\nTEL:0600000000\r\n"
                "BEGIN:VCARD\r\nFN:Frank\r\nTEL;TYPE=WORK:0677777777\r\nEND:VCARD\r\n"
                ":\r\n;;;\r\nEND:VCARD\r\n");
    TImportingPhone phone(2);
    TObexBus bus(phone.iFolder, cards.Path());
    ASSERT_TRUE(bus.IsReady()) << bus.Log();
    bluetooth_interface::CPhoneBookDownloadManager::SetObexBus(bus.Address().c_str());
    (void)phone.Phone().SetEnvironment(&phone.Host());
    ASSERT_TRUE(phone.Connect());
    ASSERT_TRUE(phone.Download()) << bus.Log();
    EXPECT_TRUE(phone.Printed("flash StrPhoneBookCompleted 5000"));
    EXPECT_EQ(phone.ContactsFile(), "\"Dora\",\"0612345678\",\"CELL\"\r\n\"Eve    Odd\",\"0698765432\",\"HOME\"\r\n"
                                    "\"Frank\",\"0677777777\",\"WORK\"\r\n");
}

// Without the service on the bus (a bus with nobody on it, or none at all)
// the folder of vCards is read, as before.
TEST(PhoneBookObex, WithoutTheServiceTheFolderIsRead) {
    TImportingPhone phone(2);
    TScratchFolder empty;
    phonetest::TPrivateBluetoothBus quiet(empty, "{}");  // a bus whose only service is another
    ASSERT_TRUE(quiet.IsReady());
    bluetooth_interface::CPhoneBookDownloadManager::SetFolder(KFixture.c_str());
    (void)phone.Phone().SetEnvironment(&phone.Host());
    ASSERT_TRUE(phone.Connect());
    for (const std::string& bus : {quiet.Address(), std::string("none"),
                                   "unix:path=" + phone.iFolder.File("no such bus")}) {
        SCOPED_TRACE(bus);
        phone.Host().PhoneBook(0).Reset();
        bluetooth_interface::CPhoneBookDownloadManager::SetObexBus(bus.c_str());
        ASSERT_TRUE(phone.Download());
        EXPECT_EQ(phone.Host().PhoneBook(0).Count(), 4);
        EXPECT_EQ(phone.ContactsFile(), KCached);
    }
}

}  // namespace phone_book_obex_test
