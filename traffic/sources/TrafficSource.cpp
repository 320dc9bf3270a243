/*
 * Holds what the sources share: the provider's age check, which empties the pools and starts an
 * update in the store once the data are too old, and the mapping of an incident to its severity
 * class and icon.
 */
#include "traffic/sources/TrafficSource.h"


#include "traffic/store/TrafficClock.h"
#include "traffic/store/TrafficCallbacks.h"
#include "traffic/store/TrafficInformationManager.h"
#include "traffic/store/TrafficMemoryPage.h"

namespace {
constexpr int32_t KDaySeconds = 86400;
}

int32_t CTrafficProvider::CheckAge() {
    const int64_t now = TrafficTickMs();
    if (iNextAgeCheck == KAgeCheckNotArmed || now < iNextAgeCheck) return 0;
    // The next check is set before the age is known, so a check that finds fresh data also waits a
    // full minute.
    iNextAgeCheck = now + KAgeCheckMs;
    // A provider that has never updated counts as a day old, and so does one whose age comes out
    // negative after a clock change.
    int64_t age = iLastUpdate == 0 ? KDaySeconds : (now - iLastUpdate) / 1000;
    if (age < 0 || age > KDaySeconds) age = KDaySeconds;
    const int32_t shortLimit = iCallback.StrategyTimeLimit(1);
    if (age <= shortLimit) {
        iOutdated = 0;
        return 0;
    }
    const int32_t longLimit = iCallback.StrategyTimeLimit(2);
    if (age > longLimit) iOutdated = 1;
    if (iEvents) iEvents->Reset();
    if (iTexts) iTexts->Reset();
    iStatus = EProviderStarting;
    // Only ages beyond the short limit get here, so the first flag is always 1; the pools were
    // reset above so that the batch is empty.
    iStore.StartUpdate(age > shortLimit, age > longLimit, iEvents);
    return 1;
}

// With a speed of 24 and a free flow of 120, p is 20: class 2 under the default bounds of 15 and
// 25, but class 3 where a strategy sets 20 and 40.
int32_t CTrafficUIStrategy::SeverityClass(const CTrafficIncident& aIncident) {
    if (aIncident.iKind == KKindClosure) return 5;
    int32_t p;
    if (aIncident.iAbsoluteSpeed) {
        if (aIncident.iSpeed == 0 || aIncident.iFreeFlowSpeed == 0) return 4;
        // A speed above the free flow is free flow, not a percentage's low byte.
        p = int32_t(aIncident.iSpeed) * 100 / aIncident.iFreeFlowSpeed;
        if (p > 100) p = 100;
    } else {
        p = aIncident.iSpeed & 0xFF;
    }
    if (p == 0 || p == 100) return 4;
    if (p <= iJamBound) return 3;
    if (p <= iSlowBound) return 2;
    return 1;
}

int32_t TrafficIncidentIcon(const CTrafficIncident& aIncident) {
    switch (aIncident.iKind) {
    case 1: return 5;
    case 2: return 7;
    case 4: return 13;
    case 5: return 9;
    case 6: return 11;
    case 7: return 12;
    case 8: return 14;
    case 9: return 15;
    case 10: return 17;
    default: return 8;
    }
}
