// The Bluetooth screens: the phone use preference (gadget 104), the
// Bluetooth preferences menu (108), the phone discovery and pairing flow
// (96) and the file receive screen (222). They reach the phone object, the
// settings' device records and the device search through the environment.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "foundation/files/GameFile.h"
#include "phone/bluetooth/BtPhoneManager.h"
#include "phone/bluetooth/DeviceDiscovery.h"
#include "phone/bluetooth/DeviceInfo.h"
#include "screens/phone/bluetooth/BluetoothRecords.h"
#include "screens/phone/call/PhoneCallRecords.h"
#include "ui/generic/BluetoothDiscovery.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/OptionsGadget.h"
#include "ui/generic/QueryDialog.h"

namespace bluetooth_interface {
class IBtPhone;
class MFileTransfer;
}  // namespace bluetooth_interface
class CReceivedFileInstaller;

class TParamsGenericInputGadget;

void AddBluetoothScreenClasses();

// Result names made fit to show: an empty name becomes aUnnamed; every
// later result of the same name (without regard to case) gets " (2)",
// " (3)" ... and, when one did, the first " (1)"; a suffix is added only
// while the name stays within 62 characters, and a refused one does not
// use up its number.
void TidyResultNames(bluetooth_interface::TPhoneDiscoveryRec* aResults, int32_t aCount, const char* aUnnamed);

namespace bluetooth_screens {
int32_t Text(const char* aName);
bluetooth_interface::IBtPhone* Phone(const CAnyGadget& aGadget);
bluetooth_interface::CDeviceInfo* CurrentPhone(const CAnyGadget& aGadget);
int32_t DeviceModel();
bool OneOf(int32_t aValue, std::initializer_list<int32_t> aList);
}  // namespace bluetooth_screens

// ---- the phone use preference ----------------------------------------------------------------

class CPhoneClassPreference : public CGenericOptionsGadget {
public:
    static constexpr int32_t KGadgetNumber = 104;
    static constexpr int32_t KWordHandsFree = 391;

    explicit CPhoneClassPreference(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsPhoneClass); }
    void ApplyOption(int32_t aIndex) override;
    void ConfirmWithCode(int32_t aCode) override;

private:
    TParamsPhoneClass* iParams = nullptr;  // not owned
};

// ---- the Bluetooth preferences menu ------------------------------------------------------------

class CBluetoothPrefs : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 108;
    enum : int32_t {
        KBluetooth = 70701, KHandsFree = 70702, KData = 70703, KConnect = 70704, KPhoneClass = 70706,
        KNoDualPhone = 70707, KFocusItem = 70708, KAdvanced = 14,
    };

    explicit CBluetoothPrefs(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsMenuGadget); }
    void BuildPage() override;
    void OnBack() override { Close(); }
    void OnItemActivated(int32_t aCommand) override;
    int32_t ItemState(int32_t aCommand) override;
    int32_t HandleCommand(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    const TParamsPhoneClass& PhoneClassRecord() const { return iPhoneClass; }

private:
    int32_t IsUsable() const;

    TParamsMenuGadget iOwnMenu;
    TParamsQueryGadget iQuestion;
    TParamsPhoneClass iPhoneClass;
    int32_t iDiscoveryStart = 0;
    int32_t iUsableAtBuild = 0;
    int32_t iSwitchingOn = 0;
    int32_t iSwitchingOff = 0;
};

// ---- the phone discovery and pairing flow ------------------------------------------------------

class CPhoneDiscoveryGadget : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 96;
    enum : int32_t { EWaitBluetooth = 0, EDeviceSearch = 1, EServiceSearch = 2, ESetUp = 3, EFinished = 99 };
    enum : int32_t {
        KHandsFree = 0x01, KBookAt = 0x02, KDialUp = 0x04, KMessages = 0x08, KBookClass2 = 0x10, KBookIrmc = 0x20,
    };
    static constexpr int64_t KPhaseLimitMs = 120000;

    explicit CPhoneDiscoveryGadget(CGameEnvironment* aEnvironment);
    ~CPhoneDiscoveryGadget() override;

    // The start parameter: the first-run flag (or none).
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void Prepare() override;
    void Update() override;
    void Draw() override;
    void ChildResult(int32_t aCode) override;
    void Close() override;

    int32_t State() const { return iState; }
    int32_t Step() const { return iStep; }
    int32_t SetUpFlags() const { return iFlags; }
    int32_t Result() const { return iResult; }
    int32_t Progress() const { return iProgress; }
    const TParamsQueryGadget& Question() const { return iQuestion; }
    const Tdes& MessageText() const { return iMessage; }
    bluetooth_interface::IDeviceDiscovery* Discovery() const { return iDiscovery; }

private:
    void Reset();
    void Suspend(int32_t aSuspend);
    void EnterState(int32_t aState);
    void Ask(int32_t aKind, int32_t aMessage, int32_t aCaption, const char* aText, int32_t aCode);
    void DecideOnResults();
    void UpdateDeviceSearch();
    void UpdateServiceSearch();
    void ServicesFound();
    void EnterSetUp();
    void UpdateSetUp();
    void Summary();
    void Store();
    void EndStep();
    void CloseWith(int32_t aResult);
    void Creep(int32_t aLimit);
    void Raise(int32_t aValue) { if (iProgress < aValue) iProgress = aValue; }
    const char* CandidateName();
    void TidyNames();
    // The found devices to choose from, in the found-device list.
    void OpenList();
    int32_t Elapsed(int64_t aStamp, int64_t aMs) const { return Now() - aStamp >= aMs ? 1 : 0; }

    int32_t iState = EWaitBluetooth;
    bluetooth_interface::CDeviceDiscovery* iDiscovery = nullptr;  // owned
    int64_t iPollTimer = 0;
    int64_t iPhaseTimer = 0;
    bluetooth_interface::CDeviceInfo iCandidate;
    bluetooth_interface::CDeviceInfo iSaved;
    TParamsQueryGadget iQuestion;
    int32_t iChosen = -1;
    TParamsBrowsePhones iList;
    TParamsQueryGadget iOwn;
    int32_t iProgress = 0;
    int64_t iProgressTimer = 0;
    int32_t iStep = 0;
    int32_t iFlags = 0;
    int64_t iStepTimer = 0;
    Tbuf<384> iMessage;
    Tbuf<384> iSecond;
    int32_t iResult = 0;
    int32_t iStopWait = 0;
    int64_t iStopWaitTimer = 0;
    int32_t iFirstRun = 0;
    int32_t iMicrophoneAsked = 0;
    int32_t iLastResults = 0;
    int32_t iLastServices = 0;
    int32_t iSearching = 0;
    int32_t iStepEntries = 0;
    int32_t iSuspended = 0;
    int32_t iAborted = 0;
};

// ---- the headset and hi-fi unit pairing flow ---------------------------------------------------

// A headset PIN file (plain text): its first line into aPin, its second
// into aModel, each line at most 127 characters without the blanks and
// control characters that end it, each cut to its buffer. 1 when read.
int32_t ReadHeadsetPinFile(const Tdes& aPath, char* aPin, int32_t aPinSize, char* aModel, int32_t aModelSize);

// The headset test's record, as the headset test screen (gadget 106) reads it.
struct TParamsHeadsetTest;

class CHeadSetDiscoveryGadget : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 105;
    enum : int32_t { EHeadset = 0, EHiFiAsk = 1, EHiFi = 2 };
    enum : int32_t {
        EIntroduction = 0, EDeviceSearch = 1, EServiceSearch = 2, EConnection = 3, EHiFiWait = 4, EPinServiceSearch = 5,
        EFinished = 99,
    };
    static constexpr const char* KHeadsetPinFile = "pxhsinfo.txt";
    static constexpr const char* KHiFiPinFile = "pxhifipin.txt";
    static constexpr const char* KBrowserFile = "pxhsbrowser.txt";
    static constexpr int32_t KPinFileKind = 36;

    explicit CHeadSetDiscoveryGadget(CGameEnvironment* aEnvironment);
    ~CHeadSetDiscoveryGadget() override;

    // The start parameter: the mode (or none: headset).
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void Prepare() override;
    void Update() override;
    void Draw() override;
    void ChildResult(int32_t aCode) override;
    void Close() override;

    int32_t Mode() const { return iMode; }
    int32_t State() const { return iState; }
    int32_t Result() const { return iResult; }
    const char* Pin() const { return iPin; }
    const char* ModelName(int32_t aIndex) const { return iModelNames[aIndex]; }
    const Tdes& DisplayName() const { return iDisplayName; }
    const TParamsQueryGadget& Question() const { return iQuestion; }
    bluetooth_interface::IDeviceDiscovery* Discovery() const { return iDiscovery; }
    // The PIN to offer the chosen device (reads the PIN file).
    void ComputePin();
    // The display name of a device name in the current mode.
    void MakeDisplayName(const char* aName, Tdes& aOut) const;

private:
    int32_t Text(const char* aName) const;  // the hi-fi twin in the hi-fi modes
    void Reset();
    void EnterState(int32_t aState);
    void Ask(int32_t aKind, const char* aMessage, const char* aCaption, const char* aText, int32_t aCode);
    void UpdateSearch();
    void UpdateServiceSearch(bool aWithPin);
    void UpdateConnection();
    void AfterSearch();
    void AutomaticPick();
    void Pick(int32_t aIndex);
    void OpenList();
    void AskPin(int32_t aCode, const char* aStart);
    void TestDone(bool aFailed);
    void GiveUp();
    void Finish();
    int32_t ModelClass(const char* aName) const;
    void ResetModelNames();
    int32_t ReadPinFile();
    bluetooth_interface::CDeviceInfo* Record(int32_t aIndex);
    bluetooth_interface::CDeviceInfo* HeadsetRecord() { return Record(2); }
    bluetooth_interface::CDeviceInfo* HiFiRecord() { return Record(3); }
    void StartStereo();
    void StopStereo();
    int32_t Elapsed(int64_t aStamp, int64_t aMs) const { return Now() - aStamp >= aMs ? 1 : 0; }

    int32_t iMode = EHeadset;
    int32_t iResult = 0;
    int32_t iState = EIntroduction;
    int32_t iSubStep = 0;
    int32_t iFlags = 0;
    bluetooth_interface::CDeviceDiscovery* iDiscovery = nullptr;  // owned
    int64_t iPollTimer = 0, iPhaseTimer = 0, iStepTimer = 0, iStopWaitTimer = 0, iReconnectWait = 0;
    int32_t iStopWait = 0;
    bluetooth_interface::CDeviceInfo iCandidate;
    bluetooth_interface::CDeviceInfo iSaved;
    bluetooth_interface::CDeviceInfo iSavedOther;
    int32_t iHasSavedOther = 0;
    TParamsQueryGadget iQuestion;
    TParamsBrowsePhones iList;
    int32_t iChosen = 0;
    TParamsQueryGadget iOwn;
    Tbuf<512> iMessage;
    Tbuf<128> iDisplayName;
    char iModelNames[3][128] = {};
    char iPin[32] = {};
    Tbuf<32> iUserPin;
    int32_t iUserPinEntered = 0;
    TParamsGenericInputGadget* iPinInput = nullptr;  // owned
    TParamsHeadsetTest* iTest = nullptr;              // owned
    int32_t iBrowseList = 0;
    int32_t iRetries = 0;
    int32_t iLastResults = 0;
    int32_t iLastServices = 0;
    int32_t iSearching = 0;
    int32_t iChosenClass = 0;
    int32_t iPinFromFile = 0;
};

// ---- the Bluetooth pairing screen ----------------------------------------------------------------

// Opened by the Bluetooth device list (gadget 98) with the device chosen
// there; it connects the phone manager's device behind it.

class CBluetoothPairingGadget : public CGenericQueryGadget, public bluetooth_interface::IBtPhoneManagerCallback {
public:
    static constexpr int32_t KGadgetNumber = 99;
    enum : int32_t { KConnectedCode = 10021, KFailedCode = 10022, KNoHandsFreeCode = 10023 };

    explicit CBluetoothPairingGadget(CGameEnvironment* aEnvironment);
    ~CBluetoothPairingGadget() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBluetoothPairingGadget); }
    void ChildResult(int32_t aCode) override;
    void Close() override;
    void OnConnectResult(int32_t aResult) override;

    const TParamsQueryGadget& Outcome() const { return iOutcome; }

private:
    bluetooth_interface::IBtPhoneManager* Manager() const;
    bluetooth_interface::IBtDiscoveredDevice* Device() const;

    TParamsQueryGadget iOutcome;
    TParamsBluetoothPairingGadget* iRecord = nullptr;  // not owned
    Tbuf<32> iOutcomeText;
    Tbuf<64> iUnitName;
    int32_t iRegistered = 0;
};

// ---- the file send screen ---------------------------------------------------------------------------

class CSendPackage;

class CBTSendFile : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 221;
    static constexpr int32_t KPieceSize = 64512;
    static constexpr int32_t KKindBit = 0x40000000;
    enum : int32_t { KSearching = 0, KSending = 80020 };

    explicit CBTSendFile(CGameEnvironment* aEnvironment);
    ~CBTSendFile() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBTSendFile); }
    void Prepare() override;
    void Update() override;
    void Draw() override;
    void ChildResult(int32_t aCode) override;
    void Close() override;
    virtual void StartSearch(int32_t aState);
    virtual void CloseWithCode(int32_t aCode);

    int32_t SendState() const { return iSendState; }
    int32_t CloseCode() const { return iCloseCode; }
    const Tdes& SendPath() const { return iSendPath; }
    bluetooth_interface::IDeviceDiscovery* Discovery() const { return iDiscovery; }

    static int32_t IsPackedKind(const TParamsBTSendFile& aRecord);
    // A companion picture of an item of base name aBase: ".BMP" (any case)
    // and the name without it aBase (any case) followed by nothing, "_X2",
    // "_" and digits, or "_", digits and "_X2".
    static int32_t IsCompanionImageName(const Tdes& aName, const Tdes& aBase);
    // The files an item of the kind is sent with (the item first).
    static int32_t CountPackageFiles(const Tdes& aPath, int32_t aKind);

private:
    void ShowStep(int32_t aCode);
    void ResetSearchState();
    void MakeNamesUnique();
    int32_t BeginSend();
    int32_t BuildPackage();
    void OpenList();
    void UpdateSearch();
    void UpdateSend();
    int32_t NextPiece();

    TParamsBTSendFile* iParams = nullptr;  // not owned
    bluetooth_interface::MFileTransfer* iTransfer = nullptr;
    Tbuf<512> iSendPath;
    RGameFile iFile;
    int32_t iFileOpen = 0;
    int64_t iLastStep = 0;
    uint8_t* iBuffer = nullptr;
    int32_t iProgress = 0;
    int32_t iBufferLength = 0;
    int32_t iBufferSent = 0;
    int32_t iFirstPiece = 1;
    int32_t iSendState = KSearching;
    TParamsQueryGadget iQuestion;
    TParamsQueryGadget iSearchQuestion;
    int32_t iCloseCode = 0;
    int32_t iSearchCancelled = 0;
    CSendPackage* iPackage = nullptr;
    bluetooth_interface::CDeviceDiscovery* iDiscovery = nullptr;
    TParamsBrowsePhones iList;  // the device list's record: the back-end and the chosen index
    int32_t iShownResults = 0;
    int32_t iListPending = 0;
    int32_t iSearching = 0;
};

// ---- the file receive screen -------------------------------------------------------------------

class CBTReceiveFile : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 222;
    static constexpr int32_t KBufferSize = 65536;

    explicit CBTReceiveFile(CGameEnvironment* aEnvironment);
    ~CBTReceiveFile() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBTReceiveFile); }
    void Update() override;
    void ChildResult(int32_t aCode) override;
    void Close() override;

    const Tdes& FileName() const { return iFileName; }
    int32_t FileSize() const { return iFileSize; }
    int32_t Receiving() const { return iReceiving; }
    const TParamsQueryGadget& Question() const { return iQuestion; }
    const Tdes& Message() const { return iMessage; }
    // The free space the screen compares with (KB); tests may give their own.
    static void SetFreeSpaceOverride(int64_t aKb);

private:
    void ShowStep(int32_t aCode);
    int32_t BeginReceive();
    void ReleaseTransfer();
    void FailureQuestion();
    void StartWaiting();

    TParamsBTReceiveFile* iRecord = nullptr;  // not owned
    CReceivedFileInstaller* iInstaller = nullptr;
    bluetooth_interface::MFileTransfer* iTransfer = nullptr;
    int32_t iReceiving = 0;
    uint8_t* iBuffer = nullptr;
    Tbuf<512> iFileName;
    int32_t iFileSize = -1;
    int32_t iProgress = 0;
    TParamsQueryGadget iQuestion;
    Tbuf<256> iMessage;
    Tbuf<256> iDetail;
    Tbuf<600> iQuestionText;
};
