// The tag-length-value coding of the reflection configuration file: numbers
// are unsigned LEB128 (seven bits a byte, least significant first, at most
// 32 bits kept); a container is its tag, the length of its content and the
// elements of the content; a value element its tag and its value coded by
// the type the schema gives the tag. The parser walks the tree and reports
// every element to its callbacks; what an element means is theirs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace TLV {

class buffer {
public:
    buffer() = default;
    buffer(const uint8_t* aBytes, uint32_t aLength) { Assign(aBytes, aLength); }
    virtual ~buffer() = default;
    void Assign(const uint8_t* aBytes, uint32_t aLength) { iBytes.assign(aBytes, aBytes + aLength); iCursor = 0; }

    // The next number; 0 at the end, or when the data ends inside it.
    uint32_t ReadVarint();
    // The same, false when the data ended before the number's last byte.
    bool ReadVarint(uint32_t& aValue);
    // A length (cut to the bytes left), then that many bytes.
    std::string ReadString();
    // A length, then the cursor moves that far, never past the end.
    void Skip();
    // A length that must be 8 (16), then the 32-bit little-endian words:
    // true. Another length is skipped (false); too few bytes leave the
    // cursor at the end (false).
    bool Read8Bytes(uint32_t aWords[2]) { return ReadWords(aWords, 2); }
    bool Read16Bytes(uint32_t aWords[4]) { return ReadWords(aWords, 4); }

    uint32_t Cursor() const { return iCursor; }
    void SetCursor(uint32_t aCursor) { iCursor = aCursor < Size() ? aCursor : Size(); }
    uint32_t Size() const { return uint32_t(iBytes.size()); }
    uint32_t Left() const { return Size() - iCursor; }
    bool AtEnd() const { return iCursor >= Size(); }

protected:
    std::vector<uint8_t> iBytes;
    uint32_t iCursor = 0;

private:
    bool ReadWords(uint32_t* aWords, uint32_t aCount);
};

// The whole of a file. A file above KMaxFileSize is not read: the
// configuration it would be is far smaller, and nothing outside should make
// the navigator hold what it likes.
class CFileBuffer : public buffer {
public:
    static constexpr uint32_t KMaxFileSize = 1u << 20;
    enum TLoad { ELoaded, ENoFile, ETooLarge, EReadFailed, EWritableByOthers };
    // With aPrivate, a file that other users may write is not read either:
    // whoever can write it decides what it says.
    TLoad Load(const char* aOsPath, bool aPrivate = false);
};

enum TElementKind : uint8_t { ERaw = 0, EValue = 1, EContainer = 2, ETyped = 3 };
enum TValueType : uint8_t {
    ENone = 0, EString = 1, EUnsigned = 2, ESigned = 3, EEightBytes = 4, ESixteenBytes = 5, EBool = 6,
    EEnumeration = 7, ESkipped = 8
};

struct TSchemaEntry {
    uint32_t iTag;
    const char* iName;
    TElementKind iKind;
    TValueType iType;
};

// The 45 elements of the reflection configuration schema.
const TSchemaEntry* Schema();
int32_t SchemaSize();

class parser {
public:
    // Containers nested deeper than this end the parse: a file is a short
    // tree, and every level is a frame of the parser's stack.
    static constexpr int32_t KMaxDepth = 32;

    parser(buffer& aBuffer, const TSchemaEntry* aSchema, int32_t aSchemaSize)
        : iBuffer(aBuffer), iSchema(aSchema), iSchemaSize(aSchemaSize) {}
    virtual ~parser() = default;

    // The root element: the answer of its container's reading.
    bool Parse();

    virtual void ContainerStart(uint32_t, const TSchemaEntry&) {}
    virtual void ContainerEnd(uint32_t, uint32_t, const TSchemaEntry&) {}
    virtual void String(uint32_t, const TSchemaEntry&, const std::string&) {}
    virtual void Unsigned(uint32_t, const TSchemaEntry&, uint32_t) {}
    virtual void Signed(uint32_t, const TSchemaEntry&, uint32_t) {}
    virtual void Bool(uint32_t, const TSchemaEntry&, bool) {}
    virtual void EightBytes(uint32_t, const TSchemaEntry&, const uint32_t*) {}
    virtual void SixteenBytes(uint32_t, const TSchemaEntry&, const uint32_t*) {}
    virtual void Enumeration(uint32_t, const TSchemaEntry&, uint32_t) {}
    virtual void Unknown(uint32_t) {}

    const TSchemaEntry& Lookup(uint32_t aTag) const;

private:
    bool ParseContainer(uint32_t aStart, const TSchemaEntry& aEntry, uint32_t aLimit, int32_t aDepth);
    bool ParseValue(uint32_t aOffset, const TSchemaEntry& aTarget, TValueType aType);
    bool ReadNumbers(uint32_t aOffset, const TSchemaEntry& aTarget, bool aSigned);

    buffer& iBuffer;
    const TSchemaEntry* iSchema;
    int32_t iSchemaSize;
};

} // namespace TLV
