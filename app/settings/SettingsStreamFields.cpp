#include "app/settings/SettingsStreamFields.h"

#include "app/settings/SettingsHost.h"
#include "foundation/text/Tdes.h"

namespace settings_fields {

void Range(CSerialStream& aStream, int32_t& aValue, int32_t aMin, int32_t aMax) {
    if (aStream.Error()) return;
    aStream.IntInRange(aValue, aMin, aMax);
    if (!aStream.IsWriting() && aStream.Error() == CSerialStream::KErrRange) aStream.SetError(0);
}

bool Any(int32_t) { return true; }

bool Begin(CSerialStream& aStream, int32_t& aNumber, int32_t aWriteNumber, TAccept aAccept) {
    if (aStream.Error()) return false;
    aNumber = aWriteNumber;
    aStream.Int(aNumber);
    if (aStream.IsWriting()) return aStream.Error() == 0;
    if (aStream.Error() == CSerialStream::KErrOverrun) {
        aStream.SetError(0);
        return false;
    }
    if (aStream.Error()) return false;
    if (!aAccept(aNumber)) {
        aStream.SetError(CSerialStream::KErrVersion);
        return false;
    }
    return true;
}

int32_t NumberOrZero(CSerialStream& aStream, int32_t aWriteNumber) {
    if (aStream.Error()) return 0;
    int32_t number = aWriteNumber;
    aStream.Int(number);
    if (aStream.Error()) {
        aStream.SetError(0);
        return 0;
    }
    return number;
}

void Sized4(CSerialStream& aStream, int32_t& aValue) { aStream.Block(&aValue, 4); }

void DroppedBool(CSerialStream& aStream, int32_t aWritten) {
    int32_t value = aWritten;
    aStream.Bool(value);
}

void DroppedInt(CSerialStream& aStream, int32_t aWritten) {
    int32_t value = aWritten;
    aStream.Int(value);
}

void DroppedText(CSerialStream& aStream) {
    Tbuf<260> text;
    aStream.Des(text);
}

namespace {

// Voice numbers of the older numbering 0..31.
constexpr int32_t KOldVoiceNumbers[32] = {5,  4,  7,  8,  9,  10, 22, 12, 11, 13, 24, 14, 15, 16, 20, 18,
                                          19, 21, 17, 91, 92, 93, 94, 95, 96, 97, 98, 99, 0,  23, 1,  2};

int32_t IndexOfVoice(MSettingsHost& aHost, int32_t aNumber) {
    const int32_t count = aHost.VoiceCount();
    for (int32_t i = 0; i < count; ++i) {
        if (aHost.VoiceNumber(i) == aNumber) return i;
    }
    return 0;
}

}  // namespace

void Voice(CSerialStream& aStream, MSettingsHost& aHost, int32_t& aIndex) {
    if (aStream.Error()) return;
    if (aStream.IsWriting()) {
        int32_t value = aIndex == -2 ? -2 : -1;
        if (aIndex < 0) {
            aStream.Int(value);
            return;
        }
        value = 2000 + aHost.VoiceNumber(aIndex);
        aStream.IntInRange(value, 2000, 2800);
        return;
    }
    int32_t value = 0;
    Range(aStream, value, -2, 2800);
    if (aStream.Error()) return;
    if (value == -2) aIndex = -2;
    else if (value == -1 || value == 1109) aIndex = -1;
    else if (value >= 2000) aIndex = IndexOfVoice(aHost, value - 2000);
    else if (value >= 1000) aIndex = IndexOfVoice(aHost, value - 1000);
    else if (value >= 0 && value <= 31) aIndex = IndexOfVoice(aHost, KOldVoiceNumbers[value]);
    else aIndex = 0;  // 32..999: no numbering of this system
}

void Sound(CSerialStream& aStream, MSettingsHost& aHost, int32_t& aSound) {
    if (aStream.Error()) return;
    auto indexOf = [&](int32_t aId) {
        for (int32_t i = 0; i < 26; ++i) {
            if (aHost.SoundId(i) == aId) return i;
        }
        return -1;
    };
    if (aStream.IsWriting()) {
        int32_t value = aSound;
        if (value != -1) {
            const int32_t i = indexOf(value);
            if (i >= 0) value = i | 0x20000000;
        }
        aStream.Int(value);
        return;
    }
    int32_t value = 0;
    aStream.Int(value);
    if (aStream.Error()) return;
    if (value < 0) {
        if (value == -1 || indexOf(value) >= 0) aSound = value;
    } else if (value & 0x40000000) {
        aSound = -76 - (value & ~0x40000000);
    } else if ((value & 0x20000000) && (value & ~0x20000000) < 26) {
        aSound = aHost.SoundId(value & ~0x20000000);
    }
}

int32_t SettingsHeader(CSerialStream& aStream) {
    uint8_t first = 4, second = 0;
    aStream.Byte(first);
    aStream.Byte(second);
    if (!aStream.IsWriting() && !aStream.Error() && (first != 4 || second != 0)) {
        aStream.SetError(CSerialStream::KErrBadHeader);
    }
    int32_t version = CSerialStream::KVersion;
    aStream.Bytes(&version, 4);
    if (aStream.Marker(CSerialStream::KHeaderMarker)) {
        int32_t build = CSerialStream::KWriterBuild;
        int32_t writer = CSerialStream::KWriterVersion;
        aStream.Int(build);
        aStream.Int(writer);
    }
    return version;
}

}  // namespace settings_fields
