// CAPNWizard (gadget 101): finds and tests the dial-up and access-point
// settings with which the unit opens a mobile data connection through the
// current Bluetooth phone. A progress question (the phone's name, a state
// line and a progress bar) that runs as a state machine, one step every
// half second: it asks the access-point database for candidate settings
// (from the phone itself, or by the maker, country and network the user
// picks in the access-point list, gadget 102), or lets the user type them;
// each candidate is tried over the phone's dial-up channel (the context
// command and the dial string as AT commands, the phone's CONNECT), checked
// with the online service (the set-up type, a byte-block check, the report
// of the working settings) and the phone's use decided from a hands-free
// check. What works is kept with the phone in the paired phones and the
// settings are saved.
//
// The parameter is a pointer to the start mode (0, 1 or 2; 2 skips the
// introduction question).
#pragma once
#include <cstdint>
#include <string>

#include "phone/handler/PhoneHandler.h"
#include "screens/phone/data/ApnDatabase.h"
#include "screens/phone/data/BrowseApn.h"
#include "services/request/Request.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/QueryDialog.h"

class CHttpRequestHandler;

class CAPNWizard : public CGenericQueryGadget, public bluetooth_interface::MDUNCallback {
public:
    static constexpr int32_t KGadgetNumber = 101;
    // The record: the start mode, a 32-bit word (the data link through the
    // phone opens the wizard with a pointer to its own). Without a record
    // the wizard runs in mode 0.
    using TStartMode = int32_t;
    // Result codes of the children.
    enum : int32_t {
        KIntro = 10000, KNoConnection = 10010, KAbort = 10015, KSetupLater = 10016, KSetupLaterFinish = 10017,
        KSuccess = 10020, KMakers = 10030, KCountries = 10040, KNetworks = 10050, KManualQuestion = 10060,
        KGenericError = 10065, KConnectionError = 10070, KChangeSettings = 10080, KProfileError = 10087,
        KEnterApn = 10090, KEnterUser = 10100, KEnterPassword = 10110, KEnterIp = 10120, KIpMode = 10130,
        KDnsMode = 10140, KEnterDns1 = 10150, KEnterDns2 = 10160, KEnterDial = 10170, KEnterLogin = 10180,
        KAutomatic = 10190, KAuthorise = 10200, KOnlineCheck = 10300, KFinalStep = 10400, KReportFailure = 10500,
    };
    // The entries, in their order.
    enum : int32_t { EApn, EServer, EUser, EPassword, EIp, EDns1, EDns2, EDial, ELogin, KEntries };

    explicit CAPNWizard(CGameEnvironment* aEnvironment);
    ~CAPNWizard() override;
    // The database the next wizard makes (a test's); null returns to the
    // data folder's file.
    using TDatabaseFactory = bluetooth_interface::IApnData* (*)();
    static void SetDatabaseFactory(TDatabaseFactory aFactory);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TStartMode); }
    void Prepare() override;
    void Update() override;
    void Draw() override;
    void ChildResult(int32_t aCode) override;
    void Close() override;

    // What a test reads.
    int32_t Phase() const { return iPhase; }
    int32_t ProgressValue() const { return iProgress; }
    int32_t ProbeMode() const { return iProbeMode; }
    int32_t ResultCode() const { return iResultCode; }

private:
    bluetooth_interface::CPhoneHandler* Phone() const;
    bluetooth_interface::CDeviceInfo& Device() const;
    void RequestSave();
    const char* Text(int32_t aId) const;
    void SetHeading();
    void Relayout() { Layout(); }

    // ---- look-up
    void StartLookup(int32_t aKind);
    void LookupTick();
    int32_t MatchMaker();
    int32_t MatchCountry();
    int32_t MatchNetwork();
    void OpenApnList(int32_t aCode);
    void CreepProgress(int32_t aCap, int32_t aSeconds, int32_t aStep);
    void AtLeast(int32_t aValue) { if (iProgress < aValue) iProgress = aValue; }

    // ---- questions and entries
    void Ask(int32_t aCode, int32_t aFlags, int32_t aMessage, int32_t aTitle, const char* aLiteral = nullptr,
             const char* aArgument = nullptr);
    void AskAbort(int32_t aResume);
    void AskManualSetup();
    void AskGenericError();
    void AskConnectionError();
    void AskChangeSettings();
    void AskIpMode();
    void AskDnsMode();
    void AskProfileError();
    void ShowNoConnection();
    void ShowSetupLater(int32_t aCode);
    void ShowSuccess();
    void ShowReportFailure(int32_t aMode);
    void Enter(int32_t aCode);
    void ManualEntry();
    void TransferManualSettings(int32_t aToPhone);
    void ResetInputs();
    void ReturnToPreviousEntry(int32_t aCode);
    void Resume();
    void EntryResult(int32_t aCode);
    void ClearPhoneDunSettings();
    void Finish(int32_t aRestore, int32_t aResult);

    // ---- probing
    void StartProbing(int32_t aMode);
    void ProbeTick();
    int32_t CandidateStep();
    int32_t ProbeStep();
    int32_t OnlineCheck();
    int32_t FinalStep();
    void SendKind(int32_t aKind);
    int32_t SendProbeRequest(int32_t aReport, int32_t aBlock);
    int32_t ReplyAccepted(int32_t aBlock) const;
    void CloseProbeRequest();
    int32_t IsProbeRequestBusy() const;
    void StopData();

    bluetooth_interface::IApnData* iDatabase = nullptr;  // owned
    int32_t iDialAttempt = 0;
    int32_t iPhase = 0;
    int32_t iPendingCode = 0;
    TParamsQueryGadget iProgressQuestion;
    TParamsQueryGadget iQuestion;
    TParamsGenericInputGadget iInputs[KEntries];
    int32_t iProgress = 0;
    int64_t iProgressStamp = 0;
    int32_t iTickCount = 0;
    TParamsBrowseAPN iBrowse;
    char iMessageBuffer[2048] = {};
    char iStatusText[384] = {};
    char iHeading[128] = {};
    int32_t iAbortPendingCode = -1;
    int32_t iLookupKind = -1;
    int64_t iLookupStamp = 0;
    int32_t iResultCode = 0;
    int32_t iRestore = 0;
    int32_t iProbeMode = 0;
    int32_t iCandidateState = 0;
    int32_t iProbeStep = -1;
    int32_t iCandidate = 0;
    int64_t iProbeStamp = 0;
    int32_t iLinkWasUp = 0;
    int32_t iDataCallOpen = 0;
    bluetooth_interface::TDUNSettings iSavedSettings;
    bluetooth_interface::TDUNSettings iProbeRecord;
    bluetooth_interface::TPhoneMakerModel iSavedMakerModel = {};
    int32_t iSavedOption1 = 0, iSavedOption2 = 0;
    int32_t iFirstManualEntry = 1;
    int32_t iCredentialsMode = -1;
    int32_t iIpAutomatic = 0, iDnsAutomatic = 0;
    int32_t iLookupRetries = 0;
    int32_t iStartMode = 0;
    bluetooth_interface::TPhoneMakerModel iDetectedMakerModel = {};
    int32_t iFinalState = 0;
    int32_t iRunNow = 0;
    int32_t iCredentialsTyped = 0;
    int32_t iReportFailed = 0;
    int32_t iMakerStatus = 0;
    int32_t iCountryMatched = 0, iNetworkMatched = 0;
    int32_t iLookupSuggestion = -1;
    int32_t iForceLists = 0;
    int32_t iRememberedMaker = -1, iRememberedCountry = -1, iRememberedNetwork = -1;
    int32_t iShownText = -1;
    int32_t iOnlineAttempts = 0;
    int32_t iOnlineState = 2;
    CHttpRequestHandler* iProbeHandler = nullptr;  // owned
    CRequest iProbeRequest;
};

void AddApnWizardScreenClasses();
