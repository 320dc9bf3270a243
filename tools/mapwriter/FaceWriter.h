// Writes a face layer: the *.MET header ("faces.met", "OVERVIEW.MET", ...)
// and the face data file ("faces.dat", "OVERVIEW.DAT", ...) in the layout the
// map database reads (DataCore/Database/records/FaceLayers.h, Faces.h).
//
// Faces are placed in the face index by their first point, so a face is
// found by the scans of the cells around its first point; a compiler cuts
// large areas into pieces near their cells. Each leaf of the index is one
// face cell; its faces follow in ascending kind index, its class is the
// lowest kind index and its cell level the lowest detail level of its kinds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"
#include "tools/mapwriter/HuffmanWriter.h"

namespace mapwriter {

struct TFacePoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const TFacePoint& aOther) const { return x == aOther.x && y == aOther.y; }
};

struct TFaceDesc {
    int32_t iKind = 0;
    int32_t iExtra = -1;  // written on maps with face extras; -1 none
    // Ring 0 is the outline, the others holes (maps with holes only). A face
    // of two points is a rectangle.
    std::vector<std::vector<TFacePoint>> iRings;
    int32_t iIndexLevel = 0;      // level of the face index (0 to 5)
    bool iHoleBit = false;        // set the hole bit even without holes (maps with holes)
    // Indexed by this point, the corner of a square of side iIndexSize that
    // holds the whole face (FaceSquares.h), rather than by its first point.
    bool iIndexCorner = false;
    TFacePoint iIndexPoint;
    int32_t iIndexSize = 0;
};

struct TFaceLayerDesc {
    int32_t iVersion = 780;
    int32_t iMapKind = 1;
    uint32_t iFeatures = 0x80000001u;
    bool iWriteMet = true;  // the *.MET file (version 760 and above, and every layer of a layered map)
    std::string iName = "FACES";
    uint8_t iKept[8] = {};
    std::vector<int32_t> iKindList;  // the map's face-kind list (feature 0x400000)
    std::vector<TFaceDesc> iFaces;
    int32_t iMaxLeaf = 8;
    int32_t iGroupShift = 2;
    int32_t iEscapeBits = 20;
    int32_t iExtraBits = 16;
    // The first point's base and widths before version 810: computed from
    // the faces when iXBits is -1. Before version 760 they are the node
    // coordinate words of the map information, which must match.
    int32_t iBaseX = 0, iBaseY = 0, iXBits = -1, iYBits = -1;
    // Before version 760 the faces use the map's shape delta code.
    const THuffmanCode* iShapeDelta = nullptr;
    // From version 760: the outline tables behind the faces (OutlineWriter.h),
    // read for the single faces layer and the overview layer; empty writes
    // three empty levels.
    TBytes iOutlineTables;
};

// One face cell as written (a leaf of the face index).
struct TFaceCellInfo {
    int32_t iFirst = 0;
    int32_t iCount = 0;
    int32_t iLevel = 0;
    int32_t iClass = 0;
    int32_t iIndexLevel = 0;
    int32_t iRect[4] = {};  // the leaf's rectangle, x2 and y2 exclusive
};

struct TFaceLayerFiles {
    TBytes iMet;   // empty when not written
    TBytes iData;
    std::vector<int32_t> iOrder;  // iOrder[f]: the input position of face number f
    std::vector<TFaceCellInfo> iCells;
    int32_t iBaseX = 0, iBaseY = 0, iXBits = 0, iYBits = 0;  // as written (before 810)
};

// The delta symbols the faces use (build the map's shape delta code from
// them before version 760).
std::vector<uint32_t> FaceDeltaSymbols(const TFaceLayerDesc& aDesc);

// Throws std::invalid_argument for a face the format cannot carry: no
// points, holes on a map without them, more than 40 rings, a kind without a
// class that fits the index, a negative step of a two-point face from
// version 810, a value beyond its width.
TFaceLayerFiles WriteFaceLayer(const TFaceLayerDesc& aDesc);

} // namespace mapwriter
