#include "app/environment/InfoForScript.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/text/Tdes.h"

namespace {

const char* const KPropertyNames[CLuaProperties::KCount] = {
#include "app/environment/LuaPropertyNames.inc"
};

const CLuaProperties* gInUse = nullptr;

}  // namespace

CLuaProperties::CLuaProperties() {
    for (int32_t i = 0; i < KCount; ++i) iNames[i] = KPropertyNames[i];
}

const char* CLuaProperties::Name(int32_t aNumber) const {
    return aNumber >= 1 && aNumber <= KCount ? iNames[aNumber - 1] : nullptr;
}

const CLuaProperties& LuaProperties() {
    static const CLuaProperties builtIn;
    return gInUse ? *gInUse : builtIn;
}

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

void CInfoForScript::WriteString(const char* aName, const char* aText) {
    AppendZ(aName);
    AppendZ("=S=");
    const char* text = aText ? aText : "";
    if (text[0] == '>' && text[1] == '>') {
        // Two-byte text goes out as UTF-8.
        const Tptr wide(text);
        const int32_t size = wide.Length() * 3 + 1;
        char* utf8 = static_cast<char*>(std::malloc(size_t(size)));
        if (utf8) {
            utf8[0] = 0;
            wide.ToUtf8(utf8, size);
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
