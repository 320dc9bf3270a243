/*
 * Plays a list of owned sprite frames by elapsed time, sliding or holding one frame until the next
 * takes over. Init clears everything and sets the target, frames are then added, and Start sets
 * the clock from which Advance measures. Advance turns the time passed into a current frame and a
 * remainder in iElapsed; Play calls it in a loop and turns that remainder into a slide offset for
 * DrawSlide. Start shortens the scheduler's idle time and Stop restores it, so a started animation
 * has to reach Stop.
 */
#include "graphics/animation/SpriteAnimation.h"

#include <cstring>
#include <new>

#include "foundation/active/Active.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "platform/Clock.h"

namespace {

CSystemIdler* Idler() {
    COSALActiveScheduler* scheduler = ActiveScheduler();
    return scheduler ? scheduler->SystemIdler() : nullptr;
}

// A plain sprite of the same size and depth showing the same picture.
CSprite* PlainCopy(const CSprite& aSprite) {
    CSprite* copy = CSprite::New(aSprite.Size(), 1, aSprite.BitsPerPixel());
    if (!copy) return nullptr;
    if (!aSprite.IsRunLength()) {
        // Both sprites are plain and equal in size and depth, so the source's pixel byte count
        // fits the copy.
        std::memcpy(copy->Pixels(), aSprite.Pixels(), size_t(aSprite.DataSize() - aSprite.HeaderSize()));
        return copy;
    }
    // Runs are drawn onto the key colour, which stays transparent.
    copy->Fill(KIndexKey);
    CPalette palette;
    CCanvas canvas(&palette);
    if (canvas.BeginDrawToSprite(copy)) {
        canvas.DrawSprite(TPoint(0, 0), &aSprite, 1);
        canvas.EndDrawToSprite();
    }
    return copy;
}

} // namespace

void CSpriteAnimation::Reset() {
    for (TAnimationData* frame : iFrames) {
        CSprite::Free(frame->iSprite);
        delete frame;
    }
    iFrames.Reset();
    iEnvironment = nullptr;
    iCanvas = nullptr;
    iLastTime = 0;
    iElapsed = 0;
    iRunning = 0;
    iHeld = 0;
    iCurrent = -1;
}

void CSpriteAnimation::Init(MAnimationEnvironment* aEnvironment, CCanvas* aCanvas, const TRect& aRect,
                            const TPoint& aSize) {
    // Reset also frees the frames, so frames are added after Init, not before.
    Reset();
    iEnvironment = aEnvironment;
    iCanvas = aCanvas;
    iPosition = TPoint(aRect.left, aRect.top);
    iWidth = aSize.x;
    iHeight = aSize.y;
}

void CSpriteAnimation::Append(CSprite* aSprite, const TPoint& aSource, int32_t aDuration, int32_t aTransition) {
    TAnimationData* frame = new (std::nothrow) TAnimationData{aSprite, aSource, aDuration, aTransition};
    // Append takes over the sprite in either case: on failure it is freed here, and the callers
    // must not touch it again.
    if (!frame || iFrames.Append(frame) != 0) {
        CSprite::Free(aSprite);
        delete frame;
    }
}

void CSpriteAnimation::AddFrame(const void* aPixels, int32_t aWidth, int32_t aHeight, int32_t aBitsPerPixel,
                                const TPoint& aSource, int32_t aDuration, int32_t aTransition) {
    if (!aPixels) return;
    CSprite* sprite = CSprite::New(TPoint(aWidth, aHeight), 1, aBitsPerPixel);
    if (!sprite) return;
    // Reads width times height times bytes per pixel from aPixels: 100 by 50 at 16 bits needs
    // 10,000 bytes there.
    std::memcpy(sprite->Pixels(), aPixels, size_t(aWidth) * size_t(aHeight) * size_t(aBitsPerPixel / 8));
    Append(sprite, aSource, aDuration, aTransition);
}

void CSpriteAnimation::AddSpriteFrame(CSprite* aSprite, int32_t aCopy, const TPoint& aSource, int32_t aDuration,
                                      int32_t aTransition) {
    if (!aSprite) return;
    // With aCopy the caller keeps its sprite; without it the sprite now belongs to the animation.
    CSprite* sprite = aCopy ? PlainCopy(*aSprite) : aSprite;
    if (sprite) Append(sprite, aSource, aDuration, aTransition);
}

void CSpriteAnimation::Start() {
    iLastTime = TickCountMs();
    iElapsed = 0;
    iCurrent = 0;
    iRunning = 1;
    iHeld = 0;
    if (CSystemIdler* idler = Idler()) idler->SetDuration(KRunningIdleMs);
}

void CSpriteAnimation::Stop() {
    iRunning = 0;
    if (CSystemIdler* idler = Idler()) idler->ResetDuration();
}

void CSpriteAnimation::Advance() {
    if (!iRunning) return;
    const int64_t now = TickCountMs();
    const int32_t passed = int32_t(uint32_t(uint64_t(now - iLastTime)));  // the low 32 bits
    // When no time has passed iLastTime stays as it was, so the next call measures from the same
    // moment.
    if (passed <= 0) return;
    iElapsed += passed;
    iLastTime = now;
    const int32_t last = iFrames.Count() - 1;
    int32_t completed = 0;
    // One call can cross several frames. With three frames of 100 ms and 250 ms passed, 100 is
    // taken off twice, leaving frame 2 with 50 ms and completed at 100. The step below then goes
    // back to frame 1 at 100 ms and sets iHeld; the next call that sees time pass reaches frame 2
    // again and stops.
    while (iCurrent < last) {
        const int32_t duration = iFrames[iCurrent]->iDuration;
        if (duration >= iElapsed) return;  // still in this frame
        iElapsed -= duration;
        completed = duration;
        ++iCurrent;
    }
    // At the last frame: once more at the end of the slide that led here,
    // so that a drawing shows it in its end position; then stop.
    if (completed != 0 && !iHeld && iCurrent > 0) {
        --iCurrent;
        iElapsed = iFrames[iCurrent]->iDuration;
        iHeld = 1;
        return;
    }
    Stop();
}

// The two parts always add up to iWidth. For a left slide 240 wide at offset 60, the old frame
// shows its columns from 60 on in 180 pixels, and the new one fills the 60 pixels at the right.
void CSpriteAnimation::DrawSlide(const TAnimationData& aFrom, const TAnimationData& aTo, int32_t aOffset) {
    const int32_t o = aOffset;
    switch (aFrom.iTransition) {
        case ESlideLeft:
            iCanvas->DrawSpritePart(iPosition, aFrom.iSprite, TPoint(aFrom.iSource.x + o, aFrom.iSource.y),
                                    iWidth - o, iHeight);
            iCanvas->DrawSpritePart(TPoint(iPosition.x + iWidth - o, iPosition.y), aTo.iSprite, aTo.iSource, o,
                                    iHeight);
            break;
        case ESlideRight:
            iCanvas->DrawSpritePart(TPoint(iPosition.x + o, iPosition.y), aFrom.iSprite, aFrom.iSource,
                                    iWidth - o, iHeight);
            iCanvas->DrawSpritePart(iPosition, aTo.iSprite, TPoint(aTo.iSource.x + iWidth - o, aTo.iSource.y), o,
                                    iHeight);
            break;
        default:
            iCanvas->DrawSpritePart(iPosition, aFrom.iSprite, aFrom.iSource, iWidth, iHeight);
            break;
    }
}

void CSpriteAnimation::Play() {
    if (!iRunning) return;
    const int32_t from = iCurrent;
    const int32_t last = iFrames.Count() - 1;
    // Starts below 0 so that offset 0 still counts as new and gets drawn.
    int32_t drawn = -1;  // the offset of the last drawing
    while (iRunning) {
        Advance();
        if (iCurrent >= last) break;
        const TAnimationData& frame = *iFrames[from];
        // 100 ms of 400 at width 240 gives offset 60. A zero duration goes straight to the full
        // width instead of dividing by zero.
        int64_t offset = frame.iDuration ? int64_t(iWidth) * iElapsed / frame.iDuration : iWidth;
        if (offset > iWidth) offset = iWidth;
        if (offset <= drawn) {
            // Nothing new to show: give the thread back for a moment instead
            // of spinning (on a virtual clock this is what moves time on).
            platform::Clock().SleepMs(1);
            continue;
        }
        drawn = int32_t(offset);
        if (iCanvas && from + 1 <= last) DrawSlide(frame, *iFrames[from + 1], drawn);
        if (iEnvironment) iEnvironment->UpdateDisplay();
    }
    // Needed even after the break: with a single frame and no time passed, Advance returns early
    // and iRunning is still set.
    Stop();
}
