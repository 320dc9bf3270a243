#include "phone/caps/PhoneCaps.h"

#include <cstdio>
#include <cstring>

#include "foundation/active/Errors.h"
#include "foundation/files/OsPath.h"
#include "foundation/text/Tdes.h"
#include "platform/FileSystem.h"

namespace bluetooth_interface {

// Every byte of the key has its top bit set, so that a printable byte never
// scrambles into a blank or a control character, which cleaning would drop.
const uint8_t CPhoneCaps::KKey[KKeySize] = {0x9B, 0xC4, 0xA7, 0xE1, 0x8D, 0xF3, 0xB2, 0x96, 0xD8, 0xAE, 0x85, 0xCA};

namespace {

struct TBuiltIn {
    const char* iMaker;
    const char* iModel;
    int32_t iBits;
};

constexpr TBuiltIn KBuiltIn[] = {
    {"Sony Ericsson", "D750i", -2},   {"Sony Ericsson", "K600i", -2},   {"Sony Ericsson", "K608i", -2},
    {"Sony Ericsson", "K700i", -2},   {"Sony Ericsson", "K700c/i", -2}, {"Sony Ericsson", "K700c", -2},
    {"Sony Ericsson", "K750i", -2},   {"Sony Ericsson", "K750c/i", -2}, {"Sony Ericsson", "K750c", -2},
    {"Sony Ericsson", "S700i", -2},   {"Sony Ericsson", "S700c/i", -2}, {"Sony Ericsson", "S700c", -2},
    {"Sony Ericsson", "V600i", -2},   {"Sony Ericsson", "W550i", -2},   {"Sony Ericsson", "W800i", -2},
    {"Sony Ericsson", "Z520i", -2},   {"Sony Ericsson", "V800", -2},    {"Sony Ericsson", "Z800i", -2},
    {"Sony Ericsson", "V800 / Z800i", -2},
    {"Nokia", "6600", -5},
    {"Sony Ericsson", "T610", -3},
    {"Sony Ericsson", "T630", -3},
    {"Nokia", "9300", -65},
    {"Samsung", "*", -129},
    {"LG Electronics", "*", -129},
    {"BenQ Siemens", "*", -2},
};

bool StartsWith(const char* aText, const char* aPrefix) {
    return std::strncmp(aText, aPrefix, std::strlen(aPrefix)) == 0;
}

void CopyCut(char* aOut, const char* aText, int32_t aLength) {
    if (aLength > 63) aLength = 63;
    std::memcpy(aOut, aText, size_t(aLength));
    aOut[aLength] = 0;
}

// A field at aText: quoted (to the next quote, blanks after the opening
// quote skipped) or plain (to the next comma); trailing blanks removed.
const char* ReadField(const char* aText, const char*& aStart, int32_t& aLength) {
    if (*aText == '"') {
        ++aText;
        while (*aText == ' ') ++aText;
        aStart = aText;
        while (*aText && *aText != '"') ++aText;
        aLength = int32_t(aText - aStart);
        if (*aText == '"') ++aText;
    } else {
        aStart = aText;
        while (*aText && *aText != ',') ++aText;
        aLength = int32_t(aText - aStart);
    }
    while (aLength > 0 && aStart[aLength - 1] == ' ') --aLength;
    return aText;
}

const char* SkipSeparators(const char* aText) {
    while (*aText == ' ' || *aText == ',') ++aText;
    return aText;
}

} // namespace

void AssignMakerModel(TPhoneMakerModel& aDestination, const TPhoneMakerModel& aSource) {
    std::memcpy(aDestination.iMaker, aSource.iMaker, sizeof(aDestination.iMaker));
    std::memcpy(aDestination.iModel, aSource.iModel, sizeof(aDestination.iModel));
    aDestination.iMaker[63] = aDestination.iModel[63] = 0;
}

CPhoneCaps::CPhoneCaps() { ClearCache(); }

void CPhoneCaps::ClearCache() {
    std::memset(&iLastQuery, 0, sizeof(iLastQuery));
    std::memset(&iLastMatch, 0, sizeof(iLastMatch));
    iLastMatchBits = -1;
    iLastQueryMatched = 0;
}

int32_t CPhoneCaps::AddRow(const char* aMaker, const char* aModel, int32_t aBits) {
    TPhoneCaps row;
    CopyCut(row.iMaker, aMaker, int32_t(std::strlen(aMaker)));
    CopyCut(row.iModel, aModel, int32_t(std::strlen(aModel)));
    row.iBits = aBits;
    return iRows.Append(row) < 0 ? KErrNoMemory : KErrNone;
}

int32_t CPhoneCaps::LoadBuiltIn() {
    int32_t result = KErrNone;
    for (const TBuiltIn& row : KBuiltIn) result = AddRow(row.iMaker, row.iModel, row.iBits);
    return result;
}

int32_t CPhoneCaps::Load(const Tdes& aPath) {
    iRows.Reset();
    ClearCache();
    if (ReadFile(aPath) == KErrNone) return KErrNone;
    iRows.Reset();
    return LoadBuiltIn();
}

int32_t CPhoneCaps::CleanLine(char* aLine) {
    int32_t n = 0;
    for (int32_t i = 0; aLine[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(aLine[i]);
        if (c == '\t') c = ' ';
        if (c < 32) continue;
        aLine[n++] = char(c);
    }
    while (n > 0 && static_cast<unsigned char>(aLine[n - 1]) <= ' ') --n;
    aLine[n] = 0;
    int32_t start = 0;
    while (aLine[start] == ' ') ++start;
    if (start) std::memmove(aLine, aLine + start, size_t(n - start + 1));
    return n - start;
}

void CPhoneCaps::Descramble(char* aLine, int32_t aLength) {
    for (int32_t i = 0; i < aLength; ++i) {
        const uint8_t byte = static_cast<uint8_t>(aLine[i]);
        if (byte < 32) continue;
        const uint8_t plain = byte ^ KKey[i % KKeySize];
        if (plain >= 32) aLine[i] = char(plain);
    }
}

void CPhoneCaps::Scramble(char* aLine, int32_t aLength) { Descramble(aLine, aLength); }

int32_t CPhoneCaps::ParseRow(const char* aLine) {
    if (!*aLine || *aLine == ';') return KErrNone;
    const char* maker = nullptr;
    const char* model = nullptr;
    const char* bits = nullptr;
    int32_t makerLength = 0, modelLength = 0, bitsLength = 0;
    const char* p = ReadField(aLine, maker, makerLength);
    p = ReadField(SkipSeparators(p), model, modelLength);
    (void)ReadField(SkipSeparators(p), bits, bitsLength);
    if (makerLength == 0 || modelLength == 0) return KErrNone;
    uint32_t value = 0;
    for (int32_t i = 0; i < bitsLength && bits[i] >= '0' && bits[i] <= '9'; ++i) {
        value = value * 10u + uint32_t(bits[i] - '0');
    }
    char makerText[64], modelText[64];
    CopyCut(makerText, maker, makerLength);
    CopyCut(modelText, model, modelLength);
    return AddRow(makerText, modelText, int32_t(value));
}

int32_t CPhoneCaps::ReadFile(const Tdes& aPath) {
    TOsPath path(aPath);
    std::FILE* file = path.IsEmpty() ? nullptr : platform::OpenFileStream(path.Get(), "rb");
    if (!file) return KErrNotFound;
    char line[KMaxLine + 1];
    bool header = false, scrambled = false, skipping = false;
    int32_t result = KErrNone;
    while (std::fgets(line, sizeof(line), file)) {
        const size_t read = std::strlen(line);
        const bool wasSkipping = skipping;
        skipping = read > 0 && line[read - 1] != '\n' && !std::feof(file);
        if (wasSkipping) continue;  // the rest of an over-long line
        const int32_t length = CleanLine(line);
        if (length == 0) continue;
        if (!header) {
            if (length < 15 || std::strncmp(line, "PHNCPS", 6) != 0) {
                result = KErrBadInput;
                break;
            }
            header = true;
            scrambled = line[14] == '1';
            continue;
        }
        if (scrambled) Descramble(line, length);
        if (ParseRow(line) == KErrNoMemory) {
            result = KErrNoMemory;
            break;
        }
    }
    std::fclose(file);
    if (result == KErrNone && !header) result = KErrBadInput;
    return result;
}

int32_t CPhoneCaps::SameMakerModel(const TPhoneMakerModel& aA, const TPhoneMakerModel& aB) {
    if (!aA.iMaker[0] && !aA.iModel[0] && !aB.iMaker[0] && !aB.iModel[0]) return 0;
    return std::strncmp(aA.iMaker, aB.iMaker, 64) == 0 && std::strncmp(aA.iModel, aB.iModel, 64) == 0 ? 1 : 0;
}

int32_t CPhoneCaps::IsCapable(const TPhoneMakerModel& aPhone, int32_t aMask) {
    if ((!aPhone.iMaker[0] && !aPhone.iModel[0]) || iRows.Count() == 0) return 1;
    if ((aMask & KCapsDataUse) && (StartsWith(aPhone.iMaker, "Sony Ericsson") || StartsWith(aPhone.iMaker, "BenQ Siemens"))) {
        return 0;
    }
    if ((aMask & KCapsNoPrefixRule) && (StartsWith(aPhone.iMaker, "Samsung") || StartsWith(aPhone.iMaker, "LG"))) return 0;
    if (!iLastQueryMatched && SameMakerModel(aPhone, iLastQuery)) return 1;
    if (SameMakerModel(aPhone, iLastMatch)) return (aMask & iLastMatchBits) ? 1 : 0;
    AssignMakerModel(iLastQuery, aPhone);
    iLastQueryMatched = 0;
    for (int32_t i = 0; i < iRows.Count(); ++i) {
        TPhoneMakerModel row;
        std::memcpy(row.iMaker, iRows[i].iMaker, 64);
        std::memcpy(row.iModel, iRows[i].iModel, 64);
        if (SameMakerModel(aPhone, row)) {
            AssignMakerModel(iLastMatch, row);
            iLastMatchBits = iRows[i].iBits;
            iLastQueryMatched = 1;
            return (aMask & iLastMatchBits) ? 1 : 0;
        }
    }
    return 1;
}

} // namespace bluetooth_interface
