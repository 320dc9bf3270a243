// An independent road graph read straight from an OpenStreetMap file, for
// checking routes on a compiled map against what the source data say. It
// shares nothing with the map compiler: it reads the tags itself, keeps the
// OpenStreetMap nodes as they are and measures ways on the sphere, so a
// route that disagrees with it points at the compiler, the map or the
// search, not at a shared mistake.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace test {

// Whether a tag's value is one of aAny (false for a missing tag).
bool Is(const char* aValue, std::initializer_list<const char*> aAny);
// Roads the public drives on, as OpenStreetMap tags them.
bool IsCarHighway(const char* aHighway);

class TOsmRoads {
public:
    // Who travels: a car keeps to the roads open to all traffic and to their
    // one-way rules; a walker (or cyclist) may use any road but motorways
    // and roads closed to walkers, in either direction. A map that carries
    // no rules for walkers lets them on every road but motorways
    // (EAnyWalker).
    enum class ETraveller { ECar, EWalker, EAnyWalker };

    // Reads the roads of an .osm.pbf (or .osm) file; false and a message
    // when it cannot be read.
    bool Read(const std::string& aFile, std::string& aError);

    int32_t NodeCount() const { return int32_t(iLat.size()); }
    // Node positions in 1/100,000 degree, rounded.
    int32_t X(int32_t aNode) const;
    int32_t Y(int32_t aNode) const;
    int64_t OsmId(int32_t aNode) const { return iOsmId[size_t(aNode)]; }
    // Nodes the traveller may start or end at: on a road open to it.
    std::vector<int32_t> Nodes(ETraveller aTraveller) const;
    // Metres of the shortest way from node a to node b, -1 when none. Each
    // way is searched once: the tests ask again for the ways they chose
    // their pairs by.
    double ShortestMetres(int32_t aFrom, int32_t aTo, ETraveller aTraveller) const;

private:
    struct TEdge {
        int32_t iTo;
        double iMetres;
        bool iCar;     // a car may drive it this way
        bool iWalker;  // a walker may go along it
        bool iNoMotorway;  // a road but a motorway
    };
    std::vector<double> iLat, iLon;
    std::vector<int64_t> iOsmId;
    std::vector<std::vector<TEdge>> iEdges;
    double SearchShortest(int32_t aFrom, int32_t aTo, ETraveller aTraveller) const;
    mutable std::map<std::tuple<int32_t, int32_t, ETraveller>, double> iShortest;
};

// Metres between two points on the sphere (degrees).
double SphereMetres(double aLat1, double aLon1, double aLat2, double aLon2);

}  // namespace test
