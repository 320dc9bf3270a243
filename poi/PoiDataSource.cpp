/*
 * Runs a point search in slices: a call of Search reads until its time is used up, and the next
 * goes on where it stopped. NextCategoryIndex picks the categories, CPoiCategories reads their
 * points, and the visitor filters and measures them before Offer puts them in an ordered list of
 * limited length. A search runs around the centre or along a route, where Project turns a position
 * into metres along and beside it. Changing the centre, radius, route context, name filter or
 * limit discards the results, and a search in progress is then answered once with KRestart.
 */
#include "poi/PoiDataSource.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/MapDistance.h"
#include "poi/FuelPrices.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "poi/PoiText.h"
#include "routing/route/Route.h"

namespace {

uint32_t Fold(uint32_t aCode) { return aCode >= 'a' && aCode <= 'z' ? aCode - 32 : aCode; }

// Whether the name part of aText holds aNeedle, ignoring the case of ASCII letters.
bool NameHolds(const Tdes& aText, const Tdes& aNeedle) {
    // Text from '>' on is not searched, so the filter cannot match what follows the name.
    int32_t end = aText.Locate('>');
    if (end < 0) end = aText.Length();
    const int32_t n = aNeedle.Length();
    for (int32_t start = 0; start + n <= end; ++start) {
        int32_t k = 0;
        while (k < n && Fold(aText.CharAt(start + k)) == Fold(aNeedle.CharAt(k))) ++k;
        if (k == n) return true;
    }
    return n == 0;
}

} // namespace

// Hands the source every point of the category being read.
class TPoiSourceVisitor : public CPOICallback {
public:
    explicit TPoiSourceVisitor(CPOIDataSource& aSource) : iSource(aSource) {}
    int32_t OnPoi(int32_t aCategory, int32_t aX, int32_t aY, const Tdes& aName, int32_t aValue,
                  int32_t aSecondValue) override;
    bool SkipArea(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) override {
        const TRect& box = iSource.iBox;
        return aLeft > box.right || aRight < box.left || aTop > box.bottom || aBottom < box.top;
    }
    int32_t CentreX() const override { return iSource.iCentre.x; }
    int32_t CentreY() const override { return iSource.iCentre.y; }

private:
    CPOIDataSource& iSource;
};

// Returns 1 on every path: a point that fails a test is dropped without ending the scan.
int32_t TPoiSourceVisitor::OnPoi(int32_t aCategory, int32_t aX, int32_t aY, const Tdes& aName, int32_t aValue,
                                 int32_t aSecondValue) {
    CPOIDataSource& s = iSource;
    if (s.iNameFilter.Length() > 0 && !NameHolds(aName, s.iNameFilter)) return 1;
    CPOIDataSource::TPOIData data;
    data.iX = aX;
    data.iY = aY;
    data.iCategory = aCategory;
    data.iText.Copy(aName);
    data.iPlace = uint32_t(aValue);
    data.iInfo = aSecondValue;
    const uint32_t info = uint32_t(aSecondValue);
    const uint32_t record = PoiInfoRecord(info);
    if (info & KPoiInfoFuelPrice) {
        if (CPoiFuelPrices* prices = s.iCategories.GetFuelPrices(aCategory)) {
            int32_t price = 0, age = 0;
            prices->Price(record, price, age);
            data.iFuelPrice = price;
            data.iPriceDate = prices->PriceTime(record);
        }
    } else {
        data.iClass = int32_t(info & 0xFF);
        data.iDescription = record == KPoiInfoNoRecord ? -1 : int32_t(record);
    }
    Tbuf<256> name;
    name.Copy(aName);
    CutPoiTextAtSeparator(name);
    // Deletions are looked up by id, not index, and with a cut copy of the name; data.iText keeps
    // the full text.
    if (s.iSets.IsDeleted(s.iCategories.GetId(aCategory), TPoint(aX, aY), name)) return 1;
    if (s.AlongRoute()) {
        int32_t along = 0, off = 0, roadClass = 0;
        if (!s.Project(TPoint(aX, aY), along, off, roadClass)) return 1;
        const TDetourAllowance allowance = DetourAllowanceByRoadClass(uint8_t(roadClass));
        data.iRouteRelation = off <= allowance.iFirst ? CPOIDataSource::EOnRoute : CPOIDataSource::EBesideRoute;
        data.iOffRoute = off;
        // The way along the route plus the way off it: with the start at 2000, a point 300 beside
        // metre 5000 gets 3300. Project refuses spots before the start, so the first part is never
        // negative.
        data.iDistance = along - s.iRouteStart + off;
    } else {
        data.iDistance = MapDistance(s.iCentre.x, s.iCentre.y, aX, aY);
        if (data.iDistance > s.iRadius) return 1;
    }
    s.Offer(data);
    return 1;
}

uint32_t CPOIDataSource::TPOIData::FuelPriceTime(CPoiCategories& aCategories) const {
    if (!aCategories.HasFuelPrices(iCategory)) return 0;
    CPoiFuelPrices* prices = aCategories.GetFuelPrices(iCategory);
    if (!prices || prices->Version() == 0) return 0;
    const uint32_t record = uint32_t(iInfo) & KPoiInfoFuelPrice ? PoiInfoRecord(uint32_t(iInfo)) : KPoiInfoNoRecord;
    // A record beyond the data counts as age 0: the reference time itself.
    return record < uint32_t(prices->RecordCount()) ? prices->PriceTime(record) : prices->ReferenceTime();
}

CPOIDataSource::CPOIDataSource(CPoiCategories& aCategories, CPoiSets& aSets, MPoiSearchObserver* aObserver)
    : iCategories(aCategories), iSets(aSets), iObserver(aObserver) {}

CPOIDataSource::~CPOIDataSource() {
    delete iState;
    delete iVisitor;
}

void CPOIDataSource::Restart() {
    // Set only when a search was under way, so that its next Search call learns that the results
    // are gone.
    if (iSearching) iRestarted = true;
    iSearching = false;
    iResults.clear();
    if (iState) iState->Clear();
}

void CPOIDataSource::SetMaxResults(int32_t aCount) {
    iMaxResults = aCount < 1 ? 1 : aCount > KMaxResults ? KMaxResults : aCount;
    Restart();
}

void CPOIDataSource::SetRadius(int32_t aRadius, int32_t aDefault) {
    // A radius of 0 or less selects the default. Along a route the flag matters more than the
    // number, as Project then takes the corridor from the road class.
    iRadiusDefault = aDefault != 0 || aRadius <= 0;
    iRadius = iRadiusDefault ? KDefaultRadius : aRadius;
    Restart();
}

void CPOIDataSource::SetContext(const IRoute* aRoute, CData* aMap, int32_t aFrom, int32_t aAhead, int32_t aMode) {
    // One node makes no stretch to project on, so such a route counts as none and the mode falls
    // back to the centre. The route is kept as a pointer and must outlive the searches.
    iRoute = aRoute && aRoute->NodeCount() >= 2 ? aRoute : nullptr;
    iMap = aMap;
    iContextFrom = aFrom < 0 ? 0 : aFrom;
    iContextAhead = aAhead < 0 ? 0 : aAhead;
    iContextMode = iRoute ? aMode : EAroundCentre;
    Restart();
}

void CPOIDataSource::SetCentre(int32_t aX, int32_t aY) {
    iCentre = TPoint(aX, aY);
    iOptions[0] = iOptions[1] = 0;
    Restart();
}

void CPOIDataSource::SetNameFilter(const Tdes& aText) {
    iNameFilter.Copy(aText);
    Restart();
}

const CPOIDataSource::TPOIData* CPOIDataSource::GetResult(int32_t aIndex) const {
    // The pointer leads into iResults and is good until a point is inserted, the list is sorted or
    // the search restarts.
    return aIndex >= 0 && aIndex < ResultCount() ? &iResults[size_t(aIndex)] : nullptr;
}

bool CPOIDataSource::Better(const TPOIData& aA, const TPOIData& aB) const {
    if (iSortMode == EPrice) {
        // Cheapest first, no price last, equal prices nearest first.
        if ((aA.iFuelPrice == 0) != (aB.iFuelPrice == 0)) return aB.iFuelPrice == 0;
        if (aA.iFuelPrice != aB.iFuelPrice) return aA.iFuelPrice < aB.iFuelPrice;
    }
    // ENearestThenPrice comes here too: the limit keeps the nearest points, and FinalSort then
    // orders those by price.
    return aA.iDistance < aB.iDistance;
}

void CPOIDataSource::Offer(const TPOIData& aData) {
    // Kept in order, at most the limit: a point that would fall beyond the
    // last place goes.
    auto at = std::upper_bound(iResults.begin(), iResults.end(), aData,
                               [this](const TPOIData& a, const TPOIData& b) { return Better(a, b); });
    // upper_bound places an equal point behind those already there, so the one read earlier wins.
    // With a limit of 3 and distances 100, 200, 300, a new 200 goes in third and pushes out 300,
    // while a new 300 would come fourth and is dropped.
    if (at - iResults.begin() >= iMaxResults) return;
    iResults.insert(at, aData);
    if (int32_t(iResults.size()) > iMaxResults) iResults.pop_back();
}

void CPOIDataSource::FinalSort() {
    if (iSortMode != ENearestThenPrice) return;
    // Stable, so equal prices keep the nearest-first order that Offer built.
    std::stable_sort(iResults.begin(), iResults.end(), [](const TPOIData& a, const TPOIData& b) {
        if ((a.iFuelPrice == 0) != (b.iFuelPrice == 0)) return b.iFuelPrice == 0;
        return a.iFuelPrice < b.iFuelPrice;
    });
}

// Finds the spot of the route nearest to aPoint between iRouteStart and iRouteEnd and refuses it
// when it lies beyond the corridor. The outputs are written only on success.
bool CPOIDataSource::Project(const TPoint& aPoint, int32_t& aAlong, int32_t& aOff, int32_t& aClass) const {
    const TRouteNodeInfo* nodes = iRoute->Nodes();
    const int32_t count = iRoute->NodeCount();
    const double cosine = CosLatitude(aPoint.y) / 4096.0;
    double best = 1e18;
    int32_t bestAlong = 0, bestClass = 0;
    for (int32_t i = 0; i + 1 < count; ++i) {
        const TRouteNodeInfo& a = nodes[i];
        const TRouteNodeInfo& b = nodes[i + 1];
        if (b.iLength < iRouteStart || a.iLength > iRouteEnd) continue;
        // Metres in a plane through the point.
        const double ax = (a.iX - aPoint.x) * cosine * 10.0 / 9.0, ay = (a.iY - aPoint.y) * 10.0 / 9.0;
        const double bx = (b.iX - aPoint.x) * cosine * 10.0 / 9.0, by = (b.iY - aPoint.y) * 10.0 / 9.0;
        const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
        // The point is the origin, so t is the share of the stretch at which the perpendicular
        // meets it: from (-30, 40) to (70, 40) it is 3000 / 10000 = 0.3, at distance 40. With the
        // nodes at 1000 and 1100 m, along becomes 1030. Two nodes in one place give t = 0, which
        // avoids a division by zero.
        double t = length2 > 0 ? -(ax * dx + ay * dy) / length2 : 0;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        const double px = ax + t * dx, py = ay + t * dy, d = std::sqrt(px * px + py * py);
        const int32_t along = a.iLength + int32_t(std::lround(t * (b.iLength - a.iLength)));
        // A stretch may reach into the range while the nearest spot on it lies outside. Such a
        // spot is refused, not moved to the limit.
        if (along < iRouteStart || along > iRouteEnd) continue;
        if (d < best) best = d, bestAlong = along, bestClass = a.iClass;
    }
    // best keeps its starting 1e18 when no stretch qualified, a value that must not reach the
    // rounding to 32 bits.
    if (best > 1e17) return false;
    const int32_t off = int32_t(std::lround(best));
    const int32_t corridor = iRadiusDefault ? DetourAllowanceByRoadClass(uint8_t(bestClass)).iSecond : iRadius;
    if (off > corridor) return false;
    aAlong = bestAlong;
    aOff = off;
    aClass = bestClass;
    return true;
}

// Leaves the next category in iCurrent and returns true, or returns false at the end. iCurrent may
// then still hold the last index, so Search sets it to -1 itself.
bool CPOIDataSource::NextCategoryIndex() {
    if (iCategoryMode == 0) {
        if (iSupplier) {
            if (iSupplierDone) return false;
            iCurrent = iSupplier->NextCategory();
            if (iCurrent < 0) iSupplierDone = true;
            return iCurrent >= 0;
        }
        // In this mode iNextAll merely marks that the one category has been given out.
        if (iCurrent >= 0 || iNextAll > 0) return false;
        iNextAll = 1;
        iCurrent = iCategory;
        return iCategories.Valid(iCurrent);
    }
    while (iNextAll < iCategories.Count()) {
        const int32_t index = iNextAll++;
        if (iCategoryMode == 2 && !iCategories.IsEnabled(index)) continue;
        iCurrent = index;
        return true;
    }
    return false;
}

int32_t CPOIDataSource::Search(int32_t aBudgetMs) {
    if (iRestarted) {
        iRestarted = false;
        return KRestart;
    }
    if (!iVisitor) iVisitor = new (std::nothrow) TPoiSourceVisitor(*this);
    if (!iState && iVisitor) iState = new (std::nothrow) TPoiScanState(*iVisitor);
    if (!iVisitor || !iState) return KErrNoMemory;
    if (!iSearching) {
        iSearching = true;
        iResults.clear();
        iState->Clear();
        iCurrent = -1;
        iNextAll = 0;
        iSupplierDone = false;
        if (AlongRoute()) {
            const TRouteNodeInfo* nodes = iRoute->Nodes();
            const int32_t count = iRoute->NodeCount();
            iRouteStart = iContextFrom;
            if (iContextMode == EAlongRouteFromCentre) {
                int32_t along = 0, off = 0, roadClass = 0;
                iRouteEnd = 0x7FFFFFFF;
                const bool wasDefault = iRadiusDefault;
                const int32_t radius = iRadius;
                // Project reads these members, so the limits are opened wide for this one call and
                // put back after it: the centre may lie at any distance from the route. If no spot
                // is found the start stays at 0.
                iRadiusDefault = false;
                iRadius = 0x7FFFFFFF;
                iRouteStart = 0;
                if (Project(iCentre, along, off, roadClass)) iRouteStart = along;
                iRadiusDefault = wasDefault;
                iRadius = radius;
            }
            iRouteEnd = iContextAhead > 0 ? iRouteStart + iContextAhead : 0x7FFFFFFF;
            // The corridor's box: the route's nodes in the range, grown by
            // the widest corridor.
            int32_t widest = iRadiusDefault ? 1000 : iRadius;
            // widest must be no less than any corridor Project may choose, or SkipArea would drop
            // points that Project accepts.
            iBox = TRect(nodes[0].iX, nodes[0].iY, nodes[0].iX, nodes[0].iY);
            bool first = true;
            for (int32_t i = 0; i < count; ++i) {
                const bool inRange = nodes[i].iLength >= iRouteStart && nodes[i].iLength <= iRouteEnd;
                // The nodes just before and after the range count too, as stretches cross its
                // ends. With nodes at 0, 900, 2100 and 3000 and a range of 1000 to 2000 none lies
                // inside, but 900 and 2100 are taken.
                const bool edge = (i + 1 < count && nodes[i + 1].iLength >= iRouteStart && nodes[i].iLength < iRouteStart) ||
                                  (i > 0 && nodes[i - 1].iLength <= iRouteEnd && nodes[i].iLength > iRouteEnd);
                if (!inRange && !edge) continue;
                if (first) iBox = TRect(nodes[i].iX, nodes[i].iY, nodes[i].iX, nodes[i].iY), first = false;
                iBox.left = std::min(iBox.left, nodes[i].iX);
                iBox.right = std::max(iBox.right, nodes[i].iX);
                iBox.top = std::min(iBox.top, nodes[i].iY);
                iBox.bottom = std::max(iBox.bottom, nodes[i].iY);
            }
            TRect grown;
            BoundingBoxAround(grown, TPoint(iBox.left, iBox.top), widest);
            // Half the size of a box around one corner gives the corridor in world units; the 1
            // makes up for the halving.
            const int32_t gx = (grown.right - grown.left) / 2 + 1, gy = (grown.bottom - grown.top) / 2 + 1;
            iBox.Grow(gx, gy);
        } else {
            BoundingBoxAround(iBox, iCentre, iRadius);
        }
        if (!NextCategoryIndex()) iCurrent = -1;
    }
    // Above 0 the budget is a limit in milliseconds, 0 runs to the end, and below 0 does one step
    // per call.
    const int64_t until = aBudgetMs > 0 ? TickCountMs() + aBudgetMs : 0;
    while (iCurrent >= 0) {
        const int32_t step = iCategories.ReadStep(*iState, iCurrent);
        if (step < 0) {
            iSearching = false;
            if (iObserver) iObserver->OnPoiSearchDone(step);
            return step;
        }
        if (step == 0 && !NextCategoryIndex()) iCurrent = -1;
        // Tested after a step, so even the smallest budget makes progress. When no category is
        // left, the search is completed in this same call.
        if (iCurrent >= 0 && (aBudgetMs < 0 || (until && TickCountMs() >= until))) return 1;
    }
    FinalSort();
    // Cleared before the observer is told, so a setter it calls does not flag a restart.
    iSearching = false;
    if (iObserver) iObserver->OnPoiSearchDone(0);
    return 0;
}

CPOIDataSource* CreatePOIDataSource(int32_t aAll, int32_t aCategory, CPoiCategories& aCategories, CPoiSets& aSets,
                                    MPoiSearchObserver* aObserver) {
    auto* source = new CPOIDataSource(aCategories, aSets, aObserver);
    if (!source) return nullptr;
    source->SetCategoryMode(aAll == 0 ? 0 : aAll == 2 ? 2 : 1);
    source->SetCategory(aCategory);
    return source;
}

CPOIDataSource* CreatePOIDataSourceForSupplier(MPoiCategorySupplier& aSupplier, CPoiCategories& aCategories,
                                               CPoiSets& aSets, MPoiSearchObserver* aObserver) {
    auto* source = new CPOIDataSource(aCategories, aSets, aObserver);
    if (!source) return nullptr;
    source->SetCategoryMode(0);
    // The supplier is kept as a pointer and asked during Search, so it must outlive the searches.
    // Once it has returned a negative index it is not asked again in that search.
    source->SetSupplier(&aSupplier);
    return source;
}
