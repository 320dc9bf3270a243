// 266: the trip computer. Two pages, "Trip" and "Totals", of labelled value
// cells (distances, times, average and moving speeds, elevation, date, time
// and position) read from the environment's trip statistics; title buttons
// to close, to reset the trip (after a question) and to pause or resume the
// statistics.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "ui/framework/TitledGadget.h"
#include "ui/generic/QueryDialog.h"

class TTripStatistics;

// The value and unit texts of the trip computer's formats (-99999: "-").
struct TTripValueText {
    Tbuf<32> iValue;
    Tbuf<32> iUnit;     // a literal unit; empty when iUnitText gives it
    int32_t iUnitText = -1;  // language text number of the unit, -1 none
};
// Metres in the user's units (metric or imperial).
void FormatTripDistance(int32_t aMetres, int32_t aMetric, TTripValueText& aOut);
// Metres of elevation, always metric.
void FormatTripElevation(int32_t aMetres, TTripValueText& aOut);
// Millimetres per second as km/h or mph.
void FormatTripSpeed(int32_t aMmPerSecond, int32_t aMetric, TTripValueText& aOut);
// Seconds as "+hh:mm" of the day part, unit "Days" from a day on.
void FormatTripDuration(int32_t aSeconds, TTripValueText& aOut);
// Seconds of the day as a clock, 12-hour with aTwelveHour.
void FormatTripClock(int32_t aSeconds, int32_t aTwelveHour, TTripValueText& aOut);

class CTripComputerGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 266;
    enum : int32_t { KPrevious = 13, KNext = 14, KFirstCell = 15, KMaxCells = 9 };

    explicit CTripComputerGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    void Prepare() override;
    void Layout() override;
    void Draw() override;
    void Update() override;
    void ChildResult(int32_t aCode) override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;

    int32_t Page() const { return iPage; }
    int32_t CellCount() const { return iCellCount; }
    int32_t CellValue(int32_t aIndex) const { return iCells[aIndex]; }
    // The texts of one value number as the cell shows them.
    void FormatValue(int32_t aValue, TTripValueText& aOut);
    // The label of one value number.
    const char* ValueLabel(int32_t aValue);

private:
    TTripStatistics* Statistics();
    void ChooseCells();
    int32_t IsPaused();
    void TogglePause();

    int32_t iPage = 0;
    int32_t iCells[KMaxCells] = {};
    int32_t iCellCount = 0;
    int32_t iHasStrip = 1;
    TParamsQueryGadget iQuery;
    Tbuf<64> iTitle;
};
