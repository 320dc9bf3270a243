// The arrow picture of a manoeuvre: which image of the manoeuvre arrows
// (sets 182 and 183) shows an instruction, by its manoeuvre code, its
// direction sector and the side of the road the country drives on. Every
// screen that shows an instruction (the driving view's panels and status
// bar, the instruction browser, the route stepper) shows the same arrow for
// the same instruction.
//
// TGuidanceIconLookup answers the same for a screen that holds one: it takes
// what the table needs beyond the instruction (a roundabout walked against
// the country's side on a walking route, a map of China or Taiwan, the
// region of a road's start) from the facts the screen gives it, and also
// gives the picture of a road-information record.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class CRouteBase;
struct TInstruction;
struct TRoadInfo;

// The two arrow sets, the set of the road signs and the small pictures that announce a manoeuvre
// following at once ("then").
constexpr int32_t KArrowSet = 182;
constexpr int32_t KArrowSet2 = 183;
constexpr int32_t KThenArrowSmallSet = 184;
constexpr int32_t KRoadSignSet = 186;

struct TInstructionIconQuery {
    int32_t iType = 255;       // the manoeuvre code (TInstruction::iType)
    int32_t iSector = 0;       // eighths of a turn clockwise
    int32_t iLeftHand = 0;     // left-hand traffic at the manoeuvre
    int32_t iInvertSide = 0;   // a roundabout driven against the country's side
    int32_t iChinaOrTaiwan = 0;  // the open map is of China or Taiwan
};

// 1 with the picture's set and frame; 0 when the manoeuvre has none.
int32_t InstructionIcon(const TInstructionIconQuery& aQuery, int32_t& aSet, int32_t& aFrame);
// The same for an instruction record.
int32_t InstructionIcon(const TInstruction& aInstruction, int32_t aLeftHand, int32_t aChinaOrTaiwan, int32_t& aSet,
                        int32_t& aFrame);

// What the lookup reads around an instruction: the open map's kind and
// regions and the route being followed (null when none).
class MGuidanceIconFacts {
public:
    virtual int32_t IsChinaOrTaiwanMap() = 0;
    virtual int32_t IsInNorthAmericaAustraliaOrTaiwan(const TPoint& aPoint) = 0;
    virtual const CRouteBase* IconRoute() = 0;

protected:
    ~MGuidanceIconFacts() = default;
};

class TGuidanceIconLookup {
public:
    // The route type of a walking route, on which a roundabout marked on its
    // node (route node flag 0x10) is walked against the traffic.
    static constexpr int32_t KWalkingRoute = 3;
    static constexpr uint8_t KAgainstSideNode = 0x10;

    explicit TGuidanceIconLookup(MGuidanceIconFacts* aFacts = nullptr) : iFacts(aFacts) {}
    void SetFacts(MGuidanceIconFacts* aFacts) { iFacts = aFacts; }

    // 1 with the picture's image group and index; 0 (both -1) when the
    // manoeuvre has none. aLeftTraffic: left-hand traffic at the instruction.
    int32_t InstructionIcon(const TInstruction& aInstruction, int32_t& aGroup, int32_t& aIndex,
                            int32_t aLeftTraffic) const;
    // The picture of a road stretch (by its class summary and line flag)
    // or of a place; 0 (both -1) for a record of no kind.
    int32_t RoadInfoIcon(const TRoadInfo& aInfo, int32_t& aGroup, int32_t& aIndex) const;

private:
    MGuidanceIconFacts* iFacts;
};
