// The framework's entry for registering a local interface end: the end is
// looked up in the configuration and registered on the connection it is
// configured on, whose listener (passive) or client dispatcher (active) is
// made on first use. The communicator owns the reflection scheduler, which
// it keeps in the system scheduler for its whole life.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "reflection/core/Configuration.h"
#include "reflection/core/Interfaces.h"
#include "reflection/core/PacketDispatcher.h"
#include "reflection/core/Scheduler.h"

namespace reflection {

// Every operation answers 0, or 2 on failure.
class IReflection {
public:
    virtual ~IReflection() = default;
    virtual int32_t SetPacketConfig(IReflectionPacketConfig* aConfig) = 0;
    virtual int32_t ReleasePacketConfig() = 0;
    int32_t RegisterInterface(uint16_t aInterface, int32_t aRole) { return RegisterInterface(aInterface, aRole, 0); }
    virtual int32_t RegisterInterface(uint16_t aInterface, int32_t aRole, uint16_t aInstance) = 0;
    int32_t UnregisterInterface(uint16_t aInterface, int32_t aRole) { return UnregisterInterface(aInterface, aRole, 0); }
    virtual int32_t UnregisterInterface(uint16_t aInterface, int32_t aRole, uint16_t aInstance) = 0;
};

class CReflectionCommunicator : public CBase, public IReflection {
public:
    // Adds the reflection scheduler to aScheduler at once (when given).
    CReflectionCommunicator(IReflectionCallback* aCallback, COSALActiveScheduler* aScheduler,
                            IReflectionConfig* aConfig);
    // Removes and deletes the scheduler, then the lists (the objects still
    // in them are the owners' to delete first).
    ~CReflectionCommunicator() override;

    // With null, a default packet configuration of its own (ports equal to
    // the connection numbers).
    int32_t SetPacketConfig(IReflectionPacketConfig* aConfig) override;
    int32_t ReleasePacketConfig() override;
    using IReflection::RegisterInterface;
    using IReflection::UnregisterInterface;
    int32_t RegisterInterface(uint16_t aInterface, int32_t aRole, uint16_t aInstance) override;
    int32_t UnregisterInterface(uint16_t aInterface, int32_t aRole, uint16_t aInstance) override;

    CListener* CreateListener(const TReflectionConnectionEntry* aEntry);
    CDispatcher* CreateDispatcher(const TReflectionConnectionEntry* aEntry);

    CReflectionScheduler& Scheduler() { return *iReflectionScheduler; }
    CListenersList& Listeners() { return *iListeners; }
    CDispatchersList& Dispatchers() { return *iDispatchers; }

private:
    int32_t SetUpPassiveClient(const TReflectionInterfaceEntry& aEntry);
    int32_t SetUpActiveClient(const TReflectionInterfaceEntry& aEntry);
    // Whether a listener or client dispatcher can be made for aEntry (the
    // diagnostic names aWhat when not).
    bool CanCreate(const TReflectionConnectionEntry* aEntry, const char* aWhat) const;

    IReflectionCallback* iCallback;
    CReflectionScheduler* iReflectionScheduler = nullptr;
    COSALActiveScheduler* iSystemScheduler;
    IReflectionConfig* iConfig;
    PacketDefaultConfig* iDefaultPacketConfig = nullptr;
    IReflectionPacketConfig* iPacketConfig = nullptr;
    CListenersList* iListeners = nullptr;
    CDispatchersList* iDispatchers = nullptr;
};

} // namespace reflection
