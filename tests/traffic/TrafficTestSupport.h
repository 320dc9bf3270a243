// Support of the traffic tests: the Monaco map compiled with the project's
// TMC location table (so that "traffic.dat" and "tmccodes.dat" lie beside
// it), a plain shortest-path search over its roads written here (the routes
// the references are encoded from), and a PXLR encoder: the inverse of the
// binary form the decoder reads, placing LR-points along a node path so
// that the shortest path between consecutive points is the path itself.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "tests/foundation/files/FileTestSupport.h"

namespace test {

// The demo map (Monaco with its TMC tables) copied into a temporary folder,
// and opened.
class TTrafficMonaco {
public:
    TTrafficMonaco();
    ~TTrafficMonaco();
    bool IsOpen() const { return iData.IsOpen(); }
    const std::string& Error() const { return iError; }
    const std::string& Folder() const { return iFolder; }
    CData& Data() { return iData; }
    // One map for the whole test program.
    static TTrafficMonaco& Shared();

private:
    TTempFolder iRoot;
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
    std::string iError = "not compiled";
    std::string iFolder;
};

// The shortest path by line length from aFrom to aTo over drivable lines
// (one-way flags kept, classes up to aMaxClass): the node path, empty when
// there is none.
std::vector<int32_t> ShortestPath(CData& aMap, int32_t aFrom, int32_t aTo, int32_t aMaxClass = 9);
// The shortest-path tree from aFrom (the parent of every node reached, -1
// at aFrom, -2 not reached), stopping once aStop is settled (-1: never).
void ShortestTree(CData& aMap, int32_t aFrom, std::vector<int32_t>& aParent, int32_t aMaxClass, int32_t aStop);
// The line from aA to aB as read at aA (false when they are not joined).
bool LineBetween(CData& aMap, int32_t aA, int32_t aB, TLineRec& aOut);
// The path's length in metres.
int32_t PathLength(CData& aMap, const std::vector<int32_t>& aPath);

// One LR-point of an encoded reference, in the units of the binary form.
struct TEncodedPoint {
    int32_t iX = 0, iY = 0;  // map units (1/100,000 degree)
    int32_t iFrc = 0, iFow = 0, iLfrcnp = 0, iBearing = 0, iDnp = 0;
};
// The LR-points of a path (at least two nodes); empty when it cannot be
// encoded (more than 30 points needed).
std::vector<TEncodedPoint> PxlrPointsForPath(CData& aMap, const std::vector<int32_t>& aPath);
// The binary form of LR-points.
std::vector<uint8_t> PxlrBytes(const std::vector<TEncodedPoint>& aPoints);
// The 24-bit value of a coordinate the decoder turns back into aValue.
int32_t PxlrCoordinateCode(int32_t aValue);

}  // namespace test
