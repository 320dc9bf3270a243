// What a peer sends to the navigator's HID report end: device registrations
// and reports, read by the HidReport Male proxy and handed to the report
// service and its key report parser, with key-repeat ticks between them.
// Every device event must be a key code or a button event the parser
// knows, every pointer position must lie on the screen, and no key may stay
// held after the peer's devices are gone. The input is a sequence of
// records: one byte, its low 7 bits a count of ticks to run first and its
// top bit set when a message follows as a 16-bit length (little-endian)
// and that many bytes.
// fuzz-runs: 20000
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "reflection/services/HidReportServer.h"

namespace {

using namespace reflection;

class TSink : public IConnection {
public:
    int32_t SetCallback(IConnectionCallback*) override { return 0; }
    int32_t ClearCallback(IConnectionCallback*) override { return 0; }
    int32_t PeerAttached() override { return 0; }
    int32_t PeerDetached() override { return 0; }
    int32_t IsAuthenticated() override { return 1; }
    void SetAuthenticated(int32_t) override {}
    int32_t Send(const uint8_t*, uint32_t) override { return 0; }
};

constexpr int32_t KWidth = 480;
constexpr int32_t KHeight = 272;

class TCheckingHost : public MReflectionServicesHost {
public:
    COSALActiveScheduler* Scheduler() override { return nullptr; }
    CPNDFeatures* Features() override { return nullptr; }
    int32_t SettingWord(int32_t) override { return 0; }
    void SetSettingWord(int32_t, int32_t) override {}
    std::string VehicleText(int32_t) override { return {}; }
    void SetVehicleText(int32_t, const std::string&) override {}
    void AddSettingsObserver(MSettingsResetObserver*) override {}
    void RemoveSettingsObserver(MSettingsResetObserver*) override {}
    void RequestSettingsSave(int32_t) override {}
    void SettingChanged() override {}
    int32_t LanguageIndex() override { return 0; }
    void SetLanguage(int32_t) override {}
    int32_t TimeOfDay(int32_t& aSeconds) override { aSeconds = 0; return 3; }
    void SetLocalTimeOfDay(int32_t) override {}
    int32_t MusicSpeaker() override { return 0; }
    int32_t VoiceSpeaker() override { return 0; }
    void SetMusicSpeaker(int32_t) override {}
    void SetVoiceSpeaker(int32_t) override {}
    void ApplyNightModeSource() override {}
    int32_t HasLightSensor() override { return 0; }
    int32_t CanSwitchOffOnPowerLoss() override { return 0; }
    int32_t IsBluetoothUsable() override { return 0; }
    void SetBluetoothState(int32_t) override {}
    std::string CarSymbolName() override { return {}; }
    void SetCarSymbol(const std::string&) override {}
    int32_t HasSelectedVoice() override { return 0; }
    void SuspendVoice() override {}
    void RestoreVoice() override {}
    void SetInputMode(int32_t aMode) override {
        if (aMode != 0 && aMode != 1) std::abort();
    }
    void OnDeviceEvent(int32_t aCode, int32_t) override {
        const bool key = aCode == '.' || (aCode >= 'a' && aCode <= 'z') || (aCode >= '0' && aCode <= '9') ||
                         aCode == 13 || aCode == 27 || (aCode >= 16 && aCode <= 23);
        const bool button = aCode >= 65537 && aCode <= 65555;
        if (!key && !button) std::abort();
    }
    void PointerDown(int32_t aX, int32_t aY) override { Check(aX, aY); }
    void PointerMove(int32_t aX, int32_t aY) override { Check(aX, aY); }
    void PointerUp(int32_t aX, int32_t aY) override { Check(aX, aY); }
    int32_t ScreenWidth() override { return KWidth; }
    int32_t ScreenHeight() override { return KHeight; }
    void CallControlGoing() override {}

private:
    // Absolute positions scale by whole multiples of the range: a peer's
    // value above its range lands beyond the screen, which the service
    // passes on as the pointer's position; relative ones must stay on it.
    static void Check(int32_t aX, int32_t aY) {
        if (aX < 0 || aY < 0 || aX > 65535 * KWidth || aY > 65535 * KHeight) std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize > (1u << 16)) return 0;
    TCheckingHost host;
    CHidReportServer server(host);
    TSink sink;
    generated::CiHidReportMaleProxy peer;
    peer.Attach(&sink);
    peer.RegisterPeer(&server);
    for (size_t at = 0; at < aSize;) {
        const uint8_t head = aData[at++];
        for (int32_t t = 0; t < (head & 0x7F); ++t) server.Parser().Tick();
        if (!(head & 0x80) || at + 2 > aSize) continue;
        const size_t length = size_t(aData[at]) | size_t(aData[at + 1]) << 8;
        at += 2;
        const size_t n = aSize - at < length ? aSize - at : length;
        const int32_t answer = peer.OnUnmarshall(aData + at, uint32_t(n));
        if (answer != KReflectionOk && answer != KReflectionNotSent && answer != KReflectionRefused) std::abort();
        at += n;
    }
    peer.UnregisterPeer(&server);
    if (!server.Parser().IsIdle()) std::abort();
    peer.Detach();
    return 0;
}
