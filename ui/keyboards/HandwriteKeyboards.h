// Chinese characters written with a finger: the handwriting keyboard (a
// writing box beside a few keys; the best candidate of a recognition is
// typed at once, the next best replace it with one key), the recogniser
// interface it writes through with the one recogniser implementation over
// a run-time library, and the predictive keyboard of the address screens
// that types PinYin, Zhuyin or handwriting against a place-name index.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/net/DynamicLibrary.h"
#include "ui/keyboards/CompoundKeyboards.h"

// Ink: x and y screen coordinates in order; strokes are separated by
// (-1, -1); (-1, 0) follows the last point and is not counted.
constexpr int32_t KInkValues = 1024;
constexpr int32_t KInkPointLimit = 1020;
constexpr int32_t KInkStrokeLimit = 1018;

class CHandwrite {
public:
    virtual ~CHandwrite();
    // Candidates as Unicode characters, best first: their count.
    virtual int32_t Recognise(const int16_t* aInk, std::vector<uint32_t>& aCandidates) = 0;
    // Character set kind 1 to 3 and the writing box: 1 when usable.
    virtual int32_t Setup(int32_t aKind, const TRect& aBox) = 0;
    virtual void BeginStroke(int16_t* aInk, int32_t& aCount, const TPoint& aPoint);
    virtual void AddPoint(int16_t* aInk, int32_t& aCount, const TPoint& aPoint);
    virtual void AddPointToStroke(int16_t* aInk, int32_t& aCount, const TPoint& aPoint) {
        AddPoint(aInk, aCount, aPoint);
    }
    virtual void ResetInk(int16_t* aInk, int32_t& aCount);
};

// The context record every entry point of the recogniser library takes
// first: two words the library clears, then its work memory and size.
struct TRecogniserContext {
    int32_t iWord0;
    int32_t iWord1;
    void* iMemory;
    int32_t iSize;
};

// The recogniser library's entry points.
extern "C" {
using TPphwrGetRamSize = int32_t (*)(TRecogniserContext*);
using TPphwrInit = int32_t (*)(TRecogniserContext*);
using TPphwrSetType = int32_t (*)(TRecogniserContext*, int32_t);
using TPphwrSetBox = int32_t (*)(TRecogniserContext*, const int16_t*);
using TPphwrSetCandidateNum = int32_t (*)(TRecogniserContext*, int32_t);
using TPphwrRecognize = int32_t (*)(TRecogniserContext*, const int16_t*, uint16_t*);
}

class CHandwritePPW : public CHandwrite {
public:
    static constexpr int32_t KCandidates = 15;
    // Loads the library at an absolute path: every operation answers 0 when
    // it cannot be loaded, lacks an entry point or its memory.
    explicit CHandwritePPW(const Tdes& aLibraryPath);
    ~CHandwritePPW() override;
    int32_t IsUsable() const { return iLibrary != nullptr; }
    int32_t Recognise(const int16_t* aInk, std::vector<uint32_t>& aCandidates) override;
    int32_t Setup(int32_t aKind, const TRect& aBox) override;

private:
    void Release();
    TLibraryHandle iLibrary = nullptr;
    TPphwrGetRamSize iGetRamSize = nullptr;
    TPphwrInit iInit = nullptr;
    TPphwrSetType iSetType = nullptr;
    TPphwrSetBox iSetBox = nullptr;
    TPphwrSetCandidateNum iSetCandidateNum = nullptr;
    TPphwrRecognize iRecognize = nullptr;
    TRecogniserContext iContext = {};
};

// The recogniser of new handwriting keyboards: the library named when the
// program was built (an absolute path), else none.
CHandwrite* CreateLibraryRecogniser();

class CHandwriteKeyboard : public CLatinKeyboard {
public:
    static constexpr int32_t KWritingBoxHotspot = 94;
    static constexpr int32_t KMaxCandidates = 64;
    static constexpr int32_t KRecogniseAfterMs = 500;

    // Owns aRecogniser (null: no recogniser, the keyboard is not offered).
    CHandwriteKeyboard(int32_t aMode, CHandwrite* aRecogniser);
    ~CHandwriteKeyboard() override;
    CKeyboard* ActiveKeyboard() override;
    void Draw(MKeyboardScreen& aScreen, int32_t aBackgroundStyle) override;
    int32_t PointerMove(MKeyboardScreen& aScreen, const TPoint& aPoint) override;
    int32_t PointerDown(MKeyboardScreen& aScreen, const TPoint& aPoint) override;
    int32_t PointerUp(MKeyboardScreen& aScreen, const TPoint& aPoint) override;
    int32_t Tick(MKeyboardScreen& aScreen, int64_t aNowMs) override;
    int32_t OnKey(MKeyboardScreen& aScreen, int32_t aCode) override;
    int32_t Activate(MKeyboardScreen& aScreen, int32_t* aCode) override;
    int32_t BuildLayout(MKeyboardScreen& aScreen, TRect& aRect) override;
    int32_t KeyCode(int32_t aCharacter) override;
    int32_t IsKeyEnabled(int32_t aCode) override;

    const TRect& WritingBox() const { return iBox; }
    int32_t InkCount() const { return iInkCount; }
    const int16_t* Ink() const { return iInk; }
    int32_t CandidateCount() const { return iCandidateCount; }
    uint16_t Candidate(int32_t aIndex) const { return aIndex >= 0 && aIndex < iCandidateCount ? iCandidates[aIndex] : 0; }
    CWordsKeyboard& Words() { return iWords; }
    // Recognised characters as candidate codes: the kept characters (see
    // the filter rule), "?" when none is kept.
    static int32_t FilterCandidates(const std::vector<uint32_t>& aRecognised, uint16_t* aOut, int32_t aMax);

protected:
    // Recognises the ink: the candidates kept, or 0.
    int32_t RecogniseInk(MKeyboardScreen& aScreen, std::vector<uint32_t>& aRecognised);
    void DrawInk(MKeyboardScreen& aScreen);
    void ClearCandidates() { iCandidateCount = 0; }
    int32_t RecogniserKind(MKeyboardScreen& aScreen);

    CHandwrite* iRecogniser;
    TRect iBox;
    int32_t iPenDown = 0;
    int64_t iPenUpTime = 0;
    uint16_t iCandidates[KMaxCandidates] = {};
    int32_t iCandidateCount = 0;
    CWordsKeyboard iWords;
    int16_t iInk[KInkValues] = {};
    int32_t iInkCount = 0;
};

// The place-name index the predictive keyboard types against: which
// characters continue a known name, what the typed characters match, and
// the characters that may follow one (for whole-character input).
class MSmartNameIndex {
public:
    virtual ~MSmartNameIndex() = default;
    virtual int32_t Reset() = 0;  // 1 when the index is usable
    virtual void SetWholeCharacters(int32_t aOn) = 0;
    virtual int32_t HasMatchState() = 0;
    virtual void SetMatched(int32_t aOn) = 0;
    virtual int32_t IsMatched() = 0;
    // Whether aCodePoint can continue the name typed so far.
    virtual int32_t CanContinue(uint32_t aCodePoint) = 0;
    // Matches the typed characters (Unicode): 1 when a name matches.
    virtual int32_t Match(const std::vector<uint16_t>& aTyped, int32_t aWhole) = 0;
    // The characters that may follow aCodePoint in a name.
    virtual void NextCharacters(uint32_t aCodePoint, std::vector<uint32_t>& aOut) = 0;
};

class CSmartKeyboard : public CHandwriteKeyboard {
public:
    static constexpr int32_t KMaxNextCharacters = 695;

    // aIndex is the screen's; the keyboard does not own it.
    CSmartKeyboard(MSmartNameIndex* aIndex, CHandwrite* aRecogniser);
    // The address screen's preparation: 1 when the keyboard is used.
    int32_t Prepare(MKeyboardScreen& aScreen);
    CKeyboard* ActiveKeyboard() override;
    int32_t OnKey(MKeyboardScreen& aScreen, int32_t aCode) override;
    int32_t Activate(MKeyboardScreen& aScreen, int32_t* aCode) override;
    int32_t BuildLayout(MKeyboardScreen& aScreen, TRect& aRect) override;
    int32_t KeyCode(int32_t aCharacter) override;
    int32_t IsKeyEnabled(int32_t aCode) override;
    int32_t PointerUp(MKeyboardScreen& aScreen, const TPoint& aPoint) override;
    int32_t Tick(MKeyboardScreen& aScreen, int64_t aNowMs) override;
    int32_t SwitchTargetAlphabet() override;

    const std::vector<uint16_t>& Typed() const { return iTyped; }

private:
    int32_t NextMethod(int32_t aFrom) const;  // 0: none installed
    void SetTextFromTyped(MKeyboardScreen& aScreen);
    void RestartIndex();
    int32_t TypeCharacter(MKeyboardScreen& aScreen, int32_t aCode, int32_t aRetype);

    MSmartNameIndex* iIndex;
    std::vector<uint16_t> iTyped;  // Unicode characters
    int32_t iInstalledPinyin = 0;
    int32_t iInstalledZhuyin = 0;
    int32_t iInstalledHandwriting = 0;
};
