// The multi-choice list (gadget 224): a scrolling list of check-box rows
// driven by a TParamsChoiceGadget record, any number of which can be
// ticked. The ticks are written straight into the record, which the opener
// reads once the screen has closed (and its "closed with the second
// button" word).
#pragma once
#include <cstdint>

#include "ui/generic/ListBrowser.h"
#include "ui/generic/OptionsGadget.h"

class CGenericMultiChoiceGadget : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 224;
    static constexpr int32_t KTextEmpty = 1613;  // StrGenericErr
    static constexpr int32_t KScriptTypeCheckRow = 11;

    explicit CGenericMultiChoiceGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsChoiceGadget); }
    void Layout() override;
    void ChildResult(int32_t aCode) override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;

    int32_t OnTextChanged() override;
    void InitList() override;
    void OnCancel() override { Close(); }
    void SelectItem(int32_t aIndex) override;
    void OnButton2() override;
    void OnScrolledBack(int32_t*) override { UpdateRowTouch(); }
    void OnScrolledForward(int32_t*) override { UpdateRowTouch(); }
    void DrawEmptyList(const TRect& aRect) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    TParamsChoiceGadget* Record() const { return iRecord; }
    // The text row aIndex shows: the format text filled with the argument,
    // else the entry's text cut to 127 bytes.
    void RowText(int32_t aIndex, Tdes& aOut) const;

private:
    // The touchable flag of the shown rows: rows other than the "all" entry
    // cannot be touched while it is ticked.
    void UpdateRowTouch();
    void DrawRowImage(const TRect& aSquare, const TChoiceEntry& aEntry, int32_t aIconSize, int32_t aFocused);

    TParamsChoiceGadget* iRecord = nullptr;  // the opener's
};
