#include "reflection/auth/Tlv.h"

#include <cstdio>

#include <sys/stat.h>

namespace TLV {

uint32_t buffer::ReadVarint() {
    uint32_t value = 0;
    return ReadVarint(value) ? value : 0;
}

bool buffer::ReadVarint(uint32_t& aValue) {
    uint32_t value = 0;
    uint32_t shift = 0;
    while (iCursor < Size()) {
        const uint8_t byte = iBytes[iCursor++];
        if (shift < 32) value |= uint32_t(byte & 0x7F) << shift;
        shift += 7;
        if (byte < 0x80) {
            aValue = value;
            return true;
        }
    }
    aValue = 0;
    return false;
}

std::string buffer::ReadString() {
    uint32_t length = ReadVarint();
    if (length > Left()) length = Left();
    std::string out(reinterpret_cast<const char*>(iBytes.data()) + iCursor, length);
    iCursor += length;
    return out;
}

void buffer::Skip() {
    const uint32_t length = ReadVarint();
    iCursor += length < Left() ? length : Left();
}

bool buffer::ReadWords(uint32_t* aWords, uint32_t aCount) {
    const uint32_t length = ReadVarint();
    if (length != aCount * 4) {
        iCursor += length < Left() ? length : Left();
        return false;
    }
    if (Left() < length) {
        iCursor = Size();
        return false;
    }
    for (uint32_t i = 0; i < aCount; ++i) {
        const uint8_t* at = &iBytes[iCursor + 4 * i];
        aWords[i] = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    }
    iCursor += length;
    return true;
}

CFileBuffer::TLoad CFileBuffer::Load(const char* aOsPath, bool aPrivate) {
    iBytes.clear();
    iCursor = 0;
    FILE* file = aOsPath ? std::fopen(aOsPath, "rb") : nullptr;
    if (!file) return ENoFile;
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return EReadFailed;
    }
    if (uint64_t(info.st_size) > KMaxFileSize) {
        std::fclose(file);
        return ETooLarge;
    }
    if (aPrivate && (info.st_mode & (S_IWGRP | S_IWOTH))) {
        std::fclose(file);
        return EWritableByOthers;
    }
    iBytes.resize(size_t(info.st_size));
    const size_t got = iBytes.empty() ? 0 : std::fread(iBytes.data(), 1, iBytes.size(), file);
    std::fclose(file);
    if (got != iBytes.size()) {
        iBytes.clear();
        return EReadFailed;
    }
    return ELoaded;
}

namespace {

const TSchemaEntry KSchema[] = {
    {1, "properties", EContainer, ENone},
    {2, "property", EContainer, EString},
    {3, "property_id", EValue, EString},
    {4, "features", EContainer, ENone},
    {5, "feature", EContainer, ENone},
    {6, "feature_id", EValue, EString},
    {7, "type", EValue, EString},
    {8, "connection", EContainer, ENone},
    {9, "connection_id", EValue, EString},
    {10, "abstract_connection", EContainer, EString},
    {11, "identities", EContainer, ENone},
    {12, "identity", EContainer, ENone},
    {13, "id", EValue, EUnsigned},
    {14, "identity_pairs", EContainer, ENone},
    {15, "identity_pair", EContainer, ENone},
    {16, "product_diversity", EContainer, ENone},
    {17, "format_version", EValue, EUnsigned},
    {18, "supports_rizevud_min_version", EValue, EUnsigned},
    {19, "supports_rizevud_max_version", EValue, EUnsigned},
    {20, "tag", EContainer, EString},
    {21, "value", EContainer, EString},
    {22, "pairs", EContainer, EUnsigned},
    {23, "authentication_key", EContainer, EString},
    {24, "feature_types", EContainer, ENone},
    {25, "feature_type", EContainer, ENone},
    {26, "males", EContainer, EUnsigned},
    {27, "females", EContainer, EUnsigned},
    {28, "product_config", EContainer, ENone},
    {29, "connections", EContainer, ENone},
    {30, "connection_type", EContainer, EString},
    {31, "network", EContainer, ENone},
    {32, "protocols", EContainer, ENone},
    {33, "protocol", EContainer, ENone},
    {34, "protocol_id", EValue, EString},
    {35, "protocol_type", EContainer, EString},
    {36, "protocol_stack", EContainer, ENone},
    {37, "layer", EContainer, EString},
    {100, "", ETyped, EString},
    {101, "", ETyped, EUnsigned},
    {102, "", ETyped, EEightBytes},
    {103, "", ETyped, ESixteenBytes},
    {104, "", ETyped, ESigned},
    {105, "", ETyped, EBool},
    {106, "", ETyped, EEnumeration},
    {107, "", ETyped, ESkipped},
};

const TSchemaEntry KRaw = {0, "tlv - raw", ERaw, ENone};

} // namespace

const TSchemaEntry* Schema() { return KSchema; }
int32_t SchemaSize() { return int32_t(sizeof(KSchema) / sizeof(KSchema[0])); }

const TSchemaEntry& parser::Lookup(uint32_t aTag) const {
    for (int32_t i = 0; i < iSchemaSize; ++i)
        if (iSchema[i].iTag == aTag) return iSchema[i];
    return KRaw;
}

bool parser::Parse() {
    iBuffer.SetCursor(0);
    const uint32_t tag = iBuffer.ReadVarint();
    return ParseContainer(0, Lookup(tag), iBuffer.Size(), 0);
}

bool parser::ParseContainer(uint32_t aStart, const TSchemaEntry& aEntry, uint32_t aLimit, int32_t aDepth) {
    ContainerStart(aStart, aEntry);
    uint32_t length = 0;
    const bool read = iBuffer.ReadVarint(length);
    // A length cut off, a content that runs past the data or past the
    // container that holds it, or a tree deeper than the reader follows,
    // ends this container.
    if (!read || length > iBuffer.Left() || iBuffer.Cursor() + length > aLimit || aDepth >= KMaxDepth) {
        Unknown(aStart);
        return false;
    }
    const uint32_t end = iBuffer.Cursor() + length;
    while (iBuffer.Cursor() < end) {
        const uint32_t offset = iBuffer.Cursor();
        const TSchemaEntry& entry = Lookup(iBuffer.ReadVarint());
        switch (entry.iKind) {
        case ERaw:
            Unknown(offset);
            iBuffer.Skip();
            break;
        case EContainer:
            // A broken child ends only its own reading; this container goes
            // on from wherever the cursor stands.
            ParseContainer(offset, entry, end, aDepth + 1);
            break;
        case EValue:
            if (!ParseValue(offset, entry, entry.iType)) return false;
            break;
        case ETyped:
            if (!ParseValue(offset, aEntry, entry.iType)) return false;
            break;
        }
    }
    ContainerEnd(aStart, end, aEntry);
    return true;
}

bool parser::ReadNumbers(uint32_t aOffset, const TSchemaEntry& aTarget, bool aSigned) {
    const uint32_t length = iBuffer.ReadVarint();
    const uint64_t end = uint64_t(iBuffer.Cursor()) + length;
    while (iBuffer.Cursor() < end && !iBuffer.AtEnd()) {
        const uint32_t value = iBuffer.ReadVarint();
        if (aSigned) Signed(aOffset, aTarget, value);
        else Unsigned(aOffset, aTarget, value);
    }
    return iBuffer.Cursor() <= end;
}

bool parser::ParseValue(uint32_t aOffset, const TSchemaEntry& aTarget, TValueType aType) {
    switch (aType) {
    case EString:
        String(aOffset, aTarget, iBuffer.ReadString());
        return true;
    case EUnsigned: return ReadNumbers(aOffset, aTarget, false);
    case ESigned: return ReadNumbers(aOffset, aTarget, true);
    case EEightBytes: {
        uint32_t words[2];
        if (iBuffer.Read8Bytes(words)) EightBytes(aOffset, aTarget, words);
        return true;
    }
    case ESixteenBytes: {
        uint32_t words[4];
        if (iBuffer.Read16Bytes(words)) SixteenBytes(aOffset, aTarget, words);
        return true;
    }
    case EBool: {
        const uint32_t length = iBuffer.ReadVarint();
        if (length != 1) return false;
        const uint32_t value = iBuffer.ReadVarint();
        if (value > 1) return false;
        Bool(aOffset, aTarget, value == 1);
        return true;
    }
    case EEnumeration: {
        const uint32_t length = iBuffer.ReadVarint();
        const uint64_t end = uint64_t(iBuffer.Cursor()) + length;
        if (length != 0) Enumeration(aOffset, aTarget, iBuffer.ReadVarint());
        return iBuffer.Cursor() <= end;
    }
    case ESkipped:
    case ENone:
        Unknown(aOffset);
        iBuffer.Skip();
        return true;
    }
    return true;
}

} // namespace TLV
