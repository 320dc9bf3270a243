// The small records the identity manager keeps for the online services:
// the session key that signs requests, the push-channel identity, the
// client record sent at logon, the traffic service's directory names, the
// country the device is in and facts about the last data connection.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"
#include "foundation/time/DateTime.h"
#include "services/common/ByteBuffer.h"

class CDataConnection;
class CPXRuzevuManager;
class CRequest;
class CSerialStream;
class MServicesHost;

// The session key the logon service handed out (at most 64 characters),
// and a second text saved and cleared with it. The logon request carries
// the device's identity enciphered under the service key; its reply the
// session key, enciphered the same way.
class CSessionKey {
public:
    static constexpr int32_t KMaxLength = 64;
    static constexpr int32_t KBodySize = 256;
    static constexpr int32_t KLogonService = 15;
    static constexpr int32_t KBuildNumber = 1234792;

    void SetIdentity(CPXRuzevuManager* aIdentity) { iIdentity = aIdentity; }
    // The logon request for identity service aService on aConnection.
    void BuildRequest(CRequest& aRequest, int32_t aService, CDataConnection* aConnection);
    // The plain logon body (user id, client record and the identity texts;
    // for service 30 the identity texts alone): 1, or 0 when the user id is
    // empty.
    int32_t BuildBody(int32_t aService, TByteBuffer& aOut);
    // Deciphers a key reply under the service key and keeps it: 1, or 0
    // (the key unchanged) for a buffer that is not whole 8-byte blocks, does
    // not fit the body buffer, or without a service key.
    int32_t StoreKey(const uint8_t* aBuffer, int32_t aLength, int32_t aService);
    // The key for a service (one key serves them all).
    const Tdes& Get(int32_t /*aService*/) const { return iKey; }
    void Set(const Tdes& aKey) { iKey.Copy(aKey); }
    void Clear() {
        iKey.SetLength(0);
        iSecond.SetLength(0);
    }
    void Serialize(CSerialStream& aStream);

private:
    CPXRuzevuManager* iIdentity = nullptr;
    Tbuf<KMaxLength + 1> iKey;
    Tbuf<KMaxLength + 1> iSecond;
};

// The push channel's identity: the push id the server gave (0 none) and
// the keep-alive interval it agreed.
class CPushChannelData {
public:
    void SetIdentity(CPXRuzevuManager* aIdentity) { iIdentity = aIdentity; }
    void Clear() {
        iPushId = 0;
        iInterval = 0;
    }
    // The push server's address from the directory (block "ROUTER2", key
    // "ROUTER", "host:port"): 1, or 0 with an empty host when the directory
    // names none or the value is not a host and a port other than 0.
    int32_t GetRouter(Tdes& aHost, int32_t& aPort);
    int32_t iPushId = 0;
    int32_t iInterval = 0;  // seconds

private:
    CPXRuzevuManager* iIdentity = nullptr;
};

// The 17-byte client record: 1, 0, 0, eight bytes derived from the MUID
// text (the first eight bytes of its MD5 digest), 0, 0, 1, 0, 9, 0.
class CClientIDData {
public:
    static constexpr int32_t KRecordSize = 17;
    void Build(const Tdes& aMuid);
    const uint8_t* Record() const { return iRecord; }
    void GetText(Tdes& aOut) const { aOut.Copy(iText); }

private:
    uint8_t iRecord[KRecordSize] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 9, 0};
    Tbuf<32> iText;
};

// The traffic service's directory name and key: the first two lines of
// "traffic.dat" (file 52), both empty unless both lines are there.
class CTrafficData {
public:
    static constexpr int32_t KFile = 52;
    void Load();
    const Tdes& Name() const { return iName; }
    const Tdes& Key() const { return iKey; }

private:
    Tbuf<33> iName;
    Tbuf<33> iKey;
};

// The country the device is in: the current country (the last one the
// tracker's position gave) and the country of the last known position.
class CCountryData {
public:
    void SetHost(MServicesHost* aHost) { iHost = aHost; }
    // The map's country of a point: 1, or 0 without a map or country.
    int32_t CountryOfLocation(Tdes& aOut, const TPoint& aPoint);
    // The country of the tracker's position (or the tracker's own country
    // text): 1 when there is a fix.
    int32_t CountryOfPosition(Tdes& aOut);
    // As CountryOfPosition, and keeps the code as the current country.
    int32_t RefreshCountry(Tdes& aOut);
    // The country of the last known position, looked up once: 1 when known.
    int32_t CountryOfLastPosition(Tdes& aOut);
    // The country now, else the kept one, else the last position's: 1 when known.
    int32_t CurrentCountry(Tdes& aOut);
    void Clear() {
        iCurrent.SetLength(0);
        iLastPosition.SetLength(0);
    }

private:
    MServicesHost* iHost = nullptr;
    Tbuf<32> iCurrent;
    Tbuf<32> iLastPosition;
};

// Facts about the last data connection: when, and the data modem's text.
class CConnectionData {
public:
    static constexpr int32_t KFeaturePhone = 67;
    static constexpr int32_t KFeatureGprsEngine = 33;
    static constexpr int32_t KFeatureExternalModem = 190;
    static constexpr int32_t KTextSize = 64;
    static constexpr int32_t KTimeBytes = 28;

    void SetHost(MServicesHost* aHost) { iHost = aHost; }
    // The clock's time (the epoch when the clock cannot be trusted) and,
    // on a device with the phone features, the modem's text.
    void Refresh();
    // The settings' form: the date-time's 28 bytes, then the two texts
    // (128 bytes, only with the phone features).
    void Serialize(CSerialStream& aStream);
    // The form of older settings files (reading only).
    void SerializeOld(CSerialStream& aStream);
    void CopyOut(TDateTime& aTime, Tdes& aFirst, Tdes& aSecond) const;
    const TDateTime& Time() const { return iTime; }

private:
    MServicesHost* iHost = nullptr;
    TDateTime iTime;
    char iTexts[2 * KTextSize + 1] = {};
};
