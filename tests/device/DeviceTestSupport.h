// A desktop device on a fake host: data folders in a fresh temporary folder,
// a chosen model number and device-type text, and the working folder moved
// there so that the debug settings and marker files are the test's own.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device/DesktopEmulator.h"
#include "device/EmulatedManagers.h"
#include "device/HostValues.h"
#include "device/ModelRules.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/files/FileHelpers.h"
#include "platform/FileSystem.h"
#include "tests/foundation/files/FileTestSupport.h"

namespace test {

class TFakeHost : public MHostValues {
public:
    const Tdes& BasePath() override { return iBase; }
    const Tdes& SecondPath() override { return iSecond; }
    const Tdes& UserDataPath() override { return iUser; }
    int32_t DeviceModelNumber() override { return iModel; }
    int32_t DeviceTypeString(char* aOut, int32_t aSize) override {
        const int32_t length = int32_t(iDeviceType.size()) < aSize - 1 ? int32_t(iDeviceType.size()) : aSize - 1;
        iDeviceType.copy(aOut, size_t(length));
        aOut[length] = 0;
        return length;
    }
    void ScreenSize(int32_t& aWidth, int32_t& aHeight) override {
        aWidth = iWidth;
        aHeight = iHeight;
    }
    char* ReadCurrentMapFile() override { return nullptr; }
    int32_t WriteCurrentMapFile(const Tdes&) override { return 0; }

    Tbuf<264> iBase;
    Tbuf<264> iSecond;
    Tbuf<264> iUser;
    int32_t iModel = -1;
    std::string iDeviceType;
    int32_t iWidth = 480;
    int32_t iHeight = 272;
};

class DeviceTest : public testing::Test {
protected:
    void SetUp() override {
        iSavedFolder = std::filesystem::current_path();
        std::filesystem::current_path(iTmp.Os());
        CDebugSettings::Unload();
        CFileExistsCache::Instance().Forget(Tptr("singledevice.dat"));
        ForgetSingleDeviceMarker();
        ResetBatteryEmulation();
        std::filesystem::create_directories(iTmp.Os("base"));
        std::filesystem::create_directories(iTmp.Os("user"));
        iHost.iBase.CopyZ((iTmp.Os("base") + "/").c_str());
        iHost.iUser.CopyZ((iTmp.Os("user") + "/").c_str());
        SetHostValues(&iHost);
        CPDDevice::SetInstance(nullptr);
        PlatformDevice().ReleaseManagers();
    }
    void TearDown() override {
        PlatformDevice().ReleaseManagers();
        SetHostValues(nullptr);
        CDebugSettings::Unload();
        std::filesystem::current_path(iSavedFolder);
    }

    // A model (the managers are made anew, as after a restart).
    void UseModel(int32_t aModel, const std::string& aDeviceType = "") {
        iHost.iModel = aModel;
        iHost.iDeviceType = aDeviceType;
        PlatformDevice().ReleaseManagers();
    }
    // Writes "./DebugSettings.ini" with a last-write time later than any before.
    void WriteDebugSettings(const std::string& aContent) {
        static int64_t seconds = 1600000000;
        seconds += 10;
        WriteBytes(iTmp.Os("DebugSettings.ini"), aContent);
        ASSERT_EQ(platform::SetFileModifiedSeconds(iTmp.Os("DebugSettings.ini").c_str(), seconds), 0);
    }
    // A file below the base folder ("a/b" form).
    void MakeBaseFile(const std::string& aName, const std::string& aContent = "x") {
        WriteBytes(iTmp.Os("base/" + aName), aContent);
    }
    std::string Base() const { return iTmp.Os("base") + "/"; }
    std::string User() const { return iTmp.Os("user") + "/"; }

    TTempFolder iTmp;
    TFakeHost iHost;
    std::filesystem::path iSavedFolder;
};

inline std::string Str(const Tdes& aText) { return Bytes(aText); }

} // namespace test
