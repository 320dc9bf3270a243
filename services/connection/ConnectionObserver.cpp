#include "services/connection/ConnectionObserver.h"

#include <cstdio>

#include "foundation/active/Active.h"
#include "services/connection/DataConnection.h"

namespace {

bool IsReceiverLink(CDataConnection* aLink) {
    const int32_t type = aLink ? aLink->GetType() : 0;
    return type >= 2 && type <= 4;
}

bool IsUsableState(int32_t aState) {
    return aState == ELinkSetup || aState == ELinkOpened || aState == ELinkInactive || aState == ELinkOpening;
}

} // namespace

// ---- the observer -------------------------------------------------------------------------

CConnectionObserver::CConnectionObserver(CConnectionServiceRegistry* aRegistry, int32_t aServiceClass,
                                         int32_t aServiceId)
    : iRegistry(aRegistry), iServiceClass(aServiceClass), iServiceId(aServiceId) {
    if (iRegistry) iRegistry->Register(this);
}

CConnectionObserver::~CConnectionObserver() {
    if (iActive) iActive->Release();
    if (iOpening && iOpening != iActive) iOpening->Release();
    if (iRegistry) iRegistry->Unregister(this);
}

int32_t CConnectionObserver::TryConnect() { return iRegistry ? iRegistry->OfferLinks(this) : 0; }

const char* CConnectionObserver::Id() {
    std::snprintf(iIdText, sizeof iIdText, "%s(0x%lx %d-%d %d %d)", ClassName(),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)), int(iServiceClass), int(iServiceId),
                  iActive ? 1 : 0, iOpening ? 1 : 0);
    return iIdText;
}

bool CConnectionObserver::IsConnectionAllowed(CDataConnection* aLink) {
    return aLink && (!iRegistry || iRegistry->IsAllowed(aLink, iServiceClass, iServiceId));
}

void CConnectionObserver::OnConnectionAvailable(CDataConnection* aLink) {
    if (!aLink || aLink == iActive || aLink == iOpening) return;
    if (iOpening) ReleaseConnection(iOpening);
    if (!IsConnectionAllowed(aLink)) return;
    const int32_t opened = aLink->Open();
    if (opened == 0) return;
    SetOpeningConnection(aLink);
    if (opened == 1) OnConnectionOpened(aLink);
}

void CConnectionObserver::OnConnectionOpened(CDataConnection* /*aLink*/) {}

void CConnectionObserver::OnConnectionClosed(CDataConnection* aLink) {
    if (!aLink) return;
    const bool usable = IsUsableState(aLink->LinkState()) && (!iRegistry || iRegistry->IsReady(aLink)) &&
                        IsConnectionAllowed(aLink);
    if (usable) {
        if (iActive == aLink) return;
        if (iOpening != aLink && iActive) return;  // keeps the link it has
        if (iOpening != aLink) {
            if (aLink->Open() == 0) return;
        }
        if (iOpening == aLink) iOpening = nullptr;
        SetActiveConnection(aLink);
    } else if (iActive == aLink) {
        ReleaseConnection(aLink);
    }
}

void CConnectionObserver::OnConnectionLost(CDataConnection* aLink) {
    if (aLink && (aLink == iActive || aLink == iOpening)) ReleaseConnection(aLink);
}

void CConnectionObserver::ReleaseConnection(CDataConnection* aLink) {
    if (!aLink) return;
    if (aLink == iActive) {
        iActive = nullptr;
        aLink->Release();
    }
    if (aLink == iOpening) {
        iOpening = nullptr;
        aLink->Release();
    }
}

void CConnectionObserver::SetActiveConnection(CDataConnection* aLink) { iActive = aLink; }

void CConnectionObserver::SetOpeningConnection(CDataConnection* aLink) { iOpening = aLink; }

// ---- the registry -------------------------------------------------------------------------

CConnectionServiceRegistry::~CConnectionServiceRegistry() {
    for (int32_t i = 0; i < iObserverCount; ++i)
        if (iObservers[i]) iObservers[i]->iRegistry = nullptr;
}

int32_t CConnectionServiceRegistry::AddLink(CDataConnection* aLink) {
    if (!aLink || Find(aLink)) return aLink ? 1 : 0;
    if (iLinkCount >= KMaxLinks) return 0;
    iLinks[iLinkCount++] = TLink{aLink, false, 0};
    return 1;
}

void CConnectionServiceRegistry::RemoveLink(CDataConnection* aLink) {
    NotifyLost(aLink);
    for (int32_t i = 0; i < iLinkCount; ++i) {
        if (iLinks[i].iLink != aLink) continue;
        for (int32_t j = i + 1; j < iLinkCount; ++j) iLinks[j - 1] = iLinks[j];
        --iLinkCount;
        return;
    }
}

void CConnectionServiceRegistry::Register(CConnectionObserver* aObserver) {
    for (int32_t i = 0; i < iObserverCount; ++i)
        if (iObservers[i] == aObserver) return;
    if (iObserverCount < KMaxObservers) iObservers[iObserverCount++] = aObserver;
}

void CConnectionServiceRegistry::Unregister(CConnectionObserver* aObserver) {
    for (int32_t i = 0; i < iObserverCount; ++i) {
        if (iObservers[i] != aObserver) continue;
        if (iWalking) {
            // A walk is under way: the slot is emptied and packed afterwards.
            iObservers[i] = nullptr;
            return;
        }
        for (int32_t j = i + 1; j < iObserverCount; ++j) iObservers[j - 1] = iObservers[j];
        --iObserverCount;
        return;
    }
}

CConnectionServiceRegistry::TLink* CConnectionServiceRegistry::Find(CDataConnection* aLink) {
    for (int32_t i = 0; i < iLinkCount; ++i)
        if (iLinks[i].iLink == aLink) return &iLinks[i];
    return nullptr;
}

const CConnectionServiceRegistry::TLink* CConnectionServiceRegistry::Find(CDataConnection* aLink) const {
    for (int32_t i = 0; i < iLinkCount; ++i)
        if (iLinks[i].iLink == aLink) return &iLinks[i];
    return nullptr;
}

bool CConnectionServiceRegistry::IsAllowed(CDataConnection* aLink, int32_t aServiceClass, int32_t /*aServiceId*/) {
    TLink* link = Find(aLink);
    if (!link || aServiceClass != CConnectionObserver::KOnlineClass || IsReceiverLink(aLink)) return false;
    if (link->iBarredUntil && TickCountMs() < link->iBarredUntil) return false;
    link->iBarredUntil = 0;
    const int32_t state = aLink->LinkState();
    return state != ELinkFailed && state != ELinkInvalid;
}

int32_t CConnectionServiceRegistry::ListCandidates(int32_t aServiceClass, int32_t aServiceId, CDataConnection** aOut,
                                                   int32_t aMax) {
    int32_t count = 0;
    for (int32_t i = 0; i < iLinkCount && count < aMax; ++i)
        if (IsAllowed(iLinks[i].iLink, aServiceClass, aServiceId)) aOut[count++] = iLinks[i].iLink;
    return count;
}

namespace {

// Walks the observers with removals deferred.
template <class F> void Walk(CConnectionObserver** aObservers, int32_t& aCount, int32_t& aWalking, F&& aStep) {
    ++aWalking;
    for (int32_t i = 0; i < aCount; ++i)
        if (aObservers[i]) aStep(aObservers[i]);
    if (--aWalking == 0) {
        int32_t kept = 0;
        for (int32_t i = 0; i < aCount; ++i)
            if (aObservers[i]) aObservers[kept++] = aObservers[i];
        for (int32_t i = kept; i < aCount; ++i) aObservers[i] = nullptr;
        aCount = kept;
    }
}

} // namespace

int32_t CConnectionServiceRegistry::OfferLinks(CConnectionObserver* aObserver) {
    int32_t offered = 0;
    for (int32_t i = 0; i < iLinkCount; ++i) {
        CDataConnection* link = iLinks[i].iLink;
        if (aObserver) {
            if (!IsAllowed(link, aObserver->ServiceClass(), aObserver->ServiceId())) continue;
            aObserver->OnConnectionAvailable(link);
            offered = 1;
            continue;
        }
        Walk(iObservers, iObserverCount, iWalking, [&](CConnectionObserver* aEach) {
            if (!IsAllowed(link, aEach->ServiceClass(), aEach->ServiceId())) return;
            aEach->OnConnectionAvailable(link);
            offered = 1;
        });
    }
    return offered;
}

void CConnectionServiceRegistry::NotifyReady(CDataConnection* aLink, int32_t aServiceClass, int32_t aServiceId) {
    TLink* link = Find(aLink);
    if (!link) return;
    const bool wasReady = link->iReady;
    link->iReady = true;
    Walk(iObservers, iObserverCount, iWalking, [&](CConnectionObserver* aEach) {
        if (aEach->ServiceClass() != aServiceClass) return;
        if (wasReady && aEach->ServiceId() != aServiceId) return;
        aEach->OnConnectionClosed(aLink);
    });
}

void CConnectionServiceRegistry::NotifyLost(CDataConnection* aLink) {
    TLink* link = Find(aLink);
    if (!link) return;
    link->iReady = false;
    Walk(iObservers, iObserverCount, iWalking, [&](CConnectionObserver* aEach) { aEach->OnConnectionLost(aLink); });
}

void CConnectionServiceRegistry::NotifyOpened(CDataConnection* aLink) {
    if (!Find(aLink)) return;
    Walk(iObservers, iObserverCount, iWalking, [&](CConnectionObserver* aEach) {
        if (aEach->OpeningConnection() == aLink || aEach->ActiveConnection() == aLink) aEach->OnConnectionOpened(aLink);
    });
}

void CConnectionServiceRegistry::Reoffer(CDataConnection* aLink, CConnectionObserver* aExcept) {
    if (!Find(aLink)) return;
    Walk(iObservers, iObserverCount, iWalking, [&](CConnectionObserver* aEach) {
        if (aEach != aExcept && IsAllowed(aLink, aEach->ServiceClass(), aEach->ServiceId()))
            aEach->OnConnectionAvailable(aLink);
    });
}

bool CConnectionServiceRegistry::IsReady(CDataConnection* aLink) const {
    const TLink* link = Find(aLink);
    return link && link->iReady;
}

CConnectionObserver* CConnectionServiceRegistry::FindService(int32_t aServiceId) const {
    for (int32_t i = 0; i < iObserverCount; ++i)
        if (iObservers[i] && iObservers[i]->ServiceClass() == CConnectionObserver::KOnlineClass &&
            iObservers[i]->ServiceId() == aServiceId)
            return iObservers[i];
    return nullptr;
}

void CConnectionServiceRegistry::BarLink(CDataConnection* aLink) {
    TLink* link = Find(aLink);
    if (!link) return;
    link->iBarredUntil = TickCountMs() + KBarMs;
    link->iReady = false;
}
