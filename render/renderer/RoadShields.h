// Road-number shields: which sprite of resource group 185 fits a road
// number, where its text sits and in which colours. Kinds 1 to 16 come from
// the road-number parser; indexes 0 to 29 are the normal shields, 31 to 60
// their large forms.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class CPalette;
class Tdes;

// The sprite index for a road number of aKind with its number text and
// second text (aLarge: the large set).
int32_t ShieldSprite(int32_t aKind, const Tdes& aNumber, const Tdes& aSecond, int32_t aLarge);
// The text's offset from the shield's centre. Indexes above 60 leave the
// offset as it was before the adjustment for numbers starting with "1" and
// for single digits.
void ShieldTextOffset(int32_t aSprite, const Tdes& aNumber, TPoint& aOffset);
// Palette indexes of the text and of the shield's background; indexes above
// 60 leave both unchanged.
void ShieldColours(int32_t aSprite, const CPalette& aPalette, int32_t& aText, int32_t& aBackground);
