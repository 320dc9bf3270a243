/*
 * Builds, lays out, drives and draws one page of an icon menu. SetPage runs Layout, which calls
 * BuildPage to fill iItems, then chooses a grid and an icon size and places cell, icon and text
 * hotspots numbered by item index. OnHotspotCommand carries out what is picked: the command number
 * decides between going back, turning to page 0 to 99 and activating an item from 100 up. The
 * focus is the base class's pressed hotspot, not a field of its own. iAnimationState links page
 * turning to drawing: 0 no slide, 3 old page captured, 1 slide running.
 */
#include "ui/generic/IconMenu.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "device/PDDevice.h"
#include "device/language/LanguageHandler.h"
#include "foundation/active/Memory.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "ui/framework/GadgetController.h"
#include "ui/framework/GadgetTheme.h"
#include "ui/generic/HotspotDescription.h"

namespace {

constexpr int32_t KTextNext = 11;
constexpr int32_t KFeatureNightMode = 136;
constexpr int32_t KFeatureSlidingMenus = 206;
// Screen transitions the menu asks for.
constexpr int32_t KTransitionNextPage = 27;
constexpr int32_t KTransitionPreviousPage = 28;
constexpr int32_t KTransitionBack = 29;
constexpr int32_t KTransitionFromPoint = 30;
constexpr int32_t KFeatureUseRedCross = 207;
constexpr int32_t KFeatureGestures = 208;
constexpr int32_t KWordNightColours = 386;
constexpr int32_t KWordLanguage = 2;
constexpr int32_t KNoTexts[5] = {-1, -1, -1, -1, -1};
// Alternative texts of items added without any. The leading 0 passes the >= 0 test in AddItemFull,
// so in the alternative state such an item gets text 0 instead of keeping its normal texts.
constexpr int32_t KAltNone[5] = {0, -1, -1, -1, -1};

int32_t ModelId() { return CPDDevice::Instance().ModelId(); }
bool Within(int32_t aValue, int32_t aLow, int32_t aHigh) { return aValue >= aLow && aValue <= aHigh; }
int32_t FontHeight(const CSpriteFont* aFont) { return aFont ? aFont->Height() : 0; }

// An image number holds the set in its high half and the frame in its low half: 497 * 65536 + 3 =
// 32571395 gives set 497, frame 3. Negative numbers give set 0, which the drawing code takes as no
// image; the plain shift would turn -1 into set -1.
int32_t ImageSet(int32_t aImageId) { return aImageId < 0 ? 0 : aImageId >> 16; }
int32_t ImageFrame(int32_t aImageId) { return aImageId & 0xFFFF; }

} // namespace

void TParamsMenuGadget::Reset() {
    iPage = 0;
    iFocusedItem = 0;
    iPendingSelection = -1;
    iReplayed = 0;
    iWord4 = iWord5 = 0;
    // Outside the item indexes and the -1 to -3 that the key and pointer handlers pass for picks
    // that are not items, so a fresh record names no last activation.
    iLastActivated = -4;
    iWord7 = 0;
    iWord8 = -1;
    iWord10 = iWord11 = iWord12 = 0;
}

CGenericIconMenuGadget::CGenericIconMenuGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 51) {
    iClassName = "CGenericIconMenuGadget";
    for (TItem& item : iItems) {
        item = TItem{-1, {-1, -1, -1, -1, -1}, 0, KHotspotNoCommand, nullptr, -1, 0, nullptr, nullptr};
    }
    if (IsFeatureEnabled(KFeatureGestures)) {
        iGestures.AddGesture(CMouseGestures::ERight);
        iGestures.AddGesture(CMouseGestures::ELeft);
    }
    SetWidgetBridge(&iWidgetTree);
}

CGenericIconMenuGadget::~CGenericIconMenuGadget() {
    // Items only borrow the override texts as literals, so each text is freed once, with its
    // override.
    FreeItemSprites();
    for (TOverriddenTask& task : iOverrides) SysFree(task.iText);
}

// Frees only the sprites the gadget was given to own; those from the theme or an image set are
// borrowed. Pointer and flag are cleared together, so a second call frees nothing twice.
void CGenericIconMenuGadget::FreeItemSprites() {
    for (TItem& item : iItems) {
        if ((item.iFlags & KItemOwnsSprite) && item.iSprite) CSprite::Free(item.iSprite);
        item.iSprite = nullptr;
        item.iFlags &= ~KItemOwnsSprite;
    }
}

// ---- building a page -----------------------------------------------------------------------------

void CGenericIconMenuGadget::BeginItems(int32_t aBackTarget, int32_t aPreviousPage, int32_t aNextPage) {
    // Sprites go first, since the loop below overwrites the pointers they are freed through.
    FreeItemSprites();
    for (TItem& item : iItems) {
        item = TItem{-1, {-1, -1, -1, -1, -1}, 0, KHotspotNoCommand, nullptr, -1, 0, nullptr, nullptr};
    }
    iItemCount = 0;
    // The three targets use OnHotspotCommand's numbering: -1 goes back, 0 to 99 are pages.
    // PointerUp takes -2 as no page to turn to.
    iBackTarget = aBackTarget;
    iPreviousPage = aPreviousPage;
    iNextPage = aNextPage;
}

// Adds the next item and settles its look at once from ItemState, so a state that changes later
// shows only after the page is built again. Returns 0 when the page is full, and the other adding
// methods pass that on.
int32_t CGenericIconMenuGadget::AddItemFull(int32_t aCommand, int32_t aImage, const int32_t aTexts[5],
                                            int32_t aAltImage, const int32_t aAltTexts[5], int32_t aOverlay) {
    // Room beyond KPageItems exists only for strip items, so a page has to set iStripItemCount
    // before it adds them; Layout clears the count before each build.
    if (iItemCount >= std::min(KPageItems + iStripItemCount, KMaxItems)) return 0;
    TItem& item = iItems[iItemCount];
    item.iCommand = aCommand;
    item.iLiteral = nullptr;
    item.iSprite = nullptr;
    item.iRenderer = nullptr;
    // Above 0 an image drawn over the icon, -2 a marker that an alternative image was given, -1
    // neither. The marker does not depend on the current state.
    item.iOverlay = aOverlay > 0 ? aOverlay : aAltImage != 0 ? -2 : -1;
    item.iFlags = 0;
    item.iPressedImage = 0;
    const int32_t state = ItemState(aCommand);
    // ItemState's result uses the same bits as the item flags for these two. The alternative and
    // no-text bits are acted on below and not stored.
    item.iFlags |= state & (KItemDisabled | KItemFramed);
    const int32_t* texts = aTexts ? aTexts : KNoTexts;
    if (state & KStateAlternative) {
        // With an overlay the normal icon stays beneath it; without one the alternative image
        // takes its place, and 0 there leaves the item without an image.
        item.iImage = aOverlay > 0 ? aImage : aAltImage;
        if (aAltTexts && aAltTexts[0] >= 0) texts = aAltTexts;
    } else {
        item.iImage = aImage;
        // Overrides apply in the normal state only. Image -1 and a null text mean that this part
        // is not overridden, so a task can replace one and leave the other.
        if (const TOverriddenTask* task = FindOverride(aCommand)) {
            if (task->iImage != -1) item.iImage = task->iImage;
            if (task->iText) {
                item.iLiteral = task->iText;
                // The literal is what gets shown. The 0 in first place only makes tests of
                // iTexts[0] see a text, so that IsNextItem, for one, does not take the item for
                // the way to the next page.
                const int32_t overridden[5] = {0, -1, -1, -1, -1};
                std::copy(overridden, overridden + 5, item.iTexts);
                texts = nullptr;
            }
        }
    }
    if (texts) std::copy(texts, texts + 5, item.iTexts);
    if (state & KStateNoText) std::fill(item.iTexts, item.iTexts + 5, -1);
    ++iItemCount;
    return 1;
}

int32_t CGenericIconMenuGadget::AddItem(int32_t aCommand, int32_t aImage, const int32_t aTexts[5]) {
    return AddItemFull(aCommand, aImage, aTexts, 0, KAltNone, 0);
}

int32_t CGenericIconMenuGadget::AddItemWithOverlay(int32_t aCommand, int32_t aImage, const int32_t aTexts[5],
                                                   int32_t aOverlay) {
    return AddItemFull(aCommand, aImage, aTexts, 0, KAltNone, aOverlay);
}

int32_t CGenericIconMenuGadget::AddItemWithAltTexts(int32_t aCommand, int32_t aImage, const int32_t aTexts[5],
                                                    int32_t aOverlay, const int32_t aAltTexts[5]) {
    // The overlay belongs to the alternative state only.
    const int32_t overlay = (ItemState(aCommand) & KStateAlternative) ? aOverlay : 0;
    return AddItemFull(aCommand, aImage, aTexts, 0, aAltTexts, overlay);
}

int32_t CGenericIconMenuGadget::AddItemEx(int32_t aCommand, int32_t aImage, const int32_t aTexts[5], int32_t aAltImage,
                                          const int32_t aAltTexts[5]) {
    if (IsFeatureEnabled(KFeatureUseRedCross) && aAltImage == 0) {
        // The normal icon stays; the alternative state shows a red cross over it.
        const bool alternative = ItemState(aCommand) & KStateAlternative;
        // In the alternative state an overlay above 0 makes AddItemFull keep aImage; with 0 it
        // would take the alternative image, which is 0 here.
        const int32_t overlay = alternative ? GetRedCrossIcon(aCommand, aImage) : 0;
        return AddItemFull(aCommand, aImage, aTexts, 0, aAltTexts, overlay);
    }
    return AddItemFull(aCommand, aImage, aTexts, aAltImage, aAltTexts, 0);
}

int32_t CGenericIconMenuGadget::AddThemedItem(int32_t aCommand, int32_t aSkip) {
    if (aSkip) return 0;
    const int32_t none[5] = {-1, -1, -1, -1, -1};
    if (!AddItemFull(aCommand, -1, none, 0, KAltNone, 0)) return 0;
    TItem& item = iItems[iItemCount - 1];
    // Cleared again because AddItemFull may have put in text 0, for the alternative state or for
    // an override.
    std::fill(item.iTexts, item.iTexts + 5, -1);
    const CSprite* themed = Theme() ? Theme()->GetImage(25, TPoint(iIconWidth, iIconHeight), 0) : nullptr;
    if (themed) {
        // Borrowed from the theme: KItemOwnsSprite stays unset, so FreeItemSprites leaves it
        // alone.
        item.iSprite = const_cast<CSprite*>(themed);
    } else {
        item.iSprite = const_cast<CSprite*>(GetImage(446, 4));
        item.iFlags |= KItemOwnSize;
    }
    return 1;
}

// The text is not copied, so it must last until the next BeginItems. Returns the index of the last
// item, or -1 on an empty page.
int32_t CGenericIconMenuGadget::SetItemData(const char* aLiteral) {
    if (TItem* item = LastItem()) item->iLiteral = aLiteral;
    return iItemCount - 1;
}

// Replaces the last item's sprite and its three sprite flags. With aOwned the item frees the
// sprite later; if there is no item, the sprite stays with the caller. aSprite must not be the
// owned sprite already set, because that one is freed first.
void CGenericIconMenuGadget::SetItemImage(CSprite* aSprite, int32_t aOwned, int32_t aFramed, int32_t aOwnSize) {
    TItem* item = LastItem();
    if (!item) return;
    if ((item->iFlags & KItemOwnsSprite) && item->iSprite) CSprite::Free(item->iSprite);
    item->iSprite = aSprite;
    item->iFlags &= ~(KItemOwnsSprite | KItemFramed | KItemOwnSize);
    if (aOwned) item->iFlags |= KItemOwnsSprite;
    if (aFramed) item->iFlags |= KItemFramed;
    if (aOwnSize) item->iFlags |= KItemOwnSize;
}

void CGenericIconMenuGadget::SetItemRenderer(MIconMenuItemRenderer* aRenderer) {
    if (TItem* item = LastItem()) item->iRenderer = aRenderer;
}

void CGenericIconMenuGadget::SetItemCommand(int32_t aCommand) {
    if (TItem* item = LastItem()) item->iCommand = aCommand;
}

void CGenericIconMenuGadget::SetItemPressedImage(int32_t aNormal, int32_t aAlternative) {
    TItem* item = LastItem();
    if (!item) return;
    // Reads the state through the item's command, so SetItemCommand has to come first if both are
    // used.
    item->iPressedImage = (ItemState(item->iCommand) & KStateAlternative) ? aAlternative : aNormal;
}

void CGenericIconMenuGadget::DisableItem() {
    if (TItem* item = LastItem()) item->iFlags |= KItemDisabled;
}

int32_t CGenericIconMenuGadget::GetRedCrossIcon(int32_t, int32_t) { return MakeImageId(497, 3); }

int32_t CGenericIconMenuGadget::IsPortraitTall() const {
    if (!iCanvas) return 0;
    return iCanvas->Height() >= 320 && iCanvas->Width() < iCanvas->Height() ? 1 : 0;
}

int32_t CGenericIconMenuGadget::IsListStyle() const { return Within(ModelId(), 3000, 3999) ? 1 : 0; }

void CGenericIconMenuGadget::SetPage(int32_t aPage) {
    // State 3 means that PrepareSlide has just captured the old page for this very page change, so
    // it must survive. A slide in any other state is dropped.
    if (iAnimationState != 3) {
        iAnimationState = 0;
        iAnimation.Reset();
    }
    iCurrentPage = aPage;
    if (iMenuState) iMenuState->iPage = aPage;
    Layout();
    // Comes after Layout, because the icon area may differ from page to page.
    if (IsFeatureEnabled(KFeatureGestures)) iGestures.SetCaptureRect(GetHotspot(KIconArea).Rect());
}

TParamsMenuGadget* CGenericIconMenuGadget::RestoreFocus() {
    // Item 0 needs no restoring, being where Update puts the focus by default, and negative values
    // stand for picks that are not items.
    if (iMenuState && iMenuState->iLastActivated > 0) iMenuState->iFocusedItem = iMenuState->iLastActivated;
    return iMenuState;
}

// ---- overrides ------------------------------------------------------------------------------------

const TOverriddenTask* CGenericIconMenuGadget::FindOverride(int32_t aCommand) const {
    // The override setters append only when this finds nothing, so a command has at most one
    // entry.
    for (const TOverriddenTask& task : iOverrides) {
        if (task.iCommand == aCommand) return &task;
    }
    return nullptr;
}

void CGenericIconMenuGadget::RelayoutCurrentScreen() {
    if (iController) iController->RelayoutCurrent();
}

void CGenericIconMenuGadget::OverrideItemText(int32_t aCommand, const char* aText) {
    TOverriddenTask* task = const_cast<TOverriddenTask*>(FindOverride(aCommand));
    if (!task) {
        if (iOverrides.Append(TOverriddenTask{aCommand, nullptr, -1}) != 0) return;
        task = &iOverrides[iOverrides.Count() - 1];
    }
    SysFree(task->iText);
    task->iText = nullptr;
    // A null text removes the text override but keeps the entry and its image. The copy leaves out
    // the terminator and relies on SysAllocZ's memory being zeroed.
    if (aText) {
        const size_t length = std::strlen(aText);
        task->iText = static_cast<char*>(SysAllocZ(length + 1));
        if (task->iText) std::memcpy(task->iText, aText, length);
    }
    RelayoutCurrentScreen();
}

void CGenericIconMenuGadget::OverrideItemIcon(int32_t aCommand, int32_t aImage) {
    TOverriddenTask* task = const_cast<TOverriddenTask*>(FindOverride(aCommand));
    if (!task) {
        if (iOverrides.Append(TOverriddenTask{aCommand, nullptr, -1}) != 0) return;
        task = &iOverrides[iOverrides.Count() - 1];
    }
    // -1 gives the item its own image back.
    task->iImage = aImage;
    RelayoutCurrentScreen();
}

void CGenericIconMenuGadget::RemoveOverride(int32_t aCommand) {
    for (int32_t i = 0; i < iOverrides.Count(); ++i) {
        if (iOverrides[i].iCommand != aCommand) continue;
        // Items may still point at the text: they let go of it first.
        char* text = iOverrides[i].iText;
        // Item literals point at the text block itself, not into the array, so deleting the entry
        // does not disturb the comparison below.
        iOverrides.DeleteRange(i, 1);
        for (TItem& item : iItems) {
            if (text && item.iLiteral == text) item.iLiteral = nullptr;
        }
        SysFree(text);
        RelayoutCurrentScreen();
        return;
    }
}

// ---- prepare and layout ------------------------------------------------------------------------------

void CGenericIconMenuGadget::Prepare() {
    // The canvas has no night flag of its own: the menu keeps it.
    iNightMode = SettingsWord(KWordNightColours) && IsFeatureEnabled(KFeatureNightMode) ? 1 : 0;
    SetPage(iMenuState ? iMenuState->iPage : iCurrentPage);
    if (!iMenuState || iMenuState->iPendingSelection == -1 || iMenuState->iReplayed) return;
    const int32_t pending = iMenuState->iPendingSelection;
    // Marked and cleared before the command runs, since the command may itself turn the page or
    // leave the menu. No further selection is replayed until the record is Reset.
    iMenuState->iReplayed = 1;
    iMenuState->iPendingSelection = -1;
    // Goes through the digit keys: pending 2 becomes '3' and activates the third item. -10 and -11
    // replay the back and select codes.
    if (pending >= 0) HandleCommand('1' + pending);
    else if (pending == -10) HandleCommand(15);
    else if (pending == -11) HandleCommand(14);
}

// Picks a 3:2 icon size from canvas and grid, then shrinks it until icon and text fit. It reads
// iTextFont, iColumns and iRows, so Layout has to set them first.
void CGenericIconMenuGadget::ChooseIconSize(int32_t aGridItems, const TRect& aArea) {
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const bool oneColumn = iColumns == 1;
    // One or two items above a strip: seven or more items in all, yet one row of at most two
    // columns.
    const bool bigRow = iRows == 1 && iColumns <= 2 && iItemCount >= 7;
    TPoint size(72, 48);
    // The first match wins, so the order matters: 352 x 416 has to come before the general
    // one-column case, which would give 54 x 36. At 240 x 320 with two columns and three rows no
    // test matches and 72 x 48 stays.
    if (w <= 160) size = TPoint(45, 30);
    else if (w <= 176) size = oneColumn ? TPoint(36, 24) : TPoint(54, 36);
    else if (w == 208) size = TPoint(72, 48);
    else if (w >= 480 && h >= 480) size = TPoint(90, 60);
    else if ((w >= 320 && h >= 440) || (w >= 440 && h == 320)) size = TPoint(108, 72);
    else if (w == 320 && h == 320) size = TPoint(72, 48);
    else if (w == 480 && h == 272) size = bigRow ? TPoint(144, 96) : TPoint(90, 60);
    else if (oneColumn && h == 240) size = TPoint(36, 24);
    else if (w == 352 && h == 416) size = TPoint(72, 48);
    else if (bigRow) size = TPoint(108, 72);
    else if (oneColumn) size = TPoint(54, 36);
    iIconWidth = size.x;
    iIconHeight = size.y;

    const int32_t lines = std::max(FontHeight(GetFont(iTextFont)) * 2 + 1, FontHeight(GetFont(1)) * 3 + 2);
    iTextHeight = lines;
    iTextsFit = 1;
    // A list puts the text beside the icon, so their heights do not add up and nothing has to
    // shrink.
    if (IsListStyle() || aGridItems <= 0) return;
    const int32_t areaHeight = aArea.bottom - aArea.top;
    // Example: three rows with a text height of 25 in an area 200 high. 72 x 48 needs 3 * (25 + 48
    // + 2) = 225 and 63 x 42 needs 207; 54 x 36 needs 189 and is taken.
    auto fits = [&] { return iRows * (iTextHeight + iIconHeight + 2) <= areaHeight; };
    if (fits()) return;
    static constexpr TPoint KSteps[6] = {{72, 48}, {63, 42}, {54, 36}, {45, 30}, {36, 24}, {27, 18}};
    for (const TPoint& step : KSteps) {
        if (step.x >= iIconWidth) continue;
        iIconWidth = step.x;
        iIconHeight = step.y;
        if (fits()) return;
    }
    // Not even 27 x 18 fits: LayoutCells then gives the grid items no icon hotspots and DrawItem
    // draws texts alone.
    iTextsFit = 0;
}

void CGenericIconMenuGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const bool list = IsListStyle();
    iStripTextFont = w == 480 && h == 272 ? 1 : 0;
    iTextFont = 3;
    if (list) {
        iTextFont = w <= 180 ? 1 : w <= 240 ? 3 : 5;
    } else if (w >= 480 && h >= 480) {
        iTextFont = 7;
    } else if ((w == 480 && h == 272) || (w == 320 && h >= 440) || (w >= 440 && h == 320)) {
        iTextFont = 5;
    } else if (w == 320 && h == 320) {
        iTextFont = 3;
    } else if (w <= 180 || w == 216) {
        iTextFont = 0;
    } else if (w <= 240 || (w == 320 && (h == 160 || h == 208))) {
        iTextFont = 1;
    }
    const int32_t language = SettingsWord(KWordLanguage);
    // Has to be settled before ChooseIconSize, which takes the text height from this font.
    if ((language == 28 || language == 29) && GetFont(iTextFont + 1)) ++iTextFont;

    // Cleared so that a page without a strip does not inherit the count of the page before.
    iStripItemCount = 0;
    BuildPage();

    TRect body(0, 0, w, h);
    iGridItems = iItemCount;
    // Strip items without more than KPageItems items in all, or on a list or a low canvas, are
    // laid out in the grid with the rest.
    const bool withStrip = h > 120 && iStripItemCount > 0 && iItemCount > KPageItems && !list;
    TRect strip;
    if (withStrip) {
        const int32_t band = w == 480 && h == 272 ? 64 : 52;
        strip = TRect(body.left, body.bottom - band, body.right, body.bottom);
        body.bottom = strip.top;
        AddHotspot(KStrip, strip, 0);
        // The strip's items are the last ones added, so indexes from iGridItems up belong to the
        // strip.
        iGridItems = iItemCount - iStripItemCount;
    } else if (h > 120) {
        // A page with a strip has neither title bar nor bottom buttons, and a canvas of 120 lines
        // or fewer gives its whole height to the icons.
        LayoutTitleBar(body, 1);
        LayoutBottomButtons(body);
    }
    AddHotspot(KIconArea, body, 0);
    TRect area = body;
    if (w == 480 && h == 272) area.Shrink(12, 0);
    if ((w == 640 && h == 240) || (w == 480 && h == 200)) area.Shrink(24, 0);

    // The grid.
    const int32_t n = std::max(iGridItems, 1);
    const int32_t areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    const bool handsets = Within(ModelId(), 3000, 3999);
    if (list) {
        iColumns = 1;
        iRows = n;
    } else if (4 * areaHeight >= areaWidth) {
        // Areas at least a quarter as high as they are wide get several rows: 320 x 80 still does,
        // 320 x 79 puts all items into one row.
        const bool portrait = h >= 320 && w < h;
        iColumns = portrait ? 2 : 3;
        iRows = portrait ? 3 : 2;
    } else {
        iColumns = n;
        iRows = 1;
    }
    // The six cells chosen above would leave two of eight items without a place.
    if (iGridItems == 8) {
        iColumns = 4;
        iRows = 2;
    } else if (iGridItems <= 4 && iRows == 2 && !handsets) {
        // Where two rows were chosen, three or four items become two by two and one or two items a
        // single row. Portrait pages have three rows and keep them.
        iColumns = 2;
        if (iGridItems <= 2) iRows = 1;
    }
    ChooseIconSize(iGridItems, area);
    // Done after the icon size is chosen, so it only affects the cells: a short list keeps rows a
    // fifth of the area high instead of spreading its items over the full height.
    if (handsets && iColumns == 1 && iRows <= 4) iRows = 5;
    LayoutCells(area, iGridItems);
    if (withStrip) {
        const int32_t count = iItemCount - iGridItems;
        // The division drops a remainder: three cells in 320 pixels are 106 wide and leave 2 at
        // the right edge.
        const int32_t width = (strip.right - strip.left) / std::max(1, count);
        const TPoint box = w == 480 && h == 272 ? TPoint(72, 48) : TPoint(48, 38);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t item = iGridItems + i;
            const TRect cell(strip.left + i * width, strip.top, strip.left + (i + 1) * width, strip.bottom);
            // Strip cells continue the grid's numbering, so a hotspot number turns into an item
            // index in the same way for both.
            AddHotspot(KFirstCell + item, cell, iItems[item].iCommand != KHotspotNoCommand ? KHotspotTouchable : 0,
                       nullptr, 13);
            const bool hasText = iItems[item].iLiteral || iItems[item].iTexts[0] >= 0;
            TRect icon = CentreRect(cell, box);
            // With a text the icon moves to the top of the cell: a 52 pixel band less a 38 pixel
            // icon leaves 14 for the text.
            if (hasText) icon.Move(0, cell.top - icon.top);
            AddHotspot(KFirstIcon + item, icon, 0);
            AddHotspot(KFirstText + item, TRect(cell.left, icon.bottom, cell.right, cell.bottom), 0);
        }
    }
    Invalidate();
}

void CGenericIconMenuGadget::LayoutCells(const TRect& aArea, int32_t aGridItems) {
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t cellWidth = (aArea.right - aArea.left) / std::max(1, iColumns);
    const int32_t cellHeight = (aArea.bottom - aArea.top) / std::max(1, iRows);
    const bool list = IsListStyle();
    // Items beyond the grid get no cell; Draw and PublishWidgetData check for the missing hotspot
    // and pass over them.
    for (int32_t i = 0; i < aGridItems && i < iColumns * iRows; ++i) {
        int32_t column = i % iColumns, row = i / iColumns;
        TRect cell(aArea.left + column * cellWidth, aArea.top + row * cellHeight, aArea.left + (column + 1) * cellWidth,
                   aArea.top + (row + 1) * cellHeight);
        // Short last rows are centred: five items in three columns, three in two.
        const bool shortRow = (aGridItems == 5 && iColumns == 3 && row == 1) || (aGridItems == 3 && iColumns == 2 && row == 1);
        // In a 300 pixel area with 100 pixel cells, items 3 and 4 of five move from 0 and 100 to
        // 50 and 150.
        if (shortRow) cell.Move(cellWidth / 2, 0);
        if (aGridItems == 1 && !list) {
            // A lone item is centred in the whole area rather than in its grid cell, and narrowed:
            // a 160 pixel cell with a 72 pixel icon gives max(80, 53) = 80.
            const TPoint own(std::min(cellWidth, std::max(iIconWidth + 8, cellWidth / 3)), cellHeight);
            cell = CentreRect(aArea, own);
        }
        const TItem& item = iItems[i];
        AddHotspot(KFirstCell + i, cell, item.iCommand != KHotspotNoCommand ? KHotspotTouchable : 0, nullptr, 13);
        if (list) {
            const int32_t column = iIconWidth + (w == 176 ? 14 : 18);
            const TRect iconColumn(cell.left, cell.top, cell.left + column, cell.bottom);
            AddHotspot(KFirstIcon + i, CentreRect(iconColumn, TPoint(iIconWidth, iIconHeight)), 0);
            AddHotspot(KFirstText + i, TRect(iconColumn.right, cell.top, cell.right, cell.bottom), 0);
        } else if (iTextsFit) {
            TRect icon = CentreRect(cell, TPoint(iIconWidth, iIconHeight));
            // Lifting the icon by half the text height centres icon and text as one block. In a
            // cell 100 high with a 48 pixel icon and 25 of text, the icon spans 13 to 61 and the
            // text 61 to 86.
            icon.Move(0, -(iTextHeight + 1) / 2);
            if (icon.top < 0) icon.Move(0, -icon.top);
            // Tested after the top edge, so if the block is too high for the canvas, it is the
            // text at the bottom that stays visible.
            if (icon.bottom + iTextHeight > h) icon.Move(0, h - iTextHeight - icon.bottom);
            AddHotspot(KFirstIcon + i, icon, 0);
            AddHotspot(KFirstText + i, TRect(cell.left, icon.bottom, cell.right, icon.bottom + iTextHeight), 0);
        } else {
            const int32_t middle = (cell.top + cell.bottom) / 2;
            AddHotspot(KFirstText + i, TRect(cell.left, middle - iTextHeight / 2, cell.right, middle + iTextHeight / 2), 0);
        }
    }
}

// ---- update and focus -----------------------------------------------------------------------------------

void CGenericIconMenuGadget::Update() {
    CTitledGadget::Update();
    if (iAnimationState == 1) iDirty = 1;  // every frame draws the slide
    // The rest runs only while no hotspot is pressed, such as after PointerUp has released it.
    if (iPressedHotspot >= 0 || !iMenuState || iItemCount == 0) return;
    int32_t item = iMenuState->iFocusedItem;
    // Lock mode 1 starts at the first item, and so does a stored item that has no cell on this
    // page.
    if (LockMode() == 1 || !IsHotspotPresent(KFirstCell + item)) item = 0;
    if (IsHotspotPresent(KFirstCell + item)) PressHotspot(KFirstCell + item);
    // The stored item counts once; the next time the focus is lost it goes to the first item.
    iMenuState->iFocusedItem = 0;
}

int32_t CGenericIconMenuGadget::FocusedItem() const {
    // A pressed title button, or no pressed hotspot, falls outside the range and gives -1.
    const int32_t index = iPressedHotspot - KFirstCell;
    return index >= 0 && index < iItemCount ? index : -1;
}

void CGenericIconMenuGadget::FocusItem(int32_t aItem) {
    if (aItem < 0 || aItem >= iItemCount) return;
    PressHotspot(KFirstCell + aItem);
    iDirty = 1;
}

// aItem must be a valid index. A disabled item takes the focus but does nothing more.
void CGenericIconMenuGadget::ActivateItem(int32_t aItem) {
    const TItem& item = iItems[aItem];
    if (item.iFlags & KItemDisabled) {
        FocusItem(aItem);
        return;
    }
    if (item.iCommand != KHotspotNoCommand) OnHotspotCommand(aItem, item.iCommand);
}

// An item without a first text counts too; on phone builds DrawItem gives such image-only items
// the next text. The left and right keys ask this of the last item to decide between turning the
// page and wrapping round.
int32_t CGenericIconMenuGadget::IsNextItem(int32_t aItem) const {
    const int32_t text = iItems[aItem].iTexts[0];
    return text < 0 || text == KTextNext;
}

// ---- keys ---------------------------------------------------------------------------------------------------

int32_t CGenericIconMenuGadget::HandleCommand(int32_t aCode) {
    int32_t code = aCode;
    // Swapped up front, so everything below works on the mirrored code. The recursive call further
    // down passes the select key, which this does not touch.
    if (SettingsWord(675)) {
        if (code == KKeyLeft) code = KKeyRight;
        else if (code == KKeyRight) code = KKeyLeft;
    }
    // The codes that go back must work on an empty page too. The others rely on at least one item,
    // as last would be -1 here.
    if (iItemCount == 0 && !(code == 6 || code == 8 || code == 15 || code == KKeyBack)) return 0;
    const int32_t last = iItemCount - 1;
    // A pressed hotspot that is not an item is clamped into the item range, so b can index iItems;
    // with nothing pressed it is 0.
    const int32_t b = std::clamp(iPressedHotspot - KFirstCell, 0, std::max(0, last));
    const bool lockMode = LockMode() == 1;
    switch (code) {
        case KKeyEnd: FocusItem(last); return 0;
        case KKeyHome: FocusItem(0); return 0;
        case KKeyUp:
            if (b - iColumns >= 0) FocusItem(b - iColumns);
            return 0;
        case KKeyDown:
            if (b + iColumns <= last) FocusItem(b + iColumns);
            return 0;
        case KKeyPageUp:
            if (iColumns > 1) {
                if (b - iColumns >= 0) FocusItem(b - iColumns);
            } else {
                FocusItem(0);
            }
            return 0;
        case KKeyPageDown:
            if (iColumns > 1) {
                if (b + iColumns <= last) FocusItem(b + iColumns);
            } else {
                FocusItem(last);
            }
            return 0;
        case KKeyLeft:
            if (iColumns == 1) {
                OnHotspotCommand(-2, iPreviousPage);
            } else if (b == 0) {
                if (!lockMode) {
                    // On the first item, left turns to the previous page if this page ends in a
                    // next item; otherwise the focus wraps to the last item.
                    if (IsNextItem(last)) OnHotspotCommand(-2, iPreviousPage);
                    else FocusItem(last);
                } else {
                    // In lock mode the keys also run through the bottom buttons. If the title
                    // focus did not land on one of them, the ring closes at the last item.
                    MoveTitleFocusDefault(0);
                    if (iPressedHotspot < KButton1 || iPressedHotspot > KButton3) FocusItem(last);
                }
            } else {
                FocusItem(b - 1);
            }
            return 0;
        case KKeyRight:
            if (iColumns == 1) {
                OnHotspotCommand(-1, iNextPage);
            } else if (lockMode && iPressedHotspot >= KButton1 && iPressedHotspot <= KButton3) {
                MoveTitleFocusDefault(1);
                if (iPressedHotspot < KButton1 || iPressedHotspot > KButton3) FocusItem(0);
            } else if (b == last && !lockMode && iItems[last].iCommand != KHotspotNoCommand && IsNextItem(last)) {
                // Selects the next item itself, so the page turns through the same path as a pick,
                // and a disabled item stays inactive.
                HandleCommand(KKeySelect);
            } else {
                FocusItem(b + 1 > last ? 0 : b + 1);
            }
            return 0;
        case KKeySelect:
        case 14: {
            if (iPressedHotspot >= KButton1 && iPressedHotspot <= KButton3) return CTitledGadget::HandleCommand(code);
            const TItem& item = iItems[b];
            if (!(item.iFlags & KItemDisabled) && item.iCommand != KHotspotNoCommand) OnHotspotCommand(b, item.iCommand);
            return 0;
        }
        case 6:
        case 8:
        case 15:
        case KKeyBack:
            // Unlike the back button in PointerUp, this does not go through OnHotspotCommand and
            // its StartTransition calls. A target of 100 or more, or below -1, goes to
            // OnItemActivated.
            if (iBackTarget == -1) OnBack();
            else if (iBackTarget >= 0 && iBackTarget <= 99) SetPage(iBackTarget);
            else OnItemActivated(iBackTarget);
            return 0;
        default: break;
    }
    if (code >= '1' && code <= '6') {
        const int32_t item = code - '1';
        // On a page with five items or fewer '6' turns to the next page, as '0' and '7' to '9' do
        // below.
        if (item < iItemCount) ActivateItem(item);
        else if (code == '6') OnHotspotCommand(-1, iNextPage);
        return 0;
    }
    if (code == '0' || (code >= '7' && code <= '9')) {
        OnHotspotCommand(-1, iNextPage);
        return 0;
    }
    if (code > ' ' && code < 256) {
        // A character picks the first enabled item whose literal or first text begins with it, in
        // either case. Digits were handled above and do not get here.
        const int32_t letter = std::toupper(code & 0xFF);
        for (int32_t i = 0; i < iItemCount; ++i) {
            const TItem& item = iItems[i];
            if ((item.iFlags & KItemDisabled) || item.iCommand == KHotspotNoCommand) continue;
            const char* text = item.iLiteral ? item.iLiteral : item.iTexts[0] >= 0 ? GetText(item.iTexts[0]) : "";
            if (text[0] && std::toupper(static_cast<unsigned char>(text[0])) == letter) {
                OnHotspotCommand(i, item.iCommand);
                return 0;
            }
        }
    }
    return 0;
}

namespace {
constexpr int32_t KFocusClientItem = -255;
} // namespace

// Carries out a pick. aIndex is the item, or a negative number for a pick without one (-3 from the
// back button), and is kept for RestoreFocus; aCommand decides what happens.
int32_t CGenericIconMenuGadget::OnHotspotCommand(int32_t aIndex, int32_t aCommand) {
    if (iMenuState) iMenuState->iLastActivated = aIndex;
    // Where the pressed item was: the transition to what it opens starts there.
    TPoint press;
    const bool pressed = IsHotspotPresent(iRememberedPress);
    // Read before SetPage, which lays out the new page's hotspots under the same numbers.
    if (pressed) press = GetHotspot(iRememberedPress).Rect().Center();
    if (aCommand == -1) {
        StartTransition(KTransitionBack);
        OnBack();
    } else if (aCommand >= 100) {
        StartTransition(KTransitionFromPoint, pressed ? &press : nullptr);
        OnItemActivated(aCommand);
    } else if (aCommand <= 99 && aCommand >= 0) {
        const bool turn = aCommand == iNextPage || aCommand == iPreviousPage;
        if (turn && IsFeatureEnabled(KFeatureSlidingMenus)) {
            // The old page is captured before SetPage, while the icon area still belongs to what
            // is on the canvas. If next and previous name the same page, the slide goes as for
            // next.
            PrepareSlide(aCommand == iNextPage);
            StartTransition(aCommand == iNextPage ? KTransitionNextPage : KTransitionPreviousPage);
        } else if (aIndex == -3) {
            StartTransition(KTransitionBack);
        } else {
            StartTransition(KTransitionFromPoint, pressed ? &press : nullptr);
        }
        SetPage(aCommand);
    }
    // A Focus client may stand behind the item (-255 is its own entry):
    // it hears that the user picked it. Other negative commands do nothing.
    if (aCommand >= 100 || aCommand == KFocusClientItem)
        if (CGadgetController* controller = Controller()) controller->UIManager().RaiseMenuEvent(aCommand);
    return 0;
}

void CGenericIconMenuGadget::PublishWidgetData() {
    CTitledGadget::PublishWidgetData();
    for (int32_t i = 0; i < iItemCount; ++i) {
        const TItem& item = iItems[i];
        if (item.iCommand == KHotspotNoCommand || !IsHotspotPresent(KFirstCell + i)) continue;
        const char* text = item.iLiteral;
        // Takes the first text the item has; unlike ItemText it measures nothing, as this canvas's
        // widths do not matter to the mirror.
        for (int32_t t = 0; !text && t < 5; ++t)
            if (item.iTexts[t] >= 0) text = GetText(item.iTexts[t]);
        const uint32_t image = item.iImage > 0 ? uint32_t(item.iImage) : 0;
        iWidgetTree.AddMenuEntry(CWidget::KTapsHotspot | uint32_t(KFirstCell + i), text, image,
                                 !(item.iFlags & KItemDisabled), iPressedHotspot == KFirstCell + i);
    }
}

// ---- pointer ---------------------------------------------------------------------------------------------------

void CGenericIconMenuGadget::PointerDown(const TPoint& aPoint) {
    CTitledGadget::PointerDown(aPoint);
    // PointerUp releases the hotspot before the command runs, so the press is kept here as the
    // starting point of the transition.
    iRememberedPress = iPressedHotspot;
}

int32_t CGenericIconMenuGadget::PointerUp(const TPoint& aPoint) {
    CGadget::PointerUp(aPoint);
    if (IsFeatureEnabled(KFeatureGestures) && iGestures.Recognised() >= 0) {
        const int32_t target = iGestures.Recognised() == 0 ? iNextPage : iPreviousPage;
        // -2 means that there is no such page. A target of -1 passes and goes back.
        if (target != -2 && target != iCurrentPage) OnHotspotCommand(-1, target);
        ReleasePressedHotspot();
        return -1;
    }
    if (ModelId() == 4001) iRememberedPress = iPressedHotspot;
    ReleasePressedHotspot();
    // The hotspot under the release point counts, not the one that was pressed.
    const int32_t index = FindHotspotAt(aPoint, KHotspotTouchable);
    if (index == KButton1) {
        OnHotspotCommand(-3, iBackTarget);
    } else if (index == KButton2) {
        if (Within(ModelId(), 3000, 3999)) PressHotspot(iRememberedPress);
        else HandleCommand(14);
    } else if (index >= KFirstCell && index < KFirstCell + iItemCount) {
        const TItem& item = iItems[index - KFirstCell];
        if (!(item.iFlags & KItemDisabled)) OnHotspotCommand(index - KFirstCell, item.iCommand);
    }
    return index;
}

void CGenericIconMenuGadget::Close() {
    iAnimationState = 0;
    iAnimation.Reset();
    CTitledGadget::Close();
}

// ---- drawing ----------------------------------------------------------------------------------------------------

int32_t CGenericIconMenuGadget::DrawMenuBackground(const TRect& aRect) {
    if (iCanvas->BitsPerPixel() == 16) DrawThemedBox(aRect, IsHotspotPresent(KStrip) ? 7 : 4);
    else iCanvas->FillRect(aRect, GetMenuBackgroundColour(), KFlatFill);
    ResetTextStyle();
    // Tells Draw that the ground is painted; on 0 Draw fills the icon area itself.
    return 1;
}

void CGenericIconMenuGadget::Draw() {
    if (!iCanvas) return;
    // The slide paints alone. Title, buttons and the mirrored page follow when DrawSlide ends and
    // calls Draw again.
    if (iAnimationState == 1) {
        DrawSlide();
        return;
    }
    // Once the ground is painted, the items have to be drawn again over it; otherwise only cells
    // marked for redraw are.
    bool background = false;
    if (IsHotspotPresent(KStrip)) {
        if (HotspotHasFlags(KIconArea, KHotspotRedraw) || HotspotHasFlags(KStrip, KHotspotRedraw)) {
            DrawMenuBackground(TRect(0, 0, iCanvas->Width(), iCanvas->Height()));
            HighlightHotspot(KIconArea);
            HighlightHotspot(KStrip);
            background = true;
        }
    } else if (HotspotHasFlags(KIconArea, KHotspotPresent | KHotspotRedraw)) {
        const TRect area = GetHotspot(KIconArea).Rect();
        if (!DrawMenuBackground(area)) iCanvas->FillRect(area, GetThemeColour(45), KFlatFill);
        background = true;
    }
    for (int32_t i = 0; i < iItemCount; ++i) {
        if (!IsHotspotPresent(KFirstCell + i)) continue;
        if (!background && !HotspotHasFlags(KFirstCell + i, KHotspotRedraw)) continue;
        if (!background) {
            // The cell's ground again under a change of focus.
            iCanvas->PushClip();
            iCanvas->SetClip(GetHotspot(KFirstCell + i).Rect());
            // Painted with the full icon area's rectangle and clipped to the cell, so the themed
            // box matches the ground around the cell instead of starting anew inside it.
            DrawMenuBackground(GetHotspot(KIconArea).Rect());
            iCanvas->PopClip();
        }
        DrawItem(i);
    }
    if (iAnimationState == 3) {
        // The new page as drawn is the slide's last frame; the slide starts
        // from the old page.
        const TRect area = GetHotspot(KIconArea).Rect();
        // AddFrame is given no stride, so the rows must follow one another without padding.
        // PrepareSlide asks the same of the first frame.
        if (iCanvas->BitsPerPixel() == 16 && iCanvas->Stride() == iCanvas->Width() * 2) {
            iAnimation.AddFrame(iCanvas->Pixels(), iCanvas->Width(), iCanvas->Height(), 16,
                                TPoint(area.left, area.top), 0, CSpriteAnimation::ENone);
        }
        if (iAnimation.FrameCount() == 2) {
            iAnimation.Start();
            iAnimationState = 1;
            // Drawn in the same pass, so the slide covers the finished new page that was painted
            // just above.
            DrawSlide();
            return;
        }
        iAnimationState = 0;
        iAnimation.Reset();
    }
    CTitledGadget::Draw();
    // A remote Focus host mirrors the page as drawn.
    if (CGadgetController* controller = Controller(); controller && controller->UIManager().IsActive()) {
        PublishWidgetData();
        controller->UIManager().Publish(&iWidgetTree);
    }
}

void CGenericIconMenuGadget::PrepareSlide(int32_t aNext) {
    // The page on the screen now is the slide's first frame.
    const TRect area = GetHotspot(KIconArea).Rect();
    iAnimation.Init(nullptr, iCanvas, area, area.Size());
    if (iCanvas && iCanvas->BitsPerPixel() == 16 && iCanvas->Stride() == iCanvas->Width() * 2) {
        iAnimation.AddFrame(iCanvas->Pixels(), iCanvas->Width(), iCanvas->Height(), 16, TPoint(area.left, area.top),
                            iSlideDuration, aNext ? CSpriteAnimation::ESlideLeft : CSpriteAnimation::ESlideRight);
    }
    // State 3 asks Draw for the second frame, and is set only if the first one was taken.
    iAnimationState = iAnimation.FrameCount() == 1 ? 3 : 0;
}

void CGenericIconMenuGadget::DrawSlide() {
    iAnimation.Advance();
    if (!iAnimation.IsRunning() || iAnimation.FrameCount() < 2) {
        // The slide has ended: the new page as it is.
        iAnimationState = 0;
        iAnimation.Reset();
        Invalidate();
        // State 0 is set before this call, so Draw takes its normal path and does not come back
        // here.
        Draw();
        return;
    }
    const CSpriteAnimation::TAnimationData& from = iAnimation.Frame(0);
    const CSpriteAnimation::TAnimationData& to = iAnimation.Frame(1);
    const TRect area = GetHotspot(KIconArea).Rect();
    const int32_t width = area.right - area.left, height = area.bottom - area.top;
    int32_t offset = width;
    // Past the first frame, or without a duration to divide by, offset stays at the full width and
    // only the new page shows. Otherwise 100 elapsed of 400 on a 240 pixel area give 60; the
    // product is taken in 64 bits.
    if (iAnimation.CurrentFrame() == 0 && from.iDuration > 0) {
        offset = int32_t(std::min<int64_t>(width, int64_t(width) * iAnimation.Elapsed() / from.iDuration));
    }
    const TPoint at(area.left, area.top);
    if (from.iTransition == CSpriteAnimation::ESlideLeft) {
        // offset is the number of columns of the new page that show. Here the old page loses them
        // at its left edge and the new one enters at the right; in the other branch the new page
        // comes in from the left, its rightmost columns first.
        iCanvas->DrawSpritePart(at, from.iSprite, TPoint(from.iSource.x + offset, from.iSource.y), width - offset, height);
        iCanvas->DrawSpritePart(TPoint(at.x + width - offset, at.y), to.iSprite, to.iSource, offset, height);
    } else {
        iCanvas->DrawSpritePart(TPoint(at.x + offset, at.y), from.iSprite, from.iSource, width - offset, height);
        iCanvas->DrawSpritePart(at, to.iSprite, TPoint(to.iSource.x + width - offset, to.iSource.y), offset, height);
    }
    iDirty = 1;
}

const char* CGenericIconMenuGadget::ItemText(int32_t aItem, const TRect& aRect, int32_t aFont) {
    const TItem& item = iItems[aItem];
    if (item.iLiteral) return item.iLiteral;
    const bool strip = aItem >= iGridItems;
    const char* first = nullptr;
    // The first text that fits wins. If none does, the first one present is returned and DrawItem
    // shrinks the font for it; without any text the result is null.
    for (int32_t text : item.iTexts) {
        if (text < 0) continue;
        const char* candidate = GetText(text);
        if (!first) first = candidate;
        TTextExtent extent;
        // The height of 10000 leaves room for any text here, so width and line count decide.
        iCanvas->MeasureTextInBox(extent, candidate, aRect.right - aRect.left, 10000, GetFont(aFont));
        if (extent.iLineCount <= (strip ? 1 : 2) && !extent.iOverflow) return candidate;
    }
    return first;
}

void CGenericIconMenuGadget::DrawItem(int32_t aItem) {
    TItem& item = iItems[aItem];
    if (IsPhoneBuildFamily() && (item.iSprite || ImageSet(item.iImage) != 0) && !item.iLiteral && item.iTexts[0] < 0) {
        // The phone builds show an image-only item as the way to the next page.
        item.iTexts[0] = KTextNext;
        item.iImage = MakeImageId(453, 10);
    }
    const TRect cell = GetHotspot(KFirstCell + aItem).Rect();
    const bool focused = iPressedHotspot == KFirstCell + aItem;
    const bool disabled = item.iFlags & KItemDisabled;
    const bool strip = aItem >= iGridItems;
    const bool hasText = item.iLiteral || item.iTexts[0] >= 0;
    // Read before anything of the item is painted; it stays the text's background colour unless
    // the focus ground supplies its own.
    int32_t textBackground = iCanvas->ReadPixelColour(cell.Center());
    // An item with a pressed image shows the focus through that image and gets no ground.
    if (focused && !disabled && item.iPressedImage == 0) {
        TIconMenuBackground ground{cell, 0};
        DrawIconMenuBackground(ground);
        textBackground = ground.iColour;
    } else {
        if (hasText) DrawThemeImageInRect(cell, 18);
        if (focused && disabled) iCanvas->DrawRect(cell, MakeColour(153, 153, 153), 4);
    }
    int32_t textColour = HasThemeColour(44) ? GetThemeColour(44) : KIndexBlack;
    if (strip && HasThemeColour(159)) textColour = GetThemeColour(159);
    if (disabled) {
        int32_t first = textColour, second = textBackground;
        GetThemeColourPair(first, second);
        textColour = Theme() ? first : MakeColour(150, 150, 150);
    }

    const TRect iconRect = GetHotspot(KFirstIcon + aItem).Rect();
    if (iTextsFit && IsHotspotPresent(KFirstIcon + aItem)) {
        const int32_t state = disabled ? 1 : focused ? 2 : 0;
        // A renderer that draws the whole item replaces the icon; any other draws after it, on
        // top. The overlay comes last and so lies over both.
        if (item.iRenderer && item.iRenderer->DrawsWholeItem()) {
            item.iRenderer->DrawItem(*this, cell, aItem, focused);
        } else {
            if (item.iSprite) {
                if (item.iFlags & KItemFramed) DrawIconFramed(iconRect, item.iSprite, state, aItem);
                else DrawIconPlain(iconRect, item.iSprite, state, aItem);
            } else {
                const int32_t image = focused && item.iPressedImage > 0 ? item.iPressedImage : item.iImage;
                if (ImageSet(image) != 0) DrawIconPlain(iconRect, GetImage(ImageSet(image), ImageFrame(image)), state, aItem);
            }
            if (item.iRenderer) item.iRenderer->DrawItem(*this, cell, aItem, focused);
        }
        if (item.iOverlay > 0) DrawSpriteCentred(iconRect, GetImage(ImageSet(item.iOverlay), ImageFrame(item.iOverlay)));
    }

    // The text: the first that takes at most two lines; the font shrinks
    // and the box widens in steps of 8 pixels while it does not fit.
    TRect textRect = GetHotspot(KFirstText + aItem).Rect();
    int32_t font = strip ? iStripTextFont : iTextFont;
    const char* text = ItemText(aItem, textRect, font);
    if (text && text[0]) {
        const int32_t maxLines = strip ? 1 : 2;
        TTextExtent extent;
        for (;;) {
            // Measured at the top of each round, so when the loop ends extent belongs to the final
            // font and box that DrawTextBox uses. Font 0 ends it even if the text still does not
            // fit.
            iCanvas->MeasureTextInBox(extent, text, textRect.right - textRect.left, 10000, GetFont(font));
            if ((extent.iLineCount <= maxLines && !extent.iOverflow) || font == 0) break;
            --font;
            // An 80 pixel box becomes 96, then 112, as long as the result is no wider than the
            // canvas. Next to an edge the clamps let it grow on the other side only.
            if (iColumns > 1 && textRect.right - textRect.left + 16 <= iCanvas->Width()) {
                textRect.left = std::max(0, textRect.left - 8);
                textRect.right = std::min(iCanvas->Width(), textRect.right + 8);
            }
        }
        SetTextColours(textColour, textBackground);
        DrawTextBox(extent, KTextCentre | (IsListStyle() ? KTextMiddle : 0), Tptr(text), textRect, GetFont(font));
        ResetTextStyle();
    }

    // Item numbers on the phone builds.
    const int32_t model = ModelId();
    const bool numbers = model == 3901 || model == 3902 || model == 4001 || Within(model, 3000, 3999);
    if (numbers && (item.iSprite || ImageSet(item.iImage) != 0)) {
        char number[16];
        std::snprintf(number, sizeof number, "%d.", int(aItem + 1));
        const int32_t dx = iCanvas->Width() == 640 ? 32 : 0, dy = iCanvas->Width() == 640 ? -3 : 0;
        TTextExtent extent;
        iCanvas->DrawTextInRect(extent, 0, Tptr(number),
                                TRect(cell.left + 2 + dx, cell.top + 2 + dy, cell.right, cell.bottom), GetFont(1));
    }
}

void CGenericIconMenuGadget::DrawIconFramed(const TRect& aRect, const CSprite* aSprite, int32_t aState, int32_t aItem) {
    const TItem& item = iItems[aItem];
    if (item.iRenderer) {
        item.iRenderer->DrawItem(*this, aRect, aItem, aState == 2);
        return;
    }
    if (!aSprite) return;
    const THotspot& cell = GetHotspot(KFirstCell + aItem);
    const int32_t cellHeight = cell.iBottom - cell.iTop;
    const TPoint size = aSprite->Size();
    // The box under the icon and how the sprite is put into it: a 16 x 16
    // sprite is scaled by a whole factor, a larger one fitted.
    int32_t box, factor = 0;
    bool badge = false;
    // The cell height decides: in a cell 50 high a 16 x 16 sprite gets box 42 and factor 3. Cells
    // 48 to 63 high also get the badge drawn at the end.
    if (size.x == 16 && size.y == 16) {
        if (cellHeight >= 64) {
            box = 52;
            factor = 4;
        } else if (cellHeight >= 48) {
            box = 42;
            factor = 3;
            badge = true;
        } else if (cellHeight >= 32) {
            box = 32;
            factor = 2;
        } else {
            box = 20;
            factor = 1;
        }
    } else if (size.x <= 24 && cellHeight >= size.y + 8) {
        // The 4 makes up for the 2 pixels taken off each side further down, so a 24 x 20 sprite
        // gets box 28 and is drawn unscaled.
        box = std::max(size.x, size.y) + 4;
    } else {
        box = cellHeight > 87 ? 88 : cellHeight >= 66 ? 60 : cellHeight >= 44 ? 44 : 22;
    }
    const TRect frame = CentreRect(aRect, TPoint(box, box));
    const CSprite* plate = GetImage(497, 1);
    // GetImage can hand out the placeholder instead of null, so both are tested before the plain
    // box is used.
    if (plate && plate != PlaceholderSprite()) {
        iCanvas->DrawSpriteStretched(frame, plate, 1, 0);
    } else {
        iCanvas->FillRect(frame, KIndexWhite, KFlatFill);
        iCanvas->DrawRect(frame, MakeColour(102, 153, 204), 0);
    }
    if (aState == 1) iCanvas->SetDimmed(1);
    if (factor >= 1) {
        // Scaled by the whole factor, its diagonal steps smoothed.
        const TRect scaled = CentreRect(frame, TPoint(16 * factor, 16 * factor));
        iCanvas->DrawSpriteStretched(scaled, aSprite, 1, 0);
        // Only the normal state is smoothed; dimmed and focused icons keep the plain enlargement.
        if (factor > 1 && !aState) SmoothScaledSprite(TPoint(scaled.left, scaled.top), aSprite, factor);
    } else {
        TRect inside = frame;
        inside.Shrink(2, 2);
        const TPoint room = inside.Size();
        if (size.x <= room.x && size.y <= room.y) {
            DrawSpriteCentred(inside, aSprite);
        } else if (size.x > 0 && size.y > 0) {
            // Comparing products avoids fractions: in a 56 x 56 room a 100 x 50 sprite has 56 * 50
            // <= 56 * 100, so the width limits it and it becomes 56 x 28.
            const TPoint fitted = room.x * size.y <= room.y * size.x ? TPoint(room.x, size.y * room.x / size.x)
                                                                     : TPoint(size.x * room.y / size.y, room.y);
            iCanvas->DrawSpriteStretched(CentreRect(inside, fitted), aSprite, 1, 0);
        }
    }
    // Dimming is a setting of the canvas and would carry over to later drawing, so no return may
    // be put between switching it on and this line.
    iCanvas->SetDimmed(0);
    if (badge && iCanvas->BitsPerPixel() == 16) {
        iCanvas->DrawSprite(TPoint(frame.left, frame.bottom - 11), GetImage(144, 0), 1);
    }
}

void CGenericIconMenuGadget::DrawIconPlain(const TRect& aRect, const CSprite* aSprite, int32_t aState, int32_t aItem) {
    const TItem& item = iItems[aItem];
    if (!aSprite) return;
    const TPoint size = aSprite->Size();
    const TPoint box = aRect.Size();
    if (aState == 1) iCanvas->SetDimmed(1);
    // A sprite keeps its size when flagged for it, or when it fits and carries an overlay. Others
    // are scaled to the rectangle, upwards too: 24 x 24 in 72 x 48 becomes 48 x 48.
    if ((item.iFlags & KItemOwnSize) || (size.x <= box.x && size.y <= box.y && item.iOverlay >= 1)) {
        DrawSpriteCentred(aRect, aSprite);
    } else if (size.x > 0 && size.y > 0) {
        // Fitted into the rectangle, keeping its proportions.
        const int32_t scaleW = box.x * size.y, scaleH = box.y * size.x;
        const TPoint fitted = scaleW <= scaleH ? TPoint(box.x, size.y * box.x / size.x) : TPoint(size.x * box.y / size.y, box.y);
        iCanvas->DrawSpriteStretched(CentreRect(aRect, fitted), aSprite, 1, 0);
    }
    iCanvas->SetDimmed(0);
}

// ---- descriptions ---------------------------------------------------------------------------------------------------

const char* CGenericIconMenuGadget::GetSubStateName() {
    // The name sits in a member buffer, so the returned pointer shows the new page after the next
    // call.
    std::snprintf(iPageName, sizeof iPageName, "%d", int(iCurrentPage));
    return iPageName;
}

void CGenericIconMenuGadget::DescribeStateForScript(CInfoForScript& aWriter) {
    CTitledGadget::DescribeStateForScript(aWriter);
    aWriter.WriteInt("page", iCurrentPage);
}

void CGenericIconMenuGadget::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot,
                                                      const int32_t* aIndex) {
    // Hotspots that are not item cells, and calls without an index, are left to the base class.
    if (!aIndex || *aIndex < KFirstCell || *aIndex >= KFirstCell + iItemCount) {
        CTitledGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
        return;
    }
    const int32_t index = *aIndex - KFirstCell;
    const TItem& item = iItems[index];
    char id[24];
    std::snprintf(id, sizeof id, "ICON_%d", int(index));
    aWriter.WriteString("id", id);
    const char* text = item.iLiteral ? item.iLiteral : item.iTexts[0] >= 0 ? GetText(item.iTexts[0]) : "";
    aWriter.WriteString("text", text);
    // A literal does not come from the language texts, so no string name is looked up for it.
    if (!item.iLiteral && item.iTexts[0] >= 0 && iEnvironment && iEnvironment->LanguageHandler()) {
        if (const char* name = iEnvironment->LanguageHandler()->FindStringName(text)) aWriter.WriteString("str_id", name);
    }
    aWriter.WriteInt("command", item.iCommand);
    // Counted from 1 like the digit keys, while the number in the id counts from 0.
    aWriter.WriteInt("position", index + 1);
    aWriter.WriteBool("alternative_icon", item.iOverlay == -2);
    WriteHotspotPlace(aWriter, aHotspot, 13, !(item.iFlags & KItemDisabled), iPressedHotspot == *aIndex);
}
