// Finding a named place of the open map: a city by its name over the map's
// city table, with the city's centre point and centre node.
#pragma once
#include <cstdint>

#include "DataCore/Database/names/StreetNames.h"
#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"

class CData;
class Tdes;

// FindPlace flags.
constexpr int32_t KFindCitiesOnly = 0x1;  // districts are not places of their own

class CNameFinder : public CBase {
public:
    explicit CNameFinder(CData* aMap) : iMap(aMap) {}

    // Looks for the place called aName: first the city aCity (when 0 or
    // above), then every city of the table in order (only those of country
    // section aSection when that is 0 or above). Names are compared ignoring
    // case and accents, each cut to its significant length by aMode (the
    // mode flags of SignificantNameLength); every language of a name group
    // counts, aLanguage's first. 1 with the centre point and the centre node
    // (-1 when the table records none), 0 when no city has the name, -9000
    // when the map cannot be read.
    int32_t FindPlace(const Tdes& aName, int32_t aLanguage, int32_t aCity, int32_t aMode, int32_t aFlags,
                      TPoint* aOutPoint, int32_t* aOutNode, int32_t aSection = -1);
    // The city number of the last place found, -1 none.
    int32_t FoundCity() const { return iFoundCity; }

private:
    // 1 when city aCity is called aName, 0 when not, -9000.
    int32_t CityHasName(int32_t aCity, const Tdes& aName, int32_t aLanguage, int32_t aMode, int32_t aFlags,
                        int32_t aSection);

    CData* iMap;
    int32_t iFoundCity = -1;
};

// The open map's place lookup (CData::SetPlaceFinder) done by a name finder:
// the city's centre node, 1 when the place is found and has one.
class TNameFinderPlaces : public MPlaceFinder {
public:
    int32_t FindPlace(CData& aMap, const Tdes& aName, int32_t aLanguage, int32_t aSection, int32_t aCity,
                      int32_t* aOutNode) override;
};

// Makes the name search the place lookup of the maps made from now on and of
// their statistics step (SetDefaultPlaceFinder): the application, the tools
// and the tests call it before they open a map.
void InstallNameSearchPlaces();

// Makes the road-number parser the road-number services of the map display
// and the screens (SetRoadNumberServices): called where InstallNameSearchPlaces
// is.
void InstallRoadNumberParser();
