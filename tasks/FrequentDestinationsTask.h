// Frequent destinations: up to nine named places (Home, Work, School ...)
// reached with one tap. Each slot has a name and one of twenty categories
// that give it an icon; its place is the favourite that bears the slot's
// name (home for the Home slot). Three screens make the feature:
// - CTask_FrequentDestinations (gadget 300), the flow that sets the feature
//   up, lets the user choose categories, assign places and rename slots,
//   and picks a destination for its opener;
// - CFrequentDestinationsGadget (gadget 302), the icon menu of the slots,
//   five to a page;
// - CDestinationIconBrowser (gadget 301), the list in which the user ticks
//   the categories wanted (one to nine).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DataCore/Database/streets/Location.h"
#include "screens/destination/places/PlaceListRecords.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "tasks/ProceduralGadget.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/ListBrowser.h"
#include "ui/generic/QueryDialog.h"

class CGameSettings;

namespace frequent {

constexpr int32_t KSlots = 9;
constexpr int32_t KCategories = 20;
constexpr int32_t KHomeFavourite = 48;  // the place index that stands for home
constexpr int32_t KOtherDestination = 9, KOtherFavourites = 10;
// The category texts and their icons (image set 491, 205 on small screens).
struct TCategory {
    int32_t iText;
    int32_t iIcon;
};
extern const TCategory KCategoryTable[KCategories];

// The slots with a name and a category are counted by
// CountFrequentDestinations (the location selector's record file).
// The place of a slot: the first favourite of the slot's name; else the
// first favourite at aPoint (when not 0,0); else, with home set and the name
// the Home text, 48 (home); else -1.
int32_t FindFrequentDestinationFavourite(CGameSettings& aSettings, const Tdes& aName, const TPoint& aPoint,
                                         const Tdes& aHomeText);
// The picker's commands on page aPage: 95000 + slot for the set slots of
// the page, and on the last page the other destination (96010), the other
// favourites (96020, unless every favourite is a slot) and the next-page
// entry (96000) with more than six slots, or six in pick mode; in edit
// mode the slots only (six fill one page).
std::vector<int32_t> PickerCommands(CGameSettings& aSettings, int32_t aPage, int32_t aEditMode);
// The page after aPage of a picker with aCount slots.
int32_t NextPickerPage(int32_t aPage, int32_t aCount);

}  // namespace frequent

// The opener's record of the task is TParamsFrequentDestinations (the
// location selector's record file): its kind (0 choose categories, 1 pick
// a destination, 2 and 5 offer the feature, 3 ask about starting with it,
// 4 pick for editing), the picker's title, the no-result flag, the chosen
// place and its two numbers: the favourite (48 home) and the slot (9 other
// destination, 10 other favourites).
enum : int32_t {
    KFrequentChooseCategories = 0, KFrequentPick = 1, KFrequentOffer = 2, KFrequentAskStart = 3,
    KFrequentPickForEditing = 4, KFrequentOfferOnce = 5
};

// The picker's record (gadget 302).
struct TParamsFrequentPicker {
    int32_t iEditMode = 0;
    int32_t iConfigure = 0;  // out: the configure button was pressed
    int32_t iStart = 0;
    int32_t iPage = 0;
    int32_t iChosen = -1;    // out: -1 none, 0 to 8 a slot, 9 other destination, 10 other favourites
    int32_t iTitleText = -1;
};

// The icon browser's record (gadget 301).
struct TParamsDestinationIconBrowser {
    int32_t iTicked[frequent::KCategories] = {};
    Tbuf<256> iNames[frequent::KCategories];  // a ticked category's own name (empty: the category text)
    int32_t iBack = 0;  // out: left with Back
    int32_t iMinimum = 1, iMaximum = 9;
    int32_t TickCount() const;
};

class CFrequentDestinationsGadget : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 302;
    enum : int32_t { KCommandSlot = 95000, KCommandNextPage = 96000, KCommandOtherDestination = 96010,
                     KCommandOtherFavourites = 96020 };
    explicit CFrequentDestinationsGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsFrequentPicker); }
    void BuildPage() override;
    void OnBack() override;
    void OnItemActivated(int32_t aCommand) override;
    int32_t ItemState(int32_t aCommand) override;
    int32_t GetMenuBackgroundColour() override { return MakeColour(255, 237, 193); }
    const std::vector<int32_t>& Commands() const { return iCommands; }

private:
    TParamsFrequentPicker* iRecord = nullptr;
    TParamsMenuGadget iMenu;
    std::vector<int32_t> iCommands;
    std::string iNames[CGenericIconMenuGadget::KMaxItems];
};

class CDestinationIconBrowser : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 301;
    explicit CDestinationIconBrowser(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsDestinationIconBrowser); }
    int32_t OnTextChanged() override { return 0; }
    void InitList() override;
    void OnCancel() override;
    void OnDone() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    // Ticks or unticks a category: 0 when refused (more than the maximum).
    int32_t Toggle(int32_t aIndex);

private:
    void UpdateTitle();
    TParamsDestinationIconBrowser* iRecord = nullptr;
    Tbuf<128> iTitle;
    Tbuf<256> iItemText;
};

class CTask_FrequentDestinations : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 300;
    enum : int32_t {
        KStepOffer = 90000, KStepAskStart = 90010, KStepCategories = 90020, KStepEdit = 90030,
        KStepAskEdit = 90040, KStepAskPlace = 90050, KStepChoosePlace = 90060, KStepRename = 90070,
        KStepPick = 90080, KStepPickForEditing = 90090, KStepNoPlace = 90100, KStepNotice = 90110,
        KStepFavourites = 90120
    };
    enum : int32_t { KWordOn = 39622, KWordStartup = 358 };

    explicit CTask_FrequentDestinations(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsFrequentDestinations); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    // With the feature on and no slot set: slot 0 becomes Home (the start-up
    // choice 2), saved within 5 minutes.
    void EnsureHomeSlot();
    // The opener's record takes the choice: 2 or 3 the other destination or
    // favourites, -1 no such slot, 1 the slot's place, 0 a slot without one.
    int32_t TakeChoice(int32_t aEntry);
    void OpenPicker(int32_t aEditMode, int32_t aCode);

    const TParamsFrequentPicker& Picker() const { return iPicker; }
    const TParamsDestinationIconBrowser& IconBrowser() const { return iBrowser; }

private:
    void ResetRun();
    void RebuildSlots();
    void AddHomeAsFavourite();
    void StorePlace(const TLocation& aPlace);
    void Save();
    Tbuf<256> HomeText() const;

    TParamsFrequentDestinations* iRecord = nullptr;
    TParamsFrequentPicker iPicker;
    TParamsDestinationIconBrowser iBrowser;
    TParamsQueryGadget iQuery;
    TParamsGenericInputGadget iNameEntry;
    TParamsLocationSelector iSelector;
    TParamsBrowseFavs iFavourites;
    int32_t iConfigure = 0;
    int32_t iFromPicking = 0;
    int32_t iSlot = -1;
    int32_t iLastPage = 0;
};
