#include "services/request/Request.h"

#include <cstdio>
#include <cstring>

#include "foundation/active/DeviceIdentity.h"
#include "services/common/ServicesHost.h"
#include "services/identity/RuzevuManager.h"
#include "services/request/RequestEncoding.h"
#include "services/transfer/AsyncHttpRequest.h"

namespace {

struct TDownloadRow {
    int32_t iService;
    const char* iCommand;
    int32_t iType;
    // One letter per argument: l language, t text 1, u text 2, s "2" when
    // text 2 is not empty else "1", o "1", a the map area, d the device id,
    // f the flag text, k the traffic service's key name, p the product text,
    // v the application version, b the build number, e an empty text.
    const char* iArguments;
};

constexpr TDownloadRow KDownloads[] = {
    {7, "glr", 3, "l"},     {7, "glc", 3, "tl"},    {7, "glm", 3, "tsul"},  {7, "crq", 3, "tul"},
    {7, "gmc", 3, "tad"},   {7, "gmd", 4, "tad"},   {7, "mda", 3, "tf"},    {8, "glc", 3, "akl"},
    {8, "glp", 3, "tl"},    {8, "crq", 3, "tul"},   {8, "gp", 4, "tad"},    {8, "pda", 3, "tf"},
    {9, "glo", 3, "l"},     {9, "crq", 3, "tul"},   {9, "gc", 4, "tad"},    {9, "cda", 3, "tf"},
    {10, "gum", 3, "pvbdeal"}, {10, "gud", 4, "tad"}, {10, "uda", 3, "tf"}, {11, "gll", 3, "lo"},
    {11, "glv", 3, "tol"},  {11, "crq", 3, "tul"},  {11, "gv", 4, "tad"},   {11, "vda", 3, "tf"},
};

const char* ServiceCodeOf(int32_t aService) {
    switch (aService) {
    case 7: return "md";
    case 8: return "pd";
    case 9: return "cd";
    case 10: return "nv";
    case 11: return "vd";
    default: return "";
    }
}

bool EqualsZ(const Tdes& aText, const char* aZ) {
    const int32_t n = int32_t(std::strlen(aZ));
    return aText.ByteLength() == n && std::memcmp(aText.Ptr(), aZ, size_t(n)) == 0;
}

} // namespace

// ---- download targets -----------------------------------------------------------------

void CDownloadTarget::ClassifyContent(int32_t aService, const Tdes& aServiceCode, const Tdes& aCommandCode) {
    (void)aServiceCode;
    iContentKind = 0;
    if (aService == 5) {
        static constexpr struct { const char* iCommand; int32_t iKind; } KCommands[] = {
            {"SCMDownlD", 1}, {"SPOIData", 2}, {"SVDData", 3}, {"SCSData", 4}, {"SCommonRes", 6},
            {"gcd", 7}, {"SEEGetPackage", 8}, {"SRTData", 9},
        };
        for (const auto& row : KCommands)
            if (EqualsZ(aCommandCode, row.iCommand)) iContentKind = row.iKind;
        return;
    }
    switch (aService) {
    case 7: iContentKind = 1; break;
    case 8: case 23: iContentKind = 2; break;
    case 11: iContentKind = 3; break;
    case 9: iContentKind = 4; break;
    case 10: iContentKind = 5; break;
    case 6: iContentKind = 12; break;
    case 12: iContentKind = 9; break;
    case 19: iContentKind = 8; break;
    default: break;
    }
}

// ---- the string list ------------------------------------------------------------------

int32_t CRequest::CStringList::Append(const char* aText) {
    const int32_t length = aText ? int32_t(std::strlen(aText)) : 0;
    const int32_t comma = iLength ? 1 : 0;
    if (iLength + length + comma > KMaxLength) return KErrNoMemory;
    if (comma) iText[iLength++] = ',';
    std::memcpy(iText + iLength, aText, size_t(length));
    iLength += length;
    iText[iLength] = 0;
    return KErrNone;
}

int32_t CRequest::CStringList::AppendArea(const TRect& aArea) {
    char text[64];
    std::snprintf(text, sizeof text, "%dx%dx%dx%d", int(aArea.left), int(aArea.top), int(aArea.right),
                  int(aArea.bottom));
    return Append(text);
}

// ---- the request ----------------------------------------------------------------------

CRequest::~CRequest() = default;

void CRequest::ClearArguments() {
    iLetterCount = 0;
    iLetters[0] = 0;
}

int32_t CRequest::NextSlot(char aLetter) {
    if (iLetterCount >= KMaxArguments) return -1;
    const int32_t slot = iLetterCount++;
    iLetters[slot] = aLetter;
    iLetters[iLetterCount] = 0;
    iValues[slot].Truncate(0);
    iNames[slot].Truncate(0);
    return slot;
}

void CRequest::SetValue(int32_t aSlot, const void* aBytes, int32_t aLength) {
    iValues[aSlot].Truncate(0);
    iValues[aSlot].Append(aBytes, aLength);
}

void CRequest::AddBooleanArgument(bool aFlag) {
    const int32_t slot = NextSlot('B');
    if (slot >= 0) SetValue(slot, aFlag ? "1" : "0", 1);
}

void CRequest::AddIntegerArgument(int32_t aValue) {
    const int32_t slot = NextSlot('I');
    if (slot < 0) return;
    char text[16];
    SetValue(slot, text, std::snprintf(text, sizeof text, "%d", int(aValue)));
}

int32_t CRequest::AddStringArgument(const char* aName, const Tdes& aText) {
    const int32_t slot = NextSlot('S');
    if (slot < 0) return 0;
    if (aName) iNames[slot].Append(aName, int32_t(std::strlen(aName)));
    TByteBuffer encoded;
    if (!UrlEncodeText(aText, encoded)) return 0;
    iValues[slot] = static_cast<TByteBuffer&&>(encoded);
    return 1;
}

void CRequest::AddTextListArgument(const CStringList& aList) {
    const int32_t slot = NextSlot('T');
    if (slot >= 0) SetValue(slot, aList.Text(), int32_t(std::strlen(aList.Text())));
}

void CRequest::AddAreaArgument(const TRect& aArea) {
    const int32_t slot = NextSlot('L');
    if (slot < 0) return;
    char text[64];
    SetValue(slot, text, std::snprintf(text, sizeof text, "%dx%dx%dx%d", int(aArea.left), int(aArea.top),
                                       int(aArea.right), int(aArea.bottom)));
}

void CRequest::AddPointArgument(int32_t aX, int32_t aY) {
    const int32_t slot = NextSlot('L');
    if (slot < 0) return;
    char text[32];
    SetValue(slot, text, std::snprintf(text, sizeof text, "%dx%d", int(aX), int(aY)));
}

Tptr CRequest::ArgumentValue(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= iLetterCount) return Tptr();
    return Tptr(iValues[aIndex].Data(), iValues[aIndex].Length());
}

Tptr CRequest::ArgumentName(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= iLetterCount) return Tptr();
    return Tptr(iNames[aIndex].Data(), iNames[aIndex].Length());
}

int32_t CRequest::SetBody(const void* aBytes, int32_t aLength) {
    iBody.Clear();
    iHasBody = 0;
    if (aLength < 0 || !iBody.Append(aBytes, aLength)) return 0;
    iHasBody = 1;
    return 1;
}

int32_t CRequest::SetBodyText(const char* aText) { return SetBody(aText, aText ? int32_t(std::strlen(aText)) : 0); }

void CRequest::SetQuery(const char* aText) {
    iQuery.Clear();
    iQuery.Append(aText, aText ? int32_t(std::strlen(aText)) : 0);
}

void CRequest::SetUrlKind(int32_t aKind) {
    iUrlKind = aKind;
    iSecure = aKind == EUrlSecureScript ? 1 : 0;
}

int32_t CRequest::ClassifyUrl(const Tdes& aAddress) {
    const uint8_t* p = aAddress.Ptr();
    const bool http = aAddress.ByteLength() >= 4 && (p[0] | 0x20) == 'h' && (p[1] | 0x20) == 't' &&
                      (p[2] | 0x20) == 't' && (p[3] | 0x20) == 'p';
    return http ? EUrlHttp : EUrlPlain;
}

int32_t CRequest::SplitUrl(const Tdes& aAddress, Tdes& aHost, int32_t& aPort, Tdes& aPath) {
    const uint8_t* p = aAddress.Ptr();
    const int32_t n = aAddress.ByteLength();
    int32_t scheme = -1;
    for (int32_t i = 0; i + 2 < n; ++i) {
        if (p[i] == ':' && p[i + 1] == '/' && p[i + 2] == '/') {
            scheme = i;
            break;
        }
    }
    if (scheme < 1) return 0;
    const int32_t hostStart = scheme + 3;
    const void* slash = std::memchr(p + hostStart, '/', size_t(n - hostStart));
    if (!slash) return 0;
    const int32_t hostEnd = int32_t(static_cast<const uint8_t*>(slash) - p);
    int32_t end = hostEnd;
    aPort = 0;
    const void* colon = std::memchr(p + hostStart, ':', size_t(hostEnd - hostStart));
    if (colon) {
        end = int32_t(static_cast<const uint8_t*>(colon) - p);
        for (int32_t i = end + 1; i < hostEnd && p[i] >= '0' && p[i] <= '9'; ++i) {
            aPort = aPort * 10 + (p[i] - '0');
            if (aPort > 65535) aPort = 65535 + 1;
        }
    }
    aHost.CopyBytes(p + hostStart, end - hostStart);
    aPath.CopyBytes(p + hostEnd, n - hostEnd);
    return 1;
}

void CRequest::SetHostFromUrl(const Tdes& aAddress) {
    if (!aAddress.ByteLength()) return;
    Tbuf<65> host;
    Tbuf<4096> path;
    int32_t port = 0;
    SplitUrl(aAddress, host, port, path);
    iUrlKind = ClassifyUrl(aAddress);
    iHost.Copy(host);
    iPort = uint16_t(port > 0 && port <= 65535 ? port : 0);
}

int32_t CRequest::GetUrlKind(CPXRuzevuManager& aIdentity) {
    if (iUrlKind == EUrlUnknown) {
        Tbuf<CServiceDiscovery::KResultSize> address(aIdentity.Directory().ServiceUrl(iServiceNumber));
        SetHostFromUrl(address);
    }
    return iUrlKind;
}

bool CRequest::ComposeQuery(CPXRuzevuManager& aIdentity) {
    switch (iRequestType) {
    case ETypeRawReply:
    case ETypeXMsgReply:
        return aIdentity.FillUrlTemplate(*this) == 1;
    case ETypeServiceQuery:
    case ETypeServiceDownload:
        return aIdentity.ComposeQuery(*this) == 1;
    default:
        return false;
    }
}

bool CRequest::Resolve(MAsyncRequest& aTransfer, MRequestStream* aStreamInterface,
                       CPXRuzevuManager& aIdentity) {
    // The directory's address of the service: the host, an optional port
    // after a ":", the path from the first "/" behind the host.
    CServiceDiscovery& directory = aIdentity.Directory();
    Tbuf<CServiceDiscovery::KResultSize> address(directory.ServiceUrl(iServiceNumber));
    Tbuf<66> host;
    Tbuf<4096> path;
    int32_t port = 0;
    if (!SplitUrl(address, host, port, path) || host.ByteLength() > 64 || port > 65535) {
        Tbuf<40> name, key;
        directory.ServiceName(iServiceNumber, name);
        directory.KeyName(iServiceNumber, key);
        Tbuf<128> diagnostic("Service discovery failed ");
        diagnostic.Append(name);
        diagnostic.AppendChar(' ');
        diagnostic.Append(key);
        iQuery.Clear();
        iQuery.Append(diagnostic.Ptr(), diagnostic.ByteLength());
        return false;
    }
    if (iUrlKind == EUrlUnknown) iUrlKind = ClassifyUrl(address);
    iHost.Copy(host);
    iPort = uint16_t(port);
    iPath.Clear();
    iPath.Append(path.Ptr(), path.ByteLength());
    iUserAgent.Copy(aIdentity.UserAgent());
    if (!ComposeQuery(aIdentity) || aTransfer.SetUp(*this, iStream ? aStreamInterface : nullptr) != 1) {
        aIdentity.Reset(CPXRuzevuManager::KResetSessionKey);
        return false;
    }
    return true;
}

// ---- the builders ---------------------------------------------------------------------

void CRequest::Setup(CDataConnection* aConnection, int32_t aService, int32_t aType, const char* aServiceCode,
                     const char* aCommandCode) {
    iConnection = aConnection;
    iServiceNumber = aService;
    iRequestType = aType;
    iServiceCode.CopyZ(aServiceCode ? aServiceCode : "");
    iCommandCode.CopyZ(aCommandCode ? aCommandCode : "");
    ClearArguments();
}

void CRequest::SetupWeather(CDataConnection* aConnection, const TPoint& aPosition) {
    Setup(aConnection, 18, ETypeServiceQuery, "w2", "gwl");
    AddPointArgument(aPosition.x, aPosition.y);
}

void CRequest::SetupFuelPrices(CDataConnection* aConnection, const TRect& aArea, int32_t aFirst, int32_t aSecond,
                               bool aDetailed, int32_t aErrorDisplayKind) {
    Setup(aConnection, 24, ETypeServiceQuery, "fp", aDetailed ? "gfld" : "gfl2");
    AddAreaArgument(aArea);
    AddIntegerArgument(aFirst);
    AddIntegerArgument(aSecond);
    iErrorDisplayKind = aErrorDisplayKind;
}

bool CRequest::SetupDownload(MServicesHost& aHost, CDataConnection* aConnection, int32_t aService,
                             const char* aCommandCode, const Tdes& aText1, const Tdes& aText2, bool aFlag,
                             CDownloadTarget* aTarget) {
    const TDownloadRow* row = nullptr;
    for (const TDownloadRow& candidate : KDownloads)
        if (candidate.iService == aService && std::strcmp(candidate.iCommand, aCommandCode) == 0) row = &candidate;
    if (!row) return false;
    Setup(aConnection, aService, row->iType, ServiceCodeOf(aService), row->iCommand);
    for (const char* letter = row->iArguments; *letter; ++letter) {
        switch (*letter) {
        case 'l': {
            Tbuf<16> language;
            aHost.LanguageCode(language);
            AddTextArgument(language);
            break;
        }
        case 't': AddTextArgument(aText1); break;
        case 'u': AddTextArgument(aText2); break;
        case 's': AddTextArgument(aText2.ByteLength() ? "2" : "1"); break;
        case 'o': AddTextArgument("1"); break;
        case 'e': AddTextArgument(""); break;
        case 'f': AddTextArgument(aFlag ? "0" : "1"); break;
        case 'a': {
            TRect area;
            if (!aHost.MapArea(area)) area = TRect();
            AddAreaArgument(area);
            break;
        }
        case 'd': {
            TDeviceIdHolder id;
            Tptr text;
            GetDeviceIdTptr(id, text, EDeviceIdSent);
            AddTextArgument(text);
            break;
        }
        case 'k': {
            Tbuf<40> key;
            if (aHost.Identity()) aHost.Identity()->Directory().KeyName(17, key);
            AddTextArgument(key);
            break;
        }
        case 'p': {
            Tbuf<64> product;
            aHost.ProductText(product);
            AddTextArgument(product);
            break;
        }
        case 'v': AddTextArgument("9.510"); break;
        case 'b': AddTextArgument("1234792"); break;
        }
    }
    if (row->iType == ETypeServiceDownload) {
        iStream = aTarget;
        if (aTarget) aTarget->ClassifyContent(iServiceNumber, iServiceCode, iCommandCode);
    }
    return true;
}

void CRequest::SetupDynamicDownload(MServicesHost& aHost, CDataConnection* aConnection, const Tdes& aItem) {
    CPXRuzevuManager* identity = aHost.Identity();
    if (!identity || !identity->DynamicDownloads()) return;
    Tbuf<33> command;
    Tbuf<1024> rest;
    CDynamicDownloadManager::SplitFirstToken(aItem, command, rest);
    const bool secure = iSecure != 0;
    identity->DynamicDownloads()->FillRequest(*this, aConnection, secure ? 29 : 5, secure ? "odp" : "dd", command);
    iRequestType = ETypeServiceQuery;
    identity->DynamicDownloads()->AddRemainingTokens(*this, rest);
}
