// The receiver protocol's frame reader: each input is read as a frame, laid
// over a valid traffic frame as damage (so that the CRC of the damaged
// frame is written anew and the fields themselves are reached), and every
// frame read is then read by each message the client knows, and its texts
// turned into device text.
// fuzz-runs: 3000
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "traffic/receiver/Pxmp.h"
#include "traffic/receiver/PxmpMessages.h"

namespace {

std::vector<uint8_t> ValidFrame() {
    PXMPBuffer* buffer = nullptr;
    pxmp_buffer_create(&buffer);
    CPelmarCommunicationMessage message(buffer);
    message.PutInt8("MessageID", int8_t(EPxmpTraffic));
    message.PutInt32("Incident Count", 2);
    message.PutInt8("Remove all", 1);
    TRdsIncidentRecord record;
    std::memcpy(record.iTable, "MC1", 4);
    record.iPrimaryLocation = 101;
    uint8_t block[KTrafficBlockBytes];
    PackIncidentBlock(record, block);
    message.PutBytes("Msg Idx 0", block, sizeof block);
    message.PutBytes("Msg Idx 1", block, sizeof block);
    message.PutText("RDS Label", "STATION1");
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    pxmp_serialize(buffer, &frame, &length);
    std::vector<uint8_t> out(frame, frame + length);
    delete[] frame;
    return out;
}

void ReadAll(const uint8_t* aData, uint32_t aSize) {
    PXMPBuffer* buffer = nullptr;
    if (pxmp_deserialize(aData, aSize, &buffer) != KPxmpOk) return;
    CPelmarCommunicationMessage message(buffer);
    CTrafficMessage traffic;
    traffic.ReadFields(message);
    CAvailCntryMessage countries;
    countries.ReadFields(message);
    CRDSFreqMessage frequency;
    frequency.ReadFields(message);
    CReceiverInfoMessage receiver;
    receiver.ReadFields(message);
    CStationHistoryMessage stations;
    stations.ReadFields(message);
    for (int32_t i = 0; i < buffer->iCount; ++i) {
        char text[64];
        Utf8ToDeviceText(buffer->iFields[i].Value(), buffer->iFields[i].iSize, text, sizeof text);
    }
    // What was read is written again and read back.
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    if (pxmp_serialize(buffer, &frame, &length) == KPxmpOk) {
        PXMPBuffer* again = nullptr;
        if (pxmp_deserialize(frame, length, &again) != KPxmpOk) __builtin_trap();
        if (again->iCount != buffer->iCount) __builtin_trap();
        pxmp_buffer_free(again);
        delete[] frame;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::vector<uint8_t> valid = ValidFrame();
    static const bool checked = [] {
        PXMPBuffer* buffer = nullptr;
        fuzz::ExpectBase(pxmp_deserialize(valid.data(), uint32_t(valid.size()), &buffer) == KPxmpOk &&
                             buffer->iCount == 6,
                         "the valid traffic frame");
        pxmp_buffer_free(buffer);
        return true;
    }();
    (void)checked;
    if (aSize > (1u << 20)) return 0;
    ReadAll(aData, uint32_t(aSize));
    // The input as damage over the valid frame: pairs of (offset, byte).
    std::vector<uint8_t> damaged = valid;
    for (size_t k = 0; k + 1 < aSize; k += 2) damaged[12 + aData[k] % (damaged.size() - 16)] = aData[k + 1];
    const uint32_t c = PxmpCrc(damaged.data(), damaged.size() - 4);
    std::memcpy(damaged.data() + damaged.size() - 4, &c, 4);
    ReadAll(damaged.data(), uint32_t(damaged.size()));
    return 0;
}
