/*
 * Turns a text table of road stretches into numbered traffic locations on a finished map and
 * writes them as two files. The end points of a stretch are snapped to nodes of the named road, a
 * cheapest-path search joins them, and both ends and the junctions between them get consecutive
 * numbers. A stretch that cannot be placed is reported and left out, while a bad table or a map
 * that does not open ends the work with an error. Road names are compared in folded form on both
 * sides.
 */
#include "tools/mapc/TrafficTables.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <queue>
#include <set>
#include <sstream>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Tdes.h"

namespace mapc {

namespace {

// A location's key holds the index of its table from bit 24 up and its number in bits 0 to 21.
// These two bits lie between them and are ignored when the keys are sorted.
constexpr uint32_t KKeyFlags = (1u << 22) | (1u << 23);
// 4194303, the largest number that stays clear of the two flag bits.
constexpr uint32_t KMaxNumber = (1u << 22) - 1;
constexpr int32_t KSnapRadius = 150;
constexpr int32_t KFirstPlaceClass = 4;
// KNone and KStandIn are written where a node would stand: KNone for a negative direction that
// cannot be driven, KStandIn for the positive direction when the node given for the negative one
// serves both.
constexpr int32_t KNone = -2;
constexpr int32_t KStandIn = -1;
constexpr int32_t KBridgeLength = 100;  // metres of another road a stretch may cross
constexpr int32_t KBridgePrice = 50;

void PutWord(std::string& aOut, uint32_t aWord) {
    // Low byte first whatever the machine's own order: the key 0x01000064 is written as the bytes
    // 64 00 00 01.
    for (int32_t i = 0; i < 4; ++i) aOut.push_back(char((aWord >> (8 * i)) & 0xFF));
}

std::string Folded(const std::string& aText) {
    std::string out;
    // Folds byte by byte. The cast to unsigned char in the loop matters, as std::tolower is
    // undefined for negative values other than EOF.
    for (unsigned char c : aText) out.push_back(char(std::tolower(c)));
    return out;
}

// A coordinate in degrees ("7.42515") or map units ("742515").
bool ParsePoint(const std::string& aText, TPoint& aOut) {
    const size_t comma = aText.find(',');
    if (comma == std::string::npos) return false;
    const auto one = [](const std::string& aPart, int32_t& aValue) {
        if (aPart.empty()) return false;
        char* end = nullptr;
        const double v = std::strtod(aPart.c_str(), &end);
        // Anything after the number refuses the part, so "7.4x" is no coordinate.
        if (!end || *end) return false;
        // The decimal point alone decides the unit, for each part by itself: "7.42515" becomes
        // 742515, while "7" stays 7 map units and is not read as 7 degrees.
        aValue = aPart.find('.') != std::string::npos ? int32_t(std::lround(v * 100000.0)) : int32_t(v);
        return true;
    };
    return one(aText.substr(0, comma), aOut.x) && one(aText.substr(comma + 1), aOut.y);
}

std::string LineNameOf(CData& aMap, TLineRec& aLine) {
    std::string name;
    aMap.LineName(aLine, name);
    return Folded(name);
}

// The road node nearest the point that a line of the name touches.
int32_t Snap(CData& aMap, const TPoint& aPoint, const std::string& aName) {
    CAreaResolver* resolver = aMap.NewAreaResolver();
    if (!resolver) return -1;
    TRect box;
    BoundingBoxAround(box, aPoint, KSnapRadius);
    int32_t best = -1, bestDistance = 0;
    if (aMap.BeginNodeScan(box, 0, std::max(0, aMap.MaxNodeLevel()), *resolver) == 0) {
        while (const TNodeRec* node = aMap.NextNodeInArea(*resolver)) {
            if (node->iClass >= KFirstPlaceClass) continue;
            const int32_t d = MapDistance(aPoint, TPoint(node->iX, node->iY));
            // The corners of the box lie farther away than the radius, hence the test of the
            // distance. It comes before the lines are read, so that names are fetched only for a
            // node that would become the new best. Of two nodes equally near, the first one
            // scanned stays.
            if (d > KSnapRadius || (best >= 0 && d >= bestDistance)) continue;
            TNodeRec rec = *node;
            TLineRec lines[KMaxNodeLines];
            const int32_t count = aMap.ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
            bool named = false;
            // aName must already be folded, as LineNameOf returns the folded name.
            for (int32_t k = 0; k < count && !named; ++k) named = LineNameOf(aMap, lines[k]) == aName;
            if (!named) continue;
            best = node->iId;
            bestDistance = d;
        }
    }
    delete resolver;
    return best;
}

struct TStep {
    int32_t iNode;
    bool iTwoWay;  // the line into it can be driven back
};

// The shortest way from one node to another over lines of the name, each
// driven in a direction it is open in. A short piece of another road (a
// junction's own line, a square the road crosses) bridges a gap, at a
// price that keeps the way on the named road wherever it can.
bool FollowRoad(CData& aMap, int32_t aFrom, int32_t aTo, const std::string& aName, std::vector<TStep>& aOut) {
    std::map<int32_t, int64_t> cost;
    std::map<int32_t, std::pair<int32_t, bool>> parent;
    using TItem = std::pair<int64_t, int32_t>;
    std::priority_queue<TItem, std::vector<TItem>, std::greater<TItem>> open;
    cost[aFrom] = 0;
    open.push({0, aFrom});
    while (!open.empty()) {
        const auto [c, n] = open.top();
        open.pop();
        // A node is queued again whenever a cheaper way to it turns up and its older entries stay
        // in the queue; this drops them when they surface.
        if (c != cost[n]) continue;
        // The cheapest entry is taken first, so the cost of aTo is final once it is taken out.
        if (n == aTo) break;
        TNodeRec rec;
        if (!aMap.ReadNode(n, &rec)) continue;
        TLineRec lines[KMaxNodeLines];
        const int32_t count = aMap.ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
        for (int32_t k = 0; k < count; ++k) {
            const uint32_t flags = aMap.GetLineFlags(lines[k]);
            if (flags & KLineNoAwayFrom) continue;
            const bool named = LineNameOf(aMap, lines[k]) == aName;
            if (!named && lines[k].iLength > KBridgeLength) continue;
            // A line off the road costs 50 for each metre and 1000 more: a bridge of 20 metres
            // costs 20 * 50 + 1000 = 2000, so a detour on the named road that is shorter than 2000
            // wins.
            const int64_t next = c + (named ? lines[k].iLength : int64_t(lines[k].iLength) * KBridgePrice + 1000);
            auto it = cost.find(lines[k].iTo);
            if (it != cost.end() && it->second <= next) continue;
            cost[lines[k].iTo] = next;
            // Kept with the parent is whether this line is also open against the direction of
            // travel; it becomes iTwoWay of the step.
            parent[lines[k].iTo] = {n, (flags & KLineNoTowardsFrom) == 0};
            open.push({next, lines[k].iTo});
        }
    }
    if (!cost.count(aTo)) return false;
    aOut.clear();
    // The parents lead from the end back to the start, so the steps are collected in reverse and
    // turned round below.
    for (int32_t n = aTo; n != aFrom;) {
        const auto& p = parent.at(n);
        aOut.push_back(TStep{n, p.second});
        n = p.first;
    }
    // No line leads into the first node, so its flag is only a filler; AssignTmcLocations takes
    // the flag of the next step instead.
    aOut.push_back(TStep{aFrom, true});
    std::reverse(aOut.begin(), aOut.end());
    return true;
}

bool IsJunction(CData& aMap, int32_t aNode) {
    TNodeRec rec;
    if (!aMap.ReadNode(aNode, &rec)) return false;
    TLineRec lines[KMaxNodeLines];
    // Lines of any name count. A node where a road merely continues has two, so the third makes it
    // a junction.
    return aMap.ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines) >= 3;
}

}  // namespace

bool WriteTmcCodes(const std::string& aPath, std::vector<TTmcEntry> aEntries, bool aChainKeys, std::string& aError) {
    // Sorted without the flag bits, so that a flagged key stands beside its plain one; entries
    // equal in this sense keep their order. aEntries is a copy, and the caller's list stays as it
    // was.
    std::stable_sort(aEntries.begin(), aEntries.end(), [](const TTmcEntry& a, const TTmcEntry& b) {
        return (a.iKey & ~KKeyFlags) < (b.iKey & ~KKeyFlags);
    });
    std::string bytes;
    for (const TTmcEntry& e : aEntries) {
        PutWord(bytes, e.iKey);
        PutWord(bytes, uint32_t(e.iPositive));
        PutWord(bytes, uint32_t(e.iNegative));
        // An entry takes 12 bytes without the chain keys and 20 with them, so this choice must
        // match what the map's reader expects.
        if (aChainKeys) {
            PutWord(bytes, e.iNextNegative);
            PutWord(bytes, e.iNextPositive);
        }
    }
    std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        aError = aPath + ": cannot be written";
        return false;
    }
    return true;
}

bool WriteTrafficDat(const std::string& aPath, const std::string& aTitle, const std::string& aDetails,
                     const std::vector<std::string>& aTableCodes, std::string& aError) {
    std::string codes;
    for (const std::string& c : aTableCodes) {
        // The codes are joined without a separator, so a code is found only by its position: table
        // 2 starts at character 6. The check runs before the file is opened, and a bad code leaves
        // an existing file untouched.
        if (c.size() != 3) {
            aError = "table code \"" + c + "\" is not three characters";
            return false;
        }
        codes += c;
    }
    std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
    out << (aTitle.empty() ? "-" : aTitle) << "\r\n" << (aDetails.empty() ? "-" : aDetails) << "\r\n" << codes << "\r\n";
    if (!out) {
        aError = aPath + ": cannot be written";
        return false;
    }
    return true;
}

bool ParseTmcTable(const std::string& aText, TTmcTable& aOut, std::string& aError) {
    aOut = TTmcTable();
    std::istringstream in(aText);
    std::string line;
    int32_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (kind == "table") {
            std::string code;
            if (!(words >> code) || code.size() != 3) {
                aError = where + "a table needs a three-character code";
                return false;
            }
            // The index of a table has the 8 bits above bit 23 in a key, which gives 0 to 255.
            if (aOut.iCodes.size() >= 256) {
                aError = where + "more than 256 tables";
                return false;
            }
            aOut.iCodes.push_back(code);
        } else if (kind == "stretch") {
            TTmcStretch s;
            std::string from, to, name;
            long first = -1;
            if (aOut.iCodes.empty()) {
                aError = where + "a stretch before any table";
                return false;
            }
            if (!(words >> first >> from >> to) || first <= 0 || uint32_t(first) > KMaxNumber ||
                !ParsePoint(from, s.iFrom) || !ParsePoint(to, s.iTo)) {
                aError = where + "a stretch is \"stretch <first number> <lon,lat> <lon,lat> <road name>\"";
                return false;
            }
            // The rest of the line is the name, so it may hold blanks and needs no quotes.
            std::getline(words, name);
            const size_t start = name.find_first_not_of(" \t");
            if (start == std::string::npos) {
                aError = where + "a stretch needs the road's name";
                return false;
            }
            s.iName = name.substr(start);
            s.iFirst = int32_t(first);
            // A stretch belongs to the last table line above it, so the order of lines in the file
            // matters.
            s.iTable = int32_t(aOut.iCodes.size()) - 1;
            s.iLine = number;
            aOut.iStretches.push_back(s);
        } else {
            aError = where + "unknown word \"" + kind + "\"";
            return false;
        }
    }
    if (aOut.iCodes.empty()) {
        aError = "no table";
        return false;
    }
    return true;
}

bool ReadTmcTable(const std::string& aPath, TTmcTable& aOut, std::string& aError) {
    std::ifstream in(aPath, std::ios::binary);
    if (!in) {
        aError = aPath + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!ParseTmcTable(text.str(), aOut, aError)) {
        aError = aPath + ": " + aError;
        return false;
    }
    return true;
}

void AssignTmcLocations(CData& aMap, const TTmcTable& aTable, std::vector<TTmcEntry>& aOut, TTmcReport& aReport) {
    // Keys given so far over all tables. The same number may occur in two tables, since the
    // table's index is part of the key.
    std::set<uint32_t> used;
    for (const TTmcStretch& s : aTable.iStretches) {
        const std::string name = Folded(s.iName);
        const std::string where = "line " + std::to_string(s.iLine) + " (" + s.iName + "): ";
        const int32_t from = Snap(aMap, s.iFrom, name), to = Snap(aMap, s.iTo, name);
        std::vector<TStep> path;
        if (from < 0 || to < 0) {
            aReport.iLeftOut.push_back(where + "no node of the road near " + (from < 0 ? "its start" : "its end"));
            continue;
        }
        // Equal ends are refused first: their path would hold a single step, and path[1] is read
        // below.
        if (from == to || !FollowRoad(aMap, from, to, name, path)) {
            aReport.iLeftOut.push_back(where + "the road does not lead from its start to its end");
            continue;
        }
        // The locations: both ends and every junction between them. A
        // location is met in the negative direction when the road into it
        // (from the first location: out of it) can be driven back.
        std::vector<TStep> locations;
        for (size_t k = 0; k < path.size(); ++k) {
            if (k == 0 || k + 1 == path.size() || IsJunction(aMap, path[k].iNode)) {
                TStep step = path[k];
                // The first location has no line into it and takes the flag of the line out of it.
                step.iTwoWay = k > 0 ? path[k].iTwoWay : path[1].iTwoWay;
                locations.push_back(step);
            }
        }
        const uint32_t base = uint32_t(s.iTable) << 24;
        // A first number of 100 with 4 locations takes 100 to 103; in table 1 those are the keys
        // 0x01000064 to 0x01000067.
        const uint32_t last = uint32_t(s.iFirst) + uint32_t(locations.size()) - 1;
        bool clash = last > KMaxNumber;
        // The whole range is tested before any key is taken, so a stretch gets all its numbers or
        // none. On a clash the stretch that comes earlier in the table keeps them.
        for (uint32_t n = uint32_t(s.iFirst); n <= last && !clash; ++n) clash = used.count(base + n) != 0;
        if (clash) {
            aReport.iLeftOut.push_back(where + "its numbers run into another stretch's");
            continue;
        }
        for (size_t k = 0; k < locations.size(); ++k) {
            TTmcEntry e;
            const uint32_t n = uint32_t(s.iFirst) + uint32_t(k);
            e.iKey = base + n;
            // A road open both ways has the same node in both directions.
            if (locations[k].iTwoWay) {
                e.iPositive = KStandIn;
                e.iNegative = locations[k].iNode;
            } else {
                e.iPositive = locations[k].iNode;
                e.iNegative = KNone;
            }
            // Neighbours are keys of the same stretch, and 0 marks its two ends: with the numbers
            // 100 to 103, location 101 points back to 100 and on to 102, while 100 has 0 behind
            // it.
            e.iNextNegative = k > 0 ? base + n - 1 : 0;
            e.iNextPositive = k + 1 < locations.size() ? base + n + 1 : 0;
            used.insert(e.iKey);
            aOut.push_back(e);
        }
        ++aReport.iStretches;
        aReport.iLocations += int32_t(locations.size());
    }
}

bool WriteTrafficTables(const std::string& aFolder, const std::string& /*aMapName*/, const std::string& aTablePath,
                        TTmcReport& aReport, std::string& aError) {
    TTmcTable table;
    // Read first, so that a mistake in the table is reported before the map is opened.
    if (!ReadTmcTable(aTablePath, table, aError)) return false;
    CMemBlockPool pool;
    if (pool.Init() != 0) {
        aError = "out of memory";
        return false;
    }
    // Declared after the pool it is given, so that it is destroyed before the pool.
    CData map(nullptr, &pool, nullptr, 0);
    const std::string path = aFolder + (aFolder.empty() || aFolder.back() == '/' ? "" : "/");
    if (map.Open(Tbuf<512>(path.c_str()), 300, 1, 1, Tbuf<8>("")) != 0) {
        aError = aFolder + ": the map just written does not open";
        return false;
    }
    std::vector<TTmcEntry> entries;
    AssignTmcLocations(map, table, entries, aReport);
    // Asked while the map is still open; the answer sets the length of the entries in
    // "tmccodes.dat".
    const bool chainKeys = map.HasTmcChainKeys() != 0;
    map.CloseMap();
    // Lines 1 and 2 name the online traffic service of the map's tables in
    // the service directory: "TRAFFIC" and "TMC_" with the table codes.
    std::string key = "TMC";
    // The tables "ABC" and "DEF" give "TMC_ABC_DEF".
    for (const std::string& code : table.iCodes) key += "_" + code;
    // When "traffic.dat" fails, "tmccodes.dat" is not attempted, and aError names the file that
    // failed.
    return WriteTrafficDat(path + "traffic.dat", "TRAFFIC", key, table.iCodes, aError) &&
           WriteTmcCodes(path + "tmccodes.dat", entries, chainKeys, aError);
}

}  // namespace mapc
