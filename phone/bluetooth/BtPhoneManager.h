// The phone manager connects the unit to the phone chosen on the pairing
// screen and hands out three objects: the call model, which turns the phone
// object's call events into the call display's events for two call lines;
// a small built-in demonstration phone book; and the name of the current
// phone. Connecting runs in two halves: the profile discovery pairs with the
// device and finds its services, then the manager sets up, one step per
// pass, the phone object's link, the hands-free set, the phone-book and
// status set and the text-message set, each within two minutes.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "phone/bluetooth/BtDiscoveryObjects.h"
#include "phone/handler/PhoneHandler.h"
#include "phone/handler/PhoneHost.h"

namespace bluetooth_interface {

// ---- the current phone's name
class IBtPhoneInfo {
public:
    virtual int32_t IsPhoneKnown() = 0;
    virtual const char* PhoneName() = 0;
    virtual ~IBtPhoneInfo() = default;
};

class CBtPhoneInfo : public CBase, public IBtPhoneInfo {
public:
    explicit CBtPhoneInfo(MPhoneHost* aHost) : iHost(aHost) {}
    int32_t IsPhoneKnown() override;
    const char* PhoneName() override;

private:
    MPhoneHost* iHost;
};

// ---- the demonstration phone book
class IBtPhoneNumber {
public:
    virtual const char* Label() const = 0;
    virtual const char* Number() const = 0;

protected:
    ~IBtPhoneNumber() = default;
};

class IBtPhonebookEntry {
public:
    virtual ~IBtPhonebookEntry() = default;
    virtual const char* FirstName() const = 0;  // null when none
    virtual const char* LastName() const = 0;   // null when none
    virtual void Numbers(IBtPhoneNumber* const*& aFirst, int32_t& aCount) const = 0;
};

class IBtPhonebookCallback {
public:
    virtual void OnPhonebookStatus(int32_t aStatus) = 0;
    virtual void OnPhonebookEntries(IBtPhonebookEntry* const* aEntries, int32_t aCount) = 0;
    virtual ~IBtPhonebookCallback() = default;
};

class IBtPhonebook {
public:
    virtual ~IBtPhonebook() = default;
    virtual void Refresh() = 0;
    virtual void RequestEntries(int32_t aIgnored, int32_t aFirst, int32_t aLast) = 0;
    virtual void RequestFirstEntries(int32_t aIgnored) = 0;
    virtual void SetCallback(IBtPhonebookCallback* aCallback) = 0;
    virtual void RemoveCallback() = 0;
};

class CBtPhoneNumber : public CBase, public IBtPhoneNumber {
public:
    CBtPhoneNumber(const char* aLabel, const char* aNumber) : iLabel(aLabel), iNumber(aNumber) {}
    const char* Label() const override { return iLabel; }
    const char* Number() const override { return iNumber; }

private:
    const char* iLabel;
    const char* iNumber;
};

class CBtPhonebookEntry : public CBase, public IBtPhonebookEntry {
public:
    static constexpr int32_t KMaxNumbers = 3;
    CBtPhonebookEntry(const char* aFirst, const char* aLast) : iFirstName(aFirst), iLastName(aLast) {}
    ~CBtPhonebookEntry() override;
    const char* FirstName() const override { return iFirstName; }
    const char* LastName() const override { return iLastName; }
    void Numbers(IBtPhoneNumber* const*& aFirst, int32_t& aCount) const override {
        aFirst = iNumbers;
        aCount = iCount;
    }
    void AddNumber(CBtPhoneNumber* aNumber);

private:
    const char* iFirstName;
    const char* iLastName;
    IBtPhoneNumber* iNumbers[KMaxNumbers] = {};
    CBtPhoneNumber* iOwned[KMaxNumbers] = {};
    int32_t iCount = 0;
};

class CBtPhonebook : public CBase, public IBtPhonebook {
public:
    static constexpr int32_t KEntries = 10;
    static constexpr int32_t KFirstEntries = 5;
    CBtPhonebook();
    ~CBtPhonebook() override;
    void Refresh() override;
    void RequestEntries(int32_t aIgnored, int32_t aFirst, int32_t aLast) override;
    void RequestFirstEntries(int32_t aIgnored) override;
    void SetCallback(IBtPhonebookCallback* aCallback) override { iCallback = aCallback; }
    void RemoveCallback() override { iCallback = nullptr; }
    int32_t Count() const { return iCount; }

private:
    IBtPhonebookEntry* iEntries[KEntries] = {};
    CBtPhonebookEntry* iOwned[KEntries] = {};
    int32_t iCount = 0;
    IBtPhonebookCallback* iCallback = nullptr;
};

// ---- the two call lines
class IBtPhonecall {
public:
    virtual int32_t HangUp(int32_t aIgnored) = 0;
    virtual int32_t Answer() = 0;
    virtual void EndAndAcceptOther() = 0;
    virtual void SetCallback(IBtPhonecallCallback* aCallback) = 0;
    virtual void RemoveCallback() = 0;
    virtual ~IBtPhonecall() = default;
};

class CBtPhonecall : public CBase, public IBtPhonecall, public MPhonecallEvents {
public:
    enum { KIdle = 0, KIncoming = 1, KOutgoing = 2, KConnected = 3, KHeld = 4 };
    static constexpr int32_t KTextSize = 64;

    CBtPhonecall(MPhoneHost* aHost, IBtPhone* aPhone) : iHost(aHost), iPhone(aPhone) {}

    int32_t HangUp(int32_t aIgnored) override;
    int32_t Answer() override;
    void EndAndAcceptOther() override;
    void SetCallback(IBtPhonecallCallback* aCallback) override { iCallback = aCallback; }
    void RemoveCallback() override { iCallback = nullptr; }

    // ---- MPhonecallEvents: the phone object's call events
    void OnIncomingCall(const Tdes& aName, const Tdes& aNumber) override;
    void OnOutgoingCall(const Tdes& aNumber) override;
    void OnCallActive() override;
    void OnCallAttemptEnded() override;
    void OnLocalAnswer() override;
    void OnLocalReject() override;
    void OnEndAndAcceptOther() override;
    void OnSwap() override;
    void OnAllCallsEnded() override;
    void OnDialFailed() override;
    void OnHeldCallReleased() override;
    void OnCallsChanged(int32_t aCount, int32_t aFlag, const Tdes& aFirst, const Tdes& aSecond) override;

    int32_t State(int32_t aLine) const { return iLines[aLine & 1].iState; }
    const char* Name(int32_t aLine) const { return iLines[aLine & 1].iName; }
    const char* Number(int32_t aLine) const { return iLines[aLine & 1].iNumber; }

private:
    struct TLine {
        int32_t iState = KIdle;
        char iName[KTextSize] = {};
        char iNumber[KTextSize] = {};
    };
    void Report(int32_t aLine, int32_t aEvent);
    void ReportParty(int32_t aLine, int32_t aEvent, const char* aName, const char* aNumber);
    void ReportLine(int32_t aLine, int32_t aEvent) { ReportParty(aLine, aEvent, iLines[aLine].iName, iLines[aLine].iNumber); }
    void Idle(int32_t aLine);
    void LookUpName(TLine& aLine);
    void TakeNumber(TLine& aLine, const Tdes& aNumber, bool aOnlyWhenNew);
    void CallerOfDelegate(char* aName, char* aNumber);

    MPhoneHost* iHost;
    IBtPhone* iPhone;
    IBtPhonecallCallback* iCallback = nullptr;
    TLine iLines[2];
};

// ---- connecting
class IBtPhoneManagerCallback {
public:
    enum { KConnected = 0, KFailed = 1, KNoHandsFree = 2 };
    virtual void OnConnectResult(int32_t aResult) = 0;
    virtual ~IBtPhoneManagerCallback() = default;
};

class IBtPhoneManager {
public:
    virtual void Connect(IBtDiscoveredDevice* aDevice) = 0;
    virtual void CancelConnect() = 0;
    virtual void SetCallback(IBtPhoneManagerCallback* aCallback) = 0;
    virtual void RemoveCallback() = 0;
    virtual IBtPhoneInfo* PhoneInfo() = 0;
    virtual IBtPhonebook* Phonebook() = 0;
    virtual IBtPhonecall* Phonecall() = 0;
    virtual ~IBtPhoneManager() = default;
};

class CBtPhoneManager : public CBase, public IBtPhoneManager, public IBtProfileDiscoveryCallback {
public:
    enum { KStateIdle = 0, KStateDiscovering = 1, KStateSettingUp = 2 };
    static constexpr int32_t KStepLimitMs = 120000;
    static constexpr int32_t KRefreshMs = 1000;

    // aPhone and aProfiles are not owned. Null when memory runs out.
    static CBtPhoneManager* New(MPhoneHost* aHost, IBtPhone* aPhone, IBtProfileDiscovery* aProfiles);
    ~CBtPhoneManager() override;

    void Connect(IBtDiscoveredDevice* aDevice) override;
    void CancelConnect() override;
    void SetCallback(IBtPhoneManagerCallback* aCallback) override { iCallback = aCallback; }
    void RemoveCallback() override { iCallback = nullptr; }
    IBtPhoneInfo* PhoneInfo() override { return iPhoneInfo; }
    IBtPhonebook* Phonebook() override { return iPhonebook; }
    IBtPhonecall* Phonecall() override { return iPhonecall; }
    CBtPhonecall* CallModel() { return iPhonecall; }

    // ---- IBtProfileDiscoveryCallback
    void OnProfileFound(int32_t aBit, int32_t) override { iProfileMask |= aBit; }
    void OnProfileDiscoveryFinished(int32_t aFailed) override;
    void OnDeviceRequestDone(int32_t, const TPhoneDiscoveryRec*) override { iProfiles->RemoveCallback(this); }

    // One step, from the Bluetooth manager's pass.
    void Poll();

    int32_t State() const { return iState; }
    int32_t Step() const { return iStep; }
    int32_t IsConnected() const { return iConnected; }
    int32_t ProfileMask() const { return iProfileMask; }

private:
    CBtPhoneManager(MPhoneHost* aHost, IBtPhone* aPhone, IBtProfileDiscovery* aProfiles)
        : iHost(aHost), iPhone(aPhone), iProfiles(aProfiles) {}
    void Finish(int32_t aResult);
    void RunStep();
    void PollIdle();
    void ReloadPhoneData();
    void Complete();
    void Abandon();
    // -1 waiting, 0 failed, 1 done (a set's set-up status).
    int32_t NextAfterOptionalSet(int32_t aStatus, int32_t aNext);
    void Diagnostic(const char* aLine);

    MPhoneHost* iHost;
    IBtPhoneManagerCallback* iCallback = nullptr;
    IBtPhone* iPhone;
    IBtProfileDiscovery* iProfiles;
    IBtDiscoveredDevice* iTarget = nullptr;
    int32_t iState = KStateIdle;
    int32_t iProfileMask = 0;
    CBtPhoneInfo* iPhoneInfo = nullptr;
    CBtPhonebook* iPhonebook = nullptr;
    CBtPhonecall* iPhonecall = nullptr;
    int32_t iStep = 0;
    int32_t iConnected = 0;
    int32_t iHandsFreeReady = 0;
    int64_t iStepTimer = 0;
    int64_t iIdleTimer = 0;
};

} // namespace bluetooth_interface
