#include "reflection/core/Communicator.h"

#include "reflection/core/Diagnostics.h"

namespace reflection {

CReflectionCommunicator::CReflectionCommunicator(IReflectionCallback* aCallback, COSALActiveScheduler* aScheduler,
                                                 IReflectionConfig* aConfig)
    : iCallback(aCallback), iSystemScheduler(aScheduler), iConfig(aConfig) {
    iReflectionScheduler = new CReflectionScheduler();
    iListeners = new CListenersList();
    iDispatchers = new CDispatchersList();
    if (!iReflectionScheduler || !iListeners || !iDispatchers) {
        delete iReflectionScheduler;
        delete iListeners;
        delete iDispatchers;
        LeaveNoMemory();
    }
    if (iSystemScheduler) iSystemScheduler->Add(iReflectionScheduler);
}

CReflectionCommunicator::~CReflectionCommunicator() {
    if (iSystemScheduler) iSystemScheduler->Remove(iReflectionScheduler);
    delete iReflectionScheduler;
    delete iListeners;
    delete iDispatchers;
    delete iDefaultPacketConfig;
}

int32_t CReflectionCommunicator::SetPacketConfig(IReflectionPacketConfig* aConfig) {
    if (aConfig) {
        iPacketConfig = aConfig;
        return KReflectionOk;
    }
    if (!iDefaultPacketConfig) iDefaultPacketConfig = new PacketDefaultConfig();
    if (!iDefaultPacketConfig) return KReflectionNoConnection;
    iPacketConfig = iDefaultPacketConfig;
    return KReflectionOk;
}

int32_t CReflectionCommunicator::ReleasePacketConfig() {
    delete iDefaultPacketConfig;
    iDefaultPacketConfig = nullptr;
    iPacketConfig = nullptr;
    return KReflectionOk;
}

int32_t CReflectionCommunicator::RegisterInterface(uint16_t aInterface, int32_t aRole, uint16_t aInstance) {
    const TReflectionInterfaceEntry* entry = iConfig ? iConfig->FindInterface(aInterface, aRole, aInstance) : nullptr;
    const TReflectionConnectionEntry* connection = entry ? iConfig->FindConnection(entry->iConnection) : nullptr;
    if (!connection) {
        Report("CReflectionCommunicator::RegisterInterface(): No configuration for interface %d!", int(aInterface));
        return KReflectionNoConnection;
    }
    return connection->iPassive == 1 ? SetUpPassiveClient(*entry) : SetUpActiveClient(*entry);
}

int32_t CReflectionCommunicator::SetUpPassiveClient(const TReflectionInterfaceEntry& aEntry) {
    const TReflectionConnectionEntry* connection = iConfig->FindConnection(aEntry.iConnection);
    if (CListener* listener = iListeners->Find(aEntry.iConnection)) {
        Report("CReflectionCommunicator::SetUpPassiveClient(): Registering interface to listener!");
        CInterfaceKey* key = new CInterfaceKey(aEntry.iInterface, aEntry.iRole, aEntry.iInstance);
        if (!key) return KReflectionNoConnection;
        const int32_t answer = listener->RegisterInterface(key);
        if (answer != 0) delete key;
        return answer;
    }
    CListener* listener = CreateListener(connection);
    if (!listener) {
        Report("CReflectionCommunicator::SetUpPassiveClient(): No listener created!");
        return KReflectionNoConnection;
    }
    iReflectionScheduler->Add(listener);
    if (iListeners->Append(listener) != 0) {
        Report("CReflectionCommunicator::SetUpPassiveClient(): Could not append listener!");
        iReflectionScheduler->Remove(listener);
        delete listener;
        return KReflectionNoConnection;
    }
    CInterfaceKey* key = new CInterfaceKey(aEntry.iInterface, aEntry.iRole, aEntry.iInstance);
    if (key && listener->RegisterInterface(key) != 0) delete key;
    return KReflectionOk;
}

int32_t CReflectionCommunicator::SetUpActiveClient(const TReflectionInterfaceEntry& aEntry) {
    const TReflectionConnectionEntry* connection = iConfig->FindConnection(aEntry.iConnection);
    if (CDispatcher* dispatcher = iDispatchers->Find(aEntry.iConnection)) {
        CInterfaceKey* key = new CInterfaceKey(aEntry.iInterface, aEntry.iRole, aEntry.iInstance);
        if (!key) return KReflectionNoConnection;
        if (dispatcher->InterfaceList().Contains(*key)) {
            Report("Multiple of the SAME client on a shared connection is not allowed!\n");
            Report("Or no Interface Properties available!\n");
            Report("Used Key is: %s", key->KeyText());
            delete key;
            return KReflectionNoConnection;
        }
        return dispatcher->AddInterface(key);
    }
    CDispatcher* dispatcher = CreateDispatcher(connection);
    if (!dispatcher) {
        Report("CReflectionCommunicator::SetUpActiveClient(): No Dispatcher created!");
        return KReflectionNoConnection;
    }
    iReflectionScheduler->Add(dispatcher);
    if (iDispatchers->Append(dispatcher) != 0) {
        Report("CReflectionCommunicator::SetUpActiveClient(): Could not append Dispatcher!");
        iReflectionScheduler->Remove(dispatcher);
        delete dispatcher;
        return KReflectionNoConnection;
    }
    if (CInterfaceKey* key = new CInterfaceKey(aEntry.iInterface, aEntry.iRole, aEntry.iInstance))
        dispatcher->AddInterface(key);
    return KReflectionOk;
}

int32_t CReflectionCommunicator::UnregisterInterface(uint16_t aInterface, int32_t aRole, uint16_t aInstance) {
    const TReflectionInterfaceEntry* entry = iConfig ? iConfig->FindInterface(aInterface, aRole, aInstance) : nullptr;
    const TReflectionConnectionEntry* connection = entry ? iConfig->FindConnection(entry->iConnection) : nullptr;
    if (!connection) {
        Report("CReflectionCommunicator::UnregisterInterface(): No configuration for interface %d!", int(aInterface));
        return KReflectionNoConnection;
    }
    const CInterfaceKey key(aInterface, aRole, aInstance);
    if (connection->iPassive == 1) {
        CListener* listener = iListeners->Find(connection->iNumber);
        if (!listener) {
            Report("CReflectionCommunicator::UnregisterInterface Listener not found");
            return KReflectionNoConnection;
        }
        listener->UnregisterInterface(key);
        if (!listener->HasInterfaces()) {
            iReflectionScheduler->Remove(listener);
            iListeners->Delete(listener);
        }
        return KReflectionOk;
    }
    CDispatcher* dispatcher = iDispatchers->Find(connection->iNumber);
    if (!dispatcher) {
        Report("CReflectionCommunicator::UnregisterInterface Dispatcher not found");
        return KReflectionNoConnection;
    }
    dispatcher->RemoveInterface(key);
    // Kept while ends remain registered on it, paired or not: a client not
    // yet connected still has to bring them to the peer.
    bool registered = false;
    for (int32_t i = 0; i < dispatcher->InterfaceList().Count(); ++i)
        registered |= dispatcher->InterfaceList().At(i).Interface() != KPublicationInterface;
    if (!dispatcher->HasPeerEnds() && !registered) {
        iReflectionScheduler->Remove(dispatcher);
        iDispatchers->Delete(dispatcher);
    }
    return KReflectionOk;
}

bool CReflectionCommunicator::CanCreate(const TReflectionConnectionEntry* aEntry, const char* aWhat) const {
    if (aEntry->iCommunicationType != KCommunicationPacket) {
        Report("Unknown communication type!!");
        return false;
    }
    if (!iPacketConfig || !iConfig) {
        Report("CReflectionCommunicator::%s(): No configuration available!", aWhat);
        return false;
    }
    return true;
}

CListener* CReflectionCommunicator::CreateListener(const TReflectionConnectionEntry* aEntry) {
    CListener* listener = nullptr;
    if (CanCreate(aEntry, "CreateListener"))
        Trap([&] { listener = new CPacketListener(aEntry, iCallback, iReflectionScheduler, iConfig, iPacketConfig); });
    return listener;
}

CDispatcher* CReflectionCommunicator::CreateDispatcher(const TReflectionConnectionEntry* aEntry) {
    CDispatcher* dispatcher = nullptr;
    if (CanCreate(aEntry, "CreateDispatcher"))
        Trap([&] { dispatcher = new CPacketClientDispatcher(iDispatchers, aEntry, iCallback, iConfig, iPacketConfig); });
    return dispatcher;
}

} // namespace reflection
