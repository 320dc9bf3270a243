// Reading the map information (CData::ReadMapInfo and its steps) and the
// values derived from it.
#include "DataCore/Database/records/MapInfo.h"

#include <cstring>
#include <initializer_list>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/spatial/Regions.h"
#include "device/files/FileManager.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"

// A stream of the map information: "tables.dat" (T) or the ".meta" file (S),
// or before version 700 both as one stream of "mapinfo.dat". Every read is
// checked against the file's end.
struct TInfoStream {
    // The read position lives in the cache, not in the stream, so copies of a TInfoStream advance
    // together. The body of maps before version 700 depends on that.
    CGameFileCache* iCache = nullptr;
    RGameFile* iFile = nullptr;

    int32_t Pos() const { return iCache->iPosition; }
    // Uses the iFileSize that ReadMapInfo sets by hand after attaching the cache; a stream whose
    // cache lacks it has no valid end to check against.
    int32_t Left() const { return iCache->iFileSize - iCache->iPosition; }
    bool Read(void* aDest, int32_t aCount) {
        if (aCount < 0 || aCount > Left()) return false;
        if (aCount == 0) return true;
        return iCache->Read(aCount, aDest, 0) == aCount;
    }
    // The count is 64 bits wide so that an unsigned 32-bit length from the file keeps its value. A
    // stored FFFFFFFF arrives as 4294967295 and is refused instead of moving back by one.
    bool Skip(int64_t aCount) {
        if (aCount < 0 || aCount > Left()) return false;
        iCache->iPosition += int32_t(aCount);
        return true;
    }
    bool Word(int32_t& aOut) {
        uint8_t b[4];
        if (!Read(b, 4)) return false;
        // Low byte first: 01 02 00 00 gives 513. The bytes are widened to unsigned before
        // shifting, because a top byte of 0x80 or more would not fit a signed int.
        aOut = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
        return true;
    }
    bool Half(int32_t& aOut) {
        uint8_t b[2];
        if (!Read(b, 2)) return false;
        // The result lies between 0 and 65535, so callers need no check for negative counts.
        aOut = int32_t(b[0] | b[1] << 8);
        return true;
    }
    bool Byte(int32_t& aOut) {
        uint8_t b;
        if (!Read(&b, 1)) return false;
        aOut = b;
        return true;
    }
};

// From version 700 the two streams have their own cache and file. Before that both are copies over
// one cache, so a read on either moves both, and the order of S and T reads in ReadMapInfoBody is
// the file's own order.
struct TInfoStreams {
    TInfoStream iS;
    TInfoStream iT;
};

namespace {


// Fails the read with the code unless the condition holds.
#define CHECK_READ(aCond) \
    do {                  \
        if (!(aCond)) return KErrMapRead; \
    } while (0)

// Adds a separator only when the folder is not empty and does not end in one already: "maps" with
// "tables.dat" gives "maps\tables.dat". An empty name yields the folder ready for appending.
void FolderFile(Tdes& aOut, const Tdes& aFolder, const char* aName) {
    aOut.Copy(aFolder);
    const int32_t n = aOut.ByteLength();
    if (n > 0 && aOut.Ptr()[n - 1] != '\\' && aOut.Ptr()[n - 1] != '/') aOut.AppendChar('\\');
    aOut.Append(Tptr(aName));
}

// Counts the bits up to the highest one set: 4 gives 3, and 0 gives 0.
int32_t BitsFor(uint32_t aValue) {
    int32_t bits = 0;
    while (aValue) {
        ++bits;
        aValue >>= 1;
    }
    return bits;
}

} // namespace

// ---- derived values ---------------------------------------------------------------

TRect TMapInfo::NodeIndexBounds() const {
    return TRect(iNodeIndexHeader[14], iNodeIndexHeader[15], iNodeIndexHeader[16], iNodeIndexHeader[17]);
}

// The sums are formed in 64 bits, since two large coordinates could overflow 32. Division
// truncates towards zero, so edges -3 and 0 give -1.
TPoint TMapInfo::MapCentre() const {
    const TRect b = NodeIndexBounds();
    return TPoint(int32_t((int64_t(b.left) + b.right) / 2), int32_t((int64_t(b.top) + b.bottom) / 2));
}

// Undoes the split made in ReadNodeBlockTable: the start is the block's deviation plus block times
// average, modulo 2^32. Returns 0 outside the table and also when the headers are kept as raw
// records, because no deviations exist then.
uint32_t TMapInfo::BlockLineDataStart(int32_t aBlock) const {
    if (!iBlockDeviation || aBlock < 0 || aBlock >= iBlockEntries) return 0;
    return uint32_t(iBlockDeviation[aBlock]) + uint32_t(int64_t(aBlock) * iAverageBlockLength);
}

// Before version 710 the stored length is returned. Later the length is the next block's start
// minus this one's, in which the block products reduce to one average. The closing entry has no
// successor and gives 0.
uint32_t TMapInfo::BlockLineDataLength(int32_t aBlock) const {
    if (aBlock < 0 || aBlock >= iBlockEntries) return 0;
    if (iBlockLength) return iBlockLength[aBlock];
    if (!iBlockDeviation || aBlock + 1 >= iBlockEntries) return 0;
    return uint32_t(iBlockDeviation[aBlock + 1]) + uint32_t(iAverageBlockLength) - uint32_t(iBlockDeviation[aBlock]);
}

// Owned pointers are freed first and then cleared by assigning a fresh object; without that
// assignment a second Reset would free them again. A new owned table in TMapInfo must be freed
// here too. On an empty object the pointers passed are null.
void TMapInfo::Reset() {
    SysFree(iBlockDeviation);
    SysFree(iBlockLength);
    SysFree(iCompactBlockHeaders);
    SysFree(iNameGroupBase);
    SysFree(iNameGroupSlope);
    SysFree(iSpeedBase.iBytes);
    SysFree(iTimeBase.iBytes);
    SysFree(iProfileData);
    for (uint8_t* text : iMapText) SysFree(text);
    SysFree(iRegions);
    SysFree(iNodeClasses);
    *this = TMapInfo();
}

// ---- reading ----------------------------------------------------------------------

int32_t CData::OpenMapFile(RGameFile& aFile, const char* aName, int32_t /*aOpenMode*/) {
    Tbuf<MaxPathLength + 32> path;
    FolderFile(path, iMapFolder, aName);
    return aFile.Open(path);
}

// Opens the files, reads the header and the node index header, then hands both streams to
// ReadMapInfoBody. A failure returns at once and leaves iInfo partly filled, which the Reset at
// the start of the next call frees.
int32_t CData::ReadMapInfo(const Tdes& aMapFolder, int32_t aOpenMode) {
    iInfo.Reset();
    iTables.FreeAll();
    // The caller may pass iMapFolder itself, for instance to read the same map again; copying it
    // onto itself is avoided.
    if (&aMapFolder != &iMapFolder) iMapFolder.Copy(aMapFolder);
    TMapInfo& info = iInfo;

    if (int32_t err = OpenMapFile(iMapInfoFile, "mapinfo.dat", aOpenMode)) return err;
    if (!iMapInfoCache.Attach(iMapInfoFile, 10, 128, false, false)) return KErrNoMemory;
    iMapInfoCache.iFileSize = iMapInfoFile.Size();
    iMapInfoCache.iPosition = 0;
    TInfoStream header{&iMapInfoCache, &iMapInfoFile};

    char magic[6];
    if (!header.Read(magic, 6) || std::memcmp(magic, "STREET", 6) != 0) return KErrCorrupt;
    CHECK_READ(header.Word(info.iMapVersion));
    const int32_t version = info.iMapVersion;
    if (version < KMinMapVersion || version > KMaxMapVersion) return KErrNotSupported;

    TInfoStreams streams;
    if (version >= 700) {
        iHasSeparateInfoFiles = true;
        Tbuf<MaxPathLength + 8> pattern;
        FolderFile(pattern, iMapFolder, "*");
        Tbuf<MaxPathLength> metaName;
        // The file's name is not fixed, only its suffix, so the folder is searched and the found
        // name is appended to the folder path below.
        if (!CFileManager::FindFileWithSuffix(metaName, pattern, Tptr(".meta"))) return KErrMapRead;
        if (!iMetaFile) iMetaFile = new RGameFile;
        if (!iMetaFile) return KErrNoMemory;
        Tbuf<MaxPathLength * 2> metaPath;
        FolderFile(metaPath, iMapFolder, "");
        metaPath.Append(metaName);
        if (iMetaFile->Open(metaPath) != 0) return KErrMapRead;
        if (int32_t err = OpenMapFile(iTablesFile, "tables.dat", aOpenMode)) return err;
    }

    // Such maps have no feature word. iFeatures stays 0, which switches off the optional steps
    // that depend on it, and the kind set here is provisional until the node index bounds are
    // known.
    if (version < 500) {
        info.iMapKind = 1;
    } else {
        int32_t features;
        CHECK_READ(header.Word(features));
        info.iFeatures = uint32_t(features);
        // The low byte of the feature word is the map kind and the bits above it are features:
        // 0x00000102 means kind 2 with KFeatureLineSpeeds. Kinds 1 to 7 and 10 are accepted.
        const int32_t kind = int32_t(info.iFeatures & 0xFF);
        if (kind == 0 || kind == 8 || kind == 9 || kind > 10) return KErrNotSupported;
        info.iMapKind = kind;
        info.iNativeDirection = version >= 705;
        if ((info.iFeatures & KFeatureExtraBlock) && version >= 700) {
            uint8_t extra[20];
            CHECK_READ(header.Read(extra, 20));
            // These four bytes are stored high byte first, unlike the words read by Word: 00 80 00
            // 00 gives 0x00800000, which is KExtraBlockHeadersInMemory.
            info.iExtraFlags = uint32_t(extra[16]) << 24 | uint32_t(extra[17]) << 16 | uint32_t(extra[18]) << 8 | extra[19];
            // The mask is the exact complement of the five KExtra bits, so a single bit outside
            // them refuses the map. Supporting a new extra flag means clearing its bit in
            // KForbiddenExtraFlags as well.
            if (info.iExtraFlags & KForbiddenExtraFlags) return KErrNotSupported;
        }
    }
    const uint32_t f = info.iFeatures;
    info.iHasLineFlagsTable = (f & (0x4000 | 0x8000 | 0x10000 | 0x800000 | 0x4000000 | 0x10000000)) ||
                              ((f & 0x200) && (f & 0x2000000));
    info.iHasJunctionBlock = (f & (KFeatureJunctionBlock | KFeatureJunctionNames)) != 0;
    info.iVersion200 = version >= 200;
    info.iVersion300 = version >= 300;
    info.iVersion790 = version >= 790;

    if (version >= 700) {
        if (!iNodeIndexCache.Attach(iTablesFile, 10, 256, true, false)) return KErrNoMemory;
        iNodeIndexCache.iFileSize = iTablesFile.Size();
        iNodeIndexCache.iPosition = 0;
        streams.iT = TInfoStream{&iNodeIndexCache, &iTablesFile};
    } else {
        // T goes on directly behind the header words, through the same cache.
        streams.iT = header;
    }

    // Steps 1 and 2: the node index header and its cell data.
    TInfoStream& t = streams.iT;
    for (int32_t& word : info.iNodeIndexHeader) CHECK_READ(t.Word(word));
    // Only the position of the cell data is kept; the data itself is stepped over. Its length,
    // word 0, is taken as unsigned so that a negative value fails in Skip.
    info.iNodeIndexCellPos = t.Pos();
    CHECK_READ(t.Skip(uint32_t(info.iNodeIndexHeader[0])));
    info.iMapRect = TRect(info.iNodeIndexHeader[25], info.iNodeIndexHeader[26], info.iNodeIndexHeader[27],
                          info.iNodeIndexHeader[28]);
    // Makes the right and bottom edges exclusive: 500 becomes 501. An edge already at the
    // coordinate limit stays there.
    if (info.iMapRect.right < 18000000) ++info.iMapRect.right;
    if (info.iMapRect.bottom < 9000000) ++info.iMapRect.bottom;
    if (version < 500) {
        const TRect b = info.NodeIndexBounds();
        // Replaces the provisional kind 1 by position. The second test runs last, so a map that
        // passes both ends up as kind 2.
        if (InBox(TPoint(3759469, 5577189), b.left, b.top, b.right, b.bottom)) info.iMapKind = 3;
        if (IsInAustralia(info.MapCentre())) info.iMapKind = 2;
    }

    // The S stream, with the cache for the node-block headers.
    if (version >= 700) {
        // This attaches the cache used for the header to the ".meta" file, so the header stream
        // must not be read beyond this point. From here S starts at position 0 of that file.
        if (!iMapInfoCache.Attach(*iMetaFile, 10, 128, false, false)) return KErrNoMemory;
        iMapInfoCache.iFileSize = iMetaFile->Size();
        iMapInfoCache.iPosition = 0;
        streams.iS = TInfoStream{&iMapInfoCache, iMetaFile};
    } else {
        streams.iS = header;
    }
    if (int32_t err = ReadMapInfoBody(streams)) return err;
    if (version >= 700) iMapInfoFile.Close();  // only the header lives there

    Tbuf<MaxPathLength + 32> path;
    FolderFile(path, iMapFolder, "smart_area.dat");
    // One successful lookup among the three is enough, and a map for which all of them fail still
    // opens.
    bool smart = WellKnownFileExists(125) || FileExistsCached(path);
    FolderFile(path, iMapFolder, "smart_address.dat");
    info.iHasSmartIndex = smart || FileExistsCached(path);
    iOpenMode = aOpenMode;
    return 0;
}

// Reads the body strictly in file order. Nearly every step starts where the previous one ended, so
// a step skipped or taken under the wrong version or feature condition shifts everything after it.
int32_t CData::ReadMapInfoBody(TInfoStreams& aStreams) {
    TMapInfo& info = iInfo;
    TInfoStream& s = aStreams.iS;
    TInfoStream& t = aStreams.iT;
    const int32_t version = info.iMapVersion;
    const uint32_t f = info.iFeatures;

    // Words are stored at their own numbers, hence the start at 1. Words 22 and 23 stay 0 before
    // version 650 and so pass the width check below.
    for (int32_t w = 1; w <= 21; ++w) CHECK_READ(s.Word(info.iWord[w]));
    if (version >= 650) {
        CHECK_READ(s.Word(info.iWord[22]));
        CHECK_READ(s.Word(info.iWord[23]));
    }
    // Widths of bit fields hold at most 32 bits; a width beyond that is corrupt.
    for (int32_t w : {1, 4, 5, 6, 8, 9, 10, 12, 14, 15, 16, 17, 18, 19, 21, 22, 23})
        CHECK_READ(uint32_t(info.iWord[w]) <= 32);
    // A shift below 31 keeps the node index mask in ReadNodeBlockTable a positive 32-bit number.
    CHECK_READ(info.NameIndexBits() > 0 && info.NodeBlockShift() < 31);

    // From version 755 the regions come before the node-block table, whose record size depends on
    // the region count.
    if (version >= 755 && (f & KFeatureRegions))
        if (int32_t err = ReadRegionTable(s)) return err;
    if (int32_t err = ReadNodeBlockTable(s)) return err;

    // Step 7: the name index tables.
    int32_t groups;
    // Each group takes two words, so the count is checked against the remaining bytes before it
    // sizes an allocation. With 0 groups both arrays stay null.
    CHECK_READ(s.Word(groups) && groups >= 0 && int64_t(groups) * 8 <= s.Left());
    info.iNameGroupCount = groups;
    if (groups > 0) {
        info.iNameGroupBase = static_cast<int32_t*>(SysAlloc(size_t(groups) * 4));
        info.iNameGroupSlope = static_cast<int32_t*>(SysAlloc(size_t(groups) * 4));
        if (!info.iNameGroupBase || !info.iNameGroupSlope) return KErrNoMemory;
        for (int32_t i = 0; i < groups; ++i) {
            CHECK_READ(s.Word(info.iNameGroupBase[i]));
            CHECK_READ(s.Word(info.iNameGroupSlope[i]));
        }
    }
    // Step 8: road numbers.
    for (int32_t& word : info.iRoadNumberWord) CHECK_READ(s.Word(word));
    CHECK_READ(info.iRoadNumberWord[1] != 0 && info.RoadNumberIndexStart() >= 0);

    // Steps 9 to 12: speeds and restrictions.
    if (f & KFeatureLineSpeeds) {
        // With KFeatureClassZeroSpeedsOnly the file holds iMaxSpeed alone; the words before and
        // after it are absent.
        if (!(f & KFeatureClassZeroSpeedsOnly)) CHECK_READ(s.Word(info.iMaxSpeedFast));
        CHECK_READ(s.Word(info.iMaxSpeed));
        if (!(f & KFeatureClassZeroSpeedsOnly)) CHECK_READ(s.Word(info.iAverageSpeed));
    }
    info.iExtraClassSpeed = 255;
    if (f & KFeatureSpeedProfileByte) {
        CHECK_READ(s.Word(info.iExtraClassSpeed));
        // Values below 80 collapse to 0: 79 becomes 0 while 80 is kept. Without the feature the
        // value remains 255.
        if (info.iExtraClassSpeed < 80) info.iExtraClassSpeed = 0;
    }
    info.iSpeedValueCount = (f & KFeatureLineSpeeds) ? 1 : 0;
    if ((f & KFeatureLineSpeeds) && (f & KFeatureSpeedMatrix)) {
        CHECK_READ(s.Byte(info.iSpeedValueCount));
        if (info.iSpeedValueCount > 2) return KErrNotSupported;
        CHECK_READ(s.Word(info.iSpeedCoding));
        if (uint32_t(info.iSpeedCoding) > 3) return KErrNotSupported;
        const int32_t coding = info.iSpeedCoding;
        // Codings 0 and 1 have the speed table only, 2 the time table with profiles, and 3 both,
        // speed table first.
        if (coding != 2)
            if (int32_t err = ReadSpeedBaseTable(s, info.iSpeedValueCount, info.iSpeedBase)) return err;
        if (coding >= 2) {
            if (int32_t err = ReadSpeedBaseTable(s, 1, info.iTimeBase)) return err;
            // Must be read before ReadProfiles, which compares it with the count in
            // "profiles.dat".
            CHECK_READ(s.Half(info.iProfileCount));
            if (int32_t err = ReadProfiles(iOpenMode)) return err;
        }
    }
    if (f & KFeatureRestrictions) {
        CHECK_READ(s.Word(info.iRestrictionEscapeBitsA));
        CHECK_READ(s.Word(info.iRestrictionEscapeBitsB));
    }

    // Steps 13 to 15.
    CHECK_READ(s.Skip(1));
    if (int32_t err = ReadMapTexts(s)) return err;
    if (version < 755 && (f & KFeatureRegions))
        if (int32_t err = ReadRegionTable(s)) return err;
    if (version >= 765) {
        CHECK_READ(s.Half(info.iNodeClassCount) && info.iNodeClassCount * 2 <= s.Left());
    } else {
        // Older maps store no class table; they get 18 entries in which each class maps to itself.
        info.iNodeClassCount = 18;
    }
    info.iNodeClasses = static_cast<uint16_t*>(SysAllocZ(size_t(info.iNodeClassCount) * 2 + 2));
    if (!info.iNodeClasses) return KErrNoMemory;
    for (int32_t i = 0; i < info.iNodeClassCount; ++i) {
        int32_t value = i;
        if (version >= 765) CHECK_READ(s.Half(value));
        info.iNodeClasses[i] = uint16_t(value);
    }

    // Steps 16 and 17: the country sections' position and the city table.
    if (version >= 650) {
        // Remembers the position of the length word and steps over the sections. They can be
        // loaded only in step 23, because LoadSections needs the country code table that step 20
        // builds.
        info.iCitySectionsPos = t.Pos();
        int32_t length;
        CHECK_READ(t.Word(length));
        CHECK_READ(t.Skip(uint32_t(length)));
    }
    int32_t cityLength;
    CHECK_READ(t.Word(cityLength) && cityLength >= 0 && cityLength <= t.Left());
    // Load is given the file and a position rather than the stream, so the stream is moved past
    // the table separately. Errors other than lack of memory become KErrMapRead.
    const int32_t cities = iCityTable.Load(*t.iFile, t.Pos(), cityLength);
    if (cities == KErrNoMemory) return KErrNoMemory;
    CHECK_READ(cities == 0);
    CHECK_READ(t.Skip(cityLength));

    // Steps 18 and 19.
    int32_t unused;
    CHECK_READ(s.Word(info.iNameDataStart) && s.Word(unused) && s.Word(unused));
    if (version >= 600) {
        int32_t plain;
        CHECK_READ(s.Word(plain));
        // A value of 0 or less leaves iPlainNameCount at 0, which stands for not yet known.
        if (plain > 0) info.iPlainNameCount = plain;
    }

    // Step 20: the Huffman tables.
    if (int32_t err = LoadMapHuffmanTables(s)) return err;

    // Step 21: two string lists nothing reads.
    if (f & KFeatureRestrictions)
        for (int32_t list = 0; list < 2; ++list) {
            int32_t length;
            CHECK_READ(t.Word(length));
            CHECK_READ(t.Skip(uint32_t(length)));
        }
    // Step 22: maps before version 760 keep their outline tables here.
    if (version < 760)
        if (int32_t err = ReadOutlineTables(*t.iCache)) return err;

    // Step 23: the country sections.
    if (version >= 650) {
        const TCountrySectionLayout layout{uint32_t(info.iWord[22]), uint32_t(info.iWord[23]),
                                          uint32_t(info.iWord[18]), uint32_t(info.iWord[19])};
        const int32_t err = iCityTable.LoadSections(layout, *t.iFile, iTables[ECountryCodeTable], info.iCitySectionsPos);
        if (err == KErrNoMemory) return KErrNoMemory;
        CHECK_READ(err == 0);
    }
    return 0;
}

int32_t CData::ReadRegionTable(TInfoStream& aStream) {
    TMapInfo& info = iInfo;
    SysFree(info.iRegions);
    info.iRegions = nullptr;
    int32_t count;
    CHECK_READ(aStream.Half(count));
    // The shortest region takes 6 bytes: three and two for the codes and one for an empty name's 0
    // byte.
    CHECK_READ(int64_t(count) * 6 <= aStream.Left());
    if (count > 0) {
        info.iRegions = static_cast<TMapRegion*>(SysAllocZ(size_t(count) * sizeof(TMapRegion)));
        if (!info.iRegions) return KErrNoMemory;
    }
    for (int32_t r = 0; r < count; ++r) {
        TMapRegion& region = info.iRegions[r];
        // The codes are stored without a terminator; the zeroed allocation supplies the 0 byte
        // behind each.
        CHECK_READ(aStream.Read(region.iCode3, 3) && aStream.Read(region.iCode2, 2));
        int32_t n = 0;
        for (;; ++n) {
            CHECK_READ(n < 39);  // the name and its 0 byte within 39 bytes
            int32_t c;
            CHECK_READ(aStream.Byte(c));
            region.iName[n] = char(c);
            if (c == 0) break;
        }
    }
    // The count is set only after all regions were read, so a failed read never announces
    // half-filled entries.
    info.iRegionCount = count;
    // Bits needed for the highest index: 5 regions have indexes 0 to 4 and need 3 bits. The test
    // for small counts matters for 0, where count - 1 would wrap and give 32 bits.
    info.iRegionIndexBits = count <= 1 ? 0 : BitsFor(uint32_t(count - 1));
    return 0;
}

int32_t CData::ReadNodeBlockTable(TInfoStream& s) {
    TMapInfo& info = iInfo;
    const int32_t version = info.iMapVersion;
    const bool inMemory = (info.iExtraFlags & KExtraBlockHeadersInMemory) != 0;
    int32_t blocks;
    // A map without blocks would divide by zero below.
    CHECK_READ(s.Word(blocks) && blocks > 0);
    info.iBlockCount = blocks;
    if (version >= 710) {
        CHECK_READ(s.Word(info.iNodeCount) && info.iNodeCount >= 0);
        if (inMemory) {
            int32_t average;
            CHECK_READ(s.Word(average));
            info.iAverageBlockLength = average;
        }
    }
    info.iBlockTableStart = s.Pos();
    info.iBlockRecordBytes = 21;
    // With regions a record grows by one byte for up to 254 of them and by two bytes beyond.
    if (info.iFeatures & KFeatureRegions) info.iBlockRecordBytes = info.iRegionCount <= 254 ? 22 : 23;
    info.iNodeIndexMask = int32_t((1u << info.NodeBlockShift()) - 1);
    const int32_t recordBytes = info.iBlockRecordBytes;

    // Keeps the records raw, one more than there are blocks. The deviation table is not built and
    // iBlockEntries stays 0.
    if (inMemory) {
        const int64_t bytes = (int64_t(blocks) + 1) * recordBytes;
        CHECK_READ(bytes <= s.Left());
        info.iCompactBlockHeaders = static_cast<uint8_t*>(SysAlloc(size_t(bytes)));
        if (!info.iCompactBlockHeaders) return KErrNoMemory;
        CHECK_READ(s.Read(info.iCompactBlockHeaders, int32_t(bytes)));
        info.iCompactBlockBytes = int32_t(bytes);
        return 0;
    }

    // From version 710 a closing record follows the last block, so that block's length can be
    // found from the next start. Earlier maps store a start and a length, 8 bytes a block.
    const int32_t entries = version >= 710 ? blocks + 1 : blocks;
    const int64_t bytes = version >= 710 ? int64_t(entries) * recordBytes : int64_t(blocks) * 8;
    CHECK_READ(bytes <= s.Left());
    info.iBlockDeviation = static_cast<int32_t*>(SysAlloc(size_t(entries) * 4));
    int64_t* total = static_cast<int64_t*>(SysAlloc(size_t(entries) * 8));
    if (version < 710) info.iBlockLength = static_cast<uint32_t*>(SysAlloc(size_t(entries) * 4));
    if (!info.iBlockDeviation || !total || (version < 710 && !info.iBlockLength)) {
        SysFree(total);
        return KErrNoMemory;
    }
    uint32_t previous = 0;
    uint32_t sum = 0;
    int32_t result = 0;
    for (int32_t b = 0; b < entries && result == 0; ++b) {
        int32_t start;
        if (!s.Word(start)) {
            result = KErrMapRead;
            break;
        }
        // Steps of 0, 100, 160 and 40 give the starts 0, 100, 260 and 300.
        if (version >= 710) {
            // Records hold the step from the previous block; S(b) is their sum.
            sum += uint32_t(start);
            start = int32_t(sum);
            if (!s.Skip(recordBytes - 4)) result = KErrMapRead;
        } else {
            int32_t length;
            if (!s.Word(length)) result = KErrMapRead;
            info.iBlockLength[b] = uint32_t(length);
        }
        // The unsigned difference carries the running total past 2^32: from FFFFFF00 to 00000100
        // adds 512. Without this the average would be wrong once the 32-bit starts wrap.
        total[b] = b == 0 ? int64_t(uint32_t(start)) : total[b - 1] + int64_t(uint32_t(start) - previous);
        previous = uint32_t(start);
    }
    if (result == 0) {
        // For three blocks starting at 0, 100 and 260, closed at 300, the average is 260 / 3 = 86
        // and the deviations are 0, 14, 88 and 42. BlockLineDataStart(2) then gives 88 + 2 * 86 =
        // 260.
        info.iAverageBlockLength = total[blocks - 1] / blocks;
        for (int32_t b = 0; b < entries; ++b)
            info.iBlockDeviation[b] = int32_t(uint32_t(uint64_t(total[b] - int64_t(b) * info.iAverageBlockLength)));
        info.iBlockEntries = entries;
    }
    SysFree(total);
    if (version < 710) {
        info.iPackedNodeWidths[0] = info.NodeXBits();
        info.iPackedNodeWidths[1] = info.NodeYBits();
        info.iPackedNodeWidths[2] = info.NodeCorrectionBits();
        info.iPackedNodeWidths[3] = 4;
        info.iPackedNodeWidths[4] = 0;
    }
    return result;
}

int32_t CData::ReadSpeedBaseTable(TInfoStream& s, int32_t aLayers, TSpeedBaseTable& aOut) {
    int32_t classes, forms;
    CHECK_READ(s.Byte(classes) && s.Byte(forms));
    // Two bytes for each combination: 2 layers, 3 classes and 4 forms take 48 bytes. As classes
    // and forms are single bytes and there are at most 2 layers, the product fits easily.
    const int32_t bytes = aLayers * classes * forms * 2;
    CHECK_READ(bytes <= s.Left());
    // The old table is freed and its fields cleared before allocating, so a failure leaves no
    // pointer to freed memory.
    SysFree(aOut.iBytes);
    aOut = TSpeedBaseTable();
    aOut.iBytes = static_cast<uint8_t*>(SysAllocZ(size_t(bytes) + 1));
    if (!aOut.iBytes) return KErrNoMemory;
    aOut.iLayers = aLayers;
    aOut.iClasses = classes;
    aOut.iForms = forms;
    CHECK_READ(s.Read(aOut.iBytes, bytes));
    return 0;
}

int32_t CData::ReadProfiles(int32_t aOpenMode) {
    TMapInfo& info = iInfo;
    if (int32_t err = OpenMapFile(iProfilesFile, "profiles.dat", aOpenMode)) return err;
    // Bytes 9 and 10 hold the profile count, 11 and 12 the slot length in seconds, low byte first,
    // and byte 13 must be 1. The nine bytes before them are not examined.
    uint8_t head[14];
    CHECK_READ(iProfilesFile.Read(head, 14) == 14);
    const int32_t count = head[9] | head[10] << 8;
    if (count != info.iProfileCount) return KErrCorrupt;
    info.iSlotSeconds = head[11] | head[12] << 8;
    if (head[13] != 1) return KErrNotSupported;
    // A slot length that does not divide the day gives no usable slot table.
    if (info.iSlotSeconds == 0 || 86400 % info.iSlotSeconds != 0) return KErrNotSupported;
    // Slots of 300 seconds give 288 a day.
    info.iSlotsPerDay = 86400 / info.iSlotSeconds;
    const int32_t bytes = info.iSlotsPerDay * count;
    info.iProfileData = static_cast<uint8_t*>(SysAlloc(size_t(bytes) + 1));
    if (!info.iProfileData) return KErrNoMemory;
    CHECK_READ(iProfilesFile.Read(info.iProfileData, bytes) == bytes);
    // Set last, once the data is in memory; LoadMapHuffmanTables uses it as one of the conditions
    // for which tables are present.
    info.iHasTimeProfiles = true;
    return 0;
}

// The length byte n counts bytes for plain texts and for wide ones starting with ">>", whose
// marker is included. For other wide texts it counts 16-bit units, so 2 * n bytes follow.
int32_t CData::ReadMapTexts(TInfoStream& s) {
    TMapInfo& info = iInfo;
    const bool wide = (info.iFeatures & KFeatureWideMapTexts) != 0;
    for (int32_t k = 1; k <= KMapTextCount; ++k) {
        int32_t n;
        CHECK_READ(s.Byte(n));
        uint8_t raw[1024];
        int32_t rawLength = 0;
        if (wide && n > 0) {
            uint8_t first[2] = {0, 0};
            // Testing for the marker consumes two bytes, so both branches below put them back in
            // front and read only the rest. With n = 5 that is 3 more bytes after a marker, or 8
            // more without one.
            const bool pairs = n >= 2 && s.Left() >= 2 && (s.Read(first, 2), first[0] == '>' && first[1] == '>');
            if (pairs) {
                // Already in the two-byte form: kept byte for byte.
                std::memcpy(raw, ">>", 2);
                CHECK_READ(s.Read(raw + 2, n - 2));
                rawLength = n;
            } else {
                uint8_t bytes[512];
                const int32_t already = n >= 2 ? 2 : 0;
                std::memcpy(bytes, first, size_t(already));
                CHECK_READ(s.Read(bytes + already, 2 * n - already));
                uint16_t units[256];
                for (int32_t i = 0; i < n; ++i) units[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
                Tbuf<1024> text;
                text.FromCodeArray(units, n);
                rawLength = text.ByteLength();
                std::memcpy(raw, text.Ptr(), size_t(rawLength));
            }
        } else {
            CHECK_READ(s.Read(raw, n));
            rawLength = n;
        }
        const int32_t length = rawLength;
        // An empty text still gets a one-byte buffer, so after success entries 1 to 31 are never
        // null.
        info.iMapText[k] = static_cast<uint8_t*>(SysAlloc(size_t(length) + 1));
        if (!info.iMapText[k]) return KErrNoMemory;
        std::memcpy(info.iMapText[k], raw, size_t(length));
        info.iMapText[k][length] = 0;
        info.iMapTextLength[k] = length;
    }
    return 0;
}

// Tables follow one another in index order with no marker for absent ones. MapTablePresent must
// therefore agree with the file, or the next table would be read from the wrong place; absent
// tables consume nothing.
int32_t CData::LoadMapHuffmanTables(TInfoStream& s) {
    const TMapTableConditions conditions{iInfo.iMapVersion, iInfo.iFeatures, iInfo.iExtraFlags,
                                         iInfo.iHasLineFlagsTable, iInfo.iHasJunctionBlock, iInfo.iHasTimeProfiles};
    TBitReader scratch;
    for (int32_t table = 0; table < EMapTableCount; ++table) {
        if (!MapTablePresent(conditions, table)) continue;
        THuffmanNode* tree = LoadHuffmanTable(s.iCache, scratch);
        if (!tree) return KErrMapRead;
        iTables.iTable[table] = CompileAndFreeHuffmanTree(tree);
        if (!iTables.iTable[table]) return KErrMapRead;
    }
    return 0;
}
