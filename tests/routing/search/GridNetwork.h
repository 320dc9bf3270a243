// A generated road network for route checks: a square grid of streets with
// main roads every fifth and tenth line (on road levels 0, 3 and 5), one-way
// streets, ferries across it and no-turn restrictions at random junctions,
// all drawn from one seed. It is written as a map by the map writer, or as
// OpenStreetMap XML for programs that read that.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace test {

struct TGridNetwork {
    struct TWay {
        std::vector<int32_t> iPoints;  // point numbers
        int32_t iClass = 6;
        int32_t iOneWay = 0;  // 1 along the points, 2 against
        bool iFerry = false;
    };
    struct TRestriction {
        int32_t iFromWay, iViaPoint, iToWay;
    };
    int32_t iSide = 0;
    std::vector<std::pair<int32_t, int32_t>> iPoints;  // x, y in 1/100,000 degree
    std::vector<TWay> iWays;
    std::vector<TRestriction> iRestrictions;

    // aSide x aSide junctions about 150 m apart, with aFerries ferries and
    // aRestrictions no-turn restrictions.
    static TGridNetwork Make(int32_t aSide, int32_t aFerries, int32_t aRestrictions, uint32_t aSeed);
    int32_t Point(int32_t aColumn, int32_t aRow) const { return aRow * iSide + aColumn; }

    // Writes a map folder with the map writer; false with aError on failure.
    // aNodeOfPoint receives each point's node number.
    bool WriteMap(const std::string& aFolder, std::string& aError, std::vector<int32_t>& aNodeOfPoint,
                  int32_t* aRestrictionsKept = nullptr) const;
    // OpenStreetMap XML of the same roads.
    void WriteOsmXml(std::ostream& aOut) const;
};

}  // namespace test
