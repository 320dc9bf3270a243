// The text and number input screen (gadget 35): asks for a free text, a
// whole number or a decimal number on the keyboard set, with the limits,
// hints, presets and accept rules its caller puts in the parameter block,
// and hands the typed text (or the cancelled flag) back in that block.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "ui/framework/GadgetController.h"
#include "ui/framework/TitledGadget.h"
#include "ui/keyboards/KeyboardScreen.h"

class TKeyboardSet;

class TParamsGenericInputGadget {
public:
    static constexpr int32_t KMaxText = 401;

    TParamsGenericInputGadget();
    virtual ~TParamsGenericInputGadget() = default;
    virtual void Reset(int32_t aClearText);

    void SetInput(int32_t aMinLength, const Tdes& aText);
    void SetTextInput(int32_t aMinLength, const char* aText, int32_t aBufferSize);
    void SetLengths(int32_t aMinLength, int32_t aMaxLength);
    void SetNumberInput(int32_t aMinimum, int32_t aMaximum, int32_t aInitial);
    void SetDecimalInput(double aMinimum, double aMaximum, double aInitial, int32_t aDecimals, int32_t aMaxLength,
                         int32_t aShownDecimals, int32_t aSeparator);
    void SetFlagButtonText(int32_t aTextId) { iFlagButtonText = aTextId; }
    int32_t GetNumber() const;
    int32_t DecimalScale() const;
    // aValue with iDecimals decimals after the separator (see the screen).
    void FormatDecimal(double aValue, int32_t aShownDecimals, Tdes& aOut) const;

    int32_t iCancelText = 8;  // StrCancel
    int32_t iMessageText = -1;
    int32_t iTip = -1;
    int32_t iInputLabel = -1;
    int32_t iTooShortText = -1;
    int32_t iHintTextId = -1;
    Tbuf<128> iHint;
    Tbuf<128> iTitle;
    int32_t iModeKeyText = -1;
    int32_t iDoneText = -1;
    int32_t iBrowserFlags = 0;
    int32_t iBrowserFlags2 = 0;
    int32_t iMinValue = 0;
    int32_t iMaxValue = 100;
    int32_t iMinLength = 1;
    int32_t iMaxLength = 63;
    int32_t iDecimals = 0;
    int32_t iCancelled = 0;
    Tbuf<2 * KMaxText + 4> iText;  // KMaxText characters of either form
    int32_t iDecimalSeparator = '.';
    int32_t iFlagButtonText = -1;
    int32_t iPresetCount = 0;
    int32_t iCurrentPreset = -1;
    Tbuf<2 * 400 + 4> iPresets[2];
    int32_t iExtraWord = 0;  // for derived blocks
    Tbuf<256> iExtraText;
};

class CGenericInputGadget : public CTitledGadget, public MKeyboardScreen, public MReattachKeyboard {
public:
    static constexpr int32_t KNumber = 35;
    static constexpr int32_t KTipGadget = 110;

    explicit CGenericInputGadget(CGameEnvironment* aEnvironment);
    ~CGenericInputGadget() override;
    static CGadget* New(CGameEnvironment& aEnvironment);

    // ---- the screen
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsGenericInputGadget); }
    void Prepare() override;
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t HandleKey(int32_t aKey) override;
    void PointerDown(const TPoint& aPoint) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void PointerMove(const TPoint& aPoint) override;
    void Close() override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;
    // After the keyboard preferences closed: the set is rebuilt and the
    // screen laid out again.
    void ReattachKeyboard() override;

    // ---- the browser hooks this screen replaces
    virtual void SetupTexts();
    virtual void TrimToMaxLength();
    virtual void OnButton2() { HandleCommand(27); }
    virtual void OnFlagButton();
    // Shows the keyboard again after an arrow key hid it.
    void ShowKeyboard();
    // The flag button (the presets' button) at the right of the input
    // field: with presets, or when the block asks for it.
    static constexpr int32_t KFlagButtonHotspot = 17;
    int32_t HasFlagButton() const;
    // Checks and stores the text; closes unless aNoClose. 1 when accepted.
    virtual int32_t Accept(int32_t aNoClose);

    // ---- MKeyboardScreen
    CAnyGadget& KeyboardGadget() override { return *this; }
    Tdes& InputText() override { return iText; }
    int32_t MaxInputLength() override { return iMaxLength; }
    int32_t DecimalSeparator() override { return iDecimalSeparator; }
    int32_t IsTextFresh() override { return iFresh; }
    void SetTextFresh(int32_t aFresh) override { iFresh = aFresh; }
    int32_t BrowserFlags() override { return iFlags; }
    void SetBrowserFlags(int32_t aFlags) override { iFlags = aFlags; }
    int32_t BrowserFlags2() override { return iFlags2; }
    int32_t FirstShownRow() override { return 0; }
    int32_t ItemCount() override { return 0; }
    int32_t IsBusy() override { return 0; }
    int32_t CancelTextId() override { return iCancelText; }
    int32_t DoneTextId() override { return iDoneText; }
    int32_t ModeKeyTextId() override { return iModeKeyText; }
    void OnTextChanged() override { TrimToMaxLength(); }
    void OnCancel() override;
    void SelectItem(int32_t) override {}
    void OnDone() override { Accept(0); }
    CKeyboard* GetScreenKeyboard() override { return nullptr; }
    TKeyboardSet* KeyboardSet() override { return iKeyboards; }
    TKeyboardMapInfo KeyboardMap() override;

    TParamsGenericInputGadget* Params() const { return iParams; }
    // Reads the open map for the keyboards; tests may set one instead.
    void SetMapInfo(const TKeyboardMapInfo& aMap) { iMapInfo = aMap, iHasMapInfo = 1; }

protected:
    CKeyboard* CurrentKeyboard();
    void RangeMessage(int32_t aDecimal);

    TParamsGenericInputGadget* iParams = nullptr;  // the caller's
    TKeyboardSet* iKeyboards = nullptr;            // owned
    Tbuf<KInputTextSize> iText;
    int32_t iMaxLength = 63;
    int32_t iMaxDecimals = 0;
    int32_t iDecimalSeparator = '.';
    int32_t iFresh = 0;
    int32_t iFlags = 0;
    int32_t iFlags2 = 0;
    int32_t iCancelText = 8;
    int32_t iDoneText = 3;
    int32_t iModeKeyText = -1;
    int32_t iSuggestion = 0;
    int32_t iTitleStyle = 0;
    int32_t iFlagButtonText = -1;
    Tbuf<256> iCaption;
    TRect iInputRect;
    TKeyboardMapInfo iMapInfo;
    int32_t iHasMapInfo = 0;
};

