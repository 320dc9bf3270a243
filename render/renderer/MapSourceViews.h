// The open map's draw source as the route, location and border drawing read
// it: node positions, lines at a node and their shapes, and the map's border
// lines. The environment and the map tools hand these to the renderer.
#pragma once
#include <cstdint>
#include <vector>

#include "render/renderer/BorderLines.h"
#include "render/renderer/RouteSources.h"

class MMapDrawSource;

class CDataBorderSource : public MMapBorderSource {
public:
    explicit CDataBorderSource(MMapDrawSource& aMap) : iMap(aMap) {}
    int32_t BorderRecords(int32_t aSet, int32_t aLevel, const uint8_t*& aRecords) override;
    int32_t ReadBorderData(int32_t aSet, int32_t aLevel, int32_t aOffset, uint8_t* aDest, int32_t aCount) override;

private:
    MMapDrawSource& iMap;
};

class CDataShapeReader : public MMapShapeReader {
public:
    explicit CDataShapeReader(MMapDrawSource& aMap) : iMap(aMap) {}
    bool NodePosition(int32_t aNode, TPoint& aOut) override;
    bool LineShape(int32_t aFrom, int32_t aTo, std::vector<TPoint>& aOut,
                   std::vector<int8_t>* aLevels = nullptr) override;
    int32_t NodeLines(int32_t aNode, std::vector<TMapLineEnd>& aOut) override;
    int32_t IsLeftHandTraffic(const TPoint& aPoint) override;
    int32_t IsConnectorLine(int32_t aFrom, int32_t aTo) override;

private:
    MMapDrawSource& iMap;
};
