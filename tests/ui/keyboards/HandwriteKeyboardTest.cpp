// Handwriting: the ink record, the candidate filter, recognition 500 ms
// after the pen goes up on the virtual clock with a recogniser of fixed
// answers, the alternatives and the more-candidates key, the library
// recogniser over a test library, and the predictive keyboard against a
// small place-name index; pictures for a person to look at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/keyboards/KeyboardTestSupport.h"
#include "ui/keyboards/HandwriteKeyboards.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace handwrite_keyboard_test {

using namespace kbtest;

namespace {

// Draws strokes on the input screen, moves the clock on and checks which text and candidates
// result. The fixture swaps the global recogniser factory for one whose recognisers answer with
// gAnswer and notes the newest of them in sLast. A test therefore sets gAnswer before the wait
// that leads to recognition, and can read the number of calls and the ink from sLast afterwards.
// gAnswer keeps its value from one test to the next, so a test that expects recognition assigns it
// first. The ink, filter and library tests call their methods directly, without a screen.
std::vector<uint32_t> gAnswer;

// Stands in for real recognition: it ignores the shape of the ink, keeps a record of its calls and
// gives back the prepared answer.
class CFixedRecogniser : public CHandwrite {
public:
    int32_t Recognise(const int16_t* aInk, std::vector<uint32_t>& aCandidates) override {
        ++iRecognitions;
        iLastInk.clear();
        // Copies the ink up to the end mark, -1 followed by 0, which is left out: 10, 20, -1, 0 is
        // kept as 10, 20. The bound on i + 1 keeps the look-ahead inside the array.
        for (int32_t i = 0; i + 1 < KInkValues && !(aInk[i] == -1 && aInk[i + 1] == 0); ++i) iLastInk.push_back(aInk[i]);
        aCandidates = gAnswer;
        return int32_t(aCandidates.size());
    }
    int32_t Setup(int32_t aKind, const TRect& aBox) override {
        iKind = aKind;
        iBox = aBox;
        return 1;
    }
    // Set only by NewFixedRecogniser, so recognisers a test makes itself, as the ink and
    // predictive tests do, are not noted here.
    static CFixedRecogniser* sLast;
    int32_t iRecognitions = 0;
    int32_t iKind = 0;
    TRect iBox;
    std::vector<int16_t> iLastInk;
};
CFixedRecogniser* CFixedRecogniser::sLast = nullptr;

CHandwrite* NewFixedRecogniser() { return CFixedRecogniser::sLast = new CFixedRecogniser; }
// A factory that gives null stands for a device without a recogniser; the handwriting keyboard is
// then not installed.
CHandwrite* NoRecogniser() { return nullptr; }

class HandwritingTest : public testing::Test {
protected:
    // The factory is global, so TearDown must put the library one back; that also undoes a change
    // a test makes in its own body.
    void SetUp() override { SetHandwriteFactory(&NewFixedRecogniser); }
    void TearDown() override { SetHandwriteFactory(&CreateLibraryRecogniser); }
    // The first argument of Keyboards is the set of keyboard bits to install, the second the
    // current one; 32 is handwriting. Initial text and length limits have to be in iParams before
    // this call.
    void Open(TInputScreen& aInput) {
        aInput.Keyboards(1 | 32, 32);
        aInput.Open();
    }
    // One stroke across the writing box.
    void Stroke(TInputScreen& aInput, int32_t aDy = 0) {
        // The box is looked up for each stroke because its width changes with the number of
        // candidates.
        const TRect box = aInput.Screen().GetHotspot(CHandwriteKeyboard::KWritingBoxHotspot).Rect();
        const TPoint c = box.Center();
        // Press, move and release give three points, so one stroke fills six ink values.
        aInput.Screen().PointerDown(TPoint(c.x - 30, c.y - 20 + aDy));
        aInput.Screen().PointerMove(TPoint(c.x, c.y + aDy));
        aInput.Screen().PointerUp(TPoint(c.x + 30, c.y + 10 + aDy));
    }
    // Updates the screen after moving the clock, so that it gets to act on the new time.
    void Wait(TInputScreen& aInput, int64_t aMs) {
        aInput.iUi.Advance(aMs);
        aInput.Screen().Update();
    }
};

TEST(InkTest, StrokesSeparatorsEndMarkAndLimits) {
    CFixedRecogniser recogniser;
    int16_t ink[KInkValues];
    int32_t count = 0;
    recogniser.ResetInk(ink, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ink[0], -1);
    EXPECT_EQ(ink[1], 0);
    // The first stroke needs no separator; the second puts -1, -1 before its point. The end mark
    // is rewritten behind the last value and is not counted, hence 8 values used of the 10
    // compared.
    recogniser.BeginStroke(ink, count, TPoint(10, 20));
    recogniser.AddPoint(ink, count, TPoint(11, 21));
    recogniser.BeginStroke(ink, count, TPoint(30, 40));
    const std::vector<int16_t> expected = {10, 20, 11, 21, -1, -1, 30, 40, -1, 0};
    EXPECT_EQ(std::vector<int16_t>(ink, ink + 10), expected);
    EXPECT_EQ(count, 8);
    // Beyond 1,020 values the last point is overwritten; no stroke starts
    // beyond 1,018.
    for (int32_t i = 0; i < 600; ++i) recogniser.AddPoint(ink, count, TPoint(i, i));
    // After the 8 values already there, 506 points fill the record up to 1,020. The other 94 each
    // replace the last pair, so it ends as 599, 599, with the end mark still behind it.
    EXPECT_EQ(count, KInkPointLimit);
    EXPECT_EQ(ink[KInkPointLimit - 2], 599);
    EXPECT_EQ(ink[KInkPointLimit], -1);
    EXPECT_EQ(ink[KInkPointLimit + 1], 0);
    // The refused stroke must leave everything as it was: no separator, no point, the same count.
    recogniser.BeginStroke(ink, count, TPoint(7, 7));
    EXPECT_EQ(count, KInkPointLimit);
    EXPECT_EQ(ink[KInkPointLimit - 2], 599);
}

TEST(InkTest, RecognisedCharactersAreFiltered) {
    // The first case keeps two of twelve characters. In the second 0x5167 comes back as 0x5185.
    // The last two show that a list with nothing left, or empty from the start, becomes a single
    // question mark, so there is still something to type.
    struct TCase {
        std::vector<uint32_t> iIn;
        std::vector<uint32_t> iOut;  // code points
    } cases[] = {
        {{0x4E00, 'a', '<', '>', '[', '\\', ']', '|', ' ', 0x965C, 0x9FA5, 0x3042}, {0x4E00, 'a'}},
        {{0x5167, '!', 0xFF}, {0x5185, '!', 0xFF}},
        {{'<', 0x965C, 32, 0x20AC}, {'?'}},
        {{}, {'?'}},
    };
    for (const TCase& c : cases) {
        uint16_t out[8];
        const int32_t n = CHandwriteKeyboard::FilterCandidates(c.iIn, out, 8);
        std::vector<uint32_t> got;
        // Characters below 256 are stored as they are; the others are stored encoded and must be
        // decoded before they can be compared with code points.
        for (int32_t i = 0; i < n; ++i) got.push_back(out[i] < 256 ? out[i] : DecodeWideChar(out[i]));
        EXPECT_EQ(got, c.iOut);
    }
}

TEST_F(HandwritingTest, BestCandidateAfterHalfASecondAndAlternativesReplaceIt) {
    TInputScreen input;
    input.iParams.iText.CopyZ("A");
    Open(input);
    ASSERT_EQ(input.Keyboard()->Alphabet(), 6);
    input.Screen().SetTextFresh(0);
    ASSERT_NE(CFixedRecogniser::sLast, nullptr);
    EXPECT_EQ(CFixedRecogniser::sLast->iKind, 1);
    const TRect box = input.Screen().GetHotspot(CHandwriteKeyboard::KWritingBoxHotspot).Rect();
    EXPECT_EQ(box.right - box.left, 480 * 4 / 5);  // fewer than two candidates
    // Best first: the first character goes into the text and the other two become keys beside the
    // box.
    gAnswer = {0x4E00, 0x4E8C, 0x4E09};
    Stroke(input);
    // 400 ms is still too early; the next 150 make 550 and pass the half second.
    Wait(input, 400);
    EXPECT_EQ(CFixedRecogniser::sLast->iRecognitions, 0);
    EXPECT_EQ(input.Text(), "A");
    Wait(input, 150);
    ASSERT_EQ(CFixedRecogniser::sLast->iRecognitions, 1);
    EXPECT_EQ(CFixedRecogniser::sLast->iLastInk.size(), 6u);
    EXPECT_EQ(input.Text(), "A一");
    // Three columns now, the box seven tenths; the second best replaces.
    const TRect narrow = input.Screen().GetHotspot(CHandwriteKeyboard::KWritingBoxHotspot).Rect();
    // The box shrinks from 384 to 336 to make room for the candidate keys.
    EXPECT_EQ(narrow.right - narrow.left, 480 * 7 / 10);
    EXPECT_GE(input.KeyHotspot(Code(0x4E8C)), 0);
    EXPECT_GE(input.KeyHotspot(Code(0x4E09)), 0);
    Stroke(input, 10);  // ink shown in the picture
    input.WritePng("handwriting-480x272");
    // An alternative takes the place of the character just recognised instead of being added, so
    // the text stays two characters long, also when a second one is tapped.
    ASSERT_TRUE(input.Tap(Code(0x4E8C)));
    EXPECT_EQ(input.Text(), "A二");
    ASSERT_TRUE(input.Tap(Code(0x4E09)));
    EXPECT_EQ(input.Text(), "A三");

    // Only excluded characters: the candidate "?".
    gAnswer = {'<', 0x965C};
    // A new stroke ends the choice among alternatives: its result is added after the text.
    Stroke(input);
    Wait(input, 501);
    EXPECT_EQ(input.Text(), "A三?");
}

TEST_F(HandwritingTest, MoreCandidatesKeyOpensTheCandidateKeyboard) {
    TInputScreen input;
    Open(input);
    // Five answers are more than the keys beside the box offer, so the fifth is reached through
    // the candidate keyboard.
    gAnswer = {0x4E00, 0x4E8C, 0x4E09, 0x56DB, 0x4E94};
    Stroke(input);
    Wait(input, 600);
    EXPECT_EQ(input.Text(), "一");
    ASSERT_TRUE(input.Tap(KLayoutCase));  // more candidates
    CKeyboard* words = input.Keyboard();
    ASSERT_NE(words->Alphabet(), 0);
    EXPECT_EQ(words->Mode(), 8);
    // Opening the candidates takes the best guess out of the text again; the pick then fills its
    // place and handwriting returns.
    EXPECT_EQ(input.Text(), "");
    ASSERT_TRUE(input.Tap(Code(0x4E94)));
    EXPECT_EQ(input.Text(), "五");
    EXPECT_EQ(input.Keyboard()->Alphabet(), 6);
}

TEST_F(HandwritingTest, FullTextOnlyLaysOutAndNoRecogniserNoKeyboard) {
    TInputScreen input;
    // With a length of 1 and one character present there is no room, so the recogniser is not even
    // asked.
    input.iParams.SetLengths(1, 1);
    input.iParams.iText.CopyZ("X");
    Open(input);
    gAnswer = {0x4E00};
    Stroke(input);
    Wait(input, 600);
    EXPECT_EQ(CFixedRecogniser::sLast->iRecognitions, 0);
    EXPECT_EQ(input.Text(), "X");

    SetHandwriteFactory(&NoRecogniser);
    TInputScreen none;
    none.Keyboards(1 | 32, 32);
    none.Open();
    // Bit 32 is dropped from the installed set and the screen falls back to keyboard 1, although
    // 32 was asked for.
    EXPECT_EQ(none.Word(KWordInstalledKeyboards), 1);
    EXPECT_EQ(none.Keyboard()->Alphabet(), 1);
}

TEST(LibraryRecogniserTest, CallsTheLibraryInOrderAndRefusesAnIncompleteOne) {
    CHandwritePPW recogniser{Tptr(NAV_FAKE_RECOGNISER)};
    ASSERT_TRUE(recogniser.IsUsable());
    int16_t ink[KInkValues];
    int32_t count = 0;
    recogniser.ResetInk(ink, count);
    std::vector<uint32_t> got;
    EXPECT_EQ(recogniser.Recognise(ink, got), 0);  // not set up yet: the library fails
    recogniser.BeginStroke(ink, count, TPoint(5, 5));
    recogniser.AddPoint(ink, count, TPoint(6, 9));
    recogniser.BeginStroke(ink, count, TPoint(20, 5));
    // The same ink serves all three rounds, so neither Setup nor Recognise may alter it. The
    // second candidate is the digit of the kind, '2' for kind 2, which shows that the value given
    // to Setup reached the library.
    for (int32_t kind = 1; kind <= 3; ++kind) {
        ASSERT_EQ(recogniser.Setup(kind, TRect(10, 0, 210, 100)), 1);
        ASSERT_EQ(recogniser.Recognise(ink, got), 4);
        const std::vector<uint32_t> expected = {0x4E01, uint32_t('0' + kind), 0x4E00 + 15, 0x4E00 + 20};
        EXPECT_EQ(got, expected);
    }
    CHandwritePPW incomplete{Tptr(NAV_NO_RECOGNISER)};
    EXPECT_FALSE(incomplete.IsUsable());
    // An unusable recogniser answers 0 to both calls, even with ink in the record.
    EXPECT_EQ(incomplete.Setup(1, TRect(0, 0, 10, 10)), 0);
    EXPECT_EQ(incomplete.Recognise(ink, got), 0);
    CHandwritePPW relative{Tptr("pphwre.so")};  // only absolute paths are loaded
    EXPECT_FALSE(relative.IsUsable());
}

// Place names as Unicode characters.
class TTestIndex : public MSmartNameIndex {
public:
    TTestIndex() {
        for (const char16_t* name : {u"MONACO", u"MENTON", u"NICE", u"\u6469\u7EB3\u54E5", u"\u5C3C\u65AF"})
            iNames.emplace_back(name);
    }
    int32_t Reset() override {
        iTyped.clear();
        return 1;
    }
    void SetWholeCharacters(int32_t aOn) override { iWhole = aOn; }
    int32_t HasMatchState() override { return 1; }
    void SetMatched(int32_t aOn) override { iMatched = aOn; }
    int32_t IsMatched() override { return iMatched; }
    // Asks whether the text of the last Match plus this character begins a name. After "M", O
    // gives "MO" and fits MONACO, while X fits nothing. After Reset the text is empty and any
    // first letter of a name will do.
    int32_t CanContinue(uint32_t aCodePoint) override {
        std::u16string prefix(iTyped.begin(), iTyped.end());
        prefix.push_back(char16_t(aCodePoint));
        for (const std::u16string& name : iNames)
            if (name.compare(0, prefix.size(), prefix) == 0) return 1;
        return 0;
    }
    int32_t Match(const std::vector<uint16_t>& aTyped, int32_t) override {
        // Stored before the search, so CanContinue works from this text even when no name matches.
        iTyped = aTyped;
        const std::u16string prefix(aTyped.begin(), aTyped.end());
        for (const std::u16string& name : iNames)
            if (name.compare(0, prefix.size(), prefix) == 0) return 1;
        return 0;
    }
    // Collects the character after each occurrence in the names, repeats included: O gives N
    // twice, from MONACO and MENTON. An occurrence at the end of a name has no follower and is
    // passed over.
    void NextCharacters(uint32_t aCodePoint, std::vector<uint32_t>& aOut) override {
        aOut.clear();
        for (const std::u16string& name : iNames)
            for (size_t i = 0; i + 1 < name.size(); ++i)
                if (name[i] == aCodePoint) aOut.push_back(name[i + 1]);
    }
    std::vector<std::u16string> iNames;
    std::vector<uint16_t> iTyped;
    int32_t iWhole = 0, iMatched = 0;
};

TEST_F(HandwritingTest, PredictiveKeyboardTypesOnlyKnownNames) {
    TTestIndex index;
    // Declared before the screen, which is given its address, so that it is destroyed after the
    // screen; the index in turn outlives the keyboard.
    CSmartKeyboard smart(&index, new CFixedRecogniser);
    TInputScreen input;
    input.Keyboards(1 | 16 | 32, 16);
    input.SetMap("CHN", "CHI");
    // Has to be set before Open; Prepare and a new layout follow before the screen is asked for
    // its keyboard.
    input.iScreenKeyboard = &smart;
    input.Open();
    ASSERT_EQ(smart.Prepare(input.Screen()), 1);
    input.Screen().Layout();
    ASSERT_EQ(input.Keyboard(), &smart);
    EXPECT_EQ(smart.Alphabet(), 4);
    EXPECT_EQ(smart.Mode(), 4);
    input.Type('m');
    input.Type('x');  // continues no name: ignored
    input.Type('o');
    EXPECT_EQ(input.Text(), "MO");
    input.Screen().Layout();
    // Cells count from 0, hotspots from KFirstKeyHotspot. After "MO" the N leads on to MONACO,
    // while no name begins with "MOX".
    EXPECT_FALSE(smart.IsKeyCellEnabled(input.KeyHotspot('X') - KFirstKeyHotspot));
    EXPECT_TRUE(smart.IsKeyCellEnabled(input.KeyHotspot('N') - KFirstKeyHotspot));
    input.WritePng("predictive-pinyin-480x272");
    input.Type(KLayoutBackspace);
    EXPECT_EQ(input.Text(), "M");
    // The switch key goes on to handwriting (Zhuyin is not installed).
    ASSERT_TRUE(input.Tap(KLayoutSwitch));
    EXPECT_EQ(smart.Alphabet(), 6);
    EXPECT_EQ(input.Word(KWordCurrentKeyboard), 32);
    // Written characters: only continuations of a name, shown to pick from.
    index.Reset();
    // The index was emptied because no name continues "M" with these characters. From an empty
    // text 0x6469 and 0x5C3C each begin a name and 0x4E00 does not; the repeated 0x6469 is offered
    // once.
    gAnswer = {0x6469, 0x4E00, 0x5C3C, 0x6469};
    const TRect box = input.Screen().GetHotspot(CHandwriteKeyboard::KWritingBoxHotspot).Rect();
    input.Screen().PointerDown(box.Center());
    input.Screen().PointerUp(TPoint(box.Center().x + 5, box.Center().y));
    input.iUi.Advance(600);
    input.Screen().Update();
    // Even the best character is not typed at once here: the candidate keyboard opens for a pick.
    ASSERT_EQ(input.Keyboard(), &smart.Words());
    EXPECT_EQ(smart.Words().Candidate(0), Code(0x6469));
    EXPECT_EQ(smart.Words().Candidate(1), Code(0x5C3C));
    EXPECT_EQ(smart.Words().Candidate(2), ' ');  // a filler: each character once
}

} // namespace

}  // namespace handwrite_keyboard_test
