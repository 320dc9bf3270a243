#include "screens/destination/address/PostcodeText.h"

#include <chrono>
#include <cmath>

#include "app/GameEnvironment.h"
#include "search/LocationCodeConverter.h"

const int32_t KIrishParameters[KIrishParameterCount] = {0, 1, 1, 2, 1, 2, 0, 2, 1, 3};

namespace {

constexpr int32_t KFileBritain = 36;
constexpr int32_t KFileNetherlands = 37;
constexpr int32_t KFileSingapore = 38;

uint32_t CharOf(const Tdes& aText, int32_t aPos) { return DecodeWideChar(aText.CharAt(aPos)); }

bool IsDigit(uint32_t aChar) { return aChar >= '0' && aChar <= '9'; }

uint32_t Upper(uint32_t aChar) { return aChar >= 'a' && aChar <= 'z' ? aChar - 32 : aChar; }

}  // namespace

int32_t PostcodeFileNumber(int32_t aMode) {
    switch (aMode) {
        case EPostcodeNetherlands: return KFileNetherlands;
        case EPostcodeBritain: return KFileBritain;
        case EPostcodeSingapore: return KFileSingapore;
        default: return 0;
    }
}

const char* PostcodeCountryCode(int32_t aMode) {
    switch (aMode) {
        case EPostcodeNetherlands: return "NLD";
        case EPostcodeBritain: return "GBR";
        case EPostcodeSingapore: return "SGP";
        case EPostcodeIreland: return "IRL";
        default: return "";
    }
}

int32_t IsPostcodeLike(int32_t aMode, const Tdes& aText, const CLocationCodeConverter* aConverter) {
    const int32_t n = aText.Length();
    switch (aMode) {
        case EPostcodeNetherlands: return n >= 1 && IsDigit(CharOf(aText, 0)) ? 1 : 0;
        case EPostcodeBritain:
            if ((n > 1 && IsDigit(CharOf(aText, 1))) || (n > 2 && IsDigit(CharOf(aText, 2)))) return 1;
            return n > 3 && IsDigit(CharOf(aText, 3)) ? 1 : 0;
        case EPostcodeSingapore: {
            if (n < 3) return 0;
            for (int32_t i = 0; i < n && i < 6; ++i)
                if (!IsDigit(CharOf(aText, i))) return 0;
            return 1;
        }
        case EPostcodeIreland: {
            if (!aConverter || !aConverter->IsInitialised()) return 0;
            Tbuf<64> code;
            CompactIrishCode(aText, code);
            if (code.Length() != KIrishCodeLength - 1 && code.Length() != KIrishCodeLength) return 0;
            for (int32_t i = 0; i < code.Length(); ++i) {
                Tbuf<64> allowed;
                aConverter->AllowedCharacters(i + 1, allowed);
                if (allowed.Locate(code.CharAt(i)) < 0) return 0;
            }
            return 1;
        }
        default: return 0;
    }
}

void NormalisePostcodeText(const Tdes& aText, int32_t aBlankIsZero, Tdes& aOut) {
    Tbuf<256> out;
    for (int32_t i = 0; i < aText.Length(); ++i) {
        const uint32_t c = Upper(CharOf(aText, i));
        if (c == ' ') {
            if (aBlankIsZero) out.AppendChar('0');
        } else if (IsDigit(c) || (c >= 'A' && c <= 'Z')) {
            out.AppendChar(c);
        }
    }
    aOut.Copy(out);
}

void CompactIrishCode(const Tdes& aText, Tdes& aOut) {
    Tbuf<256> out;
    for (int32_t i = 0; i < aText.Length(); ++i) {
        const uint32_t c = CharOf(aText, i);
        if (c != ' ' && c != '-') out.AppendChar(EncodeWideChar(Upper(c)));
    }
    CLocationCodeConverter::Repair(out);
    aOut.Copy(out);
}

int32_t IrishCodePoint(const CLocationCodeConverter& aConverter, const Tdes& aCode, TPoint& aOut) {
    TDegreeRect cell;
    if (aConverter.ConvertCode(aCode, cell) != 0) return 0;
    aOut = TPoint(int32_t(std::lround((cell.iLeft + cell.iRight) * 50000)),
                  int32_t(std::lround((cell.iTop + cell.iBottom) * 50000)));
    return 1;
}

int32_t InitialiseIrishConverter(CGameEnvironment* aEnvironment, CLocationCodeConverter& aConverter) {
    Tbuf<8> country;
    if (aEnvironment) aEnvironment->CurrentCountryCode(country);
    return aConverter.Initialise(country, KIrishCodeLength, KIrishParameters, KIrishParameterCount);
}

// ---- Irish candidates ---------------------------------------------------------------------------------

void TIrishCandidates::SetAlphabet(const Tdes& aAllowed) {
    iAlphabet.clear();
    for (int32_t i = 0; i < aAllowed.Length(); ++i) {
        const uint32_t c = CharOf(aAllowed, i);
        if (c > ' ' && c < 127) iAlphabet.push_back(char(c));
    }
}

void TIrishCandidates::Clear() {
    iAccepted.clear();
    iOthers.clear();
    iOutOfTime = false;
}

int64_t TIrishCandidates::Now() const {
    if (iClock) return iClock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool TIrishCandidates::Advance(std::string& aText) const {
    for (size_t pos = aText.size(); pos-- > 0;) {
        const size_t at = iAlphabet.find(aText[pos]);
        if (at != std::string::npos && at + 1 < iAlphabet.size()) {
            aText[pos] = iAlphabet[at + 1];
            return true;
        }
        aText[pos] = iAlphabet[0];  // wraps, and carries to the position before
    }
    return false;
}

void TIrishCandidates::Run(const CLocationCodeConverter& aConverter, std::string aText, int32_t aWanted,
                           int32_t aCheckFirst, std::vector<std::string>& aAccepted,
                           std::vector<std::string>& aOthers) {
    iOutOfTime = false;
    if (iAlphabet.empty() || aWanted <= 0) return;
    if (aText.size() > size_t(KIrishCodeLength)) aText.resize(size_t(KIrishCodeLength));
    while (aText.size() < size_t(KIrishCodeLength)) aText.push_back(iAlphabet[0]);
    const int64_t start = Now();
    const size_t wanted = size_t(aWanted);
    int32_t found = 0;
    for (bool first = true;; first = false) {
        if (!first || aCheckFirst) {
            Tbuf<16> code(aText.c_str());
            if (aConverter.TestCode(code)) {
                aAccepted.push_back(aText);
                ++found;
            } else if (aOthers.size() < wanted) {
                aOthers.push_back(aText);
            }
        }
        if (found >= aWanted) break;
        if (Now() - start >= KBudgetMs) {
            iOutOfTime = true;
            break;
        }
        if (!Advance(aText)) break;
    }
}

void TIrishCandidates::Generate(const CLocationCodeConverter& aConverter, const std::string& aStart, int32_t aWanted,
                                int32_t aCheckStart) {
    Clear();
    Run(aConverter, aStart, aWanted, aCheckStart, iAccepted, iOthers);
}

void TIrishCandidates::GenerateMore(const CLocationCodeConverter& aConverter, int32_t aCount) {
    const std::vector<std::string>& shown = Shown();
    if (shown.empty()) return;
    const bool accepted = !iAccepted.empty();
    const std::string last = shown.back();
    std::vector<std::string> more, others;
    Run(aConverter, last, aCount, 0, more, others);
    // What was not accepted only extends a list of such candidates.
    if (accepted) iAccepted.insert(iAccepted.end(), more.begin(), more.end());
    else if (!more.empty()) iAccepted = more;
    else iOthers.insert(iOthers.end(), others.begin(), others.end());
}
