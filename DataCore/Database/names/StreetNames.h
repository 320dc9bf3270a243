// Street names in the user's language and style, and the texts built from
// them: display names of lines and nodes, the street names at a node, city
// names, and the spoken forms of line names. The operations are members of
// CData (Data.h); this header holds the values they take.
#pragma once
#include <cstdint>

class Tdes;
class CData;

// Styles of CData::GetStreetName.
enum ENameStyle : int32_t {
    ENameStyleStreet = 0,      // capitalised
    ENameStyleUpper = 1,       // capitalised, trailing "(...)" cut, upper case
    ENameStylePlace = 2,       // capitalised; two-letter codes by region
    ENameStyleJoined = 3,      // capitalised, the first " - " becomes "-"
    ENameStyleWordStarts = 4,  // word starts upper-cased only
    ENameStylePrintable = 5,   // as stored, unprintable characters as spaces, a character 0 appended
    ENameStyleFolded = 6,      // folded (case and accents) for comparison
};

// CData::GetLineStreetName flags (besides the style in bits 0-3).
constexpr uint32_t KLineNameNoRoadNumber = 0x10;
constexpr uint32_t KLineNameNoStreetName = 0x20;

// CData::GetNodeDisplayName flags.
constexpr uint32_t KNodeNameFromLines = 0x1;
constexpr uint32_t KNodeNameKindFallback = 0x2;
constexpr uint32_t KNodeNameAddKind = 0x4;
constexpr uint32_t KNodeNamePlain = 0x8;

// The languages a name is chosen by: the display language and, when the
// display language has an order of preference, the next language in it (map
// language indexes, -1 none).
struct TNamePreference {
    int32_t iDisplay = -1;
    int32_t iSecond = -1;
};

// The name search's place lookup: finds the node of a named place (a city by
// its name, its language, its country section and its city number). 1 with
// the node number, 0 when not found.
class MPlaceFinder {
public:
    virtual ~MPlaceFinder() = default;
    virtual int32_t FindPlace(CData& aMap, const Tdes& aName, int32_t aLanguage, int32_t aSection, int32_t aCity,
                              int32_t* aOutNode) = 0;
};

// The place lookup that maps start with and that the map statistics of an
// opening map ask: the name search's, which stands on the map database and so
// is installed from above by what links both (the application, the tools and
// the tests that open maps). Null while none is installed; a map then finds
// no place by name.
void SetDefaultPlaceFinder(MPlaceFinder* aFinder);
MPlaceFinder* DefaultPlaceFinder();
