// The status strategies of the three kinds of source: what the user sees of
// the RDS-TMC receiver (CTrafficUIStrategyRDS), of the low-detail online
// source (LD) and of the high-detail sources, the back-end service and the
// high-detail online service (HD): the status icon and text, whether
// traffic is received, the status tint, the polling interval, the ages at
// which data expire, the severity class of an incident, and the question
// shown when the traffic screens cannot open.
#pragma once
#include <cstdint>
#include <string>

#include "traffic/sources/TrafficSource.h"

class CTrafficInformationManager;
class CTrafficManager;
class IRDSTMCTuner;
class MTrafficEnvironment;

// The RDS and LD limits: 4 hours stale, a week expired.
int32_t StandardDataTimeLimit(int32_t aLevel);
// The icon of the animation that cycles once a second (18 to 21).
int32_t CyclingIcon();

class CTrafficUIStrategyRDS : public CTrafficUIStrategy {
public:
    CTrafficUIStrategyRDS(MTrafficEnvironment& aEnvironment, CTrafficInformationManager& aStore,
                          CTrafficProvider& aProvider, IRDSTMCTuner& aTuner)
        : iEnvironment(aEnvironment), iStore(aStore), iProvider(aProvider), iTuner(aTuner) {}
    // 0 no data, 1 ageing, 2 tuning, 3 up to date, 4 idle.
    int32_t DisplayState();
    // 0 below 540 s, 1 below 840, 2 below 1,140, 3 below 1,440, else 4.
    static int32_t AgeBand(int32_t aSeconds);
    int32_t CheckCanShow(std::string* aQuestion, int32_t* aMessageId) override;
    int32_t ShouldRequestUpdate() override { return 0; }
    int32_t StatusIcon() override;
    std::string StatusText() override;
    int32_t IsReceiving() override;
    int32_t UpdateIntervalSeconds() override;
    int32_t DataTimeLimit(int32_t aLevel) override { return StandardDataTimeLimit(aLevel); }

private:
    MTrafficEnvironment& iEnvironment;
    CTrafficInformationManager& iStore;
    CTrafficProvider& iProvider;
    IRDSTMCTuner& iTuner;
};

// The provider's part the online strategies read.
class MOnlineProviderState {
public:
    virtual ~MOnlineProviderState() = default;
    virtual const std::string& ErrorText() const = 0;
    // The provider would take an update request of this reason now.
    virtual int32_t AcceptsUpdate(int32_t aReason) = 0;
};

class CTrafficUIStrategyLD : public CTrafficUIStrategy {
public:
    CTrafficUIStrategyLD(MTrafficEnvironment& aEnvironment, CTrafficInformationManager& aStore,
                         CTrafficProvider& aProvider, MOnlineProviderState* aOnline = nullptr)
        : iEnvironment(aEnvironment), iStore(aStore), iProvider(aProvider), iOnline(aOnline) {}
    // The band of an age with the strategy's step (at most 4).
    int32_t AgeBand(int32_t aSeconds);
    int32_t CheckCanShow(std::string* aQuestion, int32_t* aMessageId) override;
    int32_t ShouldRequestUpdate() override;
    int32_t StatusIcon() override;
    std::string StatusText() override;
    int32_t IsReceiving() override;
    int32_t UpdateIntervalSeconds() override { return 240; }
    int32_t DataTimeLimit(int32_t aLevel) override { return StandardDataTimeLimit(aLevel); }

private:
    MTrafficEnvironment& iEnvironment;
    CTrafficInformationManager& iStore;
    CTrafficProvider& iProvider;
    MOnlineProviderState* iOnline;
};

class CTrafficUIStrategyHD : public CTrafficUIStrategy {
public:
    CTrafficUIStrategyHD(MTrafficEnvironment& aEnvironment, CTrafficInformationManager& aStore,
                         CTrafficProvider& aProvider, CTrafficManager* aManager, MOnlineProviderState* aOnline = nullptr);
    // 0 no connection, 1 connecting or retrieving, 2 fresh, 3 ageing, 4 old, 5 error.
    int32_t DisplayState();
    // The next frame of the connecting animation (101 to 117, then 106 to 117).
    int32_t AnimationIcon();
    void RearmUpdateSummary() override { iSummary = 1; }
    void ShowUpdateSummary() override;
    int32_t NeedsAttention() override;
    int32_t StatusTint() override;
    int32_t CheckCanShow(std::string* aQuestion, int32_t* aMessageId) override;
    int32_t ShouldRequestUpdate() override { return 0; }
    int32_t StatusIcon() override;
    std::string StatusText() override;
    int32_t IsReceiving() override;
    int32_t UpdateIntervalSeconds() override { return 180; }
    int32_t DataTimeLimit(int32_t) override { return 1080; }

private:
    int32_t HasActiveConnection() const;
    int32_t IsConnecting() const;

    MTrafficEnvironment& iEnvironment;
    CTrafficInformationManager& iStore;
    int64_t iFrameTime;
    int32_t iFrame = 0;
    int32_t iSummary = 1;
    CTrafficProvider& iProvider;
    CTrafficManager* iManager;
    MOnlineProviderState* iOnline;
};

// The question of the online strategies when the provider failed: 1 always.
int32_t OnlineCheckCanShow(CTrafficProvider& aProvider, const std::string& aStatusText, std::string* aQuestion);
