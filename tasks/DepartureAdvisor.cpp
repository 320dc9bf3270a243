/*
 * Turns a wanted arrival time into advice on when to leave and raises alarms as that moment nears.
 * Dispatch drives the pages: the question, the clock, then planning and advice or the end of the
 * screen. StartPlanning and PlanningEnded alternate through OnAlert, whose tick polls a running
 * plan every second and refreshes the advice every minute between plans. UpdateAdvice passes the
 * minutes left to TDepartureAlarm, which decides on alarms, while the gadget handles sounds,
 * messages and alerts. Start must run first, since it sets the record the pages read and write.
 */
#include "tasks/DepartureAdvisor.h"

#include <cmath>
#include <cstdlib>

#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "device/sound/SoundManager.h"
#include "foundation/text/TextUtil.h"
#include "foundation/time/WallClock.h"
#include "graphics/canvas/Canvas.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"

namespace {

enum : int32_t { KGadgetQuery = 24, KGadgetClock = 45 };
enum : int32_t { KWordDeclined = 870, KWordOffersMade = 871, KWordAskArrival = 867 };
constexpr int32_t KFeatureAdvice = 62;
constexpr int32_t KOverlayBit = 0x80000;
// Lies above 86399, the last second of a day, so MinutesToDeparture takes it as no arrival time.
constexpr int32_t KNoArrival = 86401;
constexpr int32_t KDay = 1440;
constexpr int32_t KHighlightMs = 15000;
enum : int32_t { KTextHeading = 4423, KTextDepartureTime = 4424, KTextTrafficDelay = 4425, KTextUnitMin = 72,
                 KTextUnitMinute = 73, KTextUnitMinutes = 74, KTextCancel = 8 };
// Layout numbers its four rows as KLabel + row, so KLabel to KDelay must stay consecutive and in
// this order.
enum : int32_t { KBody = 9, KLabel = 10, KMinutes = 11, KDeparture = 12, KDelay = 13, KProgress = 15 };

CDepartureAdvisorGadget* gAdvisor = nullptr;

}  // namespace

TParamsDepartureAdvisor& TParamsDepartureAdvisor::Shared() {
    static TParamsDepartureAdvisor record;
    return record;
}

// Folds a difference between two times of day into -720 to 1080, as the arrival may lie past
// midnight. Arriving at 00:10 seen from 23:50 gives -1420, which becomes 20; 1430 becomes -10. Up
// to 18 hours ahead counts as time left, anything beyond as overdue.
int32_t NormaliseDayMinutes(int32_t aMinutes) {
    int32_t m = aMinutes;
    if (m >= KDay || m <= -KDay) m %= KDay;  // the sign of the dividend stays
    if (m < -720) m += KDay;
    if (m > 1080) m -= KDay;
    return m;
}

// ---- the alarm rules ----------------------------------------------------------------------------------------

void TDepartureAlarm::Reset() {
    iMinutes = iPrevious = KNone;
    iThreshold = 10;
    iSnoozeOffered = iNowWarningGiven = iAlarmRunning = 0;
}

TDepartureAlarm::EAlarm TDepartureAlarm::Update(int32_t aMinutes, int32_t& aChanged) {
    iPrevious = iMinutes;
    iMinutes = aMinutes;
    const int32_t m = aMinutes;
    EAlarm alarm = ENoAlarm;
    // Two ways in: the threshold is reached while no snooze is on offer, or a minute or less is
    // left and the now warning has not been given. After Reset, 12 raises nothing, 10 raises
    // EMinutesAlarm and offers the snooze, 9 is held back by that offer, and 1 raises ENowAlarm by
    // the second way.
    if ((!iSnoozeOffered && iThreshold >= m) || (m <= 1 && !iNowWarningGiven)) {
        iThreshold = KNone;
        if (m > 1) {
            alarm = EMinutesAlarm;
        } else {
            iNowWarningGiven = 1;
            alarm = ENowAlarm;
        }
        iAlarmRunning = 1;
        iSnoozeOffered = iNowWarningGiven ? 0 : 1;
    }
    if (m > 9) iNowWarningGiven = 0;
    // From 15 minutes on the rules start afresh and a running alarm ends. Between 10 and 14 only
    // the now warning is re-armed, so a small swing around the threshold does not restart
    // everything.
    if (m >= 15) {
        iThreshold = 10;
        StopAlarm();
        alarm = ENoAlarm;
    }
    // Reports a jump of 20 minutes or more between two updates: 30 to 52 counts, 30 to 49 does
    // not. The first update after Reset has nothing to compare with.
    aChanged = iPrevious != KNone && std::abs(m - iPrevious) >= 20 ? 1 : 0;
    return alarm;
}

// A snooze at 10 minutes rings again at 5. At 4 the threshold becomes -1, but the now alarm still
// comes at 1 because it does not depend on the threshold.
void TDepartureAlarm::Snooze() {
    StopAlarm();
    iThreshold = iMinutes - 5;
}

// Leaves iNowWarningGiven alone, so silencing the now alarm does not make Update raise it again as
// a first warning.
void TDepartureAlarm::StopAlarm() {
    iAlarmRunning = 0;
    iSnoozeOffered = 0;
}

// ---- the screen ---------------------------------------------------------------------------------------------

CDepartureAdvisorGadget* GetDepartureAdvisor() { return gAdvisor; }

CDepartureAdvisorGadget::CDepartureAdvisorGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 24) {
    iClassName = "CDepartureAdvisorGadget";
    gAdvisor = this;
}

CDepartureAdvisorGadget::~CDepartureAdvisorGadget() {
    // Alerts carry this gadget as their subscriber, so they must go before it does.
    if (CAlertManager* alerts = Alerts()) alerts->RemoveAlertsOf(this);
    // A newer gadget may have taken the pointer over; it is then left alone.
    if (gAdvisor == this) gAdvisor = nullptr;
}

CGadget* CDepartureAdvisorGadget::New(CGameEnvironment& aEnvironment) {
    return new CDepartureAdvisorGadget(&aEnvironment);
}

CAlertManager* CDepartureAdvisorGadget::Alerts() const { return iEnvironment ? iEnvironment->AlertManager() : nullptr; }

int32_t CDepartureAdvisorGadget::IsCurrent() const {
    CGadgetController* controller = Controller();
    return controller && controller->CurrentGadget() == this ? 1 : 0;
}

int32_t CDepartureAdvisorGadget::Now(int32_t& aState) {
    int32_t seconds = 0;
    aState = iClock ? iClock(seconds) : GetTimeOfDay(seconds);
    return seconds;
}

void CDepartureAdvisorGadget::Start(void* aParameters) {
    // The record is not copied: answers are written straight into it, so a caller's record must
    // stay alive as long as the gadget uses it.
    iRecord = aParameters ? static_cast<TParamsDepartureAdvisor*>(aParameters) : &TParamsDepartureAdvisor::Shared();
    iMode = iRecord->iShowAdvice ? KModeAdvice : KModeAsking;
    iChangeSound = iEnvironment ? iEnvironment->GetSoundId(0) : 0;
    iDebugOffset = 0;
    Dispatch(iMode);
}

void CDepartureAdvisorGadget::Prepare() {}

// A plain mode opens a page. The code given to OpenGadget comes back with 4096 added when that
// page is answered, so the codes used there and the cases here must be changed together.
void CDepartureAdvisorGadget::Dispatch(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    switch (aCode) {
        case KModeAsking: {
            // Ticks or alarm steps left from earlier advice would otherwise fire during the
            // question.
            if (CAlertManager* alerts = Alerts()) alerts->RemoveAlertsOf(this);
            iMode = KModeAsking;
            iAlarm.Reset();
            iPlanning = 0;
            iAdvising = 0;
            iLabel = KTextDepartInColon;
            iQuery.SetWithText(0, KTextAskArrive, -1, iRecord->iDestination.iTitle);
            OpenGadget(KGadgetQuery, &iQuery, KModeAsking);
            return;
        }
        case KModeAsking + 4096:
            if (iQuery.iAnswerAffirmative && !iQuery.iAnswerCancelled) {
                if (settings) (*settings)[KWordDeclined] = 0;
                AskForTime();
            } else {
                iRecord->iArrivalTimeSet = 0;
                if (settings) (*settings)[KWordDeclined] = SettingsWord(KWordDeclined) + 1;
                OfferSwitchOff();
            }
            return;
        case KModeAsking + 1 + 4096:
            if (!iQuery.iAnswerAffirmative && settings) (*settings)[KWordAskArrival] = 0;
            EndScreen();
            return;
        case KModeAsking + 2 + 4096:
            if (iClockSetter.iCancelled) {
                // Cancelling the clock goes back to the first question, and no earlier time may
                // survive as the arrival.
                iRecord->iArrivalTime = KNoArrival;
                Dispatch(KModeAsking);
                return;
            }
            iRecord->iArrivalTime = iClockSetter.iValue;
            if (IsFeatureEnabled(KFeatureAdvice) && !iRecord->iArrivalTimeOnly) {
                BeginAdvising();
            } else {
                iRecord->iArrivalTimeSet = 1;
                EndScreen();
            }
            return;
        case KModeAdvice:
        case KModeAsking + 3 + 4096:
            iMode = KModeAdvice;
            Layout();
            return;
        default: return;
    }
}

void CDepartureAdvisorGadget::AskForTime() {
    int32_t state = 0;
    int32_t start = Now(state);
    // A fixed start of 15:15:30 makes the proposed time the same in each test run.
    if (iEnvironment && iEnvironment->IsTestScriptActive()) start = 54930;
    if (iRecord->iArrivalTimeOnly) {
        CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
        if (tracker && tracker->HasValidFix()) {
            TLocation here;
            tracker->GetCachedLocation(here);
            const double dx = double(here.iPoint.x - iRecord->iDestination.iPoint.x);
            const double dy = double(here.iPoint.y - iRecord->iDestination.iPoint.y);
            // The straight distance divided by 20 gives seconds, plus ten minutes: 12000 units
            // apart adds 600 + 600, or 20 minutes.
            start += int32_t(std::sqrt(dx * dx + dy * dy)) / 20 + 600;
        } else {
            start += 900;
        }
    } else {
        start += EstimateTravelTime();
    }
    iClockSetter.Reset();
    iClockSetter.iMessageText = KTextAskArrivalTime;
    iClockSetter.iCaption = nullptr;
    iClockSetter.iLiveClock = 0;
    iClockSetter.iTenMinuteCarry = 1;
    iClockSetter.iBackButton = 1;
    iClockSetter.iMinuteStep = 1;
    iClockSetter.iMinimum = iClockSetter.iMaximum = -1;
    iClockSetter.iBlinkingColon = 1;
    // Rounds up to a whole hour and wraps at midnight: 15:15:30 proposes 16:00, 23:30 proposes
    // 00:00, and an exact hour stays.
    iClockSetter.iValue = ((start + 3599) / 3600 % 24) * 3600;
    OpenGadget(KGadgetClock, &iClockSetter, KModeAsking + 2);
}

void CDepartureAdvisorGadget::OfferSwitchOff() {
    const int32_t count = SettingsWord(KWordDeclined), made = SettingsWord(KWordOffersMade);
    // The offer is made after 3 refusals in a row, then after 10 more, then after 25 more. Bits 1,
    // 2 and 4 of KWordOffersMade record which were made, so none is repeated and nothing follows
    // the third.
    const bool offer = (count == 3 && !(made & 1)) || (count == 10 && !(made & 2)) || (count == 25 && !(made & 4));
    if (!offer) {
        EndScreen();
        return;
    }
    if (CGameSettings* settings = GetSettings()) {
        (*settings)[KWordDeclined] = 0;
        (*settings)[KWordOffersMade] = made | (!(made & 1) ? 1 : !(made & 2) ? 2 : 4);
    }
    iQuery.Set(0, KTextOfferOff, -1, nullptr, nullptr);
    OpenGadget(KGadgetQuery, &iQuery, KModeAsking + 1);
}

// StartAlarm may have brought the screen up as an overlay, which has to be ended through the
// controller; otherwise the gadget closes itself.
void CDepartureAdvisorGadget::EndScreen() {
    CGadgetController* controller = Controller();
    if (controller && (controller->OverlayMask() & KOverlayBit)) controller->EndOverlay(KOverlayBit);
    else Close();
}

int32_t CDepartureAdvisorGadget::MinutesToDeparture(int32_t aArrival) {
    int32_t state = 0;
    const int32_t now = Now(state);
    if (aArrival > 86399 || (state != 5 && state != 6)) return 0;
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    const int32_t remaining = tracker ? tracker->GetTimeToDestination() : 0;
    // Adding 30 rounds to the nearest minute: arrival 57600, now 54930 and 1800 seconds to drive
    // leave 870, which gives 15. Past midnight the result is a day off until NormaliseDayMinutes
    // folds it.
    return (aArrival - now - remaining + 30) / 60;
}

int32_t CDepartureAdvisorGadget::EstimateTravelTime() {
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    if (tracker && tracker->GetRouteState() == 2) return tracker->GetTimeToDestination();
    CRoute* route = iEnvironment && iEnvironment->HasRoute() ? iEnvironment->GetRoute() : nullptr;
    const int32_t t = route ? route->CurrentTime() : 0;
    // Hundredths of a second rounded to seconds, except that 1 to 49 become 1, so a very short
    // time is not taken for none: 30 gives 1, 149 gives 1, 150 gives 2.
    return t >= 1 && t <= 49 ? 1 : (t + 50) / 100;
}

void CDepartureAdvisorGadget::ComputeTimes() {
    iTravelTime = EstimateTravelTime();
    CRoute* route = iEnvironment && iEnvironment->HasRoute() ? iEnvironment->GetRoute() : nullptr;
    const int32_t d = route ? route->TotalSlowDelay() : 0;
    iTrafficDelay = d >= 1 && d <= 49 ? 1 : (d + 50) / 100;
}

void CDepartureAdvisorGadget::BeginAdvising() {
    // Set before Layout, which chooses the buttons by mode.
    iMode = KModePlanning;
    ComputeTimes();
    FlashTextById(KTextTimeCalculated, 1500);
    Layout();
    StartPlanning();
}

void CDepartureAdvisorGadget::StartPlanning() {
    CPlanningHandler* planner = iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr;
    iPlanning = 1;
    iProgress = 0;
    if (planner) planner->PlanToDestinationNow(PlaceOfLocation(iRecord->iDestination));
    // A run that did not start, or is already over, is ended here at once, since no tick has been
    // set up to notice it.
    if (!planner || !planner->IsPlanning()) {
        PlanningEnded(planner ? 10 : 11);
        return;
    }
    // The end of the run is looked for every second, shown or not.
    AddAlert(KPurposeTick, 1, TAlert::EInterval);
}

void CDepartureAdvisorGadget::CheckPlanning() {
    CPlanningHandler* planner = iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr;
    // Both Update and the tick call this; whichever sees the end first clears iPlanning through
    // PlanningEnded, so the other does nothing.
    if (!iPlanning) return;
    if (planner && planner->IsPlanning()) return;
    PlanningEnded(10);
}

void CDepartureAdvisorGadget::Update() {
    CTitledGadget::Update();
    CheckPlanning();
    // A running alarm keeps the highlight past its 15 seconds; a mere change of departure time
    // does not.
    if (iHighlight && !iAlarm.iAlarmRunning && TickCountMs() >= iHighlightEnd) iHighlight = 0;
    if (iHighlight) Invalidate();
}

void CDepartureAdvisorGadget::PlanningEnded(int32_t aState) {
    (void)aState;  // a failed run still leaves the travel time the route or the tracker gives
    // Cleared first, because OnAlert reads a tick as a planning poll while it is set.
    iPlanning = 0;
    UpdateAdvice();
    Dispatch(KModeAdvice);
    AddAlert(KPurposeTick, 60, TAlert::EInterval);
    iAdvising = 1;
    // The first minute tick lowers this to 1 and refreshes the advice, the second reaches 0 and
    // plans again. A new plan therefore starts about two minutes after the last one ended.
    iTicks = 2;
}

void CDepartureAdvisorGadget::UpdateAdvice() {
    ComputeTimes();
    const int32_t raw = MinutesToDeparture(iRecord ? iRecord->iArrivalTime : KNoArrival) - iDebugOffset;
    int32_t changed = 0;
    const TDepartureAlarm::EAlarm alarm = iAlarm.Update(NormaliseDayMinutes(raw), changed);
    const int32_t m = iAlarm.iMinutes;
    int32_t state = 0;
    // The second remainder handles times before midnight: 00:01 with -5 minutes gives -240, which
    // becomes 86160, or 23:56.
    iDepartureTime = ((Now(state) + m * 60) % 86400 + 86400) % 86400;
    if (alarm != TDepartureAlarm::ENoAlarm) {
        if (alarm == TDepartureAlarm::EMinutesAlarm) {
            iLongText = 1;
            iAlarmSound = iEnvironment ? iEnvironment->GetSoundId(3) : 3;
            // Sound and text run for iFirstDisplay seconds, then the text alone for iRepeat: a
            // round of 60 seconds here, 30 for the now alarm.
            iFirstDisplay = 5;
            iRepeat = 55;
            FillText(Tptr(GetText(KTextDepartInMinutes)), {m}, iAlarmText);
            iLabel = KTextDepartInColon;
        } else {
            iLongText = 0;
            iAlarmSound = iEnvironment ? iEnvironment->GetSoundId(4) : 4;
            iFirstDisplay = 5;
            iRepeat = 25;
            iAlarmText = Tptr(GetText(KTextDepartNow));
            iLabel = KTextDepartNowColon;
        }
        StartAlarm();
    } else if (!iAlarm.iAlarmRunning) {
        // Update may have just ended a running alarm at 15 minutes or more; its sound, message and
        // step alert are cleared here.
        StopAlarmNow();
    }
    if (!iAlarm.iAlarmRunning) iHighlight = 0;
    // Comes after StopAlarmNow, which would wipe this message, sound and highlight.
    if (changed) {
        iHighlight = 1;
        iHighlightEnd = TickCountMs() + KHighlightMs;
        ++iChangeFlashes;
        FlashTextById(KTextDepartureChanged, 15000);
        PlaySound(iChangeSound);
    }
    if (IsCurrent()) Layout();
}

void CDepartureAdvisorGadget::AddAlert(int32_t aPurpose, int32_t aSeconds, int32_t aRepeat) {
    CAlertManager* alerts = Alerts();
    if (!alerts) return;
    // One alert is held per purpose, so adding replaces. This lets the tick change between 1 and
    // 60 seconds without two running side by side.
    RemoveAlert(aPurpose);
    TAlert alert;
    alert.iDueTime.AddSeconds(aSeconds);
    alert.iTag = aPurpose;
    alert.iRepeat = aRepeat;
    alert.iInterval = aSeconds;
    alert.iSubscriber = this;
    iAlertIds[aPurpose] = alert.iId;
    alerts->AddAlert(alert);
}

void CDepartureAdvisorGadget::RemoveAlert(int32_t aPurpose) {
    CAlertManager* alerts = Alerts();
    if (alerts && iAlertIds[aPurpose] >= 0) alerts->RemoveAlert(iAlertIds[aPurpose]);
    iAlertIds[aPurpose] = -1;
}

void CDepartureAdvisorGadget::StartAlarm() {
    iHighlight = 1;
    iHighlightEnd = TickCountMs() + KHighlightMs;
    iFirstStepPending = 1;
    AddAlert(KPurposeAlarmStep, iFirstDisplay, TAlert::EOnce);
    ShowFlashMessage(iAlarmText.PtrZ(), iFirstDisplay * 1000);
    PlaySound(iAlarmSound);
    CGadgetController* controller = Controller();
    if (!IsCurrent() && controller && iRecord) {
        // Set before the overlay is shown, because Start picks the advice page over the question
        // by this flag.
        iRecord->iShowAdvice = 1;
        controller->ShowOverlay(KOverlayBit, KGadgetNumber, 0);
    }
}

void CDepartureAdvisorGadget::StopAlarmNow() {
    iAlarm.StopAlarm();
    iFirstStepPending = 0;
    iHighlight = 0;
    ClearFlashMessage();
    StopSounds();
    RemoveAlert(KPurposeAlarmStep);
    if (IsCurrent()) Invalidate();
}

void CDepartureAdvisorGadget::StopAdvising(int32_t aForce) {
    StopAlarmNow();
    // Unless forced, more than a minute left means only the alarm is silenced and the advice
    // carries on.
    if (!aForce && iAlarm.iMinutes > 1) return;
    iAdvising = 0;
    RemoveAlert(KPurposeTick);
    if (iPlanning) {
        // Cleared before the cancel, so that CheckPlanning cannot take the cancelled run for a
        // finished one and bring the advice back.
        iPlanning = 0;
        if (CPlanningHandler* planner = iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr)
            planner->CancelPlanning();
    }
}

void CDepartureAdvisorGadget::OnAlert(TAlert aAlert) {
    if (aAlert.iTag == KPurposeTick) {
        if (iPlanning) {
            CheckPlanning();
            return;
        }
        if (--iTicks > 0) {
            UpdateAdvice();
        } else {
            RemoveAlert(KPurposeTick);
            StartPlanning();
        }
        return;
    }
    // A step that arrives after its alarm was stopped is dropped.
    if (aAlert.iTag != KPurposeAlarmStep || !iAlarm.iAlarmRunning) return;
    // This one-shot alert has fired, so its id must not be used for a later removal.
    iAlertIds[KPurposeAlarmStep] = -1;
    // End of the sounding part of a round. On the current screen the text stays for the quiet
    // part; elsewhere the alarm stops here.
    if (iFirstStepPending) {
        iFirstStepPending = 0;
        StopSounds();
        if (IsCurrent()) {
            AddAlert(KPurposeAlarmStep, iRepeat, TAlert::EOnce);
            ShowFlashMessage(iAlarmText.PtrZ(), iRepeat * 1000);
        } else {
            StopAlarmNow();
        }
        return;
    }
    if (!iLongText) iAlarmSound = iEnvironment ? iEnvironment->GetSoundId(5) : 5;
    int32_t changed = 0;
    const int32_t m = NormaliseDayMinutes(MinutesToDeparture(iRecord->iArrivalTime) - iDebugOffset);
    // Written directly and not through iAlarm.Update, so a repeat shows fresh minutes without
    // touching the threshold or raising a second alarm.
    iAlarm.iPrevious = iAlarm.iMinutes;
    iAlarm.iMinutes = m;
    (void)changed;
    if (m > 1) FillText(Tptr(GetText(KTextDepartInMinutes)), {m}, iAlarmText);
    StartAlarm();
}

// ---- input and drawing ------------------------------------------------------------------------------------

void CDepartureAdvisorGadget::Finish() {
    StopAlarmNow();
    if (iPlanning) {
        iPlanning = 0;
        if (CPlanningHandler* planner = iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr)
            planner->CancelPlanning();
    }
    // Set only on this way out; leaving by EndScreen alone keeps the flag as it was.
    iRecord->iArrivalTimeSet = 1;
    EndScreen();
}

int32_t CDepartureAdvisorGadget::HandleCommand(int32_t aCode) {
    const bool ends = aCode == 6 || aCode == 8 || aCode == KKeySelect || aCode == 15 || aCode == KKeyBack;
    if (iMode == KModePlanning) {
        if (ends) EndScreen();
        return 0;
    }
    if (iMode != KModeAdvice) return CTitledGadget::HandleCommand(aCode);
    // Any other command also leaves the advice page, but without stopping the alarm or marking the
    // arrival time as set.
    if (ends) Finish();
    else EndScreen();
    return 0;
}

int32_t CDepartureAdvisorGadget::PointerUp(const TPoint& aPoint) {
    const int32_t index = CTitledGadget::PointerUp(aPoint);
    if (iMode == KModePlanning) {
        if (index == KButton1) EndScreen();
        return index;
    }
    if (iMode != KModeAdvice) return index;
    if (index == KButton1) {
        Finish();
    } else if (index == KButton2) {
        StopAlarmNow();
        iRecord->iDetailsRequested = 1;
        EndScreen();
    } else if (index == KButton3 && iAlarm.iSnoozeOffered) {
        const int32_t minutes = iAlarm.iMinutes;
        StopAlarmNow();
        // The same rule as TDepartureAlarm::Snooze, with StopAlarmNow used to end sound and
        // message too. The Layout that follows drops the snooze button, since the offer is gone.
        iAlarm.iThreshold = minutes - 5;
        Layout();
    }
    return index;
}

void CDepartureAdvisorGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas || !iRecord) return;
    if (iMode == KModePlanning) {
        SetTitle(-1, KTextCancel, 0);
        SetExtraButtons(-1, -1);
    } else {
        SetTitle(-1, KTextFinished, 0);
        SetExtraButtons(KTextDetail, iAlarm.iSnoozeOffered ? KTextSnooze : -1);
    }
    SetTitleText(iRecord->iDestination.iTitle.PtrZ());
    TRect body(0, 0, iCanvas->Width(), iCanvas->Height());
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    // Five slots for four rows, the minutes taking two. With a body 200 high the rows span 0-40,
    // 40-120, 120-160 and 160-200.
    const int32_t rowHeight = (body.bottom - body.top) / 5;
    for (int32_t row = 0; row < 4; ++row)
        AddHotspot(KLabel + row, TRect(body.left + 4, body.top + row * rowHeight + (row > 1 ? rowHeight : 0),
                                       body.right - 4, body.top + (row + 1) * rowHeight + (row > 0 ? rowHeight : 0)),
                   0);
    Invalidate();
}

void CDepartureAdvisorGadget::Draw() {
    // The body first: the title band's drawing ends with the flash message
    // (the alarm's text among them), which stays over everything.
    DrawBody();
    CTitledGadget::Draw();
}

void CDepartureAdvisorGadget::DrawBody() {
    if (!iCanvas || !iRecord || !IsHotspotPresent(KBody)) return;
    DrawThemedBox(GetHotspot(KBody).Rect(), 3);
    TTextExtent extent;
    const int32_t colour = HasThemeColour(58) ? GetThemeColour(58) : KIndexBlack;
    // Reads the background from the body's centre, so it has to follow the box drawing.
    SetTextColours(colour, iCanvas->ReadPixelColour(GetHotspot(KBody).Rect().Center()));
    Tbuf<128> line;
    if (iMode == KModePlanning) {
        line = Tptr(GetText(KTextHeading));
        DrawTextLine(extent, KTextCentre | KTextMiddle, line, GetHotspot(KLabel).Rect(), GetFont(8));
        line.Num(iProgress);
        line.Append(Tptr("%"));
        DrawTextLine(extent, KTextCentre | KTextMiddle, line, GetHotspot(KMinutes).Rect(), GetFont(12));
        ResetTextStyle();
        return;
    }
    line = Tptr(GetText(iLabel));
    DrawTextLine(extent, KTextCentre | KTextMiddle, line, GetHotspot(KLabel).Rect(), GetFont(8));
    const int32_t m = iAlarm.iMinutes == TDepartureAlarm::KNone ? 0 : iAlarm.iMinutes;
    // Highlighted text is on and off for half a second each: tick 1200 gives 2 and shows, 1700
    // gives 3 and hides. Test scripts always show it, so their pictures do not depend on the tick.
    const bool shown = !iHighlight || (TickCountMs() / 500) % 2 == 0 || (iEnvironment && iEnvironment->IsTestScriptActive());
    if (shown) {
        line.SetLength(0);
        if (m < 0) line.Append(Tptr("-"));
        else if (m > 0) line.Append(Tptr("+"));
        // The sign is already written, so only the size is formatted: 12 gives "+12" with the
        // unit, 65 gives "+1:05", -75 gives "-1:15".
        const int32_t a = std::abs(m);
        Tbuf<32> part;
        if (a < 60) {
            part.Num(a);
            line.Append(part);
            line.Append(Tptr(" "));
            line.Append(Tptr(GetText(KTextUnitMin)));
        } else {
            part.Num(a / 60);
            line.Append(part);
            line.Append(Tptr(":"));
            if (a % 60 < 10) line.Append(Tptr("0"));
            part.Num(a % 60);
            line.Append(part);
        }
        SetTextColours(m < 0 ? 125 : m < 3 ? 120 : 210, iCanvas->ReadPixelColour(GetHotspot(KBody).Rect().Center()));
        DrawTextLine(extent, KTextCentre | KTextMiddle, line, GetHotspot(KMinutes).Rect(), GetFont(15));
        SetTextColours(colour, iCanvas->ReadPixelColour(GetHotspot(KBody).Rect().Center()));
        Tbuf<32> clock;
        FormatClockTime(clock, iDepartureTime, 0, nullptr);
        FillText(Tptr(GetText(KTextDepartureTime)), clock, line);
        DrawTextLine(extent, KTextCentre | KTextMiddle, line, GetHotspot(KDeparture).Rect(), GetFont(8));
    }
    // Delays up to two minutes are not shown; longer ones are cut to whole minutes, so 179 seconds
    // reads as 2.
    if (iTrafficDelay > 120) {
        const int32_t minutes = iTrafficDelay / 60;
        Tbuf<64> delay;
        delay.Num(minutes);
        delay.Append(Tptr(" "));
        delay.Append(Tptr(GetText(minutes == 1 ? KTextUnitMinute : KTextUnitMinutes)));
        FillText(Tptr(GetText(KTextTrafficDelay)), delay, line);
        DrawTextLine(extent, KTextCentre | KTextMiddle, line, GetHotspot(KDelay).Rect(), GetFont(8));
    }
    // The base class draws next and must not inherit these colours.
    ResetTextStyle();
}
