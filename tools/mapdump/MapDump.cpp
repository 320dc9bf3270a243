/*
 * Opens a map folder and prints one thing from it as text: a summary, a node with its lines, a
 * name, a city, or the road nearest a point. MapDump checks the form of the arguments first, then
 * opens the map, runs the one command and closes it again; the Dump functions share nothing but
 * that open map and the streams they are given. Separate helpers read points and numbers from text
 * and word the refusal of an argument. DamagedMapFile rereads an open map to find which of its
 * files is bad, and MapReadFailure turns that into the message DumpNode prints.
 */
#include "tools/mapdump/MapDump.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/names/MapLanguages.h"
#include "DataCore/Database/names/Names.h"
#include "DataCore/Database/records/FaceLayers.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/records/RoadId.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/streets/HouseNumberRanges.h"
#include "DataCore/Database/streets/Location.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/CoordinateText.h"
#include "foundation/geometry/MapDistance.h"
#include "search/NameFinder.h"

namespace {

const char KUsage[] = "usage: mapdump <map folder> [info | node N | name N | city N | snap X Y]\n";

// Text that does not convert into the fixed buffer comes out as "?", so callers can print the
// result without a check.
std::string Utf8(const Tdes& aText) {
    char buffer[1024];
    return aText.ToUtf8(buffer, int32_t(sizeof buffer)) ? std::string(buffer) : std::string("?");
}

std::string Language(int32_t aIndex) {
    Tbuf<8> code;
    MapLanguageCode(aIndex, code);
    return Utf8(code);
}

// "name" (LANG), or the members of a group.
std::string NameText(CData& aData, int32_t aId) {
    if (aId < 0) return "-";
    if (aData.IsNameGroup(aId)) {
        TNameID members[16];
        // Lists at most 16 members. The loop below is held by both count and 16, so a larger count
        // could not read past the array.
        const int32_t count = aData.ListNameGroup(aId, members, 16);
        if (count < 0) return "group " + std::to_string(aId) + " (unreadable)";
        std::string out = "group " + std::to_string(aId) + " [";
        // Each member goes through NameText again, so it is printed with its own id, text and
        // language, or as unreadable on its own without losing the rest of the group.
        for (int32_t i = 0; i < count && i < 16; ++i) out += (i ? ", " : "") + NameText(aData, members[i].iName);
        return out + "]";
    }
    Tbuf<256> text;
    int32_t language = -1;
    if (aData.ReadNameText(aId, text, &language) != 0) return std::to_string(aId) + " (unreadable)";
    return std::to_string(aId) + " \"" + Utf8(text) + "\" " + Language(language);
}

std::string Direction(uint32_t aFlags) {
    // Only the two direction bits matter here, seen from the node the line was read at. Flags 0x4C
    // give 0x4C & 0x18 = 0x08, a line leaving this node; both bits set give 0x18, which is closed.
    switch (aFlags & 0x18) {
        case 0: return "both ways";
        case 0x08: return "one way, leaving this node";
        case 0x10: return "one way, towards this node";
        default: return "closed";
    }
}

void DumpInfo(CData& aData, const std::string& aFolder, std::ostream& aOut) {
    aOut << "map version " << aData.MapVersion() << ", kind " << aData.MapKind() << "\n";
    const TMapInfo& info = aData.Info();
    aOut << "features 0x" << std::hex << info.iFeatures << ", extra flags 0x" << info.iExtraFlags << std::dec << "\n";
    const TRect& r = info.iMapRect;
    aOut << "map rectangle " << r.left << " " << r.top << " " << r.right << " " << r.bottom << "\n";
    const uint32_t nodes = aData.NodeCount();
    int64_t lines = 0, shaped = 0, named = 0;
    for (uint32_t n = 0; n < nodes; ++n) {
        TNodeRec node;
        // A node that cannot be read is passed over, so the line counts cover the readable nodes
        // while the node count printed below covers them all.
        if (!aData.ReadNode(int32_t(n), &node)) continue;
        TLineRec records[KMaxNodeLines];
        const int32_t count = aData.ReadNodeLines(node, ELineReadPlain, records, KMaxNodeLines);
        for (int32_t i = 0; i < count; ++i) {
            // A line between nodes 5 and 9 is met twice: at node 5 it is counted (9 is not below
            // 5), at node 9 it is skipped (5 is below 9).
            if (records[i].iTo < int32_t(n)) continue;
            ++lines;  // each line once, from its lower end
            if (records[i].iFlags & 0x40) ++shaped;
            if (aData.GetLineNameId(records[i]) >= 0) ++named;
        }
    }
    aOut << "nodes " << nodes << ", node blocks " << info.iBlockCount << "\n";
    aOut << "lines " << lines << " (" << named << " named, " << shaped << " with shape points)\n";
    aOut << "names " << aData.NameCount() << " (" << aData.PlainNameCount() << " plain)\n";
    aOut << "cities " << aData.CityTable().CityCount() << ", country sections " << aData.CityTable().SectionCount() << "\n";
    // Areas: every face of the map at full detail, by kind.
    std::map<int32_t, int32_t> kinds;
    int32_t faces = 0;
    if (auto* resolver = new CAreaResolver(&aData, 0)) {
        aData.BeginFaceScan(info.iMapRect, 0, 8, 0, *resolver);
        TFaceRec face;
        while (aData.NextFaceInArea(*resolver, face) >= 0) {
            ++faces;
            ++kinds[face.iKind];
            // Each face handed out by NextFaceInArea is given back before the next one is asked
            // for; only its kind is kept.
            aData.ReleaseFace(face);
        }
        delete resolver;
    }
    aOut << "faces " << faces;
    // The map is sorted by kind, so the first kind opens the bracket and later ones follow a
    // comma: three faces of kind 1 and two of kind 4 print as "faces 5 (kind 1: 3, kind 4: 2)".
    // With no faces there is no bracket to close.
    for (const auto& [kind, count] : kinds) aOut << (kind == kinds.begin()->first ? " (" : ", ") << "kind " << kind << ": " << count;
    aOut << (faces ? ")\n" : "\n");
    // The file is optional: if it is missing or empty, getline fails and the line is left out.
    // Only its first line is shown.
    std::ifstream attribution(aFolder + "/attribution.txt");
    std::string line;
    if (std::getline(attribution, line)) aOut << "data: " << line << "\n";
}

// Returns 1 when the map has no such node and 2 when the node is there but its lines cannot be
// read.
int32_t DumpNode(CData& aData, int32_t aId, std::ostream& aOut, std::ostream& aErr) {
    TNodeRec node;
    if (!aData.ReadNode(aId, &node)) {
        aErr << "no node " << aId << " (the map has " << aData.NodeCount() << ")\n";
        return 1;
    }
    aOut << "node " << aId << " at " << node.iX << " " << node.iY << ", class " << node.iClass << "\n";
    int32_t name = -1, name2 = -1;
    if (aData.GetNodeNameIds(node, &name, &name2) == 0 && name >= 0) aOut << "  name " << NameText(aData, name) << "\n";
    TLineRec records[KMaxNodeLines];
    const int32_t count = aData.ReadNodeLines(node, ELineReadPlain, records, KMaxNodeLines);
    if (count < 0) {
        // MapReadFailure reads through the map to name the bad file, work that is done only once a
        // read has failed.
        aErr << "the lines of node " << aId << " cannot be read: " << MapReadFailure(aData, count) << "\n";
        return 2;
    }
    aOut << "  lines " << count << "\n";
    for (int32_t i = 0; i < count; ++i) {
        TLineRec& l = records[i];
        TNodeRec other;
        // iClass holds two values: the low four bits are the class and the bits above them the
        // form, so 0x25 prints as class 5, form 2. The int casts make byte-sized fields print as
        // numbers and not as characters.
        aOut << "  [" << i << "] to node " << l.iTo << ": class " << (l.iClass & 0xF) << ", form " << (l.iClass >> 4)
             << ", level " << int(l.iLevel) << ", " << l.iLength << " m, " << Direction(l.iFlags) << ", sector "
             << int(l.iSector) << ", speed " << int(l.iSpeed[0]) << " km/h";
        if (l.iFlags & 0x04) aOut << ", toll";
        aOut << "\n      name " << NameText(aData, aData.GetLineNameId(l));
        const int32_t road = aData.GetLineRoadNumberId(l);
        if (road >= 0) {
            Tbuf<64> number;
            aData.AppendRoadNumber(road, number);
            aOut << ", road number \"" << Utf8(number) << "\"";
        }
        aOut << "\n";
        // The shape is read between two node records, so the far node is needed too. The line's
        // own text is already finished with a line break here, so skipping the shape leaves the
        // output whole.
        if (!aData.ReadNode(l.iTo, &other)) continue;
        uint32_t ref = KNoRoad;
        TPoint* points = nullptr;
        int32_t pointCount = 0;
        aData.ReadLineShape(&ref, node, other, &points, &pointCount, nullptr);
        // points starts as null and stays the only sign of a shape: if it is still null, nothing
        // is printed for this line. Otherwise the array belongs to this function and has to go
        // back through SysFree.
        if (points) {
            aOut << "      shape";
            for (int32_t p = 0; p < pointCount; ++p) aOut << " " << points[p].x << "," << points[p].y;
            aOut << "\n";
            SysFree(points);
        }
    }
    return 0;
}

// A coordinate: decimal degrees when it has a point, else 1/100,000 degree.

const char* KindName(int32_t aKind) {
    switch (aKind) {
        case ELocationPosition: return "position";
        case ELocationNode: return "node";
        case ELocationStreet: return "street";
        case ELocationOnLine: return "on a line";
        case ELocationOnLineByAddress: return "on a line (address)";
        default: return "other";
    }
}

int32_t DumpSnap(CData& aData, const TPoint& aPoint, std::ostream& aOut) {
    TLocation location;
    const int32_t snapped = aData.SnapLocationToRoad(location, aPoint, 0, nullptr, 0, 0);
    aOut << "snap " << aPoint.x << " " << aPoint.y << ": kind " << location.iKind << " (" << KindName(location.iKind)
         << ")\n";
    // Finding nothing near the point is a valid answer, so it returns 0 like a hit. The kind is
    // printed before this test and so appears in both cases.
    if (!snapped) {
        aOut << "  no node or line near the point\n";
        return 0;
    }
    aOut << "  map point " << location.iPoint.x << " " << location.iPoint.y << ", "
         << MapDistance(aPoint, location.iPoint) << " m away\n";
    aOut << "  node " << location.iNode.iId << " at " << location.iNode.iX << " " << location.iNode.iY << "\n";
    // The second node and the line are printed only for a location on a line; one that snapped to
    // a node has just the node above.
    if (location.IsOnLine()) {
        const TNodeRec& second = location.iSecondNode;
        aOut << "  second node " << second.iId << " at " << second.iX << " " << second.iY << "\n";
        const TLineRec& line = location.iLine;
        aOut << "  line " << line.iFrom << "-" << line.iTo << " (index "
             << aData.FindLineIndexAtNode(line.iFrom, line.iTo) << " at node " << line.iFrom << "), piece "
             << location.iSegment << ", class " << (line.iClass & 0xF) << ", " << line.iLength << " m\n";
    }
    aOut << "  name \"" << Utf8(location.iName) << "\"\n";
    CSimpleArray<THouseNumber> numbers(4);
    // Side 1 is marked left and side 0 right; a number with another side value is printed without
    // a mark.
    if (location.IsOnLine() && aData.GetLineHouseNumbers(location, numbers) > 0) {
        aOut << "  house number";
        for (int32_t i = 0; i < numbers.Count(); ++i)
            aOut << (i ? ", " : " ") << Utf8(numbers[i].iText)
                 << (numbers[i].iSide == 1 ? " (left)" : numbers[i].iSide == 0 ? " (right)" : "");
        aOut << "\n";
    }
    return 0;
}

} // namespace

// Returns 0 when the command ran, 1 when the node, name or city asked for does not exist, and 2
// for bad arguments or a map that cannot be opened or read.
int32_t MapDump(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr) {
    if (aArgs.empty()) {
        aErr << KUsage;
        return 2;
    }
    const std::string& folder = aArgs[0];
    // Both words are checked, so that an option typed in place of the folder or the command is
    // named as such. rfind from position 0 matches only at the start: "my-map" passes. A missing
    // command becomes an empty word, which passes too.
    for (const std::string& word : {folder, aArgs.size() > 1 ? aArgs[1] : std::string()})
        if (word.rfind("-", 0) == 0) {
            aErr << "mapdump: unknown option " << word << "\n" << KUsage;
            return 2;
        }
    const std::string command = aArgs.size() > 1 ? aArgs[1] : "info";
    int32_t number = 0;
    TPoint point;
    if (command == "snap") {
        // The two words are joined with a comma so that ParsePoint reads them and applies its
        // range check.
        if (aArgs.size() != 4 || !ParsePoint(aArgs[2] + "," + aArgs[3], point)) {
            aErr << "usage: mapdump <map folder> snap X Y (1/100,000 degree, or degrees with a decimal point)\n";
            return 2;
        }
    } else if (command == "node" || command == "name" || command == "city") {
        char* end = nullptr;
        const long value = aArgs.size() > 2 ? std::strtol(aArgs[2].c_str(), &end, 10) : -1;
        // *end is the first character strtol did not take, so "12x" is refused. The upper bound,
        // 268435455, is tested on the long, which keeps the cast to int32_t from losing anything.
        // Whether the id exists can only be told after the map is open.
        if (aArgs.size() != 3 || !end || *end || value < 0 || value > 0x0FFFFFFF) {
            aErr << KUsage;
            return 2;
        }
        number = int32_t(value);
    } else if (command != "info" || aArgs.size() > 2) {
        if (command != "info") aErr << "mapdump: unknown command " << command << "\n";
        aErr << KUsage;
        return 2;
    }

    // Declared before data, which holds a pointer to it: locals are destroyed in reverse order, so
    // the pool outlives the map object.
    CMemBlockPool pool;
    if (pool.Init() != 0) {
        aErr << "out of memory\n";
        return 2;
    }
    InstallNameSearchPlaces();
    CData data(nullptr, &pool, nullptr, 0);
    // The path handed on ends in a slash: "maps/x" becomes "maps/x/". An empty folder stays empty,
    // since a lone slash would mean the root.
    const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/");
    const int32_t opened = data.Open(Tbuf<512>(path.c_str()), 300, 1, 1, Tbuf<8>(""));
    // Unnamed roads, ferries and nodes named as the map display names them
    // (its English texts).
    static const char* const KTexts[] = {
#include "tools/mapdump/MapDumpTexts.inc"
    };
    // Runs only on an opened map. The position of a text in the included list is the index it is
    // set under, so inserting or reordering entries there changes which text is replaced.
    for (int32_t i = 0; opened == 0 && i < int32_t(sizeof KTexts / sizeof KTexts[0]); ++i)
        data.SetCoreText(i, Tptr(KTexts[i]));
    if (opened != 0) {
        aErr << "cannot open the map in " << folder << " (error " << opened << ")\n";
        return 2;
    }
    int32_t result = 0;
    if (command == "info") {
        DumpInfo(data, folder, aOut);
    } else if (command == "node") {
        result = DumpNode(data, number, aOut, aErr);
    } else if (command == "snap") {
        result = DumpSnap(data, point, aOut);
    } else if (command == "name") {
        // Only the upper end needs a test, as negative numbers were refused with the arguments.
        if (number >= data.NameCount()) {
            aErr << "no name " << number << "\n";
            result = 1;
        } else {
            aOut << "name " << NameText(data, number) << "\n";
        }
    } else if (command == "city") {
        int32_t record[ECityWords];
        if (data.CityTable().ReadCity(number, record) != 0) {
            aErr << "no city " << number << "\n";
            result = 1;
        } else {
            aOut << "city " << number << ": name " << NameText(data, record[ECityName]) << ", at " << record[ECityX] << " "
                 << record[ECityY] << ", size " << record[ECitySize] << ", section " << record[ECitySection]
                 << ", parent " << record[ECityParent] << ", flags " << record[ECityFlags] << "\n";
        }
    }
    // Every command comes through here, also one that set a failing result, so the map is closed
    // before data and pool go.
    data.CloseMap();
    return result;
}

bool ParsePoint(const std::string& aText, TPoint& aOut) {
    // The system's own reader of typed points, on the earth only.
    TPoint point;
    // c_str() would end at an embedded null character and the text after it would be ignored
    // unnoticed, so such text is refused first.
    if (aText.find('\0') != std::string::npos || !ParseMapPoint(aText.c_str(), point)) return false;
    // The limits are 180 and 90 degrees in units of 1/100,000 degree, both ends allowed. aOut is
    // written only after this, so a refused text leaves the caller's point as it was.
    if (point.x < -18000000 || point.x > 18000000 || point.y < -9000000 || point.y > 9000000) return false;
    aOut = point;
    return true;
}

bool ParseLeadingPoint(const std::string& aText, TPoint& aOut, std::string* aRest) {
    const size_t first = aText.find(',');
    const size_t second = first == std::string::npos ? first : aText.find(',', first + 1);
    // "1900000,4750000,rest" has its second comma at position 15: the 15 characters before it are
    // the point and "rest" goes to aRest. A caller that passes no aRest accepts no third part.
    // Without a second comma, npos makes substr take the whole text.
    if (second != std::string::npos && !aRest) return false;
    if (!ParsePoint(aText.substr(0, second), aOut)) return false;
    if (aRest) *aRest = second == std::string::npos ? "" : aText.substr(second + 1);
    return true;
}

bool ParseInt(const std::string& aText, int32_t aMin, int32_t aMax, int32_t& aOut) {
    char* end = nullptr;
    const long v = std::strtol(aText.c_str(), &end, 10);
    // The test for empty text is needed because strtol gives 0 for it and leaves *end at the
    // terminator, as if a zero had been read. The range is inclusive, and aOut is set only on
    // success.
    if (aText.empty() || !end || *end || v < aMin || v > aMax) return false;
    aOut = static_cast<int32_t>(v);
    return true;
}

std::string RefusedArgument(const std::vector<std::string>& aArgs, size_t aAt,
                            std::initializer_list<const char*> aValueOptions) {
    const std::string& word = aArgs[aAt];
    // The options that take a value come first, because they also begin with "-" and would
    // otherwise be called unknown. If a word follows the option, that word is blamed; if the
    // option is last, the value is missing.
    for (const char* option : aValueOptions)
        if (word == option)
            return aAt + 1 < aArgs.size() ? "bad value \"" + aArgs[aAt + 1] + "\" for " + word : word + " needs a value";
    if (!word.empty() && word[0] == '-') return "unknown option " + word;
    return "unexpected \"" + word + "\"";
}

std::string DamagedMapFile(CData& aMap, int32_t aSample) {
    const int32_t nodes = int32_t(aMap.NodeCount());
    const TRect& rect = aMap.Info().iMapRect;
    // With 1000 nodes and a sample of 300 the step is 1000 / 300 = 3, so every third node is read.
    // A sample of 0, or one not below the node count, reads them all.
    const int32_t step = aSample > 0 && nodes > aSample ? nodes / aSample : 1;
    // The node file first: the line file is read where its records point.
    for (int32_t n = 0; n < nodes; n += step) {
        TNodeRec node;
        if (!aMap.ReadNode(n, &node) || node.iX < rect.left || node.iX > rect.right || node.iY < rect.top ||
            node.iY > rect.bottom)
            return "cnode.dat";
    }
    for (int32_t n = 0; n < nodes; n += step) {
        TNodeRec node;
        // The result needs no check: the loop above read these same nodes with the same step and
        // returned at the first bad one.
        aMap.ReadNode(n, &node);
        TLineRec lines[KMaxNodeLines];
        const int32_t count = aMap.ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
        if (count < 0) return "cline.dat";
        for (int32_t i = 0; i < count; ++i) {
            TNodeRec other;
            // The far node may lie outside the sample, so it is read here. A line record that
            // points to no readable node is blamed on the line file.
            if (lines[i].iTo < 0 || lines[i].iTo >= nodes || !aMap.ReadNode(lines[i].iTo, &other)) return "cline.dat";
            const int32_t name = aMap.GetLineNameId(lines[i]);
            // Only ids past the end are damage; a negative one means the line has no name. The
            // text of a group is not read here.
            if (name >= aMap.NameCount()) return "cline.dat";
            if (name >= 0 && !aMap.IsNameGroup(name)) {
                Tbuf<256> text;
                int32_t language = -1;
                if (aMap.ReadNameText(name, text, &language) != 0) return "cname.dat";
            }
            if (lines[i].iTo < n) continue;  // each shape once
            uint32_t ref = KNoRoad;
            TPoint* points = nullptr;
            int32_t pointCount = 0;
            const int32_t shape = aMap.ReadLineShape(&ref, node, other, &points, &pointCount, nullptr);
            // Freed before the result is looked at, so the return below cannot leak the points.
            // Running out of memory says nothing about the file and is not counted as damage.
            SysFree(points);
            if (shape < 0 && shape != KErrNoMemory) return "cline.dat";
        }
    }
    // A sampled check ends here, since the scan below goes over the whole map.
    if (aSample > 0) return "";
    // The spatial index over the whole map.
    CAreaResolver* resolver = new CAreaResolver(&aMap, 0);
    if (!resolver) return "";
    int32_t scanned = aMap.BeginNodeScan(rect, 0, 5, *resolver);
    if (scanned == 0)
        while (aMap.NextNodeInArea(*resolver)) {
        }
    // The loop stops both at the end of the nodes and on a failed read; Error() tells the two
    // apart and has to be asked before the resolver is deleted.
    if (scanned == 0) scanned = resolver->Error();
    delete resolver;
    if (scanned == KErrMapRead) {
        std::error_code error;
        // The folder name is joined as it is, which relies on its final slash. With the error code
        // passed in, a failing exists() gives false instead of throwing, and "mapinfo.dat" is
        // named.
        return std::filesystem::exists(Utf8(aMap.MapFolder()) + "tables.dat", error) ? "tables.dat" : "mapinfo.dat";
    }
    return "";
}

std::string MapReadFailure(CData& aMap, int32_t aError) {
    std::string folder = Utf8(aMap.MapFolder());
    // Drops the final slash for the message only; the size test keeps the root folder "/" from
    // becoming empty.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string file = DamagedMapFile(aMap);
    // An empty answer means that the check found no bad file, so the message gives the error
    // number without blaming one.
    if (file.empty()) return "the map in " + folder + " cannot be read (error " + std::to_string(aError) + ")";
    return "the map in " + folder + " is damaged: " + file + " is not a valid map file (error " +
           std::to_string(aError) + ")";
}
