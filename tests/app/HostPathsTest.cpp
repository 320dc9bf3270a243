// The host's values: paths, settings file names, the user data path with its
// rebase, the device-type text and model number, the start position and the
// library folder; and what the file catalogue and the device see of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/HostPaths.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "tests/foundation/files/FileTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace host_paths_test {

namespace {

std::string S(const Tdes& aText) { return test::Bytes(aText); }

struct THostAnswers {
    std::string iUserData;
    std::string iDeviceType;
    std::vector<int32_t> iCodes;
    std::vector<int32_t> iPosition;
};
THostAnswers gHost;

void HostCallbackForTests(int32_t aCode, void* aData) {
    gHost.iCodes.push_back(aCode);
    if (aCode == 0) {
        const int32_t* words = static_cast<const int32_t*>(aData);
        gHost.iPosition = {words[0], words[1]};
    } else if (aCode == 1) {
        std::strncpy(static_cast<char*>(aData), gHost.iUserData.c_str(), KHostPathSize);
    } else if (aCode == 2) {
        // A careless host: writes the whole buffer without a NUL when the text is long.
        std::strncpy(static_cast<char*>(aData), gHost.iDeviceType.c_str(), KDeviceTypeSize);
    }
}

class HostPathsTest : public testing::Test {
protected:
    void SetUp() override {
        gHost = THostAnswers();
        ResetHostValues();
        SetHostCallback(&HostCallbackForTests);
    }
    void TearDown() override {
        ResetHostValues();
        PlatformDeviceRelease();
    }
    static void PlatformDeviceRelease() { PlatformDevice().ReleaseManagers(); }
    test::TTempFolder iTmp;
};

TEST_F(HostPathsTest, SeparatorsAndJoinedPaths) {
    const std::pair<const char*, const char*> rows[] = {{"", "\\"}, {"a", "a\\"}, {"a/", "a/"}, {"a\\", "a\\"}};
    for (const auto& [in, out] : rows) {
        Tbuf<16> text(in);
        EnsureTrailingSeparator(text);
        EXPECT_EQ(S(text), out);
    }
    Tbuf<KHostPathSize> folder("/data/x");
    EXPECT_EQ(JoinPath(folder, Tptr("n.dat")), 1);
    EXPECT_EQ(S(folder), "\\data\\x\\n.dat");
    Tbuf<8> small("abcde");
    EXPECT_EQ(JoinPath(small, Tptr("fg")), 0);  // refused, not cut
    EXPECT_EQ(S(small), "");

    SetBasePath(Tptr("/base"));
    EXPECT_EQ(S(GetBasePath()), "/base\\");
    EXPECT_EQ(S(GetSecondPath()), "");
    SetSecondPath(Tptr("/card/"));
    EXPECT_EQ(S(GetSecondPath()), "/card/");
    SetBasePath(Tptr(std::string(263, 'x').c_str()));  // no room for the separator
    EXPECT_EQ(S(GetBasePath()), "");
}

TEST_F(HostPathsTest, SettingsFileNamesFollowTheBasePath) {
    SetBasePath(Tptr(iTmp.Os().c_str()));
    const std::string base = iTmp.Os();
    std::string system = base;
    for (char& c : system)
        if (c == '/') c = '\\';
    EXPECT_EQ(S(GetSettingsReadPath()), system + "\\settings.dat");
    EXPECT_EQ(S(GetSettingsWritePath()), system + "\\newsettings.dat");
    test::WriteBytes(iTmp.Os("newsettings.dat"), "x");
    EXPECT_EQ(S(GetSettingsReadPath()), system + "\\newsettings.dat");
    std::filesystem::remove(iTmp.Os("newsettings.dat"));
    EXPECT_EQ(S(GetSettingsReadPath()), system + "\\settings.dat");
}

TEST_F(HostPathsTest, UserDataPathFromTheHostOrRebased) {
    std::filesystem::create_directories(iTmp.Os("me/.local/share/pelmar"));
    gHost.iUserData = iTmp.Os("me/.local/share/pelmar");
    EXPECT_EQ(S(GetUserDataPath()), gHost.iUserData + "\\");
    EXPECT_EQ(S(GetUserDataPath()), gHost.iUserData + "\\");
    EXPECT_EQ(gHost.iCodes, std::vector<int32_t>{1});  // asked once

    // A folder that does not exist here, from another account: moved below
    // this user's application-data folder.
    ResetHostValues();
    SetHostCallback(&HostCallbackForTests);
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const std::string xdg = iTmp.Os("me/.local/share");
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    gHost.iUserData = "/home/someone/.local/share/pelmar/";
    EXPECT_EQ(S(GetUserDataPath()), iTmp.Os("me/.local/") + "share/pelmar/");

    // No common component: left as the host gave it.
    ResetHostValues();
    SetHostCallback(&HostCallbackForTests);
    gHost.iUserData = "/elsewhere/data";
    EXPECT_EQ(S(GetUserDataPath()), "/elsewhere/data\\");
    if (savedXdg) setenv("XDG_DATA_HOME", savedXdg, 1); else unsetenv("XDG_DATA_HOME");

    // Without a callback the path stays empty.
    ResetHostValues();
    EXPECT_EQ(S(GetUserDataPath()), "");
}

TEST_F(HostPathsTest, DeviceTypeTextAndModelNumber) {
    char text[KDeviceTypeSize];
    int32_t length = 0;
    ResetHostValues();  // no callback yet
    GetDeviceTypeString(text, &length);
    EXPECT_EQ(length, 8);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(GetDeviceModelNumber(), -1);

    SetHostCallback(&HostCallbackForTests);
    gHost.iDeviceType = "GP123";
    GetDeviceTypeString(text, &length);
    GetDeviceTypeString(text, &length);
    EXPECT_STREQ(text, "GP123");
    EXPECT_EQ(length, 5);
    EXPECT_EQ(gHost.iCodes, std::vector<int32_t>{2});
    SetDeviceModelNumber(45);
    EXPECT_EQ(GetDeviceModelNumber(), 49);
    SetDeviceModelNumber(44);
    EXPECT_EQ(GetDeviceModelNumber(), 44);

    ResetHostValues();
    SetHostCallback(&HostCallbackForTests);
    gHost.iDeviceType = std::string(40, 'Q');  // longer than the buffer
    SetDeviceModelNumber(45);
    EXPECT_EQ(GetDeviceModelNumber(), 45);
    GetDeviceTypeString(text, &length);
    EXPECT_EQ(length, 31);
    EXPECT_EQ(text[31], 0);

    // The desktop device reports these values.
    ResetHostValues();
    SetHostCallback(&HostCallbackForTests);
    gHost.iDeviceType = "PD0042";
    SetDeviceModelNumber(42);
    PlatformDevice().ReleaseManagers();
    CPDDevice& device = CPDDevice::Instance();
    EXPECT_EQ(device.ModelId(), 42);
    EXPECT_EQ(device.DeviceClass(), 11);
    uint8_t serial[32];
    int32_t serialLength = 32;
    device.GetSerialNumber(serial, &serialLength);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(serial), size_t(serialLength)), "PD0042");
}

TEST_F(HostPathsTest, NoDeviceTypeMeansNoSerialText) {
    ResetHostValues();  // the host never filled it: eight zero bytes stand there
    uint8_t serial[12];
    int32_t length = 12;
    EXPECT_EQ(CPDDevice::Instance().GetSerialNumber(serial, &length), 1);
    EXPECT_EQ(length, 0);
}

TEST_F(HostPathsTest, StartPositionIsReportedToTheHost) {
    EXPECT_EQ(HasStartPosition(), 0);
    ReportStartPosition(741000, -4373000);
    EXPECT_EQ(HasStartPosition(), 1);
    int32_t x = 0;
    int32_t y = 0;
    GetStartPosition(x, y);
    EXPECT_EQ(x, 741000);
    EXPECT_EQ(y, -4373000);
    EXPECT_EQ(gHost.iPosition, (std::vector<int32_t>{741000, -4373000}));
}

TEST_F(HostPathsTest, CatalogueReadsTheHostsFolders) {
    SetBasePath(Tptr((iTmp.Os() + "/").c_str()));
    gHost.iUserData = iTmp.Os("user");
    std::filesystem::create_directories(iTmp.Os("user"));
    EXPECT_EQ(S(CFileManager::GetFilePath(1)), iTmp.Os("user") + "\\data.chk");
    EXPECT_EQ(S(CFileManager::GetFilePath(132)), iTmp.Os() + "/allowbfu.dat");
}

TEST_F(HostPathsTest, LibraryFolder) {
    TWinExternalLibraryUtil* util = TWinExternalLibraryUtil::Instance();
    ASSERT_NE(util, nullptr);
    EXPECT_EQ(util, TWinExternalLibraryUtil::Instance());
    char folder[TWinExternalLibraryUtil::KFolderSize];
    const int32_t length = util->GetModuleFolder(folder);
    ASSERT_GT(length, 0);
    EXPECT_EQ(folder[length - 1], '/');
    EXPECT_TRUE(util->UseModuleFolder());
    char current[TWinExternalLibraryUtil::KFolderSize];
    EXPECT_EQ(util->GetLibraryFolder(current), length);
    EXPECT_STREQ(current, folder);
    EXPECT_FALSE(util->SetLibraryFolder(std::string(300, 'x').c_str()));
    EXPECT_STREQ(current, folder);
    EXPECT_TRUE(util->LoadAllImports("libwhatever.so"));
    EXPECT_TRUE(util->SetLibraryFolder(nullptr));
    EXPECT_EQ(util->GetLibraryFolder(current), 0);
}

} // namespace

}  // namespace host_paths_test
