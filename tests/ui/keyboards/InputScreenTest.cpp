// The text and number input screen: the parameter block's setters, the
// decimal text, number limits and their range message, decimal entry,
// the too-short messages, presets, cancel and the text handed back.
#include <gtest/gtest.h>

#include "app/settings/GameSettings.h"
#include "foundation/active/Active.h"
#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "include/navigator/NavigatorBridge.h"
#include "tests/ui/generic/GenericTestSupport.h"
#include "tests/ui/keyboards/KeyboardTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace input_screen_test {

using namespace kbtest;

namespace {

// Drives the input screen end to end: a parameter block is filled with limits, flags and a
// starting text, the screen is opened on it, and keys reach it as taps, typed codes or host keys.
// A refused text leaves the screen current with a flashed message, while an accepted one closes it
// and is copied back into the same block, which the tests read afterwards. Flags and settings
// words are set before opening, because they shape the keyboard the screen starts with. The first
// two tests use the block alone, without a screen.
TEST(InputParamsTest, SettersFillLimitsAndText) {
    TParamsGenericInputGadget params;
    // The maximum length follows from the upper limit: 250 has three digits, so three characters
    // fit. The starting value 0 lies below the minimum 10 and the text stays empty, whereas 7
    // within 0 to 9 is written out.
    params.SetNumberInput(10, 250, 0);
    EXPECT_EQ(params.iMaxLength, 3);
    EXPECT_EQ(params.iText.Length(), 0);
    EXPECT_EQ(params.iBrowserFlags & 0x11, 0x11);
    params.SetNumberInput(0, 9, 7);
    EXPECT_EQ(params.iMaxLength, 1);
    EXPECT_EQ(params.GetNumber(), 7);

    TParamsGenericInputGadget decimal;
    // Limits are held as integers scaled by the number of decimals: two decimals give a scale of
    // 100, so 0.5 becomes 50 and 9.9 becomes 990. The text uses the given separator, not a point.
    decimal.SetDecimalInput(0.5, 9.9, 1.25, 2, 0, 1, ',');
    EXPECT_EQ(Utf8(decimal.iText), "1,25");
    EXPECT_EQ(decimal.iMinValue, 50);
    EXPECT_EQ(decimal.iMaxValue, 990);
    EXPECT_EQ(decimal.iBrowserFlags & 0x800011, 0x800011);
    EXPECT_EQ(decimal.DecimalScale(), 100);

    TParamsGenericInputGadget text;
    // The last argument is a buffer size, one more than the characters that fit: 5 gives a maximum
    // length of 4, and the eight letters are cut to "abcd".
    text.SetTextInput(2, "abcdefgh", 5);
    EXPECT_EQ(text.iMaxLength, 4);
    EXPECT_EQ(Utf8(text.iText), "abcd");
    // Lengths beyond the block's capacity are capped, so asking for 1000 yields 401.
    text.SetLengths(0, 1000);
    EXPECT_EQ(text.iMaxLength, 401);
    Tbuf<13> buffer("Monaco");
    text.SetInput(1, buffer);
    EXPECT_EQ(text.iMaxLength, 5);  // (13 - 3) / 2
    EXPECT_EQ(Utf8(text.iText), "Monac");
    // Resetting with 0 restores the default length but keeps the text; only 1 empties it as well.
    // The text must still be there at this point for the difference to show.
    text.Reset(0);
    EXPECT_EQ(Utf8(text.iText), "Monac");
    EXPECT_EQ(text.iMaxLength, 63);
    text.Reset(1);
    EXPECT_EQ(text.iText.Length(), 0);
}

// iShown picks how trailing zeros are treated: -1 keeps all decimals ("0,050"), 0 drops the zeros
// and a separator left bare ("2"), and 1 keeps at least one decimal ("2,0"). The maximum length
// cuts the finished text without rounding: 123.456 in five characters gives "123,4", not "123,5",
// and the separator counts as one of the five.
TEST(InputParamsTest, FormatDecimalPadsTrimsAndCuts) {
    struct TCase {
        double iValue;
        int32_t iDecimals, iShown, iMaxLength;
        const char* iText;
    } cases[] = {
        {0.05, 3, -1, 63, "0,050"}, {0.05, 3, 0, 63, "0,05"},  {1.25, 2, 1, 63, "1,25"},
        {1.5, 2, 0, 63, "1,5"},     {2.0, 2, 0, 63, "2"},      {2.0, 2, 1, 63, "2,0"},
        {12.0, 0, 0, 63, "12"},     {12.0, 0, -1, 63, "12"},   {123.456, 3, -1, 5, "123,4"},
        {0.125, 3, -1, 63, "0,125"}, {-1.5, 1, -1, 63, "-1,5"},
    };
    for (const TCase& c : cases) {
        TParamsGenericInputGadget params;
        // The members are set directly instead of through SetDecimalInput, so each row can combine
        // decimals and maximum length freely.
        params.iDecimals = c.iDecimals;
        params.iDecimalSeparator = ',';
        params.iMaxLength = c.iMaxLength;
        Tbuf<64> out;
        params.FormatDecimal(c.iValue, c.iShown, out);
        EXPECT_EQ(Utf8(out), c.iText) << c.iValue << " " << c.iDecimals << " " << c.iShown;
    }
}

// Done on a value outside the limits does not close the screen. It flashes the range, puts the
// nearest limit in the field and waits for another Done.
TEST(InputScreenTest, NumberOutOfRangeFlashesTheRangeAndClamps) {
    TInputScreen input(240, 320);
    input.iParams.SetNumberInput(10, 250, 0);
    input.Open();
    EXPECT_STREQ(KeyboardNameForScript(input.Keyboard()->Alphabet(), input.Keyboard()->Mode()), "Special keyboard");
    EXPECT_EQ(input.Keyboard()->Mode(), 16);
    ASSERT_TRUE(input.Tap('3'));
    ASSERT_TRUE(input.Tap('0'));
    ASSERT_TRUE(input.Tap('0'));
    // Tap succeeds because the key exists and was pressed; it says nothing about whether the text
    // changed.
    ASSERT_TRUE(input.Tap('7'));  // a fourth digit does not fit
    EXPECT_EQ(input.Text(), "300");
    ASSERT_TRUE(input.Tap('<'));  // done
    EXPECT_EQ(input.Flash(), "Please enter a value between 10 and 250");
    EXPECT_EQ(input.Text(), "250");
    EXPECT_EQ(input.Current(), CGenericInputGadget::KNumber);
    input.WritePng("number-240x320");
    // The clamped text is edited like typed text: backspace takes one digit off 250 and leaves 25,
    // which lies within 10 to 250 and is accepted by the next Done.
    ASSERT_TRUE(input.Tap(KLayoutBackspace));
    ASSERT_TRUE(input.Tap('<'));
    EXPECT_EQ(input.Text(), "25");
    // KNumber is the id the input screen is pushed under, so a different current gadget means that
    // the screen has closed.
    EXPECT_NE(input.Current(), CGenericInputGadget::KNumber);
    EXPECT_EQ(Utf8(input.iParams.iText), "25");
    EXPECT_EQ(input.iParams.GetNumber(), 25);
    EXPECT_EQ(input.iParams.iCancelled, 0);
}

// The limits apply to the whole number, not to the digits as they are typed: 12,5 can be entered
// and is refused only on Done. The second separator is dropped without an error.
TEST(InputScreenTest, DecimalEntryTakesOneSeparatorAndChecksItsLimits) {
    TInputScreen input;
    input.iParams.SetDecimalInput(0.5, 9.9, 1.25, 2, 0, 1, ',');
    input.Open();
    EXPECT_EQ(input.Keyboard()->Mode(), 16);  // digits decide the mode, the decimal flag the keys
    EXPECT_EQ(input.Text(), "1,25");
    ASSERT_TRUE(input.Tap('1'));  // the fresh text is replaced
    ASSERT_TRUE(input.Tap('2'));
    ASSERT_TRUE(input.Tap(','));
    ASSERT_TRUE(input.Tap(','));
    ASSERT_TRUE(input.Tap('5'));
    EXPECT_EQ(input.Text(), "12,5");
    input.WritePng("decimal-480x272");
    ASSERT_TRUE(input.Tap('<'));
    // The limits are written with the entry's own separator and without padding, so 0.5 reads
    // "0,5" although two decimals are allowed.
    EXPECT_EQ(input.Flash(), "Please enter a value between 0,5 and 9,9");
    EXPECT_EQ(input.Text(), "9,9");
    ASSERT_TRUE(input.Tap('<'));
    EXPECT_NE(input.Current(), CGenericInputGadget::KNumber);
    EXPECT_EQ(Utf8(input.iParams.iText), "9,9");
}

// With iTooShortText at -1 the screen chooses the message itself: one for a minimum of 1, one
// naming the count for a larger minimum, and another for coordinates. Any other value here is the
// number of a text that replaces it, as 9 does.
TEST(InputScreenTest, TooShortTextsFlashAndTheScreenStays) {
    struct TCase {
        int32_t iMinLength, iTooShortText, iFlags;
        const char* iFlash;
    } cases[] = {
        {1, -1, 0, "Please enter a name"},
        {3, -1, 0, "Please enter at least 3 characters"},
        {1, -1, KBrowseLatitude, "Please enter a value"},
        {1, 9, 0, "Finished"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iFlash);
        TInputScreen input;
        input.iParams.iMinLength = c.iMinLength;
        input.iParams.iTooShortText = c.iTooShortText;
        input.iParams.iBrowserFlags = c.iFlags;
        // Two characters against a minimum of three show that a text that is merely short is
        // refused too, not just an empty one.
        if (c.iMinLength == 3) input.iParams.iText.CopyZ("ab");
        input.Open();
        input.Screen().OnDone();
        EXPECT_EQ(input.Flash(), c.iFlash);
        EXPECT_EQ(input.Current(), CGenericInputGadget::KNumber);
    }
    // Minimum 0: an empty text is accepted.
    TInputScreen empty;
    empty.iParams.iMinLength = 0;
    // Starting from "x" makes the final check meaningful: the block's text can only be empty if
    // the edited text was copied back on Done.
    empty.iParams.iText.CopyZ("x");
    empty.Open();
    empty.Type(KLayoutBackspace);
    empty.Screen().OnDone();
    EXPECT_NE(empty.Current(), CGenericInputGadget::KNumber);
    EXPECT_EQ(empty.iParams.iText.Length(), 0);
}

// A tip needs three things here: tips switched on, enough time since the last one, and a tip not
// yet marked as shown. Each later push takes away one of them and expects the input screen to stay
// on top.
TEST(InputScreenTest, ATipIsShownOverTheScreenWhileTheEnvironmentAllowsIt) {
    TInputScreen input;
    // Word 352 holds a time in seconds; setting it 1000 seconds back keeps the waiting time from
    // being what holds a tip back.
    auto tipClockLongAgo = [&] { input.SetWord(352, int32_t(TickCountMs() / 1000) - 1000); };
    input.SetWord(354, 1);  // tips on
    tipClockLongAgo();
    input.iParams.iTip = 7;
    input.Open();
    CGadgetController& controller = input.iUi.Controller();
    // The tip lies on the stack above the input screen and is recognised by its result code.
    // Popping it uncovers the input screen, which was already open.
    EXPECT_EQ(controller.StackEntry(controller.StackDepth() - 1).iResultCode, -916273);
    controller.PopGadget();
    EXPECT_EQ(input.Current(), CGenericInputGadget::KNumber);
    input.Screen().Close();
    // The tip screen marks the tip shown: it does not come again.
    input.iUi.Environment().GetSettings()->MarkTipShown(7, 1);
    tipClockLongAgo();
    controller.PushGadget(CGenericInputGadget::KNumber, &input.iParams, 5, 0);
    EXPECT_EQ(input.Current(), CGenericInputGadget::KNumber);
    input.Screen().Close();
    // Another tip while tips are off: none either.
    input.SetWord(354, 0);
    // A tip number not marked as shown is needed, otherwise the earlier mark on 7 would hide the
    // effect of switching tips off.
    input.iParams.iTip = 8;
    controller.PushGadget(CGenericInputGadget::KNumber, &input.iParams, 5, 0);
    EXPECT_EQ(input.Current(), CGenericInputGadget::KNumber);
}

// The flag button replaces the whole text with the next preset and wraps after the last. Typing
// "monaco" with a maximum of five gives "Monac": the first letter is capitalised and the sixth is
// dropped.
TEST(InputScreenTest, TypedTextPresetsCancelAndMaximumLength) {
    TInputScreen input;
    input.Keyboards(1, 1);
    input.iParams.SetLengths(1, 5);
    input.iParams.iPresetCount = 2;
    input.iParams.iPresets[0].CopyZ("Home");
    input.iParams.iPresets[1].CopyZ("Work");
    input.Open();
    input.TypeText("monaco");
    EXPECT_EQ(input.Text(), "Monac");
    input.Screen().OnFlagButton();
    EXPECT_EQ(input.Text(), "Home");
    input.Screen().OnFlagButton();
    EXPECT_EQ(input.Text(), "Work");
    input.Screen().OnFlagButton();
    EXPECT_EQ(input.Text(), "Home");
    ASSERT_TRUE(input.Tap('>'));  // cancel
    EXPECT_NE(input.Current(), CGenericInputGadget::KNumber);
    EXPECT_EQ(input.iParams.iCancelled, 1);
    // The field showed "Home" when the screen was cancelled, yet none of it reaches the block.
    EXPECT_EQ(input.iParams.iText.Length(), 0);
}

TEST(InputScreenTest, LatitudeEntryGetsItsHemisphere) {
    TInputScreen input;
    input.iParams.iBrowserFlags = KBrowseLatitude;
    input.iParams.iText.CopyZ("52");
    input.Open();
    EXPECT_EQ(input.Keyboard()->Mode(), 13);
    // A fresh text is replaced by the first key typed. Clearing the mark makes '2' append to "52",
    // and the hemisphere with its space is then put in front.
    input.Screen().SetTextFresh(0);
    input.Type('2');
    EXPECT_EQ(input.Text(), "N 522");
    input.Type(0xBA);
    input.Type('1');
    input.Type('\'');
    input.Type('\'');  // a second apostrophe is ignored
    EXPECT_EQ(input.Text(), "N 522º1'");
    // A hemisphere letter changes the front of the text wherever typing has got to: N becomes S
    // and the rest stays.
    input.Type('S');
    EXPECT_EQ(input.Text(), "S 522º1'");
    // The current-position key without a position flashes.
    ASSERT_TRUE(input.Tap(KLayoutSwitch));
    EXPECT_EQ(input.Flash(), "Poor GPS reception. Go outside with a clear view of the sky.");
    input.WritePng("latitude-480x272");

    // Accepted with a hemisphere first and a digit or degree sign last.
    input.Type(KLayoutBackspace);
    input.Type(KLayoutBackspace);
    input.Screen().OnDone();
    EXPECT_NE(input.Current(), CGenericInputGadget::KNumber);
    EXPECT_EQ(Utf8(input.iParams.iText), "S 522º");

    TInputScreen hemisphere;
    hemisphere.iParams.iBrowserFlags = KBrowseLatitude;
    hemisphere.Open();
    // A hemisphere without any digits counts as no value, although the text is one character long.
    hemisphere.Type('N');
    hemisphere.Screen().OnDone();
    EXPECT_EQ(hemisphere.Flash(), "Please enter a value");
    EXPECT_EQ(hemisphere.Current(), CGenericInputGadget::KNumber);

    TInputScreen first;
    first.iParams.iBrowserFlags = KBrowseLongitude;
    first.Open();
    // On the longitude screen this S is kept as typed, and the digit after it gets neither a
    // hemisphere nor a space. Only the digit typed into an empty text, as in the next case, is
    // given "E ".
    first.Type('S');
    EXPECT_EQ(first.Text(), "S");
    first.Type('7');
    EXPECT_EQ(first.Text(), "S7");
    TInputScreen east;
    east.iParams.iBrowserFlags = KBrowseLongitude;
    east.Open();
    east.Type('7');
    EXPECT_EQ(east.Text(), "E 7");
}

// Positions are integers in hundred-thousandths of a degree, with the sign choosing the
// hemisphere: -7420050 is 74.2005 degrees west, and 0.2005 times 60 gives the 12.030 minutes. In
// the seconds format 0.8 of a minute becomes 48 seconds.
TEST(InputScreenTest, CurrentPositionKeyWritesTheCoordinate) {
    struct TCase {
        int32_t iFlags, iFormat, iLongitude, iLatitude;
        const char* iText;
    } cases[] = {
        // The coordinate texts of the user's format (settings word 810):
        // decimal degrees, degrees and decimal minutes, degrees, minutes and
        // seconds; 43.73 degrees are 43 degrees 43.8 minutes.
        {KBrowseLatitude, 0, 742000, 4373000, "N 43.73000º"},
        {KBrowseLongitude, 0, 742000, 4373000, "E 7.42000º"},
        {KBrowseLongitude, 1, 742000, 4373000, "E 7º25.200'"},
        {KBrowseLongitude, 1, -7420050, 4373000, "W 74º12.030'"},
        {KBrowseLatitude, 1, 742000, 4373000, "N 43º43.800'"},
        {KBrowseLatitude, 2, 742000, 4373000, "N 43º43'48\""},
        {KBrowseLatitude, 0, 0, 0, ""},  // (0, 0) is no position
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iText);
        TInputScreen input;
        // This must be set before Open: it makes the opened screen a CKeyboardTestScreen, which
        // the static_cast below relies on.
        input.iOwnScreen = 1;
        input.SetWord(KWordCoordinateFormat, c.iFormat);
        input.iParams.iBrowserFlags = c.iFlags;
        input.Open();
        auto& screen = static_cast<CKeyboardTestScreen&>(input.Screen());
        // The position is reported as present even in the (0, 0) row, so the empty text there
        // comes from the coordinates themselves.
        screen.iHasPosition = 1;
        screen.iLongitude = c.iLongitude;
        screen.iLatitude = c.iLatitude;
        ASSERT_TRUE(input.Tap(KLayoutSwitch));
        EXPECT_EQ(input.Text(), c.iText);
    }
}

// ProcessKey returns -1 for a key the screen has dealt with and otherwise a key code for the
// caller to handle, such as 4 or 146. The meaning of a key can depend on the flags: '<' accepts on
// the number screen but cancels when the list flag is set.
TEST(InputScreenTest, KeysTheScreenActsOn) {
    struct TCase {
        uint32_t iKey;
        int32_t iFlags, iItems, iResult;
        const char* iFlash;
        int32_t iStays, iKeyboardShown;
    } cases[] = {
        {13, KBrowseList, 0, -1, "No matches found!", 1, 1},  // DONE on an empty list
        {13, 0, 0, -1, "Please enter a name", 1, 1},          // DONE: accept
        {'<', KBrowseList, 0, -1, "", 0, 1},                 // DONE_CANCEL with the list: cancel
        {27, 0, 0, -1, "", 0, 1},                             // back: cancel
        {20, 0, 0, -1, "", 1, 0},                             // hides the keyboard
        {6, KBrowseVariantA, 0, 6, "", 1, 1},                   // the voice command
        {4, 0, 0, 4, "", 1, 1},                               // passed on unchanged
        {146, 0, 0, 146, "", 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iKey);
        TInputScreen input;
        input.Keyboards(1, 1);
        input.iParams.iBrowserFlags = c.iFlags;
        input.Open();
        CKeyboard* keyboard = input.Keyboard();
        EXPECT_EQ(keyboard->ProcessKey(input.Screen(), int32_t(c.iKey)), c.iResult);
        EXPECT_EQ(input.Flash(), c.iFlash);
        EXPECT_EQ(input.Current() == CGenericInputGadget::KNumber, c.iStays != 0);
        // The keyboard's visibility is a bit in the screen's live flags, so hiding it with key 20
        // shows here while the screen stays current.
        EXPECT_EQ((input.Screen().BrowserFlags() & KBrowseKeyboard) != 0, c.iKeyboardShown != 0);
    }
}

// The host's keys through the bridge, one frame for each queued key.
void Press(TInputScreen& aInput, int32_t aVirtualKey) {
    aInput.iUi.Key(aVirtualKey);
    aInput.iUi.Frames(2);
}
void Touch(TInputScreen& aInput, const TPoint& aPoint) {
    aInput.iUi->PointerDown(aPoint.x, aPoint.y);
    aInput.iUi->PointerUp(aPoint.x, aPoint.y);
    aInput.iUi.Frames(2);
}

// Hiding the keyboard takes away only its drawn keys. Host keys go on editing the text, and Up or
// a tap on the field sets the flag again.
TEST(InputScreenTest, ArrowKeysThroughTheBridgeHideAndBringBackTheKeyboard) {
    TInputScreen input;
    input.iParams.SetNumberInput(10, 250, 0);
    input.Open();
    input.iUi.Frames(1);
    auto shown = [&] { return (input.Screen().BrowserFlags() & KBrowseKeyboard) != 0; };
    // Down hides the keyboard and types nothing.
    Press(input, KNavKeyDown);
    EXPECT_EQ(input.Text(), "");
    EXPECT_FALSE(shown());
    // Hidden keys leave no hotspots behind, so a tap where they were cannot type anything.
    EXPECT_FALSE(input.Screen().IsHotspotPresent(KFirstKeyHotspot));
    // Typing and backspace still edit the text; up brings the keyboard back.
    for (int32_t key : {int32_t('4'), int32_t('2'), int32_t('7'), int32_t(KNavKeyBackspace)}) Press(input, key);
    // Three digits less one backspace leave 42, which also lies within 10 to 250, so Enter can
    // accept it at the end.
    EXPECT_EQ(input.Text(), "42");
    Press(input, KNavKeyUp);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(input.Screen().IsHotspotPresent(KFirstKeyHotspot));
    // Hidden again, a tap on the field brings it back too.
    Press(input, KNavKeyDown);
    ASSERT_FALSE(shown());
    Touch(input, input.Screen().GetHotspot(KInputFieldHotspot).Rect().Center());
    EXPECT_TRUE(shown());
    // Hidden, Enter accepts the text.
    Press(input, KNavKeyDown);
    Press(input, KNavKeyReturn);
    EXPECT_NE(input.Current(), CGenericInputGadget::KNumber);
    EXPECT_EQ(Utf8(input.iParams.iText), "42");
}

TEST(InputScreenTest, PresetsAreReachedByTheFlagButton) {
    TInputScreen input;
    input.iParams.iPresetCount = 2;
    input.iParams.iPresets[0].CopyZ("Home");
    input.iParams.iPresets[1].CopyZ("Work");
    input.Open();
    input.iUi.Frames(1);
    ASSERT_TRUE(input.Screen().IsHotspotPresent(CGenericInputGadget::KFlagButtonHotspot));
    const TRect button = input.Screen().GetHotspot(CGenericInputGadget::KFlagButtonHotspot).Rect();
    // The button must not overlap the field, because a tap on the field has its own effect: it
    // brings the keyboard back.
    EXPECT_FALSE(button.Intersects(input.Screen().GetHotspot(KInputFieldHotspot).Rect()));
    for (const char* preset : {"Home", "Work", "Home"}) {
        Touch(input, button.Center());
        EXPECT_EQ(input.Text(), preset);
    }
    // Without presets there is no such button.
    TInputScreen plain;
    plain.Open();
    EXPECT_FALSE(plain.Screen().IsHotspotPresent(CGenericInputGadget::KFlagButtonHotspot));
}

TEST(InputScreenTest, TheRangeMessageIsShownWhole) {
    TInputScreen input;
    input.iParams.SetNumberInput(10, 250, 0);
    input.Open();
    // 300 passes the upper limit of 250, so Enter flashes the message. The frames run after each
    // key also draw it, which the pixel scan below needs.
    for (int32_t key : {int32_t('3'), int32_t('0'), int32_t('0'), int32_t(KNavKeyReturn)}) Press(input, key);
    ASSERT_EQ(input.Flash(), "Please enter a value between 10 and 250");
    // The box holds the message on two lines: text is drawn on both.
    const TRect box = input.iUi.Environment().FlashMessage().iBox;
    CCanvas& canvas = *input.iUi.Environment().Screen();
    // -1 stands for no black pixel found, and the check on first fails in that case instead of
    // comparing meaningless rows.
    int32_t first = -1, last = -1;
    for (int32_t y = box.top; y < box.bottom; ++y) {
        // The scan leaves out 30 pixels at the left and 2 at the right, so only black pixels
        // between those margins count as text.
        for (int32_t x = box.left + 30; x < box.right - 2; ++x) {
            if (canvas.ReadPixelColour(TPoint(x, y)) == KIndexBlack) {
                if (first < 0) first = y;
                last = y;
            }
        }
    }
    const int32_t line = input.iUi.Environment().GetFont(5)->Height();
    ASSERT_GE(first, 0);
    // One line of text cannot span more rows than the font's height, so a greater distance between
    // first and last proves a second line.
    EXPECT_GT(last - first, line) << "the text covers rows " << first << " to " << last;
    EXPECT_LE(last, box.bottom - 1);
}

TEST(InputScreenTest, TheCurrentPositionKeyShowsThePositionPicture) {
    // The latitude keyboard as drawn: the position key's face is the
    // current-position picture (looked at in the golden).
    TInputScreen input;
    input.iParams.iBrowserFlags = KBrowseLatitude;
    input.iUi.Controller().UiState().iFixedDisplay = 1;  // the clock reads 15:15, the cursor stays on
    input.Open();
    // A message still on screen would cover part of the picture, so it is cleared before the
    // frames that are compared.
    input.iUi.Environment().ClearFlashMessage();
    input.iUi.Frames(3);
    std::string path;
    // A result of 0 means the picture matches; the path is printed only on failure, to show which
    // file to look at.
    EXPECT_EQ(generictest::CompareWithGolden(input.iUi.Environment(), "input-latitude-480x272", path), 0) << path;
}

} // namespace

namespace {

// Random taps and typed codes on every keyboard: the text never passes its
// limits and nothing reads outside a buffer (the test build checks).
TEST(InputScreenTest, RandomKeysKeepTheTextWithinItsLimits) {
    struct TCase {
        const char* iName;
        int32_t iInstalled, iFlags, iFlags2, iMaxLength;
    } cases[] = {
        {"latin", 1 | 2 | 4, 0, 0, 20},
        {"greek free case", 2, KBrowseFreeCase, 0, 20},
        {"cyrillic digits", 4, 0, KBrowse2Tall, 12},
        {"pinyin", 16 | 8, 0, 0, 10},
        {"decimal", 1, KBrowseDecimal | KBrowseDigitsOnly, 0, 6},
        {"latitude", 1, KBrowseLatitude, 0, 14},
        {"mail", 1, KBrowseMailKeys, 0, 30},
    };
    // The fixed seed gives the same key sequence on each run, so a failure can be repeated. It is
    // not reset between cases, so changing one case also changes the keys of those after it.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t aRange) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short cycles, so eight are shifted out
        // before the remainder is taken.
        return (seed >> 8) % aRange;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TInputScreen input;
        // x & -x keeps the lowest set bit, which makes the first installed keyboard current: 7
        // gives 1, and 16 | 8 gives 8.
        input.Keyboards(c.iInstalled, c.iInstalled & -c.iInstalled);
        input.SetWord(KWordSpellingAid, 1);
        input.SetWord(KWordLanguage, 1);
        input.iParams.iBrowserFlags = c.iFlags;
        input.iParams.iBrowserFlags2 = c.iFlags2;
        input.iParams.SetLengths(0, c.iMaxLength);
        input.Open();
        // The run also ends when another screen comes on top, for example when the switch key
        // opens the keyboard preferences because only one keyboard is installed.
        for (int32_t i = 0; i < 400 && input.Current() == CGenericInputGadget::KNumber; ++i) {
            // Fetched anew in each round, because the previous key may have switched to another
            // keyboard.
            CKeyboard* keyboard = input.Keyboard();
            ASSERT_NE(keyboard, nullptr);
            // Two rounds in three tap a key that is really on the keyboard; the others type a code
            // that need not be on it.
            if (next(3) && keyboard->KeyCount() > 0) {
                const uint32_t key = keyboard->KeyAt(int32_t(next(uint32_t(keyboard->KeyCount()))));
                // Leaving the screen ends the run early; the rest is typed.
                if (key == '<' || key == '>' || key == 13 || key == 27) continue;
                input.Tap(key);
            } else {
                // Half of the codes run from 32 to 255, the other half from 0x3105 to 0x312C, the
                // Bopomofo letters. Control codes such as 13 and 27 cannot come up, so only '<'
                // and '>' need skipping.
                const uint32_t code = next(2) ? 32 + next(224) : Code(0x3105 + next(40));
                if (code == '<' || code == '>') continue;
                input.Type(code);
            }
            // Checked after each key rather than once at the end, so a text that grows too long
            // and is later shortened is still caught.
            ASSERT_LE(input.Screen().InputText().Length(), c.iMaxLength);
        }
    }
}

} // namespace

}  // namespace input_screen_test
