#include "ui/factory/SwitchOnScreen.h"

#include <string>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "ui/framework/GadgetController.h"

namespace {
constexpr int32_t KWordSetUp = 4;
constexpr int32_t KSetUpCompleted = 2;
constexpr int32_t KWordStartScreen = 358;
constexpr int32_t KDrivingView = 0;
constexpr int32_t KFlashWelcome = 1500;
constexpr int32_t KBody = 10;
} // namespace

COffGadget::COffGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 11) {
    iClassName = "COffGadget";
    iButtonText[0] = -1;
}

void COffGadget::WelcomeText(Tdes& aOut) const {
    Tbuf<64> device;
    GetDeviceName(device);
    std::string text = GetText(KTextWelcome);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, Tbuf<64>(device).PtrZ());
    aOut.CopyZ(text.c_str());
}

void COffGadget::Layout() {
    CTitledGadget::Layout();
    if (iCanvas) {
        TRect body(0, 0, iCanvas->Width(), iCanvas->Height());
        LayoutTitleBar(body, 1);
        AddHotspot(KBody, body, 0);
    }
    // Once per switch-on, when the device is set up: the driving view
    // becomes the root and the chosen start-up screens follow.
    if (iStartScreensShown || SettingsWord(KWordSetUp) != KSetUpCompleted || !iController) return;
    iStartScreensShown = 1;
    iController->ShowAsRoot(KDrivingView);
    Tbuf<256> welcome;
    WelcomeText(welcome);
    ShowFlashMessage(Tbuf<256>(welcome).PtrZ(), KFlashWelcome);
    iController->ShowStartScreens(SettingsWord(KWordStartScreen));
}

void COffGadget::Draw() {
    if (!iCanvas) return;
    if (IsHotspotPresent(KBody)) {
        const TRect body = GetHotspot(KBody).Rect();
        iCanvas->FillRect(body, HasThemeColour(49) ? GetThemeColour(49) : MakeColourRgb(0xF0F0D8), KFlatFill);
        Tbuf<256> welcome;
        WelcomeText(welcome);
        DrawTextInWidth(body, welcome, 8, KIndexBlack);
    }
    CTitledGadget::Draw();
}
