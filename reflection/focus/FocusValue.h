// The typed value of the Focus user interface: a type and a 32-bit datum,
// the datum of a text being the text itself (kept here, NUL-free bytes).
// Templates, properties, controls and the Focus interface all pass values
// in this one form.
#pragma once
#include <cstdint>
#include <string>

namespace reflection::focus {

enum TFocusValueType : uint32_t {
    EFocusNone = 0,
    EFocusBool = 1,
    EFocusInt8 = 2,
    EFocusUint8 = 3,
    EFocusInt16 = 4,
    EFocusUint16 = 5,
    EFocusInt32 = 6,
    EFocusUint32 = 7,
    EFocusText = 8,
};

struct TFocusValue {
    uint32_t iType = EFocusNone;
    uint32_t iDatum = 0;
    std::string iText;  // type 8 only

    static TFocusValue Of(uint32_t aType, uint32_t aDatum) { TFocusValue v; v.iType = aType; v.iDatum = aDatum; return v; }
    static TFocusValue Text(const std::string& aText) { TFocusValue v; v.iType = EFocusText; v.iText = aText; return v; }
    static TFocusValue None() { return TFocusValue(); }

    // The datum read through the width its type names (the low 8, 16 or 32
    // bits), signed types sign-extended.
    int32_t Signed() const;
    uint32_t Unsigned() const;
    bool operator==(const TFocusValue& aOther) const = default;
};

} // namespace reflection::focus
