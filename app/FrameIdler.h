// The active object that turns every scheduler pass into one frame of the
// user interface; its result tells the host whether to go on.
#pragma once
#include "foundation/active/Active.h"

class CGameEnvironment;

class CGameFrameIdler : public COSALActive {
public:
    explicit CGameFrameIdler(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}
    Tptr Name() const override { return Tptr("CGameFrameIdler"); }
    void DoCancel() override {}
    // Re-arms for the next pass, runs the environment's frame and stores
    // whether to go on as the bridge's keep-running flag.
    void RunL() override;
    void Suspend() override {}
    void Resume() override {}
    bool RunsWhenRestricted() const override { return true; }

private:
    CGameEnvironment* iEnvironment;  // not owned
};
