#include "screens/phone/call/CallDisplay.h"

#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentBluetooth.h"
#include "app/environment/EnvironmentPhone.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "ui/framework/Gadget.h"
#include "ui/framework/GadgetController.h"

using namespace bluetooth_interface;

namespace {

int32_t NearestOf(uint32_t aRgb) {
    return NearestColourIndex(int32_t(aRgb >> 16) & 0xFF, int32_t(aRgb >> 8) & 0xFF, int32_t(aRgb) & 0xFF);
}

// Cuts into a 32-byte buffer on a whole character of UTF-8.
void CopyCut(char* aOut, int32_t aSize, const char* aText) {
    int32_t n = 0;
    if (aText) {
        while (aText[n] && n < aSize - 1) ++n;
        if (aText[n]) {
            while (n > 0 && (uint8_t(aText[n]) & 0xC0) == 0x80) --n;
        }
        std::memcpy(aOut, aText, size_t(n));
    }
    aOut[n] = 0;
}

IBtPhoneManager* PhoneManagerOf(CGameEnvironment* aEnvironment) {
    if (!aEnvironment || !aEnvironment->Bluetooth()) return nullptr;
    return aEnvironment->Bluetooth()->Manager().PhoneManager();
}

// The first font from aLargest down to 1 whose width for the text is at
// most aWidth; 0 when none.
int32_t FitSize(CAnyGadget& aScreen, int32_t aLargest, const char* aText, int32_t aWidth) {
    for (int32_t size = aLargest; size >= 1; --size) {
        CSpriteFont* font = aScreen.GetFont(size);
        if (font && font->TextWidth(aText) <= aWidth) return size;
    }
    return 0;
}

void DrawFitted(CAnyGadget& aScreen, const TRect& aRect, const CSprite* aSprite) {
    if (aSprite && aScreen.Canvas()) aScreen.Canvas()->DrawSpriteStretched(aRect, aSprite, 1, 0);
}

}  // namespace

// ------------------------------------------------------------ the in-call bar

CPhoneCallDisplay::~CPhoneCallDisplay() {
    if (iCall && iAttached) iCall->RemoveCallback();
}

void CPhoneCallDisplay::Attach(IBtPhonecall* aCall) {
    if (!aCall) return;
    iCall = aCall;
    iCall->SetCallback(this);
    iAttached = 1;
    iState = KIdle;
}

const char* CPhoneCallDisplay::Text(const char* aName) const {
    const char* text = iEnvironment && iEnvironment->GetLanguageHandler()
                           ? iEnvironment->GetLanguageHandler()->String(StringNumberOfName(aName))
                           : nullptr;
    return text ? text : "";
}

void CPhoneCallDisplay::TakeCaller(const char* const* aParty) {
    const char* name = aParty ? aParty[0] : nullptr;
    const char* number = aParty ? aParty[1] : nullptr;
    if (name && *name) {
        CopyCut(iCaller, KCallerSize, name);
        iIsName = 1;
    } else if (number && *number) {
        CopyCut(iCaller, KCallerSize, number);
        iIsName = 0;
    } else {
        CopyCut(iCaller, KCallerSize, Text("StrPrivateNumber"));
        iIsName = 0;
    }
}

void CPhoneCallDisplay::OnCallEvent(int32_t aLine, int32_t aEvent, const char* const* aParty) {
    // Lines are 0 and 1; an event for any other line is not about a call
    // the bar can act on and is dropped.
    if (aLine != 0 && aLine != 1) return;
    switch (aEvent) {
        case IBtPhonecallCallback::KIncoming:
            if (iState == KActive || iState == KWaiting) {
                iState = KWaiting;
                iOtherLine = aLine;
            } else {
                iState = KRinging;
                iCurrentLine = aLine;
            }
            TakeCaller(aParty);
            iShown = 1;
            break;
        case IBtPhonecallCallback::KOutgoing:
            iState = KDialling;
            iCurrentLine = aLine;
            TakeCaller(aParty);
            iShown = 1;
            break;
        case IBtPhonecallCallback::KActive:
            iState = KActive;
            iCurrentLine = aLine;
            if (aLine == iOtherLine) iOtherLine = -1;
            TakeCaller(aParty);
            iShown = 1;
            break;
        case IBtPhonecallCallback::KHeld:
            iOtherLine = aLine;
            iShown = 1;
            break;
        case IBtPhonecallCallback::KEnded:
            iState = KIdle;
            iCurrentLine = -1;
            iShown = 0;
            break;
        default:
            break;
    }
}

void CPhoneCallDisplay::Layout(const TRect& aClient) {
    iClient = aClient;
    if (!iAttached) {
        if (IBtPhoneManager* manager = PhoneManagerOf(iEnvironment)) Attach(manager->Phonecall());
    }
    iWidth = iWide.iWidth;
    iHeight = iWide.iHeight;
    iMargin = iWide.iMargin;
    iFontSize = iWide.iFontSize;
    iTextColour = NearestOf(iWide.iTextRgb);
    iArea = TRect(0, 0, iWidth, iHeight);
    const int32_t centre = (aClient.left + aClient.right) / 2;
    iArea.Move(centre - iWidth / 2, 0);
    iTitleTextId = iArea;
    iTitleTextId.Shrink(iMargin, iMargin);
    const int32_t side = iHeight - 2 * iMargin;
    iLeft = TRect(iTitleTextId.left, iTitleTextId.top, iTitleTextId.left + side, iTitleTextId.bottom);
    iRight = TRect(iTitleTextId.right - side, iTitleTextId.top, iTitleTextId.right, iTitleTextId.bottom);
    iTitleTextId.left += side + iMargin;
    iTitleTextId.right -= side + iMargin;
}

void CPhoneCallDisplay::Caption(Tdes& aOut) const {
    char text[KCallerSize];
    text[0] = 0;
    Tbuf<256> formatted;
    switch (iState) {
        case KRinging:
        case KWaiting:
        case KDialling:
            if (iIsName) {
                const char* format = Text(iState == KDialling ? "StrCallingSomeone" : "StrSomeoneCalling");
                FillText(Tptr(format), Tptr(iCaller), formatted);
                CopyCut(text, KCallerSize, formatted.PtrZ());
            } else {
                CopyCut(text, KCallerSize, iCaller);
            }
            break;
        case KActive:
            CopyCut(text, KCallerSize, iCaller);
            break;
        default:
            break;
    }
    aOut.CopyZ(text);
}

void CPhoneCallDisplay::ButtonImages(int32_t& aLeft, int32_t& aRight) const {
    if (iState == KDialling || iState == KActive) {
        aLeft = 1, aRight = 2;
    } else if (iState == KWaiting) {
        aLeft = 3, aRight = 4;
    } else {
        aLeft = 1, aRight = 5;
    }
}

TRect CPhoneCallDisplay::HighlightRect() const {
    if (!iPressed) return TRect();
    TRect r = *iPressed;
    const int32_t inset = iState == KWaiting ? iInsetWaiting : iInset;
    r.Shrink(inset, inset);
    return r;
}

void CPhoneCallDisplay::Draw(CAnyGadget& aScreen) {
    CCanvas* canvas = aScreen.Canvas();
    if (!canvas) return;
    // The frame: a nine-slice grid of 8-pixel borders.
    constexpr int32_t b = 8;
    const int32_t xs[4] = {iArea.left, iArea.left + b, iArea.right - b, iArea.right};
    const int32_t ys[4] = {iArea.top, iArea.top + b, iArea.bottom - b, iArea.bottom};
    static const int32_t KCells[3][3] = {{7, 6, 8}, {3, 4, 5}, {1, 0, 2}};
    for (int32_t row = 0; row < 3; ++row) {
        for (int32_t column = 0; column < 3; ++column) {
            const CSprite* image = aScreen.GetImage(KFrameImages, KCells[row][column]);
            if (!image) continue;
            const TRect cell(xs[column], ys[row], xs[column + 1], ys[row + 1]);
            if (row != 1 && column != 1) canvas->DrawSprite(TPoint(cell.left, cell.top), image, 1);
            else canvas->DrawSpriteStretched(cell, image, 1, 0);
        }
    }
    int32_t left = 0, right = 0;
    ButtonImages(left, right);
    DrawFitted(aScreen, iLeft, aScreen.GetImage(KButtonImages, left));
    DrawFitted(aScreen, iRight, aScreen.GetImage(KButtonImages, right));
    Tbuf<KCallerSize> caption;
    Caption(caption);
    if (caption.ByteLength()) {
        const int32_t size = FitSize(aScreen, iFontSize, caption.PtrZ(), iTitleTextId.right - iTitleTextId.left);
        canvas->SetColourise(iTextColour, iTextColour);
        TTextExtent extent;
        canvas->DrawTextInRect(extent, KTextCentre | KTextMiddle, caption, iTitleTextId, aScreen.GetFont(size));
        canvas->ClearColourMap();
        aScreen.RegisterTextForScript(iTitleTextId, caption.PtrZ());
    }
    if (iPressed) canvas->FillRectStippled(HighlightRect(), iHighlight);
}

int32_t CPhoneCallDisplay::HitTest(const TPoint& aPoint) {
    if (iLeft.Contains(aPoint)) {
        iPressed = &iLeft;
        return 1;
    }
    if (iRight.Contains(aPoint)) {
        iPressed = &iRight;
        return 1;
    }
    iPressed = nullptr;
    return iTitleTextId.Contains(aPoint) || iArea.Contains(aPoint) ? 1 : 0;
}

int32_t CPhoneCallDisplay::HandleTap(CAnyGadget& aScreen, const TPoint& aPoint) {
    iPressed = nullptr;
    const int32_t where = iLeft.Contains(aPoint) ? 1 : iRight.Contains(aPoint) ? 2 : iTitleTextId.Contains(aPoint) ? 3
                          : iArea.Contains(aPoint)                             ? 4
                                                                               : 0;
    if (where == 0) return 0;
    if (where == 4) return 1;
    if (iState == KNotAttached || iState == KIdle) return 0;
    switch (iState) {
        case KRinging:
            iShown = 0;
            if (iCall) {
                if (where == 1) (void)iCall->HangUp(iCurrentLine);
                else (void)iCall->Answer();
            }
            return 1;
        case KDialling:
        case KActive:
            if (where == 1) {
                iShown = 0;
                if (iCall) (void)iCall->HangUp(iCurrentLine);
            } else if (where == 2) {
                if (CGadgetController* controller = aScreen.Controller()) {
                    if (CTransitionManager2D* transitions = controller->TransitionManager()) {
                        const TPoint centre = iRight.Center();
                        transitions->SetAnchorPoint(KTransitionFromPoint, centre.x, centre.y);
                    }
                    iMenu.Reset();
                    iMenu.iPage = KInCallPage;
                    controller->PushGadget(KPhoneMenu, &iMenu, KPhoneMenuCode, 0);
                }
            }
            return 1;
        case KWaiting:
            iShown = 0;
            if (iCall) {
                // The call object answers whichever call waits.
                if (where == 1) iCall->EndAndAcceptOther();
                else (void)iCall->Answer();
            }
            return 1;
        default:
            return 0;
    }
}

// ------------------------------------------------------------ the status box

CPhoneStatusDisplay::~CPhoneStatusDisplay() {
    if (iStatus && iRegistered) iStatus->ClearStatusCallback();
}

void CPhoneStatusDisplay::Attach(IPhoneStatus* aStatus) {
    if (!aStatus) return;
    iStatus = aStatus;
    iRegistered = 1;
    iStatus->SetStatusCallback(this, KEventMask);
}

void CPhoneStatusDisplay::OnPhoneStatus(int32_t aEvent, const void* aValue) {
    switch (aEvent) {
        case KSignal:
            if (aValue) iSignalLevel = *static_cast<const int32_t*>(aValue);
            break;
        case KBattery:
            if (aValue) iBatteryLevel = *static_cast<const int32_t*>(aValue);
            break;
        case KOperator:
            if (aValue) {
                // A name longer than the box's buffer is cut to it.
                const Tdes& text = *static_cast<const Tdes*>(aValue);
                Tbuf<256> all(text);
                char cut[32];
                CopyCut(cut, int32_t(sizeof cut), all.PtrZ());
                iOperator.CopyZ(cut);
            }
            break;
        case KLinkState:
            iConnected = aValue && *static_cast<const int32_t*>(aValue) ? 1 : 0;
            if (!iConnected) {
                iName.SetLength(0);
                iOperator.SetLength(0);
                iBatteryLevel = iSignalLevel = -1;
            }
            break;
        default:
            break;
    }
    iDirty = 1;
}

namespace {
int32_t Percent(int32_t aPercent, int32_t aOf) { return (aPercent * aOf + 50) / 100; }
}  // namespace

void CPhoneStatusDisplay::Layout(const TRect& aRect, int32_t aPosition, int32_t aLightText) {
    iArea = aRect;
    iPosition = aPosition;
    iTextColour = aLightText ? NearestOf(0xFFFFFF) : NearestOf(0);
    TRect box = aRect;
    box.top = box.bottom - Percent(15, aRect.bottom - aRect.top);
    const int32_t w = box.right - box.left;
    if (aPosition == 1) {
        box.right = box.left + Percent(33, w);
    } else if (aPosition == 2) {
        box.left = box.right - Percent(66, w);
        box.right = box.left + Percent(33, box.right - box.left);
    } else if (aPosition == 3) {
        box.left = box.right - Percent(33, w);
    }
    box.Shrink(3, 3);
    iBox = box;
    TRect icons(box.left, box.top, box.left + 35, box.bottom);
    const int32_t half = Percent(50, icons.bottom - icons.top);
    iBattery = TRect(icons.left, icons.top, icons.right, icons.top + half);
    iSignal = TRect(icons.left, icons.top + half, icons.right, icons.bottom);
    TRect rest(box.left + 35, box.top, box.right, box.bottom);
    const int32_t restHalf = Percent(50, rest.bottom - rest.top);
    iNameLine = TRect(rest.left, rest.top, rest.right, rest.top + restHalf);
    iSecondLine = TRect(rest.left, rest.top + restHalf, rest.right, rest.bottom);
    iBattery.Move(0, 2);
    iSignal.Move(0, 1);
    iNameLine.Move(3, 3);
    iSecondLine.Move(3, 3);
    if (!iRegistered && iEnvironment && iEnvironment->Phone()) Attach(iEnvironment->Phone()->Phone());
}

int32_t CPhoneStatusDisplay::BatteryIcon(int32_t aLevel) {
    static const int32_t KIcons[6] = {3, 4, 6, 5, 2, 1};
    return aLevel >= 0 && aLevel <= 5 ? KIcons[aLevel] : 0;
}

int32_t CPhoneStatusDisplay::SignalIcon(int32_t aLevel) {
    static const int32_t KIcons[6] = {9, 10, 12, 11, 8, 7};
    return aLevel >= 0 && aLevel <= 5 ? KIcons[aLevel] : 13;
}

void CPhoneStatusDisplay::Draw(CAnyGadget& aScreen) {
    iLinesDrawn = 0;
    if (iConnected) {
        if (IBtPhoneManager* manager = PhoneManagerOf(iEnvironment)) {
            IBtPhoneInfo* info = manager->PhoneInfo();
            if (info && info->IsPhoneKnown()) {
                char cut[32];
                CopyCut(cut, int32_t(sizeof cut), info->PhoneName());
                iName.CopyZ(cut);
            }
        }
        if (iName.ByteLength() == 0) iName.CopyZ(aScreen.GetText(StringNumberOfName("StrPhoneUse")));
        if (iOperator.ByteLength() == 0 && iSignalLevel != -1)
            iOperator.CopyZ(aScreen.GetText(StringNumberOfName("StrSignalStrength")));
        CCanvas* canvas = aScreen.Canvas();
        auto line = [&](const Tdes& aText, const TRect& aRect) {
            Tbuf<32> text(aText);
            const int32_t size = FitSize(aScreen, 4, text.PtrZ(), aRect.right - aRect.left);
            if (!canvas) return;
            canvas->SetColourise(iTextColour, iTextColour);
            TTextExtent extent;
            canvas->DrawTextInRect(extent, KTextMiddle, text, aRect, aScreen.GetFont(size));
            canvas->ClearColourMap();
            aScreen.RegisterTextForScript(aRect, text.PtrZ());
        };
        line(iName, iNameLine);
        DrawFitted(aScreen, iBattery, aScreen.GetImage(KImages, BatteryIcon(iBatteryLevel)));
        iLinesDrawn = 1;
        if (iOperator.ByteLength()) {
            line(iOperator, iSecondLine);
            DrawFitted(aScreen, iSignal, aScreen.GetImage(KImages, SignalIcon(iSignalLevel)));
            iLinesDrawn = 2;
        }
    }
    iDirty = 0;
}

TPhoneOverlays NewPhoneOverlays(CGameEnvironment& aEnvironment) {
    TPhoneOverlays overlays;
    overlays.iCall = new CPhoneCallDisplay(&aEnvironment);
    overlays.iStatus = new CPhoneStatusDisplay(&aEnvironment);
    return overlays;
}
