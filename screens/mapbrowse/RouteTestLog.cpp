/*
 * Plans routes for a list of coordinate pairs and appends one tab-separated line of figures for
 * each route it accepts. The helpers read the input, clean names and format values;
 * RunRouteTestLog ties them together, snapping both ends of a pair to roads, searching, building
 * the route from the roads found and measuring it. One route finder serves the whole run. The run
 * borrows the environment's route type and the map's departure time, changes both while it works
 * and puts both back. The gadget method at the end runs it with default options and returns the
 * row count.
 */
#include "screens/mapbrowse/RouteTestLog.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "device/files/FileManager.h"
#include "foundation/active/Active.h"
#include "foundation/files/OsPath.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/time/DateTime.h"
#include "foundation/time/WallClock.h"
#include "platform/FileSystem.h"
#include "routing/Avoid.h"
#include "routing/PlanPlaces.h"
#include "routing/route/Route.h"
#include "routing/route/RouteBuild.h"
#include "routing/route/RouteSettings.h"
#include "routing/search/RouteFinder.h"
#include "screens/mapbrowse/MapBrowseGadget.h"

// The order of these 22 columns must match the fprintf call in RunRouteTestLog, which writes its
// values by position. The extern declaration in the header gives the constant external linkage; a
// plain namespace-scope const would be private to this source.
const char KRouteTestLogHeader[] =
    "ID\t starttime\t UTC starttime\t startnode\t startloc\t endloc\t airline distance[m]\t explored\t #exp\t "
    "comp.time[ms]\t travel time[s]\t length[m]\t nodes\t cost\t FRC1\t FRC2\t FRC3\t FRC4\t FRC5\t FRC6\t FRC7\t "
    "FRC8\n";

namespace {

constexpr int32_t KStepSeconds = 300;
constexpr int32_t KSnapOrigin = 9;
// Compared with the number of roads the search returns: 9 roads leave no row, 10 are enough.
constexpr int32_t KMinimumNodes = 10;
constexpr size_t KMaxInputBytes = 16 * 1024 * 1024;

// A decimal integer at aText[aAt], after blanks: false when none.
bool ReadInteger(const char* aText, size_t aLength, size_t& aAt, int32_t& aOut) {
    while (aAt < aLength && (aText[aAt] == ' ' || aText[aAt] == '\t' || aText[aAt] == '\r')) ++aAt;
    // Scans with a copy of the position, so a failed read leaves aAt just after the blanks and
    // aOut untouched.
    size_t i = aAt;
    bool negative = false;
    if (i < aLength && (aText[i] == '-' || aText[i] == '+')) negative = aText[i++] == '-';
    const size_t digits = i;
    int64_t value = 0;
    while (i < aLength && aText[i] >= '0' && aText[i] <= '9') {
        value = value * 10 + (aText[i] - '0');
        // 2147483648 passes here because -2147483648 needs it before the sign is applied; the
        // range check below then refuses the positive one. Testing after each digit also keeps a
        // long number from overflowing the 64-bit value.
        if (value > int64_t(INT32_MAX) + 1) return false;
        ++i;
    }
    if (i == digits) return false;
    value = negative ? -value : value;
    if (value > INT32_MAX || value < INT32_MIN) return false;
    aOut = int32_t(value);
    aAt = i;
    return true;
}

// The location's second text as UTF-8 (without tabs and line ends).
std::string NameText(const TLocation& aLocation) {
    char buffer[1024] = {};
    if (aLocation.iName.Length() == 0 || !aLocation.iName.ToUtf8(buffer, int32_t(sizeof buffer))) return "";
    std::string text(buffer);
    // A tab or line end inside a name would shift the columns or split the row.
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

// The card path is tried only when the first open fails. The caller closes the stream; null means
// that no input could be opened.
std::FILE* OpenInput(const TRouteTestOptions& aOptions) {
    if (std::FILE* file = platform::OpenFileStream(aOptions.iInput, "rb")) return file;
    if (!aOptions.iCardInput) return nullptr;
    Tbuf<512> card;
    card.CopyZ(aOptions.iCardInput);
    CFileManager::ConvertDevicePath(card);
    const TOsPath path(card);
    return path.IsEmpty() ? nullptr : platform::OpenFileStream(path.Get(), "rb");
}

}  // namespace

std::vector<TRoutePair> ParseRoutePairs(const char* aText, size_t aLength) {
    std::vector<TRoutePair> pairs;
    size_t at = 0;
    while (at < aLength) {
        size_t end = at;
        while (end < aLength && aText[end] != '\n') ++end;
        int32_t v[4];
        size_t p = at;
        bool ok = true;
        // The line's end is passed as the length, so a short line cannot take numbers from the
        // next one. "1 2 3 4 x" gives a pair, "1 2 3" gives none.
        for (int32_t k = 0; k < 4 && ok; ++k) ok = ReadInteger(aText, end, p, v[k]);
        if (ok) pairs.push_back({TPoint(v[0], v[1]), TPoint(v[2], v[3])});
        at = end + 1;
    }
    return pairs;
}

std::string RouteTestLogName(int32_t aYear, int32_t aMonth, int32_t aDay, int32_t aHour, int32_t aMinute,
                             int32_t aSecond) {
    char name[64];
    std::snprintf(name, sizeof name, "log%04i%02i%02i-%02i%02i%02i.log", int(aYear), int(aMonth), int(aDay),
                  int(aHour), int(aMinute), int(aSecond));
    return name;
}

// Rounds to whole seconds but never shows a short positive time as 0: 0 gives 0, 20 gives 1, 149
// gives 1 and 150 gives 2.
int32_t RouteTestSeconds(int32_t aHundredths) {
    if (aHundredths > 0 && aHundredths < 50) return 1;
    return (aHundredths + 50) / 100;
}

int32_t RunRouteTestLog(CGameEnvironment& aEnvironment, const TRouteTestOptions& aOptions, TRouteTestResult& aOut) {
    // Cleared first, so that an early return leaves zero counts and an empty log name.
    aOut = TRouteTestResult();
    CData* map = aEnvironment.GetMapData();
    if (!map) return -1;
    // 4 February 2008, 00:00:00.
    TDateTime base;
    // TDateTime counts months and days from 0, hence 1 and 3 for February and the 4th. The clock
    // reading further down gets 1 added to both for the same reason.
    base.Set(2008, 1, 3, 0, 0, 0);
    const uint32_t baseTime = DateTimeToSeconds(base);
    // The runs plan with route type 0; the user's own type comes back after.
    CRouteSettings& settings = aEnvironment.RouteSettings();
    const int32_t userType = settings.RouteType();
    settings.SetRouteType(0);
    // The destructor puts the type back on each return below, the failing ones included.
    struct TRestore {
        CRouteSettings& iSettings;
        int32_t iType;
        ~TRestore() { iSettings.SetRouteType(iType); }
    } restore{settings, userType};
    CAvoid avoid;
    if (avoid.Init(map) != 0) return -1;
    std::FILE* input = OpenInput(aOptions);
    if (!input) return -1;
    std::string text;
    char chunk[4096];
    size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof chunk, input)) > 0 && text.size() < KMaxInputBytes) text.append(chunk, read);
    std::fclose(input);
    const std::vector<TRoutePair> pairs = ParseRoutePairs(text.data(), text.size());

    std::string logName = aOptions.iLogName;
    if (logName.empty()) {
        TDateTime now;
        GetClockDateTimeOrEpoch(now, 1);
        logName = RouteTestLogName(now.iYear, now.iMonth + 1, now.iDay + 1, now.iHour, now.iMinute, now.iSecond);
    }
    std::FILE* log = platform::OpenFileStream(logName.c_str(), "a");
    // Still returns 0; the caller can tell this case by the empty iLogName.
    if (!log) return 0;
    aOut.iLogName = logName;
    std::fputs(KRouteTestLogHeader, log);
    std::fflush(log);

    // The departure time the runs set is the map's; the one it had comes back.
    const int32_t departureBefore = map->LineSpeedSettings().iDepartureTime;
    TRouteSearchSettings search;
    settings.FillSearchSettings(search);
    CRouteFinder finder(map->BlockPool());
    // One search for every run: each Begin starts afresh.
    const int32_t finderReady = finder.Init(*map, search);
    int32_t id = 0;
    for (const TRoutePair& pair : pairs) {
        TLocation start, end;
        // A skipped pair does not reach the increment of id at the loop's end, so the ID column
        // numbers the usable pairs from 0, not the input lines.
        if (map->SnapLocationToRoad(start, pair.iFrom, KSnapOrigin, nullptr, 0, 0) != 1) continue;
        if (map->SnapLocationToRoad(end, pair.iTo, KSnapOrigin, nullptr, 0, 0) != 1) continue;
        const TRoutePlace from = PlaceOfLocation(start), to = PlaceOfLocation(end);
        TSearchPoint departure, destination;
        if (SearchPointOfPlace(*map, from, departure) != 0 || SearchPointOfPlace(*map, to, destination) != 0) continue;
        ++aOut.iPairs;
        const int32_t airline = MapDistance(pair.iFrom, pair.iTo);
        const std::string startName = NameText(start), endName = NameText(end);
        uint32_t t = baseTime;
        for (int32_t repetition = 0; repetition < aOptions.iRepetitions; ++repetition) {
            map->LineSpeedSettings().iDepartureTime = int32_t(t);
            int32_t result = finderReady;
            if (result == 0) result = finder.Begin(departure, destination, nullptr, 0, &avoid);
            // Read after Begin, so the milliseconds cover the stepping of the search only.
            const int64_t before = TickCountMs();
            int32_t work = 0, remaining = 0, percent = 0, explored = 0;
            if (result == 0) {
                while ((result = finder.Step(&work, &remaining, &percent)) == CRouteFinder::KRunning) explored = work;
                explored = work;
            }
            const int64_t elapsed = TickCountMs() - before;
            const std::vector<TRoadID> roads = finder.Roads();
            if (result != CRouteFinder::KFound || int32_t(roads.size()) < KMinimumNodes) continue;
            CRouteRoads* list = SharedRoads(roads);
            if (!list) continue;
            CRoute route(&settings);
            route.AttachMap(map);
            const int32_t built = BuildRouteFromRoads(*map, settings, list, route, nullptr, &from, &to);
            // Released before the result is tested, so that a failed build gives up the list too.
            list->Release();
            if (built != 0) continue;
            const int32_t length = route.GetTotalLength();
            int64_t classLength[8] = {};
            // Node lengths are running totals, so the difference to the next node is the section's
            // length, credited to the class of its first node. Classes 8 to 15 are left out, so
            // the shares can add up to less than 100.
            for (int32_t i = 0; i + 1 < route.NodeCount(); ++i) {
                const int32_t cls = route.Node(i).iClass & 15;
                if (cls < 8) classLength[cls] += route.Node(i + 1).iLength - route.Node(i).iLength;
            }
            int32_t frc[8];
            // Whole percent, rounded down: 375 of 1000 gives 37. The product is 64-bit, and a
            // route of length 0 gets zeros instead of a division by zero.
            for (int32_t c = 0; c < 8; ++c) frc[c] = length > 0 ? int32_t(classLength[c] * 100 / length) : 0;
            TDateTime when;
            SecondsToDateTime(t, when);
            std::fprintf(log,
                         "%d\t%02d-%02d-%04d %02d:%02d:%02d\t%d\t%d\t%s\t%s\t%d\t%d\t%d\t%lld\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d"
                         "\t%d\t%d\t%d\n",
                         int(id), int(when.iDay + 1), int(when.iMonth + 1), int(when.iYear), int(when.iHour),
                         int(when.iMinute), int(when.iSecond), int(t), int(start.iPoint.x), startName.c_str(),
                         endName.c_str(), int(airline), int(explored), int(finder.Stats().iExpansions),
                         static_cast<long long>(elapsed), int(RouteTestSeconds(route.BuildTime())), int(length),
                         int(route.NodeCount()), int(finder.RouteCost()), int(frc[0]), int(frc[1]), int(frc[2]),
                         int(frc[3]), int(frc[4]), int(frc[5]), int(frc[6]), int(frc[7]));
            // Flushed per row, so that finished rows have left the buffer if a long run is cut
            // short.
            std::fflush(log);
            ++aOut.iRows;
            t += KStepSeconds;
        }
        ++id;
    }
    map->LineSpeedSettings().iDepartureTime = departureBefore;
    std::fclose(log);
    return 0;
}

int32_t CMapBrowseGadget::RunRouteTestLog() {
    if (!iEnvironment) return -1;
    TRouteTestResult result;
    // The leading :: is needed: without it the name would find this method instead of the free
    // function.
    if (::RunRouteTestLog(*iEnvironment, TRouteTestOptions(), result) != 0) return -1;
    return result.iRows;
}
