#include "DataCore/Database/records/CityTable.h"

#include <cstring>

#include "DataCore/Database/blocks/BitStream.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/Collation.h"
#include "foundation/text/Tdes.h"

namespace {

constexpr int32_t KHeaderBytes = 8;
constexpr int32_t KMinRecordBytes = ECityWords * 4;
constexpr int32_t KMaxRecordBytes = 256;
constexpr uint32_t KMaxSections = 4096;
constexpr int32_t KMaxUnits = 4096;

uint32_t Le32(const uint8_t* aBytes) {
    return uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24;
}

// Reads exactly aCount bytes at aPosition of the file.
bool ReadAt(RGameFile& aFile, int32_t aPosition, void* aDest, int32_t aCount) {
    return aFile.Seek(aPosition) == 0 && aFile.Read(aDest, aCount) == aCount;
}

} // namespace

CCityTable::CCityTable(CMemBlockPool* aPool) : iCache(KFirstPriority, KFurtherPriority, aPool) {}

CCityTable::~CCityTable() { Release(); }

void CCityTable::Release() {
    SysFree(iCityList);
    iCityList = nullptr;
    iCityListCount = -1;
    iCityListTop = 0;
    iCache.Release();
    SysFree(iSections);
    iSections = nullptr;
    iSectionCount = iCurrentSection = 0;
    iLoaded = false;
    iBase = iRecordBytes = iCityCount = iWantedUnits = 0;
}

int32_t CCityTable::Load(RGameFile& aFile, int32_t aPosition, int32_t aLength) {
    SysFree(iCityList);
    iCityList = nullptr;
    iCityListCount = -1;
    iCityListTop = 0;
    iCache.Release();
    iLoaded = false;
    iCityCount = 0;
    if (aLength == 0) {
        iLoaded = true;  // a map without cities
        return KErrNone;
    }
    const int32_t fileSize = aFile.Size();
    if (aPosition < 0 || aLength < KHeaderBytes || fileSize < 0 || int64_t(aPosition) + aLength > fileSize)
        return KErrCorrupt;
    const int32_t here = aFile.Tell();
    uint8_t header[KHeaderBytes];
    const bool read = ReadAt(aFile, aPosition, header, KHeaderBytes);
    if (here >= 0) aFile.Seek(here);
    if (!read) return KErrCorrupt;
    const uint32_t count = Le32(header);
    const uint32_t recordBytes = Le32(header + 4);
    if (recordBytes < uint32_t(KMinRecordBytes) || recordBytes > uint32_t(KMaxRecordBytes) || recordBytes % 4 != 0)
        return KErrCorrupt;
    const uint64_t bytes = KHeaderBytes + uint64_t(count) * recordBytes;
    if (bytes > uint64_t(aLength)) return KErrCorrupt;
    if (!iCache.Attach(aFile, 10, KConfiguredUnits, false, false)) return KErrNoMemory;
    if (here >= 0) aFile.Seek(here);
    iBase = aPosition;
    iRecordBytes = int32_t(recordBytes);
    iCityCount = int32_t(count);
    const uint64_t units = bytes / 1024 + 2;
    iWantedUnits = units > uint64_t(KMaxUnits) ? KMaxUnits : int32_t(units);
    iLoaded = true;
    return KErrNone;
}

int32_t CCityTable::ReadCity(int32_t aCity, int32_t aRecord[ECityWords]) {
    if (!iLoaded) return KErrNotReady;
    if (aCity < 0 || aCity >= iCityCount) return KErrNotFound;
    uint8_t bytes[KMinRecordBytes];
    iCache.iPosition = int32_t(iBase + KHeaderBytes + int64_t(aCity) * iRecordBytes);
    if (iCache.Read(KMinRecordBytes, bytes, 0) != KMinRecordBytes) return KErrNotReady;
    for (int32_t w = 0; w < ECityWords; ++w) aRecord[w] = int32_t(Le32(bytes + 4 * w));
    return KErrNone;
}

int32_t CCityTable::ReadCityNode(int32_t aCity) {
    if (!iLoaded || aCity < 0 || aCity >= iCityCount || iRecordBytes < KMinRecordBytes + 4) return -1;
    uint8_t word[4];
    iCache.iPosition = int32_t(iBase + KHeaderBytes + int64_t(aCity) * iRecordBytes + KMinRecordBytes);
    if (iCache.Read(4, word, 0) != 4) return -1;
    const int32_t node = int32_t(Le32(word));
    return node < 0 ? -1 : node;
}

int32_t CCityTable::ReadCityType(int32_t aCity) {
    if (!HasCityTypes() || aCity < 0 || aCity >= iCityCount) return -1;
    uint8_t word[4];
    iCache.iPosition = int32_t(iBase + KHeaderBytes + int64_t(aCity) * iRecordBytes + KMinRecordBytes + 4);
    if (iCache.Read(4, word, 0) != 4) return -1;
    const int32_t type = int32_t(Le32(word) & 15);
    return type >= 4 && type <= 11 ? type : 0;
}

void CCityTable::BuildCityList() {
    iCityListCount = 0;
    iCityListTop = 0;
    if (!HasCityTypes() || iCityCount <= 0) return;
    // Counted by type, then placed type by type (a counting sort keeps the
    // table order within a type).
    int32_t counts[16] = {};
    for (int32_t city = 0; city < iCityCount; ++city) {
        const int32_t type = ReadCityType(city);
        if (type < 0) return;  // unreadable: no list
        if (type > 0) ++counts[type];
    }
    int32_t total = 0, starts[16] = {};
    for (int32_t type = 4; type <= 11; ++type) {
        starts[type] = total;
        total += counts[type];
        if (counts[type] > 0) iCityListTop = type;
    }
    if (total == 0) return;
    iCityList = static_cast<int32_t*>(SysAlloc(sizeof(int32_t) * size_t(total)));
    if (!iCityList) {
        iCityListTop = 0;
        return;
    }
    for (int32_t city = 0; city < iCityCount; ++city) {
        const int32_t type = ReadCityType(city);
        if (type < 0) {
            SysFree(iCityList);
            iCityList = nullptr;
            iCityListTop = 0;
            return;
        }
        if (type > 0) iCityList[starts[type]++] = city;
    }
    iCityListCount = total;
}

int32_t CCityTable::CityListCount() {
    if (iCityListCount < 0) BuildCityList();
    return iCityListCount;
}

int32_t CCityTable::CityListCity(int32_t aIndex) {
    return aIndex >= 0 && aIndex < CityListCount() ? iCityList[aIndex] : -1;
}

int32_t CCityTable::CityListHighestType() {
    CityListCount();
    return iCityListTop;
}

int32_t CCityTable::LoadSections(const TCountrySectionLayout& aLayout, RGameFile& aStream,
                                 const THuffmanTable* aCodeTable, int32_t aPosition) {
    SysFree(iSections);
    iSections = nullptr;
    iSectionCount = iCurrentSection = 0;
    if (aLayout.iBitsA > 32 || aLayout.iBitsB > 32 || aLayout.iBitsC > 32 || aLayout.iBitsD > 32) return KErrGeneral;
    const int32_t fileSize = aStream.Size();
    uint8_t word[4];
    if (aPosition < 0 || fileSize < 0 || int64_t(aPosition) + 4 > fileSize || !ReadAt(aStream, aPosition, word, 4))
        return KErrGeneral;
    const uint32_t length = Le32(word);
    if (length < 4 || int64_t(aPosition) + 4 + length > fileSize) return KErrGeneral;
    uint8_t* data = static_cast<uint8_t*>(SysAlloc(length));
    if (!data) return KErrNoMemory;
    if (aStream.Read(data, int32_t(length)) != int32_t(length)) {
        SysFree(data);
        return KErrGeneral;
    }
    const uint32_t count = Le32(data);
    int32_t result = KErrNone;
    TCountrySection* sections = nullptr;
    if (count > KMaxSections || (count > 0 && !aCodeTable)) result = KErrGeneral;
    if (result == KErrNone && count > 0) {
        sections = static_cast<TCountrySection*>(SysAllocZ(sizeof(TCountrySection) * count));
        if (!sections) result = KErrNoMemory;
    }
    TBitReader reader(data + 4, length - 4);
    int64_t nextCity = 0;
    const int64_t cities = iLoaded ? iCityCount : 0;
    for (uint32_t s = 0; result == KErrNone && s < count; ++s) {
        TCountrySection& section = sections[s];
        for (int32_t i = 0; i < 3; ++i) {
            const uint32_t symbol = DecodeHuffman(reader, aCodeTable);
            if (symbol > 255) result = KErrGeneral;
            section.iCode[i] = char(symbol);
        }
        section.iCode[3] = 0;
        const uint32_t first = ReadBits(reader, int32_t(aLayout.iBitsA));
        const uint32_t cityCount = ReadBits(reader, int32_t(aLayout.iBitsB));
        const uint32_t language = ReadBits(reader, int32_t(aLayout.iBitsC));
        const uint32_t name = ReadBits(reader, int32_t(aLayout.iBitsD));
        if (reader.Overrun() || first != nextCity || language > 60) {
            result = KErrGeneral;
            break;
        }
        nextCity += cityCount;
        if (nextCity > cities) result = KErrGeneral;
        section.iFirstCity = int32_t(first);
        section.iCityCount = int32_t(cityCount);
        section.iLanguage = int32_t(language) - 1;
        section.iName = int32_t(name - 1);
    }
    if (result == KErrNone && count > 0 && nextCity != cities) result = KErrGeneral;
    SysFree(data);
    if (result != KErrNone) {
        SysFree(sections);
        return result;
    }
    iSections = sections;
    iSectionCount = int32_t(count);
    return KErrNone;
}

const TCountrySection* CCityTable::Section(int32_t aIndex) const {
    return aIndex >= 0 && aIndex < iSectionCount ? &iSections[aIndex] : nullptr;
}

int32_t CCityTable::FindSectionOfId(int32_t aCity) const {
    if (iSectionCount < 2 || aCity < 0 || aCity >= iCityCount) return 0;
    int32_t lo = 0, hi = iSectionCount - 1;
    while (lo < hi) {  // the last section that starts at or before the city
        const int32_t mid = (lo + hi + 1) / 2;
        if (iSections[mid].iFirstCity <= aCity) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

const TCountrySection* CCityTable::FindSectionByCode(const Tdes& aCode) const {
    for (int32_t i = 0; i < iSectionCount; ++i) {
        const Tptr code(iSections[i].iCode);
        if (EqualsFolded(code, aCode)) return &iSections[i];
    }
    return nullptr;
}

const TCountrySection* CCityTable::CurrentSection() const { return Section(iCurrentSection); }

void CCityTable::SetCurrentSection(int32_t aIndex) {
    if (aIndex >= 0 && aIndex < iSectionCount) iCurrentSection = aIndex;
}

int32_t CCityTable::FindMarkedCity(int32_t aCity) {
    int32_t record[ECityWords];
    int32_t city = aCity;
    for (int32_t steps = 0; steps <= iCityCount; ++steps) {
        if (ReadCity(city, record) != KErrNone) return -1;
        if (record[ECityFlags] & KCityIsCity) return city;
        city = record[ECityParent];
    }
    return -1;  // a parent chain that does not end
}

int32_t CCityTable::FindRootCity(int32_t aCity) {
    int32_t record[ECityWords];
    int32_t city = aCity;
    for (int32_t steps = 0; steps <= iCityCount; ++steps) {
        if (ReadCity(city, record) != KErrNone) return -1;
        if (record[ECityParent] < 0) return city;
        city = record[ECityParent];
    }
    return -1;
}
