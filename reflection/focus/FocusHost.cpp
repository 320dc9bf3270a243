/*
 * Shares one screen among several Focus clients and, at the other end, acts as a client of remote
 * hosts. On the host side a client registers, gets an identifier and a priority, and Arbitrate
 * picks the owner of the screen. The owner selects a template, which opens a numbered session;
 * other clients whose identifiers the builder's template map contains get sessions of their own.
 * Property messages pass through SessionMethod, which counts them and keeps the first error, and
 * Commit reports the outcome. On the client side each call goes out to the registered hosts under
 * the client's current session number.
 */
#include "reflection/focus/FocusHost.h"

#include <cstdio>

#include "foundation/active/Errors.h"

namespace reflection::focus {

namespace {
// With KOwnTemplateClient this makes the builder's map {1: 1}: while the navigator's own screen is
// up, only a client with identifier 1 is offered a template.
constexpr uint8_t KOwnTemplate = 1;
constexpr uint8_t KOwnTemplateClient = 1;
// Arbitrate needs at least 1 for a client to win the screen, and among waiting clients the higher
// number wins, so this request beats priorities up to 99.
constexpr uint8_t KFullModePriority = 100;
} // namespace

// A null pointer gives a default value, and a null text becomes an empty one, so the controls
// never see a null string. A type outside the known range is turned into EFocusNone and its number
// is dropped. The text is copied, so the result does not depend on the wire value's lifetime.
focus::TFocusValue FromWire(const reflection::TFocusValue* aValue) {
    focus::TFocusValue value;
    if (!aValue) return value;
    value.iType = uint32_t(aValue->iType);
    if (value.iType == EFocusText) value.iText = aValue->iText ? aValue->iText : "";
    else if (value.iType >= EFocusBool && value.iType < EFocusText) value.iDatum = uint32_t(aValue->iValue);
    else value.iType = EFocusNone;
    return value;
}

reflection::TFocusValue ToWire(const focus::TFocusValue& aValue) {
    reflection::TFocusValue wire;
    wire.iType = int32_t(aValue.iType);
    wire.iValue = int32_t(aValue.iDatum);
    wire.iText = aValue.iType == EFocusText ? aValue.iText.c_str() : nullptr;
    return wire;
}

// The host's own session numbers run from 128 to 255 and wrap: after 255 comes 128 again.
// CFocusClient numbers its sessions 0 to 127, so the two ranges do not meet. iCount starts at -1
// so that the first recorded message gets number 0.
void CFocusHost::CFocusClientDescriptor::StartSession() {
    iSession = iNextSession;
    iNextSession = iNextSession == 255 ? 128 : uint8_t(iNextSession + 1);
    iState = ESharing;
    iCount = -1;
    iError = 0;
}

// iCount is the zero-based number of the last message counted, and counting stops at the first
// error. With results 0, 0, -4 it goes 0, 1, 2 and stays at 2 with iError -4, so the reply can
// name the message that failed.
void CFocusHost::CFocusClientDescriptor::Record(int32_t aResult) {
    if (iError != 0) return;
    ++iCount;
    iError = aResult;
}

// The builder is used at once and again in the destructor, so it must not be null and must outlive
// the host.
CFocusHost::CFocusHost(IFocusModel* aBuilder) : iBuilder(aBuilder) { iBuilder->SetEventObserver(this); }

// Stops the builder's events first, because RaiseEvent walks the descriptors deleted next. The
// clients themselves are the map's keys and are not deleted.
CFocusHost::~CFocusHost() {
    iBuilder->RemoveEventObserver(this);
    for (auto* n = iClients.First(); n; n = n->iNext) delete n->iValue;
}

CFocusHost::CFocusClientDescriptor* CFocusHost::Find(IFocusMale* aClient) {
    CFocusClientDescriptor** found = iClients.Find(aClient);
    return found ? *found : nullptr;
}

// Find is not const, hence the cast; it only looks up and changes nothing.
const CFocusHost::CFocusClientDescriptor* CFocusHost::Descriptor(IFocusMale* aClient) const {
    return const_cast<CFocusHost*>(this)->Find(aClient);
}

// A null or already registered peer is ignored with 0, so a repeated call keeps the existing
// descriptor. The new one starts as ERegistered and cannot win the screen until RegisterClient
// gives it an identifier.
int32_t CFocusHost::RegisterPeer(IFocusMale* aPeer) {
    if (!aPeer || Find(aPeer)) return 0;
    CFocusClientDescriptor* descriptor = new CFocusClientDescriptor();
    if (!descriptor) return KErrNoMemory;
    // The map did not take the descriptor, so it still belongs to this method and must be deleted
    // here.
    if (iClients.Set(aPeer, descriptor) != KErrNone) {
        delete descriptor;
        return KErrNoMemory;
    }
    iBuilder->ReopenResources();
    return 0;
}

int32_t CFocusHost::UnregisterPeer(IFocusMale* aPeer) {
    CFocusClientDescriptor* descriptor = Find(aPeer);
    if (!descriptor) return 0;
    // Has to come before the delete, since it reads the identifier from the descriptor. What the
    // leaving client put on the navigator's own screen is cleared, unless the own client is the
    // one leaving.
    if (OwnActive() && aPeer != iOwn->AsMale()) iOwn->ResetAll(descriptor->iIdentifier);
    delete descriptor;
    iClients.Remove(aPeer);
    // The peer is already out of the map and iActive is cleared first, so Arbitrate picks a
    // successor without calling BackgroundMode on a client that has gone.
    if (iActive == aPeer) {
        iActive = nullptr;
        Arbitrate();
    }
    return 0;
}

int32_t CFocusHost::RegisterClient(IFocusMale* aCaller, uint8_t aIdentifier) {
    CFocusClientDescriptor* client = Find(aCaller);
    if (!client) return 0;
    // An identifier held by another client is refused silently: the caller gets 0 and keeps its
    // earlier state. Identifiers must stay unique because events are delivered by them.
    for (auto* n = iClients.First(); n; n = n->iNext)
        if (n->iKey != aCaller && n->iValue->iIdentifier == aIdentifier) return 0;
    // Must be read before iState is overwritten below.
    const bool wasActive = client->iState != ERegistered && iActive == aCaller;
    client->iState = EIdle;
    client->iIdentifier = aIdentifier;
    client->iPriority = 0;
    client->iCount = -1;
    client->iError = 0;
    // Registering again gives up the screen. The priority is now 0, so Arbitrate cannot choose
    // this client again until it calls SetPriority.
    if (wasActive) {
        iActive = nullptr;
        Arbitrate();
    }
    // A client that registers while a screen with a template for it is up joins at once, without
    // waiting for the next template selection.
    if (const uint16_t* templateNumber = iBuilder->ClientTemplates().Find(aIdentifier)) {
        client->StartSession();
        aCaller->Template(this, client->iSession, *templateNumber);
    }
    return 0;
}

// The choice of owner is made anew at each call. Priority 0 gives the screen up, even when no
// other client wants it.
int32_t CFocusHost::SetPriority(IFocusMale* aCaller, uint8_t aPriority) {
    CFocusClientDescriptor* client = Find(aCaller);
    if (!client || client->iState == ERegistered) return 0;
    client->iPriority = aPriority;
    Arbitrate();
    return 0;
}

// A failed load opens no session but is recorded as message 0, so the next Commit reports its code
// with count 0. The other clients are offered templates in either case.
void CFocusHost::Load(IFocusMale* aCaller, CFocusClientDescriptor& aClient, uint8_t aSession, int32_t aResult) {
    if (aResult == KErrNone) {
        aClient.iState = EActiveSession;
        aClient.iSession = aSession;
    }
    aClient.iCount = -1;
    aClient.iError = 0;
    aClient.Record(aResult);
    OfferTemplate(aCaller);
}

int32_t CFocusHost::SelectTemplate(IFocusMale* aCaller, uint8_t aSession, uint16_t aTemplate) {
    CFocusClientDescriptor* client = Find(aCaller);
    if (!client) return 0;
    switch (client->iState) {
        case ERegistered: return 0;
        case EIdle:
        // A client that does not own the screen cannot load a template. It is told so and becomes
        // idle, and the remaining clients are offered theirs again.
        case ESharing:
            aCaller->BackgroundMode(this);
            client->iState = EIdle;
            OfferTemplate(aCaller);
            return 0;
        default: Load(aCaller, *client, aSession, iBuilder->LoadTemplate(aTemplate, client->iIdentifier)); return 0;
    }
}

int32_t CFocusHost::SelectOwnTemplate(IFocusMale* aOwn, uint8_t aSession) {
    CFocusClientDescriptor* client = Find(aOwn);
    if (!client || (client->iState != EActive && client->iState != EActiveSession)) return 0;
    Load(aOwn, *client, aSession, iBuilder->SetTemplate(KOwnTemplate, KOwnTemplateClient));
    return 0;
}

void CFocusHost::OfferTemplate(IFocusMale* aSelecting) {
    for (auto* n = iClients.First(); n; n = n->iNext) {
        CFocusClientDescriptor& client = *n->iValue;
        // Skips the selecting client, those without an identifier and the one that owns the
        // screen.
        if (n->iKey == aSelecting || (client.iState != EIdle && client.iState != ESharing)) continue;
        if (const uint16_t* templateNumber = iBuilder->ClientTemplates().Find(client.iIdentifier)) {
            // A client already sharing gets a fresh number too, so messages it sent for the
            // earlier screen no longer match and are recorded as session errors.
            client.StartSession();
            n->iKey->Template(this, client.iSession, *templateNumber);
        } else if (client.iState == ESharing) {
            // The new screen has no place for this client. Clients that were already idle are not
            // told again.
            client.iState = EIdle;
            n->iKey->BackgroundMode(this);
        }
    }
}

// Runs aAction only if the session matches and no message failed before. Say message 0 succeeds
// and message 1 fails: iCount stays at 1, later actions are skipped, and Commit reports 1 with
// that first error.
template <class F> void CFocusHost::SessionMessage(CFocusClientDescriptor& aClient, uint8_t aSession, F aAction) {
    const bool earlier = aClient.iError != 0;
    int32_t result = 0;
    if (aSession != aClient.iSession) {
        result = KErrFocusSession;
        aClient.Record(result);
    } else if (!earlier) {
        result = aAction();
        aClient.Record(result);
    }
    // An error ends the screen owner's session at once and withdraws the other clients' templates.
    // A sharing client keeps its state until its Commit.
    if ((result != 0 || earlier) && aClient.iState == EActiveSession) {
        aClient.iState = EActive;
        iBuilder->ClearClientTemplates();
    }
}

// Callers that are unknown, without an identifier or idle are ignored. An owner without an open
// session gets a session error recorded, which changes nothing if an earlier error is held.
template <class F> void CFocusHost::SessionMethod(IFocusMale* aCaller, uint8_t aSession, F aAction) {
    CFocusClientDescriptor* client = Find(aCaller);
    if (!client) return;
    if (client->iState == ESharing || client->iState == EActiveSession) SessionMessage(*client, aSession, aAction);
    else if (client->iState == EActive) client->Record(KErrFocusSession);
}

int32_t CFocusHost::SetProperty(IFocusMale* aCaller, uint8_t aSession, uint8_t aControl, uint8_t aProperty,
                                const reflection::TFocusValue* aValue) {
    const focus::TFocusValue value = FromWire(aValue);
    const CFocusClientDescriptor* client = Find(aCaller);
    const uint8_t owner = client ? client->iIdentifier : 0;
    // The action runs inside this call, so capturing by reference is fine. While the own client
    // has the screen, the value goes to the navigator's own entries.
    SessionMethod(aCaller, aSession, [&] {
        return OwnActive() ? iOwn->SetOwnProperty(aControl, aProperty, value, owner)
                           : iBuilder->SetProperty(aControl, aProperty, value, owner);
    });
    return 0;
}

int32_t CFocusHost::SetIndexedProperty(IFocusMale* aCaller, uint8_t aSession, uint8_t aControl, uint8_t aItem,
                                       uint8_t aProperty, const reflection::TFocusValue* aValue) {
    const focus::TFocusValue value = FromWire(aValue);
    const CFocusClientDescriptor* client = Find(aCaller);
    const uint8_t owner = client ? client->iIdentifier : 0;
    SessionMethod(aCaller, aSession, [&] {
        // The own screen takes no indexed properties: the message does nothing but still counts as
        // a successful one.
        return OwnActive() ? 0 : iBuilder->SetItemProperty(aControl, aItem, aProperty, value, owner);
    });
    return 0;
}

int32_t CFocusHost::RemoveAllItems(IFocusMale* aCaller, uint8_t aSession, uint8_t aControl) {
    const CFocusClientDescriptor* client = Find(aCaller);
    const uint8_t owner = client ? client->iIdentifier : 0;
    SessionMethod(aCaller, aSession, [&] {
        // Resets the whole control, not just its list of items.
        return OwnActive() ? iOwn->ResetOwn(aControl, owner) : iBuilder->ResetControl(aControl, owner);
    });
    return 0;
}

int32_t CFocusHost::RemoveItem(IFocusMale* aCaller, uint8_t aSession, uint8_t aControl, uint8_t aItem) {
    const CFocusClientDescriptor* client = Find(aCaller);
    const uint8_t owner = client ? client->iIdentifier : 0;
    SessionMethod(aCaller, aSession, [&] { return OwnActive() ? 0 : iBuilder->DeleteItem(aControl, aItem, owner); });
    return 0;
}

int32_t CFocusHost::Commit(IFocusMale* aCaller, uint8_t aSession) {
    CFocusClientDescriptor* client = Find(aCaller);
    if (!client) return 0;
    switch (client->iState) {
        case ERegistered: aCaller->Reply(this, 0, int8_t(KErrFocusUnregistered)); return 0;
        case EIdle: aCaller->BackgroundMode(this); return 0;
        // No session is open, either because none was selected or because an error ended it. The
        // screen is disabled, and the reply carries the count and error recorded so far.
        case EActive:
            iBuilder->DisableAll();
            aCaller->Reply(this, uint16_t(client->iCount), int8_t(client->iError));
            return 0;
        default: break;
    }
    // SessionMessage may turn EActiveSession into EActive, so the state from before is kept to
    // choose the way a failure is handled.
    const int32_t state = client->iState;
    // The commit counts as a message itself: after three successful properties, numbered 0 to 2, a
    // good commit replies with 3.
    SessionMessage(*client, aSession, [&] {
        if (!OwnActive()) return iBuilder->Commit(client->iIdentifier);
        iBuilder->CloseGadget();
        return iOwn->ShowFlashMessage();
    });
    if (client->iError == 0) {
        aCaller->Reply(this, uint16_t(client->iCount), 0);
        return 0;
    }
    if (state == EActiveSession) {
        client->iState = EActive;
        iBuilder->DisableAll();
        iBuilder->ClearClientTemplates();
    } else {
        // A sharing client gets no error reply. Its changes are taken back and it is offered a new
        // session, so it can send its properties again; template 0 is sent if the map has none for
        // it.
        iBuilder->RevertClient(client->iIdentifier);
        client->StartSession();
        const uint16_t* templateNumber = iBuilder->ClientTemplates().Find(client->iIdentifier);
        aCaller->Template(this, client->iSession, templateNumber ? *templateNumber : 0);
        return 0;
    }
    aCaller->Reply(this, uint16_t(client->iCount), int8_t(client->iError));
    return 0;
}

// The owner keeps the screen only while its priority is above 0 and no other client reaches it.
// Because of >=, a tie goes to the challenger, and among equal challengers to the later one in the
// map: an owner at 5 loses to another client at 5. The threshold of 1 keeps out priority 0.
void CFocusHost::Arbitrate() {
    IFocusMale* candidate = nullptr;
    int32_t threshold = 1;
    if (iActive)
        if (CFocusClientDescriptor* active = Find(iActive); active && active->iPriority != 0) {
            candidate = iActive;
            threshold = active->iPriority;
        }
    for (auto* n = iClients.First(); n; n = n->iNext) {
        if (n->iKey == iActive) continue;
        if (n->iValue->iState != ERegistered && n->iValue->iPriority >= threshold) {
            candidate = n->iKey;
            threshold = n->iValue->iPriority;
        }
    }
    if (candidate != iActive) {
        iBuilder->ClearClientTemplates();
        if (iActive)
            if (CFocusClientDescriptor* old = Find(iActive)) {
                // The old owner is told before the new one gets the screen, so there are never two
                // owners.
                old->iState = EIdle;
                iActive->BackgroundMode(this);
            }
        iActive = candidate;
        if (candidate) {
            // The state and iActive are set before FullMode, so a client that selects its template
            // from within that call is already treated as the owner.
            Find(candidate)->iState = EActive;
            candidate->FullMode(this);
        }
    }
    if (!iActive) iBuilder->CloseGadget();
}

int32_t CFocusHost::RaiseEvent(uint8_t aOwner, uint8_t aControl, uint8_t aEvent, const focus::TFocusValue& aValue) {
    for (auto* n = iClients.First(); n; n = n->iNext) {
        // Descriptors without a registered identifier still hold 0 and must not match an owner of
        // 0.
        if (n->iValue->iIdentifier != aOwner || n->iValue->iState == ERegistered) continue;
        // Without an open session the client has no controls to hear about, and the event is
        // dropped.
        if (n->iValue->iState != ESharing && n->iValue->iState != EActiveSession) return 0;
        // The wire form points into aValue's text, so it is valid only during this call.
        const reflection::TFocusValue wire = ToWire(aValue);
        return n->iKey->RaiseEvent(this, n->iValue->iSession, aControl, aEvent, &wire);
    }
    return 0;
}

int32_t CFocusHost::RaiseIndexedEvent(uint8_t aOwner, uint8_t aControl, uint8_t aItem, uint8_t aEvent,
                                      const focus::TFocusValue& aValue) {
    for (auto* n = iClients.First(); n; n = n->iNext) {
        if (n->iValue->iIdentifier != aOwner || n->iValue->iState == ERegistered) continue;
        if (n->iValue->iState != ESharing && n->iValue->iState != EActiveSession) return 0;
        const reflection::TFocusValue wire = ToWire(aValue);
        return n->iKey->RaiseIndexedEvent(this, n->iValue->iSession, aControl, aItem, aEvent, &wire);
    }
    return 0;
}

// ---- the client of a remote host

CFocusClient::~CFocusClient() {
    // Tells the bridge that this client is going away, so it can let go of it.
    if (iBridge) iBridge->Detach();
}

int32_t CFocusClient::RegisterPeer(IFocusFemale* aPeer) {
    if (!aPeer) return 0;
    for (IFocusFemale* peer : iPeers)
        if (peer == aPeer) return 0;
    if (iPeers.Append(aPeer) != KErrNone) return KErrNoMemory;
    // The order of these three calls matters: the host ignores RegisterClient from an unknown
    // peer, and RegisterClient sets the priority to 0, so SetPriority has to come last.
    aPeer->RegisterPeer(this);
    aPeer->RegisterClient(this, KClientIdentifier);
    aPeer->SetPriority(this, iPriority);
    // A host that has just come gets the current screen at its next drawing.
    if (iObserver) iObserver->RedrawCurrentScreen();
    return 0;
}

int32_t CFocusClient::UnregisterPeer(IFocusFemale* aPeer) {
    for (int32_t i = 0; i < iPeers.Count(); ++i)
        if (iPeers[i] == aPeer) {
            // Removed before the peer is told, so if the peer calls back here, nothing is found
            // and the exchange ends.
            iPeers.DeleteRange(i, 1);
            aPeer->UnregisterPeer(this);
            break;
        }
    // With the last host gone the request for the screen is forgotten; a host that comes later
    // starts with priority 0.
    if (iPeers.Count() == 0) {
        iPriority = 0;
        iFullMode = false;
    }
    return 0;
}

int32_t CFocusClient::Reply(IFocusFemale*, uint16_t aCount, int8_t aCode) {
    if (aCode != 0) {
        std::printf("ERROR CFocusClient::Reply: msgCount = %d, code = %d\n", int(aCount), int(aCode));
        std::fflush(stdout);
        // Stays false until a host next calls FullMode.
        iHealthy = false;
    }
    return 0;
}

int32_t CFocusClient::BackgroundMode(IFocusFemale*) {
    iFullMode = false;
    return 0;
}

int32_t CFocusClient::FullMode(IFocusFemale*) {
    std::printf("Hurray for FULL mode!\n");
    std::fflush(stdout);  // the client's lines go out at once, like the framework's diagnostics
    // Set before the redraw, so the observer already sees a healthy client in full mode.
    iFullMode = iHealthy = true;
    if (iObserver) iObserver->RedrawCurrentScreen();
    return 0;
}

// The offered session is only printed: iSession stays the client's own number, so this client does
// not join a screen as a sharing one.
int32_t CFocusClient::Template(IFocusFemale*, uint8_t aSession, uint16_t aTemplate) {
    std::printf("I got a template! T = %d, S = %d\n", int(aTemplate), int(aSession));
    std::fflush(stdout);
    return 0;
}

int32_t CFocusClient::RaiseEvent(IFocusFemale*, uint8_t aSession, uint8_t aControl, uint8_t aEvent,
                                 const reflection::TFocusValue*) {
    std::printf("CFocusClient::RaiseEvent\n");
    std::fflush(stdout);
    // An event for an earlier screen carries an older session number and is dropped, since its
    // control numbers may mean something else now.
    if (aSession == iSession && iBridge) iBridge->HandleEvent(aControl, aEvent);
    return 0;
}

int32_t CFocusClient::RaiseIndexedEvent(IFocusFemale*, uint8_t aSession, uint8_t aControl, uint8_t aItem, uint8_t aEvent,
                                        const reflection::TFocusValue*) {
    std::printf("CFocusClient::RaiseIndexedEvent\n");
    std::fflush(stdout);
    if (aSession == iSession && iBridge) iBridge->HandleIndexedEvent(aControl, aItem, aEvent);
    return 0;
}

int32_t CFocusClient::BeginScreen(uint16_t aTemplate) {
    // Starts at 0, so the first screen gets 1; after 127 comes 0. The number moves on even without
    // peers.
    iSession = iSession >= 127 ? 0 : uint8_t(iSession + 1);
    for (IFocusFemale* peer : iPeers) peer->SelectTemplate(this, iSession, aTemplate);
    return iPeers.Count() ? 1 : 0;
}

int32_t CFocusClient::SetProperty(uint8_t aControl, uint8_t aProperty, const focus::TFocusValue& aValue) {
    const reflection::TFocusValue wire = ToWire(aValue);
    // A result of 1 means only that there was a peer to send to. Errors come back later through
    // Reply.
    for (IFocusFemale* peer : iPeers) peer->SetProperty(this, iSession, aControl, aProperty, &wire);
    return iPeers.Count() ? 1 : 0;
}

int32_t CFocusClient::SetItemProperty(uint8_t aControl, uint8_t aItem, uint8_t aProperty, const focus::TFocusValue& aValue) {
    const reflection::TFocusValue wire = ToWire(aValue);
    for (IFocusFemale* peer : iPeers) peer->SetIndexedProperty(this, iSession, aControl, aItem, aProperty, &wire);
    return iPeers.Count() ? 1 : 0;
}

int32_t CFocusClient::Commit() {
    for (IFocusFemale* peer : iPeers) peer->Commit(this, iSession);
    return iPeers.Count() ? 1 : 0;
}

int32_t CFocusClient::RequestFullMode() {
    // Remembered even without peers, so a host that registers later is asked for the screen at
    // once.
    iPriority = KFullModePriority;
    for (IFocusFemale* peer : iPeers) peer->SetPriority(this, iPriority);
    return iPeers.Count() ? 1 : 0;
}

int32_t CFocusClient::ReleaseFullMode() {
    iPriority = 0;
    for (IFocusFemale* peer : iPeers) peer->SetPriority(this, iPriority);
    return iPeers.Count() ? 1 : 0;
}

bool CFocusClient::IsUsable() {
    iUsable = iPeers.Count() > 0;
    return iUsable;
}

int32_t RegisterFocusEnds(IReflectionRegistry& aRegistry, CFocusHost* aHost, CFocusClient* aClient) {
    // In place of the ends registered without an object, so that the
    // publication keeps its order; registered anew where there were none.
    auto put = [&](uint16_t aInterface, int32_t aRole, reflection::IInterfaceSide* aObject) {
        // Here 0 means success. Any other result leads to a new registration.
        if (aRegistry.ReplaceObject(aInterface, aRole, aObject) == 0) return 0;
        return aRegistry.Register(aInterface, aRole, aObject);
    };
    // Both ends are tried even if the first fails, so a result of 1 can mean that one of them was
    // registered.
    const int32_t host = put(IFocusFemale::KInterface, IFocusFemale::KRole, static_cast<IFocusFemale*>(aHost));
    const int32_t client = put(IFocusMale::KInterface, IFocusMale::KRole, static_cast<IFocusMale*>(aClient));
    return host == 0 && client == 0 ? 0 : 1;
}

int32_t UnregisterFocusEnds(IReflectionRegistry& aRegistry, CFocusHost*, CFocusClient*) {
    const int32_t host = aRegistry.ReplaceObject(IFocusFemale::KInterface, IFocusFemale::KRole, nullptr);
    const int32_t client = aRegistry.ReplaceObject(IFocusMale::KInterface, IFocusMale::KRole, nullptr);
    return host == 0 && client == 0 ? 0 : 1;
}

} // namespace reflection::focus
