// The demo map compiled from the Monaco extract, summed up as text: its
// counts, the length of its roads by class and by form of way, its places and every street
// with its length. The summary is compared with the expected file
// tests/golden/tools/monaco-summary.txt, so that a change to the compiler or
// the reader that changes the map shows as a diff a person can read. Each run
// writes the summary beside the tests; after a change made on purpose, read
// the diff, then accept it with
//
//   NAV_ACCEPT_GOLDEN=1 build/test/tests/tools_tests --gtest_filter='MonacoSummary.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/GoldenText.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/records/CityTable.h"
#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Faces.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/names/Names.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "DataCore/Database/names/StreetNames.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/support/Harness.h"

namespace {

// Turns a name id into text for the summary. Failures come back as a bracketed word and not as an
// error, so one bad name shows in the diff and the rest of the summary still gets written.
std::string NameText(CData& aData, int32_t aId, int32_t aStyle) {
    if (aId < 0) return "(none)";
    TNameID members[8];
    // A name group stands under its first member only, so its lines add to one street and not to
    // several. A group that lists no members keeps its own id for the look-up below.
    if (aData.IsNameGroup(aId) && aData.ListNameGroup(aId, members, 8) > 0) aId = members[0].iName;
    Tbuf<256> text;
    int32_t language = -1;
    if (aData.GetStreetName(aId, text, aStyle, &language) != 0) return "(unreadable)";
    return test::Utf8(text);
}

struct TRoads {
    int64_t iLines = 0, iMetres = 0;
};

std::string Summary(CData& aData) {
    std::ostringstream out;
    const TMapInfo& info = aData.Info();
    const TRect& r = info.iMapRect;
    out << "map version " << aData.MapVersion() << ", kind " << aData.MapKind() << "\n";
    out << "map rectangle " << r.left << " " << r.top << " " << r.right << " " << r.bottom << "\n";

    // Every line once, from its lower end, walked through the road graph
    // view the route search reads.
    MRoadGraph& graph = aData;
    // Ordered maps keep the printed lists in the same order on each run, which a text comparison
    // needs. Their entries start at zero, so a new key can be added to straight away.
    std::map<int32_t, TRoads> byClass, byForm;
    std::map<std::string, TRoads> byStreet;
    TRoads all;
    int64_t named = 0, oneWay = 0, shaped = 0, closed = 0, accessOnly = 0, unpaved = 0;
    int64_t bridges = 0, tunnels = 0, changing = 0;  // lines by their level bytes
    for (int32_t n = 0; n < int32_t(graph.NodeCount()); ++n) {
        TNodeRec node;
        // An unreadable node leaves a line in the summary, and the lines read from it go
        // uncounted.
        if (!graph.ReadNode(n, &node)) {
            out << "node " << n << " unreadable\n";
            continue;
        }
        TLineRec lines[KMaxNodeLines];
        const int32_t count = graph.ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
        for (int32_t i = 0; i < count; ++i) {
            const TLineRec& line = lines[i];
            // A line between nodes 5 and 9 is kept at node 5 (9 < 5 is false) and skipped at node
            // 9. Without this test, a line listed at both ends would count twice.
            if (line.iTo < n) continue;
            // The class byte holds two values: 0x23 is class 3 (low four bits) and form 2 (high
            // four bits). One pass adds the line to the total and to both groups, so each table
            // sums to the total.
            for (TRoads* roads : {&all, &byClass[line.iClass & 0x0F], &byForm[line.iClass >> 4]}) {
                ++roads->iLines;
                roads->iMetres += line.iLength;
            }
            // Either direction bit counts here, so a line with both set adds to oneWay and also to
            // closed below.
            oneWay += (line.iFlags & 0x18) != 0;
            closed += (line.iFlags & 0x18) == 0x18;
            accessOnly += (line.iFlags & KLineAccessOnly) != 0;
            unpaved += (line.iFlags & KLineUnpaved) != 0;
            shaped += (line.iFlags & 0x40) != 0;
            TNodeRec far;
            // Both pointers start as null for each line, so a line whose far node can't be read
            // counts under no level and never sees the previous line's buffers.
            TPoint* points = nullptr;
            int8_t* levels = nullptr;
            int32_t pointCount = 0;
            uint32_t ref = 0;
            if (graph.ReadNode(line.iTo, &far)) aData.ReadLineShape(&ref, node, far, &points, &pointCount, &levels);
            if (levels) {
                // A single point at level 0 rules out both: 1,1,1 is a bridge, -1,-1 a tunnel, and
                // 0,1,1 a line changing level.
                const bool up = std::all_of(levels, levels + pointCount, [](int8_t l) { return l > 0; });
                const bool down = std::all_of(levels, levels + pointCount, [](int8_t l) { return l < 0; });
                (up ? bridges : down ? tunnels : changing) += 1;
            }
            // The release comes after the last read of the levels and before the skip of unnamed
            // lines below, which would otherwise leave their buffers held.
            aData.ReleaseShapeBuffer(points);
            aData.ReleaseAttributeBuffer(levels);
            // The record in hand is const, so the call gets a copy of its own.
            TLineRec copy = line;
            const int32_t name = aData.GetLineNameId(copy);
            // Unnamed lines are already in the totals, so the street list can add up to fewer
            // metres than the map.
            if (name < 0) continue;
            ++named;
            // The key is the text, not the id: different ids that read the same become one street,
            // and unreadable names share one entry.
            TRoads& street = byStreet[NameText(aData, name, ENameStyleStreet)];
            ++street.iLines;
            street.iMetres += line.iLength;
        }
    }
    out << "nodes " << aData.NodeCount() << "\n";
    out << "lines " << all.iLines << " (" << named << " named, " << oneWay << " one-way, " << shaped
        << " with shape points), " << all.iMetres << " m\n";
    out << "access: " << closed << " lines closed, " << accessOnly << " access-only; " << unpaved << " unpaved\n";
    out << "levels: " << bridges << " lines on bridges, " << tunnels << " in tunnels, " << changing
        << " changing level\n";
    out << "names " << aData.NameCount() << " (" << aData.PlainNameCount() << " plain)\n";

    std::map<int32_t, int32_t> kinds;
    int32_t faces = 0;
    CAreaResolver resolver(&aData, 0);
    // The scan keeps its place in the resolver, so this call must come before the first
    // NextFaceInArea, with the same resolver.
    aData.BeginFaceScan(r, 0, 8, 0, resolver);
    TFaceRec face;
    // A negative result ends the scan. The same record is filled again each round, so its kind is
    // read first and the face released before the next one is fetched.
    while (aData.NextFaceInArea(resolver, face) >= 0) {
        ++faces;
        ++kinds[face.iKind];
        aData.ReleaseFace(face);
    }
    out << "faces " << faces << "\n";
    for (const auto& [kind, count] : kinds) out << "  kind " << kind << ": " << count << "\n";

    out << "\nroads by class: lines, metres\n";
    for (const auto& [roadClass, roads] : byClass)
        out << "  class " << roadClass << ": " << roads.iLines << ", " << roads.iMetres << "\n";
    out << "\nroads by form of way: lines, metres\n";
    for (const auto& [form, roads] : byForm)
        out << "  form " << form << ": " << roads.iLines << ", " << roads.iMetres << "\n";

    CCityTable& cities = aData.CityTable();
    out << "\nplaces " << cities.CityCount() << " in " << cities.SectionCount() << " section(s): name, position, node\n";
    for (int32_t c = 0; c < cities.CityCount(); ++c) {
        int32_t record[ECityWords];
        // Zero means the record was read. A place that fails still counts in the heading above, so
        // the list keeps one row per place.
        if (cities.ReadCity(c, record) != 0) {
            out << "  place " << c << " unreadable\n";
            continue;
        }
        out << "  " << NameText(aData, record[ECityName], ENameStylePlace) << ", " << record[ECityX] << " "
            << record[ECityY] << ", " << cities.ReadCityNode(c) << "\n";
    }

    out << "\nstreets " << byStreet.size() << ": name, lines, metres\n";
    // Names sort by their UTF-8 bytes, so one that begins with an accented letter comes after
    // those that begin with Z.
    for (const auto& [name, roads] : byStreet) out << "  " << name << ", " << roads.iLines << ", " << roads.iMetres << "\n";
    return out.str();
}

TEST(MonacoSummary, MatchesTheExpectedFile) {
    test::ScopedFreeMemory free{64 << 20};
    // The pool is declared before the map that is given its address: locals are destroyed in
    // reverse order, so the pool outlives the map.
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    CData data(nullptr, &pool, nullptr, 0);
    const std::string folder = std::string(NAV_DEMO_DATA_DIR) + "/Monaco/";
    ASSERT_EQ(data.Open(Tbuf<512>(folder.c_str()), 300, 1, 1, Tbuf<8>("")), 0) << folder;
    const std::string summary = Summary(data);
    // The summary is a string of its own, so the map can be closed before the comparison.
    data.CloseMap();

    test::ExpectGoldenText(summary, std::string(NAV_SOURCE_DIR) + "/tests/golden/tools/monaco-summary.txt",
                           "monaco-summary.txt");
}

} // namespace
