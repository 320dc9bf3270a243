// Screen transitions: when the current screen changes, the change is
// animated for a short time (125 to 350 ms) from a snapshot of the old
// screen and one of the new: slides, squeezes, fades, zooms, wipes, tiles.
//
// Kinds 1 to 25 are the animations, 26 picks one of them at random, 27 to 37
// stand for others (remapped), 0 is none. Screens may leave an anchor point
// or rectangle for the next transition of a kind (where a zoom starts, which
// area a wipe covers); an anchor is used once. Progress is a 16.16 fraction
// (0 to 65,536) of the kind's duration on the process clock.
//
// The controller of the screens drives it: OnScreenChange when the current
// screen changes, CaptureNewScreen after the new screen was first drawn,
// Step once per frame while IsRunning.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"

class CCanvas;
class CPNDFeatures;
class CSprite;

// What the transitions need of the environment and the screen controller.
class MTransitionHost {
public:
    virtual CCanvas* ScreenCanvas() = 0;  // the 16-bit screen
    virtual int32_t IsTestScriptRunning() = 0;
    // The user-interface manager's client is active: no animation then.
    virtual int32_t IsUIManagerActive() = 0;
    // The controller's flag that a transition is under way.
    virtual void SetTransitionFlag(int32_t aOn) = 0;

protected:
    ~MTransitionHost() = default;
};

// The kind of transition from screen aFrom to screen aTo; 0 for none.
int32_t ChooseTransitionKind(int32_t aFrom, int32_t aTo);

class CTransitionManager : public CBase {
public:
    static constexpr int32_t KKindCount = 38;
    static constexpr int32_t KRandomKind = 26;
    // Per kind: its duration and the anchors screens leave for it.
    struct TAnchor {
        int32_t iDuration;
        TPoint iPoint;
        TRect iRect;
    };

    explicit CTransitionManager(MTransitionHost* aHost);

    // Starts the kind the two screens ask for: 1, or 0 with none (also from
    // screen -1, the start).
    virtual int32_t OnScreenChange(int32_t aFrom, int32_t aTo);
    // Starts kind aKind unless one is under way; a running test script ends
    // any transition instead.
    virtual void Start(int32_t aKind);
    virtual int32_t IsRunning() { return iRunning; }
    virtual void Begin();
    // Back to idle; the kind's anchors are cleared.
    virtual void End();
    // After the new screen was drawn: 1 when it was taken as the new snapshot.
    virtual int32_t CaptureNewScreen() = 0;
    // One frame: 0 only while there is no new snapshot yet.
    virtual int32_t Step() = 0;

    // Kinds above 26 store their anchors under the kind they stand for.
    void SetAnchorPoint(int32_t aKind, int32_t aX, int32_t aY);
    void SetAnchorRect(int32_t aKind, const TRect& aRect);

    int32_t Kind() const { return iKind; }
    int64_t StartTime() const { return iStartTime; }
    const TAnchor& Anchor(int32_t aKind) const { return iAnchors[aKind]; }
    // The kind a requested kind runs as (0 for a number outside 0 to 37).
    int32_t Remapped(int32_t aKind) const;

protected:
    MTransitionHost* iHost;
    int32_t iKind = 0;
    int32_t iRunning = 0;
    int64_t iStartTime = 0;  // 0: the first frame is still to come
    int32_t iRemap[11] = {8, 8, 0, 0, 0, 0, 0, 21, 23, 21, 22};
    TAnchor iAnchors[KKindCount] = {};
};

// The transitions drawn in software onto the screen canvas.
class CTransitionManager2D : public CTransitionManager {
public:
    explicit CTransitionManager2D(MTransitionHost* aHost) : CTransitionManager(aHost) {}
    ~CTransitionManager2D() override { FreeSnapshots(); }

    void Begin() override;
    void End() override;
    int32_t CaptureNewScreen() override;
    int32_t Step() override;

    const CSprite* OldScreen() const { return iOld; }
    const CSprite* NewScreen() const { return iNew; }
    const CSprite* AnchorCrop() const { return iCrop; }

private:
    CSprite* Snapshot(CCanvas& aScreen);
    void TakeCrop(CCanvas& aScreen);
    void FreeSnapshots();
    void DrawFrame(CCanvas& aScreen, int32_t aProgress);
    void DrawOldOnce(CCanvas& aScreen);
    void DrawZoom(CCanvas& aScreen, int32_t aProgress, TPoint aPoint, bool aOutward);
    void DrawTiles(CCanvas& aScreen, int32_t aProgress);
    void DrawCardTurn(CCanvas& aScreen, int32_t aProgress);

    CSprite* iOld = nullptr;
    CSprite* iNew = nullptr;
    CSprite* iCrop = nullptr;
    int64_t iLastStepTime = -1;  // the clock at the last frame drawn
};

// The controller's transition manager: null unless the device has animated
// screen transitions (feature 215).
CTransitionManager2D* CreateTransitionManager(CPNDFeatures& aFeatures, MTransitionHost* aHost);
