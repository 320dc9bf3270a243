// The departure advisor (gadget 280): tells the driver when to leave to
// arrive at a destination by a chosen time. It asks for the arrival time,
// plans a route there to learn the travel time, and then keeps counting the
// minutes until the driver must depart, updating every minute and
// re-planning every two so that traffic delays count. As departure comes
// near it raises an alarm, with a sound and a message, and comes in front
// of whatever screen is shown. It lives for the whole run: one record, one
// screen, advising in the background once the driver has left it.
#pragma once
#include <cstdint>
#include <functional>

#include "DataCore/Database/streets/Location.h"
#include "device/services/AlertManager.h"
#include "screens/preferences/SetterRecords.h"
#include "ui/framework/TitledGadget.h"
#include "ui/generic/QueryDialog.h"

// The one record the openers share.
struct TParamsDepartureAdvisor {
    static TParamsDepartureAdvisor& Shared();
    void ClearFlags() { iShowAdvice = iArrivalTimeOnly = iArrivalTimeSet = iDetailsRequested = 0; }

    TLocation iDestination;     // where to arrive; its title is shown
    int32_t iShowAdvice = 0;    // start in the advice view (the alarm brings it up)
    int32_t iArrivalTimeOnly = 0;  // only ask for the arrival time (route planning)
    int32_t iArrivalTimeSet = 0;   // out: an arrival time was chosen (or the advice ended)
    int32_t iArrivalTime = 86401;  // out: seconds of the day, 86401 none
    int32_t iDetailsRequested = 0; // out: left through the details button
};

// Minutes of the day into -720 .. 1080: beyond a day reduced modulo a day
// (the sign kept), then below -720 a day later, above 1080 a day earlier.
int32_t NormaliseDayMinutes(int32_t aMinutes);

// The alarm rules of the advice, apart from the screen: fed the minutes to
// departure at every update, it says when an alarm starts, of which kind,
// and when the departure moved enough to tell the driver.
class TDepartureAlarm {
public:
    static constexpr int32_t KNone = -987654321;
    enum EAlarm : int32_t { ENoAlarm = 0, EMinutesAlarm = 1, ENowAlarm = 2 };

    // Armed for the first alarm at 10 minutes.
    void Reset();
    // The new minutes: the alarm to start (ENoAlarm none); aChanged is set
    // when the departure moved by 20 minutes or more since the last update.
    EAlarm Update(int32_t aMinutes, int32_t& aChanged);
    // The alarm was stopped by the driver's snooze: it comes again five
    // minutes later.
    void Snooze();
    void StopAlarm();

    int32_t iMinutes = KNone;
    int32_t iPrevious = KNone;
    int32_t iThreshold = 10;
    int32_t iSnoozeOffered = 0;
    int32_t iNowWarningGiven = 0;
    int32_t iAlarmRunning = 0;
};

class CDepartureAdvisorGadget : public CTitledGadget, public IAlertSubscriber {
public:
    static constexpr int32_t KGadgetNumber = 280;
    enum : int32_t { KModeAsking = 0x80000, KModePlanning = 0x80003, KModeAdvice = 0x80004 };
    enum : int32_t { KPurposeTick = 1, KPurposeAlarmStep = 2 };
    enum : int32_t {
        KTextFinished = 9, KTextDetail = 24, KTextAskArrive = 2258, KTextAskArrivalTime = 2259,
        KTextOfferOff = 2260, KTextSnooze = 3898, KTextTimeCalculated = 4426, KTextDepartInMinutes = 4427,
        KTextDepartNow = 4428, KTextDepartureChanged = 4429, KTextDepartInColon = 4430, KTextDepartNowColon = 4431
    };

    explicit CDepartureAdvisorGadget(CGameEnvironment* aEnvironment);
    ~CDepartureAdvisorGadget() override;
    static CGadget* New(CGameEnvironment& aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsDepartureAdvisor); }
    void Prepare() override;
    void Layout() override;
    void Draw() override;
    void Update() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override { Dispatch(aCode + 4096); }
    void OnAlert(TAlert aAlert) override;

    void Dispatch(int32_t aCode);
    // Used before a re-plan from the route status: the alarm stops; unless
    // departure is still more than a minute away without aForce, the advice
    // ends and a planning run of the advisor is cancelled.
    void StopAdvising(int32_t aForce);
    int32_t IsAdvising() const { return iAdvising; }
    int32_t Mode() const { return iMode; }

    // The minutes to departure for an arrival at aArrival (seconds of the
    // day): 0 without an arrival or a trustworthy clock.
    int32_t MinutesToDeparture(int32_t aArrival);
    // Seconds the trip takes: the tracker's remaining time while it follows
    // the route, else the route's total.
    int32_t EstimateTravelTime();
    // The advice is brought up to date (the times, the alarm, the change).
    void UpdateAdvice();
    // The planning run of the advice ended (its state: above 9 a failure).
    void PlanningEnded(int32_t aState);

    // The clock: seconds of the day and its state (the wall clock's unless
    // a test sets one).
    void SetClock(std::function<int32_t(int32_t&)> aClock) { iClock = std::move(aClock); }

    const TDepartureAlarm& Alarm() const { return iAlarm; }
    const TParamsQueryGadget& Query() const { return iQuery; }
    const TParamsClockSetter& ClockSetter() const { return iClockSetter; }
    int32_t DepartureSecondsOfDay() const { return iDepartureTime; }
    const Tdes& AlarmText() const { return iAlarmText; }
    int32_t Highlighted() const { return iHighlight; }
    int32_t FirstDisplaySeconds() const { return iFirstDisplay; }
    int32_t RepeatSeconds() const { return iRepeat; }
    int32_t AlarmSound() const { return iAlarmSound; }
    int32_t ChangeFlashes() const { return iChangeFlashes; }

private:
    void DrawBody();
    int32_t Now(int32_t& aState);
    void AskForTime();
    void OfferSwitchOff();
    void BeginAdvising();
    void ComputeTimes();
    void StartAlarm();
    void StopAlarmNow();
    void StartPlanning();
    void CheckPlanning();
    void EndScreen();
    void AddAlert(int32_t aPurpose, int32_t aSeconds, int32_t aRepeat);
    void RemoveAlert(int32_t aPurpose);
    void Finish();
    CAlertManager* Alerts() const;
    int32_t IsCurrent() const;

    TParamsDepartureAdvisor* iRecord = nullptr;
    int32_t iMode = KModeAsking;
    TDepartureAlarm iAlarm;
    int32_t iAdvising = 0;
    int32_t iPlanning = 0;
    int32_t iProgress = 0;
    int32_t iTicks = 0;
    int32_t iTravelTime = 0;
    int32_t iTrafficDelay = 0;
    int32_t iDepartureTime = 0;
    int32_t iHighlight = 0;
    int64_t iHighlightEnd = 0;
    int32_t iFirstStepPending = 0;
    int32_t iLongText = 0;
    int32_t iAlarmSound = 0;
    int32_t iChangeSound = 0;
    int32_t iFirstDisplay = 5;
    int32_t iRepeat = 55;
    int32_t iLabel = KTextDepartInColon;
    int32_t iChangeFlashes = 0;
    int32_t iDebugOffset = 0;
    int32_t iAlertIds[3] = {0, -1, -1};
    Tbuf<64> iAlarmText;
    TParamsQueryGadget iQuery;
    TParamsClockSetter iClockSetter;
    std::function<int32_t(int32_t&)> iClock;
};

// The advisor of the run (null before the screen was first made).
CDepartureAdvisorGadget* GetDepartureAdvisor();
