// The destination of a plan to the nearest point of interest of one type:
// CPoiBestDestOnRoute takes the point whose detour from the current route is
// cheapest within the next 100 km of it, CClosestPoi the point nearest the
// departure in a straight line. Both visit the point-of-interest scan.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "routing/PlanningServices.h"

class CDistToRouteFinder;
class CRouteFinder;

struct TPoiResult {
    int32_t iKind = 4;            // 1 when the along-route search took a point
    int32_t iCost = 0x7FFFFFFF;   // metres; 2,147,483,647 nothing found
    TPoint iPoint;
    std::string iName;
    int32_t iNode = -1;           // the route node of the result
};

class CClosestPoi : public MPoiVisitor {
public:
    void SetUp(const TPoint& aPoint, MPoiSource* aSource);
    int32_t SkipArea(const TRect& aArea) override;
    void OnPoi(int32_t aType, const TPoint& aPoint, const char* aName) override;
    const TPoiResult& Result() const { return iResult; }

private:
    MPoiSource* iSource = nullptr;
    TPoint iPoint;
    int32_t iBest = 10000000;
    TPoiResult iResult;
};

class CPoiBestDestOnRoute : public MPoiVisitor {
public:
    CPoiBestDestOnRoute() = default;
    ~CPoiBestDestOnRoute() override;
    // 1 ready, 0 on any failure. aDistance: metres to the destination
    // (the tracker's), aNode the route node of the vehicle.
    int32_t SetUp(CRouteFinder* aFinder, MRouteMap& aMap, const TPoint& aPoint, CRoute& aRoute, int32_t aDistance,
                  int32_t aNode, int32_t aAllowance, MPoiSource* aSource);
    int32_t SkipArea(const TRect& aArea) override;
    void OnPoi(int32_t aType, const TPoint& aPoint, const char* aName) override;
    const TPoiResult& Result() const { return iResult; }
    int32_t DetourLimit() const { return iDetourLimit; }
    int32_t LastNode() const { return iLast; }
    // The cost of a point s metres off the route whose projection leaves r
    // metres of route, when its road distance is not known.
    int32_t EstimatedCost(int32_t aStraight, int32_t aRemaining) const;

private:
    MRouteMap* iMap = nullptr;
    CRoute* iRoute = nullptr;
    MPoiSource* iSource = nullptr;
    CDistToRouteFinder* iFinder = nullptr;
    TPoint iPoint;
    int32_t iBest = 10000000;
    int32_t iDetourLimit = 1500;
    int32_t iDistance = 0;
    int32_t iFirst = 0, iLast = 0;
    int32_t iToNextNode = 0;
    int32_t iAllowance = 0;
    TPoiResult iResult;
};

// A point-of-interest source over a list of points (tools and tests; the
// application's source reads the map's point-of-interest files). Points are
// scanned in areas of 0.05 degree.
class CPoiPointList : public MPoiSource {
public:
    void Add(int32_t aType, const TPoint& aPoint, const char* aName);
    int32_t Scan(int32_t aType, MPoiVisitor& aVisitor, int32_t& aCursor, int32_t aBudgetMs) override;
    int32_t Count() const { return int32_t(iPoints.size()); }

private:
    struct TEntry {
        int32_t iType;
        TPoint iPoint;
        std::string iName;
    };
    std::vector<TEntry> iPoints;
};
