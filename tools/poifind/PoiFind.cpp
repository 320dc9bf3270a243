/*
 * Runs one search for points of interest from the command line and prints a line per result. The
 * arguments are checked in full before the map is opened; then the point sets are loaded, the
 * categories are built from them, and a category's name or id is turned into its index. With
 * --along-route, PlanRoute snaps both ends to roads, searches and builds the route, which is
 * handed to the search as its context. The search is stepped until it ends, and its results are
 * then read from the data source.
 */
#include "tools/poifind/PoiFind.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "foundation/active/Errors.h"
#include "poi/PoiCategories.h"
#include "poi/PoiDataSource.h"
#include "poi/PoiSets.h"
#include "poi/PoiText.h"
#include "routing/Avoid.h"
#include "routing/route/Route.h"
#include "routing/route/RouteBuild.h"
#include "routing/route/RouteSettings.h"
#include "routing/search/RouteFinder.h"
#include "routing/search/SnapPoint.h"
#include "tools/mapdump/MapDump.h"

namespace poifind {

namespace {

constexpr int32_t KSnapRadius = 500;  // metres

const char* const KUsage =
    "usage: poifind MAP --near X,Y [--category NAME] [--along-route FROM TO] [--radius M] [--count N]\n"
    "               [--sort nearest|price|nearest-price] [--user-folder DIR] [--name TEXT]\n"
    "  X,Y in degrees with a decimal point or in 1/100,000 degree; NAME a category's name or id\n";

// One unit is 1/100,000 degree, so five decimals lose nothing: 1443210 prints as 14.43210.
std::string Degrees(int32_t aUnits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", aUnits / 100000.0);
    return text;
}

}  // namespace

// Works in three stages, snap, search and build, and stops at the first that fails. aRoads, when
// given, is filled after a successful search and before the build, so it can hold roads although
// the build then fails; an earlier failure leaves it alone.
int32_t PlanRoute(CData& aMap, CMemBlockPool& aPool, const TPoint& aFrom, const TPoint& aTo, CRoute& aRoute,
                  std::vector<uint32_t>* aRoads) {
    TSearchPoint ends[2];
    const TPoint points[2] = {aFrom, aTo};
    for (int k = 0; k < 2; ++k) {
        const int32_t r = SnapToLine(aMap, points[k], KSnapRadius, ends[k]);
        // Codes below -1 are passed on so that the caller can tell a failed map read from a point
        // with no road near it.
        if (r != 0) return r < -1 ? r : KErrNotFound;
    }
    CRouteSettings settings(&aMap);
    TRouteSearchSettings search;
    settings.FillSearchSettings(search);
    CRouteFinder finder(&aPool);
    int32_t result = finder.Init(aMap, search);
    if (result == 0) result = finder.Begin(ends[0], ends[1], nullptr, 0);
    int32_t work = 0, remaining = 0, percent = 0;
    // Runs the whole search before returning. Step wants its progress counters, but nothing here
    // reads them.
    if (result == 0)
        while ((result = finder.Step(&work, &remaining, &percent)) == CRouteFinder::KRunning) {
        }
    // A search that ended with 0 but without KFound must not return 0, which tells the caller that
    // aRoute was built.
    if (result != CRouteFinder::KFound) return result == 0 ? KErrNotFound : result;
    if (aRoads) aRoads->assign(finder.Roads().begin(), finder.Roads().end());
    CRouteRoads* roads = CRouteRoads::New(finder.Roads().data(), static_cast<int32_t>(finder.Roads().size()));
    if (!roads) return KErrNoMemory;
    // The route's own settings are used for the build when it has some; the search above took its
    // options from the local ones.
    CRouteSettings* routeSettings = aRoute.Settings();
    const int32_t built = BuildRouteFromRoads(aMap, routeSettings ? *routeSettings : settings, roads, aRoute);
    roads->Release();
    // A build that reports success but leaves fewer than two nodes counts as no route.
    return built != 0 || aRoute.NodeCount() < 2 ? (built ? built : KErrNotFound) : 0;
}

// Failures go to aErr and return 2, so aOut carries only the route line and the results.
int Run(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr) {
    std::string map, category, userFolder, nameFilter, sort = "nearest";
    TPoint near, from, to;
    bool haveNear = false, alongRoute = false;
    // A radius of -1 means that none was given; the parser accepts only 1 and up, so the two can't
    // be confused.
    int32_t radius = -1, count = 10;
    auto bad = [&](const std::string& aWhat) {
        aErr << "poifind: " << aWhat << "\n" << KUsage;
        return 2;
    };
    // An option that takes a value moves i onto it, so the messages quote the value and not the
    // option. An option that lacks its value matches no branch and ends in the last one, as do
    // unknown options and a second map name.
    for (size_t i = 0; i < aArgs.size(); ++i) {
        const std::string& a = aArgs[i];
        const bool hasValue = i + 1 < aArgs.size();
        if (a == "--near" && hasValue) {
            if (!ParsePoint(aArgs[++i], near)) return bad("bad point \"" + aArgs[i] + "\"");
            haveNear = true;
        } else if (a == "--category" && hasValue) {
            category = aArgs[++i];
        } else if (a == "--along-route" && i + 2 < aArgs.size()) {
            if (!ParsePoint(aArgs[++i], from)) return bad("bad point \"" + aArgs[i] + "\"");
            if (!ParsePoint(aArgs[++i], to)) return bad("bad point \"" + aArgs[i] + "\"");
            alongRoute = true;
        } else if (a == "--radius" && hasValue) {
            if (!ParseInt(aArgs[++i], 1, 1000000, radius)) return bad("bad radius \"" + aArgs[i] + "\" (1 to 1000000 m)");
        } else if (a == "--count" && hasValue) {
            if (!ParseInt(aArgs[++i], 1, CPOIDataSource::KMaxResults, count))
                return bad("bad count \"" + aArgs[i] + "\" (1 to 100)");
        } else if (a == "--sort" && hasValue) {
            sort = aArgs[++i];
            if (sort != "nearest" && sort != "price" && sort != "nearest-price") return bad("bad sort \"" + sort + "\"");
        } else if (a == "--user-folder" && hasValue) {
            userFolder = aArgs[++i];
        } else if (a == "--name" && hasValue) {
            nameFilter = aArgs[++i];
        } else if (!a.empty() && a[0] != '-' && map.empty()) {
            map = a;
        } else {
            if (a == "--along-route" && i + 1 < aArgs.size()) return bad("--along-route needs two points");
            return bad(RefusedArgument(aArgs, i, {"--near", "--category", "--along-route", "--radius", "--count", "--sort",
                                                  "--user-folder", "--name"}));
        }
    }
    if (map.empty()) return bad("no map");
    if (!haveNear) return bad("no --near point");

    // The pool is declared before the map that uses it, so it is destroyed after it.
    CMemBlockPool pool;
    if (pool.Init() != 0) {
        aErr << "poifind: out of memory\n";
        return 2;
    }
    CData data(nullptr, &pool, nullptr, 0);
    // Later paths need the closing slash: "maps" becomes "maps/", while "maps/" stays. The check
    // for an empty name above makes back() valid.
    const std::string folder = map + (map.back() == '/' ? "" : "/");
    const int32_t opened = data.Open(Tbuf<512>(folder.c_str()), 300, 1, 1, Tbuf<8>(""));
    if (opened != 0) {
        aErr << "poifind: cannot open the map in " << map << " (error " << opened << ")\n";
        return 2;
    }
    std::string user = userFolder;
    if (!user.empty() && user.back() != '/') user += '/';
    CPoiSets sets{Tbuf<512>(folder.c_str()), Tbuf<512>(user.c_str())};
    if (sets.Load() != KErrNone) {
        aErr << "poifind: out of memory\n";
        return 2;
    }
    if (!sets.Report().empty()) aErr << "poifind: " << sets.Report();
    if (!sets.Database().IsOpen()) {
        aErr << "poifind: the map has no point-of-interest database (poi.dat)\n";
        // Without the database the run goes on only if more than one set is there to be searched.
        if (sets.SetCount() <= 1) return 2;
    }
    CPoiCategories categories;
    categories.LoadForArea(sets, Tbuf<512>(folder.c_str()));

    int32_t index = -1;
    if (!category.empty()) {
        int32_t id = 0;
        // A number is tried as an id first. If no category has that id, or the text is not a
        // number, it is looked up as a name.
        index = ParseInt(category, 1, 0x7FFFFFFF, id) ? categories.FindById(id) : -1;
        if (index < 0) {
            Tbuf<256> name;
            Tptr view;
            name.CopyFromUtf8(view, category.c_str(), int32_t(category.size()));
            index = categories.FindByName(name);
        }
        if (index < 0) {
            aErr << "poifind: no category \"" << category << "\"; the map has:";
            for (int32_t c = 0; c < categories.Count(); ++c)
                aErr << (c ? ", " : " ") << PoiUtf8(categories.GetName(c)) << " (" << categories.GetId(c) << ")";
            aErr << "\n";
            return 2;
        }
    }

    // The route, when one is asked for, as the route finder plans it.
    CRouteSettings routeSettings(&data);
    // Declared outside the condition and before the data source, so that the route whose address
    // the source receives outlives it.
    CRoute route(&routeSettings);
    route.AttachMap(&data);
    if (alongRoute) {
        const int32_t planned = PlanRoute(data, pool, from, to, route);
        // A failed map read is reported apart from a missing route, since its message comes from
        // the map itself.
        if (planned == KErrMapRead) {
            aErr << "poifind: " << MapReadFailure(data, planned) << "\n";
            return 2;
        }
        if (planned != 0) {
            aErr << "poifind: no route from " << Degrees(from.x) << "," << Degrees(from.y) << " to " << Degrees(to.x)
                 << "," << Degrees(to.y) << " (" << planned << ")\n";
            return 2;
        }
        aOut << "route " << route.GetTotalLength() << " m, " << route.NodeCount() << " nodes\n";
    }

    // Without a category the first argument is 1 and index is still -1; with one it is 0 and index
    // selects the category.
    std::unique_ptr<CPOIDataSource> source(CreatePOIDataSource(index < 0 ? 1 : 0, index, categories, sets, nullptr));
    if (!source) {
        aErr << "poifind: out of memory\n";
        return 2;
    }
    source->SetMaxResults(count);
    // The second argument tells whether the radius was left out: --radius 2000 gives (2000, 0), no
    // option gives (-1, 1).
    source->SetRadius(radius, radius < 0 ? 1 : 0);
    // The parser let only three words through, so the last case is "nearest".
    source->SetSortMode(sort == "price" ? CPOIDataSource::EPrice
                        : sort == "nearest-price" ? CPOIDataSource::ENearestThenPrice
                                                  : CPOIDataSource::ENearest);
    if (!nameFilter.empty()) {
        Tbuf<128> name;
        Tptr view;
        name.CopyFromUtf8(view, nameFilter.c_str(), int32_t(nameFilter.size()));
        source->SetNameFilter(name);
    }
    source->SetCentre(near.x, near.y);
    if (alongRoute) source->SetContext(&route, &data, 0, 0, CPOIDataSource::EAlongRouteFromCentre);
    int32_t result = 0;
    // Each call does a part of the search. A positive result asks for another call, and so does
    // KRestart, which is tested by name and so works whatever its sign; 0 ends the search and
    // other negative values are failures.
    while ((result = source->Search(50)) > 0 || result == CPOIDataSource::KRestart) {
    }
    if (result < 0) {
        aErr << "poifind: the search failed (" << result << ")\n";
        return 2;
    }
    for (int32_t i = 0; i < source->ResultCount(); ++i) {
        const CPOIDataSource::TPOIData& r = *source->GetResult(i);
        Tbuf<256> name;
        // The name is cut in a copy, because the phone number is taken from the full text below.
        name.Copy(r.iText);
        CutPoiTextAtSeparator(name);
        Tbuf<64> phone;
        FormatPoiPhoneNumber(phone, r.iText);
        aOut << r.iDistance << " m\t" << PoiUtf8(categories.GetName(r.iCategory)) << "\t"
             << (name.Length() ? PoiUtf8(name) : std::string("(unnamed)")) << "\t" << Degrees(r.iX) << ","
             << Degrees(r.iY);
        if (phone.Length()) aOut << "\t" << PoiUtf8(phone);
        // A price of 0 is treated as no price and leaves the column out.
        if (r.iFuelPrice) aOut << "\tprice " << r.iFuelPrice;
        if (alongRoute)
            aOut << "\t" << (r.iRouteRelation == CPOIDataSource::EOnRoute ? "on the route" : "beside the route") << " ("
                 << r.iOffRoute << " m off)";
        aOut << "\n";
    }
    if (source->ResultCount() == 0) aOut << "no points of interest found\n";
    data.CloseMap();
    // An empty result is not an error but has its own exit code, 1, so that scripts can tell it
    // from a failure.
    return source->ResultCount() > 0 ? 0 : 1;
}

}  // namespace poifind
