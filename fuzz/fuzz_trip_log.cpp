// A trip log read back by the trip log reader: the input as it lies on the
// disk, and the input taken as plain records that are first enciphered
// under the reader's trip key, so that the position decoder sees chosen bit
// streams. The base input, a log written by the recorder's codec, is read
// whole.
// fuzz-runs: 4000
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/stream/Blowfish.h"
#include "fuzz/FuzzFiles.h"
#include "tracking/trips/TripCodec.h"
#include "tracking/trips/TripLogReader.h"

namespace {

const uint8_t KKey[8] = {0x3C, 0x91, 0x07, 0xE2, 0x55, 0x18, 0xA4, 0x6B};

// Enciphers every record but the key record in place, as the writer does;
// stops at a record the bytes do not hold.
void Encipher(std::vector<uint8_t>& aLog) {
    size_t at = 0;
    while (aLog.size() - at >= 3) {
        const int32_t length = aLog[at + 1] | aLog[at + 2] << 8;
        const size_t padded = size_t(TripPaddedLength(length));
        if (aLog.size() - at - 3 < padded) return;
        if (aLog[at] != ETripKey && padded > 0)
            BlowfishEncryptSwapped(aLog.data() + at + 3, int32_t(padded), KKey, 8, int32_t(padded));
        at += 3 + padded;
    }
}

// A position record of three samples, a time and an event record.
std::vector<uint8_t> BaseLog() {
    std::vector<uint8_t> log = {ETripCodec, 8, 0, 1, 1, 9, 4, 10, 1, 7, 3};
    const uint8_t time[] = {ETripTime, 8, 0, 0x80, 0x5D, 0xC5, 0x52, 0x67, 0x12, 0, 0};
    log.insert(log.end(), time, time + sizeof time);
    uint8_t record[64] = {};
    TTripCodec codec;
    codec.Configure(1, 9, 4, 1, 7, 3, 1);
    TPositionSample sample = {};
    sample.iSeconds = 1388664000;
    sample.iPosition = TPoint(742000, 4373000);
    sample.iAltitude = 40;
    const int32_t header = codec.WriteKeyframe(record, sample);
    TBitWriter writer;
    writer.Init(record + header, int32_t(sizeof record) - header);
    int32_t bits = header * 8 + codec.CodeFlag(writer, KTripFlagPosition);
    sample.iPosition.x += 30;
    bits += codec.CodeFirst(writer, sample);
    sample.iPosition.x += 100;  // a second difference of 70: an escape
    sample.iAltitude = 41;
    bits += codec.CodeNext(writer, sample);
    const int32_t bytes = (bits + 7) / 8;
    record[1] = uint8_t(bytes - 3);
    log.insert(log.end(), record, record + 3 + TripPaddedLength(bytes - 3));
    const uint8_t event[] = {ETripEvent, 5, 0, 0x80, 0x5D, 0xC5, 0x52, 3, 0, 0, 0};
    log.insert(log.end(), event, event + sizeof event);
    return log;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static CTripLogReader* reader = [] {
        CTripLogReader* made = new CTripLogReader;
        made->SetTripKey(KKey);
        std::vector<uint8_t> base = BaseLog();
        Encipher(base);
        int32_t samples = 0;
        const int32_t result = made->Read(base.data(), int32_t(base.size()), [&](const TTripLogRecord& aRecord) {
            samples += aRecord.iSampleCount;
        });
        fuzz::ExpectBase(result == CTripLogReader::KReadComplete && samples == 3, "the base trip log");
        return made;
    }();
    if (aSize > 70000) return 0;
    int32_t seen = 0;
    reader->Read(aData, int32_t(aSize), [&](const TTripLogRecord& aRecord) { seen += aRecord.iSampleCount; });
    std::vector<uint8_t> plain(aData, aData + aSize);
    Encipher(plain);
    reader->Read(plain.data(), int32_t(plain.size()), [&](const TTripLogRecord& aRecord) {
        for (int32_t i = 0; i < aRecord.iSampleCount; ++i) seen += aRecord.iSamples[i].iHasPosition;
    });
    return seen < 0;
}
