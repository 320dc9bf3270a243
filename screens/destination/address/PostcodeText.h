// Full postcodes in address entry: the four countries whose postcodes the
// city list and the postcode browser take (the Netherlands, Great Britain
// and Singapore from postcode files, Ireland from the location-code
// converter), when a typed text looks like a postcode of one of them, how a
// typed code is cleaned before it is searched, and the generation of Irish
// code candidates, bounded in time so that a keystroke never blocks.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

class CGameEnvironment;
class CLocationCodeConverter;

enum EPostcodeMode : int32_t {
    EPostcodeNone = 0,
    EPostcodeNetherlands = 1,
    EPostcodeBritain = 2,
    EPostcodeSingapore = 3,
    EPostcodeIreland = 4,
};

// Irish codes: seven characters; the parameter list the address screens
// initialise the converter with.
constexpr int32_t KIrishCodeLength = 7;
constexpr int32_t KIrishParameterCount = 10;
extern const int32_t KIrishParameters[KIrishParameterCount];
// The well-known postcode files by mode (0 for modes without a file).
int32_t PostcodeFileNumber(int32_t aMode);
// The country code of a mode ("NLD", "GBR", "SGP", "IRL"), empty for none.
const char* PostcodeCountryCode(int32_t aMode);

// Whether aText looks like a postcode of the mode: the Netherlands, a digit
// first; Great Britain, a digit second or third, or else fourth; Singapore,
// three characters or more whose first ones (up to six) are digits;
// Ireland, a compacted text of 6 or 7 characters the converter's alphabets
// accept at each position.
int32_t IsPostcodeLike(int32_t aMode, const Tdes& aText, const CLocationCodeConverter* aConverter);

// A typed postcode as the files are searched: upper case, digits and A to
// Z kept, every other character removed; a blank becomes "0" instead when
// aBlankIsZero (a phone build without a keyboard types 0 with its blank).
void NormalisePostcodeText(const Tdes& aText, int32_t aBlankIsZero, Tdes& aOut);
// An Irish code as the converter reads it: blanks and "-" removed, upper
// case, the letter-for-digit repairs done.
void CompactIrishCode(const Tdes& aText, Tdes& aOut);

// The centre of an Irish code's cell in 1/100,000 degree: 1, or 0 when the
// code does not convert.
int32_t IrishCodePoint(const CLocationCodeConverter& aConverter, const Tdes& aCode, TPoint& aOut);

// Initialises the converter for the open map: 0, or the converter's code
// (the map's country must be Ireland).
int32_t InitialiseIrishConverter(CGameEnvironment* aEnvironment, CLocationCodeConverter& aConverter);

// Irish code candidates made from a typed start, in turn like an odometer
// over the allowed characters, each tested with the converter, within a
// time budget.
class TIrishCandidates {
public:
    static constexpr int32_t KBudgetMs = 130;
    using TClock = std::function<int64_t()>;  // milliseconds

    // The clock the budget is measured on (the process clock by default).
    void SetClock(TClock aClock) { iClock = std::move(aClock); }
    // aAllowed: the characters of the odometer, in order.
    void SetAlphabet(const Tdes& aAllowed);
    // Generates from aStart (padded with the first allowed character to the
    // code length) until aWanted codes were accepted, the odometer ran out
    // or the budget was spent; the start itself is tested unless
    // aCheckStart is 0. Earlier results are dropped.
    void Generate(const CLocationCodeConverter& aConverter, const std::string& aStart, int32_t aWanted,
                  int32_t aCheckStart);
    // Six more after the last candidate shown (its own test skipped),
    // appended to the list shown.
    void GenerateMore(const CLocationCodeConverter& aConverter, int32_t aCount);
    void Clear();

    // The list shown: the accepted codes when there are any, else the
    // candidates that did not convert (choosing one of those fails).
    const std::vector<std::string>& Shown() const { return iAccepted.empty() ? iOthers : iAccepted; }
    const std::vector<std::string>& Accepted() const { return iAccepted; }
    const std::vector<std::string>& Others() const { return iOthers; }
    int32_t Count() const { return int32_t(Shown().size()); }
    // Whether the last run stopped because its budget was spent.
    bool OutOfTime() const { return iOutOfTime; }

private:
    void Run(const CLocationCodeConverter& aConverter, std::string aText, int32_t aWanted, int32_t aCheckFirst,
             std::vector<std::string>& aAccepted, std::vector<std::string>& aOthers);
    // One odometer step: false when the carry ran out of positions.
    bool Advance(std::string& aText) const;
    int64_t Now() const;

    std::string iAlphabet;
    std::vector<std::string> iAccepted;
    std::vector<std::string> iOthers;
    bool iOutOfTime = false;
    TClock iClock;
};
