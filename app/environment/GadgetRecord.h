// The parameter record an opener hands to the screen it opens, with the
// record's type beside its address. A screen reads its record blindly in
// Start and often writes its result into it when it closes; a record of
// another type (or a shorter one) would be read and written past its end,
// inside whatever the opener keeps next to it. The screen manager compares
// the type with the one the screen reads and refuses the opening otherwise.
//
// Any typed pointer converts to a record (`OpenGadget(KNumber, &iParams,
// ...)`); an untyped `void*` does not compile, so that every opening names
// the record's real type.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

// The type of a small number handed to a screen in place of a record: the
// page a tutorial starts at, a tip's kind, a button's text. The number
// travels in the pointer itself; no object lies in the first 64 KiB of the
// address space, so a screen that also takes a one-word record tells the
// two apart. 0 is no record at all.
struct TGadgetValue {
    int32_t iValue;
};

template <class T>
inline constexpr size_t KRecordSize = sizeof(T);
template <>
inline constexpr size_t KRecordSize<void> = 0;  // refused below, with a clear message
template <>
inline constexpr size_t KRecordSize<const void> = 0;

struct TGadgetRecord {
    void* iData = nullptr;
    const std::type_info* iType = nullptr;  // null with no record
    size_t iSize = 0;

    constexpr TGadgetRecord() = default;
    constexpr TGadgetRecord(std::nullptr_t) {}
    template <class T>
    TGadgetRecord(T* aRecord)
        : iData(const_cast<std::remove_const_t<T>*>(aRecord)), iType(aRecord ? &typeid(T) : nullptr), iSize(aRecord ? KRecordSize<T> : 0) {
        static_assert(!std::is_void_v<T>, "open a screen with its record's own type, not with void*");
        static_assert(!std::is_const_v<T>, "a screen may write its result into its record: pass it writable");
    }

    static TGadgetRecord Value(int32_t aValue) {
        TGadgetRecord record;
        if (aValue == 0) return record;
        record.iData = reinterpret_cast<void*>(intptr_t(aValue));
        record.iType = &typeid(TGadgetValue);
        return record;
    }

    int32_t IsEmpty() const { return iData ? 0 : 1; }
    // Whether the record is of exactly this type.
    template <class T>
    int32_t Is() const {
        return iType && *iType == typeid(T) ? 1 : 0;
    }
};

// The readable name of a record's type for messages (the compiler's
// mangled name when it cannot be read back).
const char* RecordTypeName(const std::type_info& aType);
