#include "tools/mapwriter/HouseNumberWriter.h"

#include <stdexcept>

namespace mapwriter {

TBytes WriteHouseNumberFile(const std::vector<std::u32string>& aTexts, bool aTwoByte,
                            const std::vector<const THuffmanCode*>& aTables, const THouseNumberHeader& aHeader) {
    if (aTables.size() != 6) throw std::invalid_argument("six tables");
    TBytes texts;
    for (const std::u32string& t : aTexts) {
        for (char32_t c : t) {
            if (c == 0 || c > (aTwoByte ? 0xFFFFu : 0xFFu)) throw std::invalid_argument("character");
            if (aTwoByte) PutLe16(texts, uint32_t(c));
            else texts.push_back(uint8_t(c));
        }
        if (aTwoByte) PutLe16(texts, 0);
        else texts.push_back(0);
    }
    const uint32_t textStart = 40 * 8;
    TBitBuffer header;
    header.Write(1, 16);
    header.Write(0, 32);
    header.Write(textStart, 32);
    header.Write(uint32_t(aTexts.size()), 32);
    header.Write(aHeader.iIndexStart, 32);
    header.Write(textStart + uint32_t(texts.size()) * 8, 32);
    header.Write(aHeader.iBase, 32);
    header.Write(aHeader.iIndexBits, 8);
    header.Write(aHeader.iBlockShift, 8);
    header.Write(0, 32);
    header.Write(aHeader.iBlockSlope, 32);
    header.Write(aHeader.iBias, 32);
    TBytes out = header.Bytes();
    out.resize(40, 0);
    out.insert(out.end(), texts.begin(), texts.end());
    for (const THuffmanCode* code : aTables) {
        const TBytes table = code->TableBytes();
        out.insert(out.end(), table.begin(), table.end());
    }
    out.resize(out.size() + 8, 0);
    return out;
}

} // namespace mapwriter
