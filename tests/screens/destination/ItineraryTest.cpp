// The itinerary list and its menu on the real navigator: 47 stops add
// through the location selector and 48 refuse; a stop without a name takes
// the address found at its point; Back on an itinerary of waypoints asks
// whether the last one is the destination; the menu's item states; the
// toll warning of a leg on a drawn map with a toll road; navigation along
// the next leg on Monaco; a stop shown through the map browser; the ".itn"
// files: the 64-file limit, the default name made safe, the overwrite
// question, files written, listed, read back and deleted (the file list and
// the map browser stand in for their own screens).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/ItineraryScreens.h"
#include "screens/destination/places/PlaceCommon.h"
#include "search/Itinerary.h"
#include "search/LocationLists.h"
#include "tests/screens/destination/DestinationTestSupport.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/QueryDialog.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace itinerary_test {

using namespace desttest;
using destination::Text;

namespace {

constexpr int32_t KQuery = 24;
constexpr int32_t KInput = 35;
constexpr int32_t KSelector = 27;
constexpr int32_t KFileList = 13;
constexpr int32_t KMapBrowser = 26;
using C = CBrowseItinerary;
using M = CMenuItinerary;

// The file list (its own screen comes with the document viewers): it
// chooses the file it is told, after checking the record it was given.
class CFileListStandIn : public CAnyGadget {
public:
    explicit CFileListStandIn(CGameEnvironment* aEnvironment) : CAnyGadget(aEnvironment, 1) {}
    const std::type_info& RecordType() const override { return typeid(TParamsBrowseFiles); }
    void Start(void* aParameters) override {
        auto* record = static_cast<TParamsBrowseFiles*>(aParameters);
        iKind = record ? record->iDirectoryKind : -1;
        iType = record ? record->iFileType : -1;
        iFlags = record ? record->iFlags : -1;
        if (record) record->iChosenPath.CopyZ(iChoose.c_str());
        Close();
    }
    void Prepare() override {}
    static inline std::string iChoose;
    static inline int32_t iKind = 0, iType = 0, iFlags = 0;
};
CGadget* NewFileList(CGameEnvironment& aEnvironment) { return new CFileListStandIn(&aEnvironment); }

// The map browser (a screen group of its own): it keeps the record it was
// opened with and, when told, hands a place back as its Done would.
class CMapBrowserStandIn : public CAnyGadget {
public:
    explicit CMapBrowserStandIn(CGameEnvironment* aEnvironment) : CAnyGadget(aEnvironment, 1) {}
    const std::type_info& RecordType() const override { return typeid(TParamsMapBrowseGadget); }
    void Start(void* aParameters) override {
        auto* record = static_cast<TParamsMapBrowseGadget*>(aParameters);
        iOpened = true;
        if (record) {
            iCentre = record->iCentre;
            iMode = record->iMode;
            iScale = record->iScale;
            if (iHandBack) {
                record->iReturnLocation = 1;
                record->iResult.SetPosition(record->iCentre, 0, nullptr);
            }
        }
        Close();
    }
    void Prepare() override {}
    static inline bool iOpened = false, iHandBack = false;
    static inline TPoint iCentre;
    static inline int32_t iMode = -1, iScale = 0;
};
CGadget* NewMapBrowser(CGameEnvironment& aEnvironment) { return new CMapBrowserStandIn(&aEnvironment); }

// A path of the system's with the host's separators.
std::string OsPath(const Tdes& aPath) {
    std::string path = Utf8(aPath);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

struct TItineraryUi {
    explicit TItineraryUi(const TOptions& aOptions = TOptions()) : iUi(aOptions) {
        if (!iUi.Started()) return;
        iUi.Ui()->SetStartPosition(742000, 4373500);
        iUi.Frames(3);
        Settings()[6] = 1;  // the tutorial was seen
        Itinerary().SetCount(0);
    }
    CGameSettings& Settings() { return *iUi.Environment().GetSettings(); }
    CItinerary& Itinerary() { return Settings().iItinerary; }
    C* Open() {
        iUi.Open(C::KGadgetNumber, &iRecord, 23701);
        return iUi.Screen<C>(C::KGadgetNumber);
    }
    M* OpenMenu(int32_t aPage, int32_t aStop = -1) {
        iMenu.Reset();
        iMenu.iPage = aPage;
        iMenu.iStop = aStop;
        iUi.Open(M::KGadgetNumber, &iMenu, 5);
        return iUi.Screen<M>(M::KGadgetNumber);
    }
    CGenericQueryGadget* Query() { return iUi.Current() == KQuery ? iUi.Screen<CGenericQueryGadget>(KQuery) : nullptr; }
    void AddStops(int32_t aCount, uint32_t aFlags = KStopDestination) {
        for (int32_t i = 0; i < aCount; ++i) {
            Tbuf<32> name;
            name.Format("Stop %d", int(i + 1));
            Itinerary().AddStop(TPoint(741800 + 20 * i, 4373400 + 10 * i), name, aFlags);
        }
    }
    TDestinationUi iUi;
    TParamsBrowseItinerary iRecord;
    TParamsMenuItinerary iMenu;
};

}  // namespace

TEST(Itinerary, FortySevenStopsAddAndFortyEightRefuse) {
    TItineraryUi t;
    ASSERT_TRUE(t.iUi.Started()) << t.iUi.Error();
    t.AddStops(47);
    t.Settings().iFavourites.Add([&] {
        TLocation place;
        t.iUi.Environment().ResolveLocation(place, TPoint(742300, 4373800), 0, 0, nullptr, 0, 0);
        place.iTitle.CopyZ("Casino square");
        return place;
    }(), 0);
    C* list = t.Open();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ItemCount(), 47);
    EXPECT_EQ(list->ButtonText(2), Text("StrOptions"));
    EXPECT_EQ(list->ButtonText(3), Text("StrAdd"));
    // Add: the location selector, with the itinerary's record.
    list->OnButton3();
    t.iUi.Settle();
    ASSERT_EQ(t.iUi.Current(), KSelector);
    EXPECT_EQ(list->Selector().iTitleTextId, Text("StrItinerary"));
    EXPECT_EQ(list->Selector().iPromptKind, 3);
    EXPECT_EQ(list->Selector().iNeedMapLocation, 1);
    // The favourite, chosen from its list.
    t.iUi.Key('2');
    ASSERT_EQ(t.iUi.Current(), 25);
    t.iUi.Key(13);
    ASSERT_EQ(t.iUi.Current(), C::KGadgetNumber);
    ASSERT_EQ(t.Itinerary().Count(), 48);
    EXPECT_EQ(Utf8(t.Itinerary().Stop(47)->iName), "Casino square");
    EXPECT_EQ(list->ItemCount(), 48);
    // The 49th: the itinerary is full.
    list->OnButton3();
    t.iUi.Settle();
    ASSERT_NE(t.Query(), nullptr);
    EXPECT_EQ(t.Query()->Params()->iMessageText, Text("StrErrItineraryFull"));
    t.Query()->AnswerAffirmative();
    t.iUi.Settle();
    EXPECT_EQ(t.iUi.Current(), C::KGadgetNumber);
    EXPECT_EQ(t.Itinerary().Count(), 48);
    t.iUi.Picture("places-itinerary-full");
}

TEST(Itinerary, AStopWithoutANameTakesTheAddressAtItsPoint) {
    TItineraryUi t;
    ASSERT_TRUE(t.iUi.Started()) << t.iUi.Error();
    C* list = t.Open();
    ASSERT_NE(list, nullptr);
    TLocation unnamed;
    unnamed.SetPosition(TPoint(741606, 4372952), 0, nullptr);
    unnamed.iTitle.CopyZ("?");
    list->Selector().iCancelled = 0;
    list->Selector().iLocation = unnamed;
    list->ChildResult(C::KStepBase + C::EStepAdd);
    ASSERT_EQ(t.Itinerary().Count(), 1);
    const std::string name = Utf8(t.Itinerary().Stop(0)->iName);
    EXPECT_NE(name, "?");
    EXPECT_NE(name.find("Albert"), std::string::npos) << name;
    // A cancelled choice adds nothing.
    list->Selector().iCancelled = 1;
    list->ChildResult(C::KStepBase + C::EStepAdd);
    EXPECT_EQ(t.Itinerary().Count(), 1);
}

TEST(Itinerary, BackOnWaypointsAsksForTheFinalDestination) {
    TItineraryUi t;
    ASSERT_TRUE(t.iUi.Started()) << t.iUi.Error();
    t.AddStops(3, 0);  // waypoints only
    C* list = t.Open();
    ASSERT_NE(list, nullptr);
    t.iUi.Key(27);
    ASSERT_NE(t.Query(), nullptr);
    EXPECT_EQ(t.Query()->Params()->iMessageText, Text("StrAskFinalVia"));
    // Yes: the last stop becomes the destination, and navigation is offered.
    t.Query()->AnswerAffirmative();
    t.iUi.Settle();
    EXPECT_EQ(t.Itinerary().Stop(2)->iFlags & KStopDestination, KStopDestination);
    ASSERT_NE(t.Query(), nullptr);
    EXPECT_EQ(t.Query()->Params()->iMessageText, Text("StrItineraryStart"));
    EXPECT_EQ(Utf8(Tptr(t.Query()->Params()->iText[0])), "Stop 3");
    t.Query()->AnswerNegative();
    t.iUi.Settle();
    EXPECT_NE(t.iUi.Current(), C::KGadgetNumber);
    // No: the list closes and the stops stay waypoints.
    t.Itinerary().SetCount(0);
    t.AddStops(2, 0);
    t.Open();
    t.iUi.Key(27);
    ASSERT_NE(t.Query(), nullptr);
    t.Query()->AnswerNegative();
    t.iUi.Settle();
    EXPECT_EQ(t.Itinerary().Stop(1)->iFlags & KStopDestination, 0u);
    EXPECT_NE(t.iUi.Current(), C::KGadgetNumber);
}

TEST(Itinerary, MenuItemStatesAndStopEdits) {
    TItineraryUi t;
    ASSERT_TRUE(t.iUi.Started()) << t.iUi.Error();
    t.AddStops(3);
    t.Itinerary().AddStop(TPoint(235000, 4885000), Tbuf<16>("Far away"), KStopDestination);
    if (CData* map = t.iUi.Environment().GetMapData()) t.Itinerary().CheckAgainstMap(*map);
    ASSERT_NE(t.Itinerary().Stop(3)->iFlags & KStopOffMap, 0u);
    M* menu = t.OpenMenu(0, 0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->ItemState(M::KMoveUp), M::KStateDisabled);   // the first stop
    EXPECT_EQ(menu->ItemState(M::KMoveDown), M::KStateEnabled);
    EXPECT_EQ(menu->ItemState(M::KShowOnMap), M::KStateEnabled);
    menu->OnBack();
    menu = t.OpenMenu(0, 3);
    EXPECT_EQ(menu->ItemState(M::KMoveUp), M::KStateEnabled);
    EXPECT_EQ(menu->ItemState(M::KMoveDown), M::KStateDisabled);  // the last stop
    EXPECT_EQ(menu->ItemState(M::KShowOnMap), M::KStateDisabled);  // off the map
    // Move it up: the menu closes, the stop index follows the stop.
    menu->OnItemActivated(M::KMoveUp);
    t.iUi.Settle();
    EXPECT_EQ(t.iMenu.iStop, 2);
    EXPECT_EQ(Utf8(t.Itinerary().Stop(2)->iName), "Far away");
    // A destination becomes a waypoint; the first two visited.
    menu = t.OpenMenu(0, 0);
    menu->OnItemActivated(M::KStopKind);
    EXPECT_EQ(t.Itinerary().Stop(0)->iFlags & KStopDestination, 0u);
    menu = t.OpenMenu(0, 1);
    menu->OnItemActivated(M::KVisited);
    EXPECT_NE(t.Itinerary().Stop(0)->iFlags & KStopVisited, 0u);
    EXPECT_NE(t.Itinerary().Stop(1)->iFlags & KStopVisited, 0u);
    // The whole itinerary's page: navigate is offered while a stop is left.
    menu = t.OpenMenu(1);
    EXPECT_EQ(menu->ItemState(M::KNavigate), M::KStateEnabled);
    EXPECT_EQ(menu->ItemState(M::KSave), M::KStateEnabled);
    menu->OnItemActivated(M::KNavigate);
    EXPECT_EQ(t.iMenu.iAction, 1);
    t.Itinerary().SetCount(0);
    menu = t.OpenMenu(1);
    EXPECT_EQ(menu->ItemState(M::KNavigate), M::KStateDisabled);
    EXPECT_EQ(menu->ItemState(M::KSave), M::KStateDisabled);
    EXPECT_EQ(menu->ItemState(M::KNew), M::KStateDisabled);
    EXPECT_EQ(menu->ItemState(M::KLoad), M::KStateEnabled);
}

TEST(Itinerary, ShowOnMapOpensTheMapBrowserOnTheStop) {
    TItineraryUi t;
    ASSERT_TRUE(t.iUi.Started()) << t.iUi.Error();
    AddScreenClass(KMapBrowser, &NewMapBrowser);
    t.AddStops(3);
    M* menu = t.OpenMenu(0, 1);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->ItemState(M::KShowOnMap), M::KStateEnabled);
    CMapBrowserStandIn::iOpened = CMapBrowserStandIn::iHandBack = false;
    menu->OnItemActivated(M::KShowOnMap);
    t.iUi.Settle();
    ASSERT_TRUE(CMapBrowserStandIn::iOpened);
    EXPECT_EQ(CMapBrowserStandIn::iCentre, t.Itinerary().Stop(1)->iPoint);
    EXPECT_EQ(CMapBrowserStandIn::iMode, EMapBrowseShowPoint);
    EXPECT_EQ(CMapBrowserStandIn::iScale, 6);
    // Back from the map: the menu is shown again.
    EXPECT_EQ(t.iUi.Current(), M::KGadgetNumber);
    // A place handed back (the map's own navigation): every screen closes.
    CMapBrowserStandIn::iOpened = false;
    CMapBrowserStandIn::iHandBack = true;
    menu->OnItemActivated(M::KShowOnMap);
    t.iUi.Settle();
    EXPECT_TRUE(CMapBrowserStandIn::iOpened);
    EXPECT_NE(t.iUi.Current(), M::KGadgetNumber);
    EXPECT_NE(t.iUi.Current(), C::KGadgetNumber);
    CMapBrowserStandIn::iHandBack = false;
}

TEST(Itinerary, FilesSavedWithTheLimitTheSafeNameAndTheOverwriteQuestion) {
    TItineraryUi t;
    ASSERT_TRUE(t.iUi.Started()) << t.iUi.Error();
    AddScreenClass(KFileList, &NewFileList);
    Tbuf<512> folder;
    CFileManager::CreateDirectoryOfKind(11, folder);
    const Tbuf<512> dir(CFileManager::GetDirectoryPath(11));
    std::string osDir = Utf8(dir);
    for (char& c : osDir)
        if (c == '\\') c = '/';
    std::filesystem::create_directories(osDir);
    for (const auto& entry : std::filesystem::directory_iterator(osDir)) std::filesystem::remove(entry.path());
    // The default name: the last stop's, made safe for a file.
    t.Itinerary().AddStop(TPoint(742000, 4373500), Tbuf<64>("Place du Casino"), KStopDestination);
    t.Itinerary().AddStop(TPoint(742400, 4373900), Tbuf<64>("Av. d'Ostende 12/A: port?"), KStopDestination);
    M* menu = t.OpenMenu(1);
    ASSERT_NE(menu, nullptr);
    Tbuf<300> name;
    menu->DefaultSaveName(name);
    EXPECT_EQ(Utf8(name), "Av__d'Ostende_12_A__port_");
    // Saved under the default name: no question, the file is written.
    menu->Dispatch(M::KSave);
    t.iUi.Settle();
    ASSERT_EQ(t.iUi.Current(), KInput);
    EXPECT_EQ(Utf8(menu->NameEntry().iText), "Av__d'Ostende_12_A__port_");
    t.iUi.Key(13);
    const std::string first = osDir + "Av__d'Ostende_12_A__port_.itn";
    ASSERT_TRUE(std::filesystem::exists(first)) << first;
    EXPECT_EQ(t.iUi.FlashText(), "Av__d'Ostende_12_A__port_ added");
    std::ifstream in(first);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header.substr(0, 11), "ITINERARY 1");
    // A name typed with a folder in it stays in the itinerary folder.
    menu = t.OpenMenu(1);
    menu->Dispatch(M::KSave);
    t.iUi.Settle();
    ASSERT_EQ(t.iUi.Current(), KInput);
    t.iUi.Screen<CGenericInputGadget>(KInput)->InputText().CopyZ("../escape");
    t.iUi.Screen<CGenericInputGadget>(KInput)->Accept(0);
    t.iUi.Settle();
    EXPECT_FALSE(std::filesystem::exists(osDir + "../escape.itn"));
    EXPECT_TRUE(std::filesystem::exists(osDir + "___escape.itn"));
    // Under an existing name: the overwrite question; No keeps the file.
    menu = t.OpenMenu(1);
    menu->Dispatch(M::KSave);
    t.iUi.Settle();
    t.iUi.Screen<CGenericInputGadget>(KInput)->InputText().CopyZ("Av__d'Ostende_12_A__port_");
    t.iUi.Screen<CGenericInputGadget>(KInput)->Accept(0);
    t.iUi.Settle();
    ASSERT_NE(t.Query(), nullptr);
    EXPECT_EQ(t.Query()->Params()->iMessageText, Text("StrAskOverwrite"));
    t.Itinerary().AddStop(TPoint(742600, 4374000), Tbuf<16>("Third"), KStopDestination);
    t.Query()->AnswerNegative();
    t.iUi.Settle();
    ASSERT_EQ(t.iUi.Current(), M::KGadgetNumber);  // the menu stays
    menu->OnBack();
    t.iUi.Settle();
    CItinerary check;
    ASSERT_EQ(check.Load(Tbuf<600>(first.c_str())), 0);
    EXPECT_EQ(check.Count(), 2);
    // Yes overwrites it.
    menu = t.OpenMenu(1);
    menu->Dispatch(M::KSave);
    t.iUi.Settle();
    ASSERT_EQ(t.iUi.Current(), KInput);
    t.iUi.Screen<CGenericInputGadget>(KInput)->InputText().CopyZ("Av__d'Ostende_12_A__port_");
    t.iUi.Screen<CGenericInputGadget>(KInput)->Accept(0);
    t.iUi.Settle();
    ASSERT_NE(t.Query(), nullptr);
    t.Query()->AnswerAffirmative();
    t.iUi.Settle();
    EXPECT_EQ(OsPath(menu->FilePath()), first) << t.iUi.FlashText();
    ASSERT_EQ(check.Load(Tbuf<600>(first.c_str())), 0);
    EXPECT_EQ(check.Count(), 3);
    // 64 files: no more saving.
    for (int32_t i = 0; M::CountItineraryFiles() < 64; ++i) {
        std::ofstream(osDir + "filler" + std::to_string(i) + ".itn") << "ITINERARY 1\r\n";
    }
    EXPECT_EQ(M::CountItineraryFiles(), 64);
    menu = t.OpenMenu(1);
    menu->Dispatch(M::KSave);
    t.iUi.Settle();
    EXPECT_NE(t.iUi.Current(), KInput);
    EXPECT_EQ(t.iUi.FlashText(), Utf8(Tptr(menu->GetText(Text("StrMaxItinerariesReached")))));
    // Read back through the file list: the stops of the file.
    t.Itinerary().SetCount(0);
    CFileListStandIn::iChoose = first;
    menu = t.OpenMenu(1);
    menu->Dispatch(M::KLoad);
    t.iUi.Settle();
    EXPECT_EQ(CFileListStandIn::iKind, 11);
    EXPECT_EQ(CFileListStandIn::iType, 7);
    EXPECT_NE(CFileListStandIn::iFlags & 4, 0);
    ASSERT_EQ(t.Itinerary().Count(), 3);
    EXPECT_EQ(Utf8(t.Itinerary().Stop(1)->iName), "Av. d'Ostende 12/A: port?");
    EXPECT_EQ(OsPath(menu->FilePath()), first);
    // Loading over stops asks first; a damaged file is refused.
    std::ofstream(osDir + "damaged.itn") << "NOT AN ITINERARY\r\n";
    CFileListStandIn::iChoose = osDir + "damaged.itn";
    menu = t.OpenMenu(1);
    menu->Dispatch(M::KLoad);
    t.iUi.Settle();
    ASSERT_NE(t.Query(), nullptr);
    EXPECT_EQ(t.Query()->Params()->iMessageText, Text("StrErrItineraryClear"));
    t.Query()->AnswerAffirmative();
    t.iUi.Settle();
    EXPECT_EQ(t.iUi.FlashText(), "FILE ACCESS ERROR");
    EXPECT_EQ(t.Itinerary().Count(), 3);
    // Delete a file after its question.
    CFileListStandIn::iChoose = osDir + "filler0.itn";
    menu = t.OpenMenu(1);
    menu->Dispatch(M::KDeleteFile);
    t.iUi.Settle();
    EXPECT_EQ(CFileListStandIn::iFlags & 4, 0);
    ASSERT_NE(t.Query(), nullptr);
    t.Query()->AnswerAffirmative();
    t.iUi.Settle();
    EXPECT_FALSE(std::filesystem::exists(osDir + "filler0.itn"));
    EXPECT_EQ(M::CountItineraryFiles(), 64);  // the damaged one came after the 64
    // New: the itinerary is emptied after the question.
    menu = t.OpenMenu(1);
    menu->Dispatch(M::KNew);
    t.iUi.Settle();
    t.Query()->AnswerAffirmative();
    t.iUi.Settle();
    EXPECT_EQ(t.Itinerary().Count(), 0);
    EXPECT_EQ(menu->FilePath().Length(), 0);
    AddScreenClass(KFileList, nullptr);
}

TEST(Itinerary, NavigationPlansTheNextLeg) {
    TItineraryUi t;
    ASSERT_TRUE(t.iUi.Started()) << t.iUi.Error();
    // A waypoint and a destination across Monaco.
    t.Itinerary().AddStop(TPoint(742400, 4373900), Tbuf<16>("Via"), 0);
    t.Itinerary().AddStop(TPoint(743540, 4374480), Tbuf<16>("Larvotto"), KStopDestination);
    t.Itinerary().AddStop(TPoint(741606, 4372952), Tbuf<16>("Later"), KStopDestination);
    if (CData* map = t.iUi.Environment().GetMapData()) t.Itinerary().CheckAgainstMap(*map);
    t.iRecord.iStartNavigation = 1;
    t.Open();
    t.iUi.Settle();
    // With a position fix the leg is planned from the position at once; the
    // list closes with the planning running behind the driving view.
    ASSERT_TRUE(t.iUi.Environment().TrackerHasValidFix());
    EXPECT_NE(t.iUi.Current(), C::KGadgetNumber);
    for (int32_t i = 0; i < 600 && !t.iUi.Environment().HasRouteWithInstructions(); ++i) t.iUi.Frames(1);
    ASSERT_TRUE(t.iUi.Environment().HasRoute());
    EXPECT_EQ(t.Settings()[869], 86401);
    // The leg's end is the latest destination.
    CRecentDestinations& recents = t.Settings().iRecentDestinations;
    ASSERT_GE(recents.Count(), 1);
    EXPECT_EQ(Utf8(recents.Get(0)->iTitle), "Larvotto");
}

TEST(Itinerary, TollWarningOfTheLeg) {
    TOptions options;
    options.iDrawnGrid = "a   b   c   d   e\n\n        x\n";
    options.iDrawnWays = "ab primary toll name=Toll Road\nbcde primary name=Free Road\nx place=town name=Northtown\n";
    options.iWords = {{769, 1}};
    TItineraryUi t(options);
    ASSERT_TRUE(t.iUi.Started()) << t.iUi.Error();
    CData* map = t.iUi.Environment().GetMapData();
    ASSERT_NE(map, nullptr);
    // Stops on the toll road (the destination) and on the free road.
    // a at 7.41 E, 43.74 N; 100 m east is 124 units there.
    t.Itinerary().AddStop(TPoint(741000 + 995, 4374000), Tbuf<16>("Free"), 0);
    t.Itinerary().AddStop(TPoint(741000 + 124, 4374000), Tbuf<16>("Tolled"), KStopDestination);
    t.Itinerary().CheckAgainstMap(*map);
    C* list = t.Open();
    ASSERT_NE(list, nullptr);
    int32_t first = 0, destination = 0, last = 0;
    ASSERT_EQ(t.Itinerary().GetLeg(first, destination, last, 0, 0), 1);
    list->CollectRoadWarnings(first, last);
    EXPECT_EQ(list->Warnings()[C::ERoadToll] & C::KAtDestination, C::KAtDestination);
    EXPECT_EQ(list->Warnings()[C::ERoadToll] & C::KOnTheWay, 0);
    EXPECT_EQ(list->Warnings()[C::ERoadFerry], 0);
    // The question with the destination's text; the planner's word cleared.
    EXPECT_EQ(list->WarnRoad(C::ERoadToll), -1);
    t.iUi.Settle();
    ASSERT_NE(t.Query(), nullptr);
    EXPECT_EQ(t.Query()->Params()->iMessageText, Text("StrWarnTollDestination"));
    EXPECT_EQ(t.Settings()[771], 0);
    t.Query()->AnswerAffirmative();
    t.iUi.Settle();
    // A road kind the leg does not meet: its planner word 2 when enabled.
    t.Settings()[777] = 1;
    t.Settings()[779] = 0;
    EXPECT_EQ(list->WarnRoad(C::ERoadFerry), 0);
    EXPECT_EQ(t.Settings()[779], 2);
}

}  // namespace itinerary_test
