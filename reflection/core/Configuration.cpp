#include "reflection/core/Configuration.h"

#include <cstdio>

#include "reflection/core/WireFormat.h"

namespace reflection {

namespace {

constexpr uint16_t K = CVelmoraReflectionConfiguration::KConnection;

// In table order: a lookup takes the first equal entry.
constexpr TReflectionInterfaceEntry KBuiltInInterfaces[] = {
    {34, EMale, 0, K},    // PositioningSensor
    {40, EFemale, 0, K},  // Settings
    {80, EFemale, 0, K},  // Setting
    {67, EFemale, 0, K},  // Authentication
    {67, EMale, 0, K},
    {68, EFemale, 0, K},  // Feature
    {69, EFemale, 0, K},  // CallControl
    {77, EFemale, 0, K},  // HidReport
    {70, EFemale, 0, K},  // Focus
    {70, EMale, 0, K},
    {74, EFemale, 0, K},  // Route
    {78, EFemale, 0, K},  // RouteConstructor
    {75, EFemale, 0, K},  // RouteInstruction
    {71, EFemale, 0, K},  // Location
    {72, EFemale, 0, K},  // LocationCategory
    {73, EFemale, 0, K},  // LocationStorage
};

constexpr TReflectionConnectionEntry KBuiltInConnections[] = {
    {K, 1, 1, KCommunicationPacket, 1, 3},
};

} // namespace

const TReflectionInterfaceEntry* CTableReflectionConfiguration::FindInterface(uint16_t aInterface, int32_t aRole,
                                                                              uint16_t aInstance) {
    for (int32_t i = 0; i < iInterfaceCount; ++i) {
        const TReflectionInterfaceEntry& entry = iInterfaces[i];
        if (entry.iInterface == aInterface && entry.iRole == aRole && entry.iInstance == aInstance) return &entry;
    }
    return nullptr;
}

const TReflectionConnectionEntry* CTableReflectionConfiguration::FindConnection(uint16_t aNumber) {
    for (int32_t i = 0; i < iConnectionCount; ++i)
        if (iConnections[i].iNumber == aNumber) return &iConnections[i];
    return nullptr;
}

CVelmoraReflectionConfiguration::CVelmoraReflectionConfiguration()
    : CTableReflectionConfiguration(KBuiltInInterfaces, int32_t(sizeof KBuiltInInterfaces / sizeof *KBuiltInInterfaces),
                                    KBuiltInConnections,
                                    int32_t(sizeof KBuiltInConnections / sizeof *KBuiltInConnections)) {}

void PacketDefaultConfig::FormatAddress(uint16_t aConnection, char* aAddress) {
    std::snprintf(aAddress, KAddressSize, "%d", int(aConnection));
}

void CPortPacketConfig::FormatAddress(uint16_t, char* aAddress) {
    std::snprintf(aAddress, KAddressSize, "%d", int(iPort));
}

} // namespace reflection
