// The texts of route nodes: street names and road numbers (nameless ramps
// named after the road they lead to), and signpost texts from the map's
// signpost items whose path the route follows.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RouteMap.h"
#include "foundation/active/Errors.h"
#include "routing/route/Route.h"
#include "routing/route/SignText.h"

namespace {

constexpr int32_t KMaxItems = 32;
constexpr int32_t KSignKind = 8;
constexpr int32_t KLaneKind = 3;
// Bytes of a signpost text including its leading mark byte; names that would go past it are left
// out.
constexpr size_t KMaxSignText = 640;

// The caller owns the array. Null means no memory, as an empty string still gets its one
// terminating byte.
char* NewText(const std::string& aText) {
    char* text = new (std::nothrow) char[aText.size() + 1];
    if (text) std::memcpy(text, aText.c_str(), aText.size() + 1);
    return text;
}

// The class byte holds two values: 0x42 is form 4 in the high half and road class 2 in the low
// half. Forms from 4 up are handled as ramps here, and a lower class ranks as the more important
// road.
int32_t FormOfWay(uint8_t aClass) { return aClass >> 4; }

// A ramp name that is only an exit number ("Exit 12B", "12 - 14").
bool IsExitNumberOnly(const std::string& aName) {
    size_t p = 0;
    if (aName.compare(0, 4, "Exit") == 0) p = 4;
    for (size_t k = p; k < aName.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(aName[k]);
        if (std::strchr(" '(),-/", c) || std::isdigit(c) || c == 130) continue;
        // A letter passes only straight after a digit: "Exit 12B" counts as a number, while "Exit
        // Main" fails at the M and "12AB" at the B. An empty name passes.
        if (std::isalpha(c) && k > 0 && std::isdigit(static_cast<unsigned char>(aName[k - 1]))) continue;
        return false;
    }
    return true;
}

} // namespace

// ---- Signpost text

int32_t SignText::NextEntry(const char* aText, int32_t& aPosition, std::string& aEntry, int32_t& aKind,
                            bool aNumberPart) {
    // A signpost text is one mark byte, then entries made of a control byte (kind + 1) and
    // characters from 32 up, where a bar parts the name from a number. Reading therefore starts at
    // 1. A result of 0 can mean an empty entry or a missing number as well as the end; only at the
    // end does aPosition stay where it was.
    aEntry.clear();
    const int32_t length = aText ? int32_t(std::strlen(aText)) : 0;
    if (aPosition <= 0) aPosition = 1;
    if (aPosition >= length) return 0;
    aKind = static_cast<unsigned char>(aText[aPosition]) - 1;
    int32_t p = aPosition + 1;
    const int32_t begin = p;
    while (p < length && static_cast<unsigned char>(aText[p]) >= 32) ++p;
    aPosition = p;
    const std::string entry(aText + begin, aText + p);
    if (entry.empty()) return 0;
    const size_t bar = entry.find('|');
    if (aNumberPart) {
        if (bar == std::string::npos) return 0;
        // From "Utrecht|A2" the number part is "A2" and the name part "Utrecht". An entry without
        // a bar is all name.
        aEntry = entry.substr(bar + 1);
    } else {
        aEntry = entry.substr(0, bar);
    }
    return 1;
}

// A group's values pick the road to take at successive nodes, starting at aNode; the path is on
// the route when each of those roads ends at the next route node. A group without values has
// nothing to contradict and counts as on the route.
int32_t CRouteBase::IsSignPathOnRoute(int32_t aNode, const TLineRec& aLine, int32_t aGroup) const {
    const TJunctionGroup* group = JunctionGroupAt(aLine, aGroup);
    if (!group || group->iValueCount == 0) return 1;
    int32_t k = aNode;
    for (int32_t s = 0; s < group->iValueCount && k < iNodeCount; ++s, ++k) {
        if (k + 1 >= iNodeCount) return 0;
        // A road id is the road's number at the node in the top 4 bits over a 28-bit node id: road
        // 2 at node 0x123 is 0x20000123.
        const TRoadID road = (JunctionGroupValue(aLine, aGroup, s) << 28) | (iNodes[k].iNodeId & 0x0FFFFFFFu);
        if (iMap->Graph().GetRoadEndNode(&road) != int32_t(iNodes[k + 1].iNodeId)) return 0;
    }
    return 1;
}

// Picks the sign group that follows the route furthest and stores its entries as the node's
// signpost text. Returning 0 covers both a stored text and a node without a usable sign; iSignpost
// and KRouteNodeSignpost tell them apart.
int32_t CRouteBase::SignpostOf(int32_t aIndex, const TLineRec& aPlain) {
    TRouteNodeInfo& info = iNodes[aIndex];
    TNodeRec node;
    if (!ReadNodeRecord(node, aIndex)) return KErrMapRead;
    TLineRec line;
    // Once this read has succeeded, the line must be released on each way out of the method.
    if (iMap->ReadLineTo(line, node, aPlain.iTo, ELineReadJunctions) < 0) return KErrMapRead;
    const int32_t groups = std::min<int32_t>(line.iData ? line.iCount : 0, KMaxItems);
    int32_t chosen = -1;
    int32_t chosenLength = -1;
    std::vector<int32_t> offRoute;
    for (int32_t g = 0; g < groups; ++g) {
        const TJunctionGroup* group = JunctionGroupAt(line, g);
        if (!group) continue;
        const bool on = IsSignPathOnRoute(aIndex + 1, line, g) != 0;
        // Lane groups only leave flags. Different groups at one node can set both the on-route and
        // the off-route flag.
        if (group->iKind == KLaneKind) info.iFlags |= on ? KRouteNodeLaneOnRoute : KRouteNodeLaneOffRoute;
        if (group->iKind != KSignKind) continue;
        // The strict comparison keeps the first of equally long paths, and starting at -1 lets a
        // group without values be chosen.
        if (on && group->iValueCount > chosenLength) {
            chosen = g;
            chosenLength = group->iValueCount;
        } else if (!on) {
            offRoute.push_back(g);
        }
    }
    if (chosen < 0) {
        iMap->ReleaseLine(line);
        return 0;
    }
    // Entries that also name another branch's sign do not tell this way
    // apart; they are dropped while more than one entry is left.
    const TJunctionGroup* sign = JunctionGroupAt(line, chosen);
    std::vector<TJunctionPair> entries;
    for (int32_t k = 0; k < sign->iPairCount; ++k)
        if (const TJunctionPair* pair = JunctionGroupPair(line, chosen, k)) entries.push_back(*pair);
    // After an erase k already stands on the next entry, so it moves only when one is kept. If A
    // and B both appear on another branch, A goes and B stays as the last one left.
    for (size_t k = 0; k < entries.size() && entries.size() > 1;) {
        bool elsewhere = false;
        for (int32_t g : offRoute) {
            const TJunctionGroup* other = JunctionGroupAt(line, g);
            for (int32_t m = 0; other && m < other->iPairCount && !elsewhere; ++m) {
                const TJunctionPair* pair = JunctionGroupPair(line, g, m);
                elsewhere = pair && pair->iNameId == entries[k].iNameId;
            }
        }
        if (elsewhere) entries.erase(entries.begin() + std::ptrdiff_t(k));
        else ++k;
    }
    // Holds the first byte until MarkDestinationSigns writes a 1-based entry index there. It must
    // not be zero, which would end the text at once.
    std::string text(1, char(0xFF));
    bool written = false;
    for (const TJunctionPair& entry : entries) {
        std::string name;
        const int32_t r = iMap->NameText(int32_t(entry.iNameId), name);
        if (r < 0) {
            iMap->ReleaseLine(line);
            return KErrMapRead;
        }
        // A name that does not fit is passed over, so a shorter one after it can still go in.
        if (name.empty() || text.size() + name.size() + 1 > KMaxSignText) continue;
        // The added 1 keeps kind 0 from writing a zero byte into the text; NextEntry takes it off
        // again.
        text += char(entry.iCoded + 1);
        text += name;
        written = true;
    }
    // Read before the release, because sign was taken from that line.
    const uint8_t span = uint8_t(sign->iValueCount);
    iMap->ReleaseLine(line);
    if (!written) return 0;
    info.iSignpost = NewText(text);
    if (!info.iSignpost) return KErrNoMemory;
    info.iSignSpan = span;
    info.iFlags |= KRouteNodeSignpost;
    return 0;
}

// The caller owns both texts; an empty one comes back as null. The line's iNameId may be changed
// on the way, and the change flags are set on the node before any name is read.
int32_t CRouteBase::NodeNames(int32_t aIndex, TLineRec& aLine, char*& aName, char*& aNumber) {
    TRouteNodeInfo& info = iNodes[aIndex];
    if (aIndex > 0) {
        TLineRec previous;
        if (GetLineToNext(previous, aIndex - 1, ELineReadPlain) >= 0) {
            // Two nameless lines in a row also count as a name change, since equal missing ids do
            // not show that the road is the same.
            if (previous.iNameId != aLine.iNameId || (previous.iNameId == -1 && aLine.iNameId == -1))
                info.iFlags |= KRouteNodeNameChange;
            if (previous.iRoadNumberId != aLine.iRoadNumberId) info.iFlags |= KRouteNodeSecondNameChange;
        }
    }
    std::string name, number;
    // A nameless one-way carriageway of a main road in Canada takes the name
    // of the road it continues.
    if (iMap->RegionOf(TPoint(info.iX, info.iY)) == 3 && (aLine.iClass & 0xF) <= 2 && FormOfWay(aLine.iClass) == 0 &&
        (iMap->Graph().GetLineFlags(aLine) & 0x18) == 0x08) {
        if (iMap->LineName(aLine, name) < 0) return KErrMapRead;
        if (name.empty()) {
            // The id found goes into the line itself, so the ordinary name read below fetches its
            // text.
            const int32_t id = FindCarriagewayName(aLine, aIndex);
            if (id >= 0) aLine.iNameId = id;
        }
    }
    const int32_t r = iMap->LineName(aLine, name);
    if (r < 0) return KErrMapRead;
    if (iMap->HasRoadNumbers() && iMap->LineRoadNumber(aLine, number) < 0) return KErrMapRead;
    // A ramp without a name of its own is named after the road it leads to.
    if (FormOfWay(aLine.iClass) >= 4 &&
        (name.empty() || (iMap->RegionOf(TPoint(info.iX, info.iY)) == 2 && IsExitNumberOnly(name)))) {
        // NameRampByTarget appends, so a bare exit number has to be cleared first. A road number
        // of the ramp's own is kept and the target's is added after it.
        name.clear();
        NameRampByTarget(aLine, aIndex, name, number);
    }
    aName = name.empty() ? nullptr : NewText(name);
    aNumber = number.empty() ? nullptr : NewText(number);
    // If either allocation failed both texts are freed, so a failing call leaves the caller
    // nothing to delete.
    if ((!name.empty() && !aName) || (!number.empty() && !aNumber)) {
        delete[] aName;
        delete[] aNumber;
        aName = aNumber = nullptr;
        return KErrNoMemory;
    }
    return 0;
}

// Follows the ramp node by node, for at most 64 steps, until a named road of a form below 3 meets
// it, and appends that road's name and number. If the way ends first, both strings are left as
// they came.
void CRouteBase::NameRampByTarget(const TLineRec& aRamp, int32_t aIndex, std::string& aName, std::string& aNumber) {
    MRoadGraph& graph = iMap->Graph();
    TLineRec current = aRamp;
    for (int32_t step = 0; step < 64; ++step) {
        TNodeRec end;
        if (!graph.ReadNode(current.iTo, &end)) return;
        TLineRec lines[KMaxNodeLines];
        const int32_t count = graph.ReadNodeLines(end, ELineReadPlain, lines, KMaxNodeLines);
        if (count <= 0) return;
        int32_t arriving = -1;
        for (int32_t k = 0; k < count; ++k)
            if (lines[k].iTo == current.iFrom) arriving = (lines[k].iSector + 4) % 8;
        int32_t best = -1;
        std::string target;
        for (int32_t k = 0; k < count; ++k) {
            if (lines[k].iTo == current.iFrom || FormOfWay(lines[k].iClass) >= 3) continue;
            std::string name;
            if (iMap->LineName(lines[k], name) <= 0) continue;
            // The lowest class wins, and of equals the first one read.
            if (best < 0 || (lines[k].iClass & 0xF) < (lines[best].iClass & 0xF)) best = k, target = name;
        }
        if (best >= 0) {
            std::string number;
            if (!aName.empty()) aName += ' ';
            aName += target;
            if (iMap->LineRoadNumber(lines[best], number) > 0) {
                if (!aNumber.empty()) aNumber += ' ';
                aNumber += number;
            }
            return;
        }
        // On along the route while it continues through this node, else the
        // ramp closest to straight on.
        const int32_t routeNext = aIndex + 2 + step;
        int32_t pick = -1;
        if (routeNext < iNodeCount && int32_t(iNodes[routeNext - 1].iNodeId) == end.iId) {
            for (int32_t k = 0; k < count; ++k)
                if (lines[k].iTo == int32_t(iNodes[routeNext].iNodeId)) pick = k;
        } else {
            int32_t bestTurn = 8;
            for (int32_t k = 0; k < count; ++k) {
                if (lines[k].iTo == current.iFrom || FormOfWay(lines[k].iClass) < 4) continue;
                // 0x10 bars driving the line away from the node it was read at, 0x08 driving it
                // towards that node.
                if (graph.GetLineFlags(lines[k]) & 0x10) continue;
                const int32_t turn = ((arriving - lines[k].iSector) % 8 + 8) % 8;
                if (turn < bestTurn) bestTurn = turn, pick = k;
            }
        }
        if (pick < 0) return;
        current = lines[pick];
    }
}

// Looks for a name up a chain of ramps, against their driving direction, and gives its id or -1.
// The line's own name is tested before the depth, so a line at depth 4 can still supply one but is
// not followed further.
int32_t CRouteBase::FindRampTargetName(const TLineRec& aLine, int32_t aDepth) {
    TLineRec line = aLine;
    std::string name;
    if (iMap->LineName(line, name) < 0) return -1;
    if (!name.empty()) return line.iNameId;
    if (aDepth > 3) return -1;
    MRoadGraph& graph = iMap->Graph();
    TNodeRec end;
    if (!graph.ReadNode(aLine.iTo, &end)) return -1;
    TLineRec lines[KMaxNodeLines];
    const int32_t count = graph.ReadNodeLines(end, ELineReadPlain, lines, KMaxNodeLines);
    // A ramp that can be entered from here ends the search.
    for (int32_t k = 0; k < count; ++k)
        if (lines[k].iTo != aLine.iFrom && !(graph.GetLineFlags(lines[k]) & 0x10) && FormOfWay(lines[k].iClass) >= 4)
            return -1;
    // The loop above has looked at all lines first, so the ramps left here can only be driven
    // towards this node. The first branch that yields a name wins.
    for (int32_t k = 0; k < count; ++k) {
        if (lines[k].iTo == aLine.iFrom || FormOfWay(lines[k].iClass) < 4 || (graph.GetLineFlags(lines[k]) & 0x08))
            continue;
        const int32_t id = FindRampTargetName(lines[k], aDepth + 1);
        if (id >= 0) return id;
    }
    return -1;
}

// Gives the name id of the road that a nameless carriageway belongs to, or -1. A name comes from a
// line that continues it, from a ramp that joins it, or from the route's own previous line.
int32_t CRouteBase::FindCarriagewayName(const TLineRec& aLine, int32_t aIndex) {
    // Two walkers: against the driving direction from the line's start, and
    // along it from its end; the one that has walked less goes on.
    struct TWalker {
        int32_t iNode, iPrevious, iName;
        int64_t iWalked;
        bool iAlive;
    };
    TWalker walkers[2] = {{aLine.iFrom, aLine.iTo, -1, 0, true}, {aLine.iTo, aLine.iFrom, -1, 0, true}};
    MRoadGraph& graph = iMap->Graph();
    int32_t active = 0;
    int32_t node = aIndex;
    // The 64 steps are shared by both walkers.
    for (int32_t step = 0; step < 64 && (walkers[0].iAlive || walkers[1].iAlive); ++step) {
        TWalker& w = walkers[active];
        TNodeRec at;
        TLineRec lines[KMaxNodeLines];
        int32_t count = 0;
        if (graph.ReadNode(w.iNode, &at)) count = graph.ReadNodeLines(at, ELineReadPlain, lines, KMaxNodeLines);
        int32_t candidate = -1;
        bool ends = count <= 0;
        for (int32_t k = 0; k < count && !ends; ++k) {
            if (lines[k].iTo == w.iPrevious) continue;
            const uint32_t dir = graph.GetLineFlags(lines[k]) & 0x18;
            const int32_t form = FormOfWay(lines[k].iClass);
            // A ramp that can only be driven into this node may carry the name; the search goes
            // back up along it.
            if (form >= 4 && dir == 0x10) {
                const int32_t id = FindRampTargetName(lines[k], 0);
                if (id >= 0) return id;
            }
            // Going backwards, the continuation is a one-way line that runs into this node; going
            // forwards, one that runs out of it. Below 16 the form is 0, so the walkers stay on
            // the same kind of carriageway.
            const bool continues = (active == 0 ? dir == 0x10 : dir == 0x08) && lines[k].iClass < 16;
            if (continues) {
                if (candidate >= 0) ends = true;  // two ways on: this walker stops
                candidate = k;
            } else if (form <= 3 && !(dir & (active == 0 ? 0x08 : 0x10))) {
                ends = true;  // a road the walker could drive onto
            }
        }
        if (candidate < 0) ends = true;
        // While the backward walker keeps to the route, the route's own line is asked for its name
        // first. The node index steps back only as long as the two agree.
        if (!ends && active == 0 && node > 0 && lines[candidate].iTo == int32_t(iNodes[node - 1].iNodeId)) {
            std::string previous;
            TLineRec back;
            if (GetLineToNext(back, node - 1, ELineReadPlain) >= 0 && iMap->LineName(back, previous) > 0)
                return back.iNameId;
            --node;
        }
        if (!ends) {
            std::string name;
            TLineRec& c = lines[candidate];
            if (iMap->LineName(c, name) < 0) return -1;
            // An id is tested only when it differs from the last one seen, and a nameless one is
            // remembered.
            if (c.iNameId != w.iName) {
                if (!name.empty()) return c.iNameId;
                w.iName = c.iNameId;
            }
            w.iPrevious = w.iNode;
            w.iNode = c.iTo;
            w.iWalked += c.iLength;
        } else {
            w.iAlive = false;
            // The largest value keeps a stopped walker from being picked as the shorter one.
            w.iWalked = INT64_MAX;
        }
        // With 300 metres walked by this one and 200 by the other, the other takes the next step.
        // On a tie the same walker goes on.
        const int32_t other = 1 - active;
        if (walkers[other].iAlive && (!w.iAlive || walkers[other].iWalked < w.iWalked)) active = other;
    }
    return -1;
}

int32_t CRouteBase::CountSignEntries(int32_t aNode) const {
    const char* text = iNodes[aNode].iSignpost;
    if (!text) return 0;
    int32_t count = 1;
    for (const char* p = text + 1; *p; ++p)
        if (static_cast<unsigned char>(*p) < 32) ++count;
    return count;
}

// Joins the chosen entries with spaces and gives 1 when anything was collected. In aSelection 0x01
// takes all entries, 0x02 the highlighted one, and 0x04, 0x08, 0x10 and 0x20 those of kind 2, 1, 3
// and 4; 0x40 collects number parts instead of names.
int32_t CRouteBase::CollectSignEntries(int32_t aNode, uint32_t aSelection, std::string& aOut) const {
    aOut.clear();
    if (aNode < 0 || aNode >= iNodeCount || !iNodes[aNode].iSignpost) return 0;
    const char* text = iNodes[aNode].iSignpost;
    const int32_t highlighted = static_cast<unsigned char>(text[0]);
    int32_t position = 0, kind = 0, index = 0;
    std::string entry;
    const bool numberPart = (aSelection & 0x40) != 0;
    for (;;) {
        // The entry is read from the same place twice, once for its name and once for its number.
        // Only the name read moves on, so a missing number cannot end the loop.
        int32_t p = position;
        std::string plain;
        if (!SignText::NextEntry(text, p, plain, kind, false) && p == position) break;
        // Unusable entries are counted too, as in SignEntries, so the index agrees with the mark
        // byte.
        ++index;
        int32_t q = position;
        int32_t k2 = 0;
        if (numberPart) SignText::NextEntry(text, q, entry, k2, true);
        else entry = plain;
        position = p;
        const bool wanted = (aSelection & 0x01) || ((aSelection & 0x02) && index == highlighted) ||
                            ((aSelection & 0x04) && kind == 2) || ((aSelection & 0x08) && kind == 1) ||
                            ((aSelection & 0x10) && kind == 3) || ((aSelection & 0x20) && kind == 4);
        if (!wanted || entry.empty()) continue;
        // An entry is skipped when it contains the collected text or is contained in it: after
        // "A1" an "A12" is left out, and the other way round. Empty collected text is found in any
        // entry, hence the inner test that lets the first one through.
        if (aOut.find(entry) != std::string::npos || entry.find(aOut) != std::string::npos) {
            if (!aOut.empty()) continue;
        }
        if (!aOut.empty()) aOut += ' ';
        aOut += entry;
    }
    return aOut.empty() ? 0 : 1;
}

int32_t CRouteBase::SignEndNode(int32_t aNode) const {
    if (aNode < 0 || aNode >= iNodeCount || !(iNodes[aNode].iFlags & KRouteNodeSignpost)) return -1;
    // A sign at node 20 with a span of 3 gives 23; a result past the last node becomes -1.
    const int32_t end = aNode + iNodes[aNode].iSignSpan;
    return end < iNodeCount ? end : -1;
}

int32_t CRouteBase::GetNodeRoadTexts(std::string& aExit, std::string& aNumber, std::string& aDestination,
                                     std::string* aDestinationNumber, int32_t aNode) const {
    aExit.clear(), aNumber.clear(), aDestination.clear();
    if (aDestinationNumber) aDestinationNumber->clear();
    if (aNode < 0 || aNode >= iNodeCount || !iNodes[aNode].iSignpost) return 0;
    CollectSignEntries(aNode, 0x04, aExit);
    CollectSignEntries(aNode, 0x08 | 0x20, aNumber);
    // The exit text takes precedence, so at most one of the two comes back filled.
    if (!aExit.empty() && !aNumber.empty()) aNumber.clear();
    CollectSignEntries(aNode, 0x02, aDestination);
    // A destination already shown in one of the other texts is not repeated, and its number is
    // then not collected either.
    if (!aDestination.empty() && (aNumber.find(aDestination) != std::string::npos ||
                                  aExit.find(aDestination) != std::string::npos))
        aDestination.clear();
    if (!aDestination.empty() && aDestinationNumber) CollectSignEntries(aNode, 0x40 | 0x02, *aDestinationNumber);
    // Done last, because the comparison above is case-sensitive and would miss matches against
    // upper-case text.
    for (char& c : aExit) c = char(std::toupper(static_cast<unsigned char>(c)));
    return 1;
}

namespace {

std::string Folded(const std::string& aText) {
    std::string out = aText;
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
bool Contains(const std::string& aHay, const std::string& aNeedle) {
    // An empty needle would be found in any text, so it is ruled out first.
    return !aNeedle.empty() && Folded(aHay).find(Folded(aNeedle)) != std::string::npos;
}
std::string Trimmed(const std::string& aText) {
    const size_t a = aText.find_first_not_of(' ');
    const size_t b = aText.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : aText.substr(a, b - a + 1);
}

// The destination's name as words: the comma-separated parts, then those of
// a trailing parenthesised part, and so on inwards.
void DestinationWords(const std::string& aName, std::vector<std::string>& aWords, std::vector<std::string>& aRing) {
    // "Hill, Town (County, Land)" gives Hill, Town, County, Land: the outer text is split at its
    // commas first, then the part in brackets takes its place. That part is shorter than the text
    // it came from, so the loop comes to an end.
    std::string text = aName;
    while (!text.empty()) {
        std::string inner;
        const size_t close = text.find_last_not_of(' ');
        if (close != std::string::npos && text[close] == ')') {
            const size_t open = text.rfind('(', close);
            if (open != std::string::npos) {
                inner = text.substr(open + 1, close - open - 1);
                text = text.substr(0, open);
            }
        }
        size_t p = 0;
        while (p <= text.size()) {
            const size_t comma = text.find(',', p);
            const std::string part = Trimmed(text.substr(p, comma == std::string::npos ? std::string::npos : comma - p));
            bool known = part.empty();
            // Words that differ only in case are taken once.
            for (const std::string& w : aWords) known = known || Folded(w) == Folded(part);
            if (!known && aWords.size() < 16) {
                aWords.push_back(part);
                aRing.push_back(part);
                if (aRing.size() > 64) aRing.erase(aRing.begin());
            }
            if (comma == std::string::npos) break;
            p = comma + 1;
        }
        text = inner;
    }
}

// The entries of a signpost text: (1-based index, kind, name).
struct TSignEntry {
    int32_t iIndex, iKind;
    std::string iName;
};
// Entries without a name are left out but still use up an index, so iIndex can be written straight
// into the mark byte.
std::vector<TSignEntry> SignEntries(const char* aText) {
    std::vector<TSignEntry> out;
    int32_t position = 0, kind = 0, index = 0;
    std::string entry;
    for (;;) {
        const int32_t before = position;
        const int32_t read = SignText::NextEntry(aText, position, entry, kind, false);
        if (position == before) break;
        ++index;
        if (read) out.push_back({index, kind, entry});
    }
    return out;
}
bool IsDestinationKind(int32_t aKind) { return aKind == 0 || aKind == 1 || aKind == 3; }

} // namespace

// Expects the signpost texts to be in place. Works from the last node back to the first, so the
// first run is matched against the destination's words; a null name counts as empty. Take node 10
// with Aton and Beeton, and node 20 with Beeton and Ceeton, neither in the destination: node 20
// opens a run with its two names, node 10 narrows it to Beeton, and closing marks entry 1 at node
// 20 and entry 2 at node 10.
void CRouteBase::MarkDestinationSigns(const char* aDestinationName) {
    // Each signpost highlights the entry that leads on towards the
    // destination: runs of signposts that agree on a place share the word
    // chosen for them, preferring words met earlier (the destination's own
    // first).
    const std::string destination = aDestinationName ? aDestinationName : "";
    std::vector<std::string> words, ring;
    DestinationWords(destination, words, ring);
    const auto close = [&](int32_t aFrom, int32_t aTo, const std::vector<std::string>& aWords) {
        if (aWords.empty()) return;
        std::string chosen;
        // With several words left, the ring decides. It is searched from its oldest entry, which
        // puts the destination's own words first until more than 64 have been added.
        if (aWords.size() > 1)
            for (const std::string& r : ring) {
                for (const std::string& w : aWords)
                    if (Contains(r, w)) {
                        chosen = w;
                        break;
                    }
                if (!chosen.empty()) break;
            }
        // A single word, or several that the ring does not know, ends here: the first is taken and
        // remembered for the runs nearer the start.
        if (chosen.empty()) {
            chosen = aWords.front();
            ring.push_back(chosen);
            if (ring.size() > 64) ring.erase(ring.begin());
        }
        for (int32_t k = std::max(aFrom, 0); k <= aTo && k < iNodeCount; ++k) {
            if (!iNodes[k].iSignpost) continue;
            // The first entry whose name is contained in the chosen word gets the mark; a signpost
            // without one keeps the byte it had.
            for (const TSignEntry& e : SignEntries(iNodes[k].iSignpost))
                if (IsDestinationKind(e.iKind) && Contains(chosen, e.iName)) {
                    iNodes[k].iSignpost[0] = char(e.iIndex);
                    break;
                }
        }
    };
    int32_t rangeEnd = iNodeCount - 1;
    bool previousD = false;
    for (int32_t i = iNodeCount - 1; i >= 0; --i) {
        char* text = iNodes[i].iSignpost;
        if (!text) continue;
        std::vector<TSignEntry> all = SignEntries(text), entries;
        for (const TSignEntry& e : all)
            if (IsDestinationKind(e.iKind) && entries.size() < 16) entries.push_back(e);
        // Without a place to match, the first entry that is not of kind 2 is marked, or else entry
        // 1. The current run carries on across such a signpost.
        if (entries.empty()) {
            int32_t mark = 1;
            for (const TSignEntry& e : all)
                if (e.iKind != 2) {
                    mark = e.iIndex;
                    break;
                }
            text[0] = char(mark);
            continue;
        }
        // w tells whether this signpost shares a place with the run, d whether it names a place
        // found in the destination's name.
        bool w = false, d = false;
        for (const TSignEntry& e : entries) {
            for (const std::string& word : words) w = w || Contains(word, e.iName);
            d = d || Contains(destination, e.iName);
        }
        // A run ends when the shared places run out, and also where signposts start or stop naming
        // the destination. The finished run covers the nodes after i; this signpost opens the next
        // with its own names.
        if (d != previousD || !w) {
            close(i + 1, rangeEnd, words);
            words.clear();
            for (const TSignEntry& e : entries) words.push_back(e.iName);
            rangeEnd = i;
        } else if (words.size() > 1) {
            std::vector<std::string> kept;
            for (const std::string& word : words)
                for (const TSignEntry& e : entries)
                    if (Contains(word, e.iName)) {
                        kept.push_back(word);
                        break;
                    }
            if (!kept.empty()) words = kept;
        }
        previousD = d;
    }
    // The run still open reaches back to the first node and is closed here, as the loop closes a
    // run only when another one starts.
    close(0, rangeEnd, words);
}
