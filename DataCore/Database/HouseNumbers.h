// The house-number file "housenrs.dat": its header, the table of house-number
// texts and the six code tables with which the lines' house-number data are
// decoded.
#pragma once
#include <cstdint>

class CGameFileCache;
class Tdes;
struct THuffmanTable;

constexpr int32_t KHouseNumberHeaderBytes = 40;

class CHouseNumberFile {
public:
    enum { ECountTable, EFlagsTable, EStartTable, ELengthTable, ETextIndexTable, EListCountTable, ETableCount };

    CHouseNumberFile() = default;
    ~CHouseNumberFile() { Close(); }
    CHouseNumberFile(const CHouseNumberFile&) = delete;
    CHouseNumberFile& operator=(const CHouseNumberFile&) = delete;

    // Reads the header, the texts and the tables through aFile (an attached
    // cache of "housenrs.dat"). 0, -4 when memory runs out, -9000 for a
    // short or corrupt file; on failure nothing stays open.
    int32_t Open(CGameFileCache* aFile, bool aTwoByteTexts);
    void Close();
    bool IsOpen() const { return iOpen; }

    // Text aIndex (empty and false when out of range).
    bool Text(int32_t aIndex, Tdes& aOut) const;
    const THuffmanTable* Table(int32_t aWhich) const { return aWhich >= 0 && aWhich < ETableCount ? iTables[aWhich] : nullptr; }

    uint32_t iTextStart = 0;     // bit position of the text table
    uint32_t iTextCount = 0;
    uint32_t iIndexStart = 0;
    uint32_t iTextEnd = 0;
    uint32_t iBase = 0;
    uint32_t iIndexBits = 0;
    uint32_t iBlockShift = 0;
    uint32_t iBlockSlope = 0;
    uint32_t iBias = 0;
    uint32_t BlockSize() const { return 1u << iBlockShift; }

private:
    bool iOpen = false;
    uint32_t* iChars = nullptr;     // every text's characters, each ended by 0
    uint32_t* iStarts = nullptr;    // first character of each text
    uint32_t iCharCount = 0;
    THuffmanTable* iTables[ETableCount] = {};
};
