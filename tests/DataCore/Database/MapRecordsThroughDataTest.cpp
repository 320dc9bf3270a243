// Nodes, lines, shapes, names and road numbers of a written map folder, read
// through the open map object.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/streets/HouseNumbers.h"
#include "foundation/active/Memory.h"
#include "tests/DataCore/Database/MapInfoFixture.h"
#include "tests/DataCore/Database/NamedMapFixture.h"
#include "tests/DataCore/Database/RoadNetworkFixture.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tools/mapwriter/HouseNumberWriter.h"
#include "tools/mapwriter/MapAssembly.h"
#include "tools/mapwriter/NameWriter.h"
#include "tools/mapwriter/PhonemeWriter.h"
#include "tools/mapwriter/RoadNumberWriter.h"

namespace {

using mapwriter::TBytes;
using mapwriter::THuffmanCode;

// Six nodes in two blocks: 1-0 named with road number 1, 2-1 shaped, 3-1
// and 4-3 plain; node 5 has no lines.
test::TNetworkDesc Network() {
    test::TNetworkDesc desc;
    // This replaces the default feature word of TNetworkDesc rather than adding to it, and the
    // next line clears the extra flags in the same way.
    desc.iFeatures = 0x100;
    desc.iExtraFlags = 0;
    for (int32_t n = 0; n < 6; ++n) {
        mapwriter::TNodeDesc node;
        node.iX = 741000 + 100 * n;
        node.iY = 4373000 + 50 * n;
        // The raw class is an index into the network's iClassTable and not the class itself, so
        // the test compares what it reads with iClassTable[id % 3].
        node.iRawClass = uint32_t(n % 3);
        desc.iNodes.push_back(node);
    }
    mapwriter::TLineDesc named;
    named.iClass = 3;
    named.iLength = 120;
    named.iNameId = 0;
    named.iRoadNumberId = 1;
    // AddLine appends to the lists of both nodes, so the order of these calls fixes the line
    // indices. Node 1 ends up with its lines to 0, 2 and 3 at indices 0, 1 and 2, which the tests
    // below rely on.
    test::AddLine(desc, 1, 0, named);
    mapwriter::TLineDesc shaped;
    shaped.iClass = 2;
    shaped.iLength = 80;
    shaped.iFlags = 0x40;
    // The steps are offsets from point to point, starting at node 2. With the two end nodes they
    // make a shape of four points.
    shaped.iSteps = {{3, 3}, {3, 3}};
    test::AddLine(desc, 2, 1, shaped);
    mapwriter::TLineDesc plain;
    plain.iClass = 2;
    plain.iLength = 30;
    plain.iNameId = 1;
    test::AddLine(desc, 3, 1, plain);
    test::AddLine(desc, 4, 3, plain);
    // AddLine grows iLines only up to the highest node it sees, here 4, which leaves five lists.
    // It never touches iTails, so both are brought to six entries by hand.
    desc.iLines.resize(6);  // node 5's empty list
    desc.iTails.resize(6);
    for (mapwriter::TNodeTail& t : desc.iTails) t.iWrite = true;
    return desc;
}

// The map folder: map information describing the written records, and
// "cname.dat" holding the name index, the road-number index, the name
// records and the road-number texts.
class MapRecordsThroughData : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(iPool.Init(), 0); }

    // The default -1 keeps the network's own node count. Any count from 0 up changes only what the
    // map information claims, while the node file still holds the six nodes.
    void WriteMap(test::TMapFolder& aFolder, int32_t aNodeCount = -1) {
        test::TNamedMapDesc desc;
        desc.iNames.resize(2);
        desc.iNames[0].iText = "high street";
        desc.iNames[1].iText = "station road";
        desc.iRoadNumbers = {"A1", "M25"};
        desc.iNodeCount = aNodeCount;
        test::WriteNamedMap(aFolder, iNet, desc);
    }

    int32_t Open(test::TMapFolder& aFolder) { return iData.Open(aFolder.Path(), 300, 1, 1, Tbuf<8>("")); }

    // The order of these members matters: iData is declared last and so destroyed first, while the
    // pool whose address it was given still exists.
    test::ScopedFreeMemory iFree{64 << 20};
    test::TTempFolder iRoot;
    test::TRoadNetwork iNet{Network()};
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
};

TEST_F(MapRecordsThroughData, NodesLinesShapesAndNames) {
    test::TMapFolder folder(iRoot, "map");
    WriteMap(folder);
    ASSERT_EQ(Open(folder), 0);
    EXPECT_FALSE(iData.PhonemesOpen());  // the map has none, which is no error
    EXPECT_EQ(iData.NodeCount(), 6u);

    // Nodes, with the class through the node-class table.
    for (int32_t id = 0; id < 6; ++id) {
        TNodeRec node;
        ASSERT_NE(iData.ReadNode(id, &node), nullptr) << id;
        EXPECT_EQ(node.iX, 741000 + 100 * id);
        EXPECT_EQ(node.iY, 4373000 + 50 * id);
        EXPECT_EQ(node.iClass, int32_t(iNet.iDesc.iClassTable[size_t(id % 3)]));
    }
    TNodeRec none;
    // Ids run from 0 to 5, so 6 is the first one past the end and must give null.
    EXPECT_EQ(iData.ReadNode(6, &none), nullptr);
    ASSERT_NE(iData.GetNodeBlockHeader(1), nullptr);
    // The six nodes fill blocks 0 and 1, so block 2 is the first that does not exist.
    EXPECT_EQ(iData.GetNodeBlockHeader(2), nullptr);

    // The lines leaving node 1 and the far ends.
    TNodeRec n1, n0, n2;
    ASSERT_NE(iData.ReadNode(1, &n1), nullptr);
    ASSERT_NE(iData.ReadNode(0, &n0), nullptr);
    ASSERT_NE(iData.ReadNode(2, &n2), nullptr);
    TLineRec lines[KMaxNodeLines];
    ASSERT_EQ(iData.ReadNodeLines(n1, ELineReadPlain, lines, KMaxNodeLines), 3);
    EXPECT_EQ(lines[0].iTo, 0);
    EXPECT_EQ(lines[1].iTo, 2);
    EXPECT_EQ(lines[2].iTo, 3);
    EXPECT_EQ(lines[0].iLength, 120);
    int32_t ids[KMaxNodeLines];
    ASSERT_EQ(iData.ReadNodeNeighbours(n1, ids), 3);
    EXPECT_EQ(ids[2], 3);
    EXPECT_EQ(iData.FindLineIndexAtNode(1, 3), 2);
    // A road id combines a node with the index of a line in its list. Node 1, index 1 is the line
    // to node 2, so the far end is 2.
    const TRoadID road = MakeRoadID(1, 1);
    EXPECT_EQ(iData.GetRoadEndNode(&road), 2);
    TNodeRec end;
    ASSERT_NE(iData.ReadRoadEndNode(&end, &road), nullptr);
    EXPECT_EQ(end.iId, 2);

    // The shape of the line from 2 to 1.
    TRoadID ref = KNoRoad;
    TPoint* points = nullptr;
    int32_t count = 0;
    // The reference goes in as KNoRoad and comes back naming the line as seen from n2. Node 2 has
    // a single line, hence index 0.
    iData.ReadLineShape(&ref, n2, n1, &points, &count, nullptr);
    EXPECT_EQ(ref, MakeRoadID(2, 0));
    ASSERT_EQ(count, 4);
    EXPECT_EQ(points[0], TPoint(n2.iX, n2.iY));
    EXPECT_EQ(points[1], TPoint(n2.iX + 3, n2.iY + 3));
    EXPECT_EQ(points[2], TPoint(n2.iX + 6, n2.iY + 6));
    EXPECT_EQ(points[3], TPoint(n1.iX, n1.iY));
    // The point array was allocated by ReadLineShape and belongs to the caller, who has to release
    // it with SysFree.
    SysFree(points);

    // The street name and road number of the line from 1 to 0.
    const int32_t nameId = iData.GetLineNameId(lines[0]);
    ASSERT_EQ(nameId, 0);
    Tbuf<256> name;
    int32_t language = -1;
    ASSERT_EQ(iData.ReadNameText(nameId, name, &language), 0);
    EXPECT_STREQ(name.PtrZ(), "high street");
    EXPECT_FALSE(iData.IsNameGroup(nameId));
    iData.CapitaliseName(name, 0, language);
    EXPECT_STREQ(name.PtrZ(), "High Street");
    const int32_t roadNumber = iData.GetLineRoadNumberId(lines[0]);
    ASSERT_EQ(roadNumber, 1);
    // The number is added behind the text already in the buffer, with a space between, so this
    // check depends on the name read and capitalised above.
    EXPECT_EQ(iData.AppendRoadNumber(roadNumber, name), 0);
    EXPECT_STREQ(name.PtrZ(), "High Street M25");
    // -1 stands for a line without a road number and is no error, whereas an id far beyond the two
    // stored texts gives -9000.
    EXPECT_EQ(iData.AppendRoadNumber(-1, name), 0);
    EXPECT_EQ(iData.AppendRoadNumber(5000, name), -9000);
    // Reading a name replaces the buffer's content: nothing of "High Street M25" is left in front
    // of the new text.
    ASSERT_EQ(iData.ReadNameText(1, name, &language), 0);
    EXPECT_STREQ(name.PtrZ(), "station road");

    iData.CloseMap();
    EXPECT_EQ(iData.OpenFileCount(), 0);
    EXPECT_EQ(iData.ReadNode(1, &none), nullptr);
    iData.CloseMap();  // closing again is harmless
}

TEST_F(MapRecordsThroughData, CorruptNodesGiveCodes) {
    {
        // More nodes than the blocks hold: the map cannot be opened.
        test::TMapFolder folder(iRoot, "count");
        // The map information claims 1000 nodes over a network of six. Open has to fail as a whole
        // and leave no file open behind it.
        WriteMap(folder, 1000);
        CData data(nullptr, &iPool, nullptr, 0);
        EXPECT_EQ(data.Open(folder.Path(), 300, 1, 1, Tbuf<8>("")), -9000);
        EXPECT_EQ(data.OpenFileCount(), 0);
    }
    {
        // A node file cut short: the nodes beyond its end are not read.
        test::TMapFolder folder(iRoot, "short");
        WriteMap(folder);
        // Put comes after WriteMap so that this single byte takes the place of the proper node
        // file. Open still succeeds, and the damage shows only when a node is read.
        folder.Put("cnode.dat", TBytes(1, 0xFF));
        CData data(nullptr, &iPool, nullptr, 0);
        ASSERT_EQ(data.Open(folder.Path(), 300, 1, 1, Tbuf<8>("")), 0);
        TNodeRec node;
        EXPECT_EQ(data.ReadNode(5, &node), nullptr);
    }
}

TEST_F(MapRecordsThroughData, SpokenNamesOpenWithTheMap) {
    test::TMapFolder folder(iRoot, "spoken");
    WriteMap(folder);
    std::vector<mapwriter::TPhonemeDesc> records(1);
    records[0].iText = "hai strit";
    // The list {0, -1} has one entry per name: name 0 uses record 0 and name 1 has no record,
    // which is why GetNamePhonemes(1) gives -1 below.
    folder.Put("cphoneme.dat", mapwriter::AssemblePhonemeFile(records, 1, {0, -1}, {"EH", "OW"}));
    ASSERT_EQ(Open(folder), 0);
    ASSERT_TRUE(iData.PhonemesOpen());
    Tbuf<64> spoken;
    EXPECT_EQ(iData.GetNamePhonemes(0, spoken), 0);
    EXPECT_STREQ(spoken.PtrZ(), "hai strit");
    EXPECT_EQ(iData.GetNamePhonemes(1, spoken), -1);  // name 1 has none
    iData.CloseMap();
    EXPECT_FALSE(iData.PhonemesOpen());
    EXPECT_EQ(iData.GetNamePhonemes(0, spoken), -1);

    // A phoneme file with a wrong magic leaves the map without spoken names.
    test::TMapFolder bad(iRoot, "badspoken");
    WriteMap(bad);
    bad.Put("cphoneme.dat", TBytes(64, 'x'));
    CData data(nullptr, &iPool, nullptr, 0);
    ASSERT_EQ(data.Open(bad.Path(), 300, 1, 1, Tbuf<8>("")), 0);
    EXPECT_FALSE(data.PhonemesOpen());
    // Open passes over the bad phoneme file and returns 0, so the actual code, -20, is seen only
    // by calling OpenPhonemes directly.
    EXPECT_EQ(data.OpenPhonemes(bad.Path(), 1), -20);
}

TEST_F(MapRecordsThroughData, HouseNumbersFromVersion790) {
    const THuffmanCode code = THuffmanCode::FromCounts({{1, 1}, {2, 2}, {3, 3}});
    // All six entries point to the one local code, which therefore has to outlive the table list.
    const std::vector<const THuffmanCode*> tables(6, &code);
    const TBytes houses = mapwriter::WriteHouseNumberFile({U"1", U"12a"}, false, tables, {});
    struct TCase {
        int32_t iVersion;
        bool iWithFile;
        int32_t iResult;
    };
    // Version 790 needs the house number file and fails with -4 without it, while 780 opens
    // without one and simply has no house numbers.
    for (const TCase& c : {TCase{790, true, 0}, TCase{790, false, -4}, TCase{780, false, 0}}) {
        SCOPED_TRACE(c.iVersion * 10 + c.iWithFile);
        // Each case gets a folder name of its own ("houses790f", "houses790", "houses780"), so a
        // file put there by one case cannot be found by the next.
        test::TMapFolder folder(iRoot, "houses" + std::to_string(c.iVersion) + (c.iWithFile ? "f" : ""));
        folder.Write(test::SmallMapDesc(c.iVersion));
        if (c.iWithFile) folder.Put("housenrs.dat", houses);
        CData data(nullptr, &iPool, nullptr, 0);
        ASSERT_EQ(data.Open(folder.Path(), 300, 1, 1, Tbuf<8>("")), c.iResult);
        EXPECT_EQ(data.HouseNumbers() != nullptr, c.iWithFile);
        if (c.iWithFile) {
            EXPECT_EQ(data.HouseNumbers()->iTextCount, 2u);
        }
        if (c.iResult != 0) {
            EXPECT_EQ(data.OpenFileCount(), 0);
        }
        // CloseMap is also called after the failed open, and in each case no house numbers may
        // remain.
        data.CloseMap();
        EXPECT_EQ(data.HouseNumbers(), nullptr);
    }
}

} // namespace
