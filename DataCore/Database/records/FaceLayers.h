// The face layers of a map: the files that hold its area polygons. A map has
// either one faces layer ("faces.dat", from version 760 with its header
// "faces.met") or, with the outline-layers extra flag, three layers
// "OVERVIEW", "CITYMAP" and "FACES", each a *.MET header and a *.DAT data
// file, one of which is current at a time. Also the outline tables: those of
// the map (in the map information before version 760, in "faces.dat" after)
// or, with the outline-layers flag, two sets from "borders.dat" and the
// overview data file.
//
// *.MET header: version (word, above 810 refused), map kind (byte), the
// layer name ended by a 0 byte, 8 bytes kept; from version 760 the layer
// values follow.
//
// Face data file: with the face-kind table a word K and K words, the kinds by
// kind index; the face index (a 116-byte cell index header and its cell
// data); before version 760 the layer values; a word G and G pairs of words,
// the face group bases and slopes; the face cell headers and the face records.
//
// Layer values: words FaceDataStart, FaceCellTableStart; from version 760 the
// outline position; the point-count, kind and (from 760) delta code tables;
// words escape bits, cell level bits, (with face extras) extra bits, cell
// offset bits, cell length bits; from 760 words base x, base y, x bits,
// y bits (before: the node coordinate words of the map information); word
// group shift.
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/records/Faces.h"
#include "DataCore/Database/records/Outlines.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "foundation/text/Tdes.h"

struct THuffmanTable;

constexpr int32_t KFaceIndexHeaderWords = 29;  // 116 bytes
constexpr int32_t KFaceLayerCount = 3;
enum TFaceLayerId : int32_t { EFaceLayerOverview = 0, EFaceLayerCityMap = 1, EFaceLayerFaces = 2 };

// What the map information tells the face files.
struct TFaceMapValues {
    int32_t iVersion = 780;
    int32_t iMapKind = 1;
    uint32_t iFeatures = 0;
    int32_t iNodeBaseX = 0, iNodeBaseY = 0, iNodeXBits = 0, iNodeYBits = 0;  // faces before 760
    const THuffmanTable* iShapeDeltaTable = nullptr;                        // deltas before 760
};

// One face layer: its data file with the cache of its records and cell
// headers and the cache of its face index, and the values read when it
// opened.
class TFaceLayer {
public:
    explicit TFaceLayer(CMemBlockPool* aPool) : iDataCache(202, 12000, aPool), iCellCache(205, 15000, aPool) {}
    ~TFaceLayer() { Close(); }
    TFaceLayer(const TFaceLayer&) = delete;
    TFaceLayer& operator=(const TFaceLayer&) = delete;

    // Opens the data file (and before it the *.MET file when aMetPath is not
    // empty): 0; -1 when a file is missing; -5 for a header that does not
    // belong to the map; -4 when memory runs out; -9000 for a short or
    // corrupt file. On failure the layer is left closed.
    int32_t Open(const Tdes& aMetPath, const Tdes& aDataPath, const TFaceMapValues& aMap);
    void Close();
    void ReleaseCaches();
    bool HasFaces() const { return iHasFaces; }

    TFaceKinds Kinds() const;
    TFaceCoding Coding() const;
    // The header entry of the cell whose first face is aFirstFace: false
    // when it cannot be read.
    bool CellHeader(int32_t aFirstFace, int32_t& aLevel, int32_t& aOffset, int32_t& aLength);
    // Byte position of that cell's records, -1 when outside the tables.
    int64_t CellDataPosition(int32_t aFirstFace, int32_t aOffset) const;

    RGameFile iFile;
    CGameFileCache iDataCache;
    CGameFileCache iCellCache;

    bool iHasFaces = false;
    TFaceMapValues iMap;
    // The *.MET header.
    int32_t iMetVersion = 0;
    int32_t iMetKind = 0;
    Tbuf<64> iName;
    uint8_t iKept[8] = {};
    // Positions in the data file.
    int32_t iFaceDataStart = 0;
    int32_t iFaceCellTableStart = 0;
    int32_t iOutlinePosition = -1;
    // The face-kind list (maps with the face-kind table).
    int32_t iKindCount = 0;
    int32_t* iKinds = nullptr;
    int32_t iHighestKind = -1;
    int32_t* iKindToIndex = nullptr;  // iHighestKind + 1 entries, -1 unused
    int32_t iFaceKindBits = 4;        // bits of a face class in the face index
    int32_t iFaceExtraBits = 0;
    // The first point's coordinates.
    int32_t iFaceBaseX = 0, iFaceBaseY = 0, iFaceXBits = 0, iFaceYBits = 0;
    // The face index.
    int32_t iIndexHeader[KFaceIndexHeaderWords] = {};
    int32_t iIndexCellPosition = 0;
    // Code tables; the delta table is the map's shape delta table before 760.
    THuffmanTable* iPointCountTable = nullptr;
    THuffmanTable* iKindTable = nullptr;
    THuffmanTable* iDeltaTable = nullptr;
    int32_t iFaceEscapeBits = 0;
    int32_t iFaceCellLevelBits = 0, iFaceCellOffsetBits = 0, iFaceCellLengthBits = 0, iFaceCellEntryBits = 0;
    int32_t iFaceGroupShift = 0;
    int32_t iGroupCount = 0;
    uint32_t* iGroupBase = nullptr;
    uint32_t* iGroupSlope = nullptr;

private:
    int32_t ReadValues(CGameFileCache& aStream);
    int32_t ReadKindList();
};

// Everything of the faces that an open map holds. As the face cell index of
// the area scans it answers for the current layer.
class CMapFaces : public CBase, public MFaceCellIndex {
public:
    explicit CMapFaces(CMemBlockPool* aPool)
        : iSingle(aPool), iLayers{TFaceLayer(aPool), TFaceLayer(aPool), TFaceLayer(aPool)},
          iOutlineCache(213, 13000, aPool), iBorderCache{{213, 13000, aPool}, {213, 13000, aPool}} {}
    ~CMapFaces() override { CloseAll(); }

    // The single faces layer into iSingle, made current; from version 760
    // also the map's outline tables in "faces.dat".
    int32_t OpenFaces(const Tdes& aFolder, const TFaceMapValues& aMap);
    // Layer aLayer (0 overview, 1 city map, 2 faces); for the overview from
    // version 760 also outline set 1 in its data file.
    int32_t OpenFaceLayer(const Tdes& aFolder, int32_t aLayer, const TFaceMapValues& aMap);
    // "borders.dat" and outline set 0: its open error, -4, or the table error.
    int32_t OpenBorders(const Tdes& aFolder);
    void SelectFaceLayer(int32_t aLayer);
    void CloseFaceLayers();  // layers, the single layer and the outlines read with them
    void ReleaseFaceLayerCaches();
    void CloseAll();
    int32_t OpenFileCount() const;

    // The face index of the current layer.
    const int32_t* FaceIndexHeader() override;
    CGameFileCache* FaceIndexCache() override;
    int32_t FaceIndexCellBase() override;
    int32_t FaceClassWidth() override;
    int32_t FaceIndexKind(int32_t aClass) override;
    int32_t IsFaceKindVisible(int32_t aKind, int32_t aDetail) override;

    TFaceLayer iSingle;
    TFaceLayer iLayers[KFaceLayerCount];
    TFaceLayer* iCurrent = nullptr;  // null: no faces
    bool iUseLayers = false;
    // The map's outline tables and the cache of their data (the map
    // information's tables file before version 760, "faces.dat" after).
    TOutlineTables iOutlines;
    CGameFileCache iOutlineCache;
    bool iOutlinesFromFaces = false;  // read with the faces layer (from version 760)
    // With the outline-layers flag: "borders.dat" (set 0) and the overview
    // data file (set 1).
    RGameFile iBorderFile;
    CGameFileCache iBorderCache[2];
    TOutlineTables iOutlineSet[2];
};
