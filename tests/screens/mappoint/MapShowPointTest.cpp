// The map point screen (gadget 214) on the real navigator and the compiled
// Monaco map: a one-way street and a crossing with a turn restriction found
// in the OpenStreetMap extract itself (read here by osmium, not by the map
// compiler), the screen's directions, toggles, turn arrows and answers
// checked against the extract's tags; and the rules of orientation and
// turn arrows against values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <osmium/handler.hpp>
#include <osmium/visitor.hpp>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "app/GameEnvironment.h"
#include "device/language/StringNames.h"
#include "poi/corrections/MapCorrections.h"
#include "screens/mappoint/MapShowPointGadget.h"
#include "tests/screens/mapbrowse/MapBrowseTestSupport.h"
#include "tests/support/OsmFileRead.h"
#include "app/settings/GameSettings.h"
#include "tools/pngwriter/PngWriter.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KOpenCode = 4343;

// Turns the extract's seven-decimal coordinates into map units of a hundred-thousandth of a
// degree, rounding halves away from zero: 74312350 becomes 743124 and -150 becomes -2. Plain
// division would cut towards zero. The sum is taken in 64 bits, so adding 50 cannot overflow near
// the ends of the 32-bit range.
int32_t Units(int32_t aOsm) { return int32_t(aOsm >= 0 ? (int64_t(aOsm) + 50) / 100 : (int64_t(aOsm) - 50) / 100); }
// An absent tag or role comes in as null and counts as no match, so callers can pass a tag lookup
// straight in.
bool Is(const char* aValue, const char* aWanted) { return aValue && std::string(aValue) == aWanted; }

// The extract as this test reads it: node positions, the named one-way car
// roads, and the turn restrictions with a via node.
struct TExtract : public osmium::handler::Handler {
    struct TWay {
        int64_t iId;
        std::string iName;
        // In the way's own order, which for a way tagged oneway=yes is the direction of travel;
        // FindOneWay relies on this.
        std::vector<int64_t> iNodes;
        bool iOneWay;
    };
    struct TRestriction {
        std::string iKind;
        // Zero means that no member with that role was seen; relation() drops a restriction that
        // still has a zero here.
        int64_t iFrom = 0, iVia = 0, iTo = 0;
    };
    // Node positions by number: the extract lists its nodes in the order of
    // their numbers, so that a sorted array searched by halves holds them
    // (a tree of all of them cost a quarter of a test that reads the file).
    class TNodes {
    public:
        // The order holds only while each number is strictly greater than the one before. An equal
        // number breaks it too: 5, 9, 9 clears iSorted, so that Finish also gets to remove the
        // duplicate.
        void Add(int64_t aId, const TPoint& aPoint) {
            iSorted = iSorted && (iEntries.empty() || iEntries.back().first < aId);
            iEntries.emplace_back(aId, aPoint);
        }
        // Sorts them when the file did not; of a number listed twice the
        // last one is kept.
        void Finish() {
            if (iSorted) return;
            // The sort has to be stable: entries with the same number stay in file order, and the
            // pass below can then take the last of each run as the latest.
            std::stable_sort(iEntries.begin(), iEntries.end(),
                             [](const auto& aA, const auto& aB) { return aA.first < aB.first; });
            std::vector<std::pair<int64_t, TPoint>> kept;
            // An entry is kept when its successor has another number or when there is none. Sorted
            // entries 5 (old), 5 (new), 9 leave 5 (new) and 9.
            for (size_t i = 0; i < iEntries.size(); ++i)
                if (i + 1 == iEntries.size() || iEntries[i + 1].first != iEntries[i].first) kept.push_back(iEntries[i]);
            iEntries.swap(kept);
            iSorted = true;
        }
        // Needs sorted entries, so Finish has to run after the last Add. The result is null for an
        // unknown number; otherwise it points into the vector and is invalidated when the vector
        // grows or is rebuilt.
        const TPoint* Find(int64_t aId) const {
            size_t low = 0, high = iEntries.size();
            // Narrows to the first entry whose number is not below aId. With 3, 7, 9 and aId 7:
            // middle 1 is not below, so high becomes 1; middle 0 is below, so low becomes 1; entry
            // 1 is then compared for equality. A number above the last one ends with low at the
            // size, hence the range check.
            while (low < high) {
                const size_t middle = low + (high - low) / 2;
                if (iEntries[middle].first < aId) low = middle + 1;
                else high = middle;
            }
            return low < iEntries.size() && iEntries[low].first == aId ? &iEntries[low].second : nullptr;
        }
        bool count(int64_t aId) const { return Find(aId) != nullptr; }
        // For numbers already known to be present, after count() or an earlier Find; an unknown
        // one throws, which fails the running test.
        const TPoint& at(int64_t aId) const {
            const TPoint* found = Find(aId);
            if (!found) throw std::out_of_range("no node " + std::to_string(aId));
            return *found;
        }

    private:
        std::vector<std::pair<int64_t, TPoint>> iEntries;
        bool iSorted = true;
    };
    TNodes iNodes;
    std::map<int64_t, TWay> iWays;
    std::vector<TRestriction> iRestrictions;
    // A node without a valid location is left out, so a way may name nodes that Find does not
    // know; the walks along ways have to expect that.
    void node(const osmium::Node& aNode) {
        // The extract lists nodes and ways by number: each at its table's end.
        if (aNode.location().valid())
            iNodes.Add(aNode.id(), TPoint(Units(aNode.location().x()), Units(aNode.location().y())));
    }
    // Keeps five classes of road and drops the rest, so a restriction whose approach or exit is of
    // another class finds no entry in iWays. Unnamed ways are kept with an empty name: FindOneWay
    // skips them, while the crossing test can still use them.
    void way(const osmium::Way& aWay) {
        const char* highway = aWay.tags()["highway"];
        if (!highway) return;
        const std::string h = highway;
        if (h != "residential" && h != "tertiary" && h != "secondary" && h != "primary" && h != "unclassified")
            return;
        // Only the value "yes" counts as one way here; a way tagged with a reversed direction is
        // stored as not one way, so node order and travel order agree wherever iOneWay is set.
        TWay w{aWay.id(), aWay.tags()["name"] ? aWay.tags()["name"] : "", {}, Is(aWay.tags()["oneway"], "yes")};
        for (const osmium::NodeRef& n : aWay.nodes()) w.iNodes.push_back(n.ref());
        // The end position is a hint that makes insertion cheap while numbers ascend. With numbers
        // out of order the entry still lands in its sorted place, and a repeated number replaces
        // the earlier way.
        iWays.insert_or_assign(iWays.end(), aWay.id(), w);
    }
    // Picks the members by type and role. A via member that is a way is not taken, so a
    // restriction given through a way alone keeps iVia at 0 and is dropped at the end. If a role
    // occurs more than once, the last member counts.
    void relation(const osmium::Relation& aRelation) {
        if (!Is(aRelation.tags()["type"], "restriction")) return;
        const char* kind = aRelation.tags()["restriction"];
        if (!kind) return;
        TRestriction r;
        r.iKind = kind;
        for (const osmium::RelationMember& m : aRelation.members()) {
            if (m.type() == osmium::item_type::node && Is(m.role(), "via")) r.iVia = m.ref();
            if (m.type() == osmium::item_type::way && Is(m.role(), "from")) r.iFrom = m.ref();
            if (m.type() == osmium::item_type::way && Is(m.role(), "to")) r.iTo = m.ref();
        }
        if (r.iVia && r.iFrom && r.iTo) iRestrictions.push_back(r);
    }
};

// The file is read on the first call and the result is shared by the tests of the process, which
// get it as const. Finish runs straight after reading, before a caller can search the nodes.
const TExtract& Extract() {
    static TExtract extract;
    static bool read = false;
    if (!read) {
        read = true;
        test::ApplyOsmFile(NAV_DEMO_OSM, osmium::osm_entity_bits::nwr, extract);
        extract.iNodes.Finish();
    }
    return extract;
}

// The bearing in degrees (0 north, clockwise) from a to b, on the sphere.
int32_t Bearing(const TPoint& aA, const TPoint& aB) {
    // East-west differences shrink with the cosine of the mean latitude, about 0.72 at Monaco;
    // without it a diagonal street would get a bearing too far towards east or west.
    const double lat = (aA.y + aB.y) / 2.0 / 100000.0 * M_PI / 180.0;
    const double dx = (aB.x - aA.x) * std::cos(lat), dy = aB.y - aA.y;
    // Passing dx first makes atan2 count from north and clockwise. Its result runs from -180 to
    // 180, so a piece running due west gives -90 and leaves as 270.
    int32_t b = int32_t(std::lround(std::atan2(dx, dy) * 180.0 / M_PI));
    return (b + 360) % 360;
}

// Drives the point screen on top of a browser fixture. Open and Command both end in Settle, so a
// test sees a finished picture or a closed screen afterwards. The tests call HandleCommand
// directly where they want no frames run in between.
class TPointScreen {
public:
    explicit TPointScreen(int32_t aWidth = 480, int32_t aHeight = 272) {
        browsetest::TBrowseOptions options;
        options.iWidth = aWidth;
        options.iHeight = aHeight;
        iBrowser = std::make_unique<browsetest::TMapBrowser>(options);
        AddMapShowPointScreenClasses();
    }
    // Runs before iBrowser is destroyed, as members go after the destructor's body; the screen's
    // number is given a null class while the browser still exists.
    ~TPointScreen() { AddScreenClass(CMapShowPoint::KGadgetNumber, nullptr); }
    bool Started() const { return iBrowser->Started(); }
    CData& Map() { return *iBrowser->Environment().GetMapData(); }
    CGameEnvironment& Environment() { return iBrowser->Environment(); }
    // The screen gets the address of the caller's record, and the tests read the answers from that
    // same record after closing, so the record has to live as long as the screen is open.
    void Open(TParamsMapShowPoint& aRecord) {
        iBrowser->Ui().Controller().PushGadget(CMapShowPoint::KGadgetNumber, &aRecord, KOpenCode, 0);
        Settle();
    }
    CMapShowPoint* Screen() {
        return static_cast<CMapShowPoint*>(iBrowser->Ui().Controller().GetGadget(CMapShowPoint::KGadgetNumber));
    }
    bool IsOpen() { return iBrowser->CurrentGadget() == CMapShowPoint::KGadgetNumber; }
    // Runs one frame first so that a pushed screen or a command takes effect, then up to 300 more
    // while the screen reports drawing, then two. The screen is looked up anew on each round
    // because a command such as 13 may have closed it.
    void Settle() {
        iBrowser->Frames(1);
        for (int32_t i = 0; i < 300 && Screen() && Screen()->Drawing(); ++i) iBrowser->Frames(1);
        iBrowser->Frames(2);
    }
    // Goes to the screen itself rather than through a key, so the screen has to exist at the call;
    // it may be gone on return.
    void Command(int32_t aCode) {
        Screen()->HandleCommand(aCode);
        Settle();
    }
    // As a test script sees it: the hotspots are named while one runs.
    std::string Describe() {
        Environment().AttachTestScript(new uitest::CIdleScript);
        // Layout is run again with the script attached and before the description is read, because
        // the hotspots get their names while a script is there.
        Screen()->Layout();
        uitest::TScriptText text;
        Screen()->DescribeForScript(text);
        // Detached again, so that the commands which follow run without a script.
        Environment().AttachTestScript(nullptr);
        return text.iText;
    }
    // Lines have the form key=T=value with a one-letter type. For "street_name=S=Abc" the key
    // takes 11 characters and "=S=" three more, leaving "Abc". The first matching line wins. A
    // missing key and an empty value both give an empty string, so a test for emptiness cannot
    // tell them apart.
    std::string Value(const std::string& aKey) {
        std::istringstream lines(Describe());
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind(aKey + "=", 0) == 0) return line.substr(aKey.size() + 3);
        return "";
    }
    std::string WritePicture(const std::string& aName) {
        const std::string folder = std::string(NAV_SCREEN_PICTURES);
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/mappoint-" + aName + ".png";
        CCanvas* screen = Environment().Screen();
        // The stride is halved because the writer is handed 16-bit pixels, two bytes each.
        WriteRgb565Png(path, reinterpret_cast<const uint16_t*>(screen->Pixels()), screen->Stride() / 2,
                       screen->Width(), screen->Height(), 1);
        return path;
    }

    std::unique_ptr<browsetest::TMapBrowser> iBrowser;
};

// A map node at an OpenStreetMap node's place, or -1.
int32_t MapNodeAt(CData& aMap, const TPoint& aPoint, TNodeRec* aOut = nullptr) {
    CSimpleArray<TNodeRec> found(4);
    // A result of 0 with entries is taken at once. Otherwise the search is repeated, and then only
    // a negative result or an empty list means that there is no node.
    if (aMap.FindNodesAtPoint(aPoint, found) != 0 || found.Count() == 0) {
        if (aMap.FindNodesAtPoint(aPoint, found) < 0 || found.Count() == 0) return -1;
    }
    if (aOut) *aOut = found[0];
    // Where several nodes share the place, the first one found is used, the same one that is
    // copied to aOut.
    return found[0].iId;
}

// A line of the map between two nodes as a location on it.
bool LocationOnLine(CData& aMap, int32_t aFirst, int32_t aSecond, const TPoint& aPoint, TLocation& aOut) {
    // The order of the two nodes matters: the first becomes iNode, and the screen reports its line
    // direction from there. On failure aOut is left partly filled, so callers must not use it
    // after false. The title is not set here.
    aOut.Reset();
    if (!aMap.ReadNode(aFirst, &aOut.iNode) || !aMap.ReadNode(aSecond, &aOut.iSecondNode)) return false;
    if (aMap.ReadLineToNode(&aOut.iLine, aOut.iNode, aSecond, ELineReadPlain) < 0) return false;
    aOut.iKind = ELocationOnLine;
    aOut.iPoint = aPoint;
    aOut.iEntered = aPoint;
    return true;
}

// A one-way street of the extract: two map nodes joined by a line along
// the way, the expected bearing of its longest piece and the travel sense.
struct TOneWay {
    std::string iName;
    // Its first node is where travel starts, its second where it ends.
    TLocation iLocation;
    int32_t iBearing = 0;  // of the longest piece, from the extract
    TPoint iFrom, iTo;     // travel runs from iFrom to iTo
};

// Walks the ways in order of their numbers and cuts each one at the nodes that the compiled map
// also has. The first stretch that is a line of the map and long enough is taken, so the tests
// that ask with the same length get the same street. aMinLength is in map units: 60 are about 67
// metres north-south.
bool FindOneWay(CData& aMap, TOneWay& aOut, int32_t aMinLength) {
    const TExtract& x = Extract();
    for (const auto& [id, way] : x.iWays) {
        if (!way.iOneWay || way.iName.empty()) continue;
        int32_t previous = -1;
        size_t previousIndex = 0;
        for (size_t i = 0; i < way.iNodes.size(); ++i) {
            const TPoint* at = x.iNodes.Find(way.iNodes[i]);
            // A node without a position ends this way, since the pieces beyond it cannot be
            // measured. It also guarantees that the at() calls below find each node between
            // previousIndex and i.
            if (!at) break;
            const int32_t node = MapNodeAt(aMap, *at);
            // A node that only shapes the way is no node of the map. previous stays as it is, so
            // the stretch goes on across it.
            if (node < 0) continue;
            if (previous >= 0 && aMap.LineExistsBetween(previous, nullptr, node)) {
                const TPoint a = x.iNodes.at(way.iNodes[previousIndex]), b = *at;
                int32_t longest = -1, bearing = 0;
                // Each round measures the piece from node k to k + 1. Starting longest at -1 lets
                // even a zero-length piece set the bearing; of equal pieces the first one stays.
                for (size_t k = previousIndex; k < i; ++k) {
                    const TPoint p = x.iNodes.at(way.iNodes[k]), q = x.iNodes.at(way.iNodes[k + 1]);
                    // East-west differences count 0.67 of north-south ones: 100 units east measure
                    // 67, 100 units north measure 100.
                    const int32_t length = int32_t(std::hypot((q.x - p.x) * 0.67, double(q.y - p.y)));
                    if (length > longest) {
                        longest = length;
                        bearing = Bearing(p, q);
                    }
                }
                // Measured straight between the two ends, not along the bends, so a stretch that
                // curves back on itself may be too short although its road is long.
                if (std::hypot((b.x - a.x) * 0.67, double(b.y - a.y)) >= aMinLength) {
                    const TPoint middle((a.x + b.x) / 2, (a.y + b.y) / 2);
                    // previous comes first because the way's order is the travel order; swapped
                    // nodes would turn the direction that the tests expect around.
                    if (LocationOnLine(aMap, previous, node, middle, aOut.iLocation)) {
                        aOut.iName = way.iName;
                        aOut.iLocation.iTitle.Copy(Tptr(way.iName.c_str()));
                        aOut.iBearing = bearing;
                        aOut.iFrom = a;
                        aOut.iTo = b;
                        return true;
                    }
                }
            }
            // Also reached when the stretch was unjoined or too short: the next one starts at this
            // node, so that only neighbouring map nodes are paired.
            previous = node;
            previousIndex = i;
        }
    }
    return false;
}

}  // namespace

// ---- the rules, by hand ---------------------------------------------------------------------------

TEST(MapShowPointRules, OrientationSectorsAndArrowClasses) {
    // The rows fix the sector borders: from 45 to 135 and from 225 to 315 the street counts as
    // east-west and the rotation is the bearing less 90 or 270; elsewhere it is the distance from
    // 0, 180 or 360. So 44 gives 44, 45 gives -45, and the rotation stays within 45 degrees either
    // way.
    struct TRow {
        int32_t iBearing, iRotation, iEastWest;
    } rows[] = {{0, 0, 0},     {44, 44, 0},   {45, -45, 1},  {90, 0, 1},    {135, 45, 1},  {136, -44, 0},
                {180, 0, 0},   {224, 44, 0},  {225, -45, 1}, {270, 0, 1},   {315, 45, 1},  {316, -44, 0},
                {359, -1, 0}};
    for (const TRow& r : rows) {
        // 99 is expected by no row, so an output that is left unwritten shows as a failure.
        int32_t rotation = 99, eastWest = 99;
        ShowPointOrientation(r.iBearing, rotation, eastWest);
        EXPECT_EQ(rotation, r.iRotation) << r.iBearing;
        EXPECT_EQ(eastWest, r.iEastWest) << r.iBearing;
    }
    // Sector = ((angle mod 360) + 22) / 45 mod 8; allowed classes 12 10 14 16 6 4 2 0.
    struct TTurn {
        // Even classes are allowed turns and the odd one above is the same turn forbidden: -90 is
        // 270, (270 + 22) / 45 is 6, class 2, forbidden 3. 382 wraps to 22 and is still north. The
        // U-turn flag overrides the angle: 20 degrees would be north, but gives 6, or 9 when left
        // and forbidden. 180 and -170 share a sector yet expect 8 and 6.
        int32_t iAngle, iForbidden, iUTurn, iLeft, iClass;
        const char* iName;
    } turns[] = {{0, 0, 0, 0, 12, "north"},      {90, 0, 0, 0, 14, "east"},      {-90, 1, 0, 0, 3, "west"},
                 {45, 0, 0, 0, 10, "north_east"}, {-45, 0, 0, 0, 0, "north_west"}, {135, 1, 0, 0, 17, "south_east"},
                 {-135, 0, 0, 0, 4, "south_west"}, {180, 0, 0, 0, 8, "uturn"},     {-170, 0, 0, 0, 6, "uturn"},
                 {20, 0, 1, 0, 6, "uturn"},        {20, 1, 1, 1, 9, "uturn"},      {382, 0, 0, 0, 12, "north"}};
    for (const TTurn& t : turns) {
        const int32_t c = ShowPointArrowClass(t.iAngle, t.iForbidden, t.iUTurn, t.iLeft);
        EXPECT_EQ(c, t.iClass) << t.iAngle;
        EXPECT_STREQ(ShowPointArrowName(c), t.iName) << t.iAngle;
    }
    // 18 lies just above the highest class in the rows; the answer is a printable name, not null.
    EXPECT_STREQ(ShowPointArrowName(18), "UNKNOWN");
}

TEST(MapShowPointRules, RecordResetAndCopy) {
    TParamsMapShowPoint r;
    EXPECT_EQ(r.iZoom, -1);
    EXPECT_EQ(r.iHeading, -1);
    EXPECT_EQ(r.iMarkedIndex, -1);
    EXPECT_FALSE(r.HasArea());
    // Nonzero, so that the check after Reset can tell clearing from leaving alone.
    r.iMode = 4;
    r.iResult = 3;
    TShowPointTurn turn;
    turn.iAngle = 90;
    ASSERT_EQ(r.AppendTurn(turn), 0);
    TParamsMapShowPoint copy;
    ASSERT_EQ(copy.Copy(r), 0);
    EXPECT_EQ(copy.iTurns.Count(), 1);
    EXPECT_EQ(copy.iResult, 3u);
    r.Reset();
    EXPECT_EQ(r.iMode, 0);
    EXPECT_EQ(r.iTurns.Count(), 0);
    EXPECT_EQ(r.iResult, 3u);  // the answer of the last opening stays
}

// ---- on Monaco ----------------------------------------------------------------------------------------

TEST(MapShowPointMonaco, OneWayStreetDirectionsTogglesAndAnswers) {
    TPointScreen s;
    ASSERT_TRUE(s.Started());
    TOneWay street;
    ASSERT_TRUE(FindOneWay(s.Map(), street, 60)) << "no one-way street found in the extract";
    SCOPED_TRACE(street.iName + " from " + std::to_string(street.iFrom.x) + "," + std::to_string(street.iFrom.y) +
                 " to " + std::to_string(street.iTo.x) + "," + std::to_string(street.iTo.y) + ", bearing " +
                 std::to_string(street.iBearing));
    int32_t rotation = 0, eastWest = 0;
    // The expected words and angle come from the extract's geometry, not from the screen, so both
    // sides of the comparisons below are worked out separately.
    ShowPointOrientation(street.iBearing, rotation, eastWest);
    const bool eastward = street.iTo.x > street.iFrom.x, northward = street.iTo.y > street.iFrom.y;
    const std::string travel = eastWest ? (eastward ? "east" : "west") : (northward ? "north" : "south");

    TParamsMapShowPoint record;
    record.Reset();
    record.iMode = EShowPointBlockStreet;
    record.iLocation = street.iLocation;
    s.Open(record);
    ASSERT_TRUE(s.IsOpen());
    CMapShowPoint& screen = *s.Screen();
    EXPECT_EQ(screen.LineDirection(), 0x08);  // one way from the first node to the second, as tagged
    // This value names the axis alone; the sense of travel along it is the next one.
    EXPECT_EQ(s.Value("street_direction"), eastWest ? "west_east" : "north_south");
    EXPECT_EQ(s.Value("street_allowed_direction"), travel);
    EXPECT_EQ(s.Value("street_name"), street.iName);
    EXPECT_NEAR(screen.RotationDegrees(), rotation, 2);
    // The toggle of the travel direction starts on, the other off.
    const bool topIsTravel = eastWest ? eastward : northward;
    // The top button stands for east or north. For a street running west, eastWest is 1 and
    // eastward is false, so the top starts off and the bottom on.
    EXPECT_EQ(screen.TopOpen(), topIsTravel ? 1 : 0);
    EXPECT_EQ(screen.BottomOpen(), topIsTravel ? 0 : 1);
    EXPECT_NE(s.Describe().find("id=S=TOP"), std::string::npos);
    EXPECT_NE(s.Describe().find("id=S=BOTTOM"), std::string::npos);
    s.WritePicture("mode1-oneway");

    // Confirmed unchanged: one way from the first node to the second.
    s.Command(13);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(record.iCancelled, 0);
    // A confirmed screen always fills in iResult here, even unchanged; iChanged tells whether the
    // answer differs from the street's state at opening.
    EXPECT_EQ(record.iChanged, 0);
    EXPECT_EQ(record.iResult, uint32_t(EShowPointFirstToSecond));

    // The other direction opened too: open both ways, changed.
    record.iCancelled = record.iChanged = 0;
    s.Open(record);
    // 22 switches the bottom direction and 23 the top one, so this picks the direction that is
    // still closed.
    s.Command(topIsTravel ? 22 : 23);
    EXPECT_EQ(s.Screen()->TopOpen() + s.Screen()->BottomOpen(), 2);
    s.WritePicture("mode1-both");
    s.Command(13);
    EXPECT_EQ(record.iResult, uint32_t(EShowPointBothWays));
    EXPECT_EQ(record.iChanged, 1);

    // Both closed; then back: cancelled, nothing changed.
    s.Open(record);
    // Each opening starts from the street's own state, not from the last answer: after "both ways"
    // only the travel direction is on again, and switching that one off closes the street.
    s.Command(topIsTravel ? 23 : 22);
    s.Command(13);
    EXPECT_EQ(record.iResult, uint32_t(EShowPointClosed));
    s.Open(record);
    s.Command(27);
    // The test clears neither flag before this opening, so both values have to come from the
    // opening itself.
    EXPECT_EQ(record.iCancelled, 1);
    EXPECT_EQ(record.iChanged, 0);

    // Mode 2: reversing the street makes it one way from the second node to the first.
    record.Reset();
    record.iMode = EShowPointReverseStreet;
    record.iLocation = street.iLocation;
    s.Open(record);
    EXPECT_FALSE(s.Value("body_text").empty());
    s.WritePicture("mode2-reverse");
    s.Command(13);
    // The location is passed in travel order, first node to second, so the reversed street is
    // answered as second to first.
    EXPECT_EQ(record.iResult, uint32_t(EShowPointSecondToFirst));
    EXPECT_EQ(record.iChanged, 1);
}

TEST(MapShowPointMonaco, CrossingTurnArrowsFollowTheExtractsRestriction) {
    TPointScreen s;
    ASSERT_TRUE(s.Started());
    CData& map = s.Map();
    const TExtract& x = Extract();
    // A "no_" restriction whose via node, approach and exit are map nodes
    // joined by lines.
    TLocation approach;
    TRoadID exit = KNoRoad;
    std::string kind;
    for (const TExtract::TRestriction& r : x.iRestrictions) {
        // Kinds that begin with "no_" bar a single exit; other kinds, such as those that prescribe
        // one, are passed over. Both ways must be among the road classes kept from the extract.
        if (r.iKind.rfind("no_", 0) != 0 || !x.iWays.count(r.iFrom) || !x.iWays.count(r.iTo)) continue;
        TNodeRec via;
        if (!x.iNodes.count(r.iVia) || MapNodeAt(map, x.iNodes.at(r.iVia), &via) < 0) continue;
        // The nearest map node along a way from the via node that a line joins to it.
        auto neighbour = [&](const TExtract::TWay& aWay) {
            // Searches outward from the via node, backwards first and then forwards, since the
            // crossing may lie at either end of the way or inside it. Shape nodes are stepped
            // over. The first map node met decides: it is returned if a line joins it to the
            // crossing, otherwise that direction is given up.
            const auto& n = aWay.iNodes;
            for (size_t i = 0; i < n.size(); ++i) {
                if (n[i] != r.iVia) continue;
                for (int32_t step : {-1, 1})
                    for (int64_t k = int64_t(i) + step; k >= 0 && k < int64_t(n.size()); k += step) {
                        if (!x.iNodes.count(n[size_t(k)])) break;
                        const int32_t node = MapNodeAt(map, x.iNodes.at(n[size_t(k)]));
                        if (node < 0) continue;
                        if (map.LineExistsBetween(via.iId, nullptr, node)) return node;
                        break;
                    }
            }
            return -1;
        };
        const int32_t from = neighbour(x.iWays.at(r.iFrom)), to = neighbour(x.iWays.at(r.iTo));
        // Equal neighbours would make the exit the approach road itself, as with a barred U-turn.
        if (from < 0 || to < 0 || from == to) continue;
        // The crossing is passed as the first node, so the location is seen from the crossing,
        // with the approach road leading away from it.
        if (!LocationOnLine(map, via.iId, from, TPoint(via.iX, via.iY), approach)) continue;
        exit = map.MakeLineRef(via.iId, to);
        kind = r.iKind;
        CSimpleArray<TShowPointTurn> turns(16);
        if (FillShowPointTurns(map, approach, turns) != 0) continue;
        bool found = false;
        // iRoads[1] is the road a turn leaves by, and the count is checked first because a shorter
        // turn has no such entry.
        for (const TShowPointTurn& t : turns) found = found || (t.iCount >= 2 && t.iRoads[1] == exit);
        if (found) break;
        exit = KNoRoad;
    }
    ASSERT_NE(exit, KNoRoad) << "no usable restriction in the extract";
    SCOPED_TRACE(kind);

    TParamsMapShowPoint record;
    record.Reset();
    record.iMode = EShowPointTurns;
    record.iLocation = approach;
    ASSERT_EQ(FillShowPointTurns(map, approach, record.iTurns), 0);
    const TPoint at(approach.iNode.iX, approach.iNode.iY);
    record.iArea = TRect(at.x - 15, at.y - 15, at.x + 15, at.y + 15);
    s.Open(record);
    ASSERT_TRUE(s.IsOpen());
    CMapShowPoint& screen = *s.Screen();
    ASSERT_GT(screen.ArrowCount(), 0);
    // The barred turn's arrow is a forbidden one; the script lines say so.
    int32_t barred = -1;
    for (int32_t i = 0; i < screen.ArrowCount(); ++i) {
        const TShowPointArrow& a = screen.Arrow(i);
        // An arrow refers to its turn by index into the record, so the arrow's look and the turn's
        // flag can be checked against each other.
        const TShowPointTurn& t = record.iTurns[a.iTurn];
        if (t.iRoads[1] != exit) continue;
        barred = i;
        EXPECT_TRUE(t.iFlags & TShowPointTurn::KRestricted);
        EXPECT_EQ(a.iClass & 1, 1);
    }
    ASSERT_GE(barred, 0);
    // A copy, not a reference: it is still read after the screen has closed, and it keeps the
    // class from before the toggle.
    const TShowPointArrow arrow = screen.Arrow(barred);
    ASSERT_GE(arrow.iHotspot, CMapShowPoint::KFirstArrow);
    const std::string text = s.Describe();
    const std::string id = "id=S=TURNBUT_" + std::to_string(arrow.iHotspot);
    const size_t where = text.find(id);
    ASSERT_NE(where, std::string::npos) << text;
    // Searching from the position of this arrow's id keeps lines of arrows listed before it from
    // matching.
    EXPECT_NE(text.find("turn_direction=S=" + std::string(ShowPointArrowName(arrow.iClass)), where), std::string::npos);
    // The positions agree when the first "allowed" entry after the id reads false; a true one in
    // between would make the second position smaller.
    EXPECT_EQ(text.find("allowed=B=false", where), text.find("allowed=B=", where));
    s.WritePicture("mode4-turns");

    // Allowing it and confirming: changed, the record keeps the new flag.
    const int32_t code = arrow.iHotspot <= 29 ? arrow.iHotspot + 81 : arrow.iHotspot + 83;
    // The command code follows from the hotspot: up to 29 add 81, above that add 83. So 29 gives
    // 110 and 30 gives 113, passing over 111, which zooms out.
    s.Command(code);
    EXPECT_EQ(s.Screen()->Arrow(barred).iClass & 1, 0);
    s.WritePicture("mode4-allowed");
    s.Command(13);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(record.iChanged, 1);
    // The flag is read from the test's own record, which the toggle has to reach for the answer to
    // survive the closing.
    EXPECT_FALSE(record.iTurns[arrow.iTurn].iFlags & TShowPointTurn::KRestricted);
}

TEST(MapShowPointMonaco, EveryModeLaysOutAndDraws) {
    TPointScreen s;
    ASSERT_TRUE(s.Started());
    TOneWay street;
    ASSERT_TRUE(FindOneWay(s.Map(), street, 60));
    CMapCorrections* store = s.Environment().MapCorrections();
    ASSERT_NE(store, nullptr);
    TLocation marked = street.iLocation;
    marked.iEntered.x += 200;  // the entered point well off the street
    store->AddMarkedLocation(marked);
    store->AddMarkedLocation(street.iLocation);
    // Declared outside the loop because the record of mode 5 holds a pointer to it while the
    // screen is open.
    CRoadNodes roads;
    roads.Append(s.Map().MakeLineRef(street.iLocation.iNode.iId, street.iLocation.iSecondNode.iId));
    for (int32_t mode = 1; mode <= 8; ++mode) {
        SCOPED_TRACE(mode);
        TParamsMapShowPoint record;
        record.Reset();
        record.iMode = mode;
        record.iLocation = street.iLocation;
        if (mode == 5) {
            record.iRoads = &roads;
            record.iTitleTextId = uint32_t(StringNumberOfName("StrMapCorrections"));
            record.iQuestionTextId = uint32_t(StringNumberOfName("StrReviewStreetInfo"));
        }
        if (mode == 6 || mode == 7) {
            const TPoint c(street.iLocation.iNode.iX, street.iLocation.iNode.iY);
            record.iArea = TRect(c.x - 40, c.y - 40, c.x + 40, c.y + 40);
            record.iCentre = c;
            record.iQuestionTextId = uint32_t(StringNumberOfName("StrCamLocationPrompt"));
        }
        // Changes the kind alone: the location keeps its nodes and point but counts as a bare
        // position, no longer as one on a line.
        if (mode == 8) record.iLocation.iKind = ELocationPosition;
        s.Open(record);
        ASSERT_TRUE(s.IsOpen());
        EXPECT_TRUE(s.Screen()->IsHotspotPresent(CMapShowPoint::KMapArea));
        // Modes 2 and 5 to 8 show a question; 1, 3 and 4 do not.
        EXPECT_EQ(s.Screen()->IsHotspotPresent(CMapShowPoint::KQuestion) != 0, mode == 2 || mode >= 5);
        if (mode == 3) EXPECT_EQ(s.Screen()->MarkedCount(), 2);
        // No question text was put in the record for this mode, so the words come from the screen
        // itself.
        if (mode == 8) EXPECT_EQ(s.Value("body_text"), "Where is the camera?");
        s.WritePicture("mode" + std::to_string(mode));
        // 23 has different effects by mode: among marked locations it steps on, from index 0 to
        // the 1 expected below, but in mode 1 it would switch a direction. The other modes
        // therefore get the zoom, which leaves the answer alone.
        s.Command(mode == 3 ? 23 : 20);  // next marked location / zoom in
        s.Command(13);
        EXPECT_FALSE(s.IsOpen());
        EXPECT_EQ(record.iCancelled, 0);
        if (mode == 3) EXPECT_EQ(record.iMarkedIndex, 1);
        // These modes report a change on a plain confirmation, unlike mode 1, where an untouched
        // street gives 0.
        if (mode >= 5 && mode <= 7) EXPECT_EQ(record.iChanged, 1);
    }
}

TEST(MapShowPointMonaco, ZoomStopsAtTheLimits) {
    TPointScreen s;
    ASSERT_TRUE(s.Started());
    TOneWay street;
    ASSERT_TRUE(FindOneWay(s.Map(), street, 60));
    TParamsMapShowPoint record;
    record.Reset();
    record.iMode = EShowPointBlockStreet;
    record.iLocation = street.iLocation;
    s.Open(record);
    CMapShowPoint& screen = *s.Screen();
    // More steps than the range needs, so the surplus ones show that the scale stops at its limit.
    // The commands go straight to the screen, without frames or drawing in between.
    for (int32_t i = 0; i < 30; ++i) screen.HandleCommand(105);
    EXPECT_EQ(screen.Scale(), screen.Viewport().MinimumScale());
    for (int32_t i = 0; i < 40; ++i) screen.HandleCommand(111);
    EXPECT_EQ(screen.Scale(), screen.MaxFlatScale());
    EXPECT_LE(screen.MaxFlatScale(), 768);
    screen.HandleCommand(9);  // perspective
    EXPECT_EQ(screen.Perspective(), 1);
    // Perspective is entered from the widest flat scale, the case in which its own limit has to
    // take hold.
    EXPECT_LE(screen.Scale(), screen.MaxPerspectiveScale());
    for (int32_t i = 0; i < 30; ++i) screen.HandleCommand(105);
    EXPECT_EQ(screen.Scale(), 12);
    // Lets the drawing left over from the direct commands finish before the fixture goes.
    s.Settle();
}

TEST(MapShowPointMonaco, ForbiddingEveryExitOfAOneWayApproachWarnsTwice) {
    TPointScreen s;
    ASSERT_TRUE(s.Started());
    CData& map = s.Map();
    TOneWay street;
    ASSERT_TRUE(FindOneWay(map, street, 60));
    // The crossing at the street's far end, approached along it: one way
    // into the crossing.
    TLocation approach;
    // The nodes are swapped against the street's travel order: the far end, where travel arrives,
    // becomes the first node and so the crossing whose exits are listed.
    const int32_t far = street.iLocation.iSecondNode.iId, near = street.iLocation.iNode.iId;
    ASSERT_TRUE(LocationOnLine(map, far, near, TPoint(street.iLocation.iSecondNode.iX, street.iLocation.iSecondNode.iY),
                               approach));
    TParamsMapShowPoint record;
    record.Reset();
    record.iMode = EShowPointTurns;
    record.iLocation = approach;
    ASSERT_EQ(FillShowPointTurns(map, approach, record.iTurns), 0);
    ASSERT_GT(record.iTurns.Count(), 0);
    s.Open(record);
    ASSERT_TRUE(s.IsOpen());
    ASSERT_EQ(s.Screen()->LineDirection(), 0x10);  // seen from the crossing: one way towards it
    // Every allowed turn forbidden, one after another: the last one warns.
    int32_t toggled = 0;
    for (int32_t i = 0; i < s.Screen()->ArrowCount(); ++i) {
        // Copied, because the command below changes the arrow's class.
        const TShowPointArrow a = s.Screen()->Arrow(i);
        // Arrows without a hotspot cannot be switched, and a turn already restricted has to be
        // skipped, since its command would allow it again.
        if (a.iHotspot < 0 || (record.iTurns[a.iTurn].iFlags & TShowPointTurn::KRestricted)) continue;
        // Cleared before each toggle, so that the text read after the loop can only come from the
        // last one.
        s.iBrowser->Environment().ClearFlashMessage();
        s.Command(a.iHotspot <= 29 ? a.iHotspot + 81 : a.iHotspot + 83);
        ++toggled;
    }
    ASSERT_GT(toggled, 0);
    bool all = true;
    // A turn that has no arrow could not be switched above and may still be allowed. The crossing
    // is then not fully barred and the warning cannot be expected, so the test is skipped.
    for (const TShowPointTurn& t : record.iTurns) all = all && (t.iFlags & TShowPointTurn::KRestricted);
    if (!all) GTEST_SKIP() << "a turn of this crossing has no arrow";
    EXPECT_EQ(s.Screen()->WarningFlag(), 1);
    Tbuf<256> flash(s.iBrowser->Environment().FlashMessage().iText);
    EXPECT_NE(std::string(flash.PtrZ()), "");
    s.WritePicture("mode4-all-forbidden");
    // Confirming asks first; the screen stays until the answer.
    s.Screen()->HandleCommand(13);
    s.iBrowser->Frames(2);
    // 24 is the number of the question screen, which now lies over the point screen; the record
    // already carries the change before the question is answered.
    EXPECT_EQ(s.iBrowser->CurrentGadget(), 24);
    EXPECT_EQ(record.iChanged, 1);
}

TEST(MapShowPointMonaco, MarkedLocationsStepAndDelete) {
    TPointScreen s;
    ASSERT_TRUE(s.Started());
    TOneWay street;
    ASSERT_TRUE(FindOneWay(s.Map(), street, 60));
    CMapCorrections* store = s.Environment().MapCorrections();
    ASSERT_NE(store, nullptr);
    while (store->MarkedLocationCount() > 0) store->RemoveMarkedLocation(0);
    // The store is emptied first, so that the counts and indexes below depend on this test's
    // entries alone.
    store->AddMarkedLocation(street.iLocation);
    TParamsMapShowPoint record;
    record.Reset();
    record.iMode = EShowPointMarked;
    s.Open(record);
    ASSERT_EQ(s.Screen()->MarkedCount(), 1);
    // One location: previous, next, first and last leave it shown.
    for (int32_t code : {22, 23, 11, 12}) {
        s.Command(code);
        EXPECT_EQ(s.Screen()->ShownMarked(), 0) << code;
    }
    // Deleting the only one closes the screen as backed out.
    s.Command(100);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(record.iCancelled, 1);
    EXPECT_EQ(record.iMarkedIndex, -1);
    // The deletion reaches the store itself, not just the list on the screen, although the screen
    // reports that it was backed out of.
    EXPECT_EQ(store->MarkedLocationCount(), 0);
    Tbuf<256> flash(s.Environment().FlashMessage().iText);
    EXPECT_NE(std::string(flash.PtrZ()), "");

    // Three: next wraps from the last to the first, delete keeps a place shown.
    for (int32_t i = 0; i < 3; ++i) store->AddMarkedLocation(street.iLocation);
    // Needed because the record still carries the cancelled flag and the index -1 of the first
    // part.
    record.Reset();
    record.iMode = EShowPointMarked;
    record.iMarkedIndex = 7;  // clamped to the last
    s.Open(record);
    EXPECT_EQ(s.Screen()->ShownMarked(), 2);
    s.Command(23);
    EXPECT_EQ(s.Screen()->ShownMarked(), 0);
    s.Command(22);
    EXPECT_EQ(s.Screen()->ShownMarked(), 2);
    // Removes index 2 of three. The shown index falls back to 1, the last of the two that remain,
    // and confirming returns that 1.
    s.Command(100);
    EXPECT_TRUE(s.IsOpen());
    EXPECT_EQ(s.Screen()->MarkedCount(), 2);
    EXPECT_EQ(s.Screen()->ShownMarked(), 1);
    s.Command(13);
    EXPECT_EQ(record.iMarkedIndex, 1);
    EXPECT_EQ(record.iCancelled, 0);
}

TEST(MapShowPointMonaco, SmallScreenSizes) {
    TPointScreen s(240, 320);
    ASSERT_TRUE(s.Started());
    TOneWay street;
    ASSERT_TRUE(FindOneWay(s.Map(), street, 60));
    TParamsMapShowPoint record;
    record.Reset();
    record.iMode = EShowPointBlockStreet;
    record.iLocation = street.iLocation;
    s.Open(record);
    ASSERT_TRUE(s.IsOpen());
    CMapShowPoint& screen = *s.Screen();
    const TRect map = screen.GetHotspot(CMapShowPoint::KMapArea).Rect();
    // Both sides of the map area have to be multiples of 8 pixels, on this size too.
    EXPECT_EQ((map.right - map.left) % 8, 0);
    EXPECT_EQ((map.bottom - map.top) % 8, 0);
    const TRect zoom = screen.GetHotspot(CMapShowPoint::KZoomInImage).Rect();
    EXPECT_EQ(zoom.right - zoom.left, 30);  // the small buttons
    EXPECT_EQ(zoom.left, map.left + 2);
    // The direction buttons one margin (5) inside the map area, at most 75
    // pixels from its centre line.
    const TRect top = screen.GetHotspot(CMapShowPoint::KTopButton).Rect();
    const TRect bottom = screen.GetHotspot(CMapShowPoint::KBottomButton).Rect();
    // Sorted by position instead of by name, so the limits below hold whichever button is placed
    // higher.
    const TRect upper = top.top < bottom.top ? top : bottom, lower = top.top < bottom.top ? bottom : top;
    const int32_t centre = (map.top + map.bottom) / 2;
    EXPECT_GE(upper.top, map.top + 5);
    EXPECT_LE(centre - upper.bottom, 75);
    EXPECT_LE(lower.top - centre, 75);
    s.WritePicture("mode1-240x320");
}

TEST(MapShowPointMonaco, TheRoundaboutModeZoomsOutUntilThePictureStandsClearAndNightWaitsOutside) {
    TPointScreen s;
    ASSERT_TRUE(s.Started());
    TOneWay street;
    ASSERT_TRUE(FindOneWay(s.Map(), street, 60));
    CGameSettings& settings = *s.Environment().GetSettings();
    // Set before opening, so that the test can see the screen switch it off and put it back.
    settings[386] = 1;  // night colours
    TParamsMapShowPoint record;
    record.Reset();
    record.iMode = EShowPointRoundabout2;
    // A crossing given by its point alone: no street to fit.
    const TPoint c(street.iLocation.iNode.iX, street.iLocation.iNode.iY);
    record.iLocation.Reset();
    record.iLocation.SetPosition(c, 0, nullptr);
    // A square of 120 units around the point, the area that the picture has to cover.
    record.iArea = TRect(c.x - 60, c.y - 60, c.x + 60, c.y + 60);
    record.iCentre = c;
    s.Open(record);
    ASSERT_TRUE(s.IsOpen());
    // Day colours while the point is shown.
    EXPECT_EQ(settings[386], 0);
    CMapShowPoint& screen = *s.Screen();
    const CSprite* picture = screen.GetImage(208, 18);
    ASSERT_NE(picture, nullptr);
    // Either the picture is 10 pixels clear of the area's corners, or the
    // scale reached its cap.
    TPoint a, b;
    screen.Viewport().WorldToScreen(TPoint(record.iArea.left, record.iArea.top), a);
    screen.Viewport().WorldToScreen(TPoint(record.iArea.right, record.iArea.bottom), b);
    // Screen positions carry fraction bits, which the shift removes to give whole pixels. The
    // absolute value is needed because north is up in map units but rows count downwards on the
    // screen.
    const int32_t shift = screen.Viewport().SubpixelShift();
    const int32_t w = std::abs((b.x - a.x) >> shift), h = std::abs((b.y - a.y) >> shift);
    const bool clear = picture->Width() >= w + 10 && picture->Height() >= h + 10;
    // The cap is 120 or the widest flat scale, whichever is smaller; at the cap the picture may
    // cover less than the area with its margin.
    EXPECT_TRUE(clear || screen.Scale() == std::min(screen.MaxFlatScale(), 120))
        << "scale " << screen.Scale() << " area " << w << "x" << h;
    // A larger scale shows more ground, so being above the plain fit proves that the screen
    // widened the view.
    EXPECT_GT(screen.Scale(), screen.Viewport().ScaleToFit(record.iArea, 200)) << "zoomed out from the plain fit";
    s.WritePicture("mode6-framed");
    s.Command(13);
    EXPECT_FALSE(s.IsOpen());
    // The night setting is back once the screen has closed; while it was open the test saw 0.
    EXPECT_EQ(settings[386], 1);
}
