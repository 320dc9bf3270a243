// The four objects of a traffic source, as the traffic manager holds them:
// the provider (an active object that obtains incidents, writes them as
// events into the manager's event pool and hands each batch to the store),
// the incident store, the generator of incident texts and the status
// strategy; and the factory that builds them for a source kind.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/active/Active.h"
#include "traffic/store/TrafficIncident.h"

class CTrafficInformationManager;
class CTrafficManager;
class CTrafficMemoryPage;
class ITrafficIncidentGenerator;
class ITrafficManagerCallback;
class MTrafficEnvironment;

// Provider status.
enum TProviderStatus : int32_t { EProviderNone = 0, EProviderSearching = 1, EProviderStarting = 2,
                                 EProviderReceiving = 3, EProviderUpToDate = 4 };

constexpr int64_t KAgeCheckNotArmed = -1;  // all ones
constexpr int32_t KAgeCheckMs = 60000;

class CTrafficProvider : public COSALActive {
public:
    CTrafficProvider(MTrafficEnvironment& aEnvironment, ITrafficManagerCallback& aCallback,
                     CTrafficInformationManager& aStore)
        : iEnvironment(aEnvironment), iCallback(aCallback), iStore(aStore) {}

    Tptr Name() const override { return Tptr("CTrafficProvider"); }
    void DoCancel() override { Cancel(); }
    virtual void CancelDetails() = 0;
    virtual void Cancel() = 0;
    virtual int32_t IsIdle() { return iState == 0; }
    virtual void Refresh() = 0;
    virtual void Stop() = 0;
    virtual int32_t UpdateArea(int32_t aX, int32_t aY, int32_t aReason) = 0;
    virtual void RequestDetails(uint32_t aIncidentId) = 0;
    virtual int32_t Status() = 0;
    virtual void OnUpdateProcessed() = 0;
    virtual int32_t IsSearching() { return Status() == EProviderSearching; }
    virtual int32_t IsOutdated() { return iOutdated; }
    virtual int64_t LastUpdateTime() { return iLastUpdate; }
    virtual void Start() = 0;

    // The manager's pools (handed over after the provider was made).
    void SetPools(CTrafficMemoryPage* aEvents, CTrafficMemoryPage* aTexts) {
        iEvents = aEvents;
        iTexts = aTexts;
    }
    // The age check: with data older than the strategy's short limit, an
    // empty batch drops the class-1 incidents (and class-2 ones beyond the
    // long limit). 1 when it fired.
    int32_t CheckAge();

    int64_t iNextAgeCheck = KAgeCheckNotArmed;
    int32_t iStatus = EProviderStarting;
    int32_t iRunFlag = 1;
    int32_t iState = 0;
    int64_t iLastUpdate = 0;
    int32_t iOutdated = 0;
    TTrafficIncidentDetails iDetails;

protected:
    MTrafficEnvironment& iEnvironment;
    ITrafficManagerCallback& iCallback;
    CTrafficInformationManager& iStore;
    CTrafficMemoryPage* iEvents = nullptr;
    CTrafficMemoryPage* iTexts = nullptr;
};

// What a source shows the user: its status icon and text, whether traffic
// is received, the severity class of an incident, the polling interval and
// the ages after which data expire.
class CTrafficUIStrategy : public CBase {
public:
    virtual void RearmUpdateSummary() {}
    virtual void ShowUpdateSummary() {}
    virtual int32_t NeedsAttention() { return 0; }
    virtual int32_t StatusTint() { return 0; }
    // 1 when the traffic screens may open; else 0 with the question to show.
    virtual int32_t CheckCanShow(std::string* aQuestion, int32_t* aMessageId) = 0;
    virtual int32_t ShouldRequestUpdate() = 0;
    virtual int32_t StatusIcon() = 0;
    virtual std::string StatusText() = 0;
    virtual int32_t IsReceiving() = 0;
    virtual int32_t UpdateIntervalSeconds() = 0;
    // 5 a closure; else by the flow percentage (1 to 3 slow, 4 free or
    // unknown), with the bounds of the strategy.
    virtual int32_t SeverityClass(const CTrafficIncident& aIncident);
    virtual int32_t DataTimeLimit(int32_t aLevel) = 0;

protected:
    // The bounds of classes 3 and 2 (flow percentages at most).
    int32_t iJamBound = 15;
    int32_t iSlowBound = 25;
};

// The objects a factory builds; the manager owns them.
struct TTrafficSourceObjects {
    CTrafficProvider* iProvider = nullptr;
    CTrafficInformationManager* iStore = nullptr;
    ITrafficIncidentGenerator* iGenerator = nullptr;
    CTrafficUIStrategy* iStrategy = nullptr;
};

class CTrafficFactory {
public:
    virtual ~CTrafficFactory() = default;
    // Fills the slots: 1, or 0 with every slot null.
    virtual int32_t Create(MTrafficEnvironment& aEnvironment, CTrafficManager& aManager,
                           TTrafficSourceObjects& aOut) = 0;
};

// The icon (image set 194) of an incident's kind.
int32_t TrafficIncidentIcon(const CTrafficIncident& aIncident);
