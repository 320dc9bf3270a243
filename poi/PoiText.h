// The texts of points of interest: a point's text is its name, then behind
// '>' separators a detail and its phone number, the phone stored so that
// a number typed with '+' is kept without it and any other with a '+' in
// front (FormatPoiPhoneNumber turns the first back into an international
// number, the second into a local one). Also the small rules the searches
// over points share: the detour a road class allows and the distance from a
// point to a rectangle.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

// Cuts a text at its first '>' (the name alone).
void CutPoiTextAtSeparator(Tdes& aText);
// Cuts a name at its last '>' (the text without its phone).
void StripPoiPhone(Tdes& aName);
// The phone number behind the last '>' of aText: a leading '+' dropped,
// otherwise a '+' put in front, upper-cased; empty when it has fewer than 5
// characters or the text has no '>'.
void FormatPoiPhoneNumber(Tdes& aOut, const Tdes& aText);
// Removes the first '+'.
void StripPhonePrefixMark(Tdes& aText);
// The North-American prefix step: a '1' in front of a number of exactly ten
// digits (and nothing else).
void AddNorthAmericanPrefix(Tdes& aText);
// "name>detail..." becomes "name (detail)"; a text without a detail is cut
// to its name.
void FormatPoiNameDetail(Tdes& aText);
// Appends a phone that is not empty: ">" and the phone without its leading
// '+' when it has one, else ">+" and the phone. The name is cut first when
// both do not fit the name's buffer.
void AppendPoiPhone(Tdes& aName, const Tdes& aPhone);

struct TDetourAllowance {
    int32_t iFirst;   // metres
    int32_t iSecond;  // metres
};
// What a route of the road class (class byte: low nibble class, high
// nibble form of way) allows a search along it to leave the road.
TDetourAllowance DetourAllowanceByRoadClass(uint8_t aClass);

// Metres from aPoint to the rectangle aArea (0 inside), x scaled by
// aLatitudeScale / 4096 (the cosine of the latitude).
int32_t CPoiScanDistanceToRect(const TRect& aArea, int32_t aLatitudeScale, const TPoint& aPoint);

// A text in UTF-8, and a UTF-8 text in the system's form.
std::string PoiUtf8(const Tdes& aText);
void PoiFromUtf8(const std::string& aUtf8, Tdes& aOut);
