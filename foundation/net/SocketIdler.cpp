/*
 * Polls the registered sockets from an active object and calls back the owners of those with data.
 * Sockets enter through their SetIdler, which calls Add, and receive a callback afterwards; RunL
 * then gathers descriptors, polls them without waiting and dispatches. Entries hold borrowed
 * socket pointers, so a socket must be removed before it is deleted.
 */
#include "foundation/net/SocketIdler.h"

#include <vector>

#include "platform/Net.h"

CSocketIdler::CSocketIdler(COSALActiveScheduler* aScheduler) {
    if (aScheduler) aScheduler->Add(this);
    After(0);
}

CSocketIdler::~CSocketIdler() {
    // SetIdler normally calls back into Remove and shrinks the list, so each round looks at the
    // last entry afresh. The extra Remove guarantees that the loop ends.
    while (iEntries.Count() > 0) {
        ISocket* socket = iEntries[iEntries.Count() - 1].iSocket;
        socket->SetIdler(nullptr);
        Remove(socket);  // in case it was added without SetIdler
    }
}

Tptr CSocketIdler::Name() const { return Tptr("CSocketIdler"); }

int32_t CSocketIdler::Add(ISocket* aSocket) {
    return iEntries.Append(EFdAndCallback{aSocket, nullptr, nullptr}) < 0 ? KErrNoMemory : KErrNone;
}

void CSocketIdler::Remove(ISocket* aSocket) {
    // Going backwards keeps the indexes still to be visited valid after a deletion.
    for (int32_t i = iEntries.Count() - 1; i >= 0; --i)
        if (iEntries[i].iSocket == aSocket) iEntries.DeleteRange(i, 1);
}

void CSocketIdler::SetCallback(ISocket* aSocket, TSocketCallback aCallback, void* aContext) {
    for (auto& entry : iEntries) {
        if (entry.iSocket == aSocket) {
            entry.iCallback = aCallback;
            entry.iContext = aContext;
        }
    }
}

// Compares all three fields, so an entry whose callback or context was replaced during the pass no
// longer matches its old copy.
bool CSocketIdler::IsRegistered(const EFdAndCallback& aEntry) const {
    for (const auto& entry : iEntries)
        if (entry.iSocket == aEntry.iSocket && entry.iCallback == aEntry.iCallback &&
            entry.iContext == aEntry.iContext)
            return true;
    return false;
}

void CSocketIdler::RunL() {
    // Re-arming first keeps the polling going through the early returns below.
    After(KPollPeriodMs);
    if (iEntries.Count() == 0) return;

    // The read set: each descriptor once, at most 64.
    int32_t fds[KMaxPolled];
    uint8_t ready[KMaxPolled] = {};
    int32_t polled = 0;
    for (const auto& entry : iEntries) {
        const int32_t fd = entry.iSocket->Socket();
        if (fd < 0 || polled == KMaxPolled) continue;
        bool seen = false;
        // Several entries may share a descriptor: two entries with 7 put one 7 in the set, and
        // both find its result later.
        for (int32_t i = 0; i < polled && !seen; ++i) seen = fds[i] == fd;
        if (!seen) fds[polled++] = fd;
    }
    if (platform::NetPollReadable(fds, polled, ready, 0) <= 0) return;

    // A callback may close or delete sockets, which edits the entries: work
    // on a copy and call only entries that are still registered.
    const std::vector<EFdAndCallback> entries(iEntries.begin(), iEntries.end());
    for (const auto& entry : entries) {
        // The registration check must come before the socket is used, since an earlier callback
        // may have deleted it; it compares only the pointer value.
        if (!entry.iCallback || !IsRegistered(entry)) continue;
        // Asked again because an earlier callback may have closed the socket; -1 then matches
        // nothing, as only descriptors from 0 up were stored.
        const int32_t fd = entry.iSocket->Socket();
        bool isReady = false;
        for (int32_t i = 0; i < polled && !isReady; ++i) isReady = fds[i] == fd && ready[i];
        if (!isReady) continue;
        // Entries hold the general ISocket, while callbacks take a client socket; entries of
        // another kind are passed over.
        if (auto* client = dynamic_cast<IClientSocket*>(entry.iSocket)) entry.iCallback(client, entry.iContext);
    }
}
