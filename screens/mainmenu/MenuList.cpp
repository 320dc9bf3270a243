/*
 * Builds the ordered command numbers of the device's menus and caches one list per menu kind. A
 * factory request picks a class by model, constructs it and calls its Construct, which fills the
 * list from the generated table or from numbers in the code. Adjusting passes then rewrite the
 * items with Replace and Swap, which keep the item count, so pages keep their length. The passes
 * share iItems and iCount and communicate through the numbers they leave behind, so their order
 * matters. Finish can run again later on a cached list to follow conditions that change.
 */
#include "screens/mainmenu/MenuList.h"

#include <cstring>
#include <initializer_list>

#include "screens/mainmenu/MenuData.h"
#include "screens/mainmenu/MenuValues.h"

namespace {

using menuvalues::Between;
using menuvalues::OneOf;

constexpr int32_t KWordShowAll = 686;
constexpr int32_t KFeatureRaveverod = 21;
constexpr int32_t KFeatureQuillnote = 54;
constexpr int32_t KFeatureMp3 = 42;
constexpr int32_t KFeatureIpod = 43;
constexpr int32_t KFeaturePhone = 67;
constexpr int32_t KFeatureMultiKeyboards = 168;
constexpr int32_t KFeatureSimpleHalbrin = 123;
constexpr int32_t KFeatureHalbrinRoundabout = 160;
constexpr int32_t KFeatureInternalModem = 181;
constexpr int32_t KFeatureRuzevuBuddies = 15;
constexpr int32_t KFeatureSdk = 248;
constexpr int32_t KFeatureDangerZonesCameras = 263;
constexpr int32_t KFirstExternalEntry = 23365;
// External entries take the numbers 23365 to 23414 at most; the passes in Build name no number in
// that range, so they leave these entries alone.
constexpr int32_t KMaxExternalEntries = 50;
constexpr int32_t KFileAltModel = 132;


// Scans the table from the top and takes the first line that fits the name, the variant and the
// model. A line limited to certain models must therefore stand before a general line of the same
// name and variant, or it is never reached. Returns null when nothing fits.
const TListLine* FindLine(const char* aName, int32_t aShowAll, int32_t aModel) {
    for (int32_t i = 0; i < KListLineCount; ++i) {
        const TListLine& line = KListLines[i];
        if (std::strcmp(line.iName, aName) != 0) continue;
        if (line.iVariant == 'E' && !aShowAll) continue;
        if (line.iVariant == 'S' && aShowAll) continue;
        // An empty model list fits at once and the loop is skipped; otherwise the loop ends at the
        // first equal model.
        bool model = line.iModelCount == 0;
        for (int32_t m = 0; m < line.iModelCount && !model; ++m) model = line.iModels[m] == aModel;
        if (model) return &line;
    }
    return nullptr;
}

} // namespace

// 4000 lies between the two ranges and is not a phone build, while 3999 and 4001 are.
int32_t IsPhoneBuildDevice(int32_t aModel) {
    return Between(aModel, 3000, 3999) || Between(aModel, 4001, 4005) || OneOf(aModel, {2901, 3100, 3901, 3902});
}

// ---- the list object --------------------------------------------------------------------------------

CMenuList::CMenuList(MMenuListEnvironment& aEnvironment, int32_t aShowAll)
    : iEnvironment(aEnvironment), iShowAll(aShowAll) {}

CMenuList::~CMenuList() = default;

// The base has no items of its own. Filling happens here and not in the constructor because a
// virtual call made during construction would not reach the derived class.
void CMenuList::Construct() {}

// Rounds up the number of pages when aReserved places of each page are kept for something else.
// With a page size of 6 and 1 reserved, 11 items give 11 / 5 = 2 and a remainder, so 3 pages; an
// empty list gives 0. A reservation of the whole page or more gives 0 instead of dividing by zero.
int32_t CMenuList::PageCount(int32_t aReserved) const {
    const int32_t per = iPageSize - aReserved;
    if (per <= 0) return 0;
    return iCount / per + (iCount % per ? 1 : 0);
}

// Returns an index, not a command; -1 means absent. With duplicates the lowest index wins, which
// is why Replace and Swap touch first occurrences.
int32_t CMenuList::Find(int32_t aCommand) const {
    for (int32_t i = 0; i < iCount; ++i)
        if (iItems[i] == aCommand) return i;
    return -1;
}

int32_t CMenuList::Contains(int32_t aCommand) const { return Find(aCommand) >= 0 ? 1 : 0; }

// Keeps the position and the count. It does not look whether aNew is already in the list, so a
// pass that moves an item must first overwrite its old place, or two copies remain.
int32_t CMenuList::Replace(int32_t aCommand, int32_t aNew) {
    const int32_t at = Find(aCommand);
    if (at < 0) return 0;
    iItems[at] = aNew;
    return 1;
}

// Both places are looked up before either is written, so a swap with one item absent changes
// nothing.
int32_t CMenuList::Swap(int32_t aA, int32_t aB) {
    const int32_t a = Find(aA), b = Find(aB);
    if (a < 0 || b < 0) return 0;
    iItems[a] = aB;
    iItems[b] = aA;
    return 1;
}

// A full list stays as it is. The callers here ignore the result, so items beyond 100 are dropped
// silently.
int32_t CMenuList::Append(int32_t aCommand) {
    if (iCount >= KMaxItems) return 0;
    iItems[iCount++] = aCommand;
    return 1;
}

// Zeroes the places as well as the count, so ItemAt on an index past the end but below KMaxItems
// reads 0 and no old command.
void CMenuList::Clear() {
    std::memset(iItems, 0, sizeof iItems);
    iCount = 0;
}

// Appends the tokens of the line in order, without clearing first; that lets an include add
// another line's items in the middle of the list by recursion. Includes must not form a circle, as
// nothing else ends the recursion. An unknown name adds nothing. The line is chosen by the
// device's own model id, even when the factory picked the class by another model.
void CMenuList::LayDown(const char* aClassName) {
    const TListLine* line = FindLine(aClassName, iShowAll, Model());
    if (!line) return;
    for (int32_t i = 0; i < line->iTokenCount; ++i) {
        const TListToken& token = line->iTokens[i];
        if (token.iKind == KListInclude) {
            LayDown(token.iInclude);
            continue;
        }
        if (token.iKind == KListItem) {
            Append(token.iValue);
            continue;
        }
        bool holds;
        // The highest range is tested first, since 20000 would also pass the 10000 test. For
        // example, 10042 holds on model 42, while plain 42 asks for feature 42.
        if (token.iCondition >= 20000) {
            // The variant rule: 700012 on models 44 and 68 of the plain hardware.
            holds = OneOf(Model(), {44, 68}) && !iEnvironment.IsHardwareVariant();
        } else if (token.iCondition >= 10000) {
            holds = Model() == token.iCondition - 10000;
        } else {
            holds = Feature(token.iCondition) != 0;
        }
        // A false condition drops a KListOnly item without leaving a gap, while a KListChoice
        // yields exactly one of its two items.
        if (holds) Append(token.iValue);
        else if (token.iKind == KListChoice) Append(token.iOtherwise);
    }
}

// Any pass that looks for 19533 has to run before this one, because with the feature on the number
// is gone afterwards.
void CMenuList::ReplaceKeyboardItem() {
    if (Feature(KFeatureMultiKeyboards)) Replace(19533, 19532);
}

// Pads to multiples of iPageSize - 1: 12 items and 1 entry make 13, then two blanks make 15. A
// count of 0 still pads, while a negative count leaves the list unchanged. The padding loop ends
// on a full list only because KMaxItems, 100, is a multiple of 5; if either size changes, that
// must still hold, or Append fails forever.
void CMenuList::AppendExternalEntries() {
    if (!Feature(KFeatureSdk)) return;
    const int32_t registered = iEnvironment.ExternalMenuEntryCount();
    if (registered < 0) return;
    for (int32_t i = 0; i < registered && i < KMaxExternalEntries; ++i) {
        if (iCount >= KMaxItems) break;
        Append(KFirstExternalEntry + i);
    }
    while (iCount % (iPageSize - 1) != 0) Append(KBlank);
}

// ---- the passes of the main lists ---------------------------------------------------------------------

void CBasicMainMenuList::PlacePhoneFinder() {
    // Works on the show-all list only, and needs both items present: without hands-free, or on
    // models 3000 to 3999, 23196 and 700002 change places.
    if (!iShowAll || !Feature(KFeaturePhone)) return;
    if (!iEnvironment.SupportsHandsFree() || Between(Model(), 3000, 3999)) Swap(700002, 23196);
}

// Reads settings word 686 itself and not iShowAll. There are three outcomes: with neither modem
// nor phone the list is reworked at length, with hands-free it usually stays, and otherwise 23196
// takes the place of 700002, which moves to that of 23199.
void CBasicMainMenuList::AdaptToPhoneLink() {
    if (!Feature(KFeaturePhone) || !iEnvironment.SettingsWord(KWordShowAll)) return;
    const bool phone = iEnvironment.HasUsablePhone();
    if (!iEnvironment.HasDataModem() && !phone) {
        Replace(20200, 19542);
        // The old 700002 is overwritten before 23199 turns into 700002. In the reverse order the
        // first 700002 found could be the new one.
        Replace(700002, Feature(KFeatureQuillnote) ? 26000 : -1);
        Replace(23199, 700002);
        if (Contains(700031)) {
            Swap(700031, 19516);
        } else {
            // From here to the end of the branch items are pushed down a chain. Without 700031 and
            // 197782, the items 19516, 19662, 19538, 706655 become 700031, 700012, 19516, 19538:
            // 19516 takes the place of 19538, 700012 that of 19662, and 19538 returns in place of
            // 706655.
            Replace(19516, 700031);
            if (!Replace(197782, 19516)) Replace(19538, 19516);
        }
        if (!Replace(19662, 700012) && !Replace(197782, 700012)) Replace(19538, 700012);
        Replace(706655, 19538);
        return;
    }
    // Hands-free devices keep their list, except models 3000 to 3999 without a usable phone; those
    // got past the branch above because they have a data modem.
    if (iEnvironment.SupportsHandsFree() && !(Between(Model(), 3000, 3999) && !phone)) return;
    Replace(700002, 23196);
    Replace(23199, 700002);
}

// Only for the short list. The -33 it may leave in the place of 700002 is a marker that
// AdaptToModel later fills if 20200 is still there.
void CBasicMainMenuList::AdaptShortListToPhone() {
    if (iShowAll) return;
    const bool bluetooth = iEnvironment.HasBluetooth();
    const bool callControl = iEnvironment.HasCallControl();
    if (!bluetooth && !callControl) {
        Replace(20200, 700031);
        if (Contains(23199)) {
            Replace(700002, -33);
            Replace(23199, 700002);
        }
        Replace(19662, 19516);
        return;
    }
    // Bluetooth must be present here, since the case with neither link has returned. Without
    // feature 67, the items 20200, 700002, 23199 become 20200, -33, 700002.
    if (!iEnvironment.SupportsHandsFree() && !callControl && Contains(23199)) {
        Replace(700002, Feature(KFeaturePhone) ? 23196 : -33);
        Replace(23199, 700002);
    }
}

// Puts 26000 in the place of 19516 and moves 19516 on to the first item found of 19662, 197782 and
// 19538; the displaced item takes over 706655. So 19516, 19538, 706655 become 26000, 19516, 19538,
// and 706655 is the one that drops out.
void CBasicMainMenuList::AddMapCorrectionsItem() {
    if (!Feature(KFeatureQuillnote)) return;
    if (OneOf(Model(), {7, 22, 23, 26, 27, 29, 30, 37, 39, 40, 41, 42, 43, 44, 45, 49, 50, 51, 68, 69, 70})) return;
    Replace(19516, 26000);
    int32_t e = -1;
    for (int32_t candidate : {19662, 197782, 19538}) {
        if (Contains(candidate)) {
            e = candidate;
            break;
        }
    }
    // With none of the three items there, 19516 has no new place and stays replaced by 26000.
    if (e == -1) return;
    Replace(e, 19516);
    Replace(706655, e);
}

// Without feature 42 the music-related items are exchanged by model. The marker step at the end
// must follow, because the model branch can itself leave a -33.
void CBasicMainMenuList::AdaptToModel() {
    Replace(19600, 708001);
    if (!Feature(KFeatureMp3)) {
        const int32_t model = Model();
        if (OneOf(model, {10, 14, 15, 19, 21, 23, 25, 26, 37, 38, 39})) {
            Replace(23701, -33);
        } else if (OneOf(model, {29, 30, 42, 47})) {
            // nothing
        } else if (OneOf(model, {12, 16})) {
            Replace(19780, 19781);
        } else {
            // The display variant: 2901 yes, the other handheld products no,
            // others by the 240 x 320 screen; where it is no, the phone build
            // decides instead.
            int32_t variant;
            if (model == 2901) variant = 1;
            else if (OneOf(model, {3100, 3901, 3902}) || Between(model, 4001, 4005)) variant = 0;
            else variant = iEnvironment.ScreenWidth() == 240 && iEnvironment.ScreenHeight() == 320 ? 1 : 0;
            // Only a 0 is asked again. Model 3100 gets 0 above and 1 here; model 9 on a screen
            // other than 240 x 320 stays 0, so 23701 takes the place of 19780.
            if (!variant) variant = IsPhoneBuildDevice(model);
            if (variant) Replace(23701, 197782);
            else Replace(19780, 23701);
        }
    }
    // Fills the marked place: 20200, -33, 700002 become 19542, 20200, 700002. 20200 must be
    // overwritten before the marker, or the first 20200 found could be the new one.
    if (Contains(20200) && Contains(-33)) {
        Replace(20200, 19542);
        Replace(-33, 20200);
    }
}

// Compares the third and tenth items, hence the minimum of 10. If 20200 is third, it changes
// places with the tenth when that is a music item and music is usable, or when it is neither.
// After such a swap another item stands third, so a repeated call through Finish does not swap
// back.
void CBasicMainMenuList::PlaceMusicItem() {
    if (!Feature(KFeatureMp3) && !Feature(KFeatureIpod)) return;
    if (!iShowAll || iCount < 10) return;
    const int32_t a = iItems[2], b = iItems[9];
    const bool musicItem = OneOf(b, {19777, 19780, 19781});
    const bool usable = iEnvironment.IsMusicUsable();
    if (a == 20200 && musicItem == usable) Swap(20200, b);
}

// The order carries the result. AddMapCorrectionsItem must look for 197782 before AdaptToModel can
// bring one in from 23701, and Finish comes last because the music placement reads the tenth item
// as the earlier passes left it. The passes after AppendExternalEntries only exchange items, so
// its padding stays right.
void CBasicMainMenuList::Build() {
    PlacePhoneFinder();
    AdaptToPhoneLink();
    Hook2();
    AdaptShortListToPhone();
    AppendExternalEntries();
    AddMapCorrectionsItem();
    Hook3();
    AdaptToModel();
    ReplaceKeyboardItem();
    Finish();
}

// ---- the main-list families ------------------------------------------------------------------------------

void CDefaultMainMenuList::Construct() {
    LayDown("CDefaultMainMenuList");
    Build();
}
// Reads the table under the name CDefaultMainMenuList; a line under this class's own name would
// not be used.
void CPelmarMatlowMainMenuList::Construct() { CDefaultMainMenuList::Construct(); }
void CPXMobileMainMenuList::Construct() {
    LayDown("CPXMobileMainMenuList");
    Build();
}
// Takes the table line as it stands: no external entries and no phone or model passes. Only a
// later Finish can still place the music item.
void CClassicVantaMainMenuList::Construct() { LayDown("CClassicVantaMainMenuList"); }
void CPelmarVantaMainMenuList::Construct() { LayDown("CPelmarVantaMainMenuList"); }
void CPelmarSorelMainMenuList::Construct() {
    LayDown("CPelmarSorelMainMenuList");
    PlacePhoneFinder();
}
void CTavliskMainMenuList::Construct() {
    LayDown("CTavliskMainMenuList");
    Build();
}
void CTensolMainMenuList::Construct() {
    LayDown("CTensolMainMenuList");
    Build();
}
void COstevMainMenuList::Construct() {
    LayDown("COstevMainMenuList");
    Build();
}
void CMorvintalMainMenuList::Construct() {
    LayDown("CMorvintalMainMenuList");
    AppendExternalEntries();
}
// Does not call Build, which in this class is still the full run of passes.
void CWyrraMainMenuList::Construct() {
    LayDown("CWyrraMainMenuList");
    AppendExternalEntries();
}
void CKiswaneMainMenuList::Construct() {
    LayDown("CKiswaneMainMenuList");
    AppendExternalEntries();
}
void CPelmarFentMainMenuList::Construct() {
    LayDown("CPelmarFentMainMenuList");
    AppendExternalEntries();
}
// The base list is looked up under the name CPelmarFentMainMenuList.
void CZabirneMainMenuList::Construct() {
    // After the external entries, so that the swap never moves one of them.
    CPelmarFentMainMenuList::Construct();
    Swap(700002, 19662);
}
void CDunvekMainMenuList::Construct() {
    LayDown("CDunvekMainMenuList");
    Build();
}
void CHallundMainMenuList::Construct() {
    LayDown("CHallundMainMenuList");
    Build();
}
void CPocketPCMainMenuList::Construct() { LayDown("CPocketPCMainMenuList"); }

namespace {
// The route item first: 700021 while a route is ready, else 700004.
void PutRouteItemFirst(MMenuListEnvironment& aEnvironment, int32_t* aItems, int32_t aCount) {
    // Overwrites the first place instead of inserting, so it can run repeatedly, and whatever the
    // table puts first is lost. An empty list stays empty.
    if (aCount > 0) aItems[0] = aEnvironment.IsRouteReady() ? 700021 : 700004;
}
} // namespace

void CLorvitMainMenuList::Construct() { LayDown("CLorvitMainMenuList"); }
// Replaces the inherited music placement. Construct does not call it, so the first item is the
// table's until Finish runs.
void CLorvitMainMenuList::Finish() { PutRouteItemFirst(iEnvironment, iItems, iCount); }
void CTuvanMainMenuList::Construct() { LayDown("CTuvanMainMenuList"); }
void CTuvanMainMenuList::Finish() { PutRouteItemFirst(iEnvironment, iItems, iCount); }

// ---- preference lists ------------------------------------------------------------------------------------------

void CBasicPrefMenuList::EnsureGpsStatusItem() {
    // Calling this twice adds nothing, as the first test finds 700012. If absent, it takes the
    // place of 19544, which goes to the end: 19544, 19508 become 700012, 19508, 19544. Without
    // 19544 it is appended.
    if (Contains(700012)) return;
    if (Replace(19544, 700012)) Append(19544);
    else Append(700012);
}

void CBasicPrefMenuList::Adjust() {
    ReplaceKeyboardItem();
    Finish();
    EnsureGpsStatusItem();
}

void CBasicPrefMenuList::EndConstruction() {
    EnsureGpsStatusItem();
    ReplaceKeyboardItem();
}

// On the show-all list this uses up 706616, so it must run before AdaptToModel turns that number
// into -33; otherwise 19538 would not come in.
void CDefaultPrefMenuList::AddHeadsetItem() {
    if (Model() != 9) return;
    if (!iShowAll) {
        Replace(19508, 23200);
    } else {
        Replace(23555, 23200);
        Replace(706616, 19538);
    }
}

void CDefaultPrefMenuList::AdaptToModel() {
    AddHeadsetItem();
    Replace(7425521, 7425524);
    const int32_t model = Model();
    if (iShowAll) {
        // Two steps can chain. On model 9, 19521 becomes 700113 here and 700012 in the next step;
        // on model 20 it stays 700113, and EnsureGpsStatusItem has to add 700012.
        if (!OneOf(model, {12, 13, 16, 17, 22, 29, 30, 42})) {
            Replace(706616, -33);
            Replace(19521, 700113);
        }
        if (OneOf(model, {5, 9, 10, 12, 13, 14, 15, 16, 17, 22, 29, 30, 42})) Replace(700113, 700012);
    }
    // On the show-all list the swap needs a 706616 that the steps above have not replaced, else
    // nothing moves.
    if (model != 16 && model != 17 && iEnvironment.SettingsWord(795)) {
        if (!iShowAll) Replace(19533, 706616);
        else Swap(19510, 706616);
    }
}

// The model's pass must see 19533 before the keyboard exchange, because with settings word 795 the
// short list puts 706616 in its place.
void CDefaultPrefMenuList::Adjust() {
    AdaptToModel();
    ReplaceKeyboardItem();
}

void CDefaultPrefMenuList::Construct() {
    LayDown("CDefaultPrefMenuList");
    // The model's adaptation first, so that the GPS-status item it brings
    // is not added a second time.
    Adjust();
    EnsureGpsStatusItem();
}
void CPelmarMatlowPrefMenuList::Construct() { CDefaultPrefMenuList::Construct(); }
// Unlike the default class, does not make sure of 700012; it appears only if the table or the
// model's pass brings it.
void CPXMobilePrefMenuList::Construct() {
    LayDown("CPXMobilePrefMenuList");
    CDefaultPrefMenuList::Adjust();
}

void CClassicVantaPrefMenuList::Construct() {
    LayDown("CClassicVantaPrefMenuList");
    EndConstruction();
}
void CPelmarVantaPrefMenuList::Construct() {
    LayDown("CPelmarVantaPrefMenuList");
    EndConstruction();
}
void CPelmarSorelPrefMenuList::Construct() {
    LayDown("CPelmarSorelPrefMenuList");
    EndConstruction();
}
void CTavliskPrefMenuList::Construct() {
    LayDown("CTavliskPrefMenuList");
    ReplaceKeyboardItem();
    EnsureGpsStatusItem();
}
void CTensolPrefMenuList::Construct() {
    LayDown("CTensolPrefMenuList");
    ReplaceKeyboardItem();
    EnsureGpsStatusItem();
}
// 700012 is not ensured at construction here, but the inherited Adjust adds it if called.
void COstevPrefMenuList::Construct() {
    LayDown("COstevPrefMenuList");
    ReplaceKeyboardItem();
}
void CMorvintalPrefMenuList::Construct() {
    LayDown("CMorvintalPrefMenuList");
    EndConstruction();
}
void CWyrraPrefMenuList::Construct() {
    LayDown("CWyrraPrefMenuList");
    EndConstruction();
}
void CKiswanePrefMenuList::Construct() {
    LayDown("CKiswanePrefMenuList");
    EndConstruction();
}
void CPelmarFentPrefMenuList::Construct() {
    LayDown("CPelmarFentPrefMenuList");
    EndConstruction();
}
void CQuessatPrefMenuList::Construct() {
    LayDown("CQuessatPrefMenuList");
    ReplaceKeyboardItem();
}
void CRiddoumPrefMenuList::Construct() {
    LayDown("CRiddoumPrefMenuList");
    ReplaceKeyboardItem();
}
void CDunvekPrefMenuList::Construct() {
    LayDown("CDunvekPrefMenuList");
    ReplaceKeyboardItem();
}
// Overrides the base version to leave out EnsureGpsStatusItem, so adjusting never adds 700012 to
// this list.
void CDunvekPrefMenuList::Adjust() {
    ReplaceKeyboardItem();
    Finish();
}
void CHallundPrefMenuList::Construct() {
    LayDown("CHallundPrefMenuList");
    ReplaceKeyboardItem();
}
void CHallundPrefMenuList::Adjust() {
    Finish();
    ReplaceKeyboardItem();
}
void CZabirnePrefMenuList::Construct() {
    LayDown("CZabirnePrefMenuList");
    ReplaceKeyboardItem();
}
void CLorvitPrefMenuList::Construct() {
    LayDown("CLorvitPrefMenuList");
    AppendExternalEntries();
    ReplaceKeyboardItem();
}
// The keyboard exchange keeps the count, so the padding made with the external entries remains
// valid.
void CTuvanPrefMenuList::Construct() {
    LayDown("CTuvanPrefMenuList");
    AppendExternalEntries();
    ReplaceKeyboardItem();
}
void CPocketPCPrefMenuList::Construct() {
    LayDown("CPocketPCPrefMenuList");
    EndConstruction();
}

// ---- services lists ----------------------------------------------------------------------------------------------

int32_t CBasicServicesMenuList::SafetyAlertsItem() {
    return Feature(KFeatureDangerZonesCameras) ? 730510102 : 7305101;
}

void CBasicServicesMenuList::Adjust() {
    ReplaceKeyboardItem();
    Finish();
}

// Finish runs at construction and again later; without Clear each run would append the items once
// more.
void CNoModemServicesMenuList::Finish() {
    Clear();
    for (int32_t item : {20200, SafetyAlertsItem(), 43013}) Append(item);
}

void CExternalModemServicesMenuList::Finish() {
    Clear();
    for (int32_t item : {706655, SafetyAlertsItem(), iEnvironment.IsMapInNorthAmerica() ? 43013 : 44010, 19663})
        Append(item);
}

void CExternalModemLimitedServicesMenuList::Construct() {
    Clear();
    for (int32_t item : {20200, 706655, SafetyAlertsItem()}) Append(item);
}

// Keeps the three items Construct laid down, which must therefore have run, and renews only the
// rest: six items for a map in North America, five elsewhere. The safety-alerts item stays as
// chosen at construction.
void CExternalModemLimitedServicesMenuList::Finish() {
    iCount = 3;
    for (int32_t i = 3; i < KMaxItems; ++i) iItems[i] = 0;
    if (iEnvironment.IsMapInNorthAmerica()) Append(43013);
    Append(44010);
    Append(7304000);
}

// The list it lays down has six items, so it is normally renewed. One that has grown to nine or
// more is kept: with feature 248, AppendExternalEntries pads six items to at least 10, and
// clearing would lose the entries.
void CInternalModemServicesMenuList::Finish() {
    if (iCount >= 9) return;
    Clear();
    for (int32_t item : {20200, 45000, 43013, Feature(KFeatureRuzevuBuddies) ? 7304000 : SafetyAlertsItem(), 706655,
                         19663})
        Append(item);
}

// ---- map-correction lists -------------------------------------------------------------------------------------------

void CDefaultCorrectMapErrorMenuList::Construct() {
    // The map is asked once, at construction; a cached list does not follow a later change of map.
    for (int32_t item : {26064, 26065, 26066, 26105, 26110, 26079, 26090}) Append(item);
    if (!iEnvironment.IsMapInChina()) Append(26069);
    AppendExternalEntries();
}

void CSimpleCorrectMapErrorMenuList::Construct() {
    for (int32_t item : {26064, 26065, 26066, 26079, 26090, 26069}) Append(item);
    AppendExternalEntries();
}

// 26120 belongs between 26110 and 26079, hence the two loops. The list has 14 items, or 15 with
// feature 160, before external entries.
void CFlatCorrectMapErrorMenuList::Construct() {
    for (int32_t item : {26064, 26065, 26066, 26105, 26110}) Append(item);
    if (Feature(KFeatureHalbrinRoundabout)) Append(26120);
    for (int32_t item : {26079, 26090, 26070, 26071, 26075, 26072, 26073, 26074, 26076}) Append(item);
    AppendExternalEntries();
}

// ---- the factory -------------------------------------------------------------------------------------------------------

CMenuFactory::CMenuFactory(MMenuListEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}

// The lists hold a reference to the environment, so they go first.
CMenuFactory::~CMenuFactory() {
    Destroy();
    delete iEnvironment;
}

// Pointers handed out earlier are invalid after this; callers must ask for the lists again.
void CMenuFactory::Destroy() {
    Set(iMainList, nullptr);
    Set(iPrefList, nullptr);
    Set(iServicesList, nullptr);
    Set(iCorrectionList, nullptr);
}

// Takes ownership of aList. Setting the list a slot already holds does not delete it, and a null
// leaves the slot empty, so the next request tries again.
CMenuList* CMenuFactory::Set(CMenuList*& aSlot, CMenuList* aList) {
    if (aSlot != aList) delete aSlot;
    aSlot = aList;
    return aList;
}

int32_t CMenuFactory::TableModel(int32_t aModel) {
    const int32_t model = aModel == -1 ? iEnvironment->ModelId() : aModel;
    // The change also applies to a 45 passed by the caller. It leads to other classes, for example
    // CQuessatPrefMenuList instead of CTuvanPrefMenuList.
    if (model == 45 && iEnvironment->WellKnownFileExists(KFileAltModel)) return 44;
    return model;
}

// Asks about the device itself, so on a phone build the caller's aModel does not affect the main
// and preference lists. A running script turns this off.
int32_t CMenuFactory::IsPhoneBuild() {
    return IsPhoneBuildDevice(iEnvironment->ModelId()) && !iEnvironment->IsScriptRunning();
}

namespace {

// Gives every class the same function signature, so the tables can hold plain pointers. Construct
// is called once the object is complete, so that its virtual calls reach T.
template <class T>
CMenuList* Make(MMenuListEnvironment& aEnvironment, int32_t aShowAll) {
    CMenuList* list = new T(aEnvironment, aShowAll);
    if (list) list->Construct();
    return list;
}

using TMaker = CMenuList* (*)(MMenuListEnvironment&, int32_t);

// An initializer_list does not own its numbers. The table is static, which keeps them, and the row
// pointers FindFamily returns, valid.
struct TFamily {
    std::initializer_list<int32_t> iModels;
    TMaker iMain;
    TMaker iPref;
};

// The model table; a model it does not name takes the default.
const TFamily* FindFamily(int32_t aModel) {
    static const TFamily KFamilies[] = {
        {{2, 3, 5}, &Make<CPelmarVantaMainMenuList>, &Make<CPelmarVantaPrefMenuList>},
        {{7}, &Make<CClassicVantaMainMenuList>, &Make<CClassicVantaPrefMenuList>},
        {{9, 20}, &Make<CPelmarMatlowMainMenuList>, &Make<CPelmarMatlowPrefMenuList>},
        {{10, 11, 14, 15, 19, 21, 38}, &Make<CPelmarSorelMainMenuList>, &Make<CPelmarSorelPrefMenuList>},
        {{12, 13}, &Make<CTavliskMainMenuList>, &Make<CTavliskPrefMenuList>},
        {{16, 17}, &Make<CTensolMainMenuList>, &Make<CTensolPrefMenuList>},
        {{22, 30}, &Make<COstevMainMenuList>, &Make<COstevPrefMenuList>},
        {{23, 37}, &Make<CMorvintalMainMenuList>, &Make<CMorvintalPrefMenuList>},
        {{25}, &Make<CWyrraMainMenuList>, &Make<CWyrraPrefMenuList>},
        {{26}, &Make<CKiswaneMainMenuList>, &Make<CKiswanePrefMenuList>},
        {{27}, &Make<CPelmarFentMainMenuList>, &Make<CPelmarFentPrefMenuList>},
        {{39, 40, 44, 68}, &Make<CPelmarFentMainMenuList>, &Make<CQuessatPrefMenuList>},
        {{49}, &Make<CPelmarFentMainMenuList>, &Make<CRiddoumPrefMenuList>},
        {{29}, &Make<CDunvekMainMenuList>, &Make<CDunvekPrefMenuList>},
        {{41}, &Make<CZabirneMainMenuList>, &Make<CZabirnePrefMenuList>},
        {{42}, &Make<CHallundMainMenuList>, &Make<CHallundPrefMenuList>},
        {{43}, &Make<CLorvitMainMenuList>, &Make<CLorvitPrefMenuList>},
        {{45, 50, 51, 69, 70}, &Make<CTuvanMainMenuList>, &Make<CTuvanPrefMenuList>},
    };
    for (const TFamily& family : KFamilies)
        for (int32_t model : family.iModels)
            if (model == aModel) return &family;
    return nullptr;
}

} // namespace

// A cached list is returned whatever the arguments say; a new aShowAll or aModel takes effect only
// after the slot is emptied.
CMenuList* CMenuFactory::MainList(int32_t aShowAll, int32_t aModel) {
    if (iMainList) return iMainList;
    MMenuListEnvironment& e = *iEnvironment;
    TMaker make;
    const int32_t model = TableModel(aModel);
    if (IsPhoneBuild()) {
        make = &Make<CPXMobileMainMenuList>;
    } else if (model == 5000) {
        make = &Make<CPocketPCMainMenuList>;
    } else if (const TFamily* family = model < 5000 ? FindFamily(model) : nullptr) {
        make = family->iMain;
    } else {
        // The range is tested on the device's own id, not on aModel. A device with id 2500 gets
        // the Pocket PC list; one with id 6000 gets the Vanta list.
        make = Between(e.ModelId(), 2000, 2999) ? &Make<CPocketPCMainMenuList> : &Make<CPelmarVantaMainMenuList>;
    }
    return Set(iMainList, make(e, aShowAll));
}

// The null for models 16 and 17 is not cached, so the feature is asked again at the next request.
CMenuList* CMenuFactory::PrefList(int32_t aShowAll, int32_t aModel) {
    if (iPrefList) return iPrefList;
    MMenuListEnvironment& e = *iEnvironment;
    TMaker make;
    const int32_t model = TableModel(aModel);
    if (IsPhoneBuild()) {
        make = &Make<CPXMobilePrefMenuList>;
    } else if (model == 5000) {
        make = &Make<CPocketPCPrefMenuList>;
    } else if (const TFamily* family = model < 5000 ? FindFamily(model) : nullptr) {
        // The Tensol family has a preference menu only with feature 21.
        if ((model == 16 || model == 17) && !e.IsFeatureOn(KFeatureRaveverod)) return nullptr;
        make = family->iPref;
    } else {
        make = Between(e.ModelId(), 2000, 2999) ? &Make<CPocketPCPrefMenuList> : &Make<CPelmarVantaPrefMenuList>;
    }
    return Set(iPrefList, make(e, aShowAll));
}

// Has no phone-build case. Models not named below keep the external-modem list, and 42 is decided
// by feature 181.
CMenuList* CMenuFactory::ServicesList(int32_t aShowAll, int32_t aModel) {
    if (iServicesList) return iServicesList;
    MMenuListEnvironment& e = *iEnvironment;
    const int32_t model = TableModel(aModel);
    TMaker make = &Make<CExternalModemServicesMenuList>;
    if (OneOf(model, {23, 26, 27, 34, 36})) make = &Make<CExternalModemLimitedServicesMenuList>;
    else if (OneOf(model, {39, 40, 44, 49, 68})) make = &Make<CNoModemServicesMenuList>;
    else if (model == 42)
        make = e.IsFeatureOn(KFeatureInternalModem) ? &Make<CInternalModemServicesMenuList>
                                                    : &Make<CNoModemServicesMenuList>;
    else if (OneOf(model, {29, 41})) make = &Make<CInternalModemServicesMenuList>;
    return Set(iServicesList, make(e, aShowAll));
}

// Feature 123 outranks the model. TableModel is not needed, as it only turns 45 into 44 and
// neither is tested here. The show-all flag is passed as 0 because these classes do not read it.
CMenuList* CMenuFactory::CorrectMapErrorList(int32_t aModel) {
    if (iCorrectionList) return iCorrectionList;
    MMenuListEnvironment& e = *iEnvironment;
    const int32_t model = aModel == -1 ? e.ModelId() : aModel;
    TMaker make = &Make<CDefaultCorrectMapErrorMenuList>;
    if (e.IsFeatureOn(KFeatureSimpleHalbrin)) make = &Make<CSimpleCorrectMapErrorMenuList>;
    else if (model == 42 || model == 49) make = &Make<CFlatCorrectMapErrorMenuList>;
    return Set(iCorrectionList, make(e, 0));
}
