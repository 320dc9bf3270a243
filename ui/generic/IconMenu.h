// The screen behind every menu of icons: the items of one page as a grid of
// icons with texts (a vertical list on the phone builds), a keyboard focus
// over them, page turns, and items that may be overridden by text and icon
// from outside. A subclass fills the page's items in BuildPage and acts on
// the chosen command in OnItemActivated.
#pragma once
#include <cstdint>

#include "foundation/containers/Array.h"
#include "graphics/animation/SpriteAnimation.h"
#include "ui/framework/TitledGadget.h"
#include "ui/framework/UIManager.h"

class CGenericIconMenuGadget;

// The record with which a menu is opened (13 words). The menu reads the
// page, the focused item, the pending selection and the replayed flag, and
// writes the last activated item; the others belong to the opener.
struct TParamsMenuGadget {
    TParamsMenuGadget() { Reset(); }
    void Reset();  // 0, 0, -1, 0, 0, 0, -4, 0, -1, word 9 kept, 0, 0, 0

    int32_t iPage;
    int32_t iFocusedItem;
    int32_t iPendingSelection;  // -1 none, an item index, -10 or -11
    int32_t iReplayed;
    int32_t iWord4;
    int32_t iWord5;
    int32_t iLastActivated;
    int32_t iWord7;
    int32_t iWord8;
    int32_t iWord9 = 0;
    int32_t iWord10;
    int32_t iWord11;
    int32_t iWord12;
};

// An object that draws an item in place of (or over) its icon.
class MIconMenuItemRenderer {
public:
    virtual void DrawItem(CGenericIconMenuGadget& aMenu, const TRect& aRect, int32_t aItem, int32_t aFocused) = 0;
    // Whether it draws the whole item instead of the icon.
    virtual int32_t DrawsWholeItem() { return 1; }

protected:
    ~MIconMenuItemRenderer() = default;
};

// One command overridden from outside: its text (owned) and image.
struct TOverriddenTask {
    int32_t iCommand;
    char* iText;
    int32_t iImage;  // -1 none
};

class CGenericIconMenuGadget : public CTitledGadget {
public:
    static constexpr int32_t KMaxItems = 13;
    static constexpr int32_t KPageItems = 6;
    enum : int32_t { KIconArea = 10, KStrip = 11, KFirstCell = 12, KFirstIcon = 25, KFirstText = 38 };
    // Item flags.
    static constexpr int32_t KItemDisabled = 0x2;
    static constexpr int32_t KItemOwnsSprite = 0x4;
    static constexpr int32_t KItemFramed = 0x8;
    static constexpr int32_t KItemOwnSize = 0x10;
    // ItemState bits.
    static constexpr int32_t KStateAlternative = 0x1;
    static constexpr int32_t KStateNoText = 0x20;

    struct TItem {
        int32_t iOverlay;  // -1 none, -2 added with an alternative icon, above 0 an image over the icon
        int32_t iTexts[5];
        int32_t iFlags;
        int32_t iCommand;  // -2 none
        const char* iLiteral;
        int32_t iImage;    // set << 16 | frame; -1 or set 0 none
        int32_t iPressedImage;
        CSprite* iSprite;
        MIconMenuItemRenderer* iRenderer;
    };

    explicit CGenericIconMenuGadget(CGameEnvironment* aEnvironment);
    ~CGenericIconMenuGadget() override;

    void Prepare() override;
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    void PointerDown(const TPoint& aPoint) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void Close() override;
    const char* GetSubStateName() override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;
    int32_t OnHotspotCommand(int32_t aIndex, int32_t aCommand) override;
    // The page's title, buttons and entries into the menu's widget tree.
    void PublishWidgetData() override;
    CWendrakeDataMenu& WidgetTree() { return iWidgetTree; }

    virtual void BuildPage() = 0;
    virtual void OnBack() = 0;
    virtual void OnItemActivated(int32_t aCommand) = 0;
    virtual int32_t ItemState(int32_t aCommand) = 0;
    virtual int32_t DrawMenuBackground(const TRect& aRect);
    virtual int32_t GetMenuBackgroundColour() { return 0; }
    virtual void MenuHook(int32_t /*aValue*/) {}
    virtual void DrawIconFramed(const TRect& aRect, const CSprite* aSprite, int32_t aState, int32_t aItem);
    virtual void DrawIconPlain(const TRect& aRect, const CSprite* aSprite, int32_t aState, int32_t aItem);
    virtual void SendCommand(int32_t aCode) { HandleCommand(aCode); }
    virtual int32_t GetRedCrossIcon(int32_t aCommand, int32_t aImageId);

    // ---- building a page
    void BeginItems(int32_t aBackTarget, int32_t aPreviousPage, int32_t aNextPage);
    int32_t AddItemFull(int32_t aCommand, int32_t aImage, const int32_t aTexts[5], int32_t aAltImage,
                        const int32_t aAltTexts[5], int32_t aOverlay);
    int32_t AddItem(int32_t aCommand, int32_t aImage, const int32_t aTexts[5]);
    int32_t AddItemWithOverlay(int32_t aCommand, int32_t aImage, const int32_t aTexts[5], int32_t aOverlay);
    int32_t AddItemWithAltTexts(int32_t aCommand, int32_t aImage, const int32_t aTexts[5], int32_t aOverlay,
                                const int32_t aAltTexts[5]);
    int32_t AddItemEx(int32_t aCommand, int32_t aImage, const int32_t aTexts[5], int32_t aAltImage,
                      const int32_t aAltTexts[5]);
    int32_t AddThemedItem(int32_t aCommand, int32_t aSkip);
    int32_t SetItemData(const char* aLiteral);
    void SetItemImage(CSprite* aSprite, int32_t aOwned, int32_t aFramed, int32_t aOwnSize);
    void SetItemRenderer(MIconMenuItemRenderer* aRenderer);
    void SetItemCommand(int32_t aCommand);
    void SetItemPressedImage(int32_t aNormal, int32_t aAlternative);
    void DisableItem();
    void SetStripItemCount(int32_t aCount) { iStripItemCount = aCount; }
    int32_t IsPortraitTall() const;
    void SetPage(int32_t aPage);
    TParamsMenuGadget* RestoreFocus();

    // ---- overrides from outside
    void OverrideItemText(int32_t aCommand, const char* aText);
    void OverrideItemIcon(int32_t aCommand, int32_t aImage);
    void RemoveOverride(int32_t aCommand);
    const TOverriddenTask* FindOverride(int32_t aCommand) const;

    // ---- what the layout chose
    int32_t ItemCount() const { return iItemCount; }
    const TItem& Item(int32_t aIndex) const { return iItems[aIndex]; }
    int32_t Columns() const { return iColumns; }
    int32_t Rows() const { return iRows; }
    TPoint IconSize() const { return TPoint(iIconWidth, iIconHeight); }
    int32_t TextsFit() const { return iTextsFit; }
    int32_t TextFont() const { return iTextFont; }
    int32_t CurrentPage() const { return iCurrentPage; }
    int32_t ScreenPage() const override { return iCurrentPage; }
    int32_t IsListStyle() const;
    int32_t NightMode() const { return iNightMode; }
    // 0 idle, 3 a slide to the new page is due, 1 sliding.
    int32_t AnimationState() const { return iAnimationState; }
    int32_t FocusedItem() const;  // -1 when no cell is pressed

protected:
    void FreeItemSprites();
    TItem* LastItem() { return iItemCount > 0 ? &iItems[iItemCount - 1] : nullptr; }
    void FocusItem(int32_t aItem);
    void ActivateItem(int32_t aItem);
    int32_t IsNextItem(int32_t aItem) const;  // first text negative or "StrNext"
    void ChooseIconSize(int32_t aGridItems, const TRect& aArea);
    void LayoutCells(const TRect& aArea, int32_t aGridItems);
    void DrawItem(int32_t aItem);
    const char* ItemText(int32_t aItem, const TRect& aRect, int32_t aFont);
    void RelayoutCurrentScreen();
    void PrepareSlide(int32_t aNext);
    void DrawSlide();

    TParamsMenuGadget* iMenuState = nullptr;  // supplied by the subclass, not owned
    int32_t iBackTarget = -1;
    int32_t iPreviousPage = -2;
    int32_t iNextPage = -2;
    int32_t iCurrentPage = 0;
    int32_t iTextsFit = 1;
    int32_t iIconWidth = 0;
    int32_t iIconHeight = 0;
    int32_t iTextFont = 3;
    int32_t iStripTextFont = 0;
    int32_t iColumns = 1;
    int32_t iRows = 1;
    int32_t iRememberedPress = -1;
    int32_t iStripItemCount = 0;
    int32_t iItemCount = 0;
    TItem iItems[KMaxItems] = {};
    int32_t iTextHeight = 0;
    int32_t iGridItems = 0;
    int32_t iAnimationState = 0;
    CSpriteAnimation iAnimation;
    int32_t iSlideDuration = 350;
    CSimpleArray<TOverriddenTask> iOverrides{16};
    char iPageName[16] = {};
    int32_t iNightMode = 0;
    CWendrakeDataMenu iWidgetTree;
};
