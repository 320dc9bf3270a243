// The writer through which the screens, the environment and the tracker
// describe their state to test scripts.
//
// Each value becomes one line: the name, a kind between two "=" ("S" text,
// "I" integer, "B" boolean) and the value, then "\n"; a group opens with its
// marker (the group name and "=T=", no line end) directly followed by its
// first line, and an empty line closes it. Texts are written as UTF-8.
//
// The names come from the record of property names (CLuaProperties,
// app/environment/InfoForScript.h); a writer made with a record makes it the
// one in use.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

class CLuaProperties;

class CInfoForScript : public CBase {
public:
    static constexpr int32_t KStep = 1024;

    // aProperties null: the built-in record.
    explicit CInfoForScript(const CLuaProperties* aProperties = nullptr);
    ~CInfoForScript() override;

    virtual void Clear();      // empty (zero-filled)
    virtual void Terminate();  // a zero after the text, not counted
    virtual void WriteString(const char* aName, const char* aText);
    virtual void WriteInt(const char* aName, int32_t aValue);
    virtual void WriteBool(const char* aName, int32_t aValue);
    virtual void WriteMarker(const char* aName);
    virtual void NewLine();

    // The text so far (NUL-terminated; "" without a buffer).
    const char* Text() const { return iText ? iText : ""; }
    int32_t Length() const { return iLength; }
    int32_t Capacity() const { return iCapacity; }

protected:
    // Appends aBytes bytes; the buffer grows by 1024 bytes at a time until
    // they fit with a byte to spare. When memory runs out they are dropped
    // and the buffer keeps what it had.
    void Append(const char* aBytes, int32_t aLength);
    void AppendZ(const char* aText);

private:
    char* iText = nullptr;
    int32_t iCapacity = 0;
    int32_t iLength = 0;
};

// The record of property names the last writer was made with (null before
// any, or when it was made without one).
const CLuaProperties* PropertiesInUse();
