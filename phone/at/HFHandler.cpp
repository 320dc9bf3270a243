#include "phone/at/HFHandler.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "phone/PhoneStackHost.h"
#include "phone/at/BTPhoneComms.h"

namespace bluetooth_interface {

namespace {

constexpr uint32_t KCharsetUcs2 = 1u << 27;  // the phone book's UCS2 set
constexpr int32_t KCallListPollMs = 5000;
constexpr int32_t KStatusPollMs = 60000;
constexpr int32_t KLateCallListMs = 500;
constexpr int32_t KMaxDialled = 60;

int32_t NumberAfter(const char* aText) {
    const char* p = CATHandler::SkipBlanks(aText);
    if (*p < '0' || *p > '9') return -1;
    int32_t value = 0;
    while (*p >= '0' && *p <= '9' && value < 100000) value = value * 10 + (*p++ - '0');
    return value;
}

} // namespace

// ---- what a headset unit and a hands-free unit share

void CHSHandler::SetSpeakerGain(int32_t aGain) {
    if (aGain < 0) aGain = 0;
    if (aGain > 15) aGain = 15;
    char text[24];
    std::snprintf(text, sizeof(text), "AT+VGS=%d", aGain);
    QueueCommand(KIdSpeakerGain, text, 0, aGain, KTimeout);
}

void CHSHandler::SetMicrophoneGain(int32_t aGain) {
    if (aGain < 0) aGain = 0;
    if (aGain > 15) aGain = 15;
    char text[24];
    std::snprintf(text, sizeof(text), "AT+VGM=%d", aGain);
    QueueCommand(KIdMicrophoneGain, text, 0, aGain, KTimeout);
}

void CHSHandler::SetCapabilityAndTell(uint32_t aMask, int32_t aOn) {
    SetCapability(aMask, aOn);
    if (iDelegate) iDelegate->StoreProfileFlags(aMask, aOn);
}

void CHSHandler::OnRing(const char* aText) {
    if (!iDelegate) return;
    Tbuf<4> empty;
    int32_t type = 1;
    iDelegate->OnIncomingCall(0, 0, empty, &type, empty);
}

int32_t CHSHandler::HandleGainAnswer(const char* aLine) {
    TCommandRecord* head = Head();
    int32_t ok = 0;
    if (!head || !IsFinalResult(aLine, ok)) return 0;
    const int32_t gain = head->iValue;
    const int32_t id = head->iId;
    if (id != KIdSpeakerGain && id != KIdMicrophoneGain) return 0;
    DropHead();
    TouchActivity();
    SetCapabilityAndTell(id == KIdSpeakerGain ? KCapSpeakerGain : KCapMicrophoneGain, ok);
    if (ok && iDelegate) {
        if (id == KIdSpeakerGain) iDelegate->OnSpeakerGain(gain);
        else iDelegate->OnMicrophoneGain(gain);
    }
    return 1;
}

int32_t CHSHandler::HandleUnsolicited(const char* aLine) {
    if (StartsWith(aLine, "RING", 4)) {
        OnRing(aLine);
        return 1;
    }
    return 0;
}

int32_t CHSHandler::HandleResponse(const char* aLine) {
    TCommandRecord* head = Head();
    if (!head) return 0;
    if (head->iId == KIdSpeakerGain || head->iId == KIdMicrophoneGain) return HandleGainAnswer(aLine);
    return HandleFinalResult(aLine);
}

void CHSHandler::OnTimeout() {
    if (iDelegate) iDelegate->OnCommandResult(CHSDelegate::KTimedOut);
}

// ---- the hands-free unit

CHFHandler::CHFHandler(MPhoneStackHost* aHost) : iHost(aHost) {
    const int64_t now = TickCountMs();
    for (int64_t& t : iPollTimes) t = now;
    ResetIndicators();
}

void CHFHandler::Queue(int32_t aId, const char* aText, int32_t aCode, int32_t aValue, int32_t aTimeout) {
    QueueCommand(aId, aText, aCode, aValue, aTimeout);
}

bool CHFHandler::MayAlert() {
    return !HasCapability(KCapTrustedCallStatus) || (iHf && iHf->HasRingToneFile());
}

void CHFHandler::StartSetup() {
    iHighestHold = -1;
    iOperatorTestMode = iOperatorPending = 0;
    iCallListRequested = 0;
    iCallListDue = 0;
    const int64_t now = TickCountMs();
    for (int64_t& t : iPollTimes) t = now;
    ClearSetupProgress();
    SetSettingUp(1);
    ResetIndicators();
    char features[24];
    std::snprintf(features, sizeof(features), "AT+BRSF=%d", KUnitFeatures);
    Queue(KIdChain, features, 0);
    if (iHost && iHost->HasDeviceFeature(KFeatureLateCallList)) Queue(KIdOperatorFormat, "AT+COPS=3,0");
    Queue(KIdCallerId, "AT+CLIP=1");
    Queue(KIdEchoCancelling, "AT+NREC=0");
    SetSpeakerGain(8);
    Queue(KIdCallListTest, "AT+CLCC=?");
    Queue(KIdMaker, "AT+CGMI");
    Queue(KIdMaker, "AT+GMI");
    Queue(KIdModel, "AT+CGMM");
    Queue(KIdModel, "AT+GMM");
}

void CHFHandler::EndSetup() {
    if (!IsSettingUp()) return;
    SetSettingUp(0);
    if (iDelegate) iDelegate->OnServiceLevel(AreSetupStepsDone(KSetupSteps));
}

void CHFHandler::SetStatusPolling(int32_t aOn) {
    iStatusPolling = aOn;
    if (!aOn) return;
    if (iIndicatorFlags & 2u) Queue(KIdIndicators, "AT+CIND?");
    if (iIndicatorFlags & 1u) Queue(KIdIndicators, "AT+CIND?");
    if (iIndicatorFlags & 4u) Queue(KIdIndicators, "AT+CIND?");
    if (iIndicatorFlags & 8u) QueryOperator();
}

void CHFHandler::QueryOperator() {
    if (iOperatorTestMode) {
        if (!iOperatorPending) Queue(KIdOperators, "AT+COPS=?");
    } else {
        Queue(KIdOperator, "AT+COPS?");
    }
}

// ---- calls

char* CHFHandler::FilterDialString(char* aOut, int32_t aSize, const char* aNumber) {
    int32_t n = 0;
    for (const char* p = aNumber ? aNumber : ""; *p && n + 1 < aSize; ++p) {
        if ((*p >= '0' && *p <= '9') || *p == '#' || *p == '+') aOut[n++] = *p;
    }
    if (aSize > 0) aOut[n] = 0;
    return aOut;
}

int32_t CHFHandler::Dial(const char* aNumber) {
    if (!aNumber || std::strlen(aNumber) >= size_t(KMaxDialled)) return KErrArgument;
    char number[KMaxDialled];
    FilterDialString(number, sizeof(number), aNumber);
    if (!number[0]) return KErrArgument;
    char text[KMaxDialled + 8];
    std::snprintf(text, sizeof(text), "ATD%s;", number);
    Queue(KIdDial, text, 0, 0, KShortTimeout);
    if (iHf) iHf->OnAudioConnected();
    iRinging = 0;
    return KErrNone;
}

void CHFHandler::Answer() {
    Queue(KIdAnswer, "ATA");
    if (iHf && MayAlert()) {
        iHf->OnAlert(0, iHf->HasRingToneFile());
        iHf->OnAudioConnected();
    }
    iRinging = 0;
}

void CHFHandler::HangUp() { Queue(KIdHangUp, "AT+CHUP", 0, 0, KShortTimeout); }

int32_t CHFHandler::CallHold(int32_t aKind, int32_t aCode) {
    if (!HasCapability(KCapThreeWay) || aKind < 0 || aKind > 5) return KErrNotSupported;
    const int32_t value = (aKind == 0 || aKind == 5) ? 0 : aKind;
    if (value > iHighestHold) return KErrNotSupported;
    char text[24];
    std::snprintf(text, sizeof(text), "AT+CHLD=%d", value);
    Queue(KIdHold, text, aCode, value, KShortTimeout);
    return KErrNone;
}

int32_t CHFHandler::QueryCallList(int32_t aCode) {
    iCallCount = 0;
    iHeld = 0;
    iActiveNumber.SetLength(0);
    iHeldNumber.SetLength(0);
    if (!HasCapability(KCapThreeWay)) return KErrNotSupported;
    Queue(KIdCallList, "AT+CLCC", aCode);
    return KErrNone;
}

void CHFHandler::ApplyCallState(int32_t aCode) {
    if (!iHf) return;
    switch (aCode) {
        case 0:
            iHf->OnAudioDisconnected();
            iHf->OnCallState(CHFDelegate::KNoCall);
            iRinging = 0;
            break;
        case 1:
            CallRule(1);
            break;
        case 2:
            iHf->OnCallState(CHFDelegate::KSetUpEnded);
            if (iHost && iHost->HasDeviceFeature(KFeatureLateCallList)) iCallListDue = TickCountMs() + KLateCallListMs;
            else (void)QueryCallList(0);
            iRinging = 0;
            break;
        case 3:
            if (MayAlert()) iHf->OnAlert(1, iHf->HasRingToneFile());
            else iHf->OnAudioConnected();
            break;
        case 5:
        case 6:
        case 9:
            iHf->OnCallState(aCode);
            break;
        case 7:
            iHf->OnAudioConnected();
            iRinging = 0;
            break;
        case 8:
            if (MayAlert()) {
                iHf->OnAlert(0, iHf->HasRingToneFile());
                iHf->OnAudioConnected();
            }
            iRinging = 0;
            break;
        default:
            break;
    }
}

// ---- indicators

void CHFHandler::ResetIndicators() {
    for (int32_t& p : iPositions) p = 0;
    iRinging = 0;
    iHoldListOpen = 0;
    iLastRoaming = -1;
    SetUpRule(0);
    if (iHf) {
        iHf->OnAudioDisconnected();
        iHf->OnCallState(CHFDelegate::KNoCall);
        iRinging = 0;
    }
    iCallValue = 0;
}

void CHFHandler::CallRule(int32_t aValue) {
    const bool noSetUp = iPositions[KCallSetup] == 0;
    if (aValue == 0 && (noSetUp || iCallValue > 0)) {
        if (iHf) {
            iHf->OnAudioDisconnected();
            iHf->OnCallState(CHFDelegate::KNoCall);
        }
        iRinging = 0;
    } else if (aValue > 0 && (noSetUp || iCallValue == 0)) {
        if (iHf) {
            if (MayAlert()) {
                iHf->OnAlert(0, iHf->HasRingToneFile());
                iHf->OnAudioConnected();
            }
            iHf->OnCallState(CHFDelegate::KCallActive);
        }
        iRinging = 0;
    }
    iCallValue = aValue;
}

void CHFHandler::SetUpRule(int32_t aValue) {
    if (iCallValue == 0 && iSetupValue > 0 && aValue == 0) {
        if (iHf) {
            iHf->OnAudioDisconnected();
            iHf->OnCallState(CHFDelegate::KNoCall);
        }
        iRinging = 0;
    }
    if (iSetupValue > 0 && aValue == 0) {
        if (iHf) iHf->OnCallState(CHFDelegate::KSetUpEnded);
        if (iHost && iHost->HasDeviceFeature(KFeatureLateCallList)) iCallListDue = TickCountMs() + KLateCallListMs;
        else if (iLink) (void)QueryCallList(0);
        iRinging = 0;
    }
    iSetupValue = aValue;
}

void CHFHandler::ApplyIndicator(int32_t aPosition, int32_t aValue, bool aEvent) {
    if (aPosition <= 0) return;
    for (int32_t which = 0; which < KIndicatorCount; ++which) {
        if (iPositions[which] != aPosition) continue;
        switch (which) {
            case KService:
                if (aEvent && iHf) iHf->OnServiceIndicator(aValue == 1 ? 1 : 0);
                break;
            case KCall:
                if (aEvent || iPositions[KCallSetup]) CallRule(aValue);
                break;
            case KCallSetup:
                SetUpRule(aValue);
                break;
            case KBattery:
                if (iHf) iHf->OnBattery(aValue);
                break;
            case KSignal:
                if (iHf) iHf->OnSignal(aValue);
                break;
            case KRoaming:
                if (iHf) iHf->OnRoaming(aValue);
                if (aValue != iLastRoaming) {
                    if (!aEvent || (iIndicatorFlags & 8u)) {
                        iLastRoaming = aValue;
                        if (iIndicatorFlags & 8u) QueryOperator();
                    }
                }
                break;
            default:
                break;
        }
    }
}

void CHFHandler::ApplyIndicatorValues(const char* aText) {
    // "+CIND: 1,0,0,4": the value of the indicator at each position.
    Tbuf<16> value;
    for (int32_t position = 1; position <= 20; ++position) {
        if (ParseFields(aText, position - 1, value, 0) != KErrNone) break;
        const int32_t v = FieldNumber(value);
        if (v >= 0) ApplyIndicator(position, v, false);
    }
}

void CHFHandler::ReadPositions(const char* aText) {
    auto position = [&](const char* aName) {
        const char* at = std::strstr(aText, aName);
        if (!at) return 0;
        int32_t quotes = 0;
        for (const char* p = aText; p < at; ++p) quotes += *p == '"';
        return quotes / 2 + 1;
    };
    iPositions[KService] = position("\"service\"");
    iPositions[KCall] = position("\"call\"");
    iPositions[KCallSetup] = position("\"callsetup\"");
    if (!iPositions[KCallSetup]) iPositions[KCallSetup] = position("\"call_setup\"");
    iPositions[KBattery] = position("\"battchg\"");
    iPositions[KSignal] = position("\"signal\"");
    iPositions[KRoaming] = position("\"roam\"");
    if (!iPositions[KCallSetup]) {
        SetCapabilityAndTell(KCapThreeWay, 0);
        SetCapabilityAndTell(KCapHoldMoreThanTwo, 0);
    }
    iIndicatorFlags = (iIndicatorFlags & ~7u) | (iPositions[KBattery] ? 1u : 0u) | (iPositions[KSignal] ? 2u : 0u) |
                      (iPositions[KRoaming] ? 4u : 0u);
}

void CHFHandler::ReadHoldList(const char* aText) {
    iHighestHold = -1;
    for (int32_t v : {4, 3, 2, 1, 0}) {
        if (IsInRangeList(aText, v, 0)) {
            iHighestHold = v;
            break;
        }
    }
    SetCapabilityAndTell(KCapThreeWay, iHighestHold >= 2 ? 1 : 0);
    SetCapabilityAndTell(KCapHoldMoreThanTwo, iHighestHold > 2 ? 1 : 0);
    iHoldListOpen = 0;
}

// ---- answers

void CHFHandler::EndChain() {
    SetSetupStep(0, 0);
    DropHead();
    TouchActivity();
}

int32_t CHFHandler::HandleChain(const char* aLine, TCommandRecord& aHead) {
    int32_t ok = 0;
    const int32_t final = IsFinalResult(aLine, ok);
    const char* command = aHead.iText;
    const char* text = nullptr;
    TouchActivity();
    auto next = [&](const char* aCommand, int32_t aCode) {
        Queue(KIdChain, aCommand, aCode);
        DropHead();
    };
    if (StartsWith(command, "AT+BRSF", 7)) {
        if ((text = TextAfter(aLine, "+BRSF:")) != nullptr) {
            const int32_t n = NumberAfter(text);
            if (n >= 0) {
                SetCapabilityAndTell(KCapThreeWay, n & 1);
                SetCapabilityAndTell(KCapHoldMoreThanTwo, 0);
                SetCapabilityAndTell(KCapEchoCancelling, (n >> 1) & 1);
                SetCapabilityAndTell(KCap64, 0);
                SetCapabilityAndTell(KCapTrustedCallStatus, 0);
                SetCapabilityAndTell(KCap256, (n >> 5) & 1);
                if (iHf) iHf->OnGatewayFeatures(n);
                aHead.iCode = 1;
                return 1;
            }
        }
        if (!final) {
            SetCapabilityAndTell(KCapEchoCancelling, 0);
            SetCapabilityAndTell(KCap64, 0);
            SetCapabilityAndTell(KCapTrustedCallStatus, 0);
            SetCapabilityAndTell(KCap256, 0);
            return 0;
        }
        if (aHead.iCode == 1 && !ok) EndChain();
        else next("AT+CIND=?", 2);
        return 1;
    }
    if (StartsWith(command, "AT+CIND=?", 9)) {
        if ((text = TextAfter(aLine, "+CIND:")) != nullptr) {
            ReadPositions(text);
            aHead.iCode = 3;
            return 1;
        }
        if (!final) return 0;
        if (ok && aHead.iCode == 3) next("AT+CIND?", 4);
        else EndChain();
        return 1;
    }
    if (StartsWith(command, "AT+CIND?", 8)) {
        if ((text = TextAfter(aLine, "+CIND:")) != nullptr) {
            ApplyIndicatorValues(text);
            aHead.iCode = 5;
            return 1;
        }
        if (!final) return 0;
        if (ok && aHead.iCode == 5) next("AT+CMER=3,0,0,1", 6);
        else EndChain();
        return 1;
    }
    if (StartsWith(command, "AT+CMER", 7)) {
        if (!final) return 0;
        if (!ok) {
            EndChain();
        } else if (HasCapability(KCapThreeWay)) {
            next("AT+CHLD=?", 7);
        } else {
            SetSetupStep(0, 1);
            DropHead();
        }
        return 1;
    }
    if (StartsWith(command, "AT+CHLD=?", 9)) {
        if ((text = TextAfter(aLine, "+CHLD:")) != nullptr) {
            ReadHoldList(text);
            aHead.iCode = 8;
            return 1;
        }
        if (!final) return 0;
        if (aHead.iCode == 7) {
            if (ok) {
                iHoldListOpen = 1;  // the list may still come on its own
            } else {
                SetCapabilityAndTell(KCapThreeWay, 0);
            }
        }
        // A phone without a hold list still has its service level: the
        // chain goes on to call waiting either way.
        next("AT+CCWA=1", 9);
        return 1;
    }
    if (StartsWith(command, "AT+CCWA", 7)) {
        if (!final) return 0;
        DropHead();
        if (iCallValue > 0 && HasCapability(KCapThreeWay)) (void)QueryCallList(0);
        SetSetupStep(0, 1);
        return 1;
    }
    if (!final) return 0;
    EndChain();
    return 1;
}

int32_t CHFHandler::HandleGainAnswer(const char* aLine) {
    const int32_t handled = CHSHandler::HandleGainAnswer(aLine);
    if (handled) SetSetupStep(3, 1);
    return handled;
}

int32_t CHFHandler::HandleResponse(const char* aLine) {
    TCommandRecord* head = Head();
    if (!head || !iWaiting) return 0;
    int32_t ok = 0;
    const int32_t final = IsFinalResult(aLine, ok);
    const char* text = nullptr;
    switch (head->iId) {
        case KIdChain:
            return HandleChain(aLine, *head);
        case KIdSpeakerGain:
        case KIdMicrophoneGain:
            if (HandleGainAnswer(aLine)) return 1;
            break;
        case KIdCallerId:
            if (!final) break;
            SetCapabilityAndTell(KCapCallerId, ok);
            SetSetupStep(1, 1);
            DropHead();
            TouchActivity();
            return 1;
        case KIdEchoCancelling:
            if (!final) break;
            SetSetupStep(2, 1);
            DropHead();
            TouchActivity();
            return 1;
        case KIdCallListTest:
            if (!final) break;
            SetSetupStep(4, 1);
            DropHead();
            TouchActivity();
            EndSetup();
            return 1;
        case KIdMaker:
        case KIdModel: {
            if (final) break;
            const bool maker = head->iId == KIdMaker;
            const char* value = TextAfter(aLine, maker ? "+CGMI:" : "+CGMM:");
            if (!value) value = TextAfter(aLine, maker ? "+GMI:" : "+GMM:");
            // A bare line is the text itself, unless it is another set's answer.
            if (!value && aLine[0] == '+') break;
            if (!value) value = aLine;
            value = SkipBlanks(value);
            if (!*value) break;
            Tbuf<64> made;
            made.CopyBytes(value, int32_t(::strnlen(value, 63)));
            if (iHf) {
                if (maker) iHf->SetPhoneMaker(made);
                else iHf->SetPhoneModel(made);
            }
            TouchActivity();
            return 1;
        }
        case KIdOperatorFormat:
            if (!final) break;
            DropHead();
            TouchActivity();
            if (ok) {
                iOperatorTestMode = 0;
                QueryOperator();
            } else {
                iOperatorTestMode = 1;
                iOperatorPending = 1;
            }
            return 1;
        case KIdOperator:
        case KIdOperators:
            if ((text = TextAfter(aLine, "+COPS:")) != nullptr) {
                const bool list = *SkipBlanks(text) == '(';
                if ((head->iId == KIdOperator && !list) || (head->iId == KIdOperators && list)) {
                    iIndicatorFlags |= 8u;
                    (void)ParseFields(text, head->iId == KIdOperator ? 2 : 1, iOperatorName, 0);
                    if (iHf) iHf->OnOperatorName(iOperatorName);
                }
                TouchActivity();
                return 1;
            }
            if (final && !ok) iIndicatorFlags &= ~8u;
            break;
        case KIdIndicators:
            if ((text = TextAfter(aLine, "+CIND:")) != nullptr) {
                ApplyIndicatorValues(text);
                TouchActivity();
                return 1;
            }
            break;
        case KIdDial:
            if (!final) break;
            DropHead();
            TouchActivity();
            iRinging = 0;
            if (iHf) {
                if (ok) iHf->OnCallState(CHFDelegate::KDialAccepted);
                else iHf->OnCommandResult(CHSDelegate::KDialRefused);
            }
            return 1;
        case KIdAnswer:
            if (!final) break;
            iRinging = 0;
            DropHead();
            TouchActivity();
            if (iHf) iHf->OnCallState(CHFDelegate::KAnswerAccepted);
            return 1;
        case KIdHangUp:
            if (!final) break;
            iRinging = 0;
            DropHead();
            TouchActivity();
            if (!ok && iHf) iHf->OnCommandResult(CHSDelegate::KHangUpRefused);
            return 1;
        case KIdHold: {
            if (!final) break;
            const int32_t value = head->iValue;
            iRinging = 0;
            DropHead();
            TouchActivity();
            if (value == 3 && iHf) {
                if (ok) iHf->OnCallState(CHFDelegate::KConferenceJoined);
                else iHf->OnCommandResult(CHSDelegate::KConferenceRefused);
            }
            // Releasing the active call was refused: the two are swapped instead.
            if (value == 1 && !ok) (void)CallHold(2, 1);
            return 1;
        }
        case KIdCallList:
            if ((text = TextAfter(aLine, "+CLCC:")) != nullptr) {
                ++iCallCount;
                const char* first = std::strchr(text, ',');
                const char* second = first ? std::strchr(first + 1, ',') : nullptr;
                const int32_t status = second && second[1] >= '0' && second[1] <= '9' ? second[1] - '0' : -1;
                iHeld = status == 1 ? 1 : 0;
                Tbuf<64> number;
                (void)ParseFields(text, 5, number, 0);
                Tbuf<20> clean;
                for (int32_t i = 0; i < number.Length(); ++i) {
                    const uint32_t c = number.CharAt(i);
                    if (c != ',' && c != '"') clean.AppendChar(c);
                }
                if (status == 0) iActiveNumber.Copy(clean);
                else if (status == 1) iHeldNumber.Copy(clean);
                TouchActivity();
                return 1;
            }
            if (!final) break;
            if (iHf) {
                if (ok || iCallCount > 0) iHf->OnCallList(iCallCount, iHeld, iActiveNumber, iHeldNumber);
                else {
                    Tbuf<4> empty;
                    iHf->OnCallList(-1, 0, empty, empty);
                }
            }
            iCallCount = 0;
            iHeld = 0;
            iActiveNumber.SetLength(0);
            iHeldNumber.SetLength(0);
            DropHead();
            TouchActivity();
            return 1;
        default:
            break;
    }
    // A line this set does not know may be another set's: it is left to them.
    return HandleFinalResult(aLine);
}

void CHFHandler::OnRing(const char* aText) {
    if (iHf) {
        Tbuf<4> empty;
        int32_t type = 1;
        iHf->OnIncomingCall(0, iRinging ? 0 : 1, empty, &type, empty);
        if (!iRinging) {
            if (MayAlert()) iHf->OnAlert(1, iHf->HasRingToneFile());
            else iHf->OnAudioConnected();
        }
    }
    iRinging = 1;
}

int32_t CHFHandler::HandleUnsolicited(const char* aLine) {
    const char* text = nullptr;
    if ((text = TextAfter(aLine, "+CIEV:")) != nullptr) {
        Tbuf<16> position, value;
        if (ParseFields(text, 0, position, 0) == KErrNone && ParseFields(text, 1, value, 0) == KErrNone) {
            const int32_t p = FieldNumber(position), v = FieldNumber(value);
            if (p > 0 && v >= 0) ApplyIndicator(p, v, true);
        }
        return 1;
    }
    if (StartsWith(aLine, "+CRING:", 7) || StartsWith(aLine, "RING", 4)) {
        OnRing(aLine);
        return 1;
    }
    if ((text = TextAfter(aLine, "+CLIP:")) != nullptr) {
        Tbuf<64> number, type;
        Tbuf<200> name;
        (void)ParseFields(text, 0, number, 0);
        (void)ParseFields(text, 1, type, 0);
        (void)ParseFields(text, 4, name, 0);
        if (iHf && iHf->CharacterSet() == KCharsetUcs2) {
            char raw[64];
            number.CopyToBuffer(raw, sizeof(raw));
            DecodeUcs2Number(raw);
            number.CopyZ(raw);
            Ucs2HexToText(name);
        }
        iNumber.Copy(number);
        AddInternationalPrefix(iNumber, FieldNumber(type, 0));
        iName.Copy(name);
        if (iHf) {
            int32_t numberType = 1;
            iHf->OnIncomingCall(1, 0, iNumber, &numberType, iName);
        }
        return 1;
    }
    if ((text = TextAfter(aLine, "+CCWA:")) != nullptr) {
        if (iRinging) return 1;
        Tbuf<64> number, type;
        Tbuf<200> name;
        (void)ParseFields(text, 0, number, 0);
        (void)ParseFields(text, 1, type, 0);
        (void)ParseFields(text, 3, name, 0);
        iNumber.Copy(number);
        AddInternationalPrefix(iNumber, FieldNumber(type, 0));
        iName.Copy(name);
        if (iHf) {
            int32_t numberType = 1;
            if (HasCapability(KCapThreeWay)) iHf->OnIncomingCall(0, 1, iNumber, &numberType, iName);
            else iHf->AddMissedCall(iName, iNumber);
        }
        iRinging = 1;
        return 1;
    }
    if ((text = TextAfter(aLine, "+VGM")) != nullptr && (*text == '=' || *text == ':')) {
        const int32_t gain = NumberAfter(text + 1);
        if (gain >= 0 && iDelegate) iDelegate->OnMicrophoneGain(gain);
        return 1;
    }
    if ((text = TextAfter(aLine, "+VGS")) != nullptr && (*text == '=' || *text == ':')) {
        const int32_t gain = NumberAfter(text + 1);
        if (gain >= 0 && iDelegate) iDelegate->OnSpeakerGain(gain);
        return 1;
    }
    const struct { const char* iLine; int32_t iCode; bool iExact; } results[] = {
        {"NO CARRIER", CHSDelegate::KNoCarrier, false},
        {"BUSY", CHSDelegate::KBusy, false},
        {"NO DIALTONE", CHSDelegate::KNoDialTone, false},
        {"NO ANSWER", CHSDelegate::KNoAnswer, true},
    };
    for (const auto& r : results) {
        const bool match = r.iExact ? std::strcmp(aLine, r.iLine) == 0
                                    : StartsWith(aLine, r.iLine, int32_t(std::strlen(r.iLine))) != 0;
        if (!match) continue;
        // The dial command ends with it.
        const TCommandRecord* head = Head();
        if (head && iWaiting && head->iId == KIdDial) DropHead();
        if (iDelegate) iDelegate->OnCommandResult(r.iCode);
        return 1;
    }
    if (iHoldListOpen && (text = TextAfter(aLine, "+CHLD:")) != nullptr) {
        ReadHoldList(text);
        return 1;
    }
    return 0;
}

// ---- polling and time

int64_t CHFHandler::LatestPollTime() const {
    int64_t latest = iPollTimes[0];
    for (int64_t t : iPollTimes) latest = t > latest ? t : latest;
    return latest;
}

int32_t CHFHandler::Poll() {
    const int64_t now = TickCountMs();
    if (now < LatestPollTime()) {
        for (int64_t& t : iPollTimes) t = now;
        return 0;
    }
    if (iWaiting || !iHf || !iLink || !iLink->IsPolling()) return 0;
    int32_t queued = 0;
    if (iCallListDue && now >= iCallListDue) {
        iCallListDue = 0;
        queued |= QueryCallList(0) == KErrNone;
    }
    if (now - iPollTimes[0] > KCallListPollMs && (HasCapability(KCapThreeWay) || iCallListRequested)) {
        int32_t requested = iCallListRequested;
        if (!requested) iHf->PollCallList(requested);
        if (requested) queued |= QueryCallList(0) == KErrNone;
        iCallListRequested = 0;
        iPollTimes[0] = now;
    }
    if (iStatusPolling && !IsSettingUp()) {
        if ((iIndicatorFlags & 7u) && now - iPollTimes[3] > KStatusPollMs) {
            Queue(KIdIndicators, "AT+CIND?");
            iPollTimes[3] = now;
            queued = 1;
        }
        if (iOperatorPending) {
            if (now - iPollTimes[4] > KStatusPollMs) {
                iOperatorPending = 0;
                QueryOperator();
                iPollTimes[4] = now;
                queued = 1;
            }
        } else if (now - iPollTimes[4] >= KStatusPollMs + 1) {
            if (iIndicatorFlags & 8u) {
                QueryOperator();
                queued = 1;
            }
            iPollTimes[4] = now;
        }
    }
    return queued;
}

void CHFHandler::OnTimeout() {
    const TCommandRecord* head = Head();
    if (!head) return;
    if (head->iId == KIdEchoCancelling) {
        SetSetupStep(2, 1);
        return;
    }
    if (head->iId == KIdHangUp) {
        if (iHf) iHf->OnCommandResult(CHSDelegate::KHangUpRefused);
        iRinging = 0;
    } else if (head->iId == KIdAnswer) {
        iRinging = 0;
    } else if (head->iId != KIdCallList && iDelegate) {
        iDelegate->OnCommandResult(CHSDelegate::KTimedOut);
    }
    if (IsSettingUp()) {
        if (iDelegate) iDelegate->OnServiceLevel(0);
        SetSettingUp(0);
    }
}

} // namespace bluetooth_interface
