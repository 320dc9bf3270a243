/*
 * Lets the user pick a place from the favourites, the recent destinations or the friends, on a
 * shared base that searches, sorts and draws the rows. Each list supplies LocationCount and
 * LocationAt; ApplySearch turns the typed text into iShown, which maps a row to a list entry, and
 * drawing and selection translate a row through it first. Start binds the caller's record, or the
 * object's own, before Prepare. SelectItem and OnCancel write the outcome into that record. The
 * friends list may stay open after a choice while it asks for a newer position.
 */
#include "screens/destination/places/PlaceLists.h"

#include <algorithm>
#include <cstdio>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "foundation/active/Active.h"
#include "foundation/containers/TextCompare.h"
#include "foundation/text/TextUtil.h"
#include "foundation/time/DateTime.h"
#include "foundation/time/WallClock.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/images/ImageFiles.h"
#include "poi/PoiCategories.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/PlaceCommon.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "search/LocationLists.h"

using destination::Text;
using places::DeviceModel;
using places::IsPhoneBuild;

namespace {

constexpr int32_t KOriginFriend = 2;
constexpr int32_t KOriginPoi = 6;
constexpr int32_t KPlaceIconSet = 496;
constexpr int32_t KPoiIconSet = 186;
constexpr int32_t KFriendIconSet = 136;
constexpr int32_t KFileFavouriteIcon = 106;
constexpr int32_t KFileFriendIcon = 107;
constexpr int32_t KFeatureUserSkin = 153;
constexpr int32_t KNoMatchesMs = 500;
constexpr int32_t KPoiTypeCodes = 86;
// The frame and the inside of a point of interest's icon box.
constexpr int32_t KIconFrame = 215;
constexpr int32_t KIconInside = 0;

// The recent destinations' icons by the origin of the place (0 to 9): wide
// screens, then narrow ones. Other origins show the icon of origin 0.
constexpr int32_t KWideOriginIcons[10] = {47, 45, 48, 42, 44, 41, 46, 43, 45, 47};
constexpr int32_t KNarrowOriginIcons[10] = {39, 37, 40, 34, 36, 33, 38, 35, 37, 39};

// Held but not owned, and null until SetFriendsClient is called. The friends list then counts as
// empty, and each use tests the pointer.
MFriendsClient* gFriends = nullptr;

// Browser flags of the lists.
constexpr uint32_t KFlagsShort = KBrowseList | KBrowseInput;                     // 6
constexpr uint32_t KFlagsLong = KBrowseList | KBrowseInput | KBrowseKeyboard;    // 14
constexpr uint32_t KFlagsFriends = KBrowseList | KBrowseInput | KBrowseLowerCase;  // 1030

}  // namespace

void SetFriendsClient(MFriendsClient* aClient) { gFriends = aClient; }
MFriendsClient* FriendsClient() { return gFriends; }

// ---- the records --------------------------------------------------------------------------------------

void TParamsBrowseFavs::Reset() {
    iTitle = -1;
    iBrowseMode = 8;
    iChosenIndex = -1;
    iLocation.Reset();
    iFirstShown = 0;
    iSelectorWord = iCloseAfterChild = iOpenStepper = iFlags = 0;
    iChosenRow = iShownCount = -1;
    iShown = nullptr;
    iHideFrequent = 0;
}

void TParamsBrowseRecents::Reset() {
    iTitle = -1;
    iBrowseMode = 8;
    iChosenIndex = -1;
    iLocation.Reset();
    iSpare = 0;
}

void TParamsBrowseBuddies::Reset() {
    iTitle = Text("StrBuddies");
    iBrowseMode = 10;
    iNeedPosition = iNameOnly = iUpdateButton = 0;
    iChosenIndex = -1;
    iReserved = 0;
    iLocation.Reset();
    iFirstShown = 0;
    iNameOut = nullptr;
}

// ---- the common base ---------------------------------------------------------------------------------

CBrowseGenericLocations::CBrowseGenericLocations(CGameEnvironment* aEnvironment, int32_t aSorted)
    : CListSelectionByVoice(aEnvironment), iSorted(aSorted) {}

// The reference may lead into a scratch location that the next LocationAt call overwrites, so
// callers copy the title before they ask for another. A missing entry gives the empty title.
const Tdes& CBrowseGenericLocations::TitleOf(int32_t aEntry) {
    const TLocation* location = LocationAt(aEntry);
    return location ? static_cast<const Tdes&>(location->iTitle) : static_cast<const Tdes&>(iEmptyTitle);
}

// Sorts the rows from aFirst to the end by title, ignoring case, and leaves those before it in
// place. Only the numbers in iShown move; the stored list keeps its order. Each pair is compared
// once, so 10 rows take 45 comparisons with two title copies each.
void CBrowseGenericLocations::SortShown(int32_t aFirst) {
    for (int32_t i = std::max(aFirst, 0); i < iShownCount; ++i) {
        for (int32_t j = i + 1; j < iShownCount; ++j) {
            // Both titles copied: a list may hand out one scratch location.
            Tbuf<256> a(TitleOf(iShown[i]));
            Tbuf<256> b(TitleOf(iShown[j]));
            if (CompareTdesFolded(&a, &b) > 0) std::swap(iShown[i], iShown[j]);
        }
    }
}

// Rebuilds iShown from the whole list each time, not from the previous result. Where nothing
// matches, devices other than phones drop the last character and try again: "Parx" finds nothing
// in a list with "Paris" and is cut to "Par". The result is 0 only when a phone build has no
// match, else 1.
int32_t CBrowseGenericLocations::ApplySearch() {
    // iShown and the prefix table have a fixed size, so entries past KMaxShown are neither
    // searched nor shown.
    const int32_t entries = std::min(LocationCount(), KMaxShown);
    while (iInputText.Length() > 0) {
        Tbuf<403> typed(iInputText);
        const int32_t length = typed.Length();
        iShownCount = 0;
        bool prefix[KMaxShown] = {};
        // The titles that start with the text, then those that hold it further in.
        for (int32_t i = 0; i < entries; ++i) {
            Tbuf<256> title(TitleOf(i));
            // A title shorter than the typed text cannot start with it.
            if (title.Length() < length) continue;
            Tptr start;
            title.Left(start, length);
            Tbuf<256> head(start);
            if (CompareTdesFolded(&head, &typed) != 0) continue;
            // The second pass skips marked entries, so a title that both starts with the text and
            // holds it again is listed once.
            prefix[i] = true;
            iShown[iShownCount++] = i;
        }
        SortShown(0);
        const int32_t prefixes = iShownCount;
        for (int32_t i = 0; i < entries; ++i) {
            if (prefix[i]) continue;
            Tbuf<256> title(TitleOf(i));
            // Greater than 0 asks for a match after the first character; a match at the start
            // belongs to the first pass.
            if (FindFolded(title, typed) > 0) iShown[iShownCount++] = i;
        }
        if (iShownCount > 0) {
            SetItemCount(iShownCount, 0);
            // Sorting starts behind the prefix matches so that they stay on top. For "an" the
            // order is Anna, Antwerp, then Hanover, Milan.
            SortShown(prefixes);
            return 1;
        }
        // A phone keeps the typed text and shows an empty list instead of shortening the text.
        if (IsPhoneBuild(DeviceModel())) {
            SetItemCount(0, 0);
            return 0;
        }
        // Each round makes the text one character shorter, so the loop ends at a match or at empty
        // text, which shows the full list below.
        iInputText.SetLength(length - 1);
        FlashTextById(Text("StrNoMatches"), KNoMatchesMs);
        HighlightHotspot(KInputText);
    }
    iShownCount = entries;
    for (int32_t i = 0; i < entries; ++i) iShown[i] = i;
    SetItemCount(iShownCount, 0);
    // Without typed text an unsorted list keeps its stored order; the search above sorts its
    // matches whatever iSorted says.
    if (iSorted) SortShown(0);
    return 1;
}

// Both sides must reach 480 for the large icon: 800 by 480 gives 48, 480 by 272 gives 24, and a
// canvas 176 wide gives 16.
int32_t CBrowseGenericLocations::IconSize() const {
    const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
    if (w >= 480 && h >= 480) return 48;
    return w > 176 ? 24 : 16;
}

// Finds the first pixel that is not 0 and returns its palette index, with which DrawItem frames
// the icon of a user category. A 16-bit sprite holds no palette indices and gets the standard
// frame colour. Run-length data cannot be walked pixel by pixel, so it gives 0, as does a sprite
// with only zero pixels.
int32_t CBrowseGenericLocations::SpriteFirstColour(const CSprite* aSprite) {
    if (!aSprite) return 0;
    if (aSprite->Is16Bit()) return KIconFrame;
    const int64_t pixels = int64_t(aSprite->Width()) * aSprite->Height();
    const uint8_t* bytes = aSprite->Pixels();
    if (aSprite->IsRunLength()) return 0;
    for (int64_t i = 0; i < pixels; ++i)
        if (bytes[i]) return bytes[i];
    return 0;
}

const CSprite* CBrowseGenericLocations::OriginIcon(const TLocation& aLocation) {
    const int32_t origin = aLocation.iOrigin >= 0 && aLocation.iOrigin <= 9 ? aLocation.iOrigin : 0;
    const int32_t w = iCanvas ? iCanvas->Width() : 0;
    // The limit of 176 is the one at which IconSize goes from 16 to 24, so the picture and its
    // square change together.
    return GetImage(KPlaceIconSet, w > 176 ? KWideOriginIcons[origin] : KNarrowOriginIcons[origin]);
}

// Looks first for an image whose file name carries the place's name, then for the general one. The
// sprite is loaded for the caller, who must free it; the ItemIcon methods report this through
// aOwned. Null when the feature is off, there is no canvas or path, or neither file loads.
CSprite* CBrowseGenericLocations::UserIcon(int32_t aFileNumber, const Tdes& aName) {
    if (!IsFeatureEnabled(KFeatureUserSkin) || !iCanvas) return nullptr;
    const Tbuf<512> plain(CFileManager::GetFilePath(aFileNumber));
    if (plain.Length() == 0) return nullptr;
    Tbuf<512> personal(plain);
    CFileManager::InsertNameSuffix(personal, aName);
    CSprite* icon = LoadImageFile(personal, TPoint(32, 32), iCanvas->Palette(), 16, nullptr);
    if (!icon) icon = LoadImageFile(plain, TPoint(32, 32), iCanvas->Palette(), 16, nullptr);
    return icon;
}

// Reads the category id from iPacked and tries the category table before the built-in type codes.
// aUserCategory becomes 1 only for a user category found in the table.
const CSprite* CBrowseGenericLocations::PoiIcon(const TLocation& aLocation, int32_t& aUserCategory) {
    aUserCategory = 0;
    const int32_t id = aLocation.iPacked;
    CPoiCategories* categories = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    const int32_t index = categories ? categories->FindById(id) : -1;
    if (index >= 0) {
        aUserCategory = categories->IsUserCategory(index) ? 1 : 0;
        return iEnvironment->GetPoiIcon(index, 0, 0, 0);
    }
    // Ids up to 1000 are not looked up among the built-in codes.
    if (id <= 1000) return nullptr;
    // The built-in type codes of the language, in order.
    for (int32_t i = 0; i < KPoiTypeCodes; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "IDS_POITYPECODE%02d", int(i + 1));
        const int32_t text = Text(name);
        if (text < 0) continue;
        const Tptr code(GetText(text));
        // The text names count from 01 and the images from 0, so a match with IDS_POITYPECODE05
        // shows image 4.
        if (code.Length() > 0 && code.ToInt() == id) return GetImage(KPoiIconSet, i);
    }
    return nullptr;
}

void CBrowseGenericLocations::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    if (!iCanvas) return;
    const int32_t entry = ShownEntry(aIndex);
    const TLocation* found = entry >= 0 ? LocationAt(entry) : nullptr;
    if (!found) return;
    // Copied because LocationAt may return a scratch location that a later call refills while this
    // row is still being drawn.
    const TLocation location(*found);
    const int32_t w = iCanvas->Width();
    const int32_t size = IconSize();
    TRect row = aRect;
    if (size == 48) row.left += 2;
    // The title beside the icon.
    TRect text = row;
    text.left += size + 2;
    if (w > 176) text.bottom += 2;
    Tbuf<256> title(location.iTitle);
    const int32_t region = places::ShieldRegion(iEnvironment, location.iPoint);
    if (region > 0) {
        DrawTextWithRoadShields(title.PtrZ(), text, text.left, aFontSize, 1, region, 0);
    } else {
        DrawItemText(text, title, aFontSize, 0, KTextMiddle);
    }
    // The icon square, at the left and centred vertically.
    const int32_t top = row.top + (RectHeight(row) - size) / 2;
    const TRect square(row.left, top, row.left + size, top + size);
    if (location.iOrigin == KOriginPoi) {
        int32_t user = 0;
        // When no category icon is found, the row falls through to the list's own ItemIcon below.
        if (const CSprite* icon = PoiIcon(location, user)) {
            if (w <= 176) {
                TRect box = square;
                box.top += 1;
                box.bottom -= 1;
                iCanvas->FillRect(box, KIconInside, KFlatFill);
                iCanvas->DrawSprite(TPoint(square.left, square.top + 1), icon, 1);
            } else {
                const int32_t side = size == 48 ? 44 : 22;
                TRect box = CentreRect(square, TPoint(side, side));
                iCanvas->FillRect(box, user ? SpriteFirstColour(icon) : KIconFrame, KFlatFill);
                // The three steps leave a thin frame around the icon. With side 44 the box shrinks
                // by 2 and then by 1; with side 22 it shrinks by 1 and then by 22 / 44 = 0, so the
                // icon fills the inside.
                box.Shrink(side / 22, side / 22);
                iCanvas->FillRect(box, KIconInside, KFlatFill);
                box.Shrink(side / 44, side / 44);
                iCanvas->DrawSpriteInRect(box, icon, KIconInside, 0);
            }
            return;
        }
    }
    int32_t owned = 0;
    const CSprite* icon = ItemIcon(aIndex, owned);
    if (icon) {
        int32_t key = -1;
        if (aFocused) key = ListColour(37);
        iCanvas->DrawSpriteInRect(square, icon, key, 0);
    }
    // Only a sprite loaded for this row is freed. Those from GetImage are shared and must stay,
    // which is why ItemIcon sets the flag.
    if (owned) CSprite::Free(const_cast<CSprite*>(icon));
}

// ---- the favourites ---------------------------------------------------------------------------------

CBrowseFavs::CBrowseFavs(CGameEnvironment* aEnvironment) : CBrowseGenericLocations(aEnvironment, 1) {
    iClassName = "CBrowseFavs";
}

void CBrowseFavs::Start(void* aParameters) {
    iParams = aParameters ? static_cast<TParamsBrowseFavs*>(aParameters) : &iOwnRecord;
    // -1 means the filter has not been built; 0 means it was built and no favourite passed.
    // LocationCount and FavouriteIndex build it on first need.
    iFilterCount = -1;
    for (int32_t& f : iFilter) f = -1;
    Prepare();
}

// iFilter maps an entry of the list to its index in the favourites. If the second of three
// favourites is a frequent destination, iFilter starts 0, 2 and the count is 2, so entry 1 is
// favourite 2. The comparison goes by title.
void CBrowseFavs::BuildFilter() {
    iFilterCount = 0;
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    CFavourites& favourites = settings->iFavourites;
    const int32_t count = std::min(favourites.Count(), KMaxShown);
    for (int32_t i = 0; i < count; ++i) {
        const TLocation* favourite = favourites.Get(i);
        if (favourite && FindFrequentDestination(*settings, favourite->iTitle) == -1) iFilter[iFilterCount++] = i;
    }
}

int32_t CBrowseFavs::LocationCount() {
    CGameSettings* settings = GetSettings();
    if (!settings) return 0;
    if (!iParams || !iParams->iHideFrequent) return settings->iFavourites.Count();
    if (iFilterCount < 0) BuildFilter();
    return iFilterCount;
}

// Takes a list entry, not a row: a row goes through ShownEntry first and then through here.
// Without the filter, entry and favourite index are the same number.
int32_t CBrowseFavs::FavouriteIndex(int32_t aEntry) {
    if (!iParams || !iParams->iHideFrequent) return aEntry;
    if (iFilterCount < 0) BuildFilter();
    return aEntry >= 0 && aEntry < iFilterCount ? iFilter[aEntry] : -1;
}

const TLocation* CBrowseFavs::LocationAt(int32_t aIndex) {
    CGameSettings* settings = GetSettings();
    const int32_t index = FavouriteIndex(aIndex);
    return settings && index >= 0 ? settings->iFavourites.Get(index) : nullptr;
}

void CBrowseFavs::InitList() {
    if (!iParams) return;
    // The keyboard flag is added only when the list has more than 12 entries.
    SetFlags(LocationCount() > 12 ? KFlagsLong : KFlagsShort);
    if (iParams->iFlags & 1) SetFlags2(Flags2() | KBrowse2VariantC);
    SetListCaption(iParams->iTitle, Text("StrPromptFavourite"), -1);
    // Cleared before ApplySearch so that the list opens with its entries unfiltered by old text.
    iInputText.SetLength(0);
    ApplySearch();
    // The list opens on the page it was left on.
    SetItemCount(iShownCount, iParams->iFirstShown);
    SetDoneButtonText(iParams->iBrowseMode);
    SetTitleColourScheme(5);
}

void CBrowseFavs::SelectItem(int32_t aRow) {
    if (!iParams) return;
    const int32_t entry = ShownEntry(aRow);
    if (entry < 0) return;
    // The caller gets the index in the favourites, not the row. The record is filled before the
    // stepper opens, because the stepper receives the same record.
    iParams->iChosenIndex = FavouriteIndex(entry);
    iParams->iFirstShown = FirstShown();
    if (const TLocation* favourite = LocationAt(entry)) iParams->iLocation = *favourite;
    iParams->iChosenRow = aRow;
    iParams->iShownCount = iShownCount;
    // This points at the list's own table, not at a copy, so it is valid only while this object
    // exists.
    iParams->iShown = iShown;
    if (iParams->iOpenStepper && IsFeatureEnabled(places::KFeatureFavouriteStepper)) {
        OpenGadget(places::KGadgetFavouriteStepper, iParams, KStepperResult);
        return;
    }
    Close();
}

void CBrowseFavs::OnCancel() {
    if (iParams) {
        iParams->iChosenIndex = -1;
        // The page is kept even without a choice, so the list can reopen where it was left.
        iParams->iFirstShown = FirstShown();
    }
    Close();
}

void CBrowseFavs::ChildResult(int32_t) {
    // The favourites may have changed (deleted or renamed in the stepper).
    if (iParams && iParams->iHideFrequent) iFilterCount = -1;
    // Read before ApplySearch, which sets the list back to its first row.
    const int32_t first = FirstShown();
    ApplySearch();
    SetItemCount(iShownCount, first);
    if (iParams && iParams->iCloseAfterChild) Close();
}

void CBrowseFavs::Draw() {
    // Typed text makes the row count differ from the list by itself, so the two are compared only
    // while the input is empty.
    if (iParams && iParams->iHideFrequent && ItemCount() != LocationCount() && iInputText.Length() == 0) {
        const int32_t first = FirstShown();
        ApplySearch();
        SetItemCount(iShownCount, first);
    }
    CBrowseGenericLocations::Draw();
}

int32_t CBrowseFavs::IsUsableInLockMode() { return LockMode() == 0 || LockMode() == 1 ? 1 : 0; }

const CSprite* CBrowseFavs::ItemIcon(int32_t aRow, int32_t& aOwned) {
    aOwned = 0;
    const TLocation* location = LocationAt(ShownEntry(aRow));
    if (!location) return nullptr;
    // A picture of the user's own wins over the origin icon, and it is the only case in which the
    // caller has to free the sprite.
    if (CSprite* own = UserIcon(KFileFavouriteIcon, location->iTitle)) {
        aOwned = 1;
        return own;
    }
    return OriginIcon(*location);
}

// ---- the recent destinations ---------------------------------------------------------------------------

CBrowseRecents::CBrowseRecents(CGameEnvironment* aEnvironment) : CBrowseGenericLocations(aEnvironment, 0) {
    iClassName = "CBrowseRecents";
}

void CBrowseRecents::Start(void* aParameters) {
    iParams = aParameters ? static_cast<TParamsBrowseRecents*>(aParameters) : &iOwnRecord;
    Prepare();
}

int32_t CBrowseRecents::LocationCount() {
    CGameSettings* settings = GetSettings();
    return settings ? settings->iRecentDestinations.Count() : 0;
}

const TLocation* CBrowseRecents::LocationAt(int32_t aIndex) {
    CGameSettings* settings = GetSettings();
    return settings ? settings->iRecentDestinations.Get(aIndex) : nullptr;
}

void CBrowseRecents::InitList() {
    if (!iParams) return;
    SetFlags(KFlagsShort);
    iInputText.SetLength(0);
    SetListCaption(iParams->iTitle, Text("StrPromptRecentDestination"), -1);
    SetDoneButtonText(iParams->iBrowseMode);
    ApplySearch();
    SetTitleColourScheme(5);
    // Deleting the list is offered when the settings allow it and the
    // screen keeps its bottom bar.
    SetExtraButtons(SettingsWord(KWordDeletable) && LayoutFlags() == 0 ? Text("StrDelete") : -1, -1);
}

void CBrowseRecents::Layout() {
    CBrowseGenericLocations::Layout();
    // OnHotspotCommand recognises -3 and leads it to OnButton2.
    SetHotspotCommand(KButton2, -3);
}

int32_t CBrowseRecents::OnHotspotCommand(int32_t aIndex, int32_t aCommand) {
    if (aCommand == -3) {
        OnButton2();
        return 1;
    }
    if (aCommand == -1) {
        OnCancel();
        return 1;
    }
    return CBrowseGenericLocations::OnHotspotCommand(aIndex, aCommand);
}

void CBrowseRecents::OnButton2() {
    // The setting is read again at the press, so it counts even if it changed after InitList set
    // up the button.
    if (!SettingsWord(KWordDeletable)) return;
    iQuery = TParamsQueryGadget();
    iQuery.Set(1, Text("StrDeleteRecents"), Text("StrCONFIRM"), nullptr, nullptr);
    OpenGadget(places::KGadgetQuery, &iQuery, KDeleteQuestion);
}

void CBrowseRecents::ChildResult(int32_t aCode) {
    // Anything but a yes to the delete question only lays the screen out again and leaves both
    // lists as they are.
    if (aCode != KDeleteQuestion || !iQuery.iAnswerAffirmative) {
        Layout();
        return;
    }
    if (CGameSettings* settings = GetSettings()) {
        settings->iRecentDestinations.Clear();
        settings->iRecentAddresses.Clear();
    }
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(1);
    FlashTextById(Text("StrMsgRecentsDeleted"), destination::KFlashShort);
    // The rows still name entries that have just been cleared, so the table is emptied before the
    // list closes without a choice.
    iShownCount = 0;
    SetItemCount(0, 0);
    OnCancel();
}

void CBrowseRecents::SelectItem(int32_t aRow) {
    if (!iParams) return;
    const int32_t entry = ShownEntry(aRow);
    const TLocation* location = LocationAt(entry);
    if (!location) return;
    // This list has no filter, so the entry is also the index in the recent destinations.
    iParams->iChosenIndex = entry;
    iParams->iLocation = *location;
    Close();
}

void CBrowseRecents::OnCancel() {
    if (iParams) iParams->iChosenIndex = -1;
    Close();
}

int32_t CBrowseRecents::IsUsableInLockMode() { return LockMode() == 0 || LockMode() == 1 ? 1 : 0; }

const CSprite* CBrowseRecents::ItemIcon(int32_t aRow, int32_t& aOwned) {
    aOwned = 0;
    const TLocation* location = LocationAt(ShownEntry(aRow));
    return location ? OriginIcon(*location) : nullptr;
}

// ---- the friends --------------------------------------------------------------------------------------

CBrowseBuddies::CBrowseBuddies(CGameEnvironment* aEnvironment) : CBrowseGenericLocations(aEnvironment, 1) {
    iClassName = "CBrowseBuddies";
}

void CBrowseBuddies::Start(void* aParameters) {
    iParams = aParameters ? static_cast<TParamsBrowseBuddies*>(aParameters) : &iOwnRecord;
    Prepare();
}

// A negative count from the client is treated as an empty list.
int32_t CBrowseBuddies::LocationCount() { return gFriends ? std::max(gFriends->FriendCount(), 0) : 0; }

// Each call writes the name into the one location of the caller's record, so the result holds only
// until the next call. Only the title is filled in; the place itself is worked out by
// PlaceOfFriend once a friend is chosen.
const TLocation* CBrowseBuddies::LocationAt(int32_t aIndex) {
    TFriend person;
    if (!gFriends || !iParams || !gFriends->FriendAt(aIndex, person)) return nullptr;
    TLocation& scratch = iParams->iLocation;
    scratch.iTitle.Copy(person.iName);
    return &scratch;
}

void CBrowseBuddies::InitList() {
    if (!iParams) return;
    SetFlags(KFlagsFriends);
    SetListCaption(iParams->iTitle, Text("StrBuddies"), -1);
    iInputText.SetLength(0);
    ApplySearch();
    // As in the favourites, the saved page is set after ApplySearch, which starts at row 0.
    SetItemCount(iShownCount, iParams->iFirstShown);
    SetDoneButtonText(iParams->iBrowseMode);
    SetTitleColourScheme(5);
    SetExtraButtons(-1, iParams->iUpdateButton ? Text("StrUpdateTrafficButton") : -1);
}

void CBrowseBuddies::Update() {
    // The status icons are animated: the rows are drawn again.
    const THotspot& list = GetHotspot(KListArea);
    // A rectangle of one unit at the corner is enough to touch the list area.
    if (IsHotspotPresent(KListArea)) HighlightHotspotsInRect(TRect(list.iLeft, list.iTop, list.iLeft + 1, list.iTop + 1));
    CBrowseGenericLocations::Update();
}

void CBrowseBuddies::OnButton3() {
    // ChildResult receives KTaskUpdates and then takes the next step.
    if (gFriends) gFriends->SetUpdates(1, KTaskUpdates);
}

// Seconds of the current time, or -1 when the clock gives no usable time. StatusIconVariant and
// SelectItem both treat a negative value as a position too old to count as fresh.
int64_t CBrowseBuddies::ClockNow() {
    TDateTime now;
    if (GetClockDateTimeOrEpoch(now, 0) <= 1) return -1;
    return int64_t(DateTimeToSeconds(now));
}

int32_t CBrowseBuddies::StatusIconVariant(const TFriend& aFriend, int64_t aNow, int64_t aTickMs) {
    // Five frames of 250 ms make a cycle of 1.25 seconds: tick 1000 gives frame 4 and tick 1250
    // gives 0 again.
    const int32_t frame = int32_t((aTickMs / 250) % 5);
    switch (aFriend.iStatus) {
        case 0:
        case 10: {
            if (aFriend.iPosition == TPoint()) return 11;
            if (aNow < 0) return 5;  // no time: the age counts as unlimited
            const int64_t age = aNow - aFriend.iPositionTime;
            // The age picks one of three looks: below 900 seconds variants 0 to 4, below 3600
            // variants 6 to 10, and from there on the still icon 5. An age of 1200 at frame 2
            // gives 8. A position time ahead of the clock makes the age negative, which counts as
            // fresh.
            if (age >= 3600) return 5;
            if (age < 900) return frame;
            return 6 + frame;
        }
        case 3:
        case 4:
        case 20:
        case 99: return 11;
        default: return 12;
    }
}

const CSprite* CBrowseBuddies::ItemIcon(int32_t aRow, int32_t& aOwned) {
    aOwned = 0;
    TFriend person;
    const int32_t entry = ShownEntry(aRow);
    // Asks the client directly, because the icon depends on status and position, which LocationAt
    // does not pass on.
    if (!gFriends || entry < 0 || !gFriends->FriendAt(entry, person)) return nullptr;
    if (CSprite* own = UserIcon(KFileFriendIcon, person.iName)) {
        aOwned = 1;
        return own;
    }
    return GetImage(KFriendIconSet, StatusIconVariant(person, ClockNow(), TickCountMs()));
}

void CBrowseBuddies::PlaceOfFriend(int32_t aIndex, TLocation& aOut) {
    // Emptied first, so each early return leaves an empty location; SelectItem recognises a
    // failure by that.
    aOut.Reset();
    TFriend person;
    if (!gFriends || !gFriends->FriendAt(aIndex, person) || person.iPosition == TPoint() || !iEnvironment) return;
    if (!iEnvironment->ResolveLocation(aOut, person.iPosition, KOriginFriend, 0, &person.iName, 0, 0)) {
        aOut.Reset();
        return;
    }
    // Set after the lookup so that the place carries the friend's name as its title, whatever
    // ResolveLocation wrote there.
    aOut.iTitle.Copy(person.iName);
    aOut.iOrigin = KOriginFriend;
}

// Handles a choice in stages: the name is handed out, refusals by status or missing position are
// shown, the record is filled, and an old position leads to a request for a new one. A caller that
// wants only a name skips the checks and the request. Returns before the final Close leave the
// list open.
void CBrowseBuddies::SelectItem(int32_t aRow) {
    if (!iParams || !gFriends) return;
    const int32_t entry = ShownEntry(aRow);
    TFriend person;
    if (entry < 0 || !gFriends->FriendAt(entry, person)) return;
    // Written before the checks, so the name is handed out even when the choice is then refused.
    if (iParams->iNameOut) iParams->iNameOut->Copy(person.iName);
    if (!iParams->iNameOnly) {
        const char* refusal = person.iStatus == 1 || person.iStatus == 2 ? "StrBuddyRefuses"
                              : person.iStatus == 3                      ? "StrBuddyDeclined"
                              : person.iStatus == 4                      ? "StrBuddyDeleted"
                                                                         : nullptr;
        if (refusal) {
            Tbuf<256> text;
            FillText(Tptr(GetText(Text(refusal))), person.iName, text);
            ShowFlashMessage(text.PtrZ(), 4500);
            return;
        }
        if (iParams->iNeedPosition && person.iPosition == TPoint()) {
            FlashTextById(Text("StrErrNoLocNearPosFound"), destination::KFlashShort);
            return;
        }
    }
    // Stored before any request, because RequestPosition finds the friend through this index.
    iParams->iChosenIndex = entry;
    iParams->iFirstShown = FirstShown();
    PlaceOfFriend(entry, iParams->iLocation);
    if (!iParams->iNameOnly && iParams->iNeedPosition) {
        // A known position may still lead to no place on the map, so the resolved location is
        // tested as well as the position above.
        if (iParams->iLocation.iKind == ELocationEmpty) {
            FlashTextById(Text("StrErrNoLocNearPosFound"), destination::KFlashShort);
            return;
        }
        Tbuf<256> where;
        gFriends->DescribePosition(entry, where);
        ShowFlashMessage(where.PtrZ(), 4500);
        const int64_t now = ClockNow();
        // Without a usable clock the age is unknown and the position counts as old. In both cases
        // the list stays open, and ChildResult closes it later.
        if (now < 0 || now - person.iPositionTime > KOldPositionSeconds) {
            if (IsFeatureEnabled(KFeaturePositionAtOnce)) {
                RequestPosition();
            } else {
                iQuery = TParamsQueryGadget();
                iQuery.SetWithText(0, Text("StrBuddyAskGetPosition"), Text("StrBuddies"), person.iName);
                OpenGadget(places::KGadgetQuery, &iQuery, KAskPosition);
            }
            return;
        }
    }
    Close();
}

void CBrowseBuddies::RequestPosition() {
    TFriend person;
    // Uses the index in the record, not the focused row, since this also runs after the question
    // has closed.
    if (gFriends && iParams && gFriends->FriendAt(iParams->iChosenIndex, person))
        gFriends->RequestPositions(person.iName, KTaskPositions);
}

void CBrowseBuddies::OnCancel() {
    if (iParams) {
        iParams->iChosenIndex = -1;
        iParams->iFirstShown = FirstShown();
    }
    Close();
}

void CBrowseBuddies::ChildResult(int32_t aCode) {
    switch (aCode) {
        case KTaskUpdates:
            if (gFriends) gFriends->Step(KTaskUpdates);
            // The list is prepared again so that the rows show the friends as they are after the
            // update step.
            Prepare();
            return;
        case KTaskPositions:
            if (gFriends) gFriends->Step(KTaskPositions);
            // The list stays open until the client reports the request as complete, so this code
            // may arrive more than once.
            if (gFriends && gFriends->IsRequestComplete()) Close();
            return;
        case KAskPosition:
            if (iQuery.iAnswerAffirmative) RequestPosition();
            else Close();
            return;
        default: Layout(); return;
    }
}
