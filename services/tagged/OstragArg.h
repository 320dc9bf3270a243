// Binary tagged messages: self-describing values (null, boolean, integers
// of four widths, text, byte buffers, keyed tables and lists) nesting to any
// depth. COstragArg is the value, its builder and its reader, and it codes
// the wire form. All numbers on the wire are big-endian.
//
//   0x0F          null               0xC0 0xC1    false, true
//   0xC2 0xC3     integer, 1 byte    0xC4 0xC5    integer, 2 bytes
//   0xC6 0xC7     integer, 4 bytes   0xC8 0xC9    integer, 8 bytes
//                 (the low tag bit is the sign; the bytes are the magnitude)
//   0x40..0x7F    text: a 14-bit byte length (low tag bits, next byte), UTF-8
//   0x80..0xBF    byte buffer: a 14-bit length, the bytes
//   0x10..0x17    table of 0 to 7 items; 0x18..0x1F and a byte: up to 2,047
//   0x20..0x2F    list, the same two count forms
// Items of a table carry a key byte before their tag; list items do not.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "services/common/ByteBuffer.h"
#include "services/common/ObjectContainer.h"

class TXMsgArgument;

class COstragArg : public CObjectContainer {
public:
    enum TType : uint8_t {
        ENull = 0, EBool = 1, EInt8 = 2, EInt16 = 3, EInt32 = 4, EInt64 = 5, EText = 6, EBuffer = 7, ETable = 8,
        EList = 9
    };
    static constexpr int32_t KMaxBytes = 16383;   // of a text or buffer on the wire (14 bits)
    static constexpr int32_t KMaxItems = 2047;    // of a container on the wire (11 bits)
    // Containers nest at most this deep; deeper input is refused rather than
    // followed down the stack.
    static constexpr int32_t KMaxDepth = 64;

    COstragArg() = default;
    ~COstragArg() override { Clear(); }

    // ---- readers (an argument that holds nothing reads as null)
    uint8_t Key() const { return iKey; }
    void SetKey(uint8_t aKey) { iKey = aKey; }
    uint8_t Type() const { return iType; }
    bool IsInteger() const { return iType >= EInt8 && iType <= EInt64; }
    // Types 2 to 4; 0 for any other.
    int32_t IntValue() const { return iType >= EInt8 && iType <= EInt32 ? iValue : 0; }
    // Types 2 to 5; 0 for any other.
    int64_t Int64Value() const;
    bool BoolValue() const { return iType == EBool && iValue != 0; }
    // A buffer's bytes; null without storage.
    const uint8_t* Data() const;
    // A buffer's length, a container's item count; 0 without storage.
    int32_t Count() const;
    int32_t Capacity() const;
    // The value word is zero: null, false, integer zero, no storage.
    bool IsEmpty() const;
    // A text's UTF-8 bytes; empty for other types.
    Tptr TextUtf8() const;
    // A text in the system's text form (cut to aOut's capacity).
    void GetText(Tdes& aOut) const;
    // The item slot of a table or list below its capacity; null otherwise.
    COstragArg* ItemAt(int32_t aIndex);
    const COstragArg* ItemAt(int32_t aIndex) const;
    // The first used item of a table with that key; null when none and for
    // anything that is not a table.
    COstragArg* FindByKey(uint8_t aKey);
    const COstragArg* FindByKey(uint8_t aKey) const;

    // ---- builders (each first releases what the argument held); the int32
    // results are 1 done, 0 refused or out of memory (the argument empty)
    int32_t CreateContainer(uint8_t aType, int32_t aCapacity);
    int32_t CreateTable(int32_t aCapacity) { return CreateContainer(ETable, aCapacity); }
    int32_t CreateList(int32_t aCapacity) { return CreateContainer(EList, aCapacity); }
    // The next free slot of a container (its count raised), or null.
    COstragArg* AppendItem();
    // In a table: replaces the item with that key by a deep copy (the key
    // kept), else appends the copy under the key; in a list always appends.
    // Nothing happens without a free slot.
    void SetItem(uint8_t aKey, const COstragArg& aArgument);
    void SetBoolItem(uint8_t aKey, bool aValue);
    void SetInt8Item(uint8_t aKey, int32_t aValue);
    void SetInt16Item(uint8_t aKey, int32_t aValue);
    void SetInt32Item(uint8_t aKey, int32_t aValue);
    void SetInt64Item(uint8_t aKey, int64_t aValue);
    void SetNullItem(uint8_t aKey);
    void SetTextItem(uint8_t aKey, const char* aText);
    void SetTextItem(uint8_t aKey, const Tdes& aText);
    void SetBufferItem(uint8_t aKey, const void* aBytes, int32_t aLength);
    // The narrowest type: -255..255 type 2, -65,535..65,535 type 3, 32 bits
    // type 4, else type 5.
    void SetIntegerItem(uint8_t aKey, int64_t aValue);

    void SetNull() { Clear(); }
    void SetBool(bool aValue);
    // A value of exactly that integer type (2 to 5); one that does not fit
    // the type's width takes the narrowest type that holds it.
    void SetInteger(uint8_t aType, int64_t aValue);
    void SetInteger(int64_t aValue);  // the narrowest type
    // 8-bit system text (bytes from 0x80 are Latin-1 characters); refused
    // (argument unchanged) beyond 16,383 characters.
    int32_t SetText(const char* aText);
    int32_t SetText(const Tdes& aText);
    int32_t SetTextUtf8(const void* aBytes, int32_t aLength);
    // A buffer beyond 16,383 bytes cannot be written and is refused.
    int32_t SetBuffer(const void* aBytes, int32_t aLength);
    // A deep copy; a null aOther leaves the argument cleared. 0 when memory ran out.
    int32_t CopyFrom(const COstragArg* aOther);
    void Clear();

    // ---- the wire form
    // Reads one value (with its key byte unless aWithoutKey): the position
    // after it, or null (the argument cleared) on a fault or an empty input.
    const uint8_t* Decode(const uint8_t* aData, int32_t aLength, bool aWithoutKey);
    // As Decode without key byte; with a length of 0, aData unchanged.
    const uint8_t* DecodeValue(const uint8_t* aData, int32_t aLength);
    // Appends the encoding: 1, or 0 when memory ran out or a value cannot be
    // written (a buffer beyond 16,383 bytes, more than 2,047 items, nesting
    // beyond 64); the array is then as it was.
    int32_t Encode(TByteBuffer& aOut, bool aWithKey) const;
    // Encodes into aBuffer when it fits: the position after the copy, else
    // aBuffer with nothing written.
    uint8_t* EncodeToBuffer(uint8_t* aBuffer, int32_t aCapacity, bool aWithKey) const;
    // Without key byte into aLength bytes: the bytes written, 0 when it did not fit.
    int32_t EncodeInPlace(uint8_t* aBuffer, int32_t& aLength) const;
    // A boolean, an integer of types 2 to 4, a text or a buffer into XMsg
    // argument types 0, 1, 2 and 7: 1; other types 0 (aOut untouched).
    int32_t ToXMsgArgument(TXMsgArgument& aOut) const;

private:
    struct TBlock;
    struct TContainer;
    const TContainer* Container() const;
    TContainer* Container();
    int32_t SetBytes(uint8_t aType, const void* aBytes, int32_t aLength);
    COstragArg* SlotForKey(uint8_t aKey);
    const uint8_t* DecodeAt(const uint8_t* aData, const uint8_t* aEnd, bool aWithoutKey, int32_t aDepth);
    int32_t EncodeAt(TByteBuffer& aOut, bool aWithKey, int32_t aDepth) const;
    int32_t CopyAt(const COstragArg* aOther, int32_t aDepth);

    uint8_t iKey = 0;
    uint8_t iType = ENull;
    int32_t iValue = 0;         // boolean and the integers of types 2 to 4
    void* iStorage = nullptr;   // everything else, owned
};

// A whole message (a request envelope, a reply, a bundle of several).
class COstragMsg : public COstragArg {
public:
    COstragMsg() = default;
};
