// The road-number parser: which words of a text are road numbers in a map
// region, their written form, and the shield kind (1 to 16) each one takes.
// It is table driven: per region, the prefixes that lead a number and the
// kind and written form they give (docs/formats/road-numbers.md). Whoever
// links the name search installs it for the map display and the screens
// (InstallRoadNumberParser in search/NameFinder.h).
#pragma once
#include <cstdint>

class Tdes;

namespace roadnumbers {

// The road numbers of aIn in their written form, "/"-separated, into aOut,
// and the rest of the text (words that are no road number, single-spaced)
// into aExtra; either may be null. Returns the number of road numbers.
int32_t Normalise(const Tdes& aIn, Tdes* aOut, Tdes* aExtra, int32_t aRegion, int32_t aFlags);
// 1 when the whole text is one or more road numbers of the region.
int32_t IsRoadNumberText(const Tdes& aText, int32_t aRegion);
// Takes the first "/"-separated part off aText: its kind (0 when the part
// is no road number: then aNumber is the part as written), the text that
// goes on the shield, and what follows the number (a qualifier, a
// direction, or the rest of the part). 1 when a kind was found.
int32_t Split(Tdes& aText, int32_t& aKind, Tdes& aNumber, Tdes& aFollowing, int32_t aRegion, int32_t aFlag);
// A leading prefix that a digit follows: its kind and length (with the
// separator after it).
int32_t MatchPrefix(const Tdes& aText, int32_t aRegion, int32_t& aLength);
// A leading parenthesised route-kind phrase ("(NATIONAL ROUTE)", spaces
// before it allowed): its kind and length; Australia only.
int32_t MatchRouteKindPhrase(const Tdes& aText, int32_t aRegion, int32_t& aLength);
// The first road number of the text: its kind (0 none), where its token
// (prefix and number) starts and how long it is, and its shield text.
int32_t FindToken(const Tdes& aText, int32_t aRegion, int32_t& aStart, int32_t& aLength, Tdes& aNumber);
// A qualifier word ("Bus", "N", "Alt", ...) after spaces at the start of
// the text: 1 with its length (spaces included); United States and Canada.
int32_t FindQualifier(const Tdes& aText, int32_t aRegion, int32_t& aLength);

// Exit and road numbers of a signpost or exit name, and their comparisons.
//
// The numbers of a name: split at "/" into up to four parts of under 128
// characters; of each part its leading number (a first digit within its
// first three characters, up to the next blank) goes to aNumber,
// "/"-separated, a part equal to the one before it left out; the other
// words go to aText, "/"-separated, each once. 1 when aNumber is not empty.
int32_t SplitExitNumber(Tdes& aNumber, const Tdes& aName, Tdes& aText);
// The same by the region's road-number rules: for a name of more than one
// character the road numbers (Normalise with flags 4), cut at their fourth
// "/" or at a "/" from character 128 on. Regions 2, 3 and 6 (United
// States, Canada, Australia) use these rules; the others SplitExitNumber.
int32_t SplitExitNumberRegional(const Tdes& aName, Tdes& aNumber, Tdes& aText, int32_t aRegion);
// Nonzero when two road texts carry a road number in common (each
// normalised by the region's rules); negative when memory runs out.
int32_t RoadNumbersMatch(const Tdes& aA, const Tdes& aB, int32_t aRegion);
// 1 when every "/"-separated number of one list is found in the other
// (ignoring case), else 0.
int32_t RoadNumberListsMatch(const Tdes& aA, const Tdes& aB);
// Whether the text holds a road number of shield kind aKind (any kind when
// aKind is 0): 1 with the number's shield text in aValue.
int32_t IsRoadNumberOfKind(const Tdes& aText, int32_t aKind, Tdes& aValue, int32_t aRegion = 0);

}  // namespace roadnumbers

// The display form of a street name: its words without the road numbers in
// it (flag 1 also drops a trailing part in parentheses), single-spaced. When
// nothing remains, aOut is empty, or with aCopy the name as it is.
void NormaliseStreetName(Tdes& aOut, const Tdes& aIn, int32_t aCopy, int32_t aFlags);
