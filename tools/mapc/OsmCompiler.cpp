#include "tools/mapc/OsmCompiler.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/relations/relations_manager.hpp>
#include <osmium/visitor.hpp>

#include "DataCore/Database/names/MapLanguages.h"
#include "foundation/active/Active.h"
#include "foundation/text/Tdes.h"
#include "tools/mapc/BorderAreas.h"
#include "tools/mapc/NodeLocations.h"
#include "tools/mapc/OsmInput.h"
#include "tools/mapc/Progress.h"
#include "tools/mapwriter/OsmTags.h"
#include "tools/mapwriter/ScratchSpace.h"

namespace mapc {

const char KOsmAttribution[] = "\xC2\xA9 OpenStreetMap contributors, ODbL 1.0 (https://www.openstreetmap.org/copyright)";

namespace {

// OSM coordinates (1/10,000,000 degree) to map units (1/100,000 degree).
// The longest line mapc writes (metres): longer ways are split.
constexpr int32_t KOsmMaxLineLength = 1000;

int32_t MapUnits(int32_t aOsm) { return int32_t(aOsm >= 0 ? (int64_t(aOsm) + 50) / 100 : (int64_t(aOsm) - 50) / 100); }

mapwriter::TTagLookup Lookup(const osmium::TagList& aTags) {
    return [&aTags](const char* aKey) { return aTags.get_value_by_key(aKey); };
}

// The tags of one node or way laid out once for the many look-ups the tag
// rules make of them (a point of interest alone tries some fifty keys):
// walking libosmium's tag list measures every key and value again each time.
class TTagTable {
public:
    void Fill(const osmium::TagList& aTags) {
        iEntries.clear();
        for (const osmium::Tag& tag : aTags) iEntries.push_back({tag.key(), tag.value()});
    }
    // The value of the first tag with the key, as the tag list gives it.
    const char* Find(const char* aKey) const {
        for (const TEntry& entry : iEntries)
            if (entry.iKey[0] == aKey[0] && std::strcmp(entry.iKey, aKey) == 0) return entry.iValue;
        return nullptr;
    }
    mapwriter::TTagLookup Lookup() const {
        return [this](const char* aKey) { return Find(aKey); };
    }

private:
    struct TEntry {
        const char* iKey;
        const char* iValue;
    };
    std::vector<TEntry> iEntries;
};

using TRing = std::vector<std::pair<int32_t, int32_t>>;
// The node locations of the file, filled by libosmium's location handler
// before the compile handler sees a node or way.
using TLocations = CNodeLocations;

// Ferry route relations (type=route, route=ferry or shuttle_train), read in
// the relations pass: their tags stand for the member ways that lack them
// (a crossing often says only on its relation that cars may not board).
class TFerryRelations : public osmium::handler::Handler {
public:
    void relation(const osmium::Relation& aRelation) {
        const osmium::TagList& tags = aRelation.tags();
        const char* route = tags.get_value_by_key("route");
        if (!tags.has_tag("type", "route") || !route ||
            (std::strcmp(route, "ferry") != 0 && std::strcmp(route, "shuttle_train") != 0))
            return;
        iTags.emplace_back();
        for (const osmium::Tag& tag : tags) iTags.back().emplace(tag.key(), tag.value());
        for (const osmium::RelationMember& member : aRelation.members())
            if (member.type() == osmium::item_type::way) iOfWay.emplace(member.positive_ref(), iTags.size() - 1);
    }
    void prepare_for_lookup() {}

    // The relation's tags for a way, null when the way is in no ferry relation.
    const std::map<std::string, std::string>* Of(osmium::unsigned_object_id_type aWay) const {
        auto it = iOfWay.find(aWay);
        return it == iOfWay.end() ? nullptr : &iTags[it->second];
    }

private:
    std::vector<std::map<std::string, std::string>> iTags;
    std::unordered_map<osmium::unsigned_object_id_type, size_t> iOfWay;
};

// Turn restriction relations, read in the relations pass; they become the
// builder's restrictions once the ways are known.
struct TOsmRestriction {
    int64_t iId = 0;
    bool iOnly = false;
    std::vector<int64_t> iFrom, iTo, iViaWays;
    int64_t iViaNode = 0;  // 0 none
    bool iBadMember = false;  // a member of another type or role than a restriction has
};

class TRestrictionRelations : public osmium::handler::Handler {
public:
    explicit TRestrictionRelations(TCompileReport& aReport) : iReport(aReport) {}
    void relation(const osmium::Relation& aRelation) {
        if (!aRelation.tags().has_tag("type", "restriction")) return;
        ++iReport.iRestrictionRelations;
        const int32_t kind = mapwriter::RestrictionFromTags(Lookup(aRelation.tags()));
        if (kind == mapwriter::ENoRestriction) {
            ++iReport.iRestrictionsOther;
            return;
        }
        TOsmRestriction r;
        r.iId = aRelation.id();
        r.iOnly = kind == mapwriter::ERestrictionOnly;
        for (const osmium::RelationMember& member : aRelation.members()) {
            const bool way = member.type() == osmium::item_type::way;
            const char* role = member.role();
            if (way && std::strcmp(role, "from") == 0) r.iFrom.push_back(member.ref());
            else if (way && std::strcmp(role, "to") == 0) r.iTo.push_back(member.ref());
            else if (way && std::strcmp(role, "via") == 0) r.iViaWays.push_back(member.ref());
            else if (member.type() == osmium::item_type::node && std::strcmp(role, "via") == 0 && r.iViaNode == 0)
                r.iViaNode = member.ref();
            else if (std::strcmp(role, "location_hint") != 0) r.iBadMember = true;
        }
        iRestrictions.push_back(std::move(r));
    }
    void prepare_for_lookup() {}

    std::vector<TOsmRestriction>& Restrictions() { return iRestrictions; }

private:
    TCompileReport& iReport;
    std::vector<TOsmRestriction> iRestrictions;
};

class TCompileHandler : public osmium::handler::Handler {
public:
    TCompileHandler(mapwriter::CMapBuilder& aBuilder, const TCompileOptions& aOptions, TCompileReport& aReport,
                    const TFerryRelations& aFerries, const TLocations& aLocations)
        : iBuilder(aBuilder), iOptions(aOptions), iReport(aReport), iFerries(aFerries), iLocations(aLocations),
          iPoints(&aBuilder.Scratch()), iWayNumbers(&aBuilder.Scratch()) {
        iLanguageIndex = MapLanguageIndexOfCode(Tbuf<8>(aOptions.iLanguage.c_str()));
    }

    void node(const osmium::Node& aNode) {
        ++iReport.iOsmNodes;
        if (aNode.location().valid()) GrowNodeBox(aNode.location());
        const osmium::TagList& tags = aNode.tags();
        if (tags.empty()) return;
        iTags.Fill(tags);
        mapwriter::TPlaceDesc place;
        if (aNode.location().valid() && mapwriter::PlaceFromTags(iTags.Lookup(), iOptions.iLanguage, place)) {
            place.iX = MapUnits(aNode.location().x());
            place.iY = MapUnits(aNode.location().y());
            iBuilder.AddPlace(place);
            ++iReport.iPlaces;
        }
        if (aNode.location().valid()) AddAddress(iTags.Lookup(), {{{MapUnits(aNode.location().x()), MapUnits(aNode.location().y())}}});
        if (aNode.location().valid())
            AddPoi(tags, MapUnits(aNode.location().x()), MapUnits(aNode.location().y()), aNode.id());
    }

    // A point of interest of the tags (laid out in iTags), when they name a
    // category: its name and phone as the database stores them.
    void AddPoi(const osmium::TagList& aTags, int32_t aX, int32_t aY, int64_t aId) {
        int32_t pointClass = 0;
        const int32_t category = mapwriter::PoiCategoryFromTags(iTags.Lookup(), &pointClass);
        if (category == 0) return;
        mapwriter::TPoiDesc poi;
        poi.iCategory = category;
        poi.iX = aX;
        poi.iY = aY;
        poi.iSourceId = aId;
        if (const char* name = aTags["name"]) poi.iName = name;
        if (const char* phone = aTags["phone"] ? aTags["phone"] : aTags["contact:phone"]) poi.iPhone = phone;
        poi.iInfo = mapwriter::KPoiNoDescription | uint32_t(pointClass);
        iBuilder.AddPoi(poi);
        ++iReport.iPois;
    }

    // A closed way's point of interest lies at the mean of its distinct
    // nodes; a way cut by the extract's border gives none.
    void AddWayPoi(const osmium::Way& aWay) {
        if (!aWay.is_closed() || aWay.nodes().size() < 4) return;
        int64_t x = 0, y = 0, n = 0;
        for (size_t i = 0; i + 1 < aWay.nodes().size(); ++i) {
            const osmium::Location& at = aWay.nodes()[i].location();
            if (!at.valid()) return;
            x += MapUnits(at.x());
            y += MapUnits(at.y());
            ++n;
        }
        AddPoi(aWay.tags(), int32_t(x >= 0 ? (x + n / 2) / n : (x - n / 2) / n),
               int32_t(y >= 0 ? (y + n / 2) / n : (y - n / 2) / n), -aWay.id());
    }

    void way(const osmium::Way& aWay) {
        ++iReport.iOsmWays;
        iTags.Fill(aWay.tags());
        if (iTags.Find("addr:housenumber")) AddWayAddress(aWay);
        AddWayPoi(aWay);
        KeepForBorder(aWay);
        mapwriter::TWayDesc way;
        if (!mapwriter::WayFromTags(WayLookup(aWay), iOptions.iLanguage, way)) {
            const int32_t kind = mapwriter::FaceKindFromTags(iTags.Lookup());
            if (kind >= 0 && aWay.is_closed()) AddArea(aWay, kind);
            return;
        }
        way.iSourceId = aWay.id();
        for (const osmium::NodeRef& ref : aWay.nodes()) {
            const int32_t* point = iPoints.Find(ref.positive_ref());
            if (!point) {
                if (!ref.location().valid())
                    throw std::runtime_error("way " + std::to_string(aWay.id()) + " refers to node " +
                                             std::to_string(ref.ref()) + ", which is not in the file");
                const int32_t id = iBuilder.AddPoint(MapUnits(ref.location().x()), MapUnits(ref.location().y()));
                iPoints.Add(ref.positive_ref(), id);
                way.iPoints.push_back(id);
                continue;
            }
            way.iPoints.push_back(*point);
        }
        if (way.iPoints.size() < 2) return;
        const uint64_t id = aWay.positive_id();
        if (!iWayNumbers.empty() && iWayNumbers.back().iId >= id) iWayNumbersSorted = false;
        iWayNumbers.push_back(TWayNumber{id, iBuilder.AddWay(way)});
        ++(way.iClass >= 9 ? iReport.iFerryWays : iReport.iRoadWays);
        if (way.iLaneTags > 0) ++iReport.iLaneWays;
        if (way.iLaneTags < 0) ++iReport.iLaneTagsLeftOut;
    }

    // An area of a multipolygon relation: a face per outer ring, with the
    // ring's holes. Closed ways are taken in way() above.
    void area(const osmium::Area& aArea) {
        if (aArea.from_way()) return;
        if (aArea.tags().has_key("addr:housenumber")) AddAreaAddress(aArea);
        if (aArea.num_rings().first > 0) iBorder.Assembled(aArea.orig_id());
        auto points = [](const osmium::NodeRefList& aRing) {
            std::vector<std::pair<int32_t, int32_t>> out;
            for (const osmium::NodeRef& ref : aRing)
                if (ref.location().valid()) out.emplace_back(MapUnits(ref.location().x()), MapUnits(ref.location().y()));
            return out;
        };
        mapwriter::TMunicipalityDesc municipality;
        if (mapwriter::MunicipalityFromTags(Lookup(aArea.tags()), iOptions.iLanguage, municipality)) {
            for (const osmium::OuterRing& outer : aArea.outer_rings()) {
                municipality.iArea.push_back(points(outer));
                for (const osmium::InnerRing& inner : aArea.inner_rings(outer))
                    municipality.iArea.push_back(points(inner));
            }
            if (municipality.iArea.empty()) return;
            iBuilder.AddMunicipality(municipality);
            ++iReport.iMunicipalities;
            return;
        }
        mapwriter::TCountryDesc country;
        if (mapwriter::CountryFromTags(Lookup(aArea.tags()), iOptions.iLanguage, iOptions.iCountry, country)) {
            // A country whose whole boundary is in the extract: its places
            // get a section of their own.
            country.iLanguageIndex = iLanguageIndex;
            for (const osmium::OuterRing& outer : aArea.outer_rings()) {
                country.iArea.push_back(points(outer));
                for (const osmium::InnerRing& inner : aArea.inner_rings(outer)) country.iArea.push_back(points(inner));
            }
            if (country.iArea.empty()) return;
            iBuilder.AddCountry(country);
            ++iReport.iCountries;
            return;
        }
        const int32_t kind = mapwriter::FaceKindFromTags(Lookup(aArea.tags()));
        if (kind < 0) return;
        for (const osmium::OuterRing& outer : aArea.outer_rings()) {
            mapwriter::TAreaDesc area;
            area.iKind = kind;
            area.iRings.push_back(points(outer));
            for (const osmium::InnerRing& inner : aArea.inner_rings(outer)) area.iRings.push_back(points(inner));
            iBuilder.AddFace(area);
            ++iReport.iAreas;
        }
    }

private:
    // The houses of an address at the centre of its outline (see Centre).
    void AddAddress(const mapwriter::TTagLookup& aTags, const std::vector<TRing>& aRings) {
        std::vector<std::string> numbers;
        mapwriter::THouseNumberDesc house;
        if (!mapwriter::AddressFromTags(aTags, numbers, house.iStreet)) return;
        const std::pair<int32_t, int32_t> centre = Centre(aRings);
        if (centre.first == INT32_MIN) return;
        house.iX = centre.first;
        house.iY = centre.second;
        for (const std::string& number : numbers) {
            house.iNumber = number;
            iBuilder.AddHouseNumber(house);
            ++iReport.iHouseNumbers;
        }
    }

    // A building drawn as a way: its nodes that the file holds.
    void AddWayAddress(const osmium::Way& aWay) {
        TRing ring;
        for (const osmium::NodeRef& ref : aWay.nodes())
            if (ref.location().valid()) ring.emplace_back(MapUnits(ref.location().x()), MapUnits(ref.location().y()));
        AddAddress(iTags.Lookup(), {ring});
    }

    // A building drawn as a multipolygon: its outer rings.
    void AddAreaAddress(const osmium::Area& aArea) {
        std::vector<TRing> rings;
        for (const osmium::OuterRing& outer : aArea.outer_rings()) {
            rings.emplace_back();
            for (const osmium::NodeRef& ref : outer)
                if (ref.location().valid()) rings.back().emplace_back(MapUnits(ref.location().x()), MapUnits(ref.location().y()));
        }
        AddAddress(Lookup(aArea.tags()), rings);
    }

    // The centre of an address: its point, or the area centroid of a
    // building's outline, ring by ring (the mean of its points when the
    // outline encloses no area, as a line or a point does). INT32_MIN when
    // there is no point.
    static std::pair<int32_t, int32_t> Centre(const std::vector<TRing>& aRings) {
        double x0 = 0, y0 = 0, area = 0, cx = 0, cy = 0, mx = 0, my = 0;
        size_t n = 0;
        for (TRing ring : aRings) {
            if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
            if (ring.empty()) continue;
            if (n == 0) {
                x0 = ring[0].first;
                y0 = ring[0].second;
            }
            for (size_t i = 0; i < ring.size(); ++i) {
                const double ax = ring[i].first - x0, ay = ring[i].second - y0;
                const auto& next = ring[(i + 1) % ring.size()];
                const double bx = next.first - x0, by = next.second - y0;
                const double cross = ax * by - bx * ay;
                area += cross;
                cx += (ax + bx) * cross;
                cy += (ay + by) * cross;
                mx += ax;
                my += ay;
            }
            n += ring.size();
        }
        if (n == 0) return {INT32_MIN, INT32_MIN};
        if (std::abs(area) < 1e-9) return {int32_t(std::lround(x0 + mx / double(n))), int32_t(std::lround(y0 + my / double(n)))};
        return {int32_t(std::lround(x0 + cx / (3 * area))), int32_t(std::lround(y0 + cy / (3 * area)))};
    }

    // The way's own tags (laid out in iTags); a way that is no road falls
    // back on the tags of its ferry relation.
    mapwriter::TTagLookup WayLookup(const osmium::Way& aWay) const {
        const std::map<std::string, std::string>* relation =
            iTags.Find("highway") ? nullptr : iFerries.Of(aWay.positive_id());
        if (!relation) return iTags.Lookup();
        const TTagTable& tags = iTags;
        return [&tags, relation](const char* aKey) -> const char* {
            if (const char* own = tags.Find(aKey)) return own;
            auto it = relation->find(aKey);
            return it == relation->end() ? nullptr : it->second.c_str();
        };
    }

    void GrowNodeBox(const osmium::Location& aLocation) {
        iNodeBox.iX1 = std::min(iNodeBox.iX1, MapUnits(aLocation.x()));
        iNodeBox.iY1 = std::min(iNodeBox.iY1, MapUnits(aLocation.y()));
        iNodeBox.iX2 = std::max(iNodeBox.iX2, MapUnits(aLocation.x()));
        iNodeBox.iY2 = std::max(iNodeBox.iY2, MapUnits(aLocation.y()));
    }

    // A closed way with an area kind.
    void AddArea(const osmium::Way& aWay, int32_t aKind) {
        mapwriter::TAreaDesc area;
        area.iKind = aKind;
        area.iRings.emplace_back();
        for (const osmium::NodeRef& ref : aWay.nodes()) {
            if (!ref.location().valid()) return;  // cut by the extract's border: see AddBorderAreas
            area.iRings[0].emplace_back(MapUnits(ref.location().x()), MapUnits(ref.location().y()));
        }
        iBuilder.AddFace(area);
        ++iReport.iAreas;
    }

public:
    CBorderAreas& Border() { return iBorder; }

    // The restrictions, one for each from-way: "no" bars each to-way, "only"
    // allows just the to-ways. A member way that is no road of the map, or a
    // via node that no road passes, leaves the restriction out.
    void AddRestrictions(const std::vector<TOsmRestriction>& aRestrictions) {
        for (const TOsmRestriction& r : aRestrictions) {
            const size_t count = std::max<size_t>(r.iFrom.size(), 1);
            mapwriter::TTurnRestrictionDesc desc;
            desc.iOnly = r.iOnly;
            desc.iSourceId = r.iId;
            bool missing = r.iBadMember || r.iTo.empty() || (r.iViaNode != 0) == !r.iViaWays.empty();
            auto wayOf = [&](int64_t aId) {
                const int32_t number = WayNumber(uint64_t(aId < 0 ? -aId : aId));
                if (number < 0) missing = true;
                return number;
            };
            for (int64_t id : r.iTo) desc.iToWays.push_back(wayOf(id));
            for (int64_t id : r.iViaWays) desc.iViaWays.push_back(wayOf(id));
            if (r.iViaNode != 0) {
                const int32_t* point = iPoints.Find(uint64_t(r.iViaNode < 0 ? -r.iViaNode : r.iViaNode));
                if (!point) missing = true;
                else desc.iViaPoint = *point;
            }
            for (size_t f = 0; f < count; ++f) {
                desc.iFromWay = f < r.iFrom.size() ? wayOf(r.iFrom[f]) : -1;
                if (missing || desc.iFromWay < 0) {
                    ++iReport.iRestrictionsMissing;
                    continue;
                }
                // "no" restrictions bar each to-way on its own.
                const std::vector<int32_t> toWays = desc.iToWays;
                for (size_t t = 0; t < (r.iOnly ? 1 : toWays.size()); ++t) {
                    mapwriter::TTurnRestrictionDesc one = desc;
                    if (!r.iOnly) one.iToWays = {toWays[t]};
                    iBuilder.AddTurnRestriction(one);
                    iReport.iRestrictionIds.push_back(r.iId);
                }
            }
        }
    }

    // The areas the extract's border cuts and the sea, once the whole file is
    // read: within the file's bounding box, else the box of all its nodes.
    void AddBorderAreas(const osmium::Box& aHeader) {
        TBox box;
        if (aHeader.valid()) {
            box = TBox{MapUnits(aHeader.bottom_left().x()), MapUnits(aHeader.bottom_left().y()),
                       MapUnits(aHeader.top_right().x()), MapUnits(aHeader.top_right().y())};
        } else if (iNodeBox.iX1 <= iNodeBox.iX2) {
            box = iNodeBox;
        }
        TBorderRules sea;
        sea.iMaxTile = KSeaTile;
        const CBorderAreas::TResult result = iBorder.Build(box, TBorderRules(), sea);
        for (const TBorderFaces* faces : {&result.iAreas, &result.iSea})
            for (const mapwriter::TAreaDesc& face : faces->iFaces) {
                iBuilder.AddFace(face);
                ++iReport.iAreas;
            }
        iReport.iCutAreas = result.iCutAreas;
        iReport.iSeaFaces = int64_t(result.iSea.iFaces.size());
        iReport.iOpenChains = result.iAreas.iOpenChains + result.iSea.iOpenChains;
        AddCutCountries(box);
    }

    // The country boundaries read in the relations pass, by relation id.
    std::map<int64_t, mapwriter::TCountryDesc>& CountryRelations() { return iCountryRelations; }
    // The municipalities' boundaries read there, by relation id.
    std::map<int64_t, mapwriter::TMunicipalityDesc>& MunicipalityRelations() { return iMunicipalityRelations; }

private:
    // The countries whose boundary the extract's border cut: their area ends
    // at the box, built as a cut area is. A boundary left open gives no
    // country (its places stay with the default one).
    void AddCutCountries(const TBox& aBox) {
        const auto nodeAt = [this](int64_t aNode, TXY& aXY) {
            const osmium::Location location =
                iLocations.get_noexcept(osmium::unsigned_object_id_type(aNode < 0 ? -aNode : aNode));
            if (!location.valid()) return false;
            aXY = TXY{MapUnits(location.x()), MapUnits(location.y())};
            return true;
        };
        for (CBorderAreas::TCountryArea& area : iBorder.Countries(aBox, TBorderRules(), nodeAt)) {
            // A municipality is built as a country is: its area ends at the box.
            const auto town = iMunicipalityRelations.find(area.iId);
            if (town != iMunicipalityRelations.end()) {
                if (area.iOpenChains > 0 || area.iRings.empty()) {
                    ++iReport.iOpenMunicipalities;
                    continue;
                }
                mapwriter::TMunicipalityDesc municipality = town->second;
                municipality.iArea = std::move(area.iRings);
                iBuilder.AddMunicipality(municipality);
                ++iReport.iMunicipalities;
                continue;
            }
            iReport.iOpenChains += area.iOpenChains;
            if (area.iOpenChains > 0) {
                ++iReport.iOpenCountries;
                continue;
            }
            const auto desc = iCountryRelations.find(area.iId);
            if (area.iRings.empty() || desc == iCountryRelations.end()) continue;
            mapwriter::TCountryDesc country = desc->second;
            country.iLanguageIndex = iLanguageIndex;
            country.iArea = std::move(area.iRings);
            iBuilder.AddCountry(country);
            ++iReport.iCountries;
            ++iReport.iCutCountries;
        }
    }

private:
    // Keeps what the border areas and the sea are built from: coastline
    // ways, ways of area multipolygons, area ways that are open or miss nodes.
    void KeepForBorder(const osmium::Way& aWay) {
        const char* natural = iTags.Find("natural");
        const bool coast = natural && std::strcmp(natural, "coastline") == 0;
        int32_t kind = mapwriter::FaceKindFromTags(iTags.Lookup());
        mapwriter::TWayDesc road;
        if (kind >= 0 && mapwriter::WayFromTags(WayLookup(aWay), iOptions.iLanguage, road)) kind = -1;
        if (!coast && kind < 0 && !iBorder.IsMember(aWay.id())) return;
        std::vector<int64_t> nodes;
        TRing points;
        std::vector<bool> present;
        for (const osmium::NodeRef& ref : aWay.nodes()) {
            const bool valid = ref.location().valid();
            nodes.push_back(ref.ref());
            present.push_back(valid);
            points.push_back(valid ? TXY{MapUnits(ref.location().x()), MapUnits(ref.location().y())} : TXY{0, 0});
        }
        const bool complete = std::find(present.begin(), present.end(), false) == present.end();
        if (iBorder.Wants(aWay.id(), kind, coast, aWay.is_closed(), complete))
            iBorder.AddWay(aWay.id(), kind, coast, nodes, points, present);
    }

    mapwriter::CMapBuilder& iBuilder;
    const TCompileOptions& iOptions;
    TCompileReport& iReport;
    const TFerryRelations& iFerries;
    int32_t iLanguageIndex = -1;
    const TLocations& iLocations;
    TBox iNodeBox{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};  // of every node read
    TTagTable iTags;  // of the node or way being read
    mapwriter::CScratchIdMap iPoints;  // the builder's point of a node id
    // Road ways: the builder's way number by id, in file order (by id in a
    // sorted file; sorted before the first look-up otherwise). A large
    // extract has millions: a pair each in one array, not a node each in a
    // hash table.
    struct TWayNumber {
        uint64_t iId = 0;
        int32_t iNumber = -1;
    };
    mapwriter::CScratchVector<TWayNumber> iWayNumbers;
    bool iWayNumbersSorted = true;
    // The builder's way of a road way, -1 none (the last of a repeated id).
    int32_t WayNumber(uint64_t aId) {
        const auto byId = [](const TWayNumber& aA, const TWayNumber& aB) { return aA.iId < aB.iId; };
        if (!iWayNumbersSorted) {
            std::stable_sort(iWayNumbers.begin(), iWayNumbers.end(), byId);
            iWayNumbersSorted = true;
        }
        const TWayNumber* after = std::upper_bound(iWayNumbers.begin(), iWayNumbers.end(), TWayNumber{aId, -1}, byId);
        return after == iWayNumbers.begin() || after[-1].iId != aId ? -1 : after[-1].iNumber;
    }
    CBorderAreas iBorder;
    std::map<int64_t, mapwriter::TCountryDesc> iCountryRelations;
    std::map<int64_t, mapwriter::TMunicipalityDesc> iMunicipalityRelations;
};

// The multipolygons with an area kind and the country boundaries, with
// their member ways, read in the first pass so that areas the extract's
// border cuts can be built from their parts.
class TAreaRelations : public osmium::handler::Handler {
public:
    TAreaRelations(CBorderAreas& aBorder, const TCompileOptions& aOptions,
                   std::map<int64_t, mapwriter::TCountryDesc>& aCountries,
                   std::map<int64_t, mapwriter::TMunicipalityDesc>& aMunicipalities)
        : iBorder(aBorder), iOptions(aOptions), iCountries(aCountries), iMunicipalities(aMunicipalities) {}
    void relation(const osmium::Relation& aRelation) {
        const char* type = aRelation.tags().get_value_by_key("type");
        const bool multipolygon = type && std::strcmp(type, "multipolygon") == 0;
        // The relations the area assembler takes (a boundary drawn as a
        // multilinestring is no area).
        if (!multipolygon && !(type && std::strcmp(type, "boundary") == 0)) return;
        std::vector<std::pair<int64_t, bool>> members;
        std::vector<int64_t> centres;
        for (const osmium::RelationMember& member : aRelation.members()) {
            if (member.type() == osmium::item_type::way)
                members.emplace_back(member.ref(), std::strcmp(member.role(), "inner") == 0);
            else if (member.type() == osmium::item_type::node &&
                     (std::strcmp(member.role(), "admin_centre") == 0 || std::strcmp(member.role(), "label") == 0))
                centres.push_back(member.ref());
        }
        mapwriter::TCountryDesc country;
        if (mapwriter::CountryFromTags(Lookup(aRelation.tags()), iOptions.iLanguage, iOptions.iCountry, country)) {
            iCountries[aRelation.id()] = country;
            iBorder.AddCountry(aRelation.id(), members, centres);
            return;
        }
        mapwriter::TMunicipalityDesc municipality;
        if (mapwriter::MunicipalityFromTags(Lookup(aRelation.tags()), iOptions.iLanguage, municipality)) {
            iMunicipalities[aRelation.id()] = municipality;
            iBorder.AddCountry(aRelation.id(), members, centres);
            return;
        }
        const int32_t kind = mapwriter::FaceKindFromTags(Lookup(aRelation.tags()));
        if (kind < 0 || !multipolygon) return;
        iBorder.AddRelation(aRelation.id(), kind, members);
    }
    void prepare_for_lookup() {}

private:
    CBorderAreas& iBorder;
    const TCompileOptions& iOptions;
    std::map<int64_t, mapwriter::TCountryDesc>& iCountries;
    std::map<int64_t, mapwriter::TMunicipalityDesc>& iMunicipalities;
};

// Work run on a thread of its own beside the caller's. Finish waits for it
// and throws what it threw; the destructor waits too, so that nothing it
// uses goes before it ends.
class TBesideReading {
public:
    explicit TBesideReading(std::function<void()> aWork)
        : iThread([this, work = std::move(aWork)] {
              try {
                  work();
              } catch (...) {
                  iError = std::current_exception();
              }
          }) {}
    ~TBesideReading() {
        if (iThread.joinable()) iThread.join();
    }
    TBesideReading(const TBesideReading&) = delete;
    TBesideReading& operator=(const TBesideReading&) = delete;

    void Finish() {
        if (iThread.joinable()) iThread.join();
        if (iError) std::rethrow_exception(std::exchange(iError, nullptr));
    }

private:
    std::exception_ptr iError;
    std::thread iThread;
};

// The items of a few buffers of the second pass, in file order, with the
// areas the assembler finished at each of them (the index of the way among
// the step's items, SIZE_MAX after the last). A step holds about KStepBytes
// of items: handed on buffer by buffer (a few tens of KB each), the two
// threads woke each other some three hundred times on Monaco alone, and on
// a busy machine each wake waited for a core.
struct TStep {
    std::vector<osmium::memory::Buffer> iItems;
    size_t iBytes = 0;
    std::vector<std::pair<size_t, osmium::memory::Buffer>> iAreas;
};
constexpr size_t KStepBytes = size_t(1) << 20;

// The steps from the reading to the compile handler: a few at most, so that
// the reading does not run far ahead of it with the file in memory.
class TStepQueue {
public:
    // false when the handler has stopped (it failed).
    bool Push(TStep&& aStep) {
        std::unique_lock<std::mutex> lock(iMutex);
        iRoom.wait(lock, [this] { return iSteps.size() < KSteps || iStopped; });
        if (iStopped) return false;
        iSteps.push_back(std::move(aStep));
        iReady.notify_one();
        return true;
    }
    // false once the reading has closed the queue and every step is taken.
    // A handler that leaves with an exception stops the queue.
    bool Pop(TStep& aStep) {
        std::unique_lock<std::mutex> lock(iMutex);
        iReady.wait(lock, [this] { return !iSteps.empty() || iClosed; });
        if (iSteps.empty()) return false;
        aStep = std::move(iSteps.front());
        iSteps.pop_front();
        iRoom.notify_one();
        return true;
    }
    void Close() {
        std::lock_guard<std::mutex> lock(iMutex);
        iClosed = true;
        iReady.notify_all();
    }
    void Stop() {
        std::lock_guard<std::mutex> lock(iMutex);
        iStopped = true;
        iSteps.clear();
        iRoom.notify_all();
    }

private:
    static constexpr size_t KSteps = 4;
    std::mutex iMutex;
    std::condition_variable iReady, iRoom;
    std::deque<TStep> iSteps;
    bool iClosed = false, iStopped = false;
};

// The reading's way out when the compile handler has stopped: its own
// error is the one told.
struct TCompilingStopped : std::runtime_error {
    TCompilingStopped() : std::runtime_error("the compile stopped") {}
};

} // namespace

bool CompileOsm(const TCompileOptions& aOptions, TCompileReport& aReport, std::string& aError) {
    aReport = TCompileReport();
    const int64_t start = TickCountMs();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(aOptions.iInput, ec)) {
        aError = aOptions.iInput + ": no such file";
        return false;
    }
    if (std::filesystem::file_size(aOptions.iInput, ec) == 0) {
        aError = aOptions.iInput + ": the file is empty";
        return false;
    }
    mapwriter::TMapBuildOptions build = aOptions.iBuild;
    build.iPoiDatabase = true;
    if (build.iAttribution.empty()) build.iAttribution = KOsmAttribution;
    // OpenStreetMap draws a divided road as two one-way ways.
    build.iDividedRoads = true;
    // Every point of a line within half this of one of its ends, so that a
    // scan around a point meets the lines that pass it.
    build.iMaxLineLength = std::min(build.iMaxLineLength, KOsmMaxLineLength);
    if (!aOptions.iTmcTable.empty()) build.iTmcChainKeys = true;
    // The map folder as named, without the separators a shell's completion
    // leaves at its end ("map/" is the folder "map", in the folder here).
    std::string output = aOptions.iOutput;
    while (output.size() > 1 && output.back() == '/') output.pop_back();
    // Scratch files beside the output: the place the user gave room for.
    if (build.iScratchFolder.empty()) build.iScratchFolder = std::filesystem::absolute(output).parent_path().string();
    mapwriter::CMapBuilder builder(build);
    CProgressLine progress(stderr, aOptions.iProgress);
    mapwriter::TCountryDesc country;
    country.iCode = aOptions.iCountry;
    country.iLanguageIndex = MapLanguageIndexOfCode(Tbuf<8>(aOptions.iLanguage.c_str()));
    builder.SetCountry(country);
    try {
        // Two passes: the multipolygon and boundary relations, so that the
        // second pass keeps their member ways and assembles the areas; the
        // ferry relations' tags in the same pass.
        // A relation that does not assemble (a member way cut by the
        // extract's border) gives no area at all, not an empty one: the
        // border areas build it from its parts.
        // The relations come last in a file, but only the ways need them:
        // the first pass runs beside the second, which reads the nodes
        // meanwhile and waits for it at the first way.
        osmium::area::Assembler::config_type assembly;
        assembly.create_empty_areas = false;
        // Only the relations' areas are wanted: the compile handler takes a
        // closed way from the way itself. The manager would assemble an
        // area of every closed way with a tag (a seventh of the whole
        // compile's time, on the reading thread, for areas the handler
        // drops); this filter keeps every multipolygon and boundary
        // relation, which all have a "type" tag, and leaves the manager
        // only the closed ways with such a tag.
        osmium::TagsFilter relationsOnly{false};
        relationsOnly.add_rule(true, osmium::TagMatcher{"type"});
        osmium::area::MultipolygonManager<osmium::area::Assembler> areas{assembly, relationsOnly};
        TFerryRelations ferries;
        CBorderAreas border;
        std::map<int64_t, mapwriter::TCountryDesc> countries;
        std::map<int64_t, mapwriter::TMunicipalityDesc> municipalities;
        TAreaRelations areaRelations(border, aOptions, countries, municipalities);
        TRestrictionRelations restrictions(aReport);
        // The file is read twice at once: the share done is that of both.
        progress.Pass("reading");
        std::atomic<double> relationsShare{0}, mainShare{0};
        const auto shareRead = [&] { progress.Share((relationsShare + mainShare) / 2); };
        TBesideReading relations([&] {
            ReadOsmBuffers(
                aOptions.iInput, osmium::osm_entity_bits::relation,
                [&](osmium::memory::Buffer& aBuffer) {
                    for (auto it = aBuffer.begin<osmium::OSMEntity>(); it != aBuffer.end<osmium::OSMEntity>(); ++it)
                        osmium::apply_item(*it, areas, ferries, areaRelations, restrictions);
                },
                nullptr,
                [&](double aShare) {
                    relationsShare = aShare;
                    shareRead();
                });
            relationsShare = 1;
            osmium::apply_flush(areas, ferries, areaRelations, restrictions);
            areas.prepare_for_lookup();
        });
        TLocations index;
        TCompileHandler handler(builder, aOptions, aReport, ferries, index);
        osmium::handler::NodeLocationsForWays<TLocations> locations(index);
        locations.ignore_errors();  // a way cut by the extract's border is judged by the handler
        // The second pass in two stages on two threads: the reading one
        // gives the ways their node locations and the assembler their
        // members; the other hands the items to the compile handler in file
        // order, with the areas the assembler finished right after the way
        // that finished them.
        TStep step;  // the one being filled
        size_t item = 0;
        auto assembled = areas.handler([&](osmium::memory::Buffer&& aAreas) {
            step.iAreas.emplace_back(item, std::move(aAreas));
        });
        TStepQueue queue;
        bool relationsRead = false;
        bool waysSeen = false;
        const auto takeRelations = [&] {
            // The first pass is over (the reading waited for it).
            waysSeen = true;
            handler.Border() = std::move(border);
            handler.CountryRelations() = std::move(countries);
            handler.MunicipalityRelations() = std::move(municipalities);
        };
        TBesideReading compiling([&] {
            try {
                TStep next;
                while (queue.Pop(next)) {
                    size_t done = 0, k = 0;
                    const auto areasUpTo = [&](size_t aItem) {
                        for (; done < next.iAreas.size() && next.iAreas[done].first <= aItem; ++done)
                            osmium::apply(next.iAreas[done].second, handler);
                    };
                    for (osmium::memory::Buffer& items : next.iItems)
                        for (auto it = items.begin<osmium::OSMEntity>(); it != items.end<osmium::OSMEntity>(); ++it, ++k) {
                            if (it->type() == osmium::item_type::way && !waysSeen) takeRelations();
                            osmium::apply_item(*it, handler);
                            areasUpTo(k);
                        }
                    areasUpTo(SIZE_MAX);
                }
            } catch (...) {
                queue.Stop();
                throw;
            }
        });
        const auto handStep = [&] {
            if (!queue.Push(std::exchange(step, TStep()))) throw TCompilingStopped();
            item = 0;
        };
        osmium::Box headerBox;
        try {
            ReadOsmBuffers(aOptions.iInput, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way,
                           [&](osmium::memory::Buffer& aBuffer) {
                               step.iBytes += aBuffer.committed();
                               osmium::memory::Buffer& items = step.iItems.emplace_back(std::move(aBuffer));
                               for (auto it = items.begin<osmium::OSMEntity>(); it != items.end<osmium::OSMEntity>();
                                    ++it, ++item) {
                                   if (it->type() == osmium::item_type::node) {
                                       osmium::apply_item(*it, locations);
                                       continue;
                                   }
                                   if (!relationsRead) {
                                       relations.Finish();
                                       relationsRead = true;
                                       index.Prepare();
                                   }
                                   osmium::apply_item(*it, locations, assembled);
                                   // The areas the way finished go to the
                                   // handler right after it.
                                   areas.flush_output();
                               }
                               if (step.iBytes >= KStepBytes) handStep();
                           },
                           &headerBox,
                           [&](double aShare) {
                               mainShare = aShare;
                               shareRead();
                           });
            relations.Finish();
            relationsRead = true;
            // What the assembler finishes at the end goes after the last item.
            item = SIZE_MAX;
            osmium::apply_flush(locations, assembled);
            handStep();
            queue.Close();
            compiling.Finish();
            if (!waysSeen) takeRelations();
        } catch (...) {
            // The first error in the file's order: the first pass's, then the
            // compile handler's (it is behind the reading), then the reading's.
            queue.Close();
            relations.Finish();
            compiling.Finish();
            throw;
        }
        handler.AddBorderAreas(headerBox);
        handler.AddRestrictions(restrictions.Restrictions());
    } catch (const std::exception& e) {
        aError = aOptions.iInput + ": " + e.what();
        return false;
    }
    if (aReport.iOsmNodes == 0 && aReport.iOsmWays == 0) {
        aError = aOptions.iInput + ": no OpenStreetMap data in the file";
        return false;
    }
    progress.Pass("writing the map");
#if defined(__GLIBC__)
    // The reading's tables (node locations, ids, the decoded blocks) were
    // freed on the reading threads, whose memory the writer (on this
    // thread) would not reuse: it goes back to the system before the
    // writer's tables are made.
    malloc_trim(0);
#endif
    if (!builder.Write(output, aOptions.iName, aError)) {
        aError = aOptions.iOutput + ": " + aError;
        return false;
    }
    aReport.iMap = builder.Stats();
    aReport.iRestrictionResults = builder.RestrictionResults();
    if (!aOptions.iTmcTable.empty() &&
        !WriteTrafficTables(aOptions.iOutput, aOptions.iName, aOptions.iTmcTable, aReport.iTmc, aError))
        return false;
    progress.End();
    aReport.iMilliseconds = TickCountMs() - start;
    return true;
}

std::string RestrictionSummary(const TCompileReport& aReport) {
    if (aReport.iRestrictionRelations == 0) return std::string();
    const mapwriter::TMapBuildStats& m = aReport.iMap;
    const int64_t leftOut =
        aReport.iRestrictionsMissing + m.iRestrictionsNotJoined + m.iRestrictionsTooLong + m.iRestrictionsNodeFull;
    std::ostringstream out;
    out << "turn restrictions: " << m.iRestrictionsKept << " kept, " << leftOut << " left out ("
        << aReport.iRestrictionsMissing << " with a member that is no road of the map, " << m.iRestrictionsNotJoined
        << " whose members do not meet end to end, " << m.iRestrictionsTooLong << " too long for a code, "
        << m.iRestrictionsNodeFull << " at nodes with all codes taken); " << aReport.iRestrictionsOther << " of "
        << aReport.iRestrictionRelations << " relations not for cars or of another kind";
    return out.str();
}

} // namespace mapc
