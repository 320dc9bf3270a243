#include "DataCore/Database/records/FaceLayers.h"

#include "DataCore/Database/blocks/Huffman.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"

#include <initializer_list>

namespace {

constexpr int32_t KMaxMetVersion = 810;
constexpr int32_t KMetCacheUnits = 512;
constexpr int32_t KFaceDataUnits = 512;
constexpr int32_t KMaxCellDataUnits = 256;
constexpr int32_t KOutlineUnits = 64;
// Kinds are small numbers; a list beyond this is corrupt (it sizes the
// kind-to-index map).
constexpr int32_t KMaxFaceKind = 0xFFFF;
// The face index cell bits: two flag bits and at most three fields of 32.
constexpr int32_t KMaxCellBits = 120;

const char* const KLayerNames[KFaceLayerCount] = {"OVERVIEW", "CITYMAP", "FACES"};

int32_t BitsFor(uint32_t aValue) {
    int32_t bits = 0;
    for (; aValue; aValue >>= 1) ++bits;
    return bits;
}

void FolderFile(Tdes& aOut, const Tdes& aFolder, const char* aName, const char* aSuffix = "") {
    aOut.Copy(aFolder);
    const int32_t n = aOut.ByteLength();
    if (n > 0 && aOut.Ptr()[n - 1] != '\\' && aOut.Ptr()[n - 1] != '/') aOut.AppendChar('\\');
    aOut.Append(Tptr(aName));
    aOut.Append(Tptr(aSuffix));
}

bool Width(int32_t aBits) { return aBits >= 0 && aBits <= 32; }

THuffmanTable* LoadTable(CGameFileCache& aStream) {
    TBitReader scratch;
    return CompileAndFreeHuffmanTree(LoadHuffmanTable(&aStream, scratch));
}

// The face index header words that the tree walk trusts.
bool IndexHeaderSane(const int32_t* aHeader, int32_t aClassBits) {
    for (int32_t w = 20; w <= 23; ++w)
        if (!Width(aHeader[w])) return false;
    const int32_t cellBits = aHeader[24];
    return aHeader[0] == 0 || (cellBits >= 1 && cellBits <= KMaxCellBits && Width(aClassBits));
}

} // namespace

// ---- one layer ------------------------------------------------------------------

void TFaceLayer::Close() {
    iDataCache.Release();
    iCellCache.Release();
    iFile.Close();
    SysFree(iKinds);
    SysFree(iKindToIndex);
    SysFree(iGroupBase);
    SysFree(iGroupSlope);
    for (THuffmanTable* table : {iPointCountTable, iKindTable, iDeltaTable}) FreeHuffmanTable(table);
    iKinds = iKindToIndex = nullptr;
    iGroupBase = iGroupSlope = nullptr;
    iPointCountTable = iKindTable = iDeltaTable = nullptr;
    iHasFaces = false;
    iKindCount = 0;
    iHighestKind = -1;
    iGroupCount = 0;
    iOutlinePosition = -1;
    iName.SetLength(0);
    for (int32_t& word : iIndexHeader) word = 0;
}

void TFaceLayer::ReleaseCaches() {
    iDataCache.Clear();
    iCellCache.Clear();
}

TFaceKinds TFaceLayer::Kinds() const {
    TFaceKinds kinds;
    kinds.iOwnTable = (iMap.iFeatures & KFeatureFaceKindTable) != 0;
    kinds.iMapKind = iMap.iMapKind;
    if (iHasFaces) {
        kinds.iCount = iKindCount;
        kinds.iKinds = iKinds;
        kinds.iHighest = iHighestKind;
        kinds.iIndexOfKind = iKindToIndex;
    }
    return kinds;
}

TFaceCoding TFaceLayer::Coding() const {
    TFaceCoding coding;
    coding.iVersion = iMap.iVersion;
    coding.iFeatures = iMap.iFeatures;
    coding.iKindTable = iKindTable;
    coding.iPointCountTable = iPointCountTable;
    coding.iDeltaTable = iMap.iVersion >= 760 ? iDeltaTable : iMap.iShapeDeltaTable;
    coding.iEscapeBits = iFaceEscapeBits;
    coding.iExtraBits = iFaceExtraBits;
    coding.iBaseX = iFaceBaseX;
    coding.iBaseY = iFaceBaseY;
    coding.iXBits = iFaceXBits;
    coding.iYBits = iFaceYBits;
    return coding;
}

bool TFaceLayer::CellHeader(int32_t aFirstFace, int32_t& aLevel, int32_t& aOffset, int32_t& aLength) {
    if (!iHasFaces || aFirstFace < 0 || iFaceCellEntryBits <= 0) return false;
    const int64_t bit = int64_t(aFirstFace) * iFaceCellEntryBits;
    const int64_t byte = int64_t(iFaceCellTableStart) + (bit >> 3);
    const int32_t bytes = int32_t(((bit & 7) + iFaceCellEntryBits + 7) >> 3);
    if (byte < 0 || byte + bytes > iDataCache.iFileSize) return false;
    uint8_t entry[16];
    iDataCache.iPosition = int32_t(byte);
    if (iDataCache.Read(bytes, entry, 0) != bytes) return false;
    TBitReader reader(entry, uint32_t(bytes), uint32_t(bit & 7));
    const uint32_t level = ReadBits(reader, iFaceCellLevelBits);
    const uint32_t offset = ReadBits(reader, iFaceCellOffsetBits);
    const uint32_t length = ReadBits(reader, iFaceCellLengthBits);
    if (reader.Overrun() || offset > 0x7FFFFFFF || length > 0x7FFFFFFF || level > 0x7FFFFFFF) return false;
    aLevel = int32_t(level);
    aOffset = int32_t(offset);
    aLength = int32_t(length);
    return true;
}

int64_t TFaceLayer::CellDataPosition(int32_t aFirstFace, int32_t aOffset) const {
    if (!iHasFaces || aFirstFace < 0) return -1;
    const int32_t group = aFirstFace >> iFaceGroupShift;
    if (group >= iGroupCount) return -1;
    const uint64_t within = uint64_t(uint32_t(aFirstFace) & ((1u << iFaceGroupShift) - 1));
    return int64_t(iFaceDataStart) + iGroupBase[group] + int64_t((within * iGroupSlope[group]) >> iFaceGroupShift) +
           aOffset;
}

int32_t TFaceLayer::ReadKindList() {
    int32_t count;
    if (!ReadCacheWord(iDataCache, count) || count < 0 || int64_t(count) * 4 > iDataCache.iFileSize - iDataCache.iPosition)
        return KErrMapRead;
    iKinds = static_cast<int32_t*>(SysAlloc(size_t(count) * 4 + 4));
    if (!iKinds) return KErrNoMemory;
    iKindCount = count;
    for (int32_t i = 0; i < count; ++i) {
        if (!ReadCacheWord(iDataCache, iKinds[i])) return KErrMapRead;
        if (iKinds[i] > KMaxFaceKind) return KErrMapRead;
        if (iKinds[i] > iHighestKind) iHighestKind = iKinds[i];
    }
    iKindToIndex = static_cast<int32_t*>(SysAlloc(size_t(iHighestKind + 1) * 4 + 4));
    if (!iKindToIndex) return KErrNoMemory;
    for (int32_t k = 0; k <= iHighestKind; ++k) iKindToIndex[k] = -1;
    // A kind listed twice keeps its first index; negative entries list nothing.
    for (int32_t i = count - 1; i >= 0; --i)
        if (iKinds[i] >= 0) iKindToIndex[iKinds[i]] = i;
    return 0;
}

int32_t TFaceLayer::ReadValues(CGameFileCache& aStream) {
    const bool from760 = iMap.iVersion >= 760;
    if (!ReadCacheWord(aStream, iFaceDataStart) || !ReadCacheWord(aStream, iFaceCellTableStart)) return KErrMapRead;
    if (from760 && !ReadCacheWord(aStream, iOutlinePosition)) return KErrMapRead;
    iPointCountTable = LoadTable(aStream);
    iKindTable = LoadTable(aStream);
    if (from760) iDeltaTable = LoadTable(aStream);
    if (!iPointCountTable || !iKindTable || (from760 && !iDeltaTable)) return KErrMapRead;
    if (!ReadCacheWord(aStream, iFaceEscapeBits) || !ReadCacheWord(aStream, iFaceCellLevelBits)) return KErrMapRead;
    if ((iMap.iFeatures & KFeatureFaceExtra) && !ReadCacheWord(aStream, iFaceExtraBits)) return KErrMapRead;
    if (!ReadCacheWord(aStream, iFaceCellOffsetBits) || !ReadCacheWord(aStream, iFaceCellLengthBits))
        return KErrMapRead;
    if (from760) {
        if (!ReadCacheWord(aStream, iFaceBaseX) || !ReadCacheWord(aStream, iFaceBaseY) ||
            !ReadCacheWord(aStream, iFaceXBits) || !ReadCacheWord(aStream, iFaceYBits))
            return KErrMapRead;
    } else {
        iFaceBaseX = iMap.iNodeBaseX;
        iFaceBaseY = iMap.iNodeBaseY;
        iFaceXBits = iMap.iNodeXBits;
        iFaceYBits = iMap.iNodeYBits;
    }
    if (!ReadCacheWord(aStream, iFaceGroupShift)) return KErrMapRead;
    // Every width is read with ReadBits, which takes at most 32 bits.
    for (int32_t bits : {iFaceEscapeBits, iFaceCellLevelBits, iFaceExtraBits, iFaceCellOffsetBits,
                         iFaceCellLengthBits, iFaceXBits, iFaceYBits})
        if (!Width(bits)) return KErrMapRead;
    if (iFaceGroupShift < 0 || iFaceGroupShift > 31 || iFaceDataStart < 0 || iFaceCellTableStart < 0)
        return KErrMapRead;
    return 0;
}

int32_t TFaceLayer::Open(const Tdes& aMetPath, const Tdes& aDataPath, const TFaceMapValues& aMap) {
    Close();
    iMap = aMap;
    RGameFile met;
    CGameFileCache metCache(0, 0, nullptr);
    auto fail = [&](int32_t aCode) {
        metCache.Release();
        met.Close();
        Close();
        return aCode;
    };
    if (aMetPath.Length() > 0) {
        if (met.Open(aMetPath) != 0) return fail(KErrNotFound);
        if (!metCache.Attach(met, 10, KMetCacheUnits, false, false)) return fail(KErrNoMemory);
        uint8_t kind;
        if (!ReadCacheWord(metCache, iMetVersion) || !ReadCacheBytes(metCache, &kind, 1)) return fail(KErrMapRead);
        if (iMetVersion > KMaxMetVersion || kind != aMap.iMapKind) return fail(KErrNotSupported);
        iMetKind = kind;
        for (;;) {
            uint8_t c;
            if (!ReadCacheBytes(metCache, &c, 1)) return fail(KErrMapRead);
            if (c == 0) break;
            if (iName.ByteLength() < iName.Capacity()) iName.AppendBytes(&c, 1);
        }
        if (!ReadCacheBytes(metCache, iKept, 8)) return fail(KErrMapRead);
    }
    if (iFile.Open(aDataPath) != 0) return fail(KErrNotFound);
    if (!iDataCache.Attach(iFile, 10, KFaceDataUnits, true, false)) return fail(KErrNoMemory);
    if (aMap.iFeatures & KFeatureFaceKindTable)
        if (int32_t err = ReadKindList()) return fail(err);
    for (int32_t& word : iIndexHeader)
        if (!ReadCacheWord(iDataCache, word)) return fail(KErrMapRead);
    iIndexCellPosition = iDataCache.iPosition;
    const int32_t cellBytes = iIndexHeader[0];
    if (cellBytes < 0 || cellBytes > iDataCache.iFileSize - iDataCache.iPosition) return fail(KErrMapRead);
    const int32_t units = cellBytes / 1024 + (cellBytes % 1024 ? 1 : 0);
    if (!iCellCache.Attach(iFile, 10, units < KMaxCellDataUnits ? units : KMaxCellDataUnits, true, false))
        return fail(KErrNoMemory);
    SkipCacheBytes(iDataCache, cellBytes);
    if (aMap.iVersion >= 760 && aMetPath.Length() > 0) {
        if (int32_t err = ReadValues(metCache)) return fail(err);
    } else if (int32_t err = ReadValues(iDataCache)) {
        return fail(err);
    }
    metCache.Release();
    met.Close();

    int32_t groups;
    if (!ReadCacheWord(iDataCache, groups) || groups < 0 ||
        int64_t(groups) * 8 > iDataCache.iFileSize - iDataCache.iPosition)
        return fail(KErrMapRead);
    iGroupBase = static_cast<uint32_t*>(SysAlloc(size_t(groups) * 4 + 4));
    iGroupSlope = static_cast<uint32_t*>(SysAlloc(size_t(groups) * 4 + 4));
    if (!iGroupBase || !iGroupSlope) return fail(KErrNoMemory);
    iGroupCount = groups;
    for (int32_t g = 0; g < groups; ++g) {
        int32_t base, slope;
        if (!ReadCacheWord(iDataCache, base) || !ReadCacheWord(iDataCache, slope)) return fail(KErrMapRead);
        iGroupBase[g] = uint32_t(base);
        iGroupSlope[g] = uint32_t(slope);
    }
    iFaceKindBits = 4;
    if (aMap.iFeatures & KFeatureFaceKindTable) iFaceKindBits = iKindCount <= 1 ? 1 : BitsFor(uint32_t(iKindCount));
    iFaceCellEntryBits = iFaceCellLevelBits + iFaceCellOffsetBits + iFaceCellLengthBits;
    if (!IndexHeaderSane(iIndexHeader, iFaceKindBits) || !Coding().iDeltaTable) return fail(KErrMapRead);
    iHasFaces = true;
    return 0;
}

// ---- the layers of a map ------------------------------------------------------

int32_t CMapFaces::OpenFaces(const Tdes& aFolder, const TFaceMapValues& aMap) {
    CloseFaceLayers();
    iUseLayers = false;
    Tbuf<MaxPathLength + 16> met, data;
    if (aMap.iVersion >= 760) FolderFile(met, aFolder, "faces.met");
    FolderFile(data, aFolder, "faces.dat");
    if (int32_t err = iSingle.Open(met, data, aMap)) return err;
    if (aMap.iVersion >= 760) {
        if (!iOutlineCache.Attach(iSingle.iFile, 10, KOutlineUnits, false, false)) {
            iSingle.Close();
            return KErrNoMemory;
        }
        iOutlineCache.iPosition = iSingle.iOutlinePosition;
        if (int32_t err = ReadOutlineTables(iOutlineCache, iOutlines, true)) {
            iOutlineCache.Release();
            iSingle.Close();
            return err;
        }
        iOutlinesFromFaces = true;
    }
    iCurrent = &iSingle;
    return 0;
}

int32_t CMapFaces::OpenFaceLayer(const Tdes& aFolder, int32_t aLayer, const TFaceMapValues& aMap) {
    if (aLayer < 0 || aLayer >= KFaceLayerCount) return KErrNotFound;
    TFaceLayer& layer = iLayers[aLayer];
    Tbuf<MaxPathLength + 16> met, data;
    FolderFile(met, aFolder, KLayerNames[aLayer], ".MET");
    FolderFile(data, aFolder, KLayerNames[aLayer], ".DAT");
    if (aLayer == EFaceLayerOverview) {
        iBorderCache[1].Release();
        iOutlineSet[1].Free();
    }
    if (int32_t err = layer.Open(met, data, aMap)) return err;
    if (aLayer == EFaceLayerOverview && aMap.iVersion >= 760) {
        if (!iBorderCache[1].Attach(layer.iFile, 10, KOutlineUnits, false, false)) {
            layer.Close();
            return KErrNoMemory;
        }
        iBorderCache[1].iPosition = layer.iOutlinePosition;
        if (int32_t err = ReadOutlineTables(iBorderCache[1], iOutlineSet[1], false)) {
            iBorderCache[1].Release();
            layer.Close();
            return err;
        }
    }
    iUseLayers = true;
    return 0;
}

int32_t CMapFaces::OpenBorders(const Tdes& aFolder) {
    Tbuf<MaxPathLength + 16> path;
    FolderFile(path, aFolder, "borders.dat");
    if (int32_t err = iBorderFile.Open(path)) return err;
    if (!iBorderCache[0].Attach(iBorderFile, 10, KOutlineUnits, false, false)) return KErrNoMemory;
    return ReadOutlineTables(iBorderCache[0], iOutlineSet[0], false);
}

void CMapFaces::SelectFaceLayer(int32_t aLayer) {
    // A map with the single faces layer keeps it whatever is asked.
    if (iUseLayers && aLayer >= 0 && aLayer < KFaceLayerCount) iCurrent = &iLayers[aLayer];
}

void CMapFaces::CloseFaceLayers() {
    iCurrent = nullptr;
    iSingle.Close();
    for (TFaceLayer& layer : iLayers) layer.Close();
    iBorderCache[1].Release();
    iOutlineSet[1].Free();
    if (iOutlinesFromFaces) {
        iOutlineCache.Release();
        iOutlines.Free();
        iOutlinesFromFaces = false;
    }
    iUseLayers = false;
}

void CMapFaces::ReleaseFaceLayerCaches() {
    iSingle.ReleaseCaches();
    for (TFaceLayer& layer : iLayers) layer.ReleaseCaches();
}

void CMapFaces::CloseAll() {
    CloseFaceLayers();
    iOutlineCache.Release();
    iOutlines.Free();
    iBorderCache[0].Release();
    iOutlineSet[0].Free();
    iBorderFile.Close();
}

int32_t CMapFaces::OpenFileCount() const {
    int32_t count = iSingle.iFile.IsOpen() + iBorderFile.IsOpen();
    for (const TFaceLayer& layer : iLayers) count += layer.iFile.IsOpen();
    return count;
}

const int32_t* CMapFaces::FaceIndexHeader() {
    return iCurrent && iCurrent->HasFaces() && iCurrent->iIndexHeader[0] > 0 ? iCurrent->iIndexHeader : nullptr;
}

CGameFileCache* CMapFaces::FaceIndexCache() { return iCurrent ? &iCurrent->iCellCache : nullptr; }

int32_t CMapFaces::FaceIndexCellBase() { return iCurrent ? iCurrent->iIndexCellPosition : 0; }

int32_t CMapFaces::FaceClassWidth() { return iCurrent ? iCurrent->iFaceKindBits : 0; }

int32_t CMapFaces::FaceIndexKind(int32_t aClass) {
    return iCurrent ? ::FaceIndexKind(iCurrent->Kinds(), aClass) : KFaceKindNone;
}

int32_t CMapFaces::IsFaceKindVisible(int32_t aKind, int32_t aDetail) {
    return iCurrent && ::IsFaceKindVisible(iCurrent->Kinds(), aKind, aDetail) ? 1 : 0;
}
