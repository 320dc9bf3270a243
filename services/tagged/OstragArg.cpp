#include "services/tagged/OstragArg.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "foundation/active/Memory.h"
#include "services/xmsg/XMsgArgument.h"

// A text or buffer: its byte length and the bytes (a text with a NUL behind).
struct COstragArg::TBlock {
    int32_t iLength;
    uint8_t iBytes[1];
};

// A table or list: the used count, the capacity and the item slots.
struct COstragArg::TContainer {
    uint16_t iCount;
    uint16_t iCapacity;
    COstragArg* Items() { return reinterpret_cast<COstragArg*>(reinterpret_cast<uint8_t*>(this) + KItemsOffset); }
    const COstragArg* Items() const {
        return reinterpret_cast<const COstragArg*>(reinterpret_cast<const uint8_t*>(this) + KItemsOffset);
    }
    static constexpr size_t KItemsOffset = (sizeof(uint32_t) + alignof(COstragArg) - 1) / alignof(COstragArg) *
                                           alignof(COstragArg);
};

namespace {

bool IsContainerType(uint8_t aType) { return aType == COstragArg::ETable || aType == COstragArg::EList; }

// Appends the UTF-8 form of 8-bit text (bytes from 0x80 as Latin-1).
int32_t Latin1ToUtf8(const uint8_t* aText, int32_t aLength, TByteBuffer& aOut) {
    if (!aOut.Reserve(aOut.Length() + 2 * aLength)) return 0;
    for (int32_t i = 0; i < aLength; ++i) {
        const uint8_t c = aText[i];
        if (c < 0x80) {
            aOut.AppendByte(c);
        } else {
            aOut.AppendByte(uint8_t(0xC0 | (c >> 6)));
            aOut.AppendByte(uint8_t(0x80 | (c & 0x3F)));
        }
    }
    return 1;
}

// The longest prefix of at most aMax bytes that does not end inside a
// UTF-8 sequence.
int32_t CutUtf8(const uint8_t* aText, int32_t aLength, int32_t aMax) {
    if (aLength <= aMax) return aLength;
    int32_t cut = aMax;
    while (cut > 0 && (aText[cut] & 0xC0) == 0x80) --cut;
    return cut;
}

uint64_t ReadBigEndian(const uint8_t* aBytes, int32_t aCount) {
    uint64_t value = 0;
    for (int32_t i = 0; i < aCount; ++i) value = (value << 8) | aBytes[i];
    return value;
}

} // namespace

// ---- storage --------------------------------------------------------------------

const COstragArg::TContainer* COstragArg::Container() const {
    return IsContainerType(iType) ? static_cast<const TContainer*>(iStorage) : nullptr;
}

COstragArg::TContainer* COstragArg::Container() {
    return IsContainerType(iType) ? static_cast<TContainer*>(iStorage) : nullptr;
}

void COstragArg::Clear() {
    if (TContainer* container = Container()) {
        COstragArg* items = container->Items();
        for (int32_t i = 0; i < container->iCapacity; ++i) items[i].~COstragArg();
    }
    SysFree(iStorage);
    iStorage = nullptr;
    iKey = 0;
    iType = ENull;
    iValue = 0;
}

int32_t COstragArg::SetBytes(uint8_t aType, const void* aBytes, int32_t aLength) {
    if (aLength < 0) return 0;
    auto* block = static_cast<TBlock*>(SysAlloc(offsetof(TBlock, iBytes) + size_t(aLength) + 1));
    if (!block) {
        Clear();
        return 0;
    }
    block->iLength = aLength;
    if (aLength) std::memcpy(block->iBytes, aBytes, size_t(aLength));
    block->iBytes[aLength] = 0;
    Clear();
    iType = aType;
    iStorage = block;
    return 1;
}

// ---- readers ----------------------------------------------------------------------

int64_t COstragArg::Int64Value() const {
    if (iType == EInt64 && iStorage) return *static_cast<const int64_t*>(iStorage);
    return IntValue();
}

const uint8_t* COstragArg::Data() const {
    return iType == EBuffer && iStorage ? static_cast<const TBlock*>(iStorage)->iBytes : nullptr;
}

int32_t COstragArg::Count() const {
    if (!iStorage) return 0;
    if (const TContainer* container = Container()) return container->iCount;
    if (iType == EBuffer || iType == EText) return static_cast<const TBlock*>(iStorage)->iLength;
    return 0;
}

int32_t COstragArg::Capacity() const {
    const TContainer* container = Container();
    return container ? container->iCapacity : 0;
}

bool COstragArg::IsEmpty() const { return !iStorage && iValue == 0; }

Tptr COstragArg::TextUtf8() const {
    if (iType != EText || !iStorage) return Tptr();
    const TBlock* block = static_cast<const TBlock*>(iStorage);
    return Tptr(block->iBytes, block->iLength);
}

void COstragArg::GetText(Tdes& aOut) const {
    aOut.SetLength(0);
    if (iType != EText || !iStorage) return;
    Tptr view;
    aOut.CopyFromUtf8(view, reinterpret_cast<const char*>(static_cast<const TBlock*>(iStorage)->iBytes),
                      static_cast<const TBlock*>(iStorage)->iLength);
}

COstragArg* COstragArg::ItemAt(int32_t aIndex) {
    TContainer* container = Container();
    if (!container || aIndex < 0 || aIndex >= container->iCapacity) return nullptr;
    return container->Items() + aIndex;
}

const COstragArg* COstragArg::ItemAt(int32_t aIndex) const { return const_cast<COstragArg*>(this)->ItemAt(aIndex); }

COstragArg* COstragArg::FindByKey(uint8_t aKey) {
    if (iType != ETable || !iStorage) return nullptr;
    TContainer* container = Container();
    for (int32_t i = 0; i < container->iCount; ++i) {
        if (container->Items()[i].iKey == aKey) return container->Items() + i;
    }
    return nullptr;
}

const COstragArg* COstragArg::FindByKey(uint8_t aKey) const { return const_cast<COstragArg*>(this)->FindByKey(aKey); }

// ---- builders -----------------------------------------------------------------------

int32_t COstragArg::CreateContainer(uint8_t aType, int32_t aCapacity) {
    Clear();
    if (!IsContainerType(aType) || aCapacity < 0 || aCapacity > 0xFFFF) return 0;
    const size_t size = TContainer::KItemsOffset + size_t(aCapacity) * sizeof(COstragArg);
    auto* container = static_cast<TContainer*>(SysAllocZ(size));
    if (!container) return 0;
    container->iCount = 0;
    container->iCapacity = uint16_t(aCapacity);
    for (int32_t i = 0; i < aCapacity; ++i) ::new (container->Items() + i) COstragArg();
    iType = aType;
    iStorage = container;
    return 1;
}

COstragArg* COstragArg::AppendItem() {
    TContainer* container = Container();
    if (!container || container->iCount >= container->iCapacity) return nullptr;
    return container->Items() + container->iCount++;
}

COstragArg* COstragArg::SlotForKey(uint8_t aKey) {
    if (iType == ETable) {
        if (COstragArg* found = FindByKey(aKey)) return found;
    }
    return AppendItem();
}

void COstragArg::SetItem(uint8_t aKey, const COstragArg& aArgument) {
    if (!Container()) return;
    // A copy first: the argument may be an item of this very container.
    COstragArg copy;
    if (!copy.CopyFrom(&aArgument)) return;
    COstragArg* slot = SlotForKey(aKey);
    if (!slot) return;
    slot->Clear();
    slot->iType = copy.iType;
    slot->iValue = copy.iValue;
    slot->iStorage = copy.iStorage;
    slot->iKey = aKey;
    copy.iStorage = nullptr;
    copy.iType = ENull;
}

void COstragArg::SetBoolItem(uint8_t aKey, bool aValue) {
    COstragArg value;
    value.SetBool(aValue);
    SetItem(aKey, value);
}

void COstragArg::SetInt8Item(uint8_t aKey, int32_t aValue) {
    COstragArg value;
    value.SetInteger(EInt8, aValue);
    SetItem(aKey, value);
}

void COstragArg::SetInt16Item(uint8_t aKey, int32_t aValue) {
    COstragArg value;
    value.SetInteger(EInt16, aValue);
    SetItem(aKey, value);
}

void COstragArg::SetInt32Item(uint8_t aKey, int32_t aValue) {
    COstragArg value;
    value.SetInteger(EInt32, aValue);
    SetItem(aKey, value);
}

void COstragArg::SetInt64Item(uint8_t aKey, int64_t aValue) {
    COstragArg value;
    value.SetInteger(EInt64, aValue);
    SetItem(aKey, value);
}

void COstragArg::SetNullItem(uint8_t aKey) {
    COstragArg value;
    SetItem(aKey, value);
}

void COstragArg::SetTextItem(uint8_t aKey, const char* aText) {
    COstragArg value;
    if (value.SetText(aText)) SetItem(aKey, value);
}

void COstragArg::SetTextItem(uint8_t aKey, const Tdes& aText) {
    COstragArg value;
    if (value.SetText(aText)) SetItem(aKey, value);
}

void COstragArg::SetBufferItem(uint8_t aKey, const void* aBytes, int32_t aLength) {
    COstragArg value;
    if (value.SetBuffer(aBytes, aLength)) SetItem(aKey, value);
}

void COstragArg::SetIntegerItem(uint8_t aKey, int64_t aValue) {
    COstragArg value;
    value.SetInteger(aValue);
    SetItem(aKey, value);
}

void COstragArg::SetBool(bool aValue) {
    Clear();
    iType = EBool;
    iValue = aValue ? 1 : 0;
}

void COstragArg::SetInteger(int64_t aValue) {
    const uint8_t type = aValue >= -255 && aValue <= 255         ? EInt8
                         : aValue >= -65535 && aValue <= 65535   ? EInt16
                         : aValue >= INT32_MIN && aValue <= INT32_MAX ? EInt32
                                                                       : EInt64;
    SetInteger(type, aValue);
}

void COstragArg::SetInteger(uint8_t aType, int64_t aValue) {
    const bool fits = (aType == EInt8 && aValue >= -255 && aValue <= 255) ||
                      (aType == EInt16 && aValue >= -65535 && aValue <= 65535) ||
                      (aType == EInt32 && aValue >= INT32_MIN && aValue <= INT32_MAX) || aType == EInt64;
    if (!fits) {
        SetInteger(aValue);
        return;
    }
    Clear();
    if (aType == EInt64) {
        auto* block = static_cast<int64_t*>(SysAlloc(sizeof(int64_t)));
        if (!block) return;
        *block = aValue;
        iStorage = block;
    } else {
        iValue = int32_t(aValue);
    }
    iType = aType;
}

int32_t COstragArg::SetText(const char* aText) {
    const int32_t length = aText ? int32_t(std::strlen(aText)) : 0;
    if (length > KMaxBytes) return 0;
    TByteBuffer utf8;
    if (!Latin1ToUtf8(reinterpret_cast<const uint8_t*>(aText), length, utf8)) return 0;
    return SetBytes(EText, utf8.Data(), utf8.Length());
}

int32_t COstragArg::SetText(const Tdes& aText) {
    const int32_t characters = aText.Length();
    if (characters > KMaxBytes) return 0;
    if (!aText.IsWide()) {
        TByteBuffer utf8;
        if (!Latin1ToUtf8(aText.Ptr(), aText.ByteLength(), utf8)) return 0;
        // The text ends at its first NUL.
        const void* nul = utf8.Length() > 0 ? std::memchr(utf8.Data(), 0, size_t(utf8.Length())) : nullptr;
        const int32_t length = nul ? int32_t(static_cast<const uint8_t*>(nul) - utf8.Data()) : utf8.Length();
        return SetBytes(EText, utf8.Data(), length);
    }
    // Two-byte text through the descriptor's writer, into twice the
    // characters and one: what no longer fits is cut between characters.
    const int32_t size = 2 * characters + 1;
    char* buffer = static_cast<char*>(SysAlloc(size_t(size)));
    if (!buffer) return 0;
    aText.ToUtf8(buffer, size);
    buffer[size - 1] = 0;
    const int32_t rc = SetBytes(EText, buffer, int32_t(std::strlen(buffer)));
    SysFree(buffer);
    return rc;
}

int32_t COstragArg::SetTextUtf8(const void* aBytes, int32_t aLength) {
    if (aLength < 0) return 0;
    return SetBytes(EText, aBytes, aLength);
}

int32_t COstragArg::SetBuffer(const void* aBytes, int32_t aLength) {
    // The wire has 14 bits for the length: a longer buffer would come out
    // as a different message.
    if (aLength < 0 || aLength > KMaxBytes) return 0;
    return SetBytes(EBuffer, aBytes, aLength);
}

int32_t COstragArg::CopyAt(const COstragArg* aOther, int32_t aDepth) {
    Clear();
    if (!aOther) return 1;
    if (aDepth > KMaxDepth) return 0;
    switch (aOther->iType) {
    case EInt64:
        SetInteger(EInt64, aOther->Int64Value());
        if (!iStorage) return 0;
        break;
    case EText:
    case EBuffer: {
        const TBlock* block = static_cast<const TBlock*>(aOther->iStorage);
        if (block && !SetBytes(aOther->iType, block->iBytes, block->iLength)) return 0;
        if (!block) iType = aOther->iType;
        break;
    }
    case ETable:
    case EList: {
        const TContainer* from = aOther->Container();
        if (!from) {
            iType = aOther->iType;
            break;
        }
        if (!CreateContainer(aOther->iType, from->iCapacity)) return 0;
        TContainer* to = Container();
        for (int32_t i = 0; i < from->iCount; ++i) {
            COstragArg* item = to->Items() + i;
            if (!item->CopyAt(from->Items() + i, aDepth + 1)) {
                Clear();
                return 0;
            }
            item->iKey = from->Items()[i].iKey;
        }
        to->iCount = from->iCount;
        break;
    }
    default:
        iType = aOther->iType;
        iValue = aOther->iValue;
        break;
    }
    iKey = aOther->iKey;
    return 1;
}

int32_t COstragArg::CopyFrom(const COstragArg* aOther) {
    if (aOther == this) return 1;
    return CopyAt(aOther, 0);
}

// ---- decoding -------------------------------------------------------------------------

const uint8_t* COstragArg::DecodeAt(const uint8_t* aData, const uint8_t* aEnd, bool aWithoutKey, int32_t aDepth) {
    const uint8_t* p = aData;
    uint8_t key = 0;
    if (!aWithoutKey) {
        if (p >= aEnd) return nullptr;
        key = *p++;
    }
    if (p >= aEnd) return nullptr;
    const uint8_t tag = *p++;
    const int64_t left = aEnd - p;
    if (tag == 0x0F) {
        Clear();
    } else if (tag == 0xC0 || tag == 0xC1) {
        SetBool(tag == 0xC1);
    } else if (tag >= 0xC2 && tag <= 0xC9) {
        const int32_t width = 1 << ((tag - 0xC2) / 2);
        if (left < width) return nullptr;
        const uint64_t magnitude = ReadBigEndian(p, width);
        p += width;
        const bool negative = tag & 1;
        // Only the magnitude of the most negative value may reach 2^63.
        if (width == 8 && magnitude > (negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1)) return nullptr;
        const int64_t value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
        // A 4-byte magnitude with its top bit set does not fit 32 bits.
        const uint8_t type = tag <= 0xC3 ? EInt8 : tag <= 0xC5 ? EInt16
                             : tag <= 0xC7 && !(magnitude & 0x80000000u) ? EInt32 : EInt64;
        SetInteger(type, value);
        if (type == EInt64 && !iStorage) return nullptr;
    } else if (tag >= 0x40 && tag <= 0xBF) {
        if (left < 1) return nullptr;
        const int32_t length = ((tag & 0x3F) << 8) | *p++;
        if (left - 1 < length) return nullptr;
        if (!SetBytes(tag < 0x80 ? EText : EBuffer, p, length)) return nullptr;
        p += length;
    } else if (tag >= 0x10 && tag <= 0x2F) {
        const bool table = tag < 0x20;
        int32_t count = tag & 7;
        if (tag & 8) {
            if (left < 1) return nullptr;
            count = (count << 8) | *p++;
        }
        // Every item needs a byte (a table item two): a count the input
        // cannot hold fails before its slots are made.
        if (aDepth >= KMaxDepth || int64_t(count) * (table ? 2 : 1) > aEnd - p) return nullptr;
        if (!CreateContainer(table ? ETable : EList, count)) return nullptr;
        TContainer* container = Container();
        for (int32_t i = 0; i < count; ++i) {
            COstragArg* item = container->Items() + i;
            p = item->DecodeAt(p, aEnd, !table, aDepth + 1);
            if (!p) return nullptr;
            container->iCount = uint16_t(i + 1);
        }
    } else {
        return nullptr;
    }
    iKey = key;
    return p;
}

const uint8_t* COstragArg::Decode(const uint8_t* aData, int32_t aLength, bool aWithoutKey) {
    Clear();
    if (!aData || aLength <= 0) return nullptr;
    const uint8_t* end = DecodeAt(aData, aData + aLength, aWithoutKey, 0);
    if (!end) Clear();
    return end;
}

const uint8_t* COstragArg::DecodeValue(const uint8_t* aData, int32_t aLength) {
    if (aLength == 0) {
        Clear();
        return aData;
    }
    return Decode(aData, aLength, true);
}

// ---- encoding -------------------------------------------------------------------------

int32_t COstragArg::EncodeAt(TByteBuffer& aOut, bool aWithKey, int32_t aDepth) const {
    if (aWithKey && !aOut.AppendByte(iKey)) return 0;
    switch (iType) {
    case ENull: return aOut.AppendByte(0x0F);
    case EBool: return aOut.AppendByte(iValue ? 0xC1 : 0xC0);
    case EInt8: case EInt16: case EInt32: case EInt64: {
        const int64_t value = Int64Value();
        const uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
        const int32_t width = iType == EInt8 ? 1 : iType == EInt16 ? 2 : iType == EInt32 ? 4 : 8;
        uint8_t bytes[9];
        bytes[0] = uint8_t((iType == EInt8 ? 0xC2 : iType == EInt16 ? 0xC4 : iType == EInt32 ? 0xC6 : 0xC8) |
                           (value < 0 ? 1 : 0));
        for (int32_t i = 0; i < width; ++i) bytes[1 + i] = uint8_t(magnitude >> (8 * (width - 1 - i)));
        return aOut.Append(bytes, 1 + width);
    }
    case EText: case EBuffer: {
        const TBlock* block = static_cast<const TBlock*>(iStorage);
        const uint8_t* bytes = block ? block->iBytes : nullptr;
        int32_t length = block ? block->iLength : 0;
        if (iType == EText) {
            if (const void* nul = bytes ? std::memchr(bytes, 0, size_t(length)) : nullptr)
                length = int32_t(static_cast<const uint8_t*>(nul) - bytes);
            length = CutUtf8(bytes, length, KMaxBytes);
        } else if (length > KMaxBytes) {
            return 0;
        }
        const uint8_t head[2] = {uint8_t((iType == EText ? 0x40 : 0x80) | (length >> 8)), uint8_t(length)};
        return aOut.Append(head, 2) && aOut.Append(bytes, length);
    }
    case ETable: case EList: {
        const TContainer* container = Container();
        const int32_t count = container ? container->iCount : 0;
        if (count > KMaxItems || aDepth >= KMaxDepth) return 0;
        const uint8_t base = iType == ETable ? 0x10 : 0x20;
        if (count < 8 ? !aOut.AppendByte(uint8_t(base | count))
                      : !(aOut.AppendByte(uint8_t(base | 8 | (count >> 8))) && aOut.AppendByte(uint8_t(count))))
            return 0;
        for (int32_t i = 0; i < count; ++i) {
            if (!container->Items()[i].EncodeAt(aOut, iType == ETable, aDepth + 1)) return 0;
        }
        return 1;
    }
    default:
        return 0;
    }
}

int32_t COstragArg::Encode(TByteBuffer& aOut, bool aWithKey) const {
    const int32_t start = aOut.Length();
    if (EncodeAt(aOut, aWithKey, 0)) return 1;
    aOut.Truncate(start);
    return 0;
}

uint8_t* COstragArg::EncodeToBuffer(uint8_t* aBuffer, int32_t aCapacity, bool aWithKey) const {
    TByteBuffer scratch;
    if (!Encode(scratch, aWithKey) || scratch.Length() > aCapacity) return aBuffer;
    std::memcpy(aBuffer, scratch.Data(), size_t(scratch.Length()));
    return aBuffer + scratch.Length();
}

int32_t COstragArg::EncodeInPlace(uint8_t* aBuffer, int32_t& aLength) const {
    const uint8_t* end = EncodeToBuffer(aBuffer, aLength, false);
    return int32_t(end - aBuffer);
}

int32_t COstragArg::ToXMsgArgument(TXMsgArgument& aOut) const {
    switch (iType) {
    case EBool: return aOut.SetBool(iValue) == KErrNone;
    case EInt8: case EInt16: case EInt32: return aOut.SetInt(iValue) == KErrNone;
    case EText: {
        const Tptr text = TextUtf8();
        return aOut.SetString(text.Ptr(), text.ByteLength()) == KErrNone;
    }
    case EBuffer: return aOut.SetContent(Data(), Count()) == KErrNone;
    default: return 0;
    }
}
