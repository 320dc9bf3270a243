/*
 * Proves to each end of a connection that the other holds the shared key, by challenge and
 * response. A Male sends its attributes, the Female looks up the key and answers with a nonce, the
 * Male returns its own nonce and a digest over both, and the Female checks it and reports the
 * result. An accepting Female then has its own Male run the same exchange the other way. One peer
 * record per connection keeps the state of both directions, and the connection is marked
 * authenticated only while both are accepted. Ends must be added to the tables and then registered
 * as peers, or the exchange calls find no record and return early.
 */
#include "reflection/auth/Authentication.h"

#include <algorithm>
#include <cstring>

#include "reflection/auth/Sha1.h"
#include "reflection/core/Dispatcher.h"

namespace reflection {

namespace {

constexpr uint32_t KNonceSize = 8;
// Only the first 10 bytes of the digest are sent and compared.
constexpr uint32_t KDigestSent = 10;

// Compared without stopping at the first difference.
bool SameBytes(const std::string& aOne, const std::string& aOther) {
    // Differing bits pile up in one byte: 0x41 against 0x43 leaves 0x02, and later equal bytes
    // can't clear it.
    if (aOne.size() != aOther.size()) return false;
    uint8_t difference = 0;
    for (size_t i = 0; i < aOne.size(); ++i) difference |= uint8_t(aOne[i] ^ aOther[i]);
    return difference == 0;
}

// The list of an outgoing message, over the attributes it was made from.
std::vector<TAttribute> AttributeList(const TIdentityAttributes& aAttributes) {
    // The entries point into the strings of aAttributes, which must stay alive and unchanged until
    // the message has been sent.
    std::vector<TAttribute> out;
    for (const TIdentityAttribute& attribute : aAttributes) out.push_back({attribute.iName.c_str(), attribute.iValue.c_str()});
    return out;
}

// The list borrows the vector's storage, so callers keep the vector in a local across the call. An
// empty vector gives count 0 and a null pointer.
TList<TAttribute> ListOver(const std::vector<TAttribute>& aAttributes) {
    return {uint8_t(aAttributes.size()), aAttributes.empty() ? nullptr : aAttributes.data()};
}

} // namespace

TIdentityAttributes AttributesOf(TList<TAttribute> aList) {
    TIdentityAttributes out;
    for (uint32_t i = 0; i < aList.iCount; ++i) out.push_back({aList.iItems[i].iName, aList.iItems[i].iValue});
    return out;
}

// The HMAC runs over the 16 bytes of both nonces, Female's first. Both ends must keep that order,
// whichever of them is computing, or their digests differ.
std::string ExchangeDigest(const std::string& aKey, const std::string& aFemaleNonce, const std::string& aMaleNonce) {
    const std::string message = aFemaleNonce + aMaleNonce;
    uint8_t digest[KSha1DigestSize];
    HmacSha1(digest, reinterpret_cast<const uint8_t*>(message.data()), uint32_t(message.size()),
             reinterpret_cast<const uint8_t*>(aKey.data()), uint32_t(aKey.size()));
    return std::string(reinterpret_cast<const char*>(digest), KDigestSent);
}

// --- one peer connection

bool CAuthenticationPeer::LookupKey(const TIdentityAttributes& aAttributes) {
    // Cleared first, so a failed lookup can't leave the key of an earlier exchange behind. An
    // empty key counts as not found.
    iKey.clear();
    const CIdentityStore* store = GetIdentityStore();
    return store && store->FindPeerKey(aAttributes, iKey) && !iKey.empty();
}

// Draws a new challenge only while the Female side is idle; in other states it hands back the
// stored one. Response relies on this to get the nonce that was sent, so it must call here before
// changing the state.
bool CAuthenticationPeer::OwnChallenge(uint8_t aOut[8]) {
    if (iFemaleState == EFemaleIdle && !MakeChallenge(iChallenge)) return false;
    std::memcpy(aOut, iChallenge, KNonceSize);
    return true;
}

void CAuthenticationPeer::ResetSide(int32_t aSide) {
    if (aSide == EFemaleSide) iFemaleState = EFemaleIdle;
    else iMaleState = EMaleIdle;
    UpdateConnection();
}

void CAuthenticationPeer::UpdateConnection() {
    // Either side's pointer will do, as both belong to the same connection; one of them is null
    // when only one side is registered.
    CConnectionProxy* connection = iFemaleConnection ? iFemaleConnection : iMaleConnection;
    if (!connection) return;
    const bool both = iFemaleState == EFemaleAccepted && iMaleState == EMaleAccepted;
    const bool authenticated = connection->IsAuthenticated() != 0;
    // The flag is written only when it changes. With the Female accepted and the Male idle nothing
    // happens; once the Male is accepted too it becomes 1, and either side falling back sets it to
    // 0.
    if (both && !authenticated) connection->SetAuthenticated(1);
    else if (!both && authenticated) connection->SetAuthenticated(0);
}

// --- the peer tables

CAuthenticationPeers::~CAuthenticationPeers() {
    // The table owns the peer records, but not the ends or connections they refer to.
    for (CAuthenticationPeer* peer : iPeers) delete peer;
}

int32_t CAuthenticationPeers::AddFemale(IInterfaceSide* aEnd, CConnectionProxy* aConnection) {
    // An end that is already present keeps its first entry and connection, and the result is 0.
    return iFemales.emplace(Identity(aEnd), TEnd{aEnd, aConnection}).second ? 1 : 0;
}

int32_t CAuthenticationPeers::AddMale(IInterfaceSide* aEnd, CConnectionProxy* aConnection) {
    return iMales.emplace(Identity(aEnd), TEnd{aEnd, aConnection}).second ? 1 : 0;
}

CConnectionProxy* CAuthenticationPeers::ConnectionOf(IInterfaceSide* aEnd) const {
    auto female = iFemales.find(Identity(aEnd));
    if (female != iFemales.end()) return female->second.iConnection;
    auto male = iMales.find(Identity(aEnd));
    return male != iMales.end() ? male->second.iConnection : nullptr;
}

// Finds the Female that lives at the other end of the same connection as the given Male.
// Connections are matched by the instance in their key, not by proxy address. The cast holds only
// if AddFemale was given nothing but Females.
IAuthenticationFemale* CAuthenticationPeers::FemaleOnSameConnection(IInterfaceSide* aMale) const {
    auto male = iMales.find(Identity(aMale));
    if (male == iMales.end() || !male->second.iConnection) return nullptr;
    for (const auto& [identity, female] : iFemales)
        if (female.iConnection && female.iConnection->Key().Instance() == male->second.iConnection->Key().Instance())
            return static_cast<IAuthenticationFemale*>(female.iSide);
    return nullptr;
}

CAuthenticationPeer* CAuthenticationPeers::FindPeer(IInterfaceSide* aEnd) const {
    CConnectionProxy* connection = ConnectionOf(aEnd);
    if (!connection) return nullptr;
    for (CAuthenticationPeer* peer : iPeers)
        if (peer->iInstance == connection->Key().Instance()) return peer;
    return nullptr;
}

bool CAuthenticationPeers::AddPeer(IInterfaceSide* aEnd, int32_t aSide) {
    CConnectionProxy* connection = ConnectionOf(aEnd);
    if (!connection) return false;
    // Both sides of a connection share one record: the first registration creates it with count 1,
    // the second raises it to 2.
    CAuthenticationPeer* peer = FindPeer(aEnd);
    if (peer) {
        ++peer->iCount;
    } else {
        peer = new CAuthenticationPeer(connection->Key().Instance());
        peer->iCount = 1;
        iPeers.push_back(peer);
    }
    (aSide == CAuthenticationPeer::EFemaleSide ? peer->iFemaleConnection : peer->iMaleConnection) = connection;
    return true;
}

bool CAuthenticationPeers::RemovePeer(IInterfaceSide* aEnd, int32_t aSide) {
    CAuthenticationPeer* peer = FindPeer(aEnd);
    if (!peer) return false;
    if (peer->iCount < 2) {
        // The last end of the connection: its authentication goes with it.
        peer->iFemaleState = CAuthenticationPeer::EFemaleIdle;
        peer->iMaleState = CAuthenticationPeer::EMaleIdle;
        // Must run before the delete and while the connection pointers are still set, since it
        // clears the authenticated flag through them.
        peer->UpdateConnection();
        iPeers.erase(std::find(iPeers.begin(), iPeers.end(), peer));
        delete peer;
        return true;
    }
    (aSide == CAuthenticationPeer::EFemaleSide ? peer->iFemaleConnection : peer->iMaleConnection) = nullptr;
    // The leaving side's pointer is already null here, so ResetSide updates the flag through the
    // remaining side's connection.
    --peer->iCount;
    peer->ResetSide(aSide);
    return true;
}

// --- the Female

int32_t CAuthenticationFemale::RegisterPeer(IAuthenticationMale* aPeer) {
    // Returns 0 on success and 1 when the end has no known connection.
    return iPeers->AddPeer(aPeer, CAuthenticationPeer::EFemaleSide) ? 0 : 1;
}

int32_t CAuthenticationFemale::UnregisterPeer(IAuthenticationMale* aPeer) {
    return iPeers->RemovePeer(aPeer, CAuthenticationPeer::EFemaleSide) ? 0 : 1;
}

int32_t CAuthenticationFemale::RequestAuthentication(IAuthenticationMale* aMale, TList<TAttribute> aAttributes) {
    CAuthenticationPeer* peer = iPeers->FindPeer(aMale);
    if (!peer) return KReflectionNotSent;
    // A request during a running or accepted exchange is answered as out of turn and drops the
    // side to idle, so the next request starts afresh.
    if (peer->FemaleState() != CAuthenticationPeer::EFemaleIdle) {
        const int32_t sent = aMale->AuthenticationResult(this, EAuthenticationOutOfTurn);
        peer->SetFemaleState(CAuthenticationPeer::EFemaleIdle);
        return sent;
    }
    uint8_t challenge[KNonceSize];
    // An unknown key, missing own attributes or no challenge all end in the same refusal, with the
    // state still idle.
    if (!peer->LookupKey(AttributesOf(aAttributes)) || !BuildOwnAttributes(iOwn) || !peer->OwnChallenge(challenge))
        return aMale->AuthenticationResult(this, EAuthenticationRefused);
    const std::vector<TAttribute> own = AttributeList(iOwn);
    const int32_t sent = aMale->Challenge(this, ListOver(own), challenge);
    peer->SetFemaleState(CAuthenticationPeer::EChallengeSent);
    return sent;
}

int32_t CAuthenticationFemale::Response(IAuthenticationMale* aMale, const uint8_t* aNonce, const uint8_t* aDigest) {
    CAuthenticationPeer* peer = iPeers->FindPeer(aMale);
    if (!peer) return KReflectionNotSent;
    if (peer->FemaleState() != CAuthenticationPeer::EChallengeSent) {
        peer->SetFemaleState(CAuthenticationPeer::EFemaleIdle);
        return aMale->AuthenticationResult(this, EAuthenticationOutOfTurn);
    }
    uint8_t challenge[KNonceSize];
    // The state is still EChallengeSent, so this yields the nonce sent earlier, not a new one.
    peer->OwnChallenge(challenge);
    const std::string expected = ExchangeDigest(peer->Key(), std::string(reinterpret_cast<char*>(challenge), KNonceSize),
                                                std::string(reinterpret_cast<const char*>(aNonce), KNonceSize));
    if (!SameBytes(expected, std::string(reinterpret_cast<const char*>(aDigest), KDigestSent))) {
        peer->SetFemaleState(CAuthenticationPeer::EFemaleIdle);
        return aMale->AuthenticationResult(this, EAuthenticationMismatch);
    }
    peer->SetFemaleState(CAuthenticationPeer::EFemaleAccepted);
    const int32_t sent = aMale->AuthenticationResult(this, EAuthenticationAccepted);
    // Acceptance here covers one direction only, so the local Male now starts the other. This
    // doesn't go round forever: StartAuthentication does nothing unless the Male is idle.
    if (sent == KReflectionOk && iMale) {
        IAuthenticationFemale* female = iPeers->FemaleOnSameConnection(aMale);
        if (female) iMale->StartAuthentication(female);
    }
    return sent;
}

int32_t CAuthenticationFemale::Abort(IAuthenticationMale* aMale, uint8_t aReason) {
    CAuthenticationPeer* peer = iPeers->FindPeer(aMale);
    // Other reasons leave the state alone, and the result is 0 in each case.
    if (peer && (aReason == EAbortAttributesRefused || aReason == EAbortOutOfTurn))
        peer->SetFemaleState(CAuthenticationPeer::EFemaleIdle);
    return 0;
}

// --- the Male

int32_t CAuthenticationMale::RegisterPeer(IAuthenticationFemale* aPeer) {
    // The local record comes first; if it can't be made, the other end is never told.
    if (!iPeers->AddPeer(aPeer, CAuthenticationPeer::EMaleSide)) return 1;
    return aPeer->RegisterPeer(this);
}

int32_t CAuthenticationMale::UnregisterPeer(IAuthenticationFemale* aPeer) {
    // The other end is told even when no local record was found.
    iPeers->RemovePeer(aPeer, CAuthenticationPeer::EMaleSide);
    return aPeer->UnregisterPeer(this);
}

int32_t CAuthenticationMale::StartAuthentication(IAuthenticationFemale* aPeerFemale) {
    CAuthenticationPeer* peer = iPeers->FindPeer(aPeerFemale);
    // Having no record, a Male that isn't idle or no own attributes makes this a quiet no-op
    // returning 0.
    if (!peer || peer->MaleState() != CAuthenticationPeer::EMaleIdle || !BuildOwnAttributes(iOwn)) return 0;
    const std::vector<TAttribute> own = AttributeList(iOwn);
    const int32_t sent = aPeerFemale->RequestAuthentication(this, ListOver(own));
    peer->SetMaleState(CAuthenticationPeer::ERequestSent);
    return sent;
}

int32_t CAuthenticationMale::Challenge(IAuthenticationFemale* aFemale, TList<TAttribute> aAttributes, const uint8_t* aNonce) {
    CAuthenticationPeer* peer = iPeers->FindPeer(aFemale);
    if (!peer) return KReflectionNotSent;
    switch (peer->MaleState()) {
    case CAuthenticationPeer::EMaleIdle: return 0;  // not asked for
    case CAuthenticationPeer::ERequestSent: break;
    default:
        // A challenge after the response was sent, or after acceptance, gives up the Male's
        // progress and tells the Female to drop hers.
        peer->SetMaleState(CAuthenticationPeer::EMaleIdle);
        return aFemale->Abort(this, EAbortOutOfTurn);
    }
    uint8_t nonce[KNonceSize];
    if (!peer->LookupKey(AttributesOf(aAttributes)) || !MakeChallenge(nonce)) {
        peer->SetMaleState(CAuthenticationPeer::EMaleIdle);
        return aFemale->Abort(this, EAbortAttributesRefused);
    }
    const std::string male(reinterpret_cast<char*>(nonce), KNonceSize);
    const std::string digest =
        ExchangeDigest(peer->Key(), std::string(reinterpret_cast<const char*>(aNonce), KNonceSize), male);
    // Set before the call, so that a result arriving while Response is still running isn't
    // overwritten.
    peer->SetMaleState(CAuthenticationPeer::EResponseSent);
    return aFemale->Response(this, nonce, reinterpret_cast<const uint8_t*>(digest.data()));
}

int32_t CAuthenticationMale::AuthenticationResult(IAuthenticationFemale* aFemale, uint8_t aResult) {
    CAuthenticationPeer* peer = iPeers->FindPeer(aFemale);
    // Results above 4 are ignored and leave the state as it was.
    if (!peer || aResult > 4) return 0;
    // An acceptance that reaches an idle Male does not count; refusals, mismatches and out-of-turn
    // results return it to idle, from where it can start again.
    if (aResult == EAuthenticationAccepted && peer->MaleState() != CAuthenticationPeer::EMaleIdle)
        peer->SetMaleState(CAuthenticationPeer::EMaleAccepted);
    else
        peer->SetMaleState(CAuthenticationPeer::EMaleIdle);
    return 0;
}

} // namespace reflection
