// The value-setting screen: a titled screen of up to seven rows, each a
// slider (a value between a minimum and a maximum in fixed steps, drawn as
// a track with a knob and a value text) or a check-box (a row of two
// states). A subclass adds the rows in Start, hears each change in
// OnValueChanged and stores the values when a button closes the screen.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "ui/framework/TitledGadget.h"

// One row: 13 words.
struct TSliderRow {
    int32_t iMinimum;
    int32_t iMaximum;
    int32_t iStep;
    int32_t iValue;
    int32_t iPercent;               // show the value as a percentage
    int32_t iLabelText;             // -1 none
    const int32_t* iDisplayTable;   // shown values indexed by the value; null none
    int32_t iEnabled;
    int32_t iLabelStyle;
    int32_t iLargeLabel;            // only with a single row
    int32_t iReserved10;
    int32_t iShowValue;
    int32_t iReserved12;

    // A row whose step is not smaller than its maximum has two states.
    bool IsCheckbox() const { return iStep >= iMaximum; }
    bool IsTicked() const { return iValue == iMaximum; }
};

// The record of the one-switch page of a point-of-interest category's
// warning (gadget 62): the flag word it edits and a reset request (when set,
// the page clears it and starts from the flag's value).
struct TParamsPoiWarnerFlags {
    int32_t* iFlag = nullptr;
    int32_t iReset = 0;
};

class CGenericSliderGadget : public CTitledGadget {
public:
    static constexpr int32_t KMaxRows = 7;
    enum : int32_t { KBody = 10, KHeader = 11, KFirstRow = 15, KFirstTrack = 22, KFirstValue = 29, KFirstLabel = 36 };

    explicit CGenericSliderGadget(CGameEnvironment* aEnvironment);

    void Prepare() override;
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    void PointerDown(const TPoint& aPoint) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void PointerMove(const TPoint& aPoint) override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;
    int32_t IsHotspotTouchable(const int32_t* aIndex) override;
    int32_t IsUsableInLockMode() override { return 1; }
    // The UI manager took the focus away: an editing row goes back to state 1.
    void SetLockMode(int32_t aMode) override;

    virtual void OnSliderButton(int32_t aHotspot) = 0;
    virtual void OnValueChanged(int32_t /*aRow*/, int32_t /*aValue*/) {}
    virtual void OnCheckboxTapped(TSliderRow& /*aRow*/) {}
    virtual void StepValue(TSliderRow& aRow, int32_t aDelta);

    void Reset(int32_t aMessageTextId);
    void AddSlider(int32_t aMinimum, int32_t aMaximum, int32_t aStep, int32_t aLabelTextId, int32_t aPercent,
                   const int32_t* aDisplayTable);
    void AddCheckbox(int32_t aLabelTextId, int32_t aEnabled);
    void SetValue(int32_t aRow, int32_t aValue);
    void Toggle(int32_t aRow);
    void SetCheckboxEnabled(int32_t aLabelTextId, int32_t aEnabled);
    int32_t GetSliderAreaHotspot() const { return KHeader; }

    int32_t RowCount() const { return iRowCount; }
    const TSliderRow& Row(int32_t aIndex) const { return iRows[aIndex]; }
    int32_t FocusedRow() const { return iFocus < 0 ? -1 : iFocus - KFirstRow; }
    int32_t EditState() const { return iEditState; }
    int32_t ValueFontSize() const { return iValueFont; }
    int32_t LabelFontSize() const { return iLabelFont; }
    TPoint KnobSize() const { return TPoint(iKnobWidth, iKnobHeight); }
    // The text shown for a row's value.
    void FormatValue(const TSliderRow& aRow, Tdes& aOut) const;
    // The knob's left edge as drawn.
    int32_t KnobX(int32_t aRow) const;

protected:
    int32_t HardwareNavigation() const { return LockMode() == 1; }
    static int32_t Snap(const TSliderRow& aRow, int32_t aValue);
    void SetRowValue(int32_t aRow, int32_t aValue, bool aReport);
    void FocusRow(int32_t aRow);
    int32_t RowAt(const TPoint& aPoint) const;
    void DrawRow(int32_t aRow);

    int32_t iAlternateButton = 0;
    TSliderRow iRows[KMaxRows] = {};
    int32_t iRowCount = 0;
    int32_t iMessageText = -1;
    int32_t iValueFont = 7;
    int32_t iLabelFont = 5;
    int32_t iTrackBorder = 2;
    int32_t iKnobWidth = 38;
    int32_t iKnobHeight = 26;
    int32_t iFocus = -1;  // hotspot 15 + row, -1 none
    int32_t iHeaderHeight = 0;
    int32_t iReservedBelow = 0;
    int32_t iRowsReact = 1;
    int32_t iFootnoteText = -1;
    int32_t iFootnoteStyle = 34;
    int32_t iFootnoteColourChoice = 0;
    int32_t iDragMode = 0;
    int32_t iDragging = 0;
    int32_t iLastX = 0;
    int32_t iReservedWord = 0;
    int32_t iGrabOffset = 0;
    int32_t iSpreadRows = 0;
    int32_t iCentreCheckboxes = 0;
    int32_t iButton1Text = 9;
    int32_t iEditState = 0;
};
