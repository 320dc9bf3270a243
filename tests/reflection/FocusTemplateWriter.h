// Writes Focus template bytes for tests: layouts of control records, each
// with its properties, in the file layout the reader expects (header, the
// layout table, the control blocks, then every property header and every
// value). A control block may be placed before the table's others to show
// that the property headers follow the last layout's block wherever it is.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace focus_test {

struct TProp {
    uint8_t iCode;
    std::vector<uint8_t> iBytes;
    static TProp U8(uint8_t aCode, uint8_t aValue) { return {aCode, {aValue}}; }
    static TProp U16(uint8_t aCode, uint16_t aValue) { return {aCode, {uint8_t(aValue), uint8_t(aValue >> 8)}}; }
    static TProp U32(uint8_t aCode, uint32_t aValue) {
        return {aCode, {uint8_t(aValue), uint8_t(aValue >> 8), uint8_t(aValue >> 16), uint8_t(aValue >> 24)}};
    }
    static TProp Text(uint8_t aCode, const std::string& aText) { return {aCode, {aText.begin(), aText.end()}}; }
};

struct TCtl {
    uint8_t iId, iType, iOwner;
    std::vector<TProp> iProps;
};

// Left, top, width, height.
inline std::vector<TProp> Box(int16_t aLeft, int16_t aTop, uint16_t aWidth, uint16_t aHeight) {
    return {TProp::U16(128, uint16_t(aLeft)), TProp::U16(129, uint16_t(aTop)), TProp::U16(130, aWidth),
            TProp::U16(131, aHeight)};
}

inline void Put32(std::vector<uint8_t>& aOut, size_t aAt, uint32_t aValue) {
    for (int i = 0; i < 4; ++i) aOut[aAt + i] = uint8_t(aValue >> (8 * i));
}

inline void PutRecords(std::vector<uint8_t>& aOut, const std::vector<TCtl>& aControls) {
    for (const TCtl& c : aControls) {
        const uint8_t record[12] = {c.iId, 7, 9, c.iType, c.iOwner, uint8_t(c.iProps.size()), 1, 2, 3, 4, 5, 6};
        aOut.insert(aOut.end(), record, record + 12);
    }
}

// aLastBlockFirst: the last layout's control block comes straight after the
// table and the other layouts' blocks only after the property values (the
// reader seeks to them, then finds the headers after the last layout's
// block). aClaimedLayouts overrides the count byte of the table.
inline std::vector<uint8_t> WriteTemplate(const std::vector<std::vector<TCtl>>& aLayouts, bool aLastBlockFirst = false,
                                          int aClaimedLayouts = -1) {
    std::vector<uint8_t> out(12, 0xAB);  // kept bytes may hold anything
    const size_t n = aLayouts.size();
    Put32(out, 8, 12);
    out.resize(12 + 8 + 8 * n, 0);
    out[12 + 2] = uint8_t(aClaimedLayouts >= 0 ? aClaimedLayouts : int(n));
    auto table = [&](size_t aIndex, size_t aAt) {
        out[20 + 8 * aIndex + 1] = uint8_t(aLayouts[aIndex].size());
        Put32(out, 20 + 8 * aIndex + 4, uint32_t(aAt));
    };
    const bool split = aLastBlockFirst && n > 1;
    for (size_t i = 0; i < n; ++i) {
        if (split && i + 1 < n) continue;
        table(i, out.size());
        PutRecords(out, aLayouts[i]);
    }
    for (const auto& layout : aLayouts)
        for (const TCtl& c : layout)
            for (const TProp& p : c.iProps) {
                const uint8_t header[8] = {p.iCode, uint8_t(p.iBytes.size()), 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
                out.insert(out.end(), header, header + 8);
            }
    for (const auto& layout : aLayouts)
        for (const TCtl& c : layout)
            for (const TProp& p : c.iProps) out.insert(out.end(), p.iBytes.begin(), p.iBytes.end());
    if (split)
        for (size_t i = 0; i + 1 < n; ++i) {
            table(i, out.size());
            PutRecords(out, aLayouts[i]);
        }
    return out;
}

} // namespace focus_test
