// Coding and decoding the arguments of one method as the catalogue gives
// them. A value is held generically: integers and bools in iInt, texts and
// fixed byte arrays in iBytes, the entries of a list, the fields of a record
// and the value behind a present optional in iItems (a variant: its kind in
// iInt, the kind's fields in iItems).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "reflection/core/WireFormat.h"
#include "reflection/interfaces/MethodTable.h"

namespace reflection {

struct TValue {
    uint64_t iInt = 0;
    std::string iBytes;
    bool iPresent = true;  // false: an absent optional, or a text or list not given
    std::vector<TValue> iItems;

    static TValue Int(uint64_t aValue) { TValue v; v.iInt = aValue; return v; }
    static TValue Text(const std::string& aText) { TValue v; v.iBytes = aText; return v; }
    static TValue Absent() { TValue v; v.iPresent = false; return v; }
    // A list: its entries, the count in iInt.
    static TValue Of(std::vector<TValue> aItems) { TValue v; v.iItems = std::move(aItems); v.iInt = v.iItems.size(); return v; }
    static TValue Record(std::vector<TValue> aFields) { TValue v; v.iItems = std::move(aFields); return v; }
    static TValue Optional(TValue aValue) { TValue v; v.iItems.push_back(std::move(aValue)); return v; }
    static TValue Variant(uint64_t aKind, std::vector<TValue> aFields) { TValue v; v.iInt = aKind; v.iItems = std::move(aFields); return v; }
    bool operator==(const TValue& aOther) const = default;
};

using TArguments = std::vector<TValue>;

enum TTypeKind : uint8_t {
    EUint8, EUint16, EUint32, EUint64, EInt8, EInt16, EInt32, EBool,
    EText, EShortText, ELongText, EByteArray, EList, EOptional, ERecord, EVariant
};

struct TType {
    TTypeKind iKind = EUint8;
    uint32_t iSize = 0;          // bytes of an array; the most entries of a list
    std::vector<TType> iItems;   // list element, optional value, record fields
    std::vector<std::pair<uint8_t, std::vector<TType>>> iCases;  // variant kinds
};

constexpr uint32_t KMaxText = 1020;
constexpr uint32_t KMaxShortText = 255;
constexpr uint32_t KMaxLongText = 262140;
constexpr uint32_t KMaxListEntries8 = 255;

// The types of a signature in the table's notation (aborts on a notation
// error: the table is ours).
std::vector<TType> ParseSignature(const char* aSignature);
// The argument types of a method (parsed once, kept with the row).
const std::vector<TType>& ArgumentTypes(const TMethodRow& aRow);
// The largest coded message of the method, header included, from its types.
uint64_t LargestMessage(const TMethodRow& aRow);
// The largest coding of one value of the type.
uint64_t LargestValue(const TType& aType);

// Header and arguments into a writer of the method's limit: KReflectionOk,
// or KReflectionCoding when a value does not fit its type (absent text or
// list elements, text over its maximum, too many list entries, wrong
// argument count) or a write failed.
int32_t EncodeMessage(const TMethodRow& aRow, const TArguments& aArguments, TMessageBuffer& aWriter);
// The arguments after the header: KReflectionOk; KReflectionRefused for a
// length above its maximum; KReflectionNotSent for a read that failed.
// Bytes after the last argument are ignored.
int32_t DecodeArguments(const TMethodRow& aRow, TMessageBuffer& aReader, TArguments& aArguments);

} // namespace reflection
