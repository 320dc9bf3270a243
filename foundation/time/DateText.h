// Dates, times and ages as text, in the formats of the current language.
//
// A date format is text with directives: "%d" day, "%m" month number, "%y"
// full year, "%M" month name, "%W" weekday name, "%w" short weekday name; a
// "0" after the "%" gives one-digit days and months a leading zero.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"
#include "foundation/time/DateTime.h"

// Where the formatter finds its texts: the language tables.
class IDateTextSource {
public:
    virtual ~IDateTextSource() = default;
    // Language string aNumber; empty when there is none.
    virtual Tptr String(int32_t aNumber) const = 0;
    virtual int32_t Language() const = 0;  // the current language, 0 to 30
};

// The source formatters use when none is given (the environment installs its
// language tables here); null: every text is empty.
void SetDateTextSource(const IDateTextSource* aSource);

class CDateTimeFormatter : public CBase {
public:
    // Texts from aSource, or from the installed source when null.
    explicit CDateTimeFormatter(const IDateTextSource* aSource = nullptr) : iSource(aSource) {}
    ~CDateTimeFormatter() override = default;

    // Every operation first empties aOut.
    // Styles 1 and 2: 12-hour clock (1 appends "am"/"pm"); 12: 24-hour with
    // seconds; others: 24-hour. The hour has a space instead of a leading 0.
    void FormatTimeOfDay(const TDateTime& aTime, int32_t aStyle, Tdes& aOut) const;
    // An age: "up to date", minutes, hours, days or weeks.
    void FormatDuration(int64_t aAgeSeconds, Tdes& aOut) const;
    void FormatDate(const Tdes& aFormat, const TDateTime& aDate, Tdes& aOut) const;
    void FormatDateStyleA(const TDateTime& aDate, Tdes& aOut) const;  // short
    void FormatDateStyleB(const TDateTime& aDate, Tdes& aOut) const;  // long with weekday
    void FormatDateStyleC(const TDateTime& aDate, Tdes& aOut) const;  // medium
    void FormatDateLong(const TDateTime& aDate, Tdes& aOut) const;
    void FormatDateMediumShort(const TDateTime& aDate, Tdes& aOut) const;

    Tptr MonthName(int32_t aMonth) const;            // 0 = January
    Tptr WeekdayName(int32_t aDayOfWeek) const;      // 0 = Sunday
    Tptr ShortWeekdayName(int32_t aDayOfWeek) const;
    // The order of day (0), month (1) and year (2) in a language's short
    // format (language 0: the current one); returns the position behind the
    // third of them.
    int32_t DateFieldOrder(int32_t aOrder[3], int32_t aLanguage) const;

private:
    Tptr String(int32_t aNumber) const;
    int32_t Language() const;
    void FormatWithLanguageFormat(int32_t aFirstNumber, const TDateTime& aDate, Tdes& aOut) const;

    const IDateTextSource* iSource;
};
