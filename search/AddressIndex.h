// The address index of a map ("addrindex.dat", docs/formats/address-index.md):
// the search keys of its cities and streets in sorted order, each street with
// its city, its lines and its houses. The file is read whole and checked
// once when it is opened; the accessors then trust it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Tdes;

struct TIndexCityKey {
    std::string_view iKey;
    std::string_view iDisplay;
    int32_t iCity = -1;
};

constexpr uint32_t KIndexKeyWholeName = 0x1;

struct TIndexStreetKey {
    std::string_view iKey;
    int32_t iStreet = -1;
    uint32_t iFlags = 0;  // KIndexKeyWholeName; bits 8-15 the word's position
};

constexpr uint32_t KIndexStreetHasRanges = 0x1;  // a line of the street carries house numbers
constexpr uint32_t KIndexStreetHasHouses = 0x2;

struct TIndexStreet {
    int32_t iCity = -1;
    int32_t iNameId = -1;  // -1: known from its houses alone
    std::string_view iDisplay;
    int32_t iX = 0, iY = 0;
    int32_t iFirstLine = 0, iLineCount = 0;
    int32_t iFirstHouse = 0, iHouseCount = 0;
    uint32_t iFlags = 0;
};

struct TIndexLineRef {
    int32_t iNode = -1;   // the node that stores the line
    int32_t iOther = -1;
};

struct TIndexHouse {
    std::string_view iText;
    int32_t iX = 0, iY = 0;
    int32_t iValue = -1;
};

class CAddressIndex {
public:
    static constexpr const char* KFileName = "addrindex.dat";

    // Reads "addrindex.dat" of aFolder (ending with the folder separator):
    // 0, -1 when there is none, -4 when memory runs out, -9000 when the file
    // is corrupt or belongs to a map of another city count (aCityCount -1:
    // any).
    int32_t Open(const Tdes& aFolder, int32_t aCityCount);
    // The same checks on bytes in memory (taken over).
    int32_t OpenBytes(std::vector<uint8_t>&& aBytes, int32_t aCityCount);
    bool IsOpen() const { return iOpen; }

    int32_t CityCount() const { return iCityCount; }
    int32_t CityKeyCount() const { return iCityKeyCount; }
    int32_t StreetCount() const { return iStreetCount; }
    int32_t StreetKeyCount() const { return iStreetKeyCount; }
    int32_t LineCount() const { return iLineCount; }
    int32_t HouseCount() const { return iHouseCount; }

    TIndexCityKey CityKey(int32_t aIndex) const;
    // The first city key not below aPrefix.
    int32_t LowerCityKey(const std::string& aPrefix) const;
    // The street keys of a city: its run [first, first + count).
    void CityStreetKeys(int32_t aCity, int32_t& aFirst, int32_t& aCount) const;
    TIndexStreetKey StreetKey(int32_t aIndex) const;
    // The first street key of the run [aFirst, aFirst + aCount) not below aPrefix.
    int32_t LowerStreetKey(int32_t aFirst, int32_t aCount, const std::string& aPrefix) const;
    TIndexStreet Street(int32_t aStreet) const;
    TIndexLineRef Line(int32_t aLine) const;
    TIndexHouse House(int32_t aHouse) const;
    // The streets that carry a name number (any city), in street order.
    void StreetsOfName(int32_t aNameId, std::vector<int32_t>& aOut) const;

private:
    int32_t Check(int32_t aCityCount);
    uint32_t Word(size_t aOffset) const;
    std::string_view Text(uint32_t aOffset) const;
    bool TextOk(uint32_t aOffset) const;

    std::vector<uint8_t> iBytes;
    bool iOpen = false;
    int32_t iCityCount = 0, iCityKeyCount = 0, iStreetCount = 0, iStreetKeyCount = 0, iLineCount = 0,
            iHouseCount = 0;
    uint32_t iTextBytes = 0;
    size_t iCityKeys = 0, iCityRuns = 0, iStreetKeys = 0, iStreets = 0, iLines = 0, iHouses = 0, iTexts = 0;
    std::vector<std::pair<int32_t, int32_t>> iByName;  // (name number, street), sorted
};

// The address index of an open map folder, shared by the finders made on it:
// read once and kept while the same file stays in place. Null when the map
// has none or it cannot be read (aError gets the reason when given).
std::shared_ptr<const CAddressIndex> AddressIndexOf(const Tdes& aFolder, int32_t aCityCount,
                                                    int32_t* aError = nullptr);
