// The text-script language: line-oriented statements that press keys, touch
// the screen, wait, compare the screen with reference pictures, take
// screenshots, keep defines, branch on the current screen and call other
// scripts. CTextTestScript runs a text held in memory; CFileTestScript loads
// it from a file and, stopped while a sub-script runs, continues where it
// was when it starts again.
//
// A line ends at a control character (a tab within a line is a blank);
// blank lines and leading blanks are skipped. The first word of a statement
// is upper-cased and recognised by its letters at fixed columns (WAIT, DUMP,
// KEYDOWN,13, MOUSEEVENT,0,160,120, ...); directives ("#define", "#ifgadget",
// "#endif", ...) are written in lower case. One statement runs per frame,
// except comments (";" or "/"), labels (":name"), HOME and the pointer's
// down and move events, which let the next statement follow in the same
// frame. Every statement is echoed into the report.
#pragma once
#include <cstdint>
#include <string>

#include "app/environment/Services.h"
#include "foundation/text/Tdes.h"
#include "sdk/testscripts/TestScriptEngine.h"

class CTextTestScript : public CTestScript, public MShowBitmapInfo {
public:
    static constexpr int32_t KTypeTag = 0x54455854;  // "TEXT"
    static constexpr int32_t KAppendMax = 127;
    static constexpr int32_t KInputMax = 255;
    static constexpr int32_t KArgumentMax = 255;

    explicit CTextTestScript(CTestScriptEngine& aEngine) : CTestScript(aEngine) {}
    ~CTextTestScript() override;

    int32_t TypeTag() const override { return KTypeTag; }
    void Reset() override;
    int32_t Start() override;
    void Stop() override;
    CTestScriptResult& Step() override;
    int32_t UsesScaledCoordinates() override { return iScaled; }
    void SetScaled(int32_t aScaled) { iScaled = aScaled; }

    // The text to run, from its start.
    void SetText(const std::string& aText);
    // 1 while the script only waits for the clock (WAIT).
    int32_t IsWaitingForClock() const;
    // The position from the start of the text.
    size_t Position() const { return iPos; }

    // MShowBitmapInfo: what the picture screen shows and its moves.
    const Tdes& PictureFile() override { return iBitmap; }
    const Tdes& Caption() override { return iCaption; }
    int32_t Dissolve() override { return iDissolve; }
    int32_t DissolveStep() override { return iDissolveStep; }
    int32_t DissolveMs() override { return iDissolveMs; }
    void JumpToLabel(const char* aLabel) override;
    void Resume() override { iPos = 0; }

protected:
    std::string iText;
    size_t iPos = 0;

private:
    // ---- reading
    char At(size_t aPos) const { return aPos < iText.size() ? iText[aPos] : 0; }
    static bool EndsLine(char aChar) { return uint8_t(aChar) <= 13 && aChar != '\t'; }
    size_t LineEnd(size_t aFrom) const;
    std::string Line(size_t aFrom) const { return iText.substr(aFrom, LineEnd(aFrom) - aFrom); }
    void NextLine();
    void UpperCaseFirstWord();
    void Echo(size_t aLineStart);
    void EchoGrey(size_t aLineStart);
    // The argument readers, from aColumn of the current line; each skips
    // spaces and tabs first and moves the reading point past what it read.
    std::string ReadWord();
    std::string ReadArgument(bool aAllowQuotes);
    std::string ReadRest();
    void SkipTo(int32_t aColumn);
    void SkipSpaces();

    // ---- statements
    // Runs the statement at the current line: true when the next statement
    // may follow in the same step.
    bool RunStatement(CTestScriptResult*& aResult);
    bool RunDirective(const std::string& aLine);
    void SkipBlock();
    void GotoLabel(const std::string& aLabel);
    void Screenshot(const std::string& aName);
    void Log(const std::string& aText);
    void ShowBitmap();
    CTestScript* SubScript(const std::string& aName);

    size_t iReadAt = 0;    // where the argument readers read
    size_t iLineStart = 0; // the statement being run
    std::string iPendingKeys;
    size_t iPendingAt = 0;
    int64_t iWakeTime = 0;
    int64_t iStepStart = 0;
    int32_t iCountdown = 0;
    int32_t iScaled = 1;
    int32_t iHomeRequested = 0;
    CTestScriptEngine::TExternalCommand iCommand;
    Tbuf<512> iBitmap;
    Tbuf<256> iCaption;
    int32_t iDissolve = 0;
    int32_t iDissolveStep = 0;
    int32_t iDissolveMs = 0;
};

class CFileTestScript : public CTextTestScript {
public:
    static constexpr int32_t KTypeTag = 0x46494C45;  // "FILE"

    explicit CFileTestScript(CTestScriptEngine& aEngine) : CTextTestScript(aEngine) {}
    int32_t TypeTag() const override { return KTypeTag; }
    void SetPath(const Tdes& aPath);
    // Loads the file and goes on at the saved position (its start when fresh).
    int32_t Start() override;
    void Stop() override;
    void Reset() override;
    const Tdes& Path() const { return iPath; }

private:
    Tbuf<512> iPath;
    size_t iSavedOffset = 0;
    bool iLoaded = false;
};
