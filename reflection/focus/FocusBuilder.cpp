#include "reflection/focus/FocusBuilder.h"

#include <algorithm>
#include <cmath>

#include "foundation/active/Errors.h"
#include "reflection/focus/FocusList.h"

namespace reflection::focus {

namespace {

constexpr uint8_t KRootIdentifier = 0;
constexpr uint8_t KFlashIdentifier = 128;
constexpr int32_t KUiLockMode = 1;

uint16_t Distance(int32_t aDx, int32_t aDy) {
    const double d = std::sqrt(double(aDx) * aDx + double(aDy) * aDy);
    return d >= 65535.0 ? uint16_t(65535) : uint16_t(d);
}

int32_t Units(int32_t aPixels) { return (aPixels + 4) / 8; }  // 8-pixel units, rounded

} // namespace

CFocusGadgetBuilder::CFocusGadgetBuilder(IFocusScreenSide* aSide) : iSide(aSide) {}

CFocusGadgetBuilder::~CFocusGadgetBuilder() {
    Empty(iScreens[0]);
    Empty(iScreens[1]);
}

void CFocusGadgetBuilder::Empty(TScreen& aScreen) {
    for (CFocusControlBase* control : aScreen) delete control;
    aScreen.clear();
}

CFocusControlBase* CFocusGadgetBuilder::Find(TScreen& aScreen, uint8_t aIdentifier) {
    for (CFocusControlBase* control : aScreen)
        if (control->Identifier() == aIdentifier) return control;
    return nullptr;
}

CFocusControlBase* CFocusGadgetBuilder::CurrentControl(uint8_t aIdentifier) { return Find(Current(), aIdentifier); }

CFocusControlBase* CFocusGadgetBuilder::OwnedControl(uint8_t aControl, uint8_t aClient) {
    CFocusControlBase* control = CurrentControl(aControl);
    if (!control) return nullptr;
    if (control->Owner() != aClient && aControl != KFlashIdentifier) return nullptr;
    return control;
}

void CFocusGadgetBuilder::Insert(TScreen& aOrder, CFocusControlBase* aControl) {
    auto at = std::find_if(aOrder.begin(), aOrder.end(),
                           [&](CFocusControlBase* aOther) { return aOther->Level() > aControl->Level(); });
    aOrder.insert(at, aControl);
}

CFocusControlBase* CFocusGadgetBuilder::Create(uint8_t aType, uint8_t aIdentifier, uint8_t aOwner, const CFocusControl* aRecord,
                                               const std::vector<std::pair<uint8_t, TFocusValue>>& aExtra) {
    CFocusControlBase* control = NewFocusControl(aType, aIdentifier, aOwner, iSide->Renderer());
    if (!control) return nullptr;
    if (iObserver) control->SetObserver(iObserver);
    for (const auto& [code, value] : aExtra) control->SetProperty(code, value);
    if (aRecord)
        for (const CFocusProperty* property : aRecord->Properties())
            if (property->iHasValue) control->SetProperty(property->iCode, property->iValue);
    if (control->Validate() == KErrNone) control->Commit();
    control->Freeze();
    return control;
}

int32_t CFocusGadgetBuilder::LoadTemplate(uint16_t aTemplate, uint8_t aClient) {
    iSide->EnsureGadget();
    const std::vector<char> path = iSide->TemplatePath(aTemplate);
    iClientTemplates.Reset();
    CFocusBinaryAPI api;
    if (!api.Read(path.data()) || api.Layouts().Count() == 0) return KErrFocusTemplate;
    Empty(Building());
    TScreen order;
    const TFocusRect screen = iSide->Renderer()->ScreenRect();
    const std::vector<std::pair<uint8_t, TFocusValue>> rootBox = {
        {KFocusLeft, TFocusValue::Of(EFocusInt16, uint32_t(screen.iLeft) & 0xFFFF)},
        {KFocusTop, TFocusValue::Of(EFocusInt16, uint32_t(screen.iTop) & 0xFFFF)},
        {KFocusWidth, TFocusValue::Of(EFocusUint16, uint32_t(screen.Width()))},
        {KFocusHeight, TFocusValue::Of(EFocusUint16, uint32_t(screen.Height()))}};
    if (CFocusControlBase* root = Create(KFocusContainer, KRootIdentifier, aClient, nullptr, rootBox)) Insert(order, root);
    if (CFocusControlBase* flash = Create(KFocusFlashMessage, KFlashIdentifier, 0, nullptr, {})) Insert(order, flash);
    for (CFocusControl* record : api.Layouts()[0]->Controls()) {
        if (CFocusControlBase* control = Create(record->Type(), record->Identifier(), record->Owner(), record, {}))
            Insert(order, control);
        if (record->Owner() != aClient && !iClientTemplates.Find(record->Owner()))
            iClientTemplates.Set(record->Owner(), aTemplate);
    }
    // Two controls of one identifier: the one drawn first stays.
    for (CFocusControlBase* control : order) {
        if (Find(Building(), control->Identifier())) {
            delete control;
            continue;
        }
        Building().push_back(control);
    }
    iNewScreenPending = true;
    return KErrNone;
}

int32_t CFocusGadgetBuilder::SetTemplate(uint16_t aTemplate, uint8_t aClient) {
    iClientTemplates.Reset();
    iClientTemplates.Set(aClient, aTemplate);
    return KErrNone;
}

int32_t CFocusGadgetBuilder::SetItemProperty(uint8_t aControl, uint8_t aItem, uint8_t aCode, const TFocusValue& aValue,
                                             uint8_t aClient) {
    CFocusControlBase* control = OwnedControl(aControl, aClient);
    return control ? control->SetItemProperty(aItem, aCode, aValue) : KErrFocusControl;
}

int32_t CFocusGadgetBuilder::SetProperty(uint8_t aControl, uint8_t aCode, const TFocusValue& aValue, uint8_t aClient) {
    CFocusControlBase* control = OwnedControl(aControl, aClient);
    return control ? control->SetProperty(aCode, aValue) : KErrFocusControl;
}

int32_t CFocusGadgetBuilder::DeleteItem(uint8_t aControl, uint8_t aItem, uint8_t aClient) {
    CFocusControlBase* control = OwnedControl(aControl, aClient);
    return control ? control->DeleteItem(aItem) : KErrFocusControl;
}

int32_t CFocusGadgetBuilder::ResetControl(uint8_t aControl, uint8_t aClient) {
    CFocusControlBase* control = OwnedControl(aControl, aClient);
    return control ? control->ResetToDefaults() : KErrFocusControl;
}

void CFocusGadgetBuilder::RevertClient(uint8_t aClient) {
    bool touched = false;
    for (CFocusControlBase* control : Current()) {
        if (control->Owner() != aClient) continue;
        control->ResetToDefaults();
        control->Commit();
        touched = true;
    }
    if (touched && !iNewScreenPending) iSide->InvalidateGadget();
}

int32_t CFocusGadgetBuilder::SetEventObserver(IFocusEventObserver* aObserver) {
    if (iObserver) return 0;
    iObserver = aObserver;
    return 1;
}

int32_t CFocusGadgetBuilder::RemoveEventObserver(IFocusEventObserver* aObserver) {
    if (!aObserver || iObserver != aObserver) return 0;
    iObserver = nullptr;
    for (TScreen& screen : iScreens)
        for (CFocusControlBase* control : screen) control->RemoveObserver(aObserver);
    return 1;
}

int32_t CFocusGadgetBuilder::Commit(uint8_t aClient) {
    for (CFocusControlBase* control : Current())
        if (control->Owner() == aClient)
            if (const int32_t result = control->Validate(); result != KErrNone) return result;
    const bool swapped = iNewScreenPending;
    if (swapped) {
        std::swap(iShownIndex, iBuildingIndex);
        Empty(Building());
        iRoot = dynamic_cast<CFocusControlContainer*>(Find(Shown(), KRootIdentifier));
        iFocused = iRoot;
        iNewScreenPending = false;
    }
    bool rootChanged = false;
    if (iRoot && iRoot->Owner() == aClient) rootChanged = iRoot->Commit() != 0;
    for (CFocusControlBase* control : Shown())
        if (control != iRoot && (control->Owner() == aClient || control->Identifier() == KFlashIdentifier)) control->Commit();
    if (iRoot) {
        const int32_t target = iRoot->FocusedChildIdentifier();
        CFocusControlBase* control = target == KRootIdentifier ? iRoot : Find(Shown(), uint8_t(target));
        if (control) SetFocus(control, rootChanged, true, false);
    }
    if (swapped) BuildControlFlow();
    if (iSide->IsGadgetCurrent()) {
        if (swapped) iSide->RestartGadget();
        else iSide->InvalidateGadget();
    } else if (swapped) {
        iSide->PushGadget();
    }
    return KErrNone;
}

void CFocusGadgetBuilder::DisableAll() {
    for (CFocusControlBase* control : Current()) control->Disable();
    if (!iNewScreenPending) iSide->InvalidateGadget();
}

void CFocusGadgetBuilder::BuildControlFlow() {
    iControlFlow.Reset();
    const TFocusRect screen = iSide->Renderer()->ScreenRect();
    uint16_t bestFirst = Distance(screen.Width(), screen.Height()), bestLast = bestFirst;
    CFocusControlBase* first = iRoot;
    CFocusControlBase* last = iRoot;
    for (CFocusControlBase* control : Shown()) {
        if (!control->IsFocusable() || control->HotspotIdentifier() == -1) continue;
        const TFocusRect rect = control->Rect();
        const uint16_t d1 = Distance(rect.iLeft - screen.iLeft, rect.iTop - screen.iTop);
        const uint16_t d2 = Distance(screen.iRight - rect.iRight, screen.iBottom - rect.iBottom);
        if (d1 < bestFirst) {
            bestFirst = d1;
            first = control;
        }
        if (d2 < bestLast) {
            bestLast = d2;
            last = control;
        }
    }
    auto target = [&](CFocusControlBase* aControl, uint8_t aCode) -> CFocusControlBase* {
        const int32_t id = aControl->ControlFlow(aCode);
        return id == KRootIdentifier ? iRoot : Find(Shown(), uint8_t(id));
    };
    for (CFocusControlBase* control : Shown()) {
        if (!control->IsFocusable()) continue;
        TControlFlow flow;
        if (control->HotspotIdentifier() == -1) {
            flow = {first, last, last, first, last, first};
        } else {
            flow.iLockRight = target(control, KFocusFlowLockRight);
            flow.iLockLeft = target(control, KFocusFlowLockLeft);
            flow.iLeft = target(control, KFocusFlowLeft);
            flow.iRight = target(control, KFocusFlowRight);
            flow.iUp = target(control, KFocusFlowUp);
            flow.iDown = target(control, KFocusFlowDown);
        }
        iControlFlow.Set(control->Identifier(), flow);
    }
}

const CFocusGadgetBuilder::TControlFlow* CFocusGadgetBuilder::ControlFlowOf(uint8_t aIdentifier) const {
    return iControlFlow.Find(aIdentifier);
}

bool CFocusGadgetBuilder::LockMode() { return iSide->Renderer()->UiLockMode() == KUiLockMode; }

int32_t CFocusGadgetBuilder::HandleKey(int32_t aCode) {
    if (iFocused)
        if (const int32_t used = iFocused->HandleKey(aCode)) return used;
    if (aCode != KFocusKeyUp && aCode != KFocusKeyDown && aCode != KFocusKeyLeft && aCode != KFocusKeyRight) return 0;
    if (!iFocused) {
        FocusRoot();
        return 0;
    }
    const bool lock = LockMode();
    std::vector<uint8_t> visited;
    CFocusControlBase* current = iFocused;
    for (;;) {
        visited.push_back(current->Identifier());
        const TControlFlow* flow = iControlFlow.Find(current->Identifier());
        CFocusControlBase* next = iFocused;
        if (flow) {
            switch (aCode) {
                case KFocusKeyUp: next = flow->iUp; break;
                case KFocusKeyDown: next = flow->iDown; break;
                case KFocusKeyLeft: next = lock ? flow->iLockLeft : flow->iLeft; break;
                default: next = lock ? flow->iLockRight : flow->iRight; break;
            }
        }
        if (!next) break;  // a link to no control of the screen: no move
        current = next;
        if (current->IsDrawn()) break;
        if (std::find(visited.begin(), visited.end(), current->Identifier()) != visited.end()) break;
    }
    if (!current->IsDrawn()) current = iFocused;
    SetFocus(current, true, true, false);
    return 1;
}

int32_t CFocusGadgetBuilder::SetFocus(CFocusControlBase* aControl, bool aForce, bool aShown, bool aKill) {
    if (!aControl) {
        FocusRoot();
        return 0;
    }
    if (iFocused && iFocused != aControl && !iFocused->KillFocus(aKill)) return 0;
    if (aControl == iFocused && !aForce) return 1;
    const int32_t result = aControl->SetFocus(aShown);
    if (result) {
        iFocused = aControl;
        if (iRoot) iRoot->SetFocusedChild(aControl == iRoot ? nullptr : aControl);
    }
    return result;
}

void CFocusGadgetBuilder::FocusRoot() {
    if (!iRoot || iFocused == iRoot) return;
    if (iFocused && !iFocused->KillFocus(false)) return;
    iRoot->SetFocus(false);
    iFocused = iRoot;
    iRoot->SetFocusedChild(nullptr);
}

int32_t CFocusGadgetBuilder::SetFocusById(uint8_t aIdentifier, bool aForce, bool aShown, bool aKill) {
    return SetFocus(Find(Shown(), aIdentifier), aForce, aShown, aKill);
}

int32_t CFocusGadgetBuilder::KeyToControl(uint8_t aIdentifier, int32_t aCode) {
    CFocusControlBase* control = Find(Shown(), aIdentifier);
    return control ? control->HandleKey(aCode) : 0;
}

CFocusControlBase* CFocusGadgetBuilder::HitTest(TFocusPoint aPoint) {
    TScreen& screen = Shown();
    for (auto it = screen.rbegin(); it != screen.rend(); ++it) {
        CFocusControlBase* control = *it;
        if (control->Rect().Contains(aPoint.iX, aPoint.iY) && control->IsDrawn() && control->IsFocusable() &&
            control->IsEnabled())
            return control;
    }
    return nullptr;
}

void CFocusGadgetBuilder::PointerDown(TFocusPoint aPoint) {
    CFocusControlBase* control = HitTest(aPoint);
    if (!control) {
        FocusRoot();
        return;
    }
    control->PointerDown(aPoint);
    SetFocus(control, true, false, false);
}

void CFocusGadgetBuilder::PointerMove(TFocusPoint aPoint) {
    CFocusControlBase* target = nullptr;
    if (iFocused && !iFocused->KillFocus(false)) target = iFocused;
    else target = HitTest(aPoint);
    if (!target) {
        FocusRoot();
        return;
    }
    SetFocus(target, true, false, false);
    target->PointerMove(aPoint);
}

void CFocusGadgetBuilder::PointerUp(TFocusPoint aPoint) {
    if (iFocused) iFocused->PointerUp(aPoint);
}

void CFocusGadgetBuilder::Draw() {
    for (CFocusControlBase* control : Shown())
        if (control->IsDrawn()) control->Draw();
}

CFocusControlBase* CFocusGadgetBuilder::ControlAt(int32_t aIndex) {
    return aIndex >= 0 && aIndex < int32_t(Shown().size()) ? Shown()[size_t(aIndex)] : nullptr;
}

int32_t CFocusGadgetBuilder::ControlCount() { return int32_t(Shown().size()); }

TFocusSoftKeys FocusSoftKeys(IFocusView& aView, const TFocusRect& aScreen) {
    const int32_t screenRows = Units(aScreen.Height());
    struct TCandidate {
        CFocusControlBase* iControl;
        int32_t iBottom;
    };
    std::vector<TCandidate> lowest;  // lowest first, at most three
    for (int32_t i = 0; i < aView.ControlCount(); ++i) {
        CFocusControlBase* control = aView.ControlAt(i);
        if (!control->IsPressButton()) continue;
        const int32_t bottom = Units(control->Rect().iBottom - aScreen.iTop);
        if (bottom * 8 < screenRows * 7) continue;  // not in the lowest eighth
        auto at = std::find_if(lowest.begin(), lowest.end(), [&](const TCandidate& c) { return bottom >= c.iBottom; });
        lowest.insert(at, {control, bottom});
        if (lowest.size() > 3) lowest.pop_back();
    }
    size_t used = lowest.empty() ? 0 : 1;
    if (lowest.size() == 3 && lowest[0].iBottom == lowest[2].iBottom && lowest[0].iBottom == lowest[1].iBottom) used = 3;
    else if (lowest.size() >= 2 && lowest[0].iBottom == lowest[1].iBottom) used = 2;
    const int32_t third = Units(aScreen.Width() / 3);
    TFocusSoftKeys keys;
    for (size_t i = 0; i < used; ++i) {
        const int32_t left = Units(lowest[i].iControl->Rect().iLeft - aScreen.iLeft);
        const uint8_t id = lowest[i].iControl->Identifier();
        if (left < third / 2) keys.iLeft = id;
        else if (left < third + third / 2) keys.iMiddle = id;
        else keys.iRight = id;
    }
    return keys;
}

} // namespace reflection::focus
