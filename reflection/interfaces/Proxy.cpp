#include "reflection/interfaces/Proxy.h"

namespace reflection {

CInterfaceProxy::~CInterfaceProxy() {
    if (!iConnection) return;
    if (iPeer) iConnection->PeerDetached();
    iConnection->ClearCallback(this);
    iConnection = nullptr;
}

void CInterfaceProxy::Attach(IConnection* aConnection) {
    iConnection = aConnection;
    if (!iConnection) return;
    iConnection->SetCallback(this);
    if (iPeer) iConnection->PeerAttached();
}

IConnection* CInterfaceProxy::Detach() {
    IConnection* connection = iConnection;
    if (!connection) return nullptr;
    if (iPeer) connection->PeerDetached();
    connection->ClearCallback(this);
    iConnection = nullptr;
    return connection;
}

bool CInterfaceProxy::StorePeer(IInterfaceSide* aPeer) {
    if (!aPeer || aPeer == iPeer) return false;
    iPeer = aPeer;
    if (iConnection) iConnection->PeerAttached();
    return true;
}

void CInterfaceProxy::ForgetPeer() {
    if (!iPeer) return;
    if (iConnection) iConnection->PeerDetached();
    iPeer = nullptr;
}

int32_t CInterfaceProxy::Send(const TMethodRow& aMethod, const TArguments& aArguments) {
    if (!iConnection) return KReflectionNoConnection;
    if (aMethod.iInterface != iInterface || aMethod.iImplementedBy != iRole) return KReflectionNotSent;
    TMessageBuffer writer(aMethod.iLimit);
    if (EncodeMessage(aMethod, aArguments, writer) != KReflectionOk) return KReflectionCoding;
    return iConnection->Send(writer.Data(), writer.Position()) == 0 ? KReflectionOk : KReflectionNotSent;
}

int32_t CInterfaceProxy::Send(const char* aMethod, const TArguments& aArguments) {
    const TMethodRow* row = FindMethodByName(iInterface, aMethod, iRole);
    return row ? Send(*row, aArguments) : KReflectionNotSent;
}

int32_t CInterfaceProxy::SendNumber(uint8_t aMethod, const TArguments& aArguments) {
    const TMethodRow* row = FindMethod(iInterface, aMethod, iRole);
    return row ? Send(*row, aArguments) : KReflectionNotSent;
}

int32_t CInterfaceProxy::OnUnmarshall(const uint8_t* aBytes, uint32_t aLength) {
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
    CDecodeStore store;
    return Deliver(*row, arguments, store) == 0 ? KReflectionOk : KReflectionNotSent;
}

} // namespace reflection
