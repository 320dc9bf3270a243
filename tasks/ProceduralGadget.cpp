#include "tasks/ProceduralGadget.h"

#include <cstdio>

#include "ui/framework/GadgetController.h"

namespace {
// Steps ended by refused screens one inside the other before the run is
// given up: a flow that keeps reopening a screen the factory cannot make
// would otherwise never return.
constexpr int32_t KMaxRefusalDepth = 8;
}  // namespace

CProceduralGadget::CProceduralGadget(CGameEnvironment* aEnvironment) : CAnyGadget(aEnvironment, 0) {
    iClassName = "CProceduralGadget";
}

void CProceduralGadget::BeginRun(void* aParameters) {
    iParameters = aParameters;
    iRunning = 1;
    iRefusalDepth = 0;
}

void CProceduralGadget::Close() {
    if (!iRunning) return;
    if (iController && iController->CurrentGadget() != this) {
        std::fprintf(stderr, "%s: close while another screen is current, ignored\n", iClassName);
        return;
    }
    iRunning = 0;
    ++iRunsEnded;
    CGadget::Close();
}

namespace {
constexpr int32_t KRouteSummary = 1;
constexpr int32_t KPanelRouteSummary = 2;
}  // namespace

int32_t CProceduralGadget::OpenStep(int32_t aGadget, TGadgetRecord aRecord, int32_t aCode) {
    if (!iController) return 0;
    // A push is refused when the stack is full or when the factory cannot
    // make the screen; either way nothing of the child has run.
    const bool full = iController->StackDepth() >= CGadgetController::KMaxStackDepth;
    OpenGadget(aGadget, aRecord, aCode);
    // The route summary opens in its panel form where the device shows
    // panels: that screen is the one made.
    const bool made = iController->GetGadget(aGadget) ||
                      (aGadget == KRouteSummary && iController->GetGadget(KPanelRouteSummary));
    if (!full && made) return 1;
    if (!iRunning) return 0;
    std::fprintf(stderr, "%s: step %d could not open gadget %d\n", iClassName, int(aCode), int(aGadget));
    if (++iRefusalDepth > KMaxRefusalDepth) {
        Close();
        return 0;
    }
    ChildResult(aCode);
    --iRefusalDepth;
    return 0;
}
