/*
 * Turns HID reports, each listing the keys now down, into device events. ParseReport compares a
 * report with iHeld to find presses and releases, Tick adds repeats and long presses by counting
 * calls, and ReleaseAll ends whatever is still held. All of them pass their events through Send,
 * which drops codes without a mapping.
 */
#include "reflection/services/HidReportParser.h"

#include <new>

namespace reflection {

namespace {

constexpr uint16_t KButtonUsageMark = 10;
constexpr int32_t KPressedState = 1;
constexpr int32_t KReleasedState = 0;
constexpr size_t KMostHeld = 256;
const char KKeyCharacters[] = "....abcdefghijklmnopqrstuvwxyz1234567890";

} // namespace

// The first usage entry matching the report decides; a report with no entry is treated as keyboard
// input.
bool CHidReportParser::IsButtonUsage(const THidReportDevice& aDevice, const THidReport& aReport) {
    for (const THidUsage& usage : aDevice.iUsages)
        if (usage.iUsage == aReport.iReport) return usage.iValue1 == KButtonUsageMark;
    return false;
}

int32_t CHidReportParser::MapKeyUsage(uint16_t aUsage, bool aPressed) {
    // Keyboard keys have press events only; their release yields nothing.
    if (!aPressed) return KNoDeviceEvent;
    switch (aUsage) {
    case 0x28: return 13;
    case 0x29: return 27;
    case 0x4F: return 23;
    case 0x50: return 22;
    case 0x51: return 21;
    case 0x52: return 20;
    case 0xBC: return 17;
    case 0xBD: return 18;
    case 0xBE: return 16;
    default: break;
    }
    // The usage is the index into the table: 0x04 gives 'a' and 0x27, the last index, gives '0'.
    // The bound must match the table's 40 characters.
    if (aUsage <= 0x27) return uint8_t(KKeyCharacters[aUsage]);
    return KNoDeviceEvent;
}

int32_t CHidReportParser::MapButton(uint16_t aButton, bool aPressed, bool aLong) {
    static const int32_t KPress[4] = {65553, 65554, 65549, 65550};
    // Only buttons 0 and 1 have a long press event. Button 0 gives 65553 when pressed, 65555 when
    // held long and 65541 when released.
    static const int32_t KLong[4] = {65555, 65548, KNoDeviceEvent, KNoDeviceEvent};
    static const int32_t KRelease[4] = {65541, 65542, 65537, 65538};
    if (aButton > 3) return KNoDeviceEvent;
    if (!aPressed) return KRelease[aButton];
    return aLong ? KLong[aButton] : KPress[aButton];
}

void CHidReportParser::Send(int32_t aMode, int32_t aEvent, bool aWithMode, int32_t aState) {
    // Returning first means that an unmapped key doesn't switch the input mode either.
    if (aEvent == KNoDeviceEvent) return;
    if (aWithMode) iObserver.SetInputMode(aMode);
    iObserver.OnDeviceEvent(aEvent, aState);
}

void CHidReportParser::ParseReport(const THidReportDevice& aDevice, const THidReport& aReport) {
    const int32_t mode = IsButtonUsage(aDevice, aReport) ? 1 : 0;
    std::vector<THeldKey> next;
    // A null item list counts as no keys, so everything held is released.
    const uint32_t count = aReport.iKeys.iItems ? aReport.iKeys.iCount : 0;
    for (uint32_t i = 0; i < count && next.size() < KMostHeld; ++i) {
        const uint16_t code = aReport.iKeys.iItems[i];
        bool carried = false;
        for (const THeldKey& held : iHeld)
            if (held.iCode == code) {
                // A key still down keeps its whole record, so its tick counts go on and no second
                // press is sent.
                next.push_back(held);
                carried = true;
                break;
            }
        if (carried) continue;
        THeldKey key;
        key.iCode = code;
        // Matches the two buttons that have an entry in KLong.
        key.iLongPressCapable = mode == 1 && code <= 1 ? 1 : 0;
        key.iButtonMode = mode;
        next.push_back(key);
        Send(mode, mode ? MapButton(code, true, false) : MapKeyUsage(code, true), true, KPressedState);
    }
    for (const THeldKey& held : iHeld) {
        bool still = false;
        for (const THeldKey& kept : next) still = still || kept.iCode == held.iCode;
        // A long press has already ended the key's action, so its release stays silent.
        if (still || held.iLongPressSent) continue;
        Send(mode, mode ? MapButton(held.iCode, false, false) : KNoDeviceEvent, true, KReleasedState);
    }
    // Replaced last, because both loops above need the previous set.
    iHeld = std::move(next);
}

void CHidReportParser::Tick() {
    for (THeldKey& key : iHeld) {
        ++key.iTicksHeld;
        --key.iCountdown;
        const bool longButton = key.iLongPressCapable != 0;
        // A key that can be long-pressed never repeats. Others repeat when the countdown runs out,
        // then every iRepeatInterval ticks.
        if (key.iCountdown <= 0 && !longButton) {
            key.iCountdown = key.iRepeatInterval;
            ++key.iRepeats;
            Send(0, key.iButtonMode ? MapButton(key.iCode, true, false) : MapKeyUsage(key.iCode, true), false, KPressedState);
        } else if (longButton && key.iTicksHeld == key.iLongPressTicks) {
            // The test for equality sends this once per hold, since iTicksHeld only grows.
            Send(0, MapButton(key.iCode, true, true), false, KPressedState);
            key.iLongPressSent = 1;
        }
    }
}

void CHidReportParser::ReleaseAll() {
    const std::vector<THeldKey> held = std::move(iHeld);
    // Emptied before the events go out, so an observer that calls back finds no keys held.
    iHeld.clear();
    for (const THeldKey& key : held) {
        if (key.iLongPressSent) continue;
        // With no report to go by, the mode comes from the one stored at the press.
        Send(key.iButtonMode, key.iButtonMode ? MapButton(key.iCode, false, false) : KNoDeviceEvent, true, KReleasedState);
    }
}

IHidReportParser* NewHidReportParser(MDeviceEventObserver& aObserver) {
    // Gives null when memory runs out instead of throwing, so the caller must test the result.
    return new (std::nothrow) CHidReportParser(aObserver);
}

} // namespace reflection
