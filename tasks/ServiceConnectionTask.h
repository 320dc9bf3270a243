// CTask_ServiceConnection (gadget 311): opened by an online feature (or the
// main menu) before it uses a data connection. It looks at the connection
// the feature would use, the unit's modem and an attached traffic receiver,
// and either reports "ready" at once or leads the user through what is
// missing (connecting the receiver, the modem, a phone for dial-up data),
// or explains in a flash message why no connection can be had.
//
// CConnectionQueryGadget (gadget 312): the please-wait question the task
// shows while a link is being set up, opened or closed; it closes by itself
// when the link leaves those states.
#pragma once
#include <cstdint>

#include "tasks/ProceduralGadget.h"
#include "screens/phone/data/ModemScreens.h"
#include "tasks/DisplayErrorsTask.h"
#include "ui/generic/QueryDialog.h"

class CDataConnection;

// The caller's connections: the one in use and the one to test (either may
// be absent), each with its status word (0 to 5, the online layer's).
struct TServiceConnectionInfo {
    CDataConnection* iInUse = nullptr;
    int32_t iInUseStatus = 0;
    CDataConnection* iTest = nullptr;
    int32_t iTestStatus = 0;
};

// The connection question's record: the question, then the opener's
// connections.
struct TParamsConnectionQuery {
    TParamsQueryGadget iQuery;
    TServiceConnectionInfo* iConnection = nullptr;
};

struct TParamsServiceConnection {
    int32_t iReady = 0;    // out: 1 when the connection is usable
    int32_t iService = 0;  // the caller's online service id, 1 to 33
    TServiceConnectionInfo* iConnection = nullptr;
};

// What the task asks of the unit's modem, traffic receiver, phone and the
// online layer; the environment's answers by default.
class MServiceConnectionDevices {
public:
    virtual ~MServiceConnectionDevices() = default;
    // The modem's state (0 no usable modem, 1 data connection open, 2 not
    // ready, 3 registered, 5 no data set-up); -1 when the unit has no modem
    // or no connection manager.
    virtual int32_t ModemState() = 0;
    virtual int32_t ModemError() = 0;  // 1 SIM, 2 permanent, 3 temporary, 4 roaming; 0 none
    virtual int32_t BatteryLow() = 0;
    virtual int32_t TrafficReceiverPresent() = 0;
    virtual int32_t TrafficReceiverConnected() = 0;
    // A receiver is attached that serves the traffic service.
    virtual int32_t TrafficReceiverAttached() = 0;
    virtual int32_t PhonePaired() = 0;
    virtual int32_t PhoneDataStored() = 0;
    virtual int32_t PhoneDataSetups() = 0;
    virtual int32_t PhoneConnected() = 0;
    virtual int32_t CanSwitchBluetoothOn() = 0;
    virtual int32_t PhoneBusyCalling() = 0;
    virtual int32_t PhoneReadingPhoneBook() = 0;
    virtual int32_t PhoneReady() = 0;
    // Detaches the paired phone's connection and asks it for data.
    virtual void RequestPhoneData() = 0;
    virtual void RefreshDataConnections() = 0;
    virtual int32_t ConnectionFailureReported() = 0;
    // The online layer's prerequisites asked to get ready.
    virtual void EnsurePrerequisites() = 0;
};

class CTask_ServiceConnection : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 311;
    enum : int32_t {
        KStepDecide = 12090100, KStepTrafficDevice = 12090102, KStepReceiverWait = 12090103,
        KStepRdsTmc = 12090105, KStepFlightMode = 12090106, KStepBatteryLow = 12090107, KStepModem = 12090108,
        KStepConnectionQuery = 12090109, KStepNotPossible = 12090110, KStepBluetoothOff = 12090111,
        KStepGprsOff = 12090112, KStepNoPairedPhone = 12090113, KStepNotSupported = 12090114,
        KStepPhoneSetup = 12090115, KStepApnQuestion = 12090116, KStepDiscoveryQuestion = 12090117,
        KStepDiscovery = 12090118, KStepPhoneData = 12090119, KStepPhoneBusy = 12090120,
        KStepPhoneBook = 12090121, KStepModemError = 12090122, KStepPrivacy = 12090124
    };
    static constexpr int32_t KMaxAttempts = 10;
    static constexpr int32_t KWordFlightMode = 390;

    explicit CTask_ServiceConnection(CGameEnvironment* aEnvironment);
    ~CTask_ServiceConnection() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsServiceConnection); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    // The devices the task asks (not owned; null: the environment's).
    void SetDevices(MServiceConnectionDevices* aDevices) { iDevices = aDevices; }
    int32_t Attempts() const { return iAttempts; }
    // The word the modem connect screen (opened with its own record, which
    // points at this word) leaves: 0 ready, 1 not available or aborted.
    int32_t& ModemResultWord() { return iModemResult; }
    const TParamsQueryGadget& Question() const { return iQuestion; }
    // The steps taken in this run, in order (the tests read them).
    const int32_t* Steps() const { return iSteps; }
    int32_t StepCount() const { return iStepCount; }

    // Whether dial-up through a phone can be used (features 68, 198, 204).
    int32_t DialUpUsable() const;
    // When the last check found no connection possible (tick count, ms).
    int64_t LastCheckTime() const { return iCheckTime; }

private:
    MServiceConnectionDevices& Devices();
    // The decision: the step that follows, or 0 for ready.
    int32_t Decide();
    int32_t ModemCheck();
    int32_t PhoneCheck();
    void Flash(int32_t aText, int32_t aCode);
    void Ask(int32_t aCode, int32_t aFlags, int32_t aMessage, int32_t aTitle);
    bool IsTrafficLink(const CDataConnection* aConnection) const;

    TParamsServiceConnection* iRecord = nullptr;
    MServiceConnectionDevices* iDevices = nullptr;
    MServiceConnectionDevices* iOwnDevices = nullptr;  // owned
    TParamsQueryGadget iQuestion;
    TParamsQueryGadget iTrafficQuestion;
    TParamsConnectionQuery iConnectionQuestion;
    TServiceError iModemError;
    TParamsModemWait iModemWait;
    int64_t iCheckTime = 0;
    int32_t iModemResult = 0;
    int32_t iAttempts = 0;
    int32_t iReceiverAnswered = 0;
    int32_t iSteps[64] = {};
    int32_t iStepCount = 0;
};

class CConnectionQueryGadget : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 312;
    explicit CConnectionQueryGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsConnectionQuery); }
    void Update() override;

private:
    TServiceConnectionInfo* iConnection = nullptr;
};

void AddServiceConnectionClasses();
