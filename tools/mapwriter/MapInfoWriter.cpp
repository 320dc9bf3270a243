/*
 * Encodes a map's description into the bytes of its information files, held in memory and returned
 * to the caller. WriteMapInfo has the index tables encoded first, because the information part
 * stores bit widths that come out of them. It then fills two buffers, the descriptive fields and
 * the Huffman tables, and joins them with the table parts. Most fields carry no tag: version and
 * feature bits alone decide what is present, so a changed condition or order shifts everything
 * after it. PresentTables serves both the writer and MapHuffmanTableCount, which keeps the count
 * equal to the tables written.
 */
#include "tools/mapwriter/MapInfoWriter.h"

#include <stdexcept>

#include "tools/mapwriter/HuffmanWriter.h"

namespace mapwriter {

namespace {

// Which of the 48 tables, in stored order, a map carries; the same rules as
// the reader's.
std::vector<int32_t> PresentTables(const TMapInfoDesc& aDesc) {
    const uint32_t f = aDesc.iFeatures;
    const int32_t v = aDesc.iVersion;
    const bool flags = (f & (0x4000 | 0x8000 | 0x10000 | 0x800000 | 0x4000000 | 0x10000000)) ||
                       ((f & 0x200) && (f & 0x2000000));
    const bool junction = (f & (0x20000 | 0x40000)) != 0;
    // All three conditions are needed: a coding of 2 or more without both feature bits adds no
    // profile tables.
    const bool profiles = (f & 0x100) && (f & 0x2000000) && aDesc.iSpeedCoding >= 2;
    // Groups in the stored order: (number of tables, present).
    const std::pair<int32_t, bool> groups[] = {
        {2, true}, {1, flags}, {2, true}, {4, junction}, {2, junction && (f & 0x40000)}, {4, true},
        {2, v < 400 || v >= 500}, {2, v >= 600}, {6, true}, {1, v >= 650}, {4, v >= 200 && v <= 789},
        {1, (f & 0x100) != 0}, {1, (f & 0x200) != 0}, {3, (f & 0x800) != 0}, {5, (f & 0x4000000) != 0},
        {5, (f & 0x10000000) != 0}, {2, profiles}, {1, (aDesc.iExtraFlags & 0x08000000) != 0}};
    std::vector<int32_t> present;
    int32_t index = 0;
    for (const auto& group : groups) {
        // The index also advances over absent groups, so a table keeps its number whatever the map
        // carries: without the flag table the result starts 0, 1, 3, 4.
        for (int32_t i = 0; i < group.first; ++i, ++index)
            if (group.second) present.push_back(index);
    }
    return present;
}

// The groups before this table add up to 25, which makes it the single table present from version
// 650. A group inserted earlier in the list would move it, along with the keys of iHuffmanTables.
constexpr int32_t KCountryCodeTableIndex = 25;

// Codes are fixed width, padded with spaces or cut, so "DE" as a three-letter code becomes "DE ".
// The name ends at a zero byte and must not contain one.
void PutRegions(TBytes& aOut, const std::vector<TRegionDesc>& aRegions) {
    PutLe16(aOut, uint32_t(aRegions.size()));
    for (const TRegionDesc& region : aRegions) {
        std::string code3 = region.iCode3, code2 = region.iCode2;
        code3.resize(3, ' ');
        code2.resize(2, ' ');
        aOut.insert(aOut.end(), code3.begin(), code3.end());
        aOut.insert(aOut.end(), code2.begin(), code2.end());
        aOut.insert(aOut.end(), region.iName.begin(), region.iName.end());
        aOut.push_back(0);
    }
}

// No byte length is stored, so iBytes must match what the two counts before it imply.
void PutSpeedBase(TBytes& aOut, const TSpeedBaseDesc& aBase) {
    aOut.push_back(aBase.iClasses);
    aOut.push_back(aBase.iForms);
    aOut.insert(aOut.end(), aBase.iBytes.begin(), aBase.iBytes.end());
}

void Append(TBytes& aOut, const TBytes& aMore) { aOut.insert(aOut.end(), aMore.begin(), aMore.end()); }

// The average line-data length of a block: the start of the last block (the
// running sum of the records' first words up to it) over the block count,
// as the reader works it out for a map that keeps its block headers on file.
int64_t AverageBlockLength(const TMapInfoDesc& aDesc, int32_t aBlocks, int32_t aRecordBytes) {
    // Guards the division below.
    if (aBlocks <= 0) return 0;
    int64_t start = 0;
    // The words 0, 100, 150, 120 describe three blocks: the sum stops at 250, the start of the
    // third, and the result is 250 / 3 = 83.
    for (int32_t b = 0; b < aBlocks; ++b) {
        uint32_t word = 0;
        if (!aDesc.iBlockRecords.empty()) {
            const size_t at = size_t(b) * size_t(aRecordBytes);
            if (at + 4 > aDesc.iBlockRecords.size()) break;
            // Assembles a little-endian word from its highest byte down: 10 27 00 00 gives 0x2710.
            for (int32_t i = 3; i >= 0; --i) word = word << 8 | aDesc.iBlockRecords[at + size_t(i)];
        } else {
            word = aDesc.iBlockWords[size_t(b)];
        }
        start += word;
    }
    return start / aBlocks;
}

} // namespace

THuffmanCode FillerTableCode() { return THuffmanCode::FromCounts({{0, 1}, {1, 1}}); }

int32_t MapHuffmanTableCount(const TMapInfoDesc& aDesc) { return int32_t(PresentTables(aDesc).size()); }

TMapInfoFiles WriteMapInfo(const TMapInfoDesc& aDesc) {
    const int32_t v = aDesc.iVersion;
    const uint32_t f = aDesc.iFeatures;
    TMapInfoFiles files;

    // The header.
    TBytes& header = files.iMapInfo;
    // Six bytes are copied, leaving out the literal's terminating zero.
    const char magic[] = "STREET";
    header.insert(header.end(), magic, magic + 6);
    PutLe32(header, uint32_t(v));
    if (v >= 500) PutLe32(header, f);
    if (v >= 700 && (f & 0x80000000u)) {
        for (int32_t value : aDesc.iTables.iMapRect) PutLe32(header, uint32_t(value));
        // Highest byte first, unlike the little-endian words around it: 0x08000000 is stored as 08
        // 00 00 00.
        for (int32_t shift = 24; shift >= 0; shift -= 8) header.push_back(uint8_t(aDesc.iExtraFlags >> shift));
    }

    TTablesParts tables = WriteTablesParts(aDesc.iTables, v, (f & 0x4000000) != 0);

    // The information part, steps 3 to 15.
    TBytes s1;
    // Words count from 1, so element 0 is not written. Whatever the description holds in 18 and 19
    // is replaced by the widths of the encoded tables.
    for (int32_t w = 1; w <= 21; ++w) {
        uint32_t word = uint32_t(aDesc.iWord[w]);
        if (w == 18) word = tables.iBlobs.iBitsC;
        if (w == 19) word = tables.iBlobs.iBitsD;
        PutLe32(s1, word);
    }
    if (v >= 650) {
        PutLe32(s1, tables.iBlobs.iBitsA);
        PutLe32(s1, tables.iBlobs.iBitsB);
    }
    if (v >= 755 && (f & 0x20000000)) PutRegions(s1, aDesc.iRegions);
    // From 710 there is one word per block and a closing one, before that two per block: 5 words
    // or 8 words both mean 4 blocks.
    const int32_t blocks = v >= 710 ? int32_t(aDesc.iBlockWords.size()) - 1 : int32_t(aDesc.iBlockWords.size()) / 2;
    PutLe32(s1, uint32_t(blocks));
    if (v >= 710) {
        PutLe32(s1, uint32_t(aDesc.iNodeCount));
        int32_t recordBytes = 21;
        if (f & 0x20000000) recordBytes = aDesc.iRegions.size() <= 254 ? 22 : 23;
        // Block headers kept in memory: the reader wants the average block
        // length up front instead of working it out from the records.
        if (aDesc.iExtraFlags & 0x00800000u) PutLe32(s1, uint32_t(AverageBlockLength(aDesc, blocks, recordBytes)));
        // Ready-made records replace the words here, but the block count still comes from
        // iBlockWords, so both must describe the same blocks.
        if (!aDesc.iBlockRecords.empty()) {
            Append(s1, aDesc.iBlockRecords);
        } else {
            for (uint32_t word : aDesc.iBlockWords) {
                PutLe32(s1, word);
                // Fills the rest of the record with zeros, 17 bytes after the word when a record
                // has 21.
                s1.resize(s1.size() + size_t(recordBytes - 4), 0);
            }
        }
    } else {
        for (uint32_t word : aDesc.iBlockWords) PutLe32(s1, word);
    }
    PutLe32(s1, uint32_t(aDesc.iNameGroups.size()));
    for (const auto& group : aDesc.iNameGroups) {
        PutLe32(s1, uint32_t(group.first));
        PutLe32(s1, uint32_t(group.second));
    }
    for (int32_t word : aDesc.iRoadNumberWord) PutLe32(s1, uint32_t(word));
    if (f & 0x100) {
        if (!(f & 0x400)) PutLe32(s1, uint32_t(aDesc.iMaxSpeedFast));
        PutLe32(s1, uint32_t(aDesc.iMaxSpeed));
        if (!(f & 0x400)) PutLe32(s1, uint32_t(aDesc.iAverageSpeed));
    }
    if (f & 0x200) PutLe32(s1, uint32_t(aDesc.iExtraClassSpeed));
    if ((f & 0x100) && (f & 0x2000000)) {
        s1.push_back(aDesc.iSpeedValueCount);
        PutLe32(s1, uint32_t(aDesc.iSpeedCoding));
        // Coding 1 stores the speed base alone, 2 the time base and profile count, 3 all of them.
        if (aDesc.iSpeedCoding != 2) PutSpeedBase(s1, aDesc.iSpeedBase);
        if (aDesc.iSpeedCoding >= 2) {
            PutSpeedBase(s1, aDesc.iTimeBase);
            PutLe16(s1, aDesc.iProfileCount);
        }
    }
    if (f & 0x4000000) {
        PutLe32(s1, uint32_t(aDesc.iRestrictionEscapeBits[0]));
        PutLe32(s1, uint32_t(aDesc.iRestrictionEscapeBits[1]));
    }
    s1.push_back(0);  // skipped byte
    // All 31 slots are written, a missing text as a single zero length. The length is one byte and
    // counts characters, so a wide text of 20 bytes stores 10.
    for (size_t k = 0; k < 31; ++k) {
        const std::string& text = k < aDesc.iMapTexts.size() ? aDesc.iMapTexts[k] : std::string();
        const bool wide = k < aDesc.iWideTexts.size() && aDesc.iWideTexts[k];
        const size_t units = wide ? text.size() / 2 : text.size();
        if (units > 255) throw std::length_error("map text too long");
        s1.push_back(uint8_t(units));
        s1.insert(s1.end(), text.begin(), text.end());
    }
    // Same region list as above, but before 755 it follows the texts instead of preceding the
    // block count.
    if (v < 755 && (f & 0x20000000)) PutRegions(s1, aDesc.iRegions);
    if (v >= 765) {
        PutLe16(s1, uint32_t(aDesc.iNodeClasses.size()));
        for (uint16_t value : aDesc.iNodeClasses) PutLe16(s1, value);
    }

    // Steps 18 to 20.
    TBytes s2;
    PutLe32(s2, uint32_t(aDesc.iNameDataStart));
    PutLe32(s2, 0);
    PutLe32(s2, 0);
    if (v >= 600) PutLe32(s2, uint32_t(aDesc.iPlainNameCount));
    const TBytes filler = FillerTableCode().TableBytes();
    for (int32_t table : PresentTables(aDesc)) {
        // A table supplied by the caller wins over the encoded country codes, and those over the
        // filler. Each present table needs bytes here, or the following ones would be read in its
        // place.
        auto given = aDesc.iHuffmanTables.find(table);
        if (given != aDesc.iHuffmanTables.end()) Append(s2, given->second);
        else if (table == KCountryCodeTableIndex) Append(s2, tables.iBlobs.iCountryCodeTable);
        else Append(s2, filler);
    }

    TBytes outlines = aDesc.iOutlineTables;
    if (outlines.empty()) outlines.resize(24, 0);  // three empty levels, three bases
    if (v < 760) Append(tables.iStringLists, outlines);

    // From 700 the parts go to separate outputs; before that they share the header's file, with
    // the cities between the two information buffers.
    if (v >= 700) {
        files.iMeta = s1;
        Append(files.iMeta, s2);
        files.iTables = tables.iNodeIndex;
        Append(files.iTables, tables.iCities);
        Append(files.iTables, tables.iStringLists);
        // The lister reads 62 bytes of the header; pad so both readings accept it.
        if (header.size() < 64) header.resize(64, 0);
    } else {
        Append(header, tables.iNodeIndex);
        Append(header, s1);
        Append(header, tables.iCities);
        Append(header, s2);
        Append(header, tables.iStringLists);
    }
    return files;
}

} // namespace mapwriter
