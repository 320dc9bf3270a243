// A list screen drawn at 320 x 240, 480 x 272 and 800 x 480, with the
// keyboard hidden and shown, written as PNG for a person to look at and
// compared with the goldens a person accepted (NAV_ACCEPT_GOLDEN=1 makes
// the pictures of this run the goldens).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "tests/ui/generic/ListTestSupport.h"
#include "tools/pngwriter/PngWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace list_picture_test {

using namespace uitest;

namespace {

struct TPictureCase {
    int32_t iWidth, iHeight;
    bool iKeyboard;
};

TEST(ListPictureTest, ListScreensAtThreeSizes) {
    const TPictureCase cases[] = {
        {320, 240, false}, {320, 240, true}, {480, 272, false},
        {480, 272, true},  {800, 480, false}, {800, 480, true},
    };
    for (const TPictureCase& c : cases) {
        const std::string name = "list-" + std::to_string(c.iWidth) + "x" + std::to_string(c.iHeight) +
                                 (c.iKeyboard ? "-keyboard" : "") + ".png";
        SCOPED_TRACE(name);
        TListUi ui(c.iWidth, c.iHeight);
        ui.BuiltInKeyboard();
        ui.iUi.Controller().UiState().iFixedDisplay = 1;  // the cursor stays on
        ui.iUi.Environment().SettingsService()->SetWord(875, 1);
        ui.iUi.Environment().SettingsService()->SetWord(874, 0);
        CTestList& list = ui.List();
        list.iStartFlags = KBrowseList | KBrowseInput | (c.iKeyboard ? KBrowseKeyboard : 0);
        list.SetListCaptionText(-1, -1, "");
        ui.Show();
        list.Type("B");
        ui.iUi.Frames(2);
        if (!c.iKeyboard) list.HandleCommand(KKeyPageDown);
        ui.iUi.Frames(1);

        CCanvas& canvas = *ui.iUi.Environment().Screen();
        const uint16_t* pixels = reinterpret_cast<const uint16_t*>(canvas.Pixels());
        ASSERT_NE(pixels, nullptr);
        const int32_t stride = canvas.Stride() / 2;
        std::filesystem::create_directories(NAV_UI_PICTURES);
        const std::string path = std::string(NAV_UI_PICTURES) + "/" + name;
        ASSERT_TRUE(WriteRgb565Png(path, pixels, stride, c.iWidth, c.iHeight, 1));
        const std::string golden = std::string(NAV_GOLDEN_DIR) + "ui/" + name;
        const char* accept = std::getenv("NAV_ACCEPT_GOLDEN");
        if (accept && std::string(accept) == "1") {
            ASSERT_TRUE(WriteRgb565Png(golden, pixels, stride, c.iWidth, c.iHeight, 1));
        }
        std::vector<uint16_t> expected;
        int32_t width = 0, height = 0;
        ASSERT_TRUE(ReadRgb565Png(golden, expected, width, height)) << golden;
        ASSERT_EQ(width, c.iWidth);
        ASSERT_EQ(height, c.iHeight);
        int32_t differing = 0;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) differing += expected[size_t(y * width + x)] != pixels[y * stride + x];
        }
        EXPECT_EQ(differing, 0) << "the picture is in " << path;

        // What a person sees: the focused first row in the focus colour,
        // the other rows in the row colour, the input text's cursor.
        const TRect first = list.GetHotspot(CGenericBrowserGadget::KFirstRow).Rect();
        const TRect second = list.GetHotspot(CGenericBrowserGadget::KFirstRow + 1).Rect();
        EXPECT_NE(canvas.ReadPixelColour(TPoint(first.right - 3, first.top + 3)),
                  canvas.ReadPixelColour(TPoint(second.right - 3, second.top + 3)));
        EXPECT_EQ(list.IsHotspotPresent(CGenericBrowserGadget::KFirstKey), c.iKeyboard);
    }
}

} // namespace

}  // namespace list_picture_test
