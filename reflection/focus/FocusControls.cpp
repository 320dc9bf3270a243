/*
 * Holds, validates and draws the controls of a Focus screen and turns keys and pointer moves into
 * events for one observer. The base class sends each property code to a fixed layout member or to
 * the two lists it owns, and subclasses fill those lists in Construct, which must succeed before
 * drawing or input. Public values change in steps: set, validate, then commit, which also decides
 * visibility. Controls that the user changes directly, such as check boxes and sliders, set and
 * commit their own value and then raise the event. All drawing goes through the renderer passed to
 * the constructor.
 */
#include "reflection/focus/FocusControls.h"

#include "foundation/active/Errors.h"
#include "foundation/geometry/FixedMath.h"

namespace reflection::focus {

namespace {

constexpr int32_t KUiLockMode = 1;
// KPalette values go straight to the drawing calls, while the KTheme text and pressed values are
// theme indexes that have to pass through ThemeColour first.
constexpr int32_t KPaletteDisabled = 220;
constexpr int32_t KPaletteBlack = 0;
constexpr int32_t KPaletteGauge = 125;
constexpr int32_t KThemeText = 35;
constexpr int32_t KThemePressed = 47;
constexpr int32_t KThemeButtonText = 44;
constexpr int32_t KThemeButtonTextPressed = 46;
constexpr int32_t KThemeBox = 4;
constexpr int32_t KShapeEnabled = 220;
constexpr int32_t KShapeDisabled = 88;
constexpr int32_t KShapeEditing = 212;
constexpr int32_t KCornerRound = 4;
constexpr int32_t KCaptionInset = 5;

TFocusRect Inset(const TFocusRect& aRect, int32_t aX, int32_t aY) {
    return {aRect.iLeft + aX, aRect.iTop + aY, aRect.iRight - aX, aRect.iBottom - aY};
}

// Integer division drops the half, so a rectangle from 0 to 5 has its centre at 2.
TFocusPoint Centre(const TFocusRect& aRect) { return {(aRect.iLeft + aRect.iRight) / 2, (aRect.iTop + aRect.iBottom) / 2}; }

} // namespace

CFocusControlBase::CFocusControlBase(uint8_t aIdentifier, uint8_t aOwner, IFocusRenderer* aRenderer)
    : iIdentifier(aIdentifier), iOwner(aOwner), iRenderer(aRenderer) {}

// The control owns the properties in both lists. Subclass pointers such as iRequested, iReported
// and iRanged point to entries of iPublic, so they must not be deleted a second time.
CFocusControlBase::~CFocusControlBase() {
    for (CFocusPropertyProtected* p : iProtected) delete p;
    for (IFocusPropertyPublic* p : iPublic) delete p;
}

int32_t CFocusControlBase::Construct() { return KErrNone; }

// Takes ownership whatever the result: a property that can't be appended is deleted here. Callers
// can therefore pass a new object directly and only look at the error, and null is reported as out
// of memory.
int32_t CFocusControlBase::AddProtected(CFocusPropertyProtected* aProperty) {
    if (!aProperty) return KErrNoMemory;
    if (iProtected.Append(aProperty) != KErrNone) {
        delete aProperty;
        return KErrNoMemory;
    }
    return KErrNone;
}

int32_t CFocusControlBase::AddPublic(IFocusPropertyPublic* aProperty) {
    if (!aProperty) return KErrNoMemory;
    if (iPublic.Append(aProperty) != KErrNone) {
        delete aProperty;
        return KErrNoMemory;
    }
    return KErrNone;
}

CFocusPropertyProtected* CFocusControlBase::FindProtected(uint8_t aCode) {
    for (CFocusPropertyProtected* p : iProtected)
        if (p->Code() == aCode) return p;
    return nullptr;
}

// The public list can hold entries that are not single-code properties, and the cast passes over
// those. With two entries of one code, the one added first is returned.
CFocusPropertyPublic* CFocusControlBase::FindPublic(uint8_t aCode) {
    for (IFocusPropertyPublic* p : iPublic)
        if (auto* single = dynamic_cast<CFocusPropertyPublic*>(p); single && single->Code() == aCode) return single;
    return nullptr;
}

TFocusRect CFocusControlBase::Rect() const {
    const int32_t left = iLeft.Value(), top = iTop.Value();
    return {left, top, left + iWidth.Value(), top + iHeight.Value()};
}

// Returns the value stored for one focus direction, or 0 for a code outside the flow range. The
// range check also keeps the index inside iFlow, which starts at KFocusFlowUp.
int32_t CFocusControlBase::ControlFlow(uint8_t aCode) const {
    if (aCode < KFocusFlowUp || aCode > KFocusFlowLockLeft) return 0;
    return iFlow[aCode - KFocusFlowUp].Value();
}

// Select is played as a tap at the middle of the control, so a subclass that only handles the
// pointer also answers to the key. The result is 1 when the key was used and 0 when it is left to
// the caller.
int32_t CFocusControlBase::HandleKey(int32_t aCode) {
    if (aCode != KFocusKeySelect) return 0;
    const TFocusPoint centre = Centre(Rect());
    PointerDown(centre);
    PointerUp(centre);
    return 1;
}

// The base has no items, so an item property is an error unless a subclass overrides this.
int32_t CFocusControlBase::SetItemProperty(uint8_t, uint8_t, const TFocusValue&) { return KErrFocusControl; }

// Layout and flow codes are handled here for each control that doesn't override this method. Only
// the remaining codes reach SetOwnProperty, so a subclass can add checks there without repeating
// the layout part.
int32_t CFocusControlBase::SetProperty(uint8_t aCode, const TFocusValue& aValue) {
    switch (aCode) {
        case KFocusLeft: return iLeft.Set(aValue);
        case KFocusTop: return iTop.Set(aValue);
        case KFocusWidth: return iWidth.Set(aValue);
        case KFocusHeight: return iHeight.Set(aValue);
        case KFocusLevel: return iLevel.Set(aValue);
        case KFocusForceVisible: return iForceVisible.Set(aValue);
        default: break;
    }
    if (aCode >= KFocusFlowUp && aCode <= KFocusFlowLockLeft) return iFlow[aCode - KFocusFlowUp].Set(aValue);
    return SetOwnProperty(aCode, aValue);
}

// Looks in the public list first, so a code present in both lists would change the public property
// only.
int32_t CFocusControlBase::SetOwnProperty(uint8_t aCode, const TFocusValue& aValue) {
    if (CFocusPropertyPublic* p = FindPublic(aCode)) return p->Set(aValue);
    if (CFocusPropertyProtected* p = FindProtected(aCode)) return p->Set(aValue);
    return KErrFocusProperty;
}

// Stops at the first property that fails and returns its error, leaving later ones unchecked.
int32_t CFocusControlBase::Validate() {
    for (IFocusPropertyPublic* p : iPublic)
        if (const int32_t result = p->Validate(); result != KErrNone) return result;
    return KErrNone;
}

// Commits every public property, even after one has reported a change, and returns 1 if at least
// one did. The control becomes visible only if some property is explicit after its commit, so one
// with no public properties ends up not visible.
int32_t CFocusControlBase::Commit() {
    int32_t changed = 0;
    bool explicitValue = false;
    for (IFocusPropertyPublic* p : iPublic) {
        changed |= p->Commit() ? 1 : 0;
        explicitValue = explicitValue || p->IsExplicit();
    }
    iVisible = explicitValue;
    return changed;
}

int32_t CFocusControlBase::ResetToDefaults() {
    for (IFocusPropertyPublic* p : iPublic) p->ResetToDefault();
    return KErrNone;
}

// Fixed members and listed properties are frozen separately because the layout, level, flow and
// force-visible values are not in either list. A new property member outside the lists has to be
// added here too.
void CFocusControlBase::Freeze() {
    iLeft.Freeze();
    iTop.Freeze();
    iWidth.Freeze();
    iHeight.Freeze();
    iLevel.Freeze();
    for (CFocusPropertyProtected& flow : iFlow) flow.Freeze();
    iForceVisible.Freeze();
    for (CFocusPropertyProtected* p : iProtected) p->Freeze();
    for (IFocusPropertyPublic* p : iPublic) p->Freeze();
}

// There is room for one observer and the first one stays: a second call returns 0 and changes
// nothing until RemoveObserver is called with the registered pointer.
int32_t CFocusControlBase::SetObserver(IFocusEventObserver* aObserver) {
    if (iObserver) return 0;
    iObserver = aObserver;
    return 1;
}

int32_t CFocusControlBase::RemoveObserver(IFocusEventObserver* aObserver) {
    if (iObserver != aObserver || !aObserver) return 0;
    iObserver = nullptr;
    return 1;
}

int32_t CFocusControlBase::SetFocus(bool aShown) {
    iHasFocus = true;
    iFocusShown = aShown;
    return 1;
}

// The base gives up focus at once and ignores the argument. A subclass may return 0 to refuse, as
// the slider does during a drag, so callers need to look at the result.
int32_t CFocusControlBase::KillFocus(bool) {
    iHasFocus = iFocusShown = false;
    return 1;
}

// Events carry the owner and identifier, so one observer can serve many controls. Without an
// observer the event is dropped, not kept for later.
void CFocusControlBase::Raise(uint8_t aEvent, const TFocusValue& aValue) {
    if (iObserver) iObserver->RaiseEvent(iOwner, iIdentifier, aEvent, aValue);
}

void CFocusControlBase::RaiseIndexed(uint8_t aItem, uint8_t aEvent, const TFocusValue& aValue) {
    if (iObserver) iObserver->RaiseIndexedEvent(iOwner, iIdentifier, aItem, aEvent, aValue);
}

// ---- container

int32_t CFocusControlContainer::Construct() {
    // Both properties have the same code. iRequested is added first and holds the child that was
    // asked for or has the focus, while iReported holds the last identifier sent in an event.
    iRequested = new CFocusPropertyPublic(KFocusFocus);
    if (AddPublic(iRequested) != KErrNone) return KErrNoMemory;
    iReported = new CFocusPropertyPublic(KFocusFocus);
    return AddPublic(iReported);
}

int32_t CFocusControlContainer::SetOwnProperty(uint8_t aCode, const TFocusValue& aValue) {
    if (aCode == KFocusFocus) return iRequested->Set(aValue);
    return KErrFocusProperty;
}

void CFocusControlContainer::Draw() { iRenderer->ThemedBox(Rect(), KThemeBox); }

// Records the focused child and raises an event only when the reported identifier changes. A
// disabled child is reported as 0: moving from enabled child 5 to disabled child 7 sets iRequested
// to 7 but sends 0. Moving on to another disabled child then sends nothing, because the report is
// still 0.
void CFocusControlContainer::SetFocusedChild(CFocusControlBase* aChild) {
    const int32_t identifier = aChild ? aChild->Identifier() : 0;
    iRequested->Track(identifier);
    const int32_t report = aChild && aChild->IsEnabled() ? identifier : 0;
    if (report != iReported->Current()) {
        Raise(KFocusEventFocus, TFocusValue::Of(EFocusUint8, uint32_t(report)));
        iReported->Track(report);
    }
}

// Returns 0 when no focus has been requested, the same number that SetFocusedChild stores for no
// child.
int32_t CFocusControlContainer::FocusedChildIdentifier() const {
    return iRequested->HasValue() ? iRequested->Current() : 0;
}

// ---- label and graphic

int32_t CFocusControlLabel::Construct() {
    if (AddPublic(new CFocusPropertyPublic(KFocusCaption)) != KErrNone) return KErrNoMemory;
    // Draw uses the result of FindProtected without a null check, so each code it looks up must be
    // created here. The same holds for the Construct and Draw pairs of the other controls.
    for (uint8_t code : {132, 133, 134, 144, 145, 146, 147, 148, 149, 153, 157})
        if (AddProtected(new CFocusPropertyProtected(code, iRenderer)) != KErrNone) return KErrNoMemory;
    return KErrNone;
}

void CFocusControlLabel::Draw() {
    const TFocusRect rect = Rect();
    CFocusPropertyProtected* colour = FindProtected(KFocusColor);
    // The background is filled only when a colour was set, so otherwise what lies behind the label
    // stays visible. The text colour falls back to the theme in the same way.
    if (colour->IsSet())
        iRenderer->FillBox(rect, colour->Value(), true, FindProtected(KFocusGradient)->Value(),
                           FindProtected(KFocusCornerRadius)->Value(), colour->Alpha());
    CFocusPropertyPublic* caption = FindPublic(KFocusCaption);
    if (!caption->HasValue()) return;
    CFocusPropertyProtected* text = FindProtected(KFocusTextColor);
    iRenderer->DrawText(caption->TextZ(), rect, FindProtected(KFocusTextClass)->Value(),
                        text->IsSet() ? text->Value() : iRenderer->ThemeColour(KThemeText), true,
                        FindProtected(KFocusContentVAlign)->Value(), FindProtected(KFocusContentHAlign)->Value(),
                        FindProtected(KFocusMultiline)->Value() != 0, FindProtected(KFocusTextOverflow)->Value() != 0);
}

int32_t CFocusControlGraphic::Construct() {
    if (AddPublic(new CFocusPropertyPublic(KFocusGraphic)) != KErrNone) return KErrNoMemory;
    for (uint8_t code : {145, 146, 149, 153})
        if (AddProtected(new CFocusPropertyProtected(code, iRenderer)) != KErrNone) return KErrNoMemory;
    return KErrNone;
}

void CFocusControlGraphic::Draw() {
    CFocusPropertyPublic* graphic = FindPublic(KFocusGraphic);
    if (!graphic->HasValue()) return;
    iRenderer->DrawImage(graphic->Current(), Rect(), FindProtected(KFocusContentVAlign)->Value(),
                         FindProtected(KFocusContentHAlign)->Value(), true,
                         FindProtected(KFocusContentAutoscale)->Value() != 0);
}

// ---- buttons

int32_t CFocusControlButton::Construct() {
    for (uint8_t code : {KFocusCaption, KFocusGraphic, KFocusEnabled})
        if (AddPublic(new CFocusPropertyPublic(code)) != KErrNone) return KErrNoMemory;
    for (uint8_t code : {132, 133, 144, 147, 153, 161, 162})
        if (AddProtected(new CFocusPropertyProtected(code, iRenderer)) != KErrNone) return KErrNoMemory;
    return KErrNone;
}

bool CFocusControlButton::IsEnabled() { return FindPublic(KFocusEnabled)->Current() != 0; }

void CFocusControlButton::Disable() { FindPublic(KFocusEnabled)->ResetToBuiltIn(0); }

// Graphic and caption each get the whole rectangle when they are alone or both missing. With both
// present the graphic takes the upper part: in a button 40 high the split is 24 below the top for
// style class 1 and 30 for the others.
void CFocusControlButton::Layout(TFocusRect& aGraphic, TFocusRect& aCaption) {
    const TFocusRect rect = Rect();
    aGraphic = aCaption = rect;
    const bool hasGraphic = FindPublic(KFocusGraphic)->HasValue(), hasCaption = FindPublic(KFocusCaption)->HasValue();
    if (!hasGraphic || !hasCaption) return;
    const bool imageButton = FindProtected(KFocusStyleClass)->Value() == 1;
    const int32_t split = rect.iTop + (imageButton ? rect.Height() * 60 / 100 : rect.Height() * 3 / 4);
    aGraphic.iBottom = split;
    aCaption.iTop = split;
}

void CFocusControlButton::Draw() {
    const TFocusRect rect = Rect();
    const bool enabled = IsEnabled();
    // Focus alone does not highlight the button. It must also have been given with the shown flag,
    // while a press highlights in either case.
    const bool highlighted = iPressed || (iHasFocus && iFocusShown);
    const bool imageButton = FindProtected(KFocusStyleClass)->Value() == 1;
    CFocusPropertyProtected* colour = FindProtected(KFocusColor);
    // A set colour wins over the style class, so an image button with its own colour is drawn as a
    // filled box. Only a button with neither gets the ordinary frame.
    if (colour->IsSet()) {
        iRenderer->FillBox(rect, highlighted ? iRenderer->ThemeColour(KThemePressed) : colour->Value(), enabled,
                           FindProtected(KFocusGradient)->Value(), KCornerRound, colour->Alpha());
    } else if (imageButton) {
        // The highlight box needs the focus as well, so an image button pressed without focus
        // keeps its idle picture. A next button has no idle picture, and only its graphic and
        // caption are drawn.
        if (iHasFocus && highlighted) iRenderer->FocusHighlightBox(rect);
        else if (!IsNextButton()) iRenderer->IdleButtonImage(rect);
    } else {
        iRenderer->ButtonFrame(rect, enabled ? KShapeEnabled : KShapeDisabled, highlighted ? 1 : 0, 0);
    }
    TFocusRect graphicRect, captionRect;
    Layout(graphicRect, captionRect);
    if (CFocusPropertyPublic* graphic = FindPublic(KFocusGraphic); graphic->HasValue())
        iRenderer->DrawImage(graphic->Current(), graphicRect, 1, 1, enabled, false);
    if (CFocusPropertyPublic* caption = FindPublic(KFocusCaption); caption->HasValue()) {
        CFocusPropertyProtected* text = FindProtected(KFocusTextColor);
        const int32_t themeColour = iRenderer->ThemeColour(highlighted ? KThemeButtonTextPressed : KThemeButtonText);
        iRenderer->DrawText(caption->TextZ(), Inset(captionRect, KCaptionInset, 0), FindProtected(KFocusTextClass)->Value(),
                            text->IsSet() ? text->Value() : themeColour, enabled, 1, 1, false, true);
    }
}

// Sends pressed and released together, because a key gives one call and not a down and an up.
// iPressed is left alone, so the key doesn't change the pressed look. A disabled button returns 0
// and the key stays unused.
int32_t CFocusControlButton::HandleSelect(int32_t aCode) {
    if (aCode != KFocusKeySelect || !IsEnabled()) return 0;
    Raise(KFocusEventPressed, TFocusValue::None());
    Raise(KFocusEventReleased, TFocusValue::None());
    return 1;
}

int32_t CFocusControlButton::HandleKey(int32_t aCode) { return HandleSelect(aCode); }

void CFocusControlButton::PointerDown(TFocusPoint) {
    if (!IsEnabled()) return;
    Raise(KFocusEventPressed, TFocusValue::None());
    iPressed = true;
}

// Only the look changes here. The pressed event is sent by PointerDown alone, so repeated moves
// don't repeat it.
void CFocusControlButton::PointerMove(TFocusPoint) {
    if (IsEnabled()) iPressed = true;
}

void CFocusControlButton::PointerUp(TFocusPoint) {
    if (!IsEnabled()) return;
    Raise(KFocusEventReleased, TFocusValue::None());
    iPressed = false;
}

int32_t CFocusControlNextButton::HandleKey(int32_t aCode) {
    // Outside lock mode the right key activates the next button, raising released without a
    // pressed event first. In lock mode the right key falls through to HandleSelect, which returns
    // 0 for it.
    if (aCode == KFocusKeyRight && IsEnabled() && iRenderer->UiLockMode() != KUiLockMode) {
        Raise(KFocusEventReleased, TFocusValue::None());
        return 1;
    }
    return HandleSelect(aCode);
}

// ---- check box and input

int32_t CFocusControlCheckBox::Construct() {
    for (uint8_t code : {KFocusCaption, KFocusEnabled, KFocusValueCode})
        if (AddPublic(new CFocusPropertyPublic(code)) != KErrNone) return KErrNoMemory;
    for (uint8_t code : {144, 147, 153})
        if (AddProtected(new CFocusPropertyProtected(code, iRenderer)) != KErrNone) return KErrNoMemory;
    return KErrNone;
}

// Only a 16-bit 0 or 1 is accepted for the value, so Toggle and Draw can treat it as a plain on or
// off. Other codes go on to the base lookup.
int32_t CFocusControlCheckBox::SetOwnProperty(uint8_t aCode, const TFocusValue& aValue) {
    if (aCode == KFocusValueCode && (aValue.iType != EFocusInt16 || aValue.Signed() < 0 || aValue.Signed() > 1))
        return KErrFocusValue;
    return CFocusControlBase::SetOwnProperty(aCode, aValue);
}

bool CFocusControlCheckBox::IsEnabled() { return FindPublic(KFocusEnabled)->Current() != 0; }
void CFocusControlCheckBox::Disable() { FindPublic(KFocusEnabled)->ResetToBuiltIn(0); }
int32_t CFocusControlCheckBox::Value() const { return const_cast<CFocusControlCheckBox*>(this)->FindPublic(KFocusValueCode)->Current(); }

// The new value is set and committed before the event goes out, so an observer that reads the
// control sees the new state. If Set refuses the value, nothing is committed and no event is
// raised.
void CFocusControlCheckBox::Toggle() {
    const int32_t next = Value() == 0 ? 1 : 0;
    CFocusPropertyPublic* value = FindPublic(KFocusValueCode);
    if (value->Set(TFocusValue::Of(EFocusInt16, uint32_t(next))) != KErrNone) return;
    value->Commit();
    Raise(KFocusEventValue, TFocusValue::Of(EFocusInt16, uint32_t(next)));
}

int32_t CFocusControlCheckBox::HandleKey(int32_t aCode) {
    if (aCode != KFocusKeySelect || !IsEnabled()) return 0;
    Toggle();
    return 1;
}

void CFocusControlCheckBox::PointerUp(TFocusPoint) {
    if (IsEnabled()) Toggle();
}

void CFocusControlCheckBox::Draw() {
    const TFocusRect rect = Rect();
    const bool enabled = IsEnabled();
    // The small mark is used as soon as either side is under 32. A box 200 wide and 28 high gets a
    // 16 mark, placed 6 below the top edge and against the right edge.
    const int32_t side = rect.Width() < 32 || rect.Height() < 32 ? 16 : 32;
    const int32_t top = rect.iTop + (rect.Height() - side) / 2;
    const TFocusRect box{rect.iRight - side, top, rect.iRight, top + side};
    // The state is a pair of bits: 1 for checked and 2 for disabled, so a checked and disabled box
    // passes 3.
    iRenderer->CheckMark(box, (Value() == 1 ? 1 : 0) | (enabled ? 0 : 2), side == 16);
    CFocusPropertyPublic* caption = FindPublic(KFocusCaption);
    if (!caption->HasValue()) return;
    TFocusRect text = Inset({rect.iLeft, rect.iTop, rect.iRight - side, rect.iBottom}, KCaptionInset, 0);
    CFocusPropertyProtected* textColour = FindProtected(KFocusTextColor);
    int32_t colour = textColour->IsSet() ? textColour->Value() : iRenderer->ThemeColour(KThemeText);
    // Focus is shown behind the caption only, with a matching text colour that also replaces one
    // set by the client. A box without a caption has returned before this and shows no focus.
    if (iHasFocus && iFocusShown) {
        iRenderer->FillBox(text, iRenderer->ThemeColour(89), true, 0, KCornerRound, 0);
        colour = iRenderer->ThemeColour(90);
    }
    iRenderer->DrawText(caption->TextZ(), text, FindProtected(KFocusTextClass)->Value(), colour, enabled, 1, 0, false, true);
}

int32_t CFocusControlInput::Construct() {
    for (uint8_t code : {KFocusCaption, KFocusEnabled})
        if (AddPublic(new CFocusPropertyPublic(code)) != KErrNone) return KErrNoMemory;
    for (uint8_t code : {144, 145, 146, 147, 148, 153})
        if (AddProtected(new CFocusPropertyProtected(code, iRenderer)) != KErrNone) return KErrNoMemory;
    return KErrNone;
}

bool CFocusControlInput::IsEnabled() { return FindPublic(KFocusEnabled)->Current() != 0; }
void CFocusControlInput::Disable() { FindPublic(KFocusEnabled)->ResetToBuiltIn(0); }

void CFocusControlInput::Draw() {
    const TFocusRect rect = Rect();
    iRenderer->DrawRectangleOutline(rect, KPaletteDisabled, 0);
    // The inset of 2 keeps the fill and the text off the outline drawn just before.
    const TFocusRect inner = Inset(rect, 2, 2);
    iRenderer->FillRectangle(inner, KPaletteBlack, 0, 0);
    CFocusPropertyPublic* caption = FindPublic(KFocusCaption);
    if (!caption->HasValue()) return;
    CFocusPropertyProtected* text = FindProtected(KFocusTextColor);
    iRenderer->DrawText(caption->TextZ(), inner, FindProtected(KFocusTextClass)->Value(),
                        text->IsSet() ? text->Value() : iRenderer->ThemeColour(KThemeText), true,
                        FindProtected(KFocusContentVAlign)->Value(), FindProtected(KFocusContentHAlign)->Value(), false, true);
}

// ---- ranged controls

int32_t CFocusControlRanged::Construct() {
    iRanged = new CFocusRangedValue();
    return AddPublic(iRanged);
}

// The codes from KFocusMin to KFocusStepSize belong to the ranged value, which takes them as parts
// of one property. Step size is refused for everything but a slider, as only its key handling uses
// a step.
int32_t CFocusControlRanged::SetOwnProperty(uint8_t aCode, const TFocusValue& aValue) {
    if (aCode >= KFocusMin && aCode <= KFocusStepSize) {
        if (aCode == KFocusStepSize && ControlType() != KFocusSlider) return KErrFocusProperty;
        return iRanged->SetPart(aCode, aValue);
    }
    return CFocusControlBase::SetOwnProperty(aCode, aValue);
}

// Used for changes made by the user. An unchanged value returns early, so dragging within one
// value raises no stream of equal events. The value travels as its low 16 bits: -5 is passed as
// 65531.
void CFocusControlRanged::ChangeValue(int32_t aValue) {
    if (aValue == iRanged->Value().Current()) return;
    iRanged->Value().Set(TFocusValue::Of(EFocusInt16, uint32_t(aValue) & 0xFFFF));
    iRanged->Value().Commit();
    Raise(KFocusEventValue, TFocusValue::Of(EFocusInt16, uint32_t(aValue) & 0xFFFF));
}

int32_t CFocusControlSlider::Construct() {
    if (CFocusControlRanged::Construct() != KErrNone) return KErrNoMemory;
    if (AddPublic(new CFocusPropertyPublic(KFocusEnabled)) != KErrNone) return KErrNoMemory;
    return AddProtected(new CFocusPropertyProtected(KFocusStyleClass, iRenderer));
}

bool CFocusControlSlider::IsEnabled() { return FindPublic(KFocusEnabled)->Current() != 0; }
void CFocusControlSlider::Disable() { FindPublic(KFocusEnabled)->ResetToBuiltIn(0); }

// The knob is half the width of a narrow slider and never wider than 80: a width of 100 gives 50,
// and from 160 upwards it stays 80. Pointer handling and Draw both use this, so they agree on the
// track.
int32_t CFocusControlSlider::KnobWidth() const {
    const int32_t width = Rect().Width();
    return width < 160 ? width / 2 : 80;
}

int32_t CFocusControlSlider::HandleKey(int32_t aCode) {
    if (!IsEnabled()) return 0;
    const bool lockMode = iRenderer->UiLockMode() == KUiLockMode;
    // Editing exists only in lock mode, so the flag is cleared at the first key after that mode
    // ends.
    if (!lockMode) iEditing = false;
    if (aCode == KFocusKeySelect && lockMode) {
        iEditing = !iEditing;
        return 1;
    }
    if (aCode != KFocusKeyLeft && aCode != KFocusKeyRight) return aCode == KFocusKeySelect ? CFocusControlBase::HandleKey(aCode) : 0;
    // In lock mode left and right change the value only after select has turned editing on. Until
    // then they return 0 and are left to the caller.
    if (lockMode && !iEditing) return 0;
    const int32_t min = iRanged->Min().Current(), max = iRanged->Max().Current(), step = iRanged->Step().Current();
    int32_t value = iRanged->Value().Current();
    // A step that would pass an end stops on it: with a maximum of 100, value 95 and step 10 give
    // 100. At the end the key still counts as used, though ChangeValue raises no event.
    value = aCode == KFocusKeyLeft ? (value - step < min ? min : value - step) : (value + step > max ? max : value + step);
    ChangeValue(value);
    return 1;
}

void CFocusControlSlider::PointerDown(TFocusPoint aPoint) {
    if (!IsEnabled()) return;
    iDragging = true;
    PointerMove(aPoint);
}

// Maps the pointer to the centre of the knob, which can only travel between half a knob from each
// side. With left 0, width 240 and range 0 to 100, the knob is 80 and the track runs from 40 to
// 200, so x 120 gives 50. Points beyond the track are held at its ends.
void CFocusControlSlider::PointerMove(TFocusPoint aPoint) {
    if (!IsEnabled() || !iDragging) return;
    const TFocusRect rect = Rect();
    const int32_t knob = KnobWidth(), trackLeft = rect.iLeft + knob / 2, trackWidth = rect.Width() - knob;
    if (trackWidth <= 0) return;
    int32_t x = aPoint.iX < trackLeft ? trackLeft : aPoint.iX;
    if (x > trackLeft + trackWidth) x = trackLeft + trackWidth;
    const int32_t min = iRanged->Min().Current(), max = iRanged->Max().Current();
    ChangeValue(min + (max - min) * (x - trackLeft) / trackWidth);
}

// Focus can't be taken during a drag unless it is forced. The 0 tells the caller that the slider
// still has it.
int32_t CFocusControlSlider::KillFocus(bool aForced) {
    if (iDragging && !aForced) return 0;
    return CFocusControlBase::KillFocus(aForced);
}

void CFocusControlSlider::Draw() {
    const TFocusRect rect = Rect();
    const int32_t knob = KnobWidth(), trackWidth = rect.Width() - knob;
    const int32_t middle = (rect.iTop + rect.iBottom) / 2;
    const TFocusRect track{rect.iLeft + knob / 2, middle - 2, rect.iLeft + knob / 2 + trackWidth, middle + 2};
    iRenderer->FillRectangle(track, iRenderer->ThemeColour(63), 0, 0);
    iRenderer->DrawRectangleOutline(track, iRenderer->ThemeColour(64), 0);
    const int32_t min = iRanged->Min().Current(), max = iRanged->Max().Current();
    // This is the reverse of the mapping in PointerMove: value 50 of 100 on a track 160 wide moves
    // the knob 80 to the right. An empty range puts it at the right end and avoids a division by
    // zero.
    const int32_t offset = max == min ? trackWidth : trackWidth * (iRanged->Value().Current() - min) / (max - min);
    const TFocusRect knobRect{rect.iLeft + offset, rect.iTop, rect.iLeft + offset + knob, rect.iBottom};
    const bool highlighted = iDragging || (iHasFocus && iFocusShown);
    if (iRenderer->UiLockMode() == KUiLockMode && iEditing) iRenderer->ButtonFrame(knobRect, KShapeEditing, highlighted ? 1 : 0, 3);
    else iRenderer->SliderKnob(knobRect, highlighted, IsEnabled());
}

int32_t CFocusControlProgressBar::Construct() {
    if (CFocusControlRanged::Construct() != KErrNone) return KErrNoMemory;
    for (uint8_t code : {132, 133})
        if (AddProtected(new CFocusPropertyProtected(code, iRenderer)) != KErrNone) return KErrNoMemory;
    return KErrNone;
}

// Gives the filled width inside the one-pixel border. For a rectangle 202 wide and a range of -100
// to 100, value 0 gives 100 * 200 / 200 = 100. An empty range counts as full and must return
// before the division.
int32_t CFocusControlProgressBar::BarWidth() const {
    const int32_t inner = Rect().Width() - 2;
    CFocusRangedValue& ranged = *iRanged;
    const int32_t min = ranged.Min().Current(), max = ranged.Max().Current();
    if (max == min) return inner;
    return uint16_t(uint16_t(uint16_t(ranged.Value().Current() - min) * uint16_t(inner)) / uint16_t(max - min));
}

void CFocusControlProgressBar::Draw() {
    const TFocusRect rect = Rect();
    iRenderer->DrawRectangleOutline(rect, iRenderer->ThemeColour(139), 0);
    TFocusRect bar = Inset(rect, 1, 1);
    bar.iRight = bar.iLeft + BarWidth();
    CFocusPropertyProtected* colour = FindProtected(KFocusColor);
    iRenderer->FillRectangle(bar, colour->IsSet() ? colour->Value() : iRenderer->ThemeColour(140),
                             FindProtected(KFocusGradient)->Value(), 0);
}

int32_t CFocusControlGauge::Construct() {
    if (CFocusControlRanged::Construct() != KErrNone) return KErrNoMemory;
    for (uint8_t code : {132, 150, 151, 154, 155, 156})
        if (AddProtected(new CFocusPropertyProtected(code, iRenderer)) != KErrNone) return KErrNoMemory;
    return KErrNone;
}

// Returns degrees. The double remainder makes the sweep positive, since % keeps the sign of its
// left side: start 135 and end 45 give -90, then 270. Equal angles mean a full turn. Halfway
// through the range the needle is at 135 + 135 = 270, or at 45 - 135 = -90 when reversed.
int32_t CFocusControlGauge::NeedleAngle() const {
    auto* self = const_cast<CFocusControlGauge*>(this);
    const int32_t start = self->FindProtected(KFocusStartAngle)->Value(), end = self->FindProtected(KFocusEndAngle)->Value();
    int32_t sweep = ((end - start) % 360 + 360) % 360;
    if (sweep == 0) sweep = 360;
    const int32_t min = iRanged->Min().Current(), max = iRanged->Max().Current();
    const int32_t part = max == min ? 0 : sweep * (iRanged->Value().Current() - min) / (max - min);
    return self->FindProtected(KFocusReverseDirection)->Value() ? end - part : start + part;
}

void CFocusControlGauge::Draw() {
    // A gauge with no value yet starts at its minimum. This is staged and committed while drawing
    // and raises no event, so clients are not told of it.
    if (!iRanged->Value().HasValue()) {
        iRanged->Value().StageUnchecked(iRanged->Min().Current());
        iRanged->Value().Commit();
    }
    const TFocusRect rect = Rect();
    CFocusPropertyProtected* colourProperty = FindProtected(KFocusColor);
    const int32_t colour = colourProperty->IsSet() ? colourProperty->Value() : KPaletteGauge;
    const int32_t thickness = FindProtected(KFocusGaugeThickness)->Value();
    const bool reverse = FindProtected(KFocusReverseDirection)->Value() != 0;
    const int32_t min = iRanged->Min().Current(), max = iRanged->Max().Current(), value = iRanged->Value().Current();
    // An empty range is replaced by 1 so that the linear forms below don't divide by zero.
    const int32_t range = max == min ? 1 : max - min;
    switch (FindProtected(KFocusGaugeType)->Value()) {
        case 0: {
            // Type 0 is a horizontal mark that moves down from the top, or up from the bottom when
            // reversed. With height 100, range 0 to 200 and value 50 it lies 25 from the starting
            // edge.
            const int32_t along = rect.Height() * (value - min) / range;
            const int32_t y = reverse ? rect.iBottom - along : rect.iTop + along;
            iRenderer->FillRectangle({rect.iLeft, y, rect.iRight, y + thickness}, colour, 0, 0);
            break;
        }
        case 1: {
            const int32_t x = rect.iLeft + rect.Width() * (value - min) / range;
            iRenderer->FillRectangle({x, rect.iTop, x + thickness, rect.iBottom}, colour, 0, 0);
            break;
        }
        default: {
            const TFocusPoint centre = Centre(rect);
            const int32_t length = (rect.Width() < rect.Height() ? rect.Width() : rect.Height()) / 2;
            // The fixed-point functions count a full turn as 65536, so 270 degrees becomes 49152.
            // Their results are divided by 32767 to bring them back to a fraction of the needle
            // length.
            const int32_t angle = NeedleAngle() * 65536 / 360;
            const TFocusPoint tip{centre.iX + length * FixedCos(angle) / 32767, centre.iY + length * FixedSin(angle) / 32767};
            iRenderer->DrawLine(centre, tip, colour, thickness);
            break;
        }
    }
}

// ---- flash message

int32_t CFocusControlFlashMessage::Construct() {
    for (uint8_t code : {KFocusCaption, KFocusGraphic})
        if (AddPublic(new CFocusPropertyPublic(code)) != KErrNone) return KErrNoMemory;
    return KErrNone;
}

// Replaces the whole routing of the base, not just SetOwnProperty, so position, size, level and
// flow codes are refused as well.
int32_t CFocusControlFlashMessage::SetProperty(uint8_t aCode, const TFocusValue& aValue) {
    if (aCode != KFocusCaption && aCode != KFocusGraphic) return KErrFocusProperty;
    return FindPublic(aCode)->Set(aValue);
}

void CFocusControlFlashMessage::Draw() {
    CFocusPropertyPublic* caption = FindPublic(KFocusCaption);
    if (!caption->HasValue()) return;
    CFocusPropertyPublic* graphic = FindPublic(KFocusGraphic);
    if (graphic->HasValue()) iRenderer->FlashMessageWithImage(caption->TextZ(), graphic->Current());
    else iRenderer->FlashMessage(caption->TextZ());
    // Drawing uses the message up: both properties go back to their defaults, and the commit
    // applies that at once without waiting for the client. This must stay after the renderer
    // calls, which still need the text and the graphic.
    ResetToDefaults();
    Commit();
}

} // namespace reflection::focus
