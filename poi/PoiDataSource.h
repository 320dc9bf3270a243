// The search for points of interest that the screens and the planning run:
// around a centre within a radius (5,000 m unless set), over one category,
// all of them, or the categories a supplier names in turn, at most 100
// results, nearest first, nearest then re-sorted by fuel price, or in price
// order as it goes; or along a route ahead of a point on it. The search
// runs a slice at a time (Search with a budget).
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

class CPoiCategories;
class CPoiSets;
class CData;
class IRoute;
class TPoiScanState;
class TPoiSourceVisitor;

// Names the categories a search runs over, one after the other.
class MPoiCategorySupplier {
public:
    virtual ~MPoiCategorySupplier() = default;
    // The next category index, -1 at the end (and the next call starts again).
    virtual int32_t NextCategory() = 0;
};

// Told when a search has finished (the map's point-of-interest callback).
class MPoiSearchObserver {
public:
    virtual ~MPoiSearchObserver() = default;
    virtual void OnPoiSearchDone(int32_t aResult) = 0;
};

class CPOIDataSource : public CBase {
public:
    static constexpr int32_t KMaxResults = 100;
    static constexpr int32_t KDefaultRadius = 5000;
    // Search after a Restart that came during a search: the results so far
    // were dropped (the general code under a name of its own).
    static constexpr int32_t KRestart = KErrGeneral;
    enum ESort { ENearest = 0, ENearestThenPrice = 1, EPrice = 2 };
    enum EContext { EAroundCentre = 0, EAlongRoute = 1, EAlongRouteFromCentre = 2 };
    // Route relations of a result.
    enum ERelation { EOnRoute = 0, EBesideRoute = 1, ENearRoute = 2, ENoRoute = 4 };

    // One found point.
    struct TPOIData {
        int32_t iRouteRelation = ENoRoute;
        int32_t iDistance = 0;       // metres: straight, or along the route with the detour
        int32_t iClass = 0;          // a camera's limit, else 0
        int32_t iX = 0, iY = 0;
        int32_t iCategory = -1;      // category index
        Tbuf<256> iText;             // "name>...>phone"
        int32_t iDescription = -1;   // the description record, -1 none
        int32_t iInfo = 0;           // the info word: negative with a fuel price record
        uint32_t iPlace = 0;         // its place in the sets (PoiPlace)
        int32_t iFuelPrice = 0;      // hundredths, 0 none
        uint32_t iPriceDate = 0;     // seconds since 1970, 0 undated
        int32_t iOffRoute = 0;       // metres from the route (along a route)
        // The time at which the fuel price was valid: the category's
        // reference time less the price's age; 0 without dated prices.
        uint32_t FuelPriceTime(CPoiCategories& aCategories) const;
    };

    CPOIDataSource(CPoiCategories& aCategories, CPoiSets& aSets, MPoiSearchObserver* aObserver);
    ~CPOIDataSource() override;

    // aAll: every switched-on category (-1) or every category; otherwise
    // category aCategory alone.
    void SetCategory(int32_t aCategory) { iCategory = aCategory; iSupplier = nullptr; Restart(); }
    void SetSupplier(MPoiCategorySupplier* aSupplier) { iSupplier = aSupplier; Restart(); }
    // 0 the category or supplier alone, 1 every category, 2 every
    // switched-on category.
    void SetCategoryMode(int32_t aMode) { iCategoryMode = aMode; Restart(); }
    void SetMaxResults(int32_t aCount);
    int32_t MaxResults() const { return iMaxResults; }
    // aDefault set: the default radius (5,000 m) whatever aRadius says.
    void SetRadius(int32_t aRadius, int32_t aDefault);
    int32_t Radius() const { return iRadius; }
    // Along a route (aRoute null: around the centre): aMode EAlongRoute
    // from aFrom metres along the route for aAhead metres (0 to its end),
    // EAlongRouteFromCentre from the route's point nearest the centre.
    void SetContext(const IRoute* aRoute, CData* aMap, int32_t aFrom, int32_t aAhead, int32_t aMode);
    bool AlongRoute() const { return iRoute && iContextMode != EAroundCentre; }
    void SetSortMode(int32_t aMode) { iSortMode = aMode; Restart(); }
    // Restarts the search around (aX, aY) and clears the option words.
    void SetCentre(int32_t aX, int32_t aY);
    void SetOptionWords(int32_t aFirst, int32_t aSecond) { iOptions[0] = aFirst, iOptions[1] = aSecond; }
    const int32_t* OptionWords() const { return iOptions; }
    // Only points whose name holds aText (ignoring case); empty: all.
    void SetNameFilter(const Tdes& aText);
    void SetStepPercentage(int32_t aPercent) { iStepPercent = aPercent; }

    // Works for about aBudgetMs (0: to the end; negative: one reading step,
    // a block of points): 1 more work, 0 done,
    // negative error; -9000 when the search was restarted meanwhile.
    int32_t Search(int32_t aBudgetMs);
    bool Searching() const { return iSearching; }
    int32_t ResultCount() const { return int32_t(iResults.size()); }
    const TPOIData* GetResult(int32_t aIndex) const;

private:
    friend class TPoiSourceVisitor;
    void Restart();
    bool NextCategoryIndex();
    void Offer(const TPOIData& aData);
    void FinalSort();
    // Along the route: the off-route distance and the metres along it of
    // the point's projection; false when it lies behind or off the corridor.
    bool Project(const TPoint& aPoint, int32_t& aAlong, int32_t& aOff, int32_t& aClass) const;
    bool Better(const TPOIData& aA, const TPOIData& aB) const;

    CPoiCategories& iCategories;
    CPoiSets& iSets;
    MPoiSearchObserver* iObserver;
    MPoiCategorySupplier* iSupplier = nullptr;
    int32_t iCategory = -1;
    int32_t iCategoryMode = 0;
    int32_t iMaxResults = KMaxResults;
    int32_t iRadius = KDefaultRadius;
    bool iRadiusDefault = true;
    int32_t iSortMode = ENearest;
    TPoint iCentre;
    int32_t iOptions[2] = {};
    Tbuf<128> iNameFilter;
    int32_t iStepPercent = 100;
    const IRoute* iRoute = nullptr;
    CData* iMap = nullptr;
    int32_t iContextFrom = 0, iContextAhead = 0, iContextMode = EAroundCentre;
    // The run.
    bool iSearching = false;
    bool iRestarted = false;
    int32_t iCurrent = -1;     // the category being read
    int32_t iNextAll = 0;      // the next index in the all-categories modes
    bool iSupplierDone = false;
    TPoiSourceVisitor* iVisitor = nullptr;
    TPoiScanState* iState = nullptr;
    std::vector<TPOIData> iResults;
    TRect iBox;
    int32_t iRouteStart = 0, iRouteEnd = 0;  // metres along the route searched
};

// A new source over one category (aAll 0) or all of them (aAll 1; 2 only
// the switched-on ones); null when memory runs out.
CPOIDataSource* CreatePOIDataSource(int32_t aAll, int32_t aCategory, CPoiCategories& aCategories, CPoiSets& aSets,
                                    MPoiSearchObserver* aObserver);
CPOIDataSource* CreatePOIDataSourceForSupplier(MPoiCategorySupplier& aSupplier, CPoiCategories& aCategories,
                                               CPoiSets& aSets, MPoiSearchObserver* aObserver);
