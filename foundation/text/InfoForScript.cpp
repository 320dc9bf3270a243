#include "foundation/text/InfoForScript.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/text/Tdes.h"

namespace {

const CLuaProperties* gInUse = nullptr;

}  // namespace

const CLuaProperties* PropertiesInUse() { return gInUse; }

CInfoForScript::CInfoForScript(const CLuaProperties* aProperties) {
    gInUse = aProperties;
    iText = static_cast<char*>(std::calloc(KStep, 1));
    iCapacity = iText ? KStep : 0;
}

CInfoForScript::~CInfoForScript() { std::free(iText); }

void CInfoForScript::Clear() {
    if (iText) std::memset(iText, 0, size_t(iCapacity));
    iLength = 0;
}

void CInfoForScript::Terminate() {
    if (iText) iText[iLength] = 0;
}

void CInfoForScript::Append(const char* aBytes, int32_t aLength) {
    if (!iText || aLength <= 0) return;
    int32_t capacity = iCapacity;
    while (iLength + aLength + 1 > capacity) capacity += KStep;
    if (capacity != iCapacity) {
        char* grown = static_cast<char*>(std::realloc(iText, size_t(capacity)));
        if (!grown) return;
        std::memset(grown + iCapacity, 0, size_t(capacity - iCapacity));
        iText = grown;
        iCapacity = capacity;
    }
    std::memcpy(iText + iLength, aBytes, size_t(aLength));
    iLength += aLength;
    iText[iLength] = 0;
}

void CInfoForScript::AppendZ(const char* aText) {
    if (aText) Append(aText, int32_t(std::strlen(aText)));
}

namespace {

// Whether an 8-bit text is UTF-8 already: well formed, with at least one
// sequence of several bytes (the system's own 8-bit letters beyond ASCII
// almost never are, a letter followed by one from 0x80 to 0xBF).
bool IsUtf8Already(const char* aText) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(aText);
    const int32_t length = int32_t(std::strlen(aText));
    bool multiByte = false;
    for (int32_t at = 0; at < length;) {
        if (bytes[at] < 0x80) {
            ++at;
            continue;
        }
        uint32_t code = 0;
        const int32_t count = DecodeUtf8Char(code, bytes + at, length - at);
        if (count < 2) return false;
        multiByte = true;
        at += count;
    }
    return multiByte;
}

bool IsPlainAscii(const char* aText) {
    for (const char* c = aText; *c; ++c) {
        if (uint8_t(*c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

void CInfoForScript::WriteString(const char* aName, const char* aText) {
    AppendZ(aName);
    AppendZ("=S=");
    const char* text = aText ? aText : "";
    const bool twoByte = text[0] == '>' && text[1] == '>';
    if (twoByte || (!IsPlainAscii(text) && !IsUtf8Already(text))) {
        // Two-byte text and 8-bit letters beyond ASCII go out as UTF-8; a
        // text a screen wrote as UTF-8 already stays as it is (read as
        // 8-bit letters it would come out encoded twice).
        const Tptr readable(text);
        const int32_t size = readable.Length() * 3 + 1;
        char* utf8 = static_cast<char*>(std::malloc(size_t(size)));
        if (utf8) {
            utf8[0] = 0;
            readable.ToUtf8(utf8, size);
            AppendZ(utf8);
            std::free(utf8);
        }
    } else {
        AppendZ(text);
    }
    AppendZ("\n");
}

void CInfoForScript::WriteInt(const char* aName, int32_t aValue) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", int(aValue));
    AppendZ(aName);
    AppendZ("=I=");
    AppendZ(number);
    AppendZ("\n");
}

void CInfoForScript::WriteBool(const char* aName, int32_t aValue) {
    AppendZ(aName);
    AppendZ(aValue ? "=B=true\n" : "=B=false\n");
}

void CInfoForScript::WriteMarker(const char* aName) {
    AppendZ(aName);
    AppendZ("=T=");
}

void CInfoForScript::NewLine() { AppendZ("\n"); }
