// The addresses of an OpenStreetMap extract, read with libosmium on their
// own, apart from the map compiler: every house number with its street,
// where it lies (a node, or the middle of the building that carries it) and
// the town a driver would name for it, for tests that look for them on the
// compiled map or type them into the screens.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace osmium::memory {
class Buffer;
}

namespace test {

struct TOsmAddress {
    std::string iObject;  // "n123" or "w456": the node or way that carries it
    std::string iStreet;  // addr:street, else addr:place
    std::string iNumber;  // one house number ("1;3" gives two addresses)
    // The town: addr:city when the object has one, else the municipality
    // (administrative boundary of level 8) the point lies in; empty when
    // neither says.
    std::string iTown;
    double iLat = 0, iLon = 0;
    std::vector<std::pair<double, double>> iOutline;  // a building's (lat, lon), empty for a node

    // Metres from a point to the address: 0 inside its building.
    double MetresTo(double aLat, double aLon) const;
};

// Metres between two points on the sphere (degrees).
double AddressMetres(double aLat1, double aLon1, double aLat2, double aLon2);

// Every address of the file with a street and a number holding a digit;
// false with a message when the file cannot be read. aAlso (when given)
// is handed each buffer of the file's nodes and ways as the reading goes,
// the ways' node locations filled, so that a caller that reads them too
// need not read the file again.
bool ReadOsmAddresses(const std::string& aFile, std::vector<TOsmAddress>& aOut, std::string& aError,
                      const std::function<void(osmium::memory::Buffer&)>& aAlso = {});

}  // namespace test
