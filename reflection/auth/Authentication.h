// The navigator's two ends of the authentication interface. The Female
// answers a peer's Male: it challenges the peer and checks its digest. The
// Male asks a peer's Female once the peer has been accepted, and answers
// its challenge. A connection is authenticated while both exchanges on it
// are done; only then are the other interfaces paired on it.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/active/Base.h"
#include "reflection/auth/IdentityStore.h"
#include "reflection/interfaces/Generated.h"

namespace reflection {

class CConnectionProxy;

enum TAuthenticationResult : uint8_t {
    EAuthenticationAccepted = 0,
    EAuthenticationOutOfTurn = 1,
    EAuthenticationRefused = 2,
    EAuthenticationMismatch = 3,
};
enum TAuthenticationAbort : uint8_t { EAbortAttributesRefused = 0, EAbortOutOfTurn = 1 };

// The state of one peer connection.
class CAuthenticationPeer : public CBase {
public:
    enum TSide { EFemaleSide = 0, EMaleSide = 1 };
    enum TMaleState { EMaleIdle = 0, ERequestSent = 1, EResponseSent = 2, EMaleAccepted = 3 };
    enum TFemaleState { EFemaleIdle = 0, EChallengeSent = 2, EFemaleAccepted = 3 };

    explicit CAuthenticationPeer(uint16_t aInstance) : iInstance(aInstance) {}

    // Finds the key the attributes name: false when none (or no store).
    bool LookupKey(const TIdentityAttributes& aAttributes);
    // A new challenge while the Female side is idle; false when the
    // random source failed.
    bool OwnChallenge(uint8_t aOut[8]);
    void SetFemaleState(int32_t aState) { iFemaleState = aState; UpdateConnection(); }
    void SetMaleState(int32_t aState) { iMaleState = aState; UpdateConnection(); }
    void ResetSide(int32_t aSide);
    // Marks the connection authenticated while both sides are accepted, and
    // takes the mark away again otherwise.
    void UpdateConnection();

    const std::string& Key() const { return iKey; }
    int32_t MaleState() const { return iMaleState; }
    int32_t FemaleState() const { return iFemaleState; }
    uint16_t Instance() const { return iInstance; }

private:
    friend class CAuthenticationPeers;
    std::string iKey;
    int32_t iMaleState = EMaleIdle;
    int32_t iFemaleState = EFemaleIdle;
    uint8_t iChallenge[8] = {};
    CConnectionProxy* iFemaleConnection = nullptr;  // of the peer's Male end
    CConnectionProxy* iMaleConnection = nullptr;    // of the peer's Female end
    uint16_t iInstance;
    uint8_t iCount = 0;
};

// The peer ends of the authentication interface with their connections,
// entered by the proxy registry, and the state of each peer connection.
class CAuthenticationPeers : public CBase {
public:
    ~CAuthenticationPeers() override;

    // 1 after adding, 0 when the end is there already.
    int32_t AddFemale(IInterfaceSide* aEnd, CConnectionProxy* aConnection);
    int32_t AddMale(IInterfaceSide* aEnd, CConnectionProxy* aConnection);
    void RemoveFemale(IInterfaceSide* aEnd) { iFemales.erase(Identity(aEnd)); }
    void RemoveMale(IInterfaceSide* aEnd) { iMales.erase(Identity(aEnd)); }
    // The peer Female end on the same connection as a peer Male end.
    IAuthenticationFemale* FemaleOnSameConnection(IInterfaceSide* aMale) const;

    CAuthenticationPeer* FindPeer(IInterfaceSide* aEnd) const;
    bool AddPeer(IInterfaceSide* aEnd, int32_t aSide);
    bool RemovePeer(IInterfaceSide* aEnd, int32_t aSide);
    int32_t PeerCount() const { return int32_t(iPeers.size()); }

private:
    struct TEnd {
        IInterfaceSide* iSide;
        CConnectionProxy* iConnection;
    };
    // An end is known by its whole object, however it is seen.
    static const void* Identity(IInterfaceSide* aEnd) { return aEnd ? dynamic_cast<const void*>(aEnd) : nullptr; }
    CConnectionProxy* ConnectionOf(IInterfaceSide* aEnd) const;

    std::vector<CAuthenticationPeer*> iPeers;
    std::map<const void*, TEnd> iFemales;
    std::map<const void*, TEnd> iMales;
};

class CAuthenticationMale : public CBase, public IAuthenticationMale {
public:
    explicit CAuthenticationMale(CAuthenticationPeers* aPeers) : iPeers(aPeers) {}

    int32_t RegisterPeer(IAuthenticationFemale* aPeer) override;
    int32_t UnregisterPeer(IAuthenticationFemale* aPeer) override;
    int32_t Challenge(IAuthenticationFemale* aFemale, TList<TAttribute> aAttributes, const uint8_t* aNonce) override;
    int32_t AuthenticationResult(IAuthenticationFemale* aFemale, uint8_t aResult) override;
    // Asks the peer's Female when this side is idle there and the own
    // attributes can be built; 0 when nothing was to be done.
    int32_t StartAuthentication(IAuthenticationFemale* aPeerFemale);

private:
    CAuthenticationPeers* iPeers;
    TIdentityAttributes iOwn;
};

class CAuthenticationFemale : public CBase, public IAuthenticationFemale {
public:
    CAuthenticationFemale(CAuthenticationPeers* aPeers, CAuthenticationMale* aMale) : iPeers(aPeers), iMale(aMale) {}
    ~CAuthenticationFemale() override { ReleaseIdentityStore(); }

    int32_t RegisterPeer(IAuthenticationMale* aPeer) override;
    int32_t UnregisterPeer(IAuthenticationMale* aPeer) override;
    int32_t RequestAuthentication(IAuthenticationMale* aMale, TList<TAttribute> aAttributes) override;
    int32_t Response(IAuthenticationMale* aMale, const uint8_t* aNonce, const uint8_t* aDigest) override;
    int32_t Abort(IAuthenticationMale* aMale, uint8_t aReason) override;

private:
    CAuthenticationPeers* iPeers;
    CAuthenticationMale* iMale;
    TIdentityAttributes iOwn;
};

// The attribute list of an authentication message, and back.
TIdentityAttributes AttributesOf(TList<TAttribute> aList);
// The first ten bytes of the digest of the female nonce followed by the
// male nonce under the key.
std::string ExchangeDigest(const std::string& aKey, const std::string& aFemaleNonce, const std::string& aMaleNonce);

} // namespace reflection
