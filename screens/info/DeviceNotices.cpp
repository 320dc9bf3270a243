/*
 * Shows device notices as question dialogs, and the owner's text as a titled page. The question
 * classes build their text and parameters in their own members, ignore what Start is given, and
 * hand over to the generic query gadget. Key codes then come to HandleCommand, which swaps them
 * for handedness and ends the overlay by the class's own bit or through the environment's
 * services. The owner page fills its text before it is laid out, and picks the final font size
 * only when drawing.
 */
#include "screens/info/DeviceNotices.h"

#include "DataCore/Database/Data.h"
#include "DataCore/Database/spatial/Regions.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentServices.h"
#include "app/settings/GameSettings.h"
#include "device/HardwareParts.h"
#include "device/PDDevice.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "screens/info/InfoDrawing.h"
#include "screens/info/InfoTexts.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KTutorialGadget = 10;

void EndOverlay(CGadgetController* aController, int32_t aBit) {
    if (aController) aController->EndOverlay(aBit);
}

}  // namespace

// ---- the USB question ---------------------------------------------------------------------------

CUSBGadget::CUSBGadget(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) { iClassName = "CUSBGadget"; }

// Formats the argument's text into the question's, with an empty string for either text that is
// missing. The parameters are rebuilt from defaults, so nothing from an earlier start carries
// over.
void CUSBGadget::StartQuestion(int32_t aQuestion, int32_t aArgument) {
    const char* format = GetText(aQuestion);
    const char* argument = GetText(aArgument);
    FillText(Tptr(format ? format : ""), Tptr(argument ? argument : ""), iQuestion);
    iOwnParams = TParamsQueryGadget();
    iOwnParams.SetWithText(0, -1, -1, iQuestion);
    CGenericQueryGadget::Start(&iOwnParams);
}

void CUSBGadget::Start(void*) {
    StartQuestion(StringNumberOfName("StrUseExistingPhone"), StringNumberOfName("StrComputerVoice"));
}

// The swap works on a local copy, so callers keep the code as it came in. Codes outside both lists
// give 0, which callers treat as no answer.
int32_t CUSBGadget::Answer(int32_t aCode) const {
    int32_t code = aCode;
    AdjustKeyForHandedness(code);
    switch (code) {
        case 6: case 8: case 15: case KKeyBack: case 'N': case 'n': return -1;
        case KKeySelect: case 14: case 'Y': case 'y': return 1;
        default: return 0;
    }
}

// A back answer ends the overlay. A yes writes 2 into the settings word when there are settings,
// and 1 is returned whatever the code was.
int32_t CUSBGadget::HandleCommand(int32_t aCode) {
    const int32_t answer = Answer(aCode);
    if (answer < 0) EndOverlay(iController, KOverlayBit);
    else if (answer > 0 && GetSettings()) (*GetSettings())[KWordUsbAnswer] = 2;
    return 1;
}

// ---- the newer traffic receiver -----------------------------------------------------------------

CUSBEbbrinGadget::CUSBEbbrinGadget(CGameEnvironment* aEnvironment) : CUSBGadget(aEnvironment) {
    iClassName = "CUSBEbbrinGadget";
}

void CUSBEbbrinGadget::Start(void*) {
    StartQuestion(StringNumberOfName("StrHelpTextT00"), StringNumberOfName("StrHDDeviceConnected"));
}

// Page 1601 needs both an attached receiver and a map whose centre lies outside North America; a
// missing map counts as outside. With a receiver and a European map the result is 1601; without
// the receiver, or with an American map, it is 1501.
int32_t CUSBEbbrinGadget::TutorialPage() {
    if (!iEnvironment) return 1501;
    CData* map = iEnvironment->GetMapData();
    const bool america = map && IsInNorthAmerica(map->MapBounds().Center());
    return !iEnvironment->IsTmcReceiverAttached() || america ? 1501 : 1601;
}

// A back answer ends this overlay through the environment's services, not through the controller
// as in the base class. A settings save is scheduled for every code, including those that answer
// nothing.
int32_t CUSBEbbrinGadget::HandleCommand(int32_t aCode) {
    const int32_t answer = Answer(aCode);
    if (answer < 0) {
        if (iEnvironment) iEnvironment->Services().EndUsbOverlay();
    } else if (answer > 0) {
        iTutorialPage = TutorialPage();
        OpenGadget(KTutorialGadget, TGadgetRecord::Value(iTutorialPage), 0);
    }
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
    return 1;
}

// ---- the map too old for the receiver -----------------------------------------------------------

CUSBEbbrinIncorrectMapGadget::CUSBEbbrinIncorrectMapGadget(CGameEnvironment* aEnvironment) : CUSBGadget(aEnvironment) {
    iClassName = "CUSBEbbrinIncorrectMapGadget";
}

void CUSBEbbrinIncorrectMapGadget::Start(void*) {
    const char* format = GetText(StringNumberOfName("StrHDIncorrectMapExplained"));
    const char* argument = GetText(StringNumberOfName("StrHDIncorrectMap"));
    FillText(Tptr(format ? format : ""), Tptr(argument ? argument : ""), iQuestion);
    iOwnParams = TParamsQueryGadget();
    iOwnParams.InitWithText(3, 0, -1, -1, iQuestion);
    // These follow InitWithText, so the -1 stands whatever that call put there.
    iOwnParams.iNegativeText = -1;
    iOwnParams.iThirdText = -1;
    CGenericQueryGadget::Start(&iOwnParams);
}

// Only a yes closes this notice; back and unrelated keys return with the overlay still up. The
// stack depth is read after the overlay has ended, and no relayout is requested when the stack is
// empty.
int32_t CUSBEbbrinIncorrectMapGadget::HandleCommand(int32_t aCode) {
    if (Answer(aCode) <= 0) return 1;
    EndOverlay(iController, KOverlayBit);
    if (iController && iController->StackDepth() > 0) iController->PushGadget(0, nullptr, KResultRelayout, 0);
    return 1;
}

// ---- the unsupported accessory ------------------------------------------------------------------

CAccessoryUnsupportedGadget::CAccessoryUnsupportedGadget(CGameEnvironment* aEnvironment)
    : CGenericQueryGadget(aEnvironment) {
    iClassName = "CAccessoryUnsupportedGadget";
}

void CAccessoryUnsupportedGadget::Start(void*) {
    // The accessory the device found: the dock's kind.
    iAccessory.Copy(CPDDevice::Instance().Dock().TypeName());
    iOwnParams = TParamsQueryGadget();
    iOwnParams.InitWithText(2, 0, StringNumberOfName("StrUnsupportedAccessory"), -1, iAccessory);
    CGenericQueryGadget::Start(&iOwnParams);
}

// Tests its own short list of keys because this class does not inherit Answer. Back is not among
// them, so it leaves the notice up.
int32_t CAccessoryUnsupportedGadget::HandleCommand(int32_t aCode) {
    int32_t code = aCode;
    AdjustKeyForHandedness(code);
    if (code == KKeySelect || code == 14 || code == 'Y' || code == 'y') EndOverlay(iController, KOverlayBit);
    return 1;
}

// ---- the owner's information --------------------------------------------------------------------

CUserInfoGadget::CUserInfoGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 23) {
    iClassName = "CUserInfoGadget";
}

// The text must be composed before Prepare, which lays the page out. With no settings, or four
// empty lines, the text stays empty and the notice ends itself at once.
void CUserInfoGadget::Start(void*) {
    iText.SetLength(0);
    CGameSettings* settings = GetSettings();
    if (settings) {
        const Tdes* lines[4] = {};
        for (int32_t i = 0; i < 4; ++i) lines[i] = settings->Text(KOwnerWords[i]);
        ComposeOwnerText(lines, iText);
    }
    Prepare();
    if (iText.Length() == 0) End();
}

void CUserInfoGadget::Prepare() {
    SetTitleColourScheme(6);
    SetMessageTextId(StringNumberOfName("StrDeviceBelongsTo"));
    SetTitle(-1, StringNumberOfName("StrContinue"), 0);
    SetExtraButtons(-1, -1);
    Layout();
}

void CUserInfoGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    // The first matching test wins, so the narrowest screens are settled first and height matters
    // only from 480 wide. For example, 480x272 starts at size 9, 480x240 at 4, 320x240 at 6 and
    // 240x320 at 5.
    iFont = w <= 176 ? 2 : (w >= 480 && h > 240) ? 9 : w >= 480 ? 4 : w >= 320 ? 6 : 5;
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 0);
    LayoutBottomButtons(body);
    // Both hotspots cover the same rectangle: the first is the area filled with the background,
    // the second the touchable one that the text is drawn in.
    AddHotspot(KBody, body, 0);
    AddHotspot(KText, body, KHotspotTouchable);
    Invalidate();
}

void CUserInfoGadget::Draw() {
    CTitledGadget::Draw();
    if (!iCanvas || !IsHotspotPresent(KBody)) return;
    const int32_t background = MakeColour(240, 240, 240);
    iCanvas->FillRect(GetHotspot(KBody).Rect(), background, KFlatFill);
    TRect area = GetHotspot(KText).Rect();
    area.Shrink(0, iCanvas->Height() > 200 ? 2 : 1);
    const char* text = iText.CStr();
    int32_t size = iFont;
    TTextExtent extent;
    // Steps down from the layout's size to the first font whose wrapped text fits the area's
    // height without overflow; sizes that have no font are passed over.
    for (; size > 0; --size) {
        if (!GetFont(size)) continue;
        iCanvas->MeasureTextBalanced(extent, text, area.right - area.left, GetFont(size));
        if (extent.iHeight <= area.bottom - area.top && !extent.iOverflow) break;
    }
    SetTextColours(KIndexBlack, background);
    infodraw::DrawWrappedCentred(*iCanvas, text, area, GetFont(size));
    ResetTextStyle();
}

void CUserInfoGadget::End() { EndOverlay(iController, KOverlayBit); }

// Any key closes the page, whatever its code.
int32_t CUserInfoGadget::HandleCommand(int32_t) {
    End();
    return 1;
}

// The base class handles the release first and names the hotspot hit. Only the first button ends
// the notice; a touch on the text is just reported back.
int32_t CUserInfoGadget::PointerUp(const TPoint& aPoint) {
    const int32_t index = CTitledGadget::PointerUp(aPoint);
    if (index == KButton1) End();
    return index;
}
