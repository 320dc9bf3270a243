// The notices of device events, shown as overlays over whatever screen is
// up (answering ends the overlay and the screen beneath returns): the USB
// question (gadget 118), the newer traffic receiver connected (244) and
// the map too old for it (245), an accessory that is not supported (119),
// and the owner's information (78) that the start-up shows when the
// owner has written it down.
#pragma once
#include <cstdint>

#include "ui/generic/QueryDialog.h"

class CUSBGadget : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 118;
    static constexpr int32_t KOverlayBit = 0x1;
    static constexpr int32_t KWordUsbAnswer = 930;

    explicit CUSBGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t IsUsableInLockMode() override { return 0; }

protected:
    // The question and its argument (the argument's text is formatted in).
    void StartQuestion(int32_t aQuestion, int32_t aArgument);
    // The answer keys after the handedness swap: -1 back, 1 yes, 0 others.
    int32_t Answer(int32_t aCode) const;

    TParamsQueryGadget iOwnParams;
    Tbuf<256> iQuestion;
};

class CUSBEbbrinGadget : public CUSBGadget {
public:
    static constexpr int32_t KGadgetNumber = 244;
    static constexpr int32_t KOverlayBit = 0x4000;

    explicit CUSBEbbrinGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    int32_t HandleCommand(int32_t aCode) override;
    // The tutorial page the yes answer opens.
    int32_t TutorialPage();

private:
    int32_t iTutorialPage = 0;
};

class CUSBEbbrinIncorrectMapGadget : public CUSBGadget {
public:
    static constexpr int32_t KGadgetNumber = 245;
    static constexpr int32_t KOverlayBit = 0x20000;

    explicit CUSBEbbrinIncorrectMapGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    int32_t HandleCommand(int32_t aCode) override;
};

class CAccessoryUnsupportedGadget : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 119;
    static constexpr int32_t KOverlayBit = 0x400000;

    explicit CAccessoryUnsupportedGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t IsUsableInLockMode() override { return 1; }

private:
    TParamsQueryGadget iOwnParams;
    Tbuf<128> iAccessory;
};

class CUserInfoGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 78;
    static constexpr int32_t KOverlayBit = 0x40000;
    static constexpr int32_t KOwnerWords[4] = {689, 708, 727, 746};
    enum : int32_t { KBody = 10, KText = 11 };

    explicit CUserInfoGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    void Prepare() override;
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    int32_t IsUsableInLockMode() override { return 0; }

    const Tdes& OwnerText() const { return iText; }
    int32_t TextFont() const { return iFont; }

private:
    void End();

    Tbuf<300> iText;
    int32_t iFont = 4;
};
