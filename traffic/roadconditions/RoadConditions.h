// Road conditions: online services report conditions (weather hazards and
// the like) as a coarse grid of cells over the map, each cell carrying up
// to five condition bits. The manager builds the grid from a reply's
// run-length data, turns each flagged cell into an alert with its
// rectangle, and marks the route nodes that lie in a flagged cell with the
// condition type (bits 28 to 31 of the node's last word), so that the
// driving view can show the condition ahead and the map draw its areas.
//
// Two services deliver the grid: the online traffic service answers a text
// request ("rc" / "grc", around a point, every 30 minutes), the back end
// pushes a message of service type 5 (a tagged table: 1, 2 origin, 3, 4
// cell size, 5, 6 counts, 7 the run-length bytes).
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/geometry/Geometry.h"

class COstragArg;
class CRouteBase;
class CXMsgReply;

struct TRoadConditionGrid {
    int32_t iOriginX = 0, iOriginY = 0;  // the grid's north-west corner
    int32_t iCellWidth = 0, iCellHeight = 0;
    std::vector<uint8_t> iCells;         // first x second bytes
    int32_t iFirstCount = 0, iSecondCount = 0;
    // Cell i: column i mod second count, row i div second count (rows run south).
    TRect CellRect(int32_t aIndex) const;
    TRect WorldRect() const;
};

struct CRoadConditionAlert {
    int32_t iType = 0;  // 1 to 5
    TPoint iCentre;
    TRect iRect;
    int32_t iId = -1;
    int32_t iOnRoute = 0;
};

// The run-length stream decoded: false when it does not give exactly aSize
// bytes (a run cut short, too few or too many).
bool DecodeRoadConditionCells(const uint8_t* aData, int32_t aLength, int32_t aSize, std::vector<uint8_t>& aOut);

class CRoadConditionsManager {
public:
    static constexpr int32_t KFetchSeconds = 1800;
    static constexpr uint32_t KConditionMask = 0xF0000000u;

    // A grid from its parts: 1 when valid (the alerts made), else 0 with no
    // grid and no alerts.
    int32_t BuildGrid(int32_t aX, int32_t aY, int32_t aWidth, int32_t aHeight, int32_t aFirst, int32_t aSecond,
                      const uint8_t* aData, int32_t aLength);
    // The online service's reply: 3 pairs and a buffer.
    int32_t ParseReply(const CXMsgReply* aReply);
    // The back end's message (its item 16 when a table holds it).
    int32_t ParseBackendMessage(const COstragArg& aMessage);
    // Marks the nodes of the route in a flagged cell: the alerts touched.
    int32_t MarkRoute(CRouteBase& aRoute);
    void ClearAlerts() {
        iAlerts.clear();
        ++iGeneration;
    }
    void Reset();
    // Counts every change of the grid or its alerts: a screen that drew the
    // areas builds them again when it moved on.
    int32_t Generation() const { return iGeneration; }

    const std::vector<CRoadConditionAlert>& Alerts() const { return iAlerts; }
    const TRoadConditionGrid* Grid() const { return iValid ? &iGrid : nullptr; }
    int32_t IsGridValid() const { return iValid; }

private:
    TRoadConditionGrid iGrid;
    int32_t iValid = 0;
    int32_t iGeneration = 0;
    std::vector<CRoadConditionAlert> iAlerts;
};
