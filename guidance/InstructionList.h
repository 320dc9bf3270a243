// The instruction list of a route: the instructions (index 0 the route's
// start, the last the arrival), the road-information records, the
// distance-unit mode, and the route and map the list was built for. Every
// position, distance, time, heading and road class an accessor gives is read
// from the route's nodes at the indexes the instruction stores.
//
// CInstructionBase is what both lists share; CInstructions is the list of
// the current route (with the departure instruction, index -1);
// CInstructionBuilder (InstructionBuilder.h) the list a route build fills.
// Accessors never fail: an index outside -1 .. count - 1 gives the neutral
// result named at each.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "guidance/Instruction.h"

class CRouteBase;
class MGuidanceMap;
class CInstructionBuilder;
struct TUnnamedTexts;

// Distance-unit modes: 0 metric, 1 yards, 2 feet and miles, 3 metric long,
// 4 feet and miles long, 5 yards and miles.
constexpr int32_t KUnitModes = 6;

// Text kinds of an instruction.
enum TInstructionTextKind : int32_t {
    ETextDeparture = 0,
    ETextArrival = 1,
    ETextRoad = 2,
    ETextMajorRoad = 3,
    ETextMotorwayExit = 4,
    ETextMotorwayExitNumber = 5,
};

class CInstructionBase : public CBase {
public:
    CInstructionBase() = default;
    ~CInstructionBase() override;
    CInstructionBase(const CInstructionBase&) = delete;
    CInstructionBase& operator=(const CInstructionBase&) = delete;

    // Frees the instructions and the road-information records with their
    // texts; both counts and the node count become 0.
    void Clear();

    int32_t Count() const { return iInstructions.Count(); }
    // Index -1 .. Count() - 1: -1 is the departure instruction (of
    // CInstructions; the builder has none and gives its first). Any other
    // index, as a reader holding an index into a list that has since been
    // emptied may ask, gives a neutral instruction with no stage that the
    // list does not keep.
    virtual TInstruction& GetInstruction(int32_t aIndex);
    CInstructionArray& Instructions() { return iInstructions; }
    const CInstructionArray& Instructions() const { return iInstructions; }
    CRoadInfoArray& RoadInfos() { return iRoadInfos; }
    int32_t RoadInfoCount() const { return iRoadInfos.Count(); }
    const TRoadInfo& GetRoadInfo(int32_t aIndex) const { return iRoadInfos[aIndex]; }
    CRouteBase* Route() const { return iRoute; }
    MGuidanceMap* Map() const { return iMap; }
    int32_t NodeCount() const { return iNodeCount; }
    int32_t UnitMode() const { return iUnitMode; }
    int32_t IsMetricMode() const { return iUnitMode == 0 || iUnitMode == 3; }
    int32_t IsMileMode() const { return iUnitMode == 2 || iUnitMode == 4 || iUnitMode == 5; }

    // ---- Positions, distances, times
    // Seconds (or metres) from the route start to the instruction's node,
    // to the nearest 5 when aRounded; 0 for -1 or an index out of range.
    int32_t GetInstructionTime(int32_t aIndex, int32_t aRounded) const;
    int32_t GetInstructionDistance(int32_t aIndex, int32_t aRounded) const;
    // Index 0 the route's departure point, the last its end point; with
    // aJunction a roundabout exit gives its roundabout's centre; else the
    // position of the instruction's node. (0, 0) out of range.
    TPoint GetInstructionPosition(int32_t aIndex, int32_t aJunction);
    // The heading with which the route approaches the junction, from about
    // 15 m back along the route; 0 out of range.
    int32_t GetApproachHeading(int32_t aIndex);
    // The map rectangle of the manoeuvre (and of the next one when joined
    // and aIncludeNext), widened over the shapes of its lines and of the
    // ramps after it: 0, -9000, or -1 for an index out of range.
    int32_t GetInstructionArea(int32_t aIndex, TRect& aOut, int32_t aIncludeNext);
    // The largest extents of those shapes across (x) and along (y) aHeading,
    // measured from aCentre, in metres: 0, -9000, or -1.
    int32_t GetInstructionExtent(int32_t aIndex, TPoint& aOut, const TPoint& aCentre, int32_t aHeading,
                                 int32_t aIncludeNext);
    int32_t GetRoadRegion(int32_t aIndex) const;
    int32_t GetNodeRegion(int32_t aNode) const;

    // ---- Road data at an instruction
    int32_t GetRoadClass(int32_t aIndex) const;
    int32_t GetRoadForm(int32_t aIndex) const;
    int32_t GetFormBefore(int32_t aIndex) const;
    int32_t GetRoadFlag(int32_t aIndex) const;
    int32_t GetTextKind(int32_t aIndex) const;
    // The route node whose signpost the instruction shows, -1 none; its
    // text with the selection bits of the route's signpost entries.
    int32_t FindSignpostNode(int32_t aIndex) const;
    int32_t GetSignpostText(int32_t aIndex, std::string& aOut, uint32_t aSelection) const;
    int32_t GetSignpostExitText(int32_t aIndex, std::string& aOut) const { return GetSignpostText(aIndex, aOut, 2); }

    // ---- Texts
    // Index 0 the title of the route's departure, the last index the
    // title of its destination, any other the road the instruction leads
    // onto: its road numbers, a blank and the rest of its name (an unnamed
    // road or ferry the list's text for it). Empty out of range. 0.
    int32_t GetRoadName(int32_t aIndex, std::string& aOut) const;
    // For a major road or a motorway exit with a number (text kinds 3 and
    // 5): the road numbers of the road the instruction leads onto into
    // aNumber and, when aName is given, the rest of its name (for -1 and the
    // last index the destination's title: its numbers, and the whole title
    // as the name). 1 when aNumber is not empty. 0 with both outputs
    // untouched for the other kinds.
    int32_t GetExitText(int32_t aIndex, std::string& aNumber, std::string* aName) const;
    // For a motorway exit (text kind 4): the exit's number and its text (for
    // -1 and the last index split from the destination's title). 1 when
    // aNumber is not empty; 0 with both emptied for the other kinds.
    int32_t GetSpecialText(int32_t aIndex, std::string& aText, std::string& aNumber) const;
    // The texts an unnamed road and an unnamed ferry show, the language's
    // (copied; null: the text is missing and reads "undefined"). They stay
    // with the list across routes.
    void SetUnnamedTexts(const char* aRoad, const char* aFerry);

    // ---- Road information
    int32_t GetRoadInfoLength(int32_t aIndex) const;
    void GetRoadInfoPlaceName(int32_t aIndex, std::string& aOut) const;
    // A stretch's road name split into its road numbers as its region
    // writes them ("/"-separated) and the rest of the name: 3 when the
    // stretch carries a road number, else 2 (also, with both outputs empty,
    // for a place or an index out of range).
    int32_t GetRoadInfoNumber(int32_t aIndex, std::string& aName, std::string& aNumber) const;

    // ---- Announcements
    int32_t WasAnnounced(int32_t aIndex, uint8_t aBits);
    virtual void SetFlags(int32_t aIndex, uint8_t aFlags);
    virtual void AddFlags(int32_t aIndex, uint8_t aBits);
    void ResetAnnouncements();
    // The step of the unit mode's table below or above aDistance (aDirection
    // < 0 down, > 0 up, 0 the nearer, ties up); 0 for 0 or less, the last
    // step beyond it.
    int32_t StepDistance(int32_t aDistance, int32_t aDirection) const;
    // Where the far and near announcements of an instruction fall at a
    // speed (m/s) with aDistanceToGo metres left. The far one may lower the
    // caller's copy's far distance and phrase.
    int32_t FarAnnounceDistance(TInstruction& aInstruction, int32_t aSpeed, int32_t aDistanceToGo) const;
    int32_t NearAnnounceDistance(const TInstruction& aInstruction, int32_t aSpeed, int32_t aDistanceToGo);
    // The route node at least aSeconds of travel ahead of aNode from which
    // aMarginSeconds more run outside every announcement zone: 0 with the
    // node and its cumulative time, or -1 (aOutNode -1, aOutTime 0).
    int32_t FindPointAhead(int32_t aSeconds, int32_t aMarginSeconds, int32_t aNode, int32_t& aOutNode,
                           int32_t& aOutTime) const;

protected:
    // The route node whose road data an accessor reads (-1: none).
    int32_t RoadDataNode(int32_t aIndex) const;
    bool InRange(int32_t aIndex) const { return aIndex >= -1 && aIndex < Count(); }
    const TInstruction& At(int32_t aIndex) const { return const_cast<CInstructionBase*>(this)->GetInstruction(aIndex); }
    // The instruction a span is measured on (the next one when joined and
    // asked for), with the area of both, and the last route node its ramps
    // reach.
    const TInstruction* ManoeuvreSpan(int32_t aIndex, int32_t aIncludeNext, TRect* aArea, int32_t& aLast);
    // Every shape point of the route's lines from node aFirst to aLast: 0 or -9000.
    template <class F> int32_t ForEachShapePoint(int32_t aFirst, int32_t aLast, F&& aVisit);
    // The neutral answer of GetInstruction, made afresh on each call.
    TInstruction& OutOfRange() {
        iOutOfRange = TInstruction();
        return iOutOfRange;
    }

    MGuidanceMap* iMap = nullptr;
    int32_t iNodeCount = 0;
    CInstructionArray iInstructions{8};
    CRoadInfoArray iRoadInfos{8};
    int32_t iUnitMode = 0;
    CRouteBase* iRoute = nullptr;
    // The route node of the instruction last given to NearAnnounceDistance
    // and the largest near distance computed for it.
    int32_t iNearMemoNode = -1;
    int32_t iNearMemoDistance = 0;
    TInstruction iOutOfRange;
    std::optional<std::string> iUnnamedRoad, iUnnamedFerry;

private:
    // The route's departure title (index 0) or destination title.
    const std::string& PlaceTitle(int32_t aIndex) const;
    TUnnamedTexts UnnamedTexts() const;
    // The road-node index of an instruction whose texts come from its
    // road, -1 when the list has no such node for it.
    int32_t TextNode(int32_t aIndex) const;
};

// The list of the current route: the environment holds one for as long as a
// map is open.
class CInstructions : public CInstructionBase {
public:
    static constexpr int32_t KInitialBytesPerNode = 70;

    explicit CInstructions(int32_t aTextToSpeech = 0);

    TInstruction& GetInstruction(int32_t aIndex) override {
        if (aIndex == -1) return iDeparture;
        return aIndex >= 0 && aIndex < Count() ? iInstructions[aIndex] : OutOfRange();
    }
    void SetFlags(int32_t aIndex, uint8_t aFlags) override;
    void AddFlags(int32_t aIndex, uint8_t aBits) override;

    // Moves a finished build into the list and learns the route's memory
    // use per node.
    void TakeFrom(CInstructionBuilder& aBuilder, CRouteBase& aRoute);
    // How to reach the route from where the vehicle is: rebuilds the
    // departure instruction towards aRoutePoint and may fold the first
    // manoeuvre into it; the index of the instruction before the first
    // real manoeuvre.
    int32_t BuildDepartureInstruction(const TPoint& aPosition, const TPoint& aRoutePoint);
    // Derives the announcement data again for another unit mode: 0, -4 or
    // -9000 (the instructions are then gone).
    int32_t SetUnitMode(int32_t aMode);

    int32_t BytesPerNode() const { return iBytesPerNode; }
    uint8_t SavedDepartureFlags() const { return iSavedDepartureFlags; }
    int32_t TextToSpeech() const { return iTextToSpeech; }

private:
    TInstruction iDeparture;
    uint8_t iSavedDepartureFlags = 0;
    uint32_t iBytesPerNode = KInitialBytesPerNode;
    int32_t iTextToSpeech = 0;
};

// The rounding of a route node's cumulative time to whole seconds: 1 to 49
// hundredths give 1.
int32_t RoundTimeToSeconds(int32_t aHundredths);
