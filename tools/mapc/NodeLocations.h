// The node locations of a file for its ways, in an index that libosmium's
// location handler fills and reads. The nodes are kept as they come (one
// array, appended to: the nodes' reading waits for nothing else) and put in
// an open table of ids, made at its full size at once, before the first way
// (or at the first look-up after more nodes, in a file that is not sorted
// by type).
// A way's nodes are looked up at random among all the file's nodes; a
// bisection of the nodes in id order missed the cache at each of its steps
// and was the costliest step of reading the ways, where the table takes one
// look, mostly. Runs of consecutive ids lie side by side in it, so that the
// nodes of a way drawn in one go share their cache lines.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include <osmium/index/map.hpp>
#include <osmium/osm/location.hpp>
#include <osmium/osm/types.hpp>

#include "tools/mapwriter/IdSlots.h"

namespace mapc {

class CNodeLocations : public osmium::index::map::Map<osmium::unsigned_object_id_type, osmium::Location> {
public:
    void set(const osmium::unsigned_object_id_type aId, const osmium::Location aLocation) final {
        iGiven.push_back(TSlot{aId + 1, aLocation.x(), aLocation.y()});
    }

    // Puts the nodes given so far in the table, which the first look-up
    // would do (the compile calls it before the first way, where a failure
    // to get the memory is an error of the compile's own).
    void Prepare() {
        if (!iGiven.empty()) Take();
    }

    // The node's location; an invalid one when the file has no such node.
    // A node given twice keeps its first location, as a sorted file's first
    // copy is the one read.
    osmium::Location get_noexcept(const osmium::unsigned_object_id_type aId) const noexcept final {
        if (!iGiven.empty()) Take();
        if (iSlots.empty()) return osmium::Location();
        const TSlot& slot = iSlots[Slot(aId + 1)];
        return slot.iKey == 0 ? osmium::Location() : osmium::Location(slot.iX, slot.iY);
    }

    osmium::Location get(const osmium::unsigned_object_id_type aId) const final {
        const osmium::Location location = get_noexcept(aId);
        if (!location.valid()) throw osmium::not_found{aId};
        return location;
    }

    size_t size() const noexcept final { return iCount + iGiven.size(); }
    size_t used_memory() const noexcept final { return (iSlots.size() + iGiven.capacity()) * sizeof(TSlot); }

    void clear() final {
        TSlots().swap(iSlots);
        std::vector<TSlot>().swap(iGiven);
        iCount = 0;
    }

    // The table needs no order (the location handler asks for one after a
    // node whose id was lower than the one before).
    void sort() final {}

private:
    struct TSlot {
        uint64_t iKey = 0;  // the id + 1; 0 an empty slot
        int32_t iX = 0, iY = 0;
    };

    // The slot of aKey, or the empty one where it would go.
    size_t Slot(uint64_t aKey) const { return mapwriter::IdSlot(iSlots, aKey); }
    // The nodes given since the last look-up go into the table, grown
    // once to hold them all.
    void Take() const {
        size_t slots = std::max<size_t>(iSlots.size(), 1024);
        while ((iCount + iGiven.size()) * 4 > slots * 3) slots *= 2;
        if (slots != iSlots.size()) {
            TSlots old(slots);
            old.swap(iSlots);
            for (const TSlot& slot : old)
                if (slot.iKey != 0) iSlots[Slot(slot.iKey)] = slot;
        }
        for (const TSlot& given : iGiven) {
            TSlot& slot = iSlots[Slot(given.iKey)];
            if (slot.iKey != 0) continue;
            slot = given;
            ++iCount;
        }
        std::vector<TSlot>().swap(iGiven);
    }

    // The table's slots, zero (empty) as the system gives fresh memory (not
    // written over with zeros once more).
    class TSlots {
    public:
        TSlots() = default;
        explicit TSlots(size_t aSize) : iData(static_cast<TSlot*>(std::calloc(aSize, sizeof(TSlot)))), iSize(aSize) {
            if (!iData) throw std::bad_alloc();
        }
        ~TSlots() { std::free(iData); }
        TSlots(const TSlots&) = delete;
        TSlots& operator=(const TSlots&) = delete;
        void swap(TSlots& aOther) noexcept {
            std::swap(iData, aOther.iData);
            std::swap(iSize, aOther.iSize);
        }
        size_t size() const { return iSize; }
        bool empty() const { return iSize == 0; }
        TSlot& operator[](size_t aIndex) { return iData[aIndex]; }
        const TSlot& operator[](size_t aIndex) const { return iData[aIndex]; }
        const TSlot* begin() const { return iData; }
        const TSlot* end() const { return iData + iSize; }

    private:
        TSlot* iData = nullptr;
        size_t iSize = 0;
    };
    // The table, made at the first look-up after nodes were given (the
    // look-ups are the location handler's, on one thread).
    mutable TSlots iSlots;  // a power of two, at most three quarters full
    mutable size_t iCount = 0;
    mutable std::vector<TSlot> iGiven;  // in the order given
};

} // namespace mapc
