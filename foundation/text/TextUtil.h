// Small text services shared by name search, guidance, the map display, the
// file browsers and the message screens: word-wise name comparison, name sort
// keys, file-name cleaning, plausibility checks, house-number parts and the
// GSM length of a text message.
#pragma once
#include <cstdint>
#include <initializer_list>

class Tdes;
class Tptr;

// ---- names and words
int32_t IsNameSeparatorChar(uint32_t aCode);
// The length without the last parenthesised group and the spaces before it
// ("Rue de Paris (Nord)" gives 12); the whole length when there is none.
int32_t TrailingParenthesisStart(const Tdes& aText);
void StripTrailingParenthesis(Tdes& aText);
// 1 when the first occurrence of aWord in aText stands between separators.
int32_t IsWholeWordIn(const Tdes& aWord, const Tdes& aText);
// 1 when every "/"-separated part of each name is a whole word of the other.
int32_t NamesShareWords(const Tdes& aA, const Tdes& aB);
// Deletes the first compass word (N, S, E, W, NE, ..., North, ...) that is
// followed by a space.
void NormalizeCompassWords(Tdes& aText);

// ---- road names, through the name search's road-number services
// The name search registers its services at start-up; until then road names
// are left as they are.
struct TRoadNumberServices {
    // (input, output or null, second output or null, region, flags)
    int32_t (*iNormaliseRoadNumber)(const Tdes& aIn, Tdes* aOut, Tdes* aExtra, int32_t aRegion, int32_t aFlags);
    // (text, region, out length in characters) -> road type or 0
    int32_t (*iMatchRoadTypePrefix)(const Tdes& aText, int32_t aRegion, int32_t& aLength);
    int32_t (*iMatchRoadTypeSuffix)(const Tdes& aText, int32_t aRegion, int32_t& aLength);
    // (road-number text, shortened by the part split off; out shield kind
    // 1..16; out number; out following text; region; flag) -> 1 when a
    // leading road number was split off
    int32_t (*iSplitRoadNumber)(Tdes& aText, int32_t& aKind, Tdes& aNumber, Tdes& aFollowing, int32_t aRegion,
                                int32_t aFlag);
    // (text, region, out length) -> the kind of a leading parenthesised
    // route-kind phrase, 0 none
    int32_t (*iFindRouteKindPhrase)(const Tdes& aText, int32_t aRegion, int32_t& aLength);
    // (text, region, out start, out length, out shield text) -> the kind of
    // the first road number in the text, 0 none
    int32_t (*iFindRoadNumberToken)(const Tdes& aText, int32_t aRegion, int32_t& aStart, int32_t& aLength,
                                    Tdes& aNumber);
    // (text, region, out length) -> 1 when a qualifier word ("Bus", "N")
    // leads the text after spaces
    int32_t (*iFindRoadNumberQualifier)(const Tdes& aText, int32_t aRegion, int32_t& aLength);
    // (text, region) -> 1 when the whole text is road numbers
    int32_t (*iIsRoadNumber)(const Tdes& aText, int32_t aRegion);
};
void SetRoadNumberServices(const TRoadNumberServices* aServices);  // null: none
// Removes the road-type words of region 6; 1 when anything was removed.
int32_t StripRoadTypeWords(Tdes& aText);
// 0, or -4 when the working copy cannot be made.
int32_t NormaliseRoadNumberInPlace(Tdes& aText, int32_t aRegion, int32_t aFlags);
int32_t NormaliseRoadNumberCopy(Tdes& aText, int32_t aRegion);
// The road numbers of a place text ('/'-separated) and the rest; without
// services no road numbers and the whole text as the rest.
void SplitPlaceText(const Tdes& aText, Tdes& aNumbers, Tdes& aRest, int32_t aRegion);
// Splits the leading road number off aText (see iSplitRoadNumber); without
// services the part before the first '/' with no shield kind.
int32_t SplitRoadNumber(Tdes& aText, int32_t& aKind, Tdes& aNumber, Tdes& aFollowing, int32_t aRegion, int32_t aFlag);
int32_t FindRouteKindPhrase(const Tdes& aText, int32_t aRegion, int32_t& aLength);  // 0 without services
// The first road number of aText (see iFindRoadNumberToken); 0 without
// services.
int32_t FindRoadNumberToken(const Tdes& aText, int32_t aRegion, int32_t& aStart, int32_t& aLength, Tdes& aNumber);
int32_t FindRoadNumberQualifier(const Tdes& aText, int32_t aRegion, int32_t& aLength);  // 0 without services
// 1 when the whole text is road numbers of the region; 0 without services.
int32_t IsRoadNumberText(const Tdes& aText, int32_t aRegion);

// ---- sort keys for name lists
// The letter under which a character is filed (Cyrillic and Greek
// transliterated); otherwise the character's collation fold.
uint32_t LatinBaseLetter(uint32_t aCodePoint, uint32_t aCode);
uint32_t NameSortLetter(const Tdes& aText);
// The filing letter and the Soundex codes of the next characters in 32 bits.
int32_t NameSortKey(const Tdes& aText);
// The key of the aIndex-th word (and a view of it in aWord when given); 0
// when there is no such word. A word counts only when something that is
// neither letter nor digit follows it.
int32_t WordSortKey(const Tdes& aText, int32_t aIndex, Tptr* aWord);

// ---- files, addresses and numbers
void SanitizeFileName(Tdes& aText);
int32_t IsValidEmailAddress(const Tdes& aText);
// Up to four numbers into aNumbers (set to 0 by the caller); their count.
int32_t ParseNumberParts(int32_t* aNumbers, const Tdes& aText);
// The length in GSM 03.38 seven-bit units.
int32_t Gsm7SeptetCount(const Tdes& aText);
// ---- filling language texts
// Language texts are data, never formats: the one way to put values into
// one is FillText. Each conversion of the text ("%s", "%d", "%u", "%x",
// "%c", with flags and a width) takes the next value as it stands (a text
// for "%d" is written as the text, a number for "%s" in decimal); "%%" is a
// percent sign; a conversion beyond the values, and any other "%", is
// written as it stands. No text can make anything read a value that was
// not given.
class TFillValue {
public:
    TFillValue(const Tdes& aText) : iText(&aText) {}
    TFillValue(int32_t aNumber) : iNumber(aNumber) {}
    const Tdes* iText = nullptr;  // null: the number
    int32_t iNumber = 0;
};
void FillText(const Tdes& aTemplate, std::initializer_list<TFillValue> aValues, Tdes& aOut);
void FillText(const Tdes& aTemplate, const Tdes& aValue, Tdes& aOut);
