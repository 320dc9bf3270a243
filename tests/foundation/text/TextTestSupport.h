// Helpers for the text tests: byte views of descriptors, two-byte text built
// from code points, and storage of an exact size so that the address
// sanitizer catches a write one byte beyond a capacity.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "foundation/text/Tdes.h"

namespace texttest {

inline std::string Bytes(const Tdes& aDes) {
    return std::string(reinterpret_cast<const char*>(aDes.Ptr()), size_t(aDes.ByteLength()));
}

// The two-byte text of the given code points (">>" and one pair each).
inline std::string Wide(std::initializer_list<uint32_t> aCodePoints) {
    std::string out = ">>";
    for (uint32_t cp : aCodePoints) {
        const uint16_t code = EncodeWideChar(cp);
        out += char(code & 0xFF);
        out += char(code >> 8);
    }
    return out;
}

// A descriptor over a heap block of exactly aCapacity bytes.
class TExact {
public:
    explicit TExact(int32_t aCapacity, const std::string& aText = std::string())
        : iBytes(new uint8_t[size_t(aCapacity > 0 ? aCapacity : 1)]) {
        const size_t used = aText.size() < size_t(aCapacity) ? aText.size() : size_t(aCapacity);
        std::memcpy(iBytes.get(), aText.data(), used);
        iDes.SetRaw(iBytes.get(), int32_t(used), aCapacity);
    }
    Tptr& operator*() { return iDes; }
    Tptr* operator->() { return &iDes; }
private:
    std::unique_ptr<uint8_t[]> iBytes;
    Tptr iDes;
};

} // namespace texttest
