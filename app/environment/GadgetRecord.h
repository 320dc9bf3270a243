// The parameter record an opener hands to the screen it opens, with the
// record's type beside its address. A screen reads its record blindly in
// Start and often writes its result into it when it closes; a record of
// another type (or a shorter one) would be read and written past its end,
// inside whatever the opener keeps next to it. The screen manager compares
// the type with the one the screen reads and refuses the opening otherwise.
//
// Any typed pointer converts to a record (`OpenGadget(KNumber, &iParams,
// ...)`); an untyped `void*` or a const record does not compile, so that
// every opening names the record's real type.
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

// A record derived from another record names it as TRecordBase, and a
// screen that reads the base takes the derived record too. Records derive
// singly, so the base lies at the start of the derived one.
template <class T>
constexpr int32_t KRecordDepth = 0;
template <class T>
    requires requires { typename T::TRecordBase; }
constexpr int32_t KRecordDepth<T> = 1 + KRecordDepth<typename T::TRecordBase>;

struct TGadgetRecord {
    static constexpr int32_t KMaxBases = 3;
    void* iData = nullptr;
    const std::type_info* iType = nullptr;  // null with no record
    size_t iSize = 0;
    const std::type_info* iBases[KMaxBases] = {};  // the record bases it derives from, nearest first

    constexpr TGadgetRecord() = default;
    constexpr TGadgetRecord(std::nullptr_t) {}
    // Any typed, writable record. An untyped void* names no type to check,
    // and a const record cannot take the screen's result: both land on the
    // deleted constructor, so such an opening does not compile.
    template <class T>
        requires(!std::is_void_v<T> && !std::is_const_v<T>)
    TGadgetRecord(T* aRecord) : iData(aRecord), iType(aRecord ? &typeid(T) : nullptr), iSize(aRecord ? sizeof(T) : 0) {
        static_assert(KRecordDepth<T> <= KMaxBases, "a record derives from at most three others");
        if (aRecord) AddBases<T>(0);
    }
    TGadgetRecord(const void*) = delete;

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
    // Whether it is of type aType or derives from it.
    int32_t IsA(const std::type_info& aType) const {
        if (!iType) return 0;
        if (*iType == aType) return 1;
        for (const std::type_info* base : iBases)
            if (base && *base == aType) return 1;
        return 0;
    }

private:
    template <class T>
    void AddBases(int32_t aLevel) {
        if constexpr (requires { typename T::TRecordBase; }) {
            using TBase = typename T::TRecordBase;
            static_assert(std::is_base_of_v<TBase, T>, "a record's TRecordBase is a base of it");
            iBases[aLevel] = &typeid(TBase);
            AddBases<TBase>(aLevel + 1);
        }
    }
};

// The readable name of a record's type for messages (the compiler's
// mangled name when it cannot be read back).
const char* RecordTypeName(const std::type_info& aType);
