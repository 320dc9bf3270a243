// CTask_PreviewRoute (gadget 133): plans a route between two places the
// user picks, neither of which needs to be where the vehicle is (the main
// menu's route-planning command). It asks for the departure and the
// destination (offering the most recent destination), may ask for the
// planning type, the demonstration speed, whether to fetch traffic
// information and when to depart, checks the avoided road kinds at the two
// ends, and hands both places to the planning coordinator while the route
// summary shows the result. The opener's word is 1 from the start and
// becomes 0 only when a route was planned and its summary has closed.
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "screens/drivingview/records/StatusParams.h"
#include "screens/preferences/SetterRecords.h"
#include "tasks/ProceduralGadget.h"
#include "ui/generic/QueryDialog.h"

class CTask_PreviewRoute : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 133;
    enum : int32_t {
        KStepDeparture = 9160002, KStepRecent = 9160003, KStepDestination = 9160004, KStepRouteAnswer = 9160005,
        KStepDemo = 9160006, KStepDemoSpeed = 9160007, KStepPlanningType = 9160008, KStepWarning = 9160009,
        KStepPlan = 9160010, KStepTraffic = 9160011, KStepKeepAsking = 9160012, KStepCurrentSpeed = 9160013,
        KStepSpeedData = 9160015, KStepDepartureChoice = 9160020, KStepDate = 9160021, KStepClock = 9160022,
        KStepSummary = 9160023
    };
    // Settings: the refused traffic questions and the traffic question's bits
    // (1, 2, 4 the keep-asking question given at 3, 10 and 25; 8 never ask).
    enum : int32_t { KWordRefusals = 821, KWordTrafficBits = 822 };

    explicit CTask_PreviewRoute(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    const TParamsLocationSelector& DepartureSelector() const { return iDepartureSelector; }
    const TParamsLocationSelector& DestinationSelector() const { return iDestinationSelector; }
    const TParamsQueryGadget& Question() const { return iQuestion; }
    int32_t FetchTraffic() const { return iFetchTraffic; }
    int32_t PlanRequests() const { return iPlanRequests; }

protected:
    // Whether the traffic information can be fetched for the plan (a
    // traffic receiver or service that takes the request).
    virtual int32_t OffersTrafficFetch();

private:
    void AskDepartureTime();
    // The warning of the first avoided road kind at either end: 1 when shown.
    int32_t CheckRoadKinds();
    void Plan();

    int32_t* iWord = nullptr;
    TParamsLocationSelector iDepartureSelector;
    TParamsLocationSelector iDestinationSelector;
    Tbuf<20> iLabel;
    TParamsQueryGadget iRecentQuestion;
    TParamsQueryGadget iDemoFlag;  // its accepted flag holds the demonstration switch
    TParamsQueryGadget iQuestion;  // the warnings and the traffic questions
    TParamsQueryGadget iSpeedNotice;
    TParamsStatusGadget iSummary;
    int32_t iDemoSpeed = 0;
    int32_t iDepartureChoice = 0;
    TParamsDateSetter iDateSetter;
    TParamsClockSetter iClockSetter;
    int32_t iTimeChosen = 0;
    int32_t iFetchTraffic = 0;
    int32_t iPlanRequests = 0;
};
