#include "reflection/interfaces/Marshal.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace reflection {

namespace {

// The notation of MethodTable.h, read by recursive descent. The table is
// ours: a notation error is a programming error and aborts at once.
class CSignatureParser {
public:
    explicit CSignatureParser(const char* aText) : iAt(aText) {}

    std::vector<TType> Sequence(char aEnd) {
        std::vector<TType> types;
        for (;;) {
            SkipSpace();
            if (*iAt == aEnd || (aEnd == '>' && *iAt == '|')) return types;
            if (*iAt == 0) Fail();
            types.push_back(Type());
        }
    }

private:
    [[noreturn]] void Fail() { std::abort(); }
    void SkipSpace() { while (*iAt == ' ') ++iAt; }
    void Expect(char aChar) { SkipSpace(); if (*iAt != aChar) Fail(); ++iAt; }
    uint32_t Number() {
        if (!std::isdigit(uint8_t(*iAt))) Fail();
        uint32_t value = 0;
        while (std::isdigit(uint8_t(*iAt))) value = value * 10 + uint32_t(*iAt++ - '0');
        return value;
    }
    bool Word(const char* aWord) {
        const size_t length = std::strlen(aWord);
        if (std::strncmp(iAt, aWord, length) != 0 || std::isalnum(uint8_t(iAt[length]))) return false;
        iAt += length;
        return true;
    }

    TType Type() {
        TType type;
        SkipSpace();
        if (*iAt == '[') {
            ++iAt;
            type.iKind = EList;
            type.iItems.push_back(Type());
            Expect(']');
            type.iSize = std::isdigit(uint8_t(*iAt)) ? Number() : KMaxListEntries8;
        } else if (*iAt == '?') {
            ++iAt;
            type.iKind = EOptional;
            type.iItems.push_back(Type());
        } else if (*iAt == '{') {
            ++iAt;
            type.iKind = ERecord;
            type.iItems = Sequence('}');
            Expect('}');
        } else if (*iAt == '<') {
            ++iAt;
            type.iKind = EVariant;
            for (;;) {
                SkipSpace();
                const uint32_t kind = Number();
                Expect(':');
                type.iCases.emplace_back(uint8_t(kind), Sequence('>'));
                SkipSpace();
                if (*iAt == '>') { ++iAt; break; }
                Expect('|');
            }
        } else if (*iAt == 'b' && std::isdigit(uint8_t(iAt[1]))) {
            ++iAt;
            type.iKind = EByteArray;
            type.iSize = Number();
        } else {
            static const struct { const char* iWord; TTypeKind iKind; } KWords[] = {
                {"u8", EUint8}, {"u16", EUint16}, {"u32", EUint32}, {"u64", EUint64}, {"i8", EInt8},
                {"i16", EInt16}, {"i32", EInt32}, {"bool", EBool}, {"text", EText}, {"stext", EShortText},
                {"ltext", ELongText}};
            for (const auto& word : KWords)
                if (Word(word.iWord)) { type.iKind = word.iKind; return type; }
            Fail();
        }
        return type;
    }

    const char* iAt;
};

uint32_t IntegerWidth(TTypeKind aKind) {
    switch (aKind) {
    case EUint8: case EInt8: case EBool: return 1;
    case EUint16: case EInt16: return 2;
    case EUint32: case EInt32: return 4;
    case EUint64: return 8;
    default: return 0;
    }
}

uint64_t Largest(const TType& aType);

uint64_t LargestOf(const std::vector<TType>& aTypes) {
    uint64_t sum = 0;
    for (const TType& type : aTypes) sum += Largest(type);
    return sum;
}

uint64_t Largest(const TType& aType) {
    switch (aType.iKind) {
    case EText: return 2 + KMaxText;
    case EShortText: return 1 + KMaxShortText;
    case ELongText: return 4 + KMaxLongText;
    case EByteArray: return aType.iSize;
    case EList: return 1 + uint64_t(aType.iSize) * Largest(aType.iItems[0]);
    case EOptional: return 1 + Largest(aType.iItems[0]);
    case ERecord: return LargestOf(aType.iItems);
    case EVariant: {
        uint64_t most = 0;
        for (const auto& kind : aType.iCases) most = std::max(most, LargestOf(kind.second));
        return 1 + most;
    }
    default: return IntegerWidth(aType.iKind);
    }
}

const std::vector<TType>* CaseOf(const TType& aVariant, uint64_t aKind) {
    for (const auto& kind : aVariant.iCases)
        if (kind.first == aKind) return &kind.second;
    return nullptr;
}

bool EncodeSequence(const std::vector<TType>& aTypes, const std::vector<TValue>& aValues, TMessageBuffer& aWriter);

bool WriteText(const TValue& aValue, uint32_t aLengthBytes, uint32_t aMax, TMessageBuffer& aWriter) {
    if (!aValue.iPresent || aValue.iBytes.size() > aMax) return false;
    const uint32_t length = uint32_t(aValue.iBytes.size());
    int32_t answer = aLengthBytes == 1 ? aWriter.WriteUint8(uint8_t(length))
                     : aLengthBytes == 2 ? aWriter.WriteUint16(uint16_t(length))
                                         : aWriter.WriteUint32(length);
    answer |= aWriter.WriteBytes(reinterpret_cast<const uint8_t*>(aValue.iBytes.data()), length);
    return answer != KBufferFailed;
}

bool Encode(const TType& aType, const TValue& aValue, TMessageBuffer& aWriter) {
    switch (aType.iKind) {
    case EUint8: case EInt8: return aWriter.WriteUint8(uint8_t(aValue.iInt)) != KBufferFailed;
    case EBool: return aWriter.WriteUint8(aValue.iInt ? 1 : 0) != KBufferFailed;
    case EUint16: case EInt16: return aWriter.WriteUint16(uint16_t(aValue.iInt)) != KBufferFailed;
    case EUint32: case EInt32: return aWriter.WriteUint32(uint32_t(aValue.iInt)) != KBufferFailed;
    case EUint64: return aWriter.WriteUint64(aValue.iInt) != KBufferFailed;
    case EText: return WriteText(aValue, 2, KMaxText, aWriter);
    case EShortText: return WriteText(aValue, 1, KMaxShortText, aWriter);
    case ELongText: return WriteText(aValue, 4, KMaxLongText, aWriter);
    case EByteArray:
        return aValue.iBytes.size() == aType.iSize &&
               aWriter.WriteBytes(reinterpret_cast<const uint8_t*>(aValue.iBytes.data()), aType.iSize) != KBufferFailed;
    case EList: {
        // A count without its elements, or more than the list holds, is
        // refused before anything of the list is written.
        if (!aValue.iPresent && !aValue.iItems.empty()) return false;
        const uint64_t count = aValue.iPresent ? aValue.iItems.size() : aValue.iInt;
        if (count > aType.iSize || (count != 0 && aValue.iItems.size() != count)) return false;
        if (aWriter.WriteUint8(uint8_t(count)) == KBufferFailed) return false;
        for (const TValue& item : aValue.iItems)
            if (!Encode(aType.iItems[0], item, aWriter)) return false;
        return true;
    }
    case EOptional: {
        const bool present = aValue.iPresent && !aValue.iItems.empty();
        if (aWriter.WriteUint8(present ? 1 : 0) == KBufferFailed) return false;
        return !present || Encode(aType.iItems[0], aValue.iItems[0], aWriter);
    }
    case ERecord:
        return aValue.iPresent && EncodeSequence(aType.iItems, aValue.iItems, aWriter);
    case EVariant: {
        if (aWriter.WriteUint8(uint8_t(aValue.iInt)) == KBufferFailed) return false;
        const std::vector<TType>* fields = CaseOf(aType, uint8_t(aValue.iInt));
        if (!fields) return true;  // a kind that carries nothing
        return EncodeSequence(*fields, aValue.iItems, aWriter);
    }
    }
    return false;
}

bool EncodeSequence(const std::vector<TType>& aTypes, const std::vector<TValue>& aValues, TMessageBuffer& aWriter) {
    if (aTypes.size() != aValues.size()) return false;
    for (size_t i = 0; i < aTypes.size(); ++i)
        if (!Encode(aTypes[i], aValues[i], aWriter)) return false;
    return true;
}

int32_t DecodeSequence(const std::vector<TType>& aTypes, TMessageBuffer& aReader, std::vector<TValue>& aValues);

int32_t ReadText(uint32_t aLengthBytes, uint32_t aMax, TMessageBuffer& aReader, TValue& aValue) {
    uint32_t length = 0;
    if (aLengthBytes == 1) {
        uint8_t small = 0;
        if (aReader.ReadUint8(small) == KBufferFailed) return KReflectionNotSent;
        length = small;
    } else if (aLengthBytes == 2) {
        uint16_t medium = 0;
        if (aReader.ReadUint16(medium) == KBufferFailed) return KReflectionNotSent;
        length = medium;
    } else if (aReader.ReadUint32(length) == KBufferFailed) {
        return KReflectionNotSent;
    }
    if (length > aMax) return KReflectionRefused;
    // Never more storage than the message still holds.
    if (length > aReader.Limit() - aReader.Position()) return KReflectionNotSent;
    aValue.iBytes.resize(length);
    if (aReader.ReadBytes(reinterpret_cast<uint8_t*>(aValue.iBytes.data()), length) == KBufferFailed)
        return KReflectionNotSent;
    return KReflectionOk;
}

int32_t Decode(const TType& aType, TMessageBuffer& aReader, TValue& aValue) {
    switch (aType.iKind) {
    case EUint8: case EInt8: case EUint16: case EInt16: case EUint32: case EInt32: case EUint64: {
        uint8_t a = 0;
        uint16_t b = 0;
        uint32_t c = 0;
        uint64_t d = 0;
        int32_t answer;
        switch (IntegerWidth(aType.iKind)) {
        case 1: answer = aReader.ReadUint8(a); d = a; break;
        case 2: answer = aReader.ReadUint16(b); d = b; break;
        case 4: answer = aReader.ReadUint32(c); d = c; break;
        default: answer = aReader.ReadUint64(d); break;
        }
        if (answer == KBufferFailed) return KReflectionNotSent;
        // Signed values are delivered widened with their sign.
        if (aType.iKind == EInt8) d = uint64_t(int64_t(int8_t(d)));
        if (aType.iKind == EInt16) d = uint64_t(int64_t(int16_t(d)));
        if (aType.iKind == EInt32) d = uint64_t(int64_t(int32_t(d)));
        aValue.iInt = d;
        return KReflectionOk;
    }
    case EBool: {
        bool value = false;
        if (aReader.ReadBool(value) == KBufferFailed) return KReflectionNotSent;
        aValue.iInt = value ? 1 : 0;
        return KReflectionOk;
    }
    case EText: return ReadText(2, KMaxText, aReader, aValue);
    case EShortText: return ReadText(1, KMaxShortText, aReader, aValue);
    case ELongText: return ReadText(4, KMaxLongText, aReader, aValue);
    case EByteArray:
        aValue.iBytes.resize(aType.iSize);
        return aReader.ReadBytes(reinterpret_cast<uint8_t*>(aValue.iBytes.data()), aType.iSize) == KBufferFailed
                   ? KReflectionNotSent
                   : KReflectionOk;
    case EList: {
        uint8_t count = 0;
        if (aReader.ReadUint8(count) == KBufferFailed) return KReflectionNotSent;
        if (count > aType.iSize) return KReflectionRefused;
        aValue.iInt = count;
        aValue.iItems.resize(count);
        for (TValue& item : aValue.iItems) {
            const int32_t answer = Decode(aType.iItems[0], aReader, item);
            if (answer != KReflectionOk) return answer;
        }
        return KReflectionOk;
    }
    case EOptional: {
        uint8_t presence = 0;
        if (aReader.ReadUint8(presence) == KBufferFailed) return KReflectionNotSent;
        if (presence == 0) {  // any other byte means present
            aValue.iPresent = false;
            return KReflectionOk;
        }
        aValue.iItems.resize(1);
        return Decode(aType.iItems[0], aReader, aValue.iItems[0]);
    }
    case ERecord:
        return DecodeSequence(aType.iItems, aReader, aValue.iItems);
    case EVariant: {
        uint8_t kind = 0;
        if (aReader.ReadUint8(kind) == KBufferFailed) return KReflectionNotSent;
        aValue.iInt = kind;
        const std::vector<TType>* fields = CaseOf(aType, kind);
        return fields ? DecodeSequence(*fields, aReader, aValue.iItems) : KReflectionOk;
    }
    }
    return KReflectionNotSent;
}

int32_t DecodeSequence(const std::vector<TType>& aTypes, TMessageBuffer& aReader, std::vector<TValue>& aValues) {
    // Built in place: copying a default value into each slot cost more than
    // decoding the slot.
    aValues.clear();
    aValues.resize(aTypes.size());
    for (size_t i = 0; i < aTypes.size(); ++i) {
        const int32_t answer = Decode(aTypes[i], aReader, aValues[i]);
        if (answer != KReflectionOk) return answer;
    }
    return KReflectionOk;
}

} // namespace

const std::vector<TType>& ArgumentTypes(const TMethodRow& aRow) {
    // Parsed on first use; the table is constant for the process's life.
    static std::mutex lock;
    static std::map<const TMethodRow*, std::vector<TType>> parsed;
    std::lock_guard<std::mutex> guard(lock);
    auto found = parsed.find(&aRow);
    if (found != parsed.end()) return found->second;
    CSignatureParser parser(aRow.iSignature);
    return parsed.emplace(&aRow, parser.Sequence(0)).first->second;
}

std::vector<TType> ParseSignature(const char* aSignature) { return CSignatureParser(aSignature).Sequence(0); }

uint64_t LargestValue(const TType& aType) { return Largest(aType); }

uint64_t LargestMessage(const TMethodRow& aRow) { return 3 + LargestOf(ArgumentTypes(aRow)); }

int32_t EncodeMessage(const TMethodRow& aRow, const TArguments& aArguments, TMessageBuffer& aWriter) {
    int32_t answer = aWriter.WriteUint16(aRow.iInterface);
    answer |= aWriter.WriteUint8(aRow.iNumber);
    if (answer == KBufferFailed) return KReflectionCoding;
    return EncodeSequence(ArgumentTypes(aRow), aArguments, aWriter) ? KReflectionOk : KReflectionCoding;
}

int32_t DecodeArguments(const TMethodRow& aRow, TMessageBuffer& aReader, TArguments& aArguments) {
    return DecodeSequence(ArgumentTypes(aRow), aReader, aArguments);
}

} // namespace reflection
