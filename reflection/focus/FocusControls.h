// The live controls of a Focus screen: each owns its properties, draws
// itself through the renderer, handles keys and pointer events passed on by
// the screen builder, and reports what the user did to its event observer
// (the Focus host).
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"
#include "reflection/focus/FocusProperties.h"
#include "reflection/focus/FocusTemplate.h"

namespace reflection::focus {

// Both coordinates start at zero, so a default point is the origin. The pointer handlers take it
// by value, so a handler may keep or change its copy freely.
struct TFocusPoint {
    int32_t iX = 0, iY = 0;
};

// Key codes the controls and the builder handle.
enum TFocusKey : int32_t { KFocusKeySelect = 13, KFocusKeyUp = 20, KFocusKeyDown = 21, KFocusKeyLeft = 22, KFocusKeyRight = 23 };

// Event codes raised to the observer.
enum TFocusEvent : uint8_t { KFocusEventValue = 0, KFocusEventPressed = 1, KFocusEventReleased = 2, KFocusEventFocus = 3 };

// aOwner is the identifier of the client a control belongs to; the host compares it with the
// identifiers of its registered clients to find the receiver. The indexed form adds the item
// inside the control. aValue comes by reference, so an observer that needs it after the call must
// copy it.
class IFocusEventObserver {
public:
    virtual ~IFocusEventObserver() = default;
    virtual int32_t RaiseEvent(uint8_t aOwner, uint8_t aControl, uint8_t aEvent, const TFocusValue& aValue) = 0;
    virtual int32_t RaiseIndexedEvent(uint8_t aOwner, uint8_t aControl, uint8_t aItem, uint8_t aEvent,
                                      const TFocusValue& aValue) = 0;
};

// Drawing for the controls; the colours are palette indexes unless a theme
// colour is asked for by identifier.
class IFocusRenderer : public IFocusPalette {
public:
    // Vertical and horizontal modes: 0 top or left, 1 centred, 2 bottom or right.
    virtual void DrawText(const char* aText, const TFocusRect& aRect, int32_t aFont, int32_t aColour, bool aColourGiven,
                          int32_t aVertical, int32_t aHorizontal, bool aWrap, bool aClip) = 0;
    virtual int32_t DrawImage(int32_t aImage, const TFocusRect& aRect, int32_t aVertical, int32_t aHorizontal,
                              bool aEnabled, bool aStretch) = 0;
    virtual void FillBox(const TFocusRect& aRect, int32_t aColour, bool aEnabled, int32_t aGradient, int32_t aCorner,
                         int32_t aAlpha) = 0;
    virtual void FlashMessageWithImage(const char* aText, int32_t aImage) = 0;
    virtual void FlashMessage(const char* aText) = 0;
    virtual void ThemedBox(const TFocusRect& aRect, int32_t aKind) = 0;
    virtual void IdleButtonImage(const TFocusRect& aRect) = 0;
    virtual int32_t FocusHighlightBox(const TFocusRect& aRect) = 0;  // the text colour to use on it
    virtual void CheckMark(const TFocusRect& aRect, int32_t aState, bool aSmall) = 0;
    virtual void RadioMark(const TFocusRect& aRect, bool aSelected) = 0;
    virtual void SliderKnob(const TFocusRect& aRect, bool aHighlighted, bool aEnabled) = 0;
    virtual void ButtonFrame(const TFocusRect& aRect, int32_t aShape, int32_t aState, int32_t aKind) = 0;
    virtual int32_t ThemeColour(int32_t aIdentifier) = 0;
    virtual void DrawLine(TFocusPoint aFrom, TFocusPoint aTo, int32_t aColour, int32_t aWidth) = 0;
    virtual void DrawRectangleOutline(const TFocusRect& aRect, int32_t aColour, int32_t aCorner) = 0;
    virtual void FillRectangle(const TFocusRect& aRect, int32_t aColour, int32_t aGradient, int32_t aStyle) = 0;
    virtual TFocusRect ScreenRect() = 0;
    virtual int32_t UiLockMode() = 0;  // the environment's user-interface lock mode
};

// Creation takes two steps: the constructor stores the identifiers and the renderer, then
// Construct adds the properties and can fail. The defaults here describe a passive control:
// enabled, not focusable, drawing nothing and ignoring the pointer. A subclass overrides what
// differs and must supply ControlType, which is pure virtual.
class CFocusControlBase : public CBase {
public:
    // A constructor has no result to return, so lack of memory shows up only in Construct.
    // Construct is also virtual, and a call from here would not reach a subclass's override; it
    // has to follow as a separate call.
    CFocusControlBase(uint8_t aIdentifier, uint8_t aOwner, IFocusRenderer* aRenderer);
    ~CFocusControlBase() override;
    // Adds the layout and force-visible properties; KErrNone or KErrNoMemory.
    virtual int32_t Construct();

    // The container and the flash message answer -1 instead of their identifier. The result must
    // therefore stay an int32_t: narrowed to uint8_t, -1 would turn into 255 and look like a real
    // identifier.
    virtual int32_t HotspotIdentifier() { return iIdentifier; }
    virtual bool IsEnabled() { return true; }
    virtual void Draw() {}
    virtual int32_t HandleKey(int32_t aCode);
    // Container, button, check box, input and slider turn this on. Label, graphic, progress bar,
    // gauge and flash message keep false.
    virtual bool IsFocusable() { return false; }
    virtual bool IsPressButton() { return false; }
    TFocusRect Rect() const;
    uint8_t Identifier() const { return iIdentifier; }
    uint8_t Owner() const { return iOwner; }
    virtual int32_t SetItemProperty(uint8_t aItem, uint8_t aCode, const TFocusValue& aValue);
    virtual int32_t SetProperty(uint8_t aCode, const TFocusValue& aValue);
    virtual int32_t Validate();
    virtual int32_t Commit();
    // A control without items has nothing to delete and answers success, so the caller sees no
    // error for an item that never existed.
    virtual int32_t DeleteItem(uint8_t aItem) { return KErrNoneCode; }
    virtual int32_t ResetToDefaults();
    virtual void Freeze();
    virtual void Disable() {}
    // There is room for one observer, held as a plain pointer that is null until one is set. It is
    // not a list, so two observers cannot listen to the same control.
    int32_t SetObserver(IFocusEventObserver* aObserver);
    int32_t RemoveObserver(IFocusEventObserver* aObserver);
    virtual void PointerDown(TFocusPoint) {}
    virtual void PointerMove(TFocusPoint) {}
    virtual void PointerUp(TFocusPoint) {}
    virtual int32_t SetFocus(bool aShown);
    virtual int32_t KillFocus(bool aForced);
    virtual int32_t ControlType() const = 0;

    // Holding the focus and showing it are two separate flags, so HasFocus alone does not tell
    // whether a highlight is wanted.
    bool HasFocus() const { return iHasFocus; }
    bool FocusShown() const { return iFocusShown; }
    bool IsVisible() const { return iVisible; }
    // A non-zero force-visible property wins over iVisible: with iVisible false and the property
    // at 1, IsDrawn is true while IsVisible stays false. Use this one to decide about drawing.
    bool IsDrawn() const { return iVisible || iForceVisible.Value() != 0; }
    int32_t Level() const { return iLevel.Value(); }
    int32_t ControlFlow(uint8_t aCode) const;

protected:
    // The inline DeleteItem above can use this constant although it is declared later, because
    // member function bodies see the complete class.
    static constexpr int32_t KErrNoneCode = 0;
    // Registers a property the control owns (deleted with it).
    int32_t AddProtected(CFocusPropertyProtected* aProperty);
    int32_t AddPublic(IFocusPropertyPublic* aProperty);
    // The control's own properties beyond the layout and force-visible ones.
    virtual int32_t SetOwnProperty(uint8_t aCode, const TFocusValue& aValue);
    CFocusPropertyProtected* FindProtected(uint8_t aCode);
    CFocusPropertyPublic* FindPublic(uint8_t aCode);
    void Raise(uint8_t aEvent, const TFocusValue& aValue);
    void RaiseIndexed(uint8_t aItem, uint8_t aEvent, const TFocusValue& aValue);

    bool iHasFocus = false;
    bool iFocusShown = false;
    uint8_t iIdentifier;
    uint8_t iOwner;
    // Held by value, like the layout and flow properties below, so it is destroyed with the
    // control. Its address must not go into iProtected, whose entries are deleted: deleting a
    // member that was not allocated on its own is undefined behaviour.
    CFocusPropertyProtected iForceVisible{KFocusForceVisible};
    CSimpleArray<CFocusPropertyProtected*> iProtected;  // the owned ones (not the layout or force-visible)
    CSimpleArray<IFocusPropertyPublic*> iPublic;
    bool iVisible = false;
    IFocusRenderer* iRenderer;
    IFocusEventObserver* iObserver = nullptr;
    CFocusPropertyProtected iLeft{KFocusLeft}, iTop{KFocusTop}, iWidth{KFocusWidth}, iHeight{KFocusHeight},
        iLevel{KFocusLevel};
    // The order is up, down, left, right, lock right, lock left. The lock pair runs right before
    // left, the reverse of the plain pair, so an index for one pair cannot be derived from the
    // other.
    CFocusPropertyProtected iFlow[6] = {CFocusPropertyProtected(KFocusFlowUp), CFocusPropertyProtected(KFocusFlowDown),
                                        CFocusPropertyProtected(KFocusFlowLeft), CFocusPropertyProtected(KFocusFlowRight),
                                        CFocusPropertyProtected(KFocusFlowLockRight),
                                        CFocusPropertyProtected(KFocusFlowLockLeft)};
};

// Can take the focus although it offers no hotspot of its own, since HotspotIdentifier is -1. It
// stands for the focus among its children: SetFocusedChild tells it which control has it, and
// FocusedChildIdentifier gives the answer as a number.
class CFocusControlContainer : public CFocusControlBase {
public:
    using CFocusControlBase::CFocusControlBase;
    int32_t Construct() override;
    int32_t HotspotIdentifier() override { return -1; }
    bool IsFocusable() override { return true; }
    void Draw() override;
    int32_t ControlType() const override { return KFocusContainer; }
    void SetFocusedChild(CFocusControlBase* aChild);
    int32_t FocusedChildIdentifier() const;

protected:
    int32_t SetOwnProperty(uint8_t aCode, const TFocusValue& aValue) override;

private:
    // This pointer and iReported start null, so code that reads through them must run after they
    // have been set.
    CFocusPropertyPublic* iRequested = nullptr;
    CFocusPropertyPublic* iReported = nullptr;
};

// Purely for display: it keeps the base's IsFocusable, key and pointer handling, and so adds only
// its properties and its drawing.
class CFocusControlLabel : public CFocusControlBase {
public:
    using CFocusControlBase::CFocusControlBase;
    int32_t Construct() override;
    void Draw() override;
    int32_t ControlType() const override { return KFocusLabel; }
};

class CFocusControlGraphic : public CFocusControlBase {
public:
    using CFocusControlBase::CFocusControlBase;
    int32_t Construct() override;
    void Draw() override;
    int32_t ControlType() const override { return KFocusGraphicControl; }
};

// A press can span several pointer calls, so iPressed keeps its state between PointerDown,
// PointerMove and PointerUp. IsPressButton sets this class and the next button derived from it
// apart from the other focusable controls.
class CFocusControlButton : public CFocusControlBase {
public:
    using CFocusControlBase::CFocusControlBase;
    int32_t Construct() override;
    bool IsEnabled() override;
    bool IsFocusable() override { return true; }
    bool IsPressButton() override { return true; }
    void Draw() override;
    int32_t HandleKey(int32_t aCode) override;
    void Disable() override;
    void PointerDown(TFocusPoint) override;
    void PointerMove(TFocusPoint) override;
    void PointerUp(TFocusPoint) override;
    int32_t ControlType() const override { return KFocusButton; }
    // Not virtual, so a subclass that replaces HandleKey still shares this one handling of select
    // and can call it directly.
    int32_t HandleSelect(int32_t aCode);
    bool IsPressed() const { return iPressed; }
    // Where the graphic and the caption go (for drawing and its tests).
    void Layout(TFocusRect& aGraphic, TFocusRect& aCaption);

protected:
    // Lets code in this class find out whether it runs for a next button: false here, true in
    // CFocusControlNextButton.
    virtual bool IsNextButton() const { return false; }
    bool iPressed = false;
};

// Differs from a plain button in its key handling, its type and the IsNextButton answer. Drawing,
// layout, pointer handling and the enabled state are inherited, so a change to the button's code
// for them reaches this class too.
class CFocusControlNextButton : public CFocusControlButton {
public:
    using CFocusControlButton::CFocusControlButton;
    int32_t HandleKey(int32_t aCode) override;
    int32_t ControlType() const override { return KFocusNextButton; }

protected:
    bool IsNextButton() const override { return true; }
};

class CFocusControlCheckBox : public CFocusControlBase {
public:
    using CFocusControlBase::CFocusControlBase;
    int32_t Construct() override;
    bool IsEnabled() override;
    bool IsFocusable() override { return true; }
    void Draw() override;
    int32_t HandleKey(int32_t aCode) override;
    void Disable() override;
    // The only pointer event with code of its own here. PointerDown and PointerMove stay the
    // base's empty versions, so nothing is remembered about where a press began.
    void PointerUp(TFocusPoint) override;
    int32_t ControlType() const override { return KFocusCheckBox; }
    int32_t Value() const;

protected:
    int32_t SetOwnProperty(uint8_t aCode, const TFocusValue& aValue) override;

private:
    void Toggle();
};

class CFocusControlInput : public CFocusControlBase {
public:
    using CFocusControlBase::CFocusControlBase;
    int32_t Construct() override;
    bool IsEnabled() override;
    bool IsFocusable() override { return true; }
    void Draw() override;
    // Answers 0 for any key, the select and arrow keys included, in place of the base's handling.
    int32_t HandleKey(int32_t) override { return 0; }
    void Disable() override;
    int32_t ControlType() const override { return KFocusInput; }
};

// The controls that hold a ranged value (slider, progress bar, gauge).
class CFocusControlRanged : public CFocusControlBase {
public:
    using CFocusControlBase::CFocusControlBase;
    int32_t Construct() override;
    // Dereferences iRanged, which starts null, so this may be called only on a control whose
    // iRanged has been set.
    CFocusRangedValue& Ranged() { return *iRanged; }

protected:
    int32_t SetOwnProperty(uint8_t aCode, const TFocusValue& aValue) override;
    // Sets, commits and reports a new value when it differs.
    void ChangeValue(int32_t aValue);
    CFocusRangedValue* iRanged = nullptr;
};

// The one ranged control here that the user can change. iDragging and iEditing carry its state
// from one pointer or key call to the next.
class CFocusControlSlider : public CFocusControlRanged {
public:
    using CFocusControlRanged::CFocusControlRanged;
    int32_t Construct() override;
    bool IsEnabled() override;
    bool IsFocusable() override { return true; }
    void Draw() override;
    int32_t HandleKey(int32_t aCode) override;
    void Disable() override;
    void PointerDown(TFocusPoint aPoint) override;
    void PointerMove(TFocusPoint aPoint) override;
    // Ends the drag and nothing more: the release neither changes the value nor raises an event,
    // so any change must already have been made by then.
    void PointerUp(TFocusPoint) override { iDragging = false; }
    // The base version knows nothing of iDragging and iEditing, which belong to this class alone.
    int32_t KillFocus(bool aForced) override;
    int32_t ControlType() const override { return KFocusSlider; }

private:
    int32_t KnobWidth() const;
    bool iDragging = false;
    bool iEditing = false;
};

// Shows a value without taking input: not focusable, and without key or pointer handling of its
// own. The value changes through properties.
class CFocusControlProgressBar : public CFocusControlRanged {
public:
    using CFocusControlRanged::CFocusControlRanged;
    int32_t Construct() override;
    void Draw() override;
    int32_t ControlType() const override { return KFocusProgressBar; }
    // The bar's width inside the outline (for drawing and its tests).
    int32_t BarWidth() const;
};

// Display only, like the progress bar, with the same inherited ranged value.
class CFocusControlGauge : public CFocusControlRanged {
public:
    using CFocusControlRanged::CFocusControlRanged;
    int32_t Construct() override;
    void Draw() override;
    int32_t ControlType() const override { return KFocusGauge; }
    // The needle's angle in degrees for a gauge of type 2.
    int32_t NeedleAngle() const;
};

// Has no hotspot and cannot take the focus. Unlike the other controls here it overrides the public
// SetProperty itself, not the SetOwnProperty hook, so its version sees each code before the base
// does.
class CFocusControlFlashMessage : public CFocusControlBase {
public:
    using CFocusControlBase::CFocusControlBase;
    int32_t Construct() override;
    int32_t HotspotIdentifier() override { return -1; }
    int32_t SetProperty(uint8_t aCode, const TFocusValue& aValue) override;
    void Draw() override;
    int32_t ControlType() const override { return KFocusFlashMessage; }
};

// The control of a template type (null for a type outside the table or
// without memory), constructed.
CFocusControlBase* NewFocusControl(uint8_t aType, uint8_t aIdentifier, uint8_t aOwner, IFocusRenderer* aRenderer);

} // namespace reflection::focus
