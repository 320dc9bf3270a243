// Helpers of the online layer's tests: bytes from hexadecimal and text, and
// the XMsg writers' output as a vector.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/Tdes.h"
#include "services/common/ByteBuffer.h"

namespace services_test {

using TBytes = std::vector<uint8_t>;

// Accepts the spaced form that Hex produces; text without hexadecimal digits gives an empty
// vector.
inline TBytes FromHex(const std::string& aHex) {
    TBytes out;
    std::string digits;
    // Separators go before pairing, so "1 2C5" reads as 12 C5.
    for (char c : aHex)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    // Stops before an unpaired last digit: "12C" gives only 0x12.
    for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

inline TBytes FromText(const std::string& aText) { return TBytes(aText.begin(), aText.end()); }

// Upper case with single spaces and none at the end, so tests can compare whole strings; bytes C5
// 01 give "C5 01", and length 0 gives "".
inline std::string Hex(const uint8_t* aBytes, size_t aLength) {
    static const char* KDigits = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < aLength; ++i) {
        if (i) out += ' ';
        out += KDigits[aBytes[i] >> 4];
        out += KDigits[aBytes[i] & 15];
    }
    return out;
}

inline std::string Hex(const TBytes& aBytes) { return Hex(aBytes.data(), aBytes.size()); }

// Copies by byte length, so a zero byte does not end the text.
inline std::string Text(const Tdes& aText) {
    return std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength()));
}

// Copies the bytes, so the result outlives a later Clear of the buffer.
inline TBytes ToBytes(const TByteBuffer& aBuffer) { return TBytes(aBuffer.Data(), aBuffer.Data() + aBuffer.Length()); }

inline std::string ToText(const TByteBuffer& aBuffer) {
    return std::string(reinterpret_cast<const char*>(aBuffer.Data()), size_t(aBuffer.Length()));
}

} // namespace services_test
