// CSetLanGadget (gadget 3): the list of the 30 languages of the user
// interface and the spoken texts, each with its name in the current
// language and its flag, searched by the first letters of the names.
// Choosing a language switches the whole interface at once and asks the
// driver, in the new language, to confirm; on "yes" the language's
// defaults follow (units, clock, keyboards), "no" goes back to the language
// the screen started with. Mode 0 serves the main menu, mode 1 the first
// start (the question is always asked and the defaults always applied),
// mode 2 only picks a language for its opener without switching.
#pragma once
#include <cstdint>

#include "screens/preferences/LanguageChooserRecord.h"
#include "ui/generic/ListBrowser.h"
#include "ui/generic/QueryDialog.h"

class CGameSettings;

struct TLanguageEntry {
    int32_t iName;  // name text 2041..2070; the language index is this minus 2041
    int32_t iFlagGroup;
    int32_t iFlagIndex;
};

class CSetLanGadget : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 3;
    static constexpr int32_t KEntryCount = 30;
    static constexpr int32_t KFirstName = 2041;
    static constexpr int32_t KConfirmCode = 19499;
    static constexpr int32_t KCloseCode = 19500;
    enum : int32_t { KFeatureMp3 = 42, KFeatureIpod = 43, KFeatureAsianFonts = 124, KFeatureExitButtons = 246 };

    explicit CSetLanGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsLanguageChooser); }
    void Update() override;
    void ChildResult(int32_t aCode) override;
    void PointerDown(const TPoint& aPoint) override;
    int32_t PointerUp(const TPoint& aPoint) override;

    // ---- the browser's hooks
    void InitList() override;
    int32_t OnTextChanged() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    static const TLanguageEntry& Entry(int32_t aIndex);  // in list order
    // Whether aName is the name text of one of the languages (the Chinese
    // ones only with Asian fonts when an environment is given).
    static int32_t IsUiLanguageId(CGameEnvironment* aEnvironment, int32_t aName);
    // The defaults of a language: units, clock, keyboards and, for the
    // Chinese languages, their extra words (aMode and word 73 decide those).
    static void ApplyLanguageDefaults(CGameSettings& aSettings, int32_t aLanguage, int32_t aMode);

    int32_t ListedCount() const { return iCount; }
    const TLanguageEntry& Listed(int32_t aRow) const { return *iListed[aRow]; }
    int32_t StartLanguage() const { return iStartLanguage; }
    const TParamsQueryGadget& Query() const { return iQuery; }

private:
    void SwitchLanguage(int32_t aIndex, int32_t aRewrite);
    int32_t Listable(const TLanguageEntry& aEntry) const;
    int32_t CurrentLanguage() const;

    TParamsLanguageChooser* iRecord = nullptr;
    TParamsLanguageChooser iOwnRecord;
    int32_t iStartLanguage = 0;
    const TLanguageEntry* iListed[32] = {};
    int32_t iCount = 0;
    int32_t iPointerHeld = 0;
    int32_t iInitialising = 0;
    int32_t iLastCycleStep = -1;
    char iQuestion[32] = {};
    TParamsQueryGadget iQuery;
};
