// The stepper screens' result panels: CGenericStepperPanel shows the item a
// stepper stands on beside its map preview (a main text, an optional second
// text and a row of up to three image buttons with labels under them);
// CSearchResultsStepperPanel adds the rating line with its stars of a local
// search result.
#pragma once
#include <cstdint>

#include "screens/panels/Panel.h"

class CGenericStepperPanelSettings : public CTitledPanelSettings {
public:
    static constexpr int32_t KMaxButtons = 3;
    CGenericStepperPanelSettings() { CGenericStepperPanelSettings::Reset(); }
    // The titled reset, then no buttons.
    void Reset() override;

    TPanelImage iButtonImage[KMaxButtons];  // set -1 ends the list
    Tbuf<64> iButtonLabel[KMaxButtons];
    int32_t iButtonCommand[KMaxButtons] = {-1, -1, -1};  // the owner's touch-area command
};

class CSearchResultsStepperPanelSettings : public CGenericStepperPanelSettings {};

class CGenericStepperPanelValues : public CTitledPanelValues {
public:
    CGenericStepperPanelValues() { CGenericStepperPanelValues::Reset(); }
    void Reset() override;

    Tbuf<256> iFirstText;
    Tbuf<256> iSecondText;  // may be empty
    int32_t iPressed[CGenericStepperPanelSettings::KMaxButtons] = {};  // on a gradient background
    int32_t iDimmed[CGenericStepperPanelSettings::KMaxButtons] = {};   // the image in a darker look
};

class CSearchResultsStepperPanelValues : public CGenericStepperPanelValues {
public:
    CSearchResultsStepperPanelValues() { CSearchResultsStepperPanelValues::Reset(); }
    void Reset() override;

    Tbuf<128> iRatingText;
    int32_t iStarFrame = -1;  // -1: no rating shown
};

class CGenericStepperPanel : public CTitledPanel {
public:
    static constexpr int32_t KMaxButtons = CGenericStepperPanelSettings::KMaxButtons;

    using CTitledPanel::CTitledPanel;
    const char* SkinName() const override { return "Brasket_CGenericStepperPanel"; }
    void Draw(CSprite* aTarget) override;
    int32_t DescribeForScript(CInfoForScript& aWriter) override;
    void Layout() override;
    // The touch rectangle of the button with that command, moved by the
    // button offset: 1, or 0 when no button has it.
    virtual int32_t GetButtonRect(int32_t aCommand, TRect& aOut) const;

    int32_t ButtonCount() const { return iButtonCount; }
    int32_t Gap() const { return iGap; }
    const TRect& ButtonImageRect(int32_t aIndex) const { return iButtonImageRect[aIndex]; }
    const TRect& ButtonLabelRect(int32_t aIndex) const { return iButtonLabelRect[aIndex]; }
    const TRect& ButtonRowRect() const { return iButtonRow; }
    const TPoint& ButtonOffset() const { return iButtonOffset; }
    const TPoint& TextOffset() const { return iTextOffset; }
    const TRect& FirstTextRect() const { return iFirstRect; }
    const TRect& SecondTextRect() const { return iSecondRect; }

protected:
    const CGenericStepperPanelSettings* StepperSettings() const;
    const CGenericStepperPanelValues* StepperValues() const;
    void LayoutTexts();
    void LayoutButtons();
    // The texts and the buttons (the stepper's own drawing between its
    // begin and end).
    void DrawStepper(CSprite* aTarget);

    TRect iFirstRect;
    int32_t iFirstColour = 0, iFirstFont = 0;
    TRect iSecondRect;
    int32_t iSecondColour = 0, iSecondFont = 0;
    TPoint iTextOffset;
    int32_t iGap = 2;
    int32_t iButtonCount = 0;
    TRect iButtonImageRect[KMaxButtons];
    TRect iButtonLabelRect[KMaxButtons];
    TRect iButtonRow;
    TRect iButtonTouch[KMaxButtons];
    TPoint iButtonOffset;
    int32_t iLabelColour = 0, iLabelFont = 0;
};

class CSearchResultsStepperPanel : public CGenericStepperPanel {
public:
    static constexpr int32_t KStarImages = 216;

    using CGenericStepperPanel::CGenericStepperPanel;
    const char* SkinName() const override { return "Brasket_CSearchResultsStepperPanel"; }
    void Draw(CSprite* aTarget) override;
    void Layout() override;
    int32_t DescribeForScript(CInfoForScript& aWriter) override;

    const TRect& RatingRect() const { return iRatingRect; }
    const TRect& StarRect() const { return iStarRect; }
    const TPoint& RatingOffset() const { return iRatingOffset; }

private:
    const CSearchResultsStepperPanelValues* ResultValues() const;
    void LayoutRating();

    TRect iRatingRect;
    int32_t iRatingFont = 0;
    int32_t iRatingColour = 0;
    TRect iStarRect;
    TPoint iRatingOffset;
};
