#include "phone/at/SmsPdu.h"

#include <cstring>

#include "foundation/active/Errors.h"
#include "phone/at/ATHandler.h"

namespace bluetooth_interface {

namespace {

int32_t Nibble(char aChar) {
    if (aChar >= '0' && aChar <= '9') return aChar - '0';
    if (aChar >= 'A' && aChar <= 'F') return aChar - 'A' + 10;
    if (aChar >= 'a' && aChar <= 'f') return aChar - 'a' + 10;
    return -1;
}

// A cursor over the octets of the hex text; every read checks the end.
class TOctets {
public:
    TOctets(const char* aHex, int32_t aLength) : iHex(aHex), iCount(aLength / 2) {}
    bool Ok() const { return iOk; }
    int32_t Left() const { return iCount - iPos; }
    int32_t Next() {
        if (iPos >= iCount) {
            iOk = false;
            return 0;
        }
        const int32_t high = Nibble(iHex[2 * iPos]);
        const int32_t low = Nibble(iHex[2 * iPos + 1]);
        if (high < 0 || low < 0) iOk = false;
        ++iPos;
        return iOk ? high << 4 | low : 0;
    }
    void Skip(int32_t aCount) {
        if (aCount < 0 || aCount > Left()) {
            iOk = false;
            iPos = iCount;
            return;
        }
        for (int32_t i = 0; i < aCount; ++i) (void)Next();
    }

private:
    const char* iHex;
    int32_t iCount;
    int32_t iPos = 0;
    bool iOk = true;
};

// aSeptets septets packed least significant bit first from aOctets, the
// first aSkip septets left out, converted into aOut.
void UnpackSeptets(const uint8_t* aOctets, int32_t aSeptets, int32_t aSkip, Tdes& aOut) {
    aOut.SetLength(0);
    aOut.ToNarrow();
    Tbuf<KSmsMaxSeptets * 2 + 8> raw;
    for (int32_t i = aSkip; i < aSeptets && raw.ByteLength() < raw.Capacity(); ++i) {
        const int32_t bit = i * 7;
        const int32_t at = bit / 8, shift = bit % 8;
        uint32_t value = uint32_t(aOctets[at]) >> shift;
        if (shift > 1) value |= uint32_t(aOctets[at + 1]) << (8 - shift);
        const uint8_t septet = uint8_t(value & 0x7F);
        raw.AppendBytes(&septet, 1);
    }
    CATHandler::GsmTextToLatin(raw);
    aOut.Copy(raw);
}

// The semi-octet digits of an address: each pair swapped, a filler 'F' of
// an odd count dropped.
bool ReadDigits(TOctets& aIn, int32_t aDigits, Tdes& aOut) {
    for (int32_t i = 0; i < (aDigits + 1) / 2; ++i) {
        const int32_t octet = aIn.Next();
        if (!aIn.Ok()) return false;
        const char* const digits = "0123456789*#abcF";
        aOut.AppendChar(uint8_t(digits[octet & 0x0F]));
        if (2 * i + 1 < aDigits) aOut.AppendChar(uint8_t(digits[octet >> 4]));
    }
    return true;
}

// Hex digits as the PDU writes them (the system's own formatting writes
// upper case only).
void AppendHex(Tdes& aOut, uint32_t aValue, int32_t aDigits, bool aLower) {
    const char* const digits = aLower ? "0123456789abcdef" : "0123456789ABCDEF";
    for (int32_t i = aDigits - 1; i >= 0; --i) aOut.AppendChar(uint8_t(digits[(aValue >> (4 * i)) & 0x0F]));
}

void AppendTwoDigits(Tdes& aOut, int32_t aOctet) {
    // The digits of each octet are swapped.
    aOut.AppendChar(uint8_t('0' + (aOctet & 0x0F) % 10));
    aOut.AppendChar(uint8_t('0' + (aOctet >> 4) % 10));
}

} // namespace

int32_t DecodeSmsPdu(const char* aHex, int32_t aLength, int32_t aSubmit, TSmsMessage& aOut) {
    aOut.iName.SetLength(0);
    aOut.iNumber.SetLength(0);
    aOut.iTimeStamp.SetLength(0);
    aOut.iText.SetLength(0);
    aOut.iText.ToNarrow();
    if (!aHex || aLength <= 0 || (aLength & 1)) return KErrCorrupt;
    TOctets in(aHex, aLength);
    in.Skip(in.Next());  // the service centre
    const int32_t first = in.Next();
    if (!in.Ok()) return KErrCorrupt;
    const bool header = (first & 0x40) != 0;
    const int32_t validity = (first >> 3) & 0x03;
    if (aSubmit) (void)in.Next();  // the message reference
    const int32_t digits = in.Next();
    const int32_t type = in.Next();
    if (!in.Ok() || digits > 40) return KErrCorrupt;
    if (type == 0xD0) {
        // Alphanumeric: the length counts semi-octets of packed septets.
        const int32_t octets = (digits + 1) / 2;
        uint8_t packed[24] = {};
        for (int32_t i = 0; i < octets; ++i) packed[i] = uint8_t(in.Next());
        if (!in.Ok()) return KErrCorrupt;
        UnpackSeptets(packed, octets * 8 / 7, 0, aOut.iName);
    } else {
        if (!aSubmit && type == 0x91) aOut.iNumber.AppendChar('+');
        if (!ReadDigits(in, digits, aOut.iNumber)) return KErrCorrupt;
    }
    (void)in.Next();  // the protocol identifier
    const int32_t dcs = in.Next();
    if (!in.Ok()) return KErrCorrupt;
    enum { KGsm, KEightBit, KUcs2 } coding;
    if ((dcs & 0xE0) == 0x20) return KErrNotSupported;  // compressed
    if ((dcs & 0xCC) == 0 || (dcs & 0xF4) == 0xF0) coding = KGsm;
    else if ((dcs & 0xCC) == 4 || (dcs & 0xF4) == 0xF4) coding = KEightBit;
    else if ((dcs & 0xCC) == 8) coding = KUcs2;
    else return KErrNotSupported;
    if (!aSubmit) {
        int32_t stamp[7];
        for (int32_t& octet : stamp) octet = in.Next();
        if (!in.Ok()) return KErrCorrupt;
        for (int32_t i = 0; i < 5; ++i) {
            AppendTwoDigits(aOut.iTimeStamp, stamp[i]);
            if (i < 2) aOut.iTimeStamp.AppendChar('-');
            else if (i == 2) aOut.iTimeStamp.AppendChar(' ');
            else if (i == 3) aOut.iTimeStamp.AppendChar(':');
        }
    } else if (validity == 2) {
        in.Skip(1);
    } else if (validity != 0) {
        in.Skip(7);
    }
    const int32_t udl = in.Next();
    if (!in.Ok()) return KErrCorrupt;
    // The user data: what the length promises must be there.
    const int32_t octets = coding == KGsm ? (udl * 7 + 7) / 8 : udl;
    if (coding == KGsm && udl > KSmsMaxSeptets) return KErrCorrupt;
    if (octets > in.Left()) return KErrCorrupt;
    uint8_t data[160];
    if (octets > int32_t(sizeof(data))) return KErrCorrupt;
    for (int32_t i = 0; i < octets; ++i) data[i] = uint8_t(in.Next());
    if (!in.Ok()) return KErrCorrupt;
    int32_t start = 0;
    if (header) {
        if (octets < 1 || data[0] + 1 > octets) return KErrCorrupt;
        start = data[0] + 1;
    }
    if (coding == KGsm) {
        // Fill bits after a header align the text on a septet.
        UnpackSeptets(data, udl, (start * 8 + 6) / 7, aOut.iText);
    } else if (coding == KEightBit) {
        for (int32_t i = start; i < octets; ++i) aOut.iText.AppendChar(data[i]);
    } else {
        for (int32_t i = start; i + 1 < octets; i += 2)
            aOut.iText.AppendChar(EncodeWideChar(uint32_t(data[i]) << 8 | data[i + 1]));
    }
    return KErrNone;
}

int32_t GsmSeptetCount(const Tdes& aText) {
    int32_t count = 0;
    for (int32_t i = 0; i < aText.Length(); ++i) {
        int32_t septet = 0;
        // The system's 8-bit text is code page 1252, as the alphabet's tables.
        const uint32_t c = aText.CharAt(i);
        count += CATHandler::LatinToGsm(c < 256 ? c : '*', septet, 0) ? 2 : 1;
    }
    return count;
}

int32_t EncodeSmsSubmit(const char* aNumber, const Tdes& aText, Tdes& aPdu, int32_t& aTpduOctets) {
    aPdu.SetLength(0);
    aPdu.ToNarrow();
    aTpduOctets = 0;
    if (!aNumber) return KErrArgument;
    // Characters before the first digit are dropped; a '+' among them, or a
    // leading "00", makes the number international.
    const char* p = aNumber;
    bool international = false;
    while (*p && !(*p >= '0' && *p <= '9')) international |= *p++ == '+';
    if (p[0] == '0' && p[1] == '0') {
        international = true;
        p += 2;
    }
    char digits[KSmsMaxDigits + 2];
    int32_t count = 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') continue;
        if (count >= KSmsMaxDigits) return KErrArgument;
        digits[count++] = *p;
    }
    if (count == 0) return KErrArgument;
    Tbuf<32> address;
    for (int32_t i = 0; i < count; i += 2) {
        address.AppendChar(uint8_t(i + 1 < count ? digits[i + 1] : 'F'));
        address.AppendChar(uint8_t(digits[i]));
    }
    const int32_t addressOctets = (count + 1) / 2;
    const bool ucs2 = aText.IsWide() && !aText.IsLatin1Only();
    Tbuf<2 * 140 + 8> userData;
    int32_t udl = 0;
    if (ucs2) {
        if (aText.Length() > KSmsMaxUcs2) return KErrPhoneTextTooLong;
        for (int32_t i = 0; i < aText.Length(); ++i) AppendHex(userData, DecodeWideChar(aText.CharAt(i)) & 0xFFFF, 4, false);
        udl = 2 * aText.Length();
    } else {
        if (GsmSeptetCount(aText) > KSmsMaxSeptets) return KErrPhoneTextTooLong;
        uint32_t value = 0;
        int32_t bits = 0;
        auto put = [&](int32_t aSeptet) {
            value |= uint32_t(aSeptet & 0x7F) << bits;
            bits += 7;
            ++udl;
            while (bits >= 8) {
                AppendHex(userData, value & 0xFF, 2, true);
                value >>= 8;
                bits -= 8;
            }
        };
        for (int32_t i = 0; i < aText.Length(); ++i) {
            const uint32_t code = aText.CharAt(i);
            const uint32_t c = code < 256 ? code : '*';
            int32_t septet = 0;
            if (CATHandler::LatinToGsm(c, septet, 0)) {
                put(septet);
                (void)CATHandler::LatinToGsm(c, septet, 1);
            }
            put(septet);
        }
        if (bits > 0) AppendHex(userData, value & 0xFF, 2, true);
    }
    const int32_t userOctets = userData.Length() / 2;
    aPdu.CopyZ("000100");
    AppendHex(aPdu, uint32_t(count), 2, true);
    aPdu.Append(Tptr(international ? "91" : "81"));
    aPdu.Append(address);
    aPdu.Append(Tptr(ucs2 ? "0008" : "0000"));
    AppendHex(aPdu, uint32_t(udl), 2, true);
    aPdu.Append(userData);
    aTpduOctets = userOctets + addressOctets + 7;
    return KErrNone;
}

} // namespace bluetooth_interface
