/*
 * Lists the interface languages, lets the driver try one live and settles the settings that go
 * with it. Start notes the language in force, and a refusal or a cancellation goes back to that
 * note. OnTextChanged turns the typed text into iListed, the rows that drawing and selecting
 * index, so a row number holds only until the next filtering. SelectItem switches first and asks
 * afterwards; ChildResult then keeps the switch and writes the defaults, or undoes it. The active
 * language is read from settings word 2 each time instead of being kept in a member.
 */
#include "screens/preferences/LanguageChooser.h"

#include <cstdio>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/Services.h"
#include "app/settings/GameSettings.h"
#include "foundation/active/Active.h"
#include "foundation/containers/TextCompare.h"
#include "graphics/canvas/Canvas.h"
#include "music/MusicServer.h"
#include "routing/PlanningHandler.h"
#include "ui/generic/BrowserFlags.h"

namespace {

// The list, in its order (by the names' English spelling, as the device shows it).
const TLanguageEntry KEntries[CSetLanGadget::KEntryCount] = {
    {2064, 169, 7}, {2061, 168, 1}, {2055, 166, 4}, {2049, 165, 2}, {2042, 165, 5}, {2058, 167, 4},
    {2041, 165, 3}, {2043, 170, 7}, {2045, 168, 9}, {2066, 172, 8}, {2068, 168, 4}, {2044, 168, 2},
    {2046, 168, 5}, {2059, 167, 5}, {2060, 167, 3}, {2057, 167, 2}, {2065, 171, 3}, {2047, 165, 8},
    {2053, 165, 9}, {2054, 167, 7}, {2052, 168, 7}, {2063, 170, 1}, {2067, 166, 8}, {2062, 166, 11},
    {2051, 165, 4}, {2050, 165, 10}, {2056, 171, 8}, {2048, 165, 1}, {2069, 171, 11}, {2070, 171, 11},
};
constexpr int32_t KNameChinese = 2069, KNameTradChinese = 2070, KNameRussian = 2067, KNameGreek = 2068;

enum : int32_t { KTextLanguage = 316, KTextFmt = 512, KTextNoneBegins = 81, KGadgetQuery = 24 };
enum : int32_t { KWordLanguage = 2, KWordEdition = 73 };

// The defaults by language index: 38146, metric, 38144, 38145, 805, 872, 875, 876, 877.
struct TDefaults {
    // The rows of DefaultsOf fill these fields by position, so inserting or moving a field shifts
    // the values of all rows without an error from the compiler.
    int32_t iWind, iMetric, iTemperature, iBarometer, iClock, iHouseFirst, iKeyboardType, iKeyboards, iKeyboard;
};
// Indexes 0 to 29 all have a case, so the default row serves only numbers outside the list. In
// each row iKeyboard is one of the bits set in iKeyboards: index 28 has 49 = 32 + 16 + 1 with
// keyboard 32, index 29 has 41 = 32 + 8 + 1 with keyboard 8.
TDefaults DefaultsOf(int32_t aLanguage) {
    switch (aLanguage) {
        case 0: return {2, 0, 0, 0, 1, 1, 1, 1, 1};
        case 1: return {2, 1, 0, 1, 0, 0, 3, 1, 1};
        case 2: return {2, 0, 1, 2, 1, 1, 1, 1, 1};
        case 3: return {2, 1, 0, 1, 0, 1, 2, 1, 1};
        case 4: case 20: return {2, 1, 0, 0, 1, 0, 1, 1, 1};
        case 5: case 6: case 11: case 22: return {2, 1, 0, 1, 0, 0, 1, 1, 1};
        case 7: return {2, 1, 0, 1, 0, 0, 2, 1, 1};
        case 8: case 9: case 10: case 12: case 13: case 14: return {1, 1, 0, 1, 0, 0, 1, 1, 1};
        case 15: return {2, 1, 0, 0, 0, 0, 1, 1, 1};
        case 16: case 21: return {1, 1, 0, 1, 0, 0, 3, 1, 1};
        case 17: case 18: case 19: case 25: return {1, 1, 0, 2, 0, 0, 1, 1, 1};
        case 23: return {1, 1, 0, 0, 0, 1, 1, 1, 1};
        case 24: return {1, 1, 0, 2, 0, 1, 1, 1, 1};
        case 26: return {1, 1, 0, 0, 0, 0, 1, 5, 4};
        case 27: return {1, 1, 0, 0, 0, 0, 3, 3, 2};
        case 28: return {2, 1, 0, 2, 0, 0, 1, 49, 32};
        case 29: return {2, 1, 0, 2, 0, 0, 1, 41, 8};
        default: return {2, 1, 0, 1, 0, 0, 1, 1, 1};
    }
}

}  // namespace

// aIndex is not checked and must be 0 to 29. It is a list row, not a language index: row 0 holds
// name 2064, which is language 23.
const TLanguageEntry& CSetLanGadget::Entry(int32_t aIndex) { return KEntries[aIndex]; }

int32_t CSetLanGadget::IsUiLanguageId(CGameEnvironment* aEnvironment, int32_t aName) {
    if (aEnvironment && (aName == KNameChinese || aName == KNameTradChinese) &&
        !aEnvironment->Features().IsEnabled(KFeatureAsianFonts))
        return 0;
    for (const TLanguageEntry& entry : KEntries) {
        if (entry.iName == aName) return 1;
    }
    return 0;
}

void CSetLanGadget::ApplyLanguageDefaults(CGameSettings& aSettings, int32_t aLanguage, int32_t aMode) {
    const TDefaults d = DefaultsOf(aLanguage);
    aSettings[38146] = d.iWind;
    aSettings.SetMetricUnits(d.iMetric);
    aSettings[38144] = d.iTemperature;
    aSettings[38145] = d.iBarometer;
    aSettings[805] = d.iClock;
    aSettings[872] = d.iHouseFirst;
    aSettings[875] = d.iKeyboardType;
    aSettings[876] = d.iKeyboards;
    aSettings[877] = d.iKeyboard;
    const int32_t edition = aSettings[KWordEdition];
    // Shared by both Chinese branches, which call it only in mode 1 with bit 4 of word 73 set; in
    // other cases these five words keep what the user had.
    const auto spokenPrompts = [&]() {
        for (int32_t word : {32, 33, 35, 39}) aSettings[word] = 1;
        aSettings[810] = 0;
    };
    if (aLanguage == 28) {
        aSettings[878] = 0;
        aSettings[769] = 0;
        aSettings[770] = 0;
        // The two bits are tested separately, so both blocks can run: word 73 holding 5 has bits 4
        // and 1, and sets the prompt words as well as 38151, 332 and 38154. Language 29 looks at
        // bit 4 alone.
        if (aMode == 1) {
            if (edition & 4) spokenPrompts();
            if (edition & 1) {
                aSettings[38151] = 1;
                aSettings[332] = 0;
                aSettings[38154] = 1;
            }
        }
    } else if (aLanguage == 29) {
        aSettings[878] = 1;
        if (aMode == 1 && (edition & 4)) {
            aSettings[844] = 1;
            spokenPrompts();
        }
    }
}

CSetLanGadget::CSetLanGadget(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CSetLanGadget";
}

int32_t CSetLanGadget::CurrentLanguage() const { return SettingsWord(KWordLanguage); }

void CSetLanGadget::SwitchLanguage(int32_t aIndex, int32_t aRewrite) {
    (void)aRewrite;  // the settings service rewrites the device information itself when due
    if (iEnvironment && iEnvironment->SettingsService()) iEnvironment->SettingsService()->SetLanguage(aIndex);
}

int32_t CSetLanGadget::Listable(const TLanguageEntry& aEntry) const {
    return (aEntry.iName != KNameChinese && aEntry.iName != KNameTradChinese) || IsFeatureEnabled(KFeatureAsianFonts);
}

void CSetLanGadget::Start(void* aParameters) {
    // The opener's record is used in place, not copied, so it has to outlive the screen. Without
    // one the screen's own record is reset, which gives mode 0 and drops what an earlier start
    // left in it.
    iRecord = aParameters ? static_cast<TParamsLanguageChooser*>(aParameters) : &iOwnRecord;
    if (!aParameters) iOwnRecord.Reset();
    // Must be read before anything here switches the language: OnCancel and a refused question
    // return to this value, and SelectItem and ChildResult compare against it.
    iStartLanguage = CurrentLanguage();
    iRecord->iCancelled = 0;
    iPointerHeld = 0;
    iLastCycleStep = -1;
    Prepare();
    // The page of the current language (the first start shows the list from
    // its top, unless the language is the one the unit had before its
    // settings file was found damaged).
    int32_t target = -1;
    CGameSettings* settings = GetSettings();
    // A target that is not listed, such as the Chinese name without Asian fonts, matches no row
    // below and the list stays where Prepare left it. With target -1 the loop does not run at all.
    if (iRecord->iMode != 1 || (settings && settings->LanguageRecovered())) target = iStartLanguage + KFirstName;
    else if (SettingsWord(KWordEdition) & 4) target = KNameChinese;
    for (int32_t row = 0; target >= 0 && row < iCount; ++row) {
        if (iListed[row]->iName == target) {
            ShowItemPage(row);
            break;
        }
    }
}

void CSetLanGadget::InitList() {
    SetFlags(IsFeatureEnabled(KFeatureExitButtons) ? 9 : 10);
    SetTitleColourScheme(0);
    SetListCaption(iRecord && iRecord->iCaption >= 0 ? iRecord->iCaption : KTextLanguage, -1, -1);
    // While this is set OnTextChanged fills the rows and the item count but leaves out its Layout
    // call, as the list is still being set up.
    iInitialising = 1;
    SetSearchText("");
    iInitialising = 0;
}

int32_t CSetLanGadget::OnTextChanged() {
    // Each pass filters the whole table again with the text as it now stands. If three typed
    // letters match nothing, the third is cut, the notice flashes and two letters are tried. The
    // loop ends at the first match or, at the latest, with an empty text, which filters nothing by
    // name.
    for (;;) {
        iCount = 0;
        const int32_t typed = iInputText.ByteLength();
        for (const TLanguageEntry& entry : KEntries) {
            if (!Listable(entry)) continue;
            if (typed > 0) {
                const char* name = GetText(entry.iName);
                if (!name || FindFoldedAlt(Tptr(name), iInputText) != 0) continue;
            }
            // The rows point into the constant table, so they stay valid across language switches;
            // the 32 slots of iListed are enough for its 30 entries.
            iListed[iCount++] = &entry;
        }
        if (iCount > 0 || typed == 0) break;
        // Nothing begins so: the last letter goes.
        iInputText.SetLength(typed - 1);
        FlashTextById(KTextNoneBegins, 1500);
    }
    SetItemCount(iCount, 0);
    if (!iInitialising) Layout();
    return 1;
}

const char* CSetLanGadget::GetItemText(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= iCount) return "";
    const char* name = GetText(iListed[aIndex]->iName);
    return name ? name : "";
}

void CSetLanGadget::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    if (!iCanvas || aIndex < 0 || aIndex >= iCount) return;
    const TLanguageEntry& entry = *iListed[aIndex];
    // The current language gets its own background except in mode 1, where Update keeps changing
    // it and the mark would wander through the list. A focused row is left alone.
    if (!aFocused && iRecord && iRecord->iMode != 1 && entry.iName == CurrentLanguage() + KFirstName)
        iCanvas->FillRect(aRect, GetThemeColour(164), KFlatFill);
    const bool wide = iCanvas->Width() >= 480;
    const int32_t w = wide ? 40 : 30, h = wide ? 24 : 18;
    // Centres the flag box in the row: for a row from 100 to 140 and a height of 24, top is (240 -
    // 24) / 2 = 108. The flag is drawn one pixel inside the box so that the frame does not cover
    // it, and the name starts at the same place when no flag image exists.
    const int32_t top = (aRect.top + aRect.bottom - h) / 2;
    const TRect box(aRect.left + 2, top, aRect.left + 2 + w, top + h);
    if (const CSprite* flag = GetImage(entry.iFlagGroup, entry.iFlagIndex)) {
        iCanvas->DrawSpriteStretched(TRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1), flag, 0, 0);
    }
    iCanvas->DrawRect(box, MakeColour(160, 160, 160), 0);
    TRect text = aRect;
    text.left = box.right + 2;
    Tptr name(GetItemText(aIndex));
    DrawItemText(text, name, aFontSize, 0, 8);
}

void CSetLanGadget::SelectItem(int32_t aIndex) {
    if (!iRecord || aIndex < 0 || aIndex >= iCount) return;
    // Rows follow the list order and the filter, so the language index comes from the name id:
    // 2042 gives 1, wherever it is listed.
    const int32_t language = iListed[aIndex]->iName - KFirstName;
    if (iRecord->iMode == 2) {
        iRecord->iChosen = language;
        Close();
        return;
    }
    // Has to come before the name is fetched and the question opened, so that both appear in the
    // new language. In mode 1 even the starting language goes on to the question, because its
    // defaults are written only after a yes.
    SwitchLanguage(language, 1);
    if (iRecord->iMode != 1 && language == iStartLanguage) {
        Close();
        return;
    }
    const char* name = GetText(iListed[aIndex]->iName);
    std::snprintf(iQuestion, sizeof iQuestion, "%s?", name ? name : "");
    // A fresh record clears the answer of an earlier question, which ChildResult would otherwise
    // be able to read again.
    iQuery = TParamsQueryGadget();
    iQuery.Set(0, KTextFmt, -1, iQuestion, nullptr);
    iQuery.iColours[0] = 120;
    iQuery.iColours[1] = uint8_t(MakeColour(0, 153, 0));
    iQuery.iColours[2] = 125;
    iQuery.iColours[3] = 125;
    OpenGadget(KGadgetQuery, &iQuery, KConfirmCode);
}

void CSetLanGadget::OnCancel() {
    if (!iRecord) return;
    // Mode 2 has switched nothing, so it only reports the starting language; iCancelled tells the
    // opener that this was no real choice. The other modes may have switched through Update or
    // SelectItem and must go back.
    if (iRecord->iMode == 2) iRecord->iChosen = iStartLanguage;
    else SwitchLanguage(iStartLanguage, 1);
    iRecord->iCancelled = 1;
    Close();
}

void CSetLanGadget::ChildResult(int32_t aCode) {
    if (aCode == KCloseCode) {
        Close();
        return;
    }
    if (aCode != KConfirmCode || !iRecord) return;
    // After a no the screen stays open in the starting language, laid out again since its texts
    // have changed, and another row can be chosen.
    if (!iQuery.iAnswerAffirmative) {
        SwitchLanguage(iStartLanguage, 1);
        Layout();
        return;
    }
    const int32_t language = CurrentLanguage();
    // In mode 0 the defaults are left out when word 2 still holds the starting language, which
    // spares units and clock the driver set by hand. They are written before the replanning, so
    // that it works with the new values.
    if (language != iStartLanguage || iRecord->iMode == 1) {
        if (CGameSettings* settings = GetSettings()) ApplyLanguageDefaults(*settings, language, iRecord->iMode);
        if (iEnvironment) {
            if (CPlanningHandler* planning = iEnvironment->GetPlanningHandler()) planning->ReplanAfterSettingsChange();
        }
    }
    // A language of another script stops the song the device's own player
    // has open.
    const int32_t name = language + KFirstName;
    if ((IsFeatureEnabled(CMusicServer::KFeatureMp3) || IsFeatureEnabled(CMusicServer::KFeatureIpod)) &&
        (name == KNameRussian || name == KNameGreek || name == KNameChinese || name == KNameTradChinese)) {
        CMusicServer* music = iEnvironment ? iEnvironment->MusicServer() : nullptr;
        CMusicEngine* files = music ? music->GetEngine(CMusicServer::KSourceMp3) : nullptr;
        if (files && files->IsActive()) files->Stop();
    }
    Close();
}

void CSetLanGadget::PointerDown(const TPoint& aPoint) {
    // Stops the cycling in Update while the screen is touched, so the names do not change language
    // between press and release.
    iPointerHeld = 1;
    CGenericBrowserGadget::PointerDown(aPoint);
}

int32_t CSetLanGadget::PointerUp(const TPoint& aPoint) {
    iPointerHeld = 0;
    return CGenericBrowserGadget::PointerUp(aPoint);
}

void CSetLanGadget::Update() {
    // On the first start the list speaks every language in turn, a second
    // each, until the driver chooses.
    if (iRecord && iRecord->iMode == 1 && !iPointerHeld) {
        const int64_t ms = TickCountMs();
        const bool chinaEdition = SettingsWord(KWordEdition) & 4;
        const int32_t step = chinaEdition ? int32_t(ms / 3000) : int32_t(ms / 1000);
        // Update can run many times within one step; only a new step number goes further. Start
        // sets the last step to -1 so that the first call already counts as new.
        if (step != iLastCycleStep) {
            iLastCycleStep = step;
            // Counts language indexes, not list rows, onward from the starting language: step 7
            // from language 26 gives 33 % 30 = 3. Without bit 4 in word 73 the Chinese indexes 28
            // and 29 show language 0 instead.
            int32_t index = (step + iStartLanguage) % KEntryCount;
            if (!chinaEdition && (index == 28 || index == 29)) index = 0;
            if (index != CurrentLanguage()) {
                SwitchLanguage(index, 0);
                Layout();
            }
        }
    }
    CGenericBrowserGadget::Update();
}
