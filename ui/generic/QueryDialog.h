// The one dialog screen of the system (gadget 24): a question, warning,
// error or progress message with up to three answer buttons, an optional
// image or animation, an optional progress bar, an optional count-down row
// and an optional time-out. The opener describes the dialog in a
// TParamsQueryGadget, opens the dialog with it and reads the answer back
// from the same record in its ChildResult.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "ui/framework/TitledGadget.h"
#include "ui/generic/OptionsGadget.h"

class CSprite;

// An optional observer of a dialog (not owned by the record).
class IQueryGadgetEventHandler {
public:
    virtual ~IQueryGadgetEventHandler() = default;
    virtual int32_t OnQueryCommand(int32_t aCode) = 0;
    virtual void OnQueryEvent(int32_t /*aValue*/) {}
};

class TParamsQueryGadget {
public:
    // Dialog kind bits.
    static constexpr int32_t KError = 1;
    static constexpr int32_t KSingleContinue = 2;
    static constexpr int32_t KWarningHeading = 4;
    static constexpr int32_t KBusy = 8;
    static constexpr int32_t KNeutral = 16;
    // Colour slots.
    enum : int32_t { KBackground, KMessage, KHeadingColour, KReserved, KNegativeButton, KAffirmativeButton, KThirdButton };

    TParamsQueryGadget();
    virtual ~TParamsQueryGadget() = default;

    void Init(int32_t aKind, int32_t aFlags, int32_t aMessageTextId, int32_t aHeadingTextId, const char* aText1,
              const char* aText2, const char* aText3);
    void Set(int32_t aFlags, int32_t aMessageTextId, int32_t aHeadingTextId, const char* aText1, const char* aText2) {
        Init(0, aFlags, aMessageTextId, aHeadingTextId, aText1, aText2, nullptr);
    }
    // The texts are copied into static buffers (one for the one-text form,
    // two for the two-text form): a later call of the same form overwrites
    // the text of an earlier dialog.
    void InitWithText(int32_t aKind, int32_t aFlags, int32_t aMessageTextId, int32_t aHeadingTextId, const Tdes& aText);
    void InitWithTexts(int32_t aKind, int32_t aFlags, int32_t aMessageTextId, int32_t aHeadingTextId,
                       const Tdes& aText1, const Tdes& aText2);
    void SetWithText(int32_t aFlags, int32_t aMessageTextId, int32_t aHeadingTextId, const Tdes& aText) {
        InitWithText(0, aFlags, aMessageTextId, aHeadingTextId, aText);
    }
    void SetAnimation(int32_t aImageSet, int32_t aFirstFrame, int32_t aFrameCount, int32_t aFit);

    int32_t HasAffirmative() const { return iAffirmativeText >= 0 || iAffirmativeLiteral; }
    int32_t HasNegative() const { return iNegativeText >= 0 || iNegativeLiteral; }
    int32_t HasThird() const { return iThirdText >= 0 || iThirdLiteral; }

    int32_t iReserved[2] = {};
    int32_t iFlags = 0;
    int32_t iCompact = 0;
    int32_t* iProgress = nullptr;  // 0..100, not owned
    int32_t iTimeOut = -1;         // seconds after the start; -1 none
    int32_t iTimeOutAnswersBack = 1;
    uint16_t iElapsedDots = 0;
    uint16_t iDotCount = 10;
    uint16_t iDotSpacing = 20;
    int32_t iCountDownShown = 0;
    int32_t iMessageText = -1;
    int32_t iFootnoteText = -1;
    int32_t iHeadingText = -1;
    int32_t iAffirmativeText = 4;
    int32_t iNegativeText = 5;
    int32_t iThirdText = -1;
    int32_t iBusyTitleText = -1;
    const char* iAffirmativeLiteral = nullptr;
    const char* iNegativeLiteral = nullptr;
    const char* iThirdLiteral = nullptr;
    int32_t iTapNeedsButton = 0;
    const char* iText[3] = {};
    const char* iHeadingLiteral = nullptr;
    const char* iFootnoteLiteral = nullptr;
    uint8_t iColours[7] = {};
    int32_t iTint[3] = {};
    int32_t iBandSide = 0;
    int32_t iBandSize = 0;
    int32_t iBandImage[2] = {};
    int32_t iCancelledOnAnswer = 0;
    int32_t iAnswerMessageText = -1;
    int32_t iAnimationFrames = 0;
    int32_t iAnimationSet = 0;
    int32_t iAnimationFirst = 0;
    int32_t iFitImage = 1;
    const CSprite* iSprite = nullptr;
    int32_t iAnswerAffirmative = 0;
    int32_t iAnswerCancelled = 0;
    int32_t iAnswerIndex = 0;
    IQueryGadgetEventHandler* iEventHandler = nullptr;
    int32_t iMessageAlignment = 2;
    int32_t iKind = 0;
};

class CGenericQueryGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 24;
    enum : int32_t {
        KDots = 9,
        KBody = 10,
        KMessageArea = 11,
        KMessageText = 12,
        KButtonBand = 13,
        KNegative = 14,
        KAffirmative = 15,
        KImage = 17,
        KImageBand = 18,
        KProgressBar = 19,
        KThird = 20,
    };

    // A capacity of -1 means 21.
    CGenericQueryGadget(CGameEnvironment* aEnvironment, int32_t aHotspotCapacity = -1);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsQueryGadget); }
    void Prepare() override {}
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void Close() override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;
    // The dialog answers by hardware buttons too.
    int32_t IsUsableInLockMode() override { return 1; }

    virtual void FormatQuestionText(Tdes& aOut);
    virtual void AnswerNegative();
    virtual void AnswerAffirmative();
    virtual void AnswerThird();
    virtual void OnCornerTap(const TPoint& aPoint);

    TParamsQueryGadget* Params() const { return iParams; }
    int32_t ButtonCount() const { return iButtonCount; }
    int32_t Focus() const { return iFocus; }
    int32_t MessageFontSize() const { return iMessageFontSize; }
    int32_t QueryButtonFontSize() const { return iQueryButtonFontSize; }
    int32_t ImageBandHeight() const { return iImageBandHeight; }
    // The closing screen transition picked by the last Close.
    int32_t ClosingTransition() const { return iClosingTransition; }
    // The colour in which the progress value is written.
    static int32_t ProgressTextColour(int32_t aValue) { return aValue > 59 ? 120 : 220; }
    // The colour of the progress bar's filled part over a body of the given
    // colours (palette indexes): grey 220 where that stands out from the body
    // and from the empty part, else the shade that stands out most.
    static int32_t ProgressFillColour(const int32_t* aBody, int32_t aCount);
    // Sum of the channel differences of two palette colours.
    static int32_t ColourDistance(int32_t aFirst, int32_t aSecond);

protected:
    int32_t HardwareNavigation() const { return LockMode() == 1; }
    void LayoutBusy();
    void DrawBusy();
    void DrawMessage();
    void DrawButtons();
    void DrawImage();
    void DrawProgress();
    void DrawDots();
    void ShowFocus();
    void AnswerMessage();

    int64_t iStartTime = 0;
    int64_t iAnimationPhase = 0;
    int32_t iShownProgress = -1;
    TParamsQueryGadget* iParams = nullptr;  // not owned
    Tbuf<1250> iMessage;
    int32_t iQueryButtonFontSize = 5;
    int32_t iMessageFontSize = 6;
    int32_t iButtonCount = 0;
    int32_t iFocus = 0;
    int32_t iDimmed = 0;
    int32_t iTransitionFlag = 0;  // a subclass asks for the plain closing transition
    int32_t iImageBandHeight = 0;
    int32_t iClosingTransition = 0;
    int32_t iBusyLayout = 0;
};

// The offer to change maps when the vehicle has left the loaded map
// (gadget 247, shown as an overlay by the map-coverage check): with one
// covering map the dialog names it and loads it on the affirmative answer;
// with several the user picks one of them in the single choice first.
class CAutoMapSwitchGadget : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 247;
    static constexpr int32_t KOverlayBit = 0x10000;
    static constexpr int32_t KChooseMapCode = 247;  // the result code of the map choice

    explicit CAutoMapSwitchGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    int32_t HandleCommand(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    const TParamsChoiceGadget& Choice() const { return iChoice; }

private:
    void EndOffer();
    void OfferCoveringMaps();

    TParamsQueryGadget iOwnParams;
    Tbuf<256> iMapName;
    Tbuf<256> iMapFolder;
    TParamsChoiceGadget iChoice;
    Tbuf<128> iChoiceNames[TParamsChoiceGadget::KMaxSingleChoice];
};
