// The map's city table and its country sections, kept inside the open map.
// Their stored form is described in docs/formats/city-table.md. Cities are
// read one record at a time through the table's own block cache over
// "tables.dat"; the country sections are decoded once and kept in memory.
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/blocks/Huffman.h"

class Tdes;

// One country section (56 bytes in memory).
struct TCountrySection {
    char iCode[4];        // three characters and a 0 byte; a third 0 or blank: a state
    int32_t iFirstCity;
    int32_t iCityCount;
    int32_t iLanguage;    // map language index, -1 none
    int32_t iName;        // name number of the country's own name, -1 none
    uint8_t iReserved[36];
};
static_assert(sizeof(TCountrySection) == 56, "a country section header is 56 bytes");

// The field widths of the section records: words w22, w23, w18 and w19 of the
// map information.
struct TCountrySectionLayout {
    uint32_t iBitsA = 0;  // first city number
    uint32_t iBitsB = 0;  // number of cities
    uint32_t iBitsC = 0;  // map language + 1
    uint32_t iBitsD = 0;  // name number + 1
};

// The words of a city record.
enum TCityWord : int32_t {
    ECityName, ECityX, ECityY, ECitySize, ECitySection, ECityParent, ECityFlags, ECityWords
};
constexpr int32_t KCityIsCity = 0x1;  // flags: a city in its own right

class CCityTable : public CBase {
public:
    static constexpr int32_t KFirstPriority = 209;
    static constexpr int32_t KFurtherPriority = 11000;
    static constexpr int32_t KConfiguredUnits = 64;
    static constexpr int32_t KMinRecordBytesWithType = 36;

    explicit CCityTable(CMemBlockPool* aPool);
    ~CCityTable() override;

    // Loads the table of aLength bytes at aPosition of the map's table file
    // and attaches the table's cache to the file: 0, -20 for a table that
    // does not fit its length or the file, -4 when memory runs out. The
    // file's read position is left as it was.
    int32_t Load(RGameFile& aFile, int32_t aPosition, int32_t aLength);
    // Decodes the country sections stored at aPosition (the word L2 and the
    // sections): 0, -9000 for bad data, -4 when memory runs out.
    int32_t LoadSections(const TCountrySectionLayout& aLayout, RGameFile& aStream, const THuffmanTable* aCodeTable,
                         int32_t aPosition);
    // Releases the cache (the file stays open) and the sections.
    void Release();

    // 0 with the 7 words, -1 for a number out of range, -18 when the table is
    // not loaded or cannot be read.
    int32_t ReadCity(int32_t aCity, int32_t aRecord[ECityWords]);
    // The city's centre node, -1 when the table has none or it cannot be read.
    int32_t ReadCityNode(int32_t aCity);
    // The city's place type (4 to 11) when it belongs to the map's city list;
    // 0 when it does not, -1 when the table carries no types (records of
    // fewer than 36 bytes) or it cannot be read.
    int32_t ReadCityType(int32_t aCity);
    bool HasCityTypes() const { return iLoaded && iRecordBytes >= KMinRecordBytesWithType; }
    // The map's city list: the cities that carry a place type, the largest
    // places (lowest types) first and in table order within a type; built on
    // first use. Its length (0 when the map has none or it cannot be read),
    // the city number of entry aIndex (-1 out of range) and its highest type
    // (0 without a list).
    int32_t CityListCount();
    int32_t CityListCity(int32_t aIndex);
    int32_t CityListHighestType();
    int32_t CityCount() const { return iCityCount; }

    int32_t SectionCount() const { return iSectionCount; }
    const TCountrySection* Section(int32_t aIndex) const;
    // The section that holds the city; 0 with fewer than two sections or for
    // a city number out of range.
    int32_t FindSectionOfId(int32_t aCity) const;
    // The section whose code equals aCode ignoring case, or null.
    const TCountrySection* FindSectionByCode(const Tdes& aCode) const;
    // The current section (the country the user chose), null without sections.
    const TCountrySection* CurrentSection() const;
    int32_t CurrentSectionIndex() const { return iCurrentSection; }
    void SetCurrentSection(int32_t aIndex);

    // The first city up the parent chain (itself included) marked as a city
    // in its own right, -1 when none; the topmost parent, -1 when unreadable.
    int32_t FindMarkedCity(int32_t aCity);
    int32_t FindRootCity(int32_t aCity);

    CGameFileCache& Cache() { return iCache; }
    int32_t WantedUnits() const { return iWantedUnits; }

private:
    CGameFileCache iCache;
    bool iLoaded = false;
    int32_t iBase = 0;         // file position of the table
    int32_t iRecordBytes = 0;
    int32_t iCityCount = 0;
    int32_t iWantedUnits = 0;
    TCountrySection* iSections = nullptr;
    int32_t iSectionCount = 0;
    int32_t iCurrentSection = 0;
    int32_t* iCityList = nullptr;  // city numbers, or null before the list is built
    int32_t iCityListCount = -1;   // -1: not built yet
    int32_t iCityListTop = 0;

    void BuildCityList();
};
