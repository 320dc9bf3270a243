/*
 * Answers questions about the instructions of a route: where and when a manoeuvre comes, the map
 * area it covers, its road texts, and how far ahead it is announced. An instruction's node indices
 * lead to the route's node records, and from there to the map for shapes, names and regions. Node
 * times are running totals in hundredths of a second, lengths running totals in metres.
 * CInstructions gets its list from a builder through TakeFrom, keeps a departure instruction
 * beside it, and rebuilds the list when the unit mode changes.
 */
#include "guidance/InstructionList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "DataCore/Database/views/GuidanceMap.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Tdes.h"
#include "foundation/text/TextUtil.h"
#include "guidance/InstructionBuilder.h"
#include "guidance/RoadInformation.h"
#include "routing/route/Route.h"

namespace {

// The announcement steps of each unit mode, in metres.
struct TStepTable {
    // Steps must rise, since StepDistance scans upwards and takes the previous entry as the lower
    // neighbour.
    const int32_t* iSteps;
    int32_t iCount;
};
constexpr int32_t KMetric[] = {50, 80, 100, 200, 300, 400, 500, 600, 700, 800};
constexpr int32_t KYards[] = {45, 73, 92, 183, 274, 366, 457, 549, 640, 732};
constexpr int32_t KFeetMiles[] = {46, 76, 91, 201, 402, 805};
constexpr int32_t KMetricLong[] = {50, 80, 100, 200, 300, 400, 500, 600, 700, 800, 1000, 1200, 1400, 1600, 1800, 2000, 2200};
constexpr int32_t KFeetMilesLong[] = {46, 76, 402, 805, 1609, 1931, 2253, 2575, 2897, 3219, 3540};
constexpr int32_t KYardsMiles[] = {45,  73,  92,   183,  274,  366,  457,  549, 640,
                                   732, 1609, 1931, 2253, 2575, 2897, 3219, 3540};
template <size_t N> constexpr TStepTable Table(const int32_t (&aSteps)[N]) { return {aSteps, int32_t(N)}; }
// The position in this array is the unit mode, so the order of the tables must not change.
constexpr TStepTable KStepTables[KUnitModes] = {Table(KMetric),        Table(KYards),          Table(KFeetMiles),
                                                Table(KMetricLong),    Table(KFeetMilesLong), Table(KYardsMiles)};

TPoint NodePoint(const TRouteNodeInfo& aNode) { return TPoint(aNode.iX, aNode.iY); }

constexpr int32_t KApproachLength = 15;  // metres back along the route

} // namespace

// Rounds to the nearest second but keeps a short time from becoming 0: 30 gives 1, 149 gives 1,
// 150 gives 2, and 0 stays 0.
int32_t RoundTimeToSeconds(int32_t aHundredths) {
    if (aHundredths >= 1 && aHundredths <= 49) return 1;
    return (aHundredths + 50) / 100;
}

CInstructionBase::~CInstructionBase() { Clear(); }

void CInstructionBase::Clear() {
    iInstructions.Reset();
    iRoadInfos.FreeAll();
    iNodeCount = 0;
}

TInstruction& CInstructionBase::GetInstruction(int32_t aIndex) {
    // Here -1 means the first instruction. Any other index outside the list, or an empty list,
    // gives the OutOfRange() record.
    if (aIndex == -1) aIndex = 0;
    return aIndex >= 0 && aIndex < Count() ? iInstructions[aIndex] : OutOfRange();
}

// ---- Positions, distances, times

int32_t CInstructionBase::GetInstructionTime(int32_t aIndex, int32_t aRounded) const {
    if (aIndex < 0 || aIndex >= Count() || !iRoute) return 0;
    const int32_t s = (iRoute->Node(iInstructions[aIndex].iNodeIndex).iTime + 50) / 100;
    // Rounds to the nearest multiple of 5: 12 gives 10, 13 gives 15.
    return aRounded ? (s + 2) / 5 * 5 : s;
}

int32_t CInstructionBase::GetInstructionDistance(int32_t aIndex, int32_t aRounded) const {
    if (aIndex < 0 || aIndex >= Count() || !iRoute) return 0;
    const int32_t m = iRoute->Node(iInstructions[aIndex].iNodeIndex).iLength;
    return aRounded ? (m + 2) / 5 * 5 : m;
}

TPoint CInstructionBase::GetInstructionPosition(int32_t aIndex, int32_t aJunction) {
    if (Count() < 2 || !InRange(aIndex) || !iRoute) return TPoint(0, 0);
    if (aIndex == 0) return iRoute->DeparturePointOnRoad();
    if (aIndex == Count() - 1) return iRoute->DestinationPointOnRoad();
    const TInstruction& x = GetInstruction(aIndex);
    if (aJunction && IsRoundaboutExit(x)) return x.iArea.Center();
    return NodePoint(iRoute->Node(x.iNodeIndex));
}

// Finds the heading into a manoeuvre by walking the road shape backwards from the junction to a
// point at least 15 m from it, then taking the bearing from there, so that a tiny bend at the
// junction does not decide the result. If the route start comes first, the last point tried is
// used.
int32_t CInstructionBase::GetApproachHeading(int32_t aIndex) {
    if (Count() < 2 || !InRange(aIndex) || !iRoute || !iMap) return 0;
    const TInstruction& x = GetInstruction(aIndex);
    if (aIndex <= 0 || x.iNodeIndex <= 0) return iRoute->Node(0).iHeadingIn;
    const int32_t fallback = iRoute->Node(x.iNodeIndex - 1).iHeadingOut;
    if (IsRoundaboutExit(x)) return fallback;
    int32_t n = x.iNodeIndex;
    TPoint junction = NodePoint(iRoute->Node(n));
    TNodeRec a, b;
    int32_t startAt = -1;  // the point the walk starts from on the last line (-1: its far end)
    if (aIndex == Count() - 1) {
        TPoint projected;
        int32_t segment = 0;
        // The destination may lie partway along its last line, so it is projected to find the
        // segment where the backward walk has to begin.
        const TPoint last = NodePoint(iRoute->Node(iRoute->NodeCount() - 1));
        if (iMap->ProjectOnLineByIds(last, int32_t(iRoute->Node(n - 1).iNodeId), int32_t(iRoute->Node(n).iNodeId),
                                     &projected, &segment) < 0)
            return fallback;
        startAt = segment + 1;
    }
    TPoint tried = junction;
    bool found = false;
    for (; n > 0 && !found; --n) {
        if (!iMap->ReadNode(int32_t(iRoute->Node(n - 1).iNodeId), &a) ||
            !iMap->ReadNode(int32_t(iRoute->Node(n).iNodeId), &b))
            return fallback;
        TPoint* shape = nullptr;
        const int32_t count = iMap->ReadLineShape(a, b, &shape);
        if (count < 0) return fallback;
        // The last shape point is the junction itself, or the start of the line just walked, so
        // the walk begins one before it.
        int32_t k = count - 2;
        if (startAt >= 0) {
            // The walk starts at the shape point that follows the
            // projection, which stands for the junction.
            const int32_t first = std::min(startAt, count - 1);
            // With 6 points and a projection on segment 2, startAt is 3: shape[3] becomes the
            // junction and the walk goes on from shape[2].
            junction = shape[first];
            k = first - 1;
            startAt = -1;
        }
        for (; k >= 0; --k) {
            tried = shape[k];
            if (MapDistance(tried, junction) >= KApproachLength) {
                found = true;
                break;
            }
        }
        // Released whether or not a point was found; tried and junction are copies and outlive the
        // shape.
        iMap->ReleaseShape(shape);
    }
    return MapBearing(tried, junction);
}

// Works out which nodes a manoeuvre covers. Returns the instruction the span ends with, which is
// the next one when two joined instructions are taken together, and puts the last node in aLast.
// Callers must have checked the index and the route.
const TInstruction* CInstructionBase::ManoeuvreSpan(int32_t aIndex, int32_t aIncludeNext, TRect* aArea,
                                                    int32_t& aLast) {
    const TInstruction* x = &GetInstruction(aIndex);
    if (aArea) *aArea = x->iArea;
    if (aIncludeNext && (x->iFlags & KInstructionJoined) && !IsRoundaboutExit(*x) && aIndex + 1 < Count()) {
        x = &GetInstruction(aIndex + 1);
        if (aArea) aArea->Union(x->iArea);
    }
    // Ramps and connecting roads after the manoeuvre belong to it.
    const int32_t count = iRoute->NodeCount();
    int32_t n = x->iEndNodeIndex;
    while (n < count - 2) {
        // The upper four bits of the class byte are the form: 0x52 is form 5 and goes on, 0x12 is
        // form 1 and stops the walk.
        const int32_t form = iRoute->Node(n).iClass >> 4;
        if (form < 4 || form > 6) break;
        ++n;
    }
    aLast = std::max({x->iEndNodeIndex, x->iRoadNodeIndex, n});
    return x;
}

// Feeds the visitor the shape of each line from aFirst up to aLast. Neighbouring lines meet at a
// node, so a visitor must bear repeated points, as a union or a maximum does. A failed map read
// stops the walk with earlier points already visited; an empty range gives KErrNone.
template <class F> int32_t CInstructionBase::ForEachShapePoint(int32_t aFirst, int32_t aLast, F&& aVisit) {
    for (int32_t c = aFirst; c < aLast && c + 1 < iRoute->NodeCount(); ++c) {
        TNodeRec a, b;
        if (!iMap->ReadNode(int32_t(iRoute->Node(c).iNodeId), &a) ||
            !iMap->ReadNode(int32_t(iRoute->Node(c + 1).iNodeId), &b))
            return KErrMapRead;
        TPoint* shape = nullptr;
        const int32_t points = iMap->ReadLineShape(a, b, &shape);
        if (points < 0) return KErrMapRead;
        for (int32_t k = 0; k < points; ++k) aVisit(shape[k]);
        iMap->ReleaseShape(shape);
    }
    return KErrNone;
}

// Begins with the stored area and grows it only by the road after the end node. On a map error
// aOut may be partly grown; with KErrNotFound it is not written.
int32_t CInstructionBase::GetInstructionArea(int32_t aIndex, TRect& aOut, int32_t aIncludeNext) {
    if (!InRange(aIndex) || !iRoute || !iMap) return KErrNotFound;
    int32_t last = 0;
    const TInstruction* x = ManoeuvreSpan(aIndex, aIncludeNext, &aOut, last);
    return ForEachShapePoint(x->iEndNodeIndex, last, [&](const TPoint& aPoint) { aOut.Include(aPoint); });
}

// Gives the half-width and half-height of a box centred on aCentre and turned to aHeading that
// holds the visited road. It uses no stored area, so the walk starts at iNodeIndex rather than at
// the end node.
int32_t CInstructionBase::GetInstructionExtent(int32_t aIndex, TPoint& aOut, const TPoint& aCentre, int32_t aHeading,
                                               int32_t aIncludeNext) {
    aOut = TPoint(0, 0);
    if (!InRange(aIndex) || !iRoute || !iMap) return KErrNotFound;
    int32_t last = 0;
    const TInstruction* x = ManoeuvreSpan(aIndex, aIncludeNext, nullptr, last);
    return ForEachShapePoint(x->iNodeIndex, last, [&](const TPoint& aPoint) {
        const int32_t d = MapDistance(aPoint, aCentre);
        // Degrees become units of 65536 to a full turn: a point 90 degrees to the right of the
        // heading gives 16384, so its distance counts across and hardly along.
        const int32_t units = NormaliseAngle(MapBearing(aCentre, aPoint) - aHeading) * 65536 / 360;
        // The product needs 64 bits: multiplied by 32767, a distance above 65538 would overflow
        // 32.
        aOut.x = std::max(aOut.x, std::abs(int32_t(int64_t(d) * FixedSin(units) / 32767)));  // across
        aOut.y = std::max(aOut.y, std::abs(int32_t(int64_t(d) * FixedCos(units) / 32767)));  // along
    });
}

int32_t CInstructionBase::GetNodeRegion(int32_t aNode) const {
    if (!iRoute || !iMap || aNode < 0 || aNode >= iRoute->NodeCount()) return 0;
    return iMap->GetRegionOfPoint(NodePoint(iRoute->Node(aNode)));
}

int32_t CInstructionBase::GetRoadRegion(int32_t aIndex) const {
    if (!InRange(aIndex)) return 0;
    return GetNodeRegion(At(aIndex).iRoadNodeIndex);
}

// ---- Road data

int32_t CInstructionBase::RoadDataNode(int32_t aIndex) const {
    // Index 0 reads node 1, so a route with fewer than two nodes has no answer.
    if (!iRoute || !InRange(aIndex) || iRoute->NodeCount() < 2) return -1;
    if (aIndex == -1) return 0;
    if (aIndex == 0) return 1;
    if (aIndex == Count() - 1) return iRoute->NodeCount() - 1;
    return At(aIndex).iRoadNodeIndex;
}

int32_t CInstructionBase::GetRoadClass(int32_t aIndex) const {
    const int32_t n = RoadDataNode(aIndex);
    // The low four bits hold the class: 0x41 is class 1, form 4. The 0 for a missing node is also
    // a class, so callers can't tell the two apart.
    return n < 0 ? 0 : iRoute->Node(n).iClass & 0xF;
}

int32_t CInstructionBase::GetRoadForm(int32_t aIndex) const {
    const int32_t n = RoadDataNode(aIndex);
    return n < 0 ? 0 : iRoute->Node(n).iClass >> 4;
}

int32_t CInstructionBase::GetRoadFlag(int32_t aIndex) const {
    const int32_t n = RoadDataNode(aIndex);
    return n < 0 ? 0 : iRoute->Node(n).iFlags & 0x08;
}

int32_t CInstructionBase::GetFormBefore(int32_t aIndex) const {
    if (!iRoute || !InRange(aIndex) || iRoute->NodeCount() < 2) return 0;
    if (aIndex == -1) return 2;
    // The road before the manoeuvre is read one node back; the two ends use node 0 and the last
    // node but one.
    int32_t n = At(aIndex).iNodeIndex - 1;
    if (aIndex == 0) n = 0;
    else if (aIndex == Count() - 1) n = iRoute->NodeCount() - 2;
    return n < 0 ? 0 : iRoute->Node(n).iClass >> 4;
}

int32_t CInstructionBase::GetTextKind(int32_t aIndex) const {
    // The ends are decided before the code and the road, so a lone instruction counts as
    // departure, not arrival.
    if (aIndex == 0) return ETextDeparture;
    if (aIndex == Count() - 1) return ETextArrival;
    if (!InRange(aIndex) || !iRoute) return ETextRoad;
    const TInstruction& x = At(aIndex);
    if (x.iType >= 14 && x.iType <= 16) return ETextMotorwayExit;
    if (x.iType >= 17 && x.iType <= 19) return ETextMotorwayExitNumber;
    if (x.iRoadNodeIndex < 0 || x.iRoadNodeIndex >= iRoute->NodeCount()) return ETextRoad;
    const uint8_t classByte = iRoute->Node(x.iRoadNodeIndex).iClass;
    const int32_t roadClass = classByte & 0xF, form = classByte >> 4;
    // Region 2 goes mainly by form: byte 0x05 (form 0, class 5) is a major road there but not
    // elsewhere, and so is 0x41 (form 4, class 1).
    if (GetRoadRegion(aIndex) == 2) {
        if (form <= 2 || (form == 4 && roadClass <= 2)) return ETextMajorRoad;
    } else if ((roadClass == 0 && form == 0) || (roadClass >= 1 && roadClass <= 3 && form <= 2)) {
        return ETextMajorRoad;
    }
    return ETextRoad;
}

// Looks for a signpost on the lines before the junction, nearest first, and then on those within
// the manoeuvre. The first and last instruction give -1 without a search.
int32_t CInstructionBase::FindSignpostNode(int32_t aIndex) const {
    if (!iMap || !iRoute || !iMap->HasSignposts() || aIndex <= 0 || aIndex >= Count() - 1) return -1;
    const TInstruction& x = At(aIndex);
    const TInstruction& previous = At(aIndex - 1);
    const auto hasSign = [&](int32_t aNode) {
        const TRouteNodeInfo& node = iRoute->Node(aNode);
        return (node.iFlags & KRouteNodeSignpost) && node.iSignpost;
    };
    const int32_t junction = iRoute->Node(x.iNodeIndex).iLength;
    // Stops at the end of the previous manoeuvre, so that its signs are not taken for this one.
    for (int32_t n = x.iNodeIndex - 1; n >= previous.iEndNodeIndex && n >= 0; --n) {
        // Measures from the end of the line nearer the junction: with iFinalDistance 100 and lines
        // of 60 m the gaps are 0, 60 and 120, so two lines are searched.
        if (junction - iRoute->Node(n + 1).iLength > x.iFinalDistance) break;
        if (hasSign(n)) return n;
    }
    for (int32_t n = x.iNodeIndex; n < x.iEndNodeIndex; ++n)
        if (hasSign(n)) return n;
    return -1;
}

int32_t CInstructionBase::GetSignpostText(int32_t aIndex, std::string& aOut, uint32_t aSelection) const {
    aOut.clear();
    const int32_t node = FindSignpostNode(aIndex);
    if (node < 0) return 0;
    return iRoute->CollectSignEntries(node, aSelection, aOut) < 0 ? 0 : int32_t(aOut.size());
}

// ---- Road information

int32_t CInstructionBase::GetRoadInfoLength(int32_t aIndex) const {
    if (!iRoute || aIndex < 0 || aIndex >= iRoadInfos.Count()) return 0;
    const TRoadInfo& r = iRoadInfos[aIndex];
    if (r.iKind != TRoadInfo::EStretch) return 0;
    const int32_t last = iRoute->NodeCount() - 1;
    // Node numbers outside the route are pulled to its ends: end 120 on a route of 100 nodes
    // counts as node 99.
    const int32_t end = std::clamp(r.EndNode(), 0, last), first = std::clamp(r.FirstNode(), 0, last);
    return iRoute->Node(end).iLength - iRoute->Node(first).iLength;
}

void CInstructionBase::GetRoadInfoPlaceName(int32_t aIndex, std::string& aOut) const {
    aOut.clear();
    if (aIndex < 0 || aIndex >= iRoadInfos.Count()) return;
    const TRoadInfo& r = iRoadInfos[aIndex];
    if (r.iKind == TRoadInfo::EPlace && r.iText) aOut = r.iText;
}

// ---- Texts

void CInstructionBase::SetUnnamedTexts(const char* aRoad, const char* aFerry) {
    // An unset optional keeps null apart from an empty text, and UnnamedTexts turns it back into
    // null.
    iUnnamedRoad = aRoad ? std::optional<std::string>(aRoad) : std::nullopt;
    iUnnamedFerry = aFerry ? std::optional<std::string>(aFerry) : std::nullopt;
}

TUnnamedTexts CInstructionBase::UnnamedTexts() const {
    // The pointers lead into this object's strings and hold until SetUnnamedTexts is called again
    // or the object goes.
    return TUnnamedTexts{iUnnamedRoad ? iUnnamedRoad->c_str() : nullptr,
                         iUnnamedFerry ? iUnnamedFerry->c_str() : nullptr};
}

const std::string& CInstructionBase::PlaceTitle(int32_t aIndex) const {
    return aIndex == 0 ? iRoute->Departure().iTitle : iRoute->Destination().iTitle;
}

int32_t CInstructionBase::TextNode(int32_t aIndex) const {
    if (!iRoute || !iMap || !InRange(aIndex)) return -1;
    const int32_t n = At(aIndex).iRoadNodeIndex;
    return n >= 0 && n < iRoute->NodeCount() ? n : -1;
}

// The result is 0 on every path; only aOut tells whether a name was found.
int32_t CInstructionBase::GetRoadName(int32_t aIndex, std::string& aOut) const {
    aOut.clear();
    if (!iRoute || !InRange(aIndex)) return 0;
    if (aIndex == 0 || aIndex == Count() - 1) {
        aOut = PlaceTitle(aIndex);
        return 0;
    }
    const int32_t n = TextNode(aIndex);
    if (n < 0) return 0;
    ComposeRoadName(*iRoute, *iMap, n, aOut, UnnamedTexts());
    return 0;
}

int32_t CInstructionBase::GetExitText(int32_t aIndex, std::string& aNumber, std::string* aName) const {
    const int32_t kind = GetTextKind(aIndex);
    if (kind != ETextMajorRoad && kind != ETextMotorwayExitNumber) return 0;
    const int32_t n = TextNode(aIndex);
    aNumber.clear();
    if (aName) aName->clear();
    if (n < 0) return 0;
    if (aIndex == -1 || aIndex == 0 || aIndex == Count() - 1) {
        const std::string& title = PlaceTitle(aIndex == 0 ? 0 : Count() - 1);
        NormaliseRoadNumber(title, &aNumber, nullptr, GetNodeRegion(n));
        if (aName) *aName = title;
        return aNumber.empty() ? 0 : 1;
    }
    return ComposeExitText(*iRoute, *iMap, n, aNumber, aName, UnnamedTexts()) == 1 ? 1 : 0;
}

int32_t CInstructionBase::GetSpecialText(int32_t aIndex, std::string& aText, std::string& aNumber) const {
    aText.clear();
    aNumber.clear();
    if (GetTextKind(aIndex) != ETextMotorwayExit) return 0;
    const int32_t n = TextNode(aIndex);
    if (n < 0) return 0;
    if (aIndex == -1 || aIndex == 0 || aIndex == Count() - 1) {
        const std::string& title = PlaceTitle(aIndex == 0 ? 0 : Count() - 1);
        const int32_t region = GetNodeRegion(n);
        if (region == 2 || region == 3 || region == 6) SplitExitNumberRegional(title, aNumber, aText, region);
        else SplitExitNumber(aNumber, title, aText);
        if (aNumber.empty() && aText.empty()) aText = title;
        return aNumber.empty() ? 0 : 1;
    }
    return ComposeSpecialText(aNumber, aText, *iRoute, *iMap, n, UnnamedTexts());
}

int32_t CInstructionBase::GetRoadInfoNumber(int32_t aIndex, std::string& aName, std::string& aNumber) const {
    aName.clear();
    aNumber.clear();
    if (aIndex < 0 || aIndex >= iRoadInfos.Count()) return 2;
    const TRoadInfo& r = iRoadInfos[aIndex];
    if (r.iKind != TRoadInfo::EStretch) return 2;
    // Without text both strings stay empty, yet the result still follows the number mark.
    if (r.iText) {
        Tbuf<512> text, numbers, rest;
        text.CopyZ(r.iText);
        SplitPlaceText(text, numbers, rest, r.iWord5);
        aNumber = numbers.PtrZ();
        aName = rest.PtrZ();
    }
    return r.NumberMark() ? 3 : 2;
}

// ---- Announcements

int32_t CInstructionBase::WasAnnounced(int32_t aIndex, uint8_t aBits) {
    if (!InRange(aIndex) || Count() < 2) return 0;
    return GetInstruction(aIndex).WasAnnounced(aBits) ? 1 : 0;
}

void CInstructionBase::SetFlags(int32_t aIndex, uint8_t aFlags) {
    if (InRange(aIndex)) GetInstruction(aIndex).iFlags = aFlags;
}

void CInstructionBase::AddFlags(int32_t aIndex, uint8_t aBits) {
    if (InRange(aIndex)) GetInstruction(aIndex).iFlags |= aBits;
}

void CInstructionBase::ResetAnnouncements() {
    // Clears the low four bits only: 0xB7 becomes 0xB0.
    for (TInstruction& x : iInstructions) x.iFlags &= uint8_t(~0x0F);
    // The remembered distance is a lower bound in NearAnnounceDistance and must not outlast the
    // reset.
    iNearMemoNode = -1;
    iNearMemoDistance = 0;
}

// Fits a distance to the steps of the unit mode: a negative direction rounds down, a positive one
// up, and 0 to the nearest with a tie going up. Metric 140 gives 100, 200 and 100. Below the first
// step the lower neighbour is 0, so 30 rounded down gives 0. Beyond the last step the last one is
// returned even when rounding up: 900 gives 800.
int32_t CInstructionBase::StepDistance(int32_t aDistance, int32_t aDirection) const {
    if (aDistance <= 0) return 0;
    const TStepTable& table = KStepTables[std::clamp(iUnitMode, 0, KUnitModes - 1)];
    int32_t low = 0;
    for (int32_t k = 0; k < table.iCount; ++k) {
        const int32_t high = table.iSteps[k];
        if (aDistance == high) return high;
        if (aDistance < high) {
            if (aDirection < 0) return low;
            if (aDirection > 0) return high;
            return aDistance - low >= high - aDistance ? high : low;
        }
        low = high;
    }
    return table.iSteps[table.iCount - 1];
}

// Lets the far announcement come earlier at higher speed. The reach is speed times a number of
// seconds, cut to the distance left, and a result below iFarDistance is raised to it. The record
// itself may change: iFarDistance shrinks when less road is left, and the phrase may be replaced.
int32_t CInstructionBase::FarAnnounceDistance(TInstruction& aInstruction, int32_t aSpeed,
                                              int32_t aDistanceToGo) const {
    int32_t reach;
    if (IsMetricMode()) {
        reach = aInstruction.iFarDistance > 1200 ? aSpeed * 60 : aSpeed * 40;
        // Long reaches jump to a full 2000: speed 38 over 40 seconds gives 1520 and becomes 2000,
        // while 37 gives 1480 and stays.
        if (reach > 1500) reach = 2000;
    } else {
        reach = aInstruction.iFarDistance >= 1600 ? aSpeed * 90 : aSpeed * 60;
        if (IsMileMode() && reach > 1600) reach = 3200;
    }
    int32_t result = std::min(reach, aDistanceToGo);
    // The phrases that name a side are kept only with 3000 m or more to go; nearer than that the
    // record gets the plain phrase.
    if (iUnitMode == 2 &&
        (aInstruction.iFarPhrase == KPhraseExitRightAhead || aInstruction.iFarPhrase == KPhraseExitLeftAhead)) {
        if (aDistanceToGo >= 3000) result = 3200;
        else aInstruction.iFarPhrase = KPhraseExitAhead;
    }
    if (result >= aInstruction.iFarDistance) return result;
    // With iFarDistance 1000, 700 to go and a reach of 400, both the record and the result become
    // 700.
    if (aDistanceToGo < aInstruction.iFarDistance) aInstruction.iFarDistance = aDistanceToGo;
    return aInstruction.iFarDistance;
}

// Takes the near distance from the speed, but keeps it from dropping back as the vehicle slows. In
// metric mode outside North America, with iNearDistance 200, speed 20 and 500 to go, 15 seconds
// give 300. Then at speed 5 and 350 to go, 75 rounds up to 80, but the remembered 200 holds if
// iFinalDistance is below it.
int32_t CInstructionBase::NearAnnounceDistance(const TInstruction& aInstruction, int32_t aSpeed,
                                               int32_t aDistanceToGo) {
    const int32_t nearDistance = aInstruction.iNearDistance;
    // The memory belongs to one approach to one manoeuvre; it is dropped for another node or while
    // the manoeuvre is still far off.
    if (aInstruction.iNodeIndex != iNearMemoNode || aDistanceToGo > 1600 || aDistanceToGo > 2 * nearDistance) {
        iNearMemoNode = aInstruction.iNodeIndex;
        iNearMemoDistance = 0;
    }
    int32_t d;
    if (aInstruction.iFlags & KInstructionFixedNear) {
        if (aInstruction.iNearPhrase == KPhraseTryUTurn) return nearDistance;
        d = nearDistance;
    } else {
        const bool northAmerica = iMap && iMap->IsNorthAmericanMap();
        const int32_t seconds = northAmerica ? 20 : nearDistance <= 100 ? 12 : nearDistance <= 200 ? 15 : 18;
        d = std::max(StepDistance(aSpeed * seconds, 1), iNearMemoDistance);
        // If the speed asks for more than the road left, the next lower step is taken, but not
        // less than iNearDistance.
        if (d > aDistanceToGo && d > nearDistance) d = std::max(StepDistance(aDistanceToGo, -1), nearDistance);
        // The near call has to come before the final one, so a distance that does not exceed
        // iFinalDistance falls back to the stored value.
        if (d <= aInstruction.iFinalDistance) d = nearDistance;
        iNearMemoDistance = std::min(std::max(iNearMemoDistance, d), nearDistance);
    }
    return std::min(d, StepDistance(aDistanceToGo, 0));
}

// Searches, at least aSeconds on from aNode, for a route node with aMarginSeconds of road behind
// it free of manoeuvres and announcement zones. An obstacle moves k past it and starts the margin
// anew. KErrNotFound also means that the route or the instructions ran out first.
int32_t CInstructionBase::FindPointAhead(int32_t aSeconds, int32_t aMarginSeconds, int32_t aNode, int32_t& aOutNode,
                                         int32_t& aOutTime) const {
    aOutNode = -1;
    aOutTime = 0;
    if (!iRoute || aNode < 0 || aNode >= iRoute->NodeCount()) return KErrNotFound;
    const int32_t n = iRoute->NodeCount();
    const auto T = [&](int32_t k) { return iRoute->Node(k).iTime; };
    const auto L = [&](int32_t k) { return iRoute->Node(k).iLength; };
    const int32_t target = T(aNode) + aSeconds * 100;
    int32_t k = aNode + 1;
    while (k < n && T(k) < target) ++k;
    if (k >= n) return KErrNotFound;
    const int32_t span = T(k) - T(k - 1);
    // Metres from the wanted moment to node k, in proportion to time: 300 m driven in 1000
    // hundredths with 400 left over give 120. The span test avoids a division by zero.
    int32_t overshoot = span > 0 ? int32_t(int64_t(L(k) - L(k - 1)) * (T(k) - target) / span) : 0;
    int32_t remaining = aMarginSeconds * 100 - (T(k) - target);
    for (;;) {
        int32_t j = 0;
        while (j < Count() && iInstructions[j].iNodeIndex <= k) ++j;
        if (j >= Count()) return KErrNotFound;
        const TInstruction& next = iInstructions[j];
        // Adding overshoot measures the gap from the exact point inside the line instead of from
        // node k; it holds for one round only.
        const int32_t gap = L(next.iNodeIndex) - L(k) + overshoot;
        overshoot = 0;
        int32_t zone = 0;
        if (next.iType != KPhraseNone && next.iFinalDistance > 0) zone = std::max(zone, next.iFinalDistance);
        if (next.iNearPhrase != KPhraseNone) zone = std::max(zone, next.iNearDistance);
        if (next.iFarPhrase != KPhraseNone) zone = std::max(zone, next.iFarDistance);
        const TInstruction& previous = At(j - 1);
        if (previous.iFlags & KInstructionJoined) {
            k = next.iEndNodeIndex;
            remaining = aMarginSeconds * 100;
            continue;
        }
        if (previous.iEndNodeIndex > k) {
            k = previous.iEndNodeIndex;
            remaining = aMarginSeconds * 100;
            continue;
        }
        // Node k lies inside the zone where the next manoeuvre is announced, so the search resumes
        // after that manoeuvre.
        if (gap < zone) {
            k = next.iEndNodeIndex;
            remaining = aMarginSeconds * 100;
            continue;
        }
        if (remaining > 0) {
            ++k;
            if (k >= n) return KErrNotFound;
            const int32_t step = T(k) - T(k - 1);
            remaining -= step;
            // The margin ran out inside this line; the rest of the line, in metres, is carried
            // into the next gap test.
            if (remaining < 0 && step > 0) overshoot = int32_t(int64_t(L(k) - L(k - 1)) * -remaining / step);
            continue;
        }
        aOutNode = k;
        aOutTime = T(k);
        return KErrNone;
    }
}

// ---- CInstructions

CInstructions::CInstructions(int32_t aTextToSpeech) : iTextToSpeech(aTextToSpeech) {
    iDeparture.iArea = TRect(0, 0, 0, 0);
}

void CInstructions::SetFlags(int32_t aIndex, uint8_t aFlags) {
    CInstructionBase::SetFlags(aIndex, aFlags);
    // Kept apart because BuildDepartureInstruction writes the departure flags anew from this copy.
    if (aIndex == -1) iSavedDepartureFlags = aFlags;
}

void CInstructions::AddFlags(int32_t aIndex, uint8_t aBits) {
    CInstructionBase::AddFlags(aIndex, aBits);
    if (aIndex == -1) iSavedDepartureFlags |= aBits;
}

// Order matters: Clear() drops the old list first, and the builder's map, unit mode and arrays are
// taken before the builder is cleared. Only a pointer to the route is kept, so the route must
// outlive its use here.
void CInstructions::TakeFrom(CInstructionBuilder& aBuilder, CRouteBase& aRoute) {
    Clear();
    iMap = aBuilder.Map();
    iRoute = &aRoute;
    iNodeCount = aRoute.NodeCount();
    iUnitMode = aBuilder.UnitMode();
    iInstructions.TakeOver(aBuilder.iInstructions);
    iRoadInfos.TakeOver(aBuilder.iRoadInfos);
    aBuilder.Clear();
    uint32_t bytes = uint32_t(aRoute.EstimateMemory()) + 24u * uint32_t(iRoadInfos.Count()) +
                     48u * uint32_t(iInstructions.Count());
    for (const TRoadInfo& r : iRoadInfos)
        if (r.iText) bytes += uint32_t(std::strlen(r.iText)) + 8u;
    // Averages the new figure with the former one: 60 after 100 gives 80. The test keeps an empty
    // route from dividing by zero.
    if (iNodeCount > 0) iBytesPerNode = (bytes / uint32_t(iNodeCount) + iBytesPerNode) / 2u;
    iNearMemoNode = -1;
    iNearMemoDistance = 0;
}

// Makes the first call from the turn between the way to the road and the road's own heading.
// Returns the index of the last instruction at node 0, or -1 when the list begins beyond it, the
// same value as for a missing route.
int32_t CInstructions::BuildDepartureInstruction(const TPoint& aPosition, const TPoint& aRoutePoint) {
    if (!iRoute || iRoute->NodeCount() < 1) return -1;
    const int32_t angle = NormaliseAngle(iRoute->Node(0).iHeadingIn - MapBearing(aPosition, aRoutePoint));
    const int32_t magnitude = std::abs(angle);
    int32_t code = magnitude < 15 ? 2 : magnitude < 30 ? 3 : magnitude < 60 ? 4 : magnitude < 120 ? 5 : 6;
    // Negative angles take the code four higher: 90 gives 5 and -90 gives 9.
    if (angle < 0 && code != KPhraseStraight) code += 4;
    iDeparture.iType = iDeparture.iNearPhrase = uint8_t(code);
    iDeparture.iFarPhrase = iDeparture.iThenPhrase = KPhraseNone;
    iDeparture.iFinalDistance = 20;
    iDeparture.iNearDistance = StepDistance(80, 0);
    iDeparture.iNodeIndex = iDeparture.iEndNodeIndex = iDeparture.iRoadNodeIndex = 0;
    iDeparture.iSector = SectorOfAngle(angle);
    // KInstructionFixedNear keeps NearAnnounceDistance from stretching the distance with speed,
    // and the saved flags carry what was set for index -1 across a rebuild.
    iDeparture.iFlags = uint8_t(iSavedDepartureFlags | KInstructionFixedNear);
    int32_t i = 0;
    while (i < Count() && iInstructions[i].iNodeIndex <= 0) ++i;
    if (i >= Count()) return Count() - 1;
    TInstruction& first = iInstructions[i];
    const int32_t distance = iRoute->Node(first.iNodeIndex).iLength;
    if (distance < first.iNearDistance + 20) {
        // The first manoeuvre follows too closely to be announced alone.
        first.iNearDistance = StepDistance(distance, -1);
        // In metric mode, a manoeuvre 90 m ahead gets a near distance of 80. If iFinalDistance is
        // 80 or more, no room is left for a near call of its own, and its phrase is attached to
        // the departure call.
        if (first.iNearDistance <= first.iFinalDistance) {
            first.iNearDistance = 0;
            iDeparture.iThenPhrase = first.iNearPhrase;
        }
    }
    return i - 1;
}

// Places the instructions again for the steps of the new mode, working from the old records. The
// mode is stored even when there is no route to rebuild for, and road-information records stay as
// they are.
int32_t CInstructions::SetUnitMode(int32_t aMode) {
    const int32_t previous = iUnitMode;
    iUnitMode = aMode;
    if (aMode == previous || !iRoute || !iMap || iRoute->NodeCount() < 2) return KErrNone;
    CInstructionArray old(16);
    old.TakeOver(iInstructions);
    CInstructionBuilder builder;
    builder.SetTextToSpeech(iTextToSpeech);
    if (builder.AllocateNodeLines() != KErrNone) return KErrNoMemory;
    builder.Bind(*iRoute, *iMap);
    int32_t r = builder.BeginBuild(nullptr, nullptr, aMode);
    if (r != KErrNone) return r;
    for (int32_t k = 1; k < old.Count(); ++k) {
        TInstruction x = old[k];
        // Phrases and distances depend on the unit mode and may have been changed by
        // FarAnnounceDistance, so they are derived afresh from the manoeuvre code.
        x.iNearPhrase = x.iType;
        x.iFarPhrase = KPhraseNone;
        x.iThenPhrase = KPhraseNone;
        x.iFarDistance = 0;
        builder.SetNearAndFarDistances(x);
        if (builder.PlaceInstruction(x, 0) != KErrNone) return KErrMapRead;
        if (builder.Instructions().Append(x) != KErrNone) return KErrNoMemory;
    }
    // The new list is taken over only once the whole loop has succeeded.
    iInstructions.TakeOver(builder.Instructions());
    return KErrNone;
}
