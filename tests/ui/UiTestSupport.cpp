/*
 * Brings up a navigator for screen tests and drives it through the bridge. The TUiBridge
 * constructor picks the model, installs the controller factory and fills the data folder; Start
 * then runs the bridge's Init, and the accessors reach the controller, screens and clock that
 * result. gExtraScreens must therefore be set before Start, which clears it. The other pieces
 * stand alone: a text recorder, a theme that owns the sprites it makes, and a pixel count around a
 * repeated draw.
 */
#include "tests/ui/UiTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "ui/factory/GadgetFactory.h"
#include "graphics/canvas/Sprite.h"

namespace uitest {

std::function<void(CGadgetController&)> gExtraScreens;

namespace {
CGadgetControllerInterface* NewTestScreensController(CGameEnvironment& aEnvironment) {
    auto* controller = static_cast<CGadgetController*>(NewGameGadgetController(aEnvironment));
    if (controller) {
        RegisterTestScreens(*controller);
        // An empty std::function throws when called, so the hook runs only if a test has set one.
        if (gExtraScreens) gExtraScreens(*controller);
    }
    return controller;
}
} // namespace

TUiBridge::TUiBridge(int32_t aWidth, int32_t aHeight, int32_t aModel) : iBridge(true, aWidth, aHeight) {
    iBridge.iModel = aModel;
    SetGadgetControllerFactory(&NewTestScreensController);
    const std::string folder = iBridge.iFolder.Os();
    apptest::WritePacks(folder);
    // Without overwrite_existing, copy_file would throw if the packs written just before already
    // included a data.chk.
    std::filesystem::copy_file(std::string(NAV_DEMO_DATA_DIR) + "data.chk", folder + "/data.chk",
                               std::filesystem::copy_options::overwrite_existing);
}

bool TUiBridge::Start() {
    const bool started = iBridge.Init();
    // Cleared even when Init failed, so one test's extra screens cannot reach the next bridge.
    gExtraScreens = nullptr;
    // The screens are tested as on a device that changes screens without
    // animation, so that every frame is the screen's own; the transition
    // tests put a manager back (WithTransitions).
    if (started) Controller().SetTransitionManager(nullptr);
    return started;
}

void TUiBridge::WithTransitions() {
    CGadgetController& controller = Controller();
    controller.SetTransitionManager(CreateTransitionManager(Environment().Features(), &controller));
}

CGadgetController& TUiBridge::Controller() {
    return *static_cast<CGadgetController*>(iBridge.Environment()->GetGadgetController());
}

// The cast is unchecked, so aNumber must belong to a CTestScreen.
CTestScreen& TUiBridge::Screen(int32_t aNumber) {
    CGadgetController& controller = Controller();
    if (!controller.GetGadget(aNumber)) controller.CreateGadget(aNumber);
    return *static_cast<CTestScreen*>(controller.GetGadget(aNumber));
}

void TUiBridge::Frames(int32_t aCount) {
    for (int32_t i = 0; i < aCount; ++i) iBridge->RunFrame();
}

void TUiBridge::Advance(int64_t aMs) { iBridge.iClock->Advance(aMs); }

int64_t TUiBridge::Now() { return iBridge.iClock->NowMs(); }

void TUiBridge::Key(int32_t aVirtualKey, int32_t aShift) {
    iBridge->KeyInput(aVirtualKey, 1, aShift, 0);
    iBridge->KeyInput(aVirtualKey, 0, aShift, 0);
}

void TScriptText::WriteString(const char* aName, const char* aText) {
    iText += std::string(aName) + "=S=" + (aText ? aText : "") + "\n";
}
void TScriptText::WriteInt(const char* aName, int32_t aValue) {
    iText += std::string(aName) + "=I=" + std::to_string(aValue) + "\n";
}
void TScriptText::WriteBool(const char* aName, int32_t aValue) {
    iText += std::string(aName) + "=B=" + (aValue ? "true" : "false") + "\n";
}
void TScriptText::WriteMarker(const char* aName) { iText += std::string(aName) + "=T=\n"; }

TSmallTheme::~TSmallTheme() {
    for (CSprite* sprite : iMade) CSprite::Free(sprite);
}

// The palette holds three bytes per colour. An unlisted id gets index 125, so its red, green and
// blue are bytes 375 to 377, packed as 0xRRGGBB.
uint32_t TSmallTheme::GetColourRgb(int32_t aId) {
    const uint8_t* rgb = DefaultPaletteRgb() + GetColour(aId) * 3;
    return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}

const CSprite* TSmallTheme::GetImage(int32_t aImage, const TPoint& aSize, int32_t aState) {
    // Recorded before the checks, so requests answered with null are in the list too.
    iAsked.emplace_back(aImage, aState);
    auto it = iImages.find(aImage);
    if (it == iImages.end() || aSize.x <= 0 || aSize.y <= 0) return nullptr;
    CSprite* sprite = CSprite::New(aSize, 1, 16);
    if (!sprite) return nullptr;
    for (int32_t y = 0; y < aSize.y; ++y)
        for (int32_t x = 0; x < aSize.x; ++x) sprite->SetPixel16(x, y, it->second);
    // Each successful request makes a new sprite, even for the same image; callers must not free
    // it, because the destructor does.
    iMade.push_back(sprite);
    return sprite;
}

// The box is clipped to the canvas, and pixels are indexed by width, which needs rows without
// padding.
int32_t FlashPixelsDrawnOver(CAnyGadget& aScreen, CCanvas& aCanvas) {
    const TRect box = aScreen.Environment()->FlashMessage().iBox;
    const int32_t w = aCanvas.Width();
    const uint16_t* pixels = reinterpret_cast<const uint16_t*>(aCanvas.Pixels());
    std::vector<uint16_t> before;
    for (int32_t y = std::max(0, box.top); y < std::min(aCanvas.Height(), box.bottom); ++y)
        for (int32_t x = std::max(0, box.left); x < std::min(w, box.right); ++x) before.push_back(pixels[y * w + x]);
    // The qualified call skips any override of Draw, so the screen's own drawing is not repeated.
    aScreen.CAnyGadget::Draw();
    int32_t changed = 0;
    size_t i = 0;
    // Must visit the pixels in the same order as the first pass, since i pairs each with its saved
    // value.
    for (int32_t y = std::max(0, box.top); y < std::min(aCanvas.Height(), box.bottom); ++y)
        for (int32_t x = std::max(0, box.left); x < std::min(w, box.right); ++x) changed += pixels[y * w + x] != before[i++];
    return changed;
}

} // namespace uitest
