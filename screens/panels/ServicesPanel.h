// CQuoretPanel: the panel in which the panel status screen summarises the
// online services along the route: traffic, fuel prices, safety cameras and
// weather, each a section with an icon, a title and one or two lines. While
// there is no route, or the services have not answered, it shows a waiting
// view with a spinner. The owner decides the state and writes the texts;
// the panel picks its sections (at most three), lays them out, draws them,
// follows which one the pointer presses and tells what a point hits
// (ItemAt).
#pragma once
#include <cstdint>

#include "screens/panels/Panel.h"

// The kinds of a section, in the order they are offered.
enum TServiceSection : int32_t {
    EServiceTraffic = 0,
    EServiceFuel = 1,
    EServiceCameras = 2,
    EServiceWeather = 3,
};

class CQuoretPanelSettings : public CTitledPanelSettings {
public:
    static constexpr int32_t KMaxSections = 3;
    CQuoretPanelSettings() { CQuoretPanelSettings::Reset(); }
    void Reset() override;

    int32_t iWaitingForRoute = 0;
    int32_t iWaitingForServices = 1;
    int32_t iAllUnavailable = 0;
    int32_t iHasTraffic = 0, iHasFuel = 0, iHasCameras = 0, iHasWeather = 0;
    int32_t iSectionHotspot[KMaxSections] = {-1, -1, -1};  // the owner's touch areas (test scripts)
};

class CQuoretPanelValues : public CTitledPanelValues {
public:
    CQuoretPanelValues() { CQuoretPanelValues::Reset(); }
    // Texts empty, every section waiting, none unavailable, the camera
    // section shown, no weather image.
    void Reset() override;

    Tbuf<100> iWaitingTitle;
    Tbuf<128> iWaitingText;
    struct TTraffic {
        int32_t iWaiting, iUnavailable;
        Tbuf<100> iTitle;
        Tbuf<128> iLine1, iLine2;
    } iTraffic;
    struct TFuel {
        int32_t iWaiting, iUnavailable;
        Tbuf<100> iTitle;
        Tbuf<128> iLine1;
    } iFuel;
    struct TCameras {
        int32_t iHidden;  // the section is left out
        int32_t iWaiting, iUnavailable;
        Tbuf<100> iTitle;
        Tbuf<128> iLine1, iLine2;
    } iCameras;
    struct TWeather {
        int32_t iWaiting, iUnavailable;
        Tbuf<100> iTitle;
        TPanelImage iImage;
        Tbuf<128> iLine1, iLine2;
    } iWeather;
};

class CQuoretPanel : public CTitledPanel {
public:
    static constexpr int32_t KMaxSections = CQuoretPanelSettings::KMaxSections;
    static constexpr int32_t KSectionIcons = 425;
    static constexpr int32_t KSpinnerImages = 196;

    using CTitledPanel::CTitledPanel;
    const char* SkinName() const override { return "Brasket_CQuoretPanel"; }
    void SetSettings(CPanelSettings* aSettings) override;
    void Draw(CSprite* aTarget) override;
    int32_t DescribeForScript(CInfoForScript& aWriter) override;
    int32_t HandlePointerDown(const TPoint& aPoint) override;
    int32_t HandlePointerUp(const TPoint& aPoint) override;
    int32_t HandlePointerMove(const TPoint& aPoint) override;
    void DrawHotspotOutlines() override;
    void Layout() override;
    virtual void DescribeHotspotsForScript(CInfoForScript& aWriter);

    // The kind of the section under a point; -1 in the waiting view or off
    // every section.
    int32_t ItemAt(const TPoint& aPoint) const;
    // A section's title; "InvalidTitle" for an index or kind out of range.
    const char* SectionTitle(int32_t aIndex) const;
    // The waiting view: waiting for the route or the services, or every
    // service unavailable.
    bool IsWaiting() const;

    int32_t SectionCount() const { return iSectionCount; }
    int32_t SectionKind(int32_t aIndex) const { return iSections[aIndex].iKind; }
    int32_t SectionLines(int32_t aIndex) const { return iSections[aIndex].iLines; }
    const TRect& SectionRect(int32_t aIndex) const { return iSections[aIndex].iRect; }
    int32_t SectionPressed(int32_t aIndex) const { return iSections[aIndex].iPressed; }
    const TRect& SpinnerRect() const { return iSpinnerRect; }
    const TPoint& SpinnerOffset() const { return iSpinnerOffset; }
    const TRect& WaitingTextRect() const { return iWaitingTextRect; }
    const TPoint& WaitingTextOffset() const { return iWaitingTextOffset; }
    // The spinner's frame now (6 to 17, one step every 333 ms).
    static int32_t SpinnerFrame();

private:
    struct TSection {
        int32_t iKind = -1;
        int32_t iLines = 0;
        TRect iRect;
        int32_t iPressed = 0;
        TPanelImage iIcon;
        TRect iTitleRect;
        TRect iLineRect[2];
        TPoint iWeatherPoint;
    };
    const CQuoretPanelSettings* ServicesSettings() const;
    CQuoretPanelValues* Values() const;
    void LayoutSections();
    void LayoutWaiting();
    void LayoutSection(TSection& aSection, TRect aInner);
    void LayoutHeader(TSection& aSection, TRect& aInner, const Tdes& aTitle);
    void LayoutLine(TRect& aOut, TRect& aInner, const Tdes& aText);
    void DrawSection(const TSection& aSection);
    void DrawSpinner(const TPoint& aAt);
    // The section's texts and flags in the values.
    struct TSectionTexts {
        const Tdes* iTitle = nullptr;
        const Tdes* iLines[2] = {};
        int32_t iWaiting = 0, iUnavailable = 0, iHidden = 0;
    };
    TSectionTexts Texts(int32_t aKind) const;

    int32_t iSectionCount = 0;
    TSection iSections[KMaxSections];
    int32_t iImageSet = -1, iTwoLine = -1, iThreeLine = -1, iTwoLinePressed = -1, iThreeLinePressed = -1;
    int32_t iFocusedSection = 0;
    int32_t iHeadingColour = 0, iTextColour = 0, iDimColour = 0;
    int32_t iHeaderFont = 1, iLineFont = 2;
    int32_t iWaitingTitleFont = 2, iWaitingTextFont = 2;
    TRect iWaitingTitleRect, iWaitingTextRect, iSpinnerRect;
    TPoint iWaitingTitleOffset, iWaitingTextOffset, iSpinnerOffset;
};
