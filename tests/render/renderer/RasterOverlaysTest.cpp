/*
 * Feeds small hand-made inputs to the raster overlay code and compares exact results, from single
 * numbers up to whole folders. Coordinates parsed from text become integers in hundred-thousandths
 * of a degree, and the same unit appears in the world rectangles that a folder scan produces. The
 * folder tests write description files and images into a temporary folder, scan it through an
 * adder and read the sorted list back. A list that has been scanned keeps its contents until it is
 * freed, so a rescan needs Free first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/files/FileHelpers.h"
#include "foundation/text/Tdes.h"
#include "graphics/images/ImageFiles.h"
#include "render/renderer/RasterOverlays.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/render/renderer/RendererTestSupport.h"

namespace {

using rendertest::TFolderAdder;

// Builds a description with one value a line, in the fixed order image, west, north, east, south,
// smallest scale, largest scale, width, height. The line ends are mixed on purpose, CR LF at first
// and LF later, and north carries a trailing blank and tab, so every accepted description also
// shows that the reader copes with these.
std::string Description(const std::string& aImage, const std::string& aWest, const std::string& aNorth,
                        const std::string& aEast, const std::string& aSouth, int64_t aMin, int64_t aMax,
                        int32_t aWidth, int32_t aHeight) {
    return aImage + "\r\n" + aWest + "\r\n" + aNorth + " \t\r\n" + aEast + "\n" + aSouth + "\n" + std::to_string(aMin) +
           "\n" + std::to_string(aMax) + "\n" + std::to_string(aWidth) + "\n" + std::to_string(aHeight) + "\n";
}

// Takes the length from the descriptor instead of looking for a terminating zero.
std::string PathText(const Tdes* aPath) { return std::string(reinterpret_cast<const char*>(aPath->Ptr()), aPath->ByteLength()); }

// Truncation goes towards zero on both sides: 43.7312399 gives 4373123, and -7.4199999 gives
// -741999, where rounding down would give -742000. A leading blank is accepted, but text after the
// number, as in "1.5x", fails the whole parse.
TEST(RasterOverlays, DegreesAreTruncatedToHundredThousandths) {
    const struct {
        const char* iText;
        int32_t iResult, iValue;
    } cases[] = {
        {"7.41", 0, 741000},       {"43.7312399", 0, 4373123}, {"-7.4199999", 0, -741999}, {"12", 0, 1200000},
        {"-0.000019", 0, -1},      {" 180", 0, 18000000},      {".5", 0, 50000},           {"abc", -1, 0},
        {"", -1, 0},               {"1.5x", -1, 0},            {"-", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iText);
        int32_t value = 0;
        EXPECT_EQ(ParseDegrees(c.iText, value), c.iResult);
        // The value is compared after a successful parse alone; what a failed one leaves in it is
        // not laid down here.
        if (c.iResult == 0) EXPECT_EQ(value, c.iValue);
    }
}

TEST(RasterOverlays, ZoomGateAndCoveredView) {
    // The lower limit is exclusive and the upper inclusive: at scale 5 a minimum of 4 passes and 5
    // does not, while a maximum of 5 still passes. A maximum of 0 or 0xFFFF means no upper limit,
    // which is why scale 70000 passes.
    const struct {
        int32_t iMin, iMax;
        uint32_t iScale;
        bool iPasses;
    } gates[] = {{0, 0, 5, true},      {4, 0, 5, true},   {5, 0, 5, false}, {0, 5, 5, true},
                 {0, 4, 5, false},     {0, 0xFFFF, 70000, true}, {100, 200, 150, true}, {100, 200, 201, false}};
    for (const auto& g : gates) {
        TRasterOverlay record;
        record.iMinScale = uint16_t(g.iMin), record.iMaxScale = uint16_t(g.iMax);
        EXPECT_EQ(RasterZoomPasses(record, g.iScale), g.iPasses) << g.iMin << " " << g.iMax << " " << g.iScale;
    }
    // The view shrinks when the image spans it fully in one direction and reaches over one edge,
    // since what remains is then still a rectangle. An image from -10 to 40 across the full height
    // moves the left side from 0 to 40. Full cover returns 1 and leaves the view as it was.
    const struct {
        TRect iImage;
        int32_t iCovers;
        TRect iViewAfter;
    } covers[] = {
        {TRect(-10, -10, 110, 110), 1, TRect(0, 0, 100, 100)},
        {TRect(-10, -10, 40, 110), 0, TRect(40, 0, 100, 100)},    // left band
        {TRect(60, -10, 120, 110), 0, TRect(0, 0, 60, 100)},      // right band
        {TRect(-10, 70, 110, 130), 0, TRect(0, 0, 100, 70)},      // bottom band
        {TRect(-10, -5, 110, 30), 0, TRect(0, 30, 100, 100)},     // top band
        {TRect(20, 20, 40, 40), 0, TRect(0, 0, 100, 100)},        // inside: nothing cut
        {TRect(-10, -10, -2, 110), 0, TRect(0, 0, 100, 100)},     // 8 wide: too small
        {TRect(100, 0, 200, 100), 0, TRect(0, 0, 100, 100)},      // beside the view
        {TRect(-10, -10, 110, 1000000), 0, TRect(0, 0, 100, 100)},  // too high
    };
    for (const auto& c : covers) {
        // A fresh view for each case, because the call cuts its argument in place.
        TRect view(0, 0, 100, 100);
        EXPECT_EQ(SubtractCovered(view, c.iImage), c.iCovers);
        EXPECT_EQ(view, c.iViewAfter) << c.iImage.left << "," << c.iImage.top;
    }
}

TEST(RasterOverlays, FolderScanKeepsValidDescriptionsFinestFirst) {
    test::TTempFolder folder;
    // The picture is 16 by 12, yet most descriptions using it state other sizes; the expected
    // records show that a stated size wins over the real one.
    std::vector<uint16_t> pixels(16 * 12, 0x001F);
    ASSERT_EQ(SaveBmpFile(Tbuf<512>(folder.Sys("photo.bmp").c_str()), pixels.data(), 16, 12, 16), 0);
    ASSERT_EQ(SaveBmpFile(Tbuf<512>(folder.Sys("plain.bmp").c_str()), pixels.data(), 16, 12, 16), 0);
    test::WriteBytes(folder.Os("both.jpg"), "not read: the size is given");
    test::WriteBytes(folder.Os("both.bmp"), "not read either");
    // A span of 0.01 degree: resolution 1000 x 111 / height.
    test::WriteBytes(folder.Os("coarse.sat"), Description("photo.bmp", "7.40", "43.74", "7.42", "43.73", 0, 0, 100, 111));
    // The height of 2220 gives 1000 x 111 / 2220 = 50. The extension is accepted in capitals, and
    // the maximum of 70000 is expected back as 0xFFFF, just as the minimum of -5 in the next
    // description comes back as 0.
    test::WriteBytes(folder.Os("fine.SAT"), Description("photo.bmp", "7.41", "43.74", "7.42", "43.73", 3, 70000, 100, 2220));
    test::WriteBytes(folder.Os("mid.sat"), Description("photo.bmp", "7.40", "43.74", "7.43", "43.73", -5, 40, 100, 555));
    test::WriteBytes(folder.Os("both.sat"), Description("-", "7.40", "43.75", "7.43", "43.73", 0, 0, 100, 111));
    // "-" with only a ".bmp" beside it; the size comes from the image.
    test::WriteBytes(folder.Os("plain.sat"), Description("-", "7.40", "43.74", "7.43", "43.7388", 0, 0, 0, 0));
    // Entries that must be dropped without disturbing the good ones. Besides the two marked cases
    // they hold a longitude of 181, a height of 70000, an image that does not exist, a word in
    // place of a number, and a text that ends after north.
    const std::string flipped[] = {
        Description("photo.bmp", "7.40", "43.73", "7.42", "43.73", 0, 0, 100, 111),  // south not below north
        Description("photo.bmp", "7.42", "43.74", "7.40", "43.73", 0, 0, 100, 111),  // east not past west
        Description("photo.bmp", "181", "43.74", "7.40", "43.73", 0, 0, 100, 111),
        Description("photo.bmp", "7.40", "43.74", "7.42", "43.73", 0, 0, 100, 70000),
        Description("missing.bmp", "7.40", "43.74", "7.42", "43.73", 0, 0, 100, 111),
        Description("photo.bmp", "7.40", "43.74", "east", "43.73", 0, 0, 100, 111),
        std::string("photo.bmp\n7.40\n43.74\n"),
    };
    // These carry the right extension, so their contents must be what rules them out; notes.txt is
    // the reverse, valid contents under the wrong extension.
    for (size_t i = 0; i < std::size(flipped); ++i) test::WriteBytes(folder.Os("bad" + std::to_string(i) + ".sat"), flipped[i]);
    test::WriteBytes(folder.Os("notes.txt"), Description("photo.bmp", "7.40", "43.74", "7.42", "43.73", 0, 0, 100, 111));

    TFolderAdder adder(folder.Os());
    CRasterOverlayList list;
    list.Scan(adder);
    // An assertion, not an expectation, because the loop below reads entries 0 to 4.
    ASSERT_EQ(list.Count(), 5);
    // Finest first: 50, 200, 1000, 1110 (0.0012 degree over 12 pixels), 2000.
    const struct {
        const char* iImage;
        int32_t iResolution;
        TRect iWorld;
        int32_t iWidth, iHeight, iMin, iMax;
    } expected[] = {
        {"photo.bmp", 50, TRect(741000, 4374000, 742000, 4373000), 100, 2220, 3, 0xFFFF},
        {"photo.bmp", 200, TRect(740000, 4374000, 743000, 4373000), 100, 555, 0, 40},
        {"photo.bmp", 1000, TRect(740000, 4374000, 742000, 4373000), 100, 111, 0, 0},
        {"plain.bmp", 1110, TRect(740000, 4374000, 743000, 4373880), 16, 12, 0, 0},
        {"both.jpg", 2000, TRect(740000, 4375000, 743000, 4373000), 100, 111, 0, 0},
    };
    for (int32_t i = 0; i < 5; ++i) {
        const auto& e = expected[i];
        const TRasterOverlay& r = list.At(i);
        const std::string path = PathText(r.iPath);
        SCOPED_TRACE(path);
        // The stored path includes the folder. For an image given as "-" the description's own
        // base name is used, and both.jpg is chosen although both.bmp lies beside it.
        EXPECT_EQ(path, folder.Sys(e.iImage));
        // North is the top, so top is larger than bottom: 43.74 becomes 4374000 above 4373000.
        EXPECT_EQ(r.iWorld, e.iWorld);
        EXPECT_EQ(r.iWidth, e.iWidth);
        EXPECT_EQ(r.iHeight, e.iHeight);
        EXPECT_EQ(r.iMinScale, e.iMin);
        EXPECT_EQ(r.iMaxScale, e.iMax);
        EXPECT_EQ(r.iResolution, e.iResolution);
    }
    EXPECT_EQ(list.FinestRect(), expected[0].iWorld);

    // Scanned once: a new description is not seen until the list is freed.
    test::WriteBytes(folder.Os("later.sat"), Description("photo.bmp", "7.40", "43.74", "7.42", "43.73", 0, 0, 100, 111));
    list.Scan(adder);
    EXPECT_EQ(list.Count(), 5);
    list.Free();
    list.Scan(adder);
    // The new description has the same values as coarse.sat and still counts, so equal entries are
    // not merged.
    EXPECT_EQ(list.Count(), 6);
}

TEST(RasterOverlays, NoMoreThanFiveHundredDescriptions) {
    test::TTempFolder folder;
    test::WriteBytes(folder.Os("x.jpg"), "size given");
    // One description more than the limit, each valid by itself with heights from 100 to 600, so a
    // shortfall can come from the limit alone.
    for (int i = 0; i < 501; ++i)
        test::WriteBytes(folder.Os("d" + std::to_string(i) + ".sat"),
                         Description("x.jpg", "7.40", "43.74", "7.42", "43.73", 0, 0, 100, 100 + i));
    TFolderAdder adder(folder.Os());
    CRasterOverlayList list;
    list.Scan(adder);
    EXPECT_EQ(list.Count(), CRasterOverlayList::KMaxOverlays);
}

}  // namespace
