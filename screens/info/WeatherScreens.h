// The weather screens: CWeatherGadget (gadget 64), one day's weather (the
// description with its icon, the temperature with a thermometer, humidity,
// visibility and air pressure, the wind with a compass arrow), and
// CWeatherRuzevuGadget (gadget 65), five days in a grid with one selected
// and its details beside or below the grid or on the whole screen. Both
// only read the weather client's result; neither asks for anything.
#pragma once
#include <cstdint>

#include "screens/info/WeatherRecord.h"
#include "ui/framework/TitledGadget.h"

namespace weathertext {

// The day's description: the first text, ", " and the second, "; " and the
// remark, the first character upper case. Empty when the day has none.
void Description(const TWeatherDay& aDay, const CAnyGadget& aTexts, Tdes& aOut);
// Splits a description for two lines: at the first comma (the second line
// from the first non-blank after it, upper case), else at the blank after
// the first third and before the half; aSecond empty when it stays whole.
void SplitDescription(const Tdes& aText, Tdes& aFirst, Tdes& aSecond);
// The two ends of the compass arrow's wings and its shaft points round the
// centre for an angle in degrees (the point the wind blows to).
struct TArrow {
    TPoint iWingA, iWingB;
    TPoint iShaft[12];  // n from 2 down to -9
};
TArrow CompassArrow(const TPoint& aCentre, int32_t aAngle);

}  // namespace weathertext

class CWeatherGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 64;
    enum : int32_t { KBody = 10, KDescription = 11, KIcon = 12, KTemperature = 13, KDetails = 14, KWind = 15 };

    explicit CWeatherGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TWeatherResult); }
    void Prepare() override;
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;

    int32_t ArrowAngle() const { return iArrowAngle; }
    const TWeatherResult* Result() const { return iResult; }

private:
    void DrawDetails(const TWeatherDay& aDay);
    void DrawTemperature(const TWeatherDay& aDay);
    void DrawWind(const TWeatherDay& aDay);
    TRect Widened(const TRect& aBox, const TRect& aArea) const;

    const TWeatherResult* iResult = nullptr;
    int32_t iArrowAngle = -1;
    int32_t iLargeFont = 5;
    int32_t iSmallFont = 4;
};

class CWeatherRuzevuGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 65;
    enum : int32_t { KBody = 10, KFoot = 20, KGrid = 21, KDetail = 22 };

    explicit CWeatherRuzevuGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsWeatherForecast); }
    void Prepare() override;
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;

    int32_t SelectedDay() const { return iDay; }
    int32_t FullScreenDetail() const { return iFullScreen; }
    int32_t Rows() const { return iRows; }
    int32_t HasDetailPanel() const { return iPanel; }
    const Tdes& MessageLine() const { return iMessageLine; }

private:
    void ToggleDetail();
    void Measure(const TRect& aBody, int32_t& aNameWidth, int32_t& aBoxWidth, int32_t& aCellHeight);
    void DrawGrid();
    void DrawCell(int32_t aDay, const TRect& aCell);
    void DrawTemperatureBox(const TRect& aBox, int32_t aCelsius);
    void DrawDetail(const TRect& aArea, int32_t aFullScreen);
    int32_t DrawLine(const TRect& aArea, int32_t& aY, const Tdes& aText);

    const TWeatherResult* iResult = nullptr;
    TParamsWeatherForecast iOwn;
    int32_t iDay = 0;
    int32_t iFullScreen = 0;
    int32_t iRows = 1;
    int32_t iPanel = 0;
    int32_t iWide = 0;
    int32_t iNameWidth = 0;
    int32_t iBoxWidth = 0;
    int32_t iCellHeight = 0;
    int32_t iLargeFont = 2;
    int32_t iSmallFont = 3;
    int32_t iPitch = 0;
    Tbuf<160> iMessageLine;
};
