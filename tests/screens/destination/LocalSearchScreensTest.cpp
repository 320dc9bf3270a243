// Local search on Monaco against the online services' stand-in, which
// answers from the map's own points of interest: the entry, the results
// list with its paging figures, the details page and its cache, the error
// query, the history kept across a restart, and a result chosen through the
// selector's record as a location on the map.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "app/GameEnvironment.h"
#include "foundation/geometry/MapDistance.h"
#include "platform/Http.h"
#include "poi/PoiSets.h"
#include "screens/destination/localsearch/LocalSearchEntry.h"
#include "screens/destination/localsearch/LocalSearchService.h"
#include "screens/destination/localsearch/SearchResults.h"
#include "services/directory/ServiceDiscovery.h"
#include "services/identity/RuzevuManager.h"
#include "tests/screens/destination/DestinationTestSupport.h"
#include "tests/services/ServiceStub.h"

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

struct TCollect : platform::IHttpReceiver {
    bool OnBody(const uint8_t* aBytes, int32_t aLength) override {
        iText.append(reinterpret_cast<const char*>(aBytes), size_t(aLength));
        return true;
    }
    std::string iText;
};

// The stand-in's service directory handed to the navigator's identity.
bool UseStandInDirectory(CGameEnvironment& aEnvironment, services_test::TServiceStub& aStub) {
    platform::CHttpSession session;
    session.Open();
    const std::string url = "http://" + aStub.HostAndPort() + "/proxy/directory.php";
    platform::THttpRequest request;
    request.iUrl = url.c_str();
    TCollect collect;
    int32_t status = 0;
    session.Perform(request, collect, status);
    CPXRuzevuManager* identity = aEnvironment.GetServicesIdentity();
    if (status != 200 || !identity) return false;
    identity->Directory().SetText(reinterpret_cast<const uint8_t*>(collect.iText.data()), int32_t(collect.iText.size()));
    return identity->Directory().ServiceUrl(KService).Length() > 0;
}

// A search payload built by the stand-in's own encoder: total, and aCount
// results spread northwards.
std::string SearchAnswer(services_test::TServiceStub& aStub, int aTotal, int aCount) {
    std::string results;
    for (int i = 0; i < aCount; ++i) {
        if (i) results += ",";
        results += "{\"table\": [[1, {\"text\": \"q" + std::to_string(i) + "\"}], [2, {\"text\": \"Place " +
                   std::to_string(i) + "\"}], [3, {\"int\": " + std::to_string(4373000 + 100 * i) +
                   "}], [4, {\"int\": 742500}], [7, {\"int\": 90}]]}";
    }
    const std::string payload = "{\"table\": [[0, {\"int\": " + std::to_string(aTotal) + "}], [1, {\"int\": " +
                                std::to_string(aCount) + "}], [2, {\"text\": \"k:\"}], [3, {\"text\": \"\"}], [4, " +
                                "{\"list\": [" + results + "]}]]}";
    const std::string reply = "{\"list\": [{\"int\": 16}, {\"list\": [{\"int\": 4}, " + payload + "]}]}";
    const std::string bytes = aStub.Control("codec/tagged/make", reply);
    std::string hex;
    static const char* digits = "0123456789abcdef";
    for (unsigned char c : bytes) hex += digits[c >> 4], hex += digits[c & 15];
    return "{\"body_hex\": \"" + hex + "\"}";
}

}  // namespace

TEST(LocalSearchScreens, SearchOnMonacoPagesShowsDetailsAndNavigatesToAResult) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    CGameEnvironment& environment = ui.Environment();
    const std::string places = ui.Folder() + "/places.jsonl";
    ASSERT_GT(WriteMapPlaces(environment, places), 50);
    services_test::TServiceStub stub({"--places", places});
    ASSERT_GT(stub.Port(), 0);
    ASSERT_TRUE(UseStandInDirectory(environment, stub));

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
    const size_t before = stub.Log().size();
    ui.Open(CPlimseySearchGadget::KGadgetNumber, &record, 1);
    auto* entry = ui.Screen<CPlimseySearchGadget>(CPlimseySearchGadget::KGadgetNumber);
    ASSERT_NE(entry, nullptr);
    entry->Confirm();
    EXPECT_EQ(ui.Current(), CPlimseySearchGadget::KGadgetNumber);
    EXPECT_EQ(stub.Log().size(), before);

    // Petrol stations, nearest first, from the map's points (the keyboard
    // starts the text with a capital).
    ui.Type("fuel");
    EXPECT_EQ(Str(entry->Text()), "Fuel");
    entry->Confirm();
    ui.Frames(2);
    auto* list = ui.Screen<CSearchResultGadget>(CSearchResultGadget::KGadgetNumber);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(ui.Current(), CSearchResultGadget::KGadgetNumber);
    ASSERT_GT(list->HeldCount(), 1);
    for (int32_t i = 1; i < list->HeldCount(); ++i)
        EXPECT_LE(list->Result(i - 1).iDistance, list->Result(i).iDistance) << i;
    // The distance agrees with one measured here from the result's point.
    EXPECT_NEAR(list->Result(0).iDistance,
                MapDistance(record.iCentre, TPoint(list->Result(0).iLongitude, list->Result(0).iLatitude)), 1);
    EXPECT_EQ(Str(service->GetHistory().Get(0)), "Fuel");
    EXPECT_EQ(Str(list->Title()), "Places 1-" + std::to_string(std::min(list->Rows(), list->HeldCount())) + " for Fuel");
    ui.Picture("localsearch-results");

    // Details: the second opening is served from the cache.
    const size_t asked = stub.Log().size();
    ASSERT_TRUE(list->ShowDetails(0));
    EXPECT_EQ(stub.Log().size(), asked + 1);
    const std::string page = Str(list->DetailsPage());
    EXPECT_NE(page.find("<b>Category:</b> <x>fuel</x><br>"), std::string::npos) << page;
    ASSERT_TRUE(list->ShowDetails(0));
    EXPECT_EQ(stub.Log().size(), asked + 1);
    EXPECT_EQ(Str(list->DetailsPage()), page);

    // Choosing the nearest: the selector's record gets it snapped to the map.
    const TSearchResultItem nearest = list->Result(0);
    list->SelectItem(0);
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
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    CGameEnvironment& environment = ui.Environment();
    services_test::TServiceStub stub({});
    ASSERT_TRUE(UseStandInDirectory(environment, stub));
    CLocalSearchService* service = LocalSearchService(&environment);
    service->GetHistory().Clear();

    TLocalSearchRequest request;
    request.iCentre = TPoint(742300, 4373500);

    // Total 40 with a page of results: 40 items, the next page in the background.
    request.iText.CopyZ("forty");
    ui.Open(CSearchResultGadget::KGadgetNumber, &request, 1);
    auto* list = ui.Screen<CSearchResultGadget>(CSearchResultGadget::KGadgetNumber);
    ASSERT_NE(list, nullptr);
    const int32_t rows = list->Rows();
    ASSERT_GE(rows, 5);
    list->CloseWithResult(0);
    stub.Answers("[" + SearchAnswer(stub, 40, rows) + "," + SearchAnswer(stub, 40, rows) + "]");
    ui.Open(CSearchResultGadget::KGadgetNumber, &request, 1);
    list = ui.Screen<CSearchResultGadget>(CSearchResultGadget::KGadgetNumber);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Total(), 40);
    EXPECT_EQ(list->ItemCount(), 40);
    EXPECT_EQ(list->SeeAllIndex(), -1);
    // The next page came on the list's next update: asked from index rows on.
    ui.Frames(1);
    EXPECT_EQ(list->BackgroundPending(), 0);
    EXPECT_EQ(list->HeldCount(), 2 * rows);
    const std::vector<std::string> log = stub.Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_NE(log.back().find("[6, {\"int\": " + std::to_string(rows) + ", \"w\": 1}]"), std::string::npos)
        << log.back();
    EXPECT_NE(log.back().find("[9, false]"), std::string::npos) << log.back();
    // Rating 90: 4 stars in the list, 5 in the panel.
    EXPECT_EQ(ListStars(list->Result(0).iRating), 4);
    EXPECT_EQ(PanelStars(list->Result(0).iRating), 5);
    ui.Picture("localsearch-forty");

    // Total 20 with 4 results: the see-all row at index 4.
    list->CloseWithResult(0);
    stub.Answers("[" + SearchAnswer(stub, 20, 4) + "]");
    ui.Open(CSearchResultGadget::KGadgetNumber, &request, 1);
    list = ui.Screen<CSearchResultGadget>(CSearchResultGadget::KGadgetNumber);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->SeeAllIndex(), 4);
    EXPECT_EQ(list->ItemCount(), 5);
    EXPECT_EQ(list->BackgroundPending(), 0);
    EXPECT_STREQ(list->GetItemText(4), "See all results");
    ui.Picture("localsearch-see-all");
    // The see-all row asks for more at once.
    stub.Answers("[" + SearchAnswer(stub, 20, 2 * rows - 4) + "]");
    list->SelectItem(4);
    EXPECT_EQ(list->SeeAllIndex(), -1);
    EXPECT_EQ(list->ItemCount(), 20);
    EXPECT_EQ(list->HeldCount(), 2 * rows);
    list->CloseWithResult(0);

    // Error 5004: the 5xxx message, then the list closes.
    request.iText.CopyZ("error:5004");
    ui.Open(CSearchResultGadget::KGadgetNumber, &request, 1);
    EXPECT_EQ(ui.Current(), CSearchResultGadget::KQueryGadget);
    EXPECT_EQ(request.iExitAll, 1);
    ui.Picture("localsearch-error");

    // The history: the searches made, and 12 adds drop the oldest.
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
