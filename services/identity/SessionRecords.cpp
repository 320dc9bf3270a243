// The logon request and its key, the push server's address, the country
// records and the connection facts.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "foundation/stream/SerialStream.h"
#include "foundation/time/WallClock.h"
#include "services/common/ServicesHost.h"
#include "services/connection/DataConnection.h"
#include "services/identity/RuzevuManager.h"
#include "services/identity/ServiceRecords.h"
#include "services/request/Request.h"
#include "services/request/RequestEncoding.h"

namespace {

void AppendDes(TByteBuffer& aOut, const Tdes& aText) { aOut.Append(aText.Ptr(), aText.ByteLength()); }

void AppendText(TByteBuffer& aOut, const char* aText) { aOut.Append(aText, int32_t(std::strlen(aText))); }

// The service key of a service as its 8 characters (empty when none).
void PlainServiceKey(CPXRuzevuManager& aIdentity, int32_t aService, Tdes& aOut) {
    aOut.Copy(aIdentity.ServiceKey(aService));
    aIdentity.DecodeStoredText(aOut);
}

} // namespace

// ---- the session key ----------------------------------------------------------------

int32_t CSessionKey::BuildBody(int32_t aService, TByteBuffer& aOut) {
    aOut.Clear();
    if (!iIdentity) return 0;
    Tbuf<64> userId(iIdentity->UserId(aService));
    if (!userId.ByteLength()) return 0;
    TByteBuffer prefix;
    AppendDes(prefix, userId);
    iIdentity->ClientRecord().Build(userId);
    prefix.Append(iIdentity->ClientRecord().Record(), CClientIDData::KRecordSize);

    Tbuf<64> muid, imei, iccid, operatorCode;
    iIdentity->ClientRecord().GetText(muid);
    iIdentity->GetImei(imei);
    iIdentity->GetIccid(iccid);
    iIdentity->GetOperator(operatorCode);
    TByteBuffer texts;
    if (aService == 31 || aService == 30) {
        texts.AppendByte('\t');
        AppendDes(texts, muid);
        texts.AppendByte('\t');
        AppendDes(texts, imei);
        if (aService == 31) texts.AppendByte('\t');
        AppendDes(texts, iccid);
    } else {
        Tbuf<64> product;
        if (iIdentity->Host()) iIdentity->Host()->ProductText(product);
        char number[16];
        std::snprintf(number, sizeof number, "%d", int(KBuildNumber));
        texts.AppendByte('\t');
        AppendDes(texts, product);
        texts.AppendByte('\t');
        AppendText(texts, number);
        for (const Tdes* part : {static_cast<const Tdes*>(&muid), static_cast<const Tdes*>(&imei),
                                 static_cast<const Tdes*>(&iccid), static_cast<const Tdes*>(&operatorCode)}) {
            texts.AppendByte('\t');
            AppendDes(texts, *part);
        }
    }
    if (aService != 30) aOut.Append(prefix.Data(), prefix.Length());
    aOut.Append(texts.Data(), texts.Length());
    // The body buffer holds 256 bytes.
    if (aOut.Length() > KBodySize) aOut.Truncate(KBodySize);
    return 1;
}

void CSessionKey::BuildRequest(CRequest& aRequest, int32_t aService, CDataConnection* aConnection) {
    aRequest.Setup(aConnection, KLogonService, CRequest::ETypeXMsgReply, "", "");
    if (!iIdentity) return;
    TByteBuffer plain;
    const bool withLink = (aConnection && aConnection->Link()) || aService == 31;
    if (!withLink || !BuildBody(aService, plain)) {
        // The user id and the record as last built.
        plain.Clear();
        AppendDes(plain, iIdentity->UserId(aService));
        plain.Append(iIdentity->ClientRecord().Record(), CClientIDData::KRecordSize);
    }
    Tbuf<16> key;
    PlainServiceKey(*iIdentity, aService, key);
    TByteBuffer enciphered;
    if (key.ByteLength()) {
        TByteBuffer cipher;
        if (EncipherWithKey(cipher, plain.Data(), plain.Length(), key.Ptr(), key.ByteLength(), false)) {
            if (aService == 31)
                enciphered = static_cast<TByteBuffer&&>(cipher);
            else
                Base64Encode(cipher.Data(), cipher.Length(), enciphered);
        }
    }
    // The key never outlives the call in the clear.
    std::memset(key.Ptr(), 0, size_t(key.ByteLength()));
    std::memset(plain.Data(), 0, size_t(plain.Length()));
    TByteBuffer query;
    AppendText(query, "uid=");
    UrlEncodeText(iIdentity->UserId(aService), query);
    AppendText(query, "&body=");
    UrlEncodeBytes(enciphered.Data(), enciphered.Length(), query);
    query.AppendByte(0);
    aRequest.SetQuery(reinterpret_cast<const char*>(query.Data()));
}

int32_t CSessionKey::StoreKey(const uint8_t* aBuffer, int32_t aLength, int32_t aService) {
    if (!iIdentity || aLength <= 0 || aLength % 8 != 0 || aLength > KBodySize - 8) return 0;
    Tbuf<16> key;
    PlainServiceKey(*iIdentity, aService, key);
    if (!key.ByteLength()) return 0;
    uint8_t body[KBodySize];
    std::memcpy(body, aBuffer, size_t(aLength));
    const int32_t deciphered = DecipherWithKey(body, aLength, key.Ptr(), key.ByteLength());
    std::memset(key.Ptr(), 0, size_t(key.ByteLength()));
    if (!deciphered) return 0;
    body[aLength] = 0;
    int32_t length = int32_t(std::strlen(reinterpret_cast<const char*>(body)));
    if (length > KMaxLength) length = KMaxLength;
    iKey.CopyBytes(body, length);
    std::memset(body, 0, sizeof body);
    return 1;
}

// ---- the push server's address -----------------------------------------------------------

int32_t CPushChannelData::GetRouter(Tdes& aHost, int32_t& aPort) {
    aHost.SetLength(0);
    aPort = 0;
    if (!iIdentity) return 0;
    const Tdes& value = iIdentity->Directory().Lookup(Tptr("ROUTER2"), Tptr("ROUTER"));
    const int32_t colon = value.Locate(':');
    if (colon <= 0) return 0;
    int32_t port = 0;
    const int32_t length = value.ByteLength();
    if (colon + 1 >= length) return 0;
    for (int32_t i = colon + 1; i < length; ++i) {
        const uint8_t c = value.Ptr()[i];
        if (c < '0' || c > '9') return 0;
        port = port * 10 + (c - '0');
        if (port > 65535) return 0;
    }
    if (port == 0) return 0;
    aHost.CopyBytes(value.Ptr(), colon);
    aPort = port;
    return 1;
}

// ---- the country records -------------------------------------------------------------------

int32_t CCountryData::CountryOfLocation(Tdes& aOut, const TPoint& aPoint) {
    aOut.SetLength(0);
    return iHost && iHost->CountryOfPoint(aPoint, aOut) && aOut.ByteLength() ? 1 : 0;
}

int32_t CCountryData::CountryOfPosition(Tdes& aOut) {
    aOut.SetLength(0);
    TPoint position;
    if (!iHost || !iHost->CurrentPosition(position)) return 0;
    if (CountryOfLocation(aOut, position)) return 1;
    return iHost->TrackerCountry(aOut) && aOut.ByteLength() ? 1 : 0;
}

int32_t CCountryData::RefreshCountry(Tdes& aOut) {
    if (!CountryOfPosition(aOut)) return 0;
    iCurrent.Copy(aOut);
    return 1;
}

int32_t CCountryData::CountryOfLastPosition(Tdes& aOut) {
    TPoint last;
    if (!iLastPosition.ByteLength() && iHost && iHost->LastKnownPosition(last) && (last.x != 0 || last.y != 0)) {
        Tbuf<32> code;
        if (CountryOfLocation(code, last)) iLastPosition.Copy(code);
    }
    aOut.Copy(iLastPosition);
    return iLastPosition.ByteLength() ? 1 : 0;
}

int32_t CCountryData::CurrentCountry(Tdes& aOut) {
    if (RefreshCountry(aOut)) return 1;
    if (iCurrent.ByteLength()) {
        aOut.Copy(iCurrent);
        return 1;
    }
    return CountryOfLastPosition(aOut);
}

// ---- the connection facts -------------------------------------------------------------------

void CConnectionData::Refresh() {
    const int32_t quality = GetClockDateTime(iTime, 0);
    if (quality <= 2) iTime.Set(1970, 0, 0, 0, 0, 0, 0);
    if (!iHost || !iHost->IsFeatureEnabled(KFeaturePhone)) return;
    if (iHost->IsFeatureEnabled(KFeatureGprsEngine)) {
        if (!iHost->OnlineServicesUsable()) {
            std::memset(iTexts, 0, sizeof iTexts);
            return;
        }
    } else if (iHost->IsFeatureEnabled(KFeatureExternalModem)) {
        return;
    }
    Tbuf<KTextSize> text;
    iHost->ModemIdentification(text);
    std::memset(iTexts, 0, KTextSize);
    text.CopyToBuffer(iTexts, KTextSize);
}

namespace {

// The date-time's seven fields as the 28 bytes the settings carry.
void TimeToBytes(const TDateTime& aTime, uint8_t aOut[28]) {
    const int32_t fields[7] = {aTime.iYear, aTime.iMonth, aTime.iDay, aTime.iHour,
                               aTime.iMinute, aTime.iSecond, aTime.iMicroSecond};
    for (int32_t i = 0; i < 7; ++i)
        for (int32_t b = 0; b < 4; ++b) aOut[4 * i + b] = uint8_t(uint32_t(fields[i]) >> (8 * b));
}

void TimeFromBytes(const uint8_t aBytes[28], TDateTime& aTime) {
    int32_t fields[7];
    for (int32_t i = 0; i < 7; ++i) {
        uint32_t v = 0;
        for (int32_t b = 0; b < 4; ++b) v |= uint32_t(aBytes[4 * i + b]) << (8 * b);
        fields[i] = int32_t(v);
    }
    aTime.iYear = fields[0];
    aTime.iMonth = fields[1];
    aTime.iDay = fields[2];
    aTime.iHour = fields[3];
    aTime.iMinute = fields[4];
    aTime.iSecond = fields[5];
    aTime.iMicroSecond = fields[6];
}

// A length of at most aMax and that many bytes into aData (at least one
// byte consumed with aAtLeastOne, as older files were written).
void LengthAndBytes(CSerialStream& aStream, uint8_t* aData, int32_t aMax, int32_t& aLength, bool aAtLeastOne) {
    aStream.IntInRange(aLength, 0, aMax);
    if (aStream.Error()) return;
    int32_t take = aLength;
    if (aAtLeastOne && !aStream.IsWriting() && take == 0) take = 1;
    if (take > aMax) take = aMax;
    aStream.Bytes(aData, take);
}

} // namespace

void CConnectionData::Serialize(CSerialStream& aStream) {
    uint8_t time[KTimeBytes];
    TimeToBytes(iTime, time);
    int32_t length = KTimeBytes;
    LengthAndBytes(aStream, time, KTimeBytes, length, false);
    if (!aStream.IsWriting() && !aStream.Error()) TimeFromBytes(time, iTime);
    const bool phone = iHost && iHost->IsFeatureEnabled(KFeaturePhone);
    int32_t textLength = phone ? 2 * KTextSize : 0;
    aStream.IntInRange(textLength, 0, 2 * KTextSize);
    if (aStream.Error()) return;
    if (aStream.IsWriting()) {
        if (textLength) aStream.Bytes(iTexts, textLength);
    } else if (textLength) {
        if (phone)
            aStream.Bytes(iTexts, textLength);
        else
            aStream.Bytes(nullptr, 0, textLength);
    }
    iTexts[KTextSize - 1] = 0;
    iTexts[2 * KTextSize - 1] = 0;
}

void CConnectionData::SerializeOld(CSerialStream& aStream) {
    if (aStream.IsWriting()) return;
    uint8_t time[KTimeBytes] = {};
    int32_t length = 0;
    LengthAndBytes(aStream, time, KTimeBytes, length, true);
    if (aStream.Error()) return;
    TimeFromBytes(time, iTime);
    int32_t more = 0;
    aStream.IntInRange(more, -0x7FFFFFFF, 2 * KTextSize);
    if (aStream.Error() || more <= 0) return;
    int32_t textLength = 0;
    uint8_t text[2 * KTextSize] = {};
    LengthAndBytes(aStream, text, 2 * KTextSize, textLength, true);
    if (aStream.Error()) return;
    std::memcpy(iTexts, text, sizeof text);
    iTexts[KTextSize - 1] = 0;
    iTexts[2 * KTextSize - 1] = 0;
}

void CConnectionData::CopyOut(TDateTime& aTime, Tdes& aFirst, Tdes& aSecond) const {
    aTime = iTime;
    aFirst.CopyZ(iTexts);
    aSecond.CopyZ(iTexts + KTextSize);
}
