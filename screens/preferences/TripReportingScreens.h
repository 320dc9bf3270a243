// The trip log book's screens: the six-digit odometer setter (273) with
// which the driver confirms or corrects the reading at the start and end of
// a trip, and the mileage correction (274) it opens when a reading at the
// start differs from the log book's.
#pragma once
#include <cstdint>

#include "ui/framework/TitledGadget.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/OptionsGadget.h"

class CTripLogBook;

struct TParamsOdometerSetter {
    int32_t iTripType = 0;      // 0 commuting, 1 private, 2 business; 3 ending a trip
    int32_t iTitleText = 4302;  // StrOdometerStartConfirm
    int32_t iReturnValue = 0;   // 1: only hand the value back
    int32_t iCancelButton = 0;
    int32_t iValue = 0;         // written in return-value mode
};

struct TParamsMileageCorrection : public TParamsChoiceGadget {
    void Reset() {
        TParamsChoiceGadget::Reset();
        iDifference = 0;
    }
    int32_t iDifference = 0;  // user units
};

class COdometerSetter : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 273;
    static constexpr int32_t KCodeHigher = 989878;
    static constexpr int32_t KCodeLower = 989879;
    static constexpr int32_t KCodeTripType = 390990;
    static constexpr int32_t KMaxValue = 999999;
    enum : int32_t { KFirstUp = 18, KFirstDown = 24, KDigits = 30, KLabel = 31 };

    explicit COdometerSetter(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    void Prepare() override { Layout(); }
    void Layout() override;
    void Draw() override;
    void ChildResult(int32_t aCode) override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;

    int32_t Value() const { return iValue; }
    // Button 18 to 23 adds 100,000 to 1, 24 to 29 subtracts the same; a
    // change that would leave 0 to 999,999 is not taken.
    void PressButton(int32_t aHotspot);
    const TParamsMileageCorrection& Correction() const { return iCorrection; }

private:
    CTripLogBook* LogBook();
    void Select();

    TParamsOdometerSetter* iRecord = nullptr;  // not owned
    TParamsOdometerSetter iDefault;
    int32_t iValue = 0;
    TParamsMileageCorrection iCorrection;
    TParamsMenuGadget iMenu;
    int32_t iDigitFont = 15;
    int32_t iLabelFont = 8;
    int32_t iCellWidth = 0;
    int32_t iGap = 0;
};

// 274: the mileage correction, a single choice that keeps the difference.
class CMileageCorrectionGadget : public CGenericSingleChoiceGadget<SUIPolicyVoid> {
public:
    static constexpr int32_t KGadgetNumber = 274;
    explicit CMileageCorrectionGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    int32_t Difference() const { return iDifference; }

private:
    int32_t iDifference = 0;
};
