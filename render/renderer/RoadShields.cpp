/*
 * Chooses the picture for a road number sign and the text position and colours that go with it.
 * ShieldSprite turns the road kind and the width of the number into a sprite index, and the other
 * two functions take that index. Their ranges therefore depend on the numbering set here: normal
 * signs at 0 to 29 and large ones from 31 on. A change to one function has to be carried through
 * the others.
 */
#include "render/renderer/RoadShields.h"

#include "foundation/text/CharClass.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"

namespace {

constexpr int32_t KLastSprite = 60;

bool Letter(const Tdes& aText, int32_t aPos) { return IsLetterAt(aText, aPos) != 0; }

// Two characters of which one is a letter take the width of three.
bool Wide2(const Tdes& aText) {
    const int32_t n = aText.Length();
    return n > 2 || (n == 2 && (Letter(aText, 0) || Letter(aText, 1)));
}

// Three characters with a letter at either end count as wide as four, so "A12" is wide and "123"
// is not.
bool Wide3(const Tdes& aText) {
    const int32_t n = aText.Length();
    return n > 3 || (n == 3 && (Letter(aText, 0) || Letter(aText, 2)));
}

int32_t NormalSprite(int32_t aKind, const Tdes& aNumber, const Tdes& aSecond) {
    const int32_t n = aNumber.Length();
    switch (aKind) {
        case 1: {
            // The second text only separates the two sign families of kind 1: "B9" with number
            // "12" gives 4, with "123" 5. An empty one takes the other family, 2 or 3.
            const uint32_t first = aSecond.Length() > 0 ? aSecond.CharAt(0) : 0;
            return (first == 'B' || first == 'b' ? 4 : 2) + (Wide2(aNumber) ? 1 : 0);
        }
        case 2: return Wide2(aNumber) ? 1 : 0;
        case 5: return n > 2 ? 18 : 17;
        // Wide3 has to be asked first, as Wide2 also holds for everything longer than two
        // characters.
        case 6: case 7: return Wide3(aNumber) ? 14 : Wide2(aNumber) ? 13 : 12;
        case 8: case 11: return Wide3(aNumber) ? 11 : Wide2(aNumber) ? 10 : 9;
        case 9: return n > 2 ? 16 : 15;
        case 10: return n > 2 ? 21 : n < 2 ? 19 : 20;
        case 13: return n > 2 ? 23 : 22;
        case 14: return n > 2 ? 25 : 24;
        case 15: return n > 2 ? 27 : 26;
        case 16: return n > 2 ? 29 : 28;
        case 3: case 4: case 12: {
            const bool letter = Letter(aNumber, 0) || Letter(aNumber, 1) || Letter(aNumber, 2);
            // A letter matters only at exactly three characters: "123" falls through to 7, "A12"
            // gives 8.
            if (n > 3 || (n == 3 && letter)) return 8;
            return Wide2(aNumber) ? 7 : 6;
        }
        default: return 0;
    }
}

bool In(int32_t aValue, int32_t aFirst, int32_t aLast) { return aValue >= aFirst && aValue <= aLast; }

}  // namespace

// Large signs repeat the normal order 31 places on, so 0 to 18 become 31 to 49. Sprites 19 and 20
// share the large sprite 50, which leaves the later ones only 30 on: 21 becomes 51 and 22 to 29
// become 52 to 59.
int32_t ShieldSprite(int32_t aKind, const Tdes& aNumber, const Tdes& aSecond, int32_t aLarge) {
    const int32_t sprite = NormalSprite(aKind, aNumber, aSecond);
    if (!aLarge) return sprite;
    if (sprite == 19) return 50;
    if (sprite == 20 || sprite == 21 || In(aKind, 13, 16)) return sprite + 30;
    return sprite + 31;
}

// For a sprite above 60 aOffset keeps the caller's value and only the digit shifts apply, so it
// must be set beforehand.
void ShieldTextOffset(int32_t aSprite, const Tdes& aNumber, TPoint& aOffset) {
    const int32_t s = aSprite;
    if (s <= KLastSprite) {
        if (In(s, 0, 1) || In(s, 31, 32)) {
            aOffset = TPoint(0, 0);
        } else if (In(s, 6, 8) || In(s, 22, 25) || In(s, 52, 55)) {
            aOffset = TPoint(0, 1);
        } else if (In(s, 9, 11) || In(s, 40, 42)) {
            aOffset = TPoint(0, -1);
        } else if (In(s, 12, 16) || In(s, 46, 47)) {
            aOffset = TPoint(0, -2);
        } else if (In(s, 17, 18) || In(s, 48, 49)) {
            aOffset = TPoint(1, 0);
        } else if (s == 19 || s == 21) {
            aOffset = TPoint(1, 3);
        } else if (s == 20) {
            aOffset = TPoint(0, 3);
        } else if (In(s, 26, 27) || In(s, 56, 57)) {
            aOffset = TPoint(0, 4);
        } else if (In(s, 50, 51)) {
            aOffset = TPoint(0, 8);
        } else {
            // Left for sprites 2 to 5, 28 to 30, 33 to 39, 43 to 45 and 58 to 60.
            aOffset = TPoint(0, 2);
        }
    }
    // Narrow digits sit a pixel further left.
    if (aNumber.Length() > 0 && aNumber.CharAt(0) == '1') --aOffset.x;
    // Adds to the shift above: on sprite 0 "7" and "12" end at x = -1, a lone "1" at -2.
    if (aNumber.Length() == 1 && IsDigitAt(aNumber, 0)) --aOffset.x;
}

// Above sprite 60 neither output is written, so the caller's values stand.
void ShieldColours(int32_t aSprite, const CPalette& aPalette, int32_t& aText, int32_t& aBackground) {
    const int32_t s = aSprite;
    if (s > KLastSprite) return;
    struct TPair {
        // The text colour comes first: KBlueWhite is white text on blue.
        uint8_t iText[3], iBackground[3];
    };
    static constexpr TPair KBlueWhite = {{255, 255, 255}, {48, 48, 248}};
    static constexpr TPair KGreenWhite = {{255, 255, 255}, {96, 152, 48}};
    static constexpr TPair KYellowOnGreen = {{248, 248, 0}, {48, 96, 0}};
    static constexpr TPair KBlueOnWhite = {{48, 48, 248}, {255, 255, 255}};
    static constexpr TPair KGreenOnWhite = {{0, 102, 0}, {255, 255, 255}};
    static constexpr TPair KWhiteOnNavy = {{250, 250, 250}, {10, 12, 161}};
    static constexpr TPair KBlackOnWhite = {{0, 0, 0}, {255, 255, 255}};
    // Stays for sprites that no range below names, such as 0, 1 and 6 to 11. Each range is paired
    // with its large counterpart, 2 and 3 with 33 and 34 for example.
    const TPair* pair = &KBlackOnWhite;
    if (In(s, 2, 3) || In(s, 15, 16) || In(s, 33, 34) || In(s, 46, 47)) {
        pair = &KBlueWhite;
    } else if (In(s, 4, 5) || In(s, 35, 36)) {
        pair = &KGreenWhite;
    } else if (In(s, 12, 14) || In(s, 43, 45)) {
        pair = &KYellowOnGreen;
    } else if (In(s, 17, 18) || In(s, 48, 49)) {
        pair = &KBlueOnWhite;
    } else if (In(s, 19, 21) || In(s, 50, 51)) {
        pair = &KGreenOnWhite;
    } else if (In(s, 22, 25) || In(s, 52, 55)) {
        pair = &KWhiteOnNavy;
    }
    aText = aPalette.NearestColour(pair->iText[0], pair->iText[1], pair->iText[2]);
    aBackground = aPalette.NearestColour(pair->iBackground[0], pair->iBackground[1], pair->iBackground[2]);
}
