// The one holder of what identifies the device to the online services: the
// service directory, the session key and the small service records, the
// device's identity values (IMEI, ICCID, IMSI, operator code, MUID), the
// account a user entered, the user agent, and the service key. It composes
// the final query of every request: a signed query for request types 3 and
// 4, the named arguments filled into the address for types 1 and 2.
//
// Identity values come from the override file "SIMCARD\Mobility.sim"
// (section "GPRS"; its IMEI, ICCID, IMSI and OPERATOR only with the GPRS
// engine feature, its MUID on every device), else from built-in test values
// by feature, else from the data modem when online services can be used.
//
// The service key is never part of the program: the deployment provisions
// it (MServicesHost::ProvisionedServiceKey); it is handed out only
// scrambled, under a table made afresh in every run.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"
#include "services/directory/ServiceDiscovery.h"
#include "services/identity/ServiceRecords.h"

class CAmbroskServicesManager;
class CDataConnection;
class CRequest;
class MServicesHost;

// Splits a dynamic download's item text and fills its request: the first
// "&"-separated token is the command; the standard arguments are the
// language and the device id; every further token is a text argument.
class CDynamicDownloadManager : public CBase {
public:
    explicit CDynamicDownloadManager(MServicesHost& aHost) : iHost(aHost) {}
    // The first token into aCommand and the rest behind it into aRest.
    static void SplitFirstToken(const Tdes& aItem, Tdes& aCommand, Tdes& aRest);
    void FillRequest(CRequest& aRequest, CDataConnection* aConnection, int32_t aService, const char* aServiceCode,
                     const Tdes& aCommandCode);
    void AddRemainingTokens(CRequest& aRequest, const Tdes& aRest);

private:
    MServicesHost& iHost;
};

class CPXRuzevuManager : public CBase {
public:
    // Reset flags.
    static constexpr int32_t KResetDirectory = 0x01;
    static constexpr int32_t KResetSessionKey = 0x04;
    static constexpr int32_t KResetPushData = 0x08;
    static constexpr int32_t KResetClientRecord = 0x20;
    static constexpr int32_t KResetBackEndToken = 0x40;
    static constexpr int32_t KResetAll = 0x7F;
    // Features read here.
    static constexpr int32_t KFeatureBackEnd = 22;
    static constexpr int32_t KFeatureGprsEngine = 33;
    static constexpr int32_t KFeatureTestIdentity = 183;

    CPXRuzevuManager();
    ~CPXRuzevuManager() override;

    // Hands the environment to every record, makes the dynamic download
    // manager, reads the traffic names and the provisioned key, then FullReset.
    void Init(MServicesHost& aHost);
    void Reset(int32_t aFlags);
    void FullReset();
    void Stop() {}

    void ClearAccount();
    void SetAccountName(const Tdes& aName);  // kept in capitals, unless it begins with "IMEI_"
    void SetAccountPassword(const Tdes& aPassword);
    const Tdes& AccountName() const { return iAccountName; }
    void SetUserAgent(const Tdes& aAgent);
    const Tdes& UserAgent() const { return iUserAgent; }

    void GetImei(Tdes& aOut);
    void GetIccid(Tdes& aOut);
    void GetImsi(Tdes& aOut);
    void GetOperator(Tdes& aOut);
    // 1 when the MUID came from the override file.
    int32_t GetMuid(Tdes& aOut);
    // 1 when the override file has the key in section "GPRS".
    int32_t ReadSimValue(const char* aKey, Tdes& aOut);

    // The client identity text (the MUID), in the scratch text.
    const Tdes& UserId(int32_t aService);
    // The scrambled service key, in the scratch text; empty when none is
    // provisioned. DecodeStoredText gives the 8 characters back.
    const Tdes& ServiceKey(int32_t aService);
    void EncodeStoredText(Tdes& aText);
    void DecodeStoredText(Tdes& aText);

    // The signed query of a request of type 3 or 4: 1, or 0 without a
    // session key (or when it does not fit 4,096 bytes).
    int32_t ComposeQuery(CRequest& aRequest);
    // The path, "?" and the query of a request of type 1 or 2, with each
    // named argument's value filled in behind its "name=": 1.
    int32_t FillUrlTemplate(CRequest& aRequest);
    // MD5 of "key\tclient identity\tIMEI\tICCID\toperator": 16 bytes.
    int32_t SignKey(int32_t aService, const Tdes& aSessionKey, uint8_t aOut[16]);

    int32_t CheckAvailability(int32_t aService, CDataConnection* aConnection);  // 1 none usable, 4 available
    int32_t IsAvailableInCountry(int32_t /*aService*/) { return 1; }
    // Without a service registry no observer holds a connection: 1.
    int32_t CheckRegisteredService(int32_t aService) { return CheckAvailability(aService, nullptr); }
    // 1 allowed, 0 not (aMessage the reason's text when there is one).
    int32_t IsServiceAllowedHere(int32_t aService, Tdes* aMessage);
    int32_t NeedsInternationalNumber(const TPoint& aLocation);
    void LoadTrafficData();

    CServiceDiscovery& Directory() { return iDirectory; }
    CSessionKey& SessionKey() { return iSessionKey; }
    CPushChannelData& PushData() { return iPushData; }
    CClientIDData& ClientRecord() { return iClientRecord; }
    CTrafficData& TrafficData() { return iTrafficData; }
    CCountryData& CountryData() { return iCountryData; }
    CConnectionData& ConnectionData() { return iConnectionData; }
    CDynamicDownloadManager* DynamicDownloads() { return iDynamicDownloads; }
    MServicesHost* Host() const { return iHost; }
    // The back-end services manager whose session the reset flag 0x40 resets.
    void SetBackEnd(CAmbroskServicesManager* aBackEnd) { iBackEnd = aBackEnd; }
    // The per-service table's push-subscribed flag.
    bool IsSubscribed(int32_t aService) const;
    void SetSubscribed(int32_t aService, bool aFlag);

private:
    void IdentityValue(const char* aFileKey, const char* aTest183, const char* aTest33, int32_t aModemValue, Tdes& aOut);

    MServicesHost* iHost = nullptr;
    CAmbroskServicesManager* iBackEnd = nullptr;
    CServiceDiscovery iDirectory;
    CSessionKey iSessionKey;
    uint8_t iServiceTable[17] = {};
    CPushChannelData iPushData;
    CClientIDData iClientRecord;
    CTrafficData iTrafficData;
    CCountryData iCountryData;
    CConnectionData iConnectionData;
    CDynamicDownloadManager* iDynamicDownloads = nullptr;
    Tbuf<81> iAccountName;
    Tbuf<66> iAccountPassword;
    Tbuf<65> iUserAgent;
    Tbuf<81> iScratch;
    Tbuf<16> iServiceKey;             // the provisioned key, scrambled
    uint8_t iScramblerTable[48] = {};  // made afresh in every run
};
