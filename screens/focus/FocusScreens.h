// The Focus user interface on the screen stack: the Focus gadget (257) that
// shows the builder's screen, the renderer the controls draw through, the
// Focus resource pack, and the services that bring the builder, the host
// and the client up beside the inter-process port.
#pragma once
#include <cstdint>
#include <string>

#include "reflection/focus/FocusBuilder.h"
#include "reflection/focus/FocusHost.h"
#include "ui/framework/Gadget.h"

class CGameEnvironment;
class CResourceHandler;
class Tdes;

namespace focus_screens {

using namespace reflection::focus;
class CVelmoraFocusClient;

// An invisible gadget used only as a drawing context.
class CFocusRenderer : public CAnyGadget, public IFocusRenderer {
public:
    explicit CFocusRenderer(CGameEnvironment* aEnvironment) : CAnyGadget(aEnvironment, 0) {}
    void Start(void*) override {}
    void Prepare() override {}

    uint8_t NearestPaletteIndex(uint32_t aRgb) override;
    void DrawText(const char* aText, const TFocusRect& aRect, int32_t aFont, int32_t aColour, bool aColourGiven,
                  int32_t aVertical, int32_t aHorizontal, bool aWrap, bool aClip) override;
    int32_t DrawImage(int32_t aImage, const TFocusRect& aRect, int32_t aVertical, int32_t aHorizontal, bool aEnabled,
                      bool aStretch) override;
    void FillBox(const TFocusRect& aRect, int32_t aColour, bool aEnabled, int32_t aGradient, int32_t aCorner,
                 int32_t aAlpha) override;
    void FlashMessageWithImage(const char* aText, int32_t aImage) override;
    void FlashMessage(const char* aText) override;
    void ThemedBox(const TFocusRect& aRect, int32_t aKind) override;
    void IdleButtonImage(const TFocusRect& aRect) override;
    int32_t FocusHighlightBox(const TFocusRect& aRect) override;
    void CheckMark(const TFocusRect& aRect, int32_t aState, bool aSmall) override;
    void RadioMark(const TFocusRect& aRect, bool aSelected) override;
    void SliderKnob(const TFocusRect& aRect, bool aHighlighted, bool aEnabled) override;
    void ButtonFrame(const TFocusRect& aRect, int32_t aShape, int32_t aState, int32_t aKind) override;
    int32_t ThemeColour(int32_t aIdentifier) override { return GetThemeColour(aIdentifier); }
    void DrawLine(TFocusPoint aFrom, TFocusPoint aTo, int32_t aColour, int32_t aWidth) override;
    void DrawRectangleOutline(const TFocusRect& aRect, int32_t aColour, int32_t aCorner) override;
    void FillRectangle(const TFocusRect& aRect, int32_t aColour, int32_t aGradient, int32_t aStyle) override;
    TFocusRect ScreenRect() override;
    int32_t UiLockMode() override { return LockMode(); }

private:
    void QueueFlash(const char* aText, int32_t aImage, int32_t aKind, int32_t aExtra);
};

// The Focus resource pack's layout: the information item (group 0) lists
// images as (number, group, item) and texts as (number, KFocusTextGroup,
// index in the language's string table); the string table of language L is
// the one raw item of group L + KFocusFirstTextItem.
constexpr int32_t KFocusTextGroup = 0;
constexpr int32_t KFocusFirstTextItem = 4;

// Whether a Focus resource pack holds what its information item lists:
// every listed image as a sprite at its place. 0, or -1 with the reason.
int32_t CheckFocusPack(CResourceHandler& aPack, std::string& aWhy);

// The pack's string table of a language (settings' language index): null
// with aWhy empty when the pack has none or an empty one; null with the
// reason when the item is damaged (no raw item, not a string table of the
// known version, fewer whole texts than it counts) or lacks a text the
// information item lists.
const uint8_t* FocusTexts(CResourceHandler& aPack, int32_t aLanguage, int32_t& aSize, std::string& aWhy);

// The Focus resource pack "data_focus.chk": images by number and the Focus
// texts of the user's language. A pack that lacks images it lists is
// refused with a message on the standard error stream and not used; a
// damaged string table is reported there and its texts are not used (the
// images are).
class CFocusResource {
public:
    ~CFocusResource() { Close(); }
    void Open(CGameEnvironment& aEnvironment);
    void Close();
    bool IsOpen() const { return iPack != nullptr; }

private:
    void LoadTexts(Tdes& aPath);
    CGameEnvironment* iEnvironment = nullptr;
    CResourceHandler* iPack = nullptr;
    bool iFound = false;
};

class CFocusGadget : public CAnyGadget {
public:
    static constexpr int32_t KGadgetNumber = 257;
    explicit CFocusGadget(CGameEnvironment* aEnvironment) : CAnyGadget(aEnvironment, 255) {}
    void SetBuilder(IFocusView* aView, IFocusController* aController) {
        iView = aView;
        iController = aController;
    }
    void Start(void* aParameters) override;
    void Prepare() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    void PointerDown(const TPoint& aPoint) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void PointerMove(const TPoint& aPoint) override;
    int32_t IsUsableInLockMode() override { return 1; }
    const TFocusSoftKeys& SoftKeys() const { return iSoftKeys; }

private:
    void HighlightFocused(bool aOn);
    void PressSoftKey(uint8_t aControl);
    TFocusSoftKeys iSoftKeys;
    IFocusView* iView = nullptr;
    IFocusController* iController = nullptr;
};

// The builder's side on the screen stack of the environment.
class CFocusScreenSide : public IFocusScreenSide {
public:
    explicit CFocusScreenSide(CGameEnvironment& aEnvironment);
    ~CFocusScreenSide() override;
    void SetBuilder(CFocusGadgetBuilder* aBuilder) { iBuilder = aBuilder; }
    IFocusRenderer* Renderer() override;
    void EnsureGadget() override;
    bool IsGadgetCurrent() override;
    void RestartGadget() override;
    void InvalidateGadget() override;
    void PushGadget() override;
    void CloseGadget() override;
    void ReopenResources() override;

private:
    CFocusGadget* Gadget();
    CGameEnvironment& iEnvironment;
    CFocusGadgetBuilder* iBuilder = nullptr;
    CFocusRenderer* iRenderer = nullptr;
    CFocusResource iResource;
    bool iHasGadget = false;
};

// The Focus builder, host and client of one environment, registered at its
// inter-process port.
class CFocusServices : public CBase, public MFocusClientObserver {
public:
    // Null when the environment has no port or memory runs out.
    static CFocusServices* New(CGameEnvironment& aEnvironment);
    ~CFocusServices() override;
    CFocusGadgetBuilder& Builder() { return iBuilder; }
    CFocusHost& Host() { return iHost; }
    CFocusClient& Client() { return iClient; }
    CVelmoraFocusClient* OwnClient() { return iOwn; }
    // A remote host gave the navigator's client the screen.
    void RedrawCurrentScreen() override;
    // The language changed: the pack opened again with its texts, the screen drawn again.
    void LanguageChanged();

private:
    explicit CFocusServices(CGameEnvironment& aEnvironment);
    CGameEnvironment& iEnvironment;
    CFocusScreenSide iSide;
    CFocusGadgetBuilder iBuilder;
    CFocusHost iHost;
    CFocusClient iClient;
    CVelmoraFocusClient* iOwn = nullptr;  // owned
    bool iRegistered = false;
};

// Contributes gadget 257 and installs the services' factory in the
// environment.
void AddFocusScreenClasses();

} // namespace focus_screens
