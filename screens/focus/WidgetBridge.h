// The widget bridge to a remote Focus host: a screen's widget tree becomes
// one Focus screen exchange through the navigator's Focus client (select
// the screen's template, one property per widget, commit), and a press the
// remote user makes on a mirrored button or menu entry taps the matching
// hotspot of the current screen.
#pragma once
#include <cstdint>
#include <vector>

#include "reflection/focus/FocusHost.h"
#include "ui/framework/UIManager.h"

class CGameEnvironment;

namespace focus_screens {

using namespace reflection::focus;

// The remote host's image for a screen image reference (set in the high 16
// bits, number in the low 16): the first pair of the set's row with that
// number, 0 when there is none.
uint16_t FocusImageFor(uint32_t aReference);

// One property message of a mirrored screen.
struct TFocusSend {
    uint8_t iControl;
    uint8_t iProperty;
    TFocusValue iValue;
    bool operator==(const TFocusSend&) const = default;
};

// The property messages of every shown widget of a tree, in tree order.
class CWidgetVisitorFocus : public CWidgetVisitor {
public:
    void VisitGraphic(CWidgetGraphic& aGraphic) override;
    void VisitLabel(CWidgetLabel& aLabel) override;
    void BeginButton(CWidgetButton& aButton) override { SendState(aButton); }
    void BeginItem(CWidgetMenuItem& aItem) override { SendState(aItem); }
    const std::vector<TFocusSend>& Sends() const { return iSends; }

private:
    void SendState(CWidget& aWidget);
    std::vector<TFocusSend> iSends;
};

class CWendrakeClientFocus : public CWendrakeClient, public IFocusClientBridge {
public:
    // Becomes aClient's bridge; aManager owns it. A tree that a screen
    // publishes again unchanged, while the remote host keeps the screen, is
    // not sent again (a screen draws far more often than it changes).
    CWendrakeClientFocus(CGameEnvironment* aEnvironment, CUIManager& aManager, CFocusClient& aClient);
    ~CWendrakeClientFocus() override;

    // CWendrakeClient
    int32_t Publish(CWendrakeData* aTree) override;
    int32_t IsActive() override;
    int32_t HandleKey(int32_t) override { return 0; }
    void ReleaseWidgets() override {}
    int32_t UpdateFullModeRequest() override;

    // IFocusClientBridge
    void Detach() override;
    int32_t HandleEvent(uint8_t aControl, uint8_t aEvent) override;
    int32_t HandleIndexedEvent(uint8_t, uint8_t, uint8_t) override { return 0; }

    CWendrakeData* LastTree() const { return iLast; }

protected:
    // Taps hotspot aIndex of the current screen.
    virtual void TapCurrentScreen(int32_t aIndex);

private:
    CGameEnvironment* iEnvironment;  // null: no screen to tap
    CUIManager& iManager;
    CFocusClient& iClient;
    CWendrakeData* iLast = nullptr;  // the publishing screen's
    int32_t iTemplate = 0;
    // What went out last, and whether the remote host had given the screen:
    // a screen drawn again unchanged is not sent again.
    std::vector<TFocusSend> iSent;
    bool iSentInFullMode = false;
};

// The widget client a gadget controller's UI manager starts with: the Focus
// variant when the device feature for the bridge is set and the
// environment's Focus services exist, else the dummy. Installed by
// AddFocusScreenClasses.
CWendrakeClient* NewWidgetClient(CGameEnvironment& aEnvironment, CUIManager& aManager);

} // namespace focus_screens
