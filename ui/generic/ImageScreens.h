// Two screens that show pictures. The image chooser shows one large image
// at a time with its label and arrows, and the user steps through a short
// list and picks one (voices, sounds and colour schemes choose with it).
// The image browser shows a page of thumbnails in a grid with captions,
// scroll buttons and a selection, and opens the chosen item (documents,
// sounds, destination icons and pictures are browsed with it). Subclasses
// supply the items through the virtual operations.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "ui/framework/TitledGadget.h"

class CSprite;

class CGenericImageChooser : public CTitledGadget {
public:
    static constexpr int32_t KMaxItems = 400;
    enum : int32_t { KBody = 10, KImage = 11, KLeftArrow = 12, KRightArrow = 13, KHotspotTotal = 14 };
    struct TItem {
        char iLabel[128] = {};
        int32_t iLabelTextId = 0;  // above 0: the text is fetched at each draw
        int32_t iFrame = 0;        // of image set 0
        uint32_t iColour = 0;      // for subclasses
    };

    explicit CGenericImageChooser(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    void Prepare() override;
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void CloseWithResult(int32_t aCode) override;

    // Slots added, in order.
    virtual int32_t ApplyChoice() = 0;  // non-zero: the screen closes
    virtual int32_t IsItemUnavailable() { return 0; }
    virtual int32_t IsItemUnavailableStep() { return IsItemUnavailable(); }
    virtual void DrawItem(const TRect& aCanvasRect, int32_t aIndex, const char* aLabel, const TRect& aLabelRect,
                          int32_t aFontSize);
    virtual void Preview(int32_t /*aIndex*/) {}
    virtual int32_t HasPreview() { return 0; }
    virtual int32_t HasSecondButton() { return 0; }
    virtual void OnSecondButton() {}

    int32_t AddItem(int32_t aLabelTextId, int32_t aFrame, const char* aLabel = nullptr);
    void SetStartItem(int32_t aIndex) { iStartItem = aIndex; }
    void SetTitleTextId(int32_t aText) { iTitleText = aText; }
    void SetWrapAround(int32_t aOn) { iWrapAround = aOn; }
    int32_t Current() const { return iCurrent; }
    int32_t ItemCount() const { return iItemCount; }
    int32_t LabelFontSize() const { return iLabelFont; }
    const TItem& Item(int32_t aIndex) const { return iItems[aIndex]; }

protected:
    void Step(int32_t aDirection);  // to the next available item
    void ReturnToStart();
    void DrawArrow(const TRect& aRect, int32_t aDirection);

    int32_t iLabelFont = 5;
    int32_t iCurrent = 0;
    int32_t iItemCount = 0;
    int32_t iStartItem = 0;
    int32_t iTitleText = -1;
    TItem iItems[KMaxItems];
    int32_t iWrapAround = 1;
    int32_t iSavedVolume = -1;
};

class CGenericImgBrowser : public CTitledGadget {
public:
    static constexpr int32_t KMaxCells = 48;
    enum : int32_t { KBody = 10, KScrollUp = 13, KScrollDown = 14, KFirstCell = 15, KHotspotTotal = 64 };

    explicit CGenericImgBrowser(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    void Prepare() override;
    void Layout() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;

    // Slots added, in order.
    virtual void OpenItem(int32_t aIndex);  // flashes the item's name
    virtual void SelectNext();
    virtual void SelectPrevious();
    virtual void SelectFirst() { SelectIndex(0); }
    virtual void SelectLast() { SelectIndex(iItemCount - 1); }
    virtual const char* GetItemName(Tdes& aOut, int32_t aIndex);  // "Img%05d"
    virtual CSprite* GetThumbnail(int32_t /*aIndex*/, int32_t& aOwned) {
        aOwned = 0;
        return nullptr;
    }
    virtual void DrawEmpty(const TRect& aRect);
    virtual void DrawMessage(const TRect& aRect, const char* aText);
    virtual void DrawThumbnailFrame(const TRect& aRect, int32_t aColour);

    void SetItemCount(int32_t aCount) { iItemCount = aCount; }
    void SelectIndex(int32_t aIndex);
    // The last component of a path (before a final separator when it ends in
    // one), kept in the path buffer.
    const char* FileNameOfPath(const char* aPath);

    int32_t ItemCount() const { return iItemCount; }
    int32_t Rows() const { return iRows; }
    int32_t Columns() const { return iColumns; }
    int32_t PageSize() const { return iPageSize; }
    int32_t FirstShown() const { return iFirstShown; }
    int32_t Selected() const { return iSelected; }
    int32_t CaptionFontSize() const { return iCaptionFont; }
    TPoint ThumbnailSize() const { return TPoint(iThumbWidth, iThumbHeight); }

protected:
    void MoveByRows(int32_t aRows);
    int32_t CellColour(int32_t aNumber, uint32_t aPlainRgb) const;

    int32_t iItemCount = 0;
    int32_t iPageSize = 1;
    int32_t iRows = 1;
    int32_t iColumns = 1;
    int32_t iFirstShown = 0;
    int32_t iSelected = 0;
    int32_t iCaptionFont = 1;
    Tbuf<512> iNameBuffer;
    int32_t iThumbWidth = 0;
    int32_t iThumbHeight = 0;
    Tbuf<512> iPathBuffer;
};
