// The shape of one line, held while a line-geometry query works on it and
// given back to the map's shape buffers when the query ends. Private to the
// line-geometry files.
#pragma once
#include <cstdint>

#include "DataCore/Database/Data.h"
#include "foundation/geometry/Geometry.h"

class TLineShape {
public:
    explicit TLineShape(CData& aData) : iData(aData) {}
    ~TLineShape() { Release(); }
    TLineShape(const TLineShape&) = delete;
    TLineShape& operator=(const TLineShape&) = delete;

    // The shape from a to b; false when the nodes are not joined or the
    // shape cannot be read.
    bool Read(const TNodeRec& aA, const TNodeRec& aB) {
        Release();
        iData.ReadLineShape(&iRef, aA, aB, &iPoints, &iCount, nullptr);
        if (!iPoints || iCount < 2) {
            Release();
            return false;
        }
        return true;
    }
    void Release() {
        iData.ReleaseShapeBuffer(iPoints);
        iPoints = nullptr;
        iCount = 0;
    }
    // Two equal points: a line without extent.
    bool IsPoint() const { return iCount == 2 && iPoints[0] == iPoints[1]; }

    TRoadID iRef = KNoRoad;
    TPoint* iPoints = nullptr;
    int32_t iCount = 0;

private:
    CData& iData;
};
