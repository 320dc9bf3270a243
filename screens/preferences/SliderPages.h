// The preference pages that are switches or small ranges: each is a small
// class on the generic slider screen that fills its rows from the settings
// when it starts and writes the settings when the user confirms with a
// bottom button (hotspot 6, or 7 on pages with a second button); Back
// closes without writing. A check-box row shows a settings word as ticked
// while the word is non-zero and writes 1 or 0, unless it is inverted
// (ticked while the word is 0, writes 0 when ticked).
//
// CSliderPage holds what they share: rows bound to settings words, the
// prompt (a text or a literal, such as "1/2"), the bottom buttons and the
// settings access.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "screens/preferences/OptionScreen.h"
#include "ui/generic/SliderGadget.h"

class CGameSettings;

class CSliderPage : public CGenericSliderGadget {
public:
    CSliderPage(CGameEnvironment* aEnvironment, const char* aClassName);

    // 6 and 7 confirm; any other bottom button goes to OnOtherButton.
    void OnSliderButton(int32_t aHotspot) override;
    void Prepare() override;

    // Whether row aRow is ticked (a check-box at its maximum).
    int32_t IsRowTicked(int32_t aRow) const { return aRow >= 0 && aRow < iRowCount && Row(aRow).IsTicked(); }
    // The row that shows label aName, -1 none.
    int32_t RowOfLabel(const char* aName) const;
    // The prompt as shown: the literal when one is set, else the text.
    const char* PromptShown();

protected:
    static int32_t Text(const char* aName);
    virtual void Confirm(int32_t aButton) = 0;
    virtual void OnOtherButton(int32_t /*aHotspot*/) {}

    // Removes the rows and sets the prompt (a string name, null none) and
    // the first button (a string name; null: StrFinished).
    void BeginPage(const char* aPrompt, const char* aButton = nullptr);
    // The prompt replaced by a literal text.
    void SetLiteralPrompt(const Tdes& aText);
    // A check-box row bound to a settings word; its row index.
    int32_t AddWordRow(const char* aLabel, int32_t aWord, int32_t aInverted = 0, int32_t aEnabled = 1);
    // A check-box row of the page's own; its row index.
    int32_t AddTickRow(const char* aLabel, int32_t aTicked, int32_t aEnabled = 1);
    // Sets a row's value even when it is disabled (snapped into its range).
    void SetRow(int32_t aRow, int32_t aValue);
    // Every bound row's word from its tick.
    void WriteWordRows();
    // The lane-images row (with feature 130; -1 without) and its switch.
    int32_t AddLaneImagesRow();
    void WriteLaneImagesRow(int32_t aRow);
    // Forgets the bound rows (the page turns).
    void ForgetWordRows() { iBoundCount = 0; }

    int32_t& Word(int32_t aWord);
    CGameSettings* Settings() const { return GetSettings(); }
    void SaveSettingsIn(int32_t aMinutes);

private:
    struct TBoundRow {
        int32_t iRow;
        int32_t iWord;
        int32_t iInverted;
    };
    TBoundRow iBound[KMaxRows] = {};
    int32_t iBoundCount = 0;
    Tbuf<256> iLiteral;
    int32_t iHasLiteral = 0;
    int32_t iScratch = 0;
};

// ---- the pages, by gadget number ----------------------------------------------------------------------

// 81: the spoken prompts on two pages: the street names, roads and messages
// spoken (page 0, only with a computer voice) and the further prompts.
class CPromptSettings : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 81;
    explicit CPromptSettings(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CPromptSettings") {}
    void Start(void* aParameters) override;
    int32_t Page() const { return iPage; }
    // Whether a computer voice is chosen (the first page is shown): the
    // voice manager answers unless a test says otherwise (null: it again).
    static void SetComputerVoiceQuery(int32_t (*aQuery)(CGameEnvironment&));

protected:
    void Confirm(int32_t aButton) override;

private:
    void ShowPage(int32_t aPage);
    int32_t iPage = 0;
    int32_t iStart33 = 0;
    int32_t iStart837 = 0;
};

// 83: the traffic preferences.
class CTrafficSettings : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 83;
    explicit CTrafficSettings(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CTrafficSettings") {}
    void Start(void* aParameters) override;
    // How many times the data connection was asked to be refreshed.
    int32_t DataConnectionUpdates() const { return iDataUpdates; }

protected:
    void Confirm(int32_t aButton) override;

private:
    int32_t iRowReplan = -1, iRowUpdate = -1, iRowFetch = -1;
    int32_t iStart814 = 0;
    int32_t iDataUpdates = 0;
};

// The street-name rows of gadgets 46, 49 and 50: house number first, the
// moving names (883 on a 2D map, 884 in 3D), the next street, the street on
// the map. Confirming writes 872 first and rebuilds the stored places'
// address texts with the new house-number order.
class CNameRowsPage : public CSliderPage {
public:
    using CSliderPage::CSliderPage;

protected:
    void AddNameRows();
    // aBoth: the moving-names row writes both 883 and 884.
    void WriteNameRows(int32_t aBoth);

private:
    int32_t iFirstNameRow = 0;
};

// 46: the first of two advanced pages (the name rows).
class CAdvancedPreferences1Gadget : public CNameRowsPage {
public:
    static constexpr int32_t KGadgetNumber = 46;
    explicit CAdvancedPreferences1Gadget(CGameEnvironment* aEnvironment)
        : CNameRowsPage(aEnvironment, "CAdvancedPreferences1Gadget") {}
    void Start(void* aParameters) override;

protected:
    void Confirm(int32_t aButton) override;
};

// 47: the second advanced page: auto-zoom in 2D and 3D, lane images, tips.
class CAdvancedPreferences2Gadget : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 47;
    explicit CAdvancedPreferences2Gadget(CGameEnvironment* aEnvironment)
        : CSliderPage(aEnvironment, "CAdvancedPreferences2Gadget") {}
    void Start(void* aParameters) override;

protected:
    void Confirm(int32_t aButton) override;

private:
    int32_t iLaneRow = -1;
};

// 49: the short advanced page: the name rows and the lane images.
class CShortAdvancedPreferencesGadget : public CNameRowsPage {
public:
    static constexpr int32_t KGadgetNumber = 49;
    explicit CShortAdvancedPreferencesGadget(CGameEnvironment* aEnvironment)
        : CNameRowsPage(aEnvironment, "CShortAdvancedPreferencesGadget") {}
    void Start(void* aParameters) override;

protected:
    void Confirm(int32_t aButton) override;

private:
    int32_t iLaneRow = -1;
};

// 50: the street-name display.
class CNameDisplayGadget : public CNameRowsPage {
public:
    static constexpr int32_t KGadgetNumber = 50;
    explicit CNameDisplayGadget(CGameEnvironment* aEnvironment) : CNameRowsPage(aEnvironment, "CNameDisplayGadget") {}
    void Start(void* aParameters) override;

protected:
    void Confirm(int32_t aButton) override;
};

// 23: the car or cradle preferences (light sensor, headlights, radio mute).
class CCradlePrefGadget : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 23;
    explicit CCradlePrefGadget(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CCradlePrefGadget") {}
    void Start(void* aParameters) override;

protected:
    void Confirm(int32_t aButton) override;
};

// 150: the music preferences; rows of the player's words are bits of the
// music server's active engine (bit 1 for the own player, bit 2 for the
// iPod).
class CMp3Options : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 150;
    explicit CMp3Options(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CMp3Options") {}
    void Start(void* aParameters) override;
    void OnValueChanged(int32_t aRow, int32_t aValue) override;
    void ChildResult(int32_t aCode) override;

protected:
    void Confirm(int32_t aButton) override;

private:
    int32_t EngineBit() const;
    int32_t iRowButton = -1, iRowSwitch = -1, iRowSlides = -1;
    int32_t iSlidesAtStart = 0;
};

// 151: the audio-book speed, an option screen that marks the opener's integer.
class CAudioBookSpeeds : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 151;
    explicit CAudioBookSpeeds(CGameEnvironment* aEnvironment) : COptionScreen(aEnvironment, "CAudioBookSpeeds") {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void ApplyOption(int32_t aIndex) override;

private:
    int32_t* iTarget = nullptr;
};

// 154: the text-message options.
class CSMSOptions : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 154;
    explicit CSMSOptions(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CSMSOptions") {}
    void Start(void* aParameters) override;

protected:
    void Confirm(int32_t aButton) override;
};

// How many entries the phone's lists hold (the phone link reports them).
struct TPhoneListCounts {
    int32_t iContacts = 0;
    int32_t iCallers = 0;
    int32_t iCallees = 0;
    int32_t iOutbox = 0;
    int32_t iInbox = 0;
    int32_t iUnread = 0;
};

// 155: which phone lists to delete; the opener's integer is 0 when the
// user confirmed, 1 otherwise.
class CPhoneDeletions : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 155;
    explicit CPhoneDeletions(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CPhoneDeletions") {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    // The phone link's counts; none attached: every list is empty.
    static void SetListCountsQuery(TPhoneListCounts (*aQuery)(CGameEnvironment&));

protected:
    void Confirm(int32_t aButton) override;

private:
    int32_t* iTarget = nullptr;
};

// 157: the slide-show speed: one slider over a table of seconds, the last
// position standing for manual advance.
class CSlideShowSpeedGadget : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 157;
    static constexpr int32_t KPositions = 11;
    static const int32_t KSeconds[KPositions];
    explicit CSlideShowSpeedGadget(CGameEnvironment* aEnvironment)
        : CSliderPage(aEnvironment, "CSlideShowSpeedGadget") {}
    void Start(void* aParameters) override;

protected:
    void Confirm(int32_t aButton) override;
};

// 229: the safety preferences, on two pages with feature 87.
class CSafetyPreferences : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 229;
    explicit CSafetyPreferences(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CSafetyPreferences") {}
    void Start(void* aParameters) override;
    int32_t Page() const { return iPage; }
    // How many times the driving-break reminder was restarted or stopped.
    int32_t BreakRefreshes() const { return iBreakRefreshes; }

protected:
    void Confirm(int32_t aButton) override;

private:
    void ShowPage(int32_t aPage);
    void AddFirstPart();
    void AddSecondPart();
    void WriteSecondPart();
    void DefaultSpeedMargin();
    int32_t iPage = 0;
    int32_t iSplit = 0;
    int32_t iStart38153 = 0;
    int32_t iBreakRefreshes = 0;
};

// 238: switching off on power loss.
class CPowerPreferences : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 238;
    explicit CPowerPreferences(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CPowerPreferences") {}
    void Start(void* aParameters) override;

protected:
    void Confirm(int32_t aButton) override;
    void OnOtherButton(int32_t) override { Close(); }
};

// 282: which keyboards may be chosen; the start parameter points to the
// mask of the allowed ones (-1 all).
class CSetKeyboardMode : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 282;
    explicit CSetKeyboardMode(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CSetKeyboardMode") {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void OnValueChanged(int32_t aRow, int32_t aValue) override;
    int32_t Candidate() const { return iCandidate; }

protected:
    void Confirm(int32_t aButton) override;

private:
    int32_t iBits[KMaxRows] = {};
    int32_t iMask = -1;
    int32_t iCandidate = 0;
};

// 297, 298, 299, 321: pages of rows bound to words that save within five
// minutes on any button.
class CWordRowsPage : public CSliderPage {
public:
    using CSliderPage::CSliderPage;

protected:
    void Confirm(int32_t aButton) override;
    void OnOtherButton(int32_t) override { SaveAndClose(); }
    void SaveAndClose();
};

class CAutoZoomPrefs : public CWordRowsPage {
public:
    static constexpr int32_t KGadgetNumber = 297;
    explicit CAutoZoomPrefs(CGameEnvironment* aEnvironment) : CWordRowsPage(aEnvironment, "CAutoZoomPrefs") {}
    void Start(void* aParameters) override;
};

class CSetMapViewTarrowin : public CWordRowsPage {
public:
    static constexpr int32_t KGadgetNumber = 298;
    explicit CSetMapViewTarrowin(CGameEnvironment* aEnvironment) : CWordRowsPage(aEnvironment, "CSetMapViewTarrowin") {}
    void Start(void* aParameters) override;
};

class CShowPoi2D3D : public CWordRowsPage {
public:
    static constexpr int32_t KGadgetNumber = 299;
    explicit CShowPoi2D3D(CGameEnvironment* aEnvironment) : CWordRowsPage(aEnvironment, "CShowPoi2D3D") {}
    void Start(void* aParameters) override;
    void Layout() override;
    void Draw() override;
};

class CSetLowCoveragePreferences : public CWordRowsPage {
public:
    static constexpr int32_t KGadgetNumber = 321;
    explicit CSetLowCoveragePreferences(CGameEnvironment* aEnvironment)
        : CWordRowsPage(aEnvironment, "CSetLowCoveragePreferences") {}
    void Start(void* aParameters) override;
};

// 82: the status bar's fields, its position on wide screens (asked first
// where the screen allows a vertical bar), and on confirmation a one-time
// warning about the Wendil field and a one-time legal notice.
class CStatusbarSettings : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 82;
    enum : int32_t {
        KCodeFinish = 9789231, KCodeLegal = 9789232, KCodeTooMany = 9789234, KCodeWendil = 9789235,
        KCodePosition = 9789236
    };
    explicit CStatusbarSettings(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CStatusbarSettings") {}
    void Start(void* aParameters) override;
    void ChildResult(int32_t aCode) override;
    // Whether a screen of that size may place the bar vertically.
    static int32_t AllowsVerticalBar(int32_t aWidth, int32_t aHeight, int32_t aModel);
    const TParamsChoiceGadget& PositionChoice() const { return iChoice; }
    const TParamsQueryGadget& Warning() const { return iQuery; }

protected:
    void Confirm(int32_t aButton) override;

private:
    void ShowRows();
    void LegalNotice();
    TParamsChoiceGadget iChoice;
    TParamsQueryGadget iQuery;
    int32_t iStart867 = 0;
    int32_t iCompassRow = -1;
    int32_t iLaneRow = -1;
    int32_t iTimeRow = -1;
};

class TMapViewOptions;

// 21: what the map browser's map shows (traffic, points of interest,
// favourites, pictures); the opener's view options carry the traffic switch.
// While traffic is available and shown the other rows rest.
class CMapDetailGadget : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 21;
    static constexpr int32_t KCodeAdvanced = 192828283;
    static constexpr int32_t KCodePoiCategories = 192828282;
    explicit CMapDetailGadget(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CMapDetailGadget") {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override;
    void Update() override;
    void OnValueChanged(int32_t aRow, int32_t aValue) override;
    void ChildResult(int32_t aCode) override;
    // Whether traffic is available (the online services' traffic part says
    // so; asked every frame).
    static void SetTrafficAvailableQuery(int32_t (*aQuery)(CGameEnvironment&));

protected:
    void Confirm(int32_t aButton) override;
    void OnOtherButton(int32_t aHotspot) override;

private:
    int32_t HasPoiSets() const;
    void UpdateRows();
    TMapViewOptions* iOptions = nullptr;
    int32_t iPoiRow = -1, iFavouriteRow = -1, iImageRow = -1;
    int32_t iResting = -1;
};

// 22: the advanced map details: road names, markers, coordinates.
class CMapDetailAdvancedGadget : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 22;
    explicit CMapDetailAdvancedGadget(CGameEnvironment* aEnvironment)
        : CSliderPage(aEnvironment, "CMapDetailAdvancedGadget") {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override;

protected:
    void Confirm(int32_t aButton) override;
    void OnOtherButton(int32_t) override { Close(); }

private:
    TMapViewOptions* iOptions = nullptr;
};
