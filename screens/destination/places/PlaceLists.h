// The lists of stored places: the favourites (CBrowseFavs, gadget 25), the
// recent destinations (CBrowseRecents, 33) and the friends (CBrowseBuddies,
// 87). They share CBrowseGenericLocations, which keeps the table of the
// entries shown (row r shows entry table[r]), searches the entries' titles
// as the user types (prefix matches first, then inner matches, each group
// sorted by folded title, dropping the last typed character while nothing
// matches), sorts by title and draws a row (icon and title). Each list
// supplies its entries, their icons, what a chosen row returns and its own
// commands. All three are voice-selectable lists (CListSelectionByVoice),
// as the phone's contact list is.
//
// The friends come from the friends client of the online services
// (MFriendsClient); without one the friends list is empty.
#pragma once
#include <cstdint>

#include "screens/destination/places/PlaceListRecords.h"
#include "ui/generic/ListBrowser.h"
#include "ui/generic/QueryDialog.h"

class CSprite;

// A list whose entries are places or people and that can be chosen by voice.
class CListSelectionByVoice : public CGenericBrowserGadget {
public:
    explicit CListSelectionByVoice(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {}
    // Every list of the family draws its own rows.
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override = 0;
    // The voice-selection query: nothing of the family answers it but 0.
    virtual int32_t VoiceSelectionQuery() { return 0; }
};

class CBrowseGenericLocations : public CListSelectionByVoice {
public:
    static constexpr int32_t KMaxShown = 48;

    CBrowseGenericLocations(CGameEnvironment* aEnvironment, int32_t aSorted);

    // ---- added, in order
    virtual int32_t LocationCount() = 0;
    // The entry's location (null out of range).
    virtual const TLocation* LocationAt(int32_t aIndex) = 0;
    // The icon of the entry shown in a row; aOwned = 1 when the caller frees
    // it (CSprite::Free).
    virtual const CSprite* ItemIcon(int32_t aRow, int32_t& aOwned) = 0;
    const CSprite* ItemIconUnowned(int32_t aRow) {
        int32_t owned = 0;
        return ItemIcon(aRow, owned);
    }

    // The browser's search hook: the shown-entry table made again for the
    // typed text.
    int32_t OnTextChanged() override { return ApplySearch(); }
    int32_t ApplySearch();
    // Exchange sort of table[aFirst .. count - 1] by folded title.
    void SortShown(int32_t aFirst);
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;
    // A sprite's first colour: palette index 215 for a 16-bit sprite, else
    // the first pixel byte that is not 0 (0 when all are).
    static int32_t SpriteFirstColour(const CSprite* aSprite);

    int32_t ShownCount() const { return iShownCount; }
    const int32_t* Shown() const { return iShown; }
    int32_t ShownEntry(int32_t aRow) const { return aRow >= 0 && aRow < iShownCount ? iShown[aRow] : -1; }
    // The title of an entry, empty for none.
    const Tdes& TitleOf(int32_t aEntry);

protected:
    // The icon a point of interest shows by its category (null none).
    const CSprite* PoiIcon(const TLocation& aLocation, int32_t& aUserCategory);
    // The recent destinations' icon by the place's origin.
    const CSprite* OriginIcon(const TLocation& aLocation);
    // The user's own icon file for an entry ("altfav.bmp", "altbuddy.bmp"
    // and their per-name forms; device feature 153): owned, null none.
    CSprite* UserIcon(int32_t aFileNumber, const Tdes& aName);
    int32_t IconSize() const;

    int32_t iShown[KMaxShown] = {};
    int32_t iShownCount = 0;
    int32_t iSorted;
    Tbuf<256> iEmptyTitle;
};

// ---- the favourites ---------------------------------------------------------------------------

class CBrowseFavs : public CBrowseGenericLocations {
public:
    static constexpr int32_t KGadgetNumber = 25;
    static constexpr int32_t KStepperResult = 230007;

    explicit CBrowseFavs(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBrowseFavs); }
    void Draw() override;
    void ChildResult(int32_t aCode) override;
    int32_t IsUsableInLockMode() override;
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aRow) override;

    int32_t LocationCount() override;
    const TLocation* LocationAt(int32_t aIndex) override;
    const CSprite* ItemIcon(int32_t aRow, int32_t& aOwned) override;

    TParamsBrowseFavs* Record() const { return iParams; }
    // The favourite index of an entry (through the filter when it is on).
    int32_t FavouriteIndex(int32_t aEntry);

private:
    void BuildFilter();

    TParamsBrowseFavs* iParams = nullptr;  // the opener's
    TParamsBrowseFavs iOwnRecord;
    int32_t iFilterCount = -1;              // -1: not built yet
    int32_t iFilter[KMaxShown] = {};
};

// ---- the recent destinations ---------------------------------------------------------------------

class CBrowseRecents : public CBrowseGenericLocations {
public:
    static constexpr int32_t KGadgetNumber = 33;
    static constexpr int32_t KDeleteQuestion = 82346231;
    static constexpr int32_t KWordDeletable = 686;

    explicit CBrowseRecents(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBrowseRecents); }
    void Layout() override;
    int32_t OnHotspotCommand(int32_t aIndex, int32_t aCommand) override;
    void ChildResult(int32_t aCode) override;
    int32_t IsUsableInLockMode() override;
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aRow) override;
    void OnButton2() override;

    int32_t LocationCount() override;
    const TLocation* LocationAt(int32_t aIndex) override;
    const CSprite* ItemIcon(int32_t aRow, int32_t& aOwned) override;

    TParamsBrowseRecents* Record() const { return iParams; }

private:
    TParamsBrowseRecents* iParams = nullptr;
    TParamsBrowseRecents iOwnRecord;
    TParamsQueryGadget iQuery;
};

// ---- the friends ------------------------------------------------------------------------------

// One friend as the friends client keeps it.
struct TFriend {
    Tbuf<64> iName;
    int32_t iStatus = 0;      // 0 and 10 normal, 1 and 2 refused, 3 declined, 4 deleted, 20 and 99 inactive
    TPoint iPosition;         // (0, 0): not known
    int64_t iPositionTime = 0;  // seconds since 1970 of the position
};

// The friends client of the online services, as the friends list uses it.
class MFriendsClient {
public:
    virtual ~MFriendsClient() = default;
    virtual int32_t FriendCount() = 0;
    // 1 with the friend, 0 out of range.
    virtual int32_t FriendAt(int32_t aIndex, TFriend& aOut) = 0;
    // The friend's position as a text for a flash message.
    virtual void DescribePosition(int32_t aIndex, Tdes& aOut) = 0;
    // Position updates on or off, run as the task of the code.
    virtual void SetUpdates(int32_t aOn, int32_t aTaskCode) = 0;
    // Asks for new positions of the named friends.
    virtual void RequestPositions(const Tdes& aNames, int32_t aTaskCode) = 0;
    // The task of the code goes on (the screen it opened closed).
    virtual void Step(int32_t aTaskCode) = 0;
    virtual int32_t IsRequestComplete() = 0;
};
// The application's friends client (null: none, the list is empty).
void SetFriendsClient(MFriendsClient* aClient);
MFriendsClient* FriendsClient();

class CBrowseBuddies : public CBrowseGenericLocations {
public:
    static constexpr int32_t KGadgetNumber = 87;
    static constexpr int32_t KTaskUpdates = 7304220;
    static constexpr int32_t KTaskPositions = 7304221;
    static constexpr int32_t KAskPosition = 7304222;
    static constexpr int32_t KFeaturePositionAtOnce = 33;
    static constexpr int32_t KOldPositionSeconds = 600;

    explicit CBrowseBuddies(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBrowseBuddies); }
    void Update() override;
    void ChildResult(int32_t aCode) override;
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aRow) override;
    void OnButton3() override;

    int32_t LocationCount() override;
    const TLocation* LocationAt(int32_t aIndex) override;
    const CSprite* ItemIcon(int32_t aRow, int32_t& aOwned) override;

    // The status icon's variant of image 136 for a friend at a time (an
    // animation of five frames at 250 ms; aNow -1: the clock has no time).
    static int32_t StatusIconVariant(const TFriend& aFriend, int64_t aNow, int64_t aTickMs);
    TParamsBrowseBuddies* Record() const { return iParams; }

private:
    // The friend's place: the position placed on the map, titled with the
    // name, origin 2 (empty when it cannot be placed).
    void PlaceOfFriend(int32_t aIndex, TLocation& aOut);
    void RequestPosition();
    int64_t ClockNow();

    TParamsBrowseBuddies* iParams = nullptr;
    TParamsBrowseBuddies iOwnRecord;
    TParamsQueryGadget iQuery;
    TLocation iRow;  // the row location while drawing
};
