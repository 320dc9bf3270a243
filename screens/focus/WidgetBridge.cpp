/*
 * Turns a widget tree into a list of property sends, replays that list to the Focus client, and
 * leads events from the client back to the widget they name. Publish collects the sends with a
 * visitor and compares them with what went out last before it talks to the client. The tree it
 * remembers is the one HandleEvent searches later, so that tree has to outlive the events for it.
 * The client points back at this object from the constructor until Detach or the destructor clears
 * the pointer.
 */
#include "screens/focus/WidgetBridge.h"

#include "app/GameEnvironment.h"
#include "screens/focus/FocusScreens.h"
#include "screens/focus/OwnFocusClient.h"
#include "ui/framework/GadgetController.h"

namespace focus_screens {

namespace {

constexpr int32_t KFeatureFocusBridge = 218;

// The remote host's images for the navigator's image references: (image
// set, image number within it, Focus image). The rows are the image sets;
// within a set the first pair with the number counts. The table is ours to
// extend as the remote host's image set grows (docs/formats/focus-widget-images.md).
struct TImagePair {
    uint16_t iSet;
    uint16_t iNumber;
    uint16_t iFocusImage;
};

constexpr TImagePair KImageTable[] = {
    {134, 0, 1264},
    {143, 2, 453}, {143, 27, 454}, {143, 21, 455},
};

} // namespace

// Reference 0x008F001B splits into set 143 and number 27 and gives 454; set 134 with number 1 has
// no pair and gives 0.
uint16_t FocusImageFor(uint32_t aReference) {
    const uint16_t set = uint16_t(aReference >> 16), number = uint16_t(aReference & 0xFFFF);
    for (const TImagePair& pair : KImageTable)
        if (pair.iSet == set && pair.iNumber == number) return pair.iFocusImage;
    return 0;
}

// ---- the visitor

void CWidgetVisitorFocus::SendState(CWidget& aWidget) {
    if (!aWidget.iEnabled) iSends.push_back({aWidget.Identifier(), KFocusEnabled, TFocusValue::Of(EFocusBool, 0)});
    // Focus goes to control 0 with the widget's identifier as the value, so it is a property of
    // the screen and not of the widget.
    if (aWidget.iFocused) iSends.push_back({0, KFocusFocus, TFocusValue::Of(EFocusUint8, aWidget.Identifier())});
}

void CWidgetVisitorFocus::VisitLabel(CWidgetLabel& aLabel) {
    if (!aLabel.iText.empty()) iSends.push_back({aLabel.Identifier(), KFocusCaption, TFocusValue::Text(aLabel.iText)});
    SendState(aLabel);
}

void CWidgetVisitorFocus::VisitGraphic(CWidgetGraphic& aGraphic) {
    // A graphic without an image sends nothing, but a reference missing from the table still goes
    // out, with value 0.
    if (aGraphic.iImage != 0)
        iSends.push_back({aGraphic.Identifier(), KFocusGraphic, TFocusValue::Of(EFocusUint16, FocusImageFor(aGraphic.iImage))});
    SendState(aGraphic);
}

// ---- the Focus widget client

CWendrakeClientFocus::CWendrakeClientFocus(CGameEnvironment* aEnvironment, CUIManager& aManager, CFocusClient& aClient)
    : iEnvironment(aEnvironment), iManager(aManager), iClient(aClient) {
    iClient.SetBridge(this);
}

CWendrakeClientFocus::~CWendrakeClientFocus() {
    if (iClient.Bridge() == this) iClient.SetBridge(nullptr);
}

int32_t CWendrakeClientFocus::Publish(CWendrakeData* aTree) {
    if (!aTree || !aTree->HasWidgets()) return 0;
    if (!iStarted) {
        // Set before the call, because UpdateFullModeRequest requests or releases depending on it.
        // A refused request clears it again, so the next Publish asks once more.
        iStarted = 1;
        UpdateFullModeRequest();
    }
    CWidgetVisitorFocus visitor;
    aTree->Accept(visitor);
    const bool unchanged = aTree == iLast && aTree->Template() == iTemplate && visitor.Sends() == iSent;
    // An unchanged tree is still sent again if the last exchange went out without full mode or if
    // full mode has since been lost.
    if (unchanged && iSentInFullMode && iClient.IsFullMode()) return 1;
    iTemplate = aTree->Template();
    iClient.BeginScreen(uint16_t(iTemplate));
    for (const TFocusSend& send : visitor.Sends()) iClient.SetProperty(send.iControl, send.iProperty, send.iValue);
    iClient.Commit();
    iSent = visitor.Sends();
    iSentInFullMode = iClient.IsFullMode();
    iLast = aTree;
    iShowsWidgets = 1;
    return 1;
}

int32_t CWendrakeClientFocus::IsActive() { return iClient.IsUsable() ? 1 : 0; }

int32_t CWendrakeClientFocus::UpdateFullModeRequest() {
    if (iStarted) {
        const int32_t reached = iClient.RequestFullMode();
        if (!reached) iStarted = 0;
        return reached;
    }
    return iClient.ReleaseFullMode();
}

void CWendrakeClientFocus::Detach() {
    // Cleared first: no member may be touched once the next call has deleted this object.
    iClient.SetBridge(nullptr);
    iManager.UseDummyClient();  // deletes this object
}

int32_t CWendrakeClientFocus::HandleEvent(uint8_t aControl, uint8_t aEvent) {
    // Control 0 is the screen itself and has no widget to look up; event 0 is accepted for it and
    // other events are refused.
    if (aControl == 0) return aEvent == 0 ? 1 : 0;
    CWidget* widget = iLast ? iLast->Find(aControl) : nullptr;
    if (!widget) return 0;
    // The low 16 bits of iValue are the hotspot index. A widget that was found counts as handled
    // even when nothing is tapped.
    if (aEvent == KFocusEventReleased && (widget->iValue & CWidget::KTapsHotspot))
        TapCurrentScreen(int32_t(widget->iValue & 0xFFFF));
    return 1;
}

void CWendrakeClientFocus::TapCurrentScreen(int32_t aIndex) {
    auto* controller = iEnvironment ? static_cast<CGadgetController*>(iEnvironment->GetGadgetController()) : nullptr;
    if (CGadget* current = controller ? controller->CurrentGadget() : nullptr) current->TapHotspot(aIndex);
}

CWendrakeClient* NewWidgetClient(CGameEnvironment& aEnvironment, CUIManager& aManager) {
    auto* services = dynamic_cast<CFocusServices*>(aEnvironment.FocusServices());
    if (!services) return nullptr;
    // The navigator's own Focus client hears the menus' picks whichever
    // widget client there is.
    if (services->OwnClient()) aManager.SetMenuEvents(services->OwnClient());
    if (!aEnvironment.Features().IsEnabled(KFeatureFocusBridge)) return nullptr;
    return new CWendrakeClientFocus(&aEnvironment, aManager, services->Client());
}

} // namespace focus_screens
