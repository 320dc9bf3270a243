/*
 * Runs the navigator for the screen tests and gives them real-world data to compare with. The
 * constructor fills the navigator's folder with a map, starts it, loads the map and then applies
 * features and settings; a failure on the way leaves its reason in iError. The input methods
 * deliver an event, run frames and settle, so a test can look at the screen as soon as they
 * return. The second half works without the navigator: it reads the OpenStreetMap extract once, on
 * the first question, and answers each look-up from that stored result.
 */
#include "tests/screens/destination/DestinationTestSupport.h"

#include <cmath>
#include <filesystem>

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/visitor.hpp>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/DestinationScreens.h"
#include "tools/mapwriter/FixtureMap.h"
#include "tools/pngwriter/PngWriter.h"
#include "tests/support/OsmNodeLocations.h"
#include "tests/support/OsmFileRead.h"

namespace desttest {

// The order is fixed: files go into the folder before Start, the map is loaded after it, and
// features and settings come last. Each failure returns early, before iStarted is set, so a test
// checks Started() first. With neither a drawn grid nor iMonaco, map stays empty and the load is
// skipped.
TDestinationUi::TDestinationUi(const TOptions& aOptions) : iUi(aOptions.iWidth, aOptions.iHeight, aOptions.iModel) {
    AddDestinationScreenClasses();
    destination::ForgetMapChooserShown();
    const std::string folder = iUi.iBridge.iFolder.Os();
    std::string map;
    if (!aOptions.iDrawnGrid.empty()) {
        mapwriter::TFixtureMap drawn;

        if (!mapwriter::CompileFixtureMap(aOptions.iDrawnGrid, aOptions.iDrawnWays, folder + "/Drawn", drawn,
                                          iError, aOptions.iDrawnOptions))
            return;
        map = iUi.iBridge.iFolder.Sys("Drawn") + "\\";
        // The second map is only installed beside the first: map still points at Drawn, which is
        // the one loaded below. Nothing here reads drawn, so both compilations can fill it.
        if (!aOptions.iOtherGrid.empty() &&
            !mapwriter::CompileFixtureMap(aOptions.iOtherGrid, aOptions.iOtherWays, folder + "/Other", drawn,
                                          iError, aOptions.iOtherOptions))
            return;
    } else if (aOptions.iMonaco) {
        std::filesystem::create_directories(folder + "/Monaco");
        std::filesystem::copy(NAV_DEMO_MAP_DIR, folder + "/Monaco",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        // The demo folder's own lists belong to other runs.
        for (const char* list : {"favourites.dat", "recentaddresses.dat", "recentdestinations.dat", "mapsettings.cfg"})
            std::filesystem::remove(folder + "/Monaco/" + list);
        map = iUi.iBridge.iFolder.Sys("Monaco") + "\\";
    }
    iMap = map;
    iMapName = aOptions.iDrawnGrid.empty() ? "Monaco" : "Drawn";
    if (aOptions.iIconPacks) {
        for (const auto& entry : std::filesystem::directory_iterator(NAV_DEMO_DATA_DIR)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 matches only at the start of the name: data_i5.chk is copied,
            // old_data_i5.chk is not.
            if (name.rfind("data_i", 0) == 0 && entry.path().extension() == ".chk")
                std::filesystem::copy_file(entry.path(), folder + "/" + name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
    }
    if (!iUi.Start()) {
        iError = "the navigator did not start";
        return;
    }
    CGameEnvironment& environment = iUi.Environment();
    if (!map.empty()) {
        // As the device opens an installed map: through the map lister, so
        // that the places stored for it are its own at the next start too.
        environment.ReleaseMapLister();
        const std::string name = aOptions.iDrawnGrid.empty() ? "Monaco" : "Drawn";
        // Both calls return 0 on success. The load by path is tried only when the load by name
        // fails, and iError is set only when both do.
        if (environment.LoadMapByName(name.c_str(), 1) != 0 &&
            environment.LoadMap(Tbuf<512>(map.c_str()), -1) != 0) {
            iError = "the map did not load: " + map;
            return;
        }
    }
    // A map load works the features out anew: they are set after it.
    if (aOptions.iConditions) environment.Features().Init(aOptions.iConditions);
    // Single features follow Init, so that a value given in the options has the last word.
    for (const auto& f : aOptions.iFeatures) environment.Features().SetFeature(f.first, f.second);
    if (CGameSettings* settings = environment.GetSettings())
        for (const auto& w : aOptions.iWords) (*settings)[w.first] = w.second;
    iStarted = true;
}

// The first frame lets the input just given start a search, the last one lets the screen take up
// its results. In between, at most aMax frames run while a search is going; at that limit it
// returns even if the search has not ended.
void TDestinationUi::Settle(int32_t aMax) {
    Frames(1);
    for (int32_t i = 0; i < aMax && Controller().IsBackgroundSearchRunning(); ++i) Frames(1);
    Frames(1);
}

void TDestinationUi::Type(const char* aText) {
    for (const char* c = aText; *c; ++c) {
        // The cast keeps Latin-1 letters positive: 0xC5 arrives as 197, not as -59 where char is
        // signed.
        iUi->CharacterInput(uint8_t(*c), 1);
        Frames(1);
    }
    Settle();
}

void TDestinationUi::Key(int32_t aVirtualKey) {
    iUi.Key(aVirtualKey);
    Frames(1);
    Settle();
}

void TDestinationUi::Tap(const TPoint& aPoint) {
    iUi->PointerDown(aPoint.x, aPoint.y);
    // A frame between press and release lets the screen handle the press by itself.
    Frames(1);
    iUi->PointerUp(aPoint.x, aPoint.y);
    Frames(1);
    Settle();
}

// Without a current gadget of type CAnyGadget the result is a default point.
TPoint TDestinationUi::HotspotCentre(int32_t aIndex) {
    auto* screen = dynamic_cast<CAnyGadget*>(Controller().CurrentGadget());
    return screen ? screen->GetHotspot(aIndex).Centre() : TPoint();
}

void TDestinationUi::Open(int32_t aNumber, TGadgetRecord aRecord, int32_t aCode) {
    Controller().PushGadget(aNumber, aRecord, aCode, 0);
    Settle();
}

// Starts a new navigator on the same folder, so files written by the run before are still there.
// The map is loaded only if the new run has none open, and the result tells whether there is one
// at the end. The features and settings of the options are not applied again.
bool TDestinationUi::Restart() {
    iUi.iBridge->Release();
    iUi.iBridge.iBridge = NewNavigatorBridge();
    if (!iUi.iBridge.Init()) {
        iError = "the navigator did not start again";
        return false;
    }
    iUi.Controller().SetTransitionManager(nullptr);
    // The map of the run before, as the device opens it again.
    if (!iUi.Environment().HasMap() && !iMap.empty()) {
        iUi.Environment().ReleaseMapLister();
        if (iUi.Environment().LoadMapByName(iMapName.c_str(), 1) != 0)
            iUi.Environment().LoadMap(Tbuf<512>(iMap.c_str()), -1);
    }
    if (!iUi.Environment().HasMap()) iError = "no map after the restart";
    return iUi.Environment().HasMap();
}

std::string TDestinationUi::Picture(const std::string& aName) {
    const std::string folder = std::string(NAV_SCREEN_PICTURES);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + aName + ".png";
    CCanvas* screen = Environment().Screen();
    // Pixels are 16 bits wide, so the stride in bytes is halved to give pixels: 640 becomes 320.
    WriteRgb565Png(path, reinterpret_cast<const uint16_t*>(screen->Pixels()), screen->Stride() / 2, screen->Width(),
                   screen->Height(), 1);
    return path;
}

std::string TDestinationUi::FlashText() {
    Tbuf<256> text(Environment().FlashMessage().iText);
    return text.PtrZ();
}

std::string Utf8(const Tdes& aText) {
    char out[1024] = {};
    aText.ToUtf8(out, sizeof out);
    return out;
}

// ---- the extract ---------------------------------------------------------------------------------------

double Metres(double aLat1, double aLon1, double aLat2, double aLon2) {
    // Treats the area as flat, with longitude shrunk by the cosine of the mean latitude, which
    // suits points close together. A step of 0.001 degrees north is about 111 m; the same step
    // east at latitude 60 is about 56 m.
    const double k = M_PI / 180.0;
    const double x = (aLon2 - aLon1) * k * std::cos((aLat1 + aLat2) / 2 * k), y = (aLat2 - aLat1) * k;
    return std::hypot(x, y) * 6371008.8;
}

double MetresTo(const TPoint& aPoint, double aLat, double aLon) {
    // Map points hold hundred-thousandths of a degree, x for longitude and y for latitude:
    // (489200, 5237490) is 52.3749 north, 4.892 east.
    return Metres(aPoint.y / 100000.0, aPoint.x / 100000.0, aLat, aLon);
}

namespace {

// Each pair of doubles is latitude, then longitude. A street split into several ways has one entry
// in iWays for each.
struct TExtract {
    std::vector<TOsmAddress> iAddresses;
    std::vector<std::pair<std::string, std::pair<double, double>>> iPostcodes;
    std::vector<std::pair<std::string, std::vector<std::pair<double, double>>>> iWays;
};

const TExtract& Extract() {
    static TExtract extract;
    static bool read = false;
    if (read) return extract;
    // Set before the reading, so a failed attempt is not repeated by later calls.
    read = true;
    using TIndex = test::TOsmNodeLocations;
    struct THandler : osmium::handler::Handler {
        TExtract* iOut;
        void Add(const osmium::TagList& aTags, double aLat, double aLon) {
            // An address without a street may name a place instead. Street or place and house
            // number are both required; a missing postcode is stored as empty text.
            const char* street = aTags["addr:street"] ? aTags["addr:street"] : aTags["addr:place"];
            const char* number = aTags["addr:housenumber"];
            const char* postcode = aTags["addr:postcode"];
            if (street && number)
                iOut->iAddresses.push_back(TOsmAddress{street, number, postcode ? postcode : "", aLat, aLon});
        }
        // Needs no street or number, so an object with only a postcode is found here though it is
        // not among the addresses.
        void Postcode(const osmium::TagList& aTags, double aLat, double aLon) {
            if (const char* code = aTags["addr:postcode"]) iOut->iPostcodes.push_back({code, {aLat, aLon}});
        }
        void node(const osmium::Node& aNode) {
            // Most nodes carry no tags at all: nothing to look up.
            if (!aNode.location().valid() || aNode.tags().empty()) return;
            Add(aNode.tags(), aNode.location().lat(), aNode.location().lon());
            Postcode(aNode.tags(), aNode.location().lat(), aNode.location().lon());
        }
        void way(const osmium::Way& aWay) {
            if (const char* name = aWay.tags()["highway"] ? aWay.tags()["name"] : nullptr) {
                std::vector<std::pair<double, double>> points;
                for (const osmium::NodeRef& ref : aWay.nodes())
                    if (ref.location().valid()) points.emplace_back(ref.location().lat(), ref.location().lon());
                iOut->iWays.emplace_back(name, points);
            }
            if (!aWay.tags()["addr:housenumber"] && !aWay.tags()["addr:postcode"]) return;
            // A way has no position of its own, so the mean of its located nodes stands for it. If
            // none has a location, n stays 0 and nothing is added, which also avoids dividing by
            // zero.
            double lat = 0, lon = 0;
            int n = 0;
            for (const osmium::NodeRef& ref : aWay.nodes())
                if (ref.location().valid()) {
                    lat += ref.location().lat();
                    lon += ref.location().lon();
                    ++n;
                }
            if (n > 0 && aWay.tags()["addr:housenumber"]) Add(aWay.tags(), lat / n, lon / n);
            if (n > 0) Postcode(aWay.tags(), lat / n, lon / n);
        }
    };
    try {
        TIndex index;
        osmium::handler::NodeLocationsForWays<TIndex> locations(index);
        // Ways may refer to nodes the extract does not hold. Without this the location handler
        // would throw; with it those nodes stay invalid and way() skips them.
        locations.ignore_errors();
        THandler handler;
        handler.iOut = &extract;
        test::ApplyOsmFile(NAV_DEMO_OSM, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way, locations, handler);
    } catch (const std::exception&) {
        // Drops whatever was read before the error: callers see the whole extract or an empty one.
        extract = TExtract();
    }
    return extract;
}

}  // namespace

std::vector<std::pair<double, double>> ExtractWayPoints(const std::string& aName) {
    std::vector<std::pair<double, double>> out;
    // Ways of the same name are joined in the order they were read, so neighbouring points need
    // not be neighbours on the street.
    for (const auto& way : Extract().iWays)
        if (way.first == aName) out.insert(out.end(), way.second.begin(), way.second.end());
    return out;
}

// Exact comparison works because a crossing is one node listed by both ways, with identical
// coordinates. A point comes once per matching pair: if two ways of the first street meet at the
// crossing, it is listed twice.
std::vector<std::pair<double, double>> ExtractSharedPoints(const std::string& aFirst, const std::string& aSecond) {
    std::vector<std::pair<double, double>> out;
    const auto first = ExtractWayPoints(aFirst), second = ExtractWayPoints(aSecond);
    for (const auto& p : first)
        for (const auto& q : second)
            if (p == q) out.push_back(p);
    return out;
}

const std::vector<TOsmAddress>& ExtractAddresses() { return Extract().iAddresses; }

// One code usually belongs to several objects, so each of their points is returned; an unknown
// code gives an empty list.
std::vector<std::pair<double, double>> ExtractPostcodePoints(const std::string& aCode) {
    std::vector<std::pair<double, double>> out;
    for (const auto& p : Extract().iPostcodes)
        if (p.first == aCode) out.push_back(p.second);
    return out;
}

}  // namespace desttest
