// A short sequence of full-size frames played in one rectangle of a canvas,
// each shown for its duration and replaced by the next either at once or
// with a horizontal slide: the icon menus slide from one page of icons to
// the next with it. Times are milliseconds of the process clock.
//
// While it runs the scheduler's idle wait is 25 ms instead of 50, so that
// the screen redraws come faster.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"

class CCanvas;
class CSprite;

// The environment's display-update hook, called after each drawing of Play.
class MAnimationEnvironment {
public:
    virtual void UpdateDisplay() = 0;

protected:
    ~MAnimationEnvironment() = default;
};

class CSpriteAnimation : public CBase {
public:
    enum ETransition : int32_t { ENone = 0, ESlideLeft = 1, ESlideRight = 2 };
    static constexpr int32_t KRunningIdleMs = 25;

    // One frame: its sprite (owned), where the animated rectangle starts in
    // it, and how long it shows and how it gives way to the next frame.
    struct TAnimationData {
        CSprite* iSprite;
        TPoint iSource;
        int32_t iDuration;
        int32_t iTransition;
    };

    CSpriteAnimation() = default;
    ~CSpriteAnimation() override { Reset(); }

    // Frees every frame; no environment, no canvas; stopped, no frame.
    void Reset();
    // Reset, then the target: the rectangle's top-left corner on aCanvas and
    // the size of the animated area.
    void Init(MAnimationEnvironment* aEnvironment, CCanvas* aCanvas, const TRect& aRect, const TPoint& aSize);
    // A frame copied from aPixels (rows without padding, typically a
    // canvas's own pixels). Nothing for null pixels or when memory is short.
    void AddFrame(const void* aPixels, int32_t aWidth, int32_t aHeight, int32_t aBitsPerPixel, const TPoint& aSource,
                  int32_t aDuration, int32_t aTransition);
    // aSprite as the next frame: a plain copy with aCopy, else the sprite
    // itself (a CSprite::New block), which the animation then frees.
    void AddSpriteFrame(CSprite* aSprite, int32_t aCopy, const TPoint& aSource, int32_t aDuration,
                        int32_t aTransition);
    // From the first frame, now.
    void Start();
    // Moves through the frames by the time that passed since the last call.
    void Advance();
    // Draws the slide from the current frame to the next until it has
    // completed, then stops the animation.
    virtual void Play();

    int32_t IsRunning() const { return iRunning; }
    int32_t CurrentFrame() const { return iCurrent; }
    int32_t Elapsed() const { return iElapsed; }
    int32_t FrameCount() const { return iFrames.Count(); }
    int32_t IsHeld() const { return iHeld; }
    const TAnimationData& Frame(int32_t aIndex) const { return *iFrames[aIndex]; }

private:
    void Append(CSprite* aSprite, const TPoint& aSource, int32_t aDuration, int32_t aTransition);
    void Stop();
    void DrawSlide(const TAnimationData& aFrom, const TAnimationData& aTo, int32_t aOffset);

    CSimpleArray<TAnimationData*> iFrames;
    MAnimationEnvironment* iEnvironment = nullptr;
    CCanvas* iCanvas = nullptr;
    TPoint iPosition;
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    int64_t iLastTime = 0;
    int32_t iElapsed = 0;
    int32_t iCurrent = -1;
    int32_t iRunning = 0;
    int32_t iHeld = 0;
};
