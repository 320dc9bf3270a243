// Small screens whose whole content comes from a record the caller fills:
// the micro browser's scripts and some task flows put up menus, lists,
// option lists and check lists with them. The caller resets the record,
// fills it, opens the screen's number with the record and reads the
// outcome back from the same record when its ChildResult arrives. The
// screens keep a pointer to the record while open and never free it.
//
// Also the fixed list of safety-camera types a report is made for.
#pragma once
#include <cstdint>

#include "ui/generic/IconMenu.h"
#include "ui/generic/ListBrowser.h"
#include "ui/generic/OptionsGadget.h"
#include "ui/generic/SliderGadget.h"

class CSprite;

// ---- records ---------------------------------------------------------------------------------

struct TIconMenuItem {
    int32_t iCommand = -1;
    int32_t iTextId = 0;
    int32_t iEnabled = 1;
    int32_t iImageSource = 1;
    int32_t iImageSet = -1;
    int32_t iImageFrame = -1;
    const char* iImageFile = nullptr;  // loaded when set and frame give no image
    const CSprite* iSprite = nullptr;  // an image of the caller's pack, used before set and frame
};

struct TParamsIconMenuGadget {
    static constexpr int32_t KMaxItems = 6;
    TParamsIconMenuGadget() { Reset(); }
    void Reset();
    void ResetHeader();
    TParamsMenuGadget iMenu;
    int32_t iMessageText = -1;
    int32_t iTitleText = -1;        // its text becomes the literal title
    int32_t iBottomTitleText = -1;  // handed to SetTitle
    int32_t iButton1Text = -1;
    int32_t iCount = 0;
    TIconMenuItem iItems[KMaxItems];
    int32_t iBacked = 0;     // out: left with back or cancel
    int32_t iChosen = -1;    // out: the chosen item's command
};

struct TListGadgetItem {
    int32_t iId = -1;
    const CSprite* iSprite = nullptr;
    int32_t iChecked = 0;
    int32_t iEnabled = 1;
    int32_t iImageSet = -1;
    int32_t iImageFrame = -1;
    int32_t iTextId = 0;
    char iText[256] = {};  // used instead of the text id when not empty
};

struct TParamsListGadget {
    static constexpr int32_t KMaxItems = 128;
    enum : int32_t { EChosen = -1, EBack = 1, EButton3 = 2, EButton2 = 3 };
    TParamsListGadget() { Reset(); }
    void Reset();
    void ResetHeader();
    int32_t iMessageText = -1;
    int32_t iLabelText = -1;
    int32_t iDoneText = -1;
    int32_t iButton2Text = -1;
    int32_t iButton3Text = -1;
    int32_t iEmptyText = -1;  // kept by the resets
    int32_t iCheckMode = 0;
    int32_t iKeyboard = 0;
    int32_t iFreeSearch = 1;
    int32_t iAllFocused = 0;
    int32_t iCount = 0;
    TListGadgetItem iItems[KMaxItems];
    int32_t iResult = EChosen;  // out
    int32_t iChosenItem = -1;   // out: index of the chosen item
};

struct TParamsRadioListGadget {
    static constexpr int32_t KMaxOptions = 7;
    TParamsRadioListGadget() { Reset(); }
    void Reset();
    int32_t iMessageText = -1;
    int32_t iOptionsMessageText = -1;
    int32_t iButton1Text = -1;
    int32_t iButton2Text = -1;  // kept by the reset
    int32_t iTitleText = -1;
    int32_t iCount = 0;
    struct {
        int32_t iId = -1;
        int32_t iTextId = 0;
    } iOptions[KMaxOptions];
    int32_t iSelectedId = -1;          // in: selected at start; out: the chosen option
    int32_t iConfirmedWithSecond = 0;  // out
};

struct TParamsCheckboxGadget {
    static constexpr int32_t KMaxBoxes = 7;
    TParamsCheckboxGadget() { Reset(); }
    void Reset();
    int32_t iMessageText = -1;
    int32_t iButton1Text = -1;
    int32_t iCount = 0;
    struct {
        int32_t iId = -1;
        int32_t iLabelText = 0;
        int32_t iChecked = 0;  // in and out
    } iBoxes[KMaxBoxes];
    int32_t iConfirmed = 0;  // out
};

// ---- screens ---------------------------------------------------------------------------------

class CIconMenuGadget : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 163;
    explicit CIconMenuGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsIconMenuGadget); }
    void BuildPage() override;
    void OnBack() override;
    void OnItemActivated(int32_t aCommand) override;
    int32_t ItemState(int32_t aCommand) override;

private:
    TParamsIconMenuGadget* iRecord = nullptr;
};

class CListGadget : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 164;
    static constexpr int32_t KTextNoMatches = 81;  // StrNoMatches
    explicit CListGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsListGadget); }
    void InitList() override;
    int32_t OnTextChanged() override;
    void OnCancel() override;
    void OnButton2() override;
    void OnButton3() override;
    void SelectItem(int32_t aShown) override;
    const char* GetItemText(int32_t aShown) override;
    void DrawEmptyList(const TRect& aRect) override;
    void DrawItem(const TRect& aRect, int32_t aShown, int32_t aFontSize, int32_t aFocused) override;

    int32_t ShownCount() const { return iShownCount; }
    int32_t ShownItem(int32_t aShown) const { return iShown[aShown]; }

private:
    const char* ItemText(int32_t aItem);  // its buffer, else its text id's text
    void Finish(int32_t aResult);

    TParamsListGadget* iRecord = nullptr;
    int32_t iShownCount = 0;
    int32_t iShown[TParamsListGadget::KMaxItems] = {};
};

class CRadioListGadget : public CGenericOptionsGadget {
public:
    static constexpr int32_t KGadgetNumber = 165;
    explicit CRadioListGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsRadioListGadget); }
    void ApplyOption(int32_t aIndex) override;

private:
    TParamsRadioListGadget* iRecord = nullptr;
};

class CCheckboxGadget : public CGenericSliderGadget {
public:
    static constexpr int32_t KGadgetNumber = 169;
    explicit CCheckboxGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsCheckboxGadget); }
    void OnSliderButton(int32_t aHotspot) override;

private:
    TParamsCheckboxGadget* iRecord = nullptr;
};

// The safety-camera types a report is made for; the start record's word 0
// chooses the done button (Back when set, else Cancel), word 1 receives the
// chosen type code or -1.
class CBrowseCameraReportType : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 130;
    static constexpr int32_t KRows = 5;
    explicit CBrowseCameraReportType(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    // Two words: 1 shows Back (else Cancel); the camera type chosen, -1 none.
    const std::type_info& RecordType() const override { return typeid(int32_t[2]); }
    void InitList() override;
    int32_t OnTextChanged() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

private:
    int32_t* iRecord = nullptr;  // two words
    char iItemText[128] = {};
};
