/*
 * Turns numbered settings requests from peers into reads and writes on the host. Get maps a number
 * to a host value and brings it into the form peers know; Set reads the current value through Get,
 * then lets Apply check type and range and carry the change out. The table caches no values, so an
 * answer built by Get reflects the host at that moment. HeldOf and RecordOf convert between the
 * common held value and the two record layouts, which keeps the table independent of how texts
 * travel.
 */
#include "reflection/services/SettingsServices.h"

#include <cstring>

namespace reflection {

namespace {

// Words of the settings store.
enum : int32_t {
    KWordSafetyLock = 658,
    KWordMapView2D = 659,
    KWordNorthUp = 663,
    KWordLeftHanded = 675,
    KWordLongitude = 765,
    KWordLatitude = 766,
    KWordAngle = 767,
    KWordHeadlightsSource = 378,
    KWordLightSensorSource = 379,
    KWordClockFormat = 805,
    KWordOnOff = 812,
    KWordPowerLossOff = 852,
    KWordKeyboardSize = 874,
    KWordKeyboardType = 875,
    KWordAlphabets = 876,
    KWordVehicleSignal1 = 879,
    KWordHeadlights = 880,
    KWordVehicleSignal2 = 881,
    KWordTemperatureUnit = 38144,
    KWordPressureUnit = 38145,
};

constexpr int32_t KDaySeconds = 86400;
constexpr int32_t KClockUnknown = 3;
constexpr int32_t KBluetoothStart = 1;
constexpr int32_t KBluetoothStop = 2;

// The vehicle texts by setting.
int32_t VehicleText(uint32_t aSetting) {
    switch (aSetting) {
    case 17: return 0;
    case 18: return 1;
    case 19: return 2;
    case 26: return 3;
    default: return -1;
    }
}

TSettingHeld Integer(int32_t aValue) { return {CSettingsTable::EInteger, aValue, {}}; }
TSettingHeld Bool(int32_t aValue) { return {CSettingsTable::EBool, aValue ? 1 : 0, {}}; }
// Cut to 255 bytes, the most that the one length byte of the Settings record can express.
TSettingHeld Text(const std::string& aText) { return {CSettingsTable::EText, 0, aText.substr(0, 255)}; }

bool InRange(int32_t aValue, int32_t aLow, int32_t aHigh) { return aValue >= aLow && aValue <= aHigh; }

} // namespace

// Only 24 to 27 are renumbered, for example 24 to 28 and 27 to 26. Other numbers pass through
// unchecked, so Apply limits the value to 0..27 first.
int32_t CSettingsTable::LanguageIndexOfNumber(int32_t aNumber) {
    switch (aNumber) {
    case 24: return 28;
    case 25: return 29;
    case 26: return 27;
    case 27: return 26;
    default: return aNumber;
    }
}

// Inverse of LanguageIndexOfNumber for the indexes it can produce. Indexes 24 and 25 have no
// number and answer 0, as does anything outside 0..29.
int32_t CSettingsTable::LanguageNumberOfIndex(int32_t aIndex) {
    switch (aIndex) {
    case 28: return 24;
    case 29: return 25;
    case 27: return 26;
    case 26: return 27;
    case 24: case 25: return 0;
    default: return InRange(aIndex, 0, 23) ? aIndex : 0;
    }
}

// The table swaps 0 and 2 and keeps 1 and 3, so it is its own inverse and serves both Get and
// Apply: number 0 is choice 2, and choice 2 is number 0.
int32_t CSettingsTable::SpeakerChoiceOfNumber(int32_t aNumber) {
    static const int32_t KChoices[4] = {2, 1, 0, 3};
    return InRange(aNumber, 0, 3) ? KChoices[aNumber] : 0;
}

// Set takes type 0 from here to mean an unknown number and then never calls Apply, so a new
// setting needs a case in both methods. Numbers 12, 16 and 31 have none.
TSettingHeld CSettingsTable::Get(uint32_t aSetting) {
    MReflectionServicesHost& h = iHost;
    switch (aSetting) {
    case 1: return Integer(LanguageNumberOfIndex(h.LanguageIndex()));
    // A stored word outside the known range is reported as 0 and left as it is in the store.
    case 2: { const int32_t unit = h.SettingWord(KWordTemperatureUnit); return Integer(InRange(unit, 0, 1) ? unit : 0); }
    case 3: return Integer(h.SettingWord(KWordOnOff) != 0 ? 1 : 0);
    case 4: { const int32_t format = h.SettingWord(KWordClockFormat); return Integer(InRange(format, 0, 2) ? format : 0); }
    case 5: {
        int32_t seconds = 0;
        // An unknown clock answers 0, which a peer cannot tell from midnight.
        return Integer(h.TimeOfDay(seconds) == KClockUnknown ? 0 : seconds);
    }
    case 6: return Integer(h.SettingWord(KWordAngle));
    case 7: return Integer(h.SettingWord(KWordLongitude));
    case 8: return Integer(h.SettingWord(KWordLatitude));
    case 9: return Bool(h.SettingWord(KWordSafetyLock) != 0);
    case 10: return Integer(SpeakerChoiceOfNumber(h.MusicSpeaker()));
    case 11: return Integer(SpeakerChoiceOfNumber(h.VoiceSpeaker()));
    case 13: { const int32_t type = h.SettingWord(KWordKeyboardType); return Integer(InRange(type, 1, 3) ? type : 0); }
    case 14: return Integer(h.SettingWord(KWordKeyboardSize) != 0 ? 1 : 0);
    case 15: return Bool(h.SettingWord(KWordLeftHanded) != 0);
    case 17: case 18: case 19: case 26: return Text(h.VehicleText(VehicleText(aSetting)));
    case 20: {
        // The lowest offered bit decides, and apart from 0x01 the answer is that bit shifted down
        // by one: 0x0C answers 2, because 0x04 is found before 0x08. No known bit answers 0, the
        // same as 0x01.
        const int32_t offered = h.SettingWord(KWordAlphabets);
        if (offered & 0x01) return Integer(0);
        if (offered & 0x02) return Integer(1);
        if (offered & 0x04) return Integer(2);
        if (offered & 0x08) return Integer(4);
        if (offered & 0x10) return Integer(8);
        return Integer(0);
    }
    case 21: return Integer(h.SettingWord(KWordVehicleSignal1));
    case 22: return Integer(h.SettingWord(KWordHeadlights) == 1 ? 1 : 0);
    case 23: return Integer(h.SettingWord(KWordVehicleSignal2));
    // The sense is inverted: true means that no voice is selected.
    case 24: return Bool(!h.HasSelectedVoice());
    case 25:
        // Two words make one answer. With the 2D word clear it is 2, whatever the north-up word
        // holds; otherwise 0 is north up and 1 is not.
        if (!h.SettingWord(KWordMapView2D)) return Integer(2);
        return Integer(h.SettingWord(KWordNorthUp) == 1 ? 0 : 1);
    case 27: {
        const bool headlights = h.SettingWord(KWordHeadlightsSource) != 0;
        const bool sensor = h.SettingWord(KWordLightSensorSource) != 0;
        // Both sources on answers 0, just like both off.
        return Integer(headlights && !sensor ? 1 : sensor && !headlights ? 2 : 0);
    }
    case 28: return Bool(h.SettingWord(KWordPowerLossOff) != 0);
    case 29: { const int32_t unit = h.SettingWord(KWordPressureUnit); return Integer(InRange(unit, 1, 2) ? unit : 0); }
    case 30: return Integer(h.IsBluetoothUsable() ? 1 : 0);
    case KCarSymbol:
        if (iWithCarSymbol) return Text(h.CarSymbolName());
        return {};
    default: return {};
    }
}

// Carries out an accepted set; false when the value does not fit.
bool CSettingsTable::Apply(uint32_t aSetting, const TSettingHeld& aValue) {
    MReflectionServicesHost& h = iHost;
    const int32_t v = aValue.iValue;
    // Type and range are checked before the write, so a refused value leaves the store untouched.
    auto store = [&](int32_t aWord, int32_t aLow, int32_t aHigh) {
        if (aValue.iType != EInteger || !InRange(v, aLow, aHigh)) return false;
        h.SetSettingWord(aWord, v);
        return true;
    };
    auto storeBool = [&](int32_t aWord) {
        if (aValue.iType != EBool || !InRange(v, 0, 1)) return false;
        h.SetSettingWord(aWord, v);
        return true;
    };
    switch (aSetting) {
    case 1:
        if (aValue.iType != EInteger || !InRange(v, 0, 27)) return false;
        h.SetLanguage(LanguageIndexOfNumber(v));
        return true;
    case 2: return store(KWordTemperatureUnit, 0, 1);
    case 3: return store(KWordOnOff, 0, 1);
    case 4: return store(KWordClockFormat, 0, 2);
    case 5:
        // The last accepted second is 86399; 86400 would already be the next midnight.
        if (aValue.iType != EInteger || !InRange(v, 0, KDaySeconds - 1)) return false;
        h.SetLocalTimeOfDay(v);
        return true;
    case 6: return store(KWordAngle, -180, 180);
    case 7: return store(KWordLongitude, -18000000, 18000000);
    case 8: return store(KWordLatitude, -9000000, 9000000);
    case 9: return storeBool(KWordSafetyLock);
    case 10: case 11:
        if (aValue.iType != EInteger || !InRange(v, 0, 3)) return false;
        if (aSetting == 10) h.SetMusicSpeaker(SpeakerChoiceOfNumber(v));
        else h.SetVoiceSpeaker(SpeakerChoiceOfNumber(v));
        return true;
    case 13: return store(KWordKeyboardType, 0, 3);
    case 14: return store(KWordKeyboardSize, 0, 1);
    case 15:
        if (aValue.iType != EBool) return false;
        // Unlike storeBool, this has no range check: any bool value is accepted, and all but 1 are
        // stored as 0.
        h.SetSettingWord(KWordLeftHanded, v == 1 ? 1 : 0);
        return true;
    case 17: case 18: case 19: case 26:
        if (aValue.iType != EText) return false;
        h.SetVehicleText(VehicleText(aSetting), aValue.iText);
        return true;
    case 20: {
        if (aValue.iType != EInteger) return false;
        // The reverse of the shift in Get: 4 adds 0x08. Only the lowest of the four bits counts,
        // so 6 adds 0x04, and a value with none of them, such as 0 or 16, is refused. Bits already
        // offered stay set.
        int32_t add = 0;
        if (v & 0x01) add = 0x02;
        else if (v & 0x02) add = 0x04;
        else if (v & 0x04) add = 0x08;
        else if (v & 0x08) add = 0x10;
        else return false;
        h.SetSettingWord(KWordAlphabets, h.SettingWord(KWordAlphabets) | add);
        return true;
    }
    case 21: return store(KWordVehicleSignal1, 0, 1);
    case 22:
        // The word is stored before night mode is applied, and a refused value does not reach that
        // step.
        if (!store(KWordHeadlights, 0, 1)) return false;
        h.ApplyNightModeSource();
        return true;
    case 23: return store(KWordVehicleSignal2, 0, 1);
    case 24:
        if (aValue.iType != EBool || !InRange(v, 0, 1)) return false;
        // The voice is touched only when its state has to change; asking for the present state is
        // accepted without a call.
        if (v == 1 && h.HasSelectedVoice()) h.SuspendVoice();
        else if (v == 0 && !h.HasSelectedVoice()) h.RestoreVoice();
        return true;
    case 25:
        if (aValue.iType != EInteger || !InRange(v, 0, 2)) return false;
        // Matches the reading in Get: 0 stores 1 and 1, 1 stores 1 and 0, 2 stores 0 and 0.
        h.SetSettingWord(KWordMapView2D, v == 2 ? 0 : 1);
        h.SetSettingWord(KWordNorthUp, v == 0 ? 1 : 0);
        return true;
    case 27:
        // Choice 2 depends on the light sensor and is refused on a device without one.
        if (aValue.iType != EInteger || !InRange(v, 0, 2) || (v == 2 && !h.HasLightSensor())) return false;
        // Both words are written each time, so that choosing one source switches the other off and
        // 0 clears both.
        h.SetSettingWord(KWordHeadlightsSource, v == 1 ? 1 : 0);
        h.SetSettingWord(KWordLightSensorSource, v == 2 ? 1 : 0);
        h.ApplyNightModeSource();
        return true;
    case 28:
        // The device's ability is tested first, so without it even switching the setting off is
        // refused.
        if (!h.CanSwitchOffOnPowerLoss()) return false;
        return storeBool(KWordPowerLossOff);
    case 29: return store(KWordPressureUnit, 0, 2);
    case 30:
        if (aValue.iType != EInteger || !InRange(v, 0, 1)) return false;
        h.SetBluetoothState(v ? KBluetoothStart : KBluetoothStop);
        return true;
    default: return false;
    }
}

TSettingHeld CSettingsTable::Set(uint32_t aSetting, const TSettingHeld& aValue) {
    TSettingHeld answer;
    if (aSetting == KCarSymbol && iWithCarSymbol) {
        // Answered with the symbol in use, whether or not it changed.
        if (aValue.iType == EText) {
            iHost.SetCarSymbol(aValue.iText);
            iHost.SettingChanged();
        }
        answer = Get(aSetting);
    } else {
        // Read before Apply, so that a refusal can answer the old value. A set that came without a
        // record has type 0, which Apply refuses for every setting, so it too is answered with the
        // current value.
        TSettingHeld current = Get(aSetting);
        if (current.iType != ENoValue) {
            const bool accepted = Apply(aSetting, aValue);
            // The accepted value is echoed as received, not read back from the host.
            answer = accepted ? aValue : current;
            if (accepted) iHost.SettingChanged();
        }
    }
    iHost.RequestSettingsSave(KSaveMinutes);
    return answer;
}

// --- the two records

TSettingHeld HeldOf(const TSettingsValue& aValue) {
    // The first byte of the record's text is its length and the bytes follow it, so no terminating
    // zero is needed. For other types the text stays empty.
    TSettingHeld held{aValue.iType, aValue.iValue, {}};
    if (aValue.iType == CSettingsTable::EText)
        held.iText.assign(reinterpret_cast<const char*>(aValue.iText + 1), aValue.iText[0]);
    return held;
}

TSettingHeld HeldOf(const TSettingValue& aValue) {
    TSettingHeld held{aValue.iType, aValue.iValue, {}};
    // A null text pointer becomes an empty text. The assignment copies up to the terminating zero,
    // so the held value does not depend on the caller's buffer.
    if (aValue.iType == CSettingsTable::EText && aValue.iText) held.iText = aValue.iText;
    return held;
}

void RecordOf(const TSettingHeld& aHeld, TSettingsValue& aOut) {
    aOut.iType = aHeld.iType;
    aOut.iValue = aHeld.iValue;
    // A set may echo a text longer than the record can hold: 300 bytes go out as the first 255
    // with length 255. Bytes after the length are left unwritten.
    const size_t length = aHeld.iText.size() < 255 ? aHeld.iText.size() : 255;
    aOut.iText[0] = uint8_t(length);
    std::memcpy(aOut.iText + 1, aHeld.iText.data(), length);
}

void RecordOf(const TSettingHeld& aHeld, TSettingValue& aOut) {
    aOut.iType = aHeld.iType;
    aOut.iValue = aHeld.iValue;
    // Points into the held string without copying. In CSettingsEnd the held value is a temporary
    // that lives until the Male's SettingValue call returns, so the pointer is good only during
    // that call.
    aOut.iText = aHeld.iText.c_str();
}

} // namespace reflection
