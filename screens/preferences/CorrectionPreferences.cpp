/*
 * Screens that edit the trust mask and two settings words, plus a dialog that hands back a set of
 * field bits. The mask travels through ApplyCorrectionMask, which writes it to the settings and
 * then to the corrections of the open map. The source page collects its ticks and applies them on
 * Confirm, while the slider page applies each step and keeps the starting mask so that Back can
 * undo it. The option pages store the value attached to the chosen line, and the field dialog
 * writes into a record its caller owns. The last function registers the classes by number.
 */
#include "screens/preferences/CorrectionPreferences.h"

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "graphics/canvas/Canvas.h"
#include "poi/corrections/MapCorrections.h"
#include "ui/factory/GadgetFactory.h"

namespace {

constexpr int32_t KWordSubscription = 38939, KWordShare = 38935, KWordReportButton = 38937,
                  KWordReportSwitchedOn = 38938, KWordServices = 41917;
constexpr int32_t KSubscribed = 0x02;
constexpr int32_t KLevels = 4;
constexpr const char* KLevelLabels[KLevels] = {"StrTitlePXVerified", "StrTitleTrustedUsers", "StrTitleReportedByMany",
                                               "StrTitleReportedBySome"};
constexpr int32_t KLineHeight = 24, KHeadingHeight = 22, KMark = 16;

// The mask to the settings and the open map's corrections; the stored
// places forget their on-map checks.
void ApplyCorrectionMask(CGameEnvironment* aEnvironment, CGameSettings* aSettings, int32_t aMask) {
    if (aSettings) {
        aSettings->SetMapCorrectionMask(aMask);
        aSettings->ForgetLocationChecks();
    }
    if (CMapCorrections* corrections = aEnvironment ? aEnvironment->MapCorrections() : nullptr)
        corrections->ApplyTrustMask(aMask);
}

// A plain function for each class, so the factory can hold pointers of one type for all of them.
template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }

}  // namespace

// ---- 215 -------------------------------------------------------------------------------------------------

namespace {
// One line of the source page and the mask bits it stands for. A row may cover several bits: the
// last one has 0x18, which is 0x08 and 0x10 together.
struct TSourceRow {
    const char* iLabel;
    int32_t iBits;
};
// Start adds the rows in this order and Confirm reads them back by the same index, so a row
// inserted anywhere else on the page would shift the meaning of the ticks.
constexpr TSourceRow KSourceRows[] = {{"StrPrefSelfMadeFixes", 0x80},  {"StrPrefPelmarVerifiedFixes", 0x01},
                                      {"StrPrefSubscribedPOIFixes", 0x40}, {"StrPrefTrustedSources", 0x02},
                                      {"StrPrefReportedByMany", 0x04},  {"StrPrefReportedBySome", 0x18}};
}  // namespace

void CMapCorrectionPrefs::Start(void*) {
    BeginPage("StrPrefFixesTitle");
    CGameSettings* settings = Settings();
    // A row shows a tick if at least one of its bits is set. Mask 0x91 ticks the rows for 0x80,
    // 0x01 and 0x18, the last through 0x10 alone.
    const int32_t mask = settings ? settings->GetMapCorrectionMask() : 0;
    const int32_t subscribed = (Word(KWordSubscription) & KSubscribed) ? 1 : 0;
    for (const TSourceRow& row : KSourceRows)
        AddTickRow(row.iLabel, (mask & row.iBits) ? 1 : 0, row.iBits == 0x80 ? 1 : subscribed);
    Prepare();
}

// Starts from the current mask and changes only bits named in the table, so other bits, such as
// 0x20, pass through unchanged. A tick sets all bits of its row and a missing tick clears them
// all. Rows that were disabled are read as well.
void CMapCorrectionPrefs::Confirm(int32_t) {
    CGameSettings* settings = Settings();
    int32_t mask = settings ? settings->GetMapCorrectionMask() : 0;
    for (int32_t i = 0; i < int32_t(std::size(KSourceRows)); ++i) {
        if (IsRowTicked(i)) mask |= KSourceRows[i].iBits;
        else mask &= ~KSourceRows[i].iBits;
    }
    ApplyCorrectionMask(iEnvironment, settings, mask);
    SaveSettingsIn(0);
    Close();
}

// ---- 270 -------------------------------------------------------------------------------------------------

void CTrustSliderGadget::Start(void*) {
    BeginPage("StrMapChangeTrustLevel", "StrNext");
    CGameSettings* settings = Settings();
    // Keeps the real mask, not the one shown below, so Back does not write trust that was only
    // displayed.
    iStartMask = settings ? settings->GetMapCorrectionMask() : 0;
    const int32_t word = Word(KWordSubscription);
    const int32_t subscribed = (word & KSubscribed) ? 1 : 0;
    // Not subscribed: the level shown counts the trust kept from the last
    // subscription as well.
    const int32_t shown = subscribed ? iStartMask : iStartMask | ((word >> 16) & CMapCorrections::KTrustOthers);
    AddSlider(0, KLevels - 1, 1, -1, 0, nullptr);
    SetRow(0, CMapCorrections::TrustLevelOfMask(shown));
    // Without a subscription the slider can be seen but not moved; HandleCommand tests this flag
    // before it steps.
    iRows[0].iEnabled = subscribed;
    iRows[0].iShowValue = 0;  // the level lines above say what it means
    // Room for Draw's heading and four level lines: 22 + 4 * 24 + 4 = 122. Draw uses the same
    // constants, so the two must change together.
    iHeaderHeight = KHeadingHeight + KLevels * KLineHeight + 4;
    Prepare();
}

// The common path for a slider step and for Back. The page is redrawn because the level lines
// depend on the slider's row.
void CTrustSliderGadget::Apply(int32_t aMask, int32_t aSaveMinutes) {
    ApplyCorrectionMask(iEnvironment, Settings(), aMask);
    SaveSettingsIn(aSaveMinutes);
    Invalidate();
}

// Reads the mask afresh and passes it along with the level, so the new mask is worked out from the
// current one and not from the mask at the start.
void CTrustSliderGadget::OnValueChanged(int32_t, int32_t aValue) {
    CGameSettings* settings = Settings();
    const int32_t mask = settings ? settings->GetMapCorrectionMask() : 0;
    Apply(CMapCorrections::TrustMaskOfLevel(aValue, mask), 2);
}

int32_t CTrustSliderGadget::HandleCommand(int32_t aCode) {
    if (aCode == KKeyBack) {
        ClearFlashMessage();
        // Each step has already been applied, so leaving by Back has to apply the starting mask
        // again to take the steps back.
        Apply(iStartMask, 2);
        Close();
        return 0;
    }
    if ((aCode == KKeyLeft || aCode == KKeyRight) && RowCount() > 0) {
        // The one slider steps by one whichever row has the focus.
        const int32_t value = Row(0).iValue + (aCode == KKeyRight ? 1 : -1);
        // Steps past either end are swallowed: at level 3 a press to the right changes nothing and
        // applies nothing.
        if (Row(0).iEnabled && value >= 0 && value < KLevels) {
            SetRow(0, value);
            OnValueChanged(0, value);
        }
        return 0;
    }
    const int32_t result = CSliderPage::HandleCommand(aCode);
    Invalidate();
    return result;
}

// Nothing is left to store, because OnValueChanged has applied each step already.
void CTrustSliderGadget::Confirm(int32_t) {
    ClearFlashMessage();
    Close();
}

void CTrustSliderGadget::Draw() {
    CSliderPage::Draw();
    if (!iCanvas || !HotspotHasFlags(KHeader, KHotspotPresent)) return;
    const TRect area = GetHotspot(KHeader).Rect();
    const int32_t level = Level();
    TTextExtent extent;
    SetTextColours(GetThemeColour(61), iCanvas->ReadPixelColour(area.Center()));
    DrawTextLine(extent, KTextMiddle, Tptr(GetText(Text("StrChangesVerified"))),
                 TRect(area.left + 8, area.top, area.right - 8, area.top + KHeadingHeight), GetFont(iLabelFont));
    for (int32_t i = 0; i < KLevels; ++i) {
        const int32_t top = area.top + KHeadingHeight + i * KLineHeight;
        const TRect mark(area.left + 12, top + (KLineHeight - KMark) / 2, area.left + 12 + KMark,
                         top + (KLineHeight + KMark) / 2);
        const int32_t colour = GetThemeColour(i > level ? 62 : 61);
        iCanvas->DrawRect(mark, colour, 0);
        if (i <= level) iCanvas->FillRect(mark, colour, KFlatFill);
        SetTextColours(colour, iCanvas->ReadPixelColour(area.Center()));
        DrawTextLine(extent, KTextMiddle, Tptr(GetText(Text(KLevelLabels[i]))),
                     TRect(mark.right + 8, top, area.right - 8, top + KLineHeight), GetFont(iLabelFont));
    }
    ResetTextStyle();
}

// ---- 216, 217 --------------------------------------------------------------------------------------------

void CMapCorrectionShare::Start(void*) {
    if (Word(KWordServices) == 0) {
        Close();
        return;
    }
    BeginOptions("StrPrefFixCompleteTitle", nullptr, Text("StrFinished"));
    AddValueOption("StrPrefShareAlwaysAsk", 0);
    AddValueOption("StrPrefShareAlways", 2);
    AddValueOption("StrPrefShareNever", 1);
    const int32_t value = Word(KWordShare);
    EndOptions(value == 1 ? 2 : value == 2 ? 1 : 0);
}

void CMapCorrectionShare::ApplyOption(int32_t aIndex) {
    // A negative index means no line was chosen, and the stored word stays as it is. What is
    // stored is the line's value, not its position.
    if (aIndex >= 0) Word(KWordShare) = OptionValue(aIndex);
    Close();
}

void CMapReportButton::Start(void*) {
    BeginOptions("StrPrefReportButtonTitle", "StrPrefReportButtonInfo", Text("StrFinished"));
    AddValueOption("StrPrefReportButtonEnable", 1);
    AddValueOption("StrPrefReportButtonDisable", 0);
    EndOptions(Word(KWordReportButton) ? 0 : 1);
}

void CMapReportButton::ApplyOption(int32_t aIndex) {
    if (aIndex >= 0) {
        const int32_t before = Word(KWordReportButton);
        Word(KWordReportButton) = OptionValue(aIndex);
        // Set only on the change from off to on; choosing "enable" when it is enabled already
        // leaves this word alone.
        if (before == 0 && OptionValue(aIndex) == 1) Word(KWordReportSwitchedOn) = 1;
    }
    Close();
}

// ---- 218 -------------------------------------------------------------------------------------------------

namespace {
// Row i stands for bit 1 << i, so the order must match the bits of TParamsFixPoiFields: row 3
// gives 0x08, KCategory.
constexpr const char* KFieldRows[] = {"StrPoiDelete", "StrPoiRename", "StrPoiHasDifferentPhoneNr", "StrPoiChangePoiCat",
                                      "StrPoiMoveOnMap"};
}  // namespace

// Keeps a pointer to the caller's record and writes the answer there on Confirm, so the record
// must outlive the dialog. Without a record the page opens with no ticks and its answer is
// dropped.
void CFixPoiFields::Start(void* aParameters) {
    iRecord = static_cast<TParamsFixPoiFields*>(aParameters);
    BeginPage("StrMenuFixPoiError");
    SetExtraButtons(Text("StrCancel"), -1);
    if (iRecord && iRecord->iName.Length()) SetLiteralPrompt(iRecord->iName);
    const int32_t fields = iRecord ? iRecord->iFields : 0;
    for (int32_t i = 0; i < int32_t(std::size(KFieldRows)); ++i)
        AddTickRow(KFieldRows[i], fields > 0 && (fields & (1 << i)) ? 1 : 0);
    Prepare();
}

void CFixPoiFields::OnValueChanged(int32_t aRow, int32_t) {
    // Clearing a tick needs no further change, so only a newly ticked row acts on the others.
    if (!IsRowTicked(aRow)) return;
    // Delete excludes every other field, and any other field excludes delete.
    if (aRow == 0) {
        for (int32_t i = 1; i < RowCount(); ++i) SetRow(i, 0);
    } else {
        SetRow(0, 0);
    }
    Invalidate();
}

void CFixPoiFields::Confirm(int32_t aButton) {
    if (aButton == KButton2) {
        if (iRecord) iRecord->iFields = -1;
        Close();
        return;
    }
    int32_t fields = 0;
    for (int32_t i = 0; i < RowCount(); ++i)
        if (IsRowTicked(i)) fields |= 1 << i;
    // An empty choice is refused with a message; the dialog stays open and the record is not
    // touched. Rows 0 and 2 ticked would have given 0x05, but the exclusion above keeps delete
    // alone, as 0x01.
    if (fields == 0) {
        ShowFlashMessageById(Text("StrCursorAction"), 0, 1500);
        return;
    }
    if (iRecord) iRecord->iFields = fields;
    Close();
}

// Ties each gadget number to the function that builds its class. A new screen of this group needs
// a line here as well as its own number.
void AddCorrectionPreferenceClasses() {
    AddScreenClass(CMapCorrectionPrefs::KGadgetNumber, &New<CMapCorrectionPrefs>);
    AddScreenClass(CTrustSliderGadget::KGadgetNumber, &New<CTrustSliderGadget>);
    AddScreenClass(CMapCorrectionShare::KGadgetNumber, &New<CMapCorrectionShare>);
    AddScreenClass(CMapReportButton::KGadgetNumber, &New<CMapReportButton>);
    AddScreenClass(CFixPoiFields::KGadgetNumber, &New<CFixPoiFields>);
}
