// The small synchronisation object through which a transfer's worker thread
// and the scheduler's thread hand over: a manual-reset event whose state is
// mirrored and read under the process's one global critical section (the
// waiting itself happens outside it), and the start of a worker thread.
#pragma once
#include <cstdint>

class CWaitEvent {
public:
    static constexpr int32_t KInfinite = -1;

    CWaitEvent() = default;
    ~CWaitEvent() { Close(); }
    CWaitEvent(const CWaitEvent&) = delete;
    CWaitEvent& operator=(const CWaitEvent&) = delete;

    // Once only: an unnamed manual-reset event in that initial state.
    // Returns 1 when the event exists afterwards.
    int32_t Create(bool aSignalled);
    void Set();
    void Reset();
    // 1 when the event is (or becomes) signalled within aMs, 0 when the time
    // ran out (at once for 0) or the event was never created.
    int32_t Wait(int32_t aMs);
    void Close();

    bool IsCreated() const { return iEvent != nullptr; }
    bool IsSignalled() const;
    const CWaitEvent* Signaller() const;

private:
    struct TPlatformEvent;
    TPlatformEvent* iEvent = nullptr;
    bool iSignalled = false;
    const CWaitEvent* iSignaller = nullptr;
};

using TWorkerFunction = void (*)(void* aArgument);
// Starts a thread that runs aFunction (aArgument): its handle, or 0 when it
// could not be started. The handle is joined (and freed) by JoinWorkerThread.
uintptr_t StartWorkerThread(TWorkerFunction aFunction, void* aArgument);
void JoinWorkerThread(uintptr_t aHandle);
