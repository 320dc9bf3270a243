// CShowBmpGadget (gadget 161): the full-screen picture with a caption that
// a text test script shows as a slide (overlay bit 4). The picture comes
// from the script's slide interface, optionally dissolving in over a
// number of passes; a caption's leading "+", "-", "<" and ">" change its
// size, outline and colours. Any command ends the slide.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "ui/framework/TitledGadget.h"

class CSprite;

// The caption's style: the text after the leading control characters, the
// font size index and the two palette colours with the outline switch.
struct TCaptionStyle {
    int32_t iSize = 7;
    int32_t iMain = 215;
    int32_t iSecond = 0;
    int32_t iOutline = 0;
    int32_t iSkip = 0;  // control characters at the start
    static TCaptionStyle Parse(const Tdes& aCaption, int32_t aFirstPixelColour);
};

class CShowBmpGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 161;
    static constexpr int32_t KOverlayBit = 4;
    enum : int32_t { KClient = 10 };

    explicit CShowBmpGadget(CGameEnvironment* aEnvironment);
    ~CShowBmpGadget() override;

    void Start(void* aParameters) override;
    void Prepare() override { Layout(); }
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;

    const CSprite* Picture() const { return iPicture; }
    int32_t Dissolving() const { return iDissolve; }

private:
    void TakeSlide();
    void DrawPicture();
    void DrawCaption();

    Tbuf<512> iFile;
    CSprite* iPicture = nullptr;
    int32_t iDissolve = 0;
    int32_t iStep = 1;
    int32_t iDuration = 0;
    int64_t iStart = 0;
};
