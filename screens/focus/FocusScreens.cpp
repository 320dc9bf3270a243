#include "screens/focus/FocusScreens.h"

#include <cstdio>
#include <cstring>

#include "screens/focus/OwnFocusClient.h"
#include "screens/focus/WidgetBridge.h"

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/language/LanguageHandler.h"
#include "device/files/FileManager.h"
#include "foundation/files/OsPath.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/GameFrame/FRAMECOMMON/UniqueResourceManager.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "reflection/core/ReflectionEndpoint.h"
#include "reflection/registry/ProxyFactory.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"

namespace focus_screens {

namespace {

constexpr int32_t KFlashDuration = 1500;
constexpr int32_t KDefaultFlashImage = 496;
constexpr int32_t KDefaultFlashKind = 25;
constexpr int32_t KResultLayoutAgain = -916273;
constexpr int32_t KFocusPackOwnFolder = 100;   // "data_focus.chk" in its own folder
constexpr int32_t KFocusPackFocusFolder = 99;  // the same name in the Focus folder
constexpr int32_t KThemeIdleButton = 18;
constexpr int32_t KThemeHighlightImage = 44;
constexpr int32_t KThemeHighlightColour = 47;
constexpr int32_t KCommandLeftSoftKey = 14, KCommandRightSoftKey = 15, KCommandRightSoftKey2 = 16,
                  KCommandLeftSoftKey2 = 17, KCommandMiddleSoftKey = 18;

TRect ToRect(const TFocusRect& aRect) { return TRect(aRect.iLeft, aRect.iTop, aRect.iRight, aRect.iBottom); }

int32_t FillStyle(int32_t aGradient, int32_t aCorner) {
    static constexpr int32_t KGradientBits[6] = {0x100, 0x100, 0x200, 0x400, 0x800, 0x1000};
    return KGradientBits[aGradient >= 0 && aGradient <= 5 ? aGradient : 0] | (aCorner & 0xFF);
}

// A text with its resource-text references expanded, freed with it.
class TExpanded {
public:
    TExpanded(CGameEnvironment* aEnvironment, const char* aText) : iText(aText) {
        if (aEnvironment && aEnvironment->UniqueResourceManager()) iCopy = aEnvironment->UniqueResourceManager()->ExpandText(aText);
    }
    ~TExpanded() { SysFree(iCopy); }
    const char* Text() const { return iCopy ? iCopy : iText; }
    bool Expanded() const { return iCopy != nullptr; }

private:
    const char* iText;
    char* iCopy = nullptr;
};

} // namespace

// ---- renderer

uint8_t CFocusRenderer::NearestPaletteIndex(uint32_t aRgb) {
    return uint8_t(NearestColourIndex(int32_t(aRgb >> 16 & 0xFF), int32_t(aRgb >> 8 & 0xFF), int32_t(aRgb & 0xFF)));
}

TFocusRect CFocusRenderer::ScreenRect() {
    if (!Canvas()) return {0, 0, 0, 0};
    return {0, 0, Canvas()->Width(), Canvas()->Height()};
}

void CFocusRenderer::DrawText(const char* aText, const TFocusRect& aRect, int32_t aFont, int32_t aColour, bool aColourGiven,
                              int32_t aVertical, int32_t aHorizontal, bool aWrap, bool aClip) {
    if (!Canvas() || !aText) return;
    const TExpanded text(Environment(), aText);
    TRect rect = ToRect(aRect);
    int32_t flags = 0;
    if (aVertical == 1) {
        flags |= KTextMiddle;
        TTextExtent measured;
        DrawTextBox(measured, KTextMeasureOnly | KTextWrap, Tptr(text.Text()), rect, GetFont(aFont));
    } else if (aVertical == 2) {
        flags |= KTextAlignBottom;
    }
    if (aHorizontal == 1) flags |= KTextCentre;
    else if (aHorizontal == 2) flags |= KTextAlignRight;
    if (aWrap) flags |= KTextWrap;
    if (aClip) flags |= KTextStopAtHeight;
    if (aColourGiven) {
        SetTextColourSingle(aColour);
    } else {
        int32_t first = 0, second = 0;
        GetThemeColourPair(first, second);
        SetTextColours(first, second);
    }
    TTextExtent extent;
    if (flags & KTextWrap) DrawTextBox(extent, flags, Tptr(text.Text()), rect, GetFont(aFont));
    else DrawTextLine(extent, flags, Tptr(text.Text()), rect, GetFont(aFont));
    ResetTextStyle();
}

int32_t CFocusRenderer::DrawImage(int32_t aImage, const TFocusRect& aRect, int32_t aVertical, int32_t aHorizontal,
                                  bool aEnabled, bool aStretch) {
    CUniqueResourceManager* manager = Environment() ? Environment()->UniqueResourceManager() : nullptr;
    const uint8_t* item = manager ? manager->FindItem(aImage) : nullptr;
    if (!item || item[0] != EPackItemSprite || !Canvas()) return 0;
    const CSprite* sprite = CSprite::FromBytes(item);
    const TRect rect = ToRect(aRect);
    const TRect clip = Canvas()->Clip();
    Canvas()->SetClip(rect);
    if (aStretch) {
        Canvas()->DrawSpriteStretched(rect, sprite, 1, 0);
    } else {
        static constexpr int32_t KVertical[3] = {0, 8, 4}, KHorizontal[3] = {0, 2, 1};
        const int32_t flags = KVertical[aVertical >= 0 && aVertical <= 2 ? aVertical : 0] |
                              KHorizontal[aHorizontal >= 0 && aHorizontal <= 2 ? aHorizontal : 0];
        const TRect at = AlignRect(rect, sprite->Size(), flags);
        if (aEnabled) Canvas()->DrawSprite(TPoint(at.left, at.top), sprite, 1);
        else Canvas()->DrawSpriteDimmed(TPoint(at.left, at.top), sprite, 1);
    }
    Canvas()->SetClip(clip);
    return 1;
}

void CFocusRenderer::FillBox(const TFocusRect& aRect, int32_t aColour, bool aEnabled, int32_t aGradient, int32_t aCorner,
                             int32_t aAlpha) {
    if (aAlpha == 255 || !Canvas()) return;
    Canvas()->FillRect(ToRect(aRect), aEnabled ? aColour : 220, FillStyle(aGradient, aCorner));
}

void CFocusRenderer::FillRectangle(const TFocusRect& aRect, int32_t aColour, int32_t aGradient, int32_t aStyle) {
    if (Canvas()) Canvas()->FillRect(ToRect(aRect), aColour, FillStyle(aGradient, aStyle));
}

void CFocusRenderer::QueueFlash(const char* aText, int32_t aImage, int32_t aKind, int32_t aExtra) {
    if (!Environment()) return;
    const TExpanded text(Environment(), aText);
    if (!text.Expanded()) return;
    Environment()->QueueFlashMessage(Tptr(text.Text()), KFlashDuration, aImage, aKind, aExtra);
}

void CFocusRenderer::FlashMessageWithImage(const char* aText, int32_t aImage) { QueueFlash(aText, 0, 0, aImage); }

void CFocusRenderer::FlashMessage(const char* aText) { QueueFlash(aText, KDefaultFlashImage, KDefaultFlashKind, 0); }

void CFocusRenderer::ThemedBox(const TFocusRect& aRect, int32_t aKind) { DrawThemedBox(ToRect(aRect), aKind); }

void CFocusRenderer::IdleButtonImage(const TFocusRect& aRect) {
    TRect rect = ToRect(aRect);
    rect.top = (rect.top + rect.bottom) / 2;
    rect.Shrink(4, 4);
    DrawThemeImageInRect(rect, KThemeIdleButton);
}

int32_t CFocusRenderer::FocusHighlightBox(const TFocusRect& aRect) {
    TRect rect = ToRect(aRect);
    rect.Shrink(1, 1);
    if (Canvas()) Canvas()->FillRect(rect, GetThemeColour(KThemeHighlightColour), 4);
    DrawThemeImageInRect(rect, KThemeHighlightImage);
    return GetThemeColour(KThemeHighlightColour);
}

void CFocusRenderer::CheckMark(const TFocusRect& aRect, int32_t aState, bool aSmall) {
    const int32_t image = aSmall ? (aState & 1 ? 22 : 21) : (aState & 1 ? 20 : 19);
    DrawThemeImageInRect(ToRect(aRect), image);
}

void CFocusRenderer::RadioMark(const TFocusRect& aRect, bool aSelected) { DrawOptionMark(ToRect(aRect), aSelected ? 1 : 0); }

void CFocusRenderer::SliderKnob(const TFocusRect& aRect, bool aHighlighted, bool aEnabled) {
    DrawButtonFrame(ToRect(aRect), aEnabled ? 220 : 88, aHighlighted ? 1 : 0, 3);
}

void CFocusRenderer::ButtonFrame(const TFocusRect& aRect, int32_t aShape, int32_t aState, int32_t aKind) {
    DrawButtonFrame(ToRect(aRect), aShape, aState, aKind);
}

void CFocusRenderer::DrawLine(TFocusPoint aFrom, TFocusPoint aTo, int32_t aColour, int32_t aWidth) {
    if (Canvas()) Canvas()->DrawLine(TPoint(aFrom.iX, aFrom.iY), TPoint(aTo.iX, aTo.iY), aColour, aWidth);
}

void CFocusRenderer::DrawRectangleOutline(const TFocusRect& aRect, int32_t aColour, int32_t aCorner) {
    if (Canvas()) Canvas()->DrawRect(ToRect(aRect), aColour, aCorner);
}

// ---- resource pack

namespace {
uint32_t Be32(const uint8_t* aBytes) {
    return uint32_t(aBytes[0]) << 24 | uint32_t(aBytes[1]) << 16 | uint32_t(aBytes[2]) << 8 | aBytes[3];
}
} // namespace

int32_t CheckFocusPack(CResourceHandler& aPack, std::string& aWhy) {
    auto fail = [&](std::string aText) {
        aWhy = std::move(aText);
        return -1;
    };
    if (aPack.GroupCount() == 0 || aPack.ItemCount(0) < 1) return fail("it has no information item");
    const uint8_t* info = aPack.GetItem(0, 0);
    const int64_t span = aPack.ItemSpan(0, 0);
    if (!info || info[0] != EPackItemInfo || span < 12) return fail("its first item is no information item");
    const uint32_t count = Be32(info + 8);
    if (12 + 16 * int64_t(count) > span) return fail("its information item lists more entries than it holds");
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* record = info + 12 + 16 * k;
        const int32_t id = int32_t(Be32(record)), group = int32_t(Be32(record + 4)), item = int32_t(Be32(record + 8));
        if (group == KFocusTextGroup) continue;  // a text: the language's table answers for it
        if (group <= 0 || group >= aPack.GroupCount() || aPack.LoadGroup(group) != 0)
            return fail("image " + std::to_string(id) + " is listed in group " + std::to_string(group) +
                        ", which the pack does not hold whole");
        if (item < 0 || item >= aPack.ItemCount(group))
            return fail("image " + std::to_string(id) + " is listed at group " + std::to_string(group) + " item " +
                        std::to_string(item) + ", which the pack does not hold");
        const uint8_t* sprite = aPack.GetItem(group, item);
        if (!sprite || sprite[0] != EPackItemSprite || CSprite::Check(sprite, aPack.ItemSpan(group, item)) != 0)
            return fail("image " + std::to_string(id) + " is not a whole image");
    }
    return 0;
}

const uint8_t* FocusTexts(CResourceHandler& aPack, int32_t aLanguage, int32_t& aSize, std::string& aWhy) {
    aSize = 0;
    aWhy.clear();
    const int32_t group = aLanguage + KFocusFirstTextItem;
    if (aLanguage < 0 || group >= aPack.GroupCount()) return nullptr;
    auto fail = [&](std::string aText) -> const uint8_t* {
        aWhy = "its texts of language " + std::to_string(aLanguage) + " (item " + std::to_string(group) + ") " + aText;
        aSize = 0;
        return nullptr;
    };
    if (aPack.LoadGroup(group) != 0) return fail("cannot be read whole");
    if (aPack.ItemCount(group) < 1) return nullptr;
    const uint8_t* item = aPack.GetItem(group, 0);
    if (!item || item[0] != EPackItemRaw) return fail("are no raw item");
    int32_t size = 0;
    const uint8_t* image = aPack.GetRawItem(group, 0, size);
    if (!image || size == 0) return nullptr;  // an empty item: no texts, nothing wrong
    if (size < 0 || int64_t(size) + 4 > aPack.ItemSpan(group, 0)) return fail("reach past their item");
    if (size < 4) return fail("are too short for a string table");
    if (image[0] != KLanguageImageVersion)
        return fail("are a string table of version " + std::to_string(image[0]) + ", not " +
                    std::to_string(KLanguageImageVersion));
    const int32_t strings = image[2] << 8 | image[3];
    int32_t at = 4, found = 0;
    for (; found < strings && at < size; ++found) {
        const void* end = std::memchr(image + at, 0, size_t(size - at));
        if (!end) break;
        at = int32_t(static_cast<const uint8_t*>(end) - image) + 1;
    }
    if (found < strings)
        return fail("hold " + std::to_string(found) + " whole texts of the " + std::to_string(strings) + " they count");
    // Every text the information item lists must be in the table.
    const uint8_t* info = aPack.GetItem(0, 0);
    const uint32_t count = info ? Be32(info + 8) : 0;
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* record = info + 12 + 16 * k;
        if (int32_t(Be32(record + 4)) != KFocusTextGroup) continue;
        const int32_t index = int32_t(Be32(record + 8));
        if (index < 0 || index >= strings)
            return fail("lack text " + std::to_string(int32_t(Be32(record))) + ", listed as their text " +
                        std::to_string(index));
    }
    aSize = size;
    return image;
}

void CFocusResource::Open(CGameEnvironment& aEnvironment) {
    Close();
    iEnvironment = &aEnvironment;
    for (int32_t number : {KFocusPackOwnFolder, KFocusPackFocusFolder}) {
        Tbuf<512> path;
        path.Copy(CFileManager::GetFilePath(number));
        CResourceHandler* pack = nullptr;
        if (Trap([&] { pack = CResourceHandler::NewL(path, 0, Tptr(""), nullptr); }) == KErrNone && pack) {
            iFound = true;
            std::string why;
            if (CheckFocusPack(*pack, why) != 0) {
                std::fprintf(stderr, "focus: the resource pack %s is refused: %s\n", TOsPath(path).Get(), why.c_str());
                delete pack;  // leaves the resource manager's list
                return;
            }
            iPack = pack;
            LoadTexts(path);
            return;
        }
    }
    iFound = false;
}

void CFocusResource::LoadTexts(Tdes& aPath) {
    TLanguageHandler* language = iEnvironment->GetLanguageHandler();
    CGameSettings* settings = iEnvironment->GetSettings();
    if (!language || !settings) return;
    const int32_t chosen = settings->GetLanguage();
    int32_t size = 0;
    std::string why;
    const uint8_t* image = FocusTexts(*iPack, chosen, size, why);
    if (!why.empty())
        std::fprintf(stderr, "focus: the resource pack %s: %s; they are not used\n", TOsPath(aPath).Get(), why.c_str());
    if (image) language->LoadExtra2(iPack, image, size);
    // The table holds a copy of the texts.
    if (chosen >= 0 && chosen + KFocusFirstTextItem < iPack->GroupCount()) iPack->ReleaseGroup(chosen + KFocusFirstTextItem);
}

void CFocusResource::Close() {
    if (iPack && iEnvironment) {
        // The texts go with their pack.
        TLanguageHandler* language = iEnvironment->GetLanguageHandler();
        if (language && language->ExtraSource(2) == iPack) {
            static const uint8_t KNoTexts[4] = {KLanguageImageVersion, 0, 0, 0};
            language->LoadExtra2(nullptr, KNoTexts, sizeof KNoTexts);
        }
    }
    delete iPack;  // leaves the resource manager's list
    iPack = nullptr;
}

// ---- gadget

void CFocusGadget::Start(void*) {
    iSoftKeys = iView ? FocusSoftKeys(*iView, {0, 0, Canvas() ? Canvas()->Width() : 0, Canvas() ? Canvas()->Height() : 0})
                      : TFocusSoftKeys();
    Prepare();
}

void CFocusGadget::Prepare() {
    ClearHotspots();
    if (!Canvas()) return;
    const int32_t width = Canvas()->Width(), height = Canvas()->Height();
    AddHotspot(0, TRect(0, 0, width, height), KHotspotRedraw);
    if (iView)
        for (int32_t i = 0; i < iView->ControlCount(); ++i) {
            CFocusControlBase* control = iView->ControlAt(i);
            const int32_t index = control->HotspotIdentifier();
            if (index == -1) continue;
            const TFocusRect rect = control->Rect();
            const bool inside = rect.iLeft >= 0 && rect.iTop >= 0 && rect.iRight <= width && rect.iBottom <= height;
            AddHotspot(index, ToRect(rect), inside ? KHotspotTouchable : KHotspotRedraw);
        }
    Invalidate();
}

void CFocusGadget::Draw() {
    if (iController) iController->Draw();
    CAnyGadget::Draw();
    ClearHotspotHighlights();
}

void CFocusGadget::HighlightFocused(bool aOn) {
    CFocusControlBase* focused = iController ? iController->FocusedControl() : nullptr;
    if (!focused || focused->HotspotIdentifier() < 0) return;
    if (aOn) HighlightHotspot(focused->HotspotIdentifier());
    else UnhighlightHotspot(focused->HotspotIdentifier());
}

void CFocusGadget::PressSoftKey(uint8_t aControl) {
    iController->SetFocusById(aControl, true, false, false);
    PressHotspot(aControl);
    iController->KeyToControl(aControl, KFocusKeySelect);
}

int32_t CFocusGadget::HandleCommand(int32_t aCode) {
    if (!iController) return CAnyGadget::HandleCommand(aCode);
    HighlightFocused(true);
    int32_t used = iController->HandleKey(aCode);
    if (!used) {
        uint8_t key = 0;
        if (aCode == KCommandLeftSoftKey || aCode == KCommandLeftSoftKey2) key = iSoftKeys.iLeft;
        else if (aCode == KCommandRightSoftKey || aCode == KCommandRightSoftKey2) key = iSoftKeys.iRight;
        else if (aCode == KCommandMiddleSoftKey) key = iSoftKeys.iMiddle;
        if (key) {
            PressSoftKey(key);
            used = 1;
        }
    }
    HighlightFocused(true);
    Invalidate();
    return used ? 1 : CAnyGadget::HandleCommand(aCode);
}

void CFocusGadget::PointerDown(const TPoint& aPoint) {
    HighlightFocused(false);
    if (iController) iController->PointerDown({aPoint.x, aPoint.y});
    HighlightFocused(true);
    Invalidate();
}

int32_t CFocusGadget::PointerUp(const TPoint& aPoint) {
    HighlightFocused(false);
    if (iController) iController->PointerUp({aPoint.x, aPoint.y});
    HighlightFocused(true);
    Invalidate();
    return 1;
}

void CFocusGadget::PointerMove(const TPoint& aPoint) {
    HighlightFocused(false);
    if (iController) iController->PointerMove({aPoint.x, aPoint.y});
    HighlightFocused(true);
    Invalidate();
}

// ---- the builder's screen side

CFocusScreenSide::CFocusScreenSide(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}

CFocusScreenSide::~CFocusScreenSide() {
    if (CFocusGadget* gadget = Gadget()) gadget->SetBuilder(nullptr, nullptr);
    delete iRenderer;
}

IFocusRenderer* CFocusScreenSide::Renderer() {
    if (!iRenderer) iRenderer = new CFocusRenderer(&iEnvironment);
    return iRenderer;
}

CFocusGadget* CFocusScreenSide::Gadget() {
    if (!iHasGadget) return nullptr;
    auto* controller = static_cast<CGadgetController*>(iEnvironment.GetGadgetController());
    return controller ? static_cast<CFocusGadget*>(controller->GetGadget(CFocusGadget::KGadgetNumber)) : nullptr;
}

void CFocusScreenSide::EnsureGadget() {
    if (iHasGadget) return;
    auto* controller = static_cast<CGadgetController*>(iEnvironment.GetGadgetController());
    if (!controller) return;
    if (!controller->GetGadget(CFocusGadget::KGadgetNumber)) controller->CreateGadget(CFocusGadget::KGadgetNumber);
    auto* gadget = static_cast<CFocusGadget*>(controller->GetGadget(CFocusGadget::KGadgetNumber));
    if (!gadget) return;
    gadget->SetBuilder(iBuilder, iBuilder);
    iHasGadget = true;
}

bool CFocusScreenSide::IsGadgetCurrent() {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    return controller && controller->CurrentGadgetId() == CFocusGadget::KGadgetNumber;
}

void CFocusScreenSide::RestartGadget() {
    if (CFocusGadget* gadget = Gadget()) gadget->Start(nullptr);
}

void CFocusScreenSide::InvalidateGadget() {
    if (CFocusGadget* gadget = Gadget()) gadget->Invalidate();
}

void CFocusScreenSide::PushGadget() {
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController())
        controller->PushGadget(CFocusGadget::KGadgetNumber, nullptr, KResultLayoutAgain, 0);
}

void CFocusScreenSide::CloseGadget() {
    if (!IsGadgetCurrent()) return;
    if (CFocusGadget* gadget = Gadget()) gadget->Close();
}

void CFocusScreenSide::ReopenResources() { iResource.Open(iEnvironment); }

// ---- services

CFocusServices::CFocusServices(CGameEnvironment& aEnvironment)
    : iEnvironment(aEnvironment), iSide(aEnvironment), iBuilder(&iSide), iHost(&iBuilder), iClient(this) {
    iSide.SetBuilder(&iBuilder);
}

CFocusServices* CFocusServices::New(CGameEnvironment& aEnvironment) {
    reflection::CReflectionEndpoint* endpoint = aEnvironment.ReflectionEndpoint();
    if (!endpoint) return nullptr;
    CFocusServices* services = new CFocusServices(aEnvironment);
    if (!services) return nullptr;
    services->iSide.ReopenResources();
    services->iOwn = new CVelmoraFocusClient(aEnvironment, services->iHost, services->iBuilder);
    services->iRegistered = RegisterFocusEnds(endpoint->Registry(), &services->iHost, &services->iClient) == 0;
    return services;
}

void CFocusServices::LanguageChanged() {
    iSide.ReopenResources();
    RedrawCurrentScreen();
}

void CFocusServices::RedrawCurrentScreen() {
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController()) controller->InvalidateCurrent();
}

CFocusServices::~CFocusServices() {
    if (auto* controller = static_cast<CGadgetController*>(iEnvironment.GetGadgetController())) {
        CUIManager& manager = controller->UIManager();
        if (manager.MenuEvents() == iOwn) manager.SetMenuEvents(nullptr);
        if (iClient.Bridge()) iClient.Bridge()->Detach();
    }
    delete iOwn;
    if (reflection::CReflectionEndpoint* endpoint = iEnvironment.ReflectionEndpoint(); endpoint && iRegistered)
        UnregisterFocusEnds(endpoint->Registry(), &iHost, &iClient);
}

namespace {
CGadget* NewFocusGadget(CGameEnvironment& aEnvironment) { return new CFocusGadget(&aEnvironment); }
CBase* NewFocusServices(CGameEnvironment& aEnvironment) { return CFocusServices::New(aEnvironment); }
// The pack's texts are those of the language it was opened in: opened
// again, it loads the new language's, and the shown screen is drawn with them.
void FocusLanguageChanged(CBase* aServices) {
    auto* services = static_cast<CFocusServices*>(aServices);
    services->LanguageChanged();
}
} // namespace

void AddFocusScreenClasses() {
    AddScreenClass(CFocusGadget::KGadgetNumber, &NewFocusGadget);
    SetFocusServicesFactory(&NewFocusServices, &FocusLanguageChanged);
    SetWidgetClientFactory(&NewWidgetClient);
}

} // namespace focus_screens
