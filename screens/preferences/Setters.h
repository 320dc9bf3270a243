// The small editing screens other screens open with a record and read
// back when they close: the clock setter (gadget 45) edits a time of day in
// hours and minutes, either a value of the record or the device's clock
// itself; the date setter (gadget 287) edits a date field by field in the
// order of the current date format; the spin control (gadget 235) edits one
// whole number between a minimum and a maximum in fixed steps. Each shows
// StrFinished and large up and down arrows, writes into the caller's record
// and closes with result 0; a cancellation shows in the record's flag.
#pragma once
#include <cstdint>

#include "foundation/time/DateText.h"
#include "foundation/time/DateTime.h"
#include "screens/preferences/SetterRecords.h"
#include "ui/framework/TitledGadget.h"

// ---- the clock setter (gadget 45) -----------------------------------------------------------------------

class CClockSetter : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 45;
    enum : int32_t {
        KBody = 10, KCaption = 11, KClockBox = 12,
        KHourUp = 16, KTenUp = 17, KMinuteUp = 18, KHourDown = 19, KTenDown = 20, KMinuteDown = 21, KAmPm = 22,
    };
    enum : int32_t { KFieldHours = 0, KFieldTens = 1, KFieldMinutes = 2, KFieldAmPm = 3 };
    enum : int32_t { KOpUp = 0, KOpDown = 1, KOpDigit = 2 };
    static constexpr int32_t KWordLiveEdit = 806;

    explicit CClockSetter(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsClockSetter); }
    void Prepare() override;
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void Close() override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;
    int32_t IsUsableInLockMode() override { return 1; }

    // Whether a step of a field (taken modulo 3) in a direction stays in
    // the limits.
    int32_t CanStep(int32_t aField, int32_t aDirection) const;
    void StepField(int32_t aOperation, int32_t aField, int32_t aDigit);
    // The time shown, seconds of the day.
    int32_t ShownTime() const;
    int32_t Offset() const { return iOffset; }
    int32_t Focus() const { return iFocus; }
    int32_t DigitPosition() const { return iDigitPosition; }
    int32_t IsEditing() const { return iEditing; }
    TParamsClockSetter* Record() const { return iRecord; }
    int32_t ClockFormat() const;
    // Takes the time from the GPS receiver (live-clock mode).
    void TakeGpsTime();

private:
    int32_t BaseTime() const;
    int32_t HasAmPm() const { return ClockFormat() == 1; }
    int32_t HasSecondButton() const;
    void Finish();
    void Cancel();
    void MoveLockFocus(int32_t aDirection);
    void DrawArrow(int32_t aHotspot, int32_t aUp, int32_t aField);

    TParamsClockSetter* iRecord = nullptr;  // the caller's
    TParamsClockSetter iOwnRecord;          // when no record is given
    int32_t iOffset = 0;
    int32_t iFocus = 0;
    int32_t iDigitPosition = 0;
    int32_t iEditing = 0;
    int32_t iStep = 60;
    int32_t iDigitFont = 15;
    int32_t iAmPmFont = 8;
    int32_t iCaptionFont = 8;
    int32_t iDigitWidth = 0;
    int32_t iGap = 0;
};

// ---- the date setter (gadget 287) -----------------------------------------------------------------------

// The date texts (formats, month and weekday names) from the environment's
// language tables, in the user's language.
class TScreenDateTexts : public IDateTextSource {
public:
    explicit TScreenDateTexts(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}
    Tptr String(int32_t aNumber) const override;
    int32_t Language() const override;

private:
    CGameEnvironment* iEnvironment;
};

class CDateSetter : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 287;
    enum : int32_t { KBody = 10, KCaption = 11, KFirstValue = 12, KFirstArrow = 15 };
    enum : int32_t { KKindDay = 0, KKindMonth = 1, KKindYear = 2 };
    enum : int32_t { KOpStep = 0, KOpDigit = 1 };

    explicit CDateSetter(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsDateSetter); }
    void Prepare() override { Layout(); }
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;
    int32_t IsUsableInLockMode() override { return 1; }

    int32_t ShownFieldCount() const { return iCount; }
    int32_t FieldKind(int32_t aPosition) const { return aPosition >= 0 && aPosition < iCount ? iOrder[aPosition] : -1; }
    int32_t CanStep(int32_t aPosition, int32_t aDirection) const;
    void ChangeDate(int32_t aOperation, int32_t aPosition, int32_t aAmount);
    int32_t Focus() const { return iFocus; }
    int32_t DigitPosition() const { return iDigitPosition; }
    TParamsDateSetter* Record() const { return iRecord; }

private:
    int32_t IsLastDayShown() const;
    void DrawField(int32_t aPosition);

    TParamsDateSetter* iRecord = nullptr;
    TParamsDateSetter iOwnRecord;
    int32_t iOrder[3] = {0, 1, 2};
    int32_t iCount = 3;
    int32_t iFocus = 0;
    int32_t iDigitPosition = 0;
    int32_t iEditing = 0;
    int32_t iFont = 8;
    int32_t iCaptionFont = 8;
    TScreenDateTexts iDateTexts;
    CDateTimeFormatter iFormatter;
};

// ---- the spin control (gadget 235) ----------------------------------------------------------------------

class CSpinControlGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 235;
    enum : int32_t { KBody = 10, KNumber = 11, KUp = 12, KDown = 13 };

    explicit CSpinControlGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsSpinControl); }
    void Prepare() override;
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;
    int32_t IsUsableInLockMode() override { return 1; }

    void StepUp();
    void StepDown();
    TParamsSpinControl* Record() const { return iRecord; }

private:
    TParamsSpinControl* iRecord = nullptr;
    TParamsSpinControl iOwnRecord;
    int32_t iFont = 15;
};
