// The look-ups the map compiler makes for every object of a file: the node
// locations its ways are given (through libosmium's own location handler,
// as the compile uses them) and the point-of-interest category of a node's
// or way's tags, where the first rule of the table that matches wins.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <osmium/builder/attr.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/memory/buffer.hpp>
#include <osmium/osm/node.hpp>
#include <osmium/osm/way.hpp>
#include <osmium/visitor.hpp>

#include "tools/mapc/NodeLocations.h"
#include "tools/mapwriter/PoiWriter.h"

namespace {

using osmium::Location;
using TIds = std::vector<int64_t>;

// Nodes (id, x, y in degrees) then ways (their node ids), in the order
// given, through the location handler; the locations each way got, one
// string a way ("-" for a node it has no location for).
std::vector<std::string> Located(const std::vector<std::pair<int64_t, std::pair<double, double>>>& aNodesBefore,
                                 const std::vector<TIds>& aWays,
                                 const std::vector<std::pair<int64_t, std::pair<double, double>>>& aNodesAfter = {},
                                 const std::vector<TIds>& aWaysAfter = {}) {
    using namespace osmium::builder::attr;
    osmium::memory::Buffer buffer{1024, osmium::memory::Buffer::auto_grow::yes};
    const auto nodes = [&](const auto& aNodes) {
        for (const auto& [id, at] : aNodes)
            osmium::builder::add_node(buffer, _id(id), _location(Location(at.first, at.second)));
    };
    int64_t wayId = 1;
    const auto ways = [&](const std::vector<TIds>& aList) {
        for (const TIds& refs : aList) {
            std::vector<osmium::NodeRef> list;
            for (int64_t ref : refs) list.emplace_back(ref);
            osmium::builder::add_way(buffer, _id(wayId++), _nodes(list));
        }
    };
    nodes(aNodesBefore);
    ways(aWays);
    nodes(aNodesAfter);
    ways(aWaysAfter);
    mapc::CNodeLocations index;
    osmium::handler::NodeLocationsForWays<mapc::CNodeLocations> handler(index);
    handler.ignore_errors();
    std::vector<std::string> out;
    for (auto it = buffer.begin<osmium::OSMEntity>(); it != buffer.end<osmium::OSMEntity>(); ++it) {
        osmium::apply_item(*it, handler);
        if (it->type() != osmium::item_type::way) continue;
        std::string text;
        for (const osmium::NodeRef& ref : static_cast<const osmium::Way&>(*it).nodes()) {
            if (!text.empty()) text += " ";
            text += ref.location().valid() ? std::to_string(ref.location().x()) + "," + std::to_string(ref.location().y())
                                           : "-";
        }
        out.push_back(text);
    }
    return out;
}

TEST(NodeLocations, EachWayGetsTheLocationsOfItsNodesWhateverTheOrderGiven) {
    // Sorted ids, far apart and in runs; a node given twice keeps its first
    // location; a node not in the file has none; negative ids are no nodes
    // the compile keeps.
    EXPECT_EQ(Located({{1, {1.0, 2.0}}, {2, {1.5, 2.5}}, {4000000000LL, {-7.25, 43.5}}, {4000000001LL, {0.0, 0.0}}},
                      {{1, 2, 4000000000LL}, {4000000001LL, 3, 1}, {-1, 2}}),
              (std::vector<std::string>{"10000000,20000000 15000000,25000000 -72500000,435000000",
                                        "0,0 - 10000000,20000000", "- 15000000,25000000"}));
    EXPECT_EQ(Located({{7, {1.0, 1.0}}, {7, {2.0, 2.0}}, {8, {3.0, 3.0}}}, {{7, 8}}),
              (std::vector<std::string>{"10000000,10000000 30000000,30000000"}));
    // Out of order, and more nodes after the first ways (a file that is not
    // sorted by type): the later ways find both the earlier nodes and these.
    EXPECT_EQ(Located({{30, {3.0, 0.0}}, {10, {1.0, 0.0}}, {20, {2.0, 0.0}}}, {{10, 20, 30, 40}},
                      {{40, {4.0, 0.0}}, {5, {0.5, 0.0}}}, {{5, 40, 10}}),
              (std::vector<std::string>{"10000000,0 20000000,0 30000000,0 -", "5000000,0 40000000,0 10000000,0"}));
}

TEST(NodeLocations, ManyNodesInRunsAndAloneAreAllFound) {
    // Past the table's growth: runs of consecutive ids (nodes drawn in one
    // go) between ids alone, every one looked up, then ids between them that
    // no node has. The table is made before the first way (as the compile
    // does) and then grown for nodes that come after it.
    mapc::CNodeLocations index;
    std::map<uint64_t, std::pair<int32_t, int32_t>> given;
    uint64_t id = 21911863;
    for (int32_t i = 0; i < 20000; ++i) {
        id += i % 100 == 0 ? 1000003 : 1;
        given[id] = {i, -i};
        index.set(id, Location(int32_t(i), int32_t(-i)));
        if (i == 999) {
            index.Prepare();
            EXPECT_EQ(index.get_noexcept(id).x(), i);
        }
    }
    EXPECT_EQ(index.size(), given.size());
    for (const auto& [key, at] : given) {
        const Location found = index.get_noexcept(key);
        ASSERT_TRUE(found.valid()) << key;
        EXPECT_EQ(found.x(), at.first);
        EXPECT_EQ(found.y(), at.second);
        if (!given.count(key + 2)) {
            EXPECT_FALSE(index.get_noexcept(key + 2).valid()) << key + 2;
        }
    }
    EXPECT_FALSE(index.get_noexcept(0).valid());
    EXPECT_THROW(index.get(5), osmium::not_found);
    index.clear();
    EXPECT_EQ(index.size(), 0u);
    EXPECT_FALSE(index.get_noexcept(given.begin()->first).valid());
}

TEST(PoiCategoryFromTags, TheFirstMatchingRuleOfTheTableWins) {
    struct TCase {
        std::map<std::string, std::string> iTags;
        int32_t iCategory;
        int32_t iClass = 0;
    };
    const TCase cases[] = {
        {{{"building", "yes"}, {"name", "Villa"}}, 0},
        {{{"amenity", "fuel"}}, 7311},
        {{{"amenity", "bench"}}, 0},
        // The speed camera's rule comes first, whatever other keys say.
        {{{"amenity", "fuel"}, {"highway", "speed_camera"}, {"maxspeed", "50"}}, 9150, 50},
        {{{"highway", "speed_camera"}}, 9150, 0},
        {{{"highway", "primary"}, {"shop", "bakery"}}, 9363},
        // Amenity's rules come before tourism's hotel only where they match.
        {{{"tourism", "hotel"}, {"amenity", "restaurant"}}, 7315},
        {{{"tourism", "hotel"}, {"amenity", "bench"}}, 7314},
        {{{"tourism", "museum"}, {"amenity", "theatre"}}, 7317},
        {{{"amenity", "parking"}}, 7369},
        {{{"amenity", "parking"}, {"parking", "underground"}}, 7313},
        {{{"shop", "pastry"}}, 9363},
        {{{"shop", "hardware"}}, 9361},
        {{{"shop", "no"}}, 0},
        {{{"shop", ""}}, 0},
        {{{"amenity", "unknown"}, {"shop", "books"}}, 9365},
    };
    for (const TCase& c : cases) {
        const mapwriter::TTagLookup tags = [&](const char* aKey) -> const char* {
            const auto it = c.iTags.find(aKey);
            return it == c.iTags.end() ? nullptr : it->second.c_str();
        };
        int32_t pointClass = -1;
        std::string what;
        for (const auto& [key, value] : c.iTags) what += key + "=" + value + " ";
        EXPECT_EQ(mapwriter::PoiCategoryFromTags(tags, &pointClass), c.iCategory) << what;
        EXPECT_EQ(pointClass, c.iClass) << what;
        EXPECT_EQ(mapwriter::PoiCategoryFromTags(tags), c.iCategory) << what;
    }
}

// One place mapped twice is kept once (the first given, with the other's
// phone when it has none); places that only share a name, a spot or a
// category stay apart. At 43.7 degrees a map unit is 1.11 m north and
// 0.80 m east.
TEST(MergeDuplicatePois, OnePlaceGivenTwiceIsKeptOnce) {
    struct TGiven {
        int32_t iCategory, iX, iY;
        const char* iName;
        const char* iPhone;
    };
    struct TCase {
        const char* iWhat;
        std::vector<TGiven> iGiven;
        std::vector<std::string> iKept;  // "name@x,y phone"
    };
    const int32_t x = 742000, y = 4373500;
    const TCase cases[] = {
        {"two nodes at one spot", {{7315, x, y, "U Picin Tocu", ""}, {7315, x, y, "U Picin Tocu", "+377 1"}},
         {"U Picin Tocu@742000,4373500 +377 1"}},
        {"a node and its building's middle 1 m off",
         {{9376, x, y, "La Rascasse", "+377 2"}, {9376, x + 1, y, "La Rascasse", "+33 3"}},
         {"La Rascasse@742000,4373500 +377 2"}},
        {"44 m north: the same place", {{7313, x, y, "Parking", ""}, {7313, x, y + 40, "Parking", ""}},
         {"Parking@742000,4373500 "}},
        {"56 m north: two places", {{7313, x, y, "Parking", ""}, {7313, x, y + 50, "Parking", ""}},
         {"Parking@742000,4373500 ", "Parking@742000,4373550 "}},
        {"48 m east: the same place", {{7313, x, y, "Parking", ""}, {7313, x + 60, y, "Parking", ""}},
         {"Parking@742000,4373500 "}},
        {"another category", {{7315, x, y, "Le Port", ""}, {9376, x, y, "Le Port", ""}},
         {"Le Port@742000,4373500 ", "Le Port@742000,4373500 "}},
        {"another name", {{7315, x, y, "Le Port", ""}, {7315, x, y, "Le Quai", ""}},
         {"Le Port@742000,4373500 ", "Le Quai@742000,4373500 "}},
        {"unnamed points", {{7369, x, y, "", ""}, {7369, x, y, "", ""}},
         {"@742000,4373500 ", "@742000,4373500 "}},
        {"a third within reach of the second only",
         {{7316, x, y, "Sentier", ""}, {7316, x, y + 40, "Sentier", ""}, {7316, x, y + 70, "Sentier", ""}},
         {"Sentier@742000,4373500 ", "Sentier@742000,4373570 "}},
    };
    for (const TCase& c : cases) {
        std::vector<mapwriter::TPoiDesc> points;
        for (const TGiven& g : c.iGiven) {
            mapwriter::TPoiDesc p;
            p.iCategory = g.iCategory;
            p.iX = g.iX;
            p.iY = g.iY;
            p.iName = g.iName;
            p.iPhone = g.iPhone;
            points.push_back(p);
        }
        const int32_t merged = mapwriter::MergeDuplicatePois(points);
        std::vector<std::string> kept;
        for (const mapwriter::TPoiDesc& p : points)
            kept.push_back(p.iName + "@" + std::to_string(p.iX) + "," + std::to_string(p.iY) + " " + p.iPhone);
        EXPECT_EQ(kept, c.iKept) << c.iWhat;
        EXPECT_EQ(merged, int32_t(c.iGiven.size() - c.iKept.size())) << c.iWhat;
    }
}

} // namespace
