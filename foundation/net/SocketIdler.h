// The active object that polls the registered sockets once a second without
// waiting, and calls the callback of every entry whose socket has data.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "foundation/containers/Array.h"
#include "foundation/net/Socket.h"

class CSocketIdler : public COSALActive, public ISocketIdler {
public:
    static constexpr int32_t KPollPeriodMs = 1000;
    static constexpr int32_t KMaxPolled = 64;  // descriptors in one poll

    struct EFdAndCallback {
        ISocket* iSocket;
        TSocketCallback iCallback;  // null until set
        void* iContext;
    };

    // Registers with aScheduler and runs at its next pass.
    explicit CSocketIdler(COSALActiveScheduler* aScheduler);
    // Detaches every registered socket; the sockets are not deleted.
    ~CSocketIdler() override;

    Tptr Name() const override;
    void DoCancel() override {}
    void RunL() override;

    int32_t Add(ISocket* aSocket) override;
    void Remove(ISocket* aSocket) override;
    void SetCallback(ISocket* aSocket, TSocketCallback aCallback, void* aContext) override;

    int32_t Count() const { return iEntries.Count(); }

    static void* operator new(size_t aSize) noexcept { return CBase::operator new(aSize); }
    static void operator delete(void* aPtr) noexcept { CBase::operator delete(aPtr); }

private:
    bool IsRegistered(const EFdAndCallback& aEntry) const;

    CSimpleArray<EFdAndCallback> iEntries{16};
};
