/*
 * Turns dates, clock times and ages into text, taking the wording and the date formats from
 * numbered language strings. Each date style adds the current language to the first number of a
 * block of formats, and FormatDate then expands the format found there. The texts come from the
 * formatter's own source or, without one, from the shared gSource. That choice is made anew on
 * each lookup, so a source installed later also serves formatters that already exist. With neither
 * source, texts are empty and the language is 0.
 */
#include "foundation/time/DateText.h"

#include "foundation/text/TextUtil.h"

namespace {

// Language string numbers.
constexpr int32_t KStrInfoUpToDate = 899;
// From here to the week texts the numbers go in pairs: the first of a pair is used for a count of
// exactly 1, the second for larger counts.
constexpr int32_t KStrInfoAgeMinute = 901;
constexpr int32_t KStrInfoAgeHour = 902;
constexpr int32_t KStrInfoAgeMin = 903;
constexpr int32_t KStrInfoAgeHrs = 904;
constexpr int32_t KStrInfoAgeDay = 905;
constexpr int32_t KStrInfoAgeDays = 906;
constexpr int32_t KStrInfoAgeWeek = 907;
constexpr int32_t KStrInfoAgeMoreThanWeek = 911;
constexpr int32_t KStrTrafficDataNone = 913;
// Each format block holds 31 consecutive numbers, one for each language from 0 to 30, so 1886 + 31
// = 1917 starts the next block. A further language would run into the block behind it.
constexpr int32_t KStrDFSLanguage00 = 1886;   // short date format of language 0
constexpr int32_t KStrDFMSLanguage00 = 1917;  // medium-short
constexpr int32_t KStrDFLLanguage00 = 1948;   // long
constexpr int32_t KStrDFWLLanguage00 = 1979;  // long with weekday
constexpr int32_t KStrDFMLanguage00 = 2010;   // medium
// The name blocks are indexed by adding DayOfWeek (Sunday first) or iMonth (January first), so
// their order must match those fields.
constexpr int32_t KStrDOWSunday = 2965;
constexpr int32_t KStrDOWSun = 2972;
constexpr int32_t KStrMONJanuary = 2980;

// Borrowed, not owned: the installed source must outlive its use by formatters, or be replaced
// first.
const IDateTextSource* gSource = nullptr;

// The padding stands in for a tens digit of zero: 7 becomes " 7" with a space and "07" with '0'.
// Hundreds are dropped.
void AppendTwoDigits(Tdes& aOut, int32_t aValue, uint32_t aPadding) {
    aOut.AppendChar(aValue < 10 ? aPadding : uint32_t('0' + aValue / 10 % 10));
    aOut.AppendChar(uint32_t('0' + aValue % 10));
}

void AppendNumber(Tdes& aOut, int32_t aValue, bool aLeadingZero) {
    if (aLeadingZero && aValue >= 0 && aValue < 10) aOut.AppendChar('0');
    aOut.AppendNum(aValue);
}

} // namespace

void SetDateTextSource(const IDateTextSource* aSource) { gSource = aSource; }

Tptr CDateTimeFormatter::String(int32_t aNumber) const {
    const IDateTextSource* source = iSource ? iSource : gSource;
    return source ? source->String(aNumber) : Tptr();
}

int32_t CDateTimeFormatter::Language() const {
    const IDateTextSource* source = iSource ? iSource : gSource;
    return source ? source->Language() : 0;
}

void CDateTimeFormatter::FormatTimeOfDay(const TDateTime& aTime, int32_t aStyle, Tdes& aOut) const {
    aOut.SetLength(0);
    int32_t hour = aTime.iHour;
    if (aStyle == 1 || aStyle == 2) {
        // Only the displayed hour is folded: 13 becomes 1, 0 becomes 12, and 12 stays.
        if (hour > 12) hour -= 12;
        else if (hour == 0) hour = 12;
    }
    AppendTwoDigits(aOut, hour, ' ');
    aOut.AppendChar(':');
    AppendTwoDigits(aOut, aTime.iMinute, '0');
    if (aStyle == 1) {
        // Tests the original hour, because the folded one no longer tells morning from afternoon:
        // 00:05 gives "12:05am" and 12:05 gives "12:05pm".
        aOut.AppendChar(aTime.iHour < 12 ? 'a' : 'p');
        aOut.AppendChar('m');
    } else if (aStyle == 12) {
        aOut.AppendChar(':');
        AppendTwoDigits(aOut, aTime.iSecond, '0');
    }
}

void CDateTimeFormatter::FormatDuration(int64_t aAgeSeconds, Tdes& aOut) const {
    aOut.SetLength(0);
    if (aAgeSeconds < 0) {
        aOut.Copy(String(KStrTrafficDataNone));
        return;
    }
    if (aAgeSeconds <= 60) {
        aOut.Copy(String(KStrInfoUpToDate));
        return;
    }
    int64_t count;
    int32_t one, many;
    // Each upper limit belongs to the smaller unit, and the division rounds down. So 3600 seconds
    // reads as 60 minutes, 3601 as 1 hour, and 7199 still as 1 hour. Since ages up to 60 seconds
    // have already returned, the count is at least 1.
    if (aAgeSeconds <= 3600) {
        count = aAgeSeconds / 60;
        one = KStrInfoAgeMinute;
        many = KStrInfoAgeMin;
    } else if (aAgeSeconds <= 86400) {
        count = aAgeSeconds / 3600;
        one = KStrInfoAgeHour;
        many = KStrInfoAgeHrs;
    } else if (aAgeSeconds <= 604800) {
        count = aAgeSeconds / 86400;
        one = KStrInfoAgeDay;
        many = KStrInfoAgeDays;
    } else {
        count = aAgeSeconds / 604800;
        one = KStrInfoAgeWeek;
        many = KStrInfoAgeMoreThanWeek;
    }
    // A language text: the count is filled in, never formatted by it.
    FillText(String(count == 1 ? one : many), {int32_t(count > INT32_MAX ? INT32_MAX : count)}, aOut);
}

Tptr CDateTimeFormatter::MonthName(int32_t aMonth) const {
    // Without the range check a bad index would fetch an unrelated string: month -1 would ask for
    // number 2979, which lies before the month block.
    if (aMonth < 0 || aMonth > 11) return Tptr();
    return String(KStrMONJanuary + aMonth);
}

Tptr CDateTimeFormatter::WeekdayName(int32_t aDayOfWeek) const {
    if (aDayOfWeek < 0 || aDayOfWeek > 6) return Tptr();
    return String(KStrDOWSunday + aDayOfWeek);
}

Tptr CDateTimeFormatter::ShortWeekdayName(int32_t aDayOfWeek) const {
    if (aDayOfWeek < 0 || aDayOfWeek > 6) return Tptr();
    return String(KStrDOWSun + aDayOfWeek);
}

// Read by characters, which for 8-bit text is byte by byte; a format in
// two-byte form then keeps its characters whole.
void CDateTimeFormatter::FormatDate(const Tdes& aFormat, const TDateTime& aDate, Tdes& aOut) const {
    // aOut is emptied before the format is read, so the two must be different objects. For 5 March
    // 2013 (iDay 4, iMonth 2) the format "%0d.%0m.%y" gives "05.03.2013".
    aOut.SetLength(0);
    const int32_t length = aFormat.Length();
    for (int32_t i = 0; i < length; ++i) {
        const uint32_t c = aFormat.CharAt(i);
        if (c != '%') {
            aOut.AppendChar(c);
            continue;
        }
        if (i + 1 == length) {  // a "%" that ends the format stands for itself
            aOut.AppendChar('%');
            break;
        }
        uint32_t letter = aFormat.CharAt(++i);
        const bool leadingZero = letter == '0';
        if (leadingZero) {
            // A format that ends in "%0" has no directive letter left to read, so nothing is
            // written for it.
            if (i + 1 == length) break;
            letter = aFormat.CharAt(++i);
        }
        switch (letter) {
        case 'd': AppendNumber(aOut, aDate.iDay + 1, leadingZero); break;
        case 'm': AppendNumber(aOut, aDate.iMonth + 1, leadingZero); break;
        case 'y': aOut.AppendNum(aDate.iYear); break;
        case 'M': aOut.Append(MonthName(aDate.iMonth)); break;
        case 'W': aOut.Append(WeekdayName(aDate.DayOfWeek())); break;
        case 'w': aOut.Append(ShortWeekdayName(aDate.DayOfWeek())); break;
        default: break;  // consumed, nothing written
        }
    }
}

void CDateTimeFormatter::FormatWithLanguageFormat(int32_t aFirstNumber, const TDateTime& aDate, Tdes& aOut) const {
    // For language 3 the long format with weekday is string 1979 + 3 = 1982.
    const Tptr format = String(aFirstNumber + Language());
    FormatDate(format, aDate, aOut);
}

void CDateTimeFormatter::FormatDateStyleA(const TDateTime& aDate, Tdes& aOut) const {
    FormatWithLanguageFormat(KStrDFSLanguage00, aDate, aOut);
}

void CDateTimeFormatter::FormatDateStyleB(const TDateTime& aDate, Tdes& aOut) const {
    FormatWithLanguageFormat(KStrDFWLLanguage00, aDate, aOut);
}

void CDateTimeFormatter::FormatDateStyleC(const TDateTime& aDate, Tdes& aOut) const {
    FormatWithLanguageFormat(KStrDFMLanguage00, aDate, aOut);
}

void CDateTimeFormatter::FormatDateLong(const TDateTime& aDate, Tdes& aOut) const {
    FormatWithLanguageFormat(KStrDFLLanguage00, aDate, aOut);
}

void CDateTimeFormatter::FormatDateMediumShort(const TDateTime& aDate, Tdes& aOut) const {
    FormatWithLanguageFormat(KStrDFMSLanguage00, aDate, aOut);
}

int32_t CDateTimeFormatter::DateFieldOrder(int32_t aOrder[3], int32_t aLanguage) const {
    // Language 0 cannot be asked for by number when another language is current, as 0 stands for
    // the current one.
    const Tptr format = String(KStrDFSLanguage00 + (aLanguage == 0 ? Language() : aLanguage));
    const int32_t length = format.Length();
    int32_t found = 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint32_t c = format.CharAt(i);
        // Only the lower-case letters are looked at, so "%M" does not count as a month. "%d.%m.%y"
        // fills aOrder with 0, 1, 2 and returns 8.
        const int32_t field = c == 'd' ? 0 : c == 'm' ? 1 : c == 'y' ? 2 : -1;
        if (field < 0) continue;
        aOrder[found++] = field;
        if (found == 3) return i + 1;
    }
    // Fewer than three fields were found: the remaining entries of aOrder keep what the caller put
    // there.
    return length;
}
