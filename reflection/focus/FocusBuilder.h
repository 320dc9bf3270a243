// The Focus screen builder: loads a template for the active Focus client,
// creates its controls, keeps the shown screen and the one being built (a new
// screen shows only when its client commits), applies the clients' property
// changes to the controls of the right owner, works out how the focus moves
// between controls, and routes keys and pointer events to them. What it
// needs of the screen stack (the Focus gadget, the renderer, the resource
// pack) comes through IFocusScreenSide.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/containers/SimpleMap.h"
#include "reflection/focus/FocusControls.h"

namespace reflection::focus {

// The screen stack's side of the builder.
class IFocusScreenSide {
public:
    virtual ~IFocusScreenSide() = default;
    virtual IFocusRenderer* Renderer() = 0;  // created on first use
    virtual void EnsureGadget() = 0;         // finds or creates the Focus gadget
    virtual bool IsGadgetCurrent() = 0;
    virtual void RestartGadget() = 0;        // hotspots and soft keys laid out again
    virtual void InvalidateGadget() = 0;
    virtual void PushGadget() = 0;
    virtual void CloseGadget() = 0;          // when it is the current screen
    virtual void ReopenResources() = 0;
    // The operating-system path of template aNumber.
    virtual std::vector<char> TemplatePath(uint16_t aNumber) { return FocusTemplatePath(aNumber); }
};

class IFocusModel {
public:
    virtual ~IFocusModel() = default;
    virtual int32_t LoadTemplate(uint16_t aTemplate, uint8_t aClient) = 0;
    virtual int32_t SetTemplate(uint16_t aTemplate, uint8_t aClient) = 0;
    virtual int32_t SetItemProperty(uint8_t aControl, uint8_t aItem, uint8_t aCode, const TFocusValue& aValue, uint8_t aClient) = 0;
    virtual int32_t SetProperty(uint8_t aControl, uint8_t aCode, const TFocusValue& aValue, uint8_t aClient) = 0;
    virtual void RevertClient(uint8_t aClient) = 0;
    virtual int32_t DeleteItem(uint8_t aControl, uint8_t aItem, uint8_t aClient) = 0;
    virtual int32_t ResetControl(uint8_t aControl, uint8_t aClient) = 0;
    virtual int32_t SetEventObserver(IFocusEventObserver* aObserver) = 0;
    virtual int32_t RemoveEventObserver(IFocusEventObserver* aObserver) = 0;
    virtual int32_t Commit(uint8_t aClient) = 0;
    virtual void DisableAll() = 0;
    virtual void ClearClientTemplates() = 0;
    virtual const CSimpleMap<uint8_t, uint16_t>& ClientTemplates() const = 0;
    virtual void ReopenResources() = 0;
    virtual IFocusRenderer* Renderer() = 0;
    virtual void CloseGadget() = 0;
};

// What the Focus gadget reads to draw.
class IFocusView {
public:
    virtual ~IFocusView() = default;
    virtual CFocusControlBase* ControlAt(int32_t aIndex) = 0;  // in drawing order
    virtual int32_t ControlCount() = 0;
};

// What the Focus gadget calls for input.
class IFocusController {
public:
    virtual ~IFocusController() = default;
    virtual void PointerDown(TFocusPoint aPoint) = 0;
    virtual void PointerMove(TFocusPoint aPoint) = 0;
    virtual void PointerUp(TFocusPoint aPoint) = 0;
    virtual int32_t HandleKey(int32_t aCode) = 0;
    virtual CFocusControlBase* FocusedControl() = 0;
    virtual int32_t SetFocusById(uint8_t aIdentifier, bool aForce, bool aShown, bool aKill) = 0;
    virtual int32_t KeyToControl(uint8_t aIdentifier, int32_t aCode) = 0;
    virtual void Draw() = 0;
};

class CFocusGadgetBuilder : public CBase, public IFocusModel, public IFocusView, public IFocusController {
public:
    struct TControlFlow {
        CFocusControlBase* iLockRight = nullptr;
        CFocusControlBase* iLockLeft = nullptr;
        CFocusControlBase* iLeft = nullptr;
        CFocusControlBase* iRight = nullptr;
        CFocusControlBase* iUp = nullptr;
        CFocusControlBase* iDown = nullptr;
    };

    explicit CFocusGadgetBuilder(IFocusScreenSide* aSide);
    ~CFocusGadgetBuilder() override;

    // IFocusModel
    int32_t LoadTemplate(uint16_t aTemplate, uint8_t aClient) override;
    int32_t SetTemplate(uint16_t aTemplate, uint8_t aClient) override;
    int32_t SetItemProperty(uint8_t aControl, uint8_t aItem, uint8_t aCode, const TFocusValue& aValue, uint8_t aClient) override;
    int32_t SetProperty(uint8_t aControl, uint8_t aCode, const TFocusValue& aValue, uint8_t aClient) override;
    void RevertClient(uint8_t aClient) override;
    int32_t DeleteItem(uint8_t aControl, uint8_t aItem, uint8_t aClient) override;
    int32_t ResetControl(uint8_t aControl, uint8_t aClient) override;
    int32_t SetEventObserver(IFocusEventObserver* aObserver) override;
    int32_t RemoveEventObserver(IFocusEventObserver* aObserver) override;
    int32_t Commit(uint8_t aClient) override;
    void DisableAll() override;
    void ClearClientTemplates() override { iClientTemplates.Reset(); }
    const CSimpleMap<uint8_t, uint16_t>& ClientTemplates() const override { return iClientTemplates; }
    void ReopenResources() override { iSide->ReopenResources(); }
    IFocusRenderer* Renderer() override { return iSide->Renderer(); }
    void CloseGadget() override { iSide->CloseGadget(); }

    int32_t SetFocus(CFocusControlBase* aControl, bool aForce, bool aShown, bool aKill);
    void FocusRoot();

    // IFocusView: the shown screen.
    CFocusControlBase* ControlAt(int32_t aIndex) override;
    int32_t ControlCount() override;

    // IFocusController
    void PointerDown(TFocusPoint aPoint) override;
    void PointerMove(TFocusPoint aPoint) override;
    void PointerUp(TFocusPoint aPoint) override;
    int32_t HandleKey(int32_t aCode) override;
    CFocusControlBase* FocusedControl() override { return iFocused; }
    int32_t SetFocusById(uint8_t aIdentifier, bool aForce, bool aShown, bool aKill) override;
    int32_t KeyToControl(uint8_t aIdentifier, int32_t aCode) override;
    void Draw() override;

    bool NewScreenPending() const { return iNewScreenPending; }
    // A control of the current screen (the one being built while a new
    // screen is pending, else the shown one).
    CFocusControlBase* CurrentControl(uint8_t aIdentifier);
    const TControlFlow* ControlFlowOf(uint8_t aIdentifier) const;

private:
    using TScreen = std::vector<CFocusControlBase*>;  // drawing order, owning
    TScreen& Shown() { return iScreens[iShownIndex]; }
    TScreen& Building() { return iScreens[iBuildingIndex]; }
    TScreen& Current() { return iNewScreenPending ? Building() : Shown(); }
    static void Empty(TScreen& aScreen);
    static CFocusControlBase* Find(TScreen& aScreen, uint8_t aIdentifier);
    // -12 when the control is not there or is another owner's (the flash
    // message excepted).
    CFocusControlBase* OwnedControl(uint8_t aControl, uint8_t aClient);
    void Insert(TScreen& aOrder, CFocusControlBase* aControl);
    CFocusControlBase* Create(uint8_t aType, uint8_t aIdentifier, uint8_t aOwner, const CFocusControl* aRecord,
                              const std::vector<std::pair<uint8_t, TFocusValue>>& aExtra);
    void BuildControlFlow();
    CFocusControlBase* HitTest(TFocusPoint aPoint);
    bool LockMode();

    IFocusScreenSide* iSide;
    int32_t iShownIndex = 0, iBuildingIndex = 1;
    TScreen iScreens[2];
    bool iNewScreenPending = false;
    CSimpleMap<uint8_t, uint16_t> iClientTemplates;
    IFocusEventObserver* iObserver = nullptr;
    CSimpleMap<uint8_t, TControlFlow> iControlFlow;
    CFocusControlBase* iFocused = nullptr;
    CFocusControlContainer* iRoot = nullptr;
};

// The soft keys of a shown screen: the identifiers of the press buttons in
// its bottom row that become the right, left and middle soft keys (0 none).
struct TFocusSoftKeys {
    uint8_t iRight = 0, iLeft = 0, iMiddle = 0;
};
TFocusSoftKeys FocusSoftKeys(IFocusView& aView, const TFocusRect& aScreen);

} // namespace reflection::focus
