#include "tools/sfscript/SfScript.h"

#include "foundation/text/StringPool.h"
#include "tasks/script/ScriptElements.h"

namespace sfscript {

namespace {

class TToolHost : public MScriptParseHost {
public:
    int32_t RegisterText(const char* aText, int32_t aLength) override { return iPool.Add(aText, aLength, 1); }
    void AdjustImageRef(ScriptImageRef&) override {}
    CStringPool iPool{0};
};

}  // namespace

bool Describe(const std::string& aText, bool aRestricted, std::string& aOut) {
    TToolHost host;
    TScriptParser parser;
    parser.iHost = &host;
    parser.iRestricted = aRestricted ? 1 : 0;
    // The parser decodes values in place, so it reads a copy; the copy's own
    // terminating NUL ends the text (a NUL pushed on would reallocate it).
    std::string buffer = aText;
    TScriptList elements;
    TScriptError error;
    aOut.clear();
    if (!ParseScriptText(parser, buffer.data(), int32_t(aText.size()), elements, error)) {
        aOut = error.Describe() + "\n";
        return false;
    }
    // An empty script (or white space alone) parses, as the navigator runs
    // it: to nothing. Said in words, so that no output is never the answer.
    if (elements.empty()) aOut += "no elements\n";
    for (const auto& element : elements) element->Describe(aOut, 0);
    for (int32_t i = 0; i < host.iPool.Count(); ++i) {
        const int32_t id = host.iPool.Base() + i;
        aOut += "#" + std::to_string(id) + " \"" + host.iPool.At(id) + "\"\n";
    }
    if (error.iCode) aOut += "refused: " + error.Describe() + "\n";
    return true;
}

}  // namespace sfscript
