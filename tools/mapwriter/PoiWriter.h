// The point-of-interest database ("poi.dat", docs/formats/poi-database.md):
// the categories a compiled map always has, the OpenStreetMap tags that
// give each one, and the writer of the file.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"

namespace mapwriter {

// A tag's value by key, null when absent (as OsmTags.h looks tags up).
using TTagLookup = std::function<const char*(const char* aKey)>;

constexpr uint32_t KPoiSharedWarning = 0x1;
constexpr uint32_t KPoiSafetyCamera = 0x2;
constexpr uint32_t KPoiFuelPrices = 0x4;
constexpr uint32_t KPoiUniqueNames = 0x8;
constexpr int32_t KPoiOwnNameText = 540;
constexpr int32_t KPoiMaxCategories = 338;
constexpr int32_t KPoiBlockPoints = 64;
constexpr uint32_t KPoiNoDescription = 0x7FFFFFu << 8;

struct TPoiCategoryDesc {
    int32_t iId = 0;
    int32_t iParent = -1;
    uint32_t iFlags = 0;
    std::string iName;                   // UTF-8
    int32_t iNameText = KPoiOwnNameText;  // language string number
    int32_t iDisplayLevel = 0;
};

// The display level of the compiler's categories: the largest effective
// map scale at which their points are drawn.
constexpr int32_t KStandardPoiDisplayLevel = 128;

struct TPoiDesc {
    int32_t iCategory = 0;  // the category's id
    int32_t iX = 0, iY = 0;
    std::string iName;      // UTF-8, may be empty
    std::string iPhone;     // as given ("+377 93 30 20 57"), may be empty
    uint32_t iInfo = KPoiNoDescription;  // the info word; the writer numbers fuel records
    int64_t iSourceId = 0;  // the source's id (positive node, negative way), for reports
};

// The categories of a compiled map, in file order.
const std::vector<TPoiCategoryDesc>& StandardPoiCategories();

// The category id of a node's or way's tags, 0 when the tags name none of
// the table's; *aClass gets the point's class (a camera's limit).
int32_t PoiCategoryFromTags(const TTagLookup& aTags, int32_t* aClass = nullptr);

// A point's text as the file stores it: the name ('>' turned into '-'),
// then '>' and the phone in the stored form (given with '+': without it;
// otherwise with a '+' in front). Empty when both are empty.
std::string PoiStoredText(const std::string& aName, const std::string& aPhone);

// A place that the source maps twice (a node and the building that holds
// it, or two nodes at one spot): points of one category with the same name
// at most this far apart.
constexpr double KPoiSamePlaceMetres = 50.0;

// Keeps each such place once: the first given (so that a node, read before
// the ways, stands for its building), with the other's phone when it has
// none. Unnamed points are all kept. Returns the number of points left out.
int32_t MergeDuplicatePois(std::vector<TPoiDesc>& aPoints);

// The file of the categories and their points (in any order: the writer
// groups them by category and into blocks). The points of categories with
// fuel prices get their fuel record number, in the order written. Throws
// std::invalid_argument for a point of a category not in the list or more
// than 338 categories.
TBytes WritePoiDatabase(const std::vector<TPoiCategoryDesc>& aCategories, std::vector<TPoiDesc> aPoints);

} // namespace mapwriter
