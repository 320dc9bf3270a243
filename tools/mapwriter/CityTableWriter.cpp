#include "tools/mapwriter/CityTableWriter.h"

#include <map>
#include <stdexcept>

#include "tools/mapwriter/HuffmanWriter.h"

namespace mapwriter {

namespace {

constexpr uint32_t KCityRecordBytes = 32;
constexpr size_t KMaxSections = 4096;

uint32_t CodeChar(const std::string& aCode, size_t aIndex) {
    return aIndex < aCode.size() ? uint8_t(aCode[aIndex]) : 0;
}

} // namespace

TCityTableBlobs WriteCityTable(const std::vector<TCountryEntry>& aCountries) {
    if (aCountries.size() > KMaxSections) throw std::invalid_argument("too many country sections");
    TCityTableBlobs out;
    uint32_t cityCount = 0, maxCount = 0, maxLanguage = 0, maxName = 0;
    std::map<uint32_t, uint64_t> codeCounts;
    for (const TCountryEntry& country : aCountries) {
        if (country.iCode.size() < 2 || country.iCode.size() > 3) throw std::invalid_argument("country code length");
        for (char c : country.iCode)
            if (uint8_t(c) > 127) throw std::invalid_argument("country code not ASCII");
        for (size_t i = 0; i < 3; ++i) ++codeCounts[CodeChar(country.iCode, i)];
        maxCount = std::max(maxCount, uint32_t(country.iCities.size()));
        maxLanguage = std::max(maxLanguage, uint32_t(country.iLanguage + 1));
        maxName = std::max(maxName, uint32_t(country.iName + 1));
        cityCount += uint32_t(country.iCities.size());
    }
    out.iBitsA = uint32_t(BitsFor(cityCount));
    out.iBitsB = uint32_t(BitsFor(maxCount));
    out.iBitsC = uint32_t(BitsFor(maxLanguage));
    out.iBitsD = uint32_t(BitsFor(maxName));
    if (codeCounts.empty()) codeCounts = {{0, 1}, {'A', 1}};
    const THuffmanCode codeTable = THuffmanCode::FromCounts(codeCounts);
    out.iCountryCodeTable = codeTable.TableBytes();

    TBitBuffer records;
    uint32_t first = 0;
    for (const TCountryEntry& country : aCountries) {
        for (size_t i = 0; i < 3; ++i) codeTable.Encode(CodeChar(country.iCode, i), records);
        records.Write(first, int(out.iBitsA));
        records.Write(uint32_t(country.iCities.size()), int(out.iBitsB));
        records.Write(uint32_t(country.iLanguage + 1), int(out.iBitsC));
        records.Write(uint32_t(country.iName + 1), int(out.iBitsD));
        first += uint32_t(country.iCities.size());
    }
    TBytes sections;
    PutLe32(sections, uint32_t(aCountries.size()));
    sections.insert(sections.end(), records.Bytes().begin(), records.Bytes().end());
    PutLe32(out.iSections, uint32_t(sections.size()));
    out.iSections.insert(out.iSections.end(), sections.begin(), sections.end());

    TBytes table;
    if (cityCount > 0 || !aCountries.empty()) {
        PutLe32(table, cityCount);
        PutLe32(table, KCityRecordBytes);
        for (size_t section = 0; section < aCountries.size(); ++section) {
            for (const TCityEntry& city : aCountries[section].iCities) {
                for (int32_t word : {city.iName, city.iX, city.iY, city.iSize, int32_t(section), city.iParent,
                                     city.iFlags, city.iNode})
                    PutLe32(table, uint32_t(word));
            }
        }
    }
    PutLe32(out.iCities, uint32_t(table.size()));
    out.iCities.insert(out.iCities.end(), table.begin(), table.end());
    return out;
}

} // namespace mapwriter
