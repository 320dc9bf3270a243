// The manoeuvre of a guidance instruction as peers receive it: a short list
// of (attribute, value) byte pairs instead of the navigator's own numbering
// of manoeuvres, so that a peer can draw it without knowing that numbering.
// Attribute 1 is the class (0 a turn, 1 a place such as a roundabout or the
// destination, 2 a start or a continuation), 2 to 5 refine it, 6 is a signed
// step of direction in eighths of a turn, 7 a side.
#pragma once
#include <cstdint>

struct TInstruction;

namespace reflection {

struct TManoeuvreDescriptor {
    static constexpr int32_t KMaxPairs = 4;
    uint8_t iCount = 0;
    uint8_t iPairs[KMaxPairs][2] = {};  // attribute, value
};

// From the manoeuvre kind (0 to 90) and the second kind byte (the sector,
// 0 to 7) of the instruction. Kinds without a description give no pairs.
void BuildManoeuvreDescriptor(uint8_t aKind, uint8_t aSecondKind, TManoeuvreDescriptor& aOut);
void BuildManoeuvreDescriptor(const TInstruction& aInstruction, TManoeuvreDescriptor& aOut);

} // namespace reflection
