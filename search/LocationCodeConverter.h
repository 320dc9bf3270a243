// The converter of Irish location codes: a code of 7 characters names a cell
// of a grid over Ireland. The first six characters split the island's box in
// turn across (odd positions) and along (even positions), each by the size
// of its position's alphabet; the seventh is a check character, so that a
// code with a mistyped character does not convert. The parameter list gives
// each position's alphabet (0 letters, 1 digits, 2 letters and digits) and
// the weights of the check sum; the address screens pass
// (0, 1, 1, 2, 1, 2, 0, 2, 1, 3). Letters that are easily taken for digits
// are not used, and typed ones are repaired: O to 0, I to 1, Z to 2, B to 8,
// S to 5, and U to V.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

// A rectangle in degrees: west and east longitude, north and south latitude.
struct TDegreeRect {
    double iLeft = 0, iTop = 0, iRight = 0, iBottom = 0;
};

class CLocationCodeConverter {
public:
    static constexpr int32_t KErrCountry = -96;     // the country is not "IRL"
    static constexpr int32_t KErrParameters = -97;  // fewer than 10 parameters
    static constexpr int32_t KMinParameters = 10;
    static constexpr int32_t KMaxCodeLength = 7;

    explicit CLocationCodeConverter(int32_t aCodeLength = KMaxCodeLength);

    // 0 on success, KErrCountry, KErrParameters, or -1 for a code length
    // or a parameter the grid cannot use.
    int32_t Initialise(const Tdes& aCountry, int32_t aCodeLength, const int32_t* aParameters, int32_t aCount);
    bool IsInitialised() const { return iReady; }
    int32_t CodeLength() const { return iLength; }

    // The characters allowed at position aPosition (1 to the code length),
    // in order; empty outside.
    void AllowedCharacters(int32_t aPosition, Tdes& aOut) const;
    // Every character that any position allows.
    void AllowedCodeCharacters(Tdes& aOut) const;
    // Upper case, and the repairs above.
    static void Repair(Tdes& aCode);
    // 1 when the code (repaired) converts, 0 when not.
    int32_t TestCode(const Tdes& aCode) const;
    // The cell of the code: 0, or -1 when it does not convert.
    int32_t ConvertCode(const Tdes& aCode, TDegreeRect& aOut) const;
    // The code of the cell that holds a point (degrees): 0, -1 outside the grid.
    int32_t CodeOfPoint(double aLongitude, double aLatitude, Tdes& aOut) const;

private:
    const char* Alphabet(int32_t aPosition) const;  // 0-based
    int32_t ValueAt(int32_t aPosition, uint32_t aChar) const;
    uint32_t CheckCharacter(const int32_t* aValues) const;

    int32_t iLength;
    bool iReady = false;
    int32_t iClass[KMaxCodeLength] = {};
    int32_t iWeights[3] = {};
};
