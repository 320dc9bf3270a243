/*
 * Builds a route on a map and prints what the guidance code makes of it. Run parses the arguments,
 * opens the map, hands it the English texts and gets a route either from a list of nodes or by
 * planning between two points. The route then goes to PrintJunction, which lists the arms at one
 * route node, or to PrintInstructions, which steps the instruction builder to its end and prints
 * the list, with speech and plain English on request. Results go to aOut and messages to aErr; Run
 * returns 0 on success and a positive number on failure.
 */
#include "tools/guidance/GuidanceTool.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <map>
#include <ostream>
#include <sstream>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "foundation/active/Errors.h"
#include "device/sound/SoundManager.h"
#include "guidance/InstructionBuilder.h"
#include "guidance/InstructionVoice.h"
#include "guidance/JunctionArms.h"
#include "guidance/RoadInformation.h"
#include "guidance/VoiceRecordings.h"
#include "search/NameFinder.h"
#include "routing/route/Route.h"
#include "routing/route/RouteBuild.h"
#include "routing/route/RouteSettings.h"
#include "tools/mapdump/MapDump.h"
#include "tools/routeinfo/RouteInfo.h"

namespace guidancetool {

namespace {

const char KUsage[] =
    "usage: guidance MAP (--from X,Y --to X,Y | --nodes N1,N2,...) [--arms K] [--pedestrian | --travel T] [--mode M]"
    " [--speech] [--plain]\n"
    "  X,Y in degrees with a decimal point or in 1/100,000 degree\n";

struct TOptions {
    std::string iFolder;
    // Kept in 64 bits as parsed; Run checks them against the map before narrowing them.
    std::vector<int64_t> iNodes;
    TPoint iFrom, iTo;
    bool iHasFrom = false, iHasTo = false;
    // From 0 up, the route node whose junction is printed in place of the instructions; below 0,
    // the instructions are printed.
    int32_t iArms = -1;
    bool iPedestrian = false;
    bool iSpeech = false;
    bool iPlain = false;
    int32_t iMode = 0;
    int32_t iTravel = -1;  // the route settings' travel mode, -1: by --pedestrian
};

// aDigits is a minimum: 5 with two digits prints as 0x05, while 0x123 is printed in full.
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

// Returns false when the tool cannot go on, in some cases with a message of its own. Run prints
// the usage text after it either way.
bool ParseOptions(const std::vector<std::string>& aArgs, TOptions& aOut, std::ostream& aErr) {
    if (aArgs.empty()) return false;
    aOut.iFolder = aArgs[0];
    // aAt must be the index of the option, not of its value.
    const auto refused = [&](size_t aAt) {
        aErr << "guidance: "
             << RefusedArgument(aArgs, aAt, {"--from", "--to", "--nodes", "--arms", "--mode", "--travel"}) << "\n";
        return false;
    };
    // The map comes first: an option in its place is refused as any other.
    for (size_t k = aOut.iFolder.rfind('-', 0) == 0 ? 0 : 1; k < aArgs.size(); ++k) {
        const std::string& key = aArgs[k];
        if (key == "--pedestrian" || key == "--speech" || key == "--plain") {
            (key == "--pedestrian" ? aOut.iPedestrian : key == "--speech" ? aOut.iSpeech : aOut.iPlain) = true;
            continue;
        }
        const bool known = key == "--from" || key == "--to" || key == "--nodes" || key == "--arms" ||
                           key == "--mode" || key == "--travel";
        // Also catches a known option that stands last and so has no value.
        if (!known || k + 1 >= aArgs.size()) return refused(k);
        // Steps k onto the value, which the loop then passes over. From here on the option itself
        // is at k - 1, as the refusals below use it.
        const std::string& value = aArgs[++k];
        if (key == "--from" || key == "--to") {
            if (!ParsePoint(value, key == "--from" ? aOut.iFrom : aOut.iTo)) {
                aErr << "guidance: bad point \"" << value
                     << "\" (X,Y in degrees with a decimal point, else in 1/100,000 degree)\n";
                return false;
            }
            (key == "--from" ? aOut.iHasFrom : aOut.iHasTo) = true;
            continue;
        }
        std::vector<int64_t> numbers;
        // The remaining options all take whole numbers. Just --nodes may have several: "--arms
        // 3,4" matches no branch below and is refused, as is a mode or travel value out of range.
        if (!ParseIntegerList(value, numbers)) return refused(k - 1);
        if (key == "--nodes") {
            aOut.iNodes = numbers;
        } else if (key == "--arms" && numbers.size() == 1) {
            aOut.iArms = int32_t(numbers[0]);
        } else if (key == "--mode" && numbers.size() == 1 && numbers[0] >= 0 && numbers[0] < KUnitModes) {
            aOut.iMode = int32_t(numbers[0]);
        } else if (key == "--travel" && numbers.size() == 1 && numbers[0] >= 0 && numbers[0] <= 5) {
            aOut.iTravel = int32_t(numbers[0]);
        } else {
            return refused(k - 1);
        }
    }
    // Exactly one way of giving the route is accepted. Equal flags mean neither or both were used;
    // the second test catches --from without --to, or the reverse. No message is written here, so
    // just the usage text appears.
    const bool byNodes = !aOut.iNodes.empty();
    const bool byPoints = aOut.iHasFrom || aOut.iHasTo;
    if (byNodes == byPoints || (byPoints && (!aOut.iHasFrom || !aOut.iHasTo))) return false;
    return true;
}

void PrintArms(MGuidanceMap& aMap, const TJunctionArm* aArms, int32_t aCount, std::ostream& aOut) {
    for (int32_t a = 0; a < aCount; ++a) {
        TLineRec line = aArms[a].iLine;
        // Of the line's flags just the bits in 0x18 are shown as the direction: flags of 0x1B
        // print as 0x18.
        aOut << "arm " << a << ": line " << line.iFrom << ">" << line.iTo << " class " << Hex(line.iClass, 2)
             << " direction " << Hex(aMap.GetLineFlags(line) & 0x18, 2) << " length " << line.iLength << " name "
             << aMap.GetLineNameId(line) << " angle " << aArms[a].iAbsoluteAngle << " flags "
             << Hex(aArms[a].iFlags, 2) << "\n";
    }
}

int32_t PrintJunction(CData& aMap, CRoute& aRoute, int32_t aNode, bool aPedestrian, std::ostream& aOut,
                      std::ostream& aErr) {
    // The first and last route nodes are left out, since a junction needs a route node on either
    // side; the pairing below starts from aNode - 1. A route of 10 nodes allows 1 to 8, and one of
    // 2 nodes allows none.
    if (aNode < 1 || aNode > aRoute.NodeCount() - 2) {
        aErr << "guidance: --arms takes a route node from 1 to " << aRoute.NodeCount() - 2 << "\n";
        return 2;
    }
    TJunctionWorkspace workspace;
    workspace.Bind(&aMap, &aRoute);
    TJunctionArm arms[KMaxJunctionArms];
    // end goes in as the node itself and may come back changed where the junction covers more
    // route nodes. The pairing needs the value that comes back.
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
    // Works on the same array, so comparing the two listings shows what the pairing did to the
    // arms. The result is used just to detect an error, and the second listing has as many arms as
    // the first.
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
    // The casts make the small fields print as numbers; a byte-sized one would otherwise go out as
    // a character.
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

// The texts the list shows for an instruction: the road name, and the exit
// texts (major roads and numbered motorway exits) and motorway-exit texts
// where its text kind has them ("-" where not), each with its result.
void PrintTexts(CInstructions& aList, int32_t aIndex, std::ostream& aOut) {
    std::string name, number, text;
    aList.GetRoadName(aIndex, name);
    aOut << "texts " << aIndex << ": road_name \"" << name << "\" exit_text ";
    const int32_t kind = aList.GetTextKind(aIndex);
    if (kind == ETextMajorRoad || kind == ETextMotorwayExitNumber) {
        // Reuses name for its second text, which is all right because the road name has already
        // been written above.
        const int32_t r = aList.GetExitText(aIndex, number, &name);
        aOut << r << " \"" << number << "\" \"" << name << "\"";
    } else {
        aOut << "-";
    }
    aOut << " special_text ";
    if (kind == ETextMotorwayExit) {
        // The text comes first in the call but the number first in the output, in line with the
        // exit text.
        const int32_t r = aList.GetSpecialText(aIndex, text, number);
        aOut << r << " \"" << number << "\" \"" << text << "\"";
    } else {
        aOut << "-";
    }
    aOut << "\n";
}

// A prompt player that only lists what it is asked to play.
class TListingPlayer : public Audio::ISoundPromptPlayer {
public:
    // Nothing is recorded here: each query is answered with 0, as if idle. PrintSpeech reads the
    // phrases back from the voice itself.
    int32_t PlayFile(const Tdes&, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t PlayPrompts(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    void Stop() override {}
    int32_t IsPlaying() override { return 0; }
    int32_t IsBusy() override { return 0; }
    int32_t IsPlayingFlagged() override { return 0; }
};

// Each announcement stage of each instruction as the voice says it: the
// phrase codes and the voice's sample numbers.
void PrintSpeech(CInstructions& aList, std::ostream& aOut) {
    static const std::pair<int32_t, const char*> KStages[] = {{KStageFar, "far"}, {KStageNear, "near"}, {KStageFinal, "final"}};
    TListingPlayer player;
    // Starts at 1 because entry 0 is the start of the route and not a manoeuvre to announce.
    for (int32_t i = 1; i < aList.Count(); ++i) {
        const TInstruction& x = aList.GetInstruction(i);
        for (const auto& [stage, name] : KStages) {
            if (!x.HasStage(stage)) continue;
            // A new voice for each stage, so that the sequence read below holds this stage alone
            // and nothing carries over from the one before.
            CInstructionToVoice voice;
            voice.Bind(nullptr, nullptr, &player, &aList);
            TAnnouncement request;
            request.iInstruction = x;
            // The last instruction has no successor, so iNext keeps its default there.
            if (i + 1 < aList.Count()) request.iNext = aList.GetInstruction(i + 1);
            request.iStages = stage;
            request.iIndex = i;
            // A result of 0 means nothing is said. The stage still gets its line, marked "silent",
            // so the output shows that it was tried.
            const int32_t spoken = voice.Announce(request, 0);
            aOut << "speech " << i << " " << name << ":";
            if (!spoken) aOut << " silent";
            std::ostringstream codes, samples;
            for (int32_t k = 0; k < voice.SequenceCount(); ++k) {
                codes << (k ? " " : "") << int32_t(voice.SequenceCode(k));
                samples << (k ? " " : "") << voice.SequenceSample(k);
            }
            if (spoken) aOut << " codes [" << codes.str() << "] samples [" << samples.str() << "]";
            aOut << "\n";
        }
    }
}

// The English texts of the language strings (name, tab, text).
std::map<std::string, std::string> EnglishTexts() {
    std::map<std::string, std::string> texts;
    // A file that cannot be opened is no error: the map stays empty and the callers fall back,
    // PrintPlain for one to "manoeuvre" and a number.
    std::ifstream in(NAV_ENGLISH_TEXTS);
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        // Splits at the first tab, so a text may contain further ones. Lines without a tab and
        // those starting with # are skipped, and for a repeated name the last line counts.
        if (tab != std::string::npos && line[0] != '#') texts[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return texts;
}

// The list in plain English, one manoeuvre a line, with the road it leads onto.
void PrintPlain(CInstructions& aList, const std::map<std::string, std::string>& texts, std::ostream& aOut) {
    // Gives an empty string both for a code without a string name and for a name without a text,
    // so one check covers the two.
    const auto text = [&](int32_t aCode) -> std::string {
        const char* name = PhraseStringName(aCode);
        if (!name) return std::string();
        const auto it = texts.find(name);
        return it == texts.end() ? std::string() : it->second;
    };
    for (int32_t i = 0; i < aList.Count(); ++i) {
        const TInstruction& x = aList.GetInstruction(i);
        std::string what;
        if (i == 0) {
            what = "Start";
        } else if (IsRoundaboutExit(x)) {
            const uint8_t sector = x.iSector;
            // Sectors 7, 0 and 1 give phrase 41, sectors 2 and 3 give 42, sector 4 gives 44, and 5
            // and 6 give 43. The order counts: 0 and 1 have to be taken out before the test for up
            // to 3.
            const int32_t direction = sector == 0 || sector == 1 || sector == 7 ? 41 : sector <= 3 ? 42 : sector == 4 ? 44 : 43;
            what = text(direction);
            if (x.iType > 20) what += ", " + text(x.iType);
        } else {
            what = text(x.iType);
        }
        // Must come before the next step, which takes the first character and the rest of the text
        // and would throw on an empty string.
        if (what.empty()) what = "manoeuvre " + std::to_string(x.iType);
        // The manoeuvre now follows a comma, so its first letter is put in lower case.
        if (x.iFlags & KInstructionRoadEnd) what = text(48) + ", " + std::string(1, char(std::tolower(what[0]))) + what.substr(1);
        std::string onto;
        // The first and last entries, where the route starts and ends, lead onto no road.
        if (i > 0 && i + 1 < aList.Count()) {
            aList.GetRoadName(i, onto);
            onto = " onto " + onto;
        }
        std::string then;
        if (x.iThenPhrase != KPhraseNone) {
            std::string next = text(x.iThenPhrase);
            // std::tolower is defined just for unsigned char values and EOF, so a byte above 127,
            // as in UTF-8 text, has to be cast first.
            if (!next.empty()) next[0] = char(std::tolower(static_cast<unsigned char>(next[0])));
            then = ", " + text(63) + " " + next;
        }
        aOut << "plain " << i << ": " << aList.GetInstructionDistance(i, 0) << " m: " << what << onto << then << "\n";
    }
}

// Steps the build the way a planning run does, one slice per call, and
// prints the list.
int32_t PrintInstructions(CData& aMap, CRoute& aRoute, const TOptions& aOptions,
                          const std::map<std::string, std::string>& aTexts, std::ostream& aOut, std::ostream& aErr) {
    const int32_t aMode = aOptions.iMode;
    CInstructionBuilder builder;
    // Declared after builder and therefore destroyed before it, which matters as it is constructed
    // on it.
    TInstructionBuild build(builder);
    int32_t r = build.Start(aRoute, aMap, aMode);
    if (r != KErrNone) {
        aErr << "guidance: the build does not begin (" << ErrorName(r) << ")\n";
        return 1;
    }
    int32_t slices = 0, progress = 0;
    std::ostringstream sequence;
    // StepBuild returns 0 while work is left, a positive number when the build is complete and a
    // negative one on an error. The progress after each slice is collected, so the output shows
    // how it advanced; a failed build reports just the number of slices.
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
    // Done just once the loop has ended with a positive result, so the list is never taken from a
    // half-finished build.
    list.TakeFrom(builder, aRoute);
    // Set before the first road name is asked for below. A text that is absent goes in as a null
    // pointer; the others point into aTexts, which outlives the list.
    const auto road = aTexts.find("R_UNNAMEDROAD"), ferry = aTexts.find("R_UNNAMEDFERRY");
    list.SetUnnamedTexts(road != aTexts.end() ? road->second.c_str() : nullptr,
                         ferry != aTexts.end() ? ferry->second.c_str() : nullptr);
    aOut << "instructions " << list.Count() << ", road information records " << list.RoadInfoCount()
         << ", bytes per route node " << list.BytesPerNode() << "\n";
    for (int32_t i = 0; i < list.Count(); ++i) {
        PrintInstruction(list, i, aOut);
        PrintTexts(list, i, aOut);
    }
    for (int32_t i = 0; i < list.RoadInfoCount(); ++i) {
        // The text of a record may be null, which is printed as "-".
        const TRoadInfo& info = list.GetRoadInfo(i);
        aOut << "road information " << i << ": kind " << info.iKind << " words " << info.iWord2 << " " << info.iWord3
             << " " << info.iWord4 << " " << info.iWord5 << " " << info.iWord6 << " text "
             << (info.iText ? info.iText : "-") << "\n";
    }
    if (aOptions.iSpeech) PrintSpeech(list, aOut);
    if (aOptions.iPlain) PrintPlain(list, aTexts, aOut);
    return 0;
}

}  // namespace

int Run(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr) {
    TOptions options;
    if (!ParseOptions(aArgs, options, aErr)) {
        aErr << KUsage;
        return 2;
    }
    InstallRoadNumberParser();
    // Declared before the map, which is given its address, so that it is destroyed after it. Init
    // has to succeed before the map is created.
    CMemBlockPool pool;
    if (pool.Init() != 0) {
        aErr << "guidance: out of memory\n";
        return 2;
    }
    CData map(nullptr, &pool, nullptr, 0);
    const std::string& folder = options.iFolder;
    // "maps" and "maps/" both become "maps/". An empty folder stays empty; with a slash added it
    // would mean the root directory.
    const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/");
    const int32_t opened = map.Open(Tbuf<512>(path.c_str()), 300, 1, 1, Tbuf<8>(""));
    if (opened != 0) {
        aErr << "guidance: cannot open the map in " << folder << " (error " << opened << ")\n";
        return 2;
    }
    // The map names unnamed roads, ferries and nodes by its English texts
    // (the point a route starts or ends on an unnamed road is called so).
    const std::map<std::string, std::string> texts = EnglishTexts();
    // The position in this array is the number passed to SetCoreText, so the order must not
    // change: ANYWHEREONROAD is text 0, R_JUNCTION0 is 1 and R_UNNAMEDFERRY is 11.
    static const char* const KCoreTexts[] = {"ANYWHEREONROAD", "R_JUNCTION0", "R_JUNCTION1",   "R_JUNCTION2",
                                             "R_JUNCTION3",    "R_JUNCTION4", "R_JUNCTION5",   "R_JUNCTION6",
                                             "R_JUNCTION7",    "R_UNNAMEDNODE", "R_UNNAMEDROAD", "R_UNNAMEDFERRY"};
    for (int32_t i = 0; i < int32_t(std::size(KCoreTexts)); ++i) {
        const auto it = texts.find(KCoreTexts[i]);
        // A text that was not found is not set at all, rather than set to an empty one.
        if (it != texts.end()) map.SetCoreText(i, Tbuf<256>(it->second.c_str()));
    }
    CRouteSettings settings(&map);
    // An explicit --travel wins over --pedestrian, which on its own means route type 3; with
    // neither the type is 0. The pedestrian flag still reaches PrintJunction whichever type is
    // chosen.
    settings.SetRouteType(options.iTravel >= 0 ? options.iTravel : options.iPedestrian ? 3 : 0);
    CRoute route(&settings);
    route.AttachMap(&map);
    int32_t built;
    if (!options.iNodes.empty()) {
        std::vector<int32_t> ids;
        for (int64_t n : options.iNodes) {
            // Compared in 64 bits before the cast: 4294967297 would otherwise be cut to node 1 and
            // pass as valid.
            if (n < 0 || n >= int64_t(map.NodeCount())) {
                aErr << "guidance: no node " << n << " in the map\n";
                return 2;
            }
            ids.push_back(int32_t(n));
        }
        built = BuildRouteFromNodes(map, settings, ids.data(), int32_t(ids.size()), route);
    } else {
        built = PlanAndBuild(map, pool, settings, options.iFrom, options.iTo, route, aErr, "guidance");
        // A positive result is already the value to return. Zero or a negative error falls through
        // to the checks shared with the route built from nodes.
        if (built > 0) return built;  // the reason is printed
    }
    // A build's read failure is also its answer for nodes with no line
    // between them: only a file that does not read is a damaged map.
    if (built == KErrMapRead && !DamagedMapFile(map).empty()) {
        aErr << "guidance: " << MapReadFailure(map, built) << "\n";
        return 2;
    }
    // Reached for a read error too when no map file turns out to be damaged; it then counts as a
    // route that cannot be built and returns 1 instead of 2.
    if (built != 0) {
        aErr << "guidance: " << RouteBuildError(built) << " (error " << built << ")\n";
        return 1;
    }
    aOut << "route: nodes " << route.NodeCount() << ", length " << route.GetTotalLength() << " m, time "
         << route.BuildTime() << " (1/100 s), travel mode " << settings.RouteType() << "\n";
    // The result is kept in a variable because the route may be reset just after the printing that
    // reads it.
    const int result = options.iArms >= 0 ? PrintJunction(map, route, options.iArms, options.iPedestrian, aOut, aErr)
                                          : PrintInstructions(map, route, options, texts, aOut, aErr);
    route.Reset();
    return result;
}

}  // namespace guidancetool
