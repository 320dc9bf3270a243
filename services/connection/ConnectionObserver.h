// The users of data links and the registry that hands links to them.
//
// Every online component that needs a link (the prerequisites, the push
// channel, the message notifications, the weather and fuel-price clients,
// the back-end clients) is a connection observer of a service class and a
// service id. The registry keeps the attached links and offers each usable
// one to the observers: an observer opens the link it is offered (its
// opening link) and takes it as its active link once the link is ready for
// online use, which the prerequisites announce when the directory and the
// session key are in place. A link lost for online use is taken from every
// observer again.
//
// The registry's policy lets every internet link (not a receiver link)
// serve every observer of class 1, unless the link has failed: a failed
// link is barred for 120,000 ms.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

class CDataConnection;
class CConnectionServiceRegistry;

class CConnectionObserver {
public:
    static constexpr int32_t KOnlineClass = 1;

    CConnectionObserver(CConnectionServiceRegistry* aRegistry, int32_t aServiceClass, int32_t aServiceId);
    virtual ~CConnectionObserver();
    CConnectionObserver(const CConnectionObserver&) = delete;
    CConnectionObserver& operator=(const CConnectionObserver&) = delete;

    int32_t ServiceClass() const { return iServiceClass; }
    int32_t ServiceId() const { return iServiceId; }
    CConnectionServiceRegistry* Registry() const { return iRegistry; }
    CDataConnection* ActiveConnection() const { return iActive; }
    CDataConnection* OpeningConnection() const { return iOpening; }

    virtual void Start() {}
    virtual void Stop() {}
    virtual bool HasActiveConnection() { return iActive != nullptr; }
    // Asks the registry to offer its candidate links: 1 when one was offered.
    int32_t TryConnect();
    // "%s(0x%lx %d-%d %d %d)": the class name, the observer's address, class
    // and id, whether it has an active and an opening link.
    virtual const char* Id();

    // A link is offered: a held link other than it is released first; the
    // allowed-link test decides; the link is opened and becomes the opening
    // link (opened at once: OnConnectionOpened follows).
    virtual void OnConnectionAvailable(CDataConnection* aLink);
    // A link opened.
    virtual void OnConnectionOpened(CDataConnection* aLink);
    // The link's usability for the online services changed: a usable link
    // the observer opened (or holds none) becomes its active link; an
    // active link that is no longer usable is released.
    virtual void OnConnectionClosed(CDataConnection* aLink);
    // The link was lost for online use: released when it was held.
    virtual void OnConnectionLost(CDataConnection* aLink);
    virtual void ReleaseConnection(CDataConnection* aLink);
    virtual void SetActiveConnection(CDataConnection* aLink);
    virtual void SetOpeningConnection(CDataConnection* aLink);
    // The link-switch query.
    virtual bool WantsConnection() { return false; }
    virtual bool IsConnectionAllowed(CDataConnection* aLink);

protected:
    friend class CConnectionServiceRegistry;
    virtual const char* ClassName() const { return "CConnectionObserver"; }

    CConnectionServiceRegistry* iRegistry;
    int32_t iServiceClass;
    int32_t iServiceId;
    CDataConnection* iActive = nullptr;
    CDataConnection* iOpening = nullptr;
    char iIdText[96] = {};
};

// The attached links and the observers; what tells the observers of a
// link's changes.
class CConnectionServiceRegistry {
public:
    static constexpr int32_t KMaxLinks = 4;
    static constexpr int32_t KMaxObservers = 24;
    static constexpr int32_t KBarMs = 120000;

    CConnectionServiceRegistry() = default;
    virtual ~CConnectionServiceRegistry();
    CConnectionServiceRegistry(const CConnectionServiceRegistry&) = delete;
    CConnectionServiceRegistry& operator=(const CConnectionServiceRegistry&) = delete;

    // 1, or 0 when the table is full.
    int32_t AddLink(CDataConnection* aLink);
    void RemoveLink(CDataConnection* aLink);
    void Register(CConnectionObserver* aObserver);
    void Unregister(CConnectionObserver* aObserver);

    // The policy: the link serves that class and id (an enabled internet
    // link that is not barred).
    bool IsAllowed(CDataConnection* aLink, int32_t aServiceClass, int32_t aServiceId);
    // The usable links for a class and id, in the order they were attached.
    int32_t ListCandidates(int32_t aServiceClass, int32_t aServiceId, CDataConnection** aOut, int32_t aMax);
    // Offers every candidate link to aObserver (to every observer without
    // one): 1 when a link was offered.
    int32_t OfferLinks(CConnectionObserver* aObserver);
    // Marks the link ready for online use and tells the observers of the
    // class (all of them when it was not marked yet, else only the one
    // with that id).
    void NotifyReady(CDataConnection* aLink, int32_t aServiceClass, int32_t aServiceId);
    // Marks the link lost for online use and tells every observer.
    void NotifyLost(CDataConnection* aLink);
    // A link opened on demand finished opening: the observers that opened
    // it (or hold it while it was in set-up) are told.
    void NotifyOpened(CDataConnection* aLink);
    // Offers the link again to every observer but one.
    void Reoffer(CDataConnection* aLink, CConnectionObserver* aExcept);
    bool IsReady(CDataConnection* aLink) const;
    // The observer of class 1 with that id, or none.
    CConnectionObserver* FindService(int32_t aServiceId) const;
    // A link's failure bars it: the connection control keeps it from every
    // observer for 120,000 ms.
    void BarLink(CDataConnection* aLink);

private:
    struct TLink {
        CDataConnection* iLink = nullptr;
        bool iReady = false;
        int64_t iBarredUntil = 0;
    };
    TLink* Find(CDataConnection* aLink);
    const TLink* Find(CDataConnection* aLink) const;

    TLink iLinks[KMaxLinks];
    int32_t iLinkCount = 0;
    CConnectionObserver* iObservers[KMaxObservers] = {};
    int32_t iObserverCount = 0;
    int32_t iWalking = 0;
};
