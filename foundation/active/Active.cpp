/*
 * Runs active objects cooperatively on the thread that calls RunPass. An object added to a slot
 * arms itself with After; a pass calls RunL, in slot order, on the objects whose due time has gone
 * by, then lets the idler wait if nothing wants to go on at once. A due time serves one run, so
 * RunL has to call After again to be run again.
 */
#include "foundation/active/Active.h"

#include <cstdio>
#include <cstring>

#include "platform/Clock.h"

namespace {
COSALActiveScheduler* gScheduler = nullptr;
}

// ---- COSALActive -----------------------------------------------------------

COSALActive::~COSALActive() {
    // Leaves the slot table so that no later pass reaches a deleted object. DoCancel is not called
    // here.
    if (iSlotIndex != -1 && iScheduler) iScheduler->Remove(this);
}

void COSALActive::After(int32_t aMs) {
    // Zero and negative values are stored as they are and count as long past. A negative one also
    // makes RunPass skip the idle wait, which zero does not.
    iDueTime = aMs > 0 ? TickCountMs() + aMs : aMs;
}

void COSALActive::Cancel() {
    DoCancel();
    iDueTime = KActiveIdle;
}

// ---- CWindowsSystemIdler -------------------------------------------------

void CWindowsSystemIdler::Wait(int32_t aMs) { platform::Clock().SleepMs(aMs); }

// ---- COSALActiveScheduler -------------------------------------------------

COSALActiveScheduler::~COSALActiveScheduler() {
    // The objects are detached, not deleted; they stay with their owners, and their destructors
    // then find no scheduler.
    for (auto*& slot : iSlots) {
        if (slot && slot->iDueTime != KActiveIdle) {
            slot->DoCancel();
            slot->iDueTime = KActiveIdle;
        }
        if (slot) {
            slot->iSlotIndex = -1;
            slot->iScheduler = nullptr;
        }
        slot = nullptr;
    }
    delete iSystemIdler;
}

int32_t COSALActiveScheduler::Add(COSALActive* aActive) {
    for (int32_t i = 0; i < MAX_ACTIVE_OBJECTS; ++i) {
        if (!iSlots[i]) {
            iSlots[i] = aActive;
            aActive->iSlotIndex = i;
            aActive->iScheduler = this;
            return 1;
        }
    }
    Tptr name = aActive->Name();
    std::fprintf(stderr, "Not enough room to add ActiveObject %s. MAX_ACTIVE_OBJECTS=%d\n",
                 name.CStr(), MAX_ACTIVE_OBJECTS);
    return 0;
}

void COSALActiveScheduler::Remove(COSALActive* aActive) {
    for (auto*& slot : iSlots) {
        if (slot == aActive) {
            slot = nullptr;
            aActive->iSlotIndex = -1;
            aActive->iScheduler = nullptr;
            return;
        }
    }
}

void COSALActiveScheduler::RunPass() {
    const int64_t now = TickCountMs();
    iBusy = 0;
    bool again = false;  // some object asked for the next pass without waiting
    for (int32_t i = 0; i < MAX_ACTIVE_OBJECTS; ++i) {
        COSALActive* active = iSlots[i];
        if (!active || active->iDueTime >= now) continue;
        if (iRestricted && !active->RunsWhenRestricted()) continue;
        // Reset before RunL, as doing it afterwards would wipe out a due time set inside it.
        active->iDueTime = KActiveIdle;
        ++active->iRunCount;
        active->RunL();
        // The slot is read again because RunL may have removed or even deleted its own object.
        if (!again && iSlots[i] && iSlots[i]->iDueTime < 0) again = true;
    }
    if (iSystemIdler && !again && !iBusy) iSystemIdler->Wait(iSystemIdler->GetDuration());

    const int64_t after = TickCountMs();
    if (iLastMeasurement == 0) {
        iLastMeasurement = after;
        iPassCounter = 0;
    } else if (after >= iLastMeasurement) {
        ++iPassCounter;
        if (after - iLastMeasurement > 2000) {
            // The span is about two seconds, hence the half: 130 passes give 65.
            iPassesPerSecond = iPassCounter / 2;
            iPassCounter = 0;
            iLastMeasurement = after;
        }
    }
}

void COSALActiveScheduler::SuspendAll() {
    for (auto* slot : iSlots)
        if (slot) slot->Suspend();
}

void COSALActiveScheduler::ResumeAll() {
    for (auto* slot : iSlots)
        if (slot) slot->Resume();
}

void COSALActiveScheduler::SetSystemIdler(CSystemIdler* aIdler) {
    // The scheduler owns the idler; setting the same one again must not delete it.
    if (iSystemIdler != aIdler) delete iSystemIdler;
    iSystemIdler = aIdler;
}

COSALActiveScheduler* CreateActiveScheduler() {
    if (!gScheduler) gScheduler = new COSALActiveScheduler;
    return gScheduler;
}

void DestroyActiveScheduler() {
    delete gScheduler;
    gScheduler = nullptr;
}

COSALActiveScheduler* ActiveScheduler() { return gScheduler; }

// ---- Clock and helpers ----------------------------------------------------

int64_t TickCountMs() { return platform::Clock().NowMs(); }

int32_t HasTimeElapsed(int64_t aStart, int64_t aDuration) {
    const int64_t now = TickCountMs();
    // Also true when the clock has gone back before the start, so a wait cannot hang on that. With
    // start 1000 and duration 500, 1500 is not yet elapsed, 1501 is.
    return (now > aStart + aDuration || now < aStart) ? 1 : 0;
}

char* StrNCopyZ(char* aDst, const char* aSrc, int32_t aSize) {
    if (aSize < 1) return nullptr;
    std::strncpy(aDst, aSrc, size_t(aSize - 1));
    aDst[aSize - 1] = 0;
    // Text starting with >> gets two closing zero bytes when the size is even: bytes 6 and 7 for
    // size 8.
    if (aSize % 2 == 0 && aDst[0] == '>' && aDst[1] == '>' && aSize >= 2) aDst[aSize - 2] = 0;
    return aDst;
}
