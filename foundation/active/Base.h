// CBase, leaves, traps and the cleanup stack.
//
// A leave abandons the current operation with a negative code: it destroys the
// cleanup items pushed since the innermost trap (newest first) and then throws
// the code as an int32_t. A trap (Trap below) catches it and returns the code.
// An object is owned either by the cleanup stack or by RAII, never both; the
// cleanup operations and destructors never leave.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "foundation/active/Errors.h"

// Root of heap classes: allocated zero-filled, null (not an exception) when
// memory runs out, destroyed through the virtual destructor.
class CBase {
public:
    virtual ~CBase();
    static void* operator new(size_t aSize) noexcept;
    static void operator delete(void* aPtr) noexcept;
    static void operator delete(void* aPtr, size_t) noexcept { operator delete(aPtr); }
protected:
    CBase() = default;
    CBase(const CBase&) = delete;
    CBase& operator=(const CBase&) = delete;
};

[[noreturn]] void Leave(int32_t aCode);
[[noreturn]] void LeaveNoMemory();
int32_t LeaveIfError(int32_t aCode);  // returns aCode when >= 0

template <class T> T* LeaveIfNull(T* aPtr) {
    if (!aPtr) LeaveNoMemory();
    return aPtr;
}

// new T(args) for a CBase class, leaving with -4 when memory runs out.
template <class T, class... A> T* NewL(A&&... aArgs) {
    return LeaveIfNull(new T(static_cast<A&&>(aArgs)...));
}

using TCleanupOperation = void (*)(void*);

// Pushes that cannot store their item destroy it and leave with -4.
void CleanupPush(void* aSysAllocBlock);     // operation: SysFree
void CleanupPushCBase(CBase* aObject);      // operation: delete (null allowed)
void CleanupPushItem(TCleanupOperation aOperation, void* aArgument);
void CleanupPop();
void CleanupPop(int32_t aCount);
void CleanupPopAndDestroy();
void CleanupPopAndDestroy(int32_t aCount);
// Runs and removes the items above the innermost trap marker.
void CleanupUnwindToTrap();
// Frees the last cleanup block at shutdown.
void FreeCleanupBlocks();
// Items on the stack, trap markers included (diagnostics and tests).
int32_t CleanupStackDepth();

class TTrapFrame {
public:
    void Begin();
    void End();
private:
    TTrapFrame* iPrevious = nullptr;
};

// Runs aCall inside a trap; returns 0, or the code it left with. A
// std::bad_alloc becomes -4 and any other foreign exception -9000; either way
// the cleanup stack is unwound to the trap first.
template <class F> int32_t Trap(F&& aCall) {
    TTrapFrame frame;
    frame.Begin();
    try {
        aCall();
    } catch (int32_t aCode) {
        frame.End();
        return aCode;
    } catch (const std::bad_alloc&) {
        CleanupUnwindToTrap();
        frame.End();
        return KErrNoMemory;
    } catch (...) {
        CleanupUnwindToTrap();
        frame.End();
        return KErrGeneral;
    }
    frame.End();
    return KErrNone;
}
