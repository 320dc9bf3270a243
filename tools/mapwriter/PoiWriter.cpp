/*
 * Sorts tagged objects into categories of points of interest and packs the points into a binary
 * database. PoiCategoryFromTags picks an id by the first matching rule, MergeDuplicatePois folds
 * repeated points together, and WritePoiDatabase orders the points of a category by place and cuts
 * them into blocks with bounding rectangles. The id is what ties the steps together: the writer
 * throws on a point whose category is not in the list it is given. Names and phone numbers travel
 * as one stored text, and equal texts are written once.
 */
#include "tools/mapwriter/PoiWriter.h"

#include "tools/mapwriter/OsmTags.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

namespace mapwriter {

namespace {

constexpr int32_t KNameText = 1708;  // IDS_POITYPENAMEnn is 1708 + nn

// The order of the rows decides when several match. An object with amenity=fuel and
// shop=convenience becomes 7311 because the fuel row comes first, and the "*" row of shop has to
// stay behind the other shop rows, or a bakery would become 9361 instead of 9363.
struct TTagRule {
    const char* iKey;
    const char* iValues;  // separated by '|'; "*" any value
    int32_t iId;
};

// First match wins: the table of docs/formats/poi-database.md.
const TTagRule KRules[] = {
    {"highway", "speed_camera", 9150},
    {"amenity", "fuel", 7311},
    {"amenity", "restaurant", 7315},
    {"amenity", "fast_food|food_court", 9380},
    {"amenity", "cafe|pub|bar|biergarten|ice_cream", 9376},
    {"amenity", "nightclub", 9377},
    {"amenity", "parking", 7369},  // 7313 by the parking tag, see below
    {"tourism", "hotel|motel|hostel|guest_house|apartment", 7314},
    {"tourism", "information", 7316},
    {"tourism", "museum|gallery", 7317},
    {"tourism", "attraction", 7376},
    {"tourism", "viewpoint", 7337},
    {"tourism", "theme_park", 7331},
    {"tourism", "zoo|aquarium", 7367},
    {"tourism", "camp_site|caravan_site", 7360},
    {"amenity", "theatre|arts_centre", 7318},
    {"amenity", "cinema", 7342},
    {"amenity", "casino", 7341},
    {"amenity", "hospital|clinic", 7321},
    {"amenity", "doctors", 9373},
    {"amenity", "dentist", 9374},
    {"amenity", "pharmacy", 7326},
    {"amenity", "veterinary", 9375},
    {"amenity", "police", 7322},
    {"amenity", "fire_station", 7392},
    {"amenity", "post_office", 7324},
    {"amenity", "bank", 7328},
    {"amenity", "atm", 7397},
    {"amenity", "embassy", 7365},
    {"amenity", "place_of_worship", 7339},
    {"amenity", "townhall", 7323},
    {"amenity", "courthouse", 7372},
    {"amenity", "library", 7319},
    {"amenity", "university|college", 9367},
    {"amenity", "school|kindergarten", 7404},
    {"amenity", "bus_station", 9352},
    {"amenity", "taxi", 7399},
    {"amenity", "ferry_terminal", 7352},
    {"amenity", "car_rental", 7312},
    {"amenity", "car_wash", 7395},
    {"amenity", "charging_station", 7398},
    {"shop", "car_repair|tyres", 7310},
    {"shop", "car|motorcycle", 7335},
    {"shop", "mall|department_store", 7373},
    {"shop", "supermarket|convenience|greengrocer", 9362},
    {"shop", "bakery|pastry|confectionery", 9363},
    {"shop", "clothes|shoes|boutique|fashion", 9364},
    {"shop", "books|newsagent|stationery", 9365},
    {"shop", "electronics|mobile_phone|computer", 9366},
    {"shop", "*", 9361},
};

// Tells whether a tag value is one of the alternatives of a rule. The value is taken as a whole,
// so a list such as "cafe;bar" matches none of them; "*" accepts anything except an empty value
// and "no".
bool ValueIn(const char* aValue, const char* aList) {
    if (std::strcmp(aList, "*") == 0) return aValue[0] != 0 && std::strcmp(aValue, "no") != 0;
    const size_t n = std::strlen(aValue);
    for (const char* p = aList; *p;) {
        const char* end = std::strchr(p, '|');
        const size_t len = end ? size_t(end - p) : std::strlen(p);
        // The lengths must agree as well as the characters, or "car" would match the start of
        // "car_repair".
        if (len == n && std::strncmp(p, aValue, n) == 0) return true;
        if (!end) break;
        p = end + 1;
    }
    return false;
}

// Overwrites four bytes in place, low byte first; the buffer must already reach to aAt + 4.
void PutAt(TBytes& aOut, size_t aAt, uint32_t aWord) {
    for (int i = 0; i < 4; ++i) aOut[aAt + size_t(i)] = uint8_t(aWord >> (8 * i));
}

// The point's place on a Z-order curve of 64-unit cells: near points stay
// near in the order, so that a block covers a small rectangle.
uint64_t ZOrder(int32_t aX, int32_t aY) {
    // The offset moves the signed range to 0 and up without changing its order, so -1 falls in
    // cell 33554431 and 0 in the next one. Dropping six bits leaves the 26 that the loop below
    // reads.
    const uint32_t x = uint32_t(int64_t(aX) + 0x80000000LL) >> 6, y = uint32_t(int64_t(aY) + 0x80000000LL) >> 6;
    uint64_t z = 0;
    // The bits of x go to the even places and those of y to the odd ones: x = 3 and y = 1 give 7.
    for (int b = 0; b < 26; ++b) z |= uint64_t((x >> b) & 1) << (2 * b) | uint64_t((y >> b) & 1) << (2 * b + 1);
    return z;
}

} // namespace

// The list is built on the first call and shared by later ones. It has a row for each id in KRules
// and for 7313, so points classified by PoiCategoryFromTags can be written with it; a rule with a
// new id needs a row here too.
const std::vector<TPoiCategoryDesc>& StandardPoiCategories() {
    static const std::vector<TPoiCategoryDesc> KCategories = [] {
        struct TRow {
            int32_t iId, iParent;
            uint32_t iFlags;
            const char* iName;
            int32_t iNn;  // IDS_POITYPENAMEnn, 0 none
        };
        const TRow rows[] = {
            {7311, -1, KPoiFuelPrices, "Petrol station", 5},
            {7315, -1, 0, "Restaurant", 31},
            {9380, 7315, 0, "Fast food", 69},
            {9376, -1, 0, "Cafe or pub", 68},
            {9377, -1, 0, "Nightlife", 24},
            {7369, -1, 0, "Open parking area", 28},
            {7313, 7369, 0, "Parking garage", 27},
            {7314, -1, 0, "Hotel", 17},
            {7316, -1, 0, "Tourist information", 38},
            {7317, -1, 0, "Museum", 23},
            {7376, -1, 0, "Tourist attraction", 37},
            {7337, -1, 0, "Scenic view", 61},
            {7331, -1, 0, "Amusement park", 2},
            {7367, -1, 0, "Zoo", 42},
            {7360, -1, 0, "Campsite", 44},
            {7318, -1, 0, "Theatre", 36},
            {7342, -1, 0, "Cinema", 11},
            {7341, -1, 0, "Casino", 10},
            {7321, -1, 0, "Hospital", 22},
            {9373, -1, 0, "Doctor", 48},
            {9374, -1, 0, "Dentist", 49},
            {7326, -1, 0, "Pharmacy", 55},
            {9375, -1, 0, "Veterinarian", 50},
            {7322, -1, 0, "Police station", 40},
            {7392, -1, 0, "Fire station", 86},
            {7324, -1, 0, "Post office", 29},
            {7328, -1, 0, "Bank", 3},
            {7397, -1, 0, "Cash machine", 56},
            {7365, -1, 0, "Embassy", 41},
            {7339, -1, 0, "Place of worship", 52},
            {7323, -1, 0, "Town hall", 46},
            {7372, -1, 0, "Courthouse", 51},
            {7319, -1, 0, "Library", 19},
            {9367, -1, 0, "University", 39},
            {7404, -1, 0, "School", 84},
            {9352, -1, 0, "Bus station", 7},
            {7399, -1, 0, "Taxi rank", 79},
            {7352, -1, 0, "Ferry terminal", 15},
            {7312, -1, 0, "Car rental", 9},
            {7395, -1, 0, "Car wash", 75},
            {7398, -1, 0, "Charging station", 78},
            {7310, -1, 0, "Car repair shop", 54},
            {7335, -1, 0, "Car dealer", 8},
            {7373, -1, 0, "Shopping centre", 32},
            {9361, -1, 0, "Shop", 57},
            {9362, 9361, 0, "Supermarket", 70},
            {9363, 9361, 0, "Bakery", 71},
            {9364, 9361, 0, "Clothes shop", 74},
            {9365, 9361, 0, "Bookshop", 72},
            {9366, 9361, 0, "Electronics shop", 73},
            {9150, -1, KPoiSharedWarning | KPoiSafetyCamera, "Speed camera", 0},
        };
        std::vector<TPoiCategoryDesc> out;
        for (const TRow& r : rows) {
            TPoiCategoryDesc c;
            c.iId = r.iId;
            c.iParent = r.iParent;
            c.iFlags = r.iFlags;
            c.iName = r.iName;
            // The petrol station, with 5, gets text 1713; the speed camera has no numbered text
            // and is marked as using its own name.
            c.iNameText = r.iNn ? KNameText + r.iNn : KPoiOwnNameText;
            // The map drawing skips a category whose display level lies
            // below the view's effective scale: every point is drawn up to
            // views of a few kilometres across.
            c.iDisplayLevel = KStandardPoiDisplayLevel;
            out.push_back(c);
        }
        return out;
    }();
    return KCategories;
}

// Gives the category id, or 0 when no rule matches. aClass may be null; otherwise it is set to 0
// first, so that only a speed camera leaves a speed in it.
int32_t PoiCategoryFromTags(const TTagLookup& aTags, int32_t* aClass) {
    if (aClass) *aClass = 0;
    // The rules name a handful of keys between them: each is looked up once
    // (every building of a town comes through here), not once a rule.
    static const auto KKeys = [] {
        struct TKeys {
            std::vector<const char*> iNames;
            std::vector<size_t> iOfRule;
        } keys;
        // Numbers the keys in the order they first appear: highway 0, amenity 1, tourism 2, shop
        // 3. iOfRule runs parallel to KRules and leads from a rule to its key's value.
        for (const TTagRule& rule : KRules) {
            size_t k = 0;
            while (k < keys.iNames.size() && std::strcmp(keys.iNames[k], rule.iKey) != 0) ++k;
            if (k == keys.iNames.size()) keys.iNames.push_back(rule.iKey);
            keys.iOfRule.push_back(k);
        }
        return keys;
    }();
    // There cannot be more keys than rules, so this size is enough; only the first
    // KKeys.iNames.size() entries are filled and may be read.
    const char* values[std::size(KRules)];
    bool any = false;
    // The |= does not stop at the first hit as || would, which would leave later entries unset.
    // The pointers are kept while other keys are looked up, so aTags must return ones that survive
    // further calls.
    for (size_t k = 0; k < KKeys.iNames.size(); ++k) any |= (values[k] = aTags(KKeys.iNames[k])) != nullptr;
    if (!any) return 0;
    for (size_t r = 0; r < std::size(KRules); ++r) {
        const TTagRule& rule = KRules[r];
        const char* value = values[KKeys.iOfRule[r]];
        if (!value || !ValueIn(value, rule.iValues)) continue;
        if (rule.iId == 7369) {
            const char* kind = aTags("parking");
            // Only these two values make a garage; other parking, or parking without this tag,
            // stays 7369.
            if (kind && (std::strcmp(kind, "multi-storey") == 0 || std::strcmp(kind, "underground") == 0)) return 7313;
        }
        if (rule.iId == 9150 && aClass) {
            // A camera with maxspeed=50 gets class 50; a speed of 256 or more gives 0, the same as
            // no speed.
            const int32_t speed = ParseSpeed(aTags("maxspeed"));
            *aClass = speed > 0 && speed < 256 ? speed : 0;
        }
        return rule.iId;
    }
    return 0;
}

// Joins name and phone with '>', which is why that character becomes '-' in the name and is
// dropped from the phone. A leading plus is left out and a number without one is marked by it:
// "Cafe" with "+377 93" gives "Cafe>377 93", with "112" it gives "Cafe>+112".
std::string PoiStoredText(const std::string& aName, const std::string& aPhone) {
    std::string name = aName;
    std::replace(name.begin(), name.end(), '>', '-');
    // Several numbers ("+377 ...; +377 ..."): the first.
    std::string phone;
    // Without a semicolon find gives npos, and substr then takes the whole string.
    for (char c : aPhone.substr(0, aPhone.find(';')))
        if (c != '>') phone.push_back(c);
    while (!phone.empty() && phone.front() == ' ') phone.erase(phone.begin());
    while (!phone.empty() && phone.back() == ' ') phone.pop_back();
    if (phone.empty()) return name;
    if (phone.front() == '+') return name + ">" + phone.substr(1);
    return name + ">+" + phone;
}

// Keeps the first of several points with the same category and name that lie within
// KPoiSamePlaceMetres, and returns how many were dropped. Points without a name are kept as they
// are. Distances are measured to kept points only, so a row of close points does not merge into
// one across a longer stretch.
int32_t MergeDuplicatePois(std::vector<TPoiDesc>& aPoints) {
    // The kept points of each category and name, in the order given.
    std::map<std::pair<int32_t, std::string>, std::vector<size_t>> kept;
    std::vector<TPoiDesc> out;
    out.reserve(aPoints.size());
    int32_t merged = 0;
    for (TPoiDesc& p : aPoints) {
        if (p.iName.empty()) {
            out.push_back(std::move(p));
            continue;
        }
        std::vector<size_t>& same = kept[{p.iCategory, p.iName}];
        TPoiDesc* first = nullptr;
        for (size_t i : same) {
            // Map units are 1/100,000 degree: 1.11 m north-south, and that
            // times the latitude's cosine east-west.
            const double lat = (out[i].iY + p.iY) / 2.0 / 100000.0 * M_PI / 180.0;
            // At 60 degrees latitude, 10 units are 11.1 m northwards but only about 5.6 m
            // eastwards.
            const double dx = (p.iX - out[i].iX) * 1.11195 * std::cos(lat), dy = (p.iY - out[i].iY) * 1.11195;
            if (std::hypot(dx, dy) <= KPoiSamePlaceMetres) {
                first = &out[i];
                break;
            }
        }
        if (first) {
            // The phone is the only thing taken over from the dropped point; the kept one retains
            // its position and other fields.
            if (first->iPhone.empty()) first->iPhone = p.iPhone;
            ++merged;
            continue;
        }
        // The index is taken before the push, so it is that of the point about to be added.
        same.push_back(out.size());
        out.push_back(std::move(p));
    }
    aPoints = std::move(out);
    return merged;
}

// Takes the points by value because it moves them into lists by category and sorts those. If an id
// occurs twice in aCategories, the later entry gets the points and the earlier one stays empty.
TBytes WritePoiDatabase(const std::vector<TPoiCategoryDesc>& aCategories, std::vector<TPoiDesc> aPoints) {
    if (aCategories.size() > size_t(KPoiMaxCategories)) throw std::invalid_argument("more than 338 categories");
    std::map<int32_t, size_t> indexOf;
    for (size_t i = 0; i < aCategories.size(); ++i) indexOf[aCategories[i].iId] = i;
    std::vector<std::vector<TPoiDesc>> byCategory(aCategories.size());
    // Without points the rectangle keeps right and bottom below left and top, which sets it apart
    // from one around a single point.
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    bool any = false;
    for (TPoiDesc& p : aPoints) {
        auto it = indexOf.find(p.iCategory);
        if (it == indexOf.end()) throw std::invalid_argument("a point of a category not in the list");
        if (!any) {
            left = right = p.iX;
            top = bottom = p.iY;
            any = true;
        }
        left = std::min(left, p.iX), right = std::max(right, p.iX);
        top = std::min(top, p.iY), bottom = std::max(bottom, p.iY);
        byCategory[it->second].push_back(std::move(p));
    }

    TBytes texts;
    std::map<std::string, uint32_t> textAt;
    // Returns the offset of a text in the pool, adding it with a closing zero on first use. An
    // empty text takes no space and gives 0xFFFFFFFF, since 0 is the offset of a real text.
    auto text = [&](const std::string& aText) -> uint32_t {
        if (aText.empty()) return 0xFFFFFFFFu;
        auto found = textAt.find(aText);
        if (found != textAt.end()) return found->second;
        const uint32_t at = uint32_t(texts.size());
        texts.insert(texts.end(), aText.begin(), aText.end());
        texts.push_back(0);
        textAt.emplace(aText, at);
        return at;
    };

    TBytes categories, blocks, points;
    uint32_t blockCount = 0, pointCount = 0;
    for (size_t c = 0; c < aCategories.size(); ++c) {
        const TPoiCategoryDesc& cat = aCategories[c];
        std::vector<TPoiDesc>& list = byCategory[c];
        // Points in the same cell have equal keys; the stable sort keeps them in the order given,
        // so the same input gives the same file.
        std::stable_sort(list.begin(), list.end(),
                         [](const TPoiDesc& a, const TPoiDesc& b) { return ZOrder(a.iX, a.iY) < ZOrder(b.iX, b.iY); });
        // The blocks of a category are written one after the other, so this number and a count are
        // enough to find them. A category without points gets a count of 0.
        const uint32_t firstBlock = blockCount;
        uint32_t fuelRecord = 0;
        for (size_t start = 0; start < list.size(); start += KPoiBlockPoints) {
            const size_t end = std::min(list.size(), start + KPoiBlockPoints);
            int32_t l = list[start].iX, t = list[start].iY, r = l, b = t;
            for (size_t i = start; i < end; ++i) {
                TPoiDesc& p = list[i];
                l = std::min(l, p.iX), r = std::max(r, p.iX), t = std::min(t, p.iY), b = std::max(b, p.iY);
                uint32_t info = p.iInfo;
                // Fuel points carry the top bit, a running number in bits 8 to 30 and the low byte
                // of their own info: the third one with info 5 gives 0x80000205. The number starts
                // at 0 in each category and follows the sorted order, not the order of the input.
                if (cat.iFlags & KPoiFuelPrices) info = 0x80000000u | (fuelRecord++ & 0x7FFFFF) << 8 | (info & 0xFF);
                PutLe32(points, uint32_t(p.iX));
                PutLe32(points, uint32_t(p.iY));
                PutLe32(points, text(PoiStoredText(p.iName, p.iPhone)));
                PutLe32(points, info);
            }
            for (int32_t v : {l, t, r, b}) PutLe32(blocks, uint32_t(v));
            // pointCount does not yet include this block, so it is the index of the block's first
            // point; adding the block's size earlier would shift it.
            PutLe32(blocks, pointCount);
            PutLe32(blocks, uint32_t(end - start));
            pointCount += uint32_t(end - start);
            ++blockCount;
        }
        PutLe32(categories, uint32_t(cat.iId));
        PutLe32(categories, uint32_t(cat.iParent));
        PutLe32(categories, cat.iFlags);
        PutLe32(categories, text(cat.iName));
        PutLe32(categories, uint32_t(cat.iNameText));
        PutLe32(categories, firstBlock);
        PutLe32(categories, blockCount - firstBlock);
        PutLe16(categories, uint32_t(cat.iDisplayLevel));
        // Fills the category record up to 32 bytes.
        PutLe16(categories, 0);
    }

    TBytes out(40, 0);
    std::memcpy(out.data(), "NPOI", 4);
    PutAt(out, 4, 1);
    PutAt(out, 8, uint32_t(aCategories.size()));
    PutAt(out, 12, pointCount);
    PutAt(out, 16, blockCount);
    PutAt(out, 20, uint32_t(texts.size()));
    PutAt(out, 24, uint32_t(left));
    PutAt(out, 28, uint32_t(top));
    PutAt(out, 32, uint32_t(right));
    PutAt(out, 36, uint32_t(bottom));
    // The header holds counts but no section offsets, so a reader has to work these out from the
    // order here and the record sizes: 32 bytes a category, 24 a block, 16 a point. With 2
    // categories and 3 blocks, the blocks start at byte 104 and the points at 176.
    for (const TBytes* part : {&categories, &blocks, &points, &texts}) out.insert(out.end(), part->begin(), part->end());
    return out;
}

} // namespace mapwriter
