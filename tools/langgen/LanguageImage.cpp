#include "tools/langgen/LanguageImage.h"

#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <set>

#include "device/language/StringNames.h"
#include "foundation/text/Tdes.h"

namespace langgen {
namespace {

std::string Unescape(const std::string& aText, bool& aOk) {
    std::string out;
    aOk = true;
    for (size_t i = 0; i < aText.size(); ++i) {
        if (aText[i] != '\\') {
            out += aText[i];
            continue;
        }
        if (++i == aText.size()) {
            aOk = false;
            break;
        }
        switch (aText[i]) {
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case '\\': out += '\\'; break;
            default: aOk = false; out += aText[i]; break;
        }
    }
    return out;
}

// The bytes of the 8-bit set for a code point, or -1: Latin-1 with four
// slots given to other letters.
int ByteOfCodePoint(uint32_t aCodePoint) {
    switch (aCodePoint) {
        case 0x20AC: return 0x80;
        case 0x0131: return 0xA7;
        case 0x0141: return 0xBD;
        case 0x0142: return 0xBE;
        case 0x80: case 0xA7: case 0xBD: case 0xBE: return -1;
        default: return aCodePoint < 256 ? int(aCodePoint) : -1;
    }
}

// Bytes that the fonts draw as accent marks (171 to 175) and the degree
// sign (186): a text must not hold them as characters.
bool IsReservedByte(int aByte) { return (aByte >= 171 && aByte <= 175) || aByte == 186; }

} // namespace

TTextTable ReadTable(const std::string& aPath, std::vector<std::string>& aErrors) {
    TTextTable table;
    std::ifstream in(aPath);
    if (!in) {
        aErrors.push_back("cannot read " + aPath);
        return table;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::string where = aPath + ":" + std::to_string(number) + ": ";
        size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) {
            aErrors.push_back(where + "expected name<TAB>text");
            continue;
        }
        bool ok;
        std::string name = line.substr(0, tab);
        std::string value = Unescape(line.substr(tab + 1), ok);
        if (!ok) aErrors.push_back(where + "bad escape");
        if (!table.emplace(name, value).second) aErrors.push_back(where + name + " appears twice");
    }
    return table;
}

bool ToSystemText(const std::string& aUtf8, std::string& aOut, std::string& aReason) {
    std::vector<uint32_t> codePoints;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(aUtf8.data());
    for (size_t pos = 0; pos < aUtf8.size();) {
        uint32_t cp = 0;
        int32_t count = DecodeUtf8Char(cp, bytes + pos, int32_t(aUtf8.size() - pos));
        if (count <= 0) {
            aReason = "not UTF-8";
            return false;
        }
        if (cp < 32 && cp != '\n') {
            aReason = "a control character";
            return false;
        }
        codePoints.push_back(cp);
        pos += size_t(count);
    }
    bool eightBit = true;
    for (uint32_t cp : codePoints) {
        int byte = ByteOfCodePoint(cp);
        if (byte >= 0 && IsReservedByte(byte)) {
            aReason = "a character the fonts draw as an accent mark or degree sign";
            return false;
        }
        if (byte < 0) eightBit = false;
    }
    aOut.clear();
    if (eightBit) {
        for (uint32_t cp : codePoints) aOut += char(ByteOfCodePoint(cp));
        if (aOut.size() >= 2 && aOut[0] == '>' && aOut[1] == '>') {
            aReason = "an 8-bit text starting with \">>\" would be read as two-byte text";
            return false;
        }
        return true;
    }
    aOut = ">>";
    for (uint32_t cp : codePoints) {
        const uint16_t code = EncodeWideChar(cp);
        if (code == EncodeWideChar('?') && cp != '?') {
            aReason = "a character the system cannot store";
            return false;
        }
        aOut += char(code & 0xFF);
        aOut += char(code >> 8);
    }
    return true;
}

bool FormatConversions(const std::string& aText, std::string& aConversions) {
    aConversions.clear();
    for (size_t i = 0; i < aText.size(); ++i) {
        if (aText[i] != '%') continue;
        if (++i < aText.size() && aText[i] == '%') continue;
        while (i < aText.size() && (aText[i] == '+' || aText[i] == '0')) ++i;
        while (i < aText.size() && aText[i] >= '0' && aText[i] <= '9') ++i;
        if (i >= aText.size()) return false;
        const char c = aText[i];
        if (c != 'd' && c != 'u' && c != 'x' && c != 'X' && c != 'c' && c != 's') return false;
        aConversions += c;
    }
    return true;
}

bool IsDateFormat(const std::string& aText) {
    for (size_t i = 0; i < aText.size(); ++i) {
        if (aText[i] != '%') continue;
        if (++i < aText.size() && aText[i] == '0') ++i;
        if (i >= aText.size() || std::string("dmyMWw").find(aText[i]) == std::string::npos) return false;
    }
    return true;
}

TBytes BuildImage(const std::vector<std::string>& aTexts) {
    TBytes image{uint8_t(2), 0, uint8_t(aTexts.size() >> 8), uint8_t(aTexts.size())};
    for (const std::string& text : aTexts) {
        image.insert(image.end(), text.begin(), text.end());
        image.push_back(0);
    }
    return image;
}

TBytes BuildEventPhrases(const TTextTable& aPhrases, std::vector<std::string>& aErrors) {
    constexpr int32_t KLastCode = 2047;
    std::vector<std::string> texts;
    for (const auto& [name, phrase] : aPhrases) {
        char* end = nullptr;
        const long code = std::strtol(name.c_str(), &end, 10);
        if (name.empty() || *end != 0 || code < 1 || code > KLastCode) {
            aErrors.push_back(name + ": not an event code from 1 to 2047");
            continue;
        }
        std::string text, reason;
        if (!ToSystemText(phrase, text, reason)) {
            aErrors.push_back(name + ": " + reason);
            continue;
        }
        if (text.find('%') != std::string::npos) {
            aErrors.push_back(name + ": a phrase is no format text");
            continue;
        }
        if (int32_t(texts.size()) <= code) texts.resize(size_t(code) + 1);
        texts[size_t(code)] = text;
    }
    return BuildImage(texts);
}

TBytes BuildLanguage(const TTextTable& aTexts, const TTextTable& aSignatures, std::vector<std::string>& aErrors) {
    std::vector<std::string> texts(KStringNameCount);
    std::set<std::string> names;
    for (int32_t i = 0; i < KStringNameCount; ++i) {
        if (const char* name = StringName(i)) names.insert(name);
    }
    for (const auto& [name, text] : aTexts) {
        if (!names.count(name)) aErrors.push_back(name + ": no string has this name");
    }
    for (const auto& [name, signature] : aSignatures) {
        if (!names.count(name)) aErrors.push_back(name + ": a signature for no string");
    }
    for (int32_t i = 0; i < KStringNameCount; ++i) {
        const char* name = StringName(i);
        if (!name) continue;
        auto found = aTexts.find(name);
        if (found == aTexts.end()) {
            aErrors.push_back(std::string(name) + ": no text");
            continue;
        }
        const std::string& text = found->second;
        std::string conversions;
        auto signature = aSignatures.find(name);
        const bool isFormat = text.find('%') != std::string::npos;
        if (signature != aSignatures.end() && signature->second == "date") {
            if (!IsDateFormat(text)) aErrors.push_back(std::string(name) + ": not a date format (%d %m %y %M %W %w)");
        } else if (!FormatConversions(text, conversions)) {
            aErrors.push_back(std::string(name) + ": a \"%\" that the formatter does not know");
        } else if (signature != aSignatures.end()) {
            const std::string expected = signature->second == "-" ? std::string() : signature->second;
            if (conversions != expected) {
                aErrors.push_back(std::string(name) + ": conversions \"" + conversions + "\" where its callers pass \"" +
                                  expected + "\"");
            }
        } else if (isFormat) {
            // A text that no caller formats would show its "%" signs.
            aErrors.push_back(std::string(name) + ": a \"%\" in a text that is not a format");
        }
        std::string reason;
        if (!ToSystemText(text, texts[size_t(i)], reason)) aErrors.push_back(std::string(name) + ": " + reason);
    }
    return BuildImage(texts);
}

std::string BuildListing(const TTextTable& aTexts) {
    std::string out =
        "English texts of the language tables: string number, string name, text.\n"
        "Generated by langgen from device/language/data/english.txt; do not edit.\n"
        "A line break within a text is shown as \\n.\n\n";
    for (int32_t i = 0; i < KStringNameCount; ++i) {
        const char* name = StringName(i);
        if (!name) continue;
        auto found = aTexts.find(name);
        std::string text = found == aTexts.end() ? std::string() : found->second;
        std::string shown;
        for (char c : text) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
        char number[16];
        std::snprintf(number, sizeof(number), "%4d", int(i));
        std::string line = std::string(number) + "  " + name;
        if (!shown.empty()) {
            if (line.size() < 48) line.resize(48, ' ');
            else line += "  ";
        }
        out += line + shown + "\n";
    }
    return out;
}

TBytes BuildPseudoLanguage() {
    std::vector<std::string> texts(KStringNameCount);
    for (int32_t i = 0; i < KStringNameCount; ++i) {
        if (const char* name = StringName(i)) texts[size_t(i)] = name;
    }
    return BuildImage(texts);
}

} // namespace langgen
