// A flash message over the screens that draw a body of their own (the legal
// warning, the about screen, the calculator, the GPS status) on the started
// navigator with the Monaco map: the message is the last thing drawn, over
// the body as over the title band, at two screen sizes. (The test lives
// with the notice screens' because their program links all four.)
#include <gtest/gtest.h>

#include <string>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "screens/html/about/AboutBox.h"
#include "screens/html/about/AboutScreens.h"
#include "screens/html/about/LegalWarning.h"
#include "screens/preferences/Calculator.h"
#include "screens/preferences/GpsStatus.h"
#include "screens/preferences/PreferenceScreens.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/framework/GadgetController.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace flash_on_top_test {

using namespace drivetest;

TEST(FlashOnTop, AFlashMessageIsDrawnOverTheScreensBody) {
    AddAboutScreenClasses();
    AddPreferenceScreenClasses();
    const char* const text =
        "A message another program asks for while a screen is up, long enough to take the three lines of its box";
    struct TCase {
        const char* iName;
        int32_t iNumber;
        bool iOwnText;  // the legal warning with a text of its own
    };
    const TCase cases[] = {
        {"driving view", 0, false},
        {"legal warning", CLegalWarning::KGadgetNumber, false},
        {"legal notice of its own text", CLegalWarning::KGadgetNumber, true},
        {"about screen", CAboutBox::KGadgetNumber, false},
        {"calculator", CCalculatorGadget::KGadgetNumber, false},
        {"GPS status", CGPSGadget::KGadgetNumber, false},
    };
    for (const auto& [width, height] : {std::pair{480, 272}, std::pair{240, 320}}) {
        TRunOptions options;
        options.iMonaco = true;
        options.iWidth = width;
        options.iHeight = height;
        TDrivingView run(options);
        ASSERT_TRUE(run.Started());
        CGameSettings& settings = *run.Environment().GetSettings();
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.iName) + " at " + std::to_string(width) + "x" + std::to_string(height));
            TParamsLegalWarning notice;
            notice.iTextId = 721;
            settings[CLegalWarning::KWordAccepted] = 0;
            if (c.iNumber != 0) {
                run.Ui().Controller().PushGadget(c.iNumber, c.iOwnText ? TGadgetRecord(&notice) : TGadgetRecord(nullptr),
                                                 4714, 0);
                run.Frames(3);
            }
            ASSERT_EQ(run.Current(), c.iNumber);
            run.Environment().ShowFlashMessage(Tptr(text), 3000, 496, 25, 0);
            run.Frames(1);
            auto* screen = static_cast<CAnyGadget*>(run.Ui().Controller().GetGadget(c.iNumber));
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(uitest::FlashPixelsDrawnOver(*screen, *run.Environment().Screen()), 0);
            if (c.iNumber == CLegalWarning::KGadgetNumber && !c.iOwnText)
                run.WritePicture("flash-over-legal-warning-" + std::to_string(width));
            run.Environment().ClearFlashMessage();
            run.BackToView();
        }
    }
}

}  // namespace flash_on_top_test
