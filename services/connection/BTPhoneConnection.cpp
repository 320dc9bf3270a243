/*
 * Dials a data call over a phone's dial-up channel while somebody uses it, and hangs up when the
 * last user lets go. The outward state (iState) goes to the host; the inner step (iStep) says what
 * the running open or close waits for. Step advances that machine, called directly when an open or
 * close starts and then by RunL on a timer. Opening goes from channel to dial to call, closing
 * from escape to hang-up to Ended, and a breakdown on the way ends in Failed. Phone lines are just
 * stored on arrival and judged by the next Step.
 */
#include "services/connection/BTPhoneConnection.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The state's number is the index, so the names must stay in the order of the state values; a
// number outside 0 to 8 gives "?".
const char* StateName(int32_t aState) {
    static const char* const KNames[] = {"unconnected", "set-up", "inactive", "opening", "opened",
                                         "closing",     "closed", "failed",   "invalid"};
    return aState >= 0 && aState <= 8 ? KNames[aState] : "?";
}

bool StartsWith(const char* aText, const char* aPrefix) { return std::strncmp(aText, aPrefix, std::strlen(aPrefix)) == 0; }

// A result line that ends a command: the phone's answer to the escape or
// the hang-up.
bool IsFinalLine(const char* aLine) {
    // Only the beginning is compared, so an error line with a code behind it counts as well, while
    // a line such as "CONNECT" does not.
    return StartsWith(aLine, "OK") || StartsWith(aLine, "ERROR") || StartsWith(aLine, "NO CARRIER") ||
           StartsWith(aLine, "+CME ERROR");
}

} // namespace

CBTPhoneConnection::~CBTPhoneConnection() = default;

// An empty name passes, and the dial step then sends no context command made from it. Bytes are
// read unsigned so that those from 0x80 up are not taken for control characters.
int32_t CBTPhoneConnection::IsSafeName(const char* aText) {
    if (!aText) return 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(aText); *p; ++p) {
        if (*p == '"' || *p < 0x20 || *p == 0x7f) return 0;
    }
    return 1;
}

// An empty text passes because the dial step then falls back on the access point name.
int32_t CBTPhoneConnection::IsSafeContextCommand(const char* aText) {
    if (!aText) return 0;
    if (!aText[0]) return 1;
    // AT+CGDCONT=<context>,"IP","<access point>" (ATZ+ with a reset first),
    // the access point a plain name: one command, nothing after it.
    const char* p = aText;
    // Matches without regard to case and moves p past what matched, even when the match fails
    // halfway. The end of the text differs from any expected character, so it never reads beyond
    // it.
    auto word = [&](const char* aWord) {
        for (; *aWord; ++aWord, ++p) {
            char c = *p;
            if (c >= 'A' && c <= 'Z') c = char(c + 32);
            if (c != *aWord) return false;
        }
        return true;
    };
    // The first attempt may have moved p, for instance past "at", so p goes back to the start
    // before the second form is tried.
    if (!word("at+cgdcont=") && !(p = aText, word("atz+cgdcont="))) return 0;
    if (*p < '0' || *p > '9') return 0;
    ++p;
    if (!word(",\"ip\",\"")) return 0;
    // The first quote after the name must also be the last character: AT+CGDCONT=1,"IP","internet"
    // passes, the same text with ;+X behind it does not.
    const char* end = std::strchr(p, '"');
    if (!end || end[1] != 0) return 0;
    for (const char* q = p; q < end; ++q) {
        if (static_cast<unsigned char>(*q) < 0x20 || *q == 0x7f) return 0;
    }
    return 1;
}

// Unlike the name, a dial string must not be empty. "*99***1#" passes; a space, comma or semicolon
// is refused.
int32_t CBTPhoneConnection::IsSafeDialString(const char* aText) {
    if (!aText || !aText[0]) return 0;
    for (const char* p = aText; *p; ++p) {
        if (!((*p >= '0' && *p <= '9') || *p == '*' || *p == '#' || *p == '+')) return 0;
    }
    return 1;
}

void CBTPhoneConnection::Note(const char* aFormat, ...) {
    char line[256];
    va_list arguments;
    va_start(arguments, aFormat);
    std::vsnprintf(line, sizeof(line), aFormat, arguments);
    va_end(arguments);
    iHost.LinkDiagnostic(line);
}

// Joins the scheduler on first use and arms the step timer unless it is already pending, so
// repeated calls do not push the next step back.
void CBTPhoneConnection::Schedule() {
    if (!iScheduler) {
        COSALActiveScheduler* scheduler = ActiveScheduler();
        if (!scheduler || !scheduler->Add(this)) return;
    }
    if (!COSALActive::IsActive()) After(KStepMs);
}

void CBTPhoneConnection::SetState(int32_t aState) {
    if (aState == iState) return;
    Note("state %s -> %s", StateName(iState), StateName(aState));
    // Stored before the host is told, so a host that calls back from the notification meets the
    // new state. Code after a SetState must allow for what such a call changed.
    iState = aState;
    iHost.OnLinkStateChanged(aState);
}

// Any non-zero aOn counts as 1. Switching off during a call only starts the hang-up; Ended later
// finds iActive at 0 and moves on to unconnected. A closing already under way is left to finish
// the same way.
void CBTPhoneConnection::Activate(int32_t aOn, int32_t aByDriver) {
    if ((aOn ? 1 : 0) == iActive) return;
    iActive = aOn ? 1 : 0;
    Note("switched %s", iActive ? "on" : "off");
    if (!iActive) {
        iWizardWanted = 0;
        if (iState == ELinkOpening || iState == ELinkOpened) {
            StartClosing();
        } else if (iState != ELinkClosing) {
            iStep = EStep::KNone;
            SetState(ELinkUnconnected);
        }
        return;
    }
    iWizardOpened = 0;
    // Switching off and on again drops the wait after a failure, so the next opening may dial at
    // once.
    iRetryAt = 0;
    if (!iHost.HasDialUpPhone()) {
        Note("no phone with a dial-up service: the link waits");
        SetState(ELinkUnconnected);
        return;
    }
    MBTPhoneLinkHost::TDialSettings settings;
    if (iHost.DialSettings(settings)) {
        SetState(ELinkInactive);
        if (iUsers > 0) StartOpening();
        return;
    }
    SetState(ELinkSetup);
    // 2 stands for the driver, 1 for a use of the link. If the host cannot open the wizard now,
    // the wish stays set and Step tries again on each timer run.
    iWizardWanted = aByDriver ? 2 : 1;
    (void)WizardIfNeeded();
    Schedule();
}

bool CBTPhoneConnection::WizardIfNeeded() {
    if (!iWizardWanted || iState != ELinkSetup) return false;
    iStartMode = iWizardWanted == 2 ? KWizardForDriver : KWizardForUse;
    if (!iHost.OpenSetupWizard(&iStartMode, iWizardWanted == 2)) return false;
    Note("no dial-up settings: the set-up wizard opened in start mode %d", int(iStartMode));
    iWizardWanted = 0;
    iWizardOpened = 1;
    return true;
}

// Takes up dial-up settings that appeared since set-up began; users who held the link meanwhile
// are served at once. Without settings, clearing iWizardOpened lets the next Hold ask for the
// wizard again.
void CBTPhoneConnection::RestartSetup() {
    if (!iActive) return;
    if (iState != ELinkSetup && iState != ELinkUnconnected) return;
    if (!iHost.HasDialUpPhone()) return;
    MBTPhoneLinkHost::TDialSettings settings;
    if (!iHost.DialSettings(settings)) {
        Note("set-up restart: the phone has no dial-up settings yet");
        SetState(ELinkSetup);
        iWizardOpened = 0;
        return;
    }
    Note("set-up restart: access point \"%s\", dial %s", settings.iApn, settings.iDialString);
    SetState(ELinkInactive);
    if (iUsers > 0) StartOpening();
}

// 0 means the user was not counted and must not call LetGo; 1 means counted, not connected, since
// the opening may still fail. While closing, the user is only counted and Ended dials again. While
// unconnected, the count waits for Activate or RestartSetup.
int32_t CBTPhoneConnection::Hold() {
    if (iState == ELinkFailed && iRetryAt && TickCountMs() < iRetryAt) return 0;
    ++iUsers;
    Note("user %d holds the link", int(iUsers));
    switch (iState) {
        case ELinkSetup:
            // A use that finds no settings: the wizard once more, unless it
            // was opened in this set-up already.
            if (!iWizardOpened && !iWizardWanted) iWizardWanted = 1;
            (void)WizardIfNeeded();
            Schedule();
            break;
        case ELinkInactive:
        case ELinkClosed:
        case ELinkFailed:
            StartOpening();
            break;
        default: break;
    }
    return 1;
}

void CBTPhoneConnection::LetGo() {
    if (iUsers <= 0) return;
    --iUsers;
    Note("a user lets go: %d left", int(iUsers));
    if (iUsers > 0) return;
    if (iState == ELinkOpening || iState == ELinkOpened) {
        Note("the last user let go: hanging up");
        StartClosing();
    }
}

void CBTPhoneConnection::Fail() {
    if (iState == ELinkOpened || iState == ELinkOpening) {
        // A link in use needs its channel closed and the retry wait set, which Failed does; in
        // other states only the state changes.
        Failed("the online layer gave the link up");
        return;
    }
    SetState(ELinkFailed);
}

void CBTPhoneConnection::StartOpening() {
    if (!iActive || iState == ELinkOpening || iState == ELinkOpened) return;
    if (iState == ELinkFailed && iRetryAt && TickCountMs() < iRetryAt) return;
    MBTPhoneLinkHost::TDialSettings settings;
    if (!iHost.HasDialUpPhone() || !iHost.DialSettings(settings)) {
        SetState(ELinkSetup);
        return;
    }
    // Nothing stored reaches the phone unless it is a plain name and a
    // plain dial string: a quote or a line end would end the command and
    // start another.
    if (!IsSafeName(settings.iApn) || !IsSafeContextCommand(settings.iContextCommand) ||
        !IsSafeDialString(settings.iDialString)) {
        Failed("the stored access point or dial string holds a double quote, a control character or a character "
               "no dial string has: nothing dialled");
        return;
    }
    // Old texts are cleared so that a failure of this attempt cannot quote a line from an earlier
    // call.
    iFailure[0] = 0;
    iLastLine[0] = 0;
    iStep = EStep::KOpenChannel;
    iStepStamp = TickCountMs();
    SetState(ELinkOpening);
    Step();
    Schedule();
}

void CBTPhoneConnection::StartClosing() {
    const int32_t wasState = iState;
    SetState(ELinkClosing);
    // From KWaitCall on the dial has been sent, so the phone must be told to hang up even though
    // the state was still opening.
    if (wasState == ELinkOpened || iStep == EStep::KWaitCall) {
        iStep = EStep::KEscape;
    } else {
        // No call yet: the channel goes back as it is.
        if (iChannelOpen) iHost.CloseDialUpChannel();
        iChannelOpen = 0;
        iStep = EStep::KNone;
        Ended(ELinkClosed);
        return;
    }
    iStepStamp = TickCountMs();
    Step();
    Schedule();
}

void CBTPhoneConnection::Failed(const char* aDetail) {
    std::snprintf(iFailure, sizeof(iFailure), "%s", aDetail);
    Note("failed: %s", aDetail);
    if (iChannelOpen) {
        (void)iHost.StopDataCall();
        iHost.CloseDialUpChannel();
    }
    iChannelOpen = 0;
    iAttached = 0;
    iStep = EStep::KNone;
    // Set before the state changes, so a Hold made from the host's notification is already turned
    // away. iUsers stays as it is: a failure releases nobody.
    iRetryAt = TickCountMs() + KRetryMs;
    SetState(ELinkFailed);
    iHost.ShowLinkFailure(aDetail);
}

void CBTPhoneConnection::Ended(int32_t aState) {
    iAttached = 0;
    iStep = EStep::KNone;
    if (!iActive) {
        SetState(aState);
        SetState(ELinkUnconnected);
        return;
    }
    SetState(aState);
    // A user came while the call ended: it is dialled again.
    if (iUsers > 0 && aState == ELinkClosed) StartOpening();
}

void CBTPhoneConnection::OnDialUpLine(const char* aLine) {
    if (!aLine) return;
    std::snprintf(iLastLine, sizeof(iLastLine), "%s", aLine);
    ++iLinesSeen;
}

void CBTPhoneConnection::OnDialUpEvent(int32_t aCode) {
    // This text is no final line, so a pending escape or hang-up wait still runs to its time
    // limit.
    if (aCode == 20) std::snprintf(iLastLine, sizeof(iLastLine), "%s", "(no answer)");
    ++iLinesSeen;
}

void CBTPhoneConnection::Detach() {
    if (!iAttached) return;
    iAttached = 0;
    Note("detached");
}

void CBTPhoneConnection::ResumeDataLink() {
    iRetryTimer = 0;
    if (!iActive || iUsers <= 0 || iHost.PhoneInCall()) return;
    if (iState == ELinkInactive || iState == ELinkClosed || iState == ELinkClosing) {
        // While closing nothing is started here, because Ended redials for the remaining users
        // once the channel is back.
        if (iState != ELinkClosing) StartOpening();
    }
}

void CBTPhoneConnection::StartRetryTimer() {
    if (iState == ELinkInactive) return;
    iRetryTimer = TickCountMs() + KRetryMs;
    Schedule();
}

void CBTPhoneConnection::YieldToPhone() {
    iRetryTimer = 0;
    if (iState == ELinkSetup) SetState(ELinkInactive);
}

void CBTPhoneConnection::RunL() {
    Step();
    // An opened link keeps the timer going because only polling the channel reveals that the phone
    // ended the call. With nothing pending the timer stops until Schedule is called.
    const bool busy = iStep != EStep::KNone || (iState == ELinkSetup && iWizardWanted) || iRetryTimer != 0 ||
                      iState == ELinkOpened;
    if (busy) After(KStepMs);
}

void CBTPhoneConnection::Step() {
    const int64_t now = TickCountMs();
    if (iState == ELinkSetup && iWizardWanted) (void)WizardIfNeeded();
    if (iRetryTimer && now >= iRetryTimer) {
        iRetryTimer = 0;
        // Resuming may start an opening, which runs Step inside this one; the switch below then
        // continues from the step reached there.
        ResumeDataLink();
    }
    switch (iStep) {
        case EStep::KNone:
            // An open call that the phone ended (its NO CARRIER, the link lost).
            if (iState == ELinkOpened && iHost.DialUpChannelState() != MBTPhoneLinkHost::EChannelCallUp) {
                Note("the phone ended the data call (%s)", iLastLine[0] ? iLastLine : "no line");
                SetState(ELinkClosing);
                (void)iHost.StopDataCall();
                iHost.CloseDialUpChannel();
                iChannelOpen = 0;
                Ended(ELinkClosed);
            }
            return;
        case EStep::KOpenChannel: {
            const int32_t opened = iHost.OpenDialUpChannel();
            if (opened != 0) {
                char detail[96];
                std::snprintf(detail, sizeof(detail), "the phone's dial-up channel cannot be opened (%d)", int(opened));
                Failed(detail);
                return;
            }
            // Set only after a successful open, so that Failed does not close a channel that was
            // never opened.
            iChannelOpen = 1;
            iStep = EStep::KWaitChannel;
            iStepStamp = now;
            return;
        }
        case EStep::KWaitChannel: {
            const int32_t channel = iHost.DialUpChannelState();
            if (channel == MBTPhoneLinkHost::EChannelReady || channel == MBTPhoneLinkHost::EChannelReadyForData) {
                iStep = EStep::KDial;
            } else if (channel != MBTPhoneLinkHost::EChannelNotReady || now - iStepStamp > KChannelLimitMs) {
                Failed("the phone's dial-up channel did not become ready");
                return;
            } else {
                return;
            }
            [[fallthrough]];
        }
        case EStep::KDial: {
            MBTPhoneLinkHost::TDialSettings settings;
            // Read and checked again because the settings may have changed while the channel was
            // getting ready.
            if (!iHost.DialSettings(settings) || !IsSafeName(settings.iApn) || !IsSafeContextCommand(settings.iContextCommand) ||
                !IsSafeDialString(settings.iDialString)) {
                Failed("the stored settings changed and are refused: nothing dialled");
                return;
            }
            char command[192];
            // A stored context command takes precedence over the access point name; with neither,
            // the phone keeps its own context. The command's result is ignored, so the dial
            // follows even if it was not sent.
            if (settings.iContextCommand[0]) {
                std::snprintf(command, sizeof(command), "%s", settings.iContextCommand);
            } else if (settings.iApn[0]) {
                std::snprintf(command, sizeof(command), "AT+CGDCONT=1,\"IP\",\"%s\"", settings.iApn);
            } else {
                command[0] = 0;
            }
            if (command[0]) (void)iHost.SendDialUpCommand(command);
            std::snprintf(command, sizeof(command), "ATD%s", settings.iDialString);
            Note("dialling %s (access point \"%s\")", settings.iDialString, settings.iApn);
            if (!iHost.SendDialUpCommand(command) || iHost.StartDataCall() != 1) {
                Failed("the dial could not be sent to the phone");
                return;
            }
            iStep = EStep::KWaitCall;
            iStepStamp = now;
            return;
        }
        case EStep::KWaitCall: {
            const int32_t channel = iHost.DialUpChannelState();
            if (channel == MBTPhoneLinkHost::EChannelCallUp) {
                iStep = EStep::KNone;
                iAttached = 1;
                Note("the data call is up");
                SetState(ELinkOpened);
                return;
            }
            // Set-up may last KCallLimitMs; after that, or in any other state, the call has
            // failed. The detail quotes the phone's last line, such as NO CARRIER, if there was
            // one.
            if (channel == MBTPhoneLinkHost::EChannelCallSetUp && now - iStepStamp <= KCallLimitMs) return;
            char detail[128];
            std::snprintf(detail, sizeof(detail), "the phone refused the data call (%s)",
                          iLastLine[0] ? iLastLine : (channel == MBTPhoneLinkHost::EChannelCallSetUp ? "no answer" : "no line"));
            Failed(detail);
            return;
        }
        case EStep::KEscape:
            // Cleared before the call is stopped, so that only an answer given from here on ends
            // the wait.
            iLinesSeen = 0;
            iLastLine[0] = 0;
            (void)iHost.StopDataCall();
            iStep = EStep::KWaitEscape;
            iStepStamp = now;
            return;
        case EStep::KWaitEscape:
            // Goes on at a final line or when KEscapeWaitMs is over, so a silent phone still gets
            // the hang-up command.
            if ((iLinesSeen == 0 || !IsFinalLine(iLastLine)) && now - iStepStamp < KEscapeWaitMs) return;
            iLinesSeen = 0;
            iLastLine[0] = 0;
            (void)iHost.SendDialUpCommand("ATH");
            iStep = EStep::KWaitHangUp;
            iStepStamp = now;
            return;
        case EStep::KWaitHangUp:
            if ((iLinesSeen == 0 || !IsFinalLine(iLastLine)) && now - iStepStamp < KHangUpWaitMs) return;
            Note("hung up (%s)", iLastLine[0] ? iLastLine : "no answer");
            // The channel is given back before Ended, which may start a new opening that needs to
            // open it again.
            iHost.CloseDialUpChannel();
            iChannelOpen = 0;
            Ended(ELinkClosed);
            return;
    }
}
