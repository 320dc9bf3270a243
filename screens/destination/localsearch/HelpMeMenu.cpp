/*
 * Runs the help menu as a set of pages kept in one gadget. A command number leads through a table
 * to a help kind and a mode (phone, drive or walk), and the kind leads to a category of the open
 * map. BuildPage() adds the items of the current page, ItemState() greys those that cannot be
 * served, and OnItemActivated() changes page, shows a file or opens the list of nearest places.
 * The reach flags must be worked out before the drive or walk page is shown. Records passed to
 * other gadgets are members, and their results come back through ChildResult().
 */
#include "screens/destination/localsearch/HelpMeMenu.h"

#include <algorithm>

#include "DataCore/Database/names/MapLanguages.h"
#include "DataCore/Database/spatial/Regions.h"
#include "DataCore/Database/views/ScreenMap.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/localsearch/HelpMe.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "graphics/canvas/Canvas.h"

namespace helpme {

namespace {

constexpr int32_t KFeatureGuides = 216;

// The help pages and the manuals are found by name in the folders of
// their kind.
bool ResolvedFileThere(int32_t aFolderKind, const Tdes& aName, Tdes& aPath) {
    // aPath is written before the test, so after false it may name a file that does not exist. The
    // search functions call this once per candidate name and stop at the first true.
    CFileManager::ResolveFile(aFolderKind, aName, &aPath);
    return PathExists(aPath) != 0;
}

struct TCommandKind {
    // iMode is 1 for phoning, 2 for driving and 3 for walking, the meaning FindNearest() gives it.
    // iKind counts from 1, as in HelpKind().
    int32_t iCommand, iKind, iMode;
};
// One kind may have a command on several pages: 200101, 200202 and no walking command lead to kind
// 6, while kind 12 has one for each mode.
constexpr TCommandKind KCommandKinds[] = {
    {200101, 6, 1}, {200102, 4, 1}, {200103, 9, 1}, {200104, 1, 1}, {200105, 3, 1}, {200106, 8, 1},
    {200107, 11, 1}, {200108, 2, 1}, {200109, 5, 1}, {200111, 10, 1}, {200113, 12, 1},
    {200200, 9, 2}, {200201, 4, 2}, {200202, 6, 2}, {200203, 8, 2}, {200204, 11, 2}, {200205, 2, 2},
    {200206, 3, 2}, {200207, 12, 2},
    {200301, 7, 3}, {200302, 10, 3}, {200303, 9, 3}, {200304, 8, 3}, {200306, 4, 3}, {200307, 12, 3},
};
constexpr int32_t KWordFireRadius = 253;
using destination::Text;

// The pictures of the items that are no help kind: the same pictures the
// main menu and the document browser show for the same things.
struct TCommandImage {
    // In KModeImages the first field holds a mode, not a command.
    int32_t iCommand, iSet, iFrame;
};
constexpr TCommandImage KCommandImages[] = {
    {CMenuHelpme::KPhoneHelp, 457, 2},     {CMenuHelpme::KDriveHelp, 454, 0},    {CMenuHelpme::KWalkHelp, 482, 6},
    {CMenuHelpme::KWhereAmI, 448, 5},      {CMenuHelpme::KMedicalInfo, 500, 4},  {CMenuHelpme::KOtherInfo, 500, 7},
    {CMenuHelpme::KUsefulGuides, 464, 2},  {CMenuHelpme::KUserManual, 462, 8},   {CMenuHelpme::KCountryGuide, 501, 0},
    {CMenuHelpme::KTrafficGuide, 454, 10}, {CMenuHelpme::KRepairGuide, 451, 4},  {CMenuHelpme::KNationalAlarm, 456, 10},
    {CMenuHelpme::KCallHome, 455, 12},     {CMenuHelpme::KWalkHome, 448, 6},
};
// A help kind whose category the map lacks shows the picture of its page.
constexpr TCommandImage KModeImages[] = {{1, 457, 2}, {2, 454, 0}, {3, 482, 6}};

}  // namespace

CMenuHelpme::CMenuHelpme(CGameEnvironment* aEnvironment) : CGenericIconMenuGadget(aEnvironment) {
    iClassName = "CMenuHelpme";
    // Everything counts as reachable until CheckReach() has run. The first index is kind - 1; the
    // second is 1 for walking and 0 otherwise.
    for (auto& r : iReach) r[0] = r[1] = 1;
}

int32_t CMenuHelpme::KindOfCommand(int32_t aCommand, int32_t& aMode) {
    // Commands that are no help kind give kind 0 and mode 0, so callers test the result for > 0
    // before using the mode.
    for (const TCommandKind& k : KCommandKinds)
        if (k.iCommand == aCommand) {
            aMode = k.iMode;
            return k.iKind;
        }
    aMode = 0;
    return 0;
}

void CMenuHelpme::Start(void* aParameters) {
    // The menu record: its first word the page to open (the start page
    // unless it names another of the menu's pages), its second the start
    // mode (1: opened for where-am-I, so Back leaves the menu at once).
    const auto* record = static_cast<const TParamsMenuGadget*>(aParameters);
    // The record's iFocusedItem serves as the start mode here; without a record it is 0 and Back
    // returns to the start page first.
    iStartMode = record ? record->iFocusedItem : 0;
    iState.Reset();
    iState.iPage = KPageStart;
    if (record) {
        for (int32_t page : {KPagePhone1, KPagePhone2, KPageGuides, KPageDrive, KPageWalk})
            if (record->iPage == page) iState.iPage = page;
    }
    // The base menu is given a pointer to this gadget's own state, which is therefore reset and
    // given its page beforehand.
    iMenuState = &iState;
    Prepare();
    TPoint here;
    // A missing position is only announced. The menu stays open, and the steps that need a
    // position ask for it again.
    if (!Position(here)) FlashTextById(Text("StrNoValidGpsSignal"), 1500);
}

bool CMenuHelpme::Position(TPoint& aOut) {
    TLocation location;
    // On false aOut is left as it was, so callers must test the result first.
    if (!iEnvironment || !iEnvironment->GetCurrentLocation(location)) return false;
    aOut = location.iPoint;
    return true;
}

int32_t CMenuHelpme::CategoryOf(int32_t aKind) {
    CPoiCategories* categories = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    CPoiSets* sets = iEnvironment ? iEnvironment->GetPoiSets() : nullptr;
    const int32_t id = CategoryOfKind(aKind, categories, sets);
    // The id must also be in the open map's categories. Kind 1, whose table entry is -1, therefore
    // always gives -1.
    return id > 0 && categories && categories->Contains(id) ? id : -1;
}

int32_t CMenuHelpme::FireStationsOffered() {
    CPoiCategories* categories = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    CPoiSets* sets = iEnvironment ? iEnvironment->GetPoiSets() : nullptr;
    TPoint here;
    // Category 7392 counts only with a valid fix inside the USA. Elsewhere the item depends on the
    // user's "fire_stations" file.
    if (iEnvironment && iEnvironment->TrackerHasValidFix() && Position(here) && IsInUsa(here) && categories &&
        categories->Contains(7392))
        return 1;
    int32_t id = 0;
    // Only the existence of the category matters here; the id is filled because the call asks for
    // it.
    return sets && sets->FindUserCategoryForFile(Tptr("fire_stations"), id) ? 1 : 0;
}

int32_t CMenuHelpme::Reachable(int32_t aKind, int32_t aMode) const {
    if (aKind < 1 || aKind > 12) return 0;
    // Modes 1 and 2 share the first column, only mode 3 has the second. A kind outside 1 to 12 has
    // returned 0 before this, so the index stays in range.
    return iReach[aKind - 1][aMode == 3 ? 1 : 0];
}

void CMenuHelpme::CheckReach(int32_t aMode) {
    CPoiCategories* categories = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    CPoiSets* sets = iEnvironment ? iEnvironment->GetPoiSets() : nullptr;
    TPoint here;
    const bool placed = Position(here);
    const int32_t radius = aMode == 3 ? KWalkRadius : KCarRadius;
    for (int32_t kind = 1; kind <= 12; ++kind) {
        int32_t& flag = iReach[kind - 1][aMode == 3 ? 1 : 0];
        // These two kinds are not searched and always count as reachable; ItemState() still tests
        // their category.
        if (kind == 1 || kind == 5) {
            flag = 1;
            continue;
        }
        const int32_t category = CategoryOf(kind);
        // Without a position or the map's point data nothing can be measured, so the kind counts
        // as out of reach.
        if (category < 0 || !placed || !sets || !categories) {
            flag = 0;
            continue;
        }
        // The question is whether any point lies within the radius, so the finder that stops at
        // its first hit is enough. Each kind gets a new finder and scan state, since a hit of the
        // kind before would otherwise remain.
        CFindSomePoi finder(here, radius);
        TPoiScanState state(finder);
        const int32_t index = categories->FindById(category);
        while (sets->ReadStep(state, *categories, index) > 0) {
        }
        // A hit is recognised by a copied name or a point other than (0, 0).
        flag = finder.FoundName().Length() > 0 || finder.FoundPoint().x != 0 || finder.FoundPoint().y != 0 ? 1 : 0;
    }
}

int32_t CMenuHelpme::ImageOfCommand(int32_t aCommand) {
    // A picture of the command's own comes first, then that of its mode, else -1. Command 200202
    // has none of its own; its mode 2 gives set 454, frame 0.
    for (const TCommandImage& c : KCommandImages)
        if (c.iCommand == aCommand) return MakeImageId(c.iSet, c.iFrame);
    int32_t mode = 0;
    if (KindOfCommand(aCommand, mode) > 0)
        for (const TCommandImage& m : KModeImages)
            if (m.iCommand == mode) return MakeImageId(m.iSet, m.iFrame);
    return -1;
}

const CSprite* CMenuHelpme::KindIcon(int32_t aKind) {
    if (!iEnvironment) return nullptr;
    CPoiCategories* categories = iEnvironment->GetPoiCategories();
    const int32_t id = CategoryOfKind(aKind, categories, iEnvironment->GetPoiSets());
    // Without a category the result is null, and the item keeps the picture ImageOfCommand() gave
    // it.
    const int32_t index = categories && id > 0 ? categories->FindById(id) : -1;
    if (index < 0) return nullptr;
    // Both sides must reach 200: a canvas of 320 by 200 takes the large icon, one of 320 by 199
    // the small.
    const bool large = iCanvas && iCanvas->Width() >= 200 && iCanvas->Height() >= 200;
    return iEnvironment->GetPoiIcon(index, 0, large ? 1 : 0);
}

void CMenuHelpme::BuildPage() {
    // A page number of 0 or less means that no page is set, and the start page is built.
    const int32_t page = CurrentPage() > 0 ? CurrentPage() : KPageStart;
    BeginItems(-1, -2, -2);
    // The command list is rebuilt along with the items; otherwise CommandsOnPage() would still
    // report the page before.
    iCommandCount = 0;
    auto add = [this](int32_t aCommand, const char* aText) {
        const int32_t texts[5] = {aText ? Text(aText) : -1, -1, -1, -1, -1};
        AddItem(aCommand, ImageOfCommand(aCommand), texts);
        // A help kind shows its category's icon, framed as the point-of-
        // interest menus frame them.
        int32_t mode = 0;
        // The item has to exist before its picture can be replaced, so this follows AddItem().
        const int32_t kind = KindOfCommand(aCommand, mode);
        if (const CSprite* icon = kind > 0 ? KindIcon(kind) : nullptr) SetItemImage(const_cast<CSprite*>(icon), 0, 1, 0);
        // iCommands takes at most 13 entries; an item beyond that would be shown but not listed.
        if (iCommandCount < 13) iCommands[iCommandCount++] = aCommand;
    };
    // The steps between the two phone pages are the menus' page arrows.
    auto step = [this](int32_t aCommand) {
        // An arrow that could not be added is not listed either.
        if (!AddThemedItem(aCommand, 0)) return;
        if (iCommandCount < 13) iCommands[iCommandCount++] = aCommand;
    };
    auto kindText = [](int32_t aKind) { return HelpKind(aKind).iMenuText; };
    switch (page) {
        case KPagePhone1:
            SetTitle(Text("StrPhoneHelp"), Text("StrBack"), 0);
            add(KNationalAlarm, "StrNationalAlarm");
            add(KCallHome, "StrPhonePickHome");
            add(200103, kindText(9));
            // Fire stations take the place of the doctor, so the page keeps its number of items.
            // The drive and walk pages do the same.
            if (FireStationsOffered()) add(200113, kindText(12));
            else add(200102, kindText(4));
            add(200101, kindText(6));
            step(KPhonePage2);
            break;
        case KPagePhone2:
            SetTitle(Text("StrPhoneHelp"), Text("StrBack"), 0);
            add(200111, kindText(10));
            add(200108, kindText(2));
            add(200105, kindText(3));
            add(200106, kindText(8));
            add(200107, kindText(11));
            step(KPhonePage1);
            break;
        case KPageGuides:
            SetTitle(Text("StrUsefulGuides"), Text("StrBack"), 0);
            add(KMedicalInfo, "StrMedicalInfo");
            add(KCountryGuide, "StrGuideCountry");
            add(KTrafficGuide, "StrGuideTraffic");
            add(KRepairGuide, "StrGuideRepair");
            break;
        case KPageDrive:
            SetTitle(Text("StrNavigateToHelp"), Text("StrBack"), 0);
            add(200205, kindText(2));
            add(200202, kindText(6));
            if (FireStationsOffered()) add(200207, kindText(12));
            else add(200201, kindText(4));
            add(200200, kindText(9));
            add(200203, kindText(8));
            add(200206, kindText(3));
            break;
        case KPageWalk:
            SetTitle(Text("StrWalkToHelp"), Text("StrBack"), 0);
            add(200301, kindText(7));
            add(200302, kindText(10));
            add(200303, kindText(9));
            add(200304, kindText(8));
            add(KWalkHome, "StrWalkToHome");
            if (FireStationsOffered()) add(200307, kindText(12));
            else add(200306, kindText(4));
            break;
        // The start page, and also any number that is no page of this menu. Its button reads
        // "finished" because Back closes the menu from here.
        default:
            SetTitle(Text("StrHelpMe"), Text("StrFinished"), 0);
            add(KPhoneHelp, "StrPhoneHelp");
            add(KDriveHelp, "StrNavigateToHelp");
            add(KWalkHelp, "StrWalkToHelp");
            add(KWhereAmI, "StrWhereAmI");
            // With the guides feature the start page leads to the guides and
            // the user manual, else to the medical and other information.
            if (IsFeatureEnabled(KFeatureGuides)) {
                add(KUsefulGuides, "StrUsefulGuides");
                add(KUserManual, "StrUserManual");
            } else {
                add(KMedicalInfo, "StrMedicalInfo");
                add(KOtherInfo, "StrOtherInfo");
            }
            break;
    }
}

int32_t CMenuHelpme::CommandsOnPage(int32_t* aOut, int32_t aMax) const {
    // The caller's array must have room for aMax entries; the result says how many were filled.
    const int32_t n = std::min(aMax, iCommandCount);
    for (int32_t i = 0; i < n; ++i) aOut[i] = iCommands[i];
    return n;
}

int32_t CMenuHelpme::ItemState(int32_t aCommand) {
    int32_t mode = 0;
    const int32_t kind = KindOfCommand(aCommand, mode);
    if (kind > 0) {
        // A category is needed in every mode, distance only for driving and walking. The doctor to
        // phone (200102) needs just the category; the doctor to drive to (200201) also needs a
        // point within 125000.
        if (CategoryOf(kind) < 0) return KItemDisabled;
        if (mode >= 2 && !Reachable(kind, mode)) return KItemDisabled;
        return 0;
    }
    if (aCommand == KCallHome) {
        CGameSettings* settings = GetSettings();
        return settings && settings->iHomePhone.Length() > 0 ? 0 : KItemDisabled;
    }
    return 0;
}

void CMenuHelpme::EmergencyNumberHere(Tdes& aOut) {
    TPoint here;
    if (!Position(here)) {
        // Without a position the region and country are not looked at, and the number is "112".
        EmergencyNumber(false, 0, Tptr(""), aOut);
        return;
    }
    // If no country is filled in, the comparisons by country fail and the region's own default
    // applies.
    Tbuf<16> country;
    if (iEnvironment) iEnvironment->CountryCodeOfPoint(here, country);
    TMapRegionContext context;
    EmergencyNumber(true, GetRegionOfPoint(here, context), country, aOut);
}

void CMenuHelpme::FindNearest(int32_t aCommand, int32_t aKind, int32_t aMode) {
    // Category and position are both tested before iSearch is touched, so a refused search leaves
    // the earlier record as it was.
    const int32_t category = CategoryOf(aKind);
    if (category < 0) {
        FlashTextById(Text("StrFeatureNotAvailable"), 1500);
        return;
    }
    TPoint here;
    if (!Position(here)) {
        FlashTextById(Text("StrNoValidGpsSignal"), 1500);
        return;
    }
    // Cleared first, so that a phone mode or radius from an earlier search does not carry over.
    // iSearch is a member because the list gets a pointer to it and works on after this method has
    // returned.
    iSearch.Reset();
    iSearch.iReference.Reset();
    iSearch.iReference.iPoint = iSearch.iReference.iEntered = here;
    iSearch.iCategoryId = category;
    iSearch.iStepper = 0;
    if (aMode == 1) {
        // The phone list gets no radius here; only the modes that go to the place set one.
        iSearch.iTitle = Text("StrPhoneHelp");
        iSearch.iPhoneMode = 1;
    } else if (aMode == 2) {
        iSearch.iTitle = Text("StrNavigateToHelp");
        iSearch.iRadius = KCarRadius;
    } else {
        iSearch.iTitle = Text("StrWalkToHelp");
        iSearch.iRadius = SettingsWord(KWordFireRadius) ? 50000 : KWalkRadius;
    }
    // The command goes along as the result code, by which ChildResult() knows that a help search
    // has ended.
    OpenGadget(KPoiList, &iSearch, aCommand);
}

// The help pages and the manuals are named by the language's tag ("en",
// "pt-br"); empty without one.
void CMenuHelpme::LanguageTag(Tdes& aOut) const {
    // Emptied first, so that without an environment the tag is empty. FindHelpPage() then looks
    // for the plain "index" and FindManual() for "en".
    aOut.SetLength(0);
    if (!iEnvironment) return;
    TLocale locale;
    locale.SetLanguageId(iEnvironment->LanguageId());
    locale.GetTag(aOut);
}

void CMenuHelpme::ShowHelpPage(int32_t aKind) {
    Tbuf<32> language;
    LanguageTag(language);
    const TFileExists exists = &ResolvedFileThere;
    Tbuf<520> path;
    // The guides fall back on the other information's pages first.
    bool found = aKind >= 53 && FindHelpPage(51, language, exists, path);
    // For kinds below 53 this is the first search. For the guides it runs only if folder kind 51
    // had no page under any form of the language code.
    if (!found) found = FindHelpPage(aKind, language, exists, path);
    if (!found) {
        FlashTextById(Text("StrNoHelpDataAvailable"), 1500);
        return;
    }
    // Finds the place just after the last separator of either sort. "help/index_en.html" is cut at
    // 5 into "help/" and "index_en.html"; without a separator the folder is empty.
    int32_t cut = path.ByteLength();
    while (cut > 0 && path.Ptr()[cut - 1] != '\\' && path.Ptr()[cut - 1] != '/') --cut;
    Tbuf<512> folder, name;
    folder.AppendBytes(path.Ptr(), cut);
    name.AppendBytes(path.Ptr() + cut, path.ByteLength() - cut);
    // A new record, so nothing of a page shown before remains. It is a member because the browser
    // gets a pointer to it.
    iHelpPage = TParamsHtmlBrowserGadget();
    iHelpPage.SetFile(folder, name, 0);
    OpenGadget(TParamsHtmlBrowserGadget::KGadgetNumber, &iHelpPage, KResultHelpPage);
}

void CMenuHelpme::ShowManual() {
    Tbuf<32> language;
    LanguageTag(language);
    const TFileExists exists = &ResolvedFileThere;
    Tbuf<520> path;
    if (!FindManual(language, exists, path)) {
        FlashTextById(TManualSearch::KTextNoManual, 1500);
        return;
    }
    MScreenMap* map = iEnvironment ? iEnvironment->ScreenMap() : nullptr;
    // The map is asked only when it exists and has data loaded; otherwise the flag is 0.
    const int32_t northAmerica = map && iEnvironment->GetMapData() && map->IsNorthAmericanMap() ? 1 : 0;
    // From here iManual leads the manual's steps, which is why ChildResult() offers it each result
    // first.
    iManual.Begin(*this, path, northAmerica, KUserManual);
}

void CMenuHelpme::OnItemActivated(int32_t aCommand) {
    switch (aCommand) {
        case KUserManual: ShowManual(); return;
        case KPhoneHelp: SetPage(KPagePhone1); return;
        case KPhonePage2: SetPage(KPagePhone2); return;
        case KPhonePage1: SetPage(KPagePhone1); return;
        case KUsefulGuides: SetPage(KPageGuides); return;
        case KDriveHelp:
            // Must come before SetPage(), because ItemState() reads the flags for the new page. It
            // runs at each opening, as the position may have changed since.
            CheckReach(2);
            SetPage(KPageDrive);
            return;
        case KWalkHelp:
            CheckReach(3);
            SetPage(KPageWalk);
            return;
        case KNationalAlarm:
        case KCallEmergency: {
            // No phone on this unit: the number is said, the call refused.
            Tbuf<64> number, message;
            // The number belongs to the present position; without one it is "112", so the message
            // always has a number.
            EmergencyNumberHere(number);
            message.CopyZ(GetText(Text("StrCalling")));
            message.AppendChar(' ');
            message.Append(number);
            ShowFlashMessage(message.PtrZ(), 3500);
            return;
        }
        case KNearestPhone: FlashTextById(Text("StrFeatureNotAvailable"), 1500); return;
        case KMedicalInfo: ShowHelpPage(50); return;
        case KOtherInfo: ShowHelpPage(51); return;
        case KCountryGuide: ShowHelpPage(53); return;
        case KTrafficGuide: ShowHelpPage(54); return;
        case KRepairGuide: ShowHelpPage(55); return;
        default: break;
    }
    int32_t mode = 0;
    const int32_t kind = KindOfCommand(aCommand, mode);
    // The remaining help commands open the list of nearest places, with the mode choosing its
    // title and its limits.
    if (kind > 0) FindNearest(aCommand, kind, mode);
}

void CMenuHelpme::ChildResult(int32_t aCode) {
    // The manual comes first and reports whether the result was its own. Results of help searches
    // are next, and what neither claims goes to the base menu.
    if (iManual.ChildResult(*this, aCode)) {
        RelayoutCurrentScreen();
        return;
    }
    int32_t mode = 0;
    if (KindOfCommand(aCode, mode) > 0) {
        // The nearest help chosen in the list stays in the search record.
        RelayoutCurrentScreen();
        return;
    }
    CGenericIconMenuGadget::ChildResult(aCode);
}

void CMenuHelpme::OnBack() {
    const int32_t page = CurrentPage();
    // Back leads from every inner page straight to the start page, also from the second phone
    // page. With start mode 1, or on the start page itself, it closes the menu.
    if ((page == KPagePhone1 || page == KPagePhone2 || page == KPageDrive || page == KPageWalk ||
         page == KPageGuides) &&
        iStartMode != 1) {
        SetPage(KPageStart);
        return;
    }
    Close();
}

}  // namespace helpme
