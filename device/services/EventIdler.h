// Polls up to five event sources, each at its own period, and hands a source
// that has an event waiting to its handler.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"

class MEventSource {
public:
    virtual ~MEventSource() = default;
    virtual int32_t HasEvent() = 0;
};

class MEventHandler {
public:
    virtual ~MEventHandler() = default;
    virtual void HandleEvent(MEventSource* aSource) = 0;
};

class CEventIdler : public COSALActive {
public:
    static constexpr int32_t KEntries = 5;
    static constexpr int64_t KEveryPass = -1;

    struct TEntry {
        MEventSource* iSource;
        MEventHandler* iHandler;
        int64_t iLastPoll;  // ms of TickCountMs
        int64_t iPeriod;    // ms; KEveryPass asks on every pass
    };

    CEventIdler();  // not armed, disabled; the owner adds it to the scheduler

    Tptr Name() const override { return Tptr("CEventIdler"); }
    void DoCancel() override {}
    void RunL() override;

    // Fills a free entry (last poll 0), enables the idler and arms it.
    // Returns the entry's index, or -1 when all five are taken or an
    // argument is null.
    int32_t Register(MEventSource* aSource, MEventHandler* aHandler, int64_t aPeriod);
    void Unregister(MEventSource* aSource);

    int32_t iEnabled = 0;
    TEntry iEntries[KEntries] = {};
};
