// Local search's messages: the request as the stand-in back end decodes it,
// the replies it answers from a list of places (checked, read, paged), the
// error payloads, the details page with its phone labels and rating, the
// page cache, and the history of search texts with its settings block.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "foundation/stream/SerialStream.h"
#include "services/localsearch/LocalSearchExchange.h"
#include "services/localsearch/LocalSearchMessages.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/services/ServiceStub.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace local_search_test {

using namespace localsearch;

namespace {

std::string Str(const Tdes& aText) {
    Tbuf<8192> copy(aText);
    return copy.PtrZ();
}

// Texts by number, as "[n]".
struct TNumberTexts : MDetailsTexts {
    void Text(int32_t aTextId, Tdes& aOut) override {
        Tbuf<32> t;
        t.Format("[%d]", aTextId);
        aOut.Copy(t);
    }
    void RatingText(int32_t aStars, Tdes& aOut) override {
        Tbuf<32> t;
        t.Format("%d stars", aStars);
        aOut.Copy(t);
    }
    bool ContentProvider(int32_t aId, Tdes& aName, int32_t& aImage) override {
        if (aId < 2 || aId > 17) return false;
        aName.Copy(Tptr("Guide"));
        aImage = aId == 6 ? -1 : 9;
        return true;
    }
};

// 40 cafés north of a centre, 500 m apart, each with a phone; rating 90 on
// the first.
std::string WritePlaces(test::TTempFolder& aFolder) {
    const std::string path = aFolder.Os("places.jsonl");
    std::ofstream out(path);
    for (int i = 0; i < 40; ++i) {
        out << "{\"id\": \"c" << i << "\", \"name\": \"Cafe " << i << "\", \"lon\": 742000, \"lat\": "
            << 4373000 + i * 450 << ", \"phone\": \"+377 93 00 00 " << i << "\", \"address\": \"Rue " << i
            << "\", \"category\": \"cafe\"" << (i == 0 ? ", \"rating\": 90, \"phones\": [[\"Mobile\", \"1\"], "
                                                        "[\"Mobile\", \"2\"], [\"DEFAULT_TYPE\", \"3\"]]"
                                                      : "")
            << "}\n";
    }
    return path;
}

TServiceCall Search(const char* aText, int32_t aCount, int32_t aFirst) {
    TServiceCall call;
    call.iText.CopyZ(aText);
    call.iCountry.CopyZ("MCO");
    call.iLanguage.CopyZ("en");
    call.iLongitude = 742000;
    call.iLatitude = 4373000;
    call.iCount = aCount;
    call.iFirst = aFirst;
    call.iFirstPage = aFirst == 0;
    return call;
}

std::string Address(services_test::TServiceStub& aStub) {
    return "http://" + aStub.HostAndPort() + "/svc/localsearch/localsearch";
}

}  // namespace

TEST(LocalSearch, SearchesPagesAndDetailsAgainstTheStandIn) {
    test::TTempFolder folder;
    services_test::TServiceStub stub({"--places", WritePlaces(folder)});
    ASSERT_GT(stub.Port(), 0);
    CLocalSearchExchange exchange(Tbuf<256>(Address(stub).c_str()), Tptr("device-1"));

    // The first page: total 40, 6 results nearest first, the check passes.
    COstragArg reply;
    ASSERT_EQ(exchange.Run(Search("cafe", 6, 0), reply), CLocalSearchExchange::EStatusDone);
    const COstragArg* payload = nullptr;
    ASSERT_EQ(CheckReply(reply, TServiceCall::EKindSearch, payload), EReplyGood);
    TSearchReplyHead head;
    ReadSearchHead(*payload, head);
    EXPECT_EQ(head.iTotal, 40);
    EXPECT_EQ(head.iCount, 6);
    ASSERT_NE(head.iResults, nullptr);
    ASSERT_EQ(head.iResults->Count(), 6);
    TSearchResultItem first;
    ASSERT_TRUE(ReadResult(*head.iResults->ItemAt(0), KProviderPlaces, first));
    EXPECT_EQ(Str(first.iName), "Cafe 0");
    EXPECT_EQ(Str(first.iIdentifier), "c0");
    EXPECT_EQ(first.iLatitude, 4373000);
    EXPECT_EQ(first.iLongitude, 742000);
    EXPECT_EQ(first.iRating, 90);
    EXPECT_EQ(Str(first.iPhone), "+377 93 00 00 0");
    EXPECT_EQ(Str(first.iAddress), "Rue 0");
    EXPECT_EQ(ListStars(first.iRating), 4);
    EXPECT_EQ(PanelStars(first.iRating), 5);
    TSearchResultItem second;
    ASSERT_TRUE(ReadResult(*head.iResults->ItemAt(1), KProviderPlaces, second));
    EXPECT_EQ(second.iRating, -1);
    EXPECT_EQ(ListStars(second.iRating), -1);

    // What the back end was sent, as its own decoder read it.
    std::vector<std::string> log = stub.Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("[1, {\"int\": 16, \"w\": 1}], [2, {\"text\": \"device-1\"}]"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("[5, {\"int\": 4, \"w\": 1}], [16, {\"table\": [[0, {\"int\": 1, \"w\": 1}], "
                          "[1, {\"int\": 2, \"w\": 1}], [2, {\"text\": \"cafe\"}], [3, {\"text\": \"MCO\"}], "
                          "[4, {\"text\": \"en\"}], [5, {\"int\": 6, \"w\": 1}], [6, {\"int\": 0, \"w\": 1}], "
                          "[7, {\"int\": 4373000, \"w\": 4}], [8, {\"int\": 742000, \"w\": 4}], [9, true]]}]"),
              std::string::npos)
        << log[0];

    // A later page: the next results in distance order.
    ASSERT_EQ(exchange.Run(Search("Cafe", 6, 36), reply), CLocalSearchExchange::EStatusDone);
    ASSERT_EQ(CheckReply(reply, TServiceCall::EKindSearch, payload), EReplyGood);
    ReadSearchHead(*payload, head);
    EXPECT_EQ(head.iCount, 4);
    TSearchResultItem last;
    ASSERT_TRUE(ReadResult(*head.iResults->ItemAt(3), KProviderPlaces, last));
    EXPECT_EQ(Str(last.iName), "Cafe 39");

    // Error payloads: 5004 gives the 5xxx message, 4000 the general one.
    for (const auto& [text, code, message] : {std::tuple{"error:5004", 5004, KTextError5xxx},
                                              std::tuple{"error:4000", 4000, KTextError5000}}) {
        ASSERT_EQ(exchange.Run(Search(text, 6, 0), reply), CLocalSearchExchange::EStatusDone);
        ASSERT_EQ(CheckReply(reply, TServiceCall::EKindSearch, payload), EReplyError) << text;
        EXPECT_EQ(ErrorCode(*payload), code);
        EXPECT_EQ(ErrorTextId(ErrorCode(*payload)), message);
    }

    // Details of the first café: phone labels per type, the rating's stars,
    // the provider section and the content provider.
    TServiceCall details;
    details.iKind = TServiceCall::EKindDetails;
    details.iText.Copy(head.iKey);
    details.iText.Append(first.iIdentifier);
    ASSERT_EQ(exchange.Run(details, reply), CLocalSearchExchange::EStatusDone);
    ASSERT_EQ(CheckReply(reply, TServiceCall::EKindDetails, payload), EReplyGood);
    TNumberTexts texts;
    TDetailsPage page;
    first.iContentProvider = 6;
    AppendAddressSection(first, texts, page);
    AppendDetailsSections(*payload, first, KProviderPlaces, texts, page);
    EXPECT_EQ(Str(page),
              "<b>[677]:</b> <x>Rue 0</x><br>"
              "<b>Mobile:</b> <x>1</x><br><b>Mobile2:</b> <x>2</x><br><b>[680]:</b> <x>3</x><br>"
              "<b>Category:</b> <x>cafe</x><br>"
              "<br><font size='-1'><b>[678]:</b> <x>stand-in places</x></font><br>"
              "<br><font size='-1'><b>[684]:</b> <x>4 stars</x></font>"
              "<br><font size='-1'><b>[686]:</b> Guide</font><br>");
    // With an image the content provider's picture follows.
    TDetailsPage withImage;
    first.iContentProvider = 2;
    AppendDetailsSections(*payload, first, KProviderPlaces, texts, withImage);
    EXPECT_NE(Str(withImage).find(":<img src=\"data.chk/435/9\"/><br>"), std::string::npos);

    // The stand-in refuses what is not a local-search request.
    EXPECT_EQ(stub.Log().size(), 5u);
}

TEST(LocalSearch, RepliesOfTheWrongShapeFailTheCheck) {
    auto Reply = [](const std::string& aBody) {
        auto msg = std::make_unique<COstragArg>();
        msg->DecodeValue(reinterpret_cast<const uint8_t*>(aBody.data()), int32_t(aBody.size()));
        return msg;
    };
    // [16, [4, {0: total, 1: count, 2: key, 3: caption, 4: list}]] built by hand.
    auto Search = [](int aCount, int aListed) {
        std::string list = std::string(1, char(0x20 | aListed));
        for (int i = 0; i < aListed; ++i) list += std::string("\x10", 1);  // empty tables
        std::string payload = std::string("\x15", 1) + std::string("\x00\xC2\x28", 3) + std::string("\x01\xC2", 2) +
                              char(aCount) + std::string("\x02\x40\x00", 3) + std::string("\x03\x40\x00", 3) +
                              std::string("\x04", 1) + list;
        return std::string("\x22\xC2\x10\x22\xC2\x04", 6) + payload;
    };
    const COstragArg* payload = nullptr;
    EXPECT_EQ(CheckReply(*Reply(Search(2, 2)), TServiceCall::EKindSearch, payload), EReplyGood);
    EXPECT_EQ(CheckReply(*Reply(Search(3, 2)), TServiceCall::EKindSearch, payload), EReplyBad);
    EXPECT_EQ(payload, nullptr);
    // The same payload is no details payload.
    EXPECT_EQ(CheckReply(*Reply(Search(2, 2)), TServiceCall::EKindDetails, payload), EReplyBad);
    // Another command or kind, a text, nothing.
    EXPECT_EQ(CheckReply(*Reply(std::string("\x22\xC2\x09\x22\xC2\x04\x21\x21\xC2\x01", 10)), 1, payload), EReplyBad);
    auto error = Reply(std::string("\x22\xC2\x10\x22\xC2\x04\x21\x21\xC2\x01", 10));
    EXPECT_EQ(CheckReply(*error, 1, payload), EReplyError);
    EXPECT_EQ(ErrorCode(*payload), 1);
    EXPECT_EQ(CheckReply(*Reply(std::string("\x22\xC2\x10\x22\xC2\x05\x21\x21\xC2\x01", 10)), 1, payload), EReplyBad);
    EXPECT_EQ(CheckReply(*Reply(std::string("\x41\x01x", 3)), 1, payload), EReplyBad);
    EXPECT_EQ(CheckReply(COstragArg(), 1, payload), EReplyBad);
    // A result that is no table is skipped, the scratch record untouched.
    TSearchResultItem item;
    item.iName.CopyZ("kept");
    EXPECT_FALSE(ReadResult(*Reply(std::string("\x41\x01x", 3)), KProviderPlaces, item));
    EXPECT_EQ(Str(item.iName), "kept");
}

TEST(LocalSearch, StarsOfRatings) {
    struct TCase { int32_t iRating, iList, iPanel; };
    for (const TCase& c : {TCase{-1, -1, -1}, TCase{0, 0, 0}, TCase{9, 0, 0}, TCase{10, 0, 1}, TCase{11, 1, 1},
                           TCase{30, 1, 2}, TCase{50, 2, 3}, TCase{70, 3, 4}, TCase{71, 4, 4}, TCase{90, 4, 5},
                           TCase{91, 5, 5}, TCase{100, 5, 5}}) {
        EXPECT_EQ(ListStars(c.iRating), c.iList) << c.iRating;
        EXPECT_EQ(PanelStars(c.iRating), c.iPanel) << c.iRating;
    }
}

TEST(LocalSearch, HistoryKeepsElevenAndSurvivesTheSettings) {
    CSearchHistory history;
    history.Add(Tptr(""));
    EXPECT_EQ(history.Count(), 0);
    for (int i = 1; i <= 12; ++i) {
        Tbuf<16> t;
        t.Format("text %d", i);
        history.Add(t);
    }
    // The twelfth drops the first: Get(10) is the second ever added.
    EXPECT_EQ(history.Count(), 11);
    EXPECT_EQ(Str(history.Get(0)), "text 12");
    EXPECT_EQ(Str(history.Get(10)), "text 2");
    // A text equal but for case to the third newest moves to the newest place
    // as newly typed.
    history.Add(Tptr("TEXT 10"));
    EXPECT_EQ(history.Count(), 11);
    EXPECT_EQ(Str(history.Get(0)), "TEXT 10");
    EXPECT_EQ(Str(history.Get(1)), "text 12");
    EXPECT_EQ(Str(history.Get(2)), "text 11");
    EXPECT_EQ(Str(history.Get(10)), "text 2");
    // Long texts are cut to 64 characters.
    history.Add(Tptr("0123456789012345678901234567890123456789012345678901234567890123456789"));
    EXPECT_EQ(history.Get(0).Length(), 64);

    // Written and read back; a block of 15 texts keeps the first 11.
    uint8_t memory[4096];
    CSerialStream out;
    out.OpenMemory(true, memory, sizeof memory);
    int32_t marker = int32_t(CSearchHistory::KSettingsMarker), count = 15;
    out.Int(marker);
    out.Int(count);
    for (int i = 0; i < 15; ++i) {
        Tbuf<16> t;
        t.Format("read %d", i);
        out.Des(t);
    }
    const int32_t used = out.Position();
    out.Close();
    CSerialStream in;
    in.OpenMemory(false, memory, used);
    history.Serialize(in);
    EXPECT_EQ(in.Error(), 0);
    EXPECT_EQ(history.Count(), 11);
    EXPECT_EQ(Str(history.Get(0)), "read 10");
    EXPECT_EQ(Str(history.Get(10)), "read 0");
    in.Close();

    CSerialStream again;
    again.OpenMemory(true, memory, sizeof memory);
    history.Serialize(again);
    const int32_t written = again.Position();
    again.Close();
    CSearchHistory copy;
    CSerialStream back;
    back.OpenMemory(false, memory, written);
    copy.Serialize(back);
    EXPECT_EQ(copy.Count(), 11);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(Str(copy.Get(i)), Str(history.Get(i)));
    back.Close();

    // Another marker is a format error.
    CSerialStream other;
    other.OpenMemory(true, memory, sizeof memory);
    int32_t otherMarker = 7603;
    other.Int(otherMarker);
    other.Int(count);
    const int32_t otherUsed = other.Position();
    other.Close();
    CSerialStream wrong;
    wrong.OpenMemory(false, memory, otherUsed);
    copy.Serialize(wrong);
    EXPECT_EQ(wrong.Error(), CSerialStream::KErrVersion);
}

TEST(LocalSearch, DetailsCacheKeepsSixPagesFoundWithoutCase) {
    CDetailsCache cache;
    for (int i = 0; i < 7; ++i) {
        Tbuf<32> key, page;
        key.Format("set:key:%d", i);
        page.Format("page %d", i);
        cache.Add(key, page);
    }
    EXPECT_EQ(cache.Count(), 6);
    EXPECT_EQ(cache.Find(Tptr("set:key:0")), nullptr);
    const TDetailsHistoryItem* found = cache.Find(Tptr("SET:KEY:3"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Str(found->iPage), "page 3");
}

TEST(LocalSearch, ArgumentTablesOfDetailsAndOfEmptyTexts) {
    // An empty country is left out; an empty language is an empty text.
    TServiceCall call;
    call.iText.CopyZ("x");
    call.iCount = 300;
    call.iFirst = 70000;
    call.iNear = 1;
    call.iNearText.CopyZ("Nice");
    COstragArg table;
    ASSERT_EQ(BuildArguments(call, table), 1);
    EXPECT_EQ(table.FindByKey(3), nullptr);
    ASSERT_NE(table.FindByKey(4), nullptr);
    EXPECT_EQ(table.FindByKey(4)->Type(), COstragArg::EText);
    EXPECT_EQ(table.FindByKey(4)->TextUtf8().ByteLength(), 0);
    EXPECT_EQ(table.FindByKey(5)->Type(), COstragArg::EInt16);
    EXPECT_EQ(table.FindByKey(6)->Type(), COstragArg::EInt32);
    EXPECT_EQ(Str(Tbuf<16>(table.FindByKey(10)->TextUtf8())), "Nice");
    // The near text only for the places provider.
    call.iProviderKind = 1;
    ASSERT_EQ(BuildArguments(call, table), 1);
    EXPECT_EQ(table.FindByKey(10), nullptr);
    // Details: three items.
    call.iKind = TServiceCall::EKindDetails;
    ASSERT_EQ(BuildArguments(call, table), 1);
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(table.FindByKey(0)->IntValue(), 2);
    TByteBuffer bytes;
    EXPECT_EQ(table.Encode(bytes, false), 1);
}

}  // namespace local_search_test
