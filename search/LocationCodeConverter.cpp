/*
 * Translates between a short code and a rectangle in degrees by narrowing a box step by step.
 * Initialise must succeed first: it stores the alphabet class of each position and the check
 * weights that the other methods read through Alphabet and CheckCharacter. ConvertCode repairs a
 * copy of the code, turns its characters into indexes, verifies the last one and then shrinks the
 * box; CodeOfPoint makes the same splits from a point and appends the check character. Both
 * directions have to split in the same order with the same alphabets, or a code would not lead
 * back to its cell.
 */
#include "search/LocationCodeConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The island's box: every cell lies inside it.
constexpr double KWest = -10.70, KEast = -5.30, KSouth = 51.35, KNorth = 55.45;
// A character's index in its alphabet is its grid value, so reordering one of these strings
// changes the meaning of existing codes. The sizes are 20, 10 and 30.
constexpr const char* KLetters = "ACDEFGHJKLMNPQRTVWXY";  // no B, I, O, S, U, Z
constexpr const char* KDigits = "0123456789";
constexpr const char* KBoth = "0123456789ACDEFGHJKLMNPQRTVWXY";

// Only aText is folded to upper case, so aWanted must already be upper case ASCII.
bool Equals(const Tdes& aText, const char* aWanted) {
    const int32_t n = int32_t(std::strlen(aWanted));
    if (aText.Length() != n) return false;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t c = DecodeWideChar(aText.CharAt(i));
        if (c >= 'a' && c <= 'z') c -= 32;
        if (c != uint32_t(aWanted[i])) return false;
    }
    return true;
}

}  // namespace

CLocationCodeConverter::CLocationCodeConverter(int32_t aCodeLength)
    : iLength(aCodeLength > 0 && aCodeLength <= KMaxCodeLength ? aCodeLength : KMaxCodeLength) {}

int32_t CLocationCodeConverter::Initialise(const Tdes& aCountry, int32_t aCodeLength, const int32_t* aParameters,
                                           int32_t aCount) {
    // Cleared before the tests, so a failed second call leaves the converter unusable even if the
    // first one succeeded; the classes may then be partly overwritten.
    iReady = false;
    if (!Equals(aCountry, "IRL")) return KErrCountry;
    if (!aParameters || aCount < KMinParameters) return KErrParameters;
    // Six positions of the grid and the check character.
    if (aCodeLength != KMaxCodeLength) return -1;
    for (int32_t i = 0; i < KMaxCodeLength; ++i) {
        if (aParameters[i] < 0 || aParameters[i] > 2) return -1;
        iClass[i] = aParameters[i];
    }
    // The three weights follow the seven classes, which is why ten parameters are the minimum.
    for (int32_t i = 0; i < 3; ++i) {
        if (aParameters[KMaxCodeLength + i] <= 0 || aParameters[KMaxCodeLength + i] > 97) return -1;
        iWeights[i] = aParameters[KMaxCodeLength + i];
    }
    iLength = aCodeLength;
    iReady = true;
    return 0;
}

const char* CLocationCodeConverter::Alphabet(int32_t aPosition) const {
    if (aPosition < 0 || aPosition >= iLength) return "";
    return iClass[aPosition] == 0 ? KLetters : iClass[aPosition] == 1 ? KDigits : KBoth;
}

void CLocationCodeConverter::AllowedCharacters(int32_t aPosition, Tdes& aOut) const {
    aOut.SetLength(0);
    if (!iReady) return;
    aOut.CopyZ(Alphabet(aPosition - 1));
}

void CLocationCodeConverter::AllowedCodeCharacters(Tdes& aOut) const {
    aOut.SetLength(0);
    if (!iReady) return;
    bool letters = false, digits = false;
    // The check character's position counts too, and a class 2 position sets both flags at once.
    for (int32_t i = 0; i < iLength; ++i) {
        letters = letters || iClass[i] != 1;
        digits = digits || iClass[i] != 0;
    }
    aOut.CopyZ(letters && digits ? KBoth : letters ? KLetters : KDigits);
}

// Works without regard to the position: a B typed where only letters are allowed still becomes 8,
// and ValueAt then rejects it.
void CLocationCodeConverter::Repair(Tdes& aCode) {
    for (int32_t i = 0; i < aCode.Length(); ++i) {
        uint32_t c = DecodeWideChar(aCode.CharAt(i));
        if (c >= 'a' && c <= 'z') c -= 32;
        switch (c) {
            case 'O': c = '0'; break;
            case 'I': c = '1'; break;
            case 'Z': c = '2'; break;
            case 'B': c = '8'; break;
            case 'S': c = '5'; break;
            case 'U': c = 'V'; break;
            default: break;
        }
        aCode.SetCharAt(i, EncodeWideChar(c));
    }
}

int32_t CLocationCodeConverter::ValueAt(int32_t aPosition, uint32_t aChar) const {
    const char* alphabet = Alphabet(aPosition);
    for (int32_t v = 0; alphabet[v]; ++v)
        if (uint32_t(alphabet[v]) == aChar) return v;
    return -1;
}

// Each index plus one is multiplied by its 1-based position and by one of the weights, used in
// rotation. With the weights 2, 1, 3, the code start A00000 gives 2 + 2 + 9 + 8 + 5 + 18 = 44; 44
// % 20 is 4, the letter F.
uint32_t CLocationCodeConverter::CheckCharacter(const int32_t* aValues) const {
    const char* alphabet = Alphabet(iLength - 1);
    const int32_t size = int32_t(std::strlen(alphabet));
    int32_t sum = 0;
    for (int32_t i = 0; i + 1 < iLength; ++i) sum += (aValues[i] + 1) * iWeights[i % 3] * (i + 1);
    return uint32_t(alphabet[sum % size]);
}

int32_t CLocationCodeConverter::ConvertCode(const Tdes& aCode, TDegreeRect& aOut) const {
    if (!iReady || aCode.Length() != iLength) return -1;
    Tbuf<16> code(aCode);
    Repair(code);
    int32_t values[KMaxCodeLength];
    for (int32_t i = 0; i < iLength; ++i) {
        values[i] = ValueAt(i, DecodeWideChar(code.CharAt(i)));
        if (values[i] < 0) return -1;
    }
    if (DecodeWideChar(code.CharAt(iLength - 1)) != CheckCharacter(values)) return -1;
    double west = KWest, east = KEast, south = KSouth, north = KNorth;
    // Even indexes narrow the longitude and odd ones the latitude; the check character takes no
    // part. With alphabet sizes 20, 10, 10, 30, 10, 30 the box ends up in 2000 columns and 9000
    // rows.
    for (int32_t i = 0; i + 1 < iLength; ++i) {
        const double parts = double(std::strlen(Alphabet(i)));
        if (i % 2 == 0) {
            const double step = (east - west) / parts;
            west += step * values[i];
            east = west + step;
        } else {
            const double step = (north - south) / parts;
            south += step * values[i];
            north = south + step;
        }
    }
    aOut.iLeft = west;
    aOut.iRight = east;
    aOut.iTop = north;
    aOut.iBottom = south;
    return 0;
}

int32_t CLocationCodeConverter::TestCode(const Tdes& aCode) const {
    TDegreeRect cell;
    return ConvertCode(aCode, cell) == 0 ? 1 : 0;
}

int32_t CLocationCodeConverter::CodeOfPoint(double aLongitude, double aLatitude, Tdes& aOut) const {
    aOut.SetLength(0);
    // The east and north edges are excluded, since they would belong to a cell past the last one.
    // Writing the test as a negated range also turns NaN away.
    if (!iReady || !(aLongitude >= KWest && aLongitude < KEast && aLatitude >= KSouth && aLatitude < KNorth)) return -1;
    double west = KWest, east = KEast, south = KSouth, north = KNorth;
    int32_t values[KMaxCodeLength] = {};
    for (int32_t i = 0; i + 1 < iLength; ++i) {
        const int32_t parts = int32_t(std::strlen(Alphabet(i)));
        if (i % 2 == 0) {
            const double step = (east - west) / parts;
            // For longitude -7.9 the first step is 5.4 / 20 = 0.27, and 2.8 / 0.27 floors to 10,
            // the letter M; the box becomes -8.00 to -7.73. The min keeps a quotient rounded up to
            // the number of parts inside the alphabet.
            values[i] = std::min(parts - 1, int32_t(std::floor((aLongitude - west) / step)));
            west += step * values[i];
            east = west + step;
        } else {
            const double step = (north - south) / parts;
            values[i] = std::min(parts - 1, int32_t(std::floor((aLatitude - south) / step)));
            south += step * values[i];
            north = south + step;
        }
        aOut.AppendChar(EncodeWideChar(uint32_t(Alphabet(i)[values[i]])));
    }
    aOut.AppendChar(EncodeWideChar(CheckCharacter(values)));
    return 0;
}
