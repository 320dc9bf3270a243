// CDocBrowser (gadget 158): the text and HTML documents of the device as a
// grid of document icons and folders. The top level joins the "text" and
// "helpme" folders; the help folders "medical" and "other" are shown under
// their own names and open their index page (in the map's language where
// there is one) at once. A document opens in the HTML browser, or, in pick
// mode, its path goes back to the opener.
#pragma once
#include <cstdint>

#include "screens/html/HtmlBrowserRecord.h"
#include "screens/html/documents/DocBrowserRecord.h"
#include "ui/generic/ImageScreens.h"

class CDocBrowser : public CGenericImgBrowser {
public:
    static constexpr int32_t KGadgetNumber = TParamsDocBrowser::KGadgetNumber;
    static constexpr int32_t KResultPage = 7800128;
    static constexpr int32_t KMaxDepth = 8;
    enum : int32_t {
        KKindText = 40, KKindHelp = 49, KKindMedical = 50, KKindOther = 51, KKindFlags = 52
    };
    enum : uint8_t { KTypeText = 1, KTypeHtml = 3 };

    explicit CDocBrowser(CGameEnvironment* aEnvironment);
    ~CDocBrowser() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsDocBrowser); }
    void Prepare() override;
    void Layout() override;
    void Close() override;
    void ChildResult(int32_t aCode) override;
    void OpenItem(int32_t aIndex) override;
    const char* GetItemName(Tdes& aOut, int32_t aIndex) override;
    CSprite* GetThumbnail(int32_t aIndex, int32_t& aOwned) override;
    void DrawEmpty(const TRect& aRect) override;

    // Flags: 1 folders listed too, 2 ".." first (added inside a folder).
    void ScanDocuments(int32_t aFlags);
    void ReleaseLists();
    // The index page of a help folder in aOut (folder + name): 1, or 0 when
    // the folder has none. aLanguage is the language code to try first.
    static int32_t FindIndexPage(const Tdes& aFolder, const Tdes& aLanguage, Tdes& aOut);

    // ---- what a test reads
    int32_t FolderCount() const { return iFolderCount; }
    int32_t DocumentCount() const { return iDocumentCount; }
    int32_t Depth() const { return iDepth; }
    const Tdes& CurrentFolder() const { return iFolder; }
    const Tdes& FolderPath(int32_t aIndex) const { return *iFolders[aIndex]; }
    const char* DocumentName(int32_t aIndex) const { return reinterpret_cast<const char*>(iDocuments[aIndex]); }
    uint8_t DocumentType(int32_t aIndex) const { return iDocuments[aIndex][iNameWidth]; }
    int32_t NameWidth() const { return iNameWidth; }
    const TParamsHtmlBrowserGadget& PageRecord() const { return iPage; }

private:
    int32_t HelpFolderKind(const Tdes& aPath) const;  // 50, 51 or 0
    void Rescan(int32_t aSelect);
    void OpenPage(const Tdes& aFolder, const Tdes& aName);
    void TopFolder(int32_t aKind, Tdes& aOut) const;

    TParamsDocBrowser* iParams = nullptr;
    int32_t* iTopKinds = nullptr;  // {40, 49}
    TParamsHtmlBrowserGadget iPage;
    Tbuf<512> iFolder;
    int16_t iDepth = 0;
    int32_t iRemembered[KMaxDepth] = {};
    // The lists.
    int32_t iFolderCount = 0;
    int32_t iDocumentCount = 0;
    int32_t iNameWidth = 1;
    int32_t iFolderTextLength = 0;
    uint8_t* iRecordBlock = nullptr;  // D records of W + 1 bytes
    Tdes** iFolders = nullptr;        // owned texts, sorted ignoring case
    uint8_t** iDocuments = nullptr;   // into the record block, sorted by name
};

void AddDocumentScreenClasses();
