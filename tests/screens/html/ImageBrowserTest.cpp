// The image browser (gadget 156) on the started navigator over folders of
// generated JPEG, GIF and BMP pictures: thumbnails rendered one a frame from
// the selected picture on, the cache file written after the last and read
// again without decoding, a touched picture made again alone; damaged cache
// files refused record by record; thumbnails kept within the sprite head's
// 255 pixels on a large screen; the slide show through its speed screen,
// the single picture's zoom limits, pick mode and deleting.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Sprite.h"
#include "screens/html/HtmlBrowserGadget.h"
#include "screens/html/images/ImageBrowser.h"
#include "screens/html/images/ThumbnailCache.h"
#include "screens/preferences/PreferenceScreens.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tools/htmlcheck/TestPictures.h"
#include "ui/framework/GadgetController.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace image_browser_test {

using namespace drivetest;
namespace fs = std::filesystem;

namespace {

constexpr int32_t KOpenCode = 4714;
constexpr int32_t KWordInterval = 360;

// A picture folder of its own below the test's picture folder.
struct TFolder {
    explicit TFolder(const std::string& aName) {
        // Tests of the program run side by side: the process in the name.
        iRoot = fs::path(NAV_SCREEN_PICTURES) / ("image-browser-" + aName + "-" + std::to_string(getpid()));
        fs::remove_all(iRoot);
        fs::create_directories(iRoot);
        iPath = iRoot.string() + "/";
    }
    ~TFolder() { fs::remove_all(iRoot); }
    void Picture(const std::string& aName, int32_t aWidth, int32_t aHeight, int32_t aColour = -1) const {
        std::string error;
        fs::create_directories((iRoot / aName).parent_path());
        ASSERT_TRUE(htmlcheck::WriteTestPicture((iRoot / aName).string(), aWidth, aHeight, aColour, error)) << error;
    }
    std::string Cache() const { return (iRoot / "thumbs.dat").string(); }
    fs::path iRoot;
    std::string iPath;
};

// Ten pictures of the three kinds, one of them 4000 x 3000.
void TenPictures(const TFolder& aFolder) {
    const struct {
        const char* iName;
        int32_t iWidth, iHeight;
    } pictures[] = {{"a.jpg", 640, 480}, {"b.jpg", 4000, 3000}, {"c.bmp", 320, 240}, {"d.gif", 200, 200},
                    {"e.jpg", 300, 600}, {"f.bmp", 800, 200},   {"g.gif", 120, 90},  {"h.jpeg", 1024, 768},
                    {"i.bmp", 64, 64},   {"j.gif", 500, 375}};
    for (const auto& p : pictures) aFolder.Picture(p.iName, p.iWidth, p.iHeight);
}

std::vector<uint8_t> ReadBytes(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& aPath, const std::vector<uint8_t>& aBytes) {
    std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(aBytes.data()), std::streamsize(aBytes.size()));
}

int32_t Word(const std::vector<uint8_t>& aBytes, size_t aAt) {
    return int32_t(uint32_t(aBytes[aAt]) | uint32_t(aBytes[aAt + 1]) << 8 | uint32_t(aBytes[aAt + 2]) << 16 |
                   uint32_t(aBytes[aAt + 3]) << 24);
}

void SetWord(std::vector<uint8_t>& aBytes, size_t aAt, int32_t aValue) {
    for (int32_t i = 0; i < 4; ++i) aBytes[aAt + size_t(i)] = uint8_t(uint32_t(aValue) >> (8 * i));
}

// A file's modification time moved aSeconds into the future.
void Touch(const std::string& aPath, int32_t aSeconds) {
    struct stat info {};
    ASSERT_EQ(stat(aPath.c_str(), &info), 0);
    utimbuf times{info.st_atime + aSeconds, info.st_mtime + aSeconds};
    ASSERT_EQ(utime(aPath.c_str(), &times), 0);
}

// Opens the browser on aRecord without running a frame: the thumbnails
// are still all pending.
CImgBrowser* Open(TDrivingView& aRun, TParamsImgBrowser& aRecord) {
    aRun.Ui().Controller().PushGadget(CImgBrowser::KGadgetNumber, &aRecord, KOpenCode, 0);
    return static_cast<CImgBrowser*>(aRun.Ui().Controller().GetGadget(CImgBrowser::KGadgetNumber));
}

void CloseTop(TDrivingView& aRun) {
    if (CGadget* top = aRun.Ui().Controller().CurrentGadget()) top->HandleCommand(27);
    aRun.Frames(2);
}

TParamsImgBrowser RecordFor(const TFolder& aFolder) {
    TParamsImgBrowser record;
    record.iRootFolder.CopyZ(aFolder.iPath.c_str());
    return record;
}

TEST(ImageBrowser, ThumbnailsOneAFrameThenTheCacheFileReusedAndRenewedForATouchedPicture) {
    AddHtmlScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    TFolder folder("cache");
    TenPictures(folder);
    folder.Picture("trip/k.jpg", 400, 300);
    std::ofstream(folder.iRoot / "notes.txt") << "not a picture";
    TParamsImgBrowser record = RecordFor(folder);
    record.iFileName.CopyZ((folder.iPath + "e.jpg").c_str());

    CImgBrowser* browser = Open(run, record);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->FolderCount(), 1) << "the sub-folder";
    ASSERT_EQ(browser->ImageCount(), 10);
    EXPECT_EQ(browser->PendingCount(), 10);
    Tbuf<64> name;
    EXPECT_STREQ(browser->GetItemName(name, browser->Selected()), "e") << "the file name's picture is selected";
    // The selected picture is rendered first, then the others in display order.
    run.Frames(1);
    EXPECT_EQ(browser->PendingCount(), 9);
    EXPECT_TRUE(browser->HasThumbnail(browser->RecordOfItem(browser->Selected())));
    for (int32_t frame = 2; frame <= 9; ++frame) {
        run.Frames(1);
        EXPECT_EQ(browser->PendingCount(), 10 - frame);
        EXPECT_FALSE(fs::exists(folder.Cache())) << "written once, after the last thumbnail";
    }
    run.Frames(1);
    EXPECT_EQ(browser->PendingCount(), 0);
    EXPECT_EQ(browser->CacheWrites(), 1);
    EXPECT_EQ(browser->Decodes(), 10);
    run.WritePicture("image-browser-grid");
    // The thumbnails are the pictures, scaled: the middle of the one-colour
    // h.jpeg... is banded; the 4000 x 3000 JPEG decoded at a reduced size.
    const thumbs::TRecordLayout& layout = browser->RecordLayout();
    const TPoint size = layout.Thumbnail();
    EXPECT_LE(size.x, thumbs::KMaxSide);
    EXPECT_NEAR(size.x * 3, size.y * 4, 4) << "4:3";

    // The file: the header the layout names and the ten records.
    std::vector<uint8_t> cache = ReadBytes(folder.Cache());
    ASSERT_EQ(cache.size(), size_t(thumbs::KHeaderSize + 10 * layout.Size()));
    EXPECT_EQ(Word(cache, 0), 10);
    EXPECT_EQ(Word(cache, 4), layout.Size() + thumbs::KMagic);
    EXPECT_EQ(Word(cache, 8), size.x);
    EXPECT_EQ(Word(cache, 12), size.y);
    EXPECT_EQ(layout.NameField() % 4, 3);
    EXPECT_EQ(layout.Size() % 4, 0);
    CloseTop(run);

    // Opened again: nothing decoded, nothing written.
    const auto written = fs::last_write_time(folder.Cache());
    browser = Open(run, record);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->PendingCount(), 0);
    run.Frames(3);
    EXPECT_EQ(browser->Decodes(), 0);
    EXPECT_EQ(browser->CacheWrites(), 0);
    EXPECT_EQ(ReadBytes(folder.Cache()), cache);
    EXPECT_EQ(fs::last_write_time(folder.Cache()), written);
    CloseTop(run);

    // One picture saved again later than the cache: only it is made again.
    folder.Picture("c.bmp", 320, 240, 0x20B040);
    Touch(folder.iPath + "c.bmp", 5);
    browser = Open(run, record);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->PendingCount(), 1);
    run.Frames(2);
    EXPECT_EQ(browser->Decodes(), 1);
    EXPECT_EQ(browser->CacheWrites(), 1);
    const std::vector<uint8_t> renewed = ReadBytes(folder.Cache());
    ASSERT_EQ(renewed.size(), cache.size());
    EXPECT_NE(renewed, cache);
    CloseTop(run);

    // A picture deleted outside the unit: the cache now holds more records
    // than the folder has pictures and is refused; the nine are made again
    // and the cache written without the deleted one.
    fs::remove(folder.iRoot / "g.gif");
    browser = Open(run, record);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->ImageCount(), 9);
    run.Frames(10);
    EXPECT_EQ(browser->PendingCount(), 0);
    EXPECT_EQ(browser->CacheWrites(), 1);
    EXPECT_EQ(Word(ReadBytes(folder.Cache()), 0), 9);
    CloseTop(run);

    // A longer name than any before changes the name field: the old cache
    // is refused and every thumbnail made again.
    folder.Picture("a-picture-with-a-much-longer-name.jpg", 50, 50);
    browser = Open(run, record);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->ImageCount(), 10);
    EXPECT_EQ(browser->PendingCount(), 10);
    CloseTop(run);
}

// A cache file that is damaged in any of its checked fields is refused as a
// whole or record by record: the pictures become pending, nothing is read
// past the data, and the next save writes a sound file.
TEST(ImageBrowser, DamagedCacheFilesAreRefused) {
    AddHtmlScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    TFolder folder("damaged");
    for (const char* name : {"one.jpg", "two.bmp", "three.gif"}) folder.Picture(name, 80, 60);
    TParamsImgBrowser record = RecordFor(folder);
    CImgBrowser* browser = Open(run, record);
    ASSERT_NE(browser, nullptr);
    run.Frames(4);
    ASSERT_EQ(browser->PendingCount(), 0);
    const int32_t size = browser->RecordLayout().Size(), field = browser->RecordLayout().NameField();
    CloseTop(run);
    const std::vector<uint8_t> sound = ReadBytes(folder.Cache());
    ASSERT_EQ(sound.size(), size_t(16 + 3 * size));

    struct TCase {
        const char* iWhat;
        int32_t iPending;  // after the scan
        void (*iDamage)(std::vector<uint8_t>&, int32_t aSize, int32_t aField);
    };
    const TCase cases[] = {
        {"record size word", 3, [](std::vector<uint8_t>& b, int32_t s, int32_t) { SetWord(b, 4, s + 1 + thumbs::KMagic); }},
        {"thumbnail width", 3, [](std::vector<uint8_t>& b, int32_t, int32_t) { SetWord(b, 8, Word(b, 8) + 4); }},
        {"thumbnail height above 255", 3, [](std::vector<uint8_t>& b, int32_t, int32_t) { SetWord(b, 12, 300); }},
        {"count above the pictures", 3, [](std::vector<uint8_t>& b, int32_t, int32_t) { SetWord(b, 0, 4); }},
        {"count of two billion", 3, [](std::vector<uint8_t>& b, int32_t, int32_t) { SetWord(b, 0, 0x7FFFFFFF); }},
        {"negative count", 3, [](std::vector<uint8_t>& b, int32_t, int32_t) { SetWord(b, 0, -1); }},
        {"truncated records", 3, [](std::vector<uint8_t>& b, int32_t s, int32_t) { b.resize(b.size() - size_t(s) / 2); }},
        {"header only", 3, [](std::vector<uint8_t>& b, int32_t, int32_t) { b.resize(16); }},
        {"shorter than a header", 3, [](std::vector<uint8_t>& b, int32_t, int32_t) { b.resize(7); }},
        {"two names equal ignoring case", 3,
         [](std::vector<uint8_t>& b, int32_t s, int32_t) {
             std::memcpy(&b[size_t(16 + s)], &b[16], 15);
             for (size_t i = size_t(16 + s); b[i]; ++i) b[i] = uint8_t(std::toupper(b[i]));
         }},
        {"a name without its end", 3,
         [](std::vector<uint8_t>& b, int32_t, int32_t f) { std::memset(&b[16], 'x', size_t(f)); }},
        {"a sprite head of another size", 3,
         [](std::vector<uint8_t>& b, int32_t, int32_t f) { b[size_t(16 + f + 3)] ^= 0x40; }},
        {"a record pending", 1, [](std::vector<uint8_t>& b, int32_t, int32_t f) { b[size_t(16 + f)] = 0; }},
    };
    for (const TCase& c : cases) {
        std::vector<uint8_t> bytes = sound;
        c.iDamage(bytes, size, field);
        WriteBytes(folder.Cache(), bytes);
        Touch(folder.Cache(), 10);  // later than the pictures
        browser = Open(run, record);
        ASSERT_NE(browser, nullptr) << c.iWhat;
        EXPECT_EQ(browser->ImageCount(), 3) << c.iWhat;
        EXPECT_EQ(browser->PendingCount(), c.iPending) << c.iWhat;
        run.Frames(4);
        EXPECT_EQ(browser->PendingCount(), 0) << c.iWhat;
        CloseTop(run);
        const std::vector<uint8_t> saved = ReadBytes(folder.Cache());
        ASSERT_EQ(saved.size(), sound.size()) << c.iWhat << ": a sound file again";
        EXPECT_EQ(Word(saved, 0), 3) << c.iWhat;
        EXPECT_EQ(Word(saved, 4), size + thumbs::KMagic) << c.iWhat;
    }
}

// On an 800 x 480 screen one cell is wider than a sprite head can say: the
// thumbnail stays within 255 pixels a side and is drawn whole.
TEST(ImageBrowser, LargeCellsKeepThumbnailsWithinTheSpriteHead) {
    for (const TPoint cell : {TPoint(798, 400), TPoint(300, 1000), TPoint(256, 192), TPoint(100, 100)}) {
        const TPoint size = thumbs::ThumbnailSize(cell);
        EXPECT_LE(size.x, thumbs::KMaxSide) << cell.x << "x" << cell.y;
        EXPECT_LE(size.y, thumbs::KMaxSide) << cell.x << "x" << cell.y;
        EXPECT_LE(size.x, cell.x);
        EXPECT_LE(size.y, cell.y);
        EXPECT_NEAR(size.x * 3, size.y * 4, 4) << "4:3 for " << cell.x << "x" << cell.y;
    }
    EXPECT_EQ(thumbs::ThumbnailSize(TPoint(100, 100)), TPoint(100, 75));
    EXPECT_EQ(thumbs::ThumbnailSize(TPoint(90, 200)), TPoint(90, 67));

    AddHtmlScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    options.iWidth = 800;
    options.iHeight = 480;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    TFolder folder("large");
    folder.Picture("wide.jpg", 1600, 1200);
    TParamsImgBrowser record = RecordFor(folder);
    CImgBrowser* browser = Open(run, record);
    ASSERT_NE(browser, nullptr);
    run.Frames(2);
    ASSERT_TRUE(browser->HasThumbnail(0));
    const TPoint size = browser->RecordLayout().Thumbnail();
    EXPECT_LE(size.x, thumbs::KMaxSide);
    EXPECT_LE(size.y, thumbs::KMaxSide);
    const CSprite* sprite = browser->RecordLayout().Sprite(browser->Record(0));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Width(), size.x);
    EXPECT_EQ(sprite->Height(), size.y);
    run.WritePicture("image-browser-800x480");
    CloseTop(run);
}

// The slide-show button leads through the speed screen to the slide show,
// which steps on by itself at the chosen interval and ends with a tap in
// the middle; the single picture zooms within its limits.
TEST(ImageBrowser, SlideShowThroughItsSpeedScreenAndTheSinglePicturesZoom) {
    AddHtmlScreenClasses();
    AddPreferenceScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    TFolder folder("slides");
    TenPictures(folder);
    TParamsImgBrowser record = RecordFor(folder);
    CImgBrowser* browser = Open(run, record);
    ASSERT_NE(browser, nullptr);
    run.Frames(12);
    ASSERT_EQ(browser->PendingCount(), 0);

    browser->HandleCommand(115);
    run.Frames(2);
    ASSERT_EQ(run.Current(), 157) << "the speed screen";
    run.Ui().Controller().CurrentGadget()->HandleCommand(15);  // confirmed as it stands
    run.Frames(2);
    ASSERT_EQ(run.Current(), CImgBrowser::KGadgetNumber);
    EXPECT_EQ(browser->ViewMode(), CImgBrowser::EViewSlideShow);
    run.WritePicture("image-browser-slide-show");
    const int32_t interval = (*run.Environment().GetSettings())[KWordInterval];
    ASSERT_GT(interval, 0);
    const int32_t first = browser->Selected();
    // The interval passes: the next picture (prefetched) is shown.
    for (int32_t i = 0; i < interval / 50 + 40 && browser->Selected() == first; ++i) run.Frames(1);
    EXPECT_EQ(browser->Selected(), first + 1);
    EXPECT_NE(browser->Picture(), nullptr);
    // A tap in the middle ends the slide show: back to the grid.
    const TPoint middle(run.Width() / 2, run.Height() / 2);
    browser->PointerDown(middle);
    browser->PointerUp(middle);
    run.Frames(1);
    EXPECT_EQ(browser->ViewMode(), CImgBrowser::EViewGrid);

    // The single picture of b.jpg (4000 x 3000, decoded reduced).
    browser->SelectIndex(1);
    browser->HandleCommand(13);
    run.Frames(1);
    ASSERT_EQ(browser->ViewMode(), CImgBrowser::EViewSingle);
    ASSERT_NE(browser->Picture(), nullptr);
    EXPECT_LE(browser->Picture()->Width(), CImgBrowser::KMaxPicture);
    EXPECT_EQ(browser->Picture()->Width(), 2000) << "decoded at half its size";
    run.WritePicture("image-browser-single");
    // A large picture zooms up to 256 times its fitted size (it would take
    // far more to show it at a hundred times its own height).
    for (int32_t i = 0; i < 200; ++i) browser->HandleCommand(20);
    EXPECT_LE(browser->Zoom(), 256 * 1024 * 17 / 16);
    EXPECT_GE(browser->Zoom(), 256 * 1024);
    for (int32_t i = 0; i < 300; ++i) browser->HandleCommand(21);
    EXPECT_EQ(browser->Zoom(), CImgBrowser::KFullZoom) << "never below the fitted size";
    // A small one stops at a hundred times its own height on the screen.
    browser->SelectIndex(8);  // i.bmp, 64 x 64
    browser->HandleCommand(23);
    browser->HandleCommand(22);
    run.Frames(1);
    ASSERT_NE(browser->Picture(), nullptr);
    ASSERT_EQ(browser->Picture()->Height(), 64);
    for (int32_t i = 0; i < 200; ++i) browser->HandleCommand(20);
    const TRect area = browser->GetHotspot(CImgBrowser::KPictureArea).Rect();
    const int64_t fitted = std::min<int64_t>(area.bottom - area.top, area.right - area.left);
    EXPECT_GE(fitted * browser->Zoom() / 1024, 64 * 100);
    EXPECT_LT(fitted * browser->Zoom() / 1024, 64 * 100 * 17 / 16 + 1);
    browser->HandleCommand(27);
    run.Frames(1);
    EXPECT_EQ(browser->ViewMode(), CImgBrowser::EViewGrid);
    CloseTop(run);
}

// Pick mode returns the chosen picture's full path and closes; the slide
// show is not offered. Deleting the selected picture removes the file and
// its record and rewrites the cache.
TEST(ImageBrowser, PickModeAndDeleting) {
    AddHtmlScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    TFolder folder("pick");
    for (const char* name : {"alpha.jpg", "beta.bmp", "gamma.gif"}) folder.Picture(name, 60, 45);
    TParamsImgBrowser record = RecordFor(folder);
    record.iPickMode = 1;
    record.iQuietPick = 1;
    CImgBrowser* browser = Open(run, record);
    ASSERT_NE(browser, nullptr);
    run.Frames(4);
    browser->HandleCommand(115);
    run.Frames(1);
    EXPECT_EQ(run.Current(), CImgBrowser::KGadgetNumber) << "no slide show in pick mode";
    EXPECT_EQ(browser->ViewMode(), CImgBrowser::EViewGrid);
    browser->SelectIndex(1);
    browser->HandleCommand(13);
    run.Frames(1);
    EXPECT_NE(run.Current(), CImgBrowser::KGadgetNumber);
    EXPECT_EQ(std::string(Tbuf<600>(record.iFileName).CStr()), folder.iPath + "beta.bmp");

    record = RecordFor(folder);
    browser = Open(run, record);
    ASSERT_NE(browser, nullptr);
    run.Frames(2);
    browser->SelectIndex(0);
    browser->HandleCommand(6);
    run.Frames(2);
    ASSERT_EQ(run.Current(), CImgBrowser::KGadgetQuery) << "the delete question";
    run.Ui().Controller().CurrentGadget()->HandleCommand(15);  // yes
    run.Frames(2);
    ASSERT_EQ(run.Current(), CImgBrowser::KGadgetNumber);
    EXPECT_FALSE(fs::exists(folder.iRoot / "alpha.jpg"));
    EXPECT_EQ(browser->ImageCount(), 2);
    EXPECT_EQ(Word(ReadBytes(folder.Cache()), 0), 2);
    Tbuf<64> name;
    EXPECT_STREQ(browser->GetItemName(name, browser->Selected()), "beta");
    CloseTop(run);
}

}  // namespace

}  // namespace image_browser_test
