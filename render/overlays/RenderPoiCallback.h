// Points of interest on the map: what the map
// drawing needs of the sets (MPoiSets), and CRenderPoiCallback, which keeps
// the points worth drawing, spread over the view by a density grid (the
// nearest ones in tilted), without duplicates of unique categories
// or deleted points, and draws each as a coloured box with its icon and a pin.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "poi/PoiCallback.h"
#include "foundation/text/Tdes.h"

class CCanvas;
class CPerspective;
class CSprite;
class TMapViewOptions;
class TMapViewport;

// The point sets as map drawing sees them.
class MPoiSets {
public:
    virtual ~MPoiSets() = default;
    // Starts a scan that hands every point of the sets shown at aScale to
    // aCallback.
    virtual void StartRenderScan(CPOICallback& aCallback, int32_t aScale) = 0;
    // Works for at most aBudgetMs: 1 more, 0 done, negative error.
    virtual int32_t ContinueRenderScan(int32_t aBudgetMs) = 0;
    // True while the sets are being reloaded (a scan then reports more work).
    virtual bool Reloading() const { return false; }
    // Per category.
    virtual bool UniqueNames(int32_t /*aCategory*/) const { return false; }
    virtual int32_t DisplayLevel(int32_t /*aCategory*/) const { return 0; }
    virtual int32_t Colour(int32_t /*aCategory*/) const { return -1; }  // palette index, -1 none
    virtual const CSprite* Icon(int32_t aCategory, int32_t aVariant) const = 0;
    // The map corrections' deleted-point test.
    virtual bool IsDeleted(int32_t /*aCategory*/, const TPoint& /*aPosition*/, const Tdes& /*aName*/) const {
        return false;
    }
};

// One collected point.
struct TPoiRecord {
    TPoint iWorld;
    int32_t iCategory = -1;
    Tbuf<256> iName;
    int32_t iValue = 0;
    int32_t iSecondValue = 0;  // its low byte selects the icon variant
};

class CRenderPoiCallback : public CPOICallback {
public:
    static constexpr int32_t KMaxEntries = 40;
    static constexpr int32_t KMaxGrid = 48;

    CRenderPoiCallback() = default;

    // The context of a pass (all borrowed); aSets may be null (no points).
    void Prepare(const TMapViewport* aViewport, const TMapViewOptions* aOptions, CPerspective* aTilted,
                 CCanvas* aCanvas, const MPoiSets* aSets, bool aDeletedFilter);
    void ReleaseContext();
    // 0 when the area equals the stored one, else stores it and returns 1.
    int32_t SetArea(const TRect& aArea);
    // Empties the collection and sizes the density grid for the screen.
    void StartCollection();

    int32_t OnPoi(int32_t aCategory, int32_t aX, int32_t aY, const Tdes& aName, int32_t aValue,
                  int32_t aSecondValue) override;
    bool SkipArea(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) override;
    // A scan of an area the set remembers reads only the remembered range;
    // any other area resets the memory to the whole world for the range.
    void OnSetBegin(TPoiSetMemory* aSet, int32_t& aStart, int32_t& aEnd) override;
    // Remembers the range when the area drawn lies inside aArea.
    int32_t OnSetArea(TPoiSetMemory* aSet, const TRect& aArea, int32_t aRecord, int32_t aPosition) override;
    int32_t CentreX() const override { return (iArea.left + iArea.right) / 2; }
    int32_t CentreY() const override { return (iArea.top + iArea.bottom) / 2; }

    // One point as a box with its icon and a pin above aPoint (screen): false
    // when it has no icon or lies off the view; aOut receives its box.
    bool DrawPoi(const TPoint& aPoint, const TPoiRecord& aRecord, TRect* aOut, bool aProjected);
    // Every collected point, the nearest last.
    void DrawCollected();
    // The first point whose box holds aPoint (one pixel taller with aGrow),
    // with aSkipName: whose name differs from aName. Its index, or -1.
    int32_t HitTest(const TPoint& aPoint, bool aGrow, bool aSkipName, const Tdes& aName) const;

    void SetFramedIcons(bool aOn) { iFramedIcons = aOn; }
    void SetCount(int32_t aCount) { iCount = aCount < 0 ? 0 : aCount > KMaxEntries ? KMaxEntries : aCount; }
    void SetEntry(int32_t aIndex, const TPoiRecord& aRecord);
    void ResetToOne();
    void SetPin(const CSprite* aPin) { iPin = aPin; }

    int32_t Count() const { return iCount; }
    const TPoiRecord& Entry(int32_t aIndex) const { return iEntries[aIndex].iRecord; }
    const TPoint& EntryPoint(int32_t aIndex) const { return iEntries[aIndex].iScreen; }
    int32_t Columns() const { return iColumns; }
    int32_t Rows() const { return iRows; }
    int32_t HalvingsLeft() const { return iHalvingsLeft; }
    int32_t ReservedCount() const { return iReserved; }
    const TRect& Area() const { return iArea; }

private:
    struct TEntry {
        TPoint iScreen;
        TPoiRecord iRecord;
        TRect iBox;
    };
    int32_t Limit() const;
    bool GridOn() const;
    bool CellOf(const TPoint& aWorld, int32_t& aColumn, int32_t& aRow) const;
    static bool Test(const uint64_t* aMask, int32_t aColumn, int32_t aRow) { return aMask[aRow] >> aColumn & 1; }
    static void Set(uint64_t* aMask, int32_t aColumn, int32_t aRow) { aMask[aRow] |= uint64_t(1) << aColumn; }
    bool ToScreen(const TPoint& aWorld, TPoint& aScreen) const;
    void Remove(int32_t aIndex);
    // A full list with the grid on makes room: false when the scan must stop.
    bool MakeRoom();

    bool iFramedIcons = false;
    int32_t iCount = 0;
    TEntry iEntries[KMaxEntries];
    // One bit per cell; a row of the grid is up to 48 cells wide.
    uint64_t iOccupied[KMaxGrid] = {};
    uint64_t iReservedMask[KMaxGrid] = {};
    int32_t iColumns = 16, iRows = 16;
    int32_t iHalvingsLeft = 2;
    int32_t iReserved = 0;
    TRect iArea;
    const TMapViewport* iViewport = nullptr;
    const TMapViewOptions* iOptions = nullptr;
    CPerspective* iTilted = nullptr;
    CCanvas* iCanvas = nullptr;
    const MPoiSets* iSets = nullptr;
    const CSprite* iPin = nullptr;
    bool iDeletedFilter = false;
    int32_t iSortAnchor = -1;
    struct TSortEntry {
        int64_t iDistance;
        int32_t iIndex;
    };
    TSortEntry iSort[KMaxEntries];
    int32_t iSortCount = 0;
};
