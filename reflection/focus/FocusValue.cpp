#include "reflection/focus/FocusValue.h"

namespace reflection::focus {

int32_t TFocusValue::Signed() const {
    switch (iType) {
        case EFocusInt8: return int8_t(iDatum & 0xFF);
        case EFocusBool:
        case EFocusUint8: return int32_t(iDatum & 0xFF);
        case EFocusInt16: return int16_t(iDatum & 0xFFFF);
        case EFocusUint16: return int32_t(iDatum & 0xFFFF);
        default: return int32_t(iDatum);
    }
}

uint32_t TFocusValue::Unsigned() const {
    switch (iType) {
        case EFocusBool:
        case EFocusInt8:
        case EFocusUint8: return iDatum & 0xFF;
        case EFocusInt16:
        case EFocusUint16: return iDatum & 0xFFFF;
        default: return iDatum;
    }
}

} // namespace reflection::focus
