// What a test script does to the system and reads of it: keys, touches,
// screenshots, the comparison of the screen with a reference picture, the
// texts and traffic icons a screen draws, the picture overlay, the local
// runner of external-interface commands, and the figures it defines.
#include <cstring>

#include "app/GameEnvironment.h"
#include "device/HardwareParts.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/active/Active.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"
#include "sdk/commands/MicroBrowserSdk.h"
#include "sdk/testscripts/TestScriptEngine.h"
#include "ui/framework/Gadget.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KReferenceKind = 27;
constexpr int32_t KScaledWidth = 320;
constexpr int32_t KScaledHeight = 240;
// Both transparent values are tested against the reference picture only, so a reference can mask
// out areas of the screen that change from run to run. This index serves pictures of 8 bits a
// pixel, the 565 value those of 16.
constexpr uint8_t KTransparentIndex = 125;
constexpr uint16_t KTransparent565 = 0xF800;
constexpr int32_t KDrivingView = 0;

// The device event a script key becomes in input mode 1.
int32_t DeviceEventOfKey(int32_t aKey) {
    // Only 13, 20 and 21 have an event of their own; every other code falls to the default, so
    // keys 65 and 66 both arrive as 65542.
    switch (aKey) {
    case 13: return 65541;
    case 20: return 65549;
    case 21: return 65550;
    default: return 65542;
    }
}

// Two-byte text as UTF-8, 8-bit text as it is.
std::string Readable(const Tdes& aText) {
    Tbuf<2048> copy(aText);
    const char* text = copy.PtrZ();
    if (text[0] != '>' || text[1] != '>') return text;
    // Three bytes for each unit of the text plus the terminator: a text of 10 units gets 31 bytes.
    // The string is then cut at the terminator so that its size matches the text really written.
    std::string utf8(size_t(aText.Length()) * 3 + 1, '\0');
    aText.ToUtf8(utf8.data(), int32_t(utf8.size()));
    utf8.resize(std::strlen(utf8.c_str()));
    return utf8;
}

}  // namespace

CGadgetController* CTestScriptEngine::GadgetController() {
    // Null when the environment's controller is not a CGadgetController or there is none, so
    // callers test the answer before using it.
    return dynamic_cast<CGadgetController*>(iEnvironment.GetGadgetController());
}

void CTestScriptEngine::SendKey(int32_t aCode) {
    // Mode 0 queues the code unchanged. Every other mode goes through DeviceEventOfKey, and there
    // the script mark has to be set before the event is delivered.
    if (iInputMode == 0) {
        iEnvironment.KeyQueue().Push(aCode);
        return;
    }
    // The key comes as a device button; the environment does not take it
    // for the user's and goes on with the run.
    iEnvironment.SetNextKeyFromScript(1);
    iEnvironment.OnDeviceEvent(DeviceEventOfKey(aCode), 0);
}

void CTestScriptEngine::SetInputMode(int32_t aMode) {
    iInputMode = aMode;
    iEnvironment.SetLockMode(aMode);
}

int32_t CTestScriptEngine::PointerEvent(int32_t aKind, int32_t aX, int32_t aY) {
    int32_t x = aX, y = aY;
    if (CurrentUsesScaledCoordinates()) {
        CCanvas* screen = iEnvironment.Screen();
        const int32_t width = screen ? screen->Width() : KScaledWidth;
        const int32_t height = screen ? screen->Height() : KScaledHeight;
        // Scripts with scaled coordinates are written for 320 by 240. On a screen of 800 by 480
        // the point (160, 120) becomes (400, 240); the division drops fractions, so x 1 becomes 2.
        // With no screen the fallback sizes leave the point as it is.
        x = width * aX / KScaledWidth;
        y = height * aY / KScaledHeight;
    }
    MTouchscreenMgr& touch = CPDDevice::Instance().TouchScreen();
    // A touchscreen that is off gets one attempt to switch it on; if it stays off, the event is
    // dropped and the answer is 0.
    if (!touch.IsSwitchedOn()) {
        touch.SwitchOn();
        if (!touch.IsSwitchedOn()) return 0;
    }
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    if (!controller) return 0;
    const TPoint point(x, y);
    switch (aKind) {
    case 0: controller->PointerDown(point, 1); break;
    case 1: controller->PointerMove(point, 1); break;
    case 2: controller->PointerUp(point, 1); break;
    default: break;
    }
    return 1;
}

int32_t CTestScriptEngine::SaveScreenshot(const Tdes& aPath) {
    CCanvas* screen = iEnvironment.Screen();
    if (!screen || !screen->Pixels()) return KErrNotReady;
    return SaveBmpFile(aPath, screen->Pixels(), screen->Width(), screen->Height(), screen->BitsPerPixel());
}

void CTestScriptEngine::CompareScreen(const char* aImage) {
    CCanvas* screen = iEnvironment.Screen();
    Tbuf<512> name;
    name.CopyZ(aImage ? aImage : "");
    Tbuf<512> path;
    CFileManager::ResolveFile(KReferenceKind, name, &path);
    // Starts as a mismatch, so a missing screen, an unreadable reference or one of another size or
    // depth counts as a difference without any pixel being compared.
    bool same = false;
    if (screen && screen->Pixels()) {
        const int32_t width = screen->Width(), height = screen->Height();
        CSprite* reference = LoadImageFile(path, TPoint(width, height), screen->Palette(), screen->BitsPerPixel(), nullptr);
        if (reference && !reference->IsRunLength() && reference->Width() == width && reference->Height() == height &&
            reference->BitsPerPixel() == screen->BitsPerPixel()) {
            same = true;
            const int32_t stride = screen->Stride();
            // The inner break leaves only the column loop; the test of same in this condition is
            // what ends the rows after the first mismatch.
            for (int32_t row = 0; row < height && same; ++row) {
                const uint8_t* shown = screen->Pixels() + int64_t(row) * stride;
                for (int32_t column = 0; column < width; ++column) {
                    if (reference->Is16Bit()) {
                        uint16_t a = 0;
                        // Copied bytewise because the screen memory is addressed as bytes, and
                        // reading it through a 16-bit pointer would depend on alignment.
                        std::memcpy(&a, shown + 2 * column, 2);
                        const uint16_t b = reference->Pixel16(column, row);
                        if (a != b && b != KTransparent565) {
                            same = false;
                            break;
                        }
                    } else {
                        const uint8_t b = reference->Pixel8(column, row);
                        if (shown[column] != b && b != KTransparentIndex) {
                            same = false;
                            break;
                        }
                    }
                }
            }
        }
        CSprite::Free(reference);
    }
    if (same) {
        // The define is the only answer a script gets: absent after a match, "1" after a
        // difference. Removing it here keeps an earlier failure from showing through.
        Undefine("BMPERROR");
        return;
    }
    // A picture that differs (or a reference that cannot be read) is kept
    // beside the reference for a person to look at.
    Tbuf<512> failed(path);
    CFileManager::SetExtension(failed, Tptr("_failed.bmp"));
    SaveScreenshot(failed);
    Define("BMPERROR", "1");
}

void CTestScriptEngine::AppendCapture(const char* aDefine, const std::string& aText, int32_t aMax) {
    // The report receives every text, even one that no longer fits the define. With aMax 10 and
    // "abc|" already held, "defgh" makes exactly 10 characters and is stored, while "defghi" makes
    // 11 and leaves the define as it was; a shorter text that follows may still be added.
    WriteReport(aText);
    WriteReport("|");
    std::string value = LookupDefine(aDefine, 0) + aText + "|";
    if (int32_t(value.size()) > aMax) return;
    Define(aDefine, value.c_str());
}

void CTestScriptEngine::RenderTextHook(void* aData, const Tdes& aText) {
    auto* engine = static_cast<CTestScriptEngine*>(aData);
    engine->AppendCapture(engine->iCapture.c_str(), Readable(aText), engine->iCaptureMax);
}

void CTestScriptEngine::CaptureRenderedText() {
    // AppendCapture adds to whatever the define holds, so the old value must go before the first
    // text arrives.
    Undefine("RENDERTEXT");
    CCanvas* screen = iEnvironment.Screen();
    CGadgetController* controller = GadgetController();
    iCapture = "RENDERTEXT";
    iCaptureMax = KRenderTextMax;
    WriteReport("\n\tRenderText(");
    if (screen && controller && controller->CurrentGadget()) {
        // The hook is set only around this one draw, which calls back into RenderTextHook for the
        // texts. Left in place, it would go on adding the texts of later frames. Without a screen
        // or a current gadget the report shows an empty pair of brackets.
        screen->SetTextHook(&RenderTextHook, this);
        controller->CurrentGadget()->Invalidate();
        controller->DrawCurrent();
        screen->SetTextHook(nullptr, nullptr);
    }
    WriteReport(")<BR>\n");
}

void CTestScriptEngine::CaptureTrafficIcons() {
    CGadgetController* controller = GadgetController();
    // Leaves before the define is touched, so on any other view the icons of an earlier capture
    // remain.
    if (!controller || controller->CurrentGadgetId() != KDrivingView || !controller->CurrentGadget()) return;
    Undefine("TRAFBARICONS");
    iCapture = "TRAFBARICONS";
    iCaptureMax = KTrafficIconsMax;
    CGadget& view = *controller->CurrentGadget();
    // The lambda captures nothing, which lets it pass as a plain function pointer; the engine
    // reaches it through aData instead.
    auto hook = [](void* aData, const char* aName) {
        auto* engine = static_cast<CTestScriptEngine*>(aData);
        engine->AppendCapture(engine->iCapture.c_str(), aName ? aName : "", engine->iCaptureMax);
    };
    view.SetIconHook(hook, this);
    WriteReport("\n\tTrafBarIcons(");
    view.Invalidate();
    controller->DrawCurrent();
    view.SetIconHook(nullptr, nullptr);
    WriteReport(")<BR>\n");
}

void CTestScriptEngine::DefineFrameRate() {
    COSALActiveScheduler* scheduler = ActiveScheduler();
    // Without a scheduler the rate is defined as 0, whereas DefineMapRenderRate leaves its define
    // untouched when the view is missing.
    DefineNumber("FRAMERATE", scheduler ? scheduler->iPassesPerSecond : 0);
}

void CTestScriptEngine::DefineMapRenderRate() {
    CGadgetController* controller = GadgetController();
    // Fetched by its id rather than as the current gadget, so the rate can be read while another
    // view is shown.
    CGadget* view = controller ? controller->GetGadget(KDrivingView) : nullptr;
    if (view) DefineNumber("MAPRENDERRATE", view->MapRenderRate());
}

void CTestScriptEngine::DefineStatistics() { iEnvironment.ReportPlannerStatistics(this, 0); }

void CTestScriptEngine::ResetEnvironmentState() { iEnvironment.ResetOptionsForScript(); }

void CTestScriptEngine::SuppressTips() { iEnvironment.SetScriptSuppressesTips(1); }

void CTestScriptEngine::AllowTips() { iEnvironment.SetScriptSuppressesTips(0); }

void CTestScriptEngine::RunExternalCommand(TExternalCommand& aCommand) {
    CMicroBrowserSDKController* runner = iEnvironment.GetMicroBrowserController();
    // With no runner the command keeps the status and reply it came with, so a caller that must
    // tell the cases apart has to set them beforehand.
    if (!runner) return;
    std::string reply;
    aCommand.iStatus = runner->RunCommand(aCommand.iCommand.c_str(), reply);
    if (reply.size() > size_t(KReplyMax)) reply.resize(KReplyMax);
    aCommand.iReply = reply;
}

void CTestScriptEngine::SetShowBitmapInfo(MShowBitmapInfo* aInfo) { iEnvironment.SetSlideInfo(aInfo); }

void CTestScriptEngine::ClearShowBitmapInfo(MShowBitmapInfo* aInfo) {
    // Clears the overlay only while it is still the caller's own, so one that has since been set
    // by somebody else stays.
    if (iEnvironment.SlideInfo() == aInfo) iEnvironment.SetSlideInfo(nullptr);
}
