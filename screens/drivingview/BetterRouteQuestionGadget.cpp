/*
 * Asks whether to take a better route and passes the reply to the replanner's warner. Start builds
 * the question and gives the base query screen its parameters. Close reads the outcome from those
 * same parameters, so iOwnParams must stay intact in between.
 */
#include "screens/drivingview/BetterRouteQuestionGadget.h"

#include "app/GameEnvironment.h"
#include "app/environment/BetterRouteQuestion.h"
#include "app/environment/RoutePlanning.h"
#include "routing/RouteRePlanner.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"

namespace {
constexpr int32_t KTextYes = 4, KTextNo = 5;

// Null without an environment or a replanner, so callers test the result.
CBetterRouteFoundWarner* Warner(CGameEnvironment* aEnvironment) {
    CRouteRePlanner* replanner = aEnvironment ? aEnvironment->GetRouteRePlanner() : nullptr;
    return replanner ? &replanner->Warner() : nullptr;
}
}  // namespace

void AddBetterRouteQuestionScreenClass() {
    AddScreenClass(CAskApplyNewRouteGadget::KGadgetNumber, &CAskApplyNewRouteGadget::New);
}

CAskApplyNewRouteGadget::CAskApplyNewRouteGadget(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "CAskApplyNewRouteGadget";
}

void CAskApplyNewRouteGadget::Start(void*) {
    iClosed = 0;
    iQuestion.clear();
    if (CBetterRouteFoundWarner* warner = Warner(iEnvironment); warner && iEnvironment)
        iQuestion = CBetterRouteQuestion::QuestionLines(*iEnvironment, warner->QuestionText());
    iOwnParams = TParamsQueryGadget();
    // The text is passed as a pointer into iQuestion, a member, so it outlives this call.
    iOwnParams.Set(0, -1, -1, iQuestion.c_str(), nullptr);
    iOwnParams.iAffirmativeText = KTextYes;
    iOwnParams.iNegativeText = KTextNo;
    // Closed without an answer, the current route stays.
    iOwnParams.iAnswerCancelled = 1;
    CGenericQueryGadget::Start(&iOwnParams);
}

void CAskApplyNewRouteGadget::Close() {
    // A repeated Close must not answer the warner twice; Start resets the flag.
    if (iClosed) return;
    iClosed = 1;
    // The warner waits for the answer: a cancelled question keeps the route.
    if (CBetterRouteFoundWarner* warner = Warner(iEnvironment)) warner->Answer(iOwnParams.iAnswerCancelled ? 0 : 1);
    if (iEnvironment)
        if (CEnvironmentPlanning* planning = iEnvironment->Planning()) planning->BetterRouteQuestion().OnScreenClosed();
    // As an overlay the screen ends through the controller, and the base Close is skipped.
    if (iController && (iController->OverlayMask() & KOverlayBit)) {
        iController->EndOverlay(KOverlayBit);
        return;
    }
    CGenericQueryGadget::Close();
}
