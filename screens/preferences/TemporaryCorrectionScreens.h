// The two small screens of a temporary map situation: what kind of
// situation it is or when it applies (gadget 295, one choice of two or
// three), and the validity page (gadget 296): which parts of the validity
// the user wants to change, with a summary of the validity as it stands,
// or the days of the week it applies on. Their records are kept by the
// time-dependent correction task, which opens the date and clock setters
// between them.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/text/Tdes.h"
#include "foundation/time/DateTime.h"
#include "screens/preferences/OptionScreen.h"
#include "screens/preferences/SliderPages.h"

// Gadget 295's record.
struct TTemporaryCorrectionChoice {
    enum : int32_t { KDuration = 0, KTimeOfYear = 1, KTimeOfDay = 2 };
    int32_t iKind = KDuration;
    int32_t iChosen = -1;  // in: the option to mark (-1 none); out: the chosen index
    int32_t iBack = 0;     // out
};

// Gadget 296's record, kept by the time-dependent task.
struct TTemporaryCorrectionValidity {
    int32_t iMode = -1;            // 0 the overview, any other value the days page
    int32_t iChangeYear = 0;       // the user asks to change the time of year
    int32_t iChangeDays = 0;       // ... the days of the week
    int32_t iChangeTime = 0;       // ... the time of day
    int32_t iDays[7] = {1, 1, 1, 1, 1, 1, 1};  // Sunday first
    int32_t iBack = 0;
    TCalDateTime iStartDate, iEndDate;
    TCalDateTime iWindowStart[2], iWindowEnd[2];

    void Reset() { *this = TTemporaryCorrectionValidity(); }
    void GetStartDate(TCalDateTime& aOut) const { aOut = iStartDate; }
    void GetEndDate(TCalDateTime& aOut) const { aOut = iEndDate; }
    void GetWindowStart(int32_t aWindow, TCalDateTime& aOut) const { aOut = iWindowStart[aWindow & 1]; }
    void GetWindowEnd(int32_t aWindow, TCalDateTime& aOut) const { aOut = iWindowEnd[aWindow & 1]; }
    // The days the days page shows: 7, or the days from the start to the
    // end date (both set) plus one, at most 7.
    int32_t ShownDays() const;
};

// 295.
class CTemporaryCorrectionSelector : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 295;
    explicit CTemporaryCorrectionSelector(CGameEnvironment* aEnvironment)
        : COptionScreen(aEnvironment, "CTemporaryCorrectionSelector") {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TTemporaryCorrectionChoice); }
    void ApplyOption(int32_t aIndex) override;
    int32_t HandleCommand(int32_t aCode) override;

private:
    TTemporaryCorrectionChoice* iRecord = nullptr;
};

// 296.
class CTemporaryCorrectionTimeSelector : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 296;
    explicit CTemporaryCorrectionTimeSelector(CGameEnvironment* aEnvironment)
        : CSliderPage(aEnvironment, "CTemporaryCorrectionTimeSelector") {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TTemporaryCorrectionValidity); }
    void Draw() override;
    void OnValueChanged(int32_t aRow, int32_t aValue) override;
    int32_t HandleCommand(int32_t aCode) override;
    // The overview's summary of the validity as it stands (UTF-8).
    std::string Summary();

protected:
    void Confirm(int32_t aButton) override;

private:
    void Back();
    TTemporaryCorrectionValidity* iRecord = nullptr;
    int32_t iStartDays[7] = {};
    int32_t iFirstDay = 0;  // the weekday of the days page's first row
    int32_t iShown = 7;
};

void AddTemporaryCorrectionScreenClasses();
