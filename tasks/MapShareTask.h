// CTask_JoinQuillnote (gadget 267): invites the driver to join the
// community that shares map corrections, and reminds members whose shared
// corrections are out of date. Mode 0 asks at once (from the menus); mode
// 1 is the reminder the route-planning task runs before each plan: a
// member whose server corrections are missing or older than two months is
// reminded at most every three months, a driver who is no member but has
// six recent destinations is invited at most every four months.
#pragma once
#include <cstdint>

#include "foundation/time/DateTime.h"
#include "tasks/ProceduralGadget.h"
#include "ui/generic/QueryDialog.h"

class CTask_JoinQuillnote : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 267;
    enum : int32_t {
        KStepAsk = 0x80000, KStepAskAgain = 0x80001, KStepJoin = 0x80002, KStepDeclined = 0x80003,
        KStepReminder = 0x80004, KStepInvite = 0x80005, KStepOutOfDate = 0x80006
    };
    // Settings: the two calendar times of the record (last invitation, last
    // out-of-date reminder) and its flags word (bit 1 joined, third byte the
    // saved correction-type choice).
    enum : int32_t { KDateInvited = 38940, KDateReminded = 38948, KWordFlags = 38939 };

    explicit CTask_JoinQuillnote(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    // Whole calendar months from aFrom to aTo (years x 12 + months, less
    // one when the day and time of aTo come before those of aFrom).
    static int32_t MonthsBetween(const TCalDateTime& aFrom, const TCalDateTime& aTo);
    const TParamsQueryGadget& Query() const { return iQuery; }

protected:
    // The time the reminder counts from (the clock's now).
    virtual TCalDateTime Now() const { return TCalDateTime(1); }
    // The age of the server corrections file in whole months, -1 when it is missing.
    virtual int32_t ServerPatchAgeMonths() const;
    // Whether the open map takes corrections (the reminder only runs then).
    virtual int32_t MapTakesCorrections() const;

private:
    void Reminder();
    void Join();
    int32_t IsChina() const;

    TParamsQueryGadget iQuery;
};
