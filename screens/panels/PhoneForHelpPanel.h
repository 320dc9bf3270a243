// CPhoneForHelpPanel: the where-am-I screen's panel for a place that can
// help: its description, its phone number and, when the place's direction
// is known, an arrow that points towards it relative to the direction of
// travel. It takes no pointer events.
#pragma once
#include <cstdint>

#include "screens/panels/Panel.h"

class CPhoneForHelpPanelSettings : public CPanelSettings {
public:
    TPanelImage iIcon;  // kept for the owner; the panel does not read it
};

class CPhoneForHelpPanelValues : public CPanelValues {
public:
    CPhoneForHelpPanelValues() { CPhoneForHelpPanelValues::Reset(); }
    void Reset() override {
        iDescription.SetLength(0);
        iNumber.SetLength(0);
        iRelativeBearing = -1;
        iFix = 0;
        iArrow = 0;
    }
    Tbuf<256> iDescription;  // up to two lines
    Tbuf<256> iNumber;       // one line
    // The direction of travel less the bearing of the place, hundredths of
    // a degree, 0 to 36000 (9000: the place lies 90 degrees to the left).
    int32_t iRelativeBearing = -1;
    int32_t iFix = 0;    // the position is valid: a white arrow
    int32_t iArrow = 0;  // the arrow area is shown left of the texts
};

class CPhoneForHelpPanel : public CPanel {
public:
    static constexpr int32_t KArrowImageSet = 143;
    static constexpr int32_t KArrowImageFrame = 2;

    using CPanel::CPanel;
    const char* SkinName() const override { return "Brasket_CPhoneForHelpPanel"; }
    void Draw(CSprite* aTarget) override;
    int32_t DescribeForScript(CInfoForScript& aWriter) override;
    void Layout() override;

    // The arrow's four corners around (0, 0) for a relative bearing: an
    // arrow head turned clockwise by the direction of the place.
    static void ArrowPoints(int32_t aRelativeBearing, TPoint aOut[4]);
    // The angle the arrow is turned by, hundredths of a degree.
    static int32_t ArrowAngle(int32_t aRelativeBearing);

    const TRect& ArrowRect() const { return iArrowRect; }
    const TRect& DescriptionRect() const { return iDescriptionRect; }
    const TRect& NumberRect() const { return iNumberRect; }
    const TPoint& DescriptionOffset() const { return iDescriptionOffset; }
    const TPoint& NumberOffset() const { return iNumberOffset; }

private:
    const CPhoneForHelpPanelValues* Values() const;
    void LayoutContent();
    void DrawArrow(const TRect& aRect);

    TRect iArrowRect;
    TRect iDescriptionRect;
    int32_t iDescriptionFont = -1;
    int32_t iDescriptionColour = 0;
    TPoint iDescriptionOffset;
    TRect iNumberRect;
    int32_t iNumberFont = -1;
    int32_t iNumberColour = 0;
    TPoint iNumberOffset;
};
