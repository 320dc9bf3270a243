/*
 * Works out what stands between an online feature and a usable data connection, and leads the user
 * through it one screen at a time. Step runs a step, which either opens a child screen, flashes a
 * message and closes, or goes straight on to another step. ChildResult picks the next step from
 * the answer the child left in a member record, and mostly returns to KStepDecide, where Decide
 * looks at everything afresh. The caller's record must outlive the run, as its connections are
 * read again at each decision. The please-wait question watches the same connections and closes
 * itself.
 */
#include "tasks/ServiceConnectionTask.h"

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "app/settings/GameSettings.h"
#include "foundation/active/Active.h"
#include "services/connection/DataConnection.h"
#include "services/online/PreRequisitesManager.h"
#include "ui/factory/GadgetFactory.h"

namespace {

// Text numbers: Flash looks them up through GetText, while the question records take the numbers
// themselves.
enum : int32_t {
    KStrCancel = 8, KStrYes = 4, KStrNo = 5, KStrBTDisabled = 360, KStrQueryConnectRdsTmc = 816, KStrPhoneUse = 1465,
    KStrPhoneDiscoveryStart = 1525, KStrNoPairedPhoneActive = 1536, KStrApnSetup2 = 1564,
    KStrFeatureNotSupported = 1601, KStrRetrievePhonebook = 1626, KStrPhoneBusyCalling = 1682,
    KStrPelmarRuzevu = 2142, KStrPleaseWait = 2399, KStrGprsDisabled = 2581, KStrTrafficDeviceMsg = 2804,
    KStrTrafficReceiver = 2805, KStrTrafficReceiverNotConnected = 2806, KStrTrafficReceiverWait = 2807,
    KStrCannotEstablishConnTemp = 3952, KStrCannotEstablishConnRuzevuTemp = 3953, KStrDialUpButton = 4133,
    KStrSimMissingInvalid = 3951, KStrCannotEstablishConnPerm = 3955, KStrCannotEstablishConnRoam = 3959,
    KStrConnTrafficBatteryLowFlash = 4154, KStrConnTrafficBatteryLow = 4155, KStrFlightModeLong = 4169
};
constexpr int32_t KFeatureOffline = 28, KFeatureDun = 68, KFeatureRdsTmc = 182, KFeatureEbbrin = 183,
                  KFeatureWork = 198, KFeatureWorkUseRuzevu = 204, KFeatureQuoretServices = 229;
constexpr int32_t KTrafficService = 17;
constexpr int32_t KPrivacyTask = 324, KTrafficDeviceQuery = 246, KModemConnect = 251, KPhoneDiscovery = 96,
                  KDisplayErrors = 325;
constexpr int32_t KQueryAbortButton = TParamsQueryGadget::KBusy;

// What the environment of this unit can tell: no modem behind a connection
// manager, no traffic receiver and no phone layer of its own; the online
// layer's link and prerequisites are the real ones.
class CEnvironmentConnectionDevices : public MServiceConnectionDevices {
public:
    // With these fixed answers ModemCheck finds nothing to report, and PhoneCheck asks for a phone
    // set-up whenever dial-up is usable. Without a connection to use or test, the task therefore
    // ends in that set-up question or in KStepNotPossible, unless the RDS-TMC message comes first.
    explicit CEnvironmentConnectionDevices(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}
    // -1 makes ModemCheck return before it reads the error, the battery or the flight mode word.
    int32_t ModemState() override { return -1; }
    int32_t ModemError() override { return 0; }
    int32_t BatteryLow() override { return 0; }
    int32_t TrafficReceiverPresent() override { return 0; }
    int32_t TrafficReceiverConnected() override { return 0; }
    int32_t TrafficReceiverAttached() override { return 0; }
    int32_t PhonePaired() override { return 0; }
    int32_t PhoneDataStored() override { return 0; }
    int32_t PhoneDataSetups() override { return 0; }
    int32_t PhoneConnected() override { return 0; }
    int32_t CanSwitchBluetoothOn() override { return 0; }
    int32_t PhoneBusyCalling() override { return 0; }
    int32_t PhoneReadingPhoneBook() override { return 0; }
    int32_t PhoneReady() override { return 0; }
    void RequestPhoneData() override {}
    void RefreshDataConnections() override {}
    int32_t ConnectionFailureReported() override {
        CEnvironmentOnline* online = iEnvironment ? iEnvironment->Online() : nullptr;
        return online && online->Connection().FailureCount() > 0 ? 1 : 0;
    }
    void EnsurePrerequisites() override {
        CEnvironmentOnline* online = iEnvironment ? iEnvironment->Online() : nullptr;
        // A missing online layer, or prerequisites of another type, leave the pointer null and the
        // request does nothing.
        if (auto* manager = online ? dynamic_cast<CPreRequisitesManager*>(online->Prerequisites()) : nullptr)
            manager->EnsureReady();
    }

private:
    CGameEnvironment* iEnvironment;
};

bool IsGprs(int32_t aType) { return aType >= 7 && aType <= 10; }

}  // namespace

CTask_ServiceConnection::CTask_ServiceConnection(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {
    iClassName = "CTask_ServiceConnection";
}

CTask_ServiceConnection::~CTask_ServiceConnection() { delete iOwnDevices; }

// Devices set from outside win and are never deleted here. The environment's own object is made on
// first need, kept for later calls and deleted by the destructor.
MServiceConnectionDevices& CTask_ServiceConnection::Devices() {
    if (iDevices) return *iDevices;
    if (!iOwnDevices) iOwnDevices = new CEnvironmentConnectionDevices(iEnvironment);
    return *iOwnDevices;
}

int32_t CTask_ServiceConnection::DialUpUsable() const {
    if (!IsFeatureEnabled(KFeatureDun)) return 0;
    // Feature 68 is the precondition. After that only one combination refuses: 198 on with 204
    // off. With 198 off, 204 does not matter.
    return IsFeatureEnabled(KFeatureWork) && !IsFeatureEnabled(KFeatureWorkUseRuzevu) ? 0 : 1;
}

bool CTask_ServiceConnection::IsTrafficLink(const CDataConnection* aConnection) const {
    // Links to a traffic receiver carry no data.
    const int32_t type = aConnection ? aConnection->GetType() : 0;
    return type >= 2 && type <= 4;
}

void CTask_ServiceConnection::Start(void* aParameters) {
    BeginRun(aParameters);
    iRecord = static_cast<TParamsServiceConnection*>(aParameters);
    iStepCount = 0;
    // Later steps use iRecord and its iConnection without testing them, so a record lacking either
    // must be turned away here. The connections inside iConnection may both be null; Decide
    // handles that.
    if (!iRecord || iRecord->iService < 1 || iRecord->iService > 33 || !iRecord->iConnection) {
        Close();
        return;
    }
    // Only KStepDecide sets this to 1, so every other way out of the run leaves the caller with
    // "not ready".
    iRecord->iReady = 0;
    iAttempts = 0;
    iReceiverAnswered = 0;
    Step(KStepDecide);
}

// Returns the step that deals with a modem problem. 0 means only that the modem gives no reason to
// stop, not that a connection is ready: states 3 and 5 also give 0, and Decide then carries on
// with its other checks.
int32_t CTask_ServiceConnection::ModemCheck() {
    MServiceConnectionDevices& devices = Devices();
    const int32_t state = devices.ModemState();
    if (state < 0) return 0;
    switch (state) {
        case 0:
            // Flight mode is tested first, so the user hears of it before being asked to connect a
            // receiver.
            if (SettingsWord(KWordFlightMode)) return KStepFlightMode;
            if (IsFeatureEnabled(KFeatureEbbrin) && !devices.TrafficReceiverConnected()) return KStepTrafficDevice;
            return KStepNotPossible;
        case 1: return devices.BatteryLow() ? KStepBatteryLow : 0;
        case 2: return KStepModem;
        case 4: return devices.ModemError() ? KStepModemError : 0;
        default: return 0;
    }
}

// Returns the first obstacle on the phone's side. 0 has two meanings, a ready phone or dial-up
// that cannot be used at all, so callers must not take it as proof of a phone.
int32_t CTask_ServiceConnection::PhoneCheck() {
    if (!DialUpUsable()) return 0;
    MServiceConnectionDevices& devices = Devices();
    // Without a pairing, stored phone data leads to a message and a close, while no stored data
    // starts the set-up dialogue.
    if (!devices.PhonePaired()) return devices.PhoneDataStored() ? KStepNoPairedPhone : KStepPhoneSetup;
    if (devices.PhoneDataSetups() && !devices.PhoneConnected()) return KStepNoPairedPhone;
    if (!devices.CanSwitchBluetoothOn()) return KStepNotSupported;
    if (devices.PhoneBusyCalling()) return KStepPhoneBusy;
    if (devices.PhoneReadingPhoneBook()) return KStepPhoneBook;
    if (devices.PhoneReady()) return 0;
    return KStepPhoneSetup;
}

// The connection in use is judged first, then the one to test, and only when both are absent the
// devices. 0 comes from just two places: a connection in use with status 2 or 4, or a tested
// connection with one of those statuses that is no traffic link, has no phone obstacle and is
// wanted by service 2.
int32_t CTask_ServiceConnection::Decide() {
    TServiceConnectionInfo& info = *iRecord->iConnection;
    MServiceConnectionDevices& devices = Devices();
    const int32_t service = iRecord->iService;
    // A connection in use settles the matter alone, and the test connection is not looked at. For
    // example, status 3 gives the please-wait question and status 0 gives KStepNotPossible.
    if (info.iInUse) {
        const int32_t status = info.iInUseStatus;
        if (status == 2 || status == 4) return 0;
        if (status == 1 || status == 3 || status == 5) return KStepConnectionQuery;
        return KStepNotPossible;
    }
    if (!info.iTest) {
        if (service == KTrafficService && IsFeatureEnabled(KFeatureOffline) && IsFeatureEnabled(KFeatureRdsTmc) &&
            !devices.TrafficReceiverAttached())
            return KStepRdsTmc;
        const bool receiverService = (service >= 17 && service <= 21) || service == 27;
        // iReceiverAnswered keeps this question from coming back once the user has chosen dial-up
        // instead; the decision then goes on to the modem and the phone.
        if (IsFeatureEnabled(KFeatureEbbrin) && devices.TrafficReceiverPresent() && receiverService &&
            !devices.TrafficReceiverConnected() && !iReceiverAnswered)
            return KStepTrafficDevice;
        if (const int32_t step = ModemCheck()) return step;
        if (const int32_t step = PhoneCheck()) return step;
        // Neither check objected, but there is still no connection to use or test.
        return KStepNotPossible;
    }
    const int32_t status = info.iTestStatus;
    const int32_t type = info.iTest->GetType();
    // A status outside 1 to 5 says nothing about the link, so the device behind it is asked. With
    // status 0 and type 8, ModemCheck runs, and if it returns 0 the please-wait question follows.
    if (status < 1 || status > 5) {
        int32_t step = 0;
        if (IsGprs(type)) step = ModemCheck();
        else if (type == ELinkBluetoothPhone) step = PhoneCheck();
        return step ? step : KStepConnectionQuery;
    }
    if (status == 2 && type == ELinkBluetoothPhone) {
        if (const int32_t step = PhoneCheck()) return step;
    }
    if (status == 2 || status == 4) {
        if (IsTrafficLink(info.iTest)) return KStepNotPossible;
        if (service == 2) return 0;
        // The limit applies to the prerequisite requests, not to the question: the first ten
        // passes of a run ask for them, and later ones go directly to the question.
        if (iAttempts < KMaxAttempts) {
            ++iAttempts;
            devices.EnsurePrerequisites();
        }
        return KStepConnectionQuery;
    }
    return KStepConnectionQuery;
}

// Text that cannot be found becomes an empty string, so ShowFlashMessage gets no null pointer.
void CTask_ServiceConnection::Flash(int32_t aText, int32_t aCode) {
    const char* text = GetText(aText);
    ShowFlashMessage(text ? text : "", aCode);
}

// The child screen works on iQuestion itself and ChildResult reads the answer from it later, so it
// has to be a member. Each call overwrites the previous question and its answer must have been
// read by then.
void CTask_ServiceConnection::Ask(int32_t aCode, int32_t aFlags, int32_t aMessage, int32_t aTitle) {
    iQuestion.Set(aFlags, aMessage, aTitle, nullptr, nullptr);
    OpenStep(CGenericQueryGadget::KGadgetNumber, &iQuestion, aCode);
}

void CTask_ServiceConnection::Step(int32_t aCode) {
    // The log holds 64 steps. Steps beyond that still run but are not recorded.
    if (iStepCount < int32_t(sizeof iSteps / sizeof iSteps[0])) iSteps[iStepCount++] = aCode;
    MServiceConnectionDevices& devices = Devices();
    switch (aCode) {
        case KStepDecide: {
            const int32_t next = Decide();
            if (next == 0) {
                iRecord->iReady = 1;
                Close();
                return;
            }
            // The chosen step runs inside this call, so the task may already be closed when it
            // returns; nothing may follow it here.
            Step(next);
            return;
        }
        case KStepTrafficDevice: {
            const int32_t dialUp = DialUpUsable();
            iTrafficQuestion.Init(0, 0, dialUp ? KStrTrafficDeviceMsg : KStrTrafficReceiverWait,
                                  KStrTrafficReceiverNotConnected, nullptr, nullptr, nullptr);
            iTrafficQuestion.iAffirmativeText = KStrTrafficReceiver;
            iTrafficQuestion.iNegativeText = KStrCancel;
            // The third button is offered only with dial-up and otherwise gets -1 in place of a
            // text number. ChildResult takes iAnswerIndex 2 as this choice.
            iTrafficQuestion.iThirdText = dialUp ? KStrDialUpButton : -1;
            OpenStep(KTrafficDeviceQuery, &iTrafficQuestion, aCode);
            return;
        }
        case KStepReceiverWait:
            // Reuses the record of the receiver question, whose answer ChildResult has already
            // read when it comes here.
            iTrafficQuestion.Init(0, KQueryAbortButton, KStrTrafficReceiverWait, KStrTrafficReceiverNotConnected,
                                  nullptr, nullptr, nullptr);
            OpenStep(KTrafficDeviceQuery, &iTrafficQuestion, aCode);
            return;
        case KStepRdsTmc:
            Ask(aCode, TParamsQueryGadget::KSingleContinue, KStrQueryConnectRdsTmc, KStrPelmarRuzevu);
            return;
        case KStepFlightMode: Flash(KStrFlightModeLong, 1502); Close(); return;
        case KStepBatteryLow:
            Flash(iRecord->iService == KTrafficService ? KStrConnTrafficBatteryLowFlash : KStrConnTrafficBatteryLow, 1502);
            Close();
            return;
        case KStepBluetoothOff: Flash(KStrBTDisabled, 1500); Close(); return;
        case KStepGprsOff: Flash(KStrGprsDisabled, 1500); Close(); return;
        case KStepNoPairedPhone: Flash(KStrNoPairedPhoneActive, 1501); Close(); return;
        case KStepNotSupported: Flash(KStrFeatureNotSupported, 1500); Close(); return;
        case KStepPhoneBusy: Flash(KStrPhoneBusyCalling, 1502); Close(); return;
        case KStepPhoneBook: Flash(KStrRetrievePhonebook, 1502); Close(); return;
        case KStepModem:
            // Cleared before the screen opens, so that a result from an earlier visit is not read
            // as the new one.
            iModemResult = 0;
            iModemWait.iResult = &iModemResult;
            OpenStep(KModemConnect, &iModemWait, aCode);
            return;
        case KStepConnectionQuery:
            iConnectionQuestion.iQuery.Set(KQueryAbortButton, KStrPleaseWait, KStrPelmarRuzevu, nullptr, nullptr);
            iConnectionQuestion.iConnection = iRecord->iConnection;
            OpenStep(CConnectionQueryGadget::KGadgetNumber, &iConnectionQuestion, aCode);
            return;
        case KStepNotPossible:
            if (devices.ConnectionFailureReported()) {
                Flash(IsFeatureEnabled(KFeatureQuoretServices) ? KStrCannotEstablishConnTemp
                                                               : KStrCannotEstablishConnRuzevuTemp,
                      1503);
                Close();
                return;
            }
            // Nothing failed: the services may be switched off; the privacy
            // choices say so and let the user switch them on. The time of
            // the check is kept with the task (no settings word is known to
            // be free for it).
            iCheckTime = TickCountMs();
            // Opened under KStepPrivacy, for which ChildResult has no case, so the task closes
            // when the user returns from it.
            OpenStep(KPrivacyTask, nullptr, KStepPrivacy);
            return;
        case KStepPhoneSetup:
            if (DialUpUsable() && devices.PhonePaired()) {
                // A paired phone needs no question: its data is requested and the decision is
                // taken again by way of KStepPhoneData.
                devices.RequestPhoneData();
                Step(KStepPhoneData);
                return;
            }
            // Opened under KStepApnQuestion, since that is the code ChildResult knows. A yes leads
            // on to the discovery question, then discovery, KStepPhoneData and a new decision.
            Ask(KStepApnQuestion, 0, KStrApnSetup2, KStrPelmarRuzevu);
            return;
        case KStepDiscoveryQuestion:
            Ask(aCode, 0, KStrPhoneDiscoveryStart, KStrPhoneUse);
            return;
        case KStepDiscovery: OpenStep(KPhoneDiscovery, nullptr, aCode); return;
        case KStepPhoneData:
            devices.RefreshDataConnections();
            Step(KStepDecide);
            return;
        case KStepModemError: {
            // The modem's error with its text on the error display.
            static constexpr int32_t KTexts[] = {KStrSimMissingInvalid, KStrCannotEstablishConnPerm,
                                                 KStrCannotEstablishConnTemp, KStrCannotEstablishConnRoam};
            const int32_t error = devices.ModemError();
            // The error is read again here and indexes KTexts from 1, so anything outside 1 to 4
            // must leave first. Error 3, for instance, takes KTexts[2], text 3952.
            if (error < 1 || error > 4) {
                Close();
                return;
            }
            iModemError = TServiceError();
            iModemError.iCode = error;
            iModemError.iText = KTexts[error - 1];
            OpenStep(KDisplayErrors, &iModemError, aCode);
            return;
        }
        default: return;
    }
}

// Called with the code under which the child was opened. Answers are read from the member records,
// and a path that does not lead to another step closes the task with iReady still 0.
void CTask_ServiceConnection::ChildResult(int32_t aCode) {
    MServiceConnectionDevices& devices = Devices();
    switch (aCode) {
        case KStepTrafficDevice: {
            // The receiver is looked at before the answer: if it was connected while the question
            // was open, the task goes on even when the question was cancelled.
            if (devices.TrafficReceiverAttached() || devices.TrafficReceiverConnected()) return Step(KStepDecide);
            if (iTrafficQuestion.iAnswerCancelled) return Close();
            if (iTrafficQuestion.iAnswerAffirmative) return Step(KStepReceiverWait);
            if (iTrafficQuestion.iAnswerIndex == 2) {
                if (!DialUpUsable()) return Close();
                // Must be set before deciding again, because Decide tests it to pass over the
                // receiver question.
                iReceiverAnswered = 1;
                return Step(KStepDecide);
            }
            Close();
            return;
        }
        case KStepReceiverWait:
            // Ending the wait does not prove that the receiver is there; Decide checks that again.
            if (iTrafficQuestion.iAnswerCancelled) Close();
            else Step(KStepDecide);
            return;
        case KStepModem:
            if (iModemResult) Close();
            else Step(KStepDecide);
            return;
        case KStepConnectionQuery:
            if (iConnectionQuestion.iQuery.iAnswerCancelled) Close();
            else Step(KStepDecide);
            return;
        case KStepApnQuestion:
            if (iQuestion.iAnswerAffirmative && !iQuestion.iAnswerCancelled) Step(KStepDiscoveryQuestion);
            else Close();
            return;
        case KStepDiscoveryQuestion:
            if (iQuestion.iAnswerAffirmative && !iQuestion.iAnswerCancelled) Step(KStepDiscovery);
            else Close();
            return;
        case KStepDiscovery: Step(KStepPhoneData); return;
        // Screens that only inform, such as the RDS-TMC message, the modem error and the privacy
        // choices, end the task here.
        default: Close(); return;
    }
}

// ---- the connection question ------------------------------------------------------------------------------

CConnectionQueryGadget::CConnectionQueryGadget(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "CConnectionQueryGadget";
}

void CConnectionQueryGadget::Start(void* aParameters) {
    auto* record = static_cast<TParamsConnectionQuery*>(aParameters);
    iConnection = record ? record->iConnection : nullptr;
    // The base class expects a plain question record, so it gets the inner iQuery and not the
    // whole record.
    if (record) CGenericQueryGadget::Start(&record->iQuery);
}

void CConnectionQueryGadget::Update() {
    CGenericQueryGadget::Update();
    // The link is picked anew at each update, because the opener's record may change while the
    // question is open. As in Decide, the connection in use comes before the one to test.
    CDataConnection* link = iConnection ? (iConnection->iInUse ? iConnection->iInUse : iConnection->iTest) : nullptr;
    const int32_t state = link ? link->LinkState() : ELinkInvalid;
    // Set-up, opening and closing keep the question; anything else ends it.
    if (state != ELinkSetup && state != ELinkOpening && state != ELinkClosing) Close();
}

// Both classes are registered together because the task opens its please-wait question by gadget
// number.
void AddServiceConnectionClasses() {
    AddScreenClass(CTask_ServiceConnection::KGadgetNumber, [](CGameEnvironment& aEnvironment) -> CGadget* {
        return new CTask_ServiceConnection(&aEnvironment);
    });
    AddScreenClass(CConnectionQueryGadget::KGadgetNumber, [](CGameEnvironment& aEnvironment) -> CGadget* {
        return new CConnectionQueryGadget(&aEnvironment);
    });
}
