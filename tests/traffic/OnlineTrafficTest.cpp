// The online sources' rules on real messages: XMsg replies of the online
// traffic service built with the XMsg arguments, tagged tables of the back
// end, the push channel's area messages, and the road-condition grids with
// their run-length data, marking a route planned on Monaco.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "routing/route/Route.h"
#include "services/tagged/OstragArg.h"
#include "services/xmsg/XMsgArgument.h"
#include "services/xmsg/XMsgReply.h"
#include "tests/traffic/TrafficWorld.h"
#include "traffic/online/OnlineTraffic.h"
#include "traffic/roadconditions/RoadConditions.h"
#include "traffic/store/TrafficMemoryPage.h"

namespace {

// The events of a page in the order they were written (by their number).
std::vector<CTrafficEvent*> Events(CTrafficMemoryPage& aPage) {
    // The pointers lead into the page itself and are not copies. Call this again after each parse,
    // since parsing into the same page can change what they point to.
    std::vector<CTrafficEvent*> out;
    for (void* p = aPage.First(); p; p = aPage.Next(p)) out.push_back(static_cast<CTrafficEvent*>(p));
    // The class bits above the low 24 are masked out, so incident 17 of class 2 comes before 18 of
    // class 1 whatever the values of the class constants.
    std::sort(out.begin(), out.end(),
              [](const CTrafficEvent* a, const CTrafficEvent* b) { return (a->iId & 0xFFFFFF) < (b->iId & 0xFFFFFF); });
    return out;
}

TEST(OnlineTraffic, ChangedAreasAndPushMessages) {
    const TRect map(700000, 4370000, 750000, 4380000);
    struct TCase {
        const char* iName;
        std::vector<uint8_t> iBytes;
        int32_t iCount;
        TRect iFirst;
    };
    // The part before the cells takes 20 bytes. The lambda writes 32-bit values into it, lowest
    // byte first; bytes 0 to 3 stay 0.
    std::vector<uint8_t> box(20, 0);
    auto le = [&](int32_t aAt, int32_t aValue) {
        for (int k = 0; k < 4; ++k) box[size_t(aAt + k)] = uint8_t(aValue >> (8 * k));
    };
    // Left, top, right and bottom of the box. Cell bytes divide it into 255 steps, here 2550 / 255
    // = 10 units across and 5100 / 255 = 20 down, so the cell 10, 20, 30, 40 becomes the rectangle
    // 100, 400, 300, 800.
    le(4, 0), le(8, 0), le(12, 2550), le(16, 5100);
    std::vector<uint8_t> oneCell = box, twoCells = box;
    for (uint8_t b : {10, 20, 30, 40}) oneCell.push_back(b);
    // Copied only now, with the first cell already appended, so that the next loop brings it to 20
    // + 4 + 4 = 28 bytes.
    twoCells = oneCell;
    for (uint8_t b : {100, 100, 200, 200}) twoCells.push_back(b);
    const TCase cases[] = {
        {"4 bytes: the whole map", {1, 2, 3, 4}, 1, map},
        {"22 bytes: the whole map", std::vector<uint8_t>(22, 7), 1, map},
        {"20 bytes: no cell, the whole map", box, 1, map},
        {"24 bytes: one cell", oneCell, 1, TRect(100, 400, 300, 800)},
        {"28 bytes: two cells", twoCells, 2, TRect(100, 400, 300, 800)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TTrafficAreaList list;
        PushMessageAreas(c.iBytes.data(), int32_t(c.iBytes.size()), map, list);
        // An ASSERT, because the first rectangle is read right after it.
        ASSERT_EQ(list.iCount, c.iCount);
        EXPECT_EQ(list.iRects[0].left, c.iFirst.left);
        EXPECT_EQ(list.iRects[0].top, c.iFirst.top);
        EXPECT_EQ(list.iRects[0].right, c.iFirst.right);
        EXPECT_EQ(list.iRects[0].bottom, c.iFirst.bottom);
    }
    // Inside changes nothing; enclosing replaces; the 33rd overflows.
    TTrafficAreaList list;
    AddChangedArea(list, TRect(0, 0, 100, 100));
    AddChangedArea(list, TRect(10, 10, 20, 20));
    EXPECT_EQ(list.iCount, 1);
    AddChangedArea(list, TRect(200, 0, 300, 100));
    // This rectangle encloses both entries held at this point, so the two collapse into one.
    AddChangedArea(list, TRect(-10, -10, 400, 200));
    EXPECT_EQ(list.iCount, 1);
    list.Clear();
    // The rectangles are 500 wide and start 1000 apart, so none encloses another and each needs
    // its own entry. The list holds 32; the last one, k = 32, overflows it and ends at 32 * 1000 +
    // 500 = 32500, the right edge of the union.
    for (int32_t k = 0; k < 33; ++k) AddChangedArea(list, TRect(k * 1000, 0, k * 1000 + 500, 500));
    EXPECT_TRUE(list.Overflowed());
    EXPECT_EQ(list.iUnion.left, 0);
    EXPECT_EQ(list.iUnion.right, 32500);
    // Once overflowed, the list stays so until cleared, but its union must still grow to cover
    // later areas.
    AddChangedArea(list, TRect(-5000, 0, 0, 10));
    EXPECT_TRUE(list.Overflowed());
    EXPECT_EQ(list.iUnion.left, -5000);
}

TEST(OnlineTraffic, LocationTexts) {
    CTrafficMemoryPage texts(64, nullptr, int32_t(sizeof(TLocationText)));
    CTrafficEvent e;
    // A short token replaces the end of the code already read: "6" turns C1+12345 into C1+12346,
    // and "78" turns it into C1+12378.
    ASSERT_EQ(ParseLocationTexts("C1+12345;6;78", e, &texts), 1);
    ASSERT_EQ(e.iLocationTextCount, 3);
    EXPECT_STREQ(e.iLocationTexts[0].iText, "C1+12345");
    EXPECT_STREQ(e.iLocationTexts[1].iText, "C1+12346");
    EXPECT_STREQ(e.iLocationTexts[2].iText, "C1+12378");
    CTrafficEvent point;
    // The leading ">" marks coordinates split by "x". They go to iPoint and leave no location
    // text.
    ASSERT_EQ(ParseLocationTexts(">742515x4373972", point, &texts), 1);
    EXPECT_EQ(point.iPoint.x, 742515);
    EXPECT_EQ(point.iPoint.y, 4373972);
    EXPECT_EQ(point.iLocationTextCount, 0);
    const std::pair<const char*, int32_t> cases[] = {
        {">742515", 0},          // a point without "x"
        {"C1+1234", 0},          // a code below 8 characters
        {"C1+1234567890", 0},    // a token above 9
        {"C1+12345 C1+1", 1},    // blanks separate too: the second code C1+1C1+1
    };
    // A new event for every case, so that texts or a point from one cannot influence the next.
    for (const auto& [text, result] : cases) {
        CTrafficEvent f;
        EXPECT_EQ(ParseLocationTexts(text, f, &texts), result) << text;
    }
}

// An incidents reply of the online service: versions and rows of 8 columns.
CXMsgReply* IncidentsReply(int32_t aVersion1, int32_t aVersion2, const std::vector<std::vector<std::string>>& aRows) {
    // The caller owns the reply; the tests wrap it in a unique_ptr at once. The arguments are
    // locals, so the reply has to hold copies of them.
    auto* reply = new CXMsgReply;
    reply->SetStatus(200);
    TXMsgArgument v1(TXMsgArgument::EInteger), v2(TXMsgArgument::EInteger), table(TXMsgArgument::ETable);
    v1.SetInt(aVersion1);
    v2.SetInt(aVersion2);
    table.BeginTable('\t', '\n');
    for (size_t r = 0; r < aRows.size(); ++r) {
        for (const std::string& cell : aRows[r]) table.AppendCell(cell.c_str());
        // EndRow separates rows, so it is not called after the last one.
        if (r + 1 < aRows.size()) table.EndRow();
    }
    reply->AddArgumentCopy(v1);
    reply->AddArgumentCopy(v2);
    reply->AddArgumentCopy(table);
    return reply;
}

TEST(OnlineTraffic, VersionsDecideTheClassesAnUpdateReplaces) {
    CTrafficMemoryPage events(16, nullptr, int32_t(sizeof(CTrafficEvent)));
    CTrafficMemoryPage texts(64, nullptr, int32_t(sizeof(TLocationText)));
    CKeswithTrafficReplies replies;
    // The columns are class 2 flag, number, direction, location, kind, speed, offset and length,
    // as the checks on the parsed events below show.
    const std::vector<std::vector<std::string>> rows = {
        {"1", "17", "+", "C1+12345;6", "8", "-40", "300", "1200"},
        {"0", "18", "-", ">742515x4373972", "11", "45", "0", "500"},
    };
    int32_t r1 = 0, r2 = 0;
    std::unique_ptr<CXMsgReply> first(IncidentsReply(7, 8, rows));
    ASSERT_TRUE(VerifyIncidentsReply(*first));
    // A new reader starts from versions 0 and 0. Both 7 and 8 differ from that, so both classes
    // are replaced.
    ASSERT_EQ(replies.ParseIncidentsReply(*first, events, &texts, r1, r2), 1);
    EXPECT_EQ(r1, 1);  // from 0, 0
    EXPECT_EQ(r2, 1);
    const std::vector<CTrafficEvent*> parsed = Events(events);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0]->iId, KIncidentClass2 | 17);
    EXPECT_EQ(parsed[0]->iDirection, 1);
    EXPECT_EQ(parsed[0]->iLocationTextCount, 2);
    EXPECT_EQ(parsed[0]->iKind, 8);
    // The sign of the speed column selects its meaning: -40 is stored as 40 with iAbsoluteSpeed 0,
    // while 45 in the second row sets iAbsoluteSpeed to 1.
    EXPECT_EQ(parsed[0]->iAbsoluteSpeed, 0);
    EXPECT_EQ(parsed[0]->iSpeed, 40);
    EXPECT_EQ(parsed[0]->iOffset, 300);
    EXPECT_EQ(parsed[0]->iLength, 1200);
    EXPECT_EQ(parsed[1]->iId, KIncidentClass1 | 18);
    // The row says 11, which the reader turns into kind 0 without refusing the row.
    EXPECT_EQ(parsed[1]->iKind, 0);
    EXPECT_EQ(parsed[1]->iAbsoluteSpeed, 1);
    EXPECT_EQ(parsed[1]->iPoint.x, 742515);
    // Versions 7 and 9 after 7 and 8: class 2 only.
    std::unique_ptr<CXMsgReply> second(IncidentsReply(7, 9, rows));
    // The rows are the same as before; the versions alone decide r1 and r2, not the classes found
    // in the table.
    ASSERT_EQ(replies.ParseIncidentsReply(*second, events, &texts, r1, r2), 1);
    EXPECT_EQ(r1, 0);
    EXPECT_EQ(r2, 1);
    // A broken location text fails the table.
    std::unique_ptr<CXMsgReply> broken(IncidentsReply(7, 9, {{"1", "19", "+", "C1", "1", "0", "0", "0"}}));
    // The row has its 8 columns, so it is the location that fails: "C1" is too short for a code
    // and there is no earlier code whose end it could replace.
    EXPECT_EQ(replies.ParseIncidentsReply(*broken, events, &texts, r1, r2), 0);
    // A reply of 6 columns is not one the request accepts.
    std::unique_ptr<CXMsgReply> odd(IncidentsReply(1, 1, {{"a", "b", "c", "d", "e", "f"}}));
    EXPECT_FALSE(VerifyIncidentsReply(*odd));
}

// A back-end incidents message: {6: {16: {1: sequence, 2: [incidents]}}}.
std::unique_ptr<COstragArg> BackendMessage(int32_t aSequence, int32_t aIncidents, bool aDeleted = false,
                                           int32_t aReferenceBytes = 0) {
    // Built from the inside out, incidents first, because each level is put into the next as a
    // finished item.
    COstragArg incidents;
    incidents.CreateList(aIncidents + 1);
    for (int32_t k = 0; k < aIncidents; ++k) {
        COstragArg incident;
        incident.CreateTable(8);
        // Incidents are numbered from 100, and even k sets the class 2 flag: 100 is of class 2 and
        // 101 of class 1.
        incident.SetIntegerItem(10, 100 + k);
        incident.SetBoolItem(11, k % 2 == 0);
        incident.SetBoolItem(22, aDeleted);
        incident.SetBoolItem(12, true);
        incident.SetIntegerItem(14, 1);
        incident.SetIntegerItem(16, -25);
        if (aReferenceBytes) {
            std::vector<uint8_t> ref(size_t(aReferenceBytes), 0x5A);
            incident.SetBufferItem(23, ref.data(), int32_t(ref.size()));
        }
        // Every incident goes in under key 0. On a list this appends instead of overwriting: a
        // message made with two incidents yields both 100 and 101.
        incidents.SetItem(0, incident);
    }
    COstragArg body;
    body.CreateTable(2);
    // A negative sequence leaves the item out altogether, which gives the message without a
    // number.
    if (aSequence >= 0) body.SetIntegerItem(1, aSequence);
    body.SetItem(2, incidents);
    COstragArg payload;
    payload.CreateTable(1);
    payload.SetItem(16, body);
    auto message = std::make_unique<COstragArg>();
    message->CreateTable(1);
    message->SetItem(6, payload);
    return message;
}

TEST(BackendTraffic, SequencesResynchronisationsAndTheQueue) {
    CTrafficMemoryPage events(16, nullptr, int32_t(sizeof(CTrafficEvent)));
    CAmbroskTrafficMessages messages;
    // Starts at -1 so that the 0 expected below must have been written by the reader.
    int32_t all = -1;
    for (int32_t s : {1, 2, 3}) {
        auto m = BackendMessage(s, 2);
        ASSERT_TRUE(VerifyBackendIncidents(*m));
        EXPECT_EQ(messages.ParseIncidents(*m, events, nullptr, all), CAmbroskTrafficMessages::EParsed) << s;
        EXPECT_EQ(all, 0);
    }
    // The reader expected 4. The message is a temporary that lives until the end of this
    // statement, long enough for ParseIncidents; messages for Queue must be kept alive by the test
    // instead.
    EXPECT_EQ(messages.ParseIncidents(*BackendMessage(5, 1), events, nullptr, all), CAmbroskTrafficMessages::EResync);
    // The session starts again; from 511 the next is 1.
    messages.OnSessionChanged();
    // Empty messages are enough to move the counter. Sequence() returns the number expected next,
    // which after 511 is 1 and not 0.
    for (int32_t s = 1; s <= 511; ++s) ASSERT_EQ(messages.ParseIncidents(*BackendMessage(s, 0), events, nullptr, all), 1);
    EXPECT_EQ(messages.Sequence(), 1);
    EXPECT_EQ(messages.ParseIncidents(*BackendMessage(1, 1), events, nullptr, all), CAmbroskTrafficMessages::EParsed);
    messages.ResetPending();
    // Without a number: the next one must be 1, and replaces everything.
    EXPECT_EQ(messages.ParseIncidents(*BackendMessage(-1, 1), events, nullptr, all), CAmbroskTrafficMessages::EParsed);
    // The unnumbered message made the count start over, so 1 is accepted here and reports through
    // all that everything is to be replaced.
    EXPECT_EQ(messages.ParseIncidents(*BackendMessage(1, 1), events, nullptr, all), CAmbroskTrafficMessages::EParsed);
    EXPECT_EQ(all, 1);
    messages.ResetPending();
    EXPECT_EQ(messages.ParseIncidents(*BackendMessage(-1, 1), events, nullptr, all), 1);
    // The same start as above, but 4 arrives where 1 is due.
    EXPECT_EQ(messages.ParseIncidents(*BackendMessage(4, 1), events, nullptr, all), CAmbroskTrafficMessages::EResync);

    // Deleted incidents: their identifier only; references of 59 bytes kept, 60 not.
    CAmbroskTrafficMessages fresh;
    // A new reader expects 1, so the messages given to it here are numbered 1, 2 and 3 without a
    // gap.
    ASSERT_EQ(fresh.ParseIncidents(*BackendMessage(1, 2, true), events, nullptr, all), 1);
    EXPECT_EQ(Events(events)[0]->iId, KIncidentClass2 | 100);
    EXPECT_EQ(Events(events)[1]->iId, KIncidentClass1 | 101);
    // The message does carry the other fields; for a deleted incident the reader takes the
    // identifier and leaves the rest at its default.
    EXPECT_EQ(Events(events)[0]->iKind, 0);
    ASSERT_EQ(fresh.ParseIncidents(*BackendMessage(2, 1, false, 59), events, nullptr, all), 1);
    EXPECT_EQ(Events(events)[0]->iPxlrLength, 59);
    EXPECT_EQ(Events(events)[0]->iDirection, 1);
    EXPECT_EQ(Events(events)[0]->iSpeed, 25);
    // A reference one byte too long is dropped by itself: the message still parses and the event
    // is kept with length 0.
    ASSERT_EQ(fresh.ParseIncidents(*BackendMessage(3, 1, false, 60), events, nullptr, all), 1);
    EXPECT_EQ(Events(events)[0]->iPxlrLength, 0);

    // 30 wait; the 31st is not taken.
    std::vector<std::unique_ptr<COstragArg>> pushed;
    // The queue keeps plain pointers, as the comparisons with Oldest() show, and this vector owns
    // the messages. It must outlive their stay in the queue.
    for (int32_t k = 0; k < 31; ++k) pushed.push_back(BackendMessage(k + 1, 1));
    // Queue does not look at sequence numbers: 1 is taken although this reader has already parsed
    // up to 3. The order is checked by ParseIncidents.
    for (int32_t k = 0; k < 31; ++k) EXPECT_EQ(fresh.Queue(pushed[size_t(k)].get()), k < 30 ? 1 : 0) << k;
    EXPECT_EQ(fresh.Oldest(), pushed[0].get());
    fresh.ReleaseOldest();
    EXPECT_EQ(fresh.Oldest(), pushed[1].get());
    // Releasing one message left 29 waiting, so the message refused before now fits.
    EXPECT_EQ(fresh.Queue(pushed[30].get()), 1);
}

TEST(RoadConditions, RunLengthGridsAlertsAndTheRoute) {
    std::vector<uint8_t> cells;
    const uint8_t runs[] = {0x83, 0x01, 0x02};
    // A byte with the high bit set starts a run: its low 7 bits are the length and the next byte
    // is the value. 0x83 0x01 gives three cells of 1, and 0x02 stands for itself.
    ASSERT_TRUE(DecodeRoadConditionCells(runs, 3, 4, cells));
    EXPECT_EQ(cells, (std::vector<uint8_t>{1, 1, 1, 2}));
    // 0x80 0x05 is an empty run: only the literal after it is left.
    const uint8_t empty[] = {0x80, 0x05, 0x01};
    ASSERT_TRUE(DecodeRoadConditionCells(empty, 3, 1, cells));
    EXPECT_EQ(cells, (std::vector<uint8_t>{1}));
    const uint8_t cut[] = {0x01, 0x85};
    // One literal plus a run of 5 would make exactly the 6 cells asked for, so the failure comes
    // from the missing value byte and not from a wrong count.
    EXPECT_FALSE(DecodeRoadConditionCells(cut, 2, 6, cells));
    EXPECT_FALSE(DecodeRoadConditionCells(runs, 3, 5, cells));  // too few
    EXPECT_FALSE(DecodeRoadConditionCells(runs, 3, 3, cells));  // too many

    // 2 x 3 cells: cell 4 is column 1, row 1; 0x06 makes one alert of type 2.
    CRoadConditionsManager manager;
    // All bytes are below 0x80, so each one is a literal for one cell.
    const uint8_t grid[] = {0x00, 0x06, 0x00, 0x00, 0x10, 0x00};
    // The counts are rows first, then columns: 2 rows of 3. Cell 4 is therefore row 4 / 3 = 1,
    // column 4 % 3 = 1.
    ASSERT_EQ(manager.BuildGrid(1000, 5000, 100, 200, 2, 3, grid, 6), 1);
    ASSERT_EQ(manager.Alerts().size(), 2u);
    // The lowest set bit decides: 0x06 has bits 1 and 2 and gives type 2, while 0x10 has bit 4 and
    // gives type 5.
    EXPECT_EQ(manager.Alerts()[0].iType, 2);
    EXPECT_EQ(manager.Alerts()[0].iId, 1);
    EXPECT_EQ(manager.Alerts()[1].iType, 5);
    // Rows run from the origin towards smaller y, and top is the smaller value. Row 1 spans 5000 -
    // 2 * 200 = 4600 to 5000 - 200 = 4800; column 1 starts at 1000 + 100.
    const TRect r4 = manager.Grid()->CellRect(4);
    EXPECT_EQ(r4.left, 1100);
    EXPECT_EQ(r4.right, 1200);
    EXPECT_EQ(r4.top, 4600);
    EXPECT_EQ(r4.bottom, 4800);
    // A broken stream empties grid and alerts.
    EXPECT_EQ(manager.BuildGrid(1000, 5000, 100, 200, 2, 3, cut, 2), 0);
    EXPECT_TRUE(manager.Alerts().empty());
    EXPECT_EQ(manager.Grid(), nullptr);
    // A grid reaching beyond the map's coordinates is refused; one that
    // ends at their limit (2^30) is taken, its corners and centres exact.
    const struct { int32_t x, y, width, height; int32_t taken; } extents[] = {
        {-1169894058, 5000, 100, 200, 0},        {1000, 5000, 600000000, 200, 0},
        {1000, -1073740000, 100, 1000, 0},       {1073741824 - 300, 1073741824, 100, 200, 1},
        {-1073741824, -1073741824 + 400, 100, 200, 1}, {-1073741825, 5000, 100, 200, 0},
    };
    for (const auto& e : extents) {
        // The far edges count as well as the origin: 1000 + 3 * 600000000 exceeds 2^30, and
        // -1073740000 - 2 * 1000 falls below -2^30. The fourth entry ends exactly at 2^30 on the
        // right and the fifth exactly at -2^30 at the bottom.
        EXPECT_EQ(manager.BuildGrid(e.x, e.y, e.width, e.height, 2, 3, grid, 6), e.taken) << e.x << "," << e.y;
        // Grid() can be null after a failed BuildGrid, as with the cut stream above, so only
        // accepted grids are looked into.
        if (!e.taken) continue;
        EXPECT_EQ(manager.Grid()->CellRect(5).right, e.x + 3 * e.width);
        EXPECT_EQ(manager.Grid()->CellRect(5).top, e.y - 2 * e.height);
        EXPECT_EQ(manager.Alerts()[1].iCentre.x, e.x + e.width + e.width / 2);  // cell 4: column 1
    }

    // The online service's reply and the back end's message give the same grid.
    CXMsgReply reply;
    reply.SetStatus(200);
    TXMsgArgument origin(TXMsgArgument::ELocation), size(TXMsgArgument::ELocation), counts(TXMsgArgument::ELocation);
    TXMsgArgument data(TXMsgArgument::EBuffer);
    origin.SetLocation(1000, 5000);
    size.SetLocation(100, 200);
    counts.SetLocation(2, 3);
    data.SetContent(grid, 6);
    // The reader goes by position: origin, cell size, counts, then the cell data.
    for (TXMsgArgument* a : {&origin, &size, &counts, &data}) reply.AddArgumentCopy(*a);
    ASSERT_EQ(manager.ParseReply(&reply), 1);
    EXPECT_EQ(manager.Alerts().size(), 2u);
    COstragArg inner;
    inner.CreateTable(7);
    const int32_t values[6] = {1000, 5000, 100, 200, 2, 3};
    // Here keys take the place of positions: 1 to 6 hold the same six numbers in the order of
    // BuildGrid's parameters, and 7 holds the cells.
    for (int32_t k = 0; k < 6; ++k) inner.SetIntegerItem(uint8_t(k + 1), values[k]);
    inner.SetBufferItem(7, grid, 6);
    COstragArg message;
    message.CreateTable(1);
    message.SetItem(16, inner);
    ASSERT_EQ(manager.ParseBackendMessage(message), 1);
    EXPECT_EQ(manager.Alerts().size(), 2u);

    // On Monaco: a cell of icy roads over the middle of a planned route
    // marks the nodes inside it, and only those.
    test::TTrafficWorld world;
    ASSERT_TRUE(world.IsOpen()) << world.Error();
    // Route() is dereferenced next, so a failed plan has to end the test here.
    ASSERT_TRUE(world.Plan(TPoint(742000, 4373500), TPoint(742900, 4373900)));
    CRouteBase& route = *world.Route();
    const TRouteNodeInfo& middle = route.Node(route.NodeCount() / 2);
    // One cell of 400 x 400 units around the middle node, type 3 (bit 2).
    const uint8_t icy[] = {0x04};
    // The origin is the corner with the smallest x and the largest y. Subtracting 200 from x and
    // adding 200 to y therefore puts the middle node at the centre of the 400 x 400 cell.
    ASSERT_EQ(manager.BuildGrid(middle.iX - 200, middle.iY + 200, 400, 400, 1, 1, icy, 1), 1);
    EXPECT_EQ(manager.MarkRoute(route), 1);
    EXPECT_EQ(manager.Alerts()[0].iOnRoute, 1);
    const TRect cell = manager.Alerts()[0].iRect;
    int32_t marked = 0;
    for (int32_t i = 0; i < route.NodeCount(); ++i) {
        const TRouteNodeInfo& n = route.Node(i);
        // Worked out here independently of MarkRoute. Left and top belong to the cell, right and
        // bottom do not, so a node on a shared edge would lie in one cell only.
        const bool inside = n.iX >= cell.left && n.iX < cell.right && n.iY >= cell.top && n.iY < cell.bottom;
        // The top four bits of iSlowInfo carry the alert type, 3 for this cell; nodes outside must
        // keep 0 there.
        EXPECT_EQ(n.iSlowInfo >> 28, inside ? 3u : 0u) << i;
        marked += inside ? 1 : 0;
    }
    // The middle node lies inside by construction. Without this check, a cell that missed the
    // route would pass the loop with zeros throughout.
    EXPECT_GE(marked, 1);
    std::printf("%d of %d route nodes in the icy cell\n", marked, route.NodeCount());
}

}  // namespace
