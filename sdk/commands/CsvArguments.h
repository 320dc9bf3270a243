// CCsvArguments: the record of one message of the external command
// interface, built field by field or parsed from text.
//
// Text: fields each followed by the separator ("|"), the last one too;
// characters after the last separator are no field. A leading UTF-8 byte
// order mark is skipped. A field is cut to its first 255 bytes; a field that
// holds a multi-byte UTF-8 sequence becomes the system's two-byte text
// (">>..."), up to the first byte that is no UTF-8; plain bytes stay as they
// are. Records of up to 1023 bytes and 31 fields use no heap memory.
//
// After Parse each field is stored NUL-terminated in the text buffer; the
// field pointers stay valid until the next Clear, AppendField, Reserve or
// Parse.
#pragma once
#include <cstdint>

#include "sdk/commands/SdkInterfaces.h"

class CCsvArguments : public MArguments {
public:
    static constexpr int32_t KInlineText = 1024;
    static constexpr int32_t KInlineFields = 32;
    static constexpr int32_t KFieldBytes = 255;  // a field's bytes kept from the text
    static constexpr int32_t KHeapStart = 2048;
    static constexpr int32_t KHeapStep = 1024;

    // aConvertInCopy: Parse reads from a copy of the text (the reader always
    // does, since a converted field can be longer than its text; the flag
    // is kept as the record was made).
    CCsvArguments(char aSeparator, int32_t aConvertInCopy);
    ~CCsvArguments() override;
    CCsvArguments(const CCsvArguments&) = delete;
    CCsvArguments& operator=(const CCsvArguments&) = delete;

    void Clear() override;
    int32_t AppendField(const char* aText) override;
    char* Text() override { return iHeapText ? iHeapText : iInlineText; }
    void Parse() override;
    int32_t FieldCount() override { return iFieldCount; }
    const char* Field(int32_t aIndex) override;
    int32_t Reserve(int32_t aBytes) override;

    // The size of the text buffer in bytes (the inline one or the heap one).
    int32_t Capacity() const { return iHeapText ? iHeapCapacity : KInlineText; }
    bool UsesHeapText() const { return iHeapText != nullptr; }
    bool UsesHeapFields() const { return iHeapFields != nullptr; }

private:
    // Makes the text buffer at least aBytes long, keeping its first aKeep
    // bytes: false when memory runs out.
    bool GrowText(int32_t aBytes, int32_t aKeep);
    char** Fields() { return iHeapFields ? iHeapFields : iInlineFields; }

    int32_t iConvertInCopy;
    char iInlineText[KInlineText] = {};
    char* iHeapText = nullptr;
    int32_t iHeapCapacity = 0;
    char* iCopy = nullptr;  // the text being parsed
    char* iInlineFields[KInlineFields] = {};
    char** iHeapFields = nullptr;
    int32_t iHeapFieldsBytes = 0;
    int32_t iFieldCount = 0;
    char iSeparator;
    int32_t iLength = 0;  // bytes of the record text built by AppendField
};
