#include "tools/guidance/GuidanceTool.h"

#include <cstdint>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "foundation/active/Errors.h"
#include "guidance/InstructionBuilder.h"
#include "guidance/JunctionArms.h"
#include "routing/route/Route.h"
#include "routing/route/RouteBuild.h"
#include "routing/route/RouteSettings.h"
#include "tools/routeinfo/RouteInfo.h"

namespace guidancetool {

namespace {

const char KUsage[] =
    "usage: guidance MAP (--from X,Y --to X,Y | --nodes N1,N2,...) [--arms K] [--pedestrian] [--mode M]\n";

struct TOptions {
    std::string iFolder;
    std::vector<int64_t> iNodes, iFrom, iTo;
    int32_t iArms = -1;
    bool iPedestrian = false;
    int32_t iMode = 0;
};

std::string Hex(uint32_t aValue, int32_t aDigits) {
    std::ostringstream s;
    s << "0x" << std::hex << std::setw(aDigits) << std::setfill('0') << aValue;
    return s.str();
}

std::string Rect(const TRect& aRect) {
    std::ostringstream s;
    s << aRect.left << "," << aRect.top << "," << aRect.right << "," << aRect.bottom;
    return s.str();
}

bool ParseOptions(const std::vector<std::string>& aArgs, TOptions& aOut, std::ostream& aErr) {
    if (aArgs.empty()) return false;
    aOut.iFolder = aArgs[0];
    for (size_t k = 1; k < aArgs.size(); ++k) {
        const std::string& key = aArgs[k];
        if (key == "--pedestrian") {
            aOut.iPedestrian = true;
            continue;
        }
        if (k + 1 >= aArgs.size()) {
            aErr << "guidance: " << key << " needs a value\n";
            return false;
        }
        const std::string& value = aArgs[++k];
        std::vector<int64_t> numbers;
        if (!ParseIntegerList(value, numbers)) {
            aErr << "guidance: bad value \"" << value << "\" for " << key << "\n";
            return false;
        }
        if (key == "--nodes") {
            aOut.iNodes = numbers;
        } else if ((key == "--from" || key == "--to") && numbers.size() == 2) {
            (key == "--from" ? aOut.iFrom : aOut.iTo) = numbers;
        } else if (key == "--arms" && numbers.size() == 1) {
            aOut.iArms = int32_t(numbers[0]);
        } else if (key == "--mode" && numbers.size() == 1 && numbers[0] >= 0 && numbers[0] < KUnitModes) {
            aOut.iMode = int32_t(numbers[0]);
        } else {
            aErr << "guidance: unknown option or bad value: " << key << " " << value << "\n";
            return false;
        }
    }
    const bool byNodes = !aOut.iNodes.empty();
    const bool byPoints = !aOut.iFrom.empty() || !aOut.iTo.empty();
    if (byNodes == byPoints || (byPoints && (aOut.iFrom.empty() || aOut.iTo.empty()))) return false;
    return true;
}

void PrintArms(MGuidanceMap& aMap, const TJunctionArm* aArms, int32_t aCount, std::ostream& aOut) {
    for (int32_t a = 0; a < aCount; ++a) {
        TLineRec line = aArms[a].iLine;
        aOut << "arm " << a << ": line " << line.iFrom << ">" << line.iTo << " class " << Hex(line.iClass, 2)
             << " direction " << Hex(aMap.GetLineFlags(line) & 0x18, 2) << " length " << line.iLength << " name "
             << aMap.GetLineNameId(line) << " angle " << aArms[a].iAbsoluteAngle << " flags "
             << Hex(aArms[a].iFlags, 2) << "\n";
    }
}

int32_t PrintJunction(CData& aMap, CRoute& aRoute, int32_t aNode, bool aPedestrian, std::ostream& aOut,
                      std::ostream& aErr) {
    if (aNode < 1 || aNode > aRoute.NodeCount() - 2) {
        aErr << "guidance: --arms takes a route node from 1 to " << aRoute.NodeCount() - 2 << "\n";
        return 2;
    }
    TJunctionWorkspace workspace;
    workspace.Bind(&aMap, &aRoute);
    TJunctionArm arms[KMaxJunctionArms];
    int32_t end = aNode, internal = 0, branching = 0;
    TRect area;
    const int32_t count =
        CollectJunctionArms(workspace, arms, aNode, &end, &area, &internal, &branching, aPedestrian ? 1 : 0);
    if (count < 0) {
        aErr << "guidance: the junction at route node " << aNode << " cannot be gathered (" << ErrorName(count)
             << ")\n";
        return 1;
    }
    aOut << "junction at route node " << aNode << " (map node " << aRoute.Node(aNode).iNodeId << "): arms " << count
         << ", end " << end << ", internal " << internal << ", branching " << branching << ", area " << Rect(area)
         << "\n";
    PrintArms(aMap, arms, count, aOut);
    const int32_t paired = PairCarriageways(workspace, arms, count, aNode - 1, end, aPedestrian ? 1 : 0);
    if (paired < 0) {
        aErr << "guidance: the carriageways cannot be paired (" << ErrorName(paired) << ")\n";
        return 1;
    }
    aOut << "after pairing the carriageways:\n";
    PrintArms(aMap, arms, count, aOut);
    return 0;
}

void PrintInstruction(CInstructions& aList, int32_t aIndex, std::ostream& aOut) {
    const TInstruction& x = aList.GetInstruction(aIndex);
    aOut << "instruction " << aIndex << ": type " << int32_t(x.iType) << " near_phrase " << int32_t(x.iNearPhrase)
         << " far_phrase " << int32_t(x.iFarPhrase) << " then_phrase " << int32_t(x.iThenPhrase) << " sector "
         << int32_t(x.iSector) << " flags " << Hex(x.iFlags, 2) << " node " << x.iNodeIndex << " end_node "
         << x.iEndNodeIndex << " road_node " << x.iRoadNodeIndex << " far " << x.iFarDistance << " near "
         << x.iNearDistance << " final " << x.iFinalDistance << " area " << Rect(x.iArea) << " distance "
         << aList.GetInstructionDistance(aIndex, 0) << " time " << aList.GetInstructionTime(aIndex, 0)
         << " text_kind " << aList.GetTextKind(aIndex) << " road_class " << aList.GetRoadClass(aIndex)
         << " road_form " << aList.GetRoadForm(aIndex) << " form_before " << aList.GetFormBefore(aIndex)
         << " approach " << aList.GetApproachHeading(aIndex) << "\n";
}

// Steps the build the way a planning run does, one slice per call, and
// prints the list.
int32_t PrintInstructions(CData& aMap, CRoute& aRoute, int32_t aMode, std::ostream& aOut, std::ostream& aErr) {
    CInstructionBuilder builder;
    TInstructionBuild build(builder);
    int32_t r = build.Start(aRoute, aMap, aMode);
    if (r != KErrNone) {
        aErr << "guidance: the build does not begin (" << ErrorName(r) << ")\n";
        return 1;
    }
    int32_t slices = 0, progress = 0;
    std::ostringstream sequence;
    do {
        r = builder.StepBuild(progress);
        ++slices;
        sequence << " " << progress;
    } while (r == 0);
    if (r < 0) {
        aErr << "guidance: the build failed after " << slices << " slices (" << ErrorName(r) << ")\n";
        return 1;
    }
    aOut << "build: unit mode " << aMode << ", slices " << slices << ", progress" << sequence.str() << ", result "
         << r << "\n";
    CInstructions list;
    list.TakeFrom(builder, aRoute);
    aOut << "instructions " << list.Count() << ", road information records " << list.RoadInfoCount()
         << ", bytes per route node " << list.BytesPerNode() << "\n";
    for (int32_t i = 0; i < list.Count(); ++i) PrintInstruction(list, i, aOut);
    for (int32_t i = 0; i < list.RoadInfoCount(); ++i) {
        const TRoadInfo& info = list.GetRoadInfo(i);
        aOut << "road information " << i << ": kind " << info.iKind << " words " << info.iWord2 << " " << info.iWord3
             << " " << info.iWord4 << " " << info.iWord5 << " " << info.iWord6 << " text "
             << (info.iText ? info.iText : "-") << "\n";
    }
    return 0;
}

}  // namespace

int Run(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr) {
    TOptions options;
    if (!ParseOptions(aArgs, options, aErr)) {
        aErr << KUsage;
        return 2;
    }
    CMemBlockPool pool;
    if (pool.Init() != 0) {
        aErr << "guidance: out of memory\n";
        return 2;
    }
    CData map(nullptr, &pool, nullptr, 0);
    const std::string& folder = options.iFolder;
    const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/");
    const int32_t opened = map.Open(Tbuf<512>(path.c_str()), 300, 1, 1, Tbuf<8>(""));
    if (opened != 0) {
        aErr << "guidance: cannot open the map in " << folder << " (error " << opened << ")\n";
        return 2;
    }
    CRouteSettings settings(&map);
    settings.SetRouteType(options.iPedestrian ? 3 : 0);
    CRoute route(&settings);
    route.AttachMap(&map);
    int32_t built;
    if (!options.iNodes.empty()) {
        std::vector<int32_t> ids;
        for (int64_t n : options.iNodes) {
            if (n < 0 || n >= int64_t(map.NodeCount())) {
                aErr << "guidance: no node " << n << " in the map\n";
                return 2;
            }
            ids.push_back(int32_t(n));
        }
        built = BuildRouteFromNodes(map, settings, ids.data(), int32_t(ids.size()), route);
    } else {
        built = PlanAndBuild(map, pool, settings, TPoint(int32_t(options.iFrom[0]), int32_t(options.iFrom[1])),
                             TPoint(int32_t(options.iTo[0]), int32_t(options.iTo[1])), route, aErr);
        if (built > 0) return 1;  // the reason is printed
    }
    if (built != 0) {
        aErr << "guidance: " << RouteBuildError(built) << " (error " << built << ")\n";
        return 1;
    }
    aOut << "route: nodes " << route.NodeCount() << ", length " << route.GetTotalLength() << " m, time "
         << route.BuildTime() << " (1/100 s), travel mode " << settings.RouteType() << "\n";
    const int result = options.iArms >= 0 ? PrintJunction(map, route, options.iArms, options.iPedestrian, aOut, aErr)
                                          : PrintInstructions(map, route, options.iMode, aOut, aErr);
    route.Reset();
    return result;
}

}  // namespace guidancetool
