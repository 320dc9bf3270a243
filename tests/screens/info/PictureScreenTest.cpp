// The picture screen (gadget 161) on the started navigator with a slide
// interface of the test's own standing in for a text script: the picture
// file dissolves in over its passes and then stands whole, the caption's
// control characters set its size, outline and colours, and a command
// hands the script its label and ends the slide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"
#include "screens/info/InfoScreens.h"
#include "screens/info/PictureScreen.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "ui/framework/GadgetController.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace picture_screen_test {

using namespace drivetest;

namespace {

class TSlide final : public MShowBitmapInfo {
public:
    const Tdes& PictureFile() override { return iFile; }
    const Tdes& Caption() override { return iCaption; }
    int32_t Dissolve() override { return iDissolve; }
    int32_t DissolveStep() override { return iStep; }
    int32_t DissolveMs() override { return iMs; }
    void JumpToLabel(const char* aLabel) override { iLabel = aLabel; }
    void Resume() override { ++iResumed; }

    Tbuf<512> iFile;
    Tbuf<128> iCaption;
    int32_t iDissolve = 0, iStep = 4, iMs = 1000;
    std::string iLabel;
    int32_t iResumed = 0;
};

}  // namespace

TEST(PictureScreen, CaptionStyles) {
    struct TCase {
        const char* iCaption;
        int32_t iSize, iOutline, iMain, iSecond, iSkip;
    };
    // 77 stands for the picture's first pixel.
    const TCase cases[] = {
        {"++<Hello", 9, 1, 77, 0, 3},    // outline in the picture's colour, second colour 0
        {"++<<Hello", 9, 1, 0, 0, 4},    // a second "<" steps the main colour to the list's first
        {"+++++Big", 9, 0, 77, 0, 5},    // at most 9
        {"-------x", 0, 0, 77, 0, 7},    // at least 0
        {"+>>Text", 8, 0, 77, 125, 3},   // the second colour steps along the list
        {"<<<<<<<<<<x", 7, 1, 0, 0, 10}, // nine steps wrap after the eighth
        {"Plain +", 7, 0, 77, 0, 0},
    };
    for (const TCase& c : cases) {
        Tbuf<64> caption(c.iCaption);
        const TCaptionStyle style = TCaptionStyle::Parse(caption, 77);
        EXPECT_EQ(style.iSize, c.iSize) << c.iCaption;
        EXPECT_EQ(style.iOutline, c.iOutline) << c.iCaption;
        EXPECT_EQ(style.iMain, c.iMain) << c.iCaption;
        EXPECT_EQ(style.iSecond, c.iSecond) << c.iCaption;
        EXPECT_EQ(style.iSkip, c.iSkip) << c.iCaption;
    }
}

TEST(PictureScreen, ASlideDissolvesInAndACommandEndsIt) {
    AddInformationScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    // A picture file: bands of colour the size of the screen.
    const int32_t w = run.Width(), h = run.Height();
    std::vector<uint16_t> pixels(size_t(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) pixels[size_t(y) * w + x] = uint16_t(((x * 31 / w) << 11) | ((y * 63 / h) << 5) | 12);
    test::TTempFolder folder;
    TSlide slide;
    slide.iFile.CopyZ(folder.Os("slide.bmp").c_str());
    ASSERT_EQ(SaveBmpFile(slide.iFile, pixels.data(), w, h, 16), 0);
    slide.iCaption.CopyZ("++<Monaco harbour");
    slide.iDissolve = 1;
    run.Environment().SetSlideInfo(&slide);
    CGadgetController& controller = run.Ui().Controller();
    controller.ShowOverlay(CShowBmpGadget::KOverlayBit, CShowBmpGadget::KGadgetNumber, 0);
    auto& screen = *static_cast<CShowBmpGadget*>(controller.GetGadget(CShowBmpGadget::KGadgetNumber));
    ASSERT_EQ(run.Current(), CShowBmpGadget::KGadgetNumber);
    ASSERT_NE(screen.Picture(), nullptr) << "the picture file loads";
    EXPECT_EQ(screen.Dissolving(), 1);
    // Half-way through the dissolve only part of the picture is there.
    run.Ui().Advance(500);
    run.Frames(1);
    EXPECT_EQ(screen.Dissolving(), 1);
    run.WritePicture("info-slide-dissolving");
    run.Ui().Advance(1000);
    run.Frames(2);
    EXPECT_EQ(screen.Dissolving(), 0);
    const std::string path = run.WritePicture("info-slide");
    // Away from the caption the screen holds the picture's pixels.
    const uint16_t* shown = run.Pixels();
    const int32_t stride = run.Environment().Screen()->Stride() / 2;
    int32_t same = 0;
    for (int32_t x = 0; x < w; ++x) same += shown[size_t(2) * stride + x] == pixels[size_t(2) * w + x];
    EXPECT_GT(same, w * 9 / 10);
    // Skip: the script goes on at its label, the slide ends.
    screen.HandleCommand(115);
    run.Frames(1);
    EXPECT_EQ(slide.iLabel, "skip");
    EXPECT_EQ(controller.OverlayMask() & CShowBmpGadget::KOverlayBit, 0);
    EXPECT_NE(run.Current(), CShowBmpGadget::KGadgetNumber);
    // A file that cannot be read: no picture, the caption alone.
    slide.iFile.CopyZ(folder.Os("missing.bmp").c_str());
    controller.ShowOverlay(CShowBmpGadget::KOverlayBit, CShowBmpGadget::KGadgetNumber, 0);
    run.Frames(1);
    EXPECT_EQ(screen.Picture(), nullptr);
    screen.HandleCommand(114);
    EXPECT_EQ(slide.iResumed, 1);
    run.Environment().SetSlideInfo(nullptr);
}

}  // namespace picture_screen_test
