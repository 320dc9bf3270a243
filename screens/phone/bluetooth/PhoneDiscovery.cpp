// The phone discovery and pairing flow: the device search, the choice, the
// service search with pairing, the set-up of each usable service on the
// phone object, the summary and the store in the paired phones.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/settings/GameSettings.h"
#include "device/Features.h"
#include "foundation/text/TextUtil.h"
#include "phone/bluetooth/BluetoothEnableDisable.h"
#include "phone/handler/PhoneHandler.h"
#include "screens/phone/bluetooth/BluetoothScreens.h"
#include "ui/framework/GadgetController.h"

using bluetooth_interface::CDeviceInfo;
using bluetooth_interface::IBtPhone;
using bluetooth_interface::TPhoneDiscoveryRec;
using bluetooth_screens::CurrentPhone;
using bluetooth_screens::DeviceModel;
using bluetooth_screens::Phone;
using bluetooth_screens::OneOf;
using bluetooth_screens::Text;

namespace {
enum : int32_t {
    KSearchFailed = 80000, KServiceFailed = 80001, KNoPhones = 80002, KList = 80004, KSummary = 80006,
    KUnusable = 80007, KDataReady = 80008, KBookQuestion = 80009, KAuthorised = 80011, KKeepOld = 80012,
    KSetUpFailed = 80013, KFirstChosen = 80014, KMicrophone = 80015, KDialUpMissing = 80016, KConnect = 80018,
};
constexpr int32_t KQuery = 24, KMicrophonePreference = 107;
constexpr int32_t KDataWord = 389, KHandsFreeWord = 391;
constexpr int32_t KFeatureDialUp = 68, KFeatureManagement = 71;
constexpr int64_t KPollMs = 100, KStopWaitMs = 11000, KSummaryWaitMs = 1000, KCreepMs = 5000;
constexpr uint32_t KBookOverAt = 0x1000, KDtmf = 1u << 24, KSendsMessages = 1u << 25;
constexpr uint32_t KBookOnSim = 0x8000, KBookOnPhone = 0x2000, KBookOther = 0x4000;
constexpr int32_t KNameField = 64, KMaxTidyName = 62;

bool SameNameCaseless(const char* aA, const char* aB) {
    for (;; ++aA, ++aB) {
        char a = *aA, b = *aB;
        if (a >= 'A' && a <= 'Z') a = char(a + 32);
        if (b >= 'A' && b <= 'Z') b = char(b + 32);
        if (a != b) return false;
        if (!a) return true;
    }
}

bool AppendSuffix(char* aName, int32_t aNumber) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " (%d)", int(aNumber));
    const size_t length = strnlen(aName, KNameField);
    if (length + std::strlen(suffix) > size_t(KMaxTidyName)) return false;
    std::memcpy(aName + length, suffix, std::strlen(suffix) + 1);
    return true;
}
}  // namespace

void TidyResultNames(TPhoneDiscoveryRec* aResults, int32_t aCount, const char* aUnnamed) {
    for (int32_t i = 0; i < aCount; ++i) {
        if (aResults[i].iName[0]) continue;
        std::snprintf(aResults[i].iName, KNameField, "%s", aUnnamed ? aUnnamed : "");
    }
    // The names are compared as they were before any suffix.
    std::vector<std::string> original;
    original.reserve(size_t(aCount));
    for (int32_t i = 0; i < aCount; ++i) original.emplace_back(aResults[i].iName, strnlen(aResults[i].iName, KNameField));
    std::vector<bool> done(size_t(aCount), false);
    for (int32_t i = 0; i < aCount; ++i) {
        if (done[size_t(i)]) continue;
        int32_t next = 2;
        bool any = false;
        for (int32_t j = i + 1; j < aCount; ++j) {
            if (done[size_t(j)] || !SameNameCaseless(original[size_t(i)].c_str(), original[size_t(j)].c_str())) continue;
            done[size_t(j)] = true;
            if (AppendSuffix(aResults[j].iName, next)) {
                ++next;
                any = true;
            }
        }
        if (any) AppendSuffix(aResults[i].iName, 1);
    }
}

CPhoneDiscoveryGadget::CPhoneDiscoveryGadget(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "CPhoneDiscoveryGadget";
}

CPhoneDiscoveryGadget::~CPhoneDiscoveryGadget() {
    if (iSuspended) Suspend(0);
    delete iDiscovery;
}

void CPhoneDiscoveryGadget::Suspend(int32_t aSuspend) {
    iSuspended = aSuspend;
    IBtPhone* phone = Phone(*this);
    if (!phone) return;
    phone->SetProfilesSuspended(aSuspend);
    phone->SetPhoneModeActive(!aSuspend);
    phone->SetLinkFlag1(!aSuspend);
    phone->SetPhoneModePreferred(!aSuspend);
}

void CPhoneDiscoveryGadget::Start(void* aParameters) {
    if (!iDiscovery) iDiscovery = bluetooth_interface::NewDeviceDiscovery();
    iFirstRun = aParameters ? *static_cast<int32_t*>(aParameters) : 0;
    iOwn = TParamsQueryGadget();
    iOwn.Set(TParamsQueryGadget::KBusy, Text("StrPhoneDiscovery"), Text("StrPhoneUse"), nullptr, nullptr);
    iOwn.iProgress = &iProgress;
    Reset();
    CGenericQueryGadget::Start(&iOwn);
    if (!iDiscovery) {
        CloseWith(0);
        return;
    }
    Prepare();
}

void CPhoneDiscoveryGadget::Reset() {
    iState = EWaitBluetooth;
    iPollTimer = iPhaseTimer = iProgressTimer = iStepTimer = iStopWaitTimer = 0;
    iChosen = -1;
    iProgress = iStep = iFlags = iResult = iStopWait = 0;
    iLastResults = iLastServices = iSearching = iStepEntries = iAborted = 0;
    iMessage.SetLength(0);
    iCandidate.Clear();
    if (CDeviceInfo* current = CurrentPhone(*this)) iSaved.Assign(*current);
    else iSaved.Clear();
    iCandidate.DunSettings().Clear();
    std::memset(&iCandidate.MakerModel(), 0, sizeof(iCandidate.MakerModel()));
    const int32_t zero = 0;
    iCandidate.SetPhoneOption1(&zero);
    iCandidate.SetPhoneOption2(&zero);
    if (IBtPhone* phone = Phone(*this)) phone->Disconnect();
    iMicrophoneAsked = 0;
}

void CPhoneDiscoveryGadget::Prepare() {
    if (!iDiscovery) iDiscovery = bluetooth_interface::NewDeviceDiscovery();
    if (!iDiscovery) {
        CloseWith(0);
        return;
    }
    Suspend(1);
    iOwn.iAffirmativeText = 8;
    iOwn.iNegativeText = -1;
    iOwn.iCancelledOnAnswer = 1;
    // Only its button stops the flow: a stray tap on the progress does not.
    iOwn.iTapNeedsButton = 1;
    iOwn.iAnswerMessageText = Text("StrCommErrorCancel");
    iOwn.iMessageText = Text("StrWaitBT");
    iOwn.iHeadingText = Text("StrPhoneUse");
    iState = EWaitBluetooth;
    iPhaseTimer = Now();
}

void CPhoneDiscoveryGadget::Ask(int32_t aKind, int32_t aMessage, int32_t aCaption, const char* aText, int32_t aCode) {
    iQuestion = TParamsQueryGadget();
    iQuestion.Set(aKind, aMessage, aCaption, aText, nullptr);
    if (aKind & TParamsQueryGadget::KSingleContinue) {
        iQuestion.iAffirmativeText = 6;
        iQuestion.iNegativeText = -1;
    }
    OpenGadget(KQuery, &iQuestion, aCode);
}

const char* CPhoneDiscoveryGadget::CandidateName() {
    if (iCandidate.Name()[0]) return iCandidate.Name();
    if (iDiscovery && iChosen >= 0 && iChosen < iDiscovery->ResultCount()) return iDiscovery->Result(iChosen).iName;
    return "";
}

void CPhoneDiscoveryGadget::TidyNames() {
    if (!iDiscovery || iDiscovery->ResultCount() == 0) return;
    TidyResultNames(const_cast<TPhoneDiscoveryRec*>(&iDiscovery->Result(0)), iDiscovery->ResultCount(),
                    GetText(Text("StrUnnamedPhone")));
}

void CPhoneDiscoveryGadget::EnterState(int32_t aState) {
    iState = aState;
    iPhaseTimer = Now();
    iPollTimer = 0;
    if (aState == EDeviceSearch) {
        iOwn.iAnswerMessageText = Text("StrCommErrorCancel");
        iOwn.iMessageText = Text("StrPhoneDiscovery");
        iOwn.iHeadingText = Text("StrPhoneUse");
        iDiscovery->ResetCounter();
        iDiscovery->DeleteResultList();
        iCandidate.Clear();
        iLastResults = iLastServices = 0;
        iChosen = -1;
    } else if (aState == EServiceSearch) {
        iOwn.iMessageText = Text("StrPhonePasskeyInfo");
        iOwn.iHeadingText = Text("StrPhoneCheckFeatures");
        iDiscovery->ResetCounter();
        iDiscovery->PrepareServiceSearch();
        iCandidate.Clear();
        iLastServices = 0;
        if (iStopWait) iStopWaitTimer = Now();
    }
    Layout();
}

void CPhoneDiscoveryGadget::DecideOnResults() {
    iSearching = 0;
    ClearFlashMessage();
    const int32_t count = iDiscovery->ResultCount();
    if (count == 0) {
        Ask(TParamsQueryGadget::KError | TParamsQueryGadget::KSingleContinue, Text("StrNoPhonesFound"),
            Text("StrPhoneUse"), nullptr, KNoPhones);
    } else if (count == 1) {
        TidyNames();
        iMessage.SetLength(0);
        iQuestion = TParamsQueryGadget();
        iQuestion.Set(0, Text("StrPhoneConnectToFmt"), Text("StrCONFIRM"), iDiscovery->Result(0).iName, nullptr);
        OpenGadget(KQuery, &iQuestion, KConnect);
    } else {
        OpenList();
    }
}

void CPhoneDiscoveryGadget::OpenList() {
    TidyNames();
    iChosen = -1;
    iSearching = 0;
    iList.iDiscovery = iDiscovery;
    iList.iChosenIndex = -1;
    OpenGadget(TParamsBrowsePhones::KGadgetNumber, &iList, KList);
}

void CPhoneDiscoveryGadget::Update() {
    CGenericQueryGadget::Update();
    if (iController && iController->CurrentGadget() != this) return;
    if (!iDiscovery) return;
    switch (iState) {
        case EWaitBluetooth: {
            if (Elapsed(iPhaseTimer, KPhaseLimitMs)) {
                Ask(TParamsQueryGadget::KError | TParamsQueryGadget::KSingleContinue, Text("StrNoPhonesFound"),
                    Text("StrPhoneUse"), nullptr, KNoPhones);
                return;
            }
            auto* environment = Environment();
            const auto* onOff = environment ? environment->BluetoothSwitch() : nullptr;
            if (!onOff || onOff->State() != 1) EnterState(EDeviceSearch);
            return;
        }
        case EDeviceSearch: UpdateDeviceSearch(); return;
        case EServiceSearch: UpdateServiceSearch(); return;
        case ESetUp: UpdateSetUp(); return;
        default: return;
    }
}

void CPhoneDiscoveryGadget::UpdateDeviceSearch() {
    if (!Elapsed(iPollTimer, KPollMs)) return;
    iPollTimer = Now();
    if (iDiscovery->Counter() == 0) {
        iPhaseTimer = Now();
        if (iDiscovery->StartSearch() != 0) {
            Ask(TParamsQueryGadget::KError, Text("StrPhoneDiscoveryErr"), Text("StrPhoneUse"), nullptr, KSearchFailed);
            return;
        }
        iSearching = 1;
    }
    const int32_t poll = iDiscovery->PollSearch(1);
    if (poll < 0) {
        Ask(TParamsQueryGadget::KError, Text("StrPhoneDiscoveryErr"), Text("StrPhoneUse"), nullptr, KSearchFailed);
        return;
    }
    if (poll == 0 || Elapsed(iPhaseTimer, KPhaseLimitMs)) DecideOnResults();
}

void CPhoneDiscoveryGadget::Creep(int32_t aLimit) {
    if (!Elapsed(iProgressTimer, KCreepMs)) return;
    iProgressTimer = Now();
    if (iProgress < aLimit) iProgress = iProgress + 5 > aLimit ? aLimit : iProgress + 5;
}

void CPhoneDiscoveryGadget::UpdateServiceSearch() {
    if (iStopWait) {
        Creep(10);
        if (!Elapsed(iStopWaitTimer, KStopWaitMs)) return;
        iStopWait = 0;
        iPhaseTimer = Now();
    }
    if (Elapsed(iPhaseTimer, KPhaseLimitMs)) {
        ClearFlashMessage();
        Ask(TParamsQueryGadget::KError, Text("StrProfileDiscoveryErr"), -1, CandidateName(), KServiceFailed);
        return;
    }
    if (!Elapsed(iPollTimer, KPollMs)) return;
    iPollTimer = Now();
    if (iDiscovery->Counter() == 0) {
        iDiscovery->SetPairingOption(1);
        iDiscovery->SetPin(bluetooth_interface::CDeviceDiscovery::KDefaultPin);
        iProgressTimer = Now();
        if (iChosen < 0 || iChosen >= iDiscovery->ResultCount() ||
            iDiscovery->StartServiceSearch(iDiscovery->Result(iChosen), &iCandidate) != 0) {
            Ask(TParamsQueryGadget::KError, Text("StrProfileDiscoveryErr"), -1, CandidateName(), KServiceFailed);
            return;
        }
        // The back-ends count device searches themselves; a service
        // search is counted here, so that it is started once.
        iDiscovery->IncrementCounter();
    }
    const int32_t poll = iDiscovery->PollServiceSearch(1);
    if (poll > 0) {
        Creep(10);
        return;
    }
    if (poll < 0) {
        Ask(TParamsQueryGadget::KError, Text("StrProfileDiscoveryErr"), -1, CandidateName(), KServiceFailed);
        return;
    }
    Raise(10);
    if (iCandidate.ProfileCount() > 0) ServicesFound();
    else Ask(TParamsQueryGadget::KError, Text("StrProfileDiscoveryErr"), -1, CandidateName(), KServiceFailed);
}

void CPhoneDiscoveryGadget::ServicesFound() {
    ClearFlashMessage();
    const bool audio = bluetooth_interface::UnitHasHandsFreeAudio();
    const bool data = bluetooth_interface::UnitHasBluetoothOrGprs();
    const bool usable = (audio && iCandidate.HasProfile(bluetooth_interface::KServiceHandsFreeGateway)) ||
                        (data && iCandidate.HasProfile(bluetooth_interface::KServiceDialUpNetworking));
    if (!usable) {
        iResult = -2;
        Ask(TParamsQueryGadget::KSingleContinue, Text("StrPhoneInvalid"), -1, CandidateName(), KUnusable);
        return;
    }
    iResult = 0;
    if (CDeviceInfo* current = CurrentPhone(*this)) current->Assign(iCandidate);
    EnterSetUp();
}

void CPhoneDiscoveryGadget::EnterSetUp() {
    iState = ESetUp;
    iPhaseTimer = Now();
    iOwn.iMessageText = Text("StrPhonePasskeyInfo");
    iOwn.iHeadingText = Text("StrPhoneCheckFeatures");
    iStep = 0;
    iStepEntries = 0;
    iFlags = 0;
    const bool audio = bluetooth_interface::UnitHasHandsFreeAudio();
    if (audio && iCandidate.HasProfile(bluetooth_interface::KServiceHandsFreeGateway)) iFlags |= KHandsFree | KBookAt | KMessages;
    if (bluetooth_interface::UnitHasBluetoothOrGprs() && iCandidate.HasProfile(bluetooth_interface::KServiceDialUpNetworking))
        iFlags |= KDialUp;
    if (audio) {
        // Profile class 2 stands for the phone book read by the platform.
        for (int32_t i = 0; i < iCandidate.ProfileCount(); ++i)
            if (iCandidate.Profile(i).iServiceClass == 2) iFlags |= KBookClass2;
        if (iCandidate.HasProfile(bluetooth_interface::KServiceIrmcSync)) iFlags |= KBookIrmc;
    } else {
        iStep = 9;
        iStepTimer = Now();
    }
    Layout();
}

void CPhoneDiscoveryGadget::UpdateSetUp() {
    IBtPhone* phone = Phone(*this);
    CDeviceInfo* current = CurrentPhone(*this);
    if (iStep >= 4 && iStep < 9) iOwn.iMessageText = Text("StrProfileDiscovery"), iOwn.iText[0] = CandidateName();
    switch (iStep) {
        case 0:
            // The access-point probe of the phone is not run here: the
            // maker and model are learnt from the hands-free set-up.
            if (IsFeatureEnabled(KFeatureManagement))
                std::fputs("CPhoneDiscoveryGadget : DISABLED APND in pairing phase.\n", stderr);
            if (current) std::memset(&current->MakerModel(), 0, sizeof(current->MakerModel()));
            iStepTimer = Now();
            iStep = 1;
            Raise(20);
            return;
        case 1:
            if (CGameSettings* settings = GetSettings()) (*settings)[KHandsFreeWord] = 1;
            if (!phone || phone->StartLink() != 0) {
                Ask(TParamsQueryGadget::KError, Text("StrPhoneDiscoveryErr"), Text("StrPhoneUse"), nullptr,
                    KSearchFailed);
                return;
            }
            iStep = 2;
            Raise(40);
            return;
        case 2:
            iStepTimer = Now();
            if ((iFlags & KHandsFree) && phone->InitHFHandler(0) == 0) {
                phone->StartHandsFreeSetUp();
                iStep = 3;
                return;
            }
            iFlags &= ~KHandsFree;
            iStep = 4;
            Raise(60);
            return;
        case 3: {
            if (Elapsed(iStepTimer, KPhaseLimitMs)) {
                phone->CancelSetUp();
                iFlags &= ~KHandsFree;
                iStep = 4;
                Raise(60);
                return;
            }
            auto* delegate = phone->HandsFreeDelegate();
            const int32_t status = delegate ? delegate->ServiceLevel() : -1;
            if (status == -1) return;
            if (status == 0) {
                Ask(TParamsQueryGadget::KError, Text("StrProfileDiscoveryErr"), -1,
                    phone->IsLinkUp() ? CandidateName() : GetText(Text("StrPhoneMsgDisconnected")), KSetUpFailed);
                return;
            }
            iStep = 4;
            Raise(60);
            return;
        }
        case 4:
            iStepTimer = Now();
            if ((iFlags & KBookAt) && phone->InitGSM0707Handler(0) == 0) {
                phone->StartPhoneBookSetUp(1);
                iStep = 5;
                return;
            }
            iFlags &= ~KBookAt;
            iStep = 6;
            Raise(80);
            return;
        case 5:
        case 7: {
            const bool book = iStep == 5;
            const int32_t flag = book ? KBookAt : KMessages;
            const int32_t next = book ? 6 : 9;
            const int32_t progress = book ? 80 : 100;
            if (Elapsed(iStepTimer, KPhaseLimitMs)) {
                phone->CancelSetUp();
                iFlags &= ~flag;
                iStep = next;
                Raise(progress);
                if (next == 9) iStepTimer = Now();
                return;
            }
            int32_t status = -1;
            if (book) {
                if (auto* d = phone->PhoneBookDelegate()) status = d->SetupState();
            } else if (auto* d = phone->MessageDelegate()) {
                status = d->SetupState();
            }
            if (status == -1) return;
            if (status == 1) {
                const bool works = book ? phone->HasPhoneBookFeature(KBookOverAt) : phone->HasMessageFeature(KSendsMessages);
                if (!works) iFlags &= ~flag;
            } else {
                if (phone->HasTimedOut() || !phone->IsLinkUp()) {
                    Ask(TParamsQueryGadget::KError, Text("StrProfileDiscoveryErr"), -1,
                        phone->IsLinkUp() ? CandidateName() : GetText(Text("StrPhoneMsgDisconnected")), KSetUpFailed);
                    return;
                }
                iFlags &= ~flag;
            }
            iStep = next;
            Raise(progress);
            if (next == 9) iStepTimer = Now();
            return;
        }
        case 6:
            iStepTimer = Now();
            if ((iFlags & KMessages) && phone->InitGSM0705Handler(0) == 0) {
                phone->StartMessageSetUp(1);
                iStep = 7;
                return;
            }
            iFlags &= ~KMessages;
            iStep = 9;
            Raise(100);
            return;
        case 9:
            Raise(100);
            if (Elapsed(iStepTimer, KSummaryWaitMs)) iStep = 10;
            return;
        case 10:
            if (OneOf(DeviceModel(), {2, 3}) && (iFlags & KHandsFree) && !iMicrophoneAsked) {
                iMicrophoneAsked = 1;
                OpenGadget(KMicrophonePreference, nullptr, KMicrophone);
                return;
            }
            iState = EFinished;
            Summary();
            return;
        default: return;
    }
}

void CPhoneDiscoveryGadget::Summary() {
    IBtPhone* phone = Phone(*this);
    CDeviceInfo* current = CurrentPhone(*this);
    if (!iFlags) {
        Ask(TParamsQueryGadget::KSingleContinue, Text("StrPhoneInvalid"), -1, CandidateName(), KUnusable);
        return;
    }
    if (phone) {
        phone->ApplyPhoneCaps();
        if (!phone->HasPhoneBookFeature(KBookOverAt)) iFlags &= ~KBookAt;
        if (!phone->HasMessageFeature(KSendsMessages)) iFlags &= ~KMessages;
    }
    const bool audio = bluetooth_interface::UnitHasHandsFreeAudio();
    const bool gateway = current && current->HasProfile(bluetooth_interface::KServiceHandsFreeGateway);
    const int32_t bookIndex = phone ? phone->PhoneBookProfileIndex() : -1;
    const bool bookEntry = current && bookIndex >= 0 && bookIndex < current->ProfileCount();
    const uint32_t bookBits = bookEntry ? uint32_t(current->Profile(bookIndex).iExtraValue) : 0;
    Tbuf<256> list;
    auto add = [&](const char* aName) {
        if (list.ByteLength() > 0) list.Append(Tptr(", "));
        list.Append(Tptr(GetText(Text(aName))));
    };
    if (iFlags & KHandsFree) add("StrHandsfree");
    if ((iFlags & KDialUp) && IsFeatureEnabled(KFeatureDialUp)) add("StrDUN");
    if ((iFlags & KBookAt) ? (bookBits & KBookOverAt) != 0 : (iFlags & (KBookClass2 | KBookIrmc)) != 0) add("StrPhonebook");
    if ((iFlags & KHandsFree) && audio && gateway && (bookBits & KDtmf)) add("StrDTMF");
    const char* name = CandidateName();
    iQuestion = TParamsQueryGadget();
    if ((iFlags & KHandsFree) && audio && gateway) {
        Tbuf<64> device;
        device.CopyZ(name[0] ? name : GetText(Text("StrPhoneUse")));
        FillText(Tptr(GetText(Text("StrHandsfreeReady"))), {device, list}, iMessage);
        iSecond.CopyZ(GetText(Text(iFirstRun ? "StrPhoneFirstStepDone" : "StrThanks")));
    } else {
        FillText(Tptr(GetText(Text("StrPhoneGrantedDetail"))), list, iMessage);
        iSecond.CopyZ(name);
    }
    iQuestion.Set(TParamsQueryGadget::KSingleContinue, Text("StrFmt"), -1, iMessage.PtrZ(), iSecond.PtrZ());
    iQuestion.iAffirmativeText = 6;
    iQuestion.iNegativeText = -1;
    OpenGadget(KQuery, &iQuestion, KSummary);
}

void CPhoneDiscoveryGadget::Store() {
    CGameSettings* settings = GetSettings();
    CDeviceInfo* current = CurrentPhone(*this);
    if (current) current->DunSettings().Clear();
    if (settings && current) {
        if (!bluetooth_interface::UnitHasHandsFreeAudio()) settings->iPairedPhones.Clear();
        settings->iPairedPhones.Add(*current);
    }
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
    if ((iFlags & KDialUp) && !SettingsWord(KDataWord)) {
        FlashTextById(Text("StrGPRSDisabled"), 5000);
    } else if (!(iFlags & KDialUp) && IsFeatureEnabled(KFeatureDialUp)) {
        Ask(TParamsQueryGadget::KSingleContinue, Text("StrDUNMissing"), -1, CandidateName(), KDialUpMissing);
        return;
    }
    ChildResult(KDataReady);
}

void CPhoneDiscoveryGadget::EndStep() {
    IBtPhone* phone = Phone(*this);
    CDeviceInfo* current = CurrentPhone(*this);
    const int32_t bookIndex = phone ? phone->PhoneBookProfileIndex() : -1;
    const bool bookEntry = current && bookIndex >= 0 && bookIndex < current->ProfileCount();
    const uint32_t bookBits = bookEntry ? uint32_t(current->Profile(bookIndex).iExtraValue) : 0;
    const bool offered = bookEntry && (((iFlags & KBookAt) && (bookBits & KBookOverAt)) || (iFlags & (KBookClass2 | KBookIrmc)));
    if (iFirstRun || !offered) {
        CloseWith(0);
        return;
    }
    Tbuf<64> unit;
    GetDeviceName(unit);
    FillText(Tptr(GetText(Text("StrFmtAskXferPB"))), unit, iMessage);
    iQuestion = TParamsQueryGadget();
    const bool overAt = (bookBits & KBookOverAt) && !(iFlags & (KBookClass2 | KBookIrmc));
    const bool simOnly = overAt && phone->HasPhoneBookFeature(KBookOnSim) && !phone->HasPhoneBookFeature(KBookOnPhone) &&
                         !phone->HasPhoneBookFeature(KBookOther);
    if (simOnly) {
        iSecond.CopyZ(GetText(Text("StrPhoneGetNumbers")));
        iSecond.Append(Tptr(" (SIM)"));
        iQuestion.Set(0, Text("StrFmt"), -1, iMessage.PtrZ(), iSecond.PtrZ());
    } else {
        iQuestion.Set(0, Text("StrFmt"), Text("StrPhoneGetNumbers"), iMessage.PtrZ(), nullptr);
    }
    OpenGadget(KQuery, &iQuestion, KBookQuestion);
}

void CPhoneDiscoveryGadget::CloseWith(int32_t aResult) {
    iResult = aResult;
    Close();
}

void CPhoneDiscoveryGadget::ChildResult(int32_t aCode) {
    const bool yes = iQuestion.iAnswerAffirmative && !iQuestion.iAnswerCancelled;
    IBtPhone* phone = Phone(*this);
    switch (aCode) {
        case KSearchFailed:
            iSearching = 0;
            if (yes && iState == ESetUp) EnterSetUp();
            else if (yes) EnterState(iState);
            else CloseWith(-2);
            return;
        case KServiceFailed:
            if (yes) EnterState(iState);
            else CloseWith(-2);
            return;
        case KNoPhones:
        case KUnusable: CloseWith(-2); return;
        case KList:
            iChosen = iList.iChosenIndex;
            if (iChosen >= 0 && iChosen < iDiscovery->ResultCount()) EnterState(EServiceSearch);
            else CloseWith(-2);
            return;
        case KSummary:
            if (!bluetooth_interface::UnitHasHandsFreeAudio()) {
                ChildResult(KAuthorised);
                return;
            }
            {
                Tbuf<64> unit;
                GetDeviceName(unit);
                iQuestion = TParamsQueryGadget();
                iQuestion.SetWithText(TParamsQueryGadget::KSingleContinue, Text("StrPhoneAuthorizeFmt"),
                                      Text("StrPairTitle2"), unit);
                iQuestion.iAffirmativeText = 6;
                iQuestion.iNegativeText = -1;
                OpenGadget(KQuery, &iQuestion, KAuthorised);
            }
            return;
        case KAuthorised: Store(); return;
        case KDataReady:
        case KDialUpMissing: EndStep(); return;
        case KBookQuestion:
            if (yes && phone) {
                FlashTextById(Text("StrRetrievePhonebook"), 1502);
                phone->DownloadPhoneBook();
            }
            CloseWith(0);
            return;
        case KKeepOld:
            if (yes) {
                if (phone) phone->SetProfilesSuspended(0);
                if (CDeviceInfo* current = CurrentPhone(*this)) current->Assign(iSaved);
                if (phone && phone->PrepareConnection(0) == 0 && bluetooth_interface::UnitHasHandsFreeAudio() &&
                    phone->HasHandsFree())
                    FlashTextById(Text("StrPhoneMsgConnecting2"), 3002);
            } else if (phone) {
                phone->RemovePhone(0);
            }
            iResult = -2;
            Suspend(0);
            CGenericQueryGadget::Close();
            return;
        case KSetUpFailed:
            if (yes) {
                iStep = iStep == 3 ? 2 : iStep == 5 ? 4 : 6;
                return;
            }
            if (iStep == 3) {
                iFlags &= ~0x3B;
                iStep = 9;
                iStepTimer = Now();
                iCandidate.ForgetProfile(bluetooth_interface::KServiceHandsFreeGateway);
                if (CDeviceInfo* current = CurrentPhone(*this))
                    current->ForgetProfile(bluetooth_interface::KServiceHandsFreeGateway);
                if (phone) phone->CloseHFHandler();
                if (!((iFlags & KDialUp) && IsFeatureEnabled(KFeatureDialUp))) CloseWith(-2);
            } else if (iStep == 5) {
                iFlags &= ~KBookAt;
                iStep = 6;
            } else {
                iFlags &= ~KMessages;
                iStep = 9;
                iStepTimer = Now();
            }
            return;
        case KFirstChosen: EnterState(EServiceSearch); return;
        case KMicrophone:
            iStepTimer = Now();
            iStep = 9;
            iState = ESetUp;
            return;
        case KConnect:
            if (yes) {
                iChosen = 0;
                iSearching = 0;
                EnterState(EServiceSearch);
            } else {
                iChosen = -1;
                FlashTextById(Text("StrCommErrorCancel"), 1500);
                CloseWith(-2);
            }
            return;
        default: return;
    }
}

void CPhoneDiscoveryGadget::Draw() {
    if (iDiscovery && iState == EDeviceSearch && iSearching && iDiscovery->ResultCount() > iLastResults) {
        iLastResults = iDiscovery->ResultCount();
        iOwn.iAffirmativeText = Text("StrStop");
        iOwn.iAnswerMessageText = -1;
        ShowFlashMessage(iDiscovery->Result(iLastResults - 1).iName, 2500);
        iPhaseTimer = Now();
    } else if (iState == EServiceSearch && iCandidate.ProfileCount() > iLastServices) {
        iLastServices = iCandidate.ProfileCount();
        const char* name = iCandidate.Profile(iLastServices - 1).iName;
        if (name[0]) ShowFlashMessage(name, 2500);
        iPhaseTimer = Now();
    }
    CGenericQueryGadget::Draw();
}

void CPhoneDiscoveryGadget::Close() {
    // The own dialog's button: an abort, or the stop of a search.
    const bool aborted = iOwn.iAnswerCancelled || iOwn.iAnswerAffirmative;
    iOwn.iAnswerCancelled = iOwn.iAnswerAffirmative = 0;
    if (aborted && iDiscovery) {
        if (iState == EWaitBluetooth || iState == EDeviceSearch) {
            iDiscovery->StopSearch();
            iStopWait = 1;
        } else if (iState == EServiceSearch) {
            iDiscovery->CancelServiceSearch();
        }
        if (iState == EDeviceSearch && iSearching && iDiscovery->ResultCount() > 0) {
            OpenList();
            return;
        }
    }
    if (iResult != 0 || aborted) {
        if (IBtPhone* phone = Phone(*this)) phone->CancelSetUp();
        if (OneOf(DeviceModel(), {5, 10, 14, 15, 19, 21, 23, 25, 26, 37, 38, 39}) && iSaved.HasAddress() &&
            iState != EFinished + 1) {
            iState = EFinished + 1;  // asked once
            iQuestion = TParamsQueryGadget();
            iQuestion.Set(0, Text("StrPhoneKeepPair"), -1, iSaved.Name(), nullptr);
            OpenGadget(KQuery, &iQuestion, KKeepOld);
            return;
        }
        // The previous phone stays.
        if (CDeviceInfo* current = CurrentPhone(*this)) current->Assign(iSaved);
    }
    Suspend(0);
    CGenericQueryGadget::Close();
}
