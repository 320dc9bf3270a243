// Local search on Monaco against the online services' stand-in, which
// answers from the map's own points of interest: the entry, the results
// list with its paging figures, the details page and its cache, the error
// query, the history kept across a restart, and a result chosen through the
// selector's record as a location on the map.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/geometry/MapDistance.h"
#include "poi/PoiSets.h"
#include "screens/destination/localsearch/LocalSearchEntry.h"
#include "screens/html/HtmlBrowserGadget.h"
#include "screens/destination/localsearch/LocalSearchService.h"
#include "screens/destination/localsearch/SearchResultStepper.h"
#include "screens/destination/localsearch/SearchResults.h"
#include "services/identity/RuzevuManager.h"
#include "tasks/LocalSearchTasks.h"
#include "screens/preferences/PreferenceScreens.h"
#include "tasks/TaskScreens.h"
#include "tests/screens/destination/DestinationTestSupport.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/services/ServiceStub.h"
#include "tests/support/ScreenClasses.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace local_search_screens_test {

using namespace localsearch;
using namespace desttest;

namespace {

std::string Str(const Tdes& aText) {
    Tbuf<8192> copy(aText);
    return copy.PtrZ();
}

std::string JsonText(const std::string& aText) {
    std::string out;
    for (char c : aText) {
        if (c == '"' || c == '\\') out += '\\';
        if (uint8_t(c) >= 0x20) out += c;
    }
    return out;
}

// The words the stand-in finds a category by.
const std::map<int32_t, std::string> KCategoryWords = {
    {7311, "fuel"}, {7321, "hospital"}, {7322, "police"}, {7326, "pharmacy"}, {7313, "parking"}, {7315, "restaurant"},
};

// Every named point of the map's own set, as the stand-in's places.
int32_t WriteMapPlaces(CGameEnvironment& aEnvironment, const std::string& aPath) {
    std::ofstream out(aPath);
    CPoiSets* sets = aEnvironment.GetPoiSets();
    if (!sets || sets->SetCount() == 0) return 0;
    int32_t written = 0;
    for (int32_t c = 0; c < sets->SetCategoryCount(0); ++c) {
        const TPoiCategoryRecord category = sets->SetCategory(0, c);
        for (int32_t b = 0; b < sets->BlockCount(0, c); ++b) {
            int32_t first = 0, count = 0;
            sets->BlockPoints(0, c, b, first, count);
            for (int32_t i = first; i < first + count; ++i) {
                TPoiSetPoint point;
                if (!sets->Point(0, i, point)) continue;
                const std::string text(point.iText, size_t(point.iTextBytes));
                const size_t bar = text.find('>');
                const std::string name = text.substr(0, bar);
                if (name.empty()) continue;
                const auto word = KCategoryWords.find(category.iId);
                out << "{\"id\": \"p" << i << "\", \"name\": \"" << JsonText(name) << "\", \"lon\": "
                    << point.iPosition.x << ", \"lat\": " << point.iPosition.y << ", \"phone\": \""
                    << JsonText(bar == std::string::npos ? "" : text.substr(bar + 1)) << "\", \"category\": \""
                    << (word != KCategoryWords.end() ? word->second : std::to_string(category.iId)) << "\"}\n";
                ++written;
            }
        }
    }
    return written;
}

constexpr int32_t KEnter = 13;
constexpr const char* KServiceKey = "K3yOf8Ch";
constexpr const char* KTokenKey = "T0kenK3y";
constexpr const char* KPreLoginKey = "Pr3L0gin";

// The navigator on Monaco with its online services on the stand-in: the
// deployment's keys and directory files written, the back end and local
// search switched on, the navigator started again on them.
class TOnlineUi {
public:
    explicit TOnlineUi(bool aPlaces, const std::string& aFeatures = "") {
        AddTaskScreenClasses();
        AddPreferenceScreenClasses();  // the wait screen and the services' error box
        AddHtmlScreenClasses();        // the details page
        if (!iUi.Started()) {
            iError = iUi.Error();
            return;
        }
        std::vector<std::string> arguments = {"--service-key", KServiceKey, "--token-key", KTokenKey,
                                              "--prelogin-key", KPreLoginKey};
        if (aPlaces) {
            const std::string places = iUi.Folder() + "/places.jsonl";
            iPlaces = WriteMapPlaces(iUi.Environment(), places);
            arguments.insert(arguments.end(), {"--places", places});
        }
        iStub = std::make_unique<services_test::TServiceStub>(arguments);
        if (iStub->Port() <= 0) {
            iError = "the stand-in did not start";
            return;
        }
        const std::string folder = iUi.Folder();
        test::WriteBytes(folder + "/servicekey.txt", std::string(KServiceKey) + "\n" + KTokenKey + "\n" + KPreLoginKey + "\n");
        test::WriteBytes(folder + "/servicediscovery.txt", iStub->HostAndPort() + "\n/proxy/directory.php\n");
        test::WriteBytes(folder + "/ambroskdiscovery.txt", iStub->HostAndPort() + "\n/services/directory.php\n");
        test::WriteDebugSettingsFile(folder + "/DebugSettings.ini", "[Features]\nAmbrosk=1\nPlimsey=1\n" + aFeatures);
        iWas = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        CDebugSettings::Unload();
        CFileExistsCache::Instance().Clear();
        if (!iUi.Restart()) {
            iError = iUi.Error();
            return;
        }
        if (!iUi.Environment().GetServicesManager() || !iUi.Environment().GetServicesIdentity()) {
            iError = "no back end after the restart";
            return;
        }
        // The stand-in derives the session's cipher key from the identity
        // the unit logs in with.
        CPXRuzevuManager& identity = *iUi.Environment().GetServicesIdentity();
        Tbuf<64> muid, imei, iccid, code;
        identity.GetMuid(muid);
        identity.GetImei(imei);
        identity.GetIccid(iccid);
        identity.GetOperator(code);
        iStub->Control("identity", "{\"MUID\": \"" + test::Bytes(muid) + "\", \"IMEI\": \"" + test::Bytes(imei) +
                                       "\", \"ICCID\": \"" + test::Bytes(iccid) + "\", \"OPERATOR\": \"" +
                                       test::Bytes(code) + "\"}");
        iReady = true;
    }
    ~TOnlineUi() {
        if (!iWas.empty()) std::filesystem::current_path(iWas);
        CDebugSettings::Unload();
    }
    // The classes added here are taken away with the world (declared
    // first: it looks before they are added, and goes last).
    test::TScopedScreenClasses iClasses;
    bool Ready() const { return iReady; }
    const std::string& Error() const { return iError; }
    TDestinationUi& Ui() { return iUi; }
    services_test::TServiceStub& Stub() { return *iStub; }
    int32_t Places() const { return iPlaces; }

    // Frames on the virtual clock, with real time for the transfers'
    // threads, until aDone holds (at most 20 s).
    template <class F> bool RunUntil(F&& aDone) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!aDone()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            iUi.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Until the wait screens of a back-end exchange are gone.
    bool RunWhileWaiting() {
        return RunUntil([this] {
            const int32_t current = iUi.Current();
            return current != 124 && current != 136 && current != 253 && current != 284;
        });
    }
    // The local-search calls the stand-in's back end answered, in order:
    // their deciphered arguments.
    std::vector<std::string> Searches() {
        std::vector<std::string> out;
        for (const std::string& line : iStub->Log()) {
            const size_t at = line.find("[16/session/ok {5:4,16:");
            if (at != std::string::npos) out.push_back(line.substr(at, line.find(']', at) - at));
        }
        return out;
    }

private:
    TDestinationUi iUi;
    std::unique_ptr<services_test::TServiceStub> iStub;
    std::filesystem::path iWas;
    std::string iError;
    int32_t iPlaces = 0;
    bool iReady = false;
};

}  // namespace

TEST(LocalSearchScreens, SearchOnMonacoPagesShowsDetailsAndNavigatesToAResult) {
    TOnlineUi online(true);
    ASSERT_TRUE(online.Ready()) << online.Error();
    ASSERT_GT(online.Places(), 50);
    TDestinationUi& ui = online.Ui();
    CGameEnvironment& environment = ui.Environment();

    // The service is ready for the map's country.
    CLocalSearchService* service = LocalSearchService(&environment);
    ASSERT_NE(service, nullptr);
    service->GetHistory().Clear();
    service->UpdateState(0);
    EXPECT_EQ(Str(service->CountryText()), "MCO");
    EXPECT_EQ(service->GetState(), CLocalSearchService::EStateReady);
    EXPECT_EQ(service->GetProviderChoice(), CLocalSearchService::EChoicePlaces);

    // The entry screen, as the selector opens it: an empty text searches nothing.
    TParamsLocationSelector selector;
    TParamsPlimseySearch record;
    record.iTitle = CPlimseySearchGadget::KTextTitle;
    record.iCentre = TPoint(742300, 4373500);  // the harbour
    record.iSelector = &selector;
    ui.Open(CPlimseySearchGadget::KGadgetNumber, &record, 1);
    auto* entry = ui.Screen<CPlimseySearchGadget>(CPlimseySearchGadget::KGadgetNumber);
    ASSERT_NE(entry, nullptr);
    entry->Confirm();
    EXPECT_EQ(ui.Current(), CPlimseySearchGadget::KGadgetNumber);

    // Petrol stations, nearest first, from the map's points (the keyboard
    // starts the text with a capital), asked behind the request task's
    // wait screen.
    ui.Type("fuel");
    EXPECT_EQ(Str(entry->Text()), "Fuel");
    entry->Confirm();
    EXPECT_EQ(ui.Current(), 124);
    EXPECT_NE(ui.Screen<CTask_PlimseyServiceCall>(CTask_PlimseyServiceCall::KGadgetNumber), nullptr);
    ASSERT_TRUE(online.RunWhileWaiting());
    auto* list = ui.Screen<CSearchResultGadget>(CSearchResultGadget::KGadgetNumber);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(ui.Current(), CSearchResultGadget::KGadgetNumber);
    ASSERT_GT(list->HeldCount(), 1);
    // A next page the first reply promised is fetched in the background:
    // let it come in before anything counts the stand-in's calls or the
    // results held, so that they do not depend on when its reply lands.
    ASSERT_TRUE(online.RunUntil([&] { return list->BackgroundPending() == 0; }));
    // The call went through the back end: directory, login, the session of
    // local search, then the search, its arguments deciphered by the
    // stand-in under the session key it handed out.
    const std::vector<std::string> searches = online.Searches();
    ASSERT_GE(searches.size(), 1u);
    EXPECT_NE(searches[0].find("{0:1,1:2,2:'Fuel',3:'MCO',4:'EN',5:" + std::to_string(list->Rows()) +
                               ",6:0,7:4373500,8:742300,9:true}"),
              std::string::npos)
        << searches[0];
    for (int32_t i = 1; i < list->HeldCount(); ++i)
        EXPECT_LE(list->Result(i - 1).iDistance, list->Result(i).iDistance) << i;
    // The distance agrees with one measured here from the result's point.
    EXPECT_NEAR(list->Result(0).iDistance,
                MapDistance(record.iCentre, TPoint(list->Result(0).iLongitude, list->Result(0).iLatitude)), 1);
    EXPECT_EQ(Str(service->GetHistory().Get(0)), "Fuel");
    EXPECT_EQ(Str(list->Title()), "Places 1-" + std::to_string(std::min(list->Rows(), list->HeldCount())) + " for Fuel");
    ui.Frames(2);  // drawn after the wait screen went
    ui.Picture("localsearch-results");

    // Details through the details task: asked once, shown in the HTML
    // browser; the second opening is served from the cache.
    auto details = [&] { return ui.Screen<CTask_PlimseyDetails>(CTask_PlimseyDetails::KGadgetNumber); };
    list->ShowDetails(0);
    ASSERT_TRUE(online.RunWhileWaiting());
    ASSERT_NE(details(), nullptr);
    EXPECT_EQ(details()->Requests(), 1);
    EXPECT_EQ(ui.Current(), CTask_PlimseyDetails::KHtmlGadget);
    const std::string page = Str(details()->Page());
    EXPECT_NE(page.find("<b>Category:</b> <x>fuel</x><br>"), std::string::npos) << page;
    EXPECT_NE(Str(details()->ShownText()).find("Category: fuel|Provider: stand-in places|"), std::string::npos) << Str(details()->ShownText());
    EXPECT_EQ(Str(details()->Title()), Str(list->Result(0).iName));
    ui.Frames(2);
    ui.Picture("localsearch-details");
    auto* browser = ui.Screen<CHtmlBrowserGadget>(CHtmlBrowserGadget::KGadgetNumber);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->HasDocument());
    browser->HandleCommand(98);  // its back button
    ui.Frames(2);
    EXPECT_EQ(ui.Current(), CSearchResultGadget::KGadgetNumber);
    // Only the details requests the stand-in answered count: the unit's
    // other online traffic (the message service's poll, the push channel)
    // comes when it comes.
    auto detailsAsked = [&] {
        int32_t n = 0;
        for (const std::string& search : online.Searches()) n += search.find("{5:4,16:{0:2,") != std::string::npos;
        return n;
    };
    const int32_t asked = detailsAsked();
    EXPECT_EQ(asked, 1);
    list->ShowDetails(0);
    ui.Frames(1);
    EXPECT_EQ(details()->Requests(), 1);
    EXPECT_EQ(detailsAsked(), asked);
    EXPECT_EQ(Str(details()->Page()), page);
    ui.Controller().CurrentGadget()->CloseWithResult(0);
    ui.Frames(2);
    EXPECT_EQ(ui.Current(), CSearchResultGadget::KGadgetNumber);

    // Choosing the nearest: shown first in the stepper beside the map (the
    // preview on selection is on by default), which pages through the
    // results; chosen there, the selector's record gets it snapped to the
    // map.
    const TSearchResultItem nearest = list->Result(0);
    list->SelectItem(0);
    ui.Frames(3);
    ASSERT_EQ(ui.Current(), CSearchResultStepper::KGadgetNumber);
    auto* stepper = ui.Screen<CSearchResultStepper>(CSearchResultStepper::KGadgetNumber);
    ASSERT_NE(stepper, nullptr);
    EXPECT_EQ(stepper->Count(), std::min(list->HeldCount(), CSearchResultStepper::KMostShown));
    EXPECT_EQ(stepper->Index(), 0);
    stepper->ShowNextItem();
    EXPECT_EQ(stepper->Index(), 1);
    EXPECT_EQ(list->ChosenIndex(), 1);
    Tbuf<300> name;
    stepper->GetItemName(stepper->Index(), name);
    EXPECT_EQ(Str(name), Str(list->Result(1).iName));
    stepper->ShowPreviousItem();
    EXPECT_EQ(stepper->Index(), 0);
    ui.Frames(3);
    ui.Picture("localsearch-stepper");
    stepper->ChooseItem();
    ui.Frames(2);
    EXPECT_NE(ui.Current(), CSearchResultGadget::KGadgetNumber);
    EXPECT_NE(ui.Current(), CPlimseySearchGadget::KGadgetNumber);
    EXPECT_EQ(record.iResultChosen, 1);
    EXPECT_EQ(selector.iCancelled, 0);
    EXPECT_NE(selector.iLocation.iKind, ELocationEmpty);
    EXPECT_LT(MapDistance(selector.iLocation.iPoint, TPoint(nearest.iLongitude, nearest.iLatitude)), 150);
    EXPECT_EQ(Str(selector.iLocation.iTitle), Str(nearest.iName));
}

TEST(LocalSearchScreens, PagingFiguresErrorsAndTheHistoryAcrossARestart) {
    TOnlineUi online(false);
    ASSERT_TRUE(online.Ready()) << online.Error();
    TDestinationUi& ui = online.Ui();
    CLocalSearchService* service = LocalSearchService(&ui.Environment());
    service->GetHistory().Clear();

    TLocalSearchRequest request;
    request.iCentre = TPoint(742300, 4373500);
    auto open = [&](const char* aText) -> CSearchResultGadget* {
        request.iText.CopyZ(aText);
        request.iExitAll = request.iCancelled = 0;
        ui.Open(CSearchResultGadget::KGadgetNumber, &request, 1);
        if (!online.RunWhileWaiting()) return nullptr;
        return ui.Screen<CSearchResultGadget>(CSearchResultGadget::KGadgetNumber);
    };

    // Total 40 with a page of results: 40 items, the next page in the background.
    CSearchResultGadget* list = open("made:40");
    ASSERT_NE(list, nullptr);
    const int32_t rows = list->Rows();
    ASSERT_GE(rows, 5);
    EXPECT_EQ(list->Total(), 40);
    EXPECT_EQ(list->HeldCount(), rows);
    EXPECT_EQ(list->ItemCount(), 40);
    EXPECT_EQ(list->SeeAllIndex(), -1);
    EXPECT_EQ(list->BackgroundPending(), 1);
    // The next page comes through the list's own handler, no wait screen:
    // asked from index rows on, not as a first page.
    ASSERT_TRUE(online.RunUntil([&] { return list->BackgroundPending() == 0; }));
    EXPECT_EQ(ui.Current(), CSearchResultGadget::KGadgetNumber);
    EXPECT_EQ(list->HeldCount(), 2 * rows);
    std::vector<std::string> searches = online.Searches();
    ASSERT_GE(searches.size(), 2u);
    EXPECT_NE(searches.back().find("5:" + std::to_string(rows) + ",6:" + std::to_string(rows) + ","),
              std::string::npos)
        << searches.back();
    EXPECT_NE(searches.back().find("9:false"), std::string::npos) << searches.back();
    // Rating 90: 4 stars in the list, 5 in the panel.
    EXPECT_EQ(ListStars(list->Result(0).iRating), 4);
    EXPECT_EQ(PanelStars(list->Result(0).iRating), 5);
    ui.Frames(2);  // drawn after the wait screen went
    ui.Picture("localsearch-forty");
    list->CloseWithResult(0);

    // Total 20 with 4 results: the see-all row at index 4.
    list = open("made:20:4");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->SeeAllIndex(), 4);
    EXPECT_EQ(list->ItemCount(), 5);
    EXPECT_EQ(list->BackgroundPending(), 0);
    EXPECT_STREQ(list->GetItemText(4), "See all results");
    ui.Frames(2);  // drawn after the wait screen went
    ui.Picture("localsearch-see-all");
    // The see-all row asks for more at once, behind the wait screen.
    list->SelectItem(4);
    EXPECT_EQ(list->SeeAllIndex(), -1);
    ASSERT_TRUE(online.RunWhileWaiting());
    EXPECT_EQ(ui.Current(), CSearchResultGadget::KGadgetNumber);
    EXPECT_EQ(list->ItemCount(), 20);
    EXPECT_EQ(list->HeldCount(), 8);  // at most 4 in a reply
    searches = online.Searches();
    EXPECT_NE(searches.back().find("5:" + std::to_string(2 * rows - 4) + ",6:4,"), std::string::npos)
        << searches.back();
    list->CloseWithResult(0);

    // Error 5004: the 5xxx message, then the list closes.
    list = open("error:5004");
    EXPECT_EQ(ui.Current(), CSearchResultGadget::KQueryGadget);
    EXPECT_EQ(request.iExitAll, 1);
    auto* query = ui.Screen<CGenericQueryGadget>(CSearchResultGadget::KQueryGadget);
    ASSERT_NE(query, nullptr);
    ASSERT_NE(query->Params(), nullptr);
    EXPECT_EQ(query->Params()->iMessageText, KTextError5xxx);
    EXPECT_EQ(query->Params()->iAffirmativeText, 6);  // Continue, the one button
    EXPECT_FALSE(query->Params()->HasNegative());
    ui.Frames(2);  // drawn after the wait screen went
    ui.Picture("localsearch-error");
    ui.Key(KEnter);
    ui.Frames(2);
    EXPECT_NE(ui.Current(), CSearchResultGadget::KGadgetNumber);

    // The history: the searches made, and 12 adds drop the oldest.
    EXPECT_EQ(Str(service->GetHistory().Get(0)), "made:20:4");
    for (int i = 0; i < 12; ++i) service->AddToHistory(Tbuf<16>(("text " + std::to_string(i)).c_str()));
    EXPECT_EQ(service->GetHistory().Count(), 11);
    EXPECT_EQ(Str(service->GetHistory().Get(10)), "text 1");
    ASSERT_TRUE(ui.Restart());
    CLocalSearchService* again = LocalSearchService(&ui.Environment());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetHistory().Count(), 11);
    EXPECT_EQ(Str(again->GetHistory().Get(0)), "text 11");
    EXPECT_EQ(Str(again->GetHistory().Get(10)), "text 1");
}

// The back end's message service: the task asks behind the wait screen, and
// the text the service answers is flashed for 5 s through the command
// interface's flash message; an answer without text shows nothing.
TEST(LocalSearchScreens, TheMessageServiceTextIsFlashed) {
    TOnlineUi online(false);
    ASSERT_TRUE(online.Ready()) << online.Error();
    TDestinationUi& ui = online.Ui();
    online.Stub().Control("backend/message", "{\"text\": \"Roadworks on the A8 tonight\"}");
    ui.Open(CTask_WembicServiceCall::KGadgetNumber, nullptr, 1);
    ASSERT_TRUE(online.RunUntil([&] { return ui.Current() != 124 && ui.Current() != 136 && ui.Current() != 252; }));
    auto* task = ui.Screen<CTask_WembicServiceCall>(CTask_WembicServiceCall::KGadgetNumber);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(Str(task->CommandLine()), "FlashMessage|Roadworks on the A8 tonight|5000|");
    EXPECT_EQ(ui.FlashText(), "Roadworks on the A8 tonight");
    // The call went as command 9 with only its kind inside.
    bool sent = false;
    for (const std::string& line : online.Stub().Log()) sent = sent || line.find("[9/session/ok {5:1}]") != std::string::npos;
    EXPECT_TRUE(sent);

    online.Stub().Control("backend/message", "null");
    ui.Open(CTask_WembicServiceCall::KGadgetNumber, nullptr, 1);
    ASSERT_TRUE(online.RunUntil([&] { return ui.Current() != 124 && ui.Current() != 136 && ui.Current() != 252; }));
    EXPECT_EQ(Str(task->CommandLine()), "");
}

// With a route across Monaco (the harbour to Larvotto, no position yet, so
// the whole route is still to drive) a result's distance is measured along
// the route where the result lies on it or beside it, and straight from the
// search centre where it lies off the route, behind, or without a route.
TEST(LocalSearchScreens, DistanceKindsAlongARouteOnMonaco) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    ui.Ui()->SetStartPosition(742000, 4373500);
    ui.Frames(5);
    TLocation destination;
    ui.Environment().ResolveLocation(destination, TPoint(743540, 4374480), 0, 0, nullptr, 0, 0);
    ui.Environment().GetPlanningHandler()->PlanToDestinationNow(PlaceOfLocation(destination));
    for (int32_t i = 0; i < 600 && !ui.Environment().HasRoute(); ++i) ui.Frames(1);
    ASSERT_TRUE(ui.Environment().HasRoute());
    CRoute* route = ui.Environment().GetRoute();
    ASSERT_GE(route->NodeCount(), 6);
    const int32_t total = route->GetTotalLength();
    const TPoint centre(742000, 4373500);
    const int32_t middle = route->NodeCount() / 2;
    const TPoint onRoute(route->Node(middle).iX, route->Node(middle).iY);
    const int32_t along = route->Node(middle).iLength;
    auto classify = [&](const TPoint& aPoint, IRoute* aRoute, int32_t aReference) {
        TSearchResultItem item;
        item.iLongitude = aPoint.x;
        item.iLatitude = aPoint.y;
        ClassifyResultDistance(centre, aRoute, aReference, item);
        return item;
    };
    auto offRoute = [&](const TPoint& aPoint) {
        int32_t remaining = 0;
        return route->ProjectPosition(aPoint, &remaining, 0, 0, -1, nullptr, nullptr, nullptr);
    };

    // On the route: the metres driven to it.
    TSearchResultItem item = classify(onRoute, route, total);
    EXPECT_EQ(item.iDistanceKind, KDistanceOnRoute);
    EXPECT_NEAR(item.iDistance, along, 25);
    EXPECT_GT(item.iDistance, MapDistance(centre, onRoute) - 25);

    // Just beside it (a point some 40 m north or south of the route): the
    // metres along the route with the way off it.
    bool beside = false;
    for (int32_t dy : {36, -36, 54, -54}) {
        const TPoint point(onRoute.x, onRoute.y + dy);
        const int32_t c = offRoute(point);
        item = classify(point, route, total);
        if (item.iDistanceKind != KDistanceBesideRoute) continue;
        beside = true;
        // The way off the route plus the route up to where that way joins
        // it, which lies near the middle node (the road from the point may
        // join the route a little before it).
        EXPECT_GT(item.iDistance, c) << dy;
        EXPECT_NEAR(item.iDistance - c, along, 200) << dy;
    }
    EXPECT_TRUE(beside) << "no point near the route's middle counted as beside it";

    // Some 600 to 1400 m from the route: near it, measured straight.
    bool near = false;
    for (int32_t dy = 600; dy <= 1400 && !near; dy += 100) {
        for (int32_t sign : {1, -1}) {
            const TPoint point(onRoute.x, onRoute.y + sign * dy * 9 / 10);
            const int32_t c = offRoute(point);
            if (c < 600 || c > 1400) continue;
            item = classify(point, route, total);
            EXPECT_EQ(item.iDistanceKind, KDistanceNear) << dy << " m, " << c << " m off the route";
            EXPECT_EQ(item.iDistance, MapDistance(centre, point));
            near = true;
            break;
        }
    }
    EXPECT_TRUE(near) << "no point 600 to 1400 m off the route";

    // Far from the route (3 km north): away, measured straight.
    const TPoint far(742500, 4376500);
    item = classify(far, route, total);
    EXPECT_EQ(item.iDistanceKind, KDistanceAway);
    EXPECT_EQ(item.iDistance, MapDistance(centre, far));

    // Behind: with only the last part of the route still to drive, a result
    // at the route's middle has been passed.
    const TPoint early(route->Node(1).iX, route->Node(1).iY);
    item = classify(early, route, total - along);
    EXPECT_EQ(item.iDistanceKind, KDistanceAway);
    EXPECT_EQ(item.iDistance, MapDistance(centre, early));

    // Without a route, or with nothing left of it: straight from the centre.
    for (int32_t reference : {total, 0}) {
        item = classify(onRoute, reference ? nullptr : route, reference);
        EXPECT_EQ(item.iDistanceKind, KDistanceStraight);
        EXPECT_EQ(item.iDistance, MapDistance(centre, onRoute));
    }
}

// On a device with the panel layout the stepper shows the result in its
// panel: the counter, the name, the rating as the panel counts its stars
// (rating 90: 5), the distance, a call button that is inactive without a
// phone and a show-info button that opens the details; the bar's four
// buttons page and choose.
TEST(LocalSearchScreens, StepperPanelShowsTheResultAndOpensItsDetails) {
    TOnlineUi online(false);
    ASSERT_TRUE(online.Ready()) << online.Error();
    TDestinationUi& ui = online.Ui();
    TLocalSearchRequest request;
    request.iCentre = TPoint(742300, 4373500);
    request.iText.CopyZ("made:3");
    ui.Open(CSearchResultGadget::KGadgetNumber, &request, 1);
    ASSERT_TRUE(online.RunWhileWaiting());
    auto* list = ui.Screen<CSearchResultGadget>(CSearchResultGadget::KGadgetNumber);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->HeldCount(), 3);
    list->SelectItem(1);
    ui.Frames(3);
    ASSERT_EQ(ui.Current(), CSearchResultStepper::KGadgetNumber);
    auto* stepper = ui.Screen<CSearchResultStepper>(CSearchResultStepper::KGadgetNumber);
    ASSERT_NE(stepper, nullptr);
    ASSERT_TRUE(stepper->PanelMode()) << "the panel layout is the test device's";
    ASSERT_NE(stepper->Panel(), nullptr);
    EXPECT_EQ(Str(stepper->PanelSettings().iTitle), "2/3");
    EXPECT_EQ(Str(stepper->PanelValues().iFirstText), "Place 1");
    EXPECT_EQ(stepper->PanelValues().iStarFrame, 5);
    EXPECT_EQ(Str(stepper->PanelValues().iRatingText), "Rating: 5 stars");
    EXPECT_EQ(Str(stepper->PanelValues().iSecondText).rfind("Distance: ", 0), 0u) << Str(stepper->PanelValues().iSecondText);
    EXPECT_EQ(stepper->PanelValues().iDimmed[0], 1);  // the made-up places have no phone
    for (int32_t hotspot : {int32_t(CSearchResultStepper::KPanelHotspot), int32_t(CSearchResultStepper::KCallButton),
                            int32_t(CSearchResultStepper::KInfoButton), 32, 33, 34, 35, 36})
        EXPECT_TRUE(stepper->IsHotspotPresent(hotspot)) << hotspot;
    EXPECT_FALSE(stepper->IsHotspotPresent(CGenericStepper::KInfo));
    // The panel beside the map, not over it.
    EXPECT_LE(stepper->GetHotspot(CLocationPreviewBaseGadget::KMap).iRight,
              stepper->GetHotspot(CSearchResultStepper::KPanelHotspot).iLeft);
    ui.Frames(2);
    ui.Picture("localsearch-stepper-panel");

    // The bar's > pages on, its < back.
    ui.Tap(ui.HotspotCentre(35));
    EXPECT_EQ(stepper->Index(), 2);
    EXPECT_EQ(Str(stepper->PanelSettings().iTitle), "3/3");
    ui.Tap(ui.HotspotCentre(34));
    EXPECT_EQ(stepper->Index(), 1);
    // Show info: the details of the result shown.
    ui.Tap(ui.HotspotCentre(CSearchResultStepper::KInfoButton));
    EXPECT_NE(ui.Current(), CSearchResultStepper::KGadgetNumber);
    EXPECT_NE(ui.Screen<CTask_PlimseyDetails>(CTask_PlimseyDetails::KGadgetNumber), nullptr);
    EXPECT_EQ(list->ChosenIndex(), 1);
}

// Without the panel layout the stepper keeps its bottom buttons and info
// band, and on this wide screen (480 x 272) its right fifth is the call area
// above the area that only takes the focus; the result's badge shows its
// stars in the info band.
TEST(LocalSearchScreens, StepperWithoutPanelsHasTheCallAreaOnAWideScreen) {
    TOnlineUi online(false, "-KFeaturePanelLayout=0\n");
    ASSERT_TRUE(online.Ready()) << online.Error();
    TDestinationUi& ui = online.Ui();
    TLocalSearchRequest request;
    request.iCentre = TPoint(742300, 4373500);
    request.iText.CopyZ("made:3");
    ui.Open(CSearchResultGadget::KGadgetNumber, &request, 1);
    ASSERT_TRUE(online.RunWhileWaiting());
    auto* list = ui.Screen<CSearchResultGadget>(CSearchResultGadget::KGadgetNumber);
    ASSERT_NE(list, nullptr);
    list->SelectItem(0);
    ui.Frames(3);
    auto* stepper = ui.Screen<CSearchResultStepper>(CSearchResultStepper::KGadgetNumber);
    ASSERT_NE(stepper, nullptr);
    ASSERT_EQ(ui.Current(), CSearchResultStepper::KGadgetNumber);
    EXPECT_FALSE(stepper->PanelMode());
    EXPECT_FALSE(stepper->IsHotspotPresent(CSearchResultStepper::KInfoButton));
    EXPECT_TRUE(stepper->IsHotspotPresent(CGenericStepper::KInfo));
    ASSERT_TRUE(stepper->IsHotspotPresent(CGenericStepper::KCallArea));
    ASSERT_TRUE(stepper->IsHotspotPresent(CGenericStepper::KBelowCall));
    const TRect body = stepper->GetHotspot(CGenericStepper::KBody).Rect();
    const TRect call = stepper->GetHotspot(CGenericStepper::KCallArea).Rect();
    const TRect below = stepper->GetHotspot(CGenericStepper::KBelowCall).Rect();
    EXPECT_EQ(call.right, body.right);
    EXPECT_NEAR(RectWidth(call), RectWidth(body) / 5, 1);
    EXPECT_EQ(call.top, body.top);
    EXPECT_EQ(below.top, call.bottom);
    EXPECT_TRUE(stepper->HasBadge());  // rated 90
    ui.Frames(2);
    ui.Picture("localsearch-stepper-wide");
}

}  // namespace local_search_screens_test
