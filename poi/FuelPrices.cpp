#include "poi/FuelPrices.h"

#include <cstring>

#include "foundation/active/Errors.h"
#include "foundation/files/GameFile.h"
#include "foundation/files/SafeFile.h"

namespace {

uint32_t Word(const uint8_t* aBytes) {
    return uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24;
}

void PutWord(uint8_t* aOut, uint32_t aWord) {
    for (int i = 0; i < 4; ++i) aOut[i] = uint8_t(aWord >> (8 * i));
}

int32_t ReadWhole(const Tdes& aPath, std::vector<uint8_t>& aOut) {
    RGameFile file;
    if (file.Open(aPath) != 0) return KErrNotFound;
    const int32_t size = file.Size();
    if (size < 0 || size > (64 << 20)) return KErrCorrupt;
    aOut.resize(size_t(size));
    if (size > 0 && file.Read(aOut.data(), size) != size) return KErrCorrupt;
    return KErrNone;
}

} // namespace

int32_t CPoiFuelPrices::Check(const uint8_t* aBytes, int32_t aCount, int32_t* aFuelType) {
    if (!aBytes || aCount < KHeaderBytes) return KErrCorrupt;
    int32_t version = -1;
    if (std::memcmp(aBytes, "FPF0", 4) == 0) version = 0;
    else if (std::memcmp(aBytes, "FPF1", 4) == 0) version = 1;
    if (version < 0) return KErrCorrupt;
    const uint32_t type = Word(aBytes + 4);
    if (type < 1 || type > 14) return KErrCorrupt;
    const uint64_t count = Word(aBytes + 36);
    if (uint64_t(KHeaderBytes) + count * uint64_t(version ? 3 : 2) != uint64_t(aCount)) return KErrCorrupt;
    if (aFuelType) *aFuelType = int32_t(type);
    return KErrNone;
}

int32_t CPoiFuelPrices::Open(const Tdes& aPath) {
    iOpen = false;
    std::vector<uint8_t> bytes;
    const int32_t read = ReadWhole(aPath, bytes);
    if (read != KErrNone) return read;
    return OpenBytes(bytes.data(), int32_t(bytes.size()));
}

int32_t CPoiFuelPrices::OpenBytes(const uint8_t* aBytes, int32_t aCount) {
    iOpen = false;
    iRecords.clear();
    if (Check(aBytes, aCount) != KErrNone) return KErrCorrupt;
    iVersion = aBytes[3] == '1' ? 1 : 0;
    iFuelType = int32_t(Word(aBytes + 4));
    iArea = TRect(int32_t(Word(aBytes + 8)), int32_t(Word(aBytes + 12)), int32_t(Word(aBytes + 16)),
                  int32_t(Word(aBytes + 20)));
    iAreaTime = Word(aBytes + 24);
    iMapTime = Word(aBytes + 28);
    iReferenceTime = Word(aBytes + 32);
    iCount = int32_t(Word(aBytes + 36));
    iRecords.assign(aBytes + KHeaderBytes, aBytes + aCount);
    iOpen = true;
    return KErrNone;
}

int32_t CPoiFuelPrices::Price(uint32_t aRecord, int32_t& aPrice, int32_t& aAgeDays) const {
    aPrice = aAgeDays = 0;
    if (!iOpen || aRecord >= uint32_t(iCount)) return 0;
    const size_t size = iVersion ? 3 : 2;
    const uint8_t* r = iRecords.data() + size_t(aRecord) * size;
    aPrice = int32_t(r[0]) | int32_t(r[1]) << 8;
    if (iVersion) aAgeDays = r[2];
    return 1;
}

uint32_t CPoiFuelPrices::PriceTime(uint32_t aRecord) const {
    if (!iOpen || iVersion == 0) return 0;
    int32_t price = 0, age = 0;
    Price(aRecord, price, age);
    const int64_t time = int64_t(iReferenceTime) - int64_t(age) * KSecondsPerDay;
    return time > 0 ? uint32_t(time) : 0;
}

CFuelPriceStore::CFuelPriceStore(const Tdes& aPath) { iPath.Copy(aPath); }

int32_t CFuelPriceStore::Load() { return iPrices.Open(iPath); }

int32_t CFuelPriceStore::ApplyUpdate(const uint8_t* aBytes, int32_t aCount, int32_t aFuelType, int32_t aAreaKind,
                                     const TRect& aArea, int64_t aClockSeconds, int32_t aLink) {
    int32_t type = 0;
    if (CPoiFuelPrices::Check(aBytes, aCount, &type) != KErrNone || type != aFuelType) return KErrBadInput;
    std::vector<uint8_t> file(aBytes, aBytes + aCount);
    const uint32_t clock = aClockSeconds > 0 && aClockSeconds < 0xFFFFFFFFLL ? uint32_t(aClockSeconds) : 0;
    if (aAreaKind == EArea) {
        PutWord(file.data() + 8, uint32_t(aArea.left));
        PutWord(file.data() + 12, uint32_t(aArea.top));
        PutWord(file.data() + 16, uint32_t(aArea.right));
        PutWord(file.data() + 20, uint32_t(aArea.bottom));
        PutWord(file.data() + 24, clock);
    } else {
        PutWord(file.data() + 28, clock);
    }
    CSafeFile safe(iPath);
    RGameFile out;
    bool failed = out.OpenWrite(iPath) != 0;
    if (!failed) failed = out.Write(file.data(), int32_t(file.size())) != 0;
    if (out.IsOpen() && out.Close() != 0) failed = true;
    safe.Finish(failed);
    if (failed) return KErrIncompleteWrite;
    iLastLink = aLink;
    iPrices.OpenBytes(file.data(), int32_t(file.size()));
    return KErrNone;
}
