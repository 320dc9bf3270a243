/*
 * Scans a list of alerts from a timer that rearms itself, and calls the subscriber of each alert
 * found due. The list is updated before the call: a one-time alert is already gone and a repeating
 * one has its next due time. Subscribers are held as plain pointers, so one must call
 * RemoveAlertsOf before it is destroyed.
 */
#include "device/services/AlertManager.h"

#include <cstdio>

namespace {
int32_t gNextAlertId = 1;
}

TAlert::TAlert() : iId(gNextAlertId++) { iDueTime.SetNow(ESetNowLocal); }

CAlertManager::CAlertManager(COSALActiveScheduler* aScheduler) {
    if (!aScheduler) Leave(KErrNotFound);
    aScheduler->Add(this);
    std::fprintf(stderr, "*********AlertManager started\n");
    After(0);
}

int32_t CAlertManager::AddAlert(TAlert aAlert) {
    const int32_t index = IndexOfAlert(aAlert.iId);
    if (index >= 0) return index;
    return iAlerts.Append(aAlert);
}

void CAlertManager::RemoveAlert(int32_t aId) {
    const int32_t index = IndexOfAlert(aId);
    if (index >= 0) iAlerts.DeleteRange(index, 1);
}

void CAlertManager::RemoveAlertsOf(IAlertSubscriber* aSubscriber) {
    // Backwards, because a deletion shifts only the entries after it, which were already looked
    // at.
    for (int32_t i = iAlerts.Count() - 1; i >= 0; --i)
        if (iAlerts[i].iSubscriber == aSubscriber) iAlerts.DeleteRange(i, 1);
}

int32_t CAlertManager::IndexOfAlert(int32_t aId) const {
    for (int32_t i = iAlerts.Count() - 1; i >= 0; --i)
        if (iAlerts[i].iId == aId) return i;
    return -1;
}

void CAlertManager::RunL() {
    // Armed first: a subscriber that leaves must not stop every later alert.
    After(1000);
    TCalDateTime now;
    now.SetNow(ESetNowLocal);
    const uint32_t nowSeconds = now.Seconds();
    // Backwards, so that a subscriber may remove this alert or earlier ones.
    for (int32_t i = iAlerts.Count() - 1; i >= 0; --i) {
        if (i >= iAlerts.Count()) continue;  // removed from within OnAlert
        TAlert& stored = iAlerts[i];
        if (nowSeconds < stored.iDueTime.Seconds()) continue;
        // Copied before the list changes: the reference does not outlast the deletion below, and
        // OnAlert still needs the values.
        TAlert copy = stored;
        switch (stored.iRepeat) {
        case TAlert::EOnce:
            iAlerts.DeleteRange(i, 1);
            break;
        case TAlert::EDaily: {
            // Counted from today, so missed days are not replayed: an alert for 07:30:00 handled
            // at 07:30:01 on the 5th is next due at 07:30:00 on the 6th.
            TCalDateTime next = now;
            if (stored.iDueTime.iHour >= 0 && stored.iDueTime.iHour <= 23) next.iHour = stored.iDueTime.iHour;
            if (stored.iDueTime.iMinute >= 0 && stored.iDueTime.iMinute <= 59) next.iMinute = stored.iDueTime.iMinute;
            if (stored.iDueTime.iSecond >= 0 && stored.iDueTime.iSecond <= 59) next.iSecond = stored.iDueTime.iSecond;
            next.iMicroSecond = 0;
            next.AddDays(1);
            stored.iDueTime = next;
            break;
        }
        case TAlert::EInterval:
            copy.iDueTime = now;
            // Steps from the old due time, so late runs add no drift. Due 12:00:00, interval 60,
            // now 12:02:30: it fires on three successive runs, until the due time is 12:03:00.
            stored.iDueTime.AddSeconds(stored.iInterval);
            break;
        default:
            break;
        }
        if (copy.iSubscriber) copy.iSubscriber->OnAlert(copy);
    }
}
