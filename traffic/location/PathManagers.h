// The incident path managers: they turn an incident's location (TMC codes
// or a bare position, or a PXLR reference) into the exact stretch of road it
// covers: a node path in driving order, a start offset into its first line,
// an end offset back from its last node, the start and end points, the
// bounding rectangle, a direction vector, and through the delay manager
// its speed, length and delay. The store decodes one incident at a time
// and steps the manager within its budget.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "traffic/location/IncidentDelay.h"
#include "traffic/location/PxlrDecoder.h"
#include "traffic/location/TmcMapManager.h"

class ITrafficMemoryPage;

constexpr int32_t KIncidentNodeCapacity = 8192;

class CTrafficPathManagerBase {
public:
    enum TState : int32_t { EIdle = 0, EStarted = 1, EDecoding = 2, EDecoded = 3, EFailed = 4 };
    explicit CTrafficPathManagerBase(MTrafficMap& aMap);
    virtual ~CTrafficPathManagerBase() = default;
    // One more piece of the decoding: nodes go to aPage.
    virtual int32_t Step(int32_t* aScratch, ITrafficMemoryPage& aPage) = 0;
    virtual int32_t Finish() = 0;
    virtual int32_t Start(CTrafficIncident& aIncident) = 0;
    virtual void Reset() = 0;

    int32_t State() const { return iState; }
    void SetState(int32_t aState) { iState = aState; }
    void SetBudget(int32_t aMs) { iBudget = aMs; }
    // The store's node buffer of KIncidentNodeCapacity ids (null: none).
    void SetNodeBuffer(int32_t* aBuffer) { iNodeBuffer = aBuffer; }
    CTrafficIncident* Incident() const { return iIncident; }
    CTrafficIncidentLinesCache& LinesCache() { return iLines; }

protected:
    // Rectangle, anchor, direction vector and delay of a decoded incident.
    int32_t FinishIncident(bool aPxlr);
    // Start and end points of a path of two or more nodes.
    void SetEndPoints();

    CTrafficIncident* iIncident = nullptr;
    int32_t iState = EIdle;
    int32_t iBudget = 0;
    MTrafficMap& iMap;
    int32_t* iNodeBuffer = nullptr;
    std::unique_ptr<ITrafficDelayManager> iDelay;
    CTrafficIncidentLinesCache iLines;
};

class CTrafficTMCPathManager : public CTrafficPathManagerBase {
public:
    static constexpr int32_t KSearchItems = 8192;
    static constexpr uint32_t KSquaredDistanceLimit = 10000;  // 100 raw units
    CTrafficTMCPathManager(MTrafficMap& aMap, CTMCMapManager* aTables);
    int32_t Step(int32_t* aScratch, ITrafficMemoryPage& aPage) override;
    int32_t Finish() override { return FinishIncident(false); }
    int32_t Start(CTrafficIncident& aIncident) override;
    void Reset() override;
    // The path through the location nodes: its node count in the node buffer
    // before trimming (then trimmed into aPage).
    int32_t BuildNodePath(const int32_t* aLocations, int32_t aCount, ITrafficMemoryPage& aPage);
    // Appends the path from aFrom up to (not including) aTo at aPosition:
    // the nodes written, or -1 when no path is found.
    int32_t FindNodePath(int32_t aFrom, int32_t aTo, int32_t aPosition);
    void SetTables(CTMCMapManager* aTables) { iTables = aTables; }

private:
    struct TSearchItem {
        int32_t iNode;
        int32_t iParent;
        int32_t iDistance;
    };
    CTMCMapManager* iTables;
    std::vector<TSearchItem> iItems;
};

class CTrafficPXLRPathManager : public CTrafficPathManagerBase {
public:
    static constexpr int32_t KDecoderBudget = 100;
    explicit CTrafficPXLRPathManager(MTrafficMap& aMap, int32_t aDeviceModel = 0);
    int32_t Step(int32_t* aScratch, ITrafficMemoryPage& aPage) override;
    int32_t Finish() override { return FinishIncident(true); }
    int32_t Start(CTrafficIncident& aIncident) override;
    void Reset() override;
    int32_t ApplyDecodedPath(ITrafficMemoryPage& aPage);
    CPXLRDecoder& Decoder() { return iDecoder; }

private:
    CPXLRDecoder iDecoder;
    std::unique_ptr<TPxlrOutput> iOutput;
};

// Trims a path in aNodes (aCount nodes) to the incident: aOffset metres back
// from its end, aLength metres long (grown by aExtra hundreds of metres for a
// location with an extent); the kept nodes go to a list from aPage. 1 when
// nodes were kept.
int32_t TrimPathToIncident(ITrafficMemoryPage& aPage, int32_t aOffset, MTrafficMap& aMap,
                           CTrafficIncidentLinesCache& aCache, const int32_t* aNodes, int32_t*& aOut,
                           int32_t& aCount, int32_t aLength, int32_t aExtra, uint16_t& aStartOffset,
                           uint16_t& aEndOffset, int32_t aExtentFlag);
// The point aDistance metres along the line from aFrom towards aTo.
TPoint PointAlongLine(int32_t aFrom, CTrafficIncidentLinesCache& aCache, MTrafficMap& aMap, int32_t aTo,
                      int32_t aDistance);
TPoint& InterpolatePoint(TPoint& aOut, int32_t aLength, int32_t aFromStart, int32_t aX0, int32_t aY0, int32_t aX1,
                         int32_t aY1);
// The part of one incident line's shape that the incident covers.
void IncidentShapeRange(MTrafficMap& aMap, const CTrafficIncident& aIncident, const TPoint* aShape, int32_t aCount,
                        int32_t aNodeA, int32_t aNodeB, int32_t& aFirst, int32_t& aLast);
