// The map caches built in the background for drawing: the face-kind raster
// (a coarse raster of the area kinds of the whole map in tiles of 256 x 256
// cells, read back as rectangles of one kind) and the list of the map's
// major places (its up to 1024 largest cities). Each build runs in steps
// that keep to a time budget.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"

class CData;
class CAreaResolver;

// The face-cell rectangles of an area with the face kind of each (the face
// index's leaves); -1 at the end.
class MFaceCellRects {
public:
    virtual ~MFaceCellRects() = default;
    virtual void BeginFaceCells(const TRect& aRect) = 0;
    virtual int32_t NextFaceCellRect(TRect& aOut, int32_t aDetail) = 0;
};

// Face kind -> 4-bit raster code (0: not cached) and back.
int32_t FaceKindCode(int32_t aKind);
int32_t FaceCodeKind(int32_t aCode);  // -1 for code 0

class CFaceKindCache : public CBase {
public:
    struct TTile {
        TRect iRect;
        int32_t iOffset;  // byte offset of the tile's rows, -1 none
        int32_t iKind;    // -2 no face, -1 mixed (rows), else the kind filling the tile
    };

    CFaceKindCache() = default;
    ~CFaceKindCache() override;

    // aSource: the face cells (the map's face index when null).
    int32_t Begin(CData* aMap, int32_t aCellHeight, MFaceCellRects* aSource = nullptr);
    // 1 when the budget ran out with work left; 0 when complete or failed.
    int32_t Step(int32_t aBudgetMs);
    void Release();

    bool Complete() const { return iComplete; }
    int32_t CellWidth() const { return iCellWidth; }
    int32_t CellHeight() const { return iCellHeight; }
    int32_t TileCount() const { return iColumns * iRows; }
    const TTile& Tile(int32_t aIndex) const { return iTiles[aIndex]; }
    const uint8_t* Stream() const { return iStream; }
    int32_t StreamSize() const { return iStreamUsed; }

private:
    friend class CFaceKindReader;
    bool MakeRoom(int32_t aBytes);
    bool EncodeRow(const uint8_t* aCells);
    void NextTile();

    CData* iMap = nullptr;
    MFaceCellRects* iSource = nullptr;
    MFaceCellRects* iOwnSource = nullptr;
    int32_t iCellWidth = 0, iCellHeight = 0;
    TPoint iOrigin;
    int32_t iColumns = 0, iRows = 0;
    TTile* iTiles = nullptr;
    uint8_t* iStream = nullptr;
    int32_t iStreamSize = 0, iStreamUsed = 0;
    bool iComplete = false;
    int32_t iState = 0;
    uint8_t* iRaster = nullptr;
    int32_t iTile = 0, iRow = 0;
    bool iTileEmpty = true;
    bool iUniform = true;        // every row so far one run of the first cell's code
    int32_t iPreviousRow = -1;   // byte offset of the previous row record of the tile
};

class CFaceKindReader {
public:
    explicit CFaceKindReader(const CFaceKindCache& aCache) : iCache(aCache) {}
    void Begin(const TRect& aRect);
    // The next rectangle (right and bottom: the last cell's corner) and its
    // face kind, or -1 at the end.
    int32_t Next(TRect& aOut);

private:
    bool NextBand();
    const CFaceKindCache& iCache;
    TRect iQuery;
    int32_t iTile = -1;
    int32_t iPos = 0;        // stream position of the next row record
    int32_t iRow = 0;        // first raster row of the next band
    // The band being decoded.
    bool iInBand = false;
    int32_t iBandTop = 0, iBandBottom = 0;
    int32_t iItemPos = 0, iItemEnd = 0;  // bit positions in the stream
    int32_t iCell = 0;
};

class CMajorPlaces : public CBase {
public:
    static constexpr int32_t KMaxEntries = 1024;
    struct TEntry {
        int32_t iClass;  // class in the low 4 bits, country section from bit 4
        int32_t iX, iY;
        int32_t iNode;
    };

    CMajorPlaces() = default;
    ~CMajorPlaces() override;

    int32_t Begin(CData* aMap);
    int32_t Step(int32_t aBudgetMs);
    void Release();
    void Insert(const TNodeRec& aNode);

    bool Complete() const { return iComplete; }
    int32_t Count() const { return iCount; }
    const TEntry& Entry(int32_t aIndex) const { return iEntries[aIndex]; }
    int32_t FirstClass() const { return iFirstClass; }
    int32_t LastClass() const { return iLastClass; }

private:
    CData* iMap = nullptr;
    TEntry* iEntries = nullptr;
    int32_t iCount = 0;
    int32_t iFirstClass = 0, iLastClass = 0;
    bool iComplete = false;
    int32_t iState = 0;
    int32_t iResolve = 0;
    CAreaResolver* iResolver = nullptr;
};
