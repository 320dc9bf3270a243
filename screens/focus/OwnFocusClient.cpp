/*
 * Lets one remote client use parts of the navigator's own interface while this client holds the
 * screen. The constructor enters the object at the host, whose mode callbacks then set the state
 * and session. Property and reset calls go either to a flash message control or, through a fixed
 * table, to items of the icon menus. A picked menu item takes the same table backwards and becomes
 * an event for the remote client.
 */
#include "screens/focus/OwnFocusClient.h"

#include "app/GameEnvironment.h"
#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"
#include "ui/framework/GadgetController.h"
#include "ui/generic/IconMenu.h"

namespace focus_screens {

namespace {

constexpr int32_t KNoMenuItem = -1;
constexpr int32_t KMainMenu = 29;
constexpr int32_t KBluetoothMenu = 108;

// The Focus controls a remote client registered as 1 addresses while this
// client owns the screen: entries of the main menu and the Bluetooth
// preferences menu. The table ends with identifier -1.
constexpr CVelmoraFocusClient::TMenuEntry KMenuTable[] = {
    {1, -255, KMainMenu}, {2, 70708, KBluetoothMenu}, {3, 23199, KMainMenu}, {4, 19542, KMainMenu}, {-1, KNoMenuItem, 0},
};

constexpr int32_t KCaptionBytes = 256;  // 255 bytes of the two-byte text form and its NUL

} // namespace

// Hands this pointer to the host, so the object must stay at one address and the host must outlive
// it: the destructor calls the host again.
CVelmoraFocusClient::CVelmoraFocusClient(CGameEnvironment& aEnvironment, CFocusHost& aHost, IFocusModel& aBuilder)
    : iEnvironment(aEnvironment), iHost(aHost), iBuilder(aBuilder) {
    iHost.SetOwnClient(this);
    iHost.RegisterPeer(this);
    iHost.RegisterClient(this, KOwnIdentifier);
    iHost.SetPriority(this, KOwnPriority);
}

CVelmoraFocusClient::~CVelmoraFocusClient() {
    iHost.UnregisterPeer(this);
    iHost.SetOwnClient(nullptr);
    delete iFlash;
}

int32_t CVelmoraFocusClient::BackgroundMode(reflection::IFocusFemale*) {
    iState = 0;
    return 0;
}

int32_t CVelmoraFocusClient::Template(reflection::IFocusFemale*, uint8_t aSession, uint16_t) {
    iSession = aSession;
    iState = 1;
    return 0;
}

int32_t CVelmoraFocusClient::FullMode(reflection::IFocusFemale*) {
    iSession = iNextSession;
    // Sessions run 1, 2, up to 127, then 0 and 1 again; at 127 the current session is 127 and the
    // next one is 0.
    iNextSession = iNextSession >= 127 ? 0 : uint8_t(iNextSession + 1);
    iState = 2;
    // The menus stand in for a template: a remote client registered as 1
    // is offered template 1, then the commit closes the Focus screen.
    iHost.SelectOwnTemplate(this, iSession);
    iHost.Commit(this, iSession);
    return 0;
}

// Both sides compare as int, so control 255 can't match the -1 that ends the table; unknown
// controls give null.
const CVelmoraFocusClient::TMenuEntry* CVelmoraFocusClient::Entry(uint8_t aControl) const {
    for (const TMenuEntry* entry = KMenuTable; entry->iFocusIdentifier != -1; ++entry)
        if (entry->iFocusIdentifier == aControl) return entry;
    return nullptr;
}

// Creates the menu gadget on demand, so an override can be set before the user has opened that
// menu. Null without a controller or when the gadget is not an icon menu.
CGenericIconMenuGadget* CVelmoraFocusClient::Menu(const TMenuEntry& aEntry) {
    auto* controller = static_cast<CGadgetController*>(iEnvironment.GetGadgetController());
    if (!controller) return nullptr;
    if (!controller->GetGadget(aEntry.iGadget)) controller->CreateGadget(aEntry.iGadget);
    return dynamic_cast<CGenericIconMenuGadget*>(controller->GetGadget(aEntry.iGadget));
}

// Owner 1 setting the caption of control 2 overrides the text of item 70708 in gadget 108. The
// owner is compared for menu entries only, as the flash control is handled first.
int32_t CVelmoraFocusClient::SetOwnProperty(uint8_t aControl, uint8_t aProperty, const TFocusValue& aValue, uint8_t aOwner) {
    if (aControl == KFlashControl) {
        if (!iFlash) {
            // Made on the first property set and kept until the destructor; until then showing or
            // resetting the flash message does nothing and succeeds.
            iFlash = static_cast<CFocusControlFlashMessage*>(NewFocusControl(KFocusFlashMessage, KFlashControl, 0, iBuilder.Renderer()));
            if (!iFlash) return KErrFocusControl;
            iFlash->Freeze();
        }
        return iFlash->SetProperty(aProperty, aValue);
    }
    const TMenuEntry* entry = Entry(aControl);
    if (!entry || entry->iMenuItem == KNoMenuItem || aOwner != KMenuClient) return KErrFocusControl;
    CGenericIconMenuGadget* menu = Menu(*entry);
    if (!menu) return KErrFocusControl;
    switch (aProperty) {
        case KFocusCaption: {
            if (aValue.iType != EFocusText) return KErrFocusValue;
            char text[KCaptionBytes];
            Utf8ToTwoByteZ(text, sizeof text, aValue.iText.c_str(), int32_t(aValue.iText.size()));
            menu->OverrideItemText(entry->iMenuItem, text);
            return KErrNone;
        }
        case KFocusGraphic: menu->OverrideItemIcon(entry->iMenuItem, int32_t(aValue.iDatum)); return KErrNone;
        default: return KErrFocusProperty;
    }
}

int32_t CVelmoraFocusClient::ResetOwn(uint8_t aControl, uint8_t aOwner) {
    if (aControl == KFlashControl) return iFlash ? iFlash->ResetToDefaults() : KErrNone;
    const TMenuEntry* entry = Entry(aControl);
    if (!entry || entry->iMenuItem == KNoMenuItem || aOwner != KMenuClient) return KErrFocusControl;
    CGenericIconMenuGadget* menu = Menu(*entry);
    if (!menu) return KErrFocusControl;
    menu->RemoveOverride(entry->iMenuItem);  // lays the menu out anew
    return KErrNone;
}

int32_t CVelmoraFocusClient::ShowFlashMessage() {
    if (iFlash) {
        iFlash->Commit();
        iFlash->Draw();
    }
    return KErrNone;
}

// Walks the menu entries only, so the flash control, which is not in the table, keeps its
// properties.
void CVelmoraFocusClient::ResetAll(uint8_t aOwner) {
    if (aOwner != KMenuClient) return;
    for (const TMenuEntry* entry = KMenuTable; entry->iFocusIdentifier != -1; ++entry)
        ResetOwn(uint8_t(entry->iFocusIdentifier), aOwner);
}

// Item 23199 is reported as control 3. The search stops before the end marker, so item -1 is not
// found either.
int32_t CVelmoraFocusClient::RaiseEventForId(int32_t aMenuItem) {
    for (const TMenuEntry* entry = KMenuTable; entry->iFocusIdentifier != -1; ++entry)
        if (entry->iMenuItem == aMenuItem)
            return iHost.RaiseEvent(KMenuClient, uint8_t(entry->iFocusIdentifier), KFocusEventReleased, TFocusValue::None());
    return KErrNotFound;
}

} // namespace focus_screens
