/*
 * Shows the environment's current slide as a full-screen picture with a caption over it. Every
 * draw first checks whether the slide names another file and loads it if so, then copies the
 * picture straight into the canvas memory, dissolving it in over time, and draws the caption last
 * so that it lies on top. While a dissolve runs, each draw invalidates the gadget to get the next
 * one. Any key or touch clears the screen and ends the overlay.
 */
#include "screens/info/PictureScreen.h"

#include <algorithm>
#include <cstring>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/images/ImageFiles.h"
#include "screens/info/InfoDrawing.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KColours[8] = {0, 215, 125, 210, 95, 120, 122, 220};
constexpr int32_t KCommandResume = 114;
constexpr int32_t KCommandSkip = 115;

}  // namespace

// Reads the style marks at the front of a caption and stops at the first other character; iSkip
// then tells how many to leave out of the shown text. For "<<+>Hello" the outline is on, the main
// colour is KColours[0], the size is one larger, the second colour is KColours[1] = 215 and iSkip
// is 4. Marks later in the text are shown as they are.
TCaptionStyle TCaptionStyle::Parse(const Tdes& aCaption, int32_t aFirstPixelColour) {
    TCaptionStyle style;
    style.iMain = aFirstPixelColour;
    style.iSecond = KColours[0];
    // The main colour starts at -1 so that its first step lands on entry 0; until then the first
    // pixel's colour is used. The second colour already begins at entry 0, so its first step gives
    // entry 1.
    int32_t main = -1, second = 0;
    for (; style.iSkip < aCaption.Length(); ++style.iSkip) {
        const uint32_t c = aCaption.CharAt(style.iSkip);
        if (c == '+') {
            style.iSize = std::min(style.iSize + 1, 9);
        } else if (c == '-') {
            style.iSize = std::max(style.iSize - 1, 0);
        } else if (c == '<') {
            // The first switches the outline on; each further one steps the main colour.
            if (!style.iOutline) {
                style.iOutline = 1;
            } else {
                main = (main + 1) % 8;
                style.iMain = KColours[main];
            }
        } else if (c == '>') {
            second = (second + 1) % 8;
            style.iSecond = KColours[second];
        } else {
            break;
        }
    }
    return style;
}

CShowBmpGadget::CShowBmpGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 11) {
    iClassName = "CShowBmpGadget";
}

CShowBmpGadget::~CShowBmpGadget() { CSprite::Free(iPicture); }

void CShowBmpGadget::Start(void*) { Prepare(); }

void CShowBmpGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    AddHotspot(KClient, TRect(0, 0, iCanvas->Width(), iCanvas->Height()), KHotspotTouchable);
    Invalidate();
}

// Runs on every draw, so an unchanged file name returns early; otherwise the picture would be
// loaded again and its dissolve restarted each time.
void CShowBmpGadget::TakeSlide() {
    MShowBitmapInfo* slide = iEnvironment ? iEnvironment->SlideInfo() : nullptr;
    if (!slide) return;
    const Tdes& file = slide->PictureFile();
    if (file.ByteLength() == iFile.ByteLength() && std::memcmp(file.Ptr(), iFile.Ptr(), size_t(file.ByteLength())) == 0)
        return;
    CSprite::Free(iPicture);
    iPicture = nullptr;
    // The name is stored before the load, so a file that fails is not tried again on every draw.
    iFile.Copy(file);
    // A picture that cannot be read shows no picture; the caption still shows.
    iPicture = LoadImageFile(iFile, TPoint(iCanvas->Width(), iCanvas->Height()), iCanvas->Palette(),
                             iCanvas->BitsPerPixel(), nullptr);
    iDissolve = slide->Dissolve() ? 1 : 0;
    // The lower limit of 1 keeps the dissolve loop advancing and its division by the duration
    // valid.
    iStep = std::max(1, slide->DissolveStep());
    iDuration = std::max(1, slide->DissolveMs());
    iStart = Now();
}

void CShowBmpGadget::DrawPicture() {
    // The pixels are copied byte for byte, so a run-length picture or one of another depth cannot
    // be used.
    if (!iPicture || iPicture->IsRunLength() || iPicture->BitsPerPixel() != iCanvas->BitsPerPixel()) return;
    uint8_t* frame = iCanvas->Pixels();
    const int64_t size = int64_t(iCanvas->Stride()) * iCanvas->Height();
    const int64_t picture = int64_t(iPicture->Width()) * iPicture->Height() * iPicture->BytesPerPixel();
    const uint8_t* pixels = iPicture->Pixels();
    if (!frame || size <= 0) return;
    if (iDissolve) {
        // Grows from 1 with the time elapsed. With 8 steps over 1000 ms, 500 ms gives 8 * 500 /
        // 1000 + 1 = 5 passes, and at 875 ms it reaches 8, which ends the dissolve and leads to
        // the full copy below.
        const int64_t k = int64_t(iStep) * (Now() - iStart) / iDuration + 1;
        if (k < iStep) {
            // Every step-th byte, round and round, k passes of the frame
            // buffer's size: the picture builds up in step passes.
            const int64_t end = k * size;
            for (int64_t offset = 0; offset < end; offset += iStep) {
                const int64_t at = offset % size;
                // The frame buffer can be larger than the picture; bytes past the picture's end
                // are left as they were.
                if (at < picture) frame[at] = pixels[at];
            }
            Invalidate();
            return;
        }
        iDissolve = 0;
    }
    std::memcpy(frame, pixels, size_t(std::min(size, picture)));
}

void CShowBmpGadget::DrawCaption() {
    MShowBitmapInfo* slide = iEnvironment ? iEnvironment->SlideInfo() : nullptr;
    if (!slide || slide->Caption().Length() == 0) return;
    // The caption's default colour is that of the picture's first pixel: the index itself at 8
    // bits, or the nearest palette index for a 16-bit pixel, read low byte first. Black serves
    // when there is no usable picture.
    int32_t first = KIndexBlack;
    if (iPicture && !iPicture->IsRunLength()) {
        const uint8_t* p = iPicture->Pixels();
        first = iPicture->Is16Bit() ? NearestIndexOf565(uint32_t(p[0] | (p[1] << 8))) : p[0];
    }
    const TCaptionStyle style = TCaptionStyle::Parse(slide->Caption(), first);
    Tbuf<512> text;
    slide->Caption().CopyFrom(text, style.iSkip);
    TRect area(0, 0, iCanvas->Width(), iCanvas->Height());
    area.Shrink(4, 4);
    area.Shrink((area.right - area.left) / 16, (area.bottom - area.top) / 16);
    const CSpriteFont* font = GetFont(style.iSize);
    // The outline is the text drawn nine times in the main colour, shifted by up to one pixel each
    // way. It has to come before the final draw, which puts the caption itself on top.
    if (style.iOutline) {
        SetTextColours(style.iMain, style.iMain);
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                TRect shifted = area;
                shifted.Move(dx, dy);
                infodraw::DrawWrappedCentred(*iCanvas, text.CStr(), shifted, font);
            }
    }
    SetTextColours(style.iMain, style.iSecond);
    infodraw::DrawWrappedCentred(*iCanvas, text.CStr(), area, font);
    ResetTextStyle();
}

void CShowBmpGadget::Draw() {
    if (!iCanvas) return;
    TakeSlide();
    DrawPicture();
    DrawCaption();
}

// Two codes act on the slide first, but every code closes the screen. The canvas is blacked out
// and the dissolve stopped before the overlay ends.
int32_t CShowBmpGadget::HandleCommand(int32_t aCode) {
    MShowBitmapInfo* slide = iEnvironment ? iEnvironment->SlideInfo() : nullptr;
    if (slide && aCode == KCommandResume) slide->Resume();
    if (slide && aCode == KCommandSkip) slide->JumpToLabel("skip");
    if (iCanvas) iCanvas->FillRect(TRect(0, 0, iCanvas->Width(), iCanvas->Height()), KIndexBlack, KFlatFill);
    iDissolve = 0;
    Layout();
    if (iController) iController->EndOverlay(KOverlayBit);
    return 1;
}

// A release anywhere counts as the select key, so it closes the screen without resuming or
// skipping the slide.
int32_t CShowBmpGadget::PointerUp(const TPoint& aPoint) {
    CTitledGadget::PointerUp(aPoint);
    HandleCommand(KKeySelect);
    return KClient;
}
