/*
 * Runs the link to a paired headset and carries volume, rings and button presses between it and
 * the navigator. StartComms creates the poller and hands it the manager as its callback, and
 * InitHandlers, that callback, registers the gateway and asks for audio. Outgoing gains and rings
 * pass from the manager through CHSGWHandler::SendLine. Incoming lines are parsed in
 * HandleUnsolicited, which calls the delegate and then replies. The audio request, reconnect and
 * message flags are shared state that OnActivityChanged and OnPollPass settle after other methods
 * have set them. Stop takes everything down, the gateway before the poller.
 */
#include "phone/at/HeadSetHandler.h"

#include <cstdio>
#include <cstring>

#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "phone/bluetooth/DeviceInfo.h"

namespace bluetooth_interface {

namespace {

// The two sets differ only in bit 8, which 30 has and 22 lacks. Bit 1 is clear in both, so
// SetAudioLink(1) turns them into 23 and 31.
constexpr int32_t KFlagsGainsLeftAlone = 22;
constexpr int32_t KFlagsFull = 30;
constexpr int32_t KDrivingViewButton = 35;
constexpr int32_t KFlashButtonMs = 1500;

// A gain command's value: one or two digits and nothing after them; -1
// for anything else.
int32_t GainValue(const char* aText) {
    // The second character is read only after the first proved to be a digit, so an empty value is
    // never read past its end. "7" gives 7 and "15" gives 15, while "155" gives -1 because a
    // character is left over.
    if (!(aText[0] >= '0' && aText[0] <= '9')) return -1;
    int32_t value = aText[0] - '0';
    int32_t i = 1;
    if (aText[1] >= '0' && aText[1] <= '9') value = value * 10 + (aText[i++] - '0');
    return aText[i] == 0 ? value : -1;
}

bool IsHeadsetModel(int32_t aModel) { return aModel == 9 || aModel == 20; }

} // namespace

// ---- the gateway set

void CHSGWHandler::OnTimeout() {
    if (iDelegate) iDelegate->OnCommandResult(CHSDelegate::KTimedOut);
}

void CHSGWHandler::SetCapabilityAndTell(uint32_t aMask, int32_t aOn) {
    SetCapability(aMask, aOn);
    if (iDelegate) iDelegate->StoreProfileFlags(aMask, aOn);
}

int32_t CHSGWHandler::HandleUnsolicited(const char* aLine) {
    // Every line is the headset's: a command that gets OK or ERROR at once.
    bool ok = false;
    if (StartsWith(aLine, "AT+VGS=", 7) || StartsWith(aLine, "AT+VGM=", 7)) {
        const int32_t gain = GainValue(aLine + 7);
        if (gain >= 0 && gain <= 15) {
            ok = true;
            if (iDelegate) {
                if (aLine[5] == 'S' || aLine[5] == 's') iDelegate->OnSpeakerGain(gain);
                else iDelegate->OnMicrophoneGain(gain);
            }
        }
    } else if (StartsWith(aLine, "AT+CKPD", 7)) {
        if (std::strcmp(aLine + 7, "=200") == 0) {
            ok = true;
            if (iDelegate) iDelegate->OnButtonPressed();
        }
    }
    // The delegate has already run when the reply is queued, so this reply cannot count as pending
    // in the IsBusy test of OnSpeakerGain. A gain the delegate chooses to ignore is still answered
    // with OK; one above 15 gets ERROR.
    SendLine(KIdReply, ok ? "OK" : "ERROR");
    return 1;
}

// ---- the gateway delegate

void CHeadSetGatewayDelegate::Init(CHeadSetHandler* aOwner, int32_t aProfileIndex, int32_t aKey) {
    iOwner = aOwner;
    iProfileIndex = aProfileIndex;
    iKey = aKey;
}

void CHeadSetGatewayDelegate::OnCommandResult(int32_t aCode) {
    // Only a timeout matters here; it sets the flag that IsGainNoted reports until the next gain,
    // ConnectAudio or a reset clears it.
    if (aCode == CHSDelegate::KTimedOut && iOwner) iOwner->NoteGainTimeout();
}

int32_t CHeadSetGatewayDelegate::VolumeOfGain(int32_t aGain, int32_t aCurrent) {
    int32_t volume = 100;
    if (aGain != 15) {
        // Turns a gain back into a volume in steps of 5. Gain 7 gives 53, rounded down to 50; but
        // SetSpeakerVolume sends 7 for 55 as well, so a current volume of 55 is kept and an echoed
        // gain does not pull it down.
        volume = (aGain * 7 + 4) / 5 * 5;
        // These gains stand for two volumes: the one 5 above stays.
        if ((aGain == 2 || aGain == 5 || aGain == 7 || aGain == 10) && aCurrent == volume + 5) volume = aCurrent;
    }
    // Gain 0 works out as volume 0 and is raised to 10, so the headset cannot silence the
    // navigator completely.
    if (volume < 10) volume = 10;
    if (volume > 100) volume = 100;
    return volume;
}

void CHeadSetGatewayDelegate::OnSpeakerGain(int32_t aGain) {
    if (!iOwner || !iHost) return;
    // A gain is dropped while the gateway still has commands queued, and for two seconds after the
    // navigator sent its own, since it may only echo that one. A clock reading earlier than the
    // stored time also drops it.
    if (iOwner->IsBusy(1)) return;
    const int64_t now = TickCountMs();
    const int64_t own = iOwner->LastSpeakerGainTime();
    if (now < own || now - own < CHeadSetHandler::KOwnGainQuietMs) return;
    iLastGain = aGain;
    const int32_t old = iHost->Volume();
    const int32_t volume = VolumeOfGain(aGain, old);
    iHost->SetVolume(volume);
    if (iHost->CallCount() > 0) iHost->SetInCallVolume(volume);
    // Recorded as if the navigator had sent it, so that a later SetSpeakerVolume that arrives at
    // the same gain sends nothing back. For example, gain 7 sets volume 50, and 50 / 7 is 7 again.
    iOwner->SetLastSpeakerGain(aGain);
    iHost->ApplyVolume(volume);
    const int32_t screen = iHost->CurrentScreen();
    if (screen == MHeadSetHost::KScreenHeadsetTest || screen == MHeadSetHost::KScreenVolume)
        iHost->ShowVolume(volume, old);
}

void CHeadSetGatewayDelegate::OnButtonPressed() {
    if (!iHost) return;
    const int32_t screen = iHost->CurrentScreen();
    // During a call the button only answers or, on the two headset models, hangs up. The return
    // keeps a press in a call from reaching the screen actions below, even when it did nothing.
    if (iHost->AudioStateSet() && iHost->CallCount() > 0) {
        if (screen == MHeadSetHost::KScreenIncomingCall) iHost->AnswerCall();
        else if (IsHeadsetModel(iHost->DeviceModel())) iHost->HangUpCall();
        return;
    }
    // Reached with a call count of zero: the incoming-call screen alone is enough to answer.
    if (iHost->AudioStateSet() && screen == MHeadSetHost::KScreenIncomingCall) {
        iHost->AnswerCall();
    } else if (screen == MHeadSetHost::KScreenHeadsetTest || screen == MHeadSetHost::KScreenVolume) {
        iHost->FlashAndClose("StrHeadsetButton1Pressed", KFlashButtonMs);
    } else if (screen == MHeadSetHost::KScreenDrivingView) {
        iHost->DrivingViewCommand(KDrivingViewButton);
    }
}

void CHeadSetGatewayDelegate::StoreProfileFlags(uint32_t aMask, int32_t aOn) {
    // Flags are written only in setup mode. They land in the paired headset's profile, where the
    // next StartGateway reads them as the gateway's capabilities. The index is checked again
    // because the record is fetched afresh on each call.
    if (!iOwner || !iHost || !iOwner->IsSetupMode()) return;
    CDeviceInfo* headset = iHost->PairedHeadset();
    if (!headset || iProfileIndex < 0 || iProfileIndex >= headset->ProfileCount()) return;
    TPhoneProfileInfo& profile = headset->Profile(iProfileIndex);
    if (aOn) profile.iExtraValue = int32_t(uint32_t(profile.iExtraValue) | aMask);
    else profile.iExtraValue = int32_t(uint32_t(profile.iExtraValue) & ~aMask);
}

int32_t CHeadSetGatewayDelegate::CheckAudio() {
    iAudioState = iOwner && iOwner->IsLinkActive() ? 1 : -1;
    return iAudioState;
}

// ---- the poller's activity

void CHeadSetCommunicatorDelegate::OnPollPass(int32_t aCommandInFlight) { iOwner.OnPollPass(aCommandInFlight); }

void CHeadSetCommunicatorDelegate::OnActivityChanged(int32_t aActive, int32_t aIdle) {
    iOwner.OnActivityChanged(aActive, aIdle);
}

// ---- the manager

CHeadSetHandler::~CHeadSetHandler() { Stop(); }

bool CHeadSetHandler::Guards() { return iHost && iHost->IsRunning() && iHost->PairedHeadset(); }

int32_t CHeadSetHandler::LinkFlags() const {
    return iHost && iHost->GainsLeftAlone() ? KFlagsGainsLeftAlone : KFlagsFull;
}

void CHeadSetHandler::RequestAudioIfIdle() {
    // A request already pending keeps its start time, so repeated gains or rings do not prolong
    // the wait that OnPollPass measures.
    if (!IsLinkActive() && !iAudioRequested) {
        iAudioRequested = 1;
        iAudioRequestTime = TickCountMs();
    }
}

int32_t CHeadSetHandler::StartComms() {
    if (!iHost || !iHost->PairedHeadset()) return KErrBadInput;
    if (iPoller) Stop();
    CDeviceInfo* headset = iHost->PairedHeadset();
    iPoller = new CBTPhoneComms(iHost, this);
    if (!iPoller) return KErrNoMemory;
    if (iPoller->Start(headset->Alias()) != KErrNone) {
        delete iPoller;
        iPoller = nullptr;
        return KErrBadInput;
    }
    iCommunicator = new CHeadSetCommunicatorDelegate(*this);
    if (!iCommunicator) {
        delete iPoller;
        iPoller = nullptr;
        return KErrGeneral;
    }
    iPoller->SetActivityObserver(iCommunicator);
    // Without a scheduler iScheduled stays 0, and Stop then skips Cancel and Remove.
    if (COSALActiveScheduler* scheduler = iHost->Scheduler()) iScheduled = scheduler->Add(iPoller);
    return KErrNone;
}

void CHeadSetHandler::Stop() {
    // The order matters: StopGateway needs the poller to remove its handler, the poller must leave
    // the scheduler before it is deleted, and the communicator goes last because the poller holds
    // it as observer. Each pointer is nulled, so a second call does nothing harmful.
    iReconnectRequested = 0;
    ResetAudio();
    StopGateway();
    if (iPoller) {
        if (iScheduled && iPoller->iScheduler) {
            iPoller->Cancel();
            iPoller->iScheduler->Remove(iPoller);
        }
        iScheduled = 0;
        delete iPoller;
        iPoller = nullptr;
    }
    delete iCommunicator;
    iCommunicator = nullptr;
}

int32_t CHeadSetHandler::Restart(int32_t) {
    // The link is stopped even when the conditions for a new start fail and KErrNotFound is
    // returned.
    Stop();
    if (iHost && iHost->PairedHeadset() && iHost->IsRunning() && iHost->HeadsetFeatureOn()) return StartComms();
    return KErrNotFound;
}

int32_t CHeadSetHandler::HeadsetProfile() {
    CDeviceInfo* headset = iHost ? iHost->PairedHeadset() : nullptr;
    return headset ? headset->FindProfile(KServiceHeadset, -1) : -1;
}

int32_t CHeadSetHandler::StartGateway(int32_t aWithAudio) {
    StopGateway();
    CDeviceInfo* headset = iHost ? iHost->PairedHeadset() : nullptr;
    if (!headset || !iPoller) return KErrGeneral;
    const int32_t index = HeadsetProfile();
    // KErrNone therefore does not promise a gateway; callers must test iGateway, as ConnectAudio
    // does.
    if (index < 0) return KErrNone;  // no headset profile: the headset is not used
    const TPhoneProfileInfo& profile = headset->Profile(index);
    iGateway = new CHSGWHandler();
    iGatewayDelegate = new CHeadSetGatewayDelegate();
    int32_t flags = LinkFlags();
    if (!aWithAudio) flags &= ~1;
    const int32_t key = iGateway && iGatewayDelegate
                            ? iPoller->AddHandler(iGateway, headset->DiscoveryRecord().iAddress, profile.iChannel,
                                                  KServiceHeadset, flags, 1, headset->Pin())
                            : -1;
    if (key < 0) {
        delete iGateway;
        delete iGatewayDelegate;
        iGateway = nullptr;
        iGatewayDelegate = nullptr;
        return KErrGeneral;
    }
    iGateway->AttachLink(iPoller, key);
    // A negative stored value counts as no capabilities. With none, IsBusy reports 0 and
    // IsAudioRequested looks only at the manager's own flag.
    iGateway->SetCapabilities(uint32_t(profile.iExtraValue < 0 ? 0 : profile.iExtraValue));
    iGatewayDelegate->SetEnvironment(iHost);
    iGatewayDelegate->Init(this, index, key);
    iGateway->SetDelegate(iGatewayDelegate);
    return KErrNone;
}

void CHeadSetHandler::StopGateway() {
    // The poller must let go of the handler before it is deleted.
    if (iGateway && iPoller) iPoller->RemoveHandler(iGateway->Channel(), iGateway);
    delete iGateway;
    iGateway = nullptr;
    delete iGatewayDelegate;
    iGatewayDelegate = nullptr;
}

int32_t CHeadSetHandler::ConnectAudio() {
    if (!iGateway) return 0;
    // Set directly, because the gain methods return early when a gain is unchanged or gains are
    // left alone, and would then request nothing. The speaker goes first: SetSpeakerVolume calls
    // Clear on the gateway, which must not follow the microphone command.
    iAudioRequested = 1;
    iAudioRequestTime = TickCountMs();
    iGainNoted = 0;
    SetSpeakerVolume(iHost ? iHost->Volume() : 50);
    SetMicrophoneGain(KMicrophoneGain);
    return 1;
}

int32_t CHeadSetHandler::ConnectAudioIfPossible() {
    return iHost && iHost->PairedHeadset() ? ConnectAudio() : 0;
}

int32_t CHeadSetHandler::Connect() {
    if (!iHost || !iHost->HeadsetFeatureOn() || !iHost->PairedHeadset()) return 0;
    if (const int32_t active = IsLinkActive()) return active;
    if (const int32_t requested = IsAudioRequested()) return requested;
    return ConnectAudioIfPossible();
}

int32_t CHeadSetHandler::Activate(int32_t aVolume) {
    if (!iHost || !iHost->HeadsetFeatureOn()) return 0;
    if (iSetupMode) return iSetupMode;
    if (!iHost->PairedHeadset()) return 0;
    // aVolume is used only on this path. When a new connection is needed, ConnectAudio takes the
    // host's volume instead.
    if (IsLinkActive() || iAudioRequested) {
        SetSpeakerVolume(aVolume);
        return 1;
    }
    return ConnectAudioIfPossible();
}

void CHeadSetHandler::SetSpeakerVolume(int32_t aPercent) {
    if (!Guards() || !iGateway || iHost->GainsLeftAlone()) return;
    // The volume is rounded down to a step of 5, then divided by 7: 53 becomes 50 and gain 7, and
    // 99 becomes 95 and gain 13. Only 100 gives 15, and 14 is never sent.
    int32_t percent = aPercent / 5 * 5;
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    const int32_t gain = percent == 100 ? 15 : percent / 7;
    if (gain == iLastSpeakerGain) return;
    iLastSpeakerGain = gain;
    iLastSpeakerGainTime = TickCountMs();
    RequestAudioIfIdle();
    iGainNoted = 0;
    iGateway->Clear();
    char text[16];
    std::snprintf(text, sizeof(text), "+VGS=%d", gain);
    iGateway->SendLine(CHSGWHandler::KIdSpeakerGain, text);
}

void CHeadSetHandler::SetMicrophoneGain(int32_t aGain) {
    if (!Guards() || !iGateway || iHost->GainsLeftAlone()) return;
    if (aGain == iLastMicrophoneGain) return;
    iLastMicrophoneGain = aGain;
    RequestAudioIfIdle();
    iGainNoted = 0;
    char text[16];
    std::snprintf(text, sizeof(text), "+VGM=%d", aGain);
    iGateway->SendLine(CHSGWHandler::KIdMicrophoneGain, text);
}

void CHeadSetHandler::SendRing() {
    if (!Guards() || !iGateway) return;
    RequestAudioIfIdle();
    iGateway->SendLine(CHSGWHandler::KIdRing, "RING");
}

int32_t CHeadSetHandler::IsLinkActive() {
    return iPoller && iHost && iHost->IsRunning() ? iPoller->IsPolling() : 0;
}

int32_t CHeadSetHandler::IsAudioRequested() {
    if (iAudioRequested) return 1;
    return iGateway && iGatewayDelegate && iGateway->Capabilities() ? iGateway->IsSettingUp() : 0;
}

int32_t CHeadSetHandler::IsBusy(int32_t aKind) {
    return aKind == 1 && iGateway && iGatewayDelegate && iGateway->Capabilities() && iGateway->HasQueuedCommands()
               ? 1
               : 0;
}

// The last gains are kept here, so the same gain is not sent again until ResetAudio forgets them.
void CHeadSetHandler::OnAudioClosed() {
    if (iGateway && iGatewayDelegate && iGateway->Capabilities()) iGateway->SetSettingUp(0);
    iGainNoted = 0;
    iAudioRequested = 0;
    iAudioRequestTime = TickCountMs();
    iIdle = 0;
}

void CHeadSetHandler::OnCallAudio(int32_t aShowMessages, int32_t aReconnect) {
    if (!Guards()) return;
    if (IsLinkActive()) {
        // With the link up, the caller decides whether the coming disconnect is announced and
        // whether OnPollPass reconnects after 250 ms. With it down, there is nothing to reconnect
        // and messages are turned on again.
        iShowMessages = aShowMessages;
        iReconnectRequested = aReconnect;
        iReconnectTime = TickCountMs();
    } else {
        iReconnectRequested = 0;
        iShowMessages = 1;
    }
    SetLinkBit1(1);
}

void CHeadSetHandler::SetAudioLink(int32_t aOn) {
    if (iPoller) iPoller->SetLinkFlags(aOn ? (LinkFlags() | 1) : (LinkFlags() & ~1));
}

void CHeadSetHandler::SetLinkBit1(int32_t aOn) {
    // The flags are worked out afresh from LinkFlags, so bit 1 from an earlier SetAudioLink is not
    // carried over: 31 is followed by 30 here.
    if (iPoller) iPoller->SetLinkFlags(aOn ? (LinkFlags() | 2) : (LinkFlags() & ~2));
}

void CHeadSetHandler::ResetAudio() {
    iLastSpeakerGainTime = 0;
    iAudioRequested = 0;
    iLastSpeakerGain = -1;
    iLastMicrophoneGain = -1;
    iShowMessages = 1;
    iGainNoted = 0;
}

void CHeadSetHandler::Forget() {
    Stop();
    if (iHost) {
        if (CDeviceInfo* headset = iHost->PairedHeadset()) headset->Clear();
        iHost->ScheduleSave(0);
    }
}

int32_t CHeadSetHandler::InitHandlers() {
    (void)StartGateway(1);
    (void)ConnectAudioIfPossible();
    // Failures are not passed on; without a gateway the connection attempt simply returns 0.
    return 0;
}

void CHeadSetHandler::OnActivityChanged(int32_t aActive, int32_t aIdle) {
    // Any change of activity, up or down, ends the wait for audio.
    iAudioRequested = 0;
    if (!iHost) return;
    const int32_t screen = iHost->CurrentScreen();
    if (screen >= 0 && screen <= 2) iHost->LayOutCurrentScreen();
    if (aActive) {
        iIdle = aIdle;
        iReconnectRequested = 0;
        if (!iSetupMode && iShowMessages) {
            iHost->MessageText("StrHeadsetMsgConnected", iMessage);
            CDeviceInfo* headset = iHost->PairedHeadset();
            if (IsHeadsetModel(iHost->DeviceModel()) && headset) {
                iMessage.Append(Tptr(": "));
                iMessage.Append(Tptr(headset->Name()));
            }
            iHost->ShowFlashMessage(iMessage, 1502, 496, 25);
        }
        // Silence lasts for one round: after OnCallAudio(0, 1) neither the disconnect nor the
        // following connect is announced, and then messages are back on.
        iShowMessages = 1;
    } else {
        iIdle = 0;
        if (!iSetupMode && iShowMessages) {
            iHost->MessageText("StrHeadsetMsgDisconnected", iMessage);
            iHost->ShowFlashMessage(iMessage, 1500, 496, 25);
        }
        // ResetAudio would turn messages on, so the flag is saved around it to keep the next
        // connect silent too.
        const int32_t show = iShowMessages;
        ResetAudio();
        iShowMessages = show;
    }
}

void CHeadSetHandler::OnPollPass(int32_t aCommandInFlight) {
    if (aCommandInFlight) return;
    const int64_t now = TickCountMs();
    if (iAudioRequested) {
        // After 25 seconds without a change of activity the request is given up. A clock that went
        // backwards counts as expired, so the wait cannot hang.
        if (now < iAudioRequestTime || now - iAudioRequestTime >= KAudioWaitMs) {
            ResetAudio();
            // ResetAudio leaves this flag alone; without the line a reconnect could start right
            // after the failed attempt.
            iReconnectRequested = 0;
            if (!IsLinkActive() && iHost) {
                iHost->MessageText("StrHeadsetMsgDisconnected2", iMessage);
                iHost->ShowFlashMessage(iMessage, 1500, 496, 25);
            }
        }
    } else if (iReconnectRequested && now - iReconnectTime >= KReconnectMs) {
        // The request is used up even if the link is still active at this point, in which case no
        // reconnect follows.
        iReconnectRequested = 0;
        if (!IsLinkActive()) (void)ConnectAudioIfPossible();
    }
}

} // namespace bluetooth_interface
