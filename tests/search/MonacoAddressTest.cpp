// The address search on the compiled demo map, checked against the
// OpenStreetMap extract it was compiled from, read here by osmium on its
// own: street names, addresses, the nodes streets share, points on streets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <osmium/handler.hpp>
#include <osmium/memory/buffer.hpp>
#include <osmium/visitor.hpp>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/names/NameCase.h"
#include "DataCore/Database/records/CityTable.h"
#include "search/NameFinder.h"
#include "search/NameKey.h"
#include "tests/routing/search/OsmRoads.h"
#include "tests/search/OsmAddresses.h"

namespace {

using test::Is;
using test::IsCarHighway;
using test::AddressMetres;
using test::TOsmAddress;


// Lower case and accents dropped, written here for the names of the
// extract: what a person types who does not bother with accents.
std::string Plain(const std::string& aUtf8, bool aUpper) {
    static const std::map<std::string, char> KAccents = {
        {"à", 'a'}, {"â", 'a'}, {"ä", 'a'}, {"á", 'a'}, {"ç", 'c'}, {"é", 'e'}, {"è", 'e'}, {"ê", 'e'}, {"ë", 'e'},
        {"î", 'i'}, {"ï", 'i'}, {"í", 'i'}, {"ô", 'o'}, {"ö", 'o'}, {"ó", 'o'}, {"ù", 'u'}, {"û", 'u'}, {"ü", 'u'},
        {"ú", 'u'}, {"É", 'E'}, {"È", 'E'}, {"À", 'A'}, {"Ç", 'C'}, {"Ô", 'O'}, {"Î", 'I'}, {"œ", 'o'}};
    std::string out;
    for (size_t i = 0; i < aUtf8.size();) {
        const unsigned char c = static_cast<unsigned char>(aUtf8[i]);
        const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        const std::string ch = aUtf8.substr(i, n);
        const auto it = KAccents.find(ch);
        char plain = it != KAccents.end() ? it->second : n == 1 ? char(c) : 0;
        if (plain) out.push_back(aUpper ? char(std::toupper(static_cast<unsigned char>(plain)))
                                        : char(std::tolower(static_cast<unsigned char>(plain))));
        else out += ch;
        i += n;
    }
    return out;
}

// The first aChars characters of a UTF-8 text.
std::string Prefix(const std::string& aUtf8, size_t aChars) {
    size_t i = 0;
    for (size_t n = 0; i < aUtf8.size() && n < aChars; ++n) {
        const unsigned char c = static_cast<unsigned char>(aUtf8[i]);
        i += c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    }
    return aUtf8.substr(0, i);
}

size_t CharCount(const std::string& aUtf8) {
    size_t n = 0;
    for (unsigned char c : aUtf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

struct TOsmWay {
    std::string iName;
    std::vector<osmium::object_id_type> iNodes;
};

// What the extract says: named roads, addresses, node positions.
struct TOsmExtract {
    std::vector<TOsmWay> iWays;
    std::set<std::string> iPlaces;  // the names of the place nodes
    std::vector<TOsmAddress> iAddresses;
    std::map<osmium::object_id_type, osmium::Location> iNodes;

    bool Read(const std::string& aFile) {
        struct THandler : osmium::handler::Handler {
            TOsmExtract* iOut;
            void node(const osmium::Node& aNode) {
                if (aNode.tags()["place"] && aNode.tags()["name"]) iOut->iPlaces.insert(aNode.tags()["name"]);
            }
            void way(const osmium::Way& aWay) {
                const osmium::TagList& tags = aWay.tags();
                if (!IsCarHighway(tags["highway"]) || Is(tags["area"], {"yes"}) || !tags["name"]) return;
                TOsmWay way;
                way.iName = tags["name"];
                for (const osmium::NodeRef& ref : aWay.nodes()) {
                    if (!ref.location().valid()) continue;
                    way.iNodes.push_back(ref.ref());
                    iOut->iNodes[ref.ref()] = ref.location();
                }
                if (way.iNodes.size() >= 2) iOut->iWays.push_back(way);
            }
        };
        // The roads and places come from the addresses' own reading of the
        // nodes and ways (their locations filled): the file is read once.
        THandler handler;
        handler.iOut = this;
        std::string error;
        return test::ReadOsmAddresses(aFile, iAddresses, error,
                                      [&](osmium::memory::Buffer& aBuffer) { osmium::apply(aBuffer, handler); });
    }
};

class MonacoAddress : public testing::Test {
protected:
    static void SetUpTestSuite() {
        sExtract = new TOsmExtract;
        sExtractRead = sExtract->Read(NAV_DEMO_OSM);
    }
    static void TearDownTestSuite() {
        delete sExtract;
        sExtract = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(sExtractRead) << NAV_DEMO_OSM;
        ASSERT_EQ(iPool.Init(), 0);
        InstallNameSearchPlaces();
        ASSERT_EQ(iData.Open(Tbuf<512>(NAV_DEMO_MAP_DIR), 300, 1, 1, Tbuf<8>("")), 0);
    }
    void TearDown() override { iData.CloseMap(); }

    // The street results of a text in every city, as keys.
    std::set<std::string> Streets(CNameFinder& aFinder, const std::string& aText) {
        std::set<std::string> out;
        Tbuf<1024> text;
        namekey::SetFromUtf8(text, aText);
        EXPECT_EQ(aFinder.StartStreetSearch(text, -1), 0);
        aFinder.Finish();
        for (int32_t i = 0; i < aFinder.ResultCount(); ++i) {
            Tbuf<256> name;
            aFinder.ResultName(i, name);
            out.insert(namekey::FromText(name));
        }
        return out;
    }
    // Every street result whose name is aName (one per town), as locations.
    std::vector<TLocation> FindStreets(CNameFinder& aFinder, const std::string& aName) {
        std::vector<TLocation> out;
        Tbuf<1024> text;
        namekey::SetFromUtf8(text, aName);
        if (aFinder.StartStreetSearch(text, -1) != 0) return out;
        aFinder.Finish();
        for (int32_t i = 0; i < aFinder.ResultCount(); ++i) {
            Tbuf<256> name;
            aFinder.ResultName(i, name);
            if (namekey::FromText(name) != namekey::FromUtf8(aName)) continue;
            out.emplace_back();
            EXPECT_EQ(aFinder.GetResult(i, out.back(), 1), 0) << aName;
        }
        return out;
    }

    static TOsmExtract* sExtract;
    static bool sExtractRead;
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
};

TOsmExtract* MonacoAddress::sExtract = nullptr;
bool MonacoAddress::sExtractRead = false;

TEST_F(MonacoAddress, EveryNamedStreetIsFoundByEachPrefixOfThreeLettersOrMore) {
    std::set<std::string> names;
    for (const TOsmWay& way : sExtract->iWays) names.insert(way.iName);
    ASSERT_GT(names.size(), 300u);
    CNameFinder finder(&iData);
    int32_t searches = 0;
    std::vector<std::string> missed;
    for (const std::string& name : names) {
        const std::string key = namekey::FromUtf8(name);
        const size_t chars = CharCount(name);
        for (size_t n = 3; n <= chars; ++n) {
            // Typed as written, in capitals, and without accents in lower case, in turn.
            const std::string prefix = Prefix(name, n);
            const std::string typed = n % 3 == 0 ? prefix : n % 3 == 1 ? Plain(prefix, true) : Plain(prefix, false);
            if (namekey::FromUtf8(typed).empty()) continue;
            ++searches;
            if (!Streets(finder, typed).count(key)) missed.push_back(name + " by \"" + typed + "\"");
        }
    }
    EXPECT_GT(searches, 4000);
    RecordProperty("searches", searches);
    EXPECT_TRUE(missed.empty()) << missed.size() << " misses, the first: " << missed.front();

    // The examples a driver would try.
    EXPECT_TRUE(Streets(finder, "rue grimaldi").count("RUE GRIMALDI"));
    EXPECT_TRUE(Streets(finder, "GRIMAL").count("RUE GRIMALDI"));
    const std::set<std::string> prince = Streets(finder, "Prince");
    for (const char* street : {"BOULEVARD PRINCESSE CHARLOTTE", "AVENUE PRINCESSE GRACE", "RUE PRINCESSE FLORESTINE"})
        EXPECT_TRUE(prince.count(street)) << street;
    EXPECT_TRUE(Streets(finder, "spelugues").count("AVENUE DES SPELUGUES"));
}

// What a driver reads of a street (the name the search gives its location,
// the title of an address, the instruction and label texts all read it so)
// is the name as the extract writes it: particles, numerals and letters
// after an apostrophe as written ("Rue du Gabian", "Quai Antoine 1er",
// "Avenue d'Ostende"). Every town's name too ("Cap-d'Ail"). Where the
// extract spells one street two ways ("Route de La Turbie", "Route de la
// Turbie") either is its name; a name the extract writes without a capital
// ("quai de l'hirondelle") gets the map's capitals, so only its letters are
// compared.
TEST_F(MonacoAddress, EveryStreetAndTownReadsAsTheExtractWritesIt) {
    std::map<std::string, std::set<std::string>> spellings;  // by key
    for (const TOsmWay& way : sExtract->iWays) spellings[namekey::FromUtf8(way.iName)].insert(way.iName);
    const auto lower = [](const std::string& aUtf8) {
        Tbuf<512> text;
        namekey::SetFromUtf8(text, aUtf8);
        return !HasCapitals(text);
    };
    CNameFinder finder(&iData);
    int32_t read = 0;
    std::vector<std::string> wrong;
    for (const auto& [key, names] : spellings) {
        for (const TLocation& street : FindStreets(finder, *names.begin())) {
            ++read;
            const std::string shown = namekey::Utf8Of(street.iName);
            const bool asWritten = names.count(shown) > 0 ||
                                   (std::all_of(names.begin(), names.end(), lower) && namekey::FromUtf8(shown) == key);
            if (!asWritten) wrong.push_back("\"" + *names.begin() + "\" reads \"" + shown + "\"");
        }
    }
    EXPECT_GT(read, 300);
    std::string list;
    for (const std::string& w : wrong) list += "\n  " + w;
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << read << " streets read otherwise:" << list;

    CCityTable& table = iData.CityTable();
    ASSERT_GT(table.CityCount(), 10);
    for (int32_t c = 0; c < table.CityCount(); ++c) {
        int32_t record[ECityWords];
        ASSERT_EQ(table.ReadCity(c, record), 0);
        Tbuf<256> city;
        ASSERT_GE(iData.GetCityNameInLanguage(record, c, city), 0);
        EXPECT_TRUE(sExtract->iPlaces.count(namekey::Utf8Of(city))) << namekey::Utf8Of(city);
    }
}

TEST_F(MonacoAddress, EveryAddressIsFoundAtItsBuilding) {
    ASSERT_GT(sExtract->iAddresses.size(), 50u);
    CNameFinder finder(&iData);
    int32_t found = 0;
    std::vector<std::string> missed;
    for (const TOsmAddress& address : sExtract->iAddresses) {
        const std::string what = address.iNumber + " " + address.iStreet;
        const std::vector<TLocation> streets = FindStreets(finder, address.iStreet);
        if (streets.empty()) {
            missed.push_back(what + ": no street");
            continue;
        }
        Tbuf<64> number;
        namekey::SetFromUtf8(number, address.iNumber);
        double best = 1e9;
        for (const TLocation& street : streets) {
            ASSERT_EQ(finder.StartHouseNumberSearch(street, number), 0) << what;
            finder.Finish();
            for (int32_t i = 0; i < finder.ResultCount(); ++i) {
                if (finder.ResultMatchCode(i) != KMatchExact) continue;
                TLocation house;
                ASSERT_EQ(finder.GetResult(i, house, 1), 0) << what;
                best = std::min(best, address.MetresTo(house.iEntered.y / 100000.0, house.iEntered.x / 100000.0));
            }
        }
        if (best <= 30) ++found;
        else missed.push_back(what + (best < 1e9 ? ": " + std::to_string(int(best)) + " m away" : ": no number"));
    }
    std::string list;
    for (const std::string& m : missed) list += "\n  " + m;
    EXPECT_TRUE(missed.empty()) << missed.size() << " of " << sExtract->iAddresses.size() << " missed:" << list;
    EXPECT_EQ(found, int32_t(sExtract->iAddresses.size()));
}

TEST_F(MonacoAddress, CrossingsOfTwoStreetsLieAtTheirSharedNode) {
    // Nodes that two differently named roads share.
    std::map<osmium::object_id_type, std::set<std::string>> namesAt;
    for (const TOsmWay& way : sExtract->iWays)
        for (osmium::object_id_type node : way.iNodes) namesAt[node].insert(way.iName);
    std::map<std::pair<std::string, std::string>, std::vector<osmium::object_id_type>> shared;
    for (const auto& [node, names] : namesAt)
        for (const std::string& a : names)
            for (const std::string& b : names)
                if (namekey::FromUtf8(a) != namekey::FromUtf8(b)) shared[{a, b}].push_back(node);
    ASSERT_GT(shared.size(), 200u);
    CNameFinder finder(&iData);
    int32_t checked = 0;
    std::vector<std::string> missed;
    for (const auto& [pair, nodes] : shared) {
        const std::vector<TLocation> streets = FindStreets(finder, pair.first);
        ASSERT_FALSE(streets.empty()) << pair.first;
        Tbuf<256> typed;
        namekey::SetFromUtf8(typed, Prefix(pair.second, 4));
        bool ok = false;
        for (const TLocation& street : streets) {
            ASSERT_EQ(finder.StartCrossingSearch(street, typed), 0);
            finder.Finish();
            for (int32_t i = 0; i < finder.ResultCount() && !ok; ++i) {
                Tbuf<256> name;
                finder.ResultName(i, name);
                if (namekey::FromText(name) != namekey::FromUtf8(pair.second)) continue;
                TLocation crossing;
                ASSERT_EQ(finder.GetResult(i, crossing, 1), 0);
                for (osmium::object_id_type node : nodes) {
                    const osmium::Location at = sExtract->iNodes[node];
                    if (AddressMetres(at.lat(), at.lon(), crossing.iPoint.y / 100000.0, crossing.iPoint.x / 100000.0) < 2)
                        ok = true;
                }
            }
        }
        ++checked;
        if (!ok) missed.push_back(pair.first + " x " + pair.second);
    }
    EXPECT_GT(checked, 200);
    std::string list;
    for (const std::string& m : missed) list += "\n  " + m;
    EXPECT_TRUE(missed.empty()) << missed.size() << " of " << checked << " missed:" << list;
}

TEST_F(MonacoAddress, ReverseLookUpOfPointsOnStreetsNamesTheStreet) {
    // 200 points on named roads, each at least 25 m from every other road's
    // point and from the ends of its own segment, so that only one street
    // can be meant.
    std::mt19937 random(66);
    // Every road sampled every few metres, in cells of about 50 m.
    std::map<std::pair<int, int>, std::vector<std::pair<std::pair<double, double>, std::string>>> samples;
    auto cell = [](double aLat, double aLon) { return std::make_pair(int(aLat * 2000), int(aLon * 2000)); };
    for (const TOsmWay& other : sExtract->iWays) {
        const std::string key = namekey::FromUtf8(other.iName);
        for (size_t k = 0; k + 1 < other.iNodes.size(); ++k) {
            const osmium::Location p = sExtract->iNodes[other.iNodes[k]], q = sExtract->iNodes[other.iNodes[k + 1]];
            const int steps = 1 + int(AddressMetres(p.lat(), p.lon(), q.lat(), q.lon()) / 4);
            for (int s = 0; s <= steps; ++s) {
                const double u = double(s) / steps;
                const double lat = p.lat() + u * (q.lat() - p.lat()), lon = p.lon() + u * (q.lon() - p.lon());
                samples[cell(lat, lon)].push_back({{lat, lon}, key});
            }
        }
    }
    CNameFinder finder(&iData);
    int32_t tried = 0, named = 0;
    std::vector<std::string> wrong;
    while (tried < 200) {
        const TOsmWay& way = sExtract->iWays[random() % sExtract->iWays.size()];
        const size_t i = random() % (way.iNodes.size() - 1);
        const osmium::Location a = sExtract->iNodes[way.iNodes[i]], b = sExtract->iNodes[way.iNodes[i + 1]];
        const double t = std::uniform_real_distribution<double>(0.2, 0.8)(random);
        const double lat = a.lat() + t * (b.lat() - a.lat()), lon = a.lon() + t * (b.lon() - a.lon());
        if (AddressMetres(lat, lon, a.lat(), a.lon()) < 10 || AddressMetres(lat, lon, b.lat(), b.lon()) < 10) continue;
        const std::string key = namekey::FromUtf8(way.iName);
        bool alone = true;
        const auto [cy, cx] = cell(lat, lon);
        for (int dy = -1; dy <= 1 && alone; ++dy)
            for (int dx = -1; dx <= 1 && alone; ++dx) {
                const auto it = samples.find({cy + dy, cx + dx});
                if (it == samples.end()) continue;
                for (const auto& [at, name] : it->second)
                    if (name != key && AddressMetres(lat, lon, at.first, at.second) < 25) alone = false;
            }
        if (!alone) continue;
        ++tried;
        TLocation location;
        location.SetPosition(TPoint(int32_t(std::lround(lon * 100000)), int32_t(std::lround(lat * 100000))), 0, nullptr);
        ASSERT_EQ(finder.ReverseGeocode(location, 0), 0) << way.iName;
        if (namekey::FromText(location.iName) == namekey::FromUtf8(way.iName)) ++named;
        else wrong.push_back(way.iName + " named " + namekey::Utf8Of(location.iName));
        EXPECT_GE(location.iCityId, 0);
    }
    EXPECT_EQ(named, 200) << wrong.size() << " wrong, the first: " << (wrong.empty() ? "" : wrong.front());
}

// A place is named by its town wherever it is found: a house's reverse
// look-up and its street found in the address search give the same city
// text, a town in its own right, the town the extract gives the house
// (addr:city, else its municipality) where that is one. Avenue des Papalins
// lies in the ward of Fontvieille, a district of Monaco whose houses the
// extract addresses to Monaco; every line of it, looked up in the district
// or from a point anywhere on it, reads Monaco.
TEST_F(MonacoAddress, APlaceIsNamedByItsTownWhereverItIsFound) {
    CCityTable& table = iData.CityTable();
    std::set<std::string> towns;
    for (int32_t c = 0; c < table.CityCount(); ++c) {
        int32_t record[ECityWords];
        ASSERT_EQ(table.ReadCity(c, record), 0);
        Tbuf<256> name;
        ASSERT_GE(iData.GetCityNameInLanguage(record, c, name), 0);
        if (record[ECityFlags] & KCityIsCity) towns.insert(namekey::Utf8Of(name));
    }
    ASSERT_GE(towns.size(), 5u);
    ASSERT_EQ(towns.count("Fontvieille"), 0u) << "a district of Monaco";
    CNameFinder finder(&iData);
    int32_t checked = 0, byTheExtract = 0;
    std::vector<std::string> wrong;
    for (const TOsmAddress& address : sExtract->iAddresses) {
        const std::string what = address.iNumber + " " + address.iStreet;
        TLocation house;
        house.SetPosition(TPoint(int32_t(std::lround(address.iLon * 100000)), int32_t(std::lround(address.iLat * 100000))),
                          0, nullptr);
        if (finder.ReverseGeocode(house, 0) != 0) continue;
        const std::string reversed = namekey::Utf8Of(house.iCity);
        // The street of its address found in the search, the one that runs nearest the house.
        std::string searched;
        double nearest = 1e9;
        for (const TLocation& street : FindStreets(finder, address.iStreet)) {
            const double metres = address.MetresTo(street.iPoint.y / 100000.0, street.iPoint.x / 100000.0);
            if (metres < nearest) nearest = metres, searched = namekey::Utf8Of(street.iCity);
        }
        if (searched.empty()) continue;
        ++checked;
        if (!towns.count(reversed)) wrong.push_back(what + ": the look-up names " + reversed + ", no town");
        if (namekey::FromText(house.iName) == namekey::FromUtf8(address.iStreet) && reversed != searched)
            wrong.push_back(what + ": the look-up names " + reversed + ", the search " + searched);
        if (towns.count(address.iTown)) {
            ++byTheExtract;
            if (reversed != address.iTown) wrong.push_back(what + ": " + reversed + ", the extract " + address.iTown);
        }
    }
    EXPECT_GT(checked, 40);
    EXPECT_GT(byTheExtract, 40);
    std::string list;
    for (const std::string& w : wrong) list += "\n  " + w;
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << checked << ":" << list;

    // Avenue des Papalins: found in Fontvieille, and at every point of its ways.
    Tbuf<64> fontvieille;
    namekey::SetFromUtf8(fontvieille, "Fontvieille");
    ASSERT_EQ(finder.StartCitySearch(fontvieille, 0), 0);
    finder.Finish();
    ASSERT_GE(finder.ResultCount(), 1);
    TLocation district;
    ASSERT_EQ(finder.GetResult(0, district, 1), 0);
    EXPECT_EQ(namekey::Utf8Of(district.iName), "Fontvieille");
    Tbuf<64> papalins;
    namekey::SetFromUtf8(papalins, "Avenue des Papalins");
    ASSERT_EQ(finder.StartStreetSearch(papalins, district.iCityId), 0);
    finder.Finish();
    ASSERT_GE(finder.ResultCount(), 1);
    TLocation street;
    ASSERT_EQ(finder.GetResult(0, street, 1), 0);
    EXPECT_EQ(namekey::Utf8Of(street.iCity), "Monaco");
    int32_t points = 0;
    for (const TOsmWay& way : sExtract->iWays) {
        if (way.iName != "Avenue des Papalins") continue;
        for (size_t k = 0; k + 1 < way.iNodes.size(); ++k) {
            const osmium::Location a = sExtract->iNodes[way.iNodes[k]], b = sExtract->iNodes[way.iNodes[k + 1]];
            TLocation on;
            on.SetPosition(TPoint(int32_t(std::lround((a.lon() + b.lon()) / 2 * 100000)),
                                  int32_t(std::lround((a.lat() + b.lat()) / 2 * 100000))),
                           0, nullptr);
            ASSERT_EQ(finder.ReverseGeocode(on, 0), 0);
            if (namekey::FromText(on.iName) != namekey::FromUtf8(way.iName)) continue;
            ++points;
            EXPECT_EQ(namekey::Utf8Of(on.iCity), "Monaco") << "segment " << k << " of a way of Avenue des Papalins";
        }
    }
    EXPECT_GE(points, 10);
}

// A point far from every street is named after the nearest city only
// within reach of it: in the sea off Monaco it is Monaco; out at sea, on
// another continent and at 0 degrees by 0 degrees the look-up fails and
// the location is left as it was, with no city.
TEST_F(MonacoAddress, ReverseLookUpFarFromEveryCityFails) {
    CNameFinder finder(&iData);
    const struct {
        const char* iWhere;
        TPoint iPoint;
        bool iNamed;
    } cases[] = {
        {"5 km off the harbour", TPoint(742700, 4368600), true},
        {"40 km out at sea", TPoint(742700, 4337000), false},
        {"0 degrees by 0 degrees", TPoint(0, 0), false},
        {"Paris", TPoint(235000, 4885600), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iWhere);
        TLocation location;
        location.SetPosition(c.iPoint, 0, nullptr);
        const std::string before = namekey::Utf8Of(location.iName);
        const int32_t result = finder.ReverseGeocode(location, 0);
        if (c.iNamed) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(namekey::Utf8Of(location.iCity), "Monaco");
            EXPECT_GE(location.iCityId, 0);
        } else {
            EXPECT_EQ(result, KErrNotFound);
            EXPECT_EQ(location.iCity.Length(), 0) << namekey::Utf8Of(location.iCity);
            EXPECT_EQ(namekey::Utf8Of(location.iName), before);  // the location stays as it was
            EXPECT_EQ(location.iCityId, -1);
        }
    }
}

}  // namespace
