// While the driver follows a route, CRouteRePlanner keeps looking for a
// better one: it watches the arrival-time and traffic-delay figures and
// starts a background better-route check when they moved enough or 150 s
// have passed. The builder runs the check up to its comparison and waits;
// the re-planner then applies the waiting route, drops it, or lets
// CBetterRouteFoundWarner ask the driver and waits for the answer.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/active/Active.h"

class CPlanningHandler;
class CRouteRoads;
class MPlanningEnvironment;

// What the warner shows and says (the question overlay, the voice).
class MBetterRouteQuestion {
public:
    virtual ~MBetterRouteQuestion() = default;
    // Another overlay that a question must not cover is shown.
    virtual int32_t IsBlockingOverlayShown() = 0;
    // The question with its lines joined by vertical bars; aSpeak the
    // text-to-speech mark, aClosure the closure image.
    virtual void ShowQuestion(const std::string& aText, int32_t aClosure, int32_t aSpeak) = 0;
    virtual void CloseQuestion() = 0;
    // Whether the question has ended (its speech or sound finished).
    virtual int32_t QuestionEnded() = 0;
    virtual int32_t TextToSpeech() = 0;
    virtual int32_t IsSpeaking() = 0;
    virtual void Speak(const std::string& aText) = 0;
    virtual void PlayQuestionSound() = 0;
};

class CBetterRouteFoundWarner {
public:
    // Comparison flags.
    static constexpr int32_t KFlagA = 1;  // the traffic delay reached its threshold
    static constexpr int32_t KFlagB = 2;  // the new route saves enough
    static constexpr int32_t KFlagC = 4;  // the arrival time moved enough
    static constexpr int32_t KClosed = 10;

    explicit CBetterRouteFoundWarner(MPlanningEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}
    void SetQuestion(MBetterRouteQuestion* aQuestion) { iQuestion = aQuestion; }

    int32_t Compare(int32_t aAutomatic, int32_t aArrivalShift, int32_t aDelay, int32_t aSaving, int32_t aClosed,
                    int32_t aUpdate);
    void ResetThresholds(int32_t aDelay);
    void AdvanceDelay(int32_t aValue) { Advance(iDelayThreshold, iDelayStep, iDelayHoldUntil, aValue); }
    void AdvanceArrival(int32_t aValue) { Advance(iArrivalThreshold, iArrivalStep, iArrivalHoldUntil, aValue); }
    // 1 when a question is shown (the decision then waits), else 0.
    int32_t Warn(int32_t aAutomatic, int32_t aArrivalShift, int32_t aDelay, int32_t aSaving, int32_t aClosure,
                 int32_t aClosed, int32_t aSameEnd, int32_t aTimeToDestination);
    // The question's steps: the decision (2 wants it, 3 keeps the route)
    // once decided, else 1.
    int32_t Step(int32_t aClosure);
    // The driver's answer on the overlay (non-zero: take the new route).
    void Answer(int32_t aTake) { iDecision = aTake ? 2 : 3; }
    int32_t Decision() const { return iDecision; }
    int32_t StepNumber() const { return iStep; }
    int32_t SavingThreshold() const { return iSavingThreshold; }
    int32_t ArrivalThreshold() const { return iArrivalThreshold; }
    int32_t DelayThreshold() const { return iDelayThreshold; }
    const std::string& SpokenText() const { return iSpoken; }
    const std::string& QuestionText() const { return iQuestionText; }

    int32_t iInitialSaving = 240;
    int32_t iArrivalStep = 300;
    int32_t iSavingStep = 300;
    int32_t iDelayStep = 300;
    int32_t iHold = 120000;
    int32_t iAutomaticSaving = 120;

private:
    void Advance(int32_t& aThreshold, int32_t aStep, int64_t& aHoldUntil, int32_t aValue);

    MPlanningEnvironment* iEnvironment;
    MBetterRouteQuestion* iQuestion = nullptr;
    int64_t iAnswerDeadline = 0;
    int64_t iQuestionStart = 0;
    int32_t iShown = 0;
    int32_t iArrivalThreshold = 300;
    int32_t iSavingThreshold = 240;
    int32_t iDelayThreshold = 0;
    int64_t iDelayHoldUntil = 0;
    int64_t iArrivalHoldUntil = 0;
    int32_t iDecision = 0;
    int32_t iStep = 0;
    std::string iSpoken;
    std::string iQuestionText;
};

class CRouteRePlanner : public COSALActive {
public:
    enum : int32_t { EIdle = 0, EComparing = 1, EDeciding = 2, EQuestion = 3 };

    CRouteRePlanner(MPlanningEnvironment* aEnvironment, CPlanningHandler* aHandler);
    void Init();
    void Reset();
    void ScheduleNextCheck();
    void CheckNow();
    void OnRouteBuilt(int32_t aKind);
    void OnInstructionsBuilt(int32_t aKind);
    void OnBetterRouteFailed(int32_t aIncidentsAhead);
    int32_t IsReplanAllowed();
    int32_t IsCheckDue();
    void Evaluate();
    int32_t IsBadMomentToAsk(int32_t aMargin);

    Tptr Name() const override { return Tptr("CRouteRePlanner"); }
    void DoCancel() override {}
    void RunL() override;

    CBetterRouteFoundWarner& Warner() { return iWarner; }
    int32_t State() const { return iState; }
    // A waiting route is being decided on (state 2) or the driver is asked
    // (state 3). State 1 is where the re-planner rests after every route
    // built or check that found nothing, so it does not count.
    int32_t IsBusy() const { return iState == EDeciding || iState == EQuestion ? 1 : 0; }
    int32_t Closure() const { return iClosure; }
    void SetDisabled(int32_t aOn) { iDisabled = aOn; }
    int32_t ChecksStarted() const { return iChecks; }
    int64_t NextCheck() const { return iNextCheck; }
    // Whether a new route takes the current one's remaining roads (1): the
    // same way on (the comparison's "roads end alike").
    static int32_t EndsAlike(const CRouteRoads* aCurrent, const CRouteRoads* aNew);

private:
    int32_t NowSeconds();
    int32_t IsFollowingWithFix();

    MPlanningEnvironment* iEnvironment;
    CPlanningHandler* iHandler;
    CBetterRouteFoundWarner iWarner;
    int32_t iState = EIdle;
    int64_t iNextCheck = 0;
    int32_t iMargin = 0;
    int32_t iFlags = 0;
    int32_t iCheckNow = 0;
    int32_t iReferenceA = 0;
    int32_t iReferenceB = 0;
    int32_t iClosure = 0;
    int32_t iUseIncidents = 1;
    int32_t iDisabled = 0;
    int32_t iChecks = 0;
};
