#include "tools/mapdump/MapDump.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "DataCore/Database/AreaResolver.h"
#include "DataCore/Database/Data.h"
#include "DataCore/Database/FaceLayers.h"
#include "DataCore/Database/Lines.h"
#include "DataCore/Database/MapLanguages.h"
#include "DataCore/Database/MemBlockPool.h"
#include "DataCore/Database/Names.h"
#include "DataCore/Database/RoadId.h"
#include "foundation/active/Memory.h"
#include "search/NameFinder.h"

namespace {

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
        const int32_t count = aData.ListNameGroup(aId, members, 16);
        if (count < 0) return "group " + std::to_string(aId) + " (unreadable)";
        std::string out = "group " + std::to_string(aId) + " [";
        for (int32_t i = 0; i < count && i < 16; ++i) out += (i ? ", " : "") + NameText(aData, members[i].iName);
        return out + "]";
    }
    Tbuf<256> text;
    int32_t language = -1;
    if (aData.ReadNameText(aId, text, &language) != 0) return std::to_string(aId) + " (unreadable)";
    return std::to_string(aId) + " \"" + Utf8(text) + "\" " + Language(language);
}

std::string Direction(uint32_t aFlags) {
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
        if (!aData.ReadNode(int32_t(n), &node)) continue;
        TLineRec records[KMaxNodeLines];
        const int32_t count = aData.ReadNodeLines(node, ELineReadPlain, records, KMaxNodeLines);
        for (int32_t i = 0; i < count; ++i) {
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
            aData.ReleaseFace(face);
        }
        delete resolver;
    }
    aOut << "faces " << faces;
    for (const auto& [kind, count] : kinds) aOut << (kind == kinds.begin()->first ? " (" : ", ") << "kind " << kind << ": " << count;
    aOut << (faces ? ")\n" : "\n");
    std::ifstream attribution(aFolder + "/attribution.txt");
    std::string line;
    if (std::getline(attribution, line)) aOut << "data: " << line << "\n";
}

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
        aErr << "the lines of node " << aId << " cannot be read\n";
        return 1;
    }
    aOut << "  lines " << count << "\n";
    for (int32_t i = 0; i < count; ++i) {
        TLineRec& l = records[i];
        TNodeRec other;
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
        if (!aData.ReadNode(l.iTo, &other)) continue;
        uint32_t ref = KNoRoad;
        TPoint* points = nullptr;
        int32_t pointCount = 0;
        aData.ReadLineShape(&ref, node, other, &points, &pointCount, nullptr);
        if (points) {
            aOut << "      shape";
            for (int32_t p = 0; p < pointCount; ++p) aOut << " " << points[p].x << "," << points[p].y;
            aOut << "\n";
            SysFree(points);
        }
    }
    return 0;
}

} // namespace

int32_t MapDump(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr) {
    if (aArgs.empty()) {
        aErr << "no map folder given\n";
        return 1;
    }
    const std::string& folder = aArgs[0];
    const std::string command = aArgs.size() > 1 ? aArgs[1] : "info";
    int32_t number = 0;
    if (command != "info") {
        char* end = nullptr;
        const long value = aArgs.size() > 2 ? std::strtol(aArgs[2].c_str(), &end, 10) : -1;
        if (aArgs.size() != 3 || !end || *end || value < 0 || value > 0x0FFFFFFF) {
            aErr << "usage: mapdump <map folder> [info | node N | name N | city N]\n";
            return 1;
        }
        number = int32_t(value);
    }

    CMemBlockPool pool;
    if (pool.Init() != 0) {
        aErr << "out of memory\n";
        return 1;
    }
    InstallNameSearchPlaces();
    CData data(nullptr, &pool, nullptr, 0);
    const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/");
    const int32_t opened = data.Open(Tbuf<512>(path.c_str()), 300, 1, 1, Tbuf<8>(""));
    if (opened != 0) {
        aErr << "cannot open the map in " << folder << " (error " << opened << ")\n";
        return 1;
    }
    int32_t result = 0;
    if (command == "info") {
        DumpInfo(data, folder, aOut);
    } else if (command == "node") {
        result = DumpNode(data, number, aOut, aErr);
    } else if (command == "name") {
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
    } else {
        aErr << "unknown command " << command << "\n";
        result = 1;
    }
    data.CloseMap();
    return result;
}
