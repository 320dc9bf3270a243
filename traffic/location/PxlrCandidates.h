// Candidate lines of the LR-points of a PXLR reference: for every point the
// map lines that start near it (for the last point, that end near it) and
// resemble what the point describes, rated by distance, bearing, road class
// and form of way, at most one main candidate and one alternative within
// the similarity window of the best. The search runs in bounded steps.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "DataCore/Database/views/TrafficMap.h"
#include "traffic/location/PxlrFormats.h"

class CAreaResolver;
class CLocationReference;

// The rating tables.
extern const uint8_t KPxlrDistanceTable[101];
extern const uint8_t KPxlrBearingTable[32];
extern const uint8_t KPxlrFrcScores[4];
extern const uint8_t KPxlrFowScores[3];
extern const uint8_t KPxlrFrcLevels[13][10];
extern const uint8_t KPxlrFowLevels[7][8];

struct TPxlrCandidateNode {
    int32_t iDistance = 0;  // metres to the LR-point
    int32_t iRating = 0;    // distance rating
    TNodeRec iNode;
};

struct TPxlrCandidateLine {
    int32_t iRating = 0;       // total
    TLineRec iLine;            // in the direction used
    uint16_t iOffset = 0;      // metres along the line to the LR-point (0 from a node)
    uint8_t iToPrevious = 255; // pairings still open, 255 until counted
    uint8_t iToNext = 255;
};

// The candidates of one LR-point, best first: at most the main capacity
// plus the alternative capacity, alternatives only within the window of
// the last main one.
class CPxlrCandidateList {
public:
    CPxlrCandidateList(int32_t aMain = 1, int32_t aAlternatives = 1, int32_t aWindow = 1500)
        : iMainCapacity(aMain), iAlternativeCapacity(aAlternatives), iWindow(aWindow) {}
    void Insert(const TPxlrCandidateLine& aLine);
    int32_t Count() const { return int32_t(iItems.size()); }
    TPxlrCandidateLine& At(int32_t aIndex) { return iItems[size_t(aIndex)]; }
    const TPxlrCandidateLine& At(int32_t aIndex) const { return iItems[size_t(aIndex)]; }
    int32_t MainCount() const { return iMainCount; }
    int32_t AlternativeCount() const { return iAlternativeCount; }
    void Clear() {
        iItems.clear();
        iMainCount = iAlternativeCount = 0;
    }

private:
    std::vector<TPxlrCandidateLine> iItems;
    int32_t iMainCapacity, iAlternativeCapacity, iWindow;
    int32_t iMainCount = 0, iAlternativeCount = 0;
};

// The rating of map lines against one LR-point.
class CPXLRLineRating {
public:
    CPXLRLineRating(const TPXLRDecoderParams& aParams, MTrafficMap& aMap) : iParams(aParams), iMap(aMap) {}
    void SetPoint(const TLrPoint& aPoint) { iPoint = aPoint; }
    // The score of a position and its distance in metres; -1 beyond 100 m.
    int32_t DistanceRating(const TPoint& aPosition, int32_t& aDistance) const;
    int32_t FrcRating(const TLineRec& aLine) const;
    int32_t FowRating(const TLineRec& aLine) const;
    // The attribute rating of a line that touches the node, its bearing
    // taken along the line away from the node; negative when it fails.
    int32_t RateLineAtNode(const TNodeRec& aNode, const TLineRec& aLine);
    // The same with the bearing taken from aAlong metres along the line.
    int32_t RateLineAtPoint(const TNodeRec& aNode, int32_t aAlong, const TLineRec& aLine);

private:
    int32_t Rate(int32_t aBearing, const TLineRec& aLine) const;
    // The point aMetres along the line from aFrom towards aTo.
    int32_t PointAlong(const TNodeRec& aFrom, int32_t aTo, int32_t aMetres, TPoint& aOut);

    const TPXLRDecoderParams& iParams;
    MTrafficMap& iMap;
    TLrPoint iPoint;
};

// The bearing score of two bearings in degrees.
int32_t BearingRating(int32_t aA, int32_t aB);

// The point of the line from aP to aQ nearest aPoint, along its shape: the
// metres to it (-9000 when the line cannot be read), the point and the
// metres along the line from aP.
int32_t ProjectOnLineShape(MTrafficMap& aMap, const TPoint& aPoint, int32_t aP, int32_t aQ, TPoint& aFoot,
                           int32_t& aAlong);

// The candidate search, one LR-point after another.
class CPXLRMatcher {
public:
    enum TResult : int32_t { EGoOn = 1, EAllDone = 2, EStepDone = 3, EFailed = 4 };
    enum TStep : int32_t { EStepFailed = 4, EStepNodes = 5, EStepNodeLines = 6, EStepAreaLines = 7 };
    CPXLRMatcher(MTrafficMap& aMap, TPXLRDecoderParams& aParams);
    ~CPXLRMatcher();
    CPXLRMatcher(const CPXLRMatcher&) = delete;
    CPXLRMatcher& operator=(const CPXLRMatcher&) = delete;

    void Attach(const CLocationReference* aReference, std::vector<CPxlrCandidateList>* aLists);
    int32_t NextPoint();
    int32_t CollectNodes();
    int32_t CollectNodeLines();
    int32_t CollectAreaLines();
    int32_t StartAreaScan();
    // Runs steps until aBudgetMs is used or the search ends: 2 all points
    // have candidates, 4 one has none; 1 more to do.
    int32_t Step(int32_t aBudgetMs);
    int32_t GetMirrorLine(TLineRec& aOut, const TLineRec& aLine);
    int32_t CurrentStep() const { return iStep; }
    int32_t PointIndex() const { return iPointIndex; }

private:
    int32_t BeginScan(bool aLines);
    int32_t IsLastPoint() const;

    MTrafficMap& iMap;
    TPXLRDecoderParams& iParams;
    CPXLRLineRating iRating;
    const CLocationReference* iReference = nullptr;
    std::vector<CPxlrCandidateList>* iLists = nullptr;
    std::vector<TPxlrCandidateNode> iNodes;
    int32_t iStep = EStepNodes;
    int32_t iPointIndex = -1;
    int32_t iNodeIndex = 0;
    std::vector<TLineRec> iNodeLines;
    int32_t iNextLine = 0;
    bool iLinesRead = false;
    CAreaResolver* iResolver = nullptr;
    TRect iBox;
};
