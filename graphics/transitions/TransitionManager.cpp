/*
 * Chooses an animation for a change of screen and draws it frame by frame from two snapshots.
 * OnScreenChange picks the kind and Start sets it, then Begin copies the old screen, so this must
 * happen before the new one is drawn. CaptureNewScreen takes the second snapshot; until then Step
 * draws nothing and the clock stands. Each Step turns the elapsed time into a 16.16 progress for
 * DrawFrame, and once the duration has passed End shows the new screen plainly and frees the
 * snapshots. A kind of 0 means idle throughout.
 */
#include "graphics/transitions/TransitionManager.h"

#include <initializer_list>

#include "device/Features.h"
#include "foundation/active/Active.h"
#include "foundation/time/Random.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"

namespace {

constexpr int32_t KFeatureAnimatedTransitions = 215;
constexpr int32_t KGrey = 220;   // the seam lines: (136, 136, 136)
constexpr int32_t KBlack = 215;
constexpr int32_t KFrame = 0;    // the card's frame: white
constexpr int32_t KHalf = 0x8000;

bool In(int32_t aValue, std::initializer_list<int32_t> aSet) {
    for (int32_t v : aSet) {
        if (v == aValue) return true;
    }
    return false;
}

void KeepSchedulerBusy() {
    if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->SetBusy();
}

// Each RGB565 channel times aK / 256, truncated.
uint16_t Scaled(uint32_t aPixel, uint32_t aK) {
    // aK runs from 0 (black) to 256 (unchanged); above 256 a channel could spill into its
    // neighbour. A red of 31 at aK 128 gives 31 * 128 >> 8 = 15.
    return uint16_t((((aPixel >> 11) * aK) >> 8) << 11 | ((((aPixel >> 5) & 63) * aK) >> 8) << 5 |
                    (((aPixel & 31) * aK) >> 8));
}

// The two weights add up to 256, so a channel can't leave its range and needs no clamping. aQ 0
// gives the old pixel and 256 the new one exactly; a blue of 31 over 0 at aQ 64 gives 7.
uint16_t Mixed(uint32_t aNew, uint32_t aOld, uint32_t aQ) {
    const uint32_t r = ((aNew >> 11) * aQ + (aOld >> 11) * (256 - aQ)) >> 8;
    const uint32_t g = (((aNew >> 5) & 63) * aQ + ((aOld >> 5) & 63) * (256 - aQ)) >> 8;
    const uint32_t b = ((aNew & 31) * aQ + (aOld & 31) * (256 - aQ)) >> 8;
    return uint16_t(r << 11 | g << 5 | b);
}

uint16_t* Row(CCanvas& aScreen, int32_t aY) {
    return reinterpret_cast<uint16_t*>(aScreen.Pixels() + int64_t(aY) * aScreen.Stride());
}

// Unlike the canvas, which has a stride, a snapshot is stepped by its width in 16-bit pixels, so
// its rows must lie back to back without padding.
const uint16_t* Row(const CSprite& aSprite, int32_t aY) {
    return reinterpret_cast<const uint16_t*>(aSprite.Pixels()) + int64_t(aY) * aSprite.Width();
}

// The screen's rows and columns that a snapshot covers.
int32_t CommonWidth(const CCanvas& aScreen, const CSprite* aSprite) {
    return aSprite && aSprite->Width() < aScreen.Width() ? aSprite->Width() : aScreen.Width();
}
int32_t CommonHeight(const CCanvas& aScreen, const CSprite* aSprite) {
    return aSprite && aSprite->Height() < aScreen.Height() ? aSprite->Height() : aScreen.Height();
}

// Every screen pixel scaled by aK (the whole screen, fades).
void ScaleScreen(CCanvas& aScreen, uint32_t aK) {
    for (int32_t y = 0; y < aScreen.Height(); ++y) {
        uint16_t* row = Row(aScreen, y);
        for (int32_t x = 0; x < aScreen.Width(); ++x) row[x] = Scaled(row[x], aK);
    }
}

// Every screen pixel from a snapshot scaled by aK.
void ScaledCopy(CCanvas& aScreen, const CSprite& aFrom, uint32_t aK) {
    const int32_t width = CommonWidth(aScreen, &aFrom), height = CommonHeight(aScreen, &aFrom);
    for (int32_t y = 0; y < height; ++y) {
        uint16_t* to = Row(aScreen, y);
        const uint16_t* from = Row(aFrom, y);
        for (int32_t x = 0; x < width; ++x) to[x] = Scaled(from[x], aK);
    }
}

TRect CentredRect(const TPoint& aCentre, int32_t aHalfWidth, int32_t aHalfHeight) {
    return TRect(aCentre.x - aHalfWidth, aCentre.y - aHalfHeight, aCentre.x + aHalfWidth, aCentre.y + aHalfHeight);
}

} // namespace

// The rules are tried from top to bottom and the first match wins, so the specific pairs must stay
// above the general ones at the end. Several pairs mirror each other: 0 to 1 gives 18 and 1 to 0
// gives 19, 26 to 30 gives 18 and 30 to 26 gives 19.
int32_t ChooseTransitionKind(int32_t aFrom, int32_t aTo) {
    int32_t a = aFrom, b = aTo;
    if (a == 9) return 0;  // the off screen
    if (a == 248) a = 0;
    if (b == 248) b = 0;
    if (a == 178 && b == 35) return 24;
    // These screens change without animation whichever side they are on. The test stands above the
    // one for 110, so 110 to 96 gives 0 and not 19.
    if (In(a, {96, 246, 251, 293, 312}) || In(b, {96, 246, 251, 293, 312})) return 0;
    if ((a == 21 || a == 28) && b == 26) return 19;
    if (a == 110) return 19;
    if (a == 26 && In(b, {21, 28, 30})) return 18;
    if (a == 30 && b == 26) return 19;
    if (b == 24) return 11;
    if ((a == 1 || a == 2) && b == 29) return 8;
    if (a == 0) {
        if (In(b, {1, 2, 95, 227})) return 18;
        if (b == 29) return 11;
    }
    if ((a == 1 || a == 2) && b == 0) return 19;
    if (a == 29) return b == 0 ? 12 : 8;
    if (a == 95 || a == 227) return b == 0 ? 19 : 8;
    if (b == 0) return 12;
    return a != 0 ? 8 : 11;
}

// ---- CTransitionManager ----------------------------------------------------------

CTransitionManager::CTransitionManager(MTransitionHost* aHost) : iHost(aHost) {
    for (int32_t kind = 0; kind < KKindCount; ++kind) {
        int32_t duration = 200;
        switch (kind) {
            case 0: duration = 0; break;
            case 8: duration = 125; break;
            case 18: case 21: duration = 275; break;
            case 19: duration = 350; break;
            case 23: duration = 300; break;
            default: break;
        }
        iAnchors[kind].iDuration = duration;
    }
}

int32_t CTransitionManager::Remapped(int32_t aKind) const {
    if (aKind < 0 || aKind >= KKindCount) return 0;
    // The table starts at kind 27: 34 reads entry 34 - 26 - 1 = 7 and becomes 21. Some entries are
    // 0, so a valid request can still end up with no transition.
    return aKind > KRandomKind ? iRemap[aKind - KRandomKind - 1] : aKind;
}

void CTransitionManager::SetAnchorPoint(int32_t aKind, int32_t aX, int32_t aY) {
    // Checked here although Remapped checks too: that turns a bad number into 0, and the anchor
    // would then be written to entry 0.
    if (aKind < 0 || aKind >= KKindCount) return;
    iAnchors[Remapped(aKind)].iPoint = TPoint(aX, aY);
}

// A zoom cuts its crop out of this rectangle in its first Step, so the rectangle has to be set
// before that. It stays until a transition of its kind ends.
void CTransitionManager::SetAnchorRect(int32_t aKind, const TRect& aRect) {
    if (aKind < 0 || aKind >= KKindCount) return;
    iAnchors[Remapped(aKind)].iRect = aRect;
}

int32_t CTransitionManager::OnScreenChange(int32_t aFrom, int32_t aTo) {
    if (aFrom == -1) return 0;
    const int32_t kind = ChooseTransitionKind(aFrom, aTo);
    if (kind == 0) return 0;
    Start(kind);
    return 1;
}

void CTransitionManager::Start(int32_t aKind) {
    if (iHost && iHost->IsTestScriptRunning()) {
        End();
        return;
    }
    if (iKind != 0) return;  // one at a time
    iKind = aKind == KRandomKind ? RandomInRange(1, 25) : Remapped(aKind);
    Begin();
}

void CTransitionManager::Begin() {
    // Start has already set iKind, so even this early way out goes through End; otherwise iKind
    // would stay set and block later calls of Start.
    if (iHost && iHost->IsUIManagerActive()) {
        End();
        return;
    }
    iRunning = 1;
    // 0 leaves the start of the clock to the first Step that has a new snapshot, so the time spent
    // drawing the new screen isn't taken from the animation.
    iStartTime = 0;
    if (iKind == 0) {
        End();
        return;
    }
    if (iHost) iHost->SetTransitionFlag(1);
}

void CTransitionManager::End() {
    // Anchors serve one transition.
    iAnchors[iKind].iPoint = TPoint();
    iAnchors[iKind].iRect = TRect();
    iKind = 0;
    iRunning = 0;
    iStartTime = 0;
    if (iHost) iHost->SetTransitionFlag(0);
}

// ---- CTransitionManager2D --------------------------------------------------------

CTransitionManager2D* CreateTransitionManager(CPNDFeatures& aFeatures, MTransitionHost* aHost) {
    if (!aFeatures.IsEnabled(KFeatureAnimatedTransitions)) return nullptr;
    return new CTransitionManager2D(aHost);
}

CSprite* CTransitionManager2D::Snapshot(CCanvas& aScreen) {
    // The fades and the smear read pixels as 16-bit values, so another depth gives no snapshot,
    // and Begin then ends the transition.
    if (aScreen.BitsPerPixel() != 16 || !aScreen.Pixels()) return nullptr;
    CSprite* sprite = CSprite::New(TPoint(aScreen.Width(), aScreen.Height()), 1, 16);
    if (sprite) aScreen.CopyToSprite(sprite, TPoint(0, 0));
    return sprite;
}

void CTransitionManager2D::FreeSnapshots() {
    CSprite::Free(iOld);
    CSprite::Free(iNew);
    CSprite::Free(iCrop);
    iOld = iNew = iCrop = nullptr;
}

void CTransitionManager2D::Begin() {
    CTransitionManager::Begin();
    if (!iRunning) return;
    CCanvas* screen = iHost ? iHost->ScreenCanvas() : nullptr;
    CSprite::Free(iOld);
    iOld = screen ? Snapshot(*screen) : nullptr;
    if (!iOld) {
        End();  // the screen changes without animation
        return;
    }
    KeepSchedulerBusy();
}

void CTransitionManager2D::End() {
    // The order matters. The base class sets iKind to 0, so Step takes its plain branch; with the
    // kind still set, an overdue Step would call End again without stopping. The snapshots go last
    // because Step draws iNew; if there is none, Step does nothing.
    CTransitionManager::End();
    Step();  // with no kind: the new screen as it is
    FreeSnapshots();
}

int32_t CTransitionManager2D::CaptureNewScreen() {
    CCanvas* screen = iHost ? iHost->ScreenCanvas() : nullptr;
    // One capture per transition: a later call returns 0 and keeps the first snapshot. After a
    // failed one iNew is still null, so the next call tries again.
    if (iKind == 0 || iNew || !screen) return 0;
    iNew = Snapshot(*screen);
    return iNew ? 1 : 0;
}

void CTransitionManager2D::TakeCrop(CCanvas& aScreen) {
    const TRect& rect = iAnchors[iKind].iRect;
    if (!In(iKind, {11, 12, 18, 19}) || rect.IsEmpty()) return;
    // The crop comes from the picture that changes size: the new screen for the growing kinds 11
    // and 18, the old one for the shrinking kinds 12 and 19.
    CSprite* source = In(iKind, {11, 18}) ? iNew : iOld;
    if (!source) return;
    CSprite::Free(iCrop);
    iCrop = CSprite::New(rect.Size(), 1, 16);
    if (!iCrop) return;
    iCrop->Fill(KBlack);  // where the rectangle leaves the screen
    // Points the canvas at the snapshot, so that the copy is taken from there and not from what
    // the screen shows by now. If this fails, the crop stays filled with KBlack.
    if (aScreen.BeginDrawToSprite(source)) {
        aScreen.CopyToSprite(iCrop, TPoint(rect.left, rect.top));
        aScreen.EndDrawToSprite();
    }
}

int32_t CTransitionManager2D::Step() {
    CCanvas* screen = iHost ? iHost->ScreenCanvas() : nullptr;
    if (!iNew || !screen) return 0;
    if (iKind == 0) {
        screen->DrawSprite(TPoint(0, 0), iNew, 0);
        return 1;
    }
    const int64_t now = TickCountMs();
    if (iStartTime == 0) {
        iStartTime = now;
        TakeCrop(*screen);
    }
    const int64_t elapsed = now - iStartTime;
    const int32_t duration = iAnchors[iKind].iDuration;
    // Also ends when the clock has gone backwards, and keeps a duration of 0 away from the
    // division below. At exactly the duration a last frame is still drawn, with progress 65,536.
    // Kind 8 at 50 of its 125 ms gets 50 * 65536 / 125 = 26,214.
    if (elapsed < 0 || elapsed > duration || duration <= 0) {
        End();
        return 1;
    }
    // The next frame at once, while the clock moves from frame to frame. A
    // clock that stands still between passes (a virtual one) moves only
    // while the scheduler idles: then that pass idles, or the transition
    // would never end.
    if (now != iLastStepTime) KeepSchedulerBusy();
    iLastStepTime = now;
    DrawFrame(*screen, int32_t(elapsed * 65536 / duration));
    return 1;
}

// A non-null iOld doubles as the mark of the first frame. A kind that calls this must not use iOld
// afterwards, and its new picture may only grow, since nothing repaints the old one.
void CTransitionManager2D::DrawOldOnce(CCanvas& aScreen) {
    // Later frames keep what the screen already shows.
    if (!iOld) return;
    aScreen.DrawSprite(TPoint(0, 0), iOld, 0);
    CSprite::Free(iOld);
    iOld = nullptr;
}

void CTransitionManager2D::DrawFrame(CCanvas& aScreen, int32_t aProgress) {
    const int32_t p = aProgress;
    const int32_t w = aScreen.Width(), h = aScreen.Height();
    // The 32-bit products hold for sizes below 32,768. With w = 480, half progress (32,768) gives
    // s = 240.
    const int32_t s = p * w >> 16;
    const uint32_t q = uint32_t(p * 256 >> 16);
    // fadeOut falls from 255 to 0 in the first half and fadeIn rises from 0 to 255 in the second;
    // 0xFF0000 is 255 * 65,536. Outside its own half each can turn negative, so it must not be
    // used there.
    const int32_t fadeOut = 255 - (p * 510 >> 16);
    const int32_t fadeIn = (p * 510 - 0xFF0000) >> 16;
    const TRect& anchorRect = iAnchors[iKind].iRect;
    const TRect r = anchorRect.IsEmpty() ? TRect(0, 0, w, h) : anchorRect;
    const TPoint rSize = r.Size();
    const TPoint screenOrigin(0, 0);
    aScreen.ResetClip();

    switch (iKind) {
        case 1:  // slide left
            aScreen.DrawSprite(TPoint(-s, 0), iOld, 0);
            aScreen.DrawSprite(TPoint(w - s, 0), iNew, 0);
            aScreen.DrawVLine(w - s, 0, h, KGrey);
            break;
        case 2:  // slide right
            aScreen.DrawSprite(TPoint(s, 0), iOld, 0);
            aScreen.DrawSprite(TPoint(s - w, 0), iNew, 0);
            aScreen.DrawVLine(s, 0, h, KGrey);
            break;
        case 3:  // the new screen squeezes the old one to the left
            aScreen.DrawSprite16Fast(TRect(0, 0, w - s, h), iOld, 0);
            aScreen.DrawSprite16Fast(TRect(w - s, 0, w, h), iNew, 0);
            aScreen.DrawVLine(w - s, 0, h, KBlack);
            aScreen.DrawVLine(w - s - 1, 0, h, KGrey);
            break;
        case 4:  // and to the right
            aScreen.DrawSprite16Fast(TRect(0, 0, s, h), iNew, 0);
            aScreen.DrawSprite16Fast(TRect(s, 0, w, h), iOld, 0);
            aScreen.DrawVLine(s, 0, h, KBlack);
            aScreen.DrawVLine(s - 1, 0, h, KGrey);
            break;
        case 5: {  // the new screen slides down
            DrawOldOnce(aScreen);
            const int32_t t = p * h >> 16;
            aScreen.DrawSprite(TPoint(0, t - h), iNew, 0);
            aScreen.DrawHLine(0, t - 1, w, KGrey);
            break;
        }
        case 6:  // fade to black
            if (iOld) ScaledCopy(aScreen, *iOld, 256 - q);
            break;
        case 7:  // fade from black
            ScaledCopy(aScreen, *iNew, q);
            break;
        case 8: {  // cross-fade
            if (!iOld) break;
            const int32_t width = CommonWidth(aScreen, iOld), height = CommonHeight(aScreen, iOld);
            for (int32_t y = 0; y < height && y < iNew->Height(); ++y) {
                uint16_t* to = Row(aScreen, y);
                const uint16_t* from = Row(*iOld, y);
                const uint16_t* into = Row(*iNew, y);
                for (int32_t x = 0; x < width && x < iNew->Width(); ++x) to[x] = Mixed(into[x], from[x], q);
            }
            break;
        }
        case 9:  // fade through black
            if (p <= KHalf) {
                if (iOld) ScaledCopy(aScreen, *iOld, uint32_t(fadeOut));
            } else {
                ScaledCopy(aScreen, *iNew, uint32_t(fadeIn));
            }
            break;
        case 10: {  // smear: the new screen sampled at a slowly growing step
            const int64_t total = int64_t(iNew->Width()) * iNew->Height();
            const int64_t wrap = total * 256;
            // The sampling step in 1/256 pixels, from 0 to 100. At half progress it is 50, so
            // about five screen pixels in a row share one source pixel. Even the last frame is
            // still smeared; End then draws the sharp picture.
            const int64_t increment = int64_t(p) * 100 >> 16;
            const uint16_t* pixels = Row(*iNew, 0);
            int64_t t = 0;
            for (int32_t y = 0; y < h; ++y) {
                uint16_t* to = Row(aScreen, y);
                for (int32_t x = 0; x < w; ++x) {
                    to[x] = pixels[t >> 8];
                    t += increment;
                    // One subtraction is enough, because the step is smaller than wrap for any
                    // picture that has pixels.
                    if (t >= wrap) t -= wrap;
                }
            }
            break;
        }
        case 11:
            DrawZoom(aScreen, p, r.Center(), true);
            break;
        case 12:
            DrawZoom(aScreen, p, r.Center(), false);
            break;
        case 13:
            DrawCardTurn(aScreen, p);
            break;
        case 14: case 15: {  // a band at the bottom slides out or in
            // Here the anchor's x is the height of the band, not a position; below 2 or above h it
            // means the whole screen.
            const int32_t anchorX = iAnchors[iKind].iPoint.x;
            const int32_t band = anchorX < 2 || anchorX > h ? h : anchorX;
            if (iKind == 14) {
                aScreen.DrawSprite(screenOrigin, iNew, 0);
                // With h = 272, band = 100 and half progress, top is 222: the first 50 rows of the
                // old band appear there and the rest has left the screen.
                const int32_t top = h - band + (p * band >> 16);
                aScreen.DrawSpritePart(TPoint(0, top), iOld, TPoint(0, h - band), w, h - top);
            } else {
                DrawOldOnce(aScreen);
                const int32_t top = h - (p * band >> 16);
                aScreen.DrawSpritePart(TPoint(0, top), iNew, TPoint(0, h - band), w, h - top);
            }
            break;
        }
        case 16:  // the new screen grows from the right
            DrawOldOnce(aScreen);
            aScreen.DrawSprite16Fast(TRect(w - s, 0, w, h), iNew, 0);
            aScreen.DrawVLine(w - s, 0, h, KBlack);
            aScreen.DrawVLine(w - s - 1, 0, h, KGrey);
            break;
        case 17:  // and from the left
            DrawOldOnce(aScreen);
            aScreen.DrawSprite16Fast(TRect(0, 0, s, h), iNew, 0);
            aScreen.DrawVLine(s, 0, h, KBlack);
            aScreen.DrawVLine(s - 1, 0, h, KGrey);
            break;
        case 18:
            DrawZoom(aScreen, p, iAnchors[iKind].iPoint, true);
            break;
        case 19:
            DrawZoom(aScreen, p, iAnchors[iKind].iPoint, false);
            break;
        case 20:
            DrawTiles(aScreen, p);
            break;
        case 21: case 22: {  // wipe in from the right or the left inside R
            DrawOldOnce(aScreen);
            aScreen.SetClip(r);
            const int32_t a = p * rSize.x >> 16;
            const int32_t x = iKind == 21 ? r.right - a : r.left + a;
            aScreen.DrawSprite(TPoint(iKind == 21 ? x : 2 * r.left + a - r.right, 0), iNew, 0);
            aScreen.DrawVLine(x, r.top, rSize.y, KGrey);
            // The plain draw in End doesn't reset the clip itself, so without this it would be
            // confined to R.
            aScreen.ResetClip();
            break;
        }
        case 23: {  // the old screen slides out to the right inside R
            aScreen.SetClip(r);
            aScreen.DrawSprite(TPoint(r.left, r.top), iNew, 0);
            const int32_t x = r.left + (p * rSize.x >> 16);
            aScreen.DrawSprite(TPoint(x, 0), iOld, 0);
            aScreen.DrawVLine(x, r.top, rSize.y, KGrey);
            aScreen.ResetClip();
            break;
        }
        case 24: {  // the new screen slides up from the bottom
            DrawOldOnce(aScreen);
            const int32_t t = p * h >> 16;
            aScreen.DrawSprite(TPoint(0, h - t), iNew, 0);
            aScreen.DrawHLine(0, h - t - 1, w, KGrey);
            break;
        }
        case 25:  // the old screen slides down inside R
            aScreen.SetClip(r);
            aScreen.DrawSprite(TPoint(r.left, r.top), iNew, 0);
            aScreen.DrawSprite(TPoint(0, r.top + (p * rSize.y >> 16)), iOld, 0);
            aScreen.DrawHLine(r.left, r.top, rSize.x, KGrey);
            aScreen.ResetClip();
            break;
        default:
            aScreen.DrawSprite(screenOrigin, iNew, 0);
            break;
    }
}

// Zoom out of aPoint into the anchor rectangle (aOutward: the new screen, or
// its crop, grows), or back into aPoint (the old screen shrinks away).
void CTransitionManager2D::DrawZoom(CCanvas& aScreen, int32_t aProgress, TPoint aPoint, bool aOutward) {
    const int32_t p = aProgress;
    const TRect& anchorRect = iAnchors[iKind].iRect;
    const TRect r = anchorRect.IsEmpty() ? TRect(0, 0, aScreen.Width(), aScreen.Height()) : anchorRect;
    const TPoint c = r.Center();
    const int32_t hw = r.Size().x / 2, hh = r.Size().y / 2;
    TRect rect;
    if (aOutward) {
        // The centre moves in a straight line from aPoint to the middle of the rectangle: from x
        // 40 towards 240 it is at 140 at half progress. The half sizes grow by the same fraction.
        const TPoint centre(aPoint.x + (p * (c.x - aPoint.x) >> 16), aPoint.y + (p * (c.y - aPoint.y) >> 16));
        rect = CentredRect(centre, p * hw >> 16, p * hh >> 16);
        // With a crop iOld is redrawn in each frame and must not be freed early. Without one, also
        // when it could not be made, the whole new screen is scaled into the rectangle.
        if (iCrop) {
            aScreen.DrawSprite(TPoint(0, 0), iOld, 0);
            aScreen.DrawSprite16Fast(rect, iCrop, 0);
        } else {
            DrawOldOnce(aScreen);
            aScreen.DrawSprite16Fast(rect, iNew, 0);
        }
    } else {
        const TPoint centre(c.x + (p * (aPoint.x - c.x) >> 16), c.y + (p * (aPoint.y - c.y) >> 16));
        rect = CentredRect(centre, hw - (p * hw >> 16), hh - (p * hh >> 16));
        // The shrinking picture uncovers more in each frame, so the new screen is drawn first
        // every time.
        aScreen.DrawSprite(TPoint(0, 0), iNew, 0);
        aScreen.DrawSprite16Fast(rect, iCrop ? iCrop : iOld, 0);
    }
    aScreen.DrawRect(rect, KGrey, 0);
}

// The old screen in three columns and two rows of tiles flying apart. The
// tiles follow the screen's size (a third of its width, half its height), so
// that every size is covered.
void CTransitionManager2D::DrawTiles(CCanvas& aScreen, int32_t aProgress) {
    const int32_t w = aScreen.Width(), h = aScreen.Height();
    const int32_t tileWidth = w / 3, tileHeight = h / 2;
    const int32_t dx = aProgress * tileWidth >> 16, dy = aProgress * tileHeight >> 16;
    aScreen.DrawSprite(TPoint(0, 0), iNew, 0);
    for (int32_t column = 0; column < 3; ++column) {
        const int32_t left = column * tileWidth;
        // The last column takes what the division leaves over: a width of 320 gives 106, 106 and
        // 108. The lower row does the same for an odd height.
        const int32_t width = column < 2 ? tileWidth : w - 2 * tileWidth;
        for (int32_t row = 0; row < 2; ++row) {
            const int32_t top = row * tileHeight;
            const int32_t height = row == 0 ? tileHeight : h - tileHeight;
            // The middle column has a factor of 0 and moves only up or down; the outer ones also
            // move sideways.
            const TPoint to(left + (column - 1) * dx, top + (row == 0 ? -dy : dy));
            aScreen.DrawSpritePart(to, iOld, TPoint(left, top), width, height);
        }
    }
}

// A card turning: the old screen narrows and darkens, then the new one
// widens and brightens, framed.
void CTransitionManager2D::DrawCardTurn(CCanvas& aScreen, int32_t aProgress) {
    const int32_t p = aProgress;
    const int32_t w = aScreen.Width(), h = aScreen.Height();
    const bool first = p <= KHalf;
    const int32_t inset = first ? p * (w / 2) >> 16 : w / 2 - ((p - KHalf) * (w / 2) >> 16);
    const int32_t fade = first ? 255 - (p * 510 >> 16) : (p * 510 - 0xFF0000) >> 16;
    const TRect card(inset, 0, w - inset, h);
    aScreen.FillRect(TRect(0, 0, w, h), KBlack, KFlatFill);
    const CSprite* face = first ? iOld : iNew;
    if (face) aScreen.DrawSprite16Fast(card, face, 0);
    // Doubling and capping keeps the brightness at 255 while fade is 128 or more, so the card
    // darkens only around the middle of the turn. The frame is drawn after this and is not dimmed.
    ScaleScreen(aScreen, uint32_t(2 * fade < 255 ? 2 * fade : 255));
    aScreen.DrawRect(card, KFrame, 0);
}
