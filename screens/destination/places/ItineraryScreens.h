// The itinerary screens. CBrowseItinerary (gadget 85) lists the stops of the
// itinerary (up to 48 destinations and waypoints), adds stops through the
// location selector, opens the itinerary menu for a stop or for the whole
// itinerary, and starts navigation along the next leg: it warns of toll
// roads, car-pool lanes, ferries and unpaved roads on the leg, asks for a
// departure when there is no position fix, and hands the leg to the
// planning coordinator. Its flow is a chain of steps, each opened screen
// answering with its step's code. CMenuItinerary (gadget 86) edits a stop
// (kind, visited, order, removal, show on the map) and keeps itinerary
// files (new, save, load, delete; at most 64 ".itn" files).
#pragma once
#include <cstdint>

#include "screens/destination/places/BrowseFilesRecord.h"
#include "screens/destination/places/ItineraryRecords.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/ListBrowser.h"
#include "ui/generic/QueryDialog.h"

class CItinerary;
struct TRoutePlace;

class TParamsMenuItinerary {
public:
    TParamsMenuItinerary() { Reset(); }
    void Reset();

    int32_t iStop = -1;      // in and out: moves with the stop
    int32_t iPage = 0;       // 0 the stop's menu, 1 the itinerary's
    TParamsMenuGadget iMenu;
    int32_t iAction = 0;     // out: 1 navigate, 2 add a stop
};

// The route summary screen (gadget 1) that shows a leg's planning: the
// application installs the way to open it with its own record, kind 1
// (planning), the word of settings word 38151 (aCopyWord: 1 to copy it) and
// the planning-screen kind. Without one (or when it is refused) the leg is
// planned behind the list, which closes.
using TRouteSummaryOpener = int32_t (*)(CAnyGadget& aOpener, int32_t aPlanningKind, int32_t aCopyWord, int32_t aCode);
void SetRouteSummaryOpener(TRouteSummaryOpener aOpener);

class CBrowseItinerary : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 85;
    static constexpr int32_t KStepBase = 182673121;
    static constexpr int32_t KTipResult = -916273;
    enum : int32_t {
        EStepAdd = 0, EStepStopMenu = 1, EStepItineraryMenu = 2, EStepAskStart = 3, EStepFull = 5, EStepTutorial = 7,
        EStepFinalVia = 8, EStepNavigate = 9, EStepCheckLeg = 10, EStepDestination = 11, EStepPlanHere = 12,
        EStepPlanFrom = 13, EStepPlanHereLate = 14, EStepPlanFromLate = 15, EStepSummary = 16, EStepToll = 17,
        EStepAskDeparture = 18, EStepDeparture = 19, EStepHov = 20, EStepFerry = 21, EStepUnpaved = 22,
        EStepCheckHov = 24, EStepCheckFerry = 25, EStepCheckUnpaved = 26,
    };
    // The road kinds the leg is checked for, and where each was found.
    enum : int32_t { ERoadToll = 0, ERoadHov = 1, ERoadFerry = 2, ERoadUnpaved = 3 };
    static constexpr int32_t KAtDeparture = 1, KAtDestination = 2, KOnTheWay = 4;

    explicit CBrowseItinerary(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBrowseItinerary); }
    int32_t HandleCommand(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;
    int32_t OnTextChanged() override { return 0; }
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aRow) override;
    void OnButton2() override;
    void OnButton3() override;
    void DrawEmptyList(const TRect& aRect) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    virtual void RunStep(int32_t aStep);
    // The four words of where the leg meets each road kind.
    void CollectRoadWarnings(int32_t aFirst, int32_t aLast);
    // The question of a road kind when the leg meets it: -1 when it opened
    // one, else 0.
    int32_t WarnRoad(int32_t aKind);
    const int32_t* Warnings() const { return iWarnings; }
    TParamsLocationSelector& Selector() { return iSelector; }
    TParamsMenuItinerary& Menu() { return iMenu; }
    TParamsQueryGadget& Query() { return iQuery; }
    // Where the leg is planned from with the departure chosen: 1 when the
    // leg has a stop other than the departure.
    int32_t DepartureDiffers(const TLocation& aDeparture, int32_t aFirst, int32_t aDestination);

private:
    CItinerary* Itinerary();
    void AddChosenStop();
    void OpenDepartureSelector();
    void PlanLeg(int32_t aFromDeparture, int32_t aCopyWord);
    void OpenQuery(int32_t aStep, int32_t aFlags, int32_t aMessage, const Tdes* aText);
    void RestoreItemCount();
    // The item count again, the row of a stop focused.
    void FocusStop(int32_t aStop);

    TParamsBrowseItinerary* iParams = nullptr;
    TParamsBrowseItinerary iOwnRecord;
    TParamsLocationSelector iSelector;
    Tbuf<20> iSelectorText;
    TParamsQueryGadget iQuery;
    TParamsMenuItinerary iMenu;
    int32_t iRow = 0;
    int32_t iSavedFirst = 0;
    int32_t iWarnings[4] = {};
    int32_t iCode = 0;  // the step that opened the screen now closing
};

class CMenuItinerary : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 86;
    static constexpr int32_t KMaxFiles = 64;
    enum : int32_t {
        KStopKind = 89001, KMoveUp = 89002, KMoveDown = 89003, KRemove = 89004, KShowOnMap = 89006,
        KToVisit = 89007, KVisited = 89008, KNavigate = 89011, KNew = 89012, KSave = 89014, KLoad = 89015,
        KDeleteFile = 89016, KAdd = 89017, KConfirmDelete = 89018, KChooseFile = 89019, KGuidedTour = 89020,
        KConfirmSave = 89114,
    };
    static constexpr int32_t KStateEnabled = 0;
    static constexpr int32_t KStateDisabled = 2;

    explicit CMenuItinerary(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsMenuItinerary); }
    void BuildPage() override;
    void OnBack() override { Close(); }
    void OnItemActivated(int32_t aCommand) override;
    int32_t ItemState(int32_t aCommand) override;
    void ChildResult(int32_t aCode) override;

    virtual void Dispatch(int32_t aCommand);
    // The remembered file is forgotten (a new itinerary).
    void ClearFileName() { iFilePath.SetLength(0); }
    const Tdes& FilePath() const { return iFilePath; }
    // The ".itn" files of the itinerary folders.
    static int32_t CountItineraryFiles();
    // The name offered when saving: the remembered file's, else the last
    // stop's made safe for a file name.
    void DefaultSaveName(Tdes& aOut);
    TParamsGenericInputGadget& NameEntry() { return iNameEntry; }
    TParamsBrowseFiles& Files() { return iFiles; }
    TParamsQueryGadget& Query() { return iQuery; }
    TParamsMenuItinerary* Record() const { return iParams; }

private:
    CItinerary* Itinerary();
    void AddStopItem(int32_t aCommand, int32_t aFrame, const char* aText);
    void SaveTo(const Tdes& aPath);
    int32_t IsPortrait() const;

    TParamsMenuItinerary* iParams = nullptr;
    TParamsMenuItinerary iOwnRecord;
    int32_t iFirstDestination = -1;
    TParamsQueryGadget iQuery;
    TParamsMapBrowseGadget iMapBrowser;
    TParamsBrowseFiles iFiles;
    TParamsGenericInputGadget iNameEntry;
    Tbuf<512> iFilePath;
    Tbuf<512> iChosenFile;
    Tbuf<300> iSaveName;
    int32_t iConfirmed = 0;
};
