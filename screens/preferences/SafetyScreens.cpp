/*
 * Runs two screens built on ready-made gadgets: a single slider bound to a flag in the opener's
 * record, and a notice shown either as a query or as an HTML page in a child browser. The switch
 * takes its first position from the flag in Start, notes slider moves in iMode and stores the
 * result when the title button is pressed. The notice chooses its form in Start and keeps the
 * choice in iPageMode, which HandleCommand consults later. In page form the text goes through
 * BuildPage into iBrowser, and the child's result closes the notice.
 */
#include "screens/preferences/SafetyScreens.h"

#include <cctype>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "ui/framework/GadgetTheme.h"

namespace {

constexpr int32_t KTextFinished = 9;
constexpr int32_t KTextPoiWarning = 739;    // StrPoiWarning
constexpr int32_t KTextWarnOnRoute = 750;   // StrWarnIfOnRoute
constexpr int32_t KTextNoticeTitle = 3891;  // StrTitleResponsibilityReminder
constexpr int32_t KTextNotice = 3892;       // StrTextResponsibilityReminder
constexpr int32_t KTextAccept = 723;        // StrAccept
constexpr int32_t KWordLanguage = 2;
constexpr int32_t KWordNoticeStyle = 286;
constexpr int32_t KPageLanguage = 28;
constexpr int32_t KWrapHanging = 512;

// The notice's paragraphs on the page, each after its separator.
struct TParagraph {
    const char* iBreak;
    const char* iText;
};
constexpr TParagraph KParagraphs[7] = {
    {"", "Read these instructions and accept them before you use the navigator."},
    {"<BR><BR>", "Read the manual, and install and use the product as it describes."},
    {"<BR><BR>", "Do not operate the navigator while you are driving."},
    {"<BR><BR>",
     "The navigator only suggests a route. Follow the traffic rules and signs on the road, and keep the map up to "
     "date: roads change."},
    {"<BR>", "Obey the local laws when you use or install the navigator."},
    {"<BR><BR>",
     "The makers accept no liability for losses caused by operating the navigator while driving, by misuse, by "
     "improper installation, by force majeure or by traffic violations."},
    {"<BR><BR>",
     "No product of this kind is free of defects: beyond their duty to repair under the warranty, the makers accept "
     "no liability for damage or loss."},
};

void AppendColour(int32_t aRgb, std::string& aOut) {
    Tbuf<16> text;
    CAnyGadget::AppendHtmlColour(aRgb, text);
    aOut.append(reinterpret_cast<const char*>(text.Ptr()), size_t(text.Length()));
}

// Width is tested first, so 480 x 160 still gets the large variant. Below that a narrow or low
// screen gets the small one, and 320 x 240 gets the middle one.
const char* Size(int32_t aWidth, int32_t aHeight, const char* aLarge, const char* aSmall, const char* aMiddle) {
    if (aWidth >= 480) return aLarge;
    if (aWidth < 320 || aHeight <= 160) return aSmall;
    return aMiddle;
}

}  // namespace

// ---- the POI warning switch ----------------------------------------------------------------------------

CSetPoiwarnerFlags::CSetPoiwarnerFlags(CGameEnvironment* aEnvironment) : CGenericSliderGadget(aEnvironment) {
    iClassName = "CSetPoiwarnerFlags";
}

void CSetPoiwarnerFlags::Start(void* aParameters) {
    iRecord = static_cast<TParamsPoiWarnerFlags*>(aParameters);
    if (!iRecord) {
        Close();
        return;
    }
    if (iRecord->iReset) {
        iRecord->iReset = 0;
        // Without a reset request iMode survives from the last slider move, so a repeated Start
        // shows the user's unsaved choice instead of the stored flag.
        iMode = KFromFlag;
    }
    Reset(KTextPoiWarning);
    iButton1Text = KTextFinished;
    SetExtraButtons(-1, -1);
    AddSlider(0, 100, 100, KTextWarnOnRoute, 0, nullptr);
    // A record without a flag word counts as off unless iMode says on.
    const int32_t on = iMode == KOn || (iMode == KFromFlag && iRecord->iFlag && *iRecord->iFlag != 0);
    SetValue(0, on ? 100 : 0);
    // This comes after SetValue, so the choice just shown is used up and a later Start reads the
    // flag again unless the slider is moved in between.
    iMode = KFromFlag;
    Prepare();
}

void CSetPoiwarnerFlags::OnValueChanged(int32_t, int32_t aValue) { iMode = aValue != 0 ? KOn : KOff; }

void CSetPoiwarnerFlags::OnSliderButton(int32_t aHotspot) {
    if (aHotspot != KButton1) return;
    // The slider's row is the source here, not iMode, which Start has set back to KFromFlag and
    // which stays so when the user presses the button without moving anything.
    if (iRecord && iRecord->iFlag) *iRecord->iFlag = iRowCount > 0 && iRows[0].iValue != 0 ? 1 : 0;
    Close();
}

// ---- the responsibility notice -------------------------------------------------------------------------

CSafetyReminder::CSafetyReminder(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "CSafetyReminder";
}

void CSafetyReminder::BuildPage(int32_t aWidth, int32_t aHeight, int32_t aNight, int32_t aBackground, int32_t aText,
                                const char* aTitle, std::string& aOut) {
    aOut = "<BODY BGCOLOR=";
    AppendColour(aBackground, aOut);
    aOut += "><CENTER>";
    aOut += aNight ? "<FONT COLOR=WHITE" : "<FONT COLOR=#FFFF00";
    aOut += Size(aWidth, aHeight, " SIZE=5>", " SIZE=2>", " SIZE=3>");
    // The cast matters: toupper is undefined for negative char values, which bytes above 127 would
    // be where char is signed.
    for (const char* c = aTitle ? aTitle : ""; *c; ++c) aOut += char(std::toupper(static_cast<unsigned char>(*c)));
    aOut += "</FONT></CENTER><FONT COLOR=";
    AppendColour(aText, aOut);
    aOut += Size(aWidth, aHeight, " SIZE=4>", " SIZE=1>", " SIZE=2>");
    aOut += "<BR>";
    for (const TParagraph& paragraph : KParagraphs) {
        aOut += paragraph.iBreak;
        aOut += paragraph.iText;
    }
    aOut += "</FONT>";
}

void CSafetyReminder::Start(void* aParameters) {
    const int32_t style = SettingsWord(KWordNoticeStyle);
    iPageMode = SettingsWord(KWordLanguage) == KPageLanguage && (style & 1) ? 1 : 0;
    if (iPageMode) {
        const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
        MGadgetTheme* theme = Theme();
        const auto rgb = [&](int32_t aNumber) {
            // Masking to 24 bits keeps a real colour from ever equalling -1, the value for a
            // missing one.
            return theme && theme->HasColour(aNumber) ? int32_t(theme->GetColourRgb(aNumber) & 0xFFFFFF) : -1;
        };
        iBrowser.iPage.clear();
        BuildPage(w, h, IsNightMode(), rgb(71), rgb(70), GetText(KTextNoticeTitle), iBrowser.iPage);
        // A confirmation: the page with one button, "Accept".
        iBrowser.iRecord = TParamsHtmlBrowserGadget();
        // The record points into iPage's buffer, so the text is set after the page is complete,
        // and iPage must not change while the browser is open.
        iBrowser.iRecord.SetText(Tptr(iBrowser.iPage.c_str()), 0);
        iBrowser.iRecord.iViewerButtons = 0;
        iBrowser.iRecord.iDoneTextId = KTextAccept;
        OpenGadget(KBrowserGadget, &iBrowser.iRecord, KBrowserCode);
        return;
    }
    iQuery = TParamsQueryGadget();
    iQuery.Init(0, TParamsQueryGadget::KSingleContinue, KTextNotice, KTextNoticeTitle, nullptr, nullptr, nullptr);
    iQuery.iMessageAlignment = KWrapHanging;
    iQuery.iTapNeedsButton = 1;
    // iQuery is a member because the base class receives its address and may use it after Start
    // returns.
    CGenericQueryGadget::Start(&iQuery);
}

int32_t CSafetyReminder::HandleCommand(int32_t aCode) {
    // In page mode the base query was never started, so a command must not reach it; whatever the
    // code, the screen closes.
    if (iPageMode) {
        Close();
        return 0;
    }
    return CGenericQueryGadget::HandleCommand(aCode);
}

void CSafetyReminder::ChildResult(int32_t aCode) {
    if (aCode == KBrowserCode) Close();
}
