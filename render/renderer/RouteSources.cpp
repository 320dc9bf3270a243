/*
 * Reads node positions, line shapes and line classes for the renderer through iData, turning node
 * ids into node records first because the line reads take those.
 */
#include "render/renderer/RouteSources.h"

#include "DataCore/Database/Data.h"
#include "foundation/active/Memory.h"

bool CDataShapeReader::NodePosition(int32_t aNode, TPoint& aOut) {
    TNodeRec node;
    if (aNode < 0 || !iData.ReadNode(aNode, &node)) return false;
    aOut = TPoint(node.iX, node.iY);
    return true;
}

bool CDataShapeReader::LineShape(int32_t aFrom, int32_t aTo, std::vector<TPoint>& aOut,
                                 std::vector<int8_t>* aLevels) {
    aOut.clear();
    if (aLevels) aLevels->clear();
    TNodeRec a, b;
    if (aFrom < 0 || aTo < 0 || !iData.ReadNode(aFrom, &a) || !iData.ReadNode(aTo, &b)) return false;
    uint32_t ref = uint32_t(-1);
    TPoint* points = nullptr;
    int32_t count = 0;
    int8_t* levels = nullptr;
    // Levels are requested only when the caller wants them; both buffers are copied into the
    // vectors before being released below.
    iData.ReadLineShape(&ref, a, b, &points, &count, aLevels ? &levels : nullptr);
    if (points && count >= 2) {
        aOut.assign(points, points + count);
        if (aLevels) {
            // Zeros keep the levels parallel to aOut: 5 points give 5 levels.
            if (levels) aLevels->assign(levels, levels + count);
            else aLevels->assign(size_t(count), 0);
        }
    }
    iData.ReleaseShapeBuffer(points);
    SysFree(levels);
    return aOut.size() >= 2;
}

// Reads the one line to aTo; -1 stands for an unreadable node as well as for no line.
int32_t CDataShapeReader::LineClass(int32_t aFrom, int32_t aTo) {
    TNodeRec a;
    if (aFrom < 0 || !iData.ReadNode(aFrom, &a)) return -1;
    TLineRec line;
    if (iData.ReadLineToNode(&line, a, aTo, 0) < 0) return -1;
    iData.ReleaseLineBuffers(line);
    return line.iClass;
}
