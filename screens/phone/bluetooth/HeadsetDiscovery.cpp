// The headset and hi-fi unit pairing flow: the introduction, the device
// search, the service search with the PIN (from a PIN file, the maker's
// headsets' own, or one the user types), the connection of the headset
// link, the sound test and the records kept.
#include <cstdio>
#include <cstring>
#include <new>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentHeadUnit.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceManager.h"
#include "device/files/FileManager.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/TextUtil.h"
#include "phone/at/HeadSetHandler.h"
#include "phone/handler/PhoneHandler.h"
#include "screens/phone/bluetooth/BluetoothScreens.h"
#include "screens/preferences/DeviceSettings.h"
#include "ui/framework/GadgetController.h"
#include "ui/generic/InputScreen.h"

using bluetooth_interface::CDeviceInfo;
using bluetooth_screens::Phone;

namespace {
enum : int32_t {
    KTestDone = 200, KHsSearchFailed = 90000, KHsRetry = 90001, KNoDevices = 90002, KNoServices = 90003,
    KNoServicesAfterPin = 90004, KSuccess = 90006, KInvalid = 90007, KKeepPrevious = 90012, KNotResponding = 90013,
    KHsList = 90014, KIntroduction = 90015, KRemoved = 90017, KPinEntered = 90018, KPinEnteredHiFi = 90020,
    KPinRequired = 90022, KAskAgain = 90025, KKeepHiFi = 90026,
};
constexpr int32_t KHsQuery = 24, KTestScreen = 106, KInput = 35;
constexpr int64_t KHsPollMs = 100, KHsPhaseMs = 120000, KHsStopWaitMs = 11000, KAudioMs = 60000, KHiFiWaitMs = 3000,
                  KReconnectMs = 20000;
constexpr int32_t KServiceHeadset = 0x1108, KServiceHiFiAudio = 0x110A;
constexpr const char* KDefaultModelNames[3] = {"HVX407", "HVX-407", "Pelmar Headset"};
constexpr const char* KMakerHeadsetPin = "7295";
constexpr int32_t KMaxLine = 127;

// The headset wording and its hi-fi twin.
constexpr const char* KTwins[][2] = {
    {"StrHeadsetConnectHowto", "StrHiFiConnectHowto"},
    {"StrHeadsetGranted", "StrHiFiGranted"},
    {"StrHeadsetMsgDisconnected", "StrHiFiMsgDisconnected"},
    {"StrHeadsetConnecting", "StrHiFiConnecting"},
    {"StrHeadsetNotResponding", "StrHiFiNotResponding"},
    {"StrHeadsetDiscovery", "StrHiFiDiscovery"},
    {"StrHeadsetInvalid", "StrHiFiInvalid"},
    {"StrNoHeadsetsFoundTitle", "StrNoHiFiFoundTitle"},
    {"StrNoHeadsetsFound", "StrNoHiFiFound"},
    {"StrNoHeadsetProfilesFound", "StrNoHiFiProfilesFound"},
    {"StrHeadsetDiscoveryErr", "StrHiFiDiscoveryErr"},
    {"StrHeadsetProfileDiscoveryErr", "StrHiFiProfileDiscoveryErr"},
    {"StrHeadsetProfileDiscovery", "StrHiFiProfileDiscovery"},
    {"StrHeadsetKeepPair", "StrHiFiKeepPair"},
    {"StrHeadsetWizardRemovedPair", "StrHiFiWizardRemovedPair"},
    {"StrHeadsetWizardCancelled", "StrHiFiWizardCancelled"},
    {"StrHeadsetWizardCancelConfirm", "StrHiFiWizardCancelConfirm"},
    {"StrHeadsetPassKey", "StrHiFiPassKey"},
    {"StrHeadset", "StrAudioPreferences"},
};

bool SameCaseless(const char* aA, const char* aB) {
    for (;; ++aA, ++aB) {
        char a = *aA, b = *aB;
        if (a >= 'A' && a <= 'Z') a = char(a + 32);
        if (b >= 'A' && b <= 'Z') b = char(b + 32);
        if (a != b) return false;
        if (!a) return true;
    }
}

void CopyText(char* aOut, size_t aSize, const char* aText) { std::snprintf(aOut, aSize, "%s", aText ? aText : ""); }
}  // namespace

CHeadSetDiscoveryGadget::CHeadSetDiscoveryGadget(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "CHeadSetDiscoveryGadget";
}

CHeadSetDiscoveryGadget::~CHeadSetDiscoveryGadget() {
    delete iDiscovery;
    delete iPinInput;
    delete iTest;
}

int32_t CHeadSetDiscoveryGadget::Text(const char* aName) const {
    if (iMode != EHeadset)
        for (const auto& twin : KTwins)
            if (std::strcmp(twin[0], aName) == 0) return bluetooth_screens::Text(twin[1]);
    return bluetooth_screens::Text(aName);
}

CDeviceInfo* CHeadSetDiscoveryGadget::Record(int32_t aIndex) {
    CGameSettings* settings = GetSettings();
    return settings ? &settings->iDevices[aIndex] : nullptr;
}

static bluetooth_interface::IHeadSet* HeadSetOf(CGameEnvironment* aEnvironment) {
    return aEnvironment && aEnvironment->Phone() ? aEnvironment->Phone()->HeadSet() : nullptr;
}

void CHeadSetDiscoveryGadget::StartStereo() {
    if (iEnvironment && iEnvironment->HeadUnit()) iEnvironment->HeadUnit()->Start();
}

void CHeadSetDiscoveryGadget::StopStereo() {
    if (iEnvironment && iEnvironment->HeadUnit()) iEnvironment->HeadUnit()->Stop();
}

void CHeadSetDiscoveryGadget::ResetModelNames() {
    for (int32_t i = 0; i < 3; ++i) CopyText(iModelNames[i], sizeof iModelNames[i], KDefaultModelNames[i]);
}

int32_t CHeadSetDiscoveryGadget::ModelClass(const char* aName) const {
    if (iMode != EHeadset || !aName) return 0;
    if (SameCaseless(aName, iModelNames[0]) || SameCaseless(aName, iModelNames[1])) return 1;
    return SameCaseless(aName, iModelNames[2]) ? 2 : 0;
}

void CHeadSetDiscoveryGadget::MakeDisplayName(const char* aName, Tdes& aOut) const {
    const char* name = aName ? aName : "";
    if (ModelClass(name) != 0 && std::strcmp(name, "Pelmar Headset") != 0) {
        FillText(Tptr("Pelmar Headset (%s)"), Tptr(name), aOut);
    } else {
        aOut.CopyZ(name);
    }
}

int32_t ReadHeadsetPinFile(const Tdes& aPath, char* aPin, int32_t aPinSize, char* aModel, int32_t aModelSize) {
    RGameFile file;
    if (file.Open(aPath) != 0) return 0;
    char line[KMaxLine + 1];
    for (int32_t number = 0; number < 2; ++number) {
        // A longer line is cut to its first 127 characters.
        if (file.ReadWholeLine(line, sizeof line) < 0) break;
        size_t length = std::strlen(line);
        while (length > 0 && uint8_t(line[length - 1]) <= 32) line[--length] = 0;
        // The PIN keeps what fits its 32 bytes: 31 characters.
        if (number == 0) CopyText(aPin, size_t(aPinSize), line);
        else CopyText(aModel, size_t(aModelSize), line);
    }
    file.Close();
    return 1;
}

// The PIN file of the mode: the PIN from its first line, the first model
// name from its second. 1 when it was read.
int32_t CHeadSetDiscoveryGadget::ReadPinFile() {
    Tbuf<512> path;
    CFileManager::ResolveFile(KPinFileKind, Tptr(iMode == EHeadset ? KHeadsetPinFile : KHiFiPinFile), &path);
    if (!FileExistsCached(path)) return 0;
    CopyText(iPin, sizeof iPin, bluetooth_interface::CDeviceDiscovery::KDefaultPin);
    ResetModelNames();
    return ReadHeadsetPinFile(path, iPin, int32_t(sizeof iPin), iModelNames[0], int32_t(sizeof iModelNames[0]));
}

void CHeadSetDiscoveryGadget::ComputePin() {
    iPinFromFile = ReadPinFile();
    if (iPinFromFile) return;
    if (iMode == EHeadset && iChosenClass == 1) {
        CopyText(iPin, sizeof iPin, KMakerHeadsetPin);
    } else if (iMode == EHeadset && iChosenClass == 2) {
        CopyText(iPin, sizeof iPin, bluetooth_interface::CDeviceDiscovery::KDefaultPin);
    } else if (iUserPinEntered) {
        CopyText(iPin, sizeof iPin, iUserPin.PtrZ());
    } else {
        CopyText(iPin, sizeof iPin, bluetooth_interface::CDeviceDiscovery::KDefaultPin);
    }
    ResetModelNames();
}

void CHeadSetDiscoveryGadget::Start(void* aParameters) {
    iMode = aParameters ? *static_cast<int32_t*>(aParameters) : EHeadset;
    if (iMode < EHeadset || iMode > EHiFi) iMode = EHeadset;
    iOwn = TParamsQueryGadget();
    iOwn.Set(TParamsQueryGadget::KBusy, Text("StrHeadsetDiscovery"), Text("StrHeadset"), nullptr, nullptr);
    Reset();
    CGenericQueryGadget::Start(&iOwn);
    Prepare();
}

void CHeadSetDiscoveryGadget::Reset() {
    iResult = 0;
    iState = EIntroduction;
    iSubStep = iFlags = iStopWait = iRetries = iLastResults = iLastServices = iSearching = iChosenClass = 0;
    iPollTimer = iPhaseTimer = iStepTimer = iStopWaitTimer = iReconnectWait = 0;
    iHasSavedOther = 0;
    CDeviceInfo* headset = HeadsetRecord();
    CDeviceInfo* hifi = HiFiRecord();
    iSaved.Clear();
    iSavedOther.Clear();
    if (iMode == EHeadset) {
        if (headset) iSaved.Assign(*headset);
        if (hifi && hifi->HasProfile(bluetooth_interface::KServiceSerialPort)) {
            iSavedOther.Assign(*hifi);
            iHasSavedOther = 1;
        }
    } else {
        if (hifi) iSaved.Assign(*hifi);
        if (headset) {
            iSavedOther.Assign(*headset);
            iHasSavedOther = 1;
        }
    }
    iChosen = 0;
    if (!iTest) iTest = new (std::nothrow) TParamsHeadsetTest;
    if (iTest) {
        iTest->iMode = iMode == EHeadset ? 0 : 1;
        iTest->iInstruction = nullptr;
        iTest->iResult = 0;
    }
    ResetModelNames();
    iUserPin.SetLength(0);
    iUserPinEntered = 0;
    if (!iPinInput) iPinInput = new (std::nothrow) TParamsGenericInputGadget;
    if (iPinInput) iPinInput->Reset(1);
    if (iMode == EHeadset)
        if (auto* link = HeadSetOf(iEnvironment)) link->Stop();
}

void CHeadSetDiscoveryGadget::Prepare() {
    if (!iDiscovery) iDiscovery = bluetooth_interface::NewDeviceDiscovery();
    if (!iDiscovery) {
        iResult = 0;
        CGenericQueryGadget::Close();
        return;
    }
    Tbuf<512> browser;
    CFileManager::ResolveFile(KPinFileKind, Tptr(KBrowserFile), &browser);
    iBrowseList = iMode == EHiFiAsk || FileExistsCached(browser) ? 1 : 0;
    if (auto* link = HeadSetOf(iEnvironment)) link->SetSetupMode(1);
    iReconnectWait = 0;
    iOwn.iAffirmativeText = 8;
    iOwn.iNegativeText = -1;
    iOwn.iCancelledOnAnswer = 1;
    // Only its button stops the flow: a stray tap on the progress does not.
    iOwn.iTapNeedsButton = 1;
    if (iMode != EHiFiAsk) {
        EnterState(EIntroduction);
        return;
    }
    if (bluetooth_interface::IBtPhone* phone = Phone(*this)) {
        phone->SetAudioOnUnit(0);
        if (phone->IsLinkUp() == 0) iReconnectWait = Now();
    }
    Tbuf<128> name;
    CDeviceInfo saved;
    saved.Assign(iSaved);
    MakeDisplayName(saved.Name(), name);
    FillText(Tptr(GetText(bluetooth_screens::Text("StrHiFiKeepPair"))), name, iMessage);
    iQuestion = TParamsQueryGadget();
    iQuestion.Set(0, bluetooth_screens::Text("StrFmt"), -1, iMessage.PtrZ(), nullptr);
    OpenGadget(KHsQuery, &iQuestion, KKeepHiFi);
}

void CHeadSetDiscoveryGadget::Ask(int32_t aKind, const char* aMessage, const char* aCaption, const char* aText,
                                  int32_t aCode) {
    iQuestion = TParamsQueryGadget();
    iQuestion.Set(aKind, Text(aMessage), aCaption ? Text(aCaption) : -1, aText, nullptr);
    if (aKind & TParamsQueryGadget::KSingleContinue) {
        iQuestion.iAffirmativeText = 6;
        iQuestion.iNegativeText = -1;
    }
    OpenGadget(KHsQuery, &iQuestion, aCode);
}

void CHeadSetDiscoveryGadget::EnterState(int32_t aState) {
    iState = aState;
    iPhaseTimer = Now();
    iPollTimer = 0;
    iOwn.iAnswerMessageText = bluetooth_screens::Text("StrCommErrorCancel");
    if (aState >= EServiceSearch) {
        iOwn.iMessageText = Text("StrHeadsetProfileDiscovery");
        iOwn.iText[0] = iDisplayName.PtrZ();
    } else {
        iOwn.iMessageText = Text("StrHeadsetDiscovery");
        iOwn.iText[0] = nullptr;
    }
    iOwn.iHeadingText = Text("StrHeadset");
    switch (aState) {
        case EIntroduction:
            iQuestion = TParamsQueryGadget();
            iQuestion.Set(0, Text("StrHeadsetConnectHowto"),
                          iMode == EHiFiAsk ? bluetooth_screens::Text("StrHiFiConnect") : -1, nullptr, nullptr);
            iQuestion.iAffirmativeText = bluetooth_screens::Text("StrOk");
            iQuestion.iNegativeText = bluetooth_screens::Text("StrCancel");
            OpenGadget(KHsQuery, &iQuestion, KIntroduction);
            return;
        case EDeviceSearch:
            iDiscovery->ResetCounter();
            iDiscovery->DeleteResultList();
            iCandidate.Clear();
            iLastResults = iLastServices = 0;
            iStopWait = 0;
            iUserPin.SetLength(0);
            iUserPinEntered = 0;
            break;
        case EServiceSearch:
        case EPinServiceSearch:
            iDiscovery->ResetCounter();
            iDiscovery->PrepareServiceSearch();
            iCandidate.Clear();
            iRetries = 1;
            if (iStopWait) iStopWaitTimer = Now();
            break;
        case EConnection:
            iSubStep = iMode == EHeadset ? 0 : 10;
            if (iMode != EHeadset) iFlags |= 1;
            if (iCandidate.HasProfile(KServiceHeadset)) iFlags |= 1;
            break;
        case EHiFiWait: iSubStep = 0; break;
        default: break;
    }
    Layout();
}

void CHeadSetDiscoveryGadget::Update() {
    CGenericQueryGadget::Update();
    if (iController && iController->CurrentGadget() != this) return;
    if (!iDiscovery) return;
    switch (iState) {
        case EDeviceSearch: UpdateSearch(); return;
        case EServiceSearch: UpdateServiceSearch(false); return;
        case EPinServiceSearch: UpdateServiceSearch(true); return;
        case EConnection: UpdateConnection(); return;
        case EHiFiWait:
            if (iSubStep == 0) {
                iSubStep = 1;
                iStepTimer = Now();
            } else if (Elapsed(iStepTimer, KHiFiWaitMs)) {
                iDiscovery->PlatformWait();
                EnterState(EConnection);
            }
            return;
        default: return;
    }
}

void CHeadSetDiscoveryGadget::UpdateSearch() {
    if (!Elapsed(iPollTimer, KHsPollMs)) return;
    iPollTimer = Now();
    if (iDiscovery->Counter() == 0) {
        iPhaseTimer = Now();
        if (iMode != EHeadset && iReconnectWait) {
            bluetooth_interface::IBtPhone* phone = Phone(*this);
            if (!Elapsed(iReconnectWait, KReconnectMs) && phone && !phone->IsLinkUp()) return;
            iReconnectWait = 0;
        }
        if (iMode != EHeadset) iDiscovery->SetPhoneSearch(1);
        else iDiscovery->SetHeadsetSearch(1);
        if (iDiscovery->StartSearch() != 0) {
            Ask(TParamsQueryGadget::KError, "StrHeadsetDiscoveryErr", "StrHeadset", nullptr, KHsSearchFailed);
            return;
        }
        iSearching = 1;
    }
    const int32_t poll = iDiscovery->PollSearch(1);
    if (poll < 0) {
        Ask(TParamsQueryGadget::KError, "StrHeadsetDiscoveryErr", "StrHeadset", nullptr, KHsSearchFailed);
        return;
    }
    if (poll == 0 || Elapsed(iPhaseTimer, KHsPhaseMs)) AfterSearch();
}

void CHeadSetDiscoveryGadget::AfterSearch() {
    ClearFlashMessage();
    iSearching = 0;
    if (iMode == EHiFiAsk)
        for (const char* name : iModelNames) iDiscovery->RemoveResultsNamed(name);
    const int32_t count = iDiscovery->ResultCount();
    if (count == 0) {
        Ask(TParamsQueryGadget::KError, "StrNoHeadsetsFound", "StrNoHeadsetsFoundTitle", nullptr, KNoDevices);
    } else if (!iBrowseList || (count == 1 && iMode != EHiFiAsk)) {
        AutomaticPick();
    } else {
        OpenList();
    }
}

void CHeadSetDiscoveryGadget::OpenList() {
    // The list shows each device's own name with its address: the names
    // stay as found, since the maker's models are known by them.
    iList.iDiscovery = iDiscovery;
    iList.iChosenIndex = -1;
    OpenGadget(TParamsBrowsePhones::KGadgetNumber, &iList, KHsList);
}

void CHeadSetDiscoveryGadget::Pick(int32_t aIndex) {
    iChosen = aIndex;
    const char* name = iDiscovery->Result(aIndex).iName;
    iChosenClass = ModelClass(name);
    MakeDisplayName(name, iDisplayName);
}

void CHeadSetDiscoveryGadget::AutomaticPick() {
    int32_t index = 0;
    if (iMode == EHeadset) {
        for (int32_t i = 0; i < iDiscovery->ResultCount(); ++i)
            if (ModelClass(iDiscovery->Result(i).iName) != 0) {
                index = i;
                break;
            }
    }
    Pick(index);
    if (iMode == EHiFiAsk) {
        // The candidate is the unit itself: its audio service only.
        iCandidate.Clear();
        iCandidate.DiscoveryRecord() = iDiscovery->Result(index);
        ComputePin();
        CopyText(iCandidate.Pin(), 32, iPin);
        bluetooth_interface::TPhoneProfileInfo audio;
        audio.Reset();
        audio.iServiceClass = KServiceHiFiAudio;
        iCandidate.AddProfile(audio);
    }
    if (iMode == EHeadset) {
        EnterState(EServiceSearch);
        return;
    }
    iQuestion = TParamsQueryGadget();
    iQuestion.Set(TParamsQueryGadget::KSingleContinue, bluetooth_screens::Text("StrHiFiPinRequired"), -1,
                  iDisplayName.PtrZ(), nullptr);
    iQuestion.iAffirmativeText = 6;
    iQuestion.iNegativeText = -1;
    OpenGadget(KHsQuery, &iQuestion, KPinRequired);
}

void CHeadSetDiscoveryGadget::UpdateServiceSearch(bool aWithPin) {
    if (iStopWait) {
        if (!Elapsed(iStopWaitTimer, KHsStopWaitMs)) return;
        iStopWait = 0;
        iPhaseTimer = Now();
    }
    const char* failText = aWithPin ? "StrNoHeadsetProfilesFound" : "StrNoHeadsetProfilesFound";
    if (Elapsed(iPhaseTimer, KHsPhaseMs)) {
        Ask(TParamsQueryGadget::KError, failText, nullptr, iDisplayName.PtrZ(), aWithPin ? KNoServicesAfterPin : KNoServices);
        return;
    }
    if (!Elapsed(iPollTimer, KHsPollMs)) return;
    iPollTimer = Now();
    if (iDiscovery->Counter() == 0) {
        int32_t started = -1;
        if (aWithPin) {
            iDiscovery->SetPin(iPin);
            started = iDiscovery->PinServiceSearch(iChosen, 0);
            if (started == 0) started = iDiscovery->StartServiceSearch(iDiscovery->Result(iChosen), &iCandidate);
        } else {
            iDiscovery->SetHeadsetSearch(1);
            ComputePin();
            iDiscovery->SetPin(iPin);
            started = iDiscovery->StartServiceSearch(iDiscovery->Result(iChosen), &iCandidate);
        }
        if (started != 0) {
            if (aWithPin) Ask(TParamsQueryGadget::KError, failText, nullptr, iDisplayName.PtrZ(), KNoServicesAfterPin);
            else Ask(TParamsQueryGadget::KError, "StrHeadsetProfileDiscoveryErr", nullptr, iDisplayName.PtrZ(), KHsRetry);
            return;
        }
        // Counted here: the back-ends count only their device searches.
        iDiscovery->IncrementCounter();
    }
    const int32_t poll = iDiscovery->PollServiceSearch(1);
    if (poll > 0) return;
    if (poll < 0) {
        if (aWithPin) Ask(TParamsQueryGadget::KError, failText, nullptr, iDisplayName.PtrZ(), KNoServicesAfterPin);
        else Ask(TParamsQueryGadget::KError, "StrHeadsetProfileDiscoveryErr", nullptr, iDisplayName.PtrZ(), KHsRetry);
        return;
    }
    if (iCandidate.ProfileCount() == 0) {
        if (++iRetries <= 3) {
            iDiscovery->ResetCounter();
            iDiscovery->PrepareServiceSearch();
            iCandidate.Clear();
            return;
        }
        if (aWithPin) {
            // No services after the PIN: the device is taken as it was found.
            CDeviceInfo* hifi = HiFiRecord();
            iCandidate.Clear();
            iCandidate.DiscoveryRecord() = iDiscovery->Result(iChosen);
            CopyText(iCandidate.Pin(), 32, iPin);
            if (hifi) hifi->Assign(iCandidate);
            EnterState(EHiFiWait);
        } else if (iChosenClass == 0 && !iUserPinEntered) {
            AskPin(KPinEntered, "");
        } else {
            Ask(TParamsQueryGadget::KError, "StrNoHeadsetProfilesFound", nullptr, iDisplayName.PtrZ(), KNoServices);
        }
        return;
    }
    CopyText(iCandidate.Pin(), 32, iPin);
    CopyText(iCandidate.DiscoveryRecord().iName, 64, iDisplayName.PtrZ());
    CDeviceInfo* headset = HeadsetRecord();
    CDeviceInfo* hifi = HiFiRecord();
    auto copyService = [&](CDeviceInfo& aTo, int32_t aClass) {
        const int32_t index = iCandidate.FindProfile(aClass, -1);
        if (index >= 0) aTo.AddProfile(iCandidate.Profile(index));
    };
    if (aWithPin) {
        if (hifi) {
            hifi->Clear();
            hifi->DiscoveryRecord() = iCandidate.DiscoveryRecord();
            CopyText(hifi->Pin(), 32, iPin);
        }
        if (iCandidate.HasProfile(bluetooth_interface::KServiceSerialPort) && hifi && headset) {
            copyService(*hifi, bluetooth_interface::KServiceSerialPort);
            headset->Clear();
            headset->DiscoveryRecord() = iCandidate.DiscoveryRecord();
            CopyText(headset->Pin(), 32, iPin);
            copyService(*headset, KServiceHeadset);
        } else if (hifi) {
            hifi->Assign(iCandidate);
        }
        ClearFlashMessage();
        EnterState(EHiFiWait);
        return;
    }
    if (iCandidate.HasProfile(KServiceHeadset) && iCandidate.HasProfile(bluetooth_interface::KServiceSerialPort) && hifi) {
        // A hi-fi unit with a car-stereo link as well.
        hifi->Clear();
        hifi->DiscoveryRecord() = iCandidate.DiscoveryRecord();
        CopyText(hifi->Pin(), 32, iPin);
        copyService(*hifi, bluetooth_interface::KServiceSerialPort);
        StartStereo();
        iState = EFinished;
        if (headset) headset->Assign(iCandidate);
        TestDone(false);
        return;
    }
    ClearFlashMessage();
    if (iCandidate.HasProfile(KServiceHeadset)) {
        if (headset) headset->Assign(iCandidate);
        iResult = 0;
        EnterState(EConnection);
    } else {
        iResult = -2;
        Ask(TParamsQueryGadget::KSingleContinue, "StrHeadsetInvalid", nullptr, iDisplayName.PtrZ(), KInvalid);
    }
}

void CHeadSetDiscoveryGadget::UpdateConnection() {
    bluetooth_interface::IHeadSet* link = HeadSetOf(iEnvironment);
    switch (iSubStep) {
        case 0:
            iStepTimer = Now();
            if (!link || link->StartComms() != 0) {
                Ask(TParamsQueryGadget::KError, "StrHeadsetDiscoveryErr", "StrHeadset", nullptr, KHsSearchFailed);
                return;
            }
            iSubStep = 1;
            return;
        case 1:
            iStepTimer = Now();
            if (iFlags & 1) {
                if (link->StartGateway(0) != 0) {
                    iFlags &= ~1;
                    iSubStep = 10;
                } else {
                    link->ConnectAudio();
                    iSubStep = 2;
                }
            } else {
                iSubStep = 10;
            }
            return;
        case 2: {
            if (Elapsed(iStepTimer, KAudioMs)) {
                link->OnAudioClosed();
                iFlags &= ~1;
                iSubStep = 10;
                return;
            }
            auto* gateway = link->GatewayDelegate();
            if (gateway && gateway->CheckAudio() == 1) iSubStep = 10;
            return;
        }
        case 10: {
            iState = EFinished;
            if (iMode == EHeadset && !(iFlags & 1)) {
                Ask(TParamsQueryGadget::KSingleContinue, "StrHeadsetInvalid", nullptr, iDisplayName.PtrZ(), KInvalid);
                return;
            }
            if (iTest) {
                iTest->iMode = iMode == EHeadset ? 0 : 1;
                iTest->iResult = 0;
                if (iMode != EHeadset) {
                    FillText(Tptr(GetText(bluetooth_screens::Text("StrHiFiTestInfo"))),
                             {Tptr(GetText(bluetooth_screens::Text("StrTestSound"))), iDisplayName}, iMessage);
                    iTest->iInstruction = iMessage.PtrZ();
                } else {
                    iTest->iInstruction = nullptr;
                }
            }
            CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr;
            if (!voices || !voices->IsVoiceOutputAvailable() || !iTest) {
                FlashTextById(bluetooth_screens::Text("StrErrNoVoiceSelected"), 8000);
                TestDone(false);
                return;
            }
            OpenGadget(KTestScreen, iTest, KTestDone);
            return;
        }
        default: return;
    }
}

void CHeadSetDiscoveryGadget::AskPin(int32_t aCode, const char* aStart) {
    if (!iPinInput) return;
    iPinInput->Reset(1);
    iPinInput->iTitle.CopyZ(GetText(Text("StrHeadsetPassKey")));
    iPinInput->SetTextInput(0, aStart, 32);
    iPinInput->iBrowserFlags = 0x1501;
    iPinInput->iBrowserFlags2 = 8;
    OpenGadget(KInput, iPinInput, aCode);
}

// The sound test is over (or was skipped): the outcome question.
void CHeadSetDiscoveryGadget::TestDone(bool aFailed) {
    if (aFailed) {
        iQuestion = TParamsQueryGadget();
        iQuestion.Set(TParamsQueryGadget::KError, Text("StrHeadsetProfileDiscoveryErr"), -1,
                      GetText(Text("StrHeadsetNotResponding")), nullptr);
        OpenGadget(KHsQuery, &iQuestion, KNotResponding);
        return;
    }
    iMessage.CopyZ(GetText(Text("StrHeadsetGranted")));
    if (iMode == EHeadset && iChosenClass != 0) {
        iMessage.Append(Tptr("|"));
        iMessage.Append(Tptr(GetText(bluetooth_screens::Text("StrHeadsetOnOffInfo"))));
    } else if (iMode == EHiFiAsk) {
        iMessage.Append(Tptr("|"));
        iMessage.Append(Tptr(GetText(bluetooth_screens::Text("StrHiFiWizardInfo"))));
    }
    iQuestion = TParamsQueryGadget();
    iQuestion.Set(TParamsQueryGadget::KSingleContinue, bluetooth_screens::Text("StrFmt"),
                  iMode == EHiFiAsk ? bluetooth_screens::Text("StrThanks") : -1, iMessage.PtrZ(), iDisplayName.PtrZ());
    iQuestion.iAffirmativeText = bluetooth_screens::Text("StrFinished");
    iQuestion.iNegativeText = -1;
    OpenGadget(KHsQuery, &iQuestion, KSuccess);
}

void CHeadSetDiscoveryGadget::GiveUp() {
    Tbuf<128> name;
    CDeviceInfo saved;
    saved.Assign(iSaved);
    MakeDisplayName(saved.Name(), name);
    FillText(Tptr(GetText(Text("StrHeadsetKeepPair"))), name, iMessage);
    iQuestion = TParamsQueryGadget();
    iQuestion.Set(0, bluetooth_screens::Text("StrFmt"), -1, iMessage.PtrZ(), nullptr);
    OpenGadget(KHsQuery, &iQuestion, KKeepPrevious);
}

void CHeadSetDiscoveryGadget::Finish() {
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
    iResult = 0;
    iState = EFinished;
    CGenericQueryGadget::Close();
}

void CHeadSetDiscoveryGadget::ChildResult(int32_t aCode) {
    const bool yes = iQuestion.iAnswerAffirmative && !iQuestion.iAnswerCancelled;
    bluetooth_interface::IHeadSet* link = HeadSetOf(iEnvironment);
    CDeviceInfo* headset = HeadsetRecord();
    CDeviceInfo* hifi = HiFiRecord();
    switch (aCode) {
        case KTestDone: TestDone(iTest && iTest->iResult == 0); return;
        case KHsSearchFailed:
            iSearching = 0;
            [[fallthrough]];
        case KHsRetry:
            if (yes) EnterState(iState == EFinished ? EConnection : iState);
            else {
                iResult = -2;
                CGenericQueryGadget::Close();
            }
            return;
        case KNoDevices:
            if (yes) EnterState(iMode == EHeadset ? EIntroduction : EDeviceSearch);
            else GiveUp();
            return;
        case KNoServices:
            if (yes) EnterState(EIntroduction);
            else GiveUp();
            return;
        case KNoServicesAfterPin:
            if (yes) {
                EnterState(EPinServiceSearch);
                iRetries = 1;
            } else {
                GiveUp();
            }
            return;
        case KSuccess:
            if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
            iResult = 0;
            iState = EFinished;
            CGenericQueryGadget::Close();
            return;
        case KInvalid:
            iResult = -2;
            CGenericQueryGadget::Close();
            return;
        case KKeepPrevious:
            if (yes) {
                CDeviceInfo* kind = iMode == EHeadset ? headset : hifi;
                CDeviceInfo* other = iMode == EHeadset ? hifi : headset;
                if (kind) kind->Assign(iSaved);
                if (other && iHasSavedOther) other->Assign(iSavedOther);
                if (headset && headset->HasAddress() && hifi && hifi->HasProfile(bluetooth_interface::KServiceSerialPort))
                    StartStereo();
                if (link) link->Restart(0);
                iResult = 0;
                CGenericQueryGadget::Close();
            } else {
                if (hifi) hifi->Clear();
                if (link) link->Forget();
                iQuestion = TParamsQueryGadget();
                iQuestion.Set(TParamsQueryGadget::KSingleContinue, Text("StrHeadsetWizardCancelled"),
                              Text("StrHeadsetWizardRemovedPair"), nullptr, nullptr);
                iQuestion.iAffirmativeText = 6;
                iQuestion.iNegativeText = -1;
                OpenGadget(KHsQuery, &iQuestion, KRemoved);
            }
            return;
        case KNotResponding:
            if (yes) {
                if (iTest) iTest->iResult = 0;
                EnterState(EIntroduction);
            } else {
                GiveUp();
            }
            return;
        case KHsList: {
            const int32_t chosen = iList.iChosenIndex;
            if (chosen < 0 || chosen >= iDiscovery->ResultCount()) {
                iResult = -2;
                CGenericQueryGadget::Close();
                return;
            }
            Pick(chosen);
            if (iMode == EHeadset) {
                EnterState(EServiceSearch);
            } else {
                ChildResult(KPinRequired);
            }
            return;
        }
        case KIntroduction:
            if (yes) {
                EnterState(EDeviceSearch);
            } else {
                if (hifi && iMode != EHeadset) hifi->Clear();
                iOwn.iAnswerCancelled = 1;
                iResult = 0;
                CGenericQueryGadget::Close();
            }
            return;
        case KRemoved:
            StopStereo();
            if (iMode != EHeadset) {
                if (headset) headset->Clear();
                if (link) link->Stop();
                if (hifi) hifi->Clear();
            } else {
                if (hifi) hifi->Clear();
                if (headset) headset->Clear();
                if (link) link->Stop();
            }
            Finish();
            return;
        case KPinEntered:
        case KPinEnteredHiFi:
            if (!iPinInput || iPinInput->iCancelled) {
                GiveUp();
                return;
            }
            iUserPin.Copy(iPinInput->iText);
            iUserPinEntered = 1;
            CopyText(iPin, sizeof iPin, iUserPin.PtrZ());
            EnterState(aCode == KPinEntered ? EServiceSearch : EPinServiceSearch);
            return;
        case KPinRequired:
            ComputePin();
            AskPin(KPinEnteredHiFi, iPin);
            return;
        case KAskAgain:
        case KKeepHiFi:
            if (aCode == KKeepHiFi && yes) {
                CGenericQueryGadget::Close();
                return;
            }
            if (aCode == KKeepHiFi) {
                iSaved.Clear();
                StopStereo();
                if (headset) headset->Clear();
                if (link) link->Stop();
                if (hifi) hifi->Clear();
                if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
                FlashTextById(bluetooth_screens::Text("StrHiFiWizardRemovedPair"), 3000);
                iQuestion = TParamsQueryGadget();
                iQuestion.Set(0, bluetooth_screens::Text("StrHiFiDiscoveryAsk"),
                              bluetooth_screens::Text("StrAudioPreferences"), nullptr, nullptr);
                OpenGadget(KHsQuery, &iQuestion, KAskAgain);
                return;
            }
            if (SettingsWord(390)) {
                Tbuf<256> text;
                FillText(Tptr(GetText(bluetooth_screens::Text("StrFlightModeFeatureDisabled"))),
                         Tptr(GetText(bluetooth_screens::Text("StrBluetooth"))), text);
                ShowFlashMessage(text.PtrZ(), 1500);
                CGenericQueryGadget::Close();
            } else if (!SettingsWord(388)) {
                FlashTextById(bluetooth_screens::Text("StrBTDisabled"), 1500);
                CGenericQueryGadget::Close();
            } else if (yes) {
                EnterState(EIntroduction);
            } else {
                GiveUp();
            }
            return;
        default: return;
    }
}

void CHeadSetDiscoveryGadget::Draw() {
    if (iDiscovery && iState == EDeviceSearch && iDiscovery->ResultCount() > iLastResults) {
        iLastResults = iDiscovery->ResultCount();
        const char* name = iDiscovery->Result(iLastResults - 1).iName;
        if (iMode != EHiFiAsk || !(SameCaseless(name, iModelNames[0]) || SameCaseless(name, iModelNames[1]) ||
                                   SameCaseless(name, iModelNames[2]))) {
            Tbuf<128> shown;
            MakeDisplayName(name, shown);
            ShowFlashMessage(shown.PtrZ(), 2500);
            iOwn.iAffirmativeText = bluetooth_screens::Text("StrStop");
            iOwn.iAnswerMessageText = -1;
        }
        iPhaseTimer = Now();
    } else if ((iState == EServiceSearch || iState == EPinServiceSearch) && iCandidate.ProfileCount() > iLastServices) {
        iLastServices = iCandidate.ProfileCount();
        const char* description = iCandidate.Profile(iLastServices - 1).iDescription;
        if (description[0]) ShowFlashMessage(description, 2500);
        iPhaseTimer = Now();
    }
    CGenericQueryGadget::Draw();
}

void CHeadSetDiscoveryGadget::Close() {
    const bool aborted = iOwn.iAnswerCancelled || iOwn.iAnswerAffirmative;
    iOwn.iAnswerCancelled = iOwn.iAnswerAffirmative = 0;
    bluetooth_interface::IHeadSet* link = HeadSetOf(iEnvironment);
    if (aborted && iDiscovery) {
        if (iState == EDeviceSearch) {
            iDiscovery->StopSearch();
            iStopWait = 1;
        } else if (iState == EServiceSearch) {
            iDiscovery->CancelServiceSearch();
        }
        StopStereo();
        if (iState == EDeviceSearch && iSearching && iDiscovery->ResultCount() > 0) {
            iSearching = 0;
            if (iBrowseList) {
                OpenList();
            } else {
                AutomaticPick();
            }
            return;
        }
    }
    if (iResult != 0 || aborted) {
        if (link) link->OnAudioClosed();
        GiveUp();
        return;
    }
    if (link) link->SetSetupMode(0);
    if (iMode == EHiFiAsk)
        if (bluetooth_interface::IBtPhone* phone = Phone(*this)) phone->SetAudioOnUnit(!phone->IsAudioOnHeadset());
    CGenericQueryGadget::Close();
}
