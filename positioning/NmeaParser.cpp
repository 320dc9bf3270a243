#include "positioning/NmeaParser.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/active/Active.h"
#include "positioning/Geodesy.h"

namespace {

constexpr int64_t KAccumulateLimit = (INT64_MAX - 9) / 10;

char Upper(char aChar) { return (aChar >= 'a' && aChar <= 'z') ? char(aChar - 32) : aChar; }

bool EqualFolded(const char* aA, const char* aB) {
    for (; *aA && *aB; ++aA, ++aB) {
        if (Upper(*aA) != Upper(*aB)) return false;
    }
    return *aA == *aB;
}

// A whole field as a decimal integer (optional sign, at least one digit).
bool ParseInt(const char* aText, int64_t& aOut) {
    if (!aText) return false;
    const char* p = aText;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    if (!*p) return false;
    int64_t value = 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9' || value > KAccumulateLimit) return false;
        value = value * 10 + (*p - '0');
    }
    aOut = negative ? -value : value;
    return true;
}

bool ParseIntInRange(const char* aText, int64_t aMin, int64_t aMax, int32_t& aOut) {
    int64_t v = 0;
    if (!ParseInt(aText, v) || v < aMin || v > aMax) return false;
    aOut = int32_t(v);
    return true;
}

// The leading integer of a text (spaces and tabs skipped, optional sign).
int32_t LeadingInt(const char* aText) {
    const char* p = aText;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9' && value < 100000000; ++p) value = value * 10 + (*p - '0');
    return int32_t(negative ? -value : value);
}

bool ParseHex(const char* aText, int64_t& aOut) {
    if (!aText) return false;
    const size_t length = std::strlen(aText);
    if (length < 1 || length > 8) return false;
    int64_t value = 0;
    for (const char* p = aText; *p; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9') digit = *p - '0';
        else if (*p >= 'A' && *p <= 'F') digit = *p - 'A' + 10;
        else if (*p >= 'a' && *p <= 'f') digit = *p - 'a' + 10;
        else return false;
        value = value * 16 + digit;
    }
    aOut = value;
    return true;
}

bool IsDigit(char aChar) { return aChar >= '0' && aChar <= '9'; }

// A field of the one letter aLetter (a hemisphere, a unit).
bool IsLetter(const char* aField, char aLetter) { return aField[0] == aLetter && aField[1] == 0; }

// A field as strtod reads it. The plain form receivers write (an optional
// minus, at most 15 digits, at most one point) is the digits as an integer
// divided by a power of ten: both exact in a double, their quotient rounded
// once, which is the nearest double to the decimal, as strtod gives it.
// Anything else goes to strtod.
double DecimalField(const char* aText) {
    static constexpr double KPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = aText;
    const bool negative = *p == '-';
    if (negative) ++p;
    int64_t digits = 0;
    int32_t count = 0, decimals = -1;
    for (; *p; ++p) {
        if (*p == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (!IsDigit(*p) || count == 15) return std::strtod(aText, nullptr);
        digits = digits * 10 + (*p - '0');
        ++count;
        if (decimals >= 0) ++decimals;
    }
    if (count == 0) return std::strtod(aText, nullptr);
    const double value = double(digits) / KPowers[decimals > 0 ? decimals : 0];
    return negative ? -value : value;
}

enum ESentence { ENone, EGga, EGll, EGsa, EGsv, ERmc, EVtg };

// The talkers the parser takes, by index (Classify): GP (GPS alone), GN
// (combined systems), GL (GLONASS), GA (Galileo), GB and BD (BeiDou).
constexpr int32_t KTalkerCount = 6;
static_assert(KTalkerCount == CNmeaParser::KTalkerSlots);

// Constellations as NMEA numbers them: 1 GPS (with SBAS), 2 GLONASS,
// 3 Galileo, 4 BeiDou; 0 unknown.
int32_t TalkerSystem(int32_t aTalker) {
    switch (aTalker) {
    case 2: return 2;
    case 3: return 3;
    case 4:
    case 5: return 4;
    default: return 0;  // GP and GN may carry more than one constellation
    }
}

// A satellite number's constellation where the talker does not say.
int32_t SystemOfPrn(int32_t aPrn) {
    if (aPrn >= 1 && aPrn <= 64) return 1;
    if (aPrn >= 65 && aPrn <= 96) return 2;
    return 0;
}

// The position sentences under every talker the parser takes. The name's
// letters are compared without their case bit: a byte without it equals
// an upper-case letter only when it is that letter in either case.
ESentence Classify(const char* aName, int32_t& aTalker) {
    aTalker = -1;
    if (!aName || aName[0] != '$') return ENone;
    for (int32_t i = 1; i < 6; ++i) {
        if (!aName[i]) return ENone;
    }
    if (aName[6]) return ENone;
    const auto folded = [aName](int32_t aAt) { return uint32_t(uint8_t(aName[aAt]) & 0xDF); };
    switch ((folded(1) << 8) | folded(2)) {
    case ('G' << 8) | 'P': aTalker = 0; break;
    case ('G' << 8) | 'N': aTalker = 1; break;
    case ('G' << 8) | 'L': aTalker = 2; break;
    case ('G' << 8) | 'A': aTalker = 3; break;
    case ('G' << 8) | 'B': aTalker = 4; break;
    case ('B' << 8) | 'D': aTalker = 5; break;
    default: return ENone;
    }
    switch ((folded(3) << 16) | (folded(4) << 8) | folded(5)) {
    case ('G' << 16) | ('G' << 8) | 'A': return EGga;
    case ('G' << 16) | ('L' << 8) | 'L': return EGll;
    case ('G' << 16) | ('S' << 8) | 'A': return EGsa;
    case ('G' << 16) | ('S' << 8) | 'V': return EGsv;
    case ('R' << 16) | ('M' << 8) | 'C': return ERmc;
    case ('V' << 16) | ('T' << 8) | 'G': return EVtg;
    default: return ENone;
    }
}

} // namespace

bool NmeaParseFixed(const char* aText, int32_t aDecimals, int64_t& aOut, int64_t aMin, int64_t aMax) {
    if (!aText) return false;
    const char* p = aText;
    const bool negative = *p == '-';
    if (negative) ++p;
    int64_t value = 0;
    bool point = false;
    int32_t decimals = 0;
    bool roundUp = false;
    for (; *p; ++p) {
        const char c = *p;
        if (c == '.') {
            if (point) return false;
            point = true;
            continue;
        }
        if (!IsDigit(c)) return false;
        if (point && decimals == aDecimals) {
            // The first digit beyond the kept decimals rounds; nothing after
            // it is looked at.
            roundUp = c > '4';
            break;
        }
        if (value > KAccumulateLimit) return false;
        value = value * 10 + (c - '0');
        if (point) ++decimals;
    }
    for (; decimals < aDecimals; ++decimals) {
        if (value > KAccumulateLimit) return false;
        value *= 10;
    }
    if (roundUp) ++value;
    if (negative) value = -value;
    if (aMin != aMax && (value < aMin || value > aMax)) return false;
    aOut = value;
    return true;
}

int32_t NmeaPlainRun(const char* aBytes, int32_t aCount, bool aDollar) {
    int32_t at = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time where the processor compares them at once.
    {
        const __m128i newline = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), nul = _mm_setzero_si128(),
                      dollar = _mm_set1_epi8(aDollar ? '$' : '\n');
        for (; at + 16 <= aCount; at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(aBytes + at));
            const __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, newline), _mm_cmpeq_epi8(bytes, cr)),
                                               _mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, dollar)));
            const uint32_t mask = uint32_t(_mm_movemask_epi8(marks));
            if (mask) return at + std::countr_zero(mask);
        }
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        // A byte's top bit is set where it equals the byte looked for,
        // exactly (no carries between bytes).
        constexpr uint64_t KOnes = 0x0101010101010101ULL, KLow = 0x7F7F7F7F7F7F7F7FULL;
        const auto equal = [](uint64_t aWord, uint8_t aByte) {
            const uint64_t t = aWord ^ (KOnes * aByte);
            return ~(((t & KLow) + KLow) | t | KLow);
        };
        for (; at + 8 <= aCount; at += 8) {
            uint64_t word = 0;
            std::memcpy(&word, aBytes + at, sizeof word);
            uint64_t marks = equal(word, '\n') | equal(word, '\r') | equal(word, 0);
            if (aDollar) marks |= equal(word, '$');
            if (marks) return at + std::countr_zero(marks) / 8;
        }
    }
    for (; at < aCount; ++at) {
        const char c = aBytes[at];
        if (c == '\n' || c == '\r' || c == 0 || (aDollar && c == '$')) break;
    }
    return at;
}

CNmeaParser::CNmeaParser(TGpsFix* aDestination) : iDestination(aDestination) {
    iWorking.Clear();
    iEpoch.Clear();
    iEpochClosed = 0;
    std::memset(iGsvTable, 0, sizeof iGsvTable);
    std::memset(iGsvSystems, 0, sizeof iGsvSystems);
    std::memset(iUsedPrns, 0, sizeof iUsedPrns);
    std::memset(iUsedSystems, 0, sizeof iUsedSystems);
    std::memset(iFields, 0, sizeof iFields);
    std::memset(iFieldBuffer, 0, sizeof iFieldBuffer);
    iBuffer[0] = 0;
}

int32_t CNmeaParser::FeedText(const char* aText) {
    int32_t result = 1;
    for (const char* p = aText; *p; ++p) result &= FeedChar(*p, 0);
    return result;
}

int32_t CNmeaParser::FeedBytes(const char* aBytes, int32_t aCount) { return Feed(aBytes, aCount, false) >= 0 ? 1 : 0; }

int32_t CNmeaParser::FeedUntilClosed(const char* aBytes, int32_t aCount) {
    const int32_t taken = Feed(aBytes, aCount, true);
    return taken < 0 ? -taken - 1 : taken;
}

void CNmeaParser::FinishInput() {
    if (iFill > 0) Flush();
    CloseEpoch();
}

bool CNmeaParser::TakeClosedEpoch(TGpsFix& aOut) {
    if (!iClosedReady) return false;
    aOut = iClosed[0];
    --iClosedReady;
    for (int32_t i = 0; i < iClosedReady; ++i) iClosed[i] = iClosed[i + 1];
    return true;
}

// The bytes taken; with aStopWhenClosed it stops after the sentence that
// closed an epoch. A refused sentence makes the result negative (-taken - 1).
int32_t CNmeaParser::Feed(const char* aBytes, int32_t aCount, bool aStopWhenClosed) {
    int32_t result = 1;
    int32_t i = 0;
    while (i < aCount) {
        if (aStopWhenClosed && iClosedReady) break;
        if (iFill == 0) {
            // Outside a sentence everything up to the next "$" is dropped.
            const void* dollar = std::memchr(aBytes + i, '$', size_t(aCount - i));
            if (!dollar) {
                i = aCount;
                break;
            }
            i = int32_t(static_cast<const char*>(dollar) - aBytes);
        } else {
            // Inside one: the run up to the next delimiter is taken whole,
            // as far as the buffer has room before its forced flush.
            const int32_t room = KBufferSize - 1 - iFill;
            const int32_t limit = aCount - i < room ? aCount : i + room;
            const int32_t end = i + NmeaPlainRun(aBytes + i, limit - i, true);
            if (end > i) {
                std::memcpy(iBuffer + iFill, aBytes + i, size_t(end - i));
                iFill += end - i;
                i = end;
                continue;
            }
        }
        result &= FeedChar(aBytes[i], aBytes[i] == 0);
        ++i;
    }
    return result ? i : -i - 1;
}

int32_t CNmeaParser::FeedChar(char aChar, int32_t aIsDelimiter) {
    int32_t result = 1;
    if (aChar == '$') iSentenceTime = TickCountMs();
    const bool lineEnd = aChar == '\n' || aChar == '\r' || aIsDelimiter;
    if ((lineEnd || aChar == '$') && iFill > 0) result &= Flush();
    if (lineEnd) return result;
    if (iFill == 0 && aChar != '$') return result;
    if (iFill >= KBufferSize - 1) result &= Flush();
    iBuffer[iFill++] = aChar;
    return result;
}

int32_t CNmeaParser::Flush() {
    const int32_t length = iFill;
    iBuffer[length] = 0;
    iFill = 0;
    const int32_t taken = ProcessText(iBuffer, length);
    if (!taken) {
        if (iSentenceEmptyNoFix) ++iEmptyNoFix;
        else ++iRefused;
    }
    return taken;
}

int32_t CNmeaParser::TakeNewEpoch() {
    const int32_t value = iNewEpoch;
    iNewEpoch = 0;
    return value;
}

int32_t CNmeaParser::ProcessSentence(const char* aSentence) {
    return ProcessSentence(aSentence, int32_t(std::strlen(aSentence)));
}

int32_t CNmeaParser::ProcessSentence(const char* aSentence, int32_t aLength) {
    // The parser cuts its fields in the text it reads: a caller's text is
    // read from a copy (one too long is refused before it is looked at).
    iSentenceEmptyNoFix = false;
    int32_t trimmed = aLength;
    while (trimmed > 0 && static_cast<unsigned char>(aSentence[trimmed - 1]) < ' ') --trimmed;
    if (trimmed >= KSentenceMax) return 0;
    std::memcpy(iFieldBuffer, aSentence, size_t(trimmed));
    iFieldBuffer[trimmed] = 0;
    return ProcessText(iFieldBuffer, trimmed);
}

int32_t CNmeaParser::ProcessText(char* aSentence, int32_t aLength) {
    iSentenceEmptyNoFix = false;
    int32_t trimmed = aLength;
    while (trimmed > 0 && static_cast<unsigned char>(aSentence[trimmed - 1]) < ' ') --trimmed;
    if (trimmed >= KSentenceMax) return 0;
    int32_t end = trimmed;
    int32_t star = -1;
    for (int32_t i = trimmed - 1; i >= 1; --i) {
        if (aSentence[i] == '*') {
            star = i;
            break;
        }
    }
    if (star > 0) {
        if (trimmed - star - 1 < 2) return 0;
        // The checksum is the exclusive or of the bytes between "$" and
        // "*": eight at a time, then the eight folded into one.
        uint64_t words = 0;
        int32_t i = 1;
        for (; i + 8 <= star; i += 8) {
            uint64_t word = 0;
            std::memcpy(&word, aSentence + i, sizeof word);
            words ^= word;
        }
        words ^= words >> 32;
        words ^= words >> 16;
        words ^= words >> 8;
        uint8_t sum = uint8_t(words);
        for (; i < star; ++i) sum ^= uint8_t(aSentence[i]);
        static const char KHex[] = "0123456789ABCDEF";
        if (Upper(aSentence[star + 1]) != KHex[sum >> 4] || Upper(aSentence[star + 2]) != KHex[sum & 15]) return 0;
        end = star;
    } else if (iChecksummed) {
        // A receiver that writes checksums writes them on every sentence:
        // one without is one whose "*" was lost with whatever else the line
        // lost, and nothing of it can be trusted.
        return 0;
    }
    if (aSentence[0] != '$' || trimmed < 8) return 0;
    if (star > 0) iChecksummed = 1;
    Split(aSentence, end);
    return Dispatch();
}

int32_t CNmeaParser::Split(char* aSentence, int32_t aLength) {
    char* buffer = aSentence;
    buffer[aLength] = 0;
    const char** fields = iFields;
    int32_t count = 0, start = 0;
    // Each comma cuts a field off, until the last field takes the rest; an
    // empty field is null.
    const auto cut = [&](int32_t aAt) {
        buffer[aAt] = 0;
        fields[count++] = aAt > start ? buffer + start : nullptr;
        start = aAt + 1;
    };
#if defined(__SSE2__)
    // Sixty-four characters at a time, sixteen to a comparison: the commas
    // of a block found at once, so that the walk branches once per comma
    // and once per block (a sentence is one or two) rather than once per
    // character. The buffer has room for the last block's bytes beyond the
    // sentence.
    static_assert(KFieldBufferSize >= (KSentenceMax + 63) / 64 * 64 && KBufferSize >= (KSentenceMax + 63) / 64 * 64);
    const __m128i commas = _mm_set1_epi8(',');
    const auto commasOf = [&commas](const char* aBytes) {
        return uint64_t(uint32_t(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(aBytes)), commas))));
    };
    for (int32_t at = 0; at < aLength && count < KMaxFields - 1; at += 64) {
        uint64_t marks = commasOf(buffer + at) | commasOf(buffer + at + 16) << 16 | commasOf(buffer + at + 32) << 32 |
                         commasOf(buffer + at + 48) << 48;
        if (aLength - at < 64) marks &= (uint64_t(1) << (aLength - at)) - 1;
        for (; marks && count < KMaxFields - 1; marks &= marks - 1) cut(at + std::countr_zero(marks));
    }
#else
    for (int32_t i = 0; i < aLength && count < KMaxFields - 1; ++i) {
        if (buffer[i] == ',') cut(i);
    }
#endif
    fields[count++] = aLength > start ? buffer + start : nullptr;
    for (int32_t i = count; i < KMaxFields; ++i) fields[i] = nullptr;
    iFieldCount = count;
    return count;
}

int32_t CNmeaParser::Dispatch() {
    const int32_t n = iFieldCount;
    const char* name = iFields[0];
    iWorking.iReceiveTime = iSentenceTime;
    iWorking.iFixFlags = KFixTimestamps;
    iUsedStatement = ENone;
    const ESentence kind = Classify(name, iTalker);
    // Only a proprietary sentence ("$P...") can be one of the receivers' own.
    const bool proprietary = name && name[0] && Upper(name[1]) == 'P';
    const bool isPvkr105 = proprietary && EqualFolded(name, "$PVKR105");
    if (iGsvExpected > 0 && !(kind == EGsv && n >= 8) && !isPvkr105) {
        iGsvExpected = 0;
        iGsvFill = iGsvBase;  // the unfinished sequence's entries are dropped
        iGsvOrderStale = true;
    }
    int32_t ok = 1;
    if (isPvkr105) ok = HandlePvkr105();
    else if (proprietary && EqualFolded(name, "$PVKR106")) ok = HandlePvkr106();
    else if (proprietary && EqualFolded(name, "$PGLOR")) ok = HandlePglor();
    else {
        switch (kind) {
        case EGga: ok = HandleGga(); break;
        case EGll: ok = HandleGll(); break;
        case EGsa: ok = HandleGsa(); break;
        case EGsv: ok = HandleGsv(); break;
        case ERmc: ok = HandleRmc(); break;
        case EVtg: ok = HandleVtg(); break;
        case ENone: break;  // taken, nothing parsed
        }
    }
    if (!ok) return 0;
    Merge();
    // What may end a cycle: a position sentence, a satellites-in-view
    // sequence only with its last message.
    if (kind != ENone && iTalker >= 0 && (kind != EGsv || iGsvExpected == 0)) {
        RememberSentence(int32_t(kind));
    }
    return 1;
}

void CNmeaParser::RememberSentence(int32_t aKind) {
    const int32_t key = aKind * KTalkerCount + iTalker;
    iLastMerged = key;
    if (!iEpochClosed && key == iCycleEnder) CloseEpoch();
}

// ---- field parsers ------------------------------------------------------------

int32_t CNmeaParser::ParseTime(const char* aField) {
    if (!aField) return 0;
    const int32_t length = int32_t(std::strlen(aField));
    if (length < 5) return 0;
    const char* dot = std::strchr(aField, '.');
    const int32_t point = dot ? int32_t(dot - aField) : length;
    if (point < 5) return 0;
    for (int32_t i = 0; i < point; ++i) {
        if (!IsDigit(aField[i])) return 0;
    }
    int64_t fraction = 0;
    int32_t fractionDigits = 0;
    bool tooLarge = false;
    if (dot) {
        for (const char* p = dot + 1; *p; ++p) {
            if (!IsDigit(*p)) return 0;
            if (fraction > 999999) tooLarge = true;
            else fraction = fraction * 10 + (*p - '0');
            ++fractionDigits;
        }
    }
    int32_t microseconds;
    if (fractionDigits <= 6) {
        microseconds = int32_t(fraction);
        for (int32_t i = fractionDigits; i < 6; ++i) microseconds *= 10;
    } else {
        microseconds = (tooLarge || fraction > 999999) ? 0 : int32_t(fraction);
    }
    char digits[6];
    int32_t count = 0;
    if (point == 7 && length > 11 && aField[4] == '0') {
        // A seven-digit field with a stray 0 in the fifth place.
        for (int32_t i = 0; i < 7; ++i) {
            if (i != 4) digits[count++] = aField[i];
        }
    } else {
        count = point < 6 ? point : 6;
        std::memcpy(digits, aField, size_t(count));
    }
    int32_t hour = (digits[0] - '0') * 10 + (digits[1] - '0');
    int32_t minute = (digits[2] - '0') * 10 + (digits[3] - '0');
    int32_t second = digits[4] - '0';
    if (count == 6) second = second * 10 + (digits[5] - '0');
    minute += second / 60;
    second %= 60;
    hour += minute / 60;
    minute %= 60;
    hour %= 24;
    iWorking.iDateTime.iHour = hour;
    iWorking.iDateTime.iMinute = minute;
    iWorking.iDateTime.iSecond = second;
    iWorking.iDateTime.iMicroSecond = microseconds;
    iWorking.iFixFlags |= KFixTime;
    return 1;
}

int32_t CNmeaParser::ParseDate(const char* aField) {
    if (!aField || std::strlen(aField) != 6) return 0;
    for (int32_t i = 0; i < 6; ++i) {
        if (!IsDigit(aField[i])) return 0;
    }
    const int32_t day = (aField[0] - '0') * 10 + (aField[1] - '0');
    const int32_t month = (aField[2] - '0') * 10 + (aField[3] - '0');
    const int32_t year = (aField[4] - '0') * 10 + (aField[5] - '0');
    if (day >= 1 && day <= 31) iWorking.iDateTime.iDay = day - 1;
    if (month >= 1 && month <= 12) iWorking.iDateTime.iMonth = month - 1;
    iWorking.iDateTime.iYear = year < 80 ? 2000 + year : 1900 + year;
    iWorking.iFixFlags |= KFixDate;
    return 1;
}

int32_t CNmeaParser::ParseStatus(const char* aField) {
    if (!aField || aField[1] != 0) return 0;
    const char c = Upper(aField[0]);
    int32_t valid;
    if (IsDigit(c)) valid = c != '0' && c != '6';
    else if (c == 'A') valid = 1;
    else if (c == 'V') valid = 0;
    else return 0;
    if (iForceInvalid) valid = 0;
    iWorking.iPositionValid = valid;
    iWorking.iFixFlags |= KFixStatus;
    return 1;
}

int32_t CNmeaParser::ParsePosition(int32_t aFirstField) {
    const char* lat = Field(aFirstField);
    const char* ns = Field(aFirstField + 1);
    const char* lon = Field(aFirstField + 2);
    const char* ew = Field(aFirstField + 3);
    if (!lat || !ns || !lon || !ew) return 0;
    int64_t latitude = 0, longitude = 0;
    if (!NmeaParseFixed(lat, 4, latitude, 0, 2147483647) || !NmeaParseFixed(lon, 4, longitude, 0, 2147483647)) {
        return 0;
    }
    if (IsLetter(ew, 'W')) longitude = -longitude;
    if (IsLetter(ns, 'S')) latitude = -latitude;
    iWorking.iLongitude = int32_t(longitude);
    iWorking.iLatitude = int32_t(latitude);
    iWorking.iFixFlags |= KFixPosition;
    return 1;
}

int32_t CNmeaParser::ParseSpeed(const char* aValue, const char* aUnit) {
    int64_t v = 0;
    if (!aValue || !aUnit || !NmeaParseFixed(aValue, 3, v)) return 0;
    // Values beyond any speed are refused before they can overflow.
    if (v > 1000000000000LL || v < -1000000000000LL) return 0;
    // A receiver reports no speed above 1,000 knots: a field beyond it was
    // damaged on its way.
    const int64_t knots = IsLetter(aUnit, 'K') ? v * 1000 / 1852 : v;
    if (knots > KMaxSpeedKnots * 1000 || knots < -KMaxSpeedKnots * 1000) return 0;
    if (IsLetter(aUnit, 'K')) {
        iWorking.iSpeedKmh = int32_t((v + 499) / 1000);
        iWorking.iSpeedMs = double(v) / 1000 / 3.6;
    } else if (IsLetter(aUnit, 'N')) {
        iWorking.iSpeedKmh = int32_t((v * 1852 + 499999) / 1000000);
        iWorking.iSpeedMs = double(v) * 1852 / 3.6 / 1000000;
    } else {
        return 0;
    }
    iWorking.iFixFlags |= KFixSpeed;
    return 1;
}

int32_t CNmeaParser::ParseHeading(const char* aField) {
    int64_t h = 0;
    if (!NmeaParseFixed(aField, 2, h)) return 0;
    if (h == 36000) h = 0;
    if (h < 0 || h > 35999) return 0;
    iWorking.iHeading = int32_t(h);
    iWorking.iFixFlags |= KFixHeading;
    return 1;
}

int32_t CNmeaParser::ParseAltitude(const char* aField) {
    int64_t a = 0;
    if (!NmeaParseFixed(aField, 2, a, -200000000000LL, 200000000000LL)) return 0;
    iWorking.iAltitude = int32_t(a < 0 ? (a - 50) / 100 : (a + 50) / 100);
    iWorking.iFixFlags |= KFixAltitude;
    return 1;
}

// ---- sentence handlers ----------------------------------------------------------

// A sentence whose status says there is no fix and that a receiver which
// has not yet found one sends with every other field empty (or with its
// time alone, where the time cannot be placed): it cannot be merged, and is
// no damage either. Returns 0.
int32_t CNmeaParser::EmptyNoFix(const char* aStatus) {
    if (aStatus && !aStatus[1] && (Upper(aStatus[0]) == 'V' || aStatus[0] == '0')) iSentenceEmptyNoFix = true;
    return 0;
}

int32_t CNmeaParser::HandleGga() {
    if (iFieldCount <= 10) return 0;
    if (!Field(1)) return EmptyNoFix(Field(6));
    if (!ParseTime(Field(1)) || !ParseStatus(Field(6))) return 0;
    // Satellites in use: the only count a receiver that sends no
    // satellites-in-use list gives, and not bounded by the list's 12.
    int32_t inUse = 0;
    if (ParseIntInRange(Field(7), 0, 999, inUse)) {
        iWorking.iSatellitesUsed = inUse;
        iUsedStatement = EGga;
    }
    if (!iWorking.iPositionValid) return 1;
    if (!ParsePosition(2) || !Field(8) || !ParseAltitude(Field(9))) return 0;
    iWorking.iHdop = DecimalField(Field(8));
    iWorking.iFixFlags |= KFixHdop;
    // A fix quality with no satellite in use is no fix a receiver can stand
    // by: this sentence says nothing about validity, the epoch's others do.
    int64_t used = 0;
    if (ParseInt(Field(7), used) && used == 0) iWorking.iFixFlags &= ~KFixStatus;
    return 1;
}

int32_t CNmeaParser::HandleGll() {
    if (iFieldCount <= 6) return 0;
    if (!Field(5)) return EmptyNoFix(Field(6));
    if (!ParseTime(Field(5)) || !ParseStatus(Field(6))) return 0;
    return iWorking.iPositionValid ? ParsePosition(1) : 1;
}

int32_t CNmeaParser::HandleRmc() {
    if (iFieldCount <= 9) return 0;
    if (!Field(1)) return EmptyNoFix(Field(2));
    // A receiver without a fix that keeps its clock sends the time and the
    // status alone: without a date the time cannot be placed, and nothing
    // of it is damaged either.
    bool empty = true;
    for (int32_t f = 3; f <= 9 && empty; ++f) empty = !Field(f);
    if (empty) return EmptyNoFix(Field(2));
    if (!ParseTime(Field(1)) || !ParseDate(Field(9))) return 0;
    const char* status = Field(2);
    if (!status || status[1] != 0) return 0;
    const char s = Upper(status[0]);
    if (s != 'A' && s != 'V') return 0;
    iWorking.iPositionValid = (s == 'A' && !iForceInvalid) ? 1 : 0;
    iWorking.iFixFlags |= KFixStatus;
    if (!iWorking.iPositionValid && !iForceInvalid) return 1;
    if (!ParsePosition(3)) return 0;
    if (Field(7) && !ParseSpeed(Field(7), "N")) return 0;
    if (!Field(8)) {
        // No course: standing still keeps the previous heading.
        if (iWorking.iSpeedKmh == 0) iWorking.iFixFlags |= KFixHeading;
        return 1;
    }
    return ParseHeading(Field(8));
}

int32_t CNmeaParser::HandleVtg() {
    if (iFieldCount <= 8) return 0;
    const char* course = Field(1);
    const char* knots = Field(5);
    const char* kmh = Field(7);
    if (!course && !knots && !kmh) return 1;
    if (course && !ParseHeading(course)) return 0;
    if (!knots && !kmh) return 0;
    if (knots && ParseSpeed(knots, Field(6))) return 1;
    return kmh && ParseSpeed(kmh, Field(8)) ? 1 : 0;
}

int32_t CNmeaParser::HandleGsa() {
    if (iFieldCount < 18 || !Field(2)) return 0;
    const int32_t mode = LeadingInt(Field(2));
    iWorking.iFixFlags |= KFixStatus;
    iWorking.iPositionValid = (mode > 1 && !iForceInvalid) ? 1 : 0;
    iWorking.iFixMode = mode;
    // A receiver that tracks several constellations sends one GSA for each:
    // the list gathers them until a sentence with a time of day ends the
    // cycle, or a constellation comes again.
    int32_t system = TalkerSystem(iTalker);
    int32_t systemId = 0;
    if (ParseIntInRange(Field(18), 1, 15, systemId)) system = systemId;
    int32_t prns[12];
    int32_t count = 0;
    for (int32_t i = 3; i <= 14; ++i) {
        int64_t prn = 0;
        if (ParseInt(Field(i), prn) && prn >= INT32_MIN && prn <= INT32_MAX) prns[count++] = int32_t(prn);
    }
    const int32_t key = system ? system : (count > 0 ? SystemOfPrn(prns[0]) : 0);
    if (iTimeSinceGsa || (key && (iUsedListSystems & (1u << key)))) {
        iUsedCount = 0;
        iUsedListSystems = 0;
    }
    iTimeSinceGsa = 0;
    if (key) iUsedListSystems |= 1u << key;
    for (int32_t i = 0; i < count && iUsedCount < KMaxUsedPrns; ++i) {
        iUsedSystems[iUsedCount] = system ? system : SystemOfPrn(prns[i]);
        iUsedPrns[iUsedCount++] = prns[i];
    }
    RefreshUsedFlags();
    SelectSatellites();
    if (iForceInvalid) {
        for (TGpsSatellite& s : iWorking.iSatellites) s.iUsed = 0;
        iUsedCount = 0;
    }
    // The whole list of the cycle so far, every constellation's.
    iWorking.iSatellitesUsed = iUsedCount;
    iUsedStatement = EGsa;
    iWorking.iFixFlags |= KFixSatellites;
    if (!Field(15) && !Field(16) && !Field(17)) return 1;
    iWorking.iPdop = Field(15) ? DecimalField(Field(15)) : 0;
    iWorking.iFixFlags |= KFixPdop;
    if (!Field(16)) return 0;
    iWorking.iHdop = DecimalField(Field(16));
    iWorking.iFixFlags |= KFixHdop;
    iWorking.iVdop = Field(17) ? DecimalField(Field(17)) : 0;
    iWorking.iFixFlags |= KFixVdop;
    return 1;
}

int32_t CNmeaParser::HandleGsv() {
    const int32_t n = iFieldCount;
    if (n < 8) return 0;
    iGsvOrderStale = true;  // whatever follows may change the table
    int32_t total = 0, number = 0, inView = 0;
    if (!ParseIntInRange(Field(1), 0, 8, total) || !ParseIntInRange(Field(2), 0, 8, number) ||
        !ParseIntInRange(Field(3), 0, 32, inView)) {
        return 0;
    }
    if (number < total && n < 20) return 0;
    if (number == total && n < (inView - 4 * number) * 4 + 20) return 0;
    if (number > total) return 0;
    bool ours = iGsvExpected > 0;  // a sequence of this sentence's runs
    if (iGsvExpected == 0 && number == 1 && 4 * total >= inView) {
        // A receiver that tracks several constellations sends a sequence
        // for each: the table gathers them until a sentence with a time of
        // day ends the cycle, or a talker comes again.
        if (iTimeSinceGsv || (iTalker >= 0 && (iGsvTalkers & (1u << iTalker)))) {
            iGsvFill = 0;
            iGsvTalkers = 0;
        }
        iTimeSinceGsv = 0;
        if (iTalker >= 0) iGsvTalkers |= 1u << iTalker;
        iGsvSystem = TalkerSystem(iTalker);
        iGsvExpected = total;
        iGsvReceived = 0;
        iGsvInView = inView;
        iInViewKnown = 1;
        iGsvBase = iGsvFill;
        const int32_t reserved = inView < KGpsFixSatelliteCount ? inView : KGpsFixSatelliteCount;
        iGsvFill = iGsvBase + reserved < KGsvTableSize ? iGsvBase + reserved : KGsvTableSize;
        for (int32_t i = iGsvBase; i < iGsvFill; ++i) {
            iGsvTable[i] = TGpsSatellite{};
            iGsvSystems[i] = 0;
        }
        ours = true;
    }
    ++iGsvReceived;
    const bool abandoned = total != iGsvExpected || inView != iGsvInView || number != iGsvReceived;
    if (abandoned) {
        iGsvExpected = 0;
        if (ours) iGsvFill = iGsvBase;
        return 0;
    }
    const int32_t groups = (n - 4) / 4;
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t at = 4 * (number - 1) + g;
        if (at < 0) continue;
        if (at >= KGpsFixSatelliteCount || iGsvBase + at >= iGsvFill) break;
        TGpsSatellite& s = iGsvTable[iGsvBase + at];
        int64_t prn = 0;
        s.iPrn = (ParseInt(Field(4 + 4 * g), prn) && prn >= INT32_MIN && prn <= INT32_MAX) ? int32_t(prn) : 0;
        iGsvSystems[iGsvBase + at] = iGsvSystem ? iGsvSystem : SystemOfPrn(s.iPrn);
        s.iUsed = 0;
        if (!ParseIntInRange(Field(5 + 4 * g), 0, 90, s.iElevation)) s.iElevation = -1;
        if (!ParseIntInRange(Field(6 + 4 * g), 0, 359, s.iAzimuth)) s.iAzimuth = -1;
        if (!ParseIntInRange(Field(7 + 4 * g), 0, 99, s.iSnr)) s.iSnr = -1;
    }
    if (iGsvReceived < iGsvExpected || iGsvReceived > 8) return 1;
    RefreshUsedFlags();
    SelectSatellites();
    iWorking.iFixFlags |= KFixSatellites;
    iGsvExpected = 0;
    return 1;
}

int32_t CNmeaParser::HandlePglor() {
    if (iFieldCount < 2 || !Field(1)) return 0;
    const char* kind = Field(1);
    if (!std::strcmp(kind, "FIX") || !std::strcmp(kind, "SIO") || !std::strcmp(kind, "CPU") ||
        !std::strcmp(kind, "PFM")) {
        return 1;
    }
    if (std::strcmp(kind, "STA") != 0 || iFieldCount < 10) return 0;
    int32_t status1 = 0, status2 = 0;
    if (!ParseIntInRange(Field(7), INT32_MIN, INT32_MAX, status1) ||
        !ParseIntInRange(Field(8), INT32_MIN, INT32_MAX, status2)) {
        return 0;
    }
    iWorking.iReceiverStatus1 = status1;
    iWorking.iReceiverStatus2 = status2;
    iWorking.iFixFlags |= KFixReceiverStatus1 | KFixReceiverStatus2;
    return 1;
}

int32_t CNmeaParser::HandlePvkr105() {
    if (iFieldCount <= 2) return 0;
    int64_t seconds = 0, microseconds = 0;
    const bool ok = iHexMode ? (ParseHex(Field(1), seconds) && ParseHex(Field(2), microseconds))
                             : (ParseInt(Field(1), seconds) && ParseInt(Field(2), microseconds));
    if (!ok || seconds > 1000000000000LL || seconds < -1000000000000LL) return 0;
    iWorking.iGpsTime = seconds * 1000 + microseconds / 1000;
    iLastGpsTime = iWorking.iGpsTime;
    iWorking.iFixFlags |= KFixGpsTime;
    return 1;
}

int32_t CNmeaParser::HandlePvkr106() {
    if (iFieldCount < 13) return 0;
    int64_t version = 0;
    if (!ParseInt(Field(8), version)) return 0;
    if (version > 900) iHexMode = 1;
    return 1;
}

// ---- satellites -------------------------------------------------------------------

void CNmeaParser::RefreshUsedFlags() {
    // The numbers below 256 that the list holds, as bits, one set for the
    // satellites of each constellation a table entry can name (0 unknown,
    // 1 to 4) as it is matched: numbers repeat across constellations, so
    // both must agree where both are known. An entry of no constellation
    // matches any of the number; one of a constellation matches those of
    // its own and those of none. Numbers outside the sets are looked for
    // in the list.
    uint64_t any[4] = {}, bySystem[KTableSystems][4] = {};
    for (int32_t i = 0; i < iUsedCount; ++i) {
        const int32_t prn = iUsedPrns[i];
        if (prn <= 0 || prn >= 256) continue;
        const uint64_t bit = uint64_t(1) << (prn & 63);
        any[prn >> 6] |= bit;
        const int32_t system = iUsedSystems[i];
        if (system >= 0 && system < KTableSystems) bySystem[system][prn >> 6] |= bit;
    }
    uint64_t match[KTableSystems][4];
    for (int32_t w = 0; w < 4; ++w) {
        match[0][w] = any[w];
        for (int32_t g = 1; g < KTableSystems; ++g) match[g][w] = bySystem[0][w] | bySystem[g][w];
    }
    for (int32_t k = 0; k < iGsvFill; ++k) {
        TGpsSatellite& s = iGsvTable[k];
        const int32_t prn = s.iPrn;
        const int32_t system = iGsvSystems[k];
        if (prn > 0 && prn < 256 && system >= 0 && system < KTableSystems) {
            s.iUsed = int32_t((match[system][prn >> 6] >> (prn & 63)) & 1);
            continue;
        }
        s.iUsed = 0;
        if (prn == 0) continue;
        for (int32_t i = 0; i < iUsedCount; ++i) {
            if (iUsedPrns[i] == prn && (iUsedSystems[i] == 0 || system == 0 || iUsedSystems[i] == system)) {
                s.iUsed = 1;
                break;
            }
        }
    }
}

void CNmeaParser::SelectSatellites() {
    if (!iInViewKnown) return;
    // The fix carries the first of the table in this order: those used
    // first, then the higher, then the lower numbers, the table's own order
    // among equals. A receiver sends the table again with every GSA of each
    // constellation, which changes only which are used: the order without
    // that is kept from one to the next until the table changes, and the
    // used ones are then taken from it before the others.
    const int32_t candidates = iGsvFill < KGsvTableSize ? iGsvFill : KGsvTableSize;
    if (iGsvOrderStale) {
        // The order as one number per entry, larger first: the elevation
        // (-1 unknown to 90, which seven bits hold), then the lower satellite
        // number, then the earlier entry, so that no two are equal.
        static_assert(KGsvTableSize <= 64);
        uint64_t keys[KGsvTableSize];
        for (int32_t i = 0; i < candidates; ++i) {
            const TGpsSatellite& a = iGsvTable[i];
            const uint64_t elevation = uint64_t(std::clamp(a.iElevation, -1, 126) + 1);
            const uint64_t key = (elevation << 38) | (uint64_t(~(uint32_t(a.iPrn) ^ 0x80000000u)) << 6) | uint64_t(63 - i);
            int32_t at = i;
            while (at > 0 && key > keys[at - 1]) {
                keys[at] = keys[at - 1];
                --at;
            }
            keys[at] = key;
        }
        for (int32_t i = 0; i < candidates; ++i) iGsvOrder[i] = uint8_t(63 - (keys[i] & 63));
        iGsvOrderStale = false;
    }
    // The used ones in order, then the others, each list written without a
    // branch on the flag.
    uint8_t used[KGsvTableSize], unused[KGsvTableSize];
    int32_t usedCount = 0, unusedCount = 0;
    for (int32_t i = 0; i < candidates; ++i) {
        const uint8_t entry = iGsvOrder[i];
        const int32_t isUsed = iGsvTable[entry].iUsed != 0;
        used[usedCount] = entry;
        unused[unusedCount] = entry;
        usedCount += isUsed;
        unusedCount += 1 - isUsed;
    }
    const int32_t kept = candidates < KGpsFixSatelliteCount ? candidates : KGpsFixSatelliteCount;
    const int32_t fromUsed = usedCount < kept ? usedCount : kept;
    for (int32_t k = 0; k < fromUsed; ++k) iWorking.iSatellites[k] = iGsvTable[used[k]];
    for (int32_t k = fromUsed; k < kept; ++k) iWorking.iSatellites[k] = iGsvTable[unused[k - fromUsed]];
    std::memset(iWorking.iSatellites + kept, 0, sizeof(TGpsSatellite) * size_t(KGpsFixSatelliteCount - kept));
    iWorking.iSatelliteCount = kept;
}

// ---- merging and publishing ----------------------------------------------------------

void CNmeaParser::Merge() {
    const uint32_t w = iWorking.iFixFlags;
    TDateTime& et = iEpoch.iDateTime;
    const TDateTime& wt = iWorking.iDateTime;
    bool newEpoch = false;
    if (w & KFixTime) {
        if (iEpoch.iFixFlags & KFixTime) {
            newEpoch = et.iHour != wt.iHour || et.iMinute != wt.iMinute || et.iSecond != wt.iSecond ||
                       et.iMicroSecond != wt.iMicroSecond;
        } else {
            // Before the first time of day (a receiver starting cold says
            // "no fix" without one) an epoch already handed on is over too:
            // the first timed sentence begins the next.
            newEpoch = iEpochPublished != 0;
        }
        iTimeSinceGsa = 1;
        iTimeSinceGsv = 1;
    }
    if (newEpoch) {
        CloseEpoch();
        iCycleEnder = iLastMerged;
        iEpoch.iFixFlags = 0;  // a new epoch; its values stay until overwritten
        iEpochPublished = 0;
        iEpochClosed = 0;
        iEpochStatusTimed = 0;
        iEpoch.iPositionValid = 0;  // no statement yet
        iEpochUsedFromList = 0;
        for (int32_t& used : iEpochGgaUsed) used = -1;
    }
    uint32_t& e = iEpoch.iFixFlags;
    if ((w & KFixPosition) && (iWorking.iLongitude != 0 || iWorking.iLatitude != 0)) {
        iEpoch.iLongitude = iWorking.iLongitude;
        iEpoch.iLatitude = iWorking.iLatitude;
        e |= KFixPosition;
    }
    if (w & KFixDate) {
        et = wt;
        e |= KFixDate | KFixTime;
    } else if (w & KFixTime) {
        if (wt.iHour >= 0 && wt.iHour <= 23) et.iHour = wt.iHour;
        if (wt.iMinute >= 0 && wt.iMinute <= 59) et.iMinute = wt.iMinute;
        if (wt.iSecond >= 0 && wt.iSecond <= 59) et.iSecond = wt.iSecond;
        if (wt.iMicroSecond >= 0 && wt.iMicroSecond <= 999999) et.iMicroSecond = wt.iMicroSecond;
        e |= KFixTime;
    }
    if (w & KFixSpeed) {
        iEpoch.iSpeedKmh = iWorking.iSpeedKmh;
        iEpoch.iSpeedMs = iWorking.iSpeedMs;
        e |= KFixSpeed;
    }
    if (w & KFixHeading) {
        iEpoch.iHeading = iWorking.iHeading;
        e |= KFixHeading;
    }
    if (w & KFixPdop) {
        iEpoch.iPdop = iWorking.iPdop;
        e |= KFixPdop;
    }
    if (w & KFixVdop) {
        iEpoch.iVdop = iWorking.iVdop;
        e |= KFixVdop;
    }
    if (w & KFixHdop) {
        iEpoch.iHdop = iWorking.iHdop;
        e |= KFixHdop;
    }
    if (w & KFixSatellites) {
        iEpoch.iSatelliteCount = iWorking.iSatelliteCount;
        std::memcpy(iEpoch.iSatellites, iWorking.iSatellites, sizeof iEpoch.iSatellites);
        e |= KFixSatellites;
        iSatellitesToPublish = true;
    }
    // Satellites used: the satellites-in-use lists of the epoch say it best;
    // without them the position sentences' counts, the combined talker's, or
    // else the sum of each constellation's own.
    if (iUsedStatement == EGsa) {
        iEpoch.iSatellitesUsed = iWorking.iSatellitesUsed;
        iEpochUsedFromList = 1;
    } else if (iUsedStatement == EGga && !iEpochUsedFromList && iTalker >= 0) {
        iEpochGgaUsed[iTalker] = iWorking.iSatellitesUsed;
        int32_t sum = 0;
        for (int32_t t = 0; t < KTalkerCount; ++t) sum += (t != 1 && iEpochGgaUsed[t] > 0) ? iEpochGgaUsed[t] : 0;
        iEpoch.iSatellitesUsed = iEpochGgaUsed[1] >= 0 ? iEpochGgaUsed[1] : sum;
    }
    if (w & KFixAltitude) {
        iEpoch.iAltitude = iWorking.iAltitude;
        e |= KFixAltitude;
    }
    iEpoch.iReceiverStatus1 = iWorking.iReceiverStatus1;
    iEpoch.iReceiverStatus2 = iWorking.iReceiverStatus2;
    e |= KFixReceiverStatus1 | KFixReceiverStatus2;
    // An invalid statement wins within an epoch, except that a "no fix"
    // without a time (GSA) does not take back what a sentence with the
    // epoch's time said: it speaks of the receiver's next cycle.
    if (w & KFixStatus) {
        const bool timed = (w & KFixTime) != 0;
        if (!(e & KFixStatus)) {
            iEpoch.iPositionValid = iWorking.iPositionValid;
            iEpochStatusTimed = timed;
            e |= KFixStatus;
        } else if (!iWorking.iPositionValid) {
            if (timed || !iEpochStatusTimed || !iEpoch.iPositionValid) {
                iEpoch.iPositionValid = 0;
                iEpochStatusTimed = timed;
            }
        } else if (timed && iEpoch.iPositionValid) {
            iEpochStatusTimed = 1;
        }
    }
    if (w & KFixGpsTime) iDestination->iAccumulatedFlags |= KFixGpsTime;
    if (!(e & KFixTimestamps)) {
        if (w & KFixGpsTime) {
            iEpoch.iGpsTime = iWorking.iGpsTime;
            e |= KFixGpsTime;
        } else if (iDestination->iAccumulatedFlags & KFixGpsTime) {
            iEpoch.iGpsTime = iLastGpsTime;
            e |= KFixGpsTime;
        } else {
            iEpoch.iGpsTime = iSentenceTime;
        }
        iEpoch.iReceiveTime = iSentenceTime;
        e |= KFixTimestamps;
    }
    const bool complete = (e & iRequiredFlags) == iRequiredFlags;
    if (!complete && !((e & KFixStatus) && !iEpoch.iPositionValid)) return;
    TGpsFix& d = *iDestination;
    d.CopyMeasurements(iEpoch);
    // The satellite table is the bulk of a fix: it is copied when it
    // changed, not with every sentence of the epoch.
    if (iSatellitesToPublish) {
        d.CopySatellites(iEpoch);
        iSatellitesToPublish = false;
    } else {
        d.iSatelliteCount = iEpoch.iSatelliteCount;
        d.iSatellitesUsed = iEpoch.iSatellitesUsed;
        d.iFixMode = iEpoch.iFixMode;
        d.iPositionValid = iEpoch.iPositionValid;
    }
    d.iFixFlags = e;
    d.iAccumulatedFlags |= e;
    if (iEpoch.iPositionValid) d.iAccumulatedFlags |= KFixValidSeen;
    if (d.iAccumulatedFlags & KFixValidSeen) d.iFixFlags |= KFixValidSeen;
    if (!iEpochPublished) {
        iEpochPublished = 1;
        iNewEpoch = 1;
    }
}

void CNmeaParser::CloseEpoch() {
    if (iEpochClosed) return;
    iEpochClosed = 1;
    const uint32_t e = iEpoch.iFixFlags;
    const bool validPosition = (e & KFixStatus) && iEpoch.iPositionValid && (e & KFixPosition) && (e & KFixTime);
    // Handed on: what was published, and a valid position that no sentence
    // of the epoch gave a speed or a course.
    if (!iEpochPublished && !validPosition) return;
    if (iClosedReady == KClosedQueue) TakeClosedEpoch(iClosed[0]);  // the oldest gives way
    TGpsFix& c = iClosed[iClosedReady];
    c.CopyMeasurements(iEpoch);
    c.CopySatellites(iEpoch);
    c.iReceiverKind = iDestination->iReceiverKind;
    std::memcpy(c.iStatusWords, iDestination->iStatusWords, sizeof c.iStatusWords);
    c.iFixState = iDestination->iFixState;
    c.iFixFlags = e;
    if (validPosition) CompleteFromMotion(c);
    c.iAccumulatedFlags = iDestination->iAccumulatedFlags | c.iFixFlags;
    if (c.iPositionValid) c.iAccumulatedFlags |= KFixValidSeen;
    if (c.iAccumulatedFlags & KFixValidSeen) c.iFixFlags |= KFixValidSeen;
    ++iClosedReady;
}

bool CNmeaParser::CompleteFromMotion(TGpsFix& aFix) {
    TGpsFix& c = aFix;
    const TDateTime& t = c.iDateTime;
    const int64_t ms = ((int64_t(t.iHour) * 60 + t.iMinute) * 60 + t.iSecond) * 1000 + t.iMicroSecond / 1000;
    const bool ownSpeed = (c.iFixFlags & KFixSpeed) != 0;
    if (ownSpeed) iReportsMotion = 1;
    int64_t sinceReport = ms - iLastReportedMs;
    if (sinceReport < 0) sinceReport += 86400000;  // past midnight
    // A receiver that reports its speed and lost the report for this epoch
    // (its sentence damaged on the way) keeps the speed and course of its
    // last report of a moment ago; after a longer loss the motion is
    // measured from where it last reported, not from the fix before: two
    // positions a second apart each carry the receiver's error, which in one
    // second is a large part of the distance driven. A motion faster than
    // any receiver reports is none.
    const bool fromReport = !ownSpeed && iReportsMotion && iHasReported && sinceReport > 0;
    const bool hold = fromReport && sinceReport <= KHoldReportedMs;
    double metres = 0, bearing = 0, seconds = 0;
    if (fromReport) {
        seconds = double(sinceReport) / 1000.0;
        DistanceAndBearing(iReportedLongitude, iReportedLatitude, c.iLongitude, c.iLatitude, metres, bearing);
    } else if (iHasPrevious) {
        int64_t step = ms - iPreviousMs;
        if (step < 0) step += 86400000;
        seconds = double(step) / 1000.0;
        DistanceAndBearing(iPreviousLongitude, iPreviousLatitude, c.iLongitude, c.iLatitude, metres, bearing);
    }
    const bool plausible = (fromReport || iHasPrevious) && seconds > 0 && seconds <= 10 && metres / seconds <= KMaxSpeedMs;
    bool derived = false;
    if (!(c.iFixFlags & KFixSpeed)) {
        if (hold || (fromReport && !plausible && sinceReport <= 10000)) {
            // (A motion that no receiver reports, measured from a report a
            // few seconds old, came of a damaged position: the report stands.)
            c.iSpeedMs = iReportedSpeedMs;
            c.iSpeedKmh = iReportedSpeedKmh;
        } else {
            // Only over a short gap: after a long one the receiver may have stood anywhere.
            c.iSpeedMs = plausible ? metres / seconds : 0;
            c.iSpeedKmh = int32_t(c.iSpeedMs * KMsToKmh + 0.5);
        }
        c.iFixFlags |= KFixSpeed;
        derived = true;
    }
    if (!(c.iFixFlags & KFixHeading)) {
        if (hold) {
            c.iHeading = iReportedHeading;
        } else if (plausible && metres >= KHeadingFromMotionMetres) {
            int32_t heading = int32_t(Wrap360(bearing) * 100 + 0.5);
            if (heading >= 36000) heading -= 36000;
            c.iHeading = heading;
        }
        c.iFixFlags |= KFixHeading;
        derived = true;
    }
    if (ownSpeed) {
        iHasReported = 1;
        iLastReportedMs = ms;
        iReportedSpeedMs = c.iSpeedMs;
        iReportedSpeedKmh = c.iSpeedKmh;
        iReportedHeading = c.iHeading;
        iReportedLongitude = c.iLongitude;
        iReportedLatitude = c.iLatitude;
    }
    iHasPrevious = 1;
    iPreviousLongitude = c.iLongitude;
    iPreviousLatitude = c.iLatitude;
    iPreviousMs = ms;
    return derived;
}
