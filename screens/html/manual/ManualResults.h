// CBrowseManualMatches (gadget 14): the entries of the loaded manual that
// match the user's words, best first, listed while the search runs (at most
// about 100 ms of it a frame); a chosen entry is shown as an HTML page in
// the HTML browser with the words marked in red, and the manual's own links
// ("@N" and "name#anchor") that the browser hands back open the entry they
// name. The help menu opens it with its TManualReader and reads the
// reader's outcome when it closes (-1 a new search, -2 closed).
#pragma once
#include <cstdint>

#include "screens/html/HtmlBrowserRecord.h"
#include "screens/html/manual/ManualRecords.h"
#include "ui/generic/ListBrowser.h"

class CBrowseManualMatches : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 14;
    static constexpr int32_t KResultPage = 71652221;
    static constexpr int32_t KStepMs = 100;
    enum : int32_t {
        KTextBack = 10, KTextNoMatches = 80, KTextNotSupported = 92, KTextNoMemory = 118,
        KTextSearching = 2166, KTextResults = 4615
    };
    static constexpr int32_t KManualFolder = 21;

    explicit CBrowseManualMatches(CGameEnvironment* aEnvironment);
    ~CBrowseManualMatches() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TManualReader); }
    void Update() override;
    void ChildResult(int32_t aCode) override;
    int32_t OnTextChanged() override;
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void OnButton2() override;
    void DrawEmptyList(const TRect& aRect) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    // Builds and opens the page of one entry, at an anchor when given.
    void ShowEntry(const TManualEntry& aEntry, const Tdes& aAnchor);
    const TParamsHtmlBrowserGadget& PageRecord() const { return iPage; }
    const Tdes* PageText() const { return iPageText; }
    // A title with its entities replaced, as the rows show it.
    static void DecodeEntities(const char* aTitle, Tdes& aOut);

private:
    void FreePage();

    TManualReader* iReader = nullptr;
    TParamsHtmlBrowserGadget iPage;
    Tdes* iPageText = nullptr;  // owned while the browser shows it
    Tbuf<256> iRow;
};
