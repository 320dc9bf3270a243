/*
 * Signals between threads with a mutex and a condition variable, and runs worker threads behind an
 * integer handle. Create must come first: until then Set and Reset do nothing and Wait returns 0.
 * Each change is made twice, in the event that waiters sleep on and in the members read under the
 * global lock.
 */
#include "services/transfer/WaitEvent.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "foundation/init/GlobalTables.h"

struct CWaitEvent::TPlatformEvent {
    std::mutex iLock;
    std::condition_variable iChanged;
    bool iSignalled = false;
};

int32_t CWaitEvent::Create(bool aSignalled) {
    std::lock_guard<std::mutex> global(GlobalCriticalSection());
    if (iEvent) return 1;
    iEvent = new (std::nothrow) TPlatformEvent;
    if (!iEvent) return 0;
    iEvent->iSignalled = aSignalled;
    iSignalled = aSignalled;
    iSignaller = aSignalled ? this : nullptr;
    return 1;
}

void CWaitEvent::Set() {
    std::lock_guard<std::mutex> global(GlobalCriticalSection());
    if (!iEvent) return;
    {
        std::lock_guard<std::mutex> lock(iEvent->iLock);
        iEvent->iSignalled = true;
    }
    // The global lock is still held here, so Close cannot delete the event before the waiters are
    // notified.
    iEvent->iChanged.notify_all();
    iSignalled = true;
    iSignaller = this;
}

void CWaitEvent::Reset() {
    std::lock_guard<std::mutex> global(GlobalCriticalSection());
    if (!iEvent) return;
    {
        std::lock_guard<std::mutex> lock(iEvent->iLock);
        iEvent->iSignalled = false;
    }
    iSignalled = false;
    iSignaller = this;
}

int32_t CWaitEvent::Wait(int32_t aMs) {
    TPlatformEvent* event;
    {
        std::lock_guard<std::mutex> global(GlobalCriticalSection());
        if (iSignalled) return 1;
        // Only the pointer is taken under the global lock: waiting with it held would block the
        // Set that should end the wait. Close must therefore not run while a thread waits.
        event = iEvent;
    }
    if (!event || aMs == 0) return 0;
    std::unique_lock<std::mutex> lock(event->iLock);
    // The predicate also catches a Set that came just before this lock was taken.
    if (aMs == KInfinite) {
        event->iChanged.wait(lock, [event] { return event->iSignalled; });
        return 1;
    }
    return event->iChanged.wait_for(lock, std::chrono::milliseconds(aMs), [event] { return event->iSignalled; }) ? 1 : 0;
}

void CWaitEvent::Close() {
    std::lock_guard<std::mutex> global(GlobalCriticalSection());
    delete iEvent;
    iEvent = nullptr;
    iSignalled = false;
    iSignaller = nullptr;
}

bool CWaitEvent::IsSignalled() const {
    std::lock_guard<std::mutex> global(GlobalCriticalSection());
    return iSignalled;
}

const CWaitEvent* CWaitEvent::Signaller() const {
    std::lock_guard<std::mutex> global(GlobalCriticalSection());
    return iSignaller;
}

uintptr_t StartWorkerThread(TWorkerFunction aFunction, void* aArgument) {
    if (!aFunction) return 0;
    std::thread* thread = new (std::nothrow) std::thread;
    if (!thread) return 0;
    // The std::thread constructor throws when no thread can be started.
    try {
        *thread = std::thread(aFunction, aArgument);
    } catch (...) {
        delete thread;
        return 0;
    }
    return reinterpret_cast<uintptr_t>(thread);
}

void JoinWorkerThread(uintptr_t aHandle) {
    std::thread* thread = reinterpret_cast<std::thread*>(aHandle);
    if (!thread) return;
    // Deleting a std::thread that is still joinable would terminate the process.
    if (thread->joinable()) thread->join();
    delete thread;
}
