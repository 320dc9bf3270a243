// The data link through the Bluetooth phone: a data call on the phone's
// dial-up channel, opened with the dial string and the access point kept
// with the current phone, for the online services.
//
// The link is switched on and off with the data-through-the-phone setting.
// Switched on without usable settings it is in set-up: it asks its host to
// open the mobile-data set-up wizard (once per switch-on, and again when a
// user wants it after a set-up that found nothing) and waits for the
// wizard's set-up restart. With settings it is inactive until a user holds
// it: the first user starts the call (the context command, "ATD" with the
// dial string, the phone's CONNECT); the last user to let go ends it (the
// escape to commands, "ATH"), and the phone gets its channel back. A call
// the phone refuses fails the link with the phone's answer; a failed link
// is not dialled again for KRetryMs.
//
// States (those of every attached link): 0 unconnected (switched off, or
// no phone), 1 set-up, 2 inactive, 3 opening, 4 opened, 5 closing,
// 6 closed, 7 failed.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "foundation/active/Base.h"
#include "services/connection/DataConnection.h"

// What the link asks of the phone and of the unit around it.
class MBTPhoneLinkHost {
public:
    // The dial-up channel's state as the phone's link poller answers it.
    enum : int32_t { EChannelReady = 2, EChannelCallSetUp = 3, EChannelCallUp = 4, EChannelNotReady = 5,
                     EChannelReadyForData = 6 };
    struct TDialSettings {
        char iApn[128];
        char iContextCommand[128];
        char iDialString[128];
    };
    virtual ~MBTPhoneLinkHost() = default;

    // ---- the phone
    // 1 when there is a current phone with a dial-up service and Bluetooth
    // is usable.
    virtual int32_t HasDialUpPhone() = 0;
    // 1 when the current phone's kept settings are marked valid (aOut filled).
    virtual int32_t DialSettings(TDialSettings& aOut) = 0;
    // The phone's dial-up channel: 0 opened (the phone's other sets are
    // closed meanwhile), else the phone's error.
    virtual int32_t OpenDialUpChannel() = 0;
    virtual int32_t DialUpChannelState() = 0;
    // 1 when the command was queued.
    virtual int32_t SendDialUpCommand(const char* aCommand) = 0;
    // The channel to the data call and back: 1 done.
    virtual int32_t StartDataCall() = 0;
    virtual int32_t StopDataCall() = 0;
    // The dial-up channel closed, the phone's own sets back.
    virtual void CloseDialUpChannel() = 0;
    // A call rings or is in progress on the phone.
    virtual int32_t PhoneInCall() { return 0; }

    // ---- the unit
    // Opens the set-up wizard with a pointer to the start mode (which the
    // link keeps); aDriverAsked: the driver switched the link on (so the
    // screen in front may be covered). 1 when it opened, 0 when it cannot
    // be opened now (it is asked again).
    virtual int32_t OpenSetupWizard(int32_t* aStartMode, int32_t aDriverAsked) = 0;
    // A failure the driver is told of.
    virtual void ShowLinkFailure(const char* aDetail) = 0;
    // The link's state changed.
    virtual void OnLinkStateChanged(int32_t aState) = 0;
    virtual void LinkDiagnostic(const char* aLine) {}
};

class CBTPhoneConnection : public COSALActive, public MDataLink {
public:
    static constexpr int32_t KStepMs = 100;
    static constexpr int32_t KChannelLimitMs = 30000;   // the dial-up channel to become ready
    static constexpr int32_t KCallLimitMs = 60000;      // the phone's answer to the dial
    static constexpr int32_t KEscapeWaitMs = 1500;      // the phone's answer to the escape
    static constexpr int32_t KHangUpWaitMs = 3000;      // and to the hang-up
    static constexpr int32_t KRetryMs = 30000;          // a failed link is not dialled sooner
    // Start modes of the wizard: asked for by an online use, by the driver.
    static constexpr int32_t KWizardForUse = 0, KWizardForDriver = 1;

    explicit CBTPhoneConnection(MBTPhoneLinkHost& aHost) : iHost(aHost) {}
    ~CBTPhoneConnection() override;

    // ---- MDataLink
    int32_t State() override { return iState; }
    int32_t Type() override { return ELinkBluetoothPhone; }
    void Fail() override;
    int32_t Hold() override;
    void LetGo() override;

    // ---- COSALActive
    Tptr Name() const override { return Tptr("CBTPhoneConnection"); }
    void DoCancel() override {}
    void RunL() override;

    // Switched on or off (the data-through-the-phone setting); aByDriver:
    // the driver switched it (the wizard may cover the screen in front).
    void Activate(int32_t aOn, int32_t aByDriver);
    int32_t IsSwitchedOn() const { return iActive; }
    // The set-up restart: in set-up, the current phone's settings are read
    // again; with valid ones the link is inactive (and dials at once when a
    // user holds it).
    void RestartSetup();
    // One step of the state machine (the active object runs it every 100 ms).
    void Step();

    // The phone's lines on the dial-up channel and its events (a command
    // that timed out: code 20).
    void OnDialUpLine(const char* aLine);
    void OnDialUpEvent(int32_t aCode);

    // What the phone object asks of its data connection.
    // The data hardware is attached: a data call is up.
    int32_t IsAttached() const { return iAttached; }
    void Detach();
    // The phone's link came up: a link waiting in set-up starts over.
    void OnPhoneLinkUp() { RestartSetup(); }
    // The phone is free again: a link that is wanted but not open dials.
    void ResumeDataLink();
    void StartRetryTimer();
    void ClearRetryTimer() { iRetryAt = 0; }
    // The driver needs the phone: a link in set-up waits (inactive).
    void YieldToPhone();

    int32_t Users() const { return iUsers; }
    // The phone's last answer on the dial-up channel, and the last failure.
    const char* LastLine() const { return iLastLine; }
    const char* LastFailure() const { return iFailure; }
    // 1 when the text may go into a command to the phone: no double quote,
    // no control character; a dial string (not empty) holds only digits,
    // *, # and +.
    static int32_t IsSafeName(const char* aText);
    static int32_t IsSafeDialString(const char* aText);
    // The context command: empty, or AT+CGDCONT (or ATZ+CGDCONT) naming one
    // context with a plain access point name and nothing after it.
    static int32_t IsSafeContextCommand(const char* aText);

private:
    enum class EStep { KNone, KOpenChannel, KWaitChannel, KDial, KWaitCall, KEscape, KWaitEscape, KWaitHangUp };

    void SetState(int32_t aState);
    void Note(const char* aFormat, ...) __attribute__((format(printf, 2, 3)));
    void StartOpening();
    void StartClosing();
    void Failed(const char* aDetail);
    void Ended(int32_t aState);
    bool WizardIfNeeded();
    void Schedule();

    MBTPhoneLinkHost& iHost;
    int32_t iState = ELinkUnconnected;
    int32_t iActive = 0;
    int32_t iUsers = 0;
    int32_t iAttached = 0;
    int32_t iChannelOpen = 0;
    EStep iStep = EStep::KNone;
    int64_t iStepStamp = 0;
    int64_t iRetryAt = 0;       // a failed link dials again from then on
    int64_t iRetryTimer = 0;    // the phone's retry timer (0 disarmed)
    int32_t iStartMode = 0;
    int32_t iWizardWanted = 0;  // 1 asked by a use, 2 by the driver
    int32_t iWizardOpened = 0;  // in this set-up
    int32_t iLinesSeen = 0;
    char iLastLine[64] = {};
    char iFailure[160] = {};
};
