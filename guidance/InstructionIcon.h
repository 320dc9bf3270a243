// The arrow picture of a manoeuvre: which image of the manoeuvre arrows
// (sets 182 and 183) shows an instruction, by its manoeuvre code, its
// direction sector and the side of the road the country drives on. Every
// screen that shows an instruction (the driving view's panels and status
// bar, the instruction browser, the route stepper) shows the same arrow for
// the same instruction.
#pragma once
#include <cstdint>

struct TInstruction;

// The two arrow sets and the small pictures that announce a manoeuvre
// following at once ("then").
constexpr int32_t KArrowSet = 182;
constexpr int32_t KArrowSet2 = 183;
constexpr int32_t KThenArrowSmallSet = 184;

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
