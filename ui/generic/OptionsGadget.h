// The screens that let the user pick among a few fixed choices:
// CGenericOptionsGadget, a titled screen with a message and up to eight
// radio-button rows of which exactly one is selected (the base of the
// preference screens); the single-choice screen (gadget 225) driven by a
// TParamsChoiceGadget record; and the record operations of the multi-choice
// list (gadget 224), where any number of rows can be ticked.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "ui/framework/TitledGadget.h"

struct TOptionRow;

// Draws a row's text instead of the standard drawing: user data, row
// rectangle, font size, row record, disabled.
using TOptionRowDrawer = void (*)(void* aUserData, const TRect& aRect, int32_t aFontSize, const TOptionRow& aRow,
                                  int32_t aDisabled);

struct TOptionRow {
    int32_t iText;    // -1 none
    char* iBuffer;    // formatted text (256 bytes, owned), or null
};

class CGenericOptionsGadget : public CTitledGadget {
public:
    static constexpr int32_t KMaxRows = 8;
    enum : int32_t { KBody = 10, KBlock = 11, KFirstRow = 12 };

    explicit CGenericOptionsGadget(CGameEnvironment* aEnvironment);
    ~CGenericOptionsGadget() override;

    void Prepare() override;
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void PointerMove(const TPoint& aPoint) override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;
    int32_t IsUsableInLockMode() override { return 1; }

    // The subclass stores the choice and closes the screen.
    virtual void ApplyOption(int32_t aIndex) = 0;
    virtual void SelectOption(int32_t aIndex);
    virtual void ConfirmWithCode(int32_t aHotspot);
    virtual void DrawOptionsMessage(const TRect& aRect, int32_t aBackground, int32_t aColour);

    void Reset();
    void SetOptionsMessage(int32_t aTextId) { iOptionsMessage = aTextId; }
    void SetRowFontReduction(int32_t aReduction) { iFontReduction = aReduction; }
    // Refused (0) when the rows carry images or eight rows exist.
    int32_t AddOption(int32_t aTextId, const Tdes* aArgument = nullptr);
    // Refused (0) when rows without images exist or eight rows exist.
    int32_t AddChoice(int32_t aImageSet, int32_t aFrame, int32_t aTextId, const Tdes* aArgument = nullptr);
    void DisableOption(int32_t aIndex);
    const char* GetOptionText(int32_t aIndex) const;

    int32_t RowCount() const { return iRowCount; }
    int32_t Selected() const { return iSelected; }
    int32_t FocusedPosition() const { return iFocus; }
    int32_t IsDisabled(int32_t aIndex) const { return aIndex >= 0 && aIndex < iRowCount && iDisabled[aIndex]; }
    int32_t ConfirmedWithSecond() const { return iConfirmedWithSecond; }
    int32_t RowFontSize() const { return iRowFont; }
    int32_t MessageFontSize() const { return iMessageFont; }

protected:
    int32_t HardwareNavigation() const { return LockMode() == 1; }
    int32_t NextEnabled(int32_t aFrom, int32_t aDirection) const;  // -1 when every row is disabled
    void MoveFocus(int32_t aDirection);
    void FollowFocus();
    int32_t RowTextFont() const;
    void DrawRow(int32_t aIndex);

    TOptionRowDrawer iRowDrawer = nullptr;
    void* iUserData = nullptr;
    int32_t iOptionsMessage = -1;
    int32_t iFontReduction = 0;
    int32_t iRowCount = 0;
    TOptionRow iRows[KMaxRows] = {};
    int32_t iDisabled[KMaxRows] = {};
    int32_t iSelected = 0;
    int32_t iFocus = 0;
    int32_t iBottomButtonCount = 0;
    int32_t iConfirmedWithSecond = 0;
    int32_t iRowImages[KMaxRows][2] = {};
    int32_t iRowsCarryImages = 0;
    int32_t iSpreadRows = 0;
    int32_t iRowFont = 8;
    int32_t iMessageFont = 4;
    int32_t iRowHeight = 0;
    int32_t iMessageHeight = 2;
    int32_t iWidestImage = 0;
    int32_t iTwoLineRows = 0;
};

// ---- the choice record ------------------------------------------------------------------------------

// The multi choice's filter: may refuse a row and may name an entry whose
// tick a child screen's result sets.
class MChoiceFilter {
public:
    virtual bool MayToggle(int32_t aIndex) = 0;
    virtual bool ChildResult(int32_t aCode, int32_t& aIndex, int32_t& aValue) = 0;

protected:
    ~MChoiceFilter() = default;
};

struct TChoiceEntry {
    int32_t iText;          // -1: the format of iFormatText applied to iArgument
    int32_t iFormatText;
    const Tdes* iArgument;  // not owned
    int32_t iValue;         // the opener's own number
    int32_t iSelected;      // input and output
    int32_t iDisabled;      // single choice
    int32_t iImageSet;
    int32_t iImageFrame;
};

struct TParamsChoiceGadget {
    static constexpr int32_t KMaxEntries = 18;
    static constexpr int32_t KMaxSingleChoice = 8;

    TParamsChoiceGadget() { Reset(); }
    void Reset();

    TChoiceEntry iEntries[KMaxEntries];
    MChoiceFilter* iFilter;
    int32_t iRowsCarryImages;
    int32_t iCount;
    int32_t iMessageText;
    int32_t iSecondText;         // options message (single), list label (multi)
    int32_t iButton1Text;
    int32_t iButton2Text;
    int32_t iAllEntry;           // multi choice: entry 0 excludes the others
    int32_t iClosedWithSecond;   // output
    int32_t iShowSecondButton;   // multi choice
    int32_t iFontReduction;      // single choice
    TOptionRowDrawer iRowDrawer; // single choice
    void* iUserData;
};

// 1 when added, 0 when the table is full (the record is then unchanged).
int32_t AddChoiceItem(TParamsChoiceGadget& aRecord, int32_t aTextId, int32_t aValue);
int32_t AddChoiceEntry(TParamsChoiceGadget& aRecord, int32_t aTextId, int32_t aFormatTextId, const Tdes* aArgument,
                       int32_t aValue);
// The multi choice's tick of entry aIndex: nothing when the filter refuses
// it; with the "all" entry, ticking entry 0 clears every other tick and
// ticking another clears entry 0. 1 when the entry changed.
int32_t ToggleChoiceEntry(TParamsChoiceGadget& aRecord, int32_t aIndex);
// A child screen's result through the filter: the entry it names takes the
// value as its tick. 1 when an entry was set.
int32_t ApplyChoiceChildResult(TParamsChoiceGadget& aRecord, int32_t aCode);
// Whether row aIndex of a multi choice may be touched: not while the "all"
// entry is ticked, except entry 0 itself.
int32_t IsChoiceEntryTouchable(const TParamsChoiceGadget& aRecord, int32_t aIndex);

// ---- the single choice (gadget 225) --------------------------------------------------------------------

class CGenericSingleChoiceCore : public CGenericOptionsGadget {
public:
    static constexpr int32_t KGadgetNumber = 225;
    explicit CGenericSingleChoiceCore(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsChoiceGadget); }
    void ApplyOption(int32_t aIndex) override;
    // The confirmation text: the named row's text up to its first "(" or
    // "|", then "StrIsThisOK".
    void TextHook(Tdes& aText) override;

    TParamsChoiceGadget* Record() const { return iRecord; }
    void SetHookRow(int32_t aRow) { iHookRow = aRow; }

protected:
    TParamsChoiceGadget* iRecord = nullptr;  // not owned
    int32_t iHookRow = 0;
};

struct SUIPolicyVoid {};

// The policy mixin: nothing but its destructor.
template <class TPolicy>
class TSUI {
public:
    virtual ~TSUI() = default;
};

template <class TPolicy>
class CGenericSingleChoiceGadget : public CGenericSingleChoiceCore, public TSUI<TPolicy> {
public:
    explicit CGenericSingleChoiceGadget(CGameEnvironment* aEnvironment) : CGenericSingleChoiceCore(aEnvironment) {}
};
