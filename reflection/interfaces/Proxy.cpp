#include "reflection/interfaces/Proxy.h"

namespace reflection {

CMethodProxy::~CMethodProxy() {
    if (!iConnection) return;
    if (iPeer) iConnection->PeerDetached();
    iConnection->ClearCallback(this);
    iConnection = nullptr;
}

void CMethodProxy::Attach(IConnection* aConnection) {
    iConnection = aConnection;
    if (!iConnection) return;
    iConnection->SetCallback(this);
    if (iPeer) iConnection->PeerAttached();
}

IConnection* CMethodProxy::Detach() {
    IConnection* connection = iConnection;
    if (!connection) return nullptr;
    if (iPeer) connection->PeerDetached();
    connection->ClearCallback(this);
    iConnection = nullptr;
    return connection;
}

int32_t CMethodProxy::RegisterPeer(IInterfaceEnd* aPeer) {
    if (!aPeer || aPeer == iPeer) return 0;
    iPeer = aPeer;
    if (iConnection) iConnection->PeerAttached();
    // The local Female sends its Male methods to this proxy from now on.
    if (iRole == EMale) iPeer->RegisterPeer(this);
    return 0;
}

int32_t CMethodProxy::UnregisterPeer(IInterfaceEnd*) {
    if (!iPeer) return 0;
    IInterfaceEnd* peer = iPeer;
    if (iRole == EMale) peer->UnregisterPeer(this);
    if (iConnection) iConnection->PeerDetached();
    iPeer = nullptr;
    return 0;
}

int32_t CMethodProxy::Invoke(IInterfaceEnd*, const TMethodRow& aMethod, const TArguments& aArguments) {
    if (!iConnection) return KReflectionNoConnection;
    if (aMethod.iInterface != iInterface || aMethod.iImplementedBy != iRole) return KReflectionNotSent;
    TMessageBuffer writer(aMethod.iLimit);
    if (EncodeMessage(aMethod, aArguments, writer) != KReflectionOk) return KReflectionCoding;
    return iConnection->Send(writer.Data(), writer.Position()) == 0 ? KReflectionOk : KReflectionNotSent;
}

int32_t CMethodProxy::Send(const char* aMethod, const TArguments& aArguments) {
    const TMethodRow* row = FindMethodByName(iInterface, aMethod, iRole);
    return row ? Invoke(nullptr, *row, aArguments) : KReflectionNotSent;
}

int32_t CMethodProxy::OnUnmarshall(const uint8_t* aBytes, uint32_t aLength) {
    if (!iPeer) return KReflectionNotSent;
    TMessageBuffer reader(aBytes, aLength);
    uint16_t interface = 0;
    uint8_t method = 0;
    if ((reader.ReadUint16(interface) | reader.ReadUint8(method)) == KBufferFailed) return KReflectionNotSent;
    if (interface != iInterface) return KReflectionNotSent;
    // A Female proxy delivers what the remote Female sends: Male methods.
    const TMethodRow* row = FindMethod(interface, method, iRole == EFemale ? EMale : EFemale);
    if (!row) return KReflectionNotSent;
    TArguments arguments;
    const int32_t decoded = DecodeArguments(*row, reader, arguments);
    if (decoded != KReflectionOk) return decoded;
    return iPeer->Invoke(this, *row, arguments) == 0 ? KReflectionOk : KReflectionNotSent;
}

namespace {

template <uint16_t KInterface> CMethodProxy* Make(int32_t aRole) {
    if (aRole == EFemale) return new generated::CiProxy<KInterface, EFemale>();
    return new generated::CiProxy<KInterface, EMale>();
}

} // namespace

CMethodProxy* NewProxy(uint16_t aInterface, int32_t aRole) {
    switch (aInterface) {
    case 34: return Make<34>(aRole);
    case 40: return Make<40>(aRole);
    case 67: return Make<67>(aRole);
    case 68: return Make<68>(aRole);
    case 69: return Make<69>(aRole);
    case 70: return Make<70>(aRole);
    case 71: return Make<71>(aRole);
    case 72: return Make<72>(aRole);
    case 73: return Make<73>(aRole);
    case 74: return Make<74>(aRole);
    case 75: return Make<75>(aRole);
    case 77: return Make<77>(aRole);
    case 78: return Make<78>(aRole);
    case 80: return Make<80>(aRole);
    default: return nullptr;
    }
}

} // namespace reflection
