// The device and sound services inside a started environment: which exist,
// that the scheduler runs them, what standby does to them, that the
// environment's sound hook reaches the sound manager, and that host
// commands do not pile up while nothing handles them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "app/settings/GameSettings.h"
#include "device/HardwareMonitor.h"
#include "device/PDDevice.h"
#include "device/PowerManager.h"
#include "device/files/FileManager.h"
#include "device/services/AlertManager.h"
#include "device/services/EventIdler.h"
#include "device/sound/SoundManager.h"
#include "foundation/active/Active.h"
#include "foundation/net/SocketIdler.h"
#include "foundation/stream/SerialStream.h"
#include "tests/app/AppTestSupport.h"
#include "tests/device/sound/SoundTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace environment_wiring_test {

using namespace apptest;

namespace {

bool Scheduled(const COSALActive* aActive) {
    COSALActiveScheduler* scheduler = ActiveScheduler();
    if (!scheduler || !aActive) return false;
    return std::find(std::begin(scheduler->iSlots), std::end(scheduler->iSlots), aActive) !=
           std::end(scheduler->iSlots);
}

int32_t ScheduledCount() {
    COSALActiveScheduler* scheduler = ActiveScheduler();
    if (!scheduler) return 0;
    return int32_t(std::count_if(std::begin(scheduler->iSlots), std::end(scheduler->iSlots),
                                 [](COSALActive* aSlot) { return aSlot != nullptr; }));
}

// The OS path of a well-known file of the started environment.
std::string WellKnownPath(int32_t aFileNumber) {
    std::string path = test::Bytes(CFileManager::GetFilePath(aFileNumber));
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

class TReply : public NavigatorCommandReply {
public:
    void OnReply(const char* aText, const char* aStatus, int32_t aValue) override {
        iStatus.push_back(aStatus ? aStatus : "(null)");
        iText.push_back(aText ? aText : "(null)");
        iValue = aValue;
    }
    std::vector<std::string> iStatus;
    std::vector<std::string> iText;
    int32_t iValue = -1;
};

class EnvironmentWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        iBridge.iModel = iModel;
        WritePacks(iBridge.iFolder.Os());
        ASSERT_TRUE(iBridge.Init());
        iEnvironment = iBridge.Environment();
        ASSERT_NE(iEnvironment, nullptr);
    }
    int32_t iModel = 29;
    TBridgeFixture iBridge;
    test::TScopedSink iSink{iBridge.iFolder.Os("played.wav")};
    CGameEnvironment* iEnvironment = nullptr;
};

TEST_F(EnvironmentWiringTest, StartedEnvironmentHoldsTheServicesAndTheSchedulerRunsThem) {
    CGameEnvironment& environment = *iEnvironment;
    CSoundManager* sound = environment.GetSoundManager();
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(environment.GetHardwareMonitor(), nullptr);
    ASSERT_NE(environment.PowerManager(), nullptr);
    ASSERT_NE(environment.AlertManager(), nullptr);
    ASSERT_NE(environment.EventIdler(), nullptr);
    ASSERT_NE(environment.SocketIdler(), nullptr);

    const COSALActive* services[] = {environment.GetHardwareMonitor(), environment.PowerManager(),
                                     environment.AlertManager(), environment.EventIdler(),
                                     environment.SocketIdler(), sound};
    for (const COSALActive* active : services) EXPECT_TRUE(Scheduled(active)) << active->Name().PtrZ();

    // The sound views of the environment are the sound manager's.
    EXPECT_EQ(environment.GetSoundPlayer(), static_cast<Audio::ISoundPromptPlayer*>(sound));
    EXPECT_EQ(environment.GetAudioPreferences(), static_cast<Audio::IAudioPreferences*>(sound));
    EXPECT_EQ(environment.GetSoundRecorder(), static_cast<Audio::ISoundPromptRecorder*>(sound));
    // The monitors read the settings store through the environment.
    MSettingsAccess* settings = environment.DeviceLinks().Settings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Word(371), environment.SettingsWord(371));
    // The built-in sound table answers through the units.
    for (int32_t index : {-1, 0, 5, 25, 26}) {
        EXPECT_EQ(environment.GetSoundId(index), environment.Units().GetSoundId(index)) << index;
    }
    EXPECT_EQ(environment.GetSoundId(26), 0);

    // The frames run every service without a fault, and shutting down leaves
    // neither a scheduler nor (under the leak check) any of them behind.
    EXPECT_GE(ScheduledCount(), 6);
    for (int32_t frame = 0; frame < 5; ++frame) {
        iBridge.iClock->Advance(100);
        EXPECT_NO_THROW(iBridge->RunFrame());
    }
    iBridge->Release();
    iBridge.iBridge = nullptr;
    EXPECT_EQ(ActiveScheduler(), nullptr);
    EXPECT_EQ(GetGameEnvironment(), nullptr);
}

TEST_F(EnvironmentWiringTest, SoundHookReachesTheSoundManagerAndStandbyStopsIt) {
    CSoundManager* sound = iEnvironment->GetSoundManager();
    ASSERT_NE(sound, nullptr);
    // Nothing to play yet: the hook says so.
    EXPECT_EQ(iEnvironment->SoundHooks().PlayStandbySound(0, 0), -2);

    const auto wav = test::WavImage(1, 22050, 16, 8820);  // 200 ms
    test::WriteAll(WellKnownPath(104), wav);             // "splash.ogg"; the content decides the format
    EXPECT_EQ(iEnvironment->SoundHooks().PlayStandbySound(0, 0), 0);
    EXPECT_TRUE(sound->IsActive() || sound->IsPlaying());
    EXPECT_GT(sound->QueueLength() + sound->IsPlaying(), 0);

    // The next frame hands it to the player, which plays it all into the sink.
    iBridge->RunFrame();
    EXPECT_EQ(sound->QueueLength(), 0);
    const std::string played = iBridge.iFolder.Os("played.wav");
    EXPECT_TRUE(test::WaitFor([&] {
        iBridge.iClock->Advance(5);
        return test::CapturedDataBytes(played) == 8820u;
    })) << test::CapturedDataBytes(played);
    EXPECT_TRUE(test::WaitFor([&] {
        iBridge.iClock->Advance(5);
        return !sound->IsPlaying();
    }));

    // A sound still queued when the unit goes to standby is dropped, and the
    // hardware monitor switches off the radio transmitter it looks after.
    MRadioTransmitter& radio = CPDDevice::Instance().RadioTransmitter();
    radio.SwitchOn();
    const bool radioTracksState = radio.IsSwitchedOn() != 0;
    EXPECT_EQ(iEnvironment->SoundHooks().PlayStandbySound(0, 0), 0);
    EXPECT_GT(sound->QueueLength() + sound->IsPlaying(), 0);
    iEnvironment->PrepareForStandby(0);
    EXPECT_EQ(iEnvironment->IsStandby(), 1);
    EXPECT_EQ(sound->QueueLength(), 0);
    EXPECT_FALSE(sound->IsPlaying());
    if (radioTracksState) {
        EXPECT_EQ(radio.IsSwitchedOn(), 0);
    }
}

// A model without a dock: only such units remember their last position.
class EnvironmentWiringUndockedTest : public EnvironmentWiringTest {
protected:
    EnvironmentWiringUndockedTest() { iModel = 4; }
};

TEST_F(EnvironmentWiringUndockedTest, StandbyStoresTheLastPositionInTheSettings) {
    ASSERT_EQ(CPDDevice::Instance().Dock().HasDock(), 0);
    iEnvironment->Services().NotePosition(TPoint(500000, 600000), 42);
    iEnvironment->Services().NotePosition(TPoint(520000, 600000), 43);
    iEnvironment->PrepareForStandby(0);
    EXPECT_EQ(iEnvironment->SettingsWord(361), 520000);
    EXPECT_EQ(iEnvironment->SettingsWord(362), 600000);
    EXPECT_EQ(iEnvironment->SettingsWord(363), 43);
}

TEST_F(EnvironmentWiringTest, WithoutTheCommandInterfaceACommandIsAnsweredAtOnce) {
    // The application core alone makes no command idle object: a host
    // waiting for an answer gets one, with no text, rather than none.
    ASSERT_EQ(BridgeCommandIdler(), nullptr);
    TReply reply;
    iBridge->SendCommand("GetSdkVersionInfo|", &reply, 5);
    ASSERT_EQ(reply.iStatus.size(), 1u);
    EXPECT_EQ(reply.iStatus[0], "");
    EXPECT_EQ(reply.iValue, 5);
}

// The names a line of the device-information file lists.
std::vector<std::string> ListedNames(const std::string& aFile, const std::string& aKey) {
    std::istringstream lines(aFile);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, aKey.size(), aKey) != 0) continue;
        std::vector<std::string> names;
        std::istringstream list(line.substr(aKey.size()));
        std::string name;
        while (std::getline(list, name, ',')) names.push_back(name);
        return names;
    }
    ADD_FAILURE() << "no line " << aKey;
    return {};
}

TEST_F(EnvironmentWiringTest, TheDeviceInformationListsThePlainFeatureNamesByTheirValues) {
    iEnvironment->SettingsService()->WriteDeviceInfo();
    const std::string file = test::ReadBytes(WellKnownPath(4));
    const std::vector<std::string> on = ListedNames(file, "Features=");
    const std::vector<std::string> off = ListedNames(file, "UnsupportedFeatures=");
    std::set<std::string> plain;
    for (int32_t f = 0; f < 265; ++f) {
        const std::string name = test::Bytes(CPNDFeatures::TableName(f));
        if (!name.empty() && name[0] != '-') plain.insert(name);
    }
    // Every plain name once, on one line or the other; no hidden name.
    std::multiset<std::string> both(on.begin(), on.end());
    both.insert(off.begin(), off.end());
    EXPECT_EQ(both, std::multiset<std::string>(plain.begin(), plain.end()));
    // Model 29 has 70 of them on, by their stored values (a feature whose
    // condition needs a map or a service still counts as the unit's).
    EXPECT_EQ(on.size(), 70u);
    for (const char* name : {"Bluetooth", "MP3", "InternalModem", "PhoneFeatures"}) {
        EXPECT_NE(std::find(on.begin(), on.end(), name), on.end()) << name;
    }
}

TEST_F(EnvironmentWiringTest, StartUpCommitsTheCarSymbolAndHonoursFlightMode) {
    // No symbol chosen: the driving view is told to show the default one.
    EXPECT_EQ(iEnvironment->CarSymbolChanged(), 1);
    MGPSReceiver& receiver = CPDDevice::Instance().GpsReceiver();
    ASSERT_EQ(receiver.ChipKind(), 2);
    EXPECT_EQ(receiver.IsSwitchedOn(), 1);

    CGameSettings& settings = *iEnvironment->GetSettings();
    // A symbol chosen and committed is kept in the settings file; a start
    // with it leaves the flag clear.
    settings.SetPendingCarSymbol(Tptr("red.bm2"));
    settings.CommitCarSymbol();
    iEnvironment->SettingsService()->SetWord(390, 1);  // flight mode
    iEnvironment->SettingsService()->SaveSettings(0);
    iBridge->Release();
    iBridge.iBridge = NewNavigatorBridge();
    ASSERT_TRUE(iBridge.Init());
    iEnvironment = iBridge.Environment();
    EXPECT_EQ(test::Bytes(iEnvironment->GetSettings()->CarSymbolFile()).find("red.bm2") != std::string::npos, true);
    EXPECT_EQ(iEnvironment->CarSymbolChanged(), 0);
    EXPECT_EQ(CPDDevice::Instance().GpsReceiver().IsSwitchedOn(), 0);
}

TEST_F(EnvironmentWiringTest, StandbyRecordsTheRouteStateWhereRoutesAreCleared) {
    iEnvironment->PrepareForStandby(1);
    EXPECT_EQ(iEnvironment->StandbyRouteState(), 0);  // the unit keeps its route
    iEnvironment->Features().SetFeature(240, 1);
    iEnvironment->PrepareForStandby(0);
    EXPECT_EQ(iEnvironment->StandbyRouteState(), 0);  // not asked to clear it
    iEnvironment->PrepareForStandby(1);
    EXPECT_EQ(iEnvironment->StandbyRouteState(), 2);  // no route to keep
}

TEST_F(EnvironmentWiringTest, ResetsReachTheSearchScreenAndTheScriptOptions) {
    gController.iCalls.clear();
    iEnvironment->ResetToDefaults();
    EXPECT_EQ(std::count(gController.iCalls.begin(), gController.iCalls.end(), "ResetSearchState 278"), 0);
    gController.iExisting.push_back(278);
    iEnvironment->ResetToDefaults();
    EXPECT_EQ(std::count(gController.iCalls.begin(), gController.iCalls.end(), "ResetSearchState 278"), 1);

    MSettingsService& settings = *iEnvironment->SettingsService();
    for (int32_t word : {354, 675, 5, 386, 659, 666, 657, 799, 676}) settings.SetWord(word, 1);
    for (int32_t word : {6, 7, 8, 371, 885, 665}) settings.SetWord(word, 0);
    iEnvironment->ResetOptionsForScript();
    for (int32_t word : {354, 675, 5, 386, 659, 666, 657, 799, 676}) EXPECT_EQ(settings.Word(word), 0) << word;
    for (int32_t word : {6, 7, 8, 371, 885, 665}) EXPECT_EQ(settings.Word(word), 1) << word;
}

TEST_F(EnvironmentWiringTest, SettingsFilesGoThroughTheBaseSettingsStream) {
    CSerialStream* stream = iEnvironment->SettingsStream();
    ASSERT_NE(stream, nullptr);
    iEnvironment->SettingsService()->SaveSettings(0);
    EXPECT_TRUE(stream->IsWriting());
    EXPECT_FALSE(stream->IsOpen());
    iEnvironment->SettingsService()->LoadSettings();
    EXPECT_FALSE(stream->IsWriting());
    EXPECT_EQ(stream->Error(), 0);
}

} // namespace

}  // namespace environment_wiring_test
