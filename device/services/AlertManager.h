// Timed alerts: wake a subscriber at a wall-clock time, once, every day at
// the same time of day, or every so many seconds. The manager checks its
// alerts once a second.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "foundation/containers/Array.h"
#include "foundation/time/DateTime.h"

class IAlertSubscriber;

class TAlert {
public:
    enum ERepeat : int32_t { EOnce = 0, EDaily = 1, EInterval = 2 };

    // Due now (local clock), with the next process-wide id and the defaults.
    TAlert();

    TCalDateTime iDueTime;
    int32_t iId;
    int32_t iTag = -1;          // the subscriber's own number
    int32_t iRepeat = EOnce;
    int32_t iInterval = 60;     // seconds, for EInterval
    IAlertSubscriber* iSubscriber = nullptr;  // not owned
    int32_t iUserValue = 0;
};

class IAlertSubscriber {
public:
    virtual ~IAlertSubscriber() = default;
    virtual void OnAlert(TAlert aAlert) = 0;
};

class CAlertManager : public COSALActive {
public:
    // Adds itself to aScheduler (the environment's) and arms itself; leaves
    // with -1 without one.
    explicit CAlertManager(COSALActiveScheduler* aScheduler);

    Tptr Name() const override { return Tptr("CAlertManager"); }
    void DoCancel() override {}
    void RunL() override;

    // The index of an alert with the same id (nothing changes); else 0 when
    // appended, -4 when memory runs out.
    int32_t AddAlert(TAlert aAlert);
    void RemoveAlert(int32_t aId);  // the last alert with that id
    void RemoveAlertsOf(IAlertSubscriber* aSubscriber);
    int32_t IndexOfAlert(int32_t aId) const;  // last index, or -1
    int32_t Count() const { return iAlerts.Count(); }
    const TAlert& At(int32_t aIndex) const { return iAlerts[aIndex]; }

private:
    CSimpleArray<TAlert> iAlerts{16};
};
