// CBrowseCountryList (gadget 123): picks one of up to 80 texts the opener
// supplies, typically the countries or regions of a table in an online
// service's reply. Typing filters the list: the entries that begin with the
// typed text first, then those that hold it further on. An entry may carry
// a hidden prefix: only the part after its last "|" is shown and searched,
// the whole entry is handed back.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "ui/generic/ListBrowser.h"

// A service reply as the country list reads it: its first argument, when
// it is a table, with rows of text cells.
class MReplyTable {
public:
    static constexpr int32_t KArgumentTable = 4;
    virtual ~MReplyTable() = default;
    virtual int32_t FirstArgumentType() const = 0;
    virtual int32_t RowCount() const = 0;
    virtual int32_t ColumnCount() const = 0;
    // The cell's text (the reply keeps it); null outside the table.
    virtual const Tdes* Cell(int32_t aRow, int32_t aColumn) const = 0;
};

class TParamsBrowseCountryList {
public:
    static constexpr int32_t KMaxEntries = 80;

    TParamsBrowseCountryList() { Reset(); }
    virtual ~TParamsBrowseCountryList() = default;
    // Fills the entries from column aColumn of the reply's table (its first
    // 80 rows): 1, or 0 (the record reset) without such a table.
    virtual int32_t Load(int32_t aColumn, const MReplyTable& aReply);
    // The cell of aResultColumn in the first row (of the first 80) whose
    // aKeyColumn cell equals the chosen text exactly; empty when none.
    virtual void Lookup(Tdes& aOut, int32_t aResultColumn, int32_t aKeyColumn, const MReplyTable& aReply) const;
    // Title StrMainMenu1, back StrFinished, empty list StrNoMatchesFound,
    // browser flags 6, no entries, nothing chosen.
    void Reset();
    // Adds an entry (a view of text the opener keeps): 0, or -1 when full.
    int32_t AddEntry(const Tdes& aText);

    int32_t iLeading = 0;          // not reset, not read by the list
    int32_t iTitle = 217;
    int32_t iBackText = 9;
    int32_t iEmptyText = 80;
    int32_t iBrowserFlags = 6;
    Tptr iEntries[KMaxEntries];
    int32_t iCount = 0;
    int32_t iChosenRow = -1;       // out: the row in the filtered list
    Tbuf<256> iChosenText;         // out: the whole entry, empty after back
};

class CBrowseCountryList : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 123;

    explicit CBrowseCountryList(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBrowseCountryList); }
    int32_t OnTextChanged() override;
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void DrawEmptyList(const TRect& aRect) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    // The filtered entries (indexes into the record's), for the tests.
    int32_t FilteredCount() const { return iFilteredCount; }
    int32_t FilteredEntry(int32_t aRow) const { return iFiltered[aRow]; }

private:
    void Filter();
    // The shown part of an entry: after its last "|".
    void ShownPart(int32_t aEntry, Tdes& aOut) const;

    TParamsBrowseCountryList* iRecord = nullptr;  // the opener's
    Tbuf<96> iShown;
    int32_t iFiltered[TParamsBrowseCountryList::KMaxEntries] = {};
    int32_t iFilteredCount = 0;
};
