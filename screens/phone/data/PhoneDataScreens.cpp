/*
 * Registers the mobile-data screens and can open one of them without user input when the debug
 * settings name it. AddPhoneDataScreenClasses adds the classes and a start action; that action
 * picks the gadget and puts gOpener on the active scheduler. RunL then looks again at intervals
 * until its conditions hold, pushes the screen and takes itself off the scheduler.
 */
#include "screens/phone/data/PhoneDataScreens.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/GameEnvironment.h"
#include "device/Features.h"
#include "foundation/active/Active.h"
#include "foundation/files/DebugSettings.h"
#include "screens/phone/data/ApnWizard.h"
#include "screens/phone/data/ModemScreens.h"
#include "ui/factory/GadgetFactory.h"

namespace {

constexpr int32_t KFeatureDialUpNetworking = 68;

// The wizard's start mode: it must outlive the screen it opens.
CAPNWizard::TStartMode gStartMode = 0;

// Opens the screen the debug settings name once the driving view is shown
// and, for the wizard, the phone's link is up (dial-up networking is usable
// only then), looking every half second.
class COpener : public COSALActive {
public:
    Tptr Name() const override { return Tptr("CMobileDataOpener"); }
    void DoCancel() override {}
    void RunL() override {
        // Rearmed before the checks, so the early returns below keep the polling alive.
        After(500);
        if (!iController || !iEnvironment) return;
        const int32_t current = iController->CurrentGadgetId();
        const int32_t ready = iGadget != CAPNWizard::KGadgetNumber ||
                              iEnvironment->GetFeatures()->IsEnabled(KFeatureDialUpNetworking);
        // Logs on a change, not on each look. iLastReady starts at -1, which differs from both 0
        // and 1, so the first look is logged too.
        if (current != iLastCurrent || ready != iLastReady)
            std::fprintf(stderr, "mobile data: screen %d shown, dial-up %s\n", int(current), ready ? "usable" : "not usable");
        iLastCurrent = current;
        iLastReady = ready;
        if (current != 0 || !ready) return;
        // Stops the timer armed at the top, which could otherwise run this again and push a second
        // screen.
        Cancel();
        if (iGadget == CAPNWizard::KGadgetNumber) iController->PushGadget(iGadget, &gStartMode, 0, 0);
        else iController->PushGadget(iGadget, nullptr, 0, 0);
        if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->Remove(this);
    }
    CGameGadgetController* iController = nullptr;
    CGameEnvironment* iEnvironment = nullptr;
    int32_t iGadget = 0;
    int32_t iLastCurrent = -2, iLastReady = -1;
};
COpener gOpener;

void OpenFromDebugSettings(CGameGadgetController& aController, CGameEnvironment& aEnvironment) {
    Tbuf<32> open, mode;
    if (!CDebugSettings::GetString("MobileData", "Open", open)) return;
    if (!std::strcmp(open.PtrZ(), "wizard")) {
        // A StartMode that is not a number also gives 0, as atoi does.
        gStartMode = CDebugSettings::GetString("MobileData", "StartMode", mode) ? std::atoi(mode.PtrZ()) : 0;
        gOpener.iGadget = CAPNWizard::KGadgetNumber;
    } else if (!std::strcmp(open.PtrZ(), "gsmstatus")) {
        gOpener.iGadget = CGSMStatusGadget::KGadgetNumber;
    } else {
        std::fprintf(stderr, "mobile data: no screen \"%s\" to open\n", open.PtrZ());
        return;
    }
    gOpener.iController = &aController;
    gOpener.iEnvironment = &aEnvironment;
    COSALActiveScheduler* scheduler = ActiveScheduler();
    // The scheduler test keeps the opener from being added twice, and the first timer is set after
    // Add has succeeded.
    if (scheduler && gOpener.iScheduler == nullptr && scheduler->Add(&gOpener)) gOpener.After(500);
}

}  // namespace

void AddPhoneDataScreenClasses() {
    AddApnWizardScreenClasses();
    AddModemScreenClasses();
    AddStartAction(&OpenFromDebugSettings);
}
