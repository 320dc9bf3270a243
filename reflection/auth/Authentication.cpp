#include "reflection/auth/Authentication.h"

#include <algorithm>
#include <cstring>

#include "reflection/auth/Sha1.h"
#include "reflection/core/Dispatcher.h"

namespace reflection {

namespace {

constexpr uint16_t KAuthentication = 67;
constexpr uint32_t KNonceSize = 8;
constexpr uint32_t KDigestSent = 10;

int32_t Send(IInterfaceEnd* aTo, IInterfaceEnd* aFrom, int32_t aSide, const char* aMethod, const TArguments& aArguments) {
    const TMethodRow* row = FindMethodByName(KAuthentication, aMethod, aSide);
    return row && aTo ? aTo->Invoke(aFrom, *row, aArguments) : KReflectionNotSent;
}

int32_t SendResult(IInterfaceEnd* aMale, IInterfaceEnd* aFrom, uint8_t aResult) {
    return Send(aMale, aFrom, EMale, "AuthenticationResult", {TValue::Int(aResult)});
}

int32_t SendAbort(IInterfaceEnd* aFemale, IInterfaceEnd* aFrom, uint8_t aReason) {
    return Send(aFemale, aFrom, EFemale, "Abort", {TValue::Int(aReason)});
}

// Compared without stopping at the first difference.
bool SameBytes(const std::string& aOne, const std::string& aOther) {
    if (aOne.size() != aOther.size()) return false;
    uint8_t difference = 0;
    for (size_t i = 0; i < aOne.size(); ++i) difference |= uint8_t(aOne[i] ^ aOther[i]);
    return difference == 0;
}

} // namespace

TValue AttributesValue(const TIdentityAttributes& aAttributes) {
    std::vector<TValue> entries;
    for (const TIdentityAttribute& attribute : aAttributes)
        entries.push_back(TValue::Record({TValue::Text(attribute.iName), TValue::Text(attribute.iValue)}));
    return TValue::Of(std::move(entries));
}

TIdentityAttributes AttributesOf(const TValue& aList) {
    TIdentityAttributes out;
    for (const TValue& entry : aList.iItems)
        if (entry.iItems.size() == 2) out.push_back({entry.iItems[0].iBytes, entry.iItems[1].iBytes});
    return out;
}

std::string ExchangeDigest(const std::string& aKey, const std::string& aFemaleNonce, const std::string& aMaleNonce) {
    const std::string message = aFemaleNonce + aMaleNonce;
    uint8_t digest[KSha1DigestSize];
    HmacSha1(digest, reinterpret_cast<const uint8_t*>(message.data()), uint32_t(message.size()),
             reinterpret_cast<const uint8_t*>(aKey.data()), uint32_t(aKey.size()));
    return std::string(reinterpret_cast<const char*>(digest), KDigestSent);
}

// --- one peer connection

bool CAuthenticationPeer::LookupKey(const TIdentityAttributes& aAttributes) {
    iKey.clear();
    const CIdentityStore* store = GetIdentityStore();
    return store && store->FindPeerKey(aAttributes, iKey) && !iKey.empty();
}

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
    CConnectionProxy* connection = iFemaleConnection ? iFemaleConnection : iMaleConnection;
    if (!connection) return;
    const bool both = iFemaleState == EFemaleAccepted && iMaleState == EMaleAccepted;
    const bool authenticated = connection->IsAuthenticated() != 0;
    if (both && !authenticated) connection->SetAuthenticated(1);
    else if (!both && authenticated) connection->SetAuthenticated(0);
}

// --- the peer tables

CAuthenticationPeers::~CAuthenticationPeers() {
    for (CAuthenticationPeer* peer : iPeers) delete peer;
}

int32_t CAuthenticationPeers::AddFemale(IInterfaceEnd* aEnd, CConnectionProxy* aConnection) {
    return iFemales.emplace(aEnd, aConnection).second ? 1 : 0;
}

int32_t CAuthenticationPeers::AddMale(IInterfaceEnd* aEnd, CConnectionProxy* aConnection) {
    return iMales.emplace(aEnd, aConnection).second ? 1 : 0;
}

CConnectionProxy* CAuthenticationPeers::ConnectionOf(IInterfaceEnd* aEnd) const {
    auto female = iFemales.find(aEnd);
    if (female != iFemales.end()) return female->second;
    auto male = iMales.find(aEnd);
    return male != iMales.end() ? male->second : nullptr;
}

IInterfaceEnd* CAuthenticationPeers::FemaleOnSameConnection(IInterfaceEnd* aMale) const {
    auto male = iMales.find(aMale);
    if (male == iMales.end() || !male->second) return nullptr;
    for (const auto& [female, connection] : iFemales)
        if (connection && connection->Key().Instance() == male->second->Key().Instance()) return female;
    return nullptr;
}

CAuthenticationPeer* CAuthenticationPeers::FindPeer(IInterfaceEnd* aEnd) const {
    CConnectionProxy* connection = ConnectionOf(aEnd);
    if (!connection) return nullptr;
    for (CAuthenticationPeer* peer : iPeers)
        if (peer->iInstance == connection->Key().Instance()) return peer;
    return nullptr;
}

bool CAuthenticationPeers::AddPeer(IInterfaceEnd* aEnd, int32_t aSide) {
    CConnectionProxy* connection = ConnectionOf(aEnd);
    if (!connection) return false;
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

bool CAuthenticationPeers::RemovePeer(IInterfaceEnd* aEnd, int32_t aSide) {
    CAuthenticationPeer* peer = FindPeer(aEnd);
    if (!peer) return false;
    if (peer->iCount < 2) {
        // The last end of the connection: its authentication goes with it.
        peer->iFemaleState = CAuthenticationPeer::EFemaleIdle;
        peer->iMaleState = CAuthenticationPeer::EMaleIdle;
        peer->UpdateConnection();
        iPeers.erase(std::find(iPeers.begin(), iPeers.end(), peer));
        delete peer;
        return true;
    }
    (aSide == CAuthenticationPeer::EFemaleSide ? peer->iFemaleConnection : peer->iMaleConnection) = nullptr;
    --peer->iCount;
    peer->ResetSide(aSide);
    return true;
}

// --- the Female

int32_t CAuthenticationFemale::RegisterPeer(IInterfaceEnd* aPeer) {
    return iPeers->AddPeer(aPeer, CAuthenticationPeer::EFemaleSide) ? 0 : 1;
}

int32_t CAuthenticationFemale::UnregisterPeer(IInterfaceEnd* aPeer) {
    return iPeers->RemovePeer(aPeer, CAuthenticationPeer::EFemaleSide) ? 0 : 1;
}

int32_t CAuthenticationFemale::Invoke(IInterfaceEnd* aCaller, const TMethodRow& aMethod, const TArguments& aArguments) {
    if (aMethod.iInterface != KAuthentication || aMethod.iImplementedBy != EFemale) return KReflectionNotSent;
    if (std::strcmp(aMethod.iName, "RequestAuthentication") == 0)
        return RequestAuthentication(aCaller, AttributesOf(aArguments[0]));
    if (std::strcmp(aMethod.iName, "Response") == 0) return Response(aCaller, aArguments[0].iBytes, aArguments[1].iBytes);
    return Abort(aCaller, uint32_t(aArguments[0].iInt));
}

int32_t CAuthenticationFemale::RequestAuthentication(IInterfaceEnd* aMale, const TIdentityAttributes& aAttributes) {
    CAuthenticationPeer* peer = iPeers->FindPeer(aMale);
    if (!peer) return KReflectionNotSent;
    if (peer->FemaleState() != CAuthenticationPeer::EFemaleIdle) {
        const int32_t sent = SendResult(aMale, this, EAuthenticationOutOfTurn);
        peer->SetFemaleState(CAuthenticationPeer::EFemaleIdle);
        return sent;
    }
    uint8_t challenge[KNonceSize];
    if (!peer->LookupKey(aAttributes) || !BuildOwnAttributes(iOwn) || !peer->OwnChallenge(challenge))
        return SendResult(aMale, this, EAuthenticationRefused);
    const int32_t sent = Send(aMale, this, EMale, "Challenge",
                              {AttributesValue(iOwn), TValue::Text(std::string(reinterpret_cast<char*>(challenge), KNonceSize))});
    peer->SetFemaleState(CAuthenticationPeer::EChallengeSent);
    return sent;
}

int32_t CAuthenticationFemale::Response(IInterfaceEnd* aMale, const std::string& aNonce, const std::string& aDigest) {
    CAuthenticationPeer* peer = iPeers->FindPeer(aMale);
    if (!peer) return KReflectionNotSent;
    if (peer->FemaleState() != CAuthenticationPeer::EChallengeSent) {
        peer->SetFemaleState(CAuthenticationPeer::EFemaleIdle);
        return SendResult(aMale, this, EAuthenticationOutOfTurn);
    }
    uint8_t challenge[KNonceSize];
    peer->OwnChallenge(challenge);
    const std::string expected =
        ExchangeDigest(peer->Key(), std::string(reinterpret_cast<char*>(challenge), KNonceSize), aNonce);
    if (!SameBytes(expected, aDigest)) {
        peer->SetFemaleState(CAuthenticationPeer::EFemaleIdle);
        return SendResult(aMale, this, EAuthenticationMismatch);
    }
    peer->SetFemaleState(CAuthenticationPeer::EFemaleAccepted);
    const int32_t sent = SendResult(aMale, this, EAuthenticationAccepted);
    if (sent == KReflectionOk && iMale) {
        IInterfaceEnd* female = iPeers->FemaleOnSameConnection(aMale);
        if (female) iMale->StartAuthentication(female);
    }
    return sent;
}

int32_t CAuthenticationFemale::Abort(IInterfaceEnd* aMale, uint32_t aReason) {
    CAuthenticationPeer* peer = iPeers->FindPeer(aMale);
    if (peer && (aReason == EAbortAttributesRefused || aReason == EAbortOutOfTurn))
        peer->SetFemaleState(CAuthenticationPeer::EFemaleIdle);
    return 0;
}

// --- the Male

int32_t CAuthenticationMale::RegisterPeer(IInterfaceEnd* aPeer) {
    if (!iPeers->AddPeer(aPeer, CAuthenticationPeer::EMaleSide)) return 1;
    return aPeer->RegisterPeer(this);
}

int32_t CAuthenticationMale::UnregisterPeer(IInterfaceEnd* aPeer) {
    iPeers->RemovePeer(aPeer, CAuthenticationPeer::EMaleSide);
    return aPeer->UnregisterPeer(this);
}

int32_t CAuthenticationMale::StartAuthentication(IInterfaceEnd* aPeerFemale) {
    CAuthenticationPeer* peer = iPeers->FindPeer(aPeerFemale);
    if (!peer || peer->MaleState() != CAuthenticationPeer::EMaleIdle || !BuildOwnAttributes(iOwn)) return 0;
    const int32_t sent = Send(aPeerFemale, this, EFemale, "RequestAuthentication", {AttributesValue(iOwn)});
    peer->SetMaleState(CAuthenticationPeer::ERequestSent);
    return sent;
}

int32_t CAuthenticationMale::Invoke(IInterfaceEnd* aCaller, const TMethodRow& aMethod, const TArguments& aArguments) {
    if (aMethod.iInterface != KAuthentication || aMethod.iImplementedBy != EMale) return KReflectionNotSent;
    if (std::strcmp(aMethod.iName, "Challenge") == 0)
        return Challenge(aCaller, AttributesOf(aArguments[0]), aArguments[1].iBytes);
    return AuthenticationResult(aCaller, uint32_t(aArguments[0].iInt));
}

int32_t CAuthenticationMale::Challenge(IInterfaceEnd* aFemale, const TIdentityAttributes& aAttributes,
                                       const std::string& aNonce) {
    CAuthenticationPeer* peer = iPeers->FindPeer(aFemale);
    if (!peer) return KReflectionNotSent;
    switch (peer->MaleState()) {
    case CAuthenticationPeer::EMaleIdle: return 0;  // not asked for
    case CAuthenticationPeer::ERequestSent: break;
    default:
        peer->SetMaleState(CAuthenticationPeer::EMaleIdle);
        return SendAbort(aFemale, this, EAbortOutOfTurn);
    }
    uint8_t nonce[KNonceSize];
    if (!peer->LookupKey(aAttributes) || !MakeChallenge(nonce)) {
        peer->SetMaleState(CAuthenticationPeer::EMaleIdle);
        return SendAbort(aFemale, this, EAbortAttributesRefused);
    }
    const std::string male(reinterpret_cast<char*>(nonce), KNonceSize);
    const std::string digest = ExchangeDigest(peer->Key(), aNonce, male);
    peer->SetMaleState(CAuthenticationPeer::EResponseSent);
    return Send(aFemale, this, EFemale, "Response", {TValue::Text(male), TValue::Text(digest)});
}

int32_t CAuthenticationMale::AuthenticationResult(IInterfaceEnd* aFemale, uint32_t aResult) {
    CAuthenticationPeer* peer = iPeers->FindPeer(aFemale);
    if (!peer || aResult > 4) return 0;
    if (aResult == EAuthenticationAccepted && peer->MaleState() != CAuthenticationPeer::EMaleIdle)
        peer->SetMaleState(CAuthenticationPeer::EMaleAccepted);
    else
        peer->SetMaleState(CAuthenticationPeer::EMaleIdle);
    return 0;
}

} // namespace reflection
