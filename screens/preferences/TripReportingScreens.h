// The trip log book's screens: the trip-reporting menu (276) that starts
// and stops trips, the question for the kind of trip (272), the six-digit
// odometer setter (273) with which the driver confirms or corrects the
// reading at the start and end of a trip, the mileage correction (274) it
// opens when a reading at the start differs from the log book's, and the
// question asked on docking while a trip runs (275). The vehicle selector
// (271) of the map-correction flows is of the same family.
#pragma once
#include <cstdint>

#include "screens/preferences/TripReportingRecords.h"
#include "ui/framework/TitledGadget.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/OptionsGadget.h"
#include "ui/generic/QueryDialog.h"

class CTripLogBook;

struct TParamsMileageCorrection : public TParamsChoiceGadget {
    using TRecordBase = TParamsChoiceGadget;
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
    const std::type_info& RecordType() const override { return typeid(TParamsOdometerSetter); }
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
    const std::type_info& RecordType() const override { return typeid(TParamsMileageCorrection); }
    int32_t Difference() const { return iDifference; }

private:
    int32_t iDifference = 0;
};

// 272: the kind of a trip: of the trip to start (variant 0, the first word
// of the record) or of the trip a mileage difference becomes (variant 1).
class CTripTypeSelectionGadget : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 272;
    static constexpr int32_t KStartKind = 390991;   // a kind of the trip to start
    static constexpr int32_t KAddKind = 390992;     // a kind of the trip to add
    static constexpr int32_t KOtherPlate = 390993;  // the vehicle is not the logged one

    explicit CTripTypeSelectionGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    // A menu record whose first word is the variant; the trip log book,
    // which lies below the screens, hands the variant word alone.
    const std::type_info& RecordType() const override { return typeid(TParamsMenuGadget); }
    int32_t TakesRecord(const TGadgetRecord& aRecord) const override {
        return aRecord.Is<TParamsMenuGadget>() || aRecord.Is<int32_t>();
    }
    void BuildPage() override;
    void OnBack() override { Close(); }
    void OnItemActivated(int32_t aCommand) override;
    int32_t ItemState(int32_t) override { return 0; }
    void ChildResult(int32_t aCode) override;

    int32_t Variant() const { return iVariant; }
    const TParamsOdometerSetter& Odometer() const { return iOdometer; }
    const Tdes& PlateText() const { return iPlateText; }

private:
    CTripLogBook* LogBook();

    TParamsMenuGadget iParams;
    int32_t iVariant = 0;
    TParamsOdometerSetter iOdometer;
    Tbuf<64> iPlateText;
};

// 276: the trip-reporting menu of the main menu: start or stop a trip, the
// guided tour and the settings. The opener's record (its first word 0 for
// the three items) receives the answer in its last-activated word: 0 for
// the settings, 23 when a trip was started or ended, 22 for Back.
class CTripReportingPreferenceGadget : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 276;
    static constexpr int32_t KStartStop = 390997;
    static constexpr int32_t KGuidedTour = 390998;
    static constexpr int32_t KSettings = 390999;
    static constexpr int32_t KClosedByTrip = 23;
    static constexpr int32_t KClosedByBack = 22;

    explicit CTripReportingPreferenceGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsMenuGadget); }
    void BuildPage() override;
    void OnBack() override { Finish(KClosedByBack); }
    void OnItemActivated(int32_t aCommand) override;
    int32_t ItemState(int32_t aCommand) override;
    void ChildResult(int32_t aCode) override;

    const TParamsOdometerSetter& Odometer() const { return iOdometer; }

private:
    CTripLogBook* LogBook();
    void Finish(int32_t aAnswer);
    void Flash(int32_t aText);

    TParamsMenuGadget* iCaller = nullptr;  // not owned
    TParamsMenuGadget iParams;
    TParamsMenuGadget iTripType;
    TParamsOdometerSetter iOdometer;
    int32_t iVariant = 0;
};

// 275: asked on docking while a trip runs, whatever screen is shown: go on
// with the trip, or end it (through the odometer setter). Kept for the
// whole run; the log book reaches it through Dispatch.
class CResumeTripQueryGadget : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 275;
    static constexpr int32_t KAsk = 390994;
    static constexpr int32_t KEndTrip = 390996;
    static constexpr int32_t KOdometerCode = 390991;

    explicit CResumeTripQueryGadget(CGameEnvironment* aEnvironment);

    // 390994 opens the question; 390996 the odometer setter that ends the trip.
    void Dispatch(int32_t aCode);
    void AnswerAffirmative() override;
    void AnswerNegative() override;
    void ChildResult(int32_t aCode) override;

    const TParamsQueryGadget& Query() const { return iQuery; }
    const Tdes& ResumeText() const { return iResume; }
    const Tdes& EndText() const { return iEnd; }

private:
    CTripLogBook* LogBook();

    TParamsQueryGadget iQuery;
    TParamsOdometerSetter iOdometer;
    Tbuf<64> iResume;
    Tbuf<64> iEnd;
};

// Installs the resume question as the log book's docking question.
void InstallResumeTripQuestion();

// 271: the kind of vehicle a map correction applies to. The record is two
// words: the kind written on closing (1 car, 2 van, 3 truck) and a word the
// screen sets to 1 when it starts.
struct TParamsVehicleSelector {
    int32_t iKind = 0;
    int32_t iStarted = 0;
};

class CVehicleSelectorGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 271;
    enum : int32_t { KCar = 12, KTruck = 13, KVan = 14, KMessage = 15 };
    enum : int32_t { KKindCar = 1, KKindVan = 2, KKindTruck = 3 };

    explicit CVehicleSelectorGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsVehicleSelector); }
    void Prepare() override { Layout(); }
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;

    // The kind a command chooses (0 none).
    static int32_t KindOfCommand(int32_t aCode);
    int32_t MessageFont() const { return iMessageFont; }

private:
    void Choose(int32_t aKind);

    TParamsVehicleSelector* iRecord = nullptr;  // not owned
    TParamsVehicleSelector iDefault;
    int32_t iMessageFont = 9;
};
