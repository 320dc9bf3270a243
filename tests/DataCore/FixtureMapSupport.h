// A drawn fixture map compiled into a temporary folder and opened, in one
// call:
//
//   test::TFixtureMapData map(R"(
//       a   b   c
//           d
//   )", "abc primary name=High Street\nbd residential oneway\n");
//   ASSERT_TRUE(map.IsOpen()) << map.Error();
//   TNodeRec b = map.Node('b');
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tools/mapwriter/FixtureMap.h"

namespace test {

// What a test program does to every fixture map it opens, or null (the
// route search's tests attach the route settings the device plans with).
using TFixtureMapHook = void (*)(CData& aMap);
inline TFixtureMapHook& FixtureMapOpened() {
    static TFixtureMapHook hook = nullptr;
    return hook;
}

class TFixtureMapData {
public:
    TFixtureMapData(const std::string& aGrid, const std::string& aWays,
                    const mapwriter::TFixtureOptions& aOptions = mapwriter::TFixtureOptions()) {
        if (iPool.Init() != 0) {
            iError = "block pool";
            return;
        }
        if (!mapwriter::CompileFixtureMap(aGrid, aWays, iRoot.Os("map"), iMap, iError, aOptions)) return;
        iOpenResult = iData.Open(Path(), 300, 1, 1, Tbuf<8>(""));
        if (iOpenResult != 0) iError = "the map does not open: " + std::to_string(iOpenResult);
        if (iOpenResult == 0 && FixtureMapOpened()) FixtureMapOpened()(iData);
    }
    ~TFixtureMapData() { iData.CloseMap(); }
    TFixtureMapData(const TFixtureMapData&) = delete;
    TFixtureMapData& operator=(const TFixtureMapData&) = delete;

    bool IsOpen() const { return iData.IsOpen(); }
    const std::string& Error() const { return iError; }
    CData& Data() { return iData; }
    const mapwriter::TFixtureMap& Map() const { return iMap; }
    // The map folder in the system's form, ending with its separator.
    Tbuf<512> Path() const { return Tbuf<512>((iRoot.Sys("map") + "\\").c_str()); }
    std::string OsPath() const { return iRoot.Os("map"); }

    // The node number of a drawn letter (-1 when it is no node).
    int32_t NodeId(char aLetter) const {
        auto it = iMap.iNodes.find(aLetter);
        return it == iMap.iNodes.end() ? -1 : it->second;
    }
    TNodeRec Node(char aLetter) {
        TNodeRec node;
        EXPECT_NE(iData.ReadNode(NodeId(aLetter), &node), nullptr) << "node " << aLetter;
        return node;
    }
    // The line from one letter's node to another's, read at the first (iFrom -1 when none).
    TLineRec Line(char aFrom, char aTo) {
        TLineRec line;
        line.iFrom = -1;
        const TNodeRec from = Node(aFrom);
        iData.FindLineIndexToNode(&line, from, NodeId(aTo));
        return line;
    }
    // A point of the shape of the line from one letter's node to another's
    // (its drawn points in order, the nodes at both ends); a failed test and
    // (0, 0) when the shape does not read with that many points.
    TPoint ShapePoint(char aFrom, char aTo, int32_t aIndex, int32_t aPoints) {
        TPoint* shape = nullptr;
        int32_t count = 0;
        TRoadID ref = KNoRoad;
        const int32_t read = iData.ReadLineShape(&ref, Node(aFrom), Node(aTo), &shape, &count, nullptr);
        EXPECT_EQ(read, aPoints) << "shape " << aFrom << aTo;
        const TPoint point = read == aPoints && aIndex < read ? shape[aIndex] : TPoint(0, 0);
        if (shape) iData.ReleaseShapeBuffer(shape);
        return point;
    }
    // The line's street name as stored (lower case), empty when none.
    std::string LineName(TLineRec aLine) {
        const int32_t id = iData.GetLineNameId(aLine);
        if (id < 0) return std::string();
        Tbuf<256> text;
        int32_t language = -1;
        if (iData.ReadNameText(iData.IsNameGroup(id) ? iData.ResolveNameGroup(id, -1) : id, text, &language) != 0)
            return std::string();
        return Utf8(text);
    }

private:
    ScopedFreeMemory iFree{64 << 20};
    TTempFolder iRoot;
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
    mapwriter::TFixtureMap iMap;
    std::string iError;
    int32_t iOpenResult = -1;
};

} // namespace test
