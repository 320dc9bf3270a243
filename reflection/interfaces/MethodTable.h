// The catalogue of the inter-process interfaces: for every method of every
// interface its number, the side that implements it, its arguments in wire
// order and its message limit. The proxies code and decode from this one
// table; nothing else describes a message.
//
// Argument types are written in a small notation, one type per argument:
//   u8 u16 u32 u64 i8 i16 i32 bool   integers and bool
//   text stext ltext                 16-bit, 8-bit and 32-bit length texts
//   bN                               exactly N bytes (b8, b10)
//   [T] [T]N                         a list (8-bit count), N its most entries
//   ?T                               an optional value (presence byte)
//   {T T ...}                        a record
//   <k: T T | k: T ...>              a variant: the kind byte, then the
//                                    fields of that kind (none for others)
#pragma once
#include <cstdint>

namespace reflection {

struct TInterfaceRow {
    uint16_t iNumber;
    const char* iName;
};

struct TMethodRow {
    uint16_t iInterface;
    uint8_t iNumber;
    int32_t iImplementedBy;  // EFemale: sent by a Male; EMale: sent by a Female
    const char* iName;
    const char* iSignature;
    uint32_t iLimit;  // the largest coded message, header included
};

// The fourteen interfaces, by number.
int32_t InterfaceCount();
const TInterfaceRow& InterfaceAt(int32_t aIndex);
const TInterfaceRow* FindInterface(uint16_t aInterface);

int32_t MethodCount();
const TMethodRow& MethodAt(int32_t aIndex);
// The method of that number that aImplementedBy implements, or null.
const TMethodRow* FindMethod(uint16_t aInterface, uint8_t aNumber, int32_t aImplementedBy);
// aImplementedBy -1: either side (CallControl names a method of each).
const TMethodRow* FindMethodByName(uint16_t aInterface, const char* aName, int32_t aImplementedBy = -1);

} // namespace reflection
