#include "services/identity/RuzevuManager.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <random>

#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "foundation/active/DeviceIdentity.h"
#include "foundation/files/IniFileReader.h"
#include "foundation/stream/Checksums.h"
#include "foundation/stream/Cipher.h"
#include "foundation/time/Random.h"
#include "services/common/ServicesHost.h"
#include "services/backend/AmbroskServicesManager.h"
#include "services/connection/DataConnection.h"
#include "services/request/Request.h"
#include "services/request/RequestEncoding.h"

namespace {

constexpr int32_t KScramblerMethod = 6;
constexpr int32_t KTrafficService = 17;

// Built-in test identities of the desktop build (not secrets: they name no
// real modem).
constexpr const char* KTestImei = "357000000000017";
constexpr const char* KSecondTestImei = "357000000000025";
constexpr const char* KTestIccid = "8949000000000000017";
constexpr const char* KSecondTestIccid = "8949000000000000000";

void AppendText(TByteBuffer& aOut, const char* aText) { aOut.Append(aText, int32_t(std::strlen(aText))); }

void AppendDes(TByteBuffer& aOut, const Tdes& aText) { aOut.Append(aText.Ptr(), aText.ByteLength()); }

// Puts aPrefix (and "?" when the query is not empty) in front of aQuery.
void PrefixPath(TByteBuffer& aQuery, const TByteBuffer& aPath) {
    TByteBuffer whole;
    whole.Append(aPath.Data(), aPath.Length());
    if (aQuery.Length()) {
        whole.AppendByte('?');
        whole.Append(aQuery.Data(), aQuery.Length());
    }
    aQuery = static_cast<TByteBuffer&&>(whole);
}

} // namespace

// ---- dynamic downloads -----------------------------------------------------------

void CDynamicDownloadManager::SplitFirstToken(const Tdes& aItem, Tdes& aCommand, Tdes& aRest) {
    const int32_t amp = aItem.Locate('&');
    if (amp < 0) {
        aCommand.Copy(aItem);
        aRest.SetLength(0);
        return;
    }
    aCommand.CopyBytes(aItem.Ptr(), amp);
    aRest.CopyBytes(aItem.Ptr() + amp + 1, aItem.ByteLength() - amp - 1);
}

void CDynamicDownloadManager::FillRequest(CRequest& aRequest, CDataConnection* aConnection, int32_t aService,
                                          const char* aServiceCode, const Tdes& aCommandCode) {
    char command[33];
    aCommandCode.CopyToBuffer(command, sizeof command);
    aRequest.Setup(aConnection, aService, CRequest::ETypeServiceQuery, aServiceCode, command);
    Tbuf<16> language;
    iHost.LanguageCode(language);
    aRequest.AddTextArgument(language);
    TDeviceIdHolder id;
    Tptr idText;
    GetDeviceIdTptr(id, idText, EDeviceIdSent);
    aRequest.AddTextArgument(idText);
}

void CDynamicDownloadManager::AddRemainingTokens(CRequest& aRequest, const Tdes& aRest) {
    int32_t start = 0;
    const int32_t length = aRest.ByteLength();
    while (start < length) {
        const void* amp = std::memchr(aRest.Ptr() + start, '&', size_t(length - start));
        const int32_t stop = amp ? int32_t(static_cast<const uint8_t*>(amp) - aRest.Ptr()) : length;
        aRequest.AddTextArgument(Tptr(aRest.Ptr() + start, stop - start));
        start = stop + 1;
    }
}

// ---- the identity manager -----------------------------------------------------------

CPXRuzevuManager::CPXRuzevuManager() {
    std::random_device source;
    for (uint8_t& b : iScramblerTable) b = uint8_t(source());
}

CPXRuzevuManager::~CPXRuzevuManager() { delete iDynamicDownloads; }

void CPXRuzevuManager::Init(MServicesHost& aHost) {
    iHost = &aHost;
    iDirectory.SetHost(&aHost);
    iSessionKey.SetIdentity(this);
    iPushData.SetIdentity(this);
    iCountryData.SetHost(&aHost);
    iConnectionData.SetHost(&aHost);
    delete iDynamicDownloads;
    iDynamicDownloads = new CDynamicDownloadManager(aHost);
    LoadTrafficData();
    Tbuf<16> key;
    aHost.ProvisionedServiceKey(key);
    iServiceKey.SetLength(0);
    // Eight printable characters: what the scrambler can carry.
    bool printable = key.ByteLength() == 8;
    for (int32_t i = 0; printable && i < 8; ++i) printable = key.Ptr()[i] >= 0x20 && key.Ptr()[i] < 0x7F;
    if (printable) {
        iServiceKey.Copy(key);
        iServiceKey.AppendChar('*');
        EncodeStoredText(iServiceKey);
    }
    FullReset();
}

void CPXRuzevuManager::LoadTrafficData() {
    iTrafficData.Load();
    iDirectory.SetTrafficNames(iTrafficData.Name(), iTrafficData.Key());
}

void CPXRuzevuManager::Reset(int32_t aFlags) {
    if (aFlags & KResetDirectory) iDirectory.Clear();
    if (aFlags & (KResetDirectory | KResetSessionKey)) iSessionKey.Clear();
    if (aFlags & (KResetDirectory | KResetSessionKey | KResetPushData)) iPushData.Clear();
    if (aFlags & KResetClientRecord) {
        Tbuf<64> muid;
        GetMuid(muid);
        iClientRecord.Build(muid);
    }
    if ((aFlags & KResetBackEndToken) && iBackEnd && iHost && iHost->FeatureValue(KFeatureBackEnd))
        iBackEnd->ResetAll();
    if (iHost && iHost->Prerequisites()) iHost->Prerequisites()->Reset(aFlags);
}

void CPXRuzevuManager::FullReset() { Reset(KResetAll); }

void CPXRuzevuManager::ClearAccount() {
    iAccountName.SetLength(0);
    iAccountPassword.SetLength(0);
}

void CPXRuzevuManager::SetAccountName(const Tdes& aName) {
    if (aName.ByteLength() >= 5 && std::memcmp(aName.Ptr(), "IMEI_", 5) == 0) return;
    iAccountName.Copy(aName);
    for (int32_t i = 0; i < iAccountName.ByteLength(); ++i) {
        uint8_t& c = iAccountName.Ptr()[i];
        if (c >= 'a' && c <= 'z') c = uint8_t(c - 32);
    }
}

void CPXRuzevuManager::SetAccountPassword(const Tdes& aPassword) { iAccountPassword.Copy(aPassword); }

void CPXRuzevuManager::SetUserAgent(const Tdes& aAgent) {
    iUserAgent.Copy(aAgent);
    Reset(KResetClientRecord);
}

int32_t CPXRuzevuManager::ReadSimValue(const char* aKey, Tdes& aOut) {
    aOut.SetLength(0);
    Tbuf<520> path;
    CFileManager::ResolveFile(36, Tptr("SIMCARD\\Mobility.sim"), &path);
    CIniFileReader reader;
    if (reader.Open(path.PtrZ()) != CIniFileReader::KOk) return 0;
    char value[64];
    int32_t found = 0;
    if (reader.FindSection("GPRS") == CIniFileReader::KOk &&
        reader.FindKey(aKey, value, int32_t(sizeof value)) == CIniFileReader::KOk) {
        aOut.CopyZ(value);
        found = 1;
    }
    reader.Close();
    return found;
}

void CPXRuzevuManager::IdentityValue(const char* aFileKey, const char* aTest183, const char* aTest33,
                                     int32_t aModemValue, Tdes& aOut) {
    aOut.SetLength(0);
    const bool gprsEngine = iHost && iHost->IsFeatureEnabled(KFeatureGprsEngine);
    if (gprsEngine && ReadSimValue(aFileKey, aOut)) return;
    if (aTest183 && iHost && iHost->IsFeatureEnabled(KFeatureTestIdentity)) {
        aOut.CopyZ(aTest183);
        return;
    }
    if (aTest33 && gprsEngine) {
        aOut.CopyZ(aTest33);
        return;
    }
    if (iHost && iHost->OnlineServicesUsable()) iHost->ModemValue(aModemValue, aOut);
}

void CPXRuzevuManager::GetImei(Tdes& aOut) {
    IdentityValue("IMEI", KTestImei, KSecondTestImei, MServicesHost::EModemImei, aOut);
}

void CPXRuzevuManager::GetIccid(Tdes& aOut) {
    IdentityValue("ICCID", KTestIccid, KSecondTestIccid, MServicesHost::EModemIccid, aOut);
}

void CPXRuzevuManager::GetImsi(Tdes& aOut) {
    IdentityValue("IMSI", KTestIccid, KSecondTestIccid, MServicesHost::EModemImsi, aOut);
}

void CPXRuzevuManager::GetOperator(Tdes& aOut) {
    IdentityValue("OPERATOR", nullptr, nullptr, MServicesHost::EModemOperator, aOut);
}

int32_t CPXRuzevuManager::GetMuid(Tdes& aOut) {
    if (ReadSimValue("MUID", aOut)) return 1;
    uint8_t id[64];
    int32_t length = int32_t(sizeof id);
    aOut.SetLength(0);
    if (CPDDevice::Instance().GetSerialNumber(id, &length) && length > 0) aOut.CopyBytes(id, length);
    return 0;
}

const Tdes& CPXRuzevuManager::UserId(int32_t /*aService*/) {
    Tbuf<64> muid;
    GetMuid(muid);
    iScratch.Copy(muid);
    return iScratch;
}

const Tdes& CPXRuzevuManager::ServiceKey(int32_t /*aService*/) {
    iScratch.Copy(iServiceKey);
    return iScratch;
}

void CPXRuzevuManager::EncodeStoredText(Tdes& aText) {
    if (!aText.ByteLength()) return;
    CipherEncode(KScramblerMethod, iScramblerTable, int32_t(sizeof iScramblerTable), aText.Ptr(), aText.ByteLength());
}

void CPXRuzevuManager::DecodeStoredText(Tdes& aText) {
    if (!aText.ByteLength()) return;
    if (!CipherDecode(KScramblerMethod, iScramblerTable, int32_t(sizeof iScramblerTable), aText.Ptr(),
                      aText.ByteLength())) {
        aText.SetLength(0);
        return;
    }
    const void* nul = std::memchr(aText.Ptr(), 0, size_t(aText.ByteLength()));
    if (nul) aText.SetLength(int32_t(static_cast<const uint8_t*>(nul) - aText.Ptr()));
}

int32_t CPXRuzevuManager::SignKey(int32_t /*aService*/, const Tdes& aSessionKey, uint8_t aOut[16]) {
    Tbuf<64> imei, iccid, operatorCode;
    GetImei(imei);
    GetIccid(iccid);
    GetOperator(operatorCode);
    const Tdes& identity = UserId(0);
    TByteBuffer text;
    const void* nul = std::memchr(aSessionKey.Ptr(), 0, size_t(aSessionKey.ByteLength()));
    const int32_t keyLength = nul ? int32_t(static_cast<const uint8_t*>(nul) - aSessionKey.Ptr()) : aSessionKey.ByteLength();
    text.Append(aSessionKey.Ptr(), keyLength);
    for (const Tdes* part : {&identity, static_cast<const Tdes*>(&imei), static_cast<const Tdes*>(&iccid),
                             static_cast<const Tdes*>(&operatorCode)}) {
        text.AppendByte('\t');
        AppendDes(text, *part);
    }
    TMd5Context context;
    MD5Init(context);
    MD5Update(context, text.Data(), uint32_t(text.Length()));
    MD5Final(context, aOut);
    return 1;
}

int32_t CPXRuzevuManager::ComposeQuery(CRequest& aRequest) {
    const int32_t service = aRequest.GetServiceId();
    TByteBuffer query;
    AppendText(query, "u=");
    if (!UrlEncodeText(UserId(service), query)) return 0;
    AppendText(query, "&a=");
    AppendDes(query, aRequest.iServiceCode);
    AppendText(query, "&m=");
    AppendDes(query, aRequest.iCommandCode);
    AppendText(query, "&r=2");
    if (aRequest.ArgumentCount() > 0) {
        AppendText(query, "&t=");
        AppendText(query, aRequest.TypeLetters());
        for (int32_t i = 0; i < aRequest.ArgumentCount(); ++i) {
            char name[16];
            AppendText(query, (std::snprintf(name, sizeof name, "&p%d=", int(i + 1)), name));
            const Tptr value = aRequest.ArgumentValue(i);
            query.Append(value.Ptr(), value.ByteLength());
        }
    }
    char random[24];
    std::snprintf(random, sizeof random, "&z=%d", int(RandomNumber()));
    AppendText(query, random);
    // The first 17 bytes of the session key sign the query.
    const Tdes& session = iSessionKey.Get(service);
    Tbuf<18> key;
    key.CopyBytes(session.Ptr(), session.ByteLength() < 17 ? session.ByteLength() : 17);
    if (!key.ByteLength()) {
        aRequest.iQuery.Clear();
        return 0;
    }
    const bool traffic = service == KTrafficService;
    if (traffic) AppendText(query, "&pc=1");
    uint8_t signingKey[16];
    const uint8_t* signWith = key.Ptr();
    int32_t signLength = key.ByteLength();
    if (aRequest.iConnection && aRequest.iConnection->Link()) {
        SignKey(service, key, signingKey);
        signWith = signingKey;
        signLength = 16;
    }
    TByteBuffer signature;
    if (!SignQuery(query.Data(), query.Length(), signWith, signLength, traffic, signature)) return 0;
    AppendText(query, "&x=");
    if (!UrlEncodeBytes(signature.Data(), signature.Length(), query)) return 0;
    PrefixPath(query, aRequest.iPath);
    if (query.Length() > CRequest::KQuerySize) {
        aRequest.iQuery.Clear();
        return 0;
    }
    aRequest.iQuery = static_cast<TByteBuffer&&>(query);
    return 1;
}

int32_t CPXRuzevuManager::FillUrlTemplate(CRequest& aRequest) {
    PrefixPath(aRequest.iQuery, aRequest.iPath);
    TByteBuffer& url = aRequest.iQuery;
    for (int32_t i = 0; i < aRequest.ArgumentCount(); ++i) {
        const Tptr name = aRequest.ArgumentName(i);
        if (!name.ByteLength()) continue;
        const Tptr value = aRequest.ArgumentValue(i);
        // The first place where the name stands right behind "&" or "?" and
        // right before "=".
        for (int32_t at = 1; at + name.ByteLength() < url.Length(); ++at) {
            const uint8_t before = url[at - 1];
            if ((before != '&' && before != '?') || url[at + name.ByteLength()] != '=' ||
                std::memcmp(url.Data() + at, name.Ptr(), size_t(name.ByteLength())) != 0)
                continue;
            const int32_t insert = at + name.ByteLength() + 1;
            TByteBuffer filled;
            filled.Append(url.Data(), insert);
            filled.Append(value.Ptr(), value.ByteLength());
            filled.Append(url.Data() + insert, url.Length() - insert);
            url = static_cast<TByteBuffer&&>(filled);
            break;
        }
    }
    return 1;
}

int32_t CPXRuzevuManager::CheckAvailability(int32_t /*aService*/, CDataConnection* aConnection) {
    if (!aConnection) return 1;
    const int32_t state = aConnection->LinkState();
    return state == ELinkOpened || state == ELinkInactive ? 4 : 1;
}

int32_t CPXRuzevuManager::IsServiceAllowedHere(int32_t aService, Tdes* aMessage) {
    if (aMessage) aMessage->SetLength(0);
    Tbuf<64> operatorCode;
    GetOperator(operatorCode);
    const int32_t mcc = operatorCode.ByteLength() >= 3 ? Tbuf<4>(Tptr(operatorCode.Ptr(), 3)).ToInt() : -1;
    bool refused = false;
    bool message = false;
    if (aService == 21) {
        refused = operatorCode.ByteLength() == 0 || mcc == 228;
        message = mcc == 228;
    } else if (aService == 24) {
        refused = message = mcc == 228 || mcc == 262;
    }
    if (refused && message && aMessage && iHost) {
        const int32_t number = StringNumberOfName("StrCommErrorNotAvailableInRegion");
        aMessage->CopyZ(iHost->LanguageText(number));
    }
    return refused ? 0 : 1;
}

int32_t CPXRuzevuManager::NeedsInternationalNumber(const TPoint& aLocation) {
    if (!iHost) return 0;
    TPoint position;
    if (!iHost->CurrentPosition(position)) return 0;
    const int32_t country = iHost->NorthAmericanCountryOf(aLocation);
    if (country == MServicesHost::ENotNorthAmerica) return 1;
    return iHost->NorthAmericanCountryOf(position) == country ? 0 : 1;
}

bool CPXRuzevuManager::IsSubscribed(int32_t aService) const {
    if (aService < 0 || aService > 33) return false;
    const uint8_t nibble = uint8_t(iServiceTable[aService / 2] >> (aService % 2 ? 4 : 0)) & 0x0F;
    return nibble & 4;
}

void CPXRuzevuManager::SetSubscribed(int32_t aService, bool aFlag) {
    if (aService < 0 || aService > 33) return;
    const uint8_t bit = uint8_t(4 << (aService % 2 ? 4 : 0));
    if (aFlag) iServiceTable[aService / 2] |= bit;
    else iServiceTable[aService / 2] &= uint8_t(~bit);
}
