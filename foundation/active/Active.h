// Active objects and the one scheduler that runs them, pass by pass, on the
// host's thread. A pass runs every object whose due time has passed, once
// each, in slot order; an object runs again only when it re-arms itself.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"

class COSALActiveScheduler;

constexpr int64_t KActiveIdle = INT64_MAX;  // due time of an unarmed object
constexpr int32_t MAX_ACTIVE_OBJECTS = 64;

class COSALActive : public CBase {
public:
    ~COSALActive() override;  // removes the object from its scheduler

    virtual Tptr Name() const = 0;
    virtual void DoCancel() = 0;
    virtual void RunL() = 0;  // one step of work; may leave
    virtual void Suspend() {}
    virtual void Resume() {}
    virtual bool RunsWhenRestricted() const { return false; }

    // ms > 0: due at now + ms; ms <= 0: due at the next pass, and a negative
    // value also keeps the scheduler from idling after this pass.
    void After(int32_t aMs);
    void Cancel();
    bool IsActive() const { return iDueTime != KActiveIdle; }

    int64_t iDueTime = KActiveIdle;
    int32_t iSlotIndex = -1;
    int32_t iRunCount = 0;
    COSALActiveScheduler* iScheduler = nullptr;
};

// Gives time back to the operating system at the end of a pass.
class CSystemIdler : public CBase {
public:
    virtual int32_t GetDuration() const = 0;
    virtual void SetDuration(int32_t aMs) = 0;
    virtual void ResetDuration() = 0;  // back to 50 ms
    virtual void Wait(int32_t aMs) = 0;
};

// The desktop idler: sleeps through the platform clock (virtual in tests).
class CWindowsSystemIdler : public CSystemIdler {
public:
    static constexpr int32_t KDefaultDuration = 50;
    int32_t GetDuration() const override { return iDuration; }
    void SetDuration(int32_t aMs) override { iDuration = aMs; }
    void ResetDuration() override { iDuration = KDefaultDuration; }
    void Wait(int32_t aMs) override;
private:
    int32_t iDuration = KDefaultDuration;
};

class COSALActiveScheduler : public CBase {
public:
    ~COSALActiveScheduler() override;

    int32_t Add(COSALActive* aActive);  // 1, or 0 when all slots are taken
    void Remove(COSALActive* aActive);
    void RunPass();
    void SuspendAll();
    void ResumeAll();
    void SetBusy() { iBusy = 1; }
    void SetSystemIdler(CSystemIdler* aIdler);  // takes ownership
    CSystemIdler* SystemIdler() const { return iSystemIdler; }

    int32_t iPassesPerSecond = 0;
    COSALActive* iSlots[MAX_ACTIVE_OBJECTS] = {};
    CSystemIdler* iSystemIdler = nullptr;
    int32_t iBusy = 0;
    int32_t iRestricted = 0;
    int64_t iLastMeasurement = 0;
    int32_t iPassCounter = 0;
};

COSALActiveScheduler* CreateActiveScheduler();  // null when out of memory
void DestroyActiveScheduler();
COSALActiveScheduler* ActiveScheduler();

// The process clock in milliseconds.
int64_t TickCountMs();
// 1 when the clock is past aStart + aDuration, or earlier than aStart.
int32_t HasTimeElapsed(int64_t aStart, int64_t aDuration);
// Bounded copy of a C string; never ends two-byte text in half a character.
char* StrNCopyZ(char* aDst, const char* aSrc, int32_t aSize);
