/*
 * Runs a chain of child gadgets that asks when a situation applies and writes the answer into the
 * opener's record. Depending on the record's mode, it asks for a single until date or shows an
 * overview from which date range, weekdays and daily time windows can be changed. Step prepares a
 * child's record and opens the child under a step code; ChildResult receives the same code, reads
 * that record and picks the next step. On the overview route, answers collect in iValidity, and
 * the opener's dates, windows and days stay untouched until the overview is confirmed with no
 * change requested.
 */
#include "tasks/corrections/TimeDependantTask.h"

#include <algorithm>

#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "tasks/corrections/CorrectionRules.h"
#include "ui/factory/GadgetFactory.h"

namespace {

// Each code names the step that opens a child and also the result that comes back from it.
// KStepMoreWindows is the exception: ChildResult opens that query itself, and Step does nothing
// when given its code.
enum : int32_t {
    KStepUntil = 50000, KStepOverview = 50010, KStepYear = 50020, KStepDays = 50030, KStepTime = 50040,
    KStepStartDate = 50050, KStepEndDate = 50060, KStepWindowStart = 50070, KStepWindowEnd = 50080,
    KStepMoreWindows = 50090
};
enum : int32_t { KGadgetQuery = 24, KGadgetClock = 45, KGadgetDate = 287 };
constexpr int32_t KDay = 86400, KHour = 3600;
constexpr int32_t KWordClockFormat = 805;

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

// Seconds of the day as a time of that hour and minute.
TCalDateTime TimeOf(int32_t aSeconds) {
    TCalDateTime t;
    // Both ends of the range are allowed, but hour 24 wraps to 0, so 86400 is stored as 00:00. Odd
    // seconds are dropped: 68460 gives 19:01.
    const int32_t s = std::clamp(aSeconds, 0, KDay);
    t.Set(1970, 0, 0, (s / KHour) % 24, (s / 60) % 60, 0);
    return t;
}

TCalDateTime FirstOfNextYear(const TCalDateTime& aNow) {
    TCalDateTime d;
    d.Set(aNow.iYear + 1, 0, 0, 0, 0, 0);
    return d;
}

}  // namespace

TCalDateTime CTask_MapTimeDependant::Now() const { return TCalDateTime(ESetNowLocal); }

// Falls back to 0, the start of the day, when GetTimeOfDay returns 3.
int32_t CTask_MapTimeDependant::TimeOfDay() const {
    int32_t seconds = 0;
    if (GetTimeOfDay(seconds) == 3) return 0;
    return seconds;
}

void CTask_MapTimeDependant::Start(void* aParameters) {
    BeginRun(aParameters);
    iRecord = static_cast<TParamsTimeDependant*>(aParameters);
    // The task object keeps its answers in members, so every run has to clear them before the
    // first step, or the choices of an earlier run would be offered again.
    iValidity.Reset();
    iYear = TTemporaryCorrectionChoice();
    iYear.iKind = TTemporaryCorrectionChoice::KTimeOfYear;
    iDay = TTemporaryCorrectionChoice();
    iDay.iKind = TTemporaryCorrectionChoice::KTimeOfDay;
    iStart.Reset();
    iEnd.Reset();
    ResetWindow(0);
    ResetWindow(1);
    iWindow = 0;
    if (!iRecord) {
        Close();
        return;
    }
    // Modes 0 and 1 ask only for the until date, mode 2 opens the overview, and any other mode
    // closes without writing to the record.
    if (iRecord->iMode == 0 || iRecord->iMode == 1) Step(KStepUntil);
    else if (iRecord->iMode == 2) Step(KStepOverview);
    else Close();
}

// Clears the stored times together with the clock setters that feed them, so that a dropped window
// leaves no old value to be offered later. The index is 0 or 1.
void CTask_MapTimeDependant::ResetWindow(int32_t aWindow) {
    iValidity.iWindowStart[aWindow] = TCalDateTime();
    iValidity.iWindowEnd[aWindow] = TCalDateTime();
    iClockStart[aWindow].Reset();
    iClockEnd[aWindow].Reset();
}

// Fills in what all four clock questions share. The caller must have set the value, minimum and
// maximum already, because the clock is opened here.
void CTask_MapTimeDependant::OpenClock(TParamsClockSetter& aClock, const char* aMessage, int32_t aCode) {
    aClock.iMessageText = Text(aMessage);
    aClock.iTenMinuteCarry = 1;
    aClock.iBackButton = 1;
    aClock.iMinuteStep = 1;
    aClock.iBlinkingColon = 0;
    aClock.iCancelled = 0;
    OpenStep(KGadgetClock, &aClock, aCode);
}

void CTask_MapTimeDependant::Step(int32_t aCode) {
    const TCalDateTime now = Now();
    switch (aCode) {
        case KStepUntil: {
            TCalDateTime end;
            corrections::OfferedUntilDate(now, end);
            TCalDateTime tomorrow = now;
            tomorrow.AddDays(1);
            iEnd.Reset();
            iEnd.iMessageText = Text("StrDateAtLeastUntil");
            iEnd.iBackButton = 1;
            iEnd.iEndOfMonth = 1;
            // The earliest date accepted is one day from now, so the period cannot end today.
            iEnd.iMinimum = tomorrow;
            iEnd.iValue = end;
            OpenStep(KGadgetDate, &iEnd, aCode);
            return;
        }
        case KStepOverview:
            iValidity.iMode = 0;
            // The overview reports through these flags which parts the user wants to change. They
            // must be zero on opening, or a part already handled would be asked for again.
            iValidity.iChangeYear = iValidity.iChangeDays = iValidity.iChangeTime = 0;
            OpenStep(CTemporaryCorrectionTimeSelector::KGadgetNumber, &iValidity, aCode);
            return;
        case KStepYear:
            iYear.iKind = TTemporaryCorrectionChoice::KTimeOfYear;
            // An earlier range is offered again only if it was complete. If either setter has no
            // value, the choice, both setters and both stored dates are dropped together, so half
            // a range never survives.
            if (iYear.iChosen != 1 || iStart.iValue.IsNull() || iEnd.iValue.IsNull()) {
                iYear.iChosen = 0;
                iStart.Reset();
                iEnd.Reset();
                iValidity.iStartDate = iValidity.iEndDate = TCalDateTime();
            }
            OpenStep(CTemporaryCorrectionSelector::KGadgetNumber, &iYear, aCode);
            return;
        case KStepStartDate:
        case KStepEndDate: {
            TParamsDateSetter& setter = aCode == KStepStartDate ? iStart : iEnd;
            TCalDateTime minimum = now;
            // The end may not lie before the start. With today 10 June and a start of 1 July, the
            // minimum becomes 1 July; a start that is not after the present moment leaves the
            // minimum at now.
            if (aCode == KStepEndDate && TCalDateTime::IsBefore(now, iValidity.iStartDate)) minimum = iValidity.iStartDate;
            setter.iMessageText = Text(aCode == KStepStartDate ? "StrStartDateOfSituation" : "StrEndDateOfSituation");
            setter.iBackButton = 1;
            setter.iCancelled = 0;
            setter.iMinimum = minimum;
            setter.iMaximum = FirstOfNextYear(now);
            setter.iEndOfMonth = 0;
            // Moving the start past an end chosen earlier would leave that end below the minimum,
            // so it is raised to the minimum here.
            if (setter.iValue.IsNull() || TCalDateTime::IsBefore(setter.iValue, minimum)) setter.iValue = minimum;
            OpenStep(KGadgetDate, &setter, aCode);
            return;
        }
        case KStepDays:
            iValidity.iMode = 1;
            OpenStep(CTemporaryCorrectionTimeSelector::KGadgetNumber, &iValidity, aCode);
            return;
        case KStepTime:
            // Time entry begins with the first window again, also when the user comes back from
            // the second.
            iWindow = 0;
            iDay.iKind = TTemporaryCorrectionChoice::KTimeOfDay;
            if (iDay.iChosen != 1 || iValidity.iWindowStart[0].IsNull()) {
                iDay.iChosen = 0;
                iClockStart[0].Reset();
                iClockEnd[0].Reset();
            }
            OpenStep(CTemporaryCorrectionSelector::KGadgetNumber, &iDay, aCode);
            return;
        case KStepWindowStart: {
            TParamsClockSetter& clock = iClockStart[iWindow];
            // Without a stored start, the time is rounded up to a full hour and one hour is taken
            // off: 14:20 offers 14:00, and exactly 14:00 offers 13:00. Just at midnight this gives
            // -3600, which the next statement lifts to 0.
            int32_t start = iValidity.iWindowStart[iWindow].IsNull()
                                ? std::min((TimeOfDay() + KHour - 1) / KHour * KHour - KHour, KDay)
                                : int32_t(iValidity.iWindowStart[iWindow].SecondsOfDay());
            start = std::max(start, 0);
            clock.iMinimum = -1;
            if (iWindow == 1) {
                // The second window starts at least one hour after the first ends: an end of 18:00
                // (64800) gives 19:00 (68400) as both the minimum and the lowest value offered.
                const int32_t earliest = std::min(int32_t(iValidity.iWindowEnd[0].SecondsOfDay()) + KHour, KDay);
                start = std::max(start, earliest);
                clock.iMinimum = earliest;
            }
            clock.iValue = start;
            // 82800 is 23:00, the latest start that can be set.
            clock.iMaximum = 82800;
            OpenClock(clock, iWindow == 0 ? "StrStartTimeOfSituation" : "StrStartTimeOfSituation2", aCode);
            return;
        }
        case KStepWindowEnd: {
            TParamsClockSetter& clock = iClockEnd[iWindow];
            const int32_t start = int32_t(iValidity.iWindowStart[iWindow].SecondsOfDay());
            // The stored end has been through TimeOf, so an end of 86400 arrives here as 0.
            const corrections::TWindowEnd end =
                corrections::WindowEndSetter(start, int32_t(iValidity.iWindowEnd[iWindow].SecondsOfDay()));
            clock.iValue = end.iValue;
            clock.iMinimum = end.iMinimum;
            clock.iMaximum = end.iMaximum;
            OpenClock(clock, iWindow == 0 ? "StrEndTimeOfSituation" : "StrEndTimeOfSituation2", aCode);
            return;
        }
        default: return;
    }
}

// Goes on to the next part flagged in the overview, in the order days, then time. With only year
// and time flagged, the days step is left out.
void CTask_MapTimeDependant::AfterYear() {
    if (iValidity.iChangeDays) Step(KStepDays);
    else if (iValidity.iChangeTime) Step(KStepTime);
    else Step(KStepOverview);
}

void CTask_MapTimeDependant::ChildResult(int32_t aCode) {
    switch (aCode) {
        case KStepUntil:
            // The date is written even when the setter was cancelled, so the opener has to look at
            // iResult before using it.
            iRecord->iEndDate = iEnd.iValue;
            iRecord->iResult = iEnd.iCancelled;
            Close();
            return;
        case KStepOverview:
            iRecord->iResult = iValidity.iBack;
            if (iValidity.iBack) {
                Close();
                return;
            }
            if (iValidity.iChangeYear) Step(KStepYear);
            else if (iValidity.iChangeDays) Step(KStepDays);
            else if (iValidity.iChangeTime) Step(KStepTime);
            else WriteRecord();
            return;
        case KStepYear:
            if (iYear.iBack) {
                Step(KStepOverview);
                return;
            }
            if (iYear.iChosen == 1) {
                Step(KStepStartDate);
                return;
            }
            // Giving up a date range sets all seven days to 1, so a selection of days does not
            // outlive the range it was made for. If no date was stored, the days stay as they are.
            if (!iValidity.iStartDate.IsNull() || !iValidity.iEndDate.IsNull()) std::fill(iValidity.iDays, iValidity.iDays + 7, 1);
            iValidity.iStartDate = iValidity.iEndDate = TCalDateTime();
            iStart.Reset();
            iEnd.Reset();
            AfterYear();
            return;
        case KStepStartDate:
            if (iStart.iCancelled) {
                iStart.iCancelled = 0;
                Step(KStepYear);
                return;
            }
            // Only a changed date resets the days; confirming the same start again keeps the
            // selection.
            if (iStart.iValue.Seconds() != iValidity.iStartDate.Seconds()) std::fill(iValidity.iDays, iValidity.iDays + 7, 1);
            iValidity.iStartDate = iStart.iValue;
            Step(KStepEndDate);
            return;
        case KStepEndDate:
            if (iEnd.iCancelled) {
                iEnd.iCancelled = 0;
                Step(KStepStartDate);
                return;
            }
            if (iEnd.iValue.Seconds() != iValidity.iEndDate.Seconds()) std::fill(iValidity.iDays, iValidity.iDays + 7, 1);
            iValidity.iEndDate = iEnd.iValue;
            AfterYear();
            return;
        case KStepDays:
            if (iValidity.iBack) {
                // Going back retraces the way taken: to the end date if a range was chosen, to the
                // year choice if not, and to the overview if the year was not being changed.
                if (iValidity.iChangeYear) Step(iYear.iChosen == 1 ? KStepEndDate : KStepYear);
                else Step(KStepOverview);
                return;
            }
            Step(iValidity.iChangeTime ? KStepTime : KStepOverview);
            return;
        case KStepTime:
            if (iDay.iBack) {
                if (iValidity.iChangeDays) Step(KStepDays);
                else if (iValidity.iChangeYear) Step(iYear.iChosen == 1 ? KStepEndDate : KStepYear);
                else Step(KStepOverview);
                return;
            }
            if (iDay.iChosen == 1) {
                Step(KStepWindowStart);
                return;
            }
            ResetWindow(0);
            ResetWindow(1);
            iWindow = 0;
            Step(KStepOverview);
            return;
        case KStepWindowStart:
            if (iClockStart[iWindow].iCancelled) {
                iClockStart[iWindow].iCancelled = 0;
                Step(KStepTime);
                return;
            }
            iValidity.iWindowStart[iWindow] = TimeOf(iClockStart[iWindow].iValue);
            Step(KStepWindowEnd);
            return;
        case KStepWindowEnd: {
            if (iClockEnd[iWindow].iCancelled) {
                iClockEnd[iWindow].iCancelled = 0;
                Step(KStepWindowStart);
                return;
            }
            // The clock's own value is used for the checks and text below, since the stored time
            // can no longer tell 86400 from 0.
            const int32_t end = iClockEnd[iWindow].iValue;
            iValidity.iWindowEnd[iWindow] = TimeOf(end);
            if (iWindow == 0 && corrections::OffersSecondWindow(end)) {
                const int32_t format = GetSettings() ? (*GetSettings())[KWordClockFormat] : 0;
                Tbuf<32> from, to;
                FormatClockTime(from, int32_t(iValidity.iWindowStart[0].SecondsOfDay()), format, nullptr);
                FormatClockTime(to, end, format, nullptr);
                from.TrimLeft();
                to.TrimLeft();
                FillText(Tptr(GetText(Text("StrCurrentSituationValidFmt"))), {from, to}, iMessage);
                iQuery.SetWithText(0, -1, Text("StrAdditionalTimes"), iMessage);
                // The negative slot carries StrYES, so answer index 1 asks for a second window,
                // while the preset 0 means no.
                iQuery.iAffirmativeText = Text("StrNO");
                iQuery.iNegativeText = Text("StrYES");
                iQuery.iAnswerIndex = 0;
                OpenStep(KGadgetQuery, &iQuery, KStepMoreWindows);
                return;
            }
            // When the first window's end leaves no room for another, a second window from an
            // earlier pass is cleared. After the second window itself this must not happen, hence
            // the test.
            if (iWindow == 0) ResetWindow(1);
            Step(KStepOverview);
            return;
        }
        case KStepMoreWindows:
            // The first button is StrNO.
            if (iQuery.iAnswerIndex == 1) {
                iWindow = 1;
                Step(KStepWindowStart);
            } else {
                ResetWindow(1);
                Step(KStepOverview);
            }
            return;
        default: Close(); return;
    }
}

void CTask_MapTimeDependant::WriteRecord() {
    iRecord->iStartDate = iValidity.iStartDate;
    iRecord->iEndDate = iValidity.iEndDate;
    for (int32_t w = 0; w < 2; ++w) {
        // Slots beyond iWindow are written as null times. iWindows is at least 1, so without any
        // time limit it is still 1, with null times in slot 0.
        iRecord->iWindowStart[w] = w <= iWindow ? iValidity.iWindowStart[w] : TCalDateTime();
        iRecord->iWindowEnd[w] = w <= iWindow ? iValidity.iWindowEnd[w] : TCalDateTime();
    }
    iRecord->iWindows = iWindow + 1;
    std::copy(iValidity.iDays, iValidity.iDays + 7, iRecord->iDays);
    iRecord->iResult = 0;
    Close();
}

void AddTimeDependantTaskClass() {
    AddScreenClass(CTask_MapTimeDependant::KGadgetNumber,
                   [](CGameEnvironment& aEnvironment) -> CGadget* { return new CTask_MapTimeDependant(&aEnvironment); });
}
