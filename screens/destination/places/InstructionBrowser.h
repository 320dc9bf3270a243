// CInstructionBrowser (gadget 43): the planned route's instructions, a row
// each with a value column (distance or time, as settings word 807
// chooses), the manoeuvre's arrow and the roads' texts; the instructions
// already passed greyed. Choosing a row opens the route stepper on it; the
// second button opens the instruction-detail settings. In avoid mode the
// rows are the route's road stretches and places, and a choice returns its
// index to the opener, which avoids the route from there.
#pragma once
#include <cstdint>
#include <string>

#include "screens/destination/places/InstructionBrowserRecord.h"
#include "ui/generic/ListBrowser.h"

class CInstructionBase;
class CRoute;

class CInstructionBrowser : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 43;
    static constexpr int32_t KStepperResult = 441218;
    static constexpr int32_t KDetailResult = 441216;
    // What the value column shows (settings word 807).
    enum EValue : int32_t {
        EDistancePrevious = 0, EDistanceDeparture = 1, ETimePrevious = 2, ETimeDeparture = 3, EArrivalClock = 4,
        EDistanceHere = 5, ETimeHere = 6,
    };

    explicit CInstructionBrowser(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsInstructionBrowser); }
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;
    int32_t OnTextChanged() override { return 0; }
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    void OnButton2() override;
    void DrawEmptyList(const TRect& aRect) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    // A changed route: the list again from the top, with a notice. 1 when
    // it changed.
    int32_t CheckRouteChanged();
    // The value column's text of a row, empty when the row shows none.
    void ValueText(int32_t aIndex, Tdes& aOut);
    // The distance a row shows for aMetres: to 5 m, none (0) below 3 m.
    static int32_t ShownDistance(int32_t aMetres) { return (aMetres + 2) / 5 >= 1 ? 5 * ((aMetres + 2) / 5) : 0; }
    // The text whose width the value column takes.
    void WidthTemplate(Tdes& aOut);
    // The row's texts: the text kind (2 a road, 3 to 5 a road number), the
    // main text with the signpost appended, and the number text.
    int32_t RowTexts(int32_t aIndex, std::string& aMain, std::string& aNumber);
    // The instruction the vehicle approaches, -1 none.
    int32_t CurrentPosition();
    // Metres and seconds from the vehicle to the destination: 1 with route
    // progress, else 0.
    int32_t RouteProgress(int32_t& aMetres, int32_t& aSeconds);
    int32_t StepperIndex() const { return iStepperIndex; }
    TParamsInstructionBrowser* Record() const { return iParams; }

private:
    CInstructionBase* Instructions();
    const CRoute* Route();
    int32_t IsAvoidMode() const { return iParams && iParams->iAvoidMode; }
    int32_t NextAvoidElement();
    int32_t ItemTotal();
    int32_t StoredTravelSeconds();

    TParamsInstructionBrowser* iParams = nullptr;
    TParamsInstructionBrowser iOwnRecord;
    int32_t iStepperIndex = -1;
    int32_t iGeneration = -1;
    int32_t iLastBlink = -1;
};
