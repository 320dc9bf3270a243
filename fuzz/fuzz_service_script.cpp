// Service-flow scripts (the online services' pages and the scripts other
// applications send) through the script parser, with and without the
// restricted tag set, and the element tree written out as sfscript does.
// An input with an odd first byte is spliced into a script that uses every
// element, at the place its second byte names, so that damage reaches the
// attribute readers and the content elements. An input whose first byte is
// 2 and whose rest is at most 64 bytes is a head (up to the first line
// feed, written once) and a pattern repeated after it into a script as
// long as a service may send (256 KB), each "#" of the pattern replaced
// with the repetition's number: inputs of a few bytes then reach the sizes
// where a parse slower than linear shows, as a timeout (the test run allows
// this target a few seconds an input). Otherwise the input is the script.
// fuzz-timeout: 5
// fuzz-runs: 3000
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "tasks/script/ScriptElements.h"
#include "tools/sfscript/SfScript.h"

namespace {

const char KBase[] =
    "<s id=\"SInitialLess\" re=\"A_2\" sea=\"m1\" cs=\"12\">"
    "<m id=\"m1\" tt=\"Menu\" bt=\"T\" bct='B' clt=\"Back\" a=\"stop\">"
    "<mi id=\"1\" t=\"One\" i=\"-3:0\" ali=\"1:2\" alc=\"ee\" alt=\"Alt\" f=\"0\" st=\"1\" a=\"go:se\"/>"
    "<mi id=2 t=\"Two\" ir=\"x.bmp\" a=\"push:.ch\"/></m>"
    "<se id=\"se\" tt=\"List\" pr=\"P\" ct=\"C\" ca=\"back\" et=\"E\" a=\"go:r\"><lo id=\"3\" t=\"Three\" st=\"3\"/></se>"
    "<ch id=\"ch\" tt=\"Check\" dt=\"Done\" f=\"1\" a=\"go:i\"><lo id=\"7\" t=\"Seven\" i=\"0:0\"/></ch>"
    "<r id=\"r\" tt=\"Radio\" t=\"Pick\" dt=\"Ok\" lt=\"More\" la=\"stop\" sid=\"4\"><lo id=\"4\" t=\"Four\" a=\"go:i\"/></r>"
    "<i id=\"i\" tt=\"Name\" stt=\"Sub\" em=\"Err\" ia=\"2\" fmt=\"password\" mn=\"1\" mx=\"8\" iv=\"Ab\\\"c\" a=\"go:ms\"/>"
    "<ms id=\"ms\" tt=\"Msg\" rs=\"1\" ca=\"back\" bt=\"line\" er=\"1\" a=\"go:l\">Hello $(i) \xc3\xa9</ms>"
    "<l id=\"l\" tt=\"Where\" ng=\"1\" nf=\"0\" nh=\"2\" nm=\"0\" dn=\"1\" ca=\"stop\" a=\"go:mx\"/>"
    "<mx id=\"mx\" tt=\"Page\" t=\"Fin\" a=\"go:el\"><b>bold</b><msl id=\"1\" tt=\"x\">a || b</msl></mx>"
    "<el id=\"el\" ex=\"sv\" p=\"value\" ea=\"stop\" a=\"go:sdk\"/>"
    "<sdk id=\"sdk\" c=\"StartCustomUI|0|t|s|\" qb=\"0\" a=\"go:d\"/>"
    "<d id=\"d\" s=\"SPD_CD\" r=\"x\" ap=\"dd\" gm=\"gcd\" am=\"k\" iid=\"id\" dwt=\"T\" cf=\"a;b\" cc=\"1\" cs=\"5\" ca=\"stop\""
    " fa=\"stop\" a=\"stop\"/>"
    "</s><s id=\"after\"></s>";

// aHead, then aPattern repeated until the text holds at least
// KScriptMaxTextBytes, each "#" of a repetition replaced with its number
// (0 for the first). Written into the string's bytes a piece at a time: this
// file is built unoptimised with the engine's comparison hooks, where
// appending 256 KB byte by byte took twenty times as long as the two parses.
std::string RepeatedScript(const std::string& aHead, const std::string& aPattern) {
    std::string text = aHead;
    const size_t limit = size_t(KScriptMaxTextBytes);
    if (aPattern.empty() || text.size() >= limit) return text;
    struct TPiece {
        const char* iText;
        size_t iLength;
    };
    std::vector<TPiece> pieces;  // the pattern cut at its "#"s
    for (size_t from = 0;;) {
        const size_t hash = aPattern.find('#', from);
        const size_t end = hash == std::string::npos ? aPattern.size() : hash;
        pieces.push_back({aPattern.data() + from, end - from});
        if (hash == std::string::npos) break;
        from = hash + 1;
    }
    const size_t head = text.size();
    if (pieces.size() == 1) {
        // Every repetition is the same: the first is written, then doubled.
        const size_t repetitions = (limit - head + aPattern.size() - 1) / aPattern.size();
        const size_t body = repetitions * aPattern.size();
        text.resize(head + body);
        char* out = text.data() + head;
        std::memcpy(out, aPattern.data(), aPattern.size());
        for (size_t done = aPattern.size(); done < body; done *= 2) {
            std::memcpy(out + done, out, std::min(done, body - done));
        }
        return text;
    }
    // A repetition takes at most the pattern and ten digits a "#". Plain
    // pointers and a decimal counter counted up in place: in this build a
    // conversion of each number and a checked index cost more than the copies.
    text.resize(limit + aPattern.size() + 10 * (pieces.size() - 1));
    char* const out = text.data();
    const TPiece* const piece = pieces.data();
    const size_t count = pieces.size();
    char number[12];
    char* const last = number + sizeof number - 1;
    char* first = last;
    *last = '0';
    size_t used = head;
    while (used < limit) {
        std::memcpy(out + used, piece[0].iText, piece[0].iLength);
        used += piece[0].iLength;
        for (size_t i = 1; i < count; ++i) {
            const size_t digits = size_t(last - first) + 1;
            std::memcpy(out + used, first, digits);
            used += digits;
            std::memcpy(out + used, piece[i].iText, piece[i].iLength);
            used += piece[i].iLength;
        }
        char* digit = last;
        while (digit >= first && *digit == '9') *digit-- = '0';
        if (digit < first) *--first = '1';
        else ++*digit;
    }
    text.resize(used);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const bool checked = [] {
        std::string out;
        fuzz::ExpectBase(sfscript::Describe(KBase, false, out) && out.find("d id=\"d\"") != std::string::npos,
                         "the script with every element");
        return true;
    }();
    (void)checked;
    std::string text;
    if (aSize >= 2 && aSize <= 65 && aData[0] == 2) {
        const std::string rest(reinterpret_cast<const char*>(aData + 1), aSize - 1);
        const size_t feed = rest.find('\n');
        const std::string pattern = feed == std::string::npos ? rest : rest.substr(feed + 1);
        text = RepeatedScript(feed == std::string::npos ? std::string() : rest.substr(0, feed), pattern);
    } else if (aSize >= 2 && (aData[0] & 1)) {
        text = KBase;
        const size_t at = aData[1] * (text.size() - 1) / 255;
        text.insert(at, reinterpret_cast<const char*>(aData + 2), aSize - 2);
    } else {
        text.assign(reinterpret_cast<const char*>(aData), aSize);
    }
    std::string out;
    sfscript::Describe(text, false, out);
    sfscript::Describe(text, true, out);
    return 0;
}
