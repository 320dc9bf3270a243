// CPhoneIncomingCallGadget (gadget 100): the screen that announces an
// incoming call, shown as overlay bit 8 over whatever screen is up. The
// driver answers, rejects, or with a call already active ends that one and
// takes the new one. Commands are dropped for the first second, so that a
// key meant for the screen below does not answer the call.
#pragma once
#include <cstdint>

#include "ui/framework/TitledGadget.h"

class CPhoneIncomingCallGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 100;
    static constexpr int32_t KOverlayBit = 8;
    static constexpr int32_t KArmMs = 1000;
    enum : int32_t { KBody = 10, KCaller = 11, KAnswer = 12, KReject = 13, KNoMicrophone = 14, KSwap = 15, KHotspots = 16 };

    explicit CPhoneIncomingCallGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    void Prepare() override;
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;

    // The two caller lines as drawn.
    void CallerLines(Tdes& aFirst, Tdes& aSecond) const;
    int32_t IsArmed() const { return iArmed; }

private:
    void Answer();
    void Reject();
    void DrawCaptionedImageButton(const TRect& aRect, int32_t aPressed, const char* aText, int32_t aSet,
                                  int32_t aFrame);

    int64_t iStart = 0;
    int32_t iArmed = 0;
};
