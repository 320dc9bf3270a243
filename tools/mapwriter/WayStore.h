// The ways of a map as the builder keeps them until the map is written. A
// large extract has millions of ways, most of them a few points with no
// name: each is kept in a few words, the points of all of them in one
// array, and the rarer parts (names, road number, lanes) only for the ways
// that have them.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/mapwriter/MapBuilder.h"
#include "tools/mapwriter/ScratchSpace.h"

namespace mapwriter {

// One way read back: the values the builder uses, as given (the small ones
// saturated to a byte, which keeps every check and comparison the same).
struct TWayView {
    std::span<const int32_t> iPoints;
    int32_t iClass = 0;
    int32_t iForm = 0;
    EOneWay iOneWay = EOneWay::EBoth;
    int32_t iSpeed = 0;
    int32_t iProfileSpeed = 0;
    int32_t iLevel = -1;
    int32_t iVerticalLevel = 0;
    uint32_t iFlags = 0;
    int64_t iSourceId = 0;
    const std::vector<TNameText>& iNames;
    const std::string& iRoadNumber;
    const std::vector<uint32_t>* iLanes;  // two: along and against the point order
    const int32_t* iJunctionViews;        // two
};

class CWayStore {
public:
    // The many small parts in aSpace's arrays (null: on the heap).
    explicit CWayStore(CScratchSpace* aSpace = nullptr) : iWays(aSpace), iPoints(aSpace) {}

    // Adds the way with the speeds given (a ferry's from its timetable);
    // returns its number.
    int32_t Add(const TWayDesc& aWay, int32_t aSpeed, int32_t aProfileSpeed) {
        if (iPoints.size() + aWay.iPoints.size() > UINT32_MAX) throw std::length_error("too many way points");
        TStored stored;
        stored.iFirstPoint = uint32_t(iPoints.size());
        stored.iPointCount = uint32_t(aWay.iPoints.size());
        iPoints.append(aWay.iPoints.begin(), aWay.iPoints.end());
        stored.iSpeed = aSpeed;
        stored.iProfileSpeed = aProfileSpeed;
        stored.iFlags = aWay.iFlags;
        stored.iSourceId = aWay.iSourceId;
        stored.iClass = Byte(aWay.iClass);
        stored.iForm = Byte(aWay.iForm);
        stored.iOneWay = Byte(int32_t(aWay.iOneWay));
        stored.iLevel = Byte(aWay.iLevel);
        stored.iVerticalLevel = Byte(aWay.iVerticalLevel);
        const bool extra = !aWay.iNames.empty() || !aWay.iRoadNumber.empty() || !aWay.iLanes[0].empty() ||
                           !aWay.iLanes[1].empty() || aWay.iJunctionViews[0] != -1 || aWay.iJunctionViews[1] != -1;
        if (extra) {
            stored.iExtra = int32_t(iExtras.size());
            TExtra& more = iExtras.emplace_back();
            more.iNames = aWay.iNames;
            more.iRoadNumber = aWay.iRoadNumber;
            more.iLanes[0] = aWay.iLanes[0];
            more.iLanes[1] = aWay.iLanes[1];
            more.iJunctionViews[0] = aWay.iJunctionViews[0];
            more.iJunctionViews[1] = aWay.iJunctionViews[1];
        }
        iWays.push_back(stored);
        return int32_t(iWays.size()) - 1;
    }

    size_t size() const { return iWays.size(); }

    TWayView operator[](size_t aWay) const {
        const TStored& s = iWays[aWay];
        const TExtra& more = s.iExtra >= 0 ? iExtras[size_t(s.iExtra)] : None();
        return TWayView{std::span<const int32_t>(iPoints.data() + s.iFirstPoint, s.iPointCount),
                        s.iClass,
                        s.iForm,
                        EOneWay(s.iOneWay),
                        s.iSpeed,
                        s.iProfileSpeed,
                        s.iLevel,
                        s.iVerticalLevel,
                        s.iFlags,
                        s.iSourceId,
                        more.iNames,
                        more.iRoadNumber,
                        more.iLanes,
                        more.iJunctionViews};
    }

    void SetForm(size_t aWay, int32_t aForm) { iWays[aWay].iForm = Byte(aForm); }

private:
    static int8_t Byte(int32_t aValue) { return int8_t(aValue < -128 ? -128 : aValue > 127 ? 127 : aValue); }

    struct TStored {
        uint32_t iFirstPoint = 0;
        uint32_t iPointCount = 0;
        int32_t iSpeed = 0;
        int32_t iProfileSpeed = 0;
        uint32_t iFlags = 0;
        int32_t iExtra = -1;  // in iExtras, -1 none
        int64_t iSourceId = 0;
        int8_t iClass = 0, iForm = 0, iOneWay = 0, iLevel = -1, iVerticalLevel = 0;
    };
    struct TExtra {
        std::vector<TNameText> iNames;
        std::string iRoadNumber;
        std::vector<uint32_t> iLanes[2];
        int32_t iJunctionViews[2] = {-1, -1};
    };
    static const TExtra& None() {
        static const TExtra none;
        return none;
    }

    CScratchVector<TStored> iWays;
    CScratchVector<int32_t> iPoints;
    std::vector<TExtra> iExtras;
};

} // namespace mapwriter
