// The text browser (gadget 173): a page of text, plain or in the help
// pages' markup, shown as a scrolling list of its laid-out rows. A link to
// an anchor of the page scrolls there; any other link closes the screen and
// hands its target to the opener in the record.
#pragma once
#include <cstdint>
#include <memory>

#include "foundation/text/Tdes.h"
#include "ui/generic/ListBrowser.h"
#include "ui/generic/RichText.h"

struct TParamsTextBrowser {
    TParamsTextBrowser() { iImageFolder.CopyZ("."); }
    int32_t iButton1Text = 9;           // StrFinished
    const char* iHeading = nullptr;     // literal message text
    const char* iPage = nullptr;        // null or empty: the screen closes
    int32_t iTitleColourScheme = 4;
    int32_t iBusy = 0;
    int32_t iPlainText = 0;             // "\n" breaks lines, no markup
    int32_t iTwoByteText = 0;           // with plain text: two bytes a character
    int32_t iTextColour = KRichBaseColour;
    int32_t iFontSize = 4;
    int32_t iMinRowHeight = -1;
    char iLinkTarget[20] = {};          // out: the activated link's target
    Tbuf<256> iImageFolder;             // relative image paths start here; empty: none
};

class CGenericTextBrowser : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 173;
    static constexpr int32_t KLinkColour = 95;

    // The page's view of the screen.
    class TTextResourceManager : public ITextResourceManager {
    public:
        explicit TTextResourceManager(CGenericTextBrowser* aBrowser) : iBrowser(aBrowser) {}
        int32_t DefaultFontSize() override;
        int32_t FontIndex(int32_t aSize) override { return aSize; }
        const CSpriteFont* Font(int32_t aIndex) override;
        int32_t LineWidth() override;
        int32_t ScreenHeight() override;
        int32_t RowHeight() override { return iBrowser->iTextRowHeight; }
        void SetLineCount(int32_t aCount) override;
        int32_t NearestColour(int32_t aRed, int32_t aGreen, int32_t aBlue) override;
        CSprite* LoadImage(const char* aPath) override;
        int32_t ResolveImagePath(std::string& aPath) override;
        int32_t IsTwoByteText() override;

    private:
        CGenericTextBrowser* iBrowser;
    };

    explicit CGenericTextBrowser(CGameEnvironment* aEnvironment);
    ~CGenericTextBrowser() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsTextBrowser); }
    void Layout() override;
    int32_t HandleCommand(int32_t aCode) override;
    void Close() override;
    int32_t OnTextChanged() override { return 0; }
    void InitList() override;
    void OnCancel() override { Close(); }
    void SelectItem(int32_t aRow) override;
    void OnScrolledBack(int32_t* aFirstShown) override;
    void OnScrolledForward(int32_t* aFirstShown) override;
    void DrawItem(const TRect& aRect, int32_t aLine, int32_t aFontSize, int32_t aFocused) override;

    const CRichTextLayout* Page() const { return iLayout.get(); }
    int32_t ScrollBarShown() const { return iScrollBar; }
    int32_t TextRowHeight() const { return iTextRowHeight; }

private:
    void KeepImageRowsWhole(int32_t* aFirstShown);
    const CSpriteFont* RunFont(int32_t aSize) const;

    TParamsTextBrowser* iRecord = nullptr;  // the opener's
    std::unique_ptr<CRichTextLayout> iLayout;
    std::unique_ptr<TTextResourceManager> iResources;
    std::unique_ptr<char[]> iRunBuffer;
    int32_t iRunCapacity = 0;
    int32_t iRowWidth = 0;
    int32_t iTextRowHeight = 12;
    int32_t iLastFirstShown = 0;
    int32_t iScrollBar = 0;
    int32_t iInLayout = 0;
};
