#include "ui/framework/GadgetController.h"

#include <cstdio>
#include <cstring>

#include "app/GameEnvironment.h"
#include "device/PDDevice.h"
#include "device/PowerManager.h"
#include "foundation/active/Active.h"
#include "foundation/active/Memory.h"
#include "app/environment/InfoForScript.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/text/Tdes.h"
#include "ui/framework/Gadget.h"
#include "ui/framework/TestScreens.h"

namespace {
constexpr int32_t KFeaturePanelLayout = 212;  // the status screen is its panel variant
constexpr int32_t KStatusGadget = 1;
constexpr int32_t KPanelStatusGadget = 2;
constexpr int32_t KCloseAllPasses = 32;
constexpr int32_t KClockBackTolerance = 20;  // ms before the due time: the clock went back
} // namespace

// ---- script names ------------------------------------------------------------------

int32_t CScriptNames::Add(const char* aText) {
    iNames.emplace_back(aText ? aText : "");
    return int32_t(iNames.size()) - 1;
}

const char* CScriptNames::Get(int32_t aId) const {
    return aId >= 0 && aId < int32_t(iNames.size()) ? iNames[size_t(aId)].c_str() : nullptr;
}

int32_t CScriptNames::Join(int32_t aId, const char* aSeparator, const char* aText) {
    std::string joined = Get(aId) ? Get(aId) : "";
    joined += aSeparator ? aSeparator : "";
    joined += aText ? aText : "";
    iNames.push_back(std::move(joined));
    return int32_t(iNames.size()) - 1;
}

// ---- construction -----------------------------------------------------------------------

CGadgetController::CGadgetController(CGameEnvironment* aEnvironment, int32_t aTableSize, int32_t aMainMenuGadget,
                                     int32_t aQueryGadget)
    : iEnvironment(aEnvironment),
      iTableSize(aTableSize > 0 ? aTableSize : 0),
      iMainMenuGadget(aMainMenuGadget),
      iQueryGadget(aQueryGadget) {}

void CGadgetController::ConstructL() {
    const size_t n = size_t(iTableSize ? iTableSize : 1);
    iGadgets = static_cast<CGadget**>(SysAllocZ(n * sizeof(CGadget*)));
    iConstructors = static_cast<TGadgetConstructor*>(SysAllocZ(n * sizeof(TGadgetConstructor)));
    iClassNames = static_cast<const char**>(SysAllocZ(n * sizeof(const char*)));
    if (!iGadgets || !iConstructors || !iClassNames) LeaveNoMemory();
    if (iEnvironment) iUIManager.CreateClient(*iEnvironment);
    // Null unless the device animates its screen changes.
    if (iEnvironment) iTransitionManager = CreateTransitionManager(iEnvironment->Features(), this);
}

CGadgetController::~CGadgetController() {
    delete iTransitionManager;
    iTransitionManager = nullptr;
    if (iGadgets) {
        // A screen's destructor may still ask for the current screen.
        iCurrentGadget = -1;
        for (int32_t i = 0; i < iTableSize; ++i) {
            delete iGadgets[i];
            iGadgets[i] = nullptr;
        }
    }
    SysFree(iGadgets);
    SysFree(iConstructors);
    SysFree(iClassNames);
}

// ---- the factory ---------------------------------------------------------------------------

void CGadgetController::RegisterGadgetClass(int32_t aNumber, TGadgetConstructor aConstructor, const char* aClassName) {
    if (aNumber < 0 || aNumber >= iTableSize || !iConstructors) return;
    iConstructors[aNumber] = aConstructor;
    iClassNames[aNumber] = aClassName;
}

void CGadgetController::CreateGadget(int32_t aNumber) {
    const bool known = aNumber >= 0 && aNumber < iTableSize && iConstructors && iConstructors[aNumber];
    if (!known || !iEnvironment) {
        std::fprintf(stderr, "request for gadget with id %d failed\n", int(aNumber));
        return;
    }
    CGadget* gadget = iConstructors[aNumber](*iEnvironment);
    if (!gadget) LeaveNoMemory();
    AddGadget(gadget, iClassNames[aNumber] ? iClassNames[aNumber] : "", aNumber);
}

void CGadgetController::Init() { iCaptureMode = 0; }

CGadget* CGadgetController::AddGadget(CGadget* aInstance, const char* aClassName, int32_t aNumber) {
    if (!aInstance) return nullptr;
    if (aNumber < 0 || aNumber >= iTableSize || !iGadgets || iGadgets[aNumber]) {
        // One instance per number: a second one is not kept.
        std::fprintf(stderr, "CGadgetController: gadget %d not added\n", int(aNumber));
        delete aInstance;
        return GetGadget(aNumber);
    }
    std::fprintf(stderr, "Adding gadget %s\n", aClassName ? aClassName : "");
    aInstance->iClassName = aClassName ? aClassName : "";
    aInstance->iController = this;
    iGadgets[aNumber] = aInstance;
    ++iGadgetCount;
    return aInstance;
}

CGadget* CGadgetController::GetGadget(int32_t aNumber) const {
    return aNumber >= 0 && aNumber < iTableSize && iGadgets ? iGadgets[aNumber] : nullptr;
}

const char* CGadgetController::GetGadgetName(int32_t aNumber) const {
    const CGadget* gadget = GetGadget(aNumber);
    return gadget ? gadget->ClassName() : nullptr;
}

// ---- helpers -----------------------------------------------------------------------------------

void CGadgetController::NoteUserActivity(int32_t aWakeDimmed) {
    CPowerManager* power = iEnvironment ? iEnvironment->PowerManager() : nullptr;
    if (!power) return;
    if (aWakeDimmed && power->IsDimmed()) power->NoteUserActivity();
    else power->NoteShortActivity();
}

void CGadgetController::MakeCurrent(int32_t aNumber) {
    iCurrentGadget = aNumber;
    if (iEnvironment) iEnvironment->ReleaseResourceCaches();
}

void CGadgetController::ReleaseWidgetsIfUnbridged() {
    CGadget* current = CurrentGadget();
    if (iUIManager.IsActive() && current && !current->WidgetBridge()) iUIManager.ReleaseWidgets();
}

void CGadgetController::LeaveTouchNavigation(int32_t aFromHost) {
    // Input now comes from the touch screen: hardware-button navigation ends.
    if (aFromHost && iEnvironment && iEnvironment->LockMode() != 0) iEnvironment->SetLockMode(0);
}

// ---- the stack ----------------------------------------------------------------------------------

int32_t CGadgetController::CurrentGadgetPage() {
    const CGadget* gadget = CurrentGadget();
    return gadget ? gadget->ScreenPage() : -1;
}

int32_t CGadgetController::CheckRecord(int32_t aNumber, CGadget& aGadget, const TGadgetRecord& aRecord) const {
    if (aRecord.IsEmpty() || aGadget.TakesRecord(aRecord)) return 1;
    ++iRefusedRecords;
    const std::type_info& wanted = aGadget.RecordType();
    if (wanted == typeid(void)) {
        std::fprintf(stderr,
                     "CGadgetController: gadget %d (%s) reads no record, given one of type %s (%zu bytes): "
                     "not opened\n",
                     int(aNumber), aGadget.ClassName(), RecordTypeName(*aRecord.iType), aRecord.iSize);
    } else {
        std::fprintf(stderr,
                     "CGadgetController: gadget %d (%s) reads a record of type %s, given one of type %s "
                     "(%zu bytes): not opened\n",
                     int(aNumber), aGadget.ClassName(), RecordTypeName(wanted), RecordTypeName(*aRecord.iType),
                     aRecord.iSize);
    }
    return 0;
}

void CGadgetController::PushGadget(int32_t aNumber, TGadgetRecord aRecord, int32_t aResultCode, int32_t aReplaceable) {
    if (aNumber == KStatusGadget && iEnvironment && iEnvironment->Features().IsEnabled(KFeaturePanelLayout)) {
        aNumber = KPanelStatusGadget;
    }
    const bool replacesTop = iReplaceableTop && aReplaceable;
    if (iStackDepth >= KMaxStackDepth && !replacesTop) {
        std::fprintf(stderr, "CGadgetController: %d screens stacked, gadget %d not opened\n", int(iStackDepth),
                     int(aNumber));
        return;
    }
    if (!GetGadget(aNumber)) CreateGadget(aNumber);
    CGadget* gadget = GetGadget(aNumber);
    if (!gadget) return;  // no screen of that number: the stack stays as it was
    if (!CheckRecord(aNumber, *gadget, aRecord)) return;
    NoteUserActivity(0);
    if (replacesTop) PopGadget();
    TGadgetStackEntry& entry = iStack[iStackDepth++];
    entry.iResultCode = aResultCode;
    entry.iPreviousGadget = iCurrentGadget;
    entry.iOpenedGadget = aNumber;
    iReplaceableTop = aReplaceable ? 1 : 0;
    MakeCurrent(aNumber);
    iUIManager.Stop();
    ReleaseWidgetsIfUnbridged();
    gadget->Start(aRecord.iData);
}

void CGadgetController::PopGadget() {
    if (iStackDepth <= 0) {
        std::fprintf(stderr, "CGadgetController: no stacked screen to close\n");
        return;
    }
    const TGadgetStackEntry entry = iStack[--iStackDepth];
    MakeCurrent(entry.iPreviousGadget);
    iUIManager.Stop();
    ReleaseWidgetsIfUnbridged();
    if (CGadget* opener = CurrentGadget()) {
        switch (entry.iResultCode) {
            case KResultReattachKeyboard:
                if (auto* browser = dynamic_cast<MReattachKeyboard*>(opener)) browser->ReattachKeyboard();
                break;
            case KResultCloseToo: opener->Close(); break;
            case KResultBack: opener->HandleCommand(27); break;
            case KResultRelayout: opener->Layout(); break;
            default: opener->ChildResult(entry.iResultCode); break;
        }
    }
    iReplaceableTop = 0;
}

int32_t CGadgetController::ShowOverlay(int32_t aMaskBit, int32_t aNumber, int32_t aParameter) {
    if (!GetGadget(aNumber)) CreateGadget(aNumber);
    CGadget* gadget = GetGadget(aNumber);
    if (!gadget) return -1;
    // The parameter word reaches the screen as a record of one word.
    int32_t word = aParameter;
    if (!CheckRecord(aNumber, *gadget, TGadgetRecord(aParameter ? &word : nullptr))) return -1;
    NoteUserActivity(0);
    iOverlayMask |= aMaskBit;
    if (aNumber != iCurrentGadget) {
        iOverlaySavedDepth = iStackDepth;
        iOverlayPrevious = iCurrentGadget;
        MakeCurrent(aNumber);
    }
    iOverlayParameter = aParameter;
    gadget->Start(aParameter ? &iOverlayParameter : nullptr);
    ReleaseWidgetsIfUnbridged();
    gadget->Prepare();
    // Without a transition the overlay is drawn at once; with one, the next
    // frame animates it in.
    if (!iTransitionManager) gadget->Draw();
    return gadget->Invalidate();
}

int32_t CGadgetController::EndOverlay(int32_t aMaskBit) {
    NoteUserActivity(0);
    iOverlayMask &= ~aMaskBit;
    if (iOverlayMask == 0 && iOverlayPrevious != -1) {
        iStackDepth = iOverlaySavedDepth;
        const int32_t previous = iOverlayPrevious;
        iOverlayPrevious = -1;
        MakeCurrent(previous);
    }
    ReleaseWidgetsIfUnbridged();
    CGadget* current = CurrentGadget();
    if (!current) return -1;
    current->Invalidate();
    current->Layout();
    if (!iTransitionManager) current->Draw();
    return current->Invalidate();
}

int32_t CGadgetController::ShowAsRoot(int32_t aNumber) {
    if (!GetGadget(aNumber)) CreateGadget(aNumber);
    CGadget* gadget = GetGadget(aNumber);
    if (!gadget) return -1;
    iCurrentGadget = aNumber;
    Init();
    gadget->Start(nullptr);
    return 0;
}

int32_t CGadgetController::PassCommandToCurrent(int32_t aCode) {
    CGadget* current = CurrentGadget();
    return current ? current->HandleCommand(aCode) : 0;
}

void CGadgetController::CloseAll() {
    for (int32_t pass = 0; pass < KCloseAllPasses && iStackDepth > 0; ++pass) {
        const int32_t number = iCurrentGadget;
        CGadget* current = CurrentGadget();
        if (!current) {
            PopGadget();
            continue;
        }
        current->HandleCommand(27);
        // A screen that refuses back is closed explicitly.
        if (iStackDepth > 0 && iCurrentGadget == number && CurrentGadget() == current) current->Close();
    }
}

int32_t CGadgetController::AddAlwaysAllocated(int32_t aNumber) {
    for (int32_t i = 0; i < iAlwaysAllocatedCount; ++i) {
        if (iAlwaysAllocated[i] == aNumber) return i;
    }
    if (iAlwaysAllocatedCount >= KMaxAlwaysAllocated) {
        std::fprintf(stderr,
                     "Can not always allocate gadget, increase MAX_ALWAYS_ALLOCATED_GADGETS first (and be ashamed)\n");
        return -1;
    }
    std::fprintf(stderr, "iNrAlwaysAllocatedGadgets=%d MAX_ALWAYS_ALLOCATED_GADGETS=%d\n", int(iAlwaysAllocatedCount),
                 int(KMaxAlwaysAllocated));
    const int32_t index = iAlwaysAllocatedCount;
    iAlwaysAllocated[iAlwaysAllocatedCount++] = aNumber;
    if (!GetGadget(aNumber)) CreateGadget(aNumber);
    return index;
}

int32_t CGadgetController::IsInHistory(int32_t aNumber) const {
    for (int32_t i = iStackDepth - 1; i >= 0; --i) {
        if (iStack[i].iOpenedGadget == aNumber) return 1;
    }
    return 0;
}

void CGadgetController::SetFirstEntryCode(int32_t aCode) {
    if (iStackDepth > 0) iStack[0].iResultCode = aCode;
}

// ---- the frame -----------------------------------------------------------------------------------

int32_t CGadgetController::RunFrame() {
    // A running transition takes the frame while it animates.
    if (iTransitionManager && iTransitionManager->IsRunning() && iTransitionManager->Step()) return 1;
    const int32_t before = iCurrentGadget;
    bool changed = false;
    if (iUiState.iUiRunning) {
        if (CGadget* current = CurrentGadget()) {
            if (current->ProcessQueuedKey()) iLastActivity = TickCountMs();
        }
        changed = iCurrentGadget != before;
    }
    // A new current screen: the change animates from what the screen shows
    // now (the old screen) to the new screen's first drawing.
    if (iTransitionManager && iCurrentGadget != iTransitionGadget) {
        iTransitionManager->OnScreenChange(iTransitionGadget, iCurrentGadget);
    }
    iTransitionGadget = iCurrentGadget;
    if (UpdateCurrent()) changed = true;
    if (changed) return 0;
    CGadget* current = CurrentGadget();
    if (!current || !current->IsDirty()) return 0;
    if (!iUiState.iUiRunning || iUiState.iDrawingOff) return 1;
    DrawCurrent();
    if (iTransitionManager && iTransitionManager->CaptureNewScreen()) return 0;
    return 1;
}

void CGadgetController::SetTransitionManager(CTransitionManager2D* aManager) {
    if (aManager == iTransitionManager) return;
    delete iTransitionManager;
    iTransitionManager = aManager;
    iTransitionFlag = 0;
}

void CGadgetController::StartTransition(int32_t aKind) {
    if (iTransitionManager) iTransitionManager->Start(aKind);
}

CCanvas* CGadgetController::ScreenCanvas() { return iEnvironment ? iEnvironment->Screen() : nullptr; }

int32_t CGadgetController::IsTestScriptRunning() {
    return iEnvironment && iEnvironment->IsTestScriptActive() ? 1 : 0;
}

int32_t CGadgetController::UpdateCurrent() {
    const int32_t before = iCurrentGadget;
    if (iReleasePending && iUiState.iUiRunning && !IsTouchScreenMissing()) {
        const int64_t now = TickCountMs();
        if (now >= iReleaseDue || now < iReleaseDue - KClockBackTolerance) {
            iReleasePending = 0;
            if (CGadget* current = CurrentGadget()) current->PointerUp(iHeldRelease);
            return iCurrentGadget != before ? 1 : 0;
        }
        return 0;
    }
    if (iLastActivity == 0) iLastActivity = TickCountMs();
    if (CGadget* current = CurrentGadget()) current->Update();
    return iCurrentGadget != before ? 1 : 0;
}

void CGadgetController::DrawCurrent() {
    CGadget* current = CurrentGadget();
    if (!current) return;
    current->Draw();
    current->PostDraw();
    iFrameDrawn = 1;
    if (iDescribeScreens) DescribeCurrent(*current);
}

namespace {

// A script that never steps: while it is attached the screens name their
// hotspots for the description as they do for a running test script.
class CDescribingScript : public MTestScriptEngine {
public:
    int32_t Step() override { return 1; }
    void EndRun() override {}
    int32_t IsFinished() override { return 0; }
    int32_t IsHalted() override { return 1; }
    int32_t AppendText(const char*) override { return 0; }
    void AppendEntry(const char*, const char*, const char*) override {}
    const char* TextAt(int32_t*) override { return ""; }
    void ClearText() override {}
};

}  // namespace

void CGadgetController::DescribeCurrent(CGadget& aCurrent) {
    if (!iEnvironment) return;
    if (!iEnvironment->IsTestScriptActive()) {
        // Screens laid out from now on are named; the shown one at once.
        iEnvironment->AttachTestScript(new CDescribingScript);
        aCurrent.Layout();
    }
    // The description as a script reads it (the state export's lines).
    CInfoForScript lines;
    aCurrent.DescribeForScript(lines);
    const std::string text = lines.Text();
    if (text == iLastDescription) return;
    iLastDescription = text;
    std::fprintf(stderr, "screen description:\n%sscreen description end\n", text.c_str());
}

int32_t CGadgetController::RelayoutCurrent() {
    CGadget* current = CurrentGadget();
    if (!iUiState.iUiRunning || !current) return iCurrentGadget;
    current->Layout();
    return 0;
}

int32_t CGadgetController::WasUserActiveRecently() const {
    const int64_t now = TickCountMs();
    return now >= iLastActivity && now - iLastActivity < KUserActiveMs ? 1 : 0;
}

// ---- pointer ---------------------------------------------------------------------------------------

TPoint CGadgetController::AdjustedPoint(const TPoint& aPoint) {
    TPoint point = aPoint;
    if (CGadget* current = CurrentGadget()) current->AdjustPointerPoint(point);
    return point;
}

void CGadgetController::PointerDown(const TPoint& aPoint, int32_t aFromHost) {
    LeaveTouchNavigation(aFromHost);
    NoteUserActivity(1);
    const TPoint point = AdjustedPoint(aPoint);
    CGadget* current = CurrentGadget();
    const int64_t now = TickCountMs();
    iLastPointer = iPressPoint = point;
    iPointerPressTime = now;
    iLastActivity = now;
    if (iCaptureMode && iCaptureSquare.Contains(aPoint)) {
        TakeScreenshot();
        iCaptureTaken = 1;
        return;
    }
    if (iReleasePending) {
        // A press so soon after a release is contact bounce: one continuous press.
        iReleasePending = 0;
        return;
    }
    if (current) current->PointerDown(point);
}

void CGadgetController::PointerUp(const TPoint& aPoint, int32_t aFromHost) {
    LeaveTouchNavigation(aFromHost);
    NoteUserActivity(1);
    const TPoint point = AdjustedPoint(aPoint);
    CGadget* current = CurrentGadget();
    iLastActivity = TickCountMs();
    iPointerPressTime = -1;
    iLastPointer = TPoint(-1, -1);
    if (iCaptureTaken) {
        iCaptureTaken = 0;
        return;
    }
    // Only a touch screen bounces; without one the frame would never hand
    // a held release on.
    if (!iUiState.iReleaseHoldBackOff && !iReleasePending && !IsTouchScreenMissing()) {
        iReleasePending = 1;
        iReleaseDue = iLastActivity + KReleaseHoldBackMs;
        iHeldRelease = point;
        return;
    }
    iReleasePending = 0;
    if (current) current->PointerUp(point);
}

void CGadgetController::PointerMove(const TPoint& aPoint, int32_t aFromHost) {
    LeaveTouchNavigation(aFromHost);
    CPowerManager* power = iEnvironment ? iEnvironment->PowerManager() : nullptr;
    if (power && power->IsDimmed()) return;
    const TPoint point = AdjustedPoint(aPoint);
    CGadget* current = CurrentGadget();
    iLastPointer = point;
    iLastActivity = TickCountMs();
    if (iCaptureTaken) return;
    iReleasePending = 0;  // a move after a release cancels the held-back release
    if (current) current->PointerMove(point);
}

int32_t CGadgetController::IsPointerHeldIn(const TRect& aRect) const { return aRect.Contains(iLastPointer); }

// ---- the environment's view -----------------------------------------------------------------------------

IUIObserver* CGadgetController::CurrentObserver() { return CurrentGadget(); }

void CGadgetController::InvalidateCurrent() {
    if (CGadget* current = CurrentGadget()) current->Invalidate();
}

int32_t CGadgetController::GadgetStackName(int32_t aDepth, Tdes& aOut) {
    if (aDepth < 0 || aDepth >= iStackDepth) return 0;
    const char* name = GetGadgetName(iStack[iStackDepth - 1 - aDepth].iOpenedGadget);
    aOut.CopyZ(name ? name : "");
    return 1;
}

// ---- the factory the library installs ---------------------------------------------------------------------

CGadgetControllerInterface* NewGadgetController(CGameEnvironment& aEnvironment) {
    return ConstructGadgetController(new CGadgetController(&aEnvironment, 326, 29, 24));
}

CGadgetControllerInterface* ConstructGadgetController(CGadgetController* aController) {
    if (!aController) return nullptr;
    if (Trap([&] { aController->ConstructL(); }) != KErrNone) {
        delete aController;
        return nullptr;
    }
    if (IsDebugSettingSet("UserInterface", "TestScreens")) RegisterTestScreens(*aController);
    if (IsDebugSettingSet("UserInterface", "DescribeScreens")) aController->SetDescribeScreens(1);
    return aController;
}
