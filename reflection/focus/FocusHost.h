// The navigator's two roles of the Focus interface. CFocusHost is the host:
// other processes and the navigator's own client register as Focus clients,
// ask for screens from templates, set their controls' properties in numbered
// sessions, commit them, and receive the events the user causes; the host
// decides which client owns the screen and drives the screen builder.
// CFocusClient is a client of a remote host, through which the widget bridge
// mirrors the navigator's menu screens there.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/containers/Array.h"
#include "foundation/containers/SimpleMap.h"
#include "reflection/focus/FocusBuilder.h"
#include "reflection/interfaces/Generated.h"
#include "reflection/registry/ProxyFactory.h"

namespace reflection::focus {

// Between the Focus value of the wire and the one of the controls.
focus::TFocusValue FromWire(const reflection::TFocusValue* aValue);
// aValue must outlive the wire form (a text points into it).
reflection::TFocusValue ToWire(const focus::TFocusValue& aValue);

// The navigator's own Focus client as the host sees it while it is active:
// the remote clients' property messages land on the navigator's own menu
// entries and flash message instead of a template's controls.
class IFocusOwnClient {
public:
    virtual ~IFocusOwnClient() = default;
    virtual IFocusMale* AsMale() = 0;
    virtual int32_t SetOwnProperty(uint8_t aControl, uint8_t aProperty, const focus::TFocusValue& aValue, uint8_t aOwner) = 0;
    virtual int32_t ResetOwn(uint8_t aControl, uint8_t aOwner) = 0;
    virtual int32_t ShowFlashMessage() = 0;
    virtual void ResetAll(uint8_t aOwner) = 0;
};

class CFocusHost : public CBase, public IFocusFemale, public IFocusEventObserver {
public:
    enum TState : int32_t { ERegistered = 0, EIdle = 1, ESharing = 2, EActive = 3, EActiveSession = 4 };

    class CFocusClientDescriptor : public CBase {
    public:
        int32_t iState = ERegistered;
        uint8_t iIdentifier = 0;
        uint8_t iPriority = 0;
        uint8_t iNextSession = 128;
        uint8_t iSession = 128;
        int32_t iCount = -1;
        int32_t iError = 0;
        void StartSession();
        void Record(int32_t aResult);
    };

    // The host makes itself the builder's event observer.
    explicit CFocusHost(IFocusModel* aBuilder);
    ~CFocusHost() override;

    void SetOwnClient(IFocusOwnClient* aOwn) { iOwn = aOwn; }
    IFocusOwnClient* OwnClient() const { return iOwn; }
    IFocusModel& Builder() { return *iBuilder; }

    // IFocusFemale
    int32_t RegisterPeer(IFocusMale* aPeer) override;
    int32_t UnregisterPeer(IFocusMale* aPeer) override;
    int32_t RegisterClient(IFocusMale* aCaller, uint8_t aIdentifier) override;
    int32_t SetPriority(IFocusMale* aCaller, uint8_t aPriority) override;
    int32_t SelectTemplate(IFocusMale* aCaller, uint8_t aSession, uint16_t aTemplate) override;
    int32_t SetProperty(IFocusMale* aCaller, uint8_t aSession, uint8_t aControl, uint8_t aProperty,
                        const reflection::TFocusValue* aValue) override;
    int32_t SetIndexedProperty(IFocusMale* aCaller, uint8_t aSession, uint8_t aControl, uint8_t aItem, uint8_t aProperty,
                               const reflection::TFocusValue* aValue) override;
    int32_t RemoveAllItems(IFocusMale* aCaller, uint8_t aSession, uint8_t aControl) override;
    int32_t RemoveItem(IFocusMale* aCaller, uint8_t aSession, uint8_t aControl, uint8_t aItem) override;
    int32_t Commit(IFocusMale* aCaller, uint8_t aSession) override;

    // The own client's template choice: as SelectTemplate with aSession,
    // but the builder's client-to-template map becomes {1: 1} instead of a
    // template being loaded.
    int32_t SelectOwnTemplate(IFocusMale* aOwn, uint8_t aSession);

    // IFocusEventObserver
    int32_t RaiseEvent(uint8_t aOwner, uint8_t aControl, uint8_t aEvent, const focus::TFocusValue& aValue) override;
    int32_t RaiseIndexedEvent(uint8_t aOwner, uint8_t aControl, uint8_t aItem, uint8_t aEvent,
                              const focus::TFocusValue& aValue) override;

    IFocusMale* ActiveClient() const { return iActive; }
    const CFocusClientDescriptor* Descriptor(IFocusMale* aClient) const;

private:
    CFocusClientDescriptor* Find(IFocusMale* aClient);
    bool OwnActive() const { return iOwn && iActive && iActive == iOwn->AsMale(); }
    void Arbitrate();
    void OfferTemplate(IFocusMale* aSelecting);
    template <class F> void SessionMessage(CFocusClientDescriptor& aClient, uint8_t aSession, F aAction);
    template <class F> void SessionMethod(IFocusMale* aCaller, uint8_t aSession, F aAction);
    void Load(IFocusMale* aCaller, CFocusClientDescriptor& aClient, uint8_t aSession, int32_t aResult);

    IFocusModel* iBuilder;
    CSimpleMap<IFocusMale*, CFocusClientDescriptor*> iClients;
    IFocusMale* iActive = nullptr;
    IFocusOwnClient* iOwn = nullptr;
};

// What the widget bridge does with the remote host's events.
class IFocusClientBridge {
public:
    virtual ~IFocusClientBridge() = default;
    virtual void Detach() = 0;
    virtual int32_t HandleEvent(uint8_t aControl, uint8_t aEvent) = 0;
    virtual int32_t HandleIndexedEvent(uint8_t aControl, uint8_t aItem, uint8_t aEvent) = 0;
};

// Told when a remote host gives this client the screen.
class MFocusClientObserver {
public:
    virtual ~MFocusClientObserver() = default;
    virtual void RedrawCurrentScreen() = 0;
};

class CFocusClient : public CBase, public IFocusMale {
public:
    static constexpr uint8_t KClientIdentifier = 42;

    explicit CFocusClient(MFocusClientObserver* aObserver = nullptr) : iObserver(aObserver) {}
    ~CFocusClient() override;

    // IFocusMale
    int32_t RegisterPeer(IFocusFemale* aPeer) override;
    int32_t UnregisterPeer(IFocusFemale* aPeer) override;
    int32_t Reply(IFocusFemale* aCaller, uint16_t aCount, int8_t aCode) override;
    int32_t BackgroundMode(IFocusFemale* aCaller) override;
    int32_t FullMode(IFocusFemale* aCaller) override;
    int32_t Template(IFocusFemale* aCaller, uint8_t aSession, uint16_t aTemplate) override;
    int32_t RaiseEvent(IFocusFemale* aCaller, uint8_t aSession, uint8_t aControl, uint8_t aEvent,
                       const reflection::TFocusValue* aValue) override;
    int32_t RaiseIndexedEvent(IFocusFemale* aCaller, uint8_t aSession, uint8_t aControl, uint8_t aItem, uint8_t aEvent,
                              const reflection::TFocusValue* aValue) override;

    // Sending to every peer: 0 when there is none, else 1.
    int32_t BeginScreen(uint16_t aTemplate);
    int32_t SetProperty(uint8_t aControl, uint8_t aProperty, const focus::TFocusValue& aValue);
    int32_t SetItemProperty(uint8_t aControl, uint8_t aItem, uint8_t aProperty, const focus::TFocusValue& aValue);
    int32_t Commit();
    int32_t RequestFullMode();
    int32_t ReleaseFullMode();

    bool IsUsable();  // at least one peer
    bool IsFullMode() const { return iFullMode; }
    bool IsHealthy() const { return iHealthy; }
    uint8_t Priority() const { return iPriority; }
    uint8_t Session() const { return iSession; }
    int32_t PeerCount() const { return iPeers.Count(); }
    void SetBridge(IFocusClientBridge* aBridge) { iBridge = aBridge; }
    IFocusClientBridge* Bridge() const { return iBridge; }

private:
    MFocusClientObserver* iObserver;
    CSimpleArray<IFocusFemale*> iPeers;
    uint8_t iPriority = 0;
    uint8_t iSession = 0;
    bool iFullMode = false;
    bool iHealthy = true;
    bool iUsable = false;
    IFocusClientBridge* iBridge = nullptr;
};

// Registers the Focus host (the Female end of interface 70) and the Focus
// client (its Male end) with the registry in place of the ends registered
// without an object: 0 when both took, else 1.
int32_t RegisterFocusEnds(IReflectionRegistry& aRegistry, CFocusHost* aHost, CFocusClient* aClient);
// Takes the objects out of the ends again (the ends stay registered).
int32_t UnregisterFocusEnds(IReflectionRegistry& aRegistry, CFocusHost* aHost, CFocusClient* aClient);

} // namespace reflection::focus
