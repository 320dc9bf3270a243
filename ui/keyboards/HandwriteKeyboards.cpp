/*
 * Turns pen strokes into typed characters, and builds on that a predictive keyboard that accepts
 * only what a name index can continue. Pointer events collect points in an ink array and note when
 * the pen lifts; Tick waits for a pause, runs the recogniser and either types the best candidate
 * or offers the candidates to pick from. The plain handwriting keyboard keeps its candidates, so a
 * later key can swap the last character. The predictive one holds its own list of typed code
 * points, rebuilds the input text from it and keeps the index in step. BuildLayout must run before
 * strokes are accepted, because it sets the writing box and prepares the recogniser for it.
 */
#include "ui/keyboards/HandwriteKeyboards.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/active/Active.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "ui/framework/Gadget.h"
#include "ui/keyboards/KeyboardSet.h"

namespace {

// Key codes and code points agree below 256; above that a code is the encoded wide form. Text and
// keys hold codes, while the index and the recogniser work on code points, so values are converted
// at each crossing.
uint32_t CodeOf(uint32_t aCodePoint) { return aCodePoint < 256 ? aCodePoint : EncodeWideChar(aCodePoint); }
uint32_t CodePointOf(uint32_t aCode) { return aCode < 256 ? aCode : DecodeWideChar(aCode); }

// Saturates instead of wrapping: 40000 becomes 32767, not a negative coordinate.
int16_t Clamp16(int32_t aValue) { return int16_t(std::max(-32768, std::min(32767, aValue))); }

// Writes both values or neither, so a pair is never split at the end of the array.
void PutPair(int16_t* aInk, int32_t aAt, int32_t aX, int32_t aY) {
    if (aAt < 0 || aAt + 1 >= KInkValues) return;
    aInk[aAt] = Clamp16(aX);
    aInk[aAt + 1] = Clamp16(aY);
}

bool IsCjk(uint32_t aCodePoint) { return aCodePoint >= 0x4E00 && aCodePoint <= 0x9FA5; }

// Characters the predictive index takes as keys.
bool IsIndexKey(uint32_t aCodePoint) {
    // The last test is open-ended: it takes the Zhuyin range from U+3105 and everything above it,
    // Chinese characters included.
    return (aCodePoint >= 'A' && aCodePoint <= 'Z') || (aCodePoint >= 'a' && aCodePoint <= 'z') ||
           (aCodePoint >= '0' && aCodePoint <= '9') || aCodePoint == '-' || aCodePoint >= 0x3105;
}

// U+30FC lies outside the Zhuyin range but is accepted because the Zhuyin grid in
// CSmartKeyboard::BuildLayout uses it as a key.
bool IsZhuyinSymbol(uint32_t aCodePoint) { return aCodePoint == 0x30FC || (aCodePoint >= 0x3105 && aCodePoint <= 0x3129); }

// The library named when the program was built; empty: none.
#ifndef NAV_HANDWRITING_LIBRARY
#define NAV_HANDWRITING_LIBRARY ""
#endif

} // namespace

// ---- the recogniser ---------------------------------------------------------------------------------

CHandwrite::~CHandwrite() = default;

// Ink is a flat list of x, y pairs: (-1, -1) separates strokes and (-1, 0) ends the ink. Starting
// a stroke overwrites the end mark with a separator. A point (10, 20) gives 10, 20, -1, 0 with a
// count of 2; a new stroke at (30, 40) makes it 10, 20, -1, -1, 30, 40, -1, 0 with a count of 6.
void CHandwrite::BeginStroke(int16_t* aInk, int32_t& aCount, const TPoint& aPoint) {
    if (aCount > KInkStrokeLimit) return;
    // The first stroke gets no separator, so the ink begins directly with a point.
    if (aCount > 0) {
        PutPair(aInk, aCount, -1, -1);
        aCount += 2;
    }
    AddPoint(aInk, aCount, aPoint);
}

void CHandwrite::AddPoint(int16_t* aInk, int32_t& aCount, const TPoint& aPoint) {
    // Beyond the limit the last point is overwritten.
    if (aCount + 2 > KInkPointLimit) aCount = KInkPointLimit - 2;
    PutPair(aInk, aCount, aPoint.x, aPoint.y);
    aCount += 2;
    // The end mark is written after the counted values and not counted itself, so the next point
    // overwrites it. Recognise receives no length, which makes this mark the only sign of where
    // the ink stops.
    PutPair(aInk, aCount, -1, 0);
}

void CHandwrite::ResetInk(int16_t* aInk, int32_t& aCount) {
    aCount = 0;
    // The end mark is needed even for empty ink, or the recogniser would read the previous strokes
    // again.
    PutPair(aInk, 0, -1, 0);
}

// Loads the library, resolves its entry points and allocates the working memory it asks for. Any
// failure ends in Release, which leaves iLibrary null; Setup and Recognise test that alone before
// calling through the pointers.
CHandwritePPW::CHandwritePPW(const Tdes& aLibraryPath) {
    iLibrary = LoadDynamicLibrary(aLibraryPath);
    if (!iLibrary) return;
    iGetRamSize = reinterpret_cast<TPphwrGetRamSize>(FindLibrarySymbol(iLibrary, Tptr("PPHWRGetRamSize")));
    iInit = reinterpret_cast<TPphwrInit>(FindLibrarySymbol(iLibrary, Tptr("PPHWRInit")));
    iSetType = reinterpret_cast<TPphwrSetType>(FindLibrarySymbol(iLibrary, Tptr("PPHWRSetType")));
    iSetBox = reinterpret_cast<TPphwrSetBox>(FindLibrarySymbol(iLibrary, Tptr("PPHWRSetBox")));
    iSetCandidateNum = reinterpret_cast<TPphwrSetCandidateNum>(FindLibrarySymbol(iLibrary, Tptr("PPHWRSetCandidateNum")));
    iRecognize = reinterpret_cast<TPphwrRecognize>(FindLibrarySymbol(iLibrary, Tptr("PPHWRRecognize")));
    // One missing entry point gives up the whole library, since the later calls use the pointers
    // without testing them.
    if (!iGetRamSize || !iInit || !iSetType || !iSetBox || !iSetCandidateNum || !iRecognize) {
        Release();
        return;
    }
    const int32_t size = iGetRamSize(&iContext);
    // A size of zero or less, or above 64 MiB, counts as a failure just like a failed allocation.
    // The memory starts zeroed.
    iContext.iMemory = size > 0 && size <= (64 << 20) ? std::calloc(size_t(size), 1) : nullptr;
    if (!iContext.iMemory) {
        Release();
        return;
    }
    iContext.iSize = size;
}

CHandwritePPW::~CHandwritePPW() { Release(); }

// May run on a half-built object and again from the destructor: freeing null does nothing, and the
// library handle is cleared once it is given back.
void CHandwritePPW::Release() {
    std::free(iContext.iMemory);
    iContext = {};
    if (iLibrary) FreeDynamicLibrary(iLibrary);
    iLibrary = nullptr;
}

// Starts the recogniser afresh for a script kind and writing box; returns 0 when there is no
// library. It runs each time a layout with a writing box is built, so box and kind follow the
// current screen.
int32_t CHandwritePPW::Setup(int32_t aKind, const TRect& aBox) {
    if (!iLibrary) return 0;
    iContext.iWord0 = iContext.iWord1 = 0;
    iInit(&iContext);
    // The three masks share the low bits 0x7FF; kind 3 adds 0x1000 and kind 2 adds 0x2000. The
    // predictive keyboard picks kind 3 for a map in China and 2 for one in Taiwan.
    iSetType(&iContext, aKind == 3 ? 0x17FF : aKind == 2 ? 0x27FF : 0x7FF);
    const int16_t box[4] = {Clamp16(aBox.left), Clamp16(aBox.top), Clamp16(aBox.right), Clamp16(aBox.bottom)};
    iSetBox(&iContext, box);
    iSetCandidateNum(&iContext, KCandidates);
    return 1;
}

int32_t CHandwritePPW::Recognise(const int16_t* aInk, std::vector<uint32_t>& aCandidates) {
    aCandidates.clear();
    if (!iLibrary) return 0;
    // Room for the asked number and its end, with a margin for a library
    // that writes more.
    uint16_t out[4 * KCandidates + 4] = {};
    // A non-zero result means failure and leaves the candidate list empty.
    if (iRecognize(&iContext, aInk, out) != 0) return 0;
    // Stops at the first zero or after four times the requested number, so the caller may receive
    // more than KCandidates entries, in the library's order.
    for (int32_t i = 0; i < 4 * KCandidates && out[i]; ++i) aCandidates.push_back(out[i]);
    return int32_t(aCandidates.size());
}

// Returns null when the path is empty, allocation fails or the recogniser is not usable. Otherwise
// the caller owns the object, and normally hands it to a keyboard that deletes it.
CHandwrite* CreateLibraryRecogniser() {
    const char* path = NAV_HANDWRITING_LIBRARY;
    if (!path[0]) return nullptr;
    auto* recogniser = new (std::nothrow) CHandwritePPW(Tptr(path));
    if (recogniser && !recogniser->IsUsable()) {
        delete recogniser;
        return nullptr;
    }
    return recogniser;
}

// ---- the handwriting keyboard -----------------------------------------------------------------------

CHandwriteKeyboard::CHandwriteKeyboard(int32_t aMode, CHandwrite* aRecogniser)
    : CLatinKeyboard(6, aMode), iRecogniser(aRecogniser) {
    if (iRecogniser) iRecogniser->ResetInk(iInk, iInkCount);
}

// The keyboard owns its recogniser, so the same instance must not be given to two keyboards.
CHandwriteKeyboard::~CHandwriteKeyboard() { delete iRecogniser; }

// An open candidate keyboard takes precedence, so its keys are shown and handled until a candidate
// is picked or it closes.
CKeyboard* CHandwriteKeyboard::ActiveKeyboard() {
    if (iWords.Alphabet() != 0) return &iWords;
    return CLatinKeyboard::ActiveKeyboard();
}

// The case key of the layout serves here as the "more candidates" key: it becomes KKeyLowerCase,
// which OnKey answers by opening the candidate keyboard.
int32_t CHandwriteKeyboard::KeyCode(int32_t aCharacter) {
    return aCharacter == KLayoutCase ? KKeyLowerCase : DefaultKeyCode(aCharacter);
}

int32_t CHandwriteKeyboard::IsKeyEnabled(int32_t aCode) { return aCode == KeyFillerCode() ? 0 : 1; }

// Refuses to activate without a recogniser; otherwise drops the candidates and ink left from
// earlier use.
int32_t CHandwriteKeyboard::Activate(MKeyboardScreen&, int32_t*) {
    if (!iRecogniser) return 0;
    ClearCandidates();
    iRecogniser->ResetInk(iInk, iInkCount);
    return 1;
}

int32_t CHandwriteKeyboard::RecogniserKind(MKeyboardScreen& aScreen) {
    const int32_t language = KeyboardWord(aScreen, KWordLanguage);
    return language == 28 ? 3 : language == 29 ? 2 : 1;
}

int32_t CHandwriteKeyboard::BuildLayout(MKeyboardScreen& aScreen, TRect& aRect) {
    const int32_t w1 = aScreen.BrowserFlags(), w2 = aScreen.BrowserFlags2();
    // Nine cells, read row by row in three columns. The first column (0, 3 and 6) is kept for
    // candidates and stays filler until there are some.
    uint32_t keys[9] = {KeyFillerCode(), uint32_t(KLayoutSwitch), uint32_t(KLayoutBackspace), KeyFillerCode(), '[', ']',
                        KeyFillerCode(), '>', '<'};
    if (w2 & KBrowse2Tall) {
        keys[1] = KLayoutBackspace;
        keys[4] = KLayoutSwitch;
        keys[7] = '<';
    } else if (w1 & KBrowseList) {
        keys[7] = KLayoutVoice;
    }
    const int32_t width = aRect.right - aRect.left;
    iSwitchable = 1;
    // The best candidate is already typed, so alternatives need at least two. With fewer, the
    // fillers are skipped and the six remaining keys fill the 2 by 3 grid.
    if (iCandidateCount < 2) {
        // Two columns of keys beside a box of four fifths.
        SetGrid(2, 3);
        for (uint32_t key : keys)
            if (key != KeyFillerCode()) AppendKey(key);
        iBox = TRect(aRect.left, aRect.top, aRect.left + width * 4 / 5, aRect.bottom);
    } else {
        // Three columns; the first shows the next best candidates.
        SetGrid(3, 3);
        // Index 0 is the character already in the text, so the column starts at index 1. Three
        // candidates fill two cells and leave the third empty; four fill all three; five or more
        // put the "more" key in the third.
        keys[0] = iCandidates[1];
        if (iCandidateCount > 2) keys[3] = iCandidates[2];
        if (iCandidateCount == 4) keys[6] = iCandidates[3];
        else if (iCandidateCount > 4) keys[6] = KLayoutCase;  // more candidates
        for (uint32_t key : keys) AppendKey(key);
        iBox = TRect(aRect.left, aRect.top, aRect.left + width * 7 / 10, aRect.bottom);
    }
    // The keys get only what the box leaves. For a width of 320 the box takes 256 beside two
    // columns or 224 beside three, leaving 64 or 96.
    aRect.left = iBox.right;
    aScreen.KeyboardGadget().SetOrAddHotspot(KWritingBoxHotspot, iBox, KHotspotPresent);
    if (iRecogniser) iRecogniser->Setup(RecogniserKind(aScreen), iBox);
    return 1;
}

// A new touch cancels the waiting recognition, so a character of several strokes is read only
// after the pause that follows its last one. Strokes start only inside the writing box.
int32_t CHandwriteKeyboard::PointerDown(MKeyboardScreen&, const TPoint& aPoint) {
    iPenUpTime = 0;
    iPenDown = 0;
    if (iRecogniser && iBox.Contains(aPoint)) {
        iRecogniser->BeginStroke(iInk, iInkCount, aPoint);
        iPenDown = 1;
    }
    return 0;
}

int32_t CHandwriteKeyboard::PointerMove(MKeyboardScreen& aScreen, const TPoint& aPoint) {
    if (!iPenDown) return 0;
    iRecogniser->AddPointToStroke(iInk, iInkCount, aPoint);
    iPenUpTime = 0;
    aScreen.KeyboardGadget().HighlightHotspot(KWritingBoxHotspot);
    return 1;
}

int32_t CHandwriteKeyboard::PointerUp(MKeyboardScreen& aScreen, const TPoint& aPoint) {
    if (iPenDown) {
        iRecogniser->AddPointToStroke(iInk, iInkCount, aPoint);
        iPenDown = 0;
        iPenUpTime = TickCountMs();
        if (iPenUpTime == 0) iPenUpTime = 1;  // 0 means no ink waiting
        return 1;
    }
    // A tap that began outside the box discards ink not yet recognised; its timer was already
    // cleared by PointerDown.
    if (iRecogniser) iRecogniser->ResetInk(iInk, iInkCount);
    return CLatinKeyboard::PointerUp(aScreen, aPoint);
}

// Keeps the recogniser's order and stops at aMax. With room for at least one entry the result is
// never empty, which lets Tick type iCandidates[0] without a check.
int32_t CHandwriteKeyboard::FilterCandidates(const std::vector<uint32_t>& aRecognised, uint16_t* aOut, int32_t aMax) {
    int32_t count = 0;
    for (uint32_t c : aRecognised) {
        if (count >= aMax) break;
        bool keep = false;
        // The brackets and angle signs are also layout characters for function keys, so as
        // candidates they would be taken for those keys.
        if (c >= 33 && c <= 255) keep = c != '<' && c != '>' && c != '[' && c != '\\' && c != ']' && c != '|';
        else if (c >= 0x4E00 && c <= 0x9FA4) keep = c != 0x965C;
        if (!keep) continue;
        // Two forms of the same character; the first is replaced by the second.
        if (c == 0x5167) c = 0x5185;
        aOut[count++] = uint16_t(CodeOf(c));
    }
    if (count == 0 && aMax > 0) aOut[count++] = '?';
    return count;
}

// Clears the timer first, so one pause leads to one recognition. The ink is reset only after the
// recogniser has read it.
int32_t CHandwriteKeyboard::RecogniseInk(MKeyboardScreen&, std::vector<uint32_t>& aRecognised) {
    iPenUpTime = 0;
    aRecognised.clear();
    if (iRecogniser) {
        iRecogniser->Recognise(iInk, aRecognised);
        iRecogniser->ResetInk(iInk, iInkCount);
    }
    return int32_t(aRecognised.size());
}

// Runs the recognition once the pen has been up for longer than KRecogniseAfterMs. aNowMs must
// come from the same clock as TickCountMs, which set iPenUpTime.
int32_t CHandwriteKeyboard::Tick(MKeyboardScreen& aScreen, int64_t aNowMs) {
    if (!iPenUpTime || aNowMs - iPenUpTime <= KRecogniseAfterMs) return 0;
    CAnyGadget& gadget = aScreen.KeyboardGadget();
    const int32_t length = aScreen.InputText().Length();
    // Needs room for one more character: with a maximum of 10, a text of 9 passes and a text of 10
    // is refused.
    if (length + 1 > aScreen.MaxInputLength() || length + 1 > KMaxTypedLength) {
        // No room: the ink waits no longer.
        iPenUpTime = 0;
        if (iRecogniser) iRecogniser->ResetInk(iInk, iInkCount);
        gadget.Layout();
        return 0;
    }
    std::vector<uint32_t> recognised;
    RecogniseInk(aScreen, recognised);
    iCandidateCount = FilterCandidates(recognised, iCandidates, KMaxCandidates);
    // A placeholder the best candidate replaces as it is typed.
    Tbuf<KInputTextSize> text(aScreen.InputText());
    text.AppendChar(' ');
    // The placeholder must be in the text before the command is sent, because OnKey finds the code
    // among the candidates and removes the last character first. Without it, a character the user
    // typed earlier would be lost.
    SetInputText(aScreen, text);
    gadget.HandleCommand(iCandidates[0]);
    gadget.Layout();
    return 1;
}

int32_t CHandwriteKeyboard::OnKey(MKeyboardScreen& aScreen, int32_t aCode) {
    // Candidates stay in place after one is chosen, so the user can go on swapping the last
    // character between them.
    if (aCode > 0) {
        for (int32_t i = 0; i < iCandidateCount; ++i)
            if (iCandidates[i] == aCode) {
                // An alternative replaces the best guess (or the placeholder).
                Tbuf<KInputTextSize> text(aScreen.InputText());
                if (text.Length() > 0) text.SetLength(text.Length() - 1);
                SetInputText(aScreen, text);
                return CKeyboard::OnKey(aScreen, aCode);
            }
        return CLatinKeyboard::OnKey(aScreen, aCode);
    }
    if (aCode == KKeyLowerCase && iCandidateCount > 0) {
        // The candidates are handed over before ClearCandidates drops them. The last character
        // goes too, since the picked one takes its place.
        iWords.ActivateWith(aScreen, iCandidates, iCandidateCount);
        Tbuf<KInputTextSize> text(aScreen.InputText());
        if (text.Length() > 0) text.SetLength(text.Length() - 1);
        SetInputText(aScreen, text);
        ClearCandidates();
        return 0;
    }
    if (aCode == KKeyBackspace && iWords.IsPicking()) return -1;
    ClearCandidates();
    return CLatinKeyboard::OnKey(aScreen, aCode);
}

// Walks the pairs and draws a stroke whenever it meets a separator or the end. With two points, a
// separator and one point (count 8), it draws a line at i = 4, then moves start to 6 and draws a
// dot at i = 8.
void CHandwriteKeyboard::DrawInk(MKeyboardScreen& aScreen) {
    CAnyGadget& gadget = aScreen.KeyboardGadget();
    CCanvas* canvas = gadget.Canvas();
    if (!canvas) return;
    const int32_t ink = gadget.HasThemeColour(29) ? gadget.GetThemeColour(29) : gadget.MakeColour(0, 0, 128);
    int32_t start = 0;
    for (int32_t i = 0; i <= iInkCount; i += 2) {
        const bool end = i >= iInkCount || iInk[i] == -1;
        // A stroke of a single point has no line to draw, so it is shown as a dot.
        if (!end) continue;
        // One stroke: points start .. i - 2.
        if (i - start == 2) canvas->FillCircle(TPoint(iInk[start], iInk[start + 1]), 2, ink);
        for (int32_t p = start; p + 3 < i; p += 2)
            canvas->DrawLine(TPoint(iInk[p], iInk[p + 1]), TPoint(iInk[p + 2], iInk[p + 3]), ink, 4);
        start = i + 2;
    }
}

// The box is painted over the finished keyboard and the ink over the box, so the order matters. An
// empty box draws nothing more.
void CHandwriteKeyboard::Draw(MKeyboardScreen& aScreen, int32_t aBackgroundStyle) {
    CKeyboard::Draw(aScreen, aBackgroundStyle);
    CAnyGadget& gadget = aScreen.KeyboardGadget();
    CCanvas* canvas = gadget.Canvas();
    if (!canvas || iBox.IsEmpty()) return;
    const int32_t box = gadget.HasThemeColour(38) ? gadget.GetThemeColour(38) : gadget.MakeColour(255, 255, 240);
    const int32_t line = gadget.HasThemeColour(29) ? gadget.GetThemeColour(29) : gadget.MakeColour(0, 0, 128);
    canvas->FillRect(iBox, box, aBackgroundStyle | KFlatFill);
    canvas->DrawHLine(iBox.left, iBox.top, iBox.right - iBox.left, line);
    DrawInk(aScreen);
}

// ---- the predictive keyboard ------------------------------------------------------------------------

CSmartKeyboard::CSmartKeyboard(MSmartNameIndex* aIndex, CHandwrite* aRecogniser)
    : CHandwriteKeyboard(4, aRecogniser), iIndex(aIndex) {}

CKeyboard* CSmartKeyboard::ActiveKeyboard() { return iWords.Alphabet() != 0 ? static_cast<CKeyboard*>(&iWords) : this; }

// Chooses the input method and brings the index in line with it. Returns 0 without changing the
// method when no Chinese keyboard is installed, the map's alphabet is neither 4 nor 5, or there is
// no index.
int32_t CSmartKeyboard::Prepare(MKeyboardScreen& aScreen) {
    if (TKeyboardSet* set = aScreen.KeyboardSet()) set->CheckMapAlphabet(aScreen);
    const int32_t installed = KeyboardWord(aScreen, KWordInstalledKeyboards);
    const int32_t mapAlphabet = MapAlphabet(aScreen.KeyboardMap());
    iInstalledPinyin = (installed & 16) != 0;
    iInstalledZhuyin = (installed & 8) != 0;
    // Handwriting counts as installed only if a recogniser exists, so NextMethod never offers it
    // without one.
    iInstalledHandwriting = (installed & 32) != 0 && iRecogniser;
    if (!(installed & (8 | 16 | 32)) || (mapAlphabet != 4 && mapAlphabet != 5) || !iIndex) return 0;
    const int32_t current = KeyboardWord(aScreen, KWordCurrentKeyboard);
    int32_t alphabet;
    // The method last used wins, then the map's own alphabet if installed, then handwriting,
    // Zhuyin and PinYin. With no last method, installed bits 8 and 32 and a map alphabet of 4, the
    // choice is handwriting if there is a recogniser, otherwise Zhuyin.
    if (current & (8 | 16 | 32)) alphabet = KeyboardBitToAlphabet(current & 16 ? 16 : current & 8 ? 8 : 32);
    else if (installed & AlphabetToKeyboardBit(mapAlphabet)) alphabet = mapAlphabet;
    else if (iInstalledHandwriting) alphabet = 6;
    else if (iInstalledZhuyin) alphabet = 5;
    else alphabet = 4;
    iAlphabet = alphabet;
    // Mode 3 is stored as 1 and mode 4 as 0; OnKey writes the same values when the user switches.
    iMode = KeyboardWord(aScreen, KWordPredictiveMode) == 1 ? 3 : 4;
    iIndex->SetWholeCharacters(iAlphabet == 6 || iMode == 3);
    const int32_t ready = iIndex->Reset();
    KeyboardWord(aScreen, KWordCurrentKeyboard) = AlphabetToKeyboardBit(iAlphabet);
    return ready;
}

// Must follow a change of method or mode, because the index works on whole characters for
// handwriting and for mode 3 only.
void CSmartKeyboard::RestartIndex() {
    if (!iIndex) return;
    iIndex->SetWholeCharacters(iAlphabet == 6 || iMode == 3);
    iIndex->Reset();
}

// Returns 0 when no other method is installed; OnKey then opens the keyboard preferences instead
// of switching.
int32_t CSmartKeyboard::NextMethod(int32_t aFrom) const {
    // From PinYin: Zhuyin, else handwriting; from Zhuyin: handwriting, else
    // PinYin; from handwriting: PinYin, else Zhuyin.
    const int32_t order[3][2] = {{5, 6}, {6, 4}, {4, 5}};
    const int32_t row = aFrom == 4 ? 0 : aFrom == 5 ? 1 : 2;
    for (int32_t candidate : order[row])
        if ((candidate == 4 && iInstalledPinyin) || (candidate == 5 && iInstalledZhuyin) ||
            (candidate == 6 && iInstalledHandwriting))
            return candidate;
    return 0;
}

int32_t CSmartKeyboard::SwitchTargetAlphabet() {
    const int32_t next = NextMethod(iAlphabet);
    return next ? next : iAlphabet;
}

int32_t CSmartKeyboard::BuildLayout(MKeyboardScreen& aScreen, TRect& aRect) {
    iSwitchable = 1;
    const uint32_t cancel = (aScreen.BrowserFlags() & KBrowseList) ? '<' : '>';
    if (iAlphabet == 4) {
        SetGrid(9, 4);
        AppendLayout("ABCDEFGHIJKLMNOPQRSTUVWXYZ\b[\t");
        AppendKey(cancel);
        AppendKey('<');
    } else if (iAlphabet == 5) {
        SetGrid(11, 4);
        AppendLayout(u"\u3105\u3109\u310D\u3111\u3115\u3119\u311A\u311E\u3122\u3126\b"
                     u"\u3106\u310A\u310E\u3112\u3116\u30FC\u311B\u311F\u3123[["
                     u"\u3107\u310B\u310F\u3113\u3117\u3128\u311C\u3120\u3124\t\t"
                     u"\u3108\u310C\u3110\u3114\u3118\u3129\u311D\u3121\u3125");
        AppendKey(cancel);
        AppendKey('<');
    } else {
        SetGrid(1, 3);
        AppendLayout("\b\t<");
        const int32_t width = aRect.right - aRect.left;
        iBox = TRect(aRect.left, aRect.top, aRect.left + width * 4 / 5, aRect.bottom);
        aRect.left = iBox.right;
        aScreen.KeyboardGadget().SetOrAddHotspot(KWritingBoxHotspot, iBox, KHotspotPresent);
        const TKeyboardMapInfo map = aScreen.KeyboardMap();
        if (iRecogniser) iRecogniser->Setup(map.iInTaiwan ? 2 : map.iInChina ? 3 : 1, iBox);
        return 1;
    }
    // Removes the box left from the handwriting method, so touches on the key grid start no stroke
    // and Draw paints no box.
    iBox = TRect();
    return 1;
}

int32_t CSmartKeyboard::KeyCode(int32_t aCharacter) {
    // While a candidate is being picked, characters pass unchanged, so none is turned into a
    // command or another letter.
    if (iWords.IsPicking()) return aCharacter;
    if (iAlphabet == 6) return CHandwriteKeyboard::KeyCode(aCharacter);
    switch (aCharacter) {
        case 6: return KKeyVoice;
        case 7: return KKeyUpperCase;
        case 8: return KKeyBackspace;
        case 9: return KKeySwitchKeyboard;
        case 18: return KKeyVoiceOrCancel;
        case 20:
        case 24: return KKeyHide1;
        case 21:
        case 25: return KKeyHide2;
        case '<': return KKeyDoneCancel;
        case '>': return KKeyCancel;
        case ']': return KKeySwitchNumbers;
        // The key leads to the mode that is not active, so one key toggles between the two.
        case '[': return iMode == 3 ? KKeyPredictiveFirst : KKeyPredictiveWhole;
        default: break;
    }
    if (iAlphabet == 5 && aCharacter > 0 && aCharacter < 128)
        if (const uint32_t zhuyin = CBoPoMoFoKeyboard::ZhuyinForTyped(uint32_t(aCharacter))) return int32_t(zhuyin);
    // The PinYin grid and IsKeyEnabled work with capitals: 'a' (97) becomes 'A' (65).
    if (iAlphabet == 4 && aCharacter >= 'a' && aCharacter <= 'z') return aCharacter - 32;
    return aCharacter;
}

// Greys out letters and symbols that continue no name in the index. Commands have negative codes
// and stay enabled, as does everything in the handwriting method.
int32_t CSmartKeyboard::IsKeyEnabled(int32_t aCode) {
    if (iAlphabet == 6 || aCode < 0 || !iIndex) return 1;
    const uint32_t c = CodePointOf(uint32_t(aCode));
    if (iAlphabet == 4 && c >= 'A' && c <= 'Z') return iIndex->CanContinue(c);
    if (iAlphabet == 5 && IsZhuyinSymbol(c)) return iIndex->CanContinue(c);
    return 1;
}

int32_t CSmartKeyboard::Activate(MKeyboardScreen& aScreen, int32_t* aCode) {
    if (aCode) {
        *aCode = OnKey(aScreen, *aCode);
        return 1;
    }
    if (aScreen.IsTextFresh()) {
        SetInputText(aScreen, Tbuf<4>());
        aScreen.SetTextFresh(0);
    }
    return 1;
}

// Rebuilds the input text from iTyped, which holds code points. One character that is neither a
// digit nor Chinese puts the whole text in upper case, so "a1" is shown as "A1".
void CSmartKeyboard::SetTextFromTyped(MKeyboardScreen& aScreen) {
    Tbuf<KInputTextSize> text;
    bool other = false;
    for (uint16_t c : iTyped) {
        if (!(c >= '0' && c <= '9') && !IsCjk(c)) other = true;
        text.AppendChar(CodeOf(c));
    }
    if (other)
        for (int32_t i = 0; i < text.Length(); ++i) text.SetCharAt(i, UpperKeyChar(text.CharAt(i)));
    SetInputText(aScreen, text);
}

// Returns 0 when the key has been dealt with here, or aCode when the index has no use for it and
// the caller should handle it as an ordinary key. aRetype marks a key replayed by backspace, which
// must extend the typed list and never open the candidates.
int32_t CSmartKeyboard::TypeCharacter(MKeyboardScreen& aScreen, int32_t aCode, int32_t aRetype) {
    const uint32_t c = CodePointOf(uint32_t(aCode));
    if (!IsIndexKey(c) || !iIndex) {
        SetTextFromTyped(aScreen);
        return 0;
    }
    // Empty text starts a new attempt, setting again the flag that an earlier failed key cleared.
    if (aScreen.InputText().Length() == 0) iIndex->SetMatched(1);
    bool done = false;
    if (iIndex->HasMatchState()) {
        const bool picked = iWords.IsPicking();
        if (iMode == 4 || aRetype || picked) {
            iTyped.push_back(uint16_t(c));
            if (iIndex->Match(iTyped, iMode == 3 && !aRetype && !picked)) SetTextFromTyped(aScreen);
            done = true;
        }
        // Here the key only selects the characters to offer; it is not added to iTyped. The
        // character then picked arrives with IsPicking true and is added by the branch above.
        if ((iMode == 3 || iAlphabet == 6) && !done && iWords.Alphabet() == 0) {
            std::vector<uint32_t> next;
            iIndex->NextCharacters(c, next);
            std::vector<uint16_t> codes;
            for (uint32_t n : next)
                if (int32_t(codes.size()) < KMaxNextCharacters) codes.push_back(uint16_t(CodeOf(n)));
            if (!codes.empty()) {
                iWords.ActivateWith(aScreen, codes.data(), int32_t(codes.size()));
                done = true;
            }
        }
    }
    if (!done) {
        iIndex->SetMatched(0);
        return aCode;
    }
    return 0;
}

int32_t CSmartKeyboard::OnKey(MKeyboardScreen& aScreen, int32_t aCode) {
    switch (aCode) {
        case KKeyPredictiveWhole:
            iMode = 3;
            KeyboardWord(aScreen, KWordPredictiveMode) = 1;
            RestartIndex();
            return 0;
        case KKeyPredictiveFirst:
            iMode = 4;
            KeyboardWord(aScreen, KWordPredictiveMode) = 0;
            RestartIndex();
            return 0;
        case KKeySwitchKeyboard: {
            const int32_t next = NextMethod(iAlphabet);
            if (!next) {
                // Static, because its address is passed on and has to remain valid after this
                // function returns.
                static int32_t parameter = 24;
                aScreen.KeyboardGadget().OpenGadget(TKeyboardSet::KKeyboardPreferencesGadget, &parameter, 444444);
                return -1;
            }
            iAlphabet = next;
            KeyboardWord(aScreen, KWordCurrentKeyboard) = AlphabetToKeyboardBit(next);
            RestartIndex();
            return 0;
        }
        case KKeyDone:
        case KKeyCancel:
        case KKeyDoneCancel:
            if (iIndex) iIndex->Reset();
            return CKeyboard::OnKey(aScreen, aCode);
        case KKeyBackspace: {
            if (iWords.IsPicking()) return -1;
            // With at most one character left, nothing remains to replay: the list is emptied and
            // the index matched against it.
            if (iTyped.size() <= 1) {
                iTyped.clear();
                if (iIndex && iIndex->Match(iTyped, 0)) SetTextFromTyped(aScreen);
                return 0;
            }
            // Removes two characters and types the first of them again, so the index reaches its
            // state through the normal path. From A, B, C the list is cut to A, then B is
            // replayed, giving A, B.
            const uint16_t again = iTyped[iTyped.size() - 2];
            iTyped.resize(iTyped.size() - 2);
            if (iIndex) iIndex->Match(iTyped, 0);
            TypeCharacter(aScreen, int32_t(CodeOf(again)), 1);
            SetTextFromTyped(aScreen);
            return 0;
        }
        default: break;
    }
    if (aCode > 0) return TypeCharacter(aScreen, aCode, 0);
    return CHandwriteKeyboard::OnKey(aScreen, aCode);
}

int32_t CSmartKeyboard::PointerUp(MKeyboardScreen& aScreen, const TPoint& aPoint) {
    CAnyGadget& gadget = aScreen.KeyboardGadget();
    const bool onText = gadget.IsHotspotPresent(KInputFieldHotspot) &&
                        gadget.GetHotspot(KInputFieldHotspot).Rect().Contains(aPoint);
    if (!onText) return CHandwriteKeyboard::PointerUp(aScreen, aPoint);
    // A tap on the input field takes over text that was only proposed. It stays as typed input if
    // the index matches it; otherwise the list is emptied, and the field with it.
    if (aScreen.IsTextFresh()) {
        const Tdes& text = aScreen.InputText();
        iTyped.clear();
        for (int32_t i = 0; i < text.Length(); ++i) iTyped.push_back(uint16_t(CodePointOf(text.CharAt(i))));
        const int32_t matched = iIndex ? iIndex->Match(iTyped, 0) : 0;
        if (iIndex) iIndex->SetMatched(matched);
        if (!matched) iTyped.clear();
        SetTextFromTyped(aScreen);
        aScreen.SetTextFresh(0);
        gadget.HighlightHotspot(11);
    }
    return 1;
}

// Unlike the plain handwriting keyboard, this types nothing itself: the recognised characters go
// to the candidate keyboard, and the text changes only when one is picked.
int32_t CSmartKeyboard::Tick(MKeyboardScreen& aScreen, int64_t aNowMs) {
    if (iAlphabet != 6 || !iPenUpTime || aNowMs - iPenUpTime <= KRecogniseAfterMs) return 0;
    std::vector<uint32_t> recognised;
    RecogniseInk(aScreen, recognised);
    // Only continuations of a known name, each once, to pick from.
    std::vector<uint16_t> kept;
    for (uint32_t c : recognised) {
        if (!iIndex || !iIndex->CanContinue(c)) continue;
        const uint16_t code = uint16_t(CodeOf(c));
        if (std::find(kept.begin(), kept.end(), code) == kept.end()) kept.push_back(code);
    }
    if (!kept.empty()) iWords.ActivateWith(aScreen, kept.data(), int32_t(kept.size()));
    aScreen.KeyboardGadget().Layout();
    return 1;
}
