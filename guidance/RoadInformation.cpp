/*
 * Walks the route's nodes in slices and turns them into stretch and place records, and composes
 * the road, exit and number texts of single nodes. RoadInfoStep opens a stretch at a node that
 * counts, lengthens it while Continues finds the same road, and closes it otherwise; closing
 * appends the stretch and the places at its two ends. The open stretch, the current place and the
 * position live in the builder, so a later slice resumes where the last one stopped. Records kept
 * from an earlier route can be appended in place of walking the rest. The pass and the text
 * functions share NodeText and NormaliseRoadNumber, so both read a road's name alike.
 */
#include "guidance/RoadInformation.h"

#include <algorithm>
#include <cctype>
#include <strings.h>
#include <vector>

#include "DataCore/Database/views/GuidanceMap.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Tdes.h"
#include "foundation/text/TextUtil.h"
#include "guidance/InstructionBuilder.h"
#include "routing/route/Route.h"

namespace {

// A slice ends after a node whose index is a multiple of this.
constexpr int32_t KSliceNodes = 32;
constexpr int32_t KStretchGap = 2500;  // metres a stretch may run on past its end node
// Nodes that differ in this bit are not put in one stretch, and a stretch record carries it as bit
// 16 of iWord6.
constexpr uint32_t KCarriedLineFlag = 0x04;

// A text that cannot be converted into the buffer comes back empty, just like an empty one.
std::string FromDes(const Tdes& aText) {
    if (aText.Length() == 0) return std::string();
    char buffer[2048];
    return aText.ToUtf8(buffer, int32_t(sizeof buffer)) ? std::string(buffer) : std::string();
}

// The road number comes first, then a blank and the street name; the blank is left out when there
// is no number. The stretch comparison uses this joined text, so its order matters there too.
std::string NodeText(const TRouteNodeInfo& aNode) {
    std::string text = aNode.iRoadNumber ? aNode.iRoadNumber : "";
    if (aNode.iStreetName && *aNode.iStreetName) text += (text.empty() ? "" : " ") + std::string(aNode.iStreetName);
    return text;
}

std::vector<std::string> SplitList(const std::string& aList) {
    std::vector<std::string> out;
    size_t p = 0;
    while (p <= aList.size() && !aList.empty()) {
        // A missing slash gives npos, which min turns into the end of the list; p then passes the
        // end and the loop stops. Empty parts are dropped, so "A1//B2" gives A1 and B2.
        const size_t q = std::min(aList.find('/', p), aList.size());
        if (q > p) out.push_back(aList.substr(p, q - p));
        p = q + 1;
    }
    return out;
}

// Guards the assignments to std::string below, which must not be given a null pointer.
const char* Unnamed(const char* aText) { return aText ? aText : "undefined"; }

} // namespace

// ---- Road numbers

void NormaliseRoadNumber(const std::string& aText, std::string* aNumber, std::string* aRest, int32_t aRegion) {
    Tbuf<512> text, numbers, rest;
    Tptr view;
    text.CopyFromUtf8(view, aText.c_str());
    SplitPlaceText(text, numbers, rest, aRegion);
    // Either output may be null; Continues and OpenStretch want just the numbers.
    if (aNumber) *aNumber = FromDes(numbers);
    if (aRest) *aRest = FromDes(rest);
}

int32_t RoadNumberListsMatch(const std::string& aA, const std::string& aB) {
    const std::vector<std::string> a = SplitList(aA), b = SplitList(aB);
    const auto within = [](const std::vector<std::string>& aPart, const std::vector<std::string>& aWhole) {
        for (const std::string& x : aPart)
            if (std::find(aWhole.begin(), aWhole.end(), x) == aWhole.end()) return false;
        return true;
    };
    // Tested first because an empty list would count as contained in any other. Otherwise
    // containment either way is enough: "A1/E40" matches "A1", but not "A1/E41".
    if (a.empty() || b.empty()) return 0;
    return within(a, b) || within(b, a) ? 1 : 0;
}

int32_t SplitExitNumberRegional(const std::string& aName, std::string& aNumber, std::string& aText, int32_t aRegion) {
    aNumber.clear();
    aText.clear();
    // Names of one byte or none are not split; both outputs stay empty and ComposeSpecialText
    // falls back to the whole name.
    if (aName.size() <= 1) return 0;
    NormaliseRoadNumber(aName, &aNumber, &aText, aRegion);
    int32_t slashes = 0;
    for (size_t k = 0; k < aNumber.size(); ++k) {
        if (aNumber[k] != '/') continue;
        // Keeps at most four numbers: "1/2/3/4/5" has its fourth slash at index 7 and is cut to
        // "1/2/3/4". A slash at index 128 or later cuts the list as well. What is cut off is not
        // moved to aText.
        if (++slashes == 4 || k >= 128) {
            aNumber.resize(k);
            break;
        }
    }
    return aNumber.empty() ? 0 : 1;
}

// Splits without the region's rules: the first four '/' parts are examined one by one, each cut to
// 127 bytes. "B12 Mitte/Nord" gives number "B12" and text "Mitte/Nord".
int32_t SplitExitNumber(std::string& aNumber, const std::string& aName, std::string& aText) {
    aNumber.clear();
    aText.clear();
    std::vector<std::string> parts;
    size_t p = 0;
    while (p <= aName.size() && parts.size() < 4 && !aName.empty()) {
        const size_t q = std::min(aName.find('/', p), aName.size());
        parts.push_back(aName.substr(p, std::min<size_t>(q - p, 127)));
        p = q + 1;
    }
    std::vector<std::string> words;
    std::string previous;
    for (size_t k = 0; k < parts.size(); ++k) {
        std::string part = parts[k];
        // Drops a part equal to the one before it, so its number is not added twice. The
        // comparison uses the whole part, before the number is taken off.
        if (k > 0 && part == previous) continue;
        previous = part;
        // A part starts with a number when one of its first three bytes is a digit, which allows
        // for a short letter prefix. The cast is needed because isdigit is undefined for negative
        // char values.
        size_t digit = 0;
        while (digit < part.size() && digit < 3 && !std::isdigit(static_cast<unsigned char>(part[digit]))) ++digit;
        if (digit < part.size() && digit < 3) {
            const size_t blank = std::min(part.find(' '), part.size());
            aNumber += (aNumber.empty() ? "" : "/") + part.substr(0, blank);
            part = blank < part.size() ? part.substr(blank + 1) : std::string();
        }
        // By now part holds just the words after the number, which may be none. A word text is
        // taken once, wherever it was first seen.
        if (!part.empty() && std::find(words.begin(), words.end(), part) == words.end()) words.push_back(part);
    }
    for (const std::string& w : words) aText += (aText.empty() ? "" : "/") + w;
    return aNumber.empty() ? 0 : 1;
}

// ---- Texts of a route node

int32_t ComposeRoadName(const CRouteBase& aRoute, MGuidanceMap& aMap, int32_t aNode, std::string& aOut,
                        const TUnnamedTexts& aTexts) {
    aOut.clear();
    const TRouteNodeInfo& node = aRoute.Node(aNode);
    const std::string text = NodeText(node);
    if (!text.empty()) {
        std::string rest;
        NormaliseRoadNumber(text, &aOut, &rest, aMap.GetRegionOfPoint(TPoint(node.iX, node.iY)));
        if (!rest.empty()) aOut += (aOut.empty() ? "" : " ") + rest;
    }
    // Also reached when the node has a text but normalising left neither number nor rest, so the
    // caller does not get an empty name for lack of one in the map.
    if (aOut.empty()) {
        const int32_t cls = node.iClass & 0xF;
        aOut = Unnamed(cls == 9 || cls == 10 ? aTexts.iFerry : aTexts.iRoad);
    }
    return 0;
}

int32_t ComposeExitText(const CRouteBase& aRoute, MGuidanceMap& aMap, int32_t aNode, std::string& aNumber,
                        std::string* aName, const TUnnamedTexts& aTexts) {
    aNumber.clear();
    const TRouteNodeInfo& node = aRoute.Node(aNode);
    std::string text = NodeText(node);
    if (text.empty()) {
        const int32_t cls = node.iClass & 0xF;
        // The substitute text goes through the same split as a real name, so it normally ends up
        // in aName and leaves aNumber empty.
        text = Unnamed(cls == 9 || cls == 10 ? aTexts.iFerry : aTexts.iRoad);
    }
    std::string rest;
    NormaliseRoadNumber(text, &aNumber, &rest, aMap.GetRegionOfPoint(TPoint(node.iX, node.iY)));
    if (aName) *aName = rest;
    return aNumber.empty() ? 0 : 1;
}

int32_t ComposeSpecialText(std::string& aNumber, std::string& aText, const CRouteBase& aRoute, MGuidanceMap& aMap,
                           int32_t aNode, const TUnnamedTexts& aTexts) {
    aNumber.clear();
    aText.clear();
    const TRouteNodeInfo& node = aRoute.Node(aNode);
    const std::string name = NodeText(node);
    if (name.empty()) {
        const int32_t cls = node.iClass & 0xF;
        aText = Unnamed(cls == 9 || cls == 10 ? aTexts.iFerry : aTexts.iRoad);
        return 0;
    }
    const int32_t region = aMap.GetRegionOfPoint(TPoint(node.iX, node.iY));
    if (region == 2 || region == 3 || region == 6) SplitExitNumberRegional(name, aNumber, aText, region);
    else SplitExitNumber(aNumber, name, aText);
    // Keeps a named exit from showing nothing when the split yields neither part, as with a name
    // of one character.
    if (aNumber.empty() && aText.empty()) aText = name;
    return aNumber.empty() ? 0 : 1;
}

// ---- The pass

TRoadInfoPass::TRoadInfoPass(CInstructionBuilder& aBuilder)
    : iBuilder(aBuilder), iRoute(*aBuilder.Route()), iMap(*aBuilder.Map()), iState(aBuilder.iRoadInfoState) {}

// Nodes that fail this are stepped over without closing the open stretch. An unnamed node still
// counts when the low four bits of its class are above 8; link nodes, and those whose upper class
// bits exceed 2, do not.
bool TRoadInfoPass::Counts(int32_t aNode) const {
    const TRouteNodeInfo& n = iRoute.Node(aNode);
    const bool named = (n.iStreetName && *n.iStreetName) || (n.iRoadNumber && *n.iRoadNumber);
    return (named || (n.iClass & 0xF) > 8) && !(n.iFlags & KRouteNodeLink) && (n.iClass >> 4) <= 2;
}

bool TRoadInfoPass::IsMajor(int32_t aNode) const {
    const int32_t cls = iRoute.Node(aNode).iClass & 0xF;
    return cls == 0 || (cls == 1 && iMap.IsAustraliaMap());
}

// Compares node aNode with the first node of the stretch, not with the previous one, so small
// changes of name cannot add up along the way. The tests on flags, class and gap come first and
// need no text matching.
bool TRoadInfoPass::Continues(int32_t aNode) {
    const TRouteNodeInfo& n = iRoute.Node(aNode);
    const int32_t f = iState.iStretch.FirstNode();
    const TRouteNodeInfo& first = iRoute.Node(f);
    if ((n.iLineFlags & KCarriedLineFlag) != (first.iLineFlags & KCarriedLineFlag)) return false;
    const int32_t c = n.iClass & 0xF, cf = first.iClass & 0xF;
    if ((c == 9) != (cf == 9) || (c == 10) != (cf == 10)) return false;
    if (IsMajor(aNode) != IsMajor(f)) return false;
    // The end node lags behind while nodes that do not count are skipped; once more than 2500 m
    // lie between, the same road starts a new stretch.
    if (n.iLength - iRoute.Node(iState.iStretch.EndNode()).iLength > KStretchGap) return false;
    const std::string text = NodeText(n);
    if (text == iState.iStretchName) return true;
    if (text.empty()) return iState.iStretchName.empty();
    const int32_t region = iMap.GetRegionOfPoint(TPoint(n.iX, n.iY));
    std::string number;
    NormaliseRoadNumber(text, &number, nullptr, region);
    // When both texts have numbers, these alone decide and differing street names are ignored.
    // When just one has numbers, the roads count as different; names are compared when neither has
    // any.
    if (!number.empty() && !iState.iStretchNumber.empty()) return RoadNumberListsMatch(iState.iStretchNumber, number) != 0;
    if (number.empty() && iState.iStretchNumber.empty()) {
        // A comparison that runs out of memory counts as a change of road.
        return iMap.RoadTextsMatch(iState.iStretchName.c_str(), text.c_str(), region, 3) > 0;
    }
    return false;
}

void TRoadInfoPass::OpenStretch(int32_t aNode) {
    iState.iStretch = TRoadInfo();
    iState.iStretch.iKind = TRoadInfo::EStretch;
    iState.iStretch.iWord2 = aNode;
    // The end is exclusive: a new stretch covers the one line from aNode to the next node.
    iState.iStretch.iWord3 = aNode + 1;
    const TRouteNodeInfo& n = iRoute.Node(aNode);
    iState.iStretchName = NodeText(n);
    NormaliseRoadNumber(iState.iStretchName, &iState.iStretchNumber, nullptr,
                        iMap.GetRegionOfPoint(TPoint(n.iX, n.iY)));
}

// Does nothing when no stretch is open, so RoadInfoStep can call it at the end in every case.
void TRoadInfoPass::CloseStretch() {
    TRoadInfo& s = iState.iStretch;
    if (s.iKind != TRoadInfo::EStretch) return;
    const int32_t f = s.FirstNode(), e = s.EndNode();
    if (f < 0 || f >= e) {
        s.iKind = TRoadInfo::ENone;
        return;
    }
    // The place at the start is added before the stretch record and the one at the end after it,
    // which keeps the array in route order.
    AddPlaceInfo(f);
    const TRouteNodeInfo& first = iRoute.Node(f);
    // 2 when the first node's class is 9 or more, 1 when some node of the stretch has class 0,
    // else 0.
    int32_t summary = 0;
    if ((first.iClass & 0xF) >= 9) {
        summary = 2;
    } else {
        for (int32_t k = f; k < e && summary == 0; ++k)
            if ((iRoute.Node(k).iClass & 0xF) == 0) summary = 1;
    }
    const int32_t mark = iState.iStretchNumber.empty() ? 0 : 1;
    const int32_t flag = (first.iLineFlags & KCarriedLineFlag) ? 1 : 0;
    // Three values share the word: a stretch with summary 1, a road number and the flag clear
    // gives 1 + 256 = 257.
    s.iWord6 = summary | (mark << 8) | (flag << 16);
    s.iWord5 = iMap.GetRegionOfPoint(TPoint(first.iX, first.iY));
    AppendRoadInfo(s, iState.iStretchName.c_str(), iBuilder.iRoadInfos);  // a record that cannot be stored is left out
    AddPlaceInfo(e);
    s.iKind = TRoadInfo::ENone;
}

void TRoadInfoPass::AddPlaceInfo(int32_t aNode) {
    const TRouteNodeInfo& n = iRoute.Node(aNode);
    const TPoint at(n.iX, n.iY);
    TNodeRec city;
    if (iMap.FindNearestCity(at, nullptr, &city, 1) <= 0) return;
    const TPoint centre(city.iX, city.iY);
    CRoadInfoArray& infos = iBuilder.iRoadInfos;
    // Still in the same city: no second record is made. The search goes back over the stretch
    // records to the latest place and widens its radius so that this node lies inside with 500 m
    // to spare.
    if (iState.iPlace.iKind != TRoadInfo::ENone && iState.iPlace.iWord2 == city.iId) {
        for (int32_t k = infos.Count() - 1; k >= 0; --k) {
            TRoadInfo& r = infos[k];
            if (r.iKind == TRoadInfo::EStretch) continue;
            if (r.iKind == TRoadInfo::EPlace && r.iWord2 == city.iId)
                r.iWord6 = std::max(r.iWord6, MapDistance(centre, at) + 500);
            break;
        }
        return;
    }
    TRoadInfo& place = iState.iPlace;
    place = TRoadInfo();
    place.iKind = TRoadInfo::EPlace;
    place.iWord2 = city.iId;
    place.iWord3 = city.iX;
    place.iWord4 = city.iY;
    std::string name;
    if (iMap.GetRoadDisplayName(city, name) < 0) name.clear();
    // Order matters from here on: the halving for Europe comes before the fixed 20000, which it
    // must not touch, and the route's distance comes last so that it can still widen the result. A
    // class outside 4 to 12 starts at 2000, becomes 1000 in Europe, and 2300 if the route passes
    // 1800 m from the centre.
    int32_t radius = city.iClass >= 4 && city.iClass <= 12 ? CityPlaceRadius(city.iClass) : 2000;
    if (iMap.IsEuropeMap()) radius /= 2;
    if (city.iClass == 4 && (strcasecmp(name.c_str(), "Paris") == 0 || strcasecmp(name.c_str(), "London") == 0))
        radius = 20000;
    TPoint nearest;
    int32_t shape = 0;
    if (iRoute.FindNearestNode(centre, &nearest, &shape, 0, -1, -1) >= 0)
        radius = std::max(radius, MapDistance(centre, nearest) + 500);
    place.iWord6 = std::max(radius, 1000);
    AppendRoadInfo(place, name.c_str(), infos);
}

// Place records ahead of the first stretch taken are passed over too, which is why RoadInfoStep
// adds the place at that stretch's start itself.
void TRoadInfoPass::AppendKept(int32_t aNode) {
    const CRoadInfoArray& kept = *iBuilder.iKeptRoadInfos;
    int32_t first = 0;
    while (first < kept.Count() && !(kept.At(first).iKind == TRoadInfo::EStretch && kept.At(first).FirstNode() >= aNode))
        ++first;
    for (int32_t k = first; k < kept.Count(); ++k) {
        const TRoadInfo& r = kept.At(k);
        if (r.iKind != TRoadInfo::EStretch && r.iKind != TRoadInfo::EPlace) continue;
        AppendRoadInfo(r, r.iText, iBuilder.iRoadInfos);
    }
    // Lets go of the kept records so that they are not appended a second time.
    iBuilder.iKeptRoadInfos = nullptr;
}

int32_t TRoadInfoPass::RoadInfoStep() {
    const int32_t n = iRoute.NodeCount();
    int32_t i = iBuilder.iRoadInfoPosition;
    // Position 0 means a fresh pass. A slice that returns early stores at least 1, so resuming
    // does not wipe the open stretch.
    if (i == 0) iState.Reset();
    const CRoadInfoArray* kept = iBuilder.iKeptRoadInfos;
    while (i < n - 1) {
        if (!Counts(i)) {
            ++i;
            continue;
        }
        if (iState.iStretch.iKind != TRoadInfo::EStretch) {
            if (kept && kept->At(0).FirstNode() < i) {
                for (int32_t k = 0; k < kept->Count(); ++k) {
                    const TRoadInfo& r = kept->At(k);
                    if (r.iKind == TRoadInfo::EStretch && r.FirstNode() >= i) {
                        // Added now so that the place precedes the kept stretches that AppendKept
                        // copies after the loop.
                        AddPlaceInfo(r.FirstNode());
                        break;
                    }
                }
                break;
            }
            OpenStretch(i);
            ++i;
            continue;
        }
        const bool continues = Continues(i);
        // When the road changes, i stays put: the next round finds no open stretch and opens one
        // at this same node.
        if (continues) iState.iStretch.iWord3 = i + 1;
        else CloseStretch();
        // The last node dealt with: i when it joined the stretch, i - 1 when it closed it. Either
        // way k + 1 is the node to resume at; joining node 64 stores 65. Nodes that are skipped or
        // that open a stretch do not end a slice.
        const int32_t k = continues ? i : i - 1;
        if (continues) ++i;
        if (k % KSliceNodes == 0 && k < n - 1) {
            iBuilder.iRoadInfoPosition = k + 1;
            return 0;
        }
    }
    // The route's last road keeps its stretch also when records of the
    // previous route follow.
    CloseStretch();
    if (kept && kept->At(0).FirstNode() <= i) AppendKept(i);
    return 1;
}
