// The writer through which the environment describes its state to test
// scripts: each value becomes one line of the name, a type marker ("=S="
// text, "=I=" integer, "=B=" boolean, "=T=" section marker) and the value.
#pragma once
#include <cstdint>

class CInfoForScript {
public:
    virtual ~CInfoForScript() = default;
    virtual void WriteString(const char* aName, const char* aText) = 0;
    virtual void WriteInt(const char* aName, int32_t aValue) = 0;
    virtual void WriteBool(const char* aName, int32_t aValue) = 0;
    virtual void WriteMarker(const char* aName) = 0;
    virtual void NewLine() = 0;
};
