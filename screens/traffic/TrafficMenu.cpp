/*
 * Runs the traffic menu: picks which commands to show, draws them with a status line, and carries
 * each one out as a chain of steps. Start keeps the caller's record, chooses the list and hands
 * the first step to Dispatch, which either does the work or opens another gadget with a code.
 * ChildResult takes such a code when that gadget is done and usually sends the next step back to
 * Dispatch. The parameter blocks for opened gadgets are mostly members, because ChildResult reads
 * the answers from them later. The result for the caller goes into iAnswer of the record, so it
 * must be written before the menu closes.
 */
#include "screens/traffic/TrafficMenu.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceManager.h"
#include "device/HardwareMonitor.h"
#include "device/PDDevice.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"
#include "screens/mainmenu/MainMenuRecords.h"
#include "screens/traffic/TrafficScreensBridge.h"
#include "screens/traffic/TrafficScreensInstall.h"
#include "traffic/receiver/RdsTmcTuner.h"
#include "tracking/GpsTracker.h"
#include "traffic/store/TrafficManager.h"
#include "traffic/store/TrafficOnRoute.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KFeatureHighDetail = 21;
constexpr int32_t KFeatureSpokenTraffic = 37;
constexpr int32_t KFeatureStartOnMenu = 120;
constexpr int32_t KFeatureTunerStations = 121;
constexpr int32_t KFeatureKeepWords = 128;
constexpr int32_t KFeatureReplanner = 145;
constexpr int32_t KFeature198 = 198;
constexpr int32_t KFeature204 = 204;

// These are indices into CGameSettings, read with SettingsWord and mostly written with SetWord. A
// write changes the setting in memory, and SaveSettingsSoon has to be called separately where it
// should be saved.
constexpr int32_t KWordTutorialShown = 12;
constexpr int32_t KWordTrafficOn = 72;
constexpr int32_t KWord384 = 384, KWord385 = 385, KWordTrafficForced = 390;
constexpr int32_t KWordLeftHanded = 675;
// Word 825 holds a frequency in hundredths, so 101.7 is kept as 10170. Word 818 holds a number of
// minutes, and word 817 is set to 1 when the user has entered one and to 0 when the user declined.
constexpr int32_t KWordMinimiseOnPrefs = 813, KWordAskFrequency = 814, KWordFrequencySet = 817,
                  KWordFrequency = 818, KWordPlanParameter = 820, KWordTunedFrequency = 825, KWordTunerMenu = 834;

constexpr int32_t KGadgetTutorial = 10, KGadgetQuestion = 24, KGadgetMapBrowser = 26, KGadgetEntry = 35,
                  KGadgetTrafficPrefs = 83, KGadgetTrafficInfo = 84, KGadgetPlanRoute = 315,
                  KGadgetHomeWork = 316, KGadgetReplanner = 318;
constexpr int32_t KMainMenu = 1;
constexpr int32_t KPageHomeWork = 67;

// The items of the table: (command, text, second text, icons with feature
// 21 on: first, second; off: first, second).
struct TRow {
    int32_t iCommand;
    const char* iText;
    const char* iSecondText;
    // The outer index picks the first or the second face, and the inner pair holds the two
    // arguments of MakeImageId. A first number below 0 means that this face has no image.
    int32_t iOn[2][2];
    int32_t iOff[2][2];
};
// Rows are found by command, so their order here has no effect on the menu; the lists below decide
// the order. A row with a second text can show another face when its state is 1.
constexpr TRow KRows[] = {
    {6000001, "StrEnableTraffic", "StrDisableTraffic", {{480, 1}, {480, 0}}, {{454, 10}, {454, 9}}},
    {6000002, "StrUpdateTraffic", nullptr, {{480, 12}, {-1, -1}}, {{454, 15}, {-1, -1}}},
    {6000003, "StrTrafficRouteInfo", nullptr, {{488, 0}, {-1, -1}}, {{488, 0}, {-1, -1}}},
    {6000004, "StrSpeakTrafficNow", "StrStopSpeakingTraffic", {{480, 6}, {480, 5}}, {{476, 9}, {476, 8}}},
    {6000005, "StrMinimiseDelays", nullptr, {{480, 10}, {-1, -1}}, {{454, 13}, {-1, -1}}},
    {6000006, "StrTrafficPrefs", nullptr, {{480, 4}, {-1, -1}}, {{454, 12}, {-1, -1}}},
    {6000007, "StrBrowseMap", nullptr, {{480, 3}, {-1, -1}}, {{454, 11}, {-1, -1}}},
    {6000008, "StrGuidedTour", nullptr, {{447, 9}, {-1, -1}}, {{447, 9}, {-1, -1}}},
    {6000009, "StrRDSTMCTuneStation", nullptr, {{486, 6}, {-1, -1}}, {{486, 6}, {-1, -1}}},
    {6000010, "StrRDSTMCFindStation", nullptr, {{486, 10}, {-1, -1}}, {{486, 10}, {-1, -1}}},
    {6000011, "StrViewTrafficRegRoute", nullptr, {{480, 9}, {-1, -1}}, {{481, 2}, {-1, -1}}},
    {6000012, "StrHelp", nullptr, {{459, 10}, {-1, -1}}, {{459, 10}, {-1, -1}}},
};

// The lists are cut into pages of six. Values below 100 are page switches and not rows of the
// table, so a list with two pages needs 34 at index 5, the last place of the first page. Moving an
// entry across index 5 moves it to the other page.
constexpr int32_t KListA[] = {6000005, 6000011, 6000003, 6000007, 6000006, 6000004};
constexpr int32_t KListB[] = {6000001, 6000007, 6000002, 6000012, 6000006, 34,
                              6000005, 6000011, 6000002, 6000003, 6000004, 35};
// Differs from list B in one place: index 10 holds 6000006 in place of 6000004, for the case where
// traffic cannot be spoken.
constexpr int32_t KListC[] = {6000001, 6000007, 6000002, 6000012, 6000006, 34,
                              6000005, 6000011, 6000002, 6000003, 6000006, 35};
constexpr int32_t KListD[] = {6000005, 6000011, 6000003, 6000007, 6000006, 6000009};
// Has ten entries, so the second page starts at index 6 and shows four items, the last of them the
// switch 35.
constexpr int32_t KListE[] = {6000005, 6000011, 6000003, 6000004, 6000009, 34, 6000006, 6000007, 6000012, 35};
constexpr int32_t KListF[] = {6000005, 6000011, 6000003, 6000007, 6000006};

// A null name gives -1, which the menu treats as "no text". Rows without a second text depend on
// this.
int32_t TextOf(const char* aName) { return aName ? StringNumberOfName(aName) : -1; }

// Only the first number of the pair is tested, so {-1, -1} gives -1 and MakeImageId is not called
// for it.
int32_t Image(const int32_t aPair[2]) {
    return aPair[0] < 0 ? -1 : CAnyGadget::MakeImageId(aPair[0], aPair[1]);
}

// The tutorial takes its topic as the parameter itself.
TGadgetRecord Topic(int32_t aTopic) { return TGadgetRecord::Value(aTopic); }

std::string Utf8(const Tdes& aText) {
    char out[1100] = {};
    aText.ToUtf8(out, sizeof out);
    return out;
}

}  // namespace

// Clears aOut first, so an unknown command returns 0 with a default item and nothing left from an
// earlier call. It also returns 0 when the first text has no number, although the icons are then
// already filled in.
int32_t GetTrafficMenuItem(int32_t aCommand, int32_t aHighDetail, TTrafficMenuItem& aOut) {
    aOut = TTrafficMenuItem();
    for (const TRow& row : KRows) {
        if (row.iCommand != aCommand) continue;
        const auto& icons = aHighDetail ? row.iOn : row.iOff;
        aOut.iIcon = Image(icons[0]);
        aOut.iSecondIcon = Image(icons[1]);
        aOut.iText = TextOf(row.iText);
        aOut.iSecondText = TextOf(row.iSecondText);
        return aOut.iText >= 0 ? 1 : 0;
    }
    return 0;
}

// Points aOut at one of the constant tables above and returns its length. The table lives as long
// as the program, so the caller must not free it. A value that is none of A to E gives list F.
int32_t TrafficMenuListItems(int32_t aList, const int32_t*& aOut) {
    switch (aList) {
        case ETrafficListA: aOut = KListA; return int32_t(std::size(KListA));
        case ETrafficListB: aOut = KListB; return int32_t(std::size(KListB));
        case ETrafficListC: aOut = KListC; return int32_t(std::size(KListC));
        case ETrafficListD: aOut = KListD; return int32_t(std::size(KListD));
        case ETrafficListE: aOut = KListE; return int32_t(std::size(KListE));
        default: aOut = KListF; return int32_t(std::size(KListF));
    }
}

// The tests run in order of priority. High detail decides first and ignores the receiver; next
// comes an attached receiver, and the lists B and C are left for the case with neither. With no
// high detail, a receiver, word 834 set and feature 121 off the answer is list E, whether or not
// traffic can be spoken.
int32_t ChooseTrafficMenuList(int32_t aHighDetail, int32_t aSpeakable, int32_t aReceiver, int32_t aWord834,
                              int32_t aFeature121) {
    if (aHighDetail) return aSpeakable ? ETrafficListA : ETrafficListF;
    if (aReceiver) {
        if (aWord834) return aFeature121 ? ETrafficListD : ETrafficListE;
        return aSpeakable ? ETrafficListA : ETrafficListF;
    }
    return aSpeakable ? ETrafficListB : ETrafficListC;
}

CTrafficMenuGadget::CTrafficMenuGadget(CGameEnvironment* aEnvironment) : CGenericIconMenuGadget(aEnvironment) {
    iClassName = "CTrafficMenuGadget";
    iInfo.iMode = 2;
    iInfo.iIncident = 0;
    iInfo.iResult = 0;
    iInfo.iWord4 = -2;
}

// ---- the state the items depend on ------------------------------------------------------------

CTrafficManager* CTrafficMenuGadget::Manager() const { return GetTrafficManager(); }

int32_t CTrafficMenuGadget::IsStarted() const {
    CTrafficManager* manager = Manager();
    return manager && manager->IsStarted() ? 1 : 0;
}

// Answers 0 without an environment, so a caller that gets 1 also knows that iEnvironment is not
// null.
int32_t CTrafficMenuGadget::HasUsableRoute() const {
    return iEnvironment && iEnvironment->HasRouteWithInstructions() ? 1 : 0;
}

// Route types 3 and 4 are the excluded ones. A missing route, fewer than two nodes or missing
// settings give 0 as well, so a 0 does not prove that there is a route; ItemState tests
// HasUsableRoute beside it.
int32_t CTrafficMenuGadget::IsRouteModeExcluded() const {
    CRoute* route = iEnvironment ? iEnvironment->GetRoute() : nullptr;
    if (!route || route->NodeCount() < 2 || !route->Settings()) return 0;
    const int32_t type = route->Settings()->RouteType();
    return type == 3 || type == 4 ? 1 : 0;
}

int32_t CTrafficMenuGadget::IsReceiverAttached() const {
    CHardwareMonitor* monitor = iEnvironment ? iEnvironment->GetHardwareMonitor() : nullptr;
    return monitor && monitor->IsTmcReceiverAttached() ? 1 : 0;
}

// Feature 37 is enough by itself; otherwise the selected voice has to be a computer voice. The
// answer decides between lists A and F and between B and C.
int32_t CTrafficMenuGadget::IsSpeakable() const {
    if (IsFeatureEnabled(KFeatureSpokenTraffic)) return 1;
    CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr;
    return voices && voices->IsComputerVoiceSelected() ? 1 : 0;
}

int32_t CTrafficMenuGadget::IsNorthAmerica() const {
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    return map && map->IsNorthAmericanMap() ? 1 : 0;
}

// The answer is 0 for a usable item with its first face, 1 for a usable item with its second face
// and 2 for a disabled item. BuildPage turns these numbers into what is drawn.
int32_t CTrafficMenuGadget::ItemState(int32_t aCommand) {
    CTrafficManager* manager = Manager();
    const int32_t started = IsStarted();
    // The order of the tests matters: IsStarted gives 1 only when there is a manager, so manager
    // is not dereferenced while it is null.
    const int32_t routeTraffic = started && HasUsableRoute() && !IsRouteModeExcluded() && manager->IsReceiving();
    switch (aCommand) {
        case KTrafficEnable: return SettingsWord(KWordTrafficForced) || SettingsWord(KWordTrafficOn) ? 1 : 0;
        // An update by hand is offered only while traffic is started and no receiver is attached.
        case KTrafficUpdate: return started && !IsReceiverAttached() ? 0 : 2;
        case KTrafficRouteInfo:
        case KTrafficSpeak:
        case KTrafficMinimiseDelays: return routeTraffic ? 0 : 2;
        case KTrafficPrefs:
        case KTrafficBrowseMap:
        case KTrafficGuidedTour:
        case KTrafficTuneStation:
        case KTrafficFindStation: return started ? 0 : 2;
        case KTrafficHomeWork: return started || (iRecord && iRecord->iMenu.iPage == KPageHomeWork) ? 0 : 2;
        default: return 0;
    }
}

// Fills the four places in the order icon, text, second icon, second text, whatever the state of
// the item. For an unknown command they hold the defaults and the return value is 0.
int32_t CTrafficMenuGadget::ItemFace(int32_t aCommand, int32_t aFace[4]) {
    TTrafficMenuItem item;
    const int32_t known = GetTrafficMenuItem(aCommand, IsFeatureEnabled(KFeatureHighDetail), item);
    aFace[0] = item.iIcon;
    aFace[1] = item.iText;
    aFace[2] = item.iSecondIcon;
    aFace[3] = item.iSecondText;
    return known;
}

// ---- pages ------------------------------------------------------------------------------------

void CTrafficMenuGadget::ChooseList() {
    // The choice is stored in iList and stays fixed until this runs again. A change of voice,
    // receiver or settings therefore reaches the pages only through Rebuild or a new Start.
    iList = ChooseTrafficMenuList(IsFeatureEnabled(KFeatureHighDetail), IsSpeakable(), IsReceiverAttached(),
                                  SettingsWord(KWordTunerMenu), IsFeatureEnabled(KFeatureTunerStations));
}

// Copies at most six commands of the current page and returns how many. List E gives six on the
// first page and four on the second; a list of six entries gives none on the second.
int32_t CTrafficMenuGadget::PageCommands(int32_t* aOut, int32_t aMax) const {
    const int32_t* items = nullptr;
    const int32_t count = TrafficMenuListItems(iList, items);
    const int32_t first = CurrentPage() == KPageSecond ? 6 : 0;
    int32_t n = 0;
    for (int32_t i = first; i < count && i < first + 6 && n < aMax; ++i) aOut[n++] = items[i];
    return n;
}

// Four cases are tried in order: traffic not started, receiving with a usable route, old provider
// data with a usable route, and otherwise the manager's own status text. The order matters, since
// the later cases use the manager without testing it again.
void CTrafficMenuGadget::BuildStatusTitle() {
    iStatusTitle.SetLength(0);
    CTrafficManager* manager = Manager();
    const auto text = [this](const char* aName) { return Tptr(GetText(TextOf(aName))); };
    Tptr unused;
    if (!manager || !manager->IsStarted()) {
        iStatusTitle.Copy(text("StrTrafficDataNone"));
    } else if (manager->IsReceiving() && iEnvironment->GetGpsTracker() && HasUsableRoute()) {
        CTrafficScreensBridge* screens = InstalledTrafficScreens();
        CRouteBase* route = screens ? screens->Reader().Route() : nullptr;
        // Counts the incidents only if the screens bridge gives a route and the manager has a
        // store. Otherwise n stays 0 and the text for no incidents is used.
        const int32_t n = route && manager->Store() ? CountIncidentsAhead(*route, screens->Reader().Vehicle()) : 0;
        Tbuf<256> d;
        if (n == 0) d.Copy(text("StrMapIncidents0"));
        else if (n == 1) d.Copy(text("StrMapIncidents1"));
        else FillText(text("StrMapIncidentsN"), {n}, d);
        // The delay shown is the sum of both parts, and h is the historic share of it. With t = 7
        // and h = 3 the total reads 10 minutes, and after a bar the 3 historic minutes follow;
        // with h = 0 that last part is left out.
        int32_t t = 0, h = 0;
        manager->GetRouteDelay(t, h);
        if (t + h > 0) {
            Tbuf<64> delay;
            FillText(Tptr("%d %s"), {t + h, text("StrUnitMin")}, delay);
            FillText(text("StrTotalDelay"), {delay}, iStatusTitle);
            iStatusTitle.Append(Tptr(", "));
            iStatusTitle.Append(d);
            if (h > 0) {
                Tbuf<128> historic;
                FillText(Tptr("|%s, %d %s"), {text("StrTotalHistoricDelayShort"), h, text("StrUnitMin")}, historic);
                iStatusTitle.Append(historic);
            }
        } else {
            iStatusTitle.Copy(text("StrRouteNoDelay"));
            // With no delay and no incidents the line stays at the one text, without an added
            // count of zero.
            if (n > 0) {
                iStatusTitle.Append(Tptr(", "));
                iStatusTitle.Append(d);
            }
        }
    } else if (manager->IsProviderDataOld() && HasUsableRoute()) {
        iStatusTitle.Copy(text("StrRetrievingInfo"));
    } else {
        std::string status = manager->StatusText();
        if (status.size() > 511) status.resize(511);
        iStatusTitle.CopyFromUtf8(unused, status.c_str());
    }
    // BuildPage passes this UTF-8 copy to SetMessageText, so it has to be refreshed in every case
    // above, which is why it stands after the branches.
    iStatusTitle.ToUtf8(iStatusTitleUtf8, sizeof iStatusTitleUtf8);
}

void CTrafficMenuGadget::BuildPage() {
    // Unless feature 128 is on, words 384 and 385 are set back to 0 each time a page is built, not
    // just when the menu opens.
    if (!IsFeatureEnabled(KFeatureKeepWords)) {
        if (CGameSettings* settings = GetSettings()) {
            (*settings)[KWord384] = 0;
            (*settings)[KWord385] = 0;
        }
    }
    // Any page number other than the second counts as the first, so there is always exactly one
    // other page to switch to.
    const int32_t page = CurrentPage() == KPageSecond ? KPageSecond : KPageFirst;
    const int32_t other = page == KPageSecond ? KPageFirst : KPageSecond;
    BeginItems(-1, other, other);
    const int32_t highDetail = IsFeatureEnabled(KFeatureHighDetail);
    SetTitle(TextOf(highDetail ? "StrRAVeverod" : "StrPelmarTraffic"), TextOf("StrBack"), 0);
    SetTitleColourScheme(1);
    // Has to come before SetMessageText, which is given the buffer filled here.
    BuildStatusTitle();
    SetMessageText(iStatusTitleUtf8);
    const int32_t model = CPDDevice::Instance().ModelId();
    if (model >= 3000 && model <= 3999) SetExtraButtons(TextOf("StrSelect"), -1);
    // Six places match the limit given to PageCommands and the page size used there. A larger page
    // needs all three changed together.
    int32_t commands[6];
    const int32_t n = PageCommands(commands, 6);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t command = commands[i];
        // Commands of the table start at 6000001, so a value below 100 can only be one of the page
        // switches 34 and 35. They have no row and no state and are never disabled.
        if (command < 100) {
            // A page switch: the theme's arrow and no text.
            const int32_t texts[5] = {-1, -1, -1, -1, -1};
            AddItem(command, MakeImageId(0, 25), texts);
            continue;
        }
        TTrafficMenuItem item;
        GetTrafficMenuItem(command, highDetail, item);
        const int32_t state = ItemState(command);
        const int32_t texts[5] = {item.iText, -1, -1, -1, -1};
        // The second face needs both state 1 and a second text that was found. If that face has no
        // icon of its own, the first icon is kept with the second text.
        if (state == 1 && item.iSecondText >= 0) {
            const int32_t second[5] = {item.iSecondText, -1, -1, -1, -1};
            AddItem(command, item.iSecondIcon >= 0 ? item.iSecondIcon : item.iIcon, second);
        } else {
            AddItem(command, item.iIcon, texts);
        }
        // DisableItem is not told which item is meant, so it has to follow directly after the
        // AddItem it belongs to.
        if (state == 2) DisableItem();
    }
}

// The base class draws first, so that the level indicator lands on top of the bar. It is centred
// vertically and set 22 in from one side: for a bar from 0 to 320, x is 22, or 298 when word 675
// is set. Nothing is added while traffic is not started.
void CTrafficMenuGadget::DrawTitleBar(const TRect& aRect) {
    CGenericIconMenuGadget::DrawTitleBar(aRect);
    if (!IsStarted()) return;
    const int32_t y = (aRect.top + aRect.bottom) / 2;
    const int32_t x = SettingsWord(KWordLeftHanded) ? aRect.right - 10 - 12 : aRect.left + 10 + 12;
    DrawLevelIndicator(TPoint(x, y), 0);
}

// Chooses the list again before setting the page, since the page is cut from iList. The second
// page is kept only when iWord11 of the record is non-zero and the record names that page;
// otherwise the menu goes back to the first.
void CTrafficMenuGadget::Rebuild() {
    ChooseList();
    const int32_t keep = iRecord && iRecord->iMenu.iWord11;
    SetPage(keep && iRecord->iMenu.iPage == KPageSecond ? KPageSecond : KPageFirst);
}

void CTrafficMenuGadget::ReturnToFirstPage() {
    if (CurrentPage() == KPageSecond) SetPage(KPageFirst);
}

// ---- start and the sequence ------------------------------------------------------------------

const std::type_info& CTrafficMenuGadget::RecordType() const { return typeid(TParamsTrafficMenu); }

// The record stays with the caller and is kept by pointer, so it must outlive the menu. Without a
// record the menu closes at once.
void CTrafficMenuGadget::Start(void* aParameters) {
    iRecord = static_cast<TParamsTrafficMenu*>(aParameters);
    if (!iRecord) {
        CloseMenu();
        return;
    }
    // A menu closed without a result thus reports 0, whatever the record held before.
    iRecord->iAnswer = 0;
    // The menu state lives inside the caller's record, so the page corrected below is changed
    // there too.
    iMenuState = &iRecord->iMenu;
    CTrafficManager* manager = Manager();
    // The address is kept only to be compared in Update and is never dereferenced, so it does no
    // harm if that connection has gone by then.
    iConnection = manager ? static_cast<const void*>(manager->ConnectionInUse()) : nullptr;
    if (iMenuState->iPage != KPageSecond) iMenuState->iPage = KPageFirst;
    ChooseList();
    Prepare();
    // Comes last because the step may open another gadget or close the menu, and both need the
    // list and the preparation above. A command of -1 means the normal opening; another value runs
    // that command directly.
    Dispatch(iRecord->iCommand == -1 ? KStepStart : iRecord->iCommand);
}

void CTrafficMenuGadget::Update() {
    CGenericIconMenuGadget::Update();
    // The traffic connection changed since the pages were built: back to
    // the first page.
    CTrafficManager* manager = Manager();
    const void* connection = manager ? static_cast<const void*>(manager->ConnectionInUse()) : nullptr;
    if (connection != iConnection) {
        // Stored before the page changes, so that one change of connection sends the user back
        // once and not on each update.
        iConnection = connection;
        ReturnToFirstPage();
    }
}

void CTrafficMenuGadget::OnBack() {
    CloseMenu();
}

// Does nothing when another gadget is the current one, so a late call cannot close something that
// lies on top of the menu.
void CTrafficMenuGadget::CloseMenu() {
    if (iController && iController->CurrentGadget() == this) Close();
}

// Without settings the value is dropped silently.
void CTrafficMenuGadget::SetWord(int32_t aWord, int32_t aValue) {
    if (CGameSettings* settings = GetSettings()) (*settings)[aWord] = aValue;
}

void CTrafficMenuGadget::SaveSettingsSoon(int32_t aMinutes) {
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(aMinutes);
}

void CTrafficMenuGadget::Flash(const char* aText, int32_t aDuration) { FlashTextById(TextOf(aText), aDuration); }

// Builds the question in the member iQuestion, replacing the one before. ChildResult reads the
// answer from there, so no other question may be prepared in between.
void CTrafficMenuGadget::OpenQuestion(int32_t aFlags, int32_t aMessage, int32_t aTitle, const char* aText,
                                      int32_t aCode) {
    iQuestion = TParamsQueryGadget();
    iQuestion.Init(0, aFlags, aMessage, aTitle, aText, nullptr, nullptr);
    OpenGadget(KGadgetQuestion, &iQuestion, aCode);
}

// Starts traffic first if needed and then queries the provider. It does not touch word 72, the on
// and off setting.
void CTrafficMenuGadget::AskForUpdate() {
    CTrafficManager* manager = Manager();
    if (!manager) return;
    if (!manager->IsStarted()) {
        manager->Start();
        Flash("StrTrafficEnabled", 1500);
    }
    manager->ProviderQuery12(2);
}

// Runs one step. Steps call each other through here and may come back before the outer call ends,
// so the branches return right after handing on. An unknown step does nothing.
void CTrafficMenuGadget::Dispatch(int32_t aStep) {
    CTrafficManager* manager = Manager();
    switch (aStep) {
        // Switching goes directly ahead while traffic is started. Otherwise it first passes the
        // check in KStepCanShow, which may ask the user something or refuse.
        case KTrafficEnable: Dispatch(IsStarted() ? KStepSwitch : KStepEnable); return;
        // These commands need no preparation here, so they go straight to ChildResult, which does
        // the work or opens the gadget.
        case KTrafficUpdate:
        case KTrafficRouteInfo:
        case KTrafficPrefs:
        case KTrafficHomeWork: ChildResult(aStep); return;
        case KTrafficSpeak: return;  // nothing to do here
        case KTrafficGuidedTour:
        case KTrafficHelp: {
            // The receiver adds 100 to the topic: the tour is 1500 or 1600 and the help 1501 or
            // 1601.
            const int32_t topic = (aStep == KTrafficGuidedTour ? 1500 : 1501) + (IsReceiverAttached() ? 100 : 0);
            OpenGadget(KGadgetTutorial, Topic(topic), aStep);
            return;
        }
        case KTrafficMinimiseDelays: {
            CRoute* route = iEnvironment ? iEnvironment->GetRoute() : nullptr;
            // The type of the present route is put into word 820 before the planning gadget opens.
            // Without a route or its settings the word keeps its old value.
            if (route && route->Settings()) SetWord(KWordPlanParameter, route->Settings()->RouteType());
            ChildResult(KTrafficMinimiseDelays);
            return;
        }
        case KTrafficBrowseMap:
            // Clears the answer of an earlier visit, since ChildResult looks at iReturnLocation
            // when the map closes.
            iMapBrowse.Reset();
            iMapBrowse.iShowTraffic = 1;
            OpenGadget(KGadgetMapBrowser, &iMapBrowse, KTrafficBrowseMap);
            return;
        case KTrafficTuneStation: {
            CRDSTMCTuner* tuner = manager ? manager->GetTuner() : nullptr;
            // A missing tuner counts as state 0, which shows a message and leaves the menu open.
            // State 1 shows a message and closes, 2 and 3 ask for a frequency, and other states
            // just close.
            const int32_t state = tuner ? tuner->TuningState() : 0;
            if (state == 0) {
                Flash("StrTrafficInvalidParameter", 1500);
            } else if (state == 1) {
                Flash("StrTMCWrongReceiver", 1500);
                CloseMenu();
            } else if (state == 2 || state == 3) {
                iNumber = TParamsGenericInputGadget();
                iNumber.Reset(1);
                Tptr unused;
                iNumber.iTitle.CopyFromUtf8(unused, GetText(TextOf("StrRDSTMCPleaseEnterFreq")));
                iNumber.iHintTextId = TextOf("StrFreqPostfix");
                // The setting is in hundredths and the entry in whole units, so 10170 is offered
                // as 101.7. The limits are 87 and 108.
                iNumber.SetDecimalInput(87.0, 108.0, SettingsWord(KWordTunedFrequency) / 100.0, 1, 5, 1, '.');
                OpenGadget(KGadgetEntry, &iNumber, KTrafficTuneStation);
            } else {
                CloseMenu();
            }
            return;
        }
        case KTrafficFindStation: {
            CRDSTMCTuner* tuner = manager ? manager->GetTuner() : nullptr;
            const char* text = "StrRDSTMCContinueTuning";
            // Only a tuner that is already tuned gets a new command; otherwise just the message is
            // shown. The menu closes in both cases.
            if (tuner && tuner->IsTuned()) {
                tuner->SetFrequency(0);
                text = "StrRDSTMCTuneNext";
            }
            Flash(text, 1502);
            CloseMenu();
            return;
        }
        case KStepStart: {
            const TParamsMenuGadget& state = iRecord->iMenu;
            // The topic 4099 is shown only on an opening where both words are 0 and a connection
            // is active. Closing it leads to KStepStarted, the same step that is taken at once
            // without it.
            if (state.iWord10 == 0 && state.iWord11 == 0 && manager && manager->ActiveConnection()) {
                OpenGadget(KGadgetTutorial, Topic(4099), KStepStart);
                return;
            }
            Dispatch(KStepStarted);
            return;
        }
        case KStepStarted:
            // iPending names the step to run once the check has passed. It must be set before
            // KStepCanShow, which serves both opening the menu and switching traffic on.
            iPending = KStepShow;
            Dispatch(KStepCanShow);
            return;
        case KStepCanShow: {
            iQuestion = TParamsQueryGadget();
            std::string question;
            int32_t message = -1;
            // While traffic is started the manager is not asked, so the question stays empty and
            // the pending step runs at once.
            const int32_t allowed = IsStarted() || (manager && manager->CheckCanShowTraffic(&question, message));
            if (question.empty()) {
                if (message != -1) FlashTextById(message, 1500);
                if (allowed) Dispatch(iPending);
                else CloseMenu();
                return;
            }
            Tptr unused;
            iQuestionText.CopyFromUtf8(unused, question.c_str());
            // The question may be the name of a text or the text itself. If a number is found for
            // it, that number is used, otherwise the string as it stands.
            const int32_t id = TextOf(question.c_str());
            iQuestion.Init(0, 0, id, -1, id < 0 ? question.c_str() : nullptr, nullptr, nullptr);
            // With permission, closing the question runs the pending step without a second check.
            // Without it the code is KCloseCode, so the pending step is not reached.
            OpenGadget(KGadgetQuestion, &iQuestion, allowed ? KStepCanShow : KCloseCode);
            return;
        }
        case KStepShow: Dispatch(KStepRebuild); return;
        case KStepRebuild: {
            if (IsFeatureEnabled(KFeatureStartOnMenu) && manager) manager->Start();
            CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
            const int32_t moving = tracker && tracker->GetSpeed() > 0;
            if (SettingsWord(KWordTutorialShown) == 0 && !moving && !HasUsableRoute()) {
                // Set before the tutorial opens. Closing it returns to KStepRebuild, and with the
                // word still 0 the same tutorial would open again and again instead of the menu.
                SetWord(KWordTutorialShown, 1);
                OpenGadget(KGadgetTutorial, Topic(IsReceiverAttached() && !IsNorthAmerica() ? 1600 : 1500), KStepTutorial);
                return;
            }
            Rebuild();
            return;
        }
        case KStepSwitch: {
            // Toggles the setting itself and does not look at whether the manager is running.
            const int32_t on = SettingsWord(KWordTrafficOn) ? 0 : 1;
            SetWord(KWordTrafficOn, on);
            SaveSettingsSoon(15);
            if (on) {
                Flash("StrTrafficEnabled", 1500);
                // Started before the update step, so that AskForUpdate finds traffic running and
                // does not show the same message again. The update step then closes the menu, as
                // switching off does.
                if (manager) manager->Start();
                Dispatch(KTrafficUpdate);
            } else {
                Flash("StrTrafficDisabled", 1500);
                if (manager) manager->Stop();
                CloseMenu();
            }
            return;
        }
        case KStepEnable:
            iPending = KStepEnableChecked;
            Dispatch(KStepCanShow);
            return;
        case KStepEnableChecked: Dispatch(KStepSwitch); return;
        case KStepAskFrequency:
            OpenQuestion(0, TextOf("StrAskUpdateMaxFrequency"), -1, nullptr, KStepAskFrequency);
            return;
        case KStepFrequency: {
            const bool wide = IsFeatureEnabled(KFeature198) && IsFeatureEnabled(KFeature204);
            // Both features together raise the shortest interval from 2 to 10 minutes. A stored
            // value of 5 is then offered as 10, so that the entry does not begin below its own
            // limit.
            const int32_t low = wide ? 10 : 2;
            iNumber = TParamsGenericInputGadget();
            iNumber.Reset(1);
            Tptr unused;
            iNumber.iTitle.CopyFromUtf8(unused, GetText(TextOf("StrUpdateFrequency")));
            iNumber.iHintTextId = TextOf("StrUnitMin");
            iNumber.SetNumberInput(low, 60, std::max(low, SettingsWord(KWordFrequency)));
            OpenGadget(KGadgetEntry, &iNumber, KStepFrequency);
            return;
        }
        case KStepRouteTraffic:
            // Three outcomes: without a usable route a notice, while receiving the traffic
            // information, and otherwise the manager's status as a question. Both questions end in
            // KStepQuestionClosed, which closes the menu.
            if (!HasUsableRoute()) {
                OpenQuestion(3, TextOf("StrNoRouteTraffic"), TextOf("StrPelmarTraffic"), nullptr, KStepQuestionClosed);
            } else if (manager && manager->IsReceiving()) {
                iInfo.iMode = 2;
                iInfo.iIncident = 0;
                iInfo.iResult = 0;
                iInfo.iWord4 = -2;
                OpenGadget(KGadgetTrafficInfo, &iInfo, KStepRouteTraffic);
            } else {
                const std::string status = manager ? manager->StatusText() : std::string();
                Tptr unused;
                iQuestionText.CopyFromUtf8(unused, status.c_str());
                iQuestion = TParamsQueryGadget();
                iQuestion.InitWithText(0, manager && manager->IsProviderDataOld() ? 2 : 3, TextOf("StrFmt"),
                                       TextOf("StrPelmarTraffic"), iQuestionText);
                OpenGadget(KGadgetQuestion, &iQuestion, KStepQuestionClosed);
            }
            return;
        case KStepAroundTraffic:
        case KStepMinimise:
            iPlan = TParamsPlanRoute();
            // The two steps share this code and differ only in the kind of plan. The caller's
            // iWord10 is passed along as the context, or 0 without a record.
            iPlan.iKind = aStep == KStepAroundTraffic ? TParamsPlanRoute::KAroundTraffic : TParamsPlanRoute::KMinimiseDelays;
            iPlan.iContext = iRecord ? iRecord->iMenu.iWord10 : 0;
            OpenGadget(KGadgetPlanRoute, &iPlan, KCloseCode);
            return;
        case KStepReplanner: OpenGadget(KGadgetReplanner, nullptr, KStepReplanner); return;
        default: return;
    }
}

// Continues after the gadget opened with this code. Dispatch also calls it directly for some
// commands, so a code such as KTrafficPrefs begins work here, while KStepPrefsClosed follows once
// that gadget has closed.
void CTrafficMenuGadget::ChildResult(int32_t aCode) {
    CTrafficManager* manager = Manager();
    switch (aCode) {
        case KTrafficUpdate:
            AskForUpdate();
            CloseMenu();
            return;
        case KTrafficRouteInfo: Dispatch(KStepRouteTraffic); return;
        case KTrafficMinimiseDelays: Dispatch(KStepMinimise); return;
        case KTrafficPrefs:
            // Remembers the setting before the preferences open; comparing it afterwards shows
            // whether the user has just turned it on.
            iWord813 = SettingsWord(KWordMinimiseOnPrefs);
            OpenGadget(KGadgetTrafficPrefs, nullptr, KStepPrefsClosed);
            return;
        case KTrafficBrowseMap:
            // Answer 2 is given only if a location came back and the main menu exists in the
            // controller. The menu closes either way.
            if (iMapBrowse.iReturnLocation && iController && iController->GetGadget(KMainMenu)) {
                if (iRecord) iRecord->iAnswer = 2;
            }
            CloseMenu();
            return;
        case KTrafficGuidedTour: Rebuild(); return;
        case KTrafficHelp: CloseMenu(); return;
        case KTrafficTuneStation: {
            // The receiver is tested again because it may have been detached while the entry was
            // open. Then, as after a cancel, nothing is tuned and the menu is rebuilt.
            if (!iNumber.iCancelled && IsReceiverAttached()) {
                const double f = std::atof(Utf8(iNumber.iText).c_str());
                // Rounds to one decimal and stores hundredths: "101.7" gives 1017 and then 10170.
                // Rounding matters because 101.7 has no exact binary form, and cutting off could
                // lose a tenth.
                const int32_t v = int32_t(std::lround(f * 10.0)) * 10;
                // The tuner is told, and the frequency kept in word 825.
                if (manager) manager->TuneReceiver(v);
                SetWord(KWordTunedFrequency, v);
                if (std::strcmp(GetText(1), "FR") == 0) {
                    ShowFlashMessage("Synchronisation...", 1500);
                } else {
                    Tbuf<256> text;
                    // Splits the hundredths for the message: 10170 gives 101 and 70, and 8750
                    // gives 87 and 50.
                    FillText(Tptr(GetText(TextOf("StrRDSTMCTuneFreq"))), {v / 100, v % 100}, text);
                    char utf8[512] = {};
                    text.ToUtf8(utf8, sizeof utf8);
                    ShowFlashMessage(utf8, 2000);
                }
                CloseMenu();
            } else {
                Rebuild();
            }
            return;
        }
        case KTrafficHomeWork:
            // Cleared so that the result of an earlier visit is not taken for a new one.
            iHomeWorkResult = 0;
            OpenGadget(KGadgetHomeWork, &iHomeWorkResult, KStepHomeWorkClosed);
            return;
        case KStepStart: Dispatch(KStepStarted); return;
        case KStepTutorial: Dispatch(KStepRebuild); return;
        case KStepCanShow: Dispatch(iPending); return;
        case KStepPrefsClosed: {
            const int32_t now = SettingsWord(KWordMinimiseOnPrefs);
            // Plans anew only when the setting went from off to on during the visit; one that was
            // already on changes nothing. HasUsableRoute also ensures that iEnvironment is not
            // null in the next line.
            if (now && !iWord813 && HasUsableRoute()) {
                if (CPlanningHandler* planner = iEnvironment->GetPlanningHandler()) planner->MinimiseTrafficDelays(1);
            }
            if ((!IsReceiverAttached() || IsNorthAmerica()) && SettingsWord(KWordAskFrequency) &&
                !IsFeatureEnabled(KFeatureHighDetail)) {
                Dispatch(KStepAskFrequency);
                // Leaves before the replanner step, which the branches for the question and the
                // number take up later. Going on here would open a second gadget over the
                // question.
                return;
            }
            if (IsReceiverAttached() && !SettingsWord(KWordTunerMenu)) Rebuild();
            if (IsFeatureEnabled(KFeatureReplanner)) Dispatch(KStepReplanner);
            return;
        }
        case KStepAskFrequency:
            if (iQuestion.iAnswerAffirmative) {
                Dispatch(KStepFrequency);
                return;
            }
            // Declining clears word 817 but leaves the minutes in word 818, so they are offered
            // again the next time.
            SetWord(KWordFrequencySet, 0);
            SaveSettingsSoon(15);
            if (IsFeatureEnabled(KFeatureReplanner)) Dispatch(KStepReplanner);
            else Rebuild();
            return;
        case KStepFrequency:
            if (iNumber.iCancelled) {
                // A cancelled entry goes back to the question and not to the menu, and no setting
                // is changed.
                Dispatch(KStepAskFrequency);
                return;
            }
            SetWord(KWordFrequencySet, 1);
            SetWord(KWordFrequency, iNumber.GetNumber());
            SaveSettingsSoon(15);
            if (IsFeatureEnabled(KFeatureReplanner)) Dispatch(KStepReplanner);
            else Rebuild();
            return;
        case KStepQuestionClosed: CloseMenu(); return;
        case KStepRouteTraffic:
            // Result 0 means nothing is left to plan: the caller gets answer 3 and the menu
            // closes. Result 1 plans around the traffic, and any other value minimises the delays.
            if (iInfo.iResult == 0) {
                if (iRecord) iRecord->iAnswer = 3;
                CloseMenu();
            } else if (iInfo.iResult == 1) {
                Dispatch(KStepAroundTraffic);
            } else {
                Dispatch(KStepMinimise);
            }
            return;
        case KStepHomeWorkClosed:
            if (iHomeWorkResult == 1) {
                Rebuild();
            } else {
                // The numbers are translated for the caller: 2 becomes answer 1 and the rest
                // become 0. Result 1 does not get here, since it returns to the menu.
                if (iRecord) iRecord->iAnswer = iHomeWorkResult == 2 ? 1 : 0;
                CloseMenu();
            }
            return;
        case KStepEnableChecked:
        case KStepShow: Dispatch(aCode); return;
        case KStepReplanner: Rebuild(); return;
        default: (void)manager; return;
    }
}
