// Outside text in UTF-8, UTF-16 and escaped form into the system's text.
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/text/Tdes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    std::vector<char> text(aData, aData + aSize);
    text.push_back(0);
    const int32_t n = int32_t(aSize);

    Tbuf<64> small;
    Tptr view;
    small.CopyFromUtf8(view, text.data(), n);
    Tbuf<512> big;
    big.CopyFromUtf8(view, text.data(), n);

    uint16_t codes[40];
    Utf8ToCodeArray(text.data(), codes, 40, n);

    char twoByte[33];
    Utf8ToTwoByteZ(twoByte, sizeof twoByte, text.data(), n);

    std::vector<uint16_t> units(aSize / 2 + 1, 0);
    if (aSize >= 2) std::memcpy(units.data(), aData, (aSize / 2) * 2);
    Tbuf<31> fromUtf16;
    fromUtf16.CopyFromUtf16(view, units.data(), int32_t(aSize / 2));

    // The bytes as a descriptor of either form, out and back.
    Tbuf<300> des;
    des.CopyBytes(aData, n);
    char utf8[64];
    des.ToUtf8(utf8, sizeof utf8);
    Tptr unescaped;
    UnescapeTdes(unescaped, des);
    des.EscapedPtrZ();
    des.ParseInt(nullptr);
    return 0;
}
