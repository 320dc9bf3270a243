// The whole D-Bus messages in a run of bytes as they came over the wire,
// for the clients that also read their service's traffic from a recording.
#pragma once
#include <cstdint>

#include <dbus/dbus.h>

namespace platform {

// Hands each whole message to aEach (and lets it go afterwards); a message
// that does not decode is skipped, a piece cut short ends the run. The
// count of messages read, or -1 when there was none.
template <class F> int32_t ForEachDbusMessage(const uint8_t* aBytes, int32_t aLength, F&& aEach) {
    if (!aBytes || aLength <= 0) return -1;
    int32_t read = 0;
    const char* at = reinterpret_cast<const char*>(aBytes);
    int32_t left = aLength;
    while (left >= 16) {
        const int needed = dbus_message_demarshal_bytes_needed(at, left);
        if (needed <= 0 || needed > left) break;
        DBusError error;
        dbus_error_init(&error);
        DBusMessage* message = dbus_message_demarshal(at, needed, &error);
        dbus_error_free(&error);
        at += needed;
        left -= needed;
        if (!message) continue;
        ++read;
        aEach(message);
        dbus_message_unref(message);
    }
    return read > 0 ? read : -1;
}

} // namespace platform
