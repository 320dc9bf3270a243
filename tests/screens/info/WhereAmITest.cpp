// The where-am-I screen (gadget 219) on the started navigator with the
// Monaco map: a drive replayed through the positioning pipeline puts the
// vehicle on a street; the screen names it and its crossings, draws the
// small map round the vehicle, and changes tense once the fix is old. The
// help number's two-line form, the spoken distances and the zoom steps
// on tables.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "screens/info/InfoScreens.h"
#include "screens/info/WhereAmI.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tools/pngwriter/PngWriter.h"
#include "tracking/GpsTracker.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace where_am_i_test {

using namespace drivetest;

namespace {

std::string Utf8(const Tdes& aText) {
    std::string out(size_t(aText.Length()) * 3 + 1, '\0');
    aText.ToUtf8(out.data(), int32_t(out.size()));
    out.resize(std::strlen(out.c_str()));
    return out;
}

CWhereAmIGadget& OpenWhereAmI(TDrivingView& aRun, TParamsWhereAmI& aParams) {
    aRun.Ui().Controller().PushGadget(CWhereAmIGadget::KGadgetNumber, &aParams, 200250, 0);
    aRun.Frames(2);
    return *static_cast<CWhereAmIGadget*>(aRun.Ui().Controller().GetGadget(CWhereAmIGadget::KGadgetNumber));
}

}  // namespace

TEST(WhereAmI, SpokenDistancesHelpNumbersAndZoomSteps) {
    const std::pair<int32_t, int32_t> distances[] = {{0, 0},   {7, 7},     {8, 10},   {64, 60},  {65, 70},
                                                     {69, 70}, {70, 75},   {86, 75},  {88, 100}, {299, 300},
                                                     {300, 300}, {324, 300}, {325, 350}};
    for (const auto& [metres, spoken] : distances) EXPECT_EQ(CWhereAmIDescription::RoundDistance(metres), spoken) << metres;
    struct TPhone {
        const char* iIn;
        int32_t iAmerica;
        const char* iOut;
    };
    const TPhone phones[] = {
        {"1234567", 0, "123-|4567"},        {"12345678", 0, "1234-|5678"},     {"0612345678", 0, "0612|345678"},
        {"06 12-34 56 78", 0, "0612|345678"}, {"555-123-4567", 1, "555-123-4567"}, {"5551234567", 1, "5551234567"},
        {"112", 0, "112"},
    };
    for (const TPhone& p : phones) {
        Tbuf<32> in, out;
        in.CopyZ(p.iIn);
        CWhereAmIGadget::FormatHelpPhone(in, p.iAmerica, out);
        EXPECT_EQ(Utf8(out), p.iOut) << p.iIn;
    }
    CWhereAmIGadget screen(nullptr);
    screen.ZoomIn();
    EXPECT_EQ(screen.ZoomValue(), 4);  // from the first value 96 / 16 = 6
    screen.ZoomIn();
    EXPECT_EQ(screen.ZoomValue(), 2);
    screen.ZoomIn();
    EXPECT_EQ(screen.ZoomValue(), 2);
    screen.SetZoomValue(711);
    screen.ZoomOut();
    EXPECT_EQ(screen.ZoomValue(), 1066);
    screen.ZoomOut();
    EXPECT_EQ(screen.ZoomValue(), 1066);
}

TEST(WhereAmI, FollowsADriveOnMonacoAndDrawsItsMap) {
    AddInformationScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    options.iWords = {{812, 1}, {810, 1}};
    // Along the harbour's quay, between Avenue John F. Kennedy and Quai
    // Antoine 1er (its neighbours on the map of Monaco).
    options.iNmea = MonacoDrive(TPoint(742390, 4373530), TPoint(742640, 4373780), 30);
    ASSERT_FALSE(options.iNmea.empty());
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CGpsTracker* tracker = run.Environment().GetGpsTracker();
    for (int32_t k = 0; k < 400 && !tracker->HasValidFix(); ++k) run.Frames(1);
    ASSERT_TRUE(tracker->HasValidFix());
    run.Frames(40);
    TParamsWhereAmI params;
    CWhereAmIGadget& screen = OpenWhereAmI(run, params);
    ASSERT_EQ(run.Current(), CWhereAmIGadget::KGadgetNumber);
    for (int32_t k = 0; k < 60 && !screen.MapDrawn(); ++k) run.Frames(1);
    EXPECT_TRUE(screen.IsLive());
    const std::string sentence = Utf8(screen.Description());
    std::printf("where am I: %s | %s %s\n", sentence.c_str(), Utf8(screen.LatitudeText()).c_str(),
                Utf8(screen.LongitudeText()).c_str());
    EXPECT_EQ(sentence.rfind("I am ", 0), 0u) << sentence;
    EXPECT_NE(sentence.find("Quai Albert 1er"), std::string::npos) << sentence;
    EXPECT_NE(sentence.find("Avenue John F. Kennedy"), std::string::npos) << sentence;
    // 43 degrees 44 minutes north, 7 degrees 25 minutes east.
    EXPECT_NE(Utf8(screen.LatitudeText()).find("43"), std::string::npos) << Utf8(screen.LatitudeText());
    EXPECT_NE(Utf8(screen.LongitudeText()).find("25"), std::string::npos) << Utf8(screen.LongitudeText());
    EXPECT_TRUE(screen.MapDrawn());
    const std::string path = run.WritePicture("info-where-am-i-monaco");
    std::vector<uint16_t> pixels;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(ReadRgb565Png(path, pixels, width, height));
    EXPECT_GT(std::set<uint16_t>(pixels.begin(), pixels.end()).size(), 20u);

    // The coordinate-format key from 3 (not one of the three) gives 0.
    (*run.Environment().GetSettings())[810] = 3;
    screen.HandleCommand(100);
    EXPECT_EQ((*run.Environment().GetSettings())[810], 0);
    // The phone-for-help key writes its result and closes.
    screen.HandleCommand(98);
    run.Frames(1);
    EXPECT_EQ(params.iResult, TParamsWhereAmI::KResultPhone);
    EXPECT_NE(run.Current(), CWhereAmIGadget::KGadgetNumber);
}

TEST(WhereAmI, PresentAndPastTenseWithoutAFix) {
    AddInformationScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    options.iWords = {{812, 1}};
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    // A place on Boulevard Albert 1er described as of 12 and 30 seconds
    // without a fix: "I am" and then "I was ... 1 minute(s) ago".
    CWhereAmIDescription place;
    const TPoint position(742470, 4373610);
    TParamsWhereAmI params;
    CWhereAmIGadget& screen = OpenWhereAmI(run, params);
    ASSERT_EQ(place.Update(run.Environment(), position, 0, 12), 1);
    Tbuf<512> now, then;
    place.BuildDescription(screen, now);
    ASSERT_EQ(place.Update(run.Environment(), position, 0, 30), 1);
    place.BuildDescription(screen, then);
    std::printf("12 s: %s\n30 s: %s\n", Utf8(now).c_str(), Utf8(then).c_str());
    EXPECT_EQ(Utf8(now).rfind("I am ", 0), 0u) << Utf8(now);
    EXPECT_EQ(Utf8(then).rfind("I was ", 0), 0u) << Utf8(then);
    EXPECT_NE(Utf8(then).find('1'), std::string::npos) << Utf8(then);
    // The screen itself, without a fix, counts the seconds from the tracker.
    EXPECT_FALSE(screen.IsLive());
    run.Frames(20);
    EXPECT_GE(screen.SecondsWithoutFix(), 1);
    const std::string sentence = Utf8(screen.Description());
    EXPECT_FALSE(sentence.empty());
    screen.HandleCommand(KKeyBack);
    run.Frames(1);
    EXPECT_EQ(params.iResult, TParamsWhereAmI::KResultClosed);
}

namespace {

// The screen with a phone connected for a call (the device layer of the
// desktop has no phone).
class TPhoneWhereAmI final : public CWhereAmIGadget {
public:
    using CWhereAmIGadget::CWhereAmIGadget;
    int32_t PhoneUsable() override { return 1; }
    int32_t PhoneCallCount() override { return 0; }
};

TParamsWhereAmI HelpPlace() {
    TParamsWhereAmI params;
    params.iKind = TParamsWhereAmI::KHelpPlace;
    params.iLocation.Reset();
    params.iLocation.iKind = ELocationPosition;
    params.iLocation.iPoint = TPoint(742100, 4373100);  // the hospital quarter, south-west of the harbour
    params.iLocation.iTitle.CopyZ("Centre Hospitalier");
    params.iPhone.CopyZ("97 98 99 00");
    return params;
}

}  // namespace

TEST(WhereAmI, ThePhoneButtonOpensThePhoneMenuAndMovesTheZoomButtonsDown) {
    AddInformationScreenClasses();
    AddScreenClass(CWhereAmIGadget::KGadgetNumber,
                   [](CGameEnvironment& e) -> CGadget* { return new TPhoneWhereAmI(&e); });
    TRunOptions options;
    options.iMonaco = true;
    options.iFeatures = {{CWhereAmIGadget::KFeaturePanels, 0}};  // the classic layout
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    RegisterStandIns(run.Ui().Controller(), {CWhereAmIGadget::KPhoneMenu});
    TParamsWhereAmI params = HelpPlace();
    CWhereAmIGadget& screen = OpenWhereAmI(run, params);
    ASSERT_TRUE(screen.HasPhoneButton());
    EXPECT_STREQ(screen.HeadingLiteral(), "Centre Hospitalier") << "the help place names the screen";
    const TRect button = screen.GetHotspot(CWhereAmIGadget::KPhoneButton).Rect();
    const TRect map = screen.GetHotspot(CWhereAmIGadget::KMapArea).Rect();
    EXPECT_EQ(button.right - button.left, 90) << "480 x 272";
    EXPECT_EQ(button.bottom - button.top, 62);
    EXPECT_EQ(button.left, map.left + 4);
    EXPECT_EQ(button.top, map.top + 4);
    EXPECT_GE(screen.GetHotspot(CWhereAmIGadget::KZoomIn).Rect().top, button.bottom) << "the zoom area below the button";
    for (int32_t k = 0; k < 60 && !screen.MapDrawn(); ++k) run.Frames(1);
    run.Frames(1);
    run.WritePicture("info-where-am-i-phone-button");
    // The button opens the phone menu on its page 33; model 29 is one of
    // those whose menu starts without a selection.
    screen.PointerDown(button.Center());
    screen.PointerUp(button.Center());
    run.Frames(1);
    ASSERT_EQ(run.Current(), CWhereAmIGadget::KPhoneMenu);
    EXPECT_EQ(run.TopCode(), CWhereAmIGadget::KPhoneMenuCode);
    const auto& menu = *static_cast<TParamsMenuGadget*>(OpenedScreens()[CWhereAmIGadget::KPhoneMenu].iParams);
    EXPECT_EQ(menu.iPage, 33);
    EXPECT_EQ(menu.iPendingSelection, -1);
    EXPECT_EQ(menu.iLastActivated, -4) << "the rest as the reset leaves it";
    AddInformationScreenClasses();
}

TEST(WhereAmI, ThePanelLayoutPutsTheTextsIntoItsPanels) {
    AddInformationScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    options.iFeatures = {{CWhereAmIGadget::KFeaturePanels, 1}};
    options.iWords = {{812, 1}};
    options.iNmea = MonacoDrive(TPoint(742390, 4373530), TPoint(742640, 4373780), 30);
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CGpsTracker* tracker = run.Environment().GetGpsTracker();
    for (int32_t k = 0; k < 400 && !tracker->HasValidFix(); ++k) run.Frames(1);
    run.Frames(40);
    TParamsWhereAmI params = HelpPlace();
    CWhereAmIGadget& screen = OpenWhereAmI(run, params);
    ASSERT_TRUE(screen.IsPanelLayout());
    ASSERT_TRUE(screen.IsHotspotPresent(CWhereAmIGadget::KWhereAmIPanel));
    ASSERT_TRUE(screen.IsHotspotPresent(CWhereAmIGadget::KPhonePanel)) << "a help place with a number";
    const TRect panel = screen.GetHotspot(CWhereAmIGadget::KWhereAmIPanel).Rect();
    const TRect phone = screen.GetHotspot(CWhereAmIGadget::KPhonePanel).Rect();
    const TRect map = screen.GetHotspot(CWhereAmIGadget::KMapArea).Rect();
    EXPECT_GE(map.left, panel.right) << "the map beside the panels";
    EXPECT_GE(phone.top, run.Height() * 3 / 5) << "the phone panel from three fifths down";
    for (int32_t k = 0; k < 60 && !screen.MapDrawn(); ++k) run.Frames(1);
    run.Frames(1);
    EXPECT_NE(Utf8(screen.PanelValues().iText).find("Quai Albert 1er"), std::string::npos)
        << Utf8(screen.PanelValues().iText);
    EXPECT_EQ(Utf8(screen.PhonePanelValues().iNumber), "9798-|9900") << "eight digits on two lines";
    EXPECT_EQ(Utf8(screen.PhonePanelValues().iDescription).rfind("Centre Hospitalier - ", 0), 0u)
        << Utf8(screen.PhonePanelValues().iDescription);
    EXPECT_EQ(screen.PhonePanelValues().iArrow, 1);
    // North up: the arrow turned by the bearing of the place (south-west of the vehicle).
    const int32_t bearing = 36000 - screen.PhonePanelValues().iRelativeBearing;
    EXPECT_GT(bearing, 18000);
    EXPECT_LT(bearing, 27000);
    const std::string path = run.WritePicture("info-where-am-i-panels");
    std::vector<uint16_t> pixels;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(ReadRgb565Png(path, pixels, width, height));
    EXPECT_GT(std::set<uint16_t>(pixels.begin(), pixels.end()).size(), 20u);
}

TEST(WhereAmI, WithoutAFixTheGoOutsideTipOpens) {
    AddInformationScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CGameSettings& settings = *run.Environment().GetSettings();
    settings[354] = 1;
    settings[353] = 0;
    settings[351] = 0;
    settings[352] = int32_t(run.Ui().Now() / 1000) - 1000;
    TParamsWhereAmI params;
    run.Ui().Controller().PushGadget(CWhereAmIGadget::KGadgetNumber, &params, 200250, 0);
    run.Frames(1);
    EXPECT_EQ(run.Current(), 110) << "the tip box over the screen";
    run.Ui().Advance(21000);
    run.Frames(1);
    EXPECT_EQ(run.Current(), CWhereAmIGadget::KGadgetNumber) << "the tip gone, the screen again";
}

// The driving view's key 'E' opens the real screen with the view's own
// where-am-I record, into which the screen writes its result on Back; the
// four-word array the view once passed is refused before the screen reads
// it (the screen would have written its result 1,088 bytes past its end).
TEST(WhereAmI, TheDrivingViewOpensItWithItsOwnRecordAndAWrongOneIsRefused) {
    AddInformationScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CGadgetController& controller = run.Ui().Controller();
    const int32_t refused = controller.RefusedRecordCount();
    for (int32_t opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        run.Ui().Key('E');
        run.Frames(2);
        ASSERT_EQ(run.Current(), CWhereAmIGadget::KGadgetNumber);
        run.Ui().Key(27);
        run.Frames(2);
        EXPECT_EQ(run.Current(), 0) << "Back leaves it for the driving view";
        EXPECT_EQ(run.View().WhereAmIParams().iResult, TParamsWhereAmI::KResultClosed);
        EXPECT_EQ(run.View().WhereAmIParams().iKind, TParamsWhereAmI::KPlain);
    }
    EXPECT_EQ(controller.RefusedRecordCount(), refused);
    int32_t words[4] = {};
    testing::internal::CaptureStderr();
    controller.PushGadget(CWhereAmIGadget::KGadgetNumber, words, 200250, 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("gadget 219 (CWhereAmIGadget) reads a record of type TParamsWhereAmI, given one of type int "
                       "(4 bytes): not opened"),
              std::string::npos)
        << log;
    EXPECT_EQ(run.Current(), 0);
    EXPECT_EQ(controller.RefusedRecordCount(), refused + 1);
}

}  // namespace where_am_i_test
