/*
 * Finds what lies ahead on a followed route: the next signpost and the next motorway-like exit,
 * each with its texts. Both finders work on the map, route and instruction pointers given by
 * SetContext, keep their result between calls, and share the text helpers at the top. The signpost
 * finder holds its node until the vehicle has passed it and walks the route nodes within a
 * distance window. The highway finder walks the instructions from the current one, hands each
 * possible exit to TakeCandidate, and compares exit texts with the one taken before. When it runs
 * out of instructions it stays done until Reset.
 */
#include "tracking/NextFinders.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "DataCore/Database/views/RoadMatcher.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/TextUtil.h"
#include "guidance/InstructionList.h"
#include "routing/route/Route.h"

namespace {

constexpr int32_t KShapePoints = 512;

// The buffer allows four bytes a character, the longest UTF-8 sequence, and its spare zeros end
// the string. A failed conversion gives an empty string, which callers treat as no text.
std::string Utf8Of(const Tdes& aText) {
    if (aText.Length() == 0) return std::string();
    std::string buffer(size_t(aText.Length()) * 4 + 4, '\0');
    return aText.ToUtf8(&buffer[0], int32_t(buffer.size())) ? std::string(buffer.c_str()) : std::string();
}

void SetUtf8(Tdes& aOut, const std::string& aText) {
    Tptr view;
    aOut.SetLength(0);
    if (!aText.empty()) aOut.CopyFromUtf8(view, aText.c_str());
}

// Case folded for comparison (ASCII letters; other characters as they are).
std::string Folded(const std::string& aText) {
    std::string out = aText;
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Two empty texts do not count as the same, so a missing exit text cannot pass as a repeat of a
// missing previous one.
bool SameText(const std::string& aA, const std::string& aB) { return !aA.empty() && Folded(aA) == Folded(aB); }

bool HasSignpost(const CRouteBase& aRoute, int32_t aNode) {
    const TRouteNodeInfo& n = aRoute.Node(aNode);
    return (n.iFlags & KRouteNodeSignpost) && n.iSignpost;
}

// Metres along the route line from node aNode from the point's projection
// to the line's end; the whole line when its shape cannot be read.
int32_t RestOfLine(MRoadMatcher* aMap, const CRouteBase& aRoute, int32_t aNode, const TPoint& aPoint) {
    // Node lengths run on along the route, so the difference of two neighbours is the length of
    // the line between them; the last node has no line and gives 0.
    const int32_t whole = aNode + 1 < aRoute.NodeCount() ? aRoute.Node(aNode + 1).iLength - aRoute.Node(aNode).iLength : 0;
    if (!aMap || !aMap->IsOpen() || aNode < 0 || aNode + 1 >= aRoute.NodeCount()) return whole;
    TNodeRec a, b;
    if (!aRoute.ReadNodeRecord(a, aNode) || !aRoute.ReadNodeRecord(b, aNode + 1)) return whole;
    TPoint shape[KShapePoints];
    const int32_t count = aMap->MatchLineShape(a, b, shape, KShapePoints);
    if (count < 2) return whole;
    int32_t before = 0, after = 0, segment = 0;
    TPoint projection;
    NearestPointOnPolylineWithOffsets(aPoint, shape, count, &projection, &segment, &before, &after);
    return after;
}

// A null map gives false, which is why callers may use iMap directly once this has returned true.
bool SplitsRoadNumbers(MRoadMatcher* aMap, const TPoint& aPoint) {
    if (!aMap) return false;
    const int32_t region = aMap->GetRegionOfPoint(aPoint);
    return region == 2 || region == 3 || region == 4 || region == 6 || region == 9;
}

}  // namespace

// ---- CNextSignpostFinder

void CNextSignpostFinder::Reset() {
    iText.SetLength(0);
    iName.SetLength(0);
    iNumber.SetLength(0);
    iSplitNumber.SetLength(0);
    iSplitRest.SetLength(0);
    iPrefixLength = 0;
    iLastNode = -1;
    iSignNode = -1;
    iFound = 0;
}

// Needs a valid iSignNode. The destination is split on a copy, so iName keeps the full text, and
// the prefix length is what the split took off the copy: a text that shrinks from 12 to 9
// characters gives 3. The split fields are cleared first, so a region without splitting leaves
// none from an earlier signpost.
void CNextSignpostFinder::FillTexts() {
    std::string exit, number, destination;
    iRoute->GetNodeRoadTexts(exit, number, destination, nullptr, iSignNode);
    SetUtf8(iText, exit);
    SetUtf8(iName, destination);
    SetUtf8(iNumber, number);
    iSplitNumber.SetLength(0);
    iSplitRest.SetLength(0);
    iPrefixLength = 0;
    const TRouteNodeInfo& node = iRoute->Node(iSignNode);
    const TPoint at(node.iX, node.iY);
    if (iName.Length() > 0 && SplitsRoadNumbers(iMap, at)) {
        Tbuf<256> text(iName), numberPart, rest;
        int32_t kind = 0;
        const int32_t before = text.Length();
        SplitRoadNumber(text, kind, numberPart, rest, iMap->GetRegionOfPoint(at), 0);
        iPrefixLength = before - text.Length();
        iSplitNumber.Copy(numberPart);
        iSplitRest.Copy(rest);
    }
}

int32_t CNextSignpostFinder::Update(int32_t aRouteNode, const TPoint& aPosition, int32_t aInstruction,
                                    int32_t aDistanceToManoeuvre) {
    if (!iMap || !iRoute || !iMap->IsOpen() || !iMap->HasSignposts() || iRoute->NodeCount() < 2) return 0;
    const int32_t count = iRoute->NodeCount();
    // 2. A signpost passed is dropped.
    if (iFound && iSignNode < aRouteNode) {
        // Only the hold on the node is released here; the texts stay as they are until FillTexts
        // or Reset replaces them.
        iFound = 0;
        iSignNode = -1;
    }
    // 3. Is the instruction near?
    bool near = false;
    int32_t instructionNode = -1;
    int32_t far = 0, nearDistance = 0;
    if (iInstructions && aInstruction >= 0 && aInstruction < iInstructions->Count()) {
        const TInstruction& x = iInstructions->GetInstruction(aInstruction);
        far = x.iFarDistance;
        nearDistance = x.iNearDistance;
        // Either of the instruction's own distances can make it near: with a far distance of 2000,
        // a manoeuvre 1800 away counts. Flagged instructions also count below 4800.
        near = far >= aDistanceToManoeuvre || nearDistance >= aDistanceToManoeuvre ||
               (aDistanceToManoeuvre < 4800 && (x.iFlags & 0x03));
        if (near) instructionNode = x.iNodeIndex;
    }
    // 4.
    if (aRouteNode < iLastNode) {
        // A route node that runs backwards means the held state belongs to another stretch.
        // Everything is cleared and the search below starts afresh in the same call.
        Reset();
    } else {
        iLastNode = aRouteNode;
        if (iFound && !near) return 0;
    }
    // 5. The search ahead.
    bool found = false;
    if (!iFound && aRouteNode >= 0 && aRouteNode < count - 1) {
        // When node n is tested, remaining is the distance to the end of the line that starts at
        // n. With 400 m left on this line, 700 m on the next and a window of 1000, the current
        // node is tested at 400 and the walk stops at 1100 before the next one.
        int32_t remaining = RestOfLine(iMap, *iRoute, aRouteNode, aPosition);
        const uint8_t classByte = iRoute->Node(aRouteNode).iClass;
        int32_t window = ((classByte >> 4) == 0 || (classByte & 0xF) == 0) ? 3000 : 1000;
        // A near instruction can only widen the window, so a signpost at its own distance is still
        // reached.
        if (near) window = std::max({window, far, nearDistance});
        for (int32_t n = aRouteNode; n < count - 1 && remaining < window; ++n) {
            if (HasSignpost(*iRoute, n)) {
                iSignNode = n;
                iFound = 1;
                found = true;
                break;
            }
            if (n + 2 < count) remaining += iRoute->Node(n + 2).iLength - iRoute->Node(n + 1).iLength;
        }
    }
    // 6. The instruction's own signpost when the one held ends before it.
    bool replaced = false;
    if (iFound && near && iInstructions) {
        const int32_t end = iRoute->SignEndNode(iSignNode);
        // The held signpost ends before the manoeuvre, so it does not belong to it. The
        // instruction's own signpost takes its place only when it lies further on, which keeps the
        // held node from moving back.
        if (end < instructionNode) {
            const int32_t own = iInstructions->FindSignpostNode(aInstruction);
            if (own > iSignNode) {
                iSignNode = own;
                replaced = true;
            }
        }
    }
    // Reading the texts is left out while the signpost is unchanged.
    if (!found && !replaced) return 0;
    // 7.
    FillTexts();
    return 0;
}

// ---- CNextHighwayFinder

void CNextHighwayFinder::SetExitWord(const Tdes& aWord) {
    iExitWord.Copy(aWord);
    iExitWord.Trim();
    iExitWord.AppendChar(' ');
}

void CNextHighwayFinder::Init(const Tdes& aExitWord, MRoadMatcher* aMap, CRouteBase* aRoute,
                              CInstructionBase* aInstructions) {
    SetExitWord(aExitWord);
    SetContext(aMap, aRoute, aInstructions);
    // Reset leaves this flag alone, so it is cleared here. The search state itself is not reset by
    // Init.
    iNoStreetName = 0;
}

// The previous exit text is what TakeCandidate compares new exits with, so a repeated search keeps
// it and a fresh start drops it. Clearing iDone lets Update search again.
void CNextHighwayFinder::Reset(int32_t aKeepPrevious) {
    if (!(aKeepPrevious & 1)) iPreviousExitText.SetLength(0);
    iExitText.SetLength(0);
    iNumberText.SetLength(0);
    iRestText.SetLength(0);
    iPrefixLength = 0;
    iDone = 0;
    iInstruction = -1;
    iCurrentNode = -1;
    iEndNode = -1;
    iTextKind = 2;
}

void CNextHighwayFinder::SetCurrentNode(int32_t aRouteNode) {
    iCurrentNode = aRouteNode;
    // A node outside the route is still stored, but the position keeps its last value.
    if (iRoute && aRouteNode >= 0 && aRouteNode < iRoute->NodeCount())
        iCurrentPosition = TPoint(iRoute->Node(aRouteNode).iX, iRoute->Node(aRouteNode).iY);
}

// The class byte holds two numbers, c in the low and f in the high four bits, and the limits
// differ by country. The value 0x41 (c 1, f 4) passes in the USA only, 0x21 (c 1, f 2) passes
// everywhere. The country is taken at the node before the instruction's end, the class at its road
// node.
int32_t CNextHighwayFinder::IsMotorwayInstruction(int32_t aIndex) const {
    const TInstruction& x = iInstructions->GetInstruction(aIndex);
    const int32_t count = iRoute->NodeCount();
    if (x.iRoadNodeIndex < 0 || x.iRoadNodeIndex >= count) return 0;
    const uint8_t classByte = iRoute->Node(x.iRoadNodeIndex).iClass;
    const int32_t c = classByte & 0xF, f = classByte >> 4;
    const int32_t before = std::clamp(x.iEndNodeIndex - 1, 0, count - 1);
    const TRouteNodeInfo& n = iRoute->Node(before);
    const bool usa = iMap && iMap->IsPointInUsa(TPoint(n.iX, n.iY));
    if (usa) return (f <= 2 || (c <= 2 && f == 4)) ? 1 : 0;
    return ((c == 0 && f == 0) || (c >= 1 && c <= 3 && f <= 2)) ? 1 : 0;
}

// The exit text of instruction aIndex: for a major road or a numbered exit
// the road numbers of the road it leads onto (its name without them); for a
// motorway exit its number, else its text up to the first "/".
void CNextHighwayFinder::ExitTextOf(int32_t aIndex, int32_t aKind, Tdes& aOut) const {
    aOut.SetLength(0);
    std::string text, number;
    if (aKind == ETextMotorwayExit) {
        iInstructions->GetSpecialText(aIndex, text, number);
        if (number.empty()) {
            const size_t slash = text.find('/');
            // A text "A / B" gives "A " here, and the blank is trimmed below so that later
            // comparisons match.
            number = slash == std::string::npos ? text : text.substr(0, slash);
        }
        text = number;
    } else {
        iInstructions->GetExitText(aIndex, number, &text);
        if (!number.empty()) text = number;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    SetUtf8(aOut, text);
}

// The region comes from iCurrentPosition, so SetCurrentNode must have run for this candidate. The
// exit word is added later, so the prefix length counts from the start of the text without it.
void CNextHighwayFinder::SplitExitText() {
    iNumberText.SetLength(0);
    iRestText.SetLength(0);
    iPrefixLength = 0;
    if (!iMap || iExitText.Length() == 0 || !SplitsRoadNumbers(iMap, iCurrentPosition)) return;
    Tbuf<320> text(iExitText);
    Tbuf<64> number, rest;
    int32_t kind = 0;
    const int32_t before = text.Length();
    SplitRoadNumber(text, kind, number, rest, iMap->GetRegionOfPoint(iCurrentPosition), 0);
    iPrefixLength = before - text.Length();
    iNumberText.Copy(number);
    iRestText.Copy(rest);
}

// Sets up the exit's fields first and judges afterwards, so a refused candidate leaves them filled
// until the next candidate or Reset. An exit is accepted when it has a text that repeats the
// previous one, when aDirect is set, or when the form before it is 0. A road change is taken in
// any case, but marked as having no street name if it fails that test.
int32_t CNextHighwayFinder::TakeCandidate(int32_t aIndex, int32_t aKind, int32_t aNode, int32_t aRoadChange,
                                          int32_t aDirect) {
    const TInstruction& x = iInstructions->GetInstruction(aIndex);
    const int32_t count = iRoute->NodeCount();
    iInstruction = aIndex;
    iTextKind = aKind;
    SetCurrentNode(aNode);
    const int32_t roadNode = std::clamp(x.iRoadNodeIndex, 0, count - 1);
    iNoStreetName = aRoadChange ? 0 : ((iRoute->Node(roadNode).iFlags & KRouteNodeNoName) ? 1 : 0);
    ExitTextOf(aIndex, aKind, iExitText);
    SplitExitText();
    const std::string exitText = Utf8Of(iExitText), previous = Utf8Of(iPreviousExitText);
    // On an Australian map an exit text that only repeats the previous one is replaced by the
    // normalised name of the road, if it has one.
    if (iMap && iMap->IsAustraliaMap() && !exitText.empty() && SameText(exitText, previous)) {
        const TRouteNodeInfo& road = iRoute->Node(roadNode);
        if (road.iStreetName && *road.iStreetName) {
            Tbuf<320> normalised;
            Tptr view;
            normalised.CopyFromUtf8(view, road.iStreetName);
            NormaliseRoadNumberCopy(normalised, iMap->GetRegionOfPoint(iCurrentPosition));
            if (normalised.Length() > 0) iExitText.Copy(normalised);
        }
    }
    // 4. Acceptance.
    const bool accepted = iExitText.Length() > 0 &&
                          (SameText(Utf8Of(iExitText), previous) || aDirect || iInstructions->GetFormBefore(aIndex) == 0);
    if (!accepted) {
        if (!aRoadChange) return 0;
        iNoStreetName = 1;
    }
    // 5.
    iPreviousExitText.Copy(iExitText);
    // The end node is the first one from the road node on that is not flagged as a link, or the
    // route's last node. The previous text was stored just before, still without the exit word, so
    // the next comparison is between bare texts.
    int32_t end = roadNode;
    while (end + 1 < count && (iRoute->Node(end).iFlags & KRouteNodeLink)) ++end;
    iEndNode = end;
    iDone = 0;
    if (aKind == ETextMotorwayExit && !iNoStreetName && iMap && !iMap->IsTaiwanMap() && !iMap->IsChinaMap()) {
        const std::string word = Utf8Of(iExitWord);
        const std::string text = Utf8Of(iExitText);
        // A text that already begins with the word, in upper or lower case, is left alone: with
        // the word "Exit ", "12" becomes "Exit 12" and "exit 12" stays.
        if (!word.empty() && Folded(text).rfind(Folded(word), 0) != 0) SetUtf8(iExitText, word + text);
    }
    return 1;
}

int32_t CNextHighwayFinder::Update(int32_t aInstruction, int32_t aRouteNode, int32_t aFlag) {
    if (iDone) return 0;
    if (!iRoute || !iInstructions || iRoute->NodeCount() < 2 || iInstructions->Count() == 0) return 0;
    // The previous exit text must survive this reset, because the candidates below are compared
    // with it.
    Reset(1);
    const int32_t count = iInstructions->Count();
    const int32_t nodes = iRoute->NodeCount();
    for (int32_t j = std::max(aInstruction, 0); j < count; ++j) {
        const int32_t kind = iInstructions->GetTextKind(j);
        const TInstruction& x = iInstructions->GetInstruction(j);
        // Instructions that are not motorway exits by kind count only when the road they lead onto
        // is motorway-like, and they are not taken directly.
        if (kind != ETextMotorwayExit && kind != ETextMotorwayExitNumber) {
            if (!IsMotorwayInstruction(j)) continue;
            if (TakeCandidate(j, kind, std::clamp(x.iEndNodeIndex - 1, 0, nodes - 1), 0, 0)) return 1;
            continue;
        }
        if (kind == ETextMotorwayExit && aFlag == 1) continue;
        const int32_t before = x.iNodeIndex - 1;
        bool taken = false;
        if (aRouteNode < before) {
            // Back from the exit towards the vehicle: a change of road (name
            // and class) whose new road carries the exit's name is the exit.
            const std::string previous = Utf8Of(iPreviousExitText);
            for (int32_t n = before; n > aRouteNode && n > 0; --n) {
                const TRouteNodeInfo& node = iRoute->Node(n);
                if (!(node.iFlags & KRouteNodeNameChange) || node.iClass == iRoute->Node(n - 1).iClass) continue;
                // The changed node may carry no name itself, so the first named node from there up
                // to the exit speaks for the new road.
                int32_t m = n;
                while (m < before && !(iRoute->Node(m).iStreetName && *iRoute->Node(m).iStreetName)) ++m;
                const char* name = iRoute->Node(m).iStreetName;
                if (!name || !*name) break;
                Tbuf<320> normalised;
                Tptr view;
                normalised.CopyFromUtf8(view, name);
                NormaliseRoadNumberCopy(normalised, iMap ? iMap->GetRegionOfPoint(TPoint(node.iX, node.iY)) : 0);
                const bool formZero = (iRoute->Node(m).iClass >> 4) == 0;
                const bool matches = SameText(Utf8Of(normalised), previous) ||
                                     (formZero && std::strlen(name) <= 10 && SameText(name, previous)) ||
                                     SameText(name, previous);
                if (matches) {
                    if (TakeCandidate(j, ETextMajorRoad, n - 1, 1, 0)) return 1;
                    taken = true;
                }
                // Only the change of road nearest to the exit is looked at; whether or not it
                // matched, the walk back ends here.
                break;
            }
        }
        if (!taken && TakeCandidate(j, kind, std::clamp(before, 0, nodes - 1), 0, 1)) return 1;
    }
    // Reset clears iDone, so the flag has to be set after it. It stops further searches once no
    // instruction is left to try.
    Reset(0);
    iDone = 1;
    return 0;
}
