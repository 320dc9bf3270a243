// The record readers of the open map: set up from the map information when
// the map opens, released when it closes, and the optional files that they
// read (spoken names, house numbers).
#include <cstring>

#include "DataCore/Database/DataRecords.h"
#include "DataCore/Database/records/MapPatchIndex.h"

#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"

namespace {


// The map's speed base tables keep only the classes and forms it uses; the
// line reader looks them up in full 16 x 16 tables (128 = no change).
void FillSpeedBase(const TSpeedBaseTable& aTable, int32_t aLayer, uint8_t (*aOut)[16][2]) {
    // Every cell starts as neutral, so classes and forms the table lacks, a missing table or a
    // layer beyond its end all leave the speed unchanged.
    std::memset(aOut, 128, 16 * 16 * 2);
    if (!aTable.iBytes || aLayer >= aTable.iLayers) return;
    // The limit of 16 protects the output, while the source index keeps the table's own counts as
    // its stride, so a larger table is cut and not misread. With 10 classes and 5 forms, layer 1,
    // class 2, form 3, position 1 is byte ((1 * 10 + 2) * 5 + 3) * 2 + 1 = 127.
    for (int32_t c = 0; c < aTable.iClasses && c < 16; ++c)
        for (int32_t f = 0; f < aTable.iForms && f < 16; ++f)
            for (int32_t k = 0; k < 2; ++k)
                aOut[c][f][k] = aTable.iBytes[((int64_t(aLayer) * aTable.iClasses + c) * aTable.iForms + f) * 2 + k];
}

// Adds a backslash only if the folder does not already end in a separator. An empty folder gives
// the bare file name, without a leading separator.
void FilePath(Tdes& aOut, const Tdes& aFolder, const char* aName) {
    aOut.Copy(aFolder);
    const int32_t n = aOut.ByteLength();
    if (n > 0 && aOut.Ptr()[n - 1] != '\\' && aOut.Ptr()[n - 1] != '/') aOut.AppendChar('\\');
    aOut.Append(Tptr(aName));
}

} // namespace

// Works out where each node block's line data start and hands that to the node reader. iReaders
// must exist already. The buffers allocated here belong to it and are freed by its destructor, so
// the error returns need no cleanup, but a second call on the same object would lose the first
// buffers.
int32_t CData::InitNodeReader() {
    CMapRecordReaders& R = *iReaders;
    const TMapInfo& info = iInfo;
    const int32_t blocks = info.iBlockCount;
    if (blocks <= 0) return KErrMapRead;
    // One entry more than there are blocks: the last one holds the end of the last block, so that
    // a block's length is the difference of two neighbours.
    R.iBlockLineStarts = static_cast<int64_t*>(SysAlloc(size_t(blocks + 1) * 8));
    if (!R.iBlockLineStarts) return KErrNoMemory;

    TNodeFileInfo ni;
    ni.iVersion = info.iMapVersion;
    ni.iNodeCount = uint32_t(info.iNodeCount);
    ni.iBlockShift = info.NodeBlockShift();
    ni.iHasRegions = (info.iFeatures & KFeatureRegions) != 0;
    ni.iRegionCount = info.iRegionCount;
    ni.iExtraBytes = (info.iExtraFlags & KExtraLineExtraByte) != 0;
    ni.iXBits = info.NodeXBits();
    ni.iYBits = info.NodeYBits();
    ni.iCorrectionBits = info.NodeCorrectionBits();
    ni.iBitsPerNode = iNodeBitsPerNode;
    ni.iBaseX = info.iWord[11];
    ni.iBaseY = info.iWord[13];
    ni.iClassTable = info.iNodeClasses;
    // The count is forced to 0 when there is no class table, so that the reader is not given a
    // count without a table behind it.
    ni.iClassCount = info.iNodeClasses ? info.iNodeClassCount : 0;
    ni.iBlockCount = blocks;
    // The array is still empty at this point. Both branches below fill it before Init receives the
    // description.
    ni.iLineStarts = R.iBlockLineStarts;
    ni.iHeadersInMemory = (info.iExtraFlags & KExtraBlockHeadersInMemory) != 0;

    // From version 710 on, the starts are summed from block records; older maps give start and
    // length for each block directly.
    if (info.iMapVersion >= 710) {
        const uint8_t* records = info.iCompactBlockHeaders;
        int64_t bytes = info.iCompactBlockBytes;
        if (!records) {
            // The records stay in the map information file; the reader keeps them in memory.
            bytes = (int64_t(blocks) + 1) * info.iBlockRecordBytes;
            // Read takes a signed 32-bit count, so a larger table is refused here before the size
            // is narrowed.
            if (!iMapInfoCache.IsAttached() || bytes > 0x7FFFFFFF) return KErrMapRead;
            R.iBlockRecords = static_cast<uint8_t*>(SysAlloc(size_t(bytes)));
            if (!R.iBlockRecords) return KErrNoMemory;
            iMapInfoCache.iPosition = info.iBlockTableStart;
            // A short read counts as failure, because the sums below would otherwise run over
            // bytes that were never filled.
            if (iMapInfoCache.Read(int32_t(bytes), R.iBlockRecords, 0) != int32_t(bytes)) return KErrMapRead;
            records = R.iBlockRecords;
        }
        // The loop below also visits the closing record, number iBlockCount, so one record more
        // than there are blocks must be present. This matters for records already held in memory,
        // whose size was not computed here.
        if (bytes < (int64_t(blocks) + 1) * info.iBlockRecordBytes) return KErrMapRead;
        ni.iBlockRecords = records;
        ni.iBlockRecordBytes = int32_t(bytes);
        // S(b) is the running sum of the records' first words, taken modulo
        // 2^32 step by step so that a file over 4 Gbit keeps growing.
        uint32_t sum = 0, previous = 0;
        for (int32_t b = 0; b <= blocks; ++b) {
            const uint8_t* r = records + int64_t(b) * info.iBlockRecordBytes;
            // The word is put together byte by byte, lowest first, so neither the alignment of the
            // record nor the byte order of the machine matters. The bytes 16, 2, 0, 0 give 528.
            sum += uint32_t(r[0]) | uint32_t(r[1]) << 8 | uint32_t(r[2]) << 16 | uint32_t(r[3]) << 24;
            // The difference is taken in 32 bits and added in 64. If the sum was 4294967000 and
            // the next word is 1000, the sum wraps to 704, yet 704 - 4294967000 is 1000 again in
            // 32 bits, and the start becomes 4294968000. This holds because one step is always
            // below 2^32.
            R.iBlockLineStarts[b] = b == 0 ? int64_t(sum) : R.iBlockLineStarts[b - 1] + int64_t(uint32_t(sum - previous));
            previous = sum;
        }
    } else {
        if (info.iBlockEntries < blocks || !info.iBlockLength) return KErrMapRead;
        for (int32_t b = 0; b < blocks; ++b) R.iBlockLineStarts[b] = info.BlockLineDataStart(b);
        // Older maps have no closing record, so the end is the last block's start plus its length.
        // The check at the top, which refuses maps without blocks, keeps the index blocks - 1
        // valid.
        R.iBlockLineStarts[blocks] = R.iBlockLineStarts[blocks - 1] + info.BlockLineDataLength(blocks - 1);
    }
    const int32_t err = iReaders->iNodes.Init(&iNodeCache, ni);
    // Lack of memory keeps its own code; any other failure of the reader is reported as an
    // unreadable map.
    return err == 0 || err == KErrNoMemory ? err : KErrMapRead;
}

// Sets up the readers in the order they depend on each other: nodes, then lines, then names and
// road numbers. Failure of the first two fails the call, while names and road numbers only leave
// their ready flags off.
int32_t CData::InitRecordReaders() {
    if (int32_t err = InitNodeReader()) return err;
    CMapRecordReaders& R = *iReaders;
    const TMapInfo& info = iInfo;
    const TMapTables& t = iTables;

    // Two layers of 16 classes, 16 forms and 2 values, 1024 bytes in all; the time table has one
    // such layer of 512 bytes. The readers' destructor frees both, also after an early return.
    R.iSpeedBase = static_cast<uint8_t(*)[16][16][2]>(SysAlloc(2 * 16 * 16 * 2));
    R.iTimeSpeedBase = static_cast<uint8_t(*)[16][2]>(SysAlloc(16 * 16 * 2));
    if (!R.iSpeedBase || !R.iTimeSpeedBase) return KErrNoMemory;
    for (int32_t k = 0; k < 2; ++k) FillSpeedBase(info.iSpeedBase, k, R.iSpeedBase[k]);
    FillSpeedBase(info.iTimeBase, 0, R.iTimeSpeedBase);

    TLineFileInfo li;
    li.iVersion = info.iMapVersion;
    li.iFeatures = info.iFeatures;
    li.iExtraFlags = info.iExtraFlags;
    li.iHasFlagsTable = info.iHasLineFlagsTable;
    li.iLineCountTable = t[ELineCountTable];
    li.iNeighbourDeltaTable = t[ENeighbourDeltaTable];
    li.iLineClassTable = t[ELineClassTable];
    li.iLineFlagsTable = t[ELineFlagsTable];
    li.iLineLengthTable = t[ELineLengthTable];
    li.iSpeedTable = t[ESpeedTable];
    li.iSpeedProfileTable = t[ESpeedProfileTable];
    li.iTimeSpeedBaseTable = t[ETimeSpeedBaseTable];
    li.iTimeSpeedTable = t[ETimeSpeedTable];
    li.iTurnCodeCountTable = t[ETurnCodeCountTable];
    li.iRestrictionCountTable = t[ERestrictionCountTable];
    li.iRestrictionKindTable = t[ERestrictionKindTable];
    li.iRestrictionSubTable = t[ERestrictionSubTable];
    li.iRestrictionValueATable = t[ERestrictionValueATable];
    li.iRestrictionValueBTable = t[ERestrictionValueBTable];
    li.iLineExtraTable = t[ELineExtraTable];
    li.iNeighbourEscapeBits = info.iWord[10];
    li.iLengthEscapeBits = info.iWord[4];
    li.iTurnCodeEscapeBits = info.iWord[5];
    li.iRestrictionEscapeBitsA = info.iRestrictionEscapeBitsA;
    li.iRestrictionEscapeBitsB = info.iRestrictionEscapeBitsB;
    li.iNameIdBits = info.NameIdBits();
    li.iRoadNumberIdBits = info.iRoadNumberWord[3];
    li.iNodeIdBits = info.iWord[17];
    li.iSpeedCoding = info.iSpeedCoding;
    li.iSpeedValues = info.iSpeedValueCount;
    // The filled table is passed on only if the map has one. Otherwise the line reader gets null,
    // although the buffer exists and holds neutral values; the time table below follows the same
    // rule.
    li.iSpeedBase = info.iSpeedBase.iBytes ? R.iSpeedBase : nullptr;
    li.iHasTimeSpeeds = info.iHasTimeProfiles;
    li.iTimeSpeedBase = info.iTimeBase.iBytes ? R.iTimeSpeedBase : nullptr;
    li.iNodeNameExtraBits = info.iWord[21];
    li.iRegionBits = info.iRegionIndexBits;
    li.iJunctionCountTable = t[EJunctionCountTable];
    li.iJunctionKindTable = t[EJunctionKindTable];
    li.iJunctionValueCountTable = t[EJunctionValueCountTable];
    li.iJunctionValueTable = t[EJunctionValueTable];
    li.iJunctionNameCountTable = t[EJunctionNameCountTable];
    li.iJunctionNameKindTable = t[EJunctionNameKindTable];
    li.iShapeCountTable = t[EShapeCountTable];
    li.iShapeDeltaTable = t[EShapeDeltaTable];
    li.iShapeEscapeBits = info.iWord[6];
    li.iPointAttrPresenceTable = t[EPointAttrPresenceTable];
    li.iPointAttrValueTable = t[EPointAttrValueTable];
    li.iPointAttrRunTable = t[EPointAttrRunTable];
    li.iJunctionLaneCountTable = t[EJunctionLaneCountTable];
    li.iJunctionLaneFromTable = t[EJunctionLaneFromTable];
    li.iJunctionLaneToTable = t[EJunctionLaneToTable];
    li.iJunctionLaneValueTable = t[EJunctionLaneValueTable];
    li.iJunctionLaneExtraTable = t[EJunctionLaneExtraTable];
    li.iHouseNumberCountTable = t[EHouseNumberCountTable];
    li.iHouseNumberFlagsTable = t[EHouseNumberFlagsTable];
    li.iHouseNumberStartTable = t[EHouseNumberStartTable];
    li.iHouseNumberEndTable = t[EHouseNumberEndTable];
    // The line reader is given the address of the node reader, so nodes must be initialised first.
    // Both are members of the same object, which keeps that address valid.
    if (iReaders->iLines.Init(&iLineCache, &iReaders->iNodes, li) != 0) return KErrMapRead;
    // This passes the address of the member, not the index itself. An index installed later
    // through SetPatchIndex is thus reached without setting up the line reader again.
    iReaders->iLines.SetPatchIndex(&iPatchIndex);

    // One feature flag decides the text width for names and road numbers here, and the
    // house-number and phoneme files are opened with the same flag.
    const bool twoByte = (info.iFeatures & KFeatureWideMapTexts) != 0;
    TNameFileInfo na;
    na.iVersion = info.iMapVersion;
    na.iNameIndexBits = info.NameIndexBits();
    na.iNameGroupShift = info.iWord[16];
    // The base and slope columns are handed over as unsigned 32-bit words in place, without a
    // copy, so the map information must outlive the name reader's use of them.
    na.iNameGroupBase = reinterpret_cast<const uint32_t*>(info.iNameGroupBase);
    na.iNameGroupSlope = reinterpret_cast<const uint32_t*>(info.iNameGroupSlope);
    na.iNameGroupCount = info.iNameGroupCount;
    na.iNameDataStart = uint32_t(info.iNameDataStart);
    na.iPlainNameCount = info.iPlainNameCount;
    na.iNameCount = iNameCount;
    na.iNameIdBits = info.NameIdBits();
    na.iTwoByteTexts = twoByte;
    na.iNameTextTable = t[ENameTextTable];
    na.iNameReferenceTable = t[ENameReferenceTable];
    na.iNameDistanceTable = t[ENameDistanceTable];
    na.iLanguageTable = t[ELanguageTable];
    na.iNameGroupCountTable = t[ENameGroupCountTable];
    // Names a reader cannot decode (tables the map lacks) leave the map
    // usable without them: every name read then fails with a code.
    R.iNamesReady = iReaders->iNames.Init(&iNameRecordCache, na) == 0;
    // Done whether or not the name reader was set up. ReadNameText can serve correction names even
    // when the map's own names cannot be read.
    R.iNames.SetCorrectionNames(iCorrectionNames);

    TRoadNumberInfo rn;
    rn.iNum = info.iRoadNumberWord[0];
    rn.iDen = info.iRoadNumberWord[1];
    rn.iBase = info.iRoadNumberWord[2];
    rn.iIndexBits = info.iRoadNumberWord[4];
    rn.iDataOffset = uint32_t(info.iRoadNumberWord[5]);
    rn.iIndexStart = uint32_t(info.RoadNumberIndexStart());
    rn.iNameDataStart = uint32_t(info.iNameDataStart);
    // The road-number index runs from its start to the name records.
    const int64_t indexBytes = int64_t(info.iNameDataStart) - info.RoadNumberIndexStart();
    // The count follows from the size of the index: 8000 bytes at 20 bits an entry give 8000 * 8 /
    // 20 = 3200 numbers, and a partial entry at the end is dropped. A zero width or an empty range
    // gives 0 and avoids the division.
    rn.iCount = rn.iIndexBits > 0 && indexBytes > 0 ? int32_t(indexBytes * 8 / rn.iIndexBits) : 0;
    rn.iTwoByteTexts = twoByte;
    rn.iTextTable = t[ERoadNumberTextTable];
    // Road numbers are read through the same cache as the names. A failure is only recorded in the
    // flag and does not stop the map from opening.
    R.iRoadNumbersReady = iReaders->iRoadNumbers.Init(&iNameRecordCache, rn) == 0;
    return 0;
}

void CData::ReleaseRecordReaders() {
    // The destructor also closes the phoneme and house-number readers and frees the block and
    // speed tables. Setting the pointer to null makes the forwarding methods below return their
    // fallback values from then on, and makes a second call harmless.
    delete iReaders;
    iReaders = nullptr;
}

int32_t CData::OpenHouseNumbers() {
    if (!iReaders) return KErrMapRead;
    CMapRecordReaders& R = *iReaders;
    // Whatever an earlier call opened is closed first, so the call can be repeated to reopen the
    // file.
    CloseHouseNumbers();
    // The file is opened with the map's own mode. Any failure to open it, a missing file included,
    // is reported as a read error and leaves house numbers closed.
    if (OpenMapFile(R.iHouseNumberFile, "housenrs.dat", iOpenMode) != 0) return KErrMapRead;
    if (!R.iHouseNumberCache.Attach(R.iHouseNumberFile, 10, 32, true, false)) {
        CloseHouseNumbers();
        return KErrNoMemory;
    }
    const int32_t err = R.iHouseNumbers.Open(&R.iHouseNumberCache, (iInfo.iFeatures & KFeatureWideMapTexts) != 0);
    // When the reader rejects the contents, cache and file are closed too, so that HouseNumbers
    // returns null and nothing stays half open.
    if (err != 0) CloseHouseNumbers();
    return err;
}

void CData::CloseHouseNumbers() {
    if (!iReaders) return;
    // The order is the reverse of opening: the reader lets go of its cache before the cache is
    // released, and the cache goes before its file is closed.
    iReaders->iHouseNumbers.Close();
    iReaders->iHouseNumberCache.Release();
    iReaders->iHouseNumberFile.Close();
}

CHouseNumberFile* CData::HouseNumbers() {
    // Null stands both for a map without readers and for a file that is not open, so callers need
    // a single test.
    return iReaders && iReaders->iHouseNumbers.IsOpen() ? &iReaders->iHouseNumbers : nullptr;
}

int32_t CData::OpenPhonemes(const Tdes& aFolder, int32_t aOpenMode) {
    if (!iReaders) return KErrMapRead;
    CMapRecordReaders& R = *iReaders;
    ClosePhonemes();
    // A caller may pass iPhonemeFolder itself to reopen the file; the address test avoids copying
    // the buffer onto itself. Folder and mode are stored before anything is opened, so they are
    // remembered even if the opening fails.
    if (&aFolder != &iPhonemeFolder) iPhonemeFolder.Copy(aFolder);
    iPhonemeOpenMode = aOpenMode;
    if (aOpenMode == 0) return 0;  // nothing to open before a mode is known
    Tbuf<MaxPathLength + 32> path;
    // iPhonemeChoice is read only here, at the time of opening. Changing it later has no effect
    // until OpenPhonemes runs again.
    FilePath(path, aFolder, iPhonemeChoice ? "cphoneme.dat" : "cphonmlh.dat");
    // A file that cannot be opened returns -1, while missing readers return KErrMapRead, so the
    // two cases can be told apart if that code is not -1.
    if (R.iPhonemeFile.Open(path) != 0) return -1;
    if (!R.iPhonemeCache.Attach(R.iPhonemeFile, 10, 128, false, false)) {
        ClosePhonemes();
        return KErrNoMemory;
    }
    const int32_t err =
        R.iPhonemes.Open(&R.iPhonemeCache, iInfo.iMapVersion, (iInfo.iFeatures & KFeatureWideMapTexts) != 0);
    if (err != 0) ClosePhonemes();
    return err;
}

void CData::ClosePhonemes() {
    if (!iReaders) return;
    iReaders->iPhonemes.Close();
    iReaders->iPhonemeCache.Release();
    iReaders->iPhonemeFile.Close();
}

// ---- forwarding to the readers -----------------------------------------------

#define FORWARD(aReader, aNone, aCall) return iReaders ? iReaders->aReader.aCall : aNone
// Names need one condition more than the other readers: they must also have been set up
// successfully. Both macros expand to a whole return statement, and the arguments of the call are
// evaluated only if the reader is used.
#define FORWARD_NAMES(aNone, aCall) return iReaders && iReaders->iNamesReady ? iReaders->iNames.aCall : aNone

TNodeRec* CData::ReadNode(int32_t aId, TNodeRec* aOut) { FORWARD(iNodes, nullptr, ReadNode(aId, aOut)); }
const TNodeBlockHeader* CData::GetNodeBlockHeader(int32_t aBlock) { FORWARD(iNodes, nullptr, GetNodeBlockHeader(aBlock)); }
// Without readers, bit offsets come back as -1 and not 0, so the result must be tested before it
// is used as a position.
int64_t CData::GetNodeLinesBitOffset(const TNodeRec& aNode) { FORWARD(iNodes, -1, GetNodeLinesBitOffset(aNode)); }
uint32_t CData::NodeFieldWidths(int32_t aBlock) { FORWARD(iNodes, 0, NodeFieldWidths(aBlock)); }
int32_t CData::NodeBlockBaseX(int32_t aBlock) { FORWARD(iNodes, 0, NodeBlockBaseX(aBlock)); }
int32_t CData::NodeBlockBaseY(int32_t aBlock) { FORWARD(iNodes, 0, NodeBlockBaseY(aBlock)); }
int64_t CData::NodeBlockBitOffset(int32_t aBlock) { FORWARD(iNodes, -1, NodeBlockBitOffset(aBlock)); }
// 0xFFFF is the answer for no region here and in GetNodeRegionIndex; it must not be used as a
// region number.
uint32_t CData::NodeBlockRegion(int32_t aBlock) { FORWARD(iNodes, 0xFFFFu, NodeBlockRegion(aBlock)); }
bool CData::NodeBlockHasExtraByte(int32_t aBlock) { FORWARD(iNodes, false, NodeBlockHasExtraByte(aBlock)); }
uint32_t CData::NodeCount() const { FORWARD(iNodes, 0u, NodeCount()); }

int32_t CData::ReadNodeLines(const TNodeRec& aNode, uint32_t aReadType, TLineRec* aOut, int32_t aCapacity) {
    FORWARD(iLines, KErrMapRead, ReadNodeLines(aNode, aReadType, aOut, aCapacity));
}
// When there are no readers, null is returned and aOutCount is not written, so the pointer has to
// be tested before the count is used.
TLineRec* CData::ReadNodeLines(const TNodeRec& aNode, int32_t* aOutCount, uint32_t aReadType) {
    FORWARD(iLines, nullptr, ReadNodeLines(aNode, aOutCount, aReadType));
}
int32_t CData::FindLineIndexToNode(TLineRec* aOut, const TNodeRec& aNode, int32_t aOtherNode) {
    FORWARD(iLines, -1, FindLineIndexToNode(aOut, aNode, aOtherNode));
}
// Without readers the result is -1 and aOut keeps its old contents; the record may be used only
// after the return value has been checked.
int32_t CData::ReadLineToNode(TLineRec* aOut, const TNodeRec& aNode, int32_t aOtherNode, uint32_t aReadType) {
    FORWARD(iLines, -1, ReadLineToNode(aOut, aNode, aOtherNode, aReadType));
}
int32_t CData::FindLineIndexAtNode(int32_t aNodeA, int32_t aNodeB) { FORWARD(iLines, -1, FindLineIndexAtNode(aNodeA, aNodeB)); }
int32_t CData::ReadNodeNeighbours(const TNodeRec& aNode, int32_t* aOutIds) { FORWARD(iLines, -1, ReadNodeNeighbours(aNode, aOutIds)); }
int32_t CData::GetRoadEndNode(const uint32_t* aRoad) { FORWARD(iLines, -1, GetRoadEndNode(aRoad)); }
TNodeRec* CData::ReadRoadEndNode(TNodeRec* aOut, const uint32_t* aRoad) { FORWARD(iLines, nullptr, ReadRoadEndNode(aOut, aRoad)); }
// The correction check, once per record: a record of a line whose higher
// node the index marks gets the line's corrections; one where none applies
// is marked as such. Without a usable index the record stays unchecked, so
// that a later call checks again.
void CData::CheckLineCorrections(TLineRec& aLine) {
    // The flag makes the check cheap to repeat: the getters below call it each time, but a record
    // is looked up once at most while an index is usable.
    if (aLine.iFlags & KLinePatchChecked) return;
    if (!iPatchIndex || iPatchIndex->IsActive()) return;
    aLine.iFlags |= KLinePatchChecked;
    // The index is asked about the higher node only, so both directions of a line lead to the same
    // entry: from 120 to 4500 and from 4500 to 120 both ask for 4500. The comparison is unsigned,
    // so a negative number would count as the higher one.
    const uint32_t high = uint32_t(aLine.iFrom) >= uint32_t(aLine.iTo) ? uint32_t(aLine.iFrom) : uint32_t(aLine.iTo);
    if (!iPatchIndex->IsMarked(high)) return;
    // The mark is set only when the node was listed but nothing fitted this line. A line whose
    // node is not listed returns earlier with just the checked flag.
    if (iPatchIndex->ApplyLinePatches(&aLine, 0, -1) == 0) aLine.iFlags |= KLineNoPatchApplied;
}

// Reads through this method may change the record, which is why it is not const. Reading iFlags
// directly can miss a correction not yet applied.
uint32_t CData::GetLineFlags(TLineRec& aLine) {
    CheckLineCorrections(aLine);
    return aLine.iFlags;
}
uint8_t CData::GetLineProfileSpeed(TLineRec& aLine) {
    CheckLineCorrections(aLine);
    return aLine.iProfileSpeed;
}
int32_t CData::GetLineNameId(TLineRec& aLine) {
    CheckLineCorrections(aLine);
    // A corrected name is the correction's, whatever the reverse record says.
    if (aLine.iNameId >= KFirstPatchNameId && (aLine.iFlags & KLinePatchChecked) && !(aLine.iFlags & KLineNoPatchApplied))
        return aLine.iNameId;
    // Names outside the correction range go to the line reader, which may need the reverse record.
    // Without readers, the number already in the record is returned.
    FORWARD(iLines, aLine.iNameId, GetLineNameId(aLine));
}

void CData::SetPatchIndex(CMapPatchIndex* aIndex) {
    // The map takes ownership of the index and deletes the one it replaces. Passing the same
    // pointer again keeps it alive, and null removes the index. Records checked earlier keep their
    // flags and are not checked against the new one.
    if (iPatchIndex != aIndex) delete iPatchIndex;
    iPatchIndex = aIndex;
    SetCorrectedNodes(aIndex);
}
int32_t CData::GetLineRoadNumberId(TLineRec& aLine) { FORWARD(iLines, aLine.iRoadNumberId, GetLineRoadNumberId(aLine)); }
// The record is const here, so the correction check is not run first, unlike in GetLineNameId.
int32_t CData::GetCurrentLineNameId(const TLineRec& aLine) { FORWARD(iLines, aLine.iNameId, GetCurrentLineNameId(aLine)); }
int32_t CData::CompleteLineFromReverse(TLineRec& aLine) { FORWARD(iLines, KErrMapRead, CompleteLineFromReverse(aLine)); }
int32_t CData::GetNodeNameIds(const TNodeRec& aNode, int32_t* aOutName, int32_t* aOutName2) {
    FORWARD(iLines, KErrMapRead, GetNodeNameIds(aNode, aOutName, aOutName2));
}
int32_t CData::ReadLineShape(uint32_t* aOutRef, const TNodeRec& aA, const TNodeRec& aB, TPoint** aOutPoints,
                             int32_t* aOutCount, int8_t** aOutAttrs) {
    if (iReaders) return iReaders->iLines.ReadLineShape(aOutRef, aA, aB, aOutPoints, aOutCount, aOutAttrs);
    // Without readers every output the caller asked for is reset, so none of them holds a stale
    // pointer or count. Each output may be null.
    if (aOutRef) *aOutRef = KNoRoad;
    if (aOutPoints) *aOutPoints = nullptr;
    if (aOutCount) *aOutCount = 0;
    if (aOutAttrs) *aOutAttrs = nullptr;
    return KErrMapRead;
}

// Correction names are tried first and do not depend on the name reader, so they work even in a
// map whose names cannot be decoded. If the index does not know the number, the request goes on to
// the map's own names.
int32_t CData::ReadNameText(int32_t aNameId, Tdes& aOut, int32_t* aLanguage, int32_t aWantedLanguage) {
    // A name a correction made.
    if (aNameId >= KFirstPatchNameId && iPatchIndex && iPatchIndex->GetNameText(aNameId, &aOut, aLanguage)) return 0;
    // A group is resolved for the display language unless a language is asked for.
    FORWARD_NAMES(KErrMapRead, ReadNameText(aNameId, aOut, aLanguage,
                                               aWantedLanguage >= 0 ? aWantedLanguage : PreferredMapLanguage(0)));
}
int64_t CData::GetNameBitOffset(int32_t aNameId) { FORWARD_NAMES(-1, GetNameBitOffset(aNameId)); }
bool CData::IsNameGroup(int32_t aNameId) const { FORWARD_NAMES(false, IsNameGroup(aNameId)); }
int32_t CData::ListNameGroup(int32_t aGroupId, TNameID* aOut, int32_t aCapacity) {
    FORWARD_NAMES(KErrMapRead, ListNameGroup(aGroupId, aOut, aCapacity));
}
// The wanted language is passed on as it is. Only ReadNameText replaces a negative value with the
// display language.
int32_t CData::ResolveNameGroup(int32_t aGroupId, int32_t aWantedLanguage) {
    FORWARD_NAMES(KErrMapRead, ResolveNameGroup(aGroupId, aWantedLanguage));
}

bool CData::PhonemesOpen() const { return iReaders && iReaders->iPhonemes.IsOpen(); }

// ---- node tails, junction groups, line buffers and road references --------------

int32_t CData::ReadNodeLinesWithShape(const TNodeRec& aNode, int32_t* aOutNodeName, int32_t* aOutNodeName2,
                                      uint32_t aReadType, TLineRec* aOut, int32_t aCapacity) {
    if (!iReaders) {
        // Both name outputs are set to -1 when there are no readers, so a caller that looks at
        // them finds no name instead of old values.
        if (aOutNodeName) *aOutNodeName = -1;
        if (aOutNodeName2) *aOutNodeName2 = -1;
        return KErrMapRead;
    }
    return iReaders->iLines.ReadNodeLinesWithShape(aNode, aOutNodeName, aOutNodeName2, aReadType, aOut, aCapacity);
}
uint32_t CData::GetNodeRegionIndex(const TNodeRec& aNode) { FORWARD(iLines, 0xFFFFu, GetNodeRegionIndex(aNode)); }
int32_t CData::DecodeJunctionGroups(int32_t aLineCount, TLineRec* aLines, TBitReader& aReader) {
    FORWARD(iLines, KErrMapRead, DecodeJunctionGroups(aLineCount, aLines, aReader));
}
int32_t CData::SkipJunctionGroups(int32_t aLineCount, TBitReader& aReader) {
    FORWARD(iLines, KErrMapRead, SkipJunctionGroups(aLineCount, aReader));
}
void CData::ReleaseLineBuffers(TLineRec& aLine) {
    if (iReaders) {
        iReaders->iLines.ReleaseLineBuffers(aLine);
    } else {
        // Without the line reader the pointers are only cleared and nothing is freed here. Line
        // records should therefore be released before ReleaseRecordReaders runs.
        aLine.iData = nullptr;
        aLine.iPointAttrs = nullptr;
    }
}
void CData::ReleaseShapePoints(TPoint* aPoints) {
    // Without readers this does nothing, so points should be handed back while the map's readers
    // still exist; the same goes for attribute buffers below.
    if (iReaders) iReaders->iLines.ReleaseShapePoints(aPoints);
}
void CData::ReleaseAttributeBuffer(int8_t* aBytes) {
    if (iReaders) iReaders->iLines.ReleaseAttributeBuffer(aBytes);
}
void CData::MakeRoadIdFromLine(uint32_t* aOut, const TLineRec& aLine) {
    if (iReaders) iReaders->iLines.MakeRoadIdFromLine(aOut, aLine);
    else if (aOut) *aOut = KNoRoad;
}
void CData::MakeRoadIdFromLineEnd(uint32_t* aOut, const TLineRec& aLine) {
    if (iReaders) iReaders->iLines.MakeRoadIdFromLineEnd(aOut, aLine);
    else if (aOut) *aOut = KNoRoad;
}

#undef FORWARD
#undef FORWARD_NAMES
