// The phone object's surroundings as a small program of its own: settings
// words in a table, one current phone, the paired phones, the three phone
// books and two message boxes in memory, and every flash message, overlay,
// sound, save and status event printed as one line. phonecli drives the
// phone object through it, and the phone object's tests read its lines.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "device/sound/SoundManager.h"
#include "phone/bluetooth/DeviceInfo.h"
#include "phone/bluetooth/PairedPhones.h"
#include "phone/book/PhoneBook.h"
#include "phone/handler/PhoneHandler.h"
#include "phone/handler/PhoneHost.h"

namespace phonecli {

// The stand-in phone's device record: hands-free on channel 3.
constexpr const char* KStandInAddress = "00:1A:2B:3C:4D:5E";
constexpr int32_t KStandInChannel = 3;

class TPhoneCliHost;

// The prompt player: notes what it is asked to play.
class TNotingPlayer : public Audio::ISoundPromptPlayer {
public:
    explicit TNotingPlayer(TPhoneCliHost& aHost) : iHost(aHost) {}
    int32_t PlayFile(const Tdes& aPath, int32_t aFlag0, int32_t aForce, int32_t aFlag2, int32_t aUnused) override;
    int32_t PlayPrompts(int32_t aSample, int32_t aFlag0, int32_t aForce, int32_t aFlag2, int32_t aUnused) override;
    void Stop() override;
    int32_t IsPlaying() override { return iPlaying; }
    int32_t IsBusy() override { return iPlaying; }
    int32_t IsPlayingFlagged() override { return 0; }

private:
    TPhoneCliHost& iHost;
    int32_t iPlaying = 0;
};

class TNotingAudio : public Audio::IAudioPreferences {
public:
    int32_t VolumeLevel() override { return iVolume; }
    int32_t SetVolumeLevel(int32_t aPercent) override {
        iVolume = aPercent;
        return 0;
    }
    void SetPlayParameter(int32_t) override {}
    void SetSoundEnabled(int32_t aFlag) override { iSound = aFlag; }
    int32_t IsSoundEnabled() override { return iSound; }
    int32_t SetVolumePercent(int32_t aPercent) override { return SetVolumeLevel(aPercent); }
    int32_t iVolume = 50;
    int32_t iSound = 1;
};

struct TMessage {
    int32_t iIndex;
    int32_t iState;
    std::string iName, iNumber, iText, iTime;
};

class TPhoneCliHost : public bluetooth_interface::MPhoneHost, public bluetooth_interface::IPhoneStatusCallback {
public:
    TPhoneCliHost();
    ~TPhoneCliHost() override;

    // The current phone is the stand-in (or the given address) with a
    // hands-free service on the channel.
    void UseStandIn(const char* aAddress = KStandInAddress, int32_t aChannel = KStandInChannel);
    // Every line goes here (printed by phonecli, kept by the tests).
    std::function<void(const std::string&)> iPrint;
    void Note(const std::string& aLine);

    // ---- MPhoneStackHost
    int32_t ProfilesSuspended() override { return iPhone ? iPhone->ProfilesSuspended() : 0; }
    int32_t HasDeviceFeature(int32_t aFeature) override { return iFeatures.count(aFeature) ? 1 : 0; }
    // ---- MPhoneHost
    int32_t SettingsWord(int32_t aWord) override;
    void SetSettingsWord(int32_t aWord, int32_t aValue) override { iWords[aWord] = aValue; }
    bluetooth_interface::CDeviceInfo& CurrentPhone() override { return iCurrent; }
    bluetooth_interface::CPairedPhones& PairedPhones() override { return iPaired; }
    bluetooth_interface::CPhoneBook& PhoneBook(int32_t aWhich) override { return iBooks[aWhich < 0 || aWhich > 2 ? 0 : aWhich]; }
    uint32_t CharacterSetWord() override { return iCharacterSet; }
    void SetCharacterSetWord(uint32_t aValue) override { iCharacterSet = aValue; }
    void ScheduleSave(int32_t aMinutes) override;
    void AddMessage(int32_t aBox, int32_t aIndex, int32_t aState, const Tdes& aName, const Tdes& aNumber,
                    const Tdes& aText, const Tdes& aTime) override;
    void ClearMessages(int32_t aBox) override { iBoxes[aBox == 1 ? 1 : 0].clear(); }
    void RemoveInboxMessages(int32_t aState) override;
    void NotifyNewMessage() override { Note("new message notice"); }
    void UiText(int32_t aStringNumber, Tdes& aOut) override;
    void ShowPhoneFlash(const Tdes& aText, int32_t aDisplay, int32_t aImage, int32_t aKind, int32_t aHighlight) override;
    int32_t CurrentScreen() override { return iScreen; }
    void LayOutCurrentScreen() override { ++iLayouts; }
    void CommandToCurrentScreen(int32_t aCommand) override;
    int32_t IsOverlayShown(int32_t aMaskBit) override { return aMaskBit ? ((iOverlays & uint32_t(aMaskBit)) ? 1 : 0) : iOverlays != 0; }
    void ShowOverlay(int32_t aMaskBit, int32_t aGadget) override;
    void EndOverlay(int32_t aMaskBit) override;
    Audio::ISoundPromptPlayer* PromptPlayer() override { return &iPlayer; }
    Audio::IAudioPreferences* AudioPreferences() override { return &iAudio; }
    int32_t CallVolume() override { return iCallVolume; }
    void SetCallVolume(int32_t aPercent) override { iCallVolume = aPercent; }
    int32_t HasHandsFreeAudio() override { return 1; }
    int32_t DeviceModel() override { return iModel; }
    COSALActiveScheduler* Scheduler() override { return nullptr; }
    bluetooth_interface::MPhoneDataLink* DataLink() override { return iDataLink; }
    bluetooth_interface::MPhonecallEvents* Phonecall() override { return iPhonecall; }
    bluetooth_interface::MCallControlLink* CallControl() override { return iCallControl; }
    void PhoneDiagnostic(const char* aLine) override { Note(std::string("phone: ") + aLine); }
    // ---- IPhoneStatusCallback
    void OnPhoneStatus(int32_t aEvent, const void* aValue) override;

    // The data connection through the phone, when a test gives one.
    bluetooth_interface::MPhoneDataLink* iDataLink = nullptr;
    // The call model the phone object reports its calls to, when a test gives one.
    bluetooth_interface::MPhonecallEvents* iPhonecall = nullptr;
    // The phone object it serves (for ProfilesSuspended).
    bluetooth_interface::CPhoneHandler* iPhone = nullptr;
    std::map<int32_t, int32_t> iWords;
    std::set<int32_t> iFeatures;
    bluetooth_interface::MCallControlLink* iCallControl = nullptr;  // not owned
    bluetooth_interface::CDeviceInfo iCurrent;
    bluetooth_interface::CPairedPhones iPaired;
    bluetooth_interface::CPhoneBook iBooks[3];
    std::vector<TMessage> iBoxes[2];
    uint32_t iCharacterSet = 0;
    int32_t iScreen = 0;
    uint32_t iOverlays = 0;
    int32_t iLayouts = 0;
    int32_t iCallVolume = 70;
    int32_t iModel = 0;
    TNotingPlayer iPlayer{*this};
    TNotingAudio iAudio;
    std::vector<std::string> iLines;
};

} // namespace phonecli
