/*
 * Runs a stack of test scripts one step at a time: the top script is stepped and its result
 * decides whether a script is pushed, popped or replaced, or the whole run ended. Scripts are
 * linked through their parent pointers, and finished ones go to a small pool for reuse. They share
 * the defines, packed as pairs of zero-terminated texts in one fixed area, as well as the report,
 * the input file and a growing store of names. Start first ends whatever ran before; End can be
 * called again at any time, since it works on what is still there.
 */
#include "sdk/testscripts/TestScriptEngine.h"

#include "app/environment/InfoForScript.h"
#include "sdk/testscripts/LuaLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/GameEnvironment.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/active/Active.h"
#include "foundation/text/CharClass.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "sdk/commands/SdkRequestHandler.h"
#include "sdk/testscripts/TextTestScript.h"

namespace {

constexpr int32_t KFileReport = 46;
constexpr int32_t KBuildNumber = 1234792;
// Model ids from 3000 to 3999, both ends included, get the SMARTPHONE define in InitDefines.
constexpr int32_t KSmartphoneFirst = 3000;
constexpr int32_t KSmartphoneLast = 3999;

// The cast keeps bytes above 127 from counting as blank where char is signed. The terminating zero
// counts as blank too, so loops that skip blanks have to test for it themselves.
bool IsBlank(char aChar) { return uint8_t(aChar) <= 32; }

// The name a script writes: leading blanks and one "$" skipped; it ends at
// the first blank or control character.
const char* NameStart(const char* aText, int32_t& aLength) {
    const char* name = aText ? aText : "";
    while (*name && IsBlank(*name)) ++name;
    if (*name == '$') ++name;
    const char* end = name;
    while (*end && !IsBlank(*end)) ++end;
    // The result points into the caller's text and is not terminated after the name, so it has to
    // be used together with the length: "  $abc def" gives a pointer to "abc def" and length 3.
    aLength = int32_t(end - name);
    return name;
}

// A defined value: leading spaces and tabs skipped, ended before the first
// control character, trailing spaces and tabs cut.
std::string CleanValue(const char* aText) {
    const char* value = aText ? aText : "";
    while (*value == ' ' || *value == '\t') ++value;
    // A tab is below 32 as well, so it ends the value when it stands inside: "a b\tc" gives "a b".
    // The terminating zero stops the loop in the same way.
    const char* end = value;
    while (uint8_t(*end) >= 32) ++end;
    while (end > value && (end[-1] == ' ' || end[-1] == '\t')) --end;
    return std::string(value, size_t(end - value));
}

// Both texts must hold at least aLength bytes; FindOffset compares the lengths before it calls
// this.
bool SameNameCaseless(const char* aA, const char* aB, int32_t aLength) {
    for (int32_t i = 0; i < aLength; ++i) {
        if (FoldByte(uint8_t(aA[i])) != FoldByte(uint8_t(aB[i]))) return false;
    }
    return true;
}

}  // namespace

// The caller owns the engine it gets. After a failed Start the delete runs End a second time,
// which adds nothing to the report because it is closed by then.
MTestScriptEngine* NewTestScriptEngine(CGameEnvironment& aEnvironment, const Tdes& aPath) {
    auto* engine = new CTestScriptEngine(aEnvironment);
    if (!engine) return nullptr;
    if (!engine->Start(aPath)) {
        delete engine;
        return nullptr;
    }
    return engine;
}

CTestScriptEngine::CTestScriptEngine(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {
    // The zeroed block makes each unused offset read as an empty text. If the allocation fails,
    // the capacity stays 0 and the first stored name tries to allocate again.
    iNames = static_cast<char*>(std::calloc(KNameStoreStep, 1));
    iNamesCapacity = iNames ? KNameStoreStep : 0;
}

CTestScriptEngine::~CTestScriptEngine() {
    // Has to come first: stopping and deleting scripts calls back into the engine, which needs its
    // defines and report for that.
    End();
    std::free(iNames);
    iInput.Close();
    iReport.Close();
}

// ---- the run ------------------------------------------------------------------------------------------------

int32_t CTestScriptEngine::Start(const Tdes& aPath) {
    // The path may lie in the file catalogue's shared buffer, which the
    // report's path takes next.
    const Tbuf<512> path(aPath);
    // End sets iOver, so the flag can be cleared only after it.
    End();
    iOver = 0;
    iRunStart = TickCountMs();
    // Must run before the script starts, because it wipes all defines and the script's Start sets
    // CURRENTSCRIPTNAME. The report must be open by then too, as Start writes the heading.
    InitDefines();
    iFlushMode = 0;
    iCaptureOnScreenshot = 0;
    OpenReport();
    auto* script = static_cast<CFileTestScript*>(TakePooledScript(CFileTestScript::KTypeTag));
    if (!script) script = new CFileTestScript(*this);
    if (!script) return 0;
    script->SetPath(path);
    script->SetParent(nullptr);
    iCurrent = script;
    if (iCurrent->Start()) return 1;
    End();
    return 0;
}

int32_t CTestScriptEngine::StepRun() {
    // Without a script, an engine that has not been started yet still answers 1; after End it
    // answers 0.
    if (!iCurrent) return iOver ? 0 : 1;
    // While iSync is set and drawing or planning is going on, the script is not stepped, but the
    // run counts as going on.
    if (iSync && IsBusyDrawingOrPlanning(iEnvironment)) return 1;
    CTestScript::CTestScriptResult& result = iCurrent->Step();
    switch (result.iCode) {
    case CTestScript::EFinished: {
        iCurrent->Stop();
        // ReleaseScript sets iCurrent to null and may delete the script, so the parent has to be
        // read before it.
        CTestScript* parent = iCurrent->Parent();
        iCurrent->Reset();
        ReleaseScript(iCurrent);
        iCurrent = parent;
        // A script that called a sub-script starts again where it stopped.
        if (!iCurrent || !iCurrent->Start()) {
            // Reached when the first script is done, its parent being null, and also when a parent
            // cannot start again, for instance because its file can no longer be read. End then
            // releases the parents that are left.
            End();
            return 0;
        }
        break;
    }
    case CTestScript::EEndRun:
        End();
        return 0;
    case CTestScript::ECall: {
        CTestScript* next = result.iNext;
        if (!next) break;
        // The caller stops before the next script starts, because Stop of a file script removes
        // CURRENTSCRIPTNAME and Start sets it. In the other order the new script's name would be
        // lost. The caller is not reset, so it keeps the position it returns to.
        iCurrent->Stop();
        next->SetParent(iCurrent);
        iCurrent = next;
        if (!iCurrent->Start()) {
            End();
            return 0;
        }
        break;
    }
    case CTestScript::EReplace: {
        CTestScript* next = result.iNext;
        if (!next) break;
        iCurrent->Stop();
        // The new script takes over the parent of the one it replaces: if A calls B and B is
        // replaced by C, the end of C continues A.
        CTestScript* parent = iCurrent->Parent();
        iCurrent->Reset();
        ReleaseScript(iCurrent);
        next->SetParent(parent);
        iCurrent = next;
        if (!iCurrent->Start()) {
            End();
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return 1;
}

// Empties the stack from the top, then the pool, which the first loop has just filled, and unloads
// the Lua library only when these scripts are gone. A second call finds no scripts and a closed
// report, so the end text is not written twice.
void CTestScriptEngine::End() {
    while (iCurrent) {
        iCurrent->Stop();
        CTestScript* parent = iCurrent->Parent();
        iCurrent->Reset();
        ReleaseScript(iCurrent);
        iCurrent = parent;
    }
    iInput.Close();
    for (CTestScript*& script : iPool) {
        delete script;
        script = nullptr;
    }
    UnloadLuaLibrary();
    WriteReport(KReportEnd);
    CloseReport();
    iOver = 1;
}

CLuaLibrary* CTestScriptEngine::LuaLibrary() {
    // A failed creation leaves the pointer null, so the next call tries again.
    if (!iLuaLibrary) iLuaLibrary = create_lua_library();
    return iLuaLibrary;
}

CBase* CTestScriptEngine::LuaProperties() {
    if (!iLuaProperties) iLuaProperties = CreateLuaProperties();
    return iLuaProperties;
}

void CTestScriptEngine::UnloadLuaLibrary() {
    if (iLuaLibrary) destroy_lua_library(iLuaLibrary);
    iLuaLibrary = nullptr;
    if (iLuaProperties) {
        // The screens' writers go back to the built-in names first.
        CInfoForScript reset(nullptr);
        DestroyLuaProperties(iLuaProperties);
    }
    iLuaProperties = nullptr;
}

int32_t CTestScriptEngine::ScriptTimeLimitSeconds() {
    constexpr int32_t KDefaultLimit = 600;
    const std::string limit = FindDefine("LUATIMELIMIT", 0) ? LookupDefine("LUATIMELIMIT", 0) : std::string();
    // An undefined, empty, zero or negative limit falls back to 600 seconds, while "90" gives 90.
    const int32_t seconds = limit.empty() ? 0 : LeadingDecimal(limit.c_str());
    return seconds > 0 ? seconds : KDefaultLimit;
}

int32_t CTestScriptEngine::CurrentUsesScaledCoordinates() { return iCurrent ? iCurrent->UsesScaledCoordinates() : 1; }

int32_t CTestScriptEngine::IsWaiting() {
    // The cast gives null for a missing script and for one that is no text script; both count as
    // not waiting.
    auto* text = dynamic_cast<CTextTestScript*>(iCurrent);
    return text ? text->IsWaitingForClock() : 0;
}

// ---- scripts ------------------------------------------------------------------------------------------------

CTestScript* CTestScriptEngine::TakePooledScript(int32_t aTag) {
    // The slot is emptied, so the script belongs to the caller from here on. Callers cast the
    // result by its tag alone, so two classes must not share a tag.
    for (CTestScript*& script : iPool) {
        if (!script || script->TypeTag() != aTag) continue;
        CTestScript* taken = script;
        script = nullptr;
        return taken;
    }
    return nullptr;
}

// The script has to be reset beforehand, because the pool hands it out as it is. The caller's
// pointer is null afterwards, whether the script was kept or deleted.
void CTestScriptEngine::ReleaseScript(CTestScript*& aScript) {
    if (!aScript) return;
    for (CTestScript*& place : iPool) {
        if (place) continue;
        place = aScript;
        aScript = nullptr;
        return;
    }
    delete aScript;
    aScript = nullptr;
}

int32_t CTestScriptEngine::PooledCount() const {
    int32_t count = 0;
    for (CTestScript* script : iPool) count += script ? 1 : 0;
    return count;
}

// ---- defines ------------------------------------------------------------------------------------------------

int32_t CTestScriptEngine::FindOffset(const char* aName, int32_t aLength) const {
    // Entries lie end to end as name, zero, value, zero. After InitDefines the first is "SPACE"
    // with a one-byte value, 5 + 1 + 1 + 1 = 8 bytes, so LOGFILE starts at offset 8.
    for (int32_t at = 0; at < iDefinesUsed;) {
        const char* name = iDefines + at;
        const int32_t nameLength = int32_t(std::strlen(name));
        if (nameLength == aLength && SameNameCaseless(name, aName, aLength)) return at;
        at += nameLength + 1;
        at += int32_t(std::strlen(iDefines + at)) + 1;
    }
    return -1;
}

void CTestScriptEngine::RemoveAt(int32_t aOffset) {
    const int32_t nameLength = int32_t(std::strlen(iDefines + aOffset));
    const int32_t valueLength = int32_t(std::strlen(iDefines + aOffset + nameLength + 1));
    const int32_t size = nameLength + valueLength + 2;
    // Closes the gap by moving the later entries down, so offsets found earlier for them are no
    // longer valid. With 30 bytes used, removing 10 at offset 8 moves the last 12.
    std::memmove(iDefines + aOffset, iDefines + aOffset + size, size_t(iDefinesUsed - aOffset - size));
    iDefinesUsed -= size;
    std::memset(iDefines + iDefinesUsed, 0, size_t(size));
    --iDefineCount;
}

void CTestScriptEngine::Define(const char* aName, const char* aValue) {
    int32_t nameLength = 0;
    const char* name = NameStart(aName, nameLength);
    if (nameLength == 0) return;
    // With no value given, the text behind the name is used: "SPEED 50 " defines SPEED as "50".
    // The copy also lets aValue point into the area that is changed below.
    const std::string value = CleanValue(aValue ? aValue : name + nameLength);
    const int32_t size = nameLength + int32_t(value.size()) + 2;
    // The old entry of the same name still counts here. In a nearly full area a redefinition can
    // therefore be refused, and the old value stays.
    if (iDefinesUsed + size > KDefinesBytes) {
        WriteReport("<FONT COLOR=#FF0000><B>ERROR: No more room for defines (namespace full) while adding \"");
        WriteReport(std::string(name, size_t(nameLength)));
        WriteReport("\"</B></FONT>\r\n");
        return;
    }
    // A redefined name moves to the end of the area, which also changes its place in the table of
    // defines.
    const int32_t old = FindOffset(name, nameLength);
    if (old >= 0) RemoveAt(old);
    std::memcpy(iDefines + iDefinesUsed, name, size_t(nameLength));
    iDefines[iDefinesUsed + nameLength] = 0;
    std::memcpy(iDefines + iDefinesUsed + nameLength + 1, value.data(), value.size());
    iDefines[iDefinesUsed + size - 1] = 0;
    iDefinesUsed += size;
    ++iDefineCount;
}

void CTestScriptEngine::DefineNumber(const char* aName, int32_t aValue) {
    char text[16];
    // The longest number, -2147483648, takes 11 characters and the zero, which fits.
    std::snprintf(text, sizeof text, "%d", int(aValue));
    Define(aName, text);
}

void CTestScriptEngine::Undefine(const char* aName) {
    int32_t length = 0;
    const char* name = NameStart(aName, length);
    const int32_t at = length > 0 ? FindOffset(name, length) : -1;
    if (at >= 0) RemoveAt(at);
}

int32_t CTestScriptEngine::FindDefine(const char* aName, int32_t aReport) {
    int32_t length = 0;
    const char* name = NameStart(aName, length);
    const int32_t at = length > 0 ? FindOffset(name, length) : -1;
    if (aReport && iReport.IsOpen()) {
        if (at >= 0) {
            WriteReport("<FONT COLOR=#660000><B>");
            WriteReport(iDefines + at);
            WriteReport("=[");
            WriteReport(iDefines + at + std::strlen(iDefines + at) + 1);
            WriteReport("]</B></FONT><BR>\r\n");
        } else {
            WriteReport("<FONT COLOR=#660000><B>");
            WriteReport(std::string(name, size_t(length)));
            WriteReport("</B>=<I>undefined</I></FONT><BR>\r\n");
        }
    }
    return at >= 0 ? 1 : 0;
}

std::string CTestScriptEngine::LookupDefine(const char* aName, int32_t aReport) {
    if (!FindDefine(aName, aReport)) return std::string();
    int32_t length = 0;
    const char* name = NameStart(aName, length);
    const int32_t at = FindOffset(name, length);
    // Returned as a copy, since the next change of a define may move the value. An undefined name
    // and an empty value look the same here; FindDefine tells them apart.
    return std::string(iDefines + at + std::strlen(iDefines + at) + 1);
}

void CTestScriptEngine::InitDefines() {
    std::memset(iDefines, 0, sizeof iDefines);
    iDefinesUsed = 0;
    iDefineCount = 0;
    // A defined value loses its blanks: SPACE is made of "_" and then changed.
    Define("SPACE", "_");
    const int32_t space = FindOffset("SPACE", 5);
    // The value starts after five letters and a zero, at offset 6 of the entry. Changing the byte
    // in place keeps the length and passes by the trimming in Define.
    if (space >= 0) iDefines[space + 6] = ' ';
    Define("LOGFILE", "report.txt");
    DefineNumber("BUILDNR", KBuildNumber);
    CCanvas* screen = iEnvironment.Screen();
    DefineNumber("WIDTH", screen ? screen->Width() : 0);
    DefineNumber("HEIGHT", screen ? screen->Height() : 0);
    const int32_t model = CPDDevice::Instance().ModelId();
    if (model >= KSmartphoneFirst && model <= KSmartphoneLast) Define("SMARTPHONE", "");
}

// ---- the report ---------------------------------------------------------------------------------------------

void CTestScriptEngine::WriteReport(const char* aText) {
    if (!iReport.IsOpen() || !aText) return;
    // Two-byte text (a screen's captured text) goes into the page as UTF-8.
    if (aText[0] == '>' && aText[1] == '>') {
        const Tptr wide(aText);
        // One 16-bit unit takes at most three bytes in UTF-8, so 10 units get 31 bytes with the
        // zero; the text is then cut to its real length.
        std::string utf8(size_t(wide.Length()) * 3 + 1, '\0');
        wide.ToUtf8(utf8.data(), int32_t(utf8.size()));
        utf8.resize(std::strlen(utf8.c_str()));
        iReport.Write(utf8.data(), int32_t(utf8.size()));
        iReportBytes += int32_t(utf8.size());
        return;
    }
    const int32_t length = int32_t(std::strlen(aText));
    iReport.Write(aText, length);
    iReportBytes += length;
}

void CTestScriptEngine::OpenReport() {
    CloseReport();
    iReport.OpenWrite(CFileManager::GetFilePath(KFileReport));
    iReportBytes = 0;
}

void CTestScriptEngine::CloseReport() { iReport.Close(); }

void CTestScriptEngine::FlushReport() {
    // iReportBytes counts what was written since the report was opened or last flushed, so an
    // unchanged report is not reopened.
    if (iReportBytes == 0 || !iReport.IsOpen()) return;
    iReport.Close();
    iReport.OpenWrite(CFileManager::GetFilePath(KFileReport), nullptr, true);
    iReportBytes = 0;
}

void CTestScriptEngine::WriteDefinesTable() {
    WriteReport("\r\n<TABLE BORDER=1>");
    for (int32_t at = 0; at < iDefinesUsed;) {
        const char* name = iDefines + at;
        const char* value = name + std::strlen(name) + 1;
        WriteReport("<TR><TD>");
        WriteReport(name);
        WriteReport("</TD><TD>");
        if (*value) {
            WriteReport("[");
            WriteReport(value);
            WriteReport("]");
        } else {
            WriteReport("<FONT COLOR=#CCCCCC>defined</FONT>");
        }
        WriteReport("</TD></TR>\r\n");
        at = int32_t(value - iDefines) + int32_t(std::strlen(value)) + 1;
    }
    WriteReport("\r\n</TABLE><BR>");
}

// ---- the input file -----------------------------------------------------------------------------------------

void CTestScriptEngine::OpenInputFile(const char* aName) {
    // The old file is closed even when no new name is given, so an empty name just ends the input
    // and later reads answer -1.
    iInput.Close();
    if (!aName || !*aName) return;
    Tbuf<512> name;
    name.CopyZ(aName);
    Tbuf<512> path;
    CFileManager::ResolveFile(26, name, &path);
    iInput.Open(path);
}

int32_t CTestScriptEngine::ReadInputLine(char* aBuffer, int32_t aCapacity) {
    if (!iInput.IsOpen() || !aBuffer || aCapacity <= 0) return -1;
    return iInput.ReadLine(aBuffer, aCapacity);
}

// ---- the name store -----------------------------------------------------------------------------------------

int32_t CTestScriptEngine::StoreNamePair(const char* aName, char aSeparator, const char* aText) {
    const std::string name = aName ? aName : "";
    const std::string text = aText ? aText : "";
    // Four spare bytes cover the separator and the zero and leave the end of the block zero:
    // "Exit", '=' and "12" ask for 10 bytes and use 8.
    const int32_t needed = int32_t(name.size() + text.size()) + 4;
    int32_t capacity = iNamesCapacity;
    while (iNamesUsed + needed > capacity) capacity += KNameStoreStep;
    if (capacity != iNamesCapacity) {
        char* grown = static_cast<char*>(std::realloc(iNames, size_t(capacity)));
        // The old block is still valid when realloc fails. Nothing is stored, and the offset
        // returned reads as an empty text.
        if (!grown) return iNamesUsed;
        std::memset(grown + iNamesCapacity, 0, size_t(capacity - iNamesCapacity));
        iNames = grown;
        iNamesCapacity = capacity;
    }
    const int32_t offset = iNamesUsed;
    std::string entry = name;
    if (aSeparator) entry += aSeparator;
    entry += text;
    std::memcpy(iNames + offset, entry.c_str(), entry.size() + 1);
    iNamesUsed += int32_t(entry.size()) + 1;
    // An offset is returned and not a pointer, because growing the store may move it.
    return offset;
}

int32_t CTestScriptEngine::StoreName(const char* aText) { return StoreNamePair(aText, 0, ""); }

const char* CTestScriptEngine::NameAt(int32_t aOffset) const {
    // Checking against the capacity is enough, as the bytes behind the last entry are kept zero.
    if (!iNames || aOffset < 0 || aOffset >= iNamesCapacity) return "";
    return iNames + aOffset;
}

void CTestScriptEngine::ClearNameStore() {
    if (iNames) std::memset(iNames, 0, size_t(iNamesCapacity));
    iNamesUsed = 0;
}

void CTestScriptEngine::AppendEntry(const char* aName, const char* aData, const char* aValue) {
    // Just the first character of aData is used, as the separator; ":x" between "a" and "1" stores
    // "a:1".
    StoreNamePair(aName, aData && *aData ? aData[0] : '=', aValue);
}

const char* CTestScriptEngine::TextAt(int32_t* aPosition) { return NameAt(aPosition ? *aPosition : -1); }
