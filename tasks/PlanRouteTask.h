// CTask_PlanRoute (gadget 315): the flow behind the route commands of the
// main menu and the traffic menu. It changes the current route (minimise
// traffic delays, around traffic, another planning type, back to the saved
// type, avoid the road of an instruction or a block ahead, travel via a
// place) or plans a new one (to a destination, home, the last destination,
// the itinerary). First it checks the ends and vias of the plan against the
// road kinds the driver avoids: a place on such a road cannot be reached
// without it, so the avoidance is off for this plan and the driver is told.
// Then it may ask for a departure time, runs the map-share reminder and the
// departure advisor, hands the request to the planning coordinator, opens
// the route summary (gadget 1), which follows the planning, and closes when
// the summary closes.
#pragma once
#include <cstdint>
#include <string>

#include "DataCore/Database/streets/Location.h"
#include "foundation/time/DateTime.h"
#include "screens/destination/PlanRouteRecord.h"
#include "screens/destination/places/InstructionBrowserRecord.h"
#include "screens/drivingview/records/StatusParams.h"
#include "screens/preferences/SetterRecords.h"
#include "tasks/ProceduralGadget.h"
#include "ui/generic/QueryDialog.h"

class CPlanningHandler;
struct TRoutePlace;

class CTask_PlanRoute : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 315;
    // The first step of kind k is 2000 + k - 1; the later steps.
    enum : int32_t {
        KStepFirst = 2000, KStepKind3 = 2002, KStepKind4 = 2003, KStepKind5 = 2004, KStepKind8 = 2007,
        KStepDelays = 10100, KStepAroundTraffic = 10101, KStepAccept = 10102, KStepChosenType = 10103,
        KStepAlternativeCheck = 10114, KStepAlternative = 10115, KStepSavedType = 10116,
        KStepInstructionCheck = 10117, KStepAvoidInstruction = 10118, KStepForgetVias = 10119,
        KStepViaCheck = 10120, KStepVia = 10121, KStepRoadBlock = 10122, KStepReminder = 10123,
        KStepDepartureTime = 10124, KStepNoFix = 10126, KStepPlan = 10127, KStepAdvisor = 10128,
        KStepAfterAdvisor = 10129, KStepAfterWarning = 10130, KStepDepartureChoice = 10131, KStepDate = 10132,
        KStepClock = 10133, KStepTrafficDone = 10304,
        KStepSummaryClose = 10200  // the summary of kinds 9 to 11
    };

    explicit CTask_PlanRoute(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsPlanRoute); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    // ---- what a run left, for its opener and the tests
    const TParamsStatusGadget& Summary() const { return iSummary; }
    const TParamsQueryGadget& Query() const { return iQuery; }
    // The warnings shown and tones given since the task was made.
    int32_t WarningsShown() const { return iWarningsShown; }
    int32_t WarningTones() const { return iWarningTones; }
    // The plan requests handed to the coordinator since the task was made,
    // and the last one ("PlanRoute 0,1,1", "PlanToDestinationNow" ...).
    int32_t PlanRequests() const { return iPlanRequests; }
    const std::string& LastPlanRequest() const { return iLastPlanRequest; }

protected:
    // The departure the checks use: the vehicle's cached location, else
    // (with aRouteFallback) the current route's departure, else empty.
    virtual void CheckDeparture(TLocation& aOut, int32_t aRouteFallback);

private:
    // ---- the road kinds at the ends and vias of the plan
    enum : int32_t { KViaNone = 0, KViaRoute = 1, KViaItinerary = 2 };
    // The mask of road kinds hit (one nibble each, toll, HOV, ferry,
    // unpaved: 1 departure, 2 destination, 4 via).
    int32_t CheckRoadKinds(const TLocation& aDeparture, const TLocation* aDestination, const TLocation* aVia,
                           int32_t aViaOption);
    int32_t TestEndpoints(int32_t aKind, const TLocation& aDeparture, const TLocation* aDestination,
                          const TLocation* aVia, int32_t aViaOption);
    void ShowWarning(int32_t aMask, int32_t aCode);
    void SummaryWarnings(int32_t aMask);
    // Runs the check; a hit shows the warning with aCode (whose answer goes
    // on), otherwise the step aNext follows at once.
    void CheckThenContinue(int32_t aCode, int32_t aNext, const TLocation* aDestination, const TLocation* aVia,
                           int32_t aViaOption);

    // 1 when a valid route exists; else the no-route message and the task closes.
    int32_t RequireRoute();
    void OpenSummary(int32_t aCode, int32_t aWithContext);
    void PlanNewDestination(const TLocation& aDestination, int32_t aItinerary);
    void AddRecentDestination(const TLocation& aPlace);
    void FeatureStep();
    void DepartNowClock();
    void StoreDeparture();
    void FlashAndClose(int32_t aText, int32_t aDuration);
    void Request(const char* aName) {
        ++iPlanRequests;
        iLastPlanRequest = aName;
    }
    CPlanningHandler* Planner() const;

    TParamsPlanRoute* iRecord = nullptr;
    TParamsStatusGadget iSummary;
    TParamsQueryGadget iQuery;
    TParamsInstructionBrowser iInstruction;  // the avoid list's choice
    TLocation iDeparture;
    TLocation iDestination;  // the home, recent or itinerary place of kinds 9 to 11
    int32_t iDepartureChoice = 0;
    TParamsDateSetter iDateSetter;
    TParamsClockSetter iClockSetter;
    int32_t iAdvisorRecord[1] = {1};  // the map-share reminder's mode
    int32_t iWarned = 0;              // kind 4 shows its warning twice, the tone once
    int32_t iWarningsShown = 0;
    int32_t iWarningTones = 0;
    int32_t iPlanRequests = 0;
    std::string iLastPlanRequest;
};
