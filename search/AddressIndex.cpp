/*
 * Loads a packed address file into one byte buffer and answers look-ups of cities, streets, lines
 * and houses straight from it. Open reads the file and OpenBytes has Check validate the whole
 * layout before the index counts as open; the getters rely on that check and afterwards test just
 * their index. The tables hold fixed-size records that point into a shared text area, and the
 * sorted key tables are searched by bisection. The returned texts are views into the buffer, so
 * they last only as long as the index keeps its bytes. AddressIndexOf shares the last index opened
 * between callers.
 */
#include "search/AddressIndex.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "foundation/active/Errors.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/text/Tdes.h"
#include "search/FileBytes.h"

namespace {

constexpr char KMark[8] = {'N', 'A', 'V', 'A', 'D', 'R', 'X', '1'};
constexpr uint32_t KMaxEntries = 1u << 24;
constexpr size_t KHeaderBytes = 40;
// These are the strides of the tables in file order. A change here must go with the field offsets
// in Check and in the getter that reads the record.
constexpr size_t KCityKeyBytes = 12, KCityRunBytes = 8, KStreetKeyBytes = 12, KStreetBytes = 40, KLineBytes = 8,
                 KHouseBytes = 16;

}  // namespace

// Assembles the value from single bytes, low byte first, so neither the alignment of aOffset nor
// the byte order of the machine matters. There is no bounds check: four bytes must exist at
// aOffset.
uint32_t CAddressIndex::Word(size_t aOffset) const {
    const uint8_t* p = iBytes.data() + aOffset;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool CAddressIndex::TextOk(uint32_t aOffset) const {
    // The offset is compared before the subtraction, which would otherwise wrap. With 10 text
    // bytes, offset 9 fails for want of a two-byte length, and offset 8 passes only for an empty
    // text.
    if (aOffset > iTextBytes || iTextBytes - aOffset < 2) return false;
    const uint8_t* p = iBytes.data() + iTexts + aOffset;
    const uint32_t length = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    return length <= iTextBytes - aOffset - 2;
}

// Trusts the length stored in front of the text, so the offset must have passed TextOk once.
std::string_view CAddressIndex::Text(uint32_t aOffset) const {
    const uint8_t* p = iBytes.data() + iTexts + aOffset;
    const uint32_t length = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    return std::string_view(reinterpret_cast<const char*>(p + 2), length);
}

int32_t CAddressIndex::Open(const Tdes& aFolder, int32_t aCityCount) {
    iOpen = false;
    Tbuf<600> path(aFolder);
    path.Append(Tptr(KFileName));
    std::vector<uint8_t> bytes;
    if (const int32_t error = searchfiles::Read(path, INT32_MAX, bytes); error != 0) return error;
    return OpenBytes(std::move(bytes), aCityCount);
}

int32_t CAddressIndex::OpenBytes(std::vector<uint8_t>&& aBytes, int32_t aCityCount) {
    iBytes = std::move(aBytes);
    iByName.clear();
    // Check runs while iOpen is still false, when the getters return empty records; that is why it
    // reads through Word and Text directly.
    const int32_t error = Check(aCityCount);
    iOpen = error == 0;
    if (!iOpen) {
        iBytes.clear();
        iByName.clear();
    }
    return error;
}

int32_t CAddressIndex::Check(int32_t aCityCount) {
    if (iBytes.size() < KHeaderBytes || std::memcmp(iBytes.data(), KMark, 8) != 0) return KErrMapRead;
    uint32_t counts[6];
    for (int i = 0; i < 6; ++i) {
        counts[i] = Word(8 + 4 * size_t(i));
        if (counts[i] >= KMaxEntries) return KErrMapRead;
    }
    iTextBytes = Word(32);
    if (iTextBytes > uint32_t(INT32_MAX)) return KErrMapRead;
    iCityCount = int32_t(counts[0]);
    iCityKeyCount = int32_t(counts[1]);
    iStreetCount = int32_t(counts[2]);
    iStreetKeyCount = int32_t(counts[3]);
    iLineCount = int32_t(counts[4]);
    iHouseCount = int32_t(counts[5]);
    // A negative aCityCount accepts a file with any number of cities.
    if (aCityCount >= 0 && iCityCount != aCityCount) return KErrMapRead;
    // Each count is below 2^24, so no sum below can overflow 64 bits.
    iCityKeys = KHeaderBytes;
    iCityRuns = iCityKeys + size_t(iCityKeyCount) * KCityKeyBytes;
    iStreetKeys = iCityRuns + size_t(iCityCount) * KCityRunBytes;
    iStreets = iStreetKeys + size_t(iStreetKeyCount) * KStreetKeyBytes;
    iLines = iStreets + size_t(iStreetCount) * KStreetBytes;
    iHouses = iLines + size_t(iLineCount) * KLineBytes;
    iTexts = iHouses + size_t(iHouseCount) * KHouseBytes;
    // The sizes must match exactly, so a cut file and one with extra bytes are both refused. From
    // here on, any record whose index is below its count lies inside iBytes.
    if (iTexts + iTextBytes != iBytes.size()) return KErrMapRead;

    std::string_view previous;
    for (int32_t i = 0; i < iCityKeyCount; ++i) {
        const size_t at = iCityKeys + size_t(i) * KCityKeyBytes;
        if (!TextOk(Word(at)) || !TextOk(Word(at + 4)) || Word(at + 8) >= uint32_t(iCityCount)) return KErrMapRead;
        const std::string_view key = Text(Word(at));
        // LowerCityKey bisects this table, so the keys must ascend; equal neighbours are allowed.
        if (i > 0 && key < previous) return KErrMapRead;
        previous = key;
    }
    uint32_t expected = 0;
    for (int32_t c = 0; c < iCityCount; ++c) {
        const size_t at = iCityRuns + size_t(c) * KCityRunBytes;
        // The runs must follow each other without gap or overlap: runs of 3, 0 and 2 keys start at
        // 0, 3 and 3, and the key count must be 5. As expected never passes the key count, the
        // subtraction can't wrap.
        if (Word(at) != expected || Word(at + 4) > uint32_t(iStreetKeyCount) - expected) return KErrMapRead;
        const uint32_t end = expected + Word(at + 4);
        for (uint32_t k = expected; k < end; ++k) {
            const size_t keyAt = iStreetKeys + size_t(k) * KStreetKeyBytes;
            if (!TextOk(Word(keyAt)) || Word(keyAt + 4) >= uint32_t(iStreetCount)) return KErrMapRead;
            const std::string_view key = Text(Word(keyAt));
            // Keys are sorted within one city only, so the first key of a run is not compared with
            // the last one of the city before.
            if (k > expected && key < previous) return KErrMapRead;
            previous = key;
        }
        expected = end;
    }
    if (expected != uint32_t(iStreetKeyCount)) return KErrMapRead;
    for (int32_t s = 0; s < iStreetCount; ++s) {
        const size_t at = iStreets + size_t(s) * KStreetBytes;
        const uint32_t firstLine = Word(at + 20), lines = Word(at + 24), firstHouse = Word(at + 28),
                       houses = Word(at + 32);
        if (Word(at) >= uint32_t(iCityCount) || !TextOk(Word(at + 8))) return KErrMapRead;
        // Testing the start first keeps the subtraction from wrapping. Of 10 lines, a street
        // starting at 8 may own 2 but not 3.
        if (firstLine > uint32_t(iLineCount) || lines > uint32_t(iLineCount) - firstLine) return KErrMapRead;
        if (firstHouse > uint32_t(iHouseCount) || houses > uint32_t(iHouseCount) - firstHouse) return KErrMapRead;
        const int32_t nameId = int32_t(Word(at + 4));
        // A street with a negative name id gets no entry here, so StreetsOfName can't find it by
        // name.
        if (nameId >= 0) iByName.emplace_back(nameId, s);
    }
    for (int32_t h = 0; h < iHouseCount; ++h)
        if (!TextOk(Word(iHouses + size_t(h) * KHouseBytes))) return KErrMapRead;
    // Sorting by name id, then street, lets StreetsOfName bisect and return its streets in
    // ascending order.
    std::sort(iByName.begin(), iByName.end());
    return 0;
}

TIndexCityKey CAddressIndex::CityKey(int32_t aIndex) const {
    TIndexCityKey out;
    if (!iOpen || aIndex < 0 || aIndex >= iCityKeyCount) return out;
    const size_t at = iCityKeys + size_t(aIndex) * KCityKeyBytes;
    out.iKey = Text(Word(at));
    out.iDisplay = Text(Word(at + 4));
    out.iCity = int32_t(Word(at + 8));
    return out;
}

namespace {

// The first index of [aLow, aHigh) whose key is not below aPrefix.
template <class TKeyAt>
int32_t LowerBound(int32_t aLow, int32_t aHigh, const std::string& aPrefix, TKeyAt aKeyAt) {
    while (aLow < aHigh) {
        const int32_t mid = aLow + (aHigh - aLow) / 2;
        // For the keys "aa", "ba", "bc" and the prefix "b", the middle "ba" is not below it, so
        // aHigh becomes 1; "aa" is below, so aLow becomes 1, the result. If every key is below the
        // prefix, the result is the original aHigh.
        if (aKeyAt(mid) < aPrefix) aLow = mid + 1;
        else aHigh = mid;
    }
    return aLow;
}

}  // namespace

int32_t CAddressIndex::LowerCityKey(const std::string& aPrefix) const {
    return LowerBound(0, iOpen ? iCityKeyCount : 0, aPrefix, [this](int32_t aAt) { return CityKey(aAt).iKey; });
}

void CAddressIndex::CityStreetKeys(int32_t aCity, int32_t& aFirst, int32_t& aCount) const {
    aFirst = aCount = 0;
    if (!iOpen || aCity < 0 || aCity >= iCityCount) return;
    const size_t at = iCityRuns + size_t(aCity) * KCityRunBytes;
    aFirst = int32_t(Word(at));
    aCount = int32_t(Word(at + 4));
}

TIndexStreetKey CAddressIndex::StreetKey(int32_t aIndex) const {
    TIndexStreetKey out;
    if (!iOpen || aIndex < 0 || aIndex >= iStreetKeyCount) return out;
    const size_t at = iStreetKeys + size_t(aIndex) * KStreetKeyBytes;
    out.iKey = Text(Word(at));
    out.iStreet = int32_t(Word(at + 4));
    out.iFlags = Word(at + 8);
    return out;
}

// The range has to lie within one city's run, as given by CityStreetKeys, because the order breaks
// between cities.
int32_t CAddressIndex::LowerStreetKey(int32_t aFirst, int32_t aCount, const std::string& aPrefix) const {
    return LowerBound(aFirst, aFirst + aCount, aPrefix, [this](int32_t aAt) { return StreetKey(aAt).iKey; });
}

TIndexStreet CAddressIndex::Street(int32_t aStreet) const {
    TIndexStreet out;
    if (!iOpen || aStreet < 0 || aStreet >= iStreetCount) return out;
    const size_t at = iStreets + size_t(aStreet) * KStreetBytes;
    out.iCity = int32_t(Word(at));
    out.iNameId = int32_t(Word(at + 4));
    out.iDisplay = Text(Word(at + 8));
    out.iX = int32_t(Word(at + 12));
    out.iY = int32_t(Word(at + 16));
    out.iFirstLine = int32_t(Word(at + 20));
    out.iLineCount = int32_t(Word(at + 24));
    out.iFirstHouse = int32_t(Word(at + 28));
    out.iHouseCount = int32_t(Word(at + 32));
    out.iFlags = Word(at + 36);
    return out;
}

TIndexLineRef CAddressIndex::Line(int32_t aLine) const {
    TIndexLineRef out;
    if (!iOpen || aLine < 0 || aLine >= iLineCount) return out;
    const size_t at = iLines + size_t(aLine) * KLineBytes;
    out.iNode = int32_t(Word(at));
    out.iOther = int32_t(Word(at + 4));
    return out;
}

TIndexHouse CAddressIndex::House(int32_t aHouse) const {
    TIndexHouse out;
    if (!iOpen || aHouse < 0 || aHouse >= iHouseCount) return out;
    const size_t at = iHouses + size_t(aHouse) * KHouseBytes;
    out.iText = Text(Word(at));
    out.iX = int32_t(Word(at + 4));
    out.iY = int32_t(Word(at + 8));
    out.iValue = int32_t(Word(at + 12));
    return out;
}

void CAddressIndex::StreetsOfName(int32_t aNameId, std::vector<int32_t>& aOut) const {
    aOut.clear();
    // INT32_MIN sorts before any street number, so the search lands on the first pair of this
    // name, if there is one.
    auto it = std::lower_bound(iByName.begin(), iByName.end(), std::make_pair(aNameId, INT32_MIN));
    for (; it != iByName.end() && it->first == aNameId; ++it) aOut.push_back(it->second);
}

std::shared_ptr<const CAddressIndex> AddressIndexOf(const Tdes& aFolder, int32_t aCityCount, int32_t* aError) {
    // One index is kept: a device has one map open at a time, and the
    // finders of that map come and go around each look-up.
    static std::mutex lock;
    static std::shared_ptr<const CAddressIndex> kept;
    static std::string keptPath;
    static int32_t keptSize = -1, keptTime = 0, keptCities = -1;
    Tbuf<600> path(aFolder);
    path.Append(Tptr(CAddressIndex::KFileName));
    const int32_t size = FileSize(path);
    int32_t time = 0;
    FileModifiedTime(path, &time);
    char text[601];
    path.CopyToBuffer(text, sizeof text);
    // The lock is held through the load as well, so two threads asking for the same index don't
    // both read the file.
    std::lock_guard<std::mutex> guard(lock);
    if (aError) *aError = 0;
    // The city count is part of the match because Open tests the file against it; an index
    // accepted for another count has to be checked again.
    if (kept && keptPath == text && keptSize == size && keptTime == time && keptCities == aCityCount) return kept;
    auto index = std::make_shared<CAddressIndex>();
    const int32_t error = index->Open(aFolder, aCityCount);
    if (aError) *aError = error;
    // A failure leaves the kept index and its data as they were, and as it isn't remembered, the
    // next such call tries the file again.
    if (error != 0) return nullptr;
    // Replacing the kept index drops only this reference; callers still holding the former one
    // keep it alive.
    kept = index;
    keptPath = text;
    keptSize = size;
    keptTime = time;
    keptCities = aCityCount;
    return kept;
}
