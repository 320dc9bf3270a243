/*
 * Two thin adapters answer the renderer's border and shape queries from one MMapDrawSource, held
 * by reference, so it must outlive them. Border calls pass straight through, while the shape calls
 * copy the source's arrays into the caller's vectors. Neither adapter keeps results between calls.
 */
#include "render/renderer/MapSourceViews.h"

#include <algorithm>
#include <cstddef>

#include "DataCore/Database/views/MapDrawSource.h"

int32_t CDataBorderSource::BorderRecords(int32_t aSet, int32_t aLevel, const uint8_t*& aRecords) {
    return iMap.BorderRecords(aSet, aLevel, aRecords);
}

int32_t CDataBorderSource::ReadBorderData(int32_t aSet, int32_t aLevel, int32_t aOffset, uint8_t* aDest,
                                          int32_t aCount) {
    return iMap.ReadBorderData(aSet, aLevel, aOffset, aDest, aCount);
}

bool CDataShapeReader::NodePosition(int32_t aNode, TPoint& aOut) { return iMap.NodePosition(aNode, aOut); }

bool CDataShapeReader::LineShape(int32_t aFrom, int32_t aTo, std::vector<TPoint>& aOut,
                                 std::vector<int8_t>* aLevels) {
    aOut.clear();
    if (aLevels) aLevels->clear();
    TPoint* points = nullptr;
    int8_t* levels = nullptr;
    // The arrays handed out here are copied below and given back by the one ReleaseLineShape call,
    // which also runs when the shape is rejected, so no early return may come before it.
    const int32_t count = iMap.LineShape(aFrom, aTo, points, levels);
    if (points && count >= 2) {
        aOut.assign(points, points + count);
        if (aLevels) {
            // Levels stay as long as the points: a 3-point shape without levels gets three zeros.
            if (levels) aLevels->assign(levels, levels + count);
            else aLevels->assign(size_t(count), 0);
        }
    }
    iMap.ReleaseLineShape(points, levels);
    return aOut.size() >= 2;
}

namespace {

// The lines at a node as their far ends, up to KCapacity of them.
template <int32_t KCapacity>
int32_t ReadLineEnds(MMapDrawSource& aMap, int32_t aNode, std::vector<TMapLineEnd>& aOut) {
    TLineRec lines[KCapacity];
    const int32_t n = aMap.LinesAtNode(aNode, lines, KCapacity);
    aOut.clear();
    // A negative count would turn into a huge size_t, hence the clamp; the caller still gets the
    // negative value.
    aOut.reserve(size_t(std::max(n, 0)));
    for (int32_t k = 0; k < n; ++k) {
        TMapLineEnd end;
        end.iTo = lines[k].iTo;
        end.iClass = lines[k].iClass;
        end.iFlags = aMap.LineFlags(lines[k]);
        end.iLength = lines[k].iLength;
        aOut.push_back(end);
    }
    return n;
}

}  // namespace

int32_t CDataShapeReader::NodeLines(int32_t aNode, std::vector<TMapLineEnd>& aOut) {
    aOut.clear();
    TPoint at;
    if (!iMap.NodePosition(aNode, at)) return -1;
    // Most nodes join a few lines: a short list first (the route's walks ask
    // for a node at every frame), the long one only when the short one fills.
    constexpr int32_t KFewLines = 8, KMaxLines = 32;
    // Seven lines are final, but 8 may mean that more were cut off, so the second read clears aOut
    // and starts again.
    const int32_t n = ReadLineEnds<KFewLines>(iMap, aNode, aOut);
    return n < KFewLines ? n : ReadLineEnds<KMaxLines>(iMap, aNode, aOut);
}

int32_t CDataShapeReader::IsLeftHandTraffic(const TPoint& aPoint) { return iMap.LeftHandTrafficAt(aPoint); }

int32_t CDataShapeReader::IsConnectorLine(int32_t aFrom, int32_t aTo) {
    constexpr int32_t KMaxLines = 32;
    TLineRec lines[KMaxLines];
    const int32_t n = iMap.LinesAtNode(aFrom, lines, KMaxLines);
    // The first line ending at aTo decides; no such line, or a negative answer, gives 0.
    for (int32_t k = 0; k < n; ++k)
        if (lines[k].iTo == aTo) return iMap.IsConnector(lines[k]) > 0 ? 1 : 0;
    return 0;
}
