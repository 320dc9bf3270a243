/*
 * Decodes the house-number ranges of a road line from bit-packed records and joins them to the
 * line's shape, so that numbers can be matched by text or found near a point. ReadLineHouseNumbers
 * is the hub: it finds the node that holds the line's record, chooses the storage form by map
 * version and then adds the shape. In the separate file only blocks of nodes have indexed starts,
 * so ReadHouseNumberRecord walks from record to record and leaves its place in the file object's
 * iLast for the next call. CHouseNumberFile must be opened before its records are read, and it
 * keeps only a pointer to the cache, which must outlive it.
 */
#include "DataCore/Database/streets/HouseNumbers.h"

#include "DataCore/Database/blocks/BitStream.h"
#include "DataCore/Database/Data.h"
#include "DataCore/Database/DataRecords.h"
#include "DataCore/Database/records/MapInfo.h"
#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/streets/HouseNumberRanges.h"
#include "DataCore/Database/blocks/Huffman.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/text/Tdes.h"

namespace {
// Bounds that no real file reaches; a header beyond them is corrupt.
constexpr uint32_t KMaxTexts = 1u << 20;
constexpr uint32_t KMaxChars = 1u << 24;
constexpr uint32_t KMaxListNumbers = 1u << 16;
constexpr uint32_t KMaxRanges = 255;  // a record of more ranges is corrupt
constexpr int32_t KMaxTextChars = 64;
constexpr uint32_t KInlineText = 255;

// Wraps the bit reader with a sticky failure flag. Reads go on returning values after a failure,
// so a caller may do several in a row and test Failed() once, but must test it before trusting any
// of them.
struct TRangeReader {
    TBitReader& iReader;
    const THouseRangeCodes& iCodes;
    bool iBad = false;

    uint32_t Code(const THuffmanTable* aTable) {
        if (!aTable) {
            iBad = true;
            return 0;
        }
        return DecodeHuffman(iReader, aTable);
    }
    // Covers both kinds of failure: a bad code or text, and a read past the end of the window.
    // ReadRecord tells them apart through Overrun(), because only the second is worth a retry with
    // more data.
    bool Failed() const { return iBad || iReader.Overrun(); }
    // A start or length: a code k, then for k >= 2 the k - 1 raw bits r of 2^(k-1) + r.
    int64_t Value(const THuffmanTable* aTable) {
        // Small values cost no raw bits: k = 0 and k = 1 are the values themselves. For k = 5 four
        // raw bits follow, giving 16 + r, so 16 to 31. The result is 64 bits wide because k = 32
        // reaches beyond int32_t; callers check it with FitsInt.
        const uint32_t k = Code(aTable);
        if (k < 2) return k;
        if (k > 32) {
            iBad = true;
            return 0;
        }
        return (int64_t(1) << (k - 1)) + ReadBits(iReader, int32_t(k - 1));
    }
    // A text: an index into the file's texts, or 255 and the characters.
    bool Text(Tdes& aOut) {
        aOut.SetLength(0);
        const uint32_t index = Code(iCodes.iTextIndex);
        if (Failed()) return false;
        if (index != KInlineText) {
            if (!iCodes.iTexts || !iCodes.iTexts->Text(int32_t(index), aOut)) iBad = true;
            return !iBad;
        }
        // The zero is tested before the length, so a text of exactly 64 characters followed by its
        // terminator is accepted and a 65th character makes the record corrupt. Failed() is tested
        // first because a value read past the end could look like a terminator.
        for (int32_t n = 0;; ++n) {
            const uint32_t c = ReadBits(iReader, iCodes.iTwoByte ? 16 : 8);
            if (Failed()) return false;
            if (c == 0) return true;
            if (n >= KMaxTextChars) {
                iBad = true;
                return false;
            }
            aOut.AppendChar(iCodes.iTwoByte ? EncodeWideChar(c) : c);
        }
    }
};

bool FitsInt(int64_t aValue) { return aValue >= -0x7FFFFFFFLL - 1 && aValue <= 0x7FFFFFFF; }

} // namespace

// Each range starts with a flags code: bit 0 descending, bits 1 and 2 the scheme, bit 3 the side,
// bit 4 the split by parity, and in the file form bit 5 a list and bit 6 texts. Every field is
// consumed even when nothing is kept, because the next record begins at the bit where this one
// ends. On failure aOut may hold part of the ranges; ReadRecord resets it.
int32_t DecodeHouseNumberRanges(TBitReader& aReader, const THouseRangeCodes& aCodes, TLineHouseNumbers* aOut) {
    TRangeReader r{aReader, aCodes};
    const uint32_t count = r.Code(aCodes.iCount);
    // A failed count code yields 0, so the loop is skipped and the final Failed() test reports the
    // error.
    if (count > KMaxRanges) return KErrMapRead;
    Tbuf<2 * KMaxTextChars + 4> text;
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        const uint32_t flags = r.Code(aCodes.iFlags);
        const bool descending = flags & 0x01;
        const uint32_t scheme = (flags >> 1) & 3;
        const uint32_t side = (flags >> 3) & 1;
        const bool otherSide = flags & 0x10;
        const bool list = aCodes.iFileForm && (flags & 0x20);
        const bool texts = aCodes.iFileForm && (flags & 0x40);
        // Beyond four ranges the data are read past.
        const bool keep = aOut && aOut->RangeCount() < KMaxHouseNumberRanges;
        THouseNumberRange* range = nullptr;
        // The range is added before its fields are decoded, and range stays null when the data are
        // only read past. All later writes to aOut depend on that pointer.
        if (keep) {
            aOut->AddRange();
            range = &aOut->Range(aOut->RangeCount() - 1);
        }
        int32_t error = 0;
        // Stores the text in aOut and returns the pointer to keep in the range, since the local
        // buffer is overwritten by the next text. An error is only noted here and returned once
        // the range has been read. It may be called only when range is set, because it uses aOut
        // unchecked.
        auto intern = [&](const Tdes& aText) -> const Tdes* {
            int32_t e = 0;
            const Tdes* p = aOut->InternPattern(aText, &e);
            if (e != 0) error = e;
            return p;
        };
        int64_t first = 0, last = 0;
        // A list gives its numbers one by one: the first as raw bits of a coded width, each later
        // one as a step from the number before. With first 10 and steps 2, 2 and 6 the numbers are
        // 10, 12, 14 and 20; iFirst gets 10, iLast 20 and iList the two between.
        if (list) {
            const uint32_t n = r.Code(aCodes.iListCount);
            const uint32_t width = r.Code(aCodes.iStart);
            if (n == 0 || n > KMaxListNumbers || width > 32) return KErrMapRead;
            first = ReadBits(aReader, int32_t(width));
            if (!FitsInt(first)) return KErrMapRead;
            if (texts && !r.Text(text)) return KErrMapRead;
            if (range) {
                range->iKind = 1;
                if (texts) range->iFirstPattern = intern(text);
            }
            int64_t previous = first;
            const Tdes* previousPattern = range ? range->iFirstPattern : nullptr;
            for (uint32_t k = 1; k < n && !r.Failed(); ++k) {
                // Under scheme 3 every step carries its own sign bit, so the numbers may go up and
                // down within one list. Under the other schemes the descending flag holds for all
                // steps.
                const bool minus = scheme == 3 ? ReadBits(aReader, 1) != 0 : descending;
                const uint32_t w = r.Code(aCodes.iLength);
                if (w > 32) return KErrMapRead;
                const int64_t step = ReadBits(aReader, int32_t(w));
                const int64_t value = minus ? previous - step : previous + step;
                if (!FitsInt(value)) return KErrMapRead;
                const Tdes* pattern = nullptr;
                if (texts) {
                    if (!r.Text(text)) return KErrMapRead;
                    if (range) pattern = intern(text);
                }
                // Every number but the last goes to the list once the next is known.
                if (range && k >= 2 && range->iList.Append(THouseNumberEntry{int32_t(previous), previousPattern}) != 0)
                    return KErrNoMemory;
                previous = value;
                previousPattern = pattern;
            }
            last = previous;
            // A list of one number has no step, so its last pattern is its first one.
            if (range) range->iLastPattern = n > 1 ? previousPattern : range->iFirstPattern;
        } else {
            int64_t start = r.Value(aCodes.iStart);
            int64_t length = r.Value(aCodes.iLength);
            // Even and odd ranges are stored halved. Start 5 and length 3 give 10 to 16 under
            // scheme 0 and 9 to 15 under scheme 1; under the other schemes they stay 5 to 8.
            if (scheme == 0) {
                start *= 2;
                length *= 2;
            } else if (scheme == 1) {
                start = start * 2 - 1;
                length *= 2;
            }
            // The two forms store a descending range from opposite ends. With start 10 and length
            // 6 the file form runs from 10 down to 4, the older form from 16 down to 10.
            if (aCodes.iFileForm) {
                first = start;
                last = descending ? start - length : start + length;
            } else {
                first = descending ? start + length : start;
                last = descending ? start : start + length;
            }
            if (!FitsInt(first) || !FitsInt(last)) return KErrMapRead;
            if (texts) {
                if (!r.Text(text)) return KErrMapRead;
                // A plain range has a single text, which serves both of its ends.
                if (range) range->iFirstPattern = range->iLastPattern = intern(text);
            }
        }
        // A failed intern leaves before the range is completed. A failed read breaks out instead
        // and becomes KErrMapRead at the end.
        if (error != 0) return error;
        if (r.Failed()) break;
        if (!range) continue;
        range->iFirst = int32_t(first);
        range->iLast = int32_t(last);
        range->iParity = uint8_t(scheme);
        // 255 stands for an unknown side when the map carries none, whatever the flag bit says.
        range->iSide = aCodes.iSides ? uint8_t(side) : 255;
        // Comes last because the split works on the range just completed and needs its ends,
        // parity and side in place.
        if (otherSide) aOut->SplitRangeByParity(aOut->RangeCount() - 1, 0, aCodes.iSides ? int32_t(side) : -1);
    }
    return r.Failed() ? KErrMapRead : 0;
}

// The result borrows this file's tables and uses the file itself to look up texts, so it must not
// be used after Close.
THouseRangeCodes CHouseNumberFile::Codes(bool aSides, bool aTwoByte) const {
    THouseRangeCodes c;
    c.iCount = iTables[ECountTable];
    c.iFlags = iTables[EFlagsTable];
    c.iStart = iTables[EStartTable];
    c.iLength = iTables[ELengthTable];
    c.iTextIndex = iTables[ETextIndexTable];
    c.iListCount = iTables[EListCountTable];
    c.iFileForm = true;
    c.iSides = aSides;
    c.iTwoByte = aTwoByte;
    c.iTexts = this;
    return c;
}

// The index stores for each block only a correction to a straight line through the record
// positions. With slope 1000, base 5000, bias 100 and correction 130, block 3 starts at 3000 +
// 5000 - 100 + 130 = bit 8030. The correction is unsigned; subtracting the bias lets a block start
// below the line too.
int64_t CHouseNumberFile::BlockStart(int32_t aBlock) const {
    if (!iOpen || !iFile || aBlock < 0) return -1;
    TBitReader r;
    // An entry has at most 32 bits and may begin anywhere within a byte, so a window of 8 holds it
    // whole.
    if (!ReadBitWindow(*iFile, int64_t(iIndexStart) + int64_t(aBlock) * iIndexBits, 8, r)) return -1;
    const uint32_t correction = ReadBits(r, int32_t(iIndexBits));
    if (r.Overrun()) return -1;
    const int64_t start = int64_t(aBlock) * iBlockSlope + iBase - int64_t(iBias) + correction;
    return start < 0 || (start >> 3) >= iFile->iFileSize ? -1 : start;
}

int32_t CHouseNumberFile::ReadRecord(int64_t aBit, const THouseRangeCodes& aCodes, TLineHouseNumbers* aOut,
                                     int64_t* aEnd) const {
    if (!iOpen || !iFile) return KErrMapRead;
    // A record is short; a longer window is read only when it runs past one.
    for (int32_t window = 256;; window *= 16) {
        TBitReader r;
        if (!ReadBitWindow(*iFile, aBit, window, r)) return KErrMapRead;
        // A try that ran out of data may have added ranges already, so each try starts from an
        // empty result.
        if (aOut) aOut->Reset();
        const int32_t err = DecodeHouseNumberRanges(r, aCodes, aOut);
        if (err == 0) {
            // The window begins at the byte that holds aBit, so the reader's position counts from
            // there. For aBit 1003 that byte starts at bit 1000, and a reader position of 75 gives
            // an end of 1075.
            if (aEnd) *aEnd = aBit - (aBit & 7) + r.iBitPos;
            return 0;
        }
        const bool wholeFile = (aBit >> 3) + int64_t(r.iByteCount) >= int64_t(iFile->iFileSize);
        if (err != KErrMapRead || !r.Overrun() || wholeFile || window >= (1 << 20)) {
            if (aOut) aOut->Reset();
            return err;
        }
    }
}

// Clears each pointer after freeing it, because Open calls this first and again on its failure
// paths, and the destructor calls it too. The cache belongs to the caller and is only let go.
// iLast is dropped since its bit positions mean nothing in another file.
void CHouseNumberFile::Close() {
    SysFree(iChars);
    SysFree(iStarts);
    iChars = nullptr;
    iStarts = nullptr;
    iCharCount = 0;
    iFile = nullptr;
    iLast = TLastRecord();
    for (THuffmanTable*& t : iTables) {
        FreeHuffmanTable(t);
        t = nullptr;
    }
    iOpen = false;
}

int32_t CHouseNumberFile::Open(CGameFileCache* aFile, bool aTwoByteTexts) {
    Close();
    if (!aFile) return KErrMapRead;
    uint8_t header[KHouseNumberHeaderBytes + 4] = {};
    aFile->iPosition = 0;
    if (aFile->Read(KHouseNumberHeaderBytes, header, KHouseNumberHeaderBytes) != KHouseNumberHeaderBytes)
        return KErrMapRead;
    // The fields add up to 320 bits, exactly the 40 header bytes. Those without a member are still
    // read, because every later field depends on the position.
    TBitReader r(header, KHouseNumberHeaderBytes);
    ReadBits(r, 16);
    ReadBits(r, 32);
    iTextStart = ReadBits(r, 32);
    iTextCount = ReadBits(r, 32);
    iIndexStart = ReadBits(r, 32);
    iTextEnd = ReadBits(r, 32);
    iBase = ReadBits(r, 32);
    iIndexBits = ReadBits(r, 8);
    iBlockShift = ReadBits(r, 8);
    ReadBits(r, 32);
    iBlockSlope = ReadBits(r, 32);
    iBias = ReadBits(r, 32);
    // Checked before anything is sized by these values. An index entry must fit the 32 bits it is
    // read into, and a block shift above 31 would make BlockSize shift by the full width of its
    // type.
    if (r.Overrun() || iIndexBits > 32 || iBlockShift > 31 || iTextCount > KMaxTexts ||
        int64_t(iTextStart / 8) >= aFile->iFileSize) {
        Close();
        return KErrMapRead;
    }
    // The texts: first count the characters, then keep them.
    const int32_t charBytes = aTwoByteTexts ? 2 : 1;
    const int32_t textPos = int32_t(iTextStart / 8);
    aFile->iPosition = textPos;
    uint32_t chars = 0;
    // The count includes each text's closing zero. This pass also proves that every read succeeds,
    // so the second pass goes over the same bytes without checking. The code tables begin right
    // where it stops.
    for (uint32_t t = 0; t < iTextCount; ++t) {
        for (;;) {
            uint8_t b[2] = {};
            if (aFile->Read(charBytes, b, charBytes) != charBytes || ++chars > KMaxChars) {
                Close();
                return KErrMapRead;
            }
            if ((uint32_t(b[0]) | uint32_t(b[1]) << 8) == 0) break;
        }
    }
    const int32_t tablesPos = aFile->iPosition;
    // One element more than needed keeps the sizes above zero for a file without texts.
    iChars = static_cast<uint32_t*>(SysAlloc(sizeof(uint32_t) * (chars + 1)));
    iStarts = static_cast<uint32_t*>(SysAlloc(sizeof(uint32_t) * (iTextCount + 1)));
    if (!iChars || !iStarts) {
        Close();
        return KErrNoMemory;
    }
    aFile->iPosition = textPos;
    uint32_t at = 0;
    for (uint32_t t = 0; t < iTextCount; ++t) {
        iStarts[t] = at;
        for (;;) {
            uint8_t b[2] = {};
            aFile->Read(charBytes, b, charBytes);
            const uint32_t c = uint32_t(b[0]) | uint32_t(b[1]) << 8;
            iChars[at++] = c;
            if (c == 0) break;
        }
    }
    iCharCount = at;
    aFile->iPosition = tablesPos;
    TBitReader scratch;
    for (THuffmanTable*& t : iTables) {
        t = CompileAndFreeHuffmanTree(LoadHuffmanTable(aFile, scratch));
        if (!t) {
            Close();
            return KErrMapRead;
        }
    }
    iFile = aFile;
    iTwoByte = aTwoByteTexts;
    // Set last: Text, BlockStart and ReadRecord refuse to work until the texts and all six tables
    // are in place.
    iOpen = true;
    return 0;
}

bool CHouseNumberFile::Text(int32_t aIndex, Tdes& aOut) const {
    aOut.SetLength(0);
    if (!iOpen || aIndex < 0 || uint32_t(aIndex) >= iTextCount) return false;
    // A text longer than aOut is cut at its capacity and still counts as found.
    for (uint32_t i = iStarts[aIndex]; i < iCharCount && iChars[i] != 0; ++i) {
        if (aOut.Length() >= aOut.MaxLength()) break;
        // 16-bit characters are kept in the stored two-byte form.
        aOut.AppendChar(iTwoByte ? EncodeWideChar(iChars[i]) : iChars[i]);
    }
    return true;
}

// ---- the house numbers of lines through the open map

int32_t CData::ReadLineHouseNumbers(const TNodeRec& aNode, int32_t aLineIndex, TLineHouseNumbers& aOut) {
    aOut.Reset();
    if (!iReaders) return KErrMapRead;
    const int32_t version = iInfo.iMapVersion;
    if (version < 200) return 0;
    TLineRec lines[KMaxNodeLines];
    int32_t n = ReadNodeLines(aNode, ELineReadPlain | ELineReadSkipSpeeds, lines, KMaxNodeLines);
    if (n < 0 || aLineIndex < 0 || aLineIndex >= n) return KErrMapRead;
    // The ranges are kept with the line's record at its higher-numbered node.
    TNodeRec high = aNode;
    int32_t index = aLineIndex;
    // The other end numbers its lines on its own, so both the index and the line array are taken
    // again from there.
    if (aNode.iId < lines[index].iTo) {
        const int32_t other = lines[index].iTo;
        if (!ReadNode(other, &high)) return KErrMapRead;
        index = FindLineIndexAtNode(other, aNode.iId);
        n = ReadNodeLines(high, ELineReadPlain | ELineReadSkipSpeeds, lines, KMaxNodeLines);
        if (index < 0 || n < 0 || index >= n) return KErrMapRead;
    }
    int32_t stored = 0;
    // Only lines whose other end has no higher number have a record at this node, so the position
    // among the records is smaller than the line index. With node 50 joined to 20, 70 and 30, the
    // line to 30 has index 2 but record 1.
    for (int32_t k = 0; k < index; ++k)
        if (lines[k].iFrom >= lines[k].iTo) ++stored;
    const bool sides = (iInfo.iFeatures & KFeatureHouseNumberSide) != 0;
    const bool twoByte = (iInfo.iFeatures & KFeatureWideMapTexts) != 0;
    int32_t result;
    // These maps use the map's own tables and leave iFileForm false, so the decoder ignores the
    // list and text flags.
    if (version < 790) {
        THouseRangeCodes codes;
        codes.iCount = iTables[EHouseNumberCountTable];
        codes.iFlags = iTables[EHouseNumberFlagsTable];
        codes.iStart = iTables[EHouseNumberStartTable];
        codes.iLength = iTables[EHouseNumberEndTable];
        codes.iSides = sides;
        result = iReaders->iLines.ReadHouseNumberSection(high, stored, codes, aOut);
    } else {
        result = ReadHouseNumberRecord(high, stored, aOut, sides, twoByte);
    }
    if (result < 0) return result == KErrNoMemory ? KErrNoMemory : KErrMapRead;
    // The shape from the line's start, its higher-numbered node.
    TNodeRec low;
    if (!ReadNode(lines[index].iTo, &low)) {
        aOut.Reset();
        return KErrMapRead;
    }
    // The numbers are placed along it: without it they have no places.
    uint32_t ref = KNoRoad;
    TPoint* points = nullptr;
    int32_t count = 0;
    // The points are handed over to this function. They are copied and then freed before any
    // return, whether or not the copy succeeded. Append needs no check since Reserve has made the
    // room.
    const int32_t read = ReadLineShape(&ref, high, low, &points, &count, nullptr);
    CSimpleArray<TPoint> shape;
    int32_t err = read < 0 ? (read == KErrNoMemory ? KErrNoMemory : KErrMapRead) : 0;
    if (err == 0 && shape.Reserve(count) != 0) err = KErrNoMemory;
    if (err == 0)
        for (int32_t i = 0; i < count; ++i) shape.Append(points[i]);
    SysFree(points);
    if (err == 0) err = aOut.SetShape(MakeRoadID(high.iId, index), shape);
    if (err < 0) {
        aOut.Reset();
        return err;
    }
    return result;
}

// Returns the number of ranges of record aStoredIndex at aNode. Records follow each other without
// lengths, so each one before it has to be decoded to learn where the next begins. With a shift of
// 4, node 37 lies in block 2 and the walk starts at node 32.
int32_t CData::ReadHouseNumberRecord(const TNodeRec& aNode, int32_t aStoredIndex, TLineHouseNumbers& aOut, bool aSides,
                                     bool aTwoByte) {
    CHouseNumberFile* file = HouseNumbers();
    if (!file) return KErrMapRead;
    const THouseRangeCodes codes = file->Codes(aSides, aTwoByte);
    const int32_t shift = int32_t(file->iBlockShift);
    const int32_t node = aNode.iId;
    const int32_t block = node >> shift;
    // Continue after the last record found when it lies before this one in
    // the same block; else start at the block.
    CHouseNumberFile::TLastRecord& last = file->iLast;
    int32_t atNode, atLine;
    int64_t bit;
    // The remembered place must lie strictly before the wanted record. Asking for the same record
    // again starts at the block, because iEnd is already past it.
    if (last.iNode >= 0 && (last.iNode >> shift) == block &&
        (last.iNode < node || (last.iNode == node && last.iLine < aStoredIndex))) {
        atNode = last.iNode;
        atLine = last.iLine + 1;
        bit = last.iEnd;
    } else {
        atNode = block << shift;
        atLine = 0;
        bit = file->BlockStart(block);
        if (bit < 0) return KErrMapRead;
    }
    for (;; ++atNode, atLine = 0) {
        // The records of this node: one per line stored at it.
        int32_t stored = 0;
        if (atNode == node) {
            // At the wanted node the index itself bounds the walk. For nodes on the way the lines
            // must be read, since only they tell how many records to pass.
            stored = aStoredIndex + 1;
        } else {
            TNodeRec rec;
            TLineRec lines[KMaxNodeLines];
            const int32_t n = ReadNode(atNode, &rec) ? ReadNodeLines(rec, ELineReadPlain | ELineReadSkipSpeeds, lines, KMaxNodeLines) : -1;
            if (n < 0) return KErrMapRead;
            for (int32_t k = 0; k < n; ++k)
                if (lines[k].iFrom >= lines[k].iTo) ++stored;
        }
        for (; atLine < stored; ++atLine) {
            const bool wanted = atNode == node && atLine == aStoredIndex;
            int64_t end = 0;
            const int32_t err = file->ReadRecord(bit, codes, wanted ? &aOut : nullptr, &end);
            if (err < 0) {
                // The remembered place is dropped after a failure, so the next call starts from
                // the block index.
                last = CHouseNumberFile::TLastRecord();
                return err;
            }
            if (wanted) {
                last.iNode = node;
                last.iLine = aStoredIndex;
                last.iStart = bit;
                last.iEnd = end;
                return aOut.RangeCount();
            }
            bit = end;
        }
        if (atNode >= node) return KErrMapRead;
    }
}

int32_t CData::ReadJunctionLanes(const TNodeRec& aNode, int32_t aOtherNode, TLineRec& aOut, TJunctionLanes& aLanes) {
    if (!iReaders) return KErrMapRead;
    return iReaders->iLines.ReadJunctionLanes(aNode, aOtherNode, aOut, aLanes);
}

// Returns 0 for a kind without a line and -1 for a line that has no house numbers. Otherwise the
// location's own number is matched on the line, or, when it has none, the numbers nearest to its
// point are taken.
int32_t CData::GetLineHouseNumbers(const TLocation& aLocation, CSimpleArray<THouseNumber>& aOut) {
    if (aLocation.iKind < ELocationStreet || aLocation.iKind > ELocationOnLineByAddress) return 0;
    TNodeRec node;
    if (!ReadNode(aLocation.iLine.iFrom, &node)) return KErrMapRead;
    const int32_t index = FindLineIndexAtNode(aLocation.iLine.iFrom, aLocation.iLine.iTo);
    if (index < 0) return KErrMapRead;
    TLineHouseNumbers line;
    const int32_t count = ReadLineHouseNumbers(node, index, line);
    if (count < 0) return count;
    if (count == 0) return -1;
    if (aLocation.HasHouseNumber()) {
        aOut.Reset();
        int32_t state = 0;
        return MatchLineHouseNumbers(aOut, line, aLocation.iHouseNumber.iText, state);
    }
    return NearestLineHouseNumbers(aOut, line, aLocation.iPoint);
}

// Turns a location into a point on the line of aNumber. Line, nodes and projection are all read
// before the first of the line fields is changed, so a failure leaves those as they were.
int32_t CData::ApplyHouseNumber(TLocation& aLocation, const THouseNumber& aNumber, int32_t aWithName) {
    // Must run while the kind is still that of a street, as it is overwritten below. A name such
    // as "Main Street - Town" keeps only "Main Street".
    if (aLocation.iKind == ELocationStreet) {
        const int32_t cut = aLocation.FindNameSeparator();
        if (cut > 0) aLocation.iName.SetLength(cut);
    }
    TLineRec line;
    const TRoadID ref = aNumber.iLine;
    if (ReadLineByRef(&ref, &line, ELineReadPlain) < 0) return KErrMapRead;
    TNodeRec from, to;
    if (!ReadNode(line.iFrom, &from) || !ReadNode(line.iTo, &to)) return KErrMapRead;
    TPoint nearest = aNumber.iPosition;
    int32_t piece = 0, fromA = 0, toB = 0;
    if (ProjectOnLine(aNumber.iPosition, from.iId, to.iId, &nearest, &piece, &fromA, &toB) < 0) return KErrMapRead;
    // The line record outlives this call inside the location, so it must not carry pointers to
    // data read for it here.
    line.iData = nullptr;
    line.iPointAttrs = nullptr;
    aLocation.iKind = ELocationOnLine;
    aLocation.iHouseNumber = aNumber;
    aLocation.iPoint = nearest;
    aLocation.iNode = from;
    aLocation.iSecondNode = to;
    aLocation.iLine = line;
    aLocation.iSegment = piece;
    if (aWithName) {
        Tbuf<256> name;
        // If no name can be read the old one stays.
        if (GetStreetName(GetLineNameId(line), name, 0, nullptr) == 0) aLocation.iName = name;
    }
    return 0;
}
