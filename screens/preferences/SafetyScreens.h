// Two small screens around safe driving: the switch for one point-of-
// interest category's warning (62), which the POI menu opens before it
// stores a category's warning, and the responsibility notice (240), which
// the route status shows after a successful planning run when asked to.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/text/Tdes.h"
#include "screens/html/HtmlBrowserRecord.h"
#include "ui/generic/QueryDialog.h"
#include "ui/generic/SliderGadget.h"

// 62: one slider from 0 to 100 in one step, used as an off/on switch. The
// title button writes 1 or 0 into the record's flag word; Back writes
// nothing.
class CSetPoiwarnerFlags : public CGenericSliderGadget {
public:
    static constexpr int32_t KGadgetNumber = 62;
    enum : int32_t { KOff = 0, KOn = 1, KFromFlag = 2 };

    explicit CSetPoiwarnerFlags(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsPoiWarnerFlags); }
    void OnSliderButton(int32_t aHotspot) override;
    void OnValueChanged(int32_t aRow, int32_t aValue) override;

    int32_t Mode() const { return iMode; }

private:
    TParamsPoiWarnerFlags* iRecord = nullptr;  // not owned
    int32_t iMode = KFromFlag;
};

// 240: the responsibility notice. Normally a query with one answer; in
// language 28 with bit 0 of settings word 286 an HTML page of the notice in
// the browser (178), whose closing leaves this screen as well.
class CSafetyReminder : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 240;
    static constexpr int32_t KBrowserGadget = 178;
    static constexpr int32_t KBrowserCode = -916274;

    // What the browser is opened with: the page, its style, the title text
    // of its button, the screen size and its own flag.
    // The page and the browser's record that points at it.
    struct TBrowserPage {
        std::string iPage;
        TParamsHtmlBrowserGadget iRecord;
    };

    explicit CSafetyReminder(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    int32_t HandleCommand(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    int32_t IsPageMode() const { return iPageMode; }
    const TBrowserPage& Page() const { return iBrowser; }
    // The notice as an HTML page for a screen of that size, in the theme's
    // colours (-1 for a colour the theme lacks).
    static void BuildPage(int32_t aWidth, int32_t aHeight, int32_t aNight, int32_t aBackground, int32_t aText,
                          const char* aTitle, std::string& aOut);

private:
    TParamsQueryGadget iQuery;
    TBrowserPage iBrowser;
    int32_t iPageMode = 0;
};
