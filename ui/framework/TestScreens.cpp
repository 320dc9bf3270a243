/*
 * Supplies numbered screens that try out the controller's stacking, results and overlays, and an
 * overlay that ends on a key or a release. Keys, tiles and buttons are translated into actions
 * that meet in CTestScreen::Act, which asks the controller or the base class to do the work.
 * Counters and an event list record the calls received, and the body shows some of them.
 * RegisterTestScreens ties the numbers to their factories, so it has to run before the controller
 * can create a screen by number.
 */
#include "ui/framework/TestScreens.h"

#include <cstdarg>
#include <cstdio>

#include "app/GameEnvironment.h"
#include "foundation/active/Active.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KTextOk = 3;
constexpr int32_t KTextBack = 10;
constexpr int32_t KTextNext = 11;
constexpr int32_t KCapacity = 16;

// EClose is missing from the key table: it is reached through the back command and the first
// button.
enum EAction : int32_t {
    EOpen,
    EOpenCloseToo,
    EOpenBack,
    EOpenRelayout,
    EOpenReplaceable,
    EOverlay,
    ECloseWithValue,
    ECloseAll,
    EFlash,
    EClose,
};

struct TKeyAction {
    int32_t iKey;
    EAction iAction;
};
constexpr TKeyAction KKeys[] = {
    {'o', EOpen},           {'c', EOpenCloseToo}, {'b', EOpenBack},  {'l', EOpenRelayout}, {'r', EOpenReplaceable},
    {'v', EOverlay},        {'x', ECloseWithValue}, {'a', ECloseAll}, {'f', EFlash},
};

struct TTile {
    int32_t iHotspot;
    const char* iLabel;
};
// CTestScreen::Layout loops over and divides by a fixed four, so a change in the number of rows
// here needs a change there.
constexpr TTile KTiles[] = {
    {CTestScreen::KOpenTile, "Open"},
    {CTestScreen::KReplaceTile, "Replace"},
    {CTestScreen::KOverlayTile, "Overlay"},
    {CTestScreen::KHoldTile, "Hold"},
};

CGadget* NewTestScreen(CGameEnvironment& aEnvironment, int32_t aNumber) {
    return new CTestScreen(&aEnvironment, aNumber);
}
// The factories receive only the environment, so the screen number is built into the function
// itself and each number needs its own instance.
template <int32_t N> CGadget* NewNumbered(CGameEnvironment& aEnvironment) { return NewTestScreen(aEnvironment, N); }
CGadget* NewOverlay(CGameEnvironment& aEnvironment) { return new CTestOverlay(&aEnvironment); }

// A line of text in the body, in the screen's small font.
void BodyLine(CAnyGadget& aGadget, CCanvas& aCanvas, const TRect& aRect, const char* aText, int32_t aSize) {
    TTextExtent extent;
    aGadget.DrawTextLine(extent, KTextMiddle, Tptr(aText), aRect, aGadget.GetFont(aSize));
}

} // namespace

// ---- the stackable screens and the root -----------------------------------------

CTestScreen::CTestScreen(CGameEnvironment* aEnvironment, int32_t aNumber)
    : CTitledGadget(aEnvironment, KCapacity), iNumber(aNumber) {}

// Steps through the range and wraps at its end. With KFirst 300 and KCount 5, for example, 304
// gives 300 + 5 % 5 = 300. The root, or any number outside the range, leads to KFirst.
int32_t CTestScreen::NextNumber() const {
    return iNumber >= KFirst && iNumber < KFirst + KCount ? KFirst + (iNumber - KFirst + 1) % KCount : KFirst;
}

// Keeps each line in iEvents as well as printing it. Text beyond the 96-byte buffer is cut off,
// and the list grows for as long as the screen lives.
void CTestScreen::Log(const char* aFormat, ...) {
    char text[96];
    va_list args;
    va_start(args, aFormat);
    std::vsnprintf(text, sizeof text, aFormat, args);
    va_end(args);
    iEvents.emplace_back(text);
    std::fprintf(stderr, "CTestScreen: %d %s\n", int(iNumber), text);
}

void CTestScreen::Start(void*) {
    ++iStarts;
    Log("start");
    char heading[40];
    if (iNumber == KRoot) std::snprintf(heading, sizeof heading, "Test screens");
    else std::snprintf(heading, sizeof heading, "Test screen %d", int(iNumber));
    SetMessageText(heading);
    // The root has nothing below it to return to, so its Back and OK buttons get -1 instead of a
    // text.
    SetTitle(-1, iNumber == KRoot ? -1 : KTextBack, 1);
    SetExtraButtons(KTextNext, iNumber == KRoot ? -1 : KTextOk);
    SetTitleText(iNumber == KRoot ? "Keys o r c b l v x a f" : "Result 3 with OK");
    // Comes last, once the titles and buttons it has to place are set.
    Layout();
}

void CTestScreen::Layout() {
    ++iLayouts;
    Log("layout");
    CTitledGadget::Layout();
    // Without a canvas the body starts out empty.
    TRect body(0, 0, iCanvas ? iCanvas->Width() : 0, iCanvas ? iCanvas->Height() : 0);
    // The two calls take the title bar and the buttons off body in turn; what remains is the area
    // this screen fills itself.
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    iBody = body;
    // Four tiles across the lower half of the body.
    TRect tiles = body;
    tiles.top = body.top + (body.bottom - body.top) / 2;
    tiles.Shrink(6, 4);
    // A body 320 wide leaves 308 after the margins, so each tile gets 77 and is 71 wide after its
    // own. A remainder of the division stays unused at the right.
    const int32_t width = (tiles.right - tiles.left) / 4;
    for (int32_t i = 0; i < 4; ++i) {
        TRect tile(tiles.left + i * width, tiles.top, tiles.left + (i + 1) * width, tiles.bottom);
        tile.Shrink(3, 0);
        // Only the hold tile repeats while it is pressed.
        const int32_t flags = KHotspotTouchable | (KTiles[i].iHotspot == KHoldTile ? KHotspotRepeatSlow : 0);
        AddHotspot(KTiles[i].iHotspot, tile, flags, KTiles[i].iLabel, 1);
    }
}

// Uses iCanvas unchecked; Draw makes sure that there is one.
void CTestScreen::DrawBody(const TRect& aBody) {
    CCanvas& canvas = *iCanvas;
    canvas.FillRect(aBody, MakeColour(236, 236, 228), KFlatFill);
    const int32_t size = GetSmallFontSize();
    const CSpriteFont* font = GetFont(size);
    const int32_t line = font ? font->Height() + 3 : 14;
    TRect row(aBody.left + 8, aBody.top + 4, aBody.right - 8, aBody.top + 4 + line);
    char text[96];
    CGadgetController* controller = Controller();
    SetTextColours(KIndexBlack, MakeColour(236, 236, 228));
    std::snprintf(text, sizeof text, "Screen %d, %d stacked, overlay mask %d", int(iNumber),
                  int(controller ? controller->StackDepth() : 0), int(controller ? controller->OverlayMask() : 0));
    BodyLine(*this, canvas, row, text, size);
    row.Move(0, line);
    std::snprintf(text, sizeof text, "Last result: code %d, value %d (%d so far)", int(iLastCode), int(iLastValue),
                  int(iChildResults));
    BodyLine(*this, canvas, row, text, size);
    row.Move(0, line);
    // The first recorded time is the press itself, so it is not counted as a repeat. The test for
    // empty keeps the unsigned size from wrapping below zero.
    std::snprintf(text, sizeof text, "Keys: %d, last %d; touches %d; repeats %d", int(iKeys), int(iLastKey),
                  int(iDowns), int(iHoldDownTimes.empty() ? 0 : iHoldDownTimes.size() - 1));
    BodyLine(*this, canvas, row, text, size);
    ResetTextStyle();
    for (const TTile& tile : KTiles) {
        if (!IsHotspotPresent(tile.iHotspot)) continue;
        const TRect rect = GetHotspot(tile.iHotspot).Rect();
        const bool pressed = PressedHotspot() == tile.iHotspot;
        const int32_t colour = pressed ? MakeColour(51, 102, 153) : MakeColour(153, 153, 204);
        DrawButtonFrame(rect, colour, pressed ? 2 : 0, 1);
        DrawTextFitted(rect, Tptr(tile.iLabel), GetSmallFontSize(), KIndexBlack);
    }
}

void CTestScreen::Draw() {
    if (!iCanvas) return;
    // The body goes first, so that its fill cannot cover what the base class draws. It is still
    // empty before the first layout.
    if (!iBody.IsEmpty()) DrawBody(iBody);
    CTitledGadget::Draw();
}

// The opening actions differ in the code they pass along; the replaceable one goes straight to the
// controller because it needs an extra argument. Nothing happens without a controller, and the
// root ignores both actions that close a single screen.
void CTestScreen::Act(int32_t aAction) {
    CGadgetController* controller = Controller();
    if (!controller) return;
    switch (aAction) {
        case EOpen: OpenGadget(NextNumber(), nullptr, 7); break;
        case EOpenCloseToo: OpenGadget(NextNumber(), nullptr, KResultCloseToo); break;
        case EOpenBack: OpenGadget(NextNumber(), nullptr, KResultBack); break;
        case EOpenRelayout: OpenGadget(NextNumber(), nullptr, KResultRelayout); break;
        case EOpenReplaceable: controller->PushGadget(NextNumber(), nullptr, 7, 1); break;
        case EOverlay: controller->ShowOverlay(KOverlayBit, KOverlay, 5); break;
        case ECloseWithValue:
            if (iNumber != KRoot) CloseWithResult(3);
            break;
        case ECloseAll: controller->CloseAll(); break;
        case EFlash: ShowFlashMessage("Flash from a test screen", 3000); break;
        case EClose:
            if (iNumber != KRoot) Close();
            break;
        default: break;
    }
}

// Returns 1 only for keys in the table, but counts and logs every key, so the body also shows
// those that did nothing.
int32_t CTestScreen::HandleKey(int32_t aKey) {
    ++iKeys;
    iLastKey = aKey;
    Log("key %d", aKey);
    HighlightHotspotsInRect(iBody);
    for (const TKeyAction& key : KKeys) {
        if (key.iKey == aKey) {
            Act(key.iAction);
            return 1;
        }
    }
    return 0;
}

// Back counts as handled even on the root, where the action does nothing, so the base class never
// sees it.
int32_t CTestScreen::HandleCommand(int32_t aCode) {
    if (aCode == KKeyBack) {
        ++iBacks;
        Log("back");
        Act(EClose);
        return 1;
    }
    return CTitledGadget::HandleCommand(aCode);
}

void CTestScreen::PointerDown(const TPoint& aPoint) {
    CTitledGadget::PointerDown(aPoint);
    ++iDowns;
    // Read after the base class has handled the press, so that it reflects this one.
    if (PressedHotspot() == KHoldTile) iHoldDownTimes.push_back(TickCountMs());
    HighlightHotspotsInRect(iBody);
}

int32_t CTestScreen::PointerUp(const TPoint& aPoint) {
    const int32_t released = CTitledGadget::PointerUp(aPoint);
    ++iUps;
    Log("release %d", released);
    HighlightHotspotsInRect(iBody);
    // Act may close this screen, so it comes last: afterwards only the local value is used.
    switch (released) {
        case KButton1: Act(EClose); break;
        case KButton2: Act(EOpen); break;
        case KButton3: Act(ECloseWithValue); break;
        case KOpenTile: Act(EOpen); break;
        case KReplaceTile: Act(EOpenReplaceable); break;
        case KOverlayTile: Act(EOverlay); break;
        default: break;
    }
    return released;
}

// The code arrives as the argument, while the value has to be fetched from the last result. Both
// appear in the body, hence the redraw.
void CTestScreen::ChildResult(int32_t aCode) {
    ++iChildResults;
    iLastCode = aCode;
    iLastValue = GetLastResult();
    Log("child result %d, value %d", aCode, iLastValue);
    Invalidate();
}

void CTestScreen::Update() {
    ++iUpdates;
    CTitledGadget::Update();
}

int32_t CTestScreen::OnHotspotCommand(int32_t aIndex, int32_t aCommand) {
    ++iCommands;
    iLastCommand = aCommand;
    Log("command %d on hotspot %d", aCommand, aIndex);
    return aIndex;
}

// ---- the overlay ------------------------------------------------------------------------

CTestOverlay::CTestOverlay(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, KCapacity) {}

void CTestOverlay::Start(void* aParameters) {
    ++iStarts;
    // The pointer must lead to an int32_t, which is read at once; null counts as 0.
    iLastParameter = aParameters ? *static_cast<int32_t*>(aParameters) : 0;
    std::fprintf(stderr, "CTestScreen: %d overlay shown\n", int(CTestScreen::KOverlay));
    // Set before Layout, so that the base class lays out without the title band and bottom bar.
    SetLayoutFlags(KNoTitleBand | KNoBottomBar);
    Layout();
}

void CTestOverlay::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    // Half the width and a third of the height: 160 x 80 on a 320 x 240 canvas.
    const TRect box = CentreRect(TRect(0, 0, iCanvas->Width(), iCanvas->Height()),
                                 TPoint(iCanvas->Width() / 2, iCanvas->Height() / 3));
    AddHotspot(KHeading, box, KHotspotTouchable, "OVERLAY", 1);
}

void CTestOverlay::Draw() {
    if (!iCanvas) return;
    if (IsHotspotPresent(KHeading)) {
        const TRect box = GetHotspot(KHeading).Rect();
        iCanvas->FillRect(box, MakeColour(51, 102, 153), 4);
        DrawTextFitted(box, Tptr("Overlay: touch to end"), 5, KIndexWhite);
    }
    // Goes past CTitledGadget::Draw to the class above it, so the titled drawing is skipped for
    // the overlay.
    CAnyGadget::Draw();
    ClearHotspotHighlights();
}

void CTestOverlay::End() {
    std::fprintf(stderr, "CTestScreen: %d overlay ended\n", int(CTestScreen::KOverlay));
    // Must name the same bit that the overlay was shown with. Without a controller the end is only
    // logged.
    if (CGadgetController* controller = Controller()) controller->EndOverlay(CTestScreen::KOverlayBit);
}

// Takes every key, whatever its code, and reports it as handled.
int32_t CTestOverlay::HandleKey(int32_t) {
    End();
    return 1;
}

int32_t CTestOverlay::PointerUp(const TPoint& aPoint) {
    const int32_t released = CTitledGadget::PointerUp(aPoint);
    // A release anywhere ends the overlay, not just one inside the box. The result is fetched
    // first, while the overlay is still up.
    End();
    return released;
}

// Each number appears twice, as the key for the controller and inside the factory. The two must
// agree, because a screen knows its own number only from the factory.
void RegisterTestScreens(CGadgetController& aController) {
    aController.RegisterGadgetClass(CTestScreen::KRoot, &NewNumbered<CTestScreen::KRoot>, "CTestScreen");
    aController.RegisterGadgetClass(300, &NewNumbered<300>, "CTestScreen");
    aController.RegisterGadgetClass(301, &NewNumbered<301>, "CTestScreen");
    aController.RegisterGadgetClass(302, &NewNumbered<302>, "CTestScreen");
    aController.RegisterGadgetClass(303, &NewNumbered<303>, "CTestScreen");
    aController.RegisterGadgetClass(304, &NewNumbered<304>, "CTestScreen");
    aController.RegisterGadgetClass(CTestScreen::KOverlay, &NewOverlay, "CTestOverlay");
}
