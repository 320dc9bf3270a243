// Outside bytes (a settings file, a saved route) into the serial stream's
// reader: every field kind and both record routines, in every version.
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/stream/SerialStream.h"
#include "fuzz/FuzzFiles.h"

// Opens the input as a read stream, pulls one fixed sequence of fields from it up to three times,
// then asks for what remains. The reads share the stream's error state, which decides after each
// round whether another follows. A check made once per process first proves that a bare header is
// accepted.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    // The header alone opens, or half the runs would stop at it.
    static const bool based = [] {
        const uint8_t odd = 1;
        fuzz::TStreamInput withHeader(&odd, 1);
        CSerialStream s;
        // The size less one leaves out the single placeholder byte.
        fuzz::ExpectBase(s.OpenMemory(false, withHeader.iData, withHeader.iSize - 1) == 0, "stream header");
        s.Close();
        return true;
    }();
    (void)based;
    fuzz::TStreamInput input(aData, aSize);

    CSerialStream s;
    // Bit 0 of the second input byte picks the line record layout: 0x03 turns the legacy one on,
    // 0x02 leaves it off.
    s.iLegacyLineRecords = aSize > 1 && (aData[1] & 1);
    if (s.OpenMemory(false, input.iData, input.iSize) == 0) {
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
            // Two elements of three bytes take 6 of raw's 8.
            s.IntArray(raw, 2, 3);
            SerializeNodeRec(node, s);
            SerializeLineRec(line, s);
            // Only a range error is cleared; another code stays set and ends the loop.
            if (s.Error() == CSerialStream::KErrRange) s.SetError(0);
        }
        uint8_t tail[64];
        // Reached after a failed round too.
        s.Remaining(tail, sizeof tail);
        s.Close();
    }
    return 0;
}
