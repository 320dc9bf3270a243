// The house-number file "housenrs.dat": its header, the table of house-number
// texts and the six code tables with which the lines' house-number data are
// decoded; and the decoding of one line's ranges, shared with the sections
// that older maps keep in "cline.dat".
#pragma once
#include <cstdint>

class CGameFileCache;
class CHouseNumberFile;
class TLineHouseNumbers;
class Tdes;
struct TBitReader;
struct THuffmanTable;

// How one line's ranges are coded.
struct THouseRangeCodes {
    const THuffmanTable* iCount = nullptr;
    const THuffmanTable* iFlags = nullptr;
    const THuffmanTable* iStart = nullptr;      // also the width of a list's first number
    const THuffmanTable* iLength = nullptr;     // also the widths of a list's steps
    const THuffmanTable* iTextIndex = nullptr;
    const THuffmanTable* iListCount = nullptr;
    bool iFileForm = false;   // "housenrs.dat": lists and texts; a descending range counts down from its start
    bool iSides = false;      // the map carries sides (feature bit 0x1000)
    bool iTwoByte = false;    // inline texts of 16-bit characters
    const CHouseNumberFile* iTexts = nullptr;
};

// Reads one line's ranges into aOut (null: reads past them). 0, -9000 for
// corrupt data (or data past the reader's end), -4 when memory runs out.
// Beyond four ranges the first four are kept.
int32_t DecodeHouseNumberRanges(TBitReader& aReader, const THouseRangeCodes& aCodes, TLineHouseNumbers* aOut);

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
    // The codes of the line records.
    THouseRangeCodes Codes(bool aSides, bool aTwoByte) const;
    // Bit position of the first record of node block aBlock; -1 when the
    // index cannot be read.
    int64_t BlockStart(int32_t aBlock) const;
    // Reads one record at bit aBit into aOut (null: past it); *aEnd gets the
    // position after it. 0, -4 or -9000.
    int32_t ReadRecord(int64_t aBit, const THouseRangeCodes& aCodes, TLineHouseNumbers* aOut, int64_t* aEnd) const;

    // The last record found: node, index among the lines stored at that
    // node, its start and the position after it (node -1: none).
    struct TLastRecord {
        int32_t iNode = -1;
        int32_t iLine = -1;
        int64_t iStart = 0;
        int64_t iEnd = 0;
    };
    TLastRecord iLast;

private:
    bool iOpen = false;
    CGameFileCache* iFile = nullptr;
    bool iTwoByte = false;
    uint32_t* iChars = nullptr;     // every text's characters, each ended by 0
    uint32_t* iStarts = nullptr;    // first character of each text
    uint32_t iCharCount = 0;
    THuffmanTable* iTables[ETableCount] = {};
};
