// CHtmlBrowserGadget (gadget 178): the one screen that shows HTML pages and
// text files. It loads or takes the text of its page record, parses it once
// into an HTML document, lays out and draws it a page at a time, follows
// links (anchors in the page, other pages and files, pictures, map
// locations), finds text, zooms, and leaves the closing button and a
// returned link in the record.
#pragma once
#include <cstdint>

#include "screens/html/HtmlBrowserRecord.h"
#include "screens/html/ImageBrowserRecord.h"
#include "screens/html/engine/HtmlLayout.h"
#include "screens/html/engine/HtmlParser.h"
#include "screens/mapbrowse/records/MapBrowseRecords.h"
#include "ui/framework/TitledGadget.h"
#include "ui/generic/InputScreen.h"

class CHtmlBrowserGadget : public CTitledGadget, public MHtmlLayoutHost {
public:
    static constexpr int32_t KGadgetNumber = 178;
    enum : int32_t {
        KPageArea = 10, KHome = 11, KPageUp = 12, KLineUp = 13, KLineDown = 14, KPageDown = 15, KEnd = 16,
        KTextArea = 17, KHotspots = 18
    };
    enum : int32_t { KResultFind = 23198471, KResultMap = 23198474, KResultImage = 23198475 };
    static constexpr int32_t KGadgetInput = 35;
    static constexpr int32_t KGadgetMapBrowse = 26;

    explicit CHtmlBrowserGadget(CGameEnvironment* aEnvironment);
    ~CHtmlBrowserGadget() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsHtmlBrowserGadget); }
    void Prepare() override;
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;
    void Close() override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;

    // MHtmlLayoutHost
    const CSpriteFont* LayoutFont(int32_t aNumber) override;
    const CSprite* BuiltInImage(int32_t aGroup, int32_t aIndex) override;
    int32_t LayoutThemeColour(int32_t aNumber) override;
    CSprite* LoadPicture(const Tdes& aPath, TPoint* aSize) override;
    void SetLayoutTextColours(int32_t aForeground, int32_t aBackground) override;

    // Lines of "label: value" separated by "<br>" as a two-column table;
    // null when the text does not qualify (no ":" or already a table). The
    // caller frees the result (delete[]).
    static char* MakeKeyValueTable(const char* aText, int32_t aLength, int32_t& aOutLength);
    // The link target followed as the browser follows it (for tests and
    // callers that hand a link on).
    void FollowLink(const Tdes& aTarget);
    void ShowAnchor(const Tdes& aName);
    // Searches the text (from the page, or after the hit when it was on
    // the last page drawn); 1 found.
    int32_t Find(const Tdes& aText);
    void SetZoom(int32_t aLevel);

    CHtmlLayout& Layouter() { return iLayout; }
    const TParamsImgBrowser& ImageRecord() const { return iImages; }
    const CHtmlParser& Parser() const { return iParser; }
    int32_t ContentFits() const { return iContentFits; }
    int32_t HasDocument() const { return iParser.Start() != nullptr; }
    int32_t ButtonLayout() const { return iButtonLayout; }

private:
    // Parses and shows the page the record names (a start, a restart, a
    // followed link).
    void StartPage();
    void FreePageText();
    // The controller's title-button key mode: the keys move over the title
    // buttons and choose one.
    int32_t TitleButtonKeyMode() const;
    int32_t TitleButtonCommand(int32_t aCode);
    int32_t HandleCommandDirect(int32_t aCode);
    // The environment's key navigation: links are chosen by keys.
    int32_t KeyNavigation() const;
    int32_t FindFrom(const Tdes& aText, bool aAfterHit);
    bool LoadText(uint8_t*& aText, int32_t& aLength);
    // A page packed as a resource pack's one item, unpacked in place of
    // the text; false when memory runs out (the text is then freed).
    bool UnpackPage(uint8_t*& aText, int32_t& aLength);
    void FindCommand(int32_t aAction);
    void DrawButtons();
    bool FileExists(const Tdes& aPath) const;

    TParamsHtmlBrowserGadget* iRecord = nullptr;
    CHtmlParser iParser;
    CHtmlLayout iLayout;
    Tbuf<130> iSearchText;
    TParamsGenericInputGadget iInput;
    TParamsMapBrowseGadget iMapBrowse;
    TParamsImgBrowser iImages;
    // The browser's copy of the opener's text, taken when the page opens.
    uint8_t* iPageText = nullptr;
    int32_t iPageTextLength = 0;
    int32_t iDirectCommand = 0;
    int32_t iZoom = -1;
    int32_t iContentFits = 1;
    int32_t iButtonLayout = 2;
    int32_t iRedrawAgain = 0;
};

void AddHtmlScreenClasses();
