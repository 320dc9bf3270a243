// The navigator's inter-process port, brought up while its services are not
// yet there: the built-in configuration, a communicator on the system
// scheduler, and the fifteen local ends registered in the order the
// navigator registers them, so that peers connect, receive the navigator's
// publication and are paired for authentication as they will be. The peer
// ends the framework reports are only counted here until a proxy registry
// takes them; no service answers yet.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "reflection/core/Communicator.h"
#include "reflection/core/Configuration.h"
#include "reflection/core/Interfaces.h"

namespace reflection {

class CReflectionEndpoint : public CBase, public IReflectionCallback {
public:
    static constexpr int32_t KEndCount = 15;

    static constexpr int32_t KPortFromSettings = -1;
    // Starts listening: on aPort when given (0: any free port), else on the
    // port that "[Reflection] Port" of the debug settings names (tests, or a
    // second navigator on one machine), else on the configured connection's.
    // Null when out of memory.
    static CReflectionEndpoint* New(COSALActiveScheduler* aScheduler, int32_t aPort = KPortFromSettings);
    ~CReflectionEndpoint() override;  // every end unregistered: the port closes

    void OnInterfaceAvailable(uint16_t aInterface, int32_t aPeerRole, uint16_t aInstance,
                              CConnectionProxy* aConnection) override;
    void OnInterfaceUnavailable(uint16_t aInterface, int32_t aPeerRole, uint16_t aInstance,
                                CConnectionProxy* aConnection) override;

    CReflectionCommunicator& Communicator() { return *iCommunicator; }
    int32_t PeerEnds() const { return iPeerEnds; }
    // The registrations that answered 0.
    int32_t Registered() const { return iRegistered; }

private:
    CReflectionEndpoint() = default;
    void Start(COSALActiveScheduler* aScheduler, int32_t aPort);

    CVelmoraReflectionConfiguration iConfig;
    CPortPacketConfig* iPorts = nullptr;
    CReflectionCommunicator* iCommunicator = nullptr;
    int32_t iPeerEnds = 0;
    int32_t iRegistered = 0;
};

} // namespace reflection
