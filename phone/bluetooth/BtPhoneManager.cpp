#include "phone/bluetooth/BtPhoneManager.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "foundation/active/Active.h"
#include "phone/bluetooth/PairedPhones.h"
#include "phone/book/PhoneBook.h"

namespace bluetooth_interface {

namespace {

constexpr int32_t KBookContacts = 0;

void CopyCut(char* aOut, size_t aSize, const char* aText) {
    const size_t n = aText ? ::strnlen(aText, aSize - 1) : 0;
    if (n) std::memcpy(aOut, aText, n);
    aOut[n] = 0;
}

void CopyText(char* aOut, size_t aSize, const Tdes& aText) {
    aText.CopyToBuffer(aOut, int32_t(aSize));
    aOut[aSize - 1] = 0;
}

} // namespace

// ------------------------------------------------------------ the current phone

int32_t CBtPhoneInfo::IsPhoneKnown() { return iHost ? iHost->CurrentPhone().IsValid() : 0; }

const char* CBtPhoneInfo::PhoneName() { return iHost ? iHost->CurrentPhone().DiscoveryRecord().iName : ""; }

// ------------------------------------------------------------ the demonstration book

CBtPhonebookEntry::~CBtPhonebookEntry() {
    for (CBtPhoneNumber* number : iOwned) delete number;
}

void CBtPhonebookEntry::AddNumber(CBtPhoneNumber* aNumber) {
    if (!aNumber) return;
    if (iCount >= KMaxNumbers) {
        delete aNumber;
        return;
    }
    iOwned[iCount] = aNumber;
    iNumbers[iCount++] = aNumber;
}

namespace {

struct TDemoEntry {
    const char* iFirst;
    const char* iLast;
    const char* iLabel1;
    const char* iNumber1;
    const char* iLabel2;
    const char* iNumber2;
};

constexpr TDemoEntry KDemoEntries[CBtPhonebook::KEntries] = {
    {"Anna", "Berger", "Mobile", "+33612345001", nullptr, nullptr},
    {"Bruno", "Costa", "Home", "+37797000102", "Mobile", "+33612345002"},
    {"Clara", "Dufour", "Work", "+37798000203", nullptr, nullptr},
    {nullptr, "Garage Moreau", "Work", "+37793000304", nullptr, nullptr},
    {"Elena", "Ferri", "Mobile", "+39333000405", "Home", "+39018400405"},
    {"Felix", "Gautier", "Home", "+33493000506", nullptr, nullptr},
    {"Greta", "Hansen", "Mobile", "+4917100607", "Work", "+4989000607"},
    {"Hugo", nullptr, "Mobile", "+33612345008", nullptr, nullptr},
    {"Ines", "Laurent", "Work", "+37792000809", nullptr, nullptr},
    {"Jonas", "Meyer", "Home", "+4930000910", "Mobile", "+4917200910"},
};

} // namespace

CBtPhonebook::CBtPhonebook() {
    for (const TDemoEntry& demo : KDemoEntries) {
        CBtPhonebookEntry* entry = new CBtPhonebookEntry(demo.iFirst, demo.iLast);
        if (!entry) break;
        entry->AddNumber(new CBtPhoneNumber(demo.iLabel1, demo.iNumber1));
        if (demo.iNumber2) entry->AddNumber(new CBtPhoneNumber(demo.iLabel2, demo.iNumber2));
        iOwned[iCount] = entry;
        iEntries[iCount++] = entry;
    }
}

CBtPhonebook::~CBtPhonebook() {
    for (CBtPhonebookEntry* entry : iOwned) delete entry;
}

void CBtPhonebook::Refresh() {
    if (iCallback) iCallback->OnPhonebookStatus(0);
}

void CBtPhonebook::RequestEntries(int32_t, int32_t aFirst, int32_t aLast) {
    if (!iCallback) return;
    if (aFirst < 1) aFirst = 1;
    if (aFirst > iCount) {
        iCallback->OnPhonebookEntries(nullptr, 0);
        return;
    }
    const int32_t last = aLast > iCount ? iCount : aLast < aFirst ? aFirst : aLast;
    iCallback->OnPhonebookEntries(iEntries + aFirst - 1, last - aFirst + 1);
}

void CBtPhonebook::RequestFirstEntries(int32_t) {
    if (iCallback) iCallback->OnPhonebookEntries(iEntries, iCount < KFirstEntries ? iCount : KFirstEntries);
}

// ------------------------------------------------------------ the call model

int32_t CBtPhonecall::HangUp(int32_t) {
    if (!iPhone) return 0;
    const int32_t incoming = iLines[0].iState == KIncoming || iLines[1].iState == KIncoming ? 1 : 0;
    return iPhone->HangUp(incoming);
}

int32_t CBtPhonecall::Answer() { return iPhone ? iPhone->Answer() : 0; }

void CBtPhonecall::EndAndAcceptOther() {
    if (iPhone) iPhone->EndAndAcceptOther();
}

void CBtPhonecall::ReportParty(int32_t aLine, int32_t aEvent, const char* aName, const char* aNumber) {
    if (!iCallback) return;
    const char* const party[2] = {aName, aNumber};
    iCallback->OnCallEvent(aLine, aEvent, party);
}

void CBtPhonecall::Report(int32_t aLine, int32_t aEvent) {
    if (iCallback) iCallback->OnCallEvent(aLine, aEvent, nullptr);
}

void CBtPhonecall::Idle(int32_t aLine) {
    iLines[aLine].iState = KIdle;
    iLines[aLine].iName[0] = iLines[aLine].iNumber[0] = 0;
}

// The name of the line's number in the contacts; a contact that stores the
// number with a leading "+" gives the line that form.
void CBtPhonecall::LookUpName(TLine& aLine) {
    if (!aLine.iNumber[0]) return;
    if (!iHost) {
        aLine.iName[0] = 0;
        return;
    }
    Tbuf<64> stored;
    const char* name = iHost->PhoneBook(KBookContacts).NameForNumber(aLine.iNumber, &stored);
    char storedText[KTextSize];
    CopyText(storedText, sizeof(storedText), stored);
    if (name && name[0]) {
        const char* preferred = CPhoneBook::PreferPlusForm(storedText, aLine.iNumber);
        if (preferred == storedText) CopyCut(aLine.iNumber, sizeof(aLine.iNumber), storedText);
    }
    CopyCut(aLine.iName, sizeof(aLine.iName), name);
}

void CBtPhonecall::TakeNumber(TLine& aLine, const Tdes& aNumber, bool aOnlyWhenNew) {
    char number[KTextSize];
    CopyText(number, sizeof(number), aNumber);
    if (!number[0]) return;
    if (aOnlyWhenNew && ::strcasecmp(number, aLine.iNumber) == 0) return;
    CopyCut(aLine.iNumber, sizeof(aLine.iNumber), number);
    LookUpName(aLine);
}

void CBtPhonecall::CallerOfDelegate(char* aName, char* aNumber) {
    aName[0] = aNumber[0] = 0;
    CHandsFreeDelegate* delegate = iPhone ? iPhone->HandsFreeDelegate() : nullptr;
    if (!delegate) return;
    CopyText(aName, KTextSize, delegate->CallerName());
    CopyText(aNumber, KTextSize, delegate->CallerNumber());
}

void CBtPhonecall::OnIncomingCall(const Tdes& aName, const Tdes& aNumber) {
    if (!iCallback) return;
    const int32_t s0 = iLines[0].iState, s1 = iLines[1].iState;
    int32_t line = -1;
    if (s0 == KIncoming || (s0 == KIdle && s1 != KIncoming)) line = 0;
    else if (s1 == KIdle || s1 == KIncoming) line = 1;
    if (line < 0) return;
    TLine& l = iLines[line];
    if (l.iState == KIdle) l.iName[0] = l.iNumber[0] = 0;
    char text[KTextSize];
    CopyText(text, sizeof(text), aName);
    if (text[0]) CopyCut(l.iName, sizeof(l.iName), text);
    CopyText(text, sizeof(text), aNumber);
    if (text[0]) CopyCut(l.iNumber, sizeof(l.iNumber), text);
    ReportLine(line, IBtPhonecallCallback::KIncoming);
    l.iState = KIncoming;
}

void CBtPhonecall::OnOutgoingCall(const Tdes& aNumber) {
    if (!iCallback) return;
    const int32_t line = iLines[0].iState == KIdle ? 0 : iLines[1].iState == KIdle ? 1 : -1;
    if (line < 0) return;
    TLine& l = iLines[line];
    CopyText(l.iNumber, sizeof(l.iNumber), aNumber);
    l.iName[0] = 0;
    LookUpName(l);
    ReportLine(line, IBtPhonecallCallback::KOutgoing);
    l.iState = KOutgoing;
}

void CBtPhonecall::OnCallActive() {
    if (!iCallback) return;
    int32_t& s0 = iLines[0].iState;
    int32_t& s1 = iLines[1].iState;
    if (s0 == KIdle && s1 == KIdle) {
        ReportParty(0, IBtPhonecallCallback::KActive, "", "");
        s0 = KConnected;
    } else if (s0 == KIncoming || s0 == KOutgoing) {
        ReportLine(0, IBtPhonecallCallback::KActive);
        s0 = KConnected;
        if (s1 == KConnected) Report(1, IBtPhonecallCallback::KHeld);
    } else if (s1 == KIncoming || s1 == KOutgoing) {
        ReportLine(1, IBtPhonecallCallback::KActive);
        s1 = KConnected;
        if (s0 == KConnected) Report(0, IBtPhonecallCallback::KHeld);
    }
}

void CBtPhonecall::OnCallAttemptEnded() {
    if (!iCallback) return;
    for (int32_t line = 0; line < 2; ++line) {
        const int32_t other = 1 - line;
        if (iLines[line].iState != KIncoming && iLines[line].iState != KOutgoing) continue;
        Report(line, IBtPhonecallCallback::KEnded);
        Idle(line);
        if (iLines[other].iState == KConnected) ReportLine(other, IBtPhonecallCallback::KActive);
        return;
    }
}

void CBtPhonecall::OnLocalAnswer() {
    if (!iCallback) return;
    for (int32_t line = 0; line < 2; ++line) {
        if (iLines[line].iState == KIncoming && iLines[1 - line].iState != KConnected) {
            ReportLine(line, IBtPhonecallCallback::KActive);
            iLines[line].iState = KConnected;
            return;
        }
    }
}

void CBtPhonecall::OnLocalReject() {
    if (!iCallback) return;
    for (int32_t line = 0; line < 2; ++line) {
        if (iLines[line].iState == KIncoming) {
            Report(line, IBtPhonecallCallback::KEnded);
            Idle(line);
            return;
        }
    }
}

void CBtPhonecall::OnEndAndAcceptOther() {
    if (!iCallback) return;
    for (int32_t line = 0; line < 2; ++line) {
        const int32_t other = 1 - line;
        const int32_t s = iLines[line].iState;
        if ((s == KIncoming || s == KHeld) && iLines[other].iState == KConnected) {
            Report(other, IBtPhonecallCallback::KEnded);
            Idle(other);
            ReportLine(line, IBtPhonecallCallback::KActive);
            iLines[line].iState = KConnected;
            return;
        }
    }
}

void CBtPhonecall::OnSwap() {
    if (!iCallback) return;
    int32_t& s0 = iLines[0].iState;
    int32_t& s1 = iLines[1].iState;
    if (s0 == KConnected && s1 == KHeld) {
        Report(0, IBtPhonecallCallback::KHeld);
        s0 = KHeld;
        ReportLine(1, IBtPhonecallCallback::KActive);
        s1 = KConnected;
    } else if (s0 == KHeld && s1 == KConnected) {
        ReportLine(0, IBtPhonecallCallback::KActive);
        s0 = KConnected;
        Report(1, IBtPhonecallCallback::KHeld);
        s1 = KHeld;
    } else if ((s0 == KIncoming && s1 == KConnected) || (s0 == KConnected && s1 == KIncoming)) {
        // The waiting call is taken with the caller the hands-free set knows now.
        const int32_t waiting = s0 == KIncoming ? 0 : 1;
        char name[KTextSize], number[KTextSize];
        CallerOfDelegate(name, number);
        ReportParty(waiting, IBtPhonecallCallback::KActive, name, number);
        iLines[waiting].iState = KConnected;
        Report(1 - waiting, IBtPhonecallCallback::KHeld);
        iLines[1 - waiting].iState = KHeld;
    }
}

void CBtPhonecall::OnAllCallsEnded() {
    if (!iCallback) return;
    for (int32_t line = 0; line < 2; ++line) {
        if (iLines[line].iState == KIdle) continue;
        Report(line, IBtPhonecallCallback::KEnded);
        Idle(line);
    }
}

void CBtPhonecall::OnDialFailed() {
    if (!iCallback) return;
    for (int32_t line = 0; line < 2; ++line) {
        if (iLines[line].iState != KOutgoing) continue;
        Report(line, IBtPhonecallCallback::KEnded);
        Idle(line);
    }
}

void CBtPhonecall::OnHeldCallReleased() {
    if (!iCallback) return;
    for (int32_t line = 0; line < 2; ++line) {
        const int32_t other = 1 - line;
        if (iLines[line].iState == KConnected && iLines[other].iState == KHeld) {
            Report(other, IBtPhonecallCallback::KEnded);
            Idle(other);
            ReportLine(line, IBtPhonecallCallback::KActive);
            return;
        }
    }
}

void CBtPhonecall::OnCallsChanged(int32_t aCount, int32_t aFlag, const Tdes& aFirst, const Tdes& aSecond) {
    if (!iCallback) return;
    const int32_t connected = iLines[0].iState == KConnected ? 0 : iLines[1].iState == KConnected ? 1 : -1;
    if (connected < 0) return;
    const int32_t other = 1 - connected;
    if (aCount == 1 && aFlag == 0) {
        if (iLines[other].iState == KHeld) {
            Report(other, IBtPhonecallCallback::KEnded);
            Idle(other);
        }
    } else if (aCount == 2) {
        if (iLines[other].iState == KIdle) {
            TakeNumber(iLines[other], aSecond, false);
            ReportLine(other, IBtPhonecallCallback::KHeld);
            iLines[other].iState = KHeld;
        }
    } else {
        return;
    }
    TakeNumber(iLines[connected], aFirst, true);
    ReportLine(connected, IBtPhonecallCallback::KActive);
}

// ------------------------------------------------------------ the manager

CBtPhoneManager* CBtPhoneManager::New(MPhoneHost* aHost, IBtPhone* aPhone, IBtProfileDiscovery* aProfiles) {
    if (!aProfiles) return nullptr;
    CBtPhoneManager* self = new CBtPhoneManager(aHost, aPhone, aProfiles);
    if (!self) return nullptr;
    self->iPhoneInfo = new CBtPhoneInfo(aHost);
    self->iPhonebook = new CBtPhonebook;
    self->iPhonecall = new CBtPhonecall(aHost, aPhone);
    if (!self->iPhoneInfo || !self->iPhonebook || !self->iPhonecall) {
        delete self;
        return nullptr;
    }
    return self;
}

CBtPhoneManager::~CBtPhoneManager() {
    if (iProfiles) iProfiles->RemoveCallback(this);
    delete iPhoneInfo;
    delete iPhonebook;
    delete iPhonecall;
}

void CBtPhoneManager::Diagnostic(const char* aLine) {
    if (iHost) iHost->PhoneDiagnostic(aLine);
}

void CBtPhoneManager::Connect(IBtDiscoveredDevice* aDevice) {
    iState = KStateDiscovering;
    iProfileMask = 0;
    iTarget = aDevice;
    iProfiles->SetCallback(this);
    iProfiles->Start(aDevice);
}

void CBtPhoneManager::Finish(int32_t aResult) {
    if (aResult != IBtPhoneManagerCallback::KConnected && iHost && iHost->CurrentPhone().IsValid())
        iHost->CurrentPhone().Clear();
    if (iCallback) iCallback->OnConnectResult(aResult);
    iTarget = nullptr;
    iProfiles->RemoveCallback(this);
}

void CBtPhoneManager::OnProfileDiscoveryFinished(int32_t aFailed) {
    if (iState != KStateDiscovering) return;
    if (aFailed || !(iProfileMask & CBtProfileDiscovery::KHandsFree)) {
        iState = KStateIdle;
        Finish(aFailed ? IBtPhoneManagerCallback::KFailed : IBtPhoneManagerCallback::KNoHandsFree);
        return;
    }
    iState = KStateSettingUp;
    iStep = 0;
}

void CBtPhoneManager::CancelConnect() {
    const bool acts = iState == KStateDiscovering || (iState == KStateSettingUp && (!iHandsFreeReady || iStep == 8));
    if (!acts) return;
    if (iHost) iHost->CurrentPhone().Clear();
    if (iCallback) iCallback->OnConnectResult(IBtPhoneManagerCallback::KFailed);
    iTarget = nullptr;
    iProfiles->RemoveCallback(this);
    iState = KStateIdle;
    iStep = 0;
    iProfiles->Cancel();
    iProfiles->RemoveCallback(this);
}

void CBtPhoneManager::Poll() {
    if (!iHost || !iPhone || !iPhoneInfo) return;
    if (iState == KStateSettingUp) RunStep();
    else if (iState == KStateIdle) PollIdle();
}

int32_t CBtPhoneManager::NextAfterOptionalSet(int32_t aStatus, int32_t aNext) {
    if (aStatus != 0) return aNext;
    // A set that could not be set up is done without, unless the phone went
    // away meanwhile.
    return iPhone->HasTimedOut() == 0 && iPhone->IsLinkUp() == 1 ? aNext : 8;
}

void CBtPhoneManager::RunStep() {
    for (int32_t guard = 0; guard < 9 && iState == KStateSettingUp; ++guard) {
        switch (iStep) {
            case 0:
                iConnected = 0;
                iHandsFreeReady = 0;
                iStep = 1;
                return;
            case 1:
                iStepTimer = TickCountMs();
                iPhone->Disconnect();
                // The pairing suspended the phone's profiles; a link that
                // comes up suspended is never reported up, and the driver
                // would never learn of the connection.
                iPhone->SetProfilesSuspended(0);
                if (iPhone->StartLink() != 0) Diagnostic("InitCommunicator error");
                if (iPhone->InitHFHandler(0) != 0) Diagnostic("InitHandsFreeHandler error");
                iPhone->StartHandsFreeSetUp();
                iStep = 2;
                return;
            case 2: {
                if (HasTimeElapsed(iStepTimer, KStepLimitMs)) {
                    iPhone->CancelSetUp();
                    iStep = 8;
                    return;
                }
                CHandsFreeDelegate* delegate = iPhone->HandsFreeDelegate();
                const int32_t status = delegate ? delegate->ServiceLevel() : -1;
                if (status == -1) return;
                if (status == 0) {
                    iStep = 8;
                    return;
                }
                if (status == 1) {
                    // The driver learns of the connection once the link is
                    // reported up (within the step's time); the phone book
                    // and messages follow.
                    if (!iPhone->IsLinkUp()) return;
                    Finish(IBtPhoneManagerCallback::KConnected);
                    iHandsFreeReady = 1;
                    iStep = 3;
                    return;
                }
                iStep = 3;
                continue;
            }
            case 3:
                iStepTimer = TickCountMs();
                if (iProfileMask & (CBtProfileDiscovery::KPhoneBookOverHandsFree | CBtProfileDiscovery::KPlatformPhoneBook |
                                    CBtProfileDiscovery::KIrmcSync)) {
                    if (iPhone->InitGSM0707Handler(0) != 0) Diagnostic("InitGSM0707Handler error");
                    iPhone->StartPhoneBookSetUp(1);
                    iStep = 4;
                } else {
                    iStep = 5;
                }
                return;
            case 4:
            case 6: {
                const int32_t next = iStep == 4 ? 5 : 7;
                if (HasTimeElapsed(iStepTimer, KStepLimitMs)) {
                    iPhone->CancelSetUp();
                    iStep = next;
                    return;
                }
                int32_t status = -1;
                if (iStep == 4) {
                    if (CPhoneGSM0707Delegate* d = iPhone->PhoneBookDelegate()) status = d->SetupState();
                } else if (CPhoneGSM0705Delegate* d = iPhone->MessageDelegate()) {
                    status = d->SetupState();
                }
                if (status == -1) return;
                iStep = NextAfterOptionalSet(status, next);
                if (status == 0 || status == 1) return;
                continue;
            }
            case 5:
                iStepTimer = TickCountMs();
                if (iProfileMask & CBtProfileDiscovery::KTextMessages) {
                    if (iPhone->InitGSM0705Handler(0) != 0) Diagnostic("InitGSM0705Handler error");
                    (void)iPhone->StartMessageSetUp(1);
                    iStep = 6;
                } else {
                    iStep = 7;
                }
                return;
            case 7:
                Complete();
                return;
            default:
                Abandon();
                return;
        }
    }
}

void CBtPhoneManager::Complete() {
    ReloadPhoneData();
    iPhone->SetProfilesSuspended(0);
    iPhone->SetPhoneModeActive(1);
    iPhone->SetPhoneModePreferred(1);
    iPhone->SetLinkFlag1(1);
    iConnected = 1;
    iState = KStateIdle;
}

void CBtPhoneManager::Abandon() {
    // Once the driver was told the phone is connected, a later set that
    // could not be set up does not take the pairing back: the phone stays
    // paired and current, and no second result is sent.
    if (iHandsFreeReady) {
        Diagnostic("the phone's later sets were not set up; the phone stays paired");
        Complete();
        return;
    }
    CPairedPhones& paired = iHost->PairedPhones();
    int32_t index = -1;
    if (paired.Find(iHost->CurrentPhone(), index)) iPhone->RemovePhone(0);
    iHost->CurrentPhone().Clear();
    if (iCallback) iCallback->OnConnectResult(IBtPhoneManagerCallback::KFailed);
    iTarget = nullptr;
    iProfiles->RemoveCallback(this);
    iState = KStateIdle;
}

void CBtPhoneManager::ReloadPhoneData() {
    iPhone->ApplyPhoneCaps();
    CPairedPhones& paired = iHost->PairedPhones();
    int32_t index = -1;
    if (!paired.Find(iHost->CurrentPhone(), index)) (void)paired.Add(iHost->CurrentPhone());
    for (int32_t book = 0; book < 3; ++book) {
        iHost->PhoneBook(book).Reset();
        iHost->PhoneBook(book).SetLoaded(0);
    }
    iHost->ClearMessages(MPhoneHost::KInbox);
    iHost->ClearMessages(MPhoneHost::KSentBox);
    iHost->ScheduleSave(0);
}

void CBtPhoneManager::PollIdle() {
    if (!iPhoneInfo->IsPhoneKnown() || !iPhone->IsLinkUp() || !iPhone->MessageDelegate() || iPhone->IsSettingUp())
        return;
    // While the phone book is read the link is refreshed once a second.
    if (iPhone->IsPhoneBookBusy() && HasTimeElapsed(iIdleTimer, KRefreshMs)) {
        iIdleTimer = TickCountMs();
        if (CBTPhoneComms* comms = iPhone->Comms()) (void)comms->RefreshLink(iHost->CurrentPhone().Address());
    }
    // The phone book is read once after each set-up of the text-message set.
    CPhoneGSM0705Delegate* messages = iPhone->MessageDelegate();
    if (messages->IsSetupComplete()) {
        messages->SetSetupComplete(0);
        iPhone->DownloadPhoneBook();
    }
}

} // namespace bluetooth_interface
