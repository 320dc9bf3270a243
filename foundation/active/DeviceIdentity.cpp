#include "foundation/active/DeviceIdentity.h"

#include <cstring>

namespace {

TUniqueIdQuery gQuery = nullptr;

const char KNoId[] = "**********";

bool IsPrintable(uint8_t aByte) { return aByte > 0x20 && aByte < 0x7F; }
bool IsAlphanumeric(uint8_t aByte) {
    return (aByte >= '0' && aByte <= '9') || (aByte >= 'A' && aByte <= 'Z') || (aByte >= 'a' && aByte <= 'z');
}

} // namespace

void SetUniqueIdQuery(TUniqueIdQuery aQuery) { gQuery = aQuery; }

void GetDeviceIdText(TDeviceIdHolder& aHolder, int32_t aForm) {
    std::memcpy(aHolder.iText, KNoId, sizeof(KNoId));
    aHolder.iLength = int32_t(sizeof(KNoId)) - 1;

    uint8_t id[TDeviceIdHolder::KMaxLength];
    int32_t length = TDeviceIdHolder::KMaxLength;
    if (!gQuery || !gQuery(id, &length) || length <= 0) return;
    if (length > TDeviceIdHolder::KMaxLength) length = TDeviceIdHolder::KMaxLength;

    // Form 0: the id's bytes, each byte that could not be shown as a "."
    // (the id is normally printable already, and stays stable across runs).
    for (int32_t i = 0; i < length; ++i) aHolder.iText[i] = IsPrintable(id[i]) ? char(id[i]) : '.';
    aHolder.iText[length] = 0;
    aHolder.iLength = length;
    if (aForm != EDeviceIdSent) return;

    // Form 1: the letters and digits of form 0 in capitals, so that it
    // travels in requests and file lines without quoting. An id without any
    // keeps form 0.
    int32_t out = 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = uint8_t(aHolder.iText[i]);
        if (IsAlphanumeric(c)) aHolder.iText[out++] = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    if (out == 0) return;  // form 0 is still intact: nothing was written
    aHolder.iText[out] = 0;
    aHolder.iLength = out;
}

void GetDeviceIdTptr(TDeviceIdHolder& aHolder, Tptr& aOut, int32_t aForm) {
    GetDeviceIdText(aHolder, aForm);
    aOut.SetRaw(aHolder.iText, int32_t(std::strlen(aHolder.iText)), TDeviceIdHolder::KMaxLength + 1);
}
