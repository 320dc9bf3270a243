// The preference screens that ask one single choice: a titled screen with a
// prompt, an optional explanation, at most eight radio-button options of
// which one is marked, and one bottom button. Each is a small class on the
// generic options screen that fills it in its start from the settings and
// writes the settings when the user confirms (the bottom button or Select);
// Back closes without writing. Options behind a feature or model condition
// are not added, so the options after them move up one index.
//
// COptionScreen holds what they share: the start sequence (title colour
// scheme 0, the prompt, no title with the bottom button, the rows reset,
// the explanation, the options with the value each stands for, the mark,
// the generic screen's prepare) and the settings access.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "ui/generic/OptionsGadget.h"
#include "ui/generic/QueryDialog.h"

class CGameSettings;
class TLocation;

class COptionScreen : public CGenericOptionsGadget {
public:
    // No option is marked: apply writes nothing and closes.
    static constexpr int32_t KNoMark = -1;

    COptionScreen(CGameEnvironment* aEnvironment, const char* aClassName);

    // The value the option at aIndex stands for; -1 outside the options.
    int32_t OptionValue(int32_t aIndex) const;
    // The first option that stands for aValue, -1 when none does.
    int32_t IndexOfValue(int32_t aValue) const;
    // The option's language text id (-1 outside the options).
    int32_t OptionText(int32_t aIndex) const { return aIndex >= 0 && aIndex < iRowCount ? iRows[aIndex].iText : -1; }
    // The prompt (the title band's text) and the explanation over the options.
    int32_t PromptText() const { return iHeadingText; }
    int32_t ExplanationText() const { return iOptionsMessage; }

protected:
    // The text id of a language string name (-1 for a name the language
    // tables lack).
    static int32_t Text(const char* aName);
    // The common start up to the options: title colour scheme 0, the prompt
    // (a string name, null none), no title with the bottom button (a text
    // id, -1 none), no second button, the rows reset, the explanation.
    void BeginOptions(const char* aPrompt, const char* aExplanation, int32_t aButton);
    // Adds an option by its string name standing for aValue.
    void AddValueOption(const char* aName, int32_t aValue);
    // Marks aIndex (KNoMark: none) and runs the generic screen's prepare.
    void EndOptions(int32_t aIndex);
    // Marks without the screen's own marking override.
    void MarkPlain(int32_t aIndex);

    // A settings word (a scratch word when no settings store exists).
    int32_t& Word(int32_t aWord);
    CGameSettings* Settings() const { return GetSettings(); }
    void SaveSettingsIn(int32_t aMinutes);
    // The bottom button's text from a start parameter that carries a text
    // id as its value: 0 (or none) gives StrFinished.
    static int32_t ButtonFromParameter(void* aParameter);

    int32_t iValues[KMaxRows] = {};

private:
    int32_t iScratch = 0;
};

// The screens whose options stand for the values of one settings word: the
// option whose value the word holds is marked (a fallback option when it
// holds none of them), and confirming writes the marked option's value.
struct TWordOption {
    const char* iName;  // null ends the options
    int32_t iValue;
};
struct TWordOptions {
    const char* iClassName;
    const char* iPrompt;
    const char* iExplanation;  // null none
    int32_t iButton;           // a text id, -1 none, or KButtonFromParameter
    int32_t iWord;
    int32_t iFallbackMark;
    TWordOption iOptions[CGenericOptionsGadget::KMaxRows];
};

class CWordOptionScreen : public COptionScreen {
public:
    // The bottom button's text comes from the start parameter (0 or none: StrFinished).
    static constexpr int32_t KButtonFromParameter = -2;
    CWordOptionScreen(CGameEnvironment* aEnvironment, const TWordOptions& aOptions);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TGadgetValue); }
    void ApplyOption(int32_t aIndex) override;

protected:
    const TWordOptions& iOptions;
};

// ---- the screens, by gadget number ------------------------------------------------------------------

// 4: kilometres or miles.
class CSetDistanceUnits : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 4;
    explicit CSetDistanceUnits(CGameEnvironment* aEnvironment) : COptionScreen(aEnvironment, "CSetDistanceUnits") {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TGadgetValue); }
    void ApplyOption(int32_t aIndex) override;
};

// 5: Celsius or Fahrenheit (word 38144).
class CSetTempUnits : public CWordOptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 5;
    explicit CSetTempUnits(CGameEnvironment* aEnvironment);
};

// 6: dim the screen between instructions or never (word 687 and the power
// manager); the power preferences follow where the power manager offers them.
class CSetBatterySaving : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 6;
    static constexpr int32_t KPowerPreferences = 238;
    static constexpr int32_t KPowerPreferencesCode = 1000;
    explicit CSetBatterySaving(CGameEnvironment* aEnvironment) : COptionScreen(aEnvironment, "CSetBatterySaving") {}
    void Start(void* aParameters) override;
    void ApplyOption(int32_t aIndex) override;
    void ChildResult(int32_t aCode) override;
};

// 7: millibar, pascal or mercury (word 38145).
class CSetBarometerUnits : public CWordOptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 7;
    explicit CSetBarometerUnits(CGameEnvironment* aEnvironment);
};

// 8: the clock format (word 805), shown in the title bar while choosing.
class CSetClockType : public CWordOptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 8;
    explicit CSetClockType(CGameEnvironment* aEnvironment);
    void ApplyOption(int32_t aIndex) override;
    void SelectOption(int32_t aIndex) override;
};

// 20: when the backlight dims (word 785).
class CSetBacklight : public CWordOptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 20;
    explicit CSetBacklight(CGameEnvironment* aEnvironment);
};

// 44: the instruction detail shown (word 807).
class CSetInstructionsDetail : public CWordOptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 44;
    explicit CSetInstructionsDetail(CGameEnvironment* aEnvironment);
};

// What the online services keep as the preferred local-search provider:
// the services subsystem installs it; kinds 1 and 2.
class MSearchProviderPreference {
public:
    virtual int32_t PreferredProviderKind() = 0;
    virtual void SetPreferredProviderKind(int32_t aKind) = 0;

protected:
    ~MSearchProviderPreference() = default;
};
void SetSearchProviderPreference(MSearchProviderPreference* aPreference);

// 48: the preferred local-search provider; the screen stays open.
class CSetPreferredSearchProvider : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 48;
    explicit CSetPreferredSearchProvider(CGameEnvironment* aEnvironment)
        : COptionScreen(aEnvironment, "CSetPreferredSearchProvider") {}
    void Start(void* aParameters) override;
    void ApplyOption(int32_t aIndex) override;
};

// 51: the coordinate format (word 810); the two texts that hold formatted
// coordinates are emptied.
class CUnitSettingsGadget : public CWordOptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 51;
    explicit CUnitSettingsGadget(CGameEnvironment* aEnvironment);
    void ApplyOption(int32_t aIndex) override;
};

// The left or right hand screen's record: three text ids, -1 keeps what
// the screen shows.
struct TParamsLeftRight {
    int32_t iButton = -1;
    int32_t iPrompt = -1;
    int32_t iExplanation = -1;
};

// 52: left or right hand (word 675); the screen mirrors while choosing.
class CLeftRightGadget : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 52;
    explicit CLeftRightGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsLeftRight); }
    void ApplyOption(int32_t aIndex) override;
    void SelectOption(int32_t aIndex) override;

private:
    int32_t iShownButton;
    int32_t iShownPrompt;
    int32_t iShownExplanation;
};

// 53: Dutch or Flemish as the language (word 2, no language reload).
class CNederlandsVlaamsGadget : public CWordOptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 53;
    explicit CNederlandsVlaamsGadget(CGameEnvironment* aEnvironment);
};

// 54: when the map is turned off (word 799); the bottom button shows once
// the user marks an option.
class CSchematicSettingsGadget : public CWordOptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 54;
    explicit CSchematicSettingsGadget(CGameEnvironment* aEnvironment);
    void SelectOption(int32_t aIndex) override;
};

// 56: the keyboard size (word 874).
class CSetKeyboardSize : public CWordOptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 56;
    explicit CSetKeyboardSize(CGameEnvironment* aEnvironment);
};
// 57: the keyboard type (word 875).
class CSetKeyboardType : public CWordOptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 57;
    explicit CSetKeyboardType(CGameEnvironment* aEnvironment);
};
// 58: the keyboard spelling aid (word 882).
class CSetKeyboardSpellingAid : public CWordOptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 58;
    explicit CSetKeyboardSpellingAid(CGameEnvironment* aEnvironment);
};

// 66 to 69: whether planning avoids a kind of road: ask each time, always
// or never (two words each: the ask word and the always word).
class CSetAvoidPreference : public COptionScreen {
public:
    struct TKind {
        const char* iClassName;
        const char* iPrompt;
        const char* iExplanation;
        const char* iOptions[3];  // sometimes, always, never
        int32_t iAskWord;
        int32_t iAlwaysWord;
    };
    CSetAvoidPreference(CGameEnvironment* aEnvironment, const TKind& aKind);
    void Start(void* aParameters) override;
    void ApplyOption(int32_t aIndex) override;

private:
    const TKind& iKind;
};
class CSetTollPreference : public CSetAvoidPreference {
public:
    static constexpr int32_t KGadgetNumber = 66;
    explicit CSetTollPreference(CGameEnvironment* aEnvironment);
};
class CSetFerryPreference : public CSetAvoidPreference {
public:
    static constexpr int32_t KGadgetNumber = 67;
    explicit CSetFerryPreference(CGameEnvironment* aEnvironment);
};
class CSetHOVLanePreference : public CSetAvoidPreference {
public:
    static constexpr int32_t KGadgetNumber = 68;
    explicit CSetHOVLanePreference(CGameEnvironment* aEnvironment);
};
class CSetUnpavedRoadPreference : public CSetAvoidPreference {
public:
    static constexpr int32_t KGadgetNumber = 69;
    explicit CSetUnpavedRoadPreference(CGameEnvironment* aEnvironment);
};

// 73: with no GPS fix, wait for one or plan from the last known position:
// waiting empties the opener's location.
class CSetNoGpsFixPlanPreference : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 73;
    explicit CSetNoGpsFixPlanPreference(CGameEnvironment* aEnvironment)
        : COptionScreen(aEnvironment, "CSetNoGpsFixPlanPreference") {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override;
    void ApplyOption(int32_t aIndex) override;

private:
    TLocation* iLocation = nullptr;  // the opener's
};

// 74: the safety lock (word 658).
class CSetSafetyLock : public CWordOptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 74;
    explicit CSetSafetyLock(CGameEnvironment* aEnvironment);
    void ApplyOption(int32_t aIndex) override;
};

// 75: three-dimensional, or two-dimensional travel direction or north up
// (words 659 and 663).
class CSetMapView : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 75;
    explicit CSetMapView(CGameEnvironment* aEnvironment) : COptionScreen(aEnvironment, "CSetMapView") {}
    void Start(void* aParameters) override;
    void ApplyOption(int32_t aIndex) override;
};

// 76: the two-dimensional map's orientation (word 663).
class CSet2DMapView : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 76;
    explicit CSet2DMapView(CGameEnvironment* aEnvironment) : COptionScreen(aEnvironment, "CSet2DMapView") {}
    void Start(void* aParameters) override;
    void ApplyOption(int32_t aIndex) override;
};

// 79, 80: the compass and its text (the low and the high half of word 835).
class CSetCompass : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 79;
    explicit CSetCompass(CGameEnvironment* aEnvironment) : COptionScreen(aEnvironment, "CSetCompass") {}
    void Start(void* aParameters) override;
    void ApplyOption(int32_t aIndex) override;
};
class CSetCompassText : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 80;
    explicit CSetCompassText(CGameEnvironment* aEnvironment) : COptionScreen(aEnvironment, "CSetCompassText") {}
    void Start(void* aParameters) override;
    void ApplyOption(int32_t aIndex) override;
};

// 129: the start-up screen (word 358).
class CSetStartupPreference : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 129;
    explicit CSetStartupPreference(CGameEnvironment* aEnvironment)
        : COptionScreen(aEnvironment, "CSetStartupPreference") {}
    void Start(void* aParameters) override;
    void ApplyOption(int32_t aIndex) override;
};

// 153: automatic call answering (word 49).
class CSetAutoAnswerPreference : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 153;
    explicit CSetAutoAnswerPreference(CGameEnvironment* aEnvironment)
        : COptionScreen(aEnvironment, "CSetAutoAnswerPreference") {}
    void Start(void* aParameters) override;
    void ApplyOption(int32_t aIndex) override;
};

// 233, 234: where music and where the voice are played; the opener passes
// its current choice and reads the new one back.
class CSetSpeakerBase : public COptionScreen {
public:
    CSetSpeakerBase(CGameEnvironment* aEnvironment, const char* aClassName) : COptionScreen(aEnvironment, aClassName) {}

protected:
    // Whether the radio transmitter is there: its cached presence (asked
    // the first time) or its second presence test.
    static int32_t HasTransmitter();
    void AddSpeakerOptions(int32_t aWithRadio);
    int32_t* iChoice = nullptr;  // the opener's
    int32_t iScratchChoice = 0;
};
class CSetMusicSpeaker : public CSetSpeakerBase {
public:
    static constexpr int32_t KGadgetNumber = 233;
    explicit CSetMusicSpeaker(CGameEnvironment* aEnvironment) : CSetSpeakerBase(aEnvironment, "CSetMusicSpeaker") {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void ApplyOption(int32_t aIndex) override;
    void SelectOption(int32_t aIndex) override;
};
class CSetVoiceSpeaker : public CSetSpeakerBase {
public:
    static constexpr int32_t KGadgetNumber = 234;
    static constexpr int32_t KRadioWarningCode = 291;
    explicit CSetVoiceSpeaker(CGameEnvironment* aEnvironment) : CSetSpeakerBase(aEnvironment, "CSetVoiceSpeaker") {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void ApplyOption(int32_t aIndex) override;
    void ChildResult(int32_t aCode) override;
    TParamsQueryGadget& Question() { return iQuestion; }

private:
    TParamsQueryGadget iQuestion;
    Tbuf<128> iProductName;
};

// 237: the driving-lane warning side (word 38154).
class CSetDrivingLaneWarning : public CWordOptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 237;
    explicit CSetDrivingLaneWarning(CGameEnvironment* aEnvironment);
    void ApplyOption(int32_t aIndex) override;
};

// 241: flight mode (word 390): every connection out of service, or back.
class CSetFlightMode : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 241;
    explicit CSetFlightMode(CGameEnvironment* aEnvironment) : COptionScreen(aEnvironment, "CSetFlightMode") {}
    void Start(void* aParameters) override;
    void ApplyOption(int32_t aIndex) override;
};

// 286: when to depart; the opener's integer receives the index.
class CSetDepartureTimeChoice : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 286;
    explicit CSetDepartureTimeChoice(CGameEnvironment* aEnvironment)
        : COptionScreen(aEnvironment, "CSetDepartureTimeChoice") {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void ApplyOption(int32_t aIndex) override;

private:
    int32_t* iChoice = nullptr;  // the opener's
};

// 288: the day whose speed profile planning uses.
class CSetCurrentSpeed : public COptionScreen {
public:
    static constexpr int32_t KGadgetNumber = 288;
    explicit CSetCurrentSpeed(CGameEnvironment* aEnvironment) : COptionScreen(aEnvironment, "CSetCurrentSpeed") {}
    void Start(void* aParameters) override;
    void ApplyOption(int32_t aIndex) override;
};

// The day kind of a speed-profile choice: index 2 weekday (0), 3 weekend
// (1); 0 today and 1 tomorrow by the weekday of aToday (0 Sunday) plus one
// day for tomorrow: 1 on Saturday and Sunday.
int32_t SpeedProfileWeekend(int32_t aIndex, int32_t aToday);
