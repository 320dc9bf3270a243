/*
 * Translates between the named fields of receiver frames and typed message objects, and runs the
 * client link that carries them. Outgoing, a link method fills a message and Send writes its id
 * and fields into a fresh buffer and hands that to the connection. Incoming, Poll takes a frame
 * into the single slot iReceived, then Dispatch picks a factory by id, lets the new message read
 * its fields and passes it to the handler, which calls the tuner. Open has to come first, as it
 * creates the connection handle that the sends, Connect and Poll depend on. Methods here return 1
 * or 0, while the client's iStatus keeps the protocol code.
 */
#include "traffic/receiver/PxmpMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Send writes the id under this name and Dispatch looks it up under the same one, so both ends of
// the link depend on its exact spelling.
constexpr const char* KMessageId = "MessageID";

// One letter and its device form: U+010D becomes the two bytes 99, 171, while U+0141 has mark 0
// and becomes the single byte 189.
struct TLetterMapping {
    uint16_t iCodePoint;
    uint8_t iBase;
    uint8_t iMark;  // 0: the base byte alone
};

// Latin Extended-A letters the device writes as a base letter and a mark
// (171 caron or breve, 172 acute, 173 ogonek, cedilla or comma below, 174
// macron or stroke, 175 dot above or ring, 39 the caron as an apostrophe),
// or as one byte of their own; sorted by code point.
constexpr TLetterMapping KLetters[] = {
{0x0100, 65, 174},
{0x0101, 97, 174},
{0x0102, 65, 171},
{0x0103, 97, 171},
{0x0104, 65, 173},
{0x0105, 97, 173},
{0x0106, 67, 172},
{0x0107, 99, 172},
{0x010A, 67, 175},
{0x010B, 99, 175},
{0x010C, 67, 171},
{0x010D, 99, 171},
{0x010E, 68, 171},
{0x010F, 100, 39},
{0x0112, 69, 174},
{0x0113, 101, 174},
{0x0114, 69, 171},
{0x0115, 101, 171},
{0x0116, 69, 175},
{0x0117, 101, 175},
{0x0118, 69, 173},
{0x0119, 101, 173},
{0x011A, 69, 171},
{0x011B, 101, 171},
{0x011E, 71, 171},
{0x011F, 103, 171},
{0x0120, 71, 175},
{0x0121, 103, 175},
{0x0122, 71, 173},
{0x0123, 103, 175},
{0x0126, 72, 174},
{0x0127, 104, 174},
{0x012A, 73, 174},
{0x012B, 105, 174},
{0x012C, 73, 171},
{0x012D, 105, 171},
{0x012E, 108, 0},
{0x012F, 106, 173},
{0x0130, 73, 0},
{0x0131, 167, 0},
{0x0132, 121, 0},
{0x0133, 89, 0},
{0x0136, 75, 173},
{0x0137, 107, 173},
{0x0138, 107, 0},
{0x0139, 76, 172},
{0x013A, 108, 172},
{0x013B, 76, 173},
{0x013C, 108, 173},
{0x013D, 76, 175},
{0x013E, 108, 39},
{0x0141, 189, 0},
{0x0142, 190, 0},
{0x0143, 78, 172},
{0x0144, 110, 172},
{0x0145, 78, 173},
{0x0146, 110, 173},
{0x0147, 78, 171},
{0x0148, 110, 171},
{0x014C, 79, 174},
{0x014D, 111, 174},
{0x014E, 79, 171},
{0x014F, 111, 171},
{0x0150, 214, 0},
{0x0151, 246, 0},
{0x0154, 82, 172},
{0x0155, 114, 172},
{0x0156, 82, 173},
{0x0157, 114, 173},
{0x0158, 82, 171},
{0x0159, 114, 171},
{0x015A, 83, 172},
{0x015B, 115, 172},
{0x015E, 83, 173},
{0x015F, 115, 173},
{0x0160, 83, 171},
{0x0161, 115, 171},
{0x0162, 84, 173},
{0x0163, 116, 173},
{0x0164, 84, 171},
{0x0165, 116, 39},
{0x016A, 85, 174},
{0x016B, 117, 174},
{0x016C, 85, 171},
{0x016D, 117, 171},
{0x016E, 85, 175},
{0x016F, 117, 175},
{0x0170, 220, 0},
{0x0171, 252, 0},
{0x0172, 85, 173},
{0x0173, 117, 173},
{0x0179, 90, 172},
{0x017A, 122, 172},
{0x017B, 90, 175},
{0x017C, 122, 175},
{0x017D, 90, 171},
{0x017E, 122, 171},
{0x017F, 108, 0}};

// Binary search, so it relies on KLetters staying sorted; an entry out of order could make its
// neighbours unfindable too. A gap gives null: for U+0108 the search lands on 0x010A, which does
// not match.
const TLetterMapping* FindLetter(uint32_t aCodePoint) {
    const TLetterMapping* end = KLetters + sizeof KLetters / sizeof KLetters[0];
    const TLetterMapping* at = std::lower_bound(
        KLetters, end, aCodePoint, [](const TLetterMapping& aM, uint32_t aCp) { return aM.iCodePoint < aCp; });
    return at != end && at->iCodePoint == aCodePoint ? at : nullptr;
}

// The incident block is big-endian, unlike the little-endian frame around it: bytes 12 34 (hex)
// give 0x1234. Reading byte by byte also allows the odd offsets at which some fields lie.
uint16_t Be16(const uint8_t* aIn) { return uint16_t(aIn[0] << 8 | aIn[1]); }
uint32_t Be32(const uint8_t* aIn) {
    return uint32_t(aIn[0]) << 24 | uint32_t(aIn[1]) << 16 | uint32_t(aIn[2]) << 8 | aIn[3];
}
void PutBe16(uint8_t* aOut, uint16_t aValue) {
    aOut[0] = uint8_t(aValue >> 8);
    aOut[1] = uint8_t(aValue);
}
void PutBe32(uint8_t* aOut, uint32_t aValue) {
    for (int k = 0; k < 4; ++k) aOut[k] = uint8_t(aValue >> (24 - 8 * k));
}

}  // namespace

// ---- the incident block ---------------------------------------------------------------------

void UnpackIncidentBlock(const uint8_t* aBlock, TRdsIncidentRecord& aOut) {
    // Resets the record first, so nothing from an earlier message survives in a reused element.
    aOut = TRdsIncidentRecord();
    // Four bytes are copied but the last is overwritten with zero, so the table text is at most
    // three characters and is terminated whatever the block holds. PackIncidentBlock accordingly
    // writes three bytes and leaves the fourth zero.
    std::memcpy(aOut.iTable, aBlock, 4);
    aOut.iTable[3] = 0;
    aOut.iInverted = aBlock[4];
    aOut.iMessageNumber = Be32(aBlock + 5);
    aOut.iCancelled = aBlock[9];
    // The cast restores the sign: FF FF arrives as 65535 and becomes -1. The extent of the cast
    // must match the field width, as with the one-byte iLength below.
    aOut.iPrimaryLocation = int16_t(Be16(aBlock + 10));
    aOut.iOffset = Be16(aBlock + 12);
    aOut.iExtraLength = aBlock[14];
    aOut.iExtent = aBlock[15];
    aOut.iDirection = aBlock[16];
    aOut.iLength = int8_t(aBlock[17]);
    aOut.iFirstSpeed = aBlock[18];
    aOut.iSecondSpeed = aBlock[19];
    aOut.iDelay = Be16(aBlock + 20);
    for (int k = 0; k < 4; ++k) {
        // Four entries of 9 bytes start at offset 22: the last one begins at 49 and ends at 57,
        // directly before iKind at 58.
        const uint8_t* e = aBlock + 22 + 9 * k;
        TRdsEventEntry& entry = aOut.iEvents[k];
        entry.iValue = Be16(e);
        entry.iEventCode = Be16(e + 2);
        entry.iQuantifierType = e[4];
        entry.iQuantifierValue = Be16(e + 5);
        entry.iQuantifierExponent = int16_t(Be16(e + 7));
    }
    aOut.iKind = int16_t(Be16(aBlock + 58));
    aOut.iRelativeSpeed = int8_t(aBlock[60]);
    aOut.iLongLived = aBlock[61];
    aOut.iLastFlag = aBlock[62];
}

// The inverse of UnpackIncidentBlock, with the same offsets; a change to the layout has to be made
// in both. aBlock must have room for KTrafficBlockBytes.
void PackIncidentBlock(const TRdsIncidentRecord& aRecord, uint8_t* aBlock) {
    // Clears the bytes that no field below writes, such as byte 3, so no stale stack contents go
    // out on the wire.
    std::memset(aBlock, 0, KTrafficBlockBytes);
    std::memcpy(aBlock, aRecord.iTable, 3);
    aBlock[4] = aRecord.iInverted;
    PutBe32(aBlock + 5, aRecord.iMessageNumber);
    aBlock[9] = aRecord.iCancelled;
    PutBe16(aBlock + 10, uint16_t(aRecord.iPrimaryLocation));
    PutBe16(aBlock + 12, aRecord.iOffset);
    aBlock[14] = aRecord.iExtraLength;
    aBlock[15] = aRecord.iExtent;
    aBlock[16] = aRecord.iDirection;
    aBlock[17] = uint8_t(aRecord.iLength);
    aBlock[18] = aRecord.iFirstSpeed;
    aBlock[19] = aRecord.iSecondSpeed;
    PutBe16(aBlock + 20, aRecord.iDelay);
    for (int k = 0; k < 4; ++k) {
        uint8_t* e = aBlock + 22 + 9 * k;
        const TRdsEventEntry& entry = aRecord.iEvents[k];
        PutBe16(e, entry.iValue);
        PutBe16(e + 2, entry.iEventCode);
        e[4] = entry.iQuantifierType;
        PutBe16(e + 5, entry.iQuantifierValue);
        PutBe16(e + 7, uint16_t(entry.iQuantifierExponent));
    }
    PutBe16(aBlock + 58, uint16_t(aRecord.iKind));
    aBlock[60] = uint8_t(aRecord.iRelativeSpeed);
    aBlock[61] = aRecord.iLongLived;
    aBlock[62] = aRecord.iLastFlag;
}

// ---- texts ----------------------------------------------------------------------------------

std::string DeviceTextToUtf8(const char* aText) {
    std::string out;
    for (const char* p = aText ? aText : ""; *p; ++p) {
        const uint8_t b = uint8_t(*p);
        if (b < 0x80) {
            out += char(b);
        } else {
            out += char(0xC0 | (b >> 6));
            out += char(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// Decodes one code point at a time and writes its device form. Ill-formed input or a full output
// ends the text early but still returns true with what was converted so far; false means the
// arguments were refused and aOut was not touched.
bool Utf8ToDeviceText(const uint8_t* aBytes, uint32_t aLength, char* aOut, uint32_t aCapacity) {
    // The size test is on the UTF-8 length, not on the converted one, so a text longer than
    // aCapacity is refused even if its device form would fit.
    if (!aOut || aCapacity == 0 || aLength > aCapacity) return false;
    uint32_t written = 0;
    uint32_t at = 0;
    // Writes all of aCount or nothing, so a base letter is not stored without its mark, and holds
    // back one byte for the terminator.
    auto put = [&](const uint8_t* aData, uint32_t aCount) {
        if (written + aCount > aCapacity - 1) return false;
        std::memcpy(aOut + written, aData, aCount);
        written += aCount;
        return true;
    };
    while (at < aLength && aBytes[at] != 0) {
        const uint8_t lead = aBytes[at];
        uint32_t cp = 0;
        int32_t more = 0;
        if (lead < 0x80) cp = lead;
        else if ((lead & 0xE0) == 0xC0) cp = lead & 0x1F, more = 1;
        else if ((lead & 0xF0) == 0xE0) cp = lead & 0x0F, more = 2;
        else if ((lead & 0xF8) == 0xF0) cp = lead & 0x07, more = 3;
        else break;  // ill-formed: the text ends
        // Stops when the sequence runs past the input, before its bytes are read: a two-byte lead
        // at index 4 of 5 gives 4 + 1 >= 5. The test on more exempts single bytes.
        if (at + uint32_t(more) >= aLength && more) break;
        bool bad = false;
        for (int32_t k = 1; k <= more; ++k) {
            const uint8_t c = aBytes[at + uint32_t(k)];
            // A zero byte inside a sequence fails this test as well, so the text cannot run on
            // past a terminator.
            if ((c & 0xC0) != 0x80) bad = true;
            cp = cp << 6 | (c & 0x3F);
        }
        if (bad) break;
        // Overlong forms are ill-formed too.
        if ((more == 1 && cp < 0x80) || (more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000)) break;
        at += uint32_t(more) + 1;
        // Surrogates and values above U+10FFFF do not end the text; the replacement lies above the
        // letter table and comes out as a question mark below.
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
        uint8_t bytes[2];
        uint32_t count = 1;
        // Code points below 0x100 are copied as they are, which keeps mark bytes such as 171
        // intact. From 0x100 to 0x1FF the table decides, and what it lacks, like anything higher,
        // becomes a question mark.
        if (cp < 0x100) {
            bytes[0] = uint8_t(cp);
        } else if (const TLetterMapping* m = cp < 0x200 ? FindLetter(cp) : nullptr) {
            bytes[0] = m->iBase;
            if (m->iMark) bytes[1] = m->iMark, count = 2;
        } else {
            bytes[0] = '?';
        }
        if (!put(bytes, count)) break;
    }
    // The space for this zero is assured, since put stops at aCapacity - 1.
    aOut[written] = 0;
    return true;
}

// ---- the message wrapper --------------------------------------------------------------------

CPelmarCommunicationMessage::~CPelmarCommunicationMessage() {
    // The wrapper owns the buffer it was given, so code that passes one in must not free it as
    // well.
    if (iBuffer) pxmp_buffer_free(iBuffer);
}

// The Put methods turn the protocol code into 1 for success and 0 for failure; the exact code is
// not kept.
int32_t CPelmarCommunicationMessage::PutInt8(const char* aName, int8_t aValue) {
    return pxmp_buffer_put_8(iBuffer, aName, EPxmpInt8, uint8_t(aValue)) == KPxmpOk;
}
// On failure aOut keeps its old value. The ReadFields methods build on this: a field absent from
// the frame leaves the member as it was.
int32_t CPelmarCommunicationMessage::GetInt8(const char* aName, int8_t& aOut) const {
    uint8_t v = 0;
    if (pxmp_buffer_get_8(iBuffer, aName, &v) != KPxmpOk) return 0;
    aOut = int8_t(v);
    return 1;
}
int32_t CPelmarCommunicationMessage::PutUInt16(const char* aName, uint16_t aValue) {
    return pxmp_buffer_put_16(iBuffer, aName, EPxmpUInt16, aValue) == KPxmpOk;
}
int32_t CPelmarCommunicationMessage::GetUInt16(const char* aName, uint16_t& aOut) const {
    uint16_t v = 0;
    if (pxmp_buffer_get_16(iBuffer, aName, &v) != KPxmpOk) return 0;
    aOut = v;
    return 1;
}
int32_t CPelmarCommunicationMessage::PutInt32(const char* aName, int32_t aValue) {
    return pxmp_buffer_put_32(iBuffer, aName, EPxmpInt32, uint32_t(aValue)) == KPxmpOk;
}
int32_t CPelmarCommunicationMessage::GetInt32(const char* aName, int32_t& aOut) const {
    uint32_t v = 0;
    if (pxmp_buffer_get_32(iBuffer, aName, &v) != KPxmpOk) return 0;
    aOut = int32_t(v);
    return 1;
}
// Callers pass device bytes; the wire carries UTF-8, so a text can take more bytes there than
// strlen(aText).
int32_t CPelmarCommunicationMessage::PutText(const char* aName, const char* aText) {
    return pxmp_buffer_put_text(iBuffer, aName, DeviceTextToUtf8(aText).c_str()) == KPxmpOk;
}
// Reads the stored bytes whatever the field's type code. A value larger than aCapacity gives 0 and
// leaves aOut alone, rather than a shortened text.
int32_t CPelmarCommunicationMessage::GetText(const char* aName, char* aOut, uint32_t aCapacity) const {
    int32_t index = 0;
    if (pxmp_buffer_find(iBuffer, aName, &index) != KPxmpOk) return 0;
    const PXMPField& f = iBuffer->iFields[index];
    return Utf8ToDeviceText(f.Value(), f.iSize, aOut, aCapacity) ? 1 : 0;
}
int32_t CPelmarCommunicationMessage::PutBytes(const char* aName, const void* aData, uint32_t aLength) {
    return pxmp_buffer_put_bytes(iBuffer, aName, aData, aLength) == KPxmpOk;
}
int32_t CPelmarCommunicationMessage::GetBytes(const char* aName, void* aOut, uint32_t aCapacity) const {
    return pxmp_buffer_get_bytes(iBuffer, aName, aOut, aCapacity) == KPxmpOk;
}

// ---- messages -------------------------------------------------------------------------------

int32_t CPXMPMessage::Send(CPelmarCommunicationClient& aClient) const {
    PXMPBuffer* buffer = nullptr;
    // Nothing has been allocated for the wrapper to own yet, so a failure here can return
    // directly.
    if ((aClient.iStatus = pxmp_buffer_create(&buffer)) != KPxmpOk) return 0;
    // From here the wrapper frees the buffer on return; the raw pointer stays valid for pxmp_send
    // because message outlives that call.
    CPelmarCommunicationMessage message(buffer);
    // The id travels as a signed byte and Dispatch casts it back, which keeps the bits: 200 goes
    // out as -56 and is looked up as 200.
    message.PutInt8(KMessageId, int8_t(MessageId()));
    WriteFields(message);
    aClient.iStatus = aClient.Connection() ? pxmp_send(aClient.Connection(), buffer) : KPxmpErrNullHandle;
    return aClient.iStatus == KPxmpOk ? 1 : 0;
}

// iCount can hold whatever number the peer sent, so code that walks iRecords should take its bound
// from here: -5 gives 0, and a count above the array gives KMaxTrafficRecords.
int32_t CTrafficMessage::RecordCount() const { return std::clamp(iCount, 0, KMaxTrafficRecords); }

int32_t CTrafficMessage::ReadFields(CPelmarCommunicationMessage& aMessage) {
    aMessage.GetInt32("Incident Count", iCount);
    aMessage.GetInt8("Remove all", iRemoveAll);
    // The second condition keeps a large count from the frame inside iRecords; a negative count
    // reads nothing.
    for (int32_t i = 0; i < iCount && i < KMaxTrafficRecords; ++i) {
        // Zeroed for each record, so a missing block field yields an all-zero record instead of
        // the previous one's bytes.
        uint8_t block[KTrafficBlockBytes] = {};
        char name[24];
        std::snprintf(name, sizeof name, "Msg Idx %d", int(i));
        aMessage.GetBytes(name, block, sizeof block);
        UnpackIncidentBlock(block, iRecords[i]);
    }
    return 1;
}

int32_t CTrafficMessage::WriteFields(CPelmarCommunicationMessage& aMessage) const {
    aMessage.PutInt32("Incident Count", iCount);
    aMessage.PutInt8("Remove all", iRemoveAll);
    for (int32_t i = 0; i < RecordCount(); ++i) {
        uint8_t block[KTrafficBlockBytes];
        PackIncidentBlock(iRecords[i], block);
        char name[24];
        std::snprintf(name, sizeof name, "Msg Idx %d", int(i));
        aMessage.PutBytes(name, block, sizeof block);
    }
    return 1;
}

int32_t CAvailCntryMessage::ReadFields(CPelmarCommunicationMessage& aMessage) {
    aMessage.GetInt8("All Items BufferSize", iListLength);
    // The length is a signed byte on the wire; going through uint8_t reads -56 as 200 instead of a
    // negative size. The clamp keeps the capacity within iList and at least 1, as GetText refuses
    // 0.
    const uint32_t capacity = std::clamp<int32_t>(uint8_t(iListLength), 1, int32_t(sizeof iList));
    aMessage.GetText("All Items", iList, capacity);
    int8_t countryLength = 0;
    aMessage.GetInt8("Current Country Len", countryLength);
    aMessage.GetText("Current Country", iCountry, std::clamp<uint32_t>(uint8_t(countryLength), 1, 4));
    aMessage.GetInt8("Is USA", iIsUsa);
    return 1;
}

int32_t CAvailCntryMessage::WriteFields(CPelmarCommunicationMessage& aMessage) const {
    aMessage.PutInt8("All Items BufferSize", iListLength);
    aMessage.PutText("All Items", iList);
    // The length counts the terminator, so a three-letter country sends 4, which is also the upper
    // bound ReadFields accepts.
    aMessage.PutInt8("Current Country Len", int8_t(std::strlen(iCountry) + 1));
    aMessage.PutText("Current Country", iCountry);
    aMessage.PutInt8("Is USA", iIsUsa);
    return 1;
}

int32_t CRDSFreqMessage::ReadFields(CPelmarCommunicationMessage& aMessage) {
    aMessage.GetInt32("Frequency", iFrequency);
    aMessage.GetText("RDS Label", iLabel, sizeof iLabel);
    return 1;
}

int32_t CRDSFreqMessage::WriteFields(CPelmarCommunicationMessage& aMessage) const {
    aMessage.PutInt32("Frequency", iFrequency);
    aMessage.PutText("RDS Label", iLabel);
    return 1;
}

int32_t CReceiverInfoMessage::ReadFields(CPelmarCommunicationMessage& aMessage) {
    aMessage.GetInt32("Receiver", iReceiver);
    aMessage.GetInt32("PXReceiver", iPxReceiver);
    return 1;
}

int32_t CReceiverInfoMessage::WriteFields(CPelmarCommunicationMessage& aMessage) const {
    aMessage.PutInt32("Receiver", iReceiver);
    aMessage.PutInt32("PXReceiver", iPxReceiver);
    return 1;
}

int32_t CSetFrequencyMessage::ReadFields(CPelmarCommunicationMessage& aMessage) {
    aMessage.GetInt32("Frequency", iFrequency);
    return 1;
}

int32_t CSetFrequencyMessage::WriteFields(CPelmarCommunicationMessage& aMessage) const {
    aMessage.PutInt32("Frequency", iFrequency);
    return 1;
}

int32_t CStationHistoryMessage::ReadFields(CPelmarCommunicationMessage& aMessage) {
    int32_t n = 0;
    aMessage.GetInt32("Number of Stations", n);
    n = std::max(n, 0);
    // iByteLength counts bytes, two per station, so three stations give 6. Doubling in 64 bits
    // avoids overflow for a huge count: 2,000,000,000 would not fit 32 bits once doubled.
    iByteLength = std::min(2 * int64_t(n), int64_t(2 * KMaxStations));
    for (int32_t i = 0; i < std::min(n, KMaxStations); ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "Station %d", int(i));
        aMessage.GetUInt16(name, iStations[i]);
    }
    return 1;
}

int32_t CStationHistoryMessage::WriteFields(CPelmarCommunicationMessage& aMessage) const {
    // Back from bytes to stations; an odd length drops the half entry, so 7 gives 3.
    const int32_t n = std::clamp(iByteLength, 0, 2 * KMaxStations) / 2;
    aMessage.PutInt32("Number of Stations", n);
    for (int32_t i = 0; i < n; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "Station %d", int(i));
        aMessage.PutUInt16(name, iStations[i]);
    }
    return 1;
}

// Linear search in registration order: with two factories for one id, the earlier one wins. Null
// means that no message can be built for the id.
IPXMPMessageFactory* CPXMPFactoryRegistry::FindFactory(uint8_t aId) const {
    for (int32_t i = 0; i < iCount; ++i)
        if (iFactories[i]->MessageId() == aId) return iFactories[i];
    return nullptr;
}

// ---- the client -----------------------------------------------------------------------------

int32_t CPelmarCommunicationClient::Create(uint32_t aIdentity1, uint32_t aIdentity2) {
    // Releases an earlier handle and any undispatched frame, so that calling Create again does not
    // leak them.
    Close();
    iStatus = pxmp_connection_create(&iConnection, -2, aIdentity1, aIdentity2);
    return iStatus == KPxmpOk ? 1 : 0;
}

int32_t CPelmarCommunicationClient::Connect(const char* aAddress, int64_t aTimeout) {
    iStatus = iConnection ? pxmp_connect(iConnection, aAddress, aTimeout) : KPxmpErrNullHandle;
    return iStatus == KPxmpOk ? 1 : 0;
}

// Clears each pointer after freeing it, so repeated calls do nothing further. iStatus is left as
// it was.
void CPelmarCommunicationClient::Close() {
    if (iReceived) pxmp_buffer_free(iReceived);
    iReceived = nullptr;
    if (iConnection) pxmp_connection_free(iConnection);
    iConnection = nullptr;
}

int32_t CPelmarCommunicationClient::Poll() {
    if (!iConnection || iConnection->iReceiveState == EPxmpClosed) return 0;
    // A zero time-out just asks whether data is there. Having none is the normal case, so iStatus
    // is not changed for it.
    if (pxmp_wait_readable(iConnection, 0) != KPxmpOk) return 0;
    PXMPBuffer* buffer = nullptr;
    iStatus = pxmp_receive(iConnection, &buffer);
    if (iStatus != KPxmpOk) return 0;
    // There is one slot, so a frame that was not dispatched is replaced by the newer one. This
    // happens after a successful receive, so a failed one leaves the old frame in place.
    if (iReceived) pxmp_buffer_free(iReceived);
    iReceived = buffer;
    return 1;
}

int32_t CPelmarCommunicationClient::Dispatch() {
    if (!iReceived) return 0;
    CPelmarCommunicationMessage received(iReceived);
    // The local wrapper now owns the buffer. Clearing the slot before the handler runs keeps a
    // Close or Poll called from there from freeing it a second time.
    iReceived = nullptr;
    // A frame without an id field keeps this value and is looked up like any other; without a
    // factory for it, the frame is dropped.
    int8_t id = int8_t(EPxmpNoId);
    received.GetInt8(KMessageId, id);
    IPXMPMessageFactory* factory = iRegistry.FindFactory(uint8_t(id));
    CPXMPMessage* message = factory ? factory->CreateMessage() : nullptr;
    if (!message) return 0;
    if (!message->ReadFields(received)) {
        delete message;
        return 0;
    }
    // A handler that sets this to 0 keeps the message and takes over deleting it. Without a
    // handler the message is deleted and the result is still 1.
    int32_t deleteAfter = 1;
    if (iHandler) iHandler->OnMessage(*message, *this, deleteAfter);
    if (deleteAfter) delete message;
    return 1;
}

// The casts rely on each factory creating the type that belongs to its id. deleteAfter is left at
// 1, so the message dies after this returns and the tuner must copy what it wants to keep.
void CRDSNavEventHandler::OnMessage(CPXMPMessage& aMessage, CPelmarCommunicationClient&, int32_t&) {
    switch (aMessage.MessageId()) {
    case EPxmpTraffic: iTuner.OnTrafficMessage(static_cast<CTrafficMessage&>(aMessage)); break;
    case EPxmpFrequency: {
        auto& m = static_cast<CRDSFreqMessage&>(aMessage);
        iTuner.OnFrequencyMessage(m.iFrequency, m.iLabel);
        break;
    }
    case EPxmpReceiverInfo: {
        auto& m = static_cast<CReceiverInfoMessage&>(aMessage);
        iTuner.OnReceiverInfo(m.iReceiver, m.iPxReceiver);
        break;
    }
    case EPxmpStationHistory: iTuner.OnStationHistory(static_cast<CStationHistoryMessage&>(aMessage)); break;
    // Other ids are read and then ignored; Dispatch deletes them as usual.
    default: break;
    }
}

// ---- the link -------------------------------------------------------------------------------

CRDSNavConnection::CRDSNavConnection(MRdsNavMessages& aTuner) : iClient(iRegistry), iHandler(aTuner) {
    // The registry is filled with addresses of this object's own members, so they are valid only
    // as long as it lives and stays in place. A received id needs a factory registered here to get
    // past Dispatch.
    iRegistry.Clear();
    iRegistry.RegisterFactory(&iTrafficFactory);
    iRegistry.RegisterFactory(&iCountriesFactory);
    iRegistry.RegisterFactory(&iFrequencyFactory);
    iRegistry.RegisterFactory(&iReceiverFactory);
    iRegistry.RegisterFactory(&iStationsFactory);
}

// When the connection attempt fails, the handle and handler remain, so RequestTrafficInfo and
// SendCountries can try again through Connect.
int32_t CRDSNavConnection::Open() {
    if (!iClient.Create(1, 1)) return 0;
    iClient.SetHandler(&iHandler);
    return Connect();
}

int32_t CRDSNavConnection::Connect() {
    if (iConnected) return 1;
    // No handle exists before Open or after Disconnect, so Connect alone cannot revive the link
    // then.
    if (!iClient.Connection()) return 0;
    if (!iClient.Connect(iAddress.c_str(), KReceiverConnectUs)) return 0;
    iConnected = 1;
    return 1;
}

void CRDSNavConnection::Poll() {
    // Takes at most one frame per call; further waiting frames need further calls.
    if (iConnected && iClient.Poll()) iClient.Dispatch();
}

int32_t CRDSNavConnection::RequestTrafficInfo() {
    // Connects on demand, as SendCountries does; SetFrequency and SendKill instead return 0
    // without a connection.
    if (!iConnected && !Connect()) return 0;
    return iRequest.Send(iClient);
}

int32_t CRDSNavConnection::SetFrequency(int32_t aFrequency) {
    if (!iConnected) return 0;
    iSetFrequency.iFrequency = aFrequency;
    return iSetFrequency.Send(iClient);
}

int32_t CRDSNavConnection::SendCountries(int32_t aLength, const char* aList, const char* aCountry, int32_t aIsUsa) {
    if (!iConnected && !Connect()) return 0;
    // Both texts are cleared first because strncpy adds no terminator when it stops at its limit,
    // and iCountries is reused from call to call.
    std::memset(iCountries.iList, 0, sizeof iCountries.iList);
    if (aLength <= 0 || !aList) {
        // An empty list still has length 1, for its terminator.
        iCountries.iListLength = 1;
    } else {
        const int32_t length = std::min<int32_t>(aLength, int32_t(sizeof iCountries.iList));
        // aLength includes the terminator: 8 copies at most 7 characters and leaves the last byte
        // zero from the memset.
        std::strncpy(iCountries.iList, aList, size_t(length - 1));
        iCountries.iListLength = int8_t(std::min(length, 127));
    }
    std::memset(iCountries.iCountry, 0, sizeof iCountries.iCountry);
    if (aCountry) std::strncpy(iCountries.iCountry, aCountry, 3);
    iCountries.iIsUsa = int8_t(aIsUsa ? 1 : 0);
    return iCountries.Send(iClient);
}

// Leaves the connection open after sending; releasing it is up to Disconnect.
int32_t CRDSNavConnection::SendKill() {
    if (!iConnected) return 0;
    return iKill.Send(iClient);
}

void CRDSNavConnection::Disconnect() {
    // Frees the handle along with any undispatched frame, so the link needs Open before it can be
    // used again.
    iClient.Close();
    iConnected = 0;
}
