// Node positions by number, the index that libosmium's location handler
// fills from an OpenStreetMap file's nodes and asks for each node of a way,
// for the tests' own readers of the extract. It keeps what the library's
// sorted vector keeps, (number, position) in the file's order, sorted the
// same way when the numbers came out of order, and answers the same: the
// first entry of the number, else no position. The readers are compiled
// unoptimised with the tests, where the library's look-up spends most of
// its time in the layers of the standard algorithm and its comparator; this
// one searches the numbers with a plain loop.
#pragma once
#include <osmium/index/index.hpp>
#include <osmium/index/map.hpp>
#include <osmium/osm/location.hpp>
#include <osmium/osm/types.hpp>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace test {

class TOsmNodeLocations final : public osmium::index::map::Map<osmium::unsigned_object_id_type, osmium::Location> {
public:
    void set(const osmium::unsigned_object_id_type aId, const osmium::Location aLocation) final {
        iEntries.emplace_back(aId, aLocation);
    }
    // The handler asks for this when a node's number was below the one
    // before it.
    void sort() final { std::sort(iEntries.begin(), iEntries.end()); }
    osmium::Location get_noexcept(const osmium::unsigned_object_id_type aId) const noexcept final {
        const size_t at = Find(aId);
        return at < iEntries.size() ? iEntries[at].second : osmium::Location();
    }
    osmium::Location get(const osmium::unsigned_object_id_type aId) const final {
        const size_t at = Find(aId);
        if (at >= iEntries.size()) throw osmium::not_found{aId};
        return iEntries[at].second;
    }
    size_t size() const final { return iEntries.size(); }
    size_t used_memory() const final { return sizeof(TEntry) * iEntries.capacity(); }
    void clear() final { iEntries.clear(); }

private:
    using TEntry = std::pair<osmium::unsigned_object_id_type, osmium::Location>;
    // The first entry of the number, the count of entries when none has it.
    size_t Find(osmium::unsigned_object_id_type aId) const noexcept {
        const TEntry* entries = iEntries.data();
        const size_t count = iEntries.size();
        size_t low = 0, high = count;
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (entries[middle].first < aId) low = middle + 1;
            else high = middle;
        }
        return low < count && entries[low].first == aId ? low : count;
    }
    std::vector<TEntry> iEntries;
};

}  // namespace test
