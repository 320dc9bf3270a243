/*
 * Interprets a text script held in memory and loads such scripts from files. Each step first
 * serves the waits and typed keys left by earlier statements, then echoes the next line to the
 * report and runs it, going on until a statement ends the step or hands the engine a result. iPos
 * moves through the text line by line, while iReadAt reads the arguments inside the current line.
 * Statements are told apart by their first letter and a few fixed columns, and a condition that
 * fails skips to its #endif. File scripts drop their text when stopped and read it again at the
 * saved offset.
 */
#include "sdk/testscripts/TextTestScript.h"

#include "sdk/testscripts/ShellLuaScripts.h"

#include <cstdio>
#include <cstring>

#include "app/GameEnvironment.h"
#include "device/files/FileManager.h"
#include "foundation/active/Active.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/CharClass.h"
#include "foundation/time/WallClock.h"
#include "sdk/commands/SdkRequestHandler.h"
#include "ui/framework/Gadget.h"
#include "ui/framework/GadgetController.h"

namespace {

// The folder kinds are passed to CFileManager::ResolveFile; sub-scripts and #ifexists must use the
// same one, so that a script can test for a file before it calls it.
constexpr int32_t KScriptFolderKind = 26;
constexpr int32_t KPictureFolderKind = 30;
constexpr int32_t KTypeBitmap = 3;
constexpr int32_t KPictureScreen = 161;
constexpr int32_t KPictureOverlayBit = 4;
constexpr int32_t KBackKey = 27;
constexpr int32_t KHomeBacks = 5;
constexpr int32_t KWaitFrames = 5;
constexpr int32_t KPauseZeroFrames = 2;
constexpr int32_t KDissolveFine = 1007;
constexpr int32_t KDissolveCoarse = 161;
constexpr int64_t KSecondsPerDay = 86400;
// A script file larger than this is not loaded.
constexpr int32_t KMaxScriptBytes = 1 << 20;

bool StartsWith(const std::string& aText, const char* aPrefix) {
    // A text shorter than the prefix compares as different, so no length test is needed.
    return aText.compare(0, std::strlen(aPrefix), aPrefix) == 0;
}

bool SameCaseless(const std::string& aA, const char* aB) {
    const size_t length = std::strlen(aB);
    if (aA.size() != length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (FoldByte(uint8_t(aA[i])) != FoldByte(uint8_t(aB[i]))) return false;
    }
    return true;
}

std::string TrimRight(std::string aText) {
    while (!aText.empty() && uint8_t(aText.back()) <= 32) aText.pop_back();
    return aText;
}

// Seconds with an optional fraction ("1.5") in milliseconds.
int64_t SecondsToMs(const std::string& aText, int64_t aDefault) {
    size_t at = 0;
    while (at < aText.size() && (aText[at] == ' ' || aText[at] == '\t')) ++at;
    // A text that starts with neither a digit nor a point gives the default, which also covers a
    // missing argument and a minus sign.
    if (at >= aText.size() || ((aText[at] < '0' || aText[at] > '9') && aText[at] != '.')) return aDefault;
    int64_t whole = 0;
    for (; at < aText.size() && aText[at] >= '0' && aText[at] <= '9'; ++at) whole = whole * 10 + (aText[at] - '0');
    int64_t ms = whole * 1000;
    if (at < aText.size() && aText[at] == '.') {
        // The first digit after the point is worth 100 ms, then 10, then 1, and later ones 0:
        // "1.5" gives 1000 + 500 = 1500, and "0.0625" gives 62.
        int64_t scale = 100;
        for (++at; at < aText.size() && aText[at] >= '0' && aText[at] <= '9'; ++at) {
            ms += (aText[at] - '0') * scale;
            scale /= 10;
        }
    }
    return ms;
}

// A file a script names is a plain name in the data folder's kinds: no
// folder of its own, so nothing a script writes lands elsewhere.
bool IsPlainFileName(const std::string& aName) {
    if (aName.empty()) return false;
    if (aName.find_first_of("/\\:") != std::string::npos) return false;
    return aName != "." && aName != "..";
}

bool FileExistsIn(int32_t aKind, const std::string& aName, Tdes& aPath) {
    if (!IsPlainFileName(aName)) return false;
    Tbuf<512> name;
    name.CopyZ(aName.c_str());
    // aPath is filled before the file is tried, so it holds a path even when the answer is false
    // for a plain name.
    CFileManager::ResolveFile(aKind, name, &aPath);
    RGameFile file;
    if (file.Open(aPath) != 0) return false;
    file.Close();
    return true;
}

}  // namespace

// ---- CTextTestScript ----------------------------------------------------------------------------------------

CTextTestScript::~CTextTestScript() { iEngine.ClearShowBitmapInfo(this); }

// The script may be pooled after this and taken out for another file. Keys, waits or a home
// request left here would act on that next script.
void CTextTestScript::Reset() {
    iText.clear();
    iPos = 0;
    iPendingKeys.clear();
    iPendingAt = 0;
    iWakeTime = 0;
    iCountdown = 0;
    iHomeRequested = 0;
    iScaled = 1;
}

void CTextTestScript::SetText(const std::string& aText) {
    iText = aText;
    iPos = 0;
}

int32_t CTextTestScript::Start() {
    iEngine.SetShowBitmapInfo(this);
    return 1;
}

void CTextTestScript::Stop() {
    iPendingKeys.clear();
    iPendingAt = 0;
    iEngine.ClearShowBitmapInfo(this);
}

int32_t CTextTestScript::IsWaitingForClock() const {
    // Counted steps and unsent keys are not clock waits, so the answer is 1 only when nothing but
    // the wake time holds the script.
    return iCountdown <= 0 && iPendingKeys.empty() && iWakeTime > TickCountMs() ? 1 : 0;
}

// Searches from the current position on, unlike the jump statements, which set iPos to 0 first.
void CTextTestScript::JumpToLabel(const char* aLabel) { GotoLabel(aLabel ? aLabel : ""); }

size_t CTextTestScript::LineEnd(size_t aFrom) const {
    size_t end = aFrom;
    while (end < iText.size() && !EndsLine(iText[end])) ++end;
    return end;
}

void CTextTestScript::NextLine() {
    // Skips the line end together with empty lines and the indentation of the next line, so
    // columns are counted from its first visible character. It stops at a zero byte, which ends
    // the script.
    iPos = LineEnd(iPos);
    while (iPos < iText.size() && uint8_t(iText[iPos]) <= 32 && iText[iPos] != 0) ++iPos;
}

void CTextTestScript::UpperCaseFirstWord() {
    // Directives are compared in lower case and must stay as written.
    if (At(iPos) == '#') return;
    for (size_t i = iPos; i < iText.size(); ++i) {
        const char c = iText[i];
        // Changes the script's text itself: "wait 2" becomes "WAIT 2". The characters between 'Z'
        // and 'a', such as "_", do not end the word, while a digit or a blank does. A label's ":"
        // ends it at once, so labels keep their case.
        if (c < 'A' || c > 'z') break;
        if (c >= 'a' && c <= 'z') iText[i] = char(c - 32);
    }
}

void CTextTestScript::Echo(size_t aLineStart) {
    const std::string line = Line(aLineStart);
    if (line.empty()) return;
    if (line[0] == '/' || line[0] == ';') {
        iEngine.WriteReport("<FONT COLOR=#007700>" + line + "<BR>\r\n</FONT>");
    } else if (line.size() >= 2 && line[0] == 'L' && line[1] == 'O') {
        // Everything after the first three characters is shown in bold, so "LOG done" keeps its
        // blank before "done".
        iEngine.WriteReport("<FONT COLOR=#000099>LOG <B>" + (line.size() > 3 ? line.substr(3) : std::string()) +
                            "<BR>\r\n</B></FONT>");
    } else if (line[0] == ':') {
        EchoGrey(aLineStart);
    } else {
        iEngine.WriteReport(line + "<BR>\r\n");
    }
}

void CTextTestScript::EchoGrey(size_t aLineStart) {
    iEngine.WriteReport("<FONT COLOR=#DDDDDD>" + Line(aLineStart) + "<BR>\r\n</FONT>");
}

void CTextTestScript::SkipTo(int32_t aColumn) {
    const size_t end = LineEnd(iLineStart);
    iReadAt = iLineStart + size_t(aColumn);
    // A column past the end is pulled back to the line end. A short line therefore yields an empty
    // argument and does not read into the next line.
    if (iReadAt > end) iReadAt = end;
}

void CTextTestScript::SkipSpaces() {
    while (iReadAt < iText.size() && (iText[iReadAt] == ' ' || iText[iReadAt] == '\t')) ++iReadAt;
}

std::string CTextTestScript::ReadWord() {
    SkipSpaces();
    const size_t start = iReadAt;
    while (iReadAt < iText.size() && uint8_t(iText[iReadAt]) > 32) ++iReadAt;
    std::string word = iText.substr(start, iReadAt - start);
    // The word is cut only after iReadAt has passed all of it, so the next argument does not start
    // with the remainder.
    if (word.size() > size_t(KArgumentMax)) word.resize(KArgumentMax);
    return word;
}

std::string CTextTestScript::ReadArgument(bool aAllowQuotes) {
    SkipSpaces();
    std::string argument;
    // Quotes let an argument hold blanks; without a closing quote it ends with the line.
    if (aAllowQuotes && At(iReadAt) == '"') {
        const size_t start = ++iReadAt;
        while (iReadAt < iText.size() && iText[iReadAt] != '"' && !EndsLine(iText[iReadAt])) ++iReadAt;
        argument = iText.substr(start, iReadAt - start);
        if (At(iReadAt) == '"') ++iReadAt;
    } else {
        argument = ReadWord();
    }
    // "$NAME" is replaced by the define's value, or by nothing when it is undefined. This is done
    // once: a value that starts with "$" itself is not looked up again. ReadWord leaves the "$" in
    // place, which suits names that are about to be defined.
    if (!argument.empty() && argument[0] == '$') argument = iEngine.LookupDefine(argument.c_str() + 1, 1);
    if (argument.size() > size_t(KArgumentMax)) argument.resize(KArgumentMax);
    return argument;
}

std::string CTextTestScript::ReadRest() {
    SkipSpaces();
    const size_t end = LineEnd(iReadAt);
    std::string rest = iText.substr(iReadAt, end - iReadAt);
    iReadAt = end;
    // Of a rest that starts with "$" only the first word counts, as the lookup ends the name at a
    // blank: "$TITLE more" gives the value of TITLE without " more".
    if (!rest.empty() && rest[0] == '$') rest = iEngine.LookupDefine(rest.c_str() + 1, 1);
    if (rest.size() > size_t(KArgumentMax)) rest.resize(KArgumentMax);
    return rest;
}

CTestScript::CTestScriptResult& CTextTestScript::Step() {
    iStepStart = TickCountMs();
    // The waits are served in a fixed order: counted steps, then the clock, then the typed keys.
    // After a WAIT statement both the steps and the time have to pass.
    if (iCountdown > 0) {
        --iCountdown;
        return Result(EContinue);
    }
    if (iWakeTime > iStepStart) return Result(EContinue);
    if (!iPendingKeys.empty()) {
        // One key is sent per step, so a typed text of three characters takes three steps before
        // the next statement runs. The cast keeps bytes above 127 positive.
        iEngine.SendKey(uint8_t(iPendingKeys[iPendingAt++]));
        if (iPendingAt >= iPendingKeys.size()) {
            iPendingKeys.clear();
            iPendingAt = 0;
        }
        return Result(EContinue);
    }
    for (;;) {
        // The home statement only sets the flag and continues in the same step, so the work is
        // done here, before the next statement or the end of the script.
        if (iHomeRequested) {
            iHomeRequested = 0;
            CGadgetController* controller = iEngine.GadgetController();
            for (int32_t i = 0; i < KHomeBacks && controller; ++i) {
                // The current gadget is asked for anew each time, since the back command before
                // may have changed it.
                if (CGadget* current = controller->CurrentGadget()) current->HandleCommand(KBackKey);
            }
            if (controller) controller->CloseAll();
        }
        // A file script's text is padded with zero bytes, so the zero is its usual end; the size
        // test covers text without one.
        if (iPos >= iText.size() || iText[iPos] == 0) return Result(EFinished);
        const uint8_t c = uint8_t(iText[iPos]);
        if (c >= 1 && c <= 32) {
            ++iPos;
            continue;
        }
        UpperCaseFirstWord();
        Echo(iPos);
        CTestScriptResult* result = nullptr;
        const bool sameStep = RunStatement(result);
        // Flushed before the result is handed over, because the engine may stop or release this
        // script next.
        if (iEngine.FlushMode() == 1) iEngine.FlushReport();
        if (result) return *result;
        if (!sameStep) return Result(EContinue);
    }
}

// Answers true when the next statement may run in the same step. A result goes to the engine,
// which stops this script and saves iPos, so iPos has to be past the line before a call is
// returned; otherwise the call would run again on return.
bool CTextTestScript::RunStatement(CTestScriptResult*& aResult) {
    iLineStart = iPos;
    iReadAt = iPos;
    const std::string line = Line(iLineStart);
    // A column behind the end reads as 0, so tests for a letter there fail on short lines.
    auto col = [&](size_t aColumn) -> char { return aColumn < line.size() ? line[aColumn] : 0; };
    const char first = col(0);
    auto reported = [&](const std::string& aName) { iEngine.FindDefine(aName.c_str(), 1); };

    if (first == '#') {
        // A directive ends the step whether its condition holds or not, so the answer is not used.
        RunDirective(line);
        return false;
    }
    switch (first) {
    case '/':
    case ';':
    case ':':
        NextLine();
        return true;
    case 'A':
        if (col(1) == 'P') {
            SkipTo(6);
            const std::string name = ReadWord();
            SkipSpaces();
            const std::string text = Line(iReadAt);
            // With X defined as "ab", "APPEND X cd" makes it "abcd". Define trims the result, so
            // blanks at its end are lost.
            std::string value = iEngine.LookupDefine(name.c_str(), 0) + text;
            if (value.size() > size_t(KAppendMax)) value.resize(KAppendMax);
            iEngine.Define(name.c_str(), value.c_str());
            reported(name);
        } else {
            SkipTo(3);
            const std::string name = ReadWord();
            const int32_t add = LeadingDecimal(ReadArgument(false).c_str());
            // With N defined as 7, "ADD N 5" stores 12; the number added may also be written as
            // "$NAME".
            iEngine.DefineNumber(name.c_str(), LeadingDecimal(iEngine.LookupDefine(name.c_str(), 0).c_str()) + add);
            reported(name);
        }
        break;
    case 'B': {
        SkipTo(12);
        std::string image = ReadArgument(false);
        // A name without a point gets the extension, so "map1" is compared with "map1.bmp".
        if (image.find('.') == std::string::npos) image += ".bmp";
        iEngine.CompareScreen(image.c_str());
        break;
    }
    case 'C':
        // Also drops what scripts defined themselves, CURRENTSCRIPTNAME included, and sets the
        // starting values again.
        iEngine.InitDefines();
        break;
    case 'D':
        SkipTo(4);
        Screenshot(ReadArgument(false));
        break;
    case 'E':
        // ENTER and END share their first two letters, so the third is tested here and END falls
        // through to the last branch.
        if (col(1) == 'N' && col(2) != 'D') {
            iEngine.SendKey(13);
        } else if (col(1) == 'S') {
            iEngine.SendKey(KBackKey);
        } else if (col(2) == 'D') {
            NextLine();
            aResult = &Result(EFinished);
            return false;
        }
        break;
    case 'F':
        if (col(1) == 'L') {
            // Mode 2 flushes at the home statement and mode 1 after each statement in Step. A form
            // that fits none of these columns changes nothing but still takes a step.
            if (col(5) == 'H') iEngine.SetFlushMode(2);
            else if (col(5) == 'N' && col(7) == 'W') iEngine.FlushReport();
            else if (col(5) == 'O' && col(6) == 'N') iEngine.SetFlushMode(1);
            else if (col(5) == 'O' && col(6) == 'F') iEngine.SetFlushMode(0);
            else if (col(5) == 'T' && col(7) == 'X') iEngine.CaptureRenderedText();
            else if (col(5) == 'T' && col(8) == 'F') iEngine.CaptureTrafficIcons();
            else if (col(5) == 'D' && col(6) == 'U') iEngine.SetCaptureOnScreenshot(col(10) != 'F');
        } else if (col(1) == 'R') {
            iEngine.DefineFrameRate();
        }
        break;
    case 'G':
        // Ends the whole run, so the scripts that called this one do not continue. Other words
        // with G are jumps.
        if (col(1) == 'R') {
            NextLine();
            aResult = &Result(EEndRun);
            return false;
        }
        [[fallthrough]];
    case 'J': {
        SkipTo(4);
        const std::string label = ReadWord();
        // Searching from the top allows jumps backwards. Each jump ends the step, so a script that
        // loops forever still returns to the engine in each round.
        iPos = 0;
        GotoLabel(label);
        return false;
    }
    case 'H': {
        CGadgetController* controller = iEngine.GadgetController();
        // The request is carried out in Step, and it is not made when the current gadget's id is
        // 0.
        if (controller && controller->CurrentGadgetId() != 0) iHomeRequested = 1;
        NextLine();
        if (iEngine.FlushMode() == 2) iEngine.FlushReport();
        return true;
    }
    case 'I': {
        SkipTo(5);
        SkipSpaces();
        std::string text = Line(iReadAt);
        if (text.size() > size_t(KInputMax)) text.resize(KInputMax);
        // The rest of the line, inner blanks included, is kept here and typed by the following
        // steps.
        iPendingKeys = text;
        iPendingAt = 0;
        break;
    }
    case 'K':
        // "KEYDOWN,65" sends the decimal code from column 8, whereas "KEYPRESS a" sends the byte
        // of the first character after the blanks.
        if (col(1) == 'E' && col(3) == 'D' && col(7) == ',') {
            iEngine.SendKey(LeadingDecimal(line.c_str() + 8));
        } else if (col(1) == 'E' && col(3) == 'P' && col(8) == ' ') {
            SkipTo(8);
            SkipSpaces();
            if (iReadAt < LineEnd(iLineStart)) iEngine.SendKey(uint8_t(iText[iReadAt]));
        }
        break;
    case 'L':
        if (col(1) == 'U') {
            // A Lua script of the script folder as a sub-script; one that
            // cannot be loaded is passed over.
            SkipTo(3);
            SkipSpaces();
            const std::string name = ReadArgument(false);
            // Moved on before loading, so the script continues with the next line after the
            // sub-script and also when loading fails.
            NextLine();
            auto* lua = static_cast<CLuaTestScript*>(iEngine.TakePooledScript(CLuaTestScript::KTypeTag));
            if (!lua) lua = new CLuaTestScript(iEngine);
            if (lua->Load(name)) {
                aResult = &Result(ECall, lua);
            } else {
                // ReleaseScript sets the pointer it is given to null and takes a reference to a
                // base pointer, hence the extra variable.
                CTestScript* unused = lua;
                unused->Reset();
                iEngine.ReleaseScript(unused);
            }
            return false;
        } else {
            SkipTo(3);
            SkipSpaces();
            Log(Line(iReadAt));
        }
        break;
    case 'M':
        if (col(1) == 'E') {
            iEngine.SendKey(19);
        } else if (col(1) == 'A') {
            iEngine.DefineMapRenderRate();
        } else if (col(10) == ',' && col(12) == ',') {
            const int32_t kind = col(11) - '0';
            // Column 12 is a comma, so the text from column 13 exists, if only as an empty one.
            // "MOUSEEVENT,1,120,80" gives kind 1, x 120 and y 80; without a second comma y is 0.
            const char* numbers = line.c_str() + 13;
            const int32_t x = LeadingDecimal(numbers);
            const char* comma = std::strchr(numbers, ',');
            const int32_t y = comma ? LeadingDecimal(comma + 1) : 0;
            iEngine.PointerEvent(kind, x, y);
            NextLine();
            // Kinds 0 and 1 let the next statement run in the same step; the other kinds end it.
            return kind == 0 || kind == 1;
        }
        break;
    case 'N':
        if (col(2) == 'R') {
            iEngine.ResetEnvironmentState();
        } else if (CGadgetController* controller = iEngine.GadgetController()) {
            // Takes down the picture that ShowBitmap put up under the same overlay bit.
            controller->EndOverlay(KPictureOverlayBit);
        }
        break;
    case 'P':
        if (col(1) == 'R') {
            SkipTo(5);
            // ShowBitmap clears the caption, so a caption for a picture has to be set after the
            // picture is shown.
            iCaption.CopyZ(ReadRest().c_str());
            CGadgetController* controller = iEngine.GadgetController();
            if (controller && iEngine.Environment().LockMode()) controller->RelayoutCurrent();
        } else {
            SkipTo(5);
            const int32_t frames = LeadingDecimal(ReadArgument(false).c_str());
            // "PAUSE 3" makes the next three steps just count down; the fourth runs the following
            // statement. 0 is turned into two steps.
            iCountdown = frames ? frames : KPauseZeroFrames;
        }
        break;
    case 'R':
        if (col(4) == 'F') {
            SkipTo(8);
            iEngine.OpenInputFile(ReadArgument(false).c_str());
        } else {
            SkipTo(5);
            const std::string name = ReadWord();
            char buffer[KArgumentMax + 1] = {};
            std::string value;
            // At the end of the input, or with no file open, the define becomes empty, which a
            // script can test with #ifempty.
            if (iEngine.ReadInputLine(buffer, sizeof buffer) >= 0) value = buffer;
            while (!value.empty() && uint8_t(value.back()) < '!') value.pop_back();
            iEngine.Define(name.c_str(), value.c_str());
            reported(name);
        }
        break;
    case 'S':
        if (col(1) == 'H' && col(2) == 'O') {
            SkipTo(4);
            ShowBitmap();
        } else if (col(1) == 'H' && col(2) == 'E') {
            // A program of the script folder as a sub-script; SHEX holds
            // drawing back while it runs.
            const int32_t hold = col(3) == 'X' ? 1 : 0;
            // The arguments start at column 5 in the SHEX form and at column 12 in the longer one.
            SkipTo(hold ? 5 : 12);
            SkipSpaces();
            const std::string command = ReadWord();
            NextLine();
            auto* shell = static_cast<CShellTestScript*>(iEngine.TakePooledScript(CShellTestScript::KTypeTag));
            if (!shell) shell = new CShellTestScript(iEngine);
            shell->SetCommand(command, hold);
            aResult = &Result(ECall, shell);
            return false;
        } else if (col(1) == 'D' && col(2) == 'K') {
            SkipTo(3);
            iCommand.iCommand = ReadArgument(true);
            iEngine.RunExternalCommand(iCommand);
            const std::string name = ReadWord();
            // A failed command leaves the define as it was, so an old number can still be in it.
            if (iCommand.iStatus == 0 && !name.empty()) {
                iEngine.DefineNumber(name.c_str(), LeadingDecimal(iCommand.iReply.c_str()));
            }
        } else {
            // Words starting with ST call the script and come back; the other S words that get
            // here replace the current script, which is then not continued.
            const int32_t code = col(1) == 'T' ? ECall : EReplace;
            // These words differ in length, so the argument is looked for behind the first blank
            // and not at a fixed column.
            size_t word = 0;
            while (word < line.size() && uint8_t(line[word]) > 32) ++word;
            SkipTo(int32_t(word));
            const std::string name = ReadArgument(false);
            NextLine();
            CTestScript* next = SubScript(name);
            // If the file is missing, no result is set and the script goes on with the next line.
            if (next) aResult = &Result(code, next);
            return false;
        }
        break;
    case 'T':
        if (col(1) == 'R' && col(7) == 'A') {
            iEngine.OpenReport();
        } else if (col(1) == 'R' && col(7) == 'O') {
            iEngine.CloseReport();
        } else if (col(2) == 'P' && col(5) == 'F') {
            iEngine.SuppressTips();
        } else if (col(2) == 'P' && col(5) == 'N') {
            iEngine.AllowTips();
        } else if (col(5) == 'T') {
            SkipTo(9);
            const std::string name = ReadWord();
            TDateTime now;
            GetClockDateTime(now, 1);
            // Seconds since midnight: 10:15:30 gives 36000 + 900 + 30 = 36930.
            iEngine.DefineNumber(name.c_str(), (now.iHour * 3600 + now.iMinute * 60 + now.iSecond) % KSecondsPerDay);
            reported(name);
        } else if (col(4) == 'S') {
            SkipTo(9);
            const std::string name = ReadWord();
            const int32_t since = int32_t(((iStepStart - iEngine.RunStartMs()) / 1000) % KSecondsPerDay);
            // The define holds an earlier time of the run and is replaced by the time since then:
            // with 12 stored, second 20 gives 8. The time is that of the start of the step.
            iEngine.DefineNumber(name.c_str(), since - LeadingDecimal(iEngine.LookupDefine(name.c_str(), 0).c_str()));
            reported(name);
        } else if (col(1) == 'I') {
            SkipTo(4);
            const std::string name = ReadWord();
            // Stores the seconds since the run began, the starting value for the difference formed
            // above; both wrap after a day.
            iEngine.DefineNumber(name.c_str(), int32_t(((iStepStart - iEngine.RunStartMs()) / 1000) % KSecondsPerDay));
            reported(name);
        } else {
            NextLine();
            return true;
        }
        break;
    case 'U':
        if (col(1) == '0' || col(1) == '1') iEngine.SetInputMode(col(1) - '0');
        break;
    case 'V':
        iEngine.WriteDefinesTable();
        break;
    case 'W':
        SkipTo(4);
        // "WAIT 2" wakes 2000 ms after the start of this step, and without a number it is 1000 ms.
        // The count set below adds a minimum of five steps, even for a wait of 0.
        iWakeTime = iStepStart + SecondsToMs(ReadArgument(false), 1000);
        iCountdown = KWaitFrames;
        break;
    case 'X':
        iEngine.DefineStatistics();
        break;
    default:
        // Digits and the letters that name no statement end the script.
        aResult = &Result(EFinished);
        return false;
    }
    // Reached by the statements that leave the switch with a break. Jumps and script calls have
    // set iPos themselves and returned before.
    NextLine();
    return false;
}

bool CTextTestScript::RunDirective(const std::string& aLine) {
    struct TDirective {
        const char* iPrefix;
        int32_t iColumn;  // where its arguments start (after the positive form)
    };
    // The negative forms use the column of the positive ones, which is the blank behind their
    // longer word: "#ifnequal X" has it at column 9, and reading the argument skips it.
    static constexpr TDirective KDirectives[] = {
        {"#undef ", 7},      {"#define ", 8},     {"#ifgadget ", 10}, {"#ifngadget ", 10}, {"#ifstate ", 9},
        {"#ifnstate ", 9},   {"#ifdef ", 7},      {"#ifndef ", 7},    {"#ifequal ", 9},    {"#ifempty ", 9},
        {"#ifnequal ", 9},   {"#ifnempty ", 9},   {"#ifcontains ", 12}, {"#ifncontains", 12}, {"#iflarger ", 10},
        {"#ifnlarger ", 10}, {"#ifsmaller ", 11}, {"#ifnsmaller ", 11}, {"#ifexists ", 10}, {"#ifnexists", 10},
        {"#endif", 6},
    };
    int32_t which = -1;
    for (int32_t i = 0; i < int32_t(sizeof KDirectives / sizeof KDirectives[0]); ++i) {
        if (StartsWith(aLine, KDirectives[i].iPrefix)) {
            which = i;
            break;
        }
    }
    // An #endif met here closes a block that was run, so there is nothing to do. Unknown
    // directives are passed over too, so the lines after an unknown #if are run.
    if (which < 0 || StartsWith(aLine, "#endif")) {
        NextLine();
        return true;
    }
    SkipTo(KDirectives[which].iColumn);
    const std::string prefix = KDirectives[which].iPrefix;
    // Each test below is compared with this flag, which turns it round for the negative forms: for
    // #ifnequal with equal texts, true != true is false and the block is skipped.
    const bool negative = prefix.compare(0, 4, "#ifn") == 0;
    bool holds = true;
    if (prefix == "#undef ") {
        iEngine.Undefine(ReadWord().c_str());
    } else if (prefix == "#define ") {
        SkipSpaces();
        // The whole "NAME value" text is passed with a null value, so Define splits it itself.
        iEngine.Define(Line(iReadAt).c_str(), nullptr);
    } else if (prefix == "#ifgadget " || prefix == "#ifngadget ") {
        const std::string text = TrimRight(ReadRest());
        CGadgetController* controller = iEngine.GadgetController();
        const char* name = controller ? controller->GetGadgetName(controller->CurrentGadgetId()) : nullptr;
        const std::string shown = name ? name : "";
        iEngine.WriteReport("<FONT COLOR=ORANGE>" + shown + "</FONT><BR>");
        // Upper and lower case are treated as equal here. With no controller or no name, the text
        // is compared with an empty one.
        holds = SameCaseless(text, shown.c_str()) != negative;
    } else if (prefix == "#ifstate " || prefix == "#ifnstate ") {
        const std::string text = TrimRight(ReadRest());
        CGadgetController* controller = iEngine.GadgetController();
        CGadget* current = controller ? controller->CurrentGadget() : nullptr;
        const char* state = current ? current->GetSubStateName() : nullptr;
        iEngine.WriteReport(std::string("<FONT COLOR=RED>") + (state ? state : "<no state>") + "</FONT><BR>");
        // When there is no state to compare, #ifstate holds and #ifnstate does not, whatever the
        // text says.
        holds = state ? SameCaseless(text, state) != negative : !negative;
    } else if (prefix == "#ifdef " || prefix == "#ifndef ") {
        holds = (iEngine.FindDefine(ReadWord().c_str(), 0) != 0) != negative;
    } else if (prefix == "#ifequal " || prefix == "#ifnequal ") {
        const std::string name = ReadWord();
        SkipSpaces();
        const std::string text = TrimRight(Line(iReadAt));
        // Unlike the gadget and state tests this one heeds case. An undefined name counts as an
        // empty text.
        holds = (iEngine.LookupDefine(name.c_str(), 1) == text) != negative;
    } else if (prefix == "#ifempty " || prefix == "#ifnempty ") {
        holds = iEngine.LookupDefine(ReadWord().c_str(), 1).empty() != negative;
    } else if (prefix == "#ifcontains " || prefix == "#ifncontains") {
        const std::string name = ReadWord();
        SkipSpaces();
        const std::string text = TrimRight(Line(iReadAt));
        // An empty text is found in each value, so #ifcontains with nothing after the name holds.
        holds = (iEngine.LookupDefine(name.c_str(), 0).find(text) != std::string::npos) != negative;
    } else if (prefix == "#iflarger " || prefix == "#ifnlarger " || prefix == "#ifsmaller " ||
               prefix == "#ifnsmaller ") {
        const std::string name = ReadWord();
        const int32_t number = LeadingDecimal(ReadArgument(false).c_str());
        const int32_t value = LeadingDecimal(iEngine.LookupDefine(name.c_str(), 1).c_str());
        const bool larger = prefix.find("larger") != std::string::npos;
        // Equal numbers are neither larger nor smaller: with COUNT at 5, "#iflarger COUNT 5" fails
        // and "#ifnlarger COUNT 5" holds.
        holds = (larger ? value > number : value < number) != negative;
    } else if (prefix == "#ifexists " || prefix == "#ifnexists") {
        Tbuf<512> path;
        holds = FileExistsIn(KScriptFolderKind, ReadArgument(false), path) != negative;
    }
    if (holds) {
        NextLine();
    } else {
        SkipBlock();
    }
    return holds;
}

void CTextTestScript::SkipBlock() {
    NextLine();
    iEngine.WriteReport("<HR>");
    // The failed #if itself counts as 1. A nested #ifdef raises the depth to 2, its #endif brings
    // it back to 1, and the next #endif ends the skipping. Without that one the rest of the script
    // is skipped.
    int32_t depth = 1;
    while (iPos < iText.size() && iText[iPos] != 0) {
        const std::string line = Line(iPos);
        if (StartsWith(line, "#endif")) {
            if (--depth == 0) {
                EchoGrey(iPos);
                iEngine.WriteReport("<HR>");
                NextLine();
                return;
            }
        } else if (StartsWith(line, "#if")) {
            ++depth;
        }
        EchoGrey(iPos);
        NextLine();
    }
}

void CTextTestScript::GotoLabel(const std::string& aLabel) {
    // A label is a line that starts with ":" and the label's bytes.
    size_t at = iPos;
    while (at < iText.size() && iText[at] != 0) {
        // A blank before the ":" is enough, so that indented labels are found; this also accepts
        // one in the middle of a line.
        const bool lineStart = at == 0 || EndsLine(iText[at - 1]) || uint8_t(iText[at - 1]) <= 32;
        // Only the beginning is compared, so "LOOP" also fits a line ":LOOP2"; the first fit in
        // the text is taken.
        if (lineStart && iText[at] == ':' && iText.compare(at + 1, aLabel.size(), aLabel) == 0) {
            iPos = at;
            iEngine.WriteReport("<HR>");
            Echo(iPos);
            NextLine();
            return;
        }
        ++at;
    }
    // An unknown label leaves nothing to run, so the script finishes at the next step.
    iPos = iText.size();
}

void CTextTestScript::Screenshot(const std::string& aName) {
    if (!IsPlainFileName(aName)) {
        iEngine.WriteReport("<FONT COLOR=#FF0000><B>ERROR: " + aName + " is no plain file name</B></FONT><BR>\r\n");
        return;
    }
    Tbuf<512> bitmap;
    bitmap.CopyZ(aName.c_str());
    CFileManager::ReplaceExtension(bitmap, KTypeBitmap);
    iEngine.WriteReport(std::string("\r\n<CENTER><IMG SRC=") + bitmap.PtrZ() +
                        ">&nbsp;<IMG SRC=../GrevikDesign/nostrave/" + aName + "></CENTER><BR>\r\n");
    if (iEngine.CaptureOnScreenshot()) iEngine.CaptureRenderedText();
    Tbuf<512> path;
    CFileManager::ResolveFile(29, bitmap, &path);
    iEngine.SaveScreenshot(path);
}

void CTextTestScript::Log(const std::string& aText) {
    const std::string logFile = iEngine.LookupDefine("LOGFILE", 0);
    // Undefining LOGFILE switches logging off.
    if (logFile.empty()) return;
    if (!IsPlainFileName(logFile)) {
        iEngine.WriteReport("<FONT COLOR=#FF0000><B>ERROR: " + logFile + " is no plain file name</B></FONT><BR>\r\n");
        return;
    }
    std::string line = aText;
    // A line that starts with "$" is written with its value: with SPEED defined as 50, "$SPEED"
    // becomes "$SPEED=50".
    if (!line.empty() && line[0] == '$') line += "=" + iEngine.LookupDefine(line.c_str() + 1, 1);
    Tbuf<512> name;
    name.CopyZ(logFile.c_str());
    Tbuf<512> path;
    CFileManager::ResolveFile(29, name, &path);
    RGameFile file;
    // The plain open is tried when the first one fails; if both fail, the line is dropped without
    // a word in the report.
    if (file.OpenWrite(path, nullptr, true) != 0 && file.OpenWrite(path) != 0) return;
    file.WriteLine(line.c_str());
    file.Close();
}

void CTextTestScript::ShowBitmap() {
    std::string name = ReadWord();
    if (name.find('.') == std::string::npos) name += ".bmp";
    Tbuf<512> file;
    file.CopyZ(name.c_str());
    if (IsPlainFileName(name)) CFileManager::ResolveFile(KPictureFolderKind, file, &iBitmap);
    else iBitmap.SetLength(0);
    SkipSpaces();
    iDissolve = 0;
    if (At(iReadAt) == 'F') {
        const char kind = At(iReadAt + 1);
        // "F2 1.5" after the name picks the coarse step and 1500 ms. Any character other than "2"
        // picks the fine one, and a missing time gives 0.
        iDissolveStep = kind == '2' ? KDissolveCoarse : KDissolveFine;
        iReadAt += 2;
        iDissolve = 1;
        iDissolveMs = int32_t(SecondsToMs(ReadWord(), 0));
    }
    iCaption.SetLength(0);
    CGadgetController* controller = iEngine.GadgetController();
    if (!controller) return;
    // If the overlay is already up, it is only drawn again with the new picture.
    if (controller->OverlayMask() & KPictureOverlayBit) controller->InvalidateCurrent();
    else controller->ShowOverlay(KPictureOverlayBit, KPictureScreen, 0);
}

CTestScript* CTextTestScript::SubScript(const std::string& aName) {
    Tbuf<512> path;
    if (!FileExistsIn(KScriptFolderKind, aName, path)) {
        iEngine.WriteReport("&nbsp; The file " + aName + " was not found<BR>");
        return nullptr;
    }
    auto* script = static_cast<CFileTestScript*>(iEngine.TakePooledScript(CFileTestScript::KTypeTag));
    if (!script) script = new CFileTestScript(iEngine);
    if (!script) return nullptr;
    // The script is handed over unstarted; the engine starts it when it takes up the result.
    script->SetPath(path);
    return script;
}

// ---- CFileTestScript ----------------------------------------------------------------------------------------

void CFileTestScript::SetPath(const Tdes& aPath) {
    iPath.Copy(aPath);
    iSavedOffset = 0;
}

void CFileTestScript::Reset() {
    CTextTestScript::Reset();
    iPath.SetLength(0);
    iSavedOffset = 0;
    iLoaded = false;
}

int32_t CFileTestScript::Start() {
    // Set at each start, because Stop removes it and a sub-script has used the name in the
    // meantime.
    iEngine.Define("CURRENTSCRIPTNAME", iPath.PtrZ());
    iEngine.WriteReport("<HR><FONT SIZE=7><B>");
    if (iSavedOffset > 0) iEngine.WriteReport("</B>continue <B>");
    iEngine.WriteReport(iPath.PtrZ());
    iEngine.WriteReport("</B></FONT><HR>");
    RGameFile file;
    if (file.Open(iPath) != 0) {
        // Nothing is loaded yet, so Stop leaves the saved offset alone and just undoes the define
        // and the registration.
        Stop();
        return 0;
    }
    const int32_t size = file.Size();
    if (size <= 0 || size > KMaxScriptBytes) {
        file.Close();
        Stop();
        return 0;
    }
    // The extra zero bytes mark the end of the text for the loops that stop at zero.
    std::string text(size_t(size) + 16, '\0');
    const int32_t read = file.Read(text.data(), size);
    file.Close();
    if (read != size) {
        Stop();
        return 0;
    }
    // The file is read anew at each start, without the upper-casing done in the earlier text. That
    // changed no lengths, so the saved offset still fits an unchanged file.
    iText = text;
    iLoaded = true;
    // The file may have become shorter since the script was stopped; the script then finishes at
    // once.
    iPos = iSavedOffset < iText.size() ? iSavedOffset : iText.size();
    return CTextTestScript::Start();
}

void CFileTestScript::Stop() {
    CTextTestScript::Stop();
    // Stop can run again after the text is gone, for example when End follows a failed start, and
    // must not overwrite the saved offset then. While a sub-script runs, its caller keeps just the
    // path and this offset.
    if (iLoaded) {
        iSavedOffset = iPos;
        iText.clear();
        iLoaded = false;
    }
    iEngine.Undefine("CURRENTSCRIPTNAME");
}
