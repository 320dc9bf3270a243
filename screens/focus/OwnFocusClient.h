// The navigator's own Focus client: registered with the local host as 255
// at priority 10, so that it owns the screen whenever no remote client asks
// for more. While it does, a remote client registered as 1 puts its
// captions and images on four entries of the navigator's own icon menus and
// has flash messages shown, and hears when the user picks those entries.
#pragma once
#include <cstdint>

#include "reflection/focus/FocusHost.h"
#include "ui/framework/UIManager.h"

class CGameEnvironment;
class CGenericIconMenuGadget;

namespace focus_screens {

using namespace reflection::focus;

class CVelmoraFocusClient : public CBase,
                            public reflection::IFocusMale,
                            public IFocusOwnClient,
                            public CUIManager::MMenuEvents {
public:
    static constexpr uint8_t KOwnIdentifier = 255;
    static constexpr uint8_t KOwnPriority = 10;
    static constexpr uint8_t KMenuClient = 1;
    static constexpr uint8_t KFlashControl = 128;

    struct TMenuEntry {
        int16_t iFocusIdentifier;
        int32_t iMenuItem;
        int32_t iGadget;
    };

    // Registers with aHost at once.
    CVelmoraFocusClient(CGameEnvironment& aEnvironment, CFocusHost& aHost, IFocusModel& aBuilder);
    ~CVelmoraFocusClient() override;

    // IFocusMale
    int32_t RegisterPeer(reflection::IFocusFemale*) override { return 0; }
    int32_t UnregisterPeer(reflection::IFocusFemale*) override { return 0; }
    int32_t Reply(reflection::IFocusFemale*, uint16_t, int8_t) override { return 0; }
    int32_t BackgroundMode(reflection::IFocusFemale*) override;
    int32_t FullMode(reflection::IFocusFemale*) override;
    int32_t Template(reflection::IFocusFemale*, uint8_t aSession, uint16_t aTemplate) override;
    int32_t RaiseEvent(reflection::IFocusFemale*, uint8_t, uint8_t, uint8_t, const reflection::TFocusValue*) override { return 0; }
    int32_t RaiseIndexedEvent(reflection::IFocusFemale*, uint8_t, uint8_t, uint8_t, uint8_t,
                              const reflection::TFocusValue*) override {
        return 0;
    }

    // IFocusOwnClient
    reflection::IFocusMale* AsMale() override { return this; }
    int32_t SetOwnProperty(uint8_t aControl, uint8_t aProperty, const TFocusValue& aValue, uint8_t aOwner) override;
    int32_t ResetOwn(uint8_t aControl, uint8_t aOwner) override;
    int32_t ShowFlashMessage() override;
    void ResetAll(uint8_t aOwner) override;

    // The user picked menu item aMenuItem: event 2 (released) for its Focus
    // control to the client registered as 1; -1 when the item is not one
    // of the table's.
    int32_t RaiseEventForId(int32_t aMenuItem) override;

    int32_t State() const { return iState; }

private:
    const TMenuEntry* Entry(uint8_t aControl) const;
    CGenericIconMenuGadget* Menu(const TMenuEntry& aEntry);

    CGameEnvironment& iEnvironment;
    CFocusHost& iHost;
    IFocusModel& iBuilder;
    int32_t iState = 0;
    uint8_t iNextSession = 1;
    uint8_t iSession = 0;
    CFocusControlFlashMessage* iFlash = nullptr;
};

} // namespace focus_screens
