// Which interface ends travel on which connection: the configuration the
// communicator reads, the built-in one of the navigator, and the packet
// configuration that turns a connection number into a socket address.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

namespace reflection {

struct TReflectionInterfaceEntry {
    uint16_t iInterface;
    int32_t iRole;  // EFemale 1, EMale 0
    uint16_t iInstance;
    uint16_t iConnection;
};

constexpr int32_t KCommunicationPacket = 2;  // packets over TCP, the only type

struct TReflectionConnectionEntry {
    uint16_t iNumber;  // also the TCP port, through the packet configuration
    int32_t iPassive;  // 1: the navigator listens and accepts peers
    int32_t iShared;   // 1: several interfaces, published
    int32_t iCommunicationType;
    int32_t iPublication;  // 1: the connection carries interface 1
    uint8_t iMessagesPerRun;
};

class IReflectionConfig {
public:
    virtual ~IReflectionConfig() = default;
    const TReflectionInterfaceEntry* FindInterface(uint16_t aInterface, int32_t aRole) {
        return FindInterface(aInterface, aRole, 0);
    }
    // The first entry in table order with all three equal, or null.
    virtual const TReflectionInterfaceEntry* FindInterface(uint16_t aInterface, int32_t aRole, uint16_t aInstance) = 0;
    virtual const TReflectionConnectionEntry* FindConnection(uint16_t aNumber) = 0;
};

// A configuration over two constant tables.
class CTableReflectionConfiguration : public CBase, public IReflectionConfig {
public:
    CTableReflectionConfiguration(const TReflectionInterfaceEntry* aInterfaces, int32_t aInterfaceCount,
                                  const TReflectionConnectionEntry* aConnections, int32_t aConnectionCount)
        : iInterfaces(aInterfaces), iInterfaceCount(aInterfaceCount), iConnections(aConnections),
          iConnectionCount(aConnectionCount) {}
    using IReflectionConfig::FindInterface;
    const TReflectionInterfaceEntry* FindInterface(uint16_t aInterface, int32_t aRole, uint16_t aInstance) override;
    const TReflectionConnectionEntry* FindConnection(uint16_t aNumber) override;
    int32_t InterfaceCount() const { return iInterfaceCount; }
    const TReflectionInterfaceEntry& Interface(int32_t aIndex) const { return iInterfaces[aIndex]; }

private:
    const TReflectionInterfaceEntry* iInterfaces;
    int32_t iInterfaceCount;
    const TReflectionConnectionEntry* iConnections;
    int32_t iConnectionCount;
};

// The navigator's own configuration: sixteen interface ends, all on the one
// passive, shared connection 3000 with the publication, three messages a run.
class CVelmoraReflectionConfiguration : public CTableReflectionConfiguration {
public:
    static constexpr uint16_t KConnection = 3000;
    CVelmoraReflectionConfiguration();
};

// Turns a connection number into the address text of a socket (32 bytes).
class IReflectionPacketConfig {
public:
    static constexpr int32_t KAddressSize = 32;
    virtual ~IReflectionPacketConfig() = default;
    virtual void FormatAddress(uint16_t aConnection, char* aAddress) = 0;
};

// The port equals the connection number.
class PacketDefaultConfig : public CBase, public IReflectionPacketConfig {
public:
    void FormatAddress(uint16_t aConnection, char* aAddress) override;
};

// The connection numbers mapped onto other ports: every connection on
// aPort. Lets a test or a second navigator on the same machine listen
// elsewhere while the configuration keeps its numbers.
class CPortPacketConfig : public CBase, public IReflectionPacketConfig {
public:
    explicit CPortPacketConfig(uint16_t aPort) : iPort(aPort) {}
    void FormatAddress(uint16_t aConnection, char* aAddress) override;

private:
    uint16_t iPort;
};

} // namespace reflection
