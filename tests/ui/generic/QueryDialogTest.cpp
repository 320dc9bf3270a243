// The query dialog: the record's kinds, the answer table by key and tap,
// the button places and the left-handed swap, the time-out on the virtual
// clock, the progress bar's text colour, the busy dialog's flash message,
// hardware-button focus, the count-down row and the observer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "device/services/AutoMapSwitchCheck.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "tests/ui/generic/GenericTestSupport.h"
#include "ui/generic/QueryDialog.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace query_dialog_test {

using namespace generictest;

namespace {

constexpr int32_t KCode = 55;

class QueryDialogTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(iUi.iStarted); }
    CGadgetController& Controller() { return iUi.iUi.Controller(); }
    CGameEnvironment& Environment() { return iUi.iUi.Environment(); }
    CGenericQueryGadget& Open(TParamsQueryGadget& aParams) {
        Controller().PushGadget(CGenericQueryGadget::KGadgetNumber, &aParams, KCode, 0);
        return *static_cast<CGenericQueryGadget*>(Controller().GetGadget(CGenericQueryGadget::KGadgetNumber));
    }
    // A "Loading" dialog of a kind with an image and a progress bar, drawn.
    CGenericQueryGadget& OpenWithProgress(TParamsQueryGadget& aParams, int32_t aFlags, int32_t& aProgress) {
        aParams.Set(aFlags, -1, -1, "Loading", nullptr);
        aParams.iProgress = &aProgress;
        aParams.iSprite = PlaceholderSprite();
        CGenericQueryGadget& dialog = Open(aParams);
        iUi.iUi.Frames(2);
        return dialog;
    }
    bool IsOpen() { return Controller().CurrentGadgetId() == CGenericQueryGadget::KGadgetNumber; }
    // Answered: the dialog closed and the opener heard its code.
    bool Answered() { return !IsOpen() && iUi.iUi.Screen(KOpener).iLastCode == KCode; }
    void Tap(const TPoint& aPoint) {
        Controller().PointerDown(aPoint, 1);
        Controller().PointerUp(aPoint, 1);
    }
    void SetWord(int32_t aWord, int32_t aValue) { Environment().SettingsService()->SetWord(aWord, aValue); }

    TGenericUi iUi;
};

TEST(QueryRecordTest, FlagsChooseButtonsHeadingTintAndBusyAnswer) {
    struct TCase {
        int32_t iFlags;
        int32_t iAffirmative, iNegative, iHeading;
        int32_t iTint[3];
        int32_t iFrames, iCancelled, iMessage;
    };
    const TCase cases[] = {
        {0, 4, 5, 77, {-32, -32, 150}, 0, 0, -1},
        {1, 4, 5, 77, {128, -160, -128}, 0, 0, -1},
        {2, 6, -1, 77, {-32, -32, 150}, 0, 0, -1},
        {4, 4, 5, 980, {-32, -32, 150}, 0, 0, -1},
        {8, 711, -1, 77, {80, 230, -128}, 12, 1, 1210},
        {16, 4, 5, 77, {0, 0, 0}, 0, 0, -1},
    };
    TParamsQueryGadget p;
    p.iDotCount = 7;  // kept by Init
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iFlags);
        p.iAnswerAffirmative = 1;
        p.Set(c.iFlags, 300, 77, "a", nullptr);
        EXPECT_EQ(p.iAffirmativeText, c.iAffirmative);
        EXPECT_EQ(p.iNegativeText, c.iNegative);
        EXPECT_EQ(p.iHeadingText, c.iHeading);
        EXPECT_EQ(p.iTint[0], c.iTint[0]);
        EXPECT_EQ(p.iTint[1], c.iTint[1]);
        EXPECT_EQ(p.iTint[2], c.iTint[2]);
        EXPECT_EQ(p.iAnimationFrames, c.iFrames);
        EXPECT_EQ(p.iCancelledOnAnswer, c.iCancelled);
        EXPECT_EQ(p.iAnswerMessageText, c.iMessage);
        EXPECT_EQ(p.iAnswerAffirmative, 0);
        EXPECT_EQ(p.iDotCount, 7);
        EXPECT_STREQ(p.iText[0], "a");
        EXPECT_STREQ(p.iText[1], "@@@");
    }
    // The one-text form shares one buffer: a later dialog overwrites it.
    TParamsQueryGadget first, second;
    first.SetWithText(0, -1, -1, Tptr("first"));
    second.SetWithText(0, -1, -1, Tptr("second"));
    EXPECT_STREQ(first.iText[0], "second");
}

TEST_F(QueryDialogTest, AnswerTableByKey) {
    struct TCase {
        const char* iName;
        int32_t iFlags;
        bool iThird;
        bool iLeftHanded;
        int32_t iKey;
        int32_t iAffirmative, iCancelled, iIndex;
    };
    const TCase cases[] = {
        {"Y", 0, false, false, 'Y', 1, 0, 0},
        {"y", 1, false, false, 'y', 1, 0, 0},
        {"N", 0, false, false, 'N', 0, 1, 1},
        {"n", 0, false, false, 'n', 0, 1, 1},
        {"back", 0, false, false, 27, 0, 1, 1},
        {"select", 0, false, false, 13, 1, 0, 0},
        {"soft key 14", 0, false, false, 14, 0, 1, 1},
        {"soft key 15", 0, false, false, 15, 1, 0, 0},
        {"soft key 14 left-handed", 0, false, true, 14, 1, 0, 0},
        {"back without a negative button", 2, false, false, 27, 1, 0, 0},
        {"14 without a negative button", 2, false, false, 14, 1, 0, 0},
        {"third", 0, true, false, 9, 0, 0, 2},
        {"abort", 8, false, false, 13, 1, 1, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        SetWord(675, c.iLeftHanded ? 1 : 0);
        TParamsQueryGadget p;
        p.Set(c.iFlags, -1, -1, "Question", nullptr);
        if (c.iThird) p.iThirdText = 10;
        iUi.iUi.Screen(KOpener).iLastCode = 0;
        CGenericQueryGadget& dialog = Open(p);
        dialog.HandleCommand(c.iKey);
        EXPECT_TRUE(Answered());
        EXPECT_EQ(p.iAnswerAffirmative, c.iAffirmative);
        EXPECT_EQ(p.iAnswerCancelled, c.iCancelled);
        EXPECT_EQ(p.iAnswerIndex, c.iIndex);
    }
    // Other keys leave the dialog open.
    TParamsQueryGadget p;
    p.Set(0, -1, -1, "Question", nullptr);
    Open(p).HandleCommand('x');
    EXPECT_TRUE(IsOpen());
}

TEST_F(QueryDialogTest, ButtonsTakeTheirSidesAndTheLeftHandedSwap) {
    Environment().Features().SetFeature(215, 0);  // no inset body
    TParamsQueryGadget p;
    p.Set(0, -1, -1, "Question", nullptr);
    CGenericQueryGadget& dialog = Open(p);
    // Two buttons in the bottom third: negative left, affirmative right.
    const TRect band = dialog.GetHotspot(CGenericQueryGadget::KButtonBand).Rect();
    EXPECT_EQ(band, TRect(0, 272 - 272 / 3, 480, 272));
    const int32_t H = band.bottom - band.top;
    EXPECT_EQ(dialog.GetHotspot(CGenericQueryGadget::KNegative).Rect(),
              TRect(24, band.top + H / 5, 24 + 192, band.top + H / 5 + H * 60 / 100));
    EXPECT_EQ(dialog.GetHotspot(CGenericQueryGadget::KAffirmative).Rect().left, 264);
    EXPECT_EQ(dialog.SideRight(), 'Y');
    EXPECT_EQ(dialog.SideLeft(), 'N');
    EXPECT_EQ(dialog.SideValue(), 0);
    // The message text: the rest inset by a fifteenth of its width.
    EXPECT_EQ(dialog.GetHotspot(CGenericQueryGadget::KMessageText).Rect(), TRect(32, 1, 448, band.top - 1));
    EXPECT_EQ(dialog.MessageFontSize(), 8);
    EXPECT_EQ(dialog.QueryButtonFontSize(), 6);
    dialog.HandleCommand(27);

    SetWord(675, 1);
    TParamsQueryGadget q;
    q.Set(0, -1, -1, "Question", nullptr);
    q.iThirdText = 10;
    CGenericQueryGadget& swapped = Open(q);
    EXPECT_GT(swapped.GetHotspot(CGenericQueryGadget::KNegative).iLeft,
              swapped.GetHotspot(CGenericQueryGadget::KAffirmative).iLeft);
    EXPECT_EQ(swapped.SideLeft(), 'Y');
    EXPECT_EQ(swapped.SideRight(), 'N');
    EXPECT_EQ(swapped.SideValue(), 9);
    // Three buttons: the middle one is the third, inset by 3 on each side.
    const TRect inset(3, band.top + 3, 477, 269);
    const int32_t W = inset.right - inset.left;
    EXPECT_EQ(swapped.GetHotspot(CGenericQueryGadget::KThird).iLeft, inset.left + W / 3 + 3);
    EXPECT_EQ(swapped.GetHotspot(CGenericQueryGadget::KAffirmative).iLeft, inset.left);
    swapped.HandleCommand(27);
    // With the framed-dialog feature a dialog without an image keeps 10
    // pixels of the screen around it.
    Environment().Features().SetFeature(215, 1);
    TParamsQueryGadget r;
    r.Set(0, -1, -1, "Question", nullptr);
    EXPECT_EQ(Open(r).GetHotspot(CGenericQueryGadget::KBody).Rect(), TRect(10, 10, 470, 262));
}

TEST_F(QueryDialogTest, TapsOnTheBodyAnswerOnlyWithoutANegativeButton) {
    struct TCase {
        const char* iName;
        int32_t iFlags;
        int32_t iTapNeedsButton;
        int32_t iHotspot;  // tapped at its centre; -1 the message area
        bool iAnswered;
        int32_t iIndex;
    };
    const TCase cases[] = {
        {"two buttons, body", 0, 0, -1, false, 0},
        {"two buttons, affirmative", 0, 0, CGenericQueryGadget::KAffirmative, true, 0},
        {"two buttons, negative", 0, 0, CGenericQueryGadget::KNegative, true, 1},
        {"one button, body", 2, 0, -1, true, 0},
        {"one button needing a button, body", 2, 1, -1, false, 0},
        {"one button needing a button, button", 2, 1, CGenericQueryGadget::KAffirmative, true, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TParamsQueryGadget p;
        p.Set(c.iFlags, -1, -1, "Question", nullptr);
        p.iTapNeedsButton = c.iTapNeedsButton;
        p.iAnswerIndex = -5;
        iUi.iUi.Screen(KOpener).iLastCode = 0;
        CGenericQueryGadget& dialog = Open(p);
        const int32_t hotspot = c.iHotspot < 0 ? CGenericQueryGadget::KMessageArea : c.iHotspot;
        Tap(dialog.GetHotspot(hotspot).Centre());
        EXPECT_EQ(Answered(), c.iAnswered);
        if (c.iAnswered) {
            EXPECT_EQ(p.iAnswerIndex, c.iIndex);
        }
        if (IsOpen()) dialog.HandleCommand(13);
    }
}

TEST_F(QueryDialogTest, TimeOutAnswersOnTheVirtualClockBothWays) {
    // Also in hardware-button navigation (lock mode 1), where Back is no key
    // the dialog takes: the time-out answers by itself all the same.
    for (int32_t c = 0; c < 4; ++c) {
        const int32_t lockMode = c / 2, back = c % 2;
        SCOPED_TRACE("lock mode " + std::to_string(lockMode) + ", answers back " + std::to_string(back));
        Environment().SetLockMode(lockMode);
        TParamsQueryGadget p;
        p.Set(0, -1, -1, "Question", nullptr);
        p.iTimeOut = 5;
        p.iTimeOutAnswersBack = back;
        iUi.iUi.Screen(KOpener).iLastCode = 0;
        Open(p);
        iUi.iUi.Advance(4900);
        iUi.iUi.Frames(1);
        EXPECT_TRUE(IsOpen());
        iUi.iUi.Advance(100);
        iUi.iUi.Frames(1);
        EXPECT_TRUE(Answered());
        EXPECT_EQ(p.iAnswerAffirmative, back ? 0 : 1);
        EXPECT_EQ(p.iAnswerIndex, back ? 1 : 0);
    }
}

TEST_F(QueryDialogTest, ProgressValueIsWrittenInTheColourOfItsSide) {
    // Over 59 the text is drawn in colour 120 on the filled part, else in
    // 220 on the empty part; the middle fifth of the bar shows which.
    for (int32_t value : {30, 59, 60, 90}) {
        SCOPED_TRACE(value);
        int32_t progress = value;
        TParamsQueryGadget p;
        CGenericQueryGadget& dialog = OpenWithProgress(p, 0, progress);
        ASSERT_TRUE(dialog.IsHotspotPresent(CGenericQueryGadget::KProgressBar));
        const TRect bar = dialog.GetHotspot(CGenericQueryGadget::KProgressBar).Rect();
        const int32_t width = bar.right - bar.left;
        // In the middle fifth the ground is the fill (220) over 59 and the
        // empty part (120) below 40: pixels of the other colour are the text.
        int32_t text = 0;
        CCanvas& canvas = *Environment().Screen();
        for (int32_t y = bar.top + 1; y < bar.bottom - 1; ++y) {
            for (int32_t x = bar.left + width * 2 / 5; x < bar.left + width * 11 / 20; ++x) {
                text += canvas.ReadPixelColour(TPoint(x, y)) == CGenericQueryGadget::ProgressTextColour(value);
            }
        }
        EXPECT_EQ(CGenericQueryGadget::ProgressTextColour(value), value > 59 ? 120 : 220);
        if (value != 59) {
            EXPECT_GT(text, 10);
        }
        // A new value is drawn; one outside 0 to 100 is not.
        progress = 101;
        dialog.ClearHotspotHighlights();
        dialog.Update();
        EXPECT_FALSE(dialog.HotspotHasFlags(CGenericQueryGadget::KProgressBar, KHotspotRedraw));
        progress = value + 1;
        dialog.Update();
        EXPECT_TRUE(dialog.HotspotHasFlags(CGenericQueryGadget::KProgressBar, KHotspotRedraw));
        dialog.HandleCommand(27);
    }
}

TEST_F(QueryDialogTest, ProgressBarsFilledPartStandsOutInEveryKindOfDialog) {
    // 64 %: the filled part must read as 64 % whatever the body behind the
    // bar: it differs from the body and from the empty part, and it ends
    // where the value says. (The busy dialog in its older form: the newer
    // one has no bar.)
    Environment().Features().SetFeature(156, 0);
    struct TCase {
        const char* iName;
        int32_t iFlags;
    };
    const TCase cases[] = {{"question", 0}, {"error", TParamsQueryGadget::KError}, {"busy", TParamsQueryGadget::KBusy},
                           {"neutral", TParamsQueryGadget::KNeutral}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        int32_t progress = 64;
        TParamsQueryGadget p;
        CGenericQueryGadget& dialog = OpenWithProgress(p, c.iFlags, progress);
        ASSERT_TRUE(dialog.IsHotspotPresent(CGenericQueryGadget::KProgressBar));
        const TRect bar = dialog.GetHotspot(CGenericQueryGadget::KProgressBar).Rect();
        const int32_t width = bar.right - bar.left, middle = (bar.top + bar.bottom) / 2;
        CCanvas& canvas = *Environment().Screen();
        auto at = [&](int32_t aPercent) { return canvas.ReadPixelColour(TPoint(bar.left + width * aPercent / 100, middle)); };
        const int32_t body = canvas.ReadPixelColour(TPoint(bar.left - 4, middle));
        const int32_t filled = at(10), empty = at(90);
        EXPECT_GE(CGenericQueryGadget::ColourDistance(filled, body), 100) << filled << " on " << body;
        EXPECT_GE(CGenericQueryGadget::ColourDistance(filled, empty), 100) << filled << " against " << empty;
        // Outside the value's text: filled up to 64 %, empty after it.
        EXPECT_EQ(at(30), filled);
        EXPECT_EQ(at(62), filled);
        EXPECT_EQ(at(66), empty);
        dialog.HandleCommand(13);
    }
}

TEST(QueryDialogPictures, ABoxWithoutItsThemeImageShowsTheBackgroundPictures) {
    // A theme without the dialogs' images: the neutral dialog's body is the
    // pack's background pictures, on 320 x 240 the two halves as they are
    // (354 on the left, 355 on the right), never placeholders.
    TGenericUi ui(320, 240);
    ASSERT_TRUE(ui.iStarted);
    uitest::TSmallTheme theme;
    ui.iUi.Controller().UiState().iTheme = &theme;
    ui.iUi.Controller().UiState().iFixedDisplay = 1;
    ui.iUi.Environment().Features().SetFeature(215, 0);  // the body is the whole screen
    TParamsQueryGadget p;
    p.Set(TParamsQueryGadget::KNeutral, -1, -1, "Question", nullptr);
    ui.iUi.Controller().PushGadget(CGenericQueryGadget::KGadgetNumber, &p, KCode, 0);
    auto& dialog = *static_cast<CGenericQueryGadget*>(ui.iUi.Controller().CurrentGadget());
    ui.iUi.Frames(2);
    CCanvas& canvas = *ui.iUi.Environment().Screen();
    auto pixel = [&](int32_t aX, int32_t aY) {
        uint16_t value;
        std::memcpy(&value, canvas.Pixels() + aY * canvas.Stride() + 2 * aX, 2);
        return value;
    };
    for (int32_t half : {0, 1}) {
        SCOPED_TRACE(half);
        const CSprite* picture = dialog.GetImage(354 + half, 0);
        ASSERT_NE(picture, PlaceholderSprite());
        ASSERT_EQ(picture->Size(), TPoint(160, 240));
        const uint16_t* rows = reinterpret_cast<const uint16_t*>(picture->Pixels());
        // Where the message and the buttons leave the body free.
        for (const TPoint at : {TPoint(5, 5), TPoint(40, 130), TPoint(150, 235)}) {
            EXPECT_EQ(pixel(half * 160 + at.x, at.y), rows[at.y * 160 + at.x]) << at.x << "," << at.y;
        }
    }
    std::string path;
    EXPECT_EQ(CompareWithGolden(ui.iUi.Environment(), "query-neutral-320x240", path), 0) << path;
    ui.iUi.Controller().UiState().iTheme = nullptr;
}

TEST_F(QueryDialogTest, BusyDialogAnimatesAndFlashesItsCancelMessage) {
    TParamsQueryGadget p;
    p.Set(TParamsQueryGadget::KBusy, -1, -1, "Searching", nullptr);
    CGenericQueryGadget& dialog = Open(p);
    EXPECT_EQ(dialog.ButtonCount(), 1);
    EXPECT_TRUE(dialog.IsHotspotPresent(CGenericQueryGadget::KImage));
    iUi.iUi.Frames(1);
    EXPECT_FALSE(dialog.IsDirty());
    iUi.iUi.Advance(125);
    dialog.Update();
    EXPECT_TRUE(dialog.IsDirty());  // the next frame of the animation
    dialog.HandleCommand(13);
    EXPECT_TRUE(Answered());
    EXPECT_EQ(p.iAnswerAffirmative, 1);
    EXPECT_EQ(p.iAnswerCancelled, 1);
    EXPECT_EQ(p.iAnswerIndex, 0);
    TFlashMessage& flash = Environment().FlashMessage();
    EXPECT_STREQ(flash.iText.PtrZ(), dialog.GetText(1210));
    EXPECT_GT(flash.iExpiry, iUi.iUi.Now());
    EXPECT_EQ(dialog.ClosingTransition(), 12);
    // The new-style busy layout: the answer on the bottom bar.
    Environment().Features().SetFeature(156, 1);
    TParamsQueryGadget q;
    q.Set(TParamsQueryGadget::KBusy, -1, -1, "Searching", nullptr);
    CGenericQueryGadget& busy = Open(q);
    EXPECT_TRUE(busy.IsHotspotPresent(CTitledGadget::KButton1));
    EXPECT_EQ(busy.ButtonText(1), 711);
    EXPECT_EQ(busy.GetHotspot(CGenericQueryGadget::KImage).Rect().Size(), TPoint(80, 80));
    iUi.iUi.Frames(1);
    Tap(busy.GetHotspot(CTitledGadget::KButton1).Centre());
    EXPECT_TRUE(Answered());
    EXPECT_EQ(q.iAnswerCancelled, 1);
}

TEST_F(QueryDialogTest, HardwareButtonsMoveTheFocusAndOnlySelectAnswers) {
    Environment().SetLockMode(1);
    TParamsQueryGadget p;
    p.Set(0, -1, -1, "Question", nullptr);
    p.iThirdText = 10;
    CGenericQueryGadget& dialog = Open(p);
    EXPECT_EQ(dialog.Focus(), 1);
    EXPECT_EQ(dialog.PressedHotspot(), CGenericQueryGadget::KAffirmative);
    dialog.HandleCommand('Y');  // no other key answers in this mode
    EXPECT_TRUE(IsOpen());
    dialog.HandleCommand(KKeyRight);
    EXPECT_EQ(dialog.PressedHotspot(), CGenericQueryGadget::KThird);
    dialog.HandleCommand(KKeyRight);  // wraps
    EXPECT_EQ(dialog.Focus(), 0);
    EXPECT_EQ(dialog.PressedHotspot(), CGenericQueryGadget::KNegative);
    dialog.HandleCommand(KKeyLeft);
    EXPECT_EQ(dialog.Focus(), 2);
    dialog.HandleCommand(13);
    EXPECT_TRUE(Answered());
    EXPECT_EQ(p.iAnswerIndex, 2);
}

TEST_F(QueryDialogTest, CountDownRowSetsTheTimeOutAndCountsSeconds) {
    TParamsQueryGadget p;
    p.Set(0, -1, -1, "Question", nullptr);
    p.iCountDownShown = 1;
    p.iDotCount = 3;
    CGenericQueryGadget& dialog = Open(p);
    const TRect row = dialog.GetHotspot(CGenericQueryGadget::KDots).Rect();
    EXPECT_EQ(row.right - row.left, 4 * 20);
    EXPECT_EQ(row.top, 272 / 3 - 20);
    iUi.iUi.Frames(1);
    EXPECT_EQ(p.iTimeOut, 3);
    const int32_t elapsed = p.iElapsedDots;
    EXPECT_GE(elapsed, 0);
    iUi.iUi.Advance(1001);
    iUi.iUi.Frames(1);
    EXPECT_EQ(p.iElapsedDots, elapsed + 1);
    iUi.iUi.Advance(2000);
    iUi.iUi.Frames(1);
    EXPECT_TRUE(Answered());
    EXPECT_EQ(p.iAnswerIndex, 1);  // the time-out answers as Back
}

TEST_F(QueryDialogTest, ObserverHearsStartCommandsAndCornerTaps) {
    struct THandler : IQueryGadgetEventHandler {
        int32_t OnQueryCommand(int32_t aCode) override {
            iCommands.push_back(aCode);
            return 1234;
        }
        void OnQueryEvent(int32_t aValue) override { iEvents.push_back(aValue); }
        std::vector<int32_t> iCommands, iEvents;
    } handler;
    TParamsQueryGadget p;
    p.iEventHandler = &handler;
    p.Set(0, -1, -1, "Question", nullptr);
    EXPECT_EQ(p.iEventHandler, &handler);  // kept by Set
    CGenericQueryGadget& dialog = Open(p);
    EXPECT_EQ(handler.iEvents, std::vector<int32_t>{0});
    EXPECT_EQ(dialog.HandleCommand('q'), 1234);
    Tap(TPoint(10, 10));
    Tap(TPoint(470, 10));
    Tap(TPoint(240, 10));
    EXPECT_EQ(handler.iEvents, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(IsOpen());
    dialog.HandleCommand('N');
    EXPECT_EQ(handler.iCommands, (std::vector<int32_t>{'q', 'N'}));
    EXPECT_EQ(dialog.ClosingTransition(), 9);
}

TEST_F(QueryDialogTest, MapSwitchOfferWithoutACoveringMapJustEnds) {
    Environment().MapSwitchCheck().OfferChoice();
    ASSERT_EQ(Controller().CurrentGadgetId(), CAutoMapSwitchGadget::KGadgetNumber);
    EXPECT_NE(Controller().OverlayMask() & CAutoMapSwitchGadget::KOverlayBit, 0);
    auto& offer = *static_cast<CAutoMapSwitchGadget*>(Controller().CurrentGadget());
    Tbuf<KTextBufferSize> text;
    offer.FormatQuestionText(text);
    EXPECT_STREQ(text.PtrZ(), offer.GetText(4141));
    offer.HandleCommand('x');  // other keys do nothing
    EXPECT_EQ(Controller().CurrentGadgetId(), CAutoMapSwitchGadget::KGadgetNumber);
    offer.HandleCommand('Y');
    EXPECT_EQ(Controller().CurrentGadgetId(), KOpener);
    EXPECT_EQ(Controller().OverlayMask(), 0);
    EXPECT_EQ(offer.Choice().iCount, 0);
}

} // namespace

}  // namespace query_dialog_test
