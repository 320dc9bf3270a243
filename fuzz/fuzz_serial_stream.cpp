// Outside bytes (a settings file, a saved route) into the serial stream's
// reader: every field kind and both record routines, in every version.
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/stream/SerialStream.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    // Most random inputs fail at the header; give half of them a valid one.
    static const uint8_t KHeader[] = {0x04, 0x00, 0xDD, 0x0F, 0x00, 0x00, 0xBF, 0xB5, 0xFA, 0xA0,
                                      0x09, 0x68, 0xD7, 0x12, 0x08, 0x26, 0x25};
    static const bool based = [] {
        std::vector<uint8_t> header(KHeader, KHeader + sizeof KHeader);
        CSerialStream s;
        fuzz::ExpectBase(s.OpenMemory(false, header.data(), int32_t(header.size())) == 0, "stream header");
        s.Close();
        return true;
    }();
    (void)based;
    std::vector<uint8_t> bytes;
    if (aSize > 0 && (aData[0] & 1)) bytes.assign(KHeader, KHeader + sizeof KHeader);
    bytes.insert(bytes.end(), aData, aData + aSize);
    // An exactly sized block, so that a read past the end is caught.
    uint8_t* data = new uint8_t[bytes.size() ? bytes.size() : 1];
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());

    CSerialStream s;
    s.iLegacyLineRecords = aSize > 1 && (aData[1] & 1);
    if (s.OpenMemory(false, data, int32_t(bytes.size())) == 0) {
        for (int round = 0; round < 3 && !s.Error(); ++round) {
            uint8_t raw[8];
            uint8_t byte;
            uint16_t shortValue, shorts[3];
            int32_t value = 0, flag = 0, ranged = 0;
            uint32_t seconds = 0;
            Tbuf<32> small;
            Tbuf<512> large;
            int32_t items[3];
            TNodeRec node;
            TLineRec line;
            s.Marker(0xA0FAB5BF);
            s.Bytes(raw, 3, 2);
            s.Byte(byte);
            s.Short(shortValue);
            s.Shorts(shorts, 3);
            s.Block(raw, 4, 1);
            s.Int(value);
            s.Bool(flag);
            s.IntInRange(ranged, -5, 5);
            s.DateTime(seconds);
            s.Des(small);
            s.Des(large);
            s.IntArray(items, 3, 4);
            s.IntArray(raw, 2, 3);
            SerializeNodeRec(node, s);
            SerializeLineRec(line, s);
            if (s.Error() == CSerialStream::KErrRange) s.SetError(0);
        }
        uint8_t tail[64];
        s.Remaining(tail, sizeof tail);
        s.Close();
    }
    delete[] data;
    return 0;
}
