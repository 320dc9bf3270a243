/*
 * Translates an instruction's kind and sector bytes into attribute and value pairs through a
 * single switch. Every call starts from an empty descriptor, and a kind that is described gets its
 * class (attribute 1) first, with the refinements after it. Left-hand steps are stored as wrapped
 * bytes, so 255 reads as -1 and 253 as -3.
 */
#include "reflection/services/ManoeuvreDescriptor.h"

#include "guidance/Instruction.h"

namespace reflection {

namespace {

void Add(TManoeuvreDescriptor& aOut, uint8_t aAttribute, uint8_t aValue) {
    // Pairs beyond the limit are dropped without notice. The fullest cases, a Turn plus one
    // refinement, fill exactly the four places, so a fifth attribute needs a larger KMaxPairs.
    if (aOut.iCount >= TManoeuvreDescriptor::KMaxPairs) return;
    aOut.iPairs[aOut.iCount][0] = aAttribute;
    aOut.iPairs[aOut.iCount][1] = aValue;
    ++aOut.iCount;
}

// Class 0 (a turn) with its sub-class and step of direction.
void Turn(TManoeuvreDescriptor& aOut, uint8_t aSubClass, uint8_t aStep) {
    Add(aOut, 1, 0);
    Add(aOut, 4, aSubClass);
    Add(aOut, 6, aStep);
}

// The steps of direction of the roundabout exits by sector: straight on,
// right a little, right, sharp right, back, sharp left, left, left a little.
constexpr uint8_t KSectorSteps[8] = {0, 1, 2, 3, 252, 253, 254, 255};

} // namespace

void BuildManoeuvreDescriptor(uint8_t aKind, uint8_t aSecondKind, TManoeuvreDescriptor& aOut) {
    aOut = TManoeuvreDescriptor();
    switch (aKind) {
    case 0: Add(aOut, 1, 2); Add(aOut, 2, 1); return;
    case 1: case 51: case 52: Add(aOut, 1, 2); Add(aOut, 2, 0); return;
    case 2: Turn(aOut, 0, 0); return;
    case 3: case 53: Turn(aOut, 2, 1); Add(aOut, 5, 0); return;
    case 4: Turn(aOut, 0, 1); return;
    case 5: Turn(aOut, 0, 2); return;
    case 6: case 11: Turn(aOut, 0, 3); return;
    case 7: case 54: Turn(aOut, 2, 255); Add(aOut, 5, 0); return;
    case 8: Turn(aOut, 0, 255); return;
    case 9: Turn(aOut, 0, 254); return;
    case 10: case 12: Turn(aOut, 0, 253); return;
    case 13: Add(aOut, 1, 1); Add(aOut, 3, 1); return;
    case 14: case 15: case 16: case 17: case 18: case 19: case 50:
        // Only the side matters here: sector 6 gives 255, a little left, where the roundabout
        // table below would give 254.
        Turn(aOut, 0, aSecondKind >= 4 ? 255 : 1);
        return;
    case 20: case 21: case 22: case 23: case 24: case 25: case 26:
        // A sector outside the table counts as straight on.
        Turn(aOut, 1, KSectorSteps[aSecondKind < 8 ? aSecondKind : 0]);
        return;
    case 27: Add(aOut, 1, 1); Add(aOut, 3, 4); return;
    case 37: Turn(aOut, 0, 2); Add(aOut, 7, 1); return;
    case 38: Turn(aOut, 0, 2); Add(aOut, 7, 2); return;
    case 39: Turn(aOut, 0, 254); Add(aOut, 7, 1); return;
    case 40: Turn(aOut, 0, 254); Add(aOut, 7, 2); return;
    case 45: case 58: case 59: Turn(aOut, 2, 1); Add(aOut, 5, 1); return;
    case 46: case 60: case 61: Turn(aOut, 2, 255); Add(aOut, 5, 1); return;
    case 47: Turn(aOut, 0, 252); return;
    case 89: Add(aOut, 1, 1); Add(aOut, 3, 3); return;
    case 90: Add(aOut, 1, 1); Add(aOut, 3, 2); return;
    default: return;
    }
}

void BuildManoeuvreDescriptor(const TInstruction& aInstruction, TManoeuvreDescriptor& aOut) {
    // The sector serves as the second kind byte; only the kinds 14 to 26 and 50 look at it.
    BuildManoeuvreDescriptor(aInstruction.iType, aInstruction.iSector, aOut);
}

} // namespace reflection
