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
#include "reflection/interfaces/Proxy.h"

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
    int32_t AddFemale(IInterfaceEnd* aEnd, CConnectionProxy* aConnection);
    int32_t AddMale(IInterfaceEnd* aEnd, CConnectionProxy* aConnection);
    void RemoveFemale(IInterfaceEnd* aEnd) { iFemales.erase(aEnd); }
    void RemoveMale(IInterfaceEnd* aEnd) { iMales.erase(aEnd); }
    // The peer Female end on the same connection as a peer Male end.
    IInterfaceEnd* FemaleOnSameConnection(IInterfaceEnd* aMale) const;

    CAuthenticationPeer* FindPeer(IInterfaceEnd* aEnd) const;
    bool AddPeer(IInterfaceEnd* aEnd, int32_t aSide);
    bool RemovePeer(IInterfaceEnd* aEnd, int32_t aSide);
    int32_t PeerCount() const { return int32_t(iPeers.size()); }

private:
    CConnectionProxy* ConnectionOf(IInterfaceEnd* aEnd) const;

    std::vector<CAuthenticationPeer*> iPeers;
    std::map<IInterfaceEnd*, CConnectionProxy*> iFemales;
    std::map<IInterfaceEnd*, CConnectionProxy*> iMales;
};

class CAuthenticationMale : public CBase, public IInterfaceEnd {
public:
    explicit CAuthenticationMale(CAuthenticationPeers* aPeers) : iPeers(aPeers) {}

    int32_t RegisterPeer(IInterfaceEnd* aPeer) override;
    int32_t UnregisterPeer(IInterfaceEnd* aPeer) override;
    int32_t Invoke(IInterfaceEnd* aCaller, const TMethodRow& aMethod, const TArguments& aArguments) override;
    // Asks the peer's Female when this side is idle there and the own
    // attributes can be built; 0 when nothing was to be done.
    int32_t StartAuthentication(IInterfaceEnd* aPeerFemale);

private:
    int32_t Challenge(IInterfaceEnd* aFemale, const TIdentityAttributes& aAttributes, const std::string& aNonce);
    int32_t AuthenticationResult(IInterfaceEnd* aFemale, uint32_t aResult);

    CAuthenticationPeers* iPeers;
    TIdentityAttributes iOwn;
};

class CAuthenticationFemale : public CBase, public IInterfaceEnd {
public:
    CAuthenticationFemale(CAuthenticationPeers* aPeers, CAuthenticationMale* aMale) : iPeers(aPeers), iMale(aMale) {}
    ~CAuthenticationFemale() override { ReleaseIdentityStore(); }

    int32_t RegisterPeer(IInterfaceEnd* aPeer) override;
    int32_t UnregisterPeer(IInterfaceEnd* aPeer) override;
    int32_t Invoke(IInterfaceEnd* aCaller, const TMethodRow& aMethod, const TArguments& aArguments) override;

private:
    int32_t RequestAuthentication(IInterfaceEnd* aMale, const TIdentityAttributes& aAttributes);
    int32_t Response(IInterfaceEnd* aMale, const std::string& aNonce, const std::string& aDigest);
    int32_t Abort(IInterfaceEnd* aMale, uint32_t aReason);

    CAuthenticationPeers* iPeers;
    CAuthenticationMale* iMale;
    TIdentityAttributes iOwn;
};

// The attribute list of an authentication message, and back.
TValue AttributesValue(const TIdentityAttributes& aAttributes);
TIdentityAttributes AttributesOf(const TValue& aList);
// The first ten bytes of the digest of the female nonce followed by the
// male nonce under the key.
std::string ExchangeDigest(const std::string& aKey, const std::string& aFemaleNonce, const std::string& aMaleNonce);

} // namespace reflection
