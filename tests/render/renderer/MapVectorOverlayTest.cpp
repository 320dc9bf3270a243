#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"
#include "graphics/images/ImageFiles.h"
#include "render/renderer/MapVectorOverlay.h"
#include "tests/foundation/files/FileTestSupport.h"

namespace {

// Writes overlay records as another application would hand them over.
class TRecordWriter {
public:
    void Line(uint32_t aKey, TRect aBox, uint32_t aStyle, uint32_t aColour) {
        Begin(1, aKey);
        Box(aBox);
        Put(aStyle);
        Put(aColour);
        End();
    }
    void Polyline(uint32_t aKey, const std::vector<TPoint>& aPoints, uint32_t aStyle, uint32_t aColour) {
        Begin(2, aKey);
        TRect box(aPoints[0].x, aPoints[0].y, aPoints[0].x, aPoints[0].y);
        for (const TPoint& p : aPoints) {
            box.left = std::min(box.left, p.x), box.right = std::max(box.right, p.x);
            box.top = std::min(box.top, p.y), box.bottom = std::max(box.bottom, p.y);
        }
        Box(box);
        Put(aStyle);
        Put(aColour);
        Put(uint32_t(aPoints.size()));
        for (const TPoint& p : aPoints) Put(uint32_t(p.x)), Put(uint32_t(p.y));
        End();
    }
    void Image(uint32_t aKey, TRect aBox, const std::string& aName) {
        Begin(3, aKey);
        Box(aBox);
        Put(0), Put(0), Put(0);  // words 24 to 35 are not read
        iBytes.push_back(2);  // text lengths
        iBytes.push_back(1);
        iBytes.push_back(0), iBytes.push_back(0);
        for (char c : std::string("abX") + aName) iBytes.push_back(uint8_t(c));
        iBytes.push_back(0);
        while (iBytes.size() % 4) iBytes.push_back(0);
        End();
    }
    // Gate and group: the byte length of what they cover is set by Cover.
    size_t Gate(uint32_t aThreshold) {
        Begin(5, 0);
        Put(aThreshold);
        Put(0);
        End();
        return iStart;
    }
    size_t Group(TRect aBox) {
        Begin(6, 0);
        Box(aBox);
        Put(0);
        End();
        return iStart;
    }
    void Cover(size_t aRecord, size_t aWordAt, size_t aFrom) { Set(aRecord + aWordAt, uint32_t(iBytes.size() - aFrom)); }
    void Hide(size_t aRecord) { iBytes[aRecord] |= 0x80; }
    size_t Last() const { return iStart; }
    size_t Size() const { return iBytes.size(); }
    void Set(size_t aAt, uint32_t aValue) {
        for (int i = 0; i < 4; ++i) iBytes[aAt + i] = uint8_t(aValue >> (8 * i));
    }
    std::vector<uint8_t>& Bytes() { return iBytes; }

private:
    void Begin(uint32_t aType, uint32_t aKey) {
        iStart = iBytes.size();
        Put(aType);
        Put(aKey);
    }
    void Box(TRect aBox) {
        Put(uint32_t(aBox.right)), Put(uint32_t(aBox.bottom));  // corners in the other order
        Put(uint32_t(aBox.left)), Put(uint32_t(aBox.top));
    }
    void Put(uint32_t aValue) {
        for (int i = 0; i < 4; ++i) iBytes.push_back(uint8_t(aValue >> (8 * i)));
    }
    void End() { Set(iStart, uint32_t((iBytes.size() - iStart) / 4) << 8 | iBytes[iStart]); }

    std::vector<uint8_t> iBytes;
    size_t iStart = 0;
};

const TRect KView(0, 0, 1000, 1000);

// Keys (or -1 for an image that is not there) of every step of one pass.
std::vector<int64_t> Pass(CMapVectorOverlay& aOverlay, uint32_t aScale, const TRect& aView = KView) {
    std::vector<int64_t> seen;
    aOverlay.BeginIteration(aView, 0, 0, aScale);
    while (aOverlay.Next()) {
        switch (aOverlay.Kind()) {
        case CMapVectorOverlay::EKindLines:
            seen.push_back(int64_t(aOverlay.Colour()));
            break;
        case CMapVectorOverlay::EKindImage:
            seen.push_back(1000 + aOverlay.ImageSlot());
            break;
        default:
            seen.push_back(-1);
        }
    }
    return seen;
}

void Load(CMapVectorOverlay& aOverlay, TRecordWriter& aWriter) {
    ASSERT_EQ(aOverlay.Load(aWriter.Bytes().data(), int32_t(aWriter.Size())), 0);
}

TEST(MapVectorOverlay, PenOfTheStyleWord) {
    const struct {
        uint32_t iStyle;
        int32_t iWidth, iPen;
    } cases[] = {{0x23, 9, 2}, {0x05, 15, 0}, {0x1F, 45, 1}, {0x41, 3, 4}, {0x52, 6, 0}, {0xF0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iStyle);
        EXPECT_EQ(CMapVectorOverlay::PenWidth(c.iStyle), c.iWidth);
        EXPECT_EQ(CMapVectorOverlay::PenStyle(c.iStyle), c.iPen);
    }
}

TEST(MapVectorOverlay, BufferCapacityFollowsTheSize) {
    CMapVectorOverlay overlay;
    const struct {
        int32_t iSize, iCapacity;
    } steps[] = {
        {0, 8192},  {7167, 8192},   {7168, 8192},   {10000, 10240},
        {100000, 100352},  // grows
        {95000, 100352},   // less than 8 KB smaller: kept
        {1000, 8192},      // much smaller: given back
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.iSize);
        ASSERT_NE(overlay.LoadBuffer(s.iSize), nullptr);
        EXPECT_EQ(overlay.Capacity(), s.iCapacity);
        EXPECT_EQ(overlay.UsedSize(), s.iSize);
    }
    // A buffer not filled holds one record that is passed over; size 0 none.
    EXPECT_TRUE(Pass(overlay, 0).empty());
    overlay.LoadBuffer(0);
    EXPECT_TRUE(Pass(overlay, 0).empty());
}

TEST(MapVectorOverlay, LinesPolylinesGatesGroupsAndHiding) {
    TRecordWriter w;
    w.Line(1, TRect(100, 100, 200, 200), 0x23, 0x10);
    w.Line(2, TRect(1000, 100, 1100, 200), 0x23, 0x11);  // touches the view's edge only: out
    // Polyline: the first and the last segment lie outside the view.
    w.Polyline(3, {{-500, -500}, {-400, -500}, {10, 10}, {20, 20}, {30, 10}, {2000, 2000}, {2100, 2000}}, 0x1, 0x12);
    // Its box meets the view, no segment does.
    w.Polyline(4, {{-100, 500}, {-50, 2000}, {500, 2000}}, 0x1, 0x13);
    const size_t gate = w.Gate(5000);
    const size_t gateFrom = w.Size();
    w.Line(5, TRect(10, 10, 20, 20), 0, 0x14);
    const size_t group = w.Group(TRect(3000, 3000, 4000, 4000));
    const size_t groupFrom = w.Size();
    w.Line(6, TRect(10, 10, 20, 20), 0, 0x15);
    w.Cover(group, 24, groupFrom);
    w.Cover(gate, 12, gateFrom);
    w.Line(7, TRect(300, 300, 400, 400), 0, 0x16);
    w.Hide(w.Last());
    w.Bytes()[w.Last()] = 0x81;
    w.Line(8, TRect(300, 300, 400, 400), 0, 0x17);
    w.Bytes()[w.Last()] = 9;  // unknown type

    CMapVectorOverlay overlay;
    Load(overlay, w);
    // Below the gate's threshold the gated line is drawn; the group misses
    // the view and is skipped. At the threshold the gate holds back every
    // record after it.
    EXPECT_EQ(Pass(overlay, 4999), (std::vector<int64_t>{0x10, 0x12, 0x14}));
    EXPECT_EQ(Pass(overlay, 5000), (std::vector<int64_t>{0x10, 0x12}));
    // A view over the group draws it.
    EXPECT_EQ(Pass(overlay, 0, TRect(0, 0, 3500, 3500)), (std::vector<int64_t>{0x10, 0x11, 0x12, 0x13, 0x14, 0x15}));

    overlay.BeginIteration(KView, 0, 0, 0);
    ASSERT_TRUE(overlay.Next());
    EXPECT_EQ(overlay.Count(), 1);
    EXPECT_EQ(overlay.Point(0), TPoint(200, 200));  // the corners as written
    EXPECT_EQ(overlay.Point(1), TPoint(100, 100));
    ASSERT_TRUE(overlay.Next());
    // (-400,-500)->(10,10) and (30,10)->(2000,2000) cross the view.
    EXPECT_EQ(overlay.Count(), 4);
    EXPECT_EQ(overlay.Point(0), TPoint(-400, -500));
    EXPECT_EQ(overlay.Point(4), TPoint(2000, 2000));

    // Hidden by key, shown again, hidden again.
    overlay.SetVisible(1, 0);
    EXPECT_EQ(Pass(overlay, 0), (std::vector<int64_t>{0x12, 0x14}));
    overlay.SetVisible(7, 1);
    overlay.SetVisible(1, 1);
    EXPECT_EQ(Pass(overlay, 0), (std::vector<int64_t>{0x10, 0x12, 0x14, 0x16}));
}

TEST(MapVectorOverlay, MalformedRecordsEndOrArePassedOver) {
    TRecordWriter w;
    w.Line(1, TRect(100, 100, 200, 200), 0, 0x10);
    // A polyline claiming more points than its record holds.
    w.Polyline(2, {{10, 10}, {20, 20}}, 0, 0x11);
    w.Set(w.Last() + 32, 1000000);
    // A line record too short for its style and colour.
    w.Line(3, TRect(100, 100, 200, 200), 0, 0x12);
    w.Set(w.Last(), 1 | 6 << 8);
    w.Bytes().resize(w.Size() - 8);
    w.Line(4, TRect(100, 100, 200, 200), 0, 0x13);
    const std::vector<uint8_t> good = w.Bytes();
    CMapVectorOverlay overlay;
    Load(overlay, w);
    EXPECT_EQ(Pass(overlay, 0), (std::vector<int64_t>{0x10, 0x13}));

    // A zero-length record ends the walk instead of holding it.
    w.Line(5, TRect(100, 100, 200, 200), 0, 0x14);
    w.Set(w.Last(), 1);
    w.Line(6, TRect(100, 100, 200, 200), 0, 0x15);
    Load(overlay, w);
    EXPECT_EQ(Pass(overlay, 0), (std::vector<int64_t>{0x10, 0x13}));
    overlay.SetVisible(6, 0);  // the walk for the key ends there too

    // A polyline record cut to the line's 32 bytes has no point count: the
    // next record's header is not read as one.
    {
        TRecordWriter s;
        s.Polyline(8, {{10, 10}, {20, 20}}, 0, 0x17);
        s.Bytes().resize(s.Last() + 32);
        s.Set(s.Last(), 2 | 8 << 8);
        s.Line(9, TRect(100, 100, 200, 200), 0, 0x18);
        CMapVectorOverlay shortened;
        Load(shortened, s);
        EXPECT_EQ(Pass(shortened, 0), (std::vector<int64_t>{0x18}));
    }

    // A truncated last record is refused; a cut header too.
    for (size_t cut : {size_t(4), size_t(10)}) {
        TRecordWriter t;
        t.Bytes() = good;
        t.Line(7, TRect(100, 100, 200, 200), 0, 0x16);
        t.Bytes().resize(t.Size() - cut);
        Load(overlay, t);
        EXPECT_EQ(Pass(overlay, 0), (std::vector<int64_t>{0x10, 0x13}));
    }
}

TEST(MapVectorOverlay, ImagesFromThreeCachedSlots) {
    test::TTempFolder folder;
    std::vector<uint16_t> pixels(16 * 16, 0x07E0);
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
        ASSERT_EQ(SaveBmpFile(Tbuf<512>(folder.Sys(name).c_str()), pixels.data(), 16, 16, 16), 0);
    TRecordWriter w;
    w.Image(11, TRect(100, 100, 140, 160), folder.Sys("a.bmp"));
    w.Image(12, TRect(100, 100, 140, 160), folder.Sys("missing.bmp"));
    w.Image(11, TRect(500, 500, 600, 600), folder.Sys("a.bmp"));  // same key: same slot
    w.Image(13, TRect(100, 100, 140, 160), folder.Sys("c.bmp"));
    w.Image(14, TRect(100, 100, 140, 160), folder.Sys("d.bmp"));  // a fourth key: never drawn
    w.Image(15, TRect(2000, 2000, 2100, 2100), folder.Sys("b.bmp"));  // outside: not even asked
    CPalette palette;
    CMapVectorOverlay overlay(&palette);
    Load(overlay, w);
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(Pass(overlay, 0), (std::vector<int64_t>{1000, -1, 1000, 1002, -1}));
    overlay.BeginIteration(KView, 0, 0, 0);
    ASSERT_TRUE(overlay.Next());
    ASSERT_NE(overlay.Image(), nullptr);
    EXPECT_EQ(overlay.Image()->BitsPerPixel(), 8);
    EXPECT_EQ(overlay.Image()->Size(), TPoint(16, 16));
    EXPECT_EQ(overlay.Box(), TRect(100, 100, 140, 160));
    // Loading another file frees the cache: the fourth key gets a slot now.
    TRecordWriter second;
    second.Image(14, TRect(100, 100, 140, 160), folder.Sys("d.bmp"));
    Load(overlay, second);
    EXPECT_EQ(Pass(overlay, 0), (std::vector<int64_t>{1000}));
}

}  // namespace
