// The page builder: what each page number shows. The list-driven pages cut
// a menu list into pages of five items and a link to the next page (six
// items when the list holds exactly six); the fixed pages name their items
// themselves.
#include <initializer_list>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mainmenu/MenuList.h"
#include "screens/mainmenu/MenuValues.h"
#include "tracking/GpsTracker.h"

namespace {

using menuvalues::Between;
using menuvalues::OneOf;

constexpr int32_t KWordShowAll = 686;
constexpr int32_t KFeatureRotateScreen = 128;
constexpr int32_t KFeatureSimpleMainMenu = 231;
constexpr int32_t KFeatureAdvancedPrefs = 237;
constexpr int32_t KFeatureStringOptions = 72;
constexpr int32_t KFeatureRuzevuOffline = 28;
constexpr int32_t KFeatureInternalModem = 181;
constexpr int32_t KFeatureMp3 = 42;
constexpr int32_t KFeatureIpod = 43;
constexpr int32_t KFeatureTarrowin1 = 163;
constexpr int32_t KFeatureRdsTmc = 182;
constexpr int32_t KFeatureTraffic = 12;
constexpr int32_t KFeatureSimplePlanRoute = 233;
constexpr int32_t KFeatureDangerZonesCameras = 263;
constexpr int32_t KFeatureFrequentDestinations = 164;
constexpr int32_t KFeatureItinerary = 56;
constexpr int32_t KFeatureVoiceRecording = 34;
constexpr int32_t KFeatureHalbrinRoundabout = 160;
constexpr int32_t KFeatureMusicPlayer = 45;
constexpr int32_t KFeatureRouteInfoBackToSummary = 63;
constexpr int32_t KFeaturePhone = 67;
constexpr int32_t KFeatureMessageBoxes = 115;
constexpr int32_t KFeatureGetAMap = 197;
constexpr int32_t KFeatureWork = 198;
constexpr int32_t KFeatureWorkUseRuzevu = 204;

// Texts the pages name by number.
enum : int32_t {
    // These are numbers in the text table, handed to GetText, SetCaption and the title calls. The
    // KTextFmt entries expect a part and a page count, so they go through SetCaption with a part
    // above 0.
    KTextFinished = 9, KTextBack = 10, KTextCancel = 8, KTextSelect = 34, KTextOptions = 19, KTextMainMenu = 217,
    KTextFmtPreferences = 218, KTextFmtOptions = 219, KTextFmtMainMenu = 220, KTextAdvanced = 375,
    KTextAdvSettings = 347, KTextFmtAdvSettings = 348, KTextPelmarServices = 1156, KTextQuoretServices = 1157,
    KTextSongIofN = 2411, KTextUsername = 857, KTextAnonymous = 3001, KTextAccounts = 632,
    KTextCorrectionLocation = 3329, KTextMapCorrectionsFormat = 3436, KTextMapCorrections = 3325,
    KTextPromptCurrentPosition = 598, KTextPoorGpsLong = 160, KTextPoorGpsShort = 159, KTextFlightMode = 2132,
    KTextSafetyEnabled = 3010, KTextPromptDestination = 595, KTextCarLinkMenu = 4493, KTextDone = 4680
};


} // namespace

// Without settings the answer is metric. The callers use it to choose between parallel command
// sets, such as 700014 to 700017 and 700101 to 700104.
int32_t CMainMenuGadget::IsMetric() const {
    CGameSettings* settings = GetSettings();
    return settings ? settings->GetMetricUnits() : 1;
}

void CMainMenuGadget::AddItems(std::initializer_list<int32_t> aCommands) {
    for (int32_t command : aCommands) AddMenuItem(command);
}

// With aPart at 0 the text is used as it is. With a part it is a format that takes two numbers:
// part 2 of 3 fills in 2 and 3. Callers count parts from 1, so a page index must be raised by one
// before it comes here.
void CMainMenuGadget::SetCaption(int32_t aText, int32_t aPart, int32_t aPages) {
    if (aPart <= 0) {
        SetMessageTextId(aText);
        return;
    }
    Tbuf<128> caption;
    // A text that cannot be found gives an empty caption instead of a null format.
    const char* format = GetText(aText);
    FillText(Tptr(format ? format : ""), {aPart, aPages}, caption);
    SetMessageText(caption.PtrZ());
}

void CMainMenuGadget::SetPageTitle(int32_t aTitleText, int32_t aButtonText) { SetTitle(aTitleText, aButtonText, 1); }

// Puts the current position into the title. The kinds 24004 and 7304000 want a plain title with
// the finish button; any other kind, 24000 and 24003 alike, gets the place name or the poor-GPS
// text.
void CMainMenuGadget::SetPositionTitle(int32_t aKind) {
    // Set first, so that the two plain kinds can return at once with a blank title and a working
    // button.
    SetPageTitle(-1, KTextFinished);
    if (aKind == 24004 || aKind == 7304000) return;
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    if (tracker && tracker->IsCurrentLocationNear()) {
        SetPageTitle(KTextPromptCurrentPosition, KTextFinished);
        Tbuf<256> place;
        place.Copy(tracker->GetCurrentLocationName());
        SetPlaceTitle(place.PtrZ(), 0);
    } else {
        // The long text needs a canvas at least 320 wide. Without a canvas the short one is taken.
        const int32_t wide = iCanvas && iCanvas->Width() >= 320;
        SetPageTitle(wide ? KTextPoorGpsLong : KTextPoorGpsShort, KTextFinished);
    }
}

// ---- the common steps -----------------------------------------------------------------------------------

void CMainMenuGadget::BuildPages() {
    // A locked start swaps the first main page and page 5 for their locked forms. This must come
    // before the page number is used below, and the menu state gets the new number as well, so
    // that both name the same page.
    if (iLockedStart) {
        if (iCurrentPage == KFirstMainPage) iCurrentPage = KLockedMainPage;
        else if (iCurrentPage == 5) iCurrentPage = KLockedAlternativesPage;
        if (iMenuState) iMenuState->iPage = iCurrentPage;
    }
    PrefList();
    if (CMenuList* main = MainList()) main->Finish();
    // Without the rotation feature the two words are set to 0 at each build, so a value stored
    // earlier cannot stay in effect.
    if (!IsFeatureEnabled(KFeatureRotateScreen)) {
        if (CGameSettings* settings = GetSettings()) {
            (*settings)[384] = 0;
            (*settings)[385] = 0;
        }
    }
    // Clears the extra buttons of the page shown before. It has to precede the builders, which set
    // their own buttons afterwards.
    SetExtraButtons(-1, -1);
    // An add-on menu file's first main and preference pages take the places
    // of pages 10 and 20.
    MAddOnApplicationList* addOns = iEnvironment ? iEnvironment->AddOnIcons().GetAddOnApplications() : nullptr;
    int32_t tree = -1;
    bool definition = false;
    if (addOns) {
        // Any block that exists marks the add-on menu as present, but just blocks 0 and 1 can
        // replace a start page: 0 the first main page, 1 the first preference page. Block 2 never
        // redirects.
        for (int32_t block = 0; block < 3; ++block) {
            int32_t first = -1, last = -1, value = 0;
            if (!addOns->MenuBlock(block, first, last, value)) continue;
            definition = true;
            const int32_t start = block == 0 ? KFirstMainPage : KFirstPrefPage;
            if (block < 2 && first != -1 && iCurrentPage == start) {
                // The number in the file is an identifier and has to be mapped to a page number.
                // The block is kept in tree, so that BuildAddOnPage uses its range and does not
                // search for one.
                iCurrentPage = MapMenuFileId(first);
                tree = block;
                if (iMenuState) iMenuState->iPage = iCurrentPage;
            }
        }
    }
    // Read after the redirections above, since those may have changed iCurrentPage.
    const int32_t page = iCurrentPage;
    // Pages 71 and 80, and 88 with its feature, also have a fixed form in BuildFixedPage, and that
    // form wins over the add-on file. A new fixed page between 71 and 90 must be added here, or an
    // add-on menu will hide it.
    const bool fixedToo = page == 71 || page == 80 || (page == 88 && IsFeatureEnabled(KFeatureFrequentDestinations));
    if (definition && Between(page, 71, 90) && !fixedToo) {
        BuildAddOnPage(*addOns, tree);
        Invalidate();
        return;
    }
    // Records that the first preference page has been built. Page 33 reads the flag to decide how
    // many shortcuts it offers on some models.
    if (iCurrentPage == KFirstPrefPage) iShortcutPageFlag = 1;
    // Pages 10 to 17 are eight numbers, enough for 40 items at five a page. Pages 20 to 28 work
    // the same way for the preferences.
    if (Between(page, 10, 17)) {
        if (IsFeatureEnabled(KFeatureSimpleMainMenu)) BuildSimpleMainPage();
        else BuildMainPage();
    } else if (Between(page, 20, 28)) {
        BuildPrefPage();
    } else if (page == KServicesPage || page == KSecondServicesPage) {
        BuildServicesPage();
    } else if (Between(page, 45, 47)) {
        BuildCorrectionPage();
    } else {
        BuildFixedPage();
    }
    Invalidate();
}

// ---- the pages of an add-on menu file ---------------------------------------------------------------------

void CMainMenuGadget::BuildAddOnPage(MAddOnApplicationList& aAddOns, int32_t aTree) {
    const int32_t page = iCurrentPage;
    int32_t first = -1, last = -1, value = 0, firstId = -1, lastId = -1;
    // With a known tree just that block is looked at. With -1 the block whose page range holds the
    // current page is taken; a block that does not match sets the range back to -1 before the next
    // one is tried.
    for (int32_t block = 0; block < 3; ++block) {
        if (aTree >= 0 && block != aTree) continue;
        if (!aAddOns.MenuBlock(block, firstId, lastId, value)) continue;
        first = MapMenuFileId(firstId);
        last = MapMenuFileId(lastId);
        if (aTree >= 0 || Between(page, first, last)) break;
        first = last = -1;
    }
    // No block holds the page, so it becomes a range of one, and previous and next both lead back
    // to itself.
    if (first < 0) {
        first = last = page;
        value = -1;
    }
    // The pages of a block form a ring. In a block from 72 to 74, next on 74 is 72 and previous on
    // 72 is 74.
    const int32_t next = page == last ? first : page + 1;
    const int32_t previous = page == first ? last : page - 1;
    BeginItems(-1, previous, next);
    SetTitleColourScheme(1);
    // The page whose identifier leads to this page number.
    TAddOnMenuPage definition;
    bool found = false;
    // The file is asked by identifier, while only the page number is known here, so the twenty
    // identifiers are mapped one by one until one gives this page. The search ends at the first
    // one the file can deliver.
    for (int32_t id = 1001; id <= 1020 && !found; ++id) {
        if (MapMenuFileId(id) == page) found = aAddOns.MenuPage(id, definition) != 0;
    }
    SetMessageText(found ? definition.iTitle.PtrZ() : "");
    SetPositionTitle(MapMenuFileId(value));
    if (Services().HasTouchScreen()) SetExtraButtons(KTextSelect, -1);
    // A page without a definition keeps its frame, an empty caption and the links to its
    // neighbours, but has no items.
    if (!found) return;
    for (int32_t k = 0; k < TAddOnMenuPage::KItems; ++k) {
        const TAddOnMenuItem& entry = definition.iItems[k];
        const int32_t item = MapMenuFileId(entry.iLabelId);
        // AddMenuItem may add nothing. The calls below name no item and work on the one added
        // last, so without this count a skipped entry would change the item before it.
        const int32_t before = ItemCount();
        AddMenuItem(item);
        if (ItemCount() == before) continue;
        const int32_t action = MapMenuFileId(entry.iCommand);
        // The label number also serves as the command. Only an entry whose command differs gets
        // one set separately.
        if (action != item) SetItemCommand(action);
        if (entry.iFlags & TAddOnMenuItem::KMarked) DisableItem();
        if (entry.iFlags & TAddOnMenuItem::KLabelText) {
            // The label is copied to a member first, since definition is local and the item
            // receives a pointer to the text. Each of the entries has its own slot, so the labels
            // do not overwrite one another.
            iAddOnLabels[k] = entry.iLabel;
            SetItemData(iAddOnLabels[k].PtrZ());
        }
        if ((entry.iFlags & TAddOnMenuItem::KImage) && iEnvironment) {
            // The image may be absent, in which case the item keeps its usual look. The cast is
            // there because SetItemImage takes a non-const sprite.
            if (const CSprite* image = iEnvironment->AddOnIcons().GetAddOnMenuImage(entry.iImageNumber))
                SetItemImage(const_cast<CSprite*>(image), 0, 0, 0);
        }
    }
}

// ---- main, preference, services and map-correction pages ----------------------------------------------------

void CMainMenuGadget::BuildMainPage() {
    CMenuList* list = MainList();
    int32_t n = 0;
    const int32_t* items = list ? list->Items(n) : nullptr;
    // This button is set before the model test below, so on models 3000 to 3999 the select button
    // replaces it.
    if (iCurrentPage == KFirstMainPage && FindOverride(-255)) SetExtraButtons(KTextCarLinkMenu, -1);
    // A list of exactly six fits on one page because it needs no link. Seven items make two pages:
    // five and the link, then two and the link.
    const int32_t per = n == 6 ? 6 : 5;
    const int32_t pages = n / per + (n % per ? 1 : 0);
    int32_t i = iCurrentPage - 10;
    // The pages form a ring. With 12 items there are three pages: page 11 has index 1 and gets
    // next 12 and previous 10; on page 12 next is 10, and on page 10 previous is 3 + 9, which is
    // 12.
    const int32_t next = i + 1 < pages ? i + 11 : 10;
    const int32_t previous = i > 0 ? i + 9 : pages + 9;
    BeginItems(-1, previous, next);
    // A page number past the end, perhaps kept from a longer list, shows the first part and is
    // captioned as part 1. It also keeps the item index below within the list.
    if (i >= pages) i = 0;
    SetTitleColourScheme(1);
    SetCaption(KTextFmtMainMenu, i + 1, pages);
    SetPositionTitle(24000);
    if (Between(DeviceModel(), 3000, 3999)) SetExtraButtons(KTextSelect, -1);
    for (int32_t k = 0; k < per; ++k)
        if (i * per + k < n) AddMenuItem(items[i * per + k]);
    // The link is an ordinary menu item whose command is the page number itself. The fixed pages
    // use the same means, with 37 or 44 for example.
    if (pages > 1) AddMenuItem(next);
}

// The simple menu does not split its list: the whole list goes into one strip set to five items,
// and no page number leads on from here.
void CMainMenuGadget::BuildSimpleMainPage() {
    CMenuList* list = MainList();
    int32_t n = 0;
    const int32_t* items = list ? list->Items(n) : nullptr;
    BeginItems(-1, -2, -2);
    SetStripItemCount(5);
    for (int32_t k = 0; k < n; ++k) AddMenuItem(items[k]);
    // The closing item is put together by hand, not from a menu command: it has an image and one
    // text, and the four unused text places hold -1.
    const int32_t done[5] = {KTextDone, -1, -1, -1, -1};
    AddItem(-1, MakeImageId(503, 7), done);
    SetItemPressedImage(MakeImageId(503, 6), MakeImageId(503, 6));
}

void CMainMenuGadget::BuildPrefPage() {
    CMenuList* list = PrefList();
    int32_t n = 0;
    const int32_t* items = list ? list->Items(n) : nullptr;
    // The full length is kept because n is cut below, while the test for the advanced button still
    // needs it.
    const int32_t all = n;
    int32_t per = 5, i = iCurrentPage - 20, a = 0, shift = 0;
    const bool advanced = IsFeatureEnabled(KFeatureAdvancedPrefs);
    // With advanced preferences page 20 holds the first six items and the pages from 21 on share
    // the rest. Here n becomes the length of the current group, i its page index and shift the
    // step over the first six.
    if (advanced) {
        a = 1;
        if (iCurrentPage == 20) {
            n = n < 6 ? n : 6;
        } else {
            n = n > 6 ? n - 6 : 0;
            i = iCurrentPage - 21;
            shift = 1;
        }
    }
    if (n == 6) per = 6;
    // Rounds up. With 17 items, page 22 has n = 11 and i = 1, which makes three pages; next is 1 +
    // 21 + 1 = 23 and previous 1 + 19 + 1 = 21.
    const int32_t pages = (n + per - 1) / per;
    const int32_t next = (i + 1 < pages ? i + 21 : 20) + a;
    const int32_t previous = (i > 0 ? i + 19 : pages + 19) + a;
    BeginItems(-1, previous, next);
    if (i >= pages) i = 0;
    // Counts how often page 22 is built while word 686 is 0 and tip 16 may be shown.
    if (iCurrentPage == 22 && SettingsWord(KWordShowAll) == 0 && iEnvironment &&
        iEnvironment->Services().CanShowTip(16, 0))
        ++iPage22Count;
    SetTitleColourScheme(2);
    // Without the advanced split the caption carries part and count. With it, page 20 has a plain
    // caption, and the advanced pages are numbered only when there are several.
    if (!advanced) {
        SetCaption(IsFeatureEnabled(KFeatureStringOptions) ? KTextFmtOptions : KTextFmtPreferences, i + 1, pages);
    } else if (iCurrentPage == 20) {
        SetCaption(KTextOptions, 0, 0);
    } else if (pages == 1) {
        SetCaption(KTextAdvSettings, 0, 0);
    } else {
        SetCaption(KTextFmtAdvSettings, i + 1, pages);
    }
    SetPageTitle(-1, KTextFinished);
    if (Between(DeviceModel(), 3000, 3999)) SetExtraButtons(KTextSelect, -1);
    else if (iCurrentPage == 20 && advanced && all > 6) SetExtraButtons(KTextAdvanced, -1);
    // The limit is checked within the group and the item is read with the shift. In the example of
    // 17 items, page 22 passes 5 to 9 against 11 and shows items 11 to 15 of the list.
    for (int32_t k = 0; k < per; ++k)
        if (i * per + k < n) AddMenuItem(items[i * per + 6 * shift + k]);
    if (pages > 1) AddMenuItem(next);
}

// Shows the services list on one page, or on two pages that lead to each other. Without a list n
// is 0, which makes a single page with no items.
void CMainMenuGadget::BuildServicesPage() {
    SetTitleColourScheme(2);
    if (IsFeatureEnabled(KFeatureRuzevuOffline)) {
        SetPageTitle(-1, KTextFinished);
    } else {
        // No connected-services account exists in this build.
        SetPageTitle(KTextUsername, KTextFinished);
        SetTitleText(GetText(KTextAnonymous));
    }
    CMenuFactory* factory = Factory();
    CMenuList* list = factory ? factory->ServicesList(SettingsWord(KWordShowAll), -1) : nullptr;
    if (list) list->Finish();
    int32_t n = 0;
    const int32_t* items = list ? list->Items(n) : nullptr;
    const int32_t part = iCurrentPage == KServicesPage ? 0 : 1;
    const int32_t other = part == 0 ? KSecondServicesPage : KServicesPage;
    const bool onePart = n <= 6;
    const int32_t pages = onePart ? 1 : n / 5 + (n % 5 ? 1 : 0);
    // The accounts button stands in for item 44010 when the list does not hold it, and is left out
    // with the offline feature.
    if (list && !list->Contains(44010) && !IsFeatureEnabled(KFeatureRuzevuOffline)) SetExtraButtons(KTextAccounts, -1);
    const int32_t caption = IsFeatureEnabled(KFeatureInternalModem) ? KTextQuoretServices : KTextPelmarServices;
    if (onePart) {
        SetCaption(caption, 0, 0);
    } else {
        // The services caption is no format, so the count is filled into a second buffer and
        // appended after a space.
        Tbuf<128> text, count;
        text.CopyZ(GetText(caption));
        text.AppendChar(' ');
        const char* format = GetText(KTextSongIofN);
        FillText(Tptr(format ? format : ""), {part + 1, pages}, count);
        text.Append(count);
        SetMessageText(text.PtrZ());
    }
    // On a single page -2 takes the place of both neighbours, as on the fixed pages that stand
    // alone.
    BeginItems(-1, onePart ? -2 : other, onePart ? -2 : other);
    const int32_t first = part * 5;
    // With 8 items the first page runs from 0 to 4 and the second from 5 to 7, since 5 + 5 is past
    // the end. A single page takes up to six.
    const int32_t last = onePart ? n : first + 5 < n ? first + 5 : n;
    for (int32_t k = first; k < last; ++k) AddMenuItem(items[k]);
    if (!onePart) AddMenuItem(other);
}

// The list supplies its own page size. Once it is longer, a page takes five items so that the link
// has room.
void CMainMenuGadget::BuildCorrectionPage() {
    CMenuFactory* factory = Factory();
    CMenuList* list = factory ? factory->CorrectMapErrorList(-1) : nullptr;
    const int32_t n = list ? list->Count() : 0;
    const int32_t size = list ? list->PageSize() : 6;
    const int32_t i = iCurrentPage - 45;
    int32_t per = size, pages = 1;
    // A null list has n = 0, so this branch and the item loop below are both skipped and list is
    // never used.
    if (n > size) {
        per = 5;
        pages = list->PageCount(1);
    }
    // A correction kind already chosen means that the page now asks for the location; otherwise it
    // offers the kinds and numbers its pages if there are several.
    if (iCorrectionKind != -1) SetCaption(KTextCorrectionLocation, 0, 0);
    else if (pages > 1) SetCaption(KTextMapCorrectionsFormat, i + 1, pages);
    else SetCaption(KTextMapCorrections, 0, 0);
    SetTitleColourScheme(3);
    SetPositionTitle(iCorrectionKind != -1 || iMapBrowseReturn != 0 ? 24003 : 24000);
    if (Between(DeviceModel(), 3000, 3999)) SetExtraButtons(KTextSelect, -1);
    // With 12 items and a size of 6, page 46 has 12 - 5 = 7 left, shows five and leads to 47; page
    // 47 has two left, shows both and leads back to 45.
    const int32_t rest = n - i * per;
    const int32_t shown = per < rest ? per : rest;
    const int32_t next = rest - per > 0 ? iCurrentPage + 1 : 45;
    BeginItems(-1, next, next);
    for (int32_t k = 0; k < shown; ++k) AddMenuItem(list->ItemAt(i * per + k));
    if (n > size) AddMenuItem(next);
}

// ---- fixed pages ----------------------------------------------------------------------------------------------------

int32_t CMainMenuGadget::BeginLockedPage(int32_t aCaption) {
    const int32_t model = DeviceModel();
    BeginItems(-1, -2, -2);
    if (model == 9 || model == 20) {
        // The title band and bottom bar give way to the items.
        SetTitleColourScheme(1);
        SetMessageTextId(-1003);
        SetPageTitle(-1, KTextFinished);
        return 1;
    }
    SetTitleColourScheme(4);
    SetCaption(aCaption, 0, 0);
    SetPageTitle(-1, KTextFinished);
    // The safety text is set after SetPageTitle, which has just given the title no text of its
    // own.
    SetTitleText(GetText(KTextSafetyEnabled));
    return 0;
}

void CMainMenuGadget::BuildLockedMainPage() {
    const int32_t model = DeviceModel();
    if (BeginLockedPage(KTextMainMenu)) {
        AddItems({760005, 700010, 700032, 760010});
        return;
    }
    if (model == 42) {
        AddItems({700004, 700021, 700011, 700010, IsFeatureEnabled(KFeatureTarrowin1) ? 850010 : 19542, 19497});
        return;
    }
    // These two places change with the music features, and 700007 must stand in exactly one of
    // them. Without music it is x, and w is 19497; as soon as x becomes a music command, w takes
    // over 700007.
    int32_t w = 19497, x = 700007;
    if (IsFeatureEnabled(KFeatureMp3) || IsFeatureEnabled(KFeatureIpod)) {
        x = IsFeatureEnabled(KFeatureMp3) ? 19777 : 700007;
        // Models 12 and 16 get the iPod item even when the MP3 feature has already chosen the
        // jukebox. The models listed next get it only while the iPod is the music source.
        if (model == 12 || model == 16) x = 19781;
        const bool ipodModel = model == 13 || model == 17 || model == 22 || model == 29 || model == 30;
        if (ipodModel && Environment() && IsIpodTheMusicSource(*Environment())) {
            x = 19781;
            w = 700007;
        } else {
            w = x != 700007 ? 700007 : 19497;
        }
    }
    AddItems({700004, 700021, 700011, w, 700010, x});
}

void CMainMenuGadget::BuildLockedAlternativesPage() {
    const int32_t model = DeviceModel();
    if (BeginLockedPage(254)) {
        AddItems({760006, 760007, 760009, 760008});
        return;
    }
    if (Between(model, 3000, 3999)) SetExtraButtons(KTextSelect, -1);
    const bool metric = IsMetric();
    // The traffic item 6000005 takes the place of the fourth distance command when the traffic
    // feature is there, so the page keeps six items.
    const int32_t u = IsFeatureEnabled(KFeatureTraffic) ? 6000005 : metric ? 700017 : 700104;
    const int32_t a = metric ? 700014 : 700101, b = metric ? 700015 : 700102, c = metric ? 700016 : 700103;
    // Both rows hold the same six items; model 42 merely arranges them differently.
    if (model == 42) AddItems({700018, 700019, u, a, b, c});
    else AddItems({700018, a, b, 700019, c, u});
}

// Answers 1 if the number has a fixed page and 0 if nothing was built. BuildPages does not use the
// answer and redraws in both cases.
int32_t CMainMenuGadget::BuildFixedPage() {
    const int32_t page = iCurrentPage;
    const int32_t model = DeviceModel();
    const bool select = Between(model, 3000, 3999);
    // The frame, colour scheme (-1 unchanged), caption text (-1 none), title
    // text and first button, and whether the select button is shown.
    auto frame = [&](int32_t aBack, int32_t aPrevious, int32_t aNext, int32_t aScheme, int32_t aCaption,
                     int32_t aTitle, int32_t aButton, bool aSelect) {
        BeginItems(aBack, aPrevious, aNext);
        if (aScheme >= 0) SetTitleColourScheme(aScheme);
        if (aCaption >= 0) SetCaption(aCaption, 0, 0);
        // Title numbers from 24000 up are position kinds, not texts. SetPositionTitle sets its own
        // finish button, so aButton has no effect for them. A button of -2 leaves title and button
        // as they are.
        if (aTitle >= 24000) SetPositionTitle(aTitle);
        else if (aButton != -2) SetPageTitle(aTitle, aButton);
        if (aSelect && select) SetExtraButtons(KTextSelect, -1);
    };
    const bool metric = IsMetric();
    switch (page) {
        case KDirectCommandPage:
            // The page of a direct command shows nothing of its own; the test
            // page of the debug settings puts its commands there.
            if (iTestPageCount == 0) return 0;
            frame(-1, -2, -2, 2, KTextOptions, -1, 9, false);
            for (int32_t i = 0; i < iTestPageCount; ++i) AddMenuItem(iTestPage[i]);
            return 1;
        case 3:
            frame(-1, -2, -2, 6, KTextPelmarServices, KTextUsername, 9, true);
            SetTitleText(GetText(KTextAnonymous));
            // Apart from the weather item 706655, these are the commands that OnlineStep carries
            // out after the privacy gate.
            AddItems({19611, 19621, 19651, 19631, 19641, 706655});
            return 1;
        case 4: {
            frame(-1, -2, -2, 4, 332, -1, 9, true);
            // The map download is offered with feature 197, or with both work features together;
            // one of those two alone is not enough. Otherwise -1 goes into its place in the row.
            const int32_t g = IsFeatureEnabled(KFeatureGetAMap) ||
                                      (IsFeatureEnabled(KFeatureWork) && IsFeatureEnabled(KFeatureWorkUseRuzevu))
                                  ? 19611
                                  : -1;
            if (OneOf(model, {29, 41, 42})) AddItems({19508, g});
            else AddItems({g, 26100, 19508});
            return 1;
        }
        case 5: {
            // When the menu was started on page 64 there is no main page behind this one, so no
            // back page is given; otherwise back leads to page 10.
            const bool fromStart = iStartRecord && iStartRecord->iPage == 64;
            frame(fromStart ? -1 : 10, -2, -2, 3, 254, KTextPromptDestination, KTextBack, true);
            // Portrait needs a height of at least 320 and more height than width. The items are
            // the same in both rows and just the order differs; a running script gets the second
            // order whatever the canvas.
            const bool portrait = iCanvas && iCanvas->Height() >= 320 && iCanvas->Width() < iCanvas->Height();
            if (portrait && !(iEnvironment && iEnvironment->IsScriptRunning()))
                AddItems({700018, 700019, -6, 700108, 700106, 6000005});
            else AddItems({700018, -6, 700108, 700019, 700106, 6000005});
            return 1;
        }
        case 6: {
            // With the simple route planning, or on model 49, this page is not reached through
            // page 5, so it has no back page and its button cancels instead.
            const bool simple = IsFeatureEnabled(KFeatureSimplePlanRoute) || model == 49;
            frame(simple ? -1 : 5, -2, -2, 3, 290, KTextPromptDestination, simple ? KTextCancel : KTextBack, true);
            if (metric) AddItems({700014, 700015, 700016, 700017});
            else AddItems({700101, 700102, 700103, 700104});
            return 1;
        }
        case 7:
            frame(-1, -2, -2, 4, 1341, -1, 9, true);
            AttachProgress();
            AddItems({19518, 20105, 700005, 705513});
            if (!IsFeatureEnabled(KFeatureRouteInfoBackToSummary)) AddMenuItem(7000062);
            // No traffic manager receives in this build.
            return 1;
        case 8:
            frame(-1, -2, -2, 1, KTextMainMenu, -1, 9, true);
            AddItems({23204, 23205, 700004, 19777, 19711, 700111});
            return 1;
        case 9:
            frame(7, -2, -2, 4, 1346, -1, KTextBack, true);
            AddItems({19518, 20105});
            return 1;
        case KLockedMainPage: BuildLockedMainPage(); return 1;
        case KLockedAlternativesPage: BuildLockedAlternativesPage(); return 1;
        case 31:
            frame(37, -2, -2, 1, 2601, 7304000, 9, true);
            AddItems({19663, 19664});
            return 1;
        case 32:
            frame(-1, -2, -2, 4, 3269, -1, 9, true);
            AddItems({19495, 44000});
            // Word 38147 picks one of two items for the same place, so they never appear together.
            if (IsFeatureEnabled(KFeatureVoiceRecording)) AddItems({25000, SettingsWord(38147) ? 194954 : 194953});
            return 1;
        case 33: {
            frame(-1, -2, -2, 11, 281, -1, 9, true);
            const bool cameras = IsFeatureEnabled(KFeatureDangerZonesCameras);
            // The first test that fits decides. The last four rows are for the listed models with
            // word 686 non-zero: with the camera feature, model 41 gets two items until page 20
            // has been built, and six once iShortcutPageFlag is set.
            if (!IsFeatureEnabled(KFeatureItinerary)) AddItems({23711, 23712, 237130, 23716, 23714});
            else if (Between(model, 3000, 3999)) AddItems({23711, 23712, 237131, 23716, 23715, 23714});
            else if (SettingsWord(KWordShowAll) == 0) AddItems({23711, 23712, 237130, 23714});
            else if (!OneOf(model, {29, 39, 40, 41, 42, 44, 49, 68})) AddItems({23711, 23712, 237130, 23716, 23715, 23714});
            else if (iShortcutPageFlag && cameras) AddItems({23711, 23712, 23716, 23714, 23715, 23718});
            else if (iShortcutPageFlag) AddItems({23711, 23712, 23717, 23716, 23714, 23718});
            else if (cameras) AddItems({237130, 23718});
            else AddItems({23715, 237130, 23718});
            return 1;
        }
        case 36:
        case 37: {
            // The two pages are each other's neighbours, and the last item of each is the link to
            // the other. The caption is -1 because it is put together below with its count.
            frame(-1, page == 36 ? 37 : 36, page == 36 ? 37 : 36, 1, -1, 7304000, 9, true);
            Tbuf<128> caption, count;
            caption.CopyZ(GetText(2593));
            caption.AppendChar(' ');
            const char* format = GetText(KTextSongIofN);
            FillText(Tptr(format ? format : ""), {page == 36 ? 1 : 2, 2}, count);
            caption.Append(count);
            SetMessageText(caption.PtrZ());
            if (page == 36) AddItems({7304001, 7304004, 7304003, 7304013, 7304006, 37});
            else AddItems({7304016, 7304015, 19666, 7304011, 7304012, 36});
            return 1;
        }
        case KCameraPage: {
            const bool cameras = IsFeatureEnabled(KFeatureDangerZonesCameras);
            frame(-1, -2, -2, 2, cameras ? 2653 : 2652, -1, KTextBack, true);
            if (cameras) AddItems({730510502, 173051072, 730510302, 730510802});
            else AddItems({7305105, 17305107, 7305103, 7305108});
            return 1;
        }
        case 41:
            frame(-1, -2, -2, 3, 3325, 24000, 9, true);
            AddItems({26063, 26060, 26067});
            return 1;
        case 42:
            frame(-1, -2, -2, 9, 3743, -1, 9, true);
            AddItems({42001, 42002});
            return 1;
        case 43:
        case 44: {
            frame(42000, page == 43 ? 44 : 43, page == 43 ? 44 : 43, 9, 3744, -1, KTextCancel, true);
            // The array holds exactly the largest case: 2 + 1 + 7 commands. One more needs a
            // larger array, and a third page too, since the two pages show five each.
            int32_t send[10];
            int32_t count = 0;
            for (int32_t command : {43001, 43006}) send[count++] = command;
            if (IsFeatureEnabled(KFeatureMusicPlayer)) send[count++] = 43003;
            for (int32_t command : {43004, 43005, 43002, 43007, 43008, 43009, 43010}) send[count++] = command;
            // Without the music player the list has nine commands: page 43 shows five and page 44
            // the remaining four, each followed by the link.
            const int32_t from = page == 43 ? 0 : 5;
            for (int32_t k = from; k < from + 5 && k < count; ++k) AddMenuItem(send[k]);
            AddMenuItem(page == 43 ? 44 : 43);
            return 1;
        }
        case 48:
        case 49: {
            frame(-1, page == 48 ? 49 : 48, page == 48 ? 49 : 48, 3, -1, 24000, 9, true);
            // Set after the frame, which can only give a caption without a count.
            SetCaption(3586, page == 48 ? 1 : 2, 2);
            if (page == 48) AddItems({26070, 26071, 26075, 26072, 26073, 49});
            else AddItems({26074, IsFeatureEnabled(KFeatureHalbrinRoundabout) ? 26120 : 26095, 26076, 48});
            return 1;
        }
        case 50:
            frame(-1, -2, -2, 1, IsFeatureEnabled(KFeatureMp3) ? 2253 : 2254, -1, 9, true);
            // The jukebox item needs the MP3 feature and comes first. DispatchOnline also turns to
            // this page when KMultimedia finds no music to show.
            if (IsFeatureEnabled(KFeatureMp3)) AddMenuItem(19777);
            if (IsFeatureEnabled(KFeatureIpod)) AddItems({197782, 19781, 19778});
            else if (model == 42) AddItems({197782, 19778});
            else AddItems({19778, 197782});
            return 1;
        case 52: {
            frame(-1, -2, -2, -1, 277, -1, KTextCancel, false);
            // No planning handler keeps a plan kind: the route counts as an
            // ordinary one.
            const int32_t r = 700018;
            const bool tmc = IsFeatureEnabled(KFeatureRdsTmc);
            // These models have no room for a seventh item, so traffic replaces 700031 in the row.
            // The others start from five items and get traffic as a sixth.
            if (OneOf(model, {45, 49, 50, 51, 69, 70})) {
                AddItems({r, 700115, tmc ? 6000005 : 700031, -6, 700108, 700106});
                if (tmc) SetExtraButtons(266, -1);
            } else {
                AddItems({-6, r, 700108, 700115, 700031});
                if (tmc) AddMenuItem(6000005);
            }
            return 1;
        }
        case 53:
            frame(-1, -2, -2, 2, 2652, -1, KTextCancel, false);
            AddItems({7305110, 7305111});
            return 1;
        case 55:
            // The privacy gate may stop the camera report before it starts.
            if (PrivacyGate(-916275)) return 1;
            // Each new camera report starts with the flag at 0, and page 57 offers its advanced
            // button only while it is 0.
            iCameraSideFlag = 0;
            frame(-1, -2, -2, 2, 2685, -1, KTextCancel, false);
            AddItems({7305112, 7305113});
            return 1;
        case 57:
            frame(-1, -2, -2, 2, 2706, -1, KTextCancel, false);
            if (iCameraSideFlag == 0) SetExtraButtons(KTextAdvanced, -1);
            AddItems({7305114, 7305115});
            return 1;
        case 59:
            frame(-1, -2, -2, 2, 2686, -1, KTextCancel, false);
            AddItems({7305116, 7305117});
            return 1;
        case 61:
            frame(-1, -2, -2, 2, 2688, -1, KTextCancel, false);
            AddItems({7305121, 7305122, 7305123, 7305124, 7305125, 7305126});
            return 1;
        case 63:
            frame(-1, -2, -2, 2, 2696, -1, KTextCancel, false);
            // Both rows share their first two items and the last; the three between them depend on
            // the unit setting.
            if (metric) AddItems({7305131, 7305132, 7305134, 7305137, 7305138, 7305139});
            else AddItems({7305131, 7305132, 7305133, 7305135, 7305136, 7305139});
            return 1;
        case 64:
            frame(-1, -2, -2, 1, KTextMainMenu, -1, 9, true);
            AddMenuItem(700021);
            return 1;
        case 66:
            frame(-1, -2, -2, 12, -1, -1, 9, true);
            // With a phone or message boxes the page has a set of its own. Otherwise it shows the
            // same items as page 67, so a change to that row belongs in both places.
            if (IsFeatureEnabled(KFeaturePhone) || IsFeatureEnabled(KFeatureMessageBoxes)) {
                AddItems({700004, 23199, 19542, 700007, 700011, 760010});
                return 1;
            }
            AddItems({706655, 700010, 6000011, 43013, 706614});
            return 1;
        case 67:
            frame(-1, -2, -2, 12, -1, -1, 9, true);
            AddItems({706655, 700010, 6000011, 43013, 706614});
            return 1;
        case 70:
            frame(-1, -2, -2, 2, 279, -1, 9, false);
            AddItems({700002, 19492, 19505});
            return 1;
        case 71:
            frame(-1, -2, -2, 2, 352, -1, 9, false);
            AddItems({19499, 19500, 19712, 19495, 19517, 195171});
            return 1;
        case 80:
            frame(-1, -2, -2, 3, 3513, iCorrectionKind != -1 || iMapBrowseReturn != 0 ? 24003 : 24000, 9, true);
            AddItems({26125, 26130});
            return 1;
        case 88:
            // Without the feature this page has no fixed form. This is the same test as in
            // BuildPages, which then lets an add-on menu have the number, and the two must stay in
            // step.
            if (!IsFeatureEnabled(KFeatureFrequentDestinations)) return 0;
            frame(-1, -2, -2, 12, 4598, -1, 9, true);
            AddMenuItem(850025);
            return 1;
        case KServicesMenuPage:
            // Scheme -1 and button -2 keep the colours and title that are already set; just the
            // caption and the items are new.
            frame(-1, -2, -2, -1, KTextPelmarServices, -1, -2, false);
            AddItems({7305101, 44010});
            return 1;
        case KStatusPage:
            frame(-1, -2, -2, 11, 4665, -1, 9, true);
            // Model 42 without the internal modem leaves out 19516 and has the last two items the
            // other way round.
            if (model == 42 && !IsFeatureEnabled(KFeatureInternalModem)) AddItems({19538, -33, 700012});
            else AddItems({19538, 19516, 700012, -33});
            return 1;
        default: return 0;
    }
}
