// What the phone object reads and drives of the application around it:
// the settings (words, the current phone, the paired phones, the three
// phone books), the message boxes, flash messages and language texts, the
// screens and overlays it lays out, shows and ends, the sound prompt player
// and audio preferences, the scheduler, and the neighbours that exist only
// with some device features (the phone manager's call model, the data
// connection through the phone, the headset link). The environment
// implements it; a neighbour that does not exist answers null.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "phone/PhoneStackHost.h"

class COSALActiveScheduler;
class CFeatureObserver;

namespace Audio {
class ISoundPromptPlayer;
class IAudioPreferences;
} // namespace Audio

namespace bluetooth_interface {

class CDeviceInfo;
class CHFHandler;
class CPairedPhones;
class CPhoneBook;
class IHeadSet;

// The call model of the phone manager: told of every call event.
class MPhonecallEvents {
public:
    virtual ~MPhonecallEvents() = default;
    virtual void OnIncomingCall(const Tdes& aName, const Tdes& aNumber) {}
    virtual void OnOutgoingCall(const Tdes& aNumber) {}
    virtual void OnCallActive() {}
    virtual void OnCallAttemptEnded() {}
    virtual void OnLocalAnswer() {}
    virtual void OnLocalReject() {}
    virtual void OnEndAndAcceptOther() {}
    virtual void OnSwap() {}
    virtual void OnAllCallsEnded() {}
    virtual void OnDialFailed() {}
    virtual void OnHeldCallReleased() {}
    virtual void OnCallsChanged(int32_t aCount, int32_t aHeld, const Tdes& aActive, const Tdes& aHeldNumber) {}
};

// The data connection of the online services through the phone.
class MPhoneDataLink {
public:
    virtual ~MPhoneDataLink() = default;
    virtual int32_t IsAttached() = 0;
    virtual int32_t State() = 0;
    virtual void Detach() = 0;
    virtual void OnPhoneLinkUp() = 0;
    virtual void ResumeDataLink() = 0;
    virtual void StartRetryTimer() = 0;
    virtual void ClearRetryTimer() = 0;
    virtual void YieldToPhone() = 0;
    // The type of the current internet connection; -1 when there is none.
    virtual int32_t CurrentConnectionType() { return -1; }
};

// The inter-process call-control service as the phone object uses it: a
// program registered there is the telephone, and the phone object then
// takes a hands-free set that the service drives as its own.
class MCallControlLink {
public:
    virtual ~MCallControlLink() = default;
    // 1 while at least one program is registered.
    virtual int32_t HasPeer() = 0;
    // A new hands-free set driven by the service, which keeps a reference
    // to it; the caller owns it. Null when it cannot be made.
    virtual CHFHandler* MakeHandsFreeSet() = 0;
    // The phone object closed its hands-free set: the service forgets the
    // one it drove.
    virtual void ForgetHandsFreeSet() = 0;
    // A tone on the active call of the service.
    virtual void SendDtmf(char aCharacter) = 0;
};

class MPhoneHost : public MPhoneStackHost {
public:
    // Screens and overlays the phone object knows by number.
    static constexpr int32_t KScreenDrivingView = 0;
    static constexpr int32_t KScreenMessageList = 90;
    static constexpr int32_t KScreenContactList = 91;
    static constexpr int32_t KScreenKeypad = 94;
    static constexpr int32_t KScreenPhoneMenu = 95;
    static constexpr int32_t KScreenIncomingCall = 100;
    static constexpr int32_t KScreenSending = 103;
    static constexpr int32_t KScreenPoiStepper = 128;
    static constexpr int32_t KScreenWhereAmI = 219;
    static constexpr int32_t KOverlayIncomingCall = 8;
    static constexpr int32_t KCommandClose = 27;
    // Message boxes.
    enum { KInbox = 0, KSentBox = 1 };

    // ---- settings
    virtual int32_t SettingsWord(int32_t aWord) = 0;
    virtual void SetSettingsWord(int32_t aWord, int32_t aValue) = 0;
    virtual CDeviceInfo& CurrentPhone() = 0;
    virtual CPairedPhones& PairedPhones() = 0;
    // 0 "Contacts", 1 "Callers", 2 "Callees".
    virtual CPhoneBook& PhoneBook(int32_t aWhich) = 0;
    // The character-set word kept with the current phone.
    virtual uint32_t CharacterSetWord() = 0;
    virtual void SetCharacterSetWord(uint32_t aValue) = 0;
    virtual void ScheduleSave(int32_t aMinutes) = 0;

    // ---- messages
    virtual void AddMessage(int32_t aBox, int32_t aIndex, int32_t aState, const Tdes& aName, const Tdes& aNumber,
                            const Tdes& aText, const Tdes& aTime) = 0;
    virtual void ClearMessages(int32_t aBox) = 0;
    virtual void RemoveInboxMessages(int32_t aState) = 0;
    virtual void NotifyNewMessage() {}

    // ---- what the user sees
    virtual void UiText(int32_t aStringNumber, Tdes& aOut) = 0;
    // A flash message; highlighted ones take the highlight colours.
    virtual void ShowPhoneFlash(const Tdes& aText, int32_t aDisplay, int32_t aImage, int32_t aKind,
                                int32_t aHighlight) = 0;
    virtual int32_t CurrentScreen() = 0;  // -1 none
    virtual int32_t CurrentScreenPage() { return -1; }
    virtual void LayOutCurrentScreen() = 0;
    virtual void CommandToCurrentScreen(int32_t aCommand) = 0;
    virtual int32_t IsOverlayShown(int32_t aMaskBit) = 0;  // aMaskBit 0: any overlay
    virtual void ShowOverlay(int32_t aMaskBit, int32_t aGadget) = 0;
    virtual void EndOverlay(int32_t aMaskBit) = 0;
    virtual void DestroyMenuCache() {}
    virtual void NoteUserActivity() {}

    // ---- sound
    virtual Audio::ISoundPromptPlayer* PromptPlayer() = 0;
    virtual Audio::IAudioPreferences* AudioPreferences() = 0;
    virtual int32_t CallVolume() = 0;
    virtual void SetCallVolume(int32_t aPercent) = 0;
    // The music engine pauses for a call (1) and resumes after it (0).
    virtual void PauseMusicForCall(int32_t aPause) {}

    // ---- the unit
    virtual int32_t HasHandsFreeAudio() = 0;
    virtual int32_t DeviceModel() = 0;
    virtual int32_t IsRunning() { return 1; }
    virtual COSALActiveScheduler* Scheduler() = 0;
    // The device features tell the observer of their changes.
    virtual void AttachFeatureObserver(CFeatureObserver* aObserver) {}
    virtual void DetachFeatureObserver(CFeatureObserver* aObserver) {}

    // ---- neighbours that may not exist
    virtual MPhonecallEvents* Phonecall() { return nullptr; }
    virtual MPhoneDataLink* DataLink() { return nullptr; }
    virtual IHeadSet* HeadSet() { return nullptr; }
    // The inter-process call-control service, when the unit has one.
    virtual MCallControlLink* CallControl() { return nullptr; }
    // The paired hi-fi unit carries the sound (the music or voice speaker
    // setting is on).
    virtual int32_t SoundOnHiFi() { return 0; }

    // ---- diagnostics: one line of what the phone object did
    virtual void PhoneDiagnostic(const char* aLine) {}
};

} // namespace bluetooth_interface
