// CAboutBox (gadget 42): what this unit is and runs (the device identity,
// the version, the language, the open map with its versions), fitted to the
// screen, with the copyright and credits page (an HTML page in the HTML
// browser, the map data's credit among them), the GSM status screen when
// the unit has a modem, and the legal warning. On a diagnostic unit (the
// marker "CacheBuilder.txt") a status line follows the map's loading and
// its correction index. A hidden double tap in the top-right corner offers
// the route demonstration.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "screens/html/HtmlBrowserRecord.h"
#include "ui/framework/TitledGadget.h"
#include "ui/generic/QueryDialog.h"

class CAboutBox : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 42;
    enum : int32_t { KBody = 10, KHotspots = 11 };
    enum : int32_t {
        KResultDemoQuestion = 1736838, KResultDemoSpeed = 1736839, KResultCopyright = 1736840,
        KResultGsmStatus = 1736841, KResultTip = -916273
    };
    enum : int32_t { KGadgetTip = 110, KGadgetLegal = 121, KGadgetDemoSpeed = 122, KGadgetGsmStatus = 211 };
    static constexpr int32_t KPageSize = 4096;
    static constexpr int32_t KMainTextSize = 640;

    explicit CAboutBox(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    void Prepare() override;
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t IsUsableInLockMode() override { return 1; }
    int32_t PointerUp(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;

    // The version text: "9.510.1234792.103".
    static void VersionText(Tdes& aOut);
    // The main text of the body, its lines split by "|".
    void BuildMainText(Tdes& aOut);
    // The copyright and credits page (HTML).
    void BuildCopyrightPage(Tdes& aOut);
    // The diagnostic status line; empty when it is off.
    void BuildStatusLine(Tdes& aOut);
    int32_t StatusLineOn() const { return iStatusLine; }
    int32_t HasModem() const;
    // The fit of the body to the canvas: margins, the two font sizes and
    // where the background picture goes (the body's corner: -1, -1).
    struct TFit {
        int32_t iMarginX, iMarginY, iMainFont, iSecondFont;
        TPoint iPicture;
        int32_t iWebFontStep;
    };
    static TFit FitOfCanvas(int32_t aWidth, int32_t aHeight, int32_t aChinaMap);
    const TParamsHtmlBrowserGadget& CopyrightRecord() const { return iPage; }
    const Tdes& CopyrightText() const { return iPageText; }
    int32_t CornerTaps() const { return iCornerTaps; }

private:
    void DrawBody();
    void OpenCopyright();
    void OpenGsmStatus();
    void OnDemoAnswer();
    int32_t StatusValue();
    int32_t ChinaMap() const;
    void DrawChinaCredits(const TRect& aArea, int32_t aFont, int32_t& aTop);

    int32_t iCornerTaps = 0;
    int32_t iStatusLine = 0;
    int32_t iLastStatus = -1;
    TParamsQueryGadget iQuestion;
    int32_t iDemoSpeed = 0;  // the demonstration-speed screen's word
    TParamsHtmlBrowserGadget iPage;
    Tbuf<KPageSize> iPageText;
};
