// The identities of the inter-process services, read from the reflection
// configuration file: the navigator's own identity (the attributes it
// presents to a peer) and the peers' identities, each with its
// authentication key and the attribute pairs by which it is recognised.
// Keys are never part of the program: a deployment writes the file.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "reflection/auth/Tlv.h"

namespace reflection {

struct TIdentityAttribute {
    std::string iName;
    std::string iValue;
    bool operator==(const TIdentityAttribute&) const = default;
};
using TIdentityAttributes = std::vector<TIdentityAttribute>;

struct CIdentity {
    std::string iKey;                 // bytes, any of them may be 0
    std::vector<uint32_t> iPairIds;
};

struct CIdentityPair {
    uint32_t iId = 0;
    std::string iName;
    std::string iValue;
};

class CIdentityStore {
public:
    // Why a file gave no store.
    enum TError { ENone = 0, EStructure = 1, EVersion = 2, EPairIncomplete = 4, ETooLong = 5, EUndefinedPair = 6,
                  ENoFile = 7, ETooLarge = 8, EWritableByOthers = 9 };
    static constexpr uint32_t KMaxString = 256;

    // The store read from the file at aOsPath, or null (aError says why).
    // A file that other users may write gives none: it decides who may
    // authenticate.
    static CIdentityStore* Load(const char* aOsPath, int32_t* aError = nullptr);
    // The same over bytes in memory (tests, the fuzz target).
    static CIdentityStore* Parse(const uint8_t* aBytes, uint32_t aLength, int32_t* aError = nullptr);

    // The own identity's attributes (one per pair id): false when it has none.
    bool OwnAttributes(TIdentityAttributes& aOut) const;
    // The key of the identity the attributes name; false (aKey empty) when
    // they name none. A peer must present "root"; matched are the pairs
    // equal to an attribute, in order, up to the first attribute that
    // matches none; the identity chosen is the one with the most pair ids
    // all of which matched (the first of equal ones).
    bool FindPeerKey(const TIdentityAttributes& aPeer, std::string& aKey) const;

    const std::vector<CIdentity>& Identities() const { return iIdentities; }
    const CIdentity& Default() const { return iDefault; }
    const std::map<uint32_t, CIdentityPair>& Pairs() const { return iPairs; }

private:
    friend class CTlvReflectionConfigParser;
    std::vector<CIdentity> iIdentities;
    CIdentity iDefault;
    std::map<uint32_t, CIdentityPair> iPairs;
};

// Where the navigator's configuration file is (an operating-system path);
// set before the first GetIdentityStore.
void SetIdentityStorePath(const std::string& aOsPath);
// Loaded on the first call; null when there is no usable file.
CIdentityStore* GetIdentityStore();
void ReleaseIdentityStore();

// The own attributes with "uuid" (the device's unique id and "_t") last:
// false when there is no store or no own attribute.
bool BuildOwnAttributes(TIdentityAttributes& aOut);
std::string DeviceUuidText();
// Eight bytes from the operating system's random source: false when it
// could not deliver them (no challenge is made then).
bool MakeChallenge(uint8_t aChallenge[8]);

} // namespace reflection
