// A host of the services' own making (plain fields for the settings words,
// the language, the clock, the speakers, what was asked of the voice, the
// events and pointers that came), and a peer Male of any interface: the
// Male proxy over a capture, whose received answers Answers() decodes.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../ReflectionFakes.h"
#include "device/Features.h"
#include "foundation/active/Active.h"
#include "reflection/services/ServicesHost.h"

namespace reflection_test {

// Reads come from plain public fields and most setters write those fields back, so a test prepares
// the host by assigning fields and checks a service by reading them afterwards. Calls whose order
// or number matters are appended to a vector or counted instead.
class TServicesHost : public reflection::MReflectionServicesHost {
public:
    COSALActiveScheduler* Scheduler() override { return iScheduler; }
    CPNDFeatures* Features() override { return iFeatures; }
    // Indexing the map inserts a word not set before with value 0, so a test need only fill in the
    // words that must differ from 0.
    int32_t SettingWord(int32_t aWord) override { return iWords[aWord]; }
    void SetSettingWord(int32_t aWord, int32_t aValue) override { iWords[aWord] = aValue; }
    // The index is not checked: iTexts has four entries, so aWhich must be 0 to 3.
    std::string VehicleText(int32_t aWhich) override { return iTexts[aWhich]; }
    void SetVehicleText(int32_t aWhich, const std::string& aText) override { iTexts[aWhich] = aText; }
    void AddSettingsObserver(reflection::MSettingsResetObserver* aObserver) override { iObservers.push_back(aObserver); }
    void RemoveSettingsObserver(reflection::MSettingsResetObserver* aObserver) override {
        // Only the first match goes, so an observer added twice must be removed twice. The return
        // follows the erase at once because erasing invalidates the iterator.
        for (auto at = iObservers.begin(); at != iObservers.end(); ++at)
            if (*at == aObserver) { iObservers.erase(at); return; }
    }
    void RequestSettingsSave(int32_t aMinutes) override { iSaves.push_back(aMinutes); }
    void SettingChanged() override { ++iChanges; }
    int32_t LanguageIndex() override { return iLanguage; }
    // The remainder keeps indices from 0 up within 0 to 29: 28 stays 28, 31 becomes 1.
    void SetLanguage(int32_t aIndex) override { iLanguage = aIndex % 30; }
    int32_t TimeOfDay(int32_t& aSeconds) override { aSeconds = iTime; return iClockQuality; }
    void SetLocalTimeOfDay(int32_t aSeconds) override { iTime = aSeconds; }
    int32_t MusicSpeaker() override { return iMusic; }
    int32_t VoiceSpeaker() override { return iVoice; }
    void SetMusicSpeaker(int32_t aChoice) override { iMusic = aChoice; }
    void SetVoiceSpeaker(int32_t aChoice) override { iVoice = aChoice; }
    void ApplyNightModeSource() override { ++iNightApplied; }
    int32_t HasLightSensor() override { return iLightSensor; }
    int32_t CanSwitchOffOnPowerLoss() override { return iPowerOff; }
    int32_t IsBluetoothUsable() override { return iBluetooth; }
    void SetBluetoothState(int32_t aMode) override { iBluetoothModes.push_back(aMode); }
    std::string CarSymbolName() override { return iCarSymbol; }
    // The name missing.bmp plays a symbol that fails to load: the one in use stays, and the caller
    // learns it only by asking CarSymbolName() again.
    void SetCarSymbol(const std::string& aName) override { if (aName != "missing.bmp") iCarSymbol = aName; }
    int32_t HasSelectedVoice() override { return iVoiceSelected; }
    // Counted even when the voice is already suspended, so a needless second call shows up in
    // iVoiceChanges.
    void SuspendVoice() override { iVoiceSelected = 0; ++iVoiceChanges; }
    void RestoreVoice() override { iVoiceSelected = 1; ++iVoiceChanges; }
    // Kept in the same list as the device events, so a test can see whether the mode was set
    // before or after a press.
    void SetInputMode(int32_t aMode) override { iEvents.push_back({-1, aMode}); }
    void OnDeviceEvent(int32_t aCode, int32_t aState) override { iEvents.push_back({aCode, aState}); }
    void PointerDown(int32_t aX, int32_t aY) override { iPointers.push_back({'d', aX, aY}); }
    void PointerMove(int32_t aX, int32_t aY) override { iPointers.push_back({'m', aX, aY}); }
    void PointerUp(int32_t aX, int32_t aY) override { iPointers.push_back({'u', aX, aY}); }
    int32_t ScreenWidth() override { return 480; }
    int32_t ScreenHeight() override { return 272; }
    void CallControlGoing() override { ++iCallControlGoing; }

    void Reset() {
        // Walks a copy, so an observer that adds or removes registrations while being told does
        // not invalidate the loop. One removed meanwhile is still called, so it must live until
        // the loop ends.
        const std::vector<reflection::MSettingsResetObserver*> observers = iObservers;
        for (auto* observer : observers) observer->SettingsReset();
    }
    // The device events without the mode changes.
    std::vector<int32_t> Codes() const {
        // The states are dropped too: {-1, 1}, {65553, s} gives just {65553}.
        std::vector<int32_t> out;
        for (const auto& e : iEvents)
            if (e.first >= 0) out.push_back(e.first);
        return out;
    }

    int32_t iCallControlGoing = 0;

    struct TPointer {
        char iKind;
        int32_t iX, iY;
        bool operator==(const TPointer&) const = default;
    };
    // Neither pointer is owned here; the test sets them and keeps the objects alive while a
    // service uses them.
    COSALActiveScheduler* iScheduler = nullptr;
    CPNDFeatures* iFeatures = nullptr;
    std::map<int32_t, int32_t> iWords;
    std::string iTexts[4];
    std::vector<reflection::MSettingsResetObserver*> iObservers;
    std::vector<int32_t> iSaves;
    int32_t iChanges = 0, iLanguage = 0, iTime = 0, iClockQuality = 5, iMusic = 0, iVoice = 0, iNightApplied = 0;
    int32_t iLightSensor = 0, iPowerOff = 0, iBluetooth = 0, iVoiceSelected = 1, iVoiceChanges = 0;
    std::vector<int32_t> iBluetoothModes;
    std::string iCarSymbol = "car.bmp";
    std::vector<std::pair<int32_t, int32_t>> iEvents;  // (-1, mode) for a mode change
    std::vector<TPointer> iPointers;
};

// A peer's Male end of interface aInterface: the navigator's Female answers
// it as it would a remote Male, and what it answered is decoded.
class TPeerMale {
public:
    explicit TPeerMale(uint16_t aInterface) : iProxy(reflection::NewProxy(aInterface, reflection::EMale)), iInterface(aInterface) {
        iProxy->Attach(&iConnection);
    }
    ~TPeerMale() { iProxy->Detach(); }
    // The cast is not checked at run time: T must be the Male interface of the number given to the
    // constructor, as IFeatureMale for 68.
    template <class T> T* As() { return static_cast<T*>(iProxy->AsSide()); }
    // The messages the Female sent to this Male, decoded, and forgotten.
    std::vector<TDelivery> Answers() {
        std::vector<TDelivery> out;
        for (const auto& message : iConnection.iSent) {
            reflection::TMessageBuffer reader(message.data(), uint32_t(message.size()));
            uint16_t interface = 0;
            uint8_t number = 0;
            // The header is read in wire order, two bytes of interface and one of method number,
            // which leaves the reader at the first argument.
            reader.ReadUint16(interface);
            reader.ReadUint8(number);
            TDelivery delivery{reflection::FindMethod(interface, number, reflection::EMale), {}};
            // A number with no known method still yields a delivery, with a null iMethod and no
            // arguments, so the count of messages stays right.
            if (delivery.iMethod) reflection::DecodeArguments(*delivery.iMethod, reader, delivery.iArguments);
            out.push_back(delivery);
        }
        iConnection.iSent.clear();
        return out;
    }
    reflection::CInterfaceProxy& Proxy() { return *iProxy; }

private:
    // Declared before iProxy, so it is destroyed after the proxy that was attached to it.
    TCapture iConnection;
    std::unique_ptr<reflection::CInterfaceProxy> iProxy;
    uint16_t iInterface;
};

} // namespace reflection_test
