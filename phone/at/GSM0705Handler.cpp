#include "phone/at/GSM0705Handler.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "foundation/active/Errors.h"

namespace bluetooth_interface {

namespace {

constexpr int32_t KEventEmptyBody = 10;
constexpr int32_t KEventNoFinal = 11;
constexpr int32_t KReadWaitMs = 1000;
constexpr char KCtrlZ = 26;

bool IsExactlyOk(const char* aLine) { return std::strcmp(aLine, "OK") == 0; }

} // namespace

void CGSM0705Handler::Queue(int32_t aId, const char* aText, int32_t aCode, int32_t aValue) {
    QueueCommand(aId, aText, aCode, aValue, KTimeout);
}

void CGSM0705Handler::QueueFormatted(int32_t aId, int32_t aCode, int32_t aValue, const char* aFormat, ...) {
    char text[KTextSize];
    va_list args;
    va_start(args, aFormat);
    std::vsnprintf(text, sizeof(text), aFormat, args);
    va_end(args);
    Queue(aId, text, aCode, aValue);
}

void CGSM0705Handler::SetCapabilityAndTell(uint32_t aMask, int32_t aOn) {
    SetCapability(aMask, aOn);
    if (iDelegate) iDelegate->StoreProfileFlags(aMask, aOn);
}

void CGSM0705Handler::AdvanceCode() {
    if (TCommandRecord* head = Head()) ++head->iCode;
    TouchActivity();
}

// ---- set-up

void CGSM0705Handler::StartSetup(int32_t aFull) {
    ClearSetupProgress();
    SetSettingUp(1);
    if (aFull) {
        Queue(KIdSendTest, "AT+CMGS=?");
        Queue(KIdStorageTest, "AT+CPMS=?");
        Queue(KIdFormat, "AT+CMGF?");
        iService = -1;
        Queue(KIdService, "AT+CSMS?");
        Queue(KIdIndications, "AT+CNMI=?");
        Queue(KIdCharset, "AT+CSCS=\"GSM\"");
        return;
    }
    // A phone known from before: the follow-ups go to the front, the last
    // queued first.
    SetSetupStep(0, 1);
    Queue(KIdIndications, "AT+CNMI=?");
    Queue(KIdFormat, "AT+CMGF=0", 4);
    Queue(KIdService, "AT+CSMS=0", 4);
    QueueStorageSelection(1);
    Queue(KIdCharset, "AT+CSCS=\"GSM\"");
}

void CGSM0705Handler::QueueStorageSelection(int32_t aCode) {
    const char* storage = HasCapability(KCapStorageMT)   ? "\"MT\""
                          : HasCapability(KCapStorageME) ? "\"ME\""
                          : HasCapability(KCapStorageSM) ? "\"SM\""
                                                         : nullptr;
    if (!storage) return;
    QueueFormatted(KIdStorage, aCode, 0, "AT+CPMS=%s", storage);
}

void CGSM0705Handler::FinishSetup(int32_t aOk) {
    if (!IsSettingUp()) return;
    const int32_t ok = aOk;
    SetSettingUp(0);
    if (iDelegate) {
        iDelegate->SetSetupComplete(1);
        iDelegate->OnSetupDone(ok);
    }
    // Every send that waited for the set-up goes now, in the order given.
    while (iPending.Count() > 0) {
        TPendingSend send = iPending[0];
        iPending.DeleteRange(0, 1);
        if (!ok || SendNow(send.iNumber, send.iText) != KErrNone) {
            if (iDelegate) iDelegate->OnMessageResult(CGSM0705Delegate::KNotSent);
        }
    }
}

// ---- requests

int32_t CGSM0705Handler::ListMessages(int32_t aListKind) {
    if (aListKind < KListRead || aListKind > KListAll) return KErrArgument;
    if (iFormat < 0) {
        if (HasCapability(KCapPduMode)) iFormat = 0;
        else if (HasCapability(KCapTextMode)) iFormat = 1;
        else return KErrNone;
    }
    static const char* const KTextKinds[] = {"\"REC READ\"", "\"REC UNREAD\"", "\"STO SENT\"", "\"STO UNSENT\"",
                                             "\"ALL\""};
    static const int32_t KPduKinds[] = {1, 0, 3, 2, 4};
    if (iFormat == 1) QueueFormatted(KIdListRead + aListKind, 0, aListKind, "AT+CMGL=%s", KTextKinds[aListKind]);
    else QueueFormatted(KIdListRead + aListKind, 0, aListKind, "AT+CMGL=%d", KPduKinds[aListKind]);
    return KErrNone;
}

int32_t CGSM0705Handler::CancelListing() {
    for (int32_t i = iQueue.Count() - 1; i >= 0; --i) {
        if (i == 0 && iWaiting) break;
        if (iQueue[i].iId >= KIdListRead && iQueue[i].iId <= KIdListAll) iQueue.DeleteRange(i, 1);
    }
    return KErrNone;
}

void CGSM0705Handler::ReadMessage(int32_t aIndex) { QueueFormatted(KIdRead, 0, aIndex, "AT+CMGR=%d", aIndex); }

int32_t CGSM0705Handler::SendMessage(const char* aNumber, const Tdes& aText) {
    if (!aNumber || !aNumber[0] || aText.Length() == 0) return KErrArgument;
    // What one message cannot carry is refused now, whatever the format.
    Tbuf<2 * 140 + 64> pdu;
    int32_t octets = 0;
    const int32_t check = EncodeSmsSubmit(aNumber, aText, pdu, octets);
    if (check != KErrNone) return check;
    if (IsSettingUp()) {
        if (iPending.Count() >= KMaxPendingSends) return KErrNoMemory;
        TPendingSend send;
        std::snprintf(send.iNumber, sizeof(send.iNumber), "%s", aNumber);
        send.iText.Copy(aText);
        (void)iPending.Append(send);
        return KErrNone;
    }
    return SendNow(aNumber, aText);
}

int32_t CGSM0705Handler::SendNow(const char* aNumber, const Tdes& aText) {
    if (iFormat < 0) return KErrNotReady;
    if (iFormat == 1) {
        // The number and the body go inside the command and after the
        // prompt as they stand: nothing in them may end either early.
        for (const char* p = aNumber; *p; ++p) {
            if (!((*p >= '0' && *p <= '9') || *p == '+' || *p == '*' || *p == '#')) return KErrArgument;
        }
        if (std::strlen(aNumber) > size_t(KSmsMaxDigits) + 1) return KErrArgument;
        if (aText.Length() > KSmsMaxSeptets) return KErrPhoneTextTooLong;
        Tbuf<KSmsMaxSeptets + 4> body;
        for (int32_t i = 0; i < aText.Length(); ++i) {
            uint32_t c = aText.CharAt(i);
            if (c == '\r' || c == '\n' || c == '\t') c = ' ';
            else if (c < 0x20 || c == 0x7F) return KErrBadInput;
            else if (c >= 256) c = '*';
            body.AppendChar(c);
        }
        QueueFormatted(KIdSend, 0, 0, "AT+CMGS=\"%s\"", aNumber);
        body.AppendChar(uint8_t(KCtrlZ));
        Queue(KIdSend, body.PtrZ());
        return KErrNone;
    }
    Tbuf<2 * 140 + 64> pdu;
    int32_t octets = 0;
    const int32_t result = EncodeSmsSubmit(aNumber, aText, pdu, octets);
    if (result != KErrNone) return result;
    QueueFormatted(KIdSend, 0, 0, "AT+CMGS=%d", octets);
    pdu.AppendChar(uint8_t(KCtrlZ));
    Queue(KIdSend, pdu.PtrZ());
    return KErrNone;
}

// ---- message decoding

bool CGSM0705Handler::DecodeMessage(const char* aHeader, const char* aBody, int32_t aKind, int32_t& aIndex) {
    // aKind: 0 a listed message, 1 a read one, 2 a pushed one.
    Tbuf<64> field;
    Tbuf<200> text;
    iMessage.iName.SetLength(0);
    iMessage.iNumber.SetLength(0);
    iMessage.iTimeStamp.SetLength(0);
    iMessage.iText.SetLength(0);
    int32_t first = 0;
    if (aKind == 0) {
        if (ParseFields(aHeader, 0, field, 0) != KErrNone) return false;
        aIndex = FieldNumber(field);
        first = 1;
    }
    if (iFormat == 1) {
        if (aKind == 2) {
            iStatus = 1;
        } else {
            if (ParseFields(aHeader, first, field, 0) != KErrNone) return false;
            static const char* const KNames[] = {"REC READ", "REC UNREAD", "STO SENT", "STO UNSENT"};
            iStatus = -1;
            for (int32_t s = 0; s < 4; ++s) {
                if (std::strcmp(reinterpret_cast<const char*>(field.PtrZ()), KNames[s]) == 0) iStatus = s;
            }
            if (iStatus < 0) return false;
            ++first;
        }
        (void)ParseFields(aHeader, first, iMessage.iNumber, 0);
        (void)ParseFields(aHeader, first + 1, iMessage.iName, 0);
        (void)ParseFields(aHeader, first + 2, iMessage.iTimeStamp, 0);
        iMessage.iText.CopyBytes(aBody, int32_t(::strnlen(aBody, size_t(iMessage.iText.Capacity()))));
        if (aKind == 0) {
            GsmTextToLatin(iMessage.iName);
            GsmTextToLatin(iMessage.iText);
        }
        return true;
    }
    int32_t pduStatus = 0;
    if (aKind != 2) {
        if (ParseFields(aHeader, first, field, 0) != KErrNone) return false;
        pduStatus = FieldNumber(field);
        static const int32_t KFromPdu[] = {1, 0, 3, 2};
        if (pduStatus < 0 || pduStatus > 3) return false;
        iStatus = KFromPdu[pduStatus];
    } else {
        iStatus = 1;
    }
    TSmsMessage& m = iMessage;
    int32_t length = int32_t(std::strlen(aBody));
    while (length > 0 && (aBody[length - 1] == ' ' || aBody[length - 1] == '\t')) --length;
    return DecodeSmsPdu(aBody, length, iStatus >= 2 ? 1 : 0, m) == KErrNone;
}

// ---- answers

int32_t CGSM0705Handler::HandleResponse(const char* aLine) {
    TCommandRecord* head = Head();
    if (!head || !iWaiting) return 0;
    int32_t ok = 0;
    const int32_t final = IsFinalResult(aLine, ok);
    const char* text = nullptr;
    switch (head->iId) {
        case KIdSendTest:
            if (!final) break;
            SetCapabilityAndTell(KCapMessages, ok);
            SetSetupStep(0, 1);
            DropHead();
            return 1;
        case KIdFormat:
            if ((text = TextAfter(aLine, "+CMGF:")) != nullptr) {
                Tbuf<16> value;
                if (head->iCode == 0) {
                    (void)ParseFields(text, 0, value, 0);
                    iFormat = FieldNumber(value);
                    if (iFormat == 0) {
                        SetCapabilityAndTell(KCapPduMode, 1);
                        SetSetupStep(2, 1);
                    } else {
                        Queue(KIdFormat, "AT+CMGF=?", 2);
                    }
                } else if (head->iCode == 2) {
                    if (IsInRangeList(text, 0, 0)) {
                        Queue(KIdFormat, "AT+CMGF=0", 4);
                    } else {
                        SetCapabilityAndTell(KCapTextMode, 1);
                        SetSetupStep(2, 1);
                    }
                }
                AdvanceCode();
                return 1;
            }
            if (final && (head->iCode == 0 || head->iCode == 2 || (head->iCode == 4 && !ok))) {
                SetCapabilityAndTell(KCapMessages, 0);
                SetSetupStep(2, 0);
                DropHead();
                return 1;
            }
            if (final && head->iCode == 4) {
                iFormat = 0;
                SetCapabilityAndTell(KCapPduMode, 1);
                SetSetupStep(2, 1);
                DropHead();
                return 1;
            }
            break;
        case KIdService:
            if ((text = TextAfter(aLine, "+CSMS:")) != nullptr) {
                Tbuf<16> value;
                if (head->iCode == 0) {
                    (void)ParseFields(text, 0, value, 0);
                    iService = FieldNumber(value);
                    if (iService == 0) SetSetupStep(3, 1);
                    else Queue(KIdService, "AT+CSMS=?", 2);
                } else if (head->iCode == 2) {
                    if (IsInRangeList(text, 0, 0)) Queue(KIdService, "AT+CSMS=0", 4);
                    else SetSetupStep(3, 1);
                }
                AdvanceCode();
                return 1;
            }
            if (final && (head->iCode == 0 || head->iCode == 2 || (head->iCode == 5 && !ok))) {
                SetCapabilityAndTell(KCapMessages, 0);
                SetSetupStep(3, 0);
                DropHead();
                return 1;
            }
            if (final && head->iCode == 5) {
                iService = 0;
                SetSetupStep(3, 1);
                DropHead();
                return 1;
            }
            break;
        case KIdIndications: {
            const bool test = std::strstr(head->iText, "=?") != nullptr;
            if (test && (text = TextAfter(aLine, "+CNMI:")) != nullptr) {
                iMode = iMt = iBm = iDs = iBfr = 0;
                for (int32_t v : {3, 2, 1}) {
                    if (!iMode && IsInRangeList(text, v, 0)) iMode = v;
                }
                for (int32_t v : {1, 2, 3}) {
                    if (!iMt && IsInRangeList(text, v, 1)) iMt = v;
                }
                for (int32_t v : {0, 1, 2, 3}) {
                    if (IsInRangeList(text, v, 2)) { iBm = v; break; }
                }
                for (int32_t v : {0, 1, 2}) {
                    if (IsInRangeList(text, v, 3)) { iDs = v; break; }
                }
                for (int32_t v : {0, 1}) {
                    if (IsInRangeList(text, v, 4)) { iBfr = v; break; }
                }
                AdvanceCode();
                return 1;
            }
            if (!final) break;
            if (test && head->iCode == 0) {
                SetCapabilityAndTell(KCapIndications, 0);
                SetSetupStep(4, 0);
                DropHead();
                return 1;
            }
            if (test) {
                if (ok) {
                    QueueFormatted(KIdIndications, 2, 0, "AT+CNMI=%d,%d,%d,%d,%d", iMode, iMt, iBm, iDs, iBfr);
                } else {
                    SetCapabilityAndTell(KCapIndications, 0);
                    SetSetupStep(4, 1);
                }
                DropHead();
                return 1;
            }
            SetCapabilityAndTell(KCapIndications, ok && iMode && iMt ? 1 : 0);
            SetSetupStep(4, 1);
            DropHead();
            return 1;
        }
        case KIdStorageTest:
            if ((text = TextAfter(aLine, "+CPMS:")) != nullptr) {
                // The first parenthesised list: the storages to read from.
                const char* open = std::strchr(text, '(');
                const char* close = open ? std::strchr(open, ')') : nullptr;
                const size_t n = open ? (close ? size_t(close - open) : std::strlen(open)) : 0;
                auto has = [&](const char* aName) {
                    if (!open) return 0;
                    const size_t k = std::strlen(aName);
                    for (size_t i = 0; i + k <= n; ++i) {
                        if (std::strncmp(open + i, aName, k) == 0) return 1;
                    }
                    return 0;
                };
                SetCapabilityAndTell(KCapStorageMT, has("\"MT\""));
                SetCapabilityAndTell(KCapStorageME, has("\"ME\""));
                SetCapabilityAndTell(KCapStorageSM, has("\"SM\""));
                QueueStorageSelection(1);
                SetSetupStep(1, 1);
                iStorageAnswered = 1;
                AdvanceCode();
                return 1;
            }
            if (final && head->iCode == 0) {
                SetCapabilityAndTell(KCapStorageMT, 0);
                SetCapabilityAndTell(KCapStorageME, 0);
                SetCapabilityAndTell(KCapStorageSM, 0);
                SetSetupStep(1, 1);
                DropHead();
                return 1;
            }
            break;
        case KIdStorage:
            if ((text = TextAfter(aLine, "+CPMS:")) != nullptr) {
                // The message a notice named goes with its own storage
                // command (its index + 1; 0 none), so that notices arriving
                // together are each read.
                iIndexToRead = head->iValue - 1;
                if (iIndexToRead >= 0) {
                    Tbuf<16> f0, f2, f4;
                    (void)ParseFields(text, 0, f0, 0);
                    (void)ParseFields(text, 2, f2, 0);
                    (void)ParseFields(text, 4, f4, 0);
                    const int32_t used1 = FieldNumber(f0), used2 = FieldNumber(f2), used3 = FieldNumber(f4);
                    if (used1 < iIndexToRead && used3 == iIndexToRead && used3 - used2 == used1) iIndexToRead = used1;
                }
                AdvanceCode();
                return 1;
            }
            if (!final) break;
            {
                const int32_t index = iIndexToRead >= 0 ? iIndexToRead : head->iValue - 1;
                iIndexToRead = -1;
                SetSetupStep(1, 1);
                DropHead();
                if (ok && index >= 0) ReadMessage(index);
            }
            return 1;
        case KIdCharset:
            if (!final) break;
            SetSetupStep(5, 1);
            DropHead();
            FinishSetup(AreSetupStepsDone(KSetupSteps));
            return 1;
        case KIdListRead:
        case KIdListUnread:
        case KIdListSent:
        case KIdListUnsent:
        case KIdListAll:
            return HandleListing(aLine);
        case KIdRead:
            return HandleRead(aLine);
        case KIdSend:
            return HandleSend(aLine);
        default:
            break;
    }
    // A line this set does not know may be another set's: it is left to them.
    return HandleFinalResult(aLine);
}

int32_t CGSM0705Handler::HandleListing(const char* aLine) {
    TCommandRecord* head = Head();
    const char* header = TextAfter(aLine, "+CMGL:");
    int32_t ok = 0;
    // While a body is awaited only a bare final result ends the list: a
    // text-mode body may well start with "OK".
    const bool final = iSecondLine ? (IsExactlyOk(aLine) ? (ok = 1, true) : (IsErrorLine(aLine) != 0))
                                   : IsFinalResult(aLine, ok) != 0;
    int32_t index = 0;
    if (header) {
        if (iSecondLine && iFormat == 1 && DecodeMessage(reinterpret_cast<const char*>(iHeader.PtrZ()), "", 0, index) &&
            iDelegate) {
            iDelegate->OnMessageListed(index, iStatus, iMessage.iName, iMessage.iNumber, iMessage.iText,
                                       iMessage.iTimeStamp);
        }
        iHeader.CopyBytes(header, int32_t(std::strlen(header)));
        iSecondLine = 1;
        TouchActivity();
        return 1;
    }
    if (final) {
        if (iSecondLine && iFormat == 1 && DecodeMessage(reinterpret_cast<const char*>(iHeader.PtrZ()), "", 0, index) &&
            iDelegate) {
            iDelegate->OnMessageListed(index, iStatus, iMessage.iName, iMessage.iNumber, iMessage.iText,
                                       iMessage.iTimeStamp);
        }
        iSecondLine = 0;
        const int32_t kind = head->iValue;
        DropHead();
        TouchActivity();
        if (iDelegate) iDelegate->OnListDone(kind, ok);
        return 1;
    }
    if (iSecondLine) {
        if (DecodeMessage(reinterpret_cast<const char*>(iHeader.PtrZ()), aLine, 0, index) && iDelegate) {
            iDelegate->OnMessageListed(index, iStatus, iMessage.iName, iMessage.iNumber, iMessage.iText,
                                       iMessage.iTimeStamp);
        }
        iSecondLine = 0;
    }
    TouchActivity();
    return 1;
}

int32_t CGSM0705Handler::HandleRead(const char* aLine) {
    TCommandRecord* head = Head();
    const int32_t index = head->iValue;
    int32_t ok = 0;
    if (iSecondLine == 0) {
        if (IsFinalResult(aLine, ok)) {
            DropHead();
            TouchActivity();
            if (!ok && iDelegate) iDelegate->OnMessageResult(CGSM0705Delegate::KReadFailed);
            return 1;
        }
        const char* header = TextAfter(aLine, "+CMGR:");
        if (!header) header = aLine;
        iHeader.CopyBytes(header, int32_t(std::strlen(header)));
        iSecondLine = 1;
        TouchActivity();
        return 1;
    }
    int32_t ignored = 0;
    if (iFormat != 1) {
        // The PDU line; the final result after it is the common one.
        iSecondLine = 0;
        if (IsFinalResult(aLine, ok)) {
            DropHead();
            if (iDelegate) iDelegate->OnMessageResult(CGSM0705Delegate::KReadFailed);
        } else if (DecodeMessage(reinterpret_cast<const char*>(iHeader.PtrZ()), aLine, 1, ignored)) {
            if (iDelegate)
                iDelegate->OnMessageRead(index, iStatus, iMessage.iName, iMessage.iNumber, iMessage.iText,
                                         iMessage.iTimeStamp);
        } else if (iDelegate) {
            // Told at once: whoever asked for it must not wait on it.
            iDelegate->OnMessageResult(CGSM0705Delegate::KReadFailed);
        }
        TouchActivity();
        return 1;
    }
    if (iSecondLine == 1) {
        iSecondLine = 2;
        if (IsOkLine(aLine)) {
            (void)DecodeMessage(reinterpret_cast<const char*>(iHeader.PtrZ()), "", 1, ignored);
            SetDeferredEvent(KEventEmptyBody, KReadWaitMs);
        } else if (IsErrorLine(aLine)) {
            (void)DecodeMessage(reinterpret_cast<const char*>(iHeader.PtrZ()), aLine, 1, ignored);
            iSecondLine = 0;
            if (iDelegate)
                iDelegate->OnMessageRead(index, iStatus, iMessage.iName, iMessage.iNumber, iMessage.iText,
                                         iMessage.iTimeStamp);
        } else {
            (void)DecodeMessage(reinterpret_cast<const char*>(iHeader.PtrZ()), aLine, 1, ignored);
            SetDeferredEvent(KEventNoFinal, KReadWaitMs);
        }
        TouchActivity();
        return 1;
    }
    // The body is kept; the final result reports it, a further line joins it.
    if (IsExactlyOk(aLine) || IsErrorLine(aLine)) {
        iSecondLine = 0;
        iDeferredDue = 0;
        DropHead();
        TouchActivity();
        if (iDelegate)
            iDelegate->OnMessageRead(index, iStatus, iMessage.iName, iMessage.iNumber, iMessage.iText,
                                     iMessage.iTimeStamp);
        return 1;
    }
    iMessage.iText.AppendChar('\n');
    Tbuf<512> more;
    more.CopyBytes(aLine, int32_t(::strnlen(aLine, 510)));
    iMessage.iText.Append(more);
    SetDeferredEvent(KEventNoFinal, KReadWaitMs);
    TouchActivity();
    return 1;
}

int32_t CGSM0705Handler::HandleSend(const char* aLine) {
    TCommandRecord* head = Head();
    const bool command = StartsWith(head->iText, "AT+CMGS", 7) != 0;
    if (command && aLine[0] == '>') {
        // The prompt: the body goes at once, before the poller lets any
        // other command set write on the link.
        DropHead();
        iSecondLine = 1;
        TouchActivity();
        (void)SendHead();
        return 1;
    }
    int32_t ok = 0;
    if (!IsFinalResult(aLine, ok)) {
        // The message reference is ours; any other line another set's.
        if (!StartsWith(aLine, "+CMGS:", 6)) return 0;
        AdvanceCode();
        return 1;
    }
    if (iDelegate) iDelegate->OnMessageResult(ok ? CGSM0705Delegate::KSent : CGSM0705Delegate::KNotSent);
    if (command && !iSecondLine && iQueue.Count() > 1 && iQueue[1].iId == KIdSend) iQueue.DeleteRange(1, 1);
    DropHead();
    TouchActivity();
    iSecondLine = 0;
    return 1;
}

// ---- unsolicited lines

int32_t CGSM0705Handler::HandleUnsolicited(const char* aLine) {
    if (iPushed) {
        iPushed = 0;
        int32_t ignored = 0;
        if (DecodeMessage(reinterpret_cast<const char*>(iHeader.PtrZ()), aLine, 2, ignored) && iDelegate) {
            iDelegate->OnMessageRead(0, 1, iMessage.iName, iMessage.iNumber, iMessage.iText, iMessage.iTimeStamp);
        }
        if (iService == 1) {
            if (iFormat == 1) Queue(KIdAcknowledge, "AT+CNMA");
            else QueueFormatted(KIdAcknowledge, 0, 0, "AT+CNMA=%d", 0);
        }
        return 1;
    }
    const char* text = nullptr;
    if ((text = TextAfter(aLine, "+CMTI:")) != nullptr) {
        Tbuf<16> storage, index;
        if (ParseFields(text, 0, storage, 0) != KErrNone || ParseFields(text, 1, index, 0) != KErrNone) return 1;
        // The storage name goes into a command: only a short name of letters.
        if (storage.Length() == 0 || storage.Length() > 4) return 1;
        for (int32_t i = 0; i < storage.Length(); ++i) {
            const uint32_t c = storage.CharAt(i);
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return 1;
        }
        const int32_t at = FieldNumber(index);
        if (at < 0) return 1;
        QueueFormatted(KIdStorage, 0, at + 1, "AT+CPMS=\"%s\"", reinterpret_cast<const char*>(storage.PtrZ()));
        return 1;
    }
    if ((text = TextAfter(aLine, "+CMT:")) != nullptr) {
        iHeader.CopyBytes(text, int32_t(std::strlen(text)));
        iPushed = 1;
        return 1;
    }
    return 0;
}

// ---- time

void CGSM0705Handler::ReportListDone(int32_t aListKind, int32_t aOk) {
    if (iDelegate) iDelegate->OnListDone(aListKind, aOk);
}

void CGSM0705Handler::OnTimeout() {
    const TCommandRecord* head = Head();
    const int32_t id = head ? head->iId : -1;
    if (IsSettingUp()) {
        FinishSetup(0);
    }
    if (id >= KIdListRead && id <= KIdListUnsent) {
        ReportListDone(id - KIdListRead, 0);
    } else if (id == KIdListAll) {
        for (int32_t kind : {1, 0, 3, 2}) ReportListDone(kind, 0);
    } else if (iDelegate) {
        iDelegate->OnMessageResult(CGSM0705Delegate::KTimedOut);
    }
    SetSettingUp(0);
    iPending.Reset();
    iSecondLine = 0;
    iPushed = 0;
}

void CGSM0705Handler::OnDeferredEvent(int32_t aCode) {
    const TCommandRecord* head = Head();
    if (!head || head->iId != KIdRead) return;
    const int32_t index = head->iValue;
    iSecondLine = 0;
    DropHead();
    if (!iDelegate) return;
    if (aCode == KEventEmptyBody) {
        iMessage.iText.SetLength(0);
        iDelegate->OnMessageRead(index, iStatus, iMessage.iName, iMessage.iNumber, iMessage.iText, iMessage.iTimeStamp);
    } else if (aCode == KEventNoFinal) {
        iDelegate->OnMessageResult(CGSM0705Delegate::KReadFailed);
    }
}

} // namespace bluetooth_interface
