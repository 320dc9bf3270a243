// The map corrections task (gadget 269) and the small block/unblock task it
// opens (gadget 319): the flows that let the user correct the map on the
// device. A run chooses a street (or takes the one the opener gives), lets
// the user state the change on the map point screen or type it, decides
// whether anything changed, asks whether the change is shared, for which
// vehicles and whether it lasts, and hands it to the open map's correction
// store, which applies it to the map at once: the route search drives round
// a blocked street, the map and the driving view show a renamed one by its
// new name. Around the corrections: the review of the locations the user
// marked for later, the correction preferences and the subscription to the
// corrections of others.
//
// The opener's record is the main menu's TParamsMapCorrectionTask: the
// start mode, the map point record with the location given, the marked
// location's index, the given-location flag and, read back, the
// not-correctable flag, the next menu page, the busy flag and the
// roundabout answer. The selector, browser, entry and question records are
// the task's own.
#pragma once
#include <cstdint>
#include <vector>

#include "DataCore/Database/streets/Location.h"
#include "screens/destination/poi/PoiRecords.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "screens/mappoint/CorrectionTaskRecords.h"
#include "screens/mapbrowse/records/MapBrowseRecords.h"
#include "screens/mappoint/MapShowPointRecord.h"
#include "screens/preferences/CorrectionPreferences.h"
#include "screens/preferences/TripReportingScreens.h"
#include "tasks/ProceduralGadget.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/QueryDialog.h"

class CData;
class CMapCorrections;
class CPoiCategories;

// The block/unblock task's record: the calling task's record and the result
// (0 done, 2 the user went back out of the first step).
struct TParamsVehicleConditional {
    TParamsMapCorrectionTask* iCorrection = nullptr;
    const TLocation* iLocation = nullptr;  // the street chosen
    int32_t iReference = -1;
    int32_t iResult = 0;
    void Reset() {
        iCorrection = nullptr;
        iLocation = nullptr;
        iReference = -1;
        iResult = 0;
    }
};

// A list of steps walked forwards and backwards; it holds one step, the map
// point screen in its block/unblock mode.
class CTask_MapCorrectionsVehicleConditional : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 319;
    static constexpr int32_t KStepShowStreet = 700008;
    explicit CTask_MapCorrectionsVehicleConditional(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsVehicleConditional); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

private:
    int32_t BackTarget(int32_t aIndex) const;
    void Forwards();
    void Back();
    TParamsVehicleConditional* iRecord = nullptr;
    CSimpleArray<long> iSteps{4};
    CSimpleArray<long> iSkipOnBack{4};
    int32_t iCurrent = -1;
    int32_t iBackIndex = -1;
};

class CTask_MapCorrections : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 269;
    // The correction kinds.
    enum : int32_t {
        KKindBlock = 0, KKindReverse = 1, KKindName = 2, KKindAddPoi = 4, KKindFixPoi = 5,
        KKindTurns = 11, KKindSpeed = 12, KKindToRoundabout = 13, KKindToCrossing = 14
    };
    // The share states.
    enum : int32_t { KShareNot = 0, KShareYes = 2, KShareAsk = 254 };
    // The stored corrections above which the oldest goes first.
    static constexpr int32_t KStoreLimit = 750;

    explicit CTask_MapCorrections(CGameEnvironment* aEnvironment);
    ~CTask_MapCorrections() override;
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsMapCorrectionTask); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    // What the last store operation was handed (for the opener's checks
    // and the tests): the share state and the flags word.
    int32_t LastShare() const { return iLastShare; }
    int32_t LastFlags() const { return iLastFlags; }

private:
    // ---- the frame
    void EnterCorrectionsMenu();
    void MarkedQuestionDone();
    void ReviewDone();
    // Ends a correction (after saving, on no changes, on cancel).
    int32_t Finish();
    void FinishAndClose();
    void NoChanges();
    void Cancelled();
    void CloseTask();
    // The 750 note before a location is chosen; 1 when it was opened.
    int32_t StoreLimitNote(int32_t aCode);
    // ---- the saving tail
    void SaveTail();
    void ShareAnswered();
    void VehicleChosen();
    void AskTypeOfChange();
    void TypeOfChangeAnswered();
    void SharedNoteDone();
    void StoreNow();
    void SubscriptionAnswered();
    // ---- preferences and the subscription
    void Preferences();
    void PreferenceStep();
    void Subscribe();
    void Unsubscribe(int32_t aSubStep);
    // ---- the kinds
    void ChooseRoad(int32_t aKind, int32_t aFirstSubStep);
    void KindResult();
    void BlockResult();
    void ReverseResult();
    void NameResult();
    void SpeedResult();
    void ShowStreetReview(int32_t aKind);
    void TurnsResult();
    void OpenCrossingBrowser();
    // The location on aRoad at its end nearer aCrossing, facing the crossing: 1, or 0.
    int32_t ApproachTowards(const TLocation& aRoad, const TPoint& aCrossing, TLocation& aOut);
    int32_t StoreTurns();
    CPoiCategories* Categories() const;
    void ShowCategory(int32_t aCategoryId);
    void RestoreCategory();
    void PoiNoChanges();
    void StartAddPoi();
    void StartFixPoi();
    void AddPoiResult();
    void FixPoiResult();
    void NextPoiField(int32_t aAfter);
    void AskPoiText(const char* aTitle, const Tdes& aInitial, int32_t aMaxLength, int32_t aFlags);
    int32_t StorePoi();
    // 1 a node of the line changed by a correction near aPoint, 2 a roundabout of the map, 0 neither.
    int32_t RoundaboutTest(const TLocation& aLocation, const TPoint& aPoint);
    void RoundaboutResult();
    int32_t StoreRoundabout();
    int32_t StoreKind();
    int32_t StoreLine();
    int32_t StoreName();
    int32_t StoreSpeed();
    std::vector<TRoadID> StreetLines() const;
    // ---- helpers
    CData* Map() const;
    CMapCorrections* Store() const;
    int32_t& Word(int32_t aWord);
    int32_t Text(const char* aName) const;
    void Ask(int32_t aFlags, int32_t aMessage, int32_t aTitle, int32_t aCode, int32_t aFirst = -1, int32_t aSecond = -1);
    void AskText(int32_t aFlags, const Tdes& aText, int32_t aTitle, int32_t aCode, int32_t aFirst = -1,
                 int32_t aSecond = -1);
    void ApplyMask(int32_t aMask);
    void AddOwnCorrections();
    int32_t CollectStreetRoads(TLocation& aLocation);
    // A location that is not on a line is placed on the line it lies on: 1, or 0 when none.
    int32_t PlaceOnLine(TLocation& aLocation);
    int32_t LineSpeed(TLineRec& aLine, int32_t& aMissing);
    // The map's speed for a line that gives none: its road kind's default.
    int32_t DefaultSpeed(TLineRec& aLine);
    // Sub-steps 2 to 5 of the street's name and speed (the selector, the
    // review, the note and the segments picked on the map): 1 when handled.
    int32_t StreetStep();
    void OpenSegmentBrowser();
    // The speed entry in the units of the map's country: the units word
    // switched while it is open and put back after it.
    void SwitchUnitsForEntry();
    int32_t RestoreUnitsAfterEntry(int32_t aTyped);
    int32_t MetricUnits();

    TParamsMapCorrectionTask* iRecord = nullptr;
    int32_t iKind = -1;
    int32_t iSubStep = 0;
    int32_t iLastStep = 0;
    int32_t iShare = KShareNot;
    int32_t iTemporary = 0;
    int32_t iVehicle = 0;
    TParamsVehicleSelector iVehicleRecord;
    int32_t iAnswer = 0;
    int32_t iKeepRunning = 0;
    int32_t iFinishing = 0;
    int32_t iSubscribeAsked = 0;
    int32_t iNoteShown = 0;
    int32_t iFromReverse = 0;
    int32_t iSpeedMissing = 0;
    int32_t iShownSpeed = 0;
    int32_t iTypedSpeed = 0;      // the speed typed, in the user's units
    int32_t iSegmentsChosen = 0;  // the roads were picked on the map
    int32_t iUnitsSwitched = 0;   // the entry switched the units word
    int32_t iSavedMetric = 1;     // the units word before the switch
    int32_t iOfferAfterSaving = 0;  // the subscription offer came after a save
    int32_t iPrefMask = 0;
    int32_t iReportWasOff = 0;
    int32_t iLastShare = -1;
    int32_t iLastFlags = -1;
    TParamsQueryGadget iQuery;
    TParamsGenericInputGadget iInput;
    TParamsLocationSelector iSelector;
    TParamsMapBrowseGadget iBrowse;
    TParamsMapShowPoint iShowPoint;
    TParamsVehicleConditional iVehicleConditional;
    CRoadNodes iRoads;  // the street being renamed or given a speed
    CRoadNodes iPickedRoads;  // the segments the map browser starts with and hands back
    CSimpleArray<TShowPointTurn> iTurnsBefore{16};  // the crossing's turns as the map has them
    Tbuf<256> iStreetName;
    Tbuf<1024> iMessage;
    // ---- the point of interest being added or fixed
    destpoi::TParamsBrowsePoi iBrowsePoi;
    TParamsFixPoiFields iFixFields;
    TLocation iPoiPlace, iOldPlace;
    Tbuf<256> iPoiName;
    Tbuf<64> iPoiPhone, iOldPhone;
    int32_t iCategory = -1, iOldCategory = -1, iNewCategory = -1;
    int32_t iChangedFields = 0;
    int32_t iCategorySwitched = 0, iMapPoisSwitched = 0;
    TNodeRec iCrossing;  // the crossing made a roundabout or back
};

// Adds the correction tasks and their preference screens to the factory.
void AddMapCorrectionTaskClasses();
