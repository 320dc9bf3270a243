#include "phone/at/GSM0707Handler.h"

#include <cstdio>
#include <cstring>

#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "phone/bluetooth/DeviceInfo.h"

namespace bluetooth_interface {

namespace {

constexpr int32_t KMaxName = 161;
constexpr int32_t KMaxNumber = 20;
constexpr int32_t KUtf8NameBytes = 40;

// The list kind of a reading's command id, and back.
int32_t KindOfId(int32_t aId) { return aId - CGSM0707Handler::KIdContacts; }

// The order in which character sets are tried for names: the best first.
constexpr uint32_t KCharsetOrder[] = {CGSM0707Handler::KCharsetUtf8, CGSM0707Handler::KCharsetUcs2,
                                      CGSM0707Handler::KCharsetGsm, CGSM0707Handler::KCharset8859,
                                      CGSM0707Handler::KCharsetAscii};

} // namespace

CGSM0707Handler::CGSM0707Handler() {
    iLastSignalQuery = iLastBatteryQuery = iLastStep = TickCountMs();
    iUcs2Name.CopyZ("UCS2");
    iUtf8Name.CopyZ("UTF-8");
}

void CGSM0707Handler::Queue(int32_t aId, const char* aText, int32_t aCode, int32_t aValue, int32_t aTimeout) {
    QueueCommand(aId, aText, aCode, aValue, aTimeout);
}

void CGSM0707Handler::SetCapabilityAndTell(uint32_t aMask, int32_t aOn) {
    SetCapability(aMask, aOn);
    if (iDelegate) iDelegate->StoreProfileFlags(aMask, aOn);
}

bool CGSM0707Handler::IsAppleIPhone() const {
    if (!iDevice) return false;
    const TPhoneMakerModel& made = iDevice->MakerModel();
    if (::strncmp(made.iMaker, " \"Apple Inc.\"", sizeof(made.iMaker)) != 0) return false;
    if (::strstr(made.iModel, "iPhone") != nullptr) return true;
    std::fprintf(stderr, "Detected an Apple Inc device that is not recognized as iPhone: [%s]/[%s].\n", made.iMaker,
                 made.iModel);
    return false;
}

// ---- set-up

void CGSM0707Handler::StartSetup(int32_t aFull) {
    ClearSetupProgress();
    SetSettingUp(1);
    iLastSignalQuery = iLastBatteryQuery = iLastStep = TickCountMs();
    Queue(KIdBattery, "AT+CBC");
    Queue(KIdSignal, "AT+CSQ");
    if (aFull) {
        Queue(KIdStorages, "AT+CPBS=?");
        Queue(KIdToneTest, "AT+VTS=?");
    } else {
        SetSetupStep(0, 1);
        SetSetupStep(1, 1);
    }
    if (iDelegate) iDelegate->SetCharacterSet(0);
    iOfferedCharsets = 0;
    Queue(KIdCharsetList, "AT+CSCS=?");
}

void CGSM0707Handler::EndSetupIfDone() {
    if (!IsSettingUp() || !IsSetupStepDone(3)) return;
    SetSettingUp(0);
    if (iDelegate) iDelegate->OnSetupDone(AreSetupStepsDone(KSetupSteps));
}

void CGSM0707Handler::SetStatusPolling(int32_t aOn) {
    iStatusPolling = aOn;
    if (!aOn) return;
    if (iStatusValid & 1u) Queue(KIdSignal, "AT+CSQ");
    if (iStatusValid & 2u) Queue(KIdBattery, "AT+CBC");
}

void CGSM0707Handler::SendDtmf(char aCharacter) {
    // One key of the keypad: anything else would end the command.
    const bool key = (aCharacter >= '0' && aCharacter <= '9') || aCharacter == '*' || aCharacter == '#' ||
                     (aCharacter >= 'A' && aCharacter <= 'D');
    if (!key) {
        if (iDelegate) iDelegate->OnCommandResult(1);
        return;
    }
    char text[16];
    std::snprintf(text, sizeof(text), "AT+VTS=%c", aCharacter);
    Queue(KIdTone, text, 0, 0, KToneTimeout);
}

void CGSM0707Handler::QueryPhoneBookStorages() {
    iStoragesAnswered = 0;
    Queue(KIdStorages, "AT+CPBS=?");
}

void CGSM0707Handler::SetReadBatch(int32_t aCount) {
    if (aCount < 1) aCount = 1;
    iBatch = iConfiguredBatch = aCount;
}

// ---- character sets

uint32_t CGSM0707Handler::NextCharset(uint32_t aFrom) const {
    bool started = aFrom == 0;
    for (uint32_t set : KCharsetOrder) {
        if (set == aFrom) started = true;
        if (!started || !(iOfferedCharsets & set)) continue;
        if (set == KCharsetUtf8 && IsAppleIPhone()) continue;
        return set;
    }
    return 0;
}

int32_t CGSM0707Handler::RequestCharset(uint32_t aMask) {
    if (aMask == 0) return KErrNotSupported;
    iRequestedCharset = aMask;
    if (aMask == KCharset8859) {
        // The phone was told nothing of it: names come as they are, which
        // is what the phone sends when nothing else was chosen.
        SelectCharset(aMask);
        return KErrNone;
    }
    if (aMask == KCharsetAscii) {
        std::fprintf(stderr, "Requesting phone to use ASCII.\n");
        iCommand.CopyZ("AT+CSCS=\"ASCII\"");
    } else if (aMask == KCharsetGsm) {
        std::fprintf(stderr, "Requesting phone to use GSM character set.\n");
        iCommand.CopyZ("AT+CSCS=\"GSM\"");
    } else {
        Tbuf<8>& name = aMask == KCharsetUcs2 ? iUcs2Name : iUtf8Name;
        std::fprintf(stderr, aMask == KCharsetUcs2 ? "Requesting phone to use unicode (%s).\n"
                                                   : "Requesting phone to use UTF-8 (%s).\n",
                     name.PtrZ());
        iCommand.CopyZ("AT+CSCS=\"");
        iCommand.Append(aMask == KCharsetUcs2 ? iUcs2Name : iUtf8Name);
        iCommand.AppendChar('"');
    }
    Queue(KIdCharset, iCommand.PtrZ(), 0, int32_t(aMask));
    return KErrNone;
}

void CGSM0707Handler::SelectCharset(uint32_t aMask) {
    iCurrentCharset = aMask;
    iRequestedCharset = 0;
    if (iDelegate) iDelegate->SetCharacterSet(aMask);
    if (!IsSetupStepDone(3)) {
        SetSetupStep(3, 1);
        EndSetupIfDone();
    }
    if (iPending.Count() == 0 || iSettled || iRunning >= 0) return;
    if (iNegotiating || aMask == KCharsetUtf8) {
        iSettled = 1;
        ContinueRequests();
    } else {
        iNegotiating = 1;
        (void)RequestCharset(NextCharset(0));
    }
}

void CGSM0707Handler::FallBackFrom(uint32_t aRefused) {
    // The next best after the refused one; ASCII is taken anyway at the end.
    uint32_t next = 0;
    for (size_t i = 0; i + 1 < sizeof(KCharsetOrder) / sizeof(KCharsetOrder[0]); ++i) {
        if (KCharsetOrder[i] == aRefused) next = NextCharset(KCharsetOrder[i + 1]);
    }
    if (next) (void)RequestCharset(next);
    else SelectCharset(KCharsetAscii);
}

void CGSM0707Handler::ContinueRequests() {
    while (iRunning < 0 && iPending.Count() > 0) {
        const int32_t kind = iPending[0];
        iPending.DeleteRange(0, 1);
        (void)StartPhoneBook(kind);
    }
}

void CGSM0707Handler::ResetToGsm() {
    iNegotiating = 0;
    iSettled = 0;
    (void)RequestCharset(KCharsetGsm);
}

// ---- phone books

int32_t CGSM0707Handler::RequestPhoneBook(int32_t aListKind) {
    if (aListKind < KListContacts || aListKind > KListMissed) return KErrArgument;
    if (iSettled) {
        if (iRunning >= 0) (void)iPending.Append(aListKind);
        else (void)StartPhoneBook(aListKind);
        return KErrNone;
    }
    (void)iPending.Append(aListKind);
    if (!IsSetupStepDone(2)) {
        bool asked = false;
        for (int32_t i = 0; i < iQueue.Count(); ++i) asked |= iQueue[i].iId == KIdCharsetList;
        if (!asked) Queue(KIdCharsetList, "AT+CSCS=?");
    } else if (!iNegotiating && !iRequestedCharset) {
        iNegotiating = 1;
        (void)RequestCharset(NextCharset(0));
    }
    return KErrNone;
}

int32_t CGSM0707Handler::StartPhoneBook(int32_t aListKind) {
    if (aListKind < KListContacts || aListKind > KListMissed) return KErrArgument;
    iCancel = 0;
    iBatchHadEntries = 0;
    struct TSelection { const char* iCommand; int32_t iValue; };
    TSelection selections[2];
    int32_t count = 0;
    switch (aListKind) {
        case KListContacts:
            if (HasCapability(KCapSM)) selections[count++] = {"AT+CPBS=\"SM\"", 2};
            if (HasCapability(KCapME)) selections[count++] = {"AT+CPBS=\"ME\"", 1};
            if (!count && HasCapability(KCapMT)) selections[count++] = {"AT+CPBS=\"MT\"", 3};
            break;
        case KListDialled:
            // A phone without "DC" keeps its dialled calls as "LD".
            if (HasCapability(KCapDC)) selections[count++] = {"AT+CPBS=\"DC\"", 1};
            else if (HasCapability(KCapLD)) selections[count++] = {"AT+CPBS=\"LD\"", 1};
            break;
        case KListReceived:
            if (HasCapability(KCapRC)) selections[count++] = {"AT+CPBS=\"RC\"", 1};
            break;
        default:
            if (HasCapability(KCapMC)) selections[count++] = {"AT+CPBS=\"MC\"", 2};
            break;
    }
    iRunning = aListKind;
    if (count == 0) {
        iStoragesLeft = 1;
        StorageDone(aListKind, 0);
        return KErrNotSupported;
    }
    if (aListKind == KListContacts && !iSettled) (void)RequestCharset(NextCharset(0));
    iStoragesLeft = count;
    for (int32_t i = 0; i < count; ++i) Queue(KIdContacts + aListKind, selections[i].iCommand, 0, selections[i].iValue);
    return KErrNone;
}

void CGSM0707Handler::StorageDone(int32_t aListKind, int32_t aOk) {
    if (iDelegate) iDelegate->OnPhoneBookDone(aListKind, aOk, 0, 0);
    if (iRunning < 0 || --iStoragesLeft > 0) return;
    iRunning = -1;
    if (iPending.Count() > 0 && iSettled) ContinueRequests();
    else if (iPending.Count() == 0) ResetToGsm();
}

int32_t CGSM0707Handler::CancelPhoneBook() {
    iCancel = 1;
    iPending.Reset();
    for (int32_t i = iQueue.Count() - 1; i >= 0; --i) {
        if (i == 0 && iWaiting) break;
        if (iQueue[i].iId >= KIdContacts && iQueue[i].iId <= KIdMissed) iQueue.DeleteRange(i, 1);
    }
    iRunning = -1;
    iStoragesLeft = 0;
    if (iDelegate) iDelegate->OnCommandResult(CGSM0707Delegate::KCancelled);
    ResetToGsm();
    return KErrNone;
}

void CGSM0707Handler::NextBatchOrFinish(TCommandRecord& aHead, int32_t aListKind) {
    // Unless cancelled: the next batch, or the end of this storage.
    if (!iCancel && iLast >= iCurrent + 1) QueueBatch(aHead);
    DropHead();
    if (!iCancel && iLast < iCurrent + 1) StorageDone(aListKind, 1);
}

void CGSM0707Handler::QueueBatch(TCommandRecord& aHead) {
    const int32_t lower = iCurrent + 1;
    const int32_t upper = iCurrent + iBatch < iLast ? iCurrent + iBatch : iLast;
    char text[48];
    std::snprintf(text, sizeof(text), "AT+CPBR=%d,%d", lower, upper);
    Queue(aHead.iId, text, 5, upper);
}

bool CGSM0707Handler::ParseEntry(const char* aLine, TPhoneBookEntry& aOut) {
    aOut.iIndex = 0;
    aOut.iNumber.SetLength(0);
    aOut.iName.SetLength(0);
    aOut.iName.ToNarrow();
    if (!StartsWith(aLine, "+CPBR", 5)) return false;
    const char* text = aLine + 5;
    if (*text == ':') ++text;
    if (*SkipBlanks(text) == '(') return false;  // the range of the test answer
    Tbuf<16> field;
    if (ParseFields(text, 0, field, 0) != KErrNone) return false;
    aOut.iIndex = FieldNumber(field);
    if (aOut.iIndex < 0) return false;
    Tbuf<64> number;
    if (ParseFields(text, 1, number, 1) != KErrNone) return false;
    if (number.Length() > KMaxNumber) number.SetLength(KMaxNumber);
    Tbuf<16> type;
    (void)ParseFields(text, 2, type, 0);
    aOut.iNumber.Copy(number);
    AddInternationalPrefix(aOut.iNumber, FieldNumber(type, 0));
    Tbuf<KMaxName + 1> name;
    (void)ParseFields(text, 3, name, 0);
    if (name.Length() > KMaxName) name.SetLength(KMaxName);
    if (iCurrentCharset == KCharsetGsm) {
        GsmTextToLatin(name);
        aOut.iName.Copy(name);
    } else if (iCurrentCharset == KCharsetUcs2) {
        Ucs2HexToText(name);
        aOut.iName.Copy(name);
    } else if (iCurrentCharset == KCharsetUtf8) {
        // Through a buffer of 40 bytes: a long name is cut, at a character.
        const uint8_t* bytes = name.Ptr();
        int32_t left = name.ByteLength() < KUtf8NameBytes ? name.ByteLength() : KUtf8NameBytes;
        while (left > 0) {
            uint32_t code = 0;
            const int32_t n = DecodeUtf8Char(code, bytes, left);
            if (n <= 0) {
                // Not UTF-8 after all: the byte as it stands.
                aOut.iName.AppendChar(*bytes);
                ++bytes;
                --left;
                continue;
            }
            aOut.iName.AppendChar(EncodeWideChar(code));
            bytes += n;
            left -= n;
        }
    } else {
        aOut.iName.Copy(name);
    }
    return true;
}

// ---- answers

int32_t CGSM0707Handler::HandleResponse(const char* aLine) {
    TCommandRecord* head = Head();
    if (!head || !iWaiting) return 0;
    int32_t ok = 0;
    const int32_t final = IsFinalResult(aLine, ok);
    const char* text = nullptr;
    switch (head->iId) {
        case KIdStorages:
            if ((text = TextAfter(aLine, "+CPBS")) != nullptr) {
                if (*text == ':') ++text;
                text = SkipBlanks(text);
                if (*text != '(') break;
                const struct { const char* iName; uint32_t iMask; } storages[] = {
                    {"\"MT\"", KCapMT}, {"\"ME\"", KCapME}, {"\"SM\"", KCapSM}, {"\"DC\"", KCapDC},
                    {"\"LD\"", KCapLD}, {"\"RC\"", KCapRC}, {"\"MC\"", KCapMC}};
                int32_t any = 0;
                for (const auto& s : storages) {
                    const int32_t has = std::strstr(text, s.iName) != nullptr ? 1 : 0;
                    SetCapabilityAndTell(s.iMask, has);
                    any |= has;
                }
                SetCapabilityAndTell(KCapPhoneBook, any);
                SetSetupStep(0, 1);
                iStoragesAnswered = 1;
                ++head->iCode;
                TouchActivity();
                return 1;
            }
            if (final && (!ok || head->iCode == 0)) {
                for (uint32_t bit = 12; bit <= 19; ++bit) SetCapabilityAndTell(1u << bit, 0);
                SetSetupStep(0, 1);
                DropHead();
                TouchActivity();
                return 1;
            }
            break;
        case KIdToneTest:
            if ((text = TextAfter(aLine, "+VTS:")) != nullptr) {
                bool all = true;
                for (int32_t d = 0; d <= 9; ++d) all &= IsInRangeList(text, d, 0) != 0;
                // '#' and '*' among the items of the first list.
                const char* open = std::strchr(text, '(');
                const char* close = open ? std::strchr(open, ')') : nullptr;
                bool hash = false, star = false;
                for (const char* p = open; p && *p && p != close; ++p) {
                    hash |= *p == '#';
                    star |= *p == '*';
                }
                SetCapabilityAndTell(KCapTones, all && hash && star ? 1 : 0);
                SetSetupStep(1, 1);
                iTonesAnswered = 1;
                ++head->iCode;
                TouchActivity();
                return 1;
            }
            if (final && head->iCode == 0) {
                SetCapabilityAndTell(KCapTones, ok);
                SetSetupStep(1, 1);
                DropHead();
                TouchActivity();
                return 1;
            }
            break;
        case KIdTone:
            if (!final) break;
            DropHead();
            TouchActivity();
            if (iDelegate) iDelegate->OnCommandResult(ok ? 0 : 1);
            return 1;
        case KIdSignal:
            if ((text = TextAfter(aLine, "+CSQ:")) != nullptr) {
                Tbuf<16> rssi;
                (void)ParseFields(text, 0, rssi, 0);
                const int32_t value = FieldNumber(rssi);
                if (value < 0 || value >= 32) {
                    iStatusValid &= ~1u;
                    iSignal = -1;
                } else {
                    iSignal = value == 0 ? 0 : value <= 5 ? 1 : value <= 10 ? 2 : value <= 15 ? 3 : value <= 19 ? 4 : 5;
                    iStatusValid |= 1u;
                }
                if (iDelegate) iDelegate->OnSignalLevel(iSignal);
                ++head->iCode;
                TouchActivity();
                return 1;
            }
            if (final && !ok) iStatusValid &= ~1u;
            break;
        case KIdBattery:
            if ((text = TextAfter(aLine, "+CBC:")) != nullptr) {
                Tbuf<16> charge;
                const int32_t value = ParseFields(text, 1, charge, 0) == KErrNone ? FieldNumber(charge) : -1;
                if (value < 0) {
                    iStatusValid &= ~2u;
                } else {
                    iBattery = value / 20 > 5 ? 5 : value / 20;
                    iStatusValid |= 2u;
                    if (iDelegate) iDelegate->OnBatteryLevel(iBattery);
                }
                ++head->iCode;
                TouchActivity();
                return 1;
            }
            if (final && !ok) iStatusValid &= ~2u;
            break;
        case KIdCharsetList:
            if ((text = TextAfter(aLine, "+CSCS:")) != nullptr && *SkipBlanks(text) == '(') {
                const bool apple = IsAppleIPhone();
                uint32_t offered = 0;
                if (std::strstr(text, "\"8859-1\"")) offered |= KCharset8859;
                if (std::strstr(text, "\"ASCII\"")) offered |= KCharsetAscii;
                if (std::strstr(text, "\"GSM\"")) offered |= KCharsetGsm;
                if (std::strstr(text, "\"UCS2\"")) {
                    offered |= KCharsetUcs2;
                    iUcs2Name.CopyZ("UCS2");
                }
                if (!apple && std::strstr(text, "\"UTF8\"")) {
                    offered |= KCharsetUtf8;
                    iUtf8Name.CopyZ("UTF8");
                } else if (!apple && std::strstr(text, "\"UTF-8\"")) {
                    offered |= KCharsetUtf8;
                    iUtf8Name.CopyZ("UTF-8");
                }
                if (!offered) offered = KCharset8859 | KCharsetAscii | KCharsetGsm | KCharsetUcs2 | KCharsetUtf8;
                iOfferedCharsets = offered;
                DropHead();
                TouchActivity();
                if (!IsSetupStepDone(2)) {
                    SetSetupStep(2, 1);
                    iNegotiating = iSettled = 0;
                    (void)RequestCharset(KCharsetGsm);
                }
                return 1;
            }
            if (final) {
                // No list: the phone's names come in its own 8-bit set.
                DropHead();
                TouchActivity();
                if (!IsSetupStepDone(2)) {
                    SetSetupStep(2, 1);
                    iOfferedCharsets |= KCharset8859;
                    SelectCharset(KCharset8859);
                }
                return 1;
            }
            break;
        case KIdCharset:
            if (!final) break;
            {
                const uint32_t mask = uint32_t(head->iValue);
                DropHead();
                TouchActivity();
                if (ok) {
                    SelectCharset(mask);
                } else {
                    FallBackFrom(mask);
                }
            }
            return 1;
        case KIdContacts:
        case KIdDialled:
        case KIdReceived:
        case KIdMissed:
            return HandleReading(aLine, *head);
        default:
            break;
    }
    // A line this set does not know may be another set's: it is left to them.
    return HandleFinalResult(aLine);
}

int32_t CGSM0707Handler::HandleReading(const char* aLine, TCommandRecord& aHead) {
    const int32_t kind = KindOfId(aHead.iId);
    int32_t ok = 0;
    const int32_t final = IsFinalResult(aLine, ok);
    TouchActivity();
    if (final && !ok) {
        DropHead();
        StorageDone(kind, 0);
        return 1;
    }
    switch (aHead.iCode) {
        case 0:  // the storage selection
            if (!final) break;
            iStorageKind = aHead.iValue;
            if (!iCancel) Queue(aHead.iId, "AT+CPBR=?", 1);
            DropHead();
            iBatch = iConfiguredBatch == 32 ? 32 : 4;
            return 1;
        case 1:  // the index range
            if (final) {
                DropHead();
                StorageDone(kind, 0);
                return 1;
            }
            if (StartsWith(aLine, "+CPBR", 5)) {
                const char* open = std::strchr(aLine, '(');
                int32_t first = 0, last = 0;
                if (open && std::sscanf(open, "(%d-%d)", &first, &last) == 2 && first >= 0 && last >= first) {
                    iFirst = first;
                    iLast = last;
                    iCurrent = first - 1;
                    ++aHead.iCode;
                    return 1;
                }
            }
            break;
        case 2:
            if (!final) break;
            if (!iCancel) Queue(aHead.iId, "AT+CPBS?", 3);
            DropHead();
            return 1;
        case 3:  // how many are used
            if (final) {
                DropHead();
                StorageDone(kind, 1);
                return 1;
            }
            if (const char* text = TextAfter(aLine, "+CPBS")) {
                if (*text == ':') ++text;
                Tbuf<16> used;
                if (ParseFields(text, 1, used, 0) == KErrNone && FieldNumber(used) >= 0) {
                    // Only as many indexes are read as entries are used.
                    if (FieldNumber(used) < iLast) iLast = FieldNumber(used);
                    ++aHead.iCode;
                    return 1;
                }
            }
            break;
        case 4:
            if (!final) break;
            NextBatchOrFinish(aHead, kind);
            return 1;
        case 5: {  // a batch
            if (!final) {
                TPhoneBookEntry entry;
                if (!ParseEntry(aLine, entry)) return StartsWith(aLine, "+CPBR", 5);
                iBatchHadEntries = 1;
                iLastEntry = entry.iIndex;
                iCurrent = entry.iIndex;
                if (iDelegate)
                    iDelegate->OnPhoneBookEntry(entry.iIndex, kind, entry.iName, entry.iNumber, "DEFAULT", iStorageKind);
                return 1;
            }
            const int32_t upper = aHead.iValue;
            if (iLastEntry != upper) {
                if (iBatchHadEntries) {
                    iBatchHadEntries = 0;
                } else {
                    // Empty batches grow; past 64 with two storages the rest
                    // of this one is left.
                    iBatch += 32;
                    if (iBatch > 64 && HasCapability(KCapME) && HasCapability(KCapSM)) iCurrent = iLast;
                }
                if (iCurrent < upper) iCurrent = upper;
            } else {
                iCurrent = upper;
            }
            NextBatchOrFinish(aHead, kind);
            return 1;
        }
        default:
            break;
    }
    if (final) {
        DropHead();
        return 1;
    }
    return 0;
}

// ---- polling and time

int32_t CGSM0707Handler::Poll() {
    const int64_t now = TickCountMs();
    int64_t latest = iLastSignalQuery;
    if (iLastBatteryQuery > latest) latest = iLastBatteryQuery;
    if (iLastStep > latest) latest = iLastStep;
    if (now < latest) {
        iLastSignalQuery = iLastBatteryQuery = iLastStep = now;
        return 0;
    }
    if (iWaiting) return 0;
    if (!iStatusPolling || IsSettingUp()) return 0;
    int32_t queued = 0;
    if ((iStatusValid & 1u) && now - iLastSignalQuery > KStatusPollMs) {
        iLastSignalQuery = now;
        Queue(KIdSignal, "AT+CSQ");
        queued = 1;
    }
    if ((iStatusValid & 2u) && now - iLastBatteryQuery >= KStatusPollMs + 1) {
        iLastBatteryQuery = now;
        Queue(KIdBattery, "AT+CBC");
        queued = 1;
    }
    return queued;
}

void CGSM0707Handler::OnTimeout() {
    const TCommandRecord* head = Head();
    if (!head) return;
    const int32_t id = head->iId;
    if (id >= KIdContacts && id <= KIdMissed) {
        StorageDone(KindOfId(id), 0);
        return;
    }
    if (id == KIdToneTest) {
        SetSetupStep(1, 1);
        return;
    }
    if (id == KIdTone) {
        if (iDelegate) iDelegate->OnCommandResult(1);
        return;
    }
    if (IsSettingUp() && iDelegate) iDelegate->OnSetupDone(0);
    if (iDelegate) iDelegate->OnCommandResult(CGSM0707Delegate::KTimedOut);
    SetSettingUp(0);
    if (id == KIdCharset && iPending.Count() > 0) {
        // A request that got no answer counts as refused, so that waiting
        // readings still come to an end.
        FallBackFrom(uint32_t(head->iValue));
    }
}

} // namespace bluetooth_interface
