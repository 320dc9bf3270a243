#include "services/backend/AmbroskRequest.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "services/backend/AmbroskServicesManager.h"
#include "services/common/OnlineCodes.h"
#include "services/directory/ServiceDiscovery.h"
#include "services/identity/RuzevuManager.h"
#include "services/request/RequestEncoding.h"
#include "services/request/RequestHandler.h"
#include "services/transfer/AsyncHttpRequest.h"

namespace {

constexpr int32_t KDetailNoReply = 0x1D00;
constexpr int32_t KDetailNoReplyType = 0x1C00;

bool IsSecureAddress(const Tdes& aAddress) {
    return aAddress.ByteLength() >= 8 && std::memcmp(aAddress.Ptr(), "https://", 8) == 0;
}

} // namespace

int32_t CAmbroskRequest::GetServiceId() const {
    switch (iKind) {
    case 0: case 2: return KBackEndService;
    case 4: return 32;
    case 5: return 22;
    case 6: return 33;
    case 7: return 17;
    case 8: return 21;
    default: return 0;
    }
}

void CAmbroskRequest::ClearArguments() {
    iRole = EOrdinary;
    iUrlKind = EUrlUnknown;
    iAccepted = false;
}

void CAmbroskRequest::Prepare(CAmbroskServicesManager& aManager, int32_t aCommand, CDataConnection* aConnection) {
    iBundleCount = 1;
    iDelayed = false;
    SetQuery("");
    ClearArguments();
    iArguments.Clear();
    iConnection = aConnection;
    iRequestType = ETypeBackEnd;
    iServiceNumber = KBackEndService;
    iMessage.CreateTable(3);
    iMessage.SetInt8Item(1, aCommand);
    iMessage.SetTextItem(2, aManager.UserIdText());
}

void CAmbroskRequest::SealEnvelope() {
    if (iArguments.Type() == COstragArg::ETable && iArguments.Count() > 0)
        iMessage.SetItem(3, iArguments);
    else
        iMessage.SetNullItem(3);
    iOwnEnvelope.CopyFrom(&iMessage);
}

void CAmbroskRequest::SetupLogin(CAmbroskServicesManager& aManager, CDataConnection* aConnection) {
    Prepare(aManager, ECommandLogin, aConnection);
    iRole = ELogin;
    iServiceNumber = KLoginService;
    CPXRuzevuManager* identity = aManager.Identity();
    iArguments.CreateTable(4);
    Tbuf<64> text;
    if (identity) identity->ClientRecord().GetText(text);
    if (text.ByteLength() > 31) text.SetLength(31);
    iArguments.SetTextItem(1, text);
    if (identity) identity->GetImei(text);
    iArguments.SetTextItem(2, text);
    if (identity) identity->GetIccid(text);
    iArguments.SetTextItem(3, text);
    iArguments.SetTextItem(4, aManager.UserIdText());
    SealEnvelope();
}

void CAmbroskRequest::SetupOpenSession(CAmbroskServicesManager& aManager, CDataConnection* aConnection) {
    const int32_t kind = iKind;
    Prepare(aManager, ECommandOpenSession, aConnection);
    iRole = EOpenSession;
    iDelayed = true;
    iArguments.CreateTable(3);
    iArguments.SetIntegerItem(5, kind);
    iArguments.SetIntegerItem(6, KSessionParameter);
    CAmbroskService* service = aManager.Service(kind);
    if (service && service->HasSessionOption()) iArguments.SetIntegerItem(21, service->SessionOption());
    SealEnvelope();
}

void CAmbroskRequest::SetupCloseSession(CAmbroskServicesManager& aManager, CDataConnection* aConnection) {
    const int32_t kind = iKind;
    Prepare(aManager, ECommandCloseSession, aConnection);
    iRole = ECloseSession;
    iArguments.CreateTable(1);
    iArguments.SetIntegerItem(5, kind);
    SealEnvelope();
}

void CAmbroskRequest::SetupServiceCall(CAmbroskServicesManager& aManager, CDataConnection* aConnection) {
    const int32_t kind = iKind;
    Prepare(aManager, ECommandServiceCall, aConnection);
    iArguments.CreateTable(1);
    iArguments.SetIntegerItem(5, kind);
    SealEnvelope();
}

bool CAmbroskRequest::SetupClientParameter(CAmbroskServicesManager& aManager, int32_t aIndex, const COstragArg& aValue,
                                           CDataConnection* aConnection) {
    uint8_t wanted;
    if (aIndex == 0) wanted = COstragArg::ENull;
    else if (aIndex == 1) wanted = COstragArg::EBuffer;
    else if (aIndex == 2) wanted = COstragArg::ETable;
    else if (aIndex >= 3 && aIndex <= 9) wanted = COstragArg::EText;
    else return false;
    if (aValue.Type() != wanted) return false;
    Prepare(aManager, ECommandClientParameter, aConnection);
    iDelayed = true;
    iArguments.CreateTable(2);
    iArguments.SetIntegerItem(8, aIndex);
    iArguments.SetItem(9, aValue);
    SealEnvelope();
    return true;
}

void CAmbroskRequest::SetupPayloadCall(CAmbroskServicesManager& aManager, const COstragArg& aPayload,
                                       CDataConnection* aConnection) {
    const int32_t kind = iKind;
    Prepare(aManager, ECommandPayload, aConnection);
    iArguments.CreateTable(2);
    iArguments.SetIntegerItem(5, kind);
    iArguments.SetItem(16, aPayload);
    SealEnvelope();
}

bool CAmbroskRequest::SetupDirectory(CPXRuzevuManager& aIdentity, CDataConnection* aConnection) {
    iBundleCount = 1;
    iDelayed = false;
    ClearArguments();
    iRole = EDirectory;
    iRequestType = ETypeBackEnd;
    iUrlKind = EUrlHttp;
    iServiceNumber = KBackEndService;
    iConnection = aConnection;
    iMessage.Clear();
    iOwnEnvelope.Clear();
    Tbuf<CServiceDiscovery::KResultSize> address(
        aIdentity.Directory().DirectoryUrl(CServiceDiscovery::KBackEndDirectoryFile));
    Tbuf<4096> path;
    int32_t port = 0;
    if (!SplitUrl(address, iDirectoryHost, port, path) || port > 65535 || path.ByteLength() > 255) return false;
    iDirectoryPort = uint16_t(port);
    iDirectoryPath.Copy(path);
    iSecure = IsSecureAddress(address) ? 1 : 0;
    char text[260];
    iDirectoryPath.CopyToBuffer(text, sizeof text);
    SetQuery(text);
    return true;
}

bool CAmbroskRequest::AddToBundle(const CAmbroskRequest& aOther) {
    if (iBundleCount >= KMaxBundle) return false;
    if (iMessage.Type() != COstragArg::ETable && iMessage.Type() != COstragArg::EList) return false;
    if (aOther.iOwnEnvelope.Type() != COstragArg::ETable) return false;
    if (iMessage.Type() == COstragArg::ETable) {
        COstragMsg single;
        if (!single.CopyFrom(&iMessage)) return false;
        if (!iMessage.CreateList(KMaxBundle)) return false;
        iMessage.SetItem(0, single);
    }
    iMessage.SetItem(0, aOther.iOwnEnvelope);
    ++iBundleCount;
    return true;
}

void CAmbroskRequest::Unbundle() {
    if (iOwnEnvelope.Type() == COstragArg::ETable) iMessage.CopyFrom(&iOwnEnvelope);
    iBundleCount = 1;
}

int32_t CAmbroskRequest::EncipherArguments(COstragArg& aEnvelope, const uint8_t* aKey, int32_t aKeyLength) {
    COstragArg* arguments = aEnvelope.FindByKey(3);
    if (!arguments || arguments->Type() != COstragArg::ETable) return 1;
    if (!aKey || aKeyLength <= 0) return 0;
    TByteBuffer plain;
    // An argument table whose encoding does not fit is enciphered as empty.
    if (!arguments->Encode(plain, false) || plain.Length() > KArgumentSize) plain.Clear();
    TByteBuffer cipher;
    if (plain.Length() && !EncipherWithKey(cipher, plain.Data(), plain.Length(), aKey, aKeyLength, false)) return 0;
    if (cipher.Length() > KCipherSize) cipher.Clear();
    aEnvelope.SetBufferItem(3, cipher.Data(), cipher.Length());
    std::memset(plain.Data(), 0, size_t(plain.Length()));
    return 1;
}

int32_t CAmbroskRequest::ComposeBody(const COstragArg& aMessage, TByteBuffer& aOut) {
    aOut.Clear();
    TByteBuffer encoded;
    if (!aMessage.Encode(encoded, false)) return 0;
    uint8_t* packed = new (std::nothrow) uint8_t[KCompressedRoom];
    if (!packed) return 0;
    uLongf packedLength = KCompressedRoom;
    const int result = compress(packed, &packedLength, encoded.Data(), uLong(encoded.Length()));
    if (result != Z_OK) {
        delete[] packed;
        return 0;
    }
    const bool shorter = int32_t(packedLength) < encoded.Length();
    aOut.AppendByte(shorter ? KFlagZlib : KFlagPlain);
    if (shorter)
        aOut.Append(packed, int32_t(packedLength));
    else
        aOut.Append(encoded.Data(), encoded.Length());
    delete[] packed;
    return 1;
}

int32_t CAmbroskRequest::DecodeBody(const uint8_t* aBody, int32_t aLength, TByteBuffer& aOut, TRequestError& aError) {
    aOut.Clear();
    if (aLength < 1) return ERequestServerError;
    const int32_t coding = aBody[0] >> 4;
    if (coding == 0) {
        aOut.Append(aBody + 1, aLength - 1);
        return ERequestRunning;
    }
    if (coding != 1) {
        aError.iPrimary.CopyZ("Unknown compression algorithm.");
        return ERequestClientError;
    }
    if (!aOut.Reserve(KWorkSize)) return ERequestClientError;
    uLongf length = KWorkSize;
    const int result = uncompress(aOut.Data(), &length, aBody + 1, uLong(aLength - 1));
    if (result != Z_OK) {
        if (result == Z_BUF_ERROR) aError.iPrimary.CopyZ("Decompression buffer too small.");
        return ERequestClientError;
    }
    // The expanded bytes were written into the reserved room.
    TByteBuffer expanded;
    expanded.Append(aOut.Data(), int32_t(length));
    aOut = static_cast<TByteBuffer&&>(expanded);
    return ERequestRunning;
}

bool CAmbroskRequest::ComposeQuery(CPXRuzevuManager& /*aIdentity*/) {
    if (iRole == EDirectory) return true;
    TByteBuffer body;
    if (!ComposeBody(iOutgoing, body)) return false;
    if (!SetBody(body.Data(), body.Length())) return false;
    TByteBuffer path;
    path.Append(iPath.Data(), iPath.Length());
    iQuery = static_cast<TByteBuffer&&>(path);
    return true;
}

bool CAmbroskRequest::Resolve(MAsyncRequest& aTransfer, MRequestStream* /*aStreamInterface*/,
                              CPXRuzevuManager& aIdentity) {
    iUserAgent.Copy(aIdentity.UserAgent());
    if (iRole == EDirectory) {
        iHost.Copy(iDirectoryHost);
        iPort = iDirectoryPort;
        char text[260];
        iDirectoryPath.CopyToBuffer(text, sizeof text);
        SetQuery(text);
        ClearBody();
        return aTransfer.SetUp(*this, nullptr) == 1;
    }
    Tbuf<CServiceDiscovery::KResultSize> address(aIdentity.Directory().ServiceUrl(iServiceNumber));
    Tbuf<66> host;
    Tbuf<4096> path;
    int32_t port = 0;
    if (!SplitUrl(address, host, port, path) || host.ByteLength() > 64 || port > 65535) return false;
    iHost.Copy(host);
    iPort = uint16_t(port);
    iSecure = IsSecureAddress(address) ? 1 : 0;
    iPath.Clear();
    iPath.Append(path.Ptr(), path.ByteLength());
    return ComposeQuery(aIdentity) && aTransfer.SetUp(*this, nullptr) == 1;
}

// ---- reply helpers ---------------------------------------------------------------------------

int32_t CheckAmbroskReply(const COstragArg* aReply, TRequestError& aError, int32_t& aDetail) {
    aDetail = 0;
    if (!aReply) {
        aDetail = KDetailNoReply;
        return ERequestServerFailure;
    }
    const COstragArg* code = aReply->FindByKey(4);
    const COstragArg* text = aReply->FindByKey(5);
    if (aReply->Type() != COstragArg::ETable || code || text) {
        if (code) aDetail = int32_t((code->Int64Value() + 100) % 256);
        if (text && text->Type() == COstragArg::EText) text->GetText(aError.iPrimary);
        return ERequestServerFailure;
    }
    if (aReply->FindByKey(1)) return ERequestRunning;
    aDetail = KDetailNoReplyType;
    return ERequestServerFailure;
}

const COstragArg* FindResultPayload(const COstragArg* aReplyOrResult) {
    if (!aReplyOrResult) return nullptr;
    const COstragArg* result = aReplyOrResult->Key() == 6 ? aReplyOrResult : aReplyOrResult->FindByKey(6);
    return result ? result->FindByKey(16) : nullptr;
}

void MakePointTable(COstragArg& aTable, const TPoint& aPoint) {
    aTable.CreateTable(2);
    aTable.SetIntegerItem(1, aPoint.x);
    aTable.SetIntegerItem(2, aPoint.y);
}
