/*
 * Each scheduler run makes one pass over a fixed table of source and handler pairs and arms the
 * next run while iEnabled is set. An entry with either pointer null counts as free, both for
 * Register and for the pass.
 */
#include "device/services/EventIdler.h"

CEventIdler::CEventIdler() {
    for (auto& entry : iEntries) {
        entry.iSource = nullptr;
        entry.iHandler = nullptr;
    }
}

int32_t CEventIdler::Register(MEventSource* aSource, MEventHandler* aHandler, int64_t aPeriod) {
    if (!aSource || !aHandler) return -1;
    for (int32_t i = 0; i < KEntries; ++i) {
        TEntry& entry = iEntries[i];
        if (entry.iSource && entry.iHandler) continue;
        entry = TEntry{aSource, aHandler, 0, aPeriod};
        iEnabled = 1;
        if (!IsActive()) After(0);
        return i;
    }
    return -1;
}

void CEventIdler::Unregister(MEventSource* aSource) {
    for (auto& entry : iEntries)
        if (entry.iSource == aSource) entry = TEntry{nullptr, nullptr, 0, 0};
}

void CEventIdler::RunL() {
    if (iEnabled) After(0);
    for (auto& entry : iEntries) {
        if (!entry.iSource || !entry.iHandler) continue;
        int32_t due = 1;
        if (entry.iPeriod != KEveryPass) {
            const int64_t now = TickCountMs();
            due = now - entry.iLastPoll >= entry.iPeriod;
            if (!due) continue;
            // The poll time moves on even when no event waits: with a period of 100, a poll at
            // 1,000 is followed by one at 1,100 or later.
            entry.iLastPoll = now;
        }
        if (entry.iSource->HasEvent()) entry.iHandler->HandleEvent(entry.iSource);
    }
}
