// What the map life cycle hands to the rest of the system: the observers
// told of map changes, the country list of the open map and the table of
// country names and images by three-letter code.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

// Told of map changes; the generation identifies each opening, so that an
// observer can tell stale work from current.
class IDatabaseObserver {
public:
    virtual ~IDatabaseObserver() = default;
    virtual void OnMapLoading() = 0;
    virtual void OnMapOpened(int32_t aGeneration) = 0;
    virtual void OnMapClosing(int32_t aGeneration) = 0;
    virtual void OnMapClosed(int32_t aGeneration) = 0;
};

// Told when the point-of-interest types of the open map change.
class IPOITypeListObserver {
public:
    virtual ~IPOITypeListObserver() = default;
    virtual void OnPoiTypeListChanged() = 0;
};

// One entry of the open map's country list.
struct TMapCountry {
    int32_t iRegionIndex = 0;  // index of the country record in the map
    char iCode[4] = {};        // three letters and a zero
    Tbuf<112> iName;           // display name
    int32_t iImage = 0;        // resource number: group * 65536 + item
    int32_t iSpeechData = 0;   // 1 when the speech-recognition file exists
};

// The built-in row for a code: 1 with the string name of its display name
// and its image, or 0 (image group 172 item 0) for a code not in the table.
int32_t LookUpCountryName(const char* aCode, const char** aStringName, int32_t* aImage);
constexpr int32_t KUnknownCountryImage = 172 * 65536;
// Sorts by name, folded: for each i from 1 and each j below it, entries j
// and i change places when j compares greater (not stable for equal names).
void SortCountries(TMapCountry* aEntries, int32_t aCount);

// The label-font layout of the map renderer for a screen: 0 small (width
// up to 208), 2 large (at least 480 x 480), else 1 medium; aSizes gets the
// font size index of each of the nine slots (the pair of a slot is the
// label-font pair of that index).
int32_t LabelFontLayout(int32_t aWidth, int32_t aHeight, int32_t aSizes[9]);
