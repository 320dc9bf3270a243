/*
 * Turns correction records into one flat block of bytes and back, and keeps that block in a file.
 * Load reads the whole file and hands it to Parse; Save writes what Serialise builds, so the
 * layouts in those two must change together. A record packs its values into byte strings, and its
 * readers check the length before unpacking them. When Load or Parse refuses the bytes, the record
 * list is emptied and iRefused is set, which makes Save leave the file alone.
 */
#include "poi/corrections/MapPatchStore.h"

#include <cstring>

#include "foundation/active/Errors.h"
#include "foundation/files/GameFile.h"
#include "foundation/files/SafeFile.h"

namespace {

constexpr uint32_t KMagic = 0x4843504Eu;  // "NPCH"
constexpr uint32_t KVersion = 1;
// Four single bytes (type, share, operation and a zero) and four words (flags, time, value, length
// of the fields): 4 + 16 = 20.
constexpr int32_t KRecordHeader = 20;
constexpr int64_t KMaxStoreBytes = 64 << 20;

// Each byte is widened before the shift, since a byte of 80 hex or more shifted by 24 would not
// fit a signed int. The caller must have four bytes left.
uint32_t Word(const uint8_t* aBytes) {
    return uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24;
}

void Put(std::vector<uint8_t>& aOut, uint32_t aWord, int aBytes = 4) {
    for (int i = 0; i < aBytes; ++i) aOut.push_back(uint8_t(aWord >> (8 * i)));
}

std::string WordBytes(int32_t aWord) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[size_t(i)] = char(uint32_t(aWord) >> (8 * i));
    return out;
}

int32_t WordOf(const std::string& aBytes, size_t aAt) {
    return int32_t(Word(reinterpret_cast<const uint8_t*>(aBytes.data()) + aAt));
}

} // namespace

void TPatchRecord::AddWord(uint8_t aField, int32_t aWord) { iFields.emplace_back(aField, WordBytes(aWord)); }

void TPatchRecord::AddPoint(uint8_t aField, const TPoint& aPoint) {
    iFields.emplace_back(aField, WordBytes(aPoint.x) + WordBytes(aPoint.y));
}

// A list without pairs still adds a field, of length 0. 8192 pairs make 65536 bytes, one over
// KMaxFieldBytes, so Serialise cuts the last pair short and Lines then returns 8191.
void TPatchRecord::AddLines(const std::vector<std::pair<int32_t, int32_t>>& aLines) {
    std::string bytes;
    for (const auto& [a, b] : aLines) bytes += WordBytes(a) + WordBytes(b);
    iFields.emplace_back(EFieldLines, bytes);
}

// aNth drops only on fields whose number matches, because && skips the rest otherwise: with aNth 1
// the first match lowers it to 0 and the second is returned. The pointer leads into iFields, so
// adding a field can invalidate it.
const std::string* TPatchRecord::Field(uint8_t aField, int32_t aNth) const {
    for (const auto& field : iFields)
        if (field.first == aField && aNth-- == 0) return &field.second;
    return nullptr;
}

std::string TPatchRecord::Text(uint8_t aField, int32_t aNth) const {
    const std::string* field = Field(aField, aNth);
    return field ? *field : std::string();
}

// The size must be exactly 4, so a field made by AddByte is not taken for a word; on false aOut
// keeps its old value.
bool TPatchRecord::Word(uint8_t aField, int32_t& aOut) const {
    const std::string* field = Field(aField);
    if (!field || field->size() != 4) return false;
    aOut = WordOf(*field, 0);
    return true;
}

bool TPatchRecord::Point(uint8_t aField, TPoint& aOut) const {
    const std::string* field = Field(aField);
    if (!field || field->size() != 8) return false;
    aOut = TPoint(WordOf(*field, 0), WordOf(*field, 4));
    return true;
}

std::vector<std::pair<int32_t, int32_t>> TPatchRecord::Lines() const {
    std::vector<std::pair<int32_t, int32_t>> out;
    const std::string* field = Field(EFieldLines);
    if (!field) return out;
    // Only whole pairs are read: a field of 20 bytes gives two pairs and its last 4 bytes are
    // ignored.
    for (size_t at = 0; at + 8 <= field->size(); at += 8) out.emplace_back(WordOf(*field, at), WordOf(*field, at + 4));
    return out;
}

std::vector<int32_t> TPatchRecord::Words(uint8_t aField) const {
    std::vector<int32_t> out;
    const std::string* field = Field(aField);
    if (!field) return out;
    for (size_t at = 0; at + 4 <= field->size(); at += 4) out.push_back(WordOf(*field, at));
    return out;
}

CMapPatchStore::CMapPatchStore(const Tdes& aPath) { iPath.Copy(aPath); }

int32_t CMapPatchStore::Load() {
    iRecords.clear();
    iRefused = false;
    iError.clear();
    RGameFile file;
    // iRefused stays false here, so a later Save can create the file.
    if (file.Open(iPath) != 0) return KErrNotFound;
    const int32_t size = file.Size();
    if (size < 0 || size > KMaxStoreBytes) {
        iRefused = true;
        iError = "the store's size cannot be read or is too large";
        return KErrCorrupt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file skips the read and goes on to Parse, which refuses it as shorter than the
    // header before touching the pointer.
    if (size > 0 && file.Read(bytes.data(), size) != size) {
        iRefused = true;
        iError = "the store cannot be read whole";
        return KErrCorrupt;
    }
    return Parse(bytes.data(), int64_t(bytes.size()));
}

int32_t CMapPatchStore::Parse(const uint8_t* aBytes, int64_t aCount) {
    iRecords.clear();
    iRefused = false;
    iError.clear();
    auto refuse = [this](const char* aWhy) {
        iRecords.clear();
        iRefused = true;
        iError = aWhy;
        return KErrCorrupt;
    };
    if (aCount < KHeaderBytes) return refuse("shorter than its header");
    if (Word(aBytes) != KMagic) return refuse("not a map-correction store (no \"NPCH\")");
    if (Word(aBytes + 4) != KVersion) return refuse("a version this reader does not know");
    // Eleven words from byte 8 end at byte 52, where the record count follows; with it the header
    // comes to 56 bytes.
    for (int32_t i = 0; i < KPreferenceCount; ++i) iPreferences[i] = int32_t(Word(aBytes + 8 + 4 * i));
    const uint32_t count = Word(aBytes + 52);
    int64_t at = KHeaderBytes;
    for (uint32_t r = 0; r < count; ++r) {
        if (at + KRecordHeader > aCount) return refuse("a record passes the end of the store");
        const uint8_t* h = aBytes + at;
        TPatchRecord record;
        record.iType = h[0];
        record.iShare = h[1];
        record.iOperation = h[2];
        record.iFlags = Word(h + 4);
        record.iTime = Word(h + 8);
        record.iValue = int32_t(Word(h + 12));
        const int64_t fields = Word(h + 16);
        if (record.iType > EPatchMarkedLocation) return refuse("a record of a type this reader does not know");
        at += KRecordHeader;
        // Compares with the bytes that remain after the record header. The length was widened to
        // 64 bits, so a value above 2^31 stays positive and is refused here.
        if (fields > aCount - at) return refuse("a record's fields pass the end of the store");
        const int64_t end = at + fields;
        while (at < end) {
            if (at + 3 > end) return refuse("a field passes the end of its record");
            const uint8_t id = aBytes[at];
            const int64_t length = int64_t(aBytes[at + 1]) | int64_t(aBytes[at + 2]) << 8;
            at += 3;
            if (length > end - at) return refuse("a field passes the end of its record");
            record.iFields.emplace_back(id, std::string(reinterpret_cast<const char*>(aBytes + at), size_t(length)));
            at += length;
        }
        iRecords.push_back(std::move(record));
    }
    if (at != aCount) return refuse("bytes after the last record");
    return KErrNone;
}

std::vector<uint8_t> CMapPatchStore::Serialise() const {
    std::vector<uint8_t> out;
    Put(out, KMagic);
    Put(out, KVersion);
    for (int32_t p : iPreferences) Put(out, uint32_t(p));
    Put(out, uint32_t(iRecords.size()));
    for (const TPatchRecord& r : iRecords) {
        out.push_back(r.iType);
        out.push_back(r.iShare);
        out.push_back(r.iOperation);
        out.push_back(0);
        Put(out, r.iFlags);
        Put(out, r.iTime);
        Put(out, uint32_t(r.iValue));
        uint32_t bytes = 0;
        // Uses the same cut to KMaxFieldBytes as the loop below; if the two differed, the length
        // would not match the fields that follow. Fields of 4 and 8 bytes give (3 + 4) + (3 + 8) =
        // 18.
        for (const auto& f : r.iFields) bytes += 3 + uint32_t(std::min<size_t>(f.second.size(), KMaxFieldBytes));
        Put(out, bytes);
        for (const auto& f : r.iFields) {
            const size_t length = std::min<size_t>(f.second.size(), KMaxFieldBytes);
            out.push_back(f.first);
            Put(out, uint32_t(length), 2);
            out.insert(out.end(), f.second.begin(), f.second.begin() + std::ptrdiff_t(length));
        }
    }
    return out;
}

int32_t CMapPatchStore::Save() {
    if (iRefused) return KErrCorrupt;
    const std::vector<uint8_t> bytes = Serialise();
    CSafeFile safe(iPath);
    RGameFile out;
    bool failed = out.OpenWrite(iPath) != 0;
    if (!failed) failed = out.Write(bytes.data(), int32_t(bytes.size())) != 0;
    // A failed close counts as a failed write, so it has to come before Finish, which is told the
    // outcome.
    if (out.IsOpen() && out.Close() != 0) failed = true;
    safe.Finish(failed);
    return failed ? KErrIncompleteWrite : KErrNone;
}

int32_t CMapPatchStore::CountOfType(uint8_t aType) const {
    int32_t n = 0;
    for (const TPatchRecord& r : iRecords) n += r.iType == aType ? 1 : 0;
    return n;
}

int32_t CMapPatchStore::UnsentCount() const {
    int32_t n = 0;
    for (const TPatchRecord& r : iRecords) n += r.iShare == EShareToSend ? 1 : 0;
    return n;
}
